/*
 * Checks the screen that chooses and orders the columns of a listing, through its lists, buttons,
 * keys and the VARCOREL rows it stores. The fixture replaces those rows with a known set, loads
 * the default choice and publishes the table in TabVarCorel before a test opens the screen. Tests
 * act on the two lists, then compare the lists with Estado, which turns the stored rows into one
 * string. The last tests follow the stored choice into the listing grids.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "comum.h"
#include "platform/text/text.h"
#include "backoffice/selections/ui/colunasconsulta.h"
#include "backoffice/selections/ui/configvendas.h"

namespace {

using plat::qt::FromQString;

// Holds the column table that TabVarCorel points to, so the table must outlive the screen;
// TearDown keeps that order.
class ConfigVendas : public mvtest::BaseSelecoes {
protected:
    std::unique_ptr<TTabelaVarCorel> tab;

    void SetUp() override {
        BaseSelecoes::SetUp();
        // This flag is global, so a value left by an earlier test is cleared before it is checked
        // again.
        PadraoVarCorelAlterado = false;
        con->ExecuteDirect("DELETE FROM VARCOREL");
        Linha("FFILTROCL", "CLIENTE", "NOME", "Nome", 0, "S");
        Linha("FFILTROCL", "CLIENTE", "CODCLIENTE", "Código", 1, "S");
        // Columns outside the default carry PADRAO N and position 999, after the default positions
        // 0 and 1.
        Linha("FFILTROCL", "CLIENTECONTATOS", "NOME", "Contato", 999, "N");
        Linha("FFILTROCL", "CIDADES", "CIDADE", "Cidade", 999, "N");
        Linha("FFILTROCL", "CLIENTE", "FONE", "Telefone", 999, "N");
        // A row of another form, there to show that work on FFILTROCL leaves it unchanged.
        Linha("FFILTROFO", "FORNECE", "NOME", "Nome", 0, "S");
        NomeFormVarCorel = "FFILTROCL";
        tab = std::make_unique<TTabelaVarCorel>(*con, "FFILTROCL", "NOMEFORM='FFILTROCL'");
        // The rows were inserted with SELECIONADO N; once the default is loaded and the screen
        // opened, Nome and Código read S.
        CarregaPadraoVarCorel(*tab);
        TabVarCorel = tab.get();
    }
    void TearDown() override {
        // The screen goes first, while its table and the shared connection are still valid.
        if (FConfigVendas) delete FConfigVendas;
        TabVarCorel = nullptr;
        BaseSelecoes::TearDown();
    }
    void Linha(const char* form, const char* t, const char* c, const char* d, int ordPad, const char* padrao) {
        plat::db::Query q(*con);
        // The parameter O feeds both ORDPAD and ORDEM, so the two positions start equal and a
        // later difference comes from the screen.
        q.SetSQL("INSERT INTO VARCOREL (NOMEFORM, TABELA, CAMPO, DESCRICAO, ORDPAD, ORDEM, PADRAO, SELECIONADO, TAMANHO) "
                 "VALUES (:F, :T, :C, :D, :O, :O, :P, 'N', 10)");
        q.ParamByName("F").AsString(form);
        q.ParamByName("T").AsString(t);
        q.ParamByName("C").AsString(c);
        q.ParamByName("D").AsString(d);
        q.ParamByName("O").AsInteger(ordPad);
        q.ParamByName("P").AsString(padrao);
        q.ExecSQL();
    }
    // The caller does not free the screen: closing it does, or else TearDown through
    // FConfigVendas. Pending events are run so that work queued while opening is finished on
    // return.
    TFConfigVendas* Tela() {
        auto* t = new TFConfigVendas;
        t->show();
        QApplication::processEvents();
        return t;
    }
    // "campo:ORDPAD/ORDEM/PADRAO/SELECIONADO" of the screen's rows, by table and field.
    std::string Estado(const char* form = "FFILTROCL") {
        plat::db::Query q(*con);
        q.SetSQL("SELECT TABELA, CAMPO, ORDPAD, ORDEM, PADRAO, SELECIONADO FROM VARCOREL WHERE NOMEFORM = :F "
                 "ORDER BY TABELA, CAMPO");
        q.ParamByName("F").AsString(form);
        std::string s;
        // A row becomes CLIENTE.NOME:0/0/S/S and a space, so expected strings end in a space too.
        // Names are trimmed of padding, and an empty SELECIONADO leaves nothing after the last
        // slash.
        for (q.Open(); !q.Eof(); q.Next())
            s += plat::Trim(q.Fields(0).AsString()) + "." + plat::Trim(q.Fields(1).AsString()) + ":" +
                 q.Fields(2).AsString() + "/" + q.Fields(3).AsString() + "/" + q.Fields(4).AsString() + "/" +
                 q.Fields(5).AsString() + " ";
        return s;
    }
};

TEST_F(ConfigVendas, OpensWithAllCaptionsSortedAndTheDefaultChosen) {
    auto* t = Tela();
    // Contato comes before Código because the expected order compares characters by code, where ó
    // follows n and o; a dictionary order would reverse the two.
    EXPECT_EQ(Itens(t->LbCampos), (std::vector<std::string>{"Cidade", "Contato", "Código", "Nome", "Telefone"}));
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Nome", "Código"}));
    EXPECT_EQ(t->LbCampos->currentRow(), 0);
    EXPECT_EQ(FromQString(t->LbFiltro->text()), "NOMEFORM='FFILTROCL'");
    EXPECT_EQ(Estado(), "CIDADES.CIDADE:999/999/N/N CLIENTE.CODCLIENTE:1/1/S/S CLIENTE.FONE:999/999/N/N "
                        "CLIENTE.NOME:0/0/S/S CLIENTECONTATOS.NOME:999/999/N/N ");
    EXPECT_EQ(Estado("FFILTROFO"), "FORNECE.NOME:0/0/S/N ");
    EXPECT_TRUE(msgs->shown.empty());
}

// Builds the order Nome, Contato, Código and makes it the default, which stores positions 0, 1 and
// 2 in both ORDPAD and ORDEM.
TEST_F(ConfigVendas, DefaultOfThreeColumnsIsStoredInTheirOrder) {
    auto* t = Tela();
    Escolhe(t->LbCampos, "Contato");  // a table name longer than seven characters
    t->BtAdicionaClick();
    Escolhe(t->LbSelecionados, "Contato");
    // Contato was added at the end, at position 2; one step up puts it at 1 and pushes Código to
    // 2.
    t->BtMoveCimaClick();
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Nome", "Contato", "Código"}));
    t->CheckPad->click();
    EXPECT_TRUE(PadraoVarCorelAlterado);
    EXPECT_EQ(Estado(), "CIDADES.CIDADE:999/999/N/N CLIENTE.CODCLIENTE:2/2/S/S CLIENTE.FONE:999/999/N/N "
                        "CLIENTE.NOME:0/0/S/S CLIENTECONTATOS.NOME:1/1/S/S ");
    // Adding now first clears the box, which stores the list as it stood.
    Escolhe(t->LbCampos, "Telefone");
    t->BtAdicionaClick();
    EXPECT_FALSE(t->CheckPad->isChecked());
    // Telefone is marked S but keeps 999 and PADRAO N: the default was stored before it joined the
    // list.
    EXPECT_EQ(Estado(), "CIDADES.CIDADE:999/999/N/N CLIENTE.CODCLIENTE:2/2/S/S CLIENTE.FONE:999/999/N/S "
                        "CLIENTE.NOME:0/0/S/S CLIENTECONTATOS.NOME:1/1/S/S ");
    EXPECT_TRUE(msgs->shown.empty());
}

// Runs the refused actions one after another on the same screen, then removes columns until the
// last one is refused.
TEST_F(ConfigVendas, WarningsLeaveTheListsAsTheyWere) {
    auto* t = Tela();
    Escolhe(t->LbCampos, "Nome");
    t->BtAdicionaClick();  // already chosen: nothing, silently
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Nome", "Código"}));

    struct Caso {
        std::function<void()> acao;
        std::string mensagem;
    };
    // The first three actions need both lists without a selection; the last two select their own
    // row.
    t->LbCampos->clearSelection();
    t->LbSelecionados->clearSelection();
    const std::vector<Caso> casos = {
        {[t] { t->BtAdicionaClick(); }, "Não hã nenhum item selecionado !"},
        {[t] { t->BtDevolveClick(); }, "Não hã nenhum item selecionado !"},
        {[t] { t->BtMoveBaixoClick(); }, "Não há itens selecionados"},
        {[this, t] { Escolhe(t->LbSelecionados, "Código"); t->BtMoveBaixoClick(); }, "Este é o último campo !"},
        {[this, t] { Escolhe(t->LbSelecionados, "Nome"); t->BtMoveCimaClick(); }, "Este é o primeiro campo !"},
    };
    for (const auto& c : casos) {
        // Emptied for each case so that one action must give exactly one box.
        msgs->shown.clear();
        c.acao();
        ASSERT_EQ(msgs->shown.size(), 1u) << c.mensagem;
        EXPECT_EQ(msgs->shown[0].text, c.mensagem);
    }
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Nome", "Código"}));

    msgs->shown.clear();
    Escolhe(t->LbSelecionados, "Código");
    t->BtDevolveClick();
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Nome"}));
    // Removing a column blanks its SELECIONADO instead of writing N.
    EXPECT_EQ(Valor("SELECT SELECIONADO FROM VARCOREL WHERE CAMPO = 'CODCLIENTE'"), "");
    Escolhe(t->LbSelecionados, "Nome");
    t->BtDevolveClick();
    // A single box also shows that removing Código, just before, was silent.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Atenção, pelo menos um campo deverá estar selecionado.");
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Nome"}));
}

// Starts from Nome and Código, adds Cidade and removes Nome, and expects OK to store the remaining
// two as chosen without touching the default.
TEST_F(ConfigVendas, KeysAddRemoveAndOkMarksTheListAtHand) {
    auto* t = Tela();
    Escolhe(t->LbCampos, "Cidade");
    QTest::keyClick(t->LbCampos, Qt::Key_Delete);  // adds
    Escolhe(t->LbSelecionados, "Nome");
    QTest::keyClick(t->LbSelecionados, Qt::Key_Insert);  // removes
    EXPECT_EQ(Itens(t->LbSelecionados), (std::vector<std::string>{"Código", "Cidade"}));
    // QPointer turns null when the object is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<TFConfigVendas> vivo(t);
    QTest::keyClick(t->LbSelecionados, Qt::Key_Escape);  // OK
    // ORDEM follows the list, Código 0 and Cidade 1, and the removed Nome gets 999; ORDPAD and
    // PADRAO keep their old values.
    EXPECT_EQ(Estado(), "CIDADES.CIDADE:999/1/N/S CLIENTE.CODCLIENTE:1/0/S/S CLIENTE.FONE:999/999/N/ "
                        "CLIENTE.NOME:0/999/S/ CLIENTECONTATOS.NOME:999/999/N/ ");
    EXPECT_FALSE(PadraoVarCorelAlterado);
    // The closed screen is destroyed when its deferred deletion is delivered, which no event loop
    // does here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    EXPECT_EQ(FConfigVendas, nullptr);
    // The listing now follows the chosen columns in their order.
    TGradeConsulta g;
    // The true argument asks for the chosen columns; the grid test further down passes false and
    // gets the default ones.
    ASSERT_TRUE(MontaColunasConsulta(g, true, *tab));
    ASSERT_EQ(g.colunas.size(), 2u);
    EXPECT_EQ(g.colunas[0].descricao, "Código");
    EXPECT_EQ(g.colunas[1].descricao, "Cidade");
}

TEST_F(ConfigVendas, AScreenWithoutRowsWarnsAndCloses) {
    TTabelaVarCorel vazia(*con, "FFILTROXX");
    // vazia is destroyed before TearDown runs, so the screen using it has to be gone by the end of
    // the test.
    TabVarCorel = &vazia;
    QPointer<TFConfigVendas> t(Tela());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text,
              "Não há registros na tabela de configuração de consultas e relatórios\r(VarCoRel) para a opção "
              "NOMEFORM = 'FFILTROXX'.\rUtilize o suporte da Jix para auxiliá-lo nesta configuração.");
    // The closing is left to the event loop, so its events run first and the deferred deletion
    // after them.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(t.isNull());
}

TEST_F(ConfigVendas, WithoutADefaultTheListStartsEmptyAndOkMarksNothing) {
    // With PADRAO N throughout and positions such as 500 and 1499, no column counts as default and
    // the chosen list starts empty.
    con->ExecuteDirect("UPDATE VARCOREL SET PADRAO = 'N', ORDPAD = ORDPAD + 500 WHERE NOMEFORM = 'FFILTROCL'");
    auto* t = Tela();
    EXPECT_TRUE(Itens(t->LbSelecionados).empty());
    t->CheckPad->click();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Atenção, pelo menos um campo é necessário.!");
    // OK is still accepted with an empty list, and no row ends up marked S.
    t->BtOKClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VARCOREL WHERE SELECIONADO = 'S'"), 0);
}

} // namespace

namespace {

// Opens the screen through ExecutaConfigVendas, as a selection does, on a table other than the one
// the fixture published.
TEST_F(ConfigVendas, TheSelectionsOpenItOnTheirTable) {
    TTabelaVarCorel fo(*con, "FFILTROFO");
    // The 40 must not survive: the screen starts from the default and OK writes position 0 back.
    con->ExecuteDirect("UPDATE VARCOREL SET ORDEM = 40 WHERE NOMEFORM = 'FFILTROFO'");
    std::vector<std::string> vistos;
    // The hook outlives this test and its lambda refers to a local, so the former one is put back
    // afterwards.
    auto antes = MostraConfigVendas();
    // Stands in for showing the screen: it records the chosen list and presses OK, so the call
    // below returns by itself.
    MostraConfigVendas() = [&](TFConfigVendas& t) {
        t.show();
        QApplication::processEvents();
        vistos = Itens(t.LbSelecionados);
        t.BtOKClick();
    };
    ExecutaConfigVendas(fo);
    MostraConfigVendas() = antes;
    EXPECT_EQ(TabVarCorel, &fo);
    EXPECT_EQ(NomeFormVarCorel, "FFILTROFO");
    EXPECT_EQ(vistos, (std::vector<std::string>{"Nome"}));
    EXPECT_EQ(RegVarCorel[0].TABELA, "FORNECE");
    EXPECT_EQ(Estado("FFILTROFO"), "FORNECE.NOME:0/0/S/S ");
}

} // namespace


namespace {

// Builds the columns of three table widgets from the default choice, then shows rows prepared in a
// TGradeConsulta on the same widgets.
TEST_F(ConfigVendas, TheListingGridsTakeTheColumnsWidthsAndDescriptions) {
    // A size of 0 must keep the column in the grid, where its data is still found, but hide it.
    con->ExecuteDirect("UPDATE VARCOREL SET TAMANHO = 0 WHERE CAMPO = 'CODCLIENTE'");
    QTableWidget grade, totais, descricao;
    ASSERT_TRUE(MontaColunasConsulta(&grade, &totais, &descricao, false, *tab));
    ASSERT_EQ(grade.columnCount(), 2);
    EXPECT_EQ(FromQString(grade.horizontalHeaderItem(0)->text()), "Nome");
    // The column's TAMANHO of 10 comes out as 80 pixels.
    EXPECT_EQ(grade.columnWidth(0), 80);
    EXPECT_FALSE(grade.isColumnHidden(0));
    EXPECT_TRUE(grade.isColumnHidden(1));  // no width
    EXPECT_TRUE(totais.isColumnHidden(1));
    EXPECT_EQ(FromQString(totais.item(0, 0)->text()), "0");
    ASSERT_EQ(descricao.columnCount(), 11);
    ASSERT_EQ(descricao.rowCount(), 2);
    // Each column is described by a row of its own; in row 1 the cells checked hold the field, its
    // position and its caption.
    EXPECT_EQ(FromQString(descricao.item(1, 1)->text()), "CODCLIENTE");
    EXPECT_EQ(FromQString(descricao.item(1, 2)->text()), "1");
    EXPECT_EQ(FromQString(descricao.item(1, 9)->text()), "Código");

    TGradeConsulta g;
    MontaColunasConsulta(g, false, *tab);
    // The blank last row must not reach the grid, so one row is expected there.
    g.linhas = {{"ANA", "00000001"}, {"", ""}};
    FinalizaColunasConsulta(g);
    MostraGradeConsulta(g, &grade, &totais, &descricao);
    ASSERT_EQ(grade.rowCount(), 1);
    EXPECT_EQ(FromQString(grade.item(0, 1)->text()), "00000001");
    // The total read 0 when the columns were built; after the finished grid is shown, the name
    // column has no total.
    EXPECT_EQ(FromQString(totais.item(0, 0)->text()), "");
}

} // namespace
