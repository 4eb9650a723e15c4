#pragma once
// A stored procedure run with EXECUTE PROCEDURE: input values by name, in the order they were
// first given, and the output values read as fields afterwards.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/db.h"

class TSQLStoredProc {
public:
    TSQLStoredProc(plat::db::Connection& conexao, std::string nome);

    const std::string& StoredProcName() const { return nome_; }
    void SetParam(const std::string& nome, const plat::Variant& valor);
    void ExecProc();
    plat::db::Field& FieldByName(std::string_view nome) { return query_.FieldByName(nome); }
    void Close() { query_.Close(); }

private:
    std::string nome_;
    std::vector<std::pair<std::string, plat::Variant>> entradas_;
    plat::db::Query query_;
    // Whether the query holds the statement, and for how many inputs.
    bool preparado_ = false;
    std::size_t preparadas_ = 0;
    std::size_t proxima_ = 0;  // where the next SetParam looks first: callers set them in order
};
