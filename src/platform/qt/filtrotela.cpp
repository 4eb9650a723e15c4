#include "platform/qt/filtrotela.h"

#include <QApplication>
#include <map>
#include <vector>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

class SoNaSuspensa : public QObject {
public:
    explicit SoNaSuspensa(QObject* pai) : QObject(pai) { setObjectName("TeclaDaSuspensaSoNela"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        const QEvent::Type tipo = event->type();
        if (tipo != QEvent::ShortcutOverride && tipo != QEvent::KeyPress && tipo != QEvent::KeyRelease) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w) return false;
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        const bool naSuspensa = EmJanelaSuspensa(w);
        if (tipo == QEvent::ShortcutOverride) {
            // The check that precedes a press: a list takes (and closes on) Enter and Esc here.
            if (naSuspensa) {
                checada_ = w->window();
                teclaChecada_ = tecla;
            } else {
                checada_ = nullptr;
                teclaChecada_ = 0;
            }
            return false;
        }
        auto* k = static_cast<QKeyEvent*>(event);
        if (tipo == QEvent::KeyPress) {
            const bool daSuspensa = !naSuspensa && teclaChecada_ == tecla && Fechada(checada_);
            const QPointer<QWidget> checada = checada_;
            checada_ = nullptr;
            teclaChecada_ = 0;
            if (daSuspensa) {
                // The window took the key at its check and closed: the press was its own.
                solta_ = checada;
                teclaSolta_ = tecla;
                return true;
            }
            if (naSuspensa) {
                solta_ = w->window();
                teclaSolta_ = tecla;
                return false;
            }
            // The same key held on after the window closed: its repeats were pressed there too.
            if (teclaSolta_ == tecla && Fechada(solta_) && TeclaRepetida(k)) return true;
            teclaSolta_ = 0;
            solta_ = nullptr;
            return false;
        }
        // The release of a key pressed in a window that closed on it.
        if (teclaSolta_ != tecla || naSuspensa || k->isAutoRepeat()) return false;
        const bool engole = Fechada(solta_);
        teclaSolta_ = 0;
        solta_ = nullptr;
        return engole;
    }

private:
    QPointer<QWidget> checada_;
    int teclaChecada_ = 0;
    QPointer<QWidget> solta_;
    int teclaSolta_ = 0;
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
