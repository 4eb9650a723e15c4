/*
 * Tests the data access of cards, finance companies and financing plans against a test database.
 * The usual path is to fill a record with known values, insert it, read it back by its code or web
 * code and compare the fields. Where the record classes cannot show the whole truth, such as a
 * null or a column they do not write, the tests query or change the table directly. Updates return
 * false for an absent key and never insert, while refused writes throw with the verb and the class
 * in the message.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/finance/cartcondao.h"
#include "pos-records/finance/colunas.h"
#include "pos-records/finance/financeira.h"
#include "pos-records/finance/planosfinanc.h"
#include "support/testdb.h"

namespace {

class CartconTest : public ::testing::Test {
protected:
    void SetUp() override { con_ = db_.Connect(); }
    void Executa(const std::string& sql) { con_->ExecuteDirect(sql); }
    // Used after an update with an absent key to prove that no row was added.
    int Conta(const std::string& tabela) {
        plat::db::Query q(*con_);
        q.SetSQL("SELECT COUNT(*) AS QTDE FROM " + tabela);
        q.Open();
        return q.FieldByName("QTDE").AsInteger();
    }

    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
};

// A card with its fields set to non-default values, so that a column forgotten in the insert or
// the read shows up in ComparaCartao. IDOperadora is filled too, in order to prove that the insert
// ignores it.
TCartcon CartaoCompleto() {
    TCartcon c;
    c.Codigo = "000007";
    c.Tipo = "C";
    // The accented letter also puts the text encoding through the round trip.
    c.Nome = "ADMINISTRADORA ÁGIL";
    c.Percdesc = 2.75;
    c.Telefone = "1133334444";
    c.Contato = "Joana";
    c.Codcliente = "00001234";
    c.Observacao = "obs";
    c.Codprazo = "030";
    c.Diavencimento = 15;
    c.Credauto = "S";
    c.Codbanco = "001";
    c.Codagen = "0123";
    c.Conta = "99887-6";
    c.Outrastxs = 1.5;
    c.Vlrcomprovante = 0.35;
    c.Contacxa = "1.1.01";
    c.Taxadefl = 0.125;
    c.Bandeira = 3;
    c.Centrocusto = "CC1";
    c.Diascompensacao = 30;
    c.Contacxaretencao = "1.1.02";
    c.Numeroparcelas = 12;
    c.Indice = 1.0234;
    c.Desativado = "N";
    c.Cartaodebito = "N";
    c.Taxamensalantecip = 1.99;
    c.Tipocartao = "T";
    c.Importadoportoseguro = "N";
    // The 120 milliseconds are there to show that the fraction of the second survives storage.
    c.Version = plat::EncodeDateTime(2025, 12, 31, 14, 5, 9, 120);
    c.Cod_conv_java = "9000000001";
    c.Cod_conv_plano_java = "77";
    c.Cod_filial_java = "F1";
    c.Id_filial_java = 4;
    c.Tipobandeira = "01";
    c.Tipo_java = "CARTAO";
    c.Formapagamentoecom = 2;
    c.Numeroparcelaecom = 6;
    c.ModeloCartao = 1;
    c.TipoConvenio = 3;
    c.ContaCxaAntecipacao = "1.1.03";
    c.Revisar = 1;
    c.IDOperadora = 9;
    c.IntegraSmartTef = 1;
    return c;
}

// Compares all the fields that CartaoCompleto fills except IDOperadora, which the data access does
// not write; callers check that one themselves. A new field of the card must be added both there
// and here to be covered.
void ComparaCartao(const TCartcon& esperado, const TCartcon& lido) {
    EXPECT_EQ(lido.Codigo, esperado.Codigo);
    EXPECT_EQ(lido.Tipo, esperado.Tipo);
    EXPECT_EQ(lido.Nome, esperado.Nome);
    EXPECT_DOUBLE_EQ(lido.Percdesc, esperado.Percdesc);
    EXPECT_EQ(lido.Telefone, esperado.Telefone);
    EXPECT_EQ(lido.Contato, esperado.Contato);
    EXPECT_EQ(lido.Codcliente, esperado.Codcliente);
    EXPECT_EQ(lido.Observacao, esperado.Observacao);
    EXPECT_EQ(lido.Codprazo, esperado.Codprazo);
    EXPECT_EQ(lido.Diavencimento, esperado.Diavencimento);
    EXPECT_EQ(lido.Credauto, esperado.Credauto);
    EXPECT_EQ(lido.Codbanco, esperado.Codbanco);
    EXPECT_EQ(lido.Codagen, esperado.Codagen);
    EXPECT_EQ(lido.Conta, esperado.Conta);
    EXPECT_DOUBLE_EQ(lido.Outrastxs, esperado.Outrastxs);
    EXPECT_DOUBLE_EQ(lido.Vlrcomprovante, esperado.Vlrcomprovante);
    EXPECT_EQ(lido.Contacxa, esperado.Contacxa);
    EXPECT_DOUBLE_EQ(lido.Taxadefl, esperado.Taxadefl);
    EXPECT_EQ(lido.Bandeira, esperado.Bandeira);
    EXPECT_EQ(lido.Centrocusto, esperado.Centrocusto);
    EXPECT_EQ(lido.Diascompensacao, esperado.Diascompensacao);
    EXPECT_EQ(lido.Contacxaretencao, esperado.Contacxaretencao);
    EXPECT_EQ(lido.Numeroparcelas, esperado.Numeroparcelas);
    EXPECT_DOUBLE_EQ(lido.Indice, esperado.Indice);
    EXPECT_EQ(lido.Desativado, esperado.Desativado);
    EXPECT_EQ(lido.Cartaodebito, esperado.Cartaodebito);
    EXPECT_DOUBLE_EQ(lido.Taxamensalantecip, esperado.Taxamensalantecip);
    EXPECT_EQ(lido.Tipocartao, esperado.Tipocartao);
    EXPECT_EQ(lido.Importadoportoseguro, esperado.Importadoportoseguro);
    // Compared as text down to the millisecond, the precision that TextoVersao carries, and not as
    // raw date values.
    EXPECT_EQ(financas::TextoVersao(lido.Version), financas::TextoVersao(esperado.Version));
    EXPECT_EQ(lido.Cod_conv_java, esperado.Cod_conv_java);
    EXPECT_EQ(lido.Cod_conv_plano_java, esperado.Cod_conv_plano_java);
    EXPECT_EQ(lido.Cod_filial_java, esperado.Cod_filial_java);
    EXPECT_EQ(lido.Id_filial_java, esperado.Id_filial_java);
    EXPECT_EQ(lido.Tipobandeira, esperado.Tipobandeira);
    EXPECT_EQ(lido.Tipo_java, esperado.Tipo_java);
    EXPECT_EQ(lido.Formapagamentoecom, esperado.Formapagamentoecom);
    EXPECT_EQ(lido.Numeroparcelaecom, esperado.Numeroparcelaecom);
    EXPECT_EQ(lido.ModeloCartao, esperado.ModeloCartao);
    EXPECT_EQ(lido.TipoConvenio, esperado.TipoConvenio);
    EXPECT_EQ(lido.ContaCxaAntecipacao, esperado.ContaCxaAntecipacao);
    EXPECT_EQ(lido.Revisar, esperado.Revisar);
    EXPECT_EQ(lido.IntegraSmartTef, esperado.IntegraSmartTef);
}

} // namespace

TEST(TextoVersao, CarriesMillisecondsAfterAPoint) {
    EXPECT_EQ(financas::TextoVersao(plat::EncodeDateTime(2025, 12, 31, 14, 5, 9, 120)), "2025-12-31 14:05:09.120");
    // 6 milliseconds must be padded to .006, because .6 would mean 600.
    EXPECT_EQ(financas::TextoVersao(plat::EncodeDateTime(2024, 1, 2, 3, 4, 5, 6)), "2024-01-02 03:04:05.006");
}

TEST_F(CartconTest, InsertedCardReadsBackEveryColumnButTheOperator) {
    TCartconDao dao(*con_);
    const TCartcon cartao = CartaoCompleto();
    ASSERT_TRUE(dao.inserir(cartao));

    auto lido = dao.buscar("000007");
    ASSERT_NE(lido, nullptr);
    ComparaCartao(cartao, *lido);
    // The insert leaves IDOPERADORA alone.
    EXPECT_EQ(lido->IDOperadora, 0);

    // The record shows 0 for a null as well as for a stored 0, so the table itself is asked.
    plat::db::Query q(*con_);
    q.SetSQL("SELECT IDOPERADORA FROM CARTCON");
    q.Open();
    EXPECT_TRUE(q.FieldByName("IDOPERADORA").IsNull());
}

TEST_F(CartconTest, UpdateChangesTheCardOfItsCodeOnlyAndAnAbsentCodeIsFalse) {
    TCartconDao dao(*con_);
    TCartcon cartao = CartaoCompleto();
    ASSERT_TRUE(dao.inserir(cartao));
    // The second card differs only in its code, so an update that lost its condition would rename
    // this one too.
    TCartcon outro = CartaoCompleto();
    outro.Codigo = "000008";
    ASSERT_TRUE(dao.inserir(outro));
    // Set by SQL because neither inserir nor alterar writes this column.
    Executa("UPDATE CARTCON SET IDOPERADORA = 5");

    cartao.Nome = "NOVO NOME";
    // Going from 1 to 0 shows that a zero is written and not skipped as if it were unset.
    cartao.IntegraSmartTef = 0;
    cartao.Version = plat::EncodeDateTime(2026, 1, 2, 3, 4, 5, 678);
    // A value that must not reach the table: the row keeps the 5 set above.
    cartao.IDOperadora = 77;
    ASSERT_TRUE(dao.alterar(cartao));
    auto lido = dao.buscar("000007");
    // The unchanged fields are compared as well, so the update must not disturb them.
    ComparaCartao(cartao, *lido);
    EXPECT_EQ(lido->IDOperadora, 5);  // never written here
    EXPECT_EQ(dao.buscar("000008")->Nome, "ADMINISTRADORA ÁGIL");

    TCartcon ausente = CartaoCompleto();
    ausente.Codigo = "999999";
    // The absent code gives false, and the count of 2 below shows that alterar does not fall back
    // to an insert.
    EXPECT_FALSE(dao.alterar(ausente));
    EXPECT_EQ(Conta("CARTCON"), 2);
}

TEST_F(CartconTest, ComplementsAreAnEmptyListWhenTheCodeHasNone) {
    TCartconDao dao(*con_);
    ASSERT_TRUE(dao.inserir(CartaoCompleto()));
    auto lido = dao.buscar("000007");
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->ColCartconcompl.Count(), 0);
    auto vazia = dao.buscarComplementos("000007");
    // An empty list and not null, so callers can count without a check; a missing card, in
    // contrast, gives null.
    ASSERT_NE(vazia, nullptr);
    EXPECT_EQ(vazia->Count(), 0);

    Executa("INSERT INTO CARTCONCOMPL (CODIGO, CODEMPRESA, TXCONTRATO) VALUES ('000007', '01', 1.5)");
    Executa("INSERT INTO CARTCONCOMPL (CODIGO, CODEMPRESA, TXCONTRATO) VALUES ('000007', '02', 2.5)");
    // Read again because the card loaded earlier holds the complements as they were at that
    // moment.
    lido = dao.buscar("000007");
    ASSERT_EQ(lido->ColCartconcompl.Count(), 2);
    // The sum is compared, 1.5 + 2.5 = 4, so the test does not depend on the order in which the
    // rows arrive.
    double soma = lido->ColCartconcompl.Items(0)->Txcontrato + lido->ColCartconcompl.Items(1)->Txcontrato;
    EXPECT_DOUBLE_EQ(soma, 4.0);
    // The lookup by web code loads the complements too.
    EXPECT_EQ(dao.buscarPorCodConvJava("9000000001")->ColCartconcompl.Count(), 2);
}

TEST_F(CartconTest, OperatorIsReadByCodeButNotByWebId) {
    TCartconDao dao(*con_);
    ASSERT_TRUE(dao.inserir(CartaoCompleto()));
    Executa("UPDATE CARTCON SET IDOPERADORA = 5");
    EXPECT_EQ(dao.buscar("000007")->IDOperadora, 5);
    auto porWeb = dao.buscarPorCodConvJava("9000000001");
    ASSERT_NE(porWeb, nullptr);
    // The row holds 5, but this lookup does not read the column, so the field stays at 0. A caller
    // that needs the operator must use buscar with the card's code.
    EXPECT_EQ(porWeb->IDOperadora, 0);
    // The neighbouring field is checked to show that only the operator is left out and not the end
    // of the record.
    EXPECT_EQ(porWeb->IntegraSmartTef, 1);
    EXPECT_EQ(dao.buscarPorCodConvJava("9000000002"), nullptr);
    EXPECT_EQ(dao.buscar("000001"), nullptr);
}

TEST_F(CartconTest, WriteErrorsNameTheVerbAndTheClass) {
    TCartconDao dao(*con_);
    ASSERT_TRUE(dao.inserir(CartaoCompleto()));
    try {
        // A second insert of the same code must throw; returning false would hide the reason given
        // by the database.
        dao.inserir(CartaoCompleto());
        FAIL() << "duplicate code accepted";
    } catch (const plat::Exception& e) {
        // Only the fixed start is compared, since the text after Motivo comes from the database.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TCartconDao.\rMotivo: ", 0), 0u)
            << e.what();
    }
    TCartcon longo = CartaoCompleto();
    // Four characters where the full card uses two: text that does not fit must be refused, not
    // cut without notice.
    longo.Tipobandeira = "0123";
    try {
        dao.alterar(longo);
        FAIL() << "oversized text accepted";
    } catch (const plat::Exception& e) {
        // The verb is atualizar here and inserir above, which tells the two operations apart in a
        // report.
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar atualizar os dados da TCartconDao.\rMotivo: ", 0), 0u)
            << e.what();
    }
}

// ---- Finance companies and plans ----

TEST_F(CartconTest, FinanceCompanyByWebIdWithAQuoteAndOneRecordOfTwoRows) {
    TFinanceiraDaoImpl dao(*con_);
    TFinanceira f;
    f.Codfinanceira = "001";
    f.Descricao = "FINANCEIRA UM";
    f.Diascompensacao = 3;
    f.Limiteajusteparcela = 0.05;
    f.Version = plat::EncodeDateTime(2025, 12, 31, 14, 5, 9, 120);
    // The quote would end an SQL literal if the value were pasted into the statement, so the round
    // trip shows that it travels as a value.
    f.Cod_conv_java = "a'b";
    f.Id_filial_java = 8;
    ASSERT_TRUE(dao.inserir(f));

    auto lida = dao.buscarPorCodConvJava("a'b");
    ASSERT_NE(lida, nullptr);
    EXPECT_EQ(lida->GetCodfinanceira(), "001");
    EXPECT_EQ(lida->GetDescricao(), "FINANCEIRA UM");
    EXPECT_EQ(lida->GetDiascompensacao(), 3);
    EXPECT_DOUBLE_EQ(lida->GetLimiteajusteparcela(), 0.05);
    EXPECT_EQ(financas::TextoVersao(lida->GetVersion()), "2025-12-31 14:05:09.120");
    EXPECT_EQ(lida->GetId_filial_java(), 8);
    // Exact, case-sensitive comparison; text that looks like SQL stays a value.
    EXPECT_EQ(dao.buscarPorCodConvJava("A'B"), nullptr);
    // Read as SQL, this condition would match the stored row; null shows that it was compared as
    // plain text.
    EXPECT_EQ(dao.buscarPorCodConvJava("x' OR '1'='1"), nullptr);

    // Only the code and description change, so both rows now share the web code a'b.
    f.Codfinanceira = "002";
    f.Descricao = "FINANCEIRA DOIS";
    ASSERT_TRUE(dao.inserir(f));
    auto uma = dao.buscarPorCodConvJava("a'b");
    ASSERT_NE(uma, nullptr);
    // Either row is accepted because no order is promised; what matters is that two matches still
    // yield one record.
    EXPECT_TRUE(uma->Codfinanceira == "001" || uma->Codfinanceira == "002");

    try {
        // The record still holds code 002, which was inserted just above.
        dao.inserir(f);
        FAIL() << "duplicate code accepted";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar inserir os dados da TFinanceiraDaoImpl.\rMotivo: ", 0), 0u);
    }
}

namespace {

// Pairs a column name with a pointer to its member, so that one table drives the filling, the
// direct query and both comparisons.
struct ColunaCoeficiente {
    const char* coluna;
    double TPlanosfinanc::*membro;
};

// Every coefficient with its column, independently of the data access's own table.
const ColunaCoeficiente kCoeficientes[] = {
    {"COEFICIENTEMENOS15", &TPlanosfinanc::Coeficientemenos15}, {"COEFICIENTEMENOS10", &TPlanosfinanc::Coeficientemenos10},
    {"COEFICIENTEMENOS5", &TPlanosfinanc::Coeficientemenos5},   {"COEFICIENTE00", &TPlanosfinanc::Coeficiente00},
    {"COEFICIENTEMAIS5", &TPlanosfinanc::Coeficientemais5},     {"COEFICIENTEMAIS10", &TPlanosfinanc::Coeficientemais10},
    {"COEFICIENTEMAIS15", &TPlanosfinanc::Coeficientemais15},   {"COEFICIENTEMAIS20", &TPlanosfinanc::Coeficientemais20},
    {"COEFICIENTEMAIS25", &TPlanosfinanc::Coeficientemais25},   {"COEFICIENTEMAIS30", &TPlanosfinanc::Coeficientemais30},
    {"COEFICIENTEMAIS35", &TPlanosfinanc::Coeficientemais35},   {"COEFICIENTEMAIS40", &TPlanosfinanc::Coeficientemais40},
    {"COEFICIENTEMAIS45", &TPlanosfinanc::Coeficientemais45},   {"COEFICIENTEMAIS50", &TPlanosfinanc::Coeficientemais50},
    {"COEFICIENTEMAIS55", &TPlanosfinanc::Coeficientemais55},   {"COEFICIENTEMAIS60", &TPlanosfinanc::Coeficientemais60},
    {"COEFICIENTEMAIS65", &TPlanosfinanc::Coeficientemais65},   {"COEFICIENTEMAIS70", &TPlanosfinanc::Coeficientemais70},
    {"COEFICIENTEMAIS75", &TPlanosfinanc::Coeficientemais75},   {"COEFICIENTEMAIS80", &TPlanosfinanc::Coeficientemais80},
    {"COEFICIENTEMAIS85", &TPlanosfinanc::Coeficientemais85},   {"COEFICIENTEMAIS90", &TPlanosfinanc::Coeficientemais90},
    {"COEFICIENTEMAIS95", &TPlanosfinanc::Coeficientemais95},   {"COEFICIENTEMAIS100", &TPlanosfinanc::Coeficientemais100},
    {"COEFICIENTEMAIS105", &TPlanosfinanc::Coeficientemais105}, {"COEFICIENTEMAIS110", &TPlanosfinanc::Coeficientemais110},
    {"COEFICIENTEMAIS115", &TPlanosfinanc::Coeficientemais115}, {"COEFICIENTEMAIS120", &TPlanosfinanc::Coeficientemais120},
    {"COEFICIENTEMAIS125", &TPlanosfinanc::Coeficientemais125}, {"COEFICIENTEMAIS130", &TPlanosfinanc::Coeficientemais130},
    {"COEFICIENTEMAIS135", &TPlanosfinanc::Coeficientemais135}, {"COEFICIENTEMAIS140", &TPlanosfinanc::Coeficientemais140},
    {"COEFICIENTEMAIS145", &TPlanosfinanc::Coeficientemais145}, {"COEFICIENTEMAIS150", &TPlanosfinanc::Coeficientemais150},
};

// Builds a plan whose key is 001, 03 and P1, with values chosen to expose swapped, rounded or
// badly quoted columns.
TPlanosfinanc Plano() {
    TPlanosfinanc p;
    p.Codfinanceira = "001";
    p.Codformapgto = "03";
    p.Codplano = "P1";
    p.Descformapgto = "Cartao";
    // A fraction on purpose: handling the count as an integer would lose the half.
    p.Numparc = 2.5;
    double v = 1.0;
    // The value grows before it is stored, so the first coefficient gets 1.01, the second 1.02 and
    // the last of the 34 about 1.34. As no two are equal, a swapped pair of columns cannot pass.
    for (const auto& c : kCoeficientes) p.*c.membro = (v += 0.01);
    p.Taxaam = 1.1;
    p.Taxaa = 13.2;
    p.Tac = 25;
    p.Segurofinanciamento = 3.3;
    p.Taxacobrada = 2.2;
    p.Ativo = "S";
    p.Entrada = "N";
    p.Taxaretencao = 4.4;
    p.Tacloja = 5.5;
    p.Retencaolimitealemmaximo = 6.6;
    // Holds a quote, which could end a literal, and a colon, which could be taken for the start of
    // a named parameter.
    p.Cod_plano_java = "p'1:x";
    p.Cod_filial_java = "F1";
    p.Id_filial_java = 12;
    return p;
}

} // namespace

TEST_F(CartconTest, PlanKeepsAFractionalInstalmentCountAndEachCoefficientInItsColumn) {
    TPlanosfinancDaoImpl dao(*con_);
    const TPlanosfinanc plano = Plano();
    ASSERT_TRUE(dao.inserir(plano));

    std::string colunas;
    // The separator goes in front of all names but the first, so the list has no comma at its
    // start or end.
    for (const auto& c : kCoeficientes) colunas += std::string(colunas.empty() ? "" : ", ") + c.coluna;
    plat::db::Query q(*con_);
    q.SetSQL("SELECT NUMPARC, TACLOJA, " + colunas + " FROM PLANOSFINANC");
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName("NUMPARC").AsFloat(), 2.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("TACLOJA").AsFloat(), 5.5);
    // Read by column name without the data access class, because a pair swapped in both its write
    // and its read would come back looking right.
    for (const auto& c : kCoeficientes) EXPECT_DOUBLE_EQ(q.FieldByName(c.coluna).AsFloat(), plano.*c.membro) << c.coluna;
    q.Close();

    auto lido = dao.buscarPorCodPlanoJava("p'1:x");
    ASSERT_NE(lido, nullptr);
    EXPECT_DOUBLE_EQ(lido->Numparc, 2.5);
    // The same comparison through the class's own reader, now that the columns are known to hold
    // the right values.
    for (const auto& c : kCoeficientes) EXPECT_DOUBLE_EQ((*lido).*c.membro, plano.*c.membro) << c.coluna;
    EXPECT_EQ(lido->Descformapgto, "Cartao");
    EXPECT_DOUBLE_EQ(lido->Taxaam, 1.1);
    EXPECT_DOUBLE_EQ(lido->Taxaa, 13.2);
    EXPECT_DOUBLE_EQ(lido->Tac, 25);
    EXPECT_DOUBLE_EQ(lido->Segurofinanciamento, 3.3);
    EXPECT_DOUBLE_EQ(lido->Taxacobrada, 2.2);
    EXPECT_EQ(lido->Ativo, "S");
    EXPECT_EQ(lido->Entrada, "N");
    EXPECT_DOUBLE_EQ(lido->Taxaretencao, 4.4);
    EXPECT_DOUBLE_EQ(lido->Retencaolimitealemmaximo, 6.6);
    EXPECT_EQ(lido->Cod_filial_java, "F1");
    EXPECT_EQ(lido->Id_filial_java, 12);
    // Only the case of the first letter differs, so the web code is compared exactly.
    EXPECT_EQ(dao.buscarPorCodPlanoJava("P'1:x"), nullptr);
}

TEST_F(CartconTest, PlanUpdateByKeyAndAnAbsentKeyInsertsNothing) {
    TPlanosfinancDaoImpl dao(*con_);
    TPlanosfinanc plano = Plano();
    ASSERT_TRUE(dao.inserir(plano));
    // Gives a column that the record does not have a value, to show that an update leaves it as it
    // was.
    Executa("UPDATE PLANOSFINANC SET TACEMPRESA = 9.5");

    plano.Numparc = 4;
    // The last entry of the coefficient table, so an update list that stops short would be
    // noticed.
    plano.Coeficientemais150 = 7.25;
    plano.Ativo = "N";
    ASSERT_TRUE(dao.alterar(plano));
    // The web code was not changed, so it still finds the plan after the update.
    auto lido = dao.buscarPorCodPlanoJava("p'1:x");
    EXPECT_DOUBLE_EQ(lido->Numparc, 4);
    EXPECT_DOUBLE_EQ(lido->Coeficientemais150, 7.25);
    EXPECT_EQ(lido->Ativo, "N");
    plat::db::Query q(*con_);
    q.SetSQL("SELECT TACEMPRESA FROM PLANOSFINANC");
    q.Open();
    EXPECT_DOUBLE_EQ(q.FieldByName("TACEMPRESA").AsFloat(), 9.5);  // not a column of these classes
    q.Close();

    TPlanosfinanc ausente = Plano();
    // Only the plan code differs, so the row P1 of the same company and payment form must not be
    // taken for it.
    ausente.Codplano = "P2";
    EXPECT_FALSE(dao.alterar(ausente));
    EXPECT_EQ(Conta("PLANOSFINANC"), 1);
}
