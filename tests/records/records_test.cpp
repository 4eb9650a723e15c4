/*
 * Exercises the session singleton, the user and branch records it loads and the two ways of
 * writing MOVLOG rows, on a database made for the test. The fixture lends its connection to the
 * TConexao holder for the code that takes none as an argument, such as the session and TLogBO; the
 * DAOs and GravaMovLog are handed it directly. Session state and the globals UsuarioAtual,
 * DataAtual and SistemaAtual outlive a test, so they are reset between tests. A second fixture
 * repeats the user lookup on a schema with fewer columns.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/movlog.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

// A database of its own handed to the connection holder; the session starts empty.
class RegistrosTest : public ::testing::Test {
protected:
    // Takes the database by value so that a derived fixture can hand in another schema, as
    // RegistrosLegadoTest does.
    explicit RegistrosTest(mvtest::TestDatabase banco = mvtest::TestDatabase()) : banco_(std::move(banco)) {}
    void SetUp() override {
        conexao_ = banco_.Connect();
        // The holder gets a plain pointer; conexao_ stays the owner, which fixes the order in
        // TearDown.
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        Executa("INSERT INTO ESTADOS (ESTADO, NOME, CODESTADO) VALUES ('SP', 'São Paulo', '35')");
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, ESTADO, REGIMETRIBUTARIO) "
                "VALUES ('001', 'Matriz', '12345678000199', 'SP', 'S')");
        // Stored padded to eight characters; the tests log in as MARIA and expect the name back
        // without the padding.
        Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('MARIA   ', 'Maria', 'S')");
    }
    void TearDown() override {
        // Session first, then the holder's pointer, then the connection itself, so the holder is
        // not left pointing at a freed connection.
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
    }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    std::string Valor(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        // An empty result gives a marker text, which keeps it apart from an empty column.
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }

    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

// Returns the text of the exception, or a marker when nothing was thrown, so that a missing error
// fails the comparison too.
std::string MensagemDoRegistro(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<sem erro>";
}

TEST_F(RegistrosTest, SessaoFilialUsuarioEData) {
    TSessao& s = TSessao::getInstancia();
    EXPECT_EQ(MensagemDoRegistro([&] { s.getFilialLogada(); }), "Filial Logada não definida.");
    EXPECT_EQ(MensagemDoRegistro([&] { s.getUsuarioLogado(); }), "Usuário logado não definido.");
    // rfind with position 0 matches only a prefix; what follows the carriage return is left
    // unchecked.
    EXPECT_EQ(MensagemDoRegistro([&] { s.setFilialLogada("999"); }).rfind("Falha ao definir a filial logada.\r", 0), 0u);
    EXPECT_EQ(MensagemDoRegistro([&] { s.setUsuarioLogado("NINGUEM"); }).rfind("Falha ao definir usuário logado.\r", 0), 0u);

    s.setFilialLogada("001");
    EXPECT_EQ(s.getFilialLogada().GetCodempresa(), "001");
    EXPECT_EQ(s.getFilialLogada().Cgc, "12345678000199");
    ASSERT_TRUE(s.getFilialLogada().GetEstados());
    EXPECT_EQ(s.getFilialLogada().GetEstados()->GetCodestado(), "35");

    s.setUsuarioLogado("MARIA");
    EXPECT_EQ(s.getUsuarioLogado().GetUsuario(), "MARIA");
    EXPECT_EQ(s.getUsuarioLogado().Nome, "Maria");

    {
        plat::ScopedClock relogio(plat::EncodeDateTime(2024, 5, 6, 10, 0, 0, 0));
        // With no movement date set the session falls back to the clock, and the 10:00 is dropped
        // from it. The date set below then takes the clock's place.
        EXPECT_EQ(s.getDataMovimento(), plat::EncodeDate(2024, 5, 6));
    }
    s.setDataMovimento(plat::EncodeDate(2024, 1, 2));
    EXPECT_EQ(s.getDataMovimento(), plat::EncodeDate(2024, 1, 2));

    const std::string hash = s.getHashMaquina();
    EXPECT_EQ(hash.size(), 30u);
    EXPECT_EQ(s.getHashMaquina(), hash);
    EXPECT_FALSE(s.getUsuarioWindows().empty());
    EXPECT_FALSE(TFiliaisDao(*conexao_).buscar("002"));
}

// Integer flags read as "value = 1"; EXIBE_STATUS_BACKUPNOW is named apart from its property.
TEST_F(RegistrosTest, UsuarioDaSessaoLeAsColunasOpcionais) {
    Executa("UPDATE CADUSUA SET EXIBE_STATUS_BACKUPNOW = 1, EXCLUIRITEMDAV = 2, FATURARDAV = 1, "
            "IMPRIMERELOUTRASFILIAIS = 0, CONSULTAPEDIDOSFATURADOS = 0, IDUSUARIOJAVA = 77");
    TSessao::getInstancia().setUsuarioLogado("MARIA");
    TCadusua& u = TSessao::getInstancia().getUsuarioLogado();
    EXPECT_TRUE(u.ExibeStatusBackupNow);
    EXPECT_FALSE(u.Excluiritemdav);
    EXPECT_TRUE(u.Faturardav);
    // The stored 0 replaces the initial 1 seen in UsuarioSemColunasOpcionais.
    EXPECT_EQ(u.ImprimeRelOutrasFiliais, 0);
    EXPECT_FALSE(u.ConsultaPedidosFaturados);
    EXPECT_TRUE(u.ConsultaPedidosNaoFaturados);  // null keeps the initial value
    EXPECT_EQ(u.IdUsuarioJava, 77);
}

TEST_F(RegistrosTest, MovlogLevaAcaoUsuarioEDataDaSessao) {
    TSessao& s = TSessao::getInstancia();
    s.setUsuarioLogado("MARIA");
    s.setDataMovimento(plat::EncodeDate(2024, 2, 29));
    s.setSistema(7);
    // The last argument is an index into the words listed below: 1 gives Exclusão. User, date and
    // system come from the session, and the table name is stored in capitals.
    TLogBO::get().GravaLog("cliente", "000123", "Cliente excluído", 1);
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT * FROM MOVLOG");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOMETAB").AsString(), "CLIENTE");
    EXPECT_EQ(q.FieldByName("CHAVE").AsString(), "000123");
    EXPECT_EQ(q.FieldByName("ACAO").AsString(), "Exclusão");
    EXPECT_EQ(q.FieldByName("USUARIO").AsString(), "MARIA");
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), plat::EncodeDate(2024, 2, 29));
    EXPECT_EQ(q.FieldByName("SISTEMA").AsString(), "7");
    EXPECT_EQ(q.FieldByName("OBSERVACAO").AsString(), "Cliente excluído");
    // The test does not fix the hour, so only its length is checked.
    EXPECT_EQ(q.FieldByName("HORA").AsString().size(), 8u);
    q.Close();

    const char* palavras[] = {"Inclusão", "Exclusão", "Alteração", "Desativou", "Liquidação",
                              "Protesto", "Prorrogação", "Transferência", "Estorno"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(AcaoMovLog(i), palavras[i]);
}

TEST_F(RegistrosTest, GravaMovLogSoComUsarLog) {
    UsuarioAtual = "JOAO";
    DataAtual = "10/04/2024";
    SistemaAtual = "20";
    GravaMovLog("produto", "1", "A", "preço", *conexao_);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM MOVLOG"), "0");
    // Without a PARACAD row the call above wrote nothing. USARLOG = 'S' turns the log on, so the
    // SELECTs below see exactly one row.
    Executa("INSERT INTO PARACAD (USARLOG) VALUES ('S')");
    GravaMovLog("produto", "1", "A", "preço", *conexao_);
    EXPECT_EQ(Valor("SELECT ACAO FROM MOVLOG"), "Alteração");
    EXPECT_EQ(Valor("SELECT USUARIO FROM MOVLOG"), "JOAO");
    EXPECT_EQ(Valor("SELECT DATA FROM MOVLOG"), "10/04/2024");
    // TearDown does not touch these globals, and a value left here would reach later tests.
    UsuarioAtual.clear();
    DataAtual.clear();
    SistemaAtual.clear();
}

TEST_F(RegistrosTest, MovlogDaoFalhaComAFraseDoEscritor) {
    // Dropping the table forces the insert to fail whatever the record holds.
    Executa("DROP TABLE MOVLOG");
    TMovlog m;
    EXPECT_EQ(MensagemDoRegistro([&] { TMovlogDao(*conexao_).insere(m); })
                  .rfind("Ocorreu um erro ao tentar inserir os dados da TMovlogDao.\rMotivo: ", 0),
              0u);
}

class RegistrosLegadoTest : public RegistrosTest {
protected:
    RegistrosLegadoTest() : RegistrosTest(mvtest::TestDatabase::Legacy()) {}
};

// Without the columns added later the user keeps the record's initial values for them.
TEST_F(RegistrosLegadoTest, UsuarioSemColunasOpcionais) {
    TSessao::getInstancia().setUsuarioLogado("MARIA");
    TCadusua& u = TSessao::getInstancia().getUsuarioLogado();
    EXPECT_EQ(u.ImprimeRelOutrasFiliais, 1);
    EXPECT_TRUE(u.InformaTaxaJurosPrevenda);
    EXPECT_TRUE(u.ConsultaPedidosFaturados);
    EXPECT_TRUE(u.ConsultaPedidosNaoFaturados);
    EXPECT_FALSE(u.Excluiritemdav);
    EXPECT_EQ(u.IdUsuarioJava, 0);
}

} // namespace
