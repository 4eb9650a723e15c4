/*
 * Opens the registration screens, one window per class, and makes them reachable by two routes:
 * the class-name handler shared with the customer screens and the items added to the main menu's
 * mnCadastros. Both routes end in Abre, which either creates the window or brings the existing one
 * forward. Install once per menu, since each call appends the items again.
 */
#include "ui/registration/ui/aberturacadastros.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <string>

#include "core/ui/menuprin.h"
#include "platform/qt/qttext.h"
#include "ui/customers/ui/vizinhos.h"
#include "ui/registration/ui/cadcdpra.h"
#include "ui/registration/ui/cadcid.h"
#include "ui/registration/ui/cdsegm.h"
#include "ui/registration/ui/dlglistagruprod.h"
#include "ui/registration/ui/fcdclcli.h"
#include "ui/registration/ui/fcdpractr.h"

namespace {

// Abre never assigns instancia: reuse depends on the screen's global pointer being set once the
// window exists and null when it is gone.
template <class T>
QWidget* Abre(T*& instancia) {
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
    // Inside the MDI area the screen's parent is its sub-window, which has to be made active; a
    // free-standing window fails the cast and is only shown and raised.
    if (auto* s = qobject_cast<QMdiSubWindow*>(instancia->parentWidget()); s && menu) menu->MDI->setActiveSubWindow(s);
    instancia->show();
    instancia->raise();
    instancia->activateWindow();
    return instancia;
}

} // namespace

QWidget* AbreCdSegm() { return Abre(CdSegm); }
QWidget* AbreCadCid() { return Abre(CadCid); }
QWidget* AbreFCdClCli() { return Abre(FCdClCli); }
QWidget* AbreCadCdPra() { return Abre(CadCdPra); }
QWidget* AbreFCdPracTr() { return Abre(FCdPracTr); }

void InstalaCadastros(TMenuPrin* menu) {
    // The previous handler is copied before being replaced, so class names not matched here still
    // reach it.
    auto anterior = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [anterior](const std::string& classe, const std::string& titulo) {
        if (classe == "TCdSegm") AbreCdSegm();
        else if (classe == "TCadCid") AbreCadCid();
        else if (classe == "TFCdClCli") AbreFCdClCli();
        else if (classe == "TCadCdPra") AbreCadCdPra();
        else if (classe == "TFCdPracTr") AbreFCdPracTr();
        else if (anterior) anterior(classe, titulo);
    };
    TGruposProdutoCliente::Seletor() = [](const std::string& atual) { return SelecionaGruposProduto(atual); };
    // Without a menu the class-name route is already installed; only the menu items are skipped.
    if (!menu) return;
    struct TItem {
        const char* nome;
        const char* titulo;
        QWidget* (*abre)();
    };
    for (const TItem& i : {TItem{"mnSegmentos", "Segmentos de Mercado", &AbreCdSegm},
                           TItem{"mnCidades", "Cidades", &AbreCadCid},
                           TItem{"mnStatusClientes", "Status de Clientes", &AbreFCdClCli},
                           TItem{"mnPrazos", "Prazos de Pagamento", &AbreCadCdPra},
                           TItem{"mnPracas", "Praças de Trabalho", &AbreFCdPracTr}}) {
        QAction* a = menu->mnCadastros->addAction(plat::qt::ToQString(i.titulo));
        a->setObjectName(i.nome);
        // The function pointer is copied because the list behind i is gone by the time the action
        // fires.
        auto abre = i.abre;
        QObject::connect(a, &QAction::triggered, menu, [abre] { abre(); });
    }
}
