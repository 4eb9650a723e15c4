// The Daruma framework driver end to end against the "DarumaFramework.dll" emulator; the
// emulator's journal is the oracle for the calls and their arguments.
#include <gtest/gtest.h>

#include <set>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "dav/cheque.h"
#include "devices/daruma-framework/darumafs700.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "support/emulador.h"
#include "support/tillemulado.h"
#include "general/funcoesmirvano.h"

namespace {

const char* const kSerie = "DR0912BR000000123456";

class Daruma : public ::testing::Test {
protected:
    Daruma() : till("DARUMA", "FS700 M", kSerie), emu("DarumaFramework.dll") {
        Reinicia({{"coo", 122}, {"ccf", 5}, {"cro", 2}});
        auto d = std::make_unique<TDarumaFS700>();
        ecf = d.get();
        DefineImpressoraFiscal(std::move(d));
        ecf->carregaBiblioteca();
        ecf->carregaTotalizadores();
        emu.MarcaDiario();
    }
    ~Daruma() override { TFuncoesMirvano::DefineArquivoChavePrivada(""); }

    void Reinicia(nlohmann::json estado) {
        estado["serial"] = kSerie;
        if (!estado.contains("clock")) estado["clock"] = mvtest::TTillEmulado::kRelogio;
        emu.Reset(estado);
        Vendor({{"reset", true}});
    }
    void Vendor(const nlohmann::json& j) {
        auto* lib = plat::VendorLibrary::Open("DarumaFramework.dll");
        ASSERT_EQ(lib->Function<int(const char*)>("emu_daruma_control")(j.dump().c_str()), 0);
    }
    void Roteiro(nlohmann::json scripts) { emu.Control({{"scripts", std::move(scripts)}}); }
    std::vector<std::string> Funcoes() {
        std::vector<std::string> r;
        for (auto& l : emu.Diario()) {
            const std::string f = l["function"];
            if (f != "rStatusUltimoCmdInt_ECF_Daruma" && f != "rRetornarInformacao_ECF_Daruma" &&
                f != "rDataHoraImpressora_ECF_Daruma")
                r.push_back(f);
        }
        return r;
    }
    TEncerramento& Encerramento() {
        encerramento = std::make_unique<TEncerramento>();
        encerramento->IndicadorDescAcresc = "D";
        ecf->Encerramento = encerramento.get();
        return *encerramento;
    }
    void Venda(double preco) {
        ASSERT_TRUE(ecf->abreCupom("", "", ""));
        till.Item("1", "ITEM", 1, preco);
        ASSERT_TRUE(ecf->vendeItem());
        emu.MarcaDiario();
    }
    // A signing key beside the executable, made for the test.
    void ChaveEAD() {
        EVP_PKEY* chave = EVP_RSA_gen(1024);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
        char* dados = nullptr;
        const long n = BIO_get_mem_data(bio, &dados);
        const std::string arquivo = (till.Pasta() / "priv_key.pem").string();
        plat::RestrictToOwner(arquivo);
        plat::WriteFileBytes(arquivo, std::string(dados, static_cast<std::size_t>(n)));
        BIO_free(bio);
        EVP_PKEY_free(chave);
    }
    std::string Pasta() { return CriaFuncoesMirvano().PastaArquivosFiscais(); }

    mvtest::TTillEmulado till;
    mvtest::EmuladorFiscal emu;
    TDarumaFS700* ecf = nullptr;
    std::unique_ptr<TEncerramento> encerramento;
};

// ---- Binding, answers and queries ------------------------------------------------------------------

TEST_F(Daruma, FactoryCreatesItForTheFrameworkModels) {
    RegistraDarumaFS700();
    for (const char* modelo : {"FS600", "FS700 L", "FS700 H", "MACH 1", "MACH 3"}) {
        till.Params->Modelo = modelo;
        auto d = ControlePDV()->criaImpressora();
        EXPECT_NE(dynamic_cast<TDarumaFS700*>(d.get()), nullptr) << modelo;
    }
}

TEST_F(Daruma, ConstructorValues) {
    EXPECT_EQ(ecf->prefixosAliquota.SubstituicaoICMS, "FF");
    EXPECT_EQ(ecf->prefixosAliquota.IsencaoISS, "IS1");
    EXPECT_EQ(ecf->colunas, 48);
    EXPECT_TRUE(ecf->flagModelo3 && ecf->flagModelo2 && ecf->flagModelo5);
    EXPECT_FALSE(ecf->flagModelo4);
}

TEST_F(Daruma, CooIsSixDigitsAndCachedUntilACouponOpens) {
    Reinicia({{"coo", 123}});
    EXPECT_EQ(ecf->getNumeroCupom(), "000123");
    emu.MarcaDiario();
    EXPECT_EQ(ecf->getNumeroCupom(), "000123");
    EXPECT_TRUE(emu.Chamadas("rRetornarInformacao_ECF_Daruma").empty());
    EXPECT_EQ(ecf->getContadorCOO(), 123);
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    EXPECT_EQ(ecf->getNumeroCupom(), "000124");
}

TEST_F(Daruma, IdentificationAndCounters) {
    Reinicia({{"cro", 3}, {"crz", 17}, {"gnf", 9}, {"ccf", 44}, {"grg", 2}, {"cdc", 7}, {"ecf", 5},
              {"grand_total", 123456}, {"business_date", "14/03/2024"}});
    EXPECT_EQ(ecf->getNumeroIntervencoes(), "0003");
    EXPECT_EQ(ecf->numeroCRO, "0003");
    EXPECT_EQ(ecf->getNumeroReducoes(), "0017");
    EXPECT_EQ(ecf->getNumeroOperacoesNaoFiscais(), 9);
    EXPECT_EQ(ecf->getContadorCupomFiscal(), 44);
    EXPECT_EQ(ecf->getContadorRelatoriosGerenciais(), 2);
    EXPECT_EQ(ecf->getContadorComprovantesCredito(), 7);
    EXPECT_EQ(ecf->getNumeroCaixa(), "0005");
    EXPECT_EQ(ecf->getNumeroSerie(), kSerie);
    EXPECT_EQ(ecf->getGrandeTotal(), "000000000000123456");
    EXPECT_EQ(ecf->getDataMovimento(), "14/03/2024");
    EXPECT_EQ(ecf->getMFAdicional(), " ");
    EXPECT_EQ(ecf->getModoArredondamento(), "A");
    EXPECT_EQ(ecf->getDataGravacaoSB(), "15/01/2020");
    EXPECT_EQ(ecf->getHoraGravacaoSB(), "10:30:00");
    // The information buffers are the sizes the framework fills.
    const auto leituras = emu.Chamadas("rRetornarInformacao_ECF_Daruma");
    EXPECT_EQ(leituras.front()["arguments"][0], "23");
}

TEST_F(Daruma, ACounterThatIsNoWholeNumberRaisesTheConversionError) {
    Vendor({{"info", {{"30", "12A"}}}});
    EXPECT_THROW(ecf->getContadorCupomFiscal(), plat::EConvertError);
    Roteiro({{{"fn", "rRetornarInformacao_ECF_Daruma"}, {"call", 2}, {"result", 0}}});
    EXPECT_EQ(ecf->getContadorCupomFiscal(), 0);
}

TEST_F(Daruma, BusinessDateOfTheYear2000IsToday) {
    EXPECT_EQ(ecf->getDataMovimento(), "15/03/2024");
}

TEST_F(Daruma, ClockWithinFifteenMinutesPasses) {
    emu.Control({{"clock_skew_minutes", -14}});
    EXPECT_TRUE(ecf->verificaDataHora());
    EXPECT_EQ(ecf->textoDataHora, "09:46");
    emu.Control({{"clock_skew_minutes", -16}});
    EXPECT_FALSE(ecf->verificaDataHora());
    EXPECT_EQ(till.Mostradas(),
              (std::vector<std::string>{"Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: 15/03/2024 "
                                        "09:44\rSistema: 15/03/2024 10:00\rVocê deve acertar a Data/Hora do sistema e/ou "
                                        "da impressora."}));
}

TEST_F(Daruma, ReturnCodesAndTheLastCommandsStatus) {
    struct Caso {
        nlohmann::json roteiro;
        bool resultado;
        std::string mensagem;
    } casos[] = {
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 0}}, false, "Erro durante a execução."},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", -6}}, false, "Impressora Desligada."},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", -11}}, false, ""},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 1}, {"status", "88"}}, false, "RZ do movimento anterior pendente"},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", -12}, {"status", "72"}}, false, "Fim do papel"},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 1}, {"status", "0,5"}}, true, ""},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 1}, {"status", "180"}}, false, ""},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 1}, {"status", "500"}}, false, ""},
        {{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 1}, {"status", "14"}}, false, "Comando não suportado"},
    };
    for (const auto& c : casos) {
        Reinicia({});
        till.Mensagens->Clear();
        Roteiro({c.roteiro});
        EXPECT_EQ(ecf->leituraX(), c.resultado) << c.roteiro.dump();
        EXPECT_EQ(till.Mostradas(), c.mensagem.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.mensagem})
            << c.roteiro.dump();
    }
}

TEST_F(Daruma, EveryCodeOfTheErrorRangesHasATextOfItsOwn) {
    std::set<std::string> textos;
    int codigos = 0;
    for (int c = 1; c < 500; ++c) {
        const std::string t = TDarumaFS700::textoErro(c);
        if (t.empty()) continue;
        ++codigos;
        textos.insert(t);
    }
    EXPECT_EQ(codigos, 204);
    EXPECT_EQ(textos.size(), 204u);
    EXPECT_EQ(TDarumaFS700::textoErro(1), "ECF com falha mecânica");
    EXPECT_EQ(TDarumaFS700::textoErro(19), "Data inexistente");
}

TEST_F(Daruma, MessagesOffFailsSilently) {
    ecf->mostraMensagens = false;
    Roteiro({{{"fn", "iLeituraX_ECF_Daruma"}, {"result", 0}}});
    EXPECT_FALSE(ecf->leituraX());
    EXPECT_TRUE(till.Mostradas().empty());
}

TEST_F(Daruma, CouponOpenIndex) {
    Vendor({{"info", {{"57", "0"}}}});
    EXPECT_TRUE(ecf->verificaCupomAberto());
    EXPECT_FALSE(ecf->isCupomAberto());
    Vendor({{"info", {{"57", "1"}}}});
    EXPECT_FALSE(ecf->verificaCupomAberto());
    EXPECT_TRUE(ecf->isCupomAberto());
}

TEST_F(Daruma, StatusQueries) {
    EXPECT_TRUE(ecf->verificaPapel());
    emu.Control({{"paper", "near_end"}});
    EXPECT_FALSE(ecf->verificaPapel());
    EXPECT_FALSE(ecf->verificaGaveta());
    emu.Control({{"drawer", "open"}});
    EXPECT_TRUE(ecf->verificaGaveta());
    EXPECT_FALSE(ecf->verificaZPendente());
    Reinicia({{"business_date", "14/03/2024"}});
    EXPECT_TRUE(ecf->verificaZPendente());
    EXPECT_TRUE(ecf->verificaImpressora());
    emu.Control({{"serial", "OUTRA"}});
    EXPECT_FALSE(ecf->verificaImpressora());
    EXPECT_EQ(till.Mostradas().back(), "Impressora foi trocada ou não configurada.");
}

TEST_F(Daruma, DaylightSavingIsToggled) {
    ASSERT_TRUE(ecf->programaHorarioVerao());
    EXPECT_EQ(emu.Estado()["dst"], true);
    ASSERT_TRUE(ecf->programaHorarioVerao());
    EXPECT_EQ(emu.Estado()["dst"], false);
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"confHabilitarHorarioVerao_ECF_Daruma",
                                                   "confDesabilitarHorarioVerao_ECF_Daruma"}));
}

TEST_F(Daruma, PortCheck) {
    EXPECT_TRUE(ecf->abrePortaSerial());
    EXPECT_TRUE(emu.Chamadas("eBuscarPortaVelocidade_ECF_Daruma").empty());
    Vendor({{"printer_off", true}});
    till.Mensagens->Clear();
    EXPECT_FALSE(ecf->abrePortaSerial());
    EXPECT_EQ(emu.Chamadas("eBuscarPortaVelocidade_ECF_Daruma").size(), 1u);
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Erro ao Abrir a porta de Comunicação."}));
}

TEST(DarumaSemFuncao, AnEntryTheLibraryLacksIsNeverCalledAndAnswersZero) {
    mvtest::TTillEmulado till("DARUMA", "FS700 M", kSerie);
    mvtest::EmuladorFiscal emu("DarumaFramework.dll");
    TDarumaFS700 ecf;
    ecf.carregaBiblioteca();
    ecf.funcoes.eAbrirGaveta = nullptr;
    EXPECT_FALSE(ecf.abreGaveta());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Erro durante a execução."}));
}

// ---- Coupon, cash and non-fiscal receipts --------------------------------------------------------------

TEST_F(Daruma, TwoItemCouponPaidInCash) {
    const auto antes = emu.Estado();
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    till.Item("7891", "ARROZ", 2, 10.5);
    ASSERT_TRUE(ecf->vendeItem());
    till.Item("7892", "FEIJAO", 12.5, 2);
    ASSERT_TRUE(ecf->vendeItem());
    Encerramento().VlrDinheiro = 50;
    till.Pausas->waits.clear();
    ASSERT_TRUE(ecf->fechaCupom());
    EXPECT_EQ(till.Pausas->waits, (std::vector<int>{2000}));
    const auto depois = emu.Estado();
    EXPECT_EQ(depois["coo"].get<int>(), antes["coo"].get<int>() + 1);
    EXPECT_EQ(depois["ccf"].get<int>(), antes["ccf"].get<int>() + 1);
    EXPECT_EQ(depois["grand_total"].get<long long>(), antes["grand_total"].get<long long>() + 4600);
    EXPECT_EQ(emu.Textos("iCFVender_ECF_Daruma", 1), (std::vector<std::string>{"2,000", "12,500"}));
    EXPECT_EQ(emu.Textos("iCFVender_ECF_Daruma", 2), (std::vector<std::string>{"10,500", "2,000"}));
    EXPECT_EQ(emu.Textos("iCFEfetuarPagamento_ECF_Daruma", 1), (std::vector<std::string>{"50,00"}));
    EXPECT_EQ(emu.Textos("iCFTotalizarCupom_ECF_Daruma", 0), (std::vector<std::string>{"D$"}));
    EXPECT_EQ(emu.Textos("iCFEncerrar_ECF_Daruma", 0), (std::vector<std::string>{"0"}));
    ASSERT_TRUE(ecf->reducaoZ());
    // The closing's pause moved the test clock two seconds.
    EXPECT_EQ(emu.Chamadas("iReducaoZ_ECF_Daruma")[0]["arguments"], nlohmann::json({"150324", "100002"}));
    EXPECT_EQ(emu.Estado()["fiscal_memory"][0]["totals"]["T01"], 4600);
}

TEST_F(Daruma, CustomerOfAnImportedPreSaleOpensWithItsTaxpayerNumber) {
    TEncerramento& e = Encerramento();
    e.Pedido = std::make_unique<TPedido>();
    e.Pedido->CodPedido = "000777";
    e.Cliente = std::make_unique<ClassCliente::TCliente>();
    e.Cliente->CGCCPF = "12345678909";
    ASSERT_TRUE(ecf->abreCupom("99999999999999999999999", "NOME", "RUA"));
    EXPECT_EQ(emu.Textos("iCFAbrir_ECF_Daruma", 0), (std::vector<std::string>{"12345678909"}));
    e.Pedido.reset();
    ecf->cancelaCupom();
    ASSERT_TRUE(ecf->abreCupom("123456789012345678901234", std::string(40, 'N'), "RUA"));
    EXPECT_EQ(emu.Textos("iCFAbrir_ECF_Daruma", 0).back(), "12345678901234567890");
    EXPECT_EQ(emu.Textos("iCFAbrir_ECF_Daruma", 1).back(), std::string(30, 'N'));
}

TEST_F(Daruma, QuickClosingRegistersOneCardPaymentOfTheCardTotal) {
    for (const char* rapido : {"S", "N"}) {
        Reinicia({});
        Venda(100);
        till.Params->EncerramentoRapido = rapido;
        TEncerramento& e = Encerramento();
        e.Cartoes = std::make_unique<TColCartoes>();
        auto* c1 = new TCartao;
        c1->Valor = 60;
        auto* c2 = new TCartao;
        c2->Valor = 40;
        c2->Debito = true;
        e.Cartoes->Add(c1);
        e.Cartoes->Add(c2);
        e.VlrCartao = 100;
        ASSERT_TRUE(ecf->fechaCupom()) << rapido;
        const auto nomes = emu.Textos("iCFEfetuarPagamento_ECF_Daruma", 0);
        const auto valores = emu.Textos("iCFEfetuarPagamento_ECF_Daruma", 1);
        if (std::string(rapido) == "S") {
            EXPECT_EQ(nomes, (std::vector<std::string>{ecf->totalizadores.nomeCartao}));
            EXPECT_EQ(valores, (std::vector<std::string>{"100,00"}));
        } else {
            EXPECT_EQ(nomes, (std::vector<std::string>{c1->getNomeTotalizador(), c2->getNomeTotalizador()}));
            EXPECT_EQ(valores, (std::vector<std::string>{"60,00", "40,00"}));
        }
        e.Cartoes->Limpa();
    }
}

TEST_F(Daruma, RefusedPaymentToldThroughThePointOfSaleBox) {
    Venda(30);
    Encerramento().VlrCheque = 30;
    Roteiro({{{"fn", "iCFEfetuarPagamento_ECF_Daruma"}, {"result", -24}}});
    ecf->mostraMensagens = false;
    EXPECT_FALSE(ecf->fechaCupom());
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Forma de Pagamento " + ecf->totalizadores.nomeCheque +
                                                          " não cadastrada na impressora."}));
    EXPECT_TRUE(emu.Chamadas("iCFEncerrar_ECF_Daruma").empty());
}

TEST_F(Daruma, ClosingMessageIsTheFirstEightLines) {
    Venda(10);
    Encerramento().VlrDinheiro = 10;
    till.Params->MensagemFixa = std::string(48 * 10, 'M');
    ASSERT_TRUE(ecf->fechaCupom());
    const std::string enviada = emu.Textos("iCFEncerrar_ECF_Daruma", 1).at(0);
    EXPECT_LE(enviada.size(), 384u);
    EXPECT_EQ(enviada.size() % 48, 0u);
}

TEST_F(Daruma, ItemAdjustmentIsTheNetOfSurchargeAndDiscount) {
    struct Caso {
        double acrescimo, desconto;
        std::string tipo, valor;
    } casos[] = {{0.5, 1.0, "D$", "0,50"}, {0, 1.0, "D$", "1,00"}, {2.0, 0.5, "A$", "1,50"}, {0, 0, "D$", "0,00"}};
    ASSERT_TRUE(ecf->abreCupom("", "", ""));
    for (const auto& c : casos) {
        auto& item = till.Item("1", "UMA DESCRICAO COM MAIS DE VINTE E NOVE LETRAS", 1, 10);
        item.AcrescimoVlr = c.acrescimo;
        item.DescontoVlr = c.desconto;
        ASSERT_TRUE(ecf->vendeItem());
    }
    const auto tipos = emu.Textos("iCFVender_ECF_Daruma", 3);
    const auto valores = emu.Textos("iCFVender_ECF_Daruma", 4);
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(tipos[i], casos[i].tipo) << i;
        EXPECT_EQ(valores[i], casos[i].valor) << i;
    }
    const std::string descricao = emu.Textos("iCFVender_ECF_Daruma", 7).at(0);
    EXPECT_TRUE(plat::EndsStr("UMA DESCRICAO COM MAIS DE VIN", descricao)) << descricao;
}

TEST_F(Daruma, CashAndDayOperations) {
    EXPECT_TRUE(ecf->acionaGuilhotina(true));
    EXPECT_TRUE(ecf->acionaGuilhotina(false));
    EXPECT_EQ(emu.Textos("eAcionarGuilhotina_ECF_Daruma"), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(ecf->aberturaDia("", 100));
    EXPECT_TRUE(ecf->sangria("X", 30.5));
    EXPECT_EQ(emu.Textos("iSuprimento_ECF_Daruma"), (std::vector<std::string>{"100,00"}));
    EXPECT_EQ(emu.Textos("iSangria_ECF_Daruma"), (std::vector<std::string>{"30,50"}));
    EXPECT_TRUE(ecf->abreGaveta());
    EXPECT_EQ(emu.Estado()["drawer"], "open");
    ecf->cancelaItem(7);
    EXPECT_EQ(emu.Textos("iCFCancelarItem_ECF_Daruma"), (std::vector<std::string>{"007"}));
}

TEST_F(Daruma, SettlementReceipt) {
    ecf->textoNaoFiscal.texto1 = "  ";
    Encerramento();
    EXPECT_FALSE(ecf->recebimentoNaoFiscalMFD(10));
    EXPECT_TRUE(plat::StartsStr("O código de recebimento não fiscal está em branco.", till.Mostradas().at(0)));
    EXPECT_TRUE(emu.Diario().empty());
    ecf->textoNaoFiscal.texto1 = "RECEBIMENTO";
    TEncerramento& e = *encerramento;
    e.VlrDinheiro = 4;
    e.VlrCartao = 6;
    e.FormaPagtoDinheiro = "DINHEIRO";
    e.FormaPagtoCartao = "CARTAO";
    EXPECT_TRUE(ecf->recebimentoNaoFiscalMFD(10));
    EXPECT_EQ(emu.Textos("iCNFEfetuarPagamento_ECF_Daruma"), (std::vector<std::string>{"DINHEIRO", "CARTAO"}));
    EXPECT_EQ(emu.Textos("iCNFEfetuarPagamento_ECF_Daruma", 2).at(0), std::string(84, ' '));
    // A close the printer refuses is a failed receipt.
    Roteiro({{{"fn", "iCNFEncerrarPadrao_ECF_Daruma"}, {"call", 2}, {"result", 0}}});
    EXPECT_FALSE(ecf->recebimentoNaoFiscalMFD(10));
}

TEST_F(Daruma, NonFiscalReceiptOfOnePayment) {
    TRegFormaPagtoLiq p;
    p.texto1 = "RECEB";
    p.texto4 = "DINHEIRO";
    EXPECT_TRUE(ecf->recebimentoNaoFiscal(p, 12.3));
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"iCNFAbrirPadrao_ECF_Daruma", "iCNFReceberSemDesc_ECF_Daruma",
                                                   "iCNFTotalizarComprovantePadrao_ECF_Daruma",
                                                   "iCNFEfetuarPagamento_ECF_Daruma", "iCNFEncerrarPadrao_ECF_Daruma"}));
    EXPECT_EQ(emu.Textos("iCNFReceberSemDesc_ECF_Daruma", 1), (std::vector<std::string>{"12,30"}));
}

// ---- Reduction data ------------------------------------------------------------------------------------

std::string Registro() {
    std::string r(1164, ' ');
    auto coloca = [&](int pos, const std::string& t) { r.replace(static_cast<std::size_t>(pos - 1), t.size(), t); };
    coloca(1, "10032024");
    coloca(10, std::string(18, '0'));
    for (int p : {48, 63, 78, 93, 108, 123}) coloca(p, std::string(14, '0'));
    for (int i = 0; i < 16; ++i) coloca(138 + i * 14, std::string(14, '0'));
    for (int p = 363; p <= 528; p += 15) coloca(p, std::string(14, '0'));
    coloca(824, std::string(14, '0') + std::string(14, '0') + " " + std::string(12, '0') + ",00");
    coloca(869, std::string(80, '0'));
    coloca(950, "0002");
    coloca(955, "0031");
    coloca(965, "000321");
    return r;
}

void Coloca(std::string& r, int pos, const std::string& t) { r.replace(static_cast<std::size_t>(pos - 1), t.size(), t); }

std::vector<std::pair<std::string, double>> Totais(const TDadosReducaoZ& d) {
    std::vector<std::pair<std::string, double>> r;
    for (int i = 0; i < d.Aliquotas.Count(); ++i) {
        EXPECT_EQ(d.Aliquotas.GetItem(i)->Indice, i + 1);
        r.emplace_back(d.Aliquotas.GetItem(i)->Codigo, d.Aliquotas.GetItem(i)->Valor);
    }
    return r;
}

TEST_F(Daruma, RateTotalisersOfTheRecord) {
    std::string r = Registro();
    Coloca(r, 869, "11800" "21800" "00000" "10700");
    Coloca(r, 138, "00000000150000");
    Coloca(r, 152, "00000000002550");
    Coloca(r, 180, "00000000009900");  // after the "0000" entry: not read
    TDadosReducaoZ d;
    ecf->montaTotalizadores(d, r);
    EXPECT_EQ(Totais(d), (std::vector<std::pair<std::string, double>>{{"T1800", 1500.0}, {"S1800", 25.5}}));
    std::string primeiroVazio = r;
    Coloca(primeiroVazio, 869, "10000");
    TDadosReducaoZ v;
    ecf->montaTotalizadores(v, primeiroVazio);
    EXPECT_TRUE(Totais(v).empty());
}

TEST_F(Daruma, FixedPartialAndNonFiscalTotalisersInTheirOrder) {
    std::string r = Registro();
    Coloca(r, 363, "00000000010000");
    Coloca(r, 378, "00000000005000");
    Coloca(r, 498, "00000000000100");   // second IS amount
    Coloca(r, 78, "00000000000200");    // Can-T
    Coloca(r, 824, "00000000001000" "00000000000500" " " "000000000000,00");
    Coloca(r, 93, "00000000000300");    // Can-S
    TDadosReducaoZ d;
    ecf->montaTotalizadores(d, r);
    EXPECT_EQ(Totais(d), (std::vector<std::pair<std::string, double>>{
                             {"F", 150.0}, {"IS", 1.0}, {"Can-T", 2.0}, {"OPNF", 15.0}, {"Can-S", 3.0}}));
}

TEST_F(Daruma, LastReductionFromThePrinter) {
    Reinicia({{"business_date", "10/03/2024"}, {"rates", {{{"code", "T01"}, {"percent", 18.0}}, {{"code", "S01"}, {"percent", 5.0}}}}});
    ASSERT_TRUE(ecf->reducaoZ());
    till.Controle->operador->CodOper = "007";
    auto d = ecf->getDadosReducaoZ();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", d->DataMovimento), "10/03/2024");
    EXPECT_EQ(d->NumSerie, kSerie);
    EXPECT_EQ(d->Crz, "0001");
    EXPECT_EQ(d->Cro, "0001");
    EXPECT_EQ(d->Coo, "000001");
    EXPECT_EQ(d->CodOperador, "007");
    EXPECT_EQ(d->HoraEmissao, "10:00:00");
    Reinicia({});
    till.Mensagens->Clear();
    EXPECT_EQ(ecf->getDadosReducaoZ(), nullptr);
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Não há redução Z na memória fiscal"}));
}

TEST_F(Daruma, ReductionsOfTheLastFiveDays) {
    Reinicia({{"business_date", "10/03/2024"}});
    ASSERT_TRUE(ecf->reducaoZ());
    emu.MarcaDiario();
    auto c = ecf->getColecaoReducoesZ();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(emu.Chamadas("rGerarRelatorio_ECF_Daruma")[0]["arguments"],
              nlohmann::json({"RZ", "DATAM", "05032024", "10032024"}));
    ASSERT_EQ(c->Count(), 1);
    EXPECT_EQ(c->GetItem(0)->Crz, "0001");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", c->GetItem(0)->DataEmissao), "10/03/2024");
    EXPECT_TRUE(c->GetItem(0)->CodOperador.empty());
    EXPECT_TRUE(plat::FileExists(Pasta() + "RZ_MFD.txt"));
}

// ---- Fiscal memory and statutory files --------------------------------------------------------------

TEST_F(Daruma, SignedFileOfReductionNumbers) {
    ChaveEAD();
    ASSERT_TRUE(ecf->geraArquivoMFDPorCOO("x", "5", "12", 2));
    EXPECT_EQ(emu.Chamadas("rGerarRelatorio_ECF_Daruma")[0]["arguments"],
              nlohmann::json({"MF", "CRZ", "000005", "000012"}));
    const auto linhas = plat::SplitLines(plat::ReadFileBytes(Pasta() + "ATO_MF_CRZ.TXT"));
    ASSERT_FALSE(linhas.empty());
    EXPECT_TRUE(plat::StartsStr("EAD", linhas.back()));
    EXPECT_EQ(till.Mostradas(), (std::vector<std::string>{"Arquivo gerado no diretório " + Pasta() + "ATO_MF_CRZ.TXT."}));
    const auto chaves = emu.Textos("regAlterarValor_Daruma");
    EXPECT_EQ(chaves, (std::vector<std::string>{"START\\LocalArquivosRelatorios", "START\\LocalArquivos"}));
}

TEST_F(Daruma, TdmFileByDateWithoutMessage) {
    ChaveEAD();
    std::string arquivo = "entrada";
    ASSERT_TRUE(ecf->geraArquivoMFPorData(arquivo, 3, plat::EncodeDate(2024, 3, 1), plat::EncodeDate(2024, 3, 15)));
    EXPECT_EQ(arquivo, Pasta() + "ATO_TDM_DATA.TXT");
    EXPECT_EQ(emu.Chamadas("rGerarRelatorio_ECF_Daruma")[0]["arguments"],
              nlohmann::json({"TDM", "DATAM", "01032024", "15032024"}));
    EXPECT_TRUE(till.Mostradas().empty());
}

TEST_F(Daruma, MonthlySintegraOfALeapFebruary) {
    ASSERT_TRUE(ecf->geraSintegra(2, 2024));
    EXPECT_EQ(emu.Chamadas("rGerarRelatorio_ECF_Daruma")[0]["arguments"],
              nlohmann::json({"SINTEGRA", "DATAM", "01022024", "29022024"}));
    EXPECT_EQ(emu.Chamadas("regSintegra_ECF_Daruma").size(), 13u);
    // No made-up complement or fax goes into a statutory file.
    for (const auto& c : emu.Chamadas("regSintegra_ECF_Daruma"))
        if (c["arguments"][0] == "Complemento" || c["arguments"][0] == "Fax") {
            EXPECT_EQ(c["arguments"][1], "");
        }
    auto linhas = ecf->getRegistrosSintegra("2", "2024");
    ASSERT_NE(linhas, nullptr);
    EXPECT_FALSE(linhas->empty());
}

TEST_F(Daruma, FailedMirrorStillHandsOverAndRemovesTheFile) {
    plat::WriteFileBytes(Pasta() + "Espelho_MFD.txt", "ANTIGO\r\n");
    Roteiro({{{"fn", "rGerarEspelhoMFD_ECF_Daruma"}, {"result", -52}}});
    const std::string destino = (till.Pasta() / "espelho.txt").string();
    EXPECT_FALSE(ecf->downloadMFDPorCOO(destino, "1", "9"));
    EXPECT_EQ(plat::ReadFileBytes(destino), "ANTIGO\r\n");
    EXPECT_FALSE(plat::FileExists(Pasta() + "Espelho_MFD.txt"));
    EXPECT_EQ(emu.Chamadas("rGerarEspelhoMFD_ECF_Daruma")[0]["arguments"], nlohmann::json({"2", "000001", "000009"}));
}

TEST_F(Daruma, BinaryMfdByCooIsNamedBySerialBusinessDateAndClock) {
    ChaveEAD();
    Reinicia({{"business_date", "05/03/2024"}, {"clock", "15/03/2024 10:15:30"}});
    ASSERT_TRUE(ecf->geraArquivoBinarioMFDPorCOO("1", "20"));
    const std::string base = std::string(kSerie) + "_20240305_101530";
    EXPECT_TRUE(plat::FileExists(Pasta() + base + ".MFD"));
    EXPECT_TRUE(plat::StartsStr("EAD", plat::ReadFileBytes(Pasta() + base + ".TXT")));
    EXPECT_EQ(emu.Textos("rEfetuarDownloadMFD_ECF_Daruma", 3), (std::vector<std::string>{base + ".MFD"}));
}

TEST_F(Daruma, MissingAuxiliaryLibrariesFailTheDownloadUnsigned) {
    Vendor({{"aux_libs_missing", true}});
    EXPECT_FALSE(ecf->geraArquivoBinarioMF());
    EXPECT_EQ(till.Mostradas(),
              (std::vector<std::string>{"Não foram encontradas as DLLs auxiliares (lebin.dll e LeituraMFDBin.dll)"}));
    EXPECT_TRUE(plat::ListDirectory(Pasta(), "*.TXT").empty());
}

TEST_F(Daruma, FiscalMemoryReadings) {
    auto impressa = ecf->leituraMemoriaFiscalReducao("1", "3", false);
    ASSERT_NE(impressa, nullptr);
    EXPECT_TRUE(impressa->empty());
    EXPECT_EQ(emu.Textos("iMFLer_ECF_Daruma"), (std::vector<std::string>{"000001"}));
    auto lista = ecf->leituraMFSimplificadaReducaoArquivo("1", "3");
    ASSERT_NE(lista, nullptr);
    EXPECT_FALSE(lista->empty());
    EXPECT_EQ(emu.Textos("regAlterarValor_Daruma", 1),
              (std::vector<std::string>{"1", "0", Pasta(), Pasta()}));
}

TEST_F(Daruma, AtoCotepeFilesAreRenamedWithTheStamp) {
    std::string arquivo = "antes";
    ASSERT_TRUE(ecf->geraAtoCotepeMFDPorCOO("1", "200", arquivo));
    const std::string selo = std::string(kSerie) + "_20240315_100000";
    EXPECT_EQ(arquivo, Pasta() + "MFD" + selo + ".TXT");
    EXPECT_TRUE(plat::FileExists(Pasta() + selo + ".MFD"));
    EXPECT_EQ(emu.Chamadas("rGerarRelatorio_ECF_Daruma")[0]["arguments"], nlohmann::json({"MFD", "COO", "1", "200"}));
}

// ---- Vouchers, reports, bar code --------------------------------------------------------------------------

class DarumaVinculados : public Daruma {
protected:
    TCartao& Cartao() {
        Venda(50);
        TEncerramento& e = Encerramento();
        e.Cartoes = std::make_unique<TColCartoes>();
        auto* c = new TCartao;
        c->Valor = 50;
        c->NumeroParcelas = 1;
        c->Via1 = {"LINHA"};
        e.Cartoes->Add(c);
        e.VlrCartao = 50;
        EXPECT_TRUE(ecf->fechaCupom());
        emu.MarcaDiario();
        return *c;
    }
    ~DarumaVinculados() override {
        if (encerramento && encerramento->Cartoes) encerramento->Cartoes->Limpa();
    }
};

TEST_F(DarumaVinculados, TwoCopiesOfTheSecondTextWithSixLinesAndACutBetween) {
    TCartao& c = Cartao();
    c.SegundaVia = std::vector<std::string>{"VIA CLIENTE"};
    till.Params->NumeroVias = 2;
    till.Params->ImpressaoEconomicaTEF = 1;
    c.ViaReduzida = std::vector<std::string>{"REDUZIDA"};
    ASSERT_TRUE(ecf->imprimeComprovantesTEF(encerramento->Cartoes.get()));
    EXPECT_EQ(Funcoes(), (std::vector<std::string>{"iCCDAbrirSimplificado_ECF_Daruma", "iCCDImprimirTexto_ECF_Daruma",
                                                   "iCCDImprimirTexto_ECF_Daruma", "eAcionarGuilhotina_ECF_Daruma",
                                                   "iCCDImprimirTexto_ECF_Daruma", "iCCDFechar_ECF_Daruma"}));
    EXPECT_EQ(emu.Textos("iCCDImprimirTexto_ECF_Daruma"),
              (std::vector<std::string>{"VIA CLIENTE\r\n", std::string("\r\n\r\n\r\n\r\n\r\n\r\n"), "VIA CLIENTE\r\n"}));
    EXPECT_EQ(till.Pausas->waits.back(), 300);
}

TEST_F(DarumaVinculados, FullPrintingCutsBeforeEachSecondCopy) {
    TCartao& c = Cartao();
    c.PrimeiraVia = std::vector<std::string>{"VIA LOJA"};
    c.SegundaVia = std::vector<std::string>{"VIA CLIENTE"};
    till.Params->NumeroVias = 1;
    ASSERT_TRUE(ecf->imprimeComprovantesTEF(encerramento->Cartoes.get()));
    EXPECT_EQ(emu.Textos("iCCDImprimirTexto_ECF_Daruma"),
              (std::vector<std::string>{"VIA LOJA\r\n\r\n\r\n\r\n\r\n\r\n\r\n", "VIA CLIENTE\r\n"}));
    EXPECT_EQ(emu.Chamadas("eAcionarGuilhotina_ECF_Daruma").size(), 1u);
}

TEST_F(DarumaVinculados, CardVouchersOfTheNextCoupon) {
    Cartao();
    ecf->numeroCupom = "000041";
    ecf->proximoCOO = [] { return true; };
    EXPECT_TRUE(ecf->imprimeComprovantesTEF(encerramento->Cartoes.get()));
    EXPECT_EQ(emu.Textos("iCCDAbrirSimplificado_ECF_Daruma", 2).at(0), "000042");
}

TEST_F(DarumaVinculados, ReceiptLinesWhenTheCardHasNoCopies) {
    Cartao();
    ASSERT_TRUE(ecf->imprimeComprovantesTEF(encerramento->Cartoes.get()));
    EXPECT_EQ(emu.Textos("iCCDImprimirTexto_ECF_Daruma"),
              (std::vector<std::string>{plat::PadRight("LINHA", 48), std::string(48, ' ')}));
    EXPECT_EQ(emu.Estado()["cdc"], 1);
}

TEST_F(DarumaVinculados, ChequeConsultationOpensUnderTheChequeTotaliser) {
    Cartao();
    TCheque cheque;
    cheque.Valor = 20;
    cheque.Linhas = {"CONSULTA"};
    TCheque semLinhas;
    TColChequesConsulta consultas;
    consultas.cheques = {&semLinhas, &cheque};
    ASSERT_TRUE(ecf->imprimeComprovantesConsultaCheque(&consultas));
    EXPECT_EQ(emu.Textos("iCCDAbrirSimplificado_ECF_Daruma"), (std::vector<std::string>{ecf->totalizadores.nomeCheque}));
}

TEST_F(Daruma, ManagementReportDescriptionsAndCuts) {
    till.Params->DescGerencialMeiosPGTO = "MEIOS DE PAGAMENTO";
    EXPECT_TRUE(ecf->relatorioGerencial({"A"}, "X", true, true));
    EXPECT_TRUE(ecf->relatorioGerencial({"A"}, "M", true, true));
    EXPECT_EQ(emu.Textos("iRGAbrir_ECF_Daruma"), (std::vector<std::string>{"", "MEIOS DE PAGAMENTO"}));
    emu.MarcaDiario();
    const TListaTextos cinco(5, "L"), quatro(4, "L"), tres(3, "L");
    EXPECT_TRUE(ecf->relatorioGerencial({}, "", true, true, &cinco, &quatro));
    EXPECT_EQ(emu.Chamadas("eAcionarGuilhotina_ECF_Daruma").size(), 1u);
    EXPECT_EQ(emu.Chamadas("iRGAbrirIndice_ECF_Daruma")[0]["arguments"], nlohmann::json({1}));
    emu.MarcaDiario();
    EXPECT_TRUE(ecf->relatorioGerencial({}, "", true, true, &tres, &quatro));
    EXPECT_TRUE(emu.Chamadas("eAcionarGuilhotina_ECF_Daruma").empty());
}

TEST_F(Daruma, ReportNameAlreadyProgrammedInAnyCase) {
    Vendor({{"rg_names", {"Relatorio Geral", "Meios Pgto"}}});
    EXPECT_TRUE(ecf->nomeiaRelatorioGerencial("1", "MEIOS PGTO"));
    EXPECT_TRUE(emu.Chamadas("confCadastrar_ECF_Daruma").empty());
    EXPECT_TRUE(ecf->nomeiaRelatorioGerencial("1", "NOVO"));
    EXPECT_EQ(emu.Chamadas("confCadastrar_ECF_Daruma")[0]["arguments"], nlohmann::json({"RG", "NOVO", "|"}));
}

TEST_F(Daruma, TextClosesAnOpenVoucherFirst) {
    Vendor({{"info", {{"56", "3"}}}});
    Roteiro({{{"fn", "iCCDFechar_ECF_Daruma"}, {"result", 1}}});
    EXPECT_TRUE(ecf->imprimeTexto({"TEXTO"}));
    const auto f = Funcoes();
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[0], "iCCDFechar_ECF_Daruma");
    EXPECT_EQ(f[1], "iRGAbrirIndice_ECF_Daruma");
}

TEST_F(Daruma, BarCodeGoesWithKindFive) {
    EXPECT_TRUE(ecf->imprimeCodigoBarras("EAN13", "7891234567895", true, 2, 50, 0));
    EXPECT_EQ(emu.Chamadas("iImprimirCodigoBarras_ECF_Daruma")[0]["arguments"],
              nlohmann::json({"5", "EAN13", "7891234567895", "1", "2", "50", "0"}));
}

} // namespace
