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
    double Vlrdesconto = 0;  // the discount granted to the item
    TDateTime Datapedido;

    double GetVlrdesconto() const { return Vlrdesconto; }
};

class TColValoresdescontoatacado : public plat::TObjectList<TValoresdescontoatacado> {
public:
    TValoresdescontoatacado* GetItem(int indice) const { return Items(indice); }
};
