#pragma once
// A wholesale discount granted to one item of an order, kept by the sale in an ordered list.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TValoresdescontoatacado : public plat::TPersistent {
    MV_CLASS(TValoresdescontoatacado, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Codpedido;
    std::string Tipopedido;
    std::string Codprod;
    std::string Codgrade;
    int Id_item = 0;
    double Quantidade = 0;
    double PrecoBase = 0;       // price a percentage applies to
    double ValorInformado = 0;  // discount given as a value
    double PercentualDesconto = 0;
    bool DescontoPorPercentual = false;
    TDateTime Datapedido;
    double QuantidadeBase = 0;  // quantity a percentage applies to

    // The discount granted to the item (column VLRDESCONTO): the value given, or the
    // percentage of base quantity x base price rounded to cents half away from zero.
    double GetVlrdesconto() const;
};

class TColValoresdescontoatacado : public plat::TObjectList<TValoresdescontoatacado> {
public:
    TValoresdescontoatacado* GetItem(int indice) const { return Items(indice); }
};

inline TValoresdescontoatacado* GetValorDescontoAtacado(const TColValoresdescontoatacado& lista, int indice) {
    return lista.Items(indice);
}
