#pragma once
// Bank accounts of the business (CONTAS): the point of sale looks a wallet's receiving account
// up and takes the branch of its bank movements from it.
#include <memory>
#include <string>

#include "records/cadastros.h"
#include "records/filiais.h"

namespace plat::db { class Connection; }

class TContas {
public:
    // The account owns the bank, agency and branch records it refers to.
    std::unique_ptr<TBancos> Bancos;
    std::unique_ptr<TAgencia> Agencia;
    std::string Conta;
    double Limite_esp = 0;
    std::string Codmoeda;
    int Contaredu = 0;
    std::unique_ptr<TFiliais> Filiais;
    int EnviaMovimentoReg1601 = 1;  // movements reported in fiscal register 1601

    TBancos* GetBancos() const { return Bancos.get(); }
    TAgencia* GetAgencia() const { return Agencia.get(); }
    TFiliais* GetFiliais() const { return Filiais.get(); }
    void SetBancos(std::unique_ptr<TBancos> valor) { Bancos = std::move(valor); }
    void SetAgencia(std::unique_ptr<TAgencia> valor) { Agencia = std::move(valor); }
    void SetFiliais(std::unique_ptr<TFiliais> valor) { Filiais = std::move(valor); }
    void SetConta(const std::string& valor) { Conta = valor; }
    void SetLimite_esp(double valor) { Limite_esp = valor; }
    void SetCodmoeda(const std::string& valor) { Codmoeda = valor; }
    void SetContaredu(int valor) { Contaredu = valor; }
    void SetEnviaMovimentoReg1601(int valor) { EnviaMovimentoReg1601 = valor; }
};

class TContasDao {
public:
    // Keeps the connection; does not own it.
    explicit TContasDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The account of exactly that bank, agency and number (no padding or trimming of the
    // arguments), with its bank, agency and branch read by the row's codes trimmed; a missing
    // one stays empty. Branch "ZZ" (any case) is the account of every branch: a new branch
    // record "ZZ", FILIAIS is not read. Nothing when no account matches.
    std::unique_ptr<TContas> buscar(const std::string& codigoBanco, const std::string& codigoAgencia,
                                    const std::string& conta);

private:
    plat::db::Connection& conexao_;
};
