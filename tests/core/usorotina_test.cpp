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
        thread_ = std::thread([this] { servidor_.listen_after_bind(); });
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

} // namespace
