/*
 * Prepares the shared state that database tests depend on and offers short helpers for SQL and
 * error text. SetUp connects first, then clears the singletons, and only then installs the
 * connection and branch 001. A derived fixture must therefore call this SetUp before adding its
 * own session data.
 */
#pragma once
// A real database with the shared connection, the session's branch and the parameter cache
// pointed at it; the process-wide objects forgotten around each test. And the message a routine
// raises.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/conexao.h"
#include "dav/comissaoescalonada.h"
#include "dav-items/itembo.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "pos-records/tax/impostobo.h"
#include "pos-stock/estoquebo.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace mvtest {

class DavFixture : public ::testing::Test {
protected:
    explicit DavFixture(bool legado = false)
        : banco_(legado ? TestDatabase::Legacy() : TestDatabase()) {}

    void SetUp() override {
        conexao_ = banco_.Connect();
        Esquece();
        TConexao::getInstancia().setConexao(conexao_.get());
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "001";
        TSessao::getInstancia().setFilialLogada(std::move(filial));
    }
    void TearDown() override {
        Esquece();
        // Drops the shared pointer while conexao_ is still alive, since the fixture destroys the
        // connection afterwards.
        TConexao::ResetInstance();
    }
    static void Esquece() {
        TItemBO::ResetInstance();
        TEstoqueBO::ResetInstance();
        TImpostoBO::ResetInstance();
        TParametrosBO::ResetInstance();
        TComissaoEscalonadaController::ResetInstance();
        TSessao::ResetInstance();
    }

    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    std::string Texto(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        // Reads just the first column of the first row. The two markers keep a missing row and a
        // null apart from empty text.
        if (q.Eof()) return "<nenhum>";
        return q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString();
    }
    int Conta(const std::string& tabela, const std::string& condicao = "1=1") {
        return std::stoi(Texto("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicao));
    }

    plat::ScopedRecordingMessages mensagens_;
    TestDatabase banco_;
    // Declared after banco_, so it is destroyed before the database it is connected to.
    std::unique_ptr<plat::db::Connection> conexao_;
};

// What the routine raised, "<sem erro>" when it raised nothing.
inline std::string Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<sem erro>";
}

} // namespace mvtest
