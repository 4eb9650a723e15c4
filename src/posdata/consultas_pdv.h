#pragma once
// Small records of the point-of-sale lookups that the interface hands out: the cheque reader's
// configuration per bank; the lines of the daily managerial report are the statutory records.
#include <string>

// How the cheque reader finds the account number in the magnetic line of a bank.
class TConfiguracaoLeitor {
public:
    std::string Banco;
    int NumDigConta = 0;   // digits of the account
    int InicioConta = 0;   // where the account starts
    std::string Texto1, Texto2, Texto3;
};
