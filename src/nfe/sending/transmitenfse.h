#pragma once
// What follows the issuing of service invoices (NFS-e) for the customer: the settings file of the
// NFS-e signer program ("Jix_NFSe.ini", rewritten whenever the object is made) and the e-mail of
// invoiced NFS-e, each with its printout as PDF and its XML, to the addresses gathered for it.
// The e-mail routine drives the e-mail form, so it lives with the screens (mv_nfe_ui,
// nfe/ui/emailnfse.cpp); callers of EnviarEmailNFSe link that library.
#include <string>

namespace plat::db {
class Connection;
}

class TClassTransmiteNFSe {
public:
    // Stores both and writes the signer's settings; errors (a provider that is no number) reach
    // the caller.
    TClassTransmiteNFSe(plat::db::Connection& conexao, const std::string& codEmpresa);
    virtual ~TClassTransmiteNFSe() = default;

    // The NFS-e of a lot (lote not empty) or one NFS-e (then the three others are required), each
    // to the addresses gathered for it. Errors end the call with an information box.
    void EnviarEmailNFSe(const std::string& lote, const std::string& numeroNFSe, const std::string& numNF,
                         const std::string& serieNF);
    // Jix_NFSe.ini beside the program, readable by its owner only (it holds the certificate's
    // password); never logged.
    void GravaIniAssinador();
    // The bodies of the e-mail; in the HTML one every value is escaped.
    static std::string MontaCorpoHtml(const std::string& nome, const std::string& numeroNFSe,
                                      const std::string& portalFiscal, const std::string& cnpj,
                                      const std::string& codigoVerificacao);
    static std::string MontaCorpoTexto(const std::string& nome, const std::string& numeroNFSe,
                                       const std::string& portalFiscal, const std::string& cnpj,
                                       const std::string& codigoVerificacao);
    // PARANFSE.DiretorioXml of the logged branch's company, else the program's folder; with its
    // trailing delimiter.
    std::string PastaXmlNFSe();

    // The schema lists of a provider code for the signer (rps, lot).
    static std::pair<std::string, std::string> ArquivosXSD(int prefeitura);

    // Unused hooks kept by the class's shape.
    virtual void Inicializar() {}
    virtual void Finalizar() {}
    virtual void Validar() {}
    virtual void Transmitir() {}

protected:
    plat::db::Connection& FConexao;
    std::string FCodEmpresa;
};
