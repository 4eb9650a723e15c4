// The coupon-closing table brought to a till base made before it marked open coupons: the
// coupons already there are finished ones, and the start-up check must not take them for open.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/db/db.h"
#include "platform/os/process.h"
#include "support/testdb.h"

namespace {

std::string ValorConexao(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? std::string("<nulo>") : q.Fields(0).AsString();
}

int Mvdb(const std::vector<std::string>& args, std::string& saida) {
    plat::ProcessOptions o;
    o.captureOutput = o.captureError = true;
    o.stdinFromNull = true;
    auto p = plat::StartProcess(MV_MVDB_EXE, args, o);
    p->WaitFor(-1);
    saida = p->Output() + p->ErrorOutput();
    return p->ExitCode();
}

class EsquemaEncerra : public ::testing::TestWithParam<const char*> {};

TEST_P(EsquemaEncerra, CouponsWrittenBeforeTheOpenMarkCountAsFinished) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('01', '0001', '000100')");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    const std::string script = std::string(MV_SCHEMA_DIR) + "/" + GetParam();
    std::string saida;
    ASSERT_EQ(Mvdb({"exec", banco.Path(), script}, saida), 0) << saida;
    {
        auto c = banco.Connect();
        EXPECT_EQ(ValorConexao(*c, "SELECT FLAG FROM ENCERRA WHERE CUPOM = '000100'"), "S");
        // A coupon the till opened after the upgrade keeps its mark when the script runs again.
        c->ExecuteDirect("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, FLAG) VALUES ('01', '0001', '000101', 'N')");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    ASSERT_EQ(Mvdb({"exec", banco.Path(), script}, saida), 0) << saida;
    auto c = banco.Connect();
    EXPECT_EQ(ValorConexao(*c, "SELECT FLAG FROM ENCERRA WHERE CUPOM = '000101'"), "N");
    EXPECT_EQ(ValorConexao(*c, "SELECT FLAG FROM ENCERRA WHERE CUPOM = '000100'"), "S");
    c->Close();
}

// Either script may be the one that adds the column.
INSTANTIATE_TEST_SUITE_P(Scripts, EsquemaEncerra, ::testing::Values("till-sales.added.sql", "sync-uploads.added.sql"));

// The readers take a coupon without the mark for a finished one; the column's default says the
// same, on a base that gets the column from the script and on one that already had it bare.
class PadraoEncerra : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(PadraoEncerra, ACouponWrittenWithoutTheMarkAfterTheUpgradeIsFinished) {
    const auto [script, colunaJaExiste] = GetParam();
    auto banco = mvtest::TestDatabase::Legacy();
    if (colunaJaExiste) {
        auto c = banco.Connect();
        c->ExecuteDirect("ALTER TABLE ENCERRA ADD FLAG VARCHAR(1)");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    ASSERT_EQ(Mvdb({"exec", banco.Path(), std::string(MV_SCHEMA_DIR) + "/" + script}, saida), 0) << saida;
    auto c = banco.Connect();
    c->ExecuteDirect("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('01', '0001', '000200')");
    c->ExecuteDirect("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, FLAG) VALUES ('01', '0001', '000201', 'N')");
    EXPECT_EQ(ValorConexao(*c, "SELECT FLAG FROM ENCERRA WHERE CUPOM = '000200'"), "S");
    EXPECT_EQ(ValorConexao(*c, "SELECT FLAG FROM ENCERRA WHERE CUPOM = '000201'"), "N");
    c->Close();
}

INSTANTIATE_TEST_SUITE_P(Scripts, PadraoEncerra,
                         ::testing::Combine(::testing::Values("till-sales.added.sql", "sync-uploads.added.sql"),
                                            ::testing::Bool()));

// A base made new has every script applied.
TEST(EsquemaEncerraNovo, ACouponWrittenWithoutTheMarkIsFinished) {
    mvtest::TestDatabase banco;
    auto c = banco.Connect();
    c->ExecuteDirect("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('01', '0001', '000300')");
    EXPECT_EQ(ValorConexao(*c, "SELECT FLAG FROM ENCERRA WHERE CUPOM = '000300'"), "S");
    c->Close();
}

} // namespace
