#pragma once
// A code field's list as the screens drop it: the closing of a combo box's drop-down list, with the
// key that closed it (0 when the mouse did), and the list dropped down with its first row
// highlighted, as one Down key in it does. A screen moves on to the next control when a list is
// closed by choosing a row with the mouse or by a key other than Enter and Esc, and stays on the
// list otherwise. Left from outside (a click or the wheel elsewhere, Tab) the list only closes: no
// row is chosen, the code is what it was when the list dropped, and the focus goes where the clerk
// clicked (or on with Tab, or stays for the wheel).
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "platform/qt/filtrotela.h"

#include <functional>

namespace plat::qt {

class FechamentoLista : public QObject {
public:
    // aoFechar runs once the list is closed and the focus is back on the box, with the last key
    // pressed in the list; never after the list was left from outside (a click or the wheel
    // elsewhere, Tab: TeclaDaSuspensaSoNela, which also gives the click to what was clicked).
    // `codigo`, when given, is the field the list writes its rows into, put back as it was when the
    // list dropped once it is left so, before anything the leaving does next. The watcher belongs to
    // the box.
    FechamentoLista(QComboBox* lista, std::function<void(int tecla)> aoFechar, QLineEdit* codigo = nullptr)
        : QObject(lista), lista_(lista), vista_(lista->view()), janela_(lista->view()->window()),
          aoFechar_(std::move(aoFechar)), codigo_(codigo) {
        vista_->installEventFilter(this);
        janela_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        // The box being destroyed still sends its list's last events here: only the list's are read.
        if (obj != vista_ && obj != janela_) return QObject::eventFilter(obj, event);
        // The list closes on Enter and Esc already at the shortcut check that precedes the key press.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && obj == vista_) {
            tecla_ = static_cast<QKeyEvent*>(event)->key();
        } else if (event->type() == QEvent::Show && obj == janela_) {
            tecla_ = 0;
            if (codigo_) codigoAntes_ = codigo_->text();
        } else if (event->type() == QEvent::Hide && obj == janela_) {
            const int tecla = tecla_;
            tecla_ = 0;
            if (SuspensaFechadaDeFora(janela_)) {
                // Whatever keys moved the highlight, no row is chosen.
                if (codigo_ && codigo_->text() != codigoAntes_) codigo_->setText(codigoAntes_);
                return QObject::eventFilter(obj, event);
            }
            // Closing from code (the box disabled or hidden) is not the clerk's.
            QTimer::singleShot(0, lista_, [this, tecla] {
                if (lista_->isVisible() && lista_->isEnabled() && lista_->hasFocus() && aoFechar_) aoFechar_(tecla);
            });
        }
        return QObject::eventFilter(obj, event);
    }

private:
    QComboBox* lista_;
    QPointer<QAbstractItemView> vista_;
    QPointer<QWidget> janela_;
    std::function<void(int)> aoFechar_;
    QPointer<QLineEdit> codigo_;
    QString codigoAntes_;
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
