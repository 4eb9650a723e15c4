/*
 * Calls the remote services the point of sale relies on: it fetches an order and its parts,
 * updates the order's status, queries stock, pulls in a customer and turns the credits used in an
 * order into local records. The order operations share one path, in which fresh settings are built
 * from the parameters, the service is asked whether it is active, and a callback reads the answer.
 * Customer and credit import instead go through the single object in g_holder, so Cria must run
 * first; without it they return false and null.
 */
#include "sync-host/services/servicospdv.h"

#include <functional>

#include "bindings/stock/wsimportacadastropaf.h"
#include "platform/datetime/datetime.h"
#include "platform/log/log.h"
#include "platform/format/format.h"
#include "platform/soap/soapclient.h"
#include "platform/soaprpc/soaprpc.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "bindings/sync/importapedidojava.h"

namespace rpc = plat::soap::rpc;

// Both limits are plain variables read each time ConfigPedido runs, so a new value applies from
// the next order call on.
long TImportaPedidoWebService::TempoLimiteMs = 120000;
long TImportaPedidoWebService::TempoRecebimentoMs = 60000;

namespace {

TParamsEcf& Params() { return ParamsEcf() ? *ParamsEcf() : CriaParamsEcf(); }

// The flag shortens only the wait for an answer, from 120 to 60 seconds with the default values;
// connecting keeps the longer limit either way.
plat::soap::SoapSettings ConfigPedido(bool ganchoRecebimento) {
    plat::soap::SoapSettings s;
    s.wsdlLocation = Params().BuscarPedidoWS;
    s.targetNamespace = IwsPedido::Namespace;
    s.userName = Params().UsuarioProxyWSPedido;
    s.password = Params().SenhaProxyWSPedido;
    s.connectTimeoutMs = TImportaPedidoWebService::TempoLimiteMs;
    s.readTimeoutMs = ganchoRecebimento ? TImportaPedidoWebService::TempoRecebimentoMs : TImportaPedidoWebService::TempoLimiteMs;
    // One order and its items: the tree read from an answer costs many times its text, so the
    // cap stays far below the transport's general one.
    s.maxAnswerBytes = 16LL * 1024 * 1024;
    return s;
}

// The quoted names go into the message, so renaming a C++ field must not change them.
plat::soap::XmlNode Chave(const TChavePedido& c) {
    return rpc::Estrutura("pChavePedido", "TChavePedido", IwsPedido::Namespace,
                          {rpc::Texto("CodEmpresa", c.CodEmpresa), rpc::Texto("CodPedido", c.CodPedido),
                           rpc::Texto("TipoPedido", c.TipoPedido)});
}

// Asks the service whether it is active; only then runs the operation.
template <class R>
R ChamaPedido(const std::string& operacao, const TChavePedido& chave, bool gancho, R inativo,
              const std::function<R(const plat::soap::XmlNode&)>& le) {
    plat::soap::SoapClient cliente(ConfigPedido(gancho));
    // Each operation costs two round trips on the same client. An inactive service yields
    // `inativo` without the operation being sent, and an exception from either call passes to the
    // caller.
    if (!rpc::ReturnBoolean(rpc::Call(cliente, "FVerificaAtividade", {}))) return inativo;
    return le(rpc::Call(cliente, operacao, {Chave(chave)}));
}

// An empty result can mean an inactive service as well as an empty answer.
std::string Texto(const std::string& operacao, const TChavePedido& chave, bool gancho) {
    return ChamaPedido<std::string>(operacao, chave, gancho, std::string(),
                                    [](const plat::soap::XmlNode& r) { return rpc::ReturnText(r); });
}

// Sole owner of the shared object: pointers and references from Instancia or Cria dangle after
// Libera or another Cria.
std::unique_ptr<TImportacaoPedidoWeb> g_holder;

} // namespace

std::string TImportaPedidoWebService::RetornaPedido(const TChavePedido& chave) {
    return Texto("FRetornaPedido", chave, false);
}
std::string TImportaPedidoWebService::RetornaPedidoItem(const TChavePedido& chave) {
    return Texto("FRetornaPedidoItem", chave, true);
}
// False covers both an inactive service and a refusal by the operation itself.
bool TImportaPedidoWebService::AtualizaStatusPedido(const TChavePedido& chave) {
    return ChamaPedido<bool>("FAtualizaStatusPedido", chave, false, false,
                             [](const plat::soap::XmlNode& r) { return rpc::ReturnBoolean(r); });
}
std::string TImportaPedidoWebService::RetornaColConvenios(const TChavePedido& chave) {
    return Texto("FRetornaColConvenios", chave, true);
}
std::string TImportaPedidoWebService::RetornaColFinanciamentos(const TChavePedido& chave) {
    return Texto("FRetornaColFinancimentos", chave, true);
}

// Goes straight to the stock service, without the activity check that order calls make.
double TBuscaEstoqueWebService::BuscaEstoque(const std::string& codEmpresa, const std::string& codProd,
                                             const std::string& grade) {
    plat::soap::SoapClient cliente(uClassWebServiceEstoque::ConfiguracaoWSImportaCadastroPAF(Params().BuscarEstoqueWS));
    return uClassWebServiceEstoque::GetIWSImportaCadastroPAF(cliente)->BuscaEstoque(codEmpresa, codProd, grade);
}

TImportacaoPedidoWeb::TImportacaoPedidoWeb(IPdvPedidoWeb& pdv)
    : pdv_(pdv), cliente_(std::make_unique<plat::soap::SoapClient>()) {}
TImportacaoPedidoWeb::~TImportacaoPedidoWeb() = default;

TImportacaoPedidoWeb* TImportacaoPedidoWeb::Instancia() { return g_holder.get(); }

TImportacaoPedidoWeb& TImportacaoPedidoWeb::Cria(IPdvPedidoWeb& pdv) {
    // The new object is built before the old one is destroyed, so the two briefly coexist.
    g_holder.reset(new TImportacaoPedidoWeb(pdv));
    return *g_holder;
}

void TImportacaoPedidoWeb::Libera() { g_holder.reset(); }

// Success is judged by the lookup after saving, not by the service's answer: if that lookup gives
// back the same code, the result is true even when the service returned no customer. Exceptions
// are logged and become false.
bool ImportaClienteWeb(const std::string& codCliente) {
    TImportacaoPedidoWeb* h = TImportacaoPedidoWeb::Instancia();
    if (!h || !h->Habilitado) return false;
    try {
        // Starts from the client's current settings so that only the login and address change and
        // the rest is kept.
        plat::soap::SoapSettings s = h->Cliente().Settings();
        s.userName = Params().UsuarioProxyWSJava;
        s.password = Params().SenhaProxyWSJava;
        s.wsdlLocation = Params().BuscarDavWSJava;
        h->Cliente().Configure(s);
        auto porta = GetImportaPedidoJavaWebserviceFacade(h->Cliente());
        auto cliente = porta->buscaDadosCliente(codCliente);
        if (cliente) h->Pdv().GravaCliente(*cliente);
        std::string encontrado;
        h->Pdv().RetornaCodigo(codCliente, "CODCLIENTE", encontrado, "CODCLIENTE", "CLIENTE");
        if (encontrado == codCliente) return true;
        plat::DailyLog::Instance().Info("TImportacaoPedidoWeb", "Cliente " + codCliente + " não encontrado no serviço de integração.");
        return false;
    } catch (const std::exception& e) {
        plat::DailyLog::Instance().Error("TImportacaoPedidoWeb",
                                         "Falha ao importar o cliente " + codCliente + ": " + e.what());
        return false;
    }
}

// Null means there is no shared object, while an empty list means the order used no credits. Null
// entries are skipped, so the list can be shorter than the source.
std::unique_ptr<TColCreditos> RetornaCreditosPedidoWeb(const dadosPedidoJavaImportacaoECF& pedido) {
    TImportacaoPedidoWeb* h = TImportacaoPedidoWeb::Instancia();
    if (!h) return nullptr;
    auto lista = std::make_unique<TColCreditos>();
    if (!pedido.creditosUtilizadosNoPedido) return lista;
    for (const auto& e : pedido.creditosUtilizadosNoPedido->creditos) {
        if (!e) continue;
        auto c = std::make_unique<TCredito>();
        // Translates the branch code received into the local company code, written directly into
        // the record.
        h->Pdv().RetornaCodigo(e->codFilial, "COD_FILIAL_JAVA", c->CodEmpresa, "CODEMPRESA", "FILIAIS");
        c->TipoDocumento = "99";
        c->Documento = e->codigo;
        c->CodCliente = e->codCliente;
        c->TipoRegistro = "C";
        c->TipoDocumentoBaixa = "56";
        c->DocumentoBaixa = h->Pdv().NumeroPdv() + h->Pdv().NumeroCupom();
        // "yyyy-mm-dd..." read as day/month/year; the current moment when it is not a date.
        const std::string& d = e->dataCredito;
        TDateTime data;
        // The length test comes first because it protects the indexing and substr calls.
        // "2024-03-15T10:00" gives 2024, 3 and 15 and drops the time; "15/03/2024" fails the dash
        // test and takes the current moment.
        if (!(d.size() >= 10 && d[4] == '-' && d[7] == '-' &&
              plat::TryEncodeDate(plat::StrToIntDef(d.substr(0, 4), 0), plat::StrToIntDef(d.substr(5, 2), 0),
                                  plat::StrToIntDef(d.substr(8, 2), 0), data)))
            data = plat::Now();
        c->DataMovimento = data;
        c->ValorDocumento = e->valorCredito;
        c->ValorAproveitado = e->valorUtilizado;
        c->ValorUsado = e->valorUtilizadoNoPedido;
        lista->Add(std::move(c));
    }
    return lista;
}
