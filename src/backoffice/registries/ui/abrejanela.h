#pragma once
// Opening a registry window that exists once: the first call creates it as a child of the main
// window (or on its own without one) and places it; later calls bring the one instance to the
// front. The window class sets the reference in its constructor and clears it when it goes.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "core/ui/menuprin.h"

template <class T>
QWidget* AbreJanelaUnica(T*& instancia) {
    TMenuPrin* menu = TMenuPrin::Instancia();
    if (!instancia) {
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
