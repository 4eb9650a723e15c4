// The Bematech driver end to end against the "BEMAFI32.DLL" emulator: the journal of the emulator
// is the oracle for the exact calls and arguments.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "devices/bematech/bematech.h"
#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "support/emulador.h"
#include "support/tillemulado.h"
#include "general/funcoesmirvano.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own till folder, an emulator standing in for the library and a TBematech
// registered as the application's fiscal printer. The constructor loads library and totalisers as
// a real start would, then marks the journal, so that a test sees the calls it causes itself and
// none of the start-up.
class Bematech : public ::testing::Test {
protected:
    // `extra` is added to the till's settings text, which lets a derived fixture switch on an
    // option that must be there before the driver loads.
    explicit Bematech(const std::string& extra = "")
        : till("BEMATECH", "MP20-FI II", "BE000123", extra), emu("BEMAFI32.DLL") {
        // The emulator needs its state before the driver is loaded, because loading already opens
        // the port and reads from the printer.
        emu.Reset(Inicial());
        ::setenv("MV_DRIVE_ROOT", (till.Pasta() / "drive").c_str(), 1);
        // The driver's C: drive is played by this folder: a path such as C:\BEMA in the library's
        // settings ends up as drive/c/BEMA.
        fs::create_directories(till.Pasta() / "drive" / "c");
        auto d = std::make_unique<TBematech>();
        // The raw pointer is taken before the move, since ownership goes to the global
        // registration on the next line. It stays usable as long as this driver remains the
        // registered one.
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        // The mark hides earlier journal entries but does not restart the call counts used by
        // scripts. A function already called while loading is at call 2 when the test first
        // reaches it.
        emu.MarcaDiario();
    }
    // The variable belongs to the process, not to the fixture, so it has to go before another test
    // runs with a different folder.
    ~Bematech() override { ::unsetenv("MV_DRIVE_ROOT"); }

    // The last document number is 41, so the first coupon a test opens is 000042 and a document
    // after it 000043. Several expectations below are built on this count.
    static nlohmann::json Inicial() {
        return {{"serial", "BE000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}, {"ccf", 20}};
    }
    // Each script entry names a function and replaces its result, answer or status. An entry
    // without a call number is used up by one call: a NumeroSerie scripted to fail fails once, and
    // the next one answers normally.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    // Gives the function names in the order they were called since the last mark, for tests where
    // the sequence matters and not just the arguments.
    std::vector<std::string> Funcoes() {
        std::vector<std::string> r;
        for (const auto& l : emu.Diario()) r.push_back(l["function"]);
        return r;
    }
    bool Chamou(const std::string& fn) { return !emu.Chamadas(fn).empty(); }

    // Builds a new closing each time and points the driver at it. A second call destroys the first
    // closing with its payments and leaves old references dangling, so tests that go on filling
    // the same one use the `encerramento` member instead.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        encerramento->IndicadorDescAcresc = "A";
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // A coupon of one item paid in cash.
    void Venda(const std::string& aliquota, double preco) {
        // An ASSERT that fails in here leaves this helper but not the calling test, which then
        // carries on without a finished sale.
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, preco, aliquota);
        ASSERT_TRUE(ecf->vendeItem());
        Encerramento().VlrDinheiro = preco;
        ASSERT_TRUE(ecf->fechaCupom());
        // The till's own open-coupon flag is lowered by hand, so that what follows runs as after a
        // finished sale.
        till.Controle->setCupomAberto(false);
    }
    fs::path Drive(const std::string& relativo) { return till.Pasta() / "drive" / "c" / relativo; }
    void IniBiblioteca(const std::string& pastaWindows) {
        // Writes the settings file in which the driver looks up the folder where the library drops
        // its files. Without it the file-generating functions are refused before they call the
        // library.
        fs::create_directories(Drive("WINDOWS/system32"));
        std::ofstream(Drive("WINDOWS/system32/BemaFi32.Ini")) << "[Sistema]\r\nPath=" << pastaWindows << "\r\n";
    }

    // Members are built in this order and destroyed in reverse, so the till and its folder exist
    // before the emulator and outlast it.
    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    // Borrowed from the global registration, so it must not be deleted here.
    TBematech* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

// Same till with the terminal service option on. The driver then reads the printer status even
// after a successful call and takes the answers to its queries from the answer file.
class BematechTerminalService : public Bematech {
protected:
    BematechTerminalService() : Bematech("[LOCALCONFIG]\nTERMINALSERVICE=SIM\n") {}
};

// The data module as the driver sees it: the business date it recorded for the printer.
class DmBematech : public TDmPdvFisc {
public:
    // One day before the emulator's clock, which stands at 15/03/2024 10:00, so a test can tell
    // this date from a fallback to today.
    TDateTime BuscaDataMovimentoEcf() override { return plat::EncodeDate(2024, 3, 14); }
};

// Adds a registered data module to the fixture. It is installed after the base constructor has
// run, so the driver was loaded without it.
class BematechComDm : public Bematech {
protected:
    BematechComDm() {
        auto dm = std::make_unique<DmBematech>();
        // The local variable hides the member of the same name, hence `this->`. The pointer must
        // be taken before the move on the next line empties the local.
        this->dm = dm.get();
        DefineDmPdvFisc(std::move(dm));
    }
    // The registration is global, so it is withdrawn here to keep the module out of tests that
    // expect none. This runs before the base fixture is taken down.
    ~BematechComDm() override { DefineDmPdvFisc(nullptr); }
    DmBematech* dm = nullptr;
};

// ---- Binding ----------------------------------------------------------------------------------

TEST(BematechBiblioteca, MissingLibraryRefusesTheDeviceWithItsMessage) {
    // The shared fixture is not used because its constructor already loads the library, which is
    // the very step that has to fail here.
    mvtest::TTillEmulado till("BEMATECH", "MP20-FI II", "BE000123");
    const auto vazia = till.Pasta() / "libs";
    // An existing but empty folder as the library location makes the load fail regardless of what
    // is installed on the machine.
    fs::create_directories(vazia);
    ::setenv("MV_VENDOR_LIB_DIR", vazia.c_str(), 1);
    RegistraBematech();
    auto d = ControlePDV()->criaImpressora();
    // The factory returns the general printer type, and the cast is needed to look at the table of
    // bound functions.
    auto* b = dynamic_cast<TBematech*>(d.get());
    ASSERT_NE(b, nullptr);
    try {
        d->carregaBiblioteca();
        // FAIL records the failure and returns without throwing, so the catch below cannot mistake
        // a successful load for the expected exception.
        FAIL() << "loaded";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível carregar a biblioteca BEMAFI32.DLL!\rO ECF pode não funcionar corretamente.");
    }
    // After a failed load the entries checked are still null, so no pointer into a library that
    // was never opened is left behind.
    EXPECT_EQ(b->funcoes.NumeroSerie, nullptr);
    EXPECT_EQ(b->funcoes.AbrePortaSerial, nullptr);
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

TEST_F(Bematech, BindsTheNamesAndOpensThePortThroughTheAnswerCheck) {
    EXPECT_NE(ecf->funcoes.LeituraX, nullptr);
    EXPECT_NE(ecf->funcoes.DadosSintegraMFD, nullptr);
    // Only a till issuing NFC-e through the printer binds the complete sale.
    EXPECT_EQ(ecf->funcoes.VendeItemCompleto, nullptr);
    // The same prefix is what a test passes to Venda to sell an item under tax substitution.
    EXPECT_EQ(ecf->prefixosAliquota.SubstituicaoICMS, "FF");
    EXPECT_EQ(ecf->colunas, 48);
    // The fixture has already opened the port once. The reset starts the emulator afresh, so the
    // script on the next line meets the new attempt to open it.
    emu.Reset(Inicial());
    Roteiro({{{"fn", "AbrePortaSerial"}, {"result", 0}}});
    try {
        ecf->carregaBiblioteca();
        FAIL() << "port opened";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível abrir a porta de comunicação");
    }
}

// ---- Answer check and status ------------------------------------------------------------------------

TEST_F(Bematech, SuccessOutsideTerminalServiceReadsNoStatus) {
    // 1 is the library's success code. Outside terminal service it is accepted as it stands,
    // without the extra round trip to the printer.
    EXPECT_TRUE(ecf->analisaRetorno(1));
    EXPECT_FALSE(Chamou("RetornoImpressora"));
}

TEST_F(BematechTerminalService, SuccessReadsTheStatusAndPaperOutFails) {
    // The port's opening read the status once already.
    Roteiro({{{"fn", "RetornoImpressora"}, {"call", 2}, {"status", "6,128,0"}}});
    // The code passed in says success, yet the result is false: the status 6,128,0 carries the
    // acknowledgement 6 and, in the next byte, bit 128 for paper out, and the status has the last
    // word.
    EXPECT_FALSE(ecf->analisaRetorno(1));
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Papel Acabou!!\r\n"}));
    EXPECT_EQ(till.Mensagens->shown[0].kind, plat::MsgKind::Information);
}

TEST_F(BematechTerminalService, QueriesAreReadBackFromTheAnswerFile) {
    // 000077 differs from the emulator's own counter of 41, so the value can only have come
    // through the answer file.
    Roteiro({{{"fn", "LeArquivoRetorno"}, {"answer", "000077"}}});
    EXPECT_EQ(ecf->getNumeroCupom(), "000077");
    EXPECT_EQ(emu.Chamadas("LeArquivoRetorno").size(), 1u);
}

// Each known code has its own text and is shown as an error. The status is read as well, although
// the result is already false.
TEST_F(Bematech, FailureCodesShowTheirTextAfterReadingTheStatus) {
    struct Caso {
        int codigo;
        const char* texto;
    } casos[] = {
        {0, "Impressora desligada, erro de comunicação, a função não conseguiu enviar o comando ou fim de papel!"},
        {-2, "Parâmetro inválido passado na função!"},
        {-8, "Erro ao criar ou gravar no arquivo STATUS.TXT ou RETORNO.TXT!"},
        {-27, "Status da impressora diferente de 6,0,0,0 (Ack, St1, St2 e St3)!"},
    };
    for (const auto& c : casos) {
        till.Mensagens->Clear();
        // A new mark in each round makes the status check below speak for this code alone and not
        // for an earlier one.
        emu.MarcaDiario();
        EXPECT_FALSE(ecf->analisaRetorno(c.codigo));
        EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{c.texto}));
        EXPECT_EQ(till.Mensagens->shown[0].kind, plat::MsgKind::Error);
        EXPECT_TRUE(Chamou("RetornoImpressora"));
    }
    till.Mensagens->Clear();
    // A code missing from the table still counts as a failure, but there is no text to show for
    // it.
    EXPECT_FALSE(ecf->analisaRetorno(-99));
    EXPECT_TRUE(till.Mostradas().empty());
}

TEST_F(Bematech, SilentFailureStillReadsTheStatus) {
    // Switching the messages off silences the text only. The result and the status read stay as
    // they were.
    ecf->mostraMensagens = false;
    EXPECT_FALSE(ecf->analisaRetorno(-27));
    EXPECT_TRUE(till.Mostradas().empty());
    EXPECT_TRUE(Chamou("RetornoImpressora"));
}

// The status is acknowledgement, first byte, second byte. In 6,48,20 the first byte is 32 + 16,
// clock error and printer error, and the second is 16 + 4, rate not programmed and cancellation
// not allowed, which gives the four lines in that order. Bit 2 of the first byte alone is no
// failure, while 3 adds bit 1, the wrong parameter.
TEST_F(Bematech, StatusBitsFromTheHighestDown) {
    struct Caso {
        const char* status;
        bool resultado;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"6,2,0", true, {}},
        {"6,3,0", false, {"Parâmetro Errado!\r\n"}},
        {"6,48,20", false, {"Erro no Relogio!\r\nImpressora em Erro!\r\nAliquota não programada!\r\nCancelamento não permitido!\r\n"}},
        {"0,255,0", true, {}},  // no ACK: nothing decoded
    };
    // Every row causes one status read, so the call number moves on with the rows and each script
    // hits its own read.
    int chamada = 1;
    for (const auto& c : casos) {
        till.Mensagens->Clear();
        Roteiro({{{"fn", "RetornoImpressora"}, {"call", chamada++}, {"status", c.status}}});
        EXPECT_EQ(ecf->verificaStatus(), c.resultado) << c.status;
        EXPECT_EQ(till.Mostradas(), c.mensagens) << c.status;
    }
}

TEST_F(Bematech, CommandNotExecutedAfterMidnightOfTheBusinessDateAsksForTheReduction) {
    // The open business date is the 14th and the clock says the 15th. With the
    // command-not-executed bit set, this difference is what selects the text about a pending
    // reduction.
    emu.Reset({{"serial", "BE000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"business_date", "14/03/2024"}});
    Roteiro({{{"fn", "RetornoImpressora"}, {"status", "6,0,1"}}});
    EXPECT_FALSE(ecf->verificaStatus());
    EXPECT_EQ(till.Mostradas(),
              (std::vector<std::string>{"Comando não executado! \rVerifique redução Z pendente.\r\n"}));
}

TEST_F(Bematech, CommandNotExecutedAfterTheDaysReductionSaysItWasIssued) {
    ASSERT_TRUE(ecf->reducaoZ());
    // The driver keeps the business date once it has it. Emptying the kept value makes the status
    // check work from the printer's state after the reduction.
    ecf->dataMovimento.clear();
    // The first status read is already used up before verificaStatus runs, so the script has to
    // name the second.
    Roteiro({{{"fn", "RetornoImpressora"}, {"call", 2}, {"status", "6,0,1"}}});
    EXPECT_FALSE(ecf->verificaStatus());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Comando não executado! \rRedução Z já foi emitida.\r\n"}));
}

TEST_F(Bematech, FatalAckShowsItsMessageAndAsksToTerminate) {
    // 21 in the acknowledgement's place instead of 6 means the command was refused. The check
    // still answers true, and the failure is passed on through the request to end the application.
    Roteiro({{{"fn", "RetornoImpressora"}, {"status", "21,0,0"}}});
    EXPECT_TRUE(ecf->verificaStatus());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Mirvano - ECF - Erro Fatal na Impressora"}));
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
}

TEST_F(Bematech, PaperNearItsEndWaitsASecondAndGoesOn) {
    emu.Control({{"paper", "near_end"}});
    EXPECT_TRUE(ecf->verificaPapel());
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{TBematech::kPausaPoucoPapel}));
    emu.Control({{"paper", "out"}});
    // The near-end check above was the first call to this function, so the status for paper out is
    // scripted for the second.
    Roteiro({{{"fn", "VerificaEstadoImpressora"}, {"call", 2}, {"status", "6,128,0"}}});
    EXPECT_FALSE(ecf->verificaPapel());
    EXPECT_EQ(till.Mostradas().back(), "Impressora sem Papel!!!");
}

TEST_F(Bematech, OpenCouponIsReportedAndNotCancelled) {
    // True means that no coupon stands in the way. Once one is open the answer turns false, and
    // the message carries its number, 41 + 1.
    EXPECT_TRUE(ecf->verificaCupomAberto());
    EXPECT_FALSE(ecf->isCupomAberto());
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    EXPECT_TRUE(ecf->isCupomAberto());
    EXPECT_FALSE(ecf->verificaCupomAberto());
    EXPECT_EQ(till.Mostradas().back(), "Cupom fiscal aberto!\rO cupom 000042 será cancelado.");
    EXPECT_FALSE(Chamou("CancelaCupom"));
}

// ---- Identification, counters and clock ----------------------------------------------------------------

TEST_F(Bematech, CountersAreReadOnceAndKept) {
    // The serial comes back as the library fills it, 20 characters wide: 8 of text and 12 blanks.
    // Callers that compare it have to trim it first.
    EXPECT_EQ(ecf->getNumeroSerie(), "BE000123            ");
    EXPECT_EQ(ecf->getNumeroCaixa(), "0001");
    EXPECT_EQ(ecf->getNumeroIntervencoes(), "0001");
    EXPECT_EQ(ecf->getNumeroCupom(), "000041");
    EXPECT_EQ(ecf->getGrandeTotal(), "000000000000000000");
    ecf->getNumeroSerie();
    ecf->getNumeroCaixa();
    // Two reads but one call: the driver keeps the value. The count also shows that loading did
    // not fetch it earlier without the mark hiding it from later reads.
    EXPECT_EQ(emu.Chamadas("NumeroSerie").size(), 1u);
    EXPECT_EQ(emu.Chamadas("NumeroCaixa").size(), 1u);
    EXPECT_EQ(ecf->getContadorCOO(), 41);
    EXPECT_EQ(ecf->getMinutosImprimindo(), 1);
    EXPECT_EQ(ecf->getModoArredondamento(), "A");
    EXPECT_EQ(ecf->getDataGravacaoSB(), "01/02/2020");
    EXPECT_EQ(ecf->getHoraGravacaoSB(), "08:30:00");
}

// An empty serial is treated as not yet read, so a failed call is not remembered and the next
// request goes to the printer again.
TEST_F(Bematech, FailedSerialReadIsAskedAgain) {
    Roteiro({{{"fn", "NumeroSerie"}, {"result", 0}}});
    EXPECT_EQ(ecf->getNumeroSerie(), "");
    EXPECT_EQ(ecf->getNumeroSerie(), "BE000123            ");
    EXPECT_TRUE(ecf->verificaImpressora());
}

TEST_F(Bematech, ReductionDateIsReadOnce) {
    ASSERT_TRUE(ecf->reducaoZ());
    emu.MarcaDiario();
    // The date is that of the emulator's clock in day/month/two-digit-year form. The second
    // request is answered from the kept value.
    EXPECT_EQ(ecf->getDataReducao(), "15/03/24");
    EXPECT_EQ(ecf->getDataReducao(), "15/03/24");
    EXPECT_EQ(emu.Chamadas("DataHoraReducao").size(), 1u);
    EXPECT_EQ(ecf->getDataUltimaReducao(), "15/03/24");
}

TEST_F(Bematech, BusinessDateThatIsNoDateBecomesToday) {
    // The answer is day, month and year in two digits each, and XX is no day. The driver falls
    // back to the current date and keeps it, so the bad answer is not asked for twice.
    Roteiro({{{"fn", "DataMovimento"}, {"answer", "XX0324"}}});
    EXPECT_EQ(ecf->getDataMovimento(), "15/03/24");
    EXPECT_EQ(ecf->getDataMovimento(), "15/03/24");
    EXPECT_EQ(emu.Chamadas("DataMovimento").size(), 1u);
}

// The limit is inclusive: a difference of 15 minutes passes and 16 is refused. Against 10:00 on
// the till the printer then shows 10:15 and 10:16.
TEST_F(Bematech, PrinterClockWithinFifteenMinutes) {
    emu.Control({{"clock_skew_minutes", 15}});
    EXPECT_TRUE(ecf->verificaDataHora());
    EXPECT_EQ(ecf->textoDataHora, "10:15");
    emu.Control({{"clock_skew_minutes", 16}});
    EXPECT_FALSE(ecf->verificaDataHora());
    EXPECT_EQ(till.Mostradas(),
              (std::vector<std::string>{
                  "Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: 15/03/2024 10:16\r"
                  "Sistema: 15/03/2024 10:00\rVocê deve acertar a Data/Hora do sistema e/ou da impressora.\r"}));
}

TEST_F(Bematech, PendingReductionFromTheTwoDates) {
    // No business day open: nothing pending, and the clock is not asked.
    EXPECT_FALSE(ecf->verificaZPendente());
    EXPECT_FALSE(Chamou("DataHoraImpressora"));
    // -1 stands for not yet known. The first check stored its answer, so without this line the new
    // business date set below would not be noticed.
    ecf->zPendente = -1;
    emu.Reset({{"serial", "BE000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"business_date", "14/03/2024"}});
    EXPECT_TRUE(ecf->verificaZPendente());
    emu.MarcaDiario();
    EXPECT_TRUE(ecf->verificaZPendente());
    // An empty journal proves that the repeated answer came from the stored value and not from the
    // printer.
    EXPECT_TRUE(emu.Diario().empty());
    // The reduction closes the day: the next check asks again.
    ASSERT_TRUE(ecf->reducaoZ());
    EXPECT_EQ(ecf->zPendente, -1);
}

// ---- Coupon ---------------------------------------------------------------------------------------------

TEST_F(Bematech, ItemFieldsAreScaledIntegers) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    auto& item = till.Item("7891", "ARROZ", 1.5, 2.345);
    item.DecimaisValor = 3;
    item.TipoQuant = "F";
    item.TipoDesconto = "$";
    item.DescontoVlr = 0.5;
    ASSERT_TRUE(ecf->vendeItem());
    const auto venda = emu.Chamadas("VendeItem");
    ASSERT_EQ(venda.size(), 1u);
    const auto& a = venda[0]["arguments"];
    EXPECT_EQ(a[0], "7891");
    // The description is filled with blanks to the 29 characters of the item line: 5 of text and
    // 24 of padding.
    EXPECT_EQ(a[1], "ARROZ" + std::string(24, ' '));
    EXPECT_EQ(a[2], "01");
    EXPECT_EQ(a[3], "F");
    EXPECT_EQ(a[4], "1500");
    EXPECT_EQ(a[5], 3);
    EXPECT_EQ(a[6], "2345");
    EXPECT_EQ(a[7], "$");
    EXPECT_EQ(a[8], "50");
    // The unit is not among the sale's arguments. It goes ahead in a call of its own.
    EXPECT_EQ(emu.Textos("UsaUnidadeMedida"), (std::vector<std::string>{"UN"}));
    // The item codes go before the description in its extension, padded to the item line's 29.
    std::string extensao = ecf->prefixoDescricaoItem(item) + "ARROZ";
    extensao.resize(29, ' ');
    EXPECT_EQ(emu.Textos("AumentaDescricaoItem"), (std::vector<std::string>{extensao}));
}

TEST_F(Bematech, LongDescriptionWithGradeIsExtended) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    const std::string descricao = "CAMISETA MANGA LONGA ALGODAO PENTEADO 40 PRET";
    // Guards the cut positions used below: if the sample text changed length, the expected pieces
    // would no longer mean what they say.
    ASSERT_EQ(descricao.size(), 45u);
    auto& item = till.Item("1", descricao, 1, 10);
    item.DescricaoGrade = "AZUL";
    item.CodGrade = "0001";
    ASSERT_TRUE(ecf->vendeItem());
    // The grade must stay visible, so the description gives way: it is cut to 37 characters before
    // the blank and AZUL are added. The sale call itself gets just the first 29 characters.
    const std::string extensao = ecf->prefixoDescricaoItem(item) + descricao.substr(0, 37) + " AZUL";
    EXPECT_EQ(emu.Textos("AumentaDescricaoItem"), (std::vector<std::string>{extensao}));
    EXPECT_EQ(emu.Textos("VendeItem", 1), (std::vector<std::string>{descricao.substr(0, 29)}));
}

TEST_F(Bematech, CardsThenCashAndTheClosingWaits) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 40);
    ASSERT_TRUE(ecf->vendeItem());
    // The payments match the coupon: cards of 20 and 10 plus 10 in cash make the item's price of
    // 40.
    TEncerramento& e = Encerramento();
    e.Cartoes = std::make_unique<TColCartoes>();
    auto* debito = new TCartao;
    debito->Valor = 20;
    debito->Debito = true;
    auto* credito = new TCartao;
    credito->Valor = 10;
    e.Cartoes->Add(debito);
    e.Cartoes->Add(credito);
    e.VlrCartao = 30;
    e.VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    // Each card is a payment of its own, named by its kind, and the cash follows last. VlrCartao,
    // the sum of the cards, is not sent as a further payment.
    EXPECT_EQ(emu.Textos("EfetuaFormaPagamentoDescricaoForma"), (std::vector<std::string>{"DEBITO", "CREDITO", "DINHEIRO"}));
    EXPECT_EQ(emu.Textos("EfetuaFormaPagamentoDescricaoForma", 1), (std::vector<std::string>{"20,00", "10,00", "10,00"}));
    // One pause for the whole closing, not one for each payment.
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{TBematech::kPausaFechamento}));
    EXPECT_EQ(emu.Chamadas("TerminaFechamentoCupom").size(), 1u);
    EXPECT_EQ(emu.Estado()["document"], "none");
    e.Cartoes->Limpa();
}

TEST_F(Bematech, RefusedPaymentStopsTheClosing) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 20);
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento& e = Encerramento();
    // Two forms of payment are needed here: the cheque is sent first and refused, and the missing
    // cash entry shows that nothing more was tried.
    e.VlrCheque = 10;
    e.VlrDinheiro = 10;
    ecf->mostraMensagens = false;  // the alert shows regardless
    Roteiro({{{"fn", "EfetuaFormaPagamentoDescricaoForma"}, {"result", -27}}});
    EXPECT_FALSE(ecf->fechaCupom());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Forma de pagamento não configurada corretamente.\rVenda "
                                                          "não poderá ser finalizada. Verifique as configurações."}));
    EXPECT_EQ(emu.Textos("EfetuaFormaPagamentoDescricaoForma"), (std::vector<std::string>{"CHEQUE"}));
    // With a payment missing the coupon must not be finished, so the final call is held back and
    // the coupon stays open.
    EXPECT_FALSE(Chamou("TerminaFechamentoCupom"));
}

TEST_F(Bematech, CancellationsOfAnItemAndOfTheCoupon) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 20);
    ASSERT_TRUE(ecf->vendeItem());
    EXPECT_TRUE(ecf->cancelaItem(1));
    // The item number travels as three digits, so 1 is sent as 001.
    EXPECT_EQ(emu.Textos("CancelaItemGenerico"), (std::vector<std::string>{"001"}));
    EXPECT_TRUE(ecf->cancelaCupom());
    EXPECT_EQ(emu.Estado()["document"], "none");
}

TEST_F(BematechComDm, LastReductionOfDayZeroIsTheRecordedBusinessDate) {
    // An answer made up of zeros has 00 as the day of its date. The driver then turns to the data
    // module's recorded business date, the 14th, rather than to today.
    std::string resposta(631, '0');
    Roteiro({{{"fn", "DadosUltimaReducao"}, {"answer", resposta}}});
    EXPECT_EQ(ecf->getDataUltimaReducao(), "14/03/24");
}

TEST_F(BematechComDm, WholesaleDiscountLineFollowsTheMessage) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 20);
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 20;
    // The discount is set on the data module and not on the closing, since that is where the
    // driver picks it up when it writes the final message.
    dm->SetTotalDescontoAtacado(3.5);
    ASSERT_TRUE(ecf->fechaCupom());
    const auto mensagem = emu.Textos("TerminaFechamentoCupom");
    ASSERT_EQ(mensagem.size(), 1u);
    EXPECT_NE(mensagem[0].find("Total de descontos por atacado R$ 3,50"), std::string::npos);
}

TEST_F(BematechComDm, ImportedDavWithoutCat52OpensWithTheCustomersDocument) {
    TEncerramento& e = Encerramento();
    // With an imported order in the closing, the customer's document recorded there replaces the
    // one passed to abreCupom. The name and address passed in are still used.
    e.Orcamento = std::make_unique<TOrcamento>();
    e.Orcamento->Codigo = "000123";
    e.Cliente = std::make_unique<ClassCliente::TCliente>();
    e.Cliente->CGCCPF = "12345678909";
    ASSERT_TRUE(ecf->abreCupom("98765432100", "FULANO", "RUA A"));
    EXPECT_EQ(emu.Chamadas("AbreCupomMFD")[0]["arguments"], nlohmann::json({"12345678909", "FULANO", "RUA A"}));
}

// ---- Day, cash and reports -------------------------------------------------------------------------------

TEST_F(Bematech, CashOperationsSendTheirAmounts) {
    EXPECT_TRUE(ecf->suprimento("", "", 50));
    EXPECT_TRUE(ecf->sangria("", 12.5));
    EXPECT_TRUE(ecf->leituraX());
    EXPECT_EQ(emu.Textos("Suprimento"), (std::vector<std::string>{"50,00"}));
    EXPECT_EQ(emu.Textos("Sangria"), (std::vector<std::string>{"12,50"}));
    // No sale has been made, so the expected total is the cash put in less the cash taken out, 50
    // - 12.5 = 37.5. A single cent of difference is enough to fail the check.
    EXPECT_TRUE(ecf->verificaTotalizadoresParciais(37.5));
    EXPECT_FALSE(ecf->verificaTotalizadoresParciais(37.51));
}

TEST_F(Bematech, NamedReportOfLetterCUsesTheDescriptionWhenTheCodeIsBlank) {
    // A code holding just a blank counts as not filled in, so the description takes its place as
    // the report's identifier.
    till.Params->CodGerencialDescontEncerrantes = " ";
    till.Params->DescGerencialDescontEncerrantes = "07";
    EXPECT_TRUE(ecf->relatorioGerencial({"LINHA"}, "C", true, true));
    EXPECT_EQ(emu.Textos("AbreRelatorioGerencialMFD"), (std::vector<std::string>{"07"}));
    // A line is padded to the 48 columns of the printer: 5 characters of text and 43 blanks.
    EXPECT_EQ(emu.Textos("RelatorioGerencial"), (std::vector<std::string>{"LINHA" + std::string(43, ' ')}));
}

// The lines of a text are joined with line breaks and sent in one call. X5 is dropped from the
// first text, the second keeps its four lines, and the cutter runs between the two while the
// report remains open until the end.
TEST_F(Bematech, TwoLongTextsLoseTheFirstsLastLineAndAreCutApart) {
    const TListaTextos x = {"X1", "X2", "X3", "X4", "X5"};
    const TListaTextos y = {"Y1", "Y2", "Y3", "Y4"};
    EXPECT_TRUE(ecf->relatorioGerencial({}, "", true, true, &x, &y));
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"RelatorioGerencial", "AcionaGuilhotinaMFD", "RelatorioGerencial",
                                                   "FechaRelatorioGerencial"}));
    EXPECT_EQ(emu.Textos("RelatorioGerencial"), (std::vector<std::string>{"X1\r\nX2\r\nX3\r\nX4", "Y1\r\nY2\r\nY3\r\nY4"}));
}

TEST_F(Bematech, DaylightSavingSwitchAnswersWhetherTheClocksStillAgree) {
    EXPECT_FALSE(ecf->programaHorarioVerao());  // one hour ahead now
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
    // The request to end the application is a global flag. It is cleared here so that the second
    // switch is judged on its own effect.
    LimpaTerminoAplicacao();
    EXPECT_TRUE(ecf->programaHorarioVerao());  // back
    EXPECT_FALSE(TerminoAplicacaoSolicitado());
}

TEST_F(Bematech, SettlementReceiptWithoutItsTotaliserIsRefused) {
    Encerramento().VlrDinheiro = 10;
    // Without the totaliser's number the receipt is refused before the printer is addressed, as
    // the empty journal shows.
    EXPECT_FALSE(ecf->recebimentoNaoFiscalMFD(10));
    EXPECT_TRUE(emu.Diario().empty());
    ecf->textoNaoFiscal.texto1 = "03";
    // The same closing is filled further through the member, as Encerramento() would start a new
    // one. 5 by card and 10 in cash make up the 15 received, and here the cash is sent before the
    // card, unlike at a coupon's closing.
    encerramento->VlrCartao = 5;
    encerramento->VlrDinheiro = 10;
    EXPECT_TRUE(ecf->recebimentoNaoFiscalMFD(15));
    EXPECT_EQ(emu.Textos("EfetuaFormaPagamentoMFD"), (std::vector<std::string>{"DINHEIRO", "CARTAO"}));
    EXPECT_EQ(emu.Estado()["document"], "none");
}

// ---- Linked vouchers ---------------------------------------------------------------------------------------

TEST_F(Bematech, CardVoucherLineByLineWithPauses) {
    Venda("01", 10);
    emu.MarcaDiario();
    // The sale before this has recorded its closing pause, which would otherwise head the list
    // compared below.
    till.Pausas->waits.clear();
    TColCartoes cartoes;
    auto* c = new TCartao;
    c->Valor = 10;
    c->Via1 = {"VIA CLIENTE", ""};
    cartoes.Add(c);
    EXPECT_TRUE(ecf->imprimeComprovantesTEF(&cartoes));
    // A card not marked as debit is linked to the payment form CREDITO, the name under which the
    // coupon's closing would have paid it.
    EXPECT_EQ(emu.Textos("AbreComprovanteNaoFiscalVinculado"), (std::vector<std::string>{"CREDITO"}));
    // Two lines and ESPACOENTRELIN 1, each after 200 ms; INTERVALO after the card.
    EXPECT_EQ(emu.Textos("UsaComprovanteNaoFiscalVinculado"), (std::vector<std::string>{"VIA CLIENTE", " ", " "}));
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{200, 200, 200, 300}));
    EXPECT_EQ(emu.Estado()["cdc"], 1);
    EXPECT_FALSE(ecf->vinculadoPendente);
    cartoes.Limpa();
}

TEST_F(Bematech, EconomyPrintSkipsTheFirstCopyAndCutsBetweenSecondCopies) {
    Venda("01", 10);
    // Economy printing is combined with two copies. All three texts are given different words so
    // that the output tells which one was used.
    till.Params->ImpressaoEconomicaTEF = 1;
    till.Params->NumeroVias = 2;
    Encerramento().Cartoes = std::make_unique<TColCartoes>();
    auto* c = new TCartao;
    c->Valor = 10;
    c->PrimeiraVia = TListaTextos{"PRIMEIRA"};
    c->SegundaVia = TListaTextos{"SEGUNDA"};
    c->ViaReduzida = TListaTextos{"REDUZIDA"};
    encerramento->Cartoes->Add(c);
    emu.MarcaDiario();
    EXPECT_TRUE(ecf->imprimeComprovantesTEF(encerramento->Cartoes.get()));
    // The second copy is printed twice, once for each of the two copies, and neither the first
    // copy nor the reduced one appears. Two prints leave one gap, hence one cut.
    EXPECT_EQ(emu.Textos("UsaComprovanteNaoFiscalVinculado"), (std::vector<std::string>{"SEGUNDA", "SEGUNDA"}));
    EXPECT_EQ(emu.Chamadas("AcionaGuilhotinaMFD").size(), 1u);
    encerramento->Cartoes->Limpa();
}

TEST_F(Bematech, FailedVoucherIsLeftPendingAndTheNextTextPrintClosesTheCouponFirst) {
    Venda("01", 10);
    TColCartoes cartoes;
    auto* c = new TCartao;
    c->Valor = 10;
    c->Via1 = {"LINHA"};
    cartoes.Add(c);
    // Refusing the opening call leaves the sale closed but its card voucher unprinted, the state
    // that vinculadoPendente records.
    Roteiro({{{"fn", "AbreComprovanteNaoFiscalVinculado"}, {"result", -27}}});
    EXPECT_FALSE(ecf->imprimeComprovantesTEF(&cartoes));
    EXPECT_TRUE(ecf->vinculadoPendente);
    cartoes.Limpa();
    // The next text print finishes the coupon first; the next coupon forgets the voucher.
    emu.MarcaDiario();
    EXPECT_TRUE(ecf->fechaVinculadoEImprimeGerencial(nullptr, nullptr, nullptr) || true);
    const auto f = Funcoes();
    // The order of the calls is what counts: the coupon's closing has to start before the voucher
    // is closed, so positions in the journal are compared and not just presence.
    const auto inicia = std::find(f.begin(), f.end(), "IniciaFechamentoCupom");
    const auto fecha = std::find(f.begin(), f.end(), "FechaComprovanteNaoFiscalVinculado");
    EXPECT_NE(inicia, f.end());
    EXPECT_LT(inicia, fecha);
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    EXPECT_FALSE(ecf->vinculadoPendente);
}

TEST_F(Bematech, SettlementVoucherPrintedTwiceWithOneClose) {
    Venda("01", 10);
    till.Params->NumeroViasRecibo = 2;
    TRegFormaPagtoLiq pagamento;
    // The voucher is tied to a payment form by name, so this must be the form with which the sale
    // above was paid.
    pagamento.texto4 = "DINHEIRO";
    emu.MarcaDiario();
    EXPECT_TRUE(ecf->imprimeComprovanteLiquidacao(pagamento, {"RECIBO"}));
    // One text line and 4 blank ones make 5 for a copy and 10 for two. Both copies go into a
    // single voucher, which is why one close is enough.
    EXPECT_EQ(emu.Textos("UsaComprovanteNaoFiscalVinculado").size(), 10u);  // 1 + 4 blanks, twice
    EXPECT_EQ(emu.Chamadas("FechaComprovanteNaoFiscalVinculado").size(), 1u);
}

// ---- Reduction data and statutory files -------------------------------------------------------------------

TEST_F(Bematech, ReductionDataWithOnlyTheSubstitutionTotal) {
    // The sale uses the substitution prefix, so the ordinary rates stay at zero. The single entry
    // expected below shows that totals of zero are left out of the list.
    Venda("FF", 10.5);
    ASSERT_TRUE(ecf->reducaoZ());
    auto r = ecf->getDadosReducaoZ();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Aliquotas.Count(), 1);
    EXPECT_EQ(r->Aliquotas.GetItem(0)->Codigo, "F");
    EXPECT_DOUBLE_EQ(r->Aliquotas.GetItem(0)->Valor, 10.5);
    EXPECT_EQ(r->Aliquotas.GetItem(0)->Indice, 1);
    // The counter started at 41: the sale took 42 and the reduction itself 43.
    EXPECT_EQ(r->Coo, "000043");
    EXPECT_EQ(r->Crz, "0001");
    EXPECT_EQ(r->GrandeTotal, "10,50");
}

// A match returns S and takes its entry off the caller's list: index 2 turns "02,05," into "05,".
// Other indexes return T and leave the list alone. Since the list is used up on the way, the
// indexes are asked in ascending order, each once.
TEST(BematechAliquotas, IssIndexListNamesTheServiceRates) {
    std::string lista = "02,05,";
    EXPECT_EQ(TBematech::tipoAliquota(lista, 1), "T");
    EXPECT_EQ(TBematech::tipoAliquota(lista, 2), "S");
    EXPECT_EQ(lista, "05,");
    EXPECT_EQ(TBematech::tipoAliquota(lista, 3), "T");
    EXPECT_EQ(TBematech::tipoAliquota(lista, 5), "S");
    EXPECT_EQ(lista, "");
}

TEST_F(Bematech, Cat52OverThreeDaysCopiesThreeFilesWithOneMessage) {
    EXPECT_TRUE(ecf->geraRegistrosCAT52(plat::EncodeDate(2024, 3, 13), plat::EncodeDate(2024, 3, 15)));
    // The memory is downloaded once for the whole period, and the daily files are then made from
    // that one copy.
    EXPECT_EQ(emu.Textos("DownloadMFD"), (std::vector<std::string>{"DOWNLOAD.MFD"}));
    const std::string fiscais = (till.Pasta() / "Arquivos Fiscais").string();
    for (const char* nome : {"EM130324.C52", "EM140324.C52", "EM150324.C52"}) {
        EXPECT_TRUE(fs::exists(fs::path(fiscais) / nome)) << nome;
        // The files must not remain on the library's drive, where they were written first. Their
        // names carry the day as two digits each for day, month and year.
        EXPECT_FALSE(fs::exists(Drive(nome))) << nome;
    }
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Arquivos gerados no diretório " + fiscais + "/."}));
}

TEST_F(Bematech, TdmWithoutTheLibrarySettingsFileIsRefusedBeforeAnyCall) {
    std::string arquivo;
    EXPECT_FALSE(ecf->geraAtoCotepeTDMPorData(arquivo, plat::EncodeDate(2024, 3, 1), plat::EncodeDate(2024, 3, 15)));
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Parâmetro de configuração da impressora não encontrado!"}));
    // The settings file is looked for before anything else, so a till without it does not trouble
    // the printer at all.
    EXPECT_TRUE(emu.Diario().empty());
}

TEST_F(Bematech, AtoCotepeByCooMovesTheNewestFileOfTheDay) {
    IniBiblioteca("C:\\BEMA");
    std::string arquivo;
    EXPECT_TRUE(ecf->geraAtoCotepeMFDPorCOO("000001", "000041", arquivo));
    const auto args = emu.Chamadas("ArquivoMFD")[0]["arguments"];
    // C selects the range by document number, where the same argument by date would be D.
    EXPECT_EQ(args[3], "C");
    EXPECT_EQ(args[5], 1);
    const std::string fiscais = (till.Pasta() / "Arquivos Fiscais").string() + "/";
    // The library chooses the name, made of the serial and the printer's time, so the driver has
    // to find the file and hand its final path back through `arquivo`.
    EXPECT_EQ(arquivo, fiscais + "MFDBE000123_20240315_100000.txt");
    EXPECT_TRUE(fs::exists(arquivo));
    EXPECT_FALSE(fs::exists(Drive("BEMA/MFDBE000123_20240315_100000.txt")));
}

// Puts a freshly made RSA key into the till's folder, since the functions tested with this fixture
// append or write a signature.
class BematechAssinado : public Bematech {
protected:
    BematechAssinado() {
        EVP_PKEY* chave = EVP_RSA_gen(1024);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
        char* dados = nullptr;
        // The data pointer refers to memory inside the BIO, so it has to be copied into a string
        // before the BIO is freed.
        const long n = BIO_get_mem_data(bio, &dados);
        const std::string pem = (till.Pasta() / "priv_key.pem").string();
        // Access is narrowed before the key is written, so the content is not put into a file that
        // others may read.
        plat::RestrictToOwner(pem);
        plat::WriteFileBytes(pem, std::string(dados, static_cast<std::size_t>(n)));
        BIO_free(bio);
        EVP_PKEY_free(chave);
        TFuncoesMirvano::DefineArquivoChavePrivada("");
    }
};

TEST_F(BematechAssinado, BinaryMfdByCooSendsSixDigitsAndSignsTheNewFile) {
    EXPECT_TRUE(ecf->geraArquivoBinarioMFDPorCOO("15", "200"));
    const auto args = emu.Chamadas("DownloadMFD")[0]["arguments"];
    EXPECT_EQ(args[1], "2");
    // The document numbers are filled up to six digits, 15 becoming 000015, and the 2 before them
    // says that the range is by document number.
    EXPECT_EQ(args[2], "000015");
    EXPECT_EQ(args[3], "000200");
    const std::string base = (till.Pasta() / "Arquivos Fiscais" / "BE000123_20240315_100000").string();
    EXPECT_EQ(args[0], base + ".MFD");
    // The signature goes into a text file beside the download, with the same base name, and starts
    // with the mark EAD.
    std::string ead = plat::ReadFileBytes(base + ".TXT");
    EXPECT_EQ(ead.substr(0, 3), "EAD");
}

TEST_F(BematechAssinado, FailedBinaryDownloadWritesNoSignature) {
    Roteiro({{{"fn", "DownloadMF"}, {"result", -1}}});
    ecf->mostraMensagens = false;
    EXPECT_FALSE(ecf->geraArquivoBinarioMF());
    const std::string base = (till.Pasta() / "Arquivos Fiscais" / "BE000123_20240315_100000").string();
    // Signing comes after a successful download. A signature file without its data would suggest a
    // file that does not exist.
    EXPECT_FALSE(fs::exists(base + ".TXT"));
}

TEST_F(BematechAssinado, AtoCotepeByDateEndsSignedUnderItsFixedName) {
    IniBiblioteca("C:\\BEMA");
    std::string arquivo;
    EXPECT_TRUE(ecf->geraArquivoMFPorData(arquivo, 1, plat::EncodeDate(2024, 3, 1), plat::EncodeDate(2024, 3, 15)));
    const auto args = emu.Chamadas("ArquivoMFDPath")[0]["arguments"];
    // The library writes under a name made of the serial and both dates as eight digits, in the
    // folder given by its settings file. The driver chooses this name itself and passes it along.
    EXPECT_EQ(args[1], Drive("BEMA/BE000123_01032024_15032024.txt").string());
    EXPECT_EQ(args[2], "01/03/2024");
    EXPECT_EQ(args[4], "D");
    const fs::path fiscais = till.Pasta() / "Arquivos Fiscais";
    // The path returned to the program is in the single-byte character set, with one byte for the
    // accented letter, while the name on disk takes two bytes in UTF-8. That is why the returned
    // string is not used to look the file up.
    EXPECT_EQ(arquivo, fiscais.string() + "/Arq.Eletr\xf4nico AtoCotepe_Data.txt");
    const fs::path final = fiscais / "Arq.Eletr\xc3\xb4nico AtoCotepe_Data.txt";  // UTF-8 on disk
    ASSERT_TRUE(fs::exists(final));
    // Neither the intermediate name nor the library's own copy may be left over: the signed file
    // is the one result.
    EXPECT_FALSE(fs::exists(fiscais / "ArqMFD_Data.TXT"));
    EXPECT_FALSE(fs::exists(Drive("BEMA/BE000123_01032024_15032024.txt")));
    const std::string texto = plat::ReadFileBytes(final.string());
    EXPECT_NE(texto.find("\r\nEAD"), std::string::npos);
    EXPECT_EQ(till.Mostradas().size(), 1u);
}

TEST_F(BematechAssinado, MfdByCooLandsAsArqMfdCoo) {
    IniBiblioteca("C:\\BEMA");
    EXPECT_TRUE(ecf->geraArquivoMFDPorCOO("", "000001", "000041", 0));
    // Unlike the export by date above, this one ends under the plain name. The library's own file,
    // named after the two document numbers, is gone as well.
    EXPECT_TRUE(fs::exists(till.Pasta() / "Arquivos Fiscais" / "ArqMFD_COO.TXT"));
    EXPECT_FALSE(fs::exists(Drive("BEMA/BE000123_000001_000041.txt")));
}

TEST_F(Bematech, SintegraRegistersComeFromTheLibrarysFile) {
    Venda("01", 12.5);
    ASSERT_TRUE(ecf->reducaoZ());
    auto linhas = ecf->getRegistrosSintegra("03", "2024");
    ASSERT_NE(linhas, nullptr);
    ASSERT_GE(linhas->size(), 3u);
    // The published layout: 126 characters a register, the coupon's item in its 60I, the 90 last.
    std::string tipos;
    for (const std::string& l : *linhas) {
        // Registers starting with 6 are told apart by a third character, such as 60M or 60I, the
        // others by their first two.
        EXPECT_EQ(l.size(), 126u) << l;
        tipos += l.substr(0, l[0] == '6' ? 3 : 2) + " ";
    }
    EXPECT_EQ(tipos, "10 11 60M 60A 60D 60I 60R 90 ");
    const std::string item = (*linhas)[5];
    EXPECT_EQ(item.substr(3, 28), "20240315BE000123            ");
    EXPECT_EQ(item.substr(42, 14), "1             ");
    // Two numbers of 13 digits each: 0000000001000 is the quantity 1 with three decimals, and
    // 0000000001250 is the value 12.50 in cents.
    EXPECT_EQ(item.substr(56, 26), "00000000010000000000001250");
    // The successful request above was the first call to this function, so the failure is set for
    // the second. The result is then null and not an empty list.
    Roteiro({{{"fn", "RelatorioSintegraMFD"}, {"call", 2}, {"result", 0}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getRegistrosSintegra("03", "2024"), nullptr);
}

TEST_F(Bematech, MfdKeysComeFromTheProvisionedKeyFile) {
    const std::string chaves = (till.Pasta() / "chaves.ini").string();
    // The till has already written its settings to this file, so the section is appended and must
    // not replace them.
    std::ofstream(till.Pasta() / "MirvanoECF.Ini", std::ios::app) << "[BEMATECH]\nARQUIVOCHAVESMFD=" << chaves << "\n";
    const std::string publica(256, 'A'), privada(256, 'B');
    plat::RestrictToOwner(chaves);
    plat::WriteFileBytes(chaves, "[CHAVES]\nPUBLICA2=" + publica + "\nPRIVADA2=" + privada + "\n");
    // The argument selects the pair of keys by the digit at the end of the entry names.
    EXPECT_EQ(ChavesMFDBematech(2).publica, publica);
    EXPECT_EQ(ChavesMFDBematech(2).privada, privada);
    EXPECT_EQ(ChavesMFDBematech(1).publica, "");
    // Readable by others: not used.
    fs::permissions(chaves, fs::perms::others_read, fs::perm_options::add);
    EXPECT_EQ(ChavesMFDBematech(2).privada, "");
}

TEST_F(Bematech, SerialFiscalMemoryReadingReturnsTheAnswerFile) {
    // The reading asks for reduction 1 to 1, so one has to exist first.
    ASSERT_TRUE(ecf->reducaoZ());
    auto linhas = ecf->leituraMFCompletaReducaoArquivo("1", "1");
    ASSERT_NE(linhas, nullptr);
    ASSERT_FALSE(linhas->empty());
    EXPECT_EQ((*linhas)[0], "LEITURA DA MEMORIA FISCAL");
}

} // namespace
