#pragma once
// ECF tax rates and totalisers: the rates of the settings' [ALIQUOTAECF] and the per-rate totals
// of a daily reduction read from the printer.
#include <memory>
#include <string>
#include <vector>

class TAliquota {
public:
    std::string Codigo;       // totaliser or rate code ("AT", "AS", "OPNF", "T1700"...), up to 5
    double Valor = 0;         // rate in percent (settings) or accumulated amount (printer)
    std::string Tipo;         // one character
    std::string Complemento;  // three characters after the kind
    int Indice = 0;           // position
};

// Owns its items.
class TColAliquota {
public:
    void Add(std::unique_ptr<TAliquota> aliquota) { itens_.push_back(std::move(aliquota)); }
    TAliquota* Add() {
        itens_.push_back(std::make_unique<TAliquota>());
        return itens_.back().get();
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    TAliquota* GetItem(int index) const;  // raises plat::EListError out of range
    void Clear() { itens_.clear(); }

    // Sum of Valor over the items whose Codigo is none of "AT", "AS" and "OPNF".
    double GetTotalTributado() const;

private:
    std::vector<std::unique_ptr<TAliquota>> itens_;
};
