/*
 * Saves sales through a TDav writer and checks what reaches the database: order numbering, the
 * MOVLOG trail, item rows and payments, both on success and after a failure. A test builds a sale
 * with Venda(), adds lines with Item() and passes the sale to gravar, which writes the rows and
 * also updates the sale's own number and flags. Repeated saves of one sale show how the writer
 * tells a first save from an update. The last two tests work directly on TVendaBO's number
 * generators and on resetting a TVenda.
 */
#include <gtest/gtest.h>

#include "dav/davpv.h"
#include "dav-documents/escritores/dav.h"
#include "dav-documents/escritores/vendabo.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "pos-model/item.h"
#include "records/cadastros.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/sessao.h"

namespace {

using mvtest::DavFixture;

class DavEscritorTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "MARIA";
        // This has to follow the base SetUp, which forgets the session. The name turns up later in
        // USADOPOR and in the log text.
        TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
        Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000123', 'CAMISA')");
        escritor_ = std::make_shared<TDav>(*conexao_, nullptr);
    }

    std::unique_ptr<TVenda> Venda() {
        auto venda = std::make_unique<TVenda>(0, escritor_);
        TPedidoc& p = *venda->vCabecalho;
        p.Codempresa = "001";
        p.GetFiliais()->Codempresa = "001";
        p.GetFiliais()->Estado = "SP";
        p.Tipopedido = "55";
        p.Datapedido = plat::Date();
        p.GetCliente()->Codcliente = "000010";
        p.GetCliente()->Estado = "SP";
        return venda;
    }
    TItem& Item(TVenda& venda, const std::string& codProd = "000123", double quantidade = 1) {
        auto produto = std::make_unique<TProduto>();
        produto->Codprod = codProd;
        produto->Cfopdentrouf = "5102";
        produto->SetTipoEstoque(2);
        auto item = std::make_unique<TItem>();
        item->Sequencial = venda.vItens->Count() + 1;
        item->Quantidade = quantidade;
        item->PrecoVenda = 10;
        item->Unidade = "UN";
        item->CodGrade = "0000";
        // Marks the line as one to be written. A save clears the flag, so a test that changes a
        // line afterwards sets it again.
        item->Alterado = true;
        item->SetProduto(std::move(produto));
        // The sale takes ownership; the reference lets a test alter the line between saves and is
        // good only while the sale keeps it.
        return *venda.adicionarItem(std::move(item));
    }
    std::vector<std::string> Movlog() {
        std::vector<std::string> linhas;
        plat::db::Query q(*conexao_);
        // MOVLOG is read in the order of RDB$DB_KEY, Firebird's record position, which these tests
        // take as the order of writing.
        q.SetSQL("SELECT OBSERVACAO FROM MOVLOG ORDER BY RDB$DB_KEY");
        q.Open();
        for (; !q.Eof(); q.Next()) linhas.push_back(q.Fields(0).AsString());
        return linhas;
    }
    static std::string Ano() { return plat::FormatDateTime("yyyy", plat::Date()); }

    std::shared_ptr<TDav> escritor_;
};

TEST_F(DavEscritorTest, PrimeiraGravacaoNumeraEAuditaESegundaAtualiza) {
    // The next value is then 42, which the DAV number shows as the year followed by nine digits.
    Executa("SET GENERATOR GEN_DAV001 TO 41");
    auto venda = Venda();
    Item(*venda);
    Item(*venda);
    escritor_->gravar(*venda);

    EXPECT_EQ(venda->getIdDavpv(), Ano() + "000000042");
    EXPECT_EQ(Texto("SELECT ID_DAVPV FROM PEDIDOC"), Ano() + "000000042");
    EXPECT_EQ(Texto("SELECT USADOPOR FROM PEDIDOC"), "MARIA");
    EXPECT_EQ(Conta("PEDIDOI"), 2);
    EXPECT_TRUE(venda->getGravado());
    EXPECT_FALSE(venda->vItens->GetItem(0)->Alterado);
    const std::string cod = venda->getCodPedido();
    ASSERT_EQ(cod.size(), 8u);
    auto log = Movlog();
    // Two opening entries, two for the items and a closing one. The first carries no order code
    // because none has been assigned yet.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "Iniciando gravação/atualização do pedido");
    EXPECT_EQ(log[1], "Iniciando gravação do pedido.");
    EXPECT_EQ(log[2].rfind("Inserção do item ", 0), 0u);
    EXPECT_EQ(log[4], "Finalizando operação." + cod);

    escritor_->gravar(*venda);
    log = Movlog();
    // Only three entries are added this time: no item is marked as changed, so no item entry
    // appears.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[5], "Iniciando gravação/atualização do pedido" + cod);
    EXPECT_EQ(log[6], "Pedido já gravado anteriormente, atualizando-o.MARIA");
    EXPECT_EQ(Conta("PEDIDOC"), 1);
    EXPECT_EQ(venda->getIdDavpv(), Ano() + "000000042");
    EXPECT_EQ(Conta("ECF_REGISTROD2", "NUMDAV = '" + venda->getIdDavpv() + "'"), 1);
}

TEST_F(DavEscritorTest, FalhaNoSegundoItemDesfazTudoEDevolveANumeracao) {
    auto venda = Venda();
    Item(*venda);
    Item(*venda, "000000000000000000000123");  // wider than the column: the insert fails
    std::string codigo;
    // Catches the order code in the middle of the save, because a failed save blanks it on the
    // sale before the test could read it.
    venda->vAoGravarCabecalho = [&] { codigo = venda->getCodPedido(); };
    EXPECT_THROW(escritor_->gravar(*venda), plat::Exception);
    EXPECT_EQ(Conta("PEDIDOC"), 0);
    EXPECT_EQ(Conta("PEDIDOI"), 0);
    EXPECT_EQ(venda->getIdDavpv(), "");
    EXPECT_EQ(venda->getCodPedido(), "");
    EXPECT_FALSE(venda->getGravado());
    auto log = Movlog();
    // These two entries outlive the rollback, and the exception entry quotes the code that was
    // given up.
    ASSERT_EQ(log.size(), 2u);
    ASSERT_EQ(codigo.size(), 8u);
    EXPECT_EQ(log[1], "Exceção na gravação/atualização do pedido " + codigo);
}

TEST_F(DavEscritorTest, ItemCanceladoSaiDoPedidoEPagamentosSaoRegravados) {
    auto venda = Venda();
    Item(*venda);
    TItem& segundo = Item(*venda);
    TColDavpv_cartao cartoes;
    venda->vPagamentos->Dinheiro = 5;
    escritor_->gravar(*venda);
    EXPECT_EQ(Conta("DAVPV_DINHEIRO"), 1);

    segundo.Status = tsCancelado;
    segundo.Alterado = true;
    // Payments are replaced at each save here: cash set to 0 loses its row, and the card gets one.
    venda->vPagamentos->Dinheiro = 0;
    auto cartao = std::make_unique<TDavpv_cartao>();
    cartao->Vlrcartao = 10;
    cartoes.Adopt(std::move(cartao));
    venda->vPagamentos->Cartoes = &cartoes;
    escritor_->gravar(*venda);
    EXPECT_EQ(Conta("PEDIDOI"), 1);
    EXPECT_EQ(Conta("DAVPV_DINHEIRO"), 0);
    EXPECT_EQ(Conta("DAVPV_CARTAO", "ID_DAVPV = '" + venda->getIdDavpv() + "'"), 1);
    // cartoes is declared after venda and so is destroyed first; clearing the pointer keeps the
    // sale from holding a dead list.
    venda->vPagamentos->Cartoes = nullptr;
}

TEST_F(DavEscritorTest, GeradorReiniciaNoMaximoMenosNoDavFaturado) {
    TVendaBO bo(*conexao_);
    Executa("SET GENERATOR GEN_DAV001 TO 999999998");
    EXPECT_EQ(bo.getNumeroGenerator("001", 10), "999999999");
    // Type 10 runs on past nine digits, while type 0 below starts again at 000000001 from the same
    // generator position.
    EXPECT_EQ(bo.getNumeroGenerator("001", 10), "1000000000");
    Executa("SET GENERATOR GEN_DAV001 TO 999999998");
    EXPECT_EQ(bo.getNumeroGenerator("001", 0), "999999999");
    EXPECT_EQ(bo.getNumeroGenerator("001", 0), "000000001");
    Executa("SET GENERATOR GEN_PREVENDA001 TO 41");
    // Type 1 draws on a generator of its own and pads to ten digits.
    EXPECT_EQ(bo.getNumeroGenerator("001", 1), "0000000042");
    // The branch code becomes part of the generator's name, so one with a stray character must
    // raise.
    EXPECT_THROW(bo.getNumeroGenerator("001;", 0), plat::Exception);
}

TEST_F(DavEscritorTest, VendaReiniciadaVoltaAoEstadoInicial) {
    TVenda venda(10, nullptr);
    EXPECT_EQ(venda.vCabecalho->Tipodocto, "55");
    venda.vGravado = true;
    venda.vObservacao = "x";
    venda.inicializar(0);
    EXPECT_FALSE(venda.vGravado);
    EXPECT_EQ(venda.vObservacao, "");
    // The sale was built as type 10, which gave it "55"; resetting to type 0 must not leave that
    // behind.
    EXPECT_NE(venda.vCabecalho->Tipodocto, "55");
    EXPECT_EQ(venda.vTipoVenda, nullptr);
    // A reset leaves these parts present, so the sale can be filled again at once.
    EXPECT_TRUE(venda.vPagamentos && venda.vFretes && venda.vDocumentosKit && venda.vItens);
}

} // namespace
