/*
 * Sets a flag once one of the watched search controls gets a click, typed text or a list movement,
 * and lets every event go on to its control. Each opening clears the flag, and PodeEscolher reads
 * it together with how the window was opened.
 */
#include "platform/qt/escolhaaomexer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/qt/teclapresa.h"

namespace plat::qt {

EscolhaAoMexer::EscolhaAoMexer(QObject* pai, std::initializer_list<QWidget*> campos) : QObject(pai), campos_(campos) {
    // The watcher must see the key that opens the window, so it runs from the first window on.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) VigiaTeclasPresas(*app);
    for (QWidget* c : campos_) {
        if (!c) continue;
        c->installEventFilter(this);
        // An item view gets its clicks on the viewport but its keys on itself, so both are
        // watched.
        if (auto* lista = qobject_cast<QAbstractItemView*>(c)) lista->viewport()->installEventFilter(this);
    }
}

void EscolhaAoMexer::Abriu() {
    porEnter_ = UltimaEntradaFoiEnter();
    mexeu_ = false;
}

bool EscolhaAoMexer::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        mexeu_ = true;
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool lista = qobject_cast<QAbstractItemView*>(obj) != nullptr;
        switch (k->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                // Counted only on a list: in a text box these keys move the cursor at most.
                mexeu_ |= lista;
                break;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                mexeu_ |= !lista;
                break;
            default:
                // Enter, Tab and Esc carry control characters or no text, so they never count; a
                // letter or a space does.
                if (!k->text().isEmpty() && k->text()[0].isPrint()) mexeu_ = true;
        }
    }
    return false;
}

} // namespace plat::qt
