/*
 * Runs the DAO for unavailable-product requests against a test database and checks its numbering,
 * lookups, grade descriptions and saves. Each test builds the DAO on the fixture's connection,
 * most after seeding requests with Solicitacao, and then looks at the returned objects or reads
 * the stored rows back with plain SQL. The save tests pair a header with a list from Itens and
 * expect both to be written in one transaction, which is closed again when the save returns or
 * throws.
 */
#include "backoffice/exchanges/unavailable/solprodnaodisp.h"

#include "solprod.h"

namespace {

using Store = mvtest::SolProd;
using uClassSolProdNaoDisp::TColItens;

// The items carry no request number, so the save has to supply it. The fixed quantity of 2 differs
// from the 1 used in the seeded requests, which lets a test tell a rewritten row from an untouched
// one.
std::unique_ptr<TColItens> Itens(std::initializer_list<std::pair<const char*, const char*>> produtoGrade) {
    auto l = std::make_unique<TColItens>();
    for (const auto& [p, g] : produtoGrade) {
        auto i = std::make_unique<TClassItensSolicitacao>();
        i->CodProd = p;
        i->Descricao = std::string("DESC ") + p;
        i->CodGrade = g;
        i->QtdeSol = 2;
        i->EnviarEmail = 1;
        l->Add(std::move(i));
    }
    return l;
}

// NumSolicitacao is left alone because a new request gets its number from gravarSolicitacao.
TClassSolicitacaoProduto Cabecalho() {
    TClassSolicitacaoProduto s;
    s.Data = plat::StrToDate("10/03/2025");
    s.CodEmpresa = "01";
    s.CodVendedor = "0007";
    s.CodCliente = "00000123";
    s.NomeCliente = "MARIA SILVA";
    s.Status = "I";
    return s;
}

TEST_F(Store, NumbersCountEveryCompanyAndStartAtOne) {
    TClassSolProdNaoDispDAO dao(*con);
    EXPECT_EQ(dao.proximoNumero(), 1);
    // The request belongs to company 02, so the 42 that follows (41 + 1) shows that numbering does
    // not restart per company.
    Solicitacao(41, "02", "00000123", {});
    EXPECT_EQ(dao.proximoNumero(), 42);
}

TEST_F(Store, ARequestReadUnderAnotherCompanyIsNumberZero) {
    // Seeded items are written as product/grade/quantity: this one is product 000010, grade 0102,
    // quantity 3.
    Solicitacao(5, "01", "00000123", {"000010/0102/3"});
    TClassSolProdNaoDispDAO dao(*con);
    // A mismatch still returns an object, not null. Callers recognise "not found" by the number 0.
    EXPECT_EQ(dao.buscarSolicitacao({5, "02"})->NumSolicitacao, 0);
    auto s = dao.buscarSolicitacao({5, "01"});
    EXPECT_EQ(s->NumSolicitacao, 5);
    EXPECT_EQ(s->CodCliente, "00000123");
    auto itens = dao.buscarItens(5);
    ASSERT_EQ(itens->Count(), 1);
    EXPECT_EQ(itens->GetItem(0)->UnidadeSaida, "UN");
    EXPECT_DOUBLE_EQ(itens->GetItem(0)->QtdeSol, 3);
}

TEST_F(Store, AnItemUpdateWithABlankGradeUpdatesTheDefaultGrade) {
    Solicitacao(5, "01", "00000123", {"000020/0000/1"});
    TClassSolProdNaoDispDAO dao(*con);
    TClassItensSolicitacao i;
    i.NumSolicitacao = 5;
    i.CodProd = "000020";
    // Blanks must be turned into 0000 before the row is looked up; the row is stored under that
    // code, and a search for blanks would update nothing.
    i.CodGrade = "  ";
    i.QtdeSol = 9;
    dao.alterarItem(i);
    EXPECT_EQ(Valor("SELECT QTDE_SOL FROM SOL_PROD_IND_I"), "9");
    EXPECT_EQ(Valor("SELECT CODGRADE FROM SOL_PROD_IND_I"), "0000");
}

TEST_F(Store, GradeDescriptionsByGradeType) {
    TClassSolProdNaoDispDAO dao(*con);
    struct Caso {
        const char* produto;
        const char* grade;
        const char* descricao;
    } casos[] = {{"000010", "0102", "AZUL P"}, {"000030", "0042", "NUMERO 42"}, {"000020", "", ""}};
    // Grade 0102 is read as two halves, 01 giving AZUL and 02 giving P, while 0042 is described as
    // one number. A product without grades still yields one entry, with empty code and text, so
    // the count is 1 in all three cases.
    for (const auto& c : casos) {
        auto g = dao.buscarGrades(c.produto);
        ASSERT_EQ(g->Count(), 1) << c.produto;
        EXPECT_EQ(g->GetItem(0)->CodGrade, c.grade) << c.produto;
        EXPECT_EQ(g->GetItem(0)->DescricaoGrade, c.descricao) << c.produto;
    }
    // Only one division found: its text twice.
    EXPECT_EQ(dao.descricaoSubGrade("0199"), "AZUL AZUL");
    // With neither half found the text is empty, without even the separating blank.
    EXPECT_EQ(dao.descricaoSubGrade("9999"), "");
}

TEST_F(Store, LookupsAndEverySeller) {
    TClassSolProdNaoDispDAO dao(*con);
    const TDadosCliente c = dao.buscarDadosCliente("00000123");
    EXPECT_EQ(c.Nome, "MARIA SILVA");
    EXPECT_EQ(c.PrefixoCelular, "11");
    // An unknown code gives a record with empty fields instead of an exception.
    EXPECT_EQ(dao.buscarDadosCliente("00009999").Nome, "");
    const TDadosProduto p = dao.buscarDadosProduto("000010");
    EXPECT_EQ(p.TipoGrade, 3);
    EXPECT_EQ(p.UnidadeSaida, "UN");
    EXPECT_EQ(dao.buscarDadosProduto("999999").CodProd, "");
    EXPECT_EQ(dao.buscarVendedores()->Count(), 2);
}

TEST_F(Store, ANewRequestWritesItemsThenHeaderUnderOneNewNumber) {
    // Request 7 of another company pushes the next number to 8.
    Solicitacao(7, "02", "00000123", {});
    TClassSolProdNaoDispDAO dao(*con);
    auto s = Cabecalho();
    auto itens = Itens({{"000010", "0102"}, {"000020", ""}});
    EXPECT_EQ(dao.gravarSolicitacao(s, *itens, true), 8);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_I WHERE NUM_SOLICITACAO = 8"), 2);
    EXPECT_EQ(Valor("SELECT CODGRADE FROM SOL_PROD_IND_I WHERE CODPROD = '000020'"), "0000");
    EXPECT_EQ(Valor("SELECT NOME_CLIENTE FROM SOL_PROD_IND_C WHERE NUM_SOLICITACAO = 8"), "MARIA SILVA");
    EXPECT_FALSE(con->InTransaction());
}

TEST_F(Store, ANumberTakenByAnotherClerkMeanwhileIsDrawnAgain) {
    // The competing insert needs its own connection, because on the DAO's connection it would
    // belong to the save's own transaction and be undone with it.
    auto outra = db.Connect();
    TClassSolProdNaoDispDAO dao(*con);
    int vezes = 0;
    // The hook runs once per number drawn. It collides on the first call only; colliding on each
    // call would make every retry fail too. So number 1 is lost, 2 is drawn and saved, and the
    // counter ends at 2.
    dao.AposNumerar = [&](int32_t numero) {
        if (vezes++ > 0) return;
        // Another clerk saves the same number first.
        outra->ExecuteDirect("INSERT INTO SOL_PROD_IND_C (NUM_SOLICITACAO, CODEMPRESA) VALUES (" +
                             std::to_string(numero) + ", '02')");
    };
    auto s = Cabecalho();
    auto itens = Itens({{"000020", "0000"}});
    EXPECT_EQ(dao.gravarSolicitacao(s, *itens, true), 2);
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM SOL_PROD_IND_I"), 1);  // the first attempt's item went with it
    EXPECT_EQ(Valor("SELECT CODEMPRESA FROM SOL_PROD_IND_C WHERE NUM_SOLICITACAO = 1"), "02");
    outra.reset();
}

TEST_F(Store, AnAlterationLeavesExactlyTheGivenItems) {
    Solicitacao(3, "01", "00000123", {"000010/0102/1", "000020/0000/1", "000030/0042/1"});
    TClassSolProdNaoDispDAO dao(*con);
    auto s = dao.buscarSolicitacao({3, "01"});
    s->Observacao = "LIGAR";
    // 000020 removed, 000030 changed to another grade, 000040 added.
    auto itens = Itens({{"000010", "0102"}, {"000030", "0043"}, {"000040", "0000"}});
    dao.gravarSolicitacao(*s, *itens, false);
    std::string guardados;
    plat::db::Query q(*con);
    q.SetSQL("SELECT CODPROD, CODGRADE, QTDE_SOL FROM SOL_PROD_IND_I WHERE NUM_SOLICITACAO = 3 ORDER BY CODPROD");
    // Joins each row as product/grade/quantity plus a blank, which is why the expected text ends
    // in one.
    for (q.Open(); !q.Eof(); q.Next())
        guardados += q.Fields(0).AsString() + "/" + q.Fields(1).AsString() + "/" + q.Fields(2).AsString() + " ";
    EXPECT_EQ(guardados, "000010/0102/2 000030/0043/2 000040/0000/2 ");
    EXPECT_EQ(Valor("SELECT OBSERVACAO FROM SOL_PROD_IND_C WHERE NUM_SOLICITACAO = 3"), "LIGAR");
}

TEST_F(Store, AFailedSaveWritesNothing) {
    Solicitacao(3, "01", "00000123", {"000010/0102/1"});
    TClassSolProdNaoDispDAO dao(*con);
    auto s = dao.buscarSolicitacao({3, "01"});
    s->Status = "XX";  // longer than the column
    auto itens = Itens({{"000020", "0000"}});
    EXPECT_THROW(dao.gravarSolicitacao(*s, *itens, false), std::exception);
    EXPECT_FALSE(con->InTransaction());
    // The original item must still be there and the new one absent, so changes to the items have
    // to be undone when the header is rejected.
    EXPECT_EQ(Valor("SELECT CODPROD FROM SOL_PROD_IND_I WHERE NUM_SOLICITACAO = 3"), "000010");
}

} // namespace
