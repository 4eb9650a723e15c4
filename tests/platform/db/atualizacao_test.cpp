// mvdb upgrade: a database made before the schema's additions brought up to date by one command,
// as a shop's owner runs it, on an embedded file and on a server.
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <set>
#include <map>
#include <functional>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/db/db.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "support/servidorfb.h"
#include "support/testdb.h"
#include "upgrade.h"

namespace fs = std::filesystem;
using plat::db::Connection;
using plat::db::Query;

namespace {

int Mvdb(const std::vector<std::string>& args, std::string& saida,
         const std::vector<std::pair<std::string, std::string>>& ambiente = {}) {
    plat::ProcessOptions o;
    o.captureOutput = o.captureError = true;
    o.stdinFromNull = true;
    o.env = ambiente;
    auto p = plat::StartProcess(MV_MVDB_EXE, args, o);
    p->WaitFor(-1);
    // The tool writes UTF-8 for the terminal; the texts here are Windows-1252.
    saida = plat::Utf8ToCp1252(p->Output() + p->ErrorOutput());
    return p->ExitCode();
}

std::string Lista(Connection& c, const std::string& sql) {
    Query q(c);
    q.SetSQL(sql);
    std::string r;
    for (q.Open(); !q.Eof(); q.Next()) r += plat::Trim(q.Fields(0).AsString()) + "\n";
    return r;
}

// What the schema holds: tables and their columns with type, size and nullability, indexes with
// their table, kind and expression, procedures, triggers and generators.
std::string Esquema(Connection& c) {
    return Lista(c, "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$FIELD_TYPE || '/' "
                    "|| COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) || ' ' || COALESCE(RF.RDB$NULL_FLAG, 0) "
                    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                    "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1") +
           Lista(c, "SELECT TRIM(RDB$INDEX_NAME) || ' ' || TRIM(RDB$RELATION_NAME) || ' ' || COALESCE(RDB$UNIQUE_FLAG, 0) "
                    "|| ' ' || COALESCE(CAST(RDB$EXPRESSION_SOURCE AS VARCHAR(200)), '') FROM RDB$INDICES "
                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$INDEX_NAME NOT STARTING WITH 'RDB$' ORDER BY 1") +
           Lista(c, "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES ORDER BY 1") +
           Lista(c, "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1") +
           Lista(c, "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1");
}

std::string Direitos(Connection& c, const std::string& tabela) {
    return Lista(c, "SELECT TRIM(RDB$USER) || ' ' || LIST(TRIM(RDB$PRIVILEGE), '') FROM "
                    "(SELECT RDB$USER, RDB$PRIVILEGE FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = '" + tabela +
                    "' AND RDB$USER <> 'SYSDBA' ORDER BY RDB$USER, RDB$PRIVILEGE) GROUP BY RDB$USER ORDER BY 1");
}

std::string UltimaLinha(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const auto n = s.find_last_of('\n');
    return n == std::string::npos ? s : s.substr(n + 1);
}

} // namespace

// The template made without the *.added.sql files, with a customer typed in small letters by
// another writer and the rights a shop gave: upgraded, it holds what a new database holds, the
// users of the return run's tables may use the tables it added, and a second run adds nothing.
TEST(MvdbUpgrade, BringsADatabaseMadeBeforeTheAdditionsToTheNewSchemaOnce) {
    std::string novo;
    {
        mvtest::TestDatabase modelo;
        auto c = modelo.Connect();
        novo = Esquema(*c);
    }
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000001', 'maria da silva')");
        c->ExecuteDirect("GRANT SELECT ON FORPGTO TO PUBLIC");
        c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
        c->ExecuteDirect("GRANT SELECT ON CLIENTE TO CAIXA2");
        EXPECT_NE(Esquema(*c), novo);
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    for (const char* linha : {"acrescentado: tabela DATAARQUIVORETORNO\n", "acrescentado: coluna PARAREC.FORMAPGTOCOBBAN\n",
                              "acrescentado: índice IX_CLIENTE_NOME_MAIUSC\n", "acrescentado: índice UK_VENDEND_WEB\n",
                              "acrescentado: procedimento SP_ABATER_DOCUREC_PROPORCIONAL\n",
                              "alterado: coluna MOVIBAN.CODBANCO\n",
                              "permissão: SELECT em DATAARQUIVORETORNO para PUBLIC\n",
                              "permissão: SELECT, INSERT, UPDATE, DELETE, REFERENCES em DATAARQUIVORETORNO para CAIXA1\n"})
        EXPECT_NE(saida.find(linha), std::string::npos) << linha << saida;
    EXPECT_EQ(UltimaLinha(saida).rfind("o banco de dados está atualizado: ", 0), 0u) << saida;

    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_EQ(saida, "o banco de dados está atualizado: nada a acrescentar.\n");

    auto c = banco.Connect();
    EXPECT_EQ(Esquema(*c), novo);
    // The rights of the tables its file works on; the reader of the customers only is given nothing.
    EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "CAIXA1 DIRSU\nPUBLIC S\n");

    // The customer typed in small letters is found by the upper-cased search, through its index.
    Query q(*c);
    q.SetSQL("SELECT CODCLIENTE FROM CLIENTE WHERE " + plat::db::CondicaoIniciaCom("NOME", ":PNOME", ":PINICIO"));
    q.ParamByName("PNOME").AsString("MARIA%");
    q.ParamByName("PINICIO").AsString("MARIA");
    EXPECT_NE(q.Plan().find("IX_CLIENTE_NOME_MAIUSC"), std::string::npos) << q.Plan();
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "000001");
    q.Close();
    c->Close();
}

// A step that fails, before the commit or in what runs after it, leaves the schema as it was and
// says where and why.
TEST(MvdbUpgrade, AStepThatFailsLeavesTheDatabaseAsItWas) {
    struct Caso {
        const char* nome;
        const char* falha;
        const char* motivo;  // in Portuguese, the engine's words only after it
    } casos[] = {
        {"uma coluna que não pode encolher", "ALTER TABLE CLIENTE ALTER NOME TYPE VARCHAR(1);\n",
         "): o banco de dados recusou a alteração da estrutura (mensagem do banco de dados: "},
        {"um acerto de dados na tabela nova", "INSERT INTO NOVA_A (ID) VALUES (1 / 0);\n",
         "): um valor não cabe na coluna ou um cálculo é inválido (mensagem do banco de dados: arithmetic "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto banco = mvtest::TestDatabase::Legacy();
        std::string antes;
        {
            auto c = banco.Connect();
            antes = Esquema(*c);
            c->Close();
        }
        banco.ReleaseForOtherProcesses();
        const fs::path pasta = fs::path(banco.Path()).parent_path() / ("esquema-" + std::to_string(&caso - casos));
        fs::create_directories(pasta);
        std::ofstream(pasta / "a.added.sql") << "CREATE TABLE NOVA_A (ID INTEGER NOT NULL PRIMARY KEY);\n"
                                                "ALTER TABLE CLIENTE ADD NOVA_COLUNA VARCHAR(10);\n"
                                                "CREATE INDEX IX_NOVA ON CLIENTE (NOVA_COLUNA);\n"
                                                "CREATE GENERATOR G_NOVO;\n";
        std::ofstream(pasta / "b.added.sql") << "CREATE TABLE NOVA_B (ID INTEGER);\n" << caso.falha;
        std::string saida;
        EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", pasta.string()}, saida), 1) << saida;
        EXPECT_NE(saida.find("a atualização parou em b.added.sql:2 "), std::string::npos) << saida;
        EXPECT_NE(saida.find(caso.motivo), std::string::npos) << saida;
        EXPECT_NE(saida.find("Nada foi alterado."), std::string::npos) << saida;
        auto c = banco.Connect();
        EXPECT_EQ(Esquema(*c), antes);
        c->Close();
        fs::remove_all(pasta);
    }
}

// A step that fails after the first commit: what the first transaction added goes again, and what
// it changed in place and cannot be taken back (a column widened, a key dropped, the key the engine
// named included, a procedure's body replaced) is named, each of it; the index made in place of a
// dropped key stays with its table, and is named too; "Nada foi alterado." is never said then.
TEST(MvdbUpgrade, AFailureAfterTheFirstCommitNamesEverythingThatStaysChanged) {
    auto banco = mvtest::TestDatabase::Legacy();
    std::string antes, chaveDoMotor;
    {
        auto c = banco.Connect();
        c->ExecuteDirect("CREATE TABLE VELHA (ID INTEGER NOT NULL, TXT VARCHAR(10), CONSTRAINT PK_VELHA PRIMARY KEY (ID))");
        c->ExecuteDirect("CREATE PROCEDURE P_VELHA RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END");
        antes = Esquema(*c);
        // The exchange coupons' key, as the first schema named it: by the engine.
        chaveDoMotor = UltimaLinha(Lista(*c, "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                                             "RDB$RELATION_NAME = 'CUPOMTROCA' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
        EXPECT_EQ(chaveDoMotor.rfind("INTEG_", 0), 0u) << chaveDoMotor;
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    const fs::path pasta = fs::path(banco.Path()).parent_path() / "esquema-mudancas";
    fs::create_directories(pasta);
    std::ofstream(pasta / "a.added.sql") << "ALTER TABLE VELHA ALTER TXT TYPE VARCHAR(40);\n"
                                            "ALTER TABLE VELHA DROP CONSTRAINT PK_VELHA;\n"
                                            "SET TERM ^ ;\n"
                                            "ALTER PROCEDURE P_VELHA RETURNS (N INTEGER) AS BEGIN N = 2; SUSPEND; END^\n"
                                            "SET TERM ; ^\n"
                                            "CREATE TABLE NOVA_A (ID INTEGER NOT NULL PRIMARY KEY);\n"
                                            "ALTER TABLE CLIENTE ADD NOVA_COLUNA VARCHAR(10);\n"
                                            "SET TERM ^ ;\n"
                                            "EXECUTE BLOCK AS\nDECLARE VARIABLE RESTRICAO VARCHAR(31);\nBEGIN\n"
                                            "  SELECT FIRST 1 RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS\n"
                                            "    WHERE RDB$RELATION_NAME = 'CUPOMTROCA' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'\n"
                                            "    INTO :RESTRICAO;\n"
                                            "  IF (RESTRICAO IS NOT NULL) THEN\n"
                                            "    EXECUTE STATEMENT 'ALTER TABLE CUPOMTROCA DROP CONSTRAINT ' || TRIM(RESTRICAO);\n"
                                            "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'CUPOMTROCA_NUMERO')) THEN\n"
                                            "    EXECUTE STATEMENT 'CREATE INDEX CUPOMTROCA_NUMERO ON CUPOMTROCA (CODEMPRESA, NUMCUPOMTROCA)';\n"
                                            "END^\n"
                                            "SET TERM ; ^\n";
    std::ofstream(pasta / "b.added.sql") << "INSERT INTO NOVA_A (ID) VALUES (1 / 0);\n";
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", pasta.string()}, saida), 1) << saida;
    EXPECT_NE(saida.find("a atualização parou em b.added.sql:1 "), std::string::npos) << saida;
    EXPECT_EQ(saida.find("Nada foi alterado."), std::string::npos) << saida;
    for (const std::string& item : {std::string("alterado: coluna VELHA.TXT"), std::string("retirado: restrição PK_VELHA"),
                                    std::string("retirado: índice PK_VELHA"), std::string("alterado: procedimento P_VELHA"),
                                    "retirado: restrição " + chaveDoMotor + " (chave primária de CUPOMTROCA)",
                                    std::string("acrescentado: índice CUPOMTROCA_NUMERO")})
        EXPECT_NE(saida.find(item), std::string::npos) << item << "\n" << saida;
    for (const char* item : {"tabela NOVA_A", "NOVA_COLUNA"}) EXPECT_EQ(saida.find(item), std::string::npos) << item << "\n" << saida;
    auto c = banco.Connect();
    EXPECT_EQ(Lista(*c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NOVA_A'"), "0\n");
    EXPECT_EQ(Lista(*c, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'CUPOMTROCA_NUMERO'"),
              "CUPOMTROCA\n");
    EXPECT_NE(Esquema(*c), antes);
    c->Close();
    fs::remove_all(pasta);
}

// The supplier's fax and mobile are 20 characters wide whichever schema file made them first: a new
// database has them so, and a database whose older file made them 15 wide is widened.
TEST(MvdbUpgrade, TheSuppliersFaxAndMobileHaveOneWidth) {
    const std::string largura =
        "SELECT LIST(TRIM(RF.RDB$FIELD_NAME) || ' ' || F.RDB$CHARACTER_LENGTH, ',') FROM (SELECT * FROM RDB$RELATION_FIELDS "
        "WHERE RDB$RELATION_NAME = 'FORNECE' AND RDB$FIELD_NAME IN ('FAX', 'CELULAR') ORDER BY RDB$FIELD_NAME) RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE";
    {
        mvtest::TestDatabase novo;
        auto c = novo.Connect();
        EXPECT_EQ(Lista(*c, largura), "CELULAR 20,FAX 20\n");
    }
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        for (const char* coluna : {"FAX", "CELULAR"}) {
            if (Lista(*c, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FORNECE' AND "
                          "RDB$FIELD_NAME = '" + std::string(coluna) + "'") == "0\n")
                c->ExecuteDirect("ALTER TABLE FORNECE ADD " + std::string(coluna) + " VARCHAR(15)");
            else
                c->ExecuteDirect("ALTER TABLE FORNECE ALTER " + std::string(coluna) + " TYPE VARCHAR(15)");
        }
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    auto c = banco.Connect();
    EXPECT_EQ(Lista(*c, largura), "CELULAR 20,FAX 20\n");
    c->Close();
}

// A schema file run by hand as the owner made its tables and granted nothing: the upgrade grants them
// as it grants what it makes itself, once.
TEST(MvdbUpgrade, WhatAFileRunByHandMadeIsGrantedAsTheRest) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("GRANT SELECT ON FORPGTO TO PUBLIC");
        c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
        // The file's statement, run by hand.
        c->ExecuteDirect("CREATE TABLE DATAARQUIVORETORNO (CODBANCO VARCHAR(4) NOT NULL, IDENTIDADE VARCHAR(64) NOT NULL, "
                         "DATAARQUIVO DATE NOT NULL, PRIMARY KEY (CODBANCO, IDENTIDADE))");
        EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_NE(saida.find("permissão: SELECT, INSERT, UPDATE, DELETE, REFERENCES em DATAARQUIVORETORNO para CAIXA1\n"),
              std::string::npos) << saida;
    EXPECT_EQ(saida.find("acrescentado: tabela DATAARQUIVORETORNO"), std::string::npos) << saida;
    {
        auto c = banco.Connect();
        EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "CAIXA1 DIRSU\nPUBLIC S\n");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_EQ(saida, "o banco de dados está atualizado: nada a acrescentar.\n");
}

// A shop's own table of a file's name, other than the file makes it and given to nobody: the run
// names it and ends not up to date, and grants nothing on it, though the users of the return run's
// tables would be given what the file makes; the shop's row stays the shop's. Renamed, the next run
// makes the file's table and grants it.
TEST(MvdbUpgrade, AShopsOwnTableInTheWayIsGrantedNothing) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
        c->ExecuteDirect("CREATE TABLE DATAARQUIVORETORNO (ID INTEGER NOT NULL, SEGREDO VARCHAR(40))");
        c->ExecuteDirect("INSERT INTO DATAARQUIVORETORNO (ID, SEGREDO) VALUES (1, 'DA LOJA')");
        EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 1) << saida;
    EXPECT_NE(saida.find("difere: tabela DATAARQUIVORETORNO já existia e não é a que retorno-bancario.added.sql cria: "),
              std::string::npos) << saida;
    EXPECT_EQ(saida.find("em DATAARQUIVORETORNO para"), std::string::npos) << saida;
    {
        auto c = banco.Connect();
        EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "");
        EXPECT_EQ(Lista(*c, "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'DATAARQUIVORETORNO' "
                            "AND RDB$USER <> RDB$GRANTOR"),
                  "0\n");
        // The shop renames its own (a new table of another name, its row copied).
        c->ExecuteDirect("CREATE TABLE RETORNO_DA_LOJA (ID INTEGER NOT NULL, SEGREDO VARCHAR(40))");
        c->ExecuteDirect("INSERT INTO RETORNO_DA_LOJA SELECT ID, SEGREDO FROM DATAARQUIVORETORNO");
        c->ExecuteDirect("DROP TABLE DATAARQUIVORETORNO");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_NE(saida.find("em DATAARQUIVORETORNO para CAIXA1\n"), std::string::npos) << saida;
    auto c = banco.Connect();
    EXPECT_EQ(Direitos(*c, "RETORNO_DA_LOJA"), "");
    c->Close();
}

// Two upgrades of one database at once: the one that came later stops in Portuguese before changing
// anything, whichever attachment the server numbered first; alone, it runs.
TEST(MvdbUpgrade, ASecondUpgradeWhileOneIsRunningStopsAndChangesNothing) {
    for (bool aOutraAntes : {true, false}) {
    SCOPED_TRACE(aOutraAntes ? "a que trabalha conectou antes" : "a que trabalha conectou depois");
    auto banco = mvtest::TestDatabase::Legacy();
    auto antiga = banco.Connect();
    auto nova = banco.Connect();
    auto& primeira = aOutraAntes ? antiga : nova;
    auto& segunda = aOutraAntes ? nova : antiga;
    const std::string antes = Esquema(*segunda);
    // The first is at work: its own transaction open, its schema not yet committed.
    primeira->StartTransaction(1);
    primeira->ExecuteDirect("CREATE TABLE NOVA_DA_PRIMEIRA (ID INTEGER)");
    Query marca(*primeira);
    marca.SetSQL("SELECT RDB$SET_CONTEXT('USER_SESSION', 'MVDB_UPGRADE', 'S') FROM RDB$DATABASE");
    marca.Open();
    marca.Close();
    std::ostringstream saida;
    try {
        mvdb::Upgrade(*segunda, MV_SCHEMA_DIR, saida);
        ADD_FAILURE() << "ran beside the other: " << saida.str();
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        EXPECT_NE(texto.find("outra atualização deste banco de dados (mvdb upgrade"), std::string::npos) << texto;
        EXPECT_NE(texto.find("Nada foi alterado."), std::string::npos) << texto;
    }
    primeira->Rollback(1);
    primeira->Close();
    EXPECT_EQ(Esquema(*segunda), antes);
    // Alone, it runs (once is enough to show).
    if (aOutraAntes) {
        EXPECT_GT(mvdb::Upgrade(*segunda, MV_SCHEMA_DIR, saida).changes, 0);
    }
    segunda->Close();
    }
}

// Upgrades started together, on connections of their own: one makes what the files add (in two
// transactions: the row needs the table committed), the other waits for it, the second transaction
// included, and then finds nothing to add; what the files make is there once.
TEST(MvdbUpgrade, UpgradesStartedTogetherRunOneAfterTheOther) {
    mvtest::TestDatabase banco;
    const fs::path pasta = fs::path(banco.Path()).parent_path() / "esquema-juntas";
    fs::create_directories(pasta);
    // The row needs the table committed: it is made after the first commit.
    std::ofstream(pasta / "a.added.sql")
        << "CREATE TABLE NOVA_JUNTAS (ID INTEGER);\n"
           "CREATE INDEX IX_NOVA_JUNTAS ON NOVA_JUNTAS (ID);\n"
           "INSERT INTO NOVA_JUNTAS (ID) SELECT 1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM NOVA_JUNTAS);\n";
    for (int par = 0; par < 6; ++par) {
        SCOPED_TRACE(par);
        auto a = banco.Connect();
        auto b = banco.Connect();
        struct Resultado {
            int n = -1;
            std::string erro;
            std::vector<int> avisos;  // how many runs had ended when each wait was told
        } ra, rb;
        std::latch largada(2);
        std::atomic<int> terminadas{0};
        auto roda = [&](Connection& c, Resultado& r) {
            std::ostringstream saida;
            largada.arrive_and_wait();
            try {
                r.n = mvdb::Upgrade(c, pasta, saida, [&](const std::string&) { r.avisos.push_back(terminadas); }).changes;
            } catch (const std::exception& e) {
                r.erro = e.what();
            }
            ++terminadas;
        };
        std::thread ta(roda, std::ref(*a), std::ref(ra));
        std::thread tb(roda, std::ref(*b), std::ref(rb));
        ta.join();
        tb.join();
        EXPECT_EQ((ra.n > 0) + (rb.n > 0), 1) << ra.n << " " << ra.erro << "\n" << rb.n << " " << rb.erro;
        // The one that waited finds the work done when it gets its turn: it ends well, adding nothing.
        EXPECT_EQ(ra.erro, "");
        EXPECT_EQ(rb.erro, "");
        EXPECT_EQ((ra.n == 0) + (rb.n == 0), 1) << ra.n << " " << rb.n;
        // A wait is told once, while the other is at work, never at the end of it.
        for (const Resultado* r : {&ra, &rb}) {
            EXPECT_LE(r->avisos.size(), 1u);
            for (int t : r->avisos) EXPECT_EQ(t, 0);
        }
        EXPECT_EQ(Lista(*a, "SELECT COUNT(*) FROM NOVA_JUNTAS"), "1\n");
        a->ExecuteDirect("DROP TABLE NOVA_JUNTAS");
        a->Close();
        b->Close();
    }
    fs::remove_all(pasta);
}

// A table the schema creates only where it is missing, already there as a shop's own with other
// columns: the upgrade says, column by column, where it differs from what the file makes (a plain
// statement and a block's alike); a table as the file makes it is not named. An index of the shop's
// with a name the file uses, on another table, is said with both tables: the file's is not made,
// and the run goes on (what else it adds the programs need to work at all); it ends saying last that
// the database is not up to date, naming what is missing, with a status that is not success. An
// index as the file makes it, written another way, is the file's.
TEST(MvdbUpgrade, AShopsOwnTableOfTheSameNameIsComparedWithTheFile) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("CREATE TABLE PROPRIA (ID INTEGER NOT NULL, NOME VARCHAR(20))");
        c->ExecuteDirect("CREATE TABLE PROPRIA2 (ID VARCHAR(5), NOME VARCHAR(40))");
        c->ExecuteDirect("CREATE TABLE IGUAL (ID INTEGER NOT NULL, NOME VARCHAR(40))");
        c->ExecuteDirect("CREATE INDEX IX_LOJA_NOME ON FORNECE (NOME)");
        c->ExecuteDirect("CREATE INDEX IX_LOJA_MAIUSC ON VENDEND COMPUTED BY (UPPER(NOME))");
        c->ExecuteDirect("CREATE INDEX IX_IGUAL_NOME ON IGUAL (NOME)");
        // The same index as the file's, written with other blanks, case and quoting.
        c->ExecuteDirect("CREATE INDEX IX_IGUAL_MAIUSC ON IGUAL computed by ( upper ( nome||'-' ) )");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    const fs::path pasta = fs::path(banco.Path()).parent_path() / "esquema-proprias";
    fs::create_directories(pasta);
    std::ofstream(pasta / "a.added.sql")
        << "SET TERM ^ ;\n"
           "EXECUTE BLOCK AS\nBEGIN\n"
           "  IF (NOT EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PROPRIA')) THEN\n"
           "    EXECUTE STATEMENT 'CREATE TABLE PROPRIA (ID INTEGER NOT NULL, NOME VARCHAR(40), VALOR NUMERIC(15,2), "
           "PRIMARY KEY (ID))';\n"
           "END^\n"
           "SET TERM ; ^\n"
           "CREATE TABLE PROPRIA2 (ID INTEGER NOT NULL, NOME VARCHAR(40));\n"
           "CREATE TABLE IGUAL (ID INTEGER NOT NULL, NOME VARCHAR(40));\n"
           "CREATE INDEX IX_LOJA_NOME ON CLIENTE (NOME);\n"
           "CREATE INDEX IX_IGUAL_NOME ON IGUAL (NOME);\n"
           "SET TERM ^ ;\n"
           "EXECUTE BLOCK AS\nBEGIN\n"
           "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_LOJA_MAIUSC')) THEN\n"
           "    EXECUTE STATEMENT 'CREATE INDEX IX_LOJA_MAIUSC ON CLIENTE COMPUTED BY (UPPER(NOME))';\n"
           "  IF (NOT EXISTS(SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_IGUAL_MAIUSC')) THEN\n"
           "    EXECUTE STATEMENT 'CREATE INDEX IX_IGUAL_MAIUSC ON IGUAL COMPUTED BY (UPPER(NOME || ''-''))';\n"
           "END^\n"
           "SET TERM ; ^\n";
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", pasta.string()}, saida), 1) << saida;
    EXPECT_EQ(UltimaLinha(saida),
              "o banco de dados NÃO está atualizado: ficou faltando tabela PROPRIA como a.added.sql a cria; "
              "tabela PROPRIA2 como a.added.sql a cria; índice IX_LOJA_MAIUSC em CLIENTE como a.added.sql o cria; "
              "índice IX_LOJA_NOME em CLIENTE como a.added.sql o cria (um objeto da loja de mesmo nome está no "
              "caminho, veja \"difere:\" acima): dê outro nome ao da loja e execute mvdb upgrade de novo. Feito "
              "nesta execução: nada.");
    EXPECT_NE(saida.find("difere: tabela PROPRIA já existia e não é a que a.added.sql cria: a coluna NOME é VARCHAR(20) "
                         "e o arquivo a faz VARCHAR(40); falta a coluna VALOR\n"),
              std::string::npos) << saida;
    EXPECT_NE(saida.find("difere: tabela PROPRIA2 já existia e não é a que a.added.sql cria: a coluna ID é VARCHAR(5) "
                         "e o arquivo a faz inteiro\n"),
              std::string::npos) << saida;
    EXPECT_EQ(saida.find("IGUAL"), std::string::npos) << saida;
    for (const char* linha : {"difere: índice IX_LOJA_NOME já existia na tabela FORNECE e não é o que a.added.sql cria em "
                              "CLIENTE, que ficou sem ele: dê outro nome ao índice de FORNECE e execute mvdb upgrade de novo\n",
                              "difere: índice IX_LOJA_MAIUSC já existia na tabela VENDEND e não é o que a.added.sql cria em "
                              "CLIENTE, que ficou sem ele: dê outro nome ao índice de VENDEND e execute mvdb upgrade de novo\n"})
        EXPECT_NE(saida.find(linha), std::string::npos) << linha << saida;
    fs::remove_all(pasta);
}

// A shop's own procedure of the name of one a file creates where it is missing, giving another
// output: named, parameter by parameter, left undone (the run ends not up to date) and given to
// nobody; one as the file makes it, or written another way, is the file's.
TEST(MvdbUpgrade, AShopsOwnProcedureOfTheSameNameIsComparedWithTheFile) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
        c->ExecuteDirect("CREATE PROCEDURE P_LOJA (CODIGO INTEGER) RETURNS (NOME VARCHAR(40)) AS BEGIN NOME = 'X'; "
                         "SUSPEND; END");
        // The file's procedure, written with other blanks and case.
        c->ExecuteDirect("CREATE PROCEDURE P_IGUAL RETURNS (NUM INTEGER) AS begin\n  num = 1;   suspend;\nend");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    const fs::path pasta = fs::path(banco.Path()).parent_path() / "esquema-procedimentos";
    fs::create_directories(pasta);
    std::ofstream(pasta / "a.added.sql")
        << "SET TERM ^ ;\n"
           "EXECUTE BLOCK AS\nBEGIN\n"
           "  IF (NOT EXISTS(SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_LOJA')) THEN\n"
           "    EXECUTE STATEMENT 'CREATE PROCEDURE P_LOJA RETURNS (NUM INTEGER) AS BEGIN NUM = GEN_ID(G_X, 1); "
           "SUSPEND; END';\n"
           "END^\n"
           "CREATE PROCEDURE P_IGUAL\n  RETURNS ( num integer )\nAS BEGIN NUM = 1; SUSPEND; END^\n"
           "SET TERM ; ^\n"
           "UPDATE DOCUREC SET CODDOCTO = CODDOCTO WHERE 1 = 0;\n";
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", pasta.string()}, saida), 1) << saida;
    EXPECT_NE(saida.find("difere: procedimento P_LOJA já existia e não é o que a.added.sql cria: recebe (CODIGO) e o "
                         "arquivo o faz receber (); devolve (NOME) e o arquivo o faz devolver (NUM)\n"),
              std::string::npos)
        << saida;
    // The one as the file makes it is the file's: given as what a file run by hand made.
    EXPECT_EQ(saida.find("difere: procedimento P_IGUAL"), std::string::npos) << saida;
    EXPECT_NE(saida.find("permissão: EXECUTE em P_IGUAL para CAIXA1\n"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("em P_LOJA para"), std::string::npos) << saida;
    EXPECT_NE(UltimaLinha(saida).find("ficou faltando procedimento P_LOJA como a.added.sql o cria"), std::string::npos)
        << saida;
    auto c = banco.Connect();
    EXPECT_EQ(Direitos(*c, "P_LOJA"), "");
    c->Close();
    fs::remove_all(pasta);
}

// A shop's own view under the name of a table the upgrade adds, and its own trigger under the name
// of the upgrade's trigger on the fuellings: neither passes for the upgrade's. Each is named, the
// run ends with status 1 saying last that the database is not up to date, and gives nothing on
// the shop's; with the view in the way it changes nothing at all. Once the shop renamed its
// trigger, the next run makes the upgrade's, and a fuelling inserted without its id is given one.
TEST(MvdbUpgrade, AShopsViewOrTriggerUnderTheNameOfTheUpgradesIsNamed) {
    {
        auto banco = mvtest::TestDatabase::Legacy();
        std::string antes;
        {
            auto c = banco.Connect();
            c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
            c->ExecuteDirect("CREATE VIEW DATAARQUIVORETORNO (CODBANCO, IDENTIDADE) AS SELECT CODCLIENTE, NOME FROM CLIENTE");
            antes = Esquema(*c);
            c->Close();
        }
        banco.ReleaseForOtherProcesses();
        std::string saida;
        EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 1) << saida;
        EXPECT_NE(saida.find("difere: visão DATAARQUIVORETORNO já existia com o nome da tabela que "
                             "retorno-bancario.added.sql cria\n"),
                  std::string::npos) << saida;
        EXPECT_EQ(UltimaLinha(saida).rfind("o banco de dados NÃO está atualizado: ficou faltando tabela "
                                           "DATAARQUIVORETORNO como retorno-bancario.added.sql a cria", 0),
                  0u) << saida;
        EXPECT_EQ(saida.find("o banco de dados está atualizado"), std::string::npos) << saida;
        EXPECT_EQ(saida.find("permissão: "), std::string::npos) << saida;
        auto c = banco.Connect();
        EXPECT_EQ(Esquema(*c), antes);
        EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "");
        c->Close();
    }
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
        c->ExecuteDirect("CREATE TRIGGER MVABAST_ID FOR MVABAST ACTIVE BEFORE INSERT POSITION 0 AS "
                         "BEGIN NEW.CODBICO = UPPER(NEW.CODBICO); END");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 1) << saida;
    EXPECT_NE(saida.find("difere: gatilho MVABAST_ID já existia e não é o que fuel-station.added.sql cria: seu corpo "
                         "não é o do arquivo\n"),
              std::string::npos) << saida;
    EXPECT_NE(UltimaLinha(saida).find("ficou faltando gatilho MVABAST_ID em MVABAST como fuel-station.added.sql o cria"),
              std::string::npos) << saida;
    EXPECT_EQ(UltimaLinha(saida).rfind("o banco de dados NÃO está atualizado: ", 0), 0u) << saida;
    {
        auto c = banco.Connect();
        c->ExecuteDirect("DROP TRIGGER MVABAST_ID");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_NE(saida.find("acrescentado: gatilho MVABAST_ID\n"), std::string::npos) << saida;
    auto c = banco.Connect();
    c->ExecuteDirect("INSERT INTO MVABAST (CODBICO) VALUES ('01')");
    EXPECT_EQ(Lista(*c, "SELECT COUNT(*) FROM MVABAST WHERE ID IS NULL"), "0\n");
    c->Close();
}

// Every kind of object the schema files make (a table, an index, a generator, a procedure, a
// trigger, a column), against a shop's objects of every kind under those names. What stands in
// the way (a view or procedure where a table goes, a table or procedure where a procedure goes, an
// index, trigger or column not as the file makes it, a procedure of the file's parameters and
// another body) is named, the run ends with status 1, and nothing is given on it; the rights held
// on it are named so that the shop takes back what an earlier run gave. A name another kind may
// share in the engine (a generator, an exception or a domain beside a table) leaves the file's
// objects made and the database up to date.
TEST(MvdbUpgrade, EveryObjectTheUpgradeMakesIsComparedWithAShopsOfAnyKind) {
    const char* const nomes[] = {"T_A", "I_A", "G_A", "P_A", "TR_A"};
    const auto todos = [&](const std::string& modelo) {
        std::vector<std::string> r;
        for (const char* n : nomes) r.push_back(plat::ReplaceAll(modelo, "$N", n));
        return r;
    };
    const auto menos = [](std::vector<std::string> v, const std::string& fora) {
        std::erase_if(v, [&](const std::string& s) { return s.find(" " + fora + " ") != std::string::npos ||
                                                            s.find(" " + fora + "(") != std::string::npos; });
        return v;
    };
    struct Caso {
        const char* loja;
        std::vector<std::string> sql;
        int status;
        std::vector<std::string> linhas;  // each in the output
        std::string feitos;               // the file's objects there as the file makes them
        std::vector<std::string> semDireitos;
    };
    const std::string tudo = "C_A G_A I_A P_A TR_A T_A ";
    std::vector<Caso> casos = {
        {"tabela", menos(todos("CREATE TABLE $N (ID INTEGER)"), "T_A"), 1,
         {"difere: tabela P_A já existia com o nome do procedimento que a.added.sql cria\n",
          "permissão já dada em tabela P_A, que fica da loja: SELECT para CAIXA1 (uma versão anterior de mvdb upgrade "
          "pode tê-la dado: revogue o que a loja não deu)\n",
          "ficou faltando procedimento P_A como a.added.sql o cria (", "Feito nesta execução: nada.\n"},
         "", {"P_A"}},
        {"visão", todos("CREATE VIEW $N (CODIGO) AS SELECT CODCLIENTE FROM CLIENTE"), 1,
         {"difere: visão T_A já existia com o nome da tabela que a.added.sql cria\n",
          "difere: visão P_A já existia com o nome do procedimento que a.added.sql cria\n",
          "ficou faltando tabela T_A como a.added.sql a cria; procedimento P_A como a.added.sql o cria ("},
         "", {"T_A", "P_A"}},
        {"gatilho", menos(todos("CREATE TRIGGER $N FOR CLIENTE ACTIVE BEFORE INSERT POSITION 5 AS BEGIN END"), "TR_A"), 0,
         {"o banco de dados está atualizado: "}, tudo, {}},
        {"gatilho de outra tabela",
         {"CREATE TRIGGER TR_A FOR CLIENTE ACTIVE BEFORE INSERT POSITION 0 AS "
          "BEGIN IF (NEW.CODCLIENTE IS NULL) THEN NEW.CODCLIENTE = '0'; END"}, 1,
         {"difere: gatilho TR_A já existia e não é o que a.added.sql cria: é da tabela CLIENTE e o arquivo o faz de DOCUREC\n",
          "ficou faltando gatilho TR_A em DOCUREC como a.added.sql o cria ("},
         "C_A G_A I_A P_A T_A ", {}},
        {"gatilho de outro momento",
         {"CREATE TRIGGER TR_A FOR DOCUREC ACTIVE AFTER DELETE POSITION 0 AS BEGIN END"}, 1,
         {"difere: gatilho TR_A já existia e não é o que a.added.sql cria: dispara em outro momento que o do arquivo\n"},
         "C_A G_A I_A P_A T_A ", {}},
        {"procedimento", menos(todos("CREATE PROCEDURE $N RETURNS (NUM INTEGER) AS BEGIN NUM = 2; SUSPEND; END"), "P_A"), 1,
         {"difere: procedimento T_A já existia com o nome da tabela que a.added.sql cria\n",
          "ficou faltando tabela T_A como a.added.sql a cria ("},
         "", {"T_A"}},
        {"procedimento de outro corpo",
         {"CREATE PROCEDURE P_A RETURNS (NUM INTEGER) AS BEGIN NUM = 2; SUSPEND; END",
          "GRANT EXECUTE ON PROCEDURE P_A TO CAIXA1"}, 1,
         {"difere: procedimento P_A já existia e não é o que a.added.sql cria: recebe e devolve o mesmo, mas seu corpo "
          "não é o do arquivo\n",
          "permissão já dada em procedimento P_A, que fica da loja: EXECUTE para CAIXA1 (",
          "ficou faltando procedimento P_A como a.added.sql o cria ("},
         "C_A G_A I_A TR_A T_A ", {"P_A"}},
        {"gerador", todos("CREATE GENERATOR $N"), 0, {"o banco de dados está atualizado: "}, tudo, {}},
        {"índice", todos("CREATE INDEX $N ON CLIENTE (NOME)"), 1,
         {"difere: índice I_A já existia na tabela CLIENTE e não é o que a.added.sql cria em DOCUREC, que ficou sem ele: "
          "dê outro nome ao índice de CLIENTE e execute mvdb upgrade de novo\n"},
         "C_A G_A P_A TR_A T_A ", {}},
        {"exceção", todos("CREATE EXCEPTION $N 'da loja'"), 0, {"o banco de dados está atualizado: "}, tudo, {}},
        {"domínio", todos("CREATE DOMAIN $N AS VARCHAR(10)"), 0, {"o banco de dados está atualizado: "}, tudo, {}},
        {"coluna", {"ALTER TABLE DOCUREC ADD C_A VARCHAR(10)"}, 1,
         {"difere: coluna DOCUREC.C_A já existia e não é a que a.added.sql acrescenta: é VARCHAR(10) e o arquivo a faz "
          "inteiro\n",
          "ficou faltando coluna DOCUREC.C_A como a.added.sql a acrescenta ("},
         "G_A I_A P_A TR_A T_A ", {}},
    };
    casos[0].sql.push_back("GRANT SELECT ON P_A TO CAIXA1");
    const std::string arquivo =
        "CREATE TABLE T_A (ID INTEGER NOT NULL, NOME VARCHAR(40));\n"
        "CREATE INDEX I_A ON DOCUREC (CODDOCTO);\n"
        "CREATE GENERATOR G_A;\n"
        "ALTER TABLE DOCUREC ADD C_A INTEGER;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P_A RETURNS (NUM INTEGER) AS BEGIN NUM = 1; SUSPEND; END^\n"
        "EXECUTE BLOCK AS\nBEGIN\n"
        "  IF (NOT EXISTS(SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TR_A')) THEN\n"
        "    EXECUTE STATEMENT 'CREATE TRIGGER TR_A FOR DOCUREC ACTIVE BEFORE INSERT POSITION 0 AS\n"
        "BEGIN IF (NEW.CODDOCTO IS NULL) THEN NEW.CODDOCTO = ''0''; END';\n"
        "END^\n"
        "SET TERM ; ^\n"
        "UPDATE DOCUREC SET CODDOCTO = CODDOCTO WHERE 1 = 0;\n";
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.loja);
        auto banco = mvtest::TestDatabase::Legacy();
        {
            auto c = banco.Connect();
            c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
            for (const auto& sql : caso.sql) c->ExecuteDirect(sql);
            c->Close();
        }
        banco.ReleaseForOtherProcesses();
        const fs::path pasta = fs::path(banco.Path()).parent_path() / "esquema-tipos";
        fs::create_directories(pasta);
        std::ofstream(pasta / "a.added.sql") << arquivo;
        std::string saida;
        EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", pasta.string()}, saida), caso.status) << saida;
        for (const auto& linha : caso.linhas) EXPECT_NE(saida.find(linha), std::string::npos) << linha << "\n" << saida;
        if (caso.status != 0) {
            EXPECT_EQ(UltimaLinha(saida).rfind("o banco de dados NÃO está atualizado: ficou faltando ", 0), 0u) << saida;
        }
        for (const auto& nome : caso.semDireitos)
            EXPECT_EQ(saida.find("em " + nome + " para"), std::string::npos) << saida;
        auto c = banco.Connect();
        EXPECT_EQ(Lista(*c, "SELECT 'T_A' FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'T_A' AND RDB$FIELD_NAME = 'NOME' "
                            "UNION SELECT 'I_A' FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'I_A' AND RDB$RELATION_NAME = 'DOCUREC' "
                            "UNION SELECT 'G_A' FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'G_A' "
                            "UNION SELECT 'P_A' FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'P_A' "
                            "AND RDB$PROCEDURE_SOURCE CONTAINING 'NUM = 1' "
                            "UNION SELECT 'TR_A' FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TR_A' "
                            "AND RDB$RELATION_NAME = 'DOCUREC' AND RDB$TRIGGER_TYPE = 1 "
                            "UNION SELECT 'C_A' FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                            "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'DOCUREC' "
                            "AND RF.RDB$FIELD_NAME = 'C_A' AND F.RDB$FIELD_TYPE = 8 ORDER BY 1"),
                  plat::ReplaceAll(caso.feitos, " ", "\n"));
        c->Close();
        fs::remove_all(pasta);
    }
}

// Objects of the upgrade's names and kinds, but not as the files make them: the return run's table
// as a temporary one (what a station keeps there no other sees), a customer column the files add as
// a computed one (nothing can be written there), two narrower and one refusing a null (the
// programs' first longer or empty value fails), the fuellings' trigger inactive (a fuelling gets no
// id) and the customer search's index inactive. Each is named, the run ends with status 1 and never
// "atualizado", and nothing is given on the table; a column wider than the files' holds what the
// programs write and passes.
TEST(MvdbUpgrade, AnObjectOfTheUpgradesNameButAnotherSortIsNamed) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("GRANT ALL ON DOCUREC TO CAIXA1");
        c->ExecuteDirect("CREATE GLOBAL TEMPORARY TABLE DATAARQUIVORETORNO (CODBANCO VARCHAR(4) NOT NULL, IDENTIDADE "
                         "VARCHAR(64) NOT NULL, DATAARQUIVO DATE NOT NULL, PRIMARY KEY (CODBANCO, IDENTIDADE)) "
                         "ON COMMIT PRESERVE ROWS");
        c->ExecuteDirect("ALTER TABLE CLIENTE ADD CARTAO1 COMPUTED BY (CAST(NULL AS VARCHAR(20)))");
        c->ExecuteDirect("ALTER TABLE CLIENTE ADD BANDEIRA1 VARCHAR(5)");
        c->ExecuteDirect("ALTER TABLE CLIENTE ADD BANDEIRA2 VARCHAR(8)");
        c->ExecuteDirect("ALTER TABLE CLIENTE ADD CARTAO2 VARCHAR(20) NOT NULL");
        c->ExecuteDirect("ALTER TABLE PARACAD ADD CAMPOLIVRECLIE1 VARCHAR(40)");
        c->ExecuteDirect("CREATE TRIGGER MVABAST_ID FOR MVABAST INACTIVE BEFORE INSERT POSITION 0 AS\nBEGIN\n"
                         "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_MVABAST_ID, 1);\nEND");
        c->ExecuteDirect("CREATE INDEX IX_CLIENTE_NOME_MAIUSC ON CLIENTE COMPUTED BY (UPPER(NOME))");
        c->ExecuteDirect("ALTER INDEX IX_CLIENTE_NOME_MAIUSC INACTIVE");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 1) << saida;
    for (const char* linha :
         {"difere: tabela DATAARQUIVORETORNO já existia e não é a que retorno-bancario.added.sql cria: é uma tabela "
          "temporária (GLOBAL TEMPORARY, ON COMMIT PRESERVE ROWS), e o que uma conexão grava nela nenhuma outra vê\n",
          "difere: coluna CLIENTE.CARTAO1 já existia e não é a que ui-customers.added.sql acrescenta: é calculada "
          "(COMPUTED BY) e o arquivo a faz gravada: nada se grava nela\n",
          "difere: coluna CLIENTE.BANDEIRA1 já existia e não é a que ui-customers.added.sql acrescenta: é VARCHAR(5) e o "
          "arquivo a faz VARCHAR(20)\n",
          "difere: coluna CLIENTE.BANDEIRA2 já existia e não é a que ui-customers.added.sql acrescenta: é VARCHAR(8) e o "
          "arquivo a faz VARCHAR(20)\n",
          "difere: coluna CLIENTE.CARTAO2 já existia e não é a que ui-customers.added.sql acrescenta: não aceita nulo "
          "(NOT NULL) e o arquivo a deixa aceitar\n",
          "difere: gatilho MVABAST_ID já existia e não é o que fuel-station.added.sql cria: está inativo (INACTIVE) e o "
          "arquivo o faz ativo\n",
          "difere: índice IX_CLIENTE_NOME_MAIUSC já existia na tabela CLIENTE sobre COMPUTED BY (UPPER(NOME)), inativo "
          "(INACTIVE) e não é o que search.added.sql cria sobre COMPUTED BY (UPPER(NOME)), ativo, e a tabela ficou sem "
          "ele: dê outro nome ao índice de CLIENTE e execute mvdb upgrade de novo\n"})
        EXPECT_NE(saida.find(linha), std::string::npos) << linha << saida;
    EXPECT_EQ(saida.find("PARACAD.CAMPOLIVRECLIE1 "), std::string::npos) << saida;
    EXPECT_EQ(UltimaLinha(saida).rfind("o banco de dados NÃO está atualizado: ficou faltando ", 0), 0u) << saida;
    EXPECT_EQ(saida.find("o banco de dados está atualizado"), std::string::npos) << saida;
    EXPECT_EQ(saida.find("em DATAARQUIVORETORNO para"), std::string::npos) << saida;
    auto c = banco.Connect();
    EXPECT_EQ(Direitos(*c, "DATAARQUIVORETORNO"), "");
    c->Close();
}

namespace {

// What the upgrade makes, as the engine keeps it: the template made by every schema file against
// the one made without the *.added.sql files.
struct ColunaDoModelo {
    std::string tabela, nome;
    int tipo = 0, subtipo = 0, tamanho = 0, precisao = 0, escala = 0;
    bool naoNulo = false;
};

struct IndiceDoModelo {
    std::string nome, tabela, colunas, expressao;
    bool unico = false, descendente = false;
};

struct GatilhoDoModelo {
    std::string nome, tabela, fonte;
    int tipo = 0;
};

struct Modelo {
    std::vector<std::string> tabelas;                             // the tables the files make
    std::map<std::string, std::vector<ColunaDoModelo>> colunasDe;  // theirs, in order
    std::map<std::string, std::vector<std::string>> chaveDe;      // their primary keys
    std::vector<ColunaDoModelo> colunas;                          // added to the tables of before
    std::vector<IndiceDoModelo> indices;                          // of the files, not of a key
    std::vector<GatilhoDoModelo> gatilhos;
    std::map<std::string, std::vector<std::string>> nomesDe;      // every table's columns
};

std::set<std::string> Conjunto(Connection& c, const std::string& sql) {
    std::set<std::string> r;
    Query q(c);
    q.SetSQL(sql);
    for (q.Open(); !q.Eof(); q.Next()) r.insert(plat::Trim(q.Fields(0).AsString()));
    return r;
}

const char* const kRelacoes =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL";
const char* const kColunas =
    "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0";
const char* const kIndices = "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES";
const char* const kGatilhos = "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS";

Modelo LeModelo() {
    std::set<std::string> relacoes, colunas, indices, gatilhos;
    {
        auto legado = mvtest::TestDatabase::Legacy();
        auto c = legado.Connect();
        relacoes = Conjunto(*c, kRelacoes);
        colunas = Conjunto(*c, kColunas);
        indices = Conjunto(*c, kIndices);
        gatilhos = Conjunto(*c, kGatilhos);
        c->Close();
    }
    mvtest::TestDatabase novo;
    auto c = novo.Connect();
    Modelo m;
    for (const auto& t : Conjunto(*c, kRelacoes))
        if (!relacoes.count(t)) m.tabelas.push_back(t);
    Query q(*c);
    q.SetSQL("SELECT TRIM(RF.RDB$RELATION_NAME) AS T, TRIM(RF.RDB$FIELD_NAME) AS C, F.RDB$FIELD_TYPE AS K, "
             "COALESCE(F.RDB$FIELD_SUB_TYPE, 0) AS S, COALESCE(F.RDB$CHARACTER_LENGTH, 0) AS N, "
             "COALESCE(F.RDB$FIELD_PRECISION, 0) AS P, -COALESCE(F.RDB$FIELD_SCALE, 0) AS E, "
             "COALESCE(RF.RDB$NULL_FLAG, 0) + COALESCE(F.RDB$NULL_FLAG, 0) AS NN FROM RDB$RELATION_FIELDS RF "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE JOIN RDB$RELATIONS R "
             "ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
             "AND R.RDB$VIEW_BLR IS NULL ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
    for (q.Open(); !q.Eof(); q.Next()) {
        ColunaDoModelo col;
        col.tabela = q.FieldByName("T").AsString();
        col.nome = q.FieldByName("C").AsString();
        col.tipo = q.FieldByName("K").AsInteger();
        col.subtipo = q.FieldByName("S").AsInteger();
        col.tamanho = q.FieldByName("N").AsInteger();
        col.precisao = q.FieldByName("P").AsInteger();
        col.escala = q.FieldByName("E").AsInteger();
        col.naoNulo = q.FieldByName("NN").AsInteger() > 0;
        m.nomesDe[col.tabela].push_back(col.nome);
        if (!relacoes.count(col.tabela)) m.colunasDe[col.tabela].push_back(col);
        else if (!colunas.count(col.tabela + "." + col.nome)) m.colunas.push_back(col);
    }
    q.Close();
    q.SetSQL("SELECT TRIM(RC.RDB$RELATION_NAME) AS T, TRIM(S.RDB$FIELD_NAME) AS C FROM RDB$RELATION_CONSTRAINTS RC "
             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
             "WHERE RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY RC.RDB$RELATION_NAME, S.RDB$FIELD_POSITION");
    for (q.Open(); !q.Eof(); q.Next())
        if (!relacoes.count(q.FieldByName("T").AsString()))
            m.chaveDe[q.FieldByName("T").AsString()].push_back(q.FieldByName("C").AsString());
    q.Close();
    q.SetSQL("SELECT TRIM(I.RDB$INDEX_NAME) AS I, TRIM(I.RDB$RELATION_NAME) AS T, COALESCE(I.RDB$UNIQUE_FLAG, 0) AS U, "
             "COALESCE(I.RDB$INDEX_TYPE, 0) AS D, I.RDB$EXPRESSION_SOURCE AS E, (SELECT LIST(TRIM(S.RDB$FIELD_NAME)) "
             "FROM (SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = I.RDB$INDEX_NAME "
             "ORDER BY RDB$FIELD_POSITION) S) AS C FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 "
             "AND I.RDB$INDEX_NAME NOT STARTING WITH 'RDB$' AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS RC "
             "WHERE RC.RDB$INDEX_NAME = I.RDB$INDEX_NAME)");
    for (q.Open(); !q.Eof(); q.Next()) {
        if (indices.count(q.FieldByName("I").AsString())) continue;
        IndiceDoModelo i;
        i.nome = q.FieldByName("I").AsString();
        i.tabela = q.FieldByName("T").AsString();
        i.unico = q.FieldByName("U").AsInteger() == 1;
        i.descendente = q.FieldByName("D").AsInteger() == 1;
        i.expressao = q.FieldByName("E").AsBlobText();
        i.colunas = q.FieldByName("C").AsBlobText();
        m.indices.push_back(i);
    }
    q.Close();
    q.SetSQL("SELECT TRIM(RDB$TRIGGER_NAME) AS G, TRIM(RDB$RELATION_NAME) AS T, RDB$TRIGGER_TYPE AS K, "
             "RDB$TRIGGER_SOURCE AS F FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    for (q.Open(); !q.Eof(); q.Next())
        if (!gatilhos.count(q.FieldByName("G").AsString()))
            m.gatilhos.push_back({q.FieldByName("G").AsString(), q.FieldByName("T").AsString(),
                                  q.FieldByName("F").AsBlobText(), q.FieldByName("K").AsInteger()});
    q.Close();
    c->Close();
    return m;
}

// A column's type as SQL dialect 1 declares it.
std::string Declaracao(const ColunaDoModelo& c) {
    const auto n = [](int v) { return std::to_string(v); };
    switch (c.tipo) {
    case 14: return "CHAR(" + n(c.tamanho) + ")";
    case 37: return "VARCHAR(" + n(c.tamanho) + ")";
    case 7:
    case 8:
    case 16:
        if (c.escala > 0) return "NUMERIC(" + n(c.precisao) + "," + n(c.escala) + ")";
        return c.tipo == 7 ? "SMALLINT" : "INTEGER";
    case 10: return "FLOAT";
    case 27: return c.escala > 0 ? "NUMERIC(15," + n(c.escala) + ")" : "DOUBLE PRECISION";
    case 35: return "DATE";
    case 261: return "BLOB SUB_TYPE " + n(c.subtipo);
    default: return "tipo " + n(c.tipo);
    }
}

// One way a shop's object of a name the upgrade makes is not the upgrade's: the column or table
// declaration it makes of the files' (empty: not this way), and what the trigger and index become.
struct Mutacao {
    const char* nome;
    bool temporaria = false;                                      // the files' tables as temporary ones
    bool passa = false;                                           // what is made this way holds
    std::function<std::string(const ColunaDoModelo&)> coluna;     // a column's declaration, or empty
    std::function<std::string(const ColunaDoModelo&)> colunaNova; // the same in a table the files make
    std::function<std::vector<std::string>(const GatilhoDoModelo&)> gatilho;
    std::function<std::vector<std::string>(const IndiceDoModelo&, const Modelo&)> indice;
};

std::string Padrao(const ColunaDoModelo& c) {
    switch (c.tipo) {
    case 14:
    case 37: return " DEFAULT '0'";
    case 35: return " DEFAULT '01.01.2000'";
    case 261: return "";
    default: return " DEFAULT 0";
    }
}

std::string Indice(const IndiceDoModelo& i, bool unico, const std::string& colunas, const std::string& expressao) {
    std::string e = expressao;
    if (!e.empty() && e.front() != '(') e = "(" + e + ")";
    return std::string("CREATE ") + (unico ? "UNIQUE " : "") + (i.descendente ? "DESCENDING " : "") + "INDEX " + i.nome +
           " ON " + i.tabela + (colunas.empty() ? " COMPUTED BY " + e : " (" + colunas + ")");
}

std::vector<std::string> Linhas(const std::string& saida) {
    std::vector<std::string> r;
    std::istringstream s(saida);
    for (std::string l; std::getline(s, l);) r.push_back(l);
    return r;
}

} // namespace

// The kind: every table, column, trigger and index the upgrade makes, each standing in the way as a
// shop's own object that differs from the files' in one attribute that changes what the programs
// can write or read: a table kept temporary or in an outside file, a column computed, narrower (a
// shorter text, a smaller number, fewer digits), refusing a null, of another kind or another
// scale, a trigger inactive, at another moment or on another table, an index inactive, of the
// other uniqueness or over other columns. One database holds every object of a way at once: the upgrade names each, ends with
// status 1 and never up to date, and gives nothing on a table it names. Wider columns, and columns
// taking a null where the files' refuse one, hold what the programs write: that database ends up to
// date, and the tables are given as the files' own.
TEST(MvdbUpgrade, EveryAttributeOfEveryObjectTheUpgradeMakesIsCompared) {
    const Modelo m = LeModelo();
    ASSERT_GT(m.tabelas.size(), 20u);
    ASSERT_GT(m.colunas.size(), 300u);
    ASSERT_GT(m.indices.size(), 20u);
    ASSERT_FALSE(m.gatilhos.empty());
    const auto igual = [](const ColunaDoModelo& c) { return Declaracao(c) + (c.naoNulo ? " NOT NULL" : ""); };
    const auto estreita = [](const ColunaDoModelo& c) -> std::string {
        ColunaDoModelo e = c;
        if ((c.tipo == 14 || c.tipo == 37) && c.tamanho > 1) e.tamanho = c.tamanho / 2;
        else if (c.tipo == 8 && c.escala == 0) e.tipo = 7;
        else if ((c.tipo == 7 || c.tipo == 8) && c.escala > 0 && c.precisao - 1 > c.escala) e.precisao = c.precisao - 1;
        else if (c.tipo == 27) return std::string("FLOAT") + (c.naoNulo ? " NOT NULL" : "");
        else return {};
        return Declaracao(e) + (c.naoNulo ? " NOT NULL" : "");
    };
    const auto outroTipo = [](const ColunaDoModelo& c) -> std::string {
        const std::string nn = c.naoNulo ? " NOT NULL" : "";
        if (c.tipo == 14 || c.tipo == 37) return "INTEGER" + nn;
        if (c.tipo == 261) return std::string(c.subtipo == 1 ? "BLOB SUB_TYPE 0" : "BLOB SUB_TYPE 1") + nn;
        return "VARCHAR(30)" + nn;
    };
    const auto outraEscala = [](const ColunaDoModelo& c) -> std::string {
        if (c.tipo == 8 && c.escala == 0) return "NUMERIC(9,2)";
        if ((c.tipo == 7 || c.tipo == 8) && c.escala > 0) return "NUMERIC(9," + std::to_string(c.escala - 1) + ")";
        if (c.tipo == 27) return c.escala == 2 ? "NUMERIC(15,3)" : "NUMERIC(15,2)";
        return {};
    };
    const auto naoNula = [](const ColunaDoModelo& c) -> std::string {
        if (c.naoNulo) return {};
        return Declaracao(c) + Padrao(c) + " NOT NULL";
    };
    const auto calculada = [](const ColunaDoModelo& c) { return "COMPUTED BY (CAST(NULL AS " + Declaracao(c) + "))"; };
    const auto larga = [](const ColunaDoModelo& c) {
        ColunaDoModelo e = c;
        if (c.tipo == 14 || c.tipo == 37) e.tamanho = c.tamanho + 10;
        else if (c.tipo == 7) e.tipo = 8;
        else if (c.tipo == 8 && c.escala > 0 && c.precisao < 9) e.precisao = 9;
        else if (c.tipo == 10) e.tipo = 27;
        // Taking a null where the files' refuse one (but in a key).
        return Declaracao(e);
    };
    const auto mesmo = [](const GatilhoDoModelo&) { return std::vector<std::string>{}; };
    const std::vector<Mutacao> mutacoes = {
        {"temporária, calculada, inativos", true, false, calculada, {},
         [](const GatilhoDoModelo& g) {
             return std::vector<std::string>{"CREATE TRIGGER " + g.nome + " FOR " + g.tabela + " INACTIVE BEFORE INSERT "
                                             "POSITION 0 " + g.fonte};
         },
         [](const IndiceDoModelo& i, const Modelo&) {
             return std::vector<std::string>{Indice(i, i.unico, i.colunas, i.expressao), "ALTER INDEX " + i.nome + " INACTIVE"};
         }},
        {"mais estreita, outro momento, outra unicidade", false, false, estreita, estreita,
         [](const GatilhoDoModelo& g) {
             return std::vector<std::string>{"CREATE TRIGGER " + g.nome + " FOR " + g.tabela + " ACTIVE BEFORE UPDATE "
                                             "POSITION 0 " + g.fonte};
         },
         [](const IndiceDoModelo& i, const Modelo&) {
             return std::vector<std::string>{Indice(i, !i.unico, i.colunas, i.expressao)};
         }},
        {"NOT NULL, outra tabela, outras colunas", false, false, naoNula, naoNula,
         [](const GatilhoDoModelo& g) {
             return std::vector<std::string>{"CREATE TRIGGER " + g.nome + " FOR " + (g.tabela == "CLIENTE" ? "FORNECE" : "CLIENTE") +
                                             " ACTIVE BEFORE INSERT POSITION 0 AS BEGIN END"};
         },
         [](const IndiceDoModelo& i, const Modelo& modelo) {
             // Its columns the other way round, or another column of its table.
             std::string outras;
             if (i.colunas.find(',') != std::string::npos) {
                 const auto virgula = i.colunas.find(',');
                 outras = i.colunas.substr(virgula + 1) + "," + i.colunas.substr(0, virgula);
             } else {
                 for (const auto& c : modelo.nomesDe.at(i.tabela))
                     if (c != i.colunas) {
                         outras = c;
                         break;
                     }
             }
             // A single column: its value as a text.
             if (outras.empty()) return std::vector<std::string>{Indice(i, false, "", "(" + i.colunas + " || '-')")};
             return std::vector<std::string>{Indice(i, false, outras, "")};
         }},
        {"outro tipo", false, false, outroTipo, outroTipo, mesmo, {}},
        {"outra escala, calculada em tabela nova", false, false, outraEscala, calculada, mesmo, {}},
        {"mais larga, aceita nulo", false, true, larga, larga, mesmo, {}},
    };
    for (const Mutacao& mut : mutacoes) {
        SCOPED_TRACE(mut.nome);
        auto banco = mvtest::TestDatabase::Legacy();
        std::vector<std::string> sql, nomeados;
        std::set<std::string> tabelasDaLoja, externas;
        // The tables the files make, as the shop made them: each column one way, or as the files
        // make it; a key as theirs where its columns allow one.
        for (const auto& t : m.tabelas) {
            if (!mut.temporaria && !mut.colunaNova) continue;
            std::string colunas;
            bool mudou = mut.temporaria, chave = true;
            for (const auto& c : m.colunasDe.at(t)) {
                std::string d = mut.colunaNova ? mut.colunaNova(c) : std::string();
                const bool naChave = m.chaveDe.count(t) && std::count(m.chaveDe.at(t).begin(), m.chaveDe.at(t).end(), c.nome);
                if (d.empty()) {
                    d = igual(c);
                } else {
                    mudou = true;
                    if (!mut.passa) nomeados.push_back("coluna " + t + "." + c.nome);
                    if (naChave && (d.find("COMPUTED") != std::string::npos || d.find("BLOB") != std::string::npos ||
                                    (mut.passa && !c.naoNulo)))
                        chave = false;
                }
                if (mut.passa && naChave) d = igual(c).find("NOT NULL") == std::string::npos ? d : d + " NOT NULL";
                colunas += (colunas.empty() ? "" : ", ") + c.nome + " " + d;
            }
            if (!mudou && !mut.passa) continue;
            if (mut.colunaNova && !mut.temporaria) colunas += ", X_DA_LOJA INTEGER";
            // Every third one of them kept in an outside file, where its columns may be (no blob,
            // no key).
            const bool externa = mut.temporaria && tabelasDaLoja.size() % 3 == 2 &&
                                 colunas.find("BLOB") == std::string::npos;
            if (externa) {
                externas.insert(t);
                sql.push_back("CREATE TABLE " + t + " EXTERNAL FILE '" +
                              (fs::path(banco.Path()).parent_path() / (t + ".dat")).string() + "' (" + colunas + ")");
                tabelasDaLoja.insert(t);
                nomeados.push_back("tabela " + t);
                continue;
            }
            if (chave && m.chaveDe.count(t)) {
                std::string k;
                for (const auto& c : m.chaveDe.at(t)) k += (k.empty() ? "" : ", ") + c;
                colunas += ", PRIMARY KEY (" + k + ")";
            }
            sql.push_back(mut.temporaria ? "CREATE GLOBAL TEMPORARY TABLE " + t + " (" + colunas + ") ON COMMIT " +
                                               (tabelasDaLoja.size() % 3 ? "DELETE" : "PRESERVE") + " ROWS"
                                         : "CREATE TABLE " + t + " (" + colunas + ")");
            tabelasDaLoja.insert(t);
            if (mut.temporaria) nomeados.push_back("tabela " + t);
        }
        if (mut.temporaria) {
            EXPECT_GT(externas.size(), 3u);
        }
        // The columns the files add to the tables of before.
        std::map<std::string, std::string> porTabela;
        std::set<std::string> calculadas, ausentes;  // no index can be made over them
        for (const auto& c : m.colunas) {
            const std::string d = mut.coluna(c);
            if (d.empty()) ausentes.insert(c.tabela + "." + c.nome);
            if (d.empty()) continue;
            if (d.find("COMPUTED") != std::string::npos) calculadas.insert(c.tabela + "." + c.nome);
            porTabela[c.tabela] += (porTabela[c.tabela].empty() ? "" : ", ") + ("ADD " + c.nome + " " + d);
            if (!mut.passa) nomeados.push_back("coluna " + c.tabela + "." + c.nome);
        }
        for (const auto& [t, adds] : porTabela) sql.push_back("ALTER TABLE " + t + " " + adds);
        for (const auto& g : m.gatilhos)
            for (const auto& s : mut.gatilho(g)) {
                sql.push_back(s);
                if (s.rfind("CREATE", 0) == 0) nomeados.push_back("gatilho " + g.nome);
            }
        if (mut.indice)
            for (const auto& i : m.indices) {
                if (!m.nomesDe.count(i.tabela) || (m.colunasDe.count(i.tabela) && !tabelasDaLoja.count(i.tabela)) ||
                    externas.count(i.tabela))
                    continue;
                const auto sobre = [&](const std::string& c) {
                    const auto ponto = c.find('.');
                    return c.substr(0, ponto) == i.tabela &&
                           (i.colunas + "," + i.expressao).find(c.substr(ponto + 1)) != std::string::npos;
                };
                if (std::any_of(calculadas.begin(), calculadas.end(), sobre) ||
                    std::any_of(ausentes.begin(), ausentes.end(), sobre))
                    continue;
                for (const auto& s : mut.indice(i, m)) sql.push_back(s);
                nomeados.push_back("índice " + i.nome);
            }
        {
            auto c = banco.Connect();
            // Whoever may read every table is given what the files make.
            c->ExecuteDirect("EXECUTE BLOCK AS DECLARE T VARCHAR(31); BEGIN FOR SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL INTO :T DO "
                             "EXECUTE STATEMENT 'GRANT SELECT ON ' || TRIM(T) || ' TO CAIXA1'; END");
            c->StartTransaction(1);
            for (const auto& s : sql) {
                SCOPED_TRACE(s);
                ASSERT_NO_THROW(c->ExecuteDirect(s));
            }
            c->Commit(1);
            c->Close();
        }
        banco.ReleaseForOtherProcesses();
        std::string saida;
        const int status = Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida);
        const auto linhas = Linhas(saida);
        std::vector<std::string> difere;
        for (const auto& l : linhas)
            if (l.rfind("difere: ", 0) == 0) difere.push_back(l);
        if (mut.passa) {
            EXPECT_EQ(status, 0) << saida.substr(0, 4000);
            EXPECT_TRUE(difere.empty()) << difere.front();
            EXPECT_EQ(UltimaLinha(saida).rfind("o banco de dados está atualizado: ", 0), 0u) << UltimaLinha(saida);
            auto c = banco.Connect();
            for (const auto& t : tabelasDaLoja) EXPECT_EQ(Direitos(*c, t), "CAIXA1 S\n") << t;
            c->Close();
            continue;
        }
        EXPECT_EQ(status, 1) << UltimaLinha(saida);
        EXPECT_EQ(saida.find("o banco de dados está atualizado"), std::string::npos) << UltimaLinha(saida);
        // Each by its own line, or a table's column by its table's.
        int faltam = 0;
        for (const auto& nome : nomeados) {
            const auto ponto = nome.find('.');
            const bool achou = std::any_of(difere.begin(), difere.end(), [&](const std::string& l) {
                if (nome.rfind("coluna ", 0) == 0 && ponto != std::string::npos) {
                    const std::string tabela = nome.substr(7, ponto - 7), coluna = nome.substr(ponto + 1);
                    if (l.rfind("difere: tabela " + tabela + " ", 0) == 0 &&
                        (l.find(": a coluna " + coluna + " ") != std::string::npos ||
                         l.find("; a coluna " + coluna + " ") != std::string::npos))
                        return true;
                }
                return l.rfind("difere: " + nome + " ", 0) == 0;
            });
            // Or changed by the run into the files' (a column a file widens where it is narrower).
            const bool mudou = std::find(linhas.begin(), linhas.end(), "alterado: " + nome) != linhas.end();
            if (!achou && !mudou && ++faltam <= 10) ADD_FAILURE() << "não nomeado: " << nome;
        }
        EXPECT_EQ(faltam, 0) << "de " << nomeados.size();
        auto c = banco.Connect();
        for (const auto& t : tabelasDaLoja)
            EXPECT_EQ(Lista(*c, "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = '" + t +
                                    "' AND RDB$USER <> RDB$GRANTOR"),
                      "0\n") << t;
        c->Close();
    }
}

// A shop's own index with the name of one the upgrade makes, on the customers' code instead of the
// upper-cased name, and another of its indexes on the suppliers: neither passes for the upgrade's.
// Both are named, and the run ends saying last that the database is not up to date, with a status
// that is not success; once the shop renamed them, the next run makes the upgrade's and the customer
// search is served by it.
TEST(MvdbUpgrade, AShopsIndexOfTheSameNameOverOtherColumnsIsNotTheUpgrades) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("CREATE INDEX IX_CLIENTE_NOME_MAIUSC ON CLIENTE (CODCLIENTE)");
        c->ExecuteDirect("CREATE INDEX IX_CLIENTE_NOMEFANTASIA_MAIUSC ON FORNECE COMPUTED BY (UPPER(NOME))");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 1) << saida;
    for (const char* linha :
         {"difere: índice IX_CLIENTE_NOME_MAIUSC já existia na tabela CLIENTE sobre (CODCLIENTE) e não é o que "
          "search.added.sql cria sobre COMPUTED BY (UPPER(NOME)), e a tabela ficou sem ele: dê outro nome ao índice "
          "de CLIENTE e execute mvdb upgrade de novo\n",
          "difere: índice IX_CLIENTE_NOMEFANTASIA_MAIUSC já existia na tabela FORNECE e não é o que search.added.sql "
          "cria em CLIENTE, que ficou sem ele: dê outro nome ao índice de FORNECE e execute mvdb upgrade de novo\n"})
        EXPECT_NE(saida.find(linha), std::string::npos) << linha << saida;
    EXPECT_EQ(UltimaLinha(saida).rfind(
                  "o banco de dados NÃO está atualizado: ficou faltando índice IX_CLIENTE_NOMEFANTASIA_MAIUSC em "
                  "CLIENTE como search.added.sql o cria; índice IX_CLIENTE_NOME_MAIUSC em CLIENTE como "
                  "search.added.sql o cria (",
                  0),
              0u)
        << saida;
    EXPECT_EQ(saida.find("o banco de dados está atualizado"), std::string::npos) << saida;
    {
        auto c = banco.Connect();
        c->ExecuteDirect("DROP INDEX IX_CLIENTE_NOME_MAIUSC");
        c->ExecuteDirect("CREATE INDEX IX_LOJA_CLIENTE_CODIGO ON CLIENTE (CODCLIENTE)");
        c->ExecuteDirect("DROP INDEX IX_CLIENTE_NOMEFANTASIA_MAIUSC");
        c->ExecuteDirect("CREATE INDEX IX_LOJA_FORNECE_MAIUSC ON FORNECE COMPUTED BY (UPPER(NOME))");
        c->Close();
    }
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_EQ(saida, "acrescentado: índice IX_CLIENTE_NOMEFANTASIA_MAIUSC\nacrescentado: índice IX_CLIENTE_NOME_MAIUSC\n"
                     "o banco de dados está atualizado: 2 acréscimos.\n");
    auto c = banco.Connect();
    Query q(*c);
    q.SetSQL("SELECT CODCLIENTE FROM CLIENTE WHERE " + plat::db::CondicaoIniciaCom("NOME", ":PNOME", ":PINICIO"));
    EXPECT_NE(q.Plan().find("IX_CLIENTE_NOME_MAIUSC"), std::string::npos) << q.Plan();
    c->Close();
}

// The last line counts what the run did by what it is: things added, changed and removed, and the
// rights it gave.
TEST(MvdbUpgrade, TheLastLineCountsWhatWasDoneByWhatItIs) {
    auto banco = mvtest::TestDatabase::Legacy();
    {
        auto c = banco.Connect();
        c->ExecuteDirect("CREATE TABLE VELHA (ID INTEGER NOT NULL, TXT VARCHAR(10), CONSTRAINT PK_VELHA PRIMARY KEY (ID))");
        c->ExecuteDirect("GRANT SELECT ON VELHA TO CAIXA1");
        c->Close();
    }
    banco.ReleaseForOtherProcesses();
    const fs::path pasta = fs::path(banco.Path()).parent_path() / "esquema-contagem";
    fs::create_directories(pasta);
    std::ofstream(pasta / "a.added.sql") << "CREATE TABLE NOVA_A (ID INTEGER);\n"
                                            "ALTER TABLE VELHA ALTER TXT TYPE VARCHAR(40);\n"
                                            "ALTER TABLE VELHA DROP CONSTRAINT PK_VELHA;\n";
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", banco.Path(), "--schema-dir", pasta.string()}, saida), 0) << saida;
    EXPECT_EQ(saida, "acrescentado: tabela NOVA_A\nalterado: coluna VELHA.TXT\nretirado: índice PK_VELHA\n"
                     "retirado: restrição PK_VELHA\npermissão: SELECT em NOVA_A para CAIXA1\n"
                     "o banco de dados está atualizado: 1 acréscimo, 1 alteração, 2 retiradas, 1 permissão.\n");
    fs::remove_all(pasta);
}

// An upgrade that finds another at work on the database says so at once, before it waits for it,
// once however long it waits, and then goes on: the other rolled back or committed alike.
TEST(MvdbUpgrade, AnUpgradeThatWaitsForAnotherSaysSoAtOnce) {
    for (bool confirma : {false, true}) {
        SCOPED_TRACE(confirma ? "a outra confirma" : "a outra desfaz");
        mvtest::TestDatabase banco;
        auto outra = banco.Connect();
        auto esta = banco.Connect();
        // The other holds the database's row, as an upgrade at work holds it.
        outra->StartTransaction(1);
        outra->ExecuteDirect("COMMENT ON DATABASE IS NULL");
        std::promise<std::string> avisado;
        auto aviso = avisado.get_future();
        std::ostringstream saida;
        std::string erro;
        std::thread t([&] {
            try {
                mvdb::Upgrade(*esta, MV_SCHEMA_DIR, saida, [&](const std::string& texto) { avisado.set_value(texto); });
            } catch (const std::exception& e) {
                erro = e.what();
            }
        });
        // Told while the other still holds it (a bound only against a run that never tells).
        const bool dito = aviso.wait_for(std::chrono::minutes(5)) == std::future_status::ready;
        if (confirma)
            outra->Commit(1);
        else
            outra->Rollback(1);
        t.join();
        ASSERT_TRUE(dito);
        EXPECT_EQ(aviso.get(), "outra atualização deste banco de dados (mvdb upgrade) está em andamento: aguardando que "
                               "ela termine.");
        EXPECT_EQ(erro, "");
        EXPECT_EQ(saida.str(), "o banco de dados está atualizado: nada a acrescentar.\n");
        outra->Close();
        esta->Close();
    }
}

// The databases mvdb create makes cache pages for a shop's base, not the engine's default; another
// figure is given on the command line.
TEST(MvdbCreate, GivesTheDatabaseAPageCacheForAShopsBase) {
    const fs::path pasta = fs::temp_directory_path() / ("mvtest-criacao-" + std::to_string(::getpid()));
    fs::create_directories(pasta / "esquema");
    std::ofstream(pasta / "esquema" / "a.sql") << "CREATE TABLE A (ID INTEGER);\n";
    const struct {
        std::vector<std::string> opcoes;
        const char* paginas;
    } casos[] = {{{}, "8192\n"}, {{"--page-buffers", "512"}, "512\n"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.paginas);
        const std::string arquivo = (pasta / "loja.fdb").string();
        std::vector<std::string> args = {"create", arquivo, "--replace", "--no-forced-writes", "--schema-dir",
                                         (pasta / "esquema").string()};
        args.insert(args.end(), caso.opcoes.begin(), caso.opcoes.end());
        std::string saida;
        ASSERT_EQ(Mvdb(args, saida), 0) << saida;
        plat::db::TConnectionParams p;
        p.database = arquivo;
        Connection c(p);
        EXPECT_EQ(Lista(c, "SELECT MON$PAGE_BUFFERS FROM MON$DATABASE"), caso.paginas);
        c.Close();
    }
    fs::remove_all(pasta);
}

// A database the engine cannot make (the memory its cache asks for is not there) leaves no file
// behind, and the refusal says in Portuguese what could not be made.
TEST(MvdbCreate, ADatabaseThatCannotBeMadeLeavesNoFile) {
    const fs::path pasta = fs::temp_directory_path() / ("mvtest-semmemoria-" + std::to_string(::getpid()));
    fs::create_directories(pasta / "esquema");
    std::ofstream(pasta / "esquema" / "a.sql") << "CREATE TABLE A (ID INTEGER);\n";
    const std::string arquivo = (pasta / "loja.fdb").string();
    plat::ProcessOptions o;
    o.captureOutput = o.captureError = true;
    o.stdinFromNull = true;
    // The process's address space bounded, and a cache of some 80 GB asked for.
    auto p = plat::StartProcess("/bin/sh",
                                {"-c", "ulimit -v 400000 && exec \"$0\" \"$@\"", MV_MVDB_EXE, "create", arquivo,
                                 "--no-forced-writes", "--page-buffers", "9999999", "--schema-dir",
                                 (pasta / "esquema").string()},
                                o);
    p->WaitFor(-1);
    const std::string saida = plat::Utf8ToCp1252(p->Output() + p->ErrorOutput());
    EXPECT_EQ(p->ExitCode(), 1) << saida;
    EXPECT_NE(saida.find("mvdb: não foi possível criar o banco de dados " + arquivo + ": "), std::string::npos) << saida;
    EXPECT_FALSE(fs::exists(arquivo));
    fs::remove_all(pasta);
}

// On a server: the owner upgrades the database the shop's user works on, and the user goes on
// working, the new tables included; a user that may not change the schema is refused in
// Portuguese, naming what the database lacks, and changes nothing.
class AtualizacaoServidor : public ::testing::Test {
protected:
    void SetUp() override {
        std::string motivo;
        servidor_ = mvtest::ServidorFirebird::Inicia(motivo);
        if (!servidor_) GTEST_SKIP() << motivo;
    }
    std::unique_ptr<mvtest::ServidorFirebird> servidor_;
};

TEST_F(AtualizacaoServidor, TheOwnersUpgradeReachesTheUsersAndAnotherUserIsRefused) {
    const std::string arquivo = servidor_->CopiaModelo("loja.fdb", true);
    std::string saida;
    // The owner reaches the file directly (the test's server has no password for it).
    ASSERT_EQ(Mvdb({"upgrade", arquivo, "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_NE(saida.find("em DATAARQUIVORETORNO para " + servidor_->Usuario() + "\n"), std::string::npos) << saida;
    {
        Connection c(servidor_->Params(arquivo));
        EXPECT_NO_THROW(c.ExecuteDirect("INSERT INTO DATAARQUIVORETORNO (CODBANCO, IDENTIDADE, DATAARQUIVO) "
                                        "VALUES ('0001', 'X', '2025-03-05')"));
        EXPECT_EQ(Lista(c, "SELECT COUNT(*) FROM DATAARQUIVORETORNO"), "1\n");
        EXPECT_EQ(Lista(c, "SELECT COUNT(FORMAPGTOCOBBAN) FROM PARAREC"), "0\n");
        Query numero(c);
        numero.SetSQL("EXECUTE PROCEDURE PGERANUMORD");
        EXPECT_NO_THROW(numero.ExecSQL());
        EXPECT_NO_THROW(Lista(c, "SELECT GEN_ID(G_CREDITO_FORNECEDOR, 1) FROM RDB$DATABASE"));
        c.Close();
    }

    const std::string outro = servidor_->CopiaModelo("outra.fdb", true);
    {
        // A table the shop's user was never given, before the server opens the file.
        plat::db::TConnectionParams dono;
        dono.database = outro;
        Connection c(dono);
        c.ExecuteDirect("REVOKE ALL ON PARAREC FROM " + servidor_->Usuario());
        c.Close();
    }
    EXPECT_EQ(Mvdb({"upgrade", servidor_->Nome(outro), "--user", servidor_->Usuario(), "--schema-dir", MV_SCHEMA_DIR},
                   saida, {{"MV_DB_PASSWORD", servidor_->Senha()}}),
              1);
    EXPECT_NE(saida.find("o usuário " + servidor_->Usuario() + " não pode alterar a estrutura do banco de dados, e a "
                         "atualização precisa criar e alterar tabelas"),
              std::string::npos) << saida;
    // It names what the database lacks, not only the engine's refusal.
    EXPECT_NE(saida.find("(falta no banco de dados: tabela DOCUPAG, tabela PCONTAS_CONTACT, "), std::string::npos)
        << saida;
    EXPECT_NE(saida.find("; accounts.added.sql:7: o usuário não tem permissão para esta operação (mensagem do banco "
                         "de dados: "),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("; execute mvdb upgrade como SYSDBA, o dono do banco."), std::string::npos) << saida;
    EXPECT_NE(saida.find("Nada foi alterado."), std::string::npos) << saida;
    Connection c(servidor_->Params(outro));
    EXPECT_EQ(Lista(c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DATAARQUIVORETORNO'"), "0\n");
    // What the user meets instead, in any program: the table named, and the command.
    try {
        Lista(c, "SELECT * FROM DATAARQUIVORETORNO");
        ADD_FAILURE() << "a tabela que falta foi lida";
    } catch (const plat::db::DbError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("O banco de dados não tem a tabela DATAARQUIVORETORNO, que esta versão do sistema usa: "
                          "execute mvdb upgrade",
                          0),
                  0u)
            << m;
    }
    // A right the user lacks is told the same way.
    try {
        Lista(c, "SELECT * FROM PARAREC");
        ADD_FAILURE() << "a tabela sem permissão foi lida";
    } catch (const plat::db::DbError& e) {
        const std::string m = e.what();
        EXPECT_EQ(m.rfind("O usuário do banco de dados não tem permissão de SELECT na tabela PARAREC: o dono do banco "
                          "deve executar mvdb upgrade",
                          0),
                  0u)
            << m;
    }
    c.Close();
}

// A database that lacks three pieces made by three files (a table, and a column of each of two
// tables): the shop's user is refused naming all three, not only what the first refused step needs,
// and nothing changes.
// A database of the last version, whose shop's user may read and add to the sales' items but not
// change them: the exchange's lock on the sold item is the procedure the upgrade adds, which alone
// holds the right to lock them; the upgrade gives the user its use, and a second upgrade gives nothing.
TEST_F(AtualizacaoServidor, AUserWhoMayNotChangeTheSalesItemsIsGivenTheExchangesLock) {
    const std::string arquivo = servidor_->CopiaModelo("loja.fdb");
    {
        plat::db::TConnectionParams dono;
        dono.database = arquivo;
        Connection c(dono);
        c.ExecuteDirect("DROP PROCEDURE SP_TRAVA_ITEM_TROCA");
        c.ExecuteDirect("REVOKE UPDATE ON PEDIDOI FROM " + servidor_->Usuario());
        c.Close();
    }
    std::string saida;
    ASSERT_EQ(Mvdb({"upgrade", arquivo, "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_NE(saida.find("SP_TRAVA_ITEM_TROCA"), std::string::npos) << saida;
    EXPECT_NE(saida.find("permissão: EXECUTE em SP_TRAVA_ITEM_TROCA para " + servidor_->Usuario()), std::string::npos)
        << saida;
    {
        Connection c(servidor_->Params(arquivo));
        c.StartTransaction(1);
        Query propria(c);
        propria.SetSQL("SELECT CODPROD FROM PEDIDOI WITH LOCK");
        EXPECT_THROW(propria.Open(), plat::db::DbError);
        Query trava(c);
        trava.SetSQL("EXECUTE PROCEDURE SP_TRAVA_ITEM_TROCA('01', '55', '00000040', '000001', '0000')");
        EXPECT_NO_THROW(trava.ExecSQL());
        c.Rollback(1);
        c.Close();
    }
    ASSERT_EQ(Mvdb({"upgrade", arquivo, "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
    EXPECT_EQ(saida, "o banco de dados está atualizado: nada a acrescentar.\n");
}

TEST_F(AtualizacaoServidor, TheUsersRefusalNamesEveryPieceMissing) {
    const std::string arquivo = servidor_->CopiaModelo("tres.fdb");
    {
        plat::db::TConnectionParams dono;
        dono.database = arquivo;
        Connection c(dono);
        c.ExecuteDirect("DROP TABLE DATAARQUIVORETORNO");
        c.ExecuteDirect("ALTER TABLE PEDIDOI DROP PRECOESPECIAL");
        c.ExecuteDirect("ALTER TABLE COMPLNFE DROP SISCOMEX");
        c.Close();
    }
    std::string saida;
    EXPECT_EQ(Mvdb({"upgrade", servidor_->Nome(arquivo), "--user", servidor_->Usuario(), "--schema-dir", MV_SCHEMA_DIR},
                   saida, {{"MV_DB_PASSWORD", servidor_->Senha()}}),
              1);
    EXPECT_NE(saida.find("(falta no banco de dados: coluna PEDIDOI.PRECOESPECIAL, coluna COMPLNFE.SISCOMEX, tabela "
                         "DATAARQUIVORETORNO; dav-orders.added.sql:"),
              std::string::npos)
        << saida;
    EXPECT_NE(saida.find("Nada foi alterado."), std::string::npos) << saida;
    Connection c(servidor_->Params(arquivo));
    EXPECT_EQ(Lista(c, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DATAARQUIVORETORNO'"), "0\n");
    c.Close();
}

// The shop's own user (every table, procedure, generator and exception given, not the owner) and a
// user given nothing, who still reads the catalogue: on a database up to date the upgrade adds
// nothing and ends well for both, since no step already done runs again.
TEST_F(AtualizacaoServidor, AnUpToDateDatabaseUpgradesForAnyUserWhoReadsIt) {
    for (bool semDireitos : {false, true}) {
        SCOPED_TRACE(semDireitos ? "usuário sem direito algum" : "usuário da loja");
        const std::string arquivo = servidor_->CopiaModelo(semDireitos ? "nenhum.fdb" : "atual.fdb");
        if (semDireitos) {
            plat::db::TConnectionParams dono;
            dono.database = arquivo;
            Connection c(dono);
            c.ExecuteDirect("EXECUTE BLOCK AS DECLARE N VARCHAR(63); DECLARE T INTEGER; BEGIN "
                            "FOR SELECT DISTINCT TRIM(RDB$RELATION_NAME), RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES "
                            "WHERE RDB$USER = '" + servidor_->Usuario() + "' INTO :N, :T DO "
                            "EXECUTE STATEMENT 'REVOKE ' || DECODE(T, 0, 'ALL ON ', 5, 'EXECUTE ON PROCEDURE ', "
                            "14, 'USAGE ON GENERATOR ', 7, 'USAGE ON EXCEPTION ') || N || ' FROM " +
                            servidor_->Usuario() + "'; END");
            EXPECT_EQ(Lista(c, "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = '" + servidor_->Usuario() + "'"),
                      "0\n");
            c.Close();
        }
        std::string saida;
        // The owner's upgrade, on the file directly (the test's server has no password for it).
        ASSERT_EQ(Mvdb({"upgrade", arquivo, "--schema-dir", MV_SCHEMA_DIR}, saida), 0) << saida;
        EXPECT_EQ(saida, "o banco de dados está atualizado: nada a acrescentar.\n");
        EXPECT_EQ(Mvdb({"upgrade", servidor_->Nome(arquivo), "--user", servidor_->Usuario(), "--schema-dir",
                        MV_SCHEMA_DIR},
                       saida, {{"MV_DB_PASSWORD", servidor_->Senha()}}),
                  0)
            << saida;
        EXPECT_EQ(saida, "o banco de dados está atualizado: nada a acrescentar.\n");
    }
}
