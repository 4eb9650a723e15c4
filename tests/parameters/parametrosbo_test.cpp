/*
 * Checks the parameter cache against a real test database: which reads are repeated and which are
 * kept, how written values are converted, and how a failed read is reported. The fixture hands its
 * connection to the TConexao singleton, and TParametrosBO then reads and writes through it. Both
 * singletons outlive a single test, so they are reset around each one, and a reset in the middle
 * of a test is how a fresh read is forced. The later tests add TLeituraParametrosDiv, a scoped
 * object that makes the cache answer a chosen list of keys from a snapshot while it lives.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "parameters/leituradiv.h"
#include "parameters/parametrosbo.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/parafat.h"
#include "pos-records/products/parametrosproduto.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

// A database of its own handed to the connection holder; the cache starts empty.
class ParametrosBOTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        // The holder gets a plain pointer; conexao_ stays the owner, so the connection must
        // outlive every use made through TConexao.
        TConexao::getInstancia().setConexao(conexao_.get());
        TParametrosBO::ResetInstance();
    }
    // The order matters: the cache goes first, then the holder lets go of its pointer, and only
    // then is the connection destroyed, so neither singleton is left pointing at a dead
    // connection.
    void TearDown() override {
        TParametrosBO::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Returns the first column of the first row as text. "<nada>" marks a result without rows, so
    // a missing row cannot be mistaken for an empty value.
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }
    // Declared before conexao_ because members are destroyed in reverse order: a connection still
    // open at that point closes before its database goes.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(ParametrosBOTest, ParaDivRelidoACadaChamadaParafatUmaVez) {
    TParametrosBO& p = TParametrosBO::getInstancia();
    // A key without a row still gives an entry, with 0 and an empty text. getParaDivEmp differs:
    // it answers nullptr for a missing key.
    TParaDiv* vazio = p.getParaDiv("AJUSTESINIEF");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->GetCampoInteger(), 0);
    EXPECT_EQ(vazio->GetCampoString(), "");

    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', 1)");
    EXPECT_EQ(p.getParaDiv("AJUSTESINIEF")->GetCampoInteger(), 1);
    // No reset between the two reads: seeing 1 and then 2 shows that getParaDiv goes back to the
    // table on each call.
    Executa("UPDATE PARADIV SET CAMPOINTEGER = 2 WHERE ID_DESCRICAO = 'AJUSTESINIEF'");
    EXPECT_EQ(p.getParaDiv("AJUSTESINIEF")->GetCampoInteger(), 2);

    EXPECT_EQ(p.getParafat(), nullptr);  // empty table, read once
    Executa("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000001')");
    // Finding the table empty counts as a completed read, so the row just inserted stays unseen
    // until the cache is reset.
    EXPECT_EQ(p.getParafat(), nullptr);
    TParametrosBO::ResetInstance();
    TParafat* parafat = TParametrosBO::getInstancia().getParafat();
    ASSERT_TRUE(parafat);
    EXPECT_EQ(parafat->GetClienteav(), "000001");
    Executa("UPDATE PARAFAT SET CLIENTEAV = '000002'");
    // The row now holds 000002, but the instance created after the reset has already read PARAFAT
    // and keeps 000001.
    EXPECT_EQ(TParametrosBO::getInstancia().getParafat()->GetClienteav(), "000001");
}

TEST_F(ParametrosBOTest, GravarParaDivDuasVezesDeixaUmaLinha) {
    TParametrosBO& p = TParametrosBO::getInstancia();
    EXPECT_TRUE(p.gravarParaDiv("primeirasincronizacaojava", "i", nullptr, Variant(1)));
    // The first call used lower case and a null connection, this one upper case and an explicit
    // connection. Both must reach the same row: the count stays 1 and the value goes from 1 to 0.
    EXPECT_TRUE(p.gravarParaDiv("PRIMEIRASINCRONIZACAOJAVA", "I", conexao_.get(), Variant(0)));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARADIV"), "1");
    EXPECT_EQ(Valor("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = 'PRIMEIRASINCRONIZACAOJAVA'"), "0");
    EXPECT_TRUE(p.gravarParaDiv("VERSAOQRCODE", "S", nullptr, Variant("2")));
    EXPECT_EQ(p.getParaDiv("VERSAOQRCODE")->GetCampoString(), "2");
    // Date text is read day first, so 05/03/2024 is 5 March.
    EXPECT_TRUE(p.gravarParaDiv("DATA_X", "D", nullptr, Variant("05/03/2024")));
    EXPECT_EQ(p.getParaDiv("DATA_X")->GetCampoDate(), plat::EncodeDate(2024, 3, 5));
    EXPECT_THROW(p.gravarParaDiv("NUMERO", "I", nullptr, Variant("abc")), plat::Exception);
}

TEST_F(ParametrosBOTest, OutrosParametrosDoCache) {
    Executa("INSERT INTO ESTADOS (ESTADO, NOME, CODESTADO) VALUES ('SP', 'São Paulo', '35')");
    Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, ESTADO, REGIMETRIBUTARIO) "
            "VALUES ('001', 'Matriz', '12345678000199', 'SP', 'S')");
    TSessao::ResetInstance();
    // getParamecf takes no branch argument, so the test logs branch 001 into the session and gives
    // the PARAMECF row below that same code.
    TSessao::getInstancia().setFilialLogada("001");
    TParametrosBO& p = TParametrosBO::getInstancia();
    // The getter is static and takes the entry as an argument, so it can supply the default "N"
    // when no PARAMECF row has been inserted.
    EXPECT_EQ(TParamecf::GetUtilizapafecf(p.getParamecf()), "N");
    // Drops what was read while PARAMECF had no row, so that the next call sees the one inserted
    // below.
    TParametrosBO::ResetInstance();
    Executa("INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF, SINCNFCECONTINGENCIAJAVA) VALUES ('001', 'S', 1)");
    TParamecf* ecf = TParametrosBO::getInstancia().getParamecf();
    ASSERT_TRUE(ecf);
    EXPECT_EQ(TParamecf::GetUtilizapafecf(ecf), "S");
    EXPECT_TRUE(ecf->GetSincnfcecontingenciajava());

    Executa("INSERT INTO PARAMDAV (CODEMPRESA, EFETUARRESERVA) VALUES ('001', 1)");
    Executa("INSERT INTO PARAMDAV (CODEMPRESA, EFETUARRESERVA) VALUES ('002', 2)");
    EXPECT_EQ(TParametrosBO::getInstancia().getParamdav("001")->Efetuarreserva, 1);
    // Asking for 002 right after 001 shows that the answer depends on the branch: 2, not the 1
    // just read for the other.
    EXPECT_EQ(TParametrosBO::getInstancia().getParamdav("002")->Efetuarreserva, 2);
    EXPECT_EQ(TParametrosBO::getInstancia().getParanfe("001"), nullptr);
    EXPECT_EQ(TParametrosBO::getInstancia().getParapesq(), nullptr);

    TPerfilimposto_config* config = TParametrosBO::getInstancia().getPerfilimpostoConfig();
    // The test inserts no configuration for this, yet an object is expected, with the flag off.
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->ObrigaPerfilImposto);

    EXPECT_EQ(TParametrosBO::getInstancia().getParaDivEmp("001", "UTILIZADAV"), nullptr);
    // Written in lower case and found in upper case below, as with the general parameters. The
    // nullptr answered just before is not remembered, since the next read finds the new row.
    EXPECT_TRUE(TParametrosBO::getInstancia().gravarParaDivEmp("001", "utilizadav", "i", Variant(1)));
    EXPECT_EQ(TParaDivEmp::GetCampoInteger(TParametrosBO::getInstancia().getParaDivEmp("001", "UTILIZADAV")), 1);
    // The session is a singleton too; without this the logged branch would carry over into later
    // tests.
    TSessao::ResetInstance();
}

// Values the callers hold in their own types: a date with its time of day, a real, an integer
// from a real, texts.
TEST_F(ParametrosBOTest, GravarParaDivConverteOValorPeloSeuTipo) {
    TParametrosBO& p = TParametrosBO::getInstancia();
    const TDateTime comHora = plat::EncodeDateTime(2024, 3, 5, 10, 30, 0, 0);
    ASSERT_NO_THROW(p.gravarParaDiv("DATADOWNGRADE", "D", nullptr, Variant(comHora)));
    // Compares only the day, so the test does not settle whether the 10:30 is stored as well.
    EXPECT_EQ(plat::DateOf(p.getParaDiv("DATADOWNGRADE")->GetCampoDate()), plat::EncodeDate(2024, 3, 5));

    ASSERT_NO_THROW(p.gravarParaDiv("DATA_TEXTO", "D", nullptr, Variant("05/03/2024")));
    EXPECT_EQ(p.getParaDiv("DATA_TEXTO")->GetCampoDate(), plat::EncodeDate(2024, 3, 5));

    ASSERT_NO_THROW(p.gravarParaDiv("PERCENTUAL", "F", nullptr, Variant(2.5)));
    EXPECT_DOUBLE_EQ(p.getParaDiv("PERCENTUAL")->GetCampoFloat(), 2.5);
    // Real numbers given as text use the decimal comma: "1,25" becomes 1.25.
    ASSERT_NO_THROW(p.gravarParaDiv("PERCENTUAL_TEXTO", "F", nullptr, Variant("1,25")));
    EXPECT_DOUBLE_EQ(p.getParaDiv("PERCENTUAL_TEXTO")->GetCampoFloat(), 1.25);

    // A real without a fraction is accepted for an integer parameter, 1.0 being stored as 1.
    ASSERT_NO_THROW(p.gravarParaDiv("SINCRONIZAIDIMPOSTOJAVA", "I", nullptr, Variant(1.0)));
    EXPECT_EQ(p.getParaDiv("SINCRONIZAIDIMPOSTOJAVA")->GetCampoInteger(), 1);

    EXPECT_THROW(p.gravarParaDiv("NUMERO", "I", nullptr, Variant("abc")), plat::Exception);
    // Well formed but not a day of the calendar: February never has 31 days, so the conversion
    // raises instead of rolling over into March.
    EXPECT_THROW(p.gravarParaDiv("DATA_RUIM", "D", nullptr, Variant("31/02/2024")), plat::Exception);
}

// A table that cannot be read: the cache's own sentence, a carriage return, the database's cause.
TEST_F(ParametrosBOTest, FalhaDeLeituraComAFraseDoCache) {
    // The tables go before the cache is created, so the very first read of each one already fails
    // in the database.
    for (const char* tabela : {"PARACAD", "PARADIV", "PARADIVEMP", "PARAFAT", "PARANFCE", "PARANFE", "PARAPESQ"})
        conexao_->ExecuteDirect(std::string("DROP TABLE ") + tabela);
    TParametrosBO& p = TParametrosBO::getInstancia();
    const struct {
        const char* frase;
        const char* tabela;
        // Wraps getters of different signatures in one callable type, so a single loop can run
        // them all. The lambdas hold p by reference and are used only while it is in scope.
        std::function<void()> leitura;
    } casos[] = {
        {"Falha ao buscar paracad.\r", "PARACAD", [&] { p.getParacad(); }},
        {"Falha ao buscar ParaDiv.\r", "PARADIV", [&] { p.getParaDiv("AJUSTESINIEF"); }},
        {"Falha ao buscar ParaDivEmp.\r", "PARADIVEMP", [&] { p.getParaDivEmp("001", "UTILIZADAV"); }},
        {"Falha ao buscar parafat.\r", "PARAFAT", [&] { p.getParafat(); }},
        {"Falha ao buscar ParaNFCE.\r", "PARANFCE", [&] { p.getParanfce("001"); }},
        {"Falha ao buscar paranfe.\r", "PARANFE", [&] { p.getParanfe("001"); }},
        {"Falha ao buscar paraPesq.\r", "PARAPESQ", [&] { p.getParapesq(); }},
    };
    for (const auto& c : casos) {
        // Twice: a failed read is not kept as read.
        for (int vez = 0; vez < 2; ++vez) {
            try {
                c.leitura();
                // Reached only when the read did not throw. It records the failure and lets the
                // remaining cases run.
                ADD_FAILURE() << c.frase;
            } catch (const plat::Exception& e) {
                const std::string mensagem = e.what();
                // rfind with position 0 can match only at the start, so this is a "begins with"
                // test that includes the carriage return.
                EXPECT_EQ(mensagem.rfind(c.frase, 0), 0u) << mensagem;
                // The search starts after the phrase, so the table name has to come from the
                // database's cause and not from the cache's own sentence.
                EXPECT_NE(mensagem.find(c.tabela, std::string(c.frase).size()), std::string::npos) << mensagem;
            }
        }
    }
}

} // namespace

namespace {

// While the cache exists the product reader takes PARAFAT, PARACAD and PARAPESQ from it.
TEST_F(ParametrosBOTest, ProdutosLeemOsParametrosDoCacheEnquantoEleExiste) {
    // SetUp has just reset the cache. The answer is nullptr because asking for the product
    // parameters does not create the cache by itself.
    EXPECT_EQ(ParametrosProduto(), nullptr);
    TParametrosBO& p = TParametrosBO::getInstancia();
    EXPECT_EQ(ParametrosProduto(), &p);
    conexao_->ExecuteDirect("INSERT INTO PARAPESQ (CHAVE1) VALUES ('Referência')");
    ASSERT_TRUE(ParametrosProduto()->getParapesq());
    EXPECT_EQ(ParametrosProduto()->getParapesq()->GetChave1(), "Referência");
    TParametrosBO::ResetInstance();
    // Once the cache is gone the reader is back to nullptr, so it never hands out the destroyed
    // instance.
    EXPECT_EQ(ParametrosProduto(), nullptr);
}

} // namespace

// While a reading of a document's keys lives, the cache answers those keys as they were when it
// read them, each entry as the one-key readers fill it; other keys and branches, and every key
// once it ends, are read again.
TEST_F(ParametrosBOTest, LeituraDasChavesDeUmDocumento) {
    // The type is S, yet every value column is filled, so the comparison below covers all the
    // fields and not just the one the type points to.
    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB) "
            "VALUES ('CHAVE_A', 'S', 'TEXTO', '2024-05-06', 7, 1.5, 'LONGO')");
    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('FORA', 'I', 3)");
    Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, "
            "CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB) VALUES ('01', 'EMP_A', 'D', 'S1', 'C', '2023-01-02', 4, 2.25, 'B1')");
    Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('02', 'EMP_A', 'I', 9)");
    TParametrosBO& p = TParametrosBO::getInstancia();
    // What the one-key readers answer, to compare with.
    const TParaDiv geral = *p.getParaDiv("CHAVE_A");
    // Both entries are copied by value before the tables change, so later reads through the cache
    // cannot alter what the test compares with.
    const TParaDivEmp empresa = *p.getParaDivEmp("01", "EMP_A");
    {
        // The lists are branches, branch keys and general keys. Branch 01 is repeated with a
        // trailing blank, and EMP_B and CHAVE_B have no rows, so duplicates and missing keys are
        // exercised too. The enclosing braces decide when the reading ends.
        const TLeituraParametrosDiv leitura(*conexao_, {"01", "01 "}, {"EMP_A", "EMP_B"}, {"CHAVE_A", "CHAVE_B"});
        // Changes the rows after the snapshot was taken: CHAVE_A must still answer 7, while FORA,
        // which was not listed, must already answer 8.
        Executa("UPDATE PARADIV SET CAMPOINTEGER = 8 WHERE ID_DESCRICAO IN ('CHAVE_A', 'FORA')");
        Executa("UPDATE PARADIVEMP SET CAMPOINTEGER = 5");
        TParaDiv* a = p.getParaDiv("CHAVE_A");
        ASSERT_TRUE(a);
        EXPECT_EQ(a->CampoInteger, 7);
        EXPECT_EQ(a->Tipo, geral.Tipo);
        EXPECT_EQ(a->CampoString, geral.CampoString);
        EXPECT_EQ(a->CampoDate.value, geral.CampoDate.value);
        EXPECT_EQ(a->CampoFloat, geral.CampoFloat);
        EXPECT_EQ(a->Campoblob, "LONGO");
        TParaDiv* b = p.getParaDiv("CHAVE_B ");
        ASSERT_TRUE(b);  // no row: an entry of empty values
        EXPECT_EQ(b->CampoInteger, 0);
        EXPECT_EQ(b->CampoString, "");
        EXPECT_EQ(p.getParaDiv("FORA")->CampoInteger, 8);

        TParaDivEmp* e = p.getParaDivEmp("01", "EMP_A");
        ASSERT_TRUE(e);
        EXPECT_EQ(e->CampoInteger, 4);
        EXPECT_EQ(e->Id_CodEmpresa, empresa.Id_CodEmpresa);
        EXPECT_EQ(e->Tipo, empresa.Tipo);
        EXPECT_EQ(e->CampoString, empresa.CampoString);
        EXPECT_EQ(e->CampoChar, empresa.CampoChar);
        EXPECT_EQ(e->CampoDate.value, empresa.CampoDate.value);
        EXPECT_EQ(e->CampoFloat, empresa.CampoFloat);
        EXPECT_EQ(e->Campoblob, empresa.Campoblob);
        // A listed branch key without a row is answered with nullptr, the same as the getter gives
        // outside a reading, whereas CHAVE_B above gave an empty entry.
        EXPECT_EQ(p.getParaDivEmp("01", "EMP_B"), nullptr);
        // A branch it did not read is read now.
        ASSERT_TRUE(p.getParaDivEmp("02", "EMP_A"));
        EXPECT_EQ(p.getParaDivEmp("02", "EMP_A")->CampoInteger, 5);
    }
    // The reading ended with the block above, so the same keys now show the updated 8 and 5.
    EXPECT_EQ(p.getParaDiv("CHAVE_A")->CampoInteger, 8);
    EXPECT_EQ(p.getParaDivEmp("01", "EMP_A")->CampoInteger, 5);
}

// A reading over another connection is not the cache's: its answers never replace the cache's reads.
TEST_F(ParametrosBOTest, LeituraDeOutraConexaoNaoServeOCache) {
    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('CHAVE_A', 'I', 1)");
    mvtest::TestDatabase outroBanco;
    auto outra = outroBanco.Connect();
    // The other database has no CHAVE_A row, so this reading could only offer an empty entry with
    // 0. Getting 2 below shows the cache went to its own connection.
    const TLeituraParametrosDiv leitura(*outra, {}, {}, {"CHAVE_A"});
    Executa("UPDATE PARADIV SET CAMPOINTEGER = 2");
    EXPECT_EQ(TParametrosBO::getInstancia().getParaDiv("CHAVE_A")->CampoInteger, 2);
}

// A database made before PARADIVEMP had its caption columns is read all the same.
TEST(LeituraParametrosDivLegado, SemAsColunasNovas) {
    // This needs the legacy database instead of the fixture's, so the test repeats the fixture's
    // setup and teardown by hand, in the same order.
    mvtest::TestDatabase banco = mvtest::TestDatabase::Legacy();
    auto conexao = banco.Connect();
    conexao->ExecuteDirect("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('CHAVE_A', 'I', 3)");
    conexao->ExecuteDirect("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', "
                           "'EMP_A', 'I', 4)");
    TConexao::getInstancia().setConexao(conexao.get());
    TParametrosBO::ResetInstance();
    {
        // Scoped so that the reading ends before the cache is reset and the connection is
        // withdrawn from the holder.
        const TLeituraParametrosDiv leitura(*conexao, {"01"}, {"EMP_A"}, {"CHAVE_A"});
        TParametrosBO& p = TParametrosBO::getInstancia();
        EXPECT_EQ(p.getParaDiv("CHAVE_A")->CampoInteger, 3);
        ASSERT_TRUE(p.getParaDivEmp("01", "EMP_A"));
        EXPECT_EQ(p.getParaDivEmp("01", "EMP_A")->CampoInteger, 4);
    }
    TParametrosBO::ResetInstance();
    TConexao::getInstancia().setConexao(nullptr);
    TConexao::ResetInstance();
}
