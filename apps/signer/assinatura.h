#pragma once
// Enveloped XML signatures as the NF-e layout requires: the element named by its tag (infNFe,
// infEvento, infCanc...) is signed through its Id attribute, inclusive C14N, RSA-SHA1 and
// SHA-1 digest, the signer's certificate in KeyInfo/X509Data, and the Signature element placed
// right after the signed element (after the NFC-e's infNFeSupl when one follows it), in the same
// parent.
#include <stdexcept>
#include <string>

struct _xmlDoc;
struct _xmlNode;
struct _xmlSecKey;
struct _xmlSecKeysMngr;
struct evp_pkey_st;

namespace assinatura {

class Certificado;

// libxml2 and xmlsec set up once per process (safe to call again).
void IniciaXmlSec();

struct FalhaAssinatura : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Assinador {
public:
    // The key is built once from the certificate and reused for every signature.
    explicit Assinador(const Certificado& certificado);
    ~Assinador();
    Assinador(const Assinador&) = delete;
    Assinador& operator=(const Assinador&) = delete;

    // Signs every element named tag (any namespace) that carries an Id attribute; a Signature
    // already beside it is replaced. Raises FalhaAssinatura when there is none or xmlsec fails.
    void Assina(_xmlDoc* documento, const std::string& tag) const;
    // The same on a text: the signed document, UTF-8, without an XML declaration (the system
    // puts the signed text as it is inside lots and processed documents).
    std::string AssinaTexto(const std::string& xml, const std::string& tag) const;

private:
    bool AssinaSemXmlSec(_xmlDoc* documento, _xmlNode* alvo, _xmlNode* assinatura) const;

    _xmlSecKey* chave_ = nullptr;
    evp_pkey_st* privada_ = nullptr;  // RSA: digest and signature values computed here
    std::string certificadoBase64_;
};

// Checks every Signature that follows an element named tag: the reference must point at that
// element's Id and the digest and signature must match the certificate in KeyInfo. With a CA
// file (PEM) that certificate must also chain to it. False with the reason otherwise; false too
// when no such signed element exists.
bool VerificaAssinatura(const std::string& xml, const std::string& tag, const std::string& arquivoCA,
                        std::string& erro);

// The same checks, with the keys manager made once: xmlsec's own loads the system's trusted
// certificates each time it is made, dearer than the check of a note, which a server that checks
// every document it receives against one CA pays once this way. One thread at a time.
class VerificadorAssinatura {
public:
    explicit VerificadorAssinatura(const std::string& arquivoCA);
    ~VerificadorAssinatura();
    VerificadorAssinatura(const VerificadorAssinatura&) = delete;
    VerificadorAssinatura& operator=(const VerificadorAssinatura&) = delete;

    // As VerificaAssinatura with the CA given above (a CA that did not load fails every check).
    bool Verifica(const std::string& xml, const std::string& tag, std::string& erro) const;

private:
    _xmlSecKeysMngr* mngr_ = nullptr;
    bool comCA_ = false;
    std::string falha_;  // why the manager or the CA could not be made ready
};

// The document as UTF-8 text without added formatting, with or without its XML declaration.
std::string Serializa(_xmlDoc* documento, bool declaracao = true);
// The same text as libxml2's saver writes it. Serializa writes it itself where the bytes are the
// same (and asks this otherwise).
std::string SerializaPelaLibxml(_xmlDoc* documento, bool declaracao = true);
// One element of a larger document (an NFe inside a lot, an answer inside a SOAP envelope) as a
// document of its own, with its XML declaration. Only the namespace the element itself is in is
// declared on it when an ancestor declared it: a signature over a part of it stays valid, since
// no namespace of the envelope comes into its scope.
std::string ElementoComoDocumento(_xmlNode* elemento);
// Parses without network access, entities or DTD loading; raises FalhaAssinatura on bad XML.
_xmlDoc* LeXml(const std::string& texto, const std::string& nome);

} // namespace assinatura
