#pragma once
// The point-of-sale controller: answers the small questions every layer asks about the till.
// Declared here with the operations the general functions use; the controller fills them in.
#include <functional>
#include <memory>
#include <string>

class TColProdutos;
namespace classProduto { class TProduto; }

class TControlePDV {
public:
    TControlePDV() = default;
    virtual ~TControlePDV();
    TControlePDV(const TControlePDV&) = delete;
    TControlePDV& operator=(const TControlePDV&) = delete;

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

protected:
    int indiceItemAtual = 0;
    bool cupomAberto = false;
};

// The process's controller: nullptr until the start-up creates it.
TControlePDV* ControlePDV();
void DefineControlePDV(std::unique_ptr<TControlePDV> controle);
