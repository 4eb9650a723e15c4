/*
 * Checks the main window against a test database: the data it opens, its named components, its two
 * transaction handles and the access control on menu entries and child forms. The fixture supplies
 * companies, parameters and one access row, and sets the connection, logged company and user that
 * the window reads from shared globals. AbreDados comes after that setup, since the company name
 * and parameters are loaded from it. Messages are recorded instead of shown, so a refusal can be
 * read back as text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "support/aplicacao.h"
#include "support/testdb.h"

namespace {

QApplication& App() { return mvtest::AplicacaoDeTeste("core_ui_test"); }

// The connection, the logged company, the user name and the access cache outlive a single test, so
// SetUp fills or clears them and TearDown puts them back before the members are destroyed.
class TMenuPrinTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    void SetUp() override {
        // Qt needs its application object before the first widget is created.
        App();
        TConexao::get().setConexao(con.get());
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA UM')");
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('02', 'LOJA DOIS')");
        con->ExecuteDirect("insert into PARACAD (CODEMPRESAPROD) values ('S')");
        // The only access row: DEMO has level 2 on CLIENTE. A user or form without a row counts as
        // refused in the tests below.
        con->ExecuteDirect("insert into ACESSOS (USUARIO, OPCAOMENU, NIVELACESS) values ('DEMO', 'CLIENTE', '2')");
        CodEmpresaLogada = "02";
        // Levels remembered from an earlier test would otherwise answer in place of the row just
        // inserted.
        LimpaNivelAcessoCache();
    }
    void TearDown() override {
        TConexao::ResetInstance();
        CodEmpresaLogada.clear();
        NomeUsuarioLogado.clear();
    }
};

TEST_F(TMenuPrinTest, DataSetsComponentsAndTheHandles) {
    TMenuPrin m;
    m.AbreDados();
    EXPECT_EQ(TMenuPrin::Instancia(), &m);
    // Company 02 is logged in, so the second of the two rows must be the one chosen.
    EXPECT_EQ(m.NomeEmpresa(), "LOJA DOIS");
    EXPECT_EQ(m.CodEmpresaProd(), "S");
    for (const char* nome : {"cnMirvano", "DbMirvano", "Filiais", "ParaCad", "RelatorP", "RlPadrao", "ToolBar1", "Panel1"})
        EXPECT_NE(m.FindComponent(nome), nullptr) << nome;
    EXPECT_EQ(m.FindComponent("cnMirvanoFiscal"), nullptr);
    // Different transaction ids are what allow the interleaved start and rollback below.
    EXPECT_NE(m.cnMirvano.IdTransacao(), m.DbMirvano.IdTransacao());

    // Each handle ends only the transaction it started.
    m.DbMirvano.StartTransaction();
    m.cnMirvano.StartTransaction();
    m.cnMirvano.Rollback();
    EXPECT_TRUE(m.DbMirvano.InTransaction());
    EXPECT_FALSE(m.cnMirvano.InTransaction());
    m.DbMirvano.Commit();
}

TEST_F(TMenuPrinTest, OlderDatabaseWithoutTheProductCompanyColumn) {
    mvtest::TestDatabase legado = mvtest::TestDatabase::Legacy();
    auto c = legado.Connect();
    TConexao::get().setConexao(c.get());
    // The table is rebuilt without CODEMPRESAPROD and has no rows. AbreDados has to cope with the
    // absent column and leave the value empty.
    c->ExecuteDirect("recreate table PARACAD (ANOBASE varchar(4))");
    TMenuPrin m;
    m.AbreDados();
    EXPECT_EQ(m.CodEmpresaProd(), "");
    EXPECT_EQ(m.NomeEmpresa(), "");
    // Puts the fixture's connection back, because c is closed when this test's locals go.
    TConexao::get().setConexao(con.get());
}

TEST_F(TMenuPrinTest, MenuChecksAccessAndRefusedChildFormsLoseTheirButtons) {
    TMenuPrin m;
    m.AbreDados();
    bool aberto = false;
    // The callback stands in for the real form and holds a reference to a local variable, so it is
    // unregistered below before the test ends.
    TModulosBO::get().RegistraTela("FCadClie", [&aberto] { aberto = true; });
    QAction* entrada = m.findChild<QAction*>("mnFCadClie");
    ASSERT_NE(entrada, nullptr);
    // OUTRO has no access row: the entry must show the refusal and not call the callback.
    NomeUsuarioLogado = "OUTRO";
    entrada->trigger();
    EXPECT_FALSE(aberto);
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Acesso não permitido ao cadastro de clientes.");
    NomeUsuarioLogado = "DEMO";
    entrada->trigger();
    EXPECT_TRUE(aberto);
    TModulosBO::get().RegistraTela("FCadClie", nullptr);

    auto* permitido = new QWidget;
    // The object name is the key to the access level: FCadClie leads to the CLIENTE row, FOutro to
    // none.
    permitido->setObjectName("FCadClie");
    auto* b1 = new QPushButton("Ok", permitido);
    auto* recusado = new QWidget;
    recusado->setObjectName("FOutro");
    auto* b2 = new QPushButton("Ok", recusado);
    // Child windows of the main one when it is on view (without it each is a window of its own).
    m.show();
    m.MostraFilha(permitido);
    m.MostraFilha(recusado);
    EXPECT_EQ(NivelAcessoForm(permitido), "2");
    EXPECT_TRUE(b1->isEnabled());
    EXPECT_EQ(NivelAcessoForm(recusado), "0");
    // Level 0 still lets the form appear, but its buttons are disabled.
    EXPECT_FALSE(b2->isEnabled());
    // This user gets level 3 even on a form with no access row.
    NomeUsuarioLogado = "TORVEL";
    EXPECT_EQ(NivelAcessoForm(recusado), "3");
}

} // namespace
