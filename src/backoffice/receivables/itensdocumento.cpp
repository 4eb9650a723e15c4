/*
 * Finds the sale order behind a receivable by cutting the order's type and code out of the
 * receivable's own columns, and loads its items summed by product. Sql builds one query per
 * reading, and CarregaItensDocumento runs them in turn until one returns rows. No state is kept
 * between calls.
 */
#include "backoffice/receivables/itensdocumento.h"

#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace {

// Both readings join the order named by the receivable's source number; they differ in how the
// number gives the order's type and code and in how the product is written.
std::string Sql(bool primeira) {
    // The same expression goes into the SELECT list and the GROUP BY; the two must stay identical
    // or the server rejects the query.
    const std::string descricao = primeira ? "PRODUTO.CODPROD || ' - ' || PRODUTO.DESCRICAO"
                                           : "PRODUTO.CODPROD || '-' || PRODUTO.DESCRICAO";
    const std::string tipo =
        primeira ? "(CASE WHEN DOCUREC.NUMDOCORIG STARTING WITH 'OS' THEN SUBSTRING(DOCUREC.CODDOCTO FROM 1 FOR 2)"
                   " ELSE SUBSTRING(DOCUREC.NUMDOCORIG FROM 1 FOR 2) END)"
                 : "SUBSTRING(DOCUREC.NUMDOCORIG FROM 1 FOR 2)";
    // With NUMDOCORIG "AB0012345678" the first reading takes code "0012345678", while the second
    // skips positions 5 and 6 and gives "00345678". A number starting with "OS" makes the first
    // reading use CODDOCTO instead.
    const std::string codigo =
        primeira ? "(CASE WHEN DOCUREC.NUMDOCORIG STARTING WITH 'OS' THEN SUBSTRING(DOCUREC.CODDOCTO FROM 3 FOR 8)"
                   " ELSE SUBSTRING(DOCUREC.NUMDOCORIG FROM 3 FOR 10) END)"
                 : "(SUBSTRING(DOCUREC.NUMDOCORIG FROM 3 FOR 2) || SUBSTRING(DOCUREC.NUMDOCORIG FROM 7 FOR 6))";
    // Cancelled items are left out, and an order without payment terms still comes back because
    // CONDPAG is a left join. TOTALRATEADO is grouped, not summed, so one product with two
    // different values gives two rows.
    return "SELECT PEDIDOC.CODPEDIDO, PEDIDOC.DATAPEDIDO, " + descricao +
           " AS DESCPROD, SUM(PEDIDOI.QUANTIDADE) AS QTDE, PEDIDOI.TOTALRATEADO, PEDIDOC.TOTALPEDIDO,"
           " CONDPAG.DESCRICAO AS PRAZO"
           " FROM PEDIDOC"
           " INNER JOIN PEDIDOI ON PEDIDOI.CODEMPRESA = PEDIDOC.CODEMPRESA AND PEDIDOI.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO"
           " AND PEDIDOI.CODPEDIDO = PEDIDOC.CODPEDIDO AND COALESCE(PEDIDOI.CANCELADO, 'N') = 'N'"
           " AND PEDIDOC.CODCLIENTE = PEDIDOI.CODCLIENTE"
           " INNER JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD"
           " LEFT JOIN CONDPAG ON CONDPAG.CODPRAZO = PEDIDOC.CODPRAZO"
           " INNER JOIN DOCUREC ON DOCUREC.CODEMPRESA = PEDIDOC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = " + tipo +
           " AND PEDIDOC.CODPEDIDO = " + codigo +
           " WHERE PEDIDOC.CODEMPRESA = :CODEMPRESA AND DOCUREC.CODCLIENTE = :CODCLIENTE"
           " AND DOCUREC.TIPODOCTO = :TIPODOCTO AND DOCUREC.CODDOCTO = :CODDOCTO"
           " AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'"
           " GROUP BY PEDIDOC.CODPEDIDO, PEDIDOC.DATAPEDIDO, " + descricao +
           ", PEDIDOI.TOTALRATEADO, PEDIDOC.TOTALPEDIDO, CONDPAG.DESCRICAO";
}

} // namespace

bool CarregaItensDocumento(plat::db::Connection& conexao, const std::string& codEmpresa,
                           const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                           plat::RowSet& itens) {
    for (bool primeira : {true, false}) {
        plat::db::Query q(conexao);
        q.SetSQL(Sql(primeira));
        q.ParamByName("CODEMPRESA").AsString(plat::Trim(codEmpresa));
        q.ParamByName("CODCLIENTE").AsString(plat::Trim(codCliente));
        q.ParamByName("TIPODOCTO").AsString(plat::Trim(tipoDocto));
        q.ParamByName("CODDOCTO").AsString(plat::Trim(codDocto));
        // Cleared before each attempt; when both readings find nothing the caller gets an empty
        // set and false.
        itens.Clear();
        itens.LoadFromQuery(q);
        if (!itens.IsEmpty()) return true;
    }
    return false;
}
