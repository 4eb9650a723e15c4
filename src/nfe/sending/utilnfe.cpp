/*
 * Gathers lookups and small services for the sending code: parameter columns, paths beside the
 * executable, checks on XML texts and the progress window. The parameter readers go through
 * RetornaValorCampo, which checks the names it puts into the SQL. The progress functions share one
 * factory and one window, both static to this unit; the factory has to be set before
 * MostrarProgressoNFSe can create anything.
 */
#include "nfe/sending/utilnfe.h"

#include <cctype>
#include <exception>

#include "nfe/sending/assinador.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "platform/xml/leitura.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// Accepts letters, digits, "_" and "$", with no digit in front: "PARANFE" passes, while "1LOG",
// "A.B" and an empty name fail. The unsigned char matters because the cctype functions are
// undefined for negative values.
bool Identificador(const std::string& nome) {
    if (nome.empty() || std::isdigit(static_cast<unsigned char>(nome[0]))) return false;
    for (unsigned char c : nome)
        if (!std::isalnum(c) && c != '_' && c != '$') return false;
    return true;
}

// Table and column names cannot be bound as parameters, so they are checked here before they are
// joined to the statement.
void ExigeIdentificador(const std::string& nome) {
    if (!Identificador(nome)) throw plat::Exception("Nome de tabela ou campo inválido: " + nome);
}

FabricaProgressoNFSe gFabrica = nullptr;
// Owns the window; null means that none is open, and the functions below test for that.
std::unique_ptr<IProgressoNFSe> gProgresso;

} // namespace

void RetornaValorCampo(plat::db::Connection& conexao, const std::string& tabela, const std::string& campo,
                       std::string& valor, const std::string& valorChave, const std::string& campoChave) {
    ExigeIdentificador(tabela);
    ExigeIdentificador(campo);
    std::string sql = " SELECT " + campo + " FROM " + tabela;
    if (!campoChave.empty()) {
        ExigeIdentificador(campoChave);
        sql += " WHERE " + campoChave + " = :VALORCHAVE";
    }
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    if (!campoChave.empty()) q.ParamByName("VALORCHAVE").AsString(valorChave);
    q.Open();
    // The output is assigned only after the query has opened, so an error leaves the caller's text
    // unchanged.
    valor = q.Eof() ? std::string() : q.Fields(0).AsString();
}

void RetornaLogNFe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& ligado) {
    RetornaValorCampo(conexao, "PARANFE", "LOG", ligado, codEmpresa, "CODEMPRESA");
}

void RetornaPrefeituraNFSe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& prefeitura) {
    std::string valor;
    RetornaValorCampo(conexao, "PARANFSE", "PREFEITURA", valor, codEmpresa, "CODEMPRESA");
    // The conversion runs before the assignment, so a text that is no number raises with
    // prefeitura untouched. For example, "4" gives "MOC", and "9" keeps what the caller passed in.
    switch (plat::StrToInt(valor)) {
    case 0: prefeitura = "BH"; break;
    case 1: prefeitura = "SP"; break;
    case 2: prefeitura = "RJ"; break;
    case 3: prefeitura = "Campinas"; break;
    case 4: prefeitura = "MOC"; break;
    case 5: prefeitura = "NL"; break;
    default: break;
    }
}

void RetornaDiretorioExecutavel(std::string& pasta) { pasta = plat::IncludeTrailingPathDelimiter(plat::ExeDir()); }

void RetornaArquivoIniNFSe(std::string& arquivo) {
    RetornaDiretorioExecutavel(arquivo);
    // Plain concatenation works because RetornaDiretorioExecutavel leaves the trailing delimiter
    // on the folder.
    arquivo += assinador::kIniNFSe;
}

void RetornaDiretorioXSDNFSe(std::string& pasta) {
    RetornaDiretorioExecutavel(pasta);
    pasta += "nfse_xsd";
}

void ExcluirArquivo(const std::string& arquivo) {
    // The test and the deletion must use the same mapped path, as callers may pass a Windows-style
    // one.
    const std::string caminho = plat::MapWindowsPath(arquivo);
    if (plat::FileExists(caminho)) plat::DeleteFile(caminho);
}

void DefineFabricaProgressoNFSe(FabricaProgressoNFSe fabrica) { gFabrica = fabrica; }

void MostrarProgressoNFSe() {
    // An existing window is reused, which lets this call also bring back one hidden by
    // EsconderProgressoNFSe. Without a factory the pointer stays null and nothing is shown.
    if (!gProgresso && gFabrica) gProgresso = gFabrica();
    if (gProgresso) gProgresso->Mostrar();
}

void AtualizarProgressoNFSe(const std::string& texto) {
    if (gProgresso) gProgresso->AtualizarMensagem(texto);
}

void FecharProgressoNFSe() { gProgresso.reset(); }

bool EsconderProgressoNFSe() {
    if (!gProgresso) return false;
    gProgresso->Esconder();
    return true;
}

std::string FilialLogadaOu(const std::string& codEmpresa) {
    try {
        return TSessao::getInstancia().getFilialLogada().Codempresa;
    } catch (const std::exception&) {
        // A failure to get the session or its branch, when raised as a std::exception, counts as
        // no logged branch.
        return codEmpresa;
    }
}

// Tries the sources in order: a configured " 3.10 " returns "3.10" without parsing anything; a
// blank one falls to the versao of infNFe; a missing or blank attribute, or a text that does not
// parse, ends in "4.00".
std::string VersaoNfeProc(const std::string& configurada, const std::string& assinada) {
    const std::string versao = plat::Trim(configurada);
    if (!versao.empty()) return versao;
    // The signed note is read by the documents' reader: its infNFe's version, whatever its prefix.
    try {
        const auto doc = plat::xml::LeDocumento(assinada);
        if (plat::TXMLNode* inf = plat::xml::Primeiro(doc->DocumentElement(), "infNFe"))
            if (inf->HasAttribute("versao") && !plat::Trim(inf->Attribute("versao")).empty())
                return plat::Trim(inf->Attribute("versao"));
    } catch (const plat::EXMLDocError&) {
    }
    return "4.00";
}

bool TemGrupoDeProtocolo(const std::string& documento) {
    try {
        const auto doc = plat::xml::LeDocumento(documento);
        return plat::xml::Primeiro(doc->DocumentElement(), "protNFe") != nullptr;
    } catch (const plat::EXMLDocError&) {
        return false;
    }
}

// Looks at the root element only, by its name without prefix. An nfeProc that wraps a protNFe is
// therefore false here but true in TemGrupoDeProtocolo.
bool EGrupoDeProtocolo(const std::string& texto) {
    try {
        const auto doc = plat::xml::LeDocumento(texto);
        return doc->DocumentElement() && doc->DocumentElement()->LocalName() == "protNFe";
    } catch (const plat::EXMLDocError&) {
        return false;
    }
}
