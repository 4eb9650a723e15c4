#pragma once
// The kit model: a kit header (KITCAB) with its sale figures and its components (KITITEM). Kept
// below the sale model, which holds a kit header on each sale line; the stock side reads and
// writes them (stock-products/kit.h).
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TProduto;

// One component of a kit. Components of one list read with the catalogue preloaded share the
// product record they name; it goes with the last of them.
class TKititem : public plat::TObject {
public:
    TKititem();
    ~TKititem() override;

    int Id_kit = 0;
    std::shared_ptr<TProduto> Produto;
    std::string Codgrade;
    double Quantidade = 0;
    int MPdoBem = 0;  // 1: the component takes the MP do Bem benefit
};

// Owns its components; an index outside the list answers nothing.
class TColKititem : public plat::TObjectList<TKititem> {
public:
    TKititem* GetItem(int indice) const { return indice < 0 || indice >= Count() ? nullptr : Items(indice); }
    void adicionar(std::unique_ptr<TKititem> item) { Add(std::move(item)); }
};

// A kit header with its sale figures (not columns) and its components as read.
class TKitcab : public plat::TObject {
public:
    TKitcab();
    ~TKitcab() override;

    int Id_kit = 0;
    std::string Codprod;  // the product the kit itself is sold as
    int Tipopreco = 0;
    double Quantidade = 0;
    double Pcounitario = 0;
    double Vlrdesconto = 0;
    double Vlracrescimo = 0;
    std::unique_ptr<TColKititem> Itens;
    int IdKitJava = 0;
    TDateTime Version;
};
