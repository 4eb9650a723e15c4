/*
 * Prepares what a label test needs before its body runs: a database, an open connection, a message
 * recorder and a few rows under company 001. The framework builds a new fixture object per test,
 * so changes made by one test are not carried over through these members.
 */
#pragma once
// Label tests: an embedded database with a few products, grades and salespeople.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace mvtest {

class BaseEtiquetas : public ::testing::Test {
protected:
    // Must stay declared before the connection, which is opened from it during construction and
    // destroyed ahead of it.
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        CodEmpresaLogada = "001";
        for (const char* sql : {
                 "INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('001', 'BEBIDAS')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODGRUPO, GRADE, REFERENCIA) VALUES ('000001', 'AGUA MINERAL', '001', 0, '')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODGRUPO, GRADE, REFERENCIA) VALUES ('000002', 'SUCO DE UVA', '001', 1, 'REF2')",
                 "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '001', '0000', 12.7)",
                 "INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000002', '001', '0000', 3)",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0002', 'CARLOS')",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0001', 'BRUNA')",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0003', 'ANA')",
             })
            con->ExecuteDirect(sql);
    }
    // Reads the first column of the first row without checking for one, so it suits queries such
    // as COUNT that always return a row.
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

} // namespace mvtest
