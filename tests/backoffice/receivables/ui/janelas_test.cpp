// The windows around a settlement driven offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "backoffice/receivables/ui/aplicacaorecebiveis.h"
#include "core/rotinasreceber.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "backoffice/receivables/integracaocontabil.h"
#include "backoffice/receivables/liquidacaoindividual.h"
#include "backoffice/receivables/rateio/rateiocentrocusto.h"
#include "backoffice/receivables/receipts/reimpressao.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/mostracontas.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/receivables/ui/instalaliquidacao.h"
#include "backoffice/receivables/ui/janelasliquidacao.h"
#include "backoffice/receivables/ui/rateio.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"

namespace {

using mvtest::Executa;
using plat::qt::FromQString;
using plat::qt::ToQString;

// Adds to the exchange fixture what tests that open windows need; con and msgs, which the tests
// use throughout, are not declared here but come with the base.
class Janelas : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        // Comes before the base set-up because Qt aborts if a widget is constructed while no
        // QApplication exists.
        mvtest::AppRecebiveis();
        AmbienteTroca::SetUp();
    }
    // Takes the first column of the first row without testing for an end of data, so the query
    // must return a row. COUNT(*) does so even over an empty table; a plain SELECT needs a
    // matching record.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

// Covers a full code with its keys in another order and an extra numeric member, a text that is
// not JSON, and JSON with one key alone. Whatever cannot be read comes back as an empty string,
// not as an error.
TEST_F(Janelas, QrReaderHandsBackTheThreeMembers) {
    struct Caso {
        std::string lido, cliente, tipo, docto;
    } casos[] = {
        {R"({"tipodocto":"DP","outro":1,"coddocto":"4455","codcliente":"00000123"})", "00000123", "DP", "4455"},
        {"isto não é json", "", "", ""},
        {R"({"codcliente":"00000123"})", "00000123", "", ""},
    };
    for (const auto& c : casos) {
        TfrmLeitorQRCode f;
        f.show();
        f.edtStringQRCode->setText(ToQString(c.lido));
        // Return in the edit does the work of Ok. The window was opened with show(), which does
        // not block, so result() can be read on the next line. Even the text that is not JSON
        // closes it as accepted.
        QTest::keyClick(f.edtStringQRCode, Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted) << c.lido;
        EXPECT_EQ(f.codCliente, c.cliente);
        EXPECT_EQ(f.tipoDocto, c.tipo);
        EXPECT_EQ(f.codDocto, c.docto);
        // Accepting must leave the raw text in the edit, unchanged by the parsing.
        EXPECT_EQ(FromQString(f.edtStringQRCode->text()), c.lido);
    }
    TfrmLeitorQRCode vazio;
    vazio.show();
    vazio.edtStringQRCode->setText("   ");
    // Three blanks count as nothing read: the window stays open and warns. The size of exactly 1
    // below also shows that none of the three accepted readings raised a message.
    vazio.btnOk->click();
    EXPECT_TRUE(vazio.isVisible());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Realize a leitura do QR Code.");
    vazio.edtStringQRCode->setText("x");
    // The "x" gives Escape something to clear, so the empty text afterwards proves that it was
    // wiped as well as the window rejected.
    QTest::keyClick(vazio.edtStringQRCode, Qt::Key_Escape);
    EXPECT_TRUE(vazio.edtStringQRCode->text().isEmpty());
    EXPECT_EQ(vazio.result(), QDialog::Rejected);
}

// Adds the cost centres and the cash account that the apportionment lines refer to, so the codes
// typed in the window exist in the base.
class RateioJanela : public Janelas {
protected:
    void SetUp() override {
        Janelas::SetUp();
        Executa(*con, {"INSERT INTO CENTROCUSTO (CENTROCUSTO, DESCRICAO) VALUES ('0000012', 'VENDAS')",
                       "INSERT INTO CENTROCUSTO (CENTROCUSTO, DESCRICAO) VALUES ('0000013', 'ADM')",
                       "INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('1010001', 'RECEITAS', 'C')"});
    }
    // Builds a list with a single document of 100, the total that the lines must add up to. Its
    // company, customer, type and number match the RATEIOCXACENTROCUSTO row inserted by the
    // deletion test, so list and table describe the same document there.
    static TListaDocsRateio Lista(std::vector<TContaRateio> contas) {
        TListaDocsRateio l;
        TDadosDocRateio d;
        d.CodEmpresa = "01";
        d.CodCliente = "00000123";
        d.CodDocto = "4455";
        d.TipoDocto = "DP";
        d.Tipo = 2;
        d.ValorPago = 100;
        d.Contas = std::move(contas);
        l.Adiciona(std::move(d));
        return l;
    }
};

TEST_F(RateioJanela, ConfirmingStoresTheRowsAndHandsBackTheSequence) {
    liquidacao::TfrmRateio f(*con);
    TListaDocsRateio lista = Lista({});
    int sequencia = 0;
    // executaRateio does not return until the window is closed, so the user's steps are queued
    // beforehand. The zero timer fires once the window's own event loop is running.
    QTimer::singleShot(0, [&] {
        f.BtIncluirClick();
        f.CodCentroCusto->setText("12");
        f.CodContaCaixa->SetValue("1010001");
        f.VlrParcRateio->SetValue(99.99);
        f.BtOkClick();
        // One cent short of 100.00 is already refused. The window stays open with its row, which
        // is why the steps can go on.
        f.BtConfirmaClick();  // 99.99 on 100.00
        f.BtIncluirClick();
        f.CodCentroCusto->setText("12");
        f.CodContaCaixa->SetValue("1010001");
        f.VlrParcRateio->SetValue(0.01);
        // The 0.01 would have completed the 100.00, but centre 0000012 with account 1010001
        // already has a line. The pair must be unique, so the entry is refused whatever its value.
        f.BtOkClick();  // the same pair again
        // Drops the refused entry, so that the first row can be selected and altered.
        f.BtCancelarClick();
        f.GridRateio->selectRow(0);
        f.GridRateioClick();
        f.BtAlterarClick();
        // Raises the existing line from 99.99 to 100, so the last confirmation finds both totals
        // equal and stores them.
        f.VlrParcRateio->SetValue(100);
        f.BtOkClick();
        f.BtConfirmaClick();
    });
    ASSERT_TRUE(f.executaRateio(lista, sequencia));
    std::vector<std::string> textos;
    for (const auto& m : msgs->shown) textos.push_back(m.text);
    // Comparing the whole list fixes the order of the three messages and shows that no other
    // appeared, in particular none for the alteration.
    EXPECT_EQ(textos, (std::vector<std::string>{
                          "Valor do documento selecionado difere do valor rateado.\rFavor verificar.",
                          "Já foi feito um lançamento para este centro de custo e conta caixa.",
                          "Dados gravados com sucesso."}));
    // The caller receives the sequence as an int while the apportionment holds it as text, hence
    // the conversion before comparing.
    EXPECT_EQ(std::to_string(sequencia), f.Rateio().Sequencia());
    // The confirmed line also goes back into the caller's document, whose list of accounts started
    // empty. The "12" typed arrives padded to seven digits, 0000012.
    ASSERT_EQ(lista.Documentos()[0].Contas.size(), 1u);
    EXPECT_EQ(lista.Documentos()[0].Contas[0].CentroCusto, "0000012");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RATEIOCXACENTROCUSTO WHERE CENTROCUSTO = '0000012' AND VALOR = 100 AND "
                    "SEQUENCIA = " + f.Rateio().Sequencia()),
              1);
}

TEST_F(RateioJanela, DeletingThenCancellingAllKeepsTheStoredLine) {
    // The same line is put in the table and in the list handed to the window, so any loss on
    // either side shows up at the end.
    Executa(*con, {"INSERT INTO RATEIOCXACENTROCUSTO (CODEMPRESA, DOCUMENTO, TIPODOCTO, CODAGENTE, TIPOORIGEM,"
                   " CENTROCUSTO, CONTACX, VALOR, SEQUENCIA) VALUES ('01', '4455', 'DP', '00000123', 'R', '0000012',"
                   " '1010001', 100, 1)"});
    liquidacao::TfrmRateio f(*con);
    TListaDocsRateio lista = Lista({{"0000012", "1010001", 100}});
    int sequencia = 0;
    QTimer::singleShot(0, [&] {
        f.GridRateio->selectRow(0);
        f.GridRateioClick();
        // The question is asked inside the click handler, so its answer has to be in the script
        // before the call. The same holds for the second Yes below.
        msgs->script.push_back(plat::MsgButton::Yes);
        f.BtExcluirClick();
        EXPECT_EQ(f.GridRateio->rowCount(), 0);
        msgs->script.push_back(plat::MsgButton::Yes);
        f.BtCancelClick();
        // Cancelling everything brings the deleted line back to the grid: 1 row, then 0, then 1
        // again.
        EXPECT_EQ(f.GridRateio->rowCount(), 1);
        QTest::keyClick(f.GridDocumentos, Qt::Key_Escape);  // nothing pending: leaves
    });
    // Leaving without confirming gives false, and the line is still there both in the caller's
    // list and in the table.
    EXPECT_FALSE(f.executaRateio(lista, sequencia));
    EXPECT_EQ(lista.Documentos()[0].Contas.size(), 1u);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM RATEIOCXACENTROCUSTO"), 1);
}

class ReimpressaoJanela : public Janelas {
protected:
    void SetUp() override {
        Janelas::SetUp();
        Executa(*con, {"INSERT INTO PARAREC (FORMATORECIBO, TIPORECIBOLIQUIDACAO) VALUES (1, 9)"});
        // The two documents differ in number and NUMORD but share ORDEMLIQRECEBER 7, so they form
        // one settlement batch. Both movements have ESTORNADO 'N'.
        for (const char* d : {"4455", "4456"}) {
            Executa(*con, {std::string("INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO)"
                                       " VALUES ('01', '00000123', 'DP', '") + d + "', 100)",
                           std::string("INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV,"
                                       " NUMORD, VALORMOV, DT_MOVIMENTO, ESTORNADO, ORDEMLIQRECEBER) VALUES ('01',"
                                       " '00000123', 'DP', '") + d + "', '04', '" + d + "', 100, '2025-03-04', 'N', 7)"});
        }
    }
};

TEST_F(ReimpressaoJanela, EmptyDatesTakeTheirLimitsAndABatchIsMarkedWhole) {
    // The 1 opens the window in its batch form, as the title shows; the customer test below passes
    // 0.
    TFrmReimprimirLiquidacao f(*con, 1);
    f.show();
    EXPECT_EQ(FromQString(f.windowTitle()), "Reimpressão de Liquidação em Lote");
    EXPECT_FALSE(f.btnImprimir->isEnabled());
    // The exit handlers are called directly, without moving the focus. Each one accepts an empty
    // date and fills in its own limit, 1901 for the start and 2999 for the end, so the search that
    // follows covers both documents.
    EXPECT_TRUE(f.mskDataIniExit());
    EXPECT_TRUE(f.mskDataFimExit());
    EXPECT_EQ(f.mskDataIni->Texto(), "01/01/1901");
    EXPECT_EQ(f.mskDataFim->Texto(), "01/01/2999");
    f.btnBuscarClick();
    EXPECT_EQ(FromQString(f.lblEncontrados->text()), "2 documento(s) encontrado(s)");
    // Only row 0 is made current, yet the double click selects 2 documents and puts the X on row 1
    // too: the mark applies to the batch, not to the row.
    f.dbgDocs->setCurrentIndex(f.dbgDocs->model()->index(0, 0));
    f.dbgDocsDblClick();
    EXPECT_EQ(f.Reimpressao().selecao().size(), 2u);
    EXPECT_TRUE(f.btnImprimir->isEnabled());
    EXPECT_EQ(FromQString(f.dbgDocs->model()->index(1, 0).data().toString()), "X");
    // The same double click on a marked batch unmarks it whole, and printing is disabled again
    // with the empty selection.
    f.dbgDocsDblClick();
    EXPECT_TRUE(f.Reimpressao().selecao().empty());
    EXPECT_FALSE(f.btnImprimir->isEnabled());
    // A start after the end is refused and emptied.
    f.mskDataFim->SetValue("01/01/2025");
    // Dates are day first, so this is 2 January against an end of 1 January, the smallest step
    // that must be refused. The end was lowered beforehand, since against 2999 this start would
    // pass.
    f.mskDataIni->SetValue("02/01/2025");
    EXPECT_FALSE(f.mskDataIniExit());
    EXPECT_EQ(msgs->shown.back().text, "A data inicial não pode ser maior que a final!");
}

TEST_F(ReimpressaoJanela, CustomerLeftEmptyWithEnterOpensTheSearch) {
    int pesquisas = 0;
    // Replaces the customer search with a stub that counts its calls and answers as a user's
    // choice would, through CodClientePesq and NomeClientePesq.
    TFrmReimprimirLiquidacao::PesquisaCliente() = [&] {
        ++pesquisas;
        CodClientePesq = "00000123";
        NomeClientePesq = "MARIA";
    };
    TFrmReimprimirLiquidacao f(*con, 0);
    f.show();
    // Qt gives a widget the keyboard focus only within the active window, so activation comes
    // before setFocus.
    f.activateWindow();
    f.edtCodCliente->setFocus();
    QTest::keyClick(f.edtCodCliente, Qt::Key_Return);
    EXPECT_EQ(pesquisas, 1);
    EXPECT_EQ(FromQString(f.edtNomeCliente->text()), "MARIA");
    // A typed code is completed to eight digits, 999 becoming 00000999, and looked up. As it is
    // not empty, an unknown customer yields a message and no search: the counter stays at 1.
    f.edtCodCliente->setText("999");
    f.edtCodCliente->setFocus();
    QTest::keyClick(f.edtCodCliente, Qt::Key_Return);
    EXPECT_EQ(FromQString(f.edtCodCliente->text()), "00000999");
    EXPECT_EQ(msgs->shown.back().text, "Cliente informado não encontrado.");
    EXPECT_EQ(pesquisas, 1);
}

// The settlement's accounting asks for the account it cannot resolve through the account search
// installed at start-up: a chosen account completes the accounting with it; a cancelled search
// leaves the settlement without its accounting entries (the settlement goes on either way).
TEST_F(Janelas, AMissingAccountIsChosenInTheAccountSearchAndThePostingCompletes) {
    // Documents 55 and 56 are alike because each of the two settlements below uses one up. The
    // credit alias CX resolves to account 11. Of the four CONTACT rows, only 31 and 32 are both
    // debit ('D') and analytic ('A'); 33 fails the level and 40 the nature.
    Executa(*con, {
        "INSERT INTO PARAREC (USARDTMOV, IMPRIMERECIBO, OPLIQDOCREC) VALUES ('N', '0', '005')",
        "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, INTCXA, INTBAN, INTPREDATA, GERACTB)"
        " VALUES ('005', 'LIQUIDACAO', '7', '3', '3', '3', 'S')",
        "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
        " SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '55', 110, 0, 0, '1',"
        " '2025-02-01', '2025-03-01')",
        "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
        " SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000123', 'NF', '56', 110, 0, 0, '1',"
        " '2025-02-01', '2025-03-01')",
        "INSERT INTO SALDOST (CODEMPRESA, CONTACX, DATASALDO, SALDOINICIAL, VALORSALDO)"
        " VALUES ('01', '1', '2025-01-01', 'S', 0)",
        "INSERT INTO INTCONTABILC (CODEMPRESA, CODOPER, TPCONTABPOSTERIOR) VALUES ('01', '005', '1')",
        "INSERT INTO INTCONTACTI (CODCONTA, CODEMPRESA, TIPOCODCONTA, CONTAREDU) VALUES ('CX', '01', 'CR', '11')",
        // The debit alias CLI is not set up.
        "INSERT INTO INTCONTABILI (CODEMPRESA, CODOPER, DEBITO, CREDITO, FORMULA) VALUES"
        " ('01', '005', 'CLI', 'CX', 'TAB_MOVIREC.VALORMOV')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (31, '1.1.03', 'CLIENTES', 'D', 'A')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (32, '1.1.04', 'OUTROS', 'D', 'A')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (33, '1.1', 'ATIVO', 'D', 'S')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (40, '2.1.01', 'FORNEC', 'C', 'A')",
    });
    DataTrabalhoTexto = "05/03/2025";
    // Has to be installed before either settlement is saved, as the accounting reaches the search
    // window through this hook.
    InstalaPesquisaContaContabil(*con);
    auto liq = std::make_unique<TLiquidacaoIndividual>(*con);
    TTelaLiquidacao t;
    t.CodOper = "005";
    t.CodCliente = "00000123";
    t.TipoDocto = "NF";
    t.CodDocto = "55";
    t.ValorDocto = t.ValorPago = 110;
    t.Dt_Pagto = "05/03/2025";
    t.Dt_Vencimento = "01/03/2025";
    t.CodMoeda = "01";
    t.ChkCaixaVisivel = t.ChkCaixa = true;
    t.ContaCxa = "1";
    liq->Tela = t;

    struct Vista {
        std::string titulo;
        int contas = -1;
    };
    std::vector<Vista> vistas;
    // Answers the search once it waits for the user: the account typed, then Ok, or Cancel.
    auto responde = [&](const std::string& escolha) {
        // responde returns before the search window exists, so the attempt must outlive the call:
        // it sits on the heap and keeps its own copy of escolha.
        auto tentativa = std::make_shared<std::function<void()>>();
        *tentativa = [&, escolha, tentativa] {
            // The cast gives null both when no modal window is open and when the open one is of
            // another kind; in either case it is too early to answer.
            auto* tela = dynamic_cast<TFMostraContas*>(QApplication::activeModalWidget());
            if (!tela) {
                // Tries again through the event loop instead of waiting in place, because a loop
                // here would keep the window from ever opening.
                QTimer::singleShot(0, *tentativa);
                return;
            }
            // Recorded before the filter is touched, so the count is of the accounts offered on
            // opening.
            vistas.push_back({FromQString(tela->windowTitle()), tela->Contas().RecordCount()});
            if (escolha.empty()) {
                tela->BtCancelar->click();
                return;
            }
            // With "OUTROS" typed under this filter, Ok picks account 32, the one whose
            // description it is.
            tela->RgFiltro->SetItemIndex(2);
            tela->DescContas->setText(ToQString(escolha));
            tela->BtOk->click();
        };
        QTimer::singleShot(0, *tentativa);
    };
    UsaIntegracaoContabil = true;
    // Queued before the save, which blocks while the search is open. The empty choice stands for
    // Cancel.
    responde("");
    EXPECT_EQ(liq->PGravaLiquidacao(), TLiquidacaoIndividual::Resultado::Liquidada);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LANCCTB"), 0);
    EXPECT_TRUE(std::any_of(msgs->shown.begin(), msgs->shown.end(), [](const auto& m) {
        return m.text == "Favor informar a conta contábil de débito para este lançamento.";
    }));

    t.CodDocto = "56";
    // The second run starts from a fresh settlement object with the same screen data; only the
    // document number and the answer to the search differ.
    liq = std::make_unique<TLiquidacaoIndividual>(*con);
    liq->Tela = t;
    responde("OUTROS");
    const auto r = liq->PGravaLiquidacao();
    // The switch and the hook are global to the program, so they are reset before the ASSERT
    // below: a failing ASSERT leaves the test at once and would pass them on to the next one.
    UsaIntegracaoContabil = false;
    TIntegracaoContabil::PesquisaContaPrograma() = nullptr;
    ASSERT_EQ(r, TLiquidacaoIndividual::Resultado::Liquidada) << msgs->shown.back().text;
    // Debit accounts of the analytic level only, in both searches.
    ASSERT_EQ(vistas.size(), 2u);
    for (const Vista& v : vistas) {
        EXPECT_EQ(v.titulo, "Contas Contábeis Débito");
        EXPECT_EQ(v.contas, 2);
    }
    // The cancelled run left no entries, so both come from document 56: the debit on the chosen
    // account 32 and the credit on 11.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LANCCTB"), 2);
    EXPECT_EQ(Conta("SELECT CONTAREDU FROM LANCCTB WHERE NATUREZA = 'D'"), 32);
    EXPECT_EQ(Conta("SELECT CONTAREDU FROM LANCCTB WHERE NATUREZA = 'C'"), 11);
}

} // namespace
