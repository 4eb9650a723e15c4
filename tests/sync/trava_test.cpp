// One synchronisation cycle per database: a cycle that finds another one running on its database
// waits for it or, when its connection may not wait, reports it and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "support/testdb.h"
#include "sync/sincronizacaojava.h"
#include "sync/travasincronizacao.h"

namespace {

namespace reg = standin::registros;

// Stands in for the window and flattens each line it is given to "status|legend|message", so a
// test can look for one exact string such as "3|Sincronização|...".
class LinhasTrava : public ISincronizacaoJanela {
public:
    void AdicionaLinha(std::unique_ptr<TStatus> status, const std::string&, const std::string& legenda,
                       const std::string& mensagem) override {
        linhas.push_back(std::to_string(status->Status) + "|" + legenda + "|" + mensagem);
    }
    std::vector<std::string> linhas;
};

// Gives the first column of the first row as text. A query with no rows gives "<nada>", which
// can't be mistaken for a count of "0" or an empty field.
std::string ValorTrava(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : q.Fields(0).AsString();
}

// Another cycle's lock, as another till's process holds it: the row written, not committed.
void SeguraComoOutroCiclo(plat::db::Connection& c) {
    // The transaction is still open on return: the row stays held until the caller rolls back
    // number 1 on the same connection. Committing here would let the next cycle through.
    c.StartTransaction(1);
    c.ExecuteDirect("UPDATE OR INSERT INTO TRAVASINCJAVA (ID, INICIO) VALUES (1, CURRENT_TIMESTAMP) MATCHING (ID)");
}

} // namespace

TEST(TravaSincronizacao, ASecondLockWaitsForTheFirstOrReportsWhenItMayNotWait) {
    mvtest::TestDatabase banco;
    auto params = banco.Params();
    // Only c2 may not wait; c1 keeps the default settings.
    params.lockTimeout = 0;
    plat::db::Connection c1(banco.Params()), c2(params);
    std::string erro;
    {
        // Held to the end of this block, so the attempt after it finds the lock free.
        TTravaSincronizacao primeira(c1);
        // Another thread stands for another process (a thread's nested cycle takes nothing).
        std::thread([&] {
            // An exception leaving a thread's function would end the whole process, so the message
            // is carried out in erro, which is read only after join.
            try {
                TTravaSincronizacao segunda(c2);
            } catch (const std::exception& e) {
                erro = e.what();
            }
        }).join();
        EXPECT_EQ(erro, TTravaSincronizacao::MensagemOcupada());
    }
    erro.clear();
    // The same connection that was refused must be able to take the lock once it is free.
    std::thread([&] {
        try {
            TTravaSincronizacao segunda(c2);
        } catch (const std::exception& e) {
            erro = e.what();
        }
    }).join();
    EXPECT_EQ(erro, "");
    // A database made before the lock table gets it on the first cycle.
    c1.ExecuteDirect("DROP TABLE TRAVASINCJAVA");
    // The object lives only inside the macro's statement, so its lock is already released when the
    // catalogue is queried.
    EXPECT_NO_THROW(TTravaSincronizacao terceira(c1));
    EXPECT_EQ(ValorTrava(c1, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TRAVASINCJAVA'"), "1");
}

TEST(TravaSincronizacao, ACycleThatFindsAnotherOneRunningWritesNothing) {
    const auto pasta = std::filesystem::temp_directory_path() / ("sync_trava_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    setenv("MV_EXE_DIR", pasta.c_str(), 1);
    mvtest::TestDatabase banco;
    auto params = banco.Params();
    // The cycle and the rollback that frees it run on this one thread: a connection that waited
    // would wait for a release that comes only after Sincronizar returns.
    params.lockTimeout = 0;
    plat::db::Connection conexao(params), outro(banco.Params());
    TConexao::getInstancia().setConexao(&conexao);
    TSessao::ResetInstance();
    TParametrosBO::ResetInstance();
    conexao.ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA) "
                          "VALUES ('001', 'Matriz', 'Loja', '12.345.678/0001-99', 'SP', '42')");
    standin::StandIn servico;
    servico.Start();
    // One seller to fetch, so VENDEND tells the two runs apart: 0 rows after the refused cycle, 1
    // after the free one.
    servico.Modelo().Adiciona("sincronizaDadosVendedorJava", *reg::Vendedor(1, "1", "10/03/2026 10:00:00"));
    TDadosSincronizacao dados;
    dados.codEmpresa = "001";
    dados.enderecoServico = servico.WsdlUrl();
    dados.namespaceServico = standin::kNamespacePadrao;
    dados.pausaLinhaMs = 0;
    LinhasTrava janela;

    SeguraComoOutroCiclo(outro);
    TSincronizacaoJava::getInstancia().Sincronizar(conexao, &janela, nullptr, nullptr, dados);
    // The refusal doesn't reach the caller as an exception; it shows as a window line with status
    // 3.
    EXPECT_NE(std::find(janela.linhas.begin(), janela.linhas.end(),
                        std::string("3|Sincronização|Ao sincronizar os dados com o sistema retaguarda o seguinte erro "
                                    "foi encontrado: ") +
                            TTravaSincronizacao::MensagemOcupada()),
              janela.linhas.end());
    EXPECT_EQ(ValorTrava(conexao, "SELECT COUNT(*) FROM VENDEND"), "0");
    // The refused cycle must stop before it even asks the service for sellers.
    for (const auto& r : servico.Requests()) EXPECT_NE(r.operation, "sincronizaDadosVendedorJava");

    // Undoes the uncommitted row and so frees the lock; the same call with the same data now goes
    // through.
    outro.Rollback(1);
    janela.linhas.clear();
    TSincronizacaoJava::getInstancia().Sincronizar(conexao, &janela, nullptr, nullptr, dados);
    EXPECT_EQ(ValorTrava(conexao, "SELECT COUNT(*) FROM VENDEND"), "1");

    servico.Stop();
    TParametrosBO::ResetInstance();
    TSessao::ResetInstance();
    // The singleton holds a pointer to a local of this test, so it is cleared before that
    // connection closes and goes out of scope.
    TConexao::getInstancia().setConexao(nullptr);
    TConexao::ResetInstance();
    conexao.Close();
    outro.Close();
    unsetenv("MV_EXE_DIR");
    std::filesystem::remove_all(pasta);
}
