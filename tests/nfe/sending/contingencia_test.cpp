// The SVC and EPEC fallbacks on the fixture invoice 00001234, with the signer twin answering.
#include "nfe/sending/contingenciasvc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../engine/notasnfe.h"
#include "fiscal-helpers/fusohorario.h"
#include "gemeo.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/emissaonfe.h"
#include "nfe/sending/geraxmlepec.h"
#include "nfe/sending/log.h"
#include "pasta.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"

namespace {

using C = TEnviarNFEContigenciaSVC;

// The sending screen as the routines see it: what they told it.
struct TelaGravada : TfEnviarNFE {
    // Progress texts and message texts land in this one list in arrival order, so back() is the
    // last thing said, whichever of the two calls said it.
    std::vector<std::string> mensagens;
    // These keep the last value the routines set. A retorno that is still empty means no return
    // code was reported, and several tests check for exactly that.
    std::string numNF, serie, retorno;
    // The answer VerificaParada gives. It stays false unless a test raises it before the run to
    // act as a user who asked to stop.
    bool parada = false;
    void MostraProgresso(const std::string& t, bool) override { mensagens.push_back(t); }
    void MostraMensagem(const std::string& t) override { mensagens.push_back(t); }
    void SetNumNF(const std::string& n) override { numNF = n; }
    void SetSerie(const std::string& s) override { serie = s; }
    void SetRetorno(const std::string& r) override { retorno = r; }
    bool VerificaParada() override { return parada; }
    // Whether a text counts as friendly depends on it containing "amigavel". The failure analysis
    // case "Texto amigavel do catalogo" relies on this, so the two must change together.
    bool VerificaMensagemAmigavel(const std::string& m) override { return m.find("amigavel") != std::string::npos; }
};

// Each test starts with a configured branch, a recording screen, and recorded sleeps and message
// boxes. The signer twin follows a scenario file. Tests then judge a run by three traces: the
// database columns, what the screen was told, and the signer's journal.
class Contingencia : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingSleeper sono;
    // The network is up by default. A test that needs it down declares a second probe with false
    // in its own scope.
    plat::ScopedConnectivityProbe internet{true};
    plat::ScopedRecordingMessages caixas;
    TelaGravada tela;
    // GerarXMLNFe fills these lists. They outlive Emite, so the EPEC tests can still take the
    // normal emission key from chaves.front() after a type 4 key was derived from it.
    std::vector<std::string> chaves, series, numeros;

    // The base SetUp comes first because the statements below already use its connection and
    // folder. CONTINGENCIA starts at 'N', so a later 'S' can only come from the test or the code
    // it ran.
    void SetUp() override {
        NotasNFe::SetUp();
        nfetest::UsaGemeoComoAssinador();
        nfelog::Reinicia();
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "', VERSAOENVILOTEXML = '4.00', "
             "USAENVIOSINCRONO = 1, VERSAOAPL = '1.0', PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', "
             "UFWS = 'SP', VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', VERSAOPROCDISTXML = '4.00', "
             "CONTINGENCIA = 'N'");
        // Nine addresses, three groups by three service types, each ending in its own group and
        // type. An address in the journal therefore tells which service was called: VA2 is group
        // VA, type 2.
        for (const char* uf : {"SP", "VA", "VR"})
            for (const char* tipo : {"1", "2", "3"})
                Exec(std::string("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('") + uf +
                     "', '" + tipo + "', '2', '4.00', 'https://127.0.0.1/" + uf + tipo + "')");
        // The EPEC event has a single address under 'SN', type 8, apart from the state and group
        // services above.
        Exec("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SN', '8', '2', '4.00', "
             "'https://127.0.0.1/epec')");
        ::setenv("MV_SIGNER_JOURNAL", (exe / "jornal.jsonl").c_str(), 1);
        // Signing just copies the input to the output. The "signed" files exist but carry no
        // signature, so tests can compare content without a certificate.
        Cenario("[assina]\ncopia={2}>{3}\n");
        // The configuration is shared by the whole process, so it is put back to its defaults
        // before each test to keep one test's settings out of the next.
        G::Configuracao() = TConfiguracaoEmissaoNFe{};
        // The routines reach the screen through this registered pointer. It points into the
        // fixture, so TearDown must take it back before tela is destroyed.
        DefineEnviarNFE(&tela);
        // The invoice's series as COMPLNFE keeps it, so that issuing it again keeps its key.
        Exec("UPDATE NFSAIDC SET SERIE = '01'");
        Exec("UPDATE NFSAIDI SET SERIE = '01'");
    }
    // The screen pointer and the static transmission state go first, and the base fixture is torn
    // down last because SetUp built on it.
    void TearDown() override {
        DefineEnviarNFE(nullptr);
        TThreadTransmissaoNFeWSJix::Reinicia();
        ::unsetenv("MV_SIGNER_SCENARIO");
        ::unsetenv("MV_SIGNER_JOURNAL");
        nfelog::Reinicia();
        nfetest::ParaDeUsarGemeo();
        NotasNFe::TearDown();
    }
    // Replaces the whole scenario, so a test that scripts more steps has to repeat the [assina]
    // section or signing loses its instructions. The temporary stream closes at the end of its
    // statement, so the file is complete before the variable names it.
    void Cenario(const std::string& texto) {
        std::ofstream(exe / "cenario.ini") << texto;
        // Drops the twin's saved state so the new scenario starts afresh. The journal itself is
        // not removed here, which is why tests search it for a fragment instead of comparing it
        // whole.
        std::remove((exe / "jornal.jsonl.state").c_str());
        ::setenv("MV_SIGNER_SCENARIO", (exe / "cenario.ini").c_str(), 1);
    }
    // Writes an answer template next to the scenario, which refers to it by bare name, as in
    // "escreve={4}<stat.xml". The {chave} and {protocolo} marks inside are filled from the
    // scenario's own chave and protocolo entries.
    void Modelo(const std::string& nome, const std::string& texto) { std::ofstream(exe / nome) << texto; }
    std::string Coluna(const std::string& coluna, const std::string& tabela = "COMPLNFE") {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM " + tabela + " WHERE CODEMPRESA = '01'" +
                 (tabela == "COMPLNFE" ? " AND NUMNF = '00001234' AND SERIE = '01'" : ""));
        q.Open();
        return q.Eof() || q.FieldByName("V").IsNull() ? "<none>" : q.FieldByName("V").AsString();
    }
    // Issues the invoice once (normal emission) and answers its key.
    std::string Emite() {
        std::string erro;
        // The series goes in as "1" although the rows hold '01'. The routines must treat both as
        // the same series, and Coluna looks the result up under '01'.
        G::GerarXMLNFe(*cn, "01", erro, true, false, chaves, series, numeros, "S", "01", "00001234", "1");
        // A failure here is recorded but does not stop the test. With no key produced, the empty
        // string returned makes the later key comparisons fail as well.
        EXPECT_EQ(erro, "");
        return chaves.empty() ? std::string() : chaves.front();
    }
    // Joins the texts of the boxes shown, mainly so that a failed expectation says which box was
    // unexpected.
    std::string Caixas() {
        std::string t;
        for (const auto& c : caixas->shown) t += c.text + "|";
        return t;
    }
    // A service status answer. The tests use 107 for a service in operation and 114 for an SVC
    // that is switched off.
    static std::string Stat(const std::string& cStat) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SVC</verAplic><cStat>" + cStat + "</cStat><xMotivo>Servico"
               "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:00:00-03:00</dhRecbto></retConsStatServ>";
    }
    // An EPEC answer has two statuses: the lot's, directly under retEnvEvento, and the event's,
    // inside infEvento. Registration needs 128 for the first and 136 for the second. The key and
    // protocol marks are filled by the twin's scenario or by ReplaceAll in the tests that write
    // the file themselves.
    static std::string RetEpec(const std::string& lote, const std::string& evento) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"1.00\"><idLote>1</idLote><tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao><cStat>" +
               lote + "</cStat><xMotivo>Lote de evento processado</xMotivo><retEvento versao=\"1.00\"><infEvento>"
               "<tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao><cStat>" + evento + "</cStat><xMotivo>Evento "
               "registrado e vinculado a NF-e</xMotivo><chNFe>{chave}</chNFe><tpEvento>110140</tpEvento>"
               "<nSeqEvento>1</nSeqEvento><dhRegEvento>2024-01-10T10:40:05-03:00</dhRegEvento><nProt>{protocolo}"
               "</nProt></infEvento></retEvento></retEnvEvento>";
    }
};

// Only VA is expected to give 6. VR and an empty group both give 7, so a branch with no group
// found is treated like VR.
TEST_F(Contingencia, SvcGroupGivesTheEmissionType) {
    EXPECT_EQ(C::TipoEmissaoSVC("VA"), "6");
    EXPECT_EQ(C::TipoEmissaoSVC("VR"), "7");
    EXPECT_EQ(C::TipoEmissaoSVC(""), "7");
    std::string grupo;
    G::RetornaGrupoEstado(*cn, "01", grupo);
    EXPECT_EQ(grupo, "VA");
}

// The full path: the invoice is issued again as type 6, the status service answers 107, the lot is
// sent to group VA and comes back authorised with 100.
TEST_F(Contingencia, SvcRunInSaoPauloIsAuthorisedByTheGroupsAuthoriser) {
    // The emission type is one of the digits of the access key, so changing it from normal to 6
    // gives another key. This is the key the run must arrive at by itself, and the one the
    // scripted answer is about.
    const std::string chave = G::FAlteraChaveAcesso(Emite(), "6");
    Modelo("stat.xml", Stat("107"));
    Modelo("ret104.xml",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SVC</verAplic><cStat>104</cStat><xMotivo>Lote processado"
           "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt>"
           "<tpAmb>2</tpAmb><verAplic>SVC</verAplic><chNFe>{chave}</chNFe><dhRecbto>2024-01-10T10:31:05-03:00"
           "</dhRecbto><nProt>{protocolo}</nProt><digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso"
           "</xMotivo></infProt></protNFe></retEnviNFe>");
    Cenario("[assina]\ncopia={2}>{3}\n[status]\nescreve={4}<stat.xml\n[envia]\nchave=" + chave +
            "\nprotocolo=135240000000888\nescreve={4}<ret104.xml\n");
    // Two invoices passed: only the first is run.
    std::vector<std::string> n{"00001234", "00009999"}, s{"01", "01"}, k{"x", "y"};
    // Starts with a text so that the empty message expected below proves the run clears it on
    // success.
    std::string mensagem = "antes";
    C::ProcessarSVC(n, s, mensagem, true, k);
    EXPECT_EQ(mensagem, "") << Caixas();
    EXPECT_EQ(tela.retorno, "N");
    EXPECT_EQ(tela.numNF, "00001234");
    // The caller's lists are rewritten: the second invoice is gone, and the meaningless "x" has
    // been replaced by the key of the type 6 invoice.
    EXPECT_EQ(n, std::vector<std::string>{"00001234"});
    EXPECT_EQ(k, std::vector<std::string>{chave});
    EXPECT_NE(Coluna("NFEASSINADAXML").find("<tpEmis>6</tpEmis>"), std::string::npos);
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSCONTING"), "SVC");
    EXPECT_EQ(Coluna("MOTIVOENTRCONTING"), "Falha de comunicacao com a SEFAZ de origem");
    // A successful run leaves the branch in contingency. Only the in-progress flag below is
    // lowered.
    EXPECT_EQ(Coluna("CONTINGENCIA", "PARANFE"), "S");
    EXPECT_FALSE(ContingenciaSVCEmAndamento);
    // The signer settings of the run pointed at the group's services.
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    EXPECT_NE(jornal.find("\"envia\",\"https://127.0.0.1/VA2\""), std::string::npos) << jornal;
    EXPECT_NE(jornal.find("EnviaURL=https://127.0.0.1/VA2"), std::string::npos);
    EXPECT_TRUE(caixas->shown.empty()) << Caixas();
}

// Amazonas belongs to the other group, so this run goes through VR and emission type 7. The
// refusal comes back through the message and the code "C", leaving the caller to decide how to
// show it.
TEST_F(Contingencia, SwitchedOffSvcInAmazonasIsReportedWithoutABox) {
    Exec("UPDATE FILIAIS SET ESTADO = 'AM'");
    TSessao::getInstancia().setFilialLogada("01");
    Emite();
    Modelo("stat.xml", Stat("114"));
    Cenario("[assina]\ncopia={2}>{3}\n[status]\nescreve={4}<stat.xml\n");
    std::vector<std::string> n{"00001234"}, s{"01"}, k;
    std::string mensagem;
    C::ProcessarSVC(n, s, mensagem, true, k);
    EXPECT_EQ(mensagem, "Contigência SVC não disponível.");
    EXPECT_EQ(tela.retorno, "C");
    EXPECT_TRUE(caixas->shown.empty()) << Caixas();
    // The invoice was already issued again as type 7 when the status answer refused the run, so
    // the stored XML keeps that type although nothing was sent.
    EXPECT_NE(Coluna("NFEASSINADAXML").find("<tpEmis>7</tpEmis>"), std::string::npos);
    EXPECT_NE(plat::ReadFileBytes(exe / "jornal.jsonl").find("\"status\",\"https://127.0.0.1/VR1\""),
              std::string::npos);
}

// No Emite here, so COMPLNFE has no row for the invoice. Its absence afterwards shows that the
// stop took effect before anything was issued, and the in-progress flag must still end up lowered.
TEST_F(Contingencia, StopRequestedBeforeTheRunLeavesItForAQuery) {
    tela.parada = true;
    std::vector<std::string> n{"00001234"}, s{"01"}, k;
    std::string mensagem;
    C::ProcessarSVC(n, s, mensagem, true, k);
    EXPECT_EQ(tela.retorno, "S");
    EXPECT_EQ(Coluna("STATUS"), "<none>");
    EXPECT_FALSE(ContingenciaSVCEmAndamento);
}

TEST_F(Contingencia, FailureAnalysisOfTheTransmission) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, STATUSPROC) VALUES ('01', '00001234', '01', 'D', "
         "'302')");
    // One transmission text with what AnalisaFalha should make of it. Texts starting with
    // "-Rejeicao-" lose that prefix. The numbered form loses its first 11 characters, so "225 -
    // Rejeicao: Falha" is shown as "cao: Falha".
    struct Caso {
        std::string m;
        std::string mensagem;
        std::string retorno;
        // The expected return value. True means the failure lies with the service, so the next
        // fallback may be tried. A denial, a rejection or an unusable answer gives false, since
        // another route would not help.
        bool fallback;
    } casos[] = {
        {"Uso Denegado: 302", "NF-e denegada, irregularidade fiscal do destinatário junto à SEFAZ.\r\n"
                              "A numeração da nota fiscal não poderá ser reutilizada.", "D", false},
        {"-SVC desabilitada-114", "Contigência SVC não disponível.", "C", false},
        {"-Rejeicao-Falha no schema", "No envio da Nota Fiscal Eletrônica houve rejeição, avaliar a mensagem abaixo:"
                                      "\r\nFalha no schema", "C", false},
        {"225 - Rejeicao: Falha no Schema XML", "No envio da Nota Fiscal Eletrônica houve rejeição, avaliar a mensagem "
                                                "abaixo.\r\ncao: Falha no Schema XML", "C", false},
        {"Texto amigavel do catalogo", "No envio da Nota Fiscal Eletrônica houve rejeição, avaliar a mensagem abaixo."
                                       "\r\nTexto amigavel do catalogo", "C", false},
        {"Servico paralisado", "Servico paralisado", "", true},
        // The answer refused by the program: the authority rejected nothing.
        {"-Rejeicao-A resposta da SEFAZ traz o campo cStat mais de uma vez: nada foi gravado.",
         "A resposta da SEFAZ traz o campo cStat mais de uma vez: nada foi gravado.", "C", false},
    };
    for (const Caso& c : casos) {
        // The screen is shared by all cases, so the code is cleared each time. Otherwise "Servico
        // paralisado", which reports none, would show the code of the case before it.
        tela.retorno.clear();
        std::string mensagem, caixa;
        EXPECT_EQ(C::AnalisaFalha(c.m, "00001234", "1", "01", mensagem, caixa), c.fallback) << c.m;
        EXPECT_EQ(mensagem, c.mensagem) << c.m;
        EXPECT_EQ(tela.retorno, c.retorno) << c.m;
    }
    EXPECT_TRUE(caixas->shown.empty()) << Caixas();
    // No Internet: the branch leaves contingency after a box.
    Exec("UPDATE PARANFE SET CONTINGENCIA = 'S'");
    std::string mensagem, caixa;
    EXPECT_FALSE(C::AnalisaFalha("Falha de comunicação com a internet.", "00001234", "1", "01", mensagem, caixa));
    EXPECT_EQ(mensagem, "Falha de comunicação com a internet.");
    EXPECT_EQ(Coluna("CONTINGENCIA", "PARANFE"), "N");
    // A fatal check, because the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].title, "Alerta");
}

// With no network neither fallback can run. The invoice is still marked SVC, the branch returns to
// 'N', and the screen gets "S", the same code as a run that was stopped.
TEST_F(Contingencia, FallbackWithoutInternetRecordsTheSvcMarkAndLeavesContingency) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '00001234', '01', 'I')");
    Exec("UPDATE PARANFE SET CONTINGENCIA = 'S'");
    // Overrides the fixture's working network for the rest of this test.
    plat::ScopedConnectivityProbe semRede{false};
    // The status service is not asked at all: its address is missing.
    Exec("DELETE FROM PARANFEWS WHERE UFWS = 'VA'");
    std::vector<std::string> n{"00001234"}, s{"01"}, k;
    std::string mensagem;
    C::Fallback(n, s, k, "00001234", "1", "01", "x", "caixa B", mensagem);
    EXPECT_EQ(mensagem, "Falha de comunicação com a internet.");
    EXPECT_EQ(tela.retorno, "S");
    EXPECT_EQ(Coluna("STATUSCONTING"), "SVC");
    EXPECT_EQ(Coluna("CONTINGENCIA", "PARANFE"), "N");
    // Four tries 200 ms apart, then one more.
    EXPECT_EQ(sono->waits.size(), 4u);
}

// Each routine writes its own mark, and the checks below read them one by one. The row is inserted
// first so that the marks have an invoice to go on.
TEST_F(Contingencia, MarkersOfTheInvoice) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '00001234', '01', 'I')");
    C::GravaStatusNFe("00001234", "1", "01");
    C::GravaNFSubstituidaSVC("00001234", "1", "01");
    C::GravaStatusSVC("00001234", "1", "01");
    C::LimpaPedidoNota("00001234", "01", "01");
    // A text that success must clear, as with the message of a whole run.
    std::string m = "x";
    C::GravaMotivoContingencia("00001234", "1", "motivo", m);
    EXPECT_EQ(m, "");
    EXPECT_EQ(Coluna("STATUS"), "S");
    EXPECT_EQ(Coluna("NFSUBSTITUIDASVC"), "1");
    EXPECT_EQ(Coluna("STATUSCONTING"), "SVC");
    EXPECT_EQ(Coluna("MOTIVOENTRCONTING"), "motivo");
    EXPECT_EQ(Coluna("CODPEDIDO", "NFSAIDC"), "");
    // A transaction the caller has open is neither joined nor ended.
    Exec("UPDATE COMPLNFE SET STATUSCONTING = ''");
    // The pending 'X' belongs to the caller. After the rollback CONTINGENCIA is back at 'N' while
    // the SVC mark survives, which is only possible if GravaStatusSVC wrote in a transaction of
    // its own.
    cn->StartTransaction(1);
    Exec("UPDATE PARANFE SET CONTINGENCIA = 'X'");
    C::GravaStatusSVC("00001234", "1", "01");
    EXPECT_TRUE(cn->InTransaction(1));
    cn->Rollback(1);
    EXPECT_EQ(Coluna("STATUSCONTING"), "SVC");
    EXPECT_EQ(Coluna("CONTINGENCIA", "PARANFE"), "N");
    EXPECT_FALSE(C::NotaDeExportacao("00001234", "01"));
    EXPECT_TRUE(caixas->shown.empty()) << Caixas();
}

TEST_F(Contingencia, EpecEventOfTheInvoice) {
    // The amounts show the two-decimal output: 1234.5 becomes 1234.50 and 18 becomes 18.00.
    // Freight '9' keeps the invoice clear of the refusal tested further down.
    Exec("UPDATE NFSAIDC SET TOTALNF = 1234.5, TOTALICM = 18, TOTALICMSSUBSTRIB = 0, TIPOFRETE = '9'");
    // An exempt customer has no state registration to send, so the expected dest group goes
    // straight from CNPJ to vNF with no IE between them.
    Exec("UPDATE CLIENTE SET INSCEST = 'ISENTO'");
    const std::string chave = G::FAlteraChaveAcesso(Emite(), "4");
    // GerarEPEC is given only number and series, so the type 4 key has to be in the table for the
    // event to be about it.
    Exec("UPDATE COMPLNFE SET CHAVEACESSO = '" + chave + "'");
    std::vector<std::string> n{"00001234"}, s{"01"};
    std::string mensagem = "x";
    TGeraXMLEPEC(*cn).GerarEPEC(n, s, "01", mensagem);
    EXPECT_EQ(mensagem, "");
    const std::string xml = plat::ReadFileBytes((pasta / "XML_EPEC00001234.XML").string());
    // rfind with position 0 tests for a prefix: it answers 0 only when the text begins with the
    // given string.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"http://www.portalfiscal.inf.br/"
                        "nfe\" versao=\"1.00\"><idLote>", 0), 0u) << xml;
    // The Id is "ID", the event type 110140, the 44-digit key and the two-digit sequence 01, which
    // makes 54 characters. The receiving body is 91, while cOrgaoAutor below is 35, the issuer's
    // own state.
    EXPECT_NE(xml.find("<evento versao=\"1.00\"><infEvento Id=\"ID110140" + chave + "01\"><cOrgao>91</cOrgao><tpAmb>2"
                       "</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>" + chave + "</chNFe><dhEvento>"),
              std::string::npos) << xml;
    EXPECT_NE(xml.find("<tpEvento>110140</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento "
                       "versao=\"1.00\"><descEvento>EPEC</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
                       "<verAplic>1.0</verAplic><dhEmi>2024-01-10T10:30:00"),
              std::string::npos) << xml;
    // The note's dhEmi to the letter: the issuing state's offset, not this computer's.
    EXPECT_NE(xml.find("<dhEmi>2024-01-10T10:30:00" + TFusoHorarioBO::getInstancia().RetornaFusoHorario("SP") +
                       "</dhEmi>"),
              std::string::npos) << xml;
    EXPECT_NE(xml.find("<tpNF>1</tpNF><IE>111222333444</IE><dest><UF>RJ</UF><CNPJ>98765432000110</CNPJ><vNF>1234.50"
                       "</vNF><vICMS>18.00</vICMS><vST>0.00</vST></dest>"),
              std::string::npos) << xml;
    EXPECT_EQ(xml.find('\n'), std::string::npos);
    // Signed by the signer's verb with the event's tag.
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    EXPECT_NE(jornal.find("\"assina\",\"infEvento\""), std::string::npos) << jornal;
    EXPECT_TRUE(plat::FileExists((pasta / "NFE_EPECASSINADO00001234.XML").string()));

    // The official event schema finds only the signature missing.
    const std::string dir = MV_NFE_SCHEMA_DIR;
    Exec("UPDATE PARANFE SET DIRETORIOXSD = '" + dir + "'");
    Exec("INSERT INTO PARANFEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('EPC', '1.00', "
         "'envEPEC_v1.00.xsd', 1)");
    // Validates the unsigned file, so the missing Signature is the expected complaint. Any other
    // mistake in the layout would put a different error at the front.
    TGeraXMLEPEC(*cn).ValidarXML("EPC", "XML_EPEC00001234.XML", mensagem, "01");
    EXPECT_EQ(mensagem.rfind("Erro na linha 1, coluna 0: ", 0), 0u) << mensagem;
    EXPECT_NE(mensagem.find("Signature"), std::string::npos) << mensagem;
    EXPECT_EQ(mensagem.substr(mensagem.size() - 2), "\r\n");
}

// The refusal needs both conditions: freight other than '9' and an operation code beginning with
// 5. In "6102/5405" the second of the two codes is enough. Removing either condition, as the last
// two cases do, lets the invoice through.
TEST_F(Contingencia, EpecRefusesAnInterstateConsumerSaleWithFreightAndAnInternalCfop) {
    Emite();
    struct Caso {
        const char* frete;
        const char* nop;
        bool recusa;
    } casos[] = {{"0", "5102", true}, {"0", "6102/5405", true}, {"9", "5102", false}, {"0", "6102", false}};
    for (const Caso& c : casos) {
        Exec(std::string("UPDATE NFSAIDC SET TIPOFRETE = '") + c.frete + "'");
        Exec(std::string("UPDATE CDOPERC SET NOP = '") + c.nop + "'");
        std::vector<std::string> n{"00001234"}, s{"01"};
        std::string mensagem;
        TGeraXMLEPEC(*cn).GerarEPEC(n, s, "01", mensagem);
        // Compares two booleans, so one line covers both outcomes. Only the start of this
        // particular refusal counts, and any other message is read as not refused.
        EXPECT_EQ(mensagem.rfind("Para transmissão em EPEC, a NF-e para consumidor final fora do estado", 0) == 0,
                  c.recusa)
            << c.frete << c.nop << mensagem;
    }
}

// The caller hands over the normal emission key. The run issues the invoice again as type 4, signs
// and sends the event, and stores the answer: 128 and 136 give STATUSCONTING 'E', the protocol and
// STATUS 'T'.
TEST_F(Contingencia, EpecRunRegistersTheEventAndMarksTheInvoice) {
    const std::string chave4 = G::FAlteraChaveAcesso(Emite(), "4");
    Modelo("retepec.xml", RetEpec("128", "136"));
    Cenario("[assina]\ncopia={2}>{3}\n[epecrecepcao]\nchave=" + chave4 +
            "\nprotocolo=891240000000123\nescreve={4}<retepec.xml\n");
    std::vector<std::string> n{"00001234"}, s{"01"}, k{chaves.front()};
    std::string mensagem;
    C::ProcessarEPEC(n, s, mensagem, k);
    EXPECT_EQ(mensagem, "");
    EXPECT_EQ(tela.retorno, "N");
    EXPECT_EQ(tela.numNF, "00001234");
    EXPECT_EQ(Coluna("STATUSCONTING"), "E");
    EXPECT_EQ(Coluna("PROTOCOLOCONTING"), "891240000000123");
    EXPECT_NE(Coluna("DATAHORACONTING"), "<none>");
    EXPECT_NE(Coluna("XMLCONTINGRETORNO").find("<cStat>136</cStat>"), std::string::npos);
    EXPECT_EQ(Coluna("STATUS"), "T");
    EXPECT_NE(Coluna("NFEASSINADAXML").find("<tpEmis>4</tpEmis>"), std::string::npos);
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    // Besides the address, the signer receives the issuer's state code and the layout version
    // joined by a semicolon.
    EXPECT_NE(jornal.find("\"epecrecepcao\",\"https://127.0.0.1/epec\",\"35;4.00\""), std::string::npos) << jornal;
    // The run record: the command line, then the signer's output.
    EXPECT_NE(plat::ReadFileBytes((pasta / "RetEnvioEPEC00001234.xml.txt").string()).find("epecrecepcao"),
              std::string::npos);
}

TEST_F(Contingencia, EpecEventOfAnotherKeyIsNotTakenForTheseInvoices) {
    const std::string chave4 = G::FAlteraChaveAcesso(Emite(), "4");
    Modelo("retepec.xml", RetEpec("128", "136"));
    // The literal supplies the first 35 digits, with invoice number 9999 in place of 1234, and the
    // last nine are copied from the real key. The result has the full 44 digits but names another
    // invoice.
    const std::string outra = "35240112345678000195550010000099991" + chave4.substr(35);
    Cenario("[assina]\ncopia={2}>{3}\n[epecrecepcao]\nchave=" + outra +
            "\nprotocolo=891240000000123\nescreve={4}<retepec.xml\n");
    std::vector<std::string> n{"00001234"}, s{"01"}, k{chaves.front()};
    std::string mensagem;
    C::ProcessarEPEC(n, s, mensagem, k);
    EXPECT_EQ(mensagem, "Evento EPEC registrado para a chave " + outra + ", que não pertence às notas enviadas.");
    // No return code is given on this path. The user learns of it through the message, and the
    // invoice stays at 'R' without reaching 'T'.
    EXPECT_EQ(tela.retorno, "");
    EXPECT_EQ(Coluna("STATUSCONTING"), "R");
    EXPECT_NE(Coluna("STATUS"), "T");
    // The run was cancelled: the reason cleared, the caller's lists back with type-4 keys.
    EXPECT_EQ(Coluna("MOTIVOENTRCONTING"), "");
    EXPECT_EQ(n, std::vector<std::string>{"00001234"});
    EXPECT_EQ(k, std::vector<std::string>{chave4});
    EXPECT_EQ(tela.mensagens.back().rfind("Operação Cancelada.\rMotivo : Evento EPEC", 0), 0u);
}

TEST_F(Contingencia, EpecAnswersThatAreNotRegistrations) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '00001234', '01', 'I', "
         "'K')");
    Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "'");
    const std::string arquivo = (pasta / "ret.xml").string();
    TGeraXMLEPEC epec(*cn);
    // A lot status other than 128 and a first event other than 136 leave the invoice at R.
    for (const auto& [lote, evento] : {std::pair<std::string, std::string>{"215", "136"}, {"128", "573"}}) {
        std::string t = RetEpec(lote, evento);
        // The short key "K" is enough because it matches both the row above and the list passed
        // in. Matching is all that is needed here.
        plat::WriteFileBytes(arquivo, plat::ReplaceAll(t, "{chave}", "K"));
        std::string mensagem;
        epec.TratarRetornoEPEC(arquivo, "01", {"00001234"}, {"1"}, {"K"}, mensagem);
        // The message opens with whichever status failed: "Status: 215" when the lot is refused,
        // even though its event says 136, and "Status: 573" when the lot passed but the event did
        // not.
        EXPECT_EQ(mensagem.rfind("Status: " + (lote != "128" ? lote : evento), 0), 0u) << mensagem;
        EXPECT_EQ(Coluna("STATUSCONTING"), "R");
    }
    // A doubled declaration is reduced to one before the answer is read.
    std::string t = plat::ReplaceAll(RetEpec("128", "136"), "{chave}", "K");
    plat::WriteFileBytes(arquivo, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + t);
    std::string mensagem;
    epec.TratarRetornoEPEC(arquivo, "01", {"00001234"}, {"1"}, {"K"}, mensagem);
    EXPECT_EQ(mensagem, "");
    EXPECT_EQ(Coluna("STATUSCONTING"), "E");
    EXPECT_EQ(plat::ReadFileBytes(arquivo).rfind("<?xml", 0), 0u);
    // The search starts at 5, just past the first "<?xml", so it finds something only if a second
    // declaration is left.
    EXPECT_EQ(plat::ReadFileBytes(arquivo).find("<?xml", 5), std::string::npos);
    // No answer file.
    epec.TratarRetornoEPEC(arquivo + ".nada", "01", {"00001234"}, {"1"}, {"K"}, mensagem);
    EXPECT_EQ(mensagem, "Arquivo de retorno " + arquivo + ".nada não encontrado no diretório.");
}

// The EPEC registration is taken only from the one event about the invoice, giving one outcome and
// a protocol no other invoice holds; otherwise the invoice stays at R and the user is told what
// differs. Another key's event beside this invoice's is another invoice's business.
TEST_F(Contingencia, EpecAnswerGivingTwoOutcomesOrAnotherInvoicesProtocolRegistersNothing) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '00001234', '01', 'I', "
         "'K')");
    // Another invoice that already holds the protocol ending in 777, for the case where an answer
    // offers that number to 00001234.
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, CHAVEACESSO, PROTOCOLOCONTING) VALUES ('01', "
         "'00001299', '01', 'T', 'OUTRA', '891240000000777')");
    Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "'");
    const std::string arquivo = (pasta / "ret.xml").string();
    const std::string base = plat::ReplaceAll(plat::ReplaceAll(RetEpec("128", "136"), "{chave}", "K"), "{protocolo}",
                                              "891240000000123");
    // The 12 added is the length of "</retEvento>", so b points just past the closing tag and the
    // slice from a to b is one whole event.
    const auto a = base.find("<retEvento"), b = base.find("</retEvento>") + 12;
    const std::string evento = base.substr(a, b - a);
    // Rebuilds the answer around any events given, keeping the lot's header and closing tag. This
    // allows two events, or events in another order.
    auto comEventos = [&](const std::string& eventos) { return base.substr(0, a) + eventos + base.substr(b); };
    struct Caso {
        const char* nome;
        std::string resposta;
        // A fragment the message must contain, so that the user is told what was wrong: the
        // repeated field, the number of events, or the protocol in dispute.
        const char* dito;
    } casos[] = {
        {"136 then 573 in one event",
         plat::ReplaceAll(base, "<cStat>136</cStat>", "<cStat>136</cStat><cStat>573</cStat>"), "cStat"},
        {"two events, 136 then 573",
         comEventos(evento + plat::ReplaceAll(evento, "<cStat>136</cStat>", "<cStat>573</cStat>")), "2 eventos"},
        {"a protocol another invoice holds", plat::ReplaceAll(base, "891240000000123", "891240000000777"),
         "891240000000777"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both columns go back to NULL, so the 'R' and the missing protocol checked below come
        // from this case and not from the one before.
        Exec("UPDATE COMPLNFE SET STATUSCONTING = NULL, PROTOCOLOCONTING = NULL WHERE NUMNF = '00001234'");
        plat::WriteFileBytes(arquivo, c.resposta);
        std::string mensagem;
        TGeraXMLEPEC(*cn).TratarRetornoEPEC(arquivo, "01", {"00001234"}, {"1"}, {"K"}, mensagem);
        EXPECT_NE(mensagem.find(c.dito), std::string::npos) << mensagem;
        EXPECT_EQ(Coluna("STATUSCONTING"), "R");
        EXPECT_EQ(Coluna("PROTOCOLOCONTING"), "<none>");
    }
    // Another key's event first, this invoice's after it: this one's is registered, once.
    const std::string alheio = plat::ReplaceAll(plat::ReplaceAll(evento, "<chNFe>K<", "<chNFe>OUTRA<"),
                                                "891240000000123", "891240000000777");
    plat::WriteFileBytes(arquivo, comEventos(alheio + evento));
    // The second pass reads the same answer when the invoice already holds the protocol. Its own
    // number must not be mistaken for one taken by another invoice, and the result must not
    // change.
    for (int vez = 0; vez < 2; ++vez) {
        std::string mensagem;
        TGeraXMLEPEC(*cn).TratarRetornoEPEC(arquivo, "01", {"00001234"}, {"1"}, {"K"}, mensagem);
        EXPECT_EQ(mensagem, "");
        EXPECT_EQ(Coluna("STATUSCONTING"), "E");
        EXPECT_EQ(Coluna("PROTOCOLOCONTING"), "891240000000123");
    }
}

TEST_F(Contingencia, EpecHelpers) {
    EXPECT_EQ(TGeraXMLEPEC::FormataDecimal(1234.5), "1234.50");
    // Half a cent is rounded up, so 0.005 gives 0.01 and not 0.00.
    EXPECT_EQ(TGeraXMLEPEC::FormataDecimal(0.005), "0.01");
    EXPECT_EQ(TGeraXMLEPEC::RetornaCodigoUF("SP"), 35);
    EXPECT_EQ(TGeraXMLEPEC::RetornaCodigoUF("DF"), 53);
    // An unknown state gives 0 instead of an error, so a caller has to treat 0 as no code.
    EXPECT_EQ(TGeraXMLEPEC::RetornaCodigoUF("XX"), 0);
    // The clock time is kept as written and the -03:00 offset is not applied: 10:40:05 stays
    // 10:40:05.
    EXPECT_EQ(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss", TGeraXMLEPEC::ConverteDataHora("2024-01-10T10:40:05-03:00")),
              "2024-01-10 10:40:05");
    const std::string fuso = RetornaFusoHorario(false);
    // Six characters make a sign, two hour digits and ":00", as in -03:00, the form used at the
    // end of dhEmi.
    EXPECT_EQ(fuso.size(), 6u);
    EXPECT_EQ(fuso.substr(3), ":00");
}

} // namespace
