/*
 * Tests the closing of a coupon: splitting a receivable into instalments, payment totals and
 * names, spreading a discount over the stored lines, the wholesale rule lookup and turning a
 * product line into a sale item. The fixtures build on each other: Cupom installs a stub data
 * module and a till, and Rateio adds a connection and helpers for the stored rows and the product
 * list. An apportionment test sets up the rows and their counterpart in memory, runs the split
 * through TCupomBO, and reads TOTALRATEADO back from the table.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "dav/pedidoc.h"
#include "dav/venda.h"
#include "platform/db/db.h"
#include "sale/convert.h"
#include "sale/cupombo.h"
#include "sale/descontoatacadodao.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/item.h"
#include "pos-model/produto.h"
#include "pos-records/documents/vendpdv.h"
#include "records/filiais.h"
#include "stock-products/descontoatacado.h"
#include "posdata-interface/dmpdvfisc.h"
#include "support/posdata.h"

namespace {

// The data module as the closing sees it.
class DmTeste : public TDmPdvFisc {
public:
    int pedidosOrdem = 0;
    // Each call gives a new number, 100 and then 200, so a caller that asks twice instead of
    // keeping the first answer is noticed.
    int ProximaOrdemLiqReceber() override { return ++pedidosOrdem * 100; }
    int ProximaSequenciaEnceliq() override { return 7; }
    std::unique_ptr<TTipoOperacao> BuscaTipoOperacao(const std::string& CodOper) override {
        auto t = std::make_unique<TTipoOperacao>();
        t->CodOper = CodOper;
        return t;
    }
};

class Cupom : public ::testing::Test {
protected:
    void SetUp() override {
        auto dm = std::make_unique<DmTeste>();
        // Taken before the move: ownership passes to DefineDmPdvFisc, and dm_ is only a view of
        // the stub while it is installed.
        dm_ = dm.get();
        DefineDmPdvFisc(std::move(dm));
    }
    void TearDown() override { DefineDmPdvFisc(nullptr); }
    mvtest::TTillFixture till_;
    DmTeste* dm_ = nullptr;
};

std::vector<double> Valores(const TColParcelas& p) {
    std::vector<double> v;
    for (int i = 0; i < p.Count(); ++i) v.push_back(p.GetItem(i)->ValorParc);
    return v;
}

} // namespace

TEST_F(Cupom, ParcelasDividemEArredondam) {
    TReceber r;
    r.ValorTotal = 100;
    r.CondPag->SetPrazo(1, 30);
    r.CondPag->SetPrazo(2, 60);
    r.CondPag->SetPrazo(3, 90);
    // 100 / 3 gives 33.33 twice and the last instalment takes what is left, 100 - 66.66 = 33.34,
    // so the sum stays exact.
    r.GeraParcelas();
    EXPECT_EQ(Valores(*r.Parcelas), (std::vector<double>{33.33, 33.33, 33.34}));
    EXPECT_EQ(r.Parcelas->GetItem(0)->Vencimento, "19/06/2026");  // movement 20/05/26 + 30

    r.ValorTotal = 10;
    r.CondPag->SetPercent(1, 50);
    r.CondPag->SetPercent(2, 30);
    r.CondPag->SetPercent(3, 20);
    // Percentages replace the equal split: 50, 30 and 20 percent of 10. The object is used again
    // and still ends with three entries, so a new run must not add to the old instalments.
    r.GeraParcelas();
    EXPECT_EQ(Valores(*r.Parcelas), (std::vector<double>{5.00, 3.00, 2.00}));
}

TEST_F(Cupom, VencimentoEmDiaFixo) {
    TReceber r;
    r.ValorTotal = 50;
    r.CondPag->VencerNoDia = 10;
    till_.Dispositivo->DataMovimento = "10/05/26";
    // The movement date is already the 10th, so the instalment goes to the 10th of the next month
    // and not to the same day.
    r.GeraParcelas();
    ASSERT_EQ(r.Parcelas->Count(), 1);
    EXPECT_EQ(r.Parcelas->GetItem(0)->Vencimento, "10/06/2026");

    // Day 31 in a 30-day month: the term keeps 30 for its later instalments.
    r.CondPag->VencerNoDia = 31;
    r.CondPag->NumParcelas = 2;
    // June has no day 31, so the first instalment falls on 30/06, still ahead of the sale on
    // 05/06. As the term itself is changed to 30, the second is 30/07 and not 31/07.
    r.CondPag->IntervaloDiasParcelas = 30;
    till_.Dispositivo->DataMovimento = "05/06/26";
    r.GeraParcelas();
    EXPECT_EQ(r.CondPag->VencerNoDia, 30);
    EXPECT_EQ(r.Parcelas->GetItem(0)->Vencimento, "30/06/2026");
    EXPECT_EQ(r.Parcelas->GetItem(1)->Vencimento, "30/07/2026");

    TConvenio c;
    c.ValorTotal = 12.345;
    // The date is still 05/06 from above, so a due day equal to it moves on to 05/07.
    c.DiaVencimento = 5;
    c.GeraParcelas();
    EXPECT_EQ(c.Parcelas->GetItem(0)->Vencimento, "05/07/2026");
    EXPECT_DOUBLE_EQ(c.Parcelas->GetItem(0)->ValorParc, 12.35);
}

TEST_F(Cupom, EncerramentoPagamentosECaches) {
    TEncerramento e;
    ASSERT_NE(e.TipoOperacao, nullptr);
    e.VlrDinheiro = 50;
    e.VlrTroco = 5;
    // The change is added to the cash here, 50 + 5, not taken off.
    EXPECT_DOUBLE_EQ(e.GetTotalPagamentos(), 55);
    EXPECT_EQ(e.GetOrdemLiqReceber(), 100);
    // The second call returns the kept 100; the stub would have answered 200.
    EXPECT_EQ(e.GetOrdemLiqReceber(), 100);
    EXPECT_EQ(dm_->pedidosOrdem, 1);
    EXPECT_EQ(e.GetSequenciaEnceliq(), 7);
    EXPECT_EQ(e.GetCodDav(), "");
    e.Pedido->CodPedido = "000123";
    e.Pedido->CodEmpresa = "01";
    EXPECT_EQ(e.GetCodDav(), "000123");
    EXPECT_EQ(e.GetCodEmpresaDav(), "01");
    e.Cartoes->Add(new TCartao)->ValorTotal = 10;
    e.Cartoes->Add(new TCartao)->ValorTotal = 5;
    EXPECT_DOUBLE_EQ(e.Cartoes->GetTotal(), 15);
}

TEST_F(Cupom, NomesDaFormaDePagamento) {
    TNomesFormaPagamento& n = till_.Dispositivo->NomesFormaPagamento;
    n.Geral = "Geral";
    n.Credito = "Credito";
    n.Convenio = "Convenio";
    n.Administradora = "Adm";
    TCartao cartao;
    EXPECT_EQ(cartao.GetNomeFormaPagamento(), "Credito");
    cartao.Debito = true;
    // No debit name was set above, so a debit card falls back to the general name, whereas
    // TConvenio below falls back to the administrator's.
    EXPECT_EQ(cartao.GetNomeFormaPagamento(), "Geral");
    TConvenio conv;
    EXPECT_EQ(conv.GetNomeFormaPagamento(), "Convenio");
    conv.CartaoDebito = true;
    EXPECT_EQ(conv.GetNomeFormaPagamento(), "Adm");  // no debit name: the administrator's
    // With this parameter on, the record's own Nome wins over the configured names.
    till_.Params->UsarNomeAdmNaFormaPagto = true;
    conv.Nome = "REDE X";
    EXPECT_EQ(conv.GetNomeFormaPagamento(), "REDE X");
}

// ---- Apportionment on a real database -------------------------------------------------------

namespace {

class Rateio : public Cupom {
protected:
    void SetUp() override {
        Cupom::SetUp();
        conexao_ = till_.Banco().Connect();
    }
    void TearDown() override {
        conexao_->Close();
        Cupom::TearDown();
    }
    // The row starts with VALORICMS 1 while Produto gives 2, so a test can see that the closing
    // wrote the new value. Company, till and coupon are fixed, which means one coupon per test.
    void Linha(int item, double total, const std::string& aliq = "T01", const std::string& cancelado = "N",
               double rateado = 0) {
        plat::db::Query q(*conexao_);
        q.SetSQL("INSERT INTO VENDPDV (CODPROD, CODEMPRESA, PDV, CUPOM, ITEM, CODGRADE, ID_ITEM, CODALIQICMS, "
                 "TOTALITEMIMPRESSORA, TOTALRATEADO, CANCELADO, VALORICMS, QUANTIDADE, DESCRICAO) VALUES (:P, '01', "
                 "'0001', '000123', :ITEM, '0000', :ID, :A, :T, :R, :C, 1, 7, 'X')");
        q.ParamByName("P").AsString("P" + std::to_string(item));
        // Pads to three digits, 1 to 001 and 12 to 012, which holds for items 1 to 99.
        q.ParamByName("ITEM").AsString((item < 10 ? "00" : "0") + std::to_string(item));
        q.ParamByName("ID").AsInteger(item);
        q.ParamByName("A").AsString(aliq);
        q.ParamByName("T").AsFloat(total);
        q.ParamByName("R").AsFloat(rateado);
        q.ParamByName("C").AsString(cancelado);
        q.ExecSQL();
    }
    double Rateado(int item) {
        plat::db::Query q(*conexao_);
        q.SetSQL("SELECT TOTALRATEADO FROM VENDPDV WHERE ID_ITEM = :I");
        q.ParamByName("I").AsInteger(item);
        q.Open();
        return q.FieldByName("TOTALRATEADO").AsFloat();
    }
    // The coupon as the device and the product list give it.
    void Produto(int item, double total, const std::string& aliq = "T01") {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = "P" + std::to_string(item);
        p->CodAliquota = aliq;
        p->TotalItemImpressora = total;
        p->ValorIcms = 2;
        produtos_.Add(std::move(p));
    }
    void Fecha(double dinheiro, double desconto) {
        // The device is given a plain pointer, so the closing lives in a member and outlasts this
        // call.
        encerramento_ = std::make_unique<TEncerramento>();
        encerramento_->VlrDinheiro = dinheiro;
        encerramento_->IndicadorDescAcresc = "D";
        encerramento_->VlrDescAcresc = desconto;
        till_.Dispositivo->Encerramento = encerramento_.get();
        // The till is 01 here and 0001 in the rows; the shares have to reach them all the same.
        till_.Params->Pdv = "01";
        TCupomBO::getInstancia().GravaRateioCupom(*till_.Dispositivo, produtos_, *till_.Params, *till_.Controle,
                                                  conexao_.get());
    }
    std::unique_ptr<plat::db::Connection> conexao_;
    TColProdutos produtos_;
    std::unique_ptr<TEncerramento> encerramento_;
};

} // namespace

TEST_F(Rateio, DescontoRepartidoNoGrupo) {
    till_.Controle->DefineIndiceItemAtual(0);
    Linha(1, 60);
    Linha(2, 40);
    Produto(1, 60);
    Produto(2, 40);
    Fecha(90, 10);
    EXPECT_DOUBLE_EQ(Rateado(1), 54.00);
    EXPECT_DOUBLE_EQ(Rateado(2), 36.00);
    // Only the share and the ICMS value changed.
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT QUANTIDADE, DESCRICAO, VALORICMS, CANCELADO FROM VENDPDV WHERE ID_ITEM = 1");
    q.Open();
    EXPECT_EQ(q.FieldByName("QUANTIDADE").AsFloat(), 7);
    EXPECT_EQ(q.FieldByName("DESCRICAO").AsString(), "X");
    EXPECT_EQ(q.FieldByName("VALORICMS").AsFloat(), 2);
}

TEST_F(Rateio, SobraVaiParaAUltimaLinha) {
    for (int i = 1; i <= 3; ++i) {
        Linha(i, 10);
        Produto(i, 10);
    }
    // Each line is worth 10 x 29 / 30 = 9.666, cut to 9.66. The last takes 29 - 19.32 = 9.68, so
    // the shares add up to what was paid.
    Fecha(29, 1);
    EXPECT_DOUBLE_EQ(Rateado(1), 9.66);
    EXPECT_DOUBLE_EQ(Rateado(2), 9.66);
    EXPECT_DOUBLE_EQ(Rateado(3), 9.68);
}

TEST_F(Rateio, LinhaCanceladaMantemSeuValorELinhaAusenteFalha) {
    Linha(1, 60);
    Linha(2, 40, "T01", "S", 40);
    TEncerra e;
    e.Filial->Codempresa = "01";
    e.SetVlrdinheiro(54);
    e.SetVlrdesconto(6);
    for (int i = 1; i <= 2; ++i) {
        auto l = std::make_unique<TVendpdv>();
        l->SetFilial(std::make_unique<TFiliais>());
        l->GetFilial()->Codempresa = "01";
        l->Pdv = "0001", l->Cupom = "000123", l->Item = "00" + std::to_string(i);
        l->Codprod = "P" + std::to_string(i), l->Codgrade = "0000", l->Id_item = i;
        l->Codaliqicms = "T01", l->Totalitemimpressora = i == 1 ? 60 : 40, l->Cancelado = i == 1 ? "N" : "S";
        e.Itens->Add(std::move(l));
    }
    TCupomBO::getInstancia().RateiaDescontoAcrescimo(e, true, conexao_.get());
    EXPECT_DOUBLE_EQ(Rateado(1), 54);
    EXPECT_DOUBLE_EQ(Rateado(2), 40);

    // A line that reaches no row fails the closing, and no share of it stays written.
    e.Itens->GetItem(0)->Id_item = 99;
    e.Itens->GetItem(1)->Cancelado = "N";
    e.Itens->GetItem(1)->Codaliqicms = "T02";
    e.SetVlrdinheiro(90);
    e.SetVlrdesconto(10);
    EXPECT_THROW(TCupomBO::getInstancia().RateiaDescontoAcrescimo(e, true, conexao_.get()), plat::Exception);
    EXPECT_DOUBLE_EQ(Rateado(2), 40);
}

// ---- Wholesale rule and order conversion ----------------------------------------------------

TEST_F(Cupom, RegraDeAtacado) {
    auto c = till_.Banco().Connect();
    c->ExecuteDirect("INSERT INTO PRODUTODESCONTOATACADO (CODPROD, CODGRADE, CODEMPRESA, QTMINIMA) "
                     "VALUES ('A''B', '0000', '01', 5)");
    c->ExecuteDirect("INSERT INTO PRODUTODESCONTOATACADO (CODPROD, CODGRADE, CODEMPRESA, QTMINIMA) "
                     "VALUES ('A''B', '0000', '02', 9)");
    TProdutodescontoatacadoDAO dao(*c);
    // With true the branch counts, so the rule of 02 with minimum 9 is taken; with false a rule is
    // found though no branch is given.
    auto r = dao.buscar("A'B", "0000", true, "02");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Codempresa, "02");
    EXPECT_EQ(r->Qtminima, 9);
    EXPECT_NE(dao.buscar("A'B", "0000", false, ""), nullptr);
    EXPECT_EQ(dao.buscar("A'B", "0001", false, ""), nullptr);
    c->Close();
}

TEST_F(Cupom, ProdutoParaItemDaUmaVendaPropriaACadaVez) {
    auto c = till_.Banco().Connect();
    TConexao::getInstancia().setConexao(c.get());
    classProduto::TProduto linha;
    linha.CodProd = "X1";
    linha.IdItem = 4;
    linha.Quantidade = 2;
    linha.PrecoUnit = 3.5;
    linha.UnidadeSaida = " UN ";
    auto a = TConvert::getInstancia().ProdutoParaItem("01", linha, "12345678", "000001");
    auto b = TConvert::getInstancia().ProdutoParaItem("01", linha, "12345678", "000001");
    ASSERT_NE(a->GetVenda(), nullptr);
    // Two conversions of one line must not share a sale or a header, or a change made through one
    // item would show in the other.
    EXPECT_NE(a->GetVenda(), b->GetVenda());
    EXPECT_NE(a->GetVenda()->vCabecalho.get(), b->GetVenda()->vCabecalho.get());
    EXPECT_EQ(a->GetVenda()->vCabecalho->Tipopedido, "56");
    EXPECT_EQ(a->GetVenda()->vCabecalho->Codpedido, "12345678");
    EXPECT_EQ(a->GetIdItem(), 4);
    EXPECT_EQ(a->Unidade, "UN");
    EXPECT_DOUBLE_EQ(a->PrecoVenda, 3.5);
    // Cleared while the connection still exists, since the holder has only a plain pointer to it.
    TConexao::getInstancia().setConexao(nullptr);
    c->Close();
}

TEST(VendaItens, TotalDoPedidoSegueOsItens) {
    TVenda venda;
    venda.vCabecalho->Tipodav = "P";
    auto item = std::make_unique<TItem>();
    item->Quantidade = 3;
    item->PrecoVenda = 2.5;
    TItem* p = venda.adicionarItem(std::move(item));
    EXPECT_DOUBLE_EQ(venda.vCabecalho->Totalpedido, 7.5);
    // Removing goes straight to the item list, not through TVenda, and the header total must still
    // drop from 3 x 2.5 = 7.5 to 0.
    venda.vItens->Remove(p);
    EXPECT_DOUBLE_EQ(venda.vCabecalho->Totalpedido, 0);
}
