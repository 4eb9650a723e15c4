#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "general/cadusuadao.h"
#include "support/testdb.h"

namespace {

std::string Texto(plat::db::Connection& con, const std::string& sql) {
    plat::db::Query q(con);
    q.SetSQL(sql);
    q.Open();
    return q.Fields(0).AsString();
}

TCadusua UsuarioCompleto() {
    TCadusua u;
    u.Usuario = "MARIA";
    u.Senha = "x1";
    u.Nome = "Maria da Silva";
    u.Codempresa = "001";
    u.Percdescmax = 12.5;
    u.Prazomediomax = 30;
    u.Gerente = "S";
    u.Codopercautorizados = "5102;5405";
    u.Digital1 = "modelo-1";
    u.Ativo = "S";
    u.Version = plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250);
    u.IdUsuarioJava = 77;
    u.Percmaxdesccheckout = 4.25;
    u.Excluiritemdav = true;
    u.ImprimeRelOutrasFiliais = 0;
    u.InformaTaxaJurosPrevenda = false;
    u.TpLancBancario = "PIX";
    u.ExibeStatusBackupNow = true;
    u.Alteraoperacaoprevenda = 2;
    return u;
}

} // namespace

TEST(TCadusuaDao, InsertedUserReadsBack) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCadusuaDao dao(*con);
    ASSERT_TRUE(dao.inserir(UsuarioCompleto()));
    auto u = dao.RetornaUsuario("MARIA");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Nome, "Maria da Silva");
    EXPECT_DOUBLE_EQ(u->Percdescmax, 12.5);
    EXPECT_EQ(u->Prazomediomax, 30);
    EXPECT_EQ(u->Codopercautorizados, "5102;5405");
    EXPECT_EQ(u->Digital1, "modelo-1");
    EXPECT_EQ(u->Version, plat::EncodeDateTime(2024, 3, 5, 14, 3, 7, 250));
    EXPECT_EQ(u->IdUsuarioJava, 77);
    EXPECT_DOUBLE_EQ(u->Percmaxdesccheckout, 4.25);
    EXPECT_TRUE(u->Excluiritemdav);
    EXPECT_EQ(u->ImprimeRelOutrasFiliais, 0);
    EXPECT_FALSE(u->InformaTaxaJurosPrevenda);
    EXPECT_EQ(u->TpLancBancario, "PIX");
    EXPECT_TRUE(u->ExibeStatusBackupNow);
    EXPECT_EQ(u->Alteraoperacaoprevenda, 2);
    EXPECT_EQ(Texto(*con, "SELECT EXIBE_STATUS_BACKUPNOW FROM CADUSUA"), "1");
}

TEST(TCadusuaDao, LoginWithTrailingBlanksReadsTrimmedAndMatchIsTheDatabases) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('JOAO   ', 'Joao')");
    TCadusuaDao dao(*con);
    auto u = dao.RetornaUsuario("JOAO");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Usuario, "JOAO");
    EXPECT_EQ(dao.RetornaUsuario("joao"), nullptr);
}

TEST(TCadusuaDao, FlagOtherThanOneReadsFalseAndIsWrittenBackAsZero) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CADUSUA (USUARIO, EXCLUIRITEMDAV, FATURARDAV) VALUES ('ANA', 2, 1)");
    TCadusuaDao dao(*con);
    auto u = dao.RetornaUsuario("ANA");
    ASSERT_NE(u, nullptr);
    EXPECT_FALSE(u->Excluiritemdav);
    EXPECT_TRUE(u->Faturardav);
    u->Version = plat::EncodeDateTime(2023, 12, 31, 23, 59, 58, 125);
    ASSERT_TRUE(dao.alterar(*u));
    EXPECT_EQ(Texto(*con, "SELECT EXCLUIRITEMDAV FROM CADUSUA"), "0");
    EXPECT_EQ(dao.RetornaUsuario("ANA")->Version, plat::EncodeDateTime(2023, 12, 31, 23, 59, 58, 125));
}

TEST(TCadusuaDao, UpdatingAMissingUserChangesNothingAndSaysSo) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCadusuaDao dao(*con);
    TCadusua u;
    u.Usuario = "NINGUEM";
    EXPECT_FALSE(dao.alterar(u));
    EXPECT_EQ(dao.RetornaUsuario("NINGUEM"), nullptr);
}

TEST(TCadusuaDao, InsertFailureNamesTheClassAndTheCause) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TCadusuaDao dao(*con);
    ASSERT_TRUE(dao.inserir(UsuarioCompleto()));
    try {
        dao.inserir(UsuarioCompleto());
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        const std::string prefixo = "Ocorreu um erro ao tentar inserir os dados da TCadusuaDao.\rMotivo: ";
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind(prefixo, 0), 0u) << texto;
        EXPECT_GT(texto.size(), prefixo.size());
    }
}

TEST(TCadusuaDao, LegacyDatabaseKeepsConstructorValuesAndCannotBeWritten) {
    auto db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CADUSUA (USUARIO, NOME, PERCDESCMAX) VALUES ('LEO', 'Leo', 3)");
    TCadusuaDao dao(*con);
    auto u = dao.RetornaUsuario("LEO");
    ASSERT_NE(u, nullptr);
    EXPECT_DOUBLE_EQ(u->Percdescmax, 3);
    EXPECT_EQ(u->ImprimeRelOutrasFiliais, 1);
    EXPECT_TRUE(u->InformaTaxaJurosPrevenda);
    EXPECT_TRUE(u->ConsultaPedidosFaturados);
    EXPECT_TRUE(u->ConsultaPedidosNaoFaturados);
    EXPECT_FALSE(u->Excluiritemdav);
    EXPECT_EQ(u->IdUsuarioJava, 0);
    EXPECT_EQ(u->PermissaoListaClientes, 0);
    try {
        dao.alterar(*u);
        FAIL() << "no error";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Ocorreu um erro ao tentar atualizar os dados da TCadusuaDao.\rMotivo: ", 0), 0u);
    }
}

TEST(TCadusuaDao, ClientListPermissionIsReadButNeverWritten) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO CADUSUA (USUARIO, PERMISSAOLISTACLIENTES) VALUES ('ANA', 3)");
    TCadusuaDao dao(*con);
    auto u = dao.RetornaUsuario("ANA");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->PermissaoListaClientes, 3);
    u->PermissaoListaClientes = 5;
    ASSERT_TRUE(dao.alterar(*u));
    EXPECT_EQ(Texto(*con, "SELECT PERMISSAOLISTACLIENTES FROM CADUSUA"), "3");

    TCadusua novo = UsuarioCompleto();
    novo.PermissaoListaClientes = 4;
    ASSERT_TRUE(dao.inserir(novo));
    EXPECT_EQ(Texto(*con, "SELECT COALESCE(PERMISSAOLISTACLIENTES, -1) FROM CADUSUA WHERE USUARIO = 'MARIA'"), "-1");
}
