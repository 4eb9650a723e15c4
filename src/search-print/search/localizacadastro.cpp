/*
 * Finds one customer or one product by giving the caller's query a new statement, binding the key
 * and opening it, so the caller reads the row from that same query; the product lookup first
 * settles which column the key is compared with.
 */
#include "search-print/search/localizacadastro.h"

#include "core/funcoes.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "search-print/search/produtodao.h"

bool LocalizaCliente(plat::db::Query& consulta, const std::string& codCliente) {
    consulta.SetSQL("Select * From Cliente\nWhere (CodCliente = :PCodCliente)");
    consulta.ParamByName("PCodCliente").AsString(codCliente);
    consulta.Open();
    return !consulta.Eof();
}

bool LocalizaProduto(std::string& chave, plat::db::Query& consulta, bool somenteAtivos) {
    chave = plat::AnsiUpperCase(plat::Trim(chave));
    if (chave.empty()) return false;
    int tipo = 1;
    {
        // A second query on the same connection reads the setting; with no row, tipo stays 1, the
        // product code.
        auto q = plat::db::Query::OnConnectionOf(consulta);
        q->SetSQL("Select Chave1 From ParaPesq");
        q->Open();
        if (!q->Eof()) tipo = TClassParaPesq::tipoChave(plat::Trim(q->FieldByName("CHAVE1").AsString()));
    }
    std::string coluna = "CodProd";
    if (tipo == 2) coluna = "Referencia";
    else if (tipo == 3) coluna = "RefFabricante";
    else if (EhInteiro(chave) && chave.size() <= 6) chave = StrZero(chave, 6);
    // A null Ativo counts as active and needs its own test, because Null <> 'N' is not true in
    // SQL.
    consulta.SetSQL("Select * From Produto\nWhere (Upper(" + coluna + ") = :PCHAVE)" +
                    (somenteAtivos ? std::string("\nAnd (Ativo Is Null Or Ativo <> 'N')") : std::string()));
    consulta.ParamByName("PCHAVE").AsString(chave);
    consulta.Open();
    return !consulta.Eof();
}
