/*
 * Opens a PKCS#12 file with its password and keeps the RSA key, the certificate and a DER copy of
 * the certificate. Carrega is the one way in: it checks the file, decodes it, then checks the key
 * type and the expiry, and throws FalhaCertificado at the first step that fails. The object it
 * returns owns both OpenSSL handles, so the pointers given by Chave and Cert last only as long as
 * it does.
 */
#include "certificado.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace assinatura {

namespace {

std::string ErroOpenSsl() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return "";
    char texto[256];
    ERR_error_string_n(e, texto, sizeof texto);
    return texto;
}

} // namespace

std::unique_ptr<Certificado> Certificado::Carrega(const std::string& arquivo, const std::string& senha) {
    struct stat st {};
    if (arquivo.empty() || ::stat(arquivo.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw FalhaCertificado("Certificado digital não encontrado: " + arquivo);
    // A key file others can read is a key others may have copied: refused, as ssh does.
    if (st.st_mode & (S_IRWXG | S_IRWXO))
        throw FalhaCertificado("O arquivo do certificado " + arquivo +
                               " pode ser lido por outros usuários (permissão deve ser 600).");
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    const std::string bytes = s.str();
    if (!f && !f.eof()) throw FalhaCertificado("Não foi possível ler o certificado " + arquivo);

    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // d2i_PKCS12 moves the pointer it is given past what it read, hence p beside bytes.
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()));
    if (!p12) throw FalhaCertificado("Certificado inválido (não é um arquivo PKCS#12): " + arquivo);
    // Made before the parse, which writes straight into its fields: from here on a throw frees key
    // and certificate through the destructor.
    std::unique_ptr<Certificado> c(new Certificado);
    STACK_OF(X509)* cadeia = nullptr;
    const int ok = PKCS12_parse(p12, senha.c_str(), &c->chave_, &c->cert_, &cadeia);
    PKCS12_free(p12);
    sk_X509_pop_free(cadeia, X509_free);
    if (!ok || !c->chave_ || !c->cert_) {
        // Called to empty OpenSSL's error queue; the text it returns is dropped.
        ErroOpenSsl();
        throw FalhaCertificado("Senha do certificado digital incorreta ou certificado inválido: " + arquivo);
    }
    if (EVP_PKEY_get_base_id(c->chave_) != EVP_PKEY_RSA)
        throw FalhaCertificado("Certificado inválido: a chave não é RSA.");
    if (X509_cmp_current_time(X509_get0_notAfter(c->cert_)) < 0)
        throw FalhaCertificado("Certificado digital vencido: " + c->Titular());
    // With der null, i2d_X509 allocates the buffer itself, which is freed once copied.
    unsigned char* der = nullptr;
    const int n = i2d_X509(c->cert_, &der);
    if (n <= 0) throw FalhaCertificado("Certificado inválido: " + arquivo);
    c->der_.assign(reinterpret_cast<char*>(der), static_cast<std::size_t>(n));
    OPENSSL_free(der);
    return c;
}

Certificado::~Certificado() {
    EVP_PKEY_free(chave_);
    X509_free(cert_);
}

std::string Certificado::Titular() const {
    char nome[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert_), NID_commonName, nome, sizeof nome);
    return nome;
}

} // namespace assinatura
