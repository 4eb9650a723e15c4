#pragma once
// A code field's list as the screens drop it: the closing of a combo box's drop-down list, with the
// key that closed it (0 when the mouse did), and the list dropped down with its first row
// highlighted, as one Down key in it does. A screen moves on to the next control when a list is
// closed by the mouse or by a key other than Enter and Esc, and stays on the list otherwise.
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

namespace plat::qt {

class FechamentoLista : public QObject {
public:
    // aoFechar runs once the list is closed and the focus is back on the box, with the last key
    // pressed in the list. The watcher belongs to the box.
    FechamentoLista(QComboBox* lista, std::function<void(int tecla)> aoFechar)
        : QObject(lista), lista_(lista), aoFechar_(std::move(aoFechar)) {
        lista->view()->installEventFilter(this);
        lista->view()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        // The list closes on Enter and Esc already at the shortcut check that precedes the key press.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && obj == lista_->view()) {
            tecla_ = static_cast<QKeyEvent*>(event)->key();
        } else if (event->type() == QEvent::Show && obj == lista_->view()->window()) {
            tecla_ = 0;
        } else if (event->type() == QEvent::Hide && obj == lista_->view()->window()) {
            const int tecla = tecla_;
            tecla_ = 0;
            // Closing from code (the box disabled or hidden) is not the clerk's.
            QTimer::singleShot(0, lista_, [this, tecla] {
                if (lista_->isVisible() && lista_->isEnabled() && lista_->hasFocus() && aoFechar_) aoFechar_(tecla);
            });
        }
        return QObject::eventFilter(obj, event);
    }

private:
    QComboBox* lista_;
    std::function<void(int)> aoFechar_;
    int tecla_ = 0;
};

inline bool TeclaFechaSemSeguir(int tecla) {
    return tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Escape;
}

// Whether the list's drop-down is open.
inline bool ListaAberta(const QComboBox* lista) { return lista->view() && lista->view()->isVisible(); }

// Drops the list down with its first row highlighted, as one Down key in a list without a current
// row does; a list with a current row keeps it highlighted.
inline void DesceLista(QComboBox* lista) {
    lista->showPopup();
    QAbstractItemView* v = lista->view();
    if (lista->count() > 0 && lista->currentIndex() < 0)
        v->setCurrentIndex(v->model()->index(0, lista->modelColumn(), v->rootIndex()));
}

} // namespace plat::qt
