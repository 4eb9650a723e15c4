/*
 * Runs real child processes through ExecutarProcesso and checks the text captured from both
 * streams, the time-out, the input and a failed start. The later tests use the same call to drive
 * a twin of the signer, copied into a temporary folder under the signer's program name. A scenario
 * file in that folder tells the twin what to do, so it must be written before the run; the
 * journal, the output files and the captured text show what happened.
 */
#include "nfe/sending/executarprocesso.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "nfe/sending/assinador.h"
#include "pasta.h"
#include "platform/os/files.h"
#include "platform/text/text.h"

namespace {

TEST(ExecutarProcesso, AChildFillingItsErrorStreamFirstEndsWithBothTextsWhole) {
    std::string saida, erro;
    // One mebibyte is more than a pipe normally holds, so a parent that read standard output to
    // its end first would leave the child blocked on its error stream, never reaching the printf.
    ASSERT_TRUE(ExecutarProcesso(
        R"(/bin/sh -c "head -c 1048576 /dev/zero | tr '\000' e >&2; printf fim")", saida, erro, 60000));
    EXPECT_EQ(erro, std::string(1048576, 'e'));
    EXPECT_EQ(saida, "fim");
}

TEST(ExecutarProcesso, AChildThatNeverEndsIsStoppedAtTheTimeOut) {
    std::string saida, erro;
    const auto inicio = std::chrono::steady_clock::now();
    // With exec, sleep replaces the shell, so no grandchild is left holding the pipes open once
    // the child is stopped. The text printed before the time-out must still reach saida.
    EXPECT_FALSE(ExecutarProcesso(R"(/bin/sh -c "printf antes; exec sleep 600")", saida, erro, 150));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    EXPECT_EQ(saida, "antes");
}

TEST(ExecutarProcesso, InputOnlyWhenGivenAndNothingWhenTheProgramIsMissing) {
    std::string saida, erro;
    // cat ends only at end of input, so the child's input has to be closed after the text is
    // written.
    EXPECT_TRUE(ExecutarProcesso("/bin/cat", saida, erro, 60000, false, "S", "entrada"));
    EXPECT_EQ(saida, "entrada");
    // No input: the child's standard input is empty, not ours.
    EXPECT_TRUE(ExecutarProcesso("/bin/cat", saida, erro, 60000));
    EXPECT_EQ(saida, "");
    // The previous call left saida empty; without this value the last check could not tell that a
    // failed start clears it.
    saida = "x";
    EXPECT_FALSE(ExecutarProcesso("/nao/existe/programa arg", saida, erro, 1000));
    EXPECT_EQ(saida, "");
}

TEST(ExecutarProcesso, TheSignerTwinJournalsTheVerbTagAndPathsAsFourArguments) {
    nfetest::PastaTemporaria pasta(true);
    const std::string twin = pasta / assinador::kProgramaNFe;
    std::filesystem::copy_file(MV_SIGNER_TWIN, twin);
    // Placeholders count from zero with the verb as {0}: {2} is entrada and {3} is saidaArq, so
    // this step copies the input to the output.
    plat::WriteFileBytes(pasta / "signer-scenario.ini", "[assina]\ncopia={2}>{3}\nsaida=assinado\n");
    plat::WriteFileBytes(pasta / assinador::kIniNFe, "[NFe]\nCertificado=ABC\n");
    // The space in the folder name makes the quoting count: an unquoted path would reach the twin
    // as more than four arguments.
    const std::string entrada = pasta / "com espaco/XML_NFE12.XML";
    std::filesystem::create_directories(pasta / "com espaco");
    plat::WriteFileBytes(entrada, "<NFe/>");
    const std::string saidaArq = pasta / "com espaco/NFE_ASSINADA12.XML";

    std::string saida, erro;
    ASSERT_TRUE(ExecutarProcesso(assinador::LinhaAssina(twin, entrada, saidaArq), saida, erro, 60000));
    EXPECT_EQ(saida, "assinado\n");
    EXPECT_EQ(plat::ReadFileBytes(saidaArq), "<NFe/>");
    auto linhas = plat::SplitLines(plat::ReadFileBytes(pasta / "signer-journal.jsonl"));
    ASSERT_EQ(linhas.size(), 1u);
    auto j = nlohmann::json::parse(linhas[0]);
    EXPECT_EQ(j["args"], nlohmann::json({"assina", "infNFe", entrada, saidaArq}));
    EXPECT_EQ(j["ini"], "[NFe]\nCertificado=ABC\n");
}

TEST(ExecutarProcesso, TheTwinPlaysAQueueOfStepsPerVerb) {
    nfetest::PastaTemporaria pasta(true);
    const std::string twin = pasta / assinador::kProgramaNFe;
    std::filesystem::copy_file(MV_SIGNER_TWIN, twin);
    plat::WriteFileBytes(pasta / "ret.xml", "<retEnviNFe><nRec>{recibo}</nRec><chNFe>{chave}</chNFe></retEnviNFe>");
    // Sections with the same name are played one per run, in order. The bar in saida comes out as
    // a line break, and {4} is RetEnvio1.xml, filled from ret.xml with this step's recibo and
    // chave.
    plat::WriteFileBytes(pasta / "signer-scenario.ini",
                         "[envia]\nsaida=Erro Fatal|Falha de conexao\ncodigo=1\n"
                         "[envia]\nrecibo=351000000000001\nchave=3524\nescreve={4}<ret.xml\n");
    const auto linha = assinador::LinhaComando(twin, assinador::kEnvia,
                                               {"https://ws", assinador::UfVersao("35", "4.00"), pasta / "lote.xml",
                                                pasta / "RetEnvio1.xml"});
    std::string saida, erro;
    // True even for the step with codigo=1, so a caller has to read the output to learn that the
    // sending failed.
    EXPECT_TRUE(ExecutarProcesso(linha, saida, erro, 60000));
    EXPECT_EQ(saida, "Erro Fatal\nFalha de conexao\n");
    EXPECT_FALSE(std::filesystem::exists(pasta / "RetEnvio1.xml"));
    EXPECT_TRUE(ExecutarProcesso(linha, saida, erro, 60000));
    EXPECT_EQ(plat::ReadFileBytes(pasta / "RetEnvio1.xml"),
              "<retEnviNFe><nRec>351000000000001</nRec><chNFe>3524</chNFe></retEnviNFe>");
}

} // namespace
