/*
 * Checks how the mail settings are written to and read from the [Email] section of an ini file:
 * encoding, defaults, file permissions and values that cannot be decoded. The fixture points
 * MV_EXE_DIR at a fresh folder before each test body runs. Stored keys are read directly as well
 * as through configmail::Le, so an error made alike in writing and reading would still show.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "core/funcoes.h"
#include "mail/configmail.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/text/text.h"

namespace {

class ConfigMailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs going on at the same time out of each other's
        // folder.
        pasta_ = std::filesystem::temp_directory_path() /
                 ("configmail_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("MV_EXE_DIR");
        std::filesystem::remove_all(pasta_);
    }
    // Reads the stored text without decoding it. The default "<nada>" tells a missing key from one
    // that is present but empty.
    std::string Le(const char* chave) { return plat::TIniFile(configmail::Arquivo()).ReadString("Email", chave, "<nada>"); }
    // Keeps the permission bits and drops the file type. A missing file gives 0, which cannot pass
    // for 0600.
    unsigned Modo() {
        struct stat st;
        return ::stat(configmail::Arquivo().c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
    std::filesystem::path pasta_;
};

} // namespace

// Login and password go encoded, trimmed; the file is its owner's; reading gives them back.
TEST_F(ConfigMailTest, GravaCodificadoSoParaODonoELeDeVolta) {
    TConfigMail c;
    c.NomeEmpresa = " Loja ";
    c.De = "loja@exemplo.com.br";
    c.ServidorSmtp = "smtp.exemplo.com.br";
    c.Porta = "587";
    // The outer blanks must be gone before encoding: the expected value below is built from the 19
    // characters between them.
    c.Usuario = " loja@exemplo.com.br ";
    c.Senha = "s3nh@ ";
    c.SSL = false;
    c.OpcaoEnvio = 0;
    configmail::Grava(configmail::Arquivo(), c);

    EXPECT_EQ(Modo(), 0600u);
    EXPECT_EQ(Le("NomeEmpresa"), "Loja");
    // Autenticado was not set above, so this S comes from its default.
    EXPECT_EQ(Le("Autenticado"), "S");
    EXPECT_EQ(Le("Criptografia"), "S");
    EXPECT_EQ(Le("Usuario"), GeraCodigos("loja@exemplo.com.br", 19));
    EXPECT_EQ(Le("Senha"), GeraCodigos("s3nh@", 5));
    EXPECT_EQ(Le("SSL"), "N");
    // Fixes the exact set of keys and their order in a newly written file.
    EXPECT_EQ(plat::TIniFile(configmail::Arquivo()).ReadSection("Email"),
              (std::vector<std::string>{"OpcaoEnvio", "NomeEmpresa", "De", "Servidor_smtp", "Porta", "Autenticado",
                                        "Criptografia", "Usuario", "Senha", "SSL"}));
    // Looks through the whole file, so the password may not appear in clear under another key
    // either.
    EXPECT_EQ(plat::Pos("s3nh@", plat::ReadFileBytes(configmail::Arquivo())), 0);

    TConfigMail lido;
    const TLeituraConfigMail r = configmail::Le(configmail::Arquivo(), lido);
    EXPECT_FALSE(r.gravadoSemCodificar);
    EXPECT_EQ(lido.Usuario, "loja@exemplo.com.br");
    EXPECT_EQ(lido.Senha, "s3nh@");
    EXPECT_EQ(lido.Porta, "587");
    EXPECT_FALSE(lido.SSL);
    EXPECT_TRUE(lido.Autenticado);

    // Without login both are emptied.
    c.Autenticado = false;
    // c still holds login and password, so the empty values below come from Autenticado being
    // false.
    configmail::Grava(configmail::Arquivo(), c);
    EXPECT_EQ(Le("Criptografia"), "N");
    EXPECT_EQ(Le("Usuario"), "");
    EXPECT_EQ(Le("Senha"), "");
}

// A file another program or a person wrote: its extra keys stay, its permissions are tightened.
TEST_F(ConfigMailTest, ArquivoExistenteMantemOutrasChavesEFicaDoDono) {
    plat::WriteFileBytes(configmail::Arquivo(), "[Email]\r\nAUTENTICASERVIDORHH=N\r\nUsuario=fulano\r\nSenha=x\r\n");
    ::chmod(configmail::Arquivo().c_str(), 0644);

    TConfigMail c;
    const TLeituraConfigMail r = configmail::Le(configmail::Arquivo(), c);
    EXPECT_TRUE(r.gravadoSemCodificar);  // no Criptografia: plain
    EXPECT_EQ(c.Usuario, "fulano");
    EXPECT_EQ(c.Senha, "x");
    // The file has no such key, so this and the following values are defaults.
    EXPECT_EQ(c.NomeEmpresa, "NOME DA EMPRESA");
    EXPECT_EQ(c.Porta, "25");
    EXPECT_TRUE(c.Autenticado);
    EXPECT_TRUE(c.SSL);
    EXPECT_EQ(c.OpcaoEnvio, 0);

    // Saves what was just read: the plain login becomes encoded and the mode goes from 0644 to
    // 0600.
    configmail::Grava(configmail::Arquivo(), c);
    EXPECT_EQ(Modo(), 0600u);
    EXPECT_EQ(Le("AUTENTICASERVIDORHH"), "N");
    EXPECT_EQ(Le("Usuario"), GeraCodigos("fulano", 6));
}

// Encoded values too short, or not decodable, leave what the caller had.
TEST_F(ConfigMailTest, CodificadoCurtoOuInvalidoMantemOValor) {
    plat::WriteFileBytes(configmail::Arquivo(), "[Email]\r\nCriptografia=S\r\nUsuario=12\r\nSenha=12a456\r\n");
    TConfigMail c;
    // Values unlike any default, so the checks below can tell an untouched field from a reset one.
    c.Usuario = "antes";
    c.Senha = "anterior";
    const TLeituraConfigMail r = configmail::Le(configmail::Arquivo(), c);
    // Login and password are reported separately, so a caller can tell which one was not read.
    EXPECT_FALSE(r.usuarioLido);
    EXPECT_FALSE(r.senhaLida);
    EXPECT_EQ(c.Usuario, "antes");
    EXPECT_EQ(c.Senha, "anterior");
}
