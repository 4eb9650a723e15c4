// The NFC-e transmission and the reading of its result, with the real signer and the authority's
// stand-in answering by access key.
#include "transmissao.h"

#include "fiscal-docs/nfce/consumoindevido.h"

namespace {

using Transmissao = TransmissaoNFCe;

TEST_F(Transmissao, SynchronousAuthorisationRecordsProtocolAndDistributionDocument) {
    Gerar();
    ASSERT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSPROC"), "100");
    EXPECT_EQ(Coluna("PROTOCOLO"), servidor_->Protocolo(chaves[0]));
    EXPECT_NE(Coluna("PROTOCOLO"), "");
    EXPECT_NE(Coluna("DATAHORAPROTOCOLO"), "");
    const std::string proc = Coluna("PROTNFEASSINADAXML");
    EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                         "versao=\"4.00\">\r\n",
                         0),
              0u)
        << proc.substr(0, 200);
    EXPECT_NE(proc.find("</NFe><protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infProt>"),
              std::string::npos);
    EXPECT_NE(proc.find("<chNFe>" + chaves[0] + "</chNFe>"), std::string::npos);
    EXPECT_EQ(proc.substr(proc.size() - 12), "\r\n</nfeProc>");
    // One synchronous batch went out with the client certificate, its signature intact.
    const auto pedidos = servidor_->Pedidos();
    ASSERT_EQ(Pedidos("enviNFe"), 1);
    EXPECT_TRUE(pedidos[0].assinaturaValida) << pedidos[0].erroAssinatura;
    EXPECT_NE(pedidos[0].mensagem.find("<indSinc>1</indSinc>"), std::string::npos);
    EXPECT_EQ(Pedidos("consSitNFe"), 0);
}

// The protocol's code decides the row and the error the transmission answers.
TEST_F(Transmissao, ProtocolCodesOfTheSynchronousAnswer) {
    struct Caso {
        const char* cStat;
        const char* status;
        bool semErro;
        int rejeicoes;
    };
    // An authorisation out of time (150) is an authorisation: no rejection of the note.
    for (const Caso& c : {Caso{"150", "A", true, 0}, Caso{"301", "D", false, 1}, Caso{"539", "R", false, 1},
                          Caso{"302", "R", false, 1}}) {
        SCOPED_TRACE(c.cStat);
        Exec("DELETE FROM REJEICOESEMISSAO");
        Exec("DELETE FROM COMPLNFCE");
        // Each case issues note 123 anew: an authority that authorised it once refuses it again.
        servidor_->Reinicia();
        Gerar();
        sefazstandin::Comportamento b;
        b.cStatPorChave[chaves[0]] = c.cStat;
        servidor_->Define(b);
        const std::string erro = Transmitir();
        EXPECT_EQ(Coluna("STATUS"), c.status);
        EXPECT_EQ(Coluna("STATUSPROC"), c.cStat);
        EXPECT_EQ(erro.empty(), c.semErro) << erro;
        if (!c.semErro) {
            EXPECT_NE(erro.find(std::string("Status: ") + c.cStat), std::string::npos) << erro;
            const std::string ultimo = Coluna("ULTIMORETORNOSEFAZ");
            EXPECT_LE(ultimo.size(), 100u);
            EXPECT_EQ(ultimo, erro.substr(0, 100));
        }
        // Any other synchronous code is counted as a rejection of the note.
        EXPECT_EQ(Conta("SELECT COUNT(*) AS N FROM REJEICOESEMISSAO WHERE STATUS = " + std::string(c.cStat) +
                        " AND NUMERO_DFE = '00000123' AND SERIE_DFE = '1' AND CODEMPRESA = '01'"),
                  c.rejeicoes);
    }
}

TEST_F(Transmissao, DeniedNoteKeepsItsProtocolWithoutTheProtocolGroup) {
    Gerar();
    sefazstandin::Comportamento b;
    b.cStatPorChave[chaves[0]] = "301";
    servidor_->Define(b);
    Transmitir();
    EXPECT_EQ(Coluna("STATUS"), "D");
    EXPECT_NE(Coluna("PROTOCOLO"), "");
    const std::string proc = Coluna("PROTNFEASSINADAXML");
    EXPECT_NE(proc.find("</NFe>---\r\n</nfeProc>"), std::string::npos) << proc.substr(proc.size() - 60);
}

TEST_F(Transmissao, AsynchronousBatchStillInProcessingAndLaterProcessed) {
    Exec("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'N'");
    config.EnvioSincrono = false;
    Gerar();
    sefazstandin::Comportamento b;
    b.processando = 100;
    servidor_->Define(b);
    EXPECT_EQ(Transmitir(), "Lote em processamento");
    // Still in processing at the fifteenth poll of sixteen: the answer stands.
    EXPECT_EQ(Pedidos("consReciNFe"), 15);
    EXPECT_EQ(Coluna("STATUS"), "E");
    // The doubtful outcome was checked by key once.
    EXPECT_EQ(Pedidos("consSitNFe"), 1);

    // Processed on the third poll (note 123 issued anew to an authority that has not seen it).
    Exec("DELETE FROM COMPLNFCE");
    servidor_->Reinicia();
    Gerar();
    b.processando = 2;
    servidor_->Define(b);
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Pedidos("consReciNFe"), 3);
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("<cStat>100</cStat>"), std::string::npos);
}

// The lot result comes back unreadable (a page that is no XML): it is not asked for again and
// again, and the clerk is told what came, as the synchronous sending tells it, not that nothing came.
TEST_F(Transmissao, AnUnreadableLotResultIsNamedAndNotAskedAgain) {
    Exec("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'N'");
    config.EnvioSincrono = false;
    Gerar();
    sefazstandin::Comportamento b;
    b.alteraEnvelope = [](const std::string& raiz, const std::string& envelope) {
        return raiz == "consReciNFe" || raiz == "consSitNFe" ? std::string("<html><body>Portal de acesso")
                                                             : envelope;
    };
    servidor_->Define(b);
    EXPECT_EQ(Transmitir(), "Resposta do serviço não é um XML válido.");
    EXPECT_EQ(Pedidos("consReciNFe"), 1);
    EXPECT_EQ(Coluna("STATUS"), "E");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");

    // The query by key that follows, answered, records the authorisation the authority holds.
    Exec("DELETE FROM COMPLNFCE");
    servidor_->Reinicia();
    Gerar();
    b.alteraEnvelope = [](const std::string& raiz, const std::string& envelope) {
        return raiz == "consReciNFe" ? std::string("<html><body>Portal de acesso") : envelope;
    };
    servidor_->Define(b);
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Pedidos("consReciNFe"), 1);
    EXPECT_EQ(Coluna("STATUS"), "A");
}

// A sale paid partly in cash (with change) and partly by card goes out with a payment group the
// authority's checks take, schema included; the same number issued again under another key is
// refused as the authority refuses a second authorisation.
TEST_F(Transmissao, MixedPaymentNoteIsAuthorisedOnceForItsNumber) {
    Exec("UPDATE ENCEFAT SET VLRDINHEIRO = 30, VLRTROCO = 10, VLRCARTAO = 22");
    Exec("INSERT INTO CARTCON (CODIGO, TIPO, MODELOCARTAO, TIPOBANDEIRA, TIPOCONVENIO) VALUES ('CC', '1', 1, '01', 0)");
    Exec("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR, CODAUTORIZACAO) VALUES ('01', "
         "'56', '1000123', 'CC', 22, 'AUT7')");
    Gerar();
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    bool lote = false;
    for (const auto& p : servidor_->Pedidos())
        if (p.raiz == "enviNFe") {
            lote = true;
            EXPECT_EQ(p.erroSchema, "");
            EXPECT_TRUE(p.assinaturaValida) << p.erroAssinatura;
        }
    EXPECT_TRUE(lote);

    Exec("DELETE FROM COMPLNFCE");
    Gerar();
    const std::string erro = Transmitir();
    EXPECT_NE(erro.find("Status: 539"), std::string::npos) << erro;
    EXPECT_EQ(Coluna("STATUS"), "R");
}

TEST_F(Transmissao, RejectedItemIsNamed) {
    Gerar();
    sefazstandin::Comportamento b;
    b.cStatPorChave[chaves[0]] = "778";
    b.xMotivoProtocolo = U("Rejeição: Informado NCM inexistente [nItem:2]");
    servidor_->Define(b);
    const std::string erro = Transmitir();
    EXPECT_EQ(erro.find("[nItem"), std::string::npos) << erro;
    EXPECT_EQ(erro.substr(erro.size() - std::string(".\r\nItem: P2 - PORCA SEXTAVADA").size()),
              ".\r\nItem: P2 - PORCA SEXTAVADA")
        << erro;
    EXPECT_EQ(Coluna("STATUS"), "R");
    // A rejected note has no protocol moment: empty, never 30/12/1899.
    EXPECT_EQ(Coluna("DATAHORAPROTOCOLO"), "");
    // The copy written to find the item is gone.
    EXPECT_FALSE(fs::exists(pasta / "NFE_ASSINADA00000123_1.XML"));
}

TEST_F(Transmissao, GtinRejectionSwitchesSendingWithoutGtinOnce) {
    Gerar();
    sefazstandin::Comportamento b;
    b.cStatPorChave[chaves[0]] = "883";
    b.xMotivoProtocolo = U("Rejeição: GTIN (cEAN) sem informação");
    servidor_->Define(b);
    const std::string primeiro = Transmitir();
    EXPECT_EQ(primeiro.substr(primeiro.size() - 28), "\rTente transmitir novamente.") << primeiro;
    EXPECT_EQ(Conta("SELECT CAMPOINTEGER AS N FROM PARADIVEMP WHERE ID_CODEMPRESA = '01' AND "
                    "ID_DESCRICAO = 'ENVIARSEMGTIN'"),
              1);
    Exec("DELETE FROM COMPLNFCE");
    Gerar();
    b.cStatPorChave.clear();
    b.cStatPorChave[chaves[0]] = "883";
    servidor_->Define(b);
    const std::string segundo = Transmitir();
    EXPECT_NE(segundo.find("GTIN (cEAN) sem informação"), std::string::npos) << segundo;
    EXPECT_EQ(segundo.find("Tente transmitir novamente."), std::string::npos) << segundo;
}

TEST_F(Transmissao, OfflineOutsideContingency) {
    Gerar();
    online->online = false;
    EXPECT_EQ(Transmitir(), "Falha de comunicação com a internet.");
    EXPECT_EQ(online->calls, 4 + 1);  // the builder's probe, then four tests
    EXPECT_EQ(Coluna("ULTIMORETORNOSEFAZ"), "SEM COMUNICAÇÃO COM A SEFAZ");
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Pedidos("enviNFe"), 0);
}

TEST_F(Transmissao, ServiceUnavailableIsContingencyAfterTwoQueries) {
    Gerar();
    sefazstandin::Comportamento b;
    b.cStatEnvio = "108";
    servidor_->Define(b);
    EXPECT_EQ(Transmitir(), "CONTINGENCIA");
    EXPECT_EQ(Pedidos("consSitNFe"), 2);
    EXPECT_EQ(Coluna("ULTIMORETORNOSEFAZ"), "CONTINGENCIA");
    // The note the authority turns out to know is recorded from the query and the error cleared.
    b.consultaPorChave[chaves[0]] = "100";
    servidor_->Define(b);
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("STATUSPROC"), "100");
}

TEST_F(Transmissao, RefusalsBeforeAnythingIsSent) {
    Gerar();
    FalhaAssinaturaA3 = true;
    EXPECT_EQ(Transmitir(), "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.");
    FalhaAssinaturaA3 = false;
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0));
    Exec("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2026-03-10 12:30:00'");
    EXPECT_EQ(Transmitir(), "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até "
                            "10/03/2026 12:30:00.\rPor favor, aguarde este prazo para tentar novamente.");
    Exec("DELETE FROM PARANFCEWS WHERE TIPOWS = '2'");
    Exec("UPDATE PARANFCE SET CONSUMO_INDEVIDO = NULL");
    EXPECT_EQ(Transmitir(), "A URL para envio do lote para SEFAZ não foi cadastrada.");
    EXPECT_EQ(Pedidos("enviNFe"), 0);
}

} // namespace

namespace {

// An authorisation goes on the distribution queue and keeps the authority's message to the
// taxpayer; a note the queue refuses is still recorded.
TEST_F(TransmissaoNFCe, ProtocolRecordQueuesTheNoteAndKeepsTheMessage) {
    const std::string chave = "35260312345678000195650100000004561000000010";
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES ('01', "
         "'00000456', '10', 'E', '" + chave + "', '<NFe>x</NFe>')");
    NC::TCamposRetorno c;
    c.chNFe = chave;
    c.cStat = "100";
    c.xMotivo = "Autorizado o uso da NF-e";
    c.nProt = "135260000000001";
    c.dhRecbto = "2026-03-10T10:00:00-03:00";
    c.cMsg = "200";
    c.xMsg = "Mensagem ao contribuinte";
    std::string status;
    NC::FGravaProtocoloSincNFCE(*cn, c, status, "01", {chave}, {"10"}, {"00000456"});
    EXPECT_EQ(status, "Processado");
    plat::db::Query q(*cn);
    q.SetSQL("SELECT STATUS, SINCEMISSAO, CODMENSAGEMSEFAZ, MENSAGEMSEFAZ, PROTNFEASSINADAXML, DATAHORAPROTOCOLO "
             "FROM COMPLNFCE WHERE NUMNFCE = '00000456'");
    q.Open();
    EXPECT_EQ(q.FieldByName("STATUS").AsString(), "A");
    EXPECT_EQ(q.FieldByName("SINCEMISSAO").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("CODMENSAGEMSEFAZ").AsString(), "200");
    EXPECT_EQ(q.FieldByName("MENSAGEMSEFAZ").AsString(), "Mensagem ao contribuinte");
    EXPECT_EQ(q.FieldByName("DATAHORAPROTOCOLO").AsDateTime(), plat::EncodeDateTime(2026, 3, 10, 10, 0, 0, 0));
    const std::string proc = q.FieldByName("PROTNFEASSINADAXML").AsString();
    EXPECT_NE(proc.find("<NFe>x</NFe><protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infProt><tpAmb>"
                        "</tpAmb><verAplic>SEF</verAplic><chNFe>" + chave + "</chNFe>"),
              std::string::npos)
        << proc;
    q.Close();
    // Series 1 is not one the queue takes: the authorisation stands.
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '00000123', '01', "
         "'E', '" + chave + "')");
    NC::FGravaProtocoloSincNFCE(*cn, c, status, "01", {chave}, {"1"}, {"00000123"});
    EXPECT_EQ(Coluna("STATUS"), "A");
}

// Without a message to the taxpayer the processed file carries no empty cMsg/xMsg, and without a
// configured version it takes the note's: both are what the schema of a stored nfeProc demands.
TEST_F(TransmissaoNFCe, ProcessedFileWithoutMessageOrConfiguredVersionStaysInTheSchema) {
    const std::string chave = "35260312345678000195650100000004561000000010";
    Exec("UPDATE PARANFCE SET VERSAOPROCDISTXML = NULL");
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES ('01', "
         "'00000456', '10', 'E', '" + chave + "', '<NFe><infNFe versao=\"4.00\" Id=\"NFe" + chave + "\"/></NFe>')");
    NC::TCamposRetorno c;
    c.chNFe = chave;
    c.cStat = "100";
    c.xMotivo = "Autorizado o uso da NF-e";
    c.nProt = "135260000000001";
    c.dhRecbto = "2026-03-10T10:00:00-03:00";
    std::string status;
    NC::FGravaProtocoloSincNFCE(*cn, c, status, "01", {chave}, {"10"}, {"00000456"});
    plat::db::Query q(*cn);
    q.SetSQL("SELECT PROTNFEASSINADAXML FROM COMPLNFCE WHERE NUMNFCE = '00000456'");
    q.Open();
    const std::string proc = q.FieldByName("PROTNFEASSINADAXML").AsString();
    q.Close();
    EXPECT_NE(proc.find("<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"), std::string::npos) << proc;
    EXPECT_EQ(proc.find("<cMsg"), std::string::npos) << proc;
    EXPECT_EQ(proc.find("<xMsg"), std::string::npos) << proc;
    EXPECT_EQ(proc.find("versao=\"\""), std::string::npos) << proc;
}

// A synchronous answer carrying batch 100 "Autorizado o uso da NF-e" counts as a processed batch;
// a 302 protocol is a rejection.
TEST_F(TransmissaoNFCe, SynchronousAnswerReading) {
    const std::string chave = "35260312345678000195650010000001231000000019";
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO) VALUES ('01', '00000123', '01', "
         "'E', '" + chave + "')");
    const std::string arquivo = (pasta / "RetEnvio00000123_01.xml").string();
    auto resposta = [&](const std::string& cStatLote, const std::string& motivoLote, const std::string& cStat) {
        std::ofstream(arquivo) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal."
                                  "inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>" << cStatLote
                               << "</cStat><xMotivo>" << plat::Cp1252ToUtf8(motivoLote) << "</xMotivo><protNFe versao=\"4.00\"><infProt>"
                               << "<chNFe>" << chave << "</chNFe><dhRecbto>2026-03-10T10:00:00-03:00</dhRecbto>"
                               << "<nProt>1</nProt><cStat>" << cStat << "</cStat><xMotivo>Motivo " << cStat
                               << "</xMotivo></infProt></protNFe></retEnviNFe>";
    };
    std::string erro;
    resposta("100", "Autorizado o uso da NF-e", "100");
    NC::FTrataRetornoSincronoNFCe(*cn, "01", erro, "", {chave}, {"1"}, {"00000123"}, arquivo);
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    resposta("104", "Lote processado", "302");
    NC::FTrataRetornoSincronoNFCe(*cn, "01", erro, "", {chave}, {"1"}, {"00000123"}, arquivo);
    EXPECT_EQ(erro, "-Rejeicao- Status: 302 - Motivo 302");
    EXPECT_EQ(Coluna("STATUS"), "R");
    EXPECT_EQ(Coluna("STATUSPROC"), "302");
    resposta("225", "Rejeição: Falha no Schema", "");
    NC::FTrataRetornoSincronoNFCe(*cn, "01", erro, "", {chave}, {"1"}, {"00000123"}, arquivo);
    EXPECT_EQ(erro, "-Rejeicao-Rejeição: Falha no Schema");
}

} // namespace
