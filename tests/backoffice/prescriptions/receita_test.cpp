/*
 * Pins how prescriptions are numbered, loaded, filtered and described, and how the print defaults
 * are stored. Tests insert rows through Receita and Executa, load them by order, by order and
 * customer or by named fields, and read the resulting TReceita objects. The loaders treat their
 * list differently: carregarPorPedidoCliente empties it first, while carregarPorCampos adds to
 * what is there. Numbering takes its branch from the global CodEmpresaLogada, not from an
 * argument.
 */
#include <gtest/gtest.h>

#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "backoffice/prescriptions/dados.h"
#include "backoffice/prescriptions/paraimpreceita.h"
#include "backoffice/prescriptions/receita.h"

using mvtest::Executa;
using mvtest::Receitas;
using plat::EncodeDate;

TEST_F(Receitas, NumberingMakesTheBranchGeneratorOnceAndCountsOn) {
    // The generator's name is the prefix GEN_RECEITA followed by the branch code. It must not
    // exist yet, so that the first call below is the one that makes it.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_RECEITA01'"), "0");
    // A caller's open transaction neither carries the generator nor loses it when rolled back.
    con->StartTransaction(1);
    EXPECT_EQ(TColReceitas::proximoNumeroReceita(*con), 1);
    con->Rollback(1);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_RECEITA01'"), "1");
    // The number 1 taken inside the rolled-back transaction is not given out again.
    EXPECT_EQ(TColReceitas::proximoNumeroReceita(*con), 2);
    // Another branch has a generator of its own and starts at 1.
    CodEmpresaLogada = "02";
    EXPECT_EQ(TColReceitas::proximoNumeroReceita(*con), 1);
}

TEST_F(Receitas, NumberingRefusesABranchCodeThatCouldChangeTheStatement) {
    // The branch code becomes part of an object name, which cannot be bound as a parameter, so it
    // has to be checked instead. The cases are a quote, an empty code, four digits, a letter and a
    // trailing blank; codes such as 01 and 02 pass.
    for (const char* cod : {"0'1", "", "0001", "a1", "01 "}) {
        CodEmpresaLogada = cod;
        EXPECT_THROW(TColReceitas::proximoNumeroReceita(*con), plat::Exception) << cod;
    }
    // STARTING covers whatever suffix a refused code might have left, so this shows that the check
    // comes before any generator is made.
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING 'GEN_RECEITA'"), "0");
}

TEST_F(Receitas, LoadByCustomerFillsHeaderOrderAndLine) {
    Receita("1", "100");
    TColReceitas lista;
    TColReceitas::carregarPorCampos(*con, lista, {"00000001"}, "CodCliente");
    ASSERT_EQ(lista.Count(), 1);
    const TReceita* r = lista.GetItem(0);
    EXPECT_EQ(r->Codigo, "1");
    EXPECT_EQ(r->NumReceita, 1);
    EXPECT_EQ(r->CodStatusReceita, "01");
    EXPECT_EQ(r->StatusReceita, "STAND BY");
    EXPECT_EQ(r->NomeClientePaciente, "ANA PACIENTE");
    // The order's customer code gives way to the patient's; the name stays the order customer's.
    EXPECT_EQ(r->CodClientePedido, "00000001");
    EXPECT_EQ(r->NomeClientePedido, "BRUNO COMPRADOR");
    EXPECT_EQ(r->NomeVendedor, "VERA");
    EXPECT_EQ(r->NomeEmpresa, "OTICA CENTRO");
    EXPECT_EQ(r->DataPedido, EncodeDate(2026, 12, 1));
    EXPECT_EQ(r->DataPrevistaEntrega, EncodeDate(2026, 12, 20));
    EXPECT_EQ(r->Itens->LOD_CodProd, "000123");
    EXPECT_DOUBLE_EQ(r->Itens->LOD_Esferico, -1.5);
    // The object keeps 99999 for an empty value; turning it into blanks or null is left to the
    // printing.
    EXPECT_DOUBLE_EQ(r->Itens->LOD_Adicao, 99999);
    EXPECT_EQ(r->Itens->LOD_Produto, "000123 - LENTE X -- 0000 | GRADE PADRÃO");
    // The line's own branch stays empty after loading, although its row stores 01.
    EXPECT_EQ(r->Itens->CodEmpresa, "");
}

TEST_F(Receitas, HeadersWithoutStatusOrPatientAreNotLoadedAndCancelledOrdersLoadEmpty) {
    // Status 09 and customer 00000099 have no rows of their own, so these two headers are left out
    // and prescription 3 remains.
    Receita("1", "100", "00000001", "09");
    Receita("2", "100", "00000099");
    Receita("3", "100");
    // FATURADO 'X' marks the order as cancelled. The header still loads, but seller, buyer and
    // dates keep their empty defaults.
    Executa(*con, {"UPDATE PEDIDOC SET FATURADO = 'X'"});
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    ASSERT_EQ(lista.Count(), 1);
    const TReceita* r = lista.GetItem(0);
    EXPECT_EQ(r->Codigo, "3");
    EXPECT_EQ(r->NomeVendedor, "");
    EXPECT_EQ(r->NomeClientePedido, "");
    EXPECT_EQ(r->DataPedido, TDateTime(0));
    // Items of a cancelled order still decide whether the line is read.
    EXPECT_EQ(r->Itens->LOD_CodProd, "000123");
}

TEST_F(Receitas, ALineIsReadOnlyWhenOneOfItsProductsIsAnItemOfTheLoadedOrders) {
    // Product 000300 exists but is no item of order 100, and the second prescription has a NULL
    // product. Neither line qualifies, while both headers still load.
    Receita("1", "100", "00000001", "01", "000300");
    Receita("2", "100", "00000001", "01", "");
    TColReceitas lista;
    TColReceitas::carregarPorPedidoCliente(*con, lista, "00000001", "01", "55", "100");
    ASSERT_EQ(lista.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lista.GetItem(i)->Itens->LOD_CodProd, "");
        // 0 is the object's default. The row stores -1.5, so this shows that the line was not
        // read.
        EXPECT_DOUBLE_EQ(lista.GetItem(i)->Itens->LOD_Esferico, 0);
    }
    // Another customer's filter leaves the list empty (the list is emptied first).
    TColReceitas::carregarPorPedidoCliente(*con, lista, "00000002", "01", "55", "100");
    EXPECT_EQ(lista.Count(), 0);
}

TEST_F(Receitas, GradeDescriptionsByKind) {
    // Product 000400 has grade kind 1, where the whole code is looked up in GRADE. Code 0199 is
    // given to product 000200 to cover a second half, 99, that has no subgrade.
    Executa(*con, {"INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('0102', 'GRADE UM')",
                   "INSERT INTO PRODUTO (CODPROD, DESCRICAO, GRADE) VALUES ('000400', 'P4', 1)",
                   "INSERT INTO PRODGRADE (CODPROD, CODGRADE) VALUES ('000400', '0102')",
                   "INSERT INTO PRODGRADE (CODPROD, CODGRADE) VALUES ('000200', '0199')"});
    // Kind 0, an unknown product and code 0000 give the standard text. Kind 3 joins the texts of
    // both halves: 0102 gives AZUL GRANDE, and 0199, whose 99 has no row, gives AZUL twice. 0303
    // is not among the product's grades and gives an empty text.
    struct Caso {
        const char *prod, *grade, *esperado;
    } casos[] = {{"000123", "0102", "GRADE PADRÃO"}, {"000200", "0000", "GRADE PADRÃO"}, {"000200", "0102", "AZUL GRANDE"},
                 {"000200", "0199", "AZUL AZUL"},    {"000200", "0303", ""},             {"000400", "0102", "GRADE UM"},
                 {"000999", "0102", "GRADE PADRÃO"}};
    for (const Caso& c : casos) EXPECT_EQ(TReceita::descricaoGrade(*con, c.prod, c.grade), c.esperado) << c.prod << c.grade;
    Receita("1", "100", "00000001", "01", "000200", "0102");
    TColReceitas lista;
    TColReceitas::carregarPorPedido(*con, lista, "01", "55", "100");
    EXPECT_EQ(lista.GetItem(0)->Itens->LOD_Produto, "000200 - LENTE GRADE -- 0102 | AZUL GRANDE");
}

TEST_F(Receitas, LoadByFieldsBindsValuesAndSkipsEmptyDates) {
    Receita("1", "100", "00000001", "01", "000123", "0000", "2026-12-05");
    Receita("2", "100", "00000001", "01", "000123", "0000", "2026-12-06");
    TColReceitas lista;
    // Values pair with the field names by position. "/  /" is a date mask left unfilled, so that
    // field drops out of the search and both prescriptions match.
    TColReceitas::carregarPorCampos(*con, lista, {"00000001", "/  /"}, "CodCliente;DataReceita");
    EXPECT_EQ(lista.Count(), 2);
    TColReceitas::carregarPorCampos(*con, lista, {"00000001", "06/12/2026"}, "CodCliente;DataReceita");
    // The list already held two prescriptions and the dated search adds one, 2 + 1 = 3, with the
    // new one at index 2.
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.GetItem(2)->Codigo, "2");
    TColReceitas vazia;
    // The value is bound, so the quotes stay part of the text compared and no customer code equals
    // it.
    TColReceitas::carregarPorCampos(*con, vazia, {"x' or '1' = '1"}, "CodCliente");
    EXPECT_EQ(vazia.Count(), 0);
    EXPECT_THROW(TColReceitas::carregarPorCampos(*con, vazia, {"31/02/2026"}, "DataReceita"), plat::Exception);
    // Field names cannot be bound like values, so a name that is not a known field has to be
    // refused.
    EXPECT_THROW(TColReceitas::carregarPorCampos(*con, vazia, {"1"}, "CodCliente; 1=1 --"), plat::Exception);
}

TEST_F(Receitas, FilterByOrderGivesTheLastFirstAndSearchTakesTheLastMatch) {
    TColReceitas lista;
    for (const char* c : {"A", "B", "C"}) {
        auto r = std::make_shared<TReceita>();
        r->Codigo = c;
        r->CodPedido = "100";
        r->TipoPedido = "55";
        r->CodEmpresa = "01";
        lista.Add(r);
    }
    // This one repeats code A and branch 01 under another order. The filter has to leave it out,
    // and the search has to prefer it as the last match.
    auto outra = std::make_shared<TReceita>();
    outra->Codigo = "A";
    outra->CodEmpresa = "01";
    outra->CodPedido = "200";
    lista.Add(outra);
    auto f = TColReceitas::filtrarPorPedido(lista, "100", "55", "01");
    ASSERT_EQ(f->Count(), 3);
    EXPECT_EQ(f->GetItem(0)->Codigo, "C");
    EXPECT_EQ(f->GetItem(2)->Codigo, "A");
    // Filtering shares the objects with the source list instead of copying them, so a change
    // through one list is seen through the other.
    EXPECT_EQ(f->GetItem(0), lista.GetItem(2));
    EXPECT_EQ(lista.buscarReceita("A", "01"), outra.get());
    EXPECT_EQ(lista.buscarReceita("A", "02"), nullptr);
}

TEST_F(Receitas, StatusTextsFollowTheKnownCodes) {
    TReceita r;
    r.SetCodStatusReceita("03");
    EXPECT_EQ(r.StatusReceita, "SERVICO PRONTO");
    // An unlisted code is stored but leaves the text as it was, so here 07 stands beside the text
    // of 03.
    r.SetCodStatusReceita("07");
    EXPECT_EQ(r.CodStatusReceita, "07");
    EXPECT_EQ(r.StatusReceita, "SERVICO PRONTO");
}

TEST_F(Receitas, RequiredPrescriptionFollowsTheFamily) {
    // The answer comes from the product's family: LEN requires a prescription and ARM does not. An
    // unknown product gives false, not an exception.
    EXPECT_TRUE(TItensReceita::receitaObrigatoria(*con, "000123"));
    EXPECT_FALSE(TItensReceita::receitaObrigatoria(*con, "000300"));
    EXPECT_FALSE(TItensReceita::receitaObrigatoria(*con, "nada"));
}

TEST_F(Receitas, PrintDefaultIsOneRowRewrittenAndErrorsNameTheCause) {
    TParaimpreceitaDao dao(*con);
    // With no row stored both searches return null, the list search included, so a caller has to
    // test the result before using it.
    EXPECT_EQ(dao.buscar(), nullptr);
    EXPECT_EQ(dao.buscarTodos(), nullptr);
    TParaimpreceita p;
    p.Salvapadrao = "S";
    p.Formaimpressao = "1";
    p.Numerocopias = "0";
    p.Opcaoimpressao = "1";
    dao.inserir(p);
    // A second row is added directly to show that alterar rewrites each row of the table, not one
    // picked by key: both end up with NUMEROCOPIAS 1.
    Executa(*con, {"INSERT INTO PARAIMPRECEITA (SALVAPADRAO) VALUES ('N')"});
    p.Numerocopias = "1";
    dao.alterar(p);
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM PARAIMPRECEITA WHERE NUMEROCOPIAS = '1'"), "2");
    EXPECT_EQ(dao.buscar()->Formaimpressao, "1");
    EXPECT_EQ(dao.buscarTodos()->Count(), 2);
    // excluir takes no key either and empties the table.
    dao.excluir();
    EXPECT_EQ(dao.buscar(), nullptr);
    // Two characters are more than the insert accepts, which brings out the error text.
    p.Numerocopias = "12";
    try {
        dao.inserir(p);
        FAIL();
    } catch (const plat::Exception& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("Ocorreu um erro ao tentar inserir os dados da TParaimpreceitaDao.\rMotivo: ", 0), 0u) << m;
        // The fixed beginning is 74 characters long, so a size above 80 shows that a cause of at
        // least 7 follows it.
        EXPECT_GT(m.size(), 80u);
    }
}
