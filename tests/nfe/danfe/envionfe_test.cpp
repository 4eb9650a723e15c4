// The sending run of invoice 00001234 through the signer twin, with the DANFE printed to a
// recording output.
#include "nfe/sending/envionfe.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../engine/notasnfe.h"
#include "../sending/gemeo.h"
#include "../sending/pasta.h"
#include "nfe/danfe/danfe.h"
#include "nfe/sending/contingenciasvc.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"

namespace {

// Where the DANFE pages went.
struct SaidaEnvioGravada : danfe::TSaidaDanfe {
    // One line per call, in call order: what was done, the title and, except for a PDF, the page
    // count. A test can so compare order and content at once, as with "visualiza Nota Fiscal
    // Eletrônica 1" for a one-page preview.
    std::vector<std::string> eventos;
    std::vector<std::string> pdfs;
    void Visualiza(const plat::report::DisplayList& p, const std::string& t) override {
        eventos.push_back("visualiza " + t + " " + std::to_string(p.PageCount()));
    }
    void Imprime(const plat::report::DisplayList& p, const std::string& t) override {
        eventos.push_back("imprime " + t + " " + std::to_string(p.PageCount()));
    }
    // Besides recording the call it leaves a small file at the given path, so code that runs
    // afterwards finds a PDF on disk as it would after a real export. The event carries no page
    // count, unlike the other two.
    void GravaPDF(const plat::report::DisplayList&, const std::string& arquivo, const std::string& t) override {
        eventos.push_back("pdf " + t);
        pdfs.push_back(arquivo);
        std::ofstream(arquivo) << "%PDF-1.4";
    }
};

// The run as the window drives it, with ESC pressed when a given text shows.
class EnvioGravado : public TEnvioNFe {
public:
    std::vector<std::string> mensagens;
    // The text at which ESC is pressed; empty means that the events bring no key.
    std::string escEm;

protected:
    void ExibeMensagem(const std::string& t) override { mensagens.push_back(t); }
    // Compares the last text shown with escEm, so ESC arrives at a known step of the run and not
    // after some delay. escEm is cleared before the key is sent, which makes it a single press: a
    // second run on the same object shows the same text without being stopped.
    void ProcessaEventos() override {
        if (!escEm.empty() && !mensagens.empty() && mensagens.back() == escEm) {
            escEm.clear();
            FormKeyDown(kTeclaEsc);
        }
    }
};

class EnvioNFe : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingSleeper sono;
    plat::ScopedConnectivityProbe internet{true};
    plat::ScopedRecordingMessages caixas;
    // Points into the output that SetUp hands over to danfe, which owns it from then on. It is
    // usable until TearDown puts the former output back.
    SaidaEnvioGravada* saida = nullptr;
    std::unique_ptr<danfe::TSaidaDanfe> anterior;
    std::unique_ptr<EnvioGravado> tela;

    void SetUp() override {
        NotasNFe::SetUp();
        nfetest::UsaGemeoComoAssinador();
        nfelog::Reinicia();
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "', VERSAOENVILOTEXML = '4.00', "
             "USAENVIOSINCRONO = 1, VERSAOAPL = '1.0', PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', "
             "UFWS = 'SP', VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', VERSAOPROCDISTXML = '4.00', "
             "VERSAOCONSSITXML = '4.00', VERSAODADOSCABECXML = '4.00', CONTINGENCIA = 'N', CONSULTARNFE = 'N'");
        // Three values of UFWS by four service types give twelve rows, all on the loopback host.
        // The last part of each URL joins the two, from SP1 to VR6, so each service has an address
        // of its own.
        for (const char* uf : {"SP", "VA", "VR"})
            for (const char* tipo : {"1", "2", "3", "6"})
                Exec(std::string("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('") + uf +
                     "', '" + tipo + "', '2', '4.00', 'https://127.0.0.1/" + uf + tipo + "')");
        ::setenv("MV_SIGNER_JOURNAL", (exe / "jornal.jsonl").c_str(), 1);
        // The configuration is reached through a reference that outlives the fixture, so it goes
        // back to its defaults here; otherwise values set by an earlier test would still count.
        G::Configuracao() = TConfiguracaoEmissaoNFe{};
        // The invoice's series as COMPLNFE keeps it.
        Exec("UPDATE NFSAIDC SET SERIE = '01'");
        Exec("UPDATE NFSAIDI SET SERIE = '01'");
        auto s = std::make_unique<SaidaEnvioGravada>();
        // The plain pointer has to be taken before the move, since s is null after it.
        saida = s.get();
        anterior = danfe::DefineSaida(std::move(s));
        InstalaImpressaoDanfe();
        tela = std::make_unique<EnvioGravado>();
        tela->FormCreate();
        DefineEnviarNFE(tela.get());
        tela->SetNumNF("00001234");
        tela->SetSerie("01");
        // The default answer of the authority: lot processed (104) and note authorised (100).
        // Tests that need another outcome write a model of their own and name it in their
        // scenario.
        Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    }
    // Undoes the process-wide state that SetUp and the run changed: the registered window, the
    // DANFE printing, the output, the A3 failure flag, the transmission thread, the environment
    // and the log. Whatever is added to SetUp outside the fixture's own members needs its
    // counterpart here, or it reaches the next test.
    void TearDown() override {
        tela.reset();
        DefineEnviarNFE(nullptr);
        TEnvioNFe::DefineImpressaoDanfe(nullptr);
        danfe::DefineSaida(std::move(anterior));
        FalhaAssinaturaA3 = false;
        TThreadTransmissaoNFeWSJix::Reinicia();
        ::unsetenv("MV_SIGNER_SCENARIO");
        ::unsetenv("MV_SIGNER_JOURNAL");
        nfelog::Reinicia();
        nfetest::ParaDeUsarGemeo();
        NotasNFe::TearDown();
    }
    // Replaces the twin's scenario and removes the state file beside the journal, so that nothing
    // kept there from the former scenario carries over. The journal itself stays: Jornal() also
    // shows what earlier scenarios of the same test recorded.
    void Cenario(const std::string& texto) {
        std::ofstream(exe / "cenario.ini") << texto;
        std::remove((exe / "jornal.jsonl.state").c_str());
        ::setenv("MV_SIGNER_SCENARIO", (exe / "cenario.ini").c_str(), 1);
    }
    void Modelo(const std::string& nome, const std::string& texto) { std::ofstream(exe / nome) << texto; }
    // The note's own result. {chave} and {protocolo} stay in the text as placeholders; the
    // scenario's entries of the same names carry their values.
    static std::string Prot(const std::string& cStat, const std::string& xMotivo) {
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL</verAplic><chNFe>{chave}"
               "</chNFe><dhRecbto>2024-01-10T10:31:05-03:00</dhRecbto><nProt>{protocolo}</nProt><digVal>abc=</digVal>"
               "<cStat>" + cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
    }
    // The lot's answer around an optional protocol. The cStat here belongs to the lot and the one
    // inside prot to the note, so 104 outside may hold 301 inside. A receipt group is added just
    // for 103, the answer of asynchronous sending, where prot is passed empty.
    static std::string RetEnvi(const std::string& cStat, const std::string& xMotivo, const std::string& prot) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>" + cStat + "</cStat><xMotivo>" +
               xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto>" +
               (cStat == "103" ? "<infRec><nRec>{recibo}</nRec><tMed>1</tMed></infRec>" : "") + prot +
               "</retEnviNFe>";
    }
    // The key the issuing will give the invoice is known only after it; the twin takes it from the lot.
    std::string Envio(const std::string& modelo) {
        // Chave() may write a scenario of its own while this text is built. That does no harm in
        // Cenario(Envio(...)), because the argument is complete before the outer call writes the
        // file.
        return "[assina]\ncopia={2}>{3}\n[envia]\nrecibo=351000000000123\nprotocolo=135240000000777\n"
               "chave=" + Chave() + "\nescreve={4}<" + modelo + "\n";
    }
    // The key of the invoice as the builder makes it (the builder keeps a stored key).
    std::string Chave() {
        // The first call builds the invoice once under a scenario that just signs, and keeps the
        // first key returned; later calls answer from chave_. Because that first call replaces the
        // current scenario, it has to come before the test sets its own. If the build gives no key
        // the result is empty and the next call tries again.
        if (chave_.empty()) {
            std::vector<std::string> c, s, n;
            Cenario("[assina]\ncopia={2}>{3}\n");
            std::string erro;
            G::GerarXMLNFe(*cn, "01", erro, true, false, c, s, n, "S", "01", "00001234", "1");
            EXPECT_EQ(erro, "");
            chave_ = c.empty() ? std::string() : c[0];
        }
        return chave_;
    }
    std::string Coluna(const std::string& tabela, const std::string& coluna) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM " + tabela + " WHERE CODEMPRESA = '01'" +
                 (tabela == "PARANFE" ? std::string() : " AND NUMNF = '00001234'"));
        q.Open();
        return q.Eof() ? "<none>" : plat::Trim(q.FieldByName("V").AsString());
    }
    std::string Jornal() { return plat::FileExists(exe / "jornal.jsonl") ? plat::ReadFileBytes(exe / "jornal.jsonl") : ""; }
    std::vector<std::string> Caixas() {
        std::vector<std::string> t;
        for (const auto& m : caixas->shown) t.push_back(m.title + ": " + m.text);
        return t;
    }

private:
    std::string chave_;
};

// The whole good path: lot 104 with protocol 100 leaves status A, marks the DANFE as printed,
// shows one preview of one page and removes the XML and PDF work files from the invoice folder.
TEST_F(EnvioNFe, AuthorisedNoteIsPrintedAndItsWorkFilesGo) {
    Cenario(Envio("ret104.xml"));
    EXPECT_EQ(tela->ProcessarNFe(true, 0, false, 2), "");
    EXPECT_EQ(Coluna("COMPLNFE", "STATUS"), "A");
    EXPECT_EQ(Coluna("COMPLNFE", "IMPDANFE"), "S");
    EXPECT_EQ(tela->FMsgErroDanfe, "");
    ASSERT_EQ(saida->eventos.size(), 1u);
    EXPECT_EQ(saida->eventos[0], "visualiza Nota Fiscal Eletrônica 1");
    EXPECT_FALSE(plat::FileExists((pasta / "DANF00001234.xml").string()));
    EXPECT_FALSE(plat::FileExists((pasta / "NFE_00001234.xml").string()));
    EXPECT_FALSE(plat::FileExists((pasta / "00001234.pdf").string()));
    // The customer has no e-mail: the e-mail routine says so and the run still ends well.
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "E-mail não pode ser enviado pois o campo não foi informado no cadastro do cliente.");
    // Looks for each progress text anywhere in the list, so neither their order nor further texts
    // between them matter.
    const auto& m = tela->mensagens;
    for (const char* t : {"Gerando XML.", "Transmitindo XML.", "Conferindo Protocolo.", "Gerando DANFE."})
        EXPECT_NE(std::find(m.begin(), m.end(), t), m.end()) << t;
}

TEST_F(EnvioNFe, EscDuringGenerationStopsBeforeSending) {
    Cenario(Envio("ret104.xml"));
    tela->escEm = "Gerando XML.";
    EXPECT_EQ(tela->ProcessarNFe(true, 0, false, 1), "Saiu");
    EXPECT_EQ(tela->FStatusEnvio, "T");
    // The journal is not empty at this point, as building the key has already signed once. The
    // quoted name "envia" is what must be missing.
    EXPECT_EQ(Jornal().find("\"envia\""), std::string::npos);
    EXPECT_EQ(Coluna("COMPLNFE", "IMPDANFE"), "");
    // A new first call starts clean: the flag, the status letter and the result.
    Cenario(Envio("ret104.xml"));
    // escEm emptied itself at the first press, so this run is not interrupted. It ends with an
    // empty result only if the ESC flag of the first run has been cleared.
    EXPECT_EQ(tela->ProcessarNFe(false, 0, false, 1), "");
    EXPECT_EQ(tela->FStatusEnvio, "");
    EXPECT_FALSE(tela->EscPressionado());
}

// The lot is processed (104) while the note inside it is denied (301). The run must go by the
// note's code: it returns the text for the clerk, stores 301 in STATUSPROC and prints nothing.
TEST_F(EnvioNFe, RejectionAndDenial) {
    Modelo("ret301.xml", RetEnvi("104", "Lote processado", Prot("301", "Uso Denegado: Irregularidade fiscal do emitente")));
    Cenario(Envio("ret301.xml"));
    EXPECT_EQ(tela->ProcessarNFe(true, 0, false, 1),
              "NF-e denegada, irregularidade fiscal do emitente junto à SEFAZ.\r\nA numeração da nota fiscal não "
              "poderá ser reutilizada.");
    EXPECT_EQ(Coluna("COMPLNFE", "STATUSPROC"), "301");
    EXPECT_TRUE(saida->eventos.empty());
}

TEST_F(EnvioNFe, ClassificationOfTheTransmissionError) {
    const std::string rej = "No envio da Nota Fiscal Eletrônica houve rejeição, avaliar a mensagem abaixo.\r\n";
    // Takes the place of the lookup in MENSAGENSNFE, so the order of the rules is tested without
    // rows in that table.
    auto amigavel = [](const std::string& t) { return t.find("amigavel") != std::string::npos; };
    struct Caso {
        std::string erro;
        // The number of the rule that must apply. Similar texts fall under different rules: "225 -
        // Rejeicao: ..." starts with the code and is cut down to its reason (3), while "Status:
        // 225 - ..." is kept whole (4).
        int regra;
        std::string mensagem;
    } casos[] = {
        {"Falha de comunicação com a internet.", 1, ""},
        {"-Rejeicao-X", 2, "X"},
        {"225 - Rejeicao: Falha no Schema", 3, "Falha no Schema"},
        {"Status: 225 - Rejeicao: Falha", 4, "Status: 225 - Rejeicao: Falha"},
        {"texto amigavel", 5, "texto amigavel"},
        {"Uso Denegado: 301", 6, ""},
        {"A operação foi cancelada pelo usuário.", 7, ""},
        {"Arquivo de retorno x não encontrado no diretório.", 8, ""},
        // The answer refused by the program (about another note, without its protocol): the
        // authority rejected nothing, and the clerk reads the reason as it is.
        {"-Rejeicao-O protocolo 135260000000001 da resposta da SEFAZ já pertence a outra nota, não à chave 3526: nada "
         "foi gravado.",
         9, "O protocolo 135260000000001 da resposta da SEFAZ já pertence a outra nota, não à chave 3526: nada foi gravado."},
    };
    for (const Caso& c : casos) {
        std::string m;
        EXPECT_EQ(ClassificaErroTransmissao(c.erro, amigavel, m), c.regra) << c.erro;
        EXPECT_EQ(m, c.mensagem) << c.erro;
    }
    // The friendly texts of MENSAGENSNFE: found inside the text; empty and null ones never match.
    EXPECT_FALSE(tela->ExisteMensagemAmigavel("qualquer"));
    Exec("INSERT INTO MENSAGENSNFE (ID, CODIGO, MENSAGEMAMIGAVEL) VALUES (1, '1', '')");
    Exec("INSERT INTO MENSAGENSNFE (ID, CODIGO, MENSAGEMAMIGAVEL) VALUES (2, '2', NULL)");
    EXPECT_FALSE(tela->ExisteMensagemAmigavel("qualquer"));
    Exec("INSERT INTO MENSAGENSNFE (ID, CODIGO, MENSAGEMAMIGAVEL) VALUES (3, '3', 'CNPJ do destinatario')");
    EXPECT_TRUE(tela->ExisteMensagemAmigavel("Rejeicao 208: CNPJ do destinatario invalido"));
}

// The machine is online and the status service answers 107, but the lot gets no answer and the
// query says that the note is unknown (217). The run then turns contingency on in PARANFE, marks
// the invoice as substituted and returns without printing.
TEST_F(EnvioNFe, CommunicationFailureWhileOnlineSwitchesToContingency) {
    const std::string stat =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>107</cStat><xMotivo>Servico</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2024-01-10T10:00:00-03:00</dhRecbto></retConsStatServ>";
    Modelo("stat.xml", stat);
    Modelo("sit217.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf."
                         "br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>217</cStat><xMotivo>"
                         "Rejeicao: NF-e nao consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF></retConsSitNFe>");
    // Called before the scenario below is written, since building the key writes one of its own.
    const std::string chave = Chave();
    // The lot goes out but no answer comes back.
    Cenario("[assina]\ncopia={2}>{3}\n[envia]\nsaida=sem resposta\n[status]\nescreve={4}<stat.xml\n"
            "[consultanota]\nescreve={4}<sit217.xml\n");
    EXPECT_EQ(tela->ProcessarNFe(true, 0, false, 1), "Contigencia");
    EXPECT_EQ(Coluna("PARANFE", "CONTINGENCIA"), "S");
    EXPECT_EQ(Coluna("COMPLNFE", "STATUS"), "S");
    EXPECT_EQ(Coluna("COMPLNFE", "NFSUBSTITUIDASVC"), "1");
    EXPECT_EQ(Coluna("NFSAIDC", "CODPEDIDO"), "");
    const std::string jornal = Jornal();
    EXPECT_NE(jornal.find("TesteAssinaturaA3"), std::string::npos) << jornal;
    EXPECT_TRUE(saida->eventos.empty());
    EXPECT_FALSE(chave.empty());
}

// Asynchronous sending in three answers: receipt 103, then the lot result with protocol 100, then
// the query of the note, which CONSULTARNFE = 'S' asks for. Although the protocol authorises the
// note, the 999 of the last step makes the run end as inconsistent, with a box for the clerk and
// no DANFE.
TEST_F(EnvioNFe, QueryAnswering999ShowsTheManualQueryBox) {
    Exec("UPDATE PARANFE SET USAENVIOSINCRONO = 0, CONSULTARNFE = 'S'");
    Modelo("sit999.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf."
                         "br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>999</cStat><xMotivo>"
                         "Erro nao catalogado</xMotivo><cUF>35</cUF></retConsSitNFe>");
    Modelo("ret103.xml", RetEnvi("103", "Lote recebido com sucesso", ""));
    Modelo("cons104.xml",
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>{recibo}</nRec><cStat>104</cStat><xMotivo>"
           "Lote processado</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto>" +
               Prot("100", "Autorizado o uso da NF-e") + "</retConsReciNFe>");
    const std::string chave = Chave();
    Cenario("[assina]\ncopia={2}>{3}\n[envia]\nchave=" + chave + "\nrecibo=351000000000123\nprotocolo=135240000000777\n"
            "escreve={4}<ret103.xml\n[resultado]\nchave=" + chave + "\nrecibo=351000000000123\nprotocolo="
            "135240000000777\nescreve={4}<cons104.xml\n[consultanota]\nchave=" + chave + "\nescreve={4}<sit999.xml\n");
    EXPECT_EQ(tela->ProcessarNFe(true, 0, false, 1), "Inconsistencia");
    ASSERT_FALSE(caixas->shown.empty());
    EXPECT_EQ(caixas->shown.back().title, "Atenção.");
    EXPECT_EQ(caixas->shown.back().text,
              "Não foi possível consultar a NF-e na SEFAZ. \rRealize a consulta manualmente através da rotina "
              "\"Nf-e/Pesquisa Status\" ou no portal da SEFAZ utilizando a chave de acesso.");
    EXPECT_TRUE(saida->eventos.empty());
}

TEST_F(EnvioNFe, EscKeyAndTheCloseLabel) {
    // True means that the key was swallowed. Enter is swallowed too but does not mark the run; a
    // letter passes through.
    EXPECT_TRUE(tela->FormKeyDown(TEnvioNFe::kTeclaEnter));
    EXPECT_FALSE(tela->FormKeyDown('A'));
    EXPECT_TRUE(tela->FormKeyDown(TEnvioNFe::kTeclaEsc));
    EXPECT_TRUE(tela->EscPressionado());
    EXPECT_EQ(tela->LblFecharCaption(), "Encerrando...");
    // Without the label ESC does nothing.
    EnvioGravado semEsc;
    // Set before FormCreate, which then leaves the close label hidden. ESC is still swallowed in
    // that state, but the run is not marked.
    semEsc.FTextoSemEsc = "x";
    semEsc.FormCreate();
    EXPECT_FALSE(semEsc.LblFecharVisivel());
    EXPECT_TRUE(semEsc.FormKeyDown(TEnvioNFe::kTeclaEsc));
    EXPECT_FALSE(semEsc.EscPressionado());
}

// A number without an invoice makes the reprint return false and puts the reason in FMsgErroDanfe,
// with the number as it was set, leading zeros included.
TEST_F(EnvioNFe, ReprintOfAMissingNote) {
    tela->SetNumNF("00009999");
    EXPECT_FALSE(tela->ImprimirDanfe(false, true, false, 1));
    EXPECT_EQ(tela->FMsgErroDanfe, "Nota Fiscal 00009999 não encontrada na base de dados para geração do DANFE.");
}

} // namespace
