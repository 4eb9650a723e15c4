/*
 * Gives the carrier, phone operator, country and manufacturer screens a single window each, opened
 * by class name or from the mnCadastros menu. InstalaRegistros puts its own handler in front of
 * the one already in TRegistrosCliente::Executa, so several installers can be chained in any
 * order. It also forwards MDI activation to the registry screens. Call it once per menu, or items
 * and connections double.
 */
#include "ui/registries/ui/aberturaregistros.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>
#include <string>

#include "core/ui/menuprin.h"
#include "platform/qt/qttext.h"
#include "ui/customers/ui/vizinhos.h"
#include "ui/registries/ui/fcadpaises.h"
#include "ui/registries/ui/fcadtrans.h"
#include "ui/registries/ui/fcdfabri.h"
#include "ui/registries/ui/fcdopcel.h"

namespace {

template <class T>
QWidget* Abre(T*& instancia) {
    TMenuPrin* menu = TMenuPrin::Instancia();
    if (!instancia) {
        auto* tela = new T();
        // With a main menu the new screen becomes an MDI child and is positioned after it has been
        // placed there; with none it opens as a window of its own.
        if (menu) {
            menu->MostraFilha(tela);
            tela->Posiciona();
        } else {
            tela->show();
        }
        return tela;
    }
    // The one instance comes to the front.
    if (auto* s = qobject_cast<QMdiSubWindow*>(instancia->parentWidget()); s && menu) menu->MDI->setActiveSubWindow(s);
    instancia->show();
    instancia->raise();
    instancia->activateWindow();
    return instancia;
}

} // namespace

QWidget* AbreFCadTrans() { return Abre(FCadTrans); }
QWidget* AbreFCdOpCel() { return Abre(FCdOpCel); }
QWidget* AbreFCadPaises() { return Abre(FCadPaises); }
QWidget* AbreFCdFabri() { return Abre(FCdFabri); }

void InstalaRegistros(TMenuPrin* menu) {
    // This must be a copy: the lambda replaces the stored function, and calling that one for an
    // unknown class would recurse without end.
    auto anterior = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [anterior](const std::string& classe, const std::string& titulo) {
        if (classe == "TFCadTrans") AbreFCadTrans();
        else if (classe == "TFCdOpCel") AbreFCdOpCel();
        else if (classe == "TFCadPaises") AbreFCadPaises();
        else if (classe == "TFCdFabri") AbreFCdFabri();
        else if (anterior) anterior(classe, titulo);
    };
    if (!menu) return;
    struct TItem {
        const char* nome;
        const char* titulo;
        QWidget* (*abre)();
    };
    // Each entry carries the action's object name, its visible title and its opener; the list
    // order is the menu order.
    for (const TItem& i : {TItem{"mnTransportadoras", "Transportadoras", &AbreFCadTrans},
                           TItem{"mnOperadorasCel", "Operadoras de Telefonia Celular", &AbreFCdOpCel},
                           TItem{"mnPaises", "Países", &AbreFCadPaises},
                           TItem{"mnFabricantes", "Fabricantes", &AbreFCdFabri}}) {
        QAction* a = menu->mnCadastros->addAction(plat::qt::ToQString(i.titulo));
        a->setObjectName(i.nome);
        auto abre = i.abre;
        // Using the menu as context object ends the connection when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, menu, [abre] { abre(); });
    }
    // Activating a registry child runs its activation (the carrier resumes, the manufacturer returns to idle).
    QObject::connect(menu->MDI, &QMdiArea::subWindowActivated, menu, [](QMdiSubWindow* s) {
        // Qt sends a null sub-window when no child is active any more.
        if (!s) return;
        // Children that are not TFRegistro fail the cast and are left alone.
        if (auto* r = dynamic_cast<TFRegistro*>(s->widget())) r->FormActivate();
    });
}
