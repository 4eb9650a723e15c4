/*
 * Checks the money arithmetic of a sale: item totals, the sharing of a coupon discount or
 * surcharge, tax bases and kit quantities. The tests put products in the process-wide list, choose
 * the current item by index and let a TControlePDV calculate. Results come back as return values
 * or are written into the products. The rounding mode comes from the installed printer and the
 * coupon values from the closing object attached to it, so both must be in place before a
 * calculation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/format/format.h"
#include "sale/encerramento.h"
#include "pos-model/ganchos.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/products/kitcab.h"
#include "pos-records/stock/seriaislotescupom.h"

namespace {

// A printer whose rounding mode the test can set: "A" rounds and "T" cuts.
class Modo : public TJixImp {
public:
    std::string Arredondamento = "A";
    std::string getModoArredondamento() override { return Arredondamento; }
};

// Installs the parameters, the printer and an empty product list for each test. The printer only
// points to the closing object, which the fixture owns; TearDown removes the printer first, while
// that object still exists. The product list is process-wide and is therefore cleared on both
// sides.
class Valores : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = std::filesystem::temp_directory_path() / ("mvvalores-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        auto d = std::make_unique<Modo>();
        dispositivo = d.get();
        DefineImpressoraFiscal(std::move(d));
        encerramento = std::make_unique<TEncerramento>();
        dispositivo->Encerramento = encerramento.get();
        ColProdutos().Clear();
    }
    void TearDown() override {
        ColProdutos().Clear();
        DefineImpressoraFiscal(nullptr);
        DefineParamsEcf(nullptr);
        // Puts the hooks back to their defaults so that one set during a test cannot act in the
        // next.
        GanchosPdv() = TGanchosPdv{};
        ::unsetenv("MV_EXE_DIR");
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    // Adds an item and returns a reference into the list, which owns the product. The reference
    // must not be used after ColProdutos().Clear().
    classProduto::TProduto& Item(double qtd, double preco, const std::string& aliq = "T01") {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = "P";
        p->Quantidade = qtd;
        p->PrecoUnit = preco;
        p->CodAliquota = aliq;
        return *ColProdutos().Add(std::move(p));
    }
    TParamsEcf& P() { return *ParamsEcf(); }

    std::filesystem::path pasta_;
    Modo* dispositivo = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
    TControlePDV controle;
};

struct CasoTotal {
    const char* modo;
    double preco;
    double esperado;
};

TEST_F(Valores, ItemTotalFollowsThePrintersRoundingOnTheDigits) {
    // In mode "A" an exact half goes to the even cent: 10.125 becomes 10.12 but 10.135 becomes
    // 10.14. Any digit beyond the half rounds up, as 10.1251 gives 10.13. The decision is made on
    // the decimal digits because a value such as 10.135 has no exact binary form. Mode "T" drops
    // the extra digits, so 10.129 gives 10.12.
    const CasoTotal casos[] = {
        {"A", 10.125, 10.12}, {"A", 10.135, 10.14}, {"A", 10.1251, 10.13}, {"A", 10.995, 11.00},
        {"A", 0.995, 1.00},   {"A", 10.5, 10.5},    {"T", 10.129, 10.12},  {"T", 10.1, 10.1},
    };
    for (const CasoTotal& c : casos) {
        ColProdutos().Clear();
        dispositivo->Arredondamento = c.modo;
        classProduto::TProduto& p = Item(1, c.preco);
        controle.setIndiceItemAtual(0);
        EXPECT_DOUBLE_EQ(controle.calculaTotalItem(), c.esperado) << c.modo << " " << c.preco;
        EXPECT_DOUBLE_EQ(p.TotalItemImpressora, c.esperado);
    }
}

// The process is switched to a decimal point for the length of the test, which would upset any
// step that reads the digits with the current settings. The price rounds to 10.14 first; less the
// discount of 1 and plus the surcharge of 0.5 it gives 9.64.
TEST_F(Valores, ItemTotalReadsTheDigitsWithBrazilianSettingsWhateverTheProcessUses) {
    plat::FormatSettings us;
    us.decimalSeparator = '.';
    us.thousandSeparator = ',';
    plat::ScopedFormatSettings escopo(us);
    classProduto::TProduto& p = Item(1, 10.135);
    p.DescontoVlr = 1;
    p.AcrescimoVlr = 0.5;
    EXPECT_DOUBLE_EQ(controle.calculaTotalItem(), 9.64);
}

// The list is empty, so even index 0 is out of range and must raise instead of returning a total.
TEST_F(Valores, ItemTotalOutsideTheListRaises) {
    controle.setIndiceItemAtual(0);
    EXPECT_ANY_THROW(controle.calculaTotalItem());
}

// The active items add up to 100, so a discount of 10 leaves 90%. The share of b1 is 33.33 x 0.9 =
// 29.997, cut to 29.99, and the cents lost that way are made up elsewhere so that the three still
// total 90.00. The cancelled item neither takes a share nor enters the sum: with its 50 included
// the percentage would be different.
TEST_F(Valores, DiscountOverGroupsKeepsTheTargetAndEachGroupsSum) {
    classProduto::TProduto& a = Item(1, 33.33, "T01");
    classProduto::TProduto& b1 = Item(1, 33.33, "T02");
    classProduto::TProduto& b2 = Item(1, 33.34, "T02");
    classProduto::TProduto& cancelado = Item(1, 50, "T03");
    cancelado.Cancelado = true;
    for (int i = 0; i < ColProdutos().Count(); ++i) {
        // calculaTotalItem works on the current item, so the index has to be moved before each
        // call.
        controle.setIndiceItemAtual(i);
        controle.calculaTotalItem();
    }
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = 10;
    controle.rateiaDescontoAcrescimo();
    EXPECT_NEAR(a.TotalRateado + b1.TotalRateado + b2.TotalRateado, 90.00, 1e-9);
    EXPECT_NEAR(b1.TotalRateado, 29.99, 1e-9);  // cut share
    EXPECT_NEAR(b1.TotalRateado + b2.TotalRateado, 60.0, 0.011);
    EXPECT_DOUBLE_EQ(cancelado.TotalRateado, 0);
}

TEST_F(Valores, ApportionmentWritesIcmsOnlyForTheIntegration) {
    classProduto::TProduto& a = Item(1, 100);
    a.Aliquota = 18;
    a.TotalItemImpressora = 100;
    // An impossible value as a marker: if it is still -1 afterwards, the sharing did not touch the
    // field.
    a.ValorIcms = -1;
    encerramento->IndicadorDescAcresc = "A";
    encerramento->VlrDescAcresc = 1.11;
    controle.rateiaDescontoAcrescimo();
    EXPECT_NEAR(a.TotalRateado, 101.11, 1e-9);
    EXPECT_DOUBLE_EQ(a.ValorIcms, -1);
    P().UsaIntegVidivazur = "S";
    controle.rateiaDescontoAcrescimo();
    // With the integration on, 18% of 101.11 is 18.1998. It is cut to 18.19 here, while the brand
    // set below gets it rounded to 18.20.
    EXPECT_NEAR(a.ValorIcms, 18.19, 1e-9);  // 18,1998 cut
    P().Marca = "DARUMA";
    controle.rateiaDescontoAcrescimo();
    EXPECT_NEAR(a.ValorIcms, 18.20, 1e-9);
}

TEST_F(Valores, ApportionmentOverNothingReportsTheWrappedError) {
    encerramento->VlrDescAcresc = 1;
    try {
        controle.rateiaDescontoAcrescimo();
        FAIL();
    } catch (const std::exception& e) {
        // rfind with position 0 tests for a prefix only, so the text of the underlying error may
        // follow freely.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao calcular total rateado dos itens:", 0), 0u);
    }
}

// The steps build on each other: each setting stays in force until a later line changes it, so
// their order matters.
TEST_F(Valores, TaxBases) {
    classProduto::TProduto& a = Item(2, 50);
    a.TotalItemImpressora = 100;
    a.TotalRateado = 90;
    a.DescontoVlr = 0;
    a.BaseIcms = 50;
    encerramento->SubTotal = 100;
    encerramento->IndicadorDescAcresc = "D";
    encerramento->VlrDescAcresc = 10;
    EXPECT_DOUBLE_EQ(controle.calculaBaseCalculo(a, false, 0), 50);  // discount does not reduce ICMS
    P().DESCINCIDEICMS = "S";
    // The coupon discount is 10 on 100, or 10%, and takes the ICMS base from 50 to 45. With true
    // the base is the item's 90 after the discount, not BaseIcms.
    EXPECT_DOUBLE_EQ(controle.calculaBaseCalculo(a, false, 0), 45);
    EXPECT_DOUBLE_EQ(controle.calculaBaseCalculo(a, true, 0), 90);
    encerramento->TipoOperacao = std::make_unique<TTipoOperacao>();
    encerramento->TipoOperacao->PISCOFINSINCIDEICMS = "0";
    // With PISCOFINSINCIDEICMS at "0" the ICMS amount passed in is taken off the base: 90 - 16.2 =
    // 73.8.
    EXPECT_DOUBLE_EQ(controle.calculaBaseCalculo(a, true, 16.2), 73.8);
    encerramento->TipoOperacao->NAOGERAPISCOFINS = "1";
    EXPECT_DOUBLE_EQ(controle.somaBaseCalculo(true), 0);
    encerramento->IndicadorDescAcresc = "A";
    // The same 10% is now a surcharge, so 50 becomes 55. Products of type "S" and the tax regime
    // "1" both bring the base to zero below.
    EXPECT_DOUBLE_EQ(controle.somaBaseIcmsProdutos(), 55);
    a.TipoProd = "S";
    EXPECT_DOUBLE_EQ(controle.somaBaseIcmsProdutos(), 0);
    P().RegimeTributario = "1";
    a.TipoProd = "";
    EXPECT_DOUBLE_EQ(controle.calculaBaseCalculo(a, false, 0), 0);
    EXPECT_DOUBLE_EQ(controle.somaBaseIcmsProdutos(), 0);
    P().RegimeTributario = "";
    // The coupon's share is worked out against the subtotal, so a subtotal of zero must raise
    // instead of producing a meaningless base.
    encerramento->SubTotal = 0;
    EXPECT_ANY_THROW(controle.calculaBaseCalculo(a, true, 0));
}

TEST_F(Valores, KitQuantityPendingItemsAndResume) {
    classProduto::TProduto& a = Item(2, 1);
    a.KitCab->Id_kit = 7;
    Item(5, 1);  // same code, no kit
    classProduto::TProduto& c = Item(3, 1);
    c.KitCab->Id_kit = 7;
    // The second argument is an exclusive limit on the item index. With 2 only the first kit item
    // counts, giving 2; with 3 the last one joins in and gives 5. The item of 5 has the same code
    // but no kit and is skipped.
    EXPECT_DOUBLE_EQ(controle.somaItensKit(ColProdutos(), 2, "P"), 2);
    EXPECT_DOUBLE_EQ(controle.somaItensKit(ColProdutos(), 3, "P"), 5);
    EXPECT_DOUBLE_EQ(controle.somaItensKit(ColProdutos(), 3, "X"), 0);

    controle.setIndiceItemAtual(1);
    EXPECT_TRUE(controle.itemPendente());
    int retomadas = 0;
    // The hook is called again as long as it returns true. It answers true, true and false, which
    // makes three calls.
    controle.RetomaThread = [&] { return ++retomadas < 3; };
    controle.retomaThreadVenda();
    EXPECT_EQ(retomadas, 3);
    // Index 3 is past the last of the three items, so nothing is pending and resuming must not
    // call the hook: the counter stays at 3.
    controle.setIndiceItemAtual(3);
    EXPECT_FALSE(controle.itemPendente());
    controle.retomaThreadVenda();
    EXPECT_EQ(retomadas, 3);
    EXPECT_FALSE(controle.possuiMensagemEconomia());
}

} // namespace
