#pragma once
// Whether an answer of the tax authority is about the document that was sent, and what it says
// of it. Every reader of a protocol or of an event answer (NF-e, NFC-e, MF-e; sending, lot
// result, query, cancellation) asks here before it records anything: an answer is taken only
// when exactly one of its elements (infProt, or the infEvento of a retEvento) names the sent
// key, that element gives each of its fields once, its digest (where it gives one) is the sent
// document's, and its protocol number is held by no other document. Each level of an answer
// keeps its own fields: the lot's cStat beside the protocol's is the layout, not a repeat.
#include <functional>
#include <memory>
#include <string>

namespace plat {
class TXMLDocument;
namespace db {
class Connection;
}
}

namespace nfeVinculo {

// What was sent.
struct Enviado {
    std::string chave;
    // The DigestValue of the signed document ("" when the reader does not know it).
    std::string digest;
    // True when another document already holds that protocol number (may be empty).
    std::function<bool(const std::string& nProt)> protocoloDeOutro;
    // The document that holds it, as the refusal names it ("número 00000124, série 01"; may be
    // empty), so that the clerk finds it.
    std::function<std::string(const std::string& nProt)> quemTemOProtocolo = {};
};

// The fields of the one element about the document, as written (Windows-1252).
struct Campos {
    std::string tpAmb, verAplic, chNFe, dhRecbto, nProt, digVal, cStat, xMotivo, cMsg, xMsg;
    std::string tpEvento, nSeqEvento, dhRegEvento, cOrgao, versao;
};

struct Vinculo {
    // The answer holds no element of its kind at all (a lot refused whole, a query of a note the
    // authority does not know): the reader goes by the answer's own level.
    bool vazio = true;
    // Exactly one element about the document, and it may be recorded.
    bool valido = false;
    // What differs, in Portuguese, when the answer has elements but none may be recorded.
    std::string erro;
    Campos campos;
};

// The protocol an answer gives the document: every infProt of the answer, at any depth.
Vinculo Protocolo(plat::TXMLDocument& resposta, const Enviado& enviado);
Vinculo ProtocoloDoArquivo(const std::string& arquivo, const Enviado& enviado);
// From the answer's bytes (UTF-8, or as its declaration says).
Vinculo ProtocoloDoTexto(const std::string& resposta, const Enviado& enviado);

// The answer to an event of type `tpEvento` ("110111", or several as "110111|110112") about the
// document: every infEvento under a retEvento of the answer, at any depth; those of other types
// are other events.
Vinculo Evento(plat::TXMLDocument& resposta, const Enviado& enviado, const std::string& tpEvento);
Vinculo EventoDoArquivo(const std::string& arquivo, const Enviado& enviado, const std::string& tpEvento);
Vinculo EventoDoTexto(const std::string& resposta, const Enviado& enviado, const std::string& tpEvento);

// What a cancellation document (received, or stored and read again) says of the note `chave`
// ("" for whichever note it holds): the status (cStat) of the answer to its cancellation event
// (retEvento; where the answer leaves out the key or the type, the event beside it gives them),
// else of the older cancellation's answer (infCanc), else the document's own (a query's answer).
// "" when it says none.
std::string SituacaoDoCancelamento(plat::TXMLDocument& documento, const std::string& chave);
// True for a status that registers the note's cancellation (135; 155 out of time) or reports the
// note cancelled (101; 151 out of time).
bool CancelamentoNaSituacao(const std::string& cStat);
// Whether a stored cancellation document records the note cancelled. The column is written only
// when a cancellation is recorded: a text there that cannot be read holds the note cancelled.
bool CancelamentoGuardado(const std::string& documento, const std::string& chave);

// The key a query's answer is about: the chNFe of its own level ("" when it gives none).
std::string ChaveDaConsulta(plat::TXMLDocument& resposta);

// The cancellation the authority registered for `chave`, as its query hands it out: the
// procEventoNFe whose event is a cancellation (110111, 110112) of the key and whose answer
// registers it (135, 155), the answer's key and type taken from the event where it leaves them
// out. Each part as a document of its own (UTF-8, every namespace it uses declared on it):
// `evento`, `retEvento`, and the whole `procEvento` (what a stored cancellation keeps, so that
// its readers find the key and type). False when the answer holds none.
struct CancelamentoConsultado {
    std::string evento, retEvento, procEvento, xJust;
};
bool CancelamentoDaConsulta(plat::TXMLDocument& resposta, const std::string& chave, CancelamentoConsultado& achado);

// The answer to a cancellation with only the key's cancellation answer left among its retEvento:
// another note's event (or another type of event) beside it is neither stored as ours nor read for
// our outcome. An answer without the application version (verAplic) gets "SEF" before its first
// cStat. The document is changed in place.
void SoCancelamentoDaChave(plat::TXMLDocument& resposta, const std::string& chave);
// The key a signed event of ours names (its infEvento's chNFe).
std::string ChaveDoEvento(plat::TXMLDocument& evento);

// What was sent of one note of an invoice table (COMPLNFE, COMPLNFCE): its key, the digest of the
// signed note as stored in `colunaXml`, and whether another note of the table already holds a
// protocol. `serie` as the table keeps it.
struct NotaDaTabela {
    const char* tabela;        // "COMPLNFE"
    const char* colunaNumero;  // "NUMNF"
    const char* colunaXml;     // "NFEASSINADAXML"
};
Enviado EnviadoDaTabela(plat::db::Connection& conexao, const NotaDaTabela& nota, const std::string& codEmpresa,
                        const std::string& chave, const std::string& numero, const std::string& serie);

// True for a text these checks wrote in refusing an answer (it ends saying nothing was recorded).
bool Recusa(const std::string& texto);

// What a query read by its key alone knows of the note: a protocol is another note's when a row
// stored under another key holds it (a row without a key may be this very note, stored before it).
Enviado EnviadoPelaChave(plat::db::Connection& conexao, const NotaDaTabela& nota, const std::string& chave);

// The first field the answer's own level gives more than once ("" when none): a status given twice
// at the top of a query is two outcomes of the whole answer. Groups (events, protocols) may repeat.
std::string CampoRepetidoNaRaiz(const std::string& arquivo);
// What a reader tells of such an answer.
std::string RaizRepetida(const std::string& campo);

// A query's answer about what was sent: its protocol, and no field of its own level given twice
// (an answer that gives one is refused as not valid, with its text).
Vinculo ConsultaDoArquivo(const std::string& arquivo, const Enviado& enviado);

// What a run tells when the note it would record the answer on is gone (deleted elsewhere while
// the answer was on the way): `documento` "NF-e" or "NFC-e".
std::string NotaNaoExisteMais(const std::string& documento, const std::string& numero, const std::string& serie);

// What a run that recorded nothing for the key tells.
std::string SemProtocolo(const std::string& chave);
// What a run tells of a denial without its protocol number (a denial is recorded with it).
std::string DenegacaoSemProtocolo(const std::string& chave);

// The DigestValue of a signed document's signature ("" when it has none); the text as stored
// (UTF-8 or Windows-1252 markup: the digest is ASCII).
std::string Digest(const std::string& documentoAssinado);

} // namespace nfeVinculo
