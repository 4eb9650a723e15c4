#pragma once
// What the NFC-e emission asks of the MF-e device in the state "CE": the integrator sends and
// cancels the note in place of the signer. The MF-e device implements it; the NFC-e device keeps
// that device in its MF-e field.
#include <string>

namespace plat::db {
class Connection;
}

class TModuloMFeNFCe {
public:
    virtual ~TModuloMFeNFCe() = default;
    // Empty on success, else the integrator's answer (or "Erro").
    // `conexao` is the caller's own (the transmission worker's attachment).
    virtual std::string enviaNFCe(plat::db::Connection& conexao, const std::string& arquivoLote, const std::string& numero, int codigoUF,
                                  const std::string& serie) = 0;
    virtual std::string cancelaNFCe(plat::db::Connection& conexao, const std::string& justificativa, const std::string& numero, int codigoUF,
                                    const std::string& serie) = 0;
};
