/*
 * Runs the start-up update against real files: a throwaway folder holds the executable, a second
 * one holds the candidate of the same name, and the tests check whether AtualizaVersaoInicial
 * swaps them. The choice depends on file times, so each candidate that has to be judged newer or
 * older gets a fixed date. The folder, the downgrade date and today reach the code as callbacks,
 * which lets a case replace just one of them. The last two tests bring in a database, first to
 * read the folder from VERSOESCAB and then to run IniciaOrvalen from the ini file to the launch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "pos-model/paramsecf.h"
#include "support/testdb.h"
#include "sync-host/start/versoes.h"

namespace fs = std::filesystem;

namespace {

// Owns one directory tree. The executable starts as "velho" dated 10 June 2026, 12:00, and no
// candidate exists until Candidato is called, so a case that skips that call tests an empty
// versions folder.
struct Pastas {
    fs::path raiz;
    fs::path programa;
    fs::path versoes;
    std::string exe;
    std::string candidato;
    Pastas() {
        // The process id separates parallel runs, and the object's address separates instances
        // alive at the same time.
        raiz = fs::temp_directory_path() / ("orvalen-start-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        programa = raiz / "programa";
        versoes = raiz / "versoes";
        fs::create_directories(programa);
        fs::create_directories(versoes);
        exe = (programa / "orvalen").string();
        candidato = (versoes / "orvalen").string();
        plat::WriteFileBytes(exe, "velho");
        // This mode differs from what a newly created file normally gets, so a replacement that
        // failed to carry it over would show in the permission check.
        fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        // The time goes on after the content, because writing the file would set it back to the
        // present.
        plat::SetFileAge(exe, plat::EncodeDateTime(2026, 6, 10, 12, 0, 0, 0));
    }
    ~Pastas() {
        // With an error code, remove_all reports a failure instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(raiz, ec);
    }
    void Candidato(TDateTime quando, const std::string& conteudo = "novo") {
        plat::WriteFileBytes(candidato, conteudo);
        plat::SetFileAge(candidato, quando);
    }
    // By default there is no downgrade date and today is 20 June 2026. The callbacks capture
    // copies, so a test may alter the returned value freely.
    TAmbienteAtualizacao Ambiente(TDateTime downgrade = TDateTime(), TDateTime hoje = plat::EncodeDate(2026, 6, 20)) {
        TAmbienteAtualizacao a;
        a.executavel = exe;
        std::string pasta = versoes.string();
        a.caminhoVersoes = [pasta] { return pasta; };
        a.dataDowngrade = [downgrade] { return downgrade; };
        a.hoje = [hoje] { return hoje; };
        return a;
    }
    std::string Guardado() const { return (programa / "VERSOES_OLD" / "OLD-orvalen").string(); }
};

// Must stay equal to the time the Pastas constructor gives the executable.
TDateTime Instalado() { return plat::EncodeDateTime(2026, 6, 10, 12, 0, 0, 0); }

} // namespace

TEST(AtualizaVersaoInicial, NewerCandidateIsInstalledWithItsTimeAndTheRunningBuildIsKept) {
    Pastas p;
    // An earlier kept build is already in place, which shows that it gets overwritten and does not
    // block the move.
    fs::create_directories(p.programa / "VERSOES_OLD");
    plat::WriteFileBytes(p.Guardado(), "mais velho");
    TDateTime novo = plat::EncodeDateTime(2026, 6, 11, 8, 30, 4, 0);
    p.Candidato(novo);
    ASSERT_TRUE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "novo");
    EXPECT_EQ(plat::ReadFileBytes(p.Guardado()), "velho");
    // Both sides go through TempoDos, so they are compared at its resolution and not as raw file
    // times.
    EXPECT_EQ(TAtlClienteBase::TempoDos(plat::FileAge(p.exe)), TAtlClienteBase::TempoDos(novo));
    EXPECT_EQ(fs::status(p.exe).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // No temporary copy is left beside the executable.
    int arquivos = 0;
    // The iterator does not descend, so the build kept inside VERSOES_OLD is not counted.
    for (auto& e : fs::directory_iterator(p.programa))
        if (e.is_regular_file()) ++arquivos;
    EXPECT_EQ(arquivos, 1);
    // Started again, the installed build finds the candidate's time and goes on.
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
}

TEST(AtualizaVersaoInicial, SameTimeWithinTwoSecondsChangesNothing) {
    Pastas p;
    // One second after the installed 12:00:00: later, yet still taken as the same build.
    p.Candidato(plat::EncodeDateTime(2026, 6, 10, 12, 0, 1, 0));
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "velho");
}

TEST(AtualizaVersaoInicial, OlderBuildOnlyWithinTwoWholeDaysOfTheDowngradeDate) {
    struct Caso {
        int dias;
        bool instala;
    } casos[] = {{-2, true}, {2, true}, {0, true}, {-3, false}, {3, false}};
    // The time of day is dropped before counting. From 20 June 17:45 to 23 June 00:00 only 2 days
    // and 6 hours pass, but the dates are 3 apart, so +3 is refused; 18 June is 2 dates back and
    // is accepted although more than 2 days have passed.
    for (const auto& c : casos) {
        Pastas p;
        p.Candidato(plat::EncodeDate(2026, 6, 1));
        TDateTime hoje = plat::EncodeDateTime(2026, 6, 20, 17, 45, 0, 0);
        TDateTime downgrade = plat::EncodeDate(2026, 6, 20 + c.dias);
        EXPECT_EQ(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente(downgrade, hoje)), c.instala) << c.dias;
        EXPECT_EQ(plat::ReadFileBytes(p.exe), c.instala ? "novo" : "velho") << c.dias;
    }
    // Without a downgrade date the older candidate is left alone.
    Pastas semData;
    semData.Candidato(plat::EncodeDate(2026, 6, 1));
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(semData.Ambiente(TDateTime())));
}

TEST(AtualizaVersaoInicial, NoFolderNoCandidateOrNoRegularFile) {
    Pastas p;
    TAmbienteAtualizacao semPasta = p.Ambiente();
    semPasta.caminhoVersoes = [] { return std::string(); };
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(semPasta));
    // With no versions folder the call ends before VERSOES_OLD is created; the next call shows
    // that a known folder creates it even when there is no candidate.
    EXPECT_FALSE(fs::exists(p.programa / "VERSOES_OLD"));

    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
    EXPECT_TRUE(fs::is_directory(p.programa / "VERSOES_OLD"));

    fs::create_directories(p.candidato);  // a folder of that name is no build
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
    fs::remove(p.candidato);
    fs::path alvo = p.raiz / "outro";
    plat::WriteFileBytes(alvo.string(), "ligado");
    // A symbolic link is not accepted as a build either, although its target is a regular file.
    fs::create_symlink(alvo, p.candidato);
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "velho");
}

TEST(AtualizaVersaoInicial, AFailingReplacementLeavesTheRunningExecutable) {
    Pastas p;
    // VERSOES_OLD taken by a file: the running build cannot be moved aside.
    plat::WriteFileBytes((p.programa / "VERSOES_OLD").string(), "");
    p.Candidato(plat::EncodeDateTime(2026, 6, 11, 8, 0, 0, 0));
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(p.Ambiente()));
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "velho");
    // The time is compared as well, since a file put back by copying could have the right content
    // and a new date.
    EXPECT_EQ(TAtlClienteBase::TempoDos(plat::FileAge(p.exe)), Instalado());
}

TEST(AtualizaVersaoInicial, AFailingDowngradeDateIsLoggedAndTheStartGoesOn) {
    Pastas p;
    // The candidate has to be older than the installed build, so that the decision turns on the
    // downgrade date and the throwing callback matters.
    p.Candidato(plat::EncodeDate(2026, 6, 1));
    TAmbienteAtualizacao a = p.Ambiente();
    a.dataDowngrade = []() -> TDateTime { throw plat::Exception("Falha ao buscar ParaDiv."); };
    EXPECT_FALSE(TAtlClienteBase::AtualizaVersaoInicial(a));
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "velho");
}

TEST(RetornaCaminhoVersoes, ReadsTheValidFolderAndOtherwiseNothingWithoutMessage) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    EXPECT_EQ(RetornaCaminhoVersoes(*con), "");  // empty table
    con->ExecuteDirect("INSERT INTO VERSOESCAB (CAMINHOVERSOES, CAMINHOVALIDO) VALUES ('C:\\Versoes', 0)");
    EXPECT_EQ(RetornaCaminhoVersoes(*con), "");
    con->ExecuteDirect("UPDATE VERSOESCAB SET CAMINHOVALIDO = 1");
    EXPECT_EQ(RetornaCaminhoVersoes(*con), "C:\\Versoes");
    // A database lacking the column, and then the whole table, must give an empty folder and not
    // an exception.
    con->ExecuteDirect("ALTER TABLE VERSOESCAB DROP CAMINHOVALIDO");
    EXPECT_EQ(RetornaCaminhoVersoes(*con), "");
    con->ExecuteDirect("DROP TABLE VERSOESCAB");
    EXPECT_EQ(RetornaCaminhoVersoes(*con), "");
    EXPECT_TRUE(msgs->shown.empty());
}

TEST(IniciaOrvalen, ANewerBuildIsStartedOnceWithoutArgumentsAndNoDatabaseMeansNoUpdate) {
    mvtest::TestDatabase db;
    Pastas p;
    {
        // This connection is released at the end of the block, before IniciaOrvalen opens its own
        // through the ini file.
        auto con = db.Connect();
        con->ExecuteDirect("INSERT INTO VERSOESCAB (CAMINHOVERSOES, CAMINHOVALIDO) VALUES ('" + p.versoes.string() + "', 1)");
    }
    p.Candidato(plat::EncodeDateTime(2026, 6, 11, 8, 0, 0, 0));
    std::string anterior = std::getenv("MV_EXE_DIR") ? std::getenv("MV_EXE_DIR") : "";
    ::setenv("MV_EXE_DIR", p.programa.c_str(), 1);
    plat::WriteFileBytes((p.programa / "MirvanoECF.Ini").string(), "[CONEXAO]\r\nCAMINHO=" + db.Path() + "\r\n");
    // Parameters and shared connection are process-wide, so whatever an earlier test left is
    // dropped before the new ini file is read.
    DefineParamsEcf(nullptr);
    TConexao::ResetInstance();
    plat::ScopedRecordingMessages msgs;
    TAmbienteAtualizacao a;
    // Only the executable is given; the versions folder has to come from the VERSOESCAB row.
    a.executavel = p.exe;
    std::vector<std::string> iniciados;
    // Records the path instead of starting a process.
    auto lancador = [&](const std::string& e) { iniciados.push_back(e); };
    std::unique_ptr<plat::db::Connection> con;
    EXPECT_TRUE(IniciaOrvalen(con, a, lancador));
    EXPECT_EQ(VersaoSistema, "v.29.06ro0(RL)");
    EXPECT_EQ(iniciados, std::vector<std::string>{p.exe});
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "novo");
    // The shared holder is reset first, so it does not outlive the connection released next.
    TConexao::ResetInstance();
    con.reset();

    // An unreachable database: no update, the window goes on.
    p.Candidato(plat::EncodeDateTime(2026, 6, 12, 8, 0, 0, 0), "mais novo");
    // The 12 June candidate is newer than the installed 11 June build, so only the unreachable
    // database can explain that nothing is updated.
    plat::WriteFileBytes((p.programa / "MirvanoECF.Ini").string(), "[CONEXAO]\r\nCAMINHO=" + p.raiz.string() + "/nada.fdb\r\n");
    DefineParamsEcf(nullptr);
    EXPECT_FALSE(IniciaOrvalen(con, a, lancador));
    EXPECT_EQ(iniciados.size(), 1u);
    EXPECT_EQ(plat::ReadFileBytes(p.exe), "novo");
    EXPECT_TRUE(msgs->shown.empty());
    DefineParamsEcf(nullptr);
    TConexao::ResetInstance();
    if (anterior.empty()) ::unsetenv("MV_EXE_DIR");
    else ::setenv("MV_EXE_DIR", anterior.c_str(), 1);
}
