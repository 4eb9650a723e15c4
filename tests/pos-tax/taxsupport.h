/*
 * Opens a fresh test connection for each test and makes it the shared one, so that code which
 * takes no connection argument works on the seeded rows. Tests then add a branch with Filial and
 * parameters with ParaDiv before the first call they check, since parameters are cached once read.
 */
#pragma once
// A test database whose connection is the process's shared one, with branch "001" logged in.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "pos-records/tax/impostobo.h"
#include "parameters/parametrosbo.h"
#include "records/sessao.h"
#include "support/testdb.h"

class ConexaoCompartilhadaTest : public ::testing::Test {
protected:
    // The connection is installed before anything else, because Executa and the code under test
    // depend on it.
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::get().setConexao(conexao_.get());
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TImpostoBO::ResetInstance();
        Executa("INSERT INTO ESTADOS (ESTADO, NOME, CODESTADO) VALUES ('PR', 'PARANA', 'PR')");
        Executa("INSERT INTO ESTADOS (ESTADO, NOME, CODESTADO) VALUES ('SP', 'SAO PAULO', 'SP')");
    }
    // The singletons are reset before the connection is destroyed, because TConexao holds a raw
    // pointer to it.
    void TearDown() override {
        TImpostoBO::ResetInstance();
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Branch "001" in the state, logged in; `regime` its Regimetributario.
    void Filial(const std::string& estado, const std::string& regime = "N") {
        Executa("INSERT INTO FILIAIS (CODEMPRESA, ESTADO, REGIMETRIBUTARIO) VALUES ('001', '" + estado + "', '" +
                regime + "')");
        TSessao::get().setFilialLogada("001");
    }
    // Inserts a new key. To change a value already read, update the row and reset TParametrosBO.
    void ParaDiv(const std::string& chave, const std::string& texto, int inteiro = 0) {
        Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOINTEGER) VALUES ('" + chave + "', 'S', '" +
                texto + "', " + std::to_string(inteiro) + ")");
    }

    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};
