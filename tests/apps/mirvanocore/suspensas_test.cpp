// A key that closes a window dropping down from a screen (a context menu, a text field's own edit
// menu, the list of a box) acts on that window alone, and so do its repeats while it is held, the
// window's close and a click on another field: the screen beneath neither cancels, nor closes, nor
// moves on, and what was typed in it stays. The exchange entry with an item taken and its item
// detail, the customer screen, and every screen the program opens, at rest and in an inclusion, each
// of its menus and lists opened and closed by Esc, Enter and Alt keys, held Esc and Enter, Alt+F4,
// the window manager's close and a click.
// Keys and the windows on top of a screen besides: the Enter whose release a box took is not the
// clerk's next Enter in the field, and Enter walks the exchange item detail past its small buttons.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/exchanges/precobo.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/ui/detalhetroca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "core/ui/menuprin.h"
#include "modulosmirvanocore.h"
#include "platform/qt/listasuspensa.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "support/aplicacao.h"
#include "support/cliquexorg.h"
#include "abretela.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using plat::qt::FromQString;

class Suspensas : public SessaoDemo {
protected:
    std::unique_ptr<TMenuPrin> menu;

    void SetUp() override {
        // Clicks as an X display delivers them: a press that closes a menu or list is not replayed.
        mvtest::CliquesComoNoX(mvtest::AplicacaoDeTeste("mirvanocore_teclas_test"));
        SessaoDemo::SetUp();
        // The exchange rules keep the connection they were made with: each test's database its own.
        TTrocaBO::ResetInstance();
        TPrecoBO::ResetInstance();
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
        TTrocaBO::ResetInstance();
        TPrecoBO::ResetInstance();
        SessaoDemo::TearDown();
    }
};

struct TTeclaDeFechar {
    const char* nome;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
};
const TTeclaDeFechar kTeclas[] = {
    {"Esc", Qt::Key_Escape, Qt::NoModifier},
    {"Enter", Qt::Key_Return, Qt::NoModifier},
    {"Alt+S", Qt::Key_S, Qt::AltModifier},
    {"Alt+C", Qt::Key_C, Qt::AltModifier},
};

// Runs `age` on the window that drops down once it is on view (from inside the loop of a menu that
// runs its own). `abre` opens it. Answers whether a window dropped down; `ficou` tells whether it
// was still open after `age`, and one left open is closed.
bool NaSuspensa(const std::function<void()>& age, const std::function<void()>& abre, bool* ficou = nullptr,
                bool* semLinha = nullptr) {
    bool veio = false;
    if (ficou) *ficou = false;
    if (semLinha) *semLinha = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QPointer<QWidget> suspensa = QApplication::activePopupWidget();
        if (!suspensa) return;
        vigia.stop();
        veio = true;
        // A list with no row highlighted has nothing for Enter to take: it stays open.
        if (auto* v = suspensa->findChild<QAbstractItemView*>(); v && semLinha) *semLinha = !v->currentIndex().isValid();
        age();
        QApplication::processEvents();
        if (suspensa && suspensa->isVisible()) {
            if (ficou) *ficou = true;
            suspensa->close();
        }
    });
    vigia.start();
    abre();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    vigia.stop();
    while (QWidget* resto = QApplication::activePopupWidget()) resto->close();
    QApplication::processEvents();
    return veio;
}

// Sends `t` to the window that drops down, as the display sends it: to the window that has the keyboard.
bool TeclaNaSuspensa(QWidget* janela, const TTeclaDeFechar& t, const std::function<void()>& abre) {
    return NaSuspensa([&] { QTest::keyClick(janela->window()->windowHandle(), t.tecla, t.mods); }, abre);
}

// How the display hands on a key held down (times are the server's, in milliseconds): presses the
// toolkit flags as repeats, release-and-press pairs it flags, the same pairs unflagged (only their
// common time tells), or presses with no release between them, unflagged.
enum class TRepeticao { PressoesMarcadas, ParesMarcados, ParesSemMarca, PressoesSemMarca };
struct TFormaDeSegurar {
    const char* nome;
    TRepeticao forma;
};
const TFormaDeSegurar kSeguradas[] = {
    {"pressões marcadas", TRepeticao::PressoesMarcadas},
    {"pares marcados", TRepeticao::ParesMarcados},
    {"pares sem marca", TRepeticao::ParesSemMarca},
    {"pressões sem marca", TRepeticao::PressoesSemMarca},
};

// The display's clock: every hold starts well after the last one ended.
unsigned long g_relogio = 50000000;

// One key event as the display sends it: to the window that drops down while one is open, else to
// the control with the focus.
void EnviaTecla(QEvent::Type tipo, Qt::Key tecla, Qt::KeyboardModifiers mods, bool marca, unsigned long t) {
    QWidget* alvo = QApplication::activePopupWidget();
    if (alvo && alvo->focusWidget()) alvo = alvo->focusWidget();
    if (!alvo) alvo = QApplication::focusWidget();
    if (!alvo) alvo = QApplication::activeWindow();
    if (!alvo) return;
    const QString texto = tecla == Qt::Key_Escape ? QString(QChar(27)) : tecla == Qt::Key_Return ? QString("\r") : QString();
    QKeyEvent e(tipo, tecla, mods, texto, marca);
    e.setTimestamp(t);
    QApplication::sendEvent(alvo, &e);
    QApplication::processEvents();
}

// `tecla` held down a while: its press, the repeats in the form given, its release.
void SeguraTecla(Qt::Key tecla, TRepeticao forma, int repeticoes = 5) {
    unsigned long t = g_relogio += 100000;
    EnviaTecla(QEvent::KeyPress, tecla, Qt::NoModifier, false, t);
    t += 600;
    for (int i = 0; i < repeticoes; ++i, t += 33) {
        switch (forma) {
        case TRepeticao::PressoesMarcadas: EnviaTecla(QEvent::KeyPress, tecla, Qt::NoModifier, true, t); break;
        case TRepeticao::PressoesSemMarca: EnviaTecla(QEvent::KeyPress, tecla, Qt::NoModifier, false, t); break;
        case TRepeticao::ParesMarcados:
        case TRepeticao::ParesSemMarca: {
            const bool marca = forma == TRepeticao::ParesMarcados;
            EnviaTecla(QEvent::KeyRelease, tecla, Qt::NoModifier, marca, t);
            EnviaTecla(QEvent::KeyPress, tecla, Qt::NoModifier, marca, t);
            break;
        }
        }
    }
    EnviaTecla(QEvent::KeyRelease, tecla, Qt::NoModifier, false, t + 20);
    g_relogio = t + 20;
}

// What a cancel, a close or a move would change: the window on view, its mode (the buttons on), what
// its fields hold and the boxes shown.
struct TRetrato {
    bool visivel = false;
    // Keyed "name#n", n the order on view; kept as the toolkit's texts (told only when they differ).
    std::map<QString, bool> botoes;
    std::map<QString, QString> campos;
    std::size_t caixas = 0;
    std::string ultimaCaixa;  // the text of the last box shown
    QWidget* foco = nullptr;
    bool operator==(const TRetrato&) const = default;
};

TRetrato Retrata(QWidget* tela, const plat::RecordingMessageService& msgs) {
    TRetrato r;
    r.visivel = tela && tela->isVisible();
    r.caixas = msgs.shown.size();
    if (!msgs.shown.empty()) r.ultimaCaixa = msgs.shown.back().text;
    if (!tela) return r;
    r.foco = tela->window()->focusWidget();
    // The buttons and fields on view, each numbered in the order a search of every child meets
    // them; one walk for both, past what is hidden (nothing in it is on view). The walk takes a
    // picture before and after every closing.
    int botoes = 0, campos = 0;
    std::function<void(const QWidget*)> anda = [&](const QWidget* pai) {
        for (QObject* o : pai->children()) {
            if (!o->isWidgetType()) continue;
            auto* w = static_cast<QWidget*>(o);
            if (!w->isVisible()) continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                r.botoes[b->objectName() + u'#' + QString::number(botoes++)] = b->isEnabled();
            else if (auto* e = qobject_cast<QLineEdit*>(w); e && !qobject_cast<QComboBox*>(e->parentWidget()))
                r.campos[e->objectName() + u'#' + QString::number(campos++)] = e->text();
            anda(w);
        }
    };
    anda(tela);
    return r;
}

std::string Diferenca(const TRetrato& a, const TRetrato& d) {
    if (a.visivel != d.visivel) return "a tela fechou";
    if (a.caixas != d.caixas) return "uma caixa veio: \"" + d.ultimaCaixa + "\"";
    if (a.foco != d.foco)
        return "o foco foi para " + (d.foco ? FromQString(d.foco->objectName()) + " (" + d.foco->metaObject()->className() + ")" : std::string("nada"));
    for (const auto& [k, v] : a.botoes)
        if (auto p = d.botoes.find(k); p == d.botoes.end() || p->second != v) return "o botão " + FromQString(k) + " mudou";
    for (const auto& [k, v] : a.campos)
        if (auto p = d.campos.find(k); p == d.campos.end() || p->second != v)
            return "o campo " + FromQString(k) + " perdeu \"" + FromQString(v) + "\"";
    return "";
}

// A way the clerk closes a window that dropped down from a screen: a key, a key held down, the
// window's close (Alt+F4 or the title bar's button, through the window manager), a click on another
// field of the screen. `fecha`: the dropped window is gone after it.
struct TFechamento {
    std::string nome;
    std::function<void(QWidget* tela, QWidget* fonte, QPointer<QWidget>& clicado)> age;
    bool fecha;
    // Also on a text field's own edit menu, the same on every field: a held key's first press is a
    // press of its own, so the single keys add nothing there.
    bool noMenuDeTexto = true;
};

// A field of the screen to click while a window dropped down from `fonte`: a text field on view,
// apart from it, that the dropped window does not cover.
QWidget* OutroCampo(QWidget* tela, QWidget* fonte) {
    QWidget* suspensa = QApplication::activePopupWidget();
    for (QLineEdit* e : tela->findChildren<QLineEdit*>()) {
        if (e == fonte || fonte->isAncestorOf(e) || !e->isVisible() || !e->isEnabled() || e->window() != tela->window() ||
            qobject_cast<QComboBox*>(e->parentWidget()) || e->width() <= 8)
            continue;
        const QPoint p = e->mapToGlobal(QPoint(4, e->height() / 2));
        if (suspensa && suspensa->geometry().contains(p)) continue;
        return e;
    }
    return nullptr;
}

// The window manager's close of the screen's window (it takes Alt+F4 itself, or the title bar's
// button is clicked): a close the display server sends.
void FechaPeloGerenciador(QWidget* tela) {
    if (QWindow* j = tela ? tela->window()->windowHandle() : nullptr) j->close();
    QApplication::processEvents();
}

std::vector<TFechamento> Fechamentos() {
    std::vector<TFechamento> r;
    for (const TTeclaDeFechar& t : kTeclas)
        r.push_back({t.nome, [t](QWidget* tela, QWidget*, QPointer<QWidget>&) { QTest::keyClick(tela->window()->windowHandle(), t.tecla, t.mods); },
                     false, false});
    r.push_back({"Esc segurado", [](QWidget*, QWidget*, QPointer<QWidget>&) { SeguraTecla(Qt::Key_Escape, TRepeticao::ParesMarcados); }, true});
    r.push_back({"Enter segurado", [](QWidget*, QWidget*, QPointer<QWidget>&) { SeguraTecla(Qt::Key_Return, TRepeticao::PressoesMarcadas); }, true});
    // Alt+F4 as an X display sends it: Alt pressed, then F4, each to the window that has the
    // keyboard; once no window drops down any more the window manager takes the keys and closes the
    // window it names.
    r.push_back({"Alt+F4", [](QWidget* tela, QWidget*, QPointer<QWidget>&) {
                     const unsigned long t = g_relogio += 100000;
                     EnviaTecla(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, false, t);
                     if (QApplication::activePopupWidget()) {
                         EnviaTecla(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, false, t + 1);
                         EnviaTecla(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier, false, t + 90);
                     } else {
                         FechaPeloGerenciador(tela);
                     }
                     EnviaTecla(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, false, t + 120);
                 }, true});
    r.push_back({"fechar a janela", [](QWidget* tela, QWidget*, QPointer<QWidget>&) { FechaPeloGerenciador(tela); }, true});
    // A click on another field, after no key, an arrow, or an arrow and back in the window that
    // dropped down, then a digit: the digit lands where the clerk clicked.
    // The arrows move a list's highlight (and a menu's of the screen's own); a text field's own
    // edit menu takes the click alone, as its single keys are left out.
    for (const auto& [nome, setas] : std::vector<std::pair<std::string, std::vector<Qt::Key>>>{
             {"clique noutro campo", {}},
             {"seta e clique noutro campo", {Qt::Key_Down}},
             {"seta, volta e clique noutro campo", {Qt::Key_Down, Qt::Key_Up}}})
        r.push_back({nome, [setas](QWidget* tela, QWidget* fonte, QPointer<QWidget>& clicado) {
                         for (Qt::Key k : setas)
                             if (QWidget* s = QApplication::activePopupWidget()) QTest::keyClick(s->windowHandle(), k);
                         if (!QApplication::activePopupWidget()) return;
                         const bool menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
                         // Through the display, as the clerk clicks: the window that dropped down sees it first.
                         clicado = OutroCampo(tela, fonte);
                         if (!clicado) return;
                         const QPoint p = clicado->mapTo(clicado->window(), QPoint(4, clicado->height() / 2));
                         QTest::mouseClick(clicado->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
                         QApplication::processEvents();
                         // A list's digit; a menu's click is told by the focus alone (the offscreen
                         // display leaves the window inactive once a menu closed, and a window's own
                         // rule on its activation may then move the focus).
                         if (!menu) QTest::keyClick(tela->window()->windowHandle(), Qt::Key_5);
                     }, true, setas.empty()});
    // Esc pressed twice, the first release delivered to the dropped window's own (gone by then): the
    // second press is the clerk's and reaches the control beneath (held here, so the screen stays).
    r.push_back({"Esc duas vezes", [](QWidget* tela, QWidget*, QPointer<QWidget>& clicado) {
                     QWidget* s = QApplication::activePopupWidget();
                     QPointer<QWindow> j = s->windowHandle();
                     QTest::keyPress(j, Qt::Key_Escape);
                     // A window destroyed as it closed (a text field's own menu) takes nothing: the
                     // display hands the release to the window that has the keyboard then.
                     QTest::keyRelease(j ? j.data() : tela->window()->windowHandle(), Qt::Key_Escape);
                     if (QApplication::activePopupWidget()) return;
                     QWidget* f = QApplication::focusWidget();
                     if (!f) return;
                     struct Segura : QObject {
                         bool chegou = false;
                         bool eventFilter(QObject*, QEvent* e) override {
                             if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress &&
                                 e->type() != QEvent::KeyRelease)
                                 return false;
                             if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
                             if (e->type() == QEvent::KeyPress) chegou = true;
                             e->accept();
                             return true;
                         }
                     } segura;
                     f->installEventFilter(&segura);
                     QTest::keyPress(f->window()->windowHandle(), Qt::Key_Escape);
                     QTest::keyRelease(f->window()->windowHandle(), Qt::Key_Escape);
                     if (f) f->removeEventFilter(&segura);
                     // Marks the case for the walk: the second press never reached the control.
                     if (!segura.chegou) clicado = f;
                 }, true});
    return r;
}

constexpr const char* kMenuDeTexto = " menu de texto";

// A text field that opens the toolkit's edit menu on a right click (not the text of a list's box).
bool TextoComMenuProprio(const QWidget* w) {
    if (w->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
    if (qobject_cast<const QLineEdit*>(w)) return !qobject_cast<QComboBox*>(w->parentWidget());
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// Every menu and list that drops down from a control of the screen on view, each closed every way.
void SondaSuspensas(QWidget* janela, plat::RecordingMessageService& msgs, const std::string& nome,
                    std::vector<std::string>& falhas, int& sondadas) {
    QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
    if (!tela) return;
    // A control is found again by its name and class, compared as the toolkit keeps them (the last of
    // that name and class): the walk looks it up after every way of closing.
    struct TFonte {
        std::string qual;  // "name (Class)", and kMenuDeTexto after it for a text field's own menu
        QString nome;
        const char* classe;
        bool texto;
        std::function<void(QWidget*)> abre;
    };
    std::vector<TFonte> fontes;
    for (QWidget* w : tela->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->window() != tela->window()) continue;
        const char* classe = w->metaObject()->className();
        const std::string qual = FromQString(w->objectName()) + " (" + classe + ")";
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->count() > 0) {
            fontes.push_back({qual, w->objectName(), classe, false, [](QWidget* x) { static_cast<QComboBox*>(x)->showPopup(); }});
        } else if (w->contextMenuPolicy() == Qt::CustomContextMenu || w->contextMenuPolicy() == Qt::ActionsContextMenu) {
            fontes.push_back({qual, w->objectName(), classe, false, [](QWidget* x) {
                                  QWidget* alvo = x;
                                  if (auto* v = qobject_cast<QAbstractScrollArea*>(x)) alvo = v->viewport();
                                  const QPoint p(alvo->width() / 2, std::min(alvo->height() / 2, 10));
                                  QContextMenuEvent e(QContextMenuEvent::Mouse, p, alvo->mapToGlobal(p));
                                  QApplication::sendEvent(alvo, &e);
                              }});
        } else if (TextoComMenuProprio(w)) {
            // A text field's own edit menu, made when it opens and gone when it closes.
            fontes.push_back({qual + kMenuDeTexto, w->objectName(), classe, true, [](QWidget* x) {
                                  QWidget* alvo = x;
                                  if (auto* v = qobject_cast<QAbstractScrollArea*>(x)) alvo = v->viewport();
                                  const QPoint p(std::min(alvo->width() / 2, 10), std::min(alvo->height() / 2, 5));
                                  QContextMenuEvent e(QContextMenuEvent::Mouse, p, alvo->mapToGlobal(p));
                                  QApplication::sendEvent(alvo, &e);
                              }});
        }
    }
    static const std::vector<TFechamento> fechamentos = Fechamentos();
    for (const TFonte& fonte : fontes)
        for (const TFechamento& f : fechamentos) {
            if (!tela || !tela->isVisible()) return;
            const std::string& qual = fonte.qual;
            const auto& abre = fonte.abre;
            QPointer<QWidget> w;
            for (QWidget* x : tela->findChildren<QWidget*>(fonte.nome))
                if (x->objectName() == fonte.nome && std::strcmp(x->metaObject()->className(), fonte.classe) == 0) w = x;
            if (!w || !w->isVisible() || !w->isEnabled()) continue;
            const bool texto = fonte.texto;
            if (texto && !f.noMenuDeTexto) continue;
            // A list is dropped from the box with the focus, as the clerk drops it; the right click
            // that opens a text field's menu puts the focus in it first.
            const bool lista = qobject_cast<QComboBox*>(w.data()) != nullptr;
            if ((lista || texto) && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus(Qt::MouseFocusReason);
                QApplication::processEvents();
                QWidget* modal = QApplication::activeModalWidget();
                if (!tela || !tela->isVisible() || (modal && modal != tela->window())) return;
            }
            QPointer<QWidget> clicado;
            const TRetrato antes = Retrata(tela, msgs);
            bool ficou = false, semLinha = false;
            if (!NaSuspensa([&] { f.age(tela, w, clicado); }, [&] { abre(w); }, &ficou, &semLinha)) continue;
            const bool clique = f.nome.find("clique") != std::string::npos;
            // No field on view apart from the dropped window to click.
            if (clique && !clicado) continue;
            ++sondadas;
            if (f.nome == "Esc duas vezes" && clicado) {
                falhas.push_back(nome + ": " + f.nome + " em " + qual + ": o segundo Esc não chegou a " +
                                 FromQString(clicado->objectName()));
                continue;
            }
            TRetrato depois = Retrata(tela, msgs);
            // Esc on the customer's person-type list, and on the supplier's lookups and legal-nature
            // list, goes back to its code, as those lists' rules say.
            static const std::vector<std::tuple<std::string, std::string, std::string>> voltaAoCodigo = {
                {"FCadClie", "MostraTipoPes", "CodTipoPes"}, {"FCdForne", "MostraTipoPes", "CodTipoPes"},
                {"FCdForne", "MostraTipoFor", "CodTipo"},     {"FCdForne", "MostraCidade", "CodCidade"},
                {"FCdForne", "MostraCtCtBred", "ContaRedu"},  {"FCdForne", "MostraCx", "ContaCx"},
                {"FCdForne", "MostraTipoFornec", "TipoFornec"}};
            for (const auto& [telaDaLista, listaQueVolta, codigo] : voltaAoCodigo)
                if (f.nome.starts_with("Esc") && qual == listaQueVolta + " (QComboBox)" &&
                    FromQString(tela->objectName()) == telaDaLista && depois.foco &&
                    FromQString(depois.foco->objectName()) == codigo)
                    depois.foco = antes.foco;
            if (clique) {
                // A click on a field takes the focus there (from a list: the menus' own test holds a
                // menu to it, the offscreen display taking the activation away as a menu closes), and
                // the digit typed next lands there alone; no row was chosen. What the screen does for
                // a click on a field (its buttons) is the clerk's doing.
                const bool noClicado = depois.foco == clicado || !lista;
                // A digit the field clicked refuses is refused there, by its own box.
                if (clicado && depois.foco == clicado) depois.caixas = antes.caixas;
                if (clicado && (clicado->focusPolicy() & Qt::ClickFocus) && !noClicado)
                    falhas.push_back(nome + ": " + f.nome + " em " + qual + ": o foco não foi para " +
                                     FromQString(clicado->objectName()) + " (" +
                                     (depois.foco ? FromQString(depois.foco->objectName()) : std::string("nada")) + ")");
                depois.foco = antes.foco;
                depois.botoes = antes.botoes;
                for (auto& [k, v] : depois.campos)
                    if (auto a = antes.campos.find(k); clicado && a != antes.campos.end() &&
                                                       k.startsWith(clicado->objectName() + u'#'))
                        v = a->second;
            } else if (lista) {
                // What a list's choice or its closing rule writes into its code is the list's own doing.
                depois.campos = antes.campos;
            }
            if (f.fecha && ficou && !(semLinha && f.nome == "Enter segurado")) falhas.push_back(nome + ": " + f.nome + " em " + qual + ": a janela suspensa ficou aberta");
            if (const std::string d = Diferenca(antes, depois); !d.empty())
                falhas.push_back(nome + ": " + f.nome + " em " + qual + ": " + d);
            if (tela && antes.visivel && !tela->isVisible()) return;
        }
}

std::string Ultima(plat::ScopedRecordingMessages& m) { return m->shown.empty() ? "<nada>" : m->shown.back().text; }

// The exchange entry in an inclusion for customer 00000123, its counter sale found and the shirt
// the current item, as the clerk gets there by keys.
void InclusaoComOItemDaVenda(TFrmLancamentoDeTrocas& t, plat::ScopedRecordingMessages& msgs) {
    QApplication::setActiveWindow(&t);
    QApplication::processEvents();
    QTest::mouseClick(t.btnIncluir, Qt::LeftButton);
    QApplication::processEvents();
    t.vClienteCredito->edCodCliente->setFocus();
    QTest::keyClicks(t.vClienteCredito->edCodCliente, "00000123");
    QTest::keyClick(t.windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    t.pesquisaDocumentos();
    EXPECT_EQ(t.cdsCabec.RecordCount(), 1) << Ultima(msgs);
    t.cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
}

// Settings, the operations, a reason, customer 00000123 and the counter sale 00000040 of one shirt.
void AmbienteDeTrocas(plat::db::Connection& con, int alteraCredito = 0) {
    for (const std::string& sql : std::vector<std::string>{
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
             "COMISSAO) values ('700', 'TROCA COM DOCUMENTO', 'A', 'S', 'N', 'N', 'S', 'S', 'N')",
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, GRAVACUSTO, ATIVO, ATUALEST, "
             "COMISSAO) values ('701', 'TROCA SEM DOCUMENTO', 'A', 'N', 'N', 'N', 'S', 'S', 'N')",
             "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP) values ('500', 'VENDA', '2', 'N', 'N')",
             "insert into PARAMTROCAS (CODEMPRESA, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT, QTDEPADRAODOCUMENTOS,"
             " QTDEPADRAODIASCONSULTA, CONSIDERAACRESCIMO, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE)"
             " values ('01', '700', '701', 10, 3650, 0, 1, 0)",
             "update PARAMTROCAS set ALTERACREDITOITEM = " + std::to_string(alteraCredito),
             "insert into TROCA_MOTIVOS (IDMOTIVO, MOTIVO) values (1, 'DEFEITO')",
             "insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('00000123', 'MARIA', '12345678909', 'S')",
             "insert into PRODUTO (CODPROD, DESCRICAO, ATIVO, PRECO) values ('000001', 'CAMISA', 'S', 50)",
             "insert into PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, FATURADO, CODOPER)"
             " values ('01', '55', '00000040', '00000123', 'TODAY', 50, 'S', '500')",
             "insert into PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
             " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) values ('01', '55', '00000040', '000001', '0000', 1, 1, 1,"
             " 50, 50, 'UN', '00000123')",
         })
        con.ExecuteDirect(sql);
}

} // namespace

// The exchange entry as the menu opens it: an inclusion, the customer typed, the sale listed and its
// item taken; a right click on the item's line opens "Excluir item / Excluir todos os itens", and
// Esc, Enter or an Alt key there closes the menu and leaves the inclusion as it was, twice over.
TEST_F(Suspensas, AKeyThatClosesTheExchangeItemsMenuLeavesTheInclusionTyped) {
    AmbienteDeTrocas(*con);
    auto detalhe = DetalheItemTroca();
    DetalheItemTroca() = [](TDetalheItem& d) {
        d.Quantidade = d.Disponivel;
        d.ValorCredito = d.ValorUnitario;
        d.Motivo = "1";
        d.DescMotivo = "DEFEITO";
    };
    bool abriu = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        QApplication::setActiveWindow(t);
        QApplication::processEvents();
        QTest::mouseClick(t->btnIncluir, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(t->Modo, "I");
        t->vClienteCredito->edCodCliente->setFocus();
        QTest::keyClicks(t->vClienteCredito->edCodCliente, "00000123");
        QTest::keyClick(t->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
        t->pesquisaDocumentos();
        EXPECT_EQ(t->cdsCabec.RecordCount(), 1) << Ultima(msgs);
        t->cdsItens.Locate("CODPROD", plat::Variant(std::string("000001")));
        t->selecionaItemDocumento(false);
        EXPECT_EQ(t->cdsTrocas.RecordCount(), 1) << Ultima(msgs);
        msgs->Clear();
        for (int vez = 0; vez < 2 && t->cdsTrocas.RecordCount() == 1; ++vez)
            for (const TTeclaDeFechar& k : kTeclas) {
                SCOPED_TRACE(std::string(k.nome) + " na vez " + std::to_string(vez + 1));
                QWidget* linha = t->grdItensTroca->viewport();
                const QRect r = t->grdItensTroca->visualRect(t->grdItensTroca->model()->index(0, 1));
                QWidget* suspensa = nullptr;
                const bool veio = TeclaNaSuspensa(t, k, [&] {
                    QTest::mouseClick(linha, Qt::RightButton, Qt::NoModifier, r.center());
                    QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), linha->mapToGlobal(r.center()));
                    if (!QApplication::activePopupWidget()) QApplication::sendEvent(linha, &e);
                    suspensa = QApplication::activePopupWidget();
                });
                EXPECT_TRUE(veio);
                EXPECT_EQ(suspensa, t->popTrocas);
                EXPECT_TRUE(t->isVisible());
                EXPECT_EQ(t->Modo, "I");
                EXPECT_EQ(t->cdsTrocas.RecordCount(), 1);
                EXPECT_EQ(FromQString(t->vClienteCredito->edCodCliente->text()), "00000123");
                EXPECT_EQ(t->cdsCabec.RecordCount(), 1);
                EXPECT_TRUE(msgs->shown.empty()) << Ultima(msgs);
            }
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    DetalheItemTroca() = detalhe;
    QApplication::processEvents();
    EXPECT_TRUE(abriu);
    plat::db::Query q(*con);
    q.SetSQL("select count(*) from TROCA_CAB");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

// The exchange entry in an inclusion, the item's detail open with a justification typed: its own edit
// menu (a right click in "Justificativa") closed by a held Esc or Enter, however the display hands
// the repeats on, leaves the detail open with what it holds, and the inclusion behind it as it was.
TEST_F(Suspensas, AKeyHeldOnTheJustificationsMenuClosesTheMenuAlone) {
    AmbienteDeTrocas(*con);
    bool abriu = false, detalhe = false;
    std::vector<std::string> falhas;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        InclusaoComOItemDaVenda(*t, msgs);
        QTimer noDetalhe;
        noDetalhe.setInterval(0);
        QObject::connect(&noDetalhe, &QTimer::timeout, [&] {
            QPointer<TFrmDetalheTroca> d = dynamic_cast<TFrmDetalheTroca*>(QApplication::activeModalWidget());
            if (!d || detalhe) return;
            detalhe = true;
            noDetalhe.stop();
            QApplication::setActiveWindow(d);
            d->edtJustificativa->setFocus();
            QTest::keyClicks(d->edtJustificativa, "ruim");
            msgs->Clear();
            for (Qt::Key tecla : {Qt::Key_Escape, Qt::Key_Return})
                for (const TFormaDeSegurar& f : kSeguradas) {
                    // A display that sends a held key as releases and presses of their own sends
                    // new presses: the clerk's, acting on the detail as they come.
                    if (f.forma == TRepeticao::ParesSemMarca) continue;
                    const std::string caso = std::string(tecla == Qt::Key_Escape ? "Esc" : "Enter") + " segurado, " + f.nome;
                    if (!d || !d->isVisible()) break;
                    d->edtJustificativa->setFocus();
                    QApplication::processEvents();
                    QWidget* area = d->edtJustificativa->viewport();
                    const QPoint p(area->width() / 2, 5);
                    QContextMenuEvent e(QContextMenuEvent::Mouse, p, area->mapToGlobal(p));
                    QApplication::sendEvent(area, &e);
                    QApplication::processEvents();
                    if (!QApplication::activePopupWidget()) {
                        falhas.push_back(caso + ": o menu não abriu");
                        continue;
                    }
                    SeguraTecla(tecla, f.forma);
                    while (QWidget* resto = QApplication::activePopupWidget()) {
                        falhas.push_back(caso + ": o menu ficou aberto");
                        resto->close();
                    }
                    if (!d || !d->isVisible() || QApplication::activeModalWidget() != d)
                        falhas.push_back(caso + ": o detalhe fechou");
                    else if (FromQString(d->edtJustificativa->toPlainText()) != "ruim")
                        falhas.push_back(caso + ": a justificativa virou \"" + FromQString(d->edtJustificativa->toPlainText()) + "\"");
                    else if (QApplication::focusWidget() != d->edtJustificativa)
                        falhas.push_back(caso + ": o foco saiu da justificativa");
                    if (!t->isVisible() || t->Modo != "I") falhas.push_back(caso + ": a inclusão acabou");
                    if (!msgs->shown.empty()) falhas.push_back(caso + ": " + Ultima(msgs));
                    msgs->Clear();
                }
            if (d && QApplication::activeModalWidget() == d) d->reject();
        });
        noDetalhe.start();
        t->selecionaItemDocumento(false);
        noDetalhe.stop();
        EXPECT_TRUE(detalhe);
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(t->Modo, "I");
        EXPECT_EQ(FromQString(t->vClienteCredito->edCodCliente->text()), "00000123");
        msgs->script.assign(3, plat::MsgButton::Yes);
        if (t->isVisible()) t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    QApplication::processEvents();
    ASSERT_TRUE(abriu);
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The customer screen as the menu opens it, a menu open on it: "Nome"'s edit menu in an inclusion
// with a name typed, and the history's menu in a consultation. The window manager's close of the
// main window (Alt+F4 taken by it, or the title bar's button) and Alt+F4 reaching the program close
// that menu alone: no question, the program runs on, the screen as it was.
TEST_F(Suspensas, TheWindowsCloseWithAMenuOpenClosesOnlyTheMenu) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnFCadClie");
    ASSERT_TRUE(tela);
    auto* cadastro = dynamic_cast<TFCadClie*>(tela.data());
    ASSERT_TRUE(cadastro);
    struct Caso {
        const char* nome;
        const char* botao;
        std::function<QWidget*()> fonte;  // where the right click goes, the screen in its mode
    };
    const Caso casos[] = {
        {"Nome em inclusão", "BtInc", [&]() -> QWidget* {
             cadastro->Nome->setFocus(Qt::MouseFocusReason);
             if (cadastro->Nome->text().isEmpty()) QTest::keyClicks(cadastro->Nome, "JOANA");
             return cadastro->Nome;
         }},
        {"histórico em consulta", "BtCons", [&]() -> QWidget* {
             cadastro->PageCliente->setCurrentWidget(cadastro->Historico);
             QApplication::processEvents();
             for (auto* abas : cadastro->Historico->findChildren<QTabWidget*>())
                 for (int i = 0; i < abas->count(); ++i) {
                     abas->setCurrentIndex(i);
                     QApplication::processEvents();
                     for (auto* g : cadastro->Historico->findChildren<QAbstractScrollArea*>())
                         if ((g->objectName() == "GridVencCli" || g->objectName() == "GridCabec") && g->isVisible())
                             return g->viewport();
                 }
             return nullptr;
         }},
    };
    struct Fecho {
        const char* nome;
        std::function<void()> age;
    };
    const Fecho fechos[] = {
        {"fechar a janela", [&] { FechaPeloGerenciador(menu.get()); }},
        {"Alt+F4", [&] {
             const unsigned long t = g_relogio += 100000;
             EnviaTecla(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, false, t);
             EnviaTecla(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier, false, t + 90);
         }},
    };
    for (const Caso& c : casos) {
        if (!tela || !menu->isVisible()) break;
        auto* botao = tela->findChild<QAbstractButton*>(c.botao);
        ASSERT_TRUE(botao && botao->isEnabled()) << c.nome;
        QTest::mouseClick(botao, Qt::LeftButton);
        QApplication::processEvents();
        for (const Fecho& f : fechos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + f.nome);
            if (!tela || !menu->isVisible()) break;
            QWidget* fonte = c.fonte();
            ASSERT_TRUE(fonte);
            msgs->Clear();
            const TRetrato antes = Retrata(tela, msgs.service());
            bool ficou = false;
            const bool veio = NaSuspensa(f.age, [&] {
                const QPoint p(std::min(fonte->width() / 2, 10), std::min(fonte->height() / 2, 5));
                QContextMenuEvent e(QContextMenuEvent::Mouse, p, fonte->mapToGlobal(p));
                QApplication::sendEvent(fonte, &e);
            }, &ficou);
            EXPECT_TRUE(veio);
            EXPECT_FALSE(ficou);
            EXPECT_TRUE(menu->isVisible());
            EXPECT_TRUE(msgs->shown.empty()) << Ultima(msgs);
            EXPECT_EQ(Diferenca(antes, Retrata(tela, msgs.service())), "");
        }
        msgs->script.assign(3, plat::MsgButton::Yes);
        if (auto* cancela = tela ? tela->findChild<QAbstractButton*>("BtCancelar") : nullptr; cancela && cancela->isEnabled())
            QTest::mouseClick(cancela, Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_TRUE(menu->isVisible());
    if (tela) mvtest::FechaTela(msgs, tela);
}

// Every screen the program opens (the menus, the customer screen's windows and their neighbours), at
// rest and in an inclusion with a field typed: each of its context menus and dropped lists closed by
// Esc, Enter, Alt+S and Alt+C leaves the screen open, in its mode, its fields as they were, no box.
TEST_F(Suspensas, AKeyThatClosesAMenuOrListOfAnyScreenActsOnThatWindowAlone) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    con->ExecuteDirect("insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BONS PAGADORES')");
    std::vector<std::string> falhas;
    int sondadas = 0;
    mvtest::TPercursoTelas percurso(*menu, [&](QWidget* janela) {
        const std::string nome = mvtest::Nome(janela);
        QPointer<QWidget> tela = qobject_cast<QMdiSubWindow*>(janela) ? static_cast<QMdiSubWindow*>(janela)->widget() : janela;
        if (!tela) return;
        SondaSuspensas(janela, msgs.service(), nome, falhas, sondadas);
        if (!tela || !tela->isVisible()) return;
        QAbstractButton* inclusao = nullptr;
        for (const char* n : {"BtInc", "btnIncluir", "BtIncluir"})
            if (!inclusao) inclusao = tela->findChild<QAbstractButton*>(n);
        if (!inclusao || !inclusao->isEnabled() || !inclusao->isVisible()) return;
        msgs->script.clear();
        QTest::mouseClick(inclusao, Qt::LeftButton);
        QApplication::processEvents();
        if (!tela || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != tela->window())) return;
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()); e && tela->isAncestorOf(e) && !e->isReadOnly())
            QTest::keyClicks(e, "7");
        SondaSuspensas(tela, msgs.service(), nome + " em inclusão", falhas, sondadas);
    });
    percurso.EntradasDoMenu();
    percurso.JanelasDoCliente(*con);
    percurso.JanelasVizinhas(*con);
    std::cout << "Janelas suspensas fechadas por uma tecla: " << sondadas << "\n";
    EXPECT_GT(sondadas, 100);
    EXPECT_TRUE(menu->isVisible());
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

// The exchange item detail as the exchange entry opens it for an item of a counter sale, the credit
// value on view with its "?" beside it: Enter walks quantity, credit, reason, its list and the
// justification to OK, never stopping on "?" or "+"; the reason typed on the way is the item's.
// "?" and "+" answer their own keys (Alt+D shows the note on decimals).
TEST_F(Suspensas, EnterWalksTheExchangeItemDetailFromQuantityToOkPastItsButtons) {
    AmbienteDeTrocas(*con, 2);
    std::vector<std::string> caminho;
    std::string nota;
    bool abriu = false, detalhe = false;
    auto foco = [] {
        QWidget* f = QApplication::focusWidget();
        return f ? FromQString(f->objectName()) : std::string("nada");
    };
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        InclusaoComOItemDaVenda(*t, msgs);
        QTimer noDetalhe;
        noDetalhe.setInterval(0);
        QObject::connect(&noDetalhe, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<TFrmDetalheTroca*>(QApplication::activeModalWidget());
            if (!d || detalhe) return;
            detalhe = true;
            noDetalhe.stop();
            QApplication::setActiveWindow(d);
            d->edtQtdeTroca->setFocus();
            QApplication::processEvents();
            EXPECT_TRUE(d->btnCasasDecimais->isVisible());
            auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                QTest::keyClick(d->windowHandle(), k, m);
                QApplication::processEvents();
            };
            msgs->Clear();
            tecla(Qt::Key_D, Qt::AltModifier);
            nota = Ultima(msgs);
            d->edtQtdeTroca->setFocus();
            QApplication::processEvents();
            caminho.push_back(foco());
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            tecla(Qt::Key_1);
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            for (Qt::Key k : {Qt::Key_R, Qt::Key_U, Qt::Key_I, Qt::Key_M}) tecla(k);
            tecla(Qt::Key_Return);
            caminho.push_back(foco());
            // OK pressed where the road ended (by Space: two Enters within one millisecond of the
            // test's clock read as a key held down once a registry has started the watch of held keys).
            tecla(Qt::Key_Space);
            if (QApplication::activeModalWidget() == d) d->reject();
        });
        noDetalhe.start();
        t->selecionaItemDocumento(false);
        noDetalhe.stop();
        EXPECT_TRUE(detalhe);
        EXPECT_EQ(t->cdsTrocas.RecordCount(), 1) << Ultima(msgs);
        if (t->cdsTrocas.RecordCount() == 1) {
            EXPECT_EQ(t->cdsTrocas.FieldByName("Motivo").AsInteger(), 1);
            EXPECT_EQ(t->cdsTrocas.FieldByName("Justificativa").AsString(), "ruim");
        }
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    QApplication::processEvents();
    ASSERT_TRUE(abriu);
    EXPECT_EQ(caminho, (std::vector<std::string>{"edtQtdeTroca", "edtVlrCredito", "edtCodMotivo", "cmbMotivos",
                                                 "edtJustificativa", "btnOk"}));
    EXPECT_NE(nota.find("4 casas decimais"), std::string::npos) << nota;
}

// The customer screen in an inclusion, the program's own boxes on view: Enter on an empty "Endereço"
// brings "Endereço não pode ficar em branco." (the release of that Enter goes to the box, as the
// display sends it), the box is answered, and a click on "Nome" then leaves the street with no box:
// the street is checked on leaving only after Enter, and that Enter was spent. "Número" is checked on
// leaving whatever the key (its rules say so): after its box, a click on "Nome" brings it again,
// until a number is typed.
TEST_F(Suspensas, AnEnterWhoseReleaseABoxTookIsNotTheClerksNextEnter) {
    auto anterior = plat::qt::InstallQtMessageService();
    std::vector<std::string> caixas;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible()) return;
        caixas.push_back(FromQString(caixa->text()));
        // The clerk lets go of the Enter that opened it, then answers it with the mouse.
        QTest::keyRelease(caixa->windowHandle(), Qt::Key_Return);
        QAbstractButton* ok = caixa->buttons().isEmpty() ? nullptr : caixa->buttons().first();
        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
        else caixa->reject();
    });
    vigia.start();
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnFCadClie");
    ASSERT_TRUE(tela);
    QApplication::setActiveWindow(menu.get());
    QTest::mouseClick(tela->findChild<QAbstractButton*>("BtInc"), Qt::LeftButton);
    QApplication::processEvents();
    auto* nome = tela->findChild<QLineEdit*>("Nome");
    auto* endereco = tela->findChild<QLineEdit*>("Endereco");
    auto* numero = tela->findChild<QLineEdit*>("edtNumero");
    ASSERT_TRUE(nome && endereco && numero);
    struct Caso {
        QLineEdit* campo;
        QLineEdit* clicado;
        const char* caixa;
        bool denovo;  // the check runs on leaving whatever the key
    };
    for (const Caso& c : {Caso{endereco, nome, "Endereço não pode ficar em branco.", false},
                          Caso{numero, nome, "Número não pode ficar em branco.", true},
                          // Again: the next Enter of the clerk's is another press, and its release
                          // taken by the next box is given back as the first one's was.
                          Caso{endereco, nome, "Endereço não pode ficar em branco.", false}}) {
        SCOPED_TRACE(FromQString(c.campo->objectName()));
        if (!c.campo->isEnabled() || !c.campo->isVisible()) {
            ADD_FAILURE() << "fora de alcance";
            continue;
        }
        c.campo->setFocus();
        QApplication::processEvents();
        caixas.clear();
        QTest::keyPress(menu->windowHandle(), Qt::Key_Return);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        ASSERT_EQ(caixas, std::vector<std::string>{c.caixa});
        EXPECT_EQ(QApplication::focusWidget(), c.campo);
        for (int vez = 0; vez < 2; ++vez) {
            QTest::mouseClick(c.clicado, Qt::LeftButton);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();
            EXPECT_EQ(caixas.size(), c.denovo ? static_cast<std::size_t>(vez + 2) : 1u) << "clique " << vez + 1;
            if (!c.denovo) break;
            EXPECT_EQ(QApplication::focusWidget(), c.campo);
        }
        if (c.denovo) {
            QTest::keyClicks(c.campo, "10");
            QTest::mouseClick(c.clicado, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), c.clicado);
        }
    }
    vigia.stop();
    plat::MessageService::Install(std::move(anterior));
    mvtest::FechaTela(msgs, tela);
}

namespace {

// A window on view whose title holds `titulo` (a child window of the main one or one of its own).
bool JanelaNaTela(const std::string& titulo) {
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w)) &&
            FromQString(w->windowTitle()).find(titulo) != std::string::npos)
            return true;
    return false;
}

} // namespace

// The customer screen as the menu opens it, in an inclusion: Enter on the empty status code drops
// its list, Enter takes its first row (the focus stays on the list), and a click on "Inclui Status"
// beside it, sent as the display sends it, is the clerk's click on that button, which takes no focus:
// the status registry opens at once, no exit of the list runs for it, and the segment is untouched.
TEST_F(Suspensas, AClickOnIncludeStatusAfterTheStatusListTookItsRowOpensTheStatusRegistry) {
    con->ExecuteDirect("insert into CLASCLI (CODCLASCLI, DESCRICAO) values ('001', 'BONS PAGADORES')");
    con->ExecuteDirect("insert into CADSEGM (CODSEGMENTO, DESCRICAO) values ('004', 'VAREJO')");
    QPointer<QWidget> tela = mvtest::AbreTela(*menu, {}, "mnFCadClie");
    auto* c = dynamic_cast<TFCadClie*>(tela.data());
    ASSERT_TRUE(c);
    mvtest::CliqueNaJanela(c->BtInc);
    c->PageCliente->setCurrentWidget(c->DadInic);
    for (QTabWidget* abas : c->findChildren<QTabWidget*>())
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(c->CodClasCli)) abas->setCurrentIndex(i);
    QApplication::processEvents();
    ASSERT_TRUE(c->CodClasCli->isVisible() && c->CodClasCli->isEnabled());
    c->CodClasCli->setFocus();
    c->CodClasCli->clear();
    c->CodSegmento->clear();
    QApplication::processEvents();
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_TRUE(plat::qt::ListaAberta(c->MostraStatus)) << "a lista de status não desceu";
    QTest::keyClick(c->MostraStatus->view()->window()->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(FromQString(c->CodClasCli->text()), "001");
    const std::string segmento = FromQString(c->CodSegmento->text());
    auto* botao = c->findChild<QAbstractButton*>("BtIncluiStatus");
    ASSERT_TRUE(botao && botao->isVisible() && botao->isEnabled());
    msgs->Clear();
    mvtest::CliqueNaJanela(botao);
    EXPECT_TRUE(JanelaNaTela("Status de Clientes")) << "o clique não chegou ao botão";
    EXPECT_EQ(FromQString(c->CodSegmento->text()), segmento);
    EXPECT_TRUE(msgs->shown.empty()) << Ultima(msgs);
    for (QMdiSubWindow* s : menu->MDI->subWindowList())
        if (s->widget() != tela.data()) s->close();
    QApplication::processEvents();
    mvtest::FechaTela(msgs, tela);
}

// The exchange entry in an inclusion: "Número do Pedido"'s own edit menu open (a right click), a
// click on the seller's code, sent as the display sends it, closes the menu and is the clerk's click:
// the focus goes to the seller's code and the digit typed next lands there, the order number as it was.
TEST_F(Suspensas, AClickBesideAnOpenEditMenuGivesTheFocusToWhatWasClicked) {
    AmbienteDeTrocas(*con);
    bool abriu = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        QApplication::setActiveWindow(t);
        QApplication::processEvents();
        mvtest::CliqueNaJanela(t->btnIncluir);
        ASSERT_EQ(t->Modo, "I");
        QLineEdit* pedido = t->edtDocto;
        QLineEdit* vendedor = t->vVendedor->edCodVendedor;
        for (QLineEdit* e : {pedido, vendedor})
            if (!e->isEnabled() || !e->isVisible()) ADD_FAILURE() << FromQString(e->objectName()) << " fora de alcance";
        if (pedido->isEnabled() && vendedor->isEnabled()) {
            pedido->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(pedido, "40");
            const std::string antes = FromQString(vendedor->text());
            bool veio = false, ficou = false;
            veio = NaSuspensa([&] { mvtest::CliqueNaJanela(vendedor); }, [&] {
                const QPoint p(10, pedido->height() / 2);
                QContextMenuEvent e(QContextMenuEvent::Mouse, p, pedido->mapToGlobal(p));
                QApplication::sendEvent(pedido, &e);
            }, &ficou);
            EXPECT_TRUE(veio);
            EXPECT_FALSE(ficou);
            // The keyboard of the window clicked (the offscreen display gives no window the
            // activation back once a menu closed; an X display gives it to this one).
            QWidget* foco = t->focusWidget();
            EXPECT_EQ(foco ? FromQString(foco->objectName()) : "-", "edCodVendedor");
            QTest::keyClick(t->windowHandle(), Qt::Key_7);
            QApplication::processEvents();
            EXPECT_EQ(FromQString(pedido->text()), "40");
            EXPECT_EQ(FromQString(vendedor->text()), antes + "7");
        }
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    QApplication::processEvents();
    ASSERT_TRUE(abriu);
}

// The exchange entry in an inclusion with an item taken, its items menu open: Esc closes the menu,
// its release delivered to the menu's window (as the display delivers it, the menu gone), and the
// clerk's next Esc, pressed anew a moment later, is the screen's: it asks to cancel the inclusion.
TEST_F(Suspensas, TheClerksEscAfterTheOneThatClosedTheItemsMenuIsTheScreens) {
    AmbienteDeTrocas(*con);
    auto detalhe = DetalheItemTroca();
    DetalheItemTroca() = [](TDetalheItem& d) {
        d.Quantidade = d.Disponivel;
        d.ValorCredito = d.ValorUnitario;
        d.Motivo = "1";
        d.DescMotivo = "DEFEITO";
    };
    bool abriu = false;
    QTimer vigia;
    vigia.setInterval(0);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* t = dynamic_cast<TFrmLancamentoDeTrocas*>(QApplication::activeModalWidget());
        if (!t || abriu) return;
        abriu = true;
        vigia.stop();
        InclusaoComOItemDaVenda(*t, msgs);
        t->selecionaItemDocumento(false);
        ASSERT_EQ(t->cdsTrocas.RecordCount(), 1) << Ultima(msgs);
        QWidget* linha = t->grdItensTroca->viewport();
        const QRect r = t->grdItensTroca->visualRect(t->grdItensTroca->model()->index(0, 1));
        t->grdItensTroca->setFocus();
        QApplication::processEvents();
        msgs->Clear();
        msgs->script.assign(1, plat::MsgButton::No);
        const bool veio = NaSuspensa([&] {
            QWidget* m = QApplication::activePopupWidget();
            QTest::keyPress(m->windowHandle(), Qt::Key_Escape);
            QTest::keyRelease(m->windowHandle(), Qt::Key_Escape);
        }, [&] {
            QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), linha->mapToGlobal(r.center()));
            QApplication::sendEvent(linha, &e);
        });
        EXPECT_TRUE(veio);
        EXPECT_TRUE(msgs->shown.empty()) << Ultima(msgs);
        QTest::keyClick(t->windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(!msgs->shown.empty() || t->Modo != "I") << "o segundo Esc não chegou à tela";
        msgs->script.assign(3, plat::MsgButton::Yes);
        t->close();
    });
    vigia.start();
    menu->findChild<QAction*>("mnFrmLancamentoDeTrocas")->trigger();
    vigia.stop();
    DetalheItemTroca() = detalhe;
    QApplication::processEvents();
    ASSERT_TRUE(abriu);
}

// The main window's "Cadastros" menu: Enter held on it (the menu closes choosing nothing), the menu
// opened again, then Alt+F4 as an X display sends it, Alt pressed and then F4, each while the
// program has the keyboard, or the window manager's once no window drops down: only the menu
// closes, the program runs on, no box. The same without the held Enter first.
TEST_F(Suspensas, AltF4AsTheDisplaySendsItWithAMenuOpenClosesOnlyTheMenu) {
    for (const bool enterSegurado : {true, false}) {
        SCOPED_TRACE(enterSegurado ? "com Enter segurado antes" : "sem Enter antes");
        QMenu* cadastros = menu->mnCadastros;
        ASSERT_TRUE(cadastros);
        auto abre = [&] {
            menu->menuBar()->setActiveAction(cadastros->menuAction());
            QApplication::processEvents();
        };
        msgs->Clear();
        if (enterSegurado) {
            abre();
            ASSERT_EQ(QApplication::activePopupWidget(), cadastros);
            SeguraTecla(Qt::Key_Return, TRepeticao::PressoesMarcadas);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        }
        abre();
        ASSERT_EQ(QApplication::activePopupWidget(), cadastros);
        const unsigned long t = g_relogio += 100000;
        EnviaTecla(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, false, t);
        if (QApplication::activePopupWidget()) {
            EnviaTecla(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier, false, t + 80);
            EnviaTecla(QEvent::KeyRelease, Qt::Key_F4, Qt::AltModifier, false, t + 150);
        } else {
            // No window holds the keyboard any more: the window manager takes Alt+F4.
            FechaPeloGerenciador(QApplication::activeWindow() ? QApplication::activeWindow() : menu.get());
        }
        EnviaTecla(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, false, t + 200);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(menu->isVisible()) << "o programa fechou";
        EXPECT_TRUE(msgs->shown.empty()) << Ultima(msgs);
        while (QWidget* resto = QApplication::activePopupWidget()) resto->close();
        if (!menu->isVisible()) break;
    }
}
