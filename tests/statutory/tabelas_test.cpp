/*
 * Runs the DAOs of pump boards, printers, reductions and settlements against a test database. Each
 * test has its own fixture, with a TestDatabase and one connection that is handed to the DAOs.
 * Results are checked through the DAO itself or, for the settlement tables, by a direct query. A
 * search that finds no row answers a null pointer, not an empty list, so the pointer must be
 * tested before it is used.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "statutory/liquidacao.h"
#include "statutory/pdvfisc.h"
#include "statutory/substplaca.h"
#include "support/testdb.h"

namespace {

class Tabelas : public ::testing::Test {
protected:
    // Declared before the connection on purpose: members are destroyed in reverse order, so the
    // connection goes first, while the database object still exists.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();

    void Executa(const std::string& sql) { cn->ExecuteDirect(sql); }
};

// ---- Pump boards ------------------------------------------------------------------------------

TRegistroSubst_placa_eletronica Placa(int codigo, const char* bomba, const char* bico, TDateTime data) {
    TRegistroSubst_placa_eletronica r;
    r.Codsubstituicao = codigo;
    r.Codbomba = bomba;
    r.Codbico = bico;
    r.Datasubstituicao = data;
    r.Horasubstituicao = "10:15:00";
    // 315 characters in all, so that a column or parameter that cuts long text shows up when the
    // row is read back.
    r.Motivosubstituicao = std::string(300, 'm') + " placa queimada";
    r.Lacresremovidos = 2;
    r.Lacresaplicados = 3;
    // The two readings differ only in the third decimal: rounding to two places would turn both
    // into 1234.57.
    r.Encerranteantessubst = 1234.567;
    r.Encerranteapossubst = 1234.568;
    r.Cgcempresamanutencao = "11222333000181";
    r.Cpftecnico = "12345678909";
    return r;
}

TEST_F(Tabelas, PlacaGravaLeAlteraEExclui) {
    TSubst_placa_eletronicaDao dao(*cn);
    // The table starts empty, and an empty table lists as null.
    EXPECT_EQ(dao.listar(), nullptr);
    const TDateTime dia = plat::EncodeDate(2024, 3, 5);
    ASSERT_TRUE(dao.inserir(Placa(1, "01", "02", dia)));
    auto lido = dao.buscar(1, "01", "02");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Motivosubstituicao, std::string(300, 'm') + " placa queimada");
    EXPECT_EQ(lido->Datasubstituicao, dia);
    EXPECT_EQ(lido->Lacresaplicados, 3);
    EXPECT_DOUBLE_EQ(lido->Encerranteapossubst, 1234.568);
    EXPECT_TRUE(dao.existe({1, "01", "02"}));
    // The key is the code, the pump and the nozzle together; a different nozzle alone makes it
    // another row.
    EXPECT_FALSE(dao.existe({1, "01", "03"}));

    // Same key as the stored row, so alterar finds it; only the two fields set below differ from
    // what was inserted.
    auto alterado = Placa(1, "01", "02", dia);
    alterado.Cpftecnico = "98765432100";
    alterado.Motivosubstituicao = "outro";
    ASSERT_TRUE(dao.alterar(alterado));
    lido = dao.buscar(1, "01", "02");
    EXPECT_EQ(lido->Cpftecnico, "98765432100");
    EXPECT_EQ(lido->Motivosubstituicao, "outro");

    // Deleting a missing key still answers true, so the result does not tell whether a row was
    // removed; the count below does.
    EXPECT_TRUE(dao.excluir(9, "01", "02"));  // no such key: nothing changes
    ASSERT_TRUE(dao.listar());
    EXPECT_EQ(dao.listar()->Count(), 1);
    EXPECT_TRUE(dao.excluir(1, "01", "02"));
    EXPECT_EQ(dao.listar(), nullptr);
}

TEST_F(Tabelas, PlacaPorBicoEPorPeriodo) {
    TSubst_placa_eletronicaDao dao(*cn);
    dao.inserir(Placa(1, "01", "01", plat::EncodeDate(2024, 3, 4)));
    dao.inserir(Placa(2, "01", "01", plat::EncodeDate(2024, 3, 5)));
    dao.inserir(Placa(3, "01", "02", plat::EncodeDate(2024, 3, 5)));
    dao.inserir(Placa(4, "02", "01", plat::EncodeDate(2024, 3, 6)));

    // Both ends of the period are included: with the same day at each end, rows 2 and 3 are found.
    auto dia = dao.listarPorPeriodo(plat::EncodeDate(2024, 3, 5), plat::EncodeDate(2024, 3, 5));
    ASSERT_TRUE(dia);
    ASSERT_EQ(dia->Count(), 2);
    for (int i = 0; i < dia->Count(); ++i) EXPECT_EQ(dia->GetItem(i)->Datasubstituicao, plat::EncodeDate(2024, 3, 5));
    // The ends are given in reverse, and the DAO must put them in order: 6 to 4 March finds all
    // four rows.
    auto tudo = dao.listarPorPeriodo(plat::EncodeDate(2024, 3, 6), plat::EncodeDate(2024, 3, 4));
    EXPECT_EQ(tudo->Count(), 4);
    // Also reversed, but even in order, 1 to 3 March ends the day before the first row, so the
    // answer is null.
    EXPECT_EQ(dao.listarPorPeriodo(plat::EncodeDate(2024, 3, 3), plat::EncodeDate(2024, 3, 1)), nullptr);

    auto bico = dao.listarPorBico("01", "01");
    ASSERT_TRUE(bico);
    // Rows 1 and 2; row 3 differs in the nozzle and row 4 in the pump.
    EXPECT_EQ(bico->Count(), 2);
    EXPECT_EQ(dao.listarPorBico("09", "01"), nullptr);
}

TEST_F(Tabelas, PlacaProximoCodigo) {
    TSubst_placa_eletronicaDao dao(*cn);
    // An argument of 0 reads the current number without moving it, while 1 advances it and answers
    // the new one. The starting number is not assumed; the checks compare only with what was read
    // here.
    const int atual = dao.proximoCodigo(0);
    EXPECT_EQ(dao.proximoCodigo(0), atual);
    const int a = dao.proximoCodigo(1);
    const int b = dao.proximoCodigo(1);
    EXPECT_EQ(a, atual + 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(dao.proximoCodigo(0), b);
}

// ---- Printers and reductions ------------------------------------------------------------------

TEST_F(Tabelas, PdvfiscVazioNaoDevolveNada) {
    EXPECT_EQ(TPdvfiscDao(*cn).buscarTodos(), nullptr);
}

TEST_F(Tabelas, PdvfiscLeTodasAsColunas) {
    Executa("Insert Into Pdvfisc (Maquina, Numserie, Codempresa, Marca, Modelo, Mfadicional, Numseriedescriptografado, "
            "Numeroregistrosefaz) Values ('001', '066065', '001', 'MARCA', 'MODELO', 'B', 'AB', '77')");
    // Only Maquina is given, which leaves the other columns null for the check on empty reading.
    Executa("Insert Into Pdvfisc (Maquina) Values ('002')");
    auto lista = TPdvfiscDao(*cn).buscarTodos();
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    // The rows are told apart by Maquina, so the test does not depend on the order in which the
    // query returns them.
    const TPdvfisc* p = lista->GetItem(0)->Maquina == "001" ? lista->GetItem(0) : lista->GetItem(1);
    EXPECT_EQ(p->Numserie, "066065");
    EXPECT_EQ(p->Codempresa, "001");
    EXPECT_EQ(p->Mfadicional, "B");
    EXPECT_EQ(p->Numseriedescriptografado, "AB");
    EXPECT_EQ(p->Numeroregistrosefaz, "77");
    const TPdvfisc* vazio = p == lista->GetItem(0) ? lista->GetItem(1) : lista->GetItem(0);
    EXPECT_EQ(vazio->Marca, "");  // null reads empty

    // A plain list: a row added by a caller stays the caller's.
    TPdvfisc meu;
    // The added row lives on the stack and is destroyed before the list, so the list must not
    // delete it or touch it in its own destruction.
    lista->Add(&meu);
    EXPECT_EQ(lista->GetItem(2), &meu);
}

TEST_F(Tabelas, ReducoesPelaClausulaDoChamador) {
    // Blanks around the caller's clause are trimmed, so both forms must build the same statement.
    EXPECT_EQ(TReducoeszDao::instrucao("  WHERE CODEMPRESA = '001'  "), TReducoeszDao::instrucao("WHERE CODEMPRESA = '001'"));
    // "From Reducoesz" has 14 characters. Without a clause the statement must end right there,
    // with no blank left over.
    EXPECT_EQ(TReducoeszDao::instrucao("").substr(TReducoeszDao::instrucao("").size() - 14), "From Reducoesz");

    Executa("Insert Into Reducoesz (Codempresa, Maquina, Numserie, Datamovimento, Crz, Coo, Cro, Dataemissao, "
            "Horaemissao, Vendabrutadiaria, Espelhoredz, DescontoISSQN, CodigoOperador) Values ('001', '001', 'S1', "
            "'2024-03-05', '000042', '000185', '003', '2024-03-06', '00:05:10', 1500.5, 'ABC', 1, '7')");
    // The columns left out stay null; the last checks read this row and expect 0 for the number
    // and empty text for the hour.
    Executa("Insert Into Reducoesz (Codempresa, Maquina, Numserie, Datamovimento, Crz) "
            "Values ('001', '001', 'S1', '2024-03-06', '000043')");
    TReducoeszDao dao(*cn);
    EXPECT_EQ(dao.buscar("WHERE CODEMPRESA = '002' "), nullptr);
    // The literal is day.month.year. It must pick the row of 5 March and leave out the one of 6
    // March, which belongs to the same company.
    auto lista = dao.buscar(" WHERE CODEMPRESA = '001' AND DATAMOVIMENTO = '05.03.2024' ");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    const TReducoesz* r = lista->GetItem(0);
    EXPECT_EQ(r->Numserie, "S1");
    EXPECT_EQ(r->Datamovimento, plat::EncodeDate(2024, 3, 5));
    EXPECT_EQ(r->Crz, "000042");
    EXPECT_EQ(r->Coo, "000185");
    EXPECT_EQ(r->Dataemissao, plat::EncodeDate(2024, 3, 6));
    EXPECT_DOUBLE_EQ(r->Vendabrutadiaria, 1500.5);
    EXPECT_EQ(r->DescontoISSQN, 1);
    EXPECT_EQ(r->CodigoOperador, "7");

    auto nulos = dao.buscar("WHERE CRZ = '000043'");
    ASSERT_TRUE(nulos);
    EXPECT_EQ(nulos->GetItem(0)->DescontoISSQN, 0);
    EXPECT_EQ(nulos->GetItem(0)->Horaemissao, "");
}

// ---- Settlement -------------------------------------------------------------------------------

TEST_F(Tabelas, LiquidacaoComoCriadaGravaVaziosEZeros) {
    // The records are inserted just as their constructors leave them, with no field set.
    ASSERT_TRUE(TEnceliqDao(*cn).inserir(TEnceliq()));
    ASSERT_TRUE(TLiqreceberchequeprecabecDao(*cn).inserir(TLiqreceberchequeprecabec()));
    ASSERT_TRUE(TLiqreceberchequepreDao(*cn).inserir(TLiqreceberchequepre()));
    ASSERT_TRUE(TLiqreceberconvDao(*cn).inserir(TLiqreceberconv()));

    plat::db::Query q(*cn);
    q.SetSQL("Select * From Enceliq");
    q.Open();
    ASSERT_FALSE(q.Eof());
    // Checked apart from the value, because a null column could also read as empty text or zero
    // and hide the difference.
    EXPECT_FALSE(q.FieldByName("CODEMPRESA").IsNull());
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "");
    // 30 December 1899 is day zero of TDateTime, so a date never set is stored as that day.
    EXPECT_EQ(q.FieldByName("DATALIQ").AsDateTime(), plat::EncodeDate(1899, 12, 30));
    EXPECT_EQ(q.FieldByName("IDCAIXA").AsInteger(), 0);
    EXPECT_FALSE(q.FieldByName("IDCAIXA").IsNull());
    EXPECT_DOUBLE_EQ(q.FieldByName("VLRTROCO").AsFloat(), 0);
    // The same query object moves on to the next table: each new statement must be opened before
    // its fields are read.
    q.SetSQL("Select * From Liqreceberchequeprecabec");
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName("VALORCREDGERADO").AsFloat(), 0);
    EXPECT_FALSE(q.FieldByName("VALORCREDGERADO").IsNull());
    EXPECT_EQ(q.FieldByName("DT_MOVIMENTO").AsDateTime(), plat::EncodeDate(1899, 12, 30));
    q.SetSQL("Select * From Liqreceberchequepre");
    q.Open();
    EXPECT_EQ(q.FieldByName("DATALIQUIDACAO").AsDateTime(), plat::EncodeDate(1899, 12, 30));
    q.SetSQL("Select * From Liqreceberconv");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODOPERADOR").AsInteger(), 0);
}

TEST_F(Tabelas, LiquidacaoGravaCadaCampo) {
    TEnceliq e;
    e.Codempresa = "001";
    e.Codpessoa = "12345";
    e.Dataliq = plat::EncodeDate(2024, 3, 5);
    // The numbers within each record mostly differ, so a value bound to the wrong column shows
    // when it is read back.
    e.Vlrdinheiro = 10.5;
    e.Vlrconvenio = 4;
    e.Sequencia = 7;
    e.CodOperador = 3;
    e.IDCaixa = 99;
    TEnceliqDao(*cn).inserir(e);
    TLiqreceberconv c;
    c.Codempresa = "001";
    c.Ordemliqreceber = 12;
    c.Conveniado = "FULANO";
    c.Valor = 4;
    c.CodOperador = 3;
    TLiqreceberconvDao(*cn).inserir(c);

    plat::db::Query q(*cn);
    q.SetSQL("Select * From Enceliq");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODPESSOA").AsString(), "12345");
    EXPECT_EQ(q.FieldByName("DATALIQ").AsDateTime(), plat::EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(q.FieldByName("VLRDINHEIRO").AsFloat(), 10.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("VLRCONVENIO").AsFloat(), 4);
    EXPECT_EQ(q.FieldByName("SEQUENCIA").AsInteger(), 7);
    EXPECT_EQ(q.FieldByName("IDCAIXA").AsInteger(), 99);
    q.SetSQL("Select * From Liqreceberconv");
    q.Open();
    EXPECT_EQ(q.FieldByName("ORDEMLIQRECEBER").AsInteger(), 12);
    EXPECT_EQ(q.FieldByName("CONVENIADO").AsString(), "FULANO");
}

TEST_F(Tabelas, FalhaNaLiquidacaoNomeiaADaoEOMotivoDoServidor) {
    TLiqreceberconv c;
    // Four characters where the column takes three.
    c.Codempresa = "0001";  // wider than the column
    try {
        TLiqreceberconvDao(*cn).inserir(c);
        // Reached only if the insert raised nothing, which would otherwise let the test pass
        // unnoticed.
        FAIL() << "sem erro";
    } catch (const plat::Exception& e) {
        const std::string texto = e.what();
        const std::string inicio = "Ocorreu um erro ao tentar inserir os dados da TLiqreceberconvDao.\rMotivo: ";
        // rfind from position 0 answers 0 only when the text starts with the prefix. The assertion
        // must come before the substr below, which throws if the text is shorter than the prefix.
        ASSERT_EQ(texto.rfind(inicio, 0), 0u) << texto;
        EXPECT_EQ(texto.substr(inicio.size()), "O texto do campo Codempresa tem 4 caracteres, mais do que os 3 que ele aceita.")
            << texto;
    }
}

} // namespace
