/*
 * Compares the document writers TDav, TDavPreVenda, TDavOrcamento, TDavOnLine and TDavFaturado by
 * saving sales and looking at the rows they leave. Tests prepare products, stock and parameters
 * with SQL, build a sale tied to a writer, call gravar, and often change the sale and save again.
 * The checks cover cancelled lines, the ECF_REGISTRO and ESPELHOPEDIDO tables, payments, stock
 * shortages and reservations. Parameters and stock have to be in place before the save that
 * depends on them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/davfaturado.h"
#include "dav-documents/escritores/davorcamento.h"
#include "dav-documents/escritores/davprevenda.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "dav/condpag.h"
#include "dav/davpv.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "pos-model/item.h"
#include "pos-records/products/compprod.h"
#include "pos-stock/davvalidaestoquebo.h"
#include "records/cadastros.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/financeiro.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "records/vendas.h"

namespace {

using mvtest::DavFixture;

using mvtest::Mensagem;

class EscritoresTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        // These two singletons are not among those the base fixture forgets, so they are reset
        // here before a test and again after it, which keeps one test's data from reaching the
        // next.
        TDavValidaEstoqueBO::ResetInstance();
        TItemBaixarBO::ResetInstance();
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "MARIA";
        TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
        // Item() only builds products in memory; these rows are their counterparts in the
        // database.
        Produto("000123", "CAMISA");
        Produto("000124", "CALCA");
        Produto("000125", "MEIA");
    }
    void TearDown() override {
        TDavValidaEstoqueBO::ResetInstance();
        TItemBaixarBO::ResetInstance();
        DavFixture::TearDown();
    }

    void Produto(const std::string& cod, const std::string& descricao) {
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, TIPOPROD) VALUES ('" + cod + "', '" + descricao +
                "', 'UN', 'P')");
    }
    // Branch 001 and grid 0000 match what Venda() and Item() use, so the stock found is that of
    // the sale's own lines.
    void Estoque(const std::string& cod, double estoque, double bloqueada = 0) {
        Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE, QUANTBLOQUEADA) VALUES ('" + cod +
                "', '001', '0000', " + plat::FloatToStr(estoque) + ", " + plat::FloatToStr(bloqueada) + ")");
    }
    // Sets how stock is handled for branch 001. In the tests below, action 1 goes with a warning
    // that still saves and action 2 with a refusal.
    void ParametrosDav(int efetuarReserva, int validarEstoque, int acao) {
        Executa("INSERT INTO PARAMDAV (CODEMPRESA, EFETUARRESERVA, VALIDARESTOQUE, ACAOAOVALIDARESTOQUE) VALUES ('001', " +
                std::to_string(efetuarReserva) + ", " + std::to_string(validarEstoque) + ", " + std::to_string(acao) + ")");
        Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('001', 'UTILIZADAV', 'I', 1)");
    }

    // The writer may be null when a test calls a writer's method directly and does not save
    // through the sale.
    std::unique_ptr<TVenda> Venda(std::uint8_t tipo, std::shared_ptr<ITipoVenda> escritor) {
        auto venda = std::make_unique<TVenda>(tipo, std::move(escritor));
        TPedidoc& p = *venda->vCabecalho;
        p.Codempresa = "001";
        p.GetFiliais()->Codempresa = "001";
        p.Tipopedido = "55";
        p.Datapedido = plat::Date();
        p.GetCliente()->Codcliente = "000010";
        return venda;
    }
    // The description matters to the stock tests, whose messages quote it after the product code.
    TItem& Item(TVenda& venda, const std::string& codProd, double quantidade = 1,
                const std::string& descricao = "CAMISA") {
        auto produto = std::make_unique<TProduto>();
        produto->Codprod = codProd;
        produto->Descricao = descricao;
        produto->Tipoprod = "P";
        produto->Unidadesaida = "UN";
        produto->Cfopdentrouf = "5102";
        produto->SetTipoEstoque(2);
        auto item = std::make_unique<TItem>();
        item->Sequencial = venda.vItens->Count() + 1;
        item->Quantidade = quantidade;
        item->PrecoVenda = 10;
        item->Unidade = "UN";
        item->CodGrade = "0000";
        item->Alterado = true;
        item->SetProduto(std::move(produto));
        return *venda.adicionarItem(std::move(item));
    }
    // Builds a condition that picks out this sale's rows. Only NUMDAV is matched with the DAV
    // number; another column name gets the order code, so the default must not be used on the
    // ESPELHOPEDIDO tables.
    std::string Chave(const TVenda& v, const char* coluna = "NUMDAV") {
        return std::string(coluna) + " = '" + (std::string(coluna) == "NUMDAV" ? v.getIdDavpv() : v.getCodPedido()) + "'";
    }
};

TEST_F(EscritoresTest, DavGravaRegistrosEspelhosERenumeraAoCancelar) {
    auto escritor = std::make_shared<TDav>(*conexao_, nullptr);
    auto venda = Venda(0, escritor);
    Item(*venda, "000123");
    TItem& segundo = Item(*venda, "000124");
    TItem& terceiro = Item(*venda, "000125");
    escritor->gravar(*venda);
    EXPECT_EQ(Conta("ECF_REGISTROD3", Chave(*venda)), 3);
    EXPECT_EQ(Conta("ESPELHOPEDIDOC", Chave(*venda, "CODPEDIDO")), 1);
    EXPECT_EQ(Conta("ESPELHOPEDIDOI", Chave(*venda, "CODPEDIDO")), 3);
    // A first save puts nothing in this table; the cancellation further down adds an 'E' row for
    // 000124.
    EXPECT_EQ(Conta("ECF_REGISTROD4"), 0);

    segundo.Status = tsCancelado;
    segundo.Alterado = true;
    escritor->gravar(*venda);
    // TDav deletes the cancelled line from the order and from its mirror, so both drop from three
    // rows to two.
    EXPECT_EQ(Conta("PEDIDOI", Chave(*venda, "CODPEDIDO")), 2);
    EXPECT_EQ(Conta("ESPELHOPEDIDOI", Chave(*venda, "CODPEDIDO")), 2);
    EXPECT_EQ(Conta("ECF_REGISTROD4", "TIPOALTERACAO = 'E' AND CODPROD = '000124'"), 1);
    // The cancelled line gives up its position and takes -1, and the third moves from 3 to 2. The
    // D3 rows must follow the new numbering, so NUMITEM 2 now holds 000125.
    EXPECT_EQ(segundo.Sequencial, -1);
    EXPECT_EQ(terceiro.Sequencial, 2);
    EXPECT_EQ(Conta("ECF_REGISTROD3", Chave(*venda)), 2);
    EXPECT_EQ(Texto("SELECT CODPROD FROM ECF_REGISTROD3 WHERE NUMITEM = 2"), "000125");
}

TEST_F(EscritoresTest, PreVendaMantemItemCanceladoSemAuditoriaNemRegistros) {
    Executa("SET GENERATOR GEN_PREVENDA001 TO 41");
    auto escritor = std::make_shared<TDavPreVenda>(*conexao_, nullptr);
    auto venda = Venda(1, escritor);
    Item(*venda, "000123");
    TItem& segundo = Item(*venda, "000124");
    escritor->gravar(*venda);
    EXPECT_EQ(venda->getIdDavpv(), "0000000042");
    segundo.Status = tsCancelado;
    segundo.Alterado = true;
    escritor->gravar(*venda);
    // Unlike TDav, this writer keeps the cancelled line in PEDIDOI and marks it 'S', so the count
    // stays at 2.
    EXPECT_EQ(Conta("PEDIDOI"), 2);
    EXPECT_EQ(Texto("SELECT CANCELADO FROM PEDIDOI WHERE CODPROD = '000124'"), "S");
    EXPECT_EQ(Conta("MOVLOG", "NOMETAB IN ('PEDIDOC', 'PEDIDOI')"), 0);
    EXPECT_EQ(Conta("ECF_REGISTROD2") + Conta("ECF_REGISTROD3"), 0);
}

TEST_F(EscritoresTest, OrcamentoSemPafAvisaFaltaDeEstoqueEGravaMesmoAssim) {
    ParametrosDav(0, 0, 1);
    // Free stock is 5 less the 4 blocked, so 1 cannot cover the 3 asked for. Product 000124 has 10
    // free and must stay out of the message.
    Estoque("000123", 5, 4);
    Estoque("000124", 10, 0);
    auto escritor = std::make_shared<TDavOrcamento>(*conexao_);
    auto venda = Venda(2, escritor);
    Item(*venda, "000123", 3);
    Item(*venda, "000124", 3, "CALCA");
    escritor->gravar(*venda);
    // One message lists the short products together, and the save then goes ahead with both lines.
    ASSERT_EQ(mensagens_->shown.size(), 1u);
    EXPECT_EQ(mensagens_->shown[0].text, "Os itens relacionados abaixo não possuem estoque suficiente:\r\r000123-CAMISA");
    EXPECT_EQ(Conta("PEDIDOC"), 1);
    EXPECT_EQ(Conta("PEDIDOI"), 2);
    EXPECT_EQ(Conta("ECF_REGISTROD2") + Conta("ECF_REGISTROD3") + Conta("ECF_REGISTROD4"), 0);
    // A quote neither reserves stock nor writes a mirror of the order.
    EXPECT_EQ(Conta("RESERVASC") + Conta("RESERVASI") + Conta("ESPELHOPEDIDOC"), 0);
    EXPECT_EQ(venda->getIdDavpv().size(), 13u);
}

TEST_F(EscritoresTest, OrcamentoAntigoSaiQuandoODocumentoEhGravado) {
    // Two quotes with the same contents: only 00000007 is linked to the sale, and 00000008 shows
    // that the delete keeps to the linked one.
    for (const char* orc : {"00000007", "00000008"}) {
        const std::string o = orc;
        Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC) VALUES ('001', '" + o + "')");
        Executa("INSERT INTO ORCITEM (CODEMPRESA, CODORC, CODPROD, CODGRADE) VALUES ('001', '" + o + "', '000123', '0000')");
        Executa("INSERT INTO ORCITEMPROMOCAO (CODEMPRESA, CODORC, CODPROD) VALUES ('001', '" + o + "', '000123')");
        Executa("INSERT INTO ORCITENSKIT (CODEMPRESA, CODORC, CODKIT, CODPROD) VALUES ('001', '" + o + "', '1', '000123')");
    }
    auto escritor = std::make_shared<TDav>(*conexao_, nullptr);
    auto venda = Venda(0, escritor);
    venda->vCabecalho->Codorc = "00000007";
    Item(*venda, "000123");
    // Called directly, without saving the sale, so the test covers the removal alone.
    escritor->excluirOrcamentoOrigem(*venda);
    for (const char* tabela : {"ORCCABE", "ORCITEM", "ORCITEMPROMOCAO", "ORCITENSKIT"}) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(Conta(tabela, "CODORC = '00000007'"), 0);
        EXPECT_EQ(Conta(tabela, "CODORC = '00000008'"), 1);
    }
}

TEST_F(EscritoresTest, EscritorOnLineSemNumeroDeDavNaoGravaPagamentos) {
    auto escritor = std::make_shared<TDavOnLine>(*conexao_, nullptr);
    auto venda = Venda(0, escritor);
    venda->vPagamentos->Dinheiro = 10;
    // The payments need a DAV number to belong to, and a sale that has recorded no item has none.
    // The writer raises before any payment row is written.
    EXPECT_EQ(Mensagem([&] { escritor->gravar(*venda); }), "Não há número de DAV na venda.");
    EXPECT_EQ(Conta("DAVPV_DINHEIRO"), 0);

    // Offering an item records header and item at once.
    auto item = std::make_unique<TItem>();
    auto produto = std::make_unique<TProduto>();
    produto->Codprod = "000123";
    produto->Cfopdentrouf = "5102";
    item->SetProduto(std::move(produto));
    item->Quantidade = 1;
    item->PrecoVenda = 10;
    item->Unidade = "UN";
    item->CodGrade = "0000";
    item->Sequencial = 1;
    item->Alterado = true;
    // Goes through the writer and not the sale. Recording the item gives the sale its number,
    // which is why the same gravar call succeeds afterwards.
    ASSERT_TRUE(escritor->adicionarItem(*venda, item));
    EXPECT_TRUE(venda->getGravado());
    EXPECT_EQ(Conta("PEDIDOI"), 1);
    escritor->gravar(*venda);
    EXPECT_EQ(Conta("DAVPV_DINHEIRO", "ID_DAVPV = '" + venda->getIdDavpv() + "'"), 1);
}

TEST_F(EscritoresTest, PagamentosSubstituemOsDoDav) {
    auto escritor = std::make_shared<TDav>(*conexao_, nullptr);
    auto venda = Venda(0, escritor);
    Item(*venda, "000123");
    TPagamentoTicket ticket;
    // The fraction is cut off, not rounded: 2.9 is stored as 2.
    ticket.Quantidade = 2.9;
    ticket.Valorunitario = 10;
    TDavpv_financiamento financiamento;
    financiamento.Valor = 100;
    TDav_encerramento encerramento;
    encerramento.Trocogerado = 5;
    // The sale keeps plain pointers to these locals. They are declared after venda and destroyed
    // before it, so the test clears the pointers before it ends.
    venda->vPagamentos->Ticket = &ticket;
    venda->vPagamentos->Financiamento = &financiamento;
    venda->vPagamentos->Encerramento = &encerramento;
    TColPagamentoDigital digitais;
    digitais.AddNew()->Valor = 7;
    venda->vPagamentos->PagamentosDigitais = &digitais;
    escritor->gravar(*venda);
    const std::string dav = "ID_DAVPV = '" + venda->getIdDavpv() + "'";
    // A digital payment recorded again keeps the identifier the database gave it.
    const int id = digitais.GetItem(0)->Id;
    EXPECT_GT(id, 0);
    EXPECT_EQ(Texto("SELECT QUANTIDADE FROM DAVPV_TICKET WHERE " + dav), "2");
    EXPECT_EQ(Conta("DAV_ENCERRAMENTO", "ID_DAV = '" + venda->getIdDavpv() + "'"), 1);
    // Saving again replaces the payment rows instead of adding to them, so the counts stay at 1.
    escritor->gravar(*venda);
    EXPECT_EQ(Conta("DAVPV_FINANCIAMENTO", dav), 1);
    EXPECT_EQ(digitais.GetItem(0)->Id, id);
    EXPECT_EQ(Conta("PAGAMENTODIGITAL", dav), 1);
    venda->vPagamentos->PagamentosDigitais = nullptr;

    // A value of 0 removes the stored row just as a null pointer does: financing and closing are
    // zeroed, while the ticket is detached.
    financiamento.Valor = 0;
    encerramento.Trocogerado = 0;
    venda->vPagamentos->Ticket = nullptr;
    escritor->gravar(*venda);
    EXPECT_EQ(Conta("DAVPV_FINANCIAMENTO", dav) + Conta("DAVPV_TICKET", dav), 0);
    EXPECT_EQ(Conta("DAV_ENCERRAMENTO"), 0);
    venda->vPagamentos->Financiamento = nullptr;
    venda->vPagamentos->Encerramento = nullptr;
}

TEST_F(EscritoresTest, DocumentoImportado92SoReservaAQuantidadeQueOsLotesNaoCobrem) {
    Executa("INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, QUANTIDADE, QTDEBAIXADA) "
            "VALUES ('001', '01', '000001', 'NF1', '000123', 'L1', 10, 2)");
    Estoque("000123", 5);
    Estoque("000124", 5);
    TDav escritor(*conexao_, nullptr);
    auto venda = Venda(0, nullptr);
    TItem& lote = Item(*venda, "000123", 2);
    // Item() sets stock type 2. Type 0 makes this line draw on the lot above, which has 10 less 2,
    // or 8, left.
    lote.GetProduto()->SetTipoEstoque(0);
    TItem& simples = Item(*venda, "000124", 1);
    // 0 means the lots cover the quantity and 1 means they do not. Without the imported type "92"
    // the answer is 1 whatever the lots hold.
    EXPECT_EQ(escritor.verificarLoteSerie(lote, *venda), 1);  // not imported
    venda->vCabecalho->Tipopedidoimportado = "92";
    // Lots free 8 less the grid's free 5: 3 cover 2 but not 4.
    EXPECT_EQ(escritor.verificarLoteSerie(lote, *venda), 0);
    lote.Quantidade = 4;
    EXPECT_EQ(escritor.verificarLoteSerie(lote, *venda), 1);
    // Neither lots nor serials: the figure starts from 0.
    EXPECT_EQ(escritor.verificarLoteSerie(simples, *venda), 1);
}

// Adds billed sales to the writer tests.
class FaturadoTest : public EscritoresTest {
protected:
    // The writer is handed back through the parameter so the test can call it by its own type,
    // while the sale shares ownership of it.
    std::unique_ptr<TVenda> Faturada(std::shared_ptr<TDavFaturado>& escritor) {
        escritor = std::make_shared<TDavFaturado>(*conexao_);
        auto venda = Venda(10, escritor);
        // Set separately from type 10, which alone is not relied on here to mark the sale as
        // billed.
        venda->vDAVFaturado = true;
        return venda;
    }
};

TEST_F(FaturadoTest, EstoqueCurtoAlemDaToleranciaImpedeAGravacao) {
    ParametrosDav(0, 3, 2);  // checked at billing, refusing
    Estoque("000123", 1);
    Estoque("000124", 1);
    std::shared_ptr<TDavFaturado> escritor;
    auto venda = Faturada(escritor);
    // With 1 in stock this line is over by 0.0002 and is reported, while the next is over by
    // 0.00005 and passes. The tolerance lies between the two.
    Item(*venda, "000123", 1.0002);
    Item(*venda, "000124", 1.00005, "CALCA");
    EXPECT_EQ(Mensagem([&] { escritor->gravar(*venda); }), "Os itens abaixo não possuem estoque suficiente:\r000123-CAMISA");
    // The refusal comes with nothing written, so the same sale can be saved once the item is
    // released.
    EXPECT_EQ(Conta("PEDIDOC"), 0);

    // One item released by a superior's password: the whole sale skips the check.
    venda->vItens->GetItem(1)->LibProdComSenhaAlcada = 1;
    escritor->gravar(*venda);
    EXPECT_EQ(Conta("PEDIDOC"), 1);
    EXPECT_EQ(Conta("PEDIDOI"), 2);
}

TEST_F(FaturadoTest, VezesImpressoSobreviveAGravacaoEAFalha) {
    ParametrosDav(2, 1, 1);
    std::shared_ptr<TDavFaturado> escritor;
    auto venda = Faturada(escritor);
    Item(*venda, "000123");
    escritor->gravar(*venda);
    // Changes the count behind the sale's back. The sale object does not know about the 3, so the
    // next save must not overwrite it.
    Executa("UPDATE PEDIDOC SET VEZESIMPRESSO = 3");
    venda->vItens->GetItem(0)->Alterado = true;
    venda->vItens->GetItem(0)->Status = tsAlterado;
    escritor->gravar(*venda);
    EXPECT_EQ(Texto("SELECT VEZESIMPRESSO FROM PEDIDOC"), "3");
    EXPECT_EQ(Conta("DAVPV_CREDITO"), 0);

    // A failing save keeps the count.
    Item(*venda, "000000000000000000000123");
    EXPECT_THROW(escritor->gravar(*venda), plat::Exception);
    EXPECT_EQ(Texto("SELECT VEZESIMPRESSO FROM PEDIDOC"), "3");
    // The line that failed is undone, and the one saved earlier remains.
    EXPECT_EQ(Conta("PEDIDOI"), 1);
}

TEST_F(FaturadoTest, BaseDeSubdivisaoReservaSeusComponentes) {
    ParametrosDav(0, 1, 1);  // reserve at save, no stock check
    // Product 000123 is split into 25 percent of 000124 and 75 percent of 000125. Only the
    // components are given stock.
    Executa("INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('000123', '000124', 25)");
    Executa("INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('000123', '000125', 75)");
    Estoque("000124", 100);
    Estoque("000125", 100);
    std::shared_ptr<TDavFaturado> escritor;
    auto venda = Faturada(escritor);
    // The stock business object writes a billed DAV's reservation rows when the sale's
    // parameters test stock at reservation.
    venda->vParametrosDav = std::make_unique<TParamdav>();
    venda->vParametrosDav->AcaoAoValidarEstoque = 1;
    Item(*venda, "000123", 4);
    escritor->gravar(*venda);
    // The base product itself is not reserved. A quantity of 4 becomes 4 x 0.25 = 1 of the first
    // component and 4 x 0.75 = 3 of the second.
    EXPECT_EQ(Conta("RESERVASI", "CODPROD = '000123'"), 0);
    EXPECT_EQ(Texto("SELECT QUANTIDADE FROM RESERVASI WHERE CODPROD = '000124'"), "1");
    EXPECT_EQ(Texto("SELECT QUANTIDADE FROM RESERVASI WHERE CODPROD = '000125'"), "3");
    // The reservation is logged once for the sale's line, although it produced two component rows.
    EXPECT_EQ(Conta("MOVLOG", "OBSERVACAO STARTING WITH 'Reserva efetuada, item '"), 1);
}

} // namespace
