/*
 * Checks the rules around registered cities: where a city is in use, how its code is assigned, how
 * municipalities are searched, and how a spreadsheet of them is imported. Each Cidades test works
 * on a database of its own, inserts the rows it needs by SQL, calls the functions directly without
 * any window, and reads the outcome back from the tables or from the recorded messages. Import
 * sheets are built in memory and parsed back, so the expected rows stand beside the test. The last
 * test needs no database and covers the text form of a list of product groups.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"
#include "backoffice/registration/cidades.h"
#include "backoffice/registration/planilhaxls.h"
#include "backoffice/registration/usos.h"

namespace {

class Cidades : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Declared after db because it is opened from it. Members are destroyed in reverse order, so
    // the connection closes before its database goes away.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    int Conta(const std::string& sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(Cidades, UsageListsEveryKindJoinedByACommaAndRenamesTouchOneState) {
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00001', 'PALMAS', 'TO')");
    // An empty answer means that nothing uses the city.
    EXPECT_EQ(cidades::FCidadeLiberada(*con, "00001"), "");
    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CODCIDADE) VALUES ('0001', 'ANA', '00001')");
    Exec("INSERT INTO TRANSPT (CODTRANSPT, NOME, CODCIDADE) VALUES ('0001', 'TR', '00001')");
    EXPECT_EQ(cidades::FCidadeLiberada(*con, "00001"), "vendedor(es),transportadora(s)");
    // Inserted last but listed first: the order of the kinds is fixed and does not follow the
    // inserts. The customer refers to the city through CODCIDADEENT.
    Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODCIDADEENT) VALUES ('00000001', 'C', '00001')");
    EXPECT_EQ(cidades::FCidadeLiberada(*con, "00001"), "cliente(s),vendedor(es),transportadora(s)");

    Exec("INSERT INTO CEP (CEP, CIDADE, UF) VALUES ('77000000', 'PALMAS', 'TO')");
    // A city of the same name in another state; it shows that the rename filters by state as well
    // as by name.
    Exec("INSERT INTO CEP (CEP, CIDADE, UF) VALUES ('85555000', 'PALMAS', 'PR')");
    EXPECT_TRUE(cidades::FCidadeNoCep(*con, "PALMAS", "TO"));
    cidades::PAtualizaCep(*con, "PALMAS", "PALMAS DO TO", "TO");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CEP WHERE CIDADE = 'PALMAS DO TO' AND UF = 'TO'"), 1);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CEP WHERE CIDADE = 'PALMAS' AND UF = 'PR'"), 1);
}

TEST_F(Cidades, NextCodeSiafiSwitchAndStates) {
    EXPECT_EQ(cidades::ProximoCodigo(*con), "00001");
    Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00123', 'X', 'SP')");
    // The next code follows the highest one, 123 + 1 padded to five digits; the free codes below
    // 00123 are not used.
    EXPECT_EQ(cidades::ProximoCodigo(*con), "00124");
    struct {
        const char* tipo;
        const char* pref;
        bool usa;
    } casos[] = {{"2", "3", true}, {"1", "3", true}, {"2", "1", false}, {"3", "3", false}};
    // Without a PARANFSE row for the company the answer is false. In the cases, PREFEITURA must be
    // 3 and TIPOAMBIENTE 1 or 2; changing either to another value turns it off.
    EXPECT_FALSE(cidades::FUsaCodigoSiafi(*con, "001"));
    for (const auto& c : casos) {
        // Leaves one row per case, so no earlier setting can decide the result.
        Exec("DELETE FROM PARANFSE");
        Exec(std::string("INSERT INTO PARANFSE (CODEMPRESA, TIPOAMBIENTE, PREFEITURA) VALUES ('001', '") + c.tipo + "', '" +
             c.pref + "')");
        EXPECT_EQ(cidades::FUsaCodigoSiafi(*con, "001"), c.usa) << c.tipo << c.pref;
    }
    EXPECT_EQ(cidades::SiglaIbge("11"), "RO");
    EXPECT_EQ(cidades::SiglaIbge("53"), "DF");
    // 34 is not the code of any state, which gives an empty abbreviation instead of an error.
    EXPECT_EQ(cidades::SiglaIbge("34"), "");
}

TEST_F(Cidades, MunicipalitySearchBindsItsFiltersAsPrefixes) {
    Exec("INSERT INTO MUNICIPIOS (CODMUNICIPIO, CIDADE, ESTADO) VALUES ('2207009', 'OLHO D''ÁGUA DO PIAUÍ', 'PI')");
    Exec("INSERT INTO MUNICIPIOS (CODMUNICIPIO, CIDADE, ESTADO) VALUES ('3550308', 'SAO PAULO', 'SP')");
    Exec("INSERT INTO MUNICIPIOS (CODMUNICIPIO, CIDADE, ESTADO) VALUES ('2111300', 'SAO LUIS', 'MA')");
    // An empty filter does not restrict, and those filled in must all match, from the start of the
    // column: "35" finds 3550308. A quote is plain text, so "OLHO D'" finds its city, while the
    // text with OR finds nothing; pasted into the SQL it would have matched every row.
    struct {
        std::string cod, cidade, uf;
        std::vector<std::string> esperado;
    } casos[] = {
        {"", "OLHO D'", "", {"2207009"}},
        {"", "SAO", "", {"2111300", "3550308"}},  // by name
        {"", "SAO", "SP", {"3550308"}},
        {"35", "", "", {"3550308"}},
        {"", "X' OR '1'='1", "", {}},
        // Longer than the columns: nothing found, never the engine's truncation.
        {std::string(60, '3'), "", "", {}},
        {"", std::string(300, 'S'), "", {}},
        {"", "", std::string(1000, 'S'), {}},
        {"35", "SAO", std::string(60, 'S'), {}},
    };
    for (const auto& c : casos) {
        plat::db::Query q(*con);
        cidades::PreparaPesquisaMunicipio(q, c.cod, c.cidade, c.uf);
        std::vector<std::string> achados;
        for (q.Open(); !q.Eof(); q.Next()) achados.push_back(q.Fields(0).AsString());
        // The order counts too: SAO LUIS precedes SAO PAULO by name, so 2111300 comes first.
        EXPECT_EQ(achados, c.esperado) << c.cidade;
    }
}

// Puts the header that the import demands above the data rows. The argument is taken by value, so
// the insertion changes only this copy.
std::vector<std::vector<std::string>> ComCabecalho(std::vector<std::vector<std::string>> linhas) {
    linhas.insert(linhas.begin(), {"CoMunicipio", "NoMunicipio", "CoCep"});
    return linhas;
}

TEST_F(Cidades, ImportWritesCitiesWithNewCodesAndMunicipalities) {
    // A two-digit code opens a state and the seven-digit rows after it belong to that state.
    // BRASILIA, below 53, is therefore stored under DF, and as the third municipality it gets city
    // code 00003. The postal code cell may be missing.
    const TPlanilhaXls p = TPlanilhaXls::DeBytes(EscrevePlanilhaXls(
        ComCabecalho({{"11", "RONDONIA"}, {"1100015", "ALTA FLORESTA D'OESTE", "76954000"}, {"1100023", "ARIQUEMES"},
               {"53", "DISTRITO FEDERAL"}, {"5300108", "BRASILIA"}})));
    EXPECT_EQ(cidades::ImportaPlanilha(*con, p, {}), cidades::TResultadoImportacao::Concluida);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES WHERE CODCIDADE IN ('00001', '00002', '00003')"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MUNICIPIOS"), 3);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES WHERE CODCIDADE = '00003' AND ESTADO = 'DF' AND CODMUNICIPIO = "
                    "'5300108'"),
              1);
    // The import must close the transaction it works in, or later statements on this connection
    // would run inside it.
    EXPECT_FALSE(con->InTransaction());
    // The same list again skips every municipality already there.
    EXPECT_EQ(cidades::ImportaPlanilha(*con, p, {}), cidades::TResultadoImportacao::Concluida);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES"), 3);
}

TEST_F(Cidades, ImportRefusalsAndTheQuestionForAnOddCode) {
    // One wrong column title is enough to refuse the sheet.
    const TPlanilhaXls ruim = TPlanilhaXls::DeBytes(EscrevePlanilhaXls({{"Codigo", "NoMunicipio", "CoCep"}}));
    EXPECT_EQ(cidades::ImportaPlanilha(*con, ruim, {}), cidades::TResultadoImportacao::CabecalhoInvalido);
    EXPECT_EQ(msgs->shown.back().text, "O cabeçalho do arquivo não coincide com o formato padrão.");
    EXPECT_EQ(cidades::PImportaMunicipios(*con, "/tmp/lista.XLS", {}), cidades::TResultadoImportacao::CaminhoInvalido);
    EXPECT_EQ(msgs->shown.back().text, "O caminho informado não contém um arquivo válido.");

    // The six-digit 110002 stands between two good rows. By the time it is reached, 1100015 has
    // been accepted, so the refusal has something to undo.
    const TPlanilhaXls p = TPlanilhaXls::DeBytes(
        EscrevePlanilhaXls(ComCabecalho({{"11", "RONDONIA"}, {"1100015", "ALTA"}, {"110002", "SEIS"}, {"1100023", "ARI"}})));
    std::vector<std::string> perguntas;
    cidades::TImportacao nao;
    // Stands in for the question to the user. False stops the import, and the rows before the odd
    // one are given up too.
    nao.confirma = [&](const std::string& t) {
        perguntas.push_back(t);
        return false;
    };
    EXPECT_EQ(cidades::ImportaPlanilha(*con, p, nao), cidades::TResultadoImportacao::Interrompida);
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas[0], "Erro na importação do código 110002.\rEste registro não será importado porque o padrão "
                            "São \r7 Dígitos Para O Código Do Município.\rVocê Deseja Continuar?");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM CIDADES"), 0);  // rolled back
    cidades::TImportacao sim;
    // With yes, only the odd row is skipped: 1100015 and 1100023 are stored, hence the 2.
    sim.confirma = [](const std::string&) { return true; };
    EXPECT_EQ(cidades::ImportaPlanilha(*con, p, sim), cidades::TResultadoImportacao::Concluida);
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM MUNICIPIOS"), 2);
}

TEST(GruposProduto, TickingAndUntickingKeepTheOrder) {
    auto g = cadastros::GruposDoTexto("01/05");
    // A group not in the list goes to the end, giving 01/05/03; ticking one that is there removes
    // it, giving 05/03. The list is never sorted into 03/05.
    cadastros::AlternaGrupo(g, "03");
    cadastros::AlternaGrupo(g, "01");
    EXPECT_EQ(cadastros::TextoDosGrupos(g), "05/03");
    EXPECT_EQ(cadastros::TextoDosGrupos(cadastros::GruposDoTexto("")), "");
    EXPECT_EQ(cadastros::TextoDosGrupos(cadastros::GruposDoTexto("99")), "99");
}

} // namespace
