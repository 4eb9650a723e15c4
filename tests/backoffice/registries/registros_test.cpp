/*
 * Checks registration rules that need no screen. The plate, window position, e-mail and XML
 * character rules are tested as plain input and output, while the Probes tests ask a database
 * whether a code is in use or which supplier holds a document number. Those tests build their own
 * database through the fixture and pair a code that is referenced with one that is not, so a query
 * that ignored its code would fail.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"
#include "backoffice/registries/placaveiculo.h"
#include "backoffice/registries/registros.h"

namespace {

TEST(PlacaVeiculo, OldAndNewPatternsAndTheirRefusals) {
    const std::string padrao = "Placa de veículo incompatível com o padrão da legislação.";
    const std::string tamanho = "O padrão são 7 dígitos para Placa de Veículo.";
    struct Caso {
        const char* placa;
        bool aceita;
        std::string mensagem;
    };
    // Blanks around the plate and letter case do not matter, and an empty plate passes. The wrong
    // length has its own message: 6 and 8 characters get it, while 7 characters in a wrong pattern
    // get the other. Among the accepted plates a letter may stand in the fifth or the sixth place.
    for (const Caso& c : {Caso{"ABC1234", true, ""}, Caso{"abc1d23", true, ""}, Caso{"  ABC1234 ", true, ""},
                          Caso{"", true, ""}, Caso{"ABC12D3", true, ""}, Caso{"AB12345", false, padrao},
                          Caso{"ABC1D2E", false, padrao}, Caso{"ABC123", false, tamanho},
                          Caso{"ABC12345", false, tamanho}, Caso{"1BC1234", false, padrao}}) {
        // Created inside the loop, so each case starts with no messages and the size check can
        // demand exactly one.
        plat::ScopedRecordingMessages msgs;
        TValidaPlacaVeiculo v(c.placa);
        EXPECT_EQ(v.validaPlaca(c.placa), c.aceita) << c.placa;
        if (c.mensagem.empty()) {
            EXPECT_TRUE(msgs->shown.empty()) << c.placa;
        } else {
            ASSERT_EQ(msgs->shown.size(), 1u) << c.placa;
            EXPECT_EQ(msgs->shown[0].text, c.mensagem) << c.placa;
            EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Information);
        }
    }
    TValidaPlacaVeiculo v("");
    // The count comes back as text, not as a number.
    EXPECT_EQ(v.contaDigitos("ABC1D23"), "3");
    EXPECT_EQ(v.contaDigitos("ABC1234"), "4");
    // A digit among the first three characters is enough to make the start invalid.
    EXPECT_TRUE(v.letrasIniciaisInvalidas("A1C1234"));
    EXPECT_FALSE(v.ultimoCaractereNumerico("ABC123X"));
}

TEST(PosicaoFilha, CentredBelowTheToolBarWithHalvingsTowardZero) {
    auto p = registros::PosicaoFilha(1000, 700, 1000, 30, 30, 500, 300);
    EXPECT_EQ(p.left, 250);
    // The figures fit (700 - 30) / 2 = 335 and (300 - 30) / 2 = 135, which leaves 170.
    EXPECT_EQ(p.top, 335 - 135 - 30);
    // (501 - 1000) / 2 is -249 (toward zero), not -250.
    p = registros::PosicaoFilha(1000, 700, 1000, 31, 30, 501, 300);
    EXPECT_EQ(p.left, 249);
    // With 31 both halves lose their fraction: 669 / 2 gives 334 and 269 / 2 gives 134, so the top
    // is again 170.
    EXPECT_EQ(p.top, 334 - 134 - 30);
}

TEST(EmailTransportadora, TheAddressRule) {
    // An empty address passes, so the field may be left blank.
    for (const char* bom : {"", "frete@transp.com.br", "a.b_c-d@x.com"})
        EXPECT_TRUE(registros::FEmailValido(bom)) << bom;
    // The \xe9 is one byte outside ASCII, which the rule refuses. The others break it by a
    // misplaced dot or dash, a missing or repeated @, an empty side, a blank or a #.
    for (const char* ruim : {"-frete@transp.com", "a@b@c.com", "jos\xe9@x.com", "frete@transp.com.", "freteatransp.com",
                             "@transp.com", "frete@.com", "frete @transp.com", "frete@transp..com", "fr#te@x.com",
                             ".frete@x.com", "frete@"})
        EXPECT_FALSE(registros::FEmailValido(ruim)) << ruim;
}

TEST(CaracteresXml, OneIsSingularSeveralArePlural) {
    EXPECT_EQ(registros::MensagemCaracteresInvalidosXml("SEM PROBLEMA", "Nome"), "");
    EXPECT_EQ(registros::MensagemCaracteresInvalidosXml("A<B", "Nome"),
              "No campo \"Nome\" o caractere \"<\" é considerado inválido para a geração de arquivos\rXML, como a NF-e "
              "e a integração OFF-Line, por isso deve ser removido. ");
    // The apostrophe occurs three times but is listed once, and the characters appear in the order
    // they are first met.
    EXPECT_EQ(registros::MensagemCaracteresInvalidosXml("D'AGUA > 'X'", "Nome"),
              "No campo \"Nome\" os caracteres \"'\", \">\" são considerados inválidos para a geração de arquivos "
              "\rXML, como a NF-e e a integração OFF-Line, por isso devem ser removidos.");
    // Control characters count as well, and the repeated tab is returned once.
    EXPECT_EQ(registros::CaracteresInvalidosXml("A\tB\tC"), "\t");
    EXPECT_TRUE(registros::CaractereProibido('"'));
    EXPECT_FALSE(registros::CaractereProibido('|'));
}

class Probes : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Declared after db, so the connection is gone before its database is.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
};

TEST_F(Probes, ACarrierInACustomerOrAnyMovementTableIsInUse) {
    EXPECT_FALSE(registros::TransportadoraEmClientes(*con, "0001"));
    // With no rows at all the answer is false, not an error.
    EXPECT_FALSE(registros::TransportadoraComMovimentacao(*con, "1"));
    con->ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODTRANSPT) VALUES ('00000001', 'A', '0001')");
    EXPECT_TRUE(registros::TransportadoraEmClientes(*con, "0001"));
    // The last of the five tables counts too; the code is read with four digits.
    con->ExecuteDirect("INSERT INTO NFENTRCMAT (CODEMPRESA, NOTAFISCAL, CODTRANSPT) VALUES ('01', '1', '0002')");
    // The code is passed as "2" and has to match the stored 0002.
    EXPECT_TRUE(registros::TransportadoraComMovimentacao(*con, "2"));
    EXPECT_FALSE(registros::TransportadoraComMovimentacao(*con, "3"));
}

TEST_F(Probes, OperatorsManufacturersAndSuppliers) {
    con->ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODOPCEL) VALUES ('00000001', 'A', '007')");
    EXPECT_TRUE(registros::OperadoraEmUso(*con, "007"));
    // The neighbouring code shows that the query filters by the code and not merely by a row being
    // there.
    EXPECT_FALSE(registros::OperadoraEmUso(*con, "008"));
    con->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, DESCRICAO, CODFABRIC) VALUES ('000001', 'LENTE', '00003')");
    EXPECT_TRUE(registros::FabricanteEmUso(*con, "00003"));
    EXPECT_FALSE(registros::FabricanteEmUso(*con, "00004"));
    con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF) VALUES ('000010', 'ACME', '11222333000181')");
    EXPECT_EQ(registros::FornecedorPorCgcCpf(*con, "11222333000181"), "000010");
    // An unknown number gives an empty text.
    EXPECT_EQ(registros::FornecedorPorCgcCpf(*con, "11144477735"), "");
}

} // namespace
