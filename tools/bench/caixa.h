// The least fiscal printer and till controller a benchmark that drives the data module needs: fixed
// answers, nothing printed.
#pragma once

#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "pos-model/dadosreducaoz.h"

namespace bench {

class DispositivoFixo : public TJixImp {
public:
    std::string getNumeroCupom() override { return "000123"; }
    std::string getNumeroCaixa() override { return "0001"; }
    std::string getNumeroSerie() override { return "BENCH"; }
    std::string getDataMovimento() override { return "20/05/26"; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

class ControleFixo : public TControlePDV {
public:
    bool usaDocumentoEletronico() override { return false; }
    std::string getCodEmpresa() override { return "01"; }
};

} // namespace bench
