#include "platform/qt/filtrotela.h"

#include <QApplication>
#include <map>
#include <vector>
#include <QKeyEvent>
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

// The longest wait between two presses of one key with no release between them that still reads as
// the key held down (the display server's first repeat comes after its delay, rarely over a second).
constexpr unsigned long kEsperaRepeticaoTomada = 1000;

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

class SoNaSuspensa : public QObject {
public:
    explicit SoNaSuspensa(QObject* pai) : QObject(pai) { setObjectName("TeclaDaSuspensaSoNela"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        const QEvent::Type tipo = event->type();
        if (tipo == QEvent::Close) return SoASuspensaFecha(obj, event);
        if (tipo != QEvent::ShortcutOverride && tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        auto* k = static_cast<QKeyEvent*>(event);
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
            if (Tomada(tecla) && Repeticao(k)) {
                event->accept();
                return true;
            }
            return false;
        }
        if (tipo == QEvent::KeyPress) {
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
                    Toma(tecla, janela, k);
                    return true;
                }
                // Enter on a menu with no item highlighted chooses nothing and closes it, as a
                // list closes on it: held down, its repeats would otherwise take the first item.
                if (auto* m = qobject_cast<QMenu*>(w->window()); m && EEnter(k) && !m->activeAction()) {
                    const QPointer<QWidget> janela = m;
                    m->close();
                    Toma(tecla, janela, k);
                    return true;
                }
                Toma(tecla, w->window(), k);
                return false;
            }
            if (daSuspensa) {
                // The window took the key at its check and closed: the press was its own.
                Toma(tecla, checada, k);
                return true;
            }
            if (!Tomada(tecla)) {
                if (tomada_.tecla == tecla) tomada_ = {};
                return false;
            }
            // The same key held on after the window closed: its repeats were pressed there too,
            // until the clerk presses it anew.
            if (Repeticao(k)) {
                tomada_.solta = false;
                tomada_.tempoPressao = k->timestamp();
                return true;
            }
            tomada_ = {};
            return false;
        }
        // Every release of a key that a window took, the repeats' and the last, until a new press.
        if (naSuspensa || !Tomada(tecla)) return false;
        tomada_.solta = true;
        tomada_.tempoSoltura = k->timestamp();
        return true;
    }

private:
    // The key a dropping-down window took, and how it was last pressed and let go.
    struct TeclaTomada {
        int tecla = 0;
        QPointer<QWidget> janela;
        bool solta = false;
        unsigned long tempoPressao = 0;  // the display's time (0: not given)
        unsigned long tempoSoltura = 0;
    };

    void Toma(int tecla, const QPointer<QWidget>& janela, const QKeyEvent* k) {
        tomada_.tecla = tecla;
        tomada_.janela = janela;
        tomada_.solta = false;
        tomada_.tempoPressao = k->timestamp();
        tomada_.tempoSoltura = 0;
    }

    bool Tomada(int tecla) const { return tomada_.tecla == tecla && tomada_.tecla != 0 && Fechada(tomada_.janela); }

    // The press is the taken key held on, however the display hands its repeats on: flagged, with no
    // release since the last press, or as a release and press stamped alike. Told here, whoever else
    // watches the keys, and in whatever order the watchers see them.
    bool Repeticao(const QKeyEvent* k) const {
        if (k->isAutoRepeat() || TeclaRepetida(k)) return true;
        const unsigned long t = k->timestamp();
        if (t == 0) return false;
        if (!tomada_.solta)
            return tomada_.tempoPressao != 0 && t >= tomada_.tempoPressao && t - tomada_.tempoPressao <= kEsperaRepeticaoTomada;
        return tomada_.tempoSoltura == t;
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
};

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
    app.installEventFilter(new SoNaSuspensa(&app));
}

} // namespace plat::qt
