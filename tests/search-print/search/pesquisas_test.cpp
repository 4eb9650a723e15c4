/*
 * Runs the search code without a window, against a test database. A fixture lays down base rows, a
 * builder turns the search settings into SQL text plus named values, Prepara binds those values to
 * a query, and Coluna reads one column back in row order. The expected lists therefore check the
 * order of the result as well as its content. Some tests also compare the SQL text or the engine's
 * plan, and the last ones cover accounts, stock locations and exchange permissions, which load or
 * filter rows in their own way.
 */
#include <gtest/gtest.h>

#include "core/inicio.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/dados.h"
#include "search-print/search/detalhesproduto.h"
#include "search-print/search/localizacao.h"
#include "search-print/search/mostracontas.h"
#include "search-print/search/permissaousuariotroca.h"
#include "search-print/search/pesqclientesql.h"
#include "search-print/search/pesqprodutosql.h"
#include "support/testdb.h"

namespace {

using plat::db::Query;

// Opens the query itself, so callers hand it over prepared but not yet opened. A search without
// rows gives an empty vector.
std::vector<std::string> Coluna(Query& q, const char* campo) {
    std::vector<std::string> r;
    for (q.Open(); !q.Eof(); q.Next()) r.push_back(q.FieldByName(campo).AsString());
    return r;
}

// Takes the result of either the product or the customer builder, since both carry sql and
// parametros. The text must be set first because the parameters are looked up by name in it, and
// each value is bound as a string.
template <class Sql>
void Prepara(Query& q, const Sql& s) {
    q.SetSQL(s.sql);
    for (const auto& [nome, valor] : s.parametros) q.ParamByName(nome).AsString(valor);
}

// Starts each test from five screws that differ in one respect each: 000003 is inactive, P00001
// has a service code, 020001 belongs to branch 02. The entry e keeps its settings between searches
// of one test, so a test must undo a setting that the next step should not see. The connection is
// declared after the database, so it is destroyed before it.
class PesquisaProdutoTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    TEntradaPesquisaProduto e;

    void SetUp() override {
        mvtest::Produto(*con, "000001", "PARAFUSO SEXTAVADO", "PS1");
        mvtest::Produto(*con, "000002", "PARAFUSO PHILLIPS", "PP1");
        mvtest::Produto(*con, "000003", "PARAFUSO SEXTAVADO INOX", "PSI", "N");
        mvtest::Produto(*con, "P00001", "PARAFUSO SEXTAVADO SERVICO", "PSS");
        mvtest::Produto(*con, "020001", "PARAFUSO SEXTAVADO FILIAL 2", "PS2");
        mvtest::Estoque(*con, "01", "000001", 12.5);
        // A negative balance gives the stock filters a product on the other side of zero from
        // 000001.
        mvtest::Estoque(*con, "01", "000002", -1);
        mvtest::Estoque(*con, "02", "020001", 3);
        e.codEmpresa = "01";
        e.dataTrabalho = "13/12/2026";
        e.decimais = 2;
    }
    // Builds the SQL anew from the current e on each call, so a test changes e and calls again.
    std::vector<std::string> Codigos() {
        auto s = MontaSqlPesquisaProduto(e, LeCamposProduto(*con));
        Query q(*con);
        Prepara(q, s);
        return Coluna(q, "CODPROD");
    }
};

TEST_F(PesquisaProdutoTest, WordsInOrderAnywhereInTheDescriptions) {
    e.procuraPor = 7;
    e.texto = "PARAF  SEXT";
    // Both words must occur, PARAF before SEXT, and the double space counts as one break. 000002
    // lacks SEXT, while 000003 and P00001 match the words but are left out as inactive and as a
    // service.
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000001", "020001"}));
    e.texto = "sext paraf";
    EXPECT_TRUE(Codigos().empty());
}

// A text longer than its column, typed in any mode of the product search (code, barcode,
// reference, descriptions, words), finds nothing instead of ending in the engine's truncation.
TEST_F(PesquisaProdutoTest, EveryModeTakesATextOfAnyLength) {
    // Nine modes by three lengths make 27 searches; the trace names the mode and length of one
    // that fails.
    for (int modo = 0; modo <= 8; ++modo)
        for (std::size_t tamanho : {std::size_t{60}, std::size_t{300}, std::size_t{1000}}) {
            SCOPED_TRACE(std::to_string(modo) + " " + std::to_string(tamanho));
            e.procuraPor = modo;
            e.texto = std::string(tamanho, 'P');
            // Declared outside the macro so the result is still at hand for the check after it.
            std::vector<std::string> codigos;
            EXPECT_NO_THROW(codigos = Codigos());
            EXPECT_TRUE(codigos.empty());
        }
}

// A description another writer stored in small letters is found by every description search
// whatever case is typed; the searches that start with the typed text use the indexes of the
// upper-cased descriptions.
TEST_F(PesquisaProdutoTest, DescriptionsStoredInSmallLettersAreFound) {
    mvtest::Produto(*con, "000010", "arruela lisa", "AL1", "S", "DESCRICAO2='arruela de aco'");
    // Produto takes a single extra column, already used for DESCRICAO2, so the third description
    // needs an update of its own.
    mvtest::Executa(*con, {"UPDATE PRODUTO SET DESCRICAO3 = 'arruela zincada' WHERE CODPROD = '000010'"});
    mvtest::Estoque(*con, "01", "000010", 1);
    // Modes 0, 5 and 6 get the beginning of DESCRICAO, DESCRICAO2 and DESCRICAO3; mode 3 gets a
    // word from the middle and mode 7 two pieces of words.
    const std::pair<int, const char*> casos[] = {{0, "arruela l"}, {0, "ARRUELA"}, {3, "Lisa"},
                                                {5, "arruela de"}, {6, "ARRUELA Z"}, {7, "arr lis"}};
    for (const auto& [modo, texto] : casos) {
        e.procuraPor = modo;
        e.texto = texto;
        EXPECT_EQ(Codigos(), (std::vector<std::string>{"000010"})) << modo << " " << texto;
    }
    const std::pair<int, const char*> indices[] = {
        {0, "IX_PRODUTO_DESCRICAO_MAIUSC"}, {5, "IX_PRODUTO_DESCRICAO2_MAIUSC"}, {6, "IX_PRODUTO_DESCRICAO3_MAIUSC"}};
    for (const auto& [modo, indice] : indices) {
        e.procuraPor = modo;
        e.texto = "ARR";
        Query q(*con);
        Prepara(q, MontaSqlPesquisaProduto(e, LeCamposProduto(*con)));
        // The index name in the plan shows that the engine reads through it. A condition that no
        // longer fits the indexed expression would still find the rows, but would fail here.
        EXPECT_NE(q.Plan().find(indice), std::string::npos) << q.Plan();
    }
}

TEST_F(PesquisaProdutoTest, ServiceCodesAndInactiveProductsAreNeverListed) {
    for (int modo : {0, 3, 7}) {
        e.procuraPor = modo;
        // Mode 0 compares the beginning of the description, so SEXT would match nothing there and
        // the two counts below would be zero for the wrong reason. PARAF starts both excluded
        // descriptions.
        e.texto = modo == 0 ? "PARAF" : "SEXT";
        auto c = Codigos();
        EXPECT_EQ(std::count(c.begin(), c.end(), "P00001"), 0);
        EXPECT_EQ(std::count(c.begin(), c.end(), "000003"), 0);
    }
}

TEST_F(PesquisaProdutoTest, StockFilterAndCompanyRange) {
    // The second argument is the number of decimals, used both to round the stock and to write the
    // zero: 2 gives 0.00 and 0 gives a bare "0.". Filter 0 adds no condition.
    EXPECT_EQ(FiltroEstoque(1, 2), " AND ROUND(COMPPROD.ESTOQUE, 2) > 0.00");
    EXPECT_EQ(FiltroEstoque(3, 0), " AND ROUND(COMPPROD.ESTOQUE, 0) <= 0.");
    EXPECT_EQ(FiltroEstoque(0, 2), "");
    e.procuraPor = 0;
    e.texto = "PARAF";
    // In company 01 the stock is 12.5 for 000001 and -1 for 000002, and 020001 has no stock row.
    // Filter 1 thus keeps the first and filter 2 the second.
    e.estoque = 1;
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000001"}));
    e.estoque = 2;
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000002"}));
    e.estoque = 0;
    // Two settings can each narrow the list to branch 02, whose codes start with 02. The first is
    // cleared before the second is set, so that each is shown to work alone.
    e.parametros.codEmpresaProd = "S";
    e.codEmpresa = "02";
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"020001"}));
    e.parametros.codEmpresaProd = "";
    e.somenteFilialAtiva = "S";
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"020001"}));
}

TEST_F(PesquisaProdutoTest, MinimalConfigurationJoinsOnlyTheTaxClass) {
    // The column list is one string with a '#' after each name. Without a stock or group column in
    // it, the joins to COMPPROD and GRUPROD must be absent, while the one to CLASFISC stays.
    e.campos = "CODPROD#DESCRICAO#PRECO#";
    auto s = MontaSqlPesquisaProduto(e, LeCamposProduto(*con));
    EXPECT_EQ(s.sql.find("COMPPROD"), std::string::npos) << s.sql;
    EXPECT_NE(s.sql.find("LEFT JOIN CLASFISC"), std::string::npos);
    EXPECT_EQ(s.sql.find("LEFT JOIN GRUPROD"), std::string::npos);
    Query q(*con);
    Prepara(q, s);
    q.Open();
    // These three are not in the configured list, yet the result must carry them.
    EXPECT_NE(q.FindField("PR"), nullptr);
    EXPECT_NE(q.FindField("NCM"), nullptr);
    EXPECT_NE(q.FindField("PRODBLOQUEADO"), nullptr);
}

TEST_F(PesquisaProdutoTest, EveryConfigurableColumnRuns) {
    // Every column the configuration screen offers, under each location and stock setting.
    TParametrosConfPesq pc;
    pc.codEmpresa = "01";
    for (int contLocal : {0, 1})
        for (int total : {0, 1})
            for (int porFilial : {0, 1}) {
                pc.contEstoqueLocal = contLocal;
                // The names come from the same query that feeds the configuration screen, so a
                // column added there is tried here without touching the test. They are read again
                // when contEstoqueLocal changes, because the query is built from that setting.
                auto colunas = ColunasDaConsulta(*con, ConsultaOrigemConfPesquisa("COMBOPRODUTO", pc));
                e.campos = JuntaCamposConfPesquisa(colunas);
                e.parametros.contEstoqueLocal = contLocal;
                e.parametros.estoqueTotalFiliais = total;
                e.parametros.precoPorFilial = porFilial ? "S" : "N";
                e.parametros.considerarCSOSNPerfil = false;
                // With the three outer switches, four modes make 32 queries. What counts is that
                // the engine accepts each one; the rows are not looked at.
                for (int modo : {0, 1, 4, 7}) {
                    e.procuraPor = modo;
                    e.texto = "PARAF";
                    auto s = MontaSqlPesquisaProduto(e, LeCamposProduto(*con));
                    Query q(*con);
                    Prepara(q, s);
                    EXPECT_NO_THROW(q.Open()) << contLocal << total << porFilial << modo << "\n" << s.sql;
                }
            }
}

TEST_F(PesquisaProdutoTest, ReferenceModeFindsTheOldReferencesProduct) {
    // Links the old reference OLD-1 to PP1, the current reference of 000002, so typing "old-1" in
    // small letters must lead to that product.
    con->ExecuteDirect("INSERT INTO RELACIONAREFANT (REFERENCIAATUAL, REFERENCIAANTIGA) VALUES ('PP1', 'OLD-1')");
    e.procuraPor = 1;
    e.texto = "old-1";
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000002"}));
    e.texto = "PS";
    // PS starts four references, PS1, PSI, PSS and PS2, but those of the inactive product and of
    // the service are left out.
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000001", "020001"}));
    // With a product code given, the text PS no longer decides: 000002 is returned although its
    // reference is PP1.
    e.codProdReferencia = "000002";
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000002"}));
}

TEST_F(PesquisaProdutoTest, ApplicationsAndSimilarProducts) {
    // Both similarity rows start at 000001, so the link between 000002 and 020001 exists only
    // through it.
    mvtest::Executa(*con, {"INSERT INTO APLICACOES (CODAPLIC, APLICACAO) VALUES ('000012', 'MOTOR')",
                           "INSERT INTO PRODAPLIC (CODPROD, CODAPLIC) VALUES ('000002', '000012')",
                           "INSERT INTO CADSIMILAR (CODPROD, CODPROD2) VALUES ('000001', '000002')",
                           "INSERT INTO CADSIMILAR (CODPROD, CODPROD2) VALUES ('000001', '020001')"});
    e.texto = "PARAF";
    e.aplicacao = "000012";
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000002"}));
    e.aplicacao = "000000";
    EXPECT_EQ(CodigosSimilares(*con, "000001"), (std::vector<std::string>{"000002", "020001"}));
    // Links are followed both ways and across: 000002 reaches 000001 backwards and 020001 through
    // it. The product asked about is not in its own list.
    EXPECT_EQ(CodigosSimilares(*con, "000002"), (std::vector<std::string>{"000001", "020001"}));
    EXPECT_TRUE(CodigosSimilares(*con, "000003").empty());
    e.similares = true;
    // The caller works out the similar codes and passes them in; the flag alone does not name
    // them.
    e.codigosSimilares = CodigosSimilares(*con, "000001");
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"000002", "020001"}));
    EXPECT_EQ(AplicacoesProduto(*con, "000002"), (std::vector<std::string>{"MOTOR"}));
    EXPECT_TRUE(AplicacoesProduto(*con, "000001").empty());
    plat::RowSet lista;
    ListaAplicacoes(*con, lista);
    EXPECT_EQ(lista.RecordCount(), 2);
    EXPECT_EQ(lista.FieldByName("APLICACAO").AsString(), "<TODOS>");
}

TEST_F(PesquisaProdutoTest, DetailPanels) {
    EXPECT_DOUBLE_EQ(EstoqueProdutoFilial(*con, "01", "000001"), 12.5);
    EXPECT_EQ(GradeProduto(*con, "000001", "0000", false), "0000 - Grade Padrão");
    mvtest::Executa(*con, {"INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('01', 'MATRIZ', 'S')",
                           "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, FILIALATIVA) VALUES ('02', 'FILIAL', 'N')"});
    // Branch 02 holds stock of the product too, but its FILIALATIVA is N, so the panel must list
    // MATRIZ alone.
    mvtest::Estoque(*con, "02", "000001", 4);
    plat::RowSet t;
    EstoqueFiliais(*con, "000001", "0000", t);
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldByName("empresa").AsString(), "MATRIZ");
}

// ---------------------------------------------------------------- customers

class PesquisaClienteTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void SetUp() override {
        // The three customers cover the values of ATIVO: S, NULL and N. The searches below treat
        // NULL as active and leave out N unless inactive customers are asked for.
        mvtest::Executa(*con, {
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, ATIVO, FONE) VALUES ('000001', 'MARIA', 'LOJA M', '12345678901', 'S', '(11)3333-4444')",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) VALUES ('000002', 'ANA', '98765432100', NULL)",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('000003', 'MARCOS', 'N')",
        });
    }
    // Returns customer codes despite its name. MontaConsultaCliente makes the base query from the
    // configured columns, and MontaSqlPesquisaCliente then adds the condition for the mode and
    // text.
    std::vector<std::string> Nomes(int modo, const std::string& texto, bool desativados = false,
                                   const std::vector<std::string>& config = {}) {
        auto base = MontaConsultaCliente(config);
        auto s = MontaSqlPesquisaCliente(base.baseSql, modo, texto, desativados);
        Query q(*con);
        Prepara(q, s);
        return Coluna(q, "CODCLIENTE");
    }
};

TEST_F(PesquisaClienteTest, ModesAndInactiveCustomers) {
    EXPECT_EQ(Nomes(0, ""), (std::vector<std::string>{"000002", "000001"}));
    // The order is by name, ANA, MARCOS, MARIA, which gives the codes 000002, 000003, 000001.
    EXPECT_EQ(Nomes(0, "", true), (std::vector<std::string>{"000002", "000003", "000001"}));
    EXPECT_EQ(Nomes(0, "MAR"), (std::vector<std::string>{"000001"}));
    EXPECT_EQ(Nomes(0, "mar", true), (std::vector<std::string>{"000003", "000001"}));
    EXPECT_EQ(Nomes(2, "123.456.789-01"), Nomes(2, "12345678901"));
    // Fixes the actual result, since the comparison above would also hold if both searches came
    // back empty.
    EXPECT_EQ(Nomes(2, "12345678901"), (std::vector<std::string>{"000001"}));
    // The taxpayer number must match whole; its first six digits are not enough.
    EXPECT_TRUE(Nomes(2, "123456").empty());
    EXPECT_EQ(Nomes(1, " loja "), (std::vector<std::string>{"000001"}));
    // The stored phone is (11)3333-4444: it is found without the area code, and with or without
    // the hyphen.
    EXPECT_EQ(Nomes(3, "33334444"), (std::vector<std::string>{"000001"}));
    EXPECT_EQ(Nomes(3, "3333-4444"), (std::vector<std::string>{"000001"}));
    // Quotes stay text.
    EXPECT_TRUE(Nomes(0, "' OR 1=1 --").empty());
    // A configured column list changes which columns are read, not which customers are found or
    // their order.
    EXPECT_EQ(Nomes(0, "", false, {"NOME", "CIDADE"}), (std::vector<std::string>{"000002", "000001"}));
}

// A name another writer stored in small letters is found whatever case the clerk types, by name
// and by trade name; the searches that start with the typed text are served by the indexes of the
// upper-cased names.
TEST_F(PesquisaClienteTest, NamesStoredInSmallLettersAreFoundThroughTheirIndexes) {
    mvtest::Executa(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, ATIVO) VALUES ('000004', "
                           "'joana souza', 'padaria da joana', 'S')"});
    for (const char* texto : {"joana", "JOANA", "Joana S"}) EXPECT_EQ(Nomes(0, texto), (std::vector<std::string>{"000004"})) << texto;
    EXPECT_EQ(Nomes(1, "Padaria"), (std::vector<std::string>{"000004"}));
    const std::pair<int, const char*> indices[] = {{0, "IX_CLIENTE_NOME_MAIUSC"}, {1, "IX_CLIENTE_NOMEFANTASIA_MAIUSC"}};
    for (const auto& [modo, indice] : indices) {
        Query q(*con);
        // The plan is asked for without opening the query, and JO is a beginning of a name, the
        // kind of search the index serves.
        Prepara(q, MontaSqlPesquisaCliente(MontaConsultaCliente({}).baseSql, modo, "JO", false));
        EXPECT_NE(q.Plan().find(indice), std::string::npos) << q.Plan();
    }
}

// A typed text longer than the name column (a paste, a scanned line) finds nothing, by name and by
// trade name, instead of ending in the engine's truncation; a name as long as its column is found.
TEST_F(PesquisaClienteTest, ATextLongerThanTheNameColumnFindsNothingInsteadOfFailing) {
    const std::string nome(60, 'B');
    mvtest::Executa(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, ATIVO) VALUES ('000005', '" + nome +
                           "', '" + nome + "', 'S')"});
    for (int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        EXPECT_EQ(Nomes(modo, nome), (std::vector<std::string>{"000005"}));
        // Eighty letters B cut down to sixty would equal the stored name, so this tells a text
        // that is refused from one that is merely shortened.
        EXPECT_TRUE(Nomes(modo, nome + std::string(20, 'B')).empty());
        EXPECT_TRUE(Nomes(modo, std::string(80, 'x')).empty());
        EXPECT_TRUE(Nomes(modo, std::string(300, 'B')).empty());
    }
    // Every mode, the CPF/CNPJ and the phone too.
    for (int modo : {0, 1, 2, 3})
        for (std::size_t tamanho : {std::size_t{60}, std::size_t{300}, std::size_t{1000}})
            EXPECT_TRUE(Nomes(modo, std::string(tamanho, '9')).empty()) << modo << " " << tamanho;
}

// ---------------------------------------------------------------- accounts

TEST(MostraContas, DebitLookupAndLocalFilter) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    // One account for each case: 1 debit, 2 synthetic, 3 credit, 4 with nature I, which fits
    // either side.
    mvtest::Executa(*con, {
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (1, '1.1.01', 'CAIXA', 'D', 'A')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (2, '1.1', 'ATIVO', 'D', 'S')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (3, '2.1.01', 'FORNEC', 'C', 'A')",
        "INSERT INTO CONTACT (CONTAREDU, CONTAANAL, DESCRICAO, NATLANCAMENTOS, ANALSINT) VALUES (4, '1.1.02', 'BANCO', 'I', 'A')",
    });
    auto c = MontaConsultaContas("D", false, 0);
    EXPECT_EQ(c.titulo, "Contas Contábeis Débito");
    Query q(*con);
    q.SetSQL(c.sql);
    // Asking for debit accounts without synthetics brings 1.1.01 and also 1.1.02, whose nature is
    // I; the synthetic 1.1 stays out.
    EXPECT_EQ(Coluna(q, "CONTAANAL"), (std::vector<std::string>{"1.1.01", "1.1.02"}));
    plat::RowSet contas;
    q.SetSQL(MontaConsultaContas("", true, 0).sql);
    contas.LoadFromQuery(q);
    // Filter 0 compares the beginning of the analytic account, so 1.1 keeps 1.1, 1.1.01 and
    // 1.1.02. Filter 1 works on the reduced number.
    FiltraContas(contas, 0, "1.1");
    EXPECT_EQ(contas.RecordCount(), 3);
    FiltraContas(contas, 1, "4");
    EXPECT_EQ(contas.RecordCount(), 1);
    // An empty text brings all four rows back, so filtering hides rows of the set without removing
    // them.
    FiltraContas(contas, 1, "");
    EXPECT_EQ(contas.RecordCount(), 4);
    EXPECT_EQ(MontaConsultaContas("C", false, 2).mensagemVazia, "Não localizou nenhuma Conta de Crédito !");
    EXPECT_EQ(NaturezaPorExtenso("I"), "Indiferente");
}

// ---------------------------------------------------------------- stock locations

TEST(Localizacoes, PathsCountAndTruncation) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    mvtest::Produto(*con, "000001", "PARAFUSO");
    std::string longo(28, 'X');
    // The addresses form a tree: 1 is the parent of 5, and 5 of both 9 and 10. The product is tied
    // to 9, 10 and 1, and location 9 is inactive but must still be shown.
    mvtest::Executa(*con, {
        "INSERT INTO LOCALIZACAOESTOQUEFILIAL (ID_LOCALIZACAO, CODEMPRESA, DESCRICAOENDERECO, ATIVO) VALUES (1, '01', 'LOJA 1', 1)",
        "INSERT INTO LOCALIZACAOESTOQUEFILIAL (ID_LOCALIZACAO, CODEMPRESA, DESCRICAOENDERECO, ID_LOCALIZACAO_PAI, ATIVO) VALUES (5, '01', 'CORREDOR 3', 1, 1)",
        "INSERT INTO LOCALIZACAOESTOQUEFILIAL (ID_LOCALIZACAO, CODEMPRESA, DESCRICAOENDERECO, ID_LOCALIZACAO_PAI, ATIVO) VALUES (9, '01', 'PRATELEIRA B', 5, 0)",
        // 22 + 28 = 50 characters.
        "INSERT INTO LOCALIZACAOESTOQUEFILIAL (ID_LOCALIZACAO, CODEMPRESA, DESCRICAOENDERECO, ID_LOCALIZACAO_PAI, ATIVO) VALUES (10, '01', '" + longo + "', 5, 1)",
        "INSERT INTO RELACAOLOCALIZACAOPRODUTO (CODEMPRESA, ID_LOCALIZACAO, CODPROD, CODGRADE, CODLOTE) VALUES ('01', 9, '000001', '0000', '')",
        "INSERT INTO RELACAOLOCALIZACAOPRODUTO (CODEMPRESA, ID_LOCALIZACAO, CODPROD, CODGRADE, CODLOTE) VALUES ('01', 10, '000001', '0000', 'L1')",
        "INSERT INTO RELACAOLOCALIZACAOPRODUTO (CODEMPRESA, ID_LOCALIZACAO, CODPROD, CODGRADE, CODLOTE) VALUES ('01', 1, '000001', '0000', 'L2')",
    });
    TLocalizacaoestoquefilialDao dao(*con);
    // The path is put together by climbing the parents from 9 through 5 to 1, and is written from
    // the top down. An unknown number gives an empty text.
    EXPECT_EQ(dao.enderecoCompleto("9"), "LOJA 1 > CORREDOR 3 > PRATELEIRA B");
    EXPECT_EQ(dao.enderecoCompleto("99"), "");
    EXPECT_EQ(FEnderecoLocalizacao(*con, "10").size(), 50u);
    plat::RowSet t;
    // The stray spaces around both codes must not stop the match.
    EXPECT_EQ(CarregaLocalizacoesProduto(*con, " 01", "000001 ", t), 3);
    EXPECT_EQ(TextoQuantidadeLocalizacoes(3), "Produto em 3 localizações");
    EXPECT_EQ(TextoQuantidadeLocalizacoes(1), "Produto em 1 localização");
    std::vector<std::string> caminhos;
    for (t.First(); !t.Eof(); t.Next()) caminhos.push_back(t.FieldByName("LOCALIZACAO").AsString());
    EXPECT_NE(std::find(caminhos.begin(), caminhos.end(), "LOJA 1 > CORREDOR 3 > PRATELEIRA B"), caminhos.end());
    // The full path has 50 characters. The list shows its first 47, the 22 of the parents and 25
    // of the X, followed by three dots, which makes 50 again; the 34 characters of the other path
    // stay whole.
    EXPECT_NE(std::find(caminhos.begin(), caminhos.end(), "LOJA 1 > CORREDOR 3 > " + std::string(25, 'X') + "..."),
              caminhos.end())
        << ::testing::PrintToString(caminhos);
    t.First();
    EXPECT_EQ(t.FieldByName("DESCGRADE").AsString(), "GRADE PADRÃO");
}

TEST(Permissaousuariotroca, OnlyExactlyOneGrants) {
    TPermissaousuariotroca p;
    EXPECT_FALSE(p.PermiteSemDocumentoDeOrigem() || p.PermiteTrocaPrecoPromocional() ||
                 p.PermiteAlterarCreditoDoItem() || p.PermiteReimprimirComprovante() || p.PermiteAlterarDataDaTroca());
    // The setters return the object, which allows the chain. The value 2 is not zero, yet it must
    // not grant anything.
    p.SetSemdocumentodeorigem(2)->SetTrocaprecopromocional(1);
    EXPECT_FALSE(p.PermiteSemDocumentoDeOrigem());
    EXPECT_TRUE(p.PermiteTrocaPrecoPromocional());
    TColPermissaousuariotroca lista;
    // Add returns the position, and the list gives back the same pointer, not a copy. As p is
    // declared first, it outlives the list.
    EXPECT_EQ(lista.Add(&p), 0);
    EXPECT_EQ(lista.GetItem(0), &p);
}

} // namespace
