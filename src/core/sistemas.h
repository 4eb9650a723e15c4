#pragma once
// The three-letter codes of the family's calling programs that the business rules compare with
// the code given on the command line (SistemaAtual, TSessao::getCodigoSistema). Listed in
// docs/SETTINGS.md; the start-up's table of all codes builds on these.

// The consumer-invoice (NFC-e) program: NFC-e variants of parameters and layout rules.
inline constexpr const char* kSistemaNFCe = "NFC";
// The two programs whose payment queries read the order's digital and store-credit payments.
inline constexpr const char* kSistemaPDV = "PDV";
inline constexpr const char* kSistemaDAV = "DAV";
// The program for which the A3 signing outcome is not examined (it reads the signer's answer
// itself).
inline constexpr const char* kSistemaSemChecagemA3 = "NFS";
// Supervisor authority
// The family's sales program: under it the authority dialog does not require a manager.
inline constexpr const char* kSistemaVendas = "DAV";
// NF-e sending window
// The program under which the sending window shows no background picture (none: every program
// shows it).
inline constexpr const char* kSistemaSemFundoEnvioNFe = "";
