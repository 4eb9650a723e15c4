// Tax values of the open coupon computed over the sale in memory, without any database.
#include <gtest/gtest.h>

#include <memory>

#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/tax/cst.h"
#include "posdata/firebird/nfce_impostos.h"

namespace {

// Checks the tax functions of impostosnfce against amounts worked out by hand, each test building
// its own sale. TVendaTeste owns the settings, the product list and the closing, and Venda() hands
// the three to the functions under test. Venda() is called again for every expectation, so a test
// can change a setting or a line between two calls and see the effect. Amounts are compared within
// 1e-9, which means a result that is a cent off fails.
struct TVendaTeste {
    TParamsEcf Params;
    TColProdutos Produtos;
    TEncerramento Encerramento;

    // The code comes from the number of lines already in the list, so the first line is 000001;
    // the scheme gives six digits up to nine lines. The list takes ownership of the product and
    // the caller goes on editing it through the returned reference.
    classProduto::TProduto& Linha(double quantidade, double preco) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = "00000" + std::to_string(Produtos.Count() + 1);
        p->Quantidade = quantidade;
        p->PrecoUnit = preco;
        return *Produtos.Add(std::move(p));
    }
    impostosnfce::TVenda Venda() { return impostosnfce::TVenda{Produtos, Encerramento, Params, "", false}; }
};

TEST(ImpostosNFCe, ApproximateTaxesTakeTheLineShareOfTheDiscount) {
    TVendaTeste v;
    v.Params.CalcTributoAprox = true;
    auto& linha = v.Linha(1, 100);
    linha.CodigoNcm = "12345678";
    linha.CstCsosn = "000";
    linha.CargaTributaria = std::make_unique<TRegistroCargatrib>();
    linha.CargaTributaria->Aliqnac = 10;
    linha.CargaTributaria->Aliqimp = 20;
    linha.CargaTributaria->Estadual = 5;
    linha.CargaTributaria->Municipal = 2;
    v.Encerramento.SubTotal = 100;
    v.Encerramento.IndicadorDescAcresc = "D";
    v.Encerramento.VlrDescAcresc = 10;
    // The only line carries the whole discount of 10, so the base is 100 - 10 = 90. The rates 10,
    // 5 and 2 % give 9.00, 4.50 and 1.80, and "T" is their sum, 15.30.
    EXPECT_NEAR(impostosnfce::CalculaValorTributos(v.Venda(), "F", ""), 9.00, 1e-9);
    EXPECT_NEAR(impostosnfce::CalculaValorTributos(v.Venda(), "E", ""), 4.50, 1e-9);
    EXPECT_NEAR(impostosnfce::CalculaValorTributos(v.Venda(), "M", ""), 1.80, 1e-9);
    EXPECT_NEAR(impostosnfce::CalculaValorTributos(v.Venda(), "T", ""), 15.30, 1e-9);
    // Imported goods take the import rate; a surcharge raises the base.
    linha.CstCsosn = "200";
    // The base is still 90 and the rate is now 20 instead of 10, hence 18.00. Passing the
    // product's code instead of an empty text makes no difference to the base here, as the sale
    // has one line.
    EXPECT_NEAR(impostosnfce::CalculaValorTributos(v.Venda(), "F", linha.CodProd), 18.00, 1e-9);
    v.Encerramento.IndicadorDescAcresc = "A";
    // The same 10 is now added: 110 x 5 % = 5.50.
    EXPECT_NEAR(impostosnfce::CalculaValorTributos(v.Venda(), "E", ""), 5.50, 1e-9);
    // Without NCM or NBS the line counts for nothing; with the setting off nothing counts.
    linha.CodigoNcm.clear();
    EXPECT_EQ(impostosnfce::CalculaValorTributos(v.Venda(), "T", ""), 0);
    linha.CodigoNBS = "1.0101";
    EXPECT_GT(impostosnfce::CalculaValorTributos(v.Venda(), "T", ""), 0);
    v.Params.CalcTributoAprox = false;
    EXPECT_EQ(impostosnfce::CalculaValorTributos(v.Venda(), "T", ""), 0);
}

TEST(ImpostosNFCe, RelievedIcmsGrossesUpOrUsesTheFallbackRate) {
    TVendaTeste v;
    v.Encerramento.SubTotal = 100;
    auto& linha = v.Linha(1, 100);
    linha.CstCsosn = "020";
    linha.MotivoDesoneracao = 9;
    linha.BaseIcms = 60;
    linha.Aliquota = 18;
    impostosnfce::TDesoneracao d;
    // The tax charged is 60 x 18 % = 10.80. Grossing up the rest gives (100 - 10.80) / 0.82 x 18 %
    // = 19.58, and the difference to 10.80, rounded to the cent, is 8.78.
    EXPECT_NEAR(impostosnfce::CalculaIcmsDesonerado(v.Venda(), linha, d), 8.78, 1e-9);

    TVendaTeste w;
    w.Encerramento.SubTotal = 50;
    auto& isenta = w.Linha(1, 50);
    isenta.CstCsosn = "040";
    isenta.MotivoDesoneracao = 7;
    isenta.BaseIcms = 0;
    isenta.Aliquota = 0;
    impostosnfce::TDesoneracao e;
    e.AliquotaEstado = 18;
    e.AliquotaPadrao = 12;
    // With no rate on the line the state's 18 is taken before the default 12: 50 x 18 % = 9.00,
    // without any grossing up.
    EXPECT_NEAR(impostosnfce::CalculaIcmsDesonerado(w.Venda(), isenta, e), 9.00, 1e-9);
    isenta.AliqIcmsPdv = 7;  // the till's rate comes first
    EXPECT_NEAR(impostosnfce::CalculaIcmsDesonerado(w.Venda(), isenta, e), 3.50, 1e-9);
    isenta.MotivoDesoneracao = 0;
    // A relief reason of 0 means no relieved ICMS, even though the line still has a rate of 7.
    EXPECT_EQ(impostosnfce::CalculaIcmsDesonerado(w.Venda(), isenta, e), 0);
}

TEST(ImpostosNFCe, IssRatesTextListsEachRateOnce) {
    struct Caso {
        std::vector<double> aliquotas;
        std::string texto;
    };
    // The rates follow the order of the lines and are joined by a slash, a repeated 5 appears
    // once, and a sale without services gives "0" rather than an empty text.
    for (const Caso& c : std::vector<Caso>{{{5, 2}, "5/2"}, {{5, 5}, "5"}, {{}, "0"}, {{2.5, 5}, "2,5"}}) {
        TVendaTeste v;
        v.Encerramento.SubTotal = 10;
        v.Linha(1, 10);  // goods never count
        for (double a : c.aliquotas) {
            auto& s = v.Linha(1, 10);
            s.TipoProd = "S";
            s.Aliquota = a;
        }
        EXPECT_EQ(impostosnfce::RetornaAliquotasIss(v.Venda()), c.texto);
    }
}

TEST(ImpostosNFCe, IcmsAndIssOfLinesAndTotals) {
    TVendaTeste v;
    v.Params.DescAbateICMS = true;
    auto& bem = v.Linha(2, 50);
    bem.Aliquota = 18;
    bem.DescontoVlr = 10;
    auto& servico = v.Linha(1, 100);
    servico.TipoProd = "S";
    servico.Aliquota = 5;
    auto& cancelada = v.Linha(1, 1000);
    cancelada.Aliquota = 18;
    cancelada.Cancelado = true;
    // 190 is the goods' 100 - 10 plus the service's 100; the cancelled 1000 stays out. The
    // discount of 19 is then 10 % of it, so the goods' share is 9 and the service's is 10.
    v.Encerramento.SubTotal = 190;
    v.Encerramento.IndicadorDescAcresc = "D";
    v.Encerramento.VlrDescAcresc = 19;
    // Goods: (100 - 10 - 9) x 18 %; the service pays ISS on 100 - 10.
    EXPECT_NEAR(impostosnfce::CalculaIcmsItem(v.Venda(), bem), 14.58, 1e-9);
    EXPECT_EQ(impostosnfce::CalculaIcmsItem(v.Venda(), servico), 0);
    EXPECT_NEAR(impostosnfce::CalculaBaseIssItem(v.Venda(), servico), 90, 1e-9);
    EXPECT_NEAR(impostosnfce::CalculaIssItem(v.Venda(), servico), 4.5, 1e-9);
    EXPECT_EQ(impostosnfce::CalculaIssItem(v.Venda(), bem), 0);
    // The cancelled line has a rate of 18 and would add to this total if it were counted.
    EXPECT_NEAR(impostosnfce::CalculaTotalIcms(v.Venda()), 14.58, 1e-9);
    EXPECT_NEAR(impostosnfce::CalculaTotalIss(v.Venda()), 4.5, 1e-9);
    // Without the setting the discounts stay in the ICMS base.
    v.Params.DescAbateICMS = false;
    // 100 x 18 %: both the line's own discount of 10 and its share of 9 are back in the base.
    EXPECT_NEAR(impostosnfce::CalculaIcmsItem(v.Venda(), bem), 18.00, 1e-9);
    // The simple regime has no ICMS.
    v.Params.RegimeTributario = "1";
    EXPECT_EQ(impostosnfce::CalculaTotalIcms(v.Venda()), 0);
}

TEST(ImpostosNFCe, ReducedIcmsTakesOnlyLinesWithAReducedBase) {
    TVendaTeste v;
    v.Encerramento.SubTotal = 300;
    auto& cheia = v.Linha(1, 100);
    cheia.Aliquota = 18;
    auto& reduzida = v.Linha(1, 100);
    reduzida.Aliquota = 18;
    reduzida.BaseIcms = 60;
    auto& isenta = v.Linha(1, 100);
    isenta.BaseIcms = 0;
    isenta.Aliquota = 18;
    // Only the line with base 60 counts, for the 40 % taken off its 100: 40 x 18 % = 7.20. A base
    // of 0 is an exemption here, not a reduction.
    EXPECT_NEAR(impostosnfce::CalculaIcmsReduzido(v.Venda(), 0), 100 * 0.4 * 0.18, 1e-9);
    // The line whose base was never set counts in full: 100 + 60 + 0 = 160.
    EXPECT_NEAR(impostosnfce::CalculaValorBaseIcms(v.Venda(), 0), 160, 1e-9);
}

TEST(ImpostosNFCe, PisCofinsFollowTheOperationType) {
    TVendaTeste v;
    auto& linha = v.Linha(1, 100);
    linha.DescontoVlr = 10;
    linha.AliqPis = 1.65;
    linha.AliqCofins = 7.6;
    v.Encerramento.SubTotal = 90;
    v.Encerramento.IndicadorDescAcresc = "D";
    v.Encerramento.VlrDescAcresc = 9;
    // Without an operation type neither discounts nor ICMS leave the base.
    EXPECT_NEAR(impostosnfce::CalculaPisCofinsItem(v.Venda(), linha, true, 5), 1.65, 1e-9);
    v.Encerramento.TipoOperacao = std::make_unique<TTipoOperacao>();
    v.Encerramento.TipoOperacao->PisCofinsIncideDescontos = true;
    v.Encerramento.TipoOperacao->PISCOFINSINCIDEICMS = "0";
    // "0" takes the ICMS out of the base and the other flag takes out both discounts: 76 x 7.6 % =
    // 5.776.
    EXPECT_NEAR(impostosnfce::CalculaPisCofinsItem(v.Venda(), linha, false, 5), (100 - 10 - 9 - 5) * 0.076, 1e-9);
    v.Encerramento.TipoOperacao->NAOGERAPISCOFINS = "S";
    EXPECT_EQ(impostosnfce::CalculaPisCofinsItem(v.Venda(), linha, true, 5), 0);
}

TEST(ImpostosNFCe, FcpAndMonophasicFuel) {
    TVendaTeste v;
    v.Encerramento.SubTotal = 100;
    auto& linha = v.Linha(10, 10);
    linha.AliqFcp = 2;
    linha.BaseIcms = 50;
    // The rate applies to the line's ICMS base and not to its total of 100: 50 x 2 % = 1.00.
    EXPECT_NEAR(impostosnfce::CalculaValorFcpItem(v.Venda(), linha), 1.00, 1e-9);
    auto& diesel = v.Linha(20, 5);
    diesel.CstCsosn = "061";
    diesel.AliqAdRem = 112.35;
    // True asks for the base, which for this fuel is the quantity of 20 and not a value. False
    // asks for the tax, 20 x 112.35 / 100 = 22.47, so the rate is stated per hundred units. A line
    // without CST 061 gives 0.
    EXPECT_NEAR(impostosnfce::CalculaMonofasicoItem(v.Venda(), diesel, true), 20, 1e-9);
    EXPECT_NEAR(impostosnfce::CalculaMonofasicoItem(v.Venda(), diesel, false), 22.47, 1e-9);
    EXPECT_EQ(impostosnfce::CalculaMonofasicoItem(v.Venda(), linha, false), 0);
    EXPECT_TRUE(impostosnfce::CstPermiteDesoneracao("040"));
    // CalculaIcmsDesonerado still computes an amount for a 020 line, so this answer and that
    // calculation cannot stand in for each other.
    EXPECT_FALSE(impostosnfce::CstPermiteDesoneracao("020"));
}

} // namespace
