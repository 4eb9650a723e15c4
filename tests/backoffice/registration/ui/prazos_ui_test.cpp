/*
 * Drives the payment terms screen through its handlers and through real key and mouse events, then
 * checks messages, widgets and the CONDPAG rows left behind. The two opening tests try the click
 * and lookup controls alone, without a database; the rest open the screen with Abre, after
 * inserting any rows it should find. Opening the screen on an empty table stores the cash term
 * 000, so the first term a test adds becomes 001 and the queries look for it there.
 * SistemaChamador is global and selects the full or the reduced form.
 */
#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/pasta.h"
#include "records/sessao.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/registration/ui/cadcdpra.h"
#include "backoffice/registration/ui/comum.h"
#include "backoffice/registration/ui/controles.h"

namespace {

using plat::qt::FromQString;

// The base SetUp runs first, so the process connection is in place and the user's row is stored
// before the session is told who is logged in.
class Prazos : public mvtest::Cadastros {
protected:
    void SetUp() override {
        mvtest::Cadastros::SetUp();
        Exec("INSERT INTO CADUSUA (USUARIO) VALUES ('DEMO')");
        TSessao::getInstancia().setUsuarioLogado("DEMO");
    }
    std::unique_ptr<TCadCdPra> Abre() {
        auto t = std::make_unique<TCadCdPra>(nullptr, con.get());
        // The unique_ptr owns the screen. If closing it also deleted it, the pointer would free it
        // a second time.
        t->setAttribute(Qt::WA_DeleteOnClose, false);
        t->show();
        // Handles the events queued by show, so the caller gets a screen that is already laid out
        // and painted.
        QApplication::processEvents();
        return t;
    }
    // A new term with the terms and shares given.
    void Novo(TCadCdPra& t, const std::string& descricao, std::vector<double> prazos, std::vector<double> percentuais) {
        // Starts the insertion before any field is filled. The two lists may differ in length, but
        // neither may be longer than the screen's own array, since the loops check no bound.
        // Fields beyond the lists keep whatever BtIncClick left in them.
        t.BtIncClick();
        t.Descricao->setText(plat::qt::ToQString(descricao));
        for (size_t i = 0; i < prazos.size(); ++i) t.Prazo[i]->SetValue(prazos[i]);
        for (size_t i = 0; i < percentuais.size(); ++i) t.Percent[i]->SetValue(percentuais[i]);
    }
};

TEST(ControlesClique, ChoosingFromCodeClicksAndClearingDoesNot) {
    mvtest::AppCadastros();
    TRadioGroupClique r("Tipo", {"A", "B"}, 2, nullptr);
    int cliques = 0;
    r.OnClick = [&] { ++cliques; };
    r.SetItemIndex(1);
    // Index 1 is already chosen, so this second call adds no click and the count stays at 1.
    r.SetItemIndex(1);
    EXPECT_EQ(cliques, 1);
    r.SetItemIndex(-1);
    EXPECT_EQ(r.ItemIndex(), -1);
    EXPECT_EQ(cliques, 1);
    // Choosing after a clear is a change again, which takes the count from 1 to 2.
    r.SetItemIndex(0);
    EXPECT_EQ(cliques, 2);
    TCheckBoxClique c("Caixa", nullptr);
    // The counter is shared with the radio group: the first tick takes it from 2 to 3 and the
    // repeated one adds nothing.
    c.OnClick = [&] { ++cliques; };
    c.SetChecked(true);
    c.SetChecked(true);
    EXPECT_EQ(cliques, 3);
}

// A lookup that its screen drops open on entering while its code is empty (as the payment terms
// do): Enter in the open list takes the row shown, the list closes for good (it never opens again
// from inside its own closing) and the focus goes on to the next control.
TEST(ControlesLookup, AListClosedByItsChoiceHandsTheFocusOn) {
    mvtest::AppCadastros();
    QWidget tela;
    auto* codigo = new QLineEdit(&tela);
    auto* lista = new TLookupBox(&tela);
    auto* seguinte = new QLineEdit(&tela);
    lista->Preenche({{"01", "DINHEIRO"}, {"02", "CHEQUE"}});
    lista->OnClick = [&] { codigo->setText(plat::qt::ToQString(lista->Chave())); };
    // Opens the list on focus only while codigo is empty. Once OnClick has written "01" there the
    // condition fails, so focus coming back to the list cannot open it again.
    struct AbreAoEntrar : QObject {
        TLookupBox* lista;
        QLineEdit* codigo;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (o == lista && e->type() == QEvent::FocusIn && codigo->text().isEmpty()) lista->AbreDescendo();
            // Returning false lets the lookup go on to handle the event itself.
            return false;
        }
    } filtro;
    filtro.lista = lista;
    filtro.codigo = codigo;
    lista->installEventFilter(&filtro);
    tela.show();
    // Focus events only reach widgets of the active window, and the filter depends on FocusIn.
    QApplication::setActiveWindow(&tela);
    lista->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(lista->Aberta());
    // With the list open the focus is on its view, not on the lookup, so the Enter key has to be
    // sent there.
    QWidget* vista = QApplication::focusWidget();
    ASSERT_EQ(vista, lista->view());
    QTest::keyClick(vista, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(codigo->text()), "01");
    EXPECT_FALSE(lista->Aberta());
    EXPECT_FALSE(lista->view()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), seguinte);
}

TEST_F(Prazos, TheFirstDueDateNoteAndTheOthersHintAreShown) {
    auto t = Abre();
    // Found by object name. The ASSERT that follows stops the test before a missing label is
    // dereferenced.
    auto* nota = t->findChild<QLabel*>("lblNotaDescPriVenc");
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(FromQString(nota->text()), "Útil, por exemplo, para contra apresentação.");
    EXPECT_TRUE(nota->isVisible());
    // The note sits under the field it explains.
    EXPECT_GT(nota->mapTo(t.get(), QPoint(0, 0)).y(), t->DescPriVenc->mapTo(t.get(), QPoint(0, 0)).y());
    EXPECT_EQ(FromQString(t->chkOutros->toolTip()), "Exibir esta forma de pagamento como OUTROS no XML e DANFE");
}

TEST_F(Prazos, TheFirstOpeningCreatesTheCashTermAndTheListingStartsWithIt) {
    // Nothing was inserted beforehand, so the 000 row read below can only come from opening the
    // screen.
    auto t = Abre();
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM CONDPAG WHERE CODPRAZO = '000'"), "À VISTA");
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodPrazo->text()), "001");
}

TEST_F(Prazos, TheListingsDetailColumnsDifferFromItsHeader) {
    mvtest::PastaImpressao pasta;
    // Pairs LPT1 with a file in the test's folder; the RELATORP row below names the same port.
    pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\n");
    // Has to equal the SISTEMA value of the row inserted next, which holds the report's printer
    // settings.
    SistemaChamador = "MVC";
    Exec("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASRODAPE, "
         "LINHASCABECALHO, PORTA, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES ('MVC', 'CadCdPra', '0', '*DEFAULT*', 66, "
         "0, 0, 'LPT1', 'pfEpson9pinos', 'F', 'F')");
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1, PRAZO2, PERCENT2, AUMENTOPRECO1) VALUES ('001', "
         "'TRINTA', 30, 50, 60, 50, 2)");
    auto t = Abre();
    // The print choice is a global, so it is reset before being filled; a choice left by an
    // earlier test would otherwise carry over. It is filled before BtListaClick, which prints with
    // it.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = pasta.Caminho("prazos.txt");
    t->BtListaClick();
    TFilePage paginas;
    paginas.setNomeArquivo(pasta.Caminho("prazos.txt"));
    ASSERT_TRUE(paginas.abre());
    std::string texto;
    ASSERT_TRUE(paginas.lePagina(1, texto));
    EXPECT_NE(texto.find("Relatório Prazo de Pagamento"), std::string::npos);
    EXPECT_NE(texto.find("Usuário: DEMO"), std::string::npos);
    std::string avista, trinta;
    // Line ends are reduced to \n before the split, so no line keeps a trailing \r. A call of
    // rfind with position 0 that returns 0 means the line starts with that text.
    for (const std::string& l : plat::SplitString(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll), "\n")) {
        if (l.rfind("000 ", 0) == 0) avista = l;
        if (l.rfind("001 ", 0) == 0) trinta = l;
    }
    EXPECT_EQ(avista.rfind("000    À VISTA", 0), 0u) << avista;
    // The last substr reads columns 38 and 39, so 40 characters are needed. On a much shorter line
    // substr would throw instead of failing the check.
    ASSERT_GE(trinta.size(), 40u);
    // The three-digit code and four blanks put the description at offset 7. Offsets count bytes,
    // so they are checked on this row, whose description is plain ASCII, and not on the one with
    // the accented letter.
    EXPECT_EQ(trinta.substr(7, 6), "TRINTA");
    EXPECT_EQ(trinta.substr(28, 2), "30");  // Prazo1 at 28 (its header at 25)
    EXPECT_EQ(trinta.substr(38, 2), "60");
}

TEST_F(Prazos, ScheduleChecksSharesAndTheStoredRow) {
    auto t = Abre();
    // The third term equals the second, and 60 is not greater than 60, so equality is refused too.
    // The shares add up to 100, which leaves the order of the terms as the only fault.
    Novo(*t, "TRINTA", {30, 60, 60}, {30, 30, 40});
    t->Prazo[2]->setFocus();
    // Enter in the field runs the check. The refusal puts both the term and its share back to 0.
    QTest::keyClick(t->Prazo[2], Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Este prazo deve ser maior que todos os prazos anteriores.");
    EXPECT_EQ(t->Prazo[2]->Value(), 0);
    EXPECT_EQ(t->Percent[2]->Value(), 0);
    // The term before was never stored, so this one still gets code 001. Its shares make 50 + 40 =
    // 90.
    Novo(*t, "CINQUENTA", {30, 60}, {50, 40});
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Percentuais não totalizam 100%.");
    // The refused save leaves the insertion open with its values, so correcting one share to reach
    // 100 is enough for the next BtOkClick to store the row.
    t->Percent[1]->SetValue(50);
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '001' AND PRAZO2 = 60 AND PERCENT2 = 50"), 1);
    // No sale type stores 2; the audit entry went with the row.
    EXPECT_EQ(Valor("SELECT TIPOVENDA FROM CONDPAG WHERE CODPRAZO = '001'"), "2");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MOVLOG WHERE CHAVE = 'GerarCxaTotal 001'"), 1);
    // The save must end its own transaction, or later work on the connection would run inside it.
    EXPECT_FALSE(con->InTransaction());
    // A fixed day stores every term and share as 0.
    Novo(*t, "DIA DEZ", {30, 60}, {50, 50});
    t->NumDiaVencer->SetValue(10);
    t->BtOkClick();
    // The check after this one adds the four columns to test them at once. A null among them would
    // make the sum null and the count 0, so it also proves that zeros were stored.
    EXPECT_EQ(Valor("SELECT VENCERNODIA FROM CONDPAG WHERE CODPRAZO = '002'"), "10");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '002' AND PRAZO1 + PRAZO2 + PERCENT1 + PERCENT2 = 0"),
              1);
}

// A click on a field showing its preset "0" (at the left, away from the right-aligned text) and
// typing replace the number; the comma is the decimal separator; what shows is what is stored.
TEST_F(Prazos, TypedTermsAndSharesReplaceThePresetZero) {
    auto t = Abre();
    // Key and mouse input below depends on focus, which needs an active window.
    QApplication::setActiveWindow(t.get());
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    t->Descricao->setText("TRINTA E SESSENTA");
    // Clicks 4 pixels from the left edge at mid height, then types. With selecionaTudo it presses
    // Ctrl+A first, so both ways of replacing the number are tried.
    auto digita = [](TNumEdit* e, const char* texto, bool selecionaTudo = false) {
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, e->height() / 2));
        if (selecionaTudo) QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, texto);
    };
    digita(t->Prazo[0], "30");
    digita(t->Prazo[1], "60", true);
    digita(t->Percent[0], "50,00");
    digita(t->Percent[1], "40,00", true);
    EXPECT_EQ(FromQString(t->Percent[1]->text()), "40,00");
    EXPECT_EQ(t->Prazo[0]->Value(), 30);
    EXPECT_EQ(t->Prazo[1]->Value(), 60);
    EXPECT_EQ(t->Percent[0]->Value(), 50);
    QTest::mouseClick(t->BtOk, Qt::LeftButton);
    EXPECT_EQ(Ultima(), "Percentuais não totalizam 100%.");
    EXPECT_EQ(FromQString(t->Prazo[0]->text()), "30");  // shown as it is stored
    // The field now shows 40,00 and not the preset zero. The click and typing must still replace
    // it, or the total would not reach 100.
    digita(t->Percent[1], "50,00");
    QTest::mouseClick(t->BtOk, Qt::LeftButton);
    // The casts drop any decimal part, so the joined text does not depend on how the database
    // prints fractions.
    EXPECT_EQ(Valor("SELECT CAST(PRAZO1 AS INTEGER) || ' ' || CAST(PRAZO2 AS INTEGER) || ' ' || "
                    "CAST(PERCENT1 AS INTEGER) || ' ' || CAST(PERCENT2 AS INTEGER) FROM CONDPAG WHERE CODPRAZO = '001'"),
              "30 60 50 50");
    // Terms whose shares are all 0 are refused by the total.
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    t->Descricao->setText("SEM PERCENTUAIS");
    digita(t->Prazo[0], "30");
    // The same refusal was recorded earlier in this test. Without clearing it, Ultima would return
    // that one even if this click showed nothing.
    msgs->Clear();
    QTest::mouseClick(t->BtOk, Qt::LeftButton);
    EXPECT_EQ(Ultima(), "Percentuais não totalizam 100%.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '002'"), 0);
}

// The description of the first due date is stored whole, up to the 15 characters its field takes.
TEST_F(Prazos, TheFirstDueDatesDescriptionIsStoredWhole) {
    auto t = Abre();
    QApplication::setActiveWindow(t.get());
    QTest::mouseClick(t->BtInc, Qt::LeftButton);
    t->Descricao->setText("TRINTA DIAS");
    t->Prazo[0]->SetValue(30);
    // A single term with the whole share passes the total check, so only the description is under
    // test.
    t->Percent[0]->SetValue(100);
    t->DescPriVenc->setFocus();
    // Types 22 characters; the field stops at 15, which falls right after NOTA.
    QTest::keyClicks(t->DescPriVenc, "30 DIAS DA NOTA FISCAL");
    EXPECT_EQ(FromQString(t->DescPriVenc->text()), "30 DIAS DA NOTA");
    QTest::mouseClick(t->BtOk, Qt::LeftButton);
    EXPECT_EQ(Valor("SELECT DESCPRIVENC FROM CONDPAG WHERE CODPRAZO = '001'"), "30 DIAS DA NOTA");
}

TEST_F(Prazos, TheAgreementBoxMirrorsTheSaleType) {
    auto t = Abre();
    Novo(*t, "CONVENIO", {30}, {100});
    t->TipoVenda->SetItemIndex(1);
    EXPECT_TRUE(t->cbUtilizaConvenio->isChecked());
    // A click cannot untick the box while the sale type calls for it.
    t->cbUtilizaConvenio->click();
    EXPECT_TRUE(t->cbUtilizaConvenio->isChecked());
    t->BtOkClick();
    // Index 1 is stored as sale type 4, so the position in the group is not the stored value. The
    // S is the agreement box.
    EXPECT_EQ(Valor("SELECT TIPOVENDA || UTILIZACONVENIO FROM CONDPAG WHERE CODPRAZO = '001'"), "4S");
    t->TipoVenda->SetItemIndex(2);
    EXPECT_FALSE(t->cbUtilizaConvenio->isChecked());
}

TEST_F(Prazos, TheCashTermAndTermsInUseAreNeverDeleted) {
    auto t = Abre();
    t->BtExcClick();
    // A code typed short is matched as three digits: "0" finds 000 here and "5" finds 005 below.
    t->CodPrazo->setText("0");
    EXPECT_FALSE(t->CodigoExit2());
    EXPECT_EQ(Ultima(), "O cadastro \"À VISTA\" não pode ser excluído.");
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('005', 'USADO')");
    // A single reference from PARAFAT is enough to count as in use.
    Exec("INSERT INTO PARAFAT (CODPRAZO2) VALUES ('005')");
    // The row was inserted behind the screen's back, so its table is opened again to see it.
    t->Tabela().Abre();
    t->BtExcClick();
    t->CodPrazo->setText("5");
    EXPECT_FALSE(t->CodigoExit2());
    EXPECT_EQ(Ultima(), "O prazo de pagamento não pode ser alterado ou excluído porque existem movimentos referentes a "
                        "ele e/ou cadastros que o utilizam");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG WHERE CODPRAZO = '005'"), 1);
    // In use, its schedule is locked but not its description.
    t->BtAltClick();
    // The code refused for deletion is accepted for a change, which is why CodigoExit2 returns
    // true here.
    t->CodPrazo->setText("5");
    EXPECT_TRUE(t->CodigoExit2());
    EXPECT_TRUE(t->Descricao->isEnabled());
    EXPECT_FALSE(t->Prazo[0]->isEnabled());
    // From the grid: the same refusal, the grid stays open.
    t->BtCancelarClick();
    t->BtPesqClick();
    t->Tabela().Localiza("CODPRAZO", "005");
    // The grid has its own wording: its in-use message ends with a full stop, and its cash term
    // message lacks the leading article. The texts are compared exactly, so the two pairs must not
    // be merged.
    QTest::keyClick(t->GridPrazos, Qt::Key_Delete);
    EXPECT_EQ(Ultima(), "O prazo de pagamento não pode ser alterado ou excluído porque existem movimentos referentes a "
                        "ele e/ou cadastros que o utilizam.");
    EXPECT_TRUE(t->GridPrazos->isVisible());
    t->Tabela().Localiza("CODPRAZO", "000");
    QTest::keyClick(t->GridPrazos, Qt::Key_Delete);
    EXPECT_EQ(Ultima(), "Cadastro \"À VISTA\" não pode ser excluído.");
    EXPECT_TRUE(t->GridPrazos->isVisible());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONDPAG"), 2);
}

TEST_F(Prazos, TheIntegrationTargetIsSavedFromTheLookupsKeys) {
    // This parameter makes the integration group visible.
    Exec("INSERT INTO PARACAD (HABILITACAMPOSINTEGCONDPAG) VALUES ('S')");
    Exec("INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0001', 'BANCO UM')");
    Exec("INSERT INTO AGENCIA (CODBANCO, CODAGEN, NOMEAGEN) VALUES ('0001', '00012', 'CENTRO')");
    Exec("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('1010001', 'CAIXA', 'C')");
    auto t = Abre();
    Novo(*t, "BANCO", {30}, {100});
    EXPECT_TRUE(t->gbintegracao->isVisibleTo(t.get()));
    // The exit handlers complete the code with zeros to match the stored key: "1" becomes 0001,
    // and "12" is saved as 00012.
    t->CodBanco->setText("1");
    EXPECT_TRUE(t->CodBancoExit2());
    EXPECT_EQ(FromQString(t->CodBanco->text()), "0001");
    t->CodAgen->setText("12");
    EXPECT_TRUE(t->CodAgenExit2());
    t->Conta->setText("555");
    EXPECT_FALSE(t->ContaExit2());
    EXPECT_EQ(Ultima(), "Conta Inválida !");
    // Set again after the refusal, so that saving starts with the unknown account in the field.
    t->Conta->setText("555");
    // The text read back joins type 1, bank 0001, agency 00012 and a dash for the null account.
    // Without COALESCE one null would make the whole text null.
    t->BtOkClick();
    // The account its list lacks is not saved.
    EXPECT_EQ(Valor("SELECT TIPOINTEGRACAO || CODBANCO || '/' || CODAGEN || '/' || COALESCE(CONTA, '-') FROM CONDPAG "
                    "WHERE CODPRAZO = '001'"),
              "10001/00012/-");
    // Changed to "Caixa": the bank columns go to null, the cash account is kept.
    t->BtAltClick();
    t->CodPrazo->setText("1");
    t->CodigoExit2();
    t->rgTipoIntegracao->SetItemIndex(1);
    t->ContaCxa->setText("1010001");
    t->BtOkClick();
    // Reads as type 2, cash account 1010001 and a dash for the null bank. Index 1 is thus stored
    // as 2.
    EXPECT_EQ(Valor("SELECT TIPOINTEGRACAO || CONTACX || COALESCE(CODBANCO, '-') FROM CONDPAG WHERE CODPRAZO = '001'"),
              "21010001-");
    // No payment form was inserted, so any code is unknown.
    t->CodForma->setText("3");
    EXPECT_FALSE(t->CodFormaExit2());
    EXPECT_EQ(Ultima(), "Código não cadastrado");
}

TEST_F(Prazos, ALinkedTermIsNotDeactivated) {
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1) VALUES ('007', 'SETE', 30, 100)");
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('001', 'A', 2, '007')");
    Exec("INSERT INTO CARTCON (CODIGO, NOME, TIPO, CODPRAZO) VALUES ('002', 'B', 2, '007')");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODPRAZO) VALUES ('00000003', 'C', '007')");
    auto t = Abre();
    t->BtAltClick();
    t->CodPrazo->setText("7");
    t->CodigoExit2();
    t->chkPrazoDesativado->setChecked(true);
    // The refusal lists only the groups that have links, here two cards and one customer. Items
    // are joined by commas, and each group ends with a full stop and a \r.
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "O prazo não pode ser desativado pois está vinculado a cartões, clientes, financeiras e/ou "
                        "convênios. \rCartões: 001 - A, 002 - B.\rClientes: 00000003 - C.\r");
    // COALESCE reads a flag that was never set as N.
    EXPECT_EQ(Valor("SELECT COALESCE(DESATIVADO, 'N') FROM CONDPAG WHERE CODPRAZO = '007'"), "N");
}

} // namespace

// The till's reduced registration: only the schedule fields, the narrow form, the buttons' old tab order.
TEST_F(Prazos, ReducedRegistrationShowsOnlyTheSchedule) {
    // Set before Abre, because the form takes its reduced shape on opening.
    SistemaChamador = "ECF";
    auto t = Abre();
    EXPECT_EQ(t->size(), QSize(568, 383));
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents.
    for (QWidget* w : std::initializer_list<QWidget*>{t->DescPriVenc, t->TxEmissaoBoleto, t->NumDiaVencer, t->Carencia,
                                                     t->CodForma, t->cbUtilizaConvenio, t->gbintegracao})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_FALSE(t->chkOutros->isEnabled());
    EXPECT_FALSE(t->rgCondicao->isHidden());
    // Walks the focus chain one step at a time from BtOk, so a widget slipped in between two
    // buttons fails the check.
    QWidget* w = t->BtOk;
    for (QWidget* seguinte : {static_cast<QWidget*>(t->BtCancelar), static_cast<QWidget*>(t->BtProximo),
                              static_cast<QWidget*>(t->BtSair), static_cast<QWidget*>(t->BtVoltar)}) {
        w = w->nextInFocusChain();
        EXPECT_EQ(w, seguinte);
    }
    // Puts the global back for the tests that follow. The checks above are all EXPECT, which do
    // not leave the test on failure, so this line is still reached.
    SistemaChamador = "MVC";
}
