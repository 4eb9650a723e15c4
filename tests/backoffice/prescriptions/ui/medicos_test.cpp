/*
 * Works the doctors' registry and its search form as a user would, filling fields and calling
 * button handlers, then checks rows, messages and screen state. Abre opens the screen on the
 * fixture's connection. Opcao holds the operation under way ("I" in insertion, empty when idle),
 * and RegistroEscolhido tells whether a doctor is chosen. Answers to questions are queued in
 * msgs->script before the action that asks. The search form's static hook Executa stands in for
 * its modal loop, so a test that replaces it puts back one that runs exec.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QAbstractItemView>
#include <QMdiArea>
#include <QtTest/QTest>
#include <QPushButton>
#include <QToolBar>

#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "backoffice/prescriptions/ui/comum.h"
#include "core/ui/menuprin.h"
#include "backoffice/prescriptions/ui/formmedicos.h"

using mvtest::Executa;
using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

class Medicos : public mvtest::TelasReceitas {
protected:
    TFormMedicos* tela = nullptr;
    void SetUp() override {
        TelasReceitas::SetUp();
        Executa(*con, {"INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')",
                       "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00010', 'CAMPINAS', 'SP')",
                       "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00020', 'CURITIBA', 'PR')",
                       "INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('13010000', 'BARAO', "
                       "'CAMPINAS', 'CENTRO', 'SP', 'R')"});
    }
    void TearDown() override {
        // The screen is destroyed first, while the shared connection is still set; the base
        // TearDown then clears it.
        delete FormMedicos;
        TelasReceitas::TearDown();
    }
    void Abre() {
        tela = new TFormMedicos(nullptr, con.get());
        tela->show();
    }
    // State, city and postcode agree with the seeded rows, and the CRM is the one value a test
    // varies. A refusal after this can therefore be put down to the CRM.
    void Preenche(const std::string& crm) {
        tela->EditCRM->setText(ToQString(crm));
        tela->EditNome->setText(ToQString("DR CARLOS"));
        tela->EditEndereco->setText(ToQString("RUA X"));
        tela->MaskEditCEP->SetValue("13010000");
        tela->EditBairro->setText(ToQString("CENTRO"));
        tela->EditEstado->setText(ToQString("SP"));
        tela->EditCodCidade->setText(ToQString("10"));
        tela->MaskEditFone->SetValue("1932321234");
    }
};

} // namespace

TEST_F(Medicos, InsertionNumbersStoresAndRefusesARepeatedCrm) {
    Abre();
    tela->BtIncClick();
    EXPECT_EQ(FromQString(tela->EditCodigo->text()), "00000001");
    Preenche("123");
    tela->BtOkClick();
    // The city typed as 10 is stored padded to 00010. In SQL, joining with a NULL gives NULL, so
    // one missing column would make the whole comparison fail.
    EXPECT_EQ(Valor("SELECT CRM || '|' || CODCIDADE || '|' || CEP || '|' || TELEFONE FROM MEDICO WHERE CODIGO = '00000001'"),
              "123|00010|13010000|1932321234");
    // Still in insertion with the next code.
    EXPECT_EQ(tela->Opcao, "I");
    EXPECT_EQ(FromQString(tela->EditCodigo->text()), "00000002");
    Preenche("123");
    tela->BtOkClick();
    EXPECT_EQ(Ultima(), "CRM já cadastrado no sistema.");
    // The refused doctor left no row behind.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MEDICO"), "1");
}

TEST_F(Medicos, CodesPerBranchWhenTheSwitchIsOn) {
    Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('01000007', '1', 'A')",
                   "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('03000001', '2', 'B')"});
    // The parameters are deleted and inserted anew, so exactly one row holds the switch.
    Executa(*con, {"DELETE FROM PARACAD", "INSERT INTO PARACAD (CODMEDICOEMP) VALUES ('1')"});
    CodEmpresaLogada = "04";
    Abre();
    // With the switch on, a code is the branch's two digits and a six-digit count. Branch 04 has
    // no doctors and starts at 04000001; branch 03 has 03000001 and goes on to 03000002.
    EXPECT_EQ(tela->proximoCodigo(), "04000001");
    // The screen stays open while the branch changes, so the branch has to be read at each call.
    CodEmpresaLogada = "03";
    EXPECT_EQ(tela->proximoCodigo(), "03000002");
    delete tela;
    Executa(*con, {"UPDATE PARACAD SET CODMEDICOEMP = '0'"});
    Abre();
    // With the switch off the count follows the highest code of all branches: 03000001 + 1. The
    // result equals the one above but is reached without regard to the branch.
    EXPECT_EQ(tela->proximoCodigo(), "03000002");
}

TEST_F(Medicos, FieldChecksOfStateCityAndPostcode) {
    Abre();
    tela->BtIncClick();
    struct Caso {
        const char *estado, *mensagem;
    } estados[] = {{"", "O campo estado não pode ficar em branco."}, {"XX", "Estado não cadastrado."},
                   {"S'", "Estado inválido."}};
    for (const Caso& c : estados) {
        tela->EditEstado->setText(ToQString(c.estado));
        EXPECT_FALSE(tela->validaEstado());
        EXPECT_EQ(Ultima(), c.mensagem);
    }
    tela->EditEstado->setText("SP");
    EXPECT_TRUE(tela->validaEstado());
    // City 00020 exists but belongs to PR, so it is refused while the state is SP.
    tela->EditCodCidade->setText("20");
    EXPECT_FALSE(tela->validaCidade());
    EXPECT_EQ(Ultima(), "Cidade não cadastrada.");
    // Seven digits, one short of a full postcode.
    tela->MaskEditCEP->SetValue("1301000");
    EXPECT_FALSE(tela->validaCep());
    EXPECT_EQ(Ultima(), "CEP inválido.");
    tela->MaskEditCEP->SetValue("13010000");
    tela->buscaCep();
    // The street type R and the name BARAO are joined into the address. The postcode row holds the
    // city by name, CAMPINAS, which is turned into its code 00010.
    EXPECT_EQ(FromQString(tela->EditEndereco->text()), "R. BARAO");
    EXPECT_EQ(FromQString(tela->EditCodCidade->text()), "00010");
}

TEST_F(Medicos, DeletingMovesToTheNeighbourAndTheSearchMatchesPrefixes) {
    Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000001', '1', 'ANA')",
                   "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000002', '2', 'MARIANA')",
                   "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000003', '3', 'ANABELA')"});
    TFormPesquisaMedicos pesquisa;
    // The lambda acts as the user and its result tells whether the dialog was accepted. ANA
    // matches ANA and ANABELA but not MARIANA, since the text must stand at the start of the name.
    TFormPesquisaMedicos::Executa() = [](TFormPesquisaMedicos& p) {
        p.edtNome->setText("ANA");
        p.buscar();
        return p.Resultado.RecordCount() == 2;
    };
    EXPECT_EQ(pesquisa.pesquisar(*con), "00000001");
    TFormPesquisaMedicos::Executa() = [](TFormPesquisaMedicos& p) { return p.exec() == QDialog::Accepted; };
    Abre();
    tela->Opcao = "P";
    tela->mostraDados("00000003");
    tela->RegistroEscolhido = true;
    // The answer to the confirmation is queued before excluir asks for it.
    msgs->script.push_back(plat::MsgButton::Yes);
    tela->excluir();
    // The highest code was deleted, so there is no next doctor and the screen moves back to
    // 00000002.
    EXPECT_EQ(FromQString(tela->EditCodigo->text()), "00000002");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MEDICO"), "2");
}

// A doctor another writer stored in small letters is found by the name typed in either case; the
// search is served by the index of the upper-cased name.
TEST_F(Medicos, NamesStoredInSmallLettersAreFoundThroughTheIndex) {
    Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000001', '1', 'joana souza')",
                   "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000002', '2', 'JOAO')"});
    TFormPesquisaMedicos pesquisa;
    std::string sql;
    for (const char* texto : {"joana", "JOANA S", "Joana"}) {
        // The hook captures texto and sql by reference and is static, so it must be replaced
        // before they go out of scope, as is done after the loop.
        TFormPesquisaMedicos::Executa() = [&](TFormPesquisaMedicos& p) {
            p.edtNome->setText(texto);
            p.buscar();
            sql = p.SqlBusca();
            return p.Resultado.RecordCount() == 1;
        };
        EXPECT_EQ(pesquisa.pesquisar(*con), "00000001") << texto;
    }
    TFormPesquisaMedicos::Executa() = [](TFormPesquisaMedicos& p) { return p.exec() == QDialog::Accepted; };
    plat::db::Query q(*con);
    q.SetSQL(sql);
    // The plan is taken from the form's own statement, so a change to the search that stops the
    // index from serving it fails here.
    EXPECT_NE(q.Plan().find("IX_MEDICO_NOME_MAIUSC"), std::string::npos) << q.Plan();
}

TEST_F(Medicos, ChangeByTypedCodeLoadsFirstAndSavesOnTheSecondOk) {
    // The first doctor has address, postcode, city and state filled in, so that the checks on
    // saving pass with nothing changed but the name.
    Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME, ENDERECO, CEP, BAIRRO, CODCIDADE, CODESTADO) VALUES "
                   "('00000001', '123', 'DR A', 'RUA', '13010000', 'CENTRO', '00010', 'SP')",
                   "INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000002', '456', 'DR B')"});
    Abre();
    tela->BtAltClick();
    tela->EditCodigo->setText("1");
    // The first OK looks up the typed code, 1 for 00000001, and opens the fields for editing.
    // Nothing is saved until the second.
    tela->BtOkClick();
    EXPECT_EQ(FromQString(tela->EditNome->text()), "DR A");
    EXPECT_TRUE(tela->EditNome->isEnabled());
    tela->EditNome->setText("DR A SILVA");
    // Keeping its own CRM is accepted; another doctor's is not.
    tela->BtOkClick();
    EXPECT_EQ(Valor("SELECT NOME FROM MEDICO WHERE CODIGO = '00000001'"), "DR A SILVA");
    // Browsing: Próximo on the highest code disables itself and keeps the doctor.
    tela->mostraDados("00000002");
    tela->proximoRegistro();
    EXPECT_FALSE(tela->BtProximo->isEnabled());
    EXPECT_EQ(FromQString(tela->EditCodigo->text()), "00000002");
    tela->registroAnterior();
    EXPECT_EQ(FromQString(tela->EditCodigo->text()), "00000001");
}

TEST_F(Medicos, DeletingTheLastDoctorGoesBackToIdleAndAnEmptyRegistryRefusesTheOperations) {
    Executa(*con, {"INSERT INTO MEDICO (CODIGO, CRM, NOME) VALUES ('00000001', '1', 'ANA')"});
    Abre();
    tela->BtConsClick();
    tela->EditCodigo->setText("1");
    tela->BtOkClick();
    EXPECT_TRUE(tela->RegistroEscolhido);
    msgs->script.push_back(plat::MsgButton::Yes);
    tela->BtExcClick();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MEDICO"), "0");
    EXPECT_EQ(tela->Opcao, "");
    EXPECT_FALSE(tela->RegistroEscolhido);
    // click() does nothing on a disabled button, so a message for each verb also shows that the
    // three buttons stay enabled with no doctors left.
    for (auto [botao, verbo] : {std::pair{tela->BtAlt, "alterar"}, std::pair{tela->BtCons, "consultar"},
                                std::pair{tela->BtLista, "listar"}}) {
        botao->click();
        EXPECT_EQ(Ultima(), std::string("Nenhum registro para ") + verbo + ".");
    }
}

TEST_F(Medicos, EveryActivationPlacesTheRegistryAsTheMainWindowsChildren) {
    TMenuPrin menu;
    menu.resize(1600, 1200);
    menu.show();
    QApplication::processEvents();
    Abre();
    // The area counted is the MDI area plus the toolbar. The halves are taken separately because
    // whole-number division rounds each one: 4/2 - 3/2 gives 1, while (4 - 3)/2 gives 0. max keeps
    // the screen from starting left of or above the origin.
    const int cw = menu.MDI->width(), ch = menu.MDI->height() + menu.ToolBar1->height();
    const int bw = menu.ToolBar1->width(), bh = menu.ToolBar1->height(), ph = menu.Panel1->height();
    const QPoint lugar(std::max(0, (cw - bw) / 2 - (tela->width() - bw) / 2),
                       std::max(0, (ch - bh) / 2 - (tela->height() - bh) / 2 - (ph + bh) / 2));
    EXPECT_EQ(tela->pos(), lugar);
    // Moved away and activated again, it goes back; an operation under way is kept.
    tela->BtIncClick();
    tela->move(lugar + QPoint(40, 30));
    // Going to the main window and back makes a real change of activation, and processEvents
    // delivers it before the position is read.
    QApplication::setActiveWindow(&menu);
    QApplication::processEvents();
    QApplication::setActiveWindow(tela);
    QApplication::processEvents();
    EXPECT_EQ(tela->pos(), lugar);
    EXPECT_EQ(tela->Opcao, "I");
}

TEST_F(Medicos, TheCityListDropsOnceWhenEnteredWithEnterWithoutACity) {
    Executa(*con, {"INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00030', 'SANTOS', 'SP')"});
    Abre();
    QApplication::setActiveWindow(tela);
    tela->activateWindow();
    QApplication::processEvents();
    tela->BtIncClick();
    tela->EditEstado->setText("SP");
    ASSERT_TRUE(tela->validaEstado());
    // Messages so far are cleared, so the check for none further down speaks of the city list
    // alone.
    msgs->Clear();
    // Enter into the city list with no city: the list drops on its first city.
    tela->EditCodCidade->setFocus();
    // 13 is the code of the Enter key. The screen looks at the last key to tell this way of
    // entering the list from others.
    tela->UltimaTecla = 13;
    tela->MostraCidade->setFocus();
    QApplication::processEvents();
    QAbstractItemView* lista = tela->MostraCidade->view();
    // The list must be open here, or the Escape sent below would have nothing to close.
    ASSERT_TRUE(lista->isVisible());
    EXPECT_EQ(lista->currentIndex().row(), 0);
    // Closing it is no new entry: it stays closed, and nothing is asked again.
    QTest::keyClick(lista, Qt::Key_Escape);
    QApplication::setActiveWindow(tela);
    QApplication::processEvents();
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(msgs->shown.empty());
    // Entered by other means the list stays closed.
    tela->UltimaTecla = 0;
    // Focus goes to another field first, so that setting it on the list counts as a new entry,
    // this time with no Enter before it.
    tela->EditEstado->setFocus();
    tela->MostraCidade->setFocus();
    EXPECT_FALSE(lista->isVisible());
}
