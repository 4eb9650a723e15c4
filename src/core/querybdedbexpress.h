#pragma once
// The older screens' query object. Its other database layer has no counterpart here: it runs on
// our connection only.
#include <memory>
#include <string>
#include <vector>

namespace plat::db {
class Connection;
class Query;
class Param;
class Field;
} // namespace plat::db

class TQueryBdeDbExpress {
public:
    // The statement text, line by line.
    class TLinhas {
    public:
        void Add(const std::string& linha) { linhas_.push_back(linha); }
        void Clear() { linhas_.clear(); }
        int Count() const { return static_cast<int>(linhas_.size()); }
        std::string Text() const;
        void SetText(const std::string& texto);
    private:
        std::vector<std::string> linhas_;
    };

    // Raises "Objeto de conexão não informado" without a connection.
    explicit TQueryBdeDbExpress(plat::db::Connection* conexao);
    ~TQueryBdeDbExpress();

    TLinhas& SQL() { return sql_; }
    plat::db::Param& ParamByName(const std::string& nome);
    // Closes and opens again.
    void Open();
    void Close();
    bool IsEmpty();
    void First();
    void Next();
    bool Eof();
    plat::db::Field& FieldByName(const std::string& nome);
    // Closes and executes; the rows affected.
    int ExecSQL();

private:
    plat::db::Query& Query();

    plat::db::Connection* conexao_;
    TLinhas sql_;
    std::string preparado_;
    std::unique_ptr<plat::db::Query> query_;
};
