#pragma once
// Certificates made at test time for the authority's stand-in and the signer: a CA, the server's
// certificate for loopback (localhost, 127.0.0.1) and a client A1 certificate as a PKCS#12 file
// (owner-only), all RSA as the NF-e signature requires.
#include <string>

namespace sefazstandin {

struct Certificados {
    std::string pasta;
    std::string ca;              // PEM: the CA's certificate
    std::string servidor;        // PEM: the server's certificate
    std::string servidorChave;   // PEM: its key
    std::string cliente;         // PEM: the client's certificate
    std::string clientePkcs12;   // PKCS#12: the client's key and certificate
    std::string senha;           // the PKCS#12 password
};

// Writes ca.pem, servidor.pem, servidor-chave.pem, cliente.pem and cliente.pfx into the folder
// (made when missing). The client's subject holds the titular text as its common name.
Certificados CriaCertificados(const std::string& pasta, const std::string& senha,
                              const std::string& titular = "EMPRESA DEMONSTRACAO LTDA:11222333000181");

} // namespace sefazstandin
