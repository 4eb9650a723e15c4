// After the sale: the write-back to the imported quotation and order, the delivery release and
// its undo, the DAV records, the DAV file and the DAV lists.
#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "pos-model/cupom/encerramento.h"
#include "pos-model/registros.h"
#include "pos-model/statutory/davemitidos.h"
#include "posdata/firebird/dmfirebird.h"

void TDmFireBird::AtualizaOrcamentoImportado() {}
void TDmFireBird::GravaCodigoFeedOrcamento() {}
void TDmFireBird::AtualizaPedidoImportado() {}
void TDmFireBird::CancelaStatusPedido() {}
void TDmFireBird::LiberaEntregaCupom() {}
void TDmFireBird::LiberaEntregaDocumento(const TDAV&) {}
void TDmFireBird::MarcaItensEntrega(int) {}
void TDmFireBird::BuscaDadosAnterioresEntregaI(const std::string&, const std::string&, TDadosAnteriorEntregaI&, int,
                                               int) {}
void TDmFireBird::CancelaEntregaDocumento(const std::string&, const std::string&, const std::string&) {}
bool TDmFireBird::EntregaEmTransporte(int, const std::string&) { return false; }
int TDmFireBird::ProximoIdEntregaI() { return 1; }
void TDmFireBird::GravaDavTxt() {}
void TDmFireBird::GravaRegistroDavTxt(const std::string&, const std::string&, double) {}
void TDmFireBird::GeraArquivoDavAnexoVI(plat::TDateTime, plat::TDateTime) {}
std::string TDmFireBird::LinhaR01DavAnexoVI(plat::TDateTime) const { return {}; }
std::unique_ptr<TColDAVEmitidos> TDmFireBird::BuscaDavsEmitidos(const std::string&, const std::string&) {
    return nullptr;
}
int TDmFireBird::RetornaTotalDavsCupom(const std::string&, const std::string&) { return 0; }
std::unique_ptr<TColecaoPedidos> TDmFireBird::BuscaPedidosPeriodo(bool, bool, plat::TDateTime, plat::TDateTime) {
    return nullptr;
}
std::unique_ptr<TPedido> TDmFireBird::BuscaPedidoImportado() { return nullptr; }
int TDmFireBird::BuscaTipoDav() { return 0; }
