#include "backoffice/registries/ui/aberturaregistros.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>
#include <string>

#include "backoffice/registries/ui/abrejanela.h"
#include "core/ui/menuprin.h"
#include "platform/qt/qttext.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/registries/ui/fcadpaises.h"
#include "backoffice/registries/ui/fcadtrans.h"
#include "backoffice/registries/ui/fcdfabri.h"
#include "backoffice/registries/ui/fcdopcel.h"

QWidget* AbreFCadTrans() { return AbreJanelaUnica(FCadTrans, "FCadTrans"); }
// The operators take the customer module's level from the customer screen; the menu's entry gives
// its own.
QWidget* AbreFCdOpCel() { return AbreJanelaUnica(FCdOpCel, "FCdOpCel", "FCdOpCel"); }
QWidget* AbreFCadPaises() { return AbreJanelaUnica(FCadPaises, "FCadPaises"); }
QWidget* AbreFCdFabri() { return AbreJanelaUnica(FCdFabri, "FCdFabri"); }

void InstalaRegistros(TMenuPrin* menu) {
    auto anterior = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [anterior](const std::string& classe, const std::string& titulo) {
        if (classe == "TFCadTrans") AbreFCadTrans();
        // The operators keep the customers' numbers: opened from the customer screen they take its
        // module's level, so a clerk who may edit customers keeps them without an entry of their own.
        else if (classe == "TFCdOpCel") AbreJanelaUnica(FCdOpCel, "FCdOpCel", "FCadClie");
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
    for (const TItem& i : {TItem{"mnTransportadoras", "Transportadoras", &AbreFCadTrans},
                           TItem{"mnOperadorasCel", "Operadoras de Telefonia Celular", &AbreFCdOpCel},
                           TItem{"mnPaises", "Países", &AbreFCadPaises},
                           TItem{"mnFabricantes", "Fabricantes", &AbreFCdFabri}}) {
        auto abre = i.abre;
        menu->AdicionaEntrada(i.titulo, i.nome, [abre] { abre(); });
    }
    // Activating a registry child runs its activation (the carrier resumes, the manufacturer returns to idle).
    QObject::connect(menu->MDI, &QMdiArea::subWindowActivated, menu, [](QMdiSubWindow* s) {
        if (!s) return;
        if (auto* r = dynamic_cast<TFRegistro*>(s->widget())) r->FormActivate();
    });
}
