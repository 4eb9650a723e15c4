/*
 * Builds a small throwaway PKI with OpenSSL and leaves it on disk as PEM files plus one PKCS#12
 * bundle. CriaCertificados drives it: Emite fills a key and certificate pair for the CA first,
 * because the server and client pairs are signed with the CA's key. The helpers that write files
 * run once all three pairs exist, and the PKCS#12 bundle comes last. OpenSSL failures that are
 * checked become std::runtime_error, and Par releases the keys and certificates on every exit.
 */
#include "certificados.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509v3.h>

namespace sefazstandin {

namespace {

// Owns both OpenSSL objects. The free functions accept null, so a pair that Emite filled only
// halfway is still released correctly. Pass it by reference: a copy would free the same pointers
// twice.
struct Par {
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    ~Par() {
        EVP_PKEY_free(chave);
        X509_free(cert);
    }
};

// The context hands the extension parser the subject and issuer certificates, which values such as
// "hash" need in order to be computed. X509_add_ext stores a duplicate, so the local extension is
// freed here.
void Extensao(X509* x, X509* emissor, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!ext) throw std::runtime_error("sefazstandin: extensão recusada");
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for the subject, signed by the issuer (itself when null).
void Emite(Par& p, const std::string& cn, const Par* emissor, long serie, bool ca, const char* san) {
    p.chave = EVP_RSA_gen(2048);
    p.cert = X509_new();
    if (!p.chave || !p.cert) throw std::runtime_error("sefazstandin: não foi possível gerar a chave");
    // X.509 versions count from zero, so 2 means v3, the version that allows extensions.
    X509_set_version(p.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(p.cert), serie);
    // Starting an hour in the past tolerates a peer whose clock runs slightly behind; the end is
    // 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(p.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(p.cert), 86400L * 30);
    X509_set_pubkey(p.cert, p.chave);
    X509_NAME* nome = X509_get_subject_name(p.cert);
    X509_NAME_add_entry_by_txt(nome, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509* assinante = emissor ? emissor->cert : p.cert;
    // The issuer name is copied from the signer's subject, so for the self-signed CA the subject
    // entries must already be in place.
    X509_set_issuer_name(p.cert, X509_get_subject_name(assinante));
    if (ca) {
        Extensao(p.cert, assinante, NID_basic_constraints, "critical,CA:TRUE");
        Extensao(p.cert, assinante, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        Extensao(p.cert, assinante, NID_basic_constraints, "critical,CA:FALSE");
        Extensao(p.cert, assinante, NID_key_usage, "critical,digitalSignature,keyEncipherment,nonRepudiation");
        // The presence of a subject alternative name is what tells a server certificate from a
        // client one.
        Extensao(p.cert, assinante, NID_ext_key_usage, san ? "serverAuth" : "clientAuth");
    }
    if (san) Extensao(p.cert, assinante, NID_subject_alt_name, san);
    Extensao(p.cert, assinante, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers all the fields and extensions set above.
    if (!X509_sign(p.cert, emissor ? emissor->chave : p.chave, EVP_sha256()))
        throw std::runtime_error("sefazstandin: não foi possível assinar o certificado");
}

// Truncates an existing file and narrows it to its owner before any content is written. The caller
// closes the handle.
FILE* Abre(const std::string& arquivo) {
    FILE* f = std::fopen(arquivo.c_str(), "wb");
    if (!f) throw std::runtime_error("sefazstandin: não foi possível gravar " + arquivo);
    ::chmod(arquivo.c_str(), 0600);
    return f;
}

void GravaCert(const std::string& arquivo, X509* x) {
    FILE* f = Abre(arquivo);
    const bool ok = PEM_write_X509(f, x) == 1;
    std::fclose(f);
    if (!ok) throw std::runtime_error("sefazstandin: não foi possível gravar " + arquivo);
}

void GravaChave(const std::string& arquivo, EVP_PKEY* k) {
    FILE* f = Abre(arquivo);
    // With no cipher given the key is written unencrypted, so the file mode is its only
    // protection.
    const bool ok = PEM_write_PrivateKey(f, k, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    if (!ok) throw std::runtime_error("sefazstandin: não foi possível gravar " + arquivo);
}

} // namespace

Certificados CriaCertificados(const std::string& pasta, const std::string& senha, const std::string& titular) {
    std::filesystem::create_directories(pasta);
    Certificados c;
    c.pasta = pasta;
    c.senha = senha;
    c.ca = pasta + "/ca.pem";
    c.servidor = pasta + "/servidor.pem";
    c.servidorChave = pasta + "/servidor-chave.pem";
    c.cliente = pasta + "/cliente.pem";
    c.clientePkcs12 = pasta + "/cliente.pfx";

    Par ca, servidor, cliente;
    Emite(ca, "AC Teste Autoridade Fiscal", nullptr, 1, true, nullptr);
    Emite(servidor, "localhost", &ca, 2, false, "DNS:localhost,IP:127.0.0.1");
    Emite(cliente, titular, &ca, 3, false, nullptr);
    GravaCert(c.ca, ca.cert);
    GravaCert(c.servidor, servidor.cert);
    GravaChave(c.servidorChave, servidor.chave);
    GravaCert(c.cliente, cliente.cert);

    // The zeros select OpenSSL's default algorithms and iteration counts. No CA chain is bundled,
    // so a reader takes the CA from ca.pem.
    PKCS12* p12 = PKCS12_create(senha.c_str(), titular.c_str(), cliente.chave, cliente.cert, nullptr, 0, 0, 0, 0, 0);
    if (!p12) throw std::runtime_error("sefazstandin: não foi possível montar o PKCS#12");
    FILE* f = Abre(c.clientePkcs12);
    const bool ok = i2d_PKCS12_fp(f, p12) == 1;
    std::fclose(f);
    PKCS12_free(p12);
    if (!ok) throw std::runtime_error("sefazstandin: não foi possível gravar " + c.clientePkcs12);
    return c;
}

} // namespace sefazstandin
