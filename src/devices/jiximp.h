#pragma once
// The fiscal device of the point of sale. Every printer driver and electronic-document device
// derives from it; the rest of the system reaches the device only through these operations.
// Declared here with the operations the general functions use; the drivers fill them in.
#include <memory>
#include <string>

class TDadosReducaoZ;
class TEncerramento;

// The payment-form names the device is configured with, one per payment kind, each with a
// second name.
struct TNomesFormaPagamento {
    std::string Geral, Debito, Credito, Convenio, Administradora, ConvenioFarmacia;
    std::string Geral2, Debito2, Credito2, Convenio2, Administradora2, ConvenioFarmacia2;
};

// Tax-situation codes of an item: substitution, non-incidence and exemption for goods (ICMS),
// then the same three for services (ISS). Drivers replace them with their printer's codes.
struct TPrefixosAliquota {
    std::string SubstituicaoICMS = "F";
    std::string NaoIncidenciaICMS = "N";
    std::string IsencaoICMS = "I";
    std::string SubstituicaoISS = "SF";
    std::string NaoIncidenciaISS = "SN";
    std::string IsencaoISS = "SI";
};

class TJixImp {
public:
    TJixImp() = default;
    virtual ~TJixImp();
    TJixImp(const TJixImp&) = delete;
    TJixImp& operator=(const TJixImp&) = delete;

    // COO of the current document, 6 digits (the electronic devices: their document number).
    virtual std::string getNumeroCupom();
    // The till number of the device; the base answers the settings' PDV.
    virtual std::string getNumeroCaixa();
    // The device's business date as "dd/mm/yy"; the base answers today.
    virtual std::string getDataMovimento();
    // "A" the printer rounds item values, "T" it truncates.
    virtual std::string getModoArredondamento() = 0;
    // The printer's serial number.
    virtual std::string getNumeroSerie() = 0;
    // The data of the last reduction Z held in the printer, or nothing when it cannot give it.
    virtual std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() = 0;
    // The printer's grand total as text.
    virtual std::string getGrandeTotal() = 0;

    TPrefixosAliquota prefixosAliquota;
    TNomesFormaPagamento NomesFormaPagamento;
    // The closing of the open coupon; the data module creates and frees it, the device only
    // holds it.
    TEncerramento* Encerramento = nullptr;
};

// The process's fiscal device: nullptr until the controller's factory creates it.
TJixImp* ImpressoraFiscal();
// Installs the process's device (the factory; tests); nullptr removes it.
void DefineImpressoraFiscal(std::unique_ptr<TJixImp> dispositivo);
