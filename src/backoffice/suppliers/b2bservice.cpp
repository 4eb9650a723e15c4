/*
 * Registers the distributor's SOAP service with the platform's SOAP layer: first the port with its
 * operations, then each record type under the same namespace. The WS_IMPLEMENT lines pair one by
 * one with the WS_RECORD lines of the header. RegistraServiceSoap is the one entry point, and its
 * work runs once per process even when several threads call it together.
 */
#include "backoffice/suppliers/b2bservice.h"

#include <mutex>

namespace b2bservice {

const char* const kNamespace = "http://tempuri.org/";

// The base named here repeats the one in the header's WS_RECORD, so the two lists change together.
// EstoqueB2B alone passes a schema name that differs from its class.
WS_IMPLEMENT(Pedido, plat::soap::TRemotable)
WS_IMPLEMENT(Endereco, plat::soap::TRemotable)
WS_IMPLEMENT(CondPgto, plat::soap::TRemotable)
WS_IMPLEMENT(Login, plat::soap::TRemotable)
WS_IMPLEMENT(Mercadoria, plat::soap::TRemotable)
WS_IMPLEMENT_NAMED(EstoqueB2B, plat::soap::TRemotable, "Estoque")
WS_IMPLEMENT(titulosBoleto, plat::soap::TRemotable)
WS_IMPLEMENT(Parceiros, plat::soap::TRemotable)
WS_IMPLEMENT(MercadoriaInformacoes, plat::soap::TRemotable)
WS_IMPLEMENT(DANFENotaFiscal, plat::soap::TRemotable)
WS_IMPLEMENT(MercadoriaGet, plat::soap::TRemotable)
WS_IMPLEMENT(trackingData, plat::soap::TRemotable)
WS_IMPLEMENT(RetornoToken, plat::soap::TRemotable)
WS_IMPLEMENT(Retorno, RetornoToken)
WS_IMPLEMENT(RetornoTraking, RetornoToken)

void RegistraServiceSoap() {
    // call_once holds concurrent callers until the first has finished, so nobody returns with the
    // registration half done. If the lambda throws, the flag stays unset and the next call tries
    // again.
    static std::once_flag feito;
    std::call_once(feito, [] {
        static const plat::soap::InterfaceInfo info = [] {
            plat::soap::InterfaceInfo i;
            i.name = "ServiceSoap";
            i.xmlNamespace = kNamespace;
            i.encoding = "utf-8";
            i.actionSeparator = "";
            // Shared by consultarPreco and consultarEstoque. cadastrarPedido spells the branches
            // FilialDeExpedicao and FilialDeFaturamento, so it needs a list of its own.
            const std::vector<std::string> consulta{"chpac", "cnpj", "email", "CondicaoPagamento", "FilialExpedicao",
                                                    "FilialFaturamento", "token", "produtos"};
            // Operation, parameter names in call order, result type. The compiler doesn't compare
            // these strings with ServiceSoap, so a changed signature must be changed here too, odd
            // spellings such as trankingPedido included.
            i.operations = {
                {"RecuperarChaveAcesso", {"cnpj", "token"}, "Retorno"},
                {"recuperaToken", {"cnpj", "email", "token"}, "xsd:string"},
                {"logarUsuario", {"chpac", "cnpj", "email", "token"}, "Retorno"},
                {"cadastrarCliente",
                 {"chpac", "cnpj", "email", "nome", "cep", "logradouro", "numero", "complemento", "bairro", "cidade",
                  "estado", "telefone", "token"},
                 "Retorno"},
                {"consultarPreco", consulta, "Retorno"},
                {"consultarEstoque", consulta, "Retorno"},
                {"trankingPedido", {"chpac", "cnpj", "email", "pedidoId", "token"}, "RetornoTraking"},
                {"consultaBoletosPendente", {"chpac", "cnpj", "email", "token"}, "Retorno"},
                {"cadastrarPedido",
                 {"chpac", "cnpj", "email", "CondicaoPagamento", "FilialDeExpedicao", "FilialDeFaturamento", "token",
                  "produtos"},
                 "Retorno"},
                {"consultaParceiros", {"token"}, "Retorno"},
                {"validaExisteChaveParceiro", {"token", "CHVPACBTB"}, "Retorno"},
                {"cadastrarParceiro",
                 {"DESPACBTB", "CODCNLVNDINI", "CODITLCMCVTL", "PERCALCMS", "PERCALCMSCLINVO", "chaveacesso", "token"},
                 "Retorno"},
                {"atualizarParceiro", {"CODPACBTB", "chaveacesso", "token"}, "Retorno"},
                {"consultarInfoMercadoriasPorCodigo", {"chpac", "cnpj", "token", "Mercadorias"}, "Retorno"},
                {"consultarInfoMercadoriasPorEAN", {"chpac", "cnpj", "token", "Mercadorias"}, "Retorno"},
                {"consultarDANFENotaFiscal", {"chpac", "cnpj", "token", "Pedidos"}, "Retorno"},
            };
            return i;
        }();
        plat::soap::RegisterInterface(info);
        // All fifteen records of the header; a new one needs its field list, WS_RECORD,
        // WS_IMPLEMENT and an entry here.
        for (const plat::soap::TypeInfo* t :
             {&RetornoToken::StaticTypeInfo(), &Retorno::StaticTypeInfo(), &RetornoTraking::StaticTypeInfo(),
              &Pedido::StaticTypeInfo(), &Endereco::StaticTypeInfo(), &CondPgto::StaticTypeInfo(),
              &Login::StaticTypeInfo(), &Mercadoria::StaticTypeInfo(), &EstoqueB2B::StaticTypeInfo(),
              &titulosBoleto::StaticTypeInfo(), &Parceiros::StaticTypeInfo(), &MercadoriaInformacoes::StaticTypeInfo(),
              &DANFENotaFiscal::StaticTypeInfo(), &MercadoriaGet::StaticTypeInfo(), &trackingData::StaticTypeInfo()})
            plat::soap::RegisterType(*t, kNamespace);
    });
}

} // namespace b2bservice
