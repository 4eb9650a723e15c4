/*
 * Checks the order header record, its DAO and the DAO of its complement row. The first two tests
 * work on the record alone; the others share a fixture that opens a database, adds branch 001 and
 * mixes DAO calls with raw SQL. Raw inserts create rows the DAO would not write itself, and raw
 * selects check columns without passing through the DAO's own reading code. Lookups by branch,
 * type and code then show which related records are filled, which stay null and how the document
 * type is worked out.
 */
#include <gtest/gtest.h>

#include "dav/pedidoc.h"
#include "dav/pedidocdao.h"
#include "dav/pedidoi.h"
#include "davfixture.h"
#include "pos-records/tax/cdoperc.h"
#include "records/filiais.h"
#include "records/vendas.h"

namespace {

using mvtest::DavFixture;

// The delivery flag is held as an integer behind a boolean getter and setter. The related records
// checked here exist as soon as the header is constructed, which is why other tests write through
// them without creating them.
TEST(Pedidoc, CabecalhoNovoEBooleanoDeEntrega) {
    TPedidoc p;
    EXPECT_EQ(p.Codstatuspedido, "01");
    EXPECT_TRUE(p.GetControleEntrega());
    EXPECT_EQ(p.FreteIncideDescAcresDAV, 1);
    EXPECT_EQ(p.TipoDocumentoPedido, tdNenhum);
    EXPECT_NE(p.GetFiliais(), nullptr);
    EXPECT_NE(p.GetCliente2(), nullptr);
    EXPECT_NE(p.GetPedidoi(), nullptr);
    p.SetControleEntrega(false);
    EXPECT_EQ(p.FControleEntrega, 0);
    p.SetControleEntrega(true);
    EXPECT_EQ(p.FControleEntrega, 1);
    // Bypasses the setter to store a value it does not produce. The getter must answer false for
    // 2, so it is not a plain nonzero test.
    p.FControleEntrega = 2;
    EXPECT_FALSE(p.GetControleEntrega());
    // The count pins the published property list: adding or removing a property on the header
    // means changing this number too.
    EXPECT_EQ(TPedidoc::StaticClassInfo().Properties().size(), 145u);
}

// The setter takes ownership of the new record and hands the previous one back to the caller, who
// then decides when it dies.
TEST(Pedidoc, SetterDevolveORegistroAnterior) {
    TPedidoc p;
    auto primeiro = std::make_unique<TCliente>();
    primeiro->Codcliente = "000001";
    p.SetCliente(std::move(primeiro));
    std::unique_ptr<TCliente> devolvido = p.SetCliente(std::make_unique<TCliente>());
    ASSERT_TRUE(devolvido);
    EXPECT_EQ(devolvido->Codcliente, "000001");
    // The returned owner is ignored here, so the replaced record is destroyed at once. Passing
    // null is allowed and leaves the relation empty.
    p.SetCdoperc(std::make_unique<TCdoperc>());
    p.SetCdoperc(nullptr);
    EXPECT_EQ(p.GetCdoperc(), nullptr);
}

class PedidocDaoTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        // Lookups fill the header's branch record from this row; the name LOJA is checked later.
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('001', 'LOJA')");
    }
    // Builds a header with its customer code set in two places, the plain field and the customer
    // record, so a test can make them differ and see which one is stored.
    static std::unique_ptr<TPedidoc> Cabecalho(const char* tipo, const char* codigo) {
        auto p = std::make_unique<TPedidoc>();
        p->GetFiliais()->Codempresa = "001";
        p->Codempresa = "001";
        p->Tipopedido = tipo;
        p->Codpedido = codigo;
        p->Codcliente = "000010";
        p->GetCliente()->Codcliente = "000010";
        p->Datapedido = plat::EncodeDate(2026, 5, 2);
        return p;
    }
};

TEST_F(PedidocDaoTest, GravaNulosEOsCodigosDosRegistros) {
    TPedidocDaoImpl dao(*conexao_);
    auto p = Cabecalho("55", "00000001");
    // A default date stands for no date and has to reach the column as NULL, not as a day zero.
    p->Datapedido = TDateTime();
    p->SetControleEntrega(false);
    // Only the customer record changes, while the header's own field still says 000010. The insert
    // stores 000077 and also copies it back into the field.
    p->GetCliente()->Codcliente = "000077";
    p->Observacao = "ENTREGAR A TARDE";
    p->TipoDesconto = dPercentual;
    ASSERT_TRUE(dao.inserir(p.get()));
    EXPECT_EQ(p->Codcliente, "000077");
    EXPECT_EQ(Texto("SELECT DATAPEDIDO FROM PEDIDOC"), "<null>");
    EXPECT_EQ(Texto("SELECT CONTROLEENTREGA FROM PEDIDOC"), "0");
    EXPECT_EQ(Texto("SELECT CODCLIENTE FROM PEDIDOC"), "000077");
    EXPECT_EQ(Texto("SELECT TIPODESCONTO FROM PEDIDOC"), "1");
    EXPECT_EQ(Texto("SELECT CODSTATUSPEDIDO FROM PEDIDOC"), "01");

    auto lido = dao.buscar("001", "55", "00000001");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Observacao, "ENTREGAR A TARDE");
    EXPECT_EQ(lido->TipoDesconto, dPercentual);
    ASSERT_NE(lido->GetFiliais(), nullptr);
    EXPECT_EQ(lido->GetFiliais()->Nomeempresa, "LOJA");
    EXPECT_EQ(lido->GetCliente(), nullptr);  // no such customer
    EXPECT_EQ(lido->GetPedidoi(), nullptr);
    EXPECT_EQ(lido->GetVendaPerdida(), nullptr);

    lido->Vezesimpresso = 3;
    EXPECT_TRUE(dao.alterar(lido.get()));
    // This method takes the code before the type, while the update below takes the type before the
    // code. All are strings, so a swapped pair still compiles.
    EXPECT_EQ(dao.retornarVezesImpresso("001", "00000001", "55"), 3);
    EXPECT_TRUE(dao.atualizarVezesImpresso("001", "55", "00000001", 4));
    EXPECT_EQ(dao.retornarVezesImpresso("001", "00000001", "55"), 4);
    // An order that does not exist gives 0, the same answer as one that was never printed.
    EXPECT_EQ(dao.retornarVezesImpresso("001", "00000002", "55"), 0);

    // An update whose key matches no row returns false; it does not insert the header.
    auto ausente = Cabecalho("55", "00000002");
    EXPECT_FALSE(dao.alterar(ausente.get()));
    EXPECT_TRUE(dao.existe("001", "55", "00000001"));
    EXPECT_FALSE(dao.existe("001", "56", "00000001"));
}

// Only the key and TIPODAV are filled, so the other columns are NULL. Reading must overwrite the
// constructor's values: status "01", delivery true and freight flag 1 become empty, false and 0.
TEST_F(PedidocDaoTest, LinhaComNulosLeVazioFalsoEZero) {
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, TIPODAV) VALUES ('001', '55', '1', 'O')");
    TPedidocDaoImpl dao(*conexao_);
    auto p = dao.buscar("001", "55", "1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Codstatuspedido, "");
    EXPECT_FALSE(p->GetControleEntrega());
    EXPECT_EQ(p->FreteIncideDescAcresDAV, 0);
    EXPECT_TRUE(dao.buscar("001", "55", "1", false, "O"));
    // The last argument restricts the search by TIPODAV. The row holds 'O', so the same key is not
    // found with 'D'.
    EXPECT_FALSE(dao.buscar("001", "55", "1", false, "D"));
    EXPECT_FALSE(dao.buscar("001", "55", "2"));
}

// When the header row has no document type, the lookup derives it from the fiscal tables. The rows
// are added one at a time, so each step shows the effect of one more table.
TEST_F(PedidocDaoTest, CabecalhoDeCupomLeODocumentoFiscal) {
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('001', '56', '03000123')");
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, TIPODOCUMENTOPEDIDO) VALUES ('001', '56', "
            "'03000124', 7)");
    TPedidocDaoImpl dao(*conexao_);
    EXPECT_EQ(dao.buscar("001", "56", "03000123")->TipoDocumentoPedido, tdNenhum);
    Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO) VALUES ('001', '1', '1', '56', "
            "'03000123')");
    EXPECT_EQ(dao.buscar("001", "56", "03000123")->TipoDocumentoPedido, tdNFCe);
    // The order code splits into till and receipt: 03000123 gives 03, matched with PDV 0003, and
    // 000123. The NFSAIDC row is still there, so a match in ENCERRA wins over it.
    Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('001', '0003', '000123')");
    EXPECT_EQ(dao.buscar("001", "56", "03000123")->TipoDocumentoPedido, tdCupomFiscal);
    // A type stored in the row is used as it is: 7 reads back as tdOS.
    EXPECT_EQ(dao.buscar("001", "56", "03000124")->TipoDocumentoPedido, tdOS);
}

TEST_F(PedidocDaoTest, ItensImportacaoENFeVinculada) {
    TPedidocDaoImpl dao(*conexao_);
    auto p = Cabecalho("55", "00000005");
    p->Tipopedidoimportado = "55";
    p->Codpedidoimportado = "00000001";
    p->GetFiliaisImportado()->Codempresa = "001";
    dao.inserir(p.get());
    EXPECT_TRUE(dao.existePedidoImportado("001", "55", "00000001", false));
    // Same import, same row: only the last flag differs, and it turns the answer to false.
    EXPECT_FALSE(dao.existePedidoImportado("001", "55", "00000001", true));

    Executa("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODEMPRESAPEDIDO) VALUES ('001', "
            "'9', '1', '00000005', '55', '001')");
    // The link is found through NFEPEDI, but the invoice itself must not be cancelled. With
    // CANCELADO 'S' the order counts as having none, and changing it to 'N' is enough to flip the
    // result.
    Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CANCELADO) VALUES ('001', '9', '1', 'S')");
    EXPECT_FALSE(dao.possuiNFeVinculada("001", "55", "00000005"));
    Executa("UPDATE NFSAIDC SET CANCELADO = 'N'");
    EXPECT_TRUE(dao.possuiNFeVinculada("001", "55", "00000005"));

    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000123', 'CAMISA')");
    Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, SEQUENCIA, "
            "ID_ITEM, QUANTIDADE, PRECOUNIT, IMPORTADOCOMRESERVA) VALUES ('001', '55', '00000005', '000010', "
            "'000123', '0000', 1, 1, 1, 5, 0)");
    // Items come only on request. The short form of this call, used in the tests above, leaves the
    // item list null.
    auto comItens = dao.buscar("001", "55", "00000005", true, "", true, "Order By Sequencia");
    ASSERT_TRUE(comItens);
    ASSERT_NE(comItens->GetPedidoi(), nullptr);
    EXPECT_EQ(comItens->GetPedidoi()->Count(), 1);
}

TEST_F(PedidocDaoTest, ComplementoSemFilialDoProfissionalGravaNulo) {
    TFiliais filial;
    filial.Codempresa = "001";
    TComppedidoc c;
    // The complement only points at the branch, which lives on this stack and must outlast it.
    c.Filiais = &filial;
    c.Tipopedido = "55";
    c.Codpedido = "00000001";
    // A blank professional code with no professional branch must give NULL in CODEMPRESAPROF, not
    // an empty text.
    c.Profissional->Codprof = " ";
    c.Profissional->Comissao = 5;
    TComppedidocDaoImpl dao(*conexao_);
    ASSERT_TRUE(dao.inserir(c));
    EXPECT_EQ(Texto("SELECT CODEMPRESAPROF FROM COMPPEDIDOC"), "<null>");
    EXPECT_EQ(Texto("SELECT COMISSAOPROF FROM COMPPEDIDOC"), "5");
    EXPECT_TRUE(dao.alterar(&c));
    EXPECT_EQ(Texto("SELECT CODEMPRESAPROF FROM COMPPEDIDOC"), "<null>");
    // Insert and update differ for a blank professional: the insert kept the commission of 5, the
    // update writes 0.
    EXPECT_EQ(Texto("SELECT COMISSAOPROF FROM COMPPEDIDOC"), "0");
    EXPECT_FALSE(dao.alterar(nullptr));
}

} // namespace
