/*
 * Fetches one CSOSN_PROD row chosen by a condition the caller supplies as SQL text, and publishes
 * the record's properties under the names of the selected columns.
 */
#include "pos-records/products/csosnporproduto.h"

#include "core/genericdao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

MV_PUBLISHED(TCSOSNPorProduto,
    MV_PROP(Codcsosn),
    MV_PROP(Codprod),
    MV_PROP(Operacao),
    MV_PROP(Tipopessoa),
    MV_PROP(Padrao))

std::unique_ptr<TCSOSNPorProduto> TCSOSNPorProdutoDAO::buscar(const std::string& condicao) {
    plat::db::Query query(conexao_);
    std::string sql = "SELECT CSOSN_PROD.CODCSOSN, CSOSN_PROD.CODPROD, CSOSN_PROD.OPERACAO, CSOSN_PROD.TIPOPESSOA, "
                      "CSOSN_PROD.PADRAO FROM CSOSN_PROD ";
    // Trimming serves only the blank test; the condition itself is appended as given, on a new
    // line.
    if (!plat::Trim(condicao).empty()) sql += "\r\n" + condicao;
    query.SetSQL(sql);
    query.Open();
    if (query.Eof()) return nullptr;
    auto csosn = std::make_unique<TCSOSNPorProduto>();
    PreencheEntidade(query, *csosn);
    return csosn;
}
