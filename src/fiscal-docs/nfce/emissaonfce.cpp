// The NFC-e issuing run: build, sign through the signer program, store in COMPLNFCE with its QR
// code, validate against the branch's schema set, and write the enviNFe batch.
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/execucaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/atualizarnfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/msgerronfe.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "platform/xml/schema.h"
#include "pos-model/logecf.h"

using plat::db::Query;
using nfceinterno::Campo;

using N = TClassGerarXmlNFCe;

namespace {


// Guards the names that are pasted into SQL text, where a bound parameter cannot stand:
// PORTALFISCAL passes, while an empty name, a space, a quote or a semicolon fails. The loop
// variable is unsigned because std::isalnum is undefined for negative char values.
bool Identificador(const std::string& nome) {
    if (nome.empty()) return false;
    for (unsigned char c : nome)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// Tells a usable batch number from other text that FBuscarNumeroLote may leave in the same
// variable. " 123 " passes; blank text, "12a" and "-5" do not.
bool SoAlgarismosAparado(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Junta(const std::vector<std::string>& linhas) {
    std::string s;
    for (std::size_t i = 0; i < linhas.size(); ++i) s += (i ? "\r\n" : "") + linhas[i];
    return s;
}

// The line after the first one holding "Erro Fatal" in the capture (its first line, the command
// line, is not searched); "" when there is none.
std::string ErroAssinador(const std::string& captura) {
    // Reads the text PExecutarWs saves beside the return path. With the lines command, Erro Fatal,
    // reason, the result is reason. When the mark is on the last line or the capture is missing,
    // the result is empty and GerarXMLNFe uses its generic message.
    if (!plat::FileExists(captura)) return "";
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(captura));
    for (std::size_t i = 1; i < linhas.size(); ++i)
        if (linhas[i].find(assinador::kErroFatal) != std::string::npos) return i + 1 < linhas.size() ? linhas[i + 1] : "";
    return "";
}

std::string PastaXSD(plat::db::Connection& cn, const std::string& codEmpresa) {
    return N::RetornaCampoParaNFCe(cn, codEmpresa, "DIRETORIOXSD");
}

} // namespace

// Returns the trimmed text between the first `inicio` and the next `fim` after it. With proxyURL=
// and proxyUsuario as marks, the lines proxyURL=host and proxyUsuario=u1 give host, the line break
// being trimmed away. The end mark is the name of the following key, so the result depends on the
// order of the keys. If either mark is absent the value is empty.
std::string TClassGerarXmlNFCe::ExtrairValorIni(const std::string& inicio, const std::string& fim,
                                                const std::string& texto) {
    const auto a = texto.find(inicio);
    if (a == std::string::npos) return "";
    const auto b = texto.find(fim, a + inicio.size());
    if (b == std::string::npos) return "";
    return plat::Trim(texto.substr(a + inicio.size(), b - a - inicio.size()));
}

std::string TClassGerarXmlNFCe::RetornaCampoParaNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     const std::string& coluna) {
    return RetornaCampoTabela(conexao, coluna, "PARANFCE", "CODEMPRESA", codEmpresa);
}

// Has three outcomes: the column's text, empty text when the branch has no row, and "1" when the
// name is refused or the query fails. RetornaCampoParaNFCe throws in that last case, so the two
// are not interchangeable.
std::string TClassGerarXmlNFCe::RetornaParametroNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                     const std::string& coluna) {
    try {
        Query q(conexao);
        if (!Identificador(coluna)) return "1";
        q.SetSQL("SELECT " + coluna + " AS V FROM PARANFCE WHERE CODEMPRESA = :E");
        q.ParamByName("E").AsString(codEmpresa);
        q.Open();
        return q.Eof() ? "" : Campo(q, "V");
    } catch (const std::exception&) {
        return "1";
    }
}

std::string TClassGerarXmlNFCe::RetornaCampoTabela(plat::db::Connection& conexao, const std::string& coluna,
                                                   const std::string& tabela, const std::string& colunaChave,
                                                   const std::string& valorChave) {
    // The names compose the statement: only identifiers pass; the value is bound.
    if (!Identificador(coluna) || !Identificador(tabela) || !Identificador(colunaChave))
        throw plat::Exception("Nome de tabela ou coluna inválido.");
    Query q(conexao);
    q.SetSQL("SELECT " + coluna + " AS V FROM " + tabela + " WHERE " + colunaChave + " = :V");
    q.ParamByName("V").AsString(valorChave);
    q.Open();
    return q.Eof() ? "" : Campo(q, "V");
}

// Looks the address up by state, service type, environment and layout version together. `url` is
// cleared first, so with no matching row the caller gets empty text and not the address of an
// earlier call.
void TClassGerarXmlNFCe::FRetornaURLWebService(plat::db::Connection& conexao, const std::string& uf,
                                               std::string& url, const std::string& versao,
                                               const std::string& ambiente, const std::string& tipoWs) {
    url.clear();
    Query q(conexao);
    q.SetSQL("SELECT URLWS FROM PARANFCEWS WHERE UFWS = :U AND TIPOWS = :T AND TIPOAMB = :A AND VERSAOXML = :V");
    q.ParamByName("U").AsString(uf);
    q.ParamByName("T").AsString(tipoWs);
    q.ParamByName("A").AsString(ambiente);
    q.ParamByName("V").AsString(versao);
    q.Open();
    if (!q.Eof()) url = Campo(q, "URLWS");
}

// Builds text for the log and the capture file; the process itself receives the argument list.
// Signing a.xml into b.xml gives the program, the verb and infNFe bare, then "a.xml" "b.xml". With
// a verb other than kAssina just the verb is bare.
std::string TClassGerarXmlNFCe::LinhaComando(const std::string& programa, const std::vector<std::string>& argumentos) {
    std::string linha = programa;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        // The verb and the signed element's tag go bare; every other argument in double quotes.
        const bool bare = i == 0 || (i == 1 && argumentos[0] == assinador::kAssina);
        linha += " " + (bare ? argumentos[i] : "\"" + argumentos[i] + "\"");
    }
    return linha;
}

// Runs the signer and waits for it, but returns no result: start failures go to the log, and
// callers judge by whether the return file appeared. The capture is written after a failed start
// too, at `arquivoRetorno` plus .txt. The unnamed last parameter is not used.
void TClassGerarXmlNFCe::PExecutarWs(const std::string& programa, const std::vector<std::string>& argumentos,
                                     const std::string& arquivoRetorno, bool log, bool) {
    IniciaLog("PExecutarWs", log ? "S" : "N");
    TLog& l = RetornaLog();
    const std::string linha = LinhaComando(programa, argumentos);
    l.Info("PExecutarWs :" + linha);
    std::string saida, erro;
    try {
        plat::ProcessOptions opcoes;
        opcoes.captureOutput = true;
        opcoes.captureError = true;
        // With a null input, a program that asks for something reads end of file instead of
        // waiting until the time limit.
        opcoes.stdinFromNull = true;
        std::shared_ptr<plat::Process> p = plat::StartProcess(programa, argumentos, opcoes);
        // Registered while it runs: the emission window ends it when its time limit passes.
        nfceexecucao::RegistroAssinador registro(p);
        // A wait that ends without an exit terminates the process; its output is still read and
        // saved.
        if (p->WaitFor(assinador::kTimeoutMs) != plat::WaitResult::Exited) p->Terminate();
        saida = p->Output();
        erro = p->ErrorOutput();
    } catch (const std::exception& e) {
        erro = e.what();
    }
    l.Info("Output :" + saida);
    l.Info("Error :" + erro);
    plat::WriteFileBytes(arquivoRetorno + ".txt", linha + "\r\n" + saida);
}

// Rewrites the signer's settings from PARANFCE, the service addresses and the certificate text of
// `config`. The file name does not depend on the company, so this must run before a signer start:
// the settings left there may be another branch's. Without a PARANFCE row the keys taken from it
// are written empty.
void TClassGerarXmlNFCe::FGravaIniAssinador(plat::db::Connection& conexao, const std::string& numeroLote,
                                            const TConfiguracaoNFCe& config, const std::string& codEmpresa) {
    const std::string arquivo = assinador::Programa(assinador::kIniNFe);
    // The file carries the proxy password: owner-only before anything is written into it.
    if (!plat::FileExists(arquivo)) plat::WriteFileBytes(arquivo, "");
    ::chmod(arquivo.c_str(), 0600);
    Query q(conexao);
    q.SetSQL("SELECT TIPOAMBIENTE, UFWS, DIRETORIOXSD, DIRETORIOXML, PORTALFISCAL, VERSAOLAYOUT, "
             "VERSAODADOSCABECXML, VERSAOENVILOTEXML, VERSAOPROCLOTEXML FROM PARANFCE WHERE CODEMPRESA = :E");
    q.ParamByName("E").AsString(codEmpresa);
    q.Open();
    auto c = [&](const char* n) { return q.Eof() ? std::string() : Campo(q, n); };
    plat::TIniFile ini(arquivo);
    // The signer reads its configuration as one whole: it is written once, all keys together.
    ini.BeginUpdate();
    const char* s = "NFe";
    if (!numeroLote.empty()) ini.WriteString(s, "NumeroLote", numeroLote);
    ini.WriteString(s, "TipoAmbiente", c("TIPOAMBIENTE"));
    ini.WriteString(s, "pastaNFE", c("DIRETORIOXML"));
    ini.WriteString(s, "pastaXSD", c("DIRETORIOXSD"));
    ini.WriteString(s, "PortalFiscal", c("PORTALFISCAL"));
    ini.WriteString(s, "StatusVersaoXML", c("VERSAODADOSCABECXML"));
    ini.WriteString(s, "EnviaVersaoXML", c("VERSAOENVILOTEXML"));
    ini.WriteString(s, "ResultadoVersaoXML", c("VERSAOPROCLOTEXML"));
    const char* urls[] = {"StatusURL", "EnviaURL", "ResultadoURL"};
    // The position in `urls` decides the service type: i = 0 asks for type 1 and fills StatusURL,
    // i = 1 type 2 and EnviaURL, i = 2 type 3 and ResultadoURL. Reordering the array would swap
    // the addresses.
    for (int i = 0; i < 3; ++i) {
        std::string url;
        FRetornaURLWebService(conexao, c("UFWS"), url, c("VERSAOLAYOUT"), c("TIPOAMBIENTE"), std::to_string(i + 1));
        ini.WriteString(s, urls[i], url);
    }
    const std::string& t = config.TextoCertificado;
    std::string nome = ExtrairValorIni("nomeCertificado=", "senhaCertificado", t);
    // The key after the name may be senhaCertificado or nomeCSP. The first call gives empty text
    // when its end mark does not follow, and then the second mark is tried.
    if (nome.empty()) nome = ExtrairValorIni("nomeCertificado=", "nomeCSP", t);
    ini.WriteString(s, "nomeCertificado", nome);
    // The signer opens the A1 certificate's PKCS#12 file with its password, carried by the same
    // text; the file is owner-only and never logged.
    for (const std::string& linha : plat::SplitLines(t))
        if (linha.rfind("senhaCertificado=", 0) == 0) ini.WriteString(s, "senhaCertificado", linha.substr(17));
    // The three proxy values need the keys in the order proxyURL, proxyUsuario, proxySenha,
    // serieCertificado. A value whose end mark is absent is written empty.
    ini.WriteString(s, "proxyURL", ExtrairValorIni("proxyURL=", "proxyUsuario", t));
    ini.WriteString(s, "proxyUsuario", ExtrairValorIni("proxyUsuario=", "proxySenha", t));
    ini.WriteString(s, "proxySenha", ExtrairValorIni("proxySenha=", "serieCertificado", t));
    std::string xsds;
    Query x(conexao);
    x.SetSQL("SELECT NOMEARQUIVO FROM PARANFCEXSD WHERE TIPOARQUIVO = 'NFC' AND VERSAOXML = :V ORDER BY ORDEM");
    x.ParamByName("V").AsString(c("VERSAOLAYOUT"));
    x.Open();
    for (; !x.Eof(); x.Next()) xsds += (xsds.empty() ? "" : ";") + Campo(x, "NOMEARQUIVO");
    ini.WriteString(s, "arquivosXSD.NFe", xsds);
    ini.UpdateFile();
    ::chmod(arquivo.c_str(), 0600);
}

// Checks one XML file against the schemas registered for `tipo` and the branch's layout version.
// Empty `erro` means valid. Schema loading problems, a missing file and a failed check come back
// as text in `erro`; the first of these stops before the file is looked at.
void TClassGerarXmlNFCe::FValidarXML(plat::db::Connection& conexao, const std::string& tipo, std::string& erro,
                                     bool log, const std::string& codEmpresa, const std::string& arquivo) {
    IniciaLog("NFe", log ? "S" : "N");
    TLog& l = RetornaLog();
    erro.clear();
    Query q(conexao);
    q.SetSQL("SELECT DIRETORIOXSD, DIRETORIOXML, PORTALFISCAL, VERSAOLAYOUT FROM PARANFCE WHERE CODEMPRESA = :E");
    q.ParamByName("E").AsString(codEmpresa);
    q.Open();
    const std::string dirXSD = Campo(q, "DIRETORIOXSD"), dirXML = Campo(q, "DIRETORIOXML"),
                      portal = Campo(q, "PORTALFISCAL"), versao = Campo(q, "VERSAOLAYOUT");
    l.Info("FValidarXML NomeArquivo: " + arquivo);
    l.Info("MSXML2.XMLSchemaCache Versao: " + RetornaVersaoMSXML());
    std::shared_ptr<const plat::xml::SchemaSet> esquema;
    try {
        std::vector<std::string> arquivos;
        Query x(conexao);
        x.SetSQL("SELECT NOMEARQUIVO FROM PARANFCEXSD WHERE TIPOARQUIVO = :T AND VERSAOXML = :V ORDER BY ORDEM");
        x.ParamByName("T").AsString(tipo);
        x.ParamByName("V").AsString(versao);
        x.Open();
        for (; !x.Eof(); x.Next()) arquivos.push_back(assinador::NaPasta(dirXSD, plat::Trim(Campo(x, "NOMEARQUIVO"))));
        // Compiled once per file list and kept (the set of a kind and version in one folder).
        esquema = plat::xml::SchemaSet::Load(portal, arquivos);
    } catch (const std::exception& e) {
        erro = std::string("Erro ao carregar os XSD's: ") + e.what();
        l.Erro(erro);
        return;
    }
    l.Info("FValidarXML Incluido XSDs Tipo: " + tipo);
    // The name may come with a leading separator, as FAssinaNFCe passes it; it is removed so that
    // the name joins the folder as a relative path.
    std::string nome = arquivo;
    while (!nome.empty() && (nome.front() == '\\' || nome.front() == '/')) nome.erase(0, 1);
    try {
        const std::string caminho = assinador::NaPasta(dirXML, nome);
        if (!plat::FileExists(caminho)) throw plat::Exception("Arquivo não encontrado: " + caminho);
        const plat::xml::SchemaCheck r = esquema->ValidateFile(caminho);
        if (!r.valid) erro = "Erro na linha " + std::to_string(r.line) + ", coluna 0: " + r.reason + "\r\n";
    } catch (const std::exception& e) {
        erro = std::string("Erro ao carregar o XML. ") + e.what();
        l.Erro("FValidarXML " + erro);
    }
}

// Two operations share this method: `modo` false signs, `modo` true validates the signed file, and
// they must run in that order. Signing leaves `erro` empty even when the signer failed, so the
// caller has to check that the signed file exists; validation fills `erro`.
void TClassGerarXmlNFCe::FAssinaNFCe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                     bool modo, bool log, bool certificadoA3, const std::string& numero,
                                     const std::string& serie, const std::string& pasta, const std::string& programa) {
    erro.clear();
    const std::string assinada = NomeArquivo("NFE_ASSINADA", numero, serie, ".XML");
    if (!modo) {
        const std::string entrada = assinador::NaPasta(pasta, NomeArquivo("XML_NFCE", numero, serie, ".XML"));
        const std::string saida = assinador::NaPasta(pasta, assinada);
        // A failed signing must never leave an earlier document to be stored.
        plat::DeleteFile(saida);
        // Passed without an extension because PExecutarWs appends .txt; GerarXMLNFe looks for this
        // same name with .txt when signing fails.
        const std::string captura = assinador::NaPasta(pasta, NomeArquivo("NFE_ASSINADA", numero, serie, ""));
        PExecutarWs(programa, {assinador::kAssina, "infNFe", entrada, saida}, captura, log, certificadoA3);
        return;
    }
    FValidarXML(conexao, "NFC", erro, log, codEmpresa, "\\" + assinada);
    if (!erro.empty()) {
        RetornaLog().Info("Retorno Validação XML: " + erro);
        std::string tratada;
        TClassMsgErroNFe().TrataMensagem(erro, certificadoA3, tratada);
        erro = tratada;
    }
}

// Stores the signed note and its QR code in COMPLNFCE, inserting the row or updating it, and
// returns problems in `erro`. `gravaStatus` false keeps the status of an existing row, while a new
// row gets "I" regardless. Empty `linhas` is the A3 case: the key is stored with an empty document
// and no QR code.
void TClassGerarXmlNFCe::FGravarNFCEAssinada(plat::db::Connection& conexao, const TConfiguracaoNFCe& config,
                                             std::string& erro, bool gravaStatus, const std::string& arquivo,
                                             const std::vector<std::string>& linhas, const std::string& chave,
                                             const std::string& serie, const std::string& numero) {
    TLog& log = RetornaLog();
    erro.clear();
    log.Info("FGravarNFCEAssinada Nota: " + numero + " ChaveAcesso:" + chave);
    // Converted once for the three statements below, so that the check, the write and the final
    // reading address the same row.
    const std::string serieGravada = TFuncoes::converteSerie(serie, true, false);
    try {
        // 1
        std::string documento = Junta(linhas), qrCode;
        if (!linhas.empty()) {
            std::string final_;
            if (!MontaQRCode(conexao, config, documento, chave, arquivo, qrCode, final_))
                throw plat::Exception("Não foi possível gerar o QR Code da NFC-e " + numero + ".");
            documento = final_;
        }
        IniciaTransacao(conexao, 1);
        // 2
        Query q(conexao);
        q.SetSQL("SELECT SERIE, CANCELAMENTOXML, MOTIVOCANC, CHAVEACESSO FROM COMPLNFCE WHERE CODEMPRESA = :E AND "
                 "NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("E").AsString(config.CodEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(serieGravada);
        q.Open();
        const bool existe = !q.Eof();
        // A cancelled note is refused before the write. This path throws nothing, so the
        // transaction has to be cancelled explicitly before the return.
        if (existe && CancelamentoRegistrado(Campo(q, "CANCELAMENTOXML"), Campo(q, "CHAVEACESSO"))) {
            erro = "A nota fiscal eletrônica " + numero + " está cancelada e não poderá ser emitida.\r"
                   "Pesquise esta nota fiscal na opção de pesquisa status NF-e no menu NF-e.";
            q.Close();
            CancelaTransacao(conexao, 1);
            log.Info("Fim FGravarNFCEAssinada [" + erro + "]");
            return;
        }
        q.Close();
        // 3-4
        Query w(conexao);
        if (existe) {
            // CHAVEACESSOORIGINAL keeps the first key, because the CASE reads the key stored
            // before this update. With K1 stored and no original, issuing with K2 gives original
            // K1 and key K2; a later K3 leaves original K1 and key K3.
            w.SetSQL(std::string("UPDATE COMPLNFCE SET NFCEASSINADAXML = :X, CHAVEACESSOORIGINAL = CASE WHEN "
                                 "CHAVEACESSOORIGINAL IS NULL OR CHAVEACESSOORIGINAL = '' THEN CHAVEACESSO ELSE "
                                 "CHAVEACESSOORIGINAL END, CHAVEACESSO = :C, QRCODE = :Q, TIPOAMBIENTE = :A") +
                     (gravaStatus ? ", STATUS = :ST" : "") + " WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        } else {
            w.SetSQL("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML, "
                     "TIPOAMBIENTE, QRCODE) VALUES (:E, :N, :S, :ST, :C, :X, :A, :Q)");
        }
        w.ParamByName("E").AsString(config.CodEmpresa);
        w.ParamByName("N").AsString(numero);
        w.ParamByName("S").AsString(serieGravada);
        // Mirrors the statement chosen above: the INSERT has :ST in its text, the UPDATE only with
        // `gravaStatus`.
        if (gravaStatus || !existe) w.ParamByName("ST").AsString("I");
        w.ParamByName("C").AsString(chave);
        w.ParamByName("X").AsString(documento);
        w.ParamByName("A").AsString(config.TipoAmbiente);
        w.ParamByName("Q").AsString(qrCode);
        w.ExecSQL();
        ConfirmaTransacao(conexao, 1);
        log.Info(existe ? "FGravarNFCEAssinada AtualizacaoComplNFCe Nota: " + numero + " ChaveAcesso:" + chave
                        : "FGravarNFEAssinada InsercaoComplNFe Nota: " + numero + " ChaveAcesso:" + chave);
        // 5
        Query c(conexao);
        c.SetSQL("SELECT STATUS FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        c.ParamByName("E").AsString(config.CodEmpresa);
        c.ParamByName("N").AsString(numero);
        c.ParamByName("S").AsString(serieGravada);
        c.Open();
        // Read back after the confirmation: with `gravaStatus` the row must exist and hold "I",
        // otherwise the caller gets an error although the write was already confirmed.
        if (gravaStatus && (c.Eof() || Campo(c, "STATUS") != "I"))
            erro = "Não existe o registro correspondente da nota fiscal eletrônica na tabela complnfce.";
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        erro = e.what();
        log.Erro("FGravarNFCEAssinada " + erro);
    }
    log.Info("Fim FGravarNFCEAssinada [" + erro + "]");
}

// Keeps the batch text in the note's row. An UPDATE that matches no row is not reported as an
// error; failures are logged and returned in `erro`, not thrown.
void TClassGerarXmlNFCe::FGravarXMLLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        std::string& erro, const std::string& lote, const std::string& serie,
                                        const std::string& numero) {
    TLog& log = RetornaLog();
    erro.clear();
    log.Info("FGravarXMLLote Nota: " + numero + " ");
    try {
        IniciaTransacao(conexao, 1);
        Query w(conexao);
        w.SetSQL("UPDATE COMPLNFCE SET XMLLOTE = :L WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        w.ParamByName("L").AsString(lote);
        w.ParamByName("E").AsString(codEmpresa);
        w.ParamByName("N").AsString(numero);
        w.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
        w.ExecSQL();
        ConfirmaTransacao(conexao, 1);
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        erro = e.what();
        log.Erro("FGravarXMLLote " + erro);
    }
    log.Info("Fim FGravarXMLLote [" + erro + "]");
}

// Writes one batch file with the stored signed documents of several notes, in list order, named
// after the first. The lists are paired by position and the shorter one ends the loop. A note
// without a COMPLNFCE row adds nothing and raises nothing. Unlike GerarXMLNFe it throws on a bad
// batch number.
void TClassGerarXmlNFCe::FGerarXMLLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                       const std::string& versao, const std::string& pasta,
                                       const std::vector<std::string>& series, const std::vector<std::string>& numeros) {
    std::string lote;
    if (!FBuscarNumeroLote(conexao, lote) || !SoAlgarismosAparado(lote))
        throw plat::Exception("Não foi possível obter o número do lote de envio. Motivo: " + lote);
    std::string texto = MontaCabecalhoLote(versao, plat::Trim(lote), false) + "\r\n";
    for (std::size_t i = 0; i < numeros.size() && i < series.size(); ++i) {
        Query q(conexao);
        q.SetSQL("SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numeros[i]);
        q.ParamByName("S").AsString(TFuncoes::converteSerie(series[i], true, false));
        q.Open();
        if (!q.Eof()) texto += Campo(q, "NFCEASSINADAXML");
    }
    texto += "\r\n</enviNFe>";
    if (!numeros.empty())
        plat::WriteFileBytes(assinador::NaPasta(pasta, NomeArquivo("XML_LOTE", numeros[0], series[0], ".XML")), texto);
}

// Takes one note from its data to a batch file, leaving at the first step that fills `erro`:
// build, sign, store, validate, number the batch. The note joins `numeros`, `series` and `chaves`
// once its XML is built, so a later failure leaves it in those lists. With an A3 certificate the
// run ends after storing the key. `opcao1` has no effect.
void TClassGerarXmlNFCe::GerarXMLNFe(plat::db::Connection& conexao, const std::string& numero, std::string& erro,
                                     bool opcao1, bool opcao2, std::vector<std::string>& numeros,
                                     std::vector<std::string>& series, std::vector<std::string>& chaves,
                                     TConfiguracaoNFCe& config, const std::string& serie) {
    (void)opcao1;
    erro.clear();
    const std::string& empresa = config.CodEmpresa;
    try {
        // 1: the signers beside the program and the branch's schema set in its folder
        TAtualizarNFe atualizar(conexao, empresa);
        atualizar.AtualizarArquivos();
        const std::string pastaXSD = PastaXSD(conexao, empresa);
        std::error_code ec;
        // With the error_code overload a missing folder gives false instead of an exception, so
        // the extraction is skipped and the run goes on.
        if (!plat::Trim(pastaXSD).empty() && std::filesystem::is_directory(plat::MapWindowsPath(pastaXSD), ec))
            atualizar.ExtrairXSDNFe(pastaXSD);
        // 2
        const std::string programa = assinador::Programa(assinador::kProgramaNFCe);
        // Written into the caller's `config`, so it holds after the run too. A failed read gives
        // "1", which is not "S", and so leaves the flag off.
        config.EmContingencia = RetornaParametroNFCe(conexao, empresa, "CONTINGENCIA") == "S";
        // 3
        FGravaIniAssinador(conexao, "", config, empresa);
        // 4
        IniciaLog("NFCe", config.GerarLog ? "S" : "N");
        TLog& log = RetornaLog();
        log.Info("GerarXMLNFe Nota:" + numero);
        // 5
        if (plat::Trim(config.VersaoLayout).empty() || plat::Trim(config.TipoAmbiente).empty()) {
            erro = "Versão do XML e tipo de ambiente da NFC-e não foram definidos. Entre em contato com o suporte "
                   "para correção das configurações.";
            return;
        }
        // The online switch follows the connectivity probe before each build: without it every
        // note would go out in offline contingency.
        OnLineServidor.store(plat::ConnectivityProbe::Instance().Online());
        // 6
        Query cabecalho(conexao);
        std::string chave;
        FGerarXML(conexao, cabecalho, erro, chave, serie, numero, config);
        if (!erro.empty()) return;
        // This form of the series names the run's files. The database statements convert with
        // other flags, so the two forms must not be exchanged.
        const std::string serieArquivo = TFuncoes::converteSerie(Campo(cabecalho, "SERIE"), false, false);
        // 7
        numeros.push_back(numero);
        series.push_back(plat::Trim(serie));
        chaves.push_back(chave);
        const std::string xmlNFCe = assinador::NaPasta(config.DiretorioXML, NomeArquivo("XML_NFCE", numero, serieArquivo, ".XML"));
        // Done before signing, because changing signed content afterwards would invalidate the
        // signature.
        RemoverNamespaceVazio(xmlNFCe);
        // 8
        if (config.UtilizaCertificadoA3) {
            // The empty path and lines store the key with status "I" but no document. Returning
            // here skips signing, validation and the batch, and the unsigned XML stays in the
            // folder.
            FGravarNFCEAssinada(conexao, config, erro, true, "", {}, chave, serie, numero);
            return;
        }
        // 9
        FAssinaNFCe(conexao, empresa, erro, false, config.GerarLog, false, numero, serieArquivo, config.DiretorioXML, programa);
        const std::string assinada =
            assinador::NaPasta(config.DiretorioXML, NomeArquivo("NFE_ASSINADA", numero, serieArquivo, ".XML"));
        // FAssinaNFCe removes the earlier signed file before it runs the signer, so the file's
        // existence is the test of this signing.
        if (!plat::FileExists(assinada)) {
            const std::string captura =
                assinador::NaPasta(config.DiretorioXML, NomeArquivo("NFE_ASSINADA", numero, serieArquivo, ".txt"));
            const std::string linha = ErroAssinador(captura);
            erro = !linha.empty() ? "Não foi possível assinar o XML. Motivo: \r" + linha
                                  : "Arquivo de retorno " + assinada + " não encontrado no diretório.";
        }
        log.Info("GerarXMLNFe RetornoFAssinaNFCe Nota:" + numero + " Retorno:" + erro);
        if (!erro.empty()) return;
        // 10: an empty or unreadable signed document ends the run
        const std::string assinado = plat::ReadFileBytes(assinada);
        if (plat::Trim(assinado).empty()) {
            erro = "Não foi possível assinar o XML. Motivo: \rO documento assinado está vazio.";
            return;
        }
        FGravarNFCEAssinada(conexao, config, erro, !opcao2, assinada, plat::SplitLines(assinado), chave, serie, numero);
        log.Info("GerarXMLNFe RetornoFGravarNFeAssinada Nota:" + numero + " Retorno:" + erro);
        if (!erro.empty()) return;
        // 11
        FAssinaNFCe(conexao, empresa, erro, true, config.GerarLog, false, numero, serieArquivo, config.DiretorioXML, programa);
        // The note is stored before it is validated: if the check fails, the row stays in
        // COMPLNFCE and both XML files stay in the folder.
        log.Info("GerarXMLNFe RetornoFAssinaNFCe Nota:" + numero + " Retorno:" + erro);
        if (!erro.empty()) return;
        // 12
        std::string lote;
        // The returned flag is not used; the digits test on `lote` decides alone.
        FBuscarNumeroLote(conexao, lote);
        if (!SoAlgarismosAparado(lote)) {
            erro = "Não foi possível obter o número do lote de envio. Motivo: " + lote;
            return;
        }
        // 13
        const std::string texto = MontaCabecalhoLote(config.VersaoEnviLote, plat::Trim(lote), config.EnvioSincrono) +
                                  plat::ReadFileBytes(assinada) + "\r\n</enviNFe>";
        // A separate variable, so a failure to store XMLLOTE is logged by FGravarXMLLote without
        // stopping the run or reaching `erro`. The signed file was read again for `texto`, which
        // therefore carries what the file holds after MontaQRCode was given its path.
        std::string erroLote;
        FGravarXMLLote(conexao, empresa, erroLote, texto, serie, numero);
        const std::string arquivoLote = assinador::NaPasta(RetornaCampoParaNFCe(conexao, empresa, "DIRETORIOXML"),
                                                           NomeArquivo("XML_LOTE", numero, serieArquivo, ".XML"));
        // A failed write of the batch file is likewise just logged, and `erro` stays empty.
        try {
            plat::WriteFileBytes(arquivoLote, texto);
            TLogECF::getInstancia().Info("TClassGerarXmlNFCe", "Salvando arquivo de NFC-e:\r" + arquivoLote);
        } catch (const std::exception&) {
            TLogECF::getInstancia().Erro("TClassGerarXmlNFCe", "Erro ao salvar arquivo de NFC-e:\r" + arquivoLote);
        }
        // 14
        plat::DeleteFile(xmlNFCe);
        // Both working files are removed at the end of a full run; the earlier returns leave them
        // in the folder.
        plat::DeleteFile(assinada);
    } catch (const std::exception& e) {
        erro = e.what();
    }
}
