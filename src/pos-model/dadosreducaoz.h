#pragma once
// The data of one daily reduction (reduction Z), as the fiscal device reads it from the printer
// and the data module from REDUCOESZ.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "pos-model/aliquota.h"

class TDadosReducaoZ {
public:
    std::string NumSerie;
    TDateTime DataMovimento;
    std::string Maquina;
    std::string Crz;
    std::string Cro;
    double VendaBrutaDiaria = 0;
    std::string Coo;
    TDateTime DataEmissao;
    std::string HoraEmissao;
    std::string GrandeTotal;
    double Cancelamentos = 0;
    double Descontos = 0;
    double DescontoISSQN = 0;  // discounts on services (ISSQN)
    std::string CodOperador;   // operator who took the reduction
    TColAliquota Aliquotas;  // owned totaliser list
};

// Owns its items.
class TColReducoesZ {
public:
    void Add(std::unique_ptr<TDadosReducaoZ> r) { itens_.push_back(std::move(r)); }
    int Count() const { return static_cast<int>(itens_.size()); }
    TDadosReducaoZ* GetItem(int index) const { return itens_.at(static_cast<std::size_t>(index)).get(); }

private:
    std::vector<std::unique_ptr<TDadosReducaoZ>> itens_;
};
