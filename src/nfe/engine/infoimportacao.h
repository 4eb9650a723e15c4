#pragma once
// Import data of an invoice: the import declaration and its additions, loaded once per document
// for the item groups and the totals.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TProdutoAdicao {
public:
    std::string CodProd;
    int NumAdicao = 1;
    int SeqAdicao = 1;
    std::string CodFabricante;
    double VlrBCII = 0;
    double VlrDespAdu = 0;
    double VlrII = 0;
    double VlrIOF = 0;
    double VlrBCPisCofins = 0;
    double AFRMM = 0;
    double Siscomex = 0;
};

class TInfoImportacaoNFE {
public:
    explicit TInfoImportacaoNFE(std::string codCliente) : CodCliente(std::move(codCliente)) {}

    std::string CodCliente;
    std::string NroDocImp;
    TDateTime DtRegDI;
    std::string NomeLocEmbarque;
    std::string UfLocEmbarque;
    TDateTime DtDesembaraco;
    int ViaTransp = 0;
    double AFRMM = 0;
    int FormaIntermediacao = 1;
    std::vector<TProdutoAdicao> Adicoes;

    // The first addition of the product, or nothing.
    const TProdutoAdicao* adicaoDoProduto(const std::string& codProd) const {
        for (const auto& a : Adicoes)
            if (a.CodProd == codProd) return &a;
        return nullptr;
    }
    double totalII() const {
        double total = 0;
        for (const auto& a : Adicoes) total += a.VlrII;
        return total;
    }
};
