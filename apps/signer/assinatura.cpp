/*
 * Signs elements of an XML document, checks such signatures, and reads and writes the XML text
 * around them. Signing finds the targets by tag, puts a signature template beside each and fills
 * in its values directly through OpenSSL, falling back to xmlsec where that path declines.
 * Checking parses the text, ties each signature to its neighbouring element by Id and lets xmlsec
 * recompute it. Both classes run IniciaXmlSec before touching xmlsec, and xmlsec's error text
 * reaches the exceptions and reasons through one per-thread string.
 */
#include "assinatura.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "certificado.h"
#include "platform/xml/canonico.h"
#include "platform/xml/textodocumento.h"
#include "xmlelemento.h"

namespace assinatura {

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Holds the first xmlsec error since the last TomaErroXmlSec. Being per thread, it keeps a failure
// in one thread out of another's message.
thread_local std::string ultimoErroXmlSec;

// Runs as xmlsec's error callback. One failure is reported again by each caller up the stack, so
// later reports are dropped until the text is taken.
void ColetaErro(const char* file, int line, const char* func, const char* errorObject, const char* errorSubject,
                int reason, const char* msg) {
    (void)file;
    (void)line;
    (void)func;
    (void)errorObject;
    (void)reason;
    if (!ultimoErroXmlSec.empty()) return;  // the first error says what went wrong
    ultimoErroXmlSec = std::string(errorSubject ? errorSubject : "") + (msg ? std::string(": ") + msg : "");
}

// Reading also clears: a text left behind would block ColetaErro from storing the next failure and
// would be blamed for it.
std::string TomaErroXmlSec() {
    std::string e = ultimoErroXmlSec;
    ultimoErroXmlSec.clear();
    return e;
}

using xml::Nome;

// Walks n, its following siblings and their subtrees in document order. A match is still searched
// inside, so nested elements of the same name are collected too; a null n adds nothing.
void Procura(xmlNodePtr n, const char* local, std::vector<xmlNodePtr>& achados) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (Nome(n, local)) achados.push_back(n);
        Procura(n->children, local, achados);
    }
}

// Registers the Id attribute so that "#Id" references find the element; the Id text.
std::string RegistraId(xmlDocPtr doc, xmlNodePtr n) {
    xmlAttrPtr attr = xmlHasProp(n, X("Id"));
    if (!attr) return "";
    xmlChar* valor = xmlNodeListGetString(doc, attr->children, 1);
    std::string id = valor ? C(valor) : "";
    xmlFree(valor);
    // An Id already in the document's table is left as it is, so a second pass over the same
    // document does not register it again.
    if (!id.empty() && !xmlGetID(doc, X(id.c_str()))) xmlAddID(nullptr, doc, X(id.c_str()), attr);
    return id;
}

// The NFC-e keeps its supplement (infNFeSupl, the QR code) between infNFe and the Signature, as
// the layout orders them; the supplement is outside the signed element, so it may be filled after
// signing.
xmlNodePtr UltimoAntesDaAssinatura(xmlNodePtr n) {
    // Whitespace and comments between the elements are skipped, and any element other than the
    // supplement ends the walk. For infNFe, infNFeSupl, Signature the result is infNFeSupl; with
    // no supplement it is n itself.
    for (xmlNodePtr s = n->next; s; s = s->next) {
        if (s->type != XML_ELEMENT_NODE) continue;
        if (!Nome(s, "infNFeSupl")) break;
        n = s;
    }
    return n;
}

// Only the first element after the signed one (and its supplement) can be its signature. If some
// other element stands there the answer is null, even when a Signature comes later.
xmlNodePtr AssinaturaAoLado(xmlNodePtr n) {
    for (xmlNodePtr s = UltimoAntesDaAssinatura(n)->next; s; s = s->next)
        if (s->type == XML_ELEMENT_NODE) return Nome(s, "Signature") ? s : nullptr;
    return nullptr;
}

// The signed element and what lies under it, for the canonical form of a document subset:
// attributes and namespace nodes belong to their element.
int DentroDe(void* raiz, xmlNodePtr no, xmlNodePtr pai) {
    // A namespace node is a different libxml2 structure without a parent link, so the walk must
    // start from the element passed as pai. Attributes and text do have a parent and climb by
    // themselves.
    xmlNodePtr n = no && no->type != XML_NAMESPACE_DECL ? no : pai;
    for (; n; n = n->parent)
        if (n == raiz) return 1;
    return 0;
}

// A digest, or an RSA signature, of what the canonicaliser writes, taken as it is written.
struct Resumo {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool assinando = false;
    bool falhou = !ctx;
    ~Resumo() { EVP_MD_CTX_free(ctx); }
};

// falhou is sticky: once an update fails nothing sets it back, so callers may test it once after
// all the bytes were fed.
void Alimenta(Resumo& r, const char* bytes, std::size_t n) {
    if ((r.assinando ? EVP_DigestSignUpdate(r.ctx, bytes, n) : EVP_DigestUpdate(r.ctx, bytes, n)) != 1) r.falhou = true;
}

// Reports all bytes as written even when the digest failed; the failure travels in falhou, which
// Canoniza tests at the end.
int EscreveNoResumo(void* dados, const char* bytes, int n) {
    Alimenta(*static_cast<Resumo*>(dados), bytes, static_cast<std::size_t>(n));
    return n;
}

// Inclusive C14N 1.0 without comments of `raiz` and its subtree, fed to `r`.
bool Canoniza(xmlDocPtr doc, xmlNodePtr raiz, Resumo& r) {
    if (r.falhou) return false;
    std::string canonico;
    // The text is built whole before any byte reaches the digest, so when this writer declines,
    // libxml2 can start over below without a partial text already counted.
    if (plat::xml::CanonicoComoLibxml(raiz, canonico)) {
        Alimenta(r, canonico.data(), canonico.size());
        return !r.falhou;
    }
    xmlOutputBufferPtr saida = xmlOutputBufferCreateIO(EscreveNoResumo, nullptr, &r, nullptr);
    if (!saida) return false;
    const int rc = xmlC14NExecute(doc, DentroDe, raiz, XML_C14N_1_0, nullptr, 0, saida);
    // Closing comes first in the condition because it flushes the last buffered bytes into the
    // digest and frees the buffer. Testing falhou earlier would miss a failure in that flush.
    return xmlOutputBufferClose(saida) >= 0 && rc >= 0 && !r.falhou;
}

std::string Base64(const unsigned char* dados, std::size_t n) {
    // Four characters for each started group of three bytes: a 20-byte SHA-1 digest gives 4 * (22
    // / 3) = 28. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own
    // terminator, and it adds no line breaks.
    std::string s(4 * ((n + 2) / 3), '\0');
    const int k = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(s.data()), dados, static_cast<int>(n));
    s.resize(k < 0 ? 0 : static_cast<std::size_t>(k));
    return s;
}

// Accepts a null n, so lookups can be nested and a missing level simply yields null at the end.
xmlNodePtr Filho(xmlNodePtr n, const char* local) {
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
        if (Nome(c, local)) return c;
    return nullptr;
}

} // namespace

void IniciaXmlSec() {
    static std::once_flag feito;
    // When the setup throws, call_once does not mark it as done, and the next call tries again.
    std::call_once(feito, [] {
        xmlInitParser();
        if (xmlSecInit() < 0) throw FalhaAssinatura("Falha na etapa de assinatura: xmlsec não iniciou.");
        if (xmlSecCheckVersion() != 1) throw FalhaAssinatura("Falha na etapa de assinatura: versão do xmlsec incompatível.");
        if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw FalhaAssinatura("Falha na etapa de assinatura: OpenSSL não iniciou no xmlsec.");
        xmlSecErrorsSetCallback(ColetaErro);
        // The authorities reject line breaks inside SignatureValue and X509Certificate.
        xmlSecBase64SetDefaultLineSize(1 << 30);
        xmlSecSetDefaultLineFeed(reinterpret_cast<const xmlChar*>(""));
    });
}

Assinador::Assinador(const Certificado& certificado) {
    IniciaXmlSec();
    EVP_PKEY* chave = certificado.Chave();
    // xmlsec takes over one reference on success, so the certificate's own must be doubled first.
    // On refusal the extra one is given back here.
    EVP_PKEY_up_ref(chave);
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(chave);
    if (!valor) {
        EVP_PKEY_free(chave);
        throw FalhaAssinatura("Falha na etapa de assinatura: chave recusada pelo xmlsec. " + TomaErroXmlSec());
    }
    chave_ = xmlSecKeyCreate();
    xmlSecKeyDataPtr x509 = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    // Each adopt call takes ownership of what it is given, hence the copies of the certificate. It
    // goes in twice: as the certificate of the key and as one to be written in X509Data.
    if (!chave_ || xmlSecKeySetValue(chave_, valor) < 0 || !x509 ||
        xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, X509_dup(certificado.Cert())) < 0 ||
        xmlSecOpenSSLKeyDataX509AdoptCert(x509, X509_dup(certificado.Cert())) < 0 || xmlSecKeyAdoptData(chave_, x509) < 0) {
        // A constructor that throws never reaches its destructor, so the key must be released
        // here.
        if (chave_) xmlSecKeyDestroy(chave_);
        chave_ = nullptr;
        throw FalhaAssinatura("Falha na etapa de assinatura: " + TomaErroXmlSec());
    }
    // The signature's values are plain RSA-SHA1 over canonical texts: computed here they spare
    // xmlsec's node sets, which test every node against the whole signed subtree.
    unsigned char* der = nullptr;
    const int tamanho = i2d_X509(certificado.Cert(), &der);
    // The template names RSA-SHA1, so another kind of key leaves privada_ null and AssinaSemXmlSec
    // hands the work to xmlsec.
    if (EVP_PKEY_get_base_id(chave) == EVP_PKEY_RSA && tamanho > 0) {
        certificadoBase64_ = Base64(der, static_cast<std::size_t>(tamanho));
        EVP_PKEY_up_ref(chave);
        privada_ = chave;
    }
    OPENSSL_free(der);
}

Assinador::~Assinador() {
    if (chave_) xmlSecKeyDestroy(chave_);
    if (privada_) EVP_PKEY_free(privada_);
}

// Fills the template's digest, signature and certificate without xmlsec. False means the caller
// must run xmlsec over the same template; a DigestValue already written by then is simply computed
// again.
bool Assinador::AssinaSemXmlSec(xmlDocPtr doc, xmlNodePtr alvo, xmlNodePtr sig) const {
    if (!privada_) return false;
    for (xmlNodePtr n = sig; n; n = n->parent)
        if (n == alvo) return false;  // a signature inside what it signs: xmlsec's enveloped transform
    xmlNodePtr info = Filho(sig, "SignedInfo");
    xmlNodePtr resumo = Filho(Filho(info, "Reference"), "DigestValue");
    xmlNodePtr valor = Filho(sig, "SignatureValue");
    xmlNodePtr cert = Filho(Filho(Filho(sig, "KeyInfo"), "X509Data"), "X509Certificate");
    if (!info || !resumo || !valor || !cert) return false;

    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int nmd = 0;
    {
        Resumo r;
        if (r.falhou || EVP_DigestInit_ex(r.ctx, EVP_sha1(), nullptr) != 1 || !Canoniza(doc, alvo, r) ||
            EVP_DigestFinal_ex(r.ctx, md, &nmd) != 1)
            return false;
    }
    // The digest must be in place before SignedInfo is canonicalised below, since it is part of
    // the text the signature covers.
    xmlNodeSetContent(resumo, X(Base64(md, nmd).c_str()));

    Resumo r;
    // Set before any bytes arrive: it makes Alimenta feed the signing operation instead of a plain
    // digest.
    r.assinando = true;
    std::size_t n = 0;
    if (r.falhou || EVP_DigestSignInit(r.ctx, nullptr, EVP_sha1(), nullptr, privada_) != 1 || !Canoniza(doc, info, r))
        return false;
    // The first call only asks for the largest size; the second signs and sets n to the real
    // length, so n, not the vector's size, is what gets encoded.
    if (EVP_DigestSignFinal(r.ctx, nullptr, &n) != 1) return false;
    std::vector<unsigned char> bytes(n);
    if (EVP_DigestSignFinal(r.ctx, bytes.data(), &n) != 1) return false;
    xmlNodeSetContent(valor, X(Base64(bytes.data(), n).c_str()));
    xmlNodeSetContent(cert, X(certificadoBase64_.c_str()));
    return true;
}

// Changes the document in place, one target at a time. After an exception some elements may
// already carry new signatures, so the document should not be used further.
void Assinador::Assina(xmlDocPtr doc, const std::string& tag) const {
    std::vector<xmlNodePtr> alvos;
    Procura(xmlDocGetRootElement(doc), tag.c_str(), alvos);
    bool algum = false;
    for (xmlNodePtr alvo : alvos) {
        const std::string id = RegistraId(doc, alvo);
        if (id.empty()) continue;
        algum = true;
        if (xmlNodePtr velha = AssinaturaAoLado(alvo)) {
            xmlUnlinkNode(velha);
            xmlFreeNode(velha);
        }
        xmlNodePtr sig = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
        if (!sig) throw FalhaAssinatura("Falha na etapa de assinatura: " + TomaErroXmlSec());
        // The template is linked into the tree before anything is computed: xmlsec looks up "#Id"
        // in the signature's document, and AssinaSemXmlSec climbs its parents to see whether it
        // lies inside the target.
        xmlAddNextSibling(UltimoAntesDaAssinatura(alvo), sig);
        const std::string uri = "#" + id;
        xmlNodePtr ref = xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr, X(uri.c_str()), nullptr);
        xmlNodePtr keyInfo = ref ? xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr) : nullptr;
        xmlNodePtr x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
        if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId) ||
            !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !x509 ||
            !xmlSecTmplX509DataAddCertificate(x509))
            throw FalhaAssinatura("Falha na etapa de assinatura: " + TomaErroXmlSec());

        if (AssinaSemXmlSec(doc, alvo, sig)) continue;
        xmlSecDSigCtx ctx;
        if (xmlSecDSigCtxInitialize(&ctx, nullptr) < 0)
            throw FalhaAssinatura("Falha na etapa de assinatura: " + TomaErroXmlSec());
        ctx.signKey = chave_;  // borrowed: given back before the context is finalised
        const int r = xmlSecDSigCtxSign(&ctx, sig);
        ctx.signKey = nullptr;
        xmlSecDSigCtxFinalize(&ctx);
        if (r < 0) throw FalhaAssinatura("Falha na etapa de assinatura: " + TomaErroXmlSec());
    }
    if (!algum) throw FalhaAssinatura("Falha na etapa de assinatura: elemento " + tag + " com atributo Id não encontrado.");
}

std::string Assinador::AssinaTexto(const std::string& xml, const std::string& tag) const {
    // Owned here, so the tree is freed also when Assina throws.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(LeXml(xml, "documento"), xmlFreeDoc);
    Assina(doc.get(), tag);
    return Serializa(doc.get(), false);
}

// The returned document belongs to the caller, who frees it with xmlFreeDoc. It is never null:
// each failure leaves by exception.
xmlDocPtr LeXml(const std::string& texto, const std::string& nome) {
    IniciaXmlSec();
    // The parser's own report is English, printed to the error stream and quoting the text: the
    // user reads where the text broke, in Portuguese.
    xmlResetLastError();
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !xmlDocGetRootElement(doc)) {
        if (doc) xmlFreeDoc(doc);
        const xmlError* e = xmlGetLastError();
        // libxml2 keeps the column in int2. Without a line number there was no syntax error to
        // point at, and the missing root is reported instead.
        const std::string motivo = e && e->line > 0 ? "documento mal formado (linha " + std::to_string(e->line) +
                                                          ", coluna " + std::to_string(e->int2) + ")"
                                                    : "sem elemento raiz";
        throw FalhaAssinatura("XML inválido em " + nome + ": " + motivo);
    }
    return doc;
}

std::string Serializa(xmlDocPtr doc, bool declaracao) {
    std::string texto;
    if (!plat::xml::TextoComoLibxml(doc, texto)) return SerializaPelaLibxml(doc, declaracao);
    if (declaracao) return texto;
    // Drops the first line, the declaration. Were there no line break, npos + 1 wraps to 0 and
    // nothing is erased.
    texto.erase(0, texto.find('\n') + 1);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    return texto;
}

std::string SerializaPelaLibxml(xmlDocPtr doc, bool declaracao) {
    if (declaracao) {
        xmlChar* buf = nullptr;
        int n = 0;
        xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
        std::string s(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
        xmlFree(buf);
        return s;
    }
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveDoc(ctx, doc);
    // Closing flushes the saver into the buffer, so the text can be read only after it.
    xmlSaveClose(ctx);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string ElementoComoDocumento(xmlNodePtr n) {
    // Copied into a document of its own, the element declares every namespace it and its
    // descendants use, wherever the sender declared it (on the element, once on the Envelope or the
    // Body, a signature's prefix above it): what is written is well-formed on its own.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> proprio(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")), xmlFreeDoc);
    xmlNodePtr copia = proprio ? xmlDocCopyNode(n, proprio.get(), 1) : nullptr;
    if (!copia) throw std::runtime_error("Não foi possível copiar a resposta do serviço.");
    xmlDocSetRootElement(proprio.get(), copia);
    xmlBufferPtr buf = xmlBufferCreate();
    // xmlNodeDump writes the element without a declaration, which is why the text starts with one
    // written by hand. Level and format 0 add no indentation that would alter signed content.
    xmlNodeDump(buf, proprio.get(), copia, 0, 0);
    std::string texto = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    texto.append(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return texto;
}

bool VerificaAssinatura(const std::string& xml, const std::string& tag, const std::string& arquivoCA,
                        std::string& erro) {
    return VerificadorAssinatura(arquivoCA).Verifica(xml, tag, erro);
}

// A manager or CA failure is kept in falha_ instead of thrown, and Verifica then refuses each
// document with that reason.
VerificadorAssinatura::VerificadorAssinatura(const std::string& arquivoCA) : comCA_(!arquivoCA.empty()) {
    IniciaXmlSec();
    mngr_ = xmlSecKeysMngrCreate();
    if (!mngr_ || xmlSecCryptoAppDefaultKeysMngrInit(mngr_) < 0) {
        falha_ = "xmlsec: " + TomaErroXmlSec();
        return;
    }
    if (comCA_ && xmlSecCryptoAppKeysMngrCertLoad(mngr_, arquivoCA.c_str(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0) {
        falha_ = "CA não carregada: " + arquivoCA;
        // Taken and discarded, so that this error does not turn up in the reason of a later
        // failure.
        TomaErroXmlSec();
    }
}

VerificadorAssinatura::~VerificadorAssinatura() {
    if (mngr_) xmlSecKeysMngrDestroy(mngr_);
}

// All elements with the tag must pass: the first one that fails ends the check with its reason. On
// success erro is left empty.
bool VerificadorAssinatura::Verifica(const std::string& xml, const std::string& tag, std::string& erro) const {
    erro.clear();
    xmlDocPtr bruto = nullptr;
    try {
        bruto = LeXml(xml, "documento");
    } catch (const std::exception& e) {
        erro = e.what();
        return false;
    }
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(bruto, xmlFreeDoc);
    if (!falha_.empty()) {
        erro = falha_;
        return false;
    }
    std::vector<xmlNodePtr> alvos;
    Procura(xmlDocGetRootElement(doc.get()), tag.c_str(), alvos);
    if (alvos.empty()) {
        erro = "Elemento " + tag + " não encontrado.";
        return false;
    }
    for (xmlNodePtr alvo : alvos) {
        const std::string id = RegistraId(doc.get(), alvo);
        xmlNodePtr sig = AssinaturaAoLado(alvo);
        if (id.empty() || !sig) {
            erro = "Elemento " + tag + " sem assinatura.";
            return false;
        }
        // The one reference must be the element beside it (no signature moved from elsewhere).
        xmlNodePtr ref = xmlSecFindNode(sig, xmlSecNodeReference, xmlSecDSigNs);
        xmlChar* uri = ref ? xmlGetProp(ref, X("URI")) : nullptr;
        const bool mesma = uri && ("#" + id) == C(uri);
        xmlFree(uri);
        if (!mesma) {
            erro = "A referência da assinatura não aponta para " + id + ".";
            return false;
        }
        xmlSecDSigCtx ctx;
        if (xmlSecDSigCtxInitialize(&ctx, mngr_) < 0) {
            erro = "xmlsec: " + TomaErroXmlSec();
            return false;
        }
        // Without a CA the certificate in KeyInfo serves only to supply the public key: the result
        // says the content matches that key, not who issued it.
        if (!comCA_) ctx.keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        // Limits references to the document itself, so checking one never fetches a file or a
        // network address.
        ctx.enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
        const int r = xmlSecDSigCtxVerify(&ctx, sig);
        // A negative return means the check could not be carried out; a mismatch returns normally
        // and shows only in status. Both must be tested, and before the context is finalised.
        const bool ok = r >= 0 && ctx.status == xmlSecDSigStatusSucceeded;
        xmlSecDSigCtxFinalize(&ctx);
        if (!ok) {
            const std::string motivo = TomaErroXmlSec();
            erro = "Assinatura difere do calculado" + (motivo.empty() ? std::string() : " (" + motivo + ")");
            return false;
        }
    }
    TomaErroXmlSec();
    return true;
}

} // namespace assinatura
