// The Digiarte driver end to end against the "ECF32M.DLL" emulator; the emulator's journal is
// the oracle for the calls and their arguments.
#include <gtest/gtest.h>

#include <algorithm>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices/digiarte/digiarte.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "sale/encerramento.h"
#include "support/emulador.h"
#include "support/tillemulado.h"

namespace {

// A till of the brand with one driver installed as the global printer, over an emulated library.
// The driver is reached through a plain pointer, since DefineImpressoraFiscal receives the owner;
// the closing data stays in the fixture because the driver is handed only its address.
class Digiarte : public ::testing::Test {
protected:
    Digiarte() : till("DIGIARTE", "", "DG00000123"), emu("ECF32M.DLL") {
        // The counters start from known values, COO 10 and CCF 5, before the driver loads the
        // library. The serial matches the one given to the till, and the clock is the till's own,
        // so identity and time agree unless a test changes them.
        emu.Reset({{"serial", "DG00000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 10}, {"ccf", 5}, {"price_decimals", 3}});
        auto d = std::make_unique<TDigiarte>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        // Marking the journal after the setup keeps the calls of loading and of reading the
        // totalisers out of what the tests list.
        emu.MarcaDiario();
    }
    // Names of the journalled calls in order, without ObtemRetorno: the driver asks for that
    // answer around its commands, as often as the library is busy, and it would hide the sequence
    // under test.
    std::vector<std::string> Funcoes() {
        std::vector<std::string> r;
        for (auto& l : emu.Diario())
            if (l["function"] != "ObtemRetorno") r.push_back(l["function"]);
        return r;
    }
    // Plans the emulator's answers: "fn" names the function, "call" picks which of its calls is
    // meant, and "status" or "result" sets what comes back.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    // Each use builds a new object and destroys the one before, so a reference from an earlier
    // call must not be kept. The driver is pointed at the new object in the same step.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        encerramento->IndicadorDescAcresc = "N";
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // Opens a coupon and sells one item of the price.
    void Venda(double preco) {
        // An ASSERT in a helper leaves only the helper; the test that called it goes on with the
        // failure recorded.
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, preco);
        ASSERT_TRUE(ecf->vendeItem());
        // From here the journal starts with the closing, so indexes such as [0] refer to calls
        // made after the sale.
        emu.MarcaDiario();
    }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    TDigiarte* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

TEST_F(Digiarte, RefusedPortIsAnErrorOfTheFactorysCaller) {
    // The fixture's driver has already opened the port once, so the second OpenCif is the one made
    // by outro.
    Roteiro({{{"fn", "OpenCif"}, {"call", 2}, {"status", "87"}}});
    TDigiarte outro;
    try {
        outro.carregaBiblioteca();
        FAIL() << "opened";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível abrir a porta de comunicação.");
    }
}

TEST_F(Digiarte, FactoryCreatesItForTheBrand) {
    // The brand has to be registered first; criaImpressora then picks the class for the brand the
    // till was set up with.
    RegistraDigiarte();
    auto d = ControlePDV()->criaImpressora();
    EXPECT_NE(dynamic_cast<TDigiarte*>(d.get()), nullptr);
}

TEST(DigiarteBiblioteca, AMissingFunctionIsAFailedCallOfTheLibrary) {
    mvtest::TTillEmulado till("DIGIARTE", "", "DG00000123");
    // Built without the fixture, because the library must come from another folder, a build that
    // lacks the drawer function.
    mvtest::EmuladorFiscal emu("ECF32M.DLL", mvtest::EmuladorFiscal::Pasta() + "/sem-gaveta");
    TDigiarte ecf;
    ecf.carregaBiblioteca();
    // Loading still succeeds and leaves the pointer null; only the drawer call fails, with the
    // usual communication message.
    EXPECT_EQ(ecf.funcoes.AbrirGaveta, nullptr);
    EXPECT_FALSE(ecf.abreGaveta());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Erro de comunicação"}));
}

TEST_F(Digiarte, StatusCodesOfTheAnswer) {
    // Each row is one planned answer to an X reading. Status 01, 03 and even the non-numeric AB
    // pass silently, 33 has a text of its own and 77 falls to the general one. The last two rows
    // spoil the reading of the answer instead of the command, and both count as a communication
    // error.
    struct Caso {
        nlohmann::json roteiro;
        bool resultado;
        std::string mensagem;
    } casos[] = {
        {{{"fn", "LeituraX"}, {"status", "01"}}, true, ""},
        {{{"fn", "LeituraX"}, {"status", "03"}}, true, ""},
        {{{"fn", "LeituraX"}, {"status", "AB"}}, true, ""},
        {{{"fn", "LeituraX"}, {"status", "33"}}, false, "Detectado falta de papel."},
        {{{"fn", "LeituraX"}, {"status", "77"}}, false, "Erro Não Definido!!!"},
        {{{"fn", "ObtemRetorno"}, {"result", -95}}, false, "Erro de comunicação"},
        // The library filled nothing: the preset is still in the buffer.
        {{{"fn", "ObtemRetorno"}, {"no_answer", true}}, false, "Erro de comunicação"},
    };
    for (const auto& c : casos) {
        // A reset and an empty message list for each row, so that neither the state nor a text of
        // the row before can decide this one.
        emu.Reset({{"serial", "DG00000123"}, {"clock", mvtest::TTillEmulado::kRelogio}});
        till.Mensagens->Clear();
        Roteiro({c.roteiro});
        EXPECT_EQ(ecf->leituraX(), c.resultado) << c.roteiro.dump();
        EXPECT_EQ(till.Mostradas(), c.mensagem.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.mensagem})
            << c.roteiro.dump();
    }
}

TEST_F(Digiarte, StatusFortyEightFinishesTheNonFiscalCouponBeforeTheMessage) {
    Roteiro({{{"fn", "LeituraX"}, {"status", "48"}}});
    EXPECT_FALSE(ecf->leituraX());
    // The extra call ends the non-fiscal coupon, yet the X reading still returns false and is not
    // sent a second time.
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"LeituraX", "EncerraCupomNaoFiscal"}));
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Necessário executar uma Leitura X."}));
}

TEST_F(Digiarte, BusyPollsAreAskedAgainUntilTheAnswer) {
    // Drops the pauses recorded during setup, since the whole list is compared below.
    till.Pausas->waits.clear();
    emu.Control({{"busy_polls", 3}});
    EXPECT_TRUE(ecf->leituraX());
    // Three busy polls and the one that brings the answer make four; the pauses are three of
    // kPausaOcupado and a last one of 50.
    EXPECT_EQ(emu.Chamadas("ObtemRetorno").size(), 4u);
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{TDigiarte::kPausaOcupado, TDigiarte::kPausaOcupado,
                                                    TDigiarte::kPausaOcupado, 50}));
    // The polling has an end: with 1000 busy answers the driver gives up and reports a
    // communication error instead of waiting on.
    emu.Control({{"busy_polls", 1000}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Erro de comunicação"}));
}

TEST_F(Digiarte, TwoItemCouponPaidInCashAdvancesCountersAndZAddsAReduction) {
    // The counters are compared as differences from this snapshot, so the test does not depend on
    // the starting values.
    const auto antes = emu.Estado();
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("7891", "ARROZ", 2, 10.5);
    ASSERT_TRUE(ecf->vendeItem());
    till.Item("7892", "FEIJAO", 12.5, 2);
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 50;
    ASSERT_TRUE(ecf->fechaCupom());
    const auto depois = emu.Estado();
    EXPECT_EQ(depois["coo"].get<int>(), antes["coo"].get<int>() + 1);
    EXPECT_EQ(depois["ccf"].get<int>(), antes["ccf"].get<int>() + 1);
    // 2 x 10.50 is 21.00 and 12.5 x 2.00 is 25.00: 46.00 together, or 4600 cents.
    EXPECT_EQ(depois["grand_total"].get<long long>(), antes["grand_total"].get<long long>() + 4600);
    EXPECT_EQ(depois["change"], 0);
    // Quantities travel as six digits with three implied decimals: 2 becomes 002000 and 12.5
    // becomes 012500.
    EXPECT_EQ(emu.Textos("VendaItem", 1), (std::vector<std::string>{"002000", "012500"}));

    ASSERT_TRUE(ecf->reducaoZ());
    const auto z = emu.Estado();
    EXPECT_EQ(z["crz"].get<int>(), antes["crz"].get<int>() + 1);
    ASSERT_EQ(z["fiscal_memory"].size(), 1u);
    // The reduction moves the day's total into a fiscal memory entry; both items were sold under
    // T01, hence the full 4600.
    EXPECT_EQ(z["fiscal_memory"][0]["totals"]["T01"], 4600);
}

TEST_F(Digiarte, ItemKindAndDescriptionWidth) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "CAMISA", 1, 10).DescricaoGrade = "AZUL M";
    ASSERT_TRUE(ecf->vendeItem());
    till.Item("2", "MEIA", 1, 5);
    ASSERT_TRUE(ecf->vendeItem());
    const auto tipos = emu.Textos("VendaItem", 8);
    const auto descricoes = emu.Textos("VendaItem", 9);
    ASSERT_EQ(tipos.size(), 2u);
    EXPECT_EQ(tipos, (std::vector<std::string>{"50", "49"}));  // "2" and "1"
    EXPECT_EQ(descricoes[0].size(), 76u);
    // An item with a grade sends two blocks of 38 characters, 76 in all: "CAMISA" with 32 blanks
    // fills the first and the grade starts the second. Without a grade only the first block is
    // sent.
    EXPECT_EQ(descricoes[0].substr(0, 45), "CAMISA" + std::string(32, ' ') + " AZUL M");
    EXPECT_EQ(descricoes[1], "MEIA" + std::string(34, ' '));
}

TEST_F(Digiarte, RefusedReceivablePaymentShowsItsMessageAndTheClosingGoesOn) {
    Venda(30);
    TEncerramento& e = Encerramento();
    e.VlrDinheiro = 30;
    e.VlrReceber = 10;
    // The second payment is the receivable one: cash goes first, then code 06, then the closing
    // cash call.
    Roteiro({{{"fn", "Pagamento"}, {"call", 2}, {"status", "57"}}});
    // A refusal here is shown but not returned: the last payment and the closing of the coupon
    // still follow.
    EXPECT_TRUE(ecf->fechaCupom());
    EXPECT_EQ(emu.Textos("Pagamento"), (std::vector<std::string>{"01", "06", "01"}));
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Registrador não programado ou troco já realizado."}));
    EXPECT_EQ(emu.Chamadas("FechaCupomFiscal").size(), 1u);
}

TEST_F(Digiarte, RefusedCashPaymentEndsTheClosing) {
    Venda(30);
    Encerramento().VlrDinheiro = 30;
    // The first payment is the cash one, and its refusal stops everything: no further payment is
    // tried and the coupon is not closed.
    Roteiro({{{"fn", "Pagamento"}, {"call", 1}, {"status", "58"}}});
    EXPECT_FALSE(ecf->fechaCupom());
    EXPECT_EQ(emu.Chamadas("Pagamento").size(), 1u);
    EXPECT_TRUE(emu.Chamadas("FechaCupomFiscal").empty());
}

TEST_F(Digiarte, ClosingWithoutCashStillEndsWithTheCashCall) {
    Venda(30);
    Encerramento().VlrCheque = 30;
    EXPECT_TRUE(ecf->fechaCupom());
    const auto pagamentos = emu.Chamadas("Pagamento");
    ASSERT_EQ(pagamentos.size(), 2u);
    // Amounts are fifteen digits in cents, so 30.00 is 000000000003000. The last argument is a
    // character code, 48 for '0' and 49 for '1'; only the final cash call carries '1', which is
    // why it goes out even with a zero amount.
    EXPECT_EQ(pagamentos[0]["arguments"], nlohmann::json({"02", "000000000003000", 48}));
    EXPECT_EQ(pagamentos[1]["arguments"], nlohmann::json({"01", "000000000000000", 49}));
    EXPECT_EQ(emu.Chamadas("TotalizarCupom")[0]["arguments"], nlohmann::json({0, 38, "000000000000000", ""}));
}

TEST_F(Digiarte, FiscalMemoryToAListIsNotAvailable) {
    // The third argument asks for a list. The answer is an empty list, not a null one, and the
    // library is never called.
    auto lista = ecf->leituraMemoriaFiscalReducao("1", "5", true);
    ASSERT_NE(lista, nullptr);
    EXPECT_TRUE(lista->empty());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Opção não disponível para essa impressora"}));
    EXPECT_TRUE(emu.Chamadas("LeMemFiscalReducao").empty());
}

TEST_F(Digiarte, ClockAndIdentityReadings) {
    EXPECT_TRUE(ecf->verificaDataHora());
    EXPECT_EQ(ecf->textoDataHora, "10:00");
    EXPECT_EQ(ecf->getNumeroSerie(), "DG00000123");
    EXPECT_EQ(ecf->getNumeroCupom(), "000010");
    EXPECT_EQ(ecf->getNumeroCaixa(), "0001");
    EXPECT_EQ(ecf->getDataMovimento(), "15/03/24");
    // Sixteen minutes behind the till's clock is already refused, and the refusal is shown once.
    emu.Control({{"clock_skew_minutes", -16}});
    EXPECT_FALSE(ecf->verificaDataHora());
    ASSERT_EQ(till.Mostradas().size(), 1u);
    // The 69 characters end after the first digit of the printer's date, so the exact time is left
    // out of the comparison.
    EXPECT_EQ(till.Mostradas()[0].substr(0, 69),
              "Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: 1");
}

TEST_F(Digiarte, BleedOpensRegistersAndClosesTheNonFiscalCoupon) {
    EXPECT_TRUE(ecf->sangria("", 12.34));
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"AbreCupomNaoVinculado", "OperRegNaoVinculado",
                                                   "EncerraCupomNaoFiscal"}));
    // 12.34 goes out as 1234 cents in fifteen digits, under the register SA.
    EXPECT_EQ(emu.Chamadas("OperRegNaoVinculado")[0]["arguments"],
              nlohmann::json({"SA", "000000000001234", 64, 38, "000000000000000", ""}));
}

TEST_F(Digiarte, ChequesWithLinesShareOneLinkedVoucherEachPrintedItsCopies) {
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    emu.MarcaDiario();
    till.Pausas->waits.clear();
    till.Params->NumeroVias = 2;
    TColCheques cheques;
    // The second cheque has neither number nor lines; it must add nothing to the voucher and not
    // make the printing fail.
    for (const char* texto : {"CHEQUE 1", ""}) {
        auto c = std::make_unique<TCheque>();
        c->Numcheque = texto;
        if (*texto) c->Linhas = {texto};
        ASSERT_TRUE(cheques.adicionar(c));
    }
    TConsultasCheque consultas;
    consultas.cheques = &cheques;
    EXPECT_TRUE(ecf->imprimeComprovantesConsultaCheque(&consultas));
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"AbreCupomVinculado", "ImprimeLinhaNaoFiscal", "ImprimeLinhaNaoFiscal",
                                                   "ImprimeLinhaNaoFiscal", "ImprimeLinhaNaoFiscal",
                                                   "EncerraCupomNaoFiscal"}));
    const auto linhas = emu.Chamadas("ImprimeLinhaNaoFiscal");
    // Four line calls for two copies of a one-line cheque: in the first copy the text, padded to
    // 48 columns, is followed by a line of 48 blanks.
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[0]["arguments"][1], "CHEQUE 1" + std::string(40, ' '));
    EXPECT_EQ(linhas[1]["arguments"][1], std::string(48, ' '));
    // One pause of INTERVALO between the two copies (the others are the answers' own waits).
    EXPECT_EQ(std::count(till.Pausas->waits.begin(), till.Pausas->waits.end(), 300), 1);
    // One linked voucher is counted for the whole list, not one per cheque or copy.
    EXPECT_EQ(emu.Estado()["cdc"], 1);
}

TEST_F(Digiarte, RefusedChequeLineRunsTheCleanupAndFails) {
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    emu.MarcaDiario();
    TColCheques cheques;
    auto c = std::make_unique<TCheque>();
    // Two lines, so the journal can show that the second is not sent once the first is refused.
    c->Linhas = {"CHEQUE 1", "NAO IMPRESSA"};
    ASSERT_TRUE(cheques.adicionar(c));
    TConsultasCheque consultas;
    consultas.cheques = &cheques;
    Roteiro({{{"fn", "ImprimeLinhaNaoFiscal"}, {"call", 1}, {"status", "45"}}});
    EXPECT_FALSE(ecf->imprimeComprovantesConsultaCheque(&consultas));
    // After the refused line come the cancelling call and the end of the non-fiscal coupon, so no
    // voucher stays open although the result is false.
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"AbreCupomVinculado", "ImprimeLinhaNaoFiscal", "CancelaChequeValidacao",
                                                   "EncerraCupomNaoFiscal"}));
}

} // namespace
