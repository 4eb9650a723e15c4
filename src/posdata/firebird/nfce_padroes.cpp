// Defaults of the interface's electronic-note and upload operations: nothing, false or an empty text.
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "sale/novartis.h"
#include "pos-model/produto.h"
#include "platform/data/dataset.h"
#include "posdata-interface/dmpdvfisc.h"

// Gives the base data module an inert answer to electronic-note, tax-check and upload operations.
// Queries hand back a null pointer, false, zero or an empty text, and the actions leave their
// arguments untouched. A caller must therefore test a returned pointer before using it, and cannot
// tell from false alone whether a check failed or was not made.
std::unique_ptr<TControleNFCe> TDmPdvFisc::CriaControleNFCe() { return nullptr; }
std::unique_ptr<TControleNFSe> TDmPdvFisc::CriaControleNFSe() { return nullptr; }
void TDmPdvFisc::DesvinculaPedidoNota(bool) {}
void TDmPdvFisc::GravaPermiteContingencia(bool) {}
bool TDmPdvFisc::VerificaPeriodoFiscal(const std::string&, bool) { return false; }
bool TDmPdvFisc::ValidaDataHoraSefaz() { return false; }
bool TDmPdvFisc::ExigeIdentificacaoCliente(double) { return false; }
std::unique_ptr<TNFCe> TDmPdvFisc::BuscaNotaNFCe(const std::string&, const std::string&) { return nullptr; }
bool TDmPdvFisc::ExisteDocumentoDav(const std::string&, const std::string&) { return false; }
bool TDmPdvFisc::ExisteReceberLiquidadoNFCe(const std::string&, const std::string&) { return false; }
void TDmPdvFisc::AjustaIcmsVendasReducaoZ(TDadosReducaoZ&) {}
// An empty text means that no product lacks a rate, the same answer TDmFireBird gives for a null
// list.
std::string TDmPdvFisc::VerificaAliquotaFcpProdutos(TColProdutos*) { return {}; }
// False is the refusing answer: TDmFireBird returns true when the codes pass, so this default
// accepts no list, not even an empty one.
bool TDmPdvFisc::ValidaNcmProdutos(TColProdutos*, const std::string&) { return false; }
std::string TDmPdvFisc::BuscaMD5EspelhoJ1(int) { return {}; }
std::string TDmPdvFisc::BuscaMD5EspelhoJ2(int) { return {}; }
int TDmPdvFisc::ContaCuponsDia() { return 0; }
bool TDmPdvFisc::ExisteMovimentoAposReducaoZ() { return false; }
// The result is a null pointer, not an empty data set.
std::unique_ptr<plat::db::TDataSet> TDmPdvFisc::ListaNotasNaoSincronizadas() { return nullptr; }
std::unique_ptr<plat::db::TDataSet> TDmPdvFisc::BuscaCartoesCupomJava(const std::string&, const std::string&,
                                                                       const std::string&) {
    return nullptr;
}
std::unique_ptr<plat::db::TDataSet> TDmPdvFisc::BuscaCartoesPedidoFaturado(const std::string&, const std::string&,
                                                                            const std::string&) {
    return nullptr;
}
