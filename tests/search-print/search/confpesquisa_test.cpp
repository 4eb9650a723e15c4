/*
 * Checks the search column set-up kept in the CONFPESQUISA table and what is built from it. The
 * CAMPOS text, names separated by "#", is split into a list of names, from which come the column
 * captions and the customer query. The plain TEST cases work on strings and lists alone, while
 * those on ConfPesquisaDb read, write and repair the table through TConfPesquisaDao or run the
 * generated SQL.
 */
#include <gtest/gtest.h>

#include "core/inicio.h"
#include "platform/db/db.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/confpesquisa.h"
#include "support/testdb.h"

namespace {

using NomesCampos = std::vector<std::string>;

TEST(LeCamposConfPesquisa, OneRuleForEveryReader) {
    // Names come out in upper case, without blanks or line breaks in front, while blanks behind
    // them stay ("CIDADE "). An empty part between two separators is kept as an empty name, but
    // nothing is added for an empty or blank tail. Text that is all blanks with no separator is
    // returned as it is.
    struct Caso {
        const char* campos;
        NomesCampos nomes;
    } casos[] = {
        {"", {}},
        {"   ", {"   "}},
        {"NOME#CGCCPF", {"NOME", "CGCCPF"}},
        {"nome#codcliente#cidade#", {"NOME", "CODCLIENTE", "CIDADE"}},
        {"NOME## CIDADE #", {"NOME", "", "CIDADE "}},
        {"NOME#  ", {"NOME"}},
        {"CODPROD#\r\nDESCRICAO#", {"CODPROD", "DESCRICAO"}},
    };
    for (const auto& c : casos) EXPECT_EQ(LeCamposConfPesquisa(c.campos), c.nomes) << "[" << c.campos << "]";
    // Each name is closed by its own "#", the last one too, and the reader adds no empty name for
    // that.
    EXPECT_EQ(JuntaCamposConfPesquisa({"A", "B"}), "A#B#");
    EXPECT_EQ(JuntaCamposConfPesquisa({}), "");
}

TEST(LeCamposConfPesquisa, LocationNameFollowsTheLocalStockSetting) {
    NomesCampos n{"CODLOCAL", "LOCAL"};
    // A setting of 0 turns LOCAL into LOCALIZACAO and 1 turns it back. The result is true only
    // when the list was changed, so a second call with the same setting gives false.
    EXPECT_TRUE(AjustaCampoLocalizacao(n, 0));
    EXPECT_EQ(n, (NomesCampos{"CODLOCAL", "LOCALIZACAO"}));
    EXPECT_FALSE(AjustaCampoLocalizacao(n, 0));
    EXPECT_TRUE(AjustaCampoLocalizacao(n, 1));
    EXPECT_EQ(n, (NomesCampos{"CODLOCAL", "LOCAL"}));
    NomesCampos ambos{"LOCALIZACAO", "LOCAL"};
    // With both names present nothing is renamed, which would otherwise list the same column
    // twice.
    EXPECT_FALSE(AjustaCampoLocalizacao(ambos, 0));
    NomesCampos parte{"CODLOCAL"};
    EXPECT_FALSE(AjustaCampoLocalizacao(parte, 1));
}

TEST(TabelaConfPesquisa, KeyIsCutToFifteenCharacters) {
    // The key has 18 characters, so the last three are dropped.
    DefineTabelaConfPesquisa("COMBOPRODUTOPDVXYZ");
    EXPECT_EQ(TabelaConfPesquisa, "COMBOPRODUTOPDV");
}

class ConfPesquisaDb : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Declared after db, so that it is closed before the database goes.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
};

TEST_F(ConfPesquisaDb, NewKeyGetsARowWithOnlyTheKey) {
    TConfPesquisaDao dao(*con);
    EXPECT_FALSE(dao.Le("combocliente"));
    EXPECT_TRUE(dao.GarantaLinha("combocliente"));
    // The key is compared without regard to case, so the row just made is found; true means that a
    // row was added.
    EXPECT_FALSE(dao.GarantaLinha("COMBOCLIENTE"));
    auto c = dao.Le("COMBOCLIENTE");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->tabela, "COMBOCLIENTE");
    // The fields left unset in the new row read back as empty text and 0.
    EXPECT_EQ(c->campos, "");
    EXPECT_EQ(c->decimais, 0);
    EXPECT_EQ(c->somenteFilialAtiva, "");
    c->campos = "NOME#CGCCPF#";
    c->decimais = 3;
    c->somenteFilialAtiva = "N";
    dao.Grava(*c);
    auto d = dao.Le("COMBOCLIENTE");
    EXPECT_EQ(d->campos, "NOME#CGCCPF#");
    EXPECT_EQ(d->decimais, 3);
    EXPECT_EQ(d->somenteFilialAtiva, "N");
}

TEST_F(ConfPesquisaDb, LocationMigrationIsWrittenAtOnce) {
    con->ExecuteDirect("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('COMBOPRODUTO', 'CODLOCAL#LOCAL#')");
    TConfPesquisaDao dao(*con);
    EXPECT_TRUE(dao.PAjustaCampoLocalizacao("COMBOPRODUTO", 0));
    EXPECT_EQ(dao.Le("COMBOPRODUTO")->campos, "CODLOCAL#LOCALIZACAO#");
    // The second call finds the new name already stored and changes nothing; a key without a row,
    // as below, also gives false.
    EXPECT_FALSE(dao.PAjustaCampoLocalizacao("COMBOPRODUTO", 0));
    EXPECT_FALSE(dao.PAjustaCampoLocalizacao("NENHUMA", 0));
}

TEST_F(ConfPesquisaDb, OfferedColumnsAreLearntWithoutRows) {
    TParametrosConfPesq p;
    p.codEmpresa = "01";
    // The test inserts no rows: the names come from the query's result columns.
    auto cli = ColunasDaConsulta(*con, ConsultaOrigemConfPesquisa("COMBOCLIENTE", p));
    EXPECT_EQ(cli.front(), "CODCLIENTE");
    EXPECT_EQ(cli.back(), "CIDADE");
    auto prod = ColunasDaConsulta(*con, ConsultaOrigemConfPesquisa("COMBOPRODUTO", p));
    EXPECT_NE(std::find(prod.begin(), prod.end(), "LOCALIZACAO"), prod.end());
    EXPECT_NE(std::find(prod.begin(), prod.end(), "DISPONIVEL"), prod.end());
    // With this setting at 1 the product query offers LOCAL, the same name that
    // AjustaCampoLocalizacao puts in for 1.
    p.contEstoqueLocal = 1;
    prod = ColunasDaConsulta(*con, ConsultaOrigemConfPesquisa("CONSULTAPRODUTO", p));
    EXPECT_NE(std::find(prod.begin(), prod.end(), "LOCAL"), prod.end());
    EXPECT_FALSE(ColunasDaConsulta(*con, ConsultaOrigemConfPesquisa("COMBOFORNECE", p)).empty());
    EXPECT_FALSE(ColunasDaConsulta(*con, ConsultaOrigemConfPesquisa("MATERIAIS", p)).empty());
    EXPECT_EQ(ConsultaOrigemConfPesquisa("COMBOFORNECE2", p).substr(0, 14), "SELECT Fornece");
    // A key without a query of its own becomes the table name in a plain select, and one that is
    // not a plain name throws.
    EXPECT_EQ(ConsultaOrigemConfPesquisa("FILIAIS", p), "SELECT * FROM FILIAIS");
    EXPECT_THROW(ConsultaOrigemConfPesquisa("X;DROP", p), plat::Exception);
}

TEST_F(ConfPesquisaDb, OldDatabasesAreRepaired) {
    // Puts the table in the state of a database made before the DECIMAIS column.
    con->ExecuteDirect("ALTER TABLE CONFPESQUISA DROP DECIMAIS");
    TConfPesquisaDao dao(*con);
    EXPECT_FALSE(dao.TemColunaDecimais());
    EXPECT_TRUE(dao.ReparaTabela());
    EXPECT_TRUE(dao.TemColunaDecimais());
    EXPECT_FALSE(dao.ReparaTabela());
    con->ExecuteDirect("DROP TABLE CONFPESQUISA");
    // There is no table left to repair, so the answer is false; GarantaLinha then works all the
    // same and the table has DECIMAIS.
    EXPECT_FALSE(dao.ReparaTabela());
    EXPECT_TRUE(dao.GarantaLinha("CLIENTE"));
    EXPECT_TRUE(dao.TemColunaDecimais());
}

// ---------------------------------------------------------------- column builders

TEST(ColunasConfPesquisa, ProductKeyAddsDescriptionsAndCaptions) {
    NomesCampos lista = LeCamposConfPesquisa("CODPROD#CODGRUPO#CODCLASFIS#LUCRO#");
    auto c = ColunasConfPesquisa(lista, "COMBOPRODUTO");
    // Four names make six columns: CODGRUPO brings GRUPO along, and CODCLASFIS is hidden and
    // brings DESCCLASFISCAL.
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].campo, "CODPROD");
    EXPECT_EQ(c[0].titulo, "PROD");
    EXPECT_EQ(c[1].campo, "CODGRUPO");
    EXPECT_EQ(c[2].campo, "GRUPO");
    EXPECT_EQ(c[3].campo, "CODCLASFIS");
    EXPECT_TRUE(c[3].oculta);
    EXPECT_EQ(c[4].campo, "DESCCLASFISCAL");
    EXPECT_EQ(c[4].titulo, "DESC. CLAS. FISCAL");
    EXPECT_EQ(c[5].titulo, "LUCRO %");
    // The same list under another key stays at four columns, with no captions and none hidden.
    auto outra = ColunasConfPesquisa(lista, "CONSULTAPRODUTO");
    ASSERT_EQ(outra.size(), 4u);
    for (const auto& x : outra) {
        EXPECT_TRUE(x.titulo.empty());
        EXPECT_FALSE(x.oculta);
    }
}

TEST(ColunasConfPesquisa, ValueMaskAndFreeFieldCaptions) {
    EXPECT_EQ(MascaraDecimais(3), "##0.000");
    EXPECT_EQ(MascaraDecimais(2), "##0.00");
    EXPECT_EQ(MascaraDecimais(0), "##0.");
    EXPECT_EQ(TPesquisa::formataValorCampo(12.5, "##0.00"), "12,50");
    // A mask without decimals rounds the half up, 12.5 to 13, and the result has no trailing
    // comma.
    EXPECT_EQ(TPesquisa::formataValorCampo(12.5, "##0."), "13");
    std::map<std::string, std::string> rotulos{{"CAMPOLIVRECLIE10", "Placa"}, {"CAMPOLIVREPROD1", "Cor"}};
    // The label's key is made by putting the suffix before the number: CAMPOLIVRE10 with "Clie"
    // looks up CAMPOLIVRECLIE10, whatever the case. A free field without a label throws, while
    // another name gives an empty caption.
    EXPECT_EQ(TituloCampoLivre("CAMPOLIVRE10", rotulos, "Clie"), "Placa");
    EXPECT_EQ(TituloCampoLivre("CampoLivre1", rotulos, "Prod"), "Cor");
    EXPECT_EQ(TituloCampoLivre("NOME", rotulos, "Clie"), "");
    EXPECT_THROW(TituloCampoLivre("CAMPOLIVRE2", rotulos, "Prod"), plat::Exception);
}

TEST(SubstituiPrecoPorFilial, BranchPricesExceptTheColumnsBranchesLack) {
    // Columns that move to PrecoFilial get its spelling; the ones that stay on the product come
    // out in lower case.
    EXPECT_EQ(SubstituiPrecoPorFilial(",Produto.PRECO2,produto.lucro,Produto.LucroSubstrib,Produto.DataIniPromo"),
              ",PrecoFilial.Preco2,PrecoFilial.Lucro,produto.lucrosubstrib,PrecoFilial.DataIniPromo");
    EXPECT_EQ(SubstituiPrecoPorFilial("Produto.PrecoDolar, Produto.Preco_Anterior"),
              "produto.precodolar, produto.preco_anterior");
    EXPECT_TRUE(ContemTexto("EMP", "ITEMPORTARIA790"));
    EXPECT_FALSE(ContemTexto("emp", "ITEMPORTARIA790"));
    EXPECT_EQ(AspasDuplas("0\"2"), "\"0\"\"2\"");
}

TEST_F(ConfPesquisaDb, CustomerRegistryQueryFollowsItsConfiguration) {
    // Without a configured row the query takes all the columns.
    auto vazio = MontaPesquisaConfigurada(*con, "CLIENTE");
    EXPECT_EQ(vazio.sql, "select * from CLIENTE");
    con->ExecuteDirect("INSERT INTO CONFPESQUISA (TABELA, CAMPOS) VALUES ('CLIENTE', 'NOME#CIDADE#')");
    auto r = MontaPesquisaConfigurada(*con, "CLIENTE");
    // CODCLIENTE is selected though it is not configured, and CIDADE is read through a join. The
    // column list further down still counts only the two configured names.
    EXPECT_EQ(r.sql, "select CLIENTE.NOME, CIDADES.CIDADE, CLIENTE.CODCLIENTE from CLIENTE LEFT JOIN CIDADES ON "
                     "CIDADES.CODCIDADE = CLIENTE.CODCIDADE");
    plat::db::Query q(*con);
    q.SetSQL(r.sql);
    // Opening the query proves that the database accepts the generated join.
    EXPECT_NO_THROW(q.Open());
    EXPECT_EQ(r.colunas.size(), 2u);
}

} // namespace
