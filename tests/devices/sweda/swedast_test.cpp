// The Sweda ST drivers end to end against the "CONVECF.DLL" emulator (and "SWECF.DLL", which the
// binding opens as well).
#include <gtest/gtest.h>

#include <filesystem>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "devices/sweda/swedast.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "support/emulador.h"
#include "support/tillemulado.h"
#include "general/funcoesmirvano.h"

namespace {

const char* const kSerieSwedaST = "SW0000000000000ST100";

// Fixture for a driver that calls named library functions and reports through their result codes.
// Liga builds the whole set-up and can be called again inside a test to start over with another
// printer state. The journal isn't marked afterwards, so it still holds the calls of the set-up,
// and tests that count calls mark it themselves.
class SwedaST : public ::testing::Test {
protected:
    SwedaST() : till("SWEDA", "ST-100", kSerieSwedaST), swecf("SWECF.DLL"), emu("CONVECF.DLL") { Liga({}); }

    // Starts the printer and driver afresh. The state is taken by value so that the serial number
    // and a default clock can be added; a clock given by the test is kept.
    void Liga(nlohmann::json estado, const std::string& truncarred = "") {
        // The previous driver is let go before the emulator under it is reset.
        DefineImpressoraFiscal(nullptr);
        estado["serial"] = kSerieSwedaST;
        if (!estado.contains("clock")) estado["clock"] = mvtest::TTillEmulado::kRelogio;
        emu.Reset(estado);
        // Must be set before carregaBiblioteca, which programs the rounding right after opening
        // the port.
        till.Params->TruncaArred = truncarred;
        // The object is an ST200 held through a pointer to its base. Tests that need the methods
        // of the derived class cast it back.
        auto d = std::make_unique<TSwedaST200>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
    }
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    std::vector<std::string> Funcoes() {
        std::vector<std::string> r;
        for (auto& l : emu.Diario()) r.push_back(l["function"]);
        return r;
    }
    // The fixture owns the closing and the driver points to it. A further call replaces it, so
    // earlier references end there.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // Opens a coupon and sells one item, leaving the coupon open for the test to close. It returns
    // void because the ASSERT macros need that, and a failure prints the messages shown so far.
    void Venda(double quantidade, double preco) {
        ASSERT_TRUE(ecf->abreCupom("", "", "")) << ::testing::PrintToString(till.Mostradas());
        till.Item("1", "ITEM", quantidade, preco);
        ASSERT_TRUE(ecf->vendeItem()) << ::testing::PrintToString(till.Mostradas());
    }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal swecf;
    mvtest::EmuladorFiscal emu;
    TSwedaST100* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

TEST_F(SwedaST, FactoryCreatesBothModels) {
    RegistraSwedaST();
    // The temporary driver lives until the end of the statement, long enough to check its type.
    // The driver installed by the fixture isn't touched.
    EXPECT_NE(dynamic_cast<TSwedaST100*>(ControlePDV()->criaImpressora().get()), nullptr);
    till.Params->Modelo = "ST-200";
    EXPECT_NE(dynamic_cast<TSwedaST200*>(ControlePDV()->criaImpressora().get()), nullptr);
    EXPECT_EQ(ecf->prefixosAliquota.IsencaoICMS, "II");
    EXPECT_TRUE(ecf->flagModelo3 && ecf->flagModelo5);
    EXPECT_FALSE(ecf->flagModelo4);
}

// "T" selects truncation, while "A" and an empty setting both select rounding. The call has to be
// the second in the journal, directly after the port is opened.
TEST_F(SwedaST, RoundingIsProgrammedRightAfterThePortOpens) {
    const std::pair<const char*, const char*> casos[] = {{"T", "ECF_ProgramaTruncamento"},
                                                         {"A", "ECF_ProgramaArredondamento"},
                                                         {"", "ECF_ProgramaArredondamento"}};
    for (const auto& [ajuste, funcao] : casos) {
        Liga({}, ajuste);
        const auto f = Funcoes();
        ASSERT_GE(f.size(), 2u) << ajuste;
        EXPECT_EQ(f[0], "ECF_AbrePortaSerial") << ajuste;
        EXPECT_EQ(f[1], funcao) << ajuste;
        // The IFS library's port is opened too.
        EXPECT_FALSE(swecf.Chamadas("ordinal_1").empty());
        // Liga resets just the other emulator. Marking this one makes the next round see its own
        // port opening and not the one already counted.
        swecf.MarcaDiario();
    }
    // The last case left the setting empty, so this shows that empty is reported as "A".
    EXPECT_EQ(ecf->getModoArredondamento(), "A");
}

// A result of 0 from the port opening becomes an exception and not a return value. The driver here
// is a separate one that is never installed.
TEST_F(SwedaST, APortThatWillNotOpenRaises) {
    emu.Reset({});
    Roteiro({{{"fn", "ECF_AbrePortaSerial"}, {"result", 0}}});
    TSwedaST100 outro;
    try {
        outro.carregaBiblioteca();
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Não foi possível abrir a porta de comunicação");
    }
}

TEST_F(SwedaST, APendingReductionRefusesTheCoupon) {
    // The business day is one behind the clock of 15/03/2024, which is what makes the reduction
    // pending.
    Liga({{"business_date", "14/03/2024"}});
    emu.MarcaDiario();
    EXPECT_FALSE(ecf->abreCupom("", "", ""));
    // The printer answers with the general code -27. The message below names the real cause, so
    // the driver looks further than the code.
    EXPECT_EQ(emu.Chamadas("ECF_AbreCupomMFD")[0]["result"], -27);
    EXPECT_EQ(till.Mostradas().back(), "Redução Z pendente!");
    EXPECT_TRUE(ecf->verificaZPendente());
}

TEST_F(SwedaST, AnswerCodes) {
    struct Caso {
        int codigo;
        const char* texto;
    };
    const Caso casos[] = {{0, "Erro de comunicação, a Função nao conseguiu enviar o comando"},
                          {-1, "Erro de execução da função."},
                          {-2, "Parâmetro inválido na função."},
                          {-27, "Status do ECF diferente de 6,0,0,0 (Ack, St1, St2 e St3)."}};
    for (const Caso& c : casos) {
        // The messages pile up over the cases, so each case is measured against the count before
        // it.
        const std::size_t antes = till.Mostradas().size();
        EXPECT_FALSE(ecf->analisaRetorno(c.codigo));
        ASSERT_EQ(till.Mostradas().size(), antes + 1) << c.codigo;
        EXPECT_EQ(till.Mostradas().back(), c.texto);
    }
    // The coupon-state question answering -27 itself does not loop.
    Roteiro({{{"fn", "ECF_StatusCupomFiscal"}, {"count", 0}, {"result", -27}}});
    EXPECT_FALSE(ecf->isCupomAberto());
    EXPECT_EQ(till.Mostradas().back(), "Status do ECF diferente de 6,0,0,0 (Ack, St1, St2 e St3).");
    // Switching the messages off silences the driver but doesn't change its verdict: the code -1
    // still returns false.
    ecf->mostraMensagens = false;
    const std::size_t antes = till.Mostradas().size();
    EXPECT_FALSE(ecf->analisaRetorno(-1));
    EXPECT_EQ(till.Mostradas().size(), antes);
}

// The status text holds three numbers: the acknowledgement, 6 when the command was accepted, and
// then two status bytes. Liga runs before the later cases so that a script set to repeat without
// end doesn't carry over.
TEST_F(SwedaST, StatusBytes) {
    // Paper out in terminal-service mode: the check reads the status after a success.
    till.Params->TerminalService = true;
    Liga({});
    Roteiro({{{"fn", "ECF_RetornoImpressora"}, {"count", 0}, {"status", "6,128,0"}}});
    EXPECT_FALSE(ecf->analisaRetorno(1));
    EXPECT_EQ(till.Mostradas().back(), "Papel Acabou!!\r\n");
    // A coupon open alone is no fault; a fatal state asks the program to end.
    Liga({});
    Roteiro({{{"fn", "ECF_RetornoImpressora"}, {"count", 0}, {"status", "6,2,0"}}});
    EXPECT_TRUE(ecf->verificaStatus());
    Liga({});
    // 21 is the ASCII code for a negative acknowledgement. The driver shows the fatal message and
    // asks the program to end, and the test checks that request rather than the return value.
    Roteiro({{{"fn", "ECF_RetornoImpressora"}, {"count", 0}, {"status", "21,0,0"}}});
    ecf->verificaStatus();
    EXPECT_EQ(till.Mostradas().back(), "Mirvano - ECF - Erro Fatal na Impressora");
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
}

// Price and quantity are both sent in thousandths: 2.99 as 2990 and 1.5 as 1500. The name is
// filled to 29 characters in the item line and to 37 in the extension.
TEST_F(SwedaST, ItemAmountsAndTheExtendedDescription) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    emu.MarcaDiario();
    till.Item("7", "ITEM", 1.5, 2.99);
    ASSERT_TRUE(ecf->vendeItem());
    auto venda = emu.Chamadas("ECF_VendeItemDepartamento");
    ASSERT_EQ(venda.size(), 1u);
    EXPECT_EQ(venda[0]["arguments"][3], "2990");
    EXPECT_EQ(venda[0]["arguments"][4], "1500");
    EXPECT_EQ(venda[0]["arguments"][7], "01");
    EXPECT_EQ(venda[0]["arguments"][8], "UN");
    // The item codes always go in front, so the extension always follows.
    const std::string prefixo = ecf->prefixoDescricaoItem(*ColProdutos().GetItem(0));
    EXPECT_EQ(venda[0]["arguments"][1], prefixo + "ITEM" + std::string(25, ' '));
    EXPECT_EQ(emu.Textos("ECF_AumentaDescricaoItem"), (std::vector<std::string>{prefixo + "ITEM" + std::string(33, ' ')}));
    // A grade: the extension carries it; the item line carries the name cut to 29.
    auto& item = till.Item("8", std::string(45, 'D'), 1, 1);
    // The grade has to be set before the sale. Of the 45 letters of the name, 37 stay in the
    // extension, followed by " AZUL", and 29 in the item line, which doesn't show the grade.
    item.DescricaoGrade = "AZUL";
    ASSERT_TRUE(ecf->vendeItem());
    const auto extensao = emu.Chamadas("ECF_AumentaDescricaoItem");
    ASSERT_EQ(extensao.size(), 2u);
    EXPECT_EQ(extensao[1]["arguments"][0], prefixo + std::string(37, 'D') + " AZUL");
    EXPECT_EQ(emu.Chamadas("ECF_VendeItemDepartamento")[1]["arguments"][1], prefixo + std::string(29, 'D'));
}

// Cards go first, one payment each, and cash goes last. The amounts 4 + 6 + 5 + 5 + 10 make up the
// 30.00 of the sale.
TEST_F(SwedaST, PaymentsInTheirOrderCashLast) {
    Venda(1, 30);
    auto& e = Encerramento();
    e.VlrDinheiro = 10;
    e.VlrCartaFrete = 5;
    ecf->totalizadores.nomeCartaFrete = "CARTAFRETE";
    e.VlrCheque = 5;
    e.VlrCartao = 10;
    e.Cartoes = std::make_unique<TColCartoes>();
    // Add returns the card it was given, so the amount can be set in the same statement.
    for (double v : {4.0, 6.0}) e.Cartoes->Add(new TCartao())->Valor = v;
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->fechaCupom()) << emu.Diario().back().dump() << ::testing::PrintToString(till.Mostradas());
    std::vector<std::string> nomes, valores;
    for (auto& l : emu.Chamadas("ECF_EfetuaFormaPagamentoDescricaoForma")) {
        nomes.push_back(l["arguments"][0]);
        valores.push_back(l["arguments"][1]);
    }
    ASSERT_EQ(nomes.size(), 5u);
    EXPECT_EQ(valores, (std::vector<std::string>{"4,00", "6,00", "5,00", "5,00", "10,00"}));
    // The third and fourth payments are both 5,00, so the name is what shows that the cheque comes
    // before the freight letter.
    EXPECT_EQ(nomes[2], ecf->totalizadores.nomeCheque);
    EXPECT_EQ(nomes[4], ecf->totalizadores.nomeDinheiro);
    // A quick closing registers the cards as one.
    till.Params->EncerramentoRapido = "S";
    Venda(1, 10);
    auto& r = Encerramento();
    r.VlrCartao = 10;
    r.Cartoes = std::make_unique<TColCartoes>();
    for (double v : {4.0, 6.0}) r.Cartoes->Add(new TCartao())->Valor = v;
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->fechaCupom());
    const auto rapido = emu.Chamadas("ECF_EfetuaFormaPagamentoDescricaoForma");
    ASSERT_EQ(rapido.size(), 1u);
    EXPECT_EQ(rapido[0]["arguments"][0], ecf->totalizadores.nomeCartao);
}

// When the printer refuses a payment, the driver must stop before ECF_TerminaFechamentoCupom, as
// the coupon isn't fully paid.
TEST_F(SwedaST, ARefusedPaymentStopsTheClosing) {
    Venda(1, 10);
    Encerramento().VlrDinheiro = 10;
    Roteiro({{{"fn", "ECF_EfetuaFormaPagamentoDescricaoForma"}, {"result", -1}}});
    EXPECT_FALSE(ecf->fechaCupom());
    EXPECT_EQ(till.Mostradas().back(),
              "Forma de pagamento não configurada corretamente.\rVenda não poderá ser finalizada. Verifique as "
              "configurações.");
    EXPECT_TRUE(emu.Chamadas("ECF_TerminaFechamentoCupom").empty());
}

// The three fixed texts, the machine number and six voucher lines give at least ten lines. Just
// the first eight are sent, each ending in "\r\n", while linhasMensagem keeps the full list.
TEST_F(SwedaST, TheClosingMessageKeepsEightLines) {
    Venda(1, 10);
    auto& e = Encerramento();
    e.VlrDinheiro = 10;
    till.Params->MensagemFixa = "FIXA1";
    till.Params->MensagemFixa2 = "FIXA2";
    till.Params->MensagemFixa3 = "FIXA3";
    till.Params->ImpNumMaqCupom = true;
    // The economic card print puts the card's voucher lines in the message.
    till.Params->ImpressaoEconomicaTEF = 1;
    e.Cartoes = std::make_unique<TColCartoes>();
    e.Cartoes->Add(new TCartao())->Via1 = {"V1", "V2", "V3", "V4", "V5", "V6"};
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->fechaCupom());
    ASSERT_GE(ecf->linhasMensagem->size(), 10u);
    const std::string mensagem = emu.Chamadas("ECF_TerminaFechamentoCupom")[0]["arguments"][0];
    std::string esperado;
    for (int i = 0; i < 8; ++i) esperado += (*ecf->linhasMensagem)[static_cast<std::size_t>(i)] + "\r\n";
    EXPECT_EQ(mensagem, esperado);
}

// The library loaded here comes from a folder whose copy lacks the drawer function. The driver
// must notice this and report the communication error, the same text as for code 0, instead of
// calling through a missing address.
TEST_F(SwedaST, AMissingFunctionIsNeverCalled) {
    emu.Reset({{"serial", kSerieSwedaST}, {"clock", mvtest::TTillEmulado::kRelogio}});
    mvtest::EmuladorFiscal semGaveta("CONVECF.DLL", mvtest::EmuladorFiscal::Pasta() + "/sem-gaveta");
    // This emulator must be ready before carregaBiblioteca below, because the driver binds to the
    // library found at that moment.
    semGaveta.Reset({{"serial", kSerieSwedaST}, {"clock", mvtest::TTillEmulado::kRelogio}});
    TSwedaST100 outro;
    outro.carregaBiblioteca();
    EXPECT_FALSE(outro.abreGaveta());
    EXPECT_EQ(till.Mostradas().back(), "Erro de comunicação, a Função nao conseguiu enviar o comando");
    EXPECT_TRUE(semGaveta.Chamadas("ECF_AcionaGaveta").empty());
}

// One method switches daylight saving on and then off. Its result tells whether the printer and
// system clocks agree afterwards, not whether the printer took the command.
TEST_F(SwedaST, DaylightSavingAnswersWhetherTheClocksAgree) {
    // The printer an hour behind: entering daylight saving brings the clocks together.
    emu.Control({{"clock_offset_seconds", -3600}});
    EXPECT_TRUE(ecf->programaHorarioVerao());
    EXPECT_FALSE(TerminoAplicacaoSolicitado());
    // Leaving it puts the printer an hour off: false, and the program is asked to end.
    EXPECT_FALSE(ecf->programaHorarioVerao());
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
}

// A difference of 14 minutes passes and one of 16 is refused. The offset is then put back to zero
// so that the sale runs with both clocks in step.
TEST_F(SwedaST, ClockAndCounters) {
    EXPECT_TRUE(ecf->verificaDataHora());
    EXPECT_EQ(ecf->textoDataHora, "10:00");
    emu.Control({{"clock_offset_seconds", 14 * 60}});
    EXPECT_TRUE(ecf->verificaDataHora());
    emu.Control({{"clock_offset_seconds", 16 * 60}});
    EXPECT_FALSE(ecf->verificaDataHora());
    emu.Control({{"clock_offset_seconds", 0}});
    EXPECT_EQ(plat::Trim(ecf->getNumeroSerie()), kSerieSwedaST);
    Venda(1, 10);
    // The emulator starts without a number of its own, so the first coupon is 1, given as six
    // digits in the text and as a plain integer by getContadorCOO.
    EXPECT_EQ(ecf->getNumeroCupom(), "000001");
    EXPECT_EQ(ecf->getContadorCOO(), 1);
    EXPECT_TRUE(ecf->isCupomAberto());
}

// Sells, closes and reduces, then reads the figures of that reduction. The 10.00 must appear under
// the rate T1800, and the date is the day of the emulated clock.
TEST_F(SwedaST, ReductionData) {
    Venda(1, 10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    ASSERT_TRUE(ecf->reducaoZ());
    auto dados = ecf->getDadosReducaoZ();
    ASSERT_NE(dados, nullptr);
    EXPECT_EQ(dados->Crz, "0001");
    EXPECT_EQ(dados->NumSerie, kSerieSwedaST);
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", dados->DataMovimento), "15/03/2024");
    ASSERT_GE(dados->Aliquotas.Count(), 1);
    EXPECT_EQ(dados->Aliquotas.GetItem(0)->Codigo, "T1800");
    EXPECT_DOUBLE_EQ(dados->Aliquotas.GetItem(0)->Valor, 10);
    EXPECT_EQ(dados->Aliquotas.GetItem(0)->Indice, 1);
}

TEST_F(SwedaST, IssRatesAndTheOrderOfTheTotalisers) {
    std::string lista = "05,";
    // Index 1 isn't in the list, so the rate is "T" and the list stays as it was. Index 5 matches
    // "05," and gives "S".
    EXPECT_EQ(TSwedaST100::tipoAliquota(lista, 1), "T");
    EXPECT_EQ(TSwedaST100::tipoAliquota(lista, 5), "S");
    // The list is passed by reference and a matched entry is taken out, which leaves it empty
    // here.
    EXPECT_EQ(lista, "");
    TDadosReducaoZ dados;
    int ordem = 0;
    // A total of zero adds no entry and doesn't advance the order.
    ecf->getTotalizadoresParciais(dados, "00000000000000", "DT", ordem);
    EXPECT_EQ(ordem, 0);
    // The non-fiscal totals are added into one entry: 100 + 200 + 0 cents make 3.00 under "OPNF".
    ecf->getTotalizadoresNaoFiscais(dados, "00000000000100 00000000000200 00000000000000", ordem);
    ecf->getTotalizadoresParciais(dados, "00000000000150", "Can-S", ordem);
    ASSERT_EQ(dados.Aliquotas.Count(), 2);
    EXPECT_EQ(dados.Aliquotas.GetItem(0)->Codigo, "OPNF");
    EXPECT_DOUBLE_EQ(dados.Aliquotas.GetItem(0)->Valor, 3);
    EXPECT_EQ(dados.Aliquotas.GetItem(0)->Indice, 0);
    // The index jumps from 0 to 2, so it can't be used as a position in the list.
    EXPECT_EQ(dados.Aliquotas.GetItem(1)->Indice, 2);
}

// Asks for three days of which just the middle one has a sale. The days before and after answer
// -3, which is passed over, and the whole call still succeeds.
TEST_F(SwedaST, Cat52SkipsADayWithoutMovement) {
    Venda(1, 10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    ASSERT_TRUE(ecf->reducaoZ());
    emu.MarcaDiario();
    std::string pasta;
    const TDateTime dia = plat::StrToDate("15/03/2024");
    ASSERT_TRUE(ecf->geraArquivoMFPorData(pasta, 2, dia - 1, dia + 1)) << nlohmann::json(emu.Diario()).dump();
    std::vector<int> codigos;
    for (auto& l : emu.Chamadas("ECF_GeraRegistrosCAT52MFD")) codigos.push_back(l["result"]);
    EXPECT_EQ(codigos, (std::vector<int>{-3, 1, -3}));
    EXPECT_EQ(pasta, "C:\\CONVECF\\SWEDA\\RFD\\S E F A Z - ArqDigital = [CD] & [Transmitir]");
    EXPECT_EQ(emu.Chamadas("ECF_GeraRegistrosCAT52MFD")[1]["arguments"][1], "15/03/2024");
}

TEST_F(SwedaST, BinaryDownloadsAreSignedOnlyWhenTheyWork) {
    const std::string pasta = CriaFuncoesMirvano().PastaArquivosFiscais();
    // File names are made of the serial number and the emulated date and time, so the test can
    // work out the name in advance.
    const std::string base = pasta + std::string(kSerieSwedaST) + "_20240315_100000";
    // When the download fails, the call returns false and no text file may be left under that
    // name. The numbers are sent filled to six digits all the same, "12" as 000012.
    Roteiro({{{"fn", "ECF_DownloadMFD"}, {"result", -1}}});
    EXPECT_FALSE(ecf->geraArquivoBinarioMFDPorCOO("12", "1234"));
    EXPECT_FALSE(plat::FileExists(base + ".TXT"));
    const auto download = emu.Chamadas("ECF_DownloadMFD");
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0]["arguments"][1], "2");
    EXPECT_EQ(download[0]["arguments"][2], "000012");
    EXPECT_EQ(download[0]["arguments"][3], "001234");
}

TEST_F(SwedaST, SintegraHeaderFromTheCompanyRecord) {
    auto dono = std::make_unique<TEmpresa>();
    // The reference stays valid after the move below, since moving the owner doesn't move the
    // record itself.
    TEmpresa& empresa = *dono;
    empresa.NomeEmpresa = "LOJA MODELO";
    empresa.Numero = "120";
    empresa.telefone = "(11)3333-4444";
    empresa.Cep = "01.234-567";
    empresa.Cidade = "SAO PAULO";
    empresa.Estado = "SP";
    DefineEmpresaPdv(std::move(dono));
    const bool ok = ecf->geraSintegra(3, 2024);
    // Taken out before the first ASSERT, so that a failure can't leave this company in place for
    // later tests.
    DefineEmpresaPdv(nullptr);
    ASSERT_TRUE(ok);
    const auto a = emu.Chamadas("ECF_RelatorioSintegraMFD")[0]["arguments"];
    EXPECT_EQ(a[0], 63);
    // The month is filled to two digits and the year cut to its last two. The postal code loses
    // its punctuation, while the telephone number is passed on as it stands.
    EXPECT_EQ(a[2], "03");
    EXPECT_EQ(a[3], "24");
    EXPECT_EQ(a[6], "120");
    EXPECT_EQ(a[9], "SAO PAULO SP");
    EXPECT_EQ(a[10], "01234567");
    EXPECT_EQ(a[11], "(11)3333-4444");
    EXPECT_EQ(a[12], " ");
    EXPECT_EQ(a[13], "LOJA MODELO");
}

// Kind "D" opens the report under the code set in the parameters, and "X" opens it with an empty
// one. Cash amounts are sent as text with a decimal comma.
TEST_F(SwedaST, ManagementReportKindsAndCash) {
    till.Params->CodGerencialDavsEmitidos = "07";
    ASSERT_TRUE(ecf->relatorioGerencial({"LINHA"}, "D", true, true));
    ASSERT_TRUE(ecf->relatorioGerencial({"LINHA"}, "X", true, true));
    const auto abre = emu.Chamadas("ECF_AbreRelatorioGerencialMFD");
    ASSERT_EQ(abre.size(), 2u);
    EXPECT_EQ(abre[0]["arguments"][0], "07");
    EXPECT_EQ(abre[1]["arguments"][0], "");
    // Puts 50.00 in before the 10.00 is taken out.
    ASSERT_TRUE(ecf->suprimento("", "", 50));
    ASSERT_TRUE(ecf->sangria("", 10));
    EXPECT_EQ(emu.Chamadas("ECF_Sangria")[0]["arguments"][0], "10,00");
    // With "N" the drawer check answers false without asking the printer at all.
    till.Params->AbrirGaveta = "N";
    emu.MarcaDiario();
    EXPECT_FALSE(ecf->verificaGaveta());
    EXPECT_TRUE(emu.Chamadas("ECF_VerificaEstadoGaveta").empty());
}

// The first copy takes five calls, one for each line. After the cut come five for the second copy
// and one for the whole reduced copy, which makes six.
TEST_F(SwedaST, CardVoucherCopiesWithACutBetween) {
    Venda(1, 10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    till.Params->ImpressaoEconomicaTEF = 0;
    TColCartoes cartoes;
    TCartao* c = cartoes.Add(new TCartao());
    c->Valor = 10;
    c->PrimeiraVia = std::vector<std::string>{"A1", "A2", "A3", "A4", "A5   "};
    c->SegundaVia = std::vector<std::string>{"B1", "B2", "B3", "B4", ""};
    c->ViaReduzida = std::vector<std::string>{"R1", "R2"};
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->imprimeComprovantesTEF(&cartoes));
    std::vector<std::string> f;
    // The status reads between the calls are left out, so the comparison covers just what shapes
    // the printed voucher.
    for (auto& l : emu.Diario())
        if (l["function"] != "ECF_RetornoImpressora") f.push_back(l["function"]);
    std::vector<std::string> esperado{"ECF_AbreComprovanteNaoFiscalVinculado"};
    for (int i = 0; i < 5; ++i) esperado.push_back("ECF_UsaComprovanteNaoFiscalVinculado");
    esperado.push_back("ECF_AtivaDesativaCorteProximoMFD");
    for (int i = 0; i < 6; ++i) esperado.push_back("ECF_UsaComprovanteNaoFiscalVinculado");
    esperado.push_back("ECF_FechaComprovanteNaoFiscalVinculado");
    EXPECT_EQ(f, esperado);
    const auto linhas = emu.Textos("ECF_UsaComprovanteNaoFiscalVinculado");
    // Trailing spaces are trimmed, but an empty line is sent as one space. The reduced copy goes
    // out in a single call with its lines joined by "\r\n".
    EXPECT_EQ(linhas[4], "A5");
    EXPECT_EQ(linhas[9], " ");
    EXPECT_EQ(linhas[10], "R1\r\nR2\r\n");
}

// Numbers are brought to six digits in both directions: "0001234" loses a zero and "12" gains
// four. The download is then formatted into the file the caller named.
TEST_F(SwedaST, St200DetailTapeByCooSendsEachNumberPaddedToSix) {
    auto* st200 = dynamic_cast<TSwedaST200*>(ecf);
    ASSERT_NE(st200, nullptr);
    const std::string destino = (till.Pasta() / "mfd.txt").string();
    ASSERT_TRUE(st200->downloadMFDPorCOO(destino, "0001234", "12"));
    const auto d = emu.Chamadas("ECF_DownloadMFD");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["arguments"][1], "2");
    EXPECT_EQ(d[0]["arguments"][2], "001234");
    EXPECT_EQ(d[0]["arguments"][3], "000012");
    const auto f = emu.Chamadas("ECF_FormatoDadosMFD");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]["arguments"][1], destino);
    EXPECT_EQ(f[0]["arguments"][3], "2");
    EXPECT_TRUE(plat::FileExists(destino));
}

TEST_F(SwedaST, St200AtoCotepeFiles) {
    auto* st200 = dynamic_cast<TSwedaST200*>(ecf);
    const std::string pasta = CriaFuncoesMirvano().PastaArquivosFiscais();
    const TDateTime dia = plat::StrToDate("15/03/2024");
    std::string arquivo;
    ASSERT_TRUE(st200->geraAtoCotepeTDMPorData(arquivo, dia, dia));
    EXPECT_EQ(arquivo, pasta + "TDM" + kSerieSwedaST + "_20240315_100000.TXT");
    // The serial number reads are dropped, which leaves the order that matters: download, format,
    // then produce the report from the formatted data.
    std::vector<std::string> ordem;
    for (auto& l : emu.Diario())
        if (l["function"] != "ECF_NumeroSerieMFD" && std::string(l["function"]).find("MFD") != std::string::npos)
            ordem.push_back(l["function"]);
    EXPECT_EQ(ordem, (std::vector<std::string>{"ECF_DownloadMFD", "ECF_FormatoDadosMFD", "ECF_ReproduzirMemoriaFiscalMFD"}));
    const auto r = emu.Chamadas("ECF_ReproduzirMemoriaFiscalMFD");
    EXPECT_EQ(r[0]["arguments"], (nlohmann::json{"3", "150324", "150324", arquivo, pasta + "MFD_Data.txt"}));
    // The formatted data is a working file and must be gone once the report is made.
    EXPECT_FALSE(plat::FileExists(pasta + "MFD_Data.txt"));
    // A failed download: no file, the name still comes back.
    emu.MarcaDiario();
    // The first download was made above, and marking the journal doesn't restart the count, so the
    // one to fail is call 2.
    Roteiro({{{"fn", "ECF_DownloadMFD"}, {"call", 2}, {"result", -1}}});
    arquivo.clear();
    EXPECT_FALSE(st200->geraAtoCotepeTDMPorData(arquivo, dia, dia));
    EXPECT_FALSE(arquivo.empty());
    EXPECT_TRUE(emu.Chamadas("ECF_ReproduzirMemoriaFiscalMFD").empty());
    // The script covered one call, so this third download works. The report takes the coupon
    // number with seven digits, 0000015, not the six used for the download.
    ASSERT_TRUE(st200->geraAtoCotepeMFDPorCOO("15", "20", arquivo));
    EXPECT_EQ(emu.Chamadas("ECF_ReproduzirMemoriaFiscalMFD")[0]["arguments"][1], "0000015");
}

} // namespace
