/*
 * Exercises the two windows behind the return screen, the posting settings and the bank fee
 * report, on a database made for each test. Settings are loaded into check boxes, changed, saved
 * and read back by SQL and by a second window. The report is run by its print handler with the
 * output sent to a file, which Linhas turns back into printed lines to search. The window hooks
 * and the printing choice are shared by the whole process, so they are reset once used.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/pasta.h"
#include "support/aplicacao.h"
#include "support/testdb.h"
#include "backoffice/bank-collection/ui/configprocret.h"
#include "backoffice/bank-collection/ui/fprocret.h"

namespace {

using plat::qt::ToQString;

// Runs the commands in one transaction and commits it, so the rows are in place before a window
// reads them. If a command throws, the commit is not reached.
void SqlEmTransacao(plat::db::Connection& c, const std::vector<std::string>& comandos) {
    c.StartTransaction(1);
    for (const auto& s : comandos) {
        plat::db::Query q(c);
        q.SetSQL(s);
        q.ExecSQL();
    }
    c.Commit(1);
}

// Takes the printed text out of the saved report. Only lines that begin with "[Pag" and contain
// "]=" count, and what follows the first "]=" is kept: "[Pag1]=Totais:" gives "Totais:".
std::vector<std::string> Linhas(const std::string& arquivo) {
    std::vector<std::string> r;
    const std::string texto = plat::ReadFileBytes(arquivo);
    size_t i = 0;
    while (i < texto.size()) {
        size_t f = texto.find("\r\n", i);
        // A last line without a line break runs to the end of the text; i then passes the size and
        // the loop ends.
        if (f == std::string::npos) f = texto.size();
        const std::string l = texto.substr(i, f - i);
        i = f + 2;
        const auto igual = l.find("]=");
        if (l.rfind("[Pag", 0) == 0 && igual != std::string::npos) r.push_back(l.substr(igual + 2));
    }
    return r;
}

class JanelasRetorno : public ::testing::Test {
protected:
    // Declared before con, which is opened from it. Members are destroyed in reverse order, so the
    // connection closes before its database goes.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    void SetUp() override { mvtest::AplicacaoDeTeste("ui_bank_collection_test"); }
    // First field of the first row. A query without rows gives "<nada>", which cannot be mistaken
    // for an empty value in a comparison.
    std::string Um(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
};

TEST_F(JanelasRetorno, SettingsAreWrittenAsLettersAndNumberAndReadBack) {
    // 'X' and 5 are neither the ticked nor the unticked value, so they show that anything
    // unexpected loads as unticked.
    SqlEmTransacao(*con, {"INSERT INTO PARAREC (GERACAIXADELIQUIDACOES, GERABANCOCONCILIADO, GERAUMMOVIBAN) VALUES ('X', 'S', 5)"});
    {
        TFConfigProcRet f(*con);
        f.PCarregaParametros();
        EXPECT_FALSE(f.ChbGerarCaixa->isChecked());  // only "S" ticks
        EXPECT_TRUE(f.ChbGeraBanco->isChecked());
        EXPECT_FALSE(f.chkGeraUmMoviban->isChecked());  // only 1 ticks
        f.ChbGerarCaixa->setChecked(true);
        f.ChbGeraBanco->setChecked(false);
        f.chkGeraUmMoviban->setChecked(true);
        f.PGravaParametros();
    }
    // The three columns joined: ticked is "S", unticked is "N", and the single-entry option is
    // stored as the number 1.
    EXPECT_EQ(Um("SELECT GERACAIXADELIQUIDACOES || GERABANCOCONCILIADO || GERAUMMOVIBAN FROM PARAREC"), "SN1");
    // A second window has to get its ticks from the table, not from what the first one held in
    // memory.
    TFConfigProcRet reaberta(*con);
    reaberta.PCarregaParametros();
    EXPECT_TRUE(reaberta.ChbGerarCaixa->isChecked());
    EXPECT_FALSE(reaberta.ChbGeraBanco->isChecked());
    EXPECT_TRUE(reaberta.chkGeraUmMoviban->isChecked());
    reaberta.chkGeraUmMoviban->setChecked(false);
    reaberta.PGravaParametros();
    EXPECT_EQ(Um("SELECT GERAUMMOVIBAN FROM PARAREC"), "0");
}

TEST_F(JanelasRetorno, TheReturnScreensHooksOpenTheseWindows) {
    InstalaJanelasRetorno(*con);
    // The first pair of parentheses fetches the hook, the second calls it. The widget returned
    // belongs to the caller, hence the deletes below.
    QWidget* a = TFProcRet::CriaConfigProcRet()();
    QWidget* b = TFProcRet::CriaRelTarifasBan()();
    EXPECT_NE(dynamic_cast<TFConfigProcRet*>(a), nullptr);
    EXPECT_NE(dynamic_cast<TFRelTarifasBan*>(b), nullptr);
    EXPECT_EQ(plat::qt::FromQString(b->windowTitle()), "Relatório de Relação de Tarifas Bancárias");
    delete a;
    delete b;
    // The hooks were installed with this test's connection, which ends with the fixture, so they
    // must not stay behind.
    TFProcRet::CriaConfigProcRet() = nullptr;
    TFProcRet::CriaRelTarifasBan() = nullptr;
}

// Adds a print folder and two charges in different companies. The first has its customer, bank and
// reason registered; the second has a customer without a name and a return code with no
// description, which bring out the report's substitute texts.
class RelTarifas : public JanelasRetorno {
protected:
    mvtest::PastaImpressao pasta;
    std::string resposta = "V";
    void SetUp() override {
        JanelasRetorno::SetUp();
        pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\nPADRAO=LPT1\r\n");
        // The printing choice is shared, so it is emptied before the file options are set, and
        // again in TearDown.
        EscolhaTelaImp() = {};
        EscolhaTelaImp().salvarArquivo = true;
        EscolhaTelaImp().arquivoSalvar = pasta.Caminho("tarifas.txt");
        // The answer is read when the question comes, so a test may change resposta after SetUp.
        // TearDown replaces the hook because it captures this fixture.
        TFRelTarifasBan::PerguntaImpressao() = [this] { return resposta; };
        SqlEmTransacao(*con, {"INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0001', 'BANCO DO BRASIL')",
                              "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA', 'S')",
                              "INSERT INTO CLIENTE (CODCLIENTE, ATIVO) VALUES ('00000124', 'S')",
                              "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO) VALUES"
                              " ('01', '00000123', 'DP', '4455', 1000)",
                              "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO) VALUES"
                              " ('02', '00000124', 'DP', '7788', 500)",
                              "INSERT INTO CONFRETBANCOMTARIFA (CODBANCO, CODRETBAN, CODMOTIVO, DESCRICAO) VALUES"
                              " ('0001', '06', '01', 'LIQUIDACAO NORMAL')",
                              "INSERT INTO DESPESASDECOBRANCA (CODEMPRESA, CODDOCTO, TIPODOCTO, CODCLIENTE, DATA, CODBANCO,"
                              " CODRETBAN, CODMOTIVO, VALOR) VALUES ('01', '4455', 'DP', '00000123', '2025-03-04', '0001', '06',"
                              " '01', 2.5)",
                              "INSERT INTO DESPESASDECOBRANCA (CODEMPRESA, CODDOCTO, TIPODOCTO, CODCLIENTE, DATA, CODBANCO,"
                              " CODRETBAN, CODMOTIVO, VALOR) VALUES ('02', '7788', 'DP', '00000124', '2025-03-05', '0001', '02',"
                              " '00', 1.25)"});
    }
    void TearDown() override {
        EscolhaTelaImp() = {};
        TFRelTarifasBan::PerguntaImpressao() = [] { return std::string("C"); };
    }
    static bool Contem(const std::vector<std::string>& l, const std::string& t) {
        return std::any_of(l.begin(), l.end(), [&](const std::string& s) { return s.find(t) != std::string::npos; });
    }
};

TEST_F(RelTarifas, BlankDatesListEveryCompanyWithTotals) {
    TFRelTarifasBan f(*con);
    // No date was typed, so the report prints the widest period, from 1950 to 2999, and covers
    // both companies.
    f.BtImpClick();
    const auto l = Linhas(pasta.Caminho("tarifas.txt"));
    EXPECT_TRUE(Contem(l, "Período: 01/01/1950 a 01/01/2999"));
    EXPECT_TRUE(Contem(l, "RELAÇÃO DE TARIFAS BANCÁRIAS – COBRANÇA"));
    // The description column is 15 characters wide, code included: "06-LIQUIDACAO NORMAL" is cut
    // to "06-LIQUIDACAO N".
    EXPECT_TRUE(Contem(l, "4455             DP  00000123-MARIA                 1.000,00 04/03/2025 0001-BANCO DO BRASIL 06-LIQUIDACAO N        2,50"));
    EXPECT_TRUE(Contem(l, "00000124-Não Identificado"));
    EXPECT_TRUE(Contem(l, "02-Não Cadastra        1,25"));
    EXPECT_TRUE(Contem(l, std::string(120, '-')));
    const auto totais = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("Totais:", 0) == 0; });
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(totais, l.end());
    // Both charges add up here: 1000 + 500 in titles and 2.50 + 1.25 in fees.
    EXPECT_EQ(*totais, "Totais:" + std::string(40, ' ') + "     1.500,00" + std::string(47, ' ') + "         3,75");
    // The filters are cleared afterwards.
    EXPECT_TRUE(plat::OnlyDigits(f.DataIni->Texto()).empty());
}

TEST_F(RelTarifas, ASettlementChargeWithoutReasonsIsNamedAsTheReturnRunPostedIt) {
    // The return run looks a charge without reasons up under "00" and stores its blank reasons.
    SqlEmTransacao(*con, {"INSERT INTO CONFRETBANCOMTARIFA (CODBANCO, CODRETBAN, CODMOTIVO, DESCRICAO) VALUES"
                          " ('0001', '06', '00', 'LIQUIDACAO')",
                          "INSERT INTO DESPESASDECOBRANCA (CODEMPRESA, CODDOCTO, TIPODOCTO, CODCLIENTE, DATA, CODBANCO,"
                          " CODRETBAN, CODMOTIVO, VALOR) VALUES ('01', '4455', 'DP', '00000123', '2025-03-06', '0001', '06',"
                          " '  ', 3)"});
    TFRelTarifasBan f(*con);
    f.BtImpClick();
    const auto l = Linhas(pasta.Caminho("tarifas.txt"));
    EXPECT_TRUE(Contem(l, "06/03/2025 0001-BANCO DO BRASIL 06-LIQUIDACAO "));
    // The code is part of the searched text on purpose: the charge with code 02 from SetUp still
    // prints "02-Não Cadastra" in the same report.
    EXPECT_FALSE(Contem(l, "06-Não Cadastra"));
}

TEST_F(RelTarifas, FiltersAreBoundAndNoRowsIsSaid) {
    TFRelTarifasBan f(*con);
    f.CodCliente->setText("123");
    f.TipoRetorno->setText("a2");
    EXPECT_EQ(plat::qt::FromQString(f.TipoRetorno->text()), "2");
    // Customer 123 exists and so does a charge with code 02, but that charge belongs to customer
    // 124. Both filters together therefore find nothing, which is said as information and not as
    // an error.
    f.BtImpClick();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Nenhuma informação foi encontrada.");
    EXPECT_EQ(msgs->shown.back().kind, plat::MsgKind::Information);

    msgs->Clear();
    f.CodCliente->setText("999");
    f.BtImpClick();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Cliente não cadastrado!");
    f.CodBanco->setText("77");
    msgs->Clear();
    EXPECT_FALSE(f.FValidaBanco());
    EXPECT_EQ(msgs->shown.back().text, "Banco não cadastrado.");
    // The field keeps digits only, so the quote and the dashes are dropped as the text is set.
    f.CodBanco->setText("1'--");
    EXPECT_EQ(plat::qt::FromQString(f.CodBanco->text()), "1");
}

TEST_F(RelTarifas, EscapeDuringTheReportPrintsTheInterruptionLine) {
    TFRelTarifasBan f(*con);
    // Presses Esc from inside the report, after a line has been printed. The report must stop
    // there with the interruption line, without reaching the second charge, 7788, or the totals.
    f.AposLinha = [&](int) { QTest::keyClick(f.DataIni, Qt::Key_Escape); };
    f.BtImpClick();
    const auto l = Linhas(pasta.Caminho("tarifas.txt"));
    EXPECT_TRUE(Contem(l, "****** RELATÓRIO INTERROMPIDO PELO USUARIO ******"));
    EXPECT_FALSE(Contem(l, "Totais:"));
    EXPECT_FALSE(Contem(l, "7788"));
}

} // namespace
