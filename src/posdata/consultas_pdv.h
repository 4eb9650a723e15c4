#pragma once
// Small records of the point-of-sale lookups that the interface hands out: the cheque reader's
// configuration per bank and the lines of the daily managerial report.
#include <string>
#include <vector>

// How the cheque reader finds the account number in the magnetic line of a bank.
class TConfiguracaoLeitor {
public:
    std::string Banco;
    int NumDigConta = 0;   // digits of the account
    int InicioConta = 0;   // where the account starts
    std::string Texto1, Texto2, Texto3;
};

// One line of the managerial report of a day: a description (printed in Tamanho columns), a
// quantity and a value.
class TRelGerencData {
public:
    struct TDescricao {
        std::string Texto;
        int Tamanho = 500;
    };
    struct TValor {
        double Valor = 0;
    };
    TDescricao Descricao;
    TValor Quantidade;
    TValor Valor;
};

class TColRelGerencData {
public:
    virtual ~TColRelGerencData() = default;
    std::vector<TRelGerencData> Itens;
    int Count() const { return static_cast<int>(Itens.size()); }
};
