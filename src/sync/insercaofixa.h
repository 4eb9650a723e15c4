#pragma once
// The inserts of the product satellites a download writes a row of per record (COMPPROD,
// PRODUTODETALHE). Their writers build the statement text, look every parameter up by name and
// write the empty and zero values into a new text on each row; the synchroniser fills only a few
// properties of a fresh record, so the rest is known before the first row. Here the statement is
// written once per run with those values as literals (as the writer's compacted insert writes
// them) and the filled properties as parameters bound by position: the same row.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class TObject;
class PropInfo;
} // namespace plat
namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

class TInsercaoFixa {
public:
    // `colunas`: the writer's insert columns in its order, each named like its property;
    // `padrao`: a fresh record of the type; `variaveis`: the properties the synchroniser fills
    // (any other property it changes must be added here); `classe`: the writer, for the error.
    // A column without a property stays null, as the writer's unbound parameter does.
    TInsercaoFixa(plat::db::Connection& conexao, const std::string& tabela, const std::vector<std::string>& colunas,
                  const plat::TObject& padrao, std::initializer_list<const char*> variaveis, std::string classe);
    ~TInsercaoFixa();
    TInsercaoFixa(const TInsercaoFixa&) = delete;
    TInsercaoFixa& operator=(const TInsercaoFixa&) = delete;

    // Inserts the record; a failure raises with the writer's own message.
    void Insere(const plat::TObject& registro);
    const std::string& Sql() const { return sql_; }

private:
    std::string sql_;
    std::string classe_;
    std::vector<const plat::PropInfo*> parametros_;  // in parameter order
    std::unique_ptr<plat::db::Query> query_;
};
