/*
 * Checks how TTrataRetornoCertificadoA3 turns the transcript of a signing run into a message for
 * the user. The fixture writes the transcript to a temporary folder and sets up branch 01 with A3
 * and branch 02 without. SistemaAtual and FalhaAssinaturaA3 are globals that steer or report the
 * result, so they are set before and cleared after each test. The text tests need no database and
 * call the static functions directly.
 */
#include "nfe/sending/retornoa3.h"

#include <gtest/gtest.h>

#include "core/globais.h"
#include "core/sistemas.h"
#include "pasta.h"
#include "platform/os/files.h"
#include "support/testdb.h"

namespace {

class RetornoA3Test : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    nfetest::PastaTemporaria pasta;
    void SetUp() override {
        FalhaAssinaturaA3 = false;
        SistemaAtual = "MVC";
        con->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, CERTIFICADOA3) VALUES ('01', 'S')");
        con->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, CERTIFICADOA3) VALUES ('02', 'N')");
    }
    void TearDown() override {
        FalhaAssinaturaA3 = false;
        SistemaAtual.clear();
    }
    std::string Mensagem(const std::string& empresa, const std::string& transcricao) {
        // The file is retorno.txt but the class receives "retorno": it adds the extension itself.
        plat::WriteFileBytes(pasta / "retorno.txt", transcricao);
        TTrataRetornoCertificadoA3 t(*con, empresa, pasta / "retorno");
        // The starting text shows that the message is overwritten even when the result is empty.
        std::string m = "lixo";
        t.RetornaMensagemErro(m);
        return m;
    }
};

TEST_F(RetornoA3Test, TheLineAfterErroFatalChoosesTheMessage) {
    struct Caso {
        std::string linha;
        int codigo;
    };
    // Code 1 is a cancelled operation, 2 a certificate or key not found, 3 a signing or SSL
    // failure, and 0 a line that fits none of them.
    const Caso casos[] = {
        {"A operação foi cancelada pelo usuário", 1},
        {"Exception: Certificado digital n\xC6o encontrado", 2},
        {"Key not found", 2},
        {"Falha na etapa de assinatura do XML", 3},
        {"Erro SSL na conexão", 3},
        {"", 0},
        {"Tempo esgotado", 0},
    };
    for (const auto& c : casos) {
        // Cleared in each round, so a flag raised by an earlier case cannot pass for this one's.
        FalhaAssinaturaA3 = false;
        EXPECT_EQ(Mensagem("01", "Iniciando\r\nErro Fatal\r\n" + c.linha + "\r\n"),
                  TTrataRetornoCertificadoA3::RetornaMensagemPadrao(c.codigo))
            << c.linha;
        EXPECT_EQ(FalhaAssinaturaA3, c.codigo == 3) << c.linha;
    }
}

TEST_F(RetornoA3Test, SigningFailureOfTheTranscriptSetsTheFlag) {
    // Lone LF line ends and a last line without a terminator are read too.
    EXPECT_EQ(Mensagem("01", "Erro Fatal\nFalha na etapa de assinatura do XML"),
              "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.");
    EXPECT_TRUE(FalhaAssinaturaA3);
}

TEST_F(RetornoA3Test, NoMessageWithoutA3OrTranscriptOrForTheSkippingProgram) {
    // Three ways to no message: branch 02 has "N", branch 99 has no row, and the third transcript
    // has no "Erro Fatal" line.
    EXPECT_EQ(Mensagem("02", "Erro Fatal\nFalha na etapa de assinatura do XML"), "");
    EXPECT_EQ(Mensagem("99", "Erro Fatal\nFalha na etapa de assinatura do XML"), "");
    EXPECT_EQ(Mensagem("01", "tudo certo\n"), "");
    SistemaAtual = kSistemaSemChecagemA3;
    EXPECT_EQ(Mensagem("01", "Erro Fatal\nFalha na etapa de assinatura do XML"), "");
    EXPECT_FALSE(FalhaAssinaturaA3);
    SistemaAtual = "MVC";
    TTrataRetornoCertificadoA3 semArquivo(*con, "01", pasta / "nao_existe.txt");
    std::string m;
    semArquivo.RetornaMensagemErro(m);
    EXPECT_EQ(m, "");
    EXPECT_EQ(semArquivo.ArquivoRetorno(), pasta / "nao_existe.txt");
    // The extension is compared with its case: "nao_existe.txt" stays as it is, while "r.TXT"
    // gains a second one.
    EXPECT_EQ(TTrataRetornoCertificadoA3(*con, "01", "r.TXT").ArquivoRetorno(), "r.TXT.txt");
}

TEST(TTrataRetornoCertificadoA3Texto, CleansTheConsoleMixUps) {
    // Outer spaces go, the missing accents of "Rejeicao" are put back and the byte AA is dropped.
    EXPECT_EQ(TTrataRetornoCertificadoA3::TratarTexto("  Rejeicao: 1\xAA via  "), "Rejeição: 1 via");
    EXPECT_EQ(TTrataRetornoCertificadoA3::TratarTexto("Exception: Certificado digital n\xC6o encontrado"),
              "Certificado digital não encontrado");
    // Accented letters in UTF-8 become plain ones: C3 A1 and C3 A3 both end as "a".
    EXPECT_EQ(TTrataRetornoCertificadoA3::TratarTexto("Usu\xC3\xA1rio sem permiss\xC3\xA3o"), "Usuario sem permissao");
    // Here the whole sentence is replaced, not just the damaged letter.
    EXPECT_EQ(TTrataRetornoCertificadoA3::TratarTexto("O usu\xA0rio cancelou"), "A operação foi cancelada.");
    EXPECT_EQ(TTrataRetornoCertificadoA3::TratarTexto("   "), "");
}

TEST(TTrataRetornoCertificadoA3Texto, MessageKinds) {
    for (int c : {1, 2, 3})
        EXPECT_EQ(TTrataRetornoCertificadoA3::RetornaTipoMensagem(TTrataRetornoCertificadoA3::RetornaMensagemPadrao(c)), c);
    // This is only the first part of the message for code 3, so it is not recognised.
    EXPECT_EQ(TTrataRetornoCertificadoA3::RetornaTipoMensagem("Erro ao assinar XML."), 0);
    EXPECT_EQ(TTrataRetornoCertificadoA3::RetornaMensagemPadrao(4), "");
}

} // namespace
