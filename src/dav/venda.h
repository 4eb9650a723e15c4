#pragma once
// The sale aggregate of a DAV-family document: its type, header, items, payments, freights, DAV
// parameters, kits and the reservation header the stock business object keeps for it. The sale
// does not record itself: its writer does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dav/pedidoc.h"
#include "dav/reservas.h"
#include "dav/tipovenda.h"
#include "pos-model/item.h"

class TParamdav;
class TColPagamentos;
class TFrete;
class TColDocumentokit;
class TColValoresdescontoatacado;

// How the billing writes the document; the stock reservation of billed DAVs tells 5 and 6 apart.
enum TOpcaoGravaFatura : std::uint8_t { toNenhum = 0 };

class TVenda {
public:
    // A type-0 sale without writer.
    TVenda();
    // Stores the writer and the notification, then initialises a sale of that type.
    TVenda(std::uint8_t tipoVenda, std::shared_ptr<ITipoVenda> tipoVendaEscritor,
           std::function<void()> aoGravarCabecalho = {});
    ~TVenda();
    TVenda(const TVenda&) = delete;
    TVenda& operator=(const TVenda&) = delete;

    // Frees the owned parts and builds a fresh sale of the type; the writer and the notification
    // stay. A failing step writes one DEBUG line to the daily log and is raised again.
    void inicializar(std::uint8_t tipoVenda);

    std::string getIdDavpv() const { return vCabecalho ? vCabecalho->Id_davpv : std::string(); }
    std::string getCodPedido() const { return vCabecalho ? vCabecalho->Codpedido : std::string(); }
    bool getGravado() const { return vGravado; }
    void setGravado() { vGravado = true; }
    // A sale never recorded gives its numbers back after a failed recording.
    void limparNumeracao();
    TColValoresdescontoatacado* getValoresDescontoAtacado() const { return vValoresDescontoAtacado.get(); }

    std::shared_ptr<ITipoVenda> vTipoVenda;
    std::uint8_t vTipoDAV = 0;  // 10: billed DAV
    std::unique_ptr<TPedidoc> vCabecalho;
    std::unique_ptr<TComppedidoc> vComplemento;
    std::unique_ptr<TColItens> vItens;
    std::unique_ptr<plat::TObject> vTipoDeVenda;  // kept for the caller
    std::unique_ptr<TParamdav> vParametrosDav;
    std::unique_ptr<TColPagamentos> vPagamentos;
    std::unique_ptr<TFrete> vFretes;
    // Set and cleared by the stock business object; nothing while the document holds no stock.
    std::unique_ptr<TReservasc> vReservasC;
    std::string vObservacao;
    bool vGravado = false;
    bool vDAVFaturado = false;
    std::unique_ptr<TColDocumentokit> vDocumentosKit;
    std::unique_ptr<plat::TObject> vMunicipioNFSe;
    std::unique_ptr<TColValoresdescontoatacado> vValoresDescontoAtacado;
    int vIndexLista = 0;
    std::function<void()> vAoGravarCabecalho;
    bool vExcluiPrevendaGravada = false;
    int vGravaFatura = toNenhum;
    bool vExibeEntrega = false;
    bool vVendaAntigaPDVORC = false;

    // Appends an item that now belongs to this sale.
    TItem* adicionarItem(std::unique_ptr<TItem> item);
};
