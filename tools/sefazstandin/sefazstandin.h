#pragma once
// Loopback stand-in of the tax authority's NF-e web services (SOAP 1.2 over HTTPS, client
// certificate required and checked against the test CA): service status, lot authorisation
// (synchronous 104 or 103), lot result (105 a set number of times, then 104 with a protNFe built
// from each invoice's key and digest), query by key and event reception. Every message is
// checked against the official schema set and every signature verified; each note's access key
// must match its fields and check digit, its dates the authority's clock, its totals its items
// and parts, its payments its total, and a number and series is authorised once; an event must
// name a note it authorised and did not cancel (a cancellation, by its authorisation protocol),
// and a correction letter a note that is not an NFC-e; a query answers with the note's
// authorisation and every event registered for it (a cancelled note: 101). Every request is
// recorded.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "certificados.h"

namespace sefazstandin {

// Texts given here are UTF-8 (this header is also compiled into Windows-1252 programs: no
// literal outside ASCII belongs in it).
struct Comportamento {
    std::string cStatStatus = "107";
    std::string xMotivoStatus;  // empty: "Serviço em Operação"
    // The answer to a lot asking for synchronous processing: "104" (protocols at once) or "103".
    std::string sincrono = "104";
    // How many lot-result queries of a lot answer 105 before its result.
    int processando = 0;
    // The protocol's cStat of a well-signed invoice ("100", "302"...).
    std::string cStatProtocolo = "100";
    // When not empty, the lot result rejects the whole lot with this cStat (e.g. "225").
    std::string cStatLote;

    // Scenarios by access key ("*" stands for any key without one of its own): the protocol's cStat of that note ("100", "150", "301", "539"...),
    // overriding cStatProtocolo, and its motive (empty: the usual text of the code).
    std::map<std::string, std::string> cStatPorChave;
    std::string xMotivoProtocolo;
    // When not empty, the sending answer is this batch status without protocols ("108", "999").
    std::string cStatEnvio;
    // The answer to a query by key of a note it holds no protocol for: "217" (unknown), or a
    // code with a protocol ("100", "150") made then.
    std::map<std::string, std::string> consultaPorChave;
    // Waits before answering; `silencioEnvio` never answers a sending (until the stand-in ends).
    int atrasoMs = 0;
    bool silencioEnvio = false;
    // The answer to an event lot is lost on the way back (a gateway's 504 without a message),
    // though the authority registered its events as usual.
    bool perdeRespostaEvento = false;
    // When not empty, an event lot is refused whole with this cStat and its motive (e.g. "656",
    // "Rejeição: Consumo Indevido"): the answer holds no retEvento.
    std::string cStatLoteEvento, xMotivoLoteEvento;
    // When set, every answer passes through it before it is sent: given the request's root
    // (enviNFe, consReciNFe, consSitNFe, envEvento...) and the answer as built, it returns what is
    // sent (a protocol given twice, about another key, with another digest...). What the
    // authority registered stays as it was.
    std::function<std::string(const std::string& raiz, const std::string& resposta)> alteraResposta;
    // The same for the whole SOAP envelope that carries the answer (a namespace declared on the
    // envelope, comments between its elements).
    std::function<std::string(const std::string& raiz, const std::string& envelope)> alteraEnvelope;
};

struct Pedido {
    std::string caminho;
    std::string acao;        // the SOAP action of the content type
    std::string raiz;        // root element of the message (consStatServ, enviNFe...)
    std::string mensagem;    // the message inside nfeDadosMsg
    std::string titular;     // common name of the client certificate
    bool assinaturaValida = true;
    std::string erroAssinatura;
    // The official schema's complaint about the message ("" when it conforms).
    std::string erroSchema;
};

// The authority's clock as seconds since the epoch: the machine's wall clock read in Brasília's
// offset, as the till writes its dates (a machine kept in UTC is then not hours ahead of it).
long long RelogioDaMaquina();
// A date-time of the documents ("2026-12-15T10:30:00-03:00") as seconds since the epoch; -1 when
// it is not one.
long long Instante(const std::string& dataHora);

// What the authority refuses in one note (the NFe element as text) received at `agora`, as its
// lot result says: "502" for an access key that does not match its fields or its check digit,
// "703" for dhEmi ahead of the clock, "704" for an on-line NFC-e dated more than minutes before
// it, "228" for another note dated more than thirty days before it, "598" for a homologation
// note whose recipient is not named "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR
// FISCAL", "531"/"532" for an ICMS base
// or value total that is not the items' sum, "610" for a vNF that is not the sum of its parts,
// "951" for an NFC-e without payment ("90"), "952" for "90" with an amount, "865" for payments
// below vNF, "866" for payments above it without change, "869" for a change that does not make
// them vNF, "225" for no note at all; "" when it takes the note.
std::string RecusaNota(const std::string& nfe, long long agora);
// The official schema's first complaint about a message (a lot, an event lot, a query, or the
// authority's answer to a query), chosen by its root and event type; "" when it conforms. Empty
// folder: the schema set built in.
std::string ValidaMensagem(const std::string& xml, const std::string& diretorio = "");

// What the stand-in checks in what it receives: everything the real service checks (schema,
// access key, payments, one authorisation per number), or only the signatures (hand-made
// fragments that test signing and transport, not documents).
enum class Conferencia { Completa, SoAssinatura };

class Servidor {
public:
    explicit Servidor(Certificados certificados, Conferencia conferencia = Conferencia::Completa);
    ~Servidor();
    Servidor(const Servidor&) = delete;
    Servidor& operator=(const Servidor&) = delete;

    int Porta() const;
    // "https://127.0.0.1:<port>" + the path.
    std::string Url(const std::string& caminho = "/ws/NFeServico") const;

    void Define(const Comportamento& c);
    std::vector<Pedido> Pedidos() const;
    // Forgets the recorded requests.
    void LimpaPedidos();
    // Forgets requests, batches and protocols: a fresh authority.
    void Reinicia();
    // The clock the authority dates its answers with and checks dhEmi and dhEvento against;
    // empty: the machine's (RelogioDaMaquina). Kept over Define and Reinicia.
    void DefineRelogio(std::function<long long()> relogio);
    // The protocol number given to an authorised key ("" when none).
    std::string Protocolo(const std::string& chave) const;

    struct Estado;

private:
    std::unique_ptr<Estado> e_;
};

} // namespace sefazstandin
