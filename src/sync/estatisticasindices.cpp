/*
 * Collects the active index names of the given tables, then remeasures each index with its own
 * statement. The names are gathered first, so the catalogue query is gone before the first
 * measurement.
 */
#include "sync/estatisticasindices.h"

#include "platform/db/db.h"

int AtualizaEstatisticasIndices(plat::db::Connection& conexao, const std::vector<std::string>& tabelas) {
    std::vector<std::string> indices;
    {
        plat::db::Query q(conexao);
        // A null inactive flag counts as active.
        q.SetSQL("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = :PTABELA "
                 "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0");
        for (const auto& t : tabelas) {
            q.ParamByName("PTABELA").AsString(t);
            q.Open();
            for (; !q.Eof(); q.Next()) indices.push_back(q.Fields(0).AsString());
            q.Close();
        }
    }
    int medidos = 0;
    for (const auto& i : indices) {
        // Caught per index, so one failure neither stops the others nor adds to the count.
        try {
            // The names come from the catalogue, not from outside.
            conexao.ExecuteDirect("SET STATISTICS INDEX " + i);
            ++medidos;
        } catch (const plat::db::DbError&) {
        }
    }
    return medidos;
}
