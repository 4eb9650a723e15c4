// The access key's random code: drawn from the platform's random source until it is no trivial
// sequence and differs from the note's number.
#include "core/funcoesnfce.h"
#include "notanfce.h"
#include "platform/random/random.h"

namespace {

TEST(CodigoNumericoNFCe, TrivialSequencesAndTheDocumentNumberAreRefused) {
    struct Caso {
        const char* codigo;
        const char* numero;
        bool aceito;
    } casos[] = {
        {"0", "00000123", false},        {"99999999", "00000123", false}, {"12345678", "00000123", false},
        {"1234567", "00000123", false},  // padded: 01234567
        {"123", "00000123", false},      {"123", "00000124", true},      {"87654321", "00000123", true},
    };
    for (const Caso& c : casos) EXPECT_EQ(validaCodigoNumerico(c.codigo, c.numero, 8), c.aceito) << c.codigo;
}

class ChaveAleatoriaNFCe : public NotaNFCe {};

TEST_F(ChaveAleatoriaNFCe, CodeComesFromTheRandomSourceAndSkipsATrivialDraw) {
    // First draw 0 ("00000000", refused), then 87654321.
    std::vector<unsigned char> bytes(8, 0);
    for (unsigned char b : {0, 0, 0, 0, 0x05, 0x39, 0x7F, 0xB1}) bytes.push_back(b);
    plat::ScopedRandomSource fonte(std::make_unique<plat::FixedRandomSource>(bytes));
    std::string erro, chave;
    const std::string xml = Gerar(&erro, &chave);
    ASSERT_EQ(erro, "");
    EXPECT_EQ(chave.substr(35, 8), "87654321");
    EXPECT_EQ(Tag(xml, "cNF"), "87654321");
}

} // namespace
