#pragma once
// The built-in table of two-digit consumption codes: each code belongs to categories 0 to 4 and
// carries the upper limit of its band (-1: no limit).
#include <memory>
#include <set>
#include <string>
#include <vector>

class TItemTabelaConsumo {
public:
    TItemTabelaConsumo(std::set<int> categorias, std::string codigo, double limite)
        : Categorias(std::move(categorias)), Limite(limite), CodigoConsumo(std::move(codigo)) {}
    std::set<int> Categorias;
    double Limite;
    std::string CodigoConsumo;
};

// Owns its entries.
class TListaTabelaConsumo {
public:
    TListaTabelaConsumo& adicionar(std::set<int> categorias, std::string codigo, double limite);
    int quantidade() const { return static_cast<int>(itens_.size()); }
    TItemTabelaConsumo* item(int indice) const;

private:
    std::vector<std::unique_ptr<TItemTabelaConsumo>> itens_;
};

// The process's table, built on first use with its 25 entries.
TListaTabelaConsumo& TabelaConsumo();
