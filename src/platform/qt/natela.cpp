#include "platform/qt/natela.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QWidget>

namespace plat::qt {

namespace {

// Windows of their own that a clerk works in; menus, tips and child windows of the main one are laid
// out by what holds them.
bool JanelaDeTrabalho(const QWidget& w) {
    if (!w.isWindow() || !w.isVisible() || w.isMaximized() || w.isFullScreen()) return false;
    const Qt::WindowType tipo = w.windowType();
    return tipo == Qt::Window || tipo == Qt::Dialog;
}

// The frame a window will get, before the window manager has put it around the window: that of
// another window of the program already framed, else a title bar and thin borders; none where
// windows get no frame (offscreen).
QMargins MolduraPrevista(const QWidget& janela) {
    if (janela.windowFlags() & Qt::FramelessWindowHint) return {};
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == &janela || !w->isVisible() || (w->windowFlags() & Qt::FramelessWindowHint)) continue;
        const QRect f = w->frameGeometry(), g = w->geometry();
        if (f != g) return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    const QString plataforma = QGuiApplication::platformName();
    if (plataforma == "offscreen" || plataforma == "minimal") return {};
    return QMargins(4, 30, 4, 4);
}

class NaTela : public QObject {
public:
    explicit NaTela(QObject* pai) : QObject(pai) { setObjectName("JanelasNaTela"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        const QEvent::Type t = event->type();
        // Activation too: by then the window manager has put its frame around the window.
        if (ajustando_ || (t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move && t != QEvent::WindowActivate) ||
            !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!JanelaDeTrabalho(*w) || pendentes_.contains(w)) return false;
        // Once the layout has settled: a size set while Qt still grows the window would be undone.
        pendentes_.insert(w);
        QMetaObject::invokeMethod(
            this,
            [this, janela = QPointer<QWidget>(w), chave = w] {
                pendentes_.remove(chave);
                if (!janela || !JanelaDeTrabalho(*janela)) return;
                ajustando_ = true;
                TrazParaATela(*janela, MolduraPrevista(*janela));
                ajustando_ = false;
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool ajustando_ = false;
    QSet<QWidget*> pendentes_;
};

} // namespace

bool TrazParaATela(QWidget& janela, const QMargins& prevista) {
    const QScreen* tela = janela.screen();
    if (!tela) return false;
    const QRect livre = tela->availableGeometry();
    // A window not framed yet (or framed thinner than the frame to come) counts with the frame it
    // is about to get: the window manager puts that frame where the window stands and the content
    // below its title bar, so the frame reaches lower than the content does now.
    const QRect f = janela.frameGeometry(), g = janela.geometry();
    const QMargins atual(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    const QMargins m(std::max(atual.left(), prevista.left()), std::max(atual.top(), prevista.top()),
                     std::max(atual.right(), prevista.right()), std::max(atual.bottom(), prevista.bottom()));
    auto moldurada = [&] {
        return QRect(janela.frameGeometry().topLeft(),
                     janela.size() + QSize(m.left() + m.right(), m.top() + m.bottom()));
    };
    QRect moldura = moldurada();
    if (livre.contains(moldura)) return false;
    // What the frame adds around the content, so the whole frame fits.
    const QSize borda = moldura.size() - janela.size();
    const QSize cabe(std::max(1, livre.width() - borda.width()), std::max(1, livre.height() - borda.height()));
    const QSize tamanho = janela.size().boundedTo(cabe).expandedTo(janela.minimumSize());
    if (tamanho != janela.size()) {
        janela.resize(tamanho);
        moldura = moldurada();
    }
    // A frame still larger than the display keeps its top left corner (title bar and first fields) on it.
    const int x = std::clamp(moldura.x(), livre.left(), std::max(livre.left(), livre.right() + 1 - moldura.width()));
    const int y = std::clamp(moldura.y(), livre.top(), std::max(livre.top(), livre.bottom() + 1 - moldura.height()));
    if (x != moldura.x() || y != moldura.y()) {
        janela.move(x, y);
    }
    return true;
}

void JanelasNaTela(QApplication& app) {
    if (app.findChild<QObject*>("JanelasNaTela", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new NaTela(&app));
}

} // namespace plat::qt
