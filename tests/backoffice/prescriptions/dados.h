/*
 * Seeds the rows that the prescription tests share, then lets each test add its own prescriptions
 * and read single values back as text. SetUp and the helpers work over the one connection con, so
 * what one statement writes the next can read. Receita stores a header and its line under the same
 * code and ties them to whatever order, patient, status and product the test names. A derived
 * fixture that overrides SetUp has to call this one before adding rows that build on the seeded
 * ones.
 */
#pragma once
// Prescriptions' test data: an embedded database with the five statuses, a branch, a seller, a
// customer, lens products and a sale order, and helpers to add prescriptions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace mvtest {

// Runs the statements in the order given, as literal SQL without parameters, so a later one may
// rely on an earlier one's rows. An exception from one leaves the rest unrun.
inline void Executa(plat::db::Connection& c, const std::vector<std::string>& comandos) {
    for (const std::string& s : comandos) c.ExecuteDirect(s);
}

class Receitas : public ::testing::Test {
protected:
    // db stands before con because members are built in declaration order and destroyed in
    // reverse: the connection is made from db and closes before db goes.
    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        // The logged branch is a global that tests change to act as another branch, so it is set
        // back to 01 for each test.
        CodEmpresaLogada = "01";
        // The rows are made to be told apart. Patient 00000001 is not the buyer 00000002 of order
        // 100, and product 000300 is in no item of that order. Product 000200 has grade kind 3,
        // where code 0102 splits into subgrades 01 (AZUL) and 02 (GRANDE). Expected texts
        // elsewhere rest on these values, down to the spaces stored around LENTE X.
        Executa(*con,
                {"INSERT INTO STATUSRECEITA (CODIGO, DESCRICAO, DESABILITADO) VALUES ('01', 'STAND BY', 0)",
                 "INSERT INTO STATUSRECEITA (CODIGO, DESCRICAO, DESABILITADO) VALUES ('02', 'NO LABORATORIO', 0)",
                 "INSERT INTO STATUSRECEITA (CODIGO, DESCRICAO, DESABILITADO) VALUES ('03', 'SERVICO PRONTO', 0)",
                 "INSERT INTO STATUSRECEITA (CODIGO, DESCRICAO, DESABILITADO) VALUES ('04', 'ENTREGUE', 0)",
                 "INSERT INTO STATUSRECEITA (CODIGO, DESCRICAO, DESABILITADO) VALUES ('05', 'CANCELADO', 1)",
                 "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ENDERECO, TELEFONE) VALUES ('01', 'OTICA CENTRO', "
                 "'RUA A 10', '1133334444')",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0007', 'VERA')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, ENDERECO) VALUES ('00000001', 'ANA PACIENTE', 'S', 'RUA B')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000002', 'BRUNO COMPRADOR', 'S')",
                 "INSERT INTO FAMILIA (CODIGO, DESCRICAO, RECEITASOBRIGATORIAS) VALUES ('LEN', 'LENTES', 1)",
                 "INSERT INTO FAMILIA (CODIGO, DESCRICAO, RECEITASOBRIGATORIAS) VALUES ('ARM', 'ARMACOES', 0)",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODFAMILIA, GRADE, PRECO) VALUES ('000123', ' LENTE X ', "
                 "'LEN', 0, 200)",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODFAMILIA, GRADE, PRECO) VALUES ('000200', 'LENTE GRADE', "
                 "'LEN', 3, 300)",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODFAMILIA, GRADE, PRECO) VALUES ('000300', 'ARMACAO', "
                 "'ARM', 0, 100)",
                 "INSERT INTO PRODGRADE (CODPROD, CODGRADE) VALUES ('000200', '0102')",
                 "INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'AZUL', 1)",
                 "INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('02', 'GRANDE', 2)",
                 "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODVENDEDOR, FATURADO, DATAPEDIDO, "
                 "DATAPREVISTAENTREGA) VALUES ('01', '55', '100', '00000002', '0007', 'S', '2026-12-01', '2026-12-20')",
                 "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, SEQUENCIA, "
                 "QUANTIDADE) VALUES ('01', '55', '100', '00000002', '000123', '0000', 1, 2)",
                 "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, SEQUENCIA, "
                 "QUANTIDADE) VALUES ('01', '55', '100', '00000002', '000200', '0102', 2, 1)"});
    }

    // A prescription of order `pedido` for patient `cliente`, with the far right slot on `prod`/`grade`.
    void Receita(const std::string& codigo, const std::string& pedido, const std::string& cliente = "00000001",
                 const std::string& status = "01", const std::string& prod = "000123", const std::string& grade = "0000",
                 const std::string& data = "2026-12-05") {
        // The code serves as header key, line key and the link between them. It also goes unquoted
        // into NUMRECEITA, so it must be numeric: code 1 gives prescription number 1. 99999 marks
        // an empty value, here the far right addition and the far left sphere. An empty prod is
        // stored as NULL, not as an empty text. Arguments are joined in as they are, so they
        // cannot hold a quote.
        Executa(*con, {"INSERT INTO CAB_RECEITAOFTALMOLOGICA (CODIGO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, "
                       "CODSTATUSRECEITA, DATARECEITA, NUMRECEITA, CANCELADA, AGUARDANDORECEITA, TRATAMENTO) VALUES ('" +
                           codigo + "', '01', '55', '" + pedido + "', '" + cliente + "', '" + status + "', '" + data +
                           "', " + codigo + ", 0, 0, 'ANTIRREFLEXO')",
                       "INSERT INTO RECEITAOFTALMOLOGICA (CODIGO, CODEMPRESA, CODCABRECEITAOFT, BIFOCAL_MULTIFOCAL, "
                       "LOD_CODPROD, LOD_CODGRADE, LOD_ESFERICO, LOD_CILINDRICO, LOD_EIXO, LOD_ADICAO, LOE_ESFERICO) "
                       "VALUES ('" + codigo + "', '01', '" + codigo + "', 'N', " +
                           (prod.empty() ? std::string("NULL") : "'" + prod + "'") + ", '" + grade +
                           "', -1.5, 2.25, 90, 99999, 99999)"});
    }
    // Returns the first column of the first row. The marker tells a query without rows from one
    // whose value is an empty text.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
};

} // namespace mvtest
