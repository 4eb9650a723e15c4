#include "platform/qt/filtrotela.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QWheelEvent>
#include <map>
#include <vector>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/qt/teclapresa.h"

namespace plat::qt {

bool EmJanelaSuspensa(const QWidget* w) {
    if (!w) return false;
    const Qt::WindowType tipo = w->window()->windowType();
    return tipo == Qt::Popup || tipo == Qt::ToolTip;
}

void FiltraControlesDaTela(QWidget* tela, QObject* filtro) {
    if (!tela || !filtro) return;
    // The screen's keys reach it without the ones its menus and lists took, wherever it runs.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        TeclaDaSuspensaSoNela(*app);
        SoltaVoltaOndeFoiPressionada(*app);
    }
    const bool telaSuspensa = EmJanelaSuspensa(tela);
    for (QWidget* w : tela->findChildren<QWidget*>())
        if (telaSuspensa || !EmJanelaSuspensa(w)) w->installEventFilter(filtro);
}

namespace {

bool Fechada(const QPointer<QWidget>& janela) { return !janela || !janela->isVisible(); }

bool AltF4(const QKeyEvent* k) {
    return k->key() == Qt::Key_F4 && (k->modifiers() & Qt::AltModifier);
}

bool EEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Closes every window dropping down, the innermost first (a submenu, then its menu).
void FechaSuspensas() {
    for (int i = 0; i < 16; ++i) {
        QWidget* p = QApplication::activePopupWidget();
        if (!p) return;
        p->close();
    }
}

// The window dropping down that is closing because the clerk acted outside it (a click or the wheel
// elsewhere, Tab out of a list), while it closes.
QPointer<QWidget> g_fechandoDeFora;

// `g` lies on a window dropping down that is open.
bool NumaSuspensa(const QPoint& g) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::Popup && w->isVisible() && w->frameGeometry().contains(g)) return true;
    return false;
}

// The list of a box, when the window dropping down is one.
bool ListaDeCaixa(const QWidget* janela) { return janela && qobject_cast<const QComboBox*>(janela->parentWidget()); }

// The control a press at `g` meets once the windows dropping down are gone: in the modal window when
// one is up (nothing else takes a click), else in the active window or the one the window dropped from.
QWidget* ControleEm(const QPoint& g, QWidget* origem) {
    std::vector<QWidget*> janelas;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        janelas.push_back(modal);
    } else {
        janelas.push_back(QApplication::activeWindow());
        if (origem) janelas.push_back(origem->window());
    }
    for (QWidget* j : janelas) {
        if (!j || !j->isVisible() || EmJanelaSuspensa(j) || !j->geometry().contains(g)) continue;
        QWidget* alvo = j->childAt(j->mapFromGlobal(g));
        return alvo ? alvo : j;
    }
    return nullptr;
}

// The control a press on `alvo` gives the focus to, as the toolkit gives it by the controls'
// policies: the control clicked or the nearest of its parents that takes the focus by a click, unless
// one of them has it already. A child window's frame around the focus is no such parent: a click on
// a control that takes no focus (a button beside a field) leaves the focus in the field, as it does
// in a window of its own, instead of taking it out to the frame (and through the field's exit).
QWidget* FocoDoClique(QWidget* alvo) {
    for (QWidget* w = alvo; w; w = w->parentWidget()) {
        QWidget* f = w->focusProxy() ? w->focusProxy() : w;
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus &&
            (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            if (w != alvo && qobject_cast<QMdiSubWindow*>(w) && w->isAncestorOf(QApplication::focusWidget())) return nullptr;
            return w;
        }
        if (w->isWindow() || f->hasFocus()) return nullptr;
    }
    return nullptr;
}

void DaFocoAoClique(QWidget* alvo) {
    if (QWidget* w = FocoDoClique(alvo)) w->setFocus(Qt::MouseFocusReason);
}

// The toolkit would take the focus out of the field to the child window's frame for a press on `alvo`.
QMdiSubWindow* MolduraTomariaOFoco(QWidget* alvo) {
    for (QWidget* w = alvo; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget* f = w->focusProxy() ? w->focusProxy() : w;
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus &&
            (f->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            auto* moldura = qobject_cast<QMdiSubWindow*>(w);
            return moldura && w != alvo && w->isAncestorOf(QApplication::focusWidget()) ? moldura : nullptr;
        }
        if (f->hasFocus()) return nullptr;
    }
    return nullptr;
}

class SoNaSuspensa : public QObject {
public:
    explicit SoNaSuspensa(QObject* pai) : QObject(pai) { setObjectName("TeclaDaSuspensaSoNela"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (reenviando_) return false;
        const QEvent::Type tipo = event->type();
        if (tipo == QEvent::Close) return SoASuspensaFecha(obj, event);
        if (tipo == QEvent::MouseButtonPress) return CliqueFora(obj, static_cast<QMouseEvent*>(event));
        if (tipo == QEvent::MouseButtonRelease) return SoltaOndeFoiRepassado(obj, static_cast<QMouseEvent*>(event));
        if (tipo == QEvent::Wheel) return RodaFora(obj, static_cast<QWheelEvent*>(event));
        if (tipo != QEvent::ShortcutOverride && tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        // The hold rule counts every press and release, this filter's held-back ones too.
        if (tipo != QEvent::ShortcutOverride) AnotaTecla(k);
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        const int tecla = k->key();
        const bool naSuspensa = EmJanelaSuspensa(w);
        if (tipo == QEvent::ShortcutOverride) {
            // The check that precedes a press: a list takes (and closes on) Enter and Esc here.
            if (naSuspensa) {
                checada_ = w->window();
                teclaChecada_ = tecla;
                return false;
            }
            checada_ = nullptr;
            teclaChecada_ = 0;
            // A repeat of a taken key is no shortcut of the window beneath either: its press comes
            // on (to be left out below) instead of a shortcut's action.
            if (Tomada(tecla) && TeclaRepetida(k)) {
                event->accept();
                return true;
            }
            return false;
        }
        if (tipo == QEvent::KeyPress) {
            if (tecla != Qt::Key_Alt) altRetido_ = nullptr;
            const bool daSuspensa = !naSuspensa && teclaChecada_ == tecla && Fechada(checada_);
            const QPointer<QWidget> checada = checada_;
            checada_ = nullptr;
            teclaChecada_ = 0;
            if (naSuspensa) {
                // The window manager's close key is meant for the window that has the keyboard: the
                // one dropping down, never the window beneath.
                if (AltF4(k)) {
                    const QPointer<QWidget> janela = w->window();
                    FechaSuspensas();
                    Toma(tecla, janela);
                    return true;
                }
                // Alt alone closes a menu in the program's style, and the display sends Alt+F4 as
                // Alt and then F4: the window stays until Alt is let go with no key after it, so
                // that F4 still finds it and closes it alone.
                if (tecla == Qt::Key_Alt) {
                    altRetido_ = w;
                    return true;
                }
                // Tab leaves a dropped list as a click elsewhere does, choosing nothing, and goes on
                // from the control the list dropped from as Tab goes on from it.
                if ((tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) && ListaDeCaixa(w->window())) {
                    FechaDeFora(w->window());
                    if (QWidget* f = QApplication::focusWidget(); f && !EmJanelaSuspensa(f)) QCoreApplication::sendEvent(f, k);
                    return true;
                }
                // Enter on a menu with no item highlighted chooses nothing and closes it, as a
                // list closes on it: held down, its repeats would otherwise take the first item.
                if (auto* m = qobject_cast<QMenu*>(w->window()); m && EEnter(k) && !m->activeAction()) {
                    const QPointer<QWidget> janela = m;
                    m->close();
                    Toma(tecla, janela);
                    return true;
                }
                Toma(tecla, w->window());
                return false;
            }
            if (daSuspensa) {
                // The window took the key at its check and closed: the press was its own.
                Toma(tecla, checada);
                return true;
            }
            if (!Tomada(tecla)) {
                if (tomada_.tecla == tecla) tomada_ = {};
                return false;
            }
            // The same key held on after the window closed: its repeats were pressed there too,
            // until the clerk presses it anew.
            if (TeclaRepetida(k)) return true;
            tomada_ = {};
            return false;
        }
        if (tecla == Qt::Key_Alt && altRetido_) {
            // Alt let go with nothing pressed after it: it does now what it does alone.
            const QPointer<QWidget> retido = altRetido_;
            altRetido_ = nullptr;
            if (retido && retido->isVisible()) {
                QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
                reenviando_ = true;
                QCoreApplication::sendEvent(retido, &alt);
                reenviando_ = false;
            }
        }
        // Every release of a key that a window took, the repeats' and the last, until a new press.
        if (naSuspensa || !Tomada(tecla)) return false;
        return true;
    }

private:
    // The key a dropping-down window took.
    struct TeclaTomada {
        int tecla = 0;
        QPointer<QWidget> janela;
    };

    // A press handed on to the control beneath a window dropping down that it closed.
    struct Repasse {
        bool ativo = false;
        unsigned long tempo = 0;
        QPoint onde;
        QPointer<QWidget> alvo;
        Qt::MouseButton botao = Qt::NoButton;
    };

    void Toma(int tecla, const QPointer<QWidget>& janela) {
        tomada_.tecla = tecla;
        tomada_.janela = janela;
    }

    bool Tomada(int tecla) const { return tomada_.tecla == tecla && tomada_.tecla != 0 && Fechada(tomada_.janela); }

    // Closes the windows dropping down as the clerk's act outside them: a list among them chooses no row.
    static void FechaDeFora(QWidget* janela) {
        const QPointer<QWidget> antes = g_fechandoDeFora;
        g_fechandoDeFora = janela;
        FechaSuspensas();
        g_fechandoDeFora = antes;
    }

    // A press outside every window dropping down closes them (the window itself decides, and may keep
    // the press: its own box, the button that opened it) and, whatever keys moved a highlight before,
    // chooses nothing and is the clerk's click on the control beneath: the focus goes there and the
    // control gets the press, its release following, on every display alike (some drop such a press,
    // others replay it later).
    bool CliqueFora(QObject* obj, QMouseEvent* m) {
        const QPoint g = m->globalPosition().toPoint();
        if (auto* j = qobject_cast<QWindow*>(obj)) {
            // The display's own replay of the press handed on already.
            if (repasse_.ativo && m->spontaneous() && m->timestamp() == repasse_.tempo && g == repasse_.onde) return true;
            // A new press: the one handed on was let go, whatever became of its release, and the
            // release owed now is this press's own, for the control it lands on.
            if (m->spontaneous()) repasse_ = {};
            return SemTirarOFocoDoCampo(j, m);
        }
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isWindow() || w->windowType() != Qt::Popup || w != QApplication::activePopupWidget() ||
            NumaSuspensa(g))
            return false;
        QPointer<QWidget> suspensa = w;
        QPointer<QWidget> origem = w->parentWidget();
        const QPointer<QWidget> antes = g_fechandoDeFora;
        g_fechandoDeFora = w;
        reenviando_ = true;
        QCoreApplication::sendEvent(w, m);
        reenviando_ = false;
        g_fechandoDeFora = antes;
        if (QApplication::activePopupWidget() || (suspensa && suspensa->testAttribute(Qt::WA_NoMouseReplay))) return true;
        QPointer<QWidget> alvo = ControleEm(g, origem);
        repasse_ = {true, static_cast<unsigned long>(m->timestamp()), g, alvo, m->button()};
        if (!alvo) return true;
        // The window clicked is the active one, as the toolkit makes it where it replays the press.
        if (!alvo->isActiveWindow()) alvo->activateWindow();
        DaFocoAoClique(alvo);
        if (!alvo) return true;
        QMouseEvent pressao(QEvent::MouseButtonPress, alvo->mapFromGlobal(m->globalPosition()), m->globalPosition(),
                            m->button(), m->buttons(), m->modifiers());
        pressao.setTimestamp(m->timestamp());
        reenviando_ = true;
        QCoreApplication::sendEvent(alvo, &pressao);
        reenviando_ = false;
        return true;
    }

    // A press on a control that takes no focus, inside a child window whose field has the focus:
    // the toolkit would give the focus to the window's frame before the control sees the press, and
    // the field's exit would run for a click the clerk aimed at the control. Delivered with the frame
    // out of the focus's way, the focus stays in the field and the control gets its click.
    bool SemTirarOFocoDoCampo(QWindow* j, QMouseEvent* m) {
        if (!m->spontaneous() || QApplication::activePopupWidget()) return false;
        QWidget* janela = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->windowHandle() == j) janela = t;
        if (!janela) return false;
        QWidget* alvo = janela->childAt(m->position().toPoint());
        QPointer<QMdiSubWindow> moldura = alvo ? MolduraTomariaOFoco(alvo) : nullptr;
        if (!moldura) return false;
        const Qt::FocusPolicy politica = moldura->focusPolicy();
        moldura->setFocusPolicy(Qt::NoFocus);
        reenviando_ = true;
        QCoreApplication::sendEvent(j, m);
        reenviando_ = false;
        if (moldura) moldura->setFocusPolicy(politica);
        return true;
    }

    // The release of a press handed on reaches the control that got the press, wherever the display
    // delivers it (to the window that dropped down and is gone, on some). The toolkit drops the
    // release of a press that closed a window dropping down before any control sees it: it is
    // taken at the window it reaches, or it would stay owed and steal the next click's release.
    bool SoltaOndeFoiRepassado(QObject* obj, QMouseEvent* m) {
        auto* j = qobject_cast<QWindow*>(obj);
        auto* w = qobject_cast<QWidget*>(obj);
        if ((!w && !(j && m->spontaneous())) || !repasse_.ativo || m->button() != repasse_.botao) return false;
        const QPointer<QWidget> alvo = repasse_.alvo;
        repasse_.alvo = nullptr;
        repasse_.botao = Qt::NoButton;
        if (!alvo || w == alvo) return false;
        QMouseEvent solta(QEvent::MouseButtonRelease, alvo->mapFromGlobal(m->globalPosition()), m->globalPosition(),
                          m->button(), m->buttons(), m->modifiers());
        solta.setTimestamp(m->timestamp());
        reenviando_ = true;
        QCoreApplication::sendEvent(alvo, &solta);
        reenviando_ = false;
        return true;
    }

    // The wheel turned outside the windows dropping down closes them as a click there does, choosing
    // nothing; the focus stays. Over the window it scrolls it.
    static bool RodaFora(QObject* obj, QWheelEvent* r) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !EmJanelaSuspensa(w) || w->window()->windowType() != Qt::Popup || !QApplication::activePopupWidget() ||
            NumaSuspensa(r->globalPosition().toPoint()))
            return false;
        FechaDeFora(w->window());
        return true;
    }

    // A close the display server sends (Alt+F4, the title bar's button) while a window drops down
    // closes that window alone: the clerk's close is meant for what is in front. The server's close
    // reaches the window's handle first (its widget may then get it as the program's own): the
    // handle answers for it.
    static bool SoASuspensaFecha(QObject* obj, QEvent* event) {
        if (!event->spontaneous() || !QApplication::activePopupWidget()) return false;
        if (auto* j = qobject_cast<QWindow*>(obj)) {
            if (j->parent() || j->type() == Qt::Popup || j->type() == Qt::ToolTip) return false;
        } else if (auto* w = qobject_cast<QWidget*>(obj)) {
            if (!w->isWindow() || EmJanelaSuspensa(w)) return false;
        } else {
            return false;
        }
        FechaSuspensas();
        event->ignore();
        return true;
    }

    QPointer<QWidget> checada_;
    int teclaChecada_ = 0;
    TeclaTomada tomada_;
    QPointer<QWidget> altRetido_;
    Repasse repasse_;
    bool reenviando_ = false;
};

} // namespace

bool SuspensaFechadaDeFora(const QWidget* janela) { return janela && g_fechandoDeFora == janela; }

namespace {

// Where each key's press went, and the releases owed to a screen whose release a window on top of
// it took.
class SoltaNaTela : public QObject {
public:
    explicit SoltaNaTela(QObject* pai) : QObject(pai) { setObjectName("SoltaVoltaOndeFoiPressionada"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (enviando_) return false;
        const QEvent::Type tipo = event->type();
        if (tipo == QEvent::Hide) {
            if (!devidas_.empty()) Entrega(obj);
            return false;
        }
        if (tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        auto* k = static_cast<QKeyEvent*>(event);
        if (!w || k->isAutoRepeat()) return false;
        const int tecla = k->key();
        if (tipo == QEvent::KeyPress) {
            // A press passed on to the control's parents is the same press.
            if (event == vista_ && tecla == teclaVista_) return false;
            vista_ = event;
            teclaVista_ = tecla;
            pressoes_[tecla] = w;
            std::erase_if(devidas_, [tecla](const Devida& d) { return d.tecla == tecla; });
            return false;
        }
        // The press ended: the next press of the key is another, even when the toolkit builds it
        // at the same address.
        if (tecla == teclaVista_) vista_ = nullptr;
        const auto p = pressoes_.find(tecla);
        if (p == pressoes_.end()) return false;
        const QPointer<QWidget> alvo = p->second;
        pressoes_.erase(p);
        // A menu's or list's own key is not the screen's (TeclaDaSuspensaSoNela).
        if (alvo && alvo->window() != w->window() && !EmJanelaSuspensa(alvo))
            devidas_.push_back({alvo, w->window(), tecla});
        return false;
    }

private:
    struct Devida {
        QPointer<QWidget> alvo;
        QPointer<QWidget> janela;  // where the release went
        int tecla;
    };

    // The window that took a release closed: the release reaches the screen once the work under
    // way (the check that opened a box) is done.
    void Entrega(QObject* obj) {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isWindow()) return;
        std::vector<Devida> agora;
        std::erase_if(devidas_, [&](const Devida& d) {
            if (d.janela && d.janela != w) return false;
            agora.push_back(d);
            return true;
        });
        for (const Devida& d : agora)
            QTimer::singleShot(0, this, [this, d] {
                if (!d.alvo) return;
                QKeyEvent solta(QEvent::KeyRelease, d.tecla, Qt::NoModifier);
                enviando_ = true;
                QCoreApplication::sendEvent(d.alvo, &solta);
                enviando_ = false;
            });
    }

    std::map<int, QPointer<QWidget>> pressoes_;
    std::vector<Devida> devidas_;
    const QEvent* vista_ = nullptr;
    int teclaVista_ = 0;
    bool enviando_ = false;
};

} // namespace

void SoltaVoltaOndeFoiPressionada(QApplication& app) {
    if (app.findChild<QObject*>("SoltaVoltaOndeFoiPressionada", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new SoltaNaTela(&app));
}

void TeclaDaSuspensaSoNela(QApplication& app) {
    if (app.findChild<QObject*>("TeclaDaSuspensaSoNela", Qt::FindDirectChildrenOnly)) return;
    // It asks the hold rule whether a press is a repeat.
    VigiaTeclasPresas(app);
    app.installEventFilter(new SoNaSuspensa(&app));
}

} // namespace plat::qt
