#pragma once
// The MF-e device of the state "CE": the SAT device's twin that reaches the equipment through the
// state's fiscal integrator (command files, TGerarXMLMFE) instead of a maker's library. As the
// NFC-e device's MF-e module it sends and cancels NFC-e through the integrator.
#include <functional>
#include <string>

#include "fiscal-docs/nfce/modulomfe.h"
#include "fiscal-docs/sat.h"

class TMFE : public TSAT, public TModuloMFeNFCe {
public:
    // Fills the integrator's settings; maker index 0 warns "Fabricante do MFE não configurado!".
    TMFE(int fabricante, const std::string& pdv, const std::string& codigoAtivacao, const std::string& entrada,
         const std::string& saida, const std::string& chaveValidador, int ambiente, plat::db::Connection* conexao,
         std::function<void(int)> reiniciaSessao);

    std::string enviaNFCe(plat::db::Connection& conexao, const std::string& arquivoLote, const std::string& numero,
                          int codigoUF, const std::string& serie) override;
    // Nothing reaches the integrator for a reason the authority would refuse (the NFC-e's own
    // check). The authority decides: its cStat and xMotivo, whatever code the integrator gave its
    // answer; a registered cancellation (135, 155) is told and answers "".
    std::string cancelaNFCe(plat::db::Connection& conexao, const std::string& justificativa, const std::string& numero,
                            int codigoUF, const std::string& serie) override;

    // The MF-e's function names by range ("ConsultarMFe", "AtivarMFe"...).
    static std::string getNomeFuncao(int codigo);
    static bool isCodigoSucesso(const std::string& funcao, const std::string& codigo);
    // Fewer than two fields is no success (no log row, no window). A sale answer of an NFC-e
    // carries the authority's answer in its fifth field (Base64), recorded on `conexao` as the
    // note's authorisation; `autorizacao` false (an event's answer) records nothing of it.
    bool trataRetorno(const std::string& retorno, bool mostraJanela, const std::string& numero,
                      plat::db::Connection& conexao, const std::string& serie, bool autorizacao = true);

    const std::string& chaveValidador() const { return chaveValidador_; }

    // The MF-e prints its receipts as laid out: no margins and no SAT printer.
    void configuraRelatorio(plat::report::Report&) override {}
    // The card voucher's printer: [MF-E] IMPRESSORA.
    std::string impressoraComprovante() const override;

private:
    std::string chaveValidador_;
};

void RegistraMFE();
