/*
 * Exercises the entry screen for unavailable product requests, from the typed fields to the stored
 * header and item rows, and the dispatcher that opens it. Items gather in the screen's own table
 * and reach the database only when the request is saved. The fixture puts an access level in the
 * cache before a window is built, because the buttons depend on it. Its helpers type with real key
 * events, since padding, look-ups and focus changes hang on Enter and not on the text alone.
 */
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/acessos.h"
#include "platform/data/rowset.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "solprod.h"
#include "support/aplicacao.h"

namespace {

using plat::qt::FromQString;

class LancamentoIndisponivel : public mvtest::SolProd {
protected:
    void SetUp() override {
        mvtest::AplicacaoDeTeste("ui_solprod_test");
        SolProd::SetUp();
        // Level 3 allows everything; a test that needs less overwrites it before calling Tela.
        GravaNivelAcessoCache("FrmProdutosNaoDisponiveis", "3");
        // The look-up windows are replaced by callbacks that return an empty choice, so a search
        // opened along the way cannot stop the test waiting for a user.
        TfrmProdutosNaoDisponiveis::PesquisaCliente() = [] { return std::make_pair(std::string(), std::string()); };
        TfrmProdutosNaoDisponiveis::PesquisaProduto() = [] { return std::make_pair(std::string(), std::string()); };
    }
    void TearDown() override {
        // The cache outlives the test, so it is cleared to keep this level from deciding another
        // test's access.
        LimpaNivelAcessoCache();
        SolProd::TearDown();
    }
    // Returns an open window, owned by the caller. It is shown, activated and given its pending
    // events because keyboard focus works only in an active window, and several checks depend on
    // focus.
    std::unique_ptr<TfrmProdutosNaoDisponiveis> Tela() {
        auto t = std::make_unique<TfrmProdutosNaoDisponiveis>(nullptr, con.get());
        t->show();
        QApplication::setActiveWindow(t.get());
        QApplication::processEvents();
        return t;
    }
    // Types into a field and presses Enter. The focus comes first so the screen sees the field
    // entered, and the key makes it run the field's check; a widget that is not a line edit just
    // gets the key.
    void Enter(QWidget* w, const char* texto) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(texto);
        QTest::keyClick(w, Qt::Key_Return);
    }
    // Adds one item the way a clerk does. The grade is typed only when the product opened that
    // field, so for '20' the argument is ignored. A refused item is not reported here; the caller
    // compares the row count.
    void Item(TfrmProdutosNaoDisponiveis& t, const char* produto, const char* grade, double qtde) {
        t.BtIncItem->click();
        Enter(t.CodProd, produto);
        if (t.CodGrade->isEnabled()) Enter(t.CodGrade, grade);
        t.QtdSolicitada->SetValue(qtde);
        t.BtSalvarItem->click();
    }
};

TEST_F(LancamentoIndisponivel, ANewRequestIsSavedWithItsItemsUnderTheNextNumber) {
    // Request 4 belongs to another branch, and the new one still becomes 5, so numbering runs
    // across branches.
    Solicitacao(4, "02", "00000123", {});
    auto t = Tela();
    t->BtInc->click();
    EXPECT_EQ(t->Status(), "Inclusão");
    // A new request takes the working date set by the fixture, not the computer's clock.
    EXPECT_EQ(t->MaskData->Texto(), "10/03/2025");
    Enter(t->CodCliente, "123");
    EXPECT_EQ(FromQString(t->CodCliente->text()), "00000123");
    EXPECT_EQ(FromQString(t->MostraCliente->text()), "MARIA SILVA");
    // A registered customer's name comes from the register and cannot be edited.
    EXPECT_FALSE(t->MostraCliente->isEnabled());
    Enter(t->CodVendedor, "7");
    EXPECT_EQ(FromQString(t->CodVendedor->text()), "0007");
    Item(*t, "10", "0102", 2);
    EXPECT_EQ(t->CdItens().RecordCount(), 1);
    Item(*t, "20", "", 0);  // a product without grade takes "0000"; quantity 0 is accepted
    EXPECT_EQ(t->CdItens().RecordCount(), 2);
    // Same product and grade as the first item: refused even though the quantity differs.
    Item(*t, "10", "0102", 1);
    EXPECT_EQ(Ultima(), "Produto já solicitado.");
    EXPECT_EQ(t->CdItens().RecordCount(), 2);
    // The refused item is still being edited, so it is cancelled before the request is saved.
    t->BtCanItem->click();
    t->chkEnviar_Email->setChecked(true);
    t->BtOk->click();
    EXPECT_EQ(t->UltimoNumero(), 5);
    // The one check box of the screen is written to each item row, so both items carry 1.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_I WHERE NUM_SOLICITACAO = 5 AND ENVIAR_EMAIL = 1"), 2);
    EXPECT_EQ(Valor("SELECT CODGRADE FROM SOL_PROD_IND_I WHERE CODPROD = '000020'"), "0000");
    EXPECT_EQ(Valor("SELECT CODVENDEDOR || '/' || CODEMPRESA || '/' || STATUS FROM SOL_PROD_IND_C WHERE NUM_SOLICITACAO = 5"),
              "0007/01/I");
    // Ready for the next request.
    EXPECT_EQ(t->Modo(), "I");
    EXPECT_EQ(t->CdItens().RecordCount(), 0);
    EXPECT_EQ(t->MaskData->Texto(), "10/03/2025");
}

TEST_F(LancamentoIndisponivel, ChecksBeforeSavingWriteNothing) {
    auto t = Tela();
    t->BtInc->click();
    // The checks run in order: a customer must be typed, then at least one item must exist, and
    // only then is the customer looked up.
    t->BtOk->click();
    EXPECT_EQ(Ultima(), "Cliente é obrigatório.");
    // Set without Enter, so the code stays short and unchecked until the save.
    t->CodCliente->setText("999");
    t->BtOk->click();
    EXPECT_EQ(Ultima(), "Informe um produto antes de salvar.");
    Item(*t, "20", "", 1);
    t->BtOk->click();  // a short code runs the customer check
    EXPECT_EQ(Ultima(), "Cliente não cadastrado.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_C"), 0);
    // A refused save must not leave a transaction open either.
    EXPECT_FALSE(con->InTransaction());
    // A negative quantity and an unknown product are refused; the item table keeps one row.
    t->BtIncItem->click();
    Enter(t->CodProd, "20");
    t->QtdSolicitada->SetValue(-1);
    t->BtSalvarItem->click();
    EXPECT_EQ(Ultima(), "Quantidade deve ser maior ou igual a 0.");
    // The quantity was refused with the item still open, so only the product is replaced. The test
    // leaves the quantity at -1, yet the message is about the product.
    t->CodProd->setText("999");
    t->BtSalvarItem->click();
    EXPECT_EQ(Ultima(), "Código do produto inválido.");
    EXPECT_EQ(t->CdItens().RecordCount(), 1);
}

TEST_F(LancamentoIndisponivel, TheWalkInCustomerTypesTheName) {
    auto t = Tela();
    t->BtInc->click();
    // "0" pads to 00000000, the generic customer, whose name is opened for typing and receives the
    // focus.
    Enter(t->CodCliente, "0");
    EXPECT_TRUE(t->MostraCliente->isEnabled());
    EXPECT_TRUE(t->MostraCliente->hasFocus());
    t->MostraCliente->setText("JOSE DA PADARIA");
    Item(*t, "20", "", 1);
    t->BtOk->click();
    // The typed name is stored, not the register's 'CONSUMIDOR'.
    EXPECT_EQ(Valor("SELECT NOME_CLIENTE FROM SOL_PROD_IND_C"), "JOSE DA PADARIA");
}

TEST_F(LancamentoIndisponivel, ConsultationAlterationAndDeletion) {
    Solicitacao(3, "01", "00000123", {"000010/0102/1", "000020/0000/1"});
    // Marks the request as already mailed, which is what makes the status label appear below.
    Exec("UPDATE SOL_PROD_IND_C SET EMAIL_ENVIADO = 1");
    auto t = Tela();
    t->BtAlt->click();
    t->EdtSolicitacao->setFocus();
    t->EdtSolicitacao->SetValue(9);
    // Enter loads the request; number 9 does not exist, so the screen stays ready for another
    // number.
    QTest::keyClick(t->EdtSolicitacao, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Solicitação não cadastrada.");
    t->EdtSolicitacao->SetValue(3);
    t->EdtSolicitacao->setFocus();
    QTest::keyClick(t->EdtSolicitacao, Qt::Key_Return);
    EXPECT_TRUE(t->lblStatusEmail->isVisibleTo(t.get()));
    EXPECT_EQ(t->CdItens().RecordCount(), 2);
    // Remove the current (last) row, add another product, save: exactly the table's items stay.
    t->BtExItem->click();
    Item(*t, "30", "0042", 5);
    t->BtOk->click();
    // Of the two stored items 000020 was removed and 000030 added, so the count is 2 again; the
    // next two checks tell this apart from a save that changed nothing.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_I WHERE NUM_SOLICITACAO = 3"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_I WHERE CODPROD = '000020'"), 0);
    EXPECT_EQ(Valor("SELECT QTDE_SOL FROM SOL_PROD_IND_I WHERE CODPROD = '000030'"), "5");

    // Exclusion without a number, then with one.
    t->BtCancelar->click();
    t->BtExc->click();
    t->BtOk->click();
    EXPECT_EQ(Ultima(), "Informe uma solicitação antes de excluir.");
    msgs->script.push_back(plat::MsgButton::Yes);
    // No Enter here: deletion works from the number alone, without loading the request first.
    t->EdtSolicitacao->SetValue(3);
    t->BtOk->click();
    EXPECT_EQ(Ultima(), "Confirma exclusão desta solicitação?");
    // Header and items must go together, or items would be left without a request.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_C"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_I"), 0);
}

TEST_F(LancamentoIndisponivel, ButtonsFollowTheAccessLevel) {
    Solicitacao(3, "01", "00000123", {"000020/0000/1"});
    // Expected buttons for each level: inc and exc in the idle screen, the other two while a
    // request is being consulted.
    struct Caso {
        const char* nivel;
        bool inc, exc, altNaConsulta, excNaConsulta;
    } casos[] = {{"3", true, true, true, true}, {"2", true, false, true, false}, {"1", false, false, false, false}};
    for (const auto& c : casos) {
        // The level is changed before the window is built, as each pass opens a new window to see
        // its effect.
        GravaNivelAcessoCache("FrmProdutosNaoDisponiveis", c.nivel);
        // The request search answers 3 at once, so the search button loads that request without
        // opening a window.
        TfrmProdutosNaoDisponiveis::PesquisaSolicitacao() = [] { return 3; };
        auto t = Tela();
        EXPECT_EQ(t->BtInc->isEnabled(), c.inc) << c.nivel;
        EXPECT_EQ(t->BtExc->isEnabled(), c.exc) << c.nivel;
        EXPECT_TRUE(t->BtCons->isEnabled());
        t->BtPesq->click();
        EXPECT_EQ(t->Modo(), "C");
        EXPECT_EQ(FromQString(t->CodProd->text()), "000020");
        EXPECT_EQ(t->BtAlt->isEnabled(), c.altNaConsulta) << c.nivel;
        EXPECT_EQ(t->BtExc->isEnabled(), c.excNaConsulta) << c.nivel;
        // Esc in a mode returns to idle; in idle it closes.
        QTest::keyClick(t->BtCancelar, Qt::Key_Escape);
        EXPECT_EQ(t->Modo(), "");
        EXPECT_TRUE(t->isVisible());
        QTest::keyClick(t->BtCons, Qt::Key_Escape);
        EXPECT_FALSE(t->isVisible());
    }
}

TEST_F(LancamentoIndisponivel, EmailOptionNeedsAnAddressAndWarnsForLooseProducts) {
    auto t = Tela();
    t->BtInc->click();
    // Uses click() and not setChecked(), which does not emit clicked. The warning about the
    // missing address does not untick the box.
    t->chkEnviar_Email->click();
    EXPECT_EQ(Ultima(), "Ao marcar esse parâmetro, o campo \"E-mail cliente\" deve ser preenchido.");
    EXPECT_TRUE(t->chkEnviar_Email->isChecked());
    // This product's code starts with a letter, and choosing it opens the description and the
    // price for typing.
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, GRADE, ATIVO) VALUES ('P00001', 'AVULSO', 1, 0, 'S')");
    t->BtIncItem->click();
    Enter(t->CodProd, "P00001");
    EXPECT_TRUE(t->MostraProduto->isEnabled());
    EXPECT_TRUE(t->PrecoAtual->isEnabled());
    t->BtSalvarItem->click();
    EXPECT_NE(Ultima().find("Produtos Avulsos"), std::string::npos);
    // The message about loose products is only a warning, because the item is still added.
    EXPECT_EQ(t->CdItens().RecordCount(), 1);
}

TEST_F(LancamentoIndisponivel, TheDispatcherRefusesWithoutAccess) {
    // Without a cached level the dispatcher has to find the user's access in ACESSOS.
    LimpaNivelAcessoCache();
    bool aberto = false;
    TModulosBO::get().RegistraTela("FrmProdutosNaoDisponiveis", [&aberto] { aberto = true; });
    NomeUsuarioLogado = "SEMACESSO";
    // The screen is asked for in upper case here and in lower case below, so the name is matched
    // without regard to case.
    EXPECT_FALSE(TModulosBO::get().executa("FRMPRODUTOSNAODISPONIVEIS"));
    EXPECT_EQ(Ultima(), "Acesso não permitido ao lançamento de produto indisponível.");
    Exec("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('CLERK', 'PRODINS', '2')");
    NomeUsuarioLogado = "CLERK";
    EXPECT_TRUE(TModulosBO::get().executa("frmprodutosnaodisponiveis"));
    EXPECT_TRUE(aberto);
    // Opening also leaves the user's level in the cache, under the form's name, for the screen to
    // use.
    EXPECT_EQ(NivelAcessoForm("FrmProdutosNaoDisponiveis"), "2");
    // The registry outlives this test and the opener refers to a local flag, so it is removed
    // before the flag goes away.
    TModulosBO::get().RegistraTela("FrmProdutosNaoDisponiveis", nullptr);
}

} // namespace
