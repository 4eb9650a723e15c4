// The modules of the core program: the screens the command line and the menu open, and the
// neighbouring windows each screen reaches, wired as the program runs them.
#include "modulosmirvanocore.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QMenu>
#include <memory>
#include <optional>

#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "iniciomirvanocore.h"
#include "nfe/ui/enviaremail.h"
#include "platform/messages/messages.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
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
#include "backoffice/registration/ui/dlglistagruprod.h"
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

#include "backoffice/customer-satellites/historico/ui/reimpressaodanfe.h"
#include "backoffice/customer-satellites/historico/vizinhos.h"
#include "backoffice/labels/ui/tabetqconfig.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/receivables/ui/fliqind.h"

// The customer history frame and its neighbours (historico.cpp).
void InstalaHistoricoPrograma();

namespace {

// What each entry of the main window's menu reads before it opens its screen: the menu option of
// the user's access rows and the form whose level the screen then asks (the modules of the command
// line read theirs in the dispatcher). Without it a child window of the main one would open with
// every button disabled.
struct TAcessoEntrada {
    const char* entrada;
    const char* opcao;
    const char* form;
    const char* recusa;
};
const TAcessoEntrada kAcessosMenu[] = {
    {"mnSegmentos", "SEGMENTO", "CdSegm", "Acesso não permitido ao cadastro de segmentos de mercado."},
    {"mnCidades", "CIDADES", "CadCid", "Acesso não permitido ao cadastro de cidades."},
    {"mnStatusClientes", "CLASCLI", "FCdClCli", "Acesso não permitido ao cadastro de status de clientes."},
    {"mnPrazos", "PRAZOS", "CadCdPra", "Acesso não permitido ao cadastro de prazos de pagamento."},
    {"mnPracas", "PRACAS", "FCdPracTr", "Acesso não permitido ao cadastro de praças de trabalho."},
    {"mnTransportadoras", "TRANSPT", "FCadTrans", "Acesso não permitido ao cadastro de transportadoras."},
    {"mnOperadorasCel", "OPERCEL", "FCdOpCel", "Acesso não permitido ao cadastro de operadoras de telefonia."},
    {"mnPaises", "PAISES", "FCadPaises", "Acesso não permitido ao cadastro de países."},
    {"mnFabricantes", "FABRIC", "FCdFabri", "Acesso não permitido ao cadastro de fabricantes."},
    {"mnVendedores", "VENDEDOR", "FCdVende", "Acesso não permitido ao cadastro de vendedores."},
    {"mnProcessaRetorno", "RETORNO", "FProcRet", "Acesso não permitido ao processamento de arquivos de retorno."},
    {"mnLiquidacao", "LIQREC", "FLiqInd", "Acesso não permitido à liquidação de contas a receber."},
    {"mnPlanoContas", "PLANOCTB", "CadCtCtb", "Acesso não permitido ao plano de contas."},
    {"mnContasCaixa", "CONTASCX", "CadPContas", "Acesso não permitido ao cadastro de contas caixa."},
    {"mnReceitas", "RECEITAS", "FormReceitas", "Acesso não permitido ao cadastro de receitas."},
    {"mnMedicos", "MEDICOS", "FormMedicos", "Acesso não permitido ao cadastro de médicos."},
    {"mnEtiquetasVendedor", "ETQVEND", "FEtqVend", "Acesso não permitido à impressão de etiquetas de vendedores."},
    {"mnConfigEtiquetas", "ETIQUETA", "FTabEtqConfig", "Acesso não permitido à configuração de etiquetas."},
    {"mnReimpressaoDanfe", "DANFE", "FReimpressaoDanfe", "Acesso não permitido à reimpressão do DANFE."},
};

bool VerificaAcesso(const std::string& opcao, const std::string& form, const std::string& recusa) {
    if (TModulosBO::get().verificaAcesso(opcao, form)) return true;
    plat::ShowMessage(plat::MsgKind::Warning, recusa);
    return false;
}

bool AcessoEntradaMenu(const std::string& entrada) {
    for (const TAcessoEntrada& a : kAcessosMenu)
        if (entrada == a.entrada) return VerificaAcesso(a.opcao, a.form, a.recusa);
    return true;
}

// The same reading for a screen however it is opened: a button or F2 of another screen reads the
// level its menu entry would, so the registry opens with its modes, its "Sair" and its keys.
bool AcessoTelaPrograma(const std::string& form) {
    for (const TAcessoEntrada& a : kAcessosMenu)
        if (plat::SameText(form, a.form)) return VerificaAcesso(a.opcao, a.form, a.recusa);
    if (const TModulo* m = TModulosBO::Busca(form)) return VerificaAcesso(m->opcaoMenu, m->nome, m->recusa);
    return true;
}

// The modules the program has beside those of the command line, each with one menu entry.
void InstalaEntradasMenu(TMenuPrin& menu) {
    TMenuPrin::AcessoEntrada() = AcessoEntradaMenu;
    TMenuPrin::AcessoTela() = AcessoTelaPrograma;
    // The settlement of one receivable, as the customer history opens it but on no document.
    menu.AdicionaEntrada("Liquidação de Contas a Receber", "mnLiquidacao", [] {
        if (FLiqInd) return;
        LiquidacaoPeloHistorico = false;
        std::unique_ptr<liquidacao::TFLiqInd> tela(new liquidacao::TFLiqInd(TConexao::get().getConexao()));
        FLiqInd = tela.get();
        tela->ShowModal();
        if (FLiqInd == tela.get()) FLiqInd = nullptr;
    });
    menu.AdicionaEntrada("Plano de Contas", "mnPlanoContas", [] { AbreTCadCtCtb(); });
    menu.AdicionaEntrada("Contas Caixa", "mnContasCaixa", [] { AbreTCadPContas(); });
    // The prescriptions of a customer the clerk picks, as the customer screen's "Recei&tas" shows them.
    menu.AdicionaEntrada("Receitas", "mnReceitas", [] {
        CodClientePesq.clear();
        NomeClientePesq.clear();
        {
            TFPesqCliente pesquisa;
            pesquisa.exec();
        }
        const std::string codigo = CodClientePesq;
        CodClientePesq.clear();
        NomeClientePesq.clear();
        if (codigo.empty()) return;
        TFormReceitas tela;
        tela.PConsultaReceitasCliente(TConexao::get().getConexao(), codigo);
    });
    menu.AdicionaEntrada("Médicos", "mnMedicos", [] {
        if (FormMedicos) return;
        std::unique_ptr<TFormMedicos> tela(new TFormMedicos());
        tela->exec();
    });
    menu.AdicionaEntrada("Etiquetas de Vendedores", "mnEtiquetasVendedor", [] { AbreEtqVend(); });
    menu.AdicionaEntrada("Configuração de Etiquetas", "mnConfigEtiquetas", [] {
        if (FTabEtqConfig) return;
        TFTabEtqConfig tela(nullptr, &TConexao::get().getConexao());
        tela.exec();
    });
    // The NF-e sending screen: the DANFE of an invoice the clerk names, as the customer history
    // reprints it.
    menu.AdicionaEntrada("Reimpressão de DANFE (NF-e)", "mnReimpressaoDanfe", [] {
        TFReimpressaoDanfe tela(TConexao::get().getConexao());
        tela.exec();
    });
}

} // namespace

void InstalaModulosMirvanoCore(TMenuPrin& menu) {
    // The customer module: one instance, shown without holding the rest of the program, so that
    // the windows it opens (the selection, delivery places, credit record) come in front of it and
    // take input. A child window of the main window when that is on view; from the command line a
    // window of its own, run until it closes.
    TModulosBO::get().RegistraTela("FCadClie", [] {
        TMenuPrin* principal = TMenuPrin::Instancia();
        const bool avulsa = !principal || !principal->isVisible();
        QPointer<TFCadClie> tela = FCadClie;
        if (!tela) tela = new TFCadClie();
        std::optional<plat::qt::TituloDoPrograma> titulo;
        if (avulsa) titulo.emplace(tela->windowTitle());
        if (principal) {
            principal->MostraFilha(tela);
        } else {
            tela->setAttribute(Qt::WA_DeleteOnClose);
            TrazParaFrente(tela);
        }
        if (!avulsa || !tela) return;
        QEventLoop laco;
        QObject::connect(tela, &QDialog::finished, &laco, &QEventLoop::quit);
        QObject::connect(tela, &QObject::destroyed, &laco, &QEventLoop::quit);
        laco.exec();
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
        // The program's title names the screen while it runs, and no longer once it is closed.
        {
            const plat::qt::TituloDoPrograma titulo(tela->windowTitle());
            tela->exec();
            tela.reset();
        }
    });
    InstalaEntradasMenu(menu);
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
    // The customer selection from the customer screen's "&Lista", "P&rocura" and "E&tiquetas"; its
    // "Escolher Grupos" opens the product-group picker the customer screen's "G. Prod." opens.
    InstalaSelecaoClientes();
    TFFiltroCl::SelecionaGrupos() = [](const std::string& atual) { return SelecionaGruposProduto(atual); };
    // The graphic preview's e-mail: the report's pages attached to the program's e-mail form.
    TPFPreview::EnviaEmail() = [](const std::string& anexo, const std::string& assunto) {
        TfEnviarEmail tela;
        tela.lblAnexo->setText(plat::qt::ToQString(anexo));
        tela.edtAssunto->setText(plat::qt::ToQString(assunto));
        tela.exec();
    };
    // Each entry where a clerk looks for it: by the task, not all among the registries.
    menu.Agrupa({
        {"&Cadastros", "mnCadastros",
         {"mnFCadClie", "mnFCdForne", "mnVendedores", "mnTransportadoras", "mnFabricantes", "-", "mnSegmentos",
          "mnStatusClientes", "mnPrazos", "mnPracas", "-", "mnCidades", "mnPaises", "mnOperadorasCel"}},
        {"&Movimentos", "mnMovimentos", {"mnFrmLancamentoDeTrocas", "mnFrmProdutosNaoDisponiveis"}},
        {"&Financeiro", "mnFinanceiro",
         {"mnLiquidacao", "mnProcessaRetorno", "-", "mnContasCaixa", "mnPlanoContas"}},
        {"&Pesquisas e Listagens", "mnPesquisas",
         {"mnPesquisaClientes", "mnPesquisaProdutos", "-", "mnEtiquetasVendedor", "mnConfigEtiquetas"}},
        {"&Documentos Fiscais", "mnDocumentosFiscais", {"mnReimpressaoDanfe"}},
        {"Ó&tica", "mnOtica", {"mnReceitas", "mnMedicos"}},
    });
}

int MostraMenuPrincipal(TMenuPrin& menu, const std::string& modulo) {
    if (!ModuloConhecido(modulo)) return 2;
    // At the display's size already: the window system may maximise it only after the module has
    // measured the room it has.
    if (const QScreen* tela = menu.screen()) menu.resize(tela->availableGeometry().size());
    menu.showMaximized();
    // From the main window's loop, as a click on its menu entry: a modal module runs its own loop
    // over the main window, the customer screen becomes its child window.
    QTimer::singleShot(0, &menu, [modulo] { AbreModuloLinhaComando(modulo); });
    return 0;
}
