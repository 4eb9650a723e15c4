#pragma once
// The branch's A1 certificate as the signer keeps it: a PKCS#12 file (key, certificate and the
// issuers' chain) protected by its password. Loaded once per run; the key never leaves memory.
#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/types.h>

namespace assinatura {

class Certificado {
public:
    // Loads the file; a missing, unreadable or wrongly protected file, or a wrong password,
    // raises FalhaCertificado with the reason (never the password).
    static std::unique_ptr<Certificado> Carrega(const std::string& arquivo, const std::string& senha);
    ~Certificado();
    Certificado(const Certificado&) = delete;
    Certificado& operator=(const Certificado&) = delete;

    EVP_PKEY* Chave() const { return chave_; }
    X509* Cert() const { return cert_; }
    // The certificate in DER, as KeyInfo carries it.
    const std::string& Der() const { return der_; }
    // The subject's common name (for messages).
    std::string Titular() const;

private:
    Certificado() = default;
    EVP_PKEY* chave_ = nullptr;
    X509* cert_ = nullptr;
    std::string der_;
};

struct FalhaCertificado : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace assinatura
