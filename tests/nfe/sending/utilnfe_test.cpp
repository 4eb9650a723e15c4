/*
 * Exercises the NF-e helper functions at three levels: lookups on a test database, paths and
 * deletion beside a temporary executable folder, and the NFS-e progress window. The fixture seeds
 * PARANFE and PARANFSE before each database test, and every lookup writes its answer into a string
 * the caller passes in. The progress functions share one global window and one global factory, so
 * that test installs its factory, shows, updates, closes and then removes the factory again.
 */
#include "nfe/sending/utilnfe.h"

#include <gtest/gtest.h>

#include "pasta.h"
#include "platform/base/exception.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "support/testdb.h"

namespace {

class UtilNFeTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void SetUp() override {
        con->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, LOG) VALUES ('01', 'S')");
        // The doubled quote is SQL escaping, so the stored key is O'B; the lookup passes that
        // plain text and would break its statement if the key were spliced in.
        con->ExecuteDirect("INSERT INTO PARANFE (CODEMPRESA, LOG) VALUES ('O''B', 'N')");
        con->ExecuteDirect("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA) VALUES ('01', '2')");
        con->ExecuteDirect("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA) VALUES ('02', '6')");
        con->ExecuteDirect("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA) VALUES ('03', 'ABC')");
    }
};

TEST_F(UtilNFeTest, ReadsOneColumnWithTheKeyBound) {
    std::string v;
    RetornaLogNFe(*con, "01", v);
    EXPECT_EQ(v, "S");
    RetornaValorCampo(*con, "PARANFE", "LOG", v, "O'B", "CODEMPRESA");
    EXPECT_EQ(v, "N");
    // v still holds "N" here, so an unknown key has to overwrite it with an empty string.
    RetornaValorCampo(*con, "PARANFE", "LOG", v, "99", "CODEMPRESA");
    EXPECT_EQ(v, "");
    RetornaValorCampo(*con, "PARANFSE", "PREFEITURA", v);  // no key: the first row of the table
    EXPECT_FALSE(v.empty());
    // Names are identifiers only: nothing else reaches the statement.
    EXPECT_THROW(RetornaValorCampo(*con, "PARANFE; DROP TABLE X", "LOG", v), plat::Exception);
    EXPECT_THROW(RetornaValorCampo(*con, "PARANFE", "LOG", v, "1", "1=1 OR CODEMPRESA"), plat::Exception);
}

TEST_F(UtilNFeTest, ProviderNames) {
    std::string p;
    RetornaPrefeituraNFSe(*con, "01", p);
    EXPECT_EQ(p, "RJ");
    // Cleared so that the "RJ" of the first call cannot be taken for the answer to code 6, which
    // yields no name.
    p.clear();
    RetornaPrefeituraNFSe(*con, "02", p);
    EXPECT_EQ(p, "");
    // Text that is not a number and a company without a row both throw.
    EXPECT_ANY_THROW(RetornaPrefeituraNFSe(*con, "03", p));
    EXPECT_ANY_THROW(RetornaPrefeituraNFSe(*con, "99", p));
}

TEST(UtilNFeArquivos, FoldersBesideTheExecutableAndDeletion) {
    nfetest::PastaTemporaria pasta(true);
    std::string v;
    RetornaDiretorioExecutavel(v);
    EXPECT_EQ(v, pasta.str());
    RetornaArquivoIniNFSe(v);
    EXPECT_EQ(v, pasta.str() + "Jix_NFSe.ini");
    RetornaDiretorioXSDNFSe(v);
    EXPECT_EQ(v, pasta.str() + "nfse_xsd");
    plat::WriteFileBytes(pasta / "a.txt", "x");
    ExcluirArquivo(pasta / "a.txt");
    // The second call finds no file and must return quietly.
    ExcluirArquivo(pasta / "a.txt");
    EXPECT_FALSE(plat::FileExists(pasta / "a.txt"));
}

class ProgressoFalso : public IProgressoNFSe {
public:
    // Static because the window object is destroyed by FecharProgressoNFSe, while the log must
    // outlive it and include "fechada".
    static inline std::vector<std::string> eventos;
    ProgressoFalso() { eventos.push_back("criada"); }
    ~ProgressoFalso() override { eventos.push_back("fechada"); }
    void Mostrar() override { eventos.push_back("mostrada"); }
    void AtualizarMensagem(const std::string& t) override { eventos.push_back(t); }
};

TEST(UtilNFeProgresso, OneWindowUpdatesWhileItExists) {
    AtualizarProgressoNFSe("antes");  // no window yet: nothing
    MostrarProgressoNFSe();           // no screens installed: nothing either
    DefineFabricaProgressoNFSe([]() -> std::unique_ptr<IProgressoNFSe> { return std::make_unique<ProgressoFalso>(); });
    MostrarProgressoNFSe();
    // The second call shows the existing window again: "criada" is logged once, "mostrada" twice.
    MostrarProgressoNFSe();
    AtualizarProgressoNFSe("Buscando dados dos Clientes");
    FecharProgressoNFSe();
    AtualizarProgressoNFSe("depois");
    DefineFabricaProgressoNFSe(nullptr);
    EXPECT_EQ(ProgressoFalso::eventos, (std::vector<std::string>{"criada", "mostrada", "mostrada",
                                                                  "Buscando dados dos Clientes", "fechada"}));
}

} // namespace
