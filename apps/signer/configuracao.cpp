/*
 * Reads the signer's settings from section [NFe] of an ini file and turns its folder and file
 * names into local paths. LeConfiguracao copies the texts as the ini reader gives them, with an
 * empty string as the default. The paths are worked out later, on each call of ArquivoCertificado,
 * ArquivoCAResolvido or PastaNotas, so a field changed after the reading shows in the next call.
 */
#include "configuracao.h"

#include "nfe/sending/assinador.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"

namespace assinatura {

namespace {

// A name inside the folder, unless it is a path of its own (absolute, a drive or a network path).
std::string Em(const std::string& pasta, const std::string& nome) {
    // An empty name stays empty instead of becoming the folder: an empty arquivoCA has to reach
    // the connection as empty, which selects the system's CAs.
    if (nome.empty()) return "";
    // "C:\lojas\a.pfx" has ':' as its second character and is mapped by itself; "a.pfx" is put
    // inside pasta.
    const bool proprio = nome.front() == '/' || nome.front() == '\\' || (nome.size() > 1 && nome[1] == ':');
    return proprio ? plat::MapWindowsPath(nome) : plat::IncludeTrailingPathDelimiter(pasta) + nome;
}

} // namespace

Configuracao LeConfiguracao() { return LeConfiguracao(plat::BesideExe(assinador::kIniNFe)); }

Configuracao LeConfiguracao(const std::string& arquivo) {
    plat::TIniFile ini(arquivo);
    const char* s = "NFe";
    Configuracao c;
    c.TipoAmbiente = ini.ReadString(s, "TipoAmbiente", "");
    c.pastaNFE = ini.ReadString(s, "pastaNFE", "");
    c.PortalFiscal = ini.ReadString(s, "PortalFiscal", "");
    c.StatusVersaoXML = ini.ReadString(s, "StatusVersaoXML", "");
    c.EnviaVersaoXML = ini.ReadString(s, "EnviaVersaoXML", "");
    c.ResultadoVersaoXML = ini.ReadString(s, "ResultadoVersaoXML", "");
    c.EnvioSincrono = ini.ReadString(s, "EnvioSincrono", "");
    c.StatusURL = ini.ReadString(s, "StatusURL", "");
    c.EnviaURL = ini.ReadString(s, "EnviaURL", "");
    c.ResultadoURL = ini.ReadString(s, "ResultadoURL", "");
    c.NumeroLote = ini.ReadString(s, "NumeroLote", "");
    c.nomeCertificado = ini.ReadString(s, "nomeCertificado", "");
    c.senhaCertificado = ini.ReadString(s, "senhaCertificado", "");
    c.pastaCertificados = ini.ReadString(s, "pastaCertificados", "");
    c.arquivoCA = ini.ReadString(s, "arquivoCA", "");
    c.intervaloResultado = ini.ReadInteger(s, "intervaloResultado", 2000);
    // A negative wait counts as no wait; the default is 2000.
    if (c.intervaloResultado < 0) c.intervaloResultado = 0;
    return c;
}

std::string Configuracao::ArquivoCertificado() const {
    const std::string pasta =
        pastaCertificados.empty() ? plat::BesideExe("Certificados") : plat::MapWindowsPath(pastaCertificados);
    return Em(pasta, nomeCertificado);
}

std::string Configuracao::ArquivoCAResolvido() const {
    const std::string pasta =
        pastaCertificados.empty() ? plat::BesideExe("Certificados") : plat::MapWindowsPath(pastaCertificados);
    return Em(pasta, arquivoCA);
}

std::string Configuracao::PastaNotas() const { return plat::MapWindowsPath(pastaNFE); }

} // namespace assinatura
