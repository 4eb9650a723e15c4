#pragma once
// The branch of a synchronisation run, from its FILIAIS row: the data module reads it, the
// engine and the payload builders above it send it.
#include <cstdint>
#include <string>

class TFilial {
public:
    std::string Cnpj;               // CGC
    std::string InscEstadual;       // INSCEST
    std::string InscMunicipal;      // INSCMUNICIPAL
    std::string RazaoSocial;        // RAZAOSOCIAL
    std::string CodFilialJava;      // COD_FILIAL_JAVA
    std::int64_t IdFilialJava = 0;  // IDFILIALJAVA (text, 0 when not a number)
    std::string Estado;             // ESTADO
    bool UtilizaMirvanoCheckout = false;  // UTILIZAMIRVANOCHECKOUT = 1
};
