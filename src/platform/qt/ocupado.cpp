#include "platform/qt/ocupado.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace plat::qt {

namespace {

int ocupados = 0;

// The windows on view when the work began: the work's own windows (a box it has to ask) take
// the clerk's answer as usual.
class FiltroOcupado : public QObject {
public:
    FiltroOcupado() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) janelas_.emplace_back(w);
    }

    bool eventFilter(QObject* alvo, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return DeAntes(alvo);
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            // A shortcut's object is not a window: it acts on the active one.
            return DeAntes(alvo) || Antiga(QApplication::activeWindow());
        case QEvent::Close:
            // A close the display server sends (Alt+F4, the title bar's button); the program's own
            // closes are not spontaneous and go on.
            if (e->spontaneous() && DeAntes(alvo)) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool Antiga(const QWidget* janela) const {
        return janela && std::any_of(janelas_.begin(), janelas_.end(),
                                     [janela](const QPointer<QWidget>& w) { return w == janela; });
    }
    bool DeAntes(QObject* alvo) const {
        if (auto* w = qobject_cast<QWidget*>(alvo)) return Antiga(w->window());
        if (auto* j = qobject_cast<QWindow*>(alvo))
            return std::any_of(janelas_.begin(), janelas_.end(),
                               [j](const QPointer<QWidget>& w) { return w && w->windowHandle() == j; });
        return false;
    }
    std::vector<QPointer<QWidget>> janelas_;
};

} // namespace

EntradaIgnoradaEnquantoOcupado::EntradaIgnoradaEnquantoOcupado() : filtro_(nullptr) {
    if (ocupados++ > 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    filtro_ = new FiltroOcupado;
    QCoreApplication::instance()->installEventFilter(filtro_);
}

EntradaIgnoradaEnquantoOcupado::~EntradaIgnoradaEnquantoOcupado() {
    if (filtro_) {
        // What the display server kept during the last wait comes in now: read it while it is
        // still dropped.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::instance()->removeEventFilter(filtro_);
        delete filtro_;
    }
    --ocupados;
}


} // namespace plat::qt
