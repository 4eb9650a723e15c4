/*
 * Tests the DAO that stores the D2, D3 and D4 records of a DAV, each beside a mirror row holding
 * an MD5 of its fields, so that a change made outside the DAO can be detected. The first test
 * needs no database and pins the text lines that are hashed. The others write through the DAO,
 * change the tables with plain SQL on the same connection, and ask validarMD5 whether record and
 * mirror still agree. Validation hashes the object it is given, so a record has to be read again
 * after such SQL.
 */
#include <gtest/gtest.h>

#include "core/manipulamd5.h"
#include "dav/gravalogdao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "support/testdb.h"

namespace {

// Only number and amount vary, so two calls with equal arguments give equal hashes; the first test
// relies on this when it builds the same record twice.
TGravaLog D2(const std::string& numDav, double valor) {
    TGravaLog r;
    r.SetCodempresa("001");
    r.SetNumdav(numDav);
    r.SetCnpjemitente("12345678000199");
    r.SetData(plat::EncodeDate(2026, 4, 7));
    r.SetTitulodav("PEDIDO");
    r.SetValordav(valor);
    r.SetNomecliente("FULANO");
    r.SetCnpjcliente("11111111111");
    // The 345 ms matter: the D2 test reads the record back and compares the timestamp in full.
    r.SetVersion(plat::EncodeDateTime(2026, 4, 7, 10, 11, 12, 345));
    return r;
}

// The DAV number is fixed at 2026000000001, which lets a D2 header with that number select these
// items. A test that needs a second DAV overrides it.
TGravaLog Item(int numItem, double quantidade) {
    TGravaLog r;
    r.SetCodempresa("001");
    r.SetNumdav("2026000000001");
    r.SetNumitem(numItem);
    r.SetData(plat::EncodeDate(2026, 4, 7));
    r.SetCodprod("123");
    r.Referencia = "REF";
    r.SetDescricao("PARAFUSO");
    r.SetQuantidade(quantidade);
    r.SetUnidade("UN");
    r.SetVlrunit(1.5);
    r.SetTotalliquido(1.5 * quantidade);
    r.SetSittribut("F");
    r.SetCancelado("N");
    // The expected lines match these two settings: a quantity of 2 appears as 2,000 and a unit
    // price of 1.5 as 1,50.
    r.SetCasasdecimaisqtde(3);
    r.SetCasasdecimaisvalor(2);
    return r;
}

// Compares whole lines, so a longer line that merely contains the text does not count as a hit.
bool TemLinha(const std::vector<std::string>& linhas, const std::string& linha) {
    for (const auto& l : linhas)
        if (l == linha) return true;
    return false;
}

TEST(GravaLogMD5, LinhasComAsConfiguracoesBrasileiras) {
    // The process's settings play no part: a mirror stored on one machine validates on another.
    plat::FormatSettings ponto;
    // Chosen to contradict the expected output: with these settings applied, 12.5 would come out
    // as 12.50 and the date as 2026-04-07.
    ponto.decimalSeparator = '.';
    ponto.shortDateFormat = "yyyy-mm-dd";
    plat::ScopedFormatSettings outro(ponto);

    const auto d2 = TGravaLogDao::linhasMD5(TGravaLogDao::rD2, D2("1", 12.5));
    // Fatal on purpose, as the indexed checks below would read past the end of a shorter list.
    ASSERT_EQ(d2.size(), 16u);
    // The number is padded to 13 digits, so "1" and its padded form hash alike.
    EXPECT_EQ(d2[1], "NUMDAV:0000000000001");
    EXPECT_EQ(d2[9], "DATADAV:07/04/2026");
    EXPECT_EQ(d2[11], "VALORDAV:12,50");
    // A number never set on the record still yields a line, with 0 as its value.
    EXPECT_EQ(d2[13], "SEQUENCIALECFFISCAL:0");
    EXPECT_EQ(TGravaLogDao::gerarMD5(TGravaLogDao::rD2, D2("1", 12.5)), TManipulaMD5::GeraMD5(d2));

    const auto d3 = TGravaLogDao::linhasMD5(TGravaLogDao::rD3, Item(1, 2));
    ASSERT_EQ(d3.size(), 18u);
    EXPECT_EQ(d3[4], "CODPROD:000123");
    EXPECT_EQ(d3[5], "REFERENCIA:REF");
    EXPECT_EQ(d3[7], "QUANTIDADE:2,000");
    EXPECT_EQ(d3[9], "VLRUNIT:1,50");
    EXPECT_EQ(d3[12], "TOTALLIQUIDO:3,00");

    TGravaLog d4 = Item(1, 2);
    d4.SetHora_alteracao("10:11:12");
    d4.SetTipoalteracao("A");
    d4.SetId(77);
    const auto l4 = TGravaLogDao::linhasMD5(TGravaLogDao::rD4, d4);
    ASSERT_EQ(l4.size(), 20u);
    EXPECT_EQ(l4[4], "HORA_ALTERACAO:10:11:12");
    EXPECT_EQ(l4[19], "TIPOALTERACAO:A");
    // The id was set to 77 but must stay out of the hash; otherwise the digest would depend on the
    // key of the row.
    EXPECT_FALSE(TemLinha(l4, "ID:77"));
}

class GravaLogDaoTest : public ::testing::Test {
protected:
    void SetUp() override { conexao_ = banco_.Connect(); }
    // Goes around the DAO, so a change made here leaves the mirror as it was.
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Reads the first column of the first row without checking for one; the callers pass
    // aggregates such as count and max, which return a row even on an empty table.
    int Conta(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Declared before the connection, so it is destroyed after it.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(GravaLogDaoTest, D2ComEspelhoValidaEAcusaMudancas) {
    TGravaLogDao dao(*conexao_);
    const TGravaLog d2 = D2("2026000000001", 12.5);
    EXPECT_FALSE(dao.existeRegistroD2(d2));
    // A missing mirror is reported as an empty string, not as an error.
    EXPECT_EQ(dao.buscarMD5RegistroD2("001", "2026000000001"), "");
    EXPECT_TRUE(dao.inserirRegistroD2(d2));
    EXPECT_TRUE(dao.existeRegistroD2(d2));
    EXPECT_EQ(dao.buscarMD5RegistroD2("001", "2026000000001"), dao.gerarMD5(TGravaLogDao::rD2, d2));

    // The hash of the record read back has to equal the one taken from memory, so no field may
    // change its text on the way through the database.
    auto lido = dao.buscarRegistroD2("001", "2026000000001");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->GetVersion(), plat::EncodeDateTime(2026, 4, 7, 10, 11, 12, 345));
    EXPECT_TRUE(dao.validarMD5(*lido, TGravaLogDao::rD2));

    Executa("UPDATE ECF_REGISTROD2 SET VERSION = '2027-01-01 00:00:00'");
    lido = dao.buscarRegistroD2("001", "2026000000001");
    EXPECT_TRUE(dao.validarMD5(*lido, TGravaLogDao::rD2)) << "VERSION is not hashed";

    // Each entry alters one column, some by the smallest step, such as 12.50 to 12.51. Company and
    // DAV number are left out because the read in the loop finds the row by them.
    const char* mudancas[] = {"CNPJEMITENTE = '1'", "NROFABRICACAOECF = 'X'", "MFADICIONAL = 'S'",
                              "TIPOECF = 'ECF'", "MARCAECF = 'M'", "MODELOECF = 'M'", "COOIMPRESSAO = '5'",
                              "DATADAV = '2026-04-08'", "TITULODAV = 'ORCAMENTO'", "VALORDAV = 12.51",
                              "COOECFFISCAL = '7'", "SEQUENCIALECFFISCAL = 1", "NOMECLIENTE = 'BELTRANO'",
                              "CNPJCLIENTE = '2'"};
    for (const char* mudanca : mudancas) {
        // The rollback at the end of each pass restores the row, so every change is judged alone.
        // The DAO sees the uncommitted update because it works on this same connection.
        conexao_->StartTransaction(1);
        plat::db::Query q(*conexao_);
        q.SetSQL(std::string("UPDATE ECF_REGISTROD2 SET ") + mudanca);
        ASSERT_EQ(q.ExecSQL(), 1);
        auto alterado = dao.buscarRegistroD2("001", "2026000000001");
        EXPECT_FALSE(dao.validarMD5(*alterado, TGravaLogDao::rD2)) << mudanca;
        conexao_->Rollback(1);
    }

    // Altering through the DAO renews the mirror along with the record, so the new amount
    // validates.
    TGravaLog novo = D2("2026000000001", 99);
    EXPECT_TRUE(dao.alterarRegistroD2(novo));
    lido = dao.buscarRegistroD2("001", "2026000000001");
    EXPECT_DOUBLE_EQ(lido->GetValordav(), 99);
    EXPECT_TRUE(dao.validarMD5(*lido, TGravaLogDao::rD2));

    TGravaLog semEspelho = D2("2026000000002", 1);
    Executa("INSERT INTO ECF_REGISTROD2 (CODEMPRESA, NUMDAV, VALORDAV) VALUES ('001', '2026000000002', 1)");
    EXPECT_FALSE(dao.validarMD5(semEspelho, TGravaLogDao::rD2)) << "no mirror never matches";

    auto periodo = dao.listarRegistrosD2("001", plat::EncodeDate(2026, 4, 1), plat::EncodeDate(2026, 4, 30));
    ASSERT_TRUE(periodo);
    // The row inserted by hand has no DATADAV, so only the first DAV falls within April.
    EXPECT_EQ(periodo->Count(), 1);
    // A period without records gives a null result, not an empty collection.
    EXPECT_FALSE(dao.listarRegistrosD2("001", plat::EncodeDate(2025, 1, 1), plat::EncodeDate(2025, 1, 2)));
}

TEST_F(GravaLogDaoTest, AlterarD2SemTabelaDizOMotivo) {
    TGravaLogDao dao(*conexao_);
    // Without the mirror table the alteration cannot complete, which forces the error path.
    Executa("DROP TABLE ESPELHOECF_REGISTROD2");
    try {
        dao.alterarRegistroD2(D2("1", 1));
        FAIL();
    } catch (const plat::Exception& e) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; the database's own text may follow.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao alterar o registro D2: ", 0), 0u) << e.what();
    }
}

TEST_F(GravaLogDaoTest, D3ItensEspelhosEExclusaoDoDav) {
    TGravaLogDao dao(*conexao_);
    EXPECT_TRUE(dao.inserirRegistroD3(Item(1, 2)));
    EXPECT_TRUE(dao.inserirRegistroD3(Item(2, 5)));
    auto item = dao.buscarRegistroD3("001", "2026000000001", 1);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Referencia, "REF");
    EXPECT_TRUE(dao.validarMD5(*item, TGravaLogDao::rD3));
    // One step in the third decimal, 2,000 to 2,001, is enough to change the hash.
    Executa("UPDATE ECF_REGISTROD3 SET QUANTIDADE = 2.001 WHERE NUMITEM = 1");
    item = dao.buscarRegistroD3("001", "2026000000001", 1);
    EXPECT_FALSE(dao.validarMD5(*item, TGravaLogDao::rD3));
    // Saving the altered item through the DAO hashes its present values, so 2.001 becomes the
    // valid quantity.
    EXPECT_TRUE(dao.alterarRegistroD3(*item));
    EXPECT_TRUE(dao.validarMD5(*item, TGravaLogDao::rD3));

    TColecaoGravaLog davs;
    davs.Add(std::make_unique<TGravaLog>(D2("2026000000001", 1)));
    // This DAV has no items and adds nothing to the list, which still holds the two of the other
    // one.
    davs.Add(std::make_unique<TGravaLog>(D2("2026000000009", 1)));
    auto itens = dao.listarRegistrosD3(davs);
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 2);
    EXPECT_EQ(itens->GetItem(1)->GetNumitem(), 2);

    // The quantity of 0 differs from the stored 5, so the row is found by its key alone.
    EXPECT_TRUE(dao.excluirRegistroD3(Item(2, 0)));
    EXPECT_EQ(Conta("select count(*) from espelhoecf_registrod3"), 1);
    // A mirror whose register row is already gone goes with its DAV too.
    Executa("DELETE FROM ECF_REGISTROD3");
    EXPECT_TRUE(dao.excluirRegistrosD3(D2("2026000000001", 0)));
    EXPECT_EQ(Conta("select count(*) from espelhoecf_registrod3"), 0);
    EXPECT_FALSE(dao.listarRegistrosD3(davs));
}

TEST_F(GravaLogDaoTest, D4CadaInsercaoComOProprioEspelho) {
    // Two tills writing into one database, alternately, each inside its own transaction.
    auto outra = banco_.Connect();
    TGravaLogDao daoA(*conexao_), daoB(*outra);
    conexao_->StartTransaction(1);
    outra->StartTransaction(1);
    // The inserts alternate while both transactions are open, so the newest id may belong to the
    // other till. Each mirror must therefore take the id of its own insert.
    for (int i = 1; i <= 3; ++i) {
        TGravaLog a = Item(i, i);
        a.SetTipoalteracao("A");
        daoA.inserirRegistroD4(a);
        // Quantities of 10, 20 and 30 against 1, 2 and 3 keep the rows distinct, so a mirror filed
        // under the wrong id would fail validation.
        TGravaLog b = Item(i, 10 * i);
        b.SetNumdav("2026000000002");
        b.SetTipoalteracao("I");
        daoB.inserirRegistroD4(b);
    }
    conexao_->Commit(1);
    // Both commits come before the listing, which reads the rows of both tills through the first
    // connection.
    outra->Commit(1);
    // daoB was built on this connection and is not used from here on.
    outra.reset();

    TColecaoGravaLog davs;
    davs.Add(std::make_unique<TGravaLog>(D2("2026000000001", 0)));
    davs.Add(std::make_unique<TGravaLog>(D2("2026000000002", 0)));
    auto linhas = daoA.listarRegistrosD4(davs);
    ASSERT_TRUE(linhas);
    ASSERT_EQ(linhas->Count(), 6);
    for (int i = 0; i < linhas->Count(); ++i) {
        EXPECT_GT(linhas->GetItem(i)->GetId(), 0);
        EXPECT_TRUE(daoA.validarMD5(*linhas->GetItem(i), TGravaLogDao::rD4)) << i;
    }
    EXPECT_EQ(daoA.ultimoIdRegistroD4(), Conta("select max(id) from ecf_registrod4"));

    EXPECT_TRUE(daoA.excluirRegistrosD4(D2("2026000000001", 0)));
    EXPECT_EQ(Conta("select count(*) from ecf_registrod4"), 3);
    EXPECT_EQ(Conta("select count(*) from espelhoecf_registrod4"), 3);
    // The counts alone would not show which mirrors went; this one finds any left without its
    // register row.
    EXPECT_EQ(Conta("select count(*) from espelhoecf_registrod4 e where not exists "
                    "(select 1 from ecf_registrod4 r where r.id = e.id)"),
              0);
}

} // namespace
