/*
 * Exercises TJixImp, a device that keeps its coupon number in the DEMO section of an ini file.
 * Before each test the fixture points MV_EXE_DIR at a fresh temporary folder and installs a new
 * TControlePDV, whose open-coupon flag decides whether reading the number may advance it. The
 * tests write the ini by hand where they need a starting state, call the device, then compare its
 * answer with what the file holds. The folder, the environment variable and the global control are
 * undone after each test, so no counter passes from one to the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "pos-model/paramsecf.h"

namespace {

class Demonstracao : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, but tests of one process share the name, so
        // TearDown has to delete the folder.
        pasta_ = std::filesystem::temp_directory_path() / ("mvdemo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        auto c = std::make_unique<TControlePDV>();
        // The raw pointer is taken before the move; it is for use only until TearDown replaces the
        // control.
        controle = c.get();
        DefineControlePDV(std::move(c));
    }
    void TearDown() override {
        DefineControlePDV(nullptr);
        ::unsetenv("MV_EXE_DIR");
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    std::string Ini() const { return (pasta_ / "MirvanoECF.Ini").string(); }
    // Opens the ini anew at each call, so it shows what is on disk and not what the device holds
    // in memory; an absent key gives "".
    std::string Gravado() const { return plat::TIniFile(Ini()).ReadString("DEMO", "NUMEROCUPOM", ""); }

    std::filesystem::path pasta_;
    TControlePDV* controle = nullptr;
};

TEST_F(Demonstracao, CounterAdvancesOnceWhenNoCouponIsOpen) {
    TJixImp d;
    EXPECT_EQ(d.getNumeroCupom(), "000002");
    EXPECT_EQ(Gravado(), "000002");
    // The second read returns the same number: the first one stored 000002 and must not count
    // again.
    EXPECT_EQ(d.getNumeroCupom(), "000002");
    EXPECT_EQ(Gravado(), "000002");
}

TEST_F(Demonstracao, OpenCouponReadsTheCounterWithoutWriting) {
    plat::TIniFile(Ini()).WriteString("DEMO", "NUMEROCUPOM", "000007");
    controle->setCupomAberto(true);
    TJixImp d;
    EXPECT_EQ(d.getNumeroCupom(), "000007");
    EXPECT_EQ(Gravado(), "000007");
    EXPECT_TRUE(d.abreCupom("", "", ""));  // already open: nothing touched
}

TEST_F(Demonstracao, CancellingWithNoCouponOpenStepsBackInMemoryOnly) {
    plat::TIniFile(Ini()).WriteString("DEMO", "NUMEROCUPOM", "000010");
    TJixImp d;
    // The step back starts from this field: 10 - 1 gives 000009, still six digits, while the file
    // keeps 000010.
    d.numeroCupom = "000010";
    EXPECT_TRUE(d.cancelaCupom());
    EXPECT_EQ(d.numeroCupom, "000009");
    EXPECT_EQ(Gravado(), "000010");
}

TEST_F(Demonstracao, PaymentTotalisers) {
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the device reads it.
    std::ofstream(Ini()) << "[TOTALIZADORES]\nDINHEIRO=01-DINHEIRO\nCARTAO=03-CARTAO\nCHEQUE=3-CARTAO\n"
                            "TICKET=TICKET\nRECEBIMENTO=1234\n";
    TJixImp d;
    d.carregaTotalizadores();
    EXPECT_EQ(d.totalizadores.codCartao, "03");
    EXPECT_EQ(d.totalizadores.nomeCartao, "CARTAO");
    // The cut is by position, not by the dash: "3-CARTAO" yields code "3" from its first two
    // characters and a name from the fourth on, "ARTAO". Likewise "1234" gives "12" and "4".
    EXPECT_EQ(d.totalizadores.codCheque, "3");
    EXPECT_EQ(d.totalizadores.nomeCheque, "ARTAO");
    EXPECT_EQ(d.totalizadores.codTicket, "");
    EXPECT_EQ(d.totalizadores.codRecebimento, "12");
    EXPECT_EQ(d.totalizadores.nomeRecebimento, "4");
    EXPECT_EQ(d.totalizadores.codCredito, "");

    auto copia = d.copiaParaSincronizacao();
    EXPECT_EQ(copia->totalizadores.nomeCartao, "CARTAO");
}

TEST_F(Demonstracao, NeutralAnswersAndAbstractSlot) {
    // The day is the test's own: read twice from the real clock, it could change between the reads.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 1, 0, 0, 0, 0));
    TJixImp d;
    EXPECT_EQ(d.getGrandeTotal(), "0");
    EXPECT_EQ(d.getModoArredondamento(), "A");
    EXPECT_ANY_THROW(d.imprimeTextoNaoFiscal({}));
    EXPECT_EQ(ImpressoraFiscal(), nullptr);
    EXPECT_ANY_THROW(DispositivoFiscal());
    EXPECT_EQ(d.getDataMovimento(), "01/03/26");
    // The day before 1 March 2026 is 28 February, as 2026 is no leap year; this date has a
    // four-digit year, the movement date two.
    EXPECT_EQ(d.getDataUltimaReducao(), "28/02/2026");
}

TEST_F(Demonstracao, UnsupportedOperationsAlertEvenWhenMessagesAreOff) {
    plat::ScopedRecordingMessages mensagens;
    TJixImp d;
    d.mostraMensagens = false;
    std::string arquivo = "x";
    EXPECT_TRUE(d.geraArquivoMFPorData(arquivo, 2, TDateTime(), TDateTime()));
    EXPECT_TRUE(mensagens->shown.empty());
    EXPECT_TRUE(d.geraArquivoMFPorData(arquivo, 1, TDateTime(), TDateTime()));
    EXPECT_FALSE(d.geraAtoCotepeMFDPorData(arquivo, TDateTime(), TDateTime()));
    // The refused export also empties the caller's file name, which went in as "x".
    EXPECT_EQ(arquivo, "");
    ASSERT_EQ(mensagens->shown.size(), 2u);
    EXPECT_EQ(mensagens->shown[1].text, "Função não suportada pelo modelo de ECF utilizado.");
    // The device's own messages stay silent.
    EXPECT_EQ(d.mostraMensagem("oculta", 0, 4), 0);
    EXPECT_EQ(mensagens->shown.size(), 2u);
}

TEST_F(Demonstracao, ManagementReportKindsAndLines) {
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    ParamsEcf()->DescGerencialMeiosPGTO = "MEIOS PGTO";
    ParamsEcf()->DescGerencialRetornoComunicacao = "RETORNO";
    EXPECT_EQ(TJixImp::nomeRelatorioGerencial("M"), "MEIOS PGTO");
    EXPECT_EQ(TJixImp::nomeRelatorioGerencial("T"), "RETORNO");
    EXPECT_EQ(TJixImp::nomeRelatorioGerencial(""), "");
    EXPECT_EQ(TJixImp::nomeRelatorioGerencial("Z"), "");
    // The parameters are global, so they are cleared before the test ends.
    DefineParamsEcf(nullptr);

    const TListaTextos linhas{"curta", std::string(50, 'x')};
    const TListaTextos impressas = TJixImp::linhasRelatorioGerencial(linhas, nullptr, nullptr, nullptr);
    // Lines are fitted to 48 columns: 5 characters get 43 blanks, 50 are cut to 48.
    EXPECT_EQ(impressas[0], "curta" + std::string(43, ' '));
    EXPECT_EQ(impressas[1], std::string(48, 'x'));
    const TListaTextos t1{"a"}, t3{"c"};
    // Once a separate text is given, the common lines are left out; the null one is skipped and
    // nothing is padded.
    EXPECT_EQ(TJixImp::linhasRelatorioGerencial(linhas, &t1, nullptr, &t3), (TListaTextos{"a", "c"}));
}

} // namespace
