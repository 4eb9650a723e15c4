/*
 * Loads and saves the e-mail settings kept in one section of an INI file. Le fills the caller's
 * structure and reports how the login and password were found, decoding them when the file marks
 * them as encoded. Grava restricts access to the file first, then writes the settings with that
 * mark and the two values in agreement.
 */
#include "mail/configmail.h"

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

const char* const kSecao = "Email";

// A stored encoded value: three digits per character; anything shorter than a character's
// worth, or not decodable, leaves the caller's value.
bool Decodifica(const std::string& armazenado, std::string& valor) {
    if (armazenado.size() <= 2) return false;
    try {
        // Integer division gives the character count: 6 digits ask for 2 characters. The
        // assignment happens only after the conversion returns, so an exception leaves the
        // caller's value as it was.
        valor = ConverteCodigos(armazenado, static_cast<int>(armazenado.size() / 3));
        return true;
    } catch (const plat::Exception&) {
        return false;
    }
}

std::string Codifica(const std::string& valor) {
    // Spaces at either end are dropped before encoding, from a password too.
    const std::string t = plat::Trim(valor);
    return GeraCodigos(t, static_cast<int>(t.size()));
}

} // namespace

namespace configmail {

std::string Arquivo() { return plat::BesideExe("ConfigMail.ini"); }

bool Existe() { return plat::FileExists(Arquivo()); }

TLeituraConfigMail Le(const std::string& arquivo, TConfigMail& c) {
    // Supplies the fallbacks, so a missing key resets its field to the default instead of keeping
    // what the caller had in it.
    const TConfigMail padrao;
    const plat::TIniFile ini(arquivo);
    c.NomeEmpresa = ini.ReadString(kSecao, "NomeEmpresa", padrao.NomeEmpresa);
    c.De = ini.ReadString(kSecao, "De", padrao.De);
    c.ServidorSmtp = ini.ReadString(kSecao, "Servidor_smtp", padrao.ServidorSmtp);
    c.Porta = ini.ReadString(kSecao, "Porta", padrao.Porta);
    // A missing key counts as "S". Any other text, even a lowercase "s", reads as false.
    c.Autenticado = ini.ReadString(kSecao, "Autenticado", "S") == "S";
    c.SSL = ini.ReadString(kSecao, "SSL", "S") == "S";
    c.OpcaoEnvio = ini.ReadInteger(kSecao, "OpcaoEnvio", padrao.OpcaoEnvio);

    TLeituraConfigMail r;
    const std::string usuario = ini.ReadString(kSecao, "Usuario", padrao.Usuario);
    const std::string senha = ini.ReadString(kSecao, "Senha", padrao.Senha);
    // A missing mark counts as "N". Grava also writes "N" when there is no authentication, so
    // reading such a file back sets gravadoSemCodificar with both values empty.
    if (ini.ReadString(kSecao, "Criptografia", "N") != "S") {
        c.Usuario = usuario;
        c.Senha = senha;
        r.gravadoSemCodificar = true;
    } else {
        r.usuarioLido = Decodifica(usuario, c.Usuario);
        r.senhaLida = Decodifica(senha, c.Senha);
    }
    return r;
}

void Grava(const std::string& arquivo, const TConfigMail& c) {
    // Before the first key: the encoded password must never sit in a file others can read.
    plat::RestrictToOwner(arquivo);
    plat::TIniFile ini(arquivo);
    ini.WriteString(kSecao, "OpcaoEnvio", plat::IntToStr(c.OpcaoEnvio));
    ini.WriteString(kSecao, "NomeEmpresa", plat::Trim(c.NomeEmpresa));
    ini.WriteString(kSecao, "De", plat::Trim(c.De));
    ini.WriteString(kSecao, "Servidor_smtp", plat::Trim(c.ServidorSmtp));
    ini.WriteString(kSecao, "Porta", plat::Trim(c.Porta));
    if (c.Autenticado) {
        // The mark and the values change together: with "N" beside encoded digits, Le would hand
        // the digits over as the login.
        ini.WriteString(kSecao, "Autenticado", "S");
        ini.WriteString(kSecao, "Criptografia", "S");
        ini.WriteString(kSecao, "Usuario", Codifica(c.Usuario));
        ini.WriteString(kSecao, "Senha", Codifica(c.Senha));
    } else {
        ini.WriteString(kSecao, "Autenticado", "N");
        ini.WriteString(kSecao, "Criptografia", "N");
        // Overwrites any login and password left from an earlier save.
        ini.WriteString(kSecao, "Usuario", "");
        ini.WriteString(kSecao, "Senha", "");
    }
    ini.WriteString(kSecao, "SSL", c.SSL ? "S" : "N");
}

} // namespace configmail
