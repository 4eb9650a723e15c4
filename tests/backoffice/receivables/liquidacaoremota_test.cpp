/*
 * Settles invoice receivables held in a second database. The fixture keeps two: con is the local
 * one, and nf is reached through the path written to an ini file. PChecaConexoesEspeciais reads
 * that file and opens the second attachment, which has to happen before PLiquidaRemoto. The
 * results are read back over a separate connection to nf, and the local movement table must stay
 * empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "backoffice/receivables/liquidacaoremota.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

class Remota : public mvtest::AmbienteTroca {
protected:
    mvtest::TestDatabase nf;
    // The test name is part of the file name, so tests of this fixture do not read each other's
    // settings.
    std::string ini = (std::filesystem::temp_directory_path() /
                       ("caminho_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                          .string();

    void SetUp() override {
        mvtest::AmbienteTroca::SetUp();
        auto r = nf.Connect();
        Executa(*r, {
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA DAS DORES DA SILVA', 'S')",
            "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO)"
            " VALUES ('01', '55', '000900', '00000123', '56', '00001234')",
            "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_VENCIMENTO,"
            " VALORDOCTO, VALORPAGO, VALORDESC, NUMORD) VALUES ('01', '000321/02', '00000123', 'NF', '55000900', '1',"
            " '2025-03-10', 100, 0, 0, '000000000077')",
            "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO, DT_VENCIMENTO,"
            " VALORDOCTO, VALORPAGO, VALORDESC, NUMORD) VALUES ('01', '000321/01', '00000123', 'NF', '55000900', '1',"
            " '2025-02-10', 100, 0, 0, '000000000076')",
        });
    }
    void TearDown() override {
        std::filesystem::remove(ini);
        mvtest::AmbienteTroca::TearDown();
    }
    void EscreveIni(const std::string& caminho, const std::string& senha = "masterkey") {
        // The path is written with a trailing blank, so the connection opens only if the value is
        // trimmed when read.
        std::ofstream(ini) << "[DATABASENF]\nCAMINHO=" << caminho << " \nUSUARIO=SYSDBA\nSENHA=" << senha << "\n";
    }
    TLiquidacaoTela Tela(double pago, double devido) {
        TLiquidacaoTela t;
        // Type 56, imported order 00001234 and instalment 02. The order that imported it is
        // 55/000900, which gives the source number 55000900, and among its two receivables the
        // suffix selects 000321/02.
        t.CodDocto = "560000123402";
        t.CodCliente = "00000123";
        t.TotalDevido = devido;
        t.ValorPago = pago;
        t.Dt_Pagto = "05/03/2025";
        t.Dt_Vencimento = "10/03/2025";
        t.CodFormaPgto = "01";
        return t;
    }
};

TEST_F(Remota, TheSecondAttachmentOpensOnlyForAnotherDatabase) {
    TLiquidacaoRemota remota(*con);
    remota.PChecaConexoesEspeciais(ini);  // no file
    EXPECT_FALSE(remota.Conectado());
    // The file now names the database con already uses, so no second attachment may open. The same
    // object is tried again with nf's path, so the earlier calls must not stop it from connecting.
    EscreveIni(con->Params().database);
    remota.PChecaConexoesEspeciais(ini);
    EXPECT_FALSE(remota.Conectado());
    EscreveIni(nf.Path());
    remota.PChecaConexoesEspeciais(ini);
    EXPECT_TRUE(remota.Conectado());
}

TEST_F(Remota, AFullPaymentSettlesTheInvoiceReceivableThere) {
    EscreveIni(nf.Path());
    TLiquidacaoRemota remota(*con);
    remota.PChecaConexoesEspeciais(ini);
    ASSERT_TRUE(remota.Conectado());
    TLiquidacaoTela tela = Tela(100, 100);
    remota.PLiquidaRemoto(tela);
    for (const auto& m : msgs->shown) ADD_FAILURE() << m.text;
    // The customer's name is cut to 20 characters: MARIA DAS DORES DA SILVA ends at its first S.
    EXPECT_EQ(tela.Historico, "Receb. Doc. 000321/02 MARIA DAS DORES DA S");
    auto r = nf.Connect();
    EXPECT_EQ(Valor(*r, "SELECT SITUACAO || '/' || VALORPAGO FROM DOCUREC WHERE CODDOCTO = '000321/02'"),
              "2/100.0000000000000");
    EXPECT_EQ(Valor(*r, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '000321/01'"), "1");
    // The movement takes over number 000000000077 from the receivable it settles.
    EXPECT_EQ(Valor(*r, "SELECT TIPOMOV || '/' || NUMORD || '/' || CODFORMAPGTO || '/' || SIST_MANU || ESTORNADO ||"
                        " '/' || EXTRACT(MONTH FROM DT_MOVIMENTO) FROM MOVIREC"),
              "04/000000000077/01/MN/3");
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);

    // Paying 40 of 100 on instalment 01 must leave situation 3 and a movement of type 05.
    TLiquidacaoTela parcial = Tela(40, 100);
    parcial.CodDocto = "560000123401";
    remota.PLiquidaRemoto(parcial);
    EXPECT_EQ(Valor(*r, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '000321/01'"), "3");
    EXPECT_EQ(Conta(*r, "SELECT COUNT(*) FROM MOVIREC WHERE TIPOMOV = '05'"), 1);
}

TEST_F(Remota, NoMatchingOrderOrInstalmentWritesNothing) {
    EscreveIni(nf.Path());
    TLiquidacaoRemota remota(*con);
    remota.PChecaConexoesEspeciais(ini);
    // In turn: an order nobody imported, a number that lacks the instalment digits, and an
    // instalment 09 that does not exist.
    for (const std::string doc : {"560000999902", "5600001234", "560000123409"}) {
        TLiquidacaoTela tela = Tela(100, 100);
        tela.CodDocto = doc;
        try {
            remota.PLiquidaRemoto(tela);
            ADD_FAILURE() << doc;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Documento não localizado na base de notas fiscais.");
        }
    }
    auto r = nf.Connect();
    EXPECT_EQ(Conta(*r, "SELECT COUNT(*) FROM MOVIREC"), 0);
    EXPECT_EQ(Conta(*r, "SELECT COUNT(*) FROM DOCUREC WHERE SITUACAO <> '1'"), 0);
}

} // namespace
