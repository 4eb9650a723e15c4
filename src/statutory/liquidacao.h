#pragma once
// The rows a receivable settlement at the till leaves: the summary by payment kind (ENCELIQ),
// the header of its cheque and agreement part (LIQRECEBERCHEQUEPRECABEC), one row per post-dated
// cheque (LIQRECEBERCHEQUEPRE) and one per agreement payment (LIQRECEBERCONV). Each data access
// inserts on the caller's connection and transaction and rolls nothing back.
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
}

class TEnceliq {
public:
    std::string Codempresa;
    std::string Codpessoa;
    std::string Tipodocto;
    std::string Documento;
    std::string Origem;
    std::string Telaliq;
    TDateTime Dataliq;
    double Vlrdinheiro = 0;
    double Vlrcartao = 0;
    double Vlrcheque = 0;
    double Vlrdeposito = 0;
    double Vlrcredito = 0;
    double Vlrconvenio = 0;
    std::string Numord;
    std::string Numord2;
    int Sequencia = 0;
    std::string CodTurno;
    double Vlrtroco = 0;
    int CodOperador = 0;
    int IDCaixa = 0;
};

class TLiqreceberchequeprecabec {
public:
    std::string Codempresa;
    int Ordemliqreceber = 0;
    TDateTime Dt_movimento;
    double Valordinheiro = 0;
    double Valorconvenio = 0;
    double Valorcheque = 0;
    std::string Convenio;
    double Valorcredaprovt = 0;
    double Valorcredgerado = 0;  // no operation sets it: written as 0
    std::string Usuario;
    std::string Empresa;         // no operation sets it: written empty
    std::string Observacao;      // no operation sets it: written empty
    double Valortroco = 0;
    std::string Matricula;
    std::string Conveniado;
};

class TLiqreceberchequepre {
public:
    std::string Codempresa;
    int Ordemliqreceber = 0;
    std::string Codbanco;
    std::string Codagen;
    std::string Conta;
    std::string Numcheque;
    std::string Contacxa;
    std::string Codoper;
    TDateTime Dataliquidacao;
    std::string Usuario;
    std::string Empresa;  // no operation sets it: written empty
    std::string CodTurno;
};

class TLiqreceberconv {
public:
    std::string Codempresa;
    int Ordemliqreceber = 0;
    std::string Convenio;
    std::string Matricula;
    std::string Conveniado;
    double Valor = 0;
    std::string Codautorizacao;
    std::string Doctodautorizacao;
    std::string CodTurno;
    int CodOperador = 0;
};

// Each raises "Ocorreu um erro ao tentar inserir os dados da <class>." CR "Motivo: " + the cause.
class TEnceliqDao {
public:
    explicit TEnceliqDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool inserir(const TEnceliq& registro);

private:
    plat::db::Connection& conexao_;
};

class TLiqreceberchequeprecabecDao {
public:
    explicit TLiqreceberchequeprecabecDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool inserir(const TLiqreceberchequeprecabec& registro);

private:
    plat::db::Connection& conexao_;
};

class TLiqreceberchequepreDao {
public:
    explicit TLiqreceberchequepreDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool inserir(const TLiqreceberchequepre& registro);

private:
    plat::db::Connection& conexao_;
};

class TLiqreceberconvDao {
public:
    explicit TLiqreceberconvDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool inserir(const TLiqreceberconv& registro);

private:
    plat::db::Connection& conexao_;
};
