#include "modelofiscal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/emulador.h"

namespace {

using emu::Erro;

emu::ModeloFiscal Novo() {
    emu::ModeloFiscal m;
    m.Reinicia({{"clock", "15/03/2024 10:00:00"}, {"coo", 100}});
    return m;
}

TEST(ModeloFiscal, CouponStatesRefuseWhatDoesNotFit) {
    auto m = Novo();
    EXPECT_EQ(m.VendeItem("1", "A", "T01", 1000, 100, 0), Erro::CupomNaoAberto);
    ASSERT_EQ(m.AbreCupom(), Erro::Nenhum);
    EXPECT_EQ(m.AbreCupom(), Erro::DocumentoAberto);
    EXPECT_EQ(m.Paga("01", 100), Erro::SemItens);
    EXPECT_EQ(m.VendeItem("1", "A", "T09", 1000, 100, 0), Erro::AliquotaInvalida);
    ASSERT_EQ(m.VendeItem("1", "A", "T01", 1500, 333, 0), Erro::Nenhum);   // 1.5 x 3.33 = 5.00 (4.995)
    ASSERT_EQ(m.VendeItem("2", "B", "F  ", 1000, 700, 0), Erro::Nenhum);
    EXPECT_EQ(m.SubtotalCent(), 1200);
    EXPECT_EQ(m.CancelaItem(3), Erro::ItemInexistente);
    ASSERT_EQ(m.CancelaItem(2), Erro::Nenhum);
    EXPECT_EQ(m.FechaCupom({}), Erro::CupomNaoTotalizado);
    ASSERT_EQ(m.AjustaSubtotal(-100), Erro::Nenhum);
    EXPECT_EQ(m.VendeItem("3", "C", "T01", 1000, 100, 0), Erro::CupomTotalizado);
    ASSERT_EQ(m.Paga("02", 300), Erro::Nenhum);
    EXPECT_EQ(m.FechaCupom({}), Erro::CupomNaoTotalizado);
    ASSERT_EQ(m.Paga("01", 500), Erro::Nenhum);
    EXPECT_EQ(m.TrocoCent(), 400);
    ASSERT_EQ(m.FechaCupom({"OBRIGADO"}), Erro::Nenhum);
    EXPECT_EQ(m.coo, 101);
    EXPECT_EQ(m.ccf, 1);
    EXPECT_EQ(m.grandeTotalCent, 400);
    EXPECT_EQ(m.totaisDia["T01"], 500);
    EXPECT_EQ(m.cancelamentosDiaCent, 700);
    EXPECT_EQ(m.descontosDiaCent, 100);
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
    EXPECT_TRUE(m.totaisDia.empty());
    EXPECT_EQ(m.AbreCupom(), Erro::DiaEncerrado);
    EXPECT_EQ(m.ReducaoZ(), Erro::JaFezReducao);
    m.Ajusta({{"clock", "16/03/2024 08:00:00"}});
    EXPECT_EQ(m.AbreCupom(), Erro::Nenhum);
    EXPECT_EQ(m.DataMovimento(), "16/03/2024");
    // The next day without a reduction: the pending Z blocks the following day.
    ASSERT_EQ(m.CancelaCupom(), Erro::Nenhum);
    m.Ajusta({{"clock", "17/03/2024 08:00:00"}});
    EXPECT_EQ(m.AbreCupom(), Erro::ZPendente);
    const auto linhas = m.LeituraMemoriaFiscal(1, 1, false);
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
    ASSERT_EQ(m.ReducaoZ(), Erro::Nenhum);
    m.Grava(arquivo);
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

TEST(Emuladores, TheStateFileNamedByTheEnvironmentFollowsEveryCall) {
    const std::string arquivo =
        (std::filesystem::temp_directory_path() / ("mvemu-env-" + std::to_string(::getpid()) + ".json")).string();
    ::setenv("MV_FISCAL_EMU_STATE", arquivo.c_str(), 1);
    {
        mvtest::EmuladorFiscal emu("SWECF.DLL");
        emu.Reset({{"coo", 77}});
        emu::ModeloFiscal lido;
        ASSERT_TRUE(lido.Carrega(arquivo));
        EXPECT_EQ(lido.coo, 77);
    }
    ::unsetenv("MV_FISCAL_EMU_STATE");
    std::filesystem::remove(arquivo);
}

} // namespace
