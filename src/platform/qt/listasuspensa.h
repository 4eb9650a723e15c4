#pragma once
// A code field's list as the screens drop it: the closing of a combo box's drop-down list, with the
// key that closed it (0 when the mouse did), and the list dropped down with its first row
// highlighted, as one Down key in it does. A screen moves on to the next control when a list is
// closed by choosing a row with the mouse or by a key other than Enter and Esc, and stays on the
// list otherwise. A click outside the list only closes it: no row is chosen, the code is what it
// was when the list dropped, and the focus goes where the clerk clicked (or stays on the list).
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace plat::qt {

class FechamentoLista : public QObject {
public:
    // aoFechar runs once the list is closed and the focus is back on the box, with the last key
    // pressed in the list; never after a click outside it. `codigo`, when given, is the field the
    // list writes its rows into, put back as it was when such a click closes the list. The watcher
    // belongs to the box.
    FechamentoLista(QComboBox* lista, std::function<void(int tecla)> aoFechar, QLineEdit* codigo = nullptr)
        : QObject(lista), lista_(lista), vista_(lista->view()), janela_(lista->view()->window()),
          aoFechar_(std::move(aoFechar)), codigo_(codigo) {
        vista_->installEventFilter(this);
        janela_->installEventFilter(this);
        QObject::connect(lista, &QComboBox::activated, this, [this] { escolheu_ = true; });
    }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        // The box being destroyed still sends its list's last events here: only the list's are read.
        if (obj != vista_ && obj != janela_) return QObject::eventFilter(obj, event);
        QWidget* janela = janela_;
        // The list closes on Enter and Esc already at the shortcut check that precedes the key press.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && obj == vista_) {
            tecla_ = static_cast<QKeyEvent*>(event)->key();
        } else if (event->type() == QEvent::MouseButtonPress && obj == janela) {
            // The open list takes every press; one outside it closes it and is the clerk's click
            // elsewhere (on the box itself it only closes the list).
            auto* m = static_cast<QMouseEvent*>(event);
            if (!janela->rect().contains(m->position().toPoint())) {
                cliqueFora_ = true;
                ondeClicou_ = m->globalPosition().toPoint();
            }
        } else if (event->type() == QEvent::Show && obj == janela) {
            tecla_ = 0;
            escolheu_ = false;
            cliqueFora_ = false;
            if (codigo_) codigoAntes_ = codigo_->text();
        } else if (event->type() == QEvent::Hide && obj == janela) {
            const int tecla = tecla_;
            tecla_ = 0;
            // Closing from code (the box disabled or hidden) is not the clerk's.
            QTimer::singleShot(0, lista_, [this, tecla] {
                // The row a click inside the list chose has been handed over by now.
                if (cliqueFora_ && !escolheu_ && tecla == 0) {
                    cliqueFora_ = false;
                    FechadaPorCliqueFora();
                    return;
                }
                cliqueFora_ = false;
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
    bool escolheu_ = false;
    bool cliqueFora_ = false;
    QPoint ondeClicou_;

    // A click that closed the list without choosing: the code as before the list dropped, and the
    // focus, where the toolkit kept it on the list, on the control clicked when it takes a click.
    void FechadaPorCliqueFora() {
        if (codigo_ && codigo_->text() != codigoAntes_) codigo_->setText(codigoAntes_);
        if (!lista_->hasFocus()) return;
        QWidget* tela = lista_->window();
        QWidget* alvo = tela->childAt(tela->mapFromGlobal(ondeClicou_));
        while (alvo && alvo != tela && !((alvo->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus && alvo->isEnabled()))
            alvo = alvo->parentWidget();
        if (!alvo || alvo == tela || alvo == lista_ || !alvo->isVisible()) return;
        alvo->setFocus(Qt::MouseFocusReason);
    }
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
