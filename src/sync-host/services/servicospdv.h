#pragma once
// Clients of the point of sale's order service and stock service (SOAP RPC/encoded), and the
// web-order holder through which the data module fetches a customer and an order's credits.
#include <memory>
#include <string>

#include "pos-model/credito.h"

class dadosClienteJavaImportacaoECF;
class dadosPedidoJavaImportacaoECF;
namespace plat::soap { class SoapClient; }

// Key of an order at the order service.
struct TChavePedido {
    std::string CodEmpresa;
    std::string CodPedido;
    std::string TipoPedido;
};

// The order service's port.
namespace IwsPedido {
inline constexpr const char* Namespace = "urn:wsPedidoIntf-IwsPedido";
}
// The customer-status service's port: registered, never called.
namespace IWsDadosCliente {
inline constexpr const char* Namespace = "urn:WsDadosClienteIntf-IWsDadosCliente";
inline constexpr const char* Operacoes[] = {"FAtivo", "FClienteCancelado"};
}

// Every call asks FVerificaAtividade first and calls the operation only when the service is
// active (else "" or false). WSDL: [IMPORTACAO] BUSCARPEDIDOWS; HTTP user and password: PARAMECF
// "UsuarioProxyWSPedido" / "SenhaProxyWSPedido". Service failures pass to the caller.
class TImportaPedidoWebService {
public:
    static std::string RetornaPedido(const TChavePedido& chave);
    static std::string RetornaPedidoItem(const TChavePedido& chave);
    static bool AtualizaStatusPedido(const TChavePedido& chave);
    static std::string RetornaColConvenios(const TChavePedido& chave);
    static std::string RetornaColFinanciamentos(const TChavePedido& chave);

    // Connect and send time-out of every call, and receive time-out of the calls without the
    // receive hook; the hooked calls (items, agreements, finance plans) receive for
    // TempoRecebimentoMs. Tests shorten them.
    static long TempoLimiteMs;
    static long TempoRecebimentoMs;
};

class TBuscaEstoqueWebService {
public:
    // BuscaEstoque of the registration-import port (bindings/stock); WSDL: [IMPORTACAO]
    // BUSCARESTOQUEWS; no credentials.
    static double BuscaEstoque(const std::string& codEmpresa, const std::string& codProd, const std::string& grade);
};

// What the web-order holder needs from the point-of-sale data module.
class IPdvPedidoWeb {
public:
    virtual ~IPdvPedidoWeb() = default;
    virtual void GravaCliente(const dadosClienteJavaImportacaoECF& cliente) = 0;
    // The result column of the table's row whose key column equals the value ("" when none).
    virtual bool RetornaCodigo(const std::string& valor, const std::string& campo, std::string& resultado,
                               const std::string& campoResultado, const std::string& tabela) = 0;
    virtual std::string NumeroPdv() = 0;
    virtual std::string NumeroCupom() = 0;
};

// The process-wide web-order holder: created where web orders are imported. Without it no customer
// is fetched and an order has no credits.
class TImportacaoPedidoWeb {
public:
    static TImportacaoPedidoWeb* Instancia();
    static TImportacaoPedidoWeb& Cria(IPdvPedidoWeb& pdv);
    static void Libera();
    ~TImportacaoPedidoWeb();

    bool Habilitado = false;
    std::unique_ptr<dadosPedidoJavaImportacaoECF> PedidoAtual;
    plat::soap::SoapClient& Cliente() { return *cliente_; }
    IPdvPedidoWeb& Pdv() { return pdv_; }

private:
    explicit TImportacaoPedidoWeb(IPdvPedidoWeb& pdv);
    IPdvPedidoWeb& pdv_;
    std::unique_ptr<plat::soap::SoapClient> cliente_;
};

// Fetches one customer from the integration service into the local base; false without the
// holder, when disabled, and on any failure (the cause is logged, never the credentials).
bool ImportaClienteWeb(const std::string& codCliente);
// The order's credit entries as credits; nothing without the holder.
std::unique_ptr<TColCreditos> RetornaCreditosPedidoWeb(const dadosPedidoJavaImportacaoECF& pedido);
