#pragma once
// The payments of one NF-e as the pag group writes them: rebuilt from the closing records of the
// order or orders the invoice bills, one entry per payment form.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Query; }
struct TContextoNFe;

class TCard {
public:
    std::string tpIntegra, CNPJ, tBand, cAut;
};

class TdetPag {
public:
    std::string indPag, tPag, xPag;
    double vPag = 0;
    std::unique_ptr<TCard> card;
};

// The entries in the order of their detPag elements; owns them.
class TColdetpag {
public:
    TdetPag& Add() { return *itens_.emplace_back(std::make_unique<TdetPag>()); }
    int Count() const { return static_cast<int>(itens_.size()); }
    TdetPag& operator[](int i) const { return *itens_[i]; }
    void Clear() { itens_.clear(); }

private:
    std::vector<std::unique_ptr<TdetPag>> itens_;
};

class TPag {
public:
    TColdetpag detPag;
    double vTroco = 0;
};

// What one payment search shares: the one query object, the branch, the issue date, the
// a-prazo code, the switches read once and the documents already searched.
struct TBuscaPagamentos {
    TContextoNFe* ctx = nullptr;
    plat::db::Query* query = nullptr;
    std::string codEmpresa;
    TDateTime emissao;
    std::string codigoPrazo;             // "15" or "99"
    bool modoNFCe = false;               // consumer-invoice program with the session's switch on
    bool nt2024 = false;                 // DATA_NT_2024.0107 reached
    bool deposito = false;               // DATA_NT_2020.006_1.0(_NFCE) reached
    bool xPagOutros = false;             // DATA_NT_2020.006_1.20(_NFCE) reached
    bool pixComCartao = false;           // TAG_CARD_PIX_NT_2023.004_NFE = 1
    int receberAVistaComoDinheiro = 0;   // RECEBERAVISTACOMODINHEIRO_NFE
    bool servicosOS = false;             // the program-wide service-order switch
    bool utilizaDAV = false;             // PARADIVEMP UTILIZADAV of the current branch not 0
    std::string codigoSistema;
    bool pedidoDevolucao56 = false;      // the on-sight text of an order of type "56"
    // Invoices ("N|number|series") and orders ("P|type|code") already searched.
    std::set<std::string> visitados;
};
