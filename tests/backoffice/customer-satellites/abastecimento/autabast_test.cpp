/*
 * Drives the fuelling-contract screen through its widgets, mostly by keys and clicks, and judges
 * the outcome by the screen's texts, the recorded messages and the rows left in the database. Most
 * tests open a screen, choose an operation with its button, enter a customer code and then work on
 * grids or fields. The screen talks to the outside through replaceable static hooks, so searches,
 * periods and print questions are answered here without a dialog. Focus matters throughout: many
 * checks run when a control gains or loses it, so the window must be active and its page shown
 * before keys are sent.
 */
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include "platform/data/rowset.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/stringgrid.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/ui/radiogroup.h"
#include "../../../search-print/printer/pasta.h"
#include "backoffice/customer-satellites/abastecimento/comum.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "core/ui/menuprin.h"

namespace {

using plat::qt::FromQString;
using plat::qt::StringGrid;

// Adds to the database fixture the screen's hooks and three helpers: one opens a screen, one fills
// a grid cell and one enters a customer code.
class TelaContrato : public mvtest::Abastecimento {
protected:
    // Counts calls of the beep hook, which is how a test notices that stepping through the search
    // result has wrapped.
    int beeps = 0;
    // The base SetUp goes first because it creates the application and installs the connection.
    // The hooks are static and the beep one captures this fixture, so they are assigned again for
    // each test.
    void SetUp() override {
        Abastecimento::SetUp();
        TFRegistro::Beep() = [this] { ++beeps; };
        // An empty pair stands for a search closed without a choice, so no dialog can block a
        // test.
        TFAutAbast::PesquisaCliente() = [] { return std::make_pair(std::string(), std::string()); };
        TFAutAbast::PesquisaProduto() = [] { return std::make_pair(std::string(), std::string()); };
    }
    // Opens a shown, active screen with its operation buttons set for the cached access level. The
    // caller owns it through the returned pointer.
    std::unique_ptr<TFAutAbast> Tela() {
        auto t = std::make_unique<TFAutAbast>(nullptr, con.get());
        // The unique_ptr deletes the screen; if closing did so too, it would be deleted twice.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        // Without an active window, setFocus would not deliver the focus events that the field
        // checks depend on.
        QApplication::setActiveWindow(t.get());
        QApplication::processEvents();
        t->HabilitaOpcao();
        return t;
    }
    // Types into a grid cell through its editor and presses Enter there.
    void Digita(StringGrid* g, int col, int row, const char* texto) {
        g->setFocus();
        g->SetCurrent(col, row);
        // Grid rows count from 1 below the header while model rows count from 0, so grid row 1 is
        // model row 0.
        g->edit(g->model()->index(row - 1, col));
        // The open editor of the cell (one closed before, hidden, may still wait for its deletion).
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->findChildren<QLineEdit*>())
            if (!e->isHidden()) editor = e;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(editor, nullptr);
        // Selecting first makes the typed text replace what the cell held instead of being added
        // to it.
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // setText replaces any earlier code, so the helper can be called again after a refusal; Enter
    // is what starts the check of the code.
    void Codigo(TFAutAbast& t, const char* codigo) {
        t.CodCliente->setFocus();
        t.CodCliente->setText(codigo);
        QTest::keyClick(t.CodCliente, Qt::Key_Return);
    }
};

// The same code is judged by the operation: an inclusion wants a registered customer without a
// contract, a consultation wants one that has it. Customer 1 has a contract, customer 2 has none
// and 99 is not registered.
TEST_F(TelaContrato, CustomerCodeChecksByMode) {
    ContratoGravado();
    auto t = Tela();
    t->BtInc->click();
    // A new contract takes the working date that the fixture sets, not the computer's date.
    EXPECT_EQ(t->DtAutorizacao->Texto(), "10/03/2025");
    EXPECT_FALSE(t->LimiteVale->isEnabled());
    Codigo(*t, "1");
    EXPECT_EQ(Ultima(), "Cliente já foi autorizado !");
    // A refused code keeps the focus, so the next code can be typed at once.
    EXPECT_TRUE(t->CodCliente->hasFocus());
    Codigo(*t, "99");
    EXPECT_EQ(Ultima(), "Cliente não cadastrado !");
    // The inclusion has to be left before another operation starts.
    t->BtCancelar->click();
    t->BtCons->click();
    Codigo(*t, "2");
    EXPECT_EQ(Ultima(), "Cliente não foi autorizado !");
    Codigo(*t, "1");
    EXPECT_TRUE(ContratoEmTela);
    EXPECT_EQ(FromQString(t->MostraCliente->text()), "POSTO AMIGO");
    EXPECT_EQ(t->DtAutorizacao->Texto(), "05/01/2025");
    EXPECT_EQ(t->GridPlacas->Cells(0, 1), "AAA-1111");
    EXPECT_EQ(t->GridProd->Cells(1, 1), "OLEO MOTOR");
    // The stored price 20 is shown with a decimal comma and three decimals.
    EXPECT_EQ(t->GridProd->Cells(2, 1), "20,000");
    EXPECT_EQ(t->GridProdLib->Cells(3, 1), "50,000");
    EXPECT_TRUE(t->UsaCtf->isChecked());
    EXPECT_EQ(FromQString(t->CodPrazo->text()), "007");
    EXPECT_TRUE(t->BtAlt->isEnabled());
    EXPECT_TRUE(t->BtExc->isEnabled());
    // An alteration from the consultation: the voucher limit becomes editable, the customer does not.
    t->BtAlt->click();
    EXPECT_TRUE(t->LimiteVale->isEnabled());
    EXPECT_FALSE(t->CodCliente->isEnabled());
}

// Calls the field's check directly for the values on both sides of each limit: 0 is refused, 15
// passes and 16 fails with the box ticked, 31 passes and 32 fails without it.
TEST_F(TelaContrato, DueDayLimitsDependOnTheFortnightlyBox) {
    struct Caso {
        bool quinzenal;
        const char* dia;
        const char* mensagem;
    } casos[] = {{false, "0", "O dia do vencimento tem que ser maior que zero!"},
                 {true, "16", "O dia do vencimento tem que ser menor que quinze!"},
                 {false, "32", "O dia do vencimento tem que ser menor que trinta e um!"},
                 {true, "15", nullptr},
                 {false, "31", nullptr}};
    auto t = Tela();
    t->BtInc->click();
    // Type 0 is payment on a fixed day, the one that uses the due day.
    t->TipoPagto->SetItemIndex(0);
    for (const auto& c : casos) {
        // Clearing the record makes an accepted day yield an empty last message instead of the one
        // left by the case before.
        msgs->shown.clear();
        t->PagtoQuinzenal->setChecked(c.quinzenal);
        t->DiaVenc->setText(c.dia);
        EXPECT_EQ(t->DiaVencExit2(), c.mensagem == nullptr) << c.dia;
        EXPECT_EQ(Ultima(), c.mensagem ? c.mensagem : "") << c.dia;
    }
}

// Follows one inclusion from the customer code to the stored rows, checking on the way how Enter
// moves through the grids and how typed values are normalised.
TEST_F(TelaContrato, InclusionSavesTheContractWithItsGrids) {
    auto t = Tela();
    t->BtInc->click();
    Codigo(*t, "2");
    // An accepted customer locks the code, so the grids filled afterwards belong to that customer.
    EXPECT_FALSE(t->CodCliente->isEnabled());
    Digita(t->GridPlacas, 0, 1, "abc1234");
    EXPECT_EQ(t->GridPlacas->Cells(0, 1), "ABC-1234");
    // Enter on an accepted cell moves to the next column, and after the last column to the first
    // free row, as the vehicle name shows below.
    EXPECT_EQ(t->GridPlacas->Col(), 1);
    Digita(t->GridPlacas, 1, 1, "carreta");
    EXPECT_EQ(t->GridPlacas->Row(), 2);
    Digita(t->GridProdLib, 0, 1, "12");
    EXPECT_EQ(t->GridProdLib->Cells(1, 1), "");  // a product without group is the fuel group's
    EXPECT_EQ(Ultima(), "Nesta operação só serão aceitos produtos que não pertencem ao grupo de combustíveis!");
    // Product 11 has a group in the fixture's data, so the same cell now accepts it and fills in
    // the description; the cursor skips that column and lands on 2.
    Digita(t->GridProdLib, 0, 1, "11");
    EXPECT_EQ(t->GridProdLib->Cells(1, 1), "FILTRO AR");
    EXPECT_EQ(t->GridProdLib->Col(), 2);
    // The code is set unpadded; the save still has to store it as the three-digit key 007.
    t->CodPrazo->setText("7");
    t->UsaCartaFrete->setChecked(true);
    // The refusal of product 12 is still on record and would make the check for a silent save
    // fail.
    msgs->shown.clear();
    t->BtOk->click();
    EXPECT_TRUE(msgs->shown.empty()) << Ultima();
    EXPECT_EQ(Valor("SELECT CODPRAZO FROM CLIENTEAUT WHERE CODCLIENTE = '00000002'"), "007");
    EXPECT_EQ(Valor("SELECT USACARTAFRETE FROM CLIENTEAUT WHERE CODCLIENTE = '00000002'"), "S");
    // COALESCE turns NULL into a visible dash: an unticked box is stored as NULL, not as "N".
    EXPECT_EQ(Valor("SELECT COALESCE(USACTF, '-') FROM CLIENTEAUT WHERE CODCLIENTE = '00000002'"), "-");
    EXPECT_EQ(Valor("SELECT VEICULO FROM CLIENTEPLACA WHERE PLACA = 'ABC-1234'"), "CARRETA");
    // The quantity was never typed, and an empty cell is stored as zero.
    EXPECT_EQ(Valor("SELECT QUANTMAX FROM PRODUTOAUT WHERE CODCLIENTE = '00000002'"), "0");
    // Ready for the next inclusion.
    EXPECT_TRUE(t->CodCliente->isEnabled());
    EXPECT_EQ(t->GridPlacas->Cells(0, 1), "");
}

// Esc on the empty inclusion that follows a save takes the screen back to idle at every level: no
// operation named in the status, the operation buttons of the level, and "Sair" to leave by, which
// closes it; a level that grants nothing leaves "Sair" alone enabled. As a child window of the main
// window, where a level "0" disables the screen's buttons.
TEST_F(TelaContrato, EscAfterASaveGoesIdleAtEveryLevelAndSairCloses) {
    // One digit for each button in the order given below, 1 for enabled. Level 2 gives "1101111",
    // so only the exclusion is barred; level 1 gives "0001101", which leaves consultation, search
    // and the way out.
    struct Caso {
        const char* nivel;
        const char* botoes;  // Inclusão, Alteração, Exclusão, Consulta, Pesquisa, Lista, Sair
    };
    TMenuPrin menu;
    menu.resize(1366, 768);
    menu.show();
    for (const Caso& c : {Caso{"3", "1111111"}, Caso{"2", "1101111"}, Caso{"1", "0001101"}, Caso{"0", "0000001"}}) {
        SCOPED_TRACE(c.nivel);
        // Each round includes customer 2 again, which would be refused if the contract of the
        // previous round were still stored.
        Exec("DELETE FROM CLIENTEAUT");
        GravaNivelAcessoCache("FAutAbast", c.nivel);
        // This screen keeps its delete-on-close behaviour, unlike those from Tela(), and the
        // QPointer turns null when Qt deletes it.
        QPointer<TFAutAbast> t = new TFAutAbast(nullptr, con.get());
        menu.MostraFilha(t);
        // The screen is a child of the main window, so the main window is the one to activate.
        QApplication::setActiveWindow(&menu);
        QApplication::processEvents();
        // The screen opens with its buttons as laid out, whatever the level.
        ASSERT_TRUE(t->BtInc->isEnabled());
        // Clicks on the native window at the widget's centre and lets Qt find the target, as with
        // a real mouse. A widget that is covered, disabled or laid out elsewhere would not react,
        // which click() on the button could hide.
        auto clica = [](QWidget* w) {
            QWidget* janela = w->window();
            QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              w->mapTo(janela, w->rect().center()));
            QApplication::processEvents();
        };
        clica(t->BtInc);
        QTest::keyClicks(t->CodCliente, "2");
        QTest::keyClick(t->CodCliente, Qt::Key_Return);
        t->CodPrazo->setText("7");
        clica(t->BtOk);
        EXPECT_EQ(Valor("SELECT CODPRAZO FROM CLIENTEAUT WHERE CODCLIENTE = '00000002'"), "007") << Ultima();
        // After the save the screen stays in inclusion, ready for another customer; this is the
        // state that Esc has to leave.
        ASSERT_EQ(t->Painel(0), "Inclusão");
        // The key goes to whatever holds the focus after the save, since that is where a user's
        // Esc would arrive.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(t->Painel(0), "");
        EXPECT_EQ(t->Modo(), "");
        std::string botoes;
        for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtCons, t->BtPesq, t->BtLista, t->BtSair})
            botoes += b->isEnabled() ? '1' : '0';
        EXPECT_EQ(botoes, c.botoes);
        clica(t->BtSair);
        QApplication::processEvents();
        // processEvents does not carry out deletions queued with deleteLater when no event loop is
        // running, so they are delivered explicitly before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(t.isNull());
        EXPECT_EQ(FAutAbast, nullptr);
        EXPECT_TRUE(menu.MDI->subWindowList().isEmpty());
        // Reached with a live screen only when the expectation above failed; it keeps that screen
        // out of the next round.
        if (t) delete t.data();
    }
    menu.hide();
}

// A limit without its box stops the save, and the screen turns to the page where the box is.
// Ticking it and pressing OK again saves the same alteration, so the refusal loses nothing that
// was entered.
TEST_F(TelaContrato, VoucherLimitNeedsItsBox) {
    ContratoGravado();
    auto t = Tela();
    // In an alteration the operation is chosen first and the code then loads the stored contract,
    // as its date shows.
    t->BtAlt->click();
    Codigo(*t, "1");
    EXPECT_EQ(t->DtAutorizacao->Texto(), "05/01/2025") << Ultima();
    t->LimiteVale->SetValue(150);
    t->BtOk->click();
    EXPECT_EQ(Ultima(), "Favor marcar a opção \"Utiliza vale adiantamento\"!");
    EXPECT_EQ(t->PageControl->currentWidget(), t->TabConfiguracoes);
    t->UsaVale->setChecked(true);
    t->BtOk->click();
    EXPECT_EQ(Valor("SELECT LIMITEVALE FROM CLIENTEAUT"), "150");
}

// Runs through the cell checks of the three grids. A refusal leaves a defined value behind: an
// empty code, a zero maximum or a promotional price of 1.
TEST_F(TelaContrato, GridKeysCheckMoveAndDeleteRows) {
    auto t = Tela();
    t->BtInc->click();
    Codigo(*t, "2");
    Digita(t->GridPlacas, 0, 1, "ABC1234");
    Digita(t->GridPlacas, 1, 1, "A");
    // The plate is normalised before it is compared, so a lower-case entry with a hyphen still
    // matches the first row.
    Digita(t->GridPlacas, 0, 2, "abc-1234");
    EXPECT_EQ(Ultima(), "A placa ABC-1234 já exite na lista!");
    // One character too few and one too many.
    for (const char* ruim : {"ABC-123", "ABC12345"}) {
        Digita(t->GridPlacas, 0, 2, ruim);
        EXPECT_EQ(Ultima(), "Placa inválida!") << ruim;
    }
    // Promotional prices: "." is read as ",", three decimals, a maximum of 0 passes.
    Digita(t->GridProd, 0, 1, "10");
    EXPECT_EQ(t->GridProd->Cells(2, 1), "25,500");  // the product's price
    EXPECT_EQ(t->GridProd->Col(), 2);
    Digita(t->GridProd, 2, 1, "2.5");
    EXPECT_EQ(t->GridProd->Cells(2, 1), "2,500");
    Digita(t->GridProd, 3, 1, "0");
    EXPECT_EQ(t->GridProd->Cells(3, 1), "0,000");
    EXPECT_EQ(t->GridProd->Col(), 4);
    // A maximum may be zero but not negative; the refused entry is replaced by zero.
    Digita(t->GridProd, 4, 1, "-1");
    EXPECT_EQ(Ultima(), "Valor Máximo não pode ser menor que zero!");
    EXPECT_EQ(t->GridProd->Cells(4, 1), "0,000");
    // A promotional price must be above zero, so here zero is refused and 1,000 takes its place.
    Digita(t->GridProd, 2, 1, "0");
    EXPECT_EQ(Ultima(), "O Preço Promocional deve ser maior que 0!");
    EXPECT_EQ(t->GridProd->Cells(2, 1), "1,000");
    Digita(t->GridProdLib, 0, 1, "11");
    // Zero passes as quantity and as value; Enter on column 3, the last one, then opens row 2.
    Digita(t->GridProdLib, 2, 1, "0");
    Digita(t->GridProdLib, 3, 1, "0");
    EXPECT_EQ(t->GridProdLib->Cells(3, 1), "0,000");
    EXPECT_EQ(t->GridProdLib->Row(), 2);
    // The code is padded to 000011 before the comparison, so the short form is recognised as a
    // duplicate, and the cell is emptied.
    Digita(t->GridProdLib, 0, 2, "11");
    EXPECT_EQ(Ultima(), "O código 000011 já exite na lista!");
    EXPECT_EQ(t->GridProdLib->Cells(0, 2), "");
    // The description column cannot be edited.
    t->GridProd->setFocus();
    // Asks for editing with every trigger allowed, so a false result comes from the cell itself
    // and not from the way the editor was requested.
    EXPECT_FALSE(t->GridProd->edit(t->GridProd->model()->index(0, 1), QAbstractItemView::AllEditTriggers, nullptr));
}

// Each cell holds its own row and column, such as "2-0", so a column left behind when the rows
// move up would show at once. RowCount includes the header: three filled rows give 4, and 3 after
// the deletion.
TEST_F(TelaContrato, DeletingTheMiddleRowMovesTheNextUpWholeAndLeavingDropsAnEmptyLastRow) {
    auto t = Tela();
    StringGrid* g = t->GridProd;
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 5; ++c) g->SetCells(c, r, std::to_string(r) + "-" + std::to_string(c));
    // The answer has to be queued before the key, because the question is asked and answered
    // within TeclaDelete.
    msgs->script.push_back(plat::MsgButton::Yes);
    g->SetCurrent(0, 2);
    g->TeclaDelete();
    EXPECT_EQ(Ultima(), "Deseja excluir o produto 2-0?");
    EXPECT_EQ(g->RowCount(), 3);
    // All five columns are compared, so the old row 3 must have arrived whole in row 2.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(g->Cells(c, 2), "3-" + std::to_string(c));
    // The new row goes to the end and becomes the current one.
    g->TeclaInsert();
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Row(), 3);
    g->TeclaInsert();  // the last row is still empty: no second one
    EXPECT_EQ(g->RowCount(), 4);
    g->RemoveUltimaVazia();
    EXPECT_EQ(g->RowCount(), 3);
}

// Gaining and losing the focus are both actions for this grid: the first moves the cursor, the
// second tidies the rows.
TEST_F(TelaContrato, EnteringAProductGridGoesToThePriceOfACodedRowAndLeavingDropsAnEmptyLastRow) {
    auto t = Tela();
    t->BtInc->click();
    StringGrid* g = t->GridProd;
    // Writing the cell directly skips the Enter handling, so the cursor is still on the code
    // column when the focus arrives.
    g->SetCells(0, 1, "000010");
    g->SetCurrent(0, 1);
    // A widget on a hidden page cannot take the focus, so its page is shown first.
    t->PageControl->setCurrentWidget(t->TabPrecos);
    // Parks the focus elsewhere so that the grid really gains it on the next line.
    t->DtAutorizacao->setFocus();
    g->setFocus();
    EXPECT_EQ(g->Col(), 2);
    g->TeclaInsert();
    EXPECT_EQ(g->RowCount(), 3);
    // Leaving drops the row just inserted, because it is still empty, and keeps the one with a
    // code.
    t->DtAutorizacao->setFocus();
    EXPECT_EQ(g->RowCount(), 2);
}

// Searches two contracts, steps through them past the end, then prints the list to a file and
// reads it back.
TEST_F(TelaContrato, SearchStepsWithWrapAndTheListPrintsVehicles) {
    ContratoGravado();
    // This contract has no vehicle, which brings out the report's line for an empty vehicle list.
    Exec("INSERT INTO CLIENTEAUT (CODCLIENTE, DATAAUT, TIPOPAGTO) VALUES ('00000002', '2025-02-01', 1)");
    // Answers the period question with the whole year, so both contracts fall inside it; returning
    // true confirms the entry.
    TFAutAbast::DigitaPeriodo() = [](std::string& ini, std::string& fim) {
        ini = "01/01/2025";
        fim = "31/12/2025";
        return true;
    };
    auto t = Tela();
    t->BtPesq->click();
    EXPECT_TRUE(t->GridClienteAut->isVisible());
    ASSERT_NE(t->Pesquisa(), nullptr);
    EXPECT_EQ(t->Pesquisa()->RecordCount(), 2);
    // Enter takes the current row of the result, here the first one, and shows that contract.
    QTest::keyClick(t->GridClienteAut, Qt::Key_Return);
    EXPECT_EQ(t->Modo(), "P");
    EXPECT_EQ(FromQString(t->CodCliente->text()), "00000001");
    t->BtProximo->click();
    EXPECT_EQ(FromQString(t->CodCliente->text()), "00000002");
    EXPECT_EQ(beeps, 0);
    // The step past the last contract returns to the first and beeps once; the step before it was
    // silent.
    t->BtProximo->click();
    EXPECT_EQ(FromQString(t->CodCliente->text()), "00000001");
    EXPECT_EQ(beeps, 1);
    t->BtVoltar->click();

    mvtest::PastaImpressao pasta;
    // Maps the port to a file in the test's folder, so the printed text can be read afterwards.
    pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
    SistemaChamador = "MVC";
    // The report's settings name the same port that was mapped above; without that match the text
    // would not reach the file.
    Exec("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASRODAPE, "
         "LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', 'FAutAbas', '0', '*DEFAULT*', 66, "
         "0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')");
    // The choice is global state, so it is reset to its defaults before the one field needed is
    // set.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
    t->BtLista->click();
    // The hook is static and outlives this test, so the printing answer is withdrawn as soon as
    // the list is done.
    TFRegistro::PerguntaImpressao() = [] { return std::string("C"); };
    const std::string texto = pasta.Le("lpt1.prn");
    EXPECT_NE(texto.find("Relatorio de Autorizacao de Abastecimento"), std::string::npos) << texto;
    EXPECT_NE(texto.find("CLIENTE: 00000001 - POSTO AMIGO"), std::string::npos);
    EXPECT_NE(texto.find("AAA-1111            CAMINHAO"), std::string::npos);
    EXPECT_NE(texto.find("SEM PLACAS CADASTRADAS"), std::string::npos);
}

// The question comes as soon as the code is entered, without pressing OK, so the answer is queued
// beforehand. Vehicles go together with the contract.
TEST_F(TelaContrato, ExclusionAsksThenDeletesTheContract) {
    ContratoGravado();
    auto t = Tela();
    msgs->script.push_back(plat::MsgButton::Yes);
    t->BtExc->click();
    Codigo(*t, "1");
    EXPECT_EQ(Ultima(), "Confirma Exclusão da Autorização do Cliente ?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEAUT"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEPLACA"), 0);
}

// Opens the contract screen from the customer screen and again through the registry, and expects
// the second request to reuse the first window.
TEST_F(TelaContrato, TheCustomerScreensButtonOpensOneContractScreen) {
    // auto makes a copy of the registered function; the registry is global, and the copy is put
    // back at the end for the tests that follow.
    auto anterior = TRegistrosCliente::Executa();
    InstalaContratosAbastecimento();
    {
        // The block ends the customer screen's life before the checks, so the contract screen has
        // to survive the one that opened it.
        auto cadastro = std::make_unique<TFCadClie>(nullptr, con.get());
        // click() on a disabled button does nothing, so it is enabled by hand.
        cadastro->btContratoAbast->setEnabled(true);
        cadastro->btContratoAbast->click();
    }
    ASSERT_NE(FAutAbast, nullptr);
    QWidget* primeira = FAutAbast;
    TRegistrosCliente::Abre("TFAutAbast", "Contrato de Abastecimento");
    EXPECT_EQ(FAutAbast, primeira);
    EXPECT_EQ(FromQString(FAutAbast->windowTitle()), "Contrato de Abastecimento");
    FAutAbast->close();
    QApplication::processEvents();
    // Closing only queues the deletion; the global pointer is checked once it has been carried
    // out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FAutAbast, nullptr);
    TRegistrosCliente::Executa() = anterior;
}

// Covers both directions between the code field and the list, and where the focus goes after each
// way of closing the list. Enter and Esc keep it on the list; any other closing passes it on.
TEST_F(TelaContrato, TheTermCodeAndItsListFollowEachOtherByKeyboardAndMouse) {
    // A second term, so that a choice from the list can differ from the code typed before.
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('030', '30 DIAS')");
    auto t = Tela();
    t->BtInc->click();
    t->PageControl->setCurrentWidget(t->TabPagamentos);
    QApplication::processEvents();
    // Pending events are handled first, so the answer reflects the list after its opening or
    // closing has taken effect.
    auto aberta = [&] {
        QApplication::processEvents();
        return t->MostraPrazo->view()->isVisible();
    };
    // Typing the code moves the list to the same key.
    t->CodPrazo->setFocus();
    QTest::keyClicks(t->CodPrazo, "007");
    EXPECT_EQ(FromQString(t->MostraPrazo->currentText()), "7 DIAS");
    // Enter on the list with a code goes on; with no code the list opens.
    t->MostraPrazo->setFocus();
    QTest::keyClick(t->MostraPrazo, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), t->MostraPrazo);
    EXPECT_FALSE(aberta());
    t->CodPrazo->clear();
    t->MostraPrazo->setFocus();
    QTest::keyClick(t->MostraPrazo, Qt::Key_Return);
    ASSERT_TRUE(aberta());
    // Chosen with Enter: the key goes into the code and the clerk stays on the list.
    QAbstractItemView* lista = t->MostraPrazo->view();
    // The row is looked up by its key, so the test does not depend on the order of the terms in
    // the list.
    lista->setCurrentIndex(lista->model()->index(t->MostraPrazo->findData("030"), 0));
    QTest::keyClick(lista, Qt::Key_Return);
    EXPECT_FALSE(aberta());
    EXPECT_EQ(FromQString(t->CodPrazo->text()), "030");
    EXPECT_EQ(QApplication::focusWidget(), t->MostraPrazo);
    // Closed with Esc it stays as well; closed by the mouse it hands on to the next control.
    t->MostraPrazo->showPopup();
    ASSERT_TRUE(aberta());
    QTest::keyClick(t->MostraPrazo->view(), Qt::Key_Escape);
    EXPECT_FALSE(aberta());
    EXPECT_EQ(QApplication::focusWidget(), t->MostraPrazo);
    // Still in inclusion: the Esc that closed the list did not also cancel the operation.
    EXPECT_EQ(ModoAutAbast, "I");
    t->MostraPrazo->showPopup();
    ASSERT_TRUE(aberta());
    // hidePopup without a key before it takes the place of a closing by mouse.
    t->MostraPrazo->hidePopup();
    EXPECT_FALSE(aberta());
    EXPECT_NE(QApplication::focusWidget(), t->MostraPrazo);
}

// An unregistered payment-term code, then another page asked for as the display sends it (the
// wheel over the tabs, Ctrl+Shift+Tab, a click on "Veículos"): the code is checked and refused once,
// "Pagamentos" stays under its own tab with the focus on the code, and the term typed next is the
// one the contract stores (no vehicle takes the typing).
TEST_F(TelaContrato, AnotherPageAskedForPastARefusedTermKeepsThePageAndTheTyping) {
    // Three ways to ask for another page. Each round starts with a new screen and no stored
    // contract, so one way cannot influence the next.
    enum class Troca { Roda, CtrlTab, Clique };
    for (const Troca troca : {Troca::Roda, Troca::CtrlTab, Troca::Clique}) {
        SCOPED_TRACE(static_cast<int>(troca));
        Exec("DELETE FROM CLIENTEAUT");
        auto t = Tela();
        // A fixed size gives the tabs room, since two of the cases aim at points on the tab bar.
        t->resize(1366, 700);
        t->BtInc->click();
        Codigo(*t, "2");
        ASSERT_FALSE(t->CodCliente->isEnabled());
        t->PageControl->setCurrentWidget(t->TabPagamentos);
        // Type 1 is payment by term, so the code is checked and stored.
        t->TipoPagto->SetItemIndex(1);
        t->CodPrazo->setFocus();
        QTest::keyClicks(t->CodPrazo, "999");
        // Messages are counted from here, so only those caused by the page change are seen.
        msgs->shown.clear();
        QTabBar* abas = t->PageControl->tabBar();
        switch (troca) {
        case Troca::Roda: {
            // Wheel positions are needed both in window and in screen coordinates; this is the
            // centre of the current tab. The 120 below is one notch upwards, which asks for the
            // page before.
            const QPointF ponto(abas->mapTo(t.get(), abas->tabRect(abas->currentIndex()).center()));
            QWheelEvent roda(ponto, t->mapToGlobal(ponto), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                             Qt::NoScrollPhase, false);
            // Sent to the native window, so Qt passes it to the widget under the point as it would
            // a real wheel event.
            QApplication::sendEvent(t->windowHandle(), &roda);
            break;
        }
        // "Pagamentos" is the last page and the page keys do not wrap round: the way on is back.
        case Troca::CtrlTab:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Troca::Clique:
            QTest::mouseClick(t->windowHandle(), Qt::LeftButton, {},
                              abas->mapTo(t.get(), abas->tabRect(t->PageControl->indexOf(t->TabVeiculos)).center()));
            break;
        }
        QApplication::processEvents();
        // Exactly one message: the page change and the loss of focus must not each report the same
        // code.
        ASSERT_EQ(msgs->shown.size(), 1u) << Ultima();
        EXPECT_EQ(Ultima(), "Código do prazo não cadastrado.");
        EXPECT_EQ(t->PageControl->currentWidget(), t->TabPagamentos);
        // The selected tab and the shown page are compared separately, because the bar could move
        // on while the page stays.
        EXPECT_EQ(t->PageControl->widget(abas->currentIndex()), t->TabPagamentos);
        ASSERT_EQ(QApplication::focusWidget(), t->CodPrazo);
        // The typed 7 must replace the refused text and not follow it: 9997 would be refused
        // again, whereas the save below finds 007.
        QTest::keyClicks(QApplication::focusWidget(), "7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        msgs->shown.clear();
        t->BtOk->click();
        EXPECT_TRUE(msgs->shown.empty()) << Ultima();
        EXPECT_EQ(Valor("SELECT CODPRAZO FROM CLIENTEAUT WHERE CODCLIENTE = '00000002'"), "007");
        // Had the focus slipped to the vehicle grid, the typing could have ended up there as a
        // row.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM CLIENTEPLACA"), 0);
    }
}

} // namespace
