#pragma once
// Catalogue probes and small database helpers of the shared routine library.
#include <cstdint>
#include <memory>
#include <string>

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

class TFuncoesBD {
public:
    // The generator's next value (or its current one when `somenteLeitura`); 0 without a row.
    // Raises "Informe o nome do Genarator." for an empty name.
    static std::int64_t RetornaValorGenerator(plat::db::Connection& conexao, const std::string& generator,
                                              bool somenteLeitura);
};
