// The DataRegis driver end to end against the "DLLG2.DLL" emulator; the emulator's journal is the
// oracle for the commands and their parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "chaveead.h"
#include "devices/named-command/dataregis.h"
#include "devices/registrodispositivos.h"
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

// Runs the driver against an emulated printer library and checks three things: what the driver
// answers, what the till shows, and which library calls reach the journal. The fixture sets the
// emulator's state, hands the driver to the till, loads its library and totalisers, then marks the
// journal so a test reads just the calls made after that point. Tests shape the printer with
// Reinicia, Roteiro or emu.Control, call the driver, and read the result back through Comandos,
// Nomes or emu.Chamadas. A sale also needs closing data from Encerramento before fechaCupom.
const char* const kSerieDataRegis = "DR0212BR000000012345";

class DataRegis : public ::testing::Test {
protected:
    DataRegis() : till("DATAREGIS", "EP-375", kSerieDataRegis), emu("DLLG2.DLL") {
        // The emulated serial has to match the one given to the till before the driver starts,
        // because verificaImpressora rejects a printer whose serial differs.
        Reinicia({});
        auto d = std::make_unique<TDataRegis>();
        // Taken before the move: afterwards d is empty and this raw pointer is the fixture's way
        // to reach the driver.
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        // Leaves the calls of the set-up out of what Chamadas returns, so counts and index 0 refer
        // to the test's own calls.
        emu.MarcaDiario();
    }
    // The key path is held through a static function and would outlive the fixture, so it is set
    // again after each test.
    ~DataRegis() override { TFuncoesMirvano::DefineArquivoChavePrivada(""); }

    // Replaces the printer's state. The serial is forced on each call, while the clock is filled
    // in just when the caller gives none: {{"coo", 41}} becomes coo 41 with the fixture's serial
    // and kRelogio. Indexing also turns the null value made by Reinicia({}) into an object.
    void Reinicia(nlohmann::json estado) {
        estado["serial"] = kSerieDataRegis;
        if (!estado.contains("clock")) estado["clock"] = mvtest::TTillEmulado::kRelogio;
        emu.Reset(estado);
    }
    // Scripts go through Control, not Reset, so counters and an open coupon survive. "cmd:" in
    // "fn" aims at a protocol command; without a "count" the script spends itself on one call,
    // while 0 keeps it answering.
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    // The commands executed, in order, with their parameters.
    std::vector<nlohmann::json> Comandos(const std::string& nome = "") {
        // Argument 1 of the journaled call is the command name and argument 2 the object with its
        // parameters, which is why tests index ["arguments"][2].
        std::vector<nlohmann::json> r;
        for (auto& l : emu.Chamadas("DLLG2_ExecutaComando")) {
            const std::string c = l["arguments"][1];
            // Register reads are dropped before the name is compared, so Comandos("LeInteiro")
            // would come back empty; tests that count reads use emu.Chamadas instead. LeGerencial
            // is let through despite its prefix.
            if (c.rfind("Le", 0) == 0 && c != "LeGerencial") continue;
            if (nome.empty() || c == nome) r.push_back(l);
        }
        return r;
    }
    // Same filter as Comandos, so a list of names shows the commands without the register reads
    // made between them.
    std::vector<std::string> Nomes() {
        std::vector<std::string> r;
        for (auto& c : Comandos()) r.push_back(c["arguments"][1]);
        return r;
    }
    // Makes fresh closing data and points the driver at it. A second call destroys the previous
    // object, so a reference kept from an earlier call must not be used again.
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    // Needed before a test that expects an EAD line in a generated file.
    void ChaveEAD() { mvtest::CriaChaveEAD(till.Pasta()); }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    // Borrowed: DefineImpressoraFiscal received the ownership.
    TDataRegis* ecf = nullptr;
    // Owned here; the driver holds a plain pointer to it, so it must stay alive while the driver
    // closes a coupon.
    std::unique_ptr<TEncerramento> encerramento;
};

TEST_F(DataRegis, FactoryAndConstructor) {
    RegistraDataRegis();
    auto d = ControlePDV()->criaImpressora();
    // A cast to another driver type gives null, so this checks the concrete class the factory made
    // and not merely that it made something.
    ASSERT_NE(dynamic_cast<TDataRegis*>(d.get()), nullptr);
    EXPECT_EQ(ecf->prefixosAliquota.SubstituicaoICMS, "-2");
    EXPECT_EQ(ecf->prefixosAliquota.IsencaoISS, "-12");
    EXPECT_EQ(ecf->colunas, 48);
    EXPECT_TRUE(ecf->flagModelo5);
}

// A second driver is built beside the fixture's. The inner block ends its life before the last
// check, which makes its destructor's calls visible in the journal.
TEST_F(DataRegis, BindingOpensTwoChannelsOnThePortAndClosesBoth) {
    {
        TDataRegis d;
        d.carregaBiblioteca();
        const auto inicia = emu.Chamadas("DLLG2_IniciaDriver");
        ASSERT_EQ(inicia.size(), 2u);
        EXPECT_EQ(inicia[0]["arguments"][0], "COM2");
        EXPECT_EQ(emu.Chamadas("DLLG2_ConfiguraDriver")[0]["arguments"], (nlohmann::json{d.canal, 115200, 101}));
        EXPECT_EQ(emu.Chamadas("DLLG2_DefineTimeout")[0]["arguments"][1], 30);
        EXPECT_EQ(emu.Chamadas("DLLG2_SetaArquivoLog")[0]["arguments"][0], "LOG.TXT");
        // Marked while d is still alive, so the two closings counted below come from its
        // destructor. The fixture's own driver stays open meanwhile.
        emu.MarcaDiario();
    }
    EXPECT_EQ(emu.Chamadas("DLLG2_EncerraDriver").size(), 2u);
}

// Parameters are triples of name, value and type. An empty value makes the driver skip
// DLLG2_AdicionaParam for it, yet the command is still executed.
TEST_F(DataRegis, EmptyParametersAreNotSentAndTheCommandStillRuns) {
    ASSERT_TRUE(ecf->executa("AbreGaveta", {{"TempoAcionamentoGaveta", "", g2Inteiro}}));
    EXPECT_TRUE(emu.Chamadas("DLLG2_AdicionaParam").empty());
    EXPECT_EQ(Nomes(), (std::vector<std::string>{"AbreGaveta"}));
    ASSERT_TRUE(ecf->abreGaveta());
    // The journal was not marked between the two calls, so this single entry covers both: none
    // from the empty value, one from abreGaveta.
    EXPECT_EQ(emu.Textos("DLLG2_AdicionaParam", 1), (std::vector<std::string>{"TempoAcionamentoGaveta"}));
}

// Codes 11010 and -1 count as success and show nothing; the other cases fail and show exactly one
// message, even an empty one for 99999.
TEST_F(DataRegis, ErrorCodesAreJudgedAndToldWhateverTheMessageFlag) {
    struct Caso {
        int codigo;
        bool resultado;
        std::string mensagem;
    } casos[] = {
        {11010, true, ""},
        {11009, false, "Sinalização indicando que comando não possui retorno."},
        {8000, false, "Comando fora de seqüência."},
        {7003, false, "Impressora está sem papel para imprimir."},
        {15009, false, "Falta reducao Z."},
        {8004, false, "Valor do preço unitário inválido."},   // DataRegis's own wording
        {-1, true, ""},
        {99999, false, ""},   // outside the table: an empty alert
    };
    // Turned off to show that this driver still tells its errors; the Elgin driver stays silent
    // under the same flag.
    ecf->mostraMensagens = false;
    for (const auto& c : casos) {
        till.Mensagens->Clear();
        // Starts each case from a clean printer, so neither the script nor the state of the
        // previous code reaches the next.
        emu.Reset({{"serial", kSerieDataRegis}, {"clock", mvtest::TTillEmulado::kRelogio}});
        Roteiro({{{"fn", "cmd:AbreGaveta"}, {"result", c.codigo}}});
        EXPECT_EQ(ecf->abreGaveta(), c.resultado) << c.codigo;
        const auto mostradas = till.Mostradas();
        if (c.resultado) {
            EXPECT_TRUE(mostradas.empty()) << c.codigo;
        } else {
            EXPECT_EQ(mostradas, std::vector<std::string>{c.mensagem}) << c.codigo;
        }
    }
}

TEST_F(DataRegis, EveryCodeOfTheTableHasAMessageOfItsOwn) {
    // Both ends of a range are included: 8000 to 8096 gives 97 codes, and all the ranges together
    // give 186.
    const std::pair<int, int> faixas[] = {{1, 2},       {1000, 1012}, {2000, 2002},   {3000, 3003}, {4000, 4004},
                                          {5000, 5002}, {6000, 6001}, {7000, 7004},   {8000, 8096}, {9000, 9010},
                                          {10000, 10003}, {11000, 11019}, {15001, 15017}};
    // Sets drop duplicates, so a size equal to the number of codes shows that no two codes share a
    // text within one wording.
    std::set<std::string> elgin, dataRegis;
    int codigos = 0, diferentes = 0;
    for (auto [a, b] : faixas)
        for (int c = a; c <= b; ++c) {
            ++codigos;
            elgin.insert(TProtocoloG2::mensagemErro(c, false));
            dataRegis.insert(TProtocoloG2::mensagemErro(c, true));
            // The comparison adds 1 when the second argument, which selects the DataRegis wording,
            // changes the text.
            diferentes += TProtocoloG2::mensagemErro(c, false) != TProtocoloG2::mensagemErro(c, true);
        }
    EXPECT_EQ(codigos, 186);
    EXPECT_EQ(elgin.size(), 186u);
    EXPECT_EQ(dataRegis.size(), 186u);
    EXPECT_EQ(diferentes, 17);
    // Code 3 lies just past the first range, 1 to 2, and gets an empty text.
    EXPECT_EQ(TProtocoloG2::mensagemErro(3, false), "");
}

// The number goes 41, then 42 with the opening, then 43 because the cancellation takes a number of
// its own. Cancelling drops the kept value, so the next call has to ask the printer again.
TEST_F(DataRegis, CooIsReadOnceUntilTheCouponIsCancelled) {
    Reinicia({{"coo", 41}});
    EXPECT_EQ(ecf->getNumeroCupom(), "000041");
    emu.MarcaDiario();
    EXPECT_EQ(ecf->getNumeroCupom(), "000041");
    // Checked on the raw journal, as Comandos would hide a register read and pass even if one took
    // place.
    EXPECT_TRUE(emu.Chamadas("DLLG2_ExecutaComando").empty());
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    EXPECT_EQ(ecf->getNumeroCupom(), "000042");
    ASSERT_TRUE(ecf->cancelaCupom());
    emu.MarcaDiario();
    EXPECT_EQ(ecf->getNumeroCupom(), "000043");
    EXPECT_EQ(emu.Chamadas("DLLG2_ExecutaComando").size(), 1u);
}

// The script fails a single read. The field stays empty after it, so the second call asks again
// and gets the number; keeping the failed answer would hide the printer's number from then on.
TEST_F(DataRegis, AFailedCounterReadKeepsNothing) {
    Roteiro({{{"fn", "cmd:LeInteiro"}, {"result", 8000}}});
    EXPECT_EQ(ecf->getNumeroCaixa(), "");
    EXPECT_EQ(ecf->numeroCaixa, "");
    EXPECT_EQ(ecf->getNumeroCaixa(), "0001");
}

TEST_F(DataRegis, IdentificationAndCounters) {
    // The emulator is given plain numbers and the driver pads the text counters to four digits, 17
    // becoming "0017". The non-fiscal counter is returned as an integer, and the firmware loses
    // its dots.
    Reinicia({{"cro", 3}, {"crz", 17}, {"gnf", 9}, {"ecf", 5}, {"grand_total", 123456789}, {"firmware", "01.02.03"}});
    EXPECT_EQ(ecf->getNumeroIntervencoes(), "0003");
    EXPECT_EQ(ecf->getNumeroReducoes(), "0017");
    EXPECT_EQ(ecf->getNumeroOperacoesNaoFiscais(), 9);
    EXPECT_EQ(ecf->getNumeroCaixa(), "0005");
    EXPECT_EQ(ecf->getNumeroSerie(), kSerieDataRegis);
    EXPECT_EQ(ecf->getVersaoFirmware(), "010203");
    // The grand total's thousands separators go; two implied decimals.
    EXPECT_EQ(ecf->getGrandeTotal(), "123456789");
    EXPECT_EQ(ecf->getDataGravacaoSB(), "15/01/20");
    EXPECT_EQ(ecf->getHoraGravacaoSB(), "10:30:00");
    EXPECT_EQ(ecf->getVersaoDll(), "DLLG2 emulada 1.0");
}

// The name before "=" is cut off and the rest is cleaned by kind: money loses the thousands dot,
// dates and times their "#", texts their quotes, and an indicator's 1 or 0 becomes TRUE or FALSE.
TEST_F(DataRegis, RegisterAnswersAreCutByTheirPrefixes) {
    struct Caso {
        const char* comando;
        const char* resposta;
        const char* valor;
    } casos[] = {
        {"LeMoeda", "ValorMoeda= 1.234,56", "1234,56"},
        {"LeIndicador", "ValorNumericoIndicador= 1\r\nValorTextoIndicador= \"1\"", "TRUE"},
        {"LeIndicador", "ValorNumericoIndicador= 0\r\nValorTextoIndicador= \"0\"", "FALSE"},
        {"LeData", "ValorData= #05/11/12#", "05/11/12"},
        {"LeHora", "ValorHora= #10:20:30#", "10:20:30"},
        {"LeTexto", "ValorTexto= \"ABC 12\"", "ABC 12"},
        {"LeInteiro", "ValorInteiro= 77", "77"},
    };
    for (const auto& c : casos) {
        Roteiro({{{"fn", std::string("cmd:") + c.comando}, {"call", 1}, {"count", 0}, {"result", 0}, {"answer", c.resposta}}});
        // "X" stands where a register name goes; its value does not matter here because the answer
        // is scripted by command.
        EXPECT_EQ(ecf->protocolo.le(ecf->canal, c.comando, "X"), c.valor) << c.comando;
        // Count 0 leaves a script in force, and two cases in a row use LeIndicador, so the
        // emulator is reset before the next answer is scripted.
        emu.Reset({{"serial", kSerieDataRegis}, {"clock", mvtest::TTillEmulado::kRelogio}});
    }
}

TEST_F(DataRegis, AChangedPrinterIsAskedTwiceBeforeItIsTold) {
    EXPECT_TRUE(ecf->verificaImpressora());
    emu.Control({{"serial", "OUTRA00000099999"}});
    emu.MarcaDiario();
    till.Mensagens->Clear();
    EXPECT_FALSE(ecf->verificaImpressora());
    // One differing answer is not enough to condemn the printer: the serial is read a second time
    // before the message appears.
    EXPECT_EQ(emu.Chamadas("DLLG2_ExecutaComando").size(), 2u);
    EXPECT_EQ(till.Mostradas(), std::vector<std::string>{"Impressora foi trocada ou não configurada."});
    emu.Control({{"serial", ""}});
    till.Mensagens->Clear();
    EXPECT_FALSE(ecf->verificaImpressora());
    EXPECT_EQ(till.Mostradas(), std::vector<std::string>{"Falha na comunicação com a Impressora."});
}

TEST_F(DataRegis, IndicatorBits) {
    EXPECT_FALSE(ecf->isCupomAberto());
    // Opposite sense to isCupomAberto: this one answers true when no coupon is open.
    EXPECT_TRUE(ecf->verificaCupomAberto());
    EXPECT_FALSE(ecf->verificaZPendente());
    EXPECT_TRUE(ecf->verificaPapel());
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    EXPECT_TRUE(ecf->isCupomAberto());
    EXPECT_FALSE(ecf->verificaCupomAberto());
    // The clock stands at 15/03/2024, so a business day of 14/03 is one that was never closed by a
    // reduction. The reset also discards the coupon opened above.
    Reinicia({{"business_date", "14/03/2024"}});
    EXPECT_TRUE(ecf->verificaZPendente());
    emu.Control({{"paper", "out"}});
    till.Mensagens->Clear();
    EXPECT_FALSE(ecf->verificaPapel());
    EXPECT_EQ(till.Mostradas(), std::vector<std::string>{"Impressora sem papel!"});
}

TEST_F(DataRegis, SaleWithTwoCardsThenCashLast) {
    ASSERT_TRUE(ecf->abreCupom("12345678909", "", ""));
    EXPECT_EQ(Comandos("AbreCupomFiscal")[0]["arguments"][2], (nlohmann::json{{"IdConsumidor", "12345678909"}}));
    auto& item = till.Item("789", "ARROZ", 1.5, 2.99);
    // A discount travels as a negative surcharge in a separate AcresceItemFiscal, so 0.50 arrives
    // as "-0,50".
    item.DescontoVlr = 0.50;
    ASSERT_TRUE(ecf->vendeItem());
    const auto venda = Comandos("VendaDeItem")[0]["arguments"][2];
    EXPECT_EQ(venda["PrecoUnitario"], "2,990");
    EXPECT_EQ(venda["Quantidade"], "1,500");
    EXPECT_EQ(venda["AliquotaICMS"], "Y");
    EXPECT_EQ(venda["Unidade"], "UN");
    EXPECT_FALSE(venda.contains("CodDepartamento"));
    EXPECT_EQ(Comandos("AcresceItemFiscal")[0]["arguments"][2]["ValorAcrescimo"], "-0,50");
    auto& e = Encerramento();
    e.Cartoes = std::make_unique<TColCartoes>();
    for (double v : {1.0, 2.0}) {
        auto* c = e.Cartoes->Add(new TCartao());
        c->Valor = v;
    }
    // Equals the sum of the two cards, 1 + 2, though each card is paid by its own command.
    e.VlrCartao = 3;
    e.VlrDinheiro = 10;
    // Marked so that the names and payments read below belong to the closing alone.
    emu.MarcaDiario();
    ASSERT_TRUE(ecf->fechaCupom());
    std::vector<std::string> pagamentos;
    for (auto& c : Comandos("PagaCupom"))
        pagamentos.push_back(c["arguments"][2]["CodMeioPagamento"].get<std::string>() + " " +
                             c["arguments"][2]["Valor"].get<std::string>());
    // Cards go one by one under code 03 and cash comes last under 01, with three decimals in the
    // value.
    EXPECT_EQ(pagamentos, (std::vector<std::string>{"03 1,000", "03 2,000", "01 10,000"}));
    EXPECT_EQ(Nomes().back(), "EncerraDocumento");
    EXPECT_EQ(emu.Estado()["ccf"], 1);
    e.Cartoes->Limpa();
}

TEST_F(DataRegis, CashThatThePrinterRefusesIsToldTwice) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 5);
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 5;
    Roteiro({{{"fn", "cmd:PagaCupom"}, {"result", 8012}}});
    EXPECT_FALSE(ecf->fechaCupom());
    // The refused command has already shown its own error, so the closing's message is the last
    // one on the list.
    EXPECT_EQ(till.Mostradas().back(),
              "Forma de pagamento não configurada corretamente.\rVenda não poderá ser finalizada. Verifique as configurações.");
}

TEST_F(DataRegis, LinesWaitBeforeEachAndBlankLinesBecomeOneBlank) {
    ASSERT_TRUE(ecf->relatorioGerencial({"UM  ", "", "DOIS"}, "X", true, true));
    EXPECT_EQ(Comandos("AbreGerencial")[0]["arguments"][2]["CodGerencial"], "0");
    std::vector<std::string> textos;
    for (auto& c : Comandos("ImprimeTexto")) textos.push_back(c["arguments"][2]["TextoLivre"]);
    // Trailing blanks are trimmed. The empty line is sent as one space, since an empty parameter
    // would be left out of the command altogether.
    EXPECT_EQ(textos, (std::vector<std::string>{"UM", " ", "DOIS"}));
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{200, 200, 200}));
}

// The first call enters daylight saving and the second leaves it, which brings the two clocks
// together again. The journal is not marked between them, so index 1 is the second switch.
TEST_F(DataRegis, DaylightSavingAnswersWhetherTheClocksAgreeAfterTheSwitch) {
    // The emulator moves its clock an hour: the printer and the system disagree afterwards.
    EXPECT_FALSE(ecf->programaHorarioVerao());
    EXPECT_EQ(Comandos("AcertaHorarioVerao")[0]["arguments"][2]["EntradaHV"], "1");
    EXPECT_TRUE(ecf->programaHorarioVerao());
    EXPECT_EQ(Comandos("AcertaHorarioVerao")[1]["arguments"][2]["EntradaHV"], "0");
}

TEST_F(DataRegis, Cat52FileName) {
    // The last six digits of the serial follow "DT". Day, month and two-digit year take one
    // character each, with letters from 10 on: 5, 11 and 12 give 5BC, while 31, 12 and 35 give
    // VCZ.
    EXPECT_EQ(ecf->nomeArquivoCAT52("05112012"), "DT012345.5BC");
    EXPECT_EQ(ecf->nomeArquivoCAT52("31122035"), "DT012345.VCZ");
}

TEST_F(DataRegis, PartialTotalisers) {
    TDadosReducaoZ dados;
    int ordem = 0;
    // Fourteen digits with two implied decimals: 123456 is 1234.56. A zero total, as in the next
    // call, adds no entry and leaves ordem where it was.
    ecf->getTotalizadoresParciais(dados, "00000000123456", "T1800", ordem);
    ASSERT_EQ(dados.Aliquotas.Count(), 1);
    EXPECT_DOUBLE_EQ(dados.Aliquotas.GetItem(0)->Valor, 1234.56);
    EXPECT_EQ(ordem, 1);
    ecf->getTotalizadoresParciais(dados, "00000000000000", "T1200", ordem);
    EXPECT_EQ(dados.Aliquotas.Count(), 1);
    EXPECT_EQ(ordem, 1);
    // The adjacent literals join into one text of three 13-digit fields, 100.00, 200.00 and 0.50,
    // which are summed into a single OPNF entry of 300.50.
    ecf->getTotalizadoresNaoFiscais(dados, "0000000010000" "0000000020000" "0000000000050", ordem);
    ASSERT_EQ(dados.Aliquotas.Count(), 2);
    EXPECT_EQ(dados.Aliquotas.GetItem(1)->Codigo, "OPNF");
    EXPECT_DOUBLE_EQ(dados.Aliquotas.GetItem(1)->Valor, 300.50);
}

TEST_F(DataRegis, GeneratedFilesAreSignedAndAnEmptyGenerationLeavesNoFile) {
    ChaveEAD();
    Reinicia({{"coo", 12}});
    const std::string pasta = CriaFuncoesMirvano().PastaArquivosFiscais();
    ASSERT_TRUE(ecf->geraArquivoMFDPorCOO("", "11", "13", 1));
    const auto chaves = emu.Textos("Gera_AtoCotepe1704", 3);
    // The first number is passed on as typed and the following ones are padded to six digits; the
    // file names below show the same difference.
    EXPECT_EQ(chaves, (std::vector<std::string>{"11", "000012", "000013"}));
    EXPECT_EQ(emu.Textos("Gera_AtoCotepe1704", 1)[0], "EP-375");
    const std::string assinado = plat::ReadFileBytes(pasta + "Arq.MFD_COO11.txt");
    EXPECT_NE(assinado.find("\r\nEAD"), std::string::npos);
    EXPECT_TRUE(plat::FileExists(pasta + "Arq.MFD_COO000012.txt"));
    EXPECT_FALSE(plat::FileExists(pasta + "Arq.MFD_COO000013.txt"));   // above the counter: -8
    EXPECT_EQ(till.Mostradas().back(), "Arquivos gerados no diretório " + pasta);
}

TEST_F(DataRegis, DetailTapeIsReadBackIntoTheFile) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 1, 5);
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 5;
    ASSERT_TRUE(ecf->fechaCupom());
    const std::string arquivo = (till.Pasta() / "fita.txt").string();
    ASSERT_TRUE(ecf->downloadMFDPorCOO(arquivo, "000001", "000001"));
    const std::string texto = plat::ReadFileBytes(arquivo);
    EXPECT_NE(texto.find("COO:000001 CF"), std::string::npos);
    std::vector<int> tempos;
    // The timeout is raised to 180 for the long tape read and lowered to 10 at the end, so later
    // commands do not inherit the long wait.
    for (auto& c : emu.Chamadas("DLLG2_DefineTimeout")) tempos.push_back(c["arguments"][1]);
    EXPECT_EQ(tempos.front(), 180);
    EXPECT_EQ(tempos.back(), 10);
}

TEST_F(DataRegis, PrintedTextBecomesLinesOf48) {
    const std::string longa(50, 'A');
    // The escape character goes together with the two characters after it, and a lone line feed
    // becomes CR LF.
    EXPECT_EQ(TDataRegis::formataImpressao("AB\x1b" "xyCD\nEF"), "ABCD\r\nEF");
    EXPECT_EQ(TDataRegis::formataImpressao(longa), std::string(48, 'A') + "\r\nAA");
    // The explicit length keeps the NUL inside the string; the formatter ends the text there.
    EXPECT_EQ(TDataRegis::formataImpressao(std::string("AB\0CD", 5)), "AB");
}

// Two items at 10 go to T1800 and one at 3 to F, through the prefix "-2", which gives the grand
// total of 23. The coupon takes COO 1 and the reduction COO 2, the number expected in the data.
TEST_F(DataRegis, ReductionData) {
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("1", "ITEM", 2, 10);
    ASSERT_TRUE(ecf->vendeItem());
    till.Item("2", "OUTRO", 1, 3, "-2");
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 23;
    ASSERT_TRUE(ecf->fechaCupom());
    ASSERT_TRUE(ecf->reducaoZ());
    auto dados = ecf->getDadosReducaoZ();
    ASSERT_TRUE(dados);
    EXPECT_EQ(dados->Crz, "0001");
    EXPECT_EQ(dados->Coo, "000002");
    EXPECT_EQ(dados->NumSerie, kSerieDataRegis);
    EXPECT_EQ(dados->GrandeTotal, "23,00");
    std::vector<std::string> totais;
    for (int i = 0; i < dados->Aliquotas.Count(); ++i)
        totais.push_back(dados->Aliquotas.GetItem(i)->Codigo + "=" + plat::FormatFloat("0.00", dados->Aliquotas.GetItem(i)->Valor));
    EXPECT_EQ(totais, (std::vector<std::string>{"T1800=20,00", "F=3,00"}));
}

} // namespace
