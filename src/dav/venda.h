#pragma once
// The sale aggregate of a DAV-family document: its type, header, items, DAV parameters and the
// reservation header the stock business object keeps for it.
#include <cstdint>
#include <memory>

#include "dav/pedidoc.h"
#include "dav/reservas.h"
#include "pos-model/item.h"

class TParamdav;

// How the billing writes the document; the stock reservation of billed DAVs tells 5 and 6 apart.
enum TOpcaoGravaFatura : std::uint8_t { toNenhum = 0 };

class TVenda {
public:
    TVenda();
    ~TVenda();
    TVenda(const TVenda&) = delete;
    TVenda& operator=(const TVenda&) = delete;

    std::uint8_t vTipoDAV = 0;  // 10: billed DAV
    std::unique_ptr<TPedidoc> vCabecalho;
    std::unique_ptr<TColItens> vItens;
    std::unique_ptr<TParamdav> vParametrosDav;
    // Set and cleared by the stock business object; nothing while the document holds no stock.
    std::unique_ptr<TReservasc> vReservasC;
    int vGravaFatura = toNenhum;
    bool vVendaAntigaPDVORC = false;

    // Appends an item that now belongs to this sale.
    TItem* adicionarItem(std::unique_ptr<TItem> item);
};
