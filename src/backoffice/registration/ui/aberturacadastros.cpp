/*
 * Connects five registration windows and the product-group picker to the places that open them.
 * InstalaCadastros fills two shared hooks, one that opens a window by class name and one that
 * picks product groups, and then adds the menu entries. Both routes end in the same Abre
 * functions. Each call wraps the previous handler and adds the entries again, so one call per
 * program is enough.
 */
#include "backoffice/registration/ui/aberturacadastros.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <string>

#include "backoffice/registries/ui/abrejanela.h"
#include "core/ui/menuprin.h"
#include "platform/qt/qttext.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/registration/ui/cadcdpra.h"
#include "backoffice/registration/ui/cadcid.h"
#include "backoffice/registration/ui/cdsegm.h"
#include "backoffice/registration/ui/dlglistagruprod.h"
#include "backoffice/registration/ui/fcdclcli.h"
#include "backoffice/registration/ui/fcdpractr.h"

QWidget* AbreCdSegm() { return AbreJanelaUnica(CdSegm, "CdSegm"); }
QWidget* AbreCadCid() { return AbreJanelaUnica(CadCid, "CadCid"); }
QWidget* AbreFCdClCli() { return AbreJanelaUnica(FCdClCli, "FCdClCli"); }
QWidget* AbreCadCdPra() { return AbreJanelaUnica(CadCdPra, "CadCdPra"); }
QWidget* AbreFCdPracTr() { return AbreJanelaUnica(FCdPracTr, "FCdPracTr"); }

void InstalaCadastros(TMenuPrin* menu) {
    // The handler already installed is copied first, so class names not known here still reach it.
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
    // Without a menu the hooks above are still installed; only the entries are skipped.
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
        // The lambda runs long after the loop has ended, so it captures a copy of the function
        // pointer, not the loop item.
        auto abre = i.abre;
        menu->AdicionaEntrada(i.titulo, i.nome, [abre] { abre(); });
    }
}
