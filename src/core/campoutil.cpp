/*
 * Probes the database catalogue for tables and columns, reads generators and fetches single column
 * values with SQL built at run time. Names cannot be bound as parameters, so RetornaValor and
 * RetornaValorGenerator accept only plain identifiers before joining them to the text; the
 * condition values are bound. Queries live only for the call, except the one criaQuery hands to
 * its caller.
 */
#include "core/campoutil.h"

#include <cctype>

#include "platform/db/db.h"
#include "platform/text/text.h"

bool ExisteTabela(plat::db::Connection& conexao, const std::string& tabela) {
    plat::db::Query query(conexao);
    query.SetSQL("Select Count(*) As Total From Rdb$Relation_Fields Where Rdb$Relation_Name = :PTabela");
    // Unquoted names are kept in upper case in the catalogue, so "clientes" has to become
    // "CLIENTES" to match.
    query.ParamByName("PTabela").AsString(plat::UpperCase(tabela));
    query.Open();
    // Count(*) without grouping yields exactly one row, so no end-of-data test is needed; an
    // unknown table gives 0.
    return query.FieldByName("TOTAL").AsInteger() > 0;
}

bool ExisteCampo(plat::db::Connection& conexao, const std::string& tabela, const std::string& campo) {
    plat::db::Query query(conexao);
    query.SetSQL("Select Count(*) As Total From Rdb$Relation_Fields "
                 "Where Rdb$Relation_Name = :PTabela And Rdb$Field_Name = :PCampo");
    query.ParamByName("PTabela").AsString(plat::UpperCase(tabela));
    query.ParamByName("PCampo").AsString(plat::UpperCase(campo));
    query.Open();
    return query.FieldByName("TOTAL").AsInteger() > 0;
}

bool TCampoUtil::existeCampo(plat::db::Connection& conexao, const std::string& tabela, const std::string& campo) {
    try {
        return ExisteCampo(conexao, tabela, campo);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

std::unique_ptr<plat::db::Query> TCampoUtil::criaQuery(plat::db::Connection& conexao, const std::string& sql) {
    try {
        auto query = std::make_unique<plat::db::Query>(conexao);
        if (!sql.empty()) query->SetSQL(sql);
        return query;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

std::int64_t TFuncoesBD::RetornaValorGenerator(plat::db::Connection& conexao, const std::string& generator,
                                               bool somenteLeitura) {
    if (generator.empty()) throw plat::Exception("Informe o nome do Genarator.");
    // The name goes into the statement text: only a plain identifier may.
    for (char c : generator) {
        // std::isalnum is undefined for negative values, which accented bytes can have where char
        // is signed.
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_' || c == '$'))
            throw plat::Exception("Nome de generator inválido: " + generator);
    }
    plat::db::Query query(conexao);
    // Step 1 advances the generator and returns the new value, step 0 only reads it: from 41 they
    // give 42 and 41. RDB$DATABASE has a single row, so the step is applied once. A rollback does
    // not take the advance back.
    query.SetSQL("SELECT GEN_ID(" + generator + ", " + (somenteLeitura ? "0" : "1") +
                 ") AS VALOR FROM RDB$DATABASE");
    query.Open();
    if (query.Eof()) return 0;
    return query.FieldByName("VALOR").AsInt64();
}

bool TResult::AsBoolean() const {
    if (valor_.IsNull()) return false;
    const std::string t = valor_.AsString();
    // The comparison is exact: "s" or "S " counts as false.
    return t == "S" || t == "1";
}

namespace {
void ExigeIdentificador(const std::string& nome) {
    // Tested apart because the loop below would let an empty name through.
    if (nome.empty()) throw plat::Exception("Nome inválido: " + nome);
    for (char c : nome) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_' || c == '$')) throw plat::Exception("Nome inválido: " + nome);
    }
}
} // namespace

TResult TFuncoesBD::RetornaValor(plat::db::Connection& conexao, const std::string& coluna, const std::string& tabela,
                                 const std::vector<std::string>& campos, const std::vector<plat::Variant>& valores,
                                 const std::vector<std::string>& tipos) {
    // Equal lengths are what make the index i valid in all three lists below.
    if (campos.size() != valores.size() || campos.size() != tipos.size())
        throw plat::Exception("Quantidade de parâmetros, valores e tipos devem ser iguais.");
    ExigeIdentificador(coluna);
    ExigeIdentificador(tabela);
    std::string sql = "SELECT          " + coluna + " FROM            " + tabela;
    for (size_t i = 0; i < campos.size(); ++i) {
        ExigeIdentificador(campos[i]);
        // Columns A and B give " WHERE A = :pA AND B = :pB"; the binding loop rebuilds the same
        // "p" names.
        sql += (i == 0 ? " WHERE " : " AND ") + campos[i] + " = :p" + campos[i];
    }
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    for (size_t i = 0; i < campos.size(); ++i) {
        plat::db::Param& p = q.ParamByName("p" + campos[i]);
        // A type other than "I", "F" or "D" is bound as text, not refused.
        const std::string& t = tipos[i];
        if (t == "I") p.AsInt64(valores[i].AsInt64());
        else if (t == "F") p.AsFloat(valores[i].AsDouble());
        else if (t == "D") p.AsDate(valores[i].AsDateTime());
        else p.AsString(valores[i].AsString());
    }
    q.Open();
    if (q.Eof()) return TResult();
    // The statement has no ORDER BY, so when several rows match, the engine decides which one is
    // read.
    return TResult(q.Fields(0).AsVariant());
}
