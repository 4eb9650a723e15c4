#include "sefazstandin.h"

#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "loopback/encerraociosas.h"
#include "signer/assinatura.h"
#include "loopback/semsigpipe.h"

namespace sefazstandin {

namespace {

const char* const kPortal = "http://www.portalfiscal.inf.br/nfe";
const char* const kVerAplic = "SEFAZ-STANDIN";

using Doc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

// The comparison uses the local name, which libxml2 keeps apart from the prefix, so <NFe> and
// <ns:NFe> both match "NFe" whatever their namespace.
bool Nome(xmlNodePtr n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

// Searches depth first, in document order, through n and also its following siblings. To look only
// inside a node, callers pass its children; passing the node itself would let the search run on
// into what comes after it. The first match wins at any depth.
xmlNodePtr Acha(xmlNodePtr n, const char* local) {
    for (; n; n = n->next) {
        if (Nome(n, local)) return n;
        if (xmlNodePtr f = Acha(n->children, local)) return f;
    }
    return nullptr;
}

// Collects matches in document order and does not descend into a match, so an element nested
// inside another of the same name is not gathered.
void Todos(xmlNodePtr n, const char* local, std::vector<xmlNodePtr>& r) {
    for (; n; n = n->next) {
        if (Nome(n, local)) r.push_back(n);
        else Todos(n->children, local, r);
    }
}

// A missing node and an empty element both give "", so callers cannot tell them apart. libxml2
// returns a copy that must be released with xmlFree, which also takes null.
std::string Texto(xmlNodePtr n) {
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

std::string Atributo(xmlNodePtr n, const char* nome) {
    xmlChar* t = n ? xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome)) : nullptr;
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

// The element as a document of its own, as the authority keeps each invoice or event.
std::string Isolado(xmlNodePtr n) { return assinatura::ElementoComoDocumento(n); }

// Escapes what element content needs. Quotes pass through unchanged, so the result belongs between
// tags and not inside an attribute value.
std::string Xml(const std::string& s) {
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

// An instant written as the authority writes it, in Brasília's offset.
std::string Formata(long long instante) {
    // The instant is moved back three hours and then broken down as if it were UTC, which yields
    // the wall clock of -03:00 whatever the machine's zone. Instant 0 comes out as
    // 1969-12-31T21:00:00-03:00.
    const std::time_t t = static_cast<std::time_t>(instante - 3 * 3600);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[40];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
    return b;
}

// How far ahead of the authority's clock a date may lie (clocks of tills drift), and how far
// behind it a note may be dated: an NFC-e issued on line within minutes, any other note within
// thirty days.
constexpr long long kFolga = 5 * 60;
constexpr long long kAtrasoNFCe = 5 * 60;
constexpr long long kAtrasoNFe = 30LL * 24 * 3600;

// A code outside the table still gets a text naming it, through the last line, so a Comportamento
// that sets an unlisted code produces a filled xMotivo.
std::string Motivo(const std::string& cStat) {
    if (cStat == "100") return "Autorizado o uso da NF-e";
    if (cStat == "150") return "Autorizado o uso da NF-e, autorização fora de prazo";
    if (cStat == "301") return "Uso Denegado: Irregularidade fiscal do emitente";
    if (cStat == "302") return "Uso Denegado: Irregularidade fiscal do destinatário";
    if (cStat == "539") return "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso";
    if (cStat == "108") return "Serviço Paralisado Momentaneamente (curto prazo)";
    if (cStat == "999") return "Rejeição: Erro não catalogado";
    if (cStat == "101") return "Cancelamento de NF-e homologado";
    if (cStat == "217") return "Rejeição: NF-e não consta na base de dados da SEFAZ";
    if (cStat == "204") return "Rejeição: Duplicidade de NF-e";
    if (cStat == "502")
        return "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes";
    if (cStat == "865") return "Rejeição: Total dos pagamentos menor que o total da nota";
    if (cStat == "866") return "Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota";
    if (cStat == "869") return "Rejeição: Valor do troco incorreto";
    if (cStat == "228") return "Rejeição: Data de Emissão muito atrasada";
    if (cStat == "703") return "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento";
    if (cStat == "704") return "Rejeição: NFC-e com Data-Hora de emissão atrasada";
    if (cStat == "531") return "Rejeição: Total da BC ICMS difere do somatório dos itens";
    if (cStat == "532") return "Rejeição: Total do ICMS difere do somatório dos itens";
    if (cStat == "610") return "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.";
    if (cStat == "951") return "Rejeição: Forma de pagamento 90 (sem pagamento) informada em NFC-e";
    if (cStat == "952") return "Rejeição: Forma de pagamento 90 (sem pagamento) com valor pago diferente de zero";
    if (cStat == "494") return "Rejeição: Chave de Acesso inexistente";
    if (cStat == "573") return "Rejeição: Duplicidade de Evento";
    if (cStat == "218") return "Rejeição: NF-e já está cancelada na base de dados da SEFAZ";
    if (cStat == "205") return "Rejeição: NF-e está denegada na base de dados da SEFAZ";
    if (cStat == "577") return "Rejeição: A data do evento não pode ser menor que a data de emissão da NF-e";
    if (cStat == "578") return "Rejeição: A data do evento não pode ser maior que a data do processamento";
    if (cStat == "598")
        return "Rejeição: NF-e emitida em ambiente de homologação com Razão Social do destinatário diferente de "
               "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    if (cStat == "222") return "Rejeição: Protocolo de Autorização de Uso difere do cadastrado";
    if (cStat == "784") return "Rejeição: NFC-e não permite o evento de Carta de Correção";
    return "Rejeição: código " + cStat;
}

// What is read from one note on reception and kept for ProtNFe. A lot answered by receipt gets its
// protocols in a later request, when the XML tree of the note has been freed, so whatever the
// protocol needs must be copied here.
struct NotaLote {
    std::string chave, digest, tpAmb;
    // True by default because the note built for a query by key has no signature to verify and
    // must not fall into the 297 branch of ProtNFe.
    bool assinada = true;
    std::string erro;
    // What the authority refuses in the note itself (key, payments), found on reception.
    std::string cStatRejeicao, motivoRejeicao;
    // Issuer, model, series and number: one authorisation each.
    std::string numeracao;
    std::string modelo;
    // Seconds since the epoch as Instante returns them; -1 means unknown and turns off the
    // comparison with an event's date.
    long long dhEmi = -1;
};

// Modulo 11 of the first 43 digits, weights 2 to 9 from the right.
int DigitoChave(const std::string& d) {
    // For "12" the sum is 2*2 + 1*3 = 7, the remainder by 11 is 7 and the digit is 4. The string
    // must hold digits only, which ChaveConfere makes sure of before calling.
    int soma = 0, peso = 2;
    for (auto i = d.size(); i-- > 0;) {
        soma += (d[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return r < 2 ? 0 : 11 - r;
}

// Pads on the left, "1" to three places being "001". A longer text is returned whole, not cut, so
// an oversized field lengthens the expected key and makes it differ.
std::string Zeros(const std::string& s, std::size_t n) { return s.size() >= n ? s : std::string(n - s.size(), '0') + s; }

// An absent or non-numeric element counts as 0, which lets optional totals and change be added
// without testing for them.
double Valor(xmlNodePtr n) { return n ? std::strtod(Texto(n).c_str(), nullptr) : 0.0; }

// Looks at direct children only, unlike Acha. Names such as CNPJ, CPF or vICMS occur in several
// groups of a note, and a deep search could pick the wrong one. A null parent gives null, so calls
// can be nested without checks in between.
xmlNodePtr Filho(xmlNodePtr pai, const char* local) {
    for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
        if (Nome(n, local)) return n;
    return nullptr;
}

// The access key against the check digit and the fields it is made of.
bool ChaveConfere(const std::string& chave, xmlNodePtr inf) {
    // Length and digits are tested first because the lines below index position 43 and do
    // arithmetic on the characters.
    if (chave.size() != 44 || chave.find_first_not_of("0123456789") != std::string::npos) return false;
    if (chave[43] - '0' != DigitoChave(chave.substr(0, 43))) return false;
    xmlNodePtr ide = Filho(inf, "ide"), emit = Filho(inf, "emit");
    const std::string dhEmi = Texto(Filho(ide, "dhEmi"));
    std::string doc = Texto(Filho(emit, "CNPJ"));
    if (doc.empty()) doc = Texto(Filho(emit, "CPF"));
    // The widths add up to 44: state 2, year and month 4, issuer 14, model 2, series 3, number 9,
    // emission type 1, code 8, check digit 1. A dhEmi starting "2026-03" contributes "2603", and
    // an 11-digit CPF is filled with three zeros. A missing dhEmi leaves the text four digits
    // short, so the comparison fails.
    const std::string esperado = Zeros(Texto(Filho(ide, "cUF")), 2) +
                                 (dhEmi.size() >= 7 ? dhEmi.substr(2, 2) + dhEmi.substr(5, 2) : std::string()) +
                                 Zeros(doc, 14) + Zeros(Texto(Filho(ide, "mod")), 2) +
                                 Zeros(Texto(Filho(ide, "serie")), 3) + Zeros(Texto(Filho(ide, "nNF")), 9) +
                                 Texto(Filho(ide, "tpEmis")) + Zeros(Texto(Filho(ide, "cNF")), 8) +
                                 Texto(Filho(ide, "cDV"));
    return esperado == chave;
}

// Amounts are compared as whole cents because sums of doubles carry binary residue: 0.1 + 0.2 is
// not exactly 0.3, but both round to 30. Every comparison of totals below goes through here.
long long Centavos(double v) { return std::llround(v * 100); }

// The payment group against the note's total: the payments less the change pay vNF exactly,
// and change is only given out of payments beyond it. A note without payment ("90") pays
// nothing, and a consumer note is never without payment.
std::string PagamentoRecusado(xmlNodePtr inf) {
    xmlNodePtr pag = Filho(inf, "pag");
    // Without a payment group nothing is judged here; whether the group may be absent is left to
    // the schema check.
    if (!pag) return "";
    const double vNF = Valor(Filho(Filho(Filho(inf, "total"), "ICMSTot"), "vNF"));
    const bool nfce = Texto(Filho(Filho(inf, "ide"), "mod")) == "65";
    double soma = 0;
    // Stays true when each detPag has tPag "90", and also when there is no detPag at all.
    bool semPagamento = true;
    for (xmlNodePtr d = pag->children; d; d = d->next) {
        if (!Nome(d, "detPag")) continue;
        soma += Valor(Filho(d, "vPag"));
        if (Texto(Filho(d, "tPag")) != "90") {
            semPagamento = false;
            continue;
        }
        // Model 65 is tested before the amount, so a consumer note with "90" answers 951 even when
        // its vPag is not zero; 952 is for the other models.
        if (nfce) return "951";
        if (Centavos(Valor(Filho(d, "vPag"))) != 0) return "952";
    }
    // With no real payment there is nothing to set against vNF, and going on would answer 865 for
    // any note with a positive total.
    if (semPagamento) return "";
    const double troco = Valor(Filho(pag, "vTroco"));
    const auto centavos = Centavos;
    // With vNF 10.00: paying 9.00 gives 865, paying 20.00 without change gives 866, paying 20.00
    // with change 9.00 gives 869 because 11.00 remains, and change 10.00 is accepted. Paying
    // exactly 10.00 but stating change 1.00 also ends in 869.
    if (centavos(soma) < centavos(vNF)) return "865";
    if (centavos(soma) > centavos(vNF) && troco <= 0) return "866";
    if (centavos(soma - troco) != centavos(vNF)) return "869";
    return "";
}

// The sum of an element of the items' ICMS groups (vBC, vICMS).
double SomaICMSItens(xmlNodePtr inf, const char* campo) {
    double soma = 0;
    for (xmlNodePtr det = inf ? inf->children : nullptr; det; det = det->next) {
        if (!Nome(det, "det")) continue;
        xmlNodePtr icms = Filho(Filho(det, "imposto"), "ICMS");
        // The element under ICMS is named after the item's tax situation, so whichever element is
        // there is read instead of a fixed name. A group without the field adds 0.
        for (xmlNodePtr g = icms ? icms->children : nullptr; g; g = g->next)
            if (g->type == XML_ELEMENT_NODE) soma += Valor(Filho(g, campo));
    }
    return soma;
}

// ICMSTot against the items and against its own parts. vNF is taken with the relieved ICMS
// deducted or not (the note says which only from the item's indDeduzDeson on), and with the
// services' total when the note has ISSQN items.
std::string TotaisRecusados(xmlNodePtr inf) {
    xmlNodePtr tot = Filho(Filho(inf, "total"), "ICMSTot");
    // A note without ICMSTot is not judged here.
    if (!tot) return "";
    if (Centavos(Valor(Filho(tot, "vBC"))) != Centavos(SomaICMSItens(inf, "vBC"))) return "531";
    if (Centavos(Valor(Filho(tot, "vICMS"))) != Centavos(SomaICMSItens(inf, "vICMS"))) return "532";
    const auto v = [tot](const char* campo) { return Valor(Filho(tot, campo)); };
    const double base = v("vProd") - v("vDesc") + v("vST") + v("vFCPST") + v("vFrete") + v("vSeg") + v("vOutro") +
                        v("vII") + v("vIPI") + v("vIPIDevol");
    const double servicos = Valor(Filho(Filho(Filho(inf, "total"), "ISSQNtot"), "vServ"));
    const long long vNF = Centavos(v("vNF"));
    // Up to four totals are accepted. With base 95.00, relieved ICMS 3.00 and services 20.00, vNF
    // may be 95.00, 115.00, 92.00 or 112.00. When both extras are zero the four coincide.
    for (double deson : {0.0, v("vICMSDeson")})
        for (double serv : {0.0, servicos})
            if (Centavos(base - deson + serv) == vNF) return "";
    return "610";
}

// dhEmi against the authority's clock.
std::string DataRecusada(xmlNodePtr inf, long long agora) {
    xmlNodePtr ide = Filho(inf, "ide");
    const long long emissao = Instante(Texto(Filho(ide, "dhEmi")));
    // Instante gives -1 for a missing or unreadable date; no date refusal is made from it.
    if (emissao < 0) return "";
    if (emissao > agora + kFolga) return "703";
    // The five-minute limit needs both model 65 and emission type 1. A consumer note of another
    // emission type gets the thirty days. The limits themselves are accepted: an on-line consumer
    // note exactly 300 seconds old passes and one of 301 seconds answers 704.
    const bool nfceOnLine = Texto(Filho(ide, "mod")) == "65" && Texto(Filho(ide, "tpEmis")) == "1";
    if (nfceOnLine && emissao < agora - kAtrasoNFCe) return "704";
    if (!nfceOnLine && emissao < agora - kAtrasoNFe) return "228";
    return "";
}

// A note issued in homologation names its recipient only by the authority's test text.
std::string DestinatarioRecusado(xmlNodePtr inf) {
    if (Texto(Filho(Filho(inf, "ide"), "tpAmb")) != "2") return "";
    xmlNodePtr nome = Filho(Filho(inf, "dest"), "xNome");
    // A note with no recipient, or a recipient without xName, passes. The comparison is exact,
    // including case and spaces.
    if (nome && Texto(nome) != "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL") return "598";
    return "";
}

// What the authority refuses in a note whose schema and signature it took; "" when it takes it.
std::string NotaRecusada(xmlNodePtr inf, const std::string& chave, long long agora) {
    // The first refusal found is the one reported, in the order key, recipient, date, totals,
    // payment. A note with both a wrong key and a late date answers 502, so changing the order
    // changes what clients see.
    if (!ChaveConfere(chave, inf)) return "502";
    if (std::string cStat = DestinatarioRecusado(inf); !cStat.empty()) return cStat;
    std::string cStat = DataRecusada(inf, agora);
    if (cStat.empty()) cStat = TotaisRecusados(inf);
    if (cStat.empty()) cStat = PagamentoRecusado(inf);
    return cStat;
}

// One received lot, kept under its receipt number until Reinicia. cUF and tpAmb come from the last
// note of the lot, since the reception loop overwrites them at each note.
struct Lote {
    std::string recibo, cUF, tpAmb;
    std::vector<NotaLote> notas;
    std::vector<std::string> protocolos;  // made on the first result, the same afterwards
    // Counts the receipt queries so that the first ones can answer 105, as many as
    // comportamento.processando says.
    int consultas = 0;
};

} // namespace

// The server's whole state. Requests are handled on the HTTP library's threads, so everything that
// changes after start is touched with mutex held. The methods here do not lock; they expect the
// caller to have done it. The constructor may call Schema without the lock because nothing is
// being served yet.
struct Servidor::Estado {
    // What the authority keeps of a note it gave a protocol: events are checked against it.
    struct NotaRegistrada {
        std::string modelo;
        long long dhEmi = -1;  // unknown for a protocol made up for a query
        bool denegada = false;
        bool cancelada = false;
        // Each event registered for it, as a query hands it out (procEventoNFe).
        std::vector<std::string> eventos;
    };

    // Must stay declared before servidor: members are initialised in declaration order, and
    // servidor is built from the paths held here.
    Certificados certs;
    // Every note and event received is checked against the test CA: the keys manager is made once.
    std::unique_ptr<assinatura::VerificadorAssinatura> verificador;
    // tag names the signed element, infNFe for a note and infEvento for an event. On failure erro
    // carries the reason, which the caller copies to the Pedido.
    bool Assinada(const std::string& xml, const char* tag, std::string& erro) {
        if (!verificador) verificador = std::make_unique<assinatura::VerificadorAssinatura>(certs.ca);
        return verificador->Verifica(xml, tag, erro);
    }
    httplib::SSLServer servidor;
    std::thread linha;
    int porta = 0;
    mutable std::mutex mutex;
    std::condition_variable parar;
    // Set once, by the destructor, under mutex; it ends the waits on parar in the POST handler.
    bool parando = false;
    Comportamento comportamento;
    std::vector<Pedido> pedidos;
    std::map<std::string, Lote> lotes;
    std::map<std::string, std::pair<std::string, std::string>> protocolos;  // key -> (protNFe, nProt)
    std::map<std::string, NotaRegistrada> notas;                             // key -> what events check
    // The digest of every note received, answered or not: a protocol made later for it (a query
    // after a lost answer) carries the note's own digest, as the authority's does.
    std::map<std::string, std::string> digests;
    void GuardaDigests(xmlNodePtr msg) {
        std::vector<xmlNodePtr> nfes;
        Todos(msg ? msg->children : nullptr, "NFe", nfes);
        // Also called when a lot is left without an answer, so it depends on nothing but the
        // message. A later note with the same key replaces the digest.
        for (xmlNodePtr nfe : nfes) {
            std::string chave = Atributo(Acha(nfe->children, "infNFe"), "Id");
            // The Id attribute is the key with "NFe" in front; the maps here are indexed by the
            // bare key, as chNFe carries it.
            if (chave.rfind("NFe", 0) == 0) chave = chave.substr(3);
            digests[chave] = Texto(Acha(nfe->children, "DigestValue"));
        }
    }
    std::function<long long()> relogio;                                      // empty: the machine's
    // Issuer, model, series and number of each authorised note -> its key.
    std::map<std::string, std::string> numeracoes;
    // One counter for receipts, note protocols and event protocols. Reinicia leaves it alone, so
    // numbers given before and after a restart of the state do not collide.
    long long sequencia = 0;
    // The official schema set, each schema parsed once.
    std::string diretorioSchemas = MV_SEFAZ_SCHEMA_DIR;
    std::map<std::string, xmlSchemaPtr> schemas;
    // When false, schema validation, the checks on the note, the numbering check and the checks on
    // events are skipped. Signatures are verified in both modes.
    bool completa = true;

    // During a request this runs with mutex held, so a function given to DefineRelogio must not
    // call the Servidor methods that take the lock: std::mutex is not recursive.
    long long Relogio() const { return relogio ? relogio() : RelogioDaMaquina(); }
    std::string Agora() const { return Formata(Relogio()); }

    explicit Estado(Certificados c)
        : certs(std::move(c)), servidor(certs.servidor.c_str(), certs.servidorChave.c_str(), certs.ca.c_str()) {}
    ~Estado() {
        for (auto& [nome, schema] : schemas) xmlSchemaFree(schema);
    }

    // Handed to libxml2 as a callback, with the std::string that receives the text as its context.
    // The test on a non-empty text keeps the first error and ignores those that follow from it;
    // trailing line breaks and spaces are trimmed so the text fits inside a sentence.
    static void JuntaErro(void* destino, xmlErrorPtr erro) {
        auto* texto = static_cast<std::string*>(destino);
        if (!erro || !erro->message || !texto->empty()) return;
        *texto = erro->message;
        while (!texto->empty() && (texto->back() == '\n' || texto->back() == ' ')) texto->pop_back();
    }

    // A schema of the set, parsed on first use.
    xmlSchemaPtr Schema(const std::string& arquivo) {
        // operator[] creates an empty entry on first use, and schema is a reference into the map.
        // On failure the entry is erased, after which the reference is dangling and must not be
        // used; the code throws at once. While serving, the exception becomes a SOAP fault; in the
        // constructor it stops the server from being created.
        xmlSchemaPtr& schema = schemas[arquivo];
        if (!schema) {
            const std::string caminho = diretorioSchemas + "/" + arquivo;
            xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.c_str());
            schema = p ? xmlSchemaParse(p) : nullptr;
            if (p) xmlSchemaFreeParserCtxt(p);
            if (!schema) {
                schemas.erase(arquivo);
                throw std::runtime_error("Schema oficial não encontrado: " + caminho);
            }
        }
        return schema;
    }

    // The first complaint of the schema about the message ("" when it conforms).
    std::string Valida(const std::string& xml, const std::string& arquivo) {
        xmlSchemaPtr schema = Schema(arquivo);
        // XML_PARSE_NONET forbids libxml2 to fetch anything over the network while parsing.
        Doc doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
        if (!doc) return "XML mal formado";
        std::string erro;
        xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema);
        xmlSchemaSetValidStructuredErrors(v, &Estado::JuntaErro, &erro);
        const int r = xmlSchemaValidateDoc(v, doc.get());
        xmlSchemaFreeValidCtxt(v);
        // A non-zero result covers both an invalid document and an internal failure of the
        // validator, which may come without a message. The fixed text keeps "" meaning conformity
        // and nothing else.
        if (r != 0 && erro.empty()) erro = "documento fora do schema";
        return erro;
    }

    // The schema of each message received; events by their type.
    static std::string SchemaDe(const std::string& raiz, xmlNodePtr msg) {
        // An empty result means no schema is known: Trata then skips validation and ends in its
        // exception for an unknown message. ValidaMensagem reports it as unknown.
        if (raiz == "enviNFe") return "enviNFe_v4.00.xsd";
        if (raiz == "consStatServ") return "consStatServ_v4.00.xsd";
        if (raiz == "consReciNFe") return "consReciNFe_v4.00.xsd";
        if (raiz == "consSitNFe") return "consSitNFe_v4.00.xsd";
        if (raiz != "envEvento") return "";
        // Only the first tpEvento is looked at, so the whole lot is validated against the schema
        // of its first event.
        const std::string tipo = Texto(Acha(msg->children, "tpEvento"));
        if (tipo == "110111") return "envEventoCancNFe_v1.00.xsd";
        if (tipo == "110110") return "envCCe_v1.00.xsd";
        if (tipo == "110140") return "envEPEC_v1.00.xsd";
        if (tipo == "110112") return "envEventoCancSubst_v1.00.xsd";
        if (tipo == "210200" || tipo == "210210" || tipo == "210220" || tipo == "210240")
            return "envConfRecebto_v1.00.xsd";
        return "envEvento_v1.00.xsd";
    }

    // The answer refusing a message its schema does not accept: 225 for a lot of notes, 215
    // for the rest, the schema's complaint after the usual text.
    std::string RecusaSchema(const std::string& raiz, xmlNodePtr msg, const std::string& erro) {
        const std::string tpAmb = Texto(Acha(msg->children, "tpAmb"));
        const bool lote = raiz == "enviNFe";
        std::string motivo = std::string(lote ? "Rejeição: Falha no Schema XML do lote de NFe"
                                              : "Rejeição: Falha no schema XML") + ": " + erro;
        // xMotivo holds at most 255 characters (UTF-8 here): cut before the 256th.
        std::size_t caracteres = 0;
        for (std::size_t i = 0; i < motivo.size(); ++i) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "ção"
            // is three characters in five bytes. The cut falls on the first byte of character 256
            // and never splits one. It is made before escaping, so "&amp;" counts as the single
            // "&" it stands for.
            if ((static_cast<unsigned char>(motivo[i]) & 0xC0) == 0x80) continue;
            if (++caracteres > 255) {
                motivo.resize(i);
                break;
            }
        }
        const std::string cStat = lote ? "225" : "215";
        const std::string corpo = "<tpAmb>" + Xml(tpAmb) + "</tpAmb><verAplic>" + kVerAplic + "</verAplic>";
        const std::string resultado = "<cStat>" + cStat + "</cStat><xMotivo>" + Xml(motivo) + "</xMotivo>";
        const std::string cUF = Texto(Acha(msg->children, "cUF"));
        if (raiz == "enviNFe")
            return std::string("<retEnviNFe xmlns=\"") + kPortal + "\" versao=\"4.00\">" + corpo + resultado + "<cUF>" +
                   Xml(cUF.empty() ? "35" : cUF) + "</cUF><dhRecbto>" + Agora() + "</dhRecbto></retEnviNFe>";
        if (raiz == "envEvento")
            return std::string("<retEnvEvento xmlns=\"") + kPortal + "\" versao=\"1.00\"><idLote>" +
                   Xml(Texto(Acha(msg->children, "idLote"))) + "</idLote>" + corpo + "<cOrgao>91</cOrgao>" + resultado +
                   "</retEnvEvento>";
        if (raiz == "consStatServ")
            return std::string("<retConsStatServ xmlns=\"") + kPortal + "\" versao=\"4.00\">" + corpo + resultado +
                   "<cUF>" + Xml(cUF.empty() ? "35" : cUF) + "</cUF><dhRecbto>" + Agora() + "</dhRecbto></retConsStatServ>";
        if (raiz == "consReciNFe")
            return std::string("<retConsReciNFe xmlns=\"") + kPortal + "\" versao=\"4.00\">" + corpo + "<nRec>" +
                   Xml(Texto(Acha(msg->children, "nRec"))) + "</nRec>" + resultado + "<cUF>35</cUF><dhRecbto>" + Agora() +
                   "</dhRecbto></retConsReciNFe>";
        // Of the five roots SchemaDe knows, four have returned above, so this is consSitNFe. Its
        // state code comes from the first two digits of the key asked for.
        const std::string chave = Texto(Acha(msg->children, "chNFe"));
        return std::string("<retConsSitNFe xmlns=\"") + kPortal + "\" versao=\"4.00\">" + corpo + resultado + "<cUF>" +
               Xml(chave.size() >= 2 ? chave.substr(0, 2) : "35") + "</cUF><dhRecbto>" + Agora() + "</dhRecbto><chNFe>" +
               Xml(chave) + "</chNFe></retConsSitNFe>";
    }

    std::string NovoNumero(const std::string& cUF) {
        char b[32];
        // "1", two digits of state, "26" and ten digits of sequence. For state 35 and the first
        // number the result is 135260000000001. A cUF that is not a number counts as 00.
        std::snprintf(b, sizeof b, "%02d%02d%010lld", std::atoi(cUF.c_str()) % 100, 26, ++sequencia);
        return std::string("1") + b;  // 15 digits
    }

    // Decides the result of one note and writes its protNFe. Results with a protocol number are
    // also stored for later queries and events, so calling it twice for one note gives a new
    // number or a duplicate refusal. Callers that need the same answer again must keep the text.
    std::string ProtNFe(const NotaLote& n, const std::string& cUF) {
        std::string cStat = comportamento.cStatProtocolo, motivo;
        // An entry for the key wins over "*", and "*" over cStatProtocolo. This is only the
        // intended result: a bad signature, a refusal found in the note and a taken numbering
        // override it below, in that order.
        if (auto k = comportamento.cStatPorChave.find(n.chave); k != comportamento.cStatPorChave.end()) cStat = k->second;
        else if (auto w = comportamento.cStatPorChave.find("*"); w != comportamento.cStatPorChave.end()) cStat = w->second;
        const bool autoriza = cStat == "100" || cStat == "150";
        if (!n.assinada) {
            cStat = "297";
            motivo = "Rejeição: Assinatura difere do calculado";
        } else if (!n.cStatRejeicao.empty()) {
            cStat = n.cStatRejeicao;
            motivo = n.motivoRejeicao.empty() ? Motivo(cStat) : n.motivoRejeicao;
        } else if (auto d = numeracoes.find(n.numeracao);
                   completa && autoriza && !n.numeracao.empty() && d != numeracoes.end()) {
            // One authorisation per issuer, model, series and number.
            if (d->second == n.chave) {
                cStat = "204";
                motivo = Motivo(cStat) + " [chNFe:" + d->second + "]";
            } else {
                cStat = "539";
                motivo = Motivo(cStat) + " [chNFe:" + d->second + "]";
            }
        } else if (!comportamento.xMotivoProtocolo.empty()) {
            motivo = comportamento.xMotivoProtocolo;
        } else {
            motivo = Motivo(cStat);
        }
        // Denials receive a protocol number too, while rejections do not. A rejected note
        // therefore leaves no trace in protocolos, notas or numeracoes and can be corrected and
        // sent again.
        const bool comProtocolo = cStat == "100" || cStat == "150" || cStat == "301" || cStat == "302" || cStat == "303";
        const std::string nProt = comProtocolo ? NovoNumero(cUF) : "";
        std::string p = "<protNFe versao=\"4.00\"><infProt" + (nProt.empty() ? std::string() : " Id=\"ID" + nProt + "\"") +
                        "><tpAmb>" + n.tpAmb + "</tpAmb><verAplic>" + kVerAplic + "</verAplic><chNFe>" + n.chave +
                        "</chNFe><dhRecbto>" + Agora() + "</dhRecbto>" +
                        (nProt.empty() ? std::string() : "<nProt>" + nProt + "</nProt>") + "<digVal>" + n.digest +
                        "</digVal><cStat>" + cStat + "</cStat><xMotivo>" + Xml(motivo) + "</xMotivo></infProt></protNFe>";
        if (comProtocolo) {
            // The whole protNFe is kept as text, so a later query returns exactly what was first
            // answered, date included.
            protocolos[n.chave] = {p, nProt};
            NotaRegistrada& r = notas[n.chave];
            r.modelo = n.modelo;
            r.dhEmi = n.dhEmi;
            r.denegada = cStat != "100" && cStat != "150";
            // emplace keeps the first key for a numbering. A denied note takes its numbering just
            // as an authorised one does.
            if (!n.numeracao.empty()) numeracoes.emplace(n.numeracao, n.chave);
        }
        return p;
    }

    // An event about a note (cancellation, correction) against the notes the authority holds
    // and its clock; "" when it registers it. A cancellation names the note's authorisation
    // protocol; registered, it marks the note (a query then answers 101). A consumer note (model
    // 65, told by its key) takes no correction letter: it is cancelled and issued again.
    std::string EventoRecusado(const std::string& tipo, const std::string& chave, long long dhEvento,
                               const std::string& nProt) {
        // A negative dhEvento is an unreadable date and skips both date checks.
        if (dhEvento >= 0 && dhEvento > Relogio() + kFolga) return "578";
        const bool cancela = tipo == "110111" || tipo == "110112";
        // Types other than the two cancellations and the correction letter are accepted without
        // looking for the note.
        if (!cancela && tipo != "110110") return "";
        // The model sits at positions 20 and 21 of the key, after state (2), year and month (4)
        // and issuer (14).
        if (tipo == "110110" && chave.size() == 44 && chave.compare(20, 2, "65") == 0) return "784";
        auto n = notas.find(chave);
        if (n == notas.end()) {
            if (protocolos.find(chave) == protocolos.end()) return "494";
            n = notas.emplace(chave, NotaRegistrada{}).first;
        }
        NotaRegistrada& r = n->second;
        if (r.denegada) return "205";
        // A second cancellation is a duplicate event, while a correction on a cancelled note is
        // refused because of the note's state.
        if (r.cancelada) return cancela ? "573" : "218";
        // An event without nProt arrives here as "" and is refused like one with another number.
        if (auto p = protocolos.find(chave); cancela && p != protocolos.end() && p->second.second != nProt) return "222";
        if (dhEvento >= 0 && r.dhEmi >= 0 && dhEvento < r.dhEmi) return "577";
        // The only change made here, placed after the last refusal so that a refused event leaves
        // the note as it was. Since success marks the note, the function must be called once per
        // event; a second call would answer 573.
        if (cancela) r.cancelada = true;
        return "";
    }

    // One branch for each root element, each returning the complete answer without the SOAP
    // envelope. Needs mutex held and pedido.raiz and pedido.mensagem already filled; it writes the
    // schema and signature findings back to pedido.
    std::string Trata(Pedido& pedido, xmlNodePtr msg) {
        const std::string raiz = pedido.raiz;
        const std::string tpAmb = Texto(Acha(msg->children, "tpAmb"));
        if (const std::string arquivo = completa ? SchemaDe(raiz, msg) : std::string(); !arquivo.empty()) {
            // Validation works on the text of the isolated message, not on msg, which still
            // belongs to the envelope's tree.
            pedido.erroSchema = Valida(pedido.mensagem, arquivo);
            if (!pedido.erroSchema.empty()) return RecusaSchema(raiz, msg, pedido.erroSchema);
        }
        if (raiz == "consStatServ") {
            const std::string cUF = Texto(Acha(msg->children, "cUF"));
            return std::string("<retConsStatServ xmlns=\"") + kPortal + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                   "</tpAmb><verAplic>" + kVerAplic + "</verAplic><cStat>" + comportamento.cStatStatus +
                   "</cStat><xMotivo>" +
                   Xml(comportamento.xMotivoStatus.empty() ? "Serviço em Operação" : comportamento.xMotivoStatus) +
                   "</xMotivo><cUF>" + cUF +
                   "</cUF><dhRecbto>" + Agora() + "</dhRecbto><tMed>1</tMed></retConsStatServ>";
        }
        if (raiz == "enviNFe") {
            // Done before anything can refuse the lot, so a query by key can return the real
            // digest even after a refusal.
            GuardaDigests(msg);
            Lote lote;
            std::vector<xmlNodePtr> nfes;
            Todos(msg->children, "NFe", nfes);
            for (xmlNodePtr nfe : nfes) {
                NotaLote n;
                xmlNodePtr inf = Acha(nfe->children, "infNFe");
                n.chave = Atributo(inf, "Id");
                if (n.chave.rfind("NFe", 0) == 0) n.chave = n.chave.substr(3);
                n.digest = Texto(Acha(nfe->children, "DigestValue"));
                n.tpAmb = Texto(Acha(inf ? inf->children : nullptr, "tpAmb"));
                lote.cUF = Texto(Acha(inf ? inf->children : nullptr, "cUF"));
                // The note is verified as a document of its own, not as part of the lot. A failure
                // does not stop the loop: ProtNFe later answers 297 for this note alone, and the
                // other notes keep their own results.
                n.assinada = Assinada(Isolado(nfe), "infNFe", n.erro);
                if (!n.assinada) {
                    pedido.assinaturaValida = false;
                    pedido.erroAssinatura = n.erro;
                }
                xmlNodePtr ide = Filho(inf, "ide"), emit = Filho(inf, "emit");
                std::string emitente = Texto(Filho(emit, "CNPJ"));
                if (emitente.empty()) emitente = Texto(Filho(emit, "CPF"));
                n.numeracao = emitente + "|" + Texto(Filho(ide, "mod")) + "|" + Texto(Filho(ide, "serie")) + "|" +
                              Texto(Filho(ide, "nNF"));
                n.modelo = Texto(Filho(ide, "mod"));
                n.dhEmi = Instante(Texto(Filho(ide, "dhEmi")));
                if (!completa) n.cStatRejeicao.clear();
                else n.cStatRejeicao = NotaRecusada(inf, n.chave, Relogio());
                lote.tpAmb = n.tpAmb;
                lote.notas.push_back(n);
            }
            const std::string cab = std::string("<retEnviNFe xmlns=\"") + kPortal + "\" versao=\"4.00\"><tpAmb>" +
                                    lote.tpAmb + "</tpAmb><verAplic>" + kVerAplic + "</verAplic>";
            if (nfes.empty())
                return cab + "<cStat>225</cStat><xMotivo>Rejeição: Falha no Schema XML do lote de NFe</xMotivo><cUF>" +
                       lote.cUF + "</cUF><dhRecbto>" + Agora() + "</dhRecbto></retEnviNFe>";
            // A refusal of the whole lot: no receipt is created and no protocol made, so only the
            // digests remain from this request.
            if (!comportamento.cStatEnvio.empty())
                return cab + "<cStat>" + comportamento.cStatEnvio + "</cStat><xMotivo>" +
                       Xml(Motivo(comportamento.cStatEnvio)) + "</xMotivo><cUF>" + lote.cUF + "</cUF><dhRecbto>" +
                       Agora() + "</dhRecbto></retEnviNFe>";
            const bool sincrono = Texto(Acha(msg->children, "indSinc")) == "1";
            // An immediate result needs all three: the client asks for it, the configuration
            // allows it and the lot has exactly one note. Otherwise the client gets a receipt even
            // though it asked for a synchronous answer.
            if (sincrono && comportamento.sincrono == "104" && nfes.size() == 1) {
                return cab + "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>" + lote.cUF + "</cUF><dhRecbto>" +
                       Agora() + "</dhRecbto>" + ProtNFe(lote.notas.front(), lote.cUF) + "</retEnviNFe>";
            }
            lote.recibo = NovoNumero(lote.cUF);
            const std::string recibo = lote.recibo;
            // No protocol exists yet at this point; they are made when the receipt is first
            // answered with a result. Until then a query by key finds no protocol for the note.
            lotes[recibo] = lote;
            return cab + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>" + lote.cUF +
                   "</cUF><dhRecbto>" + Agora() + "</dhRecbto><infRec><nRec>" + recibo +
                   "</nRec><tMed>1</tMed></infRec></retEnviNFe>";
        }
        if (raiz == "consReciNFe") {
            const std::string recibo = Texto(Acha(msg->children, "nRec"));
            auto it = lotes.find(recibo);
            std::string r = std::string("<retConsReciNFe xmlns=\"") + kPortal + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                            "</tpAmb><verAplic>" + kVerAplic + "</verAplic><nRec>" + Xml(recibo) + "</nRec>";
            if (it == lotes.end())
                return r + "<cStat>106</cStat><xMotivo>Lote não localizado</xMotivo><cUF>35</cUF><dhRecbto>" + Agora() +
                       "</dhRecbto></retConsReciNFe>";
            Lote& lote = it->second;
            // The counter is compared and then raised: with processando 2, the first and second
            // queries answer 105 and the third goes on.
            if (lote.consultas++ < comportamento.processando)
                return r + "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>" + lote.cUF +
                       "</cUF><dhRecbto>" + Agora() + "</dhRecbto></retConsReciNFe>";
            if (!comportamento.cStatLote.empty())
                return r + "<cStat>" + comportamento.cStatLote + "</cStat><xMotivo>Rejeição: lote recusado</xMotivo><cUF>" +
                       lote.cUF + "</cUF><dhRecbto>" + Agora() + "</dhRecbto></retConsReciNFe>";
            r += "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>" + lote.cUF + "</cUF><dhRecbto>" + Agora() +
                 "</dhRecbto>";
            // A stored lot has at least one note, since an empty one was refused on reception, so
            // an empty list means the protocols were not made yet. Making them again would number
            // them anew or answer 204 against the lot's own first result.
            if (lote.protocolos.empty())
                for (const NotaLote& n : lote.notas) lote.protocolos.push_back(ProtNFe(n, lote.cUF));
            for (const std::string& p : lote.protocolos) r += p;
            return r + "</retConsReciNFe>";
        }
        if (raiz == "consSitNFe") {
            const std::string chave = Texto(Acha(msg->children, "chNFe"));
            std::string r = std::string("<retConsSitNFe xmlns=\"") + kPortal + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                            "</tpAmb><verAplic>" + kVerAplic + "</verAplic>";
            const std::string cUF = chave.size() >= 2 ? chave.substr(0, 2) : "";
            auto p = protocolos.find(chave);
            if (p == protocolos.end()) {
                auto c = comportamento.consultaPorChave.find(chave);
                if (c == comportamento.consultaPorChave.end()) c = comportamento.consultaPorChave.find("*");
                // Lets a note with no protocol be found as authorised, as when its authorisation
                // was lost on the way to the client. The protocol is made now and stored, so later
                // queries and events see the same one.
                if (c != comportamento.consultaPorChave.end() && (c->second == "100" || c->second == "150")) {
                    NotaLote n;
                    n.chave = chave;
                    n.tpAmb = tpAmb;
                    const auto d = digests.find(chave);
                    n.digest = d != digests.end() && !d->second.empty() ? d->second : "c3RhbmQtaW4=";
                    const std::string antes = comportamento.xMotivoProtocolo;
                    // ProtNFe reads its result from comportamento, so the configuration is changed
                    // for one call and then restored: the entry for this key outranks "*" and the
                    // default, and clearing xMotivoProtocolo makes the text follow the code. The
                    // returned text is ignored because the call also stores it in protocolos.
                    // numeracao is empty, so the duplicate check cannot interfere.
                    auto porChave = comportamento.cStatPorChave;
                    comportamento.xMotivoProtocolo.clear();
                    comportamento.cStatPorChave[chave] = c->second;
                    ProtNFe(n, cUF);
                    comportamento.xMotivoProtocolo = antes;
                    comportamento.cStatPorChave = porChave;
                    p = protocolos.find(chave);
                }
            }
            if (p == protocolos.end()) {
                auto c = comportamento.consultaPorChave.find(chave);
                if (c == comportamento.consultaPorChave.end()) c = comportamento.consultaPorChave.find("*");
                // What is left here is a configured code other than 100 and 150; it is echoed
                // without storing anything.
                if (c != comportamento.consultaPorChave.end())
                    return r + "<cStat>" + Xml(c->second) + "</cStat><xMotivo>" + Xml(Motivo(c->second)) +
                           "</xMotivo><cUF>" + Xml(cUF) + "</cUF><dhRecbto>" + Agora() + "</dhRecbto><chNFe>" +
                           Xml(chave) + "</chNFe></retConsSitNFe>";
            }
            if (p == protocolos.end())
                return r + "<cStat>217</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ</xMotivo><cUF>" +
                       Xml(cUF) + "</cUF><dhRecbto>" + Agora() + "</dhRecbto><chNFe>" + Xml(chave) +
                       "</chNFe></retConsSitNFe>";
            const std::string& prot = p->second.first;
            const auto a = prot.find("<cStat>"), b = prot.find("</cStat>");
            // The code is read back from the stored protocol text; 7 is the length of "<cStat>".
            // For a cancelled note the outer cStat becomes 101, while the protocol inside still
            // shows the original authorisation.
            std::string cStatProt = a != std::string::npos && b > a ? prot.substr(a + 7, b - a - 7) : "100";
            // A cancelled note is reported as such, with its authorisation and, as for any note, every
            // event registered for it (the cancellation among them).
            std::string eventos;
            if (auto n = notas.find(chave); n != notas.end()) {
                if (n->second.cancelada) cStatProt = "101";
                for (const std::string& ev : n->second.eventos) eventos += ev;
            }
            return r + "<cStat>" + cStatProt + "</cStat><xMotivo>" + Xml(Motivo(cStatProt)) + "</xMotivo><cUF>" + cUF +
                   "</cUF><dhRecbto>" + Agora() + "</dhRecbto><chNFe>" + chave + "</chNFe>" + prot + eventos +
                   "</retConsSitNFe>";
        }
        // Refuses the lot before any signature or event is looked at, so no note is marked as
        // cancelled.
        if (raiz == "envEvento" && !comportamento.cStatLoteEvento.empty())
            return std::string("<retEnvEvento xmlns=\"") + kPortal + "\" versao=\"1.00\"><idLote>" +
                   Xml(Texto(Acha(msg->children, "idLote"))) + "</idLote><tpAmb>" + tpAmb + "</tpAmb><verAplic>" +
                   kVerAplic + "</verAplic><cOrgao>91</cOrgao><cStat>" + comportamento.cStatLoteEvento +
                   "</cStat><xMotivo>" + Xml(comportamento.xMotivoLoteEvento) + "</xMotivo></retEnvEvento>";
        if (raiz == "envEvento") {
            const std::string idLote = Texto(Acha(msg->children, "idLote"));
            std::vector<xmlNodePtr> eventos;
            Todos(msg->children, "evento", eventos);
            std::string r = std::string("<retEnvEvento xmlns=\"") + kPortal + "\" versao=\"1.00\"><idLote>" + Xml(idLote) +
                            "</idLote><tpAmb>" + tpAmb + "</tpAmb><verAplic>" + kVerAplic +
                            "</verAplic><cOrgao>91</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>";
            for (xmlNodePtr ev : eventos) {
                std::string erro;
                bool ok = Assinada(Isolado(ev), "infEvento", erro);
                if (!ok) {
                    pedido.assinaturaValida = false;
                    pedido.erroAssinatura = erro;
                }
                xmlNodePtr inf = Acha(ev->children, "infEvento");
                const std::string tipo = Texto(Acha(inf ? inf->children : nullptr, "tpEvento"));
                const std::string chave = Texto(Acha(inf ? inf->children : nullptr, "chNFe"));
                // The result when nothing refuses the event. Type 110140 gets 136, registered
                // without a link to a note, and the others 135.
                std::string cStat = !ok ? "297" : tipo == "110140" ? "136" : "135";
                // EventoRecusado marks cancelled notes, so it runs only for an event whose
                // signature held. Without the complete checks no note is ever marked, and a query
                // goes on showing its authorisation.
                if (ok && completa) {
                    xmlNodePtr det = Acha(inf ? inf->children : nullptr, "detEvento");
                    const std::string recusa =
                        EventoRecusado(tipo, chave, Instante(Texto(Acha(inf ? inf->children : nullptr, "dhEvento"))),
                                       Texto(Acha(det ? det->children : nullptr, "nProt")));
                    if (!recusa.empty()) cStat = recusa;
                }
                const std::string motivo = !ok ? "Rejeição: Assinatura difere do calculado"
                                           : cStat == "136" ? "Evento registrado, mas não vinculado a NF-e"
                                           : cStat == "135" ? "Evento registrado e vinculado a NF-e"
                                                            : Motivo(cStat);
                // From here ok means registered, not merely well signed, and decides whether the
                // answer carries a protocol number.
                ok = ok && (cStat == "135" || cStat == "136");
                const std::string retEvento =
                    "<retEvento versao=\"1.00\"><infEvento><tpAmb>" + tpAmb + "</tpAmb><verAplic>" + kVerAplic +
                    "</verAplic><cOrgao>91</cOrgao><cStat>" + cStat + "</cStat><xMotivo>" + Xml(motivo) +
                    "</xMotivo><chNFe>" + Xml(chave) + "</chNFe><tpEvento>" + Xml(tipo) + "</tpEvento><dhRegEvento>" +
                    Agora() + "</dhRegEvento>" + (ok ? "<nProt>" + NovoNumero("91") + "</nProt>" : std::string()) +
                    "</infEvento></retEvento>";
                r += retEvento;
                // Kept with the note it is linked to, the event as signed and its answer.
                if (auto n = notas.find(chave); cStat == "135" && n != notas.end()) {
                    std::string evento = Isolado(ev);
                    // Drops whatever stands before the tag, such as an XML declaration, which is
                    // not allowed in the middle of the query's answer.
                    evento.erase(0, evento.find("<evento"));
                    n->second.eventos.push_back("<procEventoNFe versao=\"1.00\">" + evento + retEvento + "</procEventoNFe>");
                }
            }
            return r + "</retEnvEvento>";
        }
        // The handler turns this into a SOAP fault with status 500.
        throw std::runtime_error("Mensagem desconhecida: " + raiz);
    }
};

namespace {

// corpo is inserted as it is and must already be well-formed XML; free text has to go through Xml
// first, as Falha does.
std::string Envelope(const std::string& corpo) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body>" +
           corpo + "</soap:Body></soap:Envelope>";
}

std::string Falha(const std::string& motivo) {
    return Envelope("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
                    "<soap:Text xml:lang=\"pt-BR\">" +
                    Xml(motivo) + "</soap:Text></soap:Reason></soap:Fault>");
}

std::string Titular(const httplib::Request& req) {
    if (!req.ssl) return "";
    // The "get1" call hands over a reference that must be released with X509_free. Without a
    // client certificate the result is "". A common name of more than 255 bytes is cut to the
    // buffer.
    X509* x = SSL_get1_peer_certificate(req.ssl);
    if (!x) return "";
    char nome[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(x), NID_commonName, nome, sizeof nome);
    X509_free(x);
    return nome;
}

} // namespace

// Order matters here: certificates are checked and schemas parsed before the handler exists, the
// port is bound before the thread starts so Porta and Url work at once, and the constructor
// returns only after waiting for the server to run.
Servidor::Servidor(Certificados certificados, Conferencia conferencia)
    : e_(std::make_unique<Estado>(std::move(certificados))) {
    e_->completa = conferencia == Conferencia::Completa;
    assinatura::IniciaXmlSec();
    if (!e_->servidor.is_valid()) throw std::runtime_error("sefazstandin: certificados do servidor inválidos");
    // The schemas of the usual messages are parsed before serving (parsing the note's takes
    // longer than answering): the first answer comes as quickly as the others.
    if (e_->completa)
        for (const char* arquivo : {"enviNFe_v4.00.xsd", "consReciNFe_v4.00.xsd", "consSitNFe_v4.00.xsd",
                                    "consStatServ_v4.00.xsd", "envEventoCancNFe_v1.00.xsd"})
            e_->Schema(arquivo);
    // The handler and the thread keep this raw pointer. Estado lives on the heap behind e_, so the
    // pointer holds until the destructor, which stops the server before e_ is released.
    Estado* e = e_.get();
    // Accepts any path; the service is chosen by the message's root element, and the path is only
    // recorded.
    e->servidor.Post(R"(/.*)", [e](const httplib::Request& req, httplib::Response& res) {
        Pedido pedido;
        pedido.caminho = req.path;
        // SOAP 1.2 carries the action as a parameter of Content-Type, so the whole header is kept.
        pedido.acao = req.get_header_value("Content-Type");
        pedido.titular = Titular(req);
        Doc doc(xmlReadMemory(req.body.data(), static_cast<int>(req.body.size()), nullptr, nullptr, XML_PARSE_NONET),
                xmlFreeDoc);
        xmlNodePtr dados = doc ? Acha(xmlDocGetRootElement(doc.get()), "nfeDadosMsg") : nullptr;
        // Indentation in the envelope gives text nodes, so the message is the first child that is
        // an element. It points into doc, which must outlive every use of it.
        xmlNodePtr msg = dados ? dados->children : nullptr;
        while (msg && msg->type != XML_ELEMENT_NODE) msg = msg->next;
        {
            // Delay and silence are served outside the lock, ended early when the stand-in stops.
            std::unique_lock<std::mutex> espera(e->mutex);
            const bool envio = msg && std::strcmp(reinterpret_cast<const char*>(msg->name), "enviNFe") == 0;
            if (envio && e->comportamento.silencioEnvio) {
                // The request is recorded before waiting, so Pedidos shows it while the client is
                // still without an answer. Trata never runs: the note gets no lot or protocol,
                // only its digest is kept.
                e->GuardaDigests(msg);
                Pedido calado = pedido;
                calado.raiz = "enviNFe";
                e->pedidos.push_back(calado);
                // Waiting releases the mutex, so other requests go on being answered. Only
                // stopping the server ends this wait; a new Comportamento does not.
                e->parar.wait(espera, [e] { return e->parando; });
                res.status = 503;
                return;
            }
            const int atraso = e->comportamento.atrasoMs;
            if (atraso > 0) e->parar.wait_for(espera, std::chrono::milliseconds(atraso), [e] { return e->parando; });
        }
        // The lock of the block above has been released by now; taking it twice in one thread
        // would deadlock. It is held to the end of the handler, so messages are processed one at a
        // time and see a consistent state.
        std::lock_guard<std::mutex> trava(e->mutex);
        if (!msg) {
            e->pedidos.push_back(pedido);
            res.status = 500;
            res.set_content(Falha("Envelope sem nfeDadosMsg"), "application/soap+xml; charset=utf-8");
            return;
        }
        pedido.raiz = reinterpret_cast<const char*>(msg->name);
        pedido.mensagem = Isolado(msg);
        try {
            std::string ret = e->Trata(pedido, msg);
            // Receives the bare answer, and alteraEnvelope further down the full envelope. Both
            // run with mutex held, so they must not call Servidor methods that lock.
            if (e->comportamento.alteraResposta) ret = e->comportamento.alteraResposta(pedido.raiz, ret);
            // Tested after Trata, so the event is already registered when its answer is lost. With
            // the complete checks, a client that sends the same cancellation again gets 573.
            if (pedido.raiz == "envEvento" && e->comportamento.perdeRespostaEvento) {
                res.status = 504;
                e->pedidos.push_back(pedido);
                return;
            }
            // The result repeats the namespace of the request's nfeDadosMsg, because each service
            // has its own.
            const std::string ns = dados->ns && dados->ns->href ? reinterpret_cast<const char*>(dados->ns->href) : "";
            std::string envelope = Envelope("<nfeResultMsg xmlns=\"" + ns + "\">" + ret + "</nfeResultMsg>");
            if (e->comportamento.alteraEnvelope) envelope = e->comportamento.alteraEnvelope(pedido.raiz, envelope);
            res.set_content(envelope, "application/soap+xml; charset=utf-8");
        } catch (const std::exception& ex) {
            res.status = 500;
            res.set_content(Falha(ex.what()), "application/soap+xml; charset=utf-8");
        }
        // Recorded last, after Trata has filled in the schema and signature findings, and also
        // when it threw.
        e->pedidos.push_back(pedido);
    });
    e->porta = e->servidor.bind_to_any_port("127.0.0.1");
    if (e->porta <= 0) throw std::runtime_error("sefazstandin: não foi possível abrir a porta");
    e->linha = std::thread([e] {
        loopback::SemSigpipeNestaLinha();
        e->servidor.listen_after_bind();
    });
    // Waits at most about one second, 500 turns of 2 ms, and then returns even if the server has
    // not reported itself running.
    for (int i = 0; i < 500 && !e->servidor.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

Servidor::~Servidor() {
    {
        // The flag is set under the mutex so that a handler about to wait cannot miss it. The lock
        // must end before the server is stopped, because waiting handlers need the mutex to wake
        // up and finish.
        std::lock_guard<std::mutex> trava(e_->mutex);
        e_->parando = true;
    }
    e_->parar.notify_all();
    loopback::Para(e_->servidor, e_->linha, e_->porta);
}

// Read without the lock: the port is written in the constructor before the thread starts and does
// not change afterwards.
int Servidor::Porta() const { return e_->porta; }

std::string Servidor::Url(const std::string& caminho) const {
    return "https://127.0.0.1:" + std::to_string(e_->porta) + caminho;
}

// Replaces the whole configuration. A request still in its delay has read the old atrasoMs but is
// answered with the new settings.
void Servidor::Define(const Comportamento& c) {
    std::lock_guard<std::mutex> trava(e_->mutex);
    e_->comportamento = c;
}

std::vector<Pedido> Servidor::Pedidos() const {
    std::lock_guard<std::mutex> trava(e_->mutex);
    return e_->pedidos;
}

void Servidor::LimpaPedidos() {
    std::lock_guard<std::mutex> trava(e_->mutex);
    e_->pedidos.clear();
}

// Forgets requests, lots, notes and protocols but keeps the configured behaviour, the clock, the
// parsed schemas and the number sequence.
void Servidor::Reinicia() {
    std::lock_guard<std::mutex> trava(e_->mutex);
    e_->pedidos.clear();
    e_->lotes.clear();
    e_->protocolos.clear();
    e_->notas.clear();
    e_->digests.clear();
    e_->numeracoes.clear();
}

// An empty function goes back to the machine's clock.
void Servidor::DefineRelogio(std::function<long long()> relogio) {
    std::lock_guard<std::mutex> trava(e_->mutex);
    e_->relogio = std::move(relogio);
}

// Takes the machine's local wall clock and reads it as if it were in -03:00. On a machine set to
// UTC at 12:00 the result is the instant 15:00 UTC, which Formata writes as 12:00:00-03:00, so
// written times match the local clock in any zone.
long long RelogioDaMaquina() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return static_cast<long long>(timegm(&tm)) + 3 * 3600;
}

long long Instante(const std::string& dataHora) {
    int a, m, d, h, mi, se, oh, om;
    char sinal;
    // Only the full 25-character form is accepted, such as 2026-03-01T10:00:00-03:00; fractions of
    // a second or "Z" give -1. Callers treat any negative value as unknown, so dates before 1970
    // count as unreadable too.
    if (dataHora.size() != 25 || std::sscanf(dataHora.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &a, &m, &d, &h,
                                             &mi, &se, &sinal, &oh, &om) != 9 ||
        (sinal != '-' && sinal != '+'))
        return -1;
    std::tm tm{};
    tm.tm_year = a - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = se;
    // The offset is signed and subtracted: for 10:00:00-03:00 it is -10800 seconds, and taking it
    // away gives 13:00 UTC.
    const long long deslocamento = (oh * 3600LL + om * 60LL) * (sinal == '-' ? -1 : 1);
    return static_cast<long long>(timegm(&tm)) - deslocamento;
}

// Applies the checks of NotaRecusada alone: neither schema nor signature is looked at. infNFe is
// searched at any depth, so a note wrapped in another element works; 225 means the text has no
// infNFe or is not XML.
std::string RecusaNota(const std::string& nfe, long long agora) {
    Doc doc(xmlReadMemory(nfe.data(), static_cast<int>(nfe.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNodePtr inf = raiz ? Acha(raiz, "infNFe") : nullptr;
    if (!inf) return "225";
    std::string chave = Atributo(inf, "Id");
    if (chave.rfind("NFe", 0) == 0) chave = chave.substr(3);
    return NotaRecusada(inf, chave, agora);
}

std::string ValidaMensagem(const std::string& xml, const std::string& diretorio) {
    Doc doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz) return "XML mal formado";
    const std::string nome = reinterpret_cast<const char*>(raiz->name);
    // Uses the server's own table for messages sent to it and adds one answer, retConsSitNFe.
    const std::string arquivo = nome == "retConsSitNFe" ? "retConsSitNFe_v4.00.xsd" : Servidor::Estado::SchemaDe(nome, raiz);
    if (arquivo.empty()) return "Mensagem desconhecida";
    // Frees the schema when the function ends by any path. The schema is parsed anew at each call,
    // since nothing is cached between calls.
    struct Validador {
        std::string dir;
        std::map<std::string, xmlSchemaPtr> schemas;
        ~Validador() {
            for (auto& [n, sc] : schemas) xmlSchemaFree(sc);
        }
    } v{diretorio.empty() ? std::string(MV_SEFAZ_SCHEMA_DIR) : diretorio, {}};
    const std::string caminho = v.dir + "/" + arquivo;
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.c_str());
    xmlSchemaPtr schema = p ? xmlSchemaParse(p) : nullptr;
    if (p) xmlSchemaFreeParserCtxt(p);
    if (!schema) throw std::runtime_error("Schema oficial não encontrado: " + caminho);
    v.schemas[arquivo] = schema;
    std::string erro;
    xmlSchemaValidCtxtPtr c = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(c, &Servidor::Estado::JuntaErro, &erro);
    const int r = xmlSchemaValidateDoc(c, doc.get());
    xmlSchemaFreeValidCtxt(c);
    if (r != 0 && erro.empty()) erro = "documento fora do schema";
    return erro;
}

// Returns the number for denied notes as well as authorised ones, and "" when the key has no
// protocol.
std::string Servidor::Protocolo(const std::string& chave) const {
    std::lock_guard<std::mutex> trava(e_->mutex);
    auto p = e_->protocolos.find(chave);
    return p == e_->protocolos.end() ? "" : p->second.second;
}

} // namespace sefazstandin
