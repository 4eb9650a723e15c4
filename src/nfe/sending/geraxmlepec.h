#pragma once
// The EPEC event (tpEvento 110140) of invoices already issued with emission type 4: built for all
// of them in one envEvento, signed ("assina infEvento") and schema-checked (kind "EPC"), sent with
// "epecrecepcao", and its answer recorded in COMPLNFE (StatusConting "R" on any answer, "E" once
// the event of the invoice's key is registered). Every file of a run is named after the first
// invoice number and lies in the branch's invoice folder.
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
}

class TGeraXMLEPEC {
public:
    // Keeps the connection (not owned).
    explicit TGeraXMLEPEC(plat::db::Connection& conexao);

    // Builds, saves, signs and validates the event of every listed invoice. Empty message on
    // success. An unexpected failure is raised with its text. The lists are not changed.
    void GerarEPEC(std::vector<std::string>& notas, std::vector<std::string>& series, const std::string& codEmpresa,
                   std::string& mensagem);
    // Sends the signed event and records the answer. Empty message on success.
    void EnviarEPEC(const std::string& codEmpresa, const std::vector<std::string>& notas,
                    const std::vector<std::string>& series, const std::vector<std::string>& chaves,
                    std::string& mensagem);

    // IBGE code of a state abbreviation, 0 for anything else.
    static int RetornaCodigoUF(const std::string& uf);
    // Two decimals, "." separator, no grouping.
    static std::string FormataDecimal(double valor);
    // Local date-time of a dhRegEvento text (fixed positions; the offset after it is ignored).
    static TDateTime ConverteDataHora(const std::string& texto);
    // "yyyy-mm-ddThh:nn:ss" + offset.
    static std::string FormataDataHora(TDateTime dataHora, const std::string& fuso);

    // Work files of a run named after invoice <n>.
    static std::string ArquivoEvento(const std::string& n);          // XML_EPEC<n>.XML
    static std::string ArquivoEventoAssinado(const std::string& n);  // NFE_EPECASSINADO<n>.XML
    static std::string ArquivoRetorno(const std::string& n);         // RetEnvioEPEC<n>.xml

    // The answer file read and recorded (exposed for the answer cases).
    void TratarRetornoEPEC(const std::string& arquivo, const std::string& codEmpresa,
                           const std::vector<std::string>& notas, const std::vector<std::string>& series,
                           const std::vector<std::string>& chaves, std::string& mensagem);
    // Validates a file of the invoice folder against the schema rows of the kind.
    void ValidarXML(const std::string& tipo, const std::string& arquivo, std::string& mensagem,
                    const std::string& codEmpresa);

private:
    std::string BuscarParametrosNFe(const std::string& codEmpresa);
    std::string BuscarParametro(const std::string& codEmpresa, const std::string& coluna);
    std::string RetornaURLWebService();
    void ExecutarAssinador(const std::string& codEmpresa, const std::string& linhaComando,
                           const std::string& certificadoA3, const std::string& registro);
    bool AguardaArquivoRetorno(const std::string& arquivo);
    std::string NaPasta(const std::string& nome) const;

    std::string versaoAplicacao_;
    std::string ambiente_;
    std::string versaoLayout_;
    std::string pastaXML_;
    std::string urlEPEC_;
    std::string ufws_;
    std::string caminhoAssinador_;
    plat::db::Connection& conexao_;
};
