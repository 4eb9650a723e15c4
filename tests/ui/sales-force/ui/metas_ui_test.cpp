/*
 * Drives the goal and seller-commission screens without a window: each test sets the edits and
 * calls the screens' own handlers, then judges the outcome by the last recorded message, the
 * screen's mode and the rows left in the database. MetasTela prepares an offscreen application, a
 * message recorder and the global connection; ComissaoTela adds eight goals on top. A refused save
 * keeps the screen in its mode, so a test corrects one field and confirms again on the same
 * record.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "core/conexao.h"
#include "platform/data/rowset.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "ui/sales-force/comum.h"
#include "ui/sales-force/metas.h"
#include "ui/sales-force/ui/fcadcommeta.h"
#include "ui/sales-force/ui/fcadmeta.h"

using plat::qt::FromQString;

namespace {

class MetasTela : public mvtest::BaseVendedores {
protected:
    plat::ScopedRecordingMessages msgs;
    void SetUp() override {
        // Qt chooses its platform plugin while QApplication is constructed, so the variable has to
        // be set first. A value already in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and uses argv for its whole life, so these
            // are static. The object outlives the test that made it and later tests reuse it.
            static int argc = 1;
            static char nome[] = "metas";
            static char* argv[] = {nome, nullptr};
            new QApplication(argc, argv);
        }
        BaseVendedores::SetUp();
        // The global holds a plain pointer to the fixture's connection, which is why TearDown sets
        // it back to null.
        TConexao::get().setConexao(con.get());
    }
    void TearDown() override { TConexao::get().setConexao(nullptr); }
    // Only the latest message is seen, and an empty text means none was shown.
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
};

TEST_F(MetasTela, GoalsProposeTheNextNumberAndRefuseADuplicateMaximum) {
    TFCadMeta d(nullptr, *con);
    d.AbreLista();
    d.PExecutaOpcao("I");
    EXPECT_EQ(FromQString(d.CodMeta->text()), "1");
    d.ValorMaximo->SetValue(0);
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Valor máximo não pode ser menor ou igual a zero.");
    d.ValorMaximo->SetValue(1000);
    d.BtOkClick();
    EXPECT_EQ(d.Modo(), "");
    EXPECT_EQ(d.Lista().RecordCount(), 1);
    d.PExecutaOpcao("I");
    EXPECT_EQ(FromQString(d.CodMeta->text()), "2");
    // Repeats the maximum of goal 1 under the proposed number 2, so the refusal has to name goal
    // 1.
    d.ValorMaximo->SetValue(1000);
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Já existe a meta 1 cadastrada com o Valor Máximo informado.");
    // A change that keeps its own value passes.
    d.BtCancelClick();
    d.PExecutaOpcao("A");
    d.CodMeta->setText("1");
    // setText does not move the focus, so the exit handler that loads the goal is called by hand.
    d.CodMetaExit();
    EXPECT_DOUBLE_EQ(d.ValorMaximo->Value(), 1000);
    d.BtOkClick();
    EXPECT_EQ(d.Modo(), "");
    d.PExecutaOpcao("E");
    d.CodMeta->setText("1");
    // In mode "E" leaving the code field is enough to ask and delete; no BtOkClick follows, and
    // the count of 0 shows the recorded question was taken as a yes.
    d.CodMetaExit();
    EXPECT_EQ(Ultima(), "Confirma exclusão desta meta?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM META"), 0);
}

class ComissaoTela : public MetasTela {
protected:
    void SetUp() override {
        MetasTela::SetUp();
        // Goal i has the maximum 100 * i, so goal 3 stands for 300 and goal 7 for 700.
        for (int i = 1; i <= 8; ++i)
            Exec("INSERT INTO META (CODMETA, VALORMAX) VALUES (" + std::to_string(i) + ", " + std::to_string(100 * i) + ")");
    }
    void Linha(TFCadComMeta& d, const char* meta, double comissao) {
        d.edtMeta->setText(meta);
        d.Comissao->SetValue(comissao);
        d.AdicionaLinha();
    }
};

TEST_F(ComissaoTela, DefaultTableThenMonthTableAndTheirRefusals) {
    TFCadComMeta d(nullptr, *con);
    d.Prepara({"0001", "ANA"});
    EXPECT_EQ(FromQString(d.lblNomeVend->text()), "Vendedor: 0001 - ANA");
    d.PExecutaOpcao("I");
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Comissão deve ter ao menos uma meta cadastrada.");
    Linha(d, "3", 101);
    EXPECT_EQ(Ultima(), "Comissão não pode ser maior que 100%.");
    // 100 is the highest commission accepted. The next call, for the same goal, proves this line
    // was kept, since it is refused as a repeat.
    Linha(d, "3", 100);
    Linha(d, "3", 5);
    EXPECT_EQ(Ultima(), "A meta 3 já foi informada para essa comissão.");
    Linha(d, "7", 2);
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Cadastro realizado com sucesso.");
    EXPECT_EQ(Valor("SELECT PADRAO FROM METAVENDEDOR WHERE CODVENDEDOR = '0001'"), "1");
    EXPECT_EQ(Valor("SELECT DATAVALIDADE FROM METAVENDEDOR WHERE CODVENDEDOR = '0001'").empty(), true);
    // A second default table is refused.
    d.PExecutaOpcao("I");
    Linha(d, "1", 1);
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Já existe uma comissão padrão cadastrada.");
    // A month table.
    d.chbComisPadrao->setChecked(false);
    d.MesValidade->SetValue("13/2024");
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Data de validade inválida.");
    d.MesValidade->SetValue("02/2025");
    d.BtOkClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METAVENDEDOR WHERE CODVENDEDOR = '0001'"), 2);
    d.PExecutaOpcao("I");
    d.chbComisPadrao->setChecked(false);
    d.MesValidade->SetValue("02/2025");
    Linha(d, "1", 1);
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Já existe comissão cadastrada para a validade informada.");
}

TEST_F(ComissaoTela, ChangeRemovesExactlyTheDroppedGoals) {
    metas::InsereTabela(*con, "0001", true, std::nullopt, {{3, 1, 300}, {7, 2, 700}, {5, 3, 500}});
    // The second seller has the same goals 3 and 7 that are removed from the first, so a delete
    // not limited to one seller would show in the last count.
    metas::InsereTabela(*con, "0002", true, std::nullopt, {{3, 1, 300}, {7, 2, 700}});
    TFCadComMeta d(nullptr, *con);
    d.Prepara({"0001", "ANA"});
    d.PExecutaOpcao("A");
    // Loads the seller's table. The assertions stop the test here on failure, because the lines
    // below index the loaded list.
    ASSERT_TRUE(d.FValidaValidade(false));
    ASSERT_TRUE(d.Carregado());
    ASSERT_EQ(d.Linhas().size(), 3u);
    EXPECT_EQ(d.Linhas()[0].codMeta, 3);  // ordered by the maximum
    msgs->answerNoToConfirmations = false;
    d.RemoveLinha(3);
    d.RemoveLinha(7);
    d.BtOkClick();
    EXPECT_EQ(d.Modo(), "");
    EXPECT_EQ(Valor("SELECT LIST(CODMETA) FROM METACOMISSAO WHERE CODVENDEDOR = '0001'"), "5");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METACOMISSAO WHERE CODVENDEDOR = '0002'"), 2);
}

} // namespace
