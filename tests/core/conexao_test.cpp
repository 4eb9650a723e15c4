/*
 * Exercises the shared database connection and the helpers that work on it: where its settings
 * come from, how long it waits for locks, what its errors say, how transactions start and end, and
 * lookups of tables, fields, generators and cash-register shifts. A test writes settings files
 * into a temporary folder that MV_EXE_DIR points to, or lends its own connection through
 * setConexao, and then asks TConexao for the connection, which is opened on request. The holder
 * and the environment belong to the whole process, so both are cleared before and after a test. A
 * lent connection stays owned by the test, which must take it back before its locals go.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/campoutil.h"
#include "core/conexao.h"
#include "core/querybdedbexpress.h"
#include "core/usuariobo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "support/testdb.h"

namespace {

namespace fs = std::filesystem;

// A folder standing in for the executable's, and the connection settings cleared around a test.
class ConexaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep folders apart when several runs or tests share
        // the temporary directory.
        pasta_ = fs::temp_directory_path() / ("mv_conexao_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        unsetenv("CAMINHOBANCOMIRVANO");
        unsetenv("USUARIOBANCOMIRVANO");
        unsetenv("SENHABANCOMIRVANO");
        // Dropped once the environment is in place, so the next getInstancia starts from this
        // test's settings and not from a connection left by an earlier one.
        TConexao::ResetInstance();
    }
    void TearDown() override {
        TConexao::ResetInstance();
        unsetenv("MV_EXE_DIR");
        unsetenv("CAMINHOBANCOMIRVANO");
        unsetenv("USUARIOBANCOMIRVANO");
        unsetenv("SENHABANCOMIRVANO");
        fs::remove_all(pasta_);
    }
    // Binary mode keeps the "\r\n" in the text exactly as given.
    void Escreve(const std::string& nome, const std::string& texto) {
        std::ofstream(pasta_ / nome, std::ios::binary) << texto;
    }
    // The text ends inside the [CONEXAO] section with a line break, so a test can append another
    // key to it, as the lock wait test does.
    static std::string Ini(const std::string& caminho, const std::string& usuario = "SYSDBA") {
        return "[CONEXAO]\r\nCAMINHO=" + caminho + "\r\nUSUARIO=" + usuario + "\r\n";
    }
    fs::path pasta_;
};

TEST_F(ConexaoTest, VariaveisDeAmbienteAbremOBanco) {
    mvtest::TestDatabase banco;
    // This path cannot be opened, so a successful connection proves that the three variables win
    // over the file.
    Escreve("Mirvano.ini", Ini("/nao/existe.fdb"));
    setenv("CAMINHOBANCOMIRVANO", banco.Path().c_str(), 1);
    setenv("USUARIOBANCOMIRVANO", "SYSDBA", 1);
    setenv("SENHABANCOMIRVANO", "", 1);
    plat::db::Connection& c = TConexao::getInstancia().getConexao();
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(c.Params().database, banco.Path());
    EXPECT_TRUE(ExisteTabela(c, "movlog"));

    // Closed: opened again on the next request.
    TConexao::getInstancia().fechaConexao();
    // c is still read after the close: fechaConexao closes the connection but keeps the object.
    EXPECT_FALSE(c.Connected());
    EXPECT_TRUE(TConexao::getInstancia().getConexao().Connected());
}

TEST_F(ConexaoTest, SemTodasAsVariaveisValeACadeiaDeArquivos) {
    mvtest::TestDatabase banco;
    setenv("CAMINHOBANCOMIRVANO", "/nao/existe.fdb", 1);  // two of three: ignored
    setenv("USUARIOBANCOMIRVANO", "SYSDBA", 1);
    Escreve("Caminho.ini", Ini("/primeiro.fdb", "PRIMEIRO"));
    // The leading blank line is skipped and the next one is the path. This file carries no user,
    // so the user still comes from Caminho.ini: the result mixes /segundo.fdb with PRIMEIRO.
    Escreve("Caminho.Dir", "\r\n/segundo.fdb\r\n");
    EXPECT_EQ(TConexao::LerConfiguracao().database, "/segundo.fdb");
    EXPECT_EQ(TConexao::LerConfiguracao().user, "PRIMEIRO");
    // Mirvano.ini outranks both earlier files and brings its own user. LerConfiguracao reads the
    // files again on each call, so a file written between two calls takes effect at once.
    Escreve("Mirvano.ini", Ini("/terceiro.fdb"));
    EXPECT_EQ(TConexao::LerConfiguracao().database, "/terceiro.fdb");
    EXPECT_EQ(TConexao::LerConfiguracao().user, "SYSDBA");
    // Last in the chain and strongest, although Mirvano.ini still names another path.
    Escreve("MirvanoCheckout.ini", "[CONEXAO]\r\nCAMINHO=" + banco.Path() + "\r\n");
    EXPECT_EQ(TConexao::LerConfiguracao().database, banco.Path());
    EXPECT_TRUE(TConexao::getInstancia().getConexao().Connected());
}

// No save waits on another station without limit: the program's connection, and a worker's own
// attachment opened from it, wait the setting's seconds for a row another station holds (a few
// seconds when unset; a negative setting is no wait without limit), then the save is told so.
TEST_F(ConexaoTest, ASaveWaitsForAnotherStationOnlyTheSettingsSeconds) {
    mvtest::TestDatabase banco;
    struct Caso {
        const char* linha;
        int segundos;
    };
    // Zero is taken as given, while a missing or negative value gives the default.
    // ESPERABLOQUEIO=2 must show up as 2 in three places: the settings read, the shared connection
    // and a new connection from CriaConexao.
    for (const Caso& c : {Caso{"", plat::db::kEsperaPorOutraEstacao}, Caso{"ESPERABLOQUEIO=2\r\n", 2},
                          Caso{"ESPERABLOQUEIO=0\r\n", 0}, Caso{"ESPERABLOQUEIO=-1\r\n", plat::db::kEsperaPorOutraEstacao}}) {
        SCOPED_TRACE(c.linha);
        // Without a new holder, the second round would still see the connection opened with the
        // first round's wait.
        TConexao::ResetInstance();
        Escreve("Mirvano.ini", Ini(banco.Path()) + c.linha);
        EXPECT_EQ(TConexao::LerConfiguracao().lockTimeout, c.segundos);
        EXPECT_EQ(TConexao::getInstancia().getConexao().Params().lockTimeout, c.segundos);
        EXPECT_EQ(TConexao::getInstancia().CriaConexao()->Params().lockTimeout, c.segundos);
    }
    // The default must be a real wait, but a short one: from 1 to 10 seconds.
    EXPECT_GT(plat::db::kEsperaPorOutraEstacao, 0);
    EXPECT_LE(plat::db::kEsperaPorOutraEstacao, 10);
}

TEST_F(ConexaoTest, CaminhoErradoLevantaOErroDoDriver) {
    Escreve("Mirvano.ini", Ini((pasta_ / "nao_existe.fdb").string()));
    try {
        // getConexao lets the driver's DbError through, whereas CriaConexao and iniciaTransacao
        // put a sentence of their own in front of the cause.
        TConexao::getInstancia().getConexao();
        // FAIL leaves the test when nothing was thrown, so a missing exception cannot go
        // unnoticed.
        FAIL();
    } catch (const plat::db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("nao_existe.fdb"), std::string::npos) << e.what();
    }
}

// A worker's own attachment: another connection on the shared one's database; one that cannot be
// opened says so in Portuguese, with the cause and the engine's words after it.
TEST_F(ConexaoTest, ConexaoPropriaDeUmTrabalhoComAFraseEACausa) {
    mvtest::TestDatabase banco;
    Escreve("Mirvano.ini", Ini(banco.Path()));
    {
        std::unique_ptr<plat::db::Connection> propria = TConexao::getInstancia().CriaConexao();
        ASSERT_TRUE(propria && propria->Connected());
        // Comparing addresses proves that the worker does not get the shared object, though both
        // are on the same database.
        EXPECT_NE(propria.get(), &TConexao::getInstancia().getConexao());
        EXPECT_EQ(propria->Params().database, banco.Path());
    }
    // The holder is reset so that the next CriaConexao works from the file written below, not from
    // the database already in use.
    TConexao::ResetInstance();
    const std::string ausente = (pasta_ / "nao_existe.fdb").string();
    Escreve("Mirvano.ini", Ini(ausente));
    try {
        TConexao::getInstancia().CriaConexao();
        FAIL();
    } catch (const plat::Exception& e) {
        const std::string m = e.what();
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with this text.
        EXPECT_EQ(m.rfind("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: O arquivo do banco de dados " +
                              ausente + " não existe.\r",
                          0),
                  0u)
            << m;
        // Searches step by step: past "não existe.", past the carriage return after it, then for
        // the file name again. The name in the cause does not count; it must also occur in the
        // engine's words that follow.
        EXPECT_NE(m.find("nao_existe.fdb", m.find("\r", m.find("não existe."))), std::string::npos) << m;
    }
}

TEST_F(ConexaoTest, SetConexaoETransacaoUm) {
    mvtest::TestDatabase banco;
    auto propria = banco.Connect();
    TConexao& holder = TConexao::getInstancia();
    // The lent connection takes the place of one opened from settings: getConexao returns the very
    // same object.
    holder.setConexao(propria.get());
    EXPECT_EQ(&holder.getConexao(), propria.get());

    holder.iniciaTransacao();
    holder.iniciaTransacao();  // already active: nothing new
    // Called without a number, iniciaTransacao starts transaction 1.
    EXPECT_TRUE(propria->InTransaction(1));
    propria->ExecuteDirect("INSERT INTO MOVLOG (NOMETAB) VALUES ('X')");
    holder.cancelaTransacao();
    EXPECT_FALSE(propria->InTransaction());
    holder.confirmaTransacao();  // none active: nothing
    plat::db::Query q(*propria);
    q.SetSQL("SELECT COUNT(*) AS N FROM MOVLOG");
    q.Open();
    // The insert was undone by the cancel, and the confirm that followed had nothing to bring
    // back.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
    q.Close();

    // Closing through the holder also closes a lent connection; the object itself still belongs to
    // propria.
    holder.fechaConexao();
    EXPECT_FALSE(propria->Connected());
    // banco and propria are locals, destroyed before TearDown runs, so the holder must let go of
    // the pointer here.
    holder.setConexao(nullptr);
}

// A start that fails says so first and gives the cause after a carriage return.
TEST_F(ConexaoTest, FalhaAoIniciarATransacaoComAFraseEACausa) {
    const std::string frase = "Não foi possível iniciar a transação. \r";
    plat::db::Connection fechada;  // never opened
    try {
        TConexao::getInstancia().iniciaTransacao(1, &fechada);
        FAIL();
    } catch (const plat::Exception& e) {
        const std::string mensagem = e.what();
        EXPECT_EQ(mensagem.rfind(frase, 0), 0u) << mensagem;
        // Longer than the sentence alone, so some cause follows it.
        EXPECT_GT(mensagem.size(), frase.size());
    }
    // The shared connection that cannot open: the same sentence, the driver's text after it.
    Escreve("Mirvano.ini", Ini((pasta_ / "sem_banco.fdb").string()));
    try {
        // Starting a transaction opens the shared connection on demand, so a failure to open is
        // reported as a failure to start.
        TConexao::getInstancia().iniciaTransacao();
        FAIL();
    } catch (const plat::Exception& e) {
        const std::string mensagem = e.what();
        EXPECT_EQ(mensagem.rfind(frase, 0), 0u) << mensagem;
        EXPECT_NE(mensagem.find("sem_banco.fdb"), std::string::npos) << mensagem;
    }
    // Nothing active: confirming or cancelling does nothing and raises nothing.
    EXPECT_NO_THROW(TConexao::getInstancia().confirmaTransacao(1, &fechada));
    EXPECT_NO_THROW(TConexao::getInstancia().cancelaTransacao(1, &fechada));
}

TEST_F(ConexaoTest, CatalogoGeneratorEQueryAntiga) {
    mvtest::TestDatabase banco;
    auto c = banco.Connect();
    // Table and field names are found whatever their case.
    EXPECT_TRUE(ExisteTabela(*c, "Movlog"));
    EXPECT_FALSE(ExisteTabela(*c, "NAO_EXISTE"));
    EXPECT_TRUE(ExisteCampo(*c, "movlog", "observacao"));
    EXPECT_FALSE(ExisteCampo(*c, "MOVLOG", "NAO_EXISTE"));
    EXPECT_TRUE(TCampoUtil::existeCampo(*c, "movlog", "chave"));
    // The whole text is taken as a field name, quotes and condition included, and no field is
    // called that.
    EXPECT_FALSE(TCampoUtil::existeCampo(*c, "movlog", "x\" or 1=1 or \"x"));

    c->ExecuteDirect("CREATE GENERATOR GEN_TESTE_CORE");
    // With false the generator advances and the new value is returned; with true the current value
    // is returned and nothing moves. Hence 1, 1, 2.
    EXPECT_EQ(TFuncoesBD::RetornaValorGenerator(*c, "GEN_TESTE_CORE", false), 1);
    EXPECT_EQ(TFuncoesBD::RetornaValorGenerator(*c, "GEN_TESTE_CORE", true), 1);
    EXPECT_EQ(TFuncoesBD::RetornaValorGenerator(*c, "GEN_TESTE_CORE", false), 2);
    try {
        TFuncoesBD::RetornaValorGenerator(*c, "", false);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Informe o nome do Genarator.");
    }
    // A name with anything after the identifier is refused with an exception.
    EXPECT_THROW(TFuncoesBD::RetornaValorGenerator(*c, "GEN_TESTE_CORE, 1) FROM RDB$DATABASE --", false),
                 plat::Exception);

    try {
        TQueryBdeDbExpress nula(nullptr);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Objeto de conexão não informado");
    }
    TQueryBdeDbExpress q(c.get());
    // The added lines make up one statement, and its parameters can be set as soon as the text is
    // there.
    q.SQL().Add("INSERT INTO MOVLOG (NOMETAB, CHAVE)");
    q.SQL().Add("VALUES (:TAB, :CHAVE)");
    q.ParamByName("TAB").AsString("A");
    q.ParamByName("CHAVE").AsString("1");
    // ExecSQL returns the number of rows affected.
    EXPECT_EQ(q.ExecSQL(), 1);
    // The same object is reused: the old text is cleared, and CHAVE is set again for the new
    // statement.
    q.SQL().Clear();
    q.SQL().Add("SELECT NOMETAB FROM MOVLOG WHERE CHAVE = :CHAVE");
    q.ParamByName("CHAVE").AsString("1");
    q.Open();
    EXPECT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.FieldByName("NOMETAB").AsString(), "A");
    q.Next();
    EXPECT_TRUE(q.Eof());
    // With a single row, Next has already reached the end; First goes back to the row without
    // reopening the query.
    q.First();
    EXPECT_FALSE(q.Eof());
    q.Close();
}

TEST_F(ConexaoTest, TurnoDoCaixaAbertoEAjudantesDeTransacao) {
    mvtest::TestDatabase banco;
    auto c = banco.Connect();
    // TUsuarioBO receives no connection in its calls, so it must find this one through the holder.
    TConexao::getInstancia().setConexao(c.get());
    c->ExecuteDirect("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, CODTURNO) "
                     "VALUES ('001', 'MARIA', '05.03.2024', '2')");
    // This shift has a closing date, so it does not count as open and the lookup below returns an
    // empty string.
    c->ExecuteDirect("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, CODTURNO, DATAFECHAMENTO) "
                     "VALUES ('001', 'JOAO', '05.03.2024', '1', '05.03.2024')");
    TUsuarioBO& bo = TUsuarioBO::get();
    EXPECT_EQ(bo.retornaTurnoCaixaAberto("001", "MARIA", plat::EncodeDate(2024, 3, 5)), "2");
    EXPECT_EQ(bo.retornaTurnoCaixaAberto("001", "JOAO", plat::EncodeDate(2024, 3, 5)), "");
    EXPECT_EQ(bo.retornaTurnoCaixaAberto("001", "MARIA", plat::EncodeDate(2024, 3, 6)), "");

    IniciaTransacao(*c, 1);
    IniciaTransacao(*c, 1);  // inside the open transaction: nothing new
    c->ExecuteDirect("DELETE FROM ABERTURACAIXA");
    CancelaTransacao(*c, 1);
    ConfirmaTransacao(*c, 1);  // none active: nothing
    // The shift is found again, so the cancel undid the delete and the later confirm did not apply
    // it.
    EXPECT_EQ(bo.retornaTurnoCaixaAberto("001", "MARIA", plat::EncodeDate(2024, 3, 5)), "2");
    TConexao::getInstancia().setConexao(nullptr);
}

} // namespace
