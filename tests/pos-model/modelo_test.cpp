/*
 * Exercises the till's model classes directly: product lines, order items, payment terms,
 * operation codes, query records and the status messages. Fixture tests share process-wide
 * settings and the hooks in GanchosPdv(), through which the model asks for the printing position,
 * the movement date or pending cards. A test changes a setting or hook and repeats the same call
 * to see the new result, so the model must consult them at call time. Plain tests need neither.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "pos-model/consultas.h"
#include "pos-model/codigos.h"
#include "pos-model/ganchos.h"
#include "pos-model/item.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotes.h"
#include "records/produto.h"
#include "pastaexe.h"

namespace {

// Settings of a test, read from an empty executable folder.
class ComParametros : public ::testing::Test {
protected:
    // The folder member is constructed before this runs, so the settings find no files and take
    // their defaults.
    void SetUp() override { DefineParamsEcf(std::make_unique<TParamsEcf>()); }
    void TearDown() override {
        DefineParamsEcf(nullptr);
        // The hooks capture test locals by reference, so they must be dropped before another test
        // could call them.
        GanchosPdv() = TGanchosPdv{};
    }
    // Refers to the installed settings, so it is valid only between SetUp and TearDown.
    TParamsEcf& P() { return *ParamsEcf(); }
    PastaExe pasta_;
};

std::unique_ptr<classProduto::TProduto> Linha(const std::string& cod, double qtd, double preco) {
    auto p = std::make_unique<classProduto::TProduto>();
    p->CodProd = cod;
    p->Quantidade = qtd;
    p->PrecoUnit = preco;
    return p;
}

} // namespace

TEST_F(ComParametros, LinhasNumeradasEBuscaPulaCanceladas) {
    TColProdutos lista;
    // Add takes ownership and returns the stored line, which can still be changed afterwards.
    lista.Add(Linha("A", 1, 1))->Cancelado = true;
    lista.Add(Linha("B", 1, 1));
    auto* terceira = lista.Add(Linha("A", 2, 1));
    // Numbers start at 1 while indexes start at 0, and a cancelled line keeps its number.
    EXPECT_EQ(lista.GetItem(0)->IdItem, 1);
    EXPECT_EQ(lista.GetItem(1)->IdItem, 2);
    EXPECT_EQ(terceira->IdItem, 3);
    // The first "A" is cancelled, so the search goes on to the third line.
    EXPECT_EQ(lista.BuscaPorCodigo("A"), terceira);
    EXPECT_EQ(lista.BuscaPorCodigo("Z"), nullptr);
    // 1 x 1 + 2 x 1; the cancelled line adds nothing.
    EXPECT_DOUBLE_EQ(lista.GetTotalLiquido(), 3);
    EXPECT_EQ(TotalLiquidoLista(nullptr), 0);
}

TEST_F(ComParametros, TotalDaLinhaArredondaOuTrunca) {
    auto p = Linha("A", 3, 0.333);
    // 3 x 0.333 is 0.999: the default mode rounds it to 1.00, and "T" cuts it to 0.99.
    EXPECT_DOUBLE_EQ(p->GetTotalItem(), 1.00);
    P().TruncaArred = "T";
    EXPECT_DOUBLE_EQ(p->GetTotalItem(), 0.99);
}

TEST_F(ComParametros, CodigoImpresso) {
    auto p = Linha("12345678901234567890", 1, 1);
    // The printed code is cut to 14 characters.
    EXPECT_EQ(p->GetCodigoImpressao(), "12345678901234");
    P().ImprimeReferencia = "R";
    // "R" asks for the reference, but while that is blank the product code is printed.
    EXPECT_EQ(p->GetCodigoImpressao(), "12345678901234");
    p->Referencia = "REF1";
    EXPECT_EQ(p->GetCodigoImpressao(), "REF1");
    // With "F" the code is printed even though a reference exists.
    P().ImprimeReferencia = "F";
    EXPECT_EQ(p->GetCodigoImpressao(), "12345678901234");
}

TEST_F(ComParametros, AdicionarLinhaAcordaAImpressaoSoAntesDoFim) {
    int acordou = 0, indice = 0;
    GanchosPdv().DespertaImpressaoItens = [&] { ++acordou; };
    TColProdutos lista;
    lista.Add(Linha("A", 1, 1));
    EXPECT_EQ(acordou, 0);  // no controller: nothing to wake
    GanchosPdv().IndiceItemAtual = [&] { return indice; };
    lista.Add(Linha("B", 1, 1));
    EXPECT_EQ(acordou, 1);
    // The hook reads this variable by reference. With the position at 3 and the third line being
    // added, no unprinted line remains before it, so nothing is woken.
    indice = 3;
    lista.Add(Linha("C", 1, 1));
    EXPECT_EQ(acordou, 1);
}

TEST(Item, TotaisEIdAnterior) {
    TItem item;
    item.Quantidade = 2;
    item.PrecoVenda = 10;
    item.Desconto = 1;
    item.Acrescimo = 0.5;
    // The gross is 2 x 10 = 20 and the discount 2 x 1 = 2. Here the 0.5 increase counts once,
    // giving 18.50; the DAV total counts it per unit, giving 19.00.
    EXPECT_DOUBLE_EQ(item.GetTotalLiquido(), 18.50);
    EXPECT_DOUBLE_EQ(item.GetTotalLiquidoDAV(), 19.00);
    EXPECT_DOUBLE_EQ(item.GetTotalDescontos(), 2);
    item.SetIdItem(5);
    // Setting a new number moves the previous one into OldIdItem.
    item.SetIdItem(7);
    EXPECT_EQ(item.GetIdItem(), 7);
    EXPECT_EQ(item.GetOldIdItem(), 5);
    EXPECT_NE(item.GetImpostos(), nullptr);
    // Published in the order the documents read them.
    const auto& props = TItem::StaticClassInfo().Properties();
    EXPECT_EQ(props.front()->Name(), "IdItem");
    EXPECT_EQ(props.back()->Name(), "TributacaoAtualizada");
}

namespace {
// An order header as the item list sees it.
class CabecalhoTeste : public plat::TPersistent {
    // The list receives the header through a callback and reaches Tipodav and Totalpedido by their
    // published names, so those names must stay as they are.
    MV_CLASS(CabecalhoTeste, plat::TPersistent)
public:
    std::string Tipodav;
    double Totalpedido = 0;
};
} // namespace
MV_PUBLISHED(CabecalhoTeste, MV_PROP(Tipodav), MV_PROP(Totalpedido))

TEST(ColItens, TotaisPulamCanceladosEGravamNoPedido) {
    // Declared before the list, so the address the callback returns stays valid for the list's
    // whole life.
    CabecalhoTeste cab;
    cab.Tipodav = "D";
    TColItens itens([&] { return &cab; });
    auto novo = [](double q, double p, double d, double a) {
        auto i = std::make_unique<TItem>();
        i->Quantidade = q, i->PrecoVenda = p, i->Desconto = d, i->Acrescimo = a;
        return i;
    };
    itens.Add(novo(2, 10, 1, 0.5));
    // Adding an item already stores the total in the header; nothing else is called.
    EXPECT_DOUBLE_EQ(cab.Totalpedido, 19.00);
    TItem* cancelado = itens.Add(novo(1, 100, 0, 0));
    // The status changes after Add, so the header total reflects it only at the next
    // recalculation, which the following Add triggers.
    cancelado->Status = tsCancelado;
    itens.Add(novo(1, 0.125, 0, 0));  // each item adjusted by its own rule first
    // 0.125 becomes 0.13 before summing: 19.00 + 0.13, with the cancelled 100 left out.
    EXPECT_DOUBLE_EQ(cab.Totalpedido, 19.13);
    EXPECT_DOUBLE_EQ(itens.GetTotalBruto(), 20.13);
    cab.Tipodav = "X";
    // Gross 20.13, plus increases of 2 x 0.5, minus discounts of 2 x 1.
    EXPECT_DOUBLE_EQ(itens.GetTotalLiquido(), 20.13 + 1 - 2);
    itens.Remove(cancelado);
    EXPECT_EQ(itens.Count(), 2);
    EXPECT_THROW(itens.GetItem(5), plat::Exception);
}

TEST(CondPag, ParcelasEDias) {
    TCondPag c;
    c.SetPrazo(1, 30);
    c.SetPrazo(2, 60);
    // With no NumParcelas set, the count comes from the terms filled in by SetPrazo.
    EXPECT_EQ(c.GetNumParcelas(), 2);
    EXPECT_EQ(c.GetDiasParcela(2), 60);
    EXPECT_EQ(c.GetTotalPercentuais(), 0);
    // An explicit count and interval take over from the individual terms: instalment 3 falls due
    // at 3 x 30 = 90 days.
    c.NumParcelas = 3;
    c.IntervaloDiasParcelas = 30;
    EXPECT_EQ(c.GetNumParcelas(), 3);
    EXPECT_EQ(c.GetDiasParcela(1), 30);
    EXPECT_EQ(c.GetDiasParcela(3), 90);
    EXPECT_EQ(c.GetPercentual(14), 0);
}

// Each NOP text packs two four-digit codes. NOP gives 5102 or, for CST 060, 5405; NOP2 gives 5933
// for type "S" and 5656 when an ANP code is present. The ANP code wins, as the product is still of
// type "S" in the last check.
TEST(TipoOperacao, Cfop) {
    TTipoOperacao op;
    op.NOP = "51025405";
    op.NOP2 = "59335656";
    classProduto::TProduto p;
    p.CstCsosn = "060";
    EXPECT_EQ(op.GetCfop(p), "5405");
    p.CstCsosn = "000";
    EXPECT_EQ(op.GetCfop(p), "5102");
    p.TipoProd = "S";
    EXPECT_EQ(op.GetCfop(p), "5933");
    p.CodProdANP = "320102001";
    EXPECT_EQ(op.GetCfop(p), "5656");
}

TEST(Registros, DerivacoesDasConsultas) {
    // Model 56 keeps the last six digits and pads them to ten; model 55 joins the series and the
    // number.
    EXPECT_EQ(NumeroPedido("56", "001", "12345678"), "0000345678");
    EXPECT_EQ(NumeroPedido("55", "001", "000123"), "001000123");
    EXPECT_EQ(OrigemPedido("56"), "ECF");
    EXPECT_EQ(TComanda().Fechamento, 99);
    EXPECT_EQ(FechamentoComanda(true, 5), 0);
    TNotaFiscal nf;
    // Each argument holds a pair split at the slash: the first fills Cfop1 and Cfop2, the second
    // starts at Cfop3.
    nf.DefineCfops("5102/5405", "6102/6405");
    EXPECT_EQ(nf.Cfop2, "5405");
    EXPECT_EQ(nf.Cfop3, "6102");
    TBicoBomba bico;
    bico.CodBico = "0307";
    // The pump is the first two digits of the nozzle code.
    EXPECT_EQ(bico.GetCodBomba(), "03");
    TOperador op;
    // Eight characters are encoded for a three-letter password, yet the getter returns it decoded
    // and without the padding.
    op.SetSenha(CodificaTresDigitos("abc", 8));
    EXPECT_EQ(op.GetSenha(), "abc");
    EXPECT_TRUE(ClassCliente::CriaCliente()->NovoCliente);
    TPedido pedido;  // freed with its billing split
    EXPECT_NE(pedido.EnceFat, nullptr);
}

namespace {
// Records what the model sends to the status window, so the tests need no real screen.
struct JanelaGravada : TJanelaStatusPDV {
    void MostraStatus(const std::string& t, int c) override { texto = t, cor = c; }
    void MostraIndicadorCartoes(bool v) override { indicador = v; }
    TRetanguloPDV RotuloAguarde() const override { return {10, 20, 100, 40}; }
    void DefineAguarde(const std::string& t, const std::string& s, const TRetanguloPDV& r) override {
        aguarde = t, sombra = s, lugar = r;
    }
    void MostraPainelAguarde(bool v) override { painel = v; }
    std::string texto, aguarde, sombra;
    int cor = 0;
    // Starts true, so a later false proves that the model really hid the indicator.
    bool indicador = true, painel = false;
    TRetanguloPDV lugar;
};
} // namespace

// The indicator needs three things together: code 0, the setting on and pending cards reported by
// the hook.
TEST_F(ComParametros, IndicadorDeCartoesPendentes) {
    JanelaGravada j;
    bool pendentes = true;
    GanchosPdv().ExistemCartoesPendentes = [&] { return pendentes; };
    TMsgPadrao msg;
    CarregaMsgPadrao(&j, 0, msg);
    EXPECT_FALSE(j.indicador);  // USAAPICAPPTA off
    P().UsaApiCappta = true;
    CarregaMsgPadrao(&j, 0, msg);
    EXPECT_TRUE(j.indicador);
    CarregaMsgPadrao(&j, 5, msg);  // every other code hides it
    EXPECT_FALSE(j.indicador);
    EXPECT_EQ(msg.Texto, "Impressora sem papel!");
    pendentes = false;
    CarregaMsgPadrao(&j, 0, msg);
    EXPECT_FALSE(j.indicador);
}

TEST_F(ComParametros, PainelDeAguarde) {
    JanelaGravada j;
    // Text made of blanks counts as no text, so the default wording appears.
    ExibeAguarde(&j, true, "   ");
    EXPECT_EQ(j.aguarde, "Favor Aguardar");
    EXPECT_TRUE(j.painel);
    // The label's rectangle shrinks by 2 horizontally and 4 vertically on each side: 10, 20, 100,
    // 40 becomes 12, 24, 98, 36. The extra parentheses keep the macro from splitting at the
    // commas.
    EXPECT_EQ(j.lugar, (TRetanguloPDV{12, 24, 98, 36}));
    // Marks the panel as shown, so loading message 34 updates its text, with the default wording
    // on a second line.
    j.AguardeExibido = true;
    TMsgPadrao msg;
    CarregaMsgPadrao(&j, 34, msg);
    EXPECT_EQ(j.aguarde, ":: Verificando dados da redução Z ::\r\nFavor Aguardar");
    ExibeAguarde(&j, false, "");
    EXPECT_FALSE(j.painel);
    EXPECT_FALSE(j.AguardeExibido);
    // Once termination is requested, displaying a message leaves the window text untouched.
    SolicitaTerminoAplicacao();
    ExibeMsgPadrao(&j, msg);
    EXPECT_EQ(j.texto, "");
    // The request is process-wide and would silence messages in later tests.
    LimpaTerminoAplicacao();
}

namespace {
// Derives from TObject so the list can own it, and from the interface through which the item reads
// the quantities.
struct Devolucao : plat::TObject, IDevolucaoItem {
    Devolucao(double d, double q) : devolvida(d), documento(q) {}
    double QuantidadeDevolvida() const override { return devolvida; }
    double QuantidadeDocumentoDevolvido() const override { return documento; }
    double devolvida, documento;
};
struct ListaDevolucoes : plat::TObject, plat::TObjectList<plat::TObject> {};
} // namespace

TEST(Item, HashCodePorControleDeEstoqueEDevolucoes) {
    TItem item;
    // Without a product there is nothing to build the hash from.
    EXPECT_EQ(item.GetHashCode(), "");
    item.SetProduto(std::make_unique<TProduto>());
    item.Produto->Codprod = "P1";
    item.Sequencial = 3;
    item.Produto->SetTipoEstoque(0);
    auto movs = std::make_unique<TColLotemovbaixa>();
    auto lote = std::make_unique<TLotes>();
    lote->Codlote = "L9";
    lote->CodFornec = "F2";
    auto mov = std::make_unique<TLotemovbaixa>();
    mov->SetLote(std::move(lote));
    movs->adicionar(std::move(mov));
    item.SetEstoqueVariacao(std::move(movs));
    // Product P1, lot L9, supplier F2 and sequence 3, joined without separators.
    EXPECT_EQ(item.GetHashCode(), "P1L9F23");
    EXPECT_EQ(item.CodGrade, "0000");
    item.Produto->SetTipoEstoque(3);
    auto comp = std::make_unique<TCompprod>();
    comp->Codgrade = "0102";
    item.SetEstoqueVariacao(std::move(comp));
    // Stock type 3 puts the grid code 0102 where lot and supplier stood.
    EXPECT_EQ(item.GetHashCode(), "P10102" "3");
    EXPECT_EQ(item.CodGrade, "0102");

    EXPECT_EQ(item.GetQtdePercDevolvida(), 0);
    auto lista = std::make_unique<ListaDevolucoes>();
    lista->Add(std::make_unique<Devolucao>(1, 4));
    lista->Add(std::make_unique<Devolucao>(1, 4));
    item.DevolucaoItens = std::move(lista);
    // Two returns of 1 out of 4 count as 2 out of 8, so 25 and not 50.
    EXPECT_DOUBLE_EQ(item.GetQtdePercDevolvida(), 25);
}

TEST_F(ComParametros, PromocaoEMensagemDeDesconto) {
    // The movement date arrives as day/month/year text. The 15th is the last promotion day and
    // still gets the price of 8; the 16th does not.
    GanchosPdv().DataMovimento = [] { return std::string("15/03/26"); };
    auto p = Linha("A", 2, 10);
    p->PrecoPromocao = 8;
    p->InicioPromocao = plat::EncodeDate(2026, 3, 1);
    p->FimPromocao = plat::EncodeDate(2026, 3, 15);
    EXPECT_DOUBLE_EQ(p->GetPrecoPromocao(), 8);
    GanchosPdv().DataMovimento = [] { return std::string("16/03/26"); };
    EXPECT_DOUBLE_EQ(p->GetPrecoPromocao(), 10);

    p->PrecoOriginal = 12;
    p->DescontoVlr = 2;
    EXPECT_EQ(p->GetMensagemDesconto(), "");
    P().ImprimeMsgDesconto = "S";
    // The discount of 2 is spread over the quantity of 2, so the unit price of 10 becomes 9.
    EXPECT_EQ(p->GetMensagemDesconto(), "de: R$ 12,00 por: R$ 9,00");
    // An original price equal to the final 9 is no reduction, so no message is made.
    p->PrecoOriginal = 9;
    EXPECT_EQ(p->GetMensagemDesconto(), "");
}
