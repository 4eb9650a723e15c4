#pragma once
// The offscreen display replays, a moment later, a press that closed a window dropping down (a menu,
// the list of a box) to the control under the pointer; an X display does not: there the press only
// closes the window, and whatever the clerk clicked gets nothing unless the program hands it on.
// Installed once by a test program, the offscreen display acts as the X display: the replayed press
// (the same press again, its time and place) is dropped before the program sees it.
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace mvtest {

class CliqueComoNoX : public QObject {
public:
    explicit CliqueComoNoX(QObject* pai) : QObject(pai) { setObjectName("CliqueComoNoX"); }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress || !e->spontaneous() || !qobject_cast<QWindow*>(obj)) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        const bool repetida = m->timestamp() == tempo_ && m->globalPosition() == onde_ && m->button() == botao_;
        tempo_ = m->timestamp();
        onde_ = m->globalPosition();
        botao_ = m->button();
        return repetida;
    }

private:
    quint64 tempo_ = 0;
    QPointF onde_;
    Qt::MouseButton botao_ = Qt::NoButton;
};

inline void CliquesComoNoX(QApplication& app) {
    if (app.findChild<QObject*>("CliqueComoNoX", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new CliqueComoNoX(&app));
}

} // namespace mvtest
