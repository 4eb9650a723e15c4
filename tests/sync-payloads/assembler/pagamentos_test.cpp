/*
 * Checks how AdicionaPagamentos fills a receipt's agreements, cards and credits from the payment
 * tables. Each fixture test seeds those tables, gets a one-row query from Linha to stand for the
 * document, and passes it with an empty cupom and the branch record. Totals such as vlrConvenio
 * and vlrCartao are set on the cupom before the call, because they influence which lists are
 * built. Results are read from the bindings or from the whole XML, where the order of elements
 * counts too.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "pos-model/registros.h"
#include "posdata-interface/dmpdvfisc.h"
#include "sync-payloads/assembler/ambiente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync/sincronizacaojava.h"

using payloadteste::Ambiente;

namespace {

// Knows a single operator, "7", the code that Linha puts in its row; any other code gives null.
class DmOperador : public TDmPdvFisc {
public:
    std::unique_ptr<TOperador> BuscaOperador(const std::string& codigo) override {
        if (codigo != "7") return nullptr;
        auto o = std::make_unique<TOperador>();
        o->Usuario = "MARIA";
        return o;
    }
};

class Pagamentos : public ::testing::Test {
protected:
    // The three agreements differ in what decides their place in the receipt: C1 has no plan, C2
    // has plan 9, and K1 is of another type and is used for the closing's card total.
    Pagamentos() {
        a.Executa("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('C1', '2', '71', NULL)");
        a.Executa("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('C2', '2', '72', '9')");
        a.Executa("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('K1', '1', '81', '3')");
        filial.CodFilialJava = "F7";
    }
    // The document's row, as a builder's select gives it.
    std::unique_ptr<plat::db::Query> Linha(const std::string& codPedido) {
        auto q = std::make_unique<plat::db::Query>(*a.conexao);
        q->SetSQL("SELECT '001' AS CODEMPRESA, CAST(:P AS VARCHAR(20)) AS CODPEDIDO, '56' AS TIPOPEDIDO, "
                  "'' AS CODDAV, '0003' AS PDV, '' AS CODPRAZO, '1' AS SERIE, '10' AS NUMNF, '7' AS CODIGOOPERADOR "
                  "FROM RDB$DATABASE");
        q->ParamByName("P").AsString(codPedido);
        q->Open();
        return q;
    }
    Ambiente a;
    TFilial filial;
};

} // namespace

// The number runs from after "DOC=" to the next blank. A text that ends right after the number has
// no closing blank and gives an empty result, the same as a text without "DOC=".
TEST(DocumentoCartao, NumeroEntreDocEOBrancoSeguinte) {
    EXPECT_EQ(TAuxiliarSincronizacao::RetornaDocumentoCartao("AUT=123 DOC=456789 NSU=1"), "456789");
    EXPECT_EQ(TAuxiliarSincronizacao::RetornaDocumentoCartao("DOC=456789"), "");
    EXPECT_EQ(TAuxiliarSincronizacao::RetornaDocumentoCartao("AUT=123"), "");
}

// The total is judged by its text: "0" leaves the agreements out, while "0.00" lets them in. With
// two rows seeded, C1 goes out as an agreement under its converted code 71, and C2, which has plan
// 9, moves to the cards with its value of 7.
TEST_F(Pagamentos, ConvenioSoComTotalDiferenteDeZero) {
    a.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR) "
              "VALUES ('001', '56', '03000001', 'C1', 'M1', 'ANA', 12.5)");
    a.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR) "
              "VALUES ('001', '56', '03000001', 'C2', 'M2', 'BIA', 7)");
    auto linha = Linha("03000001");
    auto doc = cupom::Newcupom();
    doc->Set_vlrConvenio("0");
    ASSERT_TRUE(a.aux->AdicionaPagamentos(TTipoDocumentoPagamento::NFCe, *linha, *doc, &filial));
    EXPECT_EQ(doc->XML().find("convenios"), std::string::npos);

    doc = cupom::Newcupom();
    doc->Set_vlrConvenio("0.00");
    ASSERT_TRUE(a.aux->AdicionaPagamentos(TTipoDocumentoPagamento::NFCe, *linha, *doc, &filial));
    ASSERT_EQ(doc->Get_convenios()->Count(), 1);
    EXPECT_EQ(doc->Get_convenios()->Items(0)->Get_vlrConvenio(), "12.5");
    EXPECT_EQ(doc->Get_convenios()->Items(0)->Get_conveniado(), "ANA");
    EXPECT_EQ(doc->Get_convenios()->Items(0)->Get_idConvenioCartao(), "71");
    ASSERT_EQ(doc->Get_cartoes()->Count(), 1);  // an agreement with a plan is a card
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_idPlano(), "9");
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_docGerado(), 0);
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_valor(), "7");
}

// Two credit rows of 10 and 5.5 become two entries plus a total of 15.5. The exact XML is compared
// because vlrCredito has to come after the creditos list. The branch code F7 comes from filial,
// and MARIA from looking up operator 7.
TEST_F(Pagamentos, CreditosSomadosDepoisDaLista) {
    a.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, CODCLIENTE, DOCUMENTO, TIPOREGISTRO, DOCUMENTOBAIXA, DATAMOVIMENTO, "
              "VALORMOVIMENTO) VALUES ('001', 'CR', 'C9', 'D1', 'M', '03''0001', '2025-03-05', 10)");
    a.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, CODCLIENTE, DOCUMENTO, TIPOREGISTRO, DOCUMENTOBAIXA, DATAMOVIMENTO, "
              "VALORMOVIMENTO) VALUES ('001', 'CR', 'C9', 'D2', 'M', '03''0001', '2025-03-05', 5.5)");
    // The data module has to be in place before the call, since the user name in each credit is
    // looked up through it.
    DefineDmPdvFisc(std::make_unique<DmOperador>());
    auto linha = Linha("03'0001");  // a quote in the key still matches its rows
    auto doc = cupom::Newcupom();
    ASSERT_TRUE(a.aux->AdicionaPagamentos(TTipoDocumentoPagamento::CFeSat, *linha, *doc, &filial));
    EXPECT_EQ(doc->XML(),
              "<cupom><creditos>"
              "<creditoJava><codigo>D1</codigo><codCliente>C9</codCliente><codFilial>F7</codFilial><observacao></observacao>"
              "<dataCredito>05/03/2025</dataCredito><valorCredito>10</valorCredito><usuario>MARIA</usuario></creditoJava>"
              "<creditoJava><codigo>D2</codigo><codCliente>C9</codCliente><codFilial>F7</codFilial><observacao></observacao>"
              "<dataCredito>05/03/2025</dataCredito><valorCredito>5.5</valorCredito><usuario>MARIA</usuario></creditoJava>"
              "</creditos><vlrCredito>15.5</vlrCredito></cupom>");
    // The module is registered outside the fixture, so it is taken down here to keep it from
    // reaching later tests.
    DefineDmPdvFisc(nullptr);
}

// Covers both sources of card payments for one order. First only the closing row exists, so its
// total of 30 goes out as a single card with K1's converted code 81. Then a card row of 12.25 is
// added, and the same order yields that row with its authorization data.
TEST_F(Pagamentos, CartoesDoPedidoPeloEncerramento) {
    a.params->UsaNFCe = true;
    a.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VLRCARTAO) "
              "VALUES ('001', '56', '03000001', 'K1', 30)");
    auto linha = Linha("03000001");
    auto doc = cupom::Newcupom();
    doc->Set_vlrCartao("30.00");
    ASSERT_TRUE(a.aux->AdicionaPagamentos(TTipoDocumentoPagamento::NFCe, *linha, *doc, &filial));
    ASSERT_EQ(doc->Get_cartoes()->Count(), 1);  // no card row: the closing's total
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_valor(), "30");
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_idCartao(), "81");

    // The card rows join on the till (characters 1-2) and the coupon (characters 3-8).
    a.Executa("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, VALOR, CODAUTORIZACAO, DOCTOAUTORIZACAO) "
              "VALUES ('001', '0003', '000001', 'K1', 12.25, 'A1', '555')");
    // The closing row still holds 30 at this point, so a result of 12.25 proves that the card row
    // replaced it and was not added to it.
    filial.UtilizaMirvanoCheckout = true;
    doc = cupom::Newcupom();
    doc->Set_vlrCartao("12.25");
    ASSERT_TRUE(a.aux->AdicionaPagamentos(TTipoDocumentoPagamento::NFCe, *linha, *doc, &filial));
    ASSERT_EQ(doc->Get_cartoes()->Count(), 1);
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_valor(), "12.25");
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_codAutorizacao(), "A1");
    EXPECT_EQ(doc->Get_cartoes()->Items(0)->Get_nsu(), 555);
}
