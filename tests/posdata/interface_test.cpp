// The point-of-sale data interface: its operations, their defaults and the items-sold table.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/exception.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "posdata-interface/dmpdvfisc.h"
#include "posdata-interface/itensvendidos.h"
#include "support/posdata.h"

namespace {

// Adds and overrides nothing, so a call made through it gets whatever TDmPdvFisc itself supplies.
class TBase : public TDmPdvFisc {};

TEST(DmPdvFiscInterface, DeclaresTheOperationsInTableOrder) {
    std::vector<std::string> nomes;
// The operations table applies this macro to each entry. Only N is turned into text, so the vector
// receives the names in table order.
#define MV_NOME(R, N, P, D) nomes.push_back(#N);
    MV_DMPDVFISC_OPERACOES(MV_NOME)
#undef MV_NOME
    ASSERT_EQ(nomes.size(), 567u);
    EXPECT_EQ(nomes.front(), "GetConexaoLocal");
    EXPECT_EQ(nomes.back(), "BuscaDescricaoCarteiraDigital");
    // A set drops duplicates, so it reaches 567 only when no name repeats. Adding an operation
    // means raising both counts.
    EXPECT_EQ(std::set<std::string>(nomes.begin(), nomes.end()).size(), 567u);
}

TEST(DmPdvFiscInterface, BareBaseAnswersItsDefaults) {
    TBase base;
    EXPECT_EQ(base.BuscaProduto("1", false, false, false, false, ""), nullptr);
    EXPECT_TRUE(base.GravaFinalizacaoCupom());
    EXPECT_TRUE(base.ExisteReducaoZ("SERIE", "01/01/26"));
    EXPECT_TRUE(base.VerificaSerieDisponivel("1", "A"));
    EXPECT_EQ(base.BuscaClienteCupom("000001"), "");
    auto lista = base.CarregaItensCupom();
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 0);
    // The message is checked as well as the type, hence a catch block instead of EXPECT_THROW.
    // FAIL ends the test if the call returns normally.
    try {
        base.BuscaLotesItem("1", "2", 1, false);
        FAIL() << "no error";
    } catch (const plat::EAbstractError& e) {
        EXPECT_STREQ(e.what(), "Abstract Error");
    }
    // The out-parameters start non-empty so that clearing can be told from leaving alone: codigo
    // goes from C1 to empty, while resultado keeps R1.
    std::string codigo = "C1";
    base.BuscaClientePorCpf("123", codigo);
    EXPECT_EQ(codigo, "");
    std::string resultado = "R1";
    base.RetornaCodigo("a", "b", "c", "d", resultado);
    EXPECT_EQ(resultado, "R1");
    // Starts with two elements, since an already empty array could not show that the call empties
    // it.
    ArrayOfcupomFiscal cupons(2);
    base.MontaCupomFiscalImportacao("1", cupons);
    EXPECT_TRUE(cupons.empty());
}

TEST(DmPdvFiscInterface, CancelledRowTakesItsValuesOutOfTheTotals) {
    TBase base;
    EXPECT_EQ(base.TotalItensVendidos(), 0);
    auto& t = *base.KbmItensVendidos;
    t.Append();
    t.SetCampo("Item", "001");
    // Amounts are stored as text with a decimal comma, and the totals read them back as numbers:
    // "12,50" counts as 12.5.
    t.SetCampo("TotalItem", "12,50");
    t.SetCampo("ValorDesc", "1,25");
    t.SetCampo("ValorAcres", "0,75");
    t.SetCampo("Cancelado", "N");
    t.Post();
    EXPECT_DOUBLE_EQ(base.TotalItensVendidos(), 12.5);
    EXPECT_DOUBLE_EQ(base.TotalDescontoItensVendidos(), 1.25);
    // Cancelling edits the posted row instead of deleting it. The totals skip a row marked S, so
    // 12.5 drops to 0 while the record count stays 1.
    t.Edit(0);
    t.SetCampo("Cancelado", "S");
    t.Post();
    EXPECT_DOUBLE_EQ(base.TotalItensVendidos(), 0);
    EXPECT_DOUBLE_EQ(base.TotalDescontoItensVendidos(), 0);
    EXPECT_DOUBLE_EQ(base.TotalAcrescimoItensVendidos(), 0);
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST(DmPdvFiscInterface, ItemsSoldKeepTheirIndexOrderAndFieldSizes) {
    TItensVendidos t;
    // Posted out of order on purpose: rows are then read by position in Item order, so 003, 001,
    // 002 come back as 001, 002, 003.
    for (const char* item : {"003", "001", "002"}) {
        t.Append();
        t.SetCampo("Item", item);
        // One value longer than its field: only the first two characters survive, so "0123" is
        // read back as "01".
        t.SetCampo("CodEmpresa", "0123");
        t.Post();
    }
    EXPECT_EQ(t.Valor(0, "Item"), "001");
    EXPECT_EQ(t.Valor(2, "Item"), "003");
    EXPECT_EQ(t.Valor(0, "CodEmpresa"), "01");
    // Localiza returns the zero-based position in Item order, not posting order: 002 was posted
    // last but sits at 1. The two misses below fall after the last item and before the first, and
    // both give -1.
    EXPECT_EQ(t.Localiza("002"), 1);
    EXPECT_EQ(t.Localiza("004"), -1);
    EXPECT_EQ(t.Localiza("000"), -1);
    EXPECT_THROW(t.Campo("Nada"), plat::Exception);

    // The next coupon numbers its items from 001 again: equal items keep their posting order,
    // an edited row moves to its new place and the first of equal items is the one found.
    t.Append();
    t.SetCampo("Item", "001");
    t.SetCampo("Cupom", "000002");
    t.Post();
    // The older 001 never had Cupom set, so the empty value tells it apart from the newly posted
    // one.
    EXPECT_EQ(t.Valor(0, "Cupom"), "");
    EXPECT_EQ(t.Valor(1, "Cupom"), "000002");
    EXPECT_EQ(t.Localiza("001"), 0);
    // Row 0 is the older 001. Renumbered to 009 it moves to position 3, and the row of coupon
    // 000002 becomes the first 001. Positions taken before a Post may therefore point to another
    // row afterwards.
    t.Edit(0);
    t.SetCampo("Item", "009");
    t.Post();
    EXPECT_EQ(t.Localiza("001"), 0);
    EXPECT_EQ(t.Valor(0, "Cupom"), "000002");
    EXPECT_EQ(t.Localiza("009"), 3);
    EXPECT_EQ(t.RecordCount(), 4);
}

struct CasoAliquota {
    std::string tipo;
    double base;
    double aliquota;
    std::string esperado;
};

TEST(DmPdvFiscInterface, RateIndexOfThePrintersRates) {
    mvtest::TTillFixture till("", "[ALIQUOTAECF]\nALIQ01=01-18,00-T-Sim\nALIQ02=02-12,00-T-Nao\nALIQ03=03-07,00-N-Nao\n");
    TBase base;
    for (const CasoAliquota& c : std::vector<CasoAliquota>{
             {"T", 100, 12, "02"},   // base 100: kind and rate
             {"T", 90, 18, "01"},    // reduced base: the "Sim" entry
             {"T", 90, 12, "02"},    // no "Sim" entry with the rate: searched as base 100
             {"R", 100, 7, "03"},    // no "R" entry: the "N" entry
             {"T", 100, 5, "xx"},    // unknown rate
         })
        EXPECT_EQ(base.BuscaIndiceAliquota(c.tipo, c.base, c.aliquota), c.esperado)
            << c.tipo << " " << c.base << " " << c.aliquota;
}

TEST(DmPdvFiscInterface, PrintConfirmationAppendsTheItem) {
    mvtest::TTillFixture till("NDECIMAISVALOR=2\nNDECIMAISQUANT=3\n");
    TColProdutos& lista = ColProdutos();
    // Tops the list up to ten products so that index 9 exists.
    while (lista.Count() < 10) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = "P" + std::to_string(lista.Count());
        p->Descricao = "ARROZ";
        p->Quantidade = 2;
        p->PrecoUnit = 3.5;
        p->CodAliquota = "FF";
        lista.Add(std::move(p));
    }
    till.Controle->DefineIndiceItemAtual(9);
    till.Dispositivo->prefixosAliquota.SubstituicaoICMS = "FF";
    TBase base;
    base.ConfirmaImpressaoItem(9);
    auto& t = *base.KbmItensVendidos;
    ASSERT_EQ(t.RecordCount(), 1);
    // The index is zero-based and the item number starts at one, padded to three digits: 9 becomes
    // "010".
    EXPECT_EQ(t.Valor(0, "Item"), "010");
    EXPECT_EQ(t.Valor(0, "Cupom"), "000123");
    EXPECT_EQ(t.Valor(0, "AliqIcm"), "FF");
    // Quantity 2 times unit price 3.5 gives 7, stored with two decimals and a comma.
    EXPECT_EQ(t.Valor(0, "TotalItem"), "7,00");
    EXPECT_EQ(t.Valor(0, "Cancelado"), "N");
    EXPECT_DOUBLE_EQ(base.TotalItensVendidos(), 7);
}

} // namespace

namespace {

// One product gathers its texts step by step, and earlier ones stay in place, so each check also
// proves precedence: the grade description replaces the serials, and the lots replace the grade.
// Reordering the steps would lose that.
TEST(DmPdvFiscInterface, SecondDescriptionLine) {
    mvtest::TTillFixture till;
    TBase base;
    classProduto::TProduto p;
    EXPECT_EQ(base.DescricaoComplementarItem(&p), "");
    auto serial = std::make_unique<TSerial>();
    serial->SetNumero("S1");
    p.Seriais->adicionar(std::move(serial));
    const std::string seriais = p.Seriais->getTexto();
    EXPECT_EQ(base.DescricaoComplementarItem(&p), seriais);
    p.CodGrade = "0102";
    p.DescricaoGrade = "AZUL M";
    EXPECT_EQ(base.DescricaoComplementarItem(&p), "AZUL M");
    till.Params->MostrarCodGradeNaVenda = true;
    EXPECT_EQ(base.DescricaoComplementarItem(&p), "0102 - AZUL M");
    auto lote = std::make_unique<TLote>();
    lote->CodLote = "L77";
    lote->QtdBaixada = 1;
    p.Lotes->adicionar(std::move(lote));
    EXPECT_EQ(base.DescricaoComplementarItem(&p), p.Lotes->getTexto());
    p.DescricaoGrade = std::string(60, 'X');
    // The lots have to go first, because their text would still win over the grade. The code
    // prefix is still switched on, so "0102 - " plus 60 letters makes 67 characters, cut to 50.
    p.Lotes = std::make_unique<TColLotes>();
    EXPECT_EQ(base.DescricaoComplementarItem(&p).size(), 50u);
}

TEST(DmPdvFiscInterface, PrinterTaxCodeOfAnItem) {
    // The second entry starts with S1, and a case below expects exactly that, so the result is the
    // entry's own code and not its key number.
    mvtest::TTillFixture till("", "[ALIQUOTAECF]\nALIQ01=01-18,00-T-Nao\nALIQ02=S1-05,00-S-Nao\n");
    TBase base;
    struct Caso {
        std::string tipoProd, subsTrib, tipoAliq, isencao;
        double aliquota;
        std::string esperado;
    };
    // SubsTrib S wins over the rate: 18 gives F although the table lists it. Otherwise a zero rate
    // gives N or I, depending on whether isencao is 1 or 0, and a non-zero rate is looked up, with
    // xx when absent. TipoProd S puts an S before F, N and I.
    for (const Caso& c : std::vector<Caso>{
             {"", "S", "T", "1", 18, "F"},
             {"", "N", "T", "1", 18, "01"},
             {"", "N", "T", "1", 0, "N"},
             {"", "N", "T", "0", 0, "I"},
             {"S", "S", "S", "1", 5, "SF"},
             {"S", "N", "S", "1", 5, "S1"},
             {"S", "N", "S", "1", 0, "SN"},
             {"S", "N", "S", "0", 0, "SI"},
             {"", "N", "T", "1", 7, "xx"},
         }) {
        classProduto::TProduto p;
        p.TipoProd = c.tipoProd;
        p.SubsTrib = c.subsTrib;
        p.TipoAliquota = c.tipoAliq;
        p.ClasseIsencao = c.isencao;
        p.Aliquota = c.aliquota;
        EXPECT_EQ(base.RetornaAliquotaEcf(&p), c.esperado) << c.tipoProd << c.subsTrib << c.aliquota;
    }
}

TEST(DmPdvFiscInterface, ImageFormatByItsBytes) {
    TImage imagem;
    EXPECT_EQ(imagem.Formato(), "");
    // The bytes after the eight-byte signature are arbitrary, as the format is decided by how the
    // data begins. The same object is reused below, so the answer has to follow the current Bytes.
    imagem.Bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "resto";
    EXPECT_EQ(imagem.Formato(), "PNG");
    imagem.Bytes = "BM....";
    EXPECT_EQ(imagem.Formato(), "BMP");
    imagem.Bytes = std::string("\xFF\xD8\xFF\xE0", 4);
    EXPECT_EQ(imagem.Formato(), "JPEG");
}

} // namespace
