/*
 * Checks how an NF-e status code or schema error becomes the text shown to the user, and how the
 * complementary row of an invoice is read. Messages come from the MENSAGENSNFE catalogue, with the
 * reason given by the caller as the fallback. For some codes the invoice is consulted too: its
 * items in the database for 806, or its signed XML on disk when the reason quotes an item number.
 * The fixtures therefore build on each other, the first giving a database and the second adding
 * the folder and the global connection. The last tests compare a current database with a legacy
 * one.
 */
#include "nfe/engine/mensagemnfe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/conexao.h"
#include "nfe/engine/complnfe.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "support/testdb.h"

namespace {

class MensagemnfeTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Declared after db so that it is destroyed first: the connection closes before the database
    // it belongs to goes away.
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    // The values are bound as parameters, so accents and quotes in the texts need no escaping.
    // DESCRICAO_REGRA holds the rule and MENSAGEMAMIGAVEL the friendly text, which may be blank.
    void Insere(int id, const std::string& codigo, const std::string& regra, const std::string& amigavel) {
        plat::db::Query q(*cn);
        q.SetSQL("INSERT INTO MENSAGENSNFE (ID, CODIGO, TIPO, DESCRICAO_REGRA, MENSAGEMAMIGAVEL) "
                 "VALUES (:ID, :C, 'R', :D, :M)");
        q.ParamByName("ID").AsInteger(id);
        q.ParamByName("C").AsString(codigo);
        q.ParamByName("D").AsString(regra);
        q.ParamByName("M").AsString(amigavel);
        q.ExecSQL();
    }
};

TEST_F(MensagemnfeTest, CatalogueTextOrTheMotive) {
    Insere(1, "135", "Evento registrado", "Cancelamento homologado.");
    Insere(2, "217", "NF-e inexistente", "");
    Insere(3, "12345678901234567890", "Regra longa", "Texto longo");
    TMensagemnfeDao dao(*cn);
    // The friendly text of the catalogue wins over the reason that came with the code.
    EXPECT_EQ(dao.RetornaMensagem("135", "Evento registrado e vinculado"), "Status: 135 - Cancelamento homologado.");
    // With the third argument true the rule is put before the friendly text; the reason "x" is
    // still ignored.
    EXPECT_EQ(dao.RetornaMensagem("135", "x", true), "Status: 135 - Evento registrado Cancelamento homologado.");
    // A row with a blank friendly text falls back on its rule, not on the reason.
    EXPECT_EQ(dao.RetornaMensagem("217", "Rejeição"), "Status: 217 - NF-e inexistente");
    // No row for the code, so the reason itself is shown.
    EXPECT_EQ(dao.RetornaMensagem("999", "Motivo da Sefaz"), "Status: 999 - Motivo da Sefaz");
    // Looked up by the first 20 characters, shown whole.
    EXPECT_EQ(dao.RetornaMensagem("12345678901234567890XY", "m"), "Status: 12345678901234567890XY - Texto longo");
    // 806 without series, company and number takes the catalogue path.
    EXPECT_EQ(dao.RetornaMensagem("806", "Operação com ICMS-ST sem CEST"),
              "Status: 806 - Operação com ICMS-ST sem CEST");
}

TEST_F(MensagemnfeTest, BuscarAlwaysGivesAnEntry) {
    Insere(7, "cProd", "Código do produto", "Informe o código.");
    auto dao = TMensagemnfeDao::Create(*cn);
    auto e = dao->buscar("cProd");
    EXPECT_EQ(e->Id, 7);
    EXPECT_EQ(e->Descricao_Regra, "Código do produto");
    // An unknown code gives an empty entry with Id 0 and not a null pointer, so callers must test
    // the Id or the code to know whether it was found.
    auto vazio = dao->buscar("nada");
    ASSERT_TRUE(vazio);
    EXPECT_EQ(vazio->Id, 0);
    EXPECT_EQ(vazio->Codigo, "");
}

class MensagemNotaTest : public MensagemnfeTest {
protected:
    // The process id and the test name keep test runs going on at the same time out of each
    // other's folder.
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("mvnfemsg" + std::to_string(::getpid()) +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::create_directories(pasta);
        // Hands over a raw pointer; the fixture still owns the connection. RetornaProdutoItem, for
        // one, receives no connection from its caller.
        TConexao::getInstancia().setConexao(cn.get());
        // DIRETORIOXML is how the signed file is found: it must point to the folder Assinada
        // writes to.
        cn->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, CODREGTRIBUT, DIRETORIOXML) VALUES ('01', '3', '" +
                          pasta.string() + "')");
    }
    void TearDown() override {
        // Cleared while cn is still alive, so the singleton is not left with a pointer to a
        // destroyed connection.
        TConexao::ResetInstance();
        std::filesystem::remove_all(pasta);
    }
    // Adds a product and its line on invoice 15 series 1. The tax code in cst and the CEST
    // together decide whether the product is listed: "060" with a blank CEST is, "000" is not.
    void Item(const std::string& codprod, const std::string& cst, const std::string& cest) {
        cn->ExecuteDirect("INSERT INTO PRODUTO (CODPROD, CODCEST) VALUES ('" + codprod + "', '" + cest + "')");
        cn->ExecuteDirect("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODTRIBUT) VALUES ('01', '15', '1', '" +
                          codprod + "', '" + cst + "')");
    }
    // The product codes differ from the item numbers (item 3 is product 001), so an answer that
    // merely echoed the number would not pass.
    void Assinada(const std::string& numero) {
        plat::WriteFileBytes((pasta / ("NFE_ASSINADA" + numero + ".XML")).string(),
                             "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\"><ide/>"
                             "<det nItem=\"1\"><prod><cProd>007</cProd><xProd>LAPIS</xProd></prod></det>"
                             "<det nItem=\"2\"><prod><cProd>008</cProd><xProd>BORRACHA</xProd></prod></det>"
                             "<det nItem=\"3\"><prod><cProd>001</cProd><xProd>CANETA</xProd></prod></det>"
                             "<total/></infNFe></NFe>");
    }
};

// 23 products without CEST give lines of 11, 11 and 1, which covers two breaks and a last line
// that is not full.
TEST_F(MensagemNotaTest, Rejection806ListsTheProductsWithoutCestElevenToALine) {
    for (int i = 1; i <= 23; ++i) {
        char cod[8];
        std::snprintf(cod, sizeof cod, "P%02d", i);
        Item(cod, "060", "");
    }
    Item("COM", "060", "2800100");  // has its CEST
    Item("SEM", "000", "");         // needs none
    const std::string texto = TMensagemnfeDao(*cn).RetornaMensagem("806", "Rejeição: sem CEST", false, "15", "01", "1");
    const std::string inicio = "Status: 806 - Rejeição: sem CEST\rCódigo dos produtos sem o código CEST:\r";
    // rfind with position 0 is a "starts with" test. It is fatal because the substr below counts
    // on this prefix being there.
    ASSERT_EQ(texto.rfind(inicio, 0), 0u) << texto;
    const std::string resto = texto.substr(inicio.size());
    // Line breaks inside the list are a single \r, so the first double one marks its end.
    const std::string lista = resto.substr(0, resto.find("\r\r"));
    // The comma stays at the end of a full line, before the break, and the last product has none.
    EXPECT_EQ(lista, "P01,P02,P03,P04,P05,P06,P07,P08,P09,P10,P11,\rP12,P13,P14,P15,P16,P17,P18,P19,P20,P21,P22,\rP23");
    EXPECT_EQ(resto.substr(lista.size()),
              "\r\rPara informar o código CEST no produto acesse \"Cadastro de Produtos => Dados Tributários => "
              "ICMS/IPI\" ou \rutilize a atualização de dados dos produtos em \"Cadastros => Produtos => Atualiza "
              "Dados de Produtos\".");
}

TEST_F(MensagemNotaTest, Rejection806WithEveryCestIsTheMotive) {
    Item("COM", "060", "2800100");
    EXPECT_EQ(TMensagemnfeDao(*cn).RetornaMensagem("806", "Rejeição", false, "15", "01", "1"),
              "Status: 806 - Rejeição");
    // An invoice without any lines is treated like one whose products have their CEST: no list,
    // just the reason.
    EXPECT_EQ(TMensagemnfeDao(*cn).RetornaMensagem("806", "Rejeição", false, "99", "01", "1"),
              "Status: 806 - Rejeição");
}

TEST_F(MensagemNotaTest, TheQuotedItemIsNamedByItsProduct) {
    // The file name carries the number padded to eight digits, while the calls below pass "15";
    // the lookup has to pad it.
    Assinada("00000015");
    const std::string motivo = "Rejeição: NCM inexistente [nItem:3]";
    TMensagemnfeDao dao(*cn);
    EXPECT_EQ(dao.RetornaMensagem("778", motivo, false, "15", "01"),
              "Status: 778 - Rejeição: NCM inexistente .\r\nCódigo/Referência: 001 - CANETA]");
    // The mark is matched with its exact case, so [NITEM:3] is left as plain text.
    EXPECT_EQ(dao.RetornaMensagem("778", "Rejeição [NITEM:3]", false, "15", "01"),
              "Status: 778 - Rejeição [NITEM:3]");
    Insere(9, "778", "Regra", "NCM não existe na tabela.");
    // The item number is taken from the reason even when the catalogue text replaces it, so the
    // product is still named.
    EXPECT_EQ(dao.RetornaMensagem("778", motivo, false, "15", "01"),
              "Status: 778 - NCM não existe na tabela..\r\nCódigo/Referência: 001 - CANETA");
    // The signed file has three items; a number outside it leaves the message as it came.
    EXPECT_EQ(dao.RetornaMensagem("999", "Erro [nItem:9]", false, "15", "01"), "Status: 999 - Erro [nItem:9]");
    // Here the order is item, company, number, unlike RetornaMensagem, which takes the number
    // before the company.
    EXPECT_EQ(TXMLNFUtil::RetornaProdutoItem("2", "01", "15"), "008 - BORRACHA");
    EXPECT_EQ(TXMLNFUtil::RetornaProdutoItem("1", "01", "16"), "");  // no signed file
}

TEST_F(MensagemNotaTest, SchemaErrorsInTheUsersWords) {
    Insere(5, "CEP", "CEP", "Informe o CEP com 8 dígitos.");
    TMensagemnfeDao dao(*cn);
    // The validator writes element names with their namespace in braces; the translation must drop
    // it and show the bare tag.
    const std::string ns = "{http://www.portalfiscal.inf.br/nfe}";
    EXPECT_EQ(dao.TraduzErroSchema("Element '" + ns + "xNome' is unexpected according to content model of parent "
                                   "element '" + ns + "emit'.\r\nExpecting: " + ns + "CNPJ."),
              "Erro na estrutura do XML gerado.\rElemento <xNome> não esperado de acordo com modelo do elemento pai "
              "<emit>\rElemento esperado: <CNPJ>\rVerifique se foi informado valor para o elemento esperado.");
    // The tag found in the second line of the error is looked up as a catalogue code, and its
    // friendly text becomes the guidance.
    EXPECT_EQ(dao.TraduzErroSchema("The value '123' violates the pattern constraint of '[0-9]{8}'.\r\nFail to parse '" +
                                   ns + "CEP' whith value '123'."),
              "O conteúdo [123] informado para para a tag <CEP> é invalido.\r\rOrientações:\rInforme o CEP com 8 dígitos.");
    // There is no entry for xLgr, so the guidance heading stays with nothing after it.
    EXPECT_EQ(dao.TraduzErroSchema("The value 'x' violates the pattern constraint of 'p'.\r\nFail to parse '" + ns +
                                   "xLgr' whith value 'x'."),
              "O conteúdo [x] informado para para a tag <xLgr> é invalido.\r\rOrientações:\r");
    // An error in neither of the known forms is passed on untouched.
    EXPECT_EQ(dao.TraduzErroSchema("Start tag expected, '<' not found"), "Start tag expected, '<' not found");
}

TEST(ComplnfeDao, ReadsTheWholeRowOrNothing) {
    mvtest::TestDatabase db;
    auto cn = db.Connect();
    cn->ExecuteDirect("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, CHAVEACESSO, NFEASSINADAXML, "
                      "DATAHORAPROTOCOLO, SINCEMISSAO, AFRMM, SISCOMEX, NFSUBSTITUIDASVC, CODMENSAGEMSEFAZ, "
                      "MENSAGEMSEFAZ, CHAVEACESSOORIGINAL, VERSAOLAYOUT) VALUES ('01', '000015', '1', 'A', "
                      "'35240114200166000187550010000000151000000150', '<NFe/>', '2024-01-10 10:30:00', 1, 2.5, 7.25, 1, "
                      "'100', 'Autorizado', 'K', '4.00')");
    TComplnfeDao dao(*cn);
    EXPECT_FALSE(dao.buscar("01", "15", "1"));  // nothing trimmed or padded
    auto c = dao.buscar("01", "000015", "1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Status, "A");
    EXPECT_EQ(c->Nfeassinadaxml, "<NFe/>");
    // In these format strings mm is the month and nn the minutes.
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn", c->Datahoraprotocolo), "10/01/2024 10:30");
    // Columns left out of the INSERT are null and read as zero for a date and as an empty text for
    // a string.
    EXPECT_EQ(c->Datahoraconting.value, 0.0);
    EXPECT_EQ(c->Protocolo, "");
    EXPECT_EQ(c->Sincemissao, 1);
    EXPECT_DOUBLE_EQ(c->Afrmm, 2.5);
    EXPECT_DOUBLE_EQ(c->SISCOMEX, 7.25);
    EXPECT_EQ(c->NFSubstituidaSVC, 1);
    EXPECT_EQ(c->MensagemSEFAZ, "Autorizado");
    EXPECT_EQ(c->CHAVEACESSOORIGINAL, "K");
}

TEST(ComplnfeDao, OldDatabasesLeaveTheNewerFieldsEmpty) {
    // The legacy layout has no columns for the newer fields, so the INSERT names just the old
    // ones. The row must still be found, with the newer fields at zero or blank.
    auto db = mvtest::TestDatabase::Legacy();
    auto cn = db.Connect();
    cn->ExecuteDirect("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '15', '1', 'I')");
    auto c = TComplnfeDao(*cn).buscar("01", "15", "1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Status, "I");
    EXPECT_EQ(c->SISCOMEX, 0.0);
    EXPECT_EQ(c->NFSubstituidaSVC, 0);
    EXPECT_EQ(c->CodMensagemSEFAZ, "");
    EXPECT_EQ(c->CHAVEACESSOORIGINAL, "");
}

} // namespace
