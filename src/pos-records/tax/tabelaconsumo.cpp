/*
 * Builds the consumption-code table once and hands out its entries by position. Callers share one
 * changeable list, so an entry altered by one is seen by the others.
 */
#include "pos-records/tax/tabelaconsumo.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"

TListaTabelaConsumo& TListaTabelaConsumo::adicionar(std::set<int> categorias, std::string codigo, double limite) {
    itens_.push_back(std::make_unique<TItemTabelaConsumo>(std::move(categorias), std::move(codigo), limite));
    return *this;
}

// Valid positions run from 0 to quantidade() - 1: with the 25 built-in entries, 24 is the last and
// 25 raises the error.
TItemTabelaConsumo* TListaTabelaConsumo::item(int indice) const {
    if (indice < 0 || indice >= quantidade())
        throw plat::EListError("List index out of bounds (" + plat::IntToStr(indice) + ")");
    return itens_[static_cast<std::size_t>(indice)].get();
}

TListaTabelaConsumo& TabelaConsumo() {
    // Limits rise within a category group: "01" ends at 100 and "02" at 200. Test for -1 before
    // comparing, as any consumption exceeds it.
    static TListaTabelaConsumo tabela = [] {
        TListaTabelaConsumo t;
        t.adicionar({1}, "00", 50).adicionar({1}, "01", 100).adicionar({1}, "02", 200)
            .adicionar({1}, "03", 300).adicionar({1}, "04", 400).adicionar({1}, "05", 500)
            .adicionar({1}, "06", 1000).adicionar({1}, "07", -1)
            .adicionar({2, 3}, "20", 50).adicionar({2, 3}, "21", 100).adicionar({2, 3}, "22", 200)
            .adicionar({2, 3}, "23", 300).adicionar({2, 3}, "24", 400).adicionar({2, 3}, "25", 500)
            .adicionar({2, 3}, "26", 1000).adicionar({2, 3}, "27", -1)
            .adicionar({4}, "80", -1)
            .adicionar({0}, "90", 50).adicionar({0}, "91", 100).adicionar({0}, "92", 200)
            .adicionar({0}, "93", 300).adicionar({0}, "94", 400).adicionar({0}, "95", 500)
            .adicionar({0}, "96", 1000).adicionar({0}, "97", -1);
        return t;
    }();
    return tabela;
}
