#include <gtest/gtest.h>

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/parafat.h"
#include "records/cache/parametrosbo.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/movlog.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

// A database of its own handed to the connection holder; session and cache start empty.
class RegistrosTest : public ::testing::Test {
protected:
    explicit RegistrosTest(mvtest::TestDatabase banco = mvtest::TestDatabase()) : banco_(std::move(banco)) {}
    void SetUp() override {
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        Executa("INSERT INTO ESTADOS (ESTADO, NOME, CODESTADO) VALUES ('SP', 'São Paulo', '35')");
        Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, ESTADO, REGIMETRIBUTARIO) "
                "VALUES ('001', 'Matriz', '12345678000199', 'SP', 'S')");
        Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('MARIA   ', 'Maria', 'S')");
    }
    void TearDown() override {
        TParametrosBO::ResetInstance();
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
        return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
    }

    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

std::string Mensagem(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<sem erro>";
}

TEST_F(RegistrosTest, SessaoFilialUsuarioEData) {
    TSessao& s = TSessao::getInstancia();
    EXPECT_EQ(Mensagem([&] { s.getFilialLogada(); }), "Filial Logada não definida.");
    EXPECT_EQ(Mensagem([&] { s.getUsuarioLogado(); }), "Usuário logado não definido.");
    EXPECT_EQ(Mensagem([&] { s.setFilialLogada("999"); }).rfind("Falha ao definir a filial logada.\r", 0), 0u);
    EXPECT_EQ(Mensagem([&] { s.setUsuarioLogado("NINGUEM"); }).rfind("Falha ao definir usuário logado.\r", 0), 0u);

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
    EXPECT_EQ(u.ImprimeRelOutrasFiliais, 0);
    EXPECT_FALSE(u.ConsultaPedidosFaturados);
    EXPECT_TRUE(u.ConsultaPedidosNaoFaturados);  // null keeps the initial value
    EXPECT_EQ(u.IdUsuarioJava, 77);
}

TEST_F(RegistrosTest, ParaDivRelidoACadaChamadaParafatUmaVez) {
    TParametrosBO& p = TParametrosBO::getInstancia();
    TParaDiv* vazio = p.getParaDiv("AJUSTESINIEF");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->GetCampoInteger(), 0);
    EXPECT_EQ(vazio->GetCampoString(), "");

    Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', 1)");
    EXPECT_EQ(p.getParaDiv("AJUSTESINIEF")->GetCampoInteger(), 1);
    Executa("UPDATE PARADIV SET CAMPOINTEGER = 2 WHERE ID_DESCRICAO = 'AJUSTESINIEF'");
    EXPECT_EQ(p.getParaDiv("AJUSTESINIEF")->GetCampoInteger(), 2);

    EXPECT_EQ(p.getParafat(), nullptr);  // empty table, read once
    Executa("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000001')");
    EXPECT_EQ(p.getParafat(), nullptr);
    TParametrosBO::ResetInstance();
    TParafat* parafat = TParametrosBO::getInstancia().getParafat();
    ASSERT_TRUE(parafat);
    EXPECT_EQ(parafat->GetClienteav(), "000001");
    Executa("UPDATE PARAFAT SET CLIENTEAV = '000002'");
    EXPECT_EQ(TParametrosBO::getInstancia().getParafat()->GetClienteav(), "000001");
}

TEST_F(RegistrosTest, GravarParaDivDuasVezesDeixaUmaLinha) {
    TParametrosBO& p = TParametrosBO::getInstancia();
    EXPECT_TRUE(p.gravarParaDiv("primeirasincronizacaojava", "i", nullptr, Variant(1)));
    EXPECT_TRUE(p.gravarParaDiv("PRIMEIRASINCRONIZACAOJAVA", "I", conexao_.get(), Variant(0)));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARADIV"), "1");
    EXPECT_EQ(Valor("SELECT CAMPOINTEGER FROM PARADIV WHERE ID_DESCRICAO = 'PRIMEIRASINCRONIZACAOJAVA'"), "0");
    EXPECT_TRUE(p.gravarParaDiv("VERSAOQRCODE", "S", nullptr, Variant("2")));
    EXPECT_EQ(p.getParaDiv("VERSAOQRCODE")->GetCampoString(), "2");
    EXPECT_TRUE(p.gravarParaDiv("DATA_X", "D", nullptr, Variant("05/03/2024")));
    EXPECT_EQ(p.getParaDiv("DATA_X")->GetCampoDate(), plat::EncodeDate(2024, 3, 5));
    EXPECT_THROW(p.gravarParaDiv("NUMERO", "I", nullptr, Variant("abc")), plat::Exception);
}

TEST_F(RegistrosTest, OutrosParametrosDoCache) {
    TSessao::getInstancia().setFilialLogada("001");
    TParametrosBO& p = TParametrosBO::getInstancia();
    EXPECT_EQ(TParamecf::GetUtilizapafecf(p.getParamecf()), "N");
    TParametrosBO::ResetInstance();
    Executa("INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF, SINCNFCECONTINGENCIAJAVA) VALUES ('001', 'S', 1)");
    TParamecf* ecf = TParametrosBO::getInstancia().getParamecf();
    ASSERT_TRUE(ecf);
    EXPECT_EQ(TParamecf::GetUtilizapafecf(ecf), "S");
    EXPECT_TRUE(ecf->GetSincnfcecontingenciajava());

    Executa("INSERT INTO PARAMDAV (CODEMPRESA, EFETUARRESERVA) VALUES ('001', 1)");
    Executa("INSERT INTO PARAMDAV (CODEMPRESA, EFETUARRESERVA) VALUES ('002', 2)");
    EXPECT_EQ(TParametrosBO::getInstancia().getParamdav("001")->Efetuarreserva, 1);
    EXPECT_EQ(TParametrosBO::getInstancia().getParamdav("002")->Efetuarreserva, 2);
    EXPECT_EQ(TParametrosBO::getInstancia().getParanfe("001"), nullptr);
    EXPECT_EQ(TParametrosBO::getInstancia().getParapesq(), nullptr);

    TPerfilimposto_config* config = TParametrosBO::getInstancia().getPerfilimpostoConfig();
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->ObrigaPerfilImposto);

    EXPECT_EQ(TParametrosBO::getInstancia().getParaDivEmp("001", "UTILIZADAV"), nullptr);
    EXPECT_TRUE(TParametrosBO::getInstancia().gravarParaDivEmp("001", "utilizadav", "i", Variant(1)));
    EXPECT_EQ(TParaDivEmp::GetCampoInteger(TParametrosBO::getInstancia().getParaDivEmp("001", "UTILIZADAV")), 1);
}

TEST_F(RegistrosTest, MovlogLevaAcaoUsuarioEDataDaSessao) {
    TSessao& s = TSessao::getInstancia();
    s.setUsuarioLogado("MARIA");
    s.setDataMovimento(plat::EncodeDate(2024, 2, 29));
    s.setSistema(7);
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
    Executa("INSERT INTO PARACAD (USARLOG) VALUES ('S')");
    GravaMovLog("produto", "1", "A", "preço", *conexao_);
    EXPECT_EQ(Valor("SELECT ACAO FROM MOVLOG"), "Alteração");
    EXPECT_EQ(Valor("SELECT USUARIO FROM MOVLOG"), "JOAO");
    EXPECT_EQ(Valor("SELECT DATA FROM MOVLOG"), "10/04/2024");
    UsuarioAtual.clear();
    DataAtual.clear();
    SistemaAtual.clear();
}

TEST_F(RegistrosTest, MovlogDaoFalhaComAFraseDoEscritor) {
    Executa("DROP TABLE MOVLOG");
    TMovlog m;
    EXPECT_EQ(Mensagem([&] { TMovlogDao(*conexao_).insere(m); })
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
