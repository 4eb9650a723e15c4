// The Daruma FS345 driver end to end against the "Daruma32.dll" emulator; the emulator's journal
// is the oracle for the calls and their arguments.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <fstream>

#include "devices/daruma/daruma.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "support/emulador.h"
#include "support/tillemulado.h"
#include "general/funcoesmirvano.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own till folder, a reset emulator and a driver that has loaded its library
// and totalizers. The constructor does all the set-up, so a derived fixture's constructor body
// runs with the driver ready.
class DarumaFS345 : public ::testing::Test {
protected:
    // The folder parameter picks which copy of the emulated library is loaded, so a derived
    // fixture can run against a variant with the same set-up.
    explicit DarumaFS345(const std::string& pasta = mvtest::EmuladorFiscal::Pasta())
        : till("DARUMA", "FS345", "DR000123"), emu("Daruma32.dll", pasta) {
        emu.Reset(Inicial());
        ::setenv("MV_DRIVE_ROOT", (till.Pasta() / "drive").c_str(), 1);
        fs::create_directories(till.Pasta() / "drive" / "c");
        auto d = std::make_unique<TDaruma>();
        // Taken before the move, because the registered printer owns the driver from the next
        // statement on. The pointer is good only while that registration stands.
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        // Marked last, so the call counts and the index 0 lookups in the tests refer to what the
        // test itself does and leave out the calls made during loading.
        emu.MarcaDiario();
    }
    ~DarumaFS345() override { ::unsetenv("MV_DRIVE_ROOT"); }

    static nlohmann::json Inicial() {
        return {{"serial", "DR000123"}, {"clock", mvtest::TTillEmulado::kRelogio}, {"coo", 41}, {"ccf", 20}};
    }
    // Each script names a function and overrides its result, status or answer. Without "call" it
    // affects the first call and later ones get the emulator's own reply; "call" picks a later
    // one, counted within the test.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    // Gives the driver a fresh closing record through a raw pointer while the fixture keeps
    // ownership. A second call destroys the first record, so references to it must not be kept.
    // The "A" set here returns as the first argument of IniciaFechamentoCupom.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        encerramento->IndicadorDescAcresc = "A";
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // Resolves a path under the "c" folder of the substitute drive root, where the tests look for
    // files the library leaves behind.
    fs::path Drive(const std::string& relativo) { return till.Pasta() / "drive" / "c" / relativo; }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    TDaruma* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

// Runs the same set-up against a library folder whose build lacks the drawer function, which
// leaves that one pointer null after loading.
class DarumaSemGaveta : public DarumaFS345 {
protected:
    DarumaSemGaveta() : DarumaFS345(mvtest::EmuladorFiscal::Pasta() + "/sem-gaveta") {}
};

// Adds a throwaway RSA key to the till folder, for the tests whose output files must carry a
// signature.
class DarumaAssinado : public DarumaFS345 {
protected:
    DarumaAssinado() {
        EVP_PKEY* chave = EVP_RSA_gen(1024);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
        char* dados = nullptr;
        // The pointer refers to the BIO's own buffer, so the bytes have to be copied into the
        // string before BIO_free.
        const long n = BIO_get_mem_data(bio, &dados);
        const std::string pem = (till.Pasta() / "priv_key.pem").string();
        plat::RestrictToOwner(pem);
        plat::WriteFileBytes(pem, std::string(dados, static_cast<std::size_t>(n)));
        BIO_free(bio);
        EVP_PKEY_free(chave);
        TFuncoesMirvano::DefineArquivoChavePrivada("");
    }
};

// Uses a plain TEST under its own suite name: the fixture would already have loaded the library,
// and GoogleTest does not allow TEST and TEST_F to share a suite.
TEST(DarumaFS345Biblioteca, MissingLibraryRefusesTheDeviceWithItsMessage) {
    mvtest::TTillEmulado till("DARUMA", "FS345", "DR000123");
    const fs::path vazia = till.Pasta() / "sem-bibliotecas";
    fs::create_directories(vazia);
    ::setenv("MV_VENDOR_LIB_DIR", vazia.c_str(), 1);
    TDaruma ecf;
    try {
        ecf.carregaBiblioteca();
        FAIL() << "loaded";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível carregar a biblioteca DARUMA32.DLL!\rO ECF pode não funcionar corretamente.");
    }
    ::unsetenv("MV_VENDOR_LIB_DIR");
}

TEST_F(DarumaFS345, BindsAndSwitchesTheLibrarysLog) {
    EXPECT_NE(ecf->funcoes.FIMFD_GerarMFPAF_Data, nullptr);
    till.Params->Log = true;
    // A second driver is needed because the fixture's one loaded with the earlier parameters. The
    // log switch is sent during loading, and loading must not open the serial port.
    TDaruma outro;
    outro.carregaBiblioteca();
    EXPECT_EQ(emu.Textos("Registry_Log"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(emu.Chamadas("AbrePortaSerial").empty());
    EXPECT_EQ(outro.prefixosAliquota.SubstituicaoISS, "FS1");
    RegistraDaruma();
    EXPECT_NE(dynamic_cast<TDaruma*>(ControlePDV()->criaImpressora().get()), nullptr);
}

// An unbound function must turn into a false result and a message to the operator, not a call
// through a null pointer.
TEST_F(DarumaSemGaveta, AMissingFunctionFailsWithTheCommunicationMessage) {
    EXPECT_EQ(ecf->funcoes.FI_AcionaGaveta, nullptr);
    EXPECT_FALSE(ecf->abreGaveta());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Erro de comunicação, a função nao conseguiu enviar o comando."}));
}

// ---- Status and codes ------------------------------------------------------------------------------

TEST_F(DarumaFS345, StatusBytesAndTheirMessages) {
    // A status is three numbers. 130 is 128+2, and since 2 alone passes, it is the 128 that fails
    // the read. 33 and 16 hold three bits between them and yield three texts joined in one
    // message. With a leading 0 the other two numbers are ignored, even at 255.
    struct Caso {
        std::string status;
        bool resultado;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"6,130,0", false, {"Papel Acabou!!\r\n"}},
        {"6,64,0", true, {}},
        {"6,2,0", true, {}},
        {"6,0,1", false, {"Comando Nao Executado!! - \rVerifique se a Impressora está Online.\r\n"}},
        {"6,33,16", false, {"Erro no Relogio!!\r\nParametro Errado!!\r\nAliquota Nao Programada!!\r\n"}},
        {"0,255,255", true, {}},
    };
    for (const auto& c : casos) {
        // Messages accumulate in the till, so without clearing them each case would also see the
        // texts of the previous ones.
        till.Mensagens->Clear();
        emu.Reset(Inicial());
        Roteiro({{{"fn", "RetornoImpressora"}, {"status", c.status}}});
        EXPECT_EQ(ecf->leStatus(), c.resultado) << c.status;
        EXPECT_EQ(till.Mostradas(), c.mensagens) << c.status;
    }
    // None of the statuses above may ask the application to end; the refused command in
    // RefusedCommandIsFatal does.
    EXPECT_FALSE(TerminoAplicacaoSolicitado());
}

TEST_F(DarumaFS345, PaperOutWithAnOpenCouponStillReadsAsOpen) {
    // 130 is 128+2: the open coupon must be recognised from the 2 although the paper bit is set
    // too. The second query is unscripted and reads the emulator's real state, where no coupon was
    // opened.
    Roteiro({{{"fn", "VerificaEstadoImpressora"}, {"status", "6,130,0"}}});
    EXPECT_TRUE(ecf->isCupomAberto());
    EXPECT_FALSE(ecf->isCupomAberto());
}

TEST_F(DarumaFS345, RefusedCommandIsFatal) {
    Roteiro({{{"fn", "RetornoImpressora"}, {"status", "21,0,0"}}});
    // The result is true even though the error is fatal, so a caller learns of it only through the
    // termination request, not from the return value.
    EXPECT_TRUE(ecf->leStatus());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Mirvano - ECF - Erro Fatal na Impressora"}));
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
}

TEST_F(DarumaFS345, CodesShowTheirTextsAfterTheStatus) {
    Roteiro({{{"fn", "LeituraX"}, {"result", -6}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Impressora desligada ou cabo de comunicação desconectado."}));
    EXPECT_EQ(emu.Chamadas("RetornoImpressora").size(), 1u);
    till.Mensagens->Clear();
    // The test has already made one LeituraX call, hence "call" 2. Code -27 still fails the
    // command but shows no text, unlike -6.
    Roteiro({{{"fn", "LeituraX"}, {"call", 2}, {"result", -27}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_TRUE(till.Mostradas().empty());
}

TEST_F(DarumaFS345, ReductionDateIsReadOnceAndAFailedReadIsEmpty) {
    Roteiro({{{"fn", "DataHoraReducao"}, {"result", 0}}});
    ecf->mostraMensagens = false;
    EXPECT_EQ(ecf->getDataReducao(), "");
    const std::string primeira = ecf->getDataReducao();
    EXPECT_FALSE(primeira.empty());
    EXPECT_EQ(ecf->getDataReducao(), primeira);
    // Three reads make two device calls: the failed one is not remembered, the second succeeds and
    // is kept, and the third is answered from the kept value.
    EXPECT_EQ(emu.Chamadas("DataHoraReducao").size(), 2u);
}

TEST_F(DarumaFS345, UnreadableBusinessDateBecomesToday) {
    // The answer cannot be parsed as a date, so the driver must substitute the current day in
    // dd/mm/yy form instead of passing the text on.
    Roteiro({{{"fn", "DataMovimento"}, {"answer", "xx"}}});
    EXPECT_EQ(ecf->getDataMovimento(), "15/03/24");
}

TEST_F(DarumaFS345, FailedDrawerQueryReportsAnOpenDrawer) {
    till.Params->AbrirGaveta = "S";
    till.Params->GavetaAcoplada = "N";
    // A plain drawer reads 0 when open.
    EXPECT_TRUE(ecf->verificaGaveta());
    // The failing query is the second one. A drawer whose state cannot be read counts as open, so
    // true does not prove that the device answered.
    Roteiro({{{"fn", "VerificaEstadoGaveta"}, {"call", 2}, {"result", -1}}});
    ecf->mostraMensagens = false;
    EXPECT_TRUE(ecf->verificaGaveta());
}

TEST_F(DarumaFS345, PaperStates) {
    // Low paper (64) still passes but costs a pause, while 128 fails with a message and no pause.
    // With 21 in front, the same 128 is not taken as missing paper.
    struct Caso {
        std::string status;
        bool resultado;
        std::vector<int> pausas;
        std::vector<std::string> mensagens;
    } casos[] = {
        {"6,128,0", false, {}, {"Impressora sem Papel!!!"}},
        {"6,64,0", true, {TDaruma::kPausaPoucoPapel}, {}},
        {"21,128,0", true, {}, {}},
    };
    for (const auto& c : casos) {
        emu.Reset(Inicial());
        till.Mensagens->Clear();
        till.Pausas->waits.clear();
        Roteiro({{{"fn", "VerificaEstadoImpressora"}, {"status", c.status}}});
        EXPECT_EQ(ecf->verificaPapel(), c.resultado) << c.status;
        EXPECT_EQ(till.Pausas->waits, c.pausas) << c.status;
        EXPECT_EQ(till.Mostradas(), c.mensagens) << c.status;
    }
}

// ---- Sale ---------------------------------------------------------------------------------------------

TEST_F(DarumaFS345, ItemAmountsAndDescriptionExtensions) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    auto& item = till.Item("7891", "CAMISA", 1.5, 2.99, "01");
    item.DescricaoGrade = "AZUL M";
    item.Lotes = std::make_unique<TColLotes>();
    auto lote = std::make_unique<TLote>();
    lote->CodLote = "L77";
    lote->QtdBaixada = 1.5;
    item.Lotes->adicionar(std::move(lote));
    EXPECT_TRUE(ecf->vendeItem());
    const auto extensoes = emu.Textos("AumentaDescricaoItem");
    ASSERT_EQ(extensoes.size(), 2u);
    // The name is padded to 37 columns and a space follows, so the grid text starts at offset 38.
    // The lot text in the second extension starts at the same offset.
    EXPECT_EQ(extensoes[0], "CAMISA" + std::string(31, ' ') + " AZUL M");
    EXPECT_EQ(extensoes[1].substr(38), item.Lotes->getTexto());
    const auto args = emu.Chamadas("VendeItem")[0]["arguments"];
    // The sale command itself carries only the name, padded to 29 characters; grid and lots travel
    // in the extension calls.
    EXPECT_EQ(args[1], "CAMISA" + std::string(23, ' '));
    EXPECT_EQ(args[2], "01");
    // The quantity has three implied decimals, so 1.5 becomes "1500". The price is sent without a
    // separator next to its number of decimals: 2.99 gives 2 and "299".
    EXPECT_EQ(args[4], "1500");
    EXPECT_EQ(args[5], 2);
    EXPECT_EQ(args[6], "299");
}

TEST_F(DarumaFS345, ImportedOrderOpensWithTheCustomersDocumentEvenEmpty) {
    TEncerramento& e = Encerramento();
    e.Pedido = std::make_unique<TPedido>();
    e.Pedido->Codigo = "77";
    EXPECT_TRUE(ecf->abreCupom("12345678909", "", ""));
    // Once an order is attached to the closing, the document passed to abreCupom is not used; the
    // closing's own customer document, unset here, is sent instead.
    EXPECT_EQ(emu.Textos("AbreCupom"), (std::vector<std::string>{""}));
}

TEST_F(DarumaFS345, ClosingWaitsThenPaysByNameInOrder) {
    // Cleared before the coupon opens, so the check on the first wait also requires that opening
    // and selling do not pause.
    till.Pausas->waits.clear();
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 30, "01");
    ASSERT_TRUE(ecf->vendeItem());
    TEncerramento& e = Encerramento();
    // The three amounts add up to the item's 30, so the coupon is paid in full. They are expected
    // in the order cheque, agreement, cash, with comma decimals.
    e.VlrCheque = 10;
    e.VlrConvenio = 5;
    e.VlrDinheiro = 15;
    till.Params->EncerramentoRapido = "S";
    ecf->totalizadores.nomeConvenio = "CONVENIO";
    EXPECT_TRUE(ecf->fechaCupom());
    EXPECT_EQ(till.Pausas->waits.front(), TDaruma::kPausaFechamento);
    EXPECT_EQ(emu.Textos("EfetuaFormaPagamentoDescricaoForma"),
              (std::vector<std::string>{"CHEQUE", "CONVENIO", "DINHEIRO"}));
    EXPECT_EQ(emu.Textos("EfetuaFormaPagamentoDescricaoForma", 1), (std::vector<std::string>{"10,00", "5,00", "15,00"}));
    EXPECT_EQ(emu.Chamadas("IniciaFechamentoCupom")[0]["arguments"], nlohmann::json({"A", "$", "0"}));
}

TEST_F(DarumaFS345, ReceiptValueIsFourteenDigits) {
    TRegFormaPagtoLiq r{"01", "", "", "DINHEIRO"};
    ecf->recebimentoNaoFiscal(r, 12.5);
    // 12.5 becomes 1250 cents, padded with zeros on the left to 14 digits without a separator.
    EXPECT_EQ(emu.Chamadas("RecebimentoNaoFiscal")[0]["arguments"][1], "00000000001250");
    EXPECT_EQ(emu.Chamadas("RecebimentoNaoFiscal")[0]["arguments"][2], "DINHEIRO");
}

TEST_F(DarumaFS345, ReportOpensByDescriptionOnlyWithALetter) {
    till.Params->DescGerencialMeiosPGTO = "MEIOS";
    EXPECT_TRUE(ecf->relatorioGerencial({"A"}, "M", true, true));
    EXPECT_EQ(emu.Textos("FIMFD_AbreRelatorioGerencial"), (std::vector<std::string>{"MEIOS"}));
    // A letter opens the report even when no description is configured for it; the description is
    // then sent empty.
    EXPECT_TRUE(ecf->relatorioGerencial({"B"}, "C", true, true));
    EXPECT_EQ(emu.Textos("FIMFD_AbreRelatorioGerencial"), (std::vector<std::string>{"MEIOS", ""}));
    EXPECT_TRUE(ecf->relatorioGerencial({"C"}, "", true, true));
    // Without a letter no report is opened, so the count stays at 2, but the line is still
    // printed, padded to 48 columns.
    EXPECT_EQ(emu.Chamadas("FIMFD_AbreRelatorioGerencial").size(), 2u);
    EXPECT_EQ(emu.Textos("RelatorioGerencial")[2], "C" + std::string(47, ' '));
}

// ---- Reduction data, partial totals and files -------------------------------------------------------

TEST_F(DarumaFS345, ReductionTotalsTakeIssKindsAndNumberOnlyWhatTheyAdd) {
    emu.Control({{"rates",
                  {{{"code", "T01"}, {"percent", 18.0}},
                   {{"code", "T02"}, {"percent", 12.0}},
                   {{"code", "S03"}, {"percent", 5.0}},
                   {{"code", "T04"}, {"percent", 7.0}},
                   {{"code", "S05"}, {"percent", 2.0}}}}});
    std::string d(631, '0');
    // Positions are 1-based, as in a record layout, hence the pos - 1.
    auto poe = [&](std::size_t pos, const std::string& x) { d.replace(pos - 1, x.size(), x); };
    // Five rates of four digits: 1800, 1200, 0500, 0700 and 0200. The string has 19 characters,
    // and the last 0 of 0200 comes from the zero fill.
    poe(53, "1800120005000700020");
    // Rates 1, 3, 4 and 5 sold, rate 2 nothing, "F", "N" and "I" nothing.
    poe(118, "00000000010000");
    // Totals are 14 digits wide and start at 118, so rate 2 would sit at 132 and stays zero. Rates
    // 3, 4 and 5 follow at 146, 160 and 174.
    poe(146, "00000000020000");
    poe(160, "00000000030000");
    poe(174, "00000000040000");
    Roteiro({{{"fn", "DadosUltimaReducao"}, {"answer", d}, {"count", 0}},
             {{"fn", "VerificaAliquotasIss"}, {"answer", "03,05,"}},
             {{"fn", "FIMFD_RetornaInformacao"}, {"answer", "0000000000250"}}});
    auto r = ecf->getDadosReducaoZ();
    ASSERT_NE(r, nullptr);
    std::vector<std::pair<std::string, int>> obtido;
    for (int i = 0; i < r->Aliquotas.Count(); ++i)
        obtido.emplace_back(r->Aliquotas.GetItem(i)->Codigo, r->Aliquotas.GetItem(i)->Indice);
    // Rates 3 and 5 are listed as ISS and get an "S". Rate 2 had no sales and takes no number, so
    // rate 3 becomes index 2. The cancellation entry has 6 although the last rate has 4: indices
    // are not list positions.
    const std::vector<std::pair<std::string, int>> esperado = {{"T1800", 1}, {"S0500", 2}, {"T0700", 3},
                                                               {"S0200", 4}, {"Can-T", 6}};
    EXPECT_EQ(obtido, esperado);
    // The scripted answer 250 is in cents, hence 2.5.
    EXPECT_DOUBLE_EQ(r->Aliquotas.GetItem(4)->Valor, 2.5);
}

TEST_F(DarumaFS345, PartialTotalsCheckPassesForZeroWhenTheQuerySucceeds) {
    EXPECT_TRUE(ecf->verificaTotalizadoresParciais(0));
    EXPECT_FALSE(ecf->verificaTotalizadoresParciais(0.01));
    // Aims at the third query, after the two above. A failed query must give false even for zero,
    // the value that passed before.
    Roteiro({{{"fn", "VerificaTotalizadoresParciais"}, {"call", 3}, {"result", 0}}});
    ecf->mostraMensagens = false;
    EXPECT_FALSE(ecf->verificaTotalizadoresParciais(0));
}

TEST_F(DarumaAssinado, FiscalMemoryFileIsCopiedSignedAndTheSourceDeleted) {
    // The type selects the library function, and also whether the user is told: type 0 shows one
    // message, type 2 none. Both end in the same signed copy.
    struct Caso {
        int tipo;
        std::string funcao;
        std::size_t mensagens;
    } casos[] = {{0, "FIMFD_GerarMFPAF_Data", 1}, {2, "FIMFD_GerarAtoCotepePafData", 0}};
    for (const auto& c : casos) {
        till.Mensagens->Clear();
        std::string arquivo;
        EXPECT_TRUE(ecf->geraArquivoMFPorData(arquivo, c.tipo, plat::EncodeDate(2024, 3, 1), plat::EncodeDate(2024, 3, 15)));
        const auto args = emu.Chamadas(c.funcao);
        ASSERT_EQ(args.size(), 1u) << c.tipo;
        EXPECT_EQ(args[0]["arguments"], nlohmann::json({"01032024", "15032024"}));
        const fs::path copia = till.Pasta() / "Arquivos Fiscais" / "ATOCOTEPEMF_DARUMA.TXT";
        EXPECT_EQ(arquivo, copia.string());
        // The signature is a line starting with EAD, added after the copied content.
        EXPECT_NE(plat::ReadFileBytes(copia.string()).find("\r\nEAD"), std::string::npos);
        // Both possible source names are checked, because neither may remain on the drive once the
        // copy is made.
        EXPECT_FALSE(fs::exists(Drive("AtoCotepe/AtocotepeMF_Data.txt")));
        EXPECT_FALSE(fs::exists(Drive("AtoCotepe/ATOCOTEPE_DARUMA.TXT")));
        EXPECT_EQ(till.Mostradas().size(), c.mensagens) << c.tipo;
    }
    // Holds because the silent type 2 is the last case and the messages were cleared before it.
    EXPECT_EQ(till.Mostradas().size(), 0u);
}

TEST_F(DarumaAssinado, MfdByCooIsCopiedSignedAsArqMfdCoo) {
    EXPECT_TRUE(ecf->geraArquivoMFDPorCOO("", "15", "200", 0));
    // Coupon numbers are padded to six digits, so "15" is sent as "000015".
    EXPECT_EQ(emu.Chamadas("FIMFD_GerarAtoCotepePafCOO")[0]["arguments"], nlohmann::json({"000015", "000200"}));
    // The copy gets a name of its own, different from the ATOCOTEPE_DARUMA.TXT the library writes.
    const fs::path copia = till.Pasta() / "Arquivos Fiscais" / "ArqMFD_COO.TXT";
    EXPECT_NE(plat::ReadFileBytes(copia.string()).find("\r\nEAD"), std::string::npos);
    EXPECT_FALSE(fs::exists(Drive("AtoCotepe/ATOCOTEPE_DARUMA.TXT")));
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Arquivo gerado no diretório " + copia.string() + "."}));
}

TEST_F(DarumaFS345, Cat52FileOfTheSerialIsMovedIntoTheFiscalFolder) {
    EXPECT_TRUE(ecf->geraRegistrosCAT52(plat::EncodeDate(2024, 3, 1), plat::EncodeDate(2024, 3, 1)));
    // The name combines the digits of serial DR000123, without its letters, and the day as
    // ddmmyyyy.
    const std::string nome = "DARUMA_000123_01032024.TXT";
    EXPECT_TRUE(fs::exists(till.Pasta() / "Arquivos Fiscais" / nome));
    EXPECT_FALSE(fs::exists(Drive("AtoCotepe/" + nome)));
    const std::string pasta = (till.Pasta() / "Arquivos Fiscais").string() + "/";
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Arquivo gerado no diretório " + pasta + nome}));
}

} // namespace
