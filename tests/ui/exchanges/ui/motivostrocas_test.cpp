/*
 * Exercises the exchange-reasons window by calling its handlers directly, without showing it. A
 * number given to BotaoModoClick picks the mode, the code field's exit handler loads or deletes a
 * reason, and btnOkClick saves. Windows are built on the fixture's connection with an access level
 * as text, and the checks read the message log, the fields and TROCA_MOTIVOS.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "platform/qt/qttext.h"
#include "ui/exchanges/dados.h"
#include "ui/exchanges/ui/motivostrocas.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using plat::qt::FromQString;

QApplication& AppMotivos() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "ui_exchanges_ui_test";
    static char* argv[] = {nome, nullptr};
    // Qt allows one application object per process, so one that already exists is reused. The cast
    // holds only if that object is a QApplication.
    static QApplication* app = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *app;
}

class Motivos : public mvtest::AmbienteTroca {
protected:
    void SetUp() override {
        AppMotivos();
        AmbienteTroca::SetUp();
    }
};

TEST_F(Motivos, IncludingChangingAndTheDuplicateRule) {
    TFrmMotivosTrocas tela(*con, "3");
    tela.BotaoModoClick(1);
    EXPECT_EQ(tela.Modo(), "I");
    tela.edtDescricao->setText("DEFEITO");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Motivo incluído com sucesso.");
    // The first reason in an empty table gets code 1.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS WHERE MOTIVO = 'DEFEITO' AND IDMOTIVO = 1"), 1);
    // A successful save leaves the mode, so the next operation has to choose one again.
    EXPECT_EQ(tela.Modo(), "");

    // Changing without changing the text is refused: the text is found on the reason itself.
    tela.BotaoModoClick(2);
    tela.edtCodigo->setText("1");
    // Leaving the code field is what loads the stored description.
    tela.edtCodigoExit();
    EXPECT_EQ(FromQString(tela.edtDescricao->text()), "DEFEITO");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Já existe um motivo de troca com essa descrição. Favor alterar.");
    // The refusal keeps the window in changing mode: a new text and a second OK are enough.
    tela.edtDescricao->setText("DEFEITO DE FABRICA");
    tela.btnOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Motivo alterado com sucesso.");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS WHERE MOTIVO = 'DEFEITO DE FABRICA'"), 1);

    tela.BotaoModoClick(4);
    tela.edtCodigo->setText("9");
    // An unknown code is reported and the field emptied, so no stale code remains.
    tela.edtCodigoExit();
    EXPECT_EQ(msgs->shown.back().text, "Motivo de troca não cadastrado.");
    EXPECT_TRUE(tela.edtCodigo->text().isEmpty());
}

TEST_F(Motivos, AccessLevelsDecideTheModesAndTheSearchListsTheReasons) {
    // Level 1 may only search, level 2 may also include but not delete, and level 3 is used below
    // to delete.
    TFrmMotivosTrocas leitor(*con, "1");
    EXPECT_FALSE(leitor.btnIncluir->isEnabled());
    EXPECT_FALSE(leitor.btnAlterar->isEnabled());
    EXPECT_FALSE(leitor.btnExcluir->isEnabled());
    EXPECT_TRUE(leitor.btnPesquisar->isEnabled());
    TFrmMotivosTrocas gerente(*con, "2");
    EXPECT_TRUE(gerente.btnIncluir->isEnabled());
    EXPECT_FALSE(gerente.btnExcluir->isEnabled());

    gerente.BotaoModoClick(6);
    EXPECT_EQ(msgs->shown.back().text, "Nenhum motivo cadastrado.");
    // Inserted with code 2 first. COR leads the list by code and by text alike, so the check below
    // does not tell which order is used.
    Executa(*con, {"INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (2, 'TAMANHO')",
                   "INSERT INTO TROCA_MOTIVOS (IDMOTIVO, MOTIVO) VALUES (1, 'COR')"});
    gerente.BotaoModoClick(6);
    EXPECT_EQ(gerente.Modo(), "C");
    EXPECT_EQ(gerente.cdsMotivos.RecordCount(), 2);
    gerente.grdMotivosEscolhe();
    EXPECT_EQ(FromQString(gerente.edtDescricao->text()), "COR");

    TFrmMotivosTrocas dono(*con, "3");
    // The deletion asks for confirmation, so Yes is queued first.
    msgs->script.push_back(plat::MsgButton::Yes);
    dono.BotaoModoClick(3);
    dono.edtCodigo->setText("2");
    // In this mode leaving the field deletes at once, with no OK; of the two reasons only COR
    // remains.
    dono.edtCodigoExit();
    EXPECT_EQ(msgs->shown.back().text, "Motivo de troca excluído com sucesso.");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM TROCA_MOTIVOS"), 1);
}

} // namespace
