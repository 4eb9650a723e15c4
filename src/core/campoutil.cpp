#include "core/campoutil.h"

#include <cctype>

#include "platform/db/db.h"
#include "platform/text/text.h"

bool ExisteTabela(plat::db::Connection& conexao, const std::string& tabela) {
    plat::db::Query query(conexao);
    query.SetSQL("Select Count(*) As Total From Rdb$Relation_Fields Where Rdb$Relation_Name = :PTabela");
    query.ParamByName("PTabela").AsString(plat::UpperCase(tabela));
    query.Open();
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
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || c == '_' || c == '$'))
            throw plat::Exception("Nome de generator inválido: " + generator);
    }
    plat::db::Query query(conexao);
    query.SetSQL("SELECT GEN_ID(" + generator + ", " + (somenteLeitura ? "0" : "1") +
                 ") AS VALOR FROM RDB$DATABASE");
    query.Open();
    if (query.Eof()) return 0;
    return query.FieldByName("VALOR").AsInt64();
}
