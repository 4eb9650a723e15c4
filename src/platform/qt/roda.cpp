#include "platform/qt/roda.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace plat::qt {

namespace {

// The list box or number box a widget is, or is a part of (the editor of an editable one).
QWidget* CaixaDeEscolha(QObject* o) {
    for (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) return w;
    return nullptr;
}

class RodaComFoco : public QObject {
public:
    explicit RodaComFoco(QObject* pai) : QObject(pai) { setObjectName("RodaSoComFoco"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            // Qt gives these boxes the focus on the wheel before any filter sees it: the wheel
            // would always find them focused.
            auto* w = qobject_cast<QWidget*>(obj);
            if (w && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus && CaixaDeEscolha(w))
                w->setFocusPolicy(Qt::StrongFocus);
        } else if (event->type() == QEvent::Wheel) {
            QWidget* caixa = CaixaDeEscolha(obj);
            if (!caixa) return false;
            QWidget* foco = QApplication::focusWidget();
            if (foco && (foco == caixa || caixa->isAncestorOf(foco))) return false;
            // Left unaccepted, the wheel goes on to the widgets that hold the box.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

void RodaSoComFoco(QApplication& app) {
    if (app.findChild<QObject*>("RodaSoComFoco", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new RodaComFoco(&app));
}

} // namespace plat::qt
