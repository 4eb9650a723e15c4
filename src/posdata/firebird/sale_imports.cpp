// Imported documents of a sale: the order, DAV and quotation reads, comandas and the import lists.
#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "pos-model/cupom/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/statutory/davemitidos.h"
#include "posdata/firebird/dmfirebird.h"

std::unique_ptr<TPedido> TDmFireBird::BuscaStatusPedido(const std::string&, const std::string&, const std::string&,
                                                        bool) {
    return nullptr;
}
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensPedido(const std::string&, const std::string&,
                                                            const std::string&, const std::string&, bool, bool,
                                                            bool) {
    return nullptr;
}
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensCupom(const std::string&, const std::string&,
                                                           const std::string&) {
    return nullptr;
}
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensPedidoCupom(const std::string&, const std::string&, bool) {
    return nullptr;
}
bool TDmFireBird::MontaProdutoImportado(plat::db::Query&, TColProdutos&, const std::string&, bool, bool) {
    return false;
}
std::unique_ptr<TOrcamento> TDmFireBird::BuscaOrcamento(const std::string&, const std::string&) { return nullptr; }
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensOrcamento(const std::string&, const std::string&) {
    return nullptr;
}
bool TDmFireBird::ExisteCampo(const std::string&, const std::string&) { return false; }
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsComandas(const std::string&, int) { return nullptr; }
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaComandas(const std::string&, int) { return nullptr; }
std::string TDmFireBird::SqlComandaAbertaReferencia() const { return {}; }
void TDmFireBird::CarregaItensComandas(const std::string&) {}
void TDmFireBird::FechaComandas(const std::string&) {}
void TDmFireBird::ReabreComandasCupom() {}
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPedidosImportacao(const std::string&, const std::string&, bool,
                                                                        const std::string&, const std::string&,
                                                                        const std::string&) {
    return nullptr;
}
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaPedidosImportacao(const std::string&,
                                                                              const std::string&, bool,
                                                                              const std::string&,
                                                                              const std::string&,
                                                                              const std::string&) {
    return nullptr;
}
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsDavsImportacao(const std::string&, const std::string&,
                                                                     const std::string&, const std::string&,
                                                                     const std::string&, const std::string&,
                                                                     const std::string&) {
    return nullptr;
}
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaDavsImportacao(const std::string&, const std::string&,
                                                                           const std::string&, const std::string&,
                                                                           const std::string&, const std::string&,
                                                                           const std::string&) {
    return nullptr;
}
void TDmFireBird::BuscaChavePedidoImportado(TChavePedidoImportado&) {}
void TDmFireBird::CarregaConveniosOrcamento(TEncerramento&, const TOrcamento&) {}
std::string TDmFireBird::SqlConveniosOrcamento() const { return {}; }
std::string TDmFireBird::SqlParcelasOrcamento() const { return {}; }
