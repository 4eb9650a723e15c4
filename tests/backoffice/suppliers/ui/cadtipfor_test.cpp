/*
 * Drives the supplier type screen through its button handlers and edits, then checks the TIPOFOR
 * table, the recorded messages and the operation letter. The screen, the global TConexao and the
 * test's own queries share one connection, so saved rows can be counted at once. Access level and
 * rows are put in place before Tela() builds the screen, and the answer to a question is queued
 * before the handler that asks it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "support/testdb.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "support/aplicacao.h"

namespace {

using plat::qt::FromQString;

class TiposFornecedor : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    // Takes the place of message boxes: shown keeps the texts and script supplies the answers, so
    // no dialog waits for a clerk.
    plat::ScopedRecordingMessages msgs;
    int beeps = 0;

    void SetUp() override {
        // Comes first because Qt allows no widget before its application object exists.
        mvtest::AplicacaoDeTeste("ui_suppliers_ui_test");
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        GravaNivelAcessoCache("CadTipFor", "3");
        // Beep() gives a reference to a replaceable hook, so a test can count the beeps instead of
        // sounding them.
        TCadTipFor::Beep() = [this] { ++beeps; };
    }
    void TearDown() override {
        LimpaNivelAcessoCache();
        TConexao::get().setConexao(nullptr);
    }
    std::unique_ptr<TCadTipFor> Tela() {
        auto t = std::make_unique<TCadTipFor>(nullptr, con.get());
        t->show();
        // Lets the events queued by show() run, so a test starts from a settled screen.
        QApplication::processEvents();
        return t;
    }
    // Reads the first column of the first row with no check for an empty result. That suits
    // COUNT(*), which gives one row even on an empty table.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(TiposFornecedor, IncludeProposesTheNextCodeAndSaves) {
    auto t = Tela();
    t->BtIncClick();
    EXPECT_EQ(FromQString(t->CodTipo->text()), "001");
    t->DescTipo->setText("DISTRIBUIDOR");
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TIPOFOR WHERE CODTIPO = '001' AND DESCTIPO = 'DISTRIBUIDOR'"), 1);
    // A save keeps the inclusion mode and proposes the following code: 001 is stored, so 002 comes
    // up.
    EXPECT_EQ(t->Operacao(), "I");
    EXPECT_EQ(FromQString(t->CodTipo->text()), "002");
    // A one-digit code is read as three digits: "1" is already there.
    t->CodTipo->setText("1");
    t->DescTipo->setText("OUTRO");
    t->BtOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Código já Cadastrado !");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TIPOFOR"), 1);
}

TEST_F(TiposFornecedor, ATypeInUseIsNeverDeleted) {
    con->ExecuteDirect("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('001', 'FABRICANTE')");
    con->ExecuteDirect("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('002', 'ATACADO')");
    con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CODTIPO) VALUES ('000001', 'ACME', '001')");
    auto t = Tela();
    t->BtExcClick();
    // "1" is read as '001', the type supplier 000001 uses. The refusal comes without a question,
    // so no answer is queued.
    t->CodTipo->setText("1");
    t->BtOkClick();
    EXPECT_EQ(msgs->shown.back().text,
              "Existe um ou mais fornecedor(es) associado(s) a este tipo.\rA exclusão não será permitida.");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TIPOFOR"), 2);
    // Queued first, because the question is asked and answered inside BtOkClick.
    msgs->script.push_back(plat::MsgButton::Yes);
    t->CodTipo->setText("2");
    t->BtOkClick();
    EXPECT_EQ(msgs->shown.back().text, "Confirma Exclusão deste Tipo de Fornecedor ?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TIPOFOR"), 1);
    EXPECT_EQ(t->Operacao(), "E");
}

TEST_F(TiposFornecedor, ConsultNavigatesAndWrapsWithABeep) {
    con->ExecuteDirect("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('001', 'FABRICANTE')");
    con->ExecuteDirect("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('002', 'ATACADO')");
    auto t = Tela();
    t->BtConsClick();
    t->CodTipo->setText("2");
    ASSERT_TRUE(t->CodTipoExit2());
    EXPECT_EQ(FromQString(t->DescTipo->text()), "ATACADO");
    EXPECT_TRUE(t->BtProx->isEnabled());
    // The screen stands on 002, the last of two rows, so going forward wraps to 001 with the first
    // beep; going back from 001 wraps to 002 with the second.
    t->BtProxClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(FromQString(t->CodTipo->text()), "001");
    t->BtAntClick();
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(FromQString(t->CodTipo->text()), "002");
    // Not cadastrado, blank and invalid codes.
    t->BtCancClick();
    t->BtConsClick();
    t->CodTipo->setText("9");
    EXPECT_FALSE(t->CodTipoExit2());
    EXPECT_EQ(msgs->shown.back().text, "Código não cadastrado !");
    t->CodTipo->setText("a");
    EXPECT_FALSE(t->CodTipoExit2());
    EXPECT_EQ(msgs->shown.back().text, "Código inválido !");
}

TEST_F(TiposFornecedor, SearchGridFindsTheNearestDescriptionAndChangesIt) {
    con->ExecuteDirect("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('001', 'FABRICANTE')");
    con->ExecuteDirect("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES ('002', 'ATACADO')");
    auto t = Tela();
    t->BtPesqClick();
    // A typed letter moves the grid by description, not by code: "F" lands on FABRICANTE, which is
    // 001.
    t->GridTipoForTecla("F");
    EXPECT_EQ(t->TipoFor().FieldByName("CODTIPO").AsString(), "001");
    QTest::keyClick(t->GridTipoFor, Qt::Key_Return);
    EXPECT_EQ(FromQString(t->CodTipo->text()), "001");
    EXPECT_FALSE(t->BtInc->isEnabled());
    EXPECT_TRUE(t->BtAlt->isEnabled());
    t->BtAltClick();
    t->DescTipo->setText("INDUSTRIA");
    t->BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM TIPOFOR WHERE CODTIPO = '001' AND DESCTIPO = 'INDUSTRIA'"), 1);
    // An alteration begun from the search returns to the search, not to a fresh alteration.
    EXPECT_EQ(t->Operacao(), "P");
}

TEST_F(TiposFornecedor, LevelOneConsultsOnlyAndEmptyTableMessages) {
    // Replaces the level 3 of SetUp, and does so before Tela() because the button states are
    // checked on the new screen.
    GravaNivelAcessoCache("CadTipFor", "1");
    auto t = Tela();
    EXPECT_FALSE(t->BtInc->isEnabled());
    EXPECT_FALSE(t->BtAlt->isEnabled());
    EXPECT_FALSE(t->BtExc->isEnabled());
    EXPECT_TRUE(t->BtCons->isEnabled());
    t->BtConsClick();
    EXPECT_EQ(msgs->shown.back().text, "Não existe nenhum tipo de fornecedor cadastrado !");
    // The button is disabled, but its handler is called directly and still reports the empty
    // table. Its text differs from the consultation's by the blank before the "!".
    t->BtAltClick();
    EXPECT_EQ(msgs->shown.back().text, "Não existe nenhum tipo de fornecedor cadastrado!");
}

} // namespace
