#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "core/globais.h"
#include "core/usorotina.h"
#include "support/hostilepeer.h"
#include "loopback/semsigpipe.h"

namespace {

namespace fs = std::filesystem;

class UsoRotinaTest : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("mv_uso_" + std::to_string(::getpid()));
        fs::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        servidor_.Post("/uso", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            corpos_.push_back(req.body);
            res.set_content("{}", "application/json");
        });
        // A peer whose answer never ends.
        servidor_.Post("/inunda", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/json", [](size_t, httplib::DataSink& sink) {
                static const std::string bloco(64 * 1024, ' ');
                return sink.write(bloco.data(), bloco.size());
            });
        });
        porta_ = servidor_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
        loopback::SemSigpipeNestaLinha();
        servidor_.listen_after_bind();
    });
        while (!servidor_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        servidor_.stop();
        thread_.join();
        unsetenv("MV_EXE_DIR");
        fs::remove_all(pasta_);
    }
    std::vector<std::string> Corpos() {
        std::lock_guard lock(mutex_);
        return corpos_;
    }
    fs::path pasta_;
    httplib::Server servidor_;
    int porta_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> corpos_;
};

TEST_F(UsoRotinaTest, SemEnderecoNadaEPostado) {
    RegistraUsoRotina("Cadastro de Clientes");
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(2000));
    EXPECT_TRUE(Corpos().empty());
}

TEST_F(UsoRotinaTest, PostaOJsonEmSegundoPlano) {
    std::ofstream(pasta_ / "Mirvano.ini")
        << "[USOROTINA]\r\nURL=http://127.0.0.1:" << porta_ << "/uso\r\n";
    EmpresaAtual = "001";
    RegistraUsoRotina("Configuração");
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
    auto corpos = Corpos();
    ASSERT_EQ(corpos.size(), 1u);
    EXPECT_NE(corpos[0].find("\"tela\":\"Configura\xC3\xA7\xC3\xA3o\""), std::string::npos) << corpos[0];
    EXPECT_NE(corpos[0].find("\"empresa\":\"001\""), std::string::npos);
    EmpresaAtual.clear();
}

TEST_F(UsoRotinaTest, ServicoForaDoArNaoChegaAoChamador) {
    std::ofstream(pasta_ / "Mirvano.ini") << "[USOROTINA]\r\nURL=http://127.0.0.1:1/uso\r\n";
    EXPECT_NO_THROW(RegistraUsoRotina("Tela"));
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
}

// The answer is dropped and read only up to its cap: a flooding peer ends the post at once
// instead of holding it for its whole time limit.
TEST_F(UsoRotinaTest, RespostaSemFimEncerraOPostNoLimite) {
    std::ofstream(pasta_ / "Mirvano.ini") << "[USOROTINA]\r\nURL=http://127.0.0.1:" << porta_ << "/inunda\r\n";
    RegistraUsoRotina("Tela");
    EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
}

// Against misbehaving peers: each post ends within its bounds (here half a second of silence or
// slowness), the caller never sees a failure, the report went once and was not sent again, and a
// redirect sends nothing to the other server. The answer is dropped, so a page that is no JSON or
// is cut short ends the post like any other.
TEST_F(UsoRotinaTest, CadaMaComportamentoDoServidorEncerraOPostNoLimite) {
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html><body>Portal de acesso</body></html>";
    hostil::Opcoes outro;
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    hostil::Resposta cortada;
    cortada.tipo = "application/json";
    cortada.corpo = "{\"ok\":tr";
    cortada.cortada = true;
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
        bool recebeOPedido;
    } casos[] = {
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim), true},
        {"gota a gota", hostil::Comportamento::De(hostil::Ataque::GotaAGota), true},
        {"silêncio", hostil::Comportamento::De(hostil::Ataque::Silencio), true},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho), true},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta), true},
        {"fecha ao conectar", hostil::Comportamento::De(hostil::Ataque::FechaAoConectar), false},
        {"redireciona a outro servidor", hostil::Comportamento::Redireciona(outroServidor.Url("/uso")), true},
        {"página html com 200", hostil::Comportamento::Com(html), true},
        {"resposta cortada", hostil::Comportamento::Com(cortada), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        hostil::Opcoes opcoes;
        opcoes.limiteMs = 20000;
        hostil::HostilePeer peer(opcoes);
        peer.Padrao(c.comportamento);
        std::ofstream(pasta_ / "Mirvano.ini", std::ios::trunc)
            << "[USOROTINA]\r\nURL=" << peer.Url("/uso") << "\r\nTIMEOUTCONEXAO=5000\r\nTIMEOUTLEITURA=500\r\n";
        EXPECT_NO_THROW(RegistraUsoRotina("Cadastro de Clientes"));
        // The bound is half a second; the wait is ten times that, and half the default ten seconds.
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaPendentes(5000));
        const auto pedidos = peer.Pedidos();
        if (c.recebeOPedido) {
            ASSERT_EQ(pedidos.size(), 1u);
            EXPECT_EQ(pedidos[0].linha, "POST /uso HTTP/1.1");
            EXPECT_NE(pedidos[0].corpo.find("\"tela\":\"Cadastro de Clientes\""), std::string::npos);
        }
        EXPECT_LE(peer.Conexoes(), 1);
    }
    EXPECT_EQ(outroServidor.Conexoes(), 0);
}

} // namespace
