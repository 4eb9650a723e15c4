/*
 * Checks which writer class TFactoryDAV::getTipoVenda builds for a sale type, given the
 * reservation setting, a marker text and the PAF-ECF parameter. The fixture publishes a test
 * connection and a logged branch "001" through shared singletons, and resets them after each test
 * so that nothing carries over to the next.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/davfaturado.h"
#include "dav-documents/escritores/davorcamento.h"
#include "dav-documents/escritores/davprevenda.h"
#include "dav/venda.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "sale/fabricadav.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

class FabricaDav : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TParametrosBO::ResetInstance();
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "001";
        TSessao::getInstancia().setFilialLogada(std::move(filial));
    }
    void TearDown() override {
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::ResetInstance();
    }
    template <class T>
    bool E(int tipo, const TParamdav& p, const std::string& marcador = "") {
        // The null test comes first because some types give no writer to dereference. The typeid
        // comparison wants the exact class, so a writer derived from T does not pass as T.
        auto escritor = TFactoryDAV::getTipoVenda(*conexao_, tipo, &p, marcador);
        return escritor && typeid(*escritor) == typeid(T);
    }

    mvtest::TestDatabase banco_;
    // Declared after banco_, so the connection is destroyed before its database.
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(FabricaDav, EscritorPorTipoDeVenda) {
    TParamdav simples;
    simples.Efetuarreserva = 2;
    TParamdav online;
    online.Efetuarreserva = 1;
    // These types have no writer, yet a TVenda of the same type still comes with its item and
    // payment lists.
    for (int tipo : {3, 4, 5, 7, 8, 9, 11}) {
        EXPECT_EQ(TFactoryDAV::getTipoVenda(*conexao_, tipo, &simples, ""), nullptr) << tipo;
        TVenda venda(static_cast<std::uint8_t>(tipo), nullptr);
        EXPECT_TRUE(venda.vItens && venda.vPagamentos);
    }
    // Efetuarreserva 1 selects the OnLine class and 2 the plain one for types 0, 1 and 10.
    EXPECT_TRUE(E<TDav>(0, simples));
    EXPECT_TRUE(E<TDavOnLine>(0, online));
    EXPECT_TRUE(E<TDavPreVenda>(1, simples));
    EXPECT_TRUE(E<TDavPreVendaOnLine>(1, online));
    EXPECT_TRUE(E<TDavOrcamento>(2, online));
    EXPECT_TRUE(E<TtpPedido>(6, online));
    // A billed DAV without marker is recorded as a DAV.
    EXPECT_TRUE(E<TDav>(10, simples));
    EXPECT_TRUE(E<TDavOnLine>(10, online));
    // With a marker outside PAF-ECF it is billed.
    EXPECT_TRUE(E<TDavFaturado>(10, simples, "X"));
    EXPECT_TRUE(E<TDavFaturadoOnLine>(10, online, "X"));
}

TEST_F(FabricaDav, FaturadoSobPafEcfEhGravadoComoDav) {
    conexao_->ExecuteDirect("DELETE FROM PARAMECF");
    conexao_->ExecuteDirect("INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF) VALUES ('001', 'S')");
    // SetUp reset the parameters before this row existed; they are dropped again so that the
    // factory works from the new row.
    TParametrosBO::ResetInstance();
    TParamdav simples;
    EXPECT_TRUE(E<TDav>(10, simples, "X"));
}

} // namespace
