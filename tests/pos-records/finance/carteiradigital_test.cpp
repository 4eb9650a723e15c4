/*
 * Runs the digital wallet DAOs and their controller against a test database, checking when a
 * configuration read brings a branch token along and where that token must not appear. The fixture
 * opens a connection, registers it in TConexao and points the daily log at a folder of its own.
 * Tests seed wallets and tokens by direct SQL, write configurations through the DAO and read them
 * back with Le. Some drop a table first, so that a lookup in it would show up as an exception.
 * After the test body, TearDown searches the log files for the token.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/log/log.h"
#include "pos-records/finance/carteiradigital.h"
#include "support/testdb.h"

namespace {

// Distinctive enough for a plain substring search to find it in log files, columns and exception
// messages.
const char kToken[] = "tok-PB-7f3a9c-segredo";

class CarteiraTest : public ::testing::Test {
protected:
    void SetUp() override {
        con_ = db_.Connect();
        // The controller is called without a connection, unlike the DAOs, so the shared one has to
        // be set before a test body runs. Only a raw pointer is handed over; con_ keeps ownership.
        TConexao::getInstancia().setConexao(con_.get());
        // The test name in the path keeps the tests of one run from reading each other's logs.
        pastaLog_ = std::filesystem::temp_directory_path() /
                    ("mv-carteira-log-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(pastaLog_);
        plat::DailyLog::Instance().SetFolder(pastaLog_.string());
    }
    void TearDown() override {
        // The token never reaches the program's log, whatever the test did.
        for (const auto& arquivo : std::filesystem::directory_iterator(pastaLog_)) {
            std::ifstream in(arquivo.path(), std::ios::binary);
            std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // This also runs after a failed ASSERT, because gtest calls TearDown even when the
            // test body returned early.
            EXPECT_EQ(conteudo.find(kToken), std::string::npos) << arquivo.path();
        }
        // The log leaves the folder before the folder is deleted.
        plat::DailyLog::Instance().SetFolder("");
        std::filesystem::remove_all(pastaLog_);
        // Done while con_ is still alive, since the fixture's members are destroyed only after
        // TearDown.
        TConexao::ResetInstance();
    }
    void Executa(const std::string& sql) { con_->ExecuteDirect(sql); }

    // pensebank is SQL text placed without quotes, so "1" becomes a number and "NULL" a real SQL
    // null.
    void Carteira(int id, const std::string& pensebank) {
        Executa("INSERT INTO CARTEIRADIGITAL (ID, DESCRICAO, PENSEBANK) VALUES (" + std::to_string(id) + ", 'W', " +
                pensebank + ")");
    }
    // Despite its name, empresaSql is bound as a parameter and not spliced into the SQL, so a code
    // such as 0'1 can be stored as it is.
    void Token(const std::string& empresaSql) {
        plat::db::Query q(*con_);
        q.SetSQL("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOBLOB) VALUES (:E, 'TOKEN_PENSEBANK', 'B', :T)");
        q.ParamByName("E").AsString(empresaSql);
        q.ParamByName("T").AsBlobText(kToken);
        q.ExecSQL();
    }
    // Builds a filled configuration without saving it. Passing 0 as carteira leaves it without a
    // wallet. The 5000-character image checks that long text survives the round trip, and the web
    // id is derived from the id, so id 1 gives 101.
    TConfigcarteiradigital Config(int id, const std::string& empresa, int carteira) {
        TConfigcarteiradigital c;
        c.Id = id;
        c.Codempresa = empresa;
        c.Banco = "001";
        c.Agencia = "0123";
        c.Conta = "777";
        c.Idcarteiradigital = carteira;
        c.DescricaoCarteira = "PIX LOJA";
        c.TaxaDescontoPix = 0.99;
        c.ImagemQrCodePix = std::string(5000, 'Q');
        c.Client_Secret = "cs-123";
        c.IdCarteiraDigitalMirvanoWeb = 100 + id;
        return c;
    }
    // Uses a new DAO for each read, so what comes back was loaded from the database. The result is
    // null when no row has the id.
    std::unique_ptr<TConfigcarteiradigital> Le(int id) {
        TConfigcarteiradigitalDAO dao(*con_);
        return dao.buscar("ID = :ID", {{"ID", plat::Variant(id)}});
    }

    // Declared before con_, so it is destroyed after it and the connection closes while its
    // database still exists.
    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
    std::filesystem::path pastaLog_;
};

} // namespace

TEST_F(CarteiraTest, ConfigurationWithoutWalletIsReadWithoutCheckingWalletOrToken) {
    TConfigcarteiradigitalDAO dao(*con_);
    TConfigcarteiradigital c = Config(1, "01", 0);
    ASSERT_TRUE(dao.inserir(c));
    // With both tables gone, a query on either would fail, so the successful read below shows that
    // wallet id 0 skips both lookups.
    Executa("DROP TABLE CARTEIRADIGITAL");
    Executa("DROP TABLE PARADIVEMP");
    auto lida = Le(1);
    ASSERT_NE(lida, nullptr);
    EXPECT_EQ(lida->TokenPenseBank, "");
    EXPECT_EQ(lida->DescricaoCarteira, "PIX LOJA");
    EXPECT_EQ(lida->ImagemQrCodePix, std::string(5000, 'Q'));
    EXPECT_DOUBLE_EQ(lida->TaxaDescontoPix, 0.99);
    EXPECT_EQ(lida->Client_Secret, "cs-123");
    // A missing row gives null and not an exception.
    EXPECT_EQ(Le(2), nullptr);
}

TEST_F(CarteiraTest, PenseBankConfigurationCarriesItsBranchTokenEvenWithAQuoteInTheCode) {
    Carteira(5, "1");
    // The quote would end a string literal if the read joined the branch code into its SQL, so
    // finding this token shows that the code is passed intact.
    Token("0'1");
    Token("02");
    TConfigcarteiradigitalDAO dao(*con_);
    TConfigcarteiradigital c = Config(1, "0'1", 5);
    ASSERT_TRUE(dao.inserir(c));
    auto lida = Le(1);
    ASSERT_NE(lida, nullptr);
    EXPECT_EQ(lida->TokenPenseBank, kToken);

    // A PenseBank branch without the row: empty token, no error.
    ASSERT_TRUE(dao.inserir(*std::make_unique<TConfigcarteiradigital>(Config(2, "03", 5))));
    auto semToken = Le(2);
    ASSERT_NE(semToken, nullptr);
    EXPECT_EQ(semToken->TokenPenseBank, "");
}

TEST_F(CarteiraTest, OnlyPenseBankOneIsAPenseBankWallet) {
    Carteira(5, "1");
    Carteira(6, "2");
    Carteira(7, "NULL");
    Token("01");
    TConfigcarteiradigitalDAO dao(*con_);
    // Wallet 6 holds 2, wallet 7 holds null and wallet 8 has no row. Branch 01 does have a token,
    // so the empty result must come from the wallet check and not from a missing token row.
    for (int carteira : {6, 7, 8}) {
        TConfigcarteiradigital c = Config(carteira, "01", carteira);
        ASSERT_TRUE(dao.inserir(c));
        EXPECT_EQ(Le(carteira)->TokenPenseBank, "") << carteira;
    }
    TCarteiradigitalDAO carteiras(*con_);
    EXPECT_TRUE(carteiras.isPenseBank(5));
    EXPECT_FALSE(carteiras.isPenseBank(6));
    EXPECT_FALSE(carteiras.isPenseBank(7));
    EXPECT_FALSE(carteiras.isPenseBank(8));
    EXPECT_TRUE(TCarteiraDigitalController::get().isPenseBank(5));
    // Comparing addresses proves that get() returns the same object each time.
    EXPECT_EQ(&TCarteiraDigitalController::get(), &TCarteiraDigitalController::get());
}

TEST_F(CarteiraTest, WritingAConfigurationNeverStoresTheToken) {
    Carteira(5, "1");
    TConfigcarteiradigitalDAO dao(*con_);
    TConfigcarteiradigital c = Config(1, "01", 5);
    // The token stays set on the object for both the insert and the update, so both statements are
    // put to the test.
    c.TokenPenseBank = kToken;
    ASSERT_TRUE(dao.inserir(c));
    c.DescricaoCarteira = "OUTRA";
    ASSERT_TRUE(dao.alterar(c, "ID = :ID", {{"ID", plat::Variant(1)}}));

    plat::db::Query q(*con_);
    q.SetSQL("SELECT * FROM CONFIGCARTEIRADIGITAL");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("DESCRICAOCARTEIRA").AsString(), "OUTRA");
    // Walking the columns by index covers the whole row, including columns added to the table
    // later.
    for (int i = 0; i < q.FieldCount(); ++i) {
        const std::string valor = q.Fields(i).AsString();
        EXPECT_EQ(valor.find(kToken), std::string::npos) << q.Fields(i).Name();
    }
}

TEST_F(CarteiraTest, FailuresCarryTheirMessagesAndNeverTheToken) {
    Carteira(5, "1");
    Token("01");
    TConfigcarteiradigitalDAO dao(*con_);
    TConfigcarteiradigital c = Config(1, "01", 5);
    ASSERT_TRUE(dao.inserir(c));
    // The token is read successfully once before its table is dropped, so the failure that follows
    // comes from the missing table and not from the seeded data.
    ASSERT_EQ(Le(1)->TokenPenseBank, kToken);

    Executa("DROP TABLE PARADIVEMP");
    try {
        Le(1);
        // FAIL returns from the test, so this line is reached only if the read did not throw.
        FAIL() << "read without its token table";
    } catch (const plat::Exception& e) {
        const std::string msg = e.what();
        // rfind with position 0 can match only at the start, so this is a prefix test; whatever
        // follows the carriage return is left open.
        EXPECT_EQ(msg.rfind("Houve um problema ao buscar o ID_Token do PenseBank.\r", 0), 0u) << msg;
        EXPECT_EQ(msg.find(kToken), std::string::npos);
        plat::DailyLog::Instance().Error("CarteiraTest", msg);  // what a caller would log
    }

    Executa("DROP TABLE CARTEIRADIGITAL");
    TCarteiradigitalDAO carteiras(*con_);
    EXPECT_FALSE(carteiras.isPenseBank(0));  // no query
    try {
        carteiras.isPenseBank(5);
        FAIL() << "wallet check without its table";
    } catch (const plat::Exception& e) {
        const std::string msg = e.what();
        // Needed before the substr below: npos + 1 wraps to 0, and the whole message would then be
        // compared as if it were the last part.
        ASSERT_NE(msg.rfind('\r'), std::string::npos);
        // The text after the last carriage return must be the exception class name alone.
        EXPECT_EQ(msg.substr(msg.rfind('\r') + 1), "EIBNativeException");
    }
    try {
        TCarteiraDigitalController::get().isPenseBank(5);
        FAIL() << "wallet check without its table";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).front(), '\r');
    }
}

TEST_F(CarteiraTest, WalletWritesAndReadsItsFlags) {
    TCarteiradigitalDAO dao(*con_);
    TCarteiradigital w;
    w.Id = 3;
    w.Descricao = "CARTEIRA";
    w.PenseBank = true;
    w.SmartTef = true;
    w.Ativo = 1;
    w.IdCarteiraDigitalMirvanoWeb = 12;
    ASSERT_TRUE(dao.inserir(w));
    EXPECT_TRUE(dao.isPenseBank(3));
    // Searches by the web id and not the key: the parameter named ID is bound to 12, while the
    // wallet's own Id is 3.
    auto lida = dao.buscar("IdCarteiraDigitalMirvanoWeb = :ID", {{"ID", plat::Variant(12)}});
    ASSERT_NE(lida, nullptr);
    EXPECT_EQ(lida->Id, 3);
    EXPECT_TRUE(lida->PenseBank);
    EXPECT_TRUE(lida->SmartTef);
    EXPECT_FALSE(lida->Web);
    // The same object is written again with one flag changed, so the later false shows that the
    // update clears the stored flag as well.
    w.PenseBank = false;
    ASSERT_TRUE(dao.alterar(w, "ID = :ID", {{"ID", plat::Variant(3)}}));
    EXPECT_FALSE(dao.isPenseBank(3));
}
