// The return screen run again and again in one session, as a clerk does: every "Processar" runs as
// if the screen had just opened, whatever the run before it found, settled or left half done. The
// query tab against the collection stand-in, the file tab on files written for the test, every
// posting read back from the embedded database.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "cobrancastandin.h"
#include "backoffice/bank-collection/boletocontroller.h"
#include "backoffice/bank-collection/retorno/ambienteretorno.h"
#include "backoffice/bank-collection/ui/fprocret.h"
#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "platform/datetime/datetime.h"
#include "platform/os/connectivity.h"
#include "platform/qt/qttext.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/aplicacao.h"

namespace {

using mvtest::ContaRegistros;
using mvtest::LinhaCnab;
using mvtest::Sql;
using mvtest::Um;
using plat::qt::ToQString;

class ExecucoesRetorno : public mvtest::AmbienteRetorno {
protected:
    cobrancastandin::CobrancaStandIn standin;
    plat::ScopedConnectivityProbe online{true};
    plat::ScopedClock relogio{plat::EncodeDateTime(2025, 3, 5, 10, 0, 0, 0)};

    void SetUp() override {
        mvtest::AplicacaoDeTeste("ui_bank_collection_test");
        AmbienteRetorno::SetUp();
        GravaNivelAcessoCache("FProcRet", "3");
        TFProcRet::PerguntaImpressao() = [] { return std::string("C"); };
        TACBrBoletoController::ResetInstance();
        TACBrBoletoController::DefineUrlBase(standin.EnderecoRest());
        // Banco do Brasil's slips queried on line: one agency, one account; two customers' titles.
        Sql(*con, {"UPDATE FILIAIS SET CGC = '12345678000199', RAZAOSOCIAL = 'LOJA LTDA'",
                   "INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0001', 'BANCO DO BRASIL', 1)",
                   "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, MODELO, TIPOCARTEIRA,"
                   " CLIENT_ID, CLIENT_SECRET, APPLICATION_KEY) VALUES ('01', '0001', '1234', '99999', '3128557', 2, 3,"
                   " 'cid', 'csecret', 'appkey')",
                   "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('001', '1234', '99999', '01')",
                   "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000456', 'JOANA', 'S')"});
        Titulo("B00001-1", 100, "10001");
        Titulo("B00002-1", 50, "10002");
        Sql(*con, {"UPDATE DOCUREC SET CODBANCO = '0001' WHERE CODDOCTO STARTING WITH 'B0000'",
                   "UPDATE DOCUREC SET CODCLIENTE = '00000456' WHERE CODDOCTO = 'B00002-1'"});
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        filial->Nomeempresa = "LOJA";
        filial->Cgc = "12345678000199";
        TSessao::get().setFilialLogada(std::move(filial));
    }
    void TearDown() override {
        if (menu_)
            for (QMdiSubWindow* s : menu_->MDI->subWindowList()) s->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menu_.reset();
        TACBrBoletoController::DefineUrlBase("");
        TACBrBoletoController::ResetInstance();
        TSessao::ResetInstance();
        LimpaNivelAcessoCache();
        AmbienteRetorno::TearDown();
    }

    // The screen as the program opens it: a child window of the main window, on the program's
    // connection.
    TFProcRet* Tela() {
        menu_ = std::make_unique<TMenuPrin>();
        menu_->resize(1366, 768);
        menu_->show();
        auto* t = dynamic_cast<TFProcRet*>(AbreFProcRet());
        QApplication::processEvents();
        EXPECT_NE(t, nullptr);
        return t;
    }
    std::unique_ptr<TMenuPrin> menu_;
    // The query tab of bank 0001 for 01/03/2025 to 05/03/2025, as the clerk types it.
    static void PreparaConsulta(TFProcRet& t) {
        t.CodBanco->setText("0001");
        ASSERT_EQ(t.pgcFiltros->currentWidget(), t.tsAPI);
        ASSERT_EQ(plat::qt::FromQString(t.cmbConta->currentText()), "99999");
        t.edtDataIni->setText("01/03/2025");
        t.edtDataFim->setText("05/03/2025");
    }
    void Processa(TFProcRet& t) {
        msgs->Clear();
        QTest::mouseClick(t.BtConv, Qt::LeftButton);
        QApplication::processEvents();
    }
    static cobrancastandin::Boleto Pago() {
        return {"10001", "01.03.2025", "10.03.2025", "LIQUIDADO", "04.03.2025", "05.03.2025", 100, 100, 100};
    }
    static cobrancastandin::Boleto Baixado() {
        return {"10002", "01.03.2025", "10.03.2025", "BAIXADO", "04.03.2025", "", 50, 50, 0};
    }
    // A title as stored: situation, paid amount, our-number and bank.
    std::string Guardado(const std::string& doc) {
        return Um(*con, "SELECT SITUACAO || '|' || CAST(VALORPAGO AS INTEGER) || '|' || COALESCE(TRIM(NOSSONUMERO), '')"
                        " || '|' || COALESCE(CODBANCO, '') FROM DOCUREC WHERE CODDOCTO = '" + doc + "'");
    }
    std::string Dito() {
        std::string r;
        for (const auto& m : msgs->shown) r += m.text + "\n";
        return r;
    }
};

// The paid slip settles its own title once, the written-off slip moves its own title out of the
// bank's collection; a second "Processar" of the same period in the same screen finds both done and
// posts nothing: no title of another customer settled with the paid slip's money, no second credit.
TEST_F(ExecucoesRetorno, ASecondQueryRunOfTheSamePeriodPostsNothingNew) {
    standin.DefineBoletos({Pago(), Baixado()}, 10);
    auto t = Tela();
    PreparaConsulta(*t);
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        Processa(*t);
        EXPECT_NE(Dito().find("Processamento do arquivo retorno finalizado."), std::string::npos) << Dito();
        EXPECT_EQ(Guardado("B00001-1"), "2|100|10001|0001");
        EXPECT_EQ(Guardado("B00002-1"), "1|0||9999");
        EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 1);
        EXPECT_EQ(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIBAN"), "100");
        EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC WHERE TIPOMOV = '04'"), 1);
        EXPECT_EQ(Um(*con, "SELECT CODDOCTO FROM MOVIREC WHERE TIPOMOV = '04'"), "B00001-1");
    }
    // The bank's answer grows by a third customer's payment: that title alone is settled, with its
    // own money, beside the two the runs before left as they were.
    Titulo("B00003-1", 30, "10003");
    Sql(*con, {"UPDATE DOCUREC SET CODBANCO = '0001', CODCLIENTE = '00000456' WHERE CODDOCTO = 'B00003-1'"});
    standin.DefineBoletos(
        {Pago(), Baixado(), {"10003", "01.03.2025", "10.03.2025", "LIQUIDADO", "05.03.2025", "05.03.2025", 30, 30, 30}},
        10);
    Processa(*t);
    EXPECT_EQ(Guardado("B00001-1"), "2|100|10001|0001");
    EXPECT_EQ(Guardado("B00002-1"), "1|0||9999");
    EXPECT_EQ(Guardado("B00003-1"), "2|30|10003|0001");
    EXPECT_EQ(Um(*con, "SELECT LIST(CAST(VALORMOV AS INTEGER), ' ') FROM (SELECT VALORMOV FROM MOVIBAN ORDER BY VALORMOV)"),
              "30 100");
    EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || '/' || CODCLIENTE, ' ') FROM (SELECT CODDOCTO, CODCLIENTE FROM MOVIREC"
                       " WHERE TIPOMOV = '04' ORDER BY CODDOCTO)"),
              "B00001-1/00000123 B00003-1/00000456");
}

// A fresh screen whose answer lists the written-off slip before the paid one: the paid slip still
// settles its own title, and the written-off one is only moved out of the bank's collection.
TEST_F(ExecucoesRetorno, TheWrittenOffSlipFirstLeavesThePaidSlipItsOwnTitle) {
    standin.DefineBoletos({Baixado(), Pago()}, 10);
    auto t = Tela();
    PreparaConsulta(*t);
    Processa(*t);
    EXPECT_NE(Dito().find("Processamento do arquivo retorno finalizado."), std::string::npos) << Dito();
    EXPECT_EQ(Guardado("B00001-1"), "2|100|10001|0001");
    EXPECT_EQ(Guardado("B00002-1"), "1|0||9999");
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 1);
    EXPECT_EQ(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIBAN"), "100");
    EXPECT_EQ(Um(*con, "SELECT CODDOCTO FROM MOVIREC WHERE TIPOMOV = '04'"), "B00001-1");
    EXPECT_EQ(Um(*con, "SELECT CODCLIENTE FROM MOVIREC WHERE TIPOMOV = '04'"), "00000123");
}

// The file tab run twice in one screen with other data the second time: a first file refused halfway
// (rolled back) leaves nothing for the next, whose one bank credit is its own title's payment.
TEST_F(ExecucoesRetorno, ASecondFileRunTakesNothingOfTheRunBefore) {
    Sql(*con, {"UPDATE PARAREC SET GERAUMMOVIBAN = 1"});
    Titulo("NF124", 50);
    LinhaCnab ilegivel = DetalheUnibanco("06", "NF124", 5000);
    ilegivel.Poe(153, "00000001OO000");
    const std::string recusado =
        Arquivo("UNI1.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 10000).str(), ilegivel.str(), Rodape(4)});
    const std::string bom = Arquivo("UNI2.RET", {CabecalhoUnibanco(), DetalheUnibanco("06", "NF124", 5000).str(), Rodape(3)});
    auto t = Tela();
    t->CodBanco->setText("0409");
    ASSERT_EQ(t->pgcFiltros->currentWidget(), t->tsArquivos);
    t->Arquivo->setText(ToQString(recusado));
    Processa(*t);
    EXPECT_EQ(Dito().find("Processamento do arquivo retorno finalizado."), std::string::npos) << Dito();
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "1");
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 0);
    t->Arquivo->setText(ToQString(bom));
    Processa(*t);
    EXPECT_NE(Dito().find("Processamento do arquivo retorno finalizado."), std::string::npos) << Dito();
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "1");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '|' || CAST(VALORPAGO AS INTEGER) FROM DOCUREC WHERE CODDOCTO = 'NF124'"), "2|50");
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 1);
    EXPECT_EQ(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIBAN"), "50");
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC WHERE TIPOMOV = '04'"), 1);
}

} // namespace

// The cooperative bank's query on the screen, three times in one session over the same answer, its
// written-off slip listed before the paid one, then once more with the answer grown: each title is
// touched only by its own slip, the paid one settled once with its own money, one bank credit.
TEST_F(ExecucoesRetorno, TheCooperativeQueryRunAgainTouchesEachTitleByItsOwnSlipOnly) {
    Sql(*con, {"UPDATE PARAREC SET URLWSBOLETOCREDISIS = '" + standin.EnderecoWsdl() + "'",
               "INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0097', 'CREDISIS', 2)",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, CLIENT_SECRET) VALUES"
               " ('01', '0097', '0001', '555', '123456', 'credisis-token')",
               "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('097', '0001', '555', '01')"});
    Titulo("D1", 100, "1");
    Titulo("D2", 50, "2");
    Titulo("D3", 30, "3");
    Sql(*con, {"UPDATE DOCUREC SET CODBANCO = '0097' WHERE CODDOCTO IN ('D1', 'D2', 'D3')",
               "UPDATE DOCUREC SET CODCLIENTE = '00000456' WHERE CODDOCTO IN ('D2', 'D3')"});
    const auto titulo = [](const std::string& nosso, const std::string& doc, const std::string& valor,
                           const std::string& operacao, const std::string& pago) {
        return "<titulo><nossonumero>" + nosso + "</nossonumero><documento>" + doc + "</documento><valor>" + valor +
               "</valor><dataVencimento>2025-03-10</dataVencimento><pagador><cpfCnpj>12345678909</cpfCnpj></pagador>"
               "<operacoes><operacao><operacao>" + operacao + "</operacao><valor>" + pago +
               "</valor><dataHora>2025-03-04T09:30:00</dataHora></operacao></operacoes></titulo>";
    };
    const std::string cancelado = titulo("2", "D2", "50.00", "CANCELAMENTO", "0.00");
    const std::string pago = titulo("1", "D1", "100.00", "BAIXA", "100.00");
    standin.CredisisResposta("<titulos>" + cancelado + pago + "</titulos>");
    auto t = Tela();
    t->CodBanco->setText("0097");
    ASSERT_EQ(t->pgcFiltros->currentWidget(), t->tsAPI);
    t->cmbConta->setCurrentText("555");
    t->edtDataIni->setText("01/03/2025");
    t->edtDataFim->setText("05/03/2025");
    std::string d1, d2;
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        Processa(*t);
        EXPECT_NE(Dito().find("Processamento do arquivo retorno finalizado."), std::string::npos) << Dito();
        if (vez == 1) {
            d1 = Guardado("D1");
            d2 = Guardado("D2");
            EXPECT_EQ(d1, "2|100|1|0097");
            EXPECT_EQ(d2, "1|0||9999");
        }
        EXPECT_EQ(Guardado("D1"), d1);
        EXPECT_EQ(Guardado("D2"), d2);
        EXPECT_EQ(Guardado("D3"), "1|0|3|0097");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) || '|' || CAST(SUM(VALORMOV) AS INTEGER) FROM MOVIBAN"), "1|100");
        EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || '/' || CODCLIENTE) FROM MOVIREC WHERE TIPOMOV = '04'"),
                  "D1/00000123");
    }
    standin.CredisisResposta("<titulos>" + cancelado + pago + titulo("3", "D3", "30.00", "BAIXA", "30.00") + "</titulos>");
    Processa(*t);
    EXPECT_NE(Dito().find("Processamento do arquivo retorno finalizado."), std::string::npos) << Dito();
    EXPECT_EQ(Guardado("D1"), d1);
    EXPECT_EQ(Guardado("D2"), d2);
    EXPECT_EQ(Guardado("D3"), "2|30|3|0097");
    EXPECT_EQ(Um(*con, "SELECT LIST(CAST(VALORMOV AS INTEGER), ' ') FROM (SELECT VALORMOV FROM MOVIBAN ORDER BY VALORMOV)"),
              "30 100");
    EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || '/' || CODCLIENTE, ' ') FROM (SELECT CODDOCTO, CODCLIENTE FROM MOVIREC"
                       " WHERE TIPOMOV = '04' ORDER BY CODDOCTO)"),
              "D1/00000123 D3/00000456");
}
