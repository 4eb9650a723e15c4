#pragma once
// Stand-in of the state's fiscal integrator (MF-e): reads "ComandoMFe.xml" from its input folder
// and writes an answer file carrying the command's session number into its output folder, as a
// scenario says. An event (RecepcaoEvento, the cancellation) is answered as the authority answers
// an event, never with an authorisation. Tests call Processa() from their sleeper (no thread, no
// waiting); the program polls its folder.
#include <functional>
#include <string>
#include <vector>

namespace integradorstandin {

enum class Cenario {
    Autorizado,       // retEnviNFe 104 with a protocol 100 (verAplic left empty)
    EmProcessamento,  // retEnviNFe 105
    Rejeitado,        // retEnviNFe 104 with a protocol 302
    OutraSessao,      // an answer for another session number
    Silencio,         // nothing
    NaoXml,           // a file that is no XML document
};

struct Comando {
    int sessao = 0;
    std::string metodo;
    std::vector<std::pair<std::string, std::string>> parametros;  // UTF-8
};

class Integrador {
public:
    Integrador(std::string entrada, std::string saida);
    Cenario cenario = Cenario::Autorizado;
    // The authority's answer to an event: 135 registers it (with a protocol of its own), 215 refuses
    // the lot whole, as a schema failure does; any other status comes inside the event's answer.
    // `codigoEvento` is the integrator's code the answer carries (the equipment's own: the
    // cancellation's 07000, or the send's 06000 some integrators give every NFC-e method).
    std::string cStatEvento = "135";
    std::string codigoEvento = "07000";
    // When set, the authority's answer (the SOAP envelope the integrator passes on) goes through it
    // before it is written: given the command's method and the envelope, it returns what is sent.
    std::function<std::string(const std::string& metodo, const std::string& soap)> alteraResposta;
    // Takes the command file, when there is one, and answers it; true when one was taken.
    bool Processa();
    const std::vector<Comando>& Comandos() const { return comandos_; }

private:
    std::string entrada_, saida_;
    std::vector<Comando> comandos_;
    int sequencia_ = 0;
};

} // namespace integradorstandin
