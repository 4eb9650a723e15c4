#pragma once
// The accounting of a settlement and of a title settled by a bank return: for each integration line
// of the operation (INTCONTABILC/INTCONTABILI) an amount and a history from formulas, a debit and a
// credit account, then either a balanced pair of LANCCTB entries or one queued entry in
// CONTABILIZACAOFUTURA. The settlement screen and the return-file run call the one engine with
// what differs between them (TChamadaContabil). One integration's lines are written all or none.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/variant/variant.h"

namespace plat::db { class Connection; class Query; }

// The current rows the formulas and the account aliases may read, by dataset name ("MOVIREC",
// "DOCUREC", "CLIENTE", "COMPCLIENTE"...): "TAB_" + name + "." + field in a formula.
class TLinhasNomeadas {
public:
    void Define(const std::string& nome, std::vector<std::pair<std::string, plat::Variant>> campos);
    // The query's current row, every column.
    void DefineDaConsulta(const std::string& nome, plat::db::Query& consulta);
    void Remove(const std::string& nome);
    bool Tem(const std::string& nome) const;
    // Nothing when the row or the field is not there.
    const plat::Variant* Campo(const std::string& nome, const std::string& campo) const;

private:
    std::map<std::string, std::map<std::string, plat::Variant>> linhas_;
};

// The movement being accounted for (the MOVIREC row of the settlement or of the liquidation).
struct TMovimentoContabil {
    std::string CodEmpresa, TipoDocto, CodDocto, CodCliente, TipoMov, NumOrd;
    TDateTime Dt_Movimento;
};

// What the two callers do differently.
struct TChamadaContabil {
    TDateTime DataPeriodo;            // the date checked against the branch's posting period
    std::string MensagemPeriodo;      // its information box
    std::string PrefixoHistorico;     // put before the history text of every entry
    bool FormulaLevanta = false;      // an amount formula that fails raises (else warns, answers false)
    std::string MensagemFormula;      // the failure's text before "(" + cause + ")."
    std::string MensagemConta;        // accounts not found for an immediate entry
    plat::MsgKind CaixaConta = plat::MsgKind::Warning;

    // The settlement screen: the document's issue date.
    static TChamadaContabil Liquidacao(TDateTime dtEmissao);
    // The return-file run: the work date, "ARQ. RETORNO: " before the histories.
    static TChamadaContabil RetornoBancario(TDateTime dataTrabalho);
};

// One INTCONTABILI line.
struct TLinhaIntContabil {
    std::string CodEmpresa, CodOper, Form, Debito, Credito, TipoIntegracao, CodigoHis, Formula, CodEmpresaIntCtb;
    std::vector<std::string> FormulasHistorico;  // FORMULAHISTPD1.. as written, blank ones included
};

class TIntegracaoContabil {
public:
    TIntegracaoContabil(plat::db::Connection& conexao, TChamadaContabil chamada);
    ~TIntegracaoContabil();

    TLinhasNomeadas& Linhas() { return linhas_; }
    TMovimentoContabil Movimento;
    // The customer whose accounting account (COMPCLIENTE) the aliases of each line may read.
    std::string CodCliente;
    // Asks the user for an account that could not be resolved (immediate entries only), after the
    // question was shown: the nature asked ("D" debit, "C" credit) and the chosen reduced account;
    // false when cancelled. None: cancelled.
    using TPesquisaConta = std::function<bool(const std::string& natureza, int& contaRedu)>;
    TPesquisaConta PesquisaConta;
    // The account search the program installs at start-up; every integration begins with it.
    static TPesquisaConta& PesquisaContaPrograma();

    // Every line of the branch's integration of the operation; true when all were handled (or there
    // were none), false when a line stopped it (nothing of it is then written).
    bool FGerarContabil(const std::string& codEmpresa, const std::string& codOper);
    bool FLocalizaIntContabil(const std::string& codEmpresa, const std::string& codOper);
    bool FVerifica_PeriodoLancCtb(const std::string& codEmpresa, TDateTime data);
    int FCalcula_NumeroLanc_Empresa();
    bool FLocalizaCompCliente(const std::string& codEmpresa, const std::string& codCliente);
    // The line's amount, history and accounts; false when it may not be written.
    bool FExtrai_IntContabilI(const TLinhaIntContabil& linha, const std::string& codEmpresa, int& contaCred,
                              std::string& historico, double& valor, std::string& codigoHis, int& contaDeb);
    // The resolver of the formulas.
    std::optional<plat::Variant> FCarregaVar(const std::string& nome, bool comParametros);
    bool LocalizaContasIntContabilDbx(const TLinhaIntContabil& linha, int& contaDeb, int& contaCred, bool pergunta,
                                      bool porFilial, const std::string& codEmpresa);
    void PGrava_LancCtb(const std::string& codEmpresa, int sequencia, const std::string& historico,
                        const std::string& dataHora, const std::string& codigoHis, double valor,
                        const std::string& natureza, int contaRedu, int numeroLanc);
    void PGrava_ContFut(const std::string& codEmpresa, int contaDeb, const std::string& historico, double valor,
                        int contaCred);

    const std::vector<TLinhaIntContabil>& LinhasIntegracao() const { return itens_; }
    const std::string& TpContabPosterior() const { return tpContabPosterior_; }

    // The history text with its "*" placeholders replaced, in order, by the history formulas.
    std::string PreencheHistorico(const std::string& texto, const std::vector<std::string>& formulas);

private:
    bool GeraLinhas(const std::string& codEmpresaLogada);
    int ContaAlias(const std::string& codigo, bool porFilial, const std::string& codEmpresa, bool& achou);

    plat::db::Connection& conexao_;
    TChamadaContabil chamada_;
    TLinhasNomeadas linhas_;
    std::string tpContabPosterior_;
    std::vector<TLinhaIntContabil> itens_;
};
