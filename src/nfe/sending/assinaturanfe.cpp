// Signing through the signer program, schema validation of the signed document and the signer's
// settings file.
#include <exception>
#include <filesystem>

#include "core/funcoes.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/contingenciasvc.h"
#include "nfe/sending/emissaonfe.h"
#include "nfe/sending/executarprocesso.h"
#include "nfe/sending/log.h"
#include "nfe/sending/msgerronfe.h"
#include "nfe/sending/nfecert.h"
#include "nfe/sending/utilnfe.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "platform/xml/schema.h"
#include "records/parametros.h"
#include "records/sessao.h"

#include <sys/stat.h>

namespace {

// Company settings from PARANFE, held as text. existe is set only when the company has a row,
// which tells missing settings from blank ones.
struct ParanfeAssinador {
    std::string TipoAmbiente, UFWS, DiretorioXSD, DiretorioXML, PortalFiscal, VersaoLayout, VersaoDadosCabecXML,
        VersaoEnviLoteXML, VersaoProcLoteXML, UsaEnvioSincrono, ExibirSenhaCertificado, Log;
    bool existe = false;
};

ParanfeAssinador LeParanfeAssinador(plat::db::Connection& conexao, const std::string& codEmpresa) {
    ParanfeAssinador p;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT * FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return p;
    // A column this database does not have and a NULL both read as empty text. Together with
    // SELECT * this lets the settings load even where a column is absent; naming the columns in
    // the statement would make it fail there.
    auto campo = [&q](const char* nome) {
        plat::db::Field* f = q.FindField(nome);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    p.existe = true;
    p.TipoAmbiente = campo("TIPOAMBIENTE");
    p.UFWS = campo("UFWS");
    p.DiretorioXSD = campo("DIRETORIOXSD");
    p.DiretorioXML = campo("DIRETORIOXML");
    p.PortalFiscal = campo("PORTALFISCAL");
    p.VersaoLayout = campo("VERSAOLAYOUT");
    p.VersaoDadosCabecXML = campo("VERSAODADOSCABECXML");
    p.VersaoEnviLoteXML = campo("VERSAOENVILOTEXML");
    p.VersaoProcLoteXML = campo("VERSAOPROCLOTEXML");
    p.UsaEnvioSincrono = campo("USAENVIOSINCRONO");
    p.ExibirSenhaCertificado = campo("EXIBIRSENHACERTIFICADO");
    p.Log = campo("LOG");
    return p;
}

// Schema file names for one kind of document and one version, in ORDEM order. Both callers keep
// that order: FGravaIniAssinador when joining the names, FValidarXML when loading the set. No
// match gives an empty list.
std::vector<std::string> ArquivosXSD(plat::db::Connection& conexao, const std::string& tipo,
                                     const std::string& versao) {
    std::vector<std::string> nomes;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT NOMEARQUIVO FROM PARANFEXSD WHERE TIPOARQUIVO = :TIPO AND VERSAOXML = :VERSAO ORDER BY ORDEM");
    q.ParamByName("TIPO").AsString(tipo);
    q.ParamByName("VERSAO").AsString(versao);
    q.Open();
    for (; !q.Eof(); q.Next()) nomes.push_back(q.FieldByName("NOMEARQUIVO").AsString());
    return nomes;
}

} // namespace

std::string TClassGerarXmlNfe::RetornaVersaoMSXML() {
    // The validator is libxml2's, always present; the text names it for the log line.
    return "libxml2";
}

// Besides filling url, each call leaves its result in Configuracao().URLWebService, even an empty
// one when no row matches. After several calls the last one stands there: FGravaIniAssinador ends
// with the address of type 3.
void TClassGerarXmlNfe::FRetornaURLWebService(plat::db::Connection& conexao, const std::string& ufws,
                                              std::string& url, const std::string& versao,
                                              const std::string& ambiente, const std::string& tipoWs) {
    url.clear();
    plat::db::Query q(conexao);
    q.SetSQL("SELECT URLWS FROM PARANFEWS WHERE UFWS = :UFWS AND TIPOWS = :TIPOWS AND TIPOAMB = :TIPOAMB AND "
             "VERSAOXML = :VERSAOXML");
    q.ParamByName("UFWS").AsString(ufws);
    q.ParamByName("TIPOWS").AsString(tipoWs);
    q.ParamByName("TIPOAMB").AsString(ambiente);
    q.ParamByName("VERSAOXML").AsString(versao);
    q.Open();
    if (!q.Eof()) url = q.FieldByName("URLWS").AsString();
    Configuracao().URLWebService = url;
}

// Rebuilds the signer's settings file in two passes. The stored certificate text goes to disk
// first; the file is then opened as an ini, the certificate and proxy values are read back from
// it, and they are written again together with the PARANFE settings. The raw text must therefore
// be on disk before TIniFile opens it.
void TClassGerarXmlNfe::FGravaIniAssinador(plat::db::Connection& conexao, const std::string& numeroLote,
                                           const std::string& codEmpresa) {
    std::string texto;
    RetornaTextoCertificado(conexao, codEmpresa, texto);
    // The reads below look in section NFe. A text starting directly with nomeCertificado= gets the
    // header put in front; without it those keys would belong to no section and read as empty.
    if (texto.substr(0, 5) != "[NFe]") texto = "[NFe]\r\n" + texto;
    const std::string arquivo = assinador::Programa(assinador::kIniNFe);
    // The file holds the certificate password: owner-only from its first byte.
    plat::WriteFileBytes(arquivo, "");
    ::chmod(arquivo.c_str(), 0600);
    plat::WriteFileBytes(arquivo, texto);

    const ParanfeAssinador p = LeParanfeAssinador(conexao, codEmpresa);
    plat::TIniFile ini(arquivo);
    // The signer reads its configuration as one whole: it is written once, all keys together.
    ini.BeginUpdate();
    const char* s = "NFe";
    // With no batch number, any NumeroLote already in the stored text is left as it is.
    if (!numeroLote.empty()) ini.WriteString(s, "NumeroLote", numeroLote);
    // During an SVC run the signer talks to the authoriser of the branch's SVC group.
    std::string grupo = p.UFWS;
    if (ContingenciaSVCEmAndamento) RetornaGrupoEstado(conexao, FilialLogadaOu(codEmpresa), grupo);

    // Read before the writes below, with empty text for a missing key, so the rewritten section
    // ends up holding each of these keys even when the stored text lacked some.
    std::string nome = ini.ReadString(s, "nomeCertificado", ""), senha, lembrar, csp, tipoCsp;
    const std::string proxyURL = ini.ReadString(s, "proxyURL", ""), proxyUsuario = ini.ReadString(s, "proxyUsuario", ""),
                      proxySenha = ini.ReadString(s, "proxySenha", "");
    // The presence of senhaCertificado decides for the whole group: without it the password,
    // lembrarSenha, nomeCSP and tipoCSP are written empty, even if the text holds one of the last
    // three.
    if (texto.find("senhaCertificado") != std::string::npos) {
        senha = ini.ReadString(s, "senhaCertificado", "");
        lembrar = ini.ReadString(s, "lembrarSenha", "");
        csp = ini.ReadString(s, "nomeCSP", "");
        tipoCsp = ini.ReadString(s, "tipoCSP", "");
    }
    std::string urlStatus, urlEnvia, urlResultado;
    // Types 1, 2 and 3 end up in StatusURL, EnviaURL and ResultadoURL in that order, and a type
    // without a row in PARANFEWS leaves its key empty. grupo is the company's UFWS unless the SVC
    // branch above handed back another.
    FRetornaURLWebService(conexao, grupo, urlStatus, p.VersaoLayout, p.TipoAmbiente, "1");
    FRetornaURLWebService(conexao, grupo, urlEnvia, p.VersaoLayout, p.TipoAmbiente, "2");
    FRetornaURLWebService(conexao, grupo, urlResultado, p.VersaoLayout, p.TipoAmbiente, "3");
    std::string xsds;
    // The separator goes before every name but the first: a.xsd and b.xsd give a.xsd;b.xsd, with
    // none at the end.
    for (const std::string& n : ArquivosXSD(conexao, "NFE", p.VersaoLayout)) xsds += (xsds.empty() ? "" : ";") + n;

    ini.WriteString(s, "TipoAmbiente", p.TipoAmbiente);
    ini.WriteString(s, "pastaNFE", p.DiretorioXML);
    ini.WriteString(s, "pastaXSD", p.DiretorioXSD);
    ini.WriteString(s, "PortalFiscal", p.PortalFiscal);
    ini.WriteString(s, "StatusVersaoXML", p.VersaoDadosCabecXML);
    ini.WriteString(s, "EnviaVersaoXML", p.VersaoEnviLoteXML);
    ini.WriteString(s, "ResultadoVersaoXML", p.VersaoProcLoteXML);
    ini.WriteString(s, "EnvioSincrono", p.UsaEnvioSincrono);
    ini.WriteString(s, "StatusURL", urlStatus);
    ini.WriteString(s, "EnviaURL", urlEnvia);
    ini.WriteString(s, "ResultadoURL", urlResultado);
    ini.WriteString(s, "nomeCertificado", nome);
    ini.WriteString(s, "senhaCertificado", senha);
    ini.WriteString(s, "lembrarSenha", lembrar);
    ini.WriteString(s, "nomeCSP", csp);
    ini.WriteString(s, "tipoCSP", tipoCsp);
    ini.WriteString(s, "proxyURL", proxyURL);
    ini.WriteString(s, "proxyUsuario", proxyUsuario);
    ini.WriteString(s, "proxySenha", proxySenha);
    ini.WriteString(s, "arquivosXSD.NFe", xsds);
    // Ends what BeginUpdate opened, so any new WriteString belongs above this call.
    ini.UpdateFile();
}

// The way back from FGravaIniAssinador: stores the whole settings file in NFECERT, one text per
// company and machine serial, so that what the file holds after a signer run is kept in the
// database.
void TClassGerarXmlNfe::FGravaIniCertificado(plat::db::Connection& conexao, const std::string& codEmpresa) {
    // A failure is told to the user and the run goes on: the signer has already answered.
    try {
        const std::string arquivo = assinador::Programa(assinador::kIniNFe);
        std::error_code ec;
        // A missing or empty file leaves the stored text alone instead of replacing it with
        // nothing. The error_code overloads keep these checks themselves from throwing.
        if (!std::filesystem::exists(arquivo, ec) || std::filesystem::file_size(arquivo, ec) == 0) return;
        const std::string texto = plat::ReadFileBytes(arquivo);
        const std::string serial = TSessao::getInstancia().getSerialMaquina();
        plat::db::Query q(conexao);
        q.SetSQL("SELECT COUNT(*) AS QTD FROM NFECERT WHERE CODEMPRESA = :CODEMPRESA AND SERIALHD = :SERIALHD");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("SERIALHD").AsString(serial);
        q.Open();
        // COUNT returns one row even when nothing matches, so the field can be read without
        // testing Eof.
        const bool existe = q.FieldByName("QTD").AsInteger() > 0;
        q.Close();
        plat::db::Query w(conexao);
        // Both statements use the same three parameter names, so the binding below serves either
        // one.
        if (existe)
            w.SetSQL("UPDATE NFECERT SET TEXTOCERTIFICADO = :TEXTO WHERE CODEMPRESA = :CODEMPRESA AND SERIALHD = "
                     ":SERIALHD");
        else
            w.SetSQL("INSERT INTO NFECERT (CODEMPRESA, TEXTOCERTIFICADO, SERIALHD) VALUES (:CODEMPRESA, :TEXTO, "
                     ":SERIALHD)");
        w.ParamByName("CODEMPRESA").AsString(codEmpresa);
        w.ParamByName("TEXTO").AsString(texto);
        w.ParamByName("SERIALHD").AsString(serial);
        w.ExecSQL();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Não foi possível abrir o arquivo .ini\r") + e.what());
    }
}

// Checks a document of the company's XML folder against the schemas registered for its kind. The
// verdict comes back in erro: empty means valid, otherwise it holds a schema loading, document
// loading or validation message. Exceptions thrown while the settings or the log are being
// prepared are not turned into erro; they reach the caller.
void TClassGerarXmlNfe::FValidarXML(plat::db::Connection& conexao, const std::string& tipoArquivo,
                                    std::string& erro, const std::string& versao, const std::string& codEmpresa,
                                    const std::string& arquivo) {
    std::string ligado;
    RetornaLogNFe(conexao, codEmpresa, ligado);
    IniciaLog("NFe", ligado);
    TLog& log = RetornaLog();
    const ParanfeAssinador p = LeParanfeAssinador(conexao, codEmpresa);
    // An empty versao means the layout version configured for the company, which is how FAssinaNFe
    // calls this.
    const std::string versaoUsada = versao.empty() ? p.VersaoLayout : versao;
    // A side effect beyond validation: the shared configuration now points to this company's XML
    // folder.
    Configuracao().DiretorioXML = p.DiretorioXML;
    erro.clear();
    log.Info("FValidarXML NomeArquivo: " + arquivo);
    log.Info("MSXML2.XMLSchemaCache Versao: " + RetornaVersaoMSXML());

    // Schemas and document are loaded in separate try blocks so that the message tells which of
    // the two failed.
    std::shared_ptr<const plat::xml::SchemaSet> esquema;
    try {
        std::vector<std::string> arquivos;
        for (const std::string& n : ArquivosXSD(conexao, tipoArquivo, versaoUsada))
            arquivos.push_back(assinador::NaPasta(p.DiretorioXSD, n));
        esquema = plat::xml::SchemaSet::Load(p.PortalFiscal, arquivos);
    } catch (const std::exception& e) {
        erro = std::string("Erro ao carregar os XSD's: ") + e.what();
        log.Erro(erro);
        return;
    }
    log.Info("FValidarXML Incluido XSDs Tipo: " + tipoArquivo);

    // The file name arrives with a leading delimiter of the stored folder's form.
    std::string nome = arquivo;
    while (!nome.empty() && (nome.front() == '\\' || nome.front() == '/')) nome.erase(0, 1);
    plat::xml::SchemaCheck r;
    try {
        // With the leading delimiter removed, the \NFE_ASSINADA12.XML passed by FAssinaNFe for
        // invoice 12 becomes that file inside DIRETORIOXML.
        r = esquema->ValidateFile(assinador::NaPasta(p.DiretorioXML, nome));
    } catch (const std::exception& e) {
        erro = std::string("Erro ao carregar o XML. ") + e.what();
        log.Erro("FValidarXML " + erro);
        return;
    }
    // A document that loads but breaks a schema rule arrives here, not in the catch above. The
    // validator's reason is passed through TraduzErroSchema before it is returned.
    if (!r.valid) erro = TMensagemnfeDao(conexao).TraduzErroSchema(r.reason);
}

// Signs one invoice file and validates the result. erro is decided by the validation of the signed
// file, not by the output captured from the signer. FValidarXML looks in the DIRETORIOXML of
// PARANFE, so pastaNotas must name that same folder or the file just signed will not be the one
// checked.
void TClassGerarXmlNfe::FAssinaNFe(plat::db::Connection& conexao, std::string& erro, const std::string& certificadoA3,
                                   const std::string& numNF, const std::string& codEmpresa,
                                   const std::string& pastaNotas, const std::string& caminhoAssinador) {
    erro.clear();
    const std::string saida = assinador::NaPasta(pastaNotas, assinador::NFeAssinada(numNF));
    const std::string entrada = assinador::NaPasta(pastaNotas, assinador::XmlNFe(numNF));
    // A failed signing must never leave the previous document to be stored and sent.
    plat::DeleteFile(saida);
    // A company without settings counts as S.
    std::string exibe = "S";
    if (TParanfe* p = TParametrosBO::getInstancia().getParanfe(codEmpresa)) exibe = p->Exibirsenhacertificado;
    std::string out, err;
    ExecutarProcesso(assinador::LinhaAssina(caminhoAssinador, entrada, saida), out, err, assinador::kTimeoutMs,
                     certificadoA3 == "S", exibe);
    // Done before validation, so the settings file is stored even when the signed document is then
    // rejected.
    FGravaIniCertificado(conexao, codEmpresa);
    FValidarXML(conexao, "NFE", erro, "", codEmpresa, "\\" + assinador::NFeAssinada(numNF));
    if (!erro.empty()) {
        // The untouched schema message goes to the log first, because from here on the caller only
        // gets the text TrataMensagem makes of it.
        RetornaLog().Info("Retorno Validação XML: " + erro);
        std::string tratada;
        TClassMsgErroNFe().TrataMensagem(erro, certificadoA3 == "S", tratada);
        erro = tratada;
    }
}
