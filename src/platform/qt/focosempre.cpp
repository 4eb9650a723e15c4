#include "platform/qt/focosempre.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

namespace plat::qt {

namespace {

// A control that holds the keyboard: on view and enabled, not a window nor the frame of one. A
// button that takes no focus by itself still holds it where the screen put it (the "+" a city code
// hands the focus to).
bool Controle(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && !w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w) &&
           !qobject_cast<const QMdiArea*>(w);
}

// The screen of the first area of child windows on view under `pai` that has one, in the order a
// search of every child meets the areas. Looked for on every change of the focus: the walk leaves
// out what cannot hold an area on view in this window (a control hidden, with all it holds; a
// window of its own, a dialog).
QWidget* TelaNaArea(QWidget* pai) {
    for (QObject* o : pai->children()) {
        if (!o->isWidgetType()) continue;
        QWidget* w = static_cast<QWidget*>(o);
        if (w->isWindow() || !w->isVisible()) continue;
        if (auto* area = qobject_cast<QMdiArea*>(w)) {
            QMdiSubWindow* s = area->activeSubWindow();
            if (!s) s = area->currentSubWindow();
            if (s && s->isVisible() && s->widget()) return s->widget();
        }
        if (QWidget* tela = TelaNaArea(w)) return tela;
    }
    return nullptr;
}

// The screen at work in a window: the active child window's screen inside an area of child windows
// (the main window's), else the window itself.
QWidget* TelaDaJanela(QWidget* janela) {
    QWidget* tela = TelaNaArea(janela);
    return tela ? tela : janela;
}

// The screen's first control on view that takes the keyboard, in its focus order: a button first.
QWidget* PrimeiroControle(QWidget* tela, bool soBotao) {
    for (QWidget* w = tela->nextInFocusChain(); w && w != tela; w = w->nextInFocusChain()) {
        if (!tela->isAncestorOf(w) || !Controle(w) || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (!soBotao || qobject_cast<QAbstractButton*>(w)) return w;
    }
    return nullptr;
}

class FocoSempre : public QObject {
public:
    explicit FocoSempre(QApplication& app) : QObject(&app) {
        setObjectName("FocoSempreNumControle");
        // A window that closes takes the focus with it, and the one active next gets it back
        // (or gets none): every change of the focus is looked at again.
        connect(&app, &QApplication::focusChanged, this, [this] { Agenda(); });
    }

private:
    void Agenda() {
        if (agendado_) return;
        agendado_ = true;
        // Once the work at hand is done: a screen ending a mode moves the focus itself at its end.
        QTimer::singleShot(0, this, [this] { Verifica(); });
    }

    void Verifica() {
        agendado_ = false;
        if (QApplication::activePopupWidget()) return;
        QWidget* janela = QApplication::activeWindow();
        if (!janela || !janela->isVisible()) return;
        QWidget* foco = QApplication::focusWidget();
        QWidget* tela = TelaDaJanela(janela);
        // A control of the screen at work keeps it, and so does the window's menu bar the clerk
        // went to by its Alt key; so does one the program focused on a page not on view (the
        // toolkit itself moves the focus off a control that hides).
        const bool segura = foco && foco->isEnabled() && !foco->isWindow() && !qobject_cast<QMdiSubWindow*>(foco) &&
                            !qobject_cast<QMdiArea*>(foco);
        if (segura && foco->window() == janela &&
            (tela == janela || tela->isAncestorOf(foco) || qobject_cast<QMenuBar*>(foco)))
            return;
        QWidget* alvo = tela->focusWidget();
        if (!(alvo && tela->isAncestorOf(alvo) && Controle(alvo))) alvo = PrimeiroControle(tela, true);
        if (!alvo) alvo = PrimeiroControle(tela, false);
        if (alvo) alvo->setFocus(Qt::OtherFocusReason);
    }

    bool agendado_ = false;
};

} // namespace

void FocoSempreNumControle(QApplication& app) {
    if (app.findChild<QObject*>("FocoSempreNumControle", Qt::FindDirectChildrenOnly)) return;
    new FocoSempre(app);
}

} // namespace plat::qt
