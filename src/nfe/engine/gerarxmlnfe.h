#pragma once
// The NF-e XML builder. Every operation is class-level: the class is never instantiated, and the
// NFC-e builder derives from it and calls its operations through the class. Database and file
// errors reach the caller unchanged; no operation shows a message.
#include <string>

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TClassGerarXmlNfe {
public:
    // ---- shared with the NF-e items

    // Opens on the query the lot write-offs (LOTEMOVBAIXA with the product's ANVISA columns) of
    // one order item; true when rows came back.
    static bool AbreLotesMovimento(plat::db::Query& query, const std::string& codEmpresa,
                                   const std::string& documento, const std::string& tipoMov,
                                   const std::string& codProd, int idItem);
    // Opens on the query the LOTES rows of the lot; true when found (the query stays on the first).
    static bool LocalizaLote(plat::db::Query& query, const std::string& codProd, const std::string& codLote,
                             const std::string& codEmpresa);
    // The value with that many decimals and "." as separator, no thousands separators.
    static std::string FormataDecimal(int decimais, double valor);

    // ---- used by the NFC-e builder only

    // "Lote: %s Qtd: %s Fab: %s Val: %s" for each lot movement of the item found in LOTES,
    // joined by "; ". The caller's query is used for the movements (its statement replaced); a
    // second query on its connection is freed on every path.
    static std::string RetornaTextoLotes(plat::db::Query& query, const std::string& codEmpresa,
                                         const std::string& documento, const std::string& tipoMov,
                                         const std::string& codProd, int idItem, bool pdv);
    // The point-of-sale lot movements (MVLOTES, always movement '06') of an item sold on an
    // order of type "51"; any other type answers false and leaves the query alone.
    static bool AbreLotesPDV(plat::db::Query& query, const std::string& codEmpresa, const std::string& documento,
                             const std::string& tipoMov, const std::string& codProd, int idItem);
    // The code chosen (the second with usaSegundo, the first otherwise) when it is all digits of
    // a GTIN length (8, 12, 13, 14); "" otherwise. The check digit is not tested.
    static std::string RetornaGTIN(bool usaSegundo, const std::string& codigo1, const std::string& codigo2);
    // The share of `valor` that falls to the item: its TotalRateado over the invoice's sum for
    // products not of type "S" (with somenteComIcms, only items with an ICMS rate above 0). No
    // such item, or a sum of zero, answers 0.
    static double RetornaValorRateado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                      const std::string& numNF, const std::string& serie,
                                      const std::string& codProd, const std::string& codGrade, double valor,
                                      bool somenteComIcms);
    // Writes the cancellation request of the legacy layout (cancNFe) as one UTF-8 line and a line
    // break, replacing the file. Values are escaped for XML, never trimmed.
    static void MontaCancNFe(const std::string& versao, const std::string& arquivo, const std::string& chave,
                             const std::string& tpAmb, const std::string& nProt, const std::string& xJust);
    // Reads the cancellation answer on the shared connection: "" when the cancellation was
    // registered (cStat 135 or 155), else the user message ("Status: <cStat> - <text>"). Lives
    // with the event-answer reader (library mv_fiscal_docs).
    static std::string FRetornoCancelamento(const std::string& arquivo);
};
