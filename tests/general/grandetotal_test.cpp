/*
 * Exercises FVerificaGrandeTotal, which compares the fiscal printer's grand total and serial
 * number with the encrypted copies in GTSerial.Ini. The fixture installs test doubles for the
 * control, printer, database and status window through global setters and keeps raw pointers to
 * them, so a test adjusts their fields and then calls the check. When file and printer differ, the
 * outcome hangs on the printer's Z reduction compared with the one the database double returns.
 * Results are read from the recorded messages, the status texts, the count of reduction reads and
 * the file itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/logecf.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/pastaexe.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"
#include "general/funcoesteste.h"

namespace {

using geralteste::f;

struct Controle : TControlePDV {
    bool eletronico = false;
    bool usaDocumentoEletronico() override { return eletronico; }
};

// The defaults agree with those of Dados: CRZ 0010, CRO 0002 and a taxed value of 100 against
// gross sales of 100. A test therefore changes just the field whose effect it wants to see.
struct Impressora : TJixImp {
    std::string gt = "1000,00";
    std::string serie = "BE0001";
    bool temReducao = true;
    std::string crz = "0010", cro = "0002";
    double tributado = 100, cancelamentos = 0, descontos = 0;
    int leiturasReducao = 0;
    std::string getModoArredondamento() override { return "A"; }
    std::string getNumeroSerie() override { return serie; }
    std::string getGrandeTotal() override { return gt; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override {
        ++leiturasReducao;
        if (!temReducao) return nullptr;
        auto r = std::make_unique<TDadosReducaoZ>();
        r->NumSerie = serie;
        r->Maquina = "001";
        r->Crz = crz;
        r->Cro = cro;
        r->Cancelamentos = cancelamentos;
        r->Descontos = descontos;
        TAliquota* a = r->Aliquotas.Add();
        a->Codigo = "T1700";
        a->Valor = tributado;
        // The 999 under AT must stay out of the sum set against the gross sales. With it the
        // printer side would be 1099 instead of 100, and the cases that expect acceptance at 100
        // would fail.
        TAliquota* at = r->Aliquotas.Add();
        at->Codigo = "AT";
        at->Valor = 999;
        return r;
    }
};

struct Dados : TDmPdvFisc {
    bool existe = true;
    std::string crz = "0010", cro = "0002";
    double vendaBruta = 100;
    std::string empresa, maquina, serie;
    std::unique_ptr<TDadosReducaoZ> BuscaReducaoZ(const std::string& e, const std::string& m,
                                                  const std::string& s) override {
        empresa = e, maquina = m, serie = s;
        if (!existe) return nullptr;
        auto d = std::make_unique<TDadosReducaoZ>();
        d->Crz = crz;
        d->Cro = cro;
        d->VendaBrutaDiaria = vendaBruta;
        return d;
    }
};

struct Janela : TJanelaStatusPDV {
    std::vector<std::string> textos;
    void MostraStatus(const std::string& t, int) override { textos.push_back(t); }
};

const char* const Divergentes =
    "O valor grande total do arquivo e o CRZ, CRO\n\rou o valor da venda bruta diária encontram-se "
    "divergentes.\n\rFavor entrar em contato com o suporte da Jix.";
const char* const SerieDiferente =
    "O número de série do arquivo está diferente da impressora!\n\rFavor entrar em contato com o suporte da Jix.";

class GrandeTotal : public ::testing::Test {
protected:
    void SetUp() override {
        // MD5DOPAF has eight characters, the length handed to the encryption. It is also the
        // default MD5 of GravaGTSerial, so the two files agree unless a test asks for another.
        pasta.Grava("MirvanoECF.Ini", "[LOCALCONFIG]\nCODEMPRESA=001\n[IMPRESSORA]\nMARCA=BEMATECH\n"
                                      "[DADOSAPLICATIVO]\nMD5PAF=" + f.CriptografaCodigos("MD5DOPAF", 8) + "\n");
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        auto c = std::make_unique<Controle>();
        // The raw pointer has to be taken before the move, which leaves the local owner empty. It
        // is for use until TearDown replaces the object with null.
        controle = c.get();
        DefineControlePDV(std::move(c));
        auto i = std::make_unique<Impressora>();
        impressora = i.get();
        DefineImpressoraFiscal(std::move(i));
        auto d = std::make_unique<Dados>();
        dados = d.get();
        DefineDmPdvFisc(std::move(d));
        DefineJanelaStatusPDV(&janela);
        LimpaTerminoAplicacao();
        // The fiscal log keeps the file of its first day; its folder may be gone with an earlier
        // test's folder, and every line would then wait for its retries.
        pastaLog = std::filesystem::path(TLogECF::getInstancia().GetFileName()).parent_path();
        // create_directories returns true only when it made the folder. TearDown removes it just
        // in that case, so a log folder that was there before survives the test.
        criouPastaLog = std::filesystem::create_directories(pastaLog);
    }
    void TearDown() override {
        if (criouPastaLog) std::filesystem::remove_all(pastaLog);
        DefineJanelaStatusPDV(nullptr);
        DefineDmPdvFisc(nullptr);
        DefineImpressoraFiscal(nullptr);
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
    }
    void GravaGTSerial(const std::string& serie, const std::string& gt, const std::string& md5 = "MD5DOPAF") {
        auto cod = [](const std::string& s) { return f.CriptografaCodigos(s, static_cast<int>(s.size())); };
        pasta.Grava("GTSerial.Ini", "[GTSERIAL]\nSERIAL=" + cod(serie) + "\nGRANDETOTAL=" + cod(gt) +
                                        "\n[MD5]\nMD5PAF=" + cod(md5) + "\n");
    }
    // Reads one key back in plain text. Each character is stored as three digits, so a 21-digit
    // value decrypts to 7 characters; a missing key gives empty text and a length of 0.
    std::string Le(const char* chave) {
        plat::TIniFile ini(pasta.Caminho("GTSerial.Ini"));
        const std::string c = ini.ReadString("GTSERIAL", chave, "");
        return f.DescriptografaCodigos(c, static_cast<int>(c.size() / 3));
    }
    PastaExe pasta;
    plat::ScopedRecordingMessages msgs;
    Janela janela;
    Controle* controle = nullptr;
    Impressora* impressora = nullptr;
    Dados* dados = nullptr;
    std::filesystem::path pastaLog;
    bool criouPastaLog = false;
};

} // namespace

// No GTSerial.Ini exists here, and the next test shows that its absence makes the check fail.
// Passing with no message or status text shows that the flag is decided first.
TEST_F(GrandeTotal, DocumentoEletronicoPassaSemLerArquivo) {
    controle->eletronico = true;
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_TRUE(janela.textos.empty());
    EXPECT_EQ(impressora->leiturasReducao, 0);
}

TEST_F(GrandeTotal, ArquivoAusenteComImpressoraReal) {
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "O arquivo auxiliar criptografado não foi encontrado!");
    EXPECT_EQ(msgs->shown[0].title, "Alerta");
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("GTSerial.Ini")));
}

TEST_F(GrandeTotal, DemonstracaoDispensaArquivoEMD5) {
    ParamsEcf()->Marca = "DEMONSTRAÇÃO";
    impressora->gt = "";
    impressora->serie = "";
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(janela.textos, std::vector<std::string>{"Caixa Livre!"});
}

// Serial and total match the printer, so the refusal comes from the MD5, which differs from MD5PAF
// in MirvanoECF.Ini. The termination request is cleared at the end because it would outlast the
// test.
TEST_F(GrandeTotal, MD5DiferentePedeTermino) {
    GravaGTSerial("BE0001", "1000,00", "OUTROMD5");
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "O número do md5 do arquivo está incorreto!\n\rO sistema será finalizado.");
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
    LimpaTerminoAplicacao();
}

TEST_F(GrandeTotal, IguaisPassaSemTocarNoArquivo) {
    GravaGTSerial("BE0001", "1000,00");
    const std::string antes = pasta.Le("GTSerial.Ini");
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_EQ(impressora->leiturasReducao, 0);
    EXPECT_EQ(janela.textos, std::vector<std::string>{"Caixa Livre!"});
    EXPECT_EQ(pasta.Le("GTSerial.Ini"), antes);
}

TEST_F(GrandeTotal, TotalExplicadoPelaReducaoEAceitoEGravado) {
    struct Caso {
        double vendaBruta, cancelamentos, descontos;
    };
    // Taxed total alone, plus cancellations, plus cancellations and discounts; within 0.5.
    for (const Caso& c : {Caso{100.4, 0, 0}, Caso{112, 12.3, 0}, Caso{117.5, 12, 5.7}}) {
        // Accepting a case stores 1000,00, so 900,00 is written back; otherwise the next case
        // would pass by equality without looking at the sums. The printer side comes to 100
        // against 100.4, then 100 + 12.3 = 112.3 against 112, then 100 + 12 + 5.7 = 117.7 against
        // 117.5.
        GravaGTSerial("BE0001", "900,00");
        impressora->gt = "1000,00";
        dados->vendaBruta = c.vendaBruta;
        impressora->cancelamentos = c.cancelamentos;
        impressora->descontos = c.descontos;
        EXPECT_TRUE(f.FVerificaGrandeTotal()) << c.vendaBruta;
        EXPECT_TRUE(msgs->shown.empty());
        EXPECT_EQ(Le("GRANDETOTAL"), "1000,00");
        EXPECT_EQ(dados->empresa, "001");
        EXPECT_EQ(dados->maquina, "001");
        EXPECT_EQ(dados->serie, "BE0001");
    }
    // The next check passes at once.
    impressora->leiturasReducao = 0;
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    EXPECT_EQ(impressora->leiturasReducao, 0);
}

// Gross sales of 101 against 100 miss by 1, beyond the 0.5 allowed. The second round restores 100
// so that the CRZ, 0009 against 0010, is the cause, and the third has no stored reduction to
// compare. The first refusal leaves the file as it was, though the status text still appears.
TEST_F(GrandeTotal, TotalNaoExplicadoERecusado) {
    GravaGTSerial("BE0001", "900,00");
    const std::string antes = pasta.Le("GTSerial.Ini");
    dados->vendaBruta = 101;
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, Divergentes);
    EXPECT_EQ(janela.textos, std::vector<std::string>{"Caixa Livre!"});
    EXPECT_EQ(pasta.Le("GTSerial.Ini"), antes);

    msgs->Clear();
    dados->vendaBruta = 100;
    dados->crz = "0009";  // counters that do not match
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    EXPECT_EQ(msgs->shown.size(), 1u);

    msgs->Clear();
    dados->existe = false;
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    EXPECT_EQ(msgs->shown.size(), 1u);
}

// The printer's CRO 0002 is above the stored 0001, and that is enough to accept the new total
// although sales of 5 and 100 are far apart.
TEST_F(GrandeTotal, CROMaiorAceitaTotalMesmoComValoresDiferentes) {
    GravaGTSerial("BE0001", "900,00");
    dados->vendaBruta = 5;
    dados->cro = "0001";
    impressora->cro = "0002";
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    EXPECT_EQ(Le("GRANDETOTAL"), "1000,00");
    plat::TIniFile ini(pasta.Caminho("GTSerial.Ini"));
    EXPECT_EQ(ini.ReadString("GTSERIAL", "GRANDETOTAL", ""), "048048044048048048049");
}

TEST_F(GrandeTotal, SemReducaoNaImpressoraRecusaSemMensagem) {
    GravaGTSerial("BE0001", "900,00");
    impressora->temReducao = false;
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_TRUE(janela.textos.empty());
}

// The totals agree and only the serial differs, which still calls for the reduction comparison.
// Sales of 100 on both sides let the new serial replace the old one in the file.
TEST_F(GrandeTotal, ImpressoraTrocadaSoComReducaoConferindo) {
    GravaGTSerial("BE0000", "1000,00");
    dados->vendaBruta = 100;
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    EXPECT_EQ(Le("SERIAL"), "BE0001");

    // The first half stored BE0001, so the old serial has to be put back.
    GravaGTSerial("BE0000", "1000,00");
    dados->vendaBruta = 50;
    dados->cro = "0001";  // a higher CRO does not explain a new serial
    EXPECT_FALSE(f.FVerificaGrandeTotal());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, SerieDiferente);
    EXPECT_EQ(Le("SERIAL"), "BE0000");
}

TEST_F(GrandeTotal, LinhasDeDepuracaoNoLogFiscal) {
    const std::string arquivoLog = TLogECF::getInstancia().GetFileName();
    // The log file can already hold lines of earlier tests. Its size is noted first and just the
    // bytes added after it are searched, or an old line could satisfy the expectations.
    const std::size_t inicio = plat::FileExists(arquivoLog) ? plat::ReadFileBytes(arquivoLog).size() : 0;
    GravaGTSerial("BE0001", "900,00");
    dados->vendaBruta = 100;
    EXPECT_TRUE(f.FVerificaGrandeTotal());
    const std::string novo = plat::ReadFileBytes(arquivoLog).substr(inicio);
    for (const char* trecho :
         {"DEBUG  : [TFuncoesMirvano                 ] FVerificaGrandeTotal MGrandeTotalArquivo:900,00\r\n",
          "] FVerificaGrandeTotal MGrandeTotalImpressora:1000,00\r\n",
          "] FVerificaGrandeTotal MNumSerieArquivo:BE0001\r\n", "] FVerificaGrandeTotal NumeroSerial:BE0001\r\n",
          "] FVerificaGrandeTotal ReinicioOperacao: 0002 / 0002\r\n",
          "] FVerificaGrandeTotal ContadorReducoes: 0010 / 0010\r\n",
          "] FVerificaGrandeTotal VendaBruta: 100 / 100\r\n"})
        EXPECT_NE(novo.find(trecho), std::string::npos) << trecho;
}
