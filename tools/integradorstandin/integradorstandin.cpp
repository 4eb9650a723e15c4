/*
 * Answers one command file per call, playing both the integrator and the tax authority behind it.
 * Processa takes the file from the input folder, records the command, and picks an event or an
 * authorisation reply from the method name. The authority's XML is wrapped in a SOAP envelope,
 * encoded in base64 and set inside the integrator's own answer. The scenario fields are read on
 * each call, so a test sets them before Processa runs. The sequence counter numbers both the
 * answer files and the protocols.
 */
#include "integradorstandin.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "pos-records/finance/base64.h"

namespace integradorstandin {

namespace {

namespace fs = std::filesystem;

// Returns the first child element with this name, or null. A null parent is accepted, so lookups
// can be chained and a missing level simply yields null at the end.
xmlNodePtr Filho(xmlNodePtr n, const char* nome) {
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == nome) return c;
    return nullptr;
}

// libxml2 returns a newly allocated copy with entities resolved, which has to be freed here after
// it is copied.
std::string Texto(xmlNodePtr n) {
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

// Returns the text between the first a and the next b after it, or an empty string when either is
// missing. With "<idLote>" and "</idLote>", "<idLote>7</idLote>" gives "7".
std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
    const auto i = s.find(a);
    if (i == std::string::npos) return "";
    const auto j = s.find(b, i + a.size());
    return j == std::string::npos ? "" : s.substr(i + a.size(), j - i - a.size());
}

void Grava(const std::string& arquivo, const std::string& texto) {
    const std::string temp = arquivo + ".tmp";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the rename. The polling program therefore sees the final name only once the content is
    // written.
    std::ofstream(temp, std::ios::binary) << texto;
    fs::rename(temp, arquivo);
}

} // namespace

Integrador::Integrador(std::string entrada, std::string saida) : entrada_(std::move(entrada)), saida_(std::move(saida)) {}

bool Integrador::Processa() {
    const fs::path arquivo = fs::path(entrada_) / "ComandoMFe.xml";
    if (!fs::exists(arquivo)) return false;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    // Removed whether or not it parsed, so a broken file is taken once, gets no answer and is not
    // read again on the next call.
    fs::remove(arquivo);
    if (!doc) return true;
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    Comando c;
    // A missing or non-numeric session becomes 0.
    c.sessao = std::atoi(Texto(Filho(Filho(raiz, "Identificador"), "Valor")).c_str());
    xmlNodePtr metodo = Filho(Filho(raiz, "Componente"), "Metodo");
    xmlChar* nome = metodo ? xmlGetProp(metodo, reinterpret_cast<const xmlChar*>("Nome")) : nullptr;
    c.metodo = nome ? reinterpret_cast<const char*>(nome) : "";
    xmlFree(nome);
    for (xmlNodePtr p = Filho(metodo, "Parametros") ? Filho(metodo, "Parametros")->children : nullptr; p; p = p->next)
        if (p->type == XML_ELEMENT_NODE) c.parametros.emplace_back(Texto(Filho(p, "Nome")), Texto(Filho(p, "Valor")));
    // Recorded before the scenario is looked at, so a test can inspect a command that was left
    // unanswered.
    comandos_.push_back(c);
    std::string dados;
    for (const auto& [n, v] : c.parametros)
        if (n == "dados") dados = decodificaBase64(v);
    const std::string chave = Entre(dados, "Id=\"NFe", "\"");
    // The counter advances for silent scenarios too: if the first command is left unanswered, the
    // second is answered in Resposta_2.xml.
    const std::string saida = (fs::path(saida_) / ("Resposta_" + std::to_string(++sequencia_) + ".xml")).string();
    if (cenario == Cenario::Silencio) return true;
    if (cenario == Cenario::NaoXml) {
        Grava(saida, "isto nao e XML");
        return true;
    }
    // Session 123 is answered as 1123, in both places where the answer carries the number.
    const int sessao = cenario == Cenario::OutraSessao ? c.sessao + 1000 : c.sessao;
    auto responde = [&](const std::string& codigo, const std::string& mensagem, std::string soap) {
        // The hook sees the plain envelope, before base64. The silent and non-XML scenarios return
        // earlier and never reach it.
        if (alteraResposta) soap = alteraResposta(c.metodo, soap);
        const std::string retorno = std::to_string(sessao) + "|" + codigo + "|0000|" + mensagem + "|" + codificaBase64(soap);
        Grava(saida, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Integrador><Identificador><Valor>" +
                         std::to_string(sessao) +
                         "</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo><Valor>Arquivo processado"
                         "</Valor></IntegradorResposta><Resposta><retorno>" + retorno +
                         "</retorno></Resposta></Integrador>");
    };
    // Events are settled before the authorisation part, so the processing and rejection scenarios
    // do not affect them; cStatEvento decides instead.
    if (c.metodo == "RecepcaoEvento" || c.metodo == "HRecepcaoEvento") {
        const std::string chaveEvento = Entre(dados, "<chNFe>", "</chNFe>");
        std::string ret = "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>" +
                          Entre(dados, "<idLote>", "</idLote>") + "</idLote><tpAmb>2</tpAmb><verAplic>CE_MFE</verAplic>"
                          "<cOrgao>23</cOrgao>";
        // The lot is refused as a whole, so there is no event element and no protocol.
        if (cStatEvento == "215") {
            ret += "<cStat>215</cStat><xMotivo>Rejeicao: Falha no schema XML</xMotivo></retEnvEvento>";
        } else {
            // Only 135 gets a protocol. Any other status keeps the lot accepted with 128 and puts
            // the refusal inside the event, with the duplicate-event text whatever the number.
            const bool registrado = cStatEvento == "135";
            ret += "<cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo><retEvento versao=\"1.00\">"
                   "<infEvento><tpAmb>2</tpAmb><verAplic>CE_MFE</verAplic><cOrgao>23</cOrgao><cStat>" + cStatEvento +
                   "</cStat><xMotivo>" +
                   (registrado ? std::string("Evento registrado e vinculado a NF-e")
                               : "Rejeicao: Duplicidade de evento") +
                   "</xMotivo><chNFe>" + chaveEvento + "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento"
                   "</xEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-03-10T11:00:00-03:00</dhRegEvento>" +
                   (registrado ? "<nProt>323260000009" + std::to_string(100 + sequencia_) + "</nProt>" : std::string()) +
                   "</infEvento></retEvento></retEnvEvento>";
        }
        responde(codigoEvento, "Evento processado",
                 "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                 "<nfeRecepcaoEventoNFResult xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
                     ret + "</nfeRecepcaoEventoNFResult></soap:Body></soap:Envelope>");
        return true;
    }
    std::string ret = "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                      "<verAplic>CE_MFE</verAplic>";
    // A lot still in process carries no protocol element, and so no access key either.
    if (cenario == Cenario::EmProcessamento) {
        ret += "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo></retEnviNFe>";
    } else {
        // Only the rejection scenario gives 302; the other-session one is still authorised. The
        // first command gets protocol 323260000000101, in a different series from the events'
        // 323260000009101.
        const bool autorizado = cenario != Cenario::Rejeitado;
        ret += "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>23</cUF><protNFe versao=\"4.00\"><infProt>"
               "<tpAmb>2</tpAmb><verAplic></verAplic><chNFe>" + chave +
               "</chNFe><dhRecbto>2026-03-10T10:20:30-03:00</dhRecbto>" +
               (autorizado ? "<nProt>323260000000" + std::to_string(100 + sequencia_) + "</nProt>" : std::string()) +
               "<digVal>ZGlnZXN0</digVal><cStat>" + (autorizado ? "100" : "302") + "</cStat><xMotivo>" +
               (autorizado ? "Autorizado o uso da NF-e" : "Uso Denegado: Irregularidade fiscal do destinatario") +
               "</xMotivo></infProt></protNFe></retEnviNFe>";
    }
    const std::string soap =
        "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeAutorizacaoLoteResult "
        "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao\">" + ret +
        "</nfeAutorizacaoLoteResult></soap:Body></soap:Envelope>";
    // The integrator's code is 06000 even for a rejected or pending lot, because it reports the
    // relay; the authority's verdict is the cStat inside the envelope.
    responde("06000", "Emitido com sucesso", soap);
    return true;
}

} // namespace integradorstandin
