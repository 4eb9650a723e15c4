// Orders, notes and customers of an import, under the interface's other names for them.
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "sync-host/services/servicospdv.h"

// Pads to at least two digits: 3 becomes "03", 12 stays "12" and 105 stays "105", because longer
// numbers are not cut. The methods below that take the company as a number use it to reach
// routines that want the code as text.
std::string TDmFireBird::CodigoEmpresaDoNumero(int Empresa) {
    std::string codigo = std::to_string(Empresa);
    if (codigo.size() < 2) codigo.insert(0, 2 - codigo.size(), '0');
    return codigo;
}

// The list's form answers whether the mirror exists; the routine answers whether it is missing.
bool TDmFireBird::ExisteEspelhoPedido(const std::string& TipoPedido, const std::string& CodPedido, int Empresa) {
    return !VerificaPedidoSemEspelho(CodigoEmpresaDoNumero(Empresa), TipoPedido, CodPedido);
}

bool TDmFireBird::ExisteTrocaNFCe(const std::string& Documento, const std::string& Serie) {
    return ExistemItensTrocaDocumento(Documento, Serie);
}

bool TDmFireBird::BuscaClienteAvista(const std::string& CodCliente) { return ClienteAVista(CodCliente); }

void TDmFireBird::BuscaKitsDocumento(const std::string& Documento, int SeqKit) {
    ExcluiKitsDocumento(Documento, SeqKit);
}

// CodPedido is overwritten whatever the search returns, so a value the caller had there is lost.
void TDmFireBird::BuscaDadosImportacaoPedido(const std::string& Numero, std::string& CodPedido) {
    CodPedido = BuscaCodPedidoImportado(Numero);
}

// The interface wants a number, so the yes or no answer becomes 1 or 0; no other value comes out.
int TDmFireBird::VerificaPedidoFaturado(const std::string& CodEmpresa, const std::string& CodPedido) {
    return PedidoJaImportadoOuFaturado(CodEmpresa, CodPedido) ? 1 : 0;
}

std::unique_ptr<ClassCliente::TCliente> TDmFireBird::BuscaClienteEntrega(const std::string& Filtro) {
    return BuscaClientePorFiltro(Filtro);
}

bool TDmFireBird::VerificaProdutosDesativados(const TChavePedido& Pedido) {
    return VerificaProdutosDesativadosPedido(Pedido.CodEmpresa, Pedido.TipoPedido, Pedido.CodPedido);
}

bool TDmFireBird::ExisteTrocaPedido(const std::string& TipoOrigem, const std::string& CodOrigem, int Empresa) {
    return ExistemTrocasPedido(TipoOrigem, CodOrigem, CodigoEmpresaDoNumero(Empresa));
}

bool TDmFireBird::VerificaProdutosPedido(const std::string& CodEmpresa, const std::string& CodPedido) {
    return ExistemItensLoteSerieOrcamento(CodEmpresa, CodPedido);
}

std::string TDmFireBird::BuscaNotaPedidoImportado(const std::string& CodEmpresa, const std::string& CodPedido,
                                                  const std::string& TipoPedido) {
    std::string texto;
    // The answer comes back through the last argument. If the routine writes nothing there, the
    // caller gets the empty text.
    BuscaPedidoFaturadoImportado(CodEmpresa, CodPedido, TipoPedido, texto);
    return texto;
}

bool TDmFireBird::ExisteNotaFiscal(const std::string& NumNf, const std::string& Serie, int Empresa) {
    // Three text arguments select the other overload, so this is not a call to itself.
    return ExisteNotaFiscal(CodigoEmpresaDoNumero(Empresa), NumNf, Serie);
}

// Order codes are eight digits.
bool TDmFireBird::ExistemServicosPedido(const std::string& CodEmpresa, const std::string& TipoPedido, int CodPedido) {
    // Order 123 is looked up as "00000123"; the number without its zeros would not match a stored
    // eight-digit code.
    return ExistemItensServicoPedido(CodEmpresa, TipoPedido, paf::Funcoes().IntToStrZero(CodPedido, 8));
}
