/*
 * Reads values out of an event answer's XML file and, separately, turns raw error texts into
 * messages for the user. The constructor parses the file once, finds values by the names of their
 * parent and grandparent, and sends code and motive through the message catalogue; when the
 * event's own values are blank it falls back to those of the lot. The getters answer what was kept
 * then, while LeValor parses the file again, so the file must still exist. On the text side
 * TrataMensagem runs NormalizaTexto first and tests its result, so the replacements there decide
 * which messages it recognises.
 */
#include "fiscal-docs/retornoevento.h"

#include <utility>

#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/log.h"
#include "platform/base/exception.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "platform/xml/xml.h"

namespace {

// Case-sensitive; an empty texto contains nothing, not even an empty busca.
bool Contem(const std::string& texto, const std::string& busca) {
    return !texto.empty() && texto.find(busca) != std::string::npos;
}

// Copies into a second string in one pass and does not rescan what it inserted: with two blanks
// replaced by one, three blanks become two. `de` must not be empty, or pos would stop advancing
// and the loop would not end.
std::string TrocaTodos(std::string texto, const std::string& de, const std::string& para) {
    std::string saida;
    std::size_t pos = 0;
    for (;;) {
        std::size_t achou = texto.find(de, pos);
        if (achou == std::string::npos) break;
        saida.append(texto, pos, achou - pos);
        saida += para;
        pos = achou + de.size();
    }
    saida.append(texto, pos, std::string::npos);
    return saida;
}

// Leaves below the document element whose parent is `elemento` and grandparent `grupo`.
void Procura(plat::TXMLNode* no, const std::string& grupo, const std::string& elemento, bool raiz,
             std::string& valor) {
    // The leaf is normally the text node, not the element: in
    // <infEvento><cStat>135</cStat></infEvento> it is "135", with parent cStat and grandparent
    // infEvento. An empty <cStat/> is itself a leaf one level higher, so it does not match and
    // valor stays as it was. raiz keeps a childless document element from being tested.
    if (!raiz && !no->HasChildNodes()) {
        plat::TXMLNode* pai = no->ParentNode();
        plat::TXMLNode* avo = pai ? pai->ParentNode() : nullptr;
        if (pai && avo && pai->NodeName() == elemento && avo->NodeName() == grupo) valor = no->Text();
        return;
    }
    // Walks in document order, and a later match overwrites an earlier one, which is why the last
    // one wins.
    for (int i = 0; i < no->ChildCount(); ++i) Procura(no->ChildAt(i), grupo, elemento, false, valor);
}

// Answers "" both when nothing matches and when the document has no root, so callers cannot tell
// an absent element from an empty one.
std::string Valor(plat::TXMLDocument& doc, const std::string& grupo, const std::string& elemento) {
    std::string valor;
    if (plat::TXMLNode* raiz = doc.DocumentElement()) Procura(raiz, grupo, elemento, true, valor);
    return valor;
}

} // namespace

TProcessaRetornoEventoXML::TProcessaRetornoEventoXML(plat::db::Connection& conexao, const std::string& arquivo)
    : arquivo_(arquivo) {
    // Tested before the log is opened, so a missing file leaves neither an "Entrando" nor a
    // "Saindo" entry.
    if (!plat::FileExists(plat::MapWindowsPath(arquivo)))
        throw plat::Exception("Erro ao ler retorno do xml.\rArquivo não encontrado " + arquivo);
    TLog& log = RetornaLog();
    log.Info("Entrando   TProcessaRetornoEventoXML.Create :" + arquivo);
    try {
        // One parse serves every value: they all come from the same file.
        auto doc = plat::LoadXMLDocument(plat::MapWindowsPath(arquivo));
        cStat_ = Valor(*doc, "infEvento", "cStat");
        // Kept apart from xMotivo_ because the blank test below needs the text of the file, not
        // the catalogue's message.
        const std::string motivoLido = Valor(*doc, "infEvento", "xMotivo");
        xMotivo_ = TMensagemnfeDao(conexao).RetornaMensagem(cStat_, motivoLido, false, "", "", "");
        chNFe_ = Valor(*doc, "infEvento", "chNFe");
        nSeqEvento_ = Valor(*doc, "infEvento", "nSeqEvento");
        CNPJDest_ = Valor(*doc, "infEvento", "CNPJDest");
        dhRegEvento_ = Valor(*doc, "infEvento", "dhRegEvento");
        nProt_ = Valor(*doc, "infEvento", "nProt");
        // The motive as read: the message built from it always begins "Status: " and would hide
        // an answer that carries nothing.
        if (plat::Trim(chNFe_).empty() && plat::Trim(CNPJDest_).empty() && plat::Trim(nSeqEvento_).empty() &&
            plat::Trim(motivoLido).empty()) {
            // The authority refused the whole lot (a schema fault, undue use...): its answer holds
            // no event, only the lot's own code and motive, which are what the user is told.
            const std::string cStatLote = plat::Trim(Valor(*doc, "retEnvEvento", "cStat"));
            const std::string motivoLote = Valor(*doc, "retEnvEvento", "xMotivo");
            if (cStatLote.empty() && plat::Trim(motivoLote).empty())
                throw plat::Exception(
                    "Erro ao ler arquivo de retorno. As tags <chNFe> <nSeqEvento> <xMotivo> estão em branco.");
            // Replaces the code and message taken from the event; the other values stay blank. A
            // caller therefore sees a lot refusal through the same two getters as an event
            // refusal.
            cStat_ = cStatLote;
            xMotivo_ = TMensagemnfeDao(conexao).RetornaMensagem(cStat_, motivoLote, false, "", "", "");
        }
    } catch (...) {
        // Logs the exit on failure as well, so each "Entrando" entry is paired, then passes the
        // same exception on.
        log.Info("Saindo   TProcessaRetornoEventoXML.Create :" + arquivo);
        throw;
    }
    log.Info("Saindo   TProcessaRetornoEventoXML.Create :" + arquivo);
}

// Uses the path given to the constructor and does not touch the kept values. A file that has since
// been removed or no longer parses is reported by the loader here, not as an empty answer.
std::string TProcessaRetornoEventoXML::LeValor(const std::string& grupo, const std::string& elemento) const {
    auto doc = plat::LoadXMLDocument(plat::MapWindowsPath(arquivo_));
    return Valor(*doc, grupo, elemento);
}

// ---------------------------------------------------------------------------------------------
std::string TTraraMsgErroWS::NormalizaTexto(const std::string& entrada) {
    std::string texto = plat::Trim(entrada);
    if (texto.empty()) return texto;
    // An answer cut in transit comes as the signer's communication failure, which names SSL:
    // nothing was cancelled, and what the authority registered is not known.
    if (Contem(texto, "sem resposta completa"))
        return "A resposta da SEFAZ foi cortada na transmissão (a conexão foi encerrada antes do fim da resposta): "
               "não se sabe o que a SEFAZ registrou; consulte a situação da nota antes de repetir.";
    // Windows-1252 bytes, in this order: the earlier single-byte rows act before the UTF-8
    // pairs they are part of (A7 and A3 become blanks before "Ã§" and "Ã£" are looked for).
    static const std::pair<const char*, const char*> trocas[] = {
        {"\xE7", "c"},
        {"\xE0", "a"},
        {"\xE1", "a"},
        {"\xF3", "o"},
        {"\xE3", "a"},
        {"\xEA", "e"},
        {"\xF4", "o"},
        {"\xA7", " "},
        {"$", " "},
        {"@", " "},
        {"\xA3", " "},
        {"\xFC", "u"},
        {"#", " "},
        {"1\xAA", "1"},
        {"1\xBA", "1"},
        {"  ", " "},
        {"\xC3\xA1", "a"},
        {"\xC3 ", "a"},
        {"\xC3\xA3", "a"},
        {"\xC3\xA2", "a"},
        {"\xC3\xA9", "\xE9"},
        {"\xC3\xAA", "e"},
        {"\xC3\xAD", "i"},
        {"\xC3\xB3", "o"},
        {"\xC3\xB4", "o"},
        {"\xC3\xB5", "o"},
        {"\xC3\xBA", "\xFA"},
        {"\xC3\xA7", "c"},
        {"\xC3\x81", "A"},
        {"\xC3?", "A"},
        {"\xC3\x8D", "I"},
        {"\xC6", "\xE3"},
        {"\x93", "\xF4"},
        {"\x87", "\xE7"},
        {"\xC3\xBC", "\xFC"},
        {"usu\xA0rio", "usu\xE1rio"},
        {"cao", "\xE7\xE3o"},
        {"j\xC3\xA1", "j\xE1"},
    };
    // Each row works on the result of the rows before it, so moving one can change the outcome.
    // For example "opera\xE7\xE3o" first loses its accents and becomes "operacao", and the later
    // "cao" row turns it back into "opera\xE7\xE3o".
    for (const auto& [de, para] : trocas) texto = TrocaTodos(std::move(texto), de, para);
    // Keeps what follows the first "ion: ", five characters long: "EDOMException: falha" becomes
    // "falha".
    if (std::size_t p = texto.find("ion: "); p != std::string::npos) texto = plat::Trim(texto.substr(p + 5));
    // Replaces the whole text, so an SSL failure no longer holds the network wording that
    // TrataMensagem looks for and gets no connection advice.
    if (Contem(texto, "SSL")) texto = "A operação foi cancelada.";
    if (Contem(texto, "cancel") && texto.substr(0, 10) != "-Rejeição-") texto = "A operação foi cancelada.";
    return texto;
}

std::string TTraraMsgErroWS::TrataMensagem(int tpLeiaute, const std::string& entrada) {
    std::string texto = plat::Trim(entrada);
    if (texto.empty()) return texto;
    texto = NormalizaTexto(texto);
    // Must come before the full stop is added, since "- -." would no longer match.
    if (texto == "- -") texto = "Problema na Sefaz e/ou a Sefaz não disponibilizou o motivo real da recusa.";
    // The empty test comes first because size() - 1 would wrap round on an empty text. A text
    // already ending in "." gets no second one.
    if (texto.empty() || plat::Trim(texto.substr(texto.size() - 1)) != ".") texto += ".";
    // Reached only with a text that is not blank: a blank one has already been answered as "",
    // even for kind 0.
    if (tpLeiaute == 0) throw plat::Exception("TpLeiaute não pode ser nulo");
    const bool falhaRede = Contem(texto, "nome remoto") || Contem(texto, "remote name") ||
                           Contem(texto, "servidor remoto") || Contem(texto, "remote server");
    // The advice replaces the whole text, full stop included. A kind other than 1, 2 or 3 keeps
    // the normalised text even for a network failure.
    if (falhaRede) {
        switch (tpLeiaute) {
        case 1:
            texto = "Ocorreu problema no envio da Carta de Correção Eletrônica - CC-e, verifique conexão de rede e a internet.";
            break;
        case 2:
            texto = "Ocorreu problema no envio da Manifestação do Destinatário, verifique conexão de rede e a internet.";
            break;
        case 3:
            texto = "Ocorreu problema no cancelamento, verifique conexão de rede e a internet.";
            break;
        default:
            break;
        }
    }
    return texto;
}
