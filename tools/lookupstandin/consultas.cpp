// mvconsultas CEP CNPJ: looks both up through the settings beside the executable ("Mirvano.ini"
// [CONSULTAS], "CpfCnpjAPI.ini") and prints one line for each.
#include <iostream>

#include "platform/text/text.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "uso: mvconsultas CEP CNPJ\n";
        return 2;
    }
    // Each lookup has its own try block, so a failed CEP still lets the CNPJ be queried. The exit
    // code is 1 if either failed, against 2 for missing arguments.
    int rc = 0;
    try {
        auto e = TCEPService::getInstancia().consultaCEP(argv[1]);
        std::cout << plat::Cp1252ToUtf8("CEP " + e->cep + ": " + e->street + ", " + e->neighborhood + ", " + e->city + "/" + e->state) << "\n";
    } catch (const std::exception& ex) {
        // A bare carriage return would send a terminal back to the start of the line and overwrite
        // the text before it, so each one becomes a line feed.
        std::cout << plat::Cp1252ToUtf8(plat::StringReplace(ex.what(), "\r", "\n", plat::rfReplaceAll)) << "\n";
        rc = 1;
    }
    try {
        auto c = TCPFCNPJService::getInstancia().consultaCNPJ(argv[2]);
        std::cout << plat::Cp1252ToUtf8("CNPJ " + c->cnpj + ": " + c->razaoSocial) << "\n";
    } catch (const std::exception& ex) {
        std::cout << plat::Cp1252ToUtf8(plat::StringReplace(ex.what(), "\r", "\n", plat::rfReplaceAll)) << "\n";
        rc = 1;
    }
    return rc;
}
