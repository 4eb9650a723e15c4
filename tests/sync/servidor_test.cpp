// The server road: the project on a Firebird server of the test's own on loopback, reached by a
// user that is not SYSDBA, as the tills of a shop reach their server. Two synchronisers started
// together on one server database store every web record once, without errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/statistics.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "parameters/parametrosbo.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "support/servidorfb.h"
#include "sync/sincronizacaojava.h"

namespace {

namespace fs = std::filesystem;
namespace reg = standin::registros;

std::string ValorServidor(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

// Cities `de` to `ate` (exclusive) in one transaction, as a cycle's download stores them: rows on
// indexes made on the empty table.
void InsereCidades(plat::db::Connection& c, int de, int ate) {
    c.StartTransaction(1);
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES (:C, :N, 'SP')");
    for (int i = de; i < ate; ++i) {
        q.ParamByName("C").AsString(std::to_string(3500000 + i));
        q.ParamByName("N").AsString("CIDADE " + std::to_string(i));
        q.ExecSQL();
    }
    c.Commit(1);
}

} // namespace

// Outside the file's anonymous namespace: the test programs are compiled in batches, in which a
// fixture of an anonymous type warns.
class ServidorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string motivo;
        servidor_ = mvtest::ServidorFirebird::Inicia(motivo);
        if (!servidor_) GTEST_SKIP() << motivo;
    }
    // The end of a cycle that stored many rows, run by the shop's user on the server database: the
    // statistics step alone; answers the cycle's text log.
    std::string EstatisticasDoCiclo(const std::string& arquivo) {
        const fs::path dir = fs::path(servidor_->Pasta()) / "ciclo";
        fs::create_directories(dir);
        ::setenv("MV_EXE_DIR", dir.c_str(), 1);
        plat::db::Connection c(servidor_->Params(arquivo));
        c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                        "VALUES ('001', 'Matriz', 'Loja', '12.345.678/0001-99', 'SP', '42')");
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::getInstancia().setConexao(&c);
        struct Limpa {
            ~Limpa() {
                TParametrosBO::ResetInstance();
                TSessao::ResetInstance();
                TConexao::getInstancia().setConexao(nullptr);
                TConexao::ResetInstance();
                ::unsetenv("MV_EXE_DIR");
            }
        } limpa;
        TSincronizacaoJava& ciclo = TSincronizacaoJava::getInstancia();
        TDadosSincronizacao dados;
        dados.codEmpresa = "001";
        ciclo.Prepara(c, nullptr, dados);
        ciclo.AtualizaEstatisticasDoCiclo();
        const std::string nome = TSincronizacaoJava::NomeLogTexto(plat::Now());
        return plat::FileExists(nome) ? plat::ReadFileBytes(nome) : std::string();
    }
    std::unique_ptr<mvtest::ServidorFirebird> servidor_;
};

TEST_F(ServidorTest, TwoSynchronisersOnOneServerDatabaseStoreEachWebRecordOnce) {
    const std::string arquivo = servidor_->CopiaModelo("loja.fdb");
    {
        plat::db::Connection c(servidor_->Params(arquivo));
        c.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                        "VALUES ('001', 'Matriz', 'Loja', '12.345.678/0001-99', 'SP', '42')");
        EXPECT_EQ(ValorServidor(c, "SELECT CURRENT_USER FROM RDB$DATABASE"), servidor_->Usuario());
        c.Close();
    }
    standin::StandIn web;
    web.Start();
    const char* const versao = "12/03/2026 10:00:00";
    for (int i = 1; i <= 60; ++i) {
        web.Modelo().Adiciona("sincronizaDadosVendedorJava", *reg::Vendedor(100 + i, std::to_string(100 + i), versao));
        web.Modelo().Adiciona("sincronizaDadosCondPagJava", *reg::CondPag(std::to_string(100 + i), 1 + i % 12, versao));
    }

    std::vector<std::unique_ptr<plat::Process>> ciclos;
    for (int k = 0; k < 2; ++k) {
        const fs::path dir = fs::path(servidor_->Pasta()) / ("caixa" + std::to_string(k));
        fs::create_directories(dir);
        {
            std::ofstream ini(dir / "MirvanoECF.Ini", std::ios::binary);
            ini << "[LOCALCONFIG]\r\nCODEMPRESA=001\r\nPDV=" << k + 1
                << "\r\n[NFC-E]\r\nUSANFCE=1\r\nCODEMPRESA=001\r\n[IMPRESSORA]\r\nMAQUINA=00" << k + 1 << "\r\n";
        }
        plat::ProcessOptions po;
        po.workingDir = dir.string();
        po.env = {{"MV_EXE_DIR", dir.string()}, {"MV_DB_PASSWORD", servidor_->Senha()}};
        po.captureOutput = po.captureError = true;
        po.stdinFromNull = true;
        ciclos.push_back(plat::StartProcess(MV_SYNCCHECK_EXE,
                                            {"--ciclo", "--database", servidor_->Nome(arquivo), "--user",
                                             servidor_->Usuario(), "--empresa", "001", "--wsdl", web.WsdlUrl()},
                                            po));
    }
    std::string saidas;
    for (auto& p : ciclos) {
        p->WaitFor(-1);
        const std::string saida = p->Output() + p->ErrorOutput();
        saidas += saida;
        EXPECT_EQ(p->ExitCode(), 0) << saida;
        EXPECT_NE(saida.find("Fim da Sincroniza"), std::string::npos) << saida;
        EXPECT_EQ(saida.find("[ERRO]"), std::string::npos) << saida;
    }
    plat::db::Connection c(servidor_->Params(arquivo));
    EXPECT_EQ(ValorServidor(c, "SELECT LIST(CONTEXTO || ': ' || ERROS, ' / ') FROM LOGERROSINCJAVA"), "") << saidas;
    EXPECT_EQ(ValorServidor(c, "SELECT COUNT(*) FROM VENDEND WHERE COD_VENDEDOR_JAVA > 100"), "60");
    EXPECT_EQ(ValorServidor(c, "SELECT COUNT(DISTINCT COD_VENDEDOR_JAVA) FROM VENDEND WHERE COD_VENDEDOR_JAVA > 100"), "60");
    EXPECT_EQ(ValorServidor(c, "SELECT COUNT(*) FROM CONDPAG WHERE CAST(COD_CONDPAG_JAVA AS INTEGER) > 100"), "60");
    EXPECT_EQ(ValorServidor(c, "SELECT COUNT(*) FROM (SELECT COD_CONDPAG_JAVA FROM CONDPAG WHERE COD_CONDPAG_JAVA IS NOT NULL "
                       "GROUP BY COD_CONDPAG_JAVA HAVING COUNT(*) > 1)"),
              "0");
    c.Close();
}

// A cycle that stored many rows measures the stale indexes of the tables it wrote; on a server, as
// the shop's user that does not own the database, it may measure none, and its log says so once.
TEST_F(ServidorTest, ACycleThatMayNotMeasureTheIndexesSaysSoOnceInItsLog) {
    const std::string arquivo = servidor_->CopiaModelo("ciclo.fdb");
    {
        plat::db::Connection c(servidor_->Params(arquivo));
        InsereCidades(c, 0, 50);
    }
    const std::string log = EstatisticasDoCiclo(arquivo);
    const std::string linha = "Estatísticas dos índices: ";
    const std::size_t pos = log.find(linha);
    ASSERT_NE(pos, std::string::npos) << log;
    EXPECT_EQ(log.find(linha, pos + 1), std::string::npos) << log;
    EXPECT_NE(log.find("não medido(s) (no permission for ALTER access to TABLE "), std::string::npos) << log;
    EXPECT_NE(log.find("como o dono do banco de dados ou SYSDBA."), std::string::npos) << log;
}

// Staleness is read, not learnt by trying to measure: right after the owner measured (its
// maintenance), the cycle of the shop's user finds the figures sound and says nothing of them.
TEST_F(ServidorTest, RightAfterTheOwnerMeasuredACycleOfAnotherUserSaysNothingOfTheIndexes) {
    const std::string arquivo = servidor_->CopiaModelo("ciclo.fdb");
    {
        // The owner, on the file itself (before the server opens it): the cities grown, then measured.
        plat::db::TConnectionParams dono;
        dono.database = arquivo;
        dono.user = "SYSDBA";
        plat::db::Connection d(dono);
        InsereCidades(d, 0, 50);
        EXPECT_GT(plat::db::RefreshIndexStatistics(d), 1);
    }
    const std::string log = EstatisticasDoCiclo(arquivo);
    EXPECT_EQ(log.find("Estatísticas dos índices"), std::string::npos) << log;
}
