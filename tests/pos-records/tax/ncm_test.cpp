/*
 * Checks how TNcmController validates an NCM code against the NCM table and its validity dates.
 * The controller works on the connection held by TConexao, so the fixture sets it before a test
 * and resets it afterwards. Blank and "00" pass without a query, a table that is empty or absent
 * accepts the code, and otherwise the code needs a row whose end date has not passed. The second
 * argument of validarNcm decides whether a refusal also shows a warning.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "pos-records/tax/ncm.h"
#include "support/testdb.h"

namespace {

// The controller works on the shared connection; each test hands it its own database.
class NcmTest : public ::testing::Test {
protected:
    void SetUp() override {
        con_ = db_.Connect();
        TConexao::getInstancia().setConexao(con_.get());
    }
    // Runs before the fixture's members are destroyed, so TConexao is not left pointing at a
    // closed connection.
    void TearDown() override { TConexao::ResetInstance(); }

    // Both texts go into the SQL as they are: ncm as bare digits, fim either as NULL or as a date
    // with its own quotes. Dates are written day.month.year.
    void InsereNcm(int id, const std::string& ncm, const std::string& fim) {
        con_->ExecuteDirect("INSERT INTO NCM (ID, NCM, DT_INICIO_VIGENCIA, DT_FIM_VIGENCIA, UTRIB) VALUES (" +
                            std::to_string(id) + ", " + ncm + ", '01.01.2030', " + fim + ", 'UN')");
    }

    // Members are destroyed in reverse order, so the connection closes before the database it came
    // from.
    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
    plat::ScopedRecordingMessages mensagens_;
};

} // namespace

TEST_F(NcmTest, ZeroZeroAndBlankAreValidWithoutAQuery) {
    plat::db::Connection fechada;  // any query on it would fail
    TConexao::getInstancia().setConexao(&fechada);
    EXPECT_TRUE(TNcmController::get().validarNcm("00", true));
    EXPECT_TRUE(TNcmController::get().validarNcm(" 00 ", true));
    EXPECT_TRUE(TNcmController::get().validarNcm("   ", true));
    EXPECT_TRUE(mensagens_->shown.empty());
    // fechada is a local and dies at the end of this body, before TearDown runs, so the shared
    // pointer to it has to go now.
    TConexao::ResetInstance();
}

TEST_F(NcmTest, EmptyTableAcceptsEveryCode) {
    EXPECT_FALSE(TNcmController::get().tabelaNcmDisponivel());
    EXPECT_TRUE(TNcmController::get().validarNcm("99999999", true));
    EXPECT_TRUE(mensagens_->shown.empty());
}

TEST_F(NcmTest, MissingTableAcceptsEveryCode) {
    con_->ExecuteDirect("DROP TABLE NCM");
    // The failing query is answered with false instead of an exception, the same result as for an
    // empty table.
    EXPECT_FALSE(TNcmController::get().tabelaNcmDisponivel());
    EXPECT_TRUE(TNcmController::get().validarNcm("99999999", true));
    EXPECT_TRUE(mensagens_->shown.empty());
}

TEST_F(NcmTest, UnknownCodeIsRefusedWithItsWarning) {
    // One row is needed for the table to count as available; with none, the unknown code below
    // would be accepted.
    InsereNcm(1, "22021000", "NULL");
    EXPECT_TRUE(TNcmController::get().tabelaNcmDisponivel());
    EXPECT_FALSE(TNcmController::get().validarNcm("12345678", false));
    EXPECT_TRUE(mensagens_->shown.empty());
    EXPECT_FALSE(TNcmController::get().validarNcm("12345678", true));
    ASSERT_EQ(mensagens_->shown.size(), 1u);
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Warning);
    EXPECT_EQ(mensagens_->shown[0].text,
              "Código NCM 12345678 é inválido.\r"
              "Verifique se foi digitado corretamente ou se foi descontinuado.\r"
              "Se precisar, procure a contabilidade.");
}

TEST_F(NcmTest, ValidityEndsAfterItsLastDay) {
    InsereNcm(1, "22021000", "'10.06.2024'");
    InsereNcm(2, "22030000", "NULL");  // no end; its start lies in the future
    {
        // The end date counts as a whole day: 23:00 on 10 June is still valid, and one minute past
        // midnight on 11 June is not.
        plat::ScopedClock hoje(plat::EncodeDateTime(2024, 6, 10, 23, 0, 0, 0));
        EXPECT_TRUE(TNcmController::get().validarNcm("22021000", true));
    }
    {
        plat::ScopedClock amanha(plat::EncodeDateTime(2024, 6, 11, 0, 1, 0, 0));
        EXPECT_FALSE(TNcmController::get().validarNcm("22021000", false));
        EXPECT_TRUE(mensagens_->shown.empty());
        EXPECT_FALSE(TNcmController::get().validarNcm("22021000", true));
        ASSERT_EQ(mensagens_->shown.size(), 1u);
        EXPECT_EQ(mensagens_->shown[0].text, "Código NCM 22021000 está fora da vigência.");
        // The start date in 2030 lies after this clock and the code still passes, so validation
        // does not look at the start.
        EXPECT_TRUE(TNcmController::get().validarNcm("22030000", true));
    }
}

TEST_F(NcmTest, ReadsTheRowOfTheCode) {
    InsereNcm(7, "22021000", "'10.06.2024'");
    auto ncm = TNcmController::get().buscar("22021000");
    ASSERT_NE(ncm, nullptr);
    EXPECT_EQ(ncm->Id, 7);
    EXPECT_EQ(ncm->Utrib, "UN");
    EXPECT_EQ(ncm->Dt_fim_vigencia, plat::EncodeDate(2024, 6, 10));
    EXPECT_EQ(TNcmController::get().buscar("11111111"), nullptr);
}
