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

// The conflicts of two stations, raised by the engine itself, for every statement a save runs on a
// row (an alteration, a deletion, a locked read) against every way another station meets it: it
// deletes the row while this one waits (its deletion commits inside this one's statement, as an
// overlapping station's would), changes it, replaces the one row of a key by another (a work area
// whose city another station replaced), or holds it in an open transaction (this one waits its
// bound, or may not wait). Each is told as what it is, in Portuguese, naming the row; "excluiu" only
// when the row is gone. Nothing of this station's statement is written.
TEST_F(TextoDaFalha, TheConflictsOfTwoStationsAreToldAsWhatTheyAre) {
    for (const char* sql :
         {"CREATE TABLE CONFLITO_TXF (ID INTEGER NOT NULL PRIMARY KEY, GRUPO CHAR(1), NOME VARCHAR(10))",
          "CREATE TRIGGER CONFLITO_TXF_OUTRA FOR CONFLITO_TXF BEFORE UPDATE OR DELETE AS BEGIN"
          " IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'OUTRA') = '1') THEN BEGIN"
          "  IF (OLD.ID = 1) THEN IN AUTONOMOUS TRANSACTION DO DELETE FROM CONFLITO_TXF WHERE ID = 1;"
          "  IF (OLD.ID = 2) THEN IN AUTONOMOUS TRANSACTION DO UPDATE CONFLITO_TXF SET NOME = 'OUTRO' WHERE ID = 2;"
          "  IF (OLD.ID = 4) THEN IN AUTONOMOUS TRANSACTION DO BEGIN"
          "   DELETE FROM CONFLITO_TXF WHERE ID = 4; INSERT INTO CONFLITO_TXF VALUES (5, 'D', 'NOVA'); END"
          " END END"})
        con->ExecuteDirect(sql);
    auto ocupado = [](const char* grupo, const char* espera) {
        return std::string("Não foi possível gravar: outra estação está alterando o registro de CONFLITO_TXF (GRUPO = ") +
               grupo + ") neste momento, ou acabou de alterá-lo." + espera +
               " leia o registro de novo e tente outra vez em instantes.";
    };
    struct Situacao {
        const char* grupo;
        int espera;          // this station's bound
        std::string texto;   // what the clerk reads
    };
    const Situacao situacoes[] = {
        {"A", 5,
         "Não foi possível alterar ou excluir o registro de CONFLITO_TXF (GRUPO = A): ele não existe mais, outra estação"
         " o excluiu."},
        {"B", 5, ocupado("B", " Esta estação esperou por ele até 5 segundos e nada foi gravado;")},
        {"D", 5, ocupado("D", " Esta estação esperou por ele até 5 segundos e nada foi gravado;")},
        {"C", 1, ocupado("C", " Esta estação esperou por ele até 1 segundo e nada foi gravado;")},
        {"C", 0, ocupado("C", " Nada foi gravado;")},
    };
    struct Instrucao {
        const char* sql;
        bool disparaAOutra;  // the other station's work runs inside it (an alteration or a deletion)
    };
    const Instrucao instrucoes[] = {{"UPDATE CONFLITO_TXF SET NOME = 'NOVO' WHERE GRUPO = :G", true},
                                    {"DELETE FROM CONFLITO_TXF WHERE GRUPO = :G", true},
                                    {"SELECT ID FROM CONFLITO_TXF WHERE GRUPO = :G WITH LOCK", false}};
    for (const Instrucao& in : instrucoes) {
        for (const Situacao& c : situacoes) {
            if (!in.disparaAOutra && std::string(c.grupo) != "C") continue;
            SCOPED_TRACE(std::string(in.sql) + " / " + c.grupo + " / " + std::to_string(c.espera));
            for (const char* sql : {"DELETE FROM CONFLITO_TXF", "INSERT INTO CONFLITO_TXF VALUES (1, 'A', 'UM')",
                                    "INSERT INTO CONFLITO_TXF VALUES (2, 'B', 'DOIS')",
                                    "INSERT INTO CONFLITO_TXF VALUES (3, 'C', 'TRES')",
                                    "INSERT INTO CONFLITO_TXF VALUES (4, 'D', 'QUATRO')"})
                con->ExecuteDirect(sql);
            auto params = db.Params();
            params.lockTimeout = c.espera;
            plat::db::Connection esta(params), outra(db.Params());
            // The third row held by another station's open alteration.
            outra.StartTransaction(1);
            outra.ExecuteDirect("UPDATE CONFLITO_TXF SET NOME = 'DELA' WHERE ID = 3");
            esta.StartTransaction(1);
            {
                plat::db::Query marca(esta);
                marca.SetSQL("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'OUTRA', '1') FROM RDB$DATABASE");
                marca.Open();
            }
            plat::db::Query q(esta);
            q.SetSQL(in.sql);
            q.ParamByName("G").AsString(c.grupo);
            try {
                if (in.disparaAOutra) {
                    q.ExecSQL();
                } else {
                    for (q.Open(); !q.Eof(); q.Next()) {
                    }
                }
                ADD_FAILURE() << "stored";
            } catch (const plat::db::DbError& e) {
                EXPECT_EQ(plat::TextoDaFalha(e), c.texto) << e.what();
                plat::ScopedRecordingMessages msgs;
                plat::ShowMessage(plat::MsgKind::Error,
                                  std::string("Ocorreu um erro ao gravar.\rMotivo: ") + e.what() + "\rEDatabaseError");
                EXPECT_EQ(msgs->shown.at(0).text, "Ocorreu um erro ao gravar.\rMotivo: " + c.texto);
            }
            esta.Commit(1);
            outra.Rollback(1);
            // What this station wrote: nothing; what stands is the other station's own work.
            plat::db::Query r(*con);
            r.SetSQL("SELECT LIST(ID || ':' || NOME, ';') FROM (SELECT * FROM CONFLITO_TXF ORDER BY ID)");
            r.Open();
            const std::string linhas = r.Fields(0).AsString();
            const std::string porGrupo = std::string(c.grupo) == "A"   ? "2:DOIS;3:TRES;4:QUATRO"
                                         : std::string(c.grupo) == "B" ? "1:UM;2:OUTRO;3:TRES;4:QUATRO"
                                         : std::string(c.grupo) == "D" ? "1:UM;2:DOIS;3:TRES;5:NOVA"
                                                                       : "1:UM;2:DOIS;3:TRES;4:QUATRO";
            EXPECT_EQ(linhas, porGrupo);
        }
    }
    // Told without the statement (a text the engine's words were copied into), a row changed or
    // deleted meanwhile is never said to be gone: nothing read it after the failure.
    const std::string semLeitura = plat::TextoParaOUsuario(
        "Motivo: deadlock\n-update conflicts with concurrent update\n-concurrent transaction number is 9");
    const std::string semLeituraTexto = "Não foi possível gravar: outra estação está alterando o registro neste momento,"
                                        " ou acabou de alterá-lo ou excluí-lo. Nada foi gravado; leia o registro de novo"
                                        " e tente outra vez em instantes.";
    EXPECT_EQ(semLeitura, "Motivo: " + semLeituraTexto);
    EXPECT_EQ(plat::TextoParaOUsuario("cannot update erased record"), semLeituraTexto);
}

} // namespace
