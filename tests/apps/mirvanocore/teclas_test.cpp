// The clerk's keys on the registries inside the main window, offscreen at 1366 x 768, each screen
// opened from the main window's menu as the program opens it: a key pressed in a screen acts on that
// screen first (Alt+S is its "&Sair", never the main window's), Ctrl+F4 starts no mode, and the main
// window's own exit asks before it throws away an inclusion typed on a screen; an Alt key is never
// text, a close the screen does not name asks, a question that deletes has "Não" as its default, and
// the first key after a box acts. No button ends the program: every button of every screen pressed
// once, and the column settings' OK from both selections.
#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QTimerEvent>
#include <QShortcut>
#include <QScrollArea>

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "backoffice/accounts/planocontas.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "backoffice/registration/ui/cadastropadrao.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/registries/ui/registrobase.h"
#include "backoffice/selections/ui/configvendas.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrofo.h"
#include "backoffice/selections/ui/selestatus.h"
#include "backoffice/registration/ui/cadcid.h"
#include <cstring>
#include "backoffice/customer-satellites/ficha/ui/fcadcliefoto.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "backoffice/suppliers/ui/cadtipfor.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/text/text.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/qt/qttext.h"
#include "platform/qt/aolado.h"
#include "platform/qt/atalhos.h"
#include "platform/text/text.h"
#include "abretela.h"
#include "support/geometria.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using plat::qt::FromQString;

QApplication& AppDasTeclas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_teclas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Teclas : public SessaoDemo {
protected:
    std::unique_ptr<TMenuPrin> menu;

    void SetUp() override {
        AppDasTeclas();
        SessaoDemo::SetUp();
        con->ExecuteDirect("insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BONS PAGADORES')");
        menu = std::make_unique<TMenuPrin>();
        InstalaModulosMirvanoCore(*menu);
        menu->resize(1366, 768);
        menu->show();
        QApplication::setActiveWindow(menu.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        msgs->script.assign(3, plat::MsgButton::Yes);
        menu.reset();
        QApplication::processEvents();
        SessaoDemo::TearDown();
    }

    // A key as the display sends it: to the main window's window, where the focus is.
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(menu->windowHandle(), tecla, mods);
        QApplication::processEvents();
    }

    // A press alone, as the display sends it: its release comes apart (or never, when it goes to a
    // box or a search the press opened). Every press of a test goes through here, as every press of
    // the display comes from the event loop.
    void Pressiona(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyPress(menu->windowHandle(), tecla, mods);
        QApplication::processEvents();
    }
    void Solta(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyRelease(menu->windowHandle(), tecla, mods);
        QApplication::processEvents();
    }

    // The status registry from the menu, an inclusion started by its button and a description typed.
    TFRegistro* StatusEmInclusao(const char* descricao) {
        auto* tela = dynamic_cast<TFRegistro*>(mvtest::AbreTela(*menu, {}, "mnStatusClientes"));
        if (!tela) return nullptr;
        tela->BtInc->click();
        QApplication::processEvents();
        auto* d = tela->findChild<QLineEdit*>("Descricao");
        d->setFocus();
        QTest::keyClicks(d, descricao);
        return tela;
    }

    std::string Linhas() {
        plat::db::Query q(*con);
        q.SetSQL("select count(*) from CLASCLI");
        q.Open();
        return q.Fields(0).AsString();
    }
};

// Ctrl+F4 in a registry, with an inclusion typed and at rest: no mode starts (F4 is "Exclusão"), the
// typing stays, nothing is deleted. Alt+S is the registry's own "&Sair", never the main window's:
// the registry closes as a click on its "Sair" closes it, the program runs on; while the screen's
// "Sair" is off, Alt+S does nothing at all.
TEST_F(Teclas, AltSAndCtrlF4InARegistryNeverEndTheProgramNorChangeItsMode) {
    QPointer<TFRegistro> tela = StatusEmInclusao("BONS CLIENTES");
    ASSERT_TRUE(tela);
    auto* descricao = tela->findChild<QLineEdit*>("Descricao");
    ASSERT_TRUE(descricao->hasFocus());

    Tecla(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->Modo(), "I");
    EXPECT_EQ(FromQString(descricao->text()), "BONS CLIENTES");

    // A screen whose "Sair" is off owns Alt+S all the same: the key does nothing.
    tela->BtSair->setEnabled(false);
    Tecla(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_TRUE(tela);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(tela->Modo(), "I");
    EXPECT_EQ(FromQString(descricao->text()), "BONS CLIENTES");
    tela->BtSair->setEnabled(true);

    // At rest, a record on view by its code: Ctrl+F4 starts no "Exclusão".
    tela->BtCancelar->click();
    tela->BtCons->click();
    QApplication::processEvents();
    QLineEdit* codigo = dynamic_cast<TFCadastroPadrao&>(*tela).Codigo;
    ASSERT_TRUE(codigo->hasFocus());
    QTest::keyClicks(codigo, "001");
    QTest::keyClick(codigo, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(FromQString(descricao->text()), "BONS PAGADORES");
    const std::string modo = tela->Modo();
    Tecla(Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->Modo(), modo);
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(Linhas(), "1");

    Tecla(Qt::Key_S, Qt::AltModifier);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(!tela || !tela->isVisible());
    EXPECT_TRUE(menu->MDI->subWindowList().isEmpty());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(Linhas(), "1");
}

// The main window's exit, by its menu, by Alt+S from the main window and by closing it, asks before
// it throws away the inclusion typed on a registry ("Não" the default); answered no, everything
// stays; answered yes, the program ends.
TEST_F(Teclas, TheMainWindowsExitAsksBeforeItThrowsAwayAnInclusion) {
    QPointer<TFRegistro> tela = StatusEmInclusao("BONS CLIENTES");
    ASSERT_TRUE(tela);
    auto* descricao = tela->findChild<QLineEdit*>("Descricao");
    QAction* sair = menu->findChild<QAction*>("mnSair");
    ASSERT_TRUE(sair);

    const std::vector<std::pair<const char*, std::function<void()>>> saidas = {
        {"menu", [&] { sair->trigger(); }},
        {"fechar", [&] { menu->close(); }},
    };
    for (const auto& [como, sai] : saidas) {
        msgs->Clear();
        msgs->script = {plat::MsgButton::No};
        sai();
        QApplication::processEvents();
        ASSERT_EQ(msgs->shown.size(), 1u) << como;
        const plat::MessageRequest& m = msgs->shown.front();
        EXPECT_NE(m.text.find("inclusão não gravada"), std::string::npos) << como << ": " << m.text;
        EXPECT_NE(m.text.find("Cadastro de Status de Clientes"), std::string::npos) << como << ": " << m.text;
        EXPECT_EQ(m.defaultButton, plat::MsgButton::No) << como;
        EXPECT_TRUE(menu->isVisible()) << como;
        ASSERT_TRUE(tela) << como;
        EXPECT_EQ(tela->Modo(), "I") << como;
        EXPECT_EQ(FromQString(descricao->text()), "BONS CLIENTES") << como;
    }

    msgs->Clear();
    msgs->script = {plat::MsgButton::Yes};
    sair->trigger();
    QApplication::processEvents();
    EXPECT_EQ(msgs->shown.size(), 1u);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(Linhas(), "1");
}

// With nothing typed the exit asks nothing.
TEST_F(Teclas, TheMainWindowsExitAsksNothingWithoutAnOpenInclusion) {
    ASSERT_TRUE(mvtest::AbreTela(*menu, {}, "mnStatusClientes"));
    menu->findChild<QAction*>("mnSair")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_FALSE(menu->isVisible());
}

// A control a clerk types or chooses in.
bool Campo(const QWidget* w) {
    return w && (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                 qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
                 qobject_cast<const QTextEdit*>(w));
}

// True when `b` stands right after a field: the control before it in its layout's row, or, on a
// form placed by coordinates, a field whose right edge is a few pixels left of it on its line.
bool AoLadoDeCampo(QAbstractButton* b) {
    QWidget* pai = b->parentWidget();
    if (!pai) return false;
    std::function<int(QLayout*)> procura = [&](QLayout* l) -> int {
        if (!l) return -1;
        if (const int i = l->indexOf(b); i >= 0) {
            if (auto* g = qobject_cast<QGridLayout*>(l)) {
                int linha = 0, coluna = 0, linhas = 0, colunas = 0;
                g->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
                for (int c = coluna - 1; c >= 0; --c)
                    if (QLayoutItem* it = g->itemAtPosition(linha, c); it && it->widget())
                        return Campo(it->widget()) ? 1 : 0;
                return 0;
            }
            QLayoutItem* antes = i > 0 ? l->itemAt(i - 1) : nullptr;
            return qobject_cast<QBoxLayout*>(l) && antes && Campo(antes->widget()) ? 1 : 0;
        }
        for (int k = 0; k < l->count(); ++k)
            if (const int r = procura(l->itemAt(k)->layout()); r >= 0) return r;
        return -1;
    };
    if (const int r = procura(pai->layout()); r >= 0) return r == 1;
    const QRect g = b->geometry();
    for (QWidget* w : pai->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect c = w->geometry();
        if (w != b && Campo(w) && g.left() - c.right() >= 0 && g.left() - c.right() <= 16 && c.top() < g.bottom() &&
            g.top() < c.bottom())
            return true;
    }
    return false;
}

// Every button that takes no focus, on every screen of the main window's menus (inside the main
// window, as the program opens them): its key is named in its hint, and a shortcut of its own is
// owned by nothing else on its screen (a shared key would only move between its owners).
TEST_F(Teclas, EveryButtonThatTakesNoFocusHasAKeyNamedInItsHint) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    std::vector<std::string> sem;
    int vistos = 0;
    auto mede = [&](QWidget* janela) {
        QWidget* tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>()) {
            if (b->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(b->parentWidget()) ||
                qobject_cast<QAbstractItemView*>(b->parentWidget()))
                continue;
            // A button its screen never shows has nothing to answer (a page out of view still counts).
            bool escondido = false;
            for (QWidget* w = b; w && w != tela; w = w->parentWidget())
                if (w->isHidden() && !qobject_cast<QStackedWidget*>(w->parentWidget())) escondido = true;
            if (escondido) continue;
            // A look-up's "..." and a help's "?" beside a field are buttons beside a field whatever
            // the screen made them: one that takes the focus is where Enter through the fields stops
            // and presses it.
            if (b->focusPolicy() != Qt::NoFocus) {
                const QString texto = QString(b->text()).remove(QLatin1Char('&')).trimmed();
                if ((texto == QLatin1String("...") || texto == QLatin1String("?")) && AoLadoDeCampo(b))
                    sem.push_back(mvtest::Nome(tela) + "/" + FromQString(b->objectName()) + " \"" +
                                  FromQString(b->text()) + "\": recebe o foco");
                continue;
            }
            ++vistos;
            const std::string nome = mvtest::Nome(tela) + "/" + FromQString(b->objectName()) + " \"" + FromQString(b->text()) + "\" " + b->metaObject()->className() + " em " + b->parentWidget()->metaObject()->className();
            const QString tecla = plat::qt::TeclaAoLado(b);
            if (tecla.isEmpty()) {
                sem.push_back(nome + ": sem tecla");
                continue;
            }
            if (!b->toolTip().contains(tecla)) sem.push_back(nome + ": dica sem a tecla " + FromQString(tecla));
            if (auto* atalho = b->findChild<QShortcut*>("atalhoAoLado")) {
                const auto donos = plat::qt::DonosDaTecla(tela, atalho->key());
                if (donos.size() != 1) sem.push_back(nome + ": " + FromQString(tecla) + " tem " + std::to_string(donos.size()) + " donos");
            }
        }
    };
    {
        mvtest::TPercursoTelas percurso(*menu, mede);
        percurso.respondePesquisa = true;
        percurso.EntradasDoMenu();
        percurso.JanelasDoCliente(*con);
        percurso.JanelasVizinhas(*con);
    }
    EXPECT_GT(vistos, 13);
    for (const auto& s : sem) ADD_FAILURE() << s;
}

// The Alt keys a screen names, each with how many times: every letter its captions underline
// (buttons, labels of fields, group boxes, tabs), enabled or not, on view or not, and the Alt keys of
// its buttons and shortcuts (the customer's postcode buttons on a page not on view).
std::map<int, int> VezesAltDaTela(QWidget* tela) {
    std::map<int, int> vezes;
    auto junta = [&](const QKeySequence& k) {
        if (k.count() == 1 && k[0].keyboardModifiers() == Qt::AltModifier) ++vezes[k[0].key()];
    };
    for (QAbstractButton* b : tela->findChildren<QAbstractButton*>()) {
        junta(QKeySequence::mnemonic(b->text()));
        junta(b->shortcut());
    }
    for (QLabel* l : tela->findChildren<QLabel*>())
        if (l->buddy()) junta(QKeySequence::mnemonic(l->text()));
    for (QGroupBox* g : tela->findChildren<QGroupBox*>()) junta(QKeySequence::mnemonic(g->title()));
    for (QTabBar* t : tela->findChildren<QTabBar*>())
        for (int i = 0; i < t->count(); ++i) junta(QKeySequence::mnemonic(t->tabText(i)));
    for (QShortcut* a : tela->findChildren<QShortcut*>())
        for (const QKeySequence& k : a->keys()) junta(k);
    return vezes;
}

std::set<int> TeclasAltDaTela(QWidget* tela) {
    std::set<int> teclas;
    for (const auto& [tecla, n] : VezesAltDaTela(tela)) teclas.insert(tecla);
    return teclas;
}

// The customer screen's buttons beside a field with an Alt key of their own (the postcode buttons,
// the country's "+"): no caption of the screen underlines that letter, on any page, nor does another
// shortcut take it, so the key names one thing wherever the clerk is.
TEST_F(Teclas, TheCustomersButtonsBesideAFieldHaveAltKeysNoCaptionTakes) {
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnFCadClie");
    ASSERT_TRUE(tela);
    // Every Alt key the screen names, with how many times.
    std::map<int, int> vezes = VezesAltDaTela(tela);
    int vistos = 0;
    for (QShortcut* a : tela->findChildren<QShortcut*>("atalhoAoLado")) {
        ++vistos;
        const std::string dono = FromQString(a->parent()->objectName());
        std::string usadas;
        for (const auto& [tecla, n] : vezes) usadas += FromQString(QKeySequence(tecla).toString()) + " ";
        EXPECT_EQ(vezes[a->key()[0].key()], 1) << dono << " " << FromQString(a->key().toString()) << "; usadas: " << usadas;
    }
    EXPECT_GE(vistos, 5);
    mvtest::FechaTela(msgs, tela);
}

// "Complementares" of the customer screen: Alt+N opens "Cond. e Formas de Pag." inside the page as it
// was, the page no wider and every button of it on view in it, until the panel closes.
TEST_F(Teclas, TheCustomersTermsAndFormsPanelOpensInsideItsPage) {
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(tela->window());
    Tecla(Qt::Key_F2);
    auto* abas = tela->findChild<QTabWidget*>("PageCliente");
    QWidget* pagina = tela->findChild<QWidget*>("Complet");
    auto* painel = tela->findChild<QWidget*>("GbPrazoForma");
    ASSERT_TRUE(abas && pagina && painel);
    abas->setCurrentWidget(pagina);
    QApplication::processEvents();
    tela->findChild<QLineEdit*>("CodClasCli")->setFocus();
    QApplication::processEvents();
    const int largura = pagina->width();
    auto* rolagem = tela->findChild<QScrollArea*>("RolagemCliente");
    const int conteudo = rolagem && rolagem->widget() ? rolagem->widget()->width() : 0;
    Tecla(Qt::Key_N, Qt::AltModifier);
    // The mnemonic presses its button as a click held a moment: that moment ends now.
    for (QPointer<QAbstractButton> b : tela->findChildren<QAbstractButton*>())
        for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(b.data())) {
            if (!b || !b->isDown()) break;
            QTimerEvent solta(t.timerId);
            QApplication::sendEvent(b, &solta);
        }
    QApplication::processEvents();
    std::string donos;
    for (QObject* o : plat::qt::DonosDaTecla(tela, QKeySequence(Qt::ALT | Qt::Key_N)))
        donos += FromQString(o->objectName()) + " ";
    ASSERT_TRUE(painel->isVisible()) << "Alt+N: " << donos << "; foco " << (QApplication::focusWidget() ? FromQString(QApplication::focusWidget()->objectName()) : std::string());
    EXPECT_EQ(pagina->width(), largura);
    if (rolagem && rolagem->widget()) {
        EXPECT_EQ(rolagem->widget()->width(), conteudo);
    }
    const QRect area = pagina->rect();
    for (QPushButton* b : pagina->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_TRUE(area.contains(QRect(b->mapTo(pagina, QPoint(0, 0)), b->size())))
            << FromQString(b->objectName()) << " fora da página";
    }
    // Nothing of the page, the panel's lists and buttons included, cut by its box or over another.
    QWidget* janela = tela->parentWidget() && qobject_cast<QMdiSubWindow*>(tela->parentWidget()) ? tela->parentWidget()
                                                                                                  : tela.data();
    for (const std::string& f : mvtest::VerificaGeometria::Falhas(*janela, "FCadClie")) ADD_FAILURE() << f;
    Tecla(Qt::Key_Escape);
    EXPECT_FALSE(painel->isVisible());
    EXPECT_EQ(pagina->width(), largura);
    mvtest::FechaTela(msgs, tela);
}

// Whether an owner of the key on the screen acts on it: enabled and on view (a shortcut through the
// control it belongs to, a label through the control it focuses, a tab bar through its tab).
bool Age(QWidget* tela, QObject* dono, const QKeySequence& tecla) {
    QWidget* w = qobject_cast<QWidget*>(dono);
    if (auto* a = qobject_cast<QShortcut*>(dono)) {
        if (!a->isEnabled()) return false;
        w = qobject_cast<QWidget*>(a->parent());
    }
    if (auto* a = qobject_cast<QAction*>(dono); a && !a->isEnabled()) return false;
    if (auto* l = qobject_cast<QLabel*>(dono)) w = l->buddy();
    if (w && (!w->isEnabled() || !(w == tela || w->isVisibleTo(tela)))) return false;
    if (auto* t = qobject_cast<QTabBar*>(dono)) {
        bool aba = false;
        for (int i = 0; i < t->count(); ++i)
            aba |= t->isTabEnabled(i) && t->isTabVisible(i) && QKeySequence::mnemonic(t->tabText(i)) == tecla;
        return aba;
    }
    return true;
}

// Whether a control of the screen, enabled and on view, acts on the key.
bool AlguemAge(QWidget* tela, const QKeySequence& tecla) {
    for (QObject* dono : plat::qt::DonosDaTecla(tela, tecla))
        if (Age(tela, dono, tecla)) return true;
    return false;
}

// Each Alt key that more than one enabled control on view of the screen answers, with its owners:
// Qt gives such a key to none of them, each press only moves the focus between them.
std::vector<std::string> LetrasRepetidas(QWidget* tela) {
    std::vector<std::string> repetidas;
    for (const int k : TeclasAltDaTela(tela)) {
        const QKeySequence tecla(Qt::AltModifier | static_cast<Qt::Key>(k));
        std::string donos;
        int n = 0;
        for (QObject* dono : plat::qt::DonosDaTecla(tela, tecla)) {
            if (!Age(tela, dono, tecla)) continue;
            ++n;
            QString texto;
            if (auto* b = qobject_cast<QAbstractButton*>(dono)) texto = b->text();
            else if (auto* l = qobject_cast<QLabel*>(dono)) texto = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(dono)) texto = g->title();
            else if (auto* t = qobject_cast<QTabBar*>(dono)) {
                for (int i = 0; i < t->count(); ++i)
                    if (QKeySequence::mnemonic(t->tabText(i)) == tecla) texto = t->tabText(i);
            }
            donos += " " + FromQString(dono->objectName()) + (texto.isEmpty() ? "" : " \"" + FromQString(texto) + "\"");
        }
        if (n > 1) repetidas.push_back(FromQString(tecla.toString()) + ":" + donos);
    }
    return repetidas;
}

// The field the clerk types into: the one with the focus when it takes letters, else the first one
// the keyboard reaches that does.
QLineEdit* CampoDeTexto(QWidget* tela) {
    auto aceita = [tela](QWidget* w) -> QLineEdit* {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e || !tela->isAncestorOf(e) || !e->isVisible() || !e->isEnabled() || e->isReadOnly() ||
            !e->inputMask().isEmpty() || e->validator() || e->echoMode() != QLineEdit::Normal)
            return nullptr;
        return e;
    };
    if (QLineEdit* e = aceita(QApplication::focusWidget())) return e;
    for (QLineEdit* e : tela->findChildren<QLineEdit*>())
        if (aceita(e) && (e->focusPolicy() & Qt::TabFocus)) return e;
    return nullptr;
}

// The first field of the screen that takes `texto` typed into it (or pasted, with `cola`): a field
// that refuses it (a taxpayer number takes no letters) is left as it was.
QLineEdit* CampoQueAceita(QWidget* tela, const QString& texto, const std::function<void(QLineEdit*)>& cola = {}) {
    auto tenta = [&](QLineEdit* e) {
        if (!e || !tela->isAncestorOf(e) || !e->isVisible() || !e->isEnabled() || e->isReadOnly() ||
            !(e->focusPolicy() & Qt::TabFocus))
            return false;
        e->setFocus();
        const QString antes = e->text();
        if (cola) cola(e);
        else QTest::keyClicks(e, texto);
        return e->text() != antes && e->text().contains(texto);
    };
    if (auto* e = CampoDeTexto(tela); tenta(e)) return e;
    for (QLineEdit* e : tela->findChildren<QLineEdit*>())
        if (tenta(e)) return e;
    return nullptr;
}

// Every screen of the main window's menus and the windows they open, an operation started by its
// "Inclusão" where it has one (so its fields take typing and its mode buttons are off): every Alt key
// the screen names that no enabled control on view owns, sent as the display sends it with the focus
// in a field, leaves the field as it was: a key with Alt is never text, a greyed mnemonic or the key
// of a button on a page not on view does nothing.
TEST_F(Teclas, AnAltKeyNoControlOnViewTakesIsNeverTextInAField) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    std::vector<std::string> falhas;
    std::set<std::string> medidas;
    int teclas = 0;
    auto mede = [&](QWidget* janela) {
        QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        const std::string nome = mvtest::Nome(tela);
        if (auto* inc = tela->findChild<QAbstractButton*>("BtInc"); inc && inc->isEnabled() && inc->isVisibleTo(tela)) {
            inc->click();
            QApplication::processEvents();
        }
        for (const int k : TeclasAltDaTela(tela)) {
            if (!tela || !tela->isVisible()) return;
            const QKeySequence tecla(Qt::AltModifier | static_cast<Qt::Key>(k));
            if (AlguemAge(tela, tecla)) continue;
            QApplication::setActiveWindow(tela->window());
            QPointer<QLineEdit> campo = CampoDeTexto(tela);
            if (!campo) return;
            campo->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            campo->deselect();
            campo->end(false);
            const QString antes = campo->text();
            QTest::keyClick(tela->window()->windowHandle(), static_cast<Qt::Key>(k), Qt::AltModifier);
            QApplication::processEvents();
            // The main window's own menu answers a key no screen owns: it is closed unused.
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            ++teclas;
            medidas.insert(nome);
            const std::string onde = nome + " " + FromQString(tecla.toString()) + " em " +
                                     (campo ? FromQString(campo->objectName()) : std::string("?"));
            if (!campo) falhas.push_back(onde + ": o campo sumiu");
            else if (campo->text() != antes)
                falhas.push_back(onde + ": \"" + FromQString(antes) + "\" virou \"" + FromQString(campo->text()) + "\"");
        }
    };
    {
        mvtest::TPercursoTelas percurso(*menu, mede);
        percurso.respondePesquisa = true;
        percurso.EntradasDoMenu();
        percurso.JanelasDoCliente(*con);
        percurso.Abre("FAutAbast", [] { AbreFAutAbast(); });
        percurso.Abre("TFCadComMeta", [this] {
            auto* t = new TFCadComMeta(nullptr, *con);
            t->setAttribute(Qt::WA_DeleteOnClose);
            t->Prepara({"0001", "ANA"});
            t->show();
        });
    }
    std::string lista;
    for (const auto& m : medidas) lista += m + " ";
    std::cout << "Telas medidas: " << lista << "\n";
    // The customer screen's greyed mode buttons and its postcode buttons on the pages not on view.
    EXPECT_EQ(medidas.count("FCadClie"), 1u);
    EXPECT_GT(medidas.size(), 10u);
    EXPECT_GT(teclas, 50);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// Every screen of the main window's menus and every window they and their buttons open, inside the
// main window as the program opens them, at rest, in an inclusion and in an alteration, on every
// page of their tabs: no two enabled controls on view underline one letter (a label's counts for
// the control it focuses; group boxes and tabs count), so Alt and a letter always reaches its one
// control, and Alt+S is "Sair" wherever a screen has one.
TEST_F(Teclas, NoTwoControlsOnViewShareAnAltKey) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    std::vector<std::string> falhas;
    std::set<std::string> medidas;
    mvtest::TPercursoTelas* percurso = nullptr;
    auto confere = [&](QWidget* tela, const std::string& onde) {
        auto junta = [&](const std::string& pagina) {
            for (const auto& r : LetrasRepetidas(tela)) falhas.push_back(onde + pagina + ": " + r);
            // Alt+S is the screen's "Sair" where it has one on view.
            for (QAbstractButton* b : tela->findChildren<QAbstractButton*>())
                if (QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Sair") && b->isVisibleTo(tela) &&
                    b->isEnabled() && QKeySequence::mnemonic(b->text()) != QKeySequence(Qt::AltModifier | Qt::Key_S))
                    falhas.push_back(onde + pagina + ": " + FromQString(b->objectName()) + " \"" + FromQString(b->text()) +
                                     "\" sem Alt+S");
        };
        junta("");
        for (QTabWidget* abas : tela->findChildren<QTabWidget*>()) {
            if (!abas->isVisibleTo(tela)) continue;
            const int atual = abas->currentIndex();
            for (int i = 0; i < abas->count(); ++i) {
                if (i == atual || !abas->isTabVisible(i) || !abas->isTabEnabled(i)) continue;
                abas->setCurrentIndex(i);
                QApplication::processEvents();
                junta("/" + FromQString(abas->tabText(i)));
            }
            abas->setCurrentIndex(atual);
            QApplication::processEvents();
        }
    };
    auto mede = [&](QWidget* janela) {
        QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        const std::string nome = mvtest::Nome(tela) + (percurso->botao.empty() ? "" : " (" + percurso->botao + ")");
        medidas.insert(mvtest::Nome(tela));
        confere(tela, nome);
        if (!percurso->botao.empty()) return;  // a screen as one of its buttons left it
        for (const char* modo : {"BtInc", "BtAlt"}) {
            auto* b = tela ? tela->findChild<QAbstractButton*>(modo) : nullptr;
            if (!b || !b->isEnabled() || !b->isVisibleTo(tela)) continue;
            b->click();
            QApplication::processEvents();
            if (!tela) return;
            confere(tela, nome + (std::string(modo) == "BtInc" ? " em inclusão" : " em alteração"));
            for (QAbstractButton* c : tela->findChildren<QAbstractButton*>())
                if (c->isVisibleTo(tela) && c->isEnabled() && QString(c->text()).remove(QLatin1Char('&')) == QLatin1String("Cancelar")) {
                    msgs->script.assign(3, plat::MsgButton::Yes);
                    c->click();
                    QApplication::processEvents();
                    msgs->script.clear();
                    break;
                }
        }
    };
    {
        mvtest::TPercursoTelas p(*menu, mede);
        percurso = &p;
        p.respondePesquisa = true;
        p.pressionaBotoes = true;
        // Two levels: the windows a press opens are walked too; a third would press the print
        // prompt's "Imprimir" of the listings, with no printer set up for the tests.
        p.Caminhada().niveis = 2;
        // The screens and the windows their buttons open, each at rest and in its modes (above).
        p.EntradasDoMenu();
        p.JanelasDoCliente(*con);
        p.JanelasVizinhas(*con);
    }
    std::string lista;
    for (const auto& m : medidas) lista += m + " ";
    std::cout << "Telas medidas: " << lista << "\n";
    for (const char* tela : {"FCadClie", "FCdForne", "FFiltroFo", "FFiltroCl", "CadTipFor", "FPesqCliente"})
        EXPECT_EQ(medidas.count(tela), 1u) << tela;
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The supplier selection, as the supplier screen's "Se&leção" opens it: Alt+S, as the display sends
// it, is its "&Sair" and closes it, the supplier screen and the program staying.
TEST_F(Teclas, AltSClosesTheSupplierSelection) {
    QPointer<QWidget> fornecedores = mvtest::AbreTela(*menu, {}, "mnFCdForne");
    ASSERT_TRUE(fornecedores);
    auto* selecao = fornecedores->findChild<QPushButton*>("BtSelecao");
    ASSERT_TRUE(selecao && selecao->isEnabled());
    bool aberta = false, fechou = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || aberta) return;
        aberta = true;
        EXPECT_EQ(mvtest::Nome(d), "FFiltroFo");
        QApplication::setActiveWindow(d);
        QTest::keyClick(d->windowHandle(), Qt::Key_S, Qt::AltModifier);
        QApplication::processEvents();
        // A button's mnemonic presses it and lets it go a moment later, when it clicks: that
        // moment's timer is delivered here at once, as the event loop would deliver it.
        auto* sair = d->findChild<QPushButton*>("BtSair");
        EXPECT_TRUE(sair && sair->isDown());
        if (!sair) return d->reject();
        QPointer<QPushButton> vivo(sair);
        for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(sair)) {
            if (!vivo || !vivo->isDown()) break;
            QTimerEvent solta(t.timerId);
            QApplication::sendEvent(sair, &solta);
        }
        QApplication::processEvents();
        fechou = !d || !d->isVisible();
        if (d && d->isVisible()) d->reject();
    });
    vigia.start();
    selecao->click();
    vigia.stop();
    EXPECT_TRUE(aberta);
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(fornecedores && fornecedores->isVisible());
    EXPECT_TRUE(menu->isVisible());
    mvtest::FechaTela(msgs, fornecedores);
}

// Every registry with an inclusion typed, opened as the program opens it inside the main window: a
// close its rules do not name (Ctrl+W as the display sends it, the child window's close button) asks
// before it drops the typing, "Não" the default; answered so, the screen stays with what was typed;
// answered yes, it closes. Its own "Sair" keeps its rules (the supplier's asks its own question, the
// others close).
TEST_F(Teclas, ACloseTheScreenDoesNotNameAsksBeforeItDropsAnInclusion) {
    const std::vector<std::pair<std::string, std::function<void()>>> telas = {
        {"mnFCadClie", {}}, {"mnFCdForne", {}}, {"mnVendedores", {}}, {"mnTransportadoras", {}},
        {"mnFabricantes", {}}, {"mnSegmentos", {}}, {"mnStatusClientes", {}}, {"mnPrazos", {}},
        {"mnPracas", {}}, {"mnCidades", {}}, {"mnPaises", {}}, {"mnOperadorasCel", {}},
        {"mnContasCaixa", {}}, {"mnPlanoContas", {}}, {"FAutAbast", [] { AbreFAutAbast(); }},
        // The supplier types, as the supplier screen's button opens them.
        {"CadTipFor", [this] {
             mvtest::AbreTela(*menu, {}, "mnFCdForne");
             TFCdForne::AbreTiposFornecedor()();
         }},
    };
    // The chart of accounts takes an account once the branch has its mask.
    MascaraContabil = "#.#.##";
    struct SemMascara {
        ~SemMascara() { MascaraContabil.clear(); }
    } semMascara;
    for (const auto& [nome, abre] : telas) {
        SCOPED_TRACE(nome);
        msgs->Clear();
        QPointer<QWidget> tela;
        if (abre) {
            abre();
            QApplication::processEvents();
            QMdiSubWindow* s = menu->MDI->activeSubWindow();
            tela = s ? s->widget() : nullptr;
        } else {
            tela = mvtest::AbreTela(*menu, {}, nome);
        }
        ASSERT_TRUE(tela);
        auto* edicao = dynamic_cast<TTelaComEdicao*>(tela.data());
        ASSERT_TRUE(edicao);
        auto* janela = qobject_cast<QMdiSubWindow*>(tela->parentWidget());
        ASSERT_TRUE(janela);
        QApplication::setActiveWindow(menu.get());
        QTest::mouseClick(tela->findChild<QAbstractButton*>("BtInc"), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(edicao->EdicaoAberta().empty()) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
        // Typed into the first field that takes it (a taxpayer number takes no letters).
        QPointer<QLineEdit> campo = CampoQueAceita(tela, "TEXTO");
        ASSERT_TRUE(campo);
        const QString digitado = campo->text();

        const std::vector<std::pair<const char*, std::function<void()>>> fechos = {
            {"Ctrl+W", [&] { Tecla(Qt::Key_W, Qt::ControlModifier); }},
            {"botão de fechar", [&] { janela->close(); }},
        };
        for (const auto& [como, fecha] : fechos) {
            msgs->Clear();
            fecha();
            QApplication::processEvents();
            ASSERT_TRUE(tela) << como;
            EXPECT_TRUE(tela->isVisible()) << como;
            ASSERT_EQ(msgs->shown.size(), 1u) << como;
            EXPECT_EQ(msgs->shown.front().defaultButton, plat::MsgButton::No) << como << ": " << msgs->shown.front().text;
            EXPECT_FALSE(edicao->EdicaoAberta().empty()) << como;
            ASSERT_TRUE(campo) << como;
            EXPECT_EQ(campo->text(), digitado) << como;
        }
        msgs->Clear();
        msgs->script = {plat::MsgButton::Yes};
        Tecla(Qt::Key_W, Qt::ControlModifier);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(msgs->shown.size(), 1u);
        EXPECT_TRUE(!tela || !tela->isVisible());
        mvtest::FechaTela(msgs, tela);
        for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
    }

    // The doctors, a window of its own over the main one: its close button asks the same.
    bool viu = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || viu) return;
        viu = true;
        vigia.stop();
        auto* edicao = dynamic_cast<TTelaComEdicao*>(d);
        ASSERT_TRUE(edicao);
        QTest::mouseClick(d->findChild<QAbstractButton*>("BtInc"), Qt::LeftButton);
        QLineEdit* campo = CampoDeTexto(d);
        ASSERT_TRUE(campo);
        campo->setFocus();
        QTest::keyClicks(campo, "TEXTO");
        msgs->Clear();
        d->close();
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown.front().defaultButton, plat::MsgButton::No) << msgs->shown.front().text;
        EXPECT_EQ(FromQString(campo->text()), "TEXTO");
        msgs->Clear();
        msgs->script = {plat::MsgButton::Yes};
        d->close();
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(msgs->shown.size(), 1u);
        if (d->isVisible()) d->done(QDialog::Rejected);
    });
    vigia.start();
    menu->findChild<QAction*>("mnMedicos")->trigger();
    vigia.stop();
    EXPECT_TRUE(viu);
}

// A registry's own "Sair" in an inclusion closes it as its rules say: asked nothing.
TEST_F(Teclas, TheRegistrysOwnSairClosesAnInclusionUnasked) {
    QPointer<TFRegistro> tela = StatusEmInclusao("BONS CLIENTES");
    ASSERT_TRUE(tela);
    QTest::mouseClick(tela->BtSair, Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_TRUE(!tela || !tela->isVisible());
    EXPECT_TRUE(menu->MDI->subWindowList().isEmpty());
}

// Right after a box or a search closes, the first key acts on the screen, as the display sends it:
// the release of the key that opened the box went to the box, and the screen never saw it.
TEST_F(Teclas, TheFirstKeyAfterABoxOrASearchActsOnTheScreen) {
    const std::string aborta = "Deseja realmente abortar esta operação?";
    auto conta = [this](const std::string& texto) {
        int n = 0;
        for (const auto& m : msgs->shown) n += m.text == texto;
        return n;
    };
    auto cliente = [this]() -> TFCadClie* {
        auto* t = dynamic_cast<TFCadClie*>(mvtest::AbreTela(*menu, {}, "mnFCadClie"));
        if (t) QApplication::setActiveWindow(menu.get());
        return t;
    };
    {
        SCOPED_TRACE("Esc depois da pergunta de saída do programa respondida Não");
        QPointer<TFCadClie> t = cliente();
        ASSERT_TRUE(t);
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        t->Nome->setFocus();
        QTest::keyClicks(t->Nome, "MARIA");
        QApplication::processEvents();
        // Alt+F4: the Alt reaches the screen, the window manager closes the main window, and the
        // Alt's release goes to the question.
        Pressiona(Qt::Key_Alt);
        msgs->Clear();
        msgs->script = {plat::MsgButton::No};
        menu->close();
        QApplication::processEvents();
        ASSERT_EQ(msgs->shown.size(), 1u);
        ASSERT_TRUE(menu->isVisible());
        msgs->script = {plat::MsgButton::No};
        Pressiona(Qt::Key_Escape);
        Solta(Qt::Key_Escape);
        EXPECT_EQ(conta(aborta), 1);
        mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
    }
    {
        SCOPED_TRACE("F3 depois da pergunta de abandono respondida Sim");
        QPointer<TFCadClie> t = cliente();
        ASSERT_TRUE(t);
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        t->Nome->setFocus();
        QApplication::processEvents();
        msgs->Clear();
        msgs->script = {plat::MsgButton::Yes};
        Pressiona(Qt::Key_Escape);
        ASSERT_EQ(conta(aborta), 1);
        ASSERT_EQ(ModoCadastro, "");
        Pressiona(Qt::Key_F3);
        Solta(Qt::Key_F3);
        EXPECT_EQ(ModoCadastro, "A");
        mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
    }
    {
        SCOPED_TRACE("Esc na lista depois de \"Não existem clientes\"");
        QPointer<TFCadClie> t = cliente();
        ASSERT_TRUE(t);
        QTest::mouseClick(t->BtPesq, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(t->GridCliente->isVisible());
        t->EdtPesquisa->setFocus();
        QTest::keyClicks(t->EdtPesquisa, "ZZZ");
        msgs->Clear();
        Pressiona(Qt::Key_Return);
        ASSERT_EQ(conta("Não existem clientes cadastrados com esses dados."), 1);
        Pressiona(Qt::Key_Escape);
        Solta(Qt::Key_Escape);
        EXPECT_FALSE(t->GridCliente->isVisible());
        EXPECT_TRUE(t->BtInc->isVisible());
        mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
    }
    {
        SCOPED_TRACE("Esc depois da pesquisa de fornecedores fechada");
        QPointer<TFCadClie> t = cliente();
        ASSERT_TRUE(t);
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        t->PageCliente->setCurrentWidget(t->Complet);
        t->CodFornec->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(t->CodFornec->hasFocus());
        bool pesquisou = false;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<TFPesqFornece*>(QApplication::activeModalWidget());
            if (!d) return;
            pesquisou = true;
            QTest::keyRelease(d->windowHandle(), Qt::Key_Return);
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            if (d->isVisible()) d->reject();
        });
        vigia.start();
        msgs->Clear();
        Pressiona(Qt::Key_Return);
        vigia.stop();
        ASSERT_TRUE(pesquisou);
        msgs->Clear();
        msgs->script = {plat::MsgButton::No};
        Pressiona(Qt::Key_Escape);
        Solta(Qt::Key_Escape);
        EXPECT_EQ(conta(aborta), 1);
        mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
    }
    {
        SCOPED_TRACE("Esc e F3 num cadastro depois do aviso");
        QPointer<TFRegistro> t = dynamic_cast<TFRegistro*>(mvtest::AbreTela(*menu, {}, "mnStatusClientes"));
        ASSERT_TRUE(t);
        QApplication::setActiveWindow(menu.get());
        QTest::mouseClick(t->BtCons, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "9");
        msgs->Clear();
        Pressiona(Qt::Key_Return);
        ASSERT_EQ(msgs->shown.size(), 1u);
        Pressiona(Qt::Key_Escape);
        Solta(Qt::Key_Escape);
        EXPECT_TRUE(t->BtInc->isEnabled());
        Pressiona(Qt::Key_F3);
        Solta(Qt::Key_F3);
        EXPECT_EQ(t->Modo(), "A");
        mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
    }
}

// Every registry's deletion, as the clerk starts it ("Exclusão", the code, Enter, Ok where the screen
// waits for it) and answered by Enter alone: the question that deletes has "Não" as its default, and
// the record stays.
TEST_F(Teclas, EveryQuestionThatDeletesHasNaoAsItsDefault) {
    struct Exclusao {
        const char* tela;
        std::vector<const char*> antes;
        const char* codigo;
        const char* contagem;
        const char* campo = nullptr;  // where the code goes, when the operation leaves the focus elsewhere
    };
    con->ExecuteDirect("insert into ESTADOS (ESTADO, NOME) values ('MG', 'MINAS GERAIS')");
    con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('31000', 'BELO HORIZONTE', 'MG')");
    const std::vector<Exclusao> casos = {
        {"mnFCdForne", {"insert into FORNECE (CODFORNEC, NOME) values ('000001', 'DISTRIBUIDORA NORTE')"}, "000001",
         "select count(*) from FORNECE"},
        {"mnFCadClie",
         {"insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('01000001', 'MARIA DAS DORES', '12345678909', "
          "'S')"},
         "01000001", "select count(*) from CLIENTE where CODCLIENTE = '01000001'", "CodCliente"},
        {"mnStatusClientes", {}, "1", "select count(*) from CLASCLI"},
        {"mnSegmentos", {"insert into CADSEGM (CODSEGMENTO, DESCRICAO, RETEMPISCOFINS) values ('001', 'VAREJO', 'N')"}, "1",
         "select count(*) from CADSEGM"},
        {"mnPaises", {"insert into PAISES (CODPAIS, NOMEPAIS) values ('0639', 'ARGENTINA')"}, "639",
         "select count(*) from PAISES"},
        {"mnOperadorasCel",
         {"insert into OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO) values ('001', 'CLARA', 'clara.com')"}, "1",
         "select count(*) from OPERADORASCEL"},
        {"mnFabricantes", {"insert into CADFABR (CODFABRIC, DESCRICAO) values ('00001', 'LENTES')"}, "1",
         "select count(*) from CADFABR"},
        {"mnPrazos", {"insert into CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1) values ('001', '30 DIAS', 30, 100)"},
         "1", "select count(*) from CONDPAG"},
        {"mnCidades", {}, "31000", "select count(*) from CIDADES"},
        {"mnContasCaixa", {"insert into PCONTAS (CONTACX, DESCRICAO) values ('01', 'CAIXA')"}, "01",
         "select count(*) from PCONTAS"},
        {"mnTransportadoras",
         {"insert into TRANSPT (CODTRANSPT, NOME, ENDERECO, BAIRRO, ESTADO, CODCIDADE, PESSOA_FJ, CGCCPF, INSCEST) "
          "values ('0001', 'RAPIDO', 'RUA A', 'CENTRO', 'MG', '31000', 'J', '11222333000181', 'ISENTO')"},
         "1", "select count(*) from TRANSPT"},
        {"mnVendedores",
         {"insert into VENDEND (CODVENDEDOR, NOME, BAIRRO, ESTADO, CODCIDADE, CEP, CGCCPF, TIPOVENDEDOR, ATIVO) "
          "values ('0001', 'ANA', 'CENTRO', 'MG', '31000', '30110000', '52998224725', 'V', 'S')"},
         "1", "select count(*) from VENDEND"},
        {"mnPracas", {"insert into PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) values ('0001', 'NORTE', '31000')"}, "1",
         "select count(*) from PRACTRA"},
    };
    auto conta = [this](const char* sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsString();
    };
    for (const Exclusao& c : casos) {
        SCOPED_TRACE(c.tela);
        for (const char* sql : c.antes) con->ExecuteDirect(sql);
        QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, c.tela);
        ASSERT_TRUE(tela);
        // Counted once the screen is open: opening may add its own rows (the payment terms' "À Vista").
        const std::string antes = conta(c.contagem);
        ASSERT_NE(antes, "0");
        QApplication::setActiveWindow(tela->window());
        msgs->Clear();
        QTest::mouseClick(tela->findChild<QAbstractButton*>("BtExc"), Qt::LeftButton);
        QApplication::processEvents();
        QWidget* campo = c.campo ? tela->findChild<QWidget*>(c.campo) : QApplication::focusWidget();
        ASSERT_TRUE(campo);
        campo->setFocus();
        QTest::keyClicks(campo, c.codigo);
        QTest::keyClick(campo, Qt::Key_Return);
        QApplication::processEvents();
        auto pergunta = [this]() -> const plat::MessageRequest* {
            for (const plat::MessageRequest& m : msgs->shown)
                if (m.buttons.size() > 1) return &m;
            return nullptr;
        };
        if (!pergunta() && tela) {
            if (auto* ok = tela->findChild<QAbstractButton*>("BtOk"); ok && ok->isEnabled() && ok->isVisible()) {
                QTest::mouseClick(ok, Qt::LeftButton);
                QApplication::processEvents();
            }
        }
        const plat::MessageRequest* m = pergunta();
        ASSERT_TRUE(m) << (msgs->shown.empty() ? std::string("nada") : msgs->shown.back().text);
        EXPECT_EQ(m->defaultButton, plat::MsgButton::No) << m->text;
        EXPECT_EQ(conta(c.contagem), antes) << m->text;
        mvtest::FechaTela(msgs, tela);
    }
}

// The keys of some of those buttons, sent as the display sends them to a registry in an inclusion
// inside the main window: each opens the window its button opens.
TEST_F(Teclas, TheKeysOfButtonsBesideFieldsRunTheirButtons) {
    struct Caso {
        const char* tela;
        const char* campo;  // where the focus is
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        const char* abre;  // the window the button opens
    };
    for (const Caso& c : {Caso{"mnVendedores", "Nome", Qt::Key_D, Qt::AltModifier, "CadCid"},
                          Caso{"mnVendedores", "Nome", Qt::Key_R, Qt::AltModifier, "FCdPracTr"},
                          Caso{"mnTransportadoras", "CodCidade", Qt::Key_F2, Qt::NoModifier, "CadCid"},
                          Caso{"mnFCdForne", "CodCidade", Qt::Key_F2, Qt::NoModifier, "CadCid"}}) {
        const std::string nome = std::string(c.tela) + " " + c.abre;
        QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, c.tela);
        ASSERT_TRUE(tela) << nome;
        tela->findChild<QPushButton*>("BtInc")->click();
        QApplication::processEvents();
        auto* campo = tela->findChild<QWidget*>(c.campo);
        ASSERT_TRUE(campo) << nome;
        campo->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(campo->hasFocus()) << nome;
        Tecla(c.tecla, c.mods);
        bool aberta = false;
        for (QMdiSubWindow* s : menu->MDI->subWindowList())
            if (s->widget() && s->widget()->objectName() == QLatin1String(c.abre) && s->isVisible()) aberta = true;
        EXPECT_TRUE(aberta) << nome;
        for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
    }
}

// The registries a clerk opens inside the main window, each as the program opens it (its menu entry,
// else the opener given): every screen that can hold an inclusion or alteration.
std::vector<std::pair<std::string, std::function<void()>>> Registros(TMenuPrin& menu) {
    return {
        {"mnFCadClie", {}}, {"mnFCdForne", {}}, {"mnVendedores", {}}, {"mnTransportadoras", {}},
        {"mnFabricantes", {}}, {"mnSegmentos", {}}, {"mnStatusClientes", {}}, {"mnPrazos", {}},
        {"mnPracas", {}}, {"mnCidades", {}}, {"mnPaises", {}}, {"mnOperadorasCel", {}},
        {"mnContasCaixa", {}}, {"mnPlanoContas", {}}, {"FAutAbast", [] { AbreFAutAbast(); }},
        // The supplier types, as the supplier screen's button opens them.
        {"CadTipFor", [&menu] {
             mvtest::AbreTela(menu, {}, "mnFCdForne");
             TFCdForne::AbreTiposFornecedor()();
         }},
    };
}

bool PerguntouNaoGravada(plat::ScopedRecordingMessages& msgs) {
    for (const plat::MessageRequest& m : msgs->shown)
        if (m.text.find("não gravada") != std::string::npos) return true;
    return false;
}

// The close asked before it dropped the operation, once, "Não" the default: the customer screen and
// the suppliers' ask their own question on every close of an inclusion, the others ask it once the
// clerk changed something.
bool Perguntou(const std::string& tela, plat::ScopedRecordingMessages& msgs) {
    if (msgs->shown.size() != 1 || msgs->shown.front().defaultButton != plat::MsgButton::No) return false;
    return tela == "mnFCadClie" || tela == "mnFCdForne" || PerguntouNaoGravada(msgs);
}

// A control of the window the keys go to: the focus on view and enabled, inside the screen at work
// (the active child window's, inside the main window).
std::string FocoNumControle(TMenuPrin& menu, QWidget* tela) {
    QWidget* f = QApplication::focusWidget();
    QWidget* ativa = QApplication::activeWindow();
    auto nome = [](QWidget* w) {
        return w ? FromQString(w->objectName()) + " (" + w->metaObject()->className() + ")" : std::string("nada");
    };
    if (!f) return "o foco em nada, ativa " + nome(ativa);
    if (!ativa || f->window() != ativa) return "o foco em " + nome(f) + " fora da janela ativa " + nome(ativa);
    if (!f->isEnabled() || !f->isVisible()) return "o foco em " + nome(f) + ", desabilitado ou escondido";
    if (tela && !tela->isAncestorOf(f)) return "o foco em " + nome(f) + ", fora da tela";
    if (!tela && menu.MDI->activeSubWindow() && !menu.MDI->activeSubWindow()->isAncestorOf(f))
        return "o foco em " + nome(f) + ", fora da janela filha ativa";
    return "";
}

// Every registry, an inclusion begun by its button: a text pasted in a field (Ctrl+V) is a change,
// and Ctrl+W asks before it drops it; so does a choice made in a list with the mouse. Cancelled (or
// left with Esc), the screen is idle: Esc closes it at once, asked nothing.
TEST_F(Teclas, EscClosesAnIdleRegistryAtOnceAndACloseAsksOnlyOnceSomethingChanged) {
    MascaraContabil = "#.#.##";
    struct SemMascara {
        ~SemMascara() { MascaraContabil.clear(); }
    } semMascara;
    auto abre = [this](const std::string& nome, const std::function<void()>& f) -> QPointer<QWidget> {
        msgs->Clear();
        if (!f) return mvtest::AbreTela(*menu, {}, nome);
        f();
        QApplication::processEvents();
        QMdiSubWindow* s = menu->MDI->activeSubWindow();
        return s ? s->widget() : nullptr;
    };
    auto inclui = [this](QWidget* tela) {
        QApplication::setActiveWindow(menu.get());
        QTest::mouseClick(tela->findChild<QAbstractButton*>("BtInc"), Qt::LeftButton);
        QApplication::processEvents();
    };
    int listas = 0;
    for (const auto& [nome, abridor] : Registros(*menu)) {
        SCOPED_TRACE(nome);
        {
            SCOPED_TRACE("colado");
            QPointer<QWidget> tela = abre(nome, abridor);
            ASSERT_TRUE(tela);
            inclui(tela);
            // Pasted (Ctrl+V as the display sends it) into the first field that takes it.
            QApplication::clipboard()->setText(QStringLiteral("COLA"));
            QPointer<QLineEdit> campo =
                CampoQueAceita(tela, QStringLiteral("COLA"), [this](QLineEdit*) { Tecla(Qt::Key_V, Qt::ControlModifier); });
            ASSERT_TRUE(campo);
            msgs->Clear();
            msgs->script = {plat::MsgButton::No};
            Tecla(Qt::Key_W, Qt::ControlModifier);
            EXPECT_TRUE(Perguntou(nome, msgs));
            ASSERT_TRUE(tela);
            EXPECT_TRUE(tela->isVisible());

            // Cancelled: idle, and Esc closes the screen at once.
            msgs->Clear();
            msgs->script.assign(3, plat::MsgButton::Yes);
            auto* cancelar = tela->findChild<QAbstractButton*>("BtCancelar");
            if (!cancelar) cancelar = tela->findChild<QAbstractButton*>("BtCanc");
            ASSERT_TRUE(cancelar);
            QTest::mouseClick(cancelar, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_TRUE(tela);
            EXPECT_TRUE(dynamic_cast<TTelaComEdicao*>(tela.data())->EdicaoAberta().empty() ||
                        !dynamic_cast<TTelaComEdicao*>(tela.data())->EdicaoAlterada());
            msgs->Clear();
            msgs->script.clear();
            QApplication::setActiveWindow(menu.get());
            if (!tela->isAncestorOf(QApplication::focusWidget())) tela->setFocus();
            Tecla(Qt::Key_Escape);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            EXPECT_FALSE(PerguntouNaoGravada(msgs)) << msgs->shown.front().text;
            // The suppliers' screen asks its own question on leaving; the others close unasked.
            if (nome != "mnFCdForne") {
                EXPECT_TRUE(!tela || !tela->isVisible());
                EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
            }
            for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
        }
        {
            SCOPED_TRACE("escolhido na lista");
            QPointer<QWidget> tela = abre(nome, abridor);
            ASSERT_TRUE(tela);
            inclui(tela);
            QComboBox* lista = nullptr;
            for (QComboBox* c : tela->findChildren<QComboBox*>())
                if (c->isVisible() && c->isEnabled() && c->count() > 1 && !c->isEditable()) {
                    lista = c;
                    break;
                }
            if (lista) {
                ++listas;
                lista->showPopup();
                QApplication::processEvents();
                QAbstractItemView* v = lista->view();
                const int linha = lista->currentIndex() == 1 ? 0 : 1;
                const QRect r = v->visualRect(v->model()->index(linha, lista->modelColumn()));
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
                QApplication::processEvents();
                ASSERT_EQ(lista->currentIndex(), linha) << FromQString(lista->objectName());
                QApplication::setActiveWindow(menu.get());
                msgs->Clear();
                msgs->script = {plat::MsgButton::No};
                Tecla(Qt::Key_W, Qt::ControlModifier);
                EXPECT_TRUE(Perguntou(nome, msgs)) << FromQString(lista->objectName());
                ASSERT_TRUE(tela);
                EXPECT_TRUE(tela->isVisible());
            }
            for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
        }
    }
    EXPECT_GT(listas, 2);
}

// The segments (by F2 in the customer's segment code) and the payment terms: an inclusion saved,
// the screen stays in insertion; Esc leaves it idle and Esc again closes it, asked nothing. The
// row saved is read back.
TEST_F(Teclas, EscClosesASegmentOrPaymentTermRegistryAfterASave) {
    struct Caso {
        const char* nome;
        std::function<QPointer<QWidget>()> abre;
        const char* descricao;
        const char* contagem;
    };
    const std::vector<Caso> casos = {
        {"segmentos pelo F2 do cliente",
         [this]() -> QPointer<QWidget> {
             auto* cliente = dynamic_cast<TFCadClie*>(mvtest::AbreTela(*menu, {}, "mnFCadClie"));
             if (!cliente) return nullptr;
             QApplication::setActiveWindow(menu.get());
             QTest::mouseClick(cliente->BtInc, Qt::LeftButton);
             QApplication::processEvents();
             auto* codigo = cliente->findChild<QWidget*>("CodSegmento");
             if (!codigo) return nullptr;
             for (int i = 0; i < cliente->PageCliente->count(); ++i)
                 if (cliente->PageCliente->widget(i)->isAncestorOf(codigo)) cliente->PageCliente->setCurrentIndex(i);
             codigo->setFocus();
             QApplication::processEvents();
             Tecla(Qt::Key_F2);
             QMdiSubWindow* s = menu->MDI->activeSubWindow();
             return s && s->widget() != cliente ? s->widget() : nullptr;
         },
         "ATACADO", "select count(*) from CADSEGM where DESCRICAO = 'ATACADO'"},
        {"prazos", [this] { return QPointer<QWidget>(mvtest::AbreTela(*menu, {}, "mnPrazos")); }, "30 DIAS",
         "select count(*) from CONDPAG where DESCRICAO = '30 DIAS'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        msgs->Clear();
        QPointer<QWidget> tela = c.abre();
        ASSERT_TRUE(tela);
        auto* registro = dynamic_cast<TFCadastroPadrao*>(tela.data());
        ASSERT_TRUE(registro);
        QApplication::setActiveWindow(menu.get());
        QTest::mouseClick(registro->BtInc, Qt::LeftButton);
        QApplication::processEvents();
        registro->Descricao->setFocus();
        QTest::keyClicks(registro->Descricao, c.descricao);
        msgs->Clear();
        msgs->script = {plat::MsgButton::Yes};
        QTest::mouseClick(registro->BtOk, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(tela);
        // A term without days asks whether it goes on as the cash term: it does.
        for (const auto& m : msgs->shown)
            if (m.buttons.size() < 2) ADD_FAILURE() << plat::Cp1252ToUtf8(m.text);
        plat::db::Query q(*con);
        q.SetSQL(c.contagem);
        q.Open();
        EXPECT_EQ(q.Fields(0).AsString(), "1");
        EXPECT_EQ(registro->Modo(), "I");
        msgs->Clear();
        QApplication::setActiveWindow(menu.get());
        Tecla(Qt::Key_Escape);
        ASSERT_TRUE(tela);
        EXPECT_FALSE(registro->BtOk->isEnabled());
        Tecla(Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(msgs->shown.empty()) << msgs->shown.front().text;
        EXPECT_TRUE(!tela || !tela->isVisible());
        for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
    }
}

// Every registry, each of its modes begun by its button and ended by "Cancelar" and by Esc: the
// focus is on a control of the screen, never nowhere. The closes named below, each followed by a key
// of the screen that must act: Esc in a payment term's inclusion, the supplier types closed by
// "Sair" and by Esc over the supplier screen, Esc in the exchange entry's "Exclusão".
TEST_F(Teclas, AfterAModeEndsOrAWindowClosesTheFocusIsOnAControlAndItsKeysAct) {
    MascaraContabil = "#.#.##";
    struct SemMascara {
        ~SemMascara() { MascaraContabil.clear(); }
    } semMascara;
    std::vector<std::string> falhas;
    for (const auto& [nome, abridor] : Registros(*menu)) {
        msgs->Clear();
        QPointer<QWidget> tela;
        if (abridor) {
            abridor();
            QApplication::processEvents();
            tela = menu->MDI->activeSubWindow() ? menu->MDI->activeSubWindow()->widget() : nullptr;
        } else {
            tela = mvtest::AbreTela(*menu, {}, nome);
        }
        if (!tela) {
            falhas.push_back(nome + ": não abriu");
            continue;
        }
        for (const char* modo : {"BtInc", "BtAlt", "BtExc", "BtCons"}) {
            for (const bool porEsc : {false, true}) {
                if (!tela) break;
                auto* botao = tela->findChild<QAbstractButton*>(modo);
                if (!botao || !botao->isEnabled() || !botao->isVisible()) continue;
                QApplication::setActiveWindow(menu.get());
                msgs->script.assign(3, plat::MsgButton::Yes);
                QTest::mouseClick(botao, Qt::LeftButton);
                QApplication::processEvents();
                auto* cancelar = tela->findChild<QAbstractButton*>("BtCancelar");
                if (!cancelar) cancelar = tela->findChild<QAbstractButton*>("BtCanc");
                if (porEsc) Tecla(Qt::Key_Escape);
                else if (cancelar && cancelar->isEnabled() && cancelar->isVisible()) QTest::mouseClick(cancelar, Qt::LeftButton);
                else continue;
                QApplication::processEvents();
                if (!tela || !tela->isVisible()) break;
                if (const std::string f = FocoNumControle(*menu, tela); !f.empty())
                    falhas.push_back(nome + " " + modo + (porEsc ? " Esc" : " Cancelar") + ": " + f);
            }
        }
        msgs->script.clear();
        for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
    }
    for (const auto& f : falhas) ADD_FAILURE() << f;

    {
        SCOPED_TRACE("Esc na inclusão de um prazo");
        QPointer<TFRegistro> t = dynamic_cast<TFRegistro*>(mvtest::AbreTela(*menu, {}, "mnPrazos"));
        ASSERT_TRUE(t);
        QApplication::setActiveWindow(menu.get());
        QTest::mouseClick(t->BtInc, Qt::LeftButton);
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "5");
        msgs->Clear();
        Tecla(Qt::Key_Escape);
        ASSERT_TRUE(t);
        EXPECT_EQ(FocoNumControle(*menu, t), "");
        Tecla(Qt::Key_F2);
        EXPECT_EQ(t->Modo(), "I");
        EXPECT_TRUE(t->BtOk->isEnabled());
        mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
    }
    for (const bool porEsc : {false, true}) {
        SCOPED_TRACE(porEsc ? "tipos de fornecedor fechados por Esc" : "tipos de fornecedor fechados por Sair");
        QPointer<TFRegistro> f = dynamic_cast<TFRegistro*>(mvtest::AbreTela(*menu, {}, "mnFCdForne"));
        ASSERT_TRUE(f);
        QApplication::setActiveWindow(menu.get());
        TFCdForne::AbreTiposFornecedor()();
        QApplication::processEvents();
        QPointer<QWidget> tipos = menu->MDI->activeSubWindow() ? menu->MDI->activeSubWindow()->widget() : nullptr;
        ASSERT_TRUE(tipos);
        ASSERT_NE(tipos.data(), f.data());
        msgs->Clear();
        if (porEsc) Tecla(Qt::Key_Escape);
        else QTest::mouseClick(tipos->findChild<QAbstractButton*>("BtSair"), Qt::LeftButton);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        ASSERT_TRUE(!tipos || !tipos->isVisible());
        ASSERT_TRUE(f);
        EXPECT_EQ(FocoNumControle(*menu, f), "");
        Tecla(Qt::Key_F2);
        EXPECT_EQ(f->Modo(), "I");
        for (QMdiSubWindow* s : menu->MDI->subWindowList()) mvtest::FechaTela(msgs, s->widget());
    }
    {
        SCOPED_TRACE("Esc na exclusão do lançamento de trocas");
        for (const char* sql : {
                 "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
                 "COMISSAO) values ('700', 'TROCA COM DOCUMENTO', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
                 "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
                 "COMISSAO) values ('701', 'TROCA SEM DOCUMENTO', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
                 "insert into PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
                 " QTDEPADRAODIASCONSULTA, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE, EMITECOMPROVANTEDETROCA,"
                 " CONSIDERAACRESCIMO, VISUALIZAPEDIDOSFATURADOS, GERACREDITOFINALTROCA, MASCARAQUANT, MASCARAVALOR,"
                 " INFORMARVENDEDOR, ABATERFINANCEIRO, TROCAITEMPRECOPROMOCIONAL, ALTERACREDITOITEM, PERMITEREIMPRESSAO,"
                 " ALTERADATADATROCA) values ('01', '700', '701', 15, 45, 1, 0, 2, 0, 1, 2, '###0.000', '#,##0.00', 1, 0,"
                 " 1, 0, 0, 0)",
                 "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (1, 'DEFEITO')",
             })
            con->ExecuteDirect(sql);
        bool abriu = false;
        QTimer vigia;
        vigia.setInterval(0);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
            if (!t || abriu) return;
            abriu = true;
            vigia.stop();
            QApplication::processEvents();
            QApplication::setActiveWindow(t);
            QApplication::processEvents();
            msgs->Clear();
            QTest::mouseClick(t->btnExcluir, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(t->Modo, "E");
            QTest::keyClick(t->windowHandle(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(t->Modo.empty());
            QWidget* foco = QApplication::focusWidget();
            EXPECT_TRUE(foco && t->isAncestorOf(foco) && foco->isEnabled() && foco->isVisible())
                << (foco ? FromQString(foco->objectName()) : std::string("nada"));
            QTest::keyClick(t->windowHandle(), Qt::Key_F2);
            QApplication::processEvents();
            EXPECT_EQ(t->Modo, "I");
            msgs->script.assign(3, plat::MsgButton::Yes);
            t->close();
        });
        vigia.start();
        menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
        vigia.stop();
        QApplication::processEvents();
        EXPECT_TRUE(abriu);
    }
}

// The customer screen in an alteration, a name typed in "Nome Fantasia", then a run of Alt keys that
// no control on view takes (Alt+D opens the main window's "Documentos Fiscais") and Alt+O, the keys
// stamped as a display stamps them: each Alt let go, all at one time, Alt held through the run, an
// Alt release the display never sent. Alt+O saves once every time, and the name is read back.
TEST_F(Teclas, AltOSavesOnceAfterEveryRunOfAltLetters) {
    con->ExecuteDirect("insert into ESTADOS (ESTADO, NOME) values ('MG', 'MINAS GERAIS')");
    con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) values ('31000', 'BELO HORIZONTE', "
                       "'MG', '3106200')");
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, ATIVO, DT_CADASTRO, PESSOA_FJ, "
                       "ENDERECO, NUMERO, BAIRRO, CODCIDADE, ESTADO, CEP, FONE, CODCLASCLI) values ('01000001', "
                       "'MARIA DAS DORES', 'MARIA', '12345678909', 'S', '2026-01-05', 'F', 'RUA A', '10', 'CENTRO', "
                       "'31000', 'MG', '30110000', '3132221100', '001')");
    QPointer<TFCadClie> t = dynamic_cast<TFCadClie*>(mvtest::AbreTela(*menu, {}, "mnFCadClie"));
    ASSERT_TRUE(t);
    enum class Alt { SoltoACada, TempoUnico, Segurado, SolturaEngolida };
    const std::vector<std::pair<const char*, Alt>> casos = {
        {"cada Alt solto", Alt::SoltoACada}, {"tempos iguais", Alt::TempoUnico},
        {"Alt segurado", Alt::Segurado}, {"soltura do Alt engolida", Alt::SolturaEngolida}};
    const std::vector<Qt::Key> corrida = {Qt::Key_I, Qt::Key_A, Qt::Key_E, Qt::Key_L, Qt::Key_R, Qt::Key_X,
                                          Qt::Key_B, Qt::Key_N, Qt::Key_F, Qt::Key_P, Qt::Key_T, Qt::Key_D};
    unsigned long tempo = 100000;
    auto envia = [&](QEvent::Type tipo, Qt::Key k, Qt::KeyboardModifiers m, unsigned long t0) {
        QString texto;
        if (k >= Qt::Key_A && k <= Qt::Key_Z) texto = QChar(QLatin1Char(char('a' + (k - Qt::Key_A))));
        QKeyEvent e(tipo, k, m, texto);
        e.setTimestamp(t0);
        QApplication::sendEvent(menu->windowHandle(), &e);
        QApplication::processEvents();
    };
    int vez = 0;
    for (int repeticao = 0; repeticao < 2; ++repeticao)
        for (const auto& [nome, modo] : casos) {
            SCOPED_TRACE(nome);
            ++vez;
            QApplication::setActiveWindow(menu.get());
            msgs->Clear();
            QTest::mouseClick(t->BtAlt, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(ModoCadastro, "A");
            t->CodCliente->setFocus();
            QTest::keyClicks(t->CodCliente, "01000001");
            Tecla(Qt::Key_Return);
            ASSERT_TRUE(ClienteSelecionado) << (msgs->shown.empty() ? std::string() : msgs->shown.back().text);
            t->NomeFantasia->setFocus();
            t->NomeFantasia->selectAll();
            const std::string fantasia = "LOJA " + std::to_string(vez);
            QTest::keyClicks(t->NomeFantasia, plat::qt::ToQString(fantasia));
            QSignalSpy ok(t->BtOk, &QAbstractButton::clicked);
            const bool mesmoTempo = modo == Alt::TempoUnico;
            auto passo = [&] { return mesmoTempo ? tempo : (tempo += 7); };
            if (modo == Alt::Segurado) envia(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, passo());
            for (Qt::Key k : corrida) {
                if (modo != Alt::Segurado) envia(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, passo());
                envia(QEvent::KeyPress, k, Qt::AltModifier, passo());
                envia(QEvent::KeyRelease, k, Qt::AltModifier, passo());
                const bool engole = modo == Alt::SolturaEngolida && (k == Qt::Key_D || k == Qt::Key_R);
                if (modo != Alt::Segurado && !engole) envia(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, passo());
            }
            if (modo != Alt::Segurado) envia(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, passo());
            envia(QEvent::KeyPress, Qt::Key_O, Qt::AltModifier, passo());
            envia(QEvent::KeyRelease, Qt::Key_O, Qt::AltModifier, passo());
            envia(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, passo());
            tempo += 1000;
            // A mnemonic presses its button as the toolkit animates it: the click comes a moment later.
            if (ok.isEmpty()) ok.wait(2000);
            QApplication::processEvents();
            EXPECT_EQ(ok.count(), 1);
            EXPECT_NE(ModoCadastro, "A");
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            for (const auto& m : msgs->shown) ADD_FAILURE() << plat::Cp1252ToUtf8(m.text);
            plat::db::Query q(*con);
            q.SetSQL("select NOMEFANTASIA from CLIENTE where CODCLIENTE = '01000001'");
            q.Open();
            EXPECT_EQ(plat::Trim(q.Fields(0).AsString()), fantasia);
            if (QWidget* p = QApplication::activePopupWidget()) p->close();
            if (ModoCadastro == "A") {
                msgs->script.assign(3, plat::MsgButton::Yes);
                QTest::mouseClick(t->BtCancelar, Qt::LeftButton);
                QApplication::processEvents();
            }
        }
    mvtest::FechaTela(msgs, QPointer<QWidget>(t.data()));
}

} // namespace

namespace {

// The listing columns of a selection as "OK" left them: the chosen ones in their order, then how many
// rows are out of it (ORDEM 999, not chosen).
std::string ColunasDaListagem(plat::db::Connection& con, const char* form) {
    plat::db::Query q(con);
    q.SetSQL(std::string("select DESCRICAO, ORDEM, SELECIONADO from VARCOREL where NOMEFORM = '") + form +
             "' order by ORDEM, DESCRICAO");
    q.Open();
    std::string escolhidas;
    int fora = 0;
    for (; !q.Eof(); q.Next()) {
        const std::string sel = plat::Trim(q.Fields(2).AsString());
        if (q.Fields(1).AsString() == "999" && sel != "S") {
            ++fora;
            continue;
        }
        escolhidas += plat::Trim(q.Fields(0).AsString()) + ":" + q.Fields(1).AsString() + ":" + sel + " ";
    }
    return escolhidas + "fora " + std::to_string(fora);
}

// In the settings: `coluna` (when given) chosen on the left and added, then "&OK" clicked, as a clerk
// does it.
void ConfiguraEConfirma(TFConfigVendas* c, const char* coluna) {
    QApplication::processEvents();
    if (coluna) {
        const auto achadas = c->LbCampos->findItems(plat::qt::ToQString(coluna), Qt::MatchExactly);
        ASSERT_EQ(achadas.size(), 1);
        c->LbCampos->setCurrentItem(achadas.front());
        achadas.front()->setSelected(true);
        QTest::mouseClick(c->BtAdiciona, Qt::LeftButton);
    }
    QTest::mouseClick(c->BtOK, Qt::LeftButton);
}

} // namespace

// "&Configurar" of the customer selection (opened by the customer screen's "&Lista") and of the
// supplier selection (opened by the supplier screen's "&Lista"), inside the main window: "&OK" with
// a column added and with nothing changed closes the settings, the selection and the program go on,
// and the listing's rows are marked as the settings left them (the chosen columns in their order,
// every other one out of it).
TEST_F(Teclas, OkOfTheColumnSettingsLeavesTheProgramRunningAndTheColumnsMarked) {
    const std::string padraoCl = "Código:0:S Nome:1:S Telefone:2:S Cidade:3:S Limite de Crédito:4:S ";
    const std::string padraoFo = "Código:0:S Nome:1:S Telefone:2:S Cidade:3:S UF:4:S ";
    struct Caso {
        const char* coluna;
        std::string esperado;
    };
    {
        SCOPED_TRACE("seleção de clientes");
        QPointer<TFCadClie> cliente = dynamic_cast<TFCadClie*>(mvtest::AbreTela(*menu, {}, "mnFCadClie"));
        ASSERT_TRUE(cliente);
        QTest::mouseClick(cliente->BtLista, Qt::LeftButton);
        QApplication::processEvents();
        QPointer<TFFiltroCl> selecao = FFiltroCl;
        ASSERT_TRUE(selecao);
        for (const Caso& c : {Caso{"Bairro", padraoCl + "Bairro:5:S fora 4"}, Caso{nullptr, padraoCl + "fora 5"}}) {
            SCOPED_TRACE(c.coluna ? c.coluna : "nada mudado");
            QTest::mouseClick(selecao->rgRelatorio->Botao(selecao->PosTabulado), Qt::LeftButton);
            ASSERT_TRUE(selecao->BtConfigurar->isVisible());
            bool viu = false;
            QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFConfigVendas>([&](TFConfigVendas* t) {
                viu = true;
                ConfiguraEConfirma(t, c.coluna);
            });
            QTest::mouseClick(selecao->BtConfigurar, Qt::LeftButton);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
            if (vigia) vigia->deleteLater();
            EXPECT_TRUE(viu);
            EXPECT_TRUE(menu->isVisible());
            ASSERT_TRUE(selecao);
            EXPECT_TRUE(selecao->isVisible());
            EXPECT_EQ(FConfigVendas, nullptr);
            EXPECT_EQ(ColunasDaListagem(*con, "FFILTROCL"), c.esperado);
        }
        mvtest::FechaTela(msgs, QPointer<QWidget>(selecao.data()));
        mvtest::FechaTela(msgs, QPointer<QWidget>(cliente.data()));
    }
    {
        SCOPED_TRACE("seleção de fornecedores");
        QPointer<QWidget> fornecedores = mvtest::AbreTela(*menu, {}, "mnFCdForne");
        ASSERT_TRUE(fornecedores);
        auto* lista = fornecedores->findChild<QPushButton*>("BtLista");
        ASSERT_TRUE(lista);
        for (const Caso& c : {Caso{"Contato", padraoFo + "Contato:5:S fora 3"}, Caso{nullptr, padraoFo + "fora 4"}}) {
            SCOPED_TRACE(c.coluna ? c.coluna : "nada mudado");
            bool viu = false;
            std::string colunas;
            QPointer<QTimer> configuracao;
            QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFFiltroFo>([&](TFFiltroFo* s) {
                QApplication::processEvents();
                // "&Configurar" as the selection opens (its "Tabulado"), enabled.
                EXPECT_TRUE(s->BtConfig->isEnabled());
                configuracao = mvtest::QuandoAbrirTipo<TFConfigVendas>([&](TFConfigVendas* t) {
                    viu = true;
                    ConfiguraEConfirma(t, c.coluna);
                });
                QTest::mouseClick(s->BtConfig, Qt::LeftButton);
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(s->isVisible());
                EXPECT_EQ(FConfigVendas, nullptr);
                // Read while the selection is open: closing it gives the rows their default back.
                colunas = ColunasDaListagem(*con, "FFILTROFO");
                s->reject();
            });
            QTest::mouseClick(lista, Qt::LeftButton);
            QApplication::processEvents();
            if (vigia) vigia->deleteLater();
            if (configuracao) configuracao->deleteLater();
            EXPECT_TRUE(viu);
            EXPECT_TRUE(menu->isVisible());
            EXPECT_TRUE(fornecedores);
            EXPECT_EQ(colunas, c.esperado);
        }
        mvtest::FechaTela(msgs, fornecedores);
    }
}

namespace {

// Answers every box as a clerk might: the first time a text comes, its first button (Ok, Sim: the
// work goes on), the second time its last (Cancelar, Não), then its default; a close the walk asks
// for is answered yes. Records like the recording service.
class TRespostasAlternadas : public plat::RecordingMessageService {
public:
    plat::MsgButton Show(const plat::MessageRequest& r) override {
        shown.push_back(r);
        if (!script.empty()) {
            const plat::MsgButton b = script.front();
            script.pop_front();
            return b;
        }
        const int vez = vezes_[r.text]++;
        if (r.buttons.empty()) return plat::MsgButton::OK;
        if (vez == 0) return r.buttons.front();
        if (vez == 1) return r.buttons.back();
        return r.defaultButton != plat::MsgButton::None ? r.defaultButton : r.buttons.front();
    }

private:
    std::map<std::string, int> vezes_;
};

// Opens a screen as the program does and walks every window that comes (mvtest::TCaminhada); the
// main window is still there afterwards and no window is left behind.
void AbreECaminha(TMenuPrin& menu, mvtest::TCaminhada& caminhada, const mvtest::TAbertura& a) {
    caminhada.Abre(a);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    if (!menu.isVisible()) caminhada.falhas.push_back(a.nome + ": a janela principal fechou");
    std::vector<QPointer<QWidget>> ficaram;
    for (QWidget* w : caminhada.Janelas()) ficaram.push_back(w);
    for (const QPointer<QWidget>& w : ficaram) {
        if (!w || !w->isVisible()) continue;
        caminhada.falhas.push_back(a.nome + ": ficou aberta " + mvtest::Nome(w));
        caminhada.Fecha(w);
    }
}

} // namespace

// Every screen the program opens (every entry of the main window's menus, the windows the customer
// screen opens, and those other screens open), inside the main window as the program opens them:
// every enabled button pressed once, every box and dialog that comes accepted and cancelled, every
// window opened closed. The program is still running at the end and no window is left behind. No
// button is left out: what would reach outside the program (a link, a file, the look-up services)
// goes to nothing here.
TEST_F(Teclas, EveryButtonOfEveryScreenPressedOnceLeavesTheProgramRunning) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    // Nothing leaves the machine while the walk presses (mvtest::TSemSaida).
    auto respostas = std::make_unique<TRespostasAlternadas>();
    auto anterior = plat::MessageService::Install(std::move(respostas));
    mvtest::TCaminhada caminhada(*menu);
    std::vector<mvtest::TAbertura> aberturas = mvtest::AberturasDoMenu(*menu);
    for (auto& a : mvtest::AberturasDoCliente(*con)) aberturas.push_back(std::move(a));
    for (auto& a : mvtest::AberturasVizinhas(*con)) aberturas.push_back(std::move(a));
    for (const auto& a : aberturas) {
        QApplication::setActiveWindow(menu.get());
        AbreECaminha(*menu, caminhada, a);
    }
    plat::MessageService::Install(std::move(anterior));
    std::cout << "Botões apertados: " << caminhada.apertados << "\n";
    EXPECT_GT(caminhada.apertados, 300);
    EXPECT_TRUE(menu->isVisible());
    for (const auto& f : caminhada.falhas) ADD_FAILURE() << f;
}

// The customer selection's keys, as the customer screen's "Lista" opens it inside the main window:
// "&Configurar" shows its letter and Alt+C opens the column settings; the status picker ("...",
// which takes no focus) opens by its key from the status field and by a click from the order
// choice, and when it closes the focus is back on the control that had it, where the next key acts.
TEST_F(Teclas, TheSelectionsConfigurarHasItsLetterAndThePickerGivesTheFocusBack) {
    QPointer<TFCadClie> cliente = dynamic_cast<TFCadClie*>(mvtest::AbreTela(*menu, {}, "mnFCadClie"));
    ASSERT_TRUE(cliente);
    QTest::mouseClick(cliente->BtLista, Qt::LeftButton);
    QApplication::processEvents();
    QPointer<TFFiltroCl> selecao = FFiltroCl;
    ASSERT_TRUE(selecao);
    QTest::mouseClick(selecao->rgRelatorio->Botao(selecao->PosTabulado), Qt::LeftButton);
    ASSERT_TRUE(selecao->BtConfigurar->isVisible());
    EXPECT_EQ(FromQString(selecao->BtConfigurar->text()), "&Configurar");
    bool configurou = false;
    QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFConfigVendas>([&](TFConfigVendas* t) {
        configurou = true;
        t->reject();
    });
    selecao->CodClasCli->setFocus();
    QApplication::processEvents();
    Tecla(Qt::Key_C, Qt::AltModifier);
    QApplication::processEvents();
    if (vigia) vigia->deleteLater();
    EXPECT_TRUE(configurou);

    EXPECT_EQ(selecao->BtStatus->focusPolicy(), Qt::NoFocus);
    // The third time by the key again: the customer screen behind owns Alt+L too ("&Lista"), and the
    // toolkit gives a shared key to each owner in turn.
    for (int vez = 1; vez <= 3; ++vez) {
        SCOPED_TRACE(vez);
        // The window manager gives the main window the activation back when a box of its own closes.
        QApplication::setActiveWindow(menu.get());
        QWidget* antes = vez != 2 ? static_cast<QWidget*>(selecao->CodClasCli) : selecao->rgOrdem->Botao(0);
        antes->setFocus();
        QApplication::processEvents();
        bool viu = false;
        QPointer<QTimer> status = mvtest::QuandoAbrirTipo<TFSeleStatus>([&](TFSeleStatus* t) {
            viu = true;
            t->reject();
        });
        if (vez != 2) Tecla(Qt::Key_L, Qt::AltModifier);
        else QTest::mouseClick(selecao->BtStatus, Qt::LeftButton);
        QApplication::processEvents();
        if (status) status->deleteLater();
        EXPECT_TRUE(viu);
        QApplication::setActiveWindow(menu.get());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), antes)
            << (QApplication::focusWidget() ? FromQString(QApplication::focusWidget()->objectName()) : std::string("nada"));
    }
    Tecla(Qt::Key_Tab);
    selecao->CodClasCli->setFocus();
    Tecla(Qt::Key_1);
    EXPECT_EQ(FromQString(selecao->CodClasCli->text()), "1");
    selecao->CodClasCli->clear();
    mvtest::FechaTela(msgs, QPointer<QWidget>(selecao.data()));
    mvtest::FechaTela(msgs, QPointer<QWidget>(cliente.data()));
}

// A letter of the main window's menu ("&Cadastros") that the screen with the focus keeps for a
// control out of view (the selection's "&Configurar" while "Total" is chosen, its documents page's
// "&Cancelar"): the key is the screen's, and a control out of view does nothing, so no menu of the
// main window opens over the screen and the focus stays where it was.
TEST_F(Teclas, AMenuLetterTheScreenKeepsForAControlOutOfViewDoesNothing) {
    QPointer<TFCadClie> cliente = dynamic_cast<TFCadClie*>(mvtest::AbreTela(*menu, {}, "mnFCadClie"));
    ASSERT_TRUE(cliente);
    QTest::mouseClick(cliente->BtLista, Qt::LeftButton);
    QApplication::processEvents();
    QPointer<TFFiltroCl> selecao = FFiltroCl;
    ASSERT_TRUE(selecao);
    selecao->rgRelatorio->Botao(selecao->PosTotal)->click();
    QApplication::processEvents();
    ASSERT_FALSE(selecao->BtConfigurar->isVisible());
    selecao->CodClasCli->setFocus();
    QApplication::processEvents();
    bool configurou = false;
    QPointer<QTimer> vigia = mvtest::QuandoAbrirTipo<TFConfigVendas>([&](TFConfigVendas* t) {
        configurou = true;
        t->reject();
    });
    Tecla(Qt::Key_C, Qt::AltModifier);
    QWidget* aberto = QApplication::activePopupWidget();
    while (QWidget* p = QApplication::activePopupWidget()) p->close();
    QApplication::processEvents();
    if (vigia) vigia->deleteLater();
    EXPECT_EQ(aberto, nullptr) << FromQString(aberto ? aberto->objectName() : QString());
    EXPECT_FALSE(configurou);
    EXPECT_EQ(QApplication::focusWidget(), selecao->CodClasCli);
    // A letter the screen does not use at all still opens its menu.
    Tecla(Qt::Key_D, Qt::AltModifier);
    EXPECT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
    while (QWidget* p = QApplication::activePopupWidget()) p->close();
    QApplication::processEvents();
    mvtest::FechaTela(msgs, QPointer<QWidget>(selecao.data()));
    mvtest::FechaTela(msgs, QPointer<QWidget>(cliente.data()));
}

// Keys a fast clerk types while the code's check runs (queued by the display behind the Enter, as
// one burst) reach the field the check moves to, whole and in order, the first time and the next.
TEST_F(Teclas, KeysTypedWhileTheCodesCheckRunsReachTheNextField) {
    con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00077', 'CAMPINAS', 'SP')");
    con->ExecuteDirect("insert into CIDADES (CODCIDADE, CIDADE, ESTADO) values ('00078', 'SANTOS', 'SP')");
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnCidades");
    auto* cidades = dynamic_cast<TCadCid*>(tela.data());
    ASSERT_NE(cidades, nullptr);
    for (const char* codigo : {"77", "78"}) {
        SCOPED_TRACE(codigo);
        QApplication::setActiveWindow(menu.get());
        QTest::mouseClick(cidades->findChild<QPushButton*>("BtAlt"), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(cidades->Codigo->hasFocus())
            << (QApplication::focusWidget() ? FromQString(QApplication::focusWidget()->objectName()) : std::string("nada"));
        QTest::keyClicks(cidades->Codigo, codigo);
        // The burst, as the display server queues it for the window, routed at delivery to the
        // control that has the focus then.
        auto posta = [&](Qt::Key k, const QString& texto) {
            QCoreApplication::postEvent(menu->windowHandle(), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, texto));
            QCoreApplication::postEvent(menu->windowHandle(), new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, texto));
        };
        posta(Qt::Key_Return, "\r");
        for (QChar c : QStringLiteral("SAO PAULO")) posta(c == ' ' ? Qt::Key_Space : Qt::Key(c.unicode()), QString(c));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(FromQString(cidades->Codigo->text()), "000" + std::string(codigo));
        EXPECT_TRUE(cidades->Cidade->hasFocus());
        const std::string nome = FromQString(cidades->Cidade->text());
        EXPECT_TRUE(nome.size() >= 9 && nome.substr(nome.size() - 9) == "SAO PAULO") << nome;
        msgs->script.assign(3, plat::MsgButton::Yes);
        QTest::mouseClick(cidades->findChild<QPushButton*>("BtCancelar"), Qt::LeftButton);
        QApplication::processEvents();
        msgs->script.clear();
    }
    mvtest::FechaTela(msgs, tela);
}
