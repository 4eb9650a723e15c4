#pragma once
// The inserts of the rows a download writes one per record (COMPPROD, PRODUTODETALHE, PRODGRADE,
// GRADE, CLIENTE). Their writers build the statement text, look every parameter up by name and
// write the empty and zero values into a new text on each row; the synchroniser fills only some
// properties of a fresh record, so the rest is known before the first row. Here the statement is
// written once with those values as literals (as the writer's compacted insert writes them) and
// the rest as parameters bound as the writer binds them: the same row. A record whose other
// properties differ from the fresh one's is refused, and its caller goes through the writer.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TGenericDAO;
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
    // For the product writers, which bind each property to the parameter of its name:
    // `colunas` their insert columns in their order, each named like its property (one without
    // a property stays null, as the writer's unbound parameter does); `classe` the writer, for
    // the error message.
    TInsercaoFixa(plat::db::Connection& conexao, const std::string& tabela, const std::vector<std::string>& colunas,
                  const plat::TObject& padrao, std::initializer_list<const char*> variaveis, std::string classe);
    // For a generic table writer: its own insert and its own binding of `padrao` decide the
    // literals; the writer must outlive this.
    TInsercaoFixa(TGenericDAO& escritor, const plat::TObject& padrao, std::initializer_list<const char*> variaveis);
    ~TInsercaoFixa();
    TInsercaoFixa(const TInsercaoFixa&) = delete;
    TInsercaoFixa& operator=(const TInsercaoFixa&) = delete;

    // Inserts the record; false, with nothing written, when a property outside `variaveis`
    // holds another value than the fresh record's. A failure raises with the writer's message.
    bool Insere(const plat::TObject& registro);
    const std::string& Sql() const { return sql_; }

private:
    struct Fixo {
        const plat::PropInfo* prop;
        std::string valor;  // the fresh record's value, as compared
    };
    void Fixa(const plat::PropInfo* p, const plat::TObject& padrao);
    std::string sql_;
    std::string classe_;
    TGenericDAO* escritor_ = nullptr;
    std::vector<const plat::PropInfo*> parametros_;  // in parameter order (product writers)
    std::vector<Fixo> fixos_;                        // properties written as literals
    std::unique_ptr<plat::db::Query> query_;
};
