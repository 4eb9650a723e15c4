// The lot lookups the NF-e items and the NFC-e items share.
#include "nfe/engine/gerarxmlnfe.h"

#include "platform/db/db.h"
#include "platform/format/format.h"

// Leaves the caller's query open on the lot rows of one movement item and answers whether there is
// at least one, so the caller goes on to read the same cursor, as RetornaTextoLotes does. The
// inner join drops a lot whose product has no PRODUTO row. No order is asked for, so the rows come
// as the database gives them.
bool TClassGerarXmlNfe::AbreLotesMovimento(plat::db::Query& query, const std::string& codEmpresa,
                                           const std::string& documento, const std::string& tipoMov,
                                           const std::string& codProd, int idItem) {
    query.Close();
    query.SetSQL(
        "SELECT LOTEMOVBAIXA.*, COALESCE(PRODUTO.CODREGISTROANVISA, 0) AS CODREGISTROANVISA, "
        "COALESCE(PRODUTO.ISENTOANVISA, 0) AS ISENTOANVISA, "
        "COALESCE(PRODUTO.MOTIVOISENTOANVISA, '') AS MOTIVOISENTOANVISA "
        "FROM LOTEMOVBAIXA JOIN PRODUTO ON PRODUTO.CODPROD = LOTEMOVBAIXA.CODPROD "
        "WHERE LOTEMOVBAIXA.CODEMPRESA = :CODEMPRESA AND LOTEMOVBAIXA.TIPOMOV = :TIPOMOV "
        "AND LOTEMOVBAIXA.DOCUMENTO = :DOCUMENTO AND LOTEMOVBAIXA.CODPROD = :CODPROD "
        "AND LOTEMOVBAIXA.ID_ITEM = :ID_ITEM");
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.ParamByName("TIPOMOV").AsString(tipoMov);
    query.ParamByName("DOCUMENTO").AsString(documento);
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("ID_ITEM").AsInteger(idItem);
    query.Open();
    return !query.IsEmpty();
}

// Leaves the query on the lot's row. The key may match several rows, and a caller that reads only
// the first depends on the ORDER BY to get the same one each time. It closes the query it is
// given, so it needs a different one from the cursor being walked.
bool TClassGerarXmlNfe::LocalizaLote(plat::db::Query& query, const std::string& codProd, const std::string& codLote,
                                     const std::string& codEmpresa) {
    query.Close();
    query.SetSQL(
        "SELECT * FROM LOTES WHERE CODPROD = :CODPROD AND CODLOTE = :CODLOTE AND CODEMPRESA = :CODEMPRESA "
        "ORDER BY CODLOTE, DT_FABRICACAO, DT_VALIDADE");
    query.ParamByName("CODPROD").AsString(codProd);
    query.ParamByName("CODLOTE").AsString(codLote);
    query.ParamByName("CODEMPRESA").AsString(codEmpresa);
    query.Open();
    return !query.IsEmpty();
}
