// The MF-e device and its integrator command files against the integrator's stand-in, which the
// test's sleeper lets answer between the rounds of waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

#include "core/conexao.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/sat/extratoscfesat.h"
#include "fiscal-docs/sat/gerarxmlmfe.h"
#include "fiscal-docs/sat/mfe.h"
#include "integradorstandin.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-records/finance/base64.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace fs = std::filesystem;

namespace {

// The 44 digits agree with the rows SetUp stores: state 23, the branch's CNPJ 12345678000195, and
// note number 000000123. An answer has to quote this key to count as being about the note.
const std::string kChaveMFe = "23260312345678000195650010000001231000000019";

class SonoDoIntegrador : public plat::Sleeper {
public:
    explicit SonoDoIntegrador(integradorstandin::Integrador& i) : integrador(i) {}
    void Sleep(int ms) override {
        esperas.push_back(ms);
        integrador.Processa();
    }
    // Held by reference: the fixture owns the integrator, and TearDown takes this sleeper out
    // before the fixture's members are destroyed.
    integradorstandin::Integrador& integrador;
    std::vector<int> esperas;
};

// Gives a test its own database, command folders, integrator and TMFE. The members are initialised
// in the order declared, so the connection follows the database, and the paths and the integrator
// follow the folder they are built from.
class MFe : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    plat::ScopedRecordingMessages mensagens;
    // The process id and the test name make the folder distinct, so tests running in parallel
    // processes do not pick up each other's command and answer files.
    fs::path pasta = fs::temp_directory_path() / ("mfe_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path entrada = pasta / "input", saida = pasta / "output";
    integradorstandin::Integrador integrador{(pasta / "input").string(), (pasta / "output").string()};
    // A view without ownership, used to read the recorded waits. The object belongs to the
    // installed sleeper and is gone once TearDown puts the former one back.
    SonoDoIntegrador* sono = nullptr;
    std::unique_ptr<plat::Sleeper> anterior;
    // Session numbers handed to the restart callback. An empty list means that no restart was
    // asked for.
    std::vector<int> reinicios;
    std::unique_ptr<TMFE> mfe;
    std::string lote;

    void SetUp() override {
        fs::create_directories(entrada);
        fs::create_directories(saida);
        // The raw pointer has to be taken before the move, since afterwards the unique_ptr is
        // empty.
        auto s = std::make_unique<SonoDoIntegrador>(integrador);
        sono = s.get();
        anterior = plat::Sleeper::Install(std::move(s));
        // The singleton receives a plain pointer while the fixture keeps ownership, so TearDown
        // resets it before the connection is destroyed.
        TConexao::getInstancia().setConexao(cn.get());
        Exec("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, CGC) VALUES ('01', 'LOJA', '12345678000195')");
        TSessao::getInstancia().setFilialLogada("01");
        Exec("INSERT INTO PARANFCE (CODEMPRESA, PORTALFISCAL, VERSAOPROCDISTXML, TIPOAMBIENTE, UFWS) VALUES ('01', "
             "'http://www.portalfiscal.inf.br/nfe', '4.00', '2', 'CE')");
        // The date, time and total are stored in database form. The first test expects them in the
        // command as 20260310102030 and 1.234,50.
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, HORASAIDA, TOTALNF) VALUES ('01', '00000123', "
             "'01', '2026-03-10', '10:20:30', 1234.5)");
        // The note starts as I, the pending state that the failure tests expect to find unchanged.
        // Its signed XML carries the same key as the lot file.
        Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES ('01', "
             "'00000123', '01', 'I', '" + kChaveMFe + "', '<NFe><infNFe Id=\"NFe" + kChaveMFe + "\"/></NFe>')");
        lote = (pasta / "XML_LOTE00000123_01.XML").string();
        // The XML declaration is there on purpose: the lot goes inside a SOAP envelope, where a
        // second declaration would make the document malformed.
        std::ofstream(lote) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe><idLote>1</idLote><NFe><infNFe Id=\"NFe"
                            << kChaveMFe << "\"/></NFe></enviNFe>";
        // The last argument is the restart callback. Here it records the session number, so a test
        // can see when a restart was requested and for which session.
        mfe = std::make_unique<TMFE>(1, "01", "12345678", entrada.string(), saida.string(), "chave", 2, cn.get(),
                                     [this](int n) { reinicios.push_back(n); });
    }
    // Undoes SetUp from the user down to what it uses: the TMFE goes first, then the sleeper, then
    // the singletons that refer to the connection. The folder is removed with an error code, so a
    // failed clean-up does not throw.
    void TearDown() override {
        mfe.reset();
        plat::Sleeper::Install(std::move(anterior));
        TSessao::ResetInstance();
        TConexao::ResetInstance();
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }
    void Exec(const std::string& sql) { cn->ExecuteDirect(sql); }
    // Reads one column of note 00000123 as text. The tests count on a NULL column reading as an
    // empty string. The name is pasted into the SQL, so pass a literal column name.
    std::string Coluna(const std::string& c) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + c + " AS V FROM COMPLNFCE WHERE NUMNFCE = '00000123'");
        q.Open();
        return q.FieldByName("V").AsString();
    }
    // Sends the stored note for state 23. An empty result means authorised; any other text is what
    // the clerk is told.
    std::string Enviar() { return mfe->enviaNFCe(*cn, lote, "00000123", 23, "1"); }
};

TEST_F(MFe, AuthorisedThroughTheIntegrator) {
    EXPECT_EQ(Enviar(), "");
    ASSERT_EQ(integrador.Comandos().size(), 1u);
    const auto& c = integrador.Comandos()[0];
    EXPECT_EQ(c.metodo, "HNfeAutorizacaoLote12");
    std::vector<std::string> nomes;
    for (const auto& [n, v] : c.parametros) nomes.push_back(n);
    // The order of the parameters is checked as well as their names, because the checks below pick
    // the values by position.
    EXPECT_EQ(nomes, (std::vector<std::string>{"numeroSessao", "cUF", "dados", "NumeroNFCe", "DataHoraNFCeGerado",
                                                "ValorNFCe"}));
    EXPECT_EQ(c.parametros[1].second, "23");
    EXPECT_EQ(c.parametros[4].second, "20260310102030");
    EXPECT_EQ(c.parametros[5].second, "1.234,50");
    // The dados parameter carries the whole SOAP envelope in Base64, so it must be decoded before
    // its XML can be searched.
    const std::string envelope = decodificaBase64(c.parametros[2].second);
    EXPECT_NE(envelope.find("<soap:Body><nfe:nfeDadosMsg><enviNFe>"), std::string::npos) << envelope;
    EXPECT_EQ(envelope.find("encoding=\"UTF-8\"?><enviNFe"), std::string::npos);
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSPROC"), "100");
    EXPECT_EQ(Coluna("PROTOCOLO"), "323260000000101");
    const std::string proc = Coluna("PROTNFEASSINADAXML");
    // The stored document is the signed note followed directly by the protocol group, which states
    // its namespace and version itself. The namespace and the 4.00 match what SetUp put in
    // PARANFCE.
    EXPECT_NE(proc.find("</NFe><protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infProt><tpAmb>2"
                        "</tpAmb><verAplic>SEF</verAplic><chNFe>" + kChaveMFe),
              std::string::npos)
        << proc;
    // The answer was taken and deleted; the command is left to the integrator.
    EXPECT_TRUE(fs::is_empty(saida));
    EXPECT_TRUE(reinicios.empty());
}

TEST_F(MFe, OutcomesThatAreNoAuthorisation) {
    using C = integradorstandin::Cenario;
    integrador.cenario = C::EmProcessamento;
    EXPECT_EQ(Enviar(), "EmProcessamento");
    EXPECT_EQ(Coluna("STATUS"), "I");
    integrador.cenario = C::Rejeitado;
    EXPECT_EQ(Enviar(), "Uso Denegado: Irregularidade fiscal do destinatario");
    // Unlike the unfinished case, a refusal is final and is recorded as R, while the clerk
    // receives the authority's reason.
    EXPECT_EQ(Coluna("STATUS"), "R");
}

TEST_F(MFe, NoAnswerRestartsTheSessionAndLeavesOtherAnswers) {
    using C = integradorstandin::Cenario;
    // Three ways of getting no usable answer: silence, an answer for another session, and a file
    // that is not XML. The same return text and one restart are expected for all three.
    for (C cenario : {C::Silencio, C::OutraSessao, C::NaoXml}) {
        SCOPED_TRACE(static_cast<int>(cenario));
        integrador.cenario = cenario;
        reinicios.clear();
        // Waits and restarts are cleared per scenario so that the counts below belong to this
        // sending. The command list is not cleared, which is why the check further down takes its
        // last entry.
        sono->esperas.clear();
        const std::string r = Enviar();
        EXPECT_EQ(r, TGerarXMLMFE::kSemRetorno);
        ASSERT_EQ(reinicios.size(), 1u);
        EXPECT_EQ(reinicios[0], integrador.Comandos().back().sessao);
        // The command must be withdrawn after giving up; left behind, the integrator could still
        // carry out a sending that the till has already reported as unanswered.
        EXPECT_FALSE(fs::exists(entrada / "ComandoMFe.xml"));
        if (cenario != C::NaoXml) {
            // Ten rounds of 1300 ms, 13 seconds in all, pass before the sending gives up. The
            // number of waits is not checked for the answer that is not XML.
            EXPECT_EQ(sono->esperas, std::vector<int>(10, 1300));
        }
        if (cenario == C::OutraSessao) {
            EXPECT_FALSE(fs::is_empty(saida));  // another session's answer stays
        }
        // Clears what this scenario left in the output folder, such as the other session's answer,
        // so the next one starts with an empty folder.
        for (const auto& f : fs::directory_iterator(saida)) fs::remove(f.path());
    }
    EXPECT_EQ(Coluna("STATUS"), "I");
}

TEST_F(MFe, EnvironmentDecidesTheMethod) {
    // The environment is changed through the shared configuration and the static function is
    // called directly. With 0 the result is empty as for a success, yet no command is written, so
    // an empty result alone does not prove a sending.
    TGerarXMLMFE::Configuracao().ambiente = 0;
    EXPECT_EQ(TGerarXMLMFE::enviaNFCe(*cn, lote, "00000123", 23, 5, "1"), "");
    EXPECT_TRUE(integrador.Comandos().empty());
    TGerarXMLMFE::Configuracao().ambiente = 1;
    TGerarXMLMFE::enviaNFCe(*cn, lote, "00000123", 23, 5, "1");
    ASSERT_EQ(integrador.Comandos().size(), 1u);
    // With environment 1 the method has no leading H, whereas the fixture's own sending gives
    // HNfeAutorizacaoLote12.
    EXPECT_EQ(integrador.Comandos()[0].metodo, "NfeAutorizacaoLote12");
    // The static function is given its session number, here 5, and must put that same number in
    // the command so that the answer can be matched to it.
    EXPECT_EQ(integrador.Comandos()[0].sessao, 5);
}

TEST(MFeCodigos, FunctionsOfTheMFe) {
    EXPECT_EQ(TMFE::getNomeFuncao(8000), "ConsultarMFe");
    EXPECT_EQ(TMFE::getNomeFuncao(10001), "ConsultarStatusOperacionalMFE");
    EXPECT_TRUE(TMFE::isCodigoSucesso("AtivarMFe", "04000"));
    // Codes are compared as text of full width: 04000 is a success, while 4000 without its leading
    // zero is not, although both are the same number.
    EXPECT_FALSE(TMFE::isCodigoSucesso("AtivarMFe", "4000"));
}

} // namespace

namespace {

TEST_F(MFe, CancellationEventOfTheNote) {
    // The event needs the layout version from PARANFCE; the end of this test removes it and
    // expects an exception.
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = '4.00'");
    Exec("UPDATE COMPLNFCE SET PROTOCOLO = '323260000000101'");
    const std::string arquivo = (pasta / "Canc.xml").string();
    TGerarXMLMFE::gravaEventoCancelamento(*cn, arquivo, kChaveMFe, "323260000000101", 23, "20260310102030",
                                          "Cliente desistiu da compra");
    const std::string evento = plat::ReadFileBytes(arquivo);
    // The Id joins ID, the event type 110111, the 44-digit key and the sequence 01. The compact
    // time 20260310102030 becomes 2026-03-10T10:20:30 with the offset -03:00.
    EXPECT_NE(evento.find("<infEvento Id=\"ID110111" + kChaveMFe + "01\"><cOrgao>23</cOrgao><tpAmb>2</tpAmb><CNPJ>"
                          "12345678000195</CNPJ><chNFe>" + kChaveMFe + "</chNFe><dhEvento>2026-03-10T10:20:30-03:00"
                          "</dhEvento><tpEvento>110111</tpEvento>"),
              std::string::npos)
        << evento;
    EXPECT_NE(evento.find("<nProt>323260000000101</nProt><xJust>Cliente desistiu da compra</xJust>"), std::string::npos);
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = NULL");
    try {
        TGerarXMLMFE::gravaEventoCancelamento(*cn, arquivo, kChaveMFe, "1", 23, "20260310102030", "x");
        // Reached only if nothing was thrown. Without it, a missing exception would let the test
        // pass unnoticed.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Erro ao gerar xml. Motivo: Deverá ser informado os parâmetros de versão e tipo "
                                         "de ambiente da NF-e.");
    }
}

// The cancellation through the integrator: a reason the authority's pattern refuses reaches
// nothing (no session, no signer, no command); the authority's answer to the event decides, told by
// its cStat and xMotivo under either code an integrator gives it, and the note's authorisation
// stays as stored.
TEST_F(MFe, CancellationIsCheckedAndTellsTheAuthoritysDecision) {
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // The signer where the system deploys it: its twin hands the event back as signed.
    fs::copy_file(MV_SIGNER_TWIN, pasta / "Jix_Assinatura_NFC-e.exe");
    // The scenario file lies beside the signer, in the folder MV_EXE_DIR names. Both are in the
    // test's own folder and disappear with it.
    std::ofstream(pasta / "signer-scenario.ini") << "[assina]\ncopia={2}>{3}\n";
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = '4.00', DIRETORIOXML = '" + pasta.string() + "/'");
    Exec("UPDATE COMPLNFCE SET STATUS = 'A', PROTOCOLO = '323260000000101'");
    auto cancela = [&](const std::string& motivo) { return mfe->cancelaNFCe(*cn, motivo, "00000123", 23, "1"); };
    // The six reasons break different limits: too short, 256 characters where the layout ends at
    // 255, a leading space, a trailing space, a line break, and the raw byte 0x96. The valid text
    // used later has 26 characters.
    for (const std::string& motivo : std::vector<std::string>{"curta", std::string(256, 'x'), " Cliente desistiu da compra",
                                                             "Cliente desistiu da compra ", "Cliente desistiu\r\nda compra",
                                                             "Cliente desistiu \x96 da compra"}) {
        SCOPED_TRACE(motivo);
        const std::string r = cancela(motivo);
        EXPECT_FALSE(r.empty());
        // The refusal must be the shared validator's own text, so a clerk reads the same
        // explanation here as wherever else that validator is used.
        EXPECT_EQ(r, TClassGerarXmlNFCe::ValidaJustificativa(motivo));
    }
    // Three traces prove that the check comes first: no command seen by the integrator, no file
    // waiting in its input folder, and no journal from the signer.
    EXPECT_TRUE(integrador.Comandos().empty());
    EXPECT_TRUE(fs::is_empty(entrada));
    EXPECT_FALSE(fs::exists(pasta / "signer-journal.jsonl"));

    const std::string motivo = "Cliente desistiu da compra";
    for (const char* codigo : {"07000", "06000"}) {
        SCOPED_TRACE(codigo);
        integrador.codigoEvento = codigo;
        integrador.cStatEvento = "215";
        // Clearing here lets the check after the third answer expect exactly one message for this
        // code: the two refusals before it must show none.
        mensagens->Clear();
        EXPECT_EQ(cancela(motivo), "215 - Rejeicao: Falha no schema XML");
        EXPECT_TRUE(mensagens->shown.empty());
        integrador.cStatEvento = "573";
        EXPECT_EQ(cancela(motivo), "573 - Rejeicao: Duplicidade de evento");
        integrador.cStatEvento = "135";
        // For 135 the result is empty and the authority's text goes to an information message
        // instead. Refusals work the other way round: text returned, nothing shown.
        EXPECT_EQ(cancela(motivo), "");
        ASSERT_EQ(mensagens->shown.size(), 1u);
        EXPECT_EQ(mensagens->shown[0].text, "135 - Evento registrado e vinculado a NF-e");
        EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Information);
        // The event's answer must not overwrite the note's authorisation protocol, nor does this
        // call change its status. That also lets the next pass cancel the same note again.
        EXPECT_EQ(Coluna("PROTOCOLO"), "323260000000101");
        EXPECT_EQ(Coluna("STATUS"), "A");
    }
    // Two integrator codes times three answers make six commands. The six refused reasons above
    // added none.
    ASSERT_EQ(integrador.Comandos().size(), 6u);
    const auto& c = integrador.Comandos().back();
    EXPECT_EQ(c.metodo, "HRecepcaoEvento");
    const std::string envelope = decodificaBase64(c.parametros[2].second);
    EXPECT_NE(envelope.find("<nProt>323260000000101</nProt><xJust>Cliente desistiu da compra</xJust>"),
              std::string::npos)
        << envelope;
    ::unsetenv("MV_EXE_DIR");
}

// The integrator's answer is taken only when it is about the note sent and gives one outcome:
// another note's key and protocol, the status twice, two protocols, a protocol another note holds
// authorise nothing; the next correct answer authorises the note once.
TEST_F(MFe, AnAnswerNotAboutTheNoteOrGivingTwoOutcomesAuthorisesNothing) {
    // A well-formed key that differs from the note's from the number onwards: 124 instead of 123.
    // It stands for an answer about a real but different note.
    const std::string outra = "23260312345678000195650010000001241000000020";
    // Note 124 is already authorised under the protocol ending in 124. Two of the cases below put
    // that protocol in the answer for note 123.
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, PROTOCOLO) VALUES ('01', '00000124', "
         "'01', 'A', '" + outra + "', '323260000000124')");
    // Replaces the first occurrence only and returns the text unchanged when there is none. A case
    // whose search text is absent would therefore send the normal answer and fail on the expected
    // message.
    auto troca = [](std::string t, const std::string& de, const std::string& para) {
        const auto p = t.find(de);
        return p == std::string::npos ? t : t.replace(p, de.size(), para);
    };
    // Swaps the content of the first nProt and keeps its tags; 7 is the length of the opening tag.
    // The field must be present in the answer.
    auto trocaProt = [&](std::string t, const std::string& valor) {
        const auto a = t.find("<nProt>") + 7, b = t.find("</nProt>");
        return t.replace(a, b - a, valor);
    };
    // Cuts out the whole protocol group, tags included; 10 is the length of the closing tag.
    auto protNFe = [](const std::string& t) {
        const auto a = t.find("<protNFe"), b = t.find("</protNFe>") + 10;
        return t.substr(a, b - a);
    };
    struct Caso {
        const char* nome;
        std::function<std::string(const std::string&)> altera;
        // A fragment the returned message must contain, so that each case is refused for its own
        // reason and not by some other check.
        std::string dito;
    };
    const std::vector<Caso> casos = {
        {"note 124's key and protocol",
         [&](const std::string& t) { return trocaProt(troca(t, kChaveMFe, outra), "323260000000124"); }, "outra nota"},
        {"cStat 100 then 539",
         [&](const std::string& t) { return troca(t, "<cStat>100</cStat>", "<cStat>100</cStat><cStat>539</cStat>"); },
         "cStat"},
        {"two protocols",
         [&](const std::string& t) {
             // Adds a copy of the protocol group after the original and turns the copy's 100 into
             // 539. The answer then holds two protocols for one note that contradict each other.
             return troca(t, "</protNFe>", "</protNFe>" + troca(protNFe(t), "<cStat>100", "<cStat>539"));
         },
         "2 protocolos"},
        {"a protocol note 124 holds", [&](const std::string& t) { return trocaProt(t, "323260000000124"); },
         "323260000000124"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The hook edits the integrator's SOAP answer before it is delivered. It refers to the
        // current case, so it is replaced in each pass and dropped after the loop, when that case
        // no longer exists.
        integrador.alteraResposta = [&](const std::string&, const std::string& soap) { return c.altera(soap); };
        const std::string r = Enviar();
        EXPECT_NE(r.find(c.dito), std::string::npos) << r;
        // A refused answer leaves the row as it was, so the next case starts from the same pending
        // note without a reset.
        EXPECT_EQ(Coluna("STATUS"), "I");
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
        EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
    }
    integrador.alteraResposta = nullptr;
    // The unaltered answer goes through on the same note, which shows that the refusals came from
    // the edits and left nothing blocking it.
    EXPECT_EQ(Enviar(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_NE(Coluna("PROTOCOLO"), "");
    EXPECT_NE(Coluna("PROTOCOLO"), "323260000000124");
}

// The cancellation's answer about another note, or giving two outcomes, is no cancellation.
TEST_F(MFe, ACancellationAnswerNotAboutTheNoteIsNoCancellation) {
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    fs::copy_file(MV_SIGNER_TWIN, pasta / "Jix_Assinatura_NFC-e.exe");
    std::ofstream(pasta / "signer-scenario.ini") << "[assina]\ncopia={2}>{3}\n";
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = '4.00', DIRETORIOXML = '" + pasta.string() + "/'");
    // A cancellation quotes the authorisation protocol, so the note is first made to look
    // authorised.
    Exec("UPDATE COMPLNFCE SET STATUS = 'A', PROTOCOLO = '323260000000101'");
    const std::string outra = "23260312345678000195650010000001241000000020";
    struct Caso {
        const char* nome;
        std::function<std::string(std::string)> altera;
        const char* dito;
    };
    const std::vector<Caso> casos = {
        {"another note", [&](std::string t) { return plat::ReplaceAll(t, kChaveMFe, outra); }, "outra nota"},
        {"573 then 135",
         [](std::string t) {
             // Both codes stand in the same place, the refusal before the success. A reader that
             // took just one of them could report a cancellation.
             return plat::ReplaceAll(t, "<cStat>135</cStat>", "<cStat>573</cStat><cStat>135</cStat>");
         },
         "cStat"},
        // A registration that is no cancellation answer of this note registers nothing.
        {"a correction letter's event in its place",
         [](std::string t) { return plat::ReplaceAll(t, "<tpEvento>110111</tpEvento>", "<tpEvento>110110</tpEvento>"); },
         "não traz o evento"},
        {"no event, the lot saying 135",
         [](std::string t) {
             // Removes the event's answer, 12 being the length of its closing tag, and then turns
             // the lot's 128 into 135. The success code is now at lot level only, where it
             // confirms no event.
             const auto a = t.find("<retEvento"), b = t.find("</retEvento>") + 12;
             return plat::ReplaceAll(t.erase(a, b - a), "<cStat>128</cStat>", "<cStat>135</cStat>");
         },
         "não traz o evento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        integrador.alteraResposta = [&](const std::string&, const std::string& soap) { return c.altera(soap); };
        mensagens->Clear();
        const std::string r = mfe->cancelaNFCe(*cn, "Cliente desistiu da compra", "00000123", 23, "1");
        EXPECT_NE(r.find(c.dito), std::string::npos) << r;
        // The registration message must not appear, or the clerk would be told of a cancellation
        // that the returned text denies.
        EXPECT_TRUE(mensagens->shown.empty());
    }
    integrador.alteraResposta = nullptr;
    EXPECT_EQ(mfe->cancelaNFCe(*cn, "Cliente desistiu da compra", "00000123", 23, "1"), "");
    ::unsetenv("MV_EXE_DIR");
}

// The ways the authority's layout lets the integrator's answer be written: the namespace of the
// answer declared once, with a prefix, on the envelope; comments and line breaks between elements;
// optional fields absent or present.
std::string MfeNamespaceNoEnvelope(const std::string& soap) {
    const std::string portal = "http://www.portalfiscal.inf.br/nfe";
    // Serves both kinds of answer: it rewrites the first of the two roots it finds and returns a
    // text with neither unchanged.
    for (const std::string raiz : {"retEnviNFe", "retEnvEvento"}) {
        const auto a = soap.find("<" + raiz);
        if (a == std::string::npos) continue;
        // The 3 counts the characters that a closing tag has around its name, so the cut ends just
        // after the root element.
        const auto b = soap.find("</" + raiz + ">", a) + raiz.size() + 3;
        std::string r;
        // Drops the default namespace and puts the prefix after every opening bracket. A closing
        // tag first comes out with the prefix before its slash, and the replacement after the loop
        // moves the slash back to the front.
        for (const char c : plat::ReplaceAll(soap.substr(a, b - a), " xmlns=\"" + portal + "\"", "")) {
            r += c;
            if (c == '<') r += "nfe:";
        }
        std::string t = soap.substr(0, a) + plat::ReplaceAll(r, "<nfe:/", "</nfe:") + soap.substr(b);
        // The prefix is declared right after the envelope's name, 14 characters into its tag.
        // Without it the prefixed elements would not be valid namespaced XML.
        return t.insert(t.find("<soap:Envelope") + 14, " xmlns:nfe=\"" + portal + "\"");
    }
    return soap;
}

std::string MfeComentarios(const std::string& soap) {
    std::string r;
    for (std::size_t i = 0; i < soap.size(); ++i) {
        r += soap[i];
        // Inserts a comment where one tag ends and an opening tag follows at once. Field values
        // are not touched, and nothing goes before a closing tag. The bound on i keeps the look
        // two characters ahead inside the text.
        if (soap[i] == '>' && i + 2 < soap.size() && soap[i + 1] == '<' && soap[i + 2] != '/')
            r += "\r\n  <!-- resposta da SEFAZ -->\r\n  ";
    }
    return r;
}

// Removes the first such field with its tags. A field that is absent, or whose opening tag has
// attributes, is not found, and the text comes back as it was.
std::string MfeSem(std::string t, const std::string& campo) {
    const auto a = t.find("<" + campo + ">");
    if (a == std::string::npos) return t;
    const auto b = t.find("</" + campo + ">", a) + campo.size() + 3;
    return t.erase(a, b - a);
}

// One way of writing the same answer. The name goes into the failure trace, and the function
// changes the form of the SOAP text while its outcome stays the same.
struct MfeVariante {
    const char* nome;
    std::function<std::string(const std::string&)> altera;
};

std::vector<MfeVariante> MfeVariantes() {
    return {
        {"as built", [](const std::string& t) { return t; }},
        {"namespace declared on the envelope", MfeNamespaceNoEnvelope},
        {"comments between the elements", MfeComentarios},
        {"a comment in every field, the empty one too",
         [](const std::string& t) { return plat::ReplaceAll(t, "</", "<!-- fim do campo --></"); }},
        {"no digVal", [](const std::string& t) { return MfeSem(t, "digVal"); }},
        {"cMsg and xMsg",
         [](const std::string& t) {
             // Adds the two optional fields at the end of the protocol's data. An answer without
             // that closing tag passes unchanged, so the variant can also be run over cancellation
             // answers.
             return plat::ReplaceAll(t, "</infProt>", "<cMsg>200</cMsg><xMsg>Mensagem da SEFAZ</xMsg></infProt>");
         }},
    };
}

// Every answer the layout allows, for each outcome: an authorisation (100, or 150 out of time) is
// recorded authorised with the note's protocol group; a denial is recorded refused with the
// authority's reason; an authorisation without its protocol number records nothing.
TEST_F(MFe, EveryAnswerTheLayoutAllowsIsRecordedAsTheAuthorityGaveIt) {
    struct Desfecho {
        const char* cStat;
        const char* xMotivo;
        bool comProtocolo;
    };
    // Seven outcomes over six variants make 42 sendings. The last row repeats 100 without a
    // protocol number, to show that the status alone does not authorise.
    const Desfecho desfechos[] = {
        {"100", "Autorizado o uso da NF-e", true},
        {"150", "Autorizado o uso da NF-e, autorizacao fora de prazo", true},
        {"110", "Uso Denegado", true},
        {"301", "Uso Denegado: Irregularidade fiscal do emitente", true},
        {"302", "Uso Denegado: Irregularidade fiscal do destinatario", true},
        {"303", "Uso Denegado: Destinatario nao habilitado a operar na UF", true},
        {"100", "Autorizado o uso da NF-e", false},
    };
    for (const MfeVariante& v : MfeVariantes()) {
        for (const Desfecho& d : desfechos) {
            SCOPED_TRACE(std::string(v.nome) + ", " + d.cStat + (d.comProtocolo ? "" : " without nProt"));
            // The previous pass may have left the note authorised or refused, so it goes back to
            // pending with its result columns empty. No filter is needed, as the table holds this
            // one note.
            Exec("UPDATE COMPLNFCE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, STATUSPROC = NULL");
            integrador.alteraResposta = [&](const std::string&, const std::string& soap) {
                std::string t = plat::ReplaceAll(plat::ReplaceAll(soap, "<cStat>100</cStat>", std::string("<cStat>") +
                                                                                               d.cStat + "</cStat>"),
                                                 "Autorizado o uso da NF-e", d.xMotivo);
                if (!d.comProtocolo) t = MfeSem(t, "nProt");
                // The variant has to come last. Comments placed inside the fields would split the
                // exact texts that the replacements above search for, and the outcome would
                // silently stay 100.
                return v.altera(t);
            };
            const std::string r = Enviar();
            if (!d.comProtocolo) {
                EXPECT_NE(r.find("nada foi gravado"), std::string::npos) << r;
                EXPECT_EQ(Coluna("STATUS"), "I");
                EXPECT_EQ(Coluna("PROTOCOLO"), "");
                EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
                continue;
            }
            // With 100 and 150 set aside, the remaining codes are denials. The clerk gets the
            // reason alone, without the number, and no protocol group is stored.
            if (std::string(d.cStat) != "100" && std::string(d.cStat) != "150") {
                EXPECT_EQ(r, d.xMotivo);
                EXPECT_EQ(Coluna("STATUS"), "R");
                EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
                continue;
            }
            EXPECT_EQ(r, "");
            EXPECT_EQ(Coluna("STATUS"), "A");
            EXPECT_EQ(Coluna("STATUSPROC"), d.cStat);
            const std::string protocolo = Coluna("PROTOCOLO");
            EXPECT_EQ(protocolo.size(), 15u) << protocolo;
            const std::string proc = Coluna("PROTNFEASSINADAXML");
            // The stored group must have plain tags around clean values in every variant, even
            // when the answer came with prefixes or with comments inside its fields. Copying the
            // raw answer text would fail here.
            EXPECT_NE(proc.find("<chNFe>" + kChaveMFe + "</chNFe>"), std::string::npos) << proc;
            EXPECT_NE(proc.find("<nProt>" + protocolo + "</nProt>"), std::string::npos) << proc;
            EXPECT_NE(proc.find(std::string("<cStat>") + d.cStat + "</cStat>"), std::string::npos) << proc;
        }
    }
}

// A duplicate (204) says the authority already holds the note: the integrator offers no query by
// key, so the note is neither refused (the clerk would issue it again) nor authorised (no protocol
// came): it stays pending and the clerk is told what the authority holds and what to do.
TEST_F(MFe, ADuplicateLeavesTheNotePendingAndSaysTheAuthorityHoldsIt) {
    struct Duplicidade {
        const char* nome;
        std::function<std::string(const std::string&)> altera;
    };
    // The authority's text begins with Rejeicao, yet the checks below forbid that word in the
    // message, since the clerk would take it for a refusal.
    const std::string motivo = "Rejeicao: Duplicidade de NF-e [nRec:231000000012345]";
    const Duplicidade casos[] = {
        {"in the note's protocol, without nProt",
         [&](const std::string& t) {
             return MfeSem(plat::ReplaceAll(plat::ReplaceAll(t, "<cStat>100</cStat>", "<cStat>204</cStat>"),
                                            "Autorizado o uso da NF-e", motivo),
                           "nProt");
         }},
        {"in the note's protocol, with nProt",
         [&](const std::string& t) {
             return plat::ReplaceAll(plat::ReplaceAll(t, "<cStat>100</cStat>", "<cStat>204</cStat>"),
                                     "Autorizado o uso da NF-e", motivo);
         }},
        {"for the whole lot",
         [&](const std::string& t) {
             // Cuts the answer from the lot's 104 to the end of its root and writes 204 there
             // instead. No protocol group remains, so the duplicate has to be recognised from the
             // lot's own status.
             const auto a = t.find("<cStat>104</cStat>");
             const auto b = t.find("</retEnviNFe>");
             return t.substr(0, a) + "<cStat>204</cStat><xMotivo>" + motivo + "</xMotivo><cUF>23</cUF>" + t.substr(b);
         }},
    };
    for (const Duplicidade& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("UPDATE COMPLNFCE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, STATUSPROC = NULL");
        integrador.alteraResposta = [&](const std::string&, const std::string& soap) { return c.altera(soap); };
        const std::string r = Enviar();
        EXPECT_NE(r.find("A SEFAZ já recebeu esta NFC-e"), std::string::npos) << r;
        // The message quotes the key because that is how the clerk can look up the note the
        // authority holds.
        EXPECT_NE(r.find(kChaveMFe), std::string::npos) << r;
        EXPECT_NE(r.find("pendente"), std::string::npos) << r;
        EXPECT_EQ(r.find("Rejei"), std::string::npos) << r;
        EXPECT_EQ(Coluna("STATUS"), "I");
        EXPECT_EQ(Coluna("STATUSPROC"), "");
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
        EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
    }
}

// The cancellation's answer as the layout allows it: registered (135, or 155 out of time) it is a
// cancellation; refused, with or without the key, the clerk reads the authority's reason.
TEST_F(MFe, EveryCancellationAnswerTheLayoutAllowsIsReadAsWritten) {
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    fs::copy_file(MV_SIGNER_TWIN, pasta / "Jix_Assinatura_NFC-e.exe");
    std::ofstream(pasta / "signer-scenario.ini") << "[assina]\ncopia={2}>{3}\n";
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = '4.00', DIRETORIOXML = '" + pasta.string() + "/'");
    Exec("UPDATE COMPLNFCE SET STATUS = 'A', PROTOCOLO = '323260000000101'");
    struct Desfecho {
        const char* cStat;
        // Takes the key out of the refusal. Such an answer no longer names the note, but its
        // reason must still reach the clerk.
        bool semChave;
    };
    // Six variants times four outcomes make 24 cancellations of one note. No reset is needed
    // between them, since the call leaves the stored authorisation as it is.
    for (const MfeVariante& v : MfeVariantes()) {
        for (const Desfecho d : {Desfecho{"135", false}, Desfecho{"155", false}, Desfecho{"222", false},
                                 Desfecho{"222", true}}) {
            SCOPED_TRACE(std::string(v.nome) + ", " + d.cStat + (d.semChave ? " without chNFe" : ""));
            integrador.alteraResposta = [&](const std::string&, const std::string& soap) {
                std::string t = plat::ReplaceAll(soap, "<cStat>135</cStat>", std::string("<cStat>") + d.cStat + "</cStat>");
                // A refusal needs more than another code: its reason is replaced and the protocol
                // number removed, because nothing was registered.
                if (std::string(d.cStat) == "222")
                    t = MfeSem(plat::ReplaceAll(t, "Evento registrado e vinculado a NF-e",
                                                "Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado"),
                               "nProt");
                if (d.semChave) t = MfeSem(t, "chNFe");
                return v.altera(t);
            };
            const std::string r = mfe->cancelaNFCe(*cn, "Cliente desistiu da compra", "00000123", 23, "1");
            if (std::string(d.cStat) == "222") {
                EXPECT_NE(r.find("difere do cadastrado"), std::string::npos) << r;
            } else {
                EXPECT_EQ(r, "");
            }
        }
    }
    integrador.alteraResposta = nullptr;
    ::unsetenv("MV_EXE_DIR");
}

// A SOAP Body holds one answer or one Fault: a Fault before, after or inside the integrator's answer
// (or alone) is the service's refusal. The sending records nothing and the note stays pending; the
// cancellation is no cancellation; the clerk reads the fault either way.
TEST_F(MFe, AFaultInTheBodyIsNeitherAnAuthorisationNorACancellation) {
    // A fault in SOAP 1.2 form. It uses the soap prefix that the envelope already declares, so it
    // can be placed anywhere inside it.
    const std::string falha = "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>"
                              "<soap:Text xml:lang=\"pt\">Servico paralisado</soap:Text></soap:Reason></soap:Fault>";
    struct Lugar {
        const char* nome;
        std::function<std::string(const std::string&)> poe;
    };
    const Lugar lugares[] = {
        {"before the answer",
         [&](const std::string& t) { return plat::ReplaceAll(t, "<soap:Body>", "<soap:Body>" + falha); }},
        {"after the answer",
         [&](const std::string& t) { return plat::ReplaceAll(t, "</soap:Body>", falha + "</soap:Body>"); }},
        {"inside the answer",
         [&](const std::string& t) {
             // Looks for either root, so the same place works for the sending and for the
             // cancellation. The fault ends up as the last child of the answer itself.
             for (const char* r : {"</retEnviNFe>", "</retEnvEvento>"})
                 if (t.find(r) != std::string::npos) return plat::ReplaceAll(t, r, falha + r);
             return t;
         }},
        {"alone",
         [&](const std::string& t) {
             // Keeps the envelope and replaces the whole content of the Body; 11 is the length of
             // its opening tag.
             const auto a = t.find("<soap:Body>") + 11, b = t.find("</soap:Body>");
             return t.substr(0, a) + falha + t.substr(b);
         }},
    };
    for (const Lugar& l : lugares) {
        SCOPED_TRACE(l.nome);
        Exec("UPDATE COMPLNFCE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, STATUSPROC = NULL");
        integrador.alteraResposta = [&](const std::string&, const std::string& soap) { return l.poe(soap); };
        const std::string r = Enviar();
        // In three of the places a complete authorisation stands in the same Body as the fault.
        // The fault must win over it wherever it stands.
        EXPECT_NE(r.find("falha SOAP"), std::string::npos) << r;
        EXPECT_NE(r.find(". Nada foi gravado."), std::string::npos) << r;
        EXPECT_EQ(Coluna("STATUS"), "I");
        EXPECT_EQ(Coluna("STATUSPROC"), "");
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
        EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
        // Not even the raw answer is kept, so nothing in the row suggests that the authority
        // decided on the note.
        EXPECT_EQ(Coluna("RETORNOAUTORIZACAOXML"), "");
    }
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    fs::copy_file(MV_SIGNER_TWIN, pasta / "Jix_Assinatura_NFC-e.exe");
    std::ofstream(pasta / "signer-scenario.ini") << "[assina]\ncopia={2}>{3}\n";
    Exec("UPDATE PARANFCE SET VERSAOLAYOUT = '4.00', DIRETORIOXML = '" + pasta.string() + "/'");
    // The sendings above left the note pending, and the cancellation needs an authorised one with
    // its protocol.
    Exec("UPDATE COMPLNFCE SET STATUS = 'A', PROTOCOLO = '323260000000101'");
    for (const Lugar& l : lugares) {
        SCOPED_TRACE(std::string("cancellation, ") + l.nome);
        integrador.alteraResposta = [&](const std::string&, const std::string& soap) { return l.poe(soap); };
        mensagens->Clear();
        const std::string r = mfe->cancelaNFCe(*cn, "Cliente desistiu da compra", "00000123", 23, "1");
        EXPECT_NE(r.find("falha SOAP"), std::string::npos) << r;
        EXPECT_TRUE(mensagens->shown.empty());
    }
    integrador.alteraResposta = nullptr;
    // The same call succeeds once the hook is gone, so the refusals in the loop were caused by the
    // fault and not by the signer or the stored data.
    EXPECT_EQ(mfe->cancelaNFCe(*cn, "Cliente desistiu da compra", "00000123", 23, "1"), "");
    ::unsetenv("MV_EXE_DIR");
}

} // namespace

// A refused answer goes to the till's text log with every field; the MF-e's card voucher prints on
// its own printer, laid out as designed (the receipt printer's margins are the SAT's).
TEST_F(MFe, RefusedAnswerLogLineAndVoucherPrinter) {
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    std::ofstream(pasta / "MirvanoECF.Ini") << "[LOCALCONFIG]\r\nLOG=SIM\r\n";
    TParamsEcf& p = CriaParamsEcf();
    p.Log = true;
    // The two printers get different names so that the recorded list shows which one was chosen.
    p.ImpressoraMFe = "MFE-TERMICA";
    p.ImpressoraSat = "SAT-TERMICA";
    // A margin is set on purpose; otherwise its absence from the voucher, checked below, would
    // prove nothing.
    p.MargemEsquerda = "5";
    std::vector<std::string> janelas, impressoras;
    JanelaRespostaSAT() = [&](const std::string& funcao, const std::string&) { janelas.push_back(funcao); };
    ImpressoraExtratos() = [&](const plat::report::DisplayList&, const std::string& impressora) {
        impressoras.push_back(impressora);
        return true;
    };
    // The answer is a line of fields split by bars, with a refusal code and two empty fields at
    // its end. It must give false and open the window once, under the function's name.
    EXPECT_FALSE(mfe->trataRetorno("000123|07001|Falha no cancelamento||", false, "00000123", *cn, "1"));
    EXPECT_EQ(janelas, (std::vector<std::string>{"CancelarUltimaVenda"}));
    const std::string log = plat::ReadFileBytes((pasta / "RIDIVIRADA.ZIV").string());
    // The fields are joined by dashes, and the dash after the reason shows that an empty field is
    // still written out.
    EXPECT_NE(log.find("TMFE - Retorno inválido do MFE \"CancelarUltimaVenda\": 000123 - 07001 - Falha no cancelamento - "),
              std::string::npos)
        << log;

    EXPECT_TRUE(mfe->imprimeTextoNaoFiscal(TListaTextos{"COMPROVANTE"}));
    EXPECT_EQ(impressoras, (std::vector<std::string>{"MFE-TERMICA"}));
    // The voucher's layout must not receive the left margin of 5 set above, so the variable has to
    // be absent and not merely zero.
    EXPECT_EQ(TdmExtratosCfeSAT::Instancia().ComprovanteTEF.variables.count("MARGEM_ESQ"), 0u);
    // Both functions refer to local lists of this test, so they must be dropped before it returns.
    // The shared receipt module and the till parameters are released too, to keep them out of
    // later tests.
    JanelaRespostaSAT() = nullptr;
    ImpressoraExtratos() = nullptr;
    TdmExtratosCfeSAT::Libera();
    DefineParamsEcf(nullptr);
    ::unsetenv("MV_EXE_DIR");
}
