// The till's import of a web-edition order through the order service's stand-in: the header's
// refusals and freight rules, the status update, the order's credits and its agreement payments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "platform/base/exception.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "standin/pdvservicos.h"
#include "standin/pedidosweb.h"
#include "support/posdata.h"
#include "sync-host/services/servicospdv.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using mvtest::TTillFixture;

// Fixed answers for the till side of the order import. The lookup in RetornaCodigo fails and
// GravaCliente drops its data, so the tests that pass this object to TImportacaoPedidoWeb::Cria
// work with just the order they fill in by hand.
struct PdvDoTeste : IPdvPedidoWeb {
    void GravaCliente(const dadosClienteJavaImportacaoECF&) override {}
    bool RetornaCodigo(const std::string&, const std::string&, std::string&, const std::string&,
                       const std::string&) override {
        return false;
    }
    std::string NumeroPdv() override { return "003"; }
    std::string NumeroCupom() override { return "000123"; }
};

class PedidoWeb : public ::testing::Test {
protected:
    // The parameters and the branch row go into the base before Dm() creates the module, which
    // loads its settings from there. The row ties company '01' to the web edition's branch '17': a
    // credit arriving with codFilial "17" is expected back with CodEmpresa "01".
    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, COD_FILIAL_JAVA) VALUES ('01', 'LOJA', '17')");
        servicos.Start();
    }
    // The module loads the settings from the base; the service's address and user come after.
    TDmFireBird& Dm() {
        // Creating the module first matters to the tests as well: switches such as
        // ImportaPedVlrLiquido or UsaSistemaWeb are set after Dm() returns, so that the load
        // cannot replace them.
        TDmFireBird& dm = till.CriaDm();
        till.Params->BuscarPedidoWS = servicos.PedidoWsdl();
        till.Params->UsuarioProxyWSPedido = "pdvuser";
        till.Params->SenhaProxyWSPedido = "s3cr3t";
        return dm;
    }
    // The holder made by Cria is reached through static calls and is not a member of the fixture,
    // so it would outlive the test. Releasing it here keeps one test's PedidoAtual out of the
    // next; it also runs after tests that never created one.
    void TearDown() override { TImportacaoPedidoWeb::Libera(); }

    // Returns the first column of the first row as text, read over a connection of its own. No row
    // and a null value both give an empty string, so a caller cannot tell them apart.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // Prepares the reply for the order header. A test passes the fields it cares about and
    // PedidoXml builds the rest; the reply stays in force for repeated calls until another
    // Resposta for the same operation replaces it.
    void Pedido(const standin::Valores& valores) {
        servicos.Resposta("FRetornaPedido", "xsd:string", standin::PedidoXml(valores));
    }
    // Copies the texts in the order shown. The list under it grows during the whole test, so a
    // later check either clears it first or counts the earlier messages in.
    std::vector<std::string> Mostradas() {
        std::vector<std::string> r;
        for (const auto& m : till.Mensagens->shown) r.push_back(m.text);
        return r;
    }

    TTillFixture till;
    // Declared with the credentials that Dm() writes to the settings; change both together.
    standin::PdvServicos servicos{"pdvuser", "s3cr3t"};
    TChavePedido chave{"001", "00000123", "P"};
};

// Both calls get the same prepared order and both return null: the second argument decides whether
// the refusal is shown, not whether it happens.
TEST_F(PedidoWeb, AnUnbilledOrderIsRefusedAndTheRefusalShownOnlyWhenAsked) {
    Pedido({{"Faturado", "N"}});
    TDmFireBird& dm = Dm();
    till.Params->ImportaSomentePedidoFaturado = true;  // the switch's default
    EXPECT_EQ(dm.BuscaPedidoWebService(chave, false), nullptr);
    EXPECT_TRUE(Mostradas().empty());
    EXPECT_EQ(dm.BuscaPedidoWebService(chave, true), nullptr);
    EXPECT_EQ(Mostradas(), std::vector<std::string>{"O pedido não está faturado."});
}

TEST_F(PedidoWeb, RefusalsOfTheHeader) {
    struct Caso {
        standin::Valores valores;
        const char* mensagem;
    };
    // Each case changes just the fields that trigger its refusal, and the whole message is
    // compared. The second one depends on the PARAPDV row inserted below, which turns the delivery
    // check on.
    const Caso casos[] = {
        {{{"CodPedidoVenda", "777"}},
         "O pedido informado é apenas de controle interno do sistema para a troca de mercadorias."},
        {{{"StatusPedido", "01"}, {"Conferido", "N"}},
         "Pedido não pode ser importado pois o mesmo não passou pelo controle de entregas ou não foi conferido."},
    };
    // Inserted before Dm(), since the module reads its settings from the base when it is created.
    till.Executa("INSERT INTO PARAPDV (CODEMPRESA, USACONFCEGAPDV) VALUES ('01', 'S')");
    TDmFireBird& dm = Dm();
    for (const Caso& c : casos) {
        // Without this the second case would find two messages and the comparison with a
        // one-element list would fail.
        till.Mensagens->shown.clear();
        Pedido(c.valores);
        EXPECT_EQ(dm.BuscaPedidoWebService(chave, true), nullptr);
        EXPECT_EQ(Mostradas(), std::vector<std::string>{c.mensagem});
    }
    // Delivered (status "10") imports though not checked.
    Pedido({{"StatusPedido", "10"}, {"Conferido", "N"}});
    // Same "N" in Conferido as the refused case above; the status alone makes the difference.
    EXPECT_NE(dm.BuscaPedidoWebService(chave, true), nullptr);
    servicos.Resposta("FRetornaPedido", "xsd:string", "");
    till.Mensagens->shown.clear();
    EXPECT_EQ(dm.BuscaPedidoWebService(chave, true), nullptr);
    EXPECT_EQ(Mostradas(), std::vector<std::string>{"Não foi possível encontrar o pedido!"});
}

TEST_F(PedidoWeb, FreightAndSurchargeByTheNetValueSwitch) {
    struct Caso {
        bool liquido;
        const char* tipoFrete;
        double acrescimo, frete, desconto;
    };
    // The reply has freight 15, surcharge 5 and discount 3. With the switch off, type "2" adds the
    // freight to the surcharge (5 + 15 = 20) and keeps the discount, while type "1" ignores the
    // freight (5, 0, 3). With the switch on, the order's own surcharge and discount are dropped,
    // leaving 15 for type "2" and 0 for type "1".
    const Caso casos[] = {{false, "2", 20, 15, 3}, {true, "2", 15, 15, 0}, {false, "1", 5, 0, 3}, {true, "1", 0, 0, 0}};
    TDmFireBird& dm = Dm();
    for (const Caso& c : casos) {
        till.Params->ImportaPedVlrLiquido = c.liquido;
        Pedido({{"TipoFrete", c.tipoFrete}, {"Frete", "15"}, {"Acrescimo", "5"}, {"DescontoValor", "3"},
                {"Vlrdinheiro", "97,5"}});
        auto p = dm.BuscaPedidoWebService(chave, true);
        // An ASSERT leaves the whole test, so the remaining cases do not run after a null; the
        // EXPECT lines below it go on and print the switch and freight type to tell which case
        // failed.
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->Acrescimo, c.acrescimo) << c.liquido << c.tipoFrete;
        EXPECT_DOUBLE_EQ(p->Frete, c.frete) << c.liquido << c.tipoFrete;
        EXPECT_DOUBLE_EQ(p->DescontoVlr, c.desconto) << c.liquido << c.tipoFrete;
        // The amount travels as "97,5": numbers in the reply use a decimal comma.
        EXPECT_DOUBLE_EQ(p->EnceFat->VlrDinheiro, 97.5);
        EXPECT_EQ(p->CodPedido, "00000123");
    }
    EXPECT_TRUE(Mostradas().empty());
}

TEST_F(PedidoWeb, ItemsEndAtTheFirstProductNotFoundAndSerialsSellOne) {
    till.Controle->DocumentoEletronico = true;
    // Product 000003 is left out on purpose, while 000004 and 000005 exist. They could be sold, so
    // their absence from the result shows that reading stops at the gap and does not skip over it.
    for (const char* cod : {"000001", "000002", "000004", "000005"})
        till.Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, "
                                 "GRADE, CONTROLESERIE) VALUES ('") + cod + "', 'PRODUTO', 'S', 'R', 10, 'UN', 2, 'S')");
    servicos.Resposta("FRetornaPedidoItem", "xsd:string",
                      standin::ListaItemXml({{{"CodProd", "000001"}, {"Quantidade", "3"}, {"Serie", "SN1"}},
                                             {{"CodProd", "000002"}, {"Quantidade", "2"}, {"DescontoVlr", "1,5"}},
                                             {{"CodProd", "000003"}},
                                             {{"CodProd", "000004"}},
                                             {{"CodProd", "000005"}}}));
    TDmFireBird& dm = Dm();
    till.Params->UsaSistemaWeb = true;  // serials travel with the items
    auto itens = dm.BuscaItensPedidoWebService(chave);
    ASSERT_NE(itens, nullptr);
    ASSERT_EQ(itens->Count(), 2);
    // The item came with quantity 3 and serial SN1; one serial identifies one piece, so the
    // quantity becomes 1. The second item's product is also serial-controlled, but it brought no
    // serial and keeps its 2.
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->Quantidade, 1);
    ASSERT_EQ(itens->GetItem(0)->Seriais->Count(), 1);
    EXPECT_EQ(itens->GetItem(0)->Seriais->GetItem(0)->GetNumero(), "SN1");
    EXPECT_DOUBLE_EQ(itens->GetItem(1)->Quantidade, 2);
    EXPECT_DOUBLE_EQ(itens->GetItem(1)->DescontoVlr, 1.5);
    EXPECT_TRUE(Mostradas().empty());
    // A document without the item list gives null. That differs from a list whose reading stopped
    // at an item, which is returned with what was read, possibly nothing.
    servicos.Resposta("FRetornaPedidoItem", "xsd:string", "<?xml version=\"1.0\"?><Pedido/>");
    EXPECT_EQ(dm.BuscaItensPedidoWebService(chave), nullptr);
}

TEST_F(PedidoWeb, ItemsTakeTheOrdersUnitWebStockAndTheClosingsCfop) {
    till.Controle->DocumentoEletronico = true;
    // The product sells by 'UN'; the PRODUNID row below adds 'CX' with multiplier 12. The first
    // item asks for CX and must take factor and operation from that row.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE, CONTROLESERIE) "
                 "VALUES ('000001', 'PRODUTO', 'S', 'R', 10, 'UN', 2, 'N')");
    till.Executa("INSERT INTO PRODUNID (CODPROD, UNIDADE, MULTDIVIDE, FATORCONVERSAO, CODEMPRESA) VALUES ('000001', "
                 "'CX', 'M', 12, '')");
    servicos.Resposta("FRetornaPedidoItem", "xsd:string",
                      standin::ListaItemXml({{{"UnidadeSaida", "CX"}, {"Estoque", "7,5"}, {"PrecoUnit", "10"},
                                              {"DescontoVlr", "2"}, {"AcrescimoVlr", "0,5"}},
                                             {{"Estoque", "muito"}}}));
    TEncerramento encerramento;
    encerramento.TipoOperacao = std::make_unique<TTipoOperacao>();
    encerramento.TipoOperacao->NOP = "51025405";
    // The device holds a plain pointer to a local object, and the till outlives the test body. The
    // pointer is therefore cleared right after the call, ahead of the ASSERT lines that could
    // leave the test early.
    till.Dispositivo->Encerramento = &encerramento;
    TDmFireBird& dm = Dm();
    auto itens = dm.BuscaItensPedidoWebService(chave);
    till.Dispositivo->Encerramento = nullptr;
    ASSERT_NE(itens, nullptr);
    ASSERT_EQ(itens->Count(), 2);
    // Refers into the list held by itens, so it must not be used once itens is assigned again
    // further down.
    const classProduto::TProduto& caixa = *itens->GetItem(0);
    EXPECT_EQ(caixa.UnidadeSaida, "CX");
    EXPECT_DOUBLE_EQ(caixa.FatorConvBaixa, 12);
    EXPECT_EQ(caixa.MultDivBaixa, "M");
    EXPECT_DOUBLE_EQ(caixa.EstoqueWeb, 7.5);
    // Price 10 less discount 2 plus surcharge 0.5 gives 8.5.
    EXPECT_DOUBLE_EQ(caixa.PrecoLiquido, 8.5);
    // The first four digits of the closing's NOP "51025405".
    EXPECT_EQ(caixa.Cfop, "5102");
    EXPECT_EQ(itens->GetItem(1)->UnidadeSaida, "UN");
    // The stock text "muito" is not a number; it counts as 0 and the item stays in the list, with
    // no message.
    EXPECT_DOUBLE_EQ(itens->GetItem(1)->EstoqueWeb, 0);
    EXPECT_TRUE(Mostradas().empty());

    // The order's own rates: one the printer does not know stops the list there.
    till.Params->UsarIcmsPedido = "S";
    // The unknown rate sits on the first of two items, so the list comes back empty but not null,
    // and the second item is not reached.
    servicos.Resposta("FRetornaPedidoItem", "xsd:string", standin::ListaItemXml({{{"AliqIcm", "33"}}, {}}));
    itens = dm.BuscaItensPedidoWebService(chave);
    ASSERT_NE(itens, nullptr);
    EXPECT_EQ(itens->Count(), 0);
    ASSERT_EQ(Mostradas().size(), 1u);
    // rfind with position 0 tests for a prefix. The text between the rate and the ending is left
    // open, and the actual message is printed on failure.
    EXPECT_EQ(Mostradas()[0].rfind("Alíquota 33-", 0), 0u) << Mostradas()[0];
    EXPECT_NE(Mostradas()[0].find("  não Cadastrada!!!"), std::string::npos);
}

TEST_F(PedidoWeb, TheStatusUpdateIsTheServicesAnswer) {
    TDmFireBird& dm = Dm();
    // No answer has been prepared yet, and the update reports false. Once the service answers
    // "true" the same call with the same key succeeds, so the result is the service's and not a
    // fixed one.
    EXPECT_FALSE(dm.ImportaPedidoWebService(chave));
    servicos.Resposta("FAtualizaStatusPedido", "xsd:boolean", "true");
    EXPECT_TRUE(dm.ImportaPedidoWebService(chave));
}

TEST_F(PedidoWeb, OrderCreditsAreStoredAndTakenUpToTheOrdersCredit) {
    PdvDoTeste pdv;
    auto& holder = TImportacaoPedidoWeb::Cria(pdv);
    holder.PedidoAtual = std::make_unique<dadosPedidoJavaImportacaoECF>();
    holder.PedidoAtual->cabecalho = std::make_unique<dadosCabecalhoJavaImportacaoECF>();
    // The limit for the distribution below. GravaCreditosPedido receives just the credits and
    // takes this amount from the holder's current order.
    holder.PedidoAtual->cabecalho->vlrCredito = 90;
    arrayDadosCreditoJavaSincronizacaoECF creditos;
    for (auto [codigo, valor, usado] : {std::tuple{"C1", 100.0, 30.0}, std::tuple{"C2", 50.0, 0.0}}) {
        auto c = std::make_unique<dadosCreditoJavaSincronizacaoECF>();
        c->codigo = codigo;
        c->codCliente = "00000042";
        c->codFilial = "17";
        c->valorCredito = valor;
        c->valorUtilizado = usado;
        creditos.creditos.push_back(std::move(c));
    }
    TDmFireBird& dm = Dm();
    // The second round passes the same credits again. It must give the same amounts and leave two
    // rows in CREDITOS, so storing a credit twice does not duplicate it.
    for (int vez = 0; vez < 2; ++vez) {
        auto lista = dm.GravaCreditosPedido(&creditos);
        ASSERT_EQ(lista->Count(), 2);
        // C1 has 100 - 30 = 70 left and is used up; of the order's 90 that leaves 20, which C2
        // covers out of its 50.
        EXPECT_DOUBLE_EQ((*lista)[0].ValorUsado, 70);
        EXPECT_DOUBLE_EQ((*lista)[1].ValorUsado, 20);
        EXPECT_EQ((*lista)[0].CodEmpresa, "01");
        EXPECT_EQ((*lista)[0].TipoDocumento, "99");
    }
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CREDITOS"), "2");
    // The stored amount is the 30 the web edition reported as used, not raised by the 70 taken for
    // this order. The cast to integer keeps the text comparison free of decimal places.
    EXPECT_EQ(Um("SELECT CAST(VALORAPROVEITADO AS INTEGER) FROM CREDITOS WHERE DOCUMENTO = 'C1'"), "30");

    // A pending coupon that used no credit keeps them; one that used credit removes them.
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, SINCRONIZADO, CODCLIENTE, VLRCREDITO) VALUES "
                 "('01', '0003', '000001', '0001', 'N', '00000042', 0)");
    EXPECT_FALSE(dm.ExcluiCreditosComVendaPendente("00000042"));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CREDITOS"), "2");
    till.Executa("UPDATE ENCERRA SET VLRCREDITO = 10");
    // Removal goes by customer and not by amount: a coupon that used 10 clears both credits of
    // 00000042. The result tells whether anything was removed.
    EXPECT_TRUE(dm.ExcluiCreditosComVendaPendente("00000042"));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CREDITOS"), "0");
}

TEST_F(PedidoWeb, AgreementPaymentsAreNumberedByPdvAndCoupon) {
    till.Params->Pdv = "01";
    till.Dispositivo->NumeroCupom = "000123";
    servicos.Resposta("FRetornaColConvenios", "xsd:string",
                      standin::ConveniosXml({{{"valor", "10,5"}}, {}, {{"ConvenioDebito", "s"}}}));
    TDmFireBird& dm = Dm();
    auto lista = dm.PopulaXmlConvenio(chave);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 3);
    // The first payment's number is Pdv "01" followed by coupon "000123". The following ones carry
    // their index in front, 1 and then 2, which keeps the numbers of one coupon distinct.
    EXPECT_EQ(lista->GetItem(0)->DocumentoBase, "01000123");
    EXPECT_EQ(lista->GetItem(1)->DocumentoBase, "101000123");
    EXPECT_EQ(lista->GetItem(2)->DocumentoBase, "201000123");
    EXPECT_DOUBLE_EQ(lista->GetItem(0)->ValorTotal, 10.5);
    // The reply held a lowercase "s", which does not mark the payment as debit.
    EXPECT_FALSE(lista->GetItem(2)->CartaoDebito);
    EXPECT_EQ(lista->GetItem(0)->CondPag->GetPrazo(1), 30);
    EXPECT_TRUE(Mostradas().empty());

    // A decimal point where the settings expect a comma stops the reading; what was read stays.
    servicos.Resposta("FRetornaColConvenios", "xsd:string",
                      standin::ConveniosXml({{}, {{"PERCENT1", "12.5"}}, {}}));
    // The second of three payments holds "12.5". The first is kept, the third is not reached, and
    // the caller gets a short list together with a message, not null.
    lista = dm.PopulaXmlConvenio(chave);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->Count(), 1);
    ASSERT_EQ(Mostradas().size(), 1u);
    EXPECT_EQ(Mostradas()[0].rfind("Não foi possível popular o XML do Convênio. Motivo: ", 0), 0u);

    servicos.Resposta("FRetornaColConvenios", "xsd:string", "<?xml version=\"1.0\"?><outro/>");
    EXPECT_EQ(dm.PopulaXmlConvenio(chave), nullptr);
}

TEST_F(PedidoWeb, FinancingsOfAnOrderWithTheirPlansAndTheChosenOne) {
    // Hides the fixture's key, which has "001" in first place.
    const TChavePedido chave{"01", "00000123", "P"};
    servicos.Resposta("FRetornaColFinancimentos", "xsd:string",
                      standin::FinanciamentosXml({{{"Coeficientemais30", "0,0345"}}, {{"VlrFinanc", "250,5"}}}));
    TDmFireBird& dm = Dm();
    auto lista = dm.PopulaXmlFinanciamento(chave);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 2);
    // Belongs to lista and is valid until lista is assigned again below.
    const classFinanciamento::TFinanciamento& f = *lista->GetItem(0);
    EXPECT_EQ(f.CodFinanceira, "001");
    EXPECT_DOUBLE_EQ(f.LimiteAjusteParcela, 0.5);
    EXPECT_EQ(f.Carencia, 30);
    ASSERT_EQ(f.Planos->Count(), 2);
    EXPECT_EQ(f.Planos->GetItem(1)->CodPlano, "002");
    EXPECT_EQ(f.Planos->GetItem(0)->NumParc, 10);
    // MENOS15, MENOS10, MENOS5, 00, then every fifth step: MAIS30 is the tenth.
    EXPECT_DOUBLE_EQ(f.Planos->GetItem(0)->Coeficientes[9], 0.0345);
    // Plano is the chosen plan among those in Planos, here the one with code "002". The null check
    // has to stop the test, since the next line reads through the pointer.
    ASSERT_NE(f.Plano, nullptr);
    EXPECT_EQ(f.Plano->CodPlano, "002");
    EXPECT_DOUBLE_EQ(f.VlrFinanc, 1000);
    EXPECT_DOUBLE_EQ(f.VlrParcela, 110);
    EXPECT_EQ(f.CompCodDocto, "A1");
    EXPECT_DOUBLE_EQ(lista->GetItem(1)->VlrFinanc, 250.5);
    EXPECT_TRUE(Mostradas().empty());

    // A decimal point stops the reading with the message; what was read stays.
    servicos.Resposta("FRetornaColFinancimentos", "xsd:string",
                      standin::FinanciamentosXml({{}, {{"Mensalidade", "110.5"}}}));
    lista = dm.PopulaXmlFinanciamento(chave);
    ASSERT_NE(lista, nullptr);
    // The bad number is in the second financing, so just the first one remains.
    EXPECT_EQ(lista->Count(), 1);
    ASSERT_EQ(Mostradas().size(), 1u);
    EXPECT_EQ(Mostradas()[0].rfind("Não foi possível popular o XML do Financiamento. Motivo: ", 0), 0u);

    // Without the root: nothing, and no message.
    servicos.Resposta("FRetornaColFinancimentos", "xsd:string", "<?xml version=\"1.0\"?><outro/>");
    EXPECT_EQ(dm.PopulaXmlFinanciamento(chave), nullptr);
    // Still the one message from the decimal point above; the missing root added none.
    EXPECT_EQ(Mostradas().size(), 1u);
}

TEST_F(PedidoWeb, AnImportedOrdersAgreementsBecomeTheClosingsList) {
    till.Params->Pdv = "01";
    till.Dispositivo->NumeroCupom = "000123";
    servicos.Resposta("FRetornaColConvenios", "xsd:string", standin::ConveniosXml({{}, {}}));
    TDmFireBird& dm = Dm();
    TEncerramento encerramento;
    TPedido pedido;
    pedido.CodEmpresa = "01";
    pedido.TipoPedido = "P";
    pedido.Codigo = "123";
    dm.CarregaConveniosPedido(encerramento, pedido);
    // The list is created by the call and handed to the closing, with the same numbering as
    // PopulaXmlConvenio gives: index 1 in front for the second payment.
    ASSERT_NE(encerramento.Convenios, nullptr);
    EXPECT_EQ(encerramento.Convenios->Count(), 2);
    EXPECT_EQ(encerramento.Convenios->GetItem(1)->DocumentoBase, "101000123");
}

// An order of the order web service paid partly by conventions: the amounts come from the record
// the order brought, the convention payments from the web edition under the order's own code.
TEST_F(PedidoWeb, AWebOrdersConventionPartIsFetchedUnderItsOrderCode) {
    till.Params->Pdv = "01";
    till.Dispositivo->NumeroCupom = "000123";
    servicos.Resposta("FRetornaColConvenios", "xsd:string", standin::ConveniosXml({{}, {}}));
    TDmFireBird& dm = Dm();
    // Set after Dm() so that loading the settings cannot undo it.
    till.Params->ImportaPedidoWS = true;
    till.Params->EncerramentoRapido = "N";
    TEncerramento encerramento;
    encerramento.Pedido->CodEmpresa = "01";
    encerramento.Pedido->TipoPedido = "P";
    encerramento.Pedido->CodPedido = "456";
    encerramento.Pedido->TotalPedido = 100;
    encerramento.Pedido->CodPrazo = "030";
    // Cash 70 and agreements 30 make up the order's total of 100. The amounts come from this
    // record, while the web edition supplies the individual agreement payments.
    encerramento.Pedido->EnceFat->VlrDinheiro = 70;
    encerramento.Pedido->EnceFat->VlrConvenio = 30;
    dm.CarregaPagamentosPedidoImportado(&encerramento);
    EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 70);
    EXPECT_DOUBLE_EQ(encerramento.VlrConvenio, 30);
    ASSERT_NE(encerramento.Convenios, nullptr);
    EXPECT_EQ(encerramento.Convenios->Count(), 2);
    // Guards the loop: if the operation were never called, the check inside would not run and the
    // test would pass without having proved anything.
    bool pedida = false;
    for (const auto& c : servicos.Chamadas())
        if (c.operacao == "FRetornaColConvenios") {
            pedida = true;
            // The order's code is "456"; the request must carry it padded with zeros to eight
            // digits.
            EXPECT_NE(c.corpo.find("00000456"), std::string::npos) << c.corpo;
        }
    EXPECT_TRUE(pedida);

    // Without a convention part the web edition is not asked.
    const auto antes = servicos.Chamadas().size();
    // A new closing, because the first one already holds two agreements. VlrConvenio is left
    // unset, which is what keeps the service from being called.
    TEncerramento semConvenio;
    semConvenio.Pedido->CodEmpresa = "01";
    semConvenio.Pedido->TipoPedido = "P";
    semConvenio.Pedido->CodPedido = "456";
    semConvenio.Pedido->EnceFat->VlrDinheiro = 100;
    dm.CarregaPagamentosPedidoImportado(&semConvenio);
    EXPECT_TRUE(!semConvenio.Convenios || semConvenio.Convenios->Count() == 0);
    // Compares the total number of calls, so a request for any other operation would fail here
    // too.
    EXPECT_EQ(servicos.Chamadas().size(), antes);
}

// With web DAVs the credits the web edition sent with the customer's order become the closing's;
// an order without a code takes none.
TEST_F(PedidoWeb, TheWebOrdersCreditsBecomeTheClosingsCredits) {
    PdvDoTeste pdv;
    auto& holder = TImportacaoPedidoWeb::Cria(pdv);
    holder.PedidoAtual = std::make_unique<dadosPedidoJavaImportacaoECF>();
    holder.PedidoAtual->creditosUtilizadosNoPedido = std::make_unique<arrayDadosCreditoJavaSincronizacaoECF>();
    auto c = std::make_unique<dadosCreditoJavaSincronizacaoECF>();
    c->codigo = "C1";
    c->codCliente = "00000042";
    c->valorCredito = 100;
    // The amount already settled for this order. It is taken over as ValorUsado as it stands,
    // unlike GravaCreditosPedido, which works the amounts out from what is left of each credit.
    c->valorUtilizadoNoPedido = 25;
    holder.PedidoAtual->creditosUtilizadosNoPedido->creditos.push_back(std::move(c));
    TDmFireBird& dm = Dm();
    till.Params->UtilizaDavJava = true;
    till.Params->EncerramentoRapido = "N";
    for (const char* codigo : {"00000456", ""}) {
        SCOPED_TRACE(codigo);
        // A fresh closing per round, so the credit of the first cannot show up in the second. The
        // holder keeps its credit through both, which leaves the order's code as the only
        // difference.
        TEncerramento encerramento;
        encerramento.Pedido->CodEmpresa = "01";
        encerramento.Pedido->TipoPedido = "P";
        encerramento.Pedido->CodPedido = codigo;
        encerramento.Pedido->CodPrazo = "000";
        encerramento.Pedido->TotalPedido = 100;
        dm.CarregaPagamentosPedidoImportado(&encerramento);
        if (*codigo) {
            ASSERT_NE(encerramento.Creditos, nullptr);
            ASSERT_EQ(encerramento.Creditos->Count(), 1);
            EXPECT_EQ(encerramento.Creditos->GetItem(0)->Documento, "C1");
            EXPECT_DOUBLE_EQ(encerramento.Creditos->GetItem(0)->ValorUsado, 25);
        } else {
            EXPECT_TRUE(!encerramento.Creditos || encerramento.Creditos->Count() == 0);
        }
        // Holds in both rounds: the cash part is the order's total of 100, and the credit of 25 is
        // not deducted from it at this point.
        EXPECT_DOUBLE_EQ(encerramento.VlrDinheiro, 100);
    }
}

} // namespace
