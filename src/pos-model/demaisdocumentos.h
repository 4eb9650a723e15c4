#pragma once
// Another document of the fiscal printer (neither coupon nor reduction): management reports
// ("RG"), non-fiscal operations and credit slips, with the printer's counters when it was
// printed. The data module records it (GravaDemaisDocumentos).
#include <string>

#include "platform/datetime/datetime.h"

class TDemaisDocumentos {
public:
    virtual ~TDemaisDocumentos() = default;
    int CodigoOperador = 0;
    int COO = 0;
    int GNF = 0;  // non-fiscal operations counter
    int GRG = 0;  // management reports counter
    int CDC = 0;  // credit and debit slips counter
    std::string Denominacao;  // kind of document ("RG")
    TDateTime DataFinalEmissao;
    TDateTime DataMovimento;
    std::string HoraFinalEmissao;
    std::string Codigooperador;  // the operator's code as text
};
