#pragma once
// Statements the customer registry tests run to lay out their data.
#include <string>
#include <vector>

#include "platform/db/db.h"

namespace mvtest {

inline void ExecutaSql(plat::db::Connection& c, const std::vector<std::string>& comandos) {
    for (const auto& s : comandos) c.ExecuteDirect(s);
}

inline int ContaSql(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsInteger();
}

inline std::string ValorSql(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

} // namespace mvtest
