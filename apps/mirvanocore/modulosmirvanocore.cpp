// The modules of the core program: the screens the command line and the menu open, and the
// neighbouring windows each screen reaches, wired as the program runs them.
#include "modulosmirvanocore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <memory>

#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "nfe/ui/enviaremail.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/pfpreview.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "backoffice/customers/ui/fcadclie.h"
// The small registries reached from the customer screen.
#include "backoffice/registries/ui/aberturaregistros.h"
// Bank collection
#include "backoffice/bank-collection/ui/fprocret.h"
// The registration screens (segments, cities, statuses, payment terms, work areas, group picker).
#include "backoffice/registration/ui/aberturacadastros.h"
// Fuel-supply contracts and unavailable-product requests.
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
// Credit record, photos and delivery places
#include "backoffice/customer-satellites/ficha/ui/instalaficha.h"
// Merchandise exchanges.
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

// Labels.
#include "backoffice/labels/ui/etqvend.h"
// Sales force
#include "backoffice/sales-force/ui/fcdvende.h"
// Supplier register
#include "backoffice/suppliers/ui/aberturafornecedores.h"
// Chart of accounts and cash accounts
#include "backoffice/accounts/ui/aberturacontas.h"
#include "backoffice/suppliers/ui/abrecontas.h"
// Optical prescriptions.
#include "backoffice/prescriptions/ui/instalareceitas.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "core/conexao.h"
#include "backoffice/bank-collection/ui/configprocret.h"
#include "backoffice/receivables/ui/instalaliquidacao.h"

// The customer history frame and its neighbours (historico.cpp).
void InstalaHistoricoPrograma();

void InstalaModulosMirvanoCore(TMenuPrin& menu) {
    // The customer module: made without owner, shown modally and freed, as the dispatcher opens it.
    TModulosBO::get().RegistraTela("FCadClie", [] {
        if (!FCadClie) FCadClie = new TFCadClie();
        TFCadClie* tela = FCadClie;
        QApplication::setApplicationDisplayName(tela->windowTitle());
        tela->exec();
        delete tela;
    });
    // Merchandise exchanges: the reasons' level is kept too (it does not stop the module); the
    // screen is made without owner, shown modally and freed, also when it raised.
    TModulosBO::get().RegistraTela("FrmLancamentoDeTrocas", [] {
        TModulosBO::get().verificaAcesso("MOTTROCA", "FrmMotivosTrocas");
        try {
            if (!FrmLancamentoDeTrocas) new TFrmLancamentoDeTrocas();  // kept in FrmLancamentoDeTrocas
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
            return;
        }
        std::unique_ptr<TFrmLancamentoDeTrocas> tela(FrmLancamentoDeTrocas);
        QApplication::setApplicationDisplayName(tela->windowTitle());
        tela->exec();
    });
    // The pickers from the menu: opened as their callers open them.
    QAction* clientes = menu.mnCadastros->addAction("Pesquisa de Clientes");
    clientes->setObjectName("mnPesquisaClientes");
    QObject::connect(clientes, &QAction::triggered, &menu, [] {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente();
        TFPesqCliente* tela = FPesqCliente;
        tela->exec();
        delete tela;
    });
    QAction* produtos = menu.mnCadastros->addAction("Pesquisa de Produtos");
    produtos->setObjectName("mnPesquisaProdutos");
    QObject::connect(produtos, &QAction::triggered, &menu, [] {
        if (!FPesqProduto) FPesqProduto = new TFPesqProduto();
        TFPesqProduto* tela = FPesqProduto;
        tela->exec();
        delete tela;
    });
    // The small registries reached from the customer screen: its openings and the menu.
    InstalaRegistros(&menu);
    // The registration screens take the customer screen's openings of segments, cities, statuses,
    // payment terms and the product-group picker.
    InstalaCadastros(&menu);
    // Fuel-supply contracts (opened from the customer screen) and the unavailable-product module.
    InstalaContratosAbastecimento();
    TModulosBO::get().RegistraTela("FrmProdutosNaoDisponiveis", [] { AbreProdutosNaoDisponiveis(); });
    // Credit record, photos and delivery places: the customer screen's openings.
    InstalaSatelitesFicha();
    // The customer history on the customer registry and the customer search.
    InstalaHistoricoPrograma();
    // Bank collection: the return-file screen in the menu.
    InstalaProcRet(&menu);
    // Settlement receipts and the small windows around a settlement and a return run.
    InstalaVizinhosLiquidacao(TConexao::get().getConexao());
    InstalaJanelasRetorno(TConexao::get().getConexao());
    // Labels: every label sheet goes through the output dialog.
    InstalaSaidaEtiquetas();
    // Sales force: the salespeople registry from the customer screen and the menu.
    InstalaVendedores(&menu);
    // Supplier register: its neighbours, the menu entry and module "FCdForne".
    InstalaFornecedores(&menu);
    // The supplier screen's account buttons open the chart of accounts and the cash accounts.
    abrecontas::ContasContabeis() = [] { AbreTCadCtCtb(); };
    abrecontas::ContasCaixa() = [] { AbreTCadPContas(); };
    // Optical prescriptions: the customer screen's "Recei&tas" and the screens they reach.
    InstalaReceitas();
    // The customer selection from the customer screen's "&Lista", "P&rocura" and "E&tiquetas".
    InstalaSelecaoClientes();
    // The graphic preview's e-mail: the report's pages attached to the program's e-mail form.
    TPFPreview::EnviaEmail() = [](const std::string& anexo, const std::string& assunto) {
        TfEnviarEmail tela;
        tela.lblAnexo->setText(plat::qt::ToQString(anexo));
        tela.edtAssunto->setText(plat::qt::ToQString(assunto));
        tela.exec();
    };
}
