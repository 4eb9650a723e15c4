// Opens a screen as the screen tests of the program walk it: one another screen opens (built by the
// test's own routine and shown as a window of its own), else the main window's menu entry of that
// name; and closes it, mid-operation too ("abort this operation?" answered yes).
#pragma once

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "core/ui/menuprin.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"

namespace mvtest {

using ConstroemTela = std::map<std::string, std::function<QWidget*()>>;

inline QWidget* AbreTela(TMenuPrin& menu, const ConstroemTela& proprias, const std::string& tela) {
    if (auto p = proprias.find(tela); p != proprias.end()) {
        QWidget* w = p->second();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QApplication::processEvents();
        return w;
    }
    QAction* entrada = menu.findChild<QAction*>(plat::qt::ToQString(tela));
    if (!entrada) return nullptr;
    entrada->trigger();
    QApplication::processEvents();
    QMdiSubWindow* s = menu.MDI->activeSubWindow();
    return s ? s->widget() : nullptr;
}

inline void FechaTela(plat::ScopedRecordingMessages& msgs, const QPointer<QWidget>& tela) {
    msgs->script.assign(3, plat::MsgButton::Yes);
    if (tela) {
        if (auto* s = qobject_cast<QMdiSubWindow*>(tela->parentWidget())) s->close();
        else tela->close();
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    msgs->script.clear();
}

// A click sent as the display sends it: to the window under the pointer, at the control's place.
inline void CliqueNaJanela(QWidget* w) {
    QWidget* janela = w->window();
    QTest::mouseClick(janela->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(janela, w->rect().center()));
    QApplication::processEvents();
    QApplication::processEvents();
}

// Runs `f` once on the first modal window of type T, however many loops run before it opens (for the
// screens that `QObject::inherits` cannot name). The watch answers, for the caller to end it when the
// window never came. Each call has a watch of its own, so one may wait inside the loop of another.
template <class T>
QPointer<QTimer> QuandoAbrirTipo(const std::function<void(T*)>& f) {
    auto* vigia = new QTimer();
    vigia->setInterval(0);
    QObject::connect(vigia, &QTimer::timeout, [vigia, f] {
        auto* janela = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!janela) return;
        vigia->stop();
        vigia->deleteLater();
        f(janela);
    });
    vigia->start();
    return vigia;
}

}  // namespace mvtest
