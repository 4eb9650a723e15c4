#pragma once
// What one NFC-e build shares between its groups (builder-internal). Made fresh for each build:
// switches, rates and profiles are read once per document, and the working values (recipient,
// FCP sums) never outlive it.
#include <string>

#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "platform/datetime/datetime.h"

struct TConfiguracaoNFCe;

struct TContextoNFCe {
    explicit TContextoNFCe(const TConfiguracaoNFCe& c) : config(c) {}
    const TConfiguracaoNFCe& config;

    std::string codEmpresa;     // the note's branch
    std::string numero;         // as passed
    std::string serie;          // normalised (numeric form)
    std::string serieLetra;     // letters allowed (COMPLNFCE, orders)
    std::string layout;         // VersaoLayout
    std::string layoutParanfce; // the branch's PARANFCE layout (payment group choice)
    std::string tpAmb;
    std::string crt;
    std::string ufFilial;       // issuer's state
    std::string ufLogada;       // logged branch's state
    std::string codMunicipio;   // issuer's municipality
    std::string tpNF;
    std::string codOper;
    TDateTime emissao{};

    // Recipient (dest -> autXML, fuel group)
    std::string documentoDest;
    std::string ufDest;
    std::string finNFe = "1";

    // The vNF the totals group wrote: the amount the payment group must cover.
    double valorTotalNF = 0;

    // FCP sums of the ICMS groups
    double totalFCPSTRet = 0;
    double fcpSemRetido = 0;

    // Switches read once
    bool subsTribSaida = false;
    bool usarMVAReducaoBase = false;
    bool icmsBaseReduzida = false;
    bool enviaSTRet = false;
    bool enviaICMSEfetivo = false;
    bool enviaSemGTIN = false;
    bool notaTecnica2018_110 = false;
    bool gerarGrupoCombustivel = false;
    std::string imprimeReferencia;
    std::string ufCliente;      // CLIENTE.ESTADO of the header
    double aliquotaICMSEstado = 0;

    // Accumulators of the item loop
    TAcumuladoresNFCe acc;
};
