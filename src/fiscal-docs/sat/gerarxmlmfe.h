#pragma once
// The MF-e integrator's command files: the NFC-e of the state "CE" goes to the tax authority
// through the state's fiscal integrator, a separate program that reads "ComandoMFe.xml" from its
// input folder and writes an answer file, carrying the command's session number, into its output
// folder. TGerarXMLMFE writes the commands, waits for and reads the answers, and records the
// authorisation answer in COMPLNFCE. One command at a time.
#include "bindings/nfe/vinculo.h"
#include <functional>
#include <optional>
#include <string>

namespace plat::db {
class Connection;
}

struct TConfiguracaoIntegrador {
    std::string entrada;  // input folder
    std::string saida;    // output folder
    int ambiente = 0;     // 1 production, 2 homologation
    // Sets the till's session generator so that its next value is the given number.
    std::function<void(int)> reiniciaSessao;
    int sessao = 0;       // the command under way
};

class TGerarXMLMFE {
public:
    static constexpr const char* kSemRetorno =
        "Não foi encontrado retorno.\r\rVerifique se o integrador fiscal está em execução e/ou o equipamento está "
        "conectado ao computador.";

    static TConfiguracaoIntegrador& Configuracao();

    // The integrator's answer text, the no-answer message, or "" (nothing sent).
    static std::string enviaNFCe(plat::db::Connection& conexao, const std::string& arquivoLote,
                                 const std::string& numero, int codigoUF, int sessao, const std::string& serie);
    // The cancellation event signed and sent through the integrator (RecepcaoEvento). Raises the
    // signer's certificate error and "Erro ao gerar xml. Motivo: " + the cause.
    static std::string cancelaNFCe(plat::db::Connection& conexao, const std::string& justificativa,
                                   const std::string& numero, int codigoUF, int sessao, const std::string& serie);
    // Writes the event 110111 of the note into the file (UTF-8), empty namespace declarations removed.
    static void gravaEventoCancelamento(plat::db::Connection& conexao, const std::string& arquivo,
                                        const std::string& chave, const std::string& protocolo, int codigoUF,
                                        const std::string& dataHora, const std::string& justificativa);
    // "YYYYMMDDHHMMSS" as "YYYY-MM-DDTHH:MM:SS" followed by the offset of the state "CE".
    static std::string formataDataHoraEvento(const std::string& dataHora);
    // Empty when nothing is to be reported; "EmProcessamento", or the motive of a refusal.
    static std::string trataRetornoNFCe(plat::db::Connection& conexao, const std::string& soap,
                                        const std::string& numero, const std::string& serie);

    // The authority's decision on an event, read from its SOAP answer as the integrator hands it
    // over: the event's own cStat and xMotivo (retEvento), or the lot's when the lot was refused
    // whole (retEnvEvento without retEvento); both empty when the answer holds neither.
    struct TRetornoEvento {
        std::string cStat, xMotivo;
        // What differs when the answer is not about the note's cancellation or gives it two
        // outcomes ("" otherwise): nothing of it may be taken.
        std::string erro;
    };
    static TRetornoEvento trataRetornoEvento(const std::string& soap, const std::string& chave);

    // Writes the command, waits for its answer; the answer's retorno, or the no-answer message.
    static std::string executaComando(const std::string& comando, bool apagaResposta);
    static bool gravaComando(const std::string& comando);
    static void apagaComando();
    // Ten rounds of 1,300 ms over the output folder; the answer document's retorno, or nothing.
    // A file that is no answer document ends the waiting as a missing answer.
    static std::optional<std::string> aguardaResposta(int identificador, bool apagaResposta);
    static std::string montaEnvelopeSoap(const std::string& xmlAssinado);
    // The file's XML wrapped in the envelope, in Base64; "" when the file is empty or missing.
    static std::string leXmlAssinado(const std::string& arquivo);
    // "ComandoMFe.xml" text of a method with the six parameters.
    static std::string montaComando(int sessao, const std::string& metodo, int codigoUF, const std::string& dados,
                                    const std::string& numero, const std::string& dataHora, const std::string& valor);
    static std::string formataDataProtocolo(const std::string& dhRecbto);
    // The distribution document: the signed note and the one protocol of the answer about it.
    static std::string montaNfeProc(plat::db::Connection& conexao, const std::string& codEmpresa,
                                    const std::string& assinada, const nfeVinculo::Campos& protocolo);
};
