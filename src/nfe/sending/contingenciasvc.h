#pragma once
// The sending screen's fallbacks when the branch's own tax authority cannot be reached: the SVC
// run (the invoice issued again with emission type 6 or 7 and sent to the SVC authoriser of the
// branch's state group), the EPEC run (issued again with type 4 and announced by the EPEC event),
// the branch's contingency switch and the small COMPLNFE/NFSAIDC markers the screen sets.
//
// Every routine works on the program's attachment (TConexao) in a transaction of its own id, so it
// never joins nor ends a transaction the caller has open. Progress and the one-letter result go
// to the sending screen (fEnviarNFE); boxes go through the message service.
#include <string>
#include <vector>

namespace plat::db {
class Connection;
}

// True for the duration of an SVC run (cleared however it ends): the signer settings then take
// the service addresses of the branch's SVC group. One run at a time, on the issuing thread.
extern bool ContingenciaSVCEmAndamento;

// The computer's UTC offset ("-03:00"); with `horarioVerao`, one hour less while daylight saving
// is on and PARADIV HORARIO_VERAO_ATIVO is above 0. Errors are raised as
// "Erro ao buscar fuso horário:" + the cause.
std::string RetornaFusoHorario(bool horarioVerao);

// The denial text of an invoice stored with status "D" by its StatusProc (301, 302, 303), else "".
std::string TextoDenegacao(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numNF,
                           const std::string& serie);

class TEnviarNFEContigenciaSVC {
public:
    // PARANFE.CONTINGENCIA of the logged branch to "S"/"N"; a failure is raised as
    // "Ocorreu um erro ao tentar atualizar os dados da Contingencia.\rMotivo: " + cause.
    static bool AtualizaContingencia(bool ativa);
    // COMPLNFE.MOTIVOENTRCONTING of the logged branch's invoice; a failure is shown, Mensagem
    // stays empty.
    static void GravaMotivoContingencia(const std::string& numNF, const std::string& serie, const std::string& motivo,
                                        std::string& mensagem);
    // The markers: each one UPDATE in its own transaction; a failure is shown and rolled back.
    static void GravaStatusNFe(const std::string& numNF, const std::string& serie, const std::string& codEmpresa);
    static void GravaNFSubstituidaSVC(const std::string& numNF, const std::string& serie,
                                      const std::string& codEmpresa);
    static void LimpaPedidoNota(const std::string& numNF, const std::string& serie, const std::string& codEmpresa);
    static void GravaStatusSVC(const std::string& numNF, const std::string& serie, const std::string& codEmpresa);
    // True when the invoice's operation is an export one; a failure is shown and gives false.
    static bool NotaDeExportacao(const std::string& numNF, const std::string& serie);
    // True when the SVC status service of the branch's group answers without a message.
    static bool ServicoSVCAtivo();
    static void DefineRetorno(const std::string& codigo);
    static void RestauraListas(std::vector<std::string>& notas, std::vector<std::string>& series,
                               std::vector<std::string>& chaves, const std::vector<std::string>& notasCopia,
                               const std::vector<std::string>& seriesCopia,
                               const std::vector<std::string>& chavesCopia);

    // The SVC run on the first listed invoice; the generation flag goes to the issuing run.
    static void ProcessarSVC(std::vector<std::string>& notas, std::vector<std::string>& series, std::string& mensagem,
                             bool flagGeracao, std::vector<std::string>& chaves);
    // The EPEC run on every listed invoice.
    static void ProcessarEPEC(std::vector<std::string>& notas, std::vector<std::string>& series,
                              std::string& mensagem, std::vector<std::string>& chaves);

    // The emission type of the SVC route for a group: "6" for "VA", else "7".
    static std::string TipoEmissaoSVC(const std::string& grupo) { return grupo == "VA" ? "6" : "7"; }
    // The failure analysis of a transmission message (exposed for its table of cases): sets
    // Mensagem and the result, shows the boxes; true when the fallback must run, with the box text.
    static bool AnalisaFalha(const std::string& m, const std::string& numNF, const std::string& serie,
                             const std::string& codEmpresa, std::string& mensagem, std::string& caixaFallback);
    // The fallback after an unanswered transmission.
    static void Fallback(std::vector<std::string>& notas, std::vector<std::string>& series,
                         std::vector<std::string>& chaves, const std::string& numNF, const std::string& serie,
                         const std::string& codEmpresa, const std::string& m, const std::string& caixa,
                         std::string& mensagem);
};
