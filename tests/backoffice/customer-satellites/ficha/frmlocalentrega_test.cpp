/*
 * Drives the delivery-places window through its widgets and handlers, using rows in the test
 * database. Tela opens it for customer 00000042, whose own address appears as the row PADRÃO.
 * Tests fill the edit fields, add them to the in-memory set cdsLocaisEntrega with
 * btnIncluirEntregaClick, and store the set with btnGravarClick; the sentence shown to the user is
 * read through Ultima. Postcode look-ups, access levels and the keyboard path from the state to
 * the city list are covered too, the last with real key and focus events because the behaviour
 * depends on how a field is left.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "lookupstandin.h"
#include "platform/data/rowset.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "records/sessao.h"
#include "backoffice/customer-satellites/ficha/ui/frmlocalentrega.h"
#include "backoffice/customer-satellites/ficha/ui/instalaficha.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/lookups/cepservice.h"
#include "comumui.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

// SetUp leaves a customer with an address and access level 3, under which places can be added and
// saved. A test that needs another level calls Nivel before Tela.
class TelaLocais : public mvtest::BaseFicha {
protected:
    void SetUp() override {
        mvtest::AppFicha();
        BaseFicha::SetUp();
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, ENDERECOENT, BAIRROENT, CODCIDADEENT, ESTADOENT, CEPENT) VALUES "
             "('00000042', 'MARIA', 'RUA DA BAHIA', 'CENTRO', '00310', 'MG', '30160011')");
        Nivel("3");
    }
    void Nivel(const std::string& n) {
        // MATCHING makes a second call replace the level SetUp stored for the same option and
        // user, instead of adding a competing row.
        Exec("UPDATE OR INSERT INTO ACESSOS (OPCAOMENU, USUARIO, NIVELACESS) VALUES ('LOCENTRG', 'DEMO', '" + n +
             "') MATCHING (OPCAOMENU, USUARIO)");
    }
    std::unique_ptr<TFrmLocalEntrega> Tela() {
        auto t = std::make_unique<TFrmLocalEntrega>();
        t->show();
        QApplication::processEvents();
        // The short code 42 has to resolve to 00000042. Setting the text does not leave the field,
        // so the validation and the exit handler are called by hand, in that order; the places are
        // listed once both have run.
        t->frameCliente->edCodCliente->setText("42");
        t->frameCliente->FValidaCliente();
        t->frameClienteedCodClienteExit();
        return t;
    }
    // Fills the fields without adding anything; btnIncluirEntregaClick has to follow. Street,
    // district and city are the same for every place, so two places differ in address only by
    // postcode and number.
    void Local(TFrmLocalEntrega& t, const std::string& nome, const std::string& cep, const std::string& numero) {
        t.edtLocalEntrega->setText(ToQString(nome));
        t.edtCEP->SetValue(cep);
        t.edtEndereco->setText("RUA DA OBRA");
        t.edtNumero->setText(ToQString(numero));
        t.edtBairro->setText("CENTRO");
        t.edtEstado->setText("MG");
        t.edtCodCidade->setText("00310");
    }
    static std::string Descricao(TFrmLocalEntrega& t, int linha) {
        return t.cdsLocaisEntrega().TextAt(linha, t.cdsLocaisEntrega().FieldIndex("DESCRICAO"));
    }
};

TEST_F(TelaLocais, TheDefaultRowCannotBeRemovedNorWritten) {
    auto t = Tela();
    ASSERT_EQ(t->cdsLocaisEntrega().RecordCount(), 1);
    EXPECT_EQ(Descricao(*t, 0), "PADRÃO");
    // PRemoveLocal acts on the current row, so the cursor is put on PADRÃO first.
    t->cdsLocaisEntrega().First();
    t->PRemoveLocal();
    EXPECT_EQ(Ultima(), "O endereço Padrão não pode ser excluído.");
    EXPECT_EQ(t->cdsLocaisEntrega().RecordCount(), 1);
    // A refused removal is no change, so there must be nothing to save.
    EXPECT_FALSE(t->btnGravar->isEnabled());
}

TEST_F(TelaLocais, TwoPlacesSavedTogetherGetTwoIdentifiers) {
    auto t = Tela();
    Local(*t, "OBRA DO CENTRO", "30160011", "10");
    t->btnIncluirEntregaClick();
    Local(*t, "FILIAL", "30160011", "20");
    t->btnIncluirEntregaClick();
    // PADRÃO plus the two places added. The check is fatal because the duplicate cases below need
    // FILIAL with number 20 in the set.
    ASSERT_EQ(t->cdsLocaisEntrega().RecordCount(), 3) << Ultima();
    EXPECT_TRUE(t->btnGravar->isEnabled());
    // The same name again is refused and its fields stay.
    Local(*t, "FILIAL", "30160011", "30");
    t->btnIncluirEntregaClick();
    EXPECT_EQ(Ultima(), "Local de entrega já existente.");
    EXPECT_EQ(FromQString(t->edtNumero->text()), "30");
    // The same address under another name is refused and the fields emptied.
    Local(*t, "OUTRA", "30160011", "20");
    t->btnIncluirEntregaClick();
    EXPECT_EQ(Ultima(), "Local de entrega já existente.");
    EXPECT_EQ(FromQString(t->edtNumero->text()), "");
    t->btnGravarClick();
    EXPECT_EQ(Ultima(), "Locais de entrega gravados com sucesso.");
    // Neither place has an identifier of its own until the save. If both drew the same number, the
    // distinct count would be 1.
    EXPECT_EQ(Conta("SELECT COUNT(DISTINCT ID) FROM LOCAL_ENTREGA WHERE CODCLIENTE = '00000042'"), 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA WHERE DESCRICAO = 'PADRÃO'"), 0);
    EXPECT_FALSE(t->btnGravar->isEnabled());
    // PADRÃO stays in the list after the save although it was not written to LOCAL_ENTREGA: two
    // rows stored, three shown.
    EXPECT_EQ(t->cdsLocaisEntrega().RecordCount(), 3);
}

TEST_F(TelaLocais, APostcodeUnknownHereIsAskedOfTheService) {
    lookupstandin::LookupStandIn servico;
    TCEPService::DefineUrlBase(servico.EnderecoCep());
    auto t = Tela();
    t->edtCEP->SetValue("30130010");
    t->PPreencheEnderecoCep();
    EXPECT_EQ(FromQString(t->edtBairro->text()), "CENTRO");
    EXPECT_EQ(FromQString(t->edtEstado->text()), "MG");
    EXPECT_EQ(FromQString(t->edtCodCidade->text()), "00310");
    EXPECT_NE(FromQString(t->edtEndereco->text()).find("AFONSO PENA"), std::string::npos);

    // The service does not know this postcode either. The field is emptied, so the rejected value
    // does not stay behind the message.
    t->edtCEP->SetValue("99999999");
    t->PPreencheEnderecoCep();
    EXPECT_EQ(Ultima(), "CEP não cadastrado.");
    EXPECT_EQ(t->edtCEP->Value(), "");

    // A local row wins and its street carries the kind of street.
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('30160011', 'DA BAHIA', 'BELO HORIZONTE', "
         "'LOURDES', 'MG', 'R')");
    // Counted after the two look-ups that went to the service, so an equal count later shows that
    // the local row was used without asking it. TIPOLOC R and RUA DA BAHIA's stored form "DA
    // BAHIA" together give "R. DA BAHIA".
    const int antes = servico.ConsultasCep();
    t->edtCEP->SetValue("30160011");
    t->PPreencheEnderecoCep();
    EXPECT_EQ(FromQString(t->edtEndereco->text()), "R. DA BAHIA");
    EXPECT_EQ(FromQString(t->edtBairro->text()), "LOURDES");
    EXPECT_EQ(servico.ConsultasCep(), antes);
    TCEPService::DefineUrlBase("");
}

// Enter on a postcode already looked up, unchanged, looks it up no more: the street the clerk typed
// over the look-up's stays.
TEST_F(TelaLocais, EnterOnAnUnchangedPostcodeKeepsTheStreetTyped) {
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('30160011', 'DA BAHIA', 'BELO HORIZONTE', "
         "'LOURDES', 'MG', 'R')");
    auto t = Tela();
    t->edtCEP->setFocus();
    // Typed key by key and left with Enter, since calling PPreencheEnderecoCep directly would
    // bypass the handling under test.
    QTest::keyClicks(t->edtCEP, "30160011");
    QTest::keyClick(t->edtCEP, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(FromQString(t->edtEndereco->text()), "R. DA BAHIA");
    t->edtEndereco->setText("AV AFONSO PENA");
    t->edtCEP->setFocus();
    // The postcode is the same as at the first Enter. A second look-up would put "R. DA BAHIA"
    // back over the clerk's street.
    QTest::keyClick(t->edtCEP, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(FromQString(t->edtEndereco->text()), "AV AFONSO PENA");
}

TEST_F(TelaLocais, AnUnregisteredPostcodeIsRefusedWhenTheSwitchSaysSo) {
    Exec("UPDATE PARATLM SET BLOQUEIACEPNAOCADASTRADO = 'S'");
    // The UPDATE changes nothing when PARATLM is empty, so the row is inserted in that case and
    // the switch is on either way.
    if (Conta("SELECT COUNT(*) FROM PARATLM") == 0) Exec("INSERT INTO PARATLM (BLOQUEIACEPNAOCADASTRADO) VALUES ('S')");
    TSessao::get().setSistema(0);
    auto t = Tela();
    t->edtCEP->SetValue("30160099");
    EXPECT_FALSE(t->FValidaCep());
    EXPECT_EQ(Ultima(), "CEP não cadastrado.\rPara cadastrá-lo, acesse: Cadastros > Cidades/Estados/CEP > CEP.");
    EXPECT_EQ(t->edtCEP->Value(), "");
    // Four digits are an incomplete postcode, which gets its own sentence instead of the one about
    // registration.
    t->edtCEP->SetValue("3016");
    EXPECT_FALSE(t->FValidaCep());
    EXPECT_EQ(Ultima(), "Preencha todos os dígitos do CEP.");
}

TEST_F(TelaLocais, LevelOneSeesThePlacesReadOnly) {
    Nivel("1");
    auto t = Tela();
    EXPECT_EQ(t->NivelAcesso(), "1");
    // The object name is printed on failure to tell which widget stayed enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{t->edtLocalEntrega, t->edtCEP, t->edtEndereco, t->edtNumero,
                                                      t->edtComplemento, t->edtBairro, t->edtEstado, t->edtCodCidade,
                                                      t->btnIncluirEntrega, t->btnGravar})
        EXPECT_FALSE(w->isEnabled()) << FromQString(w->objectName());
    // Called directly, so disabled buttons cannot stop it and the method has to check the level
    // itself. The list holds just PADRÃO, yet the answer is about permission: the level is checked
    // before the row.
    t->PRemoveLocal();
    EXPECT_EQ(Ultima(), "Usuário não tem permissão para excluir locais de entrega.");
}

TEST_F(TelaLocais, RemovingAStoredPlaceDeletesItOnSave) {
    Exec("INSERT INTO LOCAL_ENTREGA (ID, CODCLIENTE, DESCRICAO, ENDERECO) VALUES (7, '00000042', 'DEPOSITO', 'RUA Z')");
    auto t = Tela();
    ASSERT_EQ(t->cdsLocaisEntrega().RecordCount(), 2);
    // PADRÃO comes first, so the stored place is the last row.
    t->cdsLocaisEntrega().Last();
    // The removal asks for confirmation, and the answer has to be scripted before the call.
    msgs->script = {plat::MsgButton::Yes};
    t->PRemoveLocal();
    EXPECT_EQ(t->cdsLocaisEntrega().RecordCount(), 1);
    // The removal is a pending change: it enables the save, which carries it to the table.
    EXPECT_TRUE(t->btnGravar->isEnabled());
    t->btnGravarClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOCAL_ENTREGA"), 0);
}

} // namespace

namespace {

class Registro : public TelaLocais {};

TEST_F(Registro, TheRegistryButtonOpensThePlacesOfItsCustomer) {
    // Installing comes first, so that the customer registry's call has a window to open.
    InstalaSatelitesFicha();
    TSatelitesCliente::AbreLocaisEntrega("00000042", nullptr);
    TFrmLocalEntrega* t = TFrmLocalEntrega::Instancia();
    ASSERT_TRUE(t);
    EXPECT_EQ(FromQString(t->frameCliente->edMostraCliente->text()), "MARIA");
    EXPECT_EQ(t->cdsLocaisEntrega().RecordCount(), 1);
    EXPECT_TRUE(t->edtLocalEntrega->isEnabled());
    // The test deletes the window itself. Instancia must then return null, or the next caller
    // would receive a pointer to a destroyed window.
    delete t;
    EXPECT_FALSE(TFrmLocalEntrega::Instancia());
}

// ---- entering the city

class CidadeLocais : public TelaLocais {
protected:
    std::unique_ptr<TFrmLocalEntrega> t;
    void SetUp() override {
        TelaLocais::SetUp();
        t = Tela();
        // Qt reports a focus widget only for the active window, so without this the focus checks
        // and the handlers that run on entering a field would not work.
        QApplication::setActiveWindow(t.get());
        t->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The list is closed and the window destroyed before the base fixture is torn down, so no
        // widget outlives what the base provides.
        t->cmbMostraCidade->hidePopup();
        t->btnGravar->setEnabled(false);
        t.reset();
        TelaLocais::TearDown();
    }
    bool Aberta() {
        // Pending events run first because a list may open or close through a queued event; the
        // view is visible only while the list is open.
        QApplication::processEvents();
        return t->cmbMostraCidade->view()->isVisible();
    }
};

// The state is checked only once a place name has been typed: with everything empty the clerk may
// enter the code. The list opens by itself only after Enter in a known state with no city yet; a
// click, or a code already there such as 00310, leads to the code field.
TEST_F(CidadeLocais, EnteringTheCityWantsTheStateFirstAndEnterOpensItsList) {
    struct Caso {
        const char* nome;
        const char* local;
        const char* estado;
        const char* cidade;
        bool comEnter;  // Enter in the state, else the clerk clicks into the city code
        const char* mensagem;
        const char* foco;  // "estado", "codigo" or "lista"
        bool aberta;
    } casos[] = {
        {"nothing typed", "", "", "", false, "", "codigo", false},
        {"no state", "OBRA", "", "", false, "O estado não pode ficar em branco.", "estado", false},
        {"unknown state", "OBRA", "XX", "", false, "O estado não está cadastrado.", "estado", false},
        {"known state clicked", "OBRA", "MG", "", false, "", "codigo", false},
        {"known state with Enter", "OBRA", "MG", "", true, "", "lista", true},
        {"known state with Enter and a city", "OBRA", "MG", "00310", true, "", "codigo", false},
    };
    for (const auto& c : casos) {
        // Clears the previous case's fields; the messages are cleared below as well, so that an
        // empty Ultima means this case showed none.
        t->PLimpaEntrega();
        t->edtLocalEntrega->setText(ToQString(c.local));
        t->edtEstado->setText(ToQString(c.estado));
        t->edtCodCidade->setText(ToQString(c.cidade));
        msgs->Clear();
        if (c.comEnter) {
            t->edtEstado->setFocus();
            QTest::keyClick(t->edtEstado, Qt::Key_Return);
        } else {
            t->edtCodCidade->setFocus();
        }
        EXPECT_EQ(Aberta(), c.aberta) << c.nome;
        EXPECT_EQ(Ultima(), c.mensagem) << c.nome;
        // An open list holds the keyboard in its view, on the combo's behalf.
        QWidget* foco = std::string(c.foco) == "estado"   ? static_cast<QWidget*>(t->edtEstado)
                        : std::string(c.foco) == "codigo" ? static_cast<QWidget*>(t->edtCodCidade)
                                                          : static_cast<QWidget*>(t->cmbMostraCidade->view());
        EXPECT_EQ(QApplication::focusWidget(), foco) << c.nome;
        // A list left open would keep the keyboard and spoil the focus of the next case.
        t->cmbMostraCidade->hidePopup();
        QApplication::processEvents();
    }
    // An unknown state keeps what was typed for the clerk to mend.
    EXPECT_EQ(FromQString(t->edtEstado->text()), "MG");
}

TEST_F(CidadeLocais, TheCityListMovesOnWhenClosedByTheMouseAndStaysOnEnterOrEsc) {
    t->edtLocalEntrega->setText("OBRA");
    t->edtEstado->setText("MG");
    struct Caso {
        const char* nome;
        int tecla;  // 0: the mouse
        bool segue;
    } casos[] = {{"mouse", 0, true}, {"Enter", Qt::Key_Return, false}, {"Esc", Qt::Key_Escape, false}};
    for (const auto& c : casos) {
        // Emptied so that a code found after Enter can only have come from the list.
        t->edtCodCidade->clear();
        t->cmbMostraCidade->setFocus();
        t->cmbMostraCidade->showPopup();
        ASSERT_TRUE(Aberta()) << c.nome;
        QAbstractItemView* lista = t->cmbMostraCidade->view();
        // This highlights the first city without choosing it; the key sent to the view, or the
        // closing, decides what happens next.
        lista->setCurrentIndex(lista->model()->index(0, 0));
        if (c.tecla) QTest::keyClick(lista, static_cast<Qt::Key>(c.tecla));
        else t->cmbMostraCidade->hidePopup();
        EXPECT_FALSE(Aberta()) << c.nome;
        // After the mouse the focus has to move on from the combo, while Enter and Esc leave it
        // there.
        EXPECT_EQ(QApplication::focusWidget() != t->cmbMostraCidade, c.segue) << c.nome;
        // Chosen with Enter, the city's code is copied into the code field.
        if (c.tecla == Qt::Key_Return) {
            EXPECT_EQ(FromQString(t->edtCodCidade->text()), "00310");
        }
    }
    // The code takes digits only.
    t->edtCodCidade->clear();
    t->edtCodCidade->setFocus();
    // Sent as keystrokes because setText would not pass through the key handling. The a, the
    // hyphen and the space are dropped, leaving 0310; Backspace must still get through and gives
    // 031.
    QTest::keyClicks(t->edtCodCidade, "0a3-1 0");
    EXPECT_EQ(FromQString(t->edtCodCidade->text()), "0310");
    QTest::keyClick(t->edtCodCidade, Qt::Key_Backspace);
    EXPECT_EQ(FromQString(t->edtCodCidade->text()), "031");
    // Left with Enter without a city: the code is asked for.
    t->edtCodCidade->clear();
    t->cmbMostraCidade->setFocus();
    msgs->Clear();
    QTest::keyClick(t->cmbMostraCidade, Qt::Key_Return);
    EXPECT_EQ(Ultima(), "Cidade não pode ficar em branco.");
    EXPECT_EQ(QApplication::focusWidget(), t->edtCodCidade);
}

} // namespace
