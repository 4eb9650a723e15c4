/*
 * Checks the fiscal printer model behind the emulators by driving it directly, without a vendor
 * library in between. The first tests walk a coupon and a day through their states and compare the
 * error of each refused call with the counters and totals left by the accepted ones. Others save
 * the model to a state file and load it into a fresh one, then read the monthly Sintegra registers
 * by character position. The last goes through an emulated library, to see that the state file
 * named in the environment is kept up to date. Quantities are integers in thousandths and values
 * are in cents.
 */
#include "modelofiscal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/emulador.h"

namespace {

using emu::Erro;

// A model with a fixed clock and COO 100, so the first coupon opened is 101 on 15/03/2024 whenever
// the test runs.
emu::ModeloFiscal Novo() {
    emu::ModeloFiscal m;
    m.Reinicia({{"clock", "15/03/2024 10:00:00"}, {"coo", 100}});
    return m;
}

// One coupon from opening to closing, with a wrong call tried at each stage. A refused call must
// change nothing: the totals at the end are those of the accepted calls alone.
TEST(ModeloFiscal, CouponStatesRefuseWhatDoesNotFit) {
    auto m = Novo();
    EXPECT_EQ(m.VendeItem("1", "A", "T01", 1000, 100, 0), Erro::CupomNaoAberto);
    ASSERT_EQ(m.AbreCupom(), Erro::Nenhum);
    EXPECT_EQ(m.AbreCupom(), Erro::DocumentoAberto);
    EXPECT_EQ(m.Paga("01", 100), Erro::SemItens);
    EXPECT_EQ(m.VendeItem("1", "A", "T09", 1000, 100, 0), Erro::AliquotaInvalida);
    ASSERT_EQ(m.VendeItem("1", "A", "T01", 1500, 333, 0), Erro::Nenhum);   // 1.5 x 3.33 = 5.00 (4.995)
    ASSERT_EQ(m.VendeItem("2", "B", "F  ", 1000, 700, 0), Erro::Nenhum);
    // 500 for the first item and 700 for the second.
    EXPECT_EQ(m.SubtotalCent(), 1200);
    EXPECT_EQ(m.CancelaItem(3), Erro::ItemInexistente);
    ASSERT_EQ(m.CancelaItem(2), Erro::Nenhum);
    // A coupon has to be totalised before it can close; selling items is not enough.
    EXPECT_EQ(m.FechaCupom({}), Erro::CupomNaoTotalizado);
    // The adjustment totalises the coupon at 500 - 100 = 400, and from then on no further item is
    // accepted.
    ASSERT_EQ(m.AjustaSubtotal(-100), Erro::Nenhum);
    EXPECT_EQ(m.VendeItem("3", "C", "T01", 1000, 100, 0), Erro::CupomTotalizado);
    ASSERT_EQ(m.Paga("02", 300), Erro::Nenhum);
    // 300 of the 400 are paid, so the coupon still cannot close.
    EXPECT_EQ(m.FechaCupom({}), Erro::CupomNaoTotalizado);
    ASSERT_EQ(m.Paga("01", 500), Erro::Nenhum);
    // 300 + 500 paid against 400 leaves 400 of change.
    EXPECT_EQ(m.TrocoCent(), 400);
    ASSERT_EQ(m.FechaCupom({"OBRIGADO"}), Erro::Nenhum);
    EXPECT_EQ(m.coo, 101);
    EXPECT_EQ(m.ccf, 1);
    // The grand total takes the net 400, while the day's T01 keeps the 500 before the discount.
    EXPECT_EQ(m.grandeTotalCent, 400);
    EXPECT_EQ(m.totaisDia["T01"], 500);
    EXPECT_EQ(m.cancelamentosDiaCent, 700);
    EXPECT_EQ(m.descontosDiaCent, 100);
    // The payment is recorded as handed over, 500, without taking off the change.
    EXPECT_EQ(m.pagamentosDia["01"], 500);
    ASSERT_EQ(m.mfd.size(), 1u);
    EXPECT_EQ(m.mfd[0].coo, 101);
}

TEST(ModeloFiscal, ReductionZClosesTheDayUntilTheNextDate) {
    auto m = Novo();
    ASSERT_EQ(m.AbreCupom(), Erro::Nenhum);
    ASSERT_EQ(m.VendeItem("1", "A", "T02", 1000, 1000, 0), Erro::Nenhum);
    ASSERT_EQ(m.Paga("01", 1000), Erro::Nenhum);
    ASSERT_EQ(m.FechaCupom({}), Erro::Nenhum);
    ASSERT_EQ(m.ReducaoZ(), Erro::Nenhum);
    EXPECT_EQ(m.crz, 1);
    ASSERT_EQ(m.memoriaFiscal.size(), 1u);
    EXPECT_EQ(m.memoriaFiscal[0].data, "15/03/2024");
    EXPECT_EQ(m.memoriaFiscal[0].totais["T02"], 1000);
    EXPECT_EQ(m.memoriaFiscal[0].grandeTotalCent, 1000);
    // The day's totals have moved into the fiscal memory entry and start again from nothing.
    EXPECT_TRUE(m.totaisDia.empty());
    EXPECT_EQ(m.AbreCupom(), Erro::DiaEncerrado);
    // A second reduction on the same date is refused too, so a day leaves one entry.
    EXPECT_EQ(m.ReducaoZ(), Erro::JaFezReducao);
    // Ajusta changes only the clock here; the reduction made above is still found in the fiscal
    // memory below.
    m.Ajusta({{"clock", "16/03/2024 08:00:00"}});
    EXPECT_EQ(m.AbreCupom(), Erro::Nenhum);
    EXPECT_EQ(m.DataMovimento(), "16/03/2024");
    // The next day without a reduction: the pending Z blocks the following day.
    ASSERT_EQ(m.CancelaCupom(), Erro::Nenhum);
    m.Ajusta({{"clock", "17/03/2024 08:00:00"}});
    EXPECT_EQ(m.AbreCupom(), Erro::ZPendente);
    const auto linhas = m.LeituraMemoriaFiscal(1, 1, false);
    // The line sought is the second, so the size is checked before it is indexed.
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_NE(linhas[1].find("CRZ 0001 15/03/2024"), std::string::npos);
}

TEST(ModeloFiscal, StateFileKeepsCountersAndFiscalMemory) {
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("mvemu-" + std::to_string(::getpid()) + ".json")).string();
    auto m = Novo();
    ASSERT_EQ(m.AbreCupom(), Erro::Nenhum);
    ASSERT_EQ(m.VendeItem("1", "A", "T01", 1000, 250, 0), Erro::Nenhum);
    ASSERT_EQ(m.Paga("01", 250), Erro::Nenhum);
    ASSERT_EQ(m.FechaCupom({}), Erro::Nenhum);
    // Reducing before saving puts a closed day, a CRZ and a fiscal memory entry in the file, along
    // with the counters.
    ASSERT_EQ(m.ReducaoZ(), Erro::Nenhum);
    m.Grava(arquivo);
    // A new object, so every value checked below can only come from the file.
    emu::ModeloFiscal outro;
    ASSERT_TRUE(outro.Carrega(arquivo));
    EXPECT_EQ(outro.coo, m.coo);
    EXPECT_EQ(outro.ccf, 1);
    EXPECT_EQ(outro.crz, 1);
    EXPECT_EQ(outro.grandeTotalCent, 250);
    EXPECT_TRUE(outro.diaEncerrado);
    ASSERT_EQ(outro.memoriaFiscal.size(), 1u);
    EXPECT_EQ(outro.memoriaFiscal[0].totais["T01"], 250);
    std::filesystem::remove(arquivo);
}

// The Sintegra file of a day with two coupons: every register 126 characters, the values in
// their places, the 90 totals counting what the file holds; the day's items survive the state file.
TEST(ModeloFiscal, SintegraFileFollowsThePublishedLayout) {
    auto m = Novo();
    m.cnpjUsuario = "12.345.678/0001-95";
    m.ieUsuario = "110042490114";
    m.serie = "EMU00000001";
    ASSERT_EQ(m.AbreCupom(), Erro::Nenhum);
    ASSERT_EQ(m.VendeItem("000001", "ARROZ", "T01", 2000, 1050, 0), Erro::Nenhum);   // 21.00 at 18 %
    ASSERT_EQ(m.VendeItem("REF-FEIJAO", "FEIJAO", "F", 1000, 700, 0), Erro::Nenhum);
    ASSERT_EQ(m.Paga("01", 2800), Erro::Nenhum);
    ASSERT_EQ(m.FechaCupom({}), Erro::Nenhum);
    ASSERT_EQ(m.AbreCupom(), Erro::Nenhum);
    ASSERT_EQ(m.VendeItem("000001", "ARROZ", "T01", 1000, 1050, 0), Erro::Nenhum);
    ASSERT_EQ(m.Paga("01", 1050), Erro::Nenhum);
    ASSERT_EQ(m.FechaCupom({}), Erro::Nenhum);
    const std::string estado = (std::filesystem::temp_directory_path() / ("sintegra_" + std::to_string(::getpid()))).string();
    m.Grava(estado);   // the day's items survive a restart of the program
    emu::ModeloFiscal r;
    ASSERT_TRUE(r.Carrega(estado));
    std::filesystem::remove(estado);
    // The reduction is made by the loaded model, so it can only sum items that came through the
    // state file.
    ASSERT_EQ(r.ReducaoZ(), Erro::Nenhum);

    const auto l = r.SintegraDoMes(3, 2024, {"LOJA MODELO", "SAO PAULO", "SP", "", "RUA A", "10", "", "CENTRO",
                                             "01001-000", "ANA", "1133334444"});
    std::vector<std::string> tipos;
    for (const auto& linha : l) {
        EXPECT_EQ(linha.size(), 126u) << linha;
        // Registers beginning with 6 are told apart by a third character, as in 60M or 60A; the
        // others by two.
        tipos.push_back(linha.substr(0, linha[0] == '6' ? 3 : 2));
    }
    EXPECT_EQ(tipos, (std::vector<std::string>{"10", "11", "60M", "60A", "60A", "60D", "60D", "60I", "60I", "60I",
                                               "60R", "60R", "90"}));
    // The tax number loses its punctuation, and the state registration of 12 digits is filled with
    // blanks to 14.
    EXPECT_EQ(l[0].substr(2, 28), "12345678000195110042490114  ");
    // The period runs from the first to the last day of the month, not over the days that had
    // sales.
    EXPECT_EQ(l[0].substr(107, 19), "2024030120240331331");
    EXPECT_EQ(l[2].substr(3, 28), "20240315EMU00000001         ");
    EXPECT_EQ(l[2].substr(31, 26), "0012D000101000103000001001");   // ECF 1, COO 101-103, CRZ 1, CRO 1
    // 28.00 from the first coupon and 10.50 from the second: 38.50.
    EXPECT_EQ(l[2].substr(57, 16), "0000000000003850");
    // The rate is written as 1800 for 18 %, with 21.00 + 10.50 = 31.50 sold under it; code F in
    // the next register is filled with blanks to four characters.
    EXPECT_EQ(l[3].substr(31, 16), "1800000000003150");
    EXPECT_EQ(l[4].substr(31, 16), "F   000000000700");
    // 60D of the rice: 3 kg, 31.50, base 31.50, 18 %, ICMS 5.67.
    EXPECT_EQ(l[5].substr(31, 76), "000001        00000000030000000000000003150000000000000315018000000000000567");
    // 60I of the first coupon's rice: 2 kg, 21.00, ICMS 3.78.
    EXPECT_EQ(l[7].substr(31, 79), "2D000101001000001        000000000200000000000021000000000021001800000000000378");
    // 60R of the rice: 3 kg, 31.50, base 31.50, 18 %, and positions 73 to 126 blank (no ICMS value).
    EXPECT_EQ(l[10].substr(3, 69), std::string("032024") + "000001        " + "0000000003000" + "0000000000003150" +
                                       "0000000000003150" + "1800");
    EXPECT_EQ(l[10].substr(72), std::string(54, ' '));
    EXPECT_EQ(l[11].substr(3, 20), "032024REF-FEIJAO    ");
    EXPECT_EQ(l[11].substr(72), std::string(54, ' '));
    // Ten registers of type 60, then 99 with the count of all 13 lines, the closing one included.
    EXPECT_EQ(l[12].substr(30, 20), "60000000109900000013");
    EXPECT_EQ(l[12].back(), '1');
}

// Register 10 carries the state at positions 96-97: the one given, else the state of the
// address's postal code (the libraries whose call takes no state).
TEST(ModeloFiscal, SintegraRegister10CarriesTheState) {
    auto m = Novo();
    // Each row gives a state, a postal code or neither. Given neither, the two positions hold
    // blanks, which keeps the fields after them in place.
    struct Caso {
        const char* uf;
        const char* cep;
        const char* esperado;
    } casos[] = {{"SP", "", "SP"},       {"", "01001-000", "SP"}, {"", "20040-020", "RJ"}, {"", "30130-010", "MG"},
                 {"", "70040-010", "DF"}, {"", "90010-000", "RS"}, {"", "69900-000", "AC"}, {"", "", "  "}};
    for (const Caso& c : casos) {
        // No coupon was opened in the month, and register 10 is still written.
        const auto l = m.SintegraDoMes(3, 2024, {"LOJA", "CIDADE", c.uf, "", "RUA A", "10", "", "CENTRO", c.cep, "ANA", ""});
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0].substr(95, 2), c.esperado) << c.cep;
    }
}

TEST(Emuladores, TheStateFileNamedByTheEnvironmentFollowsEveryCall) {
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("mvemu-env-" + std::to_string(::getpid()) + ".json")).string();
    ::setenv("MV_FISCAL_EMU_STATE", arquivo.c_str(), 1);
    {
        // The emulator is created after the variable is set and ends with this block, before the
        // variable and the file are removed.
        mvtest::EmuladorFiscal emu("SWECF.DLL");
        emu.Reset({{"coo", 77}});
        emu::ModeloFiscal lido;
        // Loaded while the emulator is still alive, so the file must have been written by the call
        // itself and not at shutdown.
        ASSERT_TRUE(lido.Carrega(arquivo));
        EXPECT_EQ(lido.coo, 77);
    }
    ::unsetenv("MV_FISCAL_EMU_STATE");
    std::filesystem::remove(arquivo);
}

} // namespace
