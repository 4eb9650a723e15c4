// The customer side of a sale under the interface's first names (agreement issuer, credits and
// purchase vouchers, exchanges, released payment terms, interest, operator protocols, plates),
// each through the one body of the operation it names, and the customer lookup by CPF/CNPJ.
#include <memory>
#include <string>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "pos-model/credito.h"
#include "pos-model/produto.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"

bool TDmFireBird::VerificaEmissorConvenio(const std::string& Codigo) { return ValidaEmissorConvenio(Codigo); }

std::unique_ptr<TCredito> TDmFireBird::BuscaCredito(const std::string& CodCliente) {
    return BuscaCreditoCupom(CodCliente);
}

TCredito* TDmFireBird::GravaNumeroValeCompras(TCredito* Credito) { return GeraValeCompras(Credito); }

std::string TDmFireBird::BuscaCodigoClientePorCpf(const std::string& CpfCnpj) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The text goes as typed: a CPF stored with punctuation is found only with the same one.
        q->SetSQL("Select first 1 CodCliente from cliente where cgccpf = :CPF");
        q->ParamByName("CPF").AsString(CpfCnpj);
        q->Open();
        return q->Eof() ? std::string() : consultas::Texto(*q, "CODCLIENTE");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar cliente:\r") + e.what());
    }
}

std::unique_ptr<TColProdutos> TDmFireBird::CarregaItensCupomTroca(const std::string& Codigo) {
    return CarregaItensTroca(Codigo);
}

void TDmFireBird::BuscaClienteEncerra(const std::string& Cupom, std::string& CodCliente) {
    CodCliente = BuscaCodClienteCupom(Cupom);
}

std::string TDmFireBird::BuscaClienteNFCe(const std::string& Serie, const std::string& Numero) {
    return BuscaCodClienteNFCe(Serie, Numero);
}

bool TDmFireBird::GravaPedidoCupomTroca(ClassCliente::TCliente* Cliente, TColProdutos* ColProdutos,
                                        const std::string& Codigo) {
    return GravaPedidoTroca(Cliente, ColProdutos, Codigo);
}

bool TDmFireBird::VerificaPrazoLiberadoCliente(const std::string& CodPrazo, const std::string& CodCliente,
                                               bool& PossuiLista, std::string& Lista) {
    return VerificaPrazoNaoLiberado(CodPrazo, CodCliente, PossuiLista, Lista);
}

std::unique_ptr<TRegJurosMulta> TDmFireBird::BuscaJurosMulta(TTituloJuros* Documento) {
    return CalculaJurosMulta(Documento);
}

bool TDmFireBird::ExistePedidoDerivado(const std::string& CodPedido) { return ExistePedidoTroca(CodPedido); }

bool TDmFireBird::ExisteProtocoloPromocaoOperadora(const std::string& Protocolo) {
    return ExisteProtocoloConvenioOperadora(Protocolo);
}

bool TDmFireBird::ClientePossuiPlacas(const std::string& CodCliente) { return ClienteTemPlaca(CodCliente); }

void TDmFireBird::ConfiguraLookupPlacasCliente(TDBLookupControl* DBLookupControl) {
    CarregaPlacasCliente(DBLookupControl);
}
