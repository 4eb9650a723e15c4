/*
 * Checks reading and writing of the general settings, kept as a single row in PARAFAT. TParafatDao
 * updates that row and does not create it, so most tests insert a bare one first, then write a
 * record and read it back. The rule tested hardest is that a record obtained from buscar writes
 * back only the columns changed since it was read, while a record built by the program writes its
 * columns in full. That difference lets a long-lived copy be saved without undoing other programs'
 * changes, and lets an older database still be updated.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/parameters/parafatdao.h"
#include "support/testdb.h"

namespace {

// Every column of the row, by name, as text.
std::map<std::string, std::string> LinhaParafat(plat::db::Connection& con) {
    plat::db::Query q(con);
    q.SetSQL("SELECT * FROM PARAFAT");
    q.Open();
    std::map<std::string, std::string> linha;
    for (int i = 0; i < q.FieldCount(); ++i) {
        // A null is turned into the text "<null>" so that it stays distinct from an empty string
        // when two snapshots are compared.
        plat::db::Field& f = q.Fields(i);
        linha[f.Name()] = f.IsNull() ? "<null>" : f.AsString();
    }
    return linha;
}

// A record with a distinct value in every published property.
std::unique_ptr<TParafat> ParafatDistinto() {
    // The counter goes up for each property whatever its kind, so two columns swapped in the DAO
    // would give different values. For example, a Double in position 7 gets 7.25, a fraction that
    // binary floating point holds exactly.
    auto p = std::make_unique<TParafat>();
    int i = 0;
    for (const plat::PropInfo* prop : TParafat::StaticClassInfo().Properties()) {
        ++i;
        switch (prop->Kind()) {
        case plat::PropKind::String: prop->SetValue(*p, Variant("V" + std::to_string(i))); break;
        case plat::PropKind::Integer: prop->SetValue(*p, Variant(i)); break;
        case plat::PropKind::Double: prop->SetValue(*p, Variant(i + 0.25)); break;
        case plat::PropKind::DateTime: prop->SetValue(*p, Variant(plat::EncodeDate(2024, 1, 1) + i)); break;
        // Enums are the exception: they all get 1, which the round-trip test expects to read back
        // as tcePorDescontoConcedido.
        case plat::PropKind::Enum: prop->SetValue(*p, Variant(1)); break;
        default: break;
        }
    }
    // Set by hand outside the property loop, and for the same reason compared on its own after the
    // read.
    p->CALCULALUCROALTERARSUGESTAO = 5;
    return p;
}

// Gives gravar a row to update; without one it answers false.
void InsereLinhaVazia(plat::db::Connection& con) {
    con.ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000001')");
}

} // namespace

TEST(TParafatDao, EmptyTableGivesNothingAndWriteFalse) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TParafatDao dao(*con);
    EXPECT_EQ(dao.buscar(), nullptr);
    TParafat p;
    p.Clienteav = "000009";
    EXPECT_FALSE(dao.gravar(p));
}

TEST(TParafatDao, EveryColumnRoundTrips) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    InsereLinhaVazia(*con);
    TParafatDao dao(*con);
    auto escrito = ParafatDistinto();
    ASSERT_TRUE(dao.gravar(*escrito));

    auto lido = dao.buscar();
    ASSERT_NE(lido, nullptr);
    // Compares through the property list and as text, so a property added later is covered without
    // a change here, and a failure prints its name.
    for (const plat::PropInfo* prop : TParafat::StaticClassInfo().Properties())
        EXPECT_EQ(prop->GetValue(*lido).AsString(), prop->GetValue(*escrito).AsString()) << prop->Name();
    EXPECT_EQ(lido->CALCULALUCROALTERARSUGESTAO, 5);
    EXPECT_EQ(lido->Tipo_Comissao_Escalonada, tcePorDescontoConcedido);
    EXPECT_EQ(lido->AnpGeraOrigCombCodArq, escrito->AnpGeraOrigCombCodArq);
}

TEST(TParafatDao, ChangingClienteavKeepsWhatOthersChanged) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    InsereLinhaVazia(*con);
    TParafatDao dao(*con);
    ASSERT_TRUE(dao.gravar(*ParafatDistinto()));

    auto cache = dao.buscar();  // what a long-lived cache holds
    ASSERT_NE(cache, nullptr);
    // Another program changes settings after the cache read them.
    con->ExecuteDirect("UPDATE PARAFAT SET NUMERNF = 777, MASCPRECO = 'outro', USANFELOTE = 9");
    // The snapshot is taken after the outside update, so it already holds 777, 'outro' and 9. The
    // cached record still has the older values.
    const auto antes = LinhaParafat(*con);

    cache->Clienteav = "000123";
    EXPECT_TRUE(dao.gravar(*cache));

    auto depois = LinhaParafat(*con);
    EXPECT_EQ(depois["CLIENTEAV"], "000123");
    // Puts back the one column that was meant to change; after that the whole row must equal the
    // snapshot, which proves that no other column was written.
    depois["CLIENTEAV"] = antes.at("CLIENTEAV");
    EXPECT_EQ(depois, antes);
    EXPECT_EQ(depois["NUMERNF"], "777");
    EXPECT_EQ(depois["USANFELOTE"], "9");
}

TEST(TParafatDao, UnchangedRecordWritesNothingAndAnswersWhetherTheRowExists) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    InsereLinhaVazia(*con);
    TParafatDao dao(*con);
    auto lido = dao.buscar();
    ASSERT_NE(lido, nullptr);
    // The stored value now differs from the record, but the record itself has not changed since it
    // was read. The write must leave 000777 alone and still answer true, because the row exists.
    con->ExecuteDirect("UPDATE PARAFAT SET CLIENTEAV = '000777'");
    EXPECT_TRUE(dao.gravar(*lido));
    EXPECT_EQ(LinhaParafat(*con)["CLIENTEAV"], "000777");

    con->ExecuteDirect("DELETE FROM PARAFAT");
    EXPECT_FALSE(dao.gravar(*lido));
}

TEST(TParafatDao, MovementBlockDateLosesItsTime) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    InsereLinhaVazia(*con);
    TParafatDao dao(*con);
    TParafat p;
    // 14:30 on 5 March 2024 has to come back as midnight of that day.
    p.Dt_movbloqueio = plat::EncodeDateTime(2024, 3, 5, 14, 30, 0, 0);
    ASSERT_TRUE(dao.gravar(p));
    EXPECT_EQ(dao.buscar()->Dt_movbloqueio, plat::EncodeDate(2024, 3, 5));
}

TEST(TParafatDao, LegacyDatabaseReadsDefaultsAndRefusesAFullWrite) {
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO PARAFAT (CLIENTEAV, NUMERNF) VALUES ('000001', 12)");
    TParafatDao dao(*con);
    auto lido = dao.buscar();
    ASSERT_NE(lido, nullptr);
    EXPECT_EQ(lido->Numernf, 12);
    EXPECT_EQ(lido->USANFELOTE, 0);
    EXPECT_EQ(lido->Tipo_Comissao_Escalonada, tceNaoUtiliza);
    EXPECT_EQ(lido->LINKCHATJIX1, "");

    // A record the program built names every column, some of which this database lacks.
    TParafat novo;
    try {
        dao.gravar(novo);
        // FAIL leaves the test at once, so the steps below run only if the full write was refused.
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar atualizar os dados da TParafatDao.\rMotivo: ", 0), 0u)
            << e.what();
    }

    // The read record changed in one column writes that column only.
    lido->Clienteav = "000002";
    EXPECT_TRUE(dao.gravar(*lido));
    EXPECT_EQ(dao.buscar()->Clienteav, "000002");
}
