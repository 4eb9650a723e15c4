#pragma once
// Opening a registry window that exists once: the first call reads the user's access to the form
// (`form`, as a menu entry reads it, so the screen opened from another one has its modes and its
// keys as from the menu; refused, nothing opens and nullptr comes back), then creates it as a child
// of the main window (or on its own without one; on top of a window shown modally when one holds
// the program) and places it; later calls bring the one instance to the front. The window class sets the reference in its constructor and clears it when it goes.
// An opener whose screen takes another form's level (the mobile operators opened from the customer
// screen take the customer module's) names that form in `nivel`: the access read is that form's,
// and a screen that keeps the form it reads its level from (NivelDe) is told it.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <string>

#include "core/ui/menuprin.h"

template <class T>
QWidget* AbreJanelaUnica(T*& instancia, const char* form, const char* nivel = nullptr) {
    TMenuPrin* menu = TMenuPrin::Instancia();
    if (!instancia) {
        if (!TMenuPrin::PodeAbrir(nivel ? nivel : form)) return nullptr;
        auto* tela = new T();
        if constexpr (requires { tela->NivelDe(std::string()); })
            if (nivel) tela->NivelDe(nivel);
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Opened from a window that holds the program (a registry shown modally), a child of
            // the main window would stand behind it out of reach: it opens on top of that window.
            tela->setParent(modal, tela->windowFlags() | Qt::Window);
            tela->show();
        } else if (menu) {
            menu->MostraFilha(tela);
            tela->Posiciona();
        } else {
            tela->show();
        }
        return tela;
    }
    TrazParaFrente(instancia);
    return instancia;
}
