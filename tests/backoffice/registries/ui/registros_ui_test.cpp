/*
 * Checks the registries of mobile operators, countries and manufacturers against the database, and
 * then what registry windows share: the frame of the focused button, a single window per registry
 * and a body taller than the display. The groups are aliases of one fixture, mvtest::Registros, so
 * their names only sort the tests. Abre opens a screen on the fixture's connection; a test then
 * sets fields, runs the handlers and compares the rows, the last message and Modo. Rows changed by
 * Exec in mid-test stand for the work of another station.
 */
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/registries/ui/aberturaregistros.h"
#include "backoffice/registries/ui/comum.h"
#include "backoffice/registries/ui/fcadpaises.h"
#include "backoffice/registries/ui/fcadtrans.h"
#include "backoffice/registries/ui/fcdfabri.h"
#include "backoffice/registries/ui/fcdopcel.h"

namespace {

using plat::qt::FromQString;

// Fits any screen whose constructor takes a parent and a connection pointer. The caller owns the
// window, so deletion on close is switched off; the connection has to outlive it, which holds for
// a local in a test since the fixture is destroyed later.
template <class T>
std::unique_ptr<T> Abre(plat::db::Connection& con) {
    auto t = std::make_unique<T>(nullptr, &con);
    t->setAttribute(Qt::WA_DeleteOnClose, false);
    t->show();
    QApplication::processEvents();
    return t;
}

// ---- Mobile operators.

using Operadoras = mvtest::Registros;

// The proposed code may be overtyped: 7 is completed to 007 and saved. The first Ok is refused for
// the missing extension, and the same inclusion then goes through once that field is filled.
TEST_F(Operadoras, CodesAreThreeDigitsAndIncludeProposesTheNext) {
    auto t = Abre<TFCdOpCel>(*con);
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodOpCel->text()), "001");
    t->Nome->setText("VIVA");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "Extensão de Endereço Eletrônico não pode ficar vazia!");
    t->ExtensaoEndereco->setText("viva.com.br");
    t->Prefixo->setText("11");
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM OPERADORASCEL WHERE CODOPCEL = '001' AND EXTENSAOENDERECO = 'viva.com.br' "
                    "AND PREFIXO = '11'"),
              1);
    // A save starts another inclusion at once, with the next code already proposed.
    EXPECT_EQ(FromQString(t->CodOpCel->text()), "002");
    // "7" is read "007"; a letter is an invalid code.
    t->CodOpCel->setText("7");
    t->Nome->setText("CLARA");
    t->ExtensaoEndereco->setText("clara.com");
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM OPERADORASCEL WHERE CODOPCEL = '007'"), 1);
    t->CodOpCel->setText("A");
    EXPECT_FALSE(t->FValidaCodigo());
    EXPECT_EQ(Ultima(), "Código inválido !");
    // Completed to 001, it meets the operator saved at the start of the test.
    t->CodOpCel->setText("1");
    EXPECT_FALSE(t->FValidaCodigo());
    EXPECT_EQ(Ultima(), "Código já Cadastrado !");
}

TEST_F(Operadoras, AnOperatorInUseStaysAndTheGridDeletesOnlyForLevelThree) {
    Exec("INSERT INTO OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO) VALUES ('001', 'VIVA', 'viva.com')");
    Exec("INSERT INTO OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO) VALUES ('002', 'CLARA', 'clara.com')");
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODOPCEL) VALUES ('00000001', 'CLIENTE', '001')");
    auto t = Abre<TFCdOpCel>(*con);
    t->BtExcClick();
    t->CodOpCel->setText("1");
    // In the exclusion state this check also looks for uses, asks and deletes. It stops here at
    // the customer row, before the question, so no answer is queued.
    t->FValidaCodigo();
    EXPECT_EQ(Ultima(), "Esta Operadora está sendo utilizada no Cadastro de Clientes,\rnão é possível excluí-la!");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM OPERADORASCEL"), 2);
    t->BtCancelarClick();
    // This registry takes its access level from the customer screen's entry, FCadClie, and not
    // from one of its own.
    GravaNivelAcessoCache("FCadClie", "2");
    t->BtPesqClick();
    // Row 1 is the second line, operator 002, which no customer uses; only the level can be what
    // stops this deletion.
    t->GridGrupo->selectRow(1);
    QTest::keyClick(t->GridGrupo, Qt::Key_Delete);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM OPERADORASCEL"), 2);
    GravaNivelAcessoCache("FCadClie", "3");
    msgs->script.push_back(plat::MsgButton::Yes);
    // Selected again, so that the key acts on 002 whatever the first attempt did to the selection.
    t->GridGrupo->selectRow(1);
    QTest::keyClick(t->GridGrupo, Qt::Key_Delete);
    EXPECT_EQ(Ultima(), "Confirma exclusão?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM OPERADORASCEL"), 1);
}

TEST_F(Operadoras, LevelOneOnlyConsultsAndAnEmptyTableWarns) {
    // Stored before the screen opens, because the state of the buttons is compared straight after
    // opening.
    GravaNivelAcessoCache("FCadClie", "1");
    auto t = Abre<TFCdOpCel>(*con);
    EXPECT_FALSE(t->BtInc->isEnabled());
    EXPECT_TRUE(t->BtCons->isEnabled());
    t->BtConsClick();
    EXPECT_EQ(Ultima(), "Não existe nenhuma operadora cadastrada !");
    // With nothing to consult the screen stays idle instead of entering the consult state.
    EXPECT_EQ(t->Modo(), "");
}

// ---- Countries.

using Paises = mvtest::Registros;

// No code is proposed here, unlike the other two registries. The typed 55 is completed to 0055
// before it is saved or looked up, so typing 55 again finds the row just written.
TEST_F(Paises, CodesAreFourDigitsTypedByTheUser) {
    auto t = Abre<TFCadPaises>(*con);
    t->BtConsClick();
    EXPECT_EQ(Ultima(), "Não existe país cadastrado!");
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodPais->text()), "");
    t->CodPais->setText("55");
    t->Descricao->setText("brasil");
    t->BtOkClick();
    // The description typed in small letters is stored in capitals.
    EXPECT_EQ(Valor("SELECT NOMEPAIS FROM PAISES WHERE CODPAIS = '0055'"), "BRASIL");
    EXPECT_FALSE(con->InTransaction());
    t->CodPais->setText("55");
    EXPECT_FALSE(t->FValidaCodigo());
    EXPECT_EQ(Ultima(), "Código já cadastrado!");
    // Letters cannot be typed in the code.
    t->CodPais->setFocus();
    // Sent key by key, as typing would be: the a is dropped and 12 remains, with nothing left of
    // the 55 set before.
    QTest::keyClicks(t->CodPais, "1a2");
    EXPECT_EQ(FromQString(t->CodPais->text()), "12");
}

TEST_F(Paises, DeletionAsksAndAFailedWriteRollsBack) {
    Exec("INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('0055', 'BRASIL')");
    Exec("INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('0063', 'ARGENTINA')");
    Exec("CREATE EXCEPTION E_PAISES_TESTE 'recusado'");
    // The trigger refuses updates only, so the deletion in the second half of the test can still
    // succeed.
    Exec("CREATE TRIGGER T_PAISES_TESTE FOR PAISES BEFORE UPDATE AS BEGIN EXCEPTION E_PAISES_TESTE; END");
    auto t = Abre<TFCadPaises>(*con);
    t->BtAltClick();
    t->CodPais->setText("63");
    // False is not a refusal here: the code was found, and the alteration goes on with the fields
    // below.
    EXPECT_FALSE(t->FValidaCodigo());
    t->Descricao->setText("ARGENTINA REP");
    t->BtOkClick();
    // Only the start is compared; the detail of the error comes after the \r.
    EXPECT_EQ(Ultima().rfind("Ocorreu um erro durante a alteração dos dados:\r", 0), 0u);
    EXPECT_FALSE(con->InTransaction());
    EXPECT_EQ(FromQString(t->Descricao->text()), "ARGENTINA REP");
    // The failed write kept the alteration open, so it has to be cancelled before an exclusion can
    // start.
    t->BtCancelarClick();
    t->BtExcClick();
    msgs->script.push_back(plat::MsgButton::Yes);
    t->CodPais->setText("55");
    t->FValidaCodigo();
    EXPECT_EQ(Ultima(), "Confirma exclusão deste país?");
    // Only 0063 is left, the country whose alteration was refused.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM PAISES"), 1);
}

// ---- A row another station deleted after the screen read it.

// Countries, mobile operators and manufacturers save with statements of their own. The alteration's
// Ok finds no row: told in Portuguese (table and key), the typing and the alteration kept, nothing
// written; a deletion of a row already gone is told too.
TEST_F(Paises, AnAlterationOrDeletionOfARowAnotherStationDeletedIsTold) {
    // Looks for part of the last message and prints the whole message when that part is missing.
    auto contem = [this](const std::string& trecho) {
        EXPECT_NE(Ultima().find(trecho), std::string::npos) << Ultima();
    };
    {
        Exec("INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('0063', 'ARGENTINA')");
        auto t = Abre<TFCadPaises>(*con);
        t->BtAltClick();
        t->CodPais->setText("63");
        t->FValidaCodigo();
        // Comes between the reading of the row and the Ok, so the screen still holds a country
        // that the table has lost. The update then matches no row, and that must be reported
        // instead of passing for a save.
        Exec("DELETE FROM PAISES WHERE CODPAIS = '0063'");
        t->Descricao->setText("ARGENTINA REP");
        t->BtOkClick();
        contem("Não foi possível gravar a alteração em PAISES (CODPAIS = 0063): o registro não existe mais, outra "
               "estação o excluiu.");
        EXPECT_EQ(FromQString(t->Descricao->text()), "ARGENTINA REP");
        EXPECT_EQ(t->Modo(), "A");
        EXPECT_FALSE(con->InTransaction());
        // The save must not bring the country back by inserting it.
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM PAISES WHERE CODPAIS = '0063'"), 0);
    }
    {
        Exec("INSERT INTO OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO) VALUES ('001', 'VIVA', 'viva.com.br')");
        // The alteration half uses up 001, so the deletion half needs a row of its own.
        Exec("INSERT INTO OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO) VALUES ('002', 'CLARA', 'clara.com')");
        auto t = Abre<TFCdOpCel>(*con);
        t->BtAltClick();
        t->CodOpCel->setText("1");
        t->FValidaCodigo();
        Exec("DELETE FROM OPERADORASCEL WHERE CODOPCEL = '001'");
        t->Nome->setText("VIVA MAIS");
        t->BtOkClick();
        contem("Não foi possível gravar a alteração em OPERADORASCEL (CODOPCEL = 001): o registro não existe mais");
        EXPECT_EQ(FromQString(t->Nome->text()), "VIVA MAIS");
        EXPECT_EQ(t->Modo(), "A");
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM OPERADORASCEL WHERE CODOPCEL = '001'"), 0);
        t->BtCancelarClick();
        t->BtExcClick();
        t->CodOpCel->setText("2");
        // Here the row goes before the check of the code, because in the exclusion state
        // FValidaCodigo asks and deletes in a single call and leaves no later moment to step in.
        Exec("DELETE FROM OPERADORASCEL WHERE CODOPCEL = '002'");
        msgs->script.push_back(plat::MsgButton::Yes);
        t->FValidaCodigo();
        contem("Não foi possível excluir o registro de OPERADORASCEL (CODOPCEL = 002): ele não existe mais, outra "
               "estação já o excluiu.");
    }
    {
        Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00002', 'LIVRE')");
        Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00003', 'OUTRO')");
        auto t = Abre<TFCdFabri>(*con);
        t->BtAltClick();
        t->CodFabric->setText("2");
        // For manufacturers this handler does what FValidaCodigo does in the other two screens: it
        // completes the code, loads the row and, in the exclusion state, asks and deletes.
        t->CodfabricExit2();
        Exec("DELETE FROM CADFABR WHERE CODFABRIC = '00002'");
        t->Descricao->setText("LIVRE SA");
        t->BtOkClick();
        contem("Não foi possível gravar a alteração em CADFABR (CODFABRIC = 00002): o registro não existe mais");
        EXPECT_EQ(FromQString(t->Descricao->text()), "LIVRE SA");
        EXPECT_EQ(t->Modo(), "A");
        EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADFABR WHERE CODFABRIC = '00002'"), 0);
        t->BtCancelarClick();
        t->BtExcClick();
        t->CodFabric->setText("3");
        // Removed before the handler runs, for the same reason as with the operators.
        Exec("DELETE FROM CADFABR WHERE CODFABRIC = '00003'");
        msgs->script.push_back(plat::MsgButton::Yes);
        t->CodfabricExit2();
        contem("Não foi possível excluir o registro de CADFABR (CODFABRIC = 00003): ele não existe mais");
    }
}

// ---- Manufacturers.

using Fabricantes = mvtest::Registros;

TEST_F(Fabricantes, CodesAreFiveDigitsAndTheCnpjIsChecked) {
    auto t = Abre<TFCdFabri>(*con);
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodFabric->text()), "00001");
    t->Descricao->setText("lentes sul");
    // Thirteen digits, one short of the fourteen of a CNPJ. A blank number, tried next, is
    // accepted, so the field may be empty but not half filled.
    t->CGCCPF->SetValue("1122233300018");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "CNPJ incompleto!");
    t->CGCCPF->SetValue("");
    t->BtOkClick();
    EXPECT_EQ(Valor("SELECT DESCRICAO FROM CADFABR WHERE CODFABRIC = '00001'"), "LENTES SUL");
    EXPECT_EQ(FromQString(t->CodFabric->text()), "00002");
    // Stored with its punctuation. The same number typed below as bare digits must still be found
    // as a duplicate, so the comparison cannot rest on the text as it is stored.
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO, CGCCPF) VALUES ('00009', 'OTICA NOVE', '11.222.333/0001-81')");
    // The proposed 00002 was worked out before 00009 existed; a new inclusion reads the highest
    // code again and offers 00010.
    t->BtCancelarClick();
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodFabric->text()), "00010");
    t->Descricao->setText("OUTRA");
    t->CGCCPF->SetValue("11222333000181");
    t->BtOkClick();
    EXPECT_EQ(Ultima(), "CNPJ já cadastrado!");
    // The rows are 00001, saved with a blank number, and 00009, inserted directly; the duplicate
    // added none.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADFABR"), 2);
}

// The code field's exit handler refuses 00001 because a product refers to it, and asks only for
// 00002, which is free.
TEST_F(Fabricantes, AManufacturerUsedByAProductIsNeverDeleted) {
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00001', 'USADO')");
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00002', 'LIVRE')");
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODFABRIC) VALUES ('000001', 'LENTE', '00001')");
    auto t = Abre<TFCdFabri>(*con);
    t->BtExcClick();
    t->CodFabric->setText("1");
    t->CodfabricExit2();
    EXPECT_EQ(Ultima(), "Este Fabricante está sendo utilizado no Cadastro de Produto,\rnão é possível excluí-lo!");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADFABR"), 2);
    // Queued after the refusal, so that the answer is there for the one question this test
    // expects.
    msgs->script.push_back(plat::MsgButton::Yes);
    t->CodFabric->setText("2");
    t->CodfabricExit2();
    EXPECT_EQ(Ultima(), "Confirma Exclusão?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CADFABR"), 1);
}

// The letters add up to a search text, and ABR tells ABRIL from ABC LENTES. A letter that leaves
// no match, as in ABRX, empties the text, so the Z after it starts a new search and finds ZEISS.
TEST_F(Fabricantes, TypingInTheGridFindsByTheStartOfTheName) {
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00001', 'ZEISS')");
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00002', 'ABC LENTES')");
    Exec("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00003', 'ABRIL')");
    auto t = Abre<TFCdFabri>(*con);
    t->BtPesqClick();
    t->GridFabricanteTecla("A");
    t->GridFabricanteTecla("B");
    t->GridFabricanteTecla("R");
    EXPECT_EQ(t->TextoPesquisa(), "ABR");
    t->GridFabricanteTecla("X");
    EXPECT_EQ(t->TextoPesquisa(), "");
    t->GridFabricanteTecla("Z");
    // Enter opens the manufacturer the typing stopped at, 00001, in the consult state.
    QTest::keyClick(t->GridFabricante, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->CodFabric->text()), "00001");
    EXPECT_TRUE(t->Consulta());
    t->BtAnteriorClick();
    // The beeps add up over the whole test, so this single one takes in the typing in the grid as
    // well.
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(FromQString(t->CodFabric->text()), "00003");
}

// ---- The focused button.

using Foco = mvtest::Registros;

// Enter presses the focused button of a registry: it draws a frame in the selection colour inside
// its border, so the clerk sees which one Enter presses; the others draw none.
TEST_F(Foco, TheFocusedButtonIsFramed) {
    auto t = Abre<TFCadPaises>(*con);
    // A button shows focus only in the active window, and the frame depends on that focus.
    QApplication::setActiveWindow(t.get());
    t->BtInc->setFocus();
    // Stops here when focus could not be given, since the comparison of colours would then mean
    // nothing.
    ASSERT_TRUE(t->BtInc->hasFocus());
    // Draws the button into an image and samples one pixel, three in from the left edge at half
    // the height, where the frame runs inside the border. The palette's Active group is named
    // because the window has been made active.
    auto moldura = [](QPushButton* b) {
        const QImage imagem = b->grab().toImage();
        return imagem.pixelColor(3, imagem.height() / 2) == b->palette().color(QPalette::Active, QPalette::Highlight);
    };
    EXPECT_TRUE(moldura(t->BtInc));
    EXPECT_FALSE(moldura(t->BtCons));
    // Moving the focus must also take the frame off the first button, so both are looked at again.
    t->BtCons->setFocus();
    EXPECT_TRUE(moldura(t->BtCons));
    EXPECT_FALSE(moldura(t->BtInc));
}

// ---- Opening from the customer screen.

using Abertura = mvtest::Registros;

TEST_F(Abertura, TheCustomerScreensOpeningsReachTheRegistriesOneInstanceEach) {
    // Connects the customer screen's openings to the registries; the calls to Abre below go
    // through it by class name.
    InstalaRegistros(nullptr);
    TRegistrosCliente::Abre("TFCadTrans", "Cadastro de Transportadoras");
    ASSERT_NE(FCadTrans, nullptr);
    // Kept to show that the second opening reuses the window instead of making another.
    QWidget* primeira = FCadTrans;
    TRegistrosCliente::Abre("TFCadTrans", "Cadastro de Transportadoras");
    EXPECT_EQ(FCadTrans, primeira);
    TRegistrosCliente::Abre("TFCdOpCel", "Operadoras de Telefonia Celular");
    TRegistrosCliente::Abre("TFCadPaises", "Cadastro de Países");
    TRegistrosCliente::Abre("TFCdFabri", "Cadastro de Fabricantes");
    ASSERT_NE(FCdOpCel, nullptr);
    ASSERT_NE(FCadPaises, nullptr);
    ASSERT_NE(FCdFabri, nullptr);
    // Closing frees the window and forgets the instance.
    for (QWidget* w : std::initializer_list<QWidget*>{FCadTrans, FCdOpCel, FCadPaises, FCdFabri}) w->close();
    // Closing only posts the deletion. With no event loop running here, the posted events of that
    // type have to be sent by hand before the windows are destroyed and the global pointers
    // cleared.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FCadTrans, nullptr);
    EXPECT_EQ(FCdOpCel, nullptr);
    EXPECT_EQ(FCadPaises, nullptr);
    EXPECT_EQ(FCdFabri, nullptr);
    // The hook is static, so it is emptied for the tests that run after this one.
    TRegistrosCliente::Executa() = nullptr;
}

} // namespace

// ---- A body taller than the display.

namespace {

// Forty fields laid out from the last to the first: the layout order differs from the order they
// were made in, which is the order Enter follows.
class CorpoLongo : public TFRegistro {
public:
    // Holds the fields in the order they were made, so campos[i] is the field the i-th Enter
    // should reach from campos[0]. Qt's parent and child tree owns them.
    std::vector<QLineEdit*> campos;
    CorpoLongo() : TFRegistro("CorpoLongo", "Corpo longo", nullptr) {
        // The test keeps this window on the stack, and deletion on close would free memory that
        // never came from new.
        setAttribute(Qt::WA_DeleteOnClose, false);
        for (int i = 0; i < 40; ++i) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString("c%1").arg(i));
            // The fixed floor makes the body too tall on purpose: 40 fields of 30 pixels need at
            // least 1200.
            e->setMinimumHeight(30);
            campos.push_back(e);
        }
        // Added in reverse, c39 comes first in the layout and c0 last, so following the layout and
        // following the order of creation give different results.
        for (auto c = campos.rbegin(); c != campos.rend(); ++c) corpo_->addWidget(*c);
        // Both calls come once all the fields are in place, so that they deal with the complete
        // body.
        RolaCorpo();
        ObservaFilhos();
    }

protected:
    // Esc has no operation to leave in this window, and no global pointer has to be cleared when
    // it goes.
    void TeclaEsc() override {}
    void Esquece() override {}
};

} // namespace

using CorpoRolavel = mvtest::Registros;

TEST_F(CorpoRolavel, FitsTheDisplayAndEnterKeepsTheFieldsOrder) {
    CorpoLongo t;
    t.show();
    QApplication::processEvents();
    // 40 fields of 30 pixels do not fit 768 lines; the scrolled body lets the window shrink.
    EXPECT_LE(t.minimumSizeHint().height(), 768);
    // A window cannot be made smaller than its minimum, so without the scrolled body the height
    // checked next would stay above 768.
    t.resize(1366, 768);
    EXPECT_LE(t.height(), 768);
    t.campos[0]->setFocus();
    for (size_t i = 1; i < 5; ++i) {
        // The key goes to whichever field has the focus now, so each step starts where the last
        // one ended: c0 to c1, then on to c4. In the layout c1 stands before c0, so a walk down
        // the layout would not get there.
        QTest::keyClick(t.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(t.focusWidget(), t.campos[i]) << i;
    }
    t.close();
}
