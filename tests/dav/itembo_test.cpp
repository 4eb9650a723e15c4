/*
 * Tests how a sale item in memory becomes a PEDIDOI line, how that line and the item's free
 * description are written, and how a commission is chosen from discount bands. The item tests pass
 * an item of a small sale to prepararItem and give the resulting line to gravar, alterar and
 * excluir, then read the tables back. TItemBO keeps the connection and branch of its first call.
 * The commission tests set up three bands and reach them either through a sale item or with a
 * discount given directly.
 */
#include <gtest/gtest.h>

#include "dav/comissaoescalonada.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/venda.h"
#include "davfixture.h"
#include "platform/base/exception.h"
#include "pos-model/item.h"
#include "pos-records/products/compprod.h"
#include "pos-records/tax/imposto.h"
#include "records/cadastros.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"

namespace {

using mvtest::DavFixture;

class ItemBOTest : public DavFixture {
protected:
    // A DAV 00000777 of branch 001 (state SP) for customer 000010 of the given state.
    std::unique_ptr<TVenda> Venda(const std::string& estadoCliente) {
        auto venda = std::make_unique<TVenda>();
        TPedidoc& p = *venda->vCabecalho;
        p.Codempresa = "001";
        p.GetFiliais()->Codempresa = "001";
        // Compared with the customer's state to pick the CFOP: SP to SP takes the product's 5102,
        // SP to RJ its 6102.
        p.GetFiliais()->Estado = "SP";
        p.Tipopedido = "55";
        p.Codpedido = "00000777";
        p.GetCliente()->Codcliente = "000010";
        p.GetCliente()->Estado = estadoCliente;
        p.GetTipovenda()->Codtvenda = "01";
        return venda;
    }
    TItem& Item(TVenda& venda, double quantidade, double preco, double desconto, int tipoEstoque = 2) {
        auto produto = std::make_unique<TProduto>();
        produto->Codprod = "000123";
        produto->Cfopdentrouf = "5102";
        produto->Cfopforauf = "6102";
        // Differs from the sale price of 10 used in the tests, so a line shows which of the two it
        // took as table price.
        produto->Preco = 12;
        produto->SetTipoEstoque(static_cast<std::uint8_t>(tipoEstoque));
        auto item = std::make_unique<TItem>();
        item->IdItem = 40;
        item->Sequencial = 1;
        item->Quantidade = quantidade;
        item->PrecoVenda = preco;
        item->Desconto = desconto;
        // A surcharge for each unit, so it enters the total multiplied by the quantity.
        item->Acrescimo = 1;
        item->Unidade = "UN";
        // Never the expected grade: type 2 gives 0000 and type 3 takes the code of the stock
        // variation, so 0007 on a line would mean that the wrong source was read.
        item->CodGrade = "0007";
        item->SetProduto(std::move(produto));
        return *venda.adicionarItem(std::move(item));
    }
    TItemBO& Bo() { return TItemBO::getInstancia(*conexao_, "001"); }
};

TEST_F(ItemBOTest, PreparaLinhaDoItem) {
    auto venda = Venda("SP");
    TItem& item = Item(*venda, 2, 10, 0.5);
    item.Impostos = std::make_unique<TImposto>();
    // Must lose to the product's 5102, because the taxes' CFOP is used only when the product has
    // none.
    item.Impostos->CFOP = "5405";
    item.Impostos->ICMS->CST = "060";
    item.Impostos->ICMS->FCPST->Aliquota = 2;
    item.Impostos->PIS->CST = "01";
    item.TemICMSDesonerado = true;
    auto linha = Bo().prepararItem(item);
    EXPECT_EQ(linha->GetProduto(), item.GetProduto());
    // The line borrows the item's product without owning it, so the item has to outlive the line.
    EXPECT_FALSE(linha->ProdutoProprio());
    EXPECT_EQ(linha->Codempresa, "001");
    EXPECT_EQ(linha->Codcliente, "000010");
    EXPECT_EQ(linha->Cfop, "5102");
    EXPECT_EQ(linha->Codgrade, "0000");
    // Surcharge and discount both count per unit: 20 + 2 - 1 = 21.
    EXPECT_DOUBLE_EQ(linha->Totalitem, 2 * 10 + 2 * 1 - 2 * 0.5);
    EXPECT_DOUBLE_EQ(linha->Precotabela, 12);
    EXPECT_EQ(linha->Codtvenda, "01");
    EXPECT_EQ(linha->Codtribut, "060");
    EXPECT_DOUBLE_EQ(linha->AliqFCPST, 2);
    EXPECT_EQ(linha->Cstpis, "01");
    EXPECT_EQ(linha->Icmsdesonerado, 1);
    EXPECT_EQ(linha->Id_Item, 40);
    linha.reset();
    EXPECT_EQ(item.GetProduto()->Codprod, "000123");  // still the item's

    auto outroEstado = Venda("RJ");
    TItem& grade = Item(*outroEstado, 1, 10, 0, 3);
    auto variacao = std::make_unique<TCompprod>();
    variacao->Codgrade = "0005";
    grade.SetEstoqueVariacao(std::move(variacao));
    auto linhaGrade = Bo().prepararItem(grade);
    EXPECT_EQ(linhaGrade->Cfop, "6102");
    EXPECT_EQ(linhaGrade->Codgrade, "0005");
}

TEST_F(ItemBOTest, ItemComImpostosECfopVazioTomaODosImpostos) {
    auto venda = Venda("SP");
    TItem& item = Item(*venda, 1, 10, 0);
    // With the in-state CFOP empty, the one from the taxes fills the gap.
    item.GetProduto()->Cfopdentrouf.clear();
    item.Impostos = std::make_unique<TImposto>();
    item.Impostos->CFOP = "5405";
    EXPECT_EQ(Bo().prepararItem(item)->Cfop, "5405");
}

TEST_F(ItemBOTest, PrimeiraChamadaFixaConexaoEFilial) {
    TItemBO& primeiro = Bo();
    auto outra = banco_.Connect();
    // The same object comes back, and the other connection and branch 002 are ignored.
    EXPECT_EQ(&TItemBO::getInstancia(*outra, "002"), &primeiro);
    EXPECT_EQ(primeiro.CodEmpresa(), "001");
}

TEST_F(ItemBOTest, GravarGastaOIdMesmoQuandoAInsercaoFalha) {
    Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000123', 'CAMISA')");
    auto venda = Venda("SP");
    TItem& item = Item(*venda, 1, 10, 0);
    auto ruim = Bo().prepararItem(item);
    // Makes the insert fail in the database, after the line has been prepared normally.
    ruim->Codempresa = "0001";  // wider than the column
    EXPECT_THROW(Bo().gravar(*ruim), plat::Exception);
    // Read after the failure: the id held by the failed line must not turn up on the next one.
    const int primeiro = ruim->Id_Item;
    auto boa = Bo().prepararItem(item);
    EXPECT_EQ(Bo().gravar(*boa), 0);
    EXPECT_NE(boa->Id_Item, primeiro);
    EXPECT_EQ(Conta("PEDIDOI"), 1);
    boa->Precounit = 11;
    Bo().alterar(*boa);
    EXPECT_EQ(Texto("SELECT PRECOUNIT FROM PEDIDOI"), "11");
    boa->Sequencia = 9;  // no such line: nothing is written
    Bo().alterar(*boa);
    EXPECT_EQ(Texto("SELECT SEQUENCIA FROM PEDIDOI"), "1");
    boa->Sequencia = 1;
    Bo().excluir(*boa);
    EXPECT_EQ(Conta("PEDIDOI"), 0);
}

TEST_F(ItemBOTest, DescricaoLivrePorSituacaoDoItem) {
    auto venda = Venda("SP");
    TItem& item = Item(*venda, 1, 10, 0);
    // Longer than the 50 characters of LINHA1, to show that the text is cut there instead of
    // making the write fail.
    item.DescricaoLivre = std::string(60, 'X');
    // Without a header there is no document to file the text under, so the call answers false.
    EXPECT_FALSE(Bo().gravarDescricaoLivre(nullptr, &item));
    item.Status = tsAlterado;
    EXPECT_TRUE(Bo().gravarDescricaoLivre(venda->vCabecalho.get(), &item));
    EXPECT_EQ(Texto("SELECT CHAR_LENGTH(LINHA1) FROM PRDNCAD"), "50");
    // Writing again replaces the stored text, so DESCLIVRE now holds the new value.
    item.DescricaoLivre = "OUTRA";
    EXPECT_TRUE(Bo().gravarDescricaoLivre(venda->vCabecalho.get(), &item));
    EXPECT_EQ(Texto("SELECT DESCLIVRE FROM PRDNCAD"), "OUTRA");
    // An item in this state is left alone, while a cancelled one has its description deleted.
    item.Status = tsNenhum;
    EXPECT_FALSE(Bo().gravarDescricaoLivre(venda->vCabecalho.get(), &item));
    item.Status = tsCancelado;
    EXPECT_TRUE(Bo().gravarDescricaoLivre(venda->vCabecalho.get(), &item));
    EXPECT_EQ(Conta("PRDNCAD"), 0);
}

TEST_F(ItemBOTest, SituacaoTributaria) {
    Executa("INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('040', '1')");
    Executa("INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('041', '0')");
    struct Caso {
        const char* tipo;
        const char* substrib;
        double aliquota;
        const char* cst;
        const char* letra;
    };
    // The first rule that fits decides. Type S gives S even with substitution, then substitution
    // gives F, then a rate above 0 gives T even for CST 040. Only with a rate of 0 does the CST
    // table count: ISENTOOUTRAS 1 gives N, while 0, an unknown code or an empty one gives I.
    for (const Caso& c : {Caso{"S", "S", 18, "", "S"}, Caso{"P", "S", 18, "", "F"}, Caso{"P", "N", 18, "040", "T"},
                          Caso{"P", "N", 0, "040", "N"}, Caso{"P", "N", 0, "041", "I"}, Caso{"P", "N", 0, "090", "I"},
                          Caso{"P", "N", 0, "", "I"}}) {
        TProduto p;
        p.Tipoprod = c.tipo;
        p.Substrib = c.substrib;
        p.Aliqicmsreg00 = c.aliquota;
        p.Codtribut00 = c.cst;
        EXPECT_EQ(Bo().situacaoTributaria(p), c.letra) << c.cst;
    }
}

class ComissaoTest : public DavFixture {
protected:
    void SetUp() override {
        DavFixture::SetUp();
        // The bands run from 0 to 5, 5.01 to 10 and 10.01 to 100 and pay 3, 2 and 1. Both ends are
        // included, and the steps of 0.01 leave small gaps between them.
        Executa("INSERT INTO CAD_COMISSAO_ESCALONADA VALUES (1, 1, 0, 5, 3)");
        Executa("INSERT INTO CAD_COMISSAO_ESCALONADA VALUES (2, 1, 5.01, 10, 2)");
        Executa("INSERT INTO CAD_COMISSAO_ESCALONADA VALUES (3, 1, 10.01, 100, 1)");
        Executa("INSERT INTO PARAFAT (TIPO_COMISSAO_ESCALONADA) VALUES (1)");
    }
    TComissaoEscalonadaController& C() { return TComissaoEscalonadaController::getInstancia(); }
};

TEST_F(ComissaoTest, PorDescontoDoItem) {
    auto venda = std::make_unique<TVenda>();
    auto item = std::make_unique<TItem>();
    item->Quantidade = 1;
    item->PrecoVenda = 100;
    // 8 off a price of 100 is 8 %, which falls in the second band.
    item->Desconto = 8;
    item->SetProduto(std::make_unique<TProduto>());
    TItem& i = *venda->adicionarItem(std::move(item));
    EXPECT_DOUBLE_EQ(C().retornarComissaoItem(i), 2);
    i.Desconto = 0;
    EXPECT_DOUBLE_EQ(C().retornarComissaoItem(i), 3);
    // The header's discount counts by the item's share.
    venda->vCabecalho->Descontovlr = 12;
    EXPECT_DOUBLE_EQ(C().retornarComissaoItem(i), 1);
}

TEST_F(ComissaoTest, FaixasEAcrescimo) {
    struct Caso {
        double desconto, comissao;
    };
    // Covers both ends of a band, the gap at 5.005 and values outside the bands; whatever no band
    // covers pays 0 instead of taking the nearest one.
    for (const Caso& c : {Caso{0, 3}, Caso{5, 3}, Caso{5.005, 0}, Caso{5.01, 2}, Caso{10, 2}, Caso{100, 1},
                          Caso{-0.05, 0}, Caso{101, 0}})
        EXPECT_DOUBLE_EQ(C().retornarComissaoPorDesconto(tcePorDescontoConcedido, nullptr, c.desconto), c.comissao)
            << c.desconto;
    Executa("DROP TABLE CAD_COMISSAO_ESCALONADA");
    // A negative discount is answered before the table is read, so the dropped table does no harm
    // here, while the discount of 1 below needs it and throws.
    EXPECT_DOUBLE_EQ(C().retornarComissaoPorDesconto(tcePorDescontoConcedido, nullptr, -0.2), 0);
    EXPECT_THROW(C().retornarComissaoPorDesconto(tcePorDescontoConcedido, nullptr, 1), plat::Exception);
}

TEST_F(ComissaoTest, RateioSemMercadoriasEZero) {
    auto venda = std::make_unique<TVenda>();
    auto servico = std::make_unique<TProduto>();
    // Services do not count as goods, and neither does the cancelled item below, so the sale has
    // nothing to share a header discount over.
    servico->Tipoprod = "S";
    auto item = std::make_unique<TItem>();
    item->Quantidade = 1;
    item->PrecoVenda = 50;
    item->SetProduto(std::move(servico));
    TItem& s = *venda->adicionarItem(std::move(item));
    auto cancelado = std::make_unique<TItem>();
    cancelado->Quantidade = 1;
    cancelado->PrecoVenda = 50;
    cancelado->Status = tsCancelado;
    cancelado->SetProduto(std::make_unique<TProduto>());
    venda->adicionarItem(std::move(cancelado));
    // With a goods total of zero the share is 0 rather than the result of a division by zero.
    EXPECT_DOUBLE_EQ(C().percentualRateio(s), 0);
}

} // namespace
