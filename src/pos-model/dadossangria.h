#pragma once
// A bleed (money taken out of the drawer) or a supply of change put in, as the operator typed
// it; the data module records it with its PAF-ECF mirror and cash movement (GravaSangria).
#include <string>

#include "platform/datetime/datetime.h"

class TDadosSangria {
public:
    std::string Usuario;
    TDateTime DataSangria;
    std::string HoraSangria;
    double Valor = 0;
    std::string DC;  // "C" supply, anything else a bleed
    std::string QLiberou;  // who authorised it
    std::string Motivo;
};
