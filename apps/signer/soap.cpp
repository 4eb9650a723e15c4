/*
 * Builds SOAP 1.2 requests, posts them over HTTPS with a client certificate and takes the answer
 * message out of the envelope that comes back. ChamaServico runs the whole path: it checks the
 * address, wraps the message with EnvelopeSoap, sends it through libcurl and hands the body to
 * RetornoSoap. The table kServicos supplies the namespace, the action and the request root of a
 * service. Failures found along the way are raised as FalhaComunicacao, with the reason in the
 * message.
 */
#include "soap.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "assinatura.h"
#include "certificado.h"
#include "platform/net/transfer.h"
#include "platform/soap/xmlnode.h"
#include "platform/text/text.h"
#include "xmlelemento.h"

namespace assinatura {

namespace {

const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

struct Descricao {
    Servico servico;
    const char* nome;       // the service's part of the namespace
    const char* operacao;
    const char* pedido;     // root element of its request
};

// Read in both directions: De finds a row by servico, ServicoDoPedido by pedido. A new Servico
// needs its row here, or De answers with the first one.
const Descricao kServicos[] = {
    {Servico::Status, "NFeStatusServico4", "nfeStatusServicoNF", "consStatServ"},
    {Servico::Autorizacao, "NFeAutorizacao4", "nfeAutorizacaoLote", "enviNFe"},
    {Servico::RetAutorizacao, "NFeRetAutorizacao4", "nfeRetAutorizacaoLote", "consReciNFe"},
    {Servico::ConsultaProtocolo, "NFeConsultaProtocolo4", "nfeConsultaNF", "consSitNFe"},
    {Servico::RecepcaoEvento, "NFeRecepcaoEvento4", "nfeRecepcaoEvento", "envEvento"},
};

const Descricao& De(Servico s) {
    for (const auto& d : kServicos)
        if (d.servico == s) return d;
    return kServicos[0];
}

using xml::Nome;

// Depth first, so the match returned is the first in document order. The walk also covers the
// siblings after n: to stay inside one element, pass its children.
xmlNodePtr ProcuraElemento(xmlNodePtr n, const char* local) {
    for (; n; n = n->next) {
        if (Nome(n, local)) return n;
        if (xmlNodePtr a = ProcuraElemento(n->children, local)) return a;
    }
    return nullptr;
}

// How many elements of that local name the tree from `n` (and its siblings) holds.
int ContaElementos(xmlNodePtr n, const char* local) {
    int conta = 0;
    for (; n; n = n->next) {
        if (Nome(n, local)) ++conta;
        conta += ContaElementos(n->children, local);
    }
    return conta;
}

// xmlNodeGetContent joins the text of all descendants, so an element with children gives their
// texts run together. libxml2 holds UTF-8; the result is Windows-1252, as the messages are built
// from it. A null node gives an empty text.
std::string Texto(xmlNodePtr n) {
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return plat::Utf8ToCp1252(s);
}

// The address must be https: the authority's services are never called in clear.
void ConfereUrl(const std::string& url) {
    if (url.empty()) throw FalhaComunicacao("URL do serviço não informada.");
    if (plat::net::SchemeOf(url) != "https" || !plat::net::IsWebAddress(url) || url.size() <= 8)
        throw FalhaComunicacao("O endereço do serviço deve usar https: " + url);
}

// "host:port" of the address, for messages.
std::string Destino(const std::string& url) {
    const std::string resto = url.substr(url.find("://") + 3);
    std::string autoridade = resto.substr(0, resto.find_first_of("/?#"));
    // User and password before '@' are dropped, so they don't show up in a message.
    if (const auto arroba = autoridade.rfind('@'); arroba != std::string::npos) autoridade.erase(0, arroba + 1);
    const auto colchete = autoridade.rfind(']');
    // An IPv6 address has colons of its own: in "[::1]" the search starts at ']' and finds none,
    // so ":443" is added, while "[::1]:8443" keeps its port.
    const bool comPorta = autoridade.find(':', colchete == std::string::npos ? 0 : colchete) != std::string::npos;
    return comPorta ? autoridade : autoridade + ":443";
}

// The branch's certificate and key go straight from memory into the TLS context: the key is never
// written anywhere, not even as a temporary PEM.
CURLcode PoeCertificado(CURL*, void* sslctx, void* dados) {
    const Certificado* c = static_cast<const Certificado*>(dados);
    SSL_CTX* ctx = static_cast<SSL_CTX*>(sslctx);
    // Both calls take their own reference, so the Certificado still owns its handles. Any result
    // other than CURLE_OK makes libcurl give up the connection.
    if (SSL_CTX_use_certificate(ctx, c->Cert()) != 1 || SSL_CTX_use_PrivateKey(ctx, c->Chave()) != 1)
        return CURLE_SSL_CERTPROBLEM;
    return CURLE_OK;
}

struct CurlFim {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListaFim {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

} // namespace

std::string NamespaceServico(Servico s) { return std::string("http://www.portalfiscal.inf.br/nfe/wsdl/") + De(s).nome; }
std::string OperacaoServico(Servico s) { return De(s).operacao; }

// When no row matches, s is left as the caller had it.
bool ServicoDoPedido(const std::string& raiz, Servico& s) {
    for (const auto& d : kServicos)
        if (raiz == d.pedido) {
            s = d.servico;
            return true;
        }
    return false;
}

// Skips the mark, blanks, the declaration and blanks again, then trims the end: a declaration, a
// line break and "<a/>" give just "<a/>". A declaration that never closes is left in, and a text
// of blanks gives an empty string.
std::string SemDeclaracao(const std::string& xml) {
    std::size_t p = 0;
    if (xml.compare(0, 3, "\xEF\xBB\xBF") == 0) p = 3;
    while (p < xml.size() && std::isspace(static_cast<unsigned char>(xml[p]))) ++p;
    if (xml.compare(p, 5, "<?xml") == 0) {
        const auto fim = xml.find("?>", p);
        if (fim != std::string::npos) p = fim + 2;
    }
    while (p < xml.size() && std::isspace(static_cast<unsigned char>(xml[p]))) ++p;
    std::size_t f = xml.size();
    while (f > p && std::isspace(static_cast<unsigned char>(xml[f - 1]))) --f;
    return xml.substr(p, f - p);
}

// The message goes in as markup, without escaping, so it must be a well-formed element in UTF-8,
// the encoding the envelope declares. Its own declaration has to go because XML allows one only at
// the very start of a document.
std::string EnvelopeSoap(Servico s, const std::string& cUF, const std::string& versao, const std::string& mensagem) {
    const std::string ns = NamespaceServico(s);
    std::string e = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"";
    e += kSoap12;
    e += "\">";
    // "3.10" gets the header; "4.00" and an empty version don't.
    if (!versao.empty() && versao != "4.00")
        e += "<soap12:Header><nfeCabecMsg xmlns=\"" + ns + "\"><cUF>" + cUF + "</cUF><versaoDados>" + versao +
             "</versaoDados></nfeCabecMsg></soap12:Header>";
    e += "<soap12:Body><nfeDadosMsg xmlns=\"" + ns + "\">" + SemDeclaracao(mensagem) +
         "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return e;
}

// Comments inside the answer are no part of what it says (its fields are read as text): they are
// taken out, and the text they split joined again.
void TiraComentarios(xmlNodePtr n) {
    for (xmlNodePtr c = n->children; c;) {
        // Taken before c may be freed, since c->next can't be read afterwards.
        xmlNodePtr proximo = c->next;
        if (c->type == XML_COMMENT_NODE) {
            xmlNodePtr antes = c->prev;
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            if (antes && proximo && antes->type == XML_TEXT_NODE && proximo->type == XML_TEXT_NODE) {
                // For "1", a comment, then "07", the two texts become one node "107". The merge
                // frees the second node, so proximo must be read again from the first.
                xmlTextMerge(antes, proximo);
                proximo = antes->next;
            }
        } else if (c->type == XML_ELEMENT_NODE) {
            TiraComentarios(c);
        }
        c = proximo;
    }
}

std::string RetornoSoap(const std::string& envelope) {
    IniciaXmlSec();
    // Read first by the bounded reader, whose tree is dropped at once: an answer whose tree would
    // cost far more than its size (tiny elements by the million) is refused before the parser's
    // own tree, several times dearer, is built for it.
    try {
        plat::soap::ParseXml(envelope);
    } catch (const std::exception& e) {
        // The bounded reader's refusals are told from plain syntax errors by this prefix, which is
        // swapped for one that speaks of the service.
        const std::string motivo = e.what();
        const std::string recusado = "XML recusado: ";
        if (motivo.rfind(recusado, 0) == 0)
            throw FalhaComunicacao("Resposta do serviço recusada: " + motivo.substr(recusado.size()));
        throw FalhaComunicacao("Resposta do serviço não é um XML válido.");
    }
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(envelope.data(), static_cast<int>(envelope.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw FalhaComunicacao("Resposta do serviço não é um XML válido.");
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    // A Body holds one answer or one Fault: with both, neither says what the service did.
    if (ProcuraElemento(raiz, "Fault") && ProcuraElemento(raiz, "nfeResultMsg"))
        throw FalhaComunicacao("Resposta do serviço com a resposta nfeResultMsg e uma falha SOAP (Fault) no mesmo "
                               "corpo SOAP: nenhuma das duas foi lida.");
    if (xmlNodePtr falha = ProcuraElemento(raiz, "Fault")) {
        // SOAP 1.2 puts the reason in Text, SOAP 1.1 in faultstring; with neither, the whole text
        // of the fault is given. Starting at the children keeps the search inside the Fault.
        xmlNodePtr motivo = ProcuraElemento(falha->children, "Text");
        if (!motivo) motivo = ProcuraElemento(falha->children, "faultstring");
        throw FalhaComunicacao("O serviço respondeu com falha SOAP: " + Texto(motivo ? motivo : falha));
    }
    // An answer given twice is no answer: taking the first would leave the other untold.
    if (ContaElementos(raiz, "nfeResultMsg") > 1)
        throw FalhaComunicacao("Resposta do serviço com o elemento nfeResultMsg informado duas vezes no corpo SOAP.");
    xmlNodePtr resultado = ProcuraElemento(raiz, "nfeResultMsg");
    xmlNodePtr msg = resultado ? resultado->children : nullptr;
    while (msg && msg->type != XML_ELEMENT_NODE) msg = msg->next;
    if (!msg) throw FalhaComunicacao("Resposta do serviço sem nfeResultMsg.");
    for (xmlNodePtr outro = msg->next; outro; outro = outro->next)
        if (outro->type == XML_ELEMENT_NODE)
            throw FalhaComunicacao("Resposta do serviço com mais de uma resposta em nfeResultMsg (" +
                                   std::string(reinterpret_cast<const char*>(msg->name)) + ", " +
                                   std::string(reinterpret_cast<const char*>(outro->name)) + ").");
    // Done only on the element that is returned, and before it is turned into text. The result is
    // a string of its own, so doc can free the tree on return.
    TiraComentarios(msg);
    return ElementoComoDocumento(msg);
}

std::string ChamaServico(const Conexao& conexao, const std::string& url, Servico s, const std::string& cUF,
                         const std::string& versao, const std::string& mensagem) {
    if (!conexao.certificado) throw FalhaComunicacao("Certificado digital não informado.");
    ConfereUrl(url);
    std::unique_ptr<CURL, CurlFim> handle(curl_easy_init());
    if (!handle) throw FalhaComunicacao("Não foi possível iniciar a conexão com o serviço.");
    CURL* c = handle.get();
    const std::string envelope = EnvelopeSoap(s, cUF, versao, mensagem);
    std::string resposta;
    char erro[CURL_ERROR_SIZE] = {};
    // Optional so that the guard can be ended by hand, after FailureText is asked and before
    // resposta is used. It is given a pointer to resposta, which is therefore declared first.
    std::optional<plat::net::TransferGuard> guarda;
    guarda.emplace(c, conexao.limites, &resposta, "https");
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // Zero or less sets no deadline here.
    if (conexao.tempoTotalMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, conexao.tempoTotalMs);
    if (!conexao.arquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, conexao.arquivoCA.c_str());
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &PoeCertificado);
    // A bare pointer handed on to PoeCertificado: the certificate must live until the transfer
    // ends.
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, conexao.certificado);
    // A session resumed from the cache would skip the context function (and the client certificate).
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    const std::string tipo = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + NamespaceServico(s) +
                             "/" + OperacaoServico(s) + "\"";
    curl_slist* lista = curl_slist_append(nullptr, tipo.c_str());
    // A name with nothing after the colon removes the header: libcurl then doesn't wait for "100
    // Continue" before it sends a large body.
    lista = curl_slist_append(lista, "Expect:");
    // libcurl keeps the pointer without copying the list, so it has to last until the transfer is
    // over.
    std::unique_ptr<curl_slist, ListaFim> cabecalhos(lista);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // Not copied either: envelope must stay unchanged through curl_easy_perform. The size is set
    // apart, so libcurl doesn't look for a terminating zero.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    const CURLcode rc = curl_easy_perform(c);
    const std::string textoFalha = guarda->FailureText(rc);
    guarda.reset();
    if (rc != CURLE_OK) {
        resposta.clear();
        resposta.shrink_to_fit();
        long verificacao = X509_V_OK;
        curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verificacao);
        // The guard's own text comes first. The certificate check's reason is added only when that
        // text is empty, the check failed and HostOfOtherName finds nothing in erro.
        std::string motivo = !textoFalha.empty() ? textoFalha : plat::net::DescribeCurlFailure(rc, 0, erro);
        if (textoFalha.empty() && verificacao != X509_V_OK && plat::net::HostOfOtherName(erro).empty())
            motivo += " (" + std::string(X509_verify_cert_error_string(verificacao)) + ")";
        throw FalhaComunicacao("Falha de comunicação SSL com " + Destino(url) + ": " + motivo);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        // A SOAP 1.2 fault comes with status 500: its reason says more than the status.
        try {
            // An answer that reads well is returned even with another status. If reading fails,
            // only errors that mention "falha SOAP" go on, so that wording in RetornoSoap must be
            // kept; the others give way to the HTTP status.
            return RetornoSoap(resposta);
        } catch (const FalhaComunicacao& e) {
            if (std::string(e.what()).find("falha SOAP") != std::string::npos) throw;
        }
        throw FalhaComunicacao("O serviço respondeu HTTP " + std::to_string(status) + ".");
    }
    return RetornoSoap(resposta);
}

} // namespace assinatura
