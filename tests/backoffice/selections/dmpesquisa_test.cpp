/*
 * Checks the label layouts: how their SELECT is built, parsed and validated, and how a data module
 * serves layouts and field settings. MontaComandoCliFor writes the command, which is stored as
 * text with the layout, and ComandoEtiquetaValido later accepts only that written form. Inside the
 * module, carregaCamposEtiqueta must run before the getters, which look a field up by its name
 * without the table and fall back to defaults. The closing test runs a command for one record.
 */
#include <gtest/gtest.h>

#include "platform/db/db.h"
#include "support/testdb.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/selections/dmpesquisa.h"

namespace {

TEST(ComandoCliFor, BuiltCharacterForCharacter) {
    EXPECT_EQ(MontaComandoCliFor({"CLIENTE.NOME", "CIDADES.CIDADE"}, "C"),
              " SELECT CLIENTE.NOME,CIDADES.CIDADE FROM CLIENTE LEFT OUTER JOIN CIDADES ON (CLIENTE.CODCIDADE = "
              "CIDADES.CODCIDADE) ");
    EXPECT_EQ(MontaComandoCliFor({"FORNECE.NOME", "FORNECE.CEP"}, "F"), " SELECT FORNECE.NOME,FORNECE.CEP FROM FORNECE");
    // CLIENTE stays the base table even when no field names it, and the contacts join hangs on it.
    // The two blanks before that join are the end of the first join and the start of the second.
    EXPECT_EQ(MontaComandoCliFor({"CLIENTECONTATOS.NOME", "CIDADES.CIDADE"}, "C"),
              " SELECT CLIENTECONTATOS.NOME,CIDADES.CIDADE FROM CLIENTE LEFT OUTER JOIN CIDADES ON (CLIENTE.CODCIDADE = "
              "CIDADES.CODCIDADE)  LEFT OUTER JOIN CLIENTECONTATOS ON (CLIENTECONTATOS.CODCLIENTE = CLIENTE.CODCLIENTE) ");
}

TEST(ComandoCliFor, ReadBackAsTheScreenAndThePrintersDo) {
    const std::string c = MontaComandoCliFor({"CLIENTE.NOME", "CIDADES.CIDADE", "CLIENTE.CEP"}, "C");
    EXPECT_EQ(CamposDoComandoCliFor(c), (std::vector<std::string>{"CLIENTE.NOME", "CIDADES.CIDADE", "CLIENTE.CEP"}));
    EXPECT_EQ(NomesCamposComando(c), (std::vector<std::string>{"NOME", "CIDADE", "CEP"}));
    EXPECT_TRUE(CamposDoComandoCliFor("").empty());
    EXPECT_EQ(ComandoEtiquetaDoRegistro(" SELECT FORNECE.NOME FROM FORNECE", "F"),
              " SELECT FORNECE.NOME FROM FORNECE WHERE FORNECE.CODFORNEC = :PCODIGO");
}

class ComComando : public ::testing::Test {
protected:
    // db comes before con, so the connection is opened on a finished database and closed before it
    // goes.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
};

TEST_F(ComComando, OnlyTheWrittenFormOfKnownColumnsIsValid) {
    struct Caso {
        std::string comando, tabela;
        bool valido;
    };
    const std::string cli = MontaComandoCliFor({"CLIENTE.NOME", "CIDADES.CIDADE", "CLIENTECONTATOS.EMAIL"}, "C");
    const std::string forn = MontaComandoCliFor({"FORNECE.NOME", "FORNECE.CEP"}, "F");
    // The refused texts either depart from what MontaComandoCliFor writes, even in letter case or
    // an extra join, or reach outside their kind. NAOEXISTE is well formed and fails only because
    // the database has no such column, which is why the check needs the connection.
    const std::vector<Caso> casos = {
        {cli, "C", true},
        {forn, "F", true},
        {cli, "F", false},  // contacts and CLIENTE are not supplier tables
        {forn, "C", false},
        {forn + " WHERE 1=1", "F", false},
        {forn + "; DELETE FROM FORNECE", "F", false},
        {" SELECT FORNECE.NOME FROM FORNECE UNION SELECT USUARIO.SENHA FROM USUARIO", "F", false},
        {" SELECT FORNECE.NAOEXISTE FROM FORNECE", "F", false},
        {" SELECT FORNECE.NOME,(SELECT 1 FROM RDB$DATABASE) FROM FORNECE", "F", false},
        {" select FORNECE.NOME from FORNECE", "F", false},
        {" SELECT FORNECE.NOME FROM FORNECE LEFT OUTER JOIN CIDADES ON (FORNECE.CODCIDADE = CIDADES.CODCIDADE) ", "F",
         false},  // a join no field needs
        {"", "F", false},
        {forn, "P", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ComandoEtiquetaValido(*con, c.comando, c.tabela), c.valido) << c.comando;
}

class DMPesquisa : public ComComando {
protected:
    // Built before SetUp stores the layouts, so the module must read them when asked and not when
    // constructed.
    std::unique_ptr<TFDMPesquisa> dm = std::make_unique<TFDMPesquisa>(con.get());

    void SetUp() override {
        etiquetas::TConfigEtiqueta c;
        c.codEtiq = "007";
        c.nome = "FORN";
        c.tabela = "F";
        c.comando = MontaComandoCliFor({"FORNECE.NOME", "FORNECE.CEP", "CIDADES.CIDADE", "FORNECE.LIMITE"}, "F");
        etiquetas::IncluiConfigEtiqueta(*con, c);
        c.codEtiq = "002";
        c.nome = "CLI";
        c.tabela = "C";
        c.comando = MontaComandoCliFor({"CLIENTE.NOME", "CIDADES.CIDADE"}, "C");
        etiquetas::IncluiConfigEtiqueta(*con, c);
        // Settings are matched by the part after the dot, so these four serve CEP, LIMITE and
        // NOME.
        Campo("007", "FORNECE.CEP", "##.###-###", "C", 12, 0.6, true, "CEP: ");
        Campo("007", "FORNECE.LIMITE", "###,##0.00", "", 0, 1.5, false, "");
        Campo("007", "CIDADES.NOME", "", "D", 9, 0, false, "Cid.");
        Campo("007", "FORNECE.NOME", "", "D", 8, 0, false, "Razão");  // a second "NOME": the first wins
    }
    void Campo(const char* cod, const char* campo, const char* masc, const char* alin, int fonte, double esp, bool nao,
               const char* rotulo) {
        etiquetas::TCampoEtiqueta c;
        c.codEtiq = cod;
        c.campo = campo;
        c.mascara = masc;
        c.alinhamento = alin;
        c.tamanhoFonte = fonte;
        c.espSuperior = esp;
        c.naoQuebraLinha = nao;
        c.rotulo = rotulo;
        etiquetas::GravaCampoEtiqueta(*con, c);
    }
};

TEST_F(DMPesquisa, TheOneInstanceIsKnownWhileItLives) {
    EXPECT_EQ(FDMPesquisa, dm.get());
    dm.reset();
    EXPECT_EQ(FDMPesquisa, nullptr);
}

TEST_F(DMPesquisa, LayoutsExistByPaddedCodeAndKind) {
    // 7 is padded to 007, and the kind must match as well: 007 is a supplier layout.
    EXPECT_TRUE(dm->existeEtiqueta("7", "F"));
    EXPECT_TRUE(dm->existeEtiqueta("007", "F"));
    EXPECT_FALSE(dm->existeEtiqueta("7", "C"));
    EXPECT_FALSE(dm->existeEtiqueta("8", "F"));
    dm->AbreConfigEtiqueta("F");
    ASSERT_EQ(dm->cdsConfigEtiqueta.RecordCount(), 1);
    EXPECT_EQ(dm->cdsConfigEtiqueta.FieldByName("NOME").AsString(), "FORN");
}

TEST_F(DMPesquisa, CountingFieldsLeavesTheLayoutRowOpen) {
    // The count comes from the fields of the stored command, not from the settings: 002 has no
    // settings and still gives 2.
    EXPECT_EQ(dm->contaCamposEtiqueta("002", "C"), 2);
    EXPECT_EQ(dm->ConfigEtiquetaPesq.FieldByName("NOME").AsString(), "CLI");
    EXPECT_EQ(dm->contaCamposEtiqueta("007", "F"), 4);
    EXPECT_EQ(dm->ConfigEtiquetaPesq.FieldByName("CODETIQ").AsString(), "007");
    EXPECT_EQ(dm->contaCamposEtiqueta("009", "F"), 0);
}

TEST_F(DMPesquisa, FieldSettingsByName) {
    dm->carregaCamposEtiqueta("007");
    EXPECT_EQ(dm->cdsCamposEtiqueta.RecordCount(), 4);
    EXPECT_EQ(dm->formataCampo("CEP", "12345678"), "12.345-678");
    // Digits fill this mask from the left and unfilled places get asterisks. The mask of LIMITE is
    // numeric instead, and its result uses Brazilian separators.
    EXPECT_EQ(dm->formataCampo("CEP", "123"), "12.3**-***");
    EXPECT_EQ(dm->formataCampo("LIMITE", "1234,5"), "1.234,50");
    EXPECT_EQ(dm->formataCampo("SEMCONFIG", "1234,5"), "1234,5");
    EXPECT_EQ(dm->formataCampo("NOME", "ACME"), "ACME");
    EXPECT_EQ(dm->getRotulo("CEP"), "CEP: ");
    EXPECT_EQ(dm->getRotulo("NOME"), "Cid.");
    EXPECT_EQ(dm->getRotulo("FANTASIA"), "");
    // The answer is the reverse of the stored flag: CEP was saved with true and LIMITE with false.
    // A field without settings answers true.
    EXPECT_FALSE(dm->getNaoQuebraLinha("CEP"));
    EXPECT_TRUE(dm->getNaoQuebraLinha("LIMITE"));
    EXPECT_TRUE(dm->getNaoQuebraLinha("FANTASIA"));
    EXPECT_EQ(dm->getTamanhoFonte("CEP"), 12);
    EXPECT_EQ(dm->getTamanhoFonte("FANTASIA"), 0);
    EXPECT_EQ(dm->getAlinhamento("CEP"), "C");
    EXPECT_EQ(dm->getAlinhamento("LIMITE"), "E");
    EXPECT_EQ(dm->getAlinhamento("FANTASIA"), "E");
    // 0.6 is rounded to 1, not cut to 0.
    EXPECT_EQ(dm->getEspSuperior("CEP"), 1);
    EXPECT_EQ(dm->getEspSuperior("LIMITE"), 2);  // half to even
    EXPECT_EQ(dm->getEspSuperior("FANTASIA"), 0);

    // Loading another layout replaces the settings: 002 has none, so the CEP mask of 007 no longer
    // applies.
    dm->carregaCamposEtiqueta("002");
    EXPECT_EQ(dm->cdsCamposEtiqueta.RecordCount(), 0);
    EXPECT_EQ(dm->formataCampo("CEP", "12345678"), "12345678");
}

} // namespace

namespace {

TEST_F(ComComando, ARecordIsReadThroughAValidCommandOnly) {
    con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('0000001', 'CURITIBA')");
    con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE) VALUES ('000001', 'ACME', '0000001')");
    con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE) VALUES ('000002', 'O''HARA', '0000001')");
    const std::string c = MontaComandoCliFor({"FORNECE.NOME", "CIDADES.CIDADE"}, "F");
    plat::db::Query q(*con);
    // The supplier code becomes the WHERE condition, so only one of the two suppliers comes back.
    ASSERT_TRUE(AbreComandoEtiquetaDoRegistro(q, *con, c, "F", "000002"));
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "O'HARA");
    EXPECT_EQ(q.Fields(1).AsString(), "CURITIBA");
    q.Next();
    EXPECT_TRUE(q.Eof());
    // Closing also ends the transaction, which the next check confirms.
    FechaComandoEtiquetaDoRegistro(q, *con);
    EXPECT_FALSE(con->InTransaction());
    // The command already ends in a blank, so the added text would be good SQL; it is refused for
    // its form, and the query is not opened.
    EXPECT_FALSE(AbreComandoEtiquetaDoRegistro(q, *con, c + "WHERE 1=1", "F", "000001"));
    EXPECT_FALSE(q.Active());
}

} // namespace
