#include "platform/qt/natela.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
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

// Centred over the window it belongs to when that is on view, else over its screen's free area, its
// frame included (as the program's dialogs open).
void Centra(QWidget& janela, const QMargins& prevista) {
    const QScreen* tela = janela.screen();
    if (!tela) return;
    QRect sobre = tela->availableGeometry();
    if (const QWidget* pai = janela.parentWidget(); pai && pai->window()->isVisible()) sobre = pai->window()->frameGeometry();
    const QSize moldura = janela.size() + QSize(prevista.left() + prevista.right(), prevista.top() + prevista.bottom());
    QPoint canto = sobre.center() - QPoint(moldura.width() / 2, moldura.height() / 2);
    const QRect livre = tela->availableGeometry();
    canto.setX(std::clamp(canto.x(), livre.left(), std::max(livre.left(), livre.right() + 1 - moldura.width())));
    canto.setY(std::clamp(canto.y(), livre.top(), std::max(livre.top(), livre.bottom() + 1 - moldura.height())));
    janela.move(canto);
}

// At the top left corner of its screen's free area while smaller than it, or past its edges (placed
// over a main window that is not on view): where bringing it inside would leave it at the corner.
bool NoCanto(const QWidget& janela) {
    const QScreen* tela = janela.screen();
    if (!tela) return false;
    const QRect livre = tela->availableGeometry(), f = janela.frameGeometry();
    if (f.left() < livre.left() || f.top() < livre.top()) return true;
    return f.topLeft() == livre.topLeft() && (f.width() < livre.width() || f.height() < livre.height());
}

class NaTela : public QObject {
public:
    explicit NaTela(QObject* pai) : QObject(pai) { setObjectName("JanelasNaTela"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        const QEvent::Type t = event->type();
        // Before the window is mapped: a window the program did not place would be placed by the
        // window manager, and some leave it at the display's corner (Qt places a dialog itself, as
        // it shows it); one placed over a main window not on view (a module from the command line)
        // would open at that corner too.
        if (t == QEvent::Show && !ajustando_ && obj->isWidgetType()) {
            auto* w = static_cast<QWidget*>(obj);
            if (JanelaDeTrabalho(*w) &&
                (w->testAttribute(Qt::WA_Moved) ? NoCanto(*w) : !qobject_cast<QDialog*>(w))) {
                ajustando_ = true;
                Centra(*w, MolduraPrevista(*w));
                ajustando_ = false;
            }
        }
        // Activation too: by then the window manager has put its frame around the window.
        if (ajustando_ || (t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move && t != QEvent::WindowActivate) ||
            !obj->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!JanelaDeTrabalho(*w)) return false;
        if (t == QEvent::Show) abrindo_.insert(w);
        if (pendentes_.contains(w)) return false;
        // Once the layout has settled: a size set while Qt still grows the window would be undone.
        pendentes_.insert(w);
        QMetaObject::invokeMethod(
            this,
            [this, janela = QPointer<QWidget>(w), chave = w] {
                pendentes_.remove(chave);
                const bool abriu = abrindo_.remove(chave);
                if (!janela || !JanelaDeTrabalho(*janela)) return;
                ajustando_ = true;
                const QMargins moldura = MolduraPrevista(*janela);
                TrazParaATela(*janela, moldura);
                // A screen that placed itself as it showed, over a main window not on view, is
                // past the corner or brought to it.
                if (abriu && NoCanto(*janela)) Centra(*janela, moldura);
                ajustando_ = false;
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool ajustando_ = false;
    QSet<QWidget*> pendentes_;
    QSet<QWidget*> abrindo_;  // shown since their last check: where they open is still the program's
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
