#include "platform/qt/enterbotao.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include "platform/qt/teclapresa.h"

namespace plat::qt {

namespace {

bool TeclaEnter(const QKeyEvent* k) {
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    return (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterNoBotao : public QObject {
public:
    explicit EnterNoBotao(QObject* pai) : QObject(pai) { setObjectName("EnterPressionaBotaoFocado"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(event);
        if (!TeclaEnter(k)) return false;
        QWidget* foco = QApplication::focusWidget();
        if (!foco || !(qobject_cast<QPushButton*>(foco) || qobject_cast<QToolButton*>(foco))) return false;
        // The key reaches the button's parent only when the button and the filters a screen put
        // on it left it alone (a button without auto-default ignores Enter): what a screen does
        // with Enter on its buttons stays its own.
        if (obj != foco->parentWidget()) return false;
        return EnterPressionaBotaoDeComando(foco, k);
    }
};

} // namespace

bool EnterPressionaBotaoDeComando(QObject* alvo, const QKeyEvent* k) {
    if (!TeclaEnter(k)) return false;
    if (!(qobject_cast<QPushButton*>(alvo) || qobject_cast<QToolButton*>(alvo))) return false;
    auto* botao = static_cast<QAbstractButton*>(alvo);
    if (!botao->isEnabled() || !botao->isVisible()) return false;
    // A held Enter presses once: its repeats reaching the button it moved to do nothing.
    if (!TeclaRepetida(k)) botao->click();
    return true;
}

void EnterPressionaBotaoFocado(QApplication& app) {
    if (app.findChild<QObject*>("EnterPressionaBotaoFocado", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new EnterNoBotao(&app));
}

} // namespace plat::qt
