#pragma once
// The point-of-sale controller: answers the small questions every layer asks about the till.
// Declared here with the operations the general functions use; the controller fills them in.
#include <memory>
#include <string>

class TControlePDV {
public:
    TControlePDV() = default;
    virtual ~TControlePDV();
    TControlePDV(const TControlePDV&) = delete;
    TControlePDV& operator=(const TControlePDV&) = delete;

    // True when NFC-e, CF-e SAT, MF-e or NFS-e is configured instead of a fiscal printer.
    virtual bool usaDocumentoEletronico() = 0;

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

protected:
    int indiceItemAtual = 0;
};

// The process's controller: nullptr until the start-up creates it.
TControlePDV* ControlePDV();
void DefineControlePDV(std::unique_ptr<TControlePDV> controle);
