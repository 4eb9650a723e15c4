// Imported documents of a sale on embedded databases: the order, DAV and quotation reads, the
// comandas, the write-back after the sale, the delivery release and its undo, and the DAV records
// and file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devices/eletronicos/controlenfce.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "pos-model/cupom/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

std::string Valor(TTillFixture& till, const std::string& sql) {
    auto c = till.Banco().Connect();
    std::string r;
    {
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        if (!q.Eof()) r = q.Fields(0).IsNull() ? std::string("<null>") : q.Fields(0).AsString();
    }
    c->Close();
    return r;
}
int Conta(TTillFixture& till, const std::string& sql) { return std::stoi(Valor(till, "SELECT COUNT(*) FROM " + sql)); }

class Importacao : public ::testing::Test {
protected:
    void SetUp() override {
        ColProdutos().Clear();
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('000009', 'MARIA', '12345678909')");
        Produto("000010", "CANETA", "R");
        Produto("000020", "CELULAR", "R", "S");
        Produto("000030", "INSTALACAO", "S");
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA1";
        till.Controle->operador = operador;
        encerramento = std::make_unique<TEncerramento>();
        till.Dispositivo->Encerramento = encerramento.get();
        till.Dispositivo->Caixa = "002";
        for (const char* cod : {"000010", "000020"})
            till.Executa(std::string("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('") + cod +
                         "', '01', '0000', 50)");
        // The module loads its settings from the base when made; the tests set theirs after.
        Dm();
    }
    void TearDown() override {
        if (till.Dispositivo) till.Dispositivo->Encerramento = nullptr;
        ColProdutos().Clear();
    }
    void Produto(const std::string& cod, const std::string& descricao, const std::string& tipo,
                 const std::string& serie = "N") {
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE, "
                     "CONTROLESERIE) VALUES ('" + cod + "', '" + descricao + "', 'S', '" + tipo + "', 10, 'UN', 2, '" +
                     serie + "')");
    }
    void Pedido(const std::string& cod, const std::string& status = "01", const std::string& conferido = "S") {
        till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, "
                     "FATURADO, STATUSPEDIDO, CONFERIDO, TIPOFRETE, FRETE, VLRACRESCIMO, DESCONTOVLR) VALUES ('01', "
                     "'55', '" + cod + "', '000009', '2026-05-20', 100, 'S', '" + status + "', '" + conferido +
                     "', '2', 7, 3, 4)");
    }
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }
    std::string Mensagens() {
        std::string t;
        for (const auto& m : till.Mensagens->shown) t += m.text + "|";
        return t;
    }

    TTillFixture till;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<TEncerramento> encerramento;
};

// ---- Orders ----------------------------------------------------------------------------------

TEST_F(Importacao, OrderCodeIsPaddedAndFreightOfTheCustomerBecomesSurcharge) {
    Pedido("00000123");
    till.Params->ReimportaPedido = "S";
    std::unique_ptr<TPedido> p = Dm().BuscaStatusPedido("55", "123", "", false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->CodPedido, "00000123");
    EXPECT_EQ(p->Nome, "MARIA");
    EXPECT_EQ(p->DataPedido, "20/05/2026");
    EXPECT_DOUBLE_EQ(p->Acrescimo, 10);  // freight 7 + surcharge 3, freight kind "2"
    EXPECT_DOUBLE_EQ(p->Frete, 7);
    EXPECT_DOUBLE_EQ(p->DescontoVlr, 4);
    EXPECT_EQ(Mensagens(), "");
}

TEST_F(Importacao, BlindCheckingRefusesAnUncheckedOrderEvenWithoutValidation) {
    Pedido("00000123", "03", "N");
    till.Executa("INSERT INTO PARAPDV (CODEMPRESA, USACONFCEGAPDV) VALUES ('01', 'S')");
    EXPECT_FALSE(Dm().BuscaStatusPedido("55", "123", "01", true));
    EXPECT_EQ(Mensagens(), "Pedido não pode ser importado pois o mesmo não passou pelo controle de entregas ou não "
                           "foi conferido.|");
    till.Executa("UPDATE PEDIDOC SET STATUSPEDIDO = '09'");
    EXPECT_TRUE(Dm().BuscaStatusPedido("55", "123", "01", true));
}

TEST_F(Importacao, OrderChecksRefuseWithTheirMessages) {
    struct Caso {
        std::string preparo, mensagem;
    };
    till.Params->ImportaSomentePedidoFaturado = true;
    till.Params->ReimportaPedido = "S";
    for (const Caso& c : {Caso{"DELETE FROM PEDIDOC", "Não foi possível encontrar o Pedido!|"},
                          Caso{"UPDATE PEDIDOC SET FATURADO = 'N'", "O Pedido não está faturado.|"},
                          Caso{"UPDATE PEDIDOC SET CODPEDIDOVENDA = '00000001'",
                               "O pedido informado é apenas de controle interno do sistema para a troca de "
                               "mercadorias.|"}}) {
        till.Executa("DELETE FROM PEDIDOC");
        Pedido("00000123");
        till.Executa(c.preparo);
        till.Mensagens->Clear();
        EXPECT_FALSE(Dm().BuscaStatusPedido("55", "123", "01", false)) << c.mensagem;
        EXPECT_EQ(Mensagens(), c.mensagem);
    }
}

TEST_F(Importacao, OrderItemsWithDiscountsAndServicesKeptOffTheCoupon) {
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, PRECOTABELA, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA, ID_ITEM) VALUES ('01', '55', "
                 "'00000123', '000009', '000010', '0000', 4, 10, 10, 0.5, 0, 1, 1)");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT, PRECOTABELA, DESCONTOVLR, ACRESCIMOVLR, SEQUENCIA, ID_ITEM) VALUES ('01', '55', "
                 "'00000123', '000009', '000030', '0000', 1, 50, 50, 0, 0, 2, 2)");
    std::unique_ptr<TColProdutos> itens =
        Dm().BuscaItensPedido("00000123", "55", "000009", "01", false, false, false);
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 1);
    classProduto::TProduto* p = itens->GetItem(0);
    EXPECT_EQ(p->CodProd, "000010");
    EXPECT_DOUBLE_EQ(p->Quantidade, 4);
    EXPECT_DOUBLE_EQ(p->DescontoVlr, 2);
    EXPECT_DOUBLE_EQ(p->PrecoLiquido, 9.5);
    EXPECT_EQ(p->Item, 1);
    EXPECT_DOUBLE_EQ(encerramento->TotalServicos, 50);

    // Only services, refused with the order named.
    till.Executa("DELETE FROM PEDIDOI WHERE CODPROD = '000010'");
    EXPECT_FALSE(Dm().BuscaItensPedido("00000123", "55", "000009", "01", false, true, false));
    EXPECT_NE(Mensagens().find("O pedido 00000123 não será importado pois só contém serviços."), std::string::npos);
}

// ---- Quotations ------------------------------------------------------------------------------

class Orcamentos : public Importacao {
protected:
    void SetUp() override {
        Importacao::SetUp();
        Semeia();
    }
    void Semeia() {
        till.Executa("DELETE FROM ORCITEM");
        till.Executa("DELETE FROM ORCCABE");
        till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CODCLIENTE, NOMECLIENTE, DATAORCAMENTO, TOTALORCAMENTO, "
                     "CANCELADO, CODIGOFEED, DESCONTOVALOR, DESCONTODEVOL, CODPRAZO) VALUES ('01', '00000045', "
                     "'000009', 'MARIA', '2026-05-20', 120, 'N', 'F1', 2, 1, '001')");
        till.Executa("INSERT INTO ORCITEM (CODEMPRESA, CODORC, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, DESCONTOVLR) "
                     "VALUES ('01', '00000045', '000020', '0000', 3, 40, 4)");
        till.Executa("INSERT INTO ORCITEM (CODEMPRESA, CODORC, CODPROD, CODGRADE, QUANTIDADE, PRECOUNIT, DESCONTOVLR) "
                     "VALUES ('01', '00000045', '000010', '0000', 2, 10, 1)");
    }
};

TEST_F(Orcamentos, HeaderIsReadByThePaddedCodeAndCarriesItsDiscounts) {
    std::unique_ptr<TOrcamento> o = Dm().BuscaOrcamento("45", "");
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Codigo, "00000045");
    EXPECT_EQ(o->NomeCliente, "MARIA");
    EXPECT_DOUBLE_EQ(o->Valor, 3);
    EXPECT_EQ(o->Data, "20/05/2026");
    EXPECT_EQ(o->CodPrazo, "001");
}

TEST_F(Orcamentos, HeaderRefusals) {
    struct Caso {
        std::string preparo, impOrcFechado, feedEcf, mensagem;
    };
    for (const Caso& c : {Caso{"UPDATE ORCCABE SET CANCELADO = 'S'", "S", "", "Este orçamento está cancelado!|"},
                          Caso{"", "N", "", "Este orçamento já foi importado!|"},
                          Caso{"", "S", "F2", "Orçamento não habilitado para gerar ECF|"},
                          Caso{"DELETE FROM ORCITEM", "S", "", "Não foi possível encontrar o orçamento!|"}}) {
        Semeia();
        if (!c.preparo.empty()) till.Executa(c.preparo);
        till.Params->ImpOrcFechado = c.impOrcFechado;
        till.Params->CodigoFeed1 = "F1";
        till.Params->CodigoFeedEcf = c.feedEcf;
        till.Mensagens->Clear();
        EXPECT_FALSE(Dm().BuscaOrcamento("45", "01")) << c.mensagem;
        EXPECT_EQ(Mensagens(), c.mensagem);
    }
}

TEST_F(Orcamentos, SerialItemGivesOneProductPerUnitWithTheNetPriceOfItsUnitDiscount) {
    std::unique_ptr<TColProdutos> itens = Dm().BuscaItensOrcamento("00000045", "01");
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 4);
    for (int i = 0; i < 3; ++i) {
        classProduto::TProduto* p = itens->GetItem(i);
        EXPECT_EQ(p->CodProd, "000020");
        EXPECT_DOUBLE_EQ(p->Quantidade, 1);
        EXPECT_DOUBLE_EQ(p->DescontoVlr, 4);
        EXPECT_DOUBLE_EQ(p->PrecoLiquido, 36);
    }
    classProduto::TProduto* caneta = itens->GetItem(3);
    EXPECT_DOUBLE_EQ(caneta->Quantidade, 2);
    EXPECT_DOUBLE_EQ(caneta->DescontoVlr, 2);    // 2 units x 1
    EXPECT_DOUBLE_EQ(caneta->PrecoLiquido, 9);   // 10 - 1, whatever the quantity
}

// ---- Comandas --------------------------------------------------------------------------------

TEST_F(Importacao, ComandasCloseByBoundIdsRefuseTextAndReopenOnlyTheTillsCompany) {
    for (const char* linha : {"('01', 1, 'MESA 1', 0)", "('01', 2, 'MESA 2', 0)", "('01', 3, 'MESA 3', 0)",
                              "('02', 1, 'OUTRA', 1)"})
        till.Executa(std::string("INSERT INTO COMANDAC (CODEMPRESA, CODVENDA, REFERENCIA, FECHAMENTO) VALUES ") + linha);
    till.Executa("UPDATE COMANDAC SET NUMCUPOM = '000123' WHERE CODEMPRESA = '02'");
    Dm().AgoraEntrega = [] { return plat::EncodeDateTime(2026, 5, 20, 14, 30, 0, 0); };
    Dm().FechaComandas(" 1, 3");
    EXPECT_EQ(Valor(till, "SELECT COUNT(*) FROM COMANDAC WHERE CODEMPRESA = '01' AND FECHAMENTO = 1 AND NUMCUPOM = "
                          "'000123'"),
              "2");
    EXPECT_EQ(Valor(till, "SELECT FECHAMENTO FROM COMANDAC WHERE CODEMPRESA = '01' AND CODVENDA = 2"), "0");
    EXPECT_EQ(Valor(till, "SELECT DT_HORAFIM FROM COMANDAC WHERE CODEMPRESA = '01' AND CODVENDA = 1"),
              "20/05/2026 14:30:00");
    try {
        Dm().FechaComandas("1) OR (1=1");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar fechamento da comanda.", 0), 0u) << e.what();
    }
    EXPECT_EQ(Valor(till, "SELECT COUNT(*) FROM COMANDAC WHERE FECHAMENTO = 1"), "3");

    Dm().ReabreComandasCupom();
    EXPECT_EQ(Valor(till, "SELECT COUNT(*) FROM COMANDAC WHERE CODEMPRESA = '01' AND FECHAMENTO = 0 AND NUMCUPOM IS "
                          "NULL AND DT_HORAFIM IS NULL"),
              "3");
    EXPECT_EQ(Valor(till, "SELECT FECHAMENTO FROM COMANDAC WHERE CODEMPRESA = '02'"), "1");
}

TEST_F(Importacao, ComandaItemsJoinTheSaleAndAnUnknownProductRaises) {
    till.Executa("INSERT INTO COMANDAI (CODEMPRESA, CODVENDA, ITEM, CODPROD, QUANTIDADE, PRECOUNIT) VALUES "
                 "('01', 5, 1, '000010', 2, 3.5)");
    Dm().CarregaItensComandas("5");
    ASSERT_EQ(ColProdutos().Count(), 1);
    EXPECT_DOUBLE_EQ(ColProdutos().GetItem(0)->Quantidade, 2);
    EXPECT_DOUBLE_EQ(ColProdutos().GetItem(0)->PrecoUnit, 3.5);
    till.Executa("UPDATE PRODUTO SET ATIVO = 'N' WHERE CODPROD = '000010'");
    try {
        Dm().CarregaItensComandas("5");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao buscar itens da comanda.Produto 000010 Não Encontrado");
    }
}

// ---- Write-back after the sale ---------------------------------------------------------------

TEST_F(Importacao, NfceNoteIsWrittenIntoTheQuotation) {
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, CANCELADO) VALUES ('01', '00000045', 'N')");
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie("001");
    nfce->setNumeroNota("12345");
    nfce->Encerramento = encerramento.get();
    DefineImpressoraFiscal(std::move(nfce));
    till.Dispositivo = nullptr;
    till.Params->UsaNFCe = true;
    encerramento->Orcamento = std::make_unique<TOrcamento>();
    encerramento->Orcamento->CodEmpresa = "01";
    encerramento->Orcamento->Codigo = "00000045";
    Dm().IniciaTransacao(1);
    Dm().AtualizaOrcamentoImportado();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT NUMCUPOM || '|' || MAQUINA || '|' || TIPOPEDIDOEXP || '|' || CODPEDIDOEXP FROM "
                          "ORCCABE"),
              "012345|001|NC|00012345");
    dynamic_cast<TControleNFCe*>(ImpressoraFiscal())->Encerramento = nullptr;
}

TEST_F(Importacao, BilledOrderKeepsItsBillingAndACancellationGivesItBack) {
    Pedido("00000123");
    till.Executa("UPDATE PEDIDOC SET DATAFATURA = '2026-05-01', USUARIO = 'ANTES'");
    till.Params->ReimportaPedido = "N";
    till.Params->UtilizaPAFECF = true;  // no mirror of the order
    till.Controle->DocumentoEletronico = true;
    encerramento->Pedido = std::make_unique<TPedido>();
    encerramento->Pedido->CodEmpresa = "01";
    encerramento->Pedido->TipoPedido = "55";
    encerramento->Pedido->CodPedido = "00000123";
    encerramento->Pedido->Faturado = "S";
    Dm().IniciaTransacao(1);
    Dm().AtualizaPedidoImportado();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT NUMCUPOM || '|' || STATUSPEDIDO || '|' || FATURADO || '|' || FATURADOPELOECF || '|' "
                          "|| USUARIO || '|' || MAQUINA FROM PEDIDOC"),
              "000123|02|S|0|ANTES|002");
    EXPECT_EQ(Valor(till, "SELECT DATAFATURA FROM PEDIDOC"), "01/05/2026");

    till.Params->UsaSistemaWeb = true;
    Dm().ChavePedidoImportado = {"01", "55", "00000123", "", ""};
    Dm().IniciaTransacao(1);
    Dm().CancelaStatusPedido();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT STATUSPEDIDO || '|' || FATURADO || '|' || USUARIO FROM PEDIDOC"), "04|X|CAIXA1");
    EXPECT_EQ(Valor(till, "SELECT DATAFATURA FROM PEDIDOC"), "<null>");
}

// ---- Deliveries ------------------------------------------------------------------------------

class Entregas : public Importacao {
protected:
    void SetUp() override {
        Importacao::SetUp();
        till.Params->UtilizaControleEntrega = true;
        till.Params->UsaAberturaCaixa = "S";
        till.Executa("INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000123', '55')");
        encerramento->Pedido = std::make_unique<TPedido>();
        encerramento->Pedido->CodEmpresa = "01";
        encerramento->Pedido->TipoPedido = "55";
        encerramento->Pedido->CodPedido = "00000123";
        encerramento->Pedido->Nome = "MARIA";
        Dm().AgoraEntrega = [] { return plat::EncodeDateTime(2026, 5, 21, 9, 15, 0, 0); };
    }
    void Linha(int id, const std::string& prod, double quantidade, const std::string& status) {
        till.Executa("INSERT INTO ENTREGAI (IDENTREGAC, CODEMPRESA, IDENTREGAI, CODPROD, QUANTIDADE, TIPOENTREGA, "
                     "STATUS, DATAINICIOSTATUS, DATAPENTREGA) VALUES (7, '01', " + std::to_string(id) + ", '" + prod +
                     "', " + std::to_string(quantidade) + ", 'E', '" + status + "', '2026-05-10', '2026-05-30')");
    }
    classProduto::TProduto& Item(const std::string& cod, double quantidade, const std::string& entrega) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = cod;
        p->Quantidade = quantidade;
        p->TipoEntrega = entrega;
        return *ColProdutos().Add(std::move(p));
    }
    void Libera() {
        Dm().IniciaTransacao(1);
        Dm().LiberaEntregaCupom();
        Dm().ConfirmaTransacao(1);
    }
    std::string Linhas() {
        auto c = till.Banco().Connect();
        std::string r;
        {
            plat::db::Query q(*c);
            q.SetSQL("SELECT IDENTREGAI, CODPROD, QUANTIDADE, TIPOENTREGA, STATUS, DATAINICIOSTATUS, HORAENTREGA, "
                     "RECEBIDOPOR, USUARIO FROM ENTREGAI ORDER BY IDENTREGAI");
            q.Open();
            for (; !q.Eof(); q.Next()) {
                for (int i = 0; i < 9; ++i) r += (i ? "," : "") + q.Fields(i).AsString();
                r += ";";
            }
        }
        c->Close();
        return r;
    }
};

TEST_F(Entregas, PartNowSplitsTheRowAndTheRestKeepsItsStatusAndDates) {
    Linha(1, "000010", 5, "01");
    Item("000010", 3, "M");
    Libera();
    EXPECT_EQ(Linhas(), "1,000010,3,R,05,21/05/2026,09:15,MARIA,CAIXA1;2,000010,2,E,01,10/05/2026,,,;");
    EXPECT_EQ(Valor(till, "SELECT DATAPENTREGA FROM ENTREGAI WHERE IDENTREGAI = 2"), "30/05/2026");
    EXPECT_EQ(Valor(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "20/05/2026");
}

TEST_F(Entregas, NeighbouringPartItemsFormOneGroupOverSeveralRows) {
    Linha(1, "000010", 2, "01");
    Linha(2, "000010", 3, "01");
    Linha(3, "000020", 1, "01");
    Item("000010", 4, "M");
    Item("000010", 1, "M");
    Item("000020", 1, "A");
    Libera();
    EXPECT_EQ(Linhas(), "1,000010,2,R,05,21/05/2026,09:15,MARIA,CAIXA1;2,000010,3,R,05,21/05/2026,09:15,MARIA,CAIXA1;"
                        "3,000020,1,E,02,21/05/2026,09:15,MARIA,CAIXA1;");
}

TEST_F(Entregas, NothingIsReleasedWithoutCashOpeningOrImportedDocument) {
    Linha(1, "000010", 5, "01");
    Item("000010", 5, "R");
    till.Params->UsaAberturaCaixa = "N";
    Libera();
    till.Params->UsaAberturaCaixa = "S";
    encerramento->Pedido.reset();
    Libera();
    EXPECT_EQ(Valor(till, "SELECT STATUS FROM ENTREGAI"), "01");
    EXPECT_EQ(Valor(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<null>");
}

TEST_F(Entregas, UndoIgnoresRowsHandedOverAtTheTillButNotOnesOnTheirWay) {
    Linha(1, "000010", 3, "05");
    till.Executa("UPDATE ENTREGAI SET TIPOENTREGA = 'R'");
    Linha(2, "000010", 2, "02");
    till.Executa("UPDATE ENTREGAC SET LIBERADOPARAENTREGA = '2026-05-20'");
    Dm().CancelaEntregaDocumento("00000123", "55", "01");
    EXPECT_EQ(Valor(till, "SELECT LIBERADOPARAENTREGA FROM ENTREGAC"), "<null>");
    EXPECT_EQ(Valor(till, "SELECT COUNT(*) FROM ENTREGAI WHERE STATUS IS NULL AND DATAINICIOSTATUS IS NULL"), "2");

    till.Executa("UPDATE ENTREGAI SET STATUS = '05', TIPOENTREGA = 'E' WHERE IDENTREGAI = 2");
    try {
        Dm().CancelaEntregaDocumento("00000123", "55", "01");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "A entrega não poderá ser cancelada pois a carga já foi montada ou\restá em "
                                         "transporte ou já foi finalizada.");
    }
}

// ---- DAV records and file --------------------------------------------------------------------

TEST_F(Importacao, DavTextIsWrittenOnceAndUpdatedAndFormulasTakeItsPlace) {
    encerramento->Orcamento = std::make_unique<TOrcamento>();
    encerramento->Orcamento->Codigo = "00000045";
    encerramento->Orcamento->Data = "19/05/2026";
    encerramento->Orcamento->Valor = 5;
    auto& p = *ColProdutos().Add(std::make_unique<classProduto::TProduto>());
    p.CodProd = "000010";
    p.Quantidade = 3;
    p.PrecoUnit = 10;
    till.Dispositivo->ContadorCoo = 321;
    Dm().GravaDavTxt();
    EXPECT_EQ(Conta(till, "DAVTXT"), 0);  // not flagged

    encerramento->Orcamento->Flag = "S";
    Dm().IniciaTransacao(1);
    Dm().GravaDavTxt();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT CODDAV || '|' || TITULODAV || '|' || CAST(TOTALDAV AS INTEGER) || '|' || COO FROM DAVTXT"),
              "00000045|ORCAMENTO|25|321");
    EXPECT_EQ(Conta(till, "ESPELHODAVTXT"), 1);
    till.Dispositivo->ContadorCoo = 322;
    Dm().IniciaTransacao(1);
    Dm().GravaDavTxt();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Valor(till, "SELECT COUNT(*) || '|' || MAX(COO) FROM DAVTXT"), "1|322");

    encerramento->DavsFormula = std::make_unique<std::vector<TEncerramento::TDavFormula>>(
        std::vector<TEncerramento::TDavFormula>{{"XX00000101", 1}, {"XX00000102", 2}, {"XX00000103", 3}});
    Dm().IniciaTransacao(1);
    Dm().GravaDavTxt();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Conta(till, "DAVTXT WHERE TITULODAV = 'Formula Manipulada'"), 3);
    EXPECT_EQ(Valor(till, "SELECT CAST(TOTALDAV AS INTEGER) FROM DAVTXT WHERE CODDAV = '00000102'"), "2");
}

TEST_F(Importacao, DavFileHoldsTheR01LineOf310CharactersAndTheSignature) {
    till.Params->RazaoSocialDesenvolvedora = "SOFT CASA";
    till.Params->CnpjDesenvolvedora = "1234567890123";
    till.Params->IEDesenvolvedora = "1234567890";
    till.Params->NomeComercial = "MIRVANO PDV";
    till.Params->Versao = "1.0";
    till.Params->MD5 = "ABC";
    const std::string linha = Dm().LinhaR01DavAnexoVI(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0));
    ASSERT_EQ(linha.size(), 310u);
    EXPECT_EQ(linha.substr(0, 3), "R01");
    EXPECT_EQ(linha.substr(81, 8), "20260520");
    EXPECT_EQ(linha.substr(89, 6), "000000");
    EXPECT_EQ(linha.substr(140, 14), "01234567890123");
    EXPECT_EQ(linha.substr(154, 14), "00001234567890");
    EXPECT_EQ(linha.substr(168, 40), "SOFT?CASA" + std::string(31, '?'));
    EXPECT_EQ(linha.substr(208, 11), "MIRVANO PDV");
    EXPECT_EQ(linha.substr(290, 20), "20260520202605200112");
}

TEST_F(Importacao, OrdersOfAPeriodAreGroupedWithTheirItems) {
    Pedido("00000123");
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO) VALUES "
                 "('01', '56', '03000777', '000009', '2026-05-20', 30)");
    for (const char* linha : {"'55', '00000123', '000010', 2", "'56', '03000777', '000010', 1",
                              "'55', '00000123', '000020', 1"})
        till.Executa(std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, QUANTIDADE, "
                                 "CODCLIENTE, CODGRADE) VALUES ('01', ") + linha + ", '000009', '0000')");
    std::unique_ptr<TColecaoPedidos> c = Dm().BuscaPedidosPeriodo(false, false, plat::EncodeDate(2026, 5, 1),
                                                                  plat::EncodeDate(2026, 5, 31));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Count(), 2);
    EXPECT_EQ(c->GetItem(0)->Numero, "0100000123");
    EXPECT_EQ(c->GetItem(0)->Origem, "DAV");
    EXPECT_EQ(c->GetItem(0)->Itens->Count(), 2);
    EXPECT_EQ(c->GetItem(1)->Numero, "0000000777");
    EXPECT_EQ(c->GetItem(1)->Origem, "ECF");
    EXPECT_FALSE(Dm().BuscaPedidosPeriodo(true, false, plat::EncodeDate(2026, 6, 1), plat::EncodeDate(2026, 6, 2)));
}

} // namespace
