#pragma once
// The tax authority's answer to an NFC-e event (retEvento, written as a file by the signer
// program) and the clean-up of the error texts web-service calls produce.
#include <memory>
#include <string>

namespace plat::db {
class Connection;
}

class TProcessaRetornoEventoXML {
public:
    // Reads every value at once; xMotivo becomes the user message of the friendly-message
    // catalogue. Raises when the file is missing, unreadable or carries none of the values.
    TProcessaRetornoEventoXML(plat::db::Connection& conexao, const std::string& arquivo);
    static std::unique_ptr<TProcessaRetornoEventoXML> Create(plat::db::Connection& conexao,
                                                             const std::string& arquivo) {
        return std::make_unique<TProcessaRetornoEventoXML>(conexao, arquivo);
    }

    const std::string& GetcStat() const { return cStat_; }
    const std::string& GetxMotivo() const { return xMotivo_; }
    const std::string& GetchNFe() const { return chNFe_; }
    const std::string& GetnSeqEvento() const { return nSeqEvento_; }
    const std::string& GetCNPJDest() const { return CNPJDest_; }
    const std::string& GetdhRegEvento() const { return dhRegEvento_; }
    const std::string& GetnProt() const { return nProt_; }

    // The text of the last leaf whose parent is `elemento` and grandparent `grupo` (qualified
    // names, case-sensitive), read from the file anew; empty when none.
    std::string LeValor(const std::string& grupo, const std::string& elemento) const;

private:
    std::string arquivo_;
    std::string cStat_, xMotivo_, chNFe_, nSeqEvento_, CNPJDest_, dhRegEvento_, nProt_;
};

class TTraraMsgErroWS {
public:
    // Repairs or strips mis-encoded accents (Windows-1252 bytes), drops an exception-class
    // prefix, and turns SSL and cancelled-call texts into "A operação foi cancelada." (an answer
    // cut in transit is told as cut).
    static std::string NormalizaTexto(const std::string& texto);
    // The message for the user: kind 1 correction letter, 2 recipient's manifestation, 3
    // cancellation (network failures become plain advice); kind 0 raises.
    static std::string TrataMensagem(int tpLeiaute, const std::string& texto);
};
