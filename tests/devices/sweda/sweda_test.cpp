// The Sweda IFS-7000I driver end to end against the "SWECF.DLL" emulator: the journal of the
// emulator is the oracle for the exact commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "devices/sweda/sweda.h"
#include "platform/base/exception.h"
#include "sale/encerramento.h"
#include "support/emulador.h"
#include "support/tillemulado.h"

namespace {

const std::string ESC = "\x1b";

// Fixture for one driver wired to an emulated printer. The constructor installs the driver and
// marks the journal; a test may then script the answers with Roteiro, call the driver, and compare
// the commands, the messages shown, the pauses and the emulator's counters. The installed driver
// is owned elsewhere, so ecf is a plain pointer to it.
class Sweda : public ::testing::Test {
protected:
    Sweda() : till("SWEDA", "IFS-7000I", "SW000123"), emu("SWECF.DLL") {
        // With coo at 41, the first coupon a test opens is number 42, which is why the voucher
        // commands below contain 000042.
        emu.Reset({{"serial", "SW000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}, {"ccf", 20}});
        auto d = std::make_unique<TSweda>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        emu.MarcaDiario();
    }

    // The commands sent, from the "." on, without the ESC and the "}".
    std::vector<std::string> Comandos() {
        // Nothing is filtered, so the driver's own reads, such as ".271", must appear in the lists
        // the tests compare. Both strips check for an empty text first, because the first strip
        // may leave nothing.
        std::vector<std::string> r;
        for (std::string c : emu.Textos("ordinal_3")) {
            if (!c.empty() && c[0] == '\x1b') c.erase(0, 1);
            if (!c.empty() && c.back() == '}') c.pop_back();
            r.push_back(c);
        }
        return r;
    }
    // Matches the start of the command and keeps the order sent. A short prefix catches more:
    // ".12" would match both ".12NN" and ".12SN".
    std::vector<std::string> ComPrefixo(const std::string& prefixo) {
        std::vector<std::string> r;
        for (const auto& c : Comandos())
            if (c.rfind(prefixo, 0) == 0) r.push_back(c);
        return r;
    }
    // Replaces the emulator's answers for chosen calls of a function. "call" is the first call
    // affected and "count" how many follow from there; 0 means without end, and leaving it out
    // covers a single call.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }

    // A closing with its payments, held by the device.
    TEncerramento& Encerramento() {
        // The fixture owns the closing and the driver just points to it. Calling this again
        // destroys the previous closing, so a reference from an earlier call must not be used any
        // more.
        encerramento = std::make_unique<TEncerramento>();
        // "N" stands for neither discount nor surcharge: a closing left this way sends no ".03"
        // and no ".11".
        encerramento->IndicadorDescAcresc = "N";
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    TSweda* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

// The vendor folder is set to an empty one while a copy of the library lies in the till's folder.
// Loading must raise the exception and not fall back on that copy.
TEST(SwedaBiblioteca, MissingFromItsFolderRefusesTheDeviceEvenWhenFoundElsewhere) {
    mvtest::TTillEmulado till("SWEDA", "IFS-7000I", "SW000123");
    const auto vazia = till.Pasta() / "libs";
    std::filesystem::create_directories(vazia);
    // A library of that name beside the executable and on the loader's path must not be used.
    std::filesystem::copy_file(mvtest::EmuladorFiscal::Pasta() + "/libswecf.so", till.Pasta() / "libswecf.so");
    ::setenv("MV_VENDOR_LIB_DIR", vazia.c_str(), 1);
    // The factory finds the driver by the till's make and model, so the driver has to be
    // registered before criaImpressora is called.
    RegistraSweda();
    auto d = ControlePDV()->criaImpressora();
    ASSERT_NE(dynamic_cast<TSweda*>(d.get()), nullptr);
    try {
        d->carregaBiblioteca();
        FAIL() << "loaded";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível carregar a biblioteca SWECF.DLL!\rO ECF pode não funcionar corretamente.");
    }
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

TEST_F(Sweda, PortComTwoOpensPortTwoWithTheFixedSettings) {
    // The fixture has already opened the port once. The reset drops that call from the journal, so
    // the single call found belongs to the load on the next line.
    emu.Reset();
    ecf->carregaBiblioteca();
    auto abre = emu.Chamadas("ordinal_1");
    ASSERT_EQ(abre.size(), 1u);
    EXPECT_EQ(abre[0]["arguments"], nlohmann::json({2, 10, 0, 0}));
}

// With the refusal scripted for all calls, the driver sends the command, repeats it once, then
// gives up with a single message.
TEST_F(Sweda, RefusalIsSentTwiceAndShowsItsRow) {
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 0}, {"answer", ".-0001ERRO-COMANDO NAO PERMITIDO}"}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_EQ(Comandos(), (std::vector<std::string>{".13N", ".13N"}));
    ASSERT_EQ(till.Mostradas().size(), 1u);
    // Just the first 60 bytes are compared. In UTF-8 the "ã" takes two bytes, so the cut falls
    // right after "atual" and the rest of the message isn't judged.
    EXPECT_EQ(till.Mostradas()[0].substr(0, 60),
              std::string("Comando não permitido dentro do modo de funcionamento atual\r").substr(0, 60));
}

// Three time-outs and then a real answer make four sends with a pause before each repeat, so three
// pauses. No message appears, because the call succeeds in the end.
TEST_F(Sweda, TimeOutsAreRepeatedUntilTheAnswerComes) {
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 3}, {"answer", ".-P006}"}}});
    EXPECT_TRUE(ecf->leituraX());
    EXPECT_EQ(Comandos().size(), 4u);
    EXPECT_TRUE(till.Mostradas().empty());
    EXPECT_EQ(emu.Estado()["gnf"], 1);  // the reading was done once
    EXPECT_EQ(till.Pausas->waits.size(), 3u);
}

// A printer that never answers must not hang the till: the first send is followed by at most
// kRepeticoesTimeOut repeats, hence the + 1.
TEST_F(Sweda, EndlessTimeOutEndsAfterTheBoundWithTheTimeOutMessage) {
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 0}, {"answer", ".-P006}"}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_EQ(static_cast<int>(Comandos().size()), TSweda::kRepeticoesTimeOut + 1);
    ASSERT_EQ(till.Mostradas().size(), 1u);
    EXPECT_EQ(till.Mostradas()[0], "- Time-Out de Recepção!" + std::string(21, ' ') +
                                       "\r\n- Impressora Desligada ou em Processamento !");
    // A time-out is shown as information and not as an error, since the printer may merely be off
    // or busy.
    EXPECT_EQ(till.Mensagens->shown[0].kind, plat::MsgKind::Information);
}

TEST_F(Sweda, AnswersOutsideTheTableAreShownRaw) {
    // "resposta" is what the emulator answers and "mostrada" the message the user must see for it.
    struct Caso {
        std::string resposta;
        std::string mostrada;
    } casos[] = {
        {".-0001ERRO-QUALQUER COISA", ".-0001ERRO-QUALQUER COISA"},     // no "}": no printer text
        {".-0002ERRO-DESCONHECIDO}", ".-0002ERRO-DESCONHECIDO}"},
        {"X", "Erro na Configuração da COM"},
        {".-P111}", "Impressora Off-line"},
    };
    for (const auto& c : casos) {
        // Each case starts with no messages and a reset emulator, since the count of one below
        // would otherwise include the messages of the case before.
        till.Mensagens->Clear();
        emu.Reset({{"serial", "SW000123"}, {"clock", mvtest::TTillEmulado::kRelogio}});
        Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 0}, {"answer", c.resposta}}});
        EXPECT_FALSE(ecf->leituraX()) << c.resposta;
        ASSERT_EQ(till.Mostradas().size(), 1u) << c.resposta;
        EXPECT_EQ(till.Mostradas()[0], c.mostrada);
    }
}

TEST_F(Sweda, UnjudgedCommandAnswersTrueInSilence) {
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 0}, {"answer", ".-0001ERRO-COMANDO INVALIDO}"}}});
    // With false as the last argument the answer isn't judged: even a refusal returns true and
    // shows nothing. The caller has to look at the raw answer, which keeps its closing "}".
    EXPECT_TRUE(ecf->enviaComando(ESC + ".13N}", ecf->resposta, false));
    EXPECT_TRUE(till.Mostradas().empty());
    EXPECT_EQ(ecf->resposta, ".-0001ERRO-COMANDO INVALIDO}");
}

// A low-paper warning counts as success. Sending the command again would print a second reading,
// so both the command count and gnf must be 1.
TEST_F(Sweda, PaperNearItsEndIsAcceptedOnceWithoutResending) {
    emu.Control({{"paper", "near_end"}});
    EXPECT_TRUE(ecf->leituraX());
    EXPECT_EQ(Comandos().size(), 1u);
    EXPECT_EQ(emu.Estado()["gnf"], 1);
}

// Takes a coupon from opening to closing and then through the daily reduction. The items come to 2
// x 10.50 + 12.5 x 2 = 46.00, so the grand total rises by 4600 cents.
TEST_F(Sweda, TwoItemCouponPaidInCashAdvancesCounters) {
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
    EXPECT_EQ(depois["grand_total"].get<long long>(), antes["grand_total"].get<long long>() + 4600);
    EXPECT_EQ(depois["document"], "none");
    const auto itens = ComPrefixo(".01");
    ASSERT_EQ(itens.size(), 2u);
    // After ".01" come thirteen characters of item code and then seven of quantity in thousandths,
    // so 12.5 is sent as 0012500.
    EXPECT_EQ(itens[1].substr(3 + 13, 7), "0012500");
    EXPECT_EQ(itens[0].substr(3, 13), "0000000007891");
    // The payment carries the 50.00 handed over, not the 46.00 due.
    EXPECT_EQ(ComPrefixo(".10"), (std::vector<std::string>{".1001000000005000"}));
    EXPECT_TRUE(ComPrefixo(".11").empty());
    EXPECT_TRUE(ComPrefixo(".03").empty());
    EXPECT_EQ(ComPrefixo(".12NN").size(), 1u);
    EXPECT_TRUE(till.Controle->isCupomAberto());  // the front end clears it after recording the sale

    // A reduction Z adds one CRZ and one fiscal-memory record.
    ASSERT_TRUE(ecf->reducaoZ());
    const auto z = emu.Estado();
    EXPECT_EQ(z["crz"].get<int>(), antes["crz"].get<int>() + 1);
    ASSERT_EQ(z["fiscal_memory"].size(), 1u);
    EXPECT_EQ(z["fiscal_memory"][0]["grand_total"], z["grand_total"]);
    // The reduction names its day as ddmmyy, here 15/03/24 from the emulated clock.
    EXPECT_EQ(ComPrefixo(".14N"), (std::vector<std::string>{".14N150324"}));
}

// Whatever the order in which the closing is filled, cards go first, credit as 04 and debit as 05,
// followed by cheque as 02 and cash as 01. The four add up to the 100.00 of the item.
TEST_F(Sweda, CardsArePaidFirstThenChequeAndCash) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 100);
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento& e = Encerramento();
    e.Cartoes = std::make_unique<TColCartoes>();
    auto* credito = new TCartao;
    credito->Valor = 30;
    auto* debito = new TCartao;
    debito->Valor = 20;
    debito->Debito = true;
    e.Cartoes->Add(credito);
    e.Cartoes->Add(debito);
    // The card total is set apart from the list and has to match it: 30 + 20 = 50.
    e.VlrCartao = 50;
    e.VlrCheque = 25;
    e.VlrDinheiro = 25;
    ASSERT_TRUE(ecf->fechaCupom());
    EXPECT_EQ(ComPrefixo(".10"), (std::vector<std::string>{".1004000000003000", ".1005000000002000",
                                                           ".1002000000002500", ".1001000000002500"}));
    EXPECT_EQ(ComPrefixo(".12SN").size(), 1u);  // the card voucher follows
    e.Cartoes->Limpa();
}

// Two transactions are printed in one linked voucher: a single ".19" opens it and a single ".12N"
// closes it. Each transaction ends with a blank line, and texts are filled to forty characters, so
// "VIA CLIENTE" gets 29 spaces.
TEST_F(Sweda, CardVouchersShareOneLinkedVoucherAndPauseBetweenTransactions) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 10);
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento& e = Encerramento();
    e.VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    emu.MarcaDiario();
    // Closing the coupon may have paused too. Clearing the list leaves just the pauses of the
    // vouchers: one for two transactions.
    till.Pausas->waits.clear();
    TColCartoes cartoes;
    auto* a = new TCartao;
    a->Via1 = {"VIA CLIENTE", "APROVADA"};
    auto* b = new TCartao;
    b->Via1 = {"SEGUNDA"};
    cartoes.Add(a);
    cartoes.Add(b);
    EXPECT_TRUE(ecf->imprimeComprovantesTEF(&cartoes));
    EXPECT_EQ(Comandos(), (std::vector<std::string>{
                              ".271", ".19000042" "03" + std::string(20, ' '),
                              ".080" "VIA CLIENTE" + std::string(29, ' '), ".080" "APROVADA" + std::string(32, ' '),
                              ".080" + std::string(40, ' '), ".080" "SEGUNDA" + std::string(33, ' '),
                              ".080" + std::string(40, ' '), ".12N"}));
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{300}));
    EXPECT_EQ(emu.Estado()["cdc"], 1);
    cartoes.Limpa();
}

// The read starts with ".15" and the range, 0001 to 0001, and goes on with ".41S" until the
// printer has no more to give. The number of ".41S" commands isn't fixed, so just the first and
// last commands are compared.
TEST_F(Sweda, FiscalMemoryReadToAListUntilThePrinterSaysNoMore) {
    // This reduction writes the record that the read below finds as CRZ 0001.
    ASSERT_TRUE(ecf->reducaoZ());
    emu.MarcaDiario();
    auto lista = ecf->leituraMemoriaFiscalReducao("1", "1", true);
    ASSERT_NE(lista, nullptr);
    ASSERT_GE(lista->size(), 2u);
    EXPECT_EQ((*lista)[0], "LEITURA DA MEMORIA FISCAL");
    EXPECT_EQ((*lista)[1].substr(0, 19), "CRZ 0001 15/03/2024");
    const auto c = Comandos();
    EXPECT_EQ(c.front(), ".1500010001#");
    EXPECT_EQ(c.back(), ".41S");
    // The wait cursor goes on once and off once, so it isn't left on after the read.
    EXPECT_EQ(till.Mensagens->waitCursor, (std::vector<bool>{true, false}));
    EXPECT_EQ(emu.Estado()["gnf"], 0);  // read, not printed
}

// A surcharge goes out as ".11" and a discount as ".03", both with the amount in cents: 12.34 ends
// in 1234 and 1.50 in 150. The discount has ten spaces before its twelve digits.
TEST_F(Sweda, SurchargeAndDiscountOfTheCoupon) {
    struct Caso {
        std::string tipo;
        double valor;
        std::string comando;
    } casos[] = {
        {"A", 12.34, ".1151000000000001234S"},
        {"D", 1.5, ".03          000000000150S"},
    };
    for (const auto& c : casos) {
        emu.Reset({{"serial", "SW000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}});
        // A closed coupon leaves the open flag set and the items in the list, so the test clears
        // both before the next case, as the front end would.
        till.Controle->setCupomAberto(false);
        ColProdutos().Clear();
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, 100);
        ASSERT_TRUE(ecf->vendeItem());
        TEncerramento& e = Encerramento();
        e.IndicadorDescAcresc = c.tipo;
        e.VlrDescAcresc = c.valor;
        e.VlrDinheiro = 200;
        ASSERT_TRUE(ecf->fechaCupom()) << c.tipo;
        // The first three characters, ".11" or ".03", pick out the adjustment, which must have
        // been sent exactly once.
        const auto ajuste = ComPrefixo(c.comando.substr(0, 3));
        ASSERT_EQ(ajuste.size(), 1u);
        EXPECT_EQ(ajuste[0], c.comando);
    }
}

// The balance of 12.34 is paid in cash before ".05" is sent, and the last pause is the long one of
// 5000.
TEST_F(Sweda, CancellingWithABalancePaysItInCashThenCancelsAndPauses) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 12.34);
    ASSERT_TRUE(ecf->vendeItem());
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->cancelaCupom());
    const auto c = Comandos();
    const auto pagamento = std::find(c.begin(), c.end(), ".1001000000001234");
    const auto cancela = std::find(c.begin(), c.end(), ".05");
    // Both commands must be found before their positions are compared, because end() would make
    // the order below meaningless.
    ASSERT_NE(pagamento, c.end());
    ASSERT_NE(cancela, c.end());
    EXPECT_LT(pagamento, cancela);
    EXPECT_EQ(till.Pausas->waits.back(), 5000);
    EXPECT_EQ(emu.Estado()["document"], "none");
}

// The refusal covers the first send and its repeat, which makes the driver offer to cancel the
// open coupon. The operator lacks the right and the supervisor function answers false, so two
// messages appear and no ".05" is sent.
TEST_F(Sweda, OpenCouponWithoutTheRightAndRefusedReleaseCancelsNothing) {
    till.Controle->operador->CancelaAtual = false;
    till.Controle->LiberacaoSupervisor = [](double, double) { return false; };
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 2}, {"answer", ".-0001ERRO-OPERACAO NAO ENCERRADA}"}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{
                                    "Cupom Fiscal Aberto !\rO cupom fiscal atual será fechado, e será impresso o "
                                    "cupom de cancelamento do mesmo.",
                                    "Você não tem permissão para usar esta função!"}));
    EXPECT_TRUE(ComPrefixo(".05").empty());
}

// The limit includes its end: a printer 15 minutes ahead is accepted, one 16 minutes ahead is
// refused with both times in the message.
TEST_F(Sweda, PrinterClockWithinFifteenMinutes) {
    EXPECT_TRUE(ecf->verificaDataHora());
    emu.Control({{"clock_skew_minutes", 15}});
    EXPECT_TRUE(ecf->verificaDataHora());
    // The text holds the printer's time, not the system's, which stays at 10:00.
    EXPECT_EQ(ecf->textoDataHora, "10:15");
    EXPECT_TRUE(till.Mostradas().empty());
    emu.Control({{"clock_skew_minutes", 16}});
    EXPECT_FALSE(ecf->verificaDataHora());
    ASSERT_EQ(till.Mostradas().size(), 1u);
    EXPECT_EQ(till.Mostradas()[0],
              "Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: 15/03/2024 10:16\r"
              "Sistema: 15/03/2024 10:00\rVocê deve acertar a Data/Hora do sistema e/ou da impressora.\r");
    EXPECT_EQ(till.Mensagens->shown[0].kind, plat::MsgKind::Error);
}

TEST_F(Sweda, BusinessDateAndCooFromTheReading) {
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"answer", ".+27100150324004200}"}}});
    EXPECT_EQ(ecf->getDataMovimento(), "15/03/24");
    // Emptied so that no number kept from before can serve as the answer. The script covered one
    // call, so this reading comes from the emulator itself and gives its coo of 41.
    ecf->numeroCupom.clear();
    EXPECT_EQ(ecf->getNumeroCupom(), "000041");
}

// A coo of zero isn't accepted as a number. The driver reads kReleituras times in all, pausing
// between the reads, and then returns an empty text and not "000000".
TEST_F(Sweda, ZeroCooIsReadAgainAFewTimesThenGivesNothing) {
    Roteiro({{{"fn", "ordinal_3"}, {"call", 1}, {"count", 0}, {"answer", ".+27100150324000000}"}}});
    EXPECT_EQ(ecf->getNumeroCupom(), "");
    EXPECT_EQ(static_cast<int>(Comandos().size()), TSweda::kReleituras);
    EXPECT_EQ(static_cast<int>(till.Pausas->waits.size()), TSweda::kReleituras - 1);
}

TEST_F(Sweda, UntotalisedCouponIsPaidWithTheAmountTypedAndClosed) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 12.34);
    ASSERT_TRUE(ecf->vendeItem());
    // The driver asks for the amount inside enviaComando, so the reply must be queued beforehand.
    // It uses a decimal comma, and "12,34" becomes 1234 cents in the payment.
    till.Mensagens->inputScript.push_back(std::string("12,34"));
    const int ccf = emu.Estado()["ccf"];
    // The result is false although the coupon ends up paid and closed: the command that was sent
    // had been refused, and the repair doesn't turn that into success.
    EXPECT_FALSE(ecf->enviaComando(ESC + ".12NN}", ecf->resposta, true));
    ASSERT_EQ(till.Mensagens->inputs.size(), 1u);
    EXPECT_EQ(till.Mensagens->inputs[0].title, "Totalizar Cupom");
    EXPECT_EQ(till.Mensagens->inputs[0].prompt, "Digite o valor do cupom a ser Totalizado");
    EXPECT_EQ(till.Mensagens->inputs[0].defaultValue, "0");
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Falta totalizar o cupom."}));
    EXPECT_EQ(ComPrefixo(".10"), (std::vector<std::string>{".1001000000001234"}));
    EXPECT_EQ(emu.Estado()["ccf"].get<int>(), ccf + 1);
}

// ---- Cheque-consultation and payment vouchers ------------------------------------------------

class SwedaVinculados : public Sweda {
protected:
    // A coupon paid in cash, so that a voucher may follow it.
    void CupomFechado() {
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, 10);
        ASSERT_TRUE(ecf->vendeItem());
        Encerramento().VlrDinheiro = 10;
        ASSERT_TRUE(ecf->fechaCupom());
        // Marking the journal and clearing the pauses here leaves the tests with just what the
        // voucher itself sends and waits for.
        emu.MarcaDiario();
        till.Pausas->waits.clear();
    }
    // Scripts count calls from the emulator's last reset, not from the journal mark. Adding to
    // this number therefore points at a coming command: + 3 is the third one from now. It is 0
    // while there has been no call.
    int ComandosAteAgora() { return emu.Estado()["calls"].value("ordinal_3", 0); }
    // Builds the voucher line expected for a text, filled to forty characters. The text may not be
    // longer than 40, since the subtraction is unsigned and would wrap round.
    static std::string Linha(const std::string& texto) { return ".080" + texto + std::string(40 - texto.size(), ' '); }
};

// The middle cheque has no lines and is passed over. The other two are printed twice each, as
// NumeroVias asks, with a blank line after each copy, all inside one voucher.
TEST_F(SwedaVinculados, ChequesWithLinesShareOneVoucherEachPrintedItsCopies) {
    CupomFechado();
    till.Params->NumeroVias = 2;
    TColCheques cheques;
    for (const char* texto : {"CHEQUE 1", "", "CHEQUE 3"}) {
        auto c = std::make_unique<TCheque>();
        c->Numcheque = texto;
        if (*texto) c->Linhas = {texto};
        // Gives the cheques different bank codes, 000, 001 and 002, from the number already in the
        // list.
        c->Codbanco = std::string("00") + std::to_string(cheques.Count());
        ASSERT_TRUE(cheques.adicionar(c));
    }
    TConsultasCheque consultas;
    consultas.cheques = &cheques;
    EXPECT_TRUE(ecf->imprimeComprovantesConsultaCheque(&consultas));
    const std::string branco = Linha("");
    EXPECT_EQ(Comandos(), (std::vector<std::string>{".271", ".19000042" "02" + std::string(20, ' '), Linha("CHEQUE 1"),
                                                    branco, Linha("CHEQUE 1"), branco, Linha("CHEQUE 3"), branco,
                                                    Linha("CHEQUE 3"), branco, ".12N"}));
    // The pause comes between the copies of a cheque.
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{300, 300}));
    EXPECT_EQ(emu.Estado()["cdc"], 1);
}

TEST_F(SwedaVinculados, RefusedChequeLineEndsTheVoucherAndFails) {
    CupomFechado();
    TColCheques cheques;
    auto c = std::make_unique<TCheque>();
    c->Linhas = {"CHEQUE 1", "NAO IMPRESSA"};
    ASSERT_TRUE(cheques.adicionar(c));
    TConsultasCheque consultas;
    consultas.cheques = &cheques;
    // ".271", ".1900...", then the first line refused (and sent once more).
    Roteiro({{{"fn", "ordinal_3"}, {"call", ComandosAteAgora() + 3}, {"count", 2},
              {"answer", ".-0001ERRO-COMANDO NAO PERMITIDO}"}}});
    EXPECT_FALSE(ecf->imprimeComprovantesConsultaCheque(&consultas));
    const auto c2 = Comandos();
    ASSERT_FALSE(c2.empty());
    EXPECT_EQ(c2.back(), ".12N");
    // Both are the first line, sent and then repeated. The second line never goes out, yet the
    // voucher is still closed so that the printer isn't left inside it.
    EXPECT_EQ(ComPrefixo(".080").size(), 2u);
}

// Unlike cheques and cards, payments aren't gathered: each has its own ".19" and ".12N", with its
// code after the coupon number. The coupon number is read once, before the first voucher.
TEST_F(SwedaVinculados, EachPaymentGetsItsOwnVoucherOnItsCode) {
    CupomFechado();
    TComprovantesPagamentos pagamentos;
    // The fields are code, amount, copies and lines, so the 2 prints "CREDITO" twice while the
    // next payment prints its two lines once.
    pagamentos.itens.push_back({"04", 30, 2, {"CREDITO"}});
    pagamentos.itens.push_back({"05", 20, 1, {"DEBITO", "APROVADO"}});
    EXPECT_TRUE(ecf->imprimeComprovantesPagamentos(&pagamentos));
    // Both vouchers name the coupon they follow.
    EXPECT_EQ(Comandos(), (std::vector<std::string>{".271", ".19000042" "04" + std::string(20, ' '), Linha("CREDITO"),
                                                    Linha("CREDITO"), ".12N", ".19000042" "05" + std::string(20, ' '),
                                                    Linha("DEBITO"), Linha("APROVADO"), ".12N"}));
    EXPECT_EQ(emu.Estado()["cdc"], 2);
}

TEST_F(SwedaVinculados, RefusedPaymentLineClosesItsVoucherAndStops) {
    CupomFechado();
    TComprovantesPagamentos pagamentos;
    pagamentos.itens.push_back({"04", 30, 1, {"CREDITO"}});
    pagamentos.itens.push_back({"05", 20, 1, {"DEBITO"}});
    // The reading of the coupon number and the voucher opening pass; the third command, the line
    // "CREDITO", is refused along with its repeat.
    Roteiro({{{"fn", "ordinal_3"}, {"call", ComandosAteAgora() + 3}, {"count", 2},
              {"answer", ".-0001ERRO-COMANDO NAO PERMITIDO}"}}});
    EXPECT_FALSE(ecf->imprimeComprovantesPagamentos(&pagamentos));
    EXPECT_EQ(ComPrefixo(".1900").size(), 1u) << "the second payment is not printed";
    EXPECT_EQ(Comandos().back(), ".12N");
}

} // namespace
