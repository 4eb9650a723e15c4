/*
 * Tests how the program starts from its command line: reading the values, setting the session's
 * user and branch, opening the named module, and explaining a database that does not open. One
 * fixture hands the connection singleton a ready test database; the other leaves it empty, so the
 * start must find a database through environment variables or a settings file. Both work on
 * process-wide state (the TConexao and TSessao singletons, the environment), so they reset it
 * around each test. LeLinhaComando has to fill a TLinhaComando before IniciaSessaoMirvanoCore
 * takes it, and a failed start arrives as an exception whose text is compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "dbtool/script.h"
#include "iniciomirvanocore.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

class InicioTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Must stay declared after db: members are built in declaration order and destroyed in
    // reverse, so the connection goes before its database.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void SetUp() override {
        // The singleton gets a raw pointer while con keeps the ownership, so TearDown has to reset
        // the singleton before the fixture is destroyed.
        TConexao::get().setConexao(con.get());
        TSessao::ResetInstance();
        // The branch and user that the command lines below name; NINGUEM and 99 are left out for
        // the failing cases.
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA DEMO')");
        con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME) values ('DEMO', 'DEMO')");
    }
    // Runs before the members are destroyed, so con is still alive while both singletons let go.
    void TearDown() override {
        TSessao::ResetInstance();
        TConexao::ResetInstance();
    }
};

TEST_F(InicioTest, FiveValuesSetTheSession) {
    TLinhaComando l;
    // The switch is not one of the five values, which are module, user, branch, work date and
    // calling system, in that order.
    ASSERT_TRUE(LeLinhaComando({"--menu", "FCadClie", "DEMO", "01", "05/03/2026", "fat"}, l));
    EXPECT_TRUE(l.menu);
    IniciaSessaoMirvanoCore(l);
    EXPECT_EQ(NomeUsuarioLogado, "DEMO");
    EXPECT_EQ(CodEmpresaLogada, "01");
    EXPECT_EQ(SistemaChamador, "fat");
    EXPECT_EQ(DataTrabalhoTexto, "05/03/2026");
    EXPECT_EQ(SistemaAtual, "fat");
    // The calling system's name becomes a number: "fat" gives 1 here, "XYZ" gives 20 below.
    EXPECT_EQ(TSessao::get().getSistema(), 1);
    EXPECT_EQ(TSessao::get().getFilialLogada().Nomeempresa, "LOJA DEMO");
    EXPECT_EQ(NomeEmpresaRelatorio, "");

    TLinhaComando hoje;
    ASSERT_TRUE(LeLinhaComando({"FCadClie", "DEMO", "01", "dataatual", "XYZ"}, hoje));
    IniciaSessaoMirvanoCore(hoje);
    // The word dataatual gives the current date in the same dd/mm/yyyy text as a typed date; it is
    // accepted in lower case here and in capitals in other tests.
    EXPECT_EQ(DataTrabalhoTexto, plat::FormatDateTime("dd/mm/yyyy", plat::Date()));
    EXPECT_EQ(TSessao::get().getSistema(), 20);
    // Two values instead of five are refused by the return value, with no exception.
    EXPECT_FALSE(LeLinhaComando({"FCadClie", "DEMO"}, hoje));
}

// Each command line has one bad value, so the message shows which lookup failed: first the user
// with a good branch, then the branch with a good user.
TEST_F(InicioTest, UnknownUserOrBranchEndsTheStart) {
    TLinhaComando l;
    LeLinhaComando({"FCadClie", "NINGUEM", "01", "DATAATUAL", "MVC"}, l);
    try {
        IniciaSessaoMirvanoCore(l);
        // Returns from the test instead of throwing, so the handler below does not take it for the
        // expected failure.
        FAIL();
    } catch (const std::exception& e) {
        // With position 0 rfind can match only at the start, which makes this a prefix test;
        // whatever detail follows is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao definir usuário logado.", 0), 0u) << e.what();
    }
    LeLinhaComando({"FCadClie", "DEMO", "99", "DATAATUAL", "MVC"}, l);
    try {
        IniciaSessaoMirvanoCore(l);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao definir a filial logada.", 0), 0u) << e.what();
    }
}

// The module the command line names: a name the program does not know and a module the user may
// not open each end the program with a message and a status other than 0.
TEST_F(InicioTest, UnknownOrRefusedModuleEndsWithAMessageAndAStatus) {
    plat::ScopedRecordingMessages msgs;
    TLinhaComando l;
    ASSERT_TRUE(LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, l));
    IniciaSessaoMirvanoCore(l);
    int aberturas = 0;
    // The opener only counts its calls, which tells an opened module from a refused one without
    // building a screen.
    TModulosBO::get().RegistraTela("FCadClie", [&aberturas] { ++aberturas; });
    EXPECT_EQ(AbreModuloLinhaComando("FCadCliente"), 2);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs->shown[0].text.rfind("Módulo \"FCadCliente\" desconhecido.\rMódulos deste programa: ", 0), 0u)
        << msgs->shown[0].text;
    EXPECT_NE(msgs->shown[0].text.find("FCadClie"), std::string::npos);
    // The name is known this time, but DEMO has no row in ACESSOS yet: status 3 for a refusal,
    // against 2 for an unknown name.
    EXPECT_EQ(AbreModuloLinhaComando("FCadClie"), 3);
    EXPECT_EQ(msgs->shown.back().text, "Acesso não permitido ao cadastro de clientes.");
    EXPECT_EQ(aberturas, 0);
    con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('DEMO', 'CLIENTE', '2')");
    const size_t antes = msgs->shown.size();
    // The right was inserted after the session began and still counts, so it is read when the
    // module is opened. The lower case name also finds the module registered as FCadClie.
    EXPECT_EQ(AbreModuloLinhaComando("fcadclie"), 0);
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(msgs->shown.size(), antes);
    // The registry outlives the test and the opener holds a reference to the local counter, so it
    // must not stay registered.
    TModulosBO::get().RegistraTela("FCadClie", nullptr);
}

// The demo database's script as mvdb runs it: its orders and receivable carry the days it means
// (the engine reads a date with slashes month first).
TEST_F(InicioTest, TheDemoScriptsDatesReadAsDayMonthYear) {
    // MV_SOURCE_DIR must be set, since a std::string cannot be built from a null pointer.
    const std::string demo = plat::ReadFileBytes(std::string(std::getenv("MV_SOURCE_DIR")) + "/tools/corecheck/demo.sql");
    for (const mvdb::ScriptStatement& st : mvdb::SplitScript(demo)) {
        // Client commands are for the tool that runs the script, not for the engine.
        if (mvdb::IsClientCommand(st.text)) continue;
        con->ExecuteDirect(st.text);
    }
    // Most of these dates are valid in either order, so a wrong reading would raise no error:
    // 01/10/2025 read month first is 10 January and would come back as 10/01/2025.
    struct Caso {
        const char* sql;
        const char* data;
    } casos[] = {
        {"select DATAPEDIDO from PEDIDOC where CODPEDIDO = 'H00001'", "01/10/2025"},
        {"select DATAFATURA from PEDIDOC where CODPEDIDO = 'H00001'", "01/10/2025"},
        {"select DATAPEDIDO from PEDIDOC where CODPEDIDO = 'H00002'", "02/10/2025"},
        {"select DATAFATURA from PEDIDOC where CODPEDIDO = 'H00002'", "02/10/2025"},
        {"select DT_EMISSAO from DOCUREC where CODDOCTO = 'H00002-A'", "02/10/2025"},
        {"select DT_VENCIMENTO from DOCUREC where CODDOCTO = 'H00002-A'", "03/10/2025"},
        {"select DT_EMISSAO from DOCUREC where CODDOCTO = 'R00001-1'", "01/12/2026"},
        {"select DT_VENCIMENTO from DOCUREC where CODDOCTO = 'R00002-1'", "15/01/2027"},
    };
    for (const Caso& c : casos) {
        plat::db::Query q(*con);
        q.SetSQL(c.sql);
        q.Open();
        ASSERT_FALSE(q.Eof()) << c.sql;
        EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", q.Fields(0).AsDateTime()), c.data) << c.sql;
    }
}

// Started with only some of the three environment variables and no settings file, the start names
// what is missing instead of the engine's bare I/O error.
class InicioSemBancoTest : public ::testing::Test {
protected:
    static constexpr const char* kVariaveis[] = {"CAMINHOBANCOMIRVANO", "USUARIOBANCOMIRVANO", "SENHABANCOMIRVANO"};
    // Same index as kVariaveis. An empty optional means the variable was not set, which TearDown
    // restores by unsetting it and not by setting an empty text.
    std::optional<std::string> guardadas[3];
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            // Copied before the unsetenv, after which the pointer from getenv may no longer be
            // valid.
            if (const char* v = std::getenv(kVariaveis[i])) guardadas[i] = v;
            unsetenv(kVariaveis[i]);
        }
        // Without this the start could go on with a connection left by an earlier test.
        TConexao::ResetInstance();
        TSessao::ResetInstance();
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            if (guardadas[i]) setenv(kVariaveis[i], guardadas[i]->c_str(), 1);
            else unsetenv(kVariaveis[i]);
        }
        TSessao::ResetInstance();
        TConexao::ResetInstance();
    }
    // Runs the start with a valid command line and returns the exception's text; the caller
    // prepares the environment first. A start that succeeds is recorded as a failure and gives an
    // empty text.
    std::string Erro() {
        TLinhaComando l;
        LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, l);
        try {
            IniciaSessaoMirvanoCore(l);
        } catch (const std::exception& e) {
            return e.what();
        }
        ADD_FAILURE() << "the start did not fail";
        return "";
    }
};

// A configured database that does not open: the Portuguese sentence and what to check come first,
// the engine's text after them as the detail.
TEST_F(InicioSemBancoTest, AWrongPathSaysWhatToCheckBeforeTheEnginesText) {
    setenv("CAMINHOBANCOMIRVANO", "/nao/existe/mirvano.fdb", 1);
    setenv("USUARIOBANCOMIRVANO", "SYSDBA", 1);
    setenv("SENHABANCOMIRVANO", "masterkey", 1);
    const std::string m = Erro();
    // The folder named is the first one missing along the path: /nao, not /nao/existe.
    EXPECT_EQ(m.rfind("Não foi possível abrir o banco de dados do MirvanoCore.\rA pasta /nao do banco de dados "
                      "/nao/existe/mirvano.fdb não existe.\rVerifique o caminho do banco na variável de ambiente "
                      "CAMINHOBANCOMIRVANO.\r\rDetalhe: ",
                      0),
              0u)
        << m;
    EXPECT_NE(m.find("No such file or directory"), std::string::npos) << m;
}

// A missing file in a folder that exists, named in a settings file: the cause in Portuguese, the
// file that sets the path, and the engine's English only as the detail.
TEST_F(InicioSemBancoTest, AMissingFileIsToldWithTheSettingThatNamesIt) {
    const auto pasta = std::filesystem::temp_directory_path() / ("inicio_ausente_" + std::to_string(::getpid()));
    // The folder has to exist, or the message would blame the folder as in the test above and not
    // the file.
    std::filesystem::create_directories(pasta);
    const std::string banco = (pasta / "mirvano.fdb").string();
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // start reads it.
    std::ofstream(pasta / "Mirvano.ini") << "[CONEXAO]\r\nCAMINHO=" << banco << "\r\n";
    setenv("MV_EXE_DIR", pasta.c_str(), 1);
    const std::string m = Erro();
    unsetenv("MV_EXE_DIR");
    std::filesystem::remove_all(pasta);
    EXPECT_EQ(m.rfind("Não foi possível abrir o banco de dados do MirvanoCore.\rO arquivo do banco de dados " + banco +
                          " não existe.\rVerifique o caminho do banco em " + (pasta / "Mirvano.ini").string() +
                          " (seção [CONEXAO], CAMINHO).\r\rDetalhe: ",
                      0),
              0u)
        << m;
    EXPECT_EQ(m.find("o usuário e a senha"), std::string::npos) << m;
}

// Only the path among the three variables: they go together, so the settings file's database
// opens, and the start says on the terminal and in a box that the variable was not used and which
// database opened from where.
TEST_F(InicioSemBancoTest, OnlyThePathSetSaysItWasNotUsedAndWhichDatabaseOpened) {
    mvtest::TestDatabase db;
    {
        // The inner block ends this connection before the start opens its own to the same
        // database.
        auto con = db.Connect();
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA DEMO')");
        con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME) values ('DEMO', 'DEMO')");
    }
    const auto pasta = std::filesystem::temp_directory_path() / ("inicio_demo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    std::ofstream(pasta / "Mirvano.ini") << "[CONEXAO]\r\nCAMINHO=" << db.Path() << "\r\nUSUARIO=SYSDBA\r\n";
    setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // A path other than the settings file's, so reaching LOJA DEMO proves that the variable was
    // passed over.
    setenv("CAMINHOBANCOMIRVANO", "/outro/banco.fdb", 1);
    TLinhaComando l;
    LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, l);
    plat::ScopedRecordingMessages caixas;
    testing::internal::CaptureStderr();
    // Keeps the exception's text, so the capture is ended and the folder removed before anything
    // is judged.
    std::string falha;
    try {
        IniciaSessaoMirvanoCore(l);
        AvisaVariaveisIncompletas();
    } catch (const std::exception& e) {
        falha = e.what();
    }
    const std::string terminal = testing::internal::GetCapturedStderr();
    unsetenv("MV_EXE_DIR");
    // Lets the start's connection go before db is destroyed; TSessao stays, as the branch is read
    // from it below.
    TConexao::ResetInstance();
    std::filesystem::remove_all(pasta);
    EXPECT_EQ(falha, "");
    EXPECT_EQ(TSessao::get().getFilialLogada().Nomeempresa, "LOJA DEMO");
    // The terminal gets the box's sentences in UTF-8 with line feeds; the box keeps the program's
    // own encoding and carriage returns.
    EXPECT_EQ(terminal, plat::Cp1252ToUtf8(
                            "A variável de ambiente CAMINHOBANCOMIRVANO não foi usada: CAMINHOBANCOMIRVANO, "
                            "USUARIOBANCOMIRVANO e SENHABANCOMIRVANO só valem juntas, e falta(m) USUARIOBANCOMIRVANO, "
                            "SENHABANCOMIRVANO.\nBanco de dados aberto: " + db.Path() + ", configurado em " +
                            (pasta / "Mirvano.ini").string() + " (seção [CONEXAO], CAMINHO).\n"));
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(caixas->shown[0].text, "A variável de ambiente CAMINHOBANCOMIRVANO não foi usada: CAMINHOBANCOMIRVANO, "
                                     "USUARIOBANCOMIRVANO e SENHABANCOMIRVANO só valem juntas, e falta(m) "
                                     "USUARIOBANCOMIRVANO, SENHABANCOMIRVANO.\rBanco de dados aberto: " + db.Path() +
                                         ", configurado em " + (pasta / "Mirvano.ini").string() +
                                         " (seção [CONEXAO], CAMINHO).");
}

// A configured file that is no database is told as such, with the file, and not as a path, user
// or password to check.
TEST_F(InicioSemBancoTest, AFileThatIsNoDatabaseIsToldAsSuch) {
    const auto arquivo = std::filesystem::temp_directory_path() / ("inicio_lixo_" + std::to_string(::getpid()) + ".fdb");
    // The file exists and is not empty, so only its content can be the cause reported.
    std::ofstream(arquivo) << std::string(20000, 'x');
    setenv("CAMINHOBANCOMIRVANO", arquivo.c_str(), 1);
    setenv("USUARIOBANCOMIRVANO", "SYSDBA", 1);
    setenv("SENHABANCOMIRVANO", "masterkey", 1);
    const std::string m = Erro();
    std::filesystem::remove(arquivo);
    EXPECT_EQ(m.rfind("Não foi possível abrir o banco de dados do MirvanoCore.\rO arquivo " + arquivo.string() +
                          " não é um banco de dados Firebird (ou está danificado).\r",
                      0),
              0u)
        << m;
    EXPECT_EQ(m.find("Verifique o caminho do banco ("), std::string::npos) << m;
    EXPECT_NE(m.find("\r\rDetalhe: "), std::string::npos) << m;
}

// The path is as wrong as in the first test, but with the other two variables unset it is the
// incomplete set that is told. This needs a start that finds no settings file, whose database
// would be opened instead.
TEST_F(InicioSemBancoTest, OnlyThePathSetNamesTheMissingVariablesAndTheSettingsFiles) {
    setenv("CAMINHOBANCOMIRVANO", "/nao/existe/mirvano.fdb", 1);
    const std::string m = Erro();
    EXPECT_EQ(m.rfind("Não foi possível abrir o banco de dados do MirvanoCore.", 0), 0u) << m;
    EXPECT_NE(m.find("CAMINHOBANCOMIRVANO definida(s), falta(m) USUARIOBANCOMIRVANO, SENHABANCOMIRVANO."),
              std::string::npos) << m;
    EXPECT_NE(m.find("Caminho.ini, Mirvano.ini ou MirvanoCheckout.ini"), std::string::npos) << m;
    // The database failure must be told as itself, not as a failed user lookup.
    EXPECT_EQ(m.find("Falha ao definir usuário logado."), std::string::npos) << m;
}

// SetUp has cleared all three variables, so the hint that they go together, meant for a partial
// set, must not appear.
TEST_F(InicioSemBancoTest, NothingSetSaysNoDatabaseIsConfigured) {
    const std::string m = Erro();
    EXPECT_NE(m.find("Nenhum banco foi configurado."), std::string::npos) << m;
    EXPECT_EQ(m.find("só valem juntas"), std::string::npos) << m;
}

} // namespace
