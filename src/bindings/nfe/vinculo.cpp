/*
 * Decides whether an answer of the tax authority belongs to the invoice that was sent, and finds
 * cancellations in event and query answers. An Enviado, which can be built here from a database
 * table, goes to Protocolo or Evento, or to their file and text forms, which all end in Confere.
 * Confere reads the candidate elements into Lido maps, keeps the one about the key and returns its
 * fields or an error text. The cancellation functions use the same maps and take a key or type the
 * answer lacks from the event beside it. The database is only queried here, not written.
 */
#include "bindings/nfe/vinculo.h"

#include <map>
#include <vector>

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "platform/xml/leitura.h"
#include "platform/xml/xml.h"

namespace nfeVinculo {

namespace {

// The element children of a node.
std::vector<plat::TXMLNode*> Filhos(plat::TXMLNode* n) {
    std::vector<plat::TXMLNode*> r;
    for (int i = 0; i < n->ChildCount(); ++i) {
        plat::TXMLNode* f = n->ChildAt(i);
        if (f->NodeType() == plat::TNodeType::ntElement) r.push_back(f);
    }
    return r;
}

// Every element named `nome` whose parent is named `pai`, in document order.
void Acha(plat::TXMLNode* n, const char* nome, const char* pai, std::vector<plat::TXMLNode*>& achados) {
    // Names are compared without prefix or namespace. n itself is not tested, only its
    // descendants, so Confere adds a root of the wanted name on its own. The search goes on below
    // a match and appends to achados without clearing it.
    for (plat::TXMLNode* f : Filhos(n)) {
        if (f->LocalName() == nome && n->LocalName() == pai) achados.push_back(f);
        Acha(f, nome, pai, achados);
    }
}

struct Lido {
    std::map<std::string, std::vector<std::string>> valores;  // by field, every occurrence
    // The first occurrence, trimmed. A field that is absent and one that is blank both come back
    // as an empty string; code that must tell them apart looks in valores.
    std::string Um(const std::string& campo) const {
        auto v = valores.find(campo);
        return v == valores.end() || v->second.empty() ? std::string() : plat::Trim(v->second.front());
    }
};

// A field's text as XML reads it: a comment inside the field (or filling an empty one) is no part
// of its value.
std::string TextoDoCampo(plat::TXMLNode* campo) {
    // Text and CDATA pieces are joined in order, so a field made of 13, a comment and then 5 reads
    // as 135.
    std::string t;
    for (int i = 0; i < campo->ChildCount(); ++i) {
        plat::TXMLNode* c = campo->ChildAt(i);
        if (c->NodeType() == plat::TNodeType::ntText || c->NodeType() == plat::TNodeType::ntCData) t += c->Text();
    }
    return t;
}

Lido Le(plat::TXMLNode* el) {
    Lido l;
    for (plat::TXMLNode* f : Filhos(el)) l.valores[f->LocalName()].push_back(TextoDoCampo(f));
    return l;
}

// The event's layout lets its answer leave out the key and the type (retEvento's chNFe and
// tpEvento are optional): where the answer stands beside its event (procEventoNFe), the event
// says them.
void CompletaDoRetorno(plat::TXMLNode* ret, Lido& l);
void CompletaDoEvento(plat::TXMLNode* infEvento, Lido& l) { CompletaDoRetorno(infEvento->ParentNode(), l); }
void CompletaDoRetorno(plat::TXMLNode* ret, Lido& l) {
    plat::TXMLNode* proc = ret ? ret->ParentNode() : nullptr;
    if (!proc || proc->NodeType() != plat::TNodeType::ntElement) return;
    plat::TXMLNode* evento = nullptr;
    for (plat::TXMLNode* f : Filhos(proc))
        if (f->LocalName() == "evento") {
            if (evento) return;  // two events beside one answer: neither says whose it is
            evento = f;
        }
    if (!evento) return;
    for (plat::TXMLNode* inf : Filhos(evento)) {
        if (inf->LocalName() != "infEvento") continue;
        // Only the two fields are read.
        Lido doEvento;
        for (plat::TXMLNode* f : Filhos(inf))
            if (f->LocalName() == "chNFe" || f->LocalName() == "tpEvento")
                doEvento.valores[f->LocalName()].push_back(TextoDoCampo(f));
        // A field is taken over only if the answer has no such element at all: one that is present
        // but blank stays blank. The event must also state it exactly once, since two values would
        // leave open which applies. This has to run before any operator[] access to the same field
        // of l.valores, which would create an entry and make count nonzero.
        for (const char* campo : {"chNFe", "tpEvento"}) {
            auto v = doEvento.valores.find(campo);
            if (l.valores.count(campo) == 0 && v != doEvento.valores.end() && v->second.size() == 1)
                l.valores[campo] = v->second;
        }
    }
}

// An event answer that registers it (the cancellation's 135 and 155, 136 of an event not linked).
bool Registra(const Lido& l) {
    const std::string cStat = l.Um("cStat");
    return cStat == "135" || cStat == "136" || cStat == "155";
}

// Common ending of the refusal texts. Recusa recognises a refusal by it, so a change of wording
// here also has to reach SemProtocolo, which spells it out.
std::string NadaGravado() { return ": nada foi gravado."; }

// Finds the one element nome under pai that answers for enviado.chave. An empty tpEvento means
// protocols, "*" any event, and anything else is a list of types separated by bars. vazio stays
// set when there is no candidate, erro gives the reason for a refusal, and valido is set only
// after every check has passed. campos is filled before the last checks, so a refusal can carry
// fields too and callers must go by valido.
Vinculo Confere(plat::TXMLNode* raiz, const Enviado& enviado, const char* nome, const char* pai,
                const std::string& tpEvento) {
    Vinculo v;
    if (!raiz) return v;
    std::vector<plat::TXMLNode*> elementos;
    if (raiz->LocalName() == nome) elementos.push_back(raiz);
    Acha(raiz, nome, pai, elementos);
    const bool evento = !tpEvento.empty();
    const std::string oQue = evento ? "evento" : "protocolo";
    const std::string chave = plat::Trim(enviado.chave);
    std::vector<Lido> nossos;
    std::string outra;
    for (plat::TXMLNode* el : elementos) {
        Lido l = Le(el);
        if (evento) CompletaDoEvento(el, l);
        // An event answer of another type (a correction letter beside the cancellation) is
        // another event, not another outcome of this one.
        if (evento) {
            // The bars around both sides make the match whole: with 110111|110112 the text
            // searched is |110111|110112|, where |110111| is found and |11011| is not. A missing
            // or repeated type is not filtered out here; a repeated one is refused further down if
            // the element is ours.
            auto t = l.valores.find("tpEvento");
            if (tpEvento != "*" && t != l.valores.end() && t->second.size() == 1 &&
                ("|" + tpEvento + "|").find("|" + plat::Trim(t->second.front()) + "|") == std::string::npos)
                continue;
        }
        v.vazio = false;
        bool nosso = false;
        // operator[] leaves an empty entry for an absent key, which Um and the check for repeated
        // fields both treat as no value. With several chNFe one match is enough here, and the
        // repetition is refused below.
        for (const std::string& c : l.valores["chNFe"]) nosso = nosso || plat::Trim(c) == chave;
        // A refusal of the event sent that leaves out the key (as its layout allows) is the
        // answer to what was sent: it records nothing and tells the authority's reason. A
        // registration must name the key.
        if (evento && l.valores["chNFe"].empty() && !Registra(l)) nosso = true;
        if (!nosso) {
            if (outra.empty()) outra = l.Um("chNFe");
            continue;
        }
        if (auto* p = el->ParentNode())
            l.valores["@versao"].push_back(p->HasAttribute("versao") ? p->Attribute("versao") : "");
        nossos.push_back(std::move(l));
    }
    if (v.vazio) return v;
    if (nossos.empty()) {
        v.erro = "A resposta da SEFAZ é sobre outra nota (chave " + (outra.empty() ? std::string("em branco") : outra) +
                 "), não sobre a chave " + chave + NadaGravado();
        return v;
    }
    if (nossos.size() > 1) {
        v.erro = "A resposta da SEFAZ traz " + std::to_string(nossos.size()) + " " + oQue + "s para a chave " + chave +
                 NadaGravado();
        return v;
    }
    const Lido& l = nossos.front();
    for (const auto& [campo, valores] : l.valores) {
        if (valores.size() > 1 && campo[0] != '@') {
            v.erro = "A resposta da SEFAZ traz o campo " + campo + " mais de uma vez no " + oQue + " da chave " + chave +
                     NadaGravado();
            return v;
        }
    }
    Campos& c = v.campos;
    c.tpAmb = l.Um("tpAmb");
    c.verAplic = l.Um("verAplic");
    c.chNFe = l.Um("chNFe");
    c.dhRecbto = l.Um("dhRecbto");
    c.nProt = l.Um("nProt");
    c.digVal = l.Um("digVal");
    c.cStat = l.Um("cStat");
    c.xMotivo = l.Um("xMotivo");
    c.cMsg = l.Um("cMsg");
    c.xMsg = l.Um("xMsg");
    c.tpEvento = l.Um("tpEvento");
    c.nSeqEvento = l.Um("nSeqEvento");
    c.dhRegEvento = l.Um("dhRegEvento");
    c.cOrgao = l.Um("cOrgao");
    c.versao = l.Um("@versao");
    if (c.cStat.empty()) {
        v.erro = "A resposta da SEFAZ não traz o código de situação (cStat) do " + oQue + " da chave " + chave +
                 NadaGravado();
        return v;
    }
    if (!evento && (c.cStat == "100" || c.cStat == "150") && c.nProt.empty()) {
        v.erro = "A resposta da SEFAZ autoriza a chave " + chave +
                 " sem o número do protocolo (nProt), que toda autorização traz" + NadaGravado();
        return v;
    }
    const std::string digest = plat::Trim(enviado.digest);
    // Compared only when both sides have a digest. Answers without digVal, and an Enviado whose
    // digest is empty, as EnviadoPelaChave leaves it, pass this step.
    if (!digest.empty() && !c.digVal.empty() && c.digVal != digest) {
        v.erro = "O digest da resposta da SEFAZ (" + c.digVal + ") não é o da nota enviada (" + digest + "), chave " +
                 chave + NadaGravado();
        return v;
    }
    // The step that may query the database comes after all checks that need only the answer. Both
    // functions are optional; without quemTemOProtocolo the text leaves out the holder.
    if (!c.nProt.empty() && enviado.protocoloDeOutro && enviado.protocoloDeOutro(c.nProt)) {
        const std::string quem = enviado.quemTemOProtocolo ? enviado.quemTemOProtocolo(c.nProt) : std::string();
        v.erro = "O protocolo " + c.nProt + " da resposta da SEFAZ já pertence a outra nota" +
                 (quem.empty() ? std::string() : " (" + quem + ")") + ", não à chave " + chave + NadaGravado();
        return v;
    }
    v.valido = true;
    return v;
}

// The note (number, series) a query of N and SERIE found holding a protocol, or empty.
std::string NotaQueTemOProtocolo(plat::db::Query& q) {
    // The text starts with fixed words, so it is non-empty for any row found, even with blank
    // columns. OutraNotaTemOProtocolo relies on that.
    q.Open();
    if (q.Eof()) return std::string();
    return "número " + plat::Trim(q.FieldByName("N").AsString()) + ", série " +
           plat::Trim(q.FieldByName("SERIE").AsString());
}

// Another note holds the protocol exactly when the look-up names one.
std::function<bool(const std::string&)> OutraNotaTemOProtocolo(std::function<std::string(const std::string&)> quem) {
    return [quem = std::move(quem)](const std::string& nProt) { return !quem(nProt).empty(); };
}

bool TipoDeCancelamento(const std::string& tipo) { return tipo.empty() || tipo == "110111" || tipo == "110112"; }

// Every answer to a cancellation event the document holds, each with its fields as read (the key
// and type the answer leaves out taken from the event beside it): the infEvento of each retEvento,
// or the retEvento itself where it holds its fields without one.
struct RespostaDeEvento {
    plat::TXMLNode* retEvento;
    Lido lido;
};
std::vector<RespostaDeEvento> RespostasDeCancelamento(plat::TXMLNode* raiz) {
    std::vector<RespostaDeEvento> r;
    for (plat::TXMLNode* ret : plat::xml::Elementos(raiz, "retEvento")) {
        std::vector<plat::TXMLNode*> infs = plat::xml::Filhos(ret, "infEvento");
        if (infs.empty()) infs.push_back(ret);
        for (plat::TXMLNode* inf : infs) {
            Lido l = Le(inf);
            CompletaDoRetorno(ret, l);
            if (TipoDeCancelamento(l.Um("tpEvento"))) r.push_back({ret, std::move(l)});
        }
    }
    return r;
}

// Those about the key: the ones naming it, else (a refusal may leave the key out) the ones naming
// none. Every one when no key is asked for.
std::vector<const RespostaDeEvento*> DaChave(const std::vector<RespostaDeEvento>& respostas, const std::string& chave) {
    // The pointers refer into respostas, so that vector has to live as long as the result. Answers
    // without a key count only while none names ours.
    std::vector<const RespostaDeEvento*> nomeiam, semChave;
    for (const RespostaDeEvento& r : respostas) {
        const std::string dela = r.lido.Um("chNFe");
        if (chave.empty() || dela == chave) nomeiam.push_back(&r);
        else if (dela.empty()) semChave.push_back(&r);
    }
    return nomeiam.empty() ? semChave : nomeiam;
}

} // namespace

// Looks for the status in this order: the answers to cancellation events about the key, then
// infCanc, then the first cStat of the document. Without a root the result is empty.
std::string SituacaoDoCancelamento(plat::TXMLDocument& documento, const std::string& chave) {
    plat::TXMLNode* raiz = documento.DocumentElement();
    if (!raiz) return "";
    const std::vector<RespostaDeEvento> respostas = RespostasDeCancelamento(raiz);
    // Events about other notes say nothing of this one: the document's own status still may.
    if (const auto nossas = DaChave(respostas, plat::Trim(chave)); !nossas.empty()) {
        // A registered cancellation wins over the order of the answers: with 136 first and 135
        // second the result is 135. Only if none cancels does the first answer's status come back.
        for (const RespostaDeEvento* r : nossas)
            if (CancelamentoNaSituacao(r->lido.Um("cStat"))) return r->lido.Um("cStat");
        return nossas.front()->lido.Um("cStat");
    }
    if (!respostas.empty() && raiz->LocalName() != "retConsSitNFe") return "";
    if (plat::TXMLNode* canc = plat::xml::Primeiro(raiz, "infCanc")) return plat::Trim(plat::xml::TextoDoFilho(canc, "cStat"));
    return plat::Trim(plat::xml::Texto(plat::xml::Primeiro(raiz, "cStat")));
}

bool CancelamentoNaSituacao(const std::string& cStat) {
    return cStat == "135" || cStat == "155" || cStat == "101" || cStat == "151";
}

// Blank text means no cancellation, but text that cannot be read as XML counts as one, so a caller
// sees an unreadable document as cancelled.
bool CancelamentoGuardado(const std::string& documento, const std::string& chave) {
    if (plat::Trim(documento).empty()) return false;
    std::shared_ptr<plat::TXMLDocument> doc;
    try {
        doc = plat::xml::LeDocumento(documento);
    } catch (const plat::EXMLDocError&) {
        return true;
    }
    return CancelamentoNaSituacao(SituacaoDoCancelamento(*doc, chave));
}

// The retConsSitNFe may sit inside other elements and is then looked up first. Only its direct
// chNFe is read, not the keys deeper down.
std::string ChaveDaConsulta(plat::TXMLDocument& resposta) {
    plat::TXMLNode* raiz = resposta.DocumentElement();
    if (raiz && raiz->LocalName() != "retConsSitNFe")
        if (plat::TXMLNode* ret = plat::xml::Primeiro(raiz, "retConsSitNFe")) raiz = ret;
    return plat::Trim(plat::xml::TextoDoFilho(raiz, "chNFe"));
}

// Takes the first procEventoNFe in which event and answer both name the key and the answer
// registers a cancellation with 135 or 155. The event must state one of the two types itself,
// while the answer's may be blank. achado is written only when the result is true.
bool CancelamentoDaConsulta(plat::TXMLDocument& resposta, const std::string& chave, CancelamentoConsultado& achado) {
    const std::string nossa = plat::Trim(chave);
    for (plat::TXMLNode* proc : plat::xml::Elementos(resposta.DocumentElement(), "procEventoNFe")) {
        plat::TXMLNode* evento = plat::xml::Filho(proc, "evento");
        plat::TXMLNode* ret = plat::xml::Filho(proc, "retEvento");
        plat::TXMLNode* infEvento = plat::xml::Filho(evento, "infEvento");
        if (!infEvento || !ret) continue;
        const std::string tipo = plat::Trim(plat::xml::TextoDoFilho(infEvento, "tpEvento"));
        if (plat::Trim(plat::xml::TextoDoFilho(infEvento, "chNFe")) != nossa || (tipo != "110111" && tipo != "110112"))
            continue;
        plat::TXMLNode* infRet = plat::xml::Filho(ret, "infEvento");
        Lido l = Le(infRet ? infRet : ret);
        CompletaDoRetorno(ret, l);
        const std::string cStat = l.Um("cStat");
        if (l.Um("chNFe") != nossa || !TipoDeCancelamento(l.Um("tpEvento")) || (cStat != "135" && cStat != "155"))
            continue;
        achado.evento = plat::xml::ElementoComoDocumento(evento);
        achado.retEvento = plat::xml::ElementoComoDocumento(ret);
        achado.procEvento = plat::xml::ElementoComoDocumento(proc);
        achado.xJust = plat::xml::TextoDoFilho(plat::xml::Filho(infEvento, "detEvento"), "xJust");
        return true;
    }
    return false;
}

// Cuts the document down to the first cancellation answer that names the key, changing it in
// place. If none names it, every retEvento below the root goes. A root that is itself a retEvento
// is never removed.
void SoCancelamentoDaChave(plat::TXMLDocument& resposta, const std::string& chave) {
    plat::TXMLNode* raiz = resposta.DocumentElement();
    if (!raiz) return;
    const std::string nossa = plat::Trim(chave);
    plat::TXMLNode* nosso = nullptr;
    for (const RespostaDeEvento& r : RespostasDeCancelamento(raiz))
        if (r.lido.Um("chNFe") == nossa) {
            nosso = r.retEvento;
            break;
        }
    for (plat::TXMLNode* ret : plat::xml::Elementos(raiz, "retEvento"))
        if (ret != nosso && ret != raiz) ret->ParentNode()->RemoveChild(ret);
    // Runs after the removal, so a verAplic inside a dropped answer does not count. The new
    // element goes before the first cStat that is left; without a cStat nothing is added.
    if (!plat::xml::Primeiro(raiz, "verAplic"))
        if (plat::TXMLNode* cStat = plat::xml::Primeiro(raiz, "cStat")) plat::xml::InsereAntes(cStat, "verAplic", "SEF");
}

std::string ChaveDoEvento(plat::TXMLDocument& evento) {
    return plat::Trim(plat::xml::TextoDoFilho(plat::xml::Primeiro(evento.DocumentElement(), "infEvento"), "chNFe"));
}

Vinculo Protocolo(plat::TXMLDocument& resposta, const Enviado& enviado) {
    return Confere(resposta.DocumentElement(), enviado, "infProt", "protNFe", "");
}

// An empty type becomes "*" because Confere takes an empty tpEvento to mean a protocol.
Vinculo Evento(plat::TXMLDocument& resposta, const Enviado& enviado, const std::string& tpEvento) {
    return Confere(resposta.DocumentElement(), enviado, "infEvento", "retEvento", tpEvento.empty() ? "*" : tpEvento);
}

Vinculo ProtocoloDoArquivo(const std::string& arquivo, const Enviado& enviado) {
    return Protocolo(*plat::LoadXMLDocument(arquivo), enviado);
}
Vinculo ProtocoloDoTexto(const std::string& resposta, const Enviado& enviado) {
    return Protocolo(*plat::LoadXMLBytes(resposta), enviado);
}
Vinculo EventoDoArquivo(const std::string& arquivo, const Enviado& enviado, const std::string& tpEvento) {
    return Evento(*plat::LoadXMLDocument(arquivo), enviado, tpEvento);
}
Vinculo EventoDoTexto(const std::string& resposta, const Enviado& enviado, const std::string& tpEvento) {
    return Evento(*plat::LoadXMLBytes(resposta), enviado, tpEvento);
}

// Returns the first DigestValue of the document, or an empty string for blank or unreadable text,
// which makes Confere skip its digest comparison.
std::string Digest(const std::string& documentoAssinado) {
    // Stored documents may carry a declaration whose encoding is not their bytes': the reader
    // falls back to Windows-1252, and the digest is ASCII either way.
    if (plat::Trim(documentoAssinado).empty()) return "";
    try {
        const auto doc = plat::xml::LeDocumento(documentoAssinado);
        return plat::Trim(plat::xml::Texto(plat::xml::Primeiro(doc->DocumentElement(), "DigestValue")));
    } catch (const plat::EXMLDocError&) {
        return "";
    }
}

// Identifies the note by company, number and series. The condition daNota serves twice: as it
// stands to fetch the stored XML for the digest, and negated to find a different note with the
// same protocol. If the note has no row, digest stays empty.
Enviado EnviadoDaTabela(plat::db::Connection& conexao, const NotaDaTabela& nota, const std::string& codEmpresa,
                        const std::string& chave, const std::string& numero, const std::string& serie) {
    Enviado enviado;
    enviado.chave = chave;
    const std::string daNota = std::string("CODEMPRESA = :E AND ") + nota.colunaNumero + " = :N AND SERIE = :S";
    {
        plat::db::Query q(conexao);
        q.SetSQL(std::string("SELECT ") + nota.colunaXml + " AS X FROM " + nota.tabela + " WHERE " + daNota);
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(serie);
        q.Open();
        if (!q.Eof()) enviado.digest = Digest(q.FieldByName("X").AsString());
    }
    // The connection is captured by reference and must outlive the returned Enviado; the other
    // values are copies. The ORDER BY settles which note is named when several hold the protocol.
    enviado.quemTemOProtocolo = [&conexao, sql = std::string("SELECT FIRST 1 ") + nota.colunaNumero + " AS N, SERIE FROM " +
                                                 nota.tabela + " WHERE PROTOCOLO = :P AND NOT (" + daNota + ") ORDER BY 1, 2",
                                 codEmpresa, numero, serie](const std::string& nProt) {
        plat::db::Query q(conexao);
        q.SetSQL(sql);
        q.ParamByName("P").AsString(nProt);
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(serie);
        return NotaQueTemOProtocolo(q);
    };
    enviado.protocoloDeOutro = OutraNotaTemOProtocolo(enviado.quemTemOProtocolo);
    return enviado;
}

// True for texts ending in the phrase of NadaGravado. The size test comes first because the
// subtraction would wrap around for a shorter text. NotaNaoExisteMais ends differently and is
// therefore no refusal here.
bool Recusa(const std::string& texto) {
    const std::string fim = NadaGravado();
    return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

// Here the note's own rows are recognised by CHAVEACESSO, and rows without a key are passed over.
// No digest is loaded. The connection must outlive the result.
Enviado EnviadoPelaChave(plat::db::Connection& conexao, const NotaDaTabela& nota, const std::string& chave) {
    Enviado enviado;
    enviado.chave = chave;
    const std::string sql = std::string("SELECT FIRST 1 ") + nota.colunaNumero + " AS N, SERIE FROM " + nota.tabela +
                            " WHERE PROTOCOLO = :P AND CHAVEACESSO IS NOT NULL AND TRIM(CHAVEACESSO) <> '' AND "
                            "TRIM(CHAVEACESSO) <> :K ORDER BY 1, 2";
    enviado.quemTemOProtocolo = [&conexao, sql, chave](const std::string& nProt) {
        plat::db::Query q(conexao);
        q.SetSQL(sql);
        q.ParamByName("P").AsString(nProt);
        q.ParamByName("K").AsString(chave);
        return NotaQueTemOProtocolo(q);
    };
    enviado.protocoloDeOutro = OutraNotaTemOProtocolo(enviado.quemTemOProtocolo);
    return enviado;
}

// Names the first root field that appears twice, or returns an empty string. Children that hold
// elements themselves are skipped and may repeat.
std::string CampoRepetidoNaRaiz(const std::string& arquivo) {
    auto doc = plat::LoadXMLDocument(arquivo);
    plat::TXMLNode* raiz = doc->DocumentElement();
    if (!raiz) return "";
    std::map<std::string, int> vistos;
    for (plat::TXMLNode* f : Filhos(raiz)) {
        if (!Filhos(f).empty()) continue;
        if (++vistos[f->LocalName()] == 2) return f->LocalName();
    }
    return "";
}

std::string RaizRepetida(const std::string& campo) {
    return "A resposta da SEFAZ traz o campo " + campo + " mais de uma vez" + NadaGravado();
}

// Confere checks repetition only inside the infProt, so the root's own fields are checked here,
// and a repetition there overrides an otherwise valid result. vazio is cleared as well, because
// the file does hold an answer, while campos keeps what was read.
Vinculo ConsultaDoArquivo(const std::string& arquivo, const Enviado& enviado) {
    Vinculo v = ProtocoloDoArquivo(arquivo, enviado);
    if (const std::string repetido = CampoRepetidoNaRaiz(arquivo); !repetido.empty()) {
        v.vazio = false;
        v.valido = false;
        v.erro = RaizRepetida(repetido);
    }
    return v;
}

std::string NotaNaoExisteMais(const std::string& documento, const std::string& numero, const std::string& serie) {
    return "A " + documento + " " + plat::Trim(numero) + " série " + plat::Trim(serie) +
           " não existe mais no banco de dados: o retorno da SEFAZ não foi gravado.";
}

std::string DenegacaoSemProtocolo(const std::string& chave) {
    return "A resposta da SEFAZ denega o uso da chave " + chave +
           " sem o número do protocolo (nProt), que toda denegação traz" + NadaGravado();
}

// The ending is written out but equals that of NadaGravado, so Recusa is true for this text as
// well.
std::string SemProtocolo(const std::string& chave) {
    return "A resposta da SEFAZ não traz o protocolo da chave " + chave + ": nada foi gravado.";
}

} // namespace nfeVinculo
