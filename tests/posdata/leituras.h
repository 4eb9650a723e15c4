#pragma once
// Reads of the till's database that the data-module tests share: the first column of the first
// row, a row count and the messages the till showed.
#include <string>

#include "platform/db/db.h"
#include "support/posdata.h"

namespace mvtest {

// The first column of the first row; empty for null or no row.
inline std::string Valor(TTillFixture& till, const std::string& sql) {
    auto c = till.Banco().Connect();
    std::string r;
    {
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        if (!q.Eof()) r = q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    c->Close();
    return r;
}
// The rows of "tabela [WHERE ...]".
inline int Conta(TTillFixture& till, const std::string& sql) { return std::stoi(Valor(till, "SELECT COUNT(*) FROM " + sql)); }
// Every message shown so far, each followed by "|".
inline std::string Mostrado(TTillFixture& till) {
    std::string texto;
    for (const auto& m : till.Mensagens->shown) texto += m.text + "|";
    return texto;
}

} // namespace mvtest
