/*
 * Lists lost sales by building one SELECT from the filter, binding its values and copying each row
 * into an object by hand. The filter is walked twice, first to write the placeholders and then to
 * bind them, and both passes must test the same conditions and form the same parameter names. The
 * value lost is not a selected column: it is calculated per row after the copy.
 */
#include "records/vendaperdida.h"

#include "platform/db/db.h"

MV_PUBLISHED(TVendaPerdida,
    MV_PROP(Codempresa),
    MV_PROP(Codpedido),
    MV_PROP(Codcliente),
    MV_PROP(Cliente),
    MV_PROP(Codprod),
    MV_PROP(Descricao),
    MV_PROP(Codgrade),
    MV_PROP(Descricaograde),
    MV_PROP(Unidade),
    MV_PROP(Datapedido),
    MV_PROP(Datafaturamento),
    MV_PROP(Valorunitario),
    MV_PROP(Quantidadepedida),
    MV_PROP(Quantidadeatendida),
    MV_PROP(Quantidadeperdida),
    MV_PROP(Valorperdido))

std::unique_ptr<TColVendaPerdida> TVendaPerdidaDao::listar(const TFiltroVendaPerdida& filtro) {
    // Outer joins: a lost sale stays listed after its customer or product row is gone.
    std::string sql =
        "SELECT VENDAPERDIDA.CODEMPRESA, VENDAPERDIDA.CODPEDIDO, VENDAPERDIDA.CODCLIENTE,\r"
        "       VENDAPERDIDA.CODCLIENTE || ' - ' || COALESCE(CLIENTE.NOME, '') AS CLIENTE,\r"
        "       VENDAPERDIDA.CODPROD, PRODUTO.DESCRICAO, VENDAPERDIDA.CODGRADE,\r"
        "       VENDAPERDIDA.DESCRICAOGRADE, VENDAPERDIDA.UNIDADE, VENDAPERDIDA.DATAPEDIDO,\r"
        "       VENDAPERDIDA.DATAFATURAMENTO, VENDAPERDIDA.VALORUNITARIO,\r"
        "       VENDAPERDIDA.QUANTIDADEPEDIDA, VENDAPERDIDA.QUANTIDADEATENDIDA,\r"
        "       VENDAPERDIDA.QUANTIDADEPERDIDA\r"
        "  FROM VENDAPERDIDA\r"
        "  LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = VENDAPERDIDA.CODCLIENTE\r"
        "  LEFT JOIN PRODUTO ON PRODUTO.CODPROD = VENDAPERDIDA.CODPROD\r"
        " WHERE 1 = 1\r";
    // The constant "1 = 1" above lets each optional restriction start with AND, whether or not
    // another precedes it.
    if (!filtro.Codpedido.empty()) sql += "   AND VENDAPERDIDA.CODPEDIDO = :CODPEDIDO\r";
    if (!filtro.Codcliente.empty()) sql += "   AND VENDAPERDIDA.CODCLIENTE = :CODCLIENTE\r";
    // An empty list must skip the clause, because "IN ()" is not valid SQL. Two branches give "IN
    // (:EMPRESA0, :EMPRESA1)": the index makes each name unique, and only items after the first
    // bring a comma.
    if (!filtro.Empresas.empty()) {
        sql += "   AND VENDAPERDIDA.CODEMPRESA IN (";
        for (std::size_t i = 0; i < filtro.Empresas.size(); ++i)
            sql += (i ? ", :EMPRESA" : ":EMPRESA") + std::to_string(i);
        sql += ")\r";
    }
    sql += " ORDER BY VENDAPERDIDA.CODEMPRESA, VENDAPERDIDA.CODPEDIDO, VENDAPERDIDA.CODPROD";

    plat::db::Query query(conexao_);
    query.SetSQL(sql);
    // Bound under the same test that added the placeholder, so no parameter is set that the
    // statement lacks.
    if (!filtro.Codpedido.empty()) query.ParamByName("CODPEDIDO").AsString(filtro.Codpedido);
    if (!filtro.Codcliente.empty()) query.ParamByName("CODCLIENTE").AsString(filtro.Codcliente);
    for (std::size_t i = 0; i < filtro.Empresas.size(); ++i)
        query.ParamByName("EMPRESA" + std::to_string(i)).AsString(filtro.Empresas[i]);
    query.Open();
    if (query.Eof()) return nullptr;

    auto lista = std::make_unique<TColVendaPerdida>();
    for (; !query.Eof(); query.Next()) {
        TVendaPerdida* v = lista->AddNew();
        v->Codempresa = query.FieldByName("CODEMPRESA").AsString();
        v->Codpedido = query.FieldByName("CODPEDIDO").AsString();
        v->Codcliente = query.FieldByName("CODCLIENTE").AsString();
        // With the customer row gone, COALESCE leaves the code and the separator, as in "000123 -
        // ".
        v->Cliente = query.FieldByName("CLIENTE").AsString();
        v->Codprod = query.FieldByName("CODPROD").AsString();
        v->Descricao = query.FieldByName("DESCRICAO").AsString();
        v->Codgrade = query.FieldByName("CODGRADE").AsString();
        v->Descricaograde = query.FieldByName("DESCRICAOGRADE").AsString();
        v->Unidade = query.FieldByName("UNIDADE").AsString();
        v->Datapedido = query.FieldByName("DATAPEDIDO").AsDateTime();
        v->Datafaturamento = query.FieldByName("DATAFATURAMENTO").AsDateTime();
        v->Valorunitario = query.FieldByName("VALORUNITARIO").AsFloat();
        v->Quantidadepedida = query.FieldByName("QUANTIDADEPEDIDA").AsFloat();
        v->Quantidadeatendida = query.FieldByName("QUANTIDADEATENDIDA").AsFloat();
        v->Quantidadeperdida = query.FieldByName("QUANTIDADEPERDIDA").AsFloat();
        // Uses the two values just read, so it must follow them: 3 units lost at 12.50 give 37.50.
        // The product is not rounded.
        v->Valorperdido = v->Quantidadeperdida * v->Valorunitario;
    }
    return lista;
}
