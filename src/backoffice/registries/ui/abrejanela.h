#pragma once
// Opening a registry window that exists once: the first call reads the user's access to the form
// (`form`, as a menu entry reads it, so the screen opened from another one has its modes and its
// keys as from the menu; refused, nothing opens and nullptr comes back), then creates it as a child
// of the main window (or on its own without one) and places it; later calls bring the one instance
// to the front. The window class sets the reference in its constructor and clears it when it goes.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "core/ui/menuprin.h"

template <class T>
QWidget* AbreJanelaUnica(T*& instancia, const char* form) {
    TMenuPrin* menu = TMenuPrin::Instancia();
    if (!instancia) {
        if (!TMenuPrin::PodeAbrir(form)) return nullptr;
        auto* tela = new T();
        if (menu) {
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
