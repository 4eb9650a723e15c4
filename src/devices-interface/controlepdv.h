#pragma once
// The point-of-sale controller: answers the small questions every layer asks about the till.
// Declared here with the operations the general functions use; the controller fills them in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TColProdutos;
class TDmPdvFisc;
class TDocumentokit;
class TEmpresa;
class TJixImp;
class TKitcab;
class TOperador;
class TCartaoNovartis;
namespace classProduto { class TProduto; }

class TControlePDV {
public:
    TControlePDV() = default;
    virtual ~TControlePDV();
    TControlePDV(const TControlePDV&) = delete;
    TControlePDV& operator=(const TControlePDV&) = delete;

    // ---- Creation of the data module and the device ---------------------------------------
    // The data module of the settings' base type ([CONEXAO] DATABASE): "FIREBIRD" only, through
    // the module the program registered (RegistraDmBaseDados); nullptr otherwise.
    std::unique_ptr<TDmPdvFisc> criaDmBaseDados();
    // The configured device: the first electronic document switched on (NFC-e, CF-e SAT, MF-e,
    // NFS-e), else the printer of the brand and model. Binds and initialises nothing. nullptr
    // for an unknown brand or model and for a class no library registered.
    std::unique_ptr<TJixImp> criaImpressora();
    // The device class of a brand and model, compared exactly; "" when no row matches.
    static std::string classeImpressora(const std::string& marca, const std::string& modelo);

    // ---- Till identification and documents --------------------------------------------------
    // The document number of the current sale: till and coupon number, the electronic
    // document's number, or the business date ("ddmmyy") when sales are grouped by day.
    std::string getNumeroDocumento();
    // NFC-e: the note's series and number (never by date); otherwise getNumeroDocumento.
    std::string getNumeroDocumentoVenda();
    // NFC-e: its series; otherwise the till number of the settings (2 digits).
    std::string getNumeroPdv();
    // The device's totaliser name of a payment kind (0 cash, 1 cheque, 2 and 4 agreement, 3
    // card, 5 on account, 6 ticket, 7 customer credit, 9 finance company); "" otherwise.
    std::string getNomeTotalizador(int tipo);
    // Management report (device slot 47) and its "RG" record, in the data module's transaction 1
    // when asked; a failure rolls back and answers false, never raising.
    bool imprimeGerencial(const std::vector<std::string>& linhas, bool transacao, bool abre, bool fecha,
                          const std::string& tipo);
    // The sales export file of the last coupon ([PathCupomEmit] till + COO + ".TXT").
    void geraArquivoExportacao();
    // The customer and document of the closing, for sales that need them.
    bool validaDocumentoCliente();
    // The kit record of the current sale document; a number of 0 or less takes sequenciaKit.
    std::unique_ptr<TDocumentokit> criaDocumentoKit(const TKitcab& kit, int numero);
    // Inserts it on the data module's main connection; a failure raises its message again.
    void gravaDocumentoKit(TDocumentokit& kit);
    // The supervisor's release (dialog "Liberação"), through the front end's LiberacaoSupervisor;
    // false when no front end installed one.
    bool liberaSupervisor(double valor1, double valor2);
    std::function<bool(double, double)> LiberacaoSupervisor;

    bool isVerificacaoFeita() const { return verificacaoFeita; }
    void setVerificacaoFeita(bool feita) { verificacaoFeita = feita; }
    bool isVendaAutomatica() const { return vendaAutomatica; }

    // True when NFC-e, CF-e SAT, MF-e or NFS-e is configured instead of a fiscal printer.
    virtual bool usaDocumentoEletronico();

    // The company code of the point-of-sale settings (CODEMPRESA).
    virtual std::string getCodEmpresa();
    // The 0-based index of the current item of the sale's product list.
    virtual int getIndiceItemAtual();
    // The letter at a 1-based position of the product-lookup order ("C" code, "R" reference,
    // "F" maker's reference); the data module loads the order into the settings.
    virtual std::string getOrdemPesquisa(int posicao);
    // The current item's total as the printer computes it: quantity x unit price cut or rounded
    // to 2 decimals by the printer's mode, less the discount, plus the surcharge.
    virtual double getTotalItemAtual();

    // ---- Sale items --------------------------------------------------------------------------
    // The current item's total as the printer registered it: the item's TotalItemImpressora
    // when a driver stored one, else getTotalItemAtual.
    virtual double getTotalItemImpressora();
    // The pharmacy benefit-card transaction of the open sale (the front end sets it).
    std::shared_ptr<TCartaoNovartis> cartaoNovartis;

    // ---- Money of the items, as the fiscal printer computes it ------------------------------
    // The current item's total with the printer's rounding (ABNT NBR 5891 on the digits of the
    // gross value) or cut, less its discount plus its surcharge; stored in the item.
    double calculaTotalItem();
    // Spreads the coupon's discount or surcharge over the tax groups and items of the sale
    // list (each item's TotalRateado, and its ICMS value for the integration option).
    void rateiaDescontoAcrescimo();
    // The ICMS base (false) or the PIS/COFINS base (true) of an item; valorIcms is the item's
    // ICMS value, subtracted from the PIS/COFINS base when the operation says so.
    double calculaBaseCalculo(const classProduto::TProduto& item, bool pisCofins, double valorIcms);
    double somaBaseCalculo(bool pisCofins);
    double somaBaseIcmsProdutos();
    bool possuiMensagemEconomia();
    // Quantity of the kit items with the code that stand before the index.
    double somaItensKit(TColProdutos& lista, int limite, const std::string& codProd);
    bool itemPendente();
    // Resumes the sale thread while items wait; the front end installs how it is resumed
    // (answering whether the thread is still suspended afterwards).
    void retomaThreadVenda();
    std::function<bool()> RetomaThread;

    void setIndiceItemAtual(int indice) { indiceItemAtual = indice; }
    // The coupon-open flag; the front end's window, when one exists, follows it.
    void setCupomAberto(bool aberto);
    bool isCupomAberto() const { return cupomAberto; }
    std::function<void(bool)> ObservadorCupomAberto;

    // The logged operator (the front end sets it).
    std::shared_ptr<TOperador> operador;
    std::string documentoCliente;
    bool usaDataUltimaReducao = false;
    // The stock at the last reduction Z was recorded in this run (it is taken at most once).
    bool estoqueUltimaReducaoGravado = false;
    bool verificacaoFeita = false;
    bool vendaAutomatica = false;
    int sequenciaKit = 0;
    // Fuellings of the sale in progress still marked as sold; reset when they return to pending.
    int marcadorAbastecimento = 0;

protected:
    int indiceItemAtual = 0;
    bool cupomAberto = false;
};

// The company of the till (the data module's company record; the front end or the start-up
// loads it): nullptr while unknown.
TEmpresa* EmpresaPdv();
void DefineEmpresaPdv(std::unique_ptr<TEmpresa> empresa);

// The process's controller: nullptr until the start-up creates it.
TControlePDV* ControlePDV();
void DefineControlePDV(std::unique_ptr<TControlePDV> controle);
