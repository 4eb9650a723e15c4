/*
 * Checks the tax rules: how a rate, base and situation become a printer code, an ICMS situation
 * and the words sent in the payload. Most cases build a product or a TDadosTributarios in memory
 * and use Ambiente without a database, because these rules work from their arguments, the settings
 * and the rate table. Several tests change one field at a time on the same object, so the order of
 * the steps is part of the case and a new step must allow for what earlier ones left behind.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "pos-model/produto.h"
#include "sync-payloads/assembler/ambiente.h"
#include "sync-payloads/textos.h"

using payloadteste::Ambiente;

namespace {

// The default situation "3" goes with a taxed product; cases with rate 0 pass their own situation.
std::unique_ptr<classProduto::TProduto> Produto(const std::string& tipo, double aliquota, const std::string& subs,
                                                const std::string& situacao = "3") {
    auto p = std::make_unique<classProduto::TProduto>();
    p->CodProd = "000123";
    p->TipoProd = tipo;
    p->Aliquota = aliquota;
    p->SubsTrib = subs;
    p->SituacaoIcms = situacao;
    return p;
}

} // namespace

// PontoGeral writes a decimal point and TextoGeral a comma, both without padding, while TextoFixo
// always shows two decimals. PontoDecimal swaps the comma but keeps a thousands point, so
// "1.234,56" ends with two points and its input should have no thousands separator. Aspas doubles
// inner quotes for use in SQL.
TEST(TextosPayload, FormasDosNumeros) {
    EXPECT_EQ(textospayload::PontoGeral(1234.5), "1234.5");
    EXPECT_EQ(textospayload::PontoGeral(150), "150");
    EXPECT_EQ(textospayload::PontoGeral(0.001), "0.001");
    EXPECT_EQ(textospayload::TextoGeral(12.5), "12,5");
    EXPECT_EQ(textospayload::TextoFixo(1.5), "1,50");
    EXPECT_EQ(textospayload::PontoDecimal("1.234,56"), "1.234.56");
    EXPECT_EQ(textospayload::DataMeiaNoite(0), "30/12/1899 00:00:00");
    EXPECT_EQ(textospayload::Aspas("A'B"), "'A''B'");
}

TEST(TributosProduto, CodigoTributacaoItem) {
    struct Caso {
        std::string tipo;
        double aliquota;
        std::string subs, situacao, esperado;
    };
    // The situation picks the letter: 2 gives F, 1 gives N and 0 gives I, and services add an S,
    // as in FS1. Taxed items start with T or, for services, S, followed by the rate without a
    // leading zero, so 7 gives T700.
    const Caso casos[] = {
        {"P", 18, "N", "3", "T1800"},  {"P", 7, "N", "3", "T700"},   {"P", 12.5, "N", "3", "T1201"},
        {"S", 5, "N", "3", "S500"},    {"P", 18, "S", "2", "F1"},    {"S", 5, "S", "2", "FS1"},
        {"P", 0, "N", "1", "N1"},      {"S", 0, "N", "1", "NS1"},    {"P", 0, "N", "0", "I1"},
        {"S", 0, "N", "0", "IS1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TAuxiliarSincronizacao::CodigoTributacaoItem(*Produto(c.tipo, c.aliquota, c.subs, c.situacao)),
                  c.esperado)
            << c.aliquota << c.subs;
}

TEST(TributosProduto, SituacaoTributariaDoTotalizadorEDoProduto) {
    const std::pair<const char*, const char*> casos[] = {
        {"ff", "TRIBUTADO"}, {"-12", "ISENTO"}, {"FF", "SUBSTITUICAO_TRIBUTARIA"}, {"-11", "SUBSTITUICAO_TRIBUTARIA"},
        {"NS1", "NAO_TRIBUTADO"}, {"N", "NAO_TRIBUTADO"}, {"I00", "ISENTO"}, {"T1800", "TRIBUTADO"}, {"", "TRIBUTADO"},
    };
    for (const auto& [codigo, esperado] : casos)
        EXPECT_EQ(TAuxiliarSincronizacao::SituacaoTributariaTotalizador(codigo), esperado) << codigo;

    Ambiente a(false);
    // This product and the next differ only in SubsTrib, so substitution wins over a rate of 18.
    // At rate 0 the situation decides between not taxed and exempt.
    EXPECT_EQ(a.aux->SituacaoTributaria(*Produto("P", 18, "S")), "SUBSTITUICAO_TRIBUTARIA");
    EXPECT_EQ(a.aux->SituacaoTributaria(*Produto("P", 18, "N")), "TRIBUTADO");
    EXPECT_EQ(a.aux->SituacaoTributaria(*Produto("P", 0, "N", "1")), "NAO_TRIBUTADO");
    EXPECT_EQ(a.aux->SituacaoTributaria(*Produto("P", 0, "N", "0")), "ISENTO");
}

TEST(TributosProduto, BuscaCodigoAliquotaNaTabelaDaImpressora) {
    Ambiente a(false);
    // The table is built so that rate 18 has three candidates, told apart by type and by the "Sim"
    // mark, while 12 has a single plain entry. The stored 18.001 must still match 18.
    a.Aliquota("T1200", 12, "N", "Nao");
    a.Aliquota("T1800", 18.001, "N", "Nao");
    a.Aliquota("R1800", 18, "N", "Sim");
    a.Aliquota("S1800", 18, "S", "Nao");
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("N", 61.11, 18), "R1800");  // reduced base: first marked "Sim"
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("N", 100, 18), "T1800");    // rates compared at 2 decimals
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("S", 100, 18), "S1800");
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("R", 100, 12), "T1200");    // no "R" entry: the "N" one
    // Services do not fall back to the "N" entries as type "R" does, so "xx", the not-found code,
    // comes back although 12 exists for products.
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("S", 100, 12), "xx");
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("N", 61.11, 12), "T1200");  // no "Sim" entry: base 100
    EXPECT_EQ(a.aux->BuscaCodigoAliquota("N", 100, 12.5), "xx");
}

// The code "xx" stands for a rate that was not found. It blocks a product at once, but a service
// only when services are imported to the receipt. Under UsaNFCe the same product passes. The
// message shows the rate with a comma, 12,5.
TEST(TributosProduto, AliquotaInvalidaSoComImpressoraFiscal) {
    Ambiente a(false);
    auto p = Produto("P", 12.5, "N");
    p->CodAliquota = "xx";
    try {
        a.aux->VerificaAliquotaValida(*p);
        FAIL() << "expected the invalid rate";
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "O produto 000123 está com a alíquota inválida\ralíquota 12,5-P não cadastrada!");
    }
    auto servico = Produto("S", 5, "N");
    servico->CodAliquota = "xx";
    EXPECT_NO_THROW(a.aux->VerificaAliquotaValida(*servico));
    a.params->ImportaServicoParaCupom = true;
    EXPECT_THROW(a.aux->VerificaAliquotaValida(*servico), plat::Exception);
    a.params->UsaNFCe = true;
    EXPECT_NO_THROW(a.aux->VerificaAliquotaValida(*p));
}

// The three rule sets are the default one, the one under UtilizaDavJava and the one under
// ImportaOSQuelmoSeguro. The last is switched on while the second is still on, so it takes
// precedence and reads the situation from CodTribut00: 060 gives 2 and 000 gives 3.
TEST(TributosProduto, SituacaoIcmsNosTresRegimes) {
    Ambiente a(false);
    TDadosTributarios d;
    d.TipoProd = "P";
    d.SubsTrib = "N";
    d.BaseIcmsReg00 = 50;
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(d), "0");  // base, no rate
    d.IsentoOutras = "1";
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(d), "1");
    // A rate outranks the exemption mark set just before. The company's substitution flag then
    // outranks both that rate and the product's own "N", and brings the effective rate down to 0.
    d.AliqIcmsReg00 = 18;
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(d), "3");
    d.SubsTribEmpresa = "S";
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(d), "2");
    EXPECT_EQ(a.aux->AliquotaProduto(d), 0);

    a.params->UtilizaDavJava = true;
    TDadosTributarios j;
    j.SubsTrib = "N";
    j.BaseIcmsReg00 = 50;
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(j), "");  // no rule holds
    j.BaseIcmsReg00 = 100;
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(j), "0");
    j.BaseIcmsEmpresa = 0.0;  // a company value of 0 counts, only null falls back
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(j), "1");

    a.params->ImportaOSQuelmoSeguro = true;
    j.CodTribut00 = "060";
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(j), "2");
    j.CodTribut00 = "000";
    EXPECT_EQ(a.aux->SituacaoIcmsProduto(j), "3");
}

// A rate of 18 over a base of 0 leaves nothing to tax, so AplicaTributos clears the rate and gives
// code "N" without searching for T1800.
TEST(TributosProduto, BaseTotalmenteReduzidaNaoTributa) {
    Ambiente a(false);
    a.Aliquota("T1800", 18, "N", "Nao");
    TDadosTributarios d;
    d.TipoProd = "P";
    d.SubsTrib = "N";
    d.BaseIcmsReg00 = 0;
    d.AliqIcmsReg00 = 18;
    classProduto::TProduto p;
    p.TipoProd = "P";
    a.aux->AplicaTributos(p, d);
    EXPECT_EQ(p.SituacaoIcms, "1");
    EXPECT_EQ(p.Aliquota, 0);
    EXPECT_EQ(p.CodAliquota, "N");

    d.BaseIcmsReg00 = 100;
    // The same product is used again to show that a second call replaces the earlier situation and
    // code.
    a.aux->AplicaTributos(p, d);
    EXPECT_EQ(p.SituacaoIcms, "3");
    EXPECT_EQ(p.CodAliquota, "T1800");
    // A missing PIS code reads as 49, but the text "0" is a value of its own and stays 0.
    EXPECT_EQ(a.aux->CstPisProduto(d), 49);
    d.PisCst = "0";
    EXPECT_EQ(a.aux->CstPisProduto(d), 0);
}
