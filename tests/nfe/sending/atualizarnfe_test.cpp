/*
 * Checks how the program puts its signer executables and XSD schemas on disk from the resources it
 * carries, and when it leaves existing files alone. The database steers this: VERSAOEXEJIX gives
 * the expected signer versions, PARANFSE the service-invoice provider, and PARADIV and PARADIVEMP
 * the dates from which layout revisions apply. Most tests swap the resource source for one whose
 * bytes spell the resource name, so that a file's content shows where it came from. The others use
 * the real resources, and the last one validates a document with the extracted schemas.
 */
#include "nfe/sending/atualizarnfe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/conexao.h"
#include "core/globais.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "parameters/parametrosbo.h"
#include "pasta.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xml/schema.h"
#include "support/testdb.h"

namespace {

namespace fs = std::filesystem;

class AtualizarNFeTest : public ::testing::Test {
protected:
    // Plays the program's folder: AtualizarArquivos is given no path and its files are expected
    // under here.
    nfetest::PastaTemporaria exe{true};
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void SetUp() override {
        TConexao::getInstancia().setConexao(con.get());
        TParametrosBO::ResetInstance();
        // A global variable, so TearDown has to clear it for the tests that follow.
        EmpresaAtual = "01";
        // One row with blank versions means no particular version is expected, so the update
        // writes the signers that are absent. Tests that need a version update this row.
        con->ExecuteDirect("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
    }
    void TearDown() override {
        // The resource source is static and outlives the fixture. Without going back to the
        // default, named resources would leak into the tests that need the real ones.
        TAtualizarNFe::DefineFonteRecursos(nullptr);
        TParametrosBO::ResetInstance();
        TConexao::ResetInstance();
        EmpresaAtual.clear();
    }
    // Resources whose bytes name them, so a test can tell which one a file holds.
    static void RecursosNomeados() {
        // Type TEXT and name abc give the bytes "TEXT:abc". It answers for any name, so a test
        // about an unknown resource must not use it.
        TAtualizarNFe::DefineFonteRecursos([](const std::string& tipo, const std::string& nome) {
            return std::optional<std::string>(tipo + ":" + nome);
        });
    }
    void Prefeitura(const std::string& codigo, const std::string& integg2ka) {
        con->ExecuteDirect("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '" + codigo + "', '" +
                           integg2ka + "')");
    }
};

TEST_F(AtualizarNFeTest, WritesTheThreeSignersAndNoProviderFolderForProvider13) {
    Prefeitura("13", "N");
    TAtualizarNFe(*con, "01").AtualizarArquivos();
    for (const char* p : {assinador::kProgramaNFe, assinador::kProgramaNFSe, assinador::kProgramaNFCe}) {
        ASSERT_TRUE(plat::FileExists(exe / p)) << p;
        struct stat st {};
        ASSERT_EQ(::stat((exe / p).c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: the signers must be
        // executable.
        EXPECT_EQ(st.st_mode & 0777, 0755u) << p;
        // The version is read back from the extracted file itself, not from the database, where it
        // is blank.
        EXPECT_EQ(TAtualizarNFe(*con, "01").RetornaVersaoArquivo(exe / p), "1.0.0.0");
    }
    EXPECT_TRUE(fs::is_directory(exe / "Temp"));
    EXPECT_FALSE(fs::exists(exe / "nfse_xsd"));
}

TEST_F(AtualizarNFeTest, ProviderSetsFollowTheCodeAndIntegg2ka) {
    struct Caso {
        std::string codigo, integg2ka;
        std::vector<std::string> arquivos;
    };
    const Caso casos[] = {
        {"1", "S", {"PedidoEnvioLoteRPS_v01.xsd", "PedidoEnvioRPS_v01.xsd", "TiposNFe_v01.xsd", "xmldsig-core-schema_v01.xsd"}},
        {"ABC", "N", {"nfse.xsd", "xmldsig-core-schema.xsd", "xmldsig-core-schema20020212.xsd"}},
        {"4", "N", {"nfse.xsd", "xmldsig-core-schema20020212.xsd"}},
        {"15", "N", {"nfse_v202.xsd", "xmldsig-core-schema20020212.xsd"}},
    };
    RecursosNomeados();
    for (const auto& c : casos) {
        // The three resets make each case stand alone: the provider row, the parameters read for
        // the previous case, and the files it wrote.
        con->ExecuteDirect("DELETE FROM PARANFSE");
        TParametrosBO::ResetInstance();
        fs::remove_all(exe / "nfse_xsd");
        Prefeitura(c.codigo, c.integg2ka);
        TAtualizarNFe(*con, "01").AtualizarArquivos();
        // The directory listing is compared in order and in full, so the expected names are sorted
        // and an extra file fails the case.
        EXPECT_EQ(plat::ListDirectory(exe / "nfse_xsd"), c.arquivos) << c.codigo;
    }
    // Provider 15 is the last case, so its files are still there. The resource name is not derived
    // from the file name.
    EXPECT_EQ(plat::ReadFileBytes(exe / "nfse_xsd/nfse_v202.xsd"), "TEXT:BethaXSD202nfsev202");
}

TEST_F(AtualizarNFeTest, ASignerOfAnotherVersionIsReplacedAndOneAlreadyRightIsLeftAlone) {
    RecursosNomeados();
    con->ExecuteDirect("UPDATE VERSAOEXEJIX SET VERSAOEXENFE = '1.0.0.1'");
    const std::string arquivo = exe / assinador::kProgramaNFe;
    // The version of a file is found through the MVFILEVERSION= mark among its bytes; any content
    // with the mark will do.
    plat::WriteFileBytes(arquivo, "velho MVFILEVERSION=1.0.0.0");
    TAtualizarNFe a(*con, "01");
    EXPECT_EQ(a.RetornaVersaoArquivo(arquivo), "1.0.0.0");
    a.AtualizarExecutavel("NFe", "NFEEXE", arquivo, false);
    EXPECT_EQ(plat::ReadFileBytes(arquivo), "EXEFILE:NFEEXE");

    // Expected version blank: a file present stays, a missing one is written.
    con->ExecuteDirect("UPDATE VERSAOEXEJIX SET VERSAOEXENFE = ''");
    // This content has no version mark at all and must still be kept when no version is expected.
    plat::WriteFileBytes(arquivo, "meu");
    a.AtualizarExecutavel("NFe", "NFEEXE", arquivo, false);
    EXPECT_EQ(plat::ReadFileBytes(arquivo), "meu");
    fs::remove(arquivo);
    a.AtualizarExecutavel("NFe", "NFEEXE", arquivo, false);
    EXPECT_EQ(plat::ReadFileBytes(arquivo), "EXEFILE:NFEEXE");

    // Forced, already holding the carried bytes: not rewritten (the same file stays in place).
    struct stat antes {}, depois {};
    ::stat(arquivo.c_str(), &antes);
    a.AtualizarExecutavel("NFe", "NFEEXE", arquivo, true);
    ::stat(arquivo.c_str(), &depois);
    // The bytes would be equal either way, so the inode is compared: a file replaced by a new one
    // would have another.
    EXPECT_EQ(antes.st_ino, depois.st_ino);
}

TEST_F(AtualizarNFeTest, WithoutTheVersionTableTheDatabaseMustBeUpdated) {
    con->ExecuteDirect("DROP TABLE VERSAOEXEJIX");
    try {
        // Forcing the update does not get round the version table: it is needed even then.
        TAtualizarNFe(*con, "01").AtualizarExecutavel("NFe", "NFEEXE", exe / assinador::kProgramaNFe, true);
        // Reached when nothing was raised; without it the test would pass by never entering the
        // catch.
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Efetue a atualização da base de dados.");
    }
    EXPECT_THROW(TAtualizarNFe(*con, "01").RetornaVersaoBanco("NFe; DROP"), plat::Exception);
}

TEST_F(AtualizarNFeTest, AResourceTheProgramDoesNotCarryRaises) {
    EXPECT_THROW(TAtualizarNFe(*con, "01").ExtrairRecurso(exe / "x.xsd", "NaoExiste", "TEXT", true), plat::Exception);
    // The failure must come before the file is created, so that no empty schema is left behind.
    EXPECT_FALSE(plat::FileExists(exe / "x.xsd"));
}

TEST_F(AtualizarNFeTest, TheNewestLayoutRevisionInForceIsTheOneOnDisk) {
    RecursosNomeados();
    // Fixes today at 1 June 2024 until the end of the test, since whether a revision is in force
    // depends on the current date.
    plat::ScopedClock hoje(plat::EncodeDate(2024, 6, 1));
    const std::string pasta = exe / "xsd";
    TAtualizarNFe a(*con, "01");
    // No date rows: every revision is in force, the last written wins.
    a.ExtrairXSDNFe(pasta);
    EXPECT_EQ(plat::ReadFileBytes(pasta + "/leiauteNFe_v4.00.xsd"), "TEXT:leiauteNFev4002020006v100");
    EXPECT_EQ(plat::ReadFileBytes(pasta + "/leiauteConsSitNFe_v4.00.xsd"), "TEXT:leiauteConsSitNFev400v110");
    EXPECT_EQ(plat::ReadFileBytes(pasta + "/consReciNFe_v2.00.xsd"), "TEXT:consReciNFev200");
    EXPECT_EQ(plat::ReadFileBytes(pasta + "/EPEC_v1.00.xsd"), "TEXT:EPECv100");
    // Counts file names, 75 in all: revisions of one schema share a name and overwrite each other,
    // so they add nothing here.
    EXPECT_EQ(plat::ListDirectory(pasta).size(), 33u + 18u + 19u + 5u);

    // Dates may be set for the company, as here, or for everyone, as in PARADIV below. Both are in
    // 2030, so neither revision is in force and the base layout v100 has to come back over the
    // newer file.
    con->ExecuteDirect("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) "
                       "VALUES ('01', 'DATA_NT_2020.006_1.0', 'D', '2030-01-01')");
    con->ExecuteDirect("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('NOTATECNICA_2018.005_1.10', 'D', '2030-01-01')");
    a.ExtrairXSDNFe(pasta);
    EXPECT_EQ(plat::ReadFileBytes(pasta + "/leiauteNFe_v4.00.xsd"), "TEXT:leiauteNFev400v100");
    // A date equal to today already counts as in force. The 2020.006 revision stays out because
    // its own date is still 2030.
    con->ExecuteDirect("UPDATE PARADIV SET CAMPODATE = '2024-06-01'");
    a.ExtrairXSDNFe(pasta);
    EXPECT_EQ(plat::ReadFileBytes(pasta + "/leiauteNFe_v4.00.xsd"), "TEXT:leiauteNFev400v110");
}

TEST_F(AtualizarNFeTest, SchemaFolderUpdateMarksTheBranchAndNeedsAFolder) {
    RecursosNomeados();
    con->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, DIRETORIOXSD) VALUES ('01', '')");
    // With a blank schema folder the method stops before doing anything; even the signer is not
    // written.
    TAtualizarNFe(*con, "01").AtualizarXSDNFe();
    EXPECT_FALSE(plat::FileExists(exe / assinador::kProgramaNFe));

    fs::create_directories(exe / "Xsd");
    // The / binds tighter than the +, so the path is joined first and then put between the quotes.
    con->ExecuteDirect("UPDATE PARANFE SET DIRETORIOXSD = '" + exe / "Xsd" + "'");
    TAtualizarNFe(*con, "01").AtualizarXSDNFe();
    EXPECT_TRUE(plat::FileExists(exe / assinador::kProgramaNFe));
    EXPECT_TRUE(plat::FileExists(exe / "Xsd/nfe_v4.00.xsd"));
    plat::db::Query q(*con);
    q.SetSQL("SELECT ATUALIZOUXSD FROM PARANFE WHERE CODEMPRESA = '01'");
    q.Open();
    // The branch is marked once its schemas are written.
    EXPECT_EQ(q.Fields(0).AsString(), "S");
}

TEST(AtualizarNFeLegado, WithoutTheMarkColumnNothingIsWritten) {
    // A plain TEST without the fixture, so the folder, database and connection are its own and no
    // global connection is set.
    nfetest::PastaTemporaria exe(true);
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    fs::create_directories(exe / "Xsd");
    // The folder exists and is filled in, so the lack of the ATUALIZOUXSD column is what holds the
    // update back.
    con->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, DIRETORIOXSD) VALUES ('01', '" + exe / "Xsd" + "')");
    TAtualizarNFe(*con, "01").AtualizarXSDNFe();
    EXPECT_TRUE(plat::ListDirectory(exe / "Xsd").empty());
}

// The official schemas the program carries, written out and used to validate a document: the
// validator's first error comes out in the words the users read.
TEST_F(AtualizarNFeTest, RealSchemasGiveTheUsersTranslationOfAMisplacedElement) {
    const std::string pasta = exe / "xsd";
    // No named resources here: the real schema texts are needed for the validator to load them.
    TAtualizarNFe(*con, "01").ExtrairXSDNFe(pasta);
    const std::string ns = "http://www.portalfiscal.inf.br/nfe";
    auto esquema = plat::xml::SchemaSet::Load(ns, {pasta + "/nfe_v4.00.xsd", pasta + "/leiauteNFe_v4.00.xsd",
                                                   pasta + "/tiposBasico_v4.00.xsd", pasta + "/DFeTiposBasicos_v1.00.xsd",
                                                   pasta + "/xmldsig-core-schema_v1.01.xsd"});
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NFe xmlns=\"" + ns +
        "\"><infNFe versao=\"4.00\" Id=\"NFe35240114200166000187550010000000011000000010\"><ide><cUF>35</cUF>"
        "<cNF>00000001</cNF><natOp>VENDA</natOp><mod>55</mod><serie>1</serie><nNF>1</nNF>"
        "<dhEmi>2024-01-10T10:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
        "<tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
        "<indPres>1</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide>\n<emit><xNome>LOJA</xNome></emit>"
        "</infNFe></NFe>";
    auto r = esquema->ValidateText(doc);
    ASSERT_FALSE(r.valid);
    EXPECT_EQ(r.line, 3);
    const std::string msg = TMensagemnfeDao(*con).TraduzErroSchema(r.reason);
    // Compares just the beginning of the message, because what follows lists the elements the
    // schema would accept there.
    EXPECT_EQ(msg.rfind("Erro na estrutura do XML gerado.\rElemento <xNome> não esperado de acordo com modelo do "
                        "elemento pai <emit>\r",
                        0),
              0u)
        << msg;
}

} // namespace
