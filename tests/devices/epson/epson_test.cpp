// The Epson driver end to end against the "InterfaceEpson.dll" and "EpsonFiscalProtocol.dll"
// emulators; the journal of the emulators is the oracle for the exact calls and arguments.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>

#include "devices/epson/epson.h"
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

const char* const kSerieEpson = "EPSON000000000012345";  // the 20 characters the printer answers

// The state given to the printer before the driver loads: its serial, the till's clock, COO 41,
// CCF 20 and the rate table. The order of the table matters to the tests: five T rates come first,
// so the only S rate is sixth in the table but first of its kind.
nlohmann::json Inicial() {
    return {{"serial", kSerieEpson},
            {"clock", mvtest::TTillEmulado::kRelogio},
            {"coo", 41},
            {"ccf", 20},
            {"rates",
             {{{"code", "T01"}, {"percent", 18.0}},
              {{"code", "T02"}, {"percent", 12.0}},
              {{"code", "T03"}, {"percent", 7.0}},
              {{"code", "T04"}, {"percent", 25.0}},
              {{"code", "T05"}, {"percent", 4.0}},
              {{"code", "S01"}, {"percent", 5.0}}}}};
}

// A till of the brand with the driver installed as the global printer, over two emulated
// libraries: one for the fiscal commands, the other for the raw serial protocol, each with its own
// journal. The driver belongs to the global slot and is used here through a plain pointer.
class Epson : public ::testing::Test {
protected:
    // The folder chooses which build of the libraries is loaded, so that a derived fixture can run
    // the same setup against another one.
    explicit Epson(const std::string& pasta = mvtest::EmuladorFiscal::Pasta())
        : till("EPSON", "TM-T81", kSerieEpson), emu("InterfaceEpson.dll", pasta), protocolo("EpsonFiscalProtocol.dll", pasta) {
        emu.Reset(Inicial());
        ::setenv("MV_DRIVE_ROOT", (till.Pasta() / "drive").c_str(), 1);
        // The driver's paths on drive C are redirected below the till's folder; the directory must
        // exist before the library is loaded or writes a file.
        fs::create_directories(till.Pasta() / "drive" / "c");
        auto d = std::make_unique<TEpson>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        // Both journals are marked, so an index of [0] in a test means the first call after the
        // setup.
        emu.MarcaDiario();
        protocolo.MarcaDiario();
    }
    // The redirected root lies in the till's folder, so the variable must not outlive the fixture.
    ~Epson() override { ::unsetenv("MV_DRIVE_ROOT"); }

    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    // Replaces the previous closing data and points the driver at the new object; keep no
    // reference across two calls.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        encerramento->IndicadorDescAcresc = "A";
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // An open coupon with one item of the price.
    void Venda(double preco) {
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        // Sold under the letter F with a zero percentage, so the sale does not go through the
        // numbered rates.
        till.Item("1", "ITEM", 1, preco, "F").Aliquota = 0;
        ASSERT_TRUE(ecf->vendeItem());
    }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    mvtest::EmuladorFiscal protocolo;
    TEpson* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

// The same setup over a build of the libraries that has no payment function; loading it must not
// fail the fixture.
class EpsonSemPagamento : public Epson {
protected:
    EpsonSemPagamento() : Epson(mvtest::EmuladorFiscal::Pasta() + "/sem-pagamento") {}
};

// Adds a signing key to the setup. A fresh RSA key is made for each test and written as PEM into
// the till's folder, where the driver finds it when it signs an exported file.
class EpsonAssinado : public Epson {
protected:
    EpsonAssinado() {
        EVP_PKEY* chave = EVP_RSA_gen(1024);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio, &dados);
        // The data pointer refers to the memory of the BIO, so the bytes are copied into the file
        // before BIO_free releases it.
        const std::string pem = (till.Pasta() / "priv_key.pem").string();
        plat::RestrictToOwner(pem);
        plat::WriteFileBytes(pem, std::string(dados, static_cast<std::size_t>(n)));
        BIO_free(bio);
        EVP_PKEY_free(chave);
        TFuncoesMirvano::DefineArquivoChavePrivada("");
    }
};

class DmEpson : public TDmPdvFisc {};

// ---- Binding -------------------------------------------------------------------------------------

TEST(EpsonBiblioteca, MissingLibraryRefusesTheDeviceWithItsMessage) {
    mvtest::TTillEmulado till("EPSON", "", kSerieEpson);
    // An empty folder as the only place to look makes the load fail; no fixture is used, because
    // its constructor would already load the library.
    const fs::path vazia = till.Pasta() / "sem-bibliotecas";
    fs::create_directories(vazia);
    ::setenv("MV_VENDOR_LIB_DIR", vazia.c_str(), 1);
    TEpson ecf;
    try {
        ecf.carregaBiblioteca();
        FAIL() << "loaded";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível carregar a biblioteca InterfaceEpson.DLL!\rO ECF pode não funcionar corretamente.");
    }
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

TEST_F(Epson, BindsOpensThePortOfTheSettingAndLogsWhenAsked) {
    // The settings are read when the library is loaded, so they are changed before a second driver
    // loads it.
    till.Params->Porta = "COM3";
    till.Params->Log = true;
    TEpson outro;
    outro.carregaBiblioteca();
    // COM3 is passed to the library as the number 3.
    EXPECT_EQ(emu.Chamadas("EPSON_Serial_Abrir_PortaEX")[0]["arguments"], nlohmann::json({3}));
    const auto log = emu.Chamadas("EPSON_Sys_Log");
    ASSERT_EQ(log.size(), 1u);
    // The log goes to a folder of its own below the till's folder, and only one logging call is
    // made.
    EXPECT_EQ(log[0]["arguments"], nlohmann::json({(till.Pasta() / "Log_EPSON").string(), 1}));
    EXPECT_EQ(emu.Chamadas("EPSON_RelatorioFiscal_Abrir_Jornada").size(), 1u);
    EXPECT_EQ(outro.colunas, 55);
    EXPECT_EQ(outro.prefixosAliquota.SubstituicaoISS, "IS");
}

TEST_F(EpsonSemPagamento, ABuildWithoutThePaymentBindsAndTheClosingFails) {
    // One missing function leaves its own pointer null and the others bound; the driver is usable
    // up to the point where it needs the payment.
    EXPECT_EQ(ecf->funcoes.Fiscal_Pagamento, nullptr);
    EXPECT_NE(ecf->funcoes.Fiscal_Fechar_Cupom, nullptr);
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    EXPECT_FALSE(ecf->fechaCupom());
    // The closing stops at the payment, so the coupon is never sent to be closed.
    EXPECT_TRUE(emu.Chamadas("EPSON_Fiscal_Fechar_Cupom").empty());
}

TEST_F(Epson, FactoryCreatesItForTheBrand) {
    // The registration has to come before criaImpressora, which looks the class up by the brand of
    // the till.
    RegistraEpson();
    auto d = ControlePDV()->criaImpressora();
    EXPECT_NE(dynamic_cast<TEpson*>(d.get()), nullptr);
}

// ---- Answers and state ---------------------------------------------------------------------------

TEST_F(Epson, CountersGiveTheCooTextAndNumberAndACachedCoo) {
    emu.Control({{"coo", 123}});
    EXPECT_EQ(ecf->getNumeroCupom(), "000123");
    EXPECT_EQ(ecf->getContadorCOO(), 123);
    EXPECT_EQ(ecf->getContadorCupomFiscal(), 20);
    emu.Control({{"coo", 124}});
    // The printer is already at 124, but the driver answers from the number it read first.
    EXPECT_EQ(ecf->getNumeroCupom(), "000123");  // cached
    EXPECT_EQ(ecf->getNumeroCaixa(), "0001");
}

TEST_F(Epson, FailedCooReadIsAskedAgain) {
    // The failed read gives an empty text and must not be cached: the second call asks the printer
    // again and gets 41.
    Roteiro({{{"fn", "EPSON_Obter_Contadores"}, {"result", 1}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getNumeroCupom(), "");
    EXPECT_EQ(ecf->getNumeroCupom(), "000041");
}

TEST_F(Epson, ClockToleranceIsFifteenMinutes) {
    // The limit itself is accepted: fifteen minutes pass, sixteen do not.
    emu.Control({{"clock_offset_seconds", 15 * 60}});
    EXPECT_TRUE(ecf->verificaDataHora());
    EXPECT_EQ(ecf->textoDataHora, "10:15");
    emu.Control({{"clock_offset_seconds", 16 * 60}});
    EXPECT_FALSE(ecf->verificaDataHora());
    ASSERT_EQ(till.Mostradas().size(), 1u);
    EXPECT_EQ(till.Mostradas()[0],
              "Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: 15/03/2024 10:16\r"
              "Sistema: 15/03/2024 10:00\rVocê deve acertar a Data/Hora do sistema e/ou da impressora.\r");
}

TEST_F(Epson, DrawerBitDependsOnTheCoupledSetting) {
    till.Params->AbrirGaveta = "S";
    struct Caso {
        std::string acoplada;
        bool aberta;
    } casos[] = {{"S", true}, {"N", false}};
    for (const auto& c : casos) {
        till.Params->GavetaAcoplada = c.acoplada;
        // The same printer answer serves both rows. Its digit 8 sets a single bit, and
        // GavetaAcoplada decides how the drawer is read from it: open for S, closed for N.
        Roteiro({{{"fn", "EPSON_Obter_Estado_Impressora"}, {"answer", "000000000008" + std::string(8, '0')}}});
        EXPECT_EQ(ecf->verificaGaveta(), c.aberta) << c.acoplada;
    }
    // Each hexadecimal digit becomes four bits with its leading zeros, so bit positions stay
    // fixed; capital and small letters count alike.
    EXPECT_EQ(TEpson::hexParaBinario("0008"), "0000000000001000");
    EXPECT_EQ(TEpson::hexParaBinario("aF"), "10101111");
}

TEST_F(Epson, AFailedCallShowsTheLibrarysMessageForTheStatusCode) {
    // The call result only says that it failed; the status code 0401 is what the driver passes on
    // to ask the library for the text.
    Roteiro({{{"fn", "EPSON_RelatorioFiscal_LeituraX"}, {"result", 5}, {"status", "0401"}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_EQ(emu.Chamadas("EPSON_Obter_Mensagem_Erro")[0]["arguments"][0], "0401");
    ASSERT_EQ(till.Mensagens.service().shown.size(), 1u);
    EXPECT_EQ(till.Mensagens.service().shown[0].text, "Impressora sem papel.");
    EXPECT_EQ(till.Mensagens.service().shown[0].kind, plat::MsgKind::Information);
}

TEST_F(Epson, OnlyTheFirstFailureIsExplained) {
    // Here the state query that should explain the failure fails as well. The driver stops there:
    // no message is shown and no text is asked for, so one failure cannot set off another.
    Roteiro({{{"fn", "EPSON_RelatorioFiscal_LeituraX"}, {"result", 5}},
             {{"fn", "EPSON_Obter_Estado_Impressora"}, {"result", 7}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_TRUE(till.Mostradas().empty());
    EXPECT_TRUE(emu.Chamadas("EPSON_Obter_Mensagem_Erro").empty());
}

TEST_F(Epson, FailedPendingReductionQueryCountsAsPending) {
    EXPECT_FALSE(ecf->verificaZPendente());
    // The check above made the first query, so the script fails the next one.
    Roteiro({{{"fn", "EPSON_Obter_Dados_Jornada"}, {"call", 2}, {"result", 1}}});
    ecf->mostraMensagens = false;
    // When the printer cannot be asked, the answer is that a reduction is pending.
    EXPECT_TRUE(ecf->verificaZPendente());
}

TEST_F(Epson, OwnerReplacementsAreOneWithoutAUsableField) {
    // The number is read through the second library, which opens the serial port for itself and
    // closes it again; without a usable field the answer is 1.
    EXPECT_EQ(ecf->getNumeroSubstituicoesProprietario(), "1");
    EXPECT_EQ(protocolo.Chamadas("OpenSerialPort")[0]["arguments"], nlohmann::json({2, 38400}));
    EXPECT_EQ(protocolo.Chamadas("CloseSerialPort").size(), 1u);
    // The fiscal port is given back.
    EXPECT_EQ(emu.Chamadas("EPSON_Serial_Abrir_PortaEX").size(), 1u);
    // These scripts go to the protocol library, not to the fiscal one. The second field count is
    // set to 20 and the field answers 3, which now replaces the default of 1.
    protocolo.Control({{"scripts",
                        {{{"fn", "GetFieldCounter"}, {"call", 2}, {"result", 20}}, {{"fn", "GetMessageField"}, {"answer", "3"}}}}});
    EXPECT_EQ(ecf->getNumeroSubstituicoesProprietario(), "3");
}

// ---- Sale ------------------------------------------------------------------------------------------

TEST_F(Epson, RateNumbersBecomeLetterCodes) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    struct Caso {
        std::string tipo;
        // The same number 06 gives two codes. As a service it is the first S rate, since five T
        // rates precede it, hence "Sa"; as goods it is the sixth letter of T, "Tf".
        std::string esperado;
    } casos[] = {{"S", "Sa"}, {"", "Tf"}};
    for (const auto& c : casos) {
        auto& item = till.Item("1", "ITEM", 1, 10, "06");
        item.Aliquota = 5;
        item.TipoProd = c.tipo;
        ecf->mostraMensagens = false;
        // The result is ignored on purpose: the table has no sixth T rate, and only the code sent
        // matters here.
        ecf->vendeItem();
        EXPECT_EQ(emu.Textos("EPSON_Fiscal_Vender_Item", 7).back(), c.esperado);
    }
    // A rate that is already a letter is passed on unchanged.
    auto& isento = till.Item("2", "ITEM", 1, 10, "I");
    isento.Aliquota = 0;
    EXPECT_TRUE(ecf->vendeItem());
    EXPECT_EQ(emu.Textos("EPSON_Fiscal_Vender_Item", 7).back(), "I");
}

TEST_F(Epson, ItemFieldsAndOneAdjustmentCall) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    auto& item = till.Item("7891", "CAMISA", 1.5, 2.99, "01");
    item.Aliquota = 18;
    item.UnidadeSaida = "MÇ";
    item.DescricaoGrade = "AZUL";
    item.DescontoVlr = 0.1;
    EXPECT_TRUE(ecf->vendeItem());
    const auto args = emu.Chamadas("EPSON_Fiscal_Vender_Item")[0]["arguments"];
    // Numbers go out as digits followed by their count of decimals: 1.5 is "1500" with 3, and 2.99
    // is "299" with 2.
    EXPECT_EQ(args[2], "1500");
    EXPECT_EQ(args[3], 3);
    // The cedilla is replaced by a plain C in the unit.
    EXPECT_EQ(args[4], "MC");
    EXPECT_EQ(args[5], "299");
    EXPECT_EQ(args[6], 2);
    EXPECT_EQ(args[7], "Ta");
    // The item codes' marks, the description to 44 and 7 blanks: the grade falls past 50.
    EXPECT_EQ(args[1], "###CAMISA");
    const auto ajuste = emu.Chamadas("EPSON_Fiscal_Desconto_Acrescimo_Item");
    ASSERT_EQ(ajuste.size(), 1u);
    // The discount of 0.10 follows as one separate call after the sale, 10 with two decimals.
    EXPECT_EQ(ajuste[0]["arguments"], nlohmann::json({"10", 2, 1, 0}));
}

TEST_F(Epson, PaymentFormsAreNumericCodesButConventionsGoByName) {
    Venda(30);
    TEncerramento& e = Encerramento();
    e.VlrCheque = 10;
    e.VlrConvenio = 5;
    e.VlrDinheiro = 15;
    // The three amounts, 10 + 5 + 15, cover the 30 of the sale; cash is the last to be sent,
    // although it is not the last field a reader might expect.
    till.Params->EncerramentoRapido = "S";
    // The convention is sent under this name, while cheque and cash go by their numbers 2 and 1.
    ecf->totalizadores.nomeConvenio = "CONVENIO";
    ecf->mostraMensagens = false;
    // Only the payment arguments are checked, so the result of the closing is left aside.
    ecf->fechaCupom();
    EXPECT_EQ(emu.Textos("EPSON_Fiscal_Pagamento"), (std::vector<std::string>{"2", "CONVENIO", "1"}));
    EXPECT_EQ(emu.Textos("EPSON_Fiscal_Pagamento", 1), (std::vector<std::string>{"1000", "500", "1500"}));
}

TEST_F(Epson, TinyAdjustmentSendsNoSubtotalCall) {
    Venda(10);
    TEncerramento& e = Encerramento();
    // 0.004 is zero at two decimals, so no adjustment is sent and the full 10 is paid in cash.
    e.VlrDescAcresc = 0.004;
    e.VlrDinheiro = 10;
    EXPECT_TRUE(ecf->fechaCupom());
    EXPECT_TRUE(emu.Chamadas("EPSON_Fiscal_Desconto_Acrescimo_Subtotal").empty());
}

TEST_F(Epson, DiscountOnTheSubtotalAndTheClosingSequence) {
    Venda(10);
    TEncerramento& e = Encerramento();
    e.IndicadorDescAcresc = "D";
    e.VlrDescAcresc = 1.5;
    // 10.00 less the discount of 1.50, so the payment is exact.
    e.VlrDinheiro = 8.5;
    EXPECT_TRUE(ecf->fechaCupom());
    EXPECT_EQ(emu.Chamadas("EPSON_Fiscal_Desconto_Acrescimo_Subtotal")[0]["arguments"], nlohmann::json({"150", 2, 1, 0}));
    EXPECT_EQ(emu.Chamadas("EPSON_Fiscal_Fechar_Cupom")[0]["arguments"], nlohmann::json({1, 0}));
    EXPECT_EQ(emu.Estado()["document"], "none");
}

TEST_F(Epson, WholesaleDiscountIsTheEighthMessageLine) {
    auto dm = std::make_unique<DmEpson>();
    // The wholesale total comes from the global data module, which has to be in place before the
    // closing prints its message.
    dm->SetTotalDescontoAtacado(3.5);
    DefineDmPdvFisc(std::move(dm));
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    EXPECT_TRUE(ecf->fechaCupom());
    const auto args = emu.Chamadas("EPSON_Fiscal_Imprimir_Mensagem")[0]["arguments"];
    // The eighth line is fixed: the seventh stays empty instead of the text moving up.
    EXPECT_EQ(args[6], "");
    // The amount has a decimal comma and no filling zero, 3,5 for 3.50.
    EXPECT_EQ(args[7], "Total de descontos por atacado R$ 3,5");
    // The module is global and has to be removed before the next test.
    DefineDmPdvFisc(nullptr);
}

TEST_F(Epson, ReportLettersOpenTheirSettings) {
    till.Params->DescGerencialDescontEncerrantes = "DESCONT";
    till.Params->CodGerencialMeiosPGTO = "05";
    // C and M open the report configured for them, by description or by code; an unknown letter
    // and an empty one both fall back to report 1.
    struct Caso {
        std::string letra, aberto;
    } casos[] = {{"C", "DESCONT"}, {"M", "05"}, {"X", "1"}, {"", "1"}};
    for (const auto& c : casos) {
        EXPECT_TRUE(ecf->relatorioGerencial({"LINHA"}, c.letra, true, true)) << c.letra;
        EXPECT_EQ(emu.Textos("EPSON_NaoFiscal_Abrir_Relatorio_Gerencial").back(), c.aberto) << c.letra;
    }
    // A report must not leave the till believing that a coupon is open.
    EXPECT_FALSE(till.Controle->isCupomAberto());
    // Lines are filled to the 55 columns of this printer: 5 characters and 50 blanks.
    EXPECT_EQ(emu.Textos("EPSON_NaoFiscal_Imprimir_Linha")[0], "LINHA" + std::string(50, ' '));
}

TEST_F(Epson, CashMovementsAndReceipt) {
    EXPECT_TRUE(ecf->sangria("", 12.5));
    EXPECT_TRUE(ecf->suprimento("", "", 20));
    // Cash amounts are cents with the number of decimals beside them, so 12.50 is "1250" and 2.
    EXPECT_EQ(emu.Chamadas("EPSON_NaoFiscal_Sangria")[0]["arguments"], nlohmann::json({"1250", 2}));
    EXPECT_EQ(emu.Chamadas("EPSON_NaoFiscal_Fundo_Troco")[0]["arguments"], nlohmann::json({"2000", 2}));
    // The first field ends up as the code of the non-fiscal item and the third as the name of its
    // payment, as the two checks below show.
    TRegFormaPagtoLiq r{"RC", "", "DINHEIRO", ""};
    EXPECT_TRUE(ecf->recebimentoNaoFiscal(r, 12.5));
    EXPECT_EQ(emu.Chamadas("EPSON_NaoFiscal_Vender_Item")[0]["arguments"], nlohmann::json({"RC", "1250", 2}));
    EXPECT_EQ(emu.Textos("EPSON_NaoFiscal_Pagamento"), (std::vector<std::string>{"DINHEIRO"}));
    EXPECT_FALSE(ecf->autenticacao(""));
}

TEST_F(Epson, CancellingFallsBackToTheNonFiscalVoucher) {
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    // The coupon just closed is cancelled by the fiscal call alone, so the voucher call is not
    // made.
    EXPECT_TRUE(ecf->cancelaCupom());
    EXPECT_TRUE(emu.Chamadas("EPSON_NaoFiscal_Cancelar_ComprovanteEX").empty());
    // With the fiscal call refused, the driver tries the non-fiscal voucher. There is none to
    // cancel, so the result is false, and neither failure is shown.
    Roteiro({{{"fn", "EPSON_Fiscal_Cancelar_CupomEX"}, {"result", 1}}});
    EXPECT_FALSE(ecf->cancelaCupom());
    EXPECT_EQ(emu.Chamadas("EPSON_NaoFiscal_Cancelar_ComprovanteEX").size(), 1u);
    EXPECT_TRUE(till.Mostradas().empty());
}

TEST_F(Epson, CardVoucherPrintsTheFirstTextOnceAndTheSecondPerCopy) {
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    ASSERT_TRUE(ecf->fechaCupom());
    emu.MarcaDiario();
    till.Pausas->waits.clear();
    till.Params->NumeroVias = 2;
    TColCartoes cartoes;
    auto* c = new TCartao;
    c->Valor = 10;
    c->PrimeiraVia = TListaTextos{"PRIMEIRA"};
    c->SegundaVia = TListaTextos{"SEGUNDA"};
    cartoes.Add(c);
    EXPECT_TRUE(ecf->imprimeComprovantesTEF(&cartoes));
    const auto abre = emu.Chamadas("EPSON_NaoFiscal_Abrir_CCD")[0]["arguments"];
    EXPECT_EQ(abre[0], "04");  // the credit-card totaliser
    // The voucher is opened with the value of the card in cents.
    EXPECT_EQ(abre[1], "1000");
    // A card without a list of instalments counts as one.
    EXPECT_EQ(abre[3], std::to_string(c->Parcelas ? c->Parcelas->Count() : 1));
    const auto textos = emu.Textos("EPSON_NaoFiscal_Imprimir_LinhaEX");
    // The first text is printed once and the second once per copy: 1 + 2 = 3.
    ASSERT_EQ(textos.size(), 3u);
    EXPECT_EQ(textos[0].substr(0, 8), "PRIMEIRA");
    EXPECT_EQ(textos[1], "SEGUNDA");
    // Two cuts and one pause of 300 serve the three prints, all within a single voucher.
    EXPECT_EQ(emu.Chamadas("EPSON_Impressora_Cortar_Papel").size(), 2u);
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{300}));
    EXPECT_EQ(emu.Chamadas("EPSON_NaoFiscal_Fechar_CCD").size(), 1u);
    EXPECT_EQ(emu.Estado()["cdc"], 1);
    cartoes.Limpa();
}

// ---- Files and reduction data -------------------------------------------------------------------------

TEST_F(Epson, SintegraAsksForTheWholeMonthAndLeavesSintegraTxt) {
    EXPECT_TRUE(ecf->geraSintegra(2, 2024));
    const auto args = emu.Chamadas("EPSON_Obter_Dados_MF_MFD")[0]["arguments"];
    EXPECT_EQ(args[0], "01022024");
    // The period is the whole month, and February 2024 ends on the 29th.
    EXPECT_EQ(args[1], "29022024");
    EXPECT_EQ(args[5], 127);
    EXPECT_TRUE(fs::exists(till.Pasta() / "SINTEGRA.TXT"));
    // The file the library leaves with the _SIN ending must not remain beside the final one.
    EXPECT_FALSE(fs::exists(till.Pasta() / "SINTEGRA_SIN.TXT"));
}

TEST_F(Epson, Cat52FileIsNamedAfterSerialAndDate) {
    EXPECT_EQ(TEpson::caractereArquivo(1), "1");
    EXPECT_EQ(TEpson::caractereArquivo(10), "A");
    // Digits serve up to 9 and letters from 10 on, so 31 is the 22nd letter, V. That covers every
    // day of a month with one character.
    EXPECT_EQ(TEpson::caractereArquivo(31), "V");
    EXPECT_TRUE(ecf->geraRegistrosCAT52(plat::EncodeDate(2025, 11, 15), plat::EncodeDate(2025, 11, 15)));
    // EP is followed by the last six digits of the serial. The extension is the date, one
    // character each for day, month and year: 15 is F, 11 is B and 25 is P.
    EXPECT_TRUE(fs::exists(till.Pasta() / "Arquivos Fiscais" / "EP012345.FBP"));
    const std::string pasta = (till.Pasta() / "Arquivos Fiscais").string() + "/";
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Arquivo gerado no diretório " + pasta + "EP012345.FBP"}));
}

TEST_F(EpsonAssinado, BinaryMfdByCooSignsTheDownloadedFile) {
    EXPECT_TRUE(ecf->geraArquivoBinarioMFDPorCOO("15", "200"));
    const auto args = emu.Chamadas("EPSON_Obter_Arquivos_Binarios")[0]["arguments"];
    // Both limits are filled with zeros to six digits.
    EXPECT_EQ(args[0], "000015");
    EXPECT_EQ(args[1], "000200");
    EXPECT_EQ(args[2], 2);
    const std::string base =
        (till.Pasta() / "Arquivos Fiscais" / (std::string(kSerieEpson) + "_20240315_100000")).string();
    EXPECT_EQ(args[4], base + ".MFD");
    // The signature goes into a text file of the same base name, made of the serial and the till's
    // date and time; it begins with EAD.
    EXPECT_EQ(plat::ReadFileBytes(base + ".TXT").substr(0, 3), "EAD");
}

TEST_F(EpsonAssinado, FailedBinaryDownloadIsNotSigned) {
    Roteiro({{{"fn", "EPSON_Obter_Arquivo_Binario_MF"}, {"result", 1}}});
    ecf->mostraMensagens = false;
    EXPECT_FALSE(ecf->geraArquivoBinarioMF());
    const std::string base =
        (till.Pasta() / "Arquivos Fiscais" / (std::string(kSerieEpson) + "_20240315_100000")).string();
    // The missing text file shows that the driver stopped at the failed download and signed
    // nothing.
    EXPECT_FALSE(fs::exists(base + ".TXT"));
}

// Feeds hand-made answers of fixed width to the reduction reader. The rate table tells which rates
// exist, and the totals come in two views of the day, T and S; each rate must be valued from the
// view of its own kind.
TEST_F(Epson, ReductionDataTakesRatesFromTheirViews) {
    // Each rate takes 23 characters, 6 of text and 17 blanks. Three of them fill 69, and blanks
    // complete the 553.
    const std::string tabela = "T 1800" + std::string(17, ' ') + "T 0700" + std::string(17, ' ') + "S 0500" +
                               std::string(17, ' ') + std::string(553 - 69, ' ');
    // Every field starts as zeros, so whatever is not written below reads as zero.
    std::string t(602, '0'), s(602, '0');
    // Positions count from 1. The text replaces as many characters as it has, so the fields after
    // it do not move.
    auto poe = [](std::string& v, std::size_t pos, const std::string& x) { v.replace(pos - 1, x.size(), x); };
    // T view: F 0, I 2.00, N 0; rates 10.00 and 0 then a blank end; discounts 10.00 + 2.00.
    poe(t, 44, "0000000000200");
    poe(t, 149, "000000001000");
    poe(t, 162, "000000000200");
    poe(t, 279, "00000000000012345");
    // The rate values are 13 characters wide and start every 17, from position 300: here 10.00 for
    // T1800, then zero for T0700.
    poe(t, 300, "0000000001000");
    poe(t, 317, "0000000000000");
    // The slots after the last rate are blank, not zero, to mark the end. The limit keeps the last
    // 13 characters within the 602.
    for (std::size_t p = 334; p + 13 <= 603; p += 17) poe(t, p, std::string(13, ' '));
    // S view: the ISS rate 3.00, cancellations 1.00.
    poe(s, 109, "0000000000100");
    poe(s, 149, "000000001000");
    poe(s, 162, "000000000200");
    // In this view the first slot belongs to the S rate, so 3.00 must end up under S0500 and not
    // under T1800.
    poe(s, 300, "0000000000300");
    for (std::size_t p = 317; p + 13 <= 603; p += 17) poe(s, p, std::string(13, ' '));
    // The answers are tied to the order of the calls, T first and S second; the check on the
    // arguments below guards that order.
    Roteiro({{{"fn", "EPSON_Obter_Tabela_Aliquotas"}, {"answer", tabela}, {"count", 0}},
             {{"fn", "EPSON_Obter_Total_JornadaEX"}, {"call", 1}, {"answer", t}},
             {{"fn", "EPSON_Obter_Total_JornadaEX"}, {"call", 2}, {"answer", s}}});
    auto r = ecf->getDadosReducaoZ();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(emu.Textos("EPSON_Obter_Total_JornadaEX"), (std::vector<std::string>{"T", "S"}));
    // 10.00 + 2.00. Both views carry these two amounts, and they must be counted once.
    EXPECT_DOUBLE_EQ(r->Descontos, 12.0);
    // The last two of the 17 digits are the cents, split off by a comma, and the leading zeros
    // stay.
    EXPECT_EQ(r->GrandeTotal, "000000000000123,45");
    std::vector<std::tuple<std::string, double, int>> obtido;
    for (int i = 0; i < r->Aliquotas.Count(); ++i) {
        const TAliquota* a = r->Aliquotas.GetItem(i);
        obtido.emplace_back(a->Codigo, a->Valor, a->Indice);
    }
    // "F" is zero but takes 1; "T0700" is zero but takes 5; "Can-T" and the rest advance before
    // numbering, and only what they add.
    const std::vector<std::tuple<std::string, double, int>> esperado = {
        {"I", 2.0, 2}, {"T1800", 10.0, 4}, {"S0500", 3.0, 6}, {"Can-T", 1.0, 11}, {"DT", 10.0, 12}, {"DS", 2.0, 13}};
    // The missing numbers 1, 3 and 5 belong to F, N and T0700, which are zero: they take a number
    // but are not listed.
    EXPECT_EQ(obtido, esperado);
}

} // namespace
