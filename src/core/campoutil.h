#pragma once
// Catalogue probes and small database helpers of the shared routine library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/variant/variant.h"

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

// True when the table has at least one column in the catalogue (name compared upper-cased).
bool ExisteTabela(plat::db::Connection& conexao, const std::string& tabela);
// True when the catalogue holds that column of that table (names compared upper-cased).
bool ExisteCampo(plat::db::Connection& conexao, const std::string& tabela, const std::string& campo);

class TCampoUtil {
public:
    // Errors are raised again as plain errors with the same message.
    static bool existeCampo(plat::db::Connection& conexao, const std::string& tabela, const std::string& campo);
    // A new query on the connection, with its text when one is given; the caller owns it.
    static std::unique_ptr<plat::db::Query> criaQuery(plat::db::Connection& conexao, const std::string& sql = {});
};

// A value read by TFuncoesBD::RetornaValor.
class TResult {
public:
    TResult() = default;
    explicit TResult(plat::Variant valor) : valor_(std::move(valor)) {}
    const plat::Variant& Valor() const { return valor_; }
    std::string AsString() const { return valor_.AsString(); }
    // True when the value's text is "S" or "1".
    bool AsBoolean() const;

private:
    plat::Variant valor_;
};

class TFuncoesBD {
public:
    // The column of the table's first row meeting the conditions (column = :p<column>, each value
    // bound with its type: "S" text, "I" integer, "F" number, "D" date); an empty result without a
    // row. Column and table names must be plain identifiers. Lists of different lengths raise
    // "Quantidade de parâmetros, valores e tipos devem ser iguais.".
    static TResult RetornaValor(plat::db::Connection& conexao, const std::string& coluna, const std::string& tabela,
                                const std::vector<std::string>& campos = {},
                                const std::vector<plat::Variant>& valores = {},
                                const std::vector<std::string>& tipos = {});
    // The generator's next value (or its current one when `somenteLeitura`); 0 without a row.
    // Raises "Informe o nome do Genarator." for an empty name.
    static std::int64_t RetornaValorGenerator(plat::db::Connection& conexao, const std::string& generator,
                                              bool somenteLeitura);
};
