/*
 * Drives the label layout screen for customers and suppliers through its own widgets and handlers,
 * then checks what it shows and what it leaves in CONFIGETIQUETA. The screen's Tag picks the kind:
 * 0 works on customer layouts (TABELA "C") and 1 on supplier layouts ("F"). A typical test seeds
 * rows with Layout, opens a screen with Tela, picks a mode, fills or loads a layout and confirms.
 * Messages land in msgs->shown, and answers to questions must be queued in msgs->script before the
 * action that asks. A stored layout closes the screen, which then deletes itself, so the fixture
 * follows its screens through guarded pointers.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "comum.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/selections/dmpesquisa.h"
#include "backoffice/selections/ui/tabetqconfigclifor.h"

namespace {

using plat::qt::FromQString;
using plat::qt::ToQString;

class TabEtqCliFor : public mvtest::BaseSelecoes {
protected:
    // A QPointer turns null when its screen is destroyed. TearDown can therefore skip the screens
    // that already deleted themselves instead of deleting them twice.
    std::vector<QPointer<TFTabEtqConfigCliFor>> telas;

    void SetUp() override {
        BaseSelecoes::SetUp();
        // Level "3" must be in the cache before a screen opens, as it lets the include button
        // start enabled. ModesNeedALayoutOfTheKind lowers it to "1" to see the buttons withdrawn.
        GravaNivelAcessoCache("FTabEtqConfigCliFor", "3");
    }
    void TearDown() override {
        // The screens were built on the raw pointer of con, so they go before the base class takes
        // down its part.
        for (auto& t : telas)
            if (t) delete t.data();
        BaseSelecoes::TearDown();
    }
    // Tag and code are set between construction and show(), because the screen picks its kind and
    // its opening mode from them when it is shown. An empty code opens it with no mode chosen,
    // while a code opens that layout for change. The events are run so that the queued work of
    // showing is done before the test looks.
    TFTabEtqConfigCliFor* Tela(int tag, const std::string& codigo = {}) {
        auto* t = new TFTabEtqConfigCliFor(nullptr, con.get());
        telas.emplace_back(t);
        t->Tag = tag;
        t->CodEtiq->setText(ToQString(codigo));
        t->show();
        QApplication::processEvents();
        return t;
    }
    // Stores a layout without going through the screen. The fields are kept only as the SELECT
    // built from them, so a screen that loads the layout has to get its field list back from that
    // command. The tests pass an empty list for kind "P", where just the code and the kind of the
    // row matter.
    std::string Layout(const std::string& codigo, const std::string& tabela, const std::vector<std::string>& campos,
                       const std::string& nome = "LAYOUT") {
        etiquetas::TConfigEtiqueta c;
        c.codEtiq = codigo;
        c.nome = nome;
        c.tabela = tabela;
        c.comando = MontaComandoCliFor(campos, tabela);
        etiquetas::IncluiConfigEtiqueta(*con, c);
        return codigo;
    }
    // deleteLater() merely posts an event, and outside a running event loop it would stay pending.
    // Sending the DeferredDelete events here carries out the deletion at once, and the guarded
    // pointer tells whether the screen was among the objects deleted.
    static bool Fechou(QPointer<TFTabEtqConfigCliFor>& t) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return t.isNull();
    }
    // Takes the part before the dot as the table: "CIDADES.CIDADE" gives "CIDADES". A name with no
    // dot is compared whole. An empty list returns true, so the supplier list is checked for
    // emptiness separately.
    static bool TodasDe(const std::vector<std::string>& campos, const std::vector<std::string>& tabelas) {
        for (const std::string& c : campos) {
            const std::string t = c.substr(0, c.find('.'));
            if (std::find(tabelas.begin(), tabelas.end(), t) == tabelas.end()) return false;
        }
        return true;
    }
};

TEST_F(TabEtqCliFor, AvailableFieldsComeFromTheCatalogueOfTheKindsTables) {
    auto* f = Tela(1);
    EXPECT_EQ(FromQString(f->LbCampos->text()), "Campos da tabela FORNECEDOR");
    const auto forn = f->CamposDisponiveis();
    EXPECT_TRUE(TodasDe(forn, {"CIDADES", "FORNECE"}));
    ASSERT_FALSE(forn.empty());
    // rfind with position 0 can match only at the start of the string, so a result of 0 means
    // "begins with".
    EXPECT_EQ(forn.front().rfind("CIDADES.", 0), 0u);  // the cities first
    EXPECT_NE(std::find(forn.begin(), forn.end(), "FORNECE.CODFORNEC"), forn.end());
    EXPECT_NE(std::find(forn.begin(), forn.end(), "CIDADES.CIDADE"), forn.end());

    auto* c = Tela(0);
    EXPECT_EQ(FromQString(c->LbCampos->text()), "Campos da tabela CLIENTE");
    const auto cli = c->CamposDisponiveis();
    EXPECT_TRUE(TodasDe(cli, {"CIDADES", "CLIENTE", "CLIENTECONTATOS"}));
    EXPECT_EQ(cli.back().rfind("CLIENTECONTATOS.", 0), 0u);  // the contacts last
    // Editing is off until a mode is chosen.
    EXPECT_FALSE(c->NomeEtiq->isEnabled());
    EXPECT_FALSE(c->BtOk->isEnabled());
    EXPECT_TRUE(c->BtInc->isEnabled());
}

// Includes a customer layout in an empty table, first refused for its blank name and then stored
// as "001", and afterwards a supplier layout whose code has to follow one of a third kind.
TEST_F(TabEtqCliFor, IncludingStoresTheExactCommandAndTheNextCodeOfAnyKind) {
    auto* t = Tela(0);
    // Taken while the screen is alive: once BtOkClick succeeds the plain pointer t may no longer
    // be used, and only this one can tell that the screen is gone.
    QPointer<TFTabEtqConfigCliFor> vivo(t);
    t->BtIncClick();
    EXPECT_TRUE(t->NomeEtiq->isEnabled());
    EXPECT_FALSE(t->CodEtiq->isEnabled());
    // Defaults of a new layout. They are left untouched here, so the same values must turn up in
    // the stored row further down.
    EXPECT_EQ(FromQString(t->Mascara->text()), "###,##0.00");
    EXPECT_EQ(t->Linha->Value(), 5);
    EXPECT_EQ(t->TamanhoTexto->Value(), 35);
    Escolhe(t->MostraCampos, "CLIENTE.NOME");
    t->BtDirClick();
    Escolhe(t->MostraCampos, "CIDADES.CIDADE");
    t->BtDirClick();
    // Alphabetical place, then the arrows.
    EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"CIDADES.CIDADE", "CLIENTE.NOME"}));
    // With the selection emptied first, CLIENTE.NOME is the one field the arrow acts on, whatever
    // the earlier move left selected.
    t->MostraImp->clearSelection();
    Escolhe(t->MostraImp, "CLIENTE.NOME");
    t->BtSobeClick();
    t->BtSobeClick();  // at the top: nothing
    EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"CLIENTE.NOME", "CIDADES.CIDADE"}));
    const auto disp = t->CamposDisponiveis();
    EXPECT_EQ(std::count(disp.begin(), disp.end(), "CLIENTE.NOME"), 0);

    t->BtOkClick();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Nome da etiqueta não pode ficar em branco !");
    // The refusal must come before anything is written: no row, and no transaction left open
    // behind the message.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 0);
    EXPECT_FALSE(con->InTransaction());

    t->NomeEtiq->setText("ENVELOPE");
    t->BtOkClick();
    EXPECT_TRUE(Fechou(vivo));
    EXPECT_EQ(Valor("SELECT CODETIQ FROM CONFIGETIQUETA"), "001");
    // The columns follow the order set with the arrows, not the alphabetical one. The join to
    // CIDADES is there because a city field was chosen; the supplier layout below has none and
    // gets a plain SELECT. The comparison is exact, down to the leading blank and the trailing one
    // after the join.
    EXPECT_EQ(Valor("SELECT COMANDO FROM CONFIGETIQUETA"),
              " SELECT CLIENTE.NOME,CIDADES.CIDADE FROM CLIENTE LEFT OUTER JOIN CIDADES ON (CLIENTE.CODCIDADE = "
              "CIDADES.CODCIDADE) ");
    // COALESCE tells NULL from empty, and keeps one NULL from turning the whole concatenation into
    // NULL. Read in order, "CNN-" is kind C, no caption, no bar code, a ROTULO stored as an empty
    // string (NULL would show "?") and a NEGRITOCODBARRA left NULL.
    EXPECT_EQ(Valor("SELECT TABELA || USAROTULO || USACODBARRA || COALESCE(ROTULO, '?') || COALESCE(NEGRITOCODBARRA, "
                    "'-') FROM CONFIGETIQUETA"),
              "CNN-");
    EXPECT_EQ(Valor("SELECT NOME || '|' || MASCARA || '|' || LINHA || '|' || COLUNA || '|' || FONTE || '|' || "
                    "TAMANHOTEXTO FROM CONFIGETIQUETA"),
              "ENVELOPE|###,##0.00|5|1|10|35");

    // The next is the highest code of every kind plus one.
    Layout("005", "P", {});
    auto* s = Tela(1);
    s->BtIncClick();
    Escolhe(s->MostraCampos, "FORNECE.NOME");
    s->BtDirClick();
    s->NomeEtiq->setText("FORN");
    s->BtOkClick();
    EXPECT_EQ(Valor("SELECT COMANDO FROM CONFIGETIQUETA WHERE CODETIQ = '006' AND TABELA = 'F'"),
              " SELECT FORNECE.NOME FROM FORNECE");
}

// OK tries the generated command before storing it, so a command the database rejects leaves the
// table as it was and the screen open for correction.
TEST_F(TabEtqCliFor, AFailedTrialStoresNothing) {
    Layout("003", "F", {"FORNECE.NOME"}, "ANTIGO");
    auto* t = Tela(1);
    t->BtIncClick();
    t->NomeEtiq->setText("QUEBRADO");
    // Put straight into the printed list, because the available list offers fields from the
    // catalogue and would not contain this one.
    t->MostraImp->addItem("FORNECE.NAOEXISTE");
    t->BtOkClick();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Os campos selecionados não geram um comando correto.\rVerifique e tente novamente !");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 1);
    EXPECT_TRUE(t->isVisible());

    // Messages pile up in shown, so it is emptied to make index 0 the next one. The name is still
    // filled in, which lets OK get past that check and reach the one for an empty field list.
    msgs->shown.clear();
    t->MostraImp->clear();
    t->BtOkClick();
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Não existe nenhum campo selecionado para a Etiqueta !");
}

// Follows one layout from lookup to change: a code of the other kind is refused, the right one is
// loaded read-only, and the change button then opens it for editing without asking for the code
// again.
TEST_F(TabEtqCliFor, LoadingByCodeShowsTheLayoutAndKeepsItsFieldsOutOfTheAvailableList) {
    Layout("001", "C", {"CLIENTE.NOME", "CIDADES.CIDADE", "CLIENTE.CEP"}, "MALA");
    // The update has no WHERE, so it has to run while 001 is the only row. Layout 002 is inserted
    // afterwards and keeps its own values.
    con->ExecuteDirect("UPDATE CONFIGETIQUETA SET MARGEMLATERAL = 0.25, LARGURA = 3.5, USACODBARRA = 'S', "
                       "CAMPOUSACODBARRA = 2, MODELO = 1, LARGURACODBARRA = 0.02, ALTURACODBARRA = 0.7");
    Layout("002", "F", {"FORNECE.NOME"}, "FORN");
    auto* t = Tela(0);
    t->BtConsClick();
    EXPECT_TRUE(t->Consultado);
    // Code 002 exists, but with TABELA "F". On a customer screen it counts as not registered, and
    // the code box is emptied for another try.
    t->CodEtiq->setText("2");  // a supplier layout
    QTest::keyClick(t->CodEtiq, Qt::Key_Return);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Configuração de etiqueta não cadastrada !");
    EXPECT_TRUE(t->CodEtiq->text().isEmpty());

    t->CodEtiq->setText("1");
    QTest::keyClick(t->CodEtiq, Qt::Key_Return);
    // The typed "1" is filled up with zeros to the three digits used in CODETIQ.
    EXPECT_EQ(FromQString(t->CodEtiq->text()), "001");
    EXPECT_EQ(FromQString(t->NomeEtiq->text()), "MALA");
    // The order is that of the stored command, which is not alphabetical here.
    EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"CLIENTE.NOME", "CIDADES.CIDADE", "CLIENTE.CEP"}));
    const auto disp = t->CamposDisponiveis();
    // CLIENTECONTATOS.NOME is expected to be missing as well, although the layout prints
    // CLIENTE.NOME and not that field.
    for (const char* fora : {"CLIENTE.NOME", "CIDADES.CIDADE", "CLIENTE.CEP", "CLIENTECONTATOS.NOME"})
        EXPECT_EQ(std::count(disp.begin(), disp.end(), fora), 0) << fora;
    EXPECT_NE(std::find(disp.begin(), disp.end(), "CLIENTE.BAIRRO"), disp.end());
    EXPECT_DOUBLE_EQ(t->MargemLateral->Value(), 0.25);
    EXPECT_DOUBLE_EQ(t->Largura->Value(), 3.5);
    EXPECT_TRUE(t->CkUsaCodBarra->isChecked());
    // CAMPOUSACODBARRA counts from zero over the printed fields: 0 is CLIENTE.NOME, 1 is
    // CIDADES.CIDADE and the stored 2 is CLIENTE.CEP.
    EXPECT_EQ(FromQString(t->CbCampos->currentText()), "CLIENTE.CEP");
    EXPECT_EQ(t->Modelo->currentIndex(), 1);
    // Read-only, with change and delete offered.
    EXPECT_FALSE(t->NomeEtiq->isEnabled());
    EXPECT_TRUE(t->BtAlt->isEnabled());
    EXPECT_TRUE(t->BtExc->isEnabled());
    EXPECT_FALSE(t->BtOk->isEnabled());

    // Change of the consulted layout: the arrows reorder it and OK stores it.
    QPointer<TFTabEtqConfigCliFor> vivo(t);
    t->BtAltClick();
    EXPECT_TRUE(t->NomeEtiq->isEnabled());
    t->MostraImp->clearSelection();
    Escolhe(t->MostraImp, "CLIENTE.CEP");
    // CEP is last of NOME, CIDADE, CEP, so moving down changes nothing. One step up then gives
    // NOME, CEP, CIDADE, the order expected in the stored command.
    t->BtDesceClick();  // at the bottom: nothing
    t->BtSobeClick();
    t->BtOkClick();
    EXPECT_TRUE(Fechou(vivo));
    EXPECT_EQ(Valor("SELECT COMANDO FROM CONFIGETIQUETA WHERE CODETIQ = '001'"),
              " SELECT CLIENTE.NOME,CLIENTE.CEP,CIDADES.CIDADE FROM CLIENTE LEFT OUTER JOIN CIDADES ON "
              "(CLIENTE.CODCIDADE = CIDADES.CODCIDADE) ");
    EXPECT_EQ(Valor("SELECT TABELA FROM CONFIGETIQUETA WHERE CODETIQ = '001'"), "C");
}

// The only layout is of kind "P", so for a supplier screen the table counts as empty: change,
// delete and consult are refused, while include still works.
TEST_F(TabEtqCliFor, ModesNeedALayoutOfTheKind) {
    Layout("001", "P", {});
    auto* t = Tela(1);
    for (QPushButton* b : {t->BtAlt, t->BtExc, t->BtCons}) {
        msgs->shown.clear();
        b->click();
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].text, "Não existe nenhum registro na tabela !");
    }
    // F2 does the same as the include button, even with the focus in a list. Once a mode is
    // running, the other modes, the search and the exit are closed until it is confirmed or
    // cancelled.
    QTest::keyClick(t->MostraCampos, Qt::Key_F2);
    EXPECT_EQ(t->Opcao, "I");
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtCons, t->BtPesq, t->BtSair}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(t->BtCancel->isEnabled());

    // The level is lowered while the screen is open. Cancelling works out the buttons again from
    // the cache, so the new level counts at once: looking up and leaving remain, include and
    // delete do not.
    GravaNivelAcessoCache("FTabEtqConfigCliFor", "1");
    t->BtCancelClick();
    EXPECT_EQ(t->Opcao, "");
    EXPECT_FALSE(t->BtInc->isEnabled());
    EXPECT_FALSE(t->BtExc->isEnabled());
    EXPECT_TRUE(t->BtCons->isEnabled());
    EXPECT_TRUE(t->BtPesq->isEnabled());
    EXPECT_TRUE(t->BtSair->isEnabled());
    EXPECT_FALSE(t->NomeEtiq->isEnabled());
}

TEST_F(TabEtqCliFor, DeletingRemovesTheLayoutAndItsFieldSettingsTogether) {
    Layout("001", "F", {"FORNECE.NOME", "FORNECE.CEP"});
    Layout("002", "F", {"FORNECE.NOME"});
    // One field setting for each layout: a delete that forgot to filter by code would take the row
    // of 002 too, and the total of 1 checked below would fail.
    for (const char* sql : {"INSERT INTO CONFIGETIQUETACAMPOS (CODETIQ, CAMPO, ROTULO) VALUES ('001', 'FORNECE.CEP', 'CEP')",
                            "INSERT INTO CONFIGETIQUETACAMPOS (CODETIQ, CAMPO, ROTULO) VALUES ('002', 'FORNECE.NOME', 'N')"})
        con->ExecuteDirect(sql);
    auto* t = Tela(1);
    t->BtExcClick();
    t->CodEtiq->setText("1");
    // The question is asked inside the key handler, so the answer has to be waiting before Enter
    // is sent.
    msgs->script.push_back(plat::MsgButton::Yes);
    QTest::keyClick(t->CodEtiq, Qt::Key_Return);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Deseja excluir o registro ?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA WHERE CODETIQ = '001'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETACAMPOS WHERE CODETIQ = '001'"), 0);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETACAMPOS"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 1);
    // After a delete the screen stays open but empty, with nothing left of the removed layout.
    EXPECT_TRUE(t->CamposImpressos().empty());
    EXPECT_TRUE(t->CodEtiq->text().isEmpty());

    // A consulted layout goes at once; "No" keeps it.
    t->BtCancelClick();
    t->BtConsClick();
    t->CodEtiq->setText("002");
    QTest::keyClick(t->CodEtiq, Qt::Key_Return);
    msgs->script.push_back(plat::MsgButton::No);
    t->BtExcClick();
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CONFIGETIQUETA"), 1);
}

// Goes through the settings group, the help laid over it and the keys that open and close them, on
// a screen opened directly with a code.
TEST_F(TabEtqCliFor, SettingsGroupHelpAndEscape) {
    Layout("004", "C", {"CLIENTE.NOME"});
    auto* t = Tela(0, "4");
    // Shown with a code: change mode on that layout.
    EXPECT_EQ(t->Opcao, "A");
    EXPECT_EQ(FromQString(t->CodEtiq->text()), "004");
    EXPECT_TRUE(t->BtOk->isEnabled());
    EXPECT_FALSE(t->BtInc->isEnabled());
    QTest::keyClick(t->MostraImp, Qt::Key_Home);
    EXPECT_TRUE(t->GbConfig->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row
    // below it, and 8 more is the gap. A group at y 10 with height 100 has bottom 109, which puts
    // the settings at 118.
    EXPECT_EQ(t->GbConfig->y(), t->GbEtiqueta->geometry().bottom() + 1 + 8);
    t->BtAjudaClick();
    EXPECT_TRUE(t->GbAjuda->isVisible());
    EXPECT_EQ(t->GbAjuda->height(), t->GbEtiqueta->height() + t->GbConfig->height() + 12);
    // Escape closes one layer at a time: first the help, then the settings. The screen itself
    // stays open through both.
    QTest::keyClick(t->Fonte, Qt::Key_Escape);
    EXPECT_FALSE(t->GbAjuda->isVisible());
    EXPECT_TRUE(t->GbConfig->isVisible());
    QTest::keyClick(t->Fonte, Qt::Key_Escape);
    EXPECT_FALSE(t->GbConfig->isVisible());
    EXPECT_TRUE(t->isVisible());

    t->BtConfigurarClick();
    t->Mascara->clear();
    t->Fonte->SetValue(8);
    t->CkUsaCodBarra->setChecked(true);
    // isVisibleTo asks whether the bar code group would show if GbConfig did, so the check depends
    // on the check box and not on the state of the windows above.
    EXPECT_TRUE(t->GbCodigoBarra->isVisibleTo(t->GbConfig));
    t->BtOkConfigClick();
    EXPECT_EQ(FromQString(t->Mascara->text()), "###,##0.00");
    // Confirming the settings writes them to the open layout straight away, without the screen's
    // own OK. The mask cleared above is stored as the default one: font "8", bar code "S", then
    // the mask.
    EXPECT_EQ(Valor("SELECT FONTE || USACODBARRA || MASCARA FROM CONFIGETIQUETA WHERE CODETIQ = '004'"), "8S###,##0.00");
}

TEST_F(TabEtqCliFor, SearchFieldSettingsAndDragging) {
    Layout("001", "C", {"CLIENTE.NOME", "CLIENTE.CEP"});
    auto* t = Tela(0);
    std::string pedido;
    // Takes the place of the search window: it notes the kind it was asked for and answers with an
    // unpadded code, which the screen must complete to "001" before loading.
    t->PesquisaEtiqueta = [&](const std::string& tabela) {
        pedido = tabela;
        return std::string("1");
    };
    std::vector<std::pair<std::string, std::string>> configurados;
    t->ConfiguraCampo = [&](const std::string& c, const std::string& campo) { configurados.emplace_back(c, campo); };
    t->BtPesqClick();
    EXPECT_EQ(pedido, "C");
    // A layout found by the search goes directly into change mode, with no separate press of the
    // change button.
    EXPECT_EQ(t->Opcao, "A");
    EXPECT_EQ(FromQString(t->CodEtiq->text()), "001");
    EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"CLIENTE.NOME", "CLIENTE.CEP"}));
    for (QPushButton* b : {t->BtInc, t->BtAlt, t->BtExc, t->BtCons, t->BtPesq}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(t->BtOk->isEnabled());
    EXPECT_TRUE(t->BtCancel->isEnabled());

    Escolhe(t->MostraImp, "CLIENTE.CEP");
    t->Configurarcampo1->trigger();
    ASSERT_EQ(configurados.size(), 1u);
    EXPECT_EQ(configurados[0], (std::pair<std::string, std::string>{"001", "CLIENTE.CEP"}));

    // Dragging the chosen fields onto the other list moves them.
    t->MostraCampos->clearSelection();
    Escolhe(t->MostraCampos, "CLIENTE.BAIRRO");
    // The first argument is the list dropped on and the second the list dragged from. BAIRRO lands
    // ahead of NOME, while NOME and CEP keep their order although it is not alphabetical.
    t->SoltaEm(t->MostraImp, t->MostraCampos);
    EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"CLIENTE.BAIRRO", "CLIENTE.NOME", "CLIENTE.CEP"}));
    t->SoltaEm(t->MostraImp, t->MostraImp);  // within one list: nothing
    EXPECT_EQ(t->CamposImpressos().size(), 3u);
    t->MostraImp->clearSelection();
    // Rows 1 and 2 are NOME and CEP after the drop above. Both must move in a single drag, leaving
    // BAIRRO alone.
    t->MostraImp->item(1)->setSelected(true);
    t->MostraImp->item(2)->setSelected(true);
    t->SoltaEm(t->MostraCampos, t->MostraImp);
    EXPECT_EQ(t->CamposImpressos(), (std::vector<std::string>{"CLIENTE.BAIRRO"}));
    const auto disp = t->CamposDisponiveis();
    EXPECT_NE(std::find(disp.begin(), disp.end(), "CLIENTE.CEP"), disp.end());

    // Moving needs a chosen field; "all" needs none.
    msgs->shown.clear();
    t->MostraCampos->clearSelection();
    t->MostraImp->clearSelection();
    t->BtDirClick();
    t->BtEsqClick();
    t->BtSobeClick();
    ASSERT_EQ(msgs->shown.size(), 3u);
    EXPECT_EQ(msgs->shown[0].text, "Você tem de selecionar um item para poder incluir da Etiqueta !");
    EXPECT_EQ(msgs->shown[1].text, "Você tem de selecionar um item para poder excluir na Etiqueta !");
    EXPECT_EQ(msgs->shown[2].text,
              "Você tem de selecionar um item para poder modificar a ordem dos campos na Etiqueta !");
    // The 1 is CLIENTE.BAIRRO, still in the printed list. Moving everything must therefore give
    // the available fields plus that one.
    const size_t total = t->CamposDisponiveis().size() + 1;
    t->BtDirTodosClick();
    EXPECT_EQ(t->CamposImpressos().size(), total);
    EXPECT_TRUE(t->CamposDisponiveis().empty());
    t->BtEsqTodosClick();
    EXPECT_TRUE(t->CamposImpressos().empty());
}

} // namespace

namespace {

// Opens the screen the way the selections do. MostraTabEtqConfigCliFor() returns the replaceable
// function that shows it, so the test can look at the screen from inside the call instead of
// waiting for a user.
TEST_F(TabEtqCliFor, TheSelectionsOpenItWithTheirKindAndCode) {
    Layout("001", "F", {"FORNECE.NOME"});
    std::string visto;
    auto antes = MostraTabEtqConfigCliFor();
    MostraTabEtqConfigCliFor() = [&](TFTabEtqConfigCliFor& t) {
        // Registering the screen here hands it to TearDown for deletion, as Tela did not create
        // it.
        telas.emplace_back(&t);
        t.show();
        QApplication::processEvents();
        visto = t.Opcao + FromQString(t.CodEtiq->text()) + FromQString(t.LbCampos->text());
    };
    ExecutaTabEtqConfigCliFor(1, "1", con.get());
    // The function is shared by the whole program and the replacement refers to local variables,
    // so the earlier one is put back before the test ends.
    MostraTabEtqConfigCliFor() = antes;
    // Mode "A", code "1" completed to "001", and the caption of the supplier kind, joined in one
    // string.
    EXPECT_EQ(visto, "A001Campos da tabela FORNECEDOR");
    EXPECT_NE(FTabEtqConfigCliFor, nullptr);
}

} // namespace
