// The rest of the PAF-ECF side of the data module on embedded databases: the receivables of an
// imported order, agreements already billed, the cheques of a document, the items of the DAV
// issued in a period, the fiscal-file extracts, the coupon's liquidation row, the fuel movements
// and the J1/J2 readers.
#include <gtest/gtest.h>

#include "dav/cheque.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-model/registros.h"
#include "statutory/anexos.h"
#include "statutory/atocotepe.h"
#include "statutory/davemitidos.h"
#include "statutory/registroj.h"
#include "statutory/servicos.h"
#include "support/posdata.h"
#include "general/funcoesmirvano.h"

namespace {

using mvtest::TTillFixture;

// Base fixture for the database tests of this suite. A test seeds rows through till.Executa, calls
// the data module built by till.CriaDm and checks either the returned objects or the tables, which
// Um reads back. The seeded dates sit mostly in May 2026, so Dia gives the limits of a period.
class Espelhos : public ::testing::Test {
protected:
    // Company "01" has to exist in three places that must agree: the FILIAIS row, the global
    // TEmpresa and Params->CodEmpresa. The CGC is repeated in the row and the object because later
    // tests expect that number back in the extracts.
    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'LOJA', '11222333000181')");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "11222333000181";
        empresa->InscEst = "123456";
        empresa->Razaosocial = "LOJA LTDA";
        // The global takes ownership here, so empresa is null afterwards and its fields must be
        // filled before this call.
        DefineEmpresaPdv(std::move(empresa));
        till.Params->CodEmpresa = "01";
    }
    // Runs while till is still alive. Tests hand the printer the address of a TEncerramento on
    // their own stack, so the pointer is cleared here too, in case a test left early by an
    // exception. Dropping the company keeps it from leaking into the next test.
    void TearDown() override {
        if (ImpressoraFiscal()) ImpressoraFiscal()->Encerramento = nullptr;
        DefineEmpresaPdv(nullptr);
    }

    // Reads over a connection of its own, so it sees what the code under test has committed and
    // not what is still pending in its transaction. No row and a null both come back as "", so a
    // test that must tell them apart has to count rows or use COALESCE.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        // Eof is tested first, so the field is not touched when there is no row. The || binds
        // tighter than the ?:, which makes both conditions lead to the empty string.
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // Day d of May 2026; d must be from 1 to 31.
    static plat::TDateTime Dia(int d) { return plat::EncodeDate(2026, 5, d); }

    // Built anew for every test before SetUp and destroyed after TearDown, so rows and parameters
    // do not carry over between tests.
    TTillFixture till;
};

// ---- Receivables of an imported order ------------------------------------------------------

std::unique_ptr<TPedido> PedidoTeste(const std::string& codigo, const std::string& cliente = "000010") {
    // Company, type and default customer match the rows that OrdemServico inserts. Changing one of
    // them here breaks the link between order 000777 and its service order, and the expected
    // document numbers with it.
    auto p = std::make_unique<TPedido>();
    p->CodEmpresa = "01";
    p->TipoPedido = "56";
    p->CodPedido = codigo;
    p->CodCliente = cliente;
    return p;
}

// Adds the service-order rows and a short way to name an order to the base fixture.
class Recebiveis : public Espelhos {
protected:
    // Order 56/000777 of customer 000010 closes service order 123, whose attendance type runs
    // operation "OS1".
    void OrdemServico(const std::string& geraRecOs) {
        // The rows form one chain: order 56/000777 is named by closing 1, which points to header
        // 123, whose attendance type 4 runs OS1, whose GERAREC is the argument. A break in one
        // link makes the order look as if it had no service order.
        till.Executa("INSERT INTO CDOPERC (CODOPER, GERAREC) VALUES ('OS1', '" + geraRecOs + "')");
        till.Executa("INSERT INTO OS_TIPOATENDIMENTO (IDOS_TIPOATENDIMENTO, CODOPER) VALUES (4, 'OS1')");
        till.Executa("INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, CODCLIENTE, TIPOPEDIDO, "
                     "IDOS_TIPOATENDIMENTO) VALUES (123, '01', '000010', '56', 4)");
        till.Executa("INSERT INTO OS_OSENCERRAMENTO (ID, IDOS_OSCABECALHO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO) "
                     "VALUES (1, 123, '01', '56', '000777')");
        till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) "
                     "VALUES ('01', '56', '000777', '000010')");
    }
    // Returns a reference to an order held in a static, so it stays valid after the call and can
    // be passed straight to the data module. The next call destroys the previous order, so never
    // keep two of these references or make two calls in one expression.
    static const TPedido& Pedido(const std::string& codigo, const std::string& cliente = "000010") {
        static std::unique_ptr<TPedido> ultimo;
        ultimo = PedidoTeste(codigo, cliente);
        return *ultimo;
    }
};

TEST_F(Recebiveis, SourceDocumentIsTheClosedServiceOrderElseTheOrder) {
    OrdemServico("S");
    TDmFireBird& dm = till.CriaDm();
    // The closed service order gives "OS" plus its id padded to eight digits, 123 becoming
    // OS00000123. Without one the answer is type plus code, "56" and "000778" giving 56000778.
    EXPECT_EQ(dm.BuscaDocOrigemReceber(Pedido("000777")), "OS00000123");
    EXPECT_EQ(dm.BuscaDocOrigemReceber(Pedido("000778")), "56000778");
    // Another customer's order of the same code closes nothing.
    EXPECT_EQ(dm.BuscaDocOrigemReceber(Pedido("000777", "000011")), "56000777");
    // Gives the GERAREC of the service order's operation as stored. An order that closes no
    // service order gives an empty string, which callers can tell from "N".
    EXPECT_EQ(dm.BuscaGeraReceberOs("56", "000777", "01", "000010"), "S");
    EXPECT_EQ(dm.BuscaGeraReceberOs("56", "000778", "01", "000010"), "");
}

TEST_F(Recebiveis, AuthorisationReachesTheReceivablesOfTheServiceOrderOnly) {
    OrdemServico("S");
    // The three receivables differ in one respect each. A1 has the right document and customer, A2
    // has the customer but the order's own number, and A3 has the document but another customer.
    // An update that dropped either condition would mark A2 or A3.
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG) VALUES "
                 "('01', 'A1', '000010', 'OS00000123')");
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG) VALUES "
                 "('01', 'A2', '000010', '56000777')");
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG) VALUES "
                 "('01', 'A3', '000099', 'OS00000123')");
    TDmFireBird& dm = till.CriaDm();
    TConvenio pagamento;
    pagamento.CodCliente = "000010";
    pagamento.CodAutorizacao = "AUT9";
    pagamento.DoctoAutorizacao = "DOC9";
    EXPECT_TRUE(dm.AtualizaAutorizacaoReceber(Pedido("000777"), pagamento));
    // The inner select fixes the order before LIST joins the rows with commas, and COALESCE prints
    // "-" for a null, which would otherwise turn the whole concatenation null and drop that row
    // from the text.
    EXPECT_EQ(Um("SELECT LIST(CODDOCTO || ':' || COALESCE(CODAUTORIZACAO, '-') || '/' || COALESCE(DOCTOAUTORIZACAO, '-')) "
                 "FROM (SELECT * FROM DOCUREC ORDER BY CODDOCTO)"),
              "A1:AUT9/DOC9,A2:-/-,A3:-/-");
    pagamento.CodAutorizacao = std::string(40, '9');  // longer than the column
    // A database error must reach the caller as an exception, not as a false result, so getting
    // past the call is itself a failure.
    try {
        dm.AtualizaAutorizacaoReceber(Pedido("000777"), pagamento);
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // "starts with" test. The text after the prefix is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao atualizar documento a receber de conciliação de cartão: \r", 0), 0u)
            << e.what();
    }
}

// Whether the closing's document generates receivables: the service order's operation, else the
// billing default, against the authorisation rule of each side.
TEST(RecebiveisRegra, ReceivablesRuleOverServiceOrderAndDefaultOperation) {
    // One row of the decision table. The strings go into the seeded rows, regra is the argument of
    // the call, and geraRecFechamento is set on the closing object.
    struct Caso {
        const char* nome;
        const char* geraRecOs;      // operation of the service order; "" none
        const char* geraRecPadrao;  // billing default operation
        const char* obrigaOs;
        const char* obrigaPdv;
        bool regra;
        bool geraRecFechamento;     // the closing's own operation type
        bool esperado;
    };
    // The table fixes the precedence. A service order's operation hides the billing default: in
    // the fifth case the default is "S" and the till side asks for no authorisation, yet the
    // result is false. When that operation is "N", the rule and the closing's own type must both
    // be true. When the deciding operation is "S", the result is false only if the rule is on and
    // that side's flag is "S".
    const Caso casos[] = {
        {"os gera, sem regra", "S", "N", "S", "N", false, false, true},
        {"os gera, regra obriga os", "S", "N", "S", "N", true, false, false},
        {"os gera, regra nao obriga os", "S", "N", "N", "S", true, false, true},
        {"os nao gera, regra, fechamento gera", "N", "S", "N", "N", true, true, true},
        {"os nao gera, regra, fechamento nao gera", "N", "S", "N", "N", true, false, false},
        {"os nao gera, sem regra", "N", "S", "N", "N", false, true, false},
        {"sem os, padrao gera, regra obriga pdv", "", "S", "N", "S", true, false, false},
        {"sem os, padrao gera, regra nao obriga pdv", "", "S", "S", "N", true, false, true},
        {"sem os, padrao gera, sem regra", "", "S", "S", "S", false, false, true},
        {"sem os, padrao vazio, regra", "", "", "N", "N", true, true, false},
    };
    // One database for the table: each case starts from no operation, service order or rule rows
    // (a fresh database per case cost a second and a half).
    TTillFixture t;
    t.SemeiaParametros();
    // One data module serves all the cases, so it must read operations and rules from the database
    // on each call; a value kept from an earlier case would show up as a wrong result.
    TDmFireBird& dm = t.CriaDm();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* tabela : {"OS_OSENCERRAMENTO", "OS_OSCABECALHO", "OS_TIPOATENDIMENTO", "PEDIDOC", "CDOPERC",
                                   "PARAOS", "PARAPDV"})
            t.Executa(std::string("DELETE FROM ") + tabela);
        // The default operation is a column of a row that stays, so it is cleared by an update.
        // Otherwise a case without a default would still point to PAD from the case before.
        t.Executa("UPDATE PARAFAT SET TPOPPAD = NULL");
        // Tests the first character, so "" means that no service-order rows are inserted at all,
        // which is a different case from an operation with GERAREC "N".
        if (*c.geraRecOs) {
            t.Executa(std::string("INSERT INTO CDOPERC (CODOPER, GERAREC) VALUES ('OS1', '") + c.geraRecOs + "')");
            t.Executa("INSERT INTO OS_TIPOATENDIMENTO (IDOS_TIPOATENDIMENTO, CODOPER) VALUES (4, 'OS1')");
            t.Executa("INSERT INTO OS_OSCABECALHO (IDOS_OSCABECALHO, CODEMPRESA, CODCLIENTE, TIPOPEDIDO, "
                      "IDOS_TIPOATENDIMENTO) VALUES (123, '01', '000010', '56', 4)");
            t.Executa("INSERT INTO OS_OSENCERRAMENTO (ID, IDOS_OSCABECALHO, CODEMPRESA, TIPOPEDIDO, CODPEDIDO) "
                      "VALUES (1, 123, '01', '56', '000777')");
            t.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) "
                      "VALUES ('01', '56', '000777', '000010')");
        }
        // An empty string leaves TPOPPAD null and inserts no PAD operation, the state that the
        // last case needs.
        if (*c.geraRecPadrao) {
            t.Executa(std::string("INSERT INTO CDOPERC (CODOPER, GERAREC) VALUES ('PAD', '") + c.geraRecPadrao + "')");
            t.Executa("UPDATE PARAFAT SET TPOPPAD = 'PAD'");
        }
        // Both sides' flags are written in each case, whichever one decides, so a mix-up of the
        // two shows: the first default case has "N" for the service order and "S" for the till.
        t.Executa(std::string("INSERT INTO PARAOS (OBRIGACODAUTORIZACAOOS) VALUES ('") + c.obrigaOs + "')");
        t.Executa(std::string("INSERT INTO PARAPDV (CODEMPRESA, OBRIGACODAUTORIZACAOPDV) VALUES ('01', '") +
                  c.obrigaPdv + "')");
        TEncerramento enc;
        enc.TipoOperacao = std::make_unique<TTipoOperacao>();
        enc.TipoOperacao->GeraRec = c.geraRecFechamento;
        enc.Pedido = PedidoTeste("000777");
        // GeraReceberDocumento receives just the rule flag; the order and the closing's operation
        // type reach it through the device's pointer to this local object.
        t.Dispositivo->Encerramento = &enc;
        EXPECT_EQ(dm.GeraReceberDocumento(c.regra), c.esperado);
        // The closing dies at the end of this iteration, so the device must let go of it first.
        t.Dispositivo->Encerramento = nullptr;
    }
}

// Both agreements are attached to the same order and differ in CARTCON.TIPO, "2" for the agreement
// and "1" for the card, so the kind alone decides between the first two cases.
TEST_F(Recebiveis, AgreementUsedInAnOrderIsOneOfTheAgreementKind) {
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME) VALUES ('000001', '2', 'CONVENIO')");
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME) VALUES ('000002', '1', 'CARTAO')");
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR) VALUES "
                 "('01', '56', '000777', '000001', 10)");
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR) VALUES "
                 "('01', '56', '000777', '000002', 10)");
    TDmFireBird& dm = till.CriaDm();
    // After the first row, each case changes one part of the key or the kind. The last code holds
    // a quote and a comment marker, which must be compared as plain text: the answer is false and
    // no SQL error is raised.
    struct Caso {
        const char* convenio;
        const char* empresa;
        const char* codigo;
        bool usado;
    } casos[] = {
        {"000001", "01", "000777", true},
        {"000002", "01", "000777", false},  // a card, not an agreement
        {"000001", "02", "000777", false},
        {"000001", "01", "000778", false},
        {"0'--", "01", "000777", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.convenio);
        EXPECT_EQ(dm.ConvenioUsadoPedido(c.convenio, c.empresa, "56", c.codigo), c.usado);
    }
}

TEST_F(Recebiveis, ChequesOfADocumentInOrderAndOnlyTheReturnedOnes) {
    // The value is a piece of SQL, so it needs a decimal point. Issue and entry dates are ten days
    // apart so that a reader taking the wrong column would be noticed.
    auto cheque = [&](const char* numero, const char* doc, const char* devolvido, const char* valor) {
        till.Executa(std::string("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, NUMDOCORIG, "
                                 "CHDEVOLVIDO, VLRCHEQUE, SACADO, DT_EMISSAO, DT_ENTRADA, NUMAUTORIZACAO) VALUES "
                                 "('01', '001', '1234', '5678', '") +
                     numero + "', '" + doc + "', '" + devolvido + "', " + valor +
                     ", 'FULANO', '10.05.2026', '20.05.2026', 'AUT')");
    };
    cheque("000001", "56000777", "N", "10.5");
    cheque("000002", "56000777", "S", "20");
    cheque("000003", "56000778", "S", "30");
    TDmFireBird& dm = till.CriaDm();
    // With false the document's cheques come back whether returned or not, here 000001 and 000002;
    // 000003 belongs to another document. With true just those with CHDEVOLVIDO "S" remain.
    auto todos = dm.CarregaChequesDocumento("56000777", false);
    ASSERT_TRUE(todos);
    ASSERT_EQ(todos->Count(), 2);
    EXPECT_EQ(todos->Items(0)->Numcheque, "000001");
    EXPECT_DOUBLE_EQ(todos->Items(0)->Valor, 10.5);
    // The getter gives the date as day/month/year text with slashes, while the row was seeded in
    // the dotted form that Firebird reads as day, month, year.
    EXPECT_EQ(todos->Items(0)->GetDt_emissao(), "10/05/2026");
    EXPECT_EQ(todos->Items(0)->Codagencia, "1234");
    EXPECT_EQ(todos->Items(0)->NumAutorizacao, "AUT");
    EXPECT_EQ(todos->Items(1)->Numcheque, "000002");
    auto devolvidos = dm.CarregaChequesDocumento("56000777", true);
    ASSERT_EQ(devolvidos->Count(), 1);
    EXPECT_EQ(devolvidos->Items(0)->ChDevolvido, "S");
    // The quote in the document number must stay part of the value, so nothing matches. No match
    // gives an empty list rather than null, and no message is shown.
    auto nenhum = dm.CarregaChequesDocumento("' OR 1=1 --", false);
    ASSERT_TRUE(nenhum);
    EXPECT_EQ(nenhum->Count(), 0);
    EXPECT_TRUE(till.Mensagens->shown.empty());
}

TEST_F(Espelhos, SerialAlreadySoldInTheOpenCouponByAnotherLiveLine) {
    TDmFireBird& dm = till.CriaDm();
    // Builds a coupon line with its serials in the given order. The order matters, since the
    // duplicate check is expected to compare the first serial of a line.
    auto linha = [](const char* produto, std::initializer_list<const char*> series, bool cancelado) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = produto;
        p->Cancelado = cancelado;
        for (const char* s : series) {
            auto serial = std::make_unique<TSerial>();
            serial->SetNumero(s);
            // The line takes ownership of the serial, which ends with the line.
            p->Seriais->adicionar(std::move(serial));
        }
        return p;
    };
    // The coupon is a collection reached through a global accessor, not part of the fixture, so it
    // is emptied before use and again at the end to keep other tests independent of this one.
    TColProdutos& cupom = ColProdutos();
    cupom.Clear();
    cupom.Add(linha("P1", {"S1"}, true));      // cancelled
    cupom.Add(linha("P1", {"S2", "S1"}, false)); // S1 is not its first serial
    cupom.Add(linha("P2", {"S3"}, false));
    cupom.Add(linha("P1", {}, false));
    // P1/S1 is free because one line holding it is cancelled and the other has it second. P1/S2 is
    // taken, unless verifica is false, which turns the check off. S3 belongs to P2, so P1/S3 is
    // free: product and serial must both match.
    struct Caso {
        const char* produto;
        const char* serie;  // "" without serials
        bool verifica;
        bool existe;
    } casos[] = {
        {"P1", "S1", true, false}, {"P1", "S2", true, true},  {"P1", "S2", false, false},
        {"P2", "S3", true, true},  {"P1", "S3", true, false}, {"P1", "", true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.produto) + "/" + c.serie);
        // The new line is a separate object that is not in the coupon, so P2/S3 counts as a
        // duplicate. The same product and serial asked about through the listed object itself does
        // not, which shows that the exclusion goes by object and not by content.
        auto nova = *c.serie ? linha(c.produto, {c.serie}, false) : linha(c.produto, {}, false);
        EXPECT_EQ(dm.ExisteSerieNoCupom(*nova, c.verifica), c.existe);
    }
    // The tax-rate code of a line is the printer's code for it.
    classProduto::TProduto substituicao;
    substituicao.SubsTrib = "S";
    // Starts with a marker text so that a call which left the output untouched would fail the
    // comparison.
    std::string codigo = "antes";
    dm.BuscaCodAliquotaProduto(substituicao, codigo);
    EXPECT_EQ(codigo, dm.RetornaAliquotaEcf(&substituicao));
    classProduto::TProduto semTabela;
    // A rate with no printer code gives "xx" instead of an empty text or the code left from the
    // call before.
    semTabela.Aliquota = 99.99;
    dm.BuscaCodAliquotaProduto(semTabela, codigo);
    EXPECT_EQ(codigo, "xx");
    // A line already in the list is no duplicate of itself.
    EXPECT_FALSE(dm.ExisteSerieNoCupom(*cupom.GetItem(2), true));
    cupom.Clear();
}

// ---- Items of the DAV issued in a period -------------------------------------------------------

TEST_F(Espelhos, IssuedDavItemsWithTheirTotalisersAndTextFileDav) {
    // The rates are passed as SQL numbers and the other arguments as text, so each product can set
    // its tax treatment, substitution, ICMS and ISS separately.
    auto produto = [&](const char* cod, const char* trib, const char* st, const char* icms, const char* iss) {
        till.Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, SUBSTRIB, "
                                 "ALIQICMSPDV, ALIQISS, PRECO) VALUES ('") +
                     cod + "', 'PROD " + cod + "', 'UN', '" + trib + "', '" + st + "', " + icms + ", " + iss +
                     ", 9.9)");
    };
    // The products cover the totaliser rules: plain tax at 18 gives T1800, treatment 060 gives F1,
    // ICMS 0 with ISS 5 gives S500, and SUBSTRIB "S" gives F1 even with a rate of 7. The digits
    // are the rate times one hundred.
    produto("000001", "000", "N", "18", "0");
    produto("000002", "060", "N", "18", "0");
    produto("000003", "000", "N", "0", "5");
    produto("000004", "040", "N", "0", "0");
    produto("000005", "000", "S", "7", "0");
    // The billing mark is inserted as raw SQL, so the caller writes the quotes and can also pass
    // NULL.
    auto pedido = [&](const char* cod, const char* data, const char* faturado) {
        till.Executa(std::string("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, "
                                 "FATURADO, HORA) VALUES ('01', '55', '") +
                     cod + "', '000010', '" + data + "', " + faturado + ", '10:11:12')");
    };
    // The cancel mark and the inclusion date are raw SQL too, for the same reason. The amounts
    // agree with each other: 2 x 5 - 0.5 + 0.25 = 9.75.
    auto item = [&](const char* ped, int seq, const char* prod, const char* cancelado, const char* inclusao) {
        till.Executa(std::string("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, "
                                 "QUANTIDADE, PRECOUNIT, DESCONTOVLR, ACRESCIMOVLR, TOTALITEM, UNIDADESAIDA, "
                                 "CANCELADO, SEQUENCIA, DATAINCLUSAO) VALUES ('01', '55', '") +
                     ped + "', '" + prod + "', '0000', 2, 5, 0.5, 0.25, 9.75, 'UN', " + cancelado + ", " +
                     std::to_string(seq) + ", " + inclusao + ")");
    };
    pedido("000100", "10.05.2026", "NULL");
    // Sequence 2 is inserted before sequence 1, so a list in insertion order would fail the checks
    // below.
    item("000100", 2, "000001", "'N'", "'09.05.2026'");
    item("000100", 1, "000002", "NULL", "NULL");
    item("000100", 3, "000003", "'N'", "NULL");
    item("000100", 4, "000004", "'S'", "NULL");  // cancelled: left out
    item("000100", 5, "000005", "'N'", "NULL");
    pedido("000101", "11.05.2026", "'X'");        // billing cancelled: left out
    item("000101", 1, "000001", "'N'", "NULL");
    pedido("000102", "30.05.2026", "'N'");        // outside the period
    item("000102", 1, "000001", "'N'", "NULL");
    // A DAV that came from a text file lives in its own pair of tables. Its items are also
    // inserted in reverse, and the first one is cancelled.
    till.Executa("INSERT INTO DAVTXT (CODEMPRESA, CODDAV, DATADAV) VALUES ('01', '00000050', '12.05.2026')");
    till.Executa("INSERT INTO ITENSDAVTXT (CODEMPRESA, CODDAV, CODITEM, CODPROD, QUANTIDADE, DESCONTO, ACRESCIMO, "
                 "VALORLIQUIDO, CANCELADO) VALUES ('01', '00000050', '002', '000003', 1, 0, 0, 9.9, 'N')");
    till.Executa("INSERT INTO ITENSDAVTXT (CODEMPRESA, CODDAV, CODITEM, CODPROD, QUANTIDADE, DESCONTO, ACRESCIMO, "
                 "VALORLIQUIDO, CANCELADO) VALUES ('01', '00000050', '001', '000001', 1, 0, 0, 9.9, 'S')");
    TDmFireBird& dm = till.CriaDm();
    // The number of decimals comes from the till's parameters and is copied to every item of the
    // list.
    till.Params->DecimaisQuant = 3;
    till.Params->DecimaisValor = 2;
    // No DAV in the period gives null, not an empty list, so callers must test the pointer before
    // counting.
    EXPECT_EQ(dm.ListaItensDavEmitidos(Dia(1), Dia(2)), nullptr);

    // With "N" the text-file DAV is ignored although it lies within the period, leaving the four
    // live items of order 000100.
    till.Params->ImpDocAuxVenda = "N";
    auto itens = dm.ListaItensDavEmitidos(Dia(1), Dia(20));
    ASSERT_TRUE(itens);
    ASSERT_EQ(itens->Count(), 4);
    struct Esperado {
        const char* item;
        const char* produto;
        const char* totalizador;
        const char* situacao;
        const char* aliquota;
    } esperados[] = {
        {"001", "000002", "F1", "F", ""},
        {"002", "000001", "T1800", "T", "1800"},
        {"003", "000003", "S500", "S", "500"},
        {"005", "000005", "F1", "F", ""},
    };
    // The item number is the stored sequence padded to three digits, not the position in the list.
    // The cancelled item 4 therefore leaves a gap, and index 3 holds "005".
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TItemDAVEmitido& it = *itens->Items(i);
        EXPECT_EQ(it.NumeroDAV, "000100");
        EXPECT_EQ(it.NumeroItem, esperados[i].item);
        EXPECT_EQ(it.CodProd, esperados[i].produto);
        EXPECT_EQ(it.TotalizadorParcial, esperados[i].totalizador);
        EXPECT_EQ(it.SituacaoTributaria, esperados[i].situacao);
        EXPECT_EQ(it.Aliquota, esperados[i].aliquota);
        EXPECT_EQ(it.CasasDecimaisQuantidade, 3);
        EXPECT_EQ(it.CasasDecimaisValor, 2);
        EXPECT_EQ(it.Hora, "10:11:12");
        EXPECT_EQ(it.CodCliente, "000010");
    }
    // The inclusion date when there is one, else the order's.
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", itens->Items(1)->DataInclusao), "09/05/2026");
    // Index 0 is the item seeded without an inclusion date, so it falls back to the order's 10
    // May; index 1 keeps its own 9 May.
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", itens->Items(0)->DataInclusao), "10/05/2026");
    EXPECT_DOUBLE_EQ(itens->Items(1)->ValorTotal, 9.75);
    EXPECT_DOUBLE_EQ(itens->Items(1)->Acrescimo, 0.25);

    // With "S" the two text-file items join the four from the order, and their DAV number sorts
    // first. Here a cancelled item is listed and flagged, while a cancelled order item is left
    // out.
    till.Params->ImpDocAuxVenda = "S";
    itens = dm.ListaItensDavEmitidos(Dia(1), Dia(20));
    ASSERT_EQ(itens->Count(), 6);
    EXPECT_EQ(itens->Items(0)->NumeroDAV, "00000050");
    EXPECT_EQ(itens->Items(0)->NumeroItem, "001");
    EXPECT_TRUE(itens->Items(0)->Cancelado);
    // The seeded text-file rows carry neither a time nor a grade, so the list fills in midnight
    // and "0000".
    EXPECT_EQ(itens->Items(0)->Hora, "00:00:00");
    EXPECT_EQ(itens->Items(0)->CodGrade, "0000");
    EXPECT_DOUBLE_EQ(itens->Items(0)->ValorUnitario, 9.9);
    // The totaliser follows the same product rules as for orders: product 000003 with ISS 5 gives
    // S500.
    EXPECT_EQ(itens->Items(1)->TotalizadorParcial, "S500");
    EXPECT_EQ(itens->Items(2)->NumeroDAV, "000100");

    // The web system adds contract and serial to both selects.
    till.Params->UsaSistemaWeb = true;
    itens = dm.ListaItensDavEmitidos(Dia(1), Dia(20));
    ASSERT_EQ(itens->Count(), 6);
    // Same six items in the same order: two from the text file, then sequence 1 at index 2 and
    // sequence 2 at index 3. The added columns must not shift the fields that are read.
    EXPECT_EQ(itens->Items(3)->NumeroItem, "002");
    EXPECT_EQ(itens->Items(3)->TotalizadorParcial, "T1800");
}

// ---- Fiscal-file extracts ---------------------------------------------------------------------

TEST_F(Espelhos, FiscalFileListsOfThePeriod) {
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ) VALUES ('000010', 'PF', '12345678909', 'F')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ) VALUES ('000011', 'PJ', '11222333000181', 'J')");
    till.Executa("INSERT INTO CONDPAG (CODPRAZO) VALUES ('000')");
    // Writes a note header and one item of 25 x 4 = 100, equal to the note's total. The withheld
    // ISS of -1 and the five-character NOP are there to show how the extract cleans such values.
    auto nota = [&](const char* serie, const char* num, const char* cliente, const char* prazo, const char* pedido) {
        till.Executa(std::string("INSERT INTO NFSAIDC (CODEMPRESA, SERIE, NUMNF, DT_EMISSAO, TOTALNF, CODPRAZO, "
                                 "DESCONTOVLR, BASEISS, TOTALISS, VALORISSRETIDO, NOP, CODCLIENTE, TIPOPEDIDO, "
                                 "CODPEDIDO, BASEICM, TOTALICM) VALUES ('01', '") +
                     serie + "', '" + num + "', '10.05.2026', 100, '" + prazo + "', 5, 100, 5, -1, '5102X', '" +
                     cliente + "', '56', '" + pedido + "', 90, 16.2)");
        till.Executa(std::string("INSERT INTO NFSAIDI (CODEMPRESA, SERIE, NUMNF, CODPROD, PRECOUNIT, QUANTIDADE) "
                                 "VALUES ('01', '") + serie + "', '" + num + "', 'P', 25, 4)");
    };
    // Series decides the side: the two "A" notes are services, and "1" and "D" are goods. The
    // fourth drops out through its order, since FATURADO "X" on P4 excludes the note, so one
    // service note remains.
    nota("A", "000001", "000010", "000", "P1");
    nota("1", "000002", "000011", "030", "P2");
    nota("D", "000003", "000010", "000", "P3");
    nota("A", "000004", "000010", "000", "P4");  // its order's billing was cancelled
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, FATURADO) VALUES ('01', '56', 'P4', 'X')");
    TDmFireBird& dm = till.CriaDm();
    auto ato = dm.GeraAtoCotepe3505(Dia(1), Dia(31));
    ASSERT_TRUE(ato);
    ASSERT_EQ(ato->A020->Count(), 1);
    const TA020& a = *ato->A020->Items(0);
    // The note number is turned into an integer, so 000001 becomes 1.
    EXPECT_EQ(a.numnf, 1);
    EXPECT_EQ(a.ind_pgto, 0);
    EXPECT_DOUBLE_EQ(a.vl_serv, 100);
    // The seeded value is -1; a negative withheld tax is reported as zero.
    EXPECT_DOUBLE_EQ(a.vl_iss_rt, 0);
    EXPECT_EQ(a.cod_part, " ");
    ASSERT_EQ(ato->A300->Count(), 1);
    // The row carries two different numbers: the customer's CPF and, in cgc, the company's own.
    EXPECT_EQ(ato->A300->Items(0)->cgccpf, "12345678909");
    EXPECT_EQ(ato->A300->Items(0)->cgc, "11222333000181");
    // Goods notes are every series but "A", the consumer series "D" among them.
    ASSERT_EQ(ato->C020->Count(), 2);
    // NOP "5102X" is cut to four characters.
    EXPECT_EQ(ato->C020->Items(0)->cod_nat.size(), 4u);
    ASSERT_EQ(ato->C550->Count(), 1);
    // Series "D" alone feeds this list. The customer is a natural person (PESSOA_FJ "F"), so the
    // number goes to the CPF field and the CNPJ field stays empty.
    EXPECT_EQ(ato->C550->Items(0)->cpf_cons, "12345678909");
    EXPECT_EQ(ato->C550->Items(0)->cnpj_cons, "");
    EXPECT_DOUBLE_EQ(ato->C550->Items(0)->vl_merc, 100);
    // No coupon has been seeded yet, so both coupon lists are present but empty; the second call
    // below fills them.
    EXPECT_EQ(ato->A350->Count(), 0);
    EXPECT_EQ(ato->C600->Count(), 0);

    // A cancelled coupon is situation 2 on the goods side and 0 on the service side.
    till.Executa("INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMEROMAQUINA, NUMSERIE) VALUES ('01', '1', '0001', 'ABC')");
    // The coupon's MAQUINA "0001" corresponds to the printer's NUMEROMAQUINA, not to its MAQUINA
    // "1". The sale total of 30 differs from the item's amount, so the two cannot be confused in
    // the checks.
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CANCELADO, CODCLIENTE, "
                 "TOTALVENDA, CCF) VALUES ('01', '0003', '000009', '0001', '15.05.2026', 'S', '000010', 30, '000004')");
    till.Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, QUANTIDADE, VLRUNIT, CANCELADO, VLRACRES) "
                 "VALUES ('01', '0003', '000009', 1, 'P', '0000', 2, 5, 'S', 1)");
    ato = dm.GeraAtoCotepe3505(Dia(1), Dia(31));
    // One cancelled coupon appears in both lists, because its goods side and its service side are
    // extracted separately.
    ASSERT_EQ(ato->C600->Count(), 1);
    ASSERT_EQ(ato->A350->Count(), 1);
    EXPECT_EQ(ato->C600->Items(0)->cod_sit, 2);
    EXPECT_EQ(ato->A350->Items(0)->cod_sit, 0);
    EXPECT_EQ(ato->C600->Items(0)->cupom, 9);
    EXPECT_EQ(ato->C600->Items(0)->maquina, 1);
    // The cancelled value is quantity times unit price, 2 x 5 = 10. The item's surcharge of 1 is
    // not added to it but reported on its own.
    EXPECT_DOUBLE_EQ(ato->C600->Items(0)->vl_canc, 10);
    EXPECT_DOUBLE_EQ(ato->C600->Items(0)->vl_acmo, 1);
    EXPECT_EQ(ato->C600->Items(0)->cod_mod, "2D");

    // Unlike the DAV item list, an empty period still gives an object whose lists are empty.
    auto vazio = dm.GeraAtoCotepe3505(Dia(20), Dia(21));
    EXPECT_EQ(vazio->A020->Count() + vazio->C020->Count() + vazio->C600->Count(), 0);
}

// ---- Liquidation row, fuel movements, J readers ------------------------------------------------

TEST_F(Espelhos, LiquidationRowOfTheCouponKeepsASurchargeInTheDiscountColumn) {
    TDmFireBird& dm = till.CriaDm();
    TEncerramento enc;
    // Every amount is different, so a value written to the wrong column cannot pass unseen.
    enc.VlrTroco = 1;
    enc.VlrDinheiro = 20;
    enc.VlrCheque = 3;
    enc.VlrConvenio = 4;
    enc.VlrCartao = 5;
    // "A" marks VlrDescAcresc as a surcharge. The row is still expected to hold 2.5 in VLRDESCONTO
    // and 0 in VLRACRESCIMO, so a reader of this table cannot tell a surcharge from a discount by
    // the column.
    enc.IndicadorDescAcresc = "A";
    enc.VlrDescAcresc = 2.5;
    enc.DocuRec = std::make_unique<TDocuRec>();
    enc.DocuRec->Texto = "DOC1";
    enc.Cliente->CodCliente = "000010";
    // GravaLiquidacaoEcf takes no arguments: payments and customer come from the closing, while
    // coupon number and till come from the device, whose Caixa ends up in NUMEROMAQUINA. All of
    // these must be set before the call.
    till.Dispositivo->Encerramento = &enc;
    till.Dispositivo->NumeroCupom = "000321";
    till.Dispositivo->Caixa = "0002";
    dm.GravaLiquidacaoEcf();
    till.Dispositivo->Encerramento = nullptr;
    EXPECT_EQ(Um("SELECT CODEMPRESA || '|' || CUPOM || '|' || NUMEROMAQUINA || '|' || CODDOCTO || '|' || CODCLIENTE "
                 "|| '|' || TIPODOCTO FROM LIQUIDACAOECF"),
              "01|000321|0002|DOC1|000010|CF");
    // The conditions are counted together, so "1" means that a single row holds all the amounts at
    // once.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM LIQUIDACAOECF WHERE VLRTROCO = 1 AND VLRDINHEIRO = 20 AND VLRCHEQUE = 3 "
                 "AND VLRCONVENIO = 4 AND VLRCARTAO = 5 AND VLRDESCONTO = 2.5 AND VLRACRESCIMO = 0"),
              "1");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM LIQUIDACAOECF WHERE DATALIQUIDACAO = CAST('TODAY' AS DATE)"), "1");
}

TEST_F(Espelhos, FuelMovementsOfThePeriodByStatus) {
    TDmFireBird& dm = till.CriaDm();
    // With no fuelling in the period the result is null, so the pointer has to be tested before
    // use.
    EXPECT_EQ(dm.BuscaMovimentoTanques(Dia(1), Dia(31)), nullptr);
    // CODBICO joins pump and nozzle with a hyphen: "01-02" is read back as pump 01 and nozzle 02,
    // and its row supplies tank 07.
    till.Executa("INSERT INTO BOMBAS (CODBICO, CODTANQUE, CODEMPRESA, DESCRICAO) VALUES ('01-02', '07', '01', 'GASOLINA')");
    // EMITIDO and REMANESCENTE are raw SQL so that null and the empty string can both be tried.
    // The final counter is the initial one plus the 10 litres.
    auto abastecimento = [&](int id, const char* data, const char* emitido, const char* remanescente, double ei) {
        till.Executa("INSERT INTO MVABAST (ID, CODBICO, DATA, HORA, ENCERRANTEINICIAL, ENCERRANTEFINAL, LITRAGEM, "
                     "EMITIDO, REMANESCENTE) VALUES (" + std::to_string(id) + ", '01-02', '" + data + "', '08:00:00', " +
                     std::to_string(ei) + ", " + std::to_string(ei + 10) + ", 10, " + emitido + ", " + remanescente + ")");
    };
    // EMITIDO decides the status: "A" gives AFERIÇÃO and an empty mark gives PENDENTE. The first
    // two rows are inserted with the higher counter first, so the expected order proves the sort.
    abastecimento(1, "10.05.2026", "'A'", "NULL", 200);
    abastecimento(2, "10.05.2026", "''", "''", 100);
    abastecimento(3, "10.05.2026", "'S'", "NULL", 300);   // sold in a coupon: not pending
    abastecimento(4, "10.05.2026", "NULL", "'S'", 400);   // remnant
    abastecimento(5, "10.06.2026", "NULL", "NULL", 500);  // outside the period
    auto anexo = dm.BuscaMovimentoTanques(Dia(1), Dia(31));
    ASSERT_TRUE(anexo);
    ASSERT_EQ(anexo->C2->Count(), 2);
    // The closing record's total must equal the number of C2 rows, here fuellings 1 and 2.
    EXPECT_EQ(anexo->C9->TotalRegistros, 2);
    EXPECT_EQ(anexo->C1->CNPJ, "11222333000181");
    // Ordered by pump, nozzle and initial encerrante.
    const TRegistroC02& pendente = *anexo->C2->Items(0);
    EXPECT_EQ(pendente.Status, "PENDENTE");
    EXPECT_DOUBLE_EQ(pendente.EncerranteInicial, 100);
    EXPECT_EQ(pendente.Tanque, "07");
    EXPECT_EQ(pendente.Bomba, "01");
    EXPECT_EQ(pendente.Bico, "02");
    // A pending fuelling is reported with midnight, not with the 08:00:00 of its row.
    EXPECT_EQ(pendente.Hora, "00:00:00");
    EXPECT_EQ(pendente.Id, "2");
    EXPECT_DOUBLE_EQ(pendente.Volume, 10);
    EXPECT_EQ(anexo->C2->Items(1)->Status, "AFERIÇÃO");
}

// A fuelling sold in a coupon comes from the coupon's line, with the printer's serial and the coupon's
// number and time; a cancelled coupon's line is left out.
TEST_F(Espelhos, FuelSoldInACouponComesFromTheCoupon) {
    TDmFireBird& dm = till.CriaDm();
    till.Executa("INSERT INTO BOMBAS (CODBICO, CODTANQUE, CODEMPRESA, DESCRICAO) VALUES ('01-02', '07', '01', 'GASOLINA')");
    // The serial number is stored in the coded form that CriptografaCodigos gives. The annex is
    // expected to show plain SERIE01, so the reader has to decode it.
    till.Executa("INSERT INTO PDVFISC (MAQUINA, NUMSERIE, CODEMPRESA, NUMEROMAQUINA) VALUES ('0003', '" +
                 TFuncoesMirvano().CriptografaCodigos("SERIE01", 7) + "', '01', '0003')");
    // Seeds three linked rows: the coupon header, its fuel line and the fuelling marked "S" with
    // the coupon's key. Header and line have different times, which shows which of the two is
    // used.
    auto cupom = [&](const char* numero, const char* cancelado, const char* hora, double ei, int id) {
        till.Executa(std::string("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, HORA, CANCELADO) "
                                 "VALUES ('01', '0003', '") + numero + "', '0003', '12.05.2026', '" + hora + "', " +
                     cancelado + ")");
        till.Executa(std::string("INSERT INTO VENDPDV (CODPROD, CODEMPRESA, PDV, CUPOM, ITEM, CODGRADE, CODBICO, DATAMOV, "
                                 "HORAMOV, ENCERRANTEINICIAL, ENCERRANTEFINAL, QUANTIDADE) VALUES ('000009', '01', "
                                 "'0003', '") + numero + "', '001', '0000', '01-02', '12.05.2026', '09:15:00', " +
                     std::to_string(ei) + ", " + std::to_string(ei + 25) + ", 25)");
        till.Executa("INSERT INTO MVABAST (ID, CODBICO, DATA, HORA, ENCERRANTEINICIAL, ENCERRANTEFINAL, LITRAGEM, "
                     "EMITIDO, PDV, CUPOM) VALUES (" + std::to_string(id) + ", '01-02', '12.05.2026', '09:15:00', " +
                     std::to_string(ei) + ", " + std::to_string(ei + 25) + ", 25, 'S', '0003', '" + numero + "')");
    };
    cupom("000041", "'N'", "09:20", 1000, 11);
    // The cancelled coupon's fuelling is marked as sold, so it does not come back as pending
    // either; it is missing from the annex altogether.
    cupom("000042", "'S'", "09:30", 2000, 12);
    auto anexo = dm.BuscaMovimentoTanques(Dia(1), Dia(31));
    ASSERT_TRUE(anexo);
    ASSERT_EQ(anexo->C2->Count(), 1);
    const TRegistroC02& vendido = *anexo->C2->Items(0);
    EXPECT_EQ(vendido.Status, "EMITIDO CF");
    EXPECT_EQ(vendido.NumeroSerie, "SERIE01");
    EXPECT_EQ(vendido.Cupom, 41);
    // This is the header's 09:20 with seconds added, not the line's 09:15:00.
    EXPECT_EQ(vendido.Hora, "09:20:00");
    // The id is that of the MVABAST row, so the coupon's line has been matched back to its
    // fuelling.
    EXPECT_EQ(vendido.Id, "11");
    EXPECT_EQ(vendido.Tanque, "07");
    EXPECT_DOUBLE_EQ(vendido.EncerranteInicial, 1000);
    EXPECT_DOUBLE_EQ(vendido.Volume, 25);
}

TEST_F(Espelhos, JRegistersOfThePeriodInIdOrder) {
    TDmFireBird& dm = till.CriaDm();
    // Both readers give null when the period holds no register.
    EXPECT_EQ(dm.BuscaRegistrosJ1(Dia(1), Dia(31)), nullptr);
    EXPECT_EQ(dm.BuscaRegistrosJ2(Dia(1), Dia(31)), nullptr);
    // The writer takes the date as the raw number inside TDateTime. The amounts agree: 100 less a
    // discount of 5 is 95.
    dm.GravaRegistroJ1("111", "V", Dia(10).value, 100, 5, 0, "V", 95, "N", 0, "D", "FULANO", "123", "000001", "1",
                       "CHAVE1", "01");
    dm.GravaRegistroJ1("111", "V", Dia(25).value, 50, 0, 0, "V", 50, "N", 0, "D", "BELTRANO", "456", "000002", "1",
                       "CHAVE2", "01");
    // The item belongs to the first note through number, series and key. Its net value is 2 x 50 -
    // 5 = 95, and the 3 and 2 after the totaliser are the decimals of quantity and value.
    dm.GravaRegistroJ2("111", "001", Dia(10).value, "P1", "PRODUTO", 2, "UN", 50, 5, 0, 95, "T1800", 3, 2, "000001",
                       "1", "CHAVE1", "01");
    // The period ends before the second note of 25 May, so the first one alone is returned.
    auto j1 = dm.BuscaRegistrosJ1(Dia(1), Dia(20));
    ASSERT_TRUE(j1);
    ASSERT_EQ(j1->Count(), 1);
    EXPECT_EQ(j1->Items(0)->NumNotaFiscal, "000001");
    EXPECT_DOUBLE_EQ(j1->Items(0)->ValorTotLiq, 95);
    EXPECT_EQ(j1->Items(0)->NomeCliente, "FULANO");
    // The digest is looked up by the register's id, so writing a J1 must also have stored the
    // digest of its mirror.
    EXPECT_FALSE(dm.BuscaMD5EspelhoJ1(j1->Items(0)->Id).empty());
    auto todos = dm.BuscaRegistrosJ1(Dia(1), Dia(31));
    ASSERT_EQ(todos->Count(), 2);
    EXPECT_LT(todos->Items(0)->Id, todos->Items(1)->Id);
    auto j2 = dm.BuscaRegistrosJ2(Dia(1), Dia(31));
    ASSERT_TRUE(j2);
    ASSERT_EQ(j2->Count(), 1);
    EXPECT_EQ(j2->Items(0)->TotalizadorParc, "T1800");
    EXPECT_EQ(j2->Items(0)->CasasDecQuant, 3);
    EXPECT_DOUBLE_EQ(j2->Items(0)->Quantidade, 2);
    // Another company's registers stay out.
    till.Executa("INSERT INTO ECF_REGISTROJ1 (ID, CODEMPRESA, DATAEMISSAO, NUMNOTAFISCAL, SERIENOTAFISCAL) "
                 "VALUES (900, '02', '10.05.2026', '000009', '1')");
    // The added row lies within the period, so its company code "02" is the one thing that keeps
    // the count at 2.
    EXPECT_EQ(dm.BuscaRegistrosJ1(Dia(1), Dia(31))->Count(), 2);
}

} // namespace

// ---- Registers of a web DAV ----------------------------------------------------------------------

namespace davweb {

// Builds a web item with fixed amounts, net 2 x 10 - 1 + 0.5 = 19.5. ICMS and ISS are both filled,
// so the saved rate shows which one was chosen from st and clas. The date is text with the year
// first.
std::unique_ptr<produto> Item(const char* cod, int ordem, const char* st, const char* clas) {
    auto p = std::make_unique<produto>();
    p->cProd = cod;
    p->numeroOrdem = ordem;
    p->DataInclusao = "2026-05-20";
    p->situacaoTributaria = st;
    p->clas = clas;
    p->indicadorCancelamento = "N";
    p->xProd = std::string("ITEM ") + cod;
    p->uVen = "UN";
    p->qCom = 2;
    p->vUnVen = 10;
    p->vDesc = 1;
    p->vAcresc = 0.5;
    p->pICMS = 18;
    p->ISS = 5;
    p->numeroCasasQuantidade = 3;
    p->numeroCasasValor = 2;
    return p;
}

// Builds a DAV without items or changes; the tests add those.
std::unique_ptr<buscarDAV> Dav(const char* numero) {
    auto d = std::make_unique<buscarDAV>();
    d->DAV = numero;
    d->cliente = std::make_unique<cliente>();
    d->cliente->xNome = "CLIENTE WEB";
    // The blank CNPJ must count as missing, so the CPF is used instead, and the CPF's trailing
    // space must be trimmed. The header row is expected to hold 12345678909.
    d->cliente->CNPJ = " ";
    d->cliente->CPF = "12345678909 ";
    d->formpag = std::make_unique<formPag>();
    d->formpag->totalPed = 38;
    return d;
}

} // namespace davweb

class DavWeb : public Espelhos {
protected:
    void SetUp() override {
        // The base set-up comes first because it seeds the parameters and the company; the
        // products are added to that database.
        Espelhos::SetUp();
        // Both products must exist, since an item whose product is not in PRODUTO makes the whole
        // import fail.
        for (const char* cod : {"000001", "000002"})
            till.Executa(std::string("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, "
                                     "CODTIPOPRODUTO) VALUES ('") + cod + "', 'P', 'REF" + cod + "', 'UN', '00')");
    }
    // Gives -1 when the count is not a number, so a failed read cannot pass for an empty table.
    int Conta(const std::string& tabela) { return plat::StrToIntDef(Um("SELECT COUNT(*) FROM " + tabela), -1); }
};

TEST_F(DavWeb, HeaderItemsAndChangesAreWrittenTogether) {
    TDmFireBird& dm = till.CriaDm();
    auto dav = davweb::Dav("123");
    dav->produto.push_back(davweb::Item("000001", 1, "T", "M"));
    dav->produto.push_back(davweb::Item("000002", 2, "F", "M"));
    // The change describes item 2 again, with its own copy of the product, because the log entry
    // owns its item.
    auto mudanca = std::make_unique<ECFSdDAVLogDav>();
    mudanca->produtoItem = davweb::Item("000002", 2, "F", "M");
    mudanca->dataAlteracao = "2026-05-21";
    mudanca->dataHoraAlteracao = "2026-05-21 10:00:00";
    mudanca->tipoAlteracao = "A";
    dav->logAlteracoes.push_back(std::move(mudanca));
    EXPECT_TRUE(dm.GravaLogDavImportado(*dav, Dia(20)));
    // Checked after success, after a refusal and after a failure: the import must finish its
    // transaction on each of these paths.
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
    EXPECT_EQ(Conta("ECF_REGISTROD2"), 1);
    EXPECT_EQ(Um("SELECT TITULODAV || '|' || NOMECLIENTE || '|' || CNPJCLIENTE FROM ECF_REGISTROD2"),
              "IMPRESSÃO ORÇAMENTO|CLIENTE WEB|12345678909");
    EXPECT_EQ(Conta("ECF_REGISTROD3"), 2);
    // Each item is written together with a mirror row, so the two tables must have equal counts.
    EXPECT_EQ(Conta("ESPELHOECF_REGISTROD3"), 2);
    // A substituted item has no rate in D3; as a change in D4 it carries its ICMS rate.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ECF_REGISTROD3 WHERE NUMITEM = 2 AND ALIQUOTA = 0"), "1");
    // Item 1 is taxed and keeps its 18; its net total is 2 x 10 - 1 + 0.5 = 19.5.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ECF_REGISTROD3 WHERE NUMITEM = 1 AND ALIQUOTA = 18 AND TOTALLIQUIDO = 19.5"), "1");
    EXPECT_EQ(Conta("ECF_REGISTROD4"), 1);
    // The time is the second half of dataHoraAlteracao. CANCELADO is expected as "I" although the
    // item's own indicator is "N".
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ECF_REGISTROD4 WHERE ALIQUOTA = 18 AND CANCELADO = 'I' AND TIPOALTERACAO = 'A' "
                 "AND HORA_ALTERACAO = '10:00:00'"),
              "1");

    // A rerun replaces the items and changes of the DAV.
    EXPECT_TRUE(dm.GravaLogDavImportado(*dav, Dia(20)));
    EXPECT_EQ(Conta("ECF_REGISTROD2"), 1);
    EXPECT_EQ(Conta("ECF_REGISTROD3"), 2);
    EXPECT_EQ(Conta("ECF_REGISTROD4"), 1);

    // Once printed on the ECF it is left as it is.
    till.Executa("UPDATE ECF_REGISTROD2 SET COOECFFISCAL = '000123'");
    // One item is removed so that a rewrite would be visible: D3 would drop to one row. The counts
    // of 2 and 1 show that the refusal came before the old rows were deleted, or that the deletion
    // was undone.
    dav->produto.pop_back();
    EXPECT_FALSE(dm.GravaLogDavImportado(*dav, Dia(20)));
    EXPECT_EQ(Conta("ECF_REGISTROD3"), 2);
    EXPECT_EQ(Conta("ECF_REGISTROD4"), 1);
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
}

// The import is all or nothing: an error at the second item or at a change must also undo the
// header and the items already accepted.
TEST(DavWebFalhas, AnUnknownProductOrAFailedChangeLeavesNothing) {
    struct Caso {
        const char* nome;
        const char* produtoItem;
        const char* produtoMudanca;
        bool falhaD4;
    } casos[] = {
        {"produto do item desconhecido", "999999", "000001", false},
        {"produto da mudanca desconhecido", "000001", "999999", false},
        {"mudanca recusada pela base", "000001", "000001", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case has its own database, since the trigger created for the last one would
        // otherwise stay and affect the others.
        TTillFixture t;
        t.SemeiaParametros();
        t.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODTIPOPRODUTO) VALUES "
                  "('000001', 'P', 'REF1', 'UN', '00')");
        // The trigger makes the database itself refuse the D4 insert. This reaches the error path
        // that valid products cannot reach.
        if (c.falhaD4) {
            t.Executa("CREATE EXCEPTION E_SEM_D4 'd4 recusado'");
            t.Executa("CREATE TRIGGER T_RECUSA_D4 FOR ECF_REGISTROD4 BEFORE INSERT AS "
                      "BEGIN EXCEPTION E_SEM_D4; END");
        }
        TDmFireBird& dm = t.CriaDm();
        auto dav = davweb::Dav("124");
        // The first item is valid in each case, so there is good data that must not be left behind
        // when the second item or the change fails.
        dav->produto.push_back(davweb::Item("000001", 1, "T", "M"));
        dav->produto.push_back(davweb::Item(c.produtoItem, 2, "T", "M"));
        auto mudanca = std::make_unique<ECFSdDAVLogDav>();
        mudanca->produtoItem = davweb::Item(c.produtoMudanca, 1, "T", "P");
        mudanca->tipoAlteracao = "I";
        dav->logAlteracoes.push_back(std::move(mudanca));
        EXPECT_FALSE(dm.GravaLogDavImportado(*dav, plat::EncodeDate(2026, 5, 20)));
        EXPECT_FALSE(dm.CnMirvano->InTransaction());
        // A second connection sees committed rows alone. Together with the check that no
        // transaction is open, a zero here means that nothing was stored or is still waiting.
        auto c2 = t.Banco().Connect();
        plat::db::Query q(*c2);
        // Counts cannot be negative, so the sum is zero only if all four tables are empty.
        // RDB$DATABASE has exactly one row, which makes the query return one value.
        q.SetSQL("SELECT (SELECT COUNT(*) FROM ECF_REGISTROD2) + (SELECT COUNT(*) FROM ECF_REGISTROD3) + "
                 "(SELECT COUNT(*) FROM ECF_REGISTROD4) + (SELECT COUNT(*) FROM ESPELHOECF_REGISTROD2) FROM RDB$DATABASE");
        q.Open();
        EXPECT_EQ(q.Fields(0).AsInteger(), 0);
        // An unknown product is refused silently with false; an error raised by the database also
        // shows one message to the operator.
        EXPECT_EQ(t.Mensagens->shown.size(), c.falhaD4 ? 1u : 0u);
        if (c.falhaD4) {
            EXPECT_EQ(t.Mensagens->shown[0].text.rfind("Ocorreu o erro: ", 0), 0u);
        }
    }
}
