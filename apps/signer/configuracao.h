#pragma once
// The signer's settings: section [NFe] of "Jix_NFe.ini" beside the program, written by the
// system before each run (its keys) plus the certificate store's keys kept in the same text.
#include <string>

namespace assinatura {

struct Configuracao {
    std::string TipoAmbiente, pastaNFE, PortalFiscal;
    std::string StatusVersaoXML, EnviaVersaoXML, ResultadoVersaoXML, EnvioSincrono;
    std::string StatusURL, EnviaURL, ResultadoURL, NumeroLote;
    // The certificate: nomeCertificado is the PKCS#12 file's name inside pastaCertificados
    // (default: the folder "Certificados" beside the program); senhaCertificado its password.
    std::string nomeCertificado, senhaCertificado, pastaCertificados;
    // PEM file of the CAs that vouch for the authority's servers (relative names are taken in
    // pastaCertificados); empty: the system's trusted CAs.
    std::string arquivoCA;
    // Milliseconds between two lot-result queries of the full send.
    int intervaloResultado = 2000;

    // The PKCS#12 file and the CA file as local paths.
    std::string ArquivoCertificado() const;
    std::string ArquivoCAResolvido() const;
    std::string PastaNotas() const;
};

// Reads "Jix_NFe.ini" beside the program; a missing file gives empty settings.
Configuracao LeConfiguracao();
Configuracao LeConfiguracao(const std::string& arquivo);

} // namespace assinatura
