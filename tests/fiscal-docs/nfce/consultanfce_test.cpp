// The query of an NFC-e by its access key and the recording of an authorisation it confirms.
#include "transmissao.h"

#include "nfe/sending/atualizarnfe.h"

namespace {

// Note 123 of series 1 of the fixture branch.
const std::string kChaveNFCe = "35260312345678000195650010000001231000000019";

class Consulta : public TransmissaoNFCe {
protected:
    void SetUp() override {
        TransmissaoNFCe::SetUp();
        // The signer beside the program, as an emission leaves it.
        TAtualizarNFe(*cn, "01").AtualizarArquivos();
        // The row holds the series as '01' while the calls below pass "1", and the tests still
        // expect this row to change.
        Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES ('01', "
             "'00000123', '01', 'E', '" + kChaveNFCe + "', '<NFe>assinada</NFe>')");
    }
    std::string status, protocolo, dataHora, mensagem, cStat;
    void Consultar() {
        // Clearing all five results first keeps an answer left by an earlier query from satisfying
        // a check after this one.
        status = protocolo = dataHora = mensagem = cStat = "";
        NC::FConsultaNota(*cn, kChaveNFCe, status, config, "01", protocolo, dataHora, mensagem, cStat);
    }
};

TEST_F(Consulta, UnknownNoteIsAnAnswerToo) {
    Consultar();
    EXPECT_EQ(status, "Concluído.");
    EXPECT_EQ(cStat, "217");
    EXPECT_NE(mensagem, "");
    EXPECT_EQ(protocolo, "");
    // ASSERT stops the test here, because the next line indexes the first request.
    ASSERT_EQ(Pedidos("consSitNFe"), 1);
    EXPECT_NE(servidor_->Pedidos()[0].mensagem.find("<chNFe>" + kChaveNFCe + "</chNFe>"), std::string::npos);
    EXPECT_EQ(Coluna("CONTACONSULTA"), "1");
    // The request file is gone; the answer stays for the caller.
    for (const auto& f : fs::directory_iterator(pasta)) EXPECT_NE(f.path().filename().string().rfind("Consulta", 0), 0u);
    EXPECT_TRUE(fs::exists(pasta / ("RetConsulta" + kChaveNFCe + ".xml")));
}

TEST_F(Consulta, FifthQueryInTheHourIsRefused) {
    // With the clock at 10:30 the window opened at 10:00 still runs. The first query takes the
    // count from 4 to 5 and goes out; the next one is refused until 10:00 plus one hour, 11:00:00.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 10, 10, 30, 0, 0));
    Exec("UPDATE COMPLNFCE SET DATAHORACONSULTA = '2026-03-10 10:00:00', CONTACONSULTA = 4");
    Consultar();
    EXPECT_EQ(status, "Concluído.");
    EXPECT_EQ(Coluna("CONTACONSULTA"), "5");
    Consultar();
    EXPECT_EQ(status.rfind("A consulta para validar se esta nota já se encontra no banco de dados da SEFAZ ficará "
                           "temporariamente paralisada até 10/03/2026 11:00:00 pois foi identificado um número excessivo",
                           0),
              0u)
        << status;
    // One request for two calls shows that the refusal comes before anything is sent.
    EXPECT_EQ(Pedidos("consSitNFe"), 1);
}

TEST_F(Consulta, AuthorisationOutOfTimeRecordedByBothRoutes) {
    sefazstandin::Comportamento b;
    b.consultaPorChave[kChaveNFCe] = "150";
    servidor_->Define(b);
    // This route queries and records in a single call, so it also removes the answer file.
    // FConsultaNota leaves that file in place.
    EXPECT_TRUE(NC::FConsultaAutorizacao(*cn, "01", config, kChaveNFCe, "1", "00000123"));
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSPROC"), "150");
    EXPECT_EQ(Coluna("PROTOCOLO"), servidor_->Protocolo(kChaveNFCe));
    EXPECT_FALSE(fs::exists(pasta / ("RetConsulta" + kChaveNFCe + ".xml")));

    // The window's route: the nfeProc is written only over an empty one or one with an empty tpAmb.
    struct Caso {
        const char* guardado;
        bool substitui;
    };
    for (const Caso& c : {Caso{"", true}, Caso{"<nfeProc><tpAmb></tpAmb></nfeProc>", true},
                          Caso{"<nfeProc><tpAmb>2</tpAmb></nfeProc>", false}}) {
        SCOPED_TRACE(c.guardado);
        // Putting the row back to 'E' with no STATUSPROC makes each pass prove its own update.
        Exec(std::string("UPDATE COMPLNFCE SET STATUS = 'E', STATUSPROC = NULL, PROTNFEASSINADAXML = '") + c.guardado + "'");
        // FAtualizaStatusConsulta is given the note and its key but no answer, so the query has to
        // run before it.
        Consultar();
        ASSERT_EQ(cStat, "150");
        NC::FAtualizaStatusConsulta("01", "00000123", *cn, kChaveNFCe, "1");
        EXPECT_EQ(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("STATUSPROC"), "150");
        const std::string proc = Coluna("PROTNFEASSINADAXML");
        if (c.substitui) {
            EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal."
                                 "inf.br/nfe\" versao=\"4.00\"><NFe>assinada</NFe><protNFe",
                                 0),
                      0u)
                << proc;
            EXPECT_NE(proc.find("<cStat>150</cStat>"), std::string::npos);
            EXPECT_EQ(proc.substr(proc.size() - 20), "</protNFe></nfeProc>");
        } else {
            // A document whose tpAmb is filled stays exactly as stored, although the status
            // columns checked above were still updated.
            EXPECT_EQ(proc, c.guardado);
        }
    }
}

TEST_F(Consulta, AnswerThatDoesNotConfirmRaisesAndWritesNothing) {
    Consultar();
    ASSERT_EQ(cStat, "217");
    // No behaviour was defined for this key, so the answer is 217. This route reports that by
    // throwing, while FConsultaAutorizacao below returns false, as it also does for a blank key.
    EXPECT_THROW(NC::FAtualizaStatusConsulta("01", "00000123", *cn, kChaveNFCe, "1"), ESefaz);
    EXPECT_EQ(Coluna("STATUS"), "E");
    EXPECT_FALSE(NC::FConsultaAutorizacao(*cn, "01", config, kChaveNFCe, "1", "00000123"));
    EXPECT_FALSE(NC::FConsultaAutorizacao(*cn, "01", config, "  ", "1", "00000123"));
    EXPECT_EQ(Coluna("STATUS"), "E");
}

TEST_F(Consulta, ContingencyFallback) {
    // Starting from "x" proves that the call empties the text and does not merely leave it alone.
    std::string s = "x";
    NC::FHabilitaContingencia(*cn, "01", s, config, {"1"}, {"00000123"});
    EXPECT_EQ(s, "");
    EXPECT_EQ(Coluna("ULTIMORETORNOSEFAZ"), "SEM COMUNICAÇÃO COM A SEFAZ");
    config.EmContingencia = true;
    NC::FHabilitaContingencia(*cn, "01", s, config, {"1"}, {"00000123"});
    EXPECT_EQ(s, "CONTINGENCIA");
}

} // namespace
