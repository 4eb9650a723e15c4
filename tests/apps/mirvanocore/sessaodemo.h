// The program's session as its command line starts it, on a test database: user DEMO (every access
// level through [ACESSOS] USUARIOSTOPO), branch 01 "LOJA DEMO", settings in a temporary folder
// (MV_EXE_DIR). The screen tests of the program derive their fixtures from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "iniciomirvanocore.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "records/sessao.h"
#include "support/testdb.h"

class SessaoDemo : public ::testing::Test {
protected:
    std::string pasta_;
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;

    void SetUp() override {
        char modelo[] = "/tmp/mvsessaoXXXXXX";
        pasta_ = ::mkdtemp(modelo);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        plat::WriteFileBytes(pasta_ + "/Mirvano.ini", "[ACESSOS]\r\nUSUARIOSTOPO=DEMO\r\n");
        RecarregaConfiguracaoInicio();
        TConexao::get().setConexao(con.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        LimpaNivelAcessoCache();
        con->ExecuteDirect("insert into FILIAIS (CODEMPRESA, NOMEEMPRESA) values ('01', 'LOJA DEMO')");
        con->ExecuteDirect("insert into CADUSUA (USUARIO, NOME, ATIVO) values ('DEMO', 'DEMO', 'S')");
        TLinhaComando linha;
        ASSERT_TRUE(LeLinhaComando({"FCadClie", "DEMO", "01", "DATAATUAL", "MVC"}, linha));
        IniciaSessaoMirvanoCore(linha);
    }
    void TearDown() override {
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::get().setConexao(nullptr);
        LimpaNivelAcessoCache();
        ::unsetenv("MV_EXE_DIR");
        RecarregaConfiguracaoInicio();
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
};
