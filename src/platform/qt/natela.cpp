#include "platform/qt/natela.h"

#include <algorithm>

#include <QApplication>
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

class NaTela : public QObject {
public:
    explicit NaTela(QObject* pai) : QObject(pai) { setObjectName("JanelasNaTela"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (ajustando_ || (t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move) || !obj->isWidgetType())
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
                TrazParaATela(*janela);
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

bool TrazParaATela(QWidget& janela) {
    const QScreen* tela = janela.screen();
    if (!tela) return false;
    const QRect livre = tela->availableGeometry();
    QRect moldura = janela.frameGeometry();
    if (livre.contains(moldura)) return false;
    // What the frame adds around the content, so the whole frame fits.
    const QSize borda = moldura.size() - janela.size();
    const QSize cabe(std::max(1, livre.width() - borda.width()), std::max(1, livre.height() - borda.height()));
    const QSize tamanho = janela.size().boundedTo(cabe).expandedTo(janela.minimumSize());
    if (tamanho != janela.size()) {
        janela.resize(tamanho);
        moldura = janela.frameGeometry();
    }
    // A frame still larger than the display keeps its top left corner (title bar and first fields) on it.
    const int x = std::clamp(moldura.x(), livre.left(), std::max(livre.left(), livre.right() + 1 - moldura.width()));
    const int y = std::clamp(moldura.y(), livre.top(), std::max(livre.top(), livre.bottom() + 1 - moldura.height()));
    if (x != moldura.x() || y != moldura.y()) janela.move(x, y);
    return true;
}

void JanelasNaTela(QApplication& app) {
    if (app.findChild<QObject*>("JanelasNaTela", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new NaTela(&app));
}

} // namespace plat::qt
