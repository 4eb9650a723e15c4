#include "fiscal-helpers/rede.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/os/files.h"

namespace {

// Records the addresses and answers with resposta, which a test may change between calls. The
// installed function captures this object, so the destructor has to take it out before the object
// disappears.
struct EcoGravado {
    std::vector<std::string> enviados;
    bool resposta = true;
    EcoGravado() {
        rede::DefineEnviaEco([this](const TEnderecoIP& e, int timeoutMs) {
            EXPECT_EQ(timeoutMs, 1500);
            enviados.push_back(rede::TextoEndereco(e));
            return resposta;
        });
    }
    ~EcoGravado() { rede::DefineEnviaEco({}); }
};

TEST(Rede, LookupGivesTheFirstIPv4OrZero) {
    TEnderecoIP e{9, 9, 9, 9};
    ObtemEnderecoIP("127.0.0.1", e);
    EXPECT_EQ(rede::TextoEndereco(e), "127.0.0.1");
    ObtemEnderecoIP("localhost", e);
    // The first octet is enough, since the whole 127 block is loopback.
    EXPECT_EQ(e[0], 127);
    ObtemEnderecoIP("x.invalid", e);
    EXPECT_EQ(rede::TextoEndereco(e), "0.0.0.0");
    ObtemEnderecoIP("", e);
    EXPECT_EQ(rede::TextoEndereco(e), "0.0.0.0");
}

TEST(Rede, PingSendsOneEchoToTheResolvedAddress) {
    EcoGravado eco;
    EXPECT_TRUE(rede::EcoDisponivel());
    EXPECT_TRUE(PingHost("127.0.0.1"));
    // The echo is still sent and recorded; just the answer changes. That is why two addresses are
    // expected below.
    eco.resposta = false;
    EXPECT_FALSE(HostRespondePing("127.0.0.1"));
    EXPECT_FALSE(PingHost("x.invalid"));  // nothing sent: 0.0.0.0 would reach this machine
    EXPECT_EQ(eco.enviados, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
}

// The system ping program is run from an argument vector; a script stands in for it.
TEST(Rede, FallbackRunsThePingProgramWithTheAddress) {
    auto dir = std::filesystem::temp_directory_path() / ("mvping" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "ping").string();
    const std::string argsFile = (dir / "args").string();
    // The script writes each argument followed by a bar and succeeds only when the sixth, the
    // address, is 127.0.0.1.
    plat::WriteFileBytes(script, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + argsFile + "'\n[ \"$6\" = 127.0.0.1 ]\n");
    ::chmod(script.c_str(), 0700);
    rede::DefineProgramaPing(script);
    EXPECT_TRUE(rede::EcoDisponivel());
    // Through the datagram socket where the system allows it, else through the script.
    bool r = rede::EnviaEcoSistema({127, 0, 0, 1}, 1500);
    // The arguments file exists only if the script ran, so it tells which of the two routes was
    // taken.
    bool usouScript = std::filesystem::exists(argsFile);
    if (usouScript) {
        // The limit is passed in whole seconds, rounded up: 1500 ms becomes 2.
        EXPECT_EQ(plat::ReadFileBytes(argsFile), "-n|-c|1|-W|2|127.0.0.1|");
        EXPECT_TRUE(r);
        EXPECT_FALSE(rede::EnviaEcoSistema({10, 255, 255, 1}, 1500));
    } else {
        EXPECT_TRUE(r);
    }
    rede::DefineProgramaPing(dir.string() + "/nao-existe");
    // Where the socket works, a missing program makes no difference, so its absence is tested only
    // on the script route.
    if (usouScript) {
        EXPECT_FALSE(rede::EcoDisponivel());
        EXPECT_FALSE(rede::EnviaEcoSistema({127, 0, 0, 1}, 1500));
    }
    rede::DefineProgramaPing("");
    std::filesystem::remove_all(dir);
}

TEST(Rede, RealEchoToLoopback) {
    if (!rede::EcoDisponivel()) GTEST_SKIP() << "no ICMP datagram socket and no ping program here";
    EXPECT_TRUE(PingHost("127.0.0.1"));
}

// Blanks after a closing backslash do not hide it, and blanks are kept, not trimmed. Both
// functions must give the same result.
TEST(Rede, FolderGetsOneTrailingBackslash) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"", "\\"},
        {"C:\\NFCe", "C:\\NFCe\\"},
        {"C:\\NFCe\\", "C:\\NFCe\\"},
        {"C:\\NFCe\\  ", "C:\\NFCe\\  "},
        {"  C:\\NFCe", "  C:\\NFCe\\"},
        {"   ", "   \\"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DiretorioComBarra(c.entrada), c.saida) << "[" << c.entrada << "]";
        EXPECT_EQ(IncluiBarraFinal(c.entrada), c.saida);
    }
}

} // namespace
