/*
 * Checks how a user's access level is read from the ACESSOS table and how that level decides
 * whether a module's screen opens. The fixture hands the code a temporary database through
 * TConexao and a temporary folder through MV_EXE_DIR, then adds rows for three users. Tests set
 * the global NomeUsuarioLogado, run a module through TModulosBO, and look at the cached level and
 * the recorded messages. The user name, level cache, screen registry and caller code outlive a
 * test, so they are cleared between tests or by the test that set them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "support/testdb.h"

namespace {

TEST(TProgramasChamadores, CodesMapToTheirNumbersOthersTo20) {
    EXPECT_EQ(TProgramasChamadores::Tabela().size(), 29u);
    // Row i must hold numero i. The fallback 20 is itself one of the numbers 0 to 28.
    for (int i = 0; i < 29; ++i) EXPECT_EQ(TProgramasChamadores::Tabela()[static_cast<size_t>(i)].numero, i);
    EXPECT_EQ(TProgramasChamadores::Numero("fat"), 1);
    EXPECT_EQ(TProgramasChamadores::Numero("NFC"), 10);
    EXPECT_EQ(TProgramasChamadores::Numero("XYZ"), 20);
    EXPECT_EQ(TProgramasChamadores::Numero(""), 20);
    SistemaChamador = "EST";
    EXPECT_TRUE(TProgramasChamadores::PesquisaProduto());
    EXPECT_FALSE(TProgramasChamadores::Faturamento());
    SistemaChamador = "ZZZ";
    EXPECT_FALSE(TProgramasChamadores::PesquisaProduto());
    SistemaChamador.clear();
}

class AcessosTest : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X's, so it needs a writable array rather than a
    // literal.
    std::string dir = [] {
        char m[] = "/tmp/mvacessoXXXXXX";
        return std::string(::mkdtemp(m));
    }();
    mvtest::TestDatabase db;
    // Built from db and declared after it, so it is destroyed first.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        ::setenv("MV_EXE_DIR", dir.c_str(), 1);
        RecarregaConfiguracaoInicio();
        LimpaNivelAcessoCache();
        // The holder gets a raw pointer; the fixture still owns the connection, so TearDown resets
        // the holder before con is destroyed.
        TConexao::get().setConexao(con.get());
        con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('DEMO', 'CLIENTE', '3')");
        con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('CONSULTA', 'CLIENTE', '1')");
        con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('ZERO', 'CLIENTE', '0')");
    }
    void TearDown() override {
        TConexao::ResetInstance();
        ::unsetenv("MV_EXE_DIR");
        RecarregaConfiguracaoInicio();
        NomeUsuarioLogado.clear();
        std::filesystem::remove_all(dir);
    }
};

TEST_F(AcessosTest, LevelsFromTheTableAndTheTopLevelUsers) {
    struct Caso {
        const char* usuario;
        int nivel;
    } casos[] = {{"DEMO", 3}, {"CONSULTA", 1}, {"ZERO", 0}, {"SEMACESSO", 0}, {"TORVEL", 3}, {"qubex", 3}};
    // A user without a row gets 0, the same as a stored '0'. The last two have no row either, yet
    // get 3.
    for (const auto& c : casos) EXPECT_EQ(TFuncoes::nivelAcesso(*con, c.usuario, "CLIENTE"), c.nivel) << c.usuario;

    // The list is a setting with those two as default.
    plat::WriteFileBytes(dir + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=CHEFE; GERENTE\r\n");
    RecarregaConfiguracaoInicio();
    EXPECT_EQ(UsuariosTopo(), (std::vector<std::string>{"CHEFE", "GERENTE"}));
    // The setting replaces the default list instead of adding to it, so this user drops from 3 to
    // 0.
    EXPECT_EQ(TFuncoes::nivelAcesso(*con, "TORVEL", "CLIENTE"), 0);
    EXPECT_EQ(TFuncoes::nivelAcesso(*con, "gerente", "CLIENTE"), 3);
}

TEST_F(AcessosTest, ModuleOpensOnlyWithAccessAndCachesTheLevel) {
    bool aberto = false;
    // The callback holds a reference to a local, so the registration is replaced with nullptr
    // before the test ends.
    TModulosBO::get().RegistraTela("FCadClie", [&aberto] { aberto = true; });
    NomeUsuarioLogado = "CONSULTA";
    EXPECT_TRUE(TModulosBO::get().executa("fcadclie"));
    EXPECT_TRUE(aberto);
    EXPECT_EQ(NivelAcessoCache("FCADCLIE"), "1");
    EXPECT_EQ(NivelAcessoForm("FCadClie"), "1");
    EXPECT_EQ(NivelAcessoForm(""), "0");
    EXPECT_TRUE(msgs->shown.empty());

    aberto = false;
    NomeUsuarioLogado = "SEMACESSO";
    EXPECT_FALSE(TModulosBO::get().executa("FCadClie"));
    EXPECT_FALSE(aberto);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Acesso não permitido ao cadastro de clientes.");
    // A refused run is cached too: "0" replaces the previous user's "1".
    EXPECT_EQ(NivelAcessoCache("fcadclie"), "0");

    // Unknown modules show nothing.
    EXPECT_FALSE(TModulosBO::get().executa("FrmQualquer"));
    EXPECT_EQ(msgs->shown.size(), 1u);
    NomeUsuarioLogado = "TORVEL";
    EXPECT_EQ(NivelAcessoForm("FQualquer"), "3");
    TModulosBO::get().RegistraTela("FCadClie", nullptr);
}

TEST_F(AcessosTest, TheExchangeModuleIsCheckedUnderItsMenuOption) {
    con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('DEMO', 'TROCAS', '2')");
    bool aberto = false;
    TModulosBO::get().RegistraTela("FrmLancamentoDeTrocas", [&aberto] { aberto = true; });
    NomeUsuarioLogado = "DEMO";
    EXPECT_TRUE(TModulosBO::get().executa("FRMLANCAMENTODETROCAS"));
    EXPECT_TRUE(aberto);
    EXPECT_EQ(NivelAcessoCache("FrmLancamentoDeTrocas"), "2");
    // This user has a CLIENTE row but none for TROCAS, so the module is refused.
    NomeUsuarioLogado = "CONSULTA";
    aberto = false;
    EXPECT_FALSE(TModulosBO::get().executa("FRMLANCAMENTODETROCAS"));
    EXPECT_FALSE(aberto);
    EXPECT_EQ(msgs->shown.back().text, "Acesso não permitido à rotina de trocas.");
    TModulosBO::get().RegistraTela("FrmLancamentoDeTrocas", nullptr);
}

} // namespace
