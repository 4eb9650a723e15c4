// An open failure is told by its cause, read from the engine's status codes, with what to do.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/db/db.h"
#include "platform/db/falhaabertura.h"
#include "support/testdb.h"

namespace {

using plat::db::DbError;
using plat::db::DescreveFalhaAbertura;
using plat::db::TCausaFalhaAbertura;

// Sets or clears the file's immutable flag; false where the file system or the user cannot.
bool Imutavel(const std::string& arquivo, bool ligado) {
    // Read-only access is enough to change the flags through ioctl, and it is the mode that still
    // works for clearing: a file already immutable refuses to be opened for writing.
    const int fd = ::open(arquivo.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first because FS_IOC_SETFLAGS replaces the whole set; only the
    // immutable bit may change. A failed read leaves ok false, and nothing is written.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = ligado ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Each test works in a temporary folder of its own, created before it and deleted with its
// contents after it, whether the checks passed or not.
class FalhaAberturaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests of one process
        // reuse the same name in turn, so each relies on the TearDown before it having emptied the
        // folder.
        pasta_ = std::filesystem::temp_directory_path() / ("falhaabertura_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
    }
    void TearDown() override { std::filesystem::remove_all(pasta_); }
    // What opening `arquivo` with the embedded engine raises, told.
    plat::db::TFalhaAbertura Abre(const std::string& arquivo) {
        plat::db::TConnectionParams p;
        p.database = arquivo;
        // The constructor is what opens the database, so the connection needs no use. The
        // exception is described inside the handler, while it is still alive.
        try {
            plat::db::Connection c(p);
        } catch (const std::exception& e) {
            return DescreveFalhaAbertura(e, arquivo);
        }
        // Reached only when the open succeeded. The failure is recorded without stopping the test,
        // and the caller goes on with a value-initialised result.
        ADD_FAILURE() << arquivo << " opened";
        return {};
    }
    std::filesystem::path pasta_;
};

// The engine's own failures, on real files.
TEST_F(FalhaAberturaTest, TheEnginesFailuresOnRealFiles) {
    const std::string lixo = (pasta_ / "lixo.fdb").string();
    // The temporary stream closes at the end of the statement, so the 20000 bytes are on disk
    // before the engine opens the file.
    std::ofstream(lixo) << std::string(20000, 'x');
    const std::string vazio = (pasta_ / "vazio.fdb").string();
    // Creates a file of zero bytes. The call to flush matters to the parser: without it the
    // statement would declare a variable named vazio, which clashes with the string above.
    std::ofstream(vazio).flush();
    const std::string ausente = (pasta_ / "ausente.fdb").string();
    // A file with foreign content and an empty one must end in the same cause and the same
    // sentence.
    for (const std::string& arquivo : {lixo, vazio}) {
        const auto f = Abre(arquivo);
        EXPECT_EQ(f.causa, TCausaFalhaAbertura::NaoEBanco) << arquivo;
        // The carriage return splits the sentence in two: what is wrong before it, what to do
        // after it.
        EXPECT_EQ(f.texto, "O arquivo " + arquivo + " não é um banco de dados Firebird (ou está danificado).\rVerifique "
                           "se o caminho configurado aponta para o banco de dados e não para outro arquivo.");
        EXPECT_NE(f.detalhe.find(arquivo), std::string::npos) << f.detalhe;
    }
    const auto f = Abre(ausente);
    EXPECT_EQ(f.causa, TCausaFalhaAbertura::NaoEncontrado);
    EXPECT_EQ(f.texto, "O arquivo do banco de dados " + ausente + " não existe.");
    EXPECT_NE(f.detalhe.find("No such file or directory"), std::string::npos) << f.detalhe;
    // Two levels are missing here, nao and existe inside it. The text must name the outermost
    // missing one, pasta_/nao, and not the file's direct parent.
    const std::string semPasta = (pasta_ / "nao" / "existe" / "demo.fdb").string();
    const auto p = Abre(semPasta);
    EXPECT_EQ(p.causa, TCausaFalhaAbertura::NaoEncontrado);
    EXPECT_EQ(p.texto, "A pasta " + (pasta_ / "nao").string() + " do banco de dados " + semPasta + " não existe.");
    EXPECT_NE(p.detalhe.find("No such file or directory"), std::string::npos) << p.detalhe;
}

// A database file the user may read but not write: the engine opens none for writing, and the
// clerk is told the file is read-only and how to mend it.
TEST_F(FalhaAberturaTest, AReadOnlyDatabaseFileIsToldAsSuch) {
    const std::string banco = (pasta_ / "somenteleitura.fdb").string();
    {
        // The copy is made after the model is released, and it stays in pasta_ when the model goes
        // out of scope.
        mvtest::TestDatabase modelo;
        modelo.ReleaseForOtherProcesses();
        std::filesystem::copy_file(modelo.Path(), banco);
    }
    // With no options given, permissions replaces the whole mode, leaving 0440: owner and group
    // read, nobody writes.
    std::filesystem::permissions(banco, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    // Root writes to any file whose mode forbids it, not to an immutable one.
    const bool imutavel = ::geteuid() == 0 && Imutavel(banco, true);
    // The flag is tried for root alone; other users are already stopped by the mode. Where root
    // cannot set it (a file system without the flag, a container without the capability) the open
    // would succeed, so the test is skipped.
    if (::geteuid() == 0 && !imutavel) GTEST_SKIP() << "root writes to read-only files";
    const auto f = Abre(banco);
    // Cleared right after the attempt: not even root can delete an immutable file, so remove_all
    // in TearDown would throw and leave the folder behind.
    if (imutavel) Imutavel(banco, false);
    EXPECT_EQ(f.causa, TCausaFalhaAbertura::SomenteLeitura) << f.detalhe;
    EXPECT_EQ(f.texto, "O arquivo do banco de dados " + banco + " é somente leitura: este programa não pode gravar "
                       "nele.\rDê ao usuário deste programa permissão de gravação nesse arquivo.");
    EXPECT_NE(f.detalhe.find("read-write"), std::string::npos) << f.detalhe;
}

// The status vectors of failures a test cannot cause on its own machine (another process holding
// the database, a user without permission), as the engine reports them.
TEST_F(FalhaAberturaTest, TheCauseComesFromTheStatusCodes) {
    const std::string banco = (pasta_ / "demo.fdb").string();
    // The file exists during the whole test, yet the ENOENT case on this same path must still give
    // NaoEncontrado: the error decides the cause, not a look at the disk.
    std::ofstream(banco) << std::string(8192, '\0');
    const std::string pastaFechada = "/nao/existe";
    struct Caso {
        // Codes alone do not settle every case: the two "open" failures on banco carry the same
        // pair of codes and differ in message and errno, EACCES for SemPermissao and ENOENT for
        // NaoEncontrado.
        DbError erro;
        TCausaFalhaAbertura causa;
        // Left empty where only the cause is checked and the sentence is not compared.
        std::string texto;
        std::string outroBanco = {};  // a server's, in place of the local file
    } casos[] = {
        {DbError("I/O error during \"lock\" operation for file \"" + banco +
                     "\"\nDatabase already opened with engine instance, incompatible with current",
                 {335544344, 335545107}, -902, {"lock", banco}),
         TCausaFalhaAbertura::EmUso,
         "O banco de dados " + banco + " está em uso por outro programa.\rFeche o outro programa que o usa (outra "
         "cópia deste programa, outro programa do sistema, uma ferramenta de banco de dados ou o servidor Firebird) "
         "e tente de novo."},
        {DbError("lock time-out on wait transaction\nobject " + banco + " is in use", {335544510, 335544453}, -901,
                 {banco}),
         TCausaFalhaAbertura::EmUso, ""},
        {DbError("I/O error during \"open\" operation for file \"" + banco + "\"\nPermission denied",
                 {335544344, 335544734}, -902, {"open", banco}, EACCES),
         TCausaFalhaAbertura::SemPermissao,
         "Sem permissão de leitura e gravação no arquivo " + banco + ".\rDê ao usuário deste programa permissão de "
         "leitura e gravação nesse arquivo."},
        {DbError("operating system directive access failed\nPermission denied\n" + pasta_.string() + "/",
                 {335544373, 335544382}, -902, {"access", pasta_.string() + "/"}, EACCES),
         TCausaFalhaAbertura::SemPermissao,
         "Sem permissão de acesso à pasta " + pasta_.string() + "/.\rDê ao usuário deste programa permissão de "
         "leitura e gravação nessa pasta."},
        {DbError("file " + banco + " is not a valid database", {335544323}, -902, {banco}),
         TCausaFalhaAbertura::NaoEBanco, ""},
        {DbError("I/O error during \"open\" operation\nNo such file or directory", {335544344, 335544734}, -902,
                 {"open", banco}, ENOENT),
         TCausaFalhaAbertura::NaoEncontrado, ""},
        {DbError("I/O error during \"open\" operation for file \"/nao/existe/x.fdb\"\nNo such file or directory",
                 {335544344, 335544734}, -902, {"open", "/nao/existe/x.fdb"}, ENOENT),
         TCausaFalhaAbertura::NaoEncontrado, "O arquivo do banco de dados dbserver:/nao/existe/x.fdb não existe.",
         "dbserver:/nao/existe/x.fdb"},
        {DbError("Your user name and password are not defined", {335544472}, -902), TCausaFalhaAbertura::Acesso, ""},
        {DbError("Unable to complete network request to host", {335544721, 335544722}, -902),
         TCausaFalhaAbertura::Servidor, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.erro.what());
        // The path passed here is the one the text must show: the server case expects
        // dbserver:/nao/existe/x.fdb, although the engine's message has the path without the host.
        const auto f = DescreveFalhaAbertura(c.erro, c.outroBanco.empty() ? banco : c.outroBanco);
        EXPECT_EQ(f.causa, c.causa);
        if (!c.texto.empty()) {
            EXPECT_EQ(f.texto, c.texto);
        }
        // Whatever the cause, the engine's message must come through unchanged beside the
        // translated text.
        EXPECT_EQ(f.detalhe, c.erro.what());
    }
    // Not the engine's: no cause read into it.
    EXPECT_EQ(DescreveFalhaAbertura(std::runtime_error("x"), banco).causa, TCausaFalhaAbertura::Outra);
}

} // namespace
