/*
 * Tests the stock posting FGrava_MvGeral against a test database through both database layers, and
 * the same posting through TProceduresBD. The base fixture opens a connection, records the message
 * boxes and replaces the pause between attempts, so retries take no time and can be counted. The
 * derived fixture adds two connections: one keeps a row locked while the other tries to post to
 * it, and the pause hook is where a test can let the lock go. Where FGrava_MvGeral shows a
 * database error in a box and returns false, TProceduresBD raises an exception.
 */
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "general/mvgeral.h"
#include "support/testdb.h"

namespace {

struct Linha {
    std::string dtMovimento;
    double quantidade = 0;
    std::string turno;
};

class MvGeralTest : public ::testing::Test {
protected:
    void SetUp() override {
        con_ = db_.Connect();
        // Takes the place of the wait: nothing sleeps, each requested time is held to the range
        // 100 to 599 ms, and the running count goes to aoPausar_ so that a test can act at a
        // chosen attempt. The hook captures this, so TearDown must put the former one back before
        // the fixture goes away.
        anterior_ = DefinePausaMvGeral([this](int ms) {
            ++pausas_;
            EXPECT_GE(ms, 100);
            EXPECT_LT(ms, 600);
            if (aoPausar_) aoPausar_(pausas_);
        });
    }
    void TearDown() override { DefinePausaMvGeral(anterior_); }

    // Fixes the fields that the tests don't vary; DOC1 is what Quantidade searches by. A given
    // connection takes the place of con_, which is how tests pass a closed one or one that meets
    // the lock.
    bool Grava(TCamadaBD camada, const std::string& data, const std::string& tipoMov,
               const std::string& operacao, double quantidade = 2, const std::string& grade = "0000",
               plat::db::Connection* conexao = nullptr) {
        TStoredProcMvGeral proc{conexao ? *conexao : *con_, camada};
        return FGrava_MvGeral(proc, "001", "PROD1", grade, data, "C", "CLI1", tipoMov, "DOC1",
                              quantidade, 1.5, 3.25, 1.0, "1", "UN", "N", "N", operacao);
    }

    int Linhas() {
        plat::db::Query q(*con_);
        q.SetSQL("SELECT COUNT(*) AS QTDE FROM MVGERAL");
        q.Open();
        return q.FieldByName("QTDE").AsInteger();
    }

    double Quantidade() {
        plat::db::Query q(*con_);
        q.SetSQL("SELECT QUANTIDADE FROM MVGERAL WHERE DOCUMENTO = 'DOC1'");
        q.Open();
        return q.FieldByName("QUANTIDADE").AsFloat();
    }

    mvtest::TestDatabase db_;
    std::unique_ptr<plat::db::Connection> con_;
    plat::ScopedRecordingMessages mensagens_;
    TPausaMvGeral anterior_;
    int pausas_ = 0;
    std::function<void(int)> aoPausar_;
};

} // namespace

TEST_F(MvGeralTest, InvalidOperationIsShownWithoutTouchingTheDatabase) {
    plat::db::Connection fechada;  // any statement on it would fail
    EXPECT_FALSE(Grava(TCamadaBD::DbExpress, "05/03/2024", "1", "X", 2, "0000", &fechada));
    ASSERT_EQ(mensagens_->shown.size(), 1u);
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Information);
    EXPECT_EQ(mensagens_->shown[0].text, "Foi passada uma operação inválida p/ a função \"FGrava_MvGeral\"!");
}

TEST_F(MvGeralTest, ImpossibleDateNamesTheOperation) {
    plat::db::Connection fechada;
    const std::pair<const char*, const char*> casos[] = {{"A", "alterar"}, {"E", "excluir"}, {"I", "incluir"}};
    // The message turns the operation letter into a verb. The list is cleared in each round
    // because exactly one message is expected for each letter.
    for (const auto& [operacao, verbo] : casos) {
        mensagens_->Clear();
        EXPECT_FALSE(Grava(TCamadaBD::BDE, "31/02/2024", "1", operacao, 2, "0000", &fechada));
        ASSERT_EQ(mensagens_->shown.size(), 1u);
        EXPECT_EQ(mensagens_->shown[0].text,
                  std::string("Erro ao tentar ") + verbo + " na MvGeral: \"A data do movimento é inválida!\"");
    }
}

TEST_F(MvGeralTest, MovementReachesMvGeral) {
    ASSERT_TRUE(Grava(TCamadaBD::DbExpress, "05/03/2024", "1", "I"));
    EXPECT_EQ(Linhas(), 1);
    plat::db::Query q(*con_);
    q.SetSQL("SELECT * FROM MVGERAL");
    q.Open();
    EXPECT_EQ(q.FieldByName("CODEMPRESA").AsString(), "001");
    EXPECT_EQ(q.FieldByName("CODPROD").AsString(), "PROD1");
    EXPECT_EQ(q.FieldByName("DT_MOVIMENTO").AsDateTime(), plat::EncodeDate(2024, 3, 5));
    EXPECT_EQ(q.FieldByName("TIPOAGENTE").AsString(), "C");
    EXPECT_DOUBLE_EQ(q.FieldByName("PRECOVENDA").AsFloat(), 3.25);
    EXPECT_EQ(q.FieldByName("UNIDADESAIDA").AsString(), "UN");
    q.Close();

    // The change is dated a day later than the insert and still reaches the row. The three steps
    // alternate between the two layers, so a row written by one can be changed or deleted by the
    // other.
    ASSERT_TRUE(Grava(TCamadaBD::BDE, "06/03/2024", "1", "A", 5));
    EXPECT_DOUBLE_EQ(Quantidade(), 5);
    ASSERT_TRUE(Grava(TCamadaBD::DbExpress, "06/03/2024", "1", "E"));
    EXPECT_EQ(Linhas(), 0);
    EXPECT_TRUE(mensagens_->shown.empty());
}

TEST_F(MvGeralTest, DatabaseErrorGivesTheAdviceOfTheMovementType) {
    struct Caso {
        TCamadaBD camada;
        const char* tipo;
        const char* operacao;
        const char* prefixo;
        const char* conselho;
    };
    // The type picks the advice: 55 and 50 speak of the invoice, 1 of the product, and an empty
    // type adds a second way out. The doubled space after exclusão and inclusão is part of the
    // expected text and brings both to the length of alteração.
    const Caso casos[] = {
        {TCamadaBD::DbExpress, "55", "E", "Ocorreu o seguinte erro durante a exclusão  no arquivo MvGeral:\r",
         "Cancele o faturamento e fature novamente o pedido!"},
        {TCamadaBD::BDE, "50", "I", "Ocorreu o seguinte erro durante a inclusão  no arquivo MvGeral:\r",
         "Cancele o faturamento e fature novamente o pedido!"},
        {TCamadaBD::BDE, "1", "A", "Ocorreu o seguinte erro durante a alteração no arquivo MvGeral:\r",
         "Exclua o produto e inclua novamente!"},
        {TCamadaBD::DbExpress, "", "I", "Ocorreu o seguinte erro durante a inclusão  no arquivo MvGeral:\r",
         "Exclua o produto e inclua novamente! OU Utilize alterar a série para todos os itens!"},
    };
    for (const Caso& c : casos) {
        mensagens_->Clear();
        // A grade code longer than the procedure takes: the server refuses the value.
        EXPECT_FALSE(Grava(c.camada, "05/03/2024", c.tipo, c.operacao, 2, "GRADE-LONGA"));
        ASSERT_EQ(mensagens_->shown.size(), 1u);
        const std::string texto = mensagens_->shown[0].text;
        EXPECT_EQ(texto.rfind(c.prefixo, 0), 0u) << texto;
        const std::string fim = std::string("\r") + c.conselho;
        ASSERT_GT(texto.size(), fim.size() + std::string(c.prefixo).size());
        EXPECT_EQ(texto.substr(texto.size() - fim.size()), fim) << texto;
    }
    // A refused value is not a lock conflict, and trying again would meet the same refusal, so
    // there must be no pause.
    EXPECT_EQ(pausas_, 0);
    EXPECT_EQ(Linhas(), 0);
}

// The advice needs the type as a number. Empty text is accepted, as the test above shows, but Z9
// can't be converted, so the caller gets EConvertError instead of false.
TEST_F(MvGeralTest, MovementTypeThatIsNotANumberRaisesAfterAFailure) {
    EXPECT_THROW(Grava(TCamadaBD::DbExpress, "05/03/2024", "Z9", "I", 2, "GRADE-LONGA"), plat::EConvertError);
}

// A second connection holds the row the posting changes, so the posting meets a lock conflict
// on every attempt until the holder lets go.
class MvGeralConflitoTest : public MvGeralTest {
protected:
    void SetUp() override {
        MvGeralTest::SetUp();
        // The row has to be there before the holder can lock it. With a lock timeout of 0 the
        // posting connection fails at once instead of waiting, and the update left uncommitted in
        // transaction 1 keeps the row locked.
        ASSERT_TRUE(Grava(TCamadaBD::DbExpress, "05/03/2024", "1", "I"));
        plat::db::TConnectionParams params = db_.Params();
        params.lockTimeout = 0;
        tentando_ = std::make_unique<plat::db::Connection>(params);
        dono_ = db_.Connect();
        dono_->StartTransaction(1);
        plat::db::Query q(*dono_);
        q.SetSQL("UPDATE MVGERAL SET TURNO = '9' WHERE DOCUMENTO = 'DOC1'");
        q.ExecSQL();
    }
    void TearDown() override {
        if (dono_->InTransaction(1)) dono_->Rollback(1);
        MvGeralTest::TearDown();
    }

    std::unique_ptr<plat::db::Connection> tentando_;
    std::unique_ptr<plat::db::Connection> dono_;
};

TEST_F(MvGeralConflitoTest, RetriesAndAsksEvery32Attempts) {
    mensagens_->script = {plat::MsgButton::Yes};
    // Pause n follows failed attempt n. The question comes after failure 32, the scripted Yes lets
    // the posting go on, and the commit during pause 40 frees the row, so attempt 41 writes the 8.
    aoPausar_ = [this](int pausa) {
        if (pausa == 40) dono_->Commit(1);
    };
    EXPECT_TRUE(Grava(TCamadaBD::DbExpress, "07/03/2024", "1", "A", 8, "0000", tentando_.get()));
    ASSERT_EQ(mensagens_->shown.size(), 1u);
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Confirmation);
    EXPECT_EQ(mensagens_->shown[0].text,
              "Falha na gravação de estoque.\rDeadlock após 32 tentativas.\rDeseja continuar tentando?");
    EXPECT_EQ(pausas_, 40);
    EXPECT_DOUBLE_EQ(Quantidade(), 8);
}

TEST_F(MvGeralConflitoTest, AnswerNoEndsThePostingWithTheErrorBox) {
    mensagens_->answerNoToConfirmations = true;  // a program without a window
    EXPECT_FALSE(Grava(TCamadaBD::BDE, "07/03/2024", "1", "A", 8, "0000", tentando_.get()));
    ASSERT_EQ(mensagens_->shown.size(), 2u);
    EXPECT_EQ(mensagens_->shown[0].kind, plat::MsgKind::Confirmation);
    EXPECT_EQ(mensagens_->shown[1].text.rfind("Ocorreu o seguinte erro durante a alteração no arquivo MvGeral:\r", 0), 0u);
    // Failures 1 to 31 were each followed by a pause; failure 32 brought the question, and the No
    // ended the posting before another pause.
    EXPECT_EQ(pausas_, 31);
    dono_->Rollback(1);
    EXPECT_DOUBLE_EQ(Quantidade(), 2);
}

TEST_F(MvGeralConflitoTest, GivesUpAfterTheLastAllowedAttempt) {
    for (int i = 0; i < 20; ++i) mensagens_->script.push_back(plat::MsgButton::Yes);
    EXPECT_FALSE(Grava(TCamadaBD::DbExpress, "07/03/2024", "1", "A", 8, "0000", tentando_.get()));
    EXPECT_EQ(pausas_, kMaxTentativasMvGeral - 1);
    // The last attempt is followed by neither pause nor question, hence the minus one. A limit of
    // 64, for instance, would give 63 pauses and 63 / 32 = 1 question, after attempt 32; the one
    // extra message is the error box.
    const size_t perguntas = (kMaxTentativasMvGeral - 1) / 32;
    ASSERT_EQ(mensagens_->shown.size(), perguntas + 1);
    EXPECT_EQ(mensagens_->shown.back().text.rfind("Ocorreu o seguinte erro durante a alteração no arquivo MvGeral:\r", 0), 0u);
}

TEST(TProceduresBD, PostsOnTheSharedConnection) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TConexao::getInstancia().setConexao(con.get());
    EXPECT_TRUE(TProceduresBD::getInstancia().gravaMvGeral(
        "001", "PROD2", "0000", "C", "CLI1", "51", "NF10", plat::EncodeDateTime(2024, 3, 5, 15, 0, 0, 0),
        1, 2, 3, 4, "1", "UN", "N", "N", "I"));
    plat::db::Query q(*con);
    q.SetSQL("SELECT DT_MOVIMENTO, TIPOMOV FROM MVGERAL WHERE CODPROD = 'PROD2'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    // The time of day is dropped: 15:00 on 5 March is stored as the bare date.
    EXPECT_EQ(q.FieldByName("DT_MOVIMENTO").AsDateTime(), plat::EncodeDate(2024, 3, 5));
    EXPECT_EQ(q.FieldByName("TIPOMOV").AsString(), "51");
    q.Close();

    try {
        TProceduresBD::getInstancia().gravaMvGeral("001", "PROD2", "GRADE-LONGA", "C", "CLI1", "51", "NF11",
                                                   plat::EncodeDate(2024, 3, 5), 1, 2, 3, 4, "1", "UN", "N",
                                                   "N", "I");
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao executar a procedure PGRAVA_MVGERAL.\r", 0), 0u) << e.what();
    }
    // The shared instance was given a raw pointer to a local connection, so it is reset before
    // that connection ends.
    TConexao::ResetInstance();
}
