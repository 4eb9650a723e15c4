/*
 * Exercises the DAO that stores payment records together with a mirror row, under the same id,
 * that holds an MD5 of the record's text. A record becomes six labelled lines, the lines become a
 * digest, and insert, update and delete keep the mirror in step with the main row. The text is
 * compared literally because a change to a label, the line order or a number format alters the
 * digest.
 */
#include <gtest/gtest.h>

#include "core/manipulamd5.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "statutory/registroa2.h"
#include "support/testdb.h"

namespace {

TEcf_registroa2 Caixa() {
    TEcf_registroa2 r;
    r.Codempresa = "1";
    r.Data = plat::EncodeDate(2024, 3, 5);
    r.Codtipodocto = "1";
    r.Tipopagamento = 0;
    r.Descricao = "CASH";
    r.Valor = 150.5;
    return r;
}

// Count(*) returns one row even for an empty table, so N is read without an end-of-data check.
int Conta(plat::db::Connection& cn, const std::string& tabela) {
    plat::db::Query q(cn);
    q.SetSQL("Select Count(*) As N From " + tabela);
    q.Open();
    return q.FieldByName("N").AsInteger();
}

class RegistroA2 : public ::testing::Test {
protected:
    // Must stay declared before cn: members are built in order and destroyed in reverse, so the
    // connection is made from a live database and released before it.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
};

TEST(RegistroA2MD5, TextoExatoDasSeisLinhas) {
    EXPECT_EQ(TEcf_registroa2Dao::linhasMD5(Caixa()),
              (std::vector<std::string>{"CODEMPRESA:1", "DATA:05/03/2024", "CODTIPODOCTO:1", "TIPOPAGAMENTO:0",
                                        "DESCRICAO:CASH", "VALOR:150,50"}));
    TEcf_registroa2 r = Caixa();
    r.Valor = 10;
    r.Tipopagamento = 10;
    r.Descricao = "";
    const auto linhas = TEcf_registroa2Dao::linhasMD5(r);
    EXPECT_EQ(linhas[3], "TIPOPAGAMENTO:10");
    EXPECT_EQ(linhas[4], "DESCRICAO:");
    EXPECT_EQ(linhas[5], "VALOR:10,00");
}

TEST(RegistroA2MD5, SeparadoresDoProcesso) {
    plat::FormatSettings outro;
    outro.decimalSeparator = '.';
    outro.dateSeparator = '-';
    // The separators come from the process-wide settings, so the same record yields other text,
    // and so another digest, while this object is in force.
    plat::ScopedFormatSettings escopo(outro);
    const auto linhas = TEcf_registroa2Dao::linhasMD5(Caixa());
    EXPECT_EQ(linhas[1], "DATA:05-03-2024");
    EXPECT_EQ(linhas[5], "VALOR:150.50");
}

TEST_F(RegistroA2, InserirDeixaUmEspelhoComOIdDoBanco) {
    // Another row first, so the id the database gives is not the first one by chance.
    TEcf_registroa2 outra = Caixa();
    // The other document type keeps this row out of the key lookup below, which asks for type 1.
    outra.Codtipodocto = "2";
    TEcf_registroa2Dao dao(*cn);
    ASSERT_TRUE(dao.inserir(outra));

    TEcf_registroa2 r = Caixa();
    ASSERT_TRUE(dao.inserir(r));
    EXPECT_GT(r.Id, outra.Id);
    auto lido = dao.buscarPorChave("1", "1", tfpDinheiro, plat::EncodeDate(2024, 3, 5));
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Id, r.Id);
    EXPECT_EQ(lido->Descricao, "CASH");
    EXPECT_DOUBLE_EQ(lido->Valor, 150.5);

    EXPECT_EQ(Conta(*cn, "Espelhoecf_registroa2"), 2);
    auto espelho = TEspelhoecf_registroa2Dao(*cn).buscarPorId(r.Id);
    ASSERT_TRUE(espelho);
    // Built from literal lines instead of linhasMD5, so that a change in the text cannot alter
    // both sides of the comparison.
    const std::string esperado =
        TManipulaMD5::GeraMD5({"CODEMPRESA:1", "DATA:05/03/2024", "CODTIPODOCTO:1", "TIPOPAGAMENTO:0",
                               "DESCRICAO:CASH", "VALOR:150,50"});
    EXPECT_EQ(espelho->Md5, esperado);
    EXPECT_EQ(espelho->Md5.size(), 32u);
    EXPECT_EQ(espelho->Md5.find_first_of("abcdef"), std::string::npos);
}

TEST_F(RegistroA2, AlterarCriaOEspelhoQueFaltaOuTrocaSoOMd5) {
    TEcf_registroa2Dao dao(*cn);
    TEcf_registroa2 r = Caixa();
    dao.inserir(r);
    TEspelhoecf_registroa2Dao espelhos(*cn);
    // Leaves the main row without its mirror, so the next alterar has to create one; the later
    // call finds it and replaces the digest, keeping the count at 1.
    espelhos.excluir(r.Id);

    r.Valor = 200;
    ASSERT_TRUE(dao.alterar(r));
    auto espelho = espelhos.buscarPorId(r.Id);
    ASSERT_TRUE(espelho);
    EXPECT_EQ(espelho->Md5, dao.gerarMD5(r));
    EXPECT_DOUBLE_EQ(dao.buscarPorId(r.Id)->Valor, 200);

    r.Valor = 300;
    dao.alterar(r);
    EXPECT_EQ(Conta(*cn, "Espelhoecf_registroa2"), 1);
    EXPECT_EQ(espelhos.buscarPorId(r.Id)->Md5, dao.gerarMD5(r));
}

TEST_F(RegistroA2, ExcluirApagaOEspelhoETambemSemEle) {
    TEcf_registroa2Dao dao(*cn);
    TEcf_registroa2 r = Caixa();
    dao.inserir(r);
    ASSERT_TRUE(dao.excluir(r));
    EXPECT_EQ(Conta(*cn, "Ecf_registroa2"), 0);
    EXPECT_EQ(Conta(*cn, "Espelhoecf_registroa2"), 0);

    TEcf_registroa2 semEspelho = Caixa();
    dao.inserir(semEspelho);
    TEspelhoecf_registroa2Dao(*cn).excluir(semEspelho.Id);
    EXPECT_TRUE(dao.excluir(semEspelho));
    EXPECT_FALSE(dao.buscarPorId(semEspelho.Id));
}

TEST_F(RegistroA2, ChaveSemLinhaNaoDevolveNada) {
    TEcf_registroa2Dao dao(*cn);
    TEcf_registroa2 r = Caixa();
    dao.inserir(r);
    EXPECT_FALSE(dao.buscarPorChave("1", "1", tfpCheque, plat::EncodeDate(2024, 3, 5)));
    EXPECT_FALSE(dao.buscarPorChave("1", "1", tfpDinheiro, plat::EncodeDate(2024, 3, 6)));
    EXPECT_FALSE(dao.buscarPorId(r.Id + 100));
}

TEST_F(RegistroA2, FalhaAoInserirNomeiaADao) {
    TEcf_registroa2Dao dao(*cn);
    TEcf_registroa2 r = Caixa();
    r.Codempresa = "12345";  // wider than the column
    try {
        dao.inserir(r);
        FAIL() << "sem erro";
    } catch (const plat::Exception& e) {
        const std::string texto = e.what();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(texto.rfind("Ocorreu um erro ao tentar inserir os dados da TEcf_registroa2Dao.\rMotivo: ", 0), 0u)
            << texto;
        // The prefix has 74 characters, so more than 75 means at least two characters of reason
        // follow it.
        EXPECT_GT(texto.size(), 75u);
    }
    EXPECT_EQ(Conta(*cn, "Espelhoecf_registroa2"), 0);
}

} // namespace
