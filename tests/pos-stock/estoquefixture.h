/*
 * Gives each stock test its own database connection, a session and a set of builders, so a test
 * states just the rows and items it cares about. SetUp installs the connection and fills the
 * session. The tests then seed stock through SQL, build a sale in memory, call the business object
 * and read the result back with the query helpers. The business objects are process-wide
 * singletons, so they are dropped before and after each test to keep one test's state out of the
 * next.
 */
#pragma once
// A real database with the session, the shared connection and the parameter cache pointed at
// it, and a small sale to reserve and write off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/conexao.h"
#include "dav-items/itembo.h"
#include "dav/venda.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/item.h"
#include "pos-stock/davvalidaestoquebo.h"
#include "pos-stock/estoquebo.h"
#include "parameters/parametrosbo.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace mvtest {

class EstoqueFixture : public ::testing::Test {
protected:
    // The order matters: Esquece also resets TSessao, so the branch, user and movement date have
    // to be set after it or they would be lost.
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        Esquece();
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "001";
        TSessao::getInstancia().setFilialLogada(std::move(filial));
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "ANA";
        TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
        TSessao::getInstancia().setDataMovimento(plat::EncodeDate(2026, 5, 4));
    }
    // TConexao was handed a raw pointer to conexao_, which is destroyed after TearDown, so the
    // singletons are reset while the connection still exists.
    void TearDown() override {
        Esquece();
        TConexao::ResetInstance();
    }
    static void Esquece() {
        TEstoqueBO::ResetInstance();
        TDavValidaEstoqueBO::ResetInstance();
        TItemBO::ResetInstance();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
    }

    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Reads the first column of the first row. No row gives -1, which looks the same as a stored
    // -1.
    double Real(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? -1 : q.Fields(0).AsFloat();
    }
    // The marker "<nenhum>" lets a test tell a missing row from an empty text.
    std::string Texto(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? "<nenhum>" : q.Fields(0).AsString();
    }
    // COUNT(*) yields one row even for an empty table, so the -1 of Real does not arise from an
    // empty result. The default condition keeps the WHERE clause valid.
    int Conta(const std::string& tabela, const std::string& condicao = "1=1") {
        return static_cast<int>(Real("SELECT COUNT(*) FROM " + tabela + " WHERE " + condicao));
    }
    // Takes the total and the blocked quantity, not the available one: 8 and 3 leave 5 available.
    // The codes are pasted into the SQL, so they must not contain quotes.
    void Estoque(const std::string& codProd, const std::string& codGrade, double estoque, double bloqueada) {
        Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES ('" + codProd +
                "', '001', '" + codGrade + "', " + std::to_string(estoque) + ", " + std::to_string(bloqueada) + ")");
    }

    // Builds the product in memory and writes no PRODUTO row. Type 0 also switches on lot control
    // and type 1 serial control; other types get neither.
    static std::unique_ptr<TProduto> Produto(const std::string& codProd, int tipo, const std::string& descricao = "CAMISA") {
        auto p = std::make_unique<TProduto>();
        p->Codprod = codProd;
        p->Descricao = descricao;
        p->Unidadesaida = "UN";
        p->Tipoprod = "P";
        p->SetTipoEstoque(static_cast<std::uint8_t>(tipo));
        if (tipo == 0) p->Controlelote = "S";
        if (tipo == 1) p->Controleserie = "S";
        return p;
    }

    // A DAV "000777" of branch 001, type "55", customer "000010".
    std::unique_ptr<TVenda> Venda(std::uint8_t tipo = 2) {
        auto venda = std::make_unique<TVenda>();
        venda->vTipoDAV = tipo;
        venda->vCabecalho->Codempresa = "001";
        venda->vCabecalho->Tipopedido = "55";
        venda->vCabecalho->Codpedido = "000777";
        venda->vCabecalho->Codcliente = "000010";
        venda->vCabecalho->Usuario = "ANA";
        venda->vCabecalho->Datapedido = plat::EncodeDate(2026, 5, 2);
        // The header already exists once the sale is constructed, but the parameters object has to
        // be created here before its branch can be set.
        venda->vParametrosDav = std::make_unique<TParamdav>();
        venda->vParametrosDav->Codempresa = "001";
        return venda;
    }

    // The item is handed over to the sale, so the returned reference is good just while the sale
    // keeps the item. The same id serves as item id and sequence, so use a different one for each
    // item of a sale.
    TItem& Item(TVenda& venda, std::unique_ptr<TProduto> produto, double quantidade, int id) {
        auto item = std::make_unique<TItem>();
        item->IdItem = id;
        item->Sequencial = id;
        item->Quantidade = quantidade;
        item->PrecoVenda = 10;
        item->Unidade = "UN";
        item->CodGrade = "0000";
        item->SetProduto(std::move(produto));
        return *venda.adicionarItem(std::move(item));
    }

    TEstoqueBO& Bo() { return TEstoqueBO::getInstancia(*conexao_); }

    // Declared before conexao_ so that it is destroyed after it: the connection closes while its
    // database still exists.
    TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

} // namespace mvtest
