/*
 * Runs the data access classes against a test database, covering customers, salespeople, document
 * kits, document ambientes, payment terms and reservations, plus two plain tests of discount and
 * payment arithmetic that need no connection. The database tests store records through a DAO or
 * raw SQL, then judge the result by reading back through the DAO or by counting rows with the
 * fixture's helpers. Several counts take in a whole table, so they hold only if the test starts
 * with no such rows. Searches that match nothing are expected to give back a null pointer, not an
 * empty object or list.
 */
#include <gtest/gtest.h>

#include "dav/clientedao.h"
#include "dav/condpag.h"
#include "dav/documentoambientedao.h"
#include "dav/documentokit.h"
#include "dav/pedidoi.h"
#include "dav/reservas.h"
#include "dav/valoresdescontoatacado.h"
#include "dav/vendedordao.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "records/filiais.h"
#include "records/vendas.h"

namespace {

using mvtest::DavFixture;

class ClienteDaoTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        // Cliente() refers to this state and city, and the linked objects on a customer read back
        // are filled from these rows.
        Executa("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')");
        Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('3550308', 'SAO PAULO', 'SP')");
    }
    static std::unique_ptr<TCliente> Cliente(const char* codigo) {
        auto c = std::make_unique<TCliente>();
        c->Codcliente = codigo;
        c->Nome = "ANA";
        c->Cgccpf = "123.456.789-09";
        c->Estado = "SP";
        c->Codcidade = "3550308";
        return c;
    }
};

TEST_F(ClienteDaoTest, ClienteCompletoComEnderecosDoPrincipal) {
    TClienteDao dao(*conexao_);
    TCliente& c = *Cliente("000010").release();
    // dono takes back what release() gave up, so c stays valid until the test ends.
    std::unique_ptr<TCliente> dono(&c);
    EXPECT_TRUE(dao.inserir(c));
    // No Compclie was set, so the insert adds no row to COMPCLIE and the customer read back has a
    // null one.
    EXPECT_EQ(Conta("COMPCLIE"), 0);
    auto lido = dao.buscarPorCgccpf("123.456.789-09");
    ASSERT_TRUE(lido);
    // The search compares the text as it was stored: the same digits without punctuation find
    // nothing.
    EXPECT_FALSE(dao.buscarPorCgccpf("12345678909"));
    ASSERT_TRUE(lido->EstadoEntObj);
    EXPECT_EQ(lido->EstadoEntObj->Nome, "SAO PAULO");
    // Cliente() fills only Estado and Codcidade, yet the other address objects are present too.
    // They must be separate objects, not two pointers to the same one.
    EXPECT_NE(lido->EstadoEntObj.get(), lido->EstadoObj.get());
    EXPECT_TRUE(lido->CidadeCobObj);
    EXPECT_FALSE(lido->Compclie);

    auto semEstado = Cliente("000011");
    // XX has no row in ESTADOS. The insert still goes through, and the three state objects come
    // back null.
    semEstado->Estado = "XX";
    dao.inserir(*semEstado);
    auto outro = dao.buscar("000011");
    ASSERT_TRUE(outro);
    EXPECT_FALSE(outro->EstadoObj);
    EXPECT_FALSE(outro->EstadoEntObj);
    EXPECT_FALSE(outro->EstadoCobObj);
    // Only 000010 counts here, since 000011 was stored with state XX. A filter without matches
    // yields null, so callers must test the list before using it.
    EXPECT_EQ(dao.listar("ESTADO = 'SP'")->Count(), 1);
    EXPECT_FALSE(dao.listar("ESTADO = 'RJ'"));
}

TEST_F(ClienteDaoTest, ComplementoRecusadoNaoGravaOCliente) {
    TClienteDao dao(*conexao_);
    auto dono = Cliente("000010");
    TCliente& c = *dono;
    c.Compclie = std::make_unique<TCompclie>();
    c.Compclie->Codcliente = "000010";
    c.Compclie->Estadonfe = "SPX";  // wider than the column
    try {
        // Customer and complement are written as one unit: the refused complement must also undo
        // the CLIENTE row, which the count of 0 below confirms.
        dao.inserir(c);
        FAIL();
    } catch (const plat::Exception& e) {
        // rfind from position 0 tests for a prefix, so the reason that follows "Motivo: " is left
        // out of the comparison.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TCompclieDao.\rMotivo: ", 0),
                  0u);
    }
    EXPECT_EQ(Conta("CLIENTE"), 0);
    c.Compclie->Estadonfe = "SP";
    c.Compclie->Refcomerciais = "LOJA A; LOJA B";
    // The same object is inserted again after the failure, so a refused insert must leave it fit
    // for another try.
    EXPECT_TRUE(dao.inserir(c));
    // One field changes on the complement and one on the customer; a single alterar must write
    // both and keep Refcomerciais as it was inserted.
    c.Compclie->Numeronfe = "12";
    c.Nome = "ANA MARIA";
    EXPECT_TRUE(dao.alterar(c));
    auto lido = dao.buscar("000010");
    ASSERT_TRUE(lido && lido->Compclie);
    EXPECT_EQ(lido->Nome, "ANA MARIA");
    EXPECT_EQ(lido->Compclie->Numeronfe, "12");
    EXPECT_EQ(lido->Compclie->Refcomerciais, "LOJA A; LOJA B");
}

// Runs on the legacy database, which the fixture builds when it is given true.
class ClienteLegadoTest : public DavFixture {
protected:
    ClienteLegadoTest() : DavFixture(true) {}
};

TEST_F(ClienteLegadoTest, ComplementoSemColunasDeNotaFiscal) {
    Executa("INSERT INTO COMPCLIE (CODCLIENTE, NUMERONFE) VALUES ('000010', '7')");
    auto c = TCompclieDao(*conexao_).buscar("000010");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Numeronfe, "7");
    // The fields this database cannot supply read as empty text and the city object as null, while
    // NUMERONFE still comes through.
    EXPECT_EQ(c->Estadonfe, "");
    EXPECT_EQ(c->Codcidadenfe, "");
    EXPECT_FALSE(c->Cidadenfe);
}

TEST_F(DavFixture, VendedorPorCodigoCrachaEIdWeb) {
    // Filial is filled from this row. Salesperson 000002 below names branch 009, which has no row,
    // so the insert is accepted but Filial reads back null.
    Executa("INSERT INTO FILIAIS (CODEMPRESA) VALUES ('001')");
    TVendedorDaoImpl dao(*conexao_);
    TVendedor v;
    v.Codvendedor = "000001";
    v.Codbarrasvend = "789";
    v.CodEmpresa = "001";
    v.Cod_vendedor_java = 55;
    EXPECT_TRUE(dao.inserir(v));
    v.Nome = "JOAO";
    EXPECT_TRUE(dao.alterar(v));
    // The second argument picks the key: false searches by salesperson code, true by
    // Codbarrasvend. That is why 000001 is found here but not with true, where 789 is.
    auto lido = dao.buscar("000001", false);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Nome, "JOAO");
    EXPECT_TRUE(lido->Filial);
    EXPECT_FALSE(dao.buscar("000001", true));
    EXPECT_TRUE(dao.buscar("789", true));
    EXPECT_TRUE(dao.buscarPorIdWeb("55"));
    v.Codvendedor = "000002";
    v.CodEmpresa = "009";
    v.Codbarrasvend = "790";
    // A web id names one salesperson: another row gets its own.
    v.Cod_vendedor_java = 56;
    EXPECT_TRUE(dao.inserir(v));
    auto semFilial = dao.buscar("000002", false);
    ASSERT_TRUE(semFilial);
    EXPECT_FALSE(semFilial->Filial);
}

TEST_F(DavFixture, KitsFechamODocumento) {
    TDocumentokitDao dao(*conexao_);
    TColDocumentokit kits;
    for (int seq = 1; seq <= 4; ++seq) {
        auto k = std::make_unique<TDocumentokit>();
        k->Codempresa = "001";
        k->Tipodocto = "56";
        k->Coddocto = "03000123";
        k->Idseqkit = seq;
        // Sequences 1 to 4 carry Id_kit 11 to 14, so the id shows which row ended up at which
        // position after the renumbering.
        k->Id_kit = 10 + seq;
        EXPECT_TRUE(dao.inserir(*k));
        EXPECT_TRUE(k->Gravado);
        kits.Add(std::move(k));
    }
    // Kit 12 sits at sequence 2, so the pair must match on both numbers. A null list answers
    // false.
    EXPECT_TRUE(TColDocumentokit::possuiKit(&kits, 12, 2));
    EXPECT_FALSE(TColDocumentokit::possuiKit(&kits, 12, 3));
    EXPECT_FALSE(TColDocumentokit::possuiKit(nullptr, 12, 2));
    // A blank condition is refused, so a delete without a filter cannot empty the table.
    EXPECT_FALSE(dao.excluir("  "));
    EXPECT_TRUE(dao.excluir("Where Coddocto = '03000123' And Tipodocto = '56' And IdSeqKit = 2"));
    // Closes the gap left by sequence 2 by moving the later rows down one: 3:13 becomes 2:13 and
    // 4:14 becomes 3:14.
    EXPECT_TRUE(dao.ajustarIdSeqKit("001", "56", "03000123", 2));
    EXPECT_EQ(Texto("SELECT LIST(IDSEQKIT || ':' || ID_KIT) FROM (SELECT * FROM DOCUMENTOKIT ORDER BY IDSEQKIT)"),
              "1:11,2:13,3:14");
    // The sequences now end at 3, so nothing lies above it to move and the call reports false.
    EXPECT_FALSE(dao.ajustarIdSeqKit("001", "56", "03000123", 3));
}

TEST(ValoresDescontoAtacado, ValorOuPercentual) {
    TValoresdescontoatacado v;
    v.ValorInformado = 4;
    v.PercentualDesconto = 10;
    v.QuantidadeBase = 3;
    v.PrecoBase = 9.99;
    EXPECT_DOUBLE_EQ(v.GetVlrdesconto(), 4);
    v.DescontoPorPercentual = true;
    // 10 percent of 3 x 9.99 is 2.997, which must come out in whole cents as 3.00. Before the
    // switch, the 4 entered by hand was returned unchanged.
    EXPECT_DOUBLE_EQ(v.GetVlrdesconto(), 3.00);
}

TEST_F(DavFixture, AmbientesDoDocumento) {
    TDocumentoambienteDao dao(*conexao_);
    EXPECT_EQ(dao.proximoCodigo(), 1);
    TColDocumentoambiente lista;
    // An empty list counts as success, so callers need not test for it first.
    EXPECT_TRUE(dao.inserirLista(lista));
    for (int i = 1; i <= 7; ++i) {
        auto a = std::make_unique<TDocumentoambiente>();
        a->Coddocumentoambiente = i;
        a->Codempresa = "001";
        a->Codorc = "00000777";
        // Codes 1 and 2 belong to item 5, codes 3 to 7 to item 6.
        a->Id_item = i <= 2 ? 5 : 6;
        lista.Add(std::move(a));
    }
    EXPECT_TRUE(dao.inserirLista(lista));
    Executa("DELETE FROM DOCUMENTOAMBIENTE WHERE CODDOCUMENTOAMBIENTE IN (3, 4)");
    // The next code follows the highest one, 7, and does not reuse the freed 3 and 4.
    EXPECT_EQ(dao.proximoCodigo(), 8);
    // Removes codes 1 and 2, which leaves 5, 6 and 7.
    EXPECT_TRUE(dao.excluir("001", "00000777", 5));
    EXPECT_EQ(Conta("DOCUMENTOAMBIENTE"), 3);
    // Item 0 stands for the whole document, so the remaining three rows go as well.
    EXPECT_TRUE(dao.excluir("001", "00000777", 0));
    EXPECT_EQ(Conta("DOCUMENTOAMBIENTE"), 0);
}

TEST_F(DavFixture, CondicaoDePagamento) {
    TCondpagDaoImpl dao(*conexao_);
    EXPECT_FALSE(dao.buscar("001"));
    TCondpag c;
    // No row exists to be changed yet, so alterar reports false and does not insert one.
    EXPECT_FALSE(dao.alterar(c));
    c.Codprazo = "001";
    EXPECT_TRUE(dao.inserir(c));
    // A date left unset is stored as 1899-12-30, not as null. The expected text is produced by the
    // database too, so both sides share one format.
    EXPECT_EQ(Texto("SELECT VERSION FROM CONDPAG"), Texto("SELECT CAST('1899-12-30 00:00:00' AS DATE) FROM RDB$DATABASE"));
    c.Descricao = "30/60";
    c.Prazo13 = 390;
    c.Cod_condpag_java = "77";
    c.Numparcelas = 2;
    EXPECT_TRUE(dao.alterar(c));
    // Raw SQL leaves the other columns null, and the DAO must read those as 0 and empty text.
    Executa("INSERT INTO CONDPAG (CODPRAZO) VALUES ('002')");
    auto nulos = dao.buscar("002");
    ASSERT_TRUE(nulos);
    EXPECT_DOUBLE_EQ(nulos->Prazo1, 0);
    EXPECT_EQ(nulos->Descricao, "");
    auto web = dao.buscarPorIdWeb("77");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->Descricao, "30/60");
    EXPECT_DOUBLE_EQ(web->Prazo13, 390);
}

TEST(PagamentoPrazo, ParcelasETickets) {
    TPagamentoPrazo prazo;
    // A missing list and an empty one both total 0; only asking for a single instalment that is
    // not there raises.
    EXPECT_DOUBLE_EQ(prazo.totalParcelas(), 0);
    TColParcelaPrazo parcelas;
    prazo.Parcelas = &parcelas;
    EXPECT_DOUBLE_EQ(prazo.totalParcelas(), 0);
    try {
        prazo.parcela(0);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao retornar parcela.\r", 0), 0u);
    }
    parcelas.AddNew()->Valor = 10.5;
    parcelas.AddNew()->Valor = 4.5;
    EXPECT_DOUBLE_EQ(prazo.totalParcelas(), 15);
    // Positions start at 0, so 1 is the second instalment.
    EXPECT_DOUBLE_EQ(prazo.parcela(1)->Valor, 4.5);

    TPagamentoTicket t;
    t.Quantidade = 2;
    t.Valorunitario = 10;
    t.Descontoperc = 10;
    EXPECT_DOUBLE_EQ(t.total(), 18.00);
    t.Valorunitario = 10.05;
    // Rounding comes before the multiplication: 10.05 less 10 percent is 9.045, taken as 9.05, and
    // twice that is 18.10. Rounding only the final total would give 18.09.
    EXPECT_DOUBLE_EQ(t.total(), 18.10);
}

TEST_F(DavFixture, ReservaPorCondicaoListasEAlteracao) {
    TReservascDaoImpl cabecalhos(*conexao_);
    TReservasiDaoImpl itens(*conexao_);
    TReservasc r;
    r.Codreserva = 7;
    r.Filiais().Codempresa = "001";
    r.Codpedido = "00000777";
    r.TipoPedido = "55";
    EXPECT_TRUE(cabecalhos.gravar(r));
    EXPECT_FALSE(itens.listar("CODRESERVA = 7"));
    TReservasi i;
    i.Codreserva = 7;
    i.SetCodprod("000123");
    i.Codgrade = "0000";
    i.Sequencia = 1;
    EXPECT_TRUE(itens.inserir(i));
    // The same item a second time must raise instead of adding a duplicate.
    EXPECT_THROW(itens.inserir(i), plat::Exception);
    auto lido = cabecalhos.buscarPorCondicao("WHERE CODPEDIDO = '00000777'", true);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Itens().Count(), 1);
    TCliente cliente;  // someone else's record
    cliente.Codcliente = "000010";
    // The reservation only borrows this customer, which lives on the stack. The check after
    // lido.reset() would fail or crash if the reservation freed it.
    lido->SetCliente(&cliente);
    EXPECT_TRUE(cabecalhos.alterar(*lido));
    lido.reset();
    EXPECT_EQ(cliente.Codcliente, "000010");
    EXPECT_EQ(Texto("SELECT CODCLIENTE FROM RESERVASC"), "000010");
    EXPECT_TRUE(cabecalhos.excluir(7));
    // Deleting the header leaves its item row behind, so a caller that wants the items gone must
    // delete them separately.
    EXPECT_EQ(Conta("RESERVASI"), 1);
    r.Codreserva = 8;
    // Reservation 8 was never stored, so there is nothing to change.
    EXPECT_FALSE(cabecalhos.alterar(r));
}

} // namespace
