// Card payments of the till and the TEF transactions left pending, under the interface's other
// names for them.
#include "platform/data/dataset.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"

std::unique_ptr<TColCartoes> TDmFireBird::ListaCartoesCupons() { return BuscaCartoesUltimoCupom(); }

// The pending mark reports no failure of its own: a database failure is raised with the TEF
// message, so reaching the end means the rows were updated.
bool TDmFireBird::AtualizaPendenciaTef(int Pendente, const std::string& CodEmpresa, const std::string& Pdv,
                                       const std::string& Cupom, const std::string& Identificacao) {
    MarcaCartaoPendente(Pendente != 0, CodEmpresa, Pdv, Cupom, Identificacao);
    return true;
}

std::unique_ptr<TColPendenciaEncCartao> TDmFireBird::ListaPendenciasTef() { return BuscaCartoesPendentes(); }

bool TDmFireBird::ExcluiPendenciasTef() { return ExcluiCartoesPendentes(); }

std::string TDmFireBird::BuscaParaDivTexto() { return BuscaEnderecoPortalTef(); }

std::string TDmFireBird::RetornaDescricaoTipoVale(int Tipo) { return RetornaTipoCartao(Tipo); }

void TDmFireBird::BuscaDadosConvenioOperadora(const std::string& CodCartao, TDadosConvenioCartao& Dados) {
    BuscaDadosConvenioCartao(CodCartao, Dados);
}

// The card rows keep the coupon in six digits and a billed order's code is eight (PDV and coupon).
std::unique_ptr<plat::db::TDataSet> TDmFireBird::ListaCartoesCupomWeb(const std::string& CodEmpresa,
                                                                      const std::string& Pdv, int Cupom) {
    return BuscaCartoesCupomJava(CodEmpresa, Pdv, paf::Funcoes().IntToStrZero(Cupom, 6));
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::ListaCartoesFaturamento(const std::string& CodEmpresa,
                                                                         const std::string& TipoPedido,
                                                                         int CodPedido) {
    return BuscaCartoesPedidoFaturado(CodEmpresa, TipoPedido, paf::Funcoes().IntToStrZero(CodPedido, 8));
}
