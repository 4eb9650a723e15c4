#include <gtest/gtest.h>

#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "iniciomirvanocore.h"
#include "platform/datetime/datetime.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace {

class InicioTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    void SetUp() override {
        TConexao::get().setConexao(con.get());
        TSessao::ResetInstance();
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA DEMO')");
        con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME) values ('DEMO', 'DEMO')");
    }
    void TearDown() override {
        TSessao::ResetInstance();
        TConexao::ResetInstance();
    }
};

TEST_F(InicioTest, FiveValuesSetTheSession) {
    TLinhaComando l;
    ASSERT_TRUE(LeLinhaComando({"--menu", "FCadClie", "DEMO", "01", "05/03/2026", "fat"}, l));
    EXPECT_TRUE(l.menu);
    IniciaSessaoMirvanoCore(l);
    EXPECT_EQ(NomeUsuarioLogado, "DEMO");
    EXPECT_EQ(CodEmpresaLogada, "01");
    EXPECT_EQ(SistemaChamador, "fat");
    EXPECT_EQ(DataTrabalhoTexto, "05/03/2026");
    EXPECT_EQ(SistemaAtual, "fat");
    EXPECT_EQ(TSessao::get().getSistema(), 1);
    EXPECT_EQ(TSessao::get().getFilialLogada().Nomeempresa, "LOJA DEMO");
    EXPECT_EQ(NomeEmpresaRelatorio, "");

    TLinhaComando hoje;
    ASSERT_TRUE(LeLinhaComando({"FCadClie", "DEMO", "01", "dataatual", "XYZ"}, hoje));
    IniciaSessaoMirvanoCore(hoje);
    EXPECT_EQ(DataTrabalhoTexto, plat::FormatDateTime("dd/mm/yyyy", plat::Date()));
    EXPECT_EQ(TSessao::get().getSistema(), 20);
    EXPECT_FALSE(LeLinhaComando({"FCadClie", "DEMO"}, hoje));
}

TEST_F(InicioTest, UnknownUserOrBranchEndsTheStart) {
    TLinhaComando l;
    LeLinhaComando({"FCadClie", "NINGUEM", "01", "DATAATUAL", "MVC"}, l);
    try {
        IniciaSessaoMirvanoCore(l);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao definir usuário logado.", 0), 0u) << e.what();
    }
    LeLinhaComando({"FCadClie", "DEMO", "99", "DATAATUAL", "MVC"}, l);
    try {
        IniciaSessaoMirvanoCore(l);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao definir a filial logada.", 0), 0u) << e.what();
    }
}

} // namespace
