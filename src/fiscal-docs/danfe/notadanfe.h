#pragma once
// What the DANFE NFC-e reads of a stored note, taken from either binding: the NFC-e subset of the
// 3.10 layout (NFe310) or the 4.00 NF-e layout (NFe::TXMLTNFe). Texts as written in the XML.
#include <memory>
#include <string>
#include <vector>

struct TNotaDanfe {
    bool layout400 = false;
    std::string Id;  // infNFe/@Id ("NFe" + key)
    std::string dhEmi, tpAmb;
    struct Emitente {
        std::string xNome, CNPJ, IE, IM, xLgr, nro, xCpl, xBairro, cMun, xMun, UF;
    } emitente;
    std::string destCPF, destCNPJ, destxNome;
    struct Item {
        std::string nItem, cProd, xProd, uCom, qCom, vUnCom, vProd;
    };
    std::vector<Item> det;
    std::string vServ, vProd, vDesc, vOutro, vNF;
    struct Pagamento {
        std::string tPag, vPag;
    };
    std::vector<Pagamento> pag;  // pag (3.10) or pag/detPag (4.00)
    std::string vTroco;          // 4.00 only
    bool homologacao() const { return tpAmb == "2"; }
};

// Loads the file through the binding of the layout version ("4.00": the NF-e layout; any other:
// the NFC-e subset); raises the binding's error for a missing or foreign file.
TNotaDanfe CarregaNotaDanfe(const std::string& arquivo, const std::string& versaoLayout);
