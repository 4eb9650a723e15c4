// The lookups of the data module beside the product lookup, on embedded databases: checks and
// kits, stock, customers and their registration, people, cards, search statements and the small
// registers.
#include <gtest/gtest.h>

#include "dav-documents/baixa/itembaixarbo.h"
#include "records/sessao.h"
#include "platform/base/exception.h"
#include "pos-model/dadosreducaoz.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/consultas_pdv.h"
#include "statutory/anexos.h"
#include "posdata-interface/controles.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/leituras.h"
#include "support/posdata.h"
#include "sync/sincronizacaojava.h"

namespace {

using mvtest::TTillFixture;

// Customer codes carry 8 characters at the till ("00000007", company prefix + 6 digits); the
// shared schema still makes CLIENTE and COMPCLIE with 6, so these tests widen them.
void AlargaCodigoCliente(TTillFixture& till) {
    // The primary key's name is read from the system tables because it isn't fixed here; the key
    // is dropped before CODCLIENTE changes type and put back afterwards, and only where one was
    // found. RESTRICAO is set to NULL at the start of each pass because a SELECT INTO that finds
    // no row leaves its variable untouched, which would carry the first table's constraint name
    // into the second.
    till.Executa("EXECUTE BLOCK AS DECLARE TABELA VARCHAR(31); DECLARE RESTRICAO VARCHAR(31); BEGIN "
                 "FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('CLIENTE', "
                 "'COMPCLIE') INTO :TABELA DO BEGIN RESTRICAO = NULL; "
                 "SELECT FIRST 1 TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = "
                 ":TABELA AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' INTO :RESTRICAO; "
                 "IF (RESTRICAO IS NOT NULL) THEN EXECUTE STATEMENT 'ALTER TABLE ' || TABELA || ' DROP CONSTRAINT ' || "
                 "RESTRICAO; EXECUTE STATEMENT 'ALTER TABLE ' || TABELA || ' ALTER CODCLIENTE TYPE VARCHAR(8)'; "
                 "IF (RESTRICAO IS NOT NULL) THEN EXECUTE STATEMENT 'ALTER TABLE ' || TABELA || ' ADD PRIMARY KEY "
                 "(CODCLIENTE)'; END END");
}

// Common start of the tests here. It runs right after the fixture is made: the widening has to
// come before a test inserts its eight-character customer codes, and the FILIAIS row gives branch
// 01, the company code used in most of the seeded rows.
void PreparaClientesLargos(TTillFixture& till) {
    AlargaCodigoCliente(till);
    till.SemeiaParametros();
    till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
    till.Controle->DocumentoEletronico = true;
}

// Returns the first column of the first row as text. A query without rows and a NULL column both
// give an empty string, so an expected "" doesn't prove by itself that the row exists.
std::string Um(TTillFixture& till, const std::string& sql) {
    auto c = till.Banco().Connect();
    plat::db::Query q(*c);
    q.SetSQL(sql);
    q.Open();
    std::string valor = q.Eof() ? std::string() : q.Fields(0).AsString();
    q.Close();
    return valor;
}

// ---- Checks and kits ---------------------------------------------------------------------------

TEST(Verificacoes, ProductCodesKitsAndStockGroups) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, CODGRUPO, CODSUBGRUPO, TIPOPROD, PRECO) "
                 "VALUES ('123456', 'A', 'R1', 'G1', 'S1', 'R', 4)");
    // The reference of this product equals the code of the one above, so a lookup of "123456" has
    // two candidates and shows which is tried first.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, CODGRUPO, TIPOPROD, PRECO) "
                 "VALUES ('000002', 'B', '123456', 'G2', 'S', 2)");
    // Kit 000009 is described twice with different contents, product 123456 here and product
    // 000002 in KITCAB and KITITEM, so the component that comes back tells which source was read.
    till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000009', '123456', 2)");
    till.Executa("INSERT INTO KITCAB (ID_KIT, CODPROD) VALUES (1, '000009')");
    till.Executa("INSERT INTO KITITEM (ID_KIT, CODPROD, CODGRADE, QUANTIDADE) VALUES (1, '000002', '0000', 5)");
    till.Executa("INSERT INTO PARAPDV (CODEMPRESA, VALIDAESTPORGRUPO) VALUES ('01', 'S')");
    // The excluded subgroup is ZZZ while product 123456 sits in S1; the exclusion can reach it
    // only if ZZZ stands for every subgroup of G1.
    till.Executa("INSERT INTO GRUPOSNAOVALIDAEST (CODGRUPO, CODSUBGRUPO) VALUES ('G1', 'ZZZ')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.VerificaProduto("123456"), "123456");  // order CRF: the code first
    // Seven characters that match no seeded code or reference: the lookup reports this by
    // throwing, not by returning an empty code.
    EXPECT_THROW(dm.VerificaProduto("1234567"), plat::Exception);
    EXPECT_EQ(dm.VerificaProduto("R1"), "123456");
    EXPECT_TRUE(dm.VerificaKit("000009"));
    EXPECT_FALSE(dm.VerificaKit("123456"));
    auto kit = dm.BuscaComponentesKit("000009");  // KitPadrao wins over KITCAB
    ASSERT_EQ(kit->Count(), 1);
    EXPECT_EQ(kit->GetItem(0)->GetCodProd(), "123456");
    // The kit row carries no price; the 4 comes from the PRECO of the component's own product row.
    EXPECT_DOUBLE_EQ(kit->GetItem(0)->GetPreco(), 4);
    EXPECT_TRUE(dm.ExisteServico("000002"));
    EXPECT_FALSE(dm.ExisteServico("123456"));
    EXPECT_FALSE(dm.ValidaEstoquePorGrupo("123456"));  // ZZZ: the whole group
    // Group G2 has no row in GRUPOSNAOVALIDAEST, so its stock remains subject to the check.
    EXPECT_TRUE(dm.ValidaEstoquePorGrupo("000002"));
}

TEST(Verificacoes, CustomerByCpfAndOpenComanda) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000007', 'ANA', '111')");
    // Three orders cover the conditions of the lookup: M1 is open with an item, M2 has an item but
    // is closed, and M3 is open without items.
    till.Executa("INSERT INTO COMANDAC (CODEMPRESA, CODVENDA, REFERENCIA, FECHAMENTO) VALUES ('01', 1, 'M1', 0)");
    till.Executa("INSERT INTO COMANDAI (CODEMPRESA, CODVENDA, QUANTIDADE, PRECOUNIT) VALUES ('01', 1, 2, 3.5)");
    till.Executa("INSERT INTO COMANDAC (CODEMPRESA, CODVENDA, REFERENCIA, FECHAMENTO) VALUES ('01', 2, 'M2', 1)");
    till.Executa("INSERT INTO COMANDAI (CODEMPRESA, CODVENDA, QUANTIDADE, PRECOUNIT) VALUES ('01', 2, 1, 1)");
    till.Executa("INSERT INTO COMANDAC (CODEMPRESA, CODVENDA, REFERENCIA, FECHAMENTO) VALUES ('01', 3, 'M3', 0)");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaClientePorCpfCnpj("111"), "00000007");
    // An unknown document gives the code of eight zeros, not an empty string, so a caller has to
    // compare with that value.
    EXPECT_EQ(dm.BuscaClientePorCpfCnpj("999"), "00000000");
    auto c = dm.BuscaComandaReferencia("M1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CodVenda, 1);
    // The total is worked out from the items: 2 x 3.5 = 7.
    EXPECT_DOUBLE_EQ(c->TotalComanda, 7);
    EXPECT_EQ(dm.BuscaComandaReferencia("M2"), nullptr);  // closed
    EXPECT_EQ(dm.BuscaComandaReferencia("M3"), nullptr);  // no items
}

// ---- Stock --------------------------------------------------------------------------------------

TEST(Estoque, ComparisonsRoundToThreeDecimals) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("UPDATE PARAMECF SET VALIDAREST = 'S'");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000001', 'A', 'R')");
    // Just above the quantity of 1 used below. Together with the later 0.9994 it frames the
    // rounding: 1.0004 becomes 1.000 and covers 1, while 0.9994 becomes 0.999 and doesn't.
    // Rounding to two decimals would turn 0.9994 into 1.00 and let it pass.
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '01', '0000', 1.0004)");
    TDmFireBird& dm = till.CriaDm();
    classProduto::TProduto p;
    p.CodProd = "000001";
    p.TipoProd = "R";
    p.TipoGrade = 2;
    p.Quantidade = 1;
    // The query itself returns the stock unrounded; the rounding belongs to the comparison in
    // ValidaEstoqueProduto.
    EXPECT_NEAR(dm.ConsultaEstoque(&p, true), 1.0004, 1e-9);
    EXPECT_TRUE(dm.ValidaEstoqueProduto(&p));
    till.Executa("UPDATE COMPPROD SET ESTOQUE = 0.9994");
    EXPECT_FALSE(dm.ValidaEstoqueProduto(&p));
    // Written off as six units of itself: six times the quantity.
    till.Executa("UPDATE COMPPROD SET ESTOQUE = 5");
    // With "M" the factor multiplies: 1 x 6 = 6 is needed and 5 are in stock. Without the
    // conversion, 5 would cover the quantity of 1 and the check would pass.
    p.CodProdBaixa = "000001";
    p.FatorConvBaixa = 6;
    p.MultDivBaixa = "M";
    EXPECT_FALSE(dm.ValidaEstoqueProduto(&p));
    // An empty write-off code is enough to switch the conversion off; the factor and "M" stay set
    // on the object. The list checks below rely on this, as they count plain quantities.
    p.CodProdBaixa.clear();
    // Codes beginning with "P" are never checked.
    classProduto::TProduto pacote;
    // No product or stock row exists for this code and the quantity is 100, so the check can pass
    // only by skipping the stock.
    pacote.CodProd = "P00001";
    pacote.Quantidade = 100;
    EXPECT_TRUE(dm.ValidaEstoqueProduto(&pacote));
    // The items already gathered count against the stock: 4 - (2 + 1) < 2.
    till.Executa("UPDATE COMPPROD SET ESTOQUE = 4");
    // Two separate entries of the same product, so the list check has to add them up: 2 + 1 = 3
    // already taken.
    TColProdutos itens;
    for (double q : {2.0, 1.0}) {
        auto item = std::make_unique<classProduto::TProduto>();
        item->CodProd = "000001";
        item->Quantidade = q;
        // The list takes over the item; the local pointer is empty after the move.
        itens.Add(std::move(item));
    }
    p.Quantidade = 2;
    EXPECT_FALSE(dm.ValidaEstoqueProdutoLista(&p, &itens));
    p.Quantidade = 1;
    // 4 - 3 = 1 covers a quantity of 1: stock that is exactly enough is accepted.
    EXPECT_TRUE(dm.ValidaEstoqueProdutoLista(&p, &itens));
}

TEST(Estoque, BaseOfSubdivisionsTakesTheStockOfItsComponents) {
    TTillFixture till;
    PreparaClientesLargos(till);
    // The shared instance is reset here and again at the end, so that this test neither starts
    // from another one's state nor leaves its own behind.
    TItemBaixarBO::ResetInstance();
    till.Executa("UPDATE PARAMECF SET VALIDAREST = 'S'");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000010', 'BASE', 'R')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000011', 'PARTE', 'R')");
    // One unit of the base takes 50 percent of a unit of the part. The base has no COMPPROD row of
    // its own, so whatever stock it shows has to be derived from the part.
    till.Executa("INSERT INTO ITEMBAIXAR (CODPRODBASE, CODPROD, PERCENTUAL) VALUES ('000010', '000011', 50)");
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000011', '01', '0000', 10)");
    TDmFireBird& dm = till.CriaDm();
    // The subdivision stock reads the session's branch, which the start-up logs in.
    TSessao::getInstancia().setFilialLogada("01");
    classProduto::TProduto base;
    base.CodProd = "000010";
    base.TipoProd = "R";
    base.TipoGrade = 2;
    // 10 units of the part at 50 percent each make 10 / 0.5 = 20 units of the base.
    EXPECT_NEAR(dm.ConsultaEstoque(&base, true), 20, 1e-9);
    // 20 is the derived stock exactly and passes; 21 is the first whole quantity beyond it. The
    // validation therefore uses the same derived figure as ConsultaEstoque.
    base.Quantidade = 20;
    EXPECT_TRUE(dm.ValidaEstoqueProduto(&base));
    base.Quantidade = 21;
    EXPECT_FALSE(dm.ValidaEstoqueProduto(&base));
    TItemBaixarBO::ResetInstance();
    // Clears the branch logged in above, so that later tests don't run with it.
    TSessao::ResetInstance();
}

TEST(Estoque, KitAvailabilityIsLimitedByTheScarcestComponent) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000001', 'A', 'R')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000002', 'B', 'R')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000003', 'S', 'S')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD) VALUES ('000004', 'Z', 'R')");
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '01', '0000', 10)");
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000002', '01', '0000', 5)");
    // The components of kit 000100 allow 10 / 3 = 3.33 kits from product 000001 and 5 / 1 = 5 from
    // product 000002, so the first is the limit.
    till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000100', '000001', 3)");
    till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000100', '000002', 1)");
    // A component with quantity 0 and no stock row. It must be left out of the calculation: it
    // would otherwise mean a division by zero or bring the availability down to nothing.
    till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000100', '000004', 0)");
    // Kit 000200 holds nothing but a service, so it has no component whose stock could limit it.
    till.Executa("INSERT INTO KITPADRAO (CODKIT, CODPROD, QUANTIDADE) VALUES ('000200', '000003', 1)");
    TDmFireBird& dm = till.CriaDm();
    std::string componente;
    // The availability is a fraction, not cut to whole kits, and the code of the limiting
    // component is written to the second argument.
    EXPECT_NEAR(dm.CalculaDisponibilidadeKit("000100", componente), 10.0 / 3.0, 1e-9);
    EXPECT_EQ(componente, "000001");
    // With no limiting component the result is this huge number instead of zero, so that a
    // comparison with a quantity passes. The second argument still holds "000001" from the call
    // before and has to be emptied.
    EXPECT_DOUBLE_EQ(dm.CalculaDisponibilidadeKit("000200", componente), 9.9E+100);
    EXPECT_EQ(componente, "");
    classProduto::TProduto kit;
    kit.CodProd = "000100";
    // ConsultaEstoque recognises the kit from its code alone, as no other field is set and 000100
    // has no stock row, and arrives at the same figure as CalculaDisponibilidadeKit.
    EXPECT_NEAR(dm.ConsultaEstoque(&kit, false), 10.0 / 3.0, 1e-9);
}

// ---- Customers ----------------------------------------------------------------------------------

TEST(Clientes, LookupPadsTheCodeAndRefusesInactiveCustomers) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('1', 'CAMPINAS', 'SP')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CODCIDADE, CLIBLOQUEADO, LIMITECREDITO, CELULAR) "
                 "VALUES ('00000007', 'ANA', 'S', '1', 'S', 150, '9999')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000008', 'BIA', 'N')");
    TDmFireBird& dm = till.CriaDm();
    // The typed "7" is filled with zeros on the left to eight characters before the search.
    auto c = dm.BuscaCliente("7");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CodCliente, "00000007");
    EXPECT_EQ(c->DescCidade, "CAMPINAS");
    // A blocked customer is still returned, with the flag set, whereas an inactive one is refused;
    // acting on the block is left to the caller.
    EXPECT_TRUE(c->Bloqueado);
    EXPECT_DOUBLE_EQ(c->LimiteCredito, 150);
    EXPECT_EQ(c->Celular, "9999");
    EXPECT_NE(dm.BuscaCliente("000000070"), nullptr);  // cut to its first 8 characters
    // Drops whatever was shown so far, so that the text compared below comes from the two failing
    // lookups alone.
    till.Mensagens->shown.clear();
    // An inactive customer and an unknown one both give a null pointer; the message is what tells
    // them apart. Mostrado joins the messages in order and ends each with "|".
    EXPECT_EQ(dm.BuscaCliente("8"), nullptr);
    EXPECT_EQ(dm.BuscaCliente("9"), nullptr);
    EXPECT_EQ(Mostrado(till), "Este Cliente não está ativo!|Cliente não Cadastrado!|");
}

TEST(Clientes, WebEditionFallbackReadsTheImportedCustomer) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("UPDATE PARAMECF SET UTILIZADAVJAVA = 'S'");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'CARTAO', 'S')");
    // Makes customer 00000001 the holder of a convention card. The customer is active and stored
    // locally, so the refusal further down can only come from this row.
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, CODCLIENTE) VALUES ('0001', '2', 'CONV', '00000001')");
    TDmFireBird& dm = till.CriaDm();
    std::string pedido;
    // Plays the import from the web service: it notes the code asked for and, for 00000050 alone,
    // writes the customer through the module's own connection. Returning true means the row is now
    // there, and the lookup then finds it locally; false leaves the customer unknown.
    dm.ImportaClienteWebServico = [&](const std::string& codigo) {
        pedido = codigo;
        if (codigo != "00000050") return false;
        plat::db::Query q(*dm.CnMirvano);
        q.SetSQL("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000050', 'WEB', 'S')");
        q.ExecSQL();
        return true;
    };
    auto c = dm.BuscaCliente("50");
    ASSERT_NE(c, nullptr);
    // The import receives the padded code, not the "50" that was typed.
    EXPECT_EQ(pedido, "00000050");
    EXPECT_EQ(c->Nome, "WEB");
    // The holder of a convention card is not a customer of the lookup.
    EXPECT_EQ(dm.BuscaCliente("1"), nullptr);
    // One message in all: the lookup that succeeded through the import shows nothing on the way.
    EXPECT_EQ(Mostrado(till), "Cliente não Cadastrado!|");
}

TEST(Clientes, QuickRegistrationNumbersPerCompany) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO PARACAD (CODCLIENTEEMP) VALUES ('S')");
    // The counter holds the last number given out, so the next customer gets 41 + 1 = 42.
    till.Executa("INSERT INTO NCLIENTE (CODEMPRESA, NUMEROCLIENTES) VALUES ('01', 41)");
    TDmFireBird& dm = till.CriaDm();
    auto c = ClassCliente::CriaCliente();
    c->Nome = "NOVO";
    c->CGCCPF = "123.456.789-01";
    c->Endereco = "RUA A";
    c->Numero = "10";
    c->Fone = "1234";
    dm.GravaClienteRapido(c.get());
    // Company prefix "01" followed by 42 in six digits. The new code is also written back into the
    // object, which the second save depends on.
    EXPECT_EQ(c->CodCliente, "01000042");
    EXPECT_EQ(Um(till, "SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '01'"), "42");
    // Three columns in one comparison: "F" derived from the eleven-digit document, the address
    // copied to the billing address, and the phone. If one of them were NULL, the whole
    // concatenation would be NULL and the check would fail.
    EXPECT_EQ(Um(till, "SELECT PESSOA_FJ || ENDERECOCOB || FONE FROM CLIENTE WHERE CODCLIENTE = '01000042'"),
              "FRUA A1234");
    // The house number goes to the companion row in COMPCLIE, so one registration writes both
    // tables under the same code.
    EXPECT_EQ(Um(till, "SELECT NUMERONFE FROM COMPCLIE WHERE CODCLIENTE = '01000042'"), "10");
    // No birth date was set on the object, and the column has to stay without one instead of
    // receiving a zero date. The checks above have already shown that the row exists.
    EXPECT_EQ(Um(till, "SELECT DT_NASCIMENTO FROM CLIENTE WHERE CODCLIENTE = '01000042'"), "");
    // An existing customer is updated, never renumbered.
    c->Nome = "ALTERADO";
    // The object now carries its code, which is what makes this save an update.
    dm.GravaClienteRapido(c.get());
    EXPECT_EQ(c->CodCliente, "01000042");
    EXPECT_EQ(Um(till, "SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '01000042'"), "ALTERADO");
    EXPECT_TRUE(dm.VerificaClienteCadastrado("123.456.789-01", true));
    // A blank document is never treated as registered. It shows no message either: the text
    // compared below comes from the call before it.
    EXPECT_FALSE(dm.VerificaClienteCadastrado("  ", true));
    EXPECT_EQ(Mostrado(till), "Cliente já cadastrado!\rCódigo: 01000042\rNome: ALTERADO|");
}

TEST(Clientes, WebCustomersTakeTheLargerNextCode) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("UPDATE PARAMECF SET UTILIZADAVJAVA = 'S', GRAVACLIENTE = 'S'");
    TDmFireBird& dm = till.CriaDm();
    // The web service proposes 50 while no NCLIENTE row has been seeded, so the web number is the
    // larger one.
    dm.ProximoCodigoClienteWebServico = [](const std::string&) { return std::string("00000050"); };
    std::string codigo;
    dm.ProximoCodigoCliente(codigo);
    EXPECT_EQ(codigo, "00000050");
    // The number taken from the web is stored as the last one used, under company '00', which
    // matches the first two digits of the code.
    EXPECT_EQ(Um(till, "SELECT NUMEROCLIENTES FROM NCLIENTE WHERE CODEMPRESA = '00'"), "50");
    // The counter row now exists: the next local number goes on from it.
    dm.ProximoCodigoCliente(codigo);
    // The web service still answers 50, but the counter now leads to 50 + 1 = 51, so this time the
    // local number is the larger.
    EXPECT_EQ(codigo, "00000051");
    // When the web service fails, the module doesn't fall back on the local number: it throws,
    // adding its own text in front of the original reason.
    dm.ProximoCodigoClienteWebServico = [](const std::string&) -> std::string { throw plat::Exception("fora"); };
    try {
        dm.ProximoCodigoCliente(codigo);
        // Reached only if no exception was thrown. The try block is used instead of EXPECT_THROW
        // because the message text is checked as well.
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Falha ao buscar o proximo código de cliente no Mirvano Web. Motivo: fora");
    }
}

TEST(Clientes, TaxpayerKindAndDebtChecks) {
    std::string tipo;
    // Called on the class, before there is a fixture or a database. Punctuation doesn't count:
    // eleven digits give "F" and fourteen give "J".
    TDmFireBird::TipoPessoa("123.456.789-01", tipo);
    EXPECT_EQ(tipo, "F");
    TDmFireBird::TipoPessoa("12.345.678/0001-90", tipo);
    EXPECT_EQ(tipo, "J");
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000007', 'ANA', '111')");
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) "
                 "VALUES ('01', 'D1', '00000007', '1', '15.05.2026')");  // movement 20.05.26, grace 5
    till.Executa("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, CGCCPF, CHDEVOLVIDO) "
                 "VALUES ('01', '001', '1', '1', '1', '111', 'S')");
    TDmFireBird& dm = till.CriaDm();
    // True means there is nothing against the customer. The limit is 20.05 less 5 days, which is
    // 15.05, and a document due that day is still accepted.
    EXPECT_TRUE(dm.VerificaDebitosCliente("111"));  // due exactly on the limit
    // One day earlier is past the limit and turns the answer to false.
    till.Executa("UPDATE DOCUREC SET DT_VENCIMENTO = '14.05.2026'");
    EXPECT_FALSE(dm.VerificaDebitosCliente("111"));
    // Again false means that something was found: here the returned cheque stored under document
    // 111. Document 222 has none and passes.
    EXPECT_FALSE(dm.VerificaChequesDevolvidos("111"));
    EXPECT_TRUE(dm.VerificaChequesDevolvidos("222"));
}

TEST(Clientes, SearchStatementFollowsTheConfiguredFields) {
    TTillFixture till;
    PreparaClientesLargos(till);
    // The two readers of this setting treat it differently: the statement takes both names, while
    // the grid counts a field only when "#" follows it, so CIDADE gets no column.
    till.Executa("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('CLIENTE', 'NOME#CIDADE')");
    // The statement joins CIDADES with an inner join, so the customer below is found only because
    // its city exists.
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('1', 'CAMPINAS', 'SP')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CODCIDADE) VALUES ('00000007', 'ANA', 'S', '1')");
    TDmFireBird& dm = till.CriaDm();
    // CODCLIENTE is added although it isn't configured, so the code can be read from the chosen
    // row. The join appears because CIDADE belongs to the other table.
    EXPECT_EQ(dm.MontaSqlPesquisaCliente(), "Select CLIENTE.NOME,\r\nCIDADES.CIDADE,\r\nCLIENTE.CODCLIENTE\r\nFROM CLIENTE"
                                            "\r\nINNER JOIN CIDADES ON CLIENTE.CODCIDADE = CIDADES.CODCIDADE");
    auto fonte = dm.DsPesquisaCliente("NOME", "AN");
    ASSERT_EQ(fonte->DataSet()->RecordCount(), 1);
    EXPECT_EQ(fonte->DataSet()->FieldByName("CIDADE").AsString(), "CAMPINAS");
    // The column name becomes part of the statement text, so anything that isn't a plain column is
    // refused with an exception.
    EXPECT_THROW(dm.DsPesquisaCliente("NOME = NOME OR 1", "A"), plat::Exception);
    // For this single character the search returns a source whose dataset was never opened: a
    // caller has to test Active() before reading rows.
    auto vazio = dm.DsPesquisaCliente("NOME", std::string(1, static_cast<char>(255)));
    EXPECT_FALSE(vazio->DataSet()->Active());
    TDBGrid grade;
    dm.ConfiguraColunasPesquisaCliente(&grade);
    ASSERT_EQ(grade.Columns.size(), 1u);  // the last part without "#" is ignored
    EXPECT_EQ(grade.Columns[0].FieldName, "NOME");
}

// ---- People ---------------------------------------------------------------------------------------

TEST(Pessoas, SellersOperatorsUsersAndTerms) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CODEMPRESA, COMISSAO) VALUES ('0007', 'V7', 'S', '01', 2)");
    // This seller is both inactive and of another branch, so a single lookup has two reasons to
    // refuse.
    till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CODEMPRESA) VALUES ('0008', 'V8', 'N', '02')");
    till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME, ATIVO, CODEMPRESA) VALUES ('1234', 'V9', 'S', NULL)");
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, SENHA, GERENTE, PERCDESCMAX, CODVENDEDOR) "
                 "VALUES ('JOAO', 'JOAO', 'XYZ', 'S', 10, '0007')");
    till.Executa("INSERT INTO CADOPER (CODOPER, NOME, USUARIO, SANGRIA, ATIVO) VALUES ('00001', 'OP', 'JOAO', 'S', 0)");
    till.Executa("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PERCENT1, PRAZO2, PERCENT2, NUMPARCELAS) "
                 "VALUES ('001', '30/60', 30, 50, 60, 50, 2)");
    TDmFireBird& dm = till.CriaDm();
    // Seller codes are filled with zeros to four characters, so "7" finds 0007.
    auto v = dm.BuscaVendedor("7");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CodVendedor, "0007");
    EXPECT_DOUBLE_EQ(v->Comissao, 2);
    EXPECT_NE(dm.BuscaVendedor("12345"), nullptr);  // cut to "1234", a seller of every branch
    EXPECT_EQ(dm.BuscaVendedor("8"), nullptr);
    // Both reasons are reported, the inactive state first; the lookup doesn't stop at the first
    // one.
    EXPECT_EQ(Mostrado(till), "Vendedor inativo!|Vendedor cadastrado em outra filial!|");
    // Reading the messages through Mostrado doesn't remove them, which is why the checks below
    // look at the last entry.
    ASSERT_EQ(till.Mensagens->shown.size(), 2u);
    EXPECT_EQ(dm.BuscaVendedor("99"), nullptr);
    EXPECT_EQ(till.Mensagens->shown.back().text, "Vendedor não cadastrado!");

    // Operator codes are filled to five characters. Unlike an inactive seller, an inactive
    // operator is returned, and the caller has to look at Ativo.
    auto o = dm.BuscaOperador("1");
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->Sangria);
    EXPECT_FALSE(o->Ativo);
    // The CADOPER row names no seller; the code comes from the CADUSUA row of the operator's user,
    // JOAO.
    EXPECT_EQ(o->CodVendedor, "0007");
    EXPECT_EQ(dm.BuscaOperador("123456"), nullptr);

    auto u = dm.BuscaUsuario("JOAO");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Senha, "XYZ");
    EXPECT_TRUE(u->Gerente);
    EXPECT_EQ(dm.BuscaUsuario(""), nullptr);
    EXPECT_EQ(till.Mensagens->shown.back().text, "Usuário não encontrado!");

    auto t = dm.BuscaPrazo("1");
    EXPECT_EQ(t->CodPrazo, "001");
    // The instalments count from 1: the second one is PRAZO2, 60 days.
    EXPECT_EQ(t->GetPrazo(2), 60);
    EXPECT_EQ(t->NumParcelas, 2);
    // An unknown term still gives an object, with an empty code, so a caller tests CodPrazo and
    // not the pointer.
    EXPECT_EQ(dm.BuscaPrazo("9")->CodPrazo, "");

    auto lista = dm.DsListaDaEmpresa();
    EXPECT_EQ(lista->DataSet()->RecordCount(), 2);
}

// ---- Cards ----------------------------------------------------------------------------------------

TEST(Cartoes, BrandsOfTheConfiguredTefAndTheIdentifier) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, BANDEIRA, PERCDESC, CODPRAZO) VALUES ('0001', '1', 'VISA', 1, 2, '001')");
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, BANDEIRA, PERCDESC) VALUES ('0002', '1', 'OUTRA', 4, 3)");
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, BANDEIRA) VALUES ('0003', '2', 'CONV', 1)");
    // The contract rate of branch 01 differs from the 2 in PERCDESC of the same card, so the
    // result shows which of the two is used.
    till.Executa("INSERT INTO CARTCONCOMPL (CODIGO, CODEMPRESA, TXCONTRATO) VALUES ('0001', '01', 1.5)");
    till.Executa("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('001', 'A VISTA')");
    TDmFireBird& dm = till.CriaDm();
    // The parameters are changed after the module was created and still take effect, as the later
    // change of TipoTef shows: they are read at the time of the call.
    till.Params->Tef = 1;
    till.Params->UsaGerencDial = true;
    till.Params->HiperTef = true;
    auto lista = dm.ListaCartoesConvenio();
    // These settings accept brands 9, 1, 3 and 6. Of the three cards, 0002 drops out for its brand
    // 4 and 0003 for its type, which leaves one.
    EXPECT_NE(lista->CommandText().find("IN (9,1,3,6)"), std::string::npos);
    EXPECT_EQ(lista->RecordCount(), 1);
    auto c = dm.BuscaBandeira("1");
    ASSERT_NE(c, nullptr);
    // The branch's contract rate of 1.5 takes the place of the card's own 2.
    EXPECT_DOUBLE_EQ(c->PercDesc, 1.5);
    ASSERT_NE(c->CondPag, nullptr);
    EXPECT_EQ(c->CondPag->Descricao, "A VISTA");
    EXPECT_EQ(dm.BuscaBandeira("2"), nullptr);  // brand 4 is not handled
    EXPECT_EQ(dm.BuscaBandeira("3"), nullptr);  // a convention
    // With this value the same card of brand 4 is accepted, so the list of brands depends on the
    // TEF settings and not on the card.
    till.Params->TipoTef = 2;
    EXPECT_NE(dm.BuscaBandeira("2"), nullptr);
    auto conv = dm.BuscaConvenios("2", "", "X");
    ASSERT_NE(conv, nullptr);
    // The convention comes back with brand 6 although its row stores 1: the lookup sets the brand
    // itself.
    EXPECT_EQ(conv->Bandeira, "6");
    // Fixing the generator makes the next value known: 122 + 1 = 123, filled with zeros to ten
    // digits.
    till.Executa("SET GENERATOR G_NUMIDENTTEF TO 122");
    EXPECT_EQ(dm.GeraIdentificadorTEF(), "0000000123");
}

// ---- Operation types, search statements, screens and registers ------------------------------------

TEST(Consultas, OperationTypeCouponAndRegisters) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO CDOPERC (CODOPER, GERAREC, ATUALEST, INTCXA, INTBAN, NOP2) "
                 "VALUES ('5102', 'S', 'S', '2', '1', '5102 5656')");
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CODCLIENTE) VALUES ('01', '0003', '000123', '00000007')");
    till.Executa("INSERT INTO TIPOSMIDIA (CODIGOMIDIA, DESCRICAOMIDIA, ATIVO) VALUES ('0007', 'RADIO', 'S')");
    till.Executa("INSERT INTO SERVCDL (CODIGO, DESCRICAO, CHECKED) VALUES ('1', 'SPC', 'N')");
    till.Executa("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('COMBOPRODUTO', 'DESCRICAO#  #ESTOQUE#')");
    TDmFireBird& dm = till.CriaDm();
    auto t = dm.BuscaTipoOperacao("5102");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->GeraRec);
    // IntCxa is true from a stored '2', while GeraRec comes from an 'S': the columns of this table
    // don't share one way of saying yes.
    EXPECT_TRUE(t->IntCxa);
    EXPECT_EQ(dm.BuscaTipoOperacao("9999"), nullptr);
    EXPECT_EQ(Mostrado(till), "Não foi possível definir o Tipo de Operação|");
    EXPECT_TRUE(dm.ExisteCupom("000123"));
    // Coupon numbers are compared as given, without the zero filling that customer and seller
    // codes get.
    EXPECT_FALSE(dm.ExisteCupom("123"));
    EXPECT_EQ(dm.BuscaClienteCupom("000123"), "00000007");
    EXPECT_EQ(dm.BuscaClienteCupom("000999"), "00000000");
    EXPECT_TRUE(dm.ExisteMovimentoEncerra());
    std::string codigo;
    // The code is filled to four characters and handed back through the second argument.
    dm.BuscaTipoMidia("7", codigo);
    EXPECT_EQ(codigo, "0007");
    // True restricts the list to services marked as checked; the one stored has 'N', so it shows
    // up only with false.
    EXPECT_EQ(dm.BuscaServicosCDL(true)->Count(), 0);
    EXPECT_EQ(dm.BuscaServicosCDL(false)->Count(), 1);
    TConfiguracaoLeitor leitor;
    leitor.Banco = "001";
    leitor.NumDigConta = 7;
    dm.GravaConfLeitor(&leitor);
    TConfiguracaoLeitor lido;
    TConfiguracaoLeitor* p = &lido;
    // Fills the object that the pointer refers to, so the value saved above is read back from the
    // database and not from the object that was saved.
    dm.BuscaConfLeitor("001", p);
    EXPECT_EQ(lido.NumDigConta, 7);
    TDBGrid grade;
    dm.ConfiguraColunasPesquisaProduto(&grade);
    // The setting names just two fields, yet the grid has seven columns: further ones are added
    // beyond the configured fields, ending with the tax situation.
    ASSERT_EQ(grade.Columns.size(), 7u);
    EXPECT_EQ(grade.Columns[0].FieldName, "DESCRICAO");
    EXPECT_EQ(grade.Columns[6].Title, "Situação Tributaria");
    EXPECT_TRUE(dm.ExisteAberturaCaixa());  // no cash opening required
}

TEST(Consultas, EveryProductSearchVariantPrepares) {
    TTillFixture till;
    PreparaClientesLargos(till);
    // A long list of fields brings the joins and computed columns into the statement together.
    // "NADA;DROP" is no known field and must be left out instead of being copied into the SQL.
    till.Executa("INSERT INTO CONFPESQUISA (TABELA, CAMPOS, SOMENTEFILIALATIVA) VALUES ('COMBOPRODUTO', "
                 "'PR#EMP#PRECOMEDIO#ESTMINIMO#DESCRICAOFAMILIA#DISPONIVEL#ESTOQUE#GRUPO#SUB_GRUPO#LOCALIZACAO#"
                 "FABRICANTE#FORNECEDOR#OBSERVACAO#CODGRADE#DESCGRADE#CODBARRA#NCM#PRECO#REFERENCIA#NADA;DROP#', 'S')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, PRECO) VALUES ('000001', 'ARROZ', 'S', 5)");
    TDmFireBird& dm = till.CriaDm();
    // Runs through 3 x 2 x 4 x 5 = 120 combinations, since the joins, price source and filters
    // depend on these settings together.
    for (const std::string emp : {"N", "S", "E"})
        for (bool filial : {false, true})
            for (int tipo = 0; tipo <= 3; ++tipo)
                for (int estoque = 0; estoque <= 4; ++estoque) {
                    till.Params->codempresaprod = emp;
                    till.Params->PrecoPorFilial = filial;
                    std::string sql;
                    dm.MontaSqlPesquisaProduto(tipo, estoque, sql);
                    EXPECT_EQ(sql.find("NADA"), std::string::npos);
                    plat::db::Query q(*dm.CnMirvano);
                    q.SetSQL(sql);
                    // Preparing makes the server check the statement against the schema without
                    // running it, so a wrong column or join in any variant shows up with no data
                    // for it. The SQL is printed on failure, as the loop doesn't say which
                    // combination it was.
                    EXPECT_NO_THROW(q.Prepare()) << sql;
                }
    // The loop leaves "E" and true behind; both are put back before the real search.
    till.Params->codempresaprod = "N";
    till.Params->PrecoPorFilial = false;
    // With no fields configured the search falls back on columns of its own, which still include
    // DESCRICAO.
    till.Executa("UPDATE CONFPESQUISA SET CAMPOS = '', SOMENTEFILIALATIVA = 'N'");
    auto fonte = dm.DsPesquisaProduto("ARR");
    ASSERT_EQ(fonte->DataSet()->RecordCount(), 1);
    EXPECT_EQ(fonte->DataSet()->FieldByName("DESCRICAO").AsString(), "ARROZ");
}

// A customer or a product another writer stored in small letters is found at the till by the
// name typed in either case, the product also by its manufacturer's, group's and family's
// descriptions; the customer and product searches are served by the indexes of the upper-cased
// names.
TEST(Consultas, NamesStoredInSmallLettersAreFoundThroughTheirIndexes) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('1', 'CAMPINAS', 'SP')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, ATIVO, CODCIDADE) VALUES ('00000007', "
                 "'joana souza', 'padaria da joana', 'S', '1')");
    till.Executa("INSERT INTO CADFABR (CODFABRIC, DESCRICAO) VALUES ('00001', 'bosch')");
    till.Executa("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('G1', 'ferragens')");
    till.Executa("INSERT INTO FAMILIA (CODIGO, DESCRICAO) VALUES ('F1', 'parafusos')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, PRECO, CODFABRIC, CODGRUPO, CODFAMILIA) "
                 "VALUES ('000001', 'arruela lisa', 'S', 5, '00001', 'G1', 'F1')");
    TDmFireBird& dm = till.CriaDm();
    // The typed text varies in case while the stored names are small, and the column is given both
    // bare and with its table name; both forms have to be accepted.
    const std::pair<const char*, const char*> clientes[] = {
        {"NOME", "joana"}, {"NOME", "JOANA S"}, {"CLIENTE.NOME", "Joana"}, {"NOMEFANTASIA", "PADARIA"}};
    std::string sqlCliente;
    for (const auto& [coluna, texto] : clientes) {
        auto fonte = dm.DsPesquisaCliente(coluna, texto);
        ASSERT_EQ(fonte->DataSet()->RecordCount(), 1) << coluna << " " << texto;
        EXPECT_EQ(fonte->DataSet()->FieldByName("CODCLIENTE").AsString(), "00000007");
        // Keeps the statement of a search by plain NOME, whose plan is examined at the end. The
        // cast is to a reference, so a dataset of another type would throw instead of giving a
        // null pointer.
        if (std::string(coluna) == "NOME")
            sqlCliente = dynamic_cast<plat::db::TSimpleDataSet&>(*fonte->DataSet()).CommandText();
    }
    // The number chooses what the text is compared with: 0 the product's description, 1 the
    // manufacturer's, 2 the group's and 3 the family's.
    const std::pair<int, const char*> produtos[] = {
        {0, "arruela"}, {0, "ARRUELA L"}, {1, "BOSCH"}, {2, "Ferr"}, {3, "PARAF"}};
    for (const auto& [tipo, texto] : produtos) {
        auto fonte = dm.DsPesquisaProdutoOpcoes(texto, tipo, 0);
        ASSERT_EQ(fonte->DataSet()->RecordCount(), 1) << tipo << " " << texto;
        EXPECT_EQ(fonte->DataSet()->FieldByName("CODPROD").AsString(), "000001");
    }
    std::string sqlProduto;
    dm.MontaSqlPesquisaProduto(0, 0, sqlProduto);
    const std::pair<std::string, const char*> indices[] = {{sqlCliente, "IX_CLIENTE_NOME_MAIUSC"},
                                                           {sqlProduto, "IX_PRODUTO_DESCRICAO_MAIUSC"}};
    for (const auto& [sql, indice] : indices) {
        plat::db::Query q(*dm.CnMirvano);
        q.SetSQL(sql);
        // A full scan of the table would return the same rows, so the searches above can't reveal
        // that an index is no longer used; only the plan can. It names the index as long as the
        // condition matches the expression it was built on.
        EXPECT_NE(q.Plan().find(indice), std::string::npos) << q.Plan();
    }
}

TEST(Consultas, LookupsWalletsAndBranch) {
    TTillFixture till;
    PreparaClientesLargos(till);
    // Of the three wallets this one alone meets both conditions: the second has CHECKOUT 0 and the
    // third has no key.
    till.Executa("INSERT INTO CONFIGCARTEIRADIGITAL (ID, CODEMPRESA, CHECKOUT, CHAVEPIX, DESCRICAOCARTEIRA, CONTA, "
                 "TIPOCHAVEPIX) VALUES (1, '01', 1, 'chave', 'PIX', '123', 2)");
    till.Executa("INSERT INTO CONFIGCARTEIRADIGITAL (ID, CODEMPRESA, CHECKOUT, CHAVEPIX, DESCRICAOCARTEIRA) "
                 "VALUES (2, '01', 0, 'outra', 'FORA')");
    till.Executa("INSERT INTO CONFIGCARTEIRADIGITAL (ID, CODEMPRESA, CHECKOUT, DESCRICAOCARTEIRA) VALUES (3, '01', 1, 'SEM')");
    TDmFireBird& dm = till.CriaDm();
    plat::db::TSimpleDataSet destino(*dm.CnMirvano);
    dm.CarregaCarteirasDigitais(&destino);
    ASSERT_EQ(destino.RecordCount(), 1);
    // The text shown is put together from the description and the account number, which tells
    // apart wallets with the same description.
    EXPECT_EQ(destino.FieldByName("DESCRICAOCARTEIRA").AsString(), "PIX - Conta: 123");
    auto empresa = dm.BuscaDadosEmpresa();
    EXPECT_EQ(empresa->Estado, "SP");
    auto filial = dm.BuscaFilial();
    ASSERT_NE(filial, nullptr);
    TDBLookupControl controle;
    dm.ConfiguraLookupFiliais(&controle);
    EXPECT_EQ(controle.KeyField, "CodEmpresa");
    EXPECT_EQ(controle.ListSource->DataSet()->RecordCount(), 1);
    TColProdutos produtos;
    std::string texto;
    dm.BuscaGruposProdutos(&produtos, texto);
    // With no products in the list the text is empty, with no separator.
    EXPECT_EQ(texto, "");
    till.Executa("INSERT INTO GRUPROD (CODGRUPO, DESCRICAO) VALUES ('G1', 'BEBIDAS')");
    // Two products of the same group, so that a description repeated per product would show.
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodGrupo = "G1";
        produtos.Add(std::move(p));
    }
    dm.BuscaGruposProdutos(&produtos, texto);
    // The group is named once for both products, and the separator follows the last name too.
    EXPECT_EQ(texto, "BEBIDAS; ");
}

TEST(Consultas, FuelRatesCashOpeningQuotationsAndServerBase) {
    TTillFixture till;
    PreparaClientesLargos(till);
    till.Executa("INSERT INTO PRODUTOANP (CODPRODANP, ADREMICMS, ANPMONOFASICO) VALUES ('210203001', 1.23456, 1)");
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA) "
                 "VALUES ('01', 'JOAO', '20.05.2026', '20.05.2026')");
    // Dated one day before the movement date, inside the three-day window; the next one, ten days
    // before it, falls outside.
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, DATAORCAMENTO, VENDATROCA, CODIGOFEED) "
                 "VALUES ('01', '000001', '19.05.2026', 'V', 'X')");
    till.Executa("INSERT INTO ORCCABE (CODEMPRESA, CODORC, DATAORCAMENTO, VENDATROCA, CODIGOFEED) "
                 "VALUES ('01', '000002', '10.05.2026', 'V', 'X')");
    TDmFireBird& dm = till.CriaDm();
    // The blanks around the code are ignored and the rate is rounded to four decimals: 1.23456
    // becomes 1.2346.
    EXPECT_DOUBLE_EQ(dm.BuscaAliquotaAdRemIcms(" 210203001 "), 1.2346);
    EXPECT_DOUBLE_EQ(dm.BuscaAliquotaAdRemIcms(""), 0);
    EXPECT_TRUE(dm.ProdutoAnpMonofasico("210203001"));
    EXPECT_FALSE(dm.ProdutoAnpMonofasico("999"));
    // With an empty third argument, "N" at 100 gives "0" and "S" at 50 gives "2"; with "1" as the
    // third argument the result is "1".
    EXPECT_EQ(dm.RetornaClasseIcms(nullptr, "N", "", 100, 0), "0");
    EXPECT_EQ(dm.RetornaClasseIcms(nullptr, "S", "", 50, 0), "2");
    EXPECT_EQ(dm.RetornaClasseIcms(nullptr, "N", "1", 50, 0), "1");

    // A cash opening is required: the logged operator's open one of the movement date.
    till.Params->UsaAberturaCaixa = "S";
    // No operator is known yet, so the opening stored for JOAO doesn't count.
    EXPECT_FALSE(dm.ExisteAberturaCaixa());
    dm.UsuarioOperadorLogado = [] { return std::string("JOAO"); };
    EXPECT_TRUE(dm.ExisteAberturaCaixa());

    // Empty masks: the last three days (movement 20.05.26).
    auto orcamentos = dm.DsOrcamentosImportacao("  /  /    ", "  /  /    ", "", "");
    ASSERT_EQ(orcamentos->DataSet()->RecordCount(), 1);
    EXPECT_EQ(orcamentos->DataSet()->FieldByName("CODORC").AsString(), "000001");

    TImage foto;
    // A product without a photo gives false and leaves the image empty.
    EXPECT_FALSE(dm.BuscaFotoProduto(&foto, "000001"));
    EXPECT_TRUE(foto.Empty());

    // The same database on both sides: nothing changes.
    till.Params->CaminhoBancoServ = till.Params->CaminhoBanco;
    // Kept only to compare addresses: an unchanged pointer shows that the connection wasn't
    // replaced.
    plat::db::Connection* antes = dm.CnMirvano.get();
    dm.AlternaParaBaseServidor();
    EXPECT_EQ(dm.CnMirvano.get(), antes);
}

} // namespace
