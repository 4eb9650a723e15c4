// Orders and notes at the till under the interface's first names: the note's order link, the
// contingency permission, the DAVs that may be imported and the reservations of an order's lots
// and serials. Each answers through the one body of the operation it names.
#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"

void TDmFireBird::LimpaPedidoNota(bool MantemVinculo) { DesvinculaPedidoNota(MantemVinculo); }

void TDmFireBird::AtualizaPermiteContingencia(int Permite) { GravaPermiteContingencia(Permite != 0); }

void TDmFireBird::ListaDavsVendedor(const std::string& IdDav, const std::string& DataIni, const std::string& DataFim,
                                    const std::string& CodCliente, const std::string& CgcCpf,
                                    const std::string& CodVendedor, const std::string& CodEmpresa,
                                    std::unique_ptr<plat::db::TDataSet>& Destino) {
    if (!Destino) Destino = std::make_unique<plat::db::TDataSet>();
    BuscaDavsParaImportacao(IdDav, DataIni, DataFim, CodCliente, CgcCpf, CodVendedor, CodEmpresa, *Destino);
}

bool TDmFireBird::VerificaReservaLote(classProduto::TProduto* Produto, const std::string& CodPedido,
                                      const TLote& Lote) {
    return VerificaQuantidadeReservadaLote(Produto, CodPedido, Lote);
}

bool TDmFireBird::VerificaReservaSerie(classProduto::TProduto* Produto, const std::string& CodPedido,
                                       const std::string& NumSerie) {
    return VerificaSerieReservada(Produto, CodPedido, NumSerie);
}
