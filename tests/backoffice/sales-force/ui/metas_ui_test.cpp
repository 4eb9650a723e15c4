/*
 * Drives three sales-force screens without a display and checks both what they tell the user and
 * what they store. The tests set widgets and call the click and exit handlers directly, then read
 * the last recorded message and query the tables. The fixtures stack: MetasTela supplies the Qt
 * application, the recorded messages and the global connection, and ComissaoTela adds eight goals
 * on top. Answers to confirmation questions must be queued before the call that asks them.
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
#include "backoffice/sales-force/comum.h"
#include "backoffice/sales-force/metas.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/sales-force/ui/fcadmeta.h"

using plat::qt::FromQString;

namespace {

class MetasTela : public mvtest::BaseVendedores {
protected:
    plat::ScopedRecordingMessages msgs;
    void SetUp() override {
        // The platform plugin is chosen while QApplication is being built, so the variable has to
        // be set before that; a value from the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) {
            // QApplication keeps a reference to argc and the argv pointer for as long as it lives,
            // hence the static storage. Later tests in the process find the same object through
            // instance().
            static int argc = 1;
            static char nome[] = "metas";
            static char* argv[] = {nome, nullptr};
            new QApplication(argc, argv);
        }
        BaseVendedores::SetUp();
        TConexao::get().setConexao(con.get());
    }
    // The global holder was given a raw pointer to this fixture's connection, so it is emptied
    // before the fixture and its connection are destroyed.
    void TearDown() override { TConexao::get().setConexao(nullptr); }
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
    d.ValorMaximo->SetValue(1000);
    d.BtOkClick();
    EXPECT_EQ(Ultima(), "Já existe a meta 1 cadastrada com o Valor Máximo informado.");
    // A change that keeps its own value passes.
    d.BtCancelClick();
    d.PExecutaOpcao("A");
    d.CodMeta->setText("1");
    // Leaving the code field is what loads the stored goal.
    d.CodMetaExit();
    EXPECT_DOUBLE_EQ(d.ValorMaximo->Value(), 1000);
    d.BtOkClick();
    EXPECT_EQ(d.Modo(), "");
    d.PExecutaOpcao("E");
    d.CodMeta->setText("1");
    // In mode E the question and the deletion both happen inside CodMetaExit, with no BtOkClick,
    // so the answer has to be waiting beforehand.
    msgs->script.push_back(plat::MsgButton::Yes);  // "Não" is the default: the clerk answers yes
    d.CodMetaExit();
    EXPECT_EQ(Ultima(), "Confirma exclusão desta meta?");
    EXPECT_EQ(msgs->shown.back().defaultButton, plat::MsgButton::No);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM META"), 0);
}

class ComissaoTela : public MetasTela {
protected:
    void SetUp() override {
        MetasTela::SetUp();
        // Goal i gets the maximum 100 * i, so the eight maxima run from 100 to 800 without a
        // repeat.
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
    // The limit is inclusive: 101 was refused, 100 is taken. The next line for goal 3 is therefore
    // a duplicate, whatever its percentage.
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
    // A second salesperson holds the same goals 3 and 7, so a deletion that ignored the
    // salesperson's code would lower the final count of 2.
    metas::InsereTabela(*con, "0002", true, std::nullopt, {{3, 1, 300}, {7, 2, 700}});
    TFCadComMeta d(nullptr, *con);
    d.Prepara({"0001", "ANA"});
    d.PExecutaOpcao("A");
    ASSERT_TRUE(d.FValidaValidade(false));
    ASSERT_TRUE(d.Carregado());
    ASSERT_EQ(d.Linhas().size(), 3u);
    EXPECT_EQ(d.Linhas()[0].codMeta, 3);  // ordered by the maximum
    msgs->answerNoToConfirmations = false;
    msgs->script.assign(2, plat::MsgButton::Yes);  // each removal's question defaults to "Não"
    d.RemoveLinha(3);
    d.RemoveLinha(7);
    d.BtOkClick();
    EXPECT_EQ(d.Modo(), "");
    EXPECT_EQ(Valor("SELECT LIST(CODMETA) FROM METACOMISSAO WHERE CODVENDEDOR = '0001'"), "5");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METACOMISSAO WHERE CODVENDEDOR = '0002'"), 2);
}

} // namespace

#include "backoffice/sales-force/ui/frmcadmetavend.h"

namespace {

class MetaVendedorTela : public MetasTela {};

TEST_F(MetaVendedorTela, CellRulesAndOkReplacesEveryStoredMonth) {
    TClassCadMetaVendDao dao(*con);
    // Stored in calendar order but listed as text: "01/2025" sorts before "02/2024" because the
    // month comes first, so the later month is row 0.
    for (const char* mes : {"02/2024", "01/2025"}) {
        TClassCadMetaVend m;
        m.setCodVendedor("0001");
        m.setMesAno(mes);
        m.setMeta(10);
        m.setBase(100);
        dao.inserir(m);
    }
    TFrmCadMetaVend t(nullptr, con.get());
    EXPECT_EQ(FrmCadMetaVend, &t);
    t.edtCodVendedor->setText("0001");
    t.PCarregaMetas();
    ASSERT_EQ(t.Linhas().size(), 2u);
    EXPECT_EQ(t.Linhas()[0].mesAno, "01/2025");  // text order
    t.PLimpaGrade();
    // While the box is checked a new row takes its base from the edit, which proposes 70; with it
    // cleared the new row gets 100.
    t.cbBaseMeta->setChecked(true);
    EXPECT_EQ(FromQString(t.edtBaseMeta->text()), "70");
    t.BtIncClick();
    EXPECT_DOUBLE_EQ(t.Linhas()[0].base, 70);
    t.cbBaseMeta->setChecked(false);
    t.BtIncClick();
    EXPECT_DOUBLE_EQ(t.Linhas()[1].base, 100);
    // The arguments are row, column and typed text, with column 1 the month and column 2 the goal.
    // A refused text leaves the cell as it was, so 13/2025 does not displace 03/2025.
    t.EntraCelula(0, 1, "03/2025");
    t.EntraCelula(0, 1, "13/2025");
    EXPECT_EQ(Ultima(), "O mês informado não é válido!");
    EXPECT_EQ(t.Linhas()[0].mesAno, "03/2025");
    t.EntraCelula(1, 1, "04/20 5");
    EXPECT_EQ(Ultima(), "Campo incompleto! Informe o mês e o ano no formato MM/AAAA.");
    EXPECT_EQ(t.Linhas()[1].mesAno, "");
    t.EntraCelula(0, 2, "1000000");
    EXPECT_DOUBLE_EQ(t.Linhas()[0].meta, 1000000);
    t.EntraCelula(1, 2, "1000000,01");
    EXPECT_EQ(Ultima(), "Valor superior ao permitido!");
    EXPECT_DOUBLE_EQ(t.Linhas()[1].meta, 0);
    // Row 0 is complete, but row 1 still has no month and a goal of 0, and one such row stops the
    // whole save.
    t.BtOkClick();
    EXPECT_EQ(Ultima(), "O campo Mes/Ano é obrigatório e os campos Meta e Base\r\ndevem ser maior que 0!");
    // A marked unsaved row goes from the grid only.
    t.Marca(1);
    EXPECT_TRUE(t.BtExc->isEnabled());
    EXPECT_FALSE(t.BtOk->isEnabled());
    msgs->script.push_back(plat::MsgButton::Yes);  // "Não" is the default: the clerk answers yes
    t.BtExcClick();
    ASSERT_EQ(t.Linhas().size(), 1u);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METAPORVALOR"), 2);
    t.BtOkClick();
    EXPECT_EQ(Ultima(), "Dados gravados com sucesso!");
    // Saving replaces the stored set with the grid: 02/2024 and 01/2025 are gone because neither
    // was in it.
    EXPECT_EQ(Valor("SELECT LIST(MESANO) FROM METAPORVALOR WHERE CODVENDEDOR = '0001'"), "03/2025");
    ASSERT_EQ(t.Linhas().size(), 1u);
}

} // namespace

namespace {

TEST_F(ComissaoTela, AFailedInsertionShowsTheErrorAndKeepsModeAndLines) {
    // Without its detail table the save must fail; the final count of 0 shows that no METAVENDEDOR
    // row outlives the failure.
    con->ExecuteDirect("DROP TABLE METACOMISSAO");
    TFCadComMeta d(nullptr, *con);
    d.Prepara({"0001", "ANA"});
    d.PExecutaOpcao("I");
    Linha(d, "2", 3);
    d.BtOkClick();
    EXPECT_EQ(Ultima().rfind("Ocorreu um erro durante a gravação da comissão:\r\n", 0), 0u) << Ultima();
    for (const auto& m : msgs->shown) EXPECT_NE(m.text, "Cadastro realizado com sucesso.");
    EXPECT_EQ(d.Modo(), "I");
    EXPECT_EQ(d.Linhas().size(), 1u);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM METAVENDEDOR"), 0);
}

} // namespace
