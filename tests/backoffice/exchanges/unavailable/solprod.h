/*
 * Gives the request tests a filled database and short helpers to run SQL, read one value, read the
 * last message and store a request. SetUp publishes the connection and the logged-in user, branch
 * and working date as process-wide state, which the screens read on their own. A fixture that
 * overrides SetUp or TearDown must still call the versions here, or the screens find no connection
 * or keep a dead one.
 */
#pragma once
// The request tests' fixture: a database as the process's connection, the recording messages,
// customers, products with and without grades, sub-grades and sellers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/conexao.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace mvtest {

class SolProd : public ::testing::Test {
protected:
    TestDatabase db;
    // Declared after db so that it is destroyed first: the connection closes before its database
    // goes away.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        // Only a raw pointer is lent; con stays the owner, and TearDown withdraws the pointer
        // before con is destroyed.
        TConexao::get().setConexao(con.get());
        NomeUsuarioLogado = "DEMO";
        CodEmpresaLogada = "01";
        DataTrabalhoTexto = "10/03/2025";
        // The order of the rows matters to readers of the codes: 000010 takes grade 0102, made of
        // sub-grades 01 and 02, 000030 takes the whole grade 0042, and 000020 has none. Seller
        // 0008 belongs to the other branch.
        for (const char* sql : {
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME, FONE, CELULAR, PREFIXCELULAR, EMAIL) VALUES ('00000123', "
                 "'MARIA SILVA', '1133334444', '999998888', '11', 'maria@exemplo.com.br')",
                 "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000000', 'CONSUMIDOR')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, GRADE, UNIDADESAIDA, ATIVO) VALUES ('000010', "
                 "'CAMISETA BASICA', 39.9, 3, 'UN', 'S')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, GRADE, UNIDADESAIDA, ATIVO) VALUES ('000020', "
                 "'PARAFUSO SEXTAVADO', 0.5, 0, 'PC', 'S')",
                 "INSERT INTO PRODUTO (CODPROD, DESCRICAO, PRECO, GRADE, UNIDADESAIDA, ATIVO) VALUES ('000030', "
                 "'TENIS CORRIDA', 300, 1, 'PR', 'S')",
                 "INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('01', 'AZUL', 1)",
                 "INSERT INTO SUBGRADE (CODSUBGRADE, DESCSUBGRADE, TIPODIVISAO) VALUES ('02', 'P', 2)",
                 "INSERT INTO PRODGRADE (CODPROD, CODGRADE) VALUES ('000010', '0102')",
                 "INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0042', 'NUMERO 42')",
                 "INSERT INTO PRODGRADE (CODPROD, CODGRADE) VALUES ('000030', '0042')",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, CODEMPRESA) VALUES ('0007', 'JOAO VENDAS', '01')",
                 "INSERT INTO VENDEND (CODVENDEDOR, NOME, CODEMPRESA) VALUES ('0008', 'ANA OUTRA LOJA', '02')"})
            Exec(sql);
    }
    void TearDown() override { TConexao::get().setConexao(nullptr); }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // Returns the first column of the first row as text; "<nenhum>" marks a query without rows, so
    // it is not confused with an empty value.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nenhum>") : q.Fields(0).AsString();
    }
    // Gives -1 when there is no row or no number, so a failed query never looks like a count of 0.
    int Conta(const std::string& sql) { return plat::StrToIntDef(Valor(sql), -1); }
    std::string Ultima() { return msgs->shown.empty() ? std::string() : msgs->shown.back().text; }
    // A stored request: number, company, customer, and items "product/grade/quantity".
    void Solicitacao(int numero, const std::string& empresa, const std::string& cliente,
                     std::initializer_list<const char*> itens, const std::string& data = "2025-03-05",
                     const std::string& vendedor = "0007") {
        // Only the header is written when the item list is empty. The request starts as not
        // mailed, with EMAIL_ENVIADO 0.
        Exec("INSERT INTO SOL_PROD_IND_C (NUM_SOLICITACAO, DATA, CODEMPRESA, CODVENDEDOR, COD_CLIENTE, NOME_CLIENTE, "
             "TEL_CLIENTE, EMAIL_CLIENTE, STATUS, EMAIL_ENVIADO) VALUES (" + std::to_string(numero) + ", '" + data +
             "', '" + empresa + "', '" + vendedor + "', '" + cliente + "', 'CLIENTE " + cliente + "', '11', 'a@b.c', 'I', 0)");
        for (const char* i : itens) {
            const std::string t = i;
            // Splits at the first and last slash: in "000010/0102/1" they are at 6 and 11, giving
            // product "000010", four characters of grade "0102" and quantity "1".
            const auto a = t.find('/'), b = t.rfind('/');
            Exec("INSERT INTO SOL_PROD_IND_I (NUM_SOLICITACAO, CODPROD, DESCRICAO, CODGRADE, QTDE_SOL, PRECO_ATUAL, "
                 "ENVIAR_EMAIL) VALUES (" + std::to_string(numero) + ", '" + t.substr(0, a) + "', 'DESC " +
                 t.substr(0, a) + "', '" + t.substr(a + 1, b - a - 1) + "', " + t.substr(b + 1) + ", 1, 0)");
        }
    }
};

} // namespace mvtest
