/*
 * Drives the search windows as a clerk would, with typed text, keys and button handlers, on an
 * offscreen set of rows made in SetUp. A window takes its settings from globals, the database and
 * the ini file, so a test writes those before it creates the window, and afterwards reads the
 * choice from globals such as CodProdutoPesq or from the window's own fields. Messages are
 * recorded instead of being answered. Windows that open inside a call are reached through hooks,
 * which a test sets before the call and clears after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "core/conexao.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/dados.h"
#include "search-print/search/detalhesproduto.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/confpesq.h"
#include "search-print/search/ui/historicocli.h"
#include "search-print/search/ui/localproduto.h"
#include "search-print/search/ui/mostracontas.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "search-print/search/ui/radiogroup.h"
#include "support/aplicacao.h"
#include "support/testdb.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// Qt needs its application object before the first widget is made, so SetUp calls this ahead of
// everything else.
QApplication& AppDasTelasDePesquisa() { return mvtest::AplicacaoDeTeste("search_print_search_ui_test"); }

// Prepares what the windows share: a folder for the ini files, the connection, the logged user and
// company, the working date and a few rows. These are globals that outlive a test, so SetUp writes
// them afresh each time and TearDown takes back the connection and the folder.
class Telas : public ::testing::Test {
protected:
    std::string pasta_;
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // Keeps the messages shown during a test, so their texts can be read from msgs->shown.
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        AppDasTelasDePesquisa();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char modelo[] = "/tmp/mvpesqXXXXXX";
        pasta_ = ::mkdtemp(modelo);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        // Hands over a bare pointer while con keeps the ownership; TearDown therefore clears it
        // before the fixture's members are destroyed.
        TConexao::get().setConexao(con.get());
        // Parameters kept from an earlier test would come from a different database.
        TParametrosBO::ResetInstance();
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        DataTrabalhoTexto = "13/12/2026";
        TabelaConfPesquisa.clear();
        TextoPesqProduto.clear();
        mvtest::Executa(*con, {
            "INSERT INTO PARACAD (CODEMPRESAPROD) VALUES ('N')",
            "INSERT INTO PARAPESQ (CHAVE1, CHAVE2, CHAVE3) VALUES ('Código Produto', 'Referência', '')",
            "INSERT INTO PARATLM (CONTESTOQUELOCAL) VALUES (0)",
            "INSERT INTO PARAORC (MOSTRAHISTORICOPESQCLI) VALUES (1)",
            "INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('DEMO', 'DEMO')",
            "INSERT INTO CADUSUA (USUARIO, NOME, PESQCLIENTECPFCNPJ) VALUES ('CPF', 'SO CPF', 1)",
            "INSERT INTO APLICACOES (CODAPLIC, APLICACAO) VALUES ('000012', 'MOTOR')",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) VALUES ('000001', 'MARIA', '12345678901', 'S')",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) VALUES ('000002', 'MARCOS', '98765432100', 'S')",
        });
        mvtest::Produto(*con, "000001", "PARAFUSO SEXTAVADO", "PS1");
        mvtest::Produto(*con, "000002", "PORCA SEXTAVADA", "PO1");
        mvtest::Estoque(*con, "01", "000001", 12.5);
    }
    void TearDown() override {
        TConexao::get().setConexao(nullptr);
        ::unsetenv("MV_EXE_DIR");
        std::error_code ec;
        // With the error code given, a file that cannot be removed does not throw out of TearDown.
        std::filesystem::remove_all(pasta_, ec);
    }
    // Opens the file anew on each call, so a test reads what the window has really written.
    plat::TIniFile Billmod() { return plat::TIniFile(pasta_ + "/Billmod.ini"); }
    // A widget has the keyboard focus only in an active window, so the key and focus checks need
    // the window shown, activated and its pending events handled first.
    static void Ativa(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
    }
    static void Tecla(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
};

TEST_F(Telas, ProductSearchFindsWordsAndReturnsTheRowLeftWithEnter) {
    auto* tela = new TFPesqProduto(nullptr, con.get());
    FPesqProduto = tela;
    Ativa(*tela);
    tela->ProcuraPor->SetItemIndex(7);
    tela->EdtDescProd->setFocus();
    tela->EdtDescProd->setText("PARAF  SEXT");
    // Enter in the text box runs the search and moves the focus to the grid, where a second Enter
    // chooses the row.
    Tecla(tela->EdtDescProd, Qt::Key_Return);
    ASSERT_EQ(tela->Resultado().RecordCount(), 1) << tela->UltimoSql();
    EXPECT_TRUE(tela->DbGridPesquisaProd->hasFocus());
    EXPECT_EQ(FromQString(tela->LbEstoque->text()), "12,50");
    EXPECT_EQ(FromQString(tela->LbGrade->text()), "0000 - Grade Padrão");
    Tecla(tela->DbGridPesquisaProd, Qt::Key_Return);
    EXPECT_EQ(CodProdutoPesq, "000001");
    EXPECT_EQ(DescricaoProdutoPesq, "PARAFUSO SEXTAVADO");
    EXPECT_EQ(TextoPesqProduto, "PARAF  SEXT");
    // The window has taken itself out of the global by now, while the test still holds its own
    // pointer and deletes it at the end.
    EXPECT_EQ(FPesqProduto, nullptr);
    // The mode is stored as a letter: index 7 is written as D.
    EXPECT_EQ(Billmod().ReadString("FPesqProduto", "ProcurarProdutoPor", ""), "D");
    delete tela;
}

// Small letters typed in the search box go in as capitals, where the cursor was, and the search runs
// with them; a pasted text too.
TEST_F(Telas, ProductSearchTypesItsSearchInCapitals) {
    auto tela = std::make_unique<TFPesqProduto>(nullptr, con.get());
    FPesqProduto = tela.get();
    Ativa(*tela);
    tela->ProcuraPor->SetItemIndex(0);
    tela->EdtDescProd->setFocus();
    QTest::keyClicks(tela->EdtDescProd, "parafuso");
    EXPECT_EQ(FromQString(tela->EdtDescProd->text()), "PARAFUSO");
    EXPECT_EQ(tela->EdtDescProd->cursorPosition(), 8);
    // Typing at the start shows that the change to capitals keeps the cursor in place: after the x
    // it stands at 1, not at the end of the text.
    QTest::keyClick(tela->EdtDescProd, Qt::Key_Home);
    QTest::keyClicks(tela->EdtDescProd, "x");
    EXPECT_EQ(FromQString(tela->EdtDescProd->text()), "XPARAFUSO");
    EXPECT_EQ(tela->EdtDescProd->cursorPosition(), 1);
    tela->EdtDescProd->selectAll();
    QTest::keyClick(tela->EdtDescProd, Qt::Key_Backspace);
    QTest::keyClicks(tela->EdtDescProd, "paraf");
    Tecla(tela->EdtDescProd, Qt::Key_Return);
    EXPECT_EQ(tela->Resultado().RecordCount(), 1) << tela->UltimoSql();
    // The window was not closed by a choice, so the global is cleared by hand before the pointer's
    // owner destroys it.
    FPesqProduto = nullptr;
}

// The configured companies also see a second branch's stock: "00" from any other branch, the first
// other branch from "00"; any other company sees nothing there.
TEST_F(Telas, ProductSearchShowsTheSecondBranchStockForTheConfiguredCompanies) {
    mvtest::Executa(*con, {"INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('00', 'MATRIZ')",
                           "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')"});
    mvtest::Estoque(*con, "00", "000001", 40);
    // The list is split at the semicolon and the space after it is ignored, as the ABC cases show.
    // An entry matches the beginning of the company's name.
    plat::TIniFile(pasta_ + "/Mirvano.ini").WriteString("CLIENTE", "PESQPRODUTOESTSEGUNDAFILIAL", "XYZ; ABC");
    const std::string empresa = NomeEmpresaConfigurada;
    // Branch 00 holds 40 and branch 01 holds 12.5, so each of the two sees the other's figure. A
    // name that is not in the list leaves the label empty.
    struct Caso {
        std::string nomeEmpresa, filial, segunda;
    } casos[] = {
        {"ABC COMERCIO", "01", "40,00"},
        {"ABC COMERCIO", "00", "12,50"},
        {"XYZ LTDA", "01", "40,00"},
        {"OUTRA EMPRESA", "01", ""},
    };
    for (const Caso& c : casos) {
        // The name and the branch must be in place before the window is built and searched.
        NomeEmpresaConfigurada = c.nomeEmpresa;
        CodEmpresaLogada = c.filial;
        auto tela = std::make_unique<TFPesqProduto>(nullptr, con.get());
        Ativa(*tela);
        tela->ProcuraPor->SetItemIndex(7);
        tela->EdtDescProd->setFocus();
        tela->EdtDescProd->setText("PARAF");
        Tecla(tela->EdtDescProd, Qt::Key_Return);
        ASSERT_EQ(tela->Resultado().RecordCount(), 1) << tela->UltimoSql();
        EXPECT_EQ(FromQString(tela->LbEstSegundaFilial->text()), c.segunda) << c.nomeEmpresa << " " << c.filial;
        tela->close();
    }
    NomeEmpresaConfigurada = empresa;
    CodEmpresaLogada = "01";
    // An empty company name matches no entry.
    EXPECT_FALSE(EmpresaVeSegundaFilial("", "ABC"));
}

TEST_F(Telas, ProductSearchEscGivesNoResultAndNcmKeepsTheStoredLetter) {
    // R selects index 1. The order 8 does not correspond to a choice, so the window falls back to
    // the first one.
    Billmod().WriteString("FPesqProduto", "ProcurarProdutoPor", "R");
    Billmod().WriteString("FPesqProduto", "Ordenar", "8");
    TextoPesqProduto = "PARAF";
    auto tela = std::make_unique<TFPesqProduto>(nullptr, con.get());
    EXPECT_EQ(tela->ProcuraPor->ItemIndex(), 1);
    EXPECT_EQ(tela->Ordenar->ItemIndex(), 0);
    EXPECT_EQ(FromQString(tela->EdtDescProd->text()), "PARAF");
    Ativa(*tela);
    Tecla(tela->EdtDescProd, Qt::Key_Return);
    // Mode 8 has no letter of its own to store, so the R written before must still be in the file
    // after the window closes.
    tela->ProcuraPor->SetItemIndex(8);
    Tecla(tela->DbGridPesquisaProd, Qt::Key_Escape);
    EXPECT_EQ(CodProdutoPesq, "");
    EXPECT_EQ(Billmod().ReadString("FPesqProduto", "ProcurarProdutoPor", ""), "R");
}

TEST_F(Telas, ProductSearchApplicationBoxAndConfigurationAccess) {
    auto tela = std::make_unique<TFPesqProduto>(nullptr, con.get());
    Ativa(*tela);
    tela->edAplicacao->setFocus();
    tela->edAplicacao->clear();
    // The letter is dropped while typing, leaving 12, and the box beside it finds the application
    // by the padded code 000012.
    QTest::keyClicks(tela->edAplicacao, "1a2");
    EXPECT_EQ(FromQString(tela->edAplicacao->text()), "12");
    EXPECT_EQ(tela->cbbMostraAplic->KeyValue().AsString(), "000012");
    tela->PesquisaClick();
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Você não tem acesso a configuração dos campos de pesquisa.");
    NomeUsuarioLogado = "TORVEL";
    int abriu = 0;
    // Replaces the opening of the configuration screen with a count, and checks that the table
    // name is already set when the screen would open.
    TFPesqProduto::AbreConfPesq() = [&] {
        ++abriu;
        EXPECT_EQ(TabelaConfPesquisa, "COMBOPRODUTO");
    };
    tela->PesquisaClick();
    // The function refers to the local counter, so it must not stay in place after the test.
    TFPesqProduto::AbreConfPesq() = nullptr;
    EXPECT_EQ(abriu, 1);
}

TEST_F(Telas, ProductSearchColumnsColoursAndSimilarProducts) {
    // The promotion of 000002 runs from 1 to 31 December 2026, which includes the working date of
    // 13 December. The three decimals configured here give the mask ##0.000.
    mvtest::Executa(*con, {
        "INSERT INTO CONFPESQUISA (TABELA, CAMPOS, DECIMAIS) VALUES ('COMBOPRODUTO', 'CODPROD#DESCRICAO#CODCLASFIS#ESTOQUE#PR#', 3)",
        "INSERT INTO CADSIMILAR (CODPROD, CODPROD2) VALUES ('000001', '000002')",
        "UPDATE PRODUTO SET DATAINIPROMO = '01.12.2026', DATAFIMPROMO = '31.12.2026' WHERE CODPROD = '000002'",
    });
    auto tela = std::make_unique<TFPesqProduto>(nullptr, con.get());
    Ativa(*tela);
    tela->ProcuraPor->SetItemIndex(3);
    tela->EdtDescProd->setText("SEXTAVAD");
    tela->PPesquisaProd(false);
    ASSERT_EQ(tela->Resultado().RecordCount(), 2);
    // The cast is not checked at run time; it relies on the grid being fed by a RowSetModel.
    auto* modelo = static_cast<plat::qt::RowSetModel*>(tela->DbGridPesquisaProd->model());
    ASSERT_NE(modelo, nullptr);
    EXPECT_EQ(FromQString(modelo->headerData(0, Qt::Horizontal).toString()), "PROD");
    EXPECT_TRUE(tela->DbGridPesquisaProd->isColumnHidden(2));
    EXPECT_EQ(modelo->Columns()[4].mask, "##0.000");
    // The column is looked up by its field, as its place depends on the configured list.
    int pr = -1;
    for (size_t i = 0; i < modelo->Columns().size(); ++i)
        if (modelo->Columns()[i].field == "PR") pr = static_cast<int>(i);
    ASSERT_GE(pr, 0);
    // The promotion is shown as a picture: the cell of row 1 has no text but does have a
    // decoration, and the cell of row 0 has none.
    EXPECT_TRUE(modelo->data(modelo->index(1, pr)).toString().isEmpty());
    EXPECT_FALSE(modelo->data(modelo->index(0, pr), Qt::DecorationRole).isValid());
    EXPECT_TRUE(modelo->data(modelo->index(1, pr), Qt::DecorationRole).isValid());
    // 000001 has a similar product; 000002 is in promotion and similar to 000001.
    EXPECT_EQ(tela->CorLinha(0).value<QColor>(), QColor(255, 255, 0));
    EXPECT_EQ(tela->CorLinha(1).value<QColor>(), QColor(174, 255, 255));
    EXPECT_TRUE(tela->BtProdSim->isVisibleTo(tela.get()));
    // Lists the products similar to the current row, 000001, which leaves 000002 alone, and locks
    // the text box meanwhile.
    tela->BtProdSimClick();
    EXPECT_EQ(tela->Resultado().RecordCount(), 1);
    EXPECT_FALSE(tela->EdtDescProd->isEnabled());
    // Going back restores the earlier search, its text and the row that was current.
    tela->BtVoltarClick();
    EXPECT_EQ(tela->Resultado().RecordCount(), 2);
    EXPECT_EQ(FromQString(tela->EdtDescProd->text()), "SEXTAVAD");
    EXPECT_EQ(tela->Resultado().FieldByName("CODPROD").AsString(), "000001");
}

TEST_F(Telas, ProductSearchEmptyResultWarnsAndClears) {
    auto tela = std::make_unique<TFPesqProduto>(nullptr, con.get());
    Ativa(*tela);
    tela->EdtDescProd->setText("NADA");
    tela->PPesquisaProd(false);
    ASSERT_FALSE(msgs->shown.empty());
    // The carriage return inside the text separates its two lines.
    EXPECT_EQ(msgs->shown.back().text,
              "Não existem produtos cadastrados com essas iniciais.\rO produto procurado pode estar desativado/bloqueado.");
}

// ---------------------------------------------------------------- customers

TEST_F(Telas, CustomerSearchChoosesWithEnterAndRemembersTheMode) {
    auto* tela = new TFPesqCliente(nullptr, con.get());
    Ativa(*tela);
    EXPECT_FALSE(tela->BtConfigurar->isVisibleTo(tela));
    tela->edtNomeParcial->setText("MAR");
    tela->btnOkClick();
    ASSERT_EQ(tela->Clientes().RecordCount(), 2);
    EXPECT_EQ(tela->Clientes().FieldByName("NOME").AsString(), "MARCOS");
    // The list is in name order, MARCOS before MARIA; moving the row set on makes Enter choose the
    // second customer.
    tela->Clientes().Next();
    Tecla(tela->dbgrdPesquisa, Qt::Key_Return);
    EXPECT_EQ(CodClientePesq, "000001");
    EXPECT_EQ(NomeClientePesq, "MARIA");
    // This window stores its mode as a number, where the product search stores a letter.
    EXPECT_EQ(Billmod().ReadInteger("FPesqCliente", "ProcurarClientePor", -1), 0);
    delete tela;
}

// The customer search titles its columns by the query's fields, as its configuration names them
// (the telephone as TELEFONE), and a free field by the caption the installation gave it. A name
// another writer stored in small letters is found by the name typed.
TEST_F(Telas, CustomerSearchTitlesItsColumnsByTheirFieldsAndFindsNamesInSmallLetters) {
    // Collects the headings in grid order and skips the hidden columns, so the lists below are
    // what the clerk sees.
    auto titulos = [](TFPesqCliente& t) {
        std::vector<std::string> r;
        for (int i = 0; i < t.dbgrdPesquisa->model()->columnCount(); ++i)
            if (!t.dbgrdPesquisa->isColumnHidden(i))
                r.push_back(FromQString(t.dbgrdPesquisa->model()->headerData(i, Qt::Horizontal).toString()));
        return r;
    };
    mvtest::Executa(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('000003', 'joana souza', 'S')",
                           "UPDATE PARACAD SET CAMPOLIVRECLIE1 = 'Profissão'"});
    {
        auto tela = std::make_unique<TFPesqCliente>(nullptr, con.get());
        Ativa(*tela);
        QTest::keyClicks(tela->edtNomeParcial, "joana");
        tela->btnOkClick();
        ASSERT_EQ(tela->Clientes().RecordCount(), 1);
        EXPECT_EQ(tela->Clientes().FieldByName("NOME").AsString(), "joana souza");
        EXPECT_EQ(titulos(*tela), (std::vector<std::string>{"NOME", "CODCLIENTE", "ENDERECO", "BAIRRO", "ESTADO", "INSCEST",
                                                             "CODCIDADE", "NOMEFANTASIA", "CGCCPF", "ATIVO", "CEP",
                                                             "CIDADE", "TELEFONE"}));
    }
    // The first window is gone by now. The next one is created after this row exists, so it takes
    // the configured columns.
    mvtest::Executa(*con, {"INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('COMBOCLIENTE', 'NOME#CGCCPF#CAMPOLIVRE1#')"});
    auto tela = std::make_unique<TFPesqCliente>(nullptr, con.get());
    Ativa(*tela);
    tela->btnOkClick();
    // The field configured as CAMPOLIVRE1 is headed by the caption stored in PARACAD.
    EXPECT_EQ(titulos(*tela), (std::vector<std::string>{"NOME", "CGCCPF", "Profissão"}));
}

// A name wider than its column stays on its one line: the list is read a customer a line.
TEST_F(Telas, CustomerSearchShowsEachCustomerOnOneLine) {
    auto tela = std::make_unique<TFPesqCliente>(nullptr, con.get());
    Ativa(*tela);
    tela->edtNomeParcial->setText("MAR");
    tela->btnOkClick();
    ASSERT_GT(tela->Clientes().RecordCount(), 0);
    EXPECT_FALSE(tela->dbgrdPesquisa->wordWrap());
}

TEST_F(Telas, CustomerSearchEscClearsThenClosesWithoutAChoice) {
    auto tela = std::make_unique<TFPesqCliente>(nullptr, con.get());
    Ativa(*tela);
    tela->btnOkClick();
    // An empty text lists all the active customers.
    EXPECT_EQ(tela->Clientes().RecordCount(), 2);
    // The first Esc closes the list and keeps the window; the second leaves the window without a
    // choice.
    Tecla(tela->edtNomeParcial, Qt::Key_Escape);
    EXPECT_FALSE(tela->ListaAberta());
    Tecla(tela->edtNomeParcial, Qt::Key_Escape);
    EXPECT_EQ(CodClientePesq, "");
    tela->PesquisaClick();
    EXPECT_EQ(msgs->shown.back().text, "Você não tem acesso a configuração dos campos de pesquisa!");
}

TEST_F(Telas, CustomerRestrictedToTaxpayerNumberStaysInModeTwo) {
    NomeUsuarioLogado = "CPF";
    // The stored mode 0 must lose to the user's restriction: the window opens in mode 2, with the
    // choice disabled, and clearing the form keeps it there.
    Billmod().WriteInteger("FPesqCliente", "ProcurarClientePor", 0);
    auto tela = std::make_unique<TFPesqCliente>(nullptr, con.get());
    Ativa(*tela);
    EXPECT_EQ(tela->PesquisaPor->ItemIndex(), 2);
    EXPECT_FALSE(tela->PesquisaPor->isEnabled());
    tela->btnLimparClick();
    EXPECT_EQ(tela->PesquisaPor->ItemIndex(), 2);
    tela->edtNomeParcial->setFocus();
    Tecla(tela->edtNomeParcial, Qt::Key_Return);
    // For this user an empty text is refused, where an ordinary search would list everybody.
    EXPECT_EQ(msgs->shown.back().text, "Campo de pesquisa não pode ficar em branco!");
    tela->edtNomeParcial->setText("123.456.789-01");
    tela->btnOkClick();
    EXPECT_EQ(tela->Clientes().RecordCount(), 1);
}

// The history frame as the customer search drives it.
struct HistoricoGravado : TQuadroHistoricoCli {
    using TQuadroHistoricoCli::TQuadroHistoricoCli;
    // The list lives in a static variable because the window creates the frame itself. It outlasts
    // the frame, so a test empties it before it starts.
    static std::vector<std::string>& Chamadas() {
        static std::vector<std::string> c;
        return c;
    }
    // Runs the real preparation and then notes the call, while the three below only note theirs.
    void PInicializa() override {
        TQuadroHistoricoCli::PInicializa();
        Chamadas().push_back("PInicializa");
    }
    void PMostraObservacao() override { Chamadas().push_back("PMostraObservacao " + CodigoCliente); }
    void MostraAbaHistorico() override { Chamadas().push_back("MostraAbaHistorico"); }
    void PMontaHistorico() override { Chamadas().push_back("PMontaHistorico " + CodigoCliente); }
};

TEST_F(Telas, CustomerHistoryTabFollowsTheListAndTheSwitch) {
    con->ExecuteDirect("UPDATE PARAORC SET MOSTRAHISTORICOPESQCLI = 0");
    HistoricoGravado::Chamadas().clear();
    auto anterior = CriaHistoricoCli();
    // The replacement is needed only while the window is being built, since that is when the frame
    // is created. The previous maker is put back at once so that other windows get the usual
    // frame.
    CriaHistoricoCli() = [](QWidget* aba) { return new HistoricoGravado(aba); };
    auto tela = std::make_unique<TFPesqCliente>(nullptr, con.get());
    CriaHistoricoCli() = anterior;
    Ativa(*tela);
    EXPECT_EQ(tela->PcPesquisa->indexOf(tela->PageHistorico), -1);
    tela->edtNomeParcial->setText("MARIA");
    tela->btnOkClick();
    ASSERT_NE(tela->PcPesquisa->indexOf(tela->PageHistorico), -1);
    tela->PcPesquisa->setCurrentWidget(tela->PageHistorico);
    // The sequence matters: the frame is prepared, then receives the customer for the note, and
    // the history is built once its tab is opened.
    EXPECT_EQ(HistoricoGravado::Chamadas(),
              (std::vector<std::string>{"PInicializa", "PMostraObservacao 000001", "MostraAbaHistorico",
                                        "PMontaHistorico 000001"}));
    tela->btnLimparClick();
    // Clearing the search takes the tab away again, as before the first search.
    EXPECT_EQ(tela->PcPesquisa->indexOf(tela->PageHistorico), -1);
}

// ---------------------------------------------------------------- configuration

TEST_F(Telas, ConfigurationScreenMigratesTheStoredLocationAndSaves) {
    con->ExecuteDirect("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('COMBOPRODUTO', 'CODLOCAL#LOCAL#')");
    // The screen edits the table named here, so this comes before its creation.
    DefineTabelaConfPesquisa("COMBOPRODUTO");
    auto* tela = new TFConfPesq(nullptr, con.get());
    EXPECT_EQ(tela->Selecionados(), (std::vector<std::string>{"CODLOCAL", "LOCAL"}));
    // Opening the screen already rewrites the stored list: LOCAL has become LOCALIZACAO in the
    // database while the screen still names it LOCAL.
    EXPECT_EQ(TConfPesquisaDao(*con).Le("COMBOPRODUTO")->campos, "CODLOCAL#LOCALIZACAO#");
    auto oferecidos = tela->Oferecidos();
    EXPECT_EQ(oferecidos.front(), "CODPROD");
    tela->PIncluiCampo(0);
    EXPECT_EQ(tela->Selecionados().back(), "CODPROD");
    // Giving back the third field returns it to its old place, at the head of the offered list,
    // and not to the end.
    tela->PVoltaCampo(2);
    EXPECT_EQ(tela->Oferecidos().front(), "CODPROD");
    tela->PIncluiCampo(0);
    tela->ListaCamposSelecionados->setCurrentRow(2);
    // Moves row 2 up by one, which puts CODPROD between the other two.
    tela->SubirClick();
    EXPECT_EQ(tela->Selecionados(), (std::vector<std::string>{"CODLOCAL", "CODPROD", "LOCAL"}));
    tela->OkClick();
    auto c = TConfPesquisaDao(*con).Le("COMBOPRODUTO");
    EXPECT_EQ(c->campos, "CODLOCAL#CODPROD#LOCAL#");
    EXPECT_EQ(c->somenteFilialAtiva, "N");
    tela->close();
    // Closing leaves the deletion waiting in the event queue, and no event loop runs here, so it
    // is carried out by hand. The pointer must not be used after this line.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FConfPesq, nullptr);

    DefineTabelaConfPesquisa("COMBOCLIENTE");
    auto* nova = new TFConfPesq(nullptr, con.get());
    EXPECT_TRUE(nova->Selecionados().empty());
    EXPECT_EQ(nova->Oferecidos().front(), "CODCLIENTE");
    // No row was inserted for this table, yet one is found once the screen has been opened.
    EXPECT_TRUE(TConfPesquisaDao(*con).Le("COMBOCLIENTE"));
    nova->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------- accounts and locations

TEST_F(Telas, AccountLookupListsDebitAnalyticsAndResortsKeepingTheFilter) {
    mvtest::Executa(*con, {
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (7, '1.1.02', 'BANCO', 'I', 'A')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (3, '1.1.01', 'CAIXA', 'D', 'A')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (5, '2.1.01', 'FORNEC', 'C', 'A')",
    });
    auto tela = std::make_unique<TFMostraContas>(nullptr, con.get());
    // The nature, the synthetic switch and the order are set before the window is shown, because
    // showing it loads the list.
    tela->MostraSinteticas = false;
    tela->FiltroNatLancamentos = "D";
    tela->Ordem = 0;
    Ativa(*tela);
    EXPECT_EQ(FromQString(tela->windowTitle()), "Contas Contábeis Débito");
    ASSERT_EQ(tela->Contas().RecordCount(), 2);
    tela->RgFiltro->SetItemIndex(0);
    tela->DescContas->setText("1.1.0");
    EXPECT_EQ(tela->Contas().RecordCount(), 2);
    tela->GridContas->setFocus();
    Tecla(tela->GridContas, Qt::Key_R);
    // R sorts by the reduced number, so 3 comes before 7, and the typed filter still holds both
    // rows.
    EXPECT_EQ(tela->Contas().FieldByName("CONTAREDU").AsInteger(), 3);
    EXPECT_EQ(tela->Contas().RecordCount(), 2);
    Tecla(tela->GridContas, Qt::Key_Return);
    EXPECT_EQ(tela->ContaAnalitica, "1.1.01");
    EXPECT_EQ(tela->ContaReduzida, 3);

    auto vazia = std::make_unique<TFMostraContas>(nullptr, con.get());
    vazia->FiltroNatLancamentos = "C";
    vazia->MostraSinteticas = false;
    con->ExecuteDirect("DELETE FROM CONTACT");
    // Called without showing the window: with no account left, it reports the message, returns
    // false and chooses nothing.
    EXPECT_FALSE(vazia->Lista());
    EXPECT_EQ(msgs->shown.back().text, "Não localizou nenhuma Conta de Crédito !");
    EXPECT_EQ(vazia->ContaAnalitica, "");
}

TEST_F(Telas, StockLocationsWindowShowsPathsAndTheWholePathOnDoubleClick) {
    mvtest::Executa(*con, {
        "INSERT INTO LOCALIZACAOESTOQUEFILIAL (ID_LOCALIZACAO, CODEMPRESA, DESCRICAOENDERECO, ATIVO) VALUES (1, '01', 'LOJA 1', 1)",
        "INSERT INTO LOCALIZACAOESTOQUEFILIAL (ID_LOCALIZACAO, CODEMPRESA, DESCRICAOENDERECO, ID_LOCALIZACAO_PAI, ATIVO) VALUES (5, '01', 'CORREDOR 3', 1, 0)",
        "INSERT INTO RELACAOLOCALIZACAOPRODUTO (CODEMPRESA, ID_LOCALIZACAO, CODPROD, CODGRADE, CODLOTE) VALUES ('01', 5, '000001', '0000', '')",
    });
    // The window exists only during the call that shows it, so the hook copies what it reads into
    // these variables.
    std::string rotulo, status, detalhe;
    QColor cor;
    TFrmLocalProduto::AoExibir() = [&](TFrmLocalProduto& t) {
        rotulo = FromQString(t.lblProduto->text());
        status = FromQString(t.barraProdutos->currentMessage());
        // Location 5 is inactive, and its row is written in this colour.
        cor = t.grdLocais->model()->data(t.grdLocais->model()->index(0, 0), Qt::ForegroundRole).value<QColor>();
        EXPECT_TRUE(t.grdLocais->isColumnHidden(6));
        // The detail window opens inside the double click, so its own hook has to be in place
        // before that.
        TInformacaoDetalhada::AoExibir() = [&](TInformacaoDetalhada& d) { detalhe = FromQString(d.memo->toPlainText()); };
        t.grdLocaisDblClick();
        TInformacaoDetalhada::AoExibir() = nullptr;
    };
    TFrmLocalProduto::exibeLocalizacoes("01", "000001");
    TFrmLocalProduto::AoExibir() = nullptr;
    EXPECT_EQ(rotulo, "Produto: 000001 -  PARAFUSO SEXTAVADO");
    EXPECT_EQ(status, "Produto em 1 localização");
    EXPECT_EQ(cor, QColor(233, 63, 54));
    EXPECT_EQ(detalhe, "Localização: LOJA 1 > CORREDOR 3");
}

// The clerk goes on by Enter from the locations onto "Voltar", and Enter presses it: the window
// closes.
TEST_F(Telas, StockLocationsWindowEnterOnTheFocusedButtonCloses) {
    std::string foco;
    bool aberta = true;
    TFrmLocalProduto::AoExibir() = [&](TFrmLocalProduto& t) {
        // Inside the hook the window is not yet active, and without that the keys below would not
        // find the focus.
        t.show();
        QApplication::setActiveWindow(&t);
        t.grdLocais->setFocus(Qt::TabFocusReason);
        QTest::keyClick(t.grdLocais, Qt::Key_Return);
        if (QApplication::focusWidget()) foco = FromQString(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Read while the window still exists; the outer variable is checked after the call has
        // returned.
        aberta = t.isVisible();
    };
    TFrmLocalProduto::exibeLocalizacoes("01", "000001");
    TFrmLocalProduto::AoExibir() = nullptr;
    EXPECT_EQ(foco, "btnVoltar");
    EXPECT_FALSE(aberta);
}

} // namespace
