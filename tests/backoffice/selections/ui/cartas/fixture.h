/*
 * Gives a letter-screen test an open database connection registered as the shared one, recorded
 * message boxes and a scratch folder. The member initialisers open the database before SetUp runs;
 * SetUp then makes the application, registers the connection and points MV_EXE_DIR at the folder,
 * and TearDown undoes the last two. The row helpers write through that same connection, so the
 * screens see their rows.
 */
#pragma once
// A database, the shared connection on it, a Qt application and a temporary executable folder.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace cartastest {

// QApplication keeps references to argc and argv, so both are static; the object is built on the
// first call and never deleted.
inline QApplication& App() {
    static int argc = 1;
    static char nome[] = "cartas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class Banco : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages caixas;
    std::filesystem::path exe;

    void SetUp() override {
        App();
        TConexao::get().setConexao(con.get());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        exe = std::filesystem::temp_directory_path() /
              ("mvcartas_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same pid would otherwise bring its files
        // into this test.
        std::filesystem::remove_all(exe);
        std::filesystem::create_directories(exe);
        ::setenv("MV_EXE_DIR", exe.c_str(), 1);
    }
    void TearDown() override {
        // con is destroyed after TearDown, so the shared pointer is cleared while the connection
        // still exists.
        TConexao::get().setConexao(nullptr);
        ::unsetenv("MV_EXE_DIR");
        std::error_code ec;
        std::filesystem::remove_all(exe, ec);
    }
    void Exec(const std::string& sql) { con->ExecuteDirect(sql); }
    // "dd/mm/yyyy" as the unambiguous literal the server reads.
    static std::string Iso(const std::string& data) {
        // 03/01/2026 becomes 2026-01-03; text shorter than six characters makes substr throw.
        return data.substr(6, 4) + "-" + data.substr(3, 2) + "-" + data.substr(0, 2);
    }
    void Cliente(const std::string& codigo, const std::string& nome, const std::string& email = "") {
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, EMAIL, CODCIDADE, ESTADO, BAIRRO, CEP) VALUES ('" + codigo + "', '" +
             nome + "', '" + email + "', '0001', 'MG', 'CENTRO', '38400000')");
    }
    void Documento(const std::string& empresa, const std::string& codigo, const std::string& cliente,
                   const std::string& situacao, double valor, const std::string& vencimento = "03/01/2026") {
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_EMISSAO, DT_VENCIMENTO, "
             "VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, CODMOEDA) VALUES ('" + empresa + "', '" + codigo + "', '" +
             cliente + "', 'DP', '" + situacao + "', '2026-01-01', '" + Iso(vencimento) + "', " + std::to_string(valor) +
             ", 0, 0, 0, '01')");
    }
};

} // namespace cartastest
