/*
 * Checks how the log of the Java synchronisation is kept in a real test database: download errors,
 * upload errors and process messages. The tests write through the TLogSincronizacaoJavaBO
 * singleton and read back through it or with plain SQL. The records they fill carry no branch or
 * date; those come from the branch logged in TSessao and from the clock, which some tests fix with
 * ScopedClock. The fixture therefore has to set the connection in TConexao and log a branch in
 * before anything is written, and undo both afterwards.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "support/testdb.h"
#include "sync/logsincronizacaojava.h"

namespace {

class LogStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('001', 'Matriz')");
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('002', 'Filial')");
        TSessao::getInstancia().setFilialLogada("001");
    }
    void TearDown() override {
        TSessao::ResetInstance();
        // The singleton was given a bare pointer, so it is cleared before conexao_ destroys the
        // connection it points to.
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Reads the first row without testing for the end, so it suits only queries that surely return
    // one, such as COUNT(*).
    int Conta(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    static void GravaErro(const std::string& contexto, int id, const std::string& erro, TDateTime version) {
        TLogerrosincjava log;
        log.Contexto = contexto;
        log.Idtabelajava = id;
        log.Erros = erro;
        log.Versiontabelajava = version;
        TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(log);
    }
    static void GravaProcesso(const std::string& erro) {
        TLogprocessosincjava log;
        log.Contexto = "PRODUTO";
        log.Erros = erro;
        TLogSincronizacaoJavaBO::getInstancia().gravarLogProcesso(log);
    }

    // Declared before conexao_ so that it is destroyed after it: members go in reverse order, and
    // the connection must not outlive its database.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

} // namespace

TEST_F(LogStoreTest, ErrorLongerThanItsColumnKeepsItsStart) {
    // The text has 8990 characters. Its first 8000 are the 7990 a's and ten b's, so the comparison
    // below shows both that the start is kept and where the cut falls.
    const std::string longo = std::string(7990, 'a') + std::string(1000, 'b');
    GravaErro("PRODUTO", 78, longo, plat::EncodeDate(2024, 1, 1));
    auto erros = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacao("001");
    ASSERT_NE(erros, nullptr);
    ASSERT_EQ(erros->Count(), 1);
    EXPECT_EQ(erros->Items(0)->Erros, longo.substr(0, 8000));
}

TEST_F(LogStoreTest, SameDownloadErrorTwiceKeepsOneRowWithTheLatestMessage) {
    auto& bo = TLogSincronizacaoJavaBO::getInstancia();
    {
        plat::ScopedClock clock(plat::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0));
        GravaErro("PRODUTO", 77, "primeiro", plat::EncodeDate(2024, 1, 1));
    }
    {
        plat::ScopedClock clock(plat::EncodeDateTime(2024, 3, 6, 11, 30, 15, 0));
        // Same context and id as the first write, but another message, version and clock time: the
        // row must take over all three.
        GravaErro("PRODUTO", 77, "segundo", plat::EncodeDateTime(2024, 2, 2, 14, 45, 0, 0));
    }
    auto erros = bo.buscarErrosSincronizacao("001");
    ASSERT_NE(erros, nullptr);
    ASSERT_EQ(erros->Count(), 1);
    const TLogerrosincjava& r = *erros->Items(0);
    EXPECT_GT(r.Id, 0);
    EXPECT_EQ(r.Erros, "segundo");
    EXPECT_EQ(r.Codempresa, "001");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", r.DataSinc), "06/03/2024 11:30:15");
    // The version keeps its day only.
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", r.Versiontabelajava), "02/02/2024 00:00:00");
}

TEST_F(LogStoreTest, SameKeyUnderAnotherBranchIsAnotherRow) {
    GravaErro("CLIENTE", 5, "a", TDateTime());
    TSessao::getInstancia().setFilialLogada("002");
    GravaErro("CLIENTE", 5, "b", TDateTime());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOGERROSINCJAVA"), 2);
    auto& bo = TLogSincronizacaoJavaBO::getInstancia();
    EXPECT_EQ(bo.buscarErrosSincronizacao("001")->Count(), 1);
    // A branch without errors gives a null pointer, not an empty list, so callers must test it
    // before using Count.
    EXPECT_EQ(bo.buscarErrosSincronizacao("003"), nullptr);
    // Branch 002 is still logged in, so only its row goes. The repeat finds nothing and returns
    // false, and the row of 001 with the same context and id stays.
    EXPECT_TRUE(bo.excluirLogErro("CLIENTE", 5));
    EXPECT_FALSE(bo.excluirLogErro("CLIENTE", 5));
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOGERROSINCJAVA WHERE CODEMPRESA = '001'"), 1);
}

TEST_F(LogStoreTest, UploadErrorsAreKeyedByContextAndLocalKey) {
    auto& bo = TLogSincronizacaoJavaBO::getInstancia();
    for (const char* msg : {"falhou", "falhou de novo"}) {
        TLogerrosincecfjava log;
        log.Contexto = "CLIENTEECF";
        log.Chave = "000123";
        log.Erros = msg;
        bo.gravarLogErroECF(log);
    }
    auto lista = bo.buscarErrosSincronizacaoECF("001");
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 1);
    ASSERT_NE(lista->buscar("CLIENTEECF", "000123"), nullptr);
    EXPECT_EQ(lista->buscar("CLIENTEECF", "000123")->Erros, "falhou de novo");
    // The lookup tells upper from lower case, and a key it doesn't find gives null.
    EXPECT_EQ(lista->buscar("clienteecf", "000123"), nullptr);
    EXPECT_TRUE(bo.excluirLogErroECF("CLIENTEECF", "000123"));
    EXPECT_FALSE(bo.excluirLogErroECF("CLIENTEECF", "000123"));
}

TEST_F(LogStoreTest, ProcessLogPagesGoTwentyAtATimeNewestFirst) {
    auto& bo = TLogSincronizacaoJavaBO::getInstancia();
    EXPECT_FALSE(bo.existeLogProcesso("001"));
    for (int i = 1; i <= 45; ++i) GravaProcesso("erro " + std::to_string(i));
    TSessao::getInstancia().setFilialLogada("002");
    // This is the newest row of all, so it would head the first page if the pages didn't keep to
    // the branch asked for.
    GravaProcesso("de outra filial");
    EXPECT_TRUE(bo.existeLogProcesso("001"));

    auto pagina1 = bo.buscarLogsProcesso("001", 0);
    ASSERT_NE(pagina1, nullptr);
    ASSERT_EQ(pagina1->Count(), 20);
    EXPECT_EQ(pagina1->Items(0)->Erros, "erro 45");
    EXPECT_EQ(pagina1->Items(19)->Erros, "erro 26");
    // The next page starts below the Id of the last row already shown, and 0 asks for the newest.
    // The 45 rows come as 45 to 26, 25 to 6 and 5 to 1; asking again after the last one gives
    // null.
    auto pagina2 = bo.buscarLogsProcesso("001", pagina1->Items(19)->Id);
    ASSERT_EQ(pagina2->Count(), 20);
    EXPECT_EQ(pagina2->Items(0)->Erros, "erro 25");
    auto pagina3 = bo.buscarLogsProcesso("001", pagina2->Items(19)->Id);
    ASSERT_EQ(pagina3->Count(), 5);
    EXPECT_EQ(pagina3->Items(4)->Erros, "erro 1");
    EXPECT_EQ(bo.buscarLogsProcesso("001", pagina3->Items(4)->Id), nullptr);
}

TEST_F(LogStoreTest, PurgeRemovesProcessRowsOlderThanSevenDaysOfEveryBranch) {
    const TDateTime agora = plat::EncodeDateTime(2024, 3, 20, 12, 0, 0, 0);
    {
        // A TDateTime counts days, so 1.0 / 24 is an hour. With the clock at 20 March 12:00 the
        // limit is 13 March 12:00: these rows are from 11:00 that day, the recent one from 13:00.
        plat::ScopedClock clock(agora - 7.0 - 1.0 / 24);  // seven days and an hour before
        GravaProcesso("velho 001");
        TSessao::getInstancia().setFilialLogada("002");
        GravaProcesso("velho 002");
    }
    {
        plat::ScopedClock clock(agora - 7.0 + 1.0 / 24);  // an hour short of seven days
        GravaProcesso("recente");
    }
    plat::ScopedClock clock(agora);
    auto& bo = TLogSincronizacaoJavaBO::getInstancia();
    // Branch 002 is logged in here, yet the old row of 001 must go too. The second call below
    // returns false because nothing is left to remove.
    EXPECT_TRUE(bo.excluirLogsProcessoAntigos());
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOGPROCESSOSINCJAVA WHERE ERROS = 'recente'"), 1);
    EXPECT_FALSE(bo.excluirLogsProcessoAntigos());
}

TEST_F(LogStoreTest, WithoutALoggedBranchNothingIsWritten) {
    // Drops the branch that SetUp logged in, while the connection stays usable for the count at
    // the end.
    TSessao::ResetInstance();
    try {
        GravaErro("CST", 1, "x", TDateTime());
        FAIL() << "no error raised";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Falha ao gravar log de sincronização java.\rFilial Logada não definida.");
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM LOGERROSINCJAVA"), 0);
}

TEST_F(LogStoreTest, RejectedWriteNamesTheDataAccessClass) {
    // The store knows nothing of this new column, which has no default, so the database itself
    // rejects the insert.
    Executa("ALTER TABLE LOGPROCESSOSINCJAVA ADD OBRIGATORIO INTEGER NOT NULL");
    try {
        GravaProcesso("x");
        FAIL() << "no error raised";
    } catch (const std::exception& e) {
        std::string m = e.what();
        // rfind with position 0 tests only the beginning of the message; what follows "Motivo: "
        // is left open.
        EXPECT_EQ(m.rfind("Falha ao gravar log de processo da sincronização Java.\rOcorreu um erro ao tentar inserir "
                          "os dados da TLogprocessosincjavaDAO.\rMotivo: ",
                          0),
                  0u)
            << m;
    }
}
