// A refusal of the server reaches the clerk in Portuguese: what could not be saved and why, named
// by its kind (a repeated key, a missing or present reference, an empty column, a text too long),
// never the engine's English nor a type name, whether the box gets the failure itself or a text a
// layer above wrote around the engine's words.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/db/db.h"
#include "platform/messages/falhas.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace {

class TextoDaFalha : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();

    void SetUp() override {
        for (const char* sql : {"CREATE TABLE PAI_TXF (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(5) NOT NULL)",
                                "CREATE TABLE FILHO_TXF (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER, "
                                "CONSTRAINT FK_FILHO_TXF FOREIGN KEY (PAI) REFERENCES PAI_TXF (ID))",
                                "INSERT INTO PAI_TXF VALUES (1, 'UM')", "INSERT INTO FILHO_TXF VALUES (1, 1)"})
            con->ExecuteDirect(sql);
    }
    // The failure of one statement.
    plat::db::DbError Falha(const std::string& sql) {
        try {
            con->ExecuteDirect(sql);
        } catch (const plat::db::DbError& e) {
            return e;
        }
        ADD_FAILURE() << "no failure: " << sql;
        return plat::db::DbError("", {}, 0);
    }
};

// Words that betray the engine's English or a type name.
bool Tecnica(const std::string& t) {
    for (const char* s : {"violation", "constraint", "validation error", "Problematic", "truncation", "Error",
                          "Exception", "N4plat", "St13"})
        if (t.find(s) != std::string::npos) return true;
    return false;
}

TEST_F(TextoDaFalha, EachRefusalIsToldByItsKindInPortuguese) {
    struct Caso {
        const char* sql;
        const char* inicio;
    };
    for (const Caso& c : {
             Caso{"INSERT INTO PAI_TXF VALUES (1, 'OUTRO')",
                  "Não foi possível gravar o registro em PAI_TXF: chave repetida, já existe um registro com a chave "
                  "(ID = 1) (violação de chave primária ou única "},
             Caso{"INSERT INTO FILHO_TXF VALUES (2, 9)",
                  "Não foi possível gravar o registro em FILHO_TXF: ele se refere a um registro que não existe "
                  "(violação de chave estrangeira FK_FILHO_TXF)."},
             Caso{"DELETE FROM PAI_TXF",
                  "Não foi possível apagar ou alterar o registro: há registros em FILHO_TXF ligados a ele (violação "
                  "de chave estrangeira FK_FILHO_TXF)."},
             Caso{"INSERT INTO PAI_TXF (ID) VALUES (2)",
                  "Não foi possível gravar o registro: a coluna PAI_TXF.NOME não pode ficar em branco."},
             Caso{"INSERT INTO PAI_TXF VALUES (3, 'NOME LONGO')",
                  "Não foi possível gravar o registro: um texto ou número é maior do que a coluna do banco de dados "
                  "comporta."},
         }) {
        SCOPED_TRACE(c.sql);
        const plat::db::DbError e = Falha(c.sql);
        const std::string texto = plat::TextoDaFalha(e);
        EXPECT_EQ(texto.substr(0, std::string(c.inicio).size()), c.inicio) << texto;
        EXPECT_FALSE(Tecnica(texto)) << texto;
        // The same words written by a layer above into a text of its own, its type name after them, as
        // a box gets them.
        plat::ScopedRecordingMessages msgs;
        plat::ShowMessage(plat::MsgKind::Error,
                          std::string("Ocorreu um erro ao gravar.\rMotivo: ") + e.what() + "\rEDatabaseError");
        const std::string caixa = msgs->shown.at(0).text;
        EXPECT_EQ(caixa.rfind("Ocorreu um erro ao gravar.\rMotivo: Não foi possível ", 0), 0u) << caixa;
        EXPECT_FALSE(Tecnica(caixa)) << caixa;
    }
}

TEST_F(TextoDaFalha, AWritesTextPastItsColumnKeepsTheFieldItsStatementNames) {
    plat::db::Query q(*con);
    q.SetSQL("INSERT INTO PAI_TXF (ID, NOME) VALUES (:ID, :NOME)");
    q.ParamByName("ID").AsInteger(4);
    q.ParamByName("NOME").AsString("NOME LONGO");
    try {
        q.ExecSQL();
        ADD_FAILURE() << "stored";
    } catch (const plat::db::DbError& e) {
        EXPECT_EQ(plat::TextoDaFalha(e),
                  "Não foi possível gravar o registro: o texto do campo NOME tem 10 caracteres, mais do que os 5 que "
                  "ele aceita.");
    }
}

TEST_F(TextoDaFalha, ABoxDropsALineThatOnlyNamesAType) {
    plat::ScopedRecordingMessages msgs;
    for (const char* tipo : {"Exception", "EDatabaseError", "EConvertError", "N4plat2db14EDatabaseErrorE",
                             "St13runtime_error"})
        plat::ShowMessage(plat::MsgKind::Error, std::string("Houve um problema ao excluir.\rO motivo.\r") + tipo);
    for (const auto& m : msgs->shown) EXPECT_EQ(m.text, "Houve um problema ao excluir.\rO motivo.");
    // A line of the clerk's own words stays, even one word long.
    plat::ShowMessage(plat::MsgKind::Information, "Cliente\rESTOQUE\rExcecao");
    EXPECT_EQ(msgs->shown.back().text, "Cliente\rESTOQUE\rExcecao");
}

} // namespace

namespace {

// The conflicts of two stations, raised by the engine itself: the row another station deleted
// after this one read it (its deletion commits inside the alteration, as an overlapping station's
// would), the row another station changed meanwhile, the row another station holds. Each is told as
// what it is, in Portuguese, whether the box gets the failure or a text a layer above wrote around it.
TEST_F(TextoDaFalha, TheConflictsOfTwoStationsAreToldAsWhatTheyAre) {
    for (const char* sql : {"CREATE TABLE CONFLITO_TXF (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                            "INSERT INTO CONFLITO_TXF VALUES (1, 'UM')", "INSERT INTO CONFLITO_TXF VALUES (2, 'DOIS')",
                            "INSERT INTO CONFLITO_TXF VALUES (3, 'TRES')",
                            "CREATE TRIGGER CONFLITO_TXF_OUTRA FOR CONFLITO_TXF BEFORE UPDATE AS BEGIN"
                            " IF (NEW.NOME = 'NOVO' AND OLD.ID = 1) THEN"
                            " IN AUTONOMOUS TRANSACTION DO DELETE FROM CONFLITO_TXF WHERE ID = 1;"
                            " IF (NEW.NOME = 'NOVO' AND OLD.ID = 2) THEN"
                            " IN AUTONOMOUS TRANSACTION DO UPDATE CONFLITO_TXF SET NOME = 'OUTRO' WHERE ID = 2; END"})
        con->ExecuteDirect(sql);
    const std::string apagado =
        "Não foi possível alterar ou excluir o registro: ele não existe mais, outra estação o excluiu.";
    const std::string travado =
        "Não foi possível gravar o registro: outra estação o está alterando neste momento. Tente de novo em instantes.";
    // The third row held by another station's open alteration; this one does not wait.
    auto params = db.Params();
    params.lockTimeout = 0;
    plat::db::Connection esta(params), outra(params);
    outra.StartTransaction(1);
    outra.ExecuteDirect("UPDATE CONFLITO_TXF SET NOME = 'DELA' WHERE ID = 3");
    struct Caso {
        int id;
        const std::string& texto;
    };
    for (const Caso& c : {Caso{1, apagado}, Caso{2, travado}, Caso{3, travado}}) {
        SCOPED_TRACE(c.id);
        esta.StartTransaction(1);
        plat::db::Query q(esta);
        q.SetSQL("UPDATE CONFLITO_TXF SET NOME = 'NOVO' WHERE ID = :ID");
        q.ParamByName("ID").AsInteger(c.id);
        try {
            q.ExecSQL();
            ADD_FAILURE() << "stored";
        } catch (const plat::db::DbError& e) {
            EXPECT_EQ(plat::TextoDaFalha(e), c.texto) << e.what();
            plat::ScopedRecordingMessages msgs;
            plat::ShowMessage(plat::MsgKind::Error,
                              std::string("Ocorreu um erro ao gravar.\rMotivo: ") + e.what() + "\rEDatabaseError");
            EXPECT_EQ(msgs->shown.at(0).text, "Ocorreu um erro ao gravar.\rMotivo: " + c.texto);
        }
        esta.Rollback(1);
    }
    outra.Rollback(1);
}

} // namespace
