// The CF-e sale and cancellation receipts of the receipt module: sections over the branch, the
// header, the items and the payments; the key as text, as two 22-digit Code 128 bar codes and as
// a QR code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal-docs/sat/extratoscfesat.h"

namespace {

// The prefix CFe is followed by 44 digits. The tests below expect the bar codes to carry the
// digits alone, cut after the 22nd.
const char* const kChave = "CFe35201212345678000195590001234560000123456781";

// Appends one row and sets just the fields named in the list. The others stay blank, and the sale
// test relies on that for its missing consumer name and discount.
void Linha(plat::RowSet& ds, std::initializer_list<std::pair<const char*, std::string>> valores) {
    ds.Append();
    for (const auto& [campo, valor] : valores) ds.FieldByName(campo).AsString(valor);
    ds.Post();
}

// Ends each text with a line break, so a search for an expected phrase matches within one printed
// text and not across two neighbours.
std::string Textos(const plat::report::DisplayList& l) {
    std::string t;
    for (const std::string& s : l.Texts(0)) t += s + "\n";
    return t;
}

class Extratos : public ::testing::Test {
protected:
    TdmExtratosCfeSAT dm;

    // Stores one consistent sale: two items of 21,00 make the total of 42,00, and 50,00 in cash
    // leaves 8,00 of change. GoogleTest builds a new fixture per test, so rows added by one test
    // do not reach the next.
    void SetUp() override {
        Linha(dm.cdsFilial, {{"NomeFantasia", "LOJA MODELO"}, {"RazaoSocial", "LOJA MODELO LTDA"},
                             {"Endereco", "RUA DAS FLORES, 100 - CENTRO - SAO PAULO"}, {"CNPJ", "12345678000195"},
                             {"IE", "111222333444"}});
        Linha(dm.cdsCabecalho, {{"NumeroCFe", "000123"}, {"NumeroSerieSAT", "900001234"},
                                {"CPFCNPJConsumidor", "11144477735"}, {"SubTotal", "42,00"}, {"TotalCFe", "42,00"},
                                {"Troco", "8,00"}, {"TotalTributAprox", "3,50"}, {"ChaveAcesso", kChave},
                                {"DataHoraProtocolo", "14/12/2020 - 10:31:00"}, {"QRCode", std::string(kChave) + "|20201214103100|42.00||"}});
        Linha(dm.cdsItens, {{"Item", "001"}, {"Codigo", "123"}, {"Descricao", "PARAFUSO INOX"}, {"Quantidade", "2"},
                            {"Unidade", "UN"}, {"VlrUnitario", "10,50"}, {"VlrTotal", "21,00"}});
        // This row alone fills the ISSQN fields, which makes it the service item. The sale test
        // therefore expects exactly one BaseISSQN element.
        Linha(dm.cdsItens, {{"Item", "002"}, {"Codigo", "S1"}, {"Descricao", "INSTALACAO"}, {"Quantidade", "1"},
                            {"Unidade", "UN"}, {"VlrUnitario", "21,00"}, {"VlrTotal", "21,00"}, {"DeducaoISSQN", "0,00"},
                            {"BaseISSQN", "21,00"}});
        Linha(dm.cdsFormasPagto, {{"FormaPagamento", "Dinheiro"}, {"ValorPago", "50,00"}});
    }
    // Returns the text of the elements with that name in list order. Comparing the whole vector
    // also checks how many there are, so a bar code printed twice fails the test.
    static std::vector<std::string> Barras(const plat::report::DisplayList& l, const std::string& nome) {
        std::vector<std::string> r;
        for (const auto* it : l.Named(nome)) r.push_back(it->text);
        return r;
    }
};

} // namespace

TEST_F(Extratos, SaleReceipt) {
    ASSERT_TRUE(dm.Prepara(dm.ExtratoVenda));
    const auto& l = dm.UltimaImpressao();
    const std::string t = Textos(l);
    for (const char* esperado : {"LOJA MODELO LTDA", "Extrato No. 000123", "CPF/CNPJ do Consumidor: 11144477735",
                                 "PARAFUSO INOX", "X 10,50", "TOTAL R$ 42,00", "Dinheiro", "50,00", "Troco R$ 8,00",
                                 "base de cálculo ISSQN 21,00", "SAT No. 900001234", kChave})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
    // Blank values print nothing: no consumer name, no discount; ISSQN only for the service item.
    EXPECT_EQ(t.find("Razão Social/Nome"), std::string::npos) << t;
    EXPECT_EQ(t.find("Descontos"), std::string::npos) << t;
    EXPECT_EQ(l.Named("BaseISSQN").size(), 1u);
    // Digits 1 to 22 of the key, without CFe, go to the first bar code, and digits 23 to 44 to the
    // second.
    EXPECT_EQ(Barras(l, "ChAcessoBC1"), (std::vector<std::string>{"3520121234567800019559"}));
    EXPECT_EQ(Barras(l, "ChAcessoBC2"), (std::vector<std::string>{"0001234560000123456781"}));
    ASSERT_EQ(l.Named("QRCode").size(), 1u);
    // A size above zero shows that the key text was really encoded into a symbol, not merely
    // placed as an empty element.
    EXPECT_GT(l.Named("QRCode")[0]->qr.size, 0);
}

TEST_F(Extratos, CancellationReceiptCarriesBothKeys) {
    // The cancellation row is added to the sale rows from SetUp, because this receipt shows both
    // documents.
    Linha(dm.cdsCancelamento, {{"NumeroCFeCanc", "000124"}, {"ChaveAcessoCanc", "CFe35201212345678000195590001234560000124999990"},
                               {"QRCodeCanc", "CFe35201212345678000195590001234560000124999990|20201214"}});
    ASSERT_TRUE(dm.Prepara(dm.ExtratoCancelamento));
    const auto& l = dm.UltimaImpressao();
    const std::string t = Textos(l);
    EXPECT_NE(t.find("CUPOM FISCAL ELETRÔNICO - SAT CANCELAMENTO"), std::string::npos) << t;
    EXPECT_NE(t.find("Extrato No. 000124"), std::string::npos) << t;
    // The item rows are still loaded here, so their absence comes from the chosen layout and not
    // from missing data.
    EXPECT_EQ(t.find("PARAFUSO INOX"), std::string::npos) << t;
    // Both keys share their first 22 digits, so this half cannot tell them apart. The second half,
    // ending in 124999990 for the cancellation, is what identifies the key printed.
    EXPECT_EQ(Barras(l, "ChAcessoBC1"), (std::vector<std::string>{"3520121234567800019559"}));
    EXPECT_EQ(Barras(l, "ChAcessoCancBC2"), (std::vector<std::string>{"0001234560000124999990"}));
    EXPECT_EQ(l.Named("QRCode").size(), 1u);
    EXPECT_EQ(l.Named("QRCodeCanc").size(), 1u);
    // Without a header there is no receipt.
    TdmExtratosCfeSAT vazio;
    EXPECT_FALSE(vazio.Prepara(vazio.ExtratoVenda));
}
