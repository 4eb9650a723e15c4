/*
 * Builds, resets and fills one sale. Both constructors end in inicializar, which frees the owned
 * parts and then creates a new header, item list, payments, freights and kits, so one object can
 * serve several sales in turn. The complement, DAV parameters, reservation and wholesale discounts
 * are left empty there. Items enter through adicionarItem, and vGravado decides whether
 * limparNumeracao may still clear the numbers.
 */
#include "dav/venda.h"

#include "dav/davpv.h"
#include "dav/documentokit.h"
#include "dav/valoresdescontoatacado.h"
#include "platform/base/exception.h"
#include "platform/log/log.h"
#include "platform/text/text.h"
#include "records/parametros.h"

TVenda::TVenda() : TVenda(0, nullptr) {}

TVenda::TVenda(std::uint8_t tipoVenda, std::shared_ptr<ITipoVenda> tipoVendaEscritor,
               std::function<void()> aoGravarCabecalho)
    : vTipoVenda(std::move(tipoVendaEscritor)), vAoGravarCabecalho(std::move(aoGravarCabecalho)) {
    inicializar(tipoVenda);
}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares. Members are destroyed in reverse order of declaration, so vItens goes before
// vCabecalho.
TVenda::~TVenda() = default;

void TVenda::inicializar(std::uint8_t tipoVenda) {
    // Holds the label of the step under way, for the log line written on failure; set it before
    // the step it names.
    std::string passo;
    try {
        passo = "Libera Memoria Self.vCabecalho";
        // The item list reads the header; it goes first so that it never sees a freed header.
        vItens.reset();
        vCabecalho.reset();
        passo = "Libera Memoria Self.vComplemento";
        vComplemento.reset();
        passo = "Libera Memoria Self.vItens";
        passo = "Libera Memoria Self.vTipoDeVenda";
        vTipoDeVenda.reset();
        passo = "Libera Memoria Self.vPagamentos";
        vPagamentos.reset();
        passo = "Libera Memoria Self.vFretes";
        vFretes.reset();
        passo = "Libera Memoria Self.vReservasC";
        vReservasC.reset();
        passo = "Libera Memoria Self.vDocumentosKit";
        vDocumentosKit.reset();
        passo = "Libera Memoria Self.vMunicipioNFSe";
        vMunicipioNFSe.reset();
        passo = "Libera Memoria Self.vValoresDescontoAtacado";
        vValoresDescontoAtacado.reset();

        passo = "Setou vTipoDAV";
        vTipoDAV = tipoVenda;
        passo = "Create vCabecalho";
        vCabecalho = std::make_unique<TPedidoc>();
        passo = "Setou vComplemento = nil";
        passo = "Create vItens";
        // The lambda looks up vCabecalho when called, so it yields the current header, or null
        // while there is none.
        vItens = std::make_unique<TColItens>([this] { return vCabecalho.get(); });
        passo = "Setou vTipoDeVenda = nil";
        passo = "Setou vParametrosDav = nil";
        vParametrosDav.reset();
        passo = "Create vPagamentos";
        vPagamentos = std::make_unique<TColPagamentos>();
        passo = "Create vFretes";
        vFretes = std::make_unique<TFrete>();
        passo = "Setou vReservasC = nil";
        passo = "Create vDocumentosKit";
        vDocumentosKit = std::make_unique<TColDocumentokit>();
        passo = "Setou vazio vObservacao";
        vObservacao.clear();
        passo = "Setou vGravado False";
        vGravado = false;
        passo = "Setou vMunicipioNFSe = nil";
        passo = "Setou vValoresDescontoAtacado = nil";
        passo = "Setou vIndexLista = 0";
        vIndexLista = 0;
        passo = "Setou vDAVFaturado = False";
        vDAVFaturado = false;
        passo = "Setou vExcluiPrevendaGravada = False";
        vExcluiPrevendaGravada = false;
        passo = "Setou vGravaFatura = toNenhum";
        vGravaFatura = toNenhum;
        passo = "Setou vExibeEntrega = False";
        vExibeEntrega = false;
        passo = "Setou vVendaAntigaPDVORC = False";
        vVendaAntigaPDVORC = false;
        if (tipoVenda == 2 || tipoVenda == 10) {
            passo = "Setou vCabecalho.TipoDocto";
            vCabecalho->Tipodocto = "55";
        }
    } catch (const std::exception& e) {
        if (!plat::Trim(passo).empty())
            plat::DailyLog::Instance().Debug("TVenda", passo + " Erro: " + e.what());
        // Only the message survives; the original exception type is lost. Parts already freed stay
        // empty, so after a failed reset vCabecalho can be null.
        throw plat::Exception(e.what());
    }
}

void TVenda::limparNumeracao() {
    // A recorded sale keeps its numbers.
    if (vGravado || !vCabecalho) return;
    vCabecalho->Id_davpv.clear();
    vCabecalho->Codpedido.clear();
}

TItem* TVenda::adicionarItem(std::unique_ptr<TItem> item) {
    // The item must not be null. Its address is taken before the move empties the pointer; the
    // caller must not use it after inicializar, which drops the list.
    item->SetVenda(this);
    TItem* p = item.get();
    vItens->Add(std::move(item));
    return p;
}
