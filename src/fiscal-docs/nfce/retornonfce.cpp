// The tax authority's result of an NFC-e batch: polled with "resultado" or read from the
// synchronous sending answer, and recorded per protocol in COMPLNFCE (status, protocol, time and
// the distribution document), authorised notes queued for distribution.
#include <exception>
#include <functional>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "bindings/orders/retconsrecinfe.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-helpers/fusohorario.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/dadosnfe.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/utilnfe.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "fiscal-docs/nfce/auxiliarnfce.h"

using plat::db::Query;

using namespace nfceaux;

using N = TClassGerarXmlNFCe;

namespace {



// Works on single bytes, which holds because the text is still Windows-1252 here. Quotes stay as
// they are, so the result suits element content but not attribute values, and text that is already
// escaped is escaped a second time.
std::string EscapaXml(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        default: r += c;
        }
    }
    return r;
}

// An element of Windows-1252 text, written into UTF-8 documents.
std::string El(const char* tag, const std::string& v) {
    // An empty value still gives an opening and closing pair, so an optional element has to be
    // left out by the caller, as MensagemSefaz does.
    return std::string("<") + tag + ">" + plat::Cp1252ToUtf8(EscapaXml(v)) + "</" + tag + ">";
}

// The authority's message to the taxpayer: both elements or neither (optional, and empty they put
// the stored file outside the schema).
std::string MensagemSefaz(const std::string& cMsg, const std::string& xMsg) {
    // The code decides: a blank cMsg drops the text as well, even a filled one, while a cMsg with
    // a blank xMsg goes out alone.
    if (plat::Trim(cMsg).empty()) return "";
    return El("cMsg", cMsg) + (plat::Trim(xMsg).empty() ? std::string() : El("xMsg", xMsg));
}

// Loads the answer and drops a leading declaration that another one follows.
bool CorrigeDeclaracao(const std::string& arquivo) {
    // False means only that the file is missing. An existing file gives true whether or not it was
    // rewritten, and its content is judged later by the parser.
    if (!plat::FileExists(arquivo)) return false;
    std::string texto;
    // The lines are joined without their breaks, so a rewritten file ends up on one line. A file
    // with a single declaration is never written back and keeps its bytes.
    for (const std::string& l : plat::SplitLines(plat::ReadFileBytes(arquivo))) texto += l;
    if (texto.rfind("<?xml", 0) == 0) {
        const auto fim = texto.find("?>");
        // The search starts after the end of the first declaration, so that one cannot match
        // itself. XML allows a declaration only at the start of a document, so with two of them
        // the parser would refuse the whole answer.
        if (fim != std::string::npos && texto.find("<?xml", fim + 2) != std::string::npos)
            plat::WriteFileBytes(arquivo, texto.substr(fim + 2));
    }
    return true;
}

// Turns the internal status into the text the caller receives, where empty means success. An empty
// status is the opposite, no answer at all, so the two must not be confused. Any reason not named
// here gets the rejection prefix: CONTINGENCIA leaves as "-Rejeicao-CONTINGENCIA".
std::string Mapeia(const std::string& status) {
    if (status == "Processado") return "";
    if (status == "EmProcessamento") return "Lote em processamento";
    if (status.empty())
        return "Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.\r\nConsulte a NF-e, pela rotina "
               "de NF-e -> Pesquisa Status NF-e.";
    // An answer the program refused (about another note, without its protocol...) was rejected by
    // nobody: told as it is, not as the authority's rejection.
    const std::string recusada = "nada foi gravado.";
    // Compares the end of the text only. The length test must come first: with a status shorter
    // than the 17 characters of the ending, the unsigned subtraction would wrap and compare would
    // throw.
    if (status.size() >= recusada.size() && status.compare(status.size() - recusada.size(), recusada.size(), recusada) == 0)
        return status;
    return "-Rejeicao-" + status;
}

// A note the queue refuses (its rules on series and numbers) is logged and stays recorded: the
// authorisation must never be rolled back for the sake of the distribution.
void Distribui(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& numero,
               const std::string& serie) try {
    // The try covers the whole function, so a failure while filling the data is logged just like
    // one in the queue itself. The callers run this before their commit; only something not
    // derived from std::exception would reach their handlers and roll the note back.
    TDadosNFe dados;
    dados.SetTipoNFe(TTipoNFe::tpNFCe);
    dados.SetTipoSincNFe(TTipoSincNFe::tsEMISSAO);
    dados.SetCodEmpresa(codEmpresa);
    dados.SetNumNF(numero);
    dados.SetSerie(SerieBD(serie));
    TClassDisponibilizaNFeWSJix(cn).DisponibilizarNFe(dados, false);
} catch (const std::exception& e) {
    RetornaLog().Erro("Distribuição da NFC-e " + numero + ": " + e.what());
}

// Records one protocol in the note's row, inside transaction 1.
struct Protocolo {
    std::string chNFe, cStat, xMotivo, nProt, dhRecbto, cMsg, xMsg;
};

} // namespace

// Cuts the text by position, expecting YYYY-MM-DDThh:mm:ss: day at 8, month at 5, year at 0, time
// at 11. Those 19 characters are the minimum; anything shorter is ignored without an error, and an
// offset after them is dropped.
void TClassGerarXmlNFCe::AtualizaFusoHorario(const std::string& dataHora, plat::db::Connection& conexao) {
    (void)conexao;
    if (dataHora.size() < 19) return;
    const std::string data = dataHora.substr(8, 2) + "/" + dataHora.substr(5, 2) + "/" + dataHora.substr(0, 4);
    TFusoHorarioBO::getInstancia().GravaUltimaAutorizacao(data, dataHora.substr(11, 8));
}

// Builds the distribution document by joining text: the signed note exactly as stored, then the
// protocol given by the caller. The note is not parsed and written again, since changing signed
// content would invalidate its signature.
std::string TClassGerarXmlNFCe::MontaNfeProcNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                 const std::string& numero, const std::string& serie,
                                                 const std::string& protNFe) {
    const std::string versao = RetornaCampoParaNFCe(conexao, codEmpresa, "VERSAOPROCDISTXML");
    const std::string portal = RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL");
    Query q(conexao);
    q.SetSQL("SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(SerieBD(serie));
    q.Open();
    // Without a row the signed part is empty and no error is raised here. The two recording
    // methods still stop, because GravaLinha then updates no row for the same key and throws.
    const std::string assinada = q.Eof() ? std::string() : q.FieldByName("NFCEASSINADAXML").AsString();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + portal + "\" versao=\"" +
           VersaoNfeProc(versao, assinada) + "\">\r\n" + assinada + protNFe + "\r\n</nfeProc>";
}

namespace {

// Rebuilds the protocol from the fields already tied to the note, instead of copying the answer's
// text. The elements stand in the order the schema's sequence demands, so new ones cannot be added
// just anywhere. An absent verAplic is filled with "SEF". The authority's message is not written
// here, unlike in MontaProtNFeSinc.
std::string ProtNFeDoLote(plat::db::Connection& cn, const std::string& codEmpresa, const nfeVinculo::Campos& inf) {
    const std::string portal = N::RetornaCampoParaNFCe(cn, codEmpresa, "PORTALFISCAL");
    return "<protNFe xmlns=\"" + portal + "\" versao=\"" + inf.versao + "\"><infProt>" + El("tpAmb", inf.tpAmb) +
           El("verAplic", inf.verAplic.empty() ? std::string("SEF") : inf.verAplic) + El("chNFe", inf.chNFe) +
           El("dhRecbto", inf.dhRecbto) + El("nProt", inf.nProt) + El("digVal", inf.digVal) + El("cStat", inf.cStat) +
           El("xMotivo", inf.xMotivo) + "</infProt></protNFe>";
}

// The row update of one protocol (FGravaProtocolo and its synchronous counterpart).
void GravaLinha(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& numero,
                const std::string& serie, const std::string& status, const std::string& cStat, bool comProtocolo,
                const std::string& nfeProc, const std::string& nProt, const std::string& dhRecbto,
                const std::string& cMsg, const std::string& xMsg) {
    // The statement grows by optional parts, and each part is bound below under the same condition
    // that added it. Change both together, or a parameter is left without a value or a value
    // without its parameter.
    Query w(cn);
    std::string sql = "UPDATE COMPLNFCE SET STATUS = :ST, STATUSPROC = :SP, DATAHORAEMISSAO = :DE";
    // For a rejection these columns are not touched, so a document, protocol and time stored
    // earlier stay in the row.
    if (comProtocolo) sql += ", PROTNFEASSINADAXML = :PX, PROTOCOLO = :P, DATAHORAPROTOCOLO = :DP";
    // A blank cMsg leaves both message columns as they were, and xMsg is then ignored even if
    // filled.
    if (!plat::Trim(cMsg).empty()) sql += ", CODMENSAGEMSEFAZ = :CM, MENSAGEMSEFAZ = :XM";
    w.SetSQL(sql + " WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
    w.ParamByName("ST").AsString(status);
    w.ParamByName("SP").AsString(cStat);
    // This is the local clock at the moment of recording; the authority's time goes to
    // DATAHORAPROTOCOLO.
    w.ParamByName("DE").AsDateTime(plat::Now());
    if (comProtocolo) {
        w.ParamByName("PX").AsString(nfeProc);
        w.ParamByName("P").AsString(nProt);
        w.ParamByName("DP").AsDateTime(TClassGerarXmlNfe::ConverteDataHoraSEFAZ(dhRecbto));
    }
    if (!plat::Trim(cMsg).empty()) {
        w.ParamByName("CM").AsString(cMsg);
        w.ParamByName("XM").AsString(xMsg);
    }
    w.ParamByName("E").AsString(codEmpresa);
    w.ParamByName("N").AsString(numero);
    w.ParamByName("S").AsString(SerieBD(serie));
    w.ExecSQL();
    // The note gone elsewhere while its answer was on the way: the answer is recorded nowhere, and
    // the run must not pass for a recorded one.
    if (w.RowsAffected() == 0)
        throw plat::Exception(nfeVinculo::NotaNaoExisteMais("NFC-e", numero, serie));
}

} // namespace

// Records a polled answer note by note, each in its own transaction, so an error on the third note
// leaves the first two committed and the rest untried. The one status serves all notes: it starts
// as "Processado", an authorised note does not change it, and each other outcome overwrites it.
// With the first note rejected and the second authorised, the caller gets the first one's reason.
void TClassGerarXmlNFCe::FGravaProtocolo(plat::db::Connection& conexao, const std::string& arquivo,
                                         std::string& status, const std::string& codEmpresa,
                                         const std::vector<std::string>& chaves,
                                         const std::vector<std::string>& series,
                                         const std::vector<std::string>& numeros) {
    TLog& log = RetornaLog();
    log.Info("FGravaProtocolo Nota:" + Primeiro(numeros));
    log.Info("FGravaProtocolo IniciaTransacao Nota:" + Primeiro(numeros));
    status = "Processado";
    // This binding supplies only the batch's own reception time, used further down. The protocol's
    // fields come from the check inside the loop, which reads the file itself.
    auto r = retConsReciNFeXsd::LoadretConsReciNFe(arquivo);
    // Each note takes the one protocol of the answer that is about it; an answer that gives it
    // none, two, or one about another document records nothing for it and is no success.
    for (std::size_t i = 0; i < chaves.size() && i < numeros.size() && i < series.size(); ++i) {
        const nfeVinculo::Vinculo v =
            nfeVinculo::ProtocoloDoArquivo(arquivo, EnviadoNFCe(conexao, codEmpresa, chaves[i], numeros[i], series[i]));
        if (!v.valido) {
            // An invalid result without a text of its own means that no protocol was found, so the
            // message is made from the key. No transaction is open yet, so the loop can go on and
            // the row stays as it was.
            status = v.erro.empty() ? SemProtocolo(chaves[i]) : v.erro;
            log.Info("FGravaProtocolo Nota:" + numeros[i] + " " + status);
            continue;
        }
        const nfeVinculo::Campos& inf = v.campos;
        log.Info("FGravaProtocolo RetConsReciNFe:" + inf.chNFe + " - " + chaves[i]);
        IniciaTransacao(conexao, 1);
        try {
            const std::string& cStat = inf.cStat;
            log.Info("FGravaProtocolo Codigo Status(CStat):" + cStat + " Protocolo:" + inf.nProt);
            const bool autorizado = StatusAutorizado(cStat);
            const bool denegado = cStat == "301" || cStat == "205";
            std::string nfeProc;
            if (autorizado || denegado) {
                nfeProc = MontaNfeProcNFCe(conexao, codEmpresa, numeros[i], series[i],
                                           ProtNFeDoLote(conexao, codEmpresa, inf));
                // A denied note is stored with its protocol like an authorised one, yet the status
                // carries the reason, so the caller does not take it for a success.
                if (denegado) status = inf.xMotivo + " junto a SEFAZ.";
                AtualizaFusoHorario(r->Get_dhRecbto(), conexao);
            } else {
                status = inf.xMotivo;
            }
            // Authorised is tested first and gives "A", then 301 or 205 gives "D", and whatever is
            // left gives "R". The document and protocol columns are written only for the first
            // two. The two empty texts leave the authority's message columns unchanged.
            GravaLinha(conexao, codEmpresa, numeros[i], series[i], autorizado ? "A" : denegado ? "D" : "R", cStat,
                       autorizado || denegado, nfeProc, inf.nProt, inf.dhRecbto, "", "");
            log.Info("FGravaProtocolo AtualizacaoComplNFe Nota:" + numeros[i]);
            // Runs after the row is updated and before the commit. A queue error is swallowed
            // inside, so the commit below still takes place.
            if (autorizado) Distribui(conexao, codEmpresa, numeros[i], series[i]);
            ConfirmaTransacao(conexao, 1);
        } catch (...) {
            // The rollback undoes this note only; rethrowing then ends the loop and hands the
            // error to the caller.
            CancelaTransacao(conexao, 1);
            throw;
        }
    }
    log.Info("Fim FGravaProtocolo Nota:" + Primeiro(numeros));
}

// Sorts a polled answer by its batch status. 105 asks the caller to poll again, anything but 104
// returns the batch's reason and records nothing, and 104 goes on to FGravaProtocolo. The result
// travels in status alone, which FRetornoStatusLote uses to end or continue its loop.
void TClassGerarXmlNFCe::FTratarMensagemStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   std::string& status, const std::vector<std::string>& chaves,
                                                   const std::vector<std::string>& series,
                                                   const std::vector<std::string>& numeros,
                                                   const std::string& arquivo) {
    TLog& log = RetornaLog();
    const std::string numero = Primeiro(numeros);
    log.Info("FTratarMensagemStatusLote Nota:" + numero);
    std::shared_ptr<retConsReciNFeXsd::TXMLTRetConsReciNFe> r;
    try {
        if (!CorrigeDeclaracao(arquivo)) throw plat::Exception("ausente");
        r = retConsReciNFeXsd::LoadretConsReciNFe(arquivo);
    } catch (const std::exception&) {
        // An answer that exists but cannot be parsed ends here too, with the same text as a
        // missing file.
        status = "Arquivo de retorno " + arquivo + " não encontrado no diretório.";
        log.Info("FTratarMensagemStatusLote Nota:" + numero + " Erro:" + status);
        return;
    }
    const std::string cStat = r->Get_cStat();
    if (cStat == "105") {
        status = "EmProcessamento";
        return;
    }
    log.Info("FTratarMensagemStatusLote Nota:" + numero + " CodigoRetorno:" + cStat);
    if (cStat != "104") {
        status = r->Get_xMotivo();
        return;
    }
    // A processed batch may carry no protocol, so the count is checked before the first one is
    // taken. With none, FGravaProtocolo still runs and names the missing protocol for each note.
    auto* primeiro = r->Get_protNFe()->Count() > 0 ? r->Get_protNFe()->Items(0)->Get_infProt() : nullptr;
    // Tested before anything is written: otherwise a status of this kind would be recorded in the
    // row as a rejection, "R". Only the first protocol is looked at, and it decides for the whole
    // batch.
    if (primeiro && Indisponivel(primeiro->Get_cStat())) {
        status = "CONTINGENCIA";
        return;
    }
    FGravaProtocolo(conexao, arquivo, status, codEmpresa, chaves, series, numeros);
}

// Asks for the result of a receipt: writes the query file, has the signer send it and reads the
// answer file, again and again until a status is settled. Names and numbers come from the first
// note, while the whole lists go on to be recorded. An empty erro at the end means the notes were
// recorded as authorised.
void TClassGerarXmlNFCe::FRetornoStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            std::string& erro, const TConfiguracaoNFCe& config,
                                            const std::vector<std::string>& chaves,
                                            const std::vector<std::string>& series,
                                            const std::vector<std::string>& numeros, const std::string& recibo) {
    const std::string numero = Primeiro(numeros), serie = Primeiro(series);
    const std::string pasta = RetornaCampoParaNFCe(conexao, codEmpresa, "DIRETORIOXML");
    const std::string consLote = assinador::NaPasta(pasta, NomeArquivo("ConsLote", numero, SerieArq(serie), ".xml"));
    const std::string retStatus = assinador::NaPasta(pasta, NomeArquivo("RetStatus", numero, SerieArq(serie), ".xml"));
    // 1
    MontaConsReciNFe(consLote, recibo, config.VersaoConsRecibo, config.TipoAmbiente);
    // 2
    std::string url, uf;
    FRetornaURLWebService(conexao, config.UFWS, url, config.VersaoLayout, config.TipoAmbiente, "3");
    RetornaEstadoFilial(conexao, codEmpresa, uf);
    const std::vector<std::string> argumentos = {assinador::kResultado, url,
                                                 assinador::UfVersao(std::to_string(RetornaCodigoUF(uf)),
                                                                     config.VersaoCabecalho),
                                                 consLote, retStatus};
    // The file name depends on the note and not on the receipt, so a file left by an earlier query
    // would otherwise pass for this one's answer.
    plat::DeleteFile(retStatus);
    std::string status;
    RetornaLog().Info("FRetornoStatusLote StatusLote Nota:" + numero);
    // 3
    // What the signer said when no answer file came: an answer that came unreadable (not XML, refused)
    // is not asked for again, and is named as the synchronous sending names it.
    std::string motivo;
    // Each round sleeps 2000 ms before the call, the first included, and 300 ms after it. Sixteen
    // rounds therefore wait at least 36.8 seconds, plus the time the signer takes.
    for (int tentativa = 1; tentativa <= 16; ++tentativa) {
        plat::Sleep(2000);
        PExecutarWs(assinador::Programa(assinador::kProgramaNFCe), argumentos, retStatus, false,
                    config.UtilizaCertificadoA3);
        plat::Sleep(300);
        if (plat::FileExists(retStatus)) {
            FTratarMensagemStatusLote(conexao, codEmpresa, status, chaves, series, numeros, retStatus);
            // Up to round 14 a batch still in process clears the status, which keeps the loop
            // going. In round 15 the status stays, ends the loop and becomes "Lote em
            // processamento". Round 16 is reached only when round 15 left the status empty.
            if (status == "EmProcessamento" && tentativa <= 14) status.clear();
        } else {
            // Kept from round to round, but used after the loop only if no status was settled; an
            // answer file read later takes precedence.
            motivo = ErroAssinadorNFCe(retStatus);
            if (motivo.rfind("Resposta do serviço", 0) == 0) break;
        }
        if (!status.empty()) break;
    }
    // 4
    erro = status.empty() && !motivo.empty() ? motivo : Mapeia(status);
}

// Reads an answer by element names alone, so the same code serves a sending answer, a receipt
// answer and a status query. The fields are not yet tied to a particular note;
// FTratarMensagemRetornoSincrono does that afterwards. The keys and series serve only the message
// lookup for 806.
void TClassGerarXmlNFCe::LerRetornoLote(const std::string& arquivo, const std::vector<std::string>& chaves,
                                        const std::vector<std::string>& series, plat::db::Connection& conexao,
                                        TCamposRetorno& c) {
    // Clears what an earlier read left, so an element absent from this answer comes out empty and
    // not with an old value.
    c = TCamposRetorno{};
    // The document is freed on every way out, exceptions included. The option keeps the parser
    // from fetching anything over the network.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc) throw plat::Exception("Arquivo de retorno " + arquivo + " inválido.");
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    // The value of the last element of that name (under a parent of that name, when given), in
    // a depth-first walk from the root's children.
    auto busca = [&](const char* nome, const char* pai) {
        std::string valor;
        std::function<void(xmlNodePtr)> anda = [&](xmlNodePtr n) {
            for (; n; n = n->next) {
                if (n->type != XML_ELEMENT_NODE) continue;
                const bool mesmoNome = std::string(reinterpret_cast<const char*>(n->name)) == nome;
                const bool mesmoPai = !pai || (n->parent && n->parent->type == XML_ELEMENT_NODE &&
                                               std::string(reinterpret_cast<const char*>(n->parent->name)) == pai);
                // The walk does not stop at a match, so a later one replaces the value. With two
                // infProt elements, each field comes from the last one that has it.
                if (mesmoNome && mesmoPai) {
                    xmlChar* t = xmlNodeGetContent(n);
                    valor = plat::Utf8ToCp1252(t ? reinterpret_cast<const char*>(t) : "");
                    // The content is a copy allocated by libxml2, so it has to be released here,
                    // once its text has been converted.
                    xmlFree(t);
                }
                anda(n->children);
            }
        };
        if (raiz) anda(raiz->children);
        return valor;
    };
    const std::string raizNome = raiz ? reinterpret_cast<const char*>(raiz->name) : "";
    // The root's own children are reached through the walk only by their parent's name.
    auto buscaLote = [&](const char* nome, const char* pai) {
        // Among the root's own children the first match wins, whereas busca returns the last. The
        // search below covers an answer wrapped in another root. Asking for the parent's name
        // keeps the levels apart: in a batch with 104 and a protocol with 100, the batch field
        // gets 104.
        if (raizNome == pai) {
            for (xmlNodePtr n = raiz->children; n; n = n->next)
                if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == nome) {
                    xmlChar* t = xmlNodeGetContent(n);
                    std::string v = plat::Utf8ToCp1252(t ? reinterpret_cast<const char*>(t) : "");
                    xmlFree(t);
                    return v;
                }
        }
        return busca(nome, pai);
    };
    c.cStatLote = buscaLote("cStat", "retEnviNFe");
    c.xMotivoLote = buscaLote("xMotivo", "retEnviNFe");
    // The next kind of answer is tried only when both fields are empty; a code without a text, or
    // the reverse, counts as found.
    if (c.cStatLote.empty() && c.xMotivoLote.empty()) {
        c.cStatLote = buscaLote("cStat", "retConsReciNFe");
        c.xMotivoLote = buscaLote("xMotivo", "retConsReciNFe");
    }
    c.tpAmb = busca("tpAmb", "infProt");
    c.verAplic = busca("verAplic", "infProt");
    c.chNFe = busca("chNFe", "infProt");
    c.dhRecbto = busca("dhRecbto", "infProt");
    c.nProt = busca("nProt", "infProt");
    c.digVal = busca("digVal", "infProt");
    c.cStat = busca("cStat", "infProt");
    c.xMotivo = busca("xMotivo", "infProt");
    c.cMsg = busca("cMsg", "infProt");
    c.xMsg = busca("xMsg", "infProt");
    std::string cauda;
    // Cut out before the text is replaced, since the replacement may not name the item. A reason
    // ending in "[nItem:3]" keeps that ending after the new 854 message; for 806 it is not added.
    if (const auto p = c.xMotivo.find("[nItem:"); p != std::string::npos) cauda = c.xMotivo.substr(p);
    if (c.cStat == "854") {
        c.xMotivo = TMensagemnfeDao(conexao).RetornaMensagem("854", c.xMotivo) + cauda;
    } else if (c.cStat == "806") {
        std::string codEmpresa;
        try {
            // Without a logged branch the session may throw; the lookup then goes on with an empty
            // company code instead of losing the whole answer.
            codEmpresa = TSessao::getInstancia().getFilialLogada().Codempresa;
        } catch (const std::exception&) {
        }
        c.xMotivo = TMensagemnfeDao(conexao).RetornaMensagem("806", c.xMotivo, false, Primeiro(chaves), codEmpresa,
                                                             Primeiro(series));
    }
    // Comes last, so a status query's own result is used only when neither kind of batch answer
    // gave one. This is where the 100 that FTratarMensagemRetornoSincrono turns into 104 can come
    // from.
    if (c.cStatLote.empty() && c.xMotivoLote.empty()) {
        c.cStatLote = buscaLote("cStat", "retConsSitNFe");
        c.xMotivoLote = buscaLote("xMotivo", "retConsSitNFe");
    }
}

// Gives the protocol's text only if its key equals the one stored in the row and its status is
// authorised; otherwise it returns the marker "---". Unlike ProtNFeDoLote it adds the authority's
// message after xMotivo, when there is one.
std::string TClassGerarXmlNFCe::MontaProtNFeSinc(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                 const std::string& chaveLinha, const TCamposRetorno& c) {
    if (c.chNFe != chaveLinha || !StatusAutorizado(c.cStat)) return "---";
    const std::string portal = RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL");
    const std::string versao =
        VersaoNfeProc(RetornaCampoParaNFCe(conexao, codEmpresa, "VERSAOPROCDISTXML"), "");
    return "<protNFe xmlns=\"" + portal + "\" versao=\"" + versao + "\"><infProt>" + El("tpAmb", c.tpAmb) +
           El("verAplic", c.verAplic.empty() ? std::string("SEF") : c.verAplic) + El("chNFe", c.chNFe) +
           El("dhRecbto", c.dhRecbto) + El("nProt", c.nProt) + El("digVal", c.digVal) + El("cStat", c.cStat) +
           El("xMotivo", c.xMotivo) + MensagemSefaz(c.cMsg, c.xMsg) + "</infProt></protNFe>";
}

// Records the single protocol held in c, in the note whose key it carries; the other notes are
// skipped and stay untouched. If no key matches, nothing is written and the status set before the
// loop reports the missing protocol, so that assignment must stay ahead of it.
void TClassGerarXmlNFCe::FGravaProtocoloSincNFCE(plat::db::Connection& conexao, const TCamposRetorno& c,
                                                 std::string& status, const std::string& codEmpresa,
                                                 const std::vector<std::string>& chaves,
                                                 const std::vector<std::string>& series,
                                                 const std::vector<std::string>& numeros) {
    TLog& log = RetornaLog();
    log.Info("FGravaProtocoloSincNFCE Nota:" + Primeiro(numeros));
    log.Info("FGravaProtocoloSincNFCE IniciaTransacao Nota:" + Primeiro(numeros));
    status = SemProtocolo(Primeiro(chaves));
    for (std::size_t i = 0; i < chaves.size() && i < numeros.size() && i < series.size(); ++i) {
        log.Info("FGravaProtocoloSincNFCE RetConsReciNFe:" + c.chNFe + " - " + chaves[i]);
        if (c.chNFe != chaves[i]) continue;
        status = "Processado";
        IniciaTransacao(conexao, 1);
        try {
            log.Info("FGravaProtocoloSincNFCE Codigo Status(CStat):" + c.cStat + " Protocolo:" + c.nProt);
            const bool autorizado = StatusAutorizado(c.cStat);
            const bool denegado = c.cStat == "301" || c.cStat == "205";
            std::string nfeProc;
            if (autorizado || denegado) {
                // The row's own key decides whether the protocol goes into the document.
                Query k(conexao);
                k.SetSQL("SELECT CHAVEACESSO FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
                k.ParamByName("E").AsString(codEmpresa);
                k.ParamByName("N").AsString(numeros[i]);
                k.ParamByName("S").AsString(SerieBD(series[i]));
                k.Open();
                // Without a row the key is empty and cannot match a real one; GravaLinha then
                // finds no row to update and throws, which rolls back.
                const std::string chaveLinha = k.Eof() ? std::string() : k.FieldByName("CHAVEACESSO").AsString();
                k.Close();
                nfeProc = MontaNfeProcNFCe(conexao, codEmpresa, numeros[i], series[i],
                                           MontaProtNFeSinc(conexao, codEmpresa, chaveLinha, c));
                if (denegado) status = c.xMotivo;
                AtualizaFusoHorario(c.dhRecbto, conexao);
            } else {
                status = c.xMotivo;
            }
            // The message code is passed only for an authorised note. For the others it is empty,
            // and GravaLinha then ignores the text and leaves both columns alone.
            GravaLinha(conexao, codEmpresa, numeros[i], series[i], autorizado ? "A" : denegado ? "D" : "R", c.cStat,
                       autorizado || denegado, nfeProc, c.nProt, c.dhRecbto, autorizado ? c.cMsg : std::string(),
                       c.xMsg);
            log.Info("FGravaProtocoloSincNFCE AtualizacaoComplNFe Nota:" + numeros[i]);
            if (autorizado) Distribui(conexao, codEmpresa, numeros[i], series[i]);
            ConfirmaTransacao(conexao, 1);
        } catch (...) {
            CancelaTransacao(conexao, 1);
            throw;
        }
    }
    log.Info("Fim FGravaProtocolo Nota:" + Primeiro(numeros));
}

// Handles a synchronous answer in three steps: LerRetornoLote reads it loosely, the batch status
// is judged, and only then is the protocol tied to the first note and recorded. Returns before
// that last step write nothing to the note, so the row changes only for a protocol proven to be
// about it.
void TClassGerarXmlNFCe::FTratarMensagemRetornoSincrono(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                        std::string& status, const std::vector<std::string>& chaves,
                                                        const std::vector<std::string>& series,
                                                        const std::vector<std::string>& numeros,
                                                        const std::string& arquivo) {
    TLog& log = RetornaLog();
    const std::string numero = Primeiro(numeros);
    log.Info("FTratarMensagemStatusLote Nota:" + numero);
    TCamposRetorno c;
    try {
        if (!CorrigeDeclaracao(arquivo)) throw plat::Exception("ausente");
        LerRetornoLote(arquivo, chaves, series, conexao, c);
    } catch (const std::exception&) {
        status = "Arquivo de retorno " + arquivo + " não encontrado no diretório.";
        log.Info("FTratarMensagemStatusLote Nota:" + numero + " Erro:" + status);
        return;
    }
    // A status query answers with the note's own status, not a batch's. Treating that pair as 104
    // lets an authorised note pass the batch test below; code and text must both match exactly.
    if (c.cStatLote == "100" && c.xMotivoLote == "Autorizado o uso da NF-e") {
        c.cStatLote = "104";
        c.xMotivoLote = "Lote processado";
    }
    if (c.cStatLote == "105") {
        status = "EmProcessamento";
        return;
    }
    log.Info("FTratarMensagemStatusLote Nota:" + numero + " CodigoRetorno:" + c.cStatLote);
    if (c.cStatLote != "104") {
        status = c.xMotivoLote;
        return;
    }
    // The protocol is read only when it is the one element of the answer about the note sent.
    const std::string chave = Primeiro(chaves);
    const nfeVinculo::Vinculo v =
        nfeVinculo::ProtocoloDoArquivo(arquivo, EnviadoNFCe(conexao, codEmpresa, chave, numero, Primeiro(series)));
    if (!v.valido) {
        status = v.erro.empty() ? SemProtocolo(chave) : v.erro;
        log.Info("FTratarMensagemStatusLote Nota:" + numero + " " + status);
        return;
    }
    // LerRetornoLote may have put a fuller text in xMotivo for 854 or 806. It is kept only if it
    // belongs to the same key and status as the verified protocol. The test must run before the
    // assignments below, which overwrite the values it compares.
    if (c.chNFe != v.campos.chNFe || c.cStat != v.campos.cStat) c.xMotivo = v.campos.xMotivo;
    c.tpAmb = v.campos.tpAmb;
    c.verAplic = v.campos.verAplic;
    c.chNFe = v.campos.chNFe;
    c.dhRecbto = v.campos.dhRecbto;
    c.nProt = v.campos.nProt;
    c.digVal = v.campos.digVal;
    c.cStat = v.campos.cStat;
    c.cMsg = v.campos.cMsg;
    c.xMsg = v.campos.xMsg;
    if (!StatusAutorizado(c.cStat)) {
        // Adds the code unless the text already has it: 539 with "Duplicidade" gives " Status: 539
        // - Duplicidade", and Mapeia then puts its prefix in front of the leading space.
        status = c.xMotivo.find("Status: " + c.cStat) != std::string::npos ? " " + c.xMotivo
                                                                           : " Status: " + c.cStat + " - " + c.xMotivo;
        log.Info("Result: " + status);
        std::string descartado;
        // The refusal is still recorded in the row, but the called method sets a status of its
        // own. The throwaway variable keeps that from replacing the text just composed.
        FGravaProtocoloSincNFCE(conexao, c, descartado, codEmpresa, chaves, series, numeros);
        return;
    }
    FGravaProtocoloSincNFCE(conexao, c, status, codEmpresa, chaves, series, numeros);
}

// Waits for a synchronous answer that others write; it sends nothing itself. The sending answer
// has precedence, and the query's file is read only while the first is missing. If neither
// appears, the 61 rounds of 300 ms wait at least 18.3 seconds, and Mapeia turns the empty status
// into the no-answer text.
void TClassGerarXmlNFCe::FTrataRetornoSincronoNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                   std::string& erro, const std::string& arquivoConsulta,
                                                   const std::vector<std::string>& chaves,
                                                   const std::vector<std::string>& series,
                                                   const std::vector<std::string>& numeros,
                                                   const std::string& arquivoEnvio) {
    std::string status;
    RetornaLog().Info("FTrataRetornoSincronoNFCe StatusLote Nota:" + Primeiro(numeros));
    for (int tentativa = 1; tentativa <= 61; ++tentativa) {
        if (!plat::FileExists(arquivoEnvio)) {
            plat::Sleep(300);
            if (plat::FileExists(arquivoConsulta))
                FTratarMensagemRetornoSincrono(conexao, codEmpresa, status, chaves, series, numeros, arquivoConsulta);
        } else {
            FTratarMensagemRetornoSincrono(conexao, codEmpresa, status, chaves, series, numeros, arquivoEnvio);
        }
        // The same rule as in FRetornoStatusLote, with other limits: a batch in process is cleared
        // up to round 59 and reported in round 60. Any other text, an unreadable file included,
        // ends the loop at once.
        if (status == "EmProcessamento" && tentativa <= 59) status.clear();
        if (!status.empty()) break;
    }
    erro = Mapeia(status);
}
