/*
 * Checks the SQL command behind a label layout, from its building to its use. MontaComando turns a
 * list of fields into a Select, LeComando recovers the list from that text, and ListaCampos names
 * the result columns from it, so the same lists are sent through all three. The plain tests
 * compare text exactly, blanks included. The tests on the Comando fixture open commands on the
 * database and cover the layout search, field types and the choice of location table.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "backoffice/labels/catalogoetiqueta.h"
#include "backoffice/labels/comum.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/imprimiretiqueta.h"

namespace {

using etiquetas::LeComando;
using etiquetas::MontaComando;
using Lista = std::vector<std::string>;

// The stock join expected in the product commands below. Its inner blanks are part of the
// comparison, so they must match the builder's text exactly.
const std::string kCompProd =
    " Inner Join CompProd On ((CompProd.CodEmpresa = :PCodEmpresa)      "
    "                         And (CompProd.CodProd = Produto.CodProd)) ";

TEST(ExpressoesDeGrade, FixedWidthsWithEachPieceAtItsPosition) {
    EXPECT_EQ(etiquetas::ExpressaoCodGrade().size(), 47u);
    EXPECT_EQ(etiquetas::ExpressaoCodBarraReferencia().size(), 132u);
    const std::string& d = etiquetas::ExpressaoDescGrade();
    ASSERT_EQ(d.size(), 1190u);
    // A fragment and the offset at which it must start in the expression.
    struct Peca {
        size_t pos;
        std::string texto;
    };
    const Peca pecas[] = {{0, "COALESCE("},
                          {85, "(CASE WHEN PRODUTO.GRADE = 0 THEN"},
                          {181, "\"GRADE PADRÃO\""},
                          {261, "WHEN ((PRODUTO.GRADE = 1) OR (PRODUTO.GRADE = 2)) THEN"},
                          {345, "(SELECT GRADE.DESCRICAO FROM GRADE"},
                          {434, "WHERE GRADE.CODGRADE = PRODGRADE.CODGRADE)"},
                          {512, "WHEN PRODUTO.GRADE = 3 THEN"},
                          {597, "(SELECT SUBGRADE1.DESCSUBGRADE||\" \"||SUBGRADE2.DESCSUBGRADE"},
                          {683, "FROM SUBGRADE SUBGRADE1"},
                          {768, "left JOIN SUBGRADE SUBGRADE2 ON (SUBGRADE2.TIPODIVISAO = 2"},
                          {863, "AND SUBGRADE2.CODSUBGRADE = SUBSTRING(ProdGrade.CODGRADE FROM 3 FOR 2))"},
                          {937, "WHERE SUBGRADE1.TIPODIVISAO = 1"},
                          {1024, "AND SUBGRADE1.CODSUBGRADE = SUBSTRING(ProdGrade.CODGRADE FROM 1 FOR 2))"},
                          {1107, "END),\"GRADE PADRÃO\") AS DESCGRADE"}};
    // Every piece has already matched at its offset, so equal counts of non-blank characters prove
    // that no other text stands between them. Each comparison adds 0 or 1.
    size_t naoBrancos = 0;
    for (const Peca& p : pecas) {
        EXPECT_EQ(d.substr(p.pos, p.texto.size()), p.texto) << p.pos;
        for (char c : p.texto) naoBrancos += c != ' ';
    }
    EXPECT_EQ(pecas[7].texto.size(), 59u);
    // The last piece starts at 1107 and is 33 long, with the Ã counted as a single byte. It
    // therefore ends at 1140, where the 50 closing blanks begin, giving the total of 1190.
    EXPECT_EQ(pecas[13].texto.size(), 33u);
    EXPECT_EQ(d.substr(1140), std::string(50, ' '));
    size_t total = 0;
    for (char c : d) total += c != ' ';
    EXPECT_EQ(total, naoBrancos);  // blanks everywhere else
}

TEST(MontaComando, ExactTextsForSalespeopleAndProducts) {
    // The first flag selects the salesperson table. Such a command has neither the stock column
    // nor any join.
    EXPECT_EQ(MontaComando({"VENDEND.CODVENDEDOR", "VENDEND.NOME"}, true, false),
              " Select VENDEND.CODVENDEDOR,VENDEND.NOME From Vendend ");
    EXPECT_EQ(MontaComando({"VENDEND.NOME"}, true, false), " Select VENDEND.NOME From Vendend ");
    // A product command gets a stock column after the requested fields, though nobody asked for
    // it. It is truncated to a whole number, and a missing stock counts as 0.
    EXPECT_EQ(MontaComando({"PRODUTO.CODPROD", "PRODUTO.DESCRICAO"}, false, false),
              " Select PRODUTO.CODPROD,PRODUTO.DESCRICAO, CAST(TRUNC(COALESCE(COMPPROD.ESTOQUE, 0)) AS INTEGER) AS "
              "ESTOQUE_TMP From Produto " +
                  kCompProd);
    // A grade field is replaced by its fixed-width expression. The ProdGrade join must come after
    // CompProd because its condition uses compprod.codgrade.
    EXPECT_EQ(MontaComando({"PRODUTO.CODPROD", "PRODGRADE.CODGRADE"}, false, false),
              " Select PRODUTO.CODPROD," + etiquetas::ExpressaoCodGrade() + etiquetas::kItemEstoque + " From Produto " +
                  kCompProd +
                  " Left Join ProdGrade on ProdGrade.codprod = Produto.codprod         "
                  "                         And prodgrade.codgrade = compprod.codgrade ");
}

TEST(MontaComando, JoinsFollowTheWordsInOrder) {
    const std::string gru = " Left Join GruProd On (Produto.CodGrupo = GruProd.CodGrupo) ";
    const std::string sub = " Left Join SubGrup On ((Produto.CodGrupo = SubGrup.CodGrupo) And   "
                            "                       (Produto.CodSubGrupo = SubGrup.CodSubGrupo))";
    const std::string forn = " Left Join Fornece On (Produto.PrincipalFornec = Fornece.CodFornec) ";
    const std::string fil = " Left Join Filiais On (Filiais.CodEmpresa = :PCodEmpresa)";
    const std::string pf = " Left Join PrecoFilial On ((PrecoFilial.CodEmpresa = :PCodEmpresa)  "
                           "                        And (PrecoFilial.CodProd = Produto.CodProd)) ";
    const std::string un = " Left Join ProdUnid on ProdUnid.codprod = Produto.codprod         ";
    struct Caso {
        Lista campos;
        std::string juncoes;
    };
    // The joins come in the builder's own order, not in that of the fields: the last case asks for
    // PRECOFILIAL, PRODUNID and GRUPROD but gets GruProd, CompProd, PrecoFilial and ProdUnid.
    const Caso casos[] = {
        {{"GRUPROD.DESCRICAO"}, gru + kCompProd},
        {{"SUBGRUP.DESCRICAO"}, sub + kCompProd},
        {{"FORNECE.NOME", "FILIAIS.NOME"}, forn + fil + kCompProd},
        {{"PRECOFILIAL.PRECO", "PRODUNID.UNIDADE", "GRUPROD.DESCRICAO"}, gru + kCompProd + pf + un},
    };
    for (const Caso& c : casos) {
        const std::string cmd = MontaComando(c.campos, false, false);
        const size_t from = cmd.find(" From Produto ");
        ASSERT_NE(from, std::string::npos);
        // " From Produto " is 14 characters long, so the comparison starts at the blank that opens
        // the first join.
        EXPECT_EQ(cmd.substr(from + 14), c.juncoes) << c.campos[0];
    }
}

TEST(MontaComando, LocationJoinsFollowTheBranchSwitch) {
    // The switch changes one join only: LocProd is tied to the location in Compprod when it is on
    // and to the one in Produto when it is off. The other two location joins are expected either
    // way.
    for (bool porEmpresa : {false, true}) {
        const std::string cmd = MontaComando({"LOCPROD.DESCRICAO"}, false, porEmpresa);
        EXPECT_NE(cmd.find(" LEFT JOIN RELACAOLOCALIZACAOPRODUTO"), std::string::npos);
        EXPECT_NE(cmd.find(" Left Join LocalProd On (LocalProd.CodLocal = Produto.CodLocal) "), std::string::npos);
        EXPECT_NE(cmd.find(porEmpresa ? " Left Join LocProd On (LocProd.CodLocal = Compprod.CodLocal) "
                                      : " Left Join LocProd On (LocProd.CodLocal = Produto.CodLocal) "),
                  std::string::npos)
            << porEmpresa;
    }
}

// Shared by the read-back, column-name and database tests. Several entries expand to expressions
// with commas and a FROM of their own, which a parser must not take for the end of a field or of
// the list. A list is for salespeople or for products, never mixed, and its first entry decides
// which.
const Lista kListas[] = {
    {"VENDEND.CODVENDEDOR", "VENDEND.NOME"},
    {"PRODUTO.CODPROD", "PRODUTO.DESCRICAO"},
    {"PRODUTO.CODPROD", "PRODGRADE.DESCGRADE", "PRODUTO.DESCRICAO"},
    {"PRODUTO.CODPROD", "PRODGRADE.CODGRADE", "PRODUTO.DESCRICAO"},
    {"PRODUTO.CODPROD", "PRODGRADE.CODBARRAREFERENCIA", "PRODUTO.DESCRICAO"},
    {"PRODGRADE.DESCGRADE", "PRODGRADE.CODGRADE", "PRODGRADE.CODBARRAREFERENCIA", "PRODUTO.DESCRICAO",
     "GRUPROD.DESCRICAO", "COMPPROD.ESTOQUE", "LOCPROD.DESCRICAO", "PRODUNID.UNIDADE", "PRECOFILIAL.PRECO"},
    {"PRODUTO.DESCRICAO", "PRODGRADE.CODBARRAREFERENCIA"},
};

TEST(LeComando, EveryListReadsBackTheSame) {
    for (const Lista& l : kListas) {
        // rfind with position 0 is a prefix test: it is true only if the entry starts with
        // VENDEND.
        const bool vend = l[0].rfind("VENDEND", 0) == 0;
        EXPECT_EQ(LeComando(MontaComando(l, vend, false)), l) << l[0] << " " << l.size();
    }
    // The upper-case fallback when nothing comes before "From".
    EXPECT_EQ(LeComando(" Select VENDEND.NOME FROM Vendend "), Lista{"VENDEND.NOME"});
}

TEST(ListaCampos, ThePrinterNamesEachColumnByTheEntryThatMadeIt) {
    for (const Lista& l : kListas) {
        const bool vend = l[0].rfind("VENDEND", 0) == 0;
        // The number of fields is passed along, and the stock column added by MontaComando must
        // not appear among the names.
        EXPECT_EQ(TFImprimirEtiqueta::ListaCampos(MontaComando(l, vend, false), vend ? "VENDEND" : "PRODUTO",
                                                  static_cast<int>(l.size())),
                  l)
            << l[0] << " " << l.size();
    }
}

// Gives the tests that need a database their own suite name and adds nothing to the base fixture.
class Comando : public mvtest::BaseEtiquetas {};

TEST_F(Comando, BuiltCommandsOpenOnTheDatabase) {
    con->ExecuteDirect("INSERT INTO PRODUNID (CODPROD, UNIDADE) VALUES ('000001', 'CX')");
    for (const Lista& l : kListas) {
        const bool vend = l[0].rfind("VENDEND", 0) == 0;
        const std::string cmd = MontaComando(l, vend, false);
        EXPECT_TRUE(etiquetas::TestaComando(*con, cmd, "001")) << l[0] << " " << l.size();
    }
    // The stock column and the grade description of a product without grade.
    plat::db::Query q(*con);
    std::string motivo;
    // The added order puts product 000001 first. It has grade 0, so the description comes from the
    // first CASE branch, and its stock of 12.7 is cut to 12.
    ASSERT_TRUE(etiquetas::AbreComandoEtiqueta(
        q, *con, MontaComando({"PRODUTO.CODPROD", "PRODGRADE.DESCGRADE"}, false, false) + " Order By Produto.CodProd",
        "001", motivo));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "000001");
    EXPECT_EQ(q.FieldByName("DESCGRADE").AsString(), "GRADE PADRÃO");
    EXPECT_EQ(q.FieldByName("ESTOQUE_TMP").AsInteger(), 12);
    // A command that opened has to be closed through this call, which also leaves the connection
    // without a transaction.
    etiquetas::FechaComandoEtiqueta(q, *con);
    EXPECT_FALSE(con->InTransaction());
    // A salesperson field on a product layout cannot be reached by the joins.
    EXPECT_FALSE(etiquetas::TestaComando(*con, MontaComando({"PRODUTO.CODPROD", "VENDEND.NOME"}, false, false), "001"));
}

// A layout another writer stored in small letters is found by the name typed in either case; the
// search is served by the index of the upper-cased name.
TEST_F(Comando, LayoutNamesStoredInSmallLettersAreFound) {
    con->ExecuteDirect("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA) VALUES ('001', 'gondola 3x1', 'P')");
    con->ExecuteDirect("INSERT INTO CONFIGETIQUETA (CODETIQ, NOME, TABELA) VALUES ('002', 'GONDOLA', 'C')");
    for (const char* nome : {"gondola", "GONDOLA 3", "Gon"}) {
        // Both stored names begin with "gondola", but the second layout belongs to table C. A
        // single hit therefore shows that the search filters by table as well as by name, and that
        // the start of a name is enough.
        const auto achadas = etiquetas::PesquisaEtiquetas(*con, "P", nome);
        ASSERT_EQ(achadas.size(), 1u) << nome;
        EXPECT_EQ(achadas[0].first, "001");
    }
    // A name longer than the column finds nothing, never the engine's truncation.
    for (std::size_t tamanho : {std::size_t{60}, std::size_t{300}, std::size_t{1000}})
        EXPECT_TRUE(etiquetas::PesquisaEtiquetas(*con, "P", std::string(tamanho, 'G')).empty()) << tamanho;
    plat::db::Query q(*con);
    q.SetSQL(etiquetas::SqlPesquisaEtiquetas(true));
    // The rows would be the same without the index, so the plan is the only thing here that shows
    // it is used.
    EXPECT_NE(q.Plan().find("IX_CONFIGETIQUETA_NOME_MAIUSC"), std::string::npos) << q.Plan();
}

TEST_F(Comando, AStoredCommandRunsOnlyAsAReadOnlySelect) {
    struct Caso {
        std::string comando;
        bool roda;
    };
    // A DELETE with RETURNING gives rows back as a query does, yet it must be refused. A Select
    // with a parameter other than the company's is refused too.
    const Caso casos[] = {
        {"DELETE FROM VENDEND", false},
        {"DELETE FROM VENDEND RETURNING CODVENDEDOR", false},
        {"UPDATE VENDEND SET NOME = 'X'", false},
        {"Select NOME From Vendend Where CodVendedor = :Outro", false},
        {" Select VENDEND.NOME From Vendend ", true},
    };
    for (const Caso& c : casos) {
        plat::db::Query q(*con);
        std::string motivo;
        EXPECT_EQ(etiquetas::AbreComandoEtiqueta(q, *con, c.comando, "001", motivo), c.roda) << c.comando;
        // The reason is filled in exactly when the command is refused. A refusal must also end its
        // own transaction, since the close call is made only for commands that ran.
        EXPECT_EQ(motivo.empty(), c.roda) << c.comando;
        if (c.roda) etiquetas::FechaComandoEtiqueta(q, *con);
        EXPECT_FALSE(con->InTransaction()) << c.comando;
    }
    // Three names other than X rule out both the deletes and the update, which would have renamed
    // all three salespeople.
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND WHERE NOME <> 'X'"), 3);
}

TEST_F(Comando, NumericFieldsByTheirTypes) {
    // A default location is enough here, as the fields tested do not depend on the PARATLM
    // settings.
    const etiquetas::LocalizacaoProduto loc;
    struct Caso {
        const char* entrada;
        bool numerico;
    };
    for (const Caso& c : {Caso{"PRODUTO.DESCRICAO", false}, Caso{"PRODUTO.GRADE", true}, Caso{"COMPPROD.ESTOQUE", true},
                          Caso{"VENDEND.NOME", false}, Caso{"PRODGRADE.DESCGRADE", false}, Caso{"", false},
                          Caso{"PRODUTO.ETQINFPRECOBASE", false}, Caso{"LOCPROD.DESCRICAO", false}})
        EXPECT_EQ(etiquetas::FCampoNumerico(*con, c.entrada, loc), c.numerico) << c.entrada;
}

TEST_F(Comando, TheLocationTableFollowsParatlm) {
    // Without a row in PARATLM the table is LOCPROD. Local stock alone gives LOCALPROD, and adding
    // multiple locations gives RELACAOLOCALIZACAOPRODUTO.
    EXPECT_EQ(etiquetas::LeLocalizacao(*con).Tabela(), "LOCPROD");
    con->ExecuteDirect("INSERT INTO PARATLM (CONTESTOQUELOCAL, MULTIPLASLOCALIZACOESPRODUTO) VALUES (1, 0)");
    EXPECT_EQ(etiquetas::LeLocalizacao(*con).Tabela(), "LOCALPROD");
    con->ExecuteDirect("UPDATE PARATLM SET MULTIPLASLOCALIZACOESPRODUTO = 1");
    const auto loc = etiquetas::LeLocalizacao(*con);
    EXPECT_EQ(loc.Tabela(), "RELACAOLOCALIZACAOPRODUTO");
    const auto cat = etiquetas::Catalogo(loc);
    // The entries are addressed by position below: 8 is the grade table and 9 the location.
    // Inserting or moving a catalogue entry means changing these indexes as well.
    ASSERT_EQ(cat.size(), 11u);
    EXPECT_EQ(cat[9].legenda, "Localização");
    for (const auto& t : cat) EXPECT_FALSE(etiquetas::CamposDaTabela(*con, t).empty()) << t.tabela;
    const auto grade = etiquetas::CamposDaTabela(*con, cat[8]);
    EXPECT_EQ(grade.front().nome, "DESCGRADE");
    EXPECT_EQ(grade.back().nome, "CODBARRAREFERENCIA");
}

TEST(CodificaValor, TwelveReplaceAllStepsInOrder) {
    // Key positions 0 to 9 stand for the digits, the next for the comma and the last for the minus
    // sign. Here 1 becomes B, 2 becomes C, 5 becomes F and 0 becomes A, while the comma maps to
    // itself.
    EXPECT_EQ(TFImprimirEtiqueta::CodificaValor("12,50", "ABCDEFGHIJ,-"), "BC,FA");
    EXPECT_EQ(TFImprimirEtiqueta::CodificaValor("-3,07", "ABCDEFGHIJXY"), "YDXAH");
    // A later step changes what an earlier one produced: 0 becomes "1", then every 1 becomes "Z".
    EXPECT_EQ(TFImprimirEtiqueta::CodificaValor("01", "1ZCDEFGHIJXY"), "ZZ");
    EXPECT_EQ(TFImprimirEtiqueta::CodificaValor("12", ""), "12");
}

} // namespace
