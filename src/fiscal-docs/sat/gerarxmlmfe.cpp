/*
 * Sends NFC-e authorisations and cancellations through an integrator that exchanges XML files in
 * two folders, and reads the answers. enviaNFCe and cancelaNFCe wrap a signed file in a SOAP
 * envelope, encode it in Base64 and put it into a command. executaComando writes that command to
 * the entrada folder and polls the saida folder for the answer with the same session number. The
 * answer is read separately: trataRetornoNFCe updates COMPLNFCE, while trataRetornoEvento only
 * reports. Folders, environment, session number and session hook are shared through
 * Configuracao().
 */
#include "fiscal-docs/sat/gerarxmlmfe.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "core/funcoes.h"
#include "fiscal-helpers/fusohorario.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/retornoa3.h"
#include "platform/os/process.h"
#include "fiscal-docs/nfce/auxiliarnfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "platform/xml/leitura.h"
#include "pos-records/finance/base64.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

namespace fs = std::filesystem;
using Doc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

const char* const kNsAutorizacao = "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao";
const char* const kNsSoap = "http://www.w3.org/2003/05/soap-envelope";

std::string Pasta(const std::string& p) { return plat::IncludeTrailingPathDelimiter(plat::MapWindowsPath(p)); }

// Quotes pass unchanged, so the result is meant for element content. In an attribute it fits only
// text without quotes, such as a key of digits.
std::string Esc(const std::string& s) {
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

// Looks at direct children only and compares the local name, so a namespace prefix makes no
// difference. A null parent gives null, which lets calls be chained without tests between them.
xmlNodePtr Filho(xmlNodePtr n, const char* nome) {
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == nome) return c;
    return nullptr;
}

// Depth first: the node itself, its descendants, then its later siblings, returning the first
// match in document order. It suits elements whose depth is unknown, as inside a SOAP envelope;
// Filho is for those whose parent matters.
xmlNodePtr Acha(xmlNodePtr n, const char* nome) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(n->name)) == nome) return n;
        if (xmlNodePtr f = Acha(n->children, nome)) return f;
    }
    return nullptr;
}

// Joins the text of the node and its descendants; null gives an empty text. libxml2 hands out an
// allocated UTF-8 copy, so it is copied into s before xmlFree, then turned into the Windows-1252
// this code works in.
std::string Texto(xmlNodePtr n) {
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return plat::Utf8ToCp1252(s);
}

// The invoice header's date-time ("YYYYMMDDHHMMSS", with the exit or the emission time) and total.
void Cabecalho(plat::db::Connection& cn, const std::string& numero, const std::string& serie, bool saida,
               std::string& dataHora, std::string& valor) {
    // Set first, so an invoice that is not found leaves an empty date-time and a formatted zero.
    dataHora.clear();
    valor = plat::FormatFloat("#,##0.00", 0.0);
    plat::db::Query q(cn);
    q.SetSQL(std::string("SELECT DT_EMISSAO, ") + (saida ? "HORASAIDA" : "HORAEMISSAO") +
             " AS HORA, TOTALNF FROM NFSAIDC WHERE CODEMPRESA = :E AND NUMNF = :N AND SERIE = :S");
    q.ParamByName("E").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
    q.Open();
    if (q.Eof()) return;
    std::string hora;
    for (char c : q.FieldByName("HORA").AsString())
        if (c >= '0' && c <= '9') hora += c;
    // Brings the time to six digits: 14:05 becomes 1405, then 140500; a blank time becomes 000000.
    hora = (hora + "000000").substr(0, 6);
    dataHora = plat::FormatDateTime("yyyymmdd", q.FieldByName("DT_EMISSAO").AsDateTime()) + hora;
    valor = plat::FormatFloat("#,##0.00", q.FieldByName("TOTALNF").AsFloat());
}

// A duplicate (204) answers a note the authority already received. The integrator's files carry
// no query by key to fetch its protocol, so the note is neither refused (the clerk would issue it
// again) nor authorised (no protocol came): it stays pending, and the clerk is told what to do.
std::string JaRecebida(const std::string& chave) {
    const std::string qual = chave.empty() ? std::string() : " (chave " + chave + ")";
    return "A SEFAZ já recebeu esta NFC-e" + qual +
           " e respondeu ao novo envio como duplicidade (204): a nota não foi recusada e fica pendente, sem "
           "protocolo gravado. Consulte a situação dela pela chave de acesso no portal da SEFAZ antes de "
           "qualquer nova emissão; não emita outra nota no lugar desta.";
}

// A SOAP Body holds one answer or one Fault. An integrator's answer whose Body holds a Fault
// (alone, or before, after or inside the answer) is the service's refusal: nothing of it is read or
// recorded, and the clerk is told, as the signer and the web edition's client tell it.
std::string FalhaNoCorpo(const std::string& soap) {
    std::shared_ptr<plat::TXMLDocument> doc;
    try {
        doc = plat::LoadXMLBytes(soap);
    } catch (const plat::EXMLDocError&) {
        return "";  // what is no document is told by the answer's reader
    }
    const plat::xml::CorpoSoap corpo = plat::xml::LeCorpoSoap(*doc);
    if (!corpo.comFalha) return "";
    // The fault's own text goes first and erro stands in when there is none. The added sentence
    // keeps the result from being empty, and an empty result is how callers recognise an answer
    // without a fault.
    return (corpo.falha.empty() ? corpo.erro : corpo.falha) + " Nada foi gravado.";
}

} // namespace

// One configuration for the process, returned by reference so that it can be filled in. The
// folders and the environment must be set before a command is sent; reiniciaSessao may stay empty,
// and the sending methods write sessao themselves.
TConfiguracaoIntegrador& TGerarXMLMFE::Configuracao() {
    static TConfiguracaoIntegrador c;
    return c;
}

std::string TGerarXMLMFE::montaEnvelopeSoap(const std::string& xmlAssinado) {
    std::string corpo = xmlAssinado;
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A declaration may stand only at the start of a document, so inside the envelope it would
    // make the XML ill-formed. Just this exact spelling is found: the signed file must carry it so
    // or have none.
    if (const auto p = corpo.find(declaracao); p != std::string::npos) corpo.erase(p, declaracao.size());
    return std::string("<?xml version=\"1.0\"?>\n<soap:Envelope xmlns:nfe=\"") + kNsAutorizacao + "\" xmlns:soap=\"" +
           kNsSoap +
           "\"><soap:Header><nfe:nfeCabecMsg><nfe:versaoDados>3.10</nfe:versaoDados><nfe:cUF>23</nfe:cUF>"
           "</nfe:nfeCabecMsg></soap:Header><soap:Body><nfe:nfeDadosMsg>" +
           corpo + "</nfe:nfeDadosMsg></soap:Body></soap:Envelope>";
}

// An empty result means that the file is missing or blank, and the senders then stop before
// writing a command. Base64 lets the whole envelope travel as one parameter's text without its
// markup mixing with the command's.
std::string TGerarXMLMFE::leXmlAssinado(const std::string& arquivo) {
    if (!plat::FileExists(arquivo)) return "";
    const std::string texto = plat::Trim(plat::ReadFileBytes(arquivo));
    if (texto.empty()) return "";
    return plat::Trim(codificaBase64(montaEnvelopeSoap(texto)));
}

// The session number goes in twice: as the command's Identificador, which aguardaResposta later
// looks for in the answers, and as the numeroSessao parameter. Values are escaped and turned to
// UTF-8, as the declaration says; metodo goes into an attribute as it is, so it must be a plain
// name.
std::string TGerarXMLMFE::montaComando(int sessao, const std::string& metodo, int codigoUF, const std::string& dados,
                                       const std::string& numero, const std::string& dataHora,
                                       const std::string& valor) {
    auto parametro = [](const std::string& nome, const std::string& v) {
        return "<Parametro><Nome>" + nome + "</Nome><Valor>" + plat::Cp1252ToUtf8(Esc(v)) + "</Valor></Parametro>";
    };
    const std::string s = std::to_string(sessao);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Integrador><Identificador><Valor>" + s +
           "</Valor></Identificador><Componente Nome=\"NFCE\"><Metodo Nome=\"" + metodo + "\"><Parametros>" +
           parametro("numeroSessao", s) + parametro("cUF", std::to_string(codigoUF)) + parametro("dados", dados) +
           parametro("NumeroNFCe", numero) + parametro("DataHoraNFCeGerado", dataHora) + parametro("ValorNFCe", valor) +
           "</Parametros></Metodo></Componente></Integrador>";
}

bool TGerarXMLMFE::gravaComando(const std::string& comando) {
    try {
        // Parsing the text first means that only a well-formed command reaches the folder.
        Doc doc(xmlReadMemory(comando.data(), static_cast<int>(comando.size()), nullptr, nullptr, XML_PARSE_NONET),
                xmlFreeDoc);
        if (!doc) return false;
        const std::string arquivo = Pasta(Configuracao().entrada) + "ComandoMFe.xml";
        // Written beside and renamed, so the integrator never reads half a command.
        const std::string temp = arquivo + ".tmp";
        if (xmlSaveFormatFileEnc(temp.c_str(), doc.get(), "UTF-8", 0) < 0) return false;
        // Both names are in one folder, so the rename is a single step and replaces an older
        // command. A failure throws, and the handler turns it into false.
        fs::rename(temp, arquivo);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TGerarXMLMFE::apagaComando() {
    const std::string arquivo = Pasta(Configuracao().entrada) + "ComandoMFe.xml";
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
}

// Polls ten times, 1300 ms apart, so it gives up after some 13 seconds plus the reading time. No
// value means that no answer came; an empty text is an answer.
std::optional<std::string> TGerarXMLMFE::aguardaResposta(int identificador, bool apagaResposta) {
    std::optional<std::string> resposta;
    std::string arquivoResposta;
    for (int rodada = 0; rodada < 10 && !resposta; ++rodada) {
        plat::Sleep(1300);
        std::vector<std::string> arquivos;
        std::error_code ec;
        // With ec, a folder that cannot be opened yields no entries instead of throwing, and the
        // round counts as one without answers.
        for (const auto& e : fs::directory_iterator(plat::MapWindowsPath(Configuracao().saida), ec))
            if (e.is_regular_file()) arquivos.push_back(e.path().string());
        std::sort(arquivos.begin(), arquivos.end());
        for (const std::string& a : arquivos) {
            Doc doc(xmlReadFile(a.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                    xmlFreeDoc);
            xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
            // One foreign or unreadable file met before the match ends the whole wait;
            // executaComando treats the exception as no answer.
            if (!raiz || std::string(reinterpret_cast<const char*>(raiz->name)) != "Integrador")
                throw plat::Exception("Arquivo de resposta inválido: " + a);
            const int valor = plat::StrToIntDef(Texto(Filho(Filho(raiz, "Identificador"), "Valor")), -1);
            if (valor != identificador) continue;
            // 0 is the number executaComando falls back to when it can read none from the command;
            // such an answer is accepted but its content is not read.
            resposta = valor == 0 ? std::string() : Texto(Filho(Filho(raiz, "Resposta"), "retorno"));
            arquivoResposta = a;
            break;
        }
    }
    // Removed so that a later command with the same session number cannot take this answer for its
    // own.
    if (resposta && apagaResposta) plat::DeleteFile(arquivoResposta);
    return resposta;
}

// Ends in one of three ways: an empty text when the command could not be written, the content of
// the answer, or kSemRetorno when the wait ran out or failed. An answer may itself be empty.
std::string TGerarXMLMFE::executaComando(const std::string& comando, bool apagaResposta) {
    std::string resultado;
    Doc doc(xmlReadMemory(comando.data(), static_cast<int>(comando.size()), nullptr, nullptr, XML_PARSE_NONET),
            xmlFreeDoc);
    const int identificador =
        plat::StrToIntDef(Texto(Filho(Filho(doc ? xmlDocGetRootElement(doc.get()) : nullptr, "Identificador"), "Valor")), 0);
    if (!gravaComando(comando)) return resultado;
    std::optional<std::string> resposta;
    try {
        resposta = aguardaResposta(identificador, apagaResposta);
    } catch (const std::exception&) {
        resposta.reset();
    }
    if (resposta) return *resposta;
    // The command is withdrawn before its number is released; the other way round, the next
    // command could draw the number while this one still lay in the folder.
    apagaComando();
    // The session number was not used by the equipment: the next command draws it again.
    if (Configuracao().reiniciaSessao) Configuracao().reiniciaSessao(identificador);
    return kSemRetorno;
}

// Returns an empty text without contacting the integrator when the signed file is missing or blank
// or the environment is neither 1 nor 2. Environment 2 uses the method name with an H in front. A
// caller must sort out kSemRetorno before treating the result as an answer for trataRetornoNFCe.
std::string TGerarXMLMFE::enviaNFCe(plat::db::Connection& conexao, const std::string& arquivoLote,
                                    const std::string& numero, int codigoUF, int sessao, const std::string& serie) {
    Configuracao().sessao = sessao;
    const std::string dados = leXmlAssinado(arquivoLote);
    if (dados.empty()) return "";
    const int ambiente = Configuracao().ambiente;
    if (ambiente != 1 && ambiente != 2) return "";
    std::string dataHora, valor;
    Cabecalho(conexao, numero, serie, true, dataHora, valor);
    return executaComando(montaComando(sessao, ambiente == 1 ? "NfeAutorizacaoLote12" : "HNfeAutorizacaoLote12",
                                       codigoUF, dados, numero, dataHora, valor),
                          true);
}

// Turns YYYY-MM-DDTHH:MM:SS into DD/MM/YYYY HH:MM:SS by position. The first 19 characters count,
// so an offset such as -03:00 is dropped without converting the time; a shorter text gives an
// empty one.
std::string TGerarXMLMFE::formataDataProtocolo(const std::string& d) {
    if (d.size() < 19) return "";
    return d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4) + " " + d.substr(11, 2) + ":" +
           d.substr(14, 2) + ":" + d.substr(17, 2);
}

// Puts the signed note and its protocol into one document. assinada goes in unescaped and
// unaltered, because a change to its content would break the signature, and it must carry no XML
// declaration, since it lands in the middle of the text.
std::string TGerarXMLMFE::montaNfeProc(plat::db::Connection& conexao, const std::string& codEmpresa,
                                       const std::string& assinada, const nfeVinculo::Campos& inf) {
    const std::string portal = TClassGerarXmlNFCe::RetornaCampoParaNFCe(conexao, codEmpresa, "PORTALFISCAL");
    const std::string versao = TClassGerarXmlNFCe::RetornaCampoParaNFCe(conexao, codEmpresa, "VERSAOPROCDISTXML");
    auto el = [](const char* tag, const std::string& v) {
        return std::string("<") + tag + ">" + plat::Cp1252ToUtf8(Esc(v)) + "</" + tag + ">";
    };
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + portal + "\" versao=\"" + versao + "\">" +
           assinada + "<protNFe xmlns=\"" + portal + "\" versao=\"" + versao + "\"><infProt>" + el("tpAmb", inf.tpAmb) +
           el("verAplic", inf.verAplic.empty() ? std::string("SEF") : inf.verAplic) + el("chNFe", inf.chNFe) +
           el("dhRecbto", inf.dhRecbto) + el("nProt", inf.nProt) + el("digVal", inf.digVal) + el("cStat", inf.cStat) +
           el("xMotivo", inf.xMotivo) + "</infProt></protNFe></nfeProc>";
}

// Returns EmProcessamento for 105, an empty text for an authorised note, and otherwise the reason
// to show. Faults and unreadable answers throw before the database is touched. The status of the
// lot is judged first, then that of the protocol inside it.
std::string TGerarXMLMFE::trataRetornoNFCe(plat::db::Connection& conexao, const std::string& soap,
                                           const std::string& numero, const std::string& serie) {
    if (const std::string falha = FalhaNoCorpo(soap); !falha.empty()) throw plat::Exception(falha);
    // The retEnviNFe inside the envelope's body.
    Doc envelope(xmlReadMemory(soap.data(), static_cast<int>(soap.size()), nullptr, nullptr, XML_PARSE_NONET),
                 xmlFreeDoc);
    xmlNodePtr ret = envelope ? Acha(xmlDocGetRootElement(envelope.get()), "retEnviNFe") : nullptr;
    if (!ret) throw plat::Exception("Retorno da SEFAZ inválido.");
    // Copied into a document of its own, the answer takes along the namespaces it inherits (a
    // prefix the authority declared once on the envelope).
    Doc soResposta(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")), xmlFreeDoc);
    xmlNodePtr copia = soResposta ? xmlDocCopyNode(ret, soResposta.get(), 1) : nullptr;
    if (!copia) throw plat::Exception("Retorno da SEFAZ inválido.");
    xmlDocSetRootElement(soResposta.get(), copia);
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, soResposta.get(), copia, 0, 0);
    // The content belongs to the buffer, so it is copied before xmlBufferFree.
    const std::string xmlRet = reinterpret_cast<const char*>(xmlBufferContent(buf));
    xmlBufferFree(buf);
    const std::string cStat = Texto(Filho(ret, "cStat"));
    // Still being processed: the row stays as it is, since there is no result to record.
    if (cStat == "105") return "EmProcessamento";
    const std::string codEmpresa = TSessao::getInstancia().getFilialLogada().Codempresa;
    const std::string serieBD = TFuncoes::converteSerie(serie, true, false);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT NFCEASSINADAXML, CHAVEACESSO FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND "
             "SERIE = :S");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("N").AsString(numero);
    q.ParamByName("S").AsString(serieBD);
    q.Open();
    // Without a row the answer is still judged and its message returned, but grava writes nothing.
    const bool existe = !q.Eof();
    const std::string assinada = existe ? q.FieldByName("NFCEASSINADAXML").AsString() : std::string();
    const std::string chave = existe ? plat::Trim(q.FieldByName("CHAVEACESSO").AsString()) : std::string();
    q.Close();
    std::string resultado;
    // Adds the row's key to each UPDATE, so sql must stop at its SET list. The names E, N and S
    // are taken by that key and bound after liga runs; a SET list must use other names.
    auto grava = [&](const std::string& sql, const std::function<void(plat::db::Query&)>& liga) {
        if (!existe) return;
        plat::db::Query w(conexao);
        w.SetSQL(sql + " WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        liga(w);
        w.ParamByName("E").AsString(codEmpresa);
        w.ParamByName("N").AsString(numero);
        w.ParamByName("S").AsString(serieBD);
        w.ExecSQL();
    };
    // A lot status other than 104 brings no protocol to take: the answer is kept but STATUS is
    // left alone, so the note is not marked refused.
    if (cStat != "104") {
        resultado = cStat == "204" ? JaRecebida(chave) : Texto(Filho(ret, "xMotivo"));
        grava("UPDATE COMPLNFCE SET RETORNOAUTORIZACAOXML = :R", [&](plat::db::Query& w) { w.ParamByName("R").AsString(xmlRet); });
        return resultado;
    }
    // The protocol is taken only when it is the one element of the answer about the note sent.
    const nfeVinculo::Vinculo v =
        nfeVinculo::ProtocoloDoTexto(xmlRet, nfceaux::EnviadoNFCe(conexao, codEmpresa, chave, numero, serie));
    // Nothing is written here, not even the answer, as it may concern another note.
    if (!v.valido) return v.erro.empty() ? nfceaux::SemProtocolo(chave) : v.erro;
    const nfeVinculo::Campos& inf = v.campos;
    const std::string cStatProt = inf.cStat;
    if (cStatProt == "204") {
        grava("UPDATE COMPLNFCE SET RETORNOAUTORIZACAOXML = :R", [&](plat::db::Query& w) { w.ParamByName("R").AsString(xmlRet); });
        return JaRecebida(chave);
    }
    // 150 is an authorisation given out of time: the note is authorised as by 100.
    if (cStatProt != "100" && cStatProt != "150") {
        resultado = inf.xMotivo;
        // The only branch that marks the note refused, R, together with the code and the whole
        // answer.
        grava("UPDATE COMPLNFCE SET STATUS = 'R', RETORNOAUTORIZACAOXML = :R, STATUSPROC = :SP, DATAHORAEMISSAO = :D",
              [&](plat::db::Query& w) {
                  w.ParamByName("R").AsString(xmlRet);
                  w.ParamByName("SP").AsString(cStatProt);
                  w.ParamByName("D").AsDateTime(plat::Now());
              });
        return resultado;
    }
    const std::string dh = formataDataProtocolo(inf.dhRecbto);
    grava("UPDATE COMPLNFCE SET STATUS = 'A', PROTNFEASSINADAXML = :PX, PROTOCOLO = :P, DATAHORAPROTOCOLO = :DP, "
          "RETORNOAUTORIZACAOXML = :R, STATUSPROC = :SP, DATAHORAEMISSAO = :D",
          [&](plat::db::Query& w) {
              // Built inside the binding, which grava runs only when the row exists, so assinada
              // has been read by then.
              w.ParamByName("PX").AsString(montaNfeProc(conexao, codEmpresa, assinada, inf));
              w.ParamByName("P").AsString(inf.nProt);
              w.ParamByName("DP").AsDateTime(plat::StrToDateTime(dh));
              w.ParamByName("R").AsString(xmlRet);
              w.ParamByName("SP").AsString(cStatProt);
              w.ParamByName("D").AsDateTime(plat::Now());
          });
    return resultado;
}

// Reads a cancellation answer and writes nothing; the caller gets either a status with its reason
// or a text in erro. All of them blank means that no usable answer was found.
TGerarXMLMFE::TRetornoEvento TGerarXMLMFE::trataRetornoEvento(const std::string& soap, const std::string& chave) {
    Doc envelope(xmlReadMemory(soap.data(), static_cast<int>(soap.size()), nullptr, nullptr,
                               XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                 xmlFreeDoc);
    xmlNodePtr raiz = envelope ? xmlDocGetRootElement(envelope.get()) : nullptr;
    TRetornoEvento r;
    if (const std::string falha = FalhaNoCorpo(soap); !falha.empty()) {
        r.erro = falha;
        return r;
    }
    // The event's answer counts only when it is the one about this note's cancellation.
    try {
        nfeVinculo::Enviado enviado;
        enviado.chave = chave;
        const nfeVinculo::Vinculo v = nfeVinculo::EventoDoTexto(soap, enviado, "110111|110112");
        if (v.valido) {
            r.cStat = v.campos.cStat;
            r.xMotivo = v.campos.xMotivo;
            return r;
        }
        // Something was found but does not belong to this cancellation, so its error is reported;
        // only when vazio is set does the reading below go on.
        if (!v.vazio) {
            r.erro = v.erro;
            return r;
        }
    } catch (const std::exception&) {
        return r;
    }
    // Looks from the most specific place outward: the event inside the lot, an event anywhere,
    // then the lot itself, whose status can still tell why the request was refused.
    xmlNodePtr lote = Acha(raiz, "retEnvEvento");
    xmlNodePtr evento = Filho(Filho(lote, "retEvento"), "infEvento");
    if (!evento) evento = Filho(Acha(raiz, "retEvento"), "infEvento");
    xmlNodePtr fonte = evento ? evento : lote;
    if (!fonte) return r;
    r.cStat = plat::Trim(Texto(Filho(fonte, "cStat")));
    r.xMotivo = plat::Trim(Texto(Filho(fonte, "xMotivo")));
    // Without this note's cancellation answer the reply may refuse, never register: a registration
    // read from the lot or from another kind of event is not this cancellation's.
    if (r.cStat == "135" || r.cStat == "155") {
        // Starting afresh clears the status too, so a caller that checks cStat cannot take 135 or
        // 155 for a registration.
        r = TRetornoEvento();
        r.erro = "A resposta da SEFAZ não traz o evento de cancelamento da chave " + plat::Trim(chave) +
                 ": nada foi gravado.";
    }
    return r;
}

// Takes the YYYYMMDDHHMMSS that Cabecalho builds and gives YYYY-MM-DDTHH:MM:SS followed by the
// offset for CE. An invoice that was not found brings an empty text, which stays empty.
std::string TGerarXMLMFE::formataDataHoraEvento(const std::string& d) {
    if (d.size() < 14) return "";
    return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) + "T" + d.substr(8, 2) + ":" + d.substr(10, 2) +
           ":" + d.substr(12, 2) + TFusoHorarioBO::getInstancia().RetornaFusoHorario("CE");
}

// Writes the unsigned event that the signer then reads. A failure inside, a missing parameter as
// much as a file error, reaches the caller as a plat::Exception with the same opening words.
void TGerarXMLMFE::gravaEventoCancelamento(plat::db::Connection& conexao, const std::string& arquivo,
                                           const std::string& chave, const std::string& protocolo, int codigoUF,
                                           const std::string& dataHora, const std::string& justificativa) {
    try {
        const std::string codEmpresa = TSessao::getInstancia().getFilialLogada().Codempresa;
        auto campo = [&](const char* c) { return TClassGerarXmlNFCe::RetornaCampoParaNFCe(conexao, codEmpresa, c); };
        if (plat::Trim(campo("VERSAOLAYOUT")).empty() || plat::Trim(campo("TIPOAMBIENTE")).empty())
            throw plat::Exception("Deverá ser informado os parâmetros de versão e tipo de ambiente da NF-e.");
        std::string lote;
        TClassGerarXmlNFCe::FBuscarNumeroLote(conexao, lote);
        auto el = [](const char* tag, const std::string& v) {
            return std::string("<") + tag + ">" + plat::Cp1252ToUtf8(Esc(v)) + "</" + tag + ">";
        };
        // The Id repeats the event's own fields: ID, the type 110111, the key and the sequence 01,
        // so 2 + 6 + 44 + 2 = 54 characters for a key of 44 digits. A change to tpEvento or
        // nSeqEvento must be made here as well.
        const std::string texto =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"" + campo("PORTALFISCAL") +
            "\" versao=\"1.00\">" + el("idLote", plat::Trim(lote)) + "<evento versao=\"1.00\"><infEvento Id=\"ID110111" +
            Esc(chave) + "01\">" + el("cOrgao", std::to_string(codigoUF)) + el("tpAmb", campo("TIPOAMBIENTE")) +
            el("CNPJ", TSessao::getInstancia().getFilialLogada().Cgc) + el("chNFe", chave) +
            el("dhEvento", formataDataHoraEvento(dataHora)) + el("tpEvento", "110111") + el("nSeqEvento", "1") +
            el("verEvento", "1.00") + "<detEvento versao=\"1.00\">" + el("descEvento", "Cancelamento") +
            el("nProt", protocolo) + el("xJust", justificativa) + "</detEvento></infEvento></evento></envEvento>";
        // An empty xmlns would put its element in no namespace. It is dropped now because the
        // content may not change once signed.
        plat::WriteFileBytes(arquivo, plat::ReplaceAll(texto, " xmlns=\"\"", ""));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar xml. Motivo: ") + e.what());
    }
}

// The order is fixed: key and protocol from the database, the event file, the signer, the check of
// its output, then the command. The signer and the later steps work on files that the earlier ones
// leave in the folder named by DIRETORIOXML.
std::string TGerarXMLMFE::cancelaNFCe(plat::db::Connection& conexao, const std::string& justificativa,
                                      const std::string& numero, int codigoUF, int sessao, const std::string& serie) {
    Configuracao().sessao = sessao;
    const std::string codEmpresa = TSessao::getInstancia().getFilialLogada().Codempresa;
    std::string chave, protocolo;
    {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT CHAVEACESSO, PROTOCOLO FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
        q.Open();
        if (!q.Eof()) {
            chave = q.FieldByName("CHAVEACESSO").AsString();
            protocolo = q.FieldByName("PROTOCOLO").AsString();
        }
    }
    std::string dataHora, valor;
    Cabecalho(conexao, numero, serie, false, dataHora, valor);
    const std::string pasta = TClassGerarXmlNFCe::RetornaCampoParaNFCe(conexao, codEmpresa, "DIRETORIOXML");
    const std::string carimbo = plat::FormatDateTime("ddmmyyhhnnss", plat::Now());
    const std::string canc = assinador::NaPasta(pasta, "Canc" + carimbo + ".xml");
    const std::string assinada = assinador::NaPasta(pasta, "CancAssinada" + carimbo + ".xml");
    const std::string retorno = assinador::NaPasta(pasta, "RetCancela" + carimbo + ".xml");
    gravaEventoCancelamento(conexao, canc, chave, protocolo, codigoUF, dataHora, justificativa);
    // The signer, then its console output read as an A3 answer.
    plat::ProcessOptions o;
    // Both streams are captured for the file written below; with no standard input, a signer that
    // asks for something reads end of file instead of waiting.
    o.captureOutput = true;
    o.captureError = true;
    o.stdinFromNull = true;
    const std::string programa = assinador::Programa(assinador::kProgramaNFCe);
    const std::vector<std::string> argumentos = {assinador::kAssina, "infEvento", canc, assinada};
    std::shared_ptr<plat::Process> p = plat::StartProcess(programa, argumentos, o);
    // A signer that overruns the time limit is stopped, but the flow goes on: its output is still
    // saved and examined, and without a signed file the method ends with an empty text below.
    if (p->WaitFor(assinador::kTimeoutMs) != plat::WaitResult::Exited) p->Terminate();
    // Written first, because the A3 reader works on the signer's saved output. The command line
    // heads the file.
    plat::WriteFileBytes(retorno + ".txt", TClassGerarXmlNFCe::LinhaComando(programa, argumentos) + "\r\n" +
                                               p->Output() + p->ErrorOutput());
    std::string erroA3;
    TTrataRetornoCertificadoA3(conexao, codEmpresa, retorno).RetornaMensagemErro(erroA3);
    // An error reported by the signer stops the cancellation before a command is written.
    if (!erroA3.empty()) throw plat::Exception(erroA3);
    const std::string dados = leXmlAssinado(assinada);
    if (dados.empty()) return "";
    const int ambiente = Configuracao().ambiente;
    if (ambiente != 1 && ambiente != 2) return "";
    // The answer comes back unjudged; trataRetornoEvento tells whether the cancellation was
    // registered.
    return executaComando(montaComando(sessao, ambiente == 1 ? "RecepcaoEvento" : "HRecepcaoEvento", codigoUF, dados,
                                       numero, dataHora, valor),
                          true);
}
