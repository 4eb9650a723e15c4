/*
 * Drives the exchange-reason register and the exchange settings screen against a test database,
 * checking widget state, stored rows and messages together. The tests set widget text directly and
 * then call the handler, or send the event, that a user's action would have caused, because
 * setting text alone does not count as leaving a field. Messages are recorded instead of shown,
 * and the newest one is read from the end of msgs->shown. A question needs its answer queued in
 * msgs->script before the action that asks it. Saves go through the screen, while seeds and checks
 * go straight to the tables by SQL.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>

#include <algorithm>

#include "platform/qt/qttext.h"
#include "platform/report/report.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/ui/configuratrocas.h"
#include "backoffice/exchanges/ui/motivostrocas.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <QFocusEvent>

#include "platform/qt/edits.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using plat::qt::FromQString;

// Returns the one QApplication of the process, which must exist before a widget is built. The
// platform variable is read when the application is constructed, so it is set first, and a value
// already present in the environment wins.
QApplication& AppMotivos() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals.
    static int argc = 1;
    static char nome[] = "ui_exchanges_ui_test";
    static char* argv[] = {nome, nullptr};
    // Qt allows one application object per process, so one already created by another fixture is
    // reused.
    static QApplication* app = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

class Motivos : public mvtest::AmbienteTroca {
protected:
    // The application comes before the base set-up, so whatever the base or a test builds
    // afterwards can rely on it.
    void SetUp() override {
        AppMotivos();
        AmbienteTroca::SetUp();
    }
};

TEST_F(Motivos, IncludingChangingAndTheDuplicateRule) {
    TFrmMotivosTrocas tela(*con, "3");
    // Button 1 starts an inclusion, which Modo() reports as "I".
    tela.BotaoModoClick(1);
    EXPECT_EQ(tela.Modo(), "I");
    tela.edtDescricao->setText("DEFEITO");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Motivo incluído com sucesso.");
    // The table had no reasons, so the screen itself numbered the first one 1; the test never
    // typed a code.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS WHERE MOTIVO = 'DEFEITO' AND IDMOTIVO = 1"), 1);
    // A successful save leaves the mode, so the next operation has to press its mode button again.
    EXPECT_EQ(tela.Modo(), "");

    // Changing without changing the text is refused: the text is found on the reason itself.
    tela.BotaoModoClick(2);
    // Setting the text does not move the focus, so the exit handler is called by hand; it is what
    // loads the description of reason 1.
    tela.edtCodigo->setText("1");
    tela.edtCodigoExit();
    EXPECT_EQ(FromQString(tela.edtDescricao->text()), "DEFEITO");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Já existe um motivo de troca com essa descrição. Favor alterar.");
    // The refusal kept the alteration open, so a new text can be saved without loading the reason
    // again.
    tela.edtDescricao->setText("DEFEITO DE FABRICA");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Motivo alterado com sucesso.");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS WHERE MOTIVO = 'DEFEITO DE FABRICA'"), 1);

    tela.BotaoModoClick(4);
    // Reason 9 was never stored: leaving the field reports it and empties the code, so no unknown
    // number stays on the screen.
    tela.edtCodigo->setText("9");
    tela.edtCodigoExit();
    EXPECT_EQ(msgs->shown.back().text, "Motivo de troca não cadastrado.");
    EXPECT_TRUE(tela.edtCodigo->text().isEmpty());
}

// Another station deletes the reason while this one's alteration writes it (its deletion commits
// between the alteration's reading of the row and its writing): the clerk reads in Portuguese that
// the reason is gone, the alteration and its typing stay, and nothing is written back.
TEST_F(Motivos, AnAlterationOverlappingAnotherStationsDeletionIsToldAndKeepsTheTyping) {
    // The trigger plays the other station. It fires inside the screen's own UPDATE, and its
    // autonomous transaction commits the deletion separately, so the row is gone by the time the
    // update tries to write it.
    Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'DEFEITO')",
                   "CREATE TRIGGER TROCA_MOTIVOS_OUTRA_ESTACAO FOR TROCA_MOTIVOS BEFORE UPDATE AS BEGIN"
                   " IN AUTONOMOUS TRANSACTION DO DELETE FROM TROCA_MOTIVOS WHERE IDMOTIVO = OLD.IDMOTIVO; END"});
    TFrmMotivosTrocas tela(*con, "3");
    tela.BotaoModoClick(2);
    tela.edtCodigo->setText("1");
    tela.edtCodigoExit();
    tela.edtDescricao->setText("AVARIA");
    tela.btnOkClick();
    // A fatal check, because calling back() on an empty list is undefined.
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text,
              "Não foi possível alterar ou excluir o registro de TROCA_MOTIVOS (IDMOTIVO = 1): ele não existe mais,"
              " outra estação o excluiu.");
    // The mode is still "A" and the text still "AVARIA", unlike after a successful save, which
    // clears the mode.
    EXPECT_EQ(tela.Modo(), "A");
    EXPECT_EQ(FromQString(tela.edtDescricao->text()), "AVARIA");
    // The deletion was committed on its own, so it outlives the failed alteration; a count of 1
    // would mean that the screen had put the reason back.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS"), 0);
    // The failure must also end the transaction, or the connection would go on holding it after
    // the message.
    EXPECT_FALSE(con->InTransaction());
}

// Two stations alter one reason one after the other, the second from the text its screen read
// before the first saved: each save writes what its clerk typed by the reason's number, with no
// comparison against what the screen read, so both succeed and the later stands (the register's own
// rule; only a reason gone is refused).
TEST_F(Motivos, TwoAlterationsThatDoNotOverlapBothSaveAndTheLaterStands) {
    Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'DEFEITO')"});
    TFrmMotivosTrocas tela(*con, "3");
    tela.BotaoModoClick(2);
    tela.edtCodigo->setText("1");
    tela.edtCodigoExit();
    // A second connection makes the change, after the screen has already loaded 'DEFEITO' and
    // before it saves.
    auto outraEstacao = db.Connect();
    outraEstacao->ExecuteDirect("UPDATE TROCA_MOTIVOS SET MOTIVO = 'AVARIA' WHERE IDMOTIVO = 1");
    tela.edtDescricao->setText("TAMANHO");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Motivo alterado com sucesso.");
    // LIST joins all rows into one string, so "1:TAMANHO" proves both that there is a single
    // reason and that the later text stands.
    EXPECT_EQ(mvtest::Valor(*con, "SELECT LIST(IDMOTIVO || ':' || MOTIVO) FROM TROCA_MOTIVOS"), "1:TAMANHO");
    outraEstacao.reset();
}

TEST_F(Motivos, AccessLevelsDecideTheModesAndTheSearchListsTheReasons) {
    // The second argument is the access level: "1" can only search, "2" can also include, and "3"
    // is the level used below to delete.
    TFrmMotivosTrocas leitor(*con, "1");
    EXPECT_FALSE(leitor.btnIncluir->isEnabled());
    EXPECT_FALSE(leitor.btnAlterar->isEnabled());
    EXPECT_FALSE(leitor.btnExcluir->isEnabled());
    EXPECT_TRUE(leitor.btnPesquisar->isEnabled());
    TFrmMotivosTrocas gerente(*con, "2");
    EXPECT_TRUE(gerente.btnIncluir->isEnabled());
    EXPECT_FALSE(gerente.btnExcluir->isEnabled());

    // Button 6 searches. With no reasons stored it gives a message, and the same button works
    // again once rows exist.
    gerente.BotaoModoClick(6);
    EXPECT_EQ(msgs->shown.back().text, "Nenhum motivo cadastrado.");
    // Reason 2 is inserted before reason 1, so the order checked below cannot come from the order
    // of insertion.
    Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (2, 'TAMANHO')",
                   "INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'COR')"});
    gerente.BotaoModoClick(6);
    EXPECT_EQ(gerente.Modo(), "C");
    EXPECT_EQ(gerente.cdsMotivos.RecordCount(), 2);
    // Choosing takes the grid's current row, which after the search is the first one, reason 1
    // with 'COR'.
    gerente.grdMotivosEscolhe();
    EXPECT_EQ(FromQString(gerente.edtDescricao->text()), "COR");

    // The printed list: the page header and one line per reason, in number order.
    std::vector<std::string> textos;
    // MostraRelatorio returns a replaceable callback. This one receives the finished display list
    // and keeps only its text items, so the report can be checked without opening a preview.
    TFrmMotivosTrocas::MostraRelatorio() = [&](const plat::report::DisplayList& lista) {
        for (const auto& item : lista.items)
            if (item.kind == plat::report::ItemKind::Text) textos.push_back(item.text);
    };
    // The search left the screen in mode "C", so it is cancelled before the print button is
    // pressed.
    gerente.btnCancelarClick();
    gerente.BotaoModoClick(5);
    ASSERT_FALSE(textos.empty());
    EXPECT_NE(std::find(textos.begin(), textos.end(), "RELATÓRIO DE MOTIVOS DE TROCA"), textos.end());
    EXPECT_NE(std::find(textos.begin(), textos.end(), "Página: 1/1"), textos.end());
    const auto cor = std::find(textos.begin(), textos.end(), "COR");
    const auto tamanho = std::find(textos.begin(), textos.end(), "TAMANHO");
    ASSERT_NE(cor, textos.end());
    EXPECT_LT(cor, tamanho);
    EXPECT_EQ(gerente.Modo(), "");

    TFrmMotivosTrocas dono(*con, "3");
    // Deletion asks for confirmation, so the answer is queued before the screen gets that far.
    msgs->script.push_back(plat::MsgButton::Yes);
    dono.BotaoModoClick(3);
    dono.edtCodigo->setText("2");
    // In deletion mode leaving the code field does the whole job: it finds the reason, asks and
    // deletes, with no click on OK.
    dono.edtCodigoExit();
    EXPECT_EQ(msgs->shown.back().text, "Motivo de troca excluído com sucesso.");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS"), 1);
}

TEST_F(Motivos, TheSettingsScreenShowsTheDefaultsAndKeepsCreditAndAbatementApart) {
    TFrmConfiguraTrocas tela(*con, "01");
    // Shown as the exchange screen shows it: the showing loads the row.
    tela.show();
    EXPECT_EQ(tela.edtDiasConsulta->value(), 20);
    EXPECT_EQ(tela.edtQtdeDocumentos->value(), 10);
    EXPECT_EQ(tela.rgGeraCredito->checkedId(), 1);
    EXPECT_EQ(tela.rgAbatimento->checkedId(), 0);
    EXPECT_TRUE(tela.chkConsideraAcrescimo->isChecked());
    // The return account opens only once an abatement option is chosen; at the default 0 it stays
    // closed.
    EXPECT_FALSE(tela.edtContaCxDev->isEnabled());
    EXPECT_EQ(tela.lstUsuarios[0]->count(), 1);
    // A user list follows the check box with the same index, so list 2 is closed while permission
    // 2 is off.
    EXPECT_FALSE(tela.lstUsuarios[2]->isEnabled());

    // Uses click() so the screen reacts as it does to a user. Abatement 1 moves credit from 1 to
    // 0, and in the other direction credit 2 moves abatement from 1 to 2.
    tela.rgAbatimento->button(1)->click();
    EXPECT_EQ(tela.rgGeraCredito->checkedId(), 0);
    EXPECT_TRUE(tela.edtContaCxDev->isEnabled());
    tela.rgGeraCredito->button(2)->click();
    EXPECT_EQ(tela.rgAbatimento->checkedId(), 2);

    tela.chkPermissoes[2]->setChecked(true);
    EXPECT_TRUE(tela.lstUsuarios[2]->isEnabled());
    tela.lstUsuarios[2]->item(0)->setCheckState(Qt::Checked);
    // Withdrawing the permission also unticks its users, so ticking it again does not bring back
    // an old choice.
    tela.chkPermissoes[2]->setChecked(false);
    EXPECT_EQ(tela.lstUsuarios[2]->item(0)->checkState(), Qt::Unchecked);

    // The lookups list what the stock choice allows; a code typed shows in its lookup.
    Executa(*con, {"INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
                   " VALUES ('005', 'DEVOLUCAO', 'A', 'S', 'N', 'S', 'S', 'N')"});
    // The operation was inserted after the screen had loaded, so it can appear in the lookup only
    // if this click reads the operations again.
    tela.rgMovimentacaoEstoque->button(0)->click();
    ASSERT_EQ(tela.cbTpoIdentificado->count(), 1);
    // The typed "5" has to match the stored code '005', so the lookup works on the code padded to
    // three digits.
    tela.edtTpoIdentificado->setText("5");
    EXPECT_EQ(tela.cbTpoIdentificado->currentIndex(), 0);
    // Emptied on purpose, to make the save below stop at this field.
    tela.edtTpoIdentificado->clear();

    // A blank operation code is refused on the first tab.
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Tipo de operação não é válido para troca de mercadorias\r"
                                       "O campo \"Documento de Origem Identificado\" está vazio: informe a operação.");
    EXPECT_EQ(tela.pgcConfiguracao->currentIndex(), 0);
}

TEST_F(Motivos, SettingsCodesAndAccountsAreCheckedWhenLeftWithEnterOrTabAndTheHelpBoxesSayWhy) {
    Executa(*con, {"INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, GRAVACUSTO, ATIVO, ATUALEST, COMISSAO)"
                   " VALUES ('005', 'DEVOLUCAO', 'A', 'S', 'N', 'S', 'S', 'N')",
                   "INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('0101001', 'DEVOLUCOES', 'D')",
                   "INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('0202002', 'ESTORNOS', 'C')"});
    TFrmConfiguraTrocas tela(*con, "01");
    // Shown as the exchange screen shows it: the showing loads the row.
    tela.show();
    // Simulates leaving a field: it records the last key pressed and then sends a focus-out event.
    // sendEvent delivers at once, so the checks have already run when the lambda returns. Key 0
    // means that no key caused the exit, as with the mouse.
    auto sai = [&](QLineEdit* edit, int tecla) {
        tela.Teclas()->SetKey(tecla);
        QFocusEvent saida(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(edit, &saida);
    };
    // The message count before the checks; comparing against it proves that an accepted code, or a
    // mouse exit, says nothing.
    const size_t antes = msgs->shown.size();
    tela.edtTpoIdentificado->setText("5");
    sai(tela.edtTpoIdentificado, Qt::Key_Return);
    EXPECT_EQ(FromQString(tela.edtTpoIdentificado->text()), "005");
    EXPECT_EQ(msgs->shown.size(), antes);
    // Leaving by mouse checks nothing; with Enter or Tab an unknown code is refused and emptied.
    tela.edtTpoNaoIdentificado->setText("9");
    sai(tela.edtTpoNaoIdentificado, 0);
    EXPECT_EQ(msgs->shown.size(), antes);
    sai(tela.edtTpoNaoIdentificado, Qt::Key_Return);
    EXPECT_EQ(msgs->shown.back().text, "Tipo de operação não é válido para troca de mercadorias.\r"
                                       "A operação \"009\" do campo \"Documento de Origem Não Identificado\" não está "
                                       "na lista das operações permitidas.");
    EXPECT_TRUE(tela.edtTpoNaoIdentificado->text().isEmpty());
    // The refusal emptied the field, so the wrong code is typed again to try Tab, which must give
    // exactly one more message.
    tela.edtTpoNaoIdentificado->setText("9");
    const size_t antesTab = msgs->shown.size();
    sai(tela.edtTpoNaoIdentificado, Qt::Key_Tab);
    EXPECT_EQ(msgs->shown.size(), antesTab + 1);
    EXPECT_TRUE(tela.edtTpoNaoIdentificado->text().isEmpty());

    // Accounts: a debit account is a return account, not a deletion one.
    tela.rgAbatimento->button(1)->click();
    tela.edtContaCxDev->setText("0101001");
    sai(tela.edtContaCxDev, Qt::Key_Return);
    // The field's text can carry dots and padding, so both are removed before comparing with the
    // plain account number.
    EXPECT_EQ(tela.edtContaCxDev->text().remove('.').trimmed(), "0101001");
    // The same account that was accepted as a return account is refused here because its DC is
    // 'D'; '0202002', with 'C', is accepted below.
    tela.edtContaCxExc->setText("0101001");
    sai(tela.edtContaCxExc, Qt::Key_Enter);
    EXPECT_EQ(msgs->shown.back().text, "Conta caixa não cadastrada.");
    EXPECT_TRUE(tela.edtContaCxExc->text().remove('.').trimmed().isEmpty());
    tela.edtContaCxExc->setText("0202002");
    sai(tela.edtContaCxExc, Qt::Key_Return);
    EXPECT_EQ(tela.edtContaCxExc->text().remove('.').trimmed(), "0202002");

    tela.btnAjudaVendedor->click();
    EXPECT_EQ(msgs->shown.back().text, TConfiguraTrocas::textoAjudaVendedor());
    EXPECT_NE(msgs->shown.back().text.find("vendedor responsável"), std::string::npos);
    tela.btnAjudaAbatimento->click();
    // rfind with position 0 can match only at the beginning, so a result of 0 means that the
    // message starts with this text.
    EXPECT_EQ(msgs->shown.back().text.rfind("O abatimento do contas a receber em aberto", 0), 0u);
    tela.btnAjudaDecimais->click();
    EXPECT_NE(msgs->shown.back().text.find("4 casas decimais"), std::string::npos);
}

} // namespace
