#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/soap/soapclient.h"
#include "platform/soaprpc/soaprpc.h"
#include "pos-model/paramsecf.h"
#include "standin/importacadastro.h"
#include "standin/pdvservicos.h"
#include "standin/standin.h"
#include "sync-host/services/servicospdv.h"
#include "bindings/sync/importapedidojava.h"

namespace {

class ServicosPdv : public ::testing::Test {
protected:
    standin::PdvServicos servicos{"pdvuser", "s3cr3t"};
    TChavePedido chave{"001", "000123", "P"};
    void SetUp() override {
        servicos.Start();
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        ParamsEcf()->BuscarPedidoWS = servicos.PedidoWsdl();
        ParamsEcf()->UsuarioProxyWSPedido = "pdvuser";
        ParamsEcf()->SenhaProxyWSPedido = "s3cr3t";
    }
    void TearDown() override {
        DefineParamsEcf(nullptr);
        TImportaPedidoWebService::TempoLimiteMs = 120000;
        TImportaPedidoWebService::TempoRecebimentoMs = 60000;
    }
};

struct PdvFalso : IPdvPedidoWeb {
    std::map<std::string, std::string> clientes;
    std::map<std::string, std::string> filiais{{"17", "001"}};
    void GravaCliente(const dadosClienteJavaImportacaoECF& c) override { clientes[c.codigo] = c.codigo; }
    bool RetornaCodigo(const std::string& valor, const std::string& campo, std::string& resultado, const std::string&,
                       const std::string& tabela) override {
        const auto& m = tabela == "CLIENTE" ? clientes : filiais;
        (void)campo;
        auto it = m.find(valor);
        resultado = it == m.end() ? "" : it->second;
        return it != m.end();
    }
    std::string NumeroPdv() override { return "003"; }
    std::string NumeroCupom() override { return "000456"; }
};

} // namespace

TEST_F(ServicosPdv, AnInactiveOrderServiceAnswersNothingAndIsNeverAskedTheOperation) {
    servicos.Ativo(false);
    EXPECT_EQ(TImportaPedidoWebService::RetornaPedido(chave), "");
    EXPECT_EQ(TImportaPedidoWebService::RetornaColConvenios(chave), "");
    EXPECT_FALSE(TImportaPedidoWebService::AtualizaStatusPedido(chave));
    for (const auto& c : servicos.Chamadas()) EXPECT_EQ(c.operacao, "FVerificaAtividade");
    EXPECT_EQ(servicos.Chamadas().size(), 3u);
}

TEST_F(ServicosPdv, TheOrderIsAskedWithTheTypedKeyTheActionAndTheSettingsUser) {
    servicos.Resposta("FRetornaPedido", "xsd:string", "<pedido numero=\"123\">Ação</pedido>");
    servicos.Resposta("FAtualizaStatusPedido", "xsd:boolean", "true");
    EXPECT_EQ(TImportaPedidoWebService::RetornaPedido(chave), "<pedido numero=\"123\">Ação</pedido>");
    EXPECT_TRUE(TImportaPedidoWebService::AtualizaStatusPedido(chave));
    auto chamadas = servicos.Chamadas();
    ASSERT_EQ(chamadas.size(), 4u);
    const auto& c = chamadas[1];
    EXPECT_EQ(c.operacao, "FRetornaPedido");
    EXPECT_EQ(c.soapAction, "\"urn:wsPedidoIntf-IwsPedido#FRetornaPedido\"");
    EXPECT_EQ(c.usuario, "pdvuser");
    auto env = plat::soap::ParseXml(c.corpo);
    const auto& op = env.Child("Body")->children.front();
    const auto* k = op.Child("pChavePedido");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->Attr("type"), "ns2:TChavePedido");
    EXPECT_EQ(k->Child("CodPedido")->text, "000123");
    EXPECT_EQ(k->Child("CodEmpresa")->Attr("type"), "xsd:string");
    EXPECT_EQ(k->Child("TipoPedido")->text, "P");
    EXPECT_EQ(c.corpo.find("s3cr3t"), std::string::npos);
}

TEST_F(ServicosPdv, WrongCredentialsAndADelayPastTheReceiveTimeOutFail) {
    TImportaPedidoWebService::TempoRecebimentoMs = 100;
    servicos.Atraso("FRetornaPedidoItem", std::chrono::milliseconds(400));
    EXPECT_THROW(TImportaPedidoWebService::RetornaPedidoItem(chave), plat::soap::ETransportError);
    ParamsEcf()->SenhaProxyWSPedido = "errada";
    EXPECT_THROW(TImportaPedidoWebService::RetornaPedido(chave), plat::Exception);
}

TEST(TBuscaEstoqueWebService, StockIsARealFromTheStockServiceWithTheThreeTexts) {
    standin::ImportaCadastroStandIn estoque;
    estoque.Start();
    estoque.SetEstoque(7.25);
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    ParamsEcf()->BuscarEstoqueWS = estoque.WsdlUrl();
    EXPECT_DOUBLE_EQ(TBuscaEstoqueWebService::BuscaEstoque("001", "000007", "0000"), 7.25);
    auto r = estoque.Requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Param("PCodProd"), "000007");
    EXPECT_EQ(r[0].Param("PGrade"), "0000");
    DefineParamsEcf(nullptr);
}

TEST(SoapRpc, MultiRefAnswersAreReadThroughTheirReferences) {
    plat::soap::XmlNode r("FRetornaPedidoResponse");
    auto& ret = r.Add("return");
    ret.attributes.push_back({"href", "#1"});
    auto& m = r.Add("multiRef", "texto");
    m.attributes.push_back({"id", "1"});
    EXPECT_EQ(plat::soap::rpc::ReturnText(plat::soap::rpc::ResolveRefs(r, r.children)), "texto");
}

TEST(ImportaClienteWeb, FalseWithoutHolderOrCustomerTrueOnceStored) {
    standin::StandIn integracao;
    integracao.Start();
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    ParamsEcf()->BuscarDavWSJava = integracao.WsdlUrl();
    TImportacaoPedidoWeb::Libera();
    EXPECT_FALSE(ImportaClienteWeb("000123"));
    PdvFalso pdv;
    TImportacaoPedidoWeb& h = TImportacaoPedidoWeb::Cria(pdv);
    EXPECT_FALSE(ImportaClienteWeb("000123"));  // not enabled
    h.Habilitado = true;
    integracao.SetAnswer("buscaDadosCliente", "");
    EXPECT_FALSE(ImportaClienteWeb("000123"));
    integracao.SetAnswer("buscaDadosCliente", "<return><codigo>000123</codigo><nome>MARIA</nome></return>");
    EXPECT_TRUE(ImportaClienteWeb("000123"));
    EXPECT_EQ(pdv.clientes.count("000123"), 1u);
    integracao.SetAnswer("buscaDadosCliente", "");
    EXPECT_TRUE(ImportaClienteWeb("000123"));  // stored by the earlier call
    TImportacaoPedidoWeb::Libera();
    DefineParamsEcf(nullptr);
}

TEST(RetornaCreditosPedidoWeb, CreditEntriesBecomeCreditsOnlyWithTheHolder) {
    dadosPedidoJavaImportacaoECF pedido;
    pedido.creditosUtilizadosNoPedido = std::make_unique<arrayDadosCreditoJavaSincronizacaoECF>();
    auto e = std::make_unique<dadosCreditoJavaSincronizacaoECF>();
    e->codFilial = "17";
    e->codigo = "CR-9";
    e->codCliente = "000123";
    e->dataCredito = "2026-03-15T10:20:00";
    e->valorCredito = 50;
    e->valorUtilizado = 20;
    e->valorUtilizadoNoPedido = 10;
    pedido.creditosUtilizadosNoPedido->creditos.push_back(std::move(e));
    TImportacaoPedidoWeb::Libera();
    EXPECT_EQ(RetornaCreditosPedidoWeb(pedido), nullptr);
    PdvFalso pdv;
    TImportacaoPedidoWeb::Cria(pdv);
    auto lista = RetornaCreditosPedidoWeb(pedido);
    ASSERT_EQ(lista->Count(), 1);
    const TCredito& c = (*lista)[0];
    EXPECT_EQ(c.CodEmpresa, "001");
    EXPECT_EQ(c.TipoDocumento, "99");
    EXPECT_EQ(c.Documento, "CR-9");
    EXPECT_EQ(c.CodCliente, "000123");
    EXPECT_EQ(c.TipoRegistro, "C");
    EXPECT_EQ(c.TipoDocumentoBaixa, "56");
    EXPECT_EQ(c.DocumentoBaixa, "003000456");
    EXPECT_EQ(c.DataMovimento, plat::EncodeDate(2026, 3, 15));
    EXPECT_EQ(c.ValorDocumento, 50);
    EXPECT_EQ(c.ValorAproveitado, 20);
    EXPECT_EQ(c.ValorUsado, 10);
    TImportacaoPedidoWeb::Libera();
}
