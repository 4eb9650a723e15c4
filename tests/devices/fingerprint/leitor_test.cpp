/*
 * Exercises two fingerprint drivers, TZKFingerPrint and TClassNitgenFingerPrint, against an
 * emulated vendor library scripted through JSON. A test queues captures or failures in the
 * emulator, sets a mode on the reader (1 enrols, 2 verifies, 3 just reads) and then checks the
 * messages sent to the result hook, the reader's state and the library calls recorded. The drivers
 * differ in when a capture is handled: the ZK one queues a report that waits for
 * ExecutaRelatosPendentes(), while the Nitgen one captures inside SetModo(). ZK tests must
 * therefore run the pending reports before they look at results.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/fingerprint/entrega.h"
#include "devices/fingerprint/mirfp.h"
#include "devices/fingerprint/nitgenfingerprint.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "devices/fingerprint/zkfingerprint.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "support/emulador.h"

namespace {

using nlohmann::json;

// Collects the hook's messages in order. Its address is both the hook's owner key and the target
// the lambda writes to, so it must not move or die while a reader can still report to it.
struct Resultado {
    std::vector<std::string> mensagens;
    void Liga(TSenhaBiometrica& l) {
        l.DefineOnResultado(this, [this](bool, const std::string& m) { mensagens.push_back(m); });
    }
};

// Builds the list in the order given and numbers the passwords from 1, so the second person gets
// Senha "2" and a test can tell which entry was found.
TColecaoUsuarioBiometrico Pessoas(std::initializer_list<std::pair<std::string, TDigitais>> ps) {
    TColecaoUsuarioBiometrico c;
    int n = 0;
    for (const auto& [nome, d] : ps) {
        TUsuarioBiometrico* u = c.Add();
        u->Usuario = nome;
        u->Senha = std::to_string(++n);
        u->setDigitais(d);
    }
    return c;
}

// Tests hold their readers as locals, which are destroyed before the emulator, the message
// recorder and the hook target declared here.
class LeitorZK : public ::testing::Test {
protected:
    LeitorZK() {
        plat::VendorLibrary::RegisterName(kNomeZKFPEngX, kArquivoZKFPEngX);
        emu = std::make_unique<mvtest::EmuladorFiscal>(kNomeZKFPEngX);
    }
    std::unique_ptr<mvtest::EmuladorFiscal> emu;
    plat::ScopedRecordingMessages msgs;
    Resultado r;

    std::unique_ptr<TZKFingerPrint> Ativo() {
        auto l = std::make_unique<TZKFingerPrint>();
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and can't
        // be used in a function that returns one. The hook is connected after activation, so r
        // holds nothing from that step.
        EXPECT_TRUE(l->ativaLeitor());
        r.Liga(*l);
        return l;
    }
    // One finger placed, then the event loop's turn.
    void Dedo(const std::string& modelo) {
        // Placing the finger only queues the report; without the next call the reader would not
        // have processed it.
        emu->Control({{"captures", {modelo}}, {"place", 1}});
        ExecutaRelatosPendentes();
    }
};

TEST_F(LeitorZK, EnrolmentFillsTheThirdTemplateFirstAndEndsInVerification) {
    auto l = Ativo();
    l->SetModo(1);
    Dedo("A");
    Dedo("A");
    Dedo("A");
    // The whole list is compared, so an extra or repeated message fails too.
    EXPECT_EQ(r.mensagens, (std::vector<std::string>{"Posicione o dedo mais 2 vezes.", "Posicione o dedo mais 1 vez.",
                                                    "Captura realizada com sucesso."}));
    EXPECT_EQ(l->Status, 1);
    // A finished enrolment leaves mode 1 by itself, and the next finger would be verified against
    // the templates just stored.
    EXPECT_EQ(l->Modo, 2);
    EXPECT_EQ(l->Digitais.Digital1, "A");
    EXPECT_EQ(l->Digitais.Digital2, "A");
    EXPECT_EQ(l->Digitais.Digital3, "A");
    // The second and third fingers were compared with the template before them.
    EXPECT_EQ(emu->Textos("VerFingerFromStr", 0), (std::vector<std::string>{"A", "A"}));
}

TEST_F(LeitorZK, ADifferentFingerKeepsWhatWasCapturedAndTheNextOneGoesOn) {
    auto l = Ativo();
    l->SetModo(1);
    Dedo("A");
    // "A" already sits in Digital3. "B" doesn't match it and is dropped with Digital2 still empty;
    // the next "A" fills Digital2 and one finger remains, so a mismatch costs a try but no
    // progress.
    Dedo("B");
    EXPECT_EQ(r.mensagens.back(), "Digital não confere com digital anterior.");
    EXPECT_EQ(l->Status, 2);
    EXPECT_EQ(l->Digitais.Digital3, "A");
    EXPECT_TRUE(l->Digitais.Digital2.empty());
    Dedo("A");
    EXPECT_EQ(r.mensagens.back(), "Posicione o dedo mais 1 vez.");
    EXPECT_EQ(l->Digitais.Digital2, "A");
}

TEST_F(LeitorZK, ACaptureIsProcessedOnTheEventLoopNeverInsideTheLibraryCall) {
    auto l = Ativo();
    l->SetModo(3);
    emu->Control({{"captures", {"X"}}, {"place", 1}});
    // The capture has happened in the library, but the hook must stay silent until the event loop
    // runs.
    EXPECT_TRUE(r.mensagens.empty());
    EXPECT_EQ(ExecutaRelatosPendentes(), 1);
    EXPECT_EQ(r.mensagens, std::vector<std::string>{"Leitura biomêtrica feita com sucesso."});
    // A plain reading asks for one finger and copies its template into more than one slot.
    EXPECT_EQ(l->Digitais.Digital1, "X");
    EXPECT_EQ(l->Digitais.Digital3, "X");
}

TEST_F(LeitorZK, AReportForAFreedReaderOrATakenOffHookReachesNobody) {
    auto l = Ativo();
    l->SetModo(3);
    emu->Control({{"captures", {"X"}}, {"place", 1}});
    r.mensagens.clear();
    // The reader is destroyed while its report is still queued. The queue still counts it as run,
    // but it must neither touch the freed object nor call the hook.
    l.reset();
    EXPECT_EQ(ExecutaRelatosPendentes(), 1);
    EXPECT_TRUE(r.mensagens.empty());

    auto outro = Ativo();
    outro->SetModo(3);
    Resultado alheio;
    outro->RetiraHooksDe(&alheio);  // someone else's hook stays
    emu->Control({{"captures", {"Y"}}, {"place", 1}});
    // Taken off after the capture was queued and before it is delivered, so the hook has to be
    // looked up at delivery. The template is stored all the same.
    outro->RetiraHooksDe(&r);
    ExecutaRelatosPendentes();
    EXPECT_TRUE(r.mensagens.empty());
    EXPECT_EQ(outro->Digitais.Digital1, "Y");
}

TEST_F(LeitorZK, NothingIsCapturedWhileTheEngineIsStopped) {
    auto l = std::make_unique<TZKFingerPrint>();
    r.Liga(*l);
    l->SetModo(3);
    emu->Control({{"captures", {"X"}}, {"place", 1}});
    // Zero reports, not a report without effect: a stopped engine queues nothing. Mode 3 was
    // accepted all the same.
    EXPECT_EQ(ExecutaRelatosPendentes(), 0);
    EXPECT_EQ(l->GetLeitorAtual(), -1);
    EXPECT_EQ(l->GetQtdeLeitores(), 0);
    EXPECT_EQ(l->GetNumeroSerie(), "");
    ASSERT_TRUE(l->ativaLeitor());
    EXPECT_EQ(l->GetQtdeLeitores(), 1);
    EXPECT_EQ(l->GetLeitorAtual(), 0);
    EXPECT_EQ(l->GetNumeroSerie(), "ZK0001");
}

TEST_F(LeitorZK, VerificationOutcomes) {
    auto l = Ativo();
    l->SetModo(2);
    Dedo("A");
    EXPECT_EQ(r.mensagens.back(), "Não foi encontrado digitais para conferência.");
    EXPECT_EQ(l->Status, 2);

    l->setDigitais({"A", "B", "C"});
    // "C" equals only the third stored template, so a match in the last slot is enough.
    Dedo("C");
    EXPECT_EQ(r.mensagens.back(), "Digitais comparadas com sucesso.");
    EXPECT_EQ(l->Status, 1);

    // Answers the question a failed verification raises. No keeps the stored templates; Yes,
    // further down, empties them and returns the reader to enrolment, with Status still 2.
    msgs->script = {plat::MsgButton::No};
    Dedo("Z");
    EXPECT_EQ(r.mensagens.back(), "Digitais não conferem.");
    EXPECT_EQ(msgs->shown.back().text, "Há a necessidade de atualizar as digitais. \rDeseja realizar este procedimento?");
    EXPECT_EQ(l->Digitais.Digital1, "A");

    msgs->script = {plat::MsgButton::Yes};
    Dedo("Z");
    EXPECT_EQ(r.mensagens.back(), "Posicione o dedo 3 vezes.");
    EXPECT_EQ(l->Modo, 1);
    EXPECT_TRUE(l->Digitais.Vazias());
    EXPECT_EQ(l->Status, 2);
}

TEST_F(LeitorZK, AFailingStepReachesTheHookAndTheErrorBox) {
    auto l = Ativo();
    l->SetModo(3);
    emu->Control({{"failures", {{{"fn", "GetTemplateAsString"}, {"message", "sensor sujo"}}}}});
    // The failure is handled within the event loop and doesn't escape from here, unlike the Nitgen
    // driver, where it leaves SetModo().
    Dedo("X");
    EXPECT_EQ(r.mensagens.back(), "Erro ao efetuar leitura biomêtrica.(sensor sujo).");
    EXPECT_EQ(l->Status, 2);
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().kind, plat::MsgKind::Error);
    EXPECT_EQ(msgs->shown.back().text, "Erro ao efetuar leitura biomêtrica.(sensor sujo).");
    EXPECT_EQ(l->GetTemplate(), "");
}

TEST_F(LeitorZK, ACaptureHookMayDropTheCapture) {
    auto l = Ativo();
    l->SetModo(3);
    int vistas = 0;
    // The exception thrown by the hook is a silent cancel: no template is stored, no message is
    // sent and no error box appears.
    l->DefineOnCaptura(this, [&](bool) {
        ++vistas;
        throw EAbortaCaptura();
    });
    Dedo("X");
    EXPECT_EQ(vistas, 1);
    EXPECT_TRUE(r.mensagens.empty());
    EXPECT_TRUE(l->Digitais.Vazias());
    EXPECT_TRUE(msgs->shown.empty());
}

TEST_F(LeitorZK, IdentificationTakesTheFirstMatchInListOrderAndEmptiesTheHeldTemplates) {
    auto l = Ativo();
    // ANA's templates don't match "P". BIA and CAIO both would, so the result shows that the
    // search stops at the earlier one, whose password is "2".
    auto lista = Pessoas({{"ANA", {"Q", "R", "S"}}, {"BIA", {"P", "P", "P"}}, {"CAIO", {"P", "P", "P"}}});
    l->setDigitais({"P", "P", "P"});
    auto u = l->IdentificaUsuario(lista);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Usuario, "BIA");
    EXPECT_EQ(u->Senha, "2");
    EXPECT_EQ(u->Digitais.Digital2, "P");
    EXPECT_TRUE(l->Digitais.Vazias());

    l->setDigitais({"P", "P", "P"});
    // The held templates are emptied even when there is nobody to compare with, so they must be
    // set again before each identification.
    EXPECT_FALSE(l->IdentificaUsuario(TColecaoUsuarioBiometrico{}));
    EXPECT_TRUE(l->Digitais.Vazias());

    // Limits the check below to calls made from here on, as the identification above did compare
    // fingers.
    emu->MarcaDiario();
    EXPECT_FALSE(l->IdentificaUsuario(lista));  // nothing held: nobody compared
    EXPECT_TRUE(emu->Chamadas("VerFingerFromStr").empty());
}

TEST_F(LeitorZK, ActivationResultsAndWrappedErrors) {
    // A start code of 1 is an ordinary refusal and gives false; an error raised by InitEngine is
    // rethrown with the driver advice around its text.
    emu->Reset({{"start_result", 1}});
    TZKFingerPrint l;
    EXPECT_FALSE(l.ativaLeitor());
    emu->Control({{"failures", {{{"fn", "InitEngine"}, {"message", "USB desligado"}}}}});
    try {
        l.ativaLeitor();
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Erro de comunicação com o leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver "
                  "instalado e se está conectado.\rNão será possível ativar o dispositivo.\rErro: USB desligado");
    }
    emu->Reset({{"active", true}});
    EXPECT_TRUE(l.desativaLeitor());
    EXPECT_FALSE(l.GetAtivo());
    EXPECT_TRUE(l.desativaLeitor());  // not active: nothing to do
    EXPECT_TRUE(l.reativaLeitor());
    EXPECT_TRUE(l.GetAtivo());
}

TEST(LeitorSemBiblioteca, CreationFailsWithTheDriversText) {
    ::setenv("MV_VENDOR_LIB_DIR", "/nonexistent", 1);
    try {
        TZKFingerPrint l;
        FAIL();
    } catch (const plat::Exception& e) {
        // rfind with position 0 tests for a prefix. The text after "Erro: " comes from the failed
        // load and is left unchecked.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao inicializar Leitor Biomêtrico.\rVerifique se o mesmo possui "
                                              "seu respectivo driver instalado e se está conectado\rErro: ",
                                              0),
                  0u);
    }
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

// Has no counterpart to Dedo(): captures must be scripted before SetModo(), which uses them up
// before it returns.
class LeitorNitgen : public ::testing::Test {
protected:
    LeitorNitgen() {
        plat::VendorLibrary::RegisterName(kNomeNBioBSP, kArquivoNBioBSP);
        emu = std::make_unique<mvtest::EmuladorFiscal>(kNomeNBioBSP);
    }
    std::unique_ptr<mvtest::EmuladorFiscal> emu;
    plat::ScopedRecordingMessages msgs;
    Resultado r;
};

TEST_F(LeitorNitgen, EnrolmentRunsThreeCapturesInsideSetModoAndStoresTheFirstText) {
    TClassNitgenFingerPrint l;
    r.Liga(l);
    emu->Control({{"captures", {"F1", "F1", "F1"}}});
    l.SetModo(1);
    EXPECT_EQ(r.mensagens, (std::vector<std::string>{"Posicione o dedo mais 2 vezes.", "Posicione o dedo mais 1 vez.",
                                                    "Captura realizada com sucesso."}));
    EXPECT_EQ(emu->Estado()["captures"], 3);
    EXPECT_EQ(l.Status, 1);
    // Back to 0, where the ZK driver goes on to mode 2: another operation needs another SetModo().
    EXPECT_EQ(l.Modo, 0);
    EXPECT_EQ(l.Digitais.Digital1, "F1");
    EXPECT_EQ(l.Digitais.Digital2, "F1");
    EXPECT_EQ(l.Digitais.Digital3, "F1");
    // Each activation closes the device open and opens 255; the comparisons read Matching again.
    EXPECT_EQ(emu->Textos("Device.Open"), (std::vector<std::string>{"255", "255", "255"}));
    EXPECT_EQ(emu->Chamadas("Matching").size(), 3u);  // creation, then before each comparison
    EXPECT_EQ(emu->Textos("Matching.Verify"), (std::vector<std::string>{"F1", "F1"}));
}

TEST_F(LeitorNitgen, ASecondFingerThatDiffersIsComparedByTheDevice) {
    TClassNitgenFingerPrint l;
    r.Liga(l);
    // The first F1 goes to Digital3, F2 is refused, and the second F1 goes to Digital2. The
    // refused finger used up one of the three captures, so Digital1 is still empty when SetModo()
    // returns.
    emu->Control({{"captures", {"F1", "F2", "F1"}}});
    l.SetModo(1);
    EXPECT_EQ(r.mensagens[1], "Digital não confere com digital anterior.");
    EXPECT_EQ(r.mensagens[2], "Posicione o dedo mais 1 vez.");
    EXPECT_EQ(l.Digitais.Digital3, "F1");
    EXPECT_EQ(l.Digitais.Digital2, "F1");
    EXPECT_TRUE(l.Digitais.Digital1.empty());
}

TEST_F(LeitorNitgen, ReadingVerificationAndIdentificationAgainstTheFirstTemplate) {
    TClassNitgenFingerPrint l;
    r.Liga(l);
    EXPECT_TRUE(l.GetAtivo());
    EXPECT_EQ(l.GetLeitorAtual(), 254);
    EXPECT_EQ(l.GetQtdeLeitores(), l.GetLeitorAtual());
    EXPECT_EQ(l.GetNumeroSerie(), "5.2");
    EXPECT_TRUE(l.ativaLeitor());  // never inactive: nothing opened
    EXPECT_TRUE(emu->Chamadas("Device.Open").empty());

    emu->Control({{"captures", {"K"}}});
    l.SetModo(3);
    EXPECT_EQ(r.mensagens.back(), "Leitura biométrica feita com sucesso.");
    EXPECT_EQ(l.Digitais.Digital3, "K");
    auto lista = Pessoas({{"ANA", {"X", "Y", "K"}}, {"BIA", {"K", "K", "K"}}});
    auto u = l.IdentificaUsuario(lista);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->Usuario, "ANA");
    EXPECT_TRUE(l.Digitais.Vazias());
    // The held "K" is checked against ANA's "X", "Y" and "K" in turn. Three comparisons mean the
    // search ended at her third template and never reached BIA.
    EXPECT_EQ(emu->Textos("Matching.VerifyMatch", 1), (std::vector<std::string>{"K", "K", "K"}));

    l.setDigitais({"A", "B", "C"});
    emu->Control({{"captures", {"C"}}});
    l.SetModo(2);
    EXPECT_EQ(r.mensagens.back(), "Digitais comparadas com sucesso.");
    EXPECT_EQ(l.Modo, 0);
}

TEST_F(LeitorNitgen, AnOpenErrorCapturesNothing) {
    TClassNitgenFingerPrint l;
    r.Liga(l);
    emu->Control({{"captures", {"K"}}, {"open_error", 3}});
    EXPECT_FALSE(l.Ativar());
    // The failed opening makes SetModo() return without an exception or a message, and the
    // scripted capture is not taken.
    l.SetModo(3);
    EXPECT_TRUE(r.mensagens.empty());
    EXPECT_EQ(emu->Estado()["captures"], 0);
}

TEST_F(LeitorNitgen, ACaptureErrorLeavesSetModo) {
    TClassNitgenFingerPrint l;
    r.Liga(l);
    emu->Control({{"failures", {{{"fn", "Extraction.Capture"}, {"message", "tempo esgotado"}}}}});
    // The capture runs on the caller's stack, so its error reaches the caller as well as the hook.
    // Code that sets a mode on this driver must expect an exception.
    EXPECT_THROW(l.SetModo(3), plat::Exception);
    EXPECT_EQ(r.mensagens.back(), "Erro ao efetuar leitura biométrica.(tempo esgotado).");
    EXPECT_EQ(l.Status, 2);
}

TEST(ModeloLeitor, TheConfiguredModelChoosesTheDriver) {
    ::setenv("MV_VENDOR_LIB_DIR", mvtest::EmuladorFiscal::Pasta().c_str(), 1);
    // The blanks around the number are ignored. The reader is a temporary that lives until the end
    // of the statement, long enough for the cast to be tested.
    EXPECT_TRUE(dynamic_cast<TClassNitgenFingerPrint*>(CriaLeitorBiometrico(" 1 ").get()));
    EXPECT_TRUE(dynamic_cast<TZKFingerPrint*>(CriaLeitorBiometrico("0").get()));
    // An unknown or empty model gives no reader and no exception, so the result must be checked
    // before use.
    EXPECT_FALSE(CriaLeitorBiometrico("2"));
    EXPECT_FALSE(CriaLeitorBiometrico(""));
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

} // namespace
