#include "soap.h"

#include <cctype>
#include <cstring>
#include <memory>

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/x509.h>

#include "assinatura.h"
#include "certificado.h"
#include "platform/text/text.h"

namespace assinatura {

namespace {

const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

struct Descricao {
    Servico servico;
    const char* nome;       // the service's part of the namespace
    const char* operacao;
    const char* pedido;     // root element of its request
};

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

bool Nome(xmlNodePtr n, const char* local) {
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
}

xmlNodePtr Procura(xmlNodePtr n, const char* local) {
    for (; n; n = n->next) {
        if (Nome(n, local)) return n;
        if (xmlNodePtr a = Procura(n->children, local)) return a;
    }
    return nullptr;
}

std::string Texto(xmlNodePtr n) {
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return plat::Utf8ToCp1252(s);
}

struct Url {
    std::string host, caminho;
    int porta = 443;
};

Url LeUrl(const std::string& url) {
    const std::string esquema = "https://";
    if (url.size() <= esquema.size() || url.compare(0, esquema.size(), esquema) != 0) {
        if (url.empty()) throw FalhaComunicacao("URL do serviço não informada.");
        throw FalhaComunicacao("O endereço do serviço deve usar https: " + url);
    }
    Url u;
    const std::string resto = url.substr(esquema.size());
    const auto barra = resto.find('/');
    const std::string autoridade = resto.substr(0, barra);
    u.caminho = barra == std::string::npos ? "/" : resto.substr(barra);
    const auto doisPontos = autoridade.rfind(':');
    if (doisPontos != std::string::npos && autoridade.find(']') == std::string::npos) {
        u.host = autoridade.substr(0, doisPontos);
        try {
            u.porta = std::stoi(autoridade.substr(doisPontos + 1));
        } catch (const std::exception&) {
            throw FalhaComunicacao("Porta inválida no endereço do serviço: " + url);
        }
    } else {
        u.host = autoridade;
    }
    if (u.host.empty() || u.porta <= 0 || u.porta > 65535) throw FalhaComunicacao("Endereço do serviço inválido: " + url);
    return u;
}

} // namespace

std::string NamespaceServico(Servico s) { return std::string("http://www.portalfiscal.inf.br/nfe/wsdl/") + De(s).nome; }
std::string OperacaoServico(Servico s) { return De(s).operacao; }

bool ServicoDoPedido(const std::string& raiz, Servico& s) {
    for (const auto& d : kServicos)
        if (raiz == d.pedido) {
            s = d.servico;
            return true;
        }
    return false;
}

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

std::string EnvelopeSoap(Servico s, const std::string& cUF, const std::string& versao, const std::string& mensagem) {
    const std::string ns = NamespaceServico(s);
    std::string e = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                    "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"";
    e += kSoap12;
    e += "\">";
    if (!versao.empty() && versao != "4.00")
        e += "<soap12:Header><nfeCabecMsg xmlns=\"" + ns + "\"><cUF>" + cUF + "</cUF><versaoDados>" + versao +
             "</versaoDados></nfeCabecMsg></soap12:Header>";
    e += "<soap12:Body><nfeDadosMsg xmlns=\"" + ns + "\">" + SemDeclaracao(mensagem) +
         "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return e;
}

std::string RetornoSoap(const std::string& envelope) {
    IniciaXmlSec();
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(envelope.data(), static_cast<int>(envelope.size()), nullptr, nullptr, XML_PARSE_NONET),
        xmlFreeDoc);
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw FalhaComunicacao("Resposta do serviço não é um XML válido.");
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    if (xmlNodePtr falha = Procura(raiz, "Fault")) {
        xmlNodePtr motivo = Procura(falha->children, "Text");
        if (!motivo) motivo = Procura(falha->children, "faultstring");
        throw FalhaComunicacao("O serviço respondeu com falha SOAP: " + Texto(motivo ? motivo : falha));
    }
    xmlNodePtr resultado = Procura(raiz, "nfeResultMsg");
    xmlNodePtr msg = resultado ? resultado->children : nullptr;
    while (msg && msg->type != XML_ELEMENT_NODE) msg = msg->next;
    if (!msg) throw FalhaComunicacao("Resposta do serviço sem nfeResultMsg.");
    return ElementoComoDocumento(msg);
}

std::string ChamaServico(const Conexao& conexao, const std::string& url, Servico s, const std::string& cUF,
                         const std::string& versao, const std::string& mensagem) {
    if (!conexao.certificado) throw FalhaComunicacao("Certificado digital não informado.");
    const Url u = LeUrl(url);
    httplib::SSLClient cliente(u.host, u.porta, conexao.certificado->Cert(), conexao.certificado->Chave());
    cliente.enable_server_certificate_verification(true);
    if (!conexao.arquivoCA.empty()) cliente.set_ca_cert_path(conexao.arquivoCA);
    cliente.set_connection_timeout(conexao.tempoConexaoS, 0);
    cliente.set_read_timeout(conexao.tempoRespostaS, 0);
    cliente.set_write_timeout(conexao.tempoRespostaS, 0);
    const std::string tipo = "application/soap+xml; charset=utf-8; action=\"" + NamespaceServico(s) + "/" +
                             OperacaoServico(s) + "\"";
    auto r = cliente.Post(u.caminho, EnvelopeSoap(s, cUF, versao, mensagem), tipo);
    if (!r) {
        std::string motivo = httplib::to_string(r.error());
        const long v = cliente.get_openssl_verify_result();
        if (v != X509_V_OK) motivo += " (" + std::string(X509_verify_cert_error_string(v)) + ")";
        throw FalhaComunicacao("Falha de comunicação SSL com " + u.host + ":" + std::to_string(u.porta) + ": " + motivo);
    }
    if (r->status != 200) {
        // A SOAP 1.2 fault comes with status 500: its reason says more than the status.
        try {
            return RetornoSoap(r->body);
        } catch (const FalhaComunicacao& e) {
            if (std::string(e.what()).find("falha SOAP") != std::string::npos) throw;
        }
        throw FalhaComunicacao("O serviço respondeu HTTP " + std::to_string(r->status) + ".");
    }
    return RetornoSoap(r->body);
}

} // namespace assinatura
