/*
 * Builds the text a signer run depends on: work-file names, their full paths and the command line.
 * The name functions return a bare file name, NaPasta turns it into a local path, and LinhaComando
 * or LinhaAssina quotes that path into the line to run. The functions keep no state of their own.
 */
#include "nfe/sending/assinador.h"

#include "platform/os/paths.h"

namespace assinador {

std::string XmlNFe(const std::string& n) { return "XML_NFE" + n + ".XML"; }
std::string NFeAssinada(const std::string& n) { return "NFE_ASSINADA" + n + ".XML"; }
std::string XmlLote(const std::string& n) { return "XML_LOTE" + n + ".XML"; }
std::string RetEnvio(const std::string& n) { return "RetEnvio" + n + ".xml"; }
std::string ConsLote(const std::string& n) { return "ConsLote" + n + ".xml"; }
std::string RetStatus(const std::string& n) { return "RetStatus" + n + ".xml"; }
std::string ConsSitWs(const std::string& n) { return "ConsSitWs" + n + ".xml"; }
std::string RetSitWs(const std::string& n) { return "RetSitWs" + n + ".xml"; }
std::string Consulta(const std::string& stamp) { return "Consulta" + stamp + ".xml"; }
std::string RetConsulta(const std::string& key) { return "RetConsulta" + key + ".xml"; }

// With a folder that maps to /dados/nfe, the name XML_NFE12.XML gives /dados/nfe/XML_NFE12.XML,
// whether or not the folder already ends in a delimiter.
std::string NaPasta(const std::string& diretorioXml, const std::string& arquivo) {
    return plat::IncludeTrailingPathDelimiter(plat::MapWindowsPath(diretorioXml)) + arquivo;
}

std::string Programa(const char* nome) { return plat::BesideExe(nome); }

std::string UfVersao(const std::string& cUF, const std::string& versao) { return cUF + ";" + versao; }

namespace {
// Quoting keeps a path with spaces as one argument.
std::string Aspas(const std::string& s) { return "\"" + s + "\""; }
} // namespace

std::string LinhaComando(const std::string& programa, const std::string& verbo,
                         const std::vector<std::string>& argumentos) {
    std::string linha = Aspas(programa) + " " + verbo;
    // An empty argument still goes out as a pair of quotes, so the ones after it keep their
    // position.
    for (const auto& a : argumentos) linha += " " + Aspas(a);
    return linha;
}

std::string LinhaAssina(const std::string& programa, const std::string& entrada, const std::string& saida) {
    return Aspas(programa) + " " + kAssina + " " + kTagAssinatura + " " + Aspas(entrada) + " " + Aspas(saida);
}

} // namespace assinador
