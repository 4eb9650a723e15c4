/*
 * Checks the rules behind the authorisation dialogs without opening any: user and password, text
 * comparison, the lists of people with fingerprints, the reader model and the calling program.
 * Helpers from dados.h lay out the rows, and the functions then read them through the fixture's
 * connection. The suites that need no database use plain TEST.
 */
#include <gtest/gtest.h>

#include "core/globais.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "support/testdb.h"
#include "backoffice/authorisation/autorizacao.h"
#include "backoffice/authorisation/dados.h"

namespace {

class Autorizacao : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();

    TRecusaSenha Confere(const std::string& u, const std::string& s, bool gerente) {
        return ConfereUsuarioSenha(*con, kSqlUsuarioLiberacao, u, s, gerente);
    }
};

TEST_F(Autorizacao, UserAndPasswordChecksInTheirOrder) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    mvtest::Usuario(*con, "CAIXA", "X1 Y", "S", "N");
    mvtest::Usuario(*con, "VELHO", "AB", "N", "S");
    mvtest::Usuario(*con, "MINUSC", "ab", "S", "S");
    mvtest::Usuario(*con, "SEMSENHA", "", "S", "S");
    // Written directly because Usuario would encode it: 24 letters stand where eight three-digit
    // codes belong. Text that does not decode must not end up matching an empty password.
    con->ExecuteDirect("INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE) VALUES ('LIXO', 'abcdefghijklmnopqrstuvwx', 'S', 'S')");
    // The rows fix the order of the refusals. CAIXA with a wrong password gets SenhaInvalida
    // although it is no manager either, and SEMSENHA is refused even when the typed password is
    // just as empty as the stored one.
    struct Caso {
        const char* usuario;
        const char* senha;
        bool gerente;
        TRecusaSenha esperado;
    } casos[] = {
        {"GER", "AB", true, TRecusaSenha::Nenhuma},
        {"GER", "  AB  ", true, TRecusaSenha::Nenhuma},  // surrounding blanks do not matter
        {"GER", "A B", true, TRecusaSenha::SenhaInvalida},
        {"GER", "ABC", true, TRecusaSenha::SenhaInvalida},
        {"CAIXA", "X1 Y", false, TRecusaSenha::Nenhuma},  // inner blanks do
        {"CAIXA", "X1Y", false, TRecusaSenha::SenhaInvalida},
        {"CAIXA", "X1 Y", true, TRecusaSenha::NaoGerente},
        {"CAIXA", "errada", true, TRecusaSenha::SenhaInvalida},  // the password before the manager flag
        {"VELHO", "AB", true, TRecusaSenha::Inativo},
        {"NINGUEM", "AB", true, TRecusaSenha::NaoCadastrado},
        {"MINUSC", "AB", true, TRecusaSenha::SenhaInvalida},
        {"SEMSENHA", "", true, TRecusaSenha::SenhaInvalida},
        {"LIXO", "", true, TRecusaSenha::SenhaInvalida},
    };
    for (const auto& c : casos) EXPECT_EQ(Confere(c.usuario, c.senha, c.gerente), c.esperado) << c.usuario << "/" << c.senha;
}

TEST_F(Autorizacao, TheAuthorityStatementReadsTheSameChecks) {
    mvtest::Usuario(*con, "GER", "AB", "S", "S");
    // The same checks through the other statement, which Confere does not use.
    EXPECT_EQ(ConfereUsuarioSenha(*con, kSqlUsuarioAlcada, "GER", "AB", true), TRecusaSenha::Nenhuma);
    EXPECT_EQ(ConfereUsuarioSenha(*con, kSqlUsuarioAlcada, "GER", "AC", true), TRecusaSenha::SenhaInvalida);
}

TEST(TempoConstante, ComparesWholeTexts) {
    EXPECT_TRUE(TextosIguaisTempoConstante("ABC", "ABC"));
    EXPECT_TRUE(TextosIguaisTempoConstante("", ""));
    EXPECT_FALSE(TextosIguaisTempoConstante("ABC", "ABD"));
    EXPECT_FALSE(TextosIguaisTempoConstante("AB", "ABC"));
    // The explicit length keeps the NUL inside the text: two characters against one, so the
    // comparison must not stop at a terminator.
    EXPECT_FALSE(TextosIguaisTempoConstante(std::string("A\0", 2), "A"));
    std::string s = "segredo";
    ApagaSegredo(s);
    EXPECT_TRUE(s.empty());
}

TEST_F(Autorizacao, PeopleListsTakeOnlyCompleteTemplatesInTheirOrder) {
    mvtest::Usuario(*con, "ZECA", "1", "S", "S", "a", "b", "c");
    mvtest::Usuario(*con, "ANA", "2", "S", "N", "d", "e", "f");
    mvtest::Usuario(*con, "BETO", "3", "S", "S", "g", "h");       // two templates only
    mvtest::Usuario(*con, "CAIO", "4", "S", "s", "i", "j", "k");  // manager in lower case
    auto todos = FRetornaUsuariosBiometria(*con, false);
    // BETO has no third template and stays out, which leaves ANA, CAIO and ZECA in order of name.
    ASSERT_EQ(todos->Count(), 3);
    EXPECT_EQ(todos->Items(0).Usuario, "ANA");
    EXPECT_EQ(todos->Items(2).Usuario, "ZECA");
    EXPECT_EQ(todos->Items(2).Digitais.Digital3, "c");
    EXPECT_EQ(todos->Items(0).Senha, CodificaTresDigitos("2", 8));  // still encoded
    // CAIO's lower-case "s" counts as a manager and ANA's "N" does not, so CAIO and ZECA remain.
    auto gerentes = FRetornaUsuariosBiometria(*con, true);
    ASSERT_EQ(gerentes->Count(), 2);
    EXPECT_EQ(gerentes->Items(0).Usuario, "CAIO");

    // Kind 2 lists users and leaves out the person named: without ANA the first is CAIO.
    auto outros = FRetornaPessoasBiometria(*con, 2, "ANA");
    ASSERT_EQ(outros->Count(), 2);
    EXPECT_EQ(outros->Items(0).Usuario, "CAIO");

    mvtest::Cliente(*con, "00000002", "BRUNO", "x");
    mvtest::Cliente(*con, "00000001", "CARLA", "y");
    mvtest::Cliente(*con, "00000003", "ALDO");
    // ALDO has no template. For customers the Senha field carries the customer's code.
    auto porNome = FRetornaClientesBiometria(*con);
    ASSERT_EQ(porNome->Count(), 2);
    EXPECT_EQ(porNome->Items(0).Usuario, "BRUNO");
    EXPECT_EQ(porNome->Items(0).Senha, "00000002");
    // Kind 1 lists customers by code, so CARLA, 00000001, now comes before BRUNO.
    auto porCodigo = FRetornaPessoasBiometria(*con, 1, "00000002");  // not filtered by the person
    ASSERT_EQ(porCodigo->Count(), 2);
    EXPECT_EQ(porCodigo->Items(0).Usuario, "CARLA");
}

TEST_F(Autorizacao, ReaderModelSetting) {
    // Starts with a value, so that the empty result shows the function cleared it.
    std::string m = "x";
    EXPECT_TRUE(LeModeloLeitorDigital(*con, m));
    EXPECT_EQ(m, "");
    mvtest::ModeloLeitor(*con, " 1 ");
    EXPECT_TRUE(LeModeloLeitorDigital(*con, m));
    EXPECT_EQ(m, "1");
    auto legado = mvtest::TestDatabase::Legacy();
    auto c2 = legado.Connect();
    EXPECT_TRUE(LeModeloLeitorDigital(*c2, m));  // no column: no reader, yet PARACAD opens
    EXPECT_EQ(m, "");
    c2->ExecuteDirect("DROP TABLE PARACAD");
    // False is kept for a table that cannot be read; a missing setting still returns true with an
    // empty model.
    EXPECT_FALSE(LeModeloLeitorDigital(*c2, m));
}

TEST(ProgramaVendas, OnlyTheSalesProgramsCodeWaivesTheManager) {
    // Lower case is accepted as well.
    SistemaAtual = "dav";
    EXPECT_TRUE(ChamadoPeloProgramaDeVendas());
    SistemaAtual = "FAT";
    EXPECT_FALSE(ChamadoPeloProgramaDeVendas());
    // The global outlives the test, so it is emptied for those that follow.
    SistemaAtual.clear();
}

} // namespace
