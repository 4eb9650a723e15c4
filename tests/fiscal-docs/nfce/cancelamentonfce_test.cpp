// Cancellation of an authorised NFC-e through the real signer and the authority's stand-in.
#include "nfe/sending/assinador.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "transmissao.h"

namespace {

// The text between the first <tag> and the first </tag> after it ("" when either is missing): how
// these tests look into a file they expect in the authority's own form.
std::string ConteudoTag(const std::string& texto, const std::string& tag) {
    const std::string abre = "<" + tag + ">", fecha = "</" + tag + ">";
    const auto a = texto.find(abre);
    const auto f = a == std::string::npos ? a : texto.find(fecha, a);
    return f == std::string::npos ? std::string() : texto.substr(a + abre.size(), f - a - abre.size());
}

class CancelamentoNFCe : public TransmissaoNFCe {
protected:
    std::string Cancelar(const std::string& justificativa) {
        std::string erro;
        NC::CancelarNFCe(*cn, "01", erro, config, justificativa, "1", "00000123");
        return erro;
    }
    void RecusadoCom(const std::string& cStat) {
        const std::string erro = Cancelar("Justificativa longa o bastante");
        EXPECT_NE(erro.find(cStat), std::string::npos) << erro;
        EXPECT_EQ(Pedidos("envEvento"), 1);
        EXPECT_EQ(Coluna("CANCELASSINADAXML"), "");
    }
    void Autorizar() {
        Gerar();
        ASSERT_EQ(Transmitir(), "");
        ASSERT_EQ(Coluna("STATUS"), "A");
        servidor_->LimpaPedidos();
    }
    // The text of the one file of the folder whose name begins so ("" when none).
    std::string Arquivo(const std::string& inicio) {
        std::string texto;
        int achados = 0;
        for (const auto& f : fs::directory_iterator(pasta))
            if (f.path().filename().string().rfind(inicio, 0) == 0 && f.path().extension() == ".xml") {
                texto = plat::ReadFileBytes(f.path().string());
                ++achados;
            }
        EXPECT_LE(achados, 1) << inicio;
        return texto;
    }
    // An event of the issuer about a key, made by hand, signed by the signer and sent to the
    // authority as the engine sends its cancellation; the authority's answer.
    std::string EnviaEvento(const std::string& tipo, const std::string& chave, const std::string& detalhe) {
        const std::string evento = (pasta / ("Evento" + tipo + ".xml")).string();
        const std::string retorno = (pasta / ("RetEvento" + tipo + ".xml")).string();
        std::ofstream(evento) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento xmlns=\"http://www.portalfiscal.inf.br/"
                                 "nfe\" versao=\"1.00\"><idLote>1</idLote><evento versao=\"1.00\"><infEvento Id=\"ID"
                              << tipo << chave << "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>12345678000195</CNPJ><chNFe>"
                              << chave << "</chNFe><dhEvento>" << NC::FormataDataHoraUTC("SP", *cn, plat::Now())
                              << "</dhEvento><tpEvento>" << tipo << "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00"
                              << "</verEvento>" << detalhe << "</infEvento></evento></envEvento>";
        const std::string programa = assinador::Programa(assinador::kProgramaNFCe);
        NC::PExecutarWs(programa, {"assina", "infEvento", evento, evento}, evento + ".assina", false, true);
        NC::PExecutarWs(programa, {"cartacorrecao", servidor_->Url("/ws/NFeRecepcaoEvento4"), "35;1.00", evento, retorno},
                        retorno, false, true);
        EXPECT_TRUE(NC::FAguardaArqRetorno(retorno, false)) << NC::ErroAssinadorNFCe(retorno);
        return plat::FileExists(retorno) ? plat::ReadFileBytes(retorno) : std::string();
    }
};

TEST(CancelamentoChecks, FieldsOfTheEvent) {
    EXPECT_EQ(NC::ValidaJustificativa(std::string(15, 'x')), "Motivo deve ser maior que 15 e menor que 255.");
    EXPECT_EQ(NC::ValidaJustificativa(std::string(16, 'x')), "");
    EXPECT_EQ(NC::ValidaJustificativa(std::string(255, 'x')), "");
    EXPECT_EQ(NC::ValidaJustificativa(std::string(256, 'x')), "Motivo deve ser maior que 15 e menor que 255.");
    for (const char* s : {"0", "100", "a", ""}) EXPECT_EQ(NC::ValidaSequencial(s), std::string("Seqüencial do evento inválido: ") + s);
    EXPECT_EQ(NC::ValidaSequencial("1"), "");
    EXPECT_EQ(NC::ValidaAmbiente("3"), "Identificação do Ambiente inválida: 3");
    EXPECT_EQ(NC::ValidaChaveAcesso("123"), "Chave de acesso inválida: 123");
    EXPECT_EQ(NC::ValidaOrgao("355"), "Código do órgão de recepção do Evento. Utilizar a Tabela do IBGE, utilizar 90 "
                                      "para identificar o Ambiente Nacional :355");
}

// The authority's pattern for the reason (xJust): no blank at either end, no line break, tab or
// other character it does not take; each is told in Portuguese before anything is signed or sent.
TEST(CancelamentoChecks, TheReasonIsCheckedAgainstTheAuthoritysPattern) {
    const std::string pontas = "O motivo não pode começar nem terminar com espaço.";
    const std::string quebra = "O motivo não pode ter quebra de linha, tabulação nem outro caractere de controle.";
    struct Caso {
        std::string motivo, erro;
    } casos[] = {
        {"Cliente desistiu da compra", ""},
        {"Cliente desistiu da compra ", pontas},
        {"Cliente desistiu da compra   ", pontas},
        {" Cliente desistiu da compra", pontas},
        {"Cliente desistiu\r\nda compra", quebra},
        {"Cliente desistiu\nda compra", quebra},
        {"Cliente desistiu\tda compra", quebra},
        {"Cliente desistiu da compra\n", quebra},
        {"Cliente desistiu “da compra”", "O motivo não pode ter o caractere \"“\", que a SEFAZ não aceita."},
        {"Cliente desistiu - não levou", ""},
        {std::string(14, 'x') + "  ", pontas},
        {std::string(13, 'x') + "  ", "Motivo deve ser maior que 15 e menor que 255."},
    };
    for (const auto& c : casos) EXPECT_EQ(NC::ValidaJustificativa(c.motivo), c.erro) << c.motivo;
}

// What tells a cancelled note: the event registered (in or out of time) or the query's answer.
TEST(CancelamentoChecks, AnswersThatTellACancelledNote) {
    for (const char* cStat : {"135", "155", "101", "151"})
        EXPECT_TRUE(NC::CancelamentoRegistrado(std::string("<retEvento><cStat>") + cStat + "</cStat></retEvento>")) << cStat;
    for (const char* cStat : {"100", "573", "222", ""})
        EXPECT_FALSE(NC::CancelamentoRegistrado(std::string("<retEvento><cStat>") + cStat + "</cStat></retEvento>")) << cStat;
}

TEST_F(CancelamentoNFCe, CancelledAndRecorded) {
    Autorizar();
    // The authorisation lies ahead of the clock: the event goes out one second after it (and the
    // authority's clock is then past it).
    Exec("UPDATE COMPLNFCE SET DATAHORAPROTOCOLO = '2099-01-02 03:04:05'");
    servidor_->DefineRelogio([] { return sefazstandin::Instante("2099-01-02T03:05:00-03:00"); });
    const std::string justificativa = std::string("Cliente desistiu da compra ") + std::string(228, 'x');
    ASSERT_EQ(justificativa.size(), 255u);
    ASSERT_EQ(Cancelar(justificativa), "");
    const auto pedidos = servidor_->Pedidos();
    ASSERT_EQ(Pedidos("envEvento"), 1);
    const auto& evento = pedidos.back();
    EXPECT_EQ(evento.raiz, "envEvento");
    EXPECT_TRUE(evento.assinaturaValida) << evento.erroAssinatura;
    EXPECT_NE(evento.mensagem.find("<dhEvento>2099-01-02T03:04:06-03:00</dhEvento>"), std::string::npos)
        << evento.mensagem;
    EXPECT_NE(evento.mensagem.find("<infEvento Id=\"ID110111" + chaves[0] + "01\">"), std::string::npos);
    EXPECT_NE(evento.mensagem.find("<xJust>" + justificativa + "</xJust>"), std::string::npos);
    EXPECT_NE(Coluna("CANCELAMENTOXML").find("<cStat>135</cStat>"), std::string::npos);
    const std::string proc = Coluna("CANCELASSINADAXML");
    EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"http://www.portalfiscal.inf.br/"
                         "nfe\" versao=\"1.00\">\r\n<evento",
                         0),
              0u)
        << proc.substr(0, 200);
    EXPECT_EQ(proc.substr(proc.size() - 17), "</procEventoNFe >");
    EXPECT_EQ(proc.find("</envEvento>"), std::string::npos);
    EXPECT_NE(proc.find("<retEvento"), std::string::npos);
    EXPECT_EQ(Coluna("MOTIVOCANC"), justificativa);
    EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
    // The note keeps its status.
    EXPECT_EQ(Coluna("STATUS"), "A");
}

// The authority registers a cancellation only of a note it authorised and did not cancel, dated
// neither ahead of its clock nor before the note; the refusal reaches the user with its code and
// nothing is recorded as cancelled.
TEST_F(CancelamentoNFCe, EventOfANoteTheAuthorityDoesNotHold) {
    Autorizar();
    servidor_->Reinicia();
    RecusadoCom("494");
}

// The authority reports a cancelled note as such (101): cancelling it again sends no second event,
// so the operator never sees "Duplicidade de Evento" for a note that is cancelled.
TEST_F(CancelamentoNFCe, ANoteTheAuthorityCancelledIsNotCancelledAgain) {
    Autorizar();
    ASSERT_EQ(Cancelar("Justificativa longa o bastante"), "");
    Exec("UPDATE COMPLNFCE SET CANCELAMENTOXML = NULL, CANCELASSINADAXML = NULL, SINCCANCELAMENTO = NULL");
    servidor_->LimpaPedidos();
    EXPECT_EQ(Cancelar("Justificativa longa o bastante"), "");
    EXPECT_EQ(Pedidos("consSitNFe"), 1);
    EXPECT_EQ(Pedidos("envEvento"), 0);
}

// A cancellation names the note's authorisation protocol; another one is refused.
TEST_F(CancelamentoNFCe, EventNamingAnotherProtocol) {
    Autorizar();
    Exec("UPDATE COMPLNFCE SET PROTOCOLO = '135269999999999'");
    RecusadoCom("222");
}

TEST_F(CancelamentoNFCe, EventDatedAheadOfTheAuthoritysClock) {
    Autorizar();
    Exec("UPDATE COMPLNFCE SET DATAHORAPROTOCOLO = '2099-01-02 03:04:05'");
    RecusadoCom("578");
}

TEST_F(CancelamentoNFCe, EventDatedBeforeTheNote) {
    Exec("UPDATE NFSAIDC SET DT_EMISSAO = '2099-01-02', DATASAIDA = '2099-01-02', HORASAIDA = '03:04:30'");
    servidor_->DefineRelogio([] { return sefazstandin::Instante("2099-01-02T03:04:40-03:00"); });
    Autorizar();
    Exec("UPDATE COMPLNFCE SET DATAHORAPROTOCOLO = '2099-01-02 03:04:05'");
    RecusadoCom("577");
}

// A reason the authority's pattern refuses is told before anything is sent; the authority's
// refusal of the whole lot reaches the clerk as its code and motive, not as a reading error.
TEST_F(CancelamentoNFCe, AReasonTheAuthorityRefusesIsToldBeforeSendingAndALotRefusalByItsCode) {
    Autorizar();
    EXPECT_EQ(Cancelar("Cliente desistiu da compra  "), "O motivo não pode começar nem terminar com espaço.");
    EXPECT_EQ(Cancelar("Cliente desistiu\r\nda compra"),
              "O motivo não pode ter quebra de linha, tabulação nem outro caractere de controle.");
    EXPECT_EQ(Pedidos("envEvento"), 0);
    sefazstandin::Comportamento recusa;
    recusa.cStatLoteEvento = "656";
    recusa.xMotivoLoteEvento = "Rejeicao: Consumo Indevido";  // the stand-in writes it as UTF-8
    servidor_->Define(recusa);
    const std::string erro = Cancelar("Cliente desistiu da compra");
    EXPECT_EQ(Pedidos("envEvento"), 1);
    EXPECT_NE(erro.find("656"), std::string::npos) << erro;
    EXPECT_NE(erro.find("Consumo Indevido"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("Erro ao ler arquivo de retorno"), std::string::npos) << erro;
    EXPECT_EQ(Coluna("CANCELASSINADAXML"), "");
}

TEST_F(CancelamentoNFCe, ChecksEndTheCancellationBeforeAnythingIsSent) {
    Autorizar();
    EXPECT_EQ(Cancelar("Curta demais 15"), "Motivo deve ser maior que 15 e menor que 255.");
    Exec("UPDATE COMPLNFCE SET PROTOCOLO = NULL");
    EXPECT_EQ(Cancelar("Justificativa longa o bastante"),
              "Chave de acesso ou número do protocolo não encontrado. Chave de acesso: " + chaves[0] +
                  ", número do protocolo: .");
    EXPECT_EQ(Pedidos("envEvento"), 0);
    EXPECT_EQ(Coluna("CANCELAMENTOXML"), "");
}

// A mistyped reason spends none of the note's status queries: five refused reasons send nothing,
// and the good one that follows queries the note once and cancels it.
TEST_F(CancelamentoNFCe, RefusedReasonsSpendNoStatusQuery) {
    Autorizar();
    const std::string ruins[] = {"Curta demais 15", " Cliente desistiu da compra", "Cliente desistiu da compra ",
                                 "Cliente desistiu\tda compra", std::string(256, 'x')};
    for (const std::string& motivo : ruins) {
        SCOPED_TRACE(motivo);
        EXPECT_EQ(Cancelar(motivo), NC::ValidaJustificativa(motivo));
        EXPECT_NE(NC::ValidaJustificativa(motivo), "");
    }
    EXPECT_EQ(Pedidos("consSitNFe"), 0);
    EXPECT_TRUE(servidor_->Pedidos().empty());
    EXPECT_EQ(Cancelar("Cliente desistiu da compra"), "");
    EXPECT_EQ(Pedidos("consSitNFe"), 1);
    EXPECT_EQ(Pedidos("envEvento"), 1);
    EXPECT_TRUE(NC::CancelamentoRegistrado(Coluna("CANCELAMENTOXML")));
}

// The authority answers 101 without the cancellation event: no second event goes out, the note
// is recorded as cancelled with what is known, and the operator is told the event is still to be
// fetched; without it nothing goes to the back office.
TEST_F(CancelamentoNFCe, AlreadyCancelledEndsWithoutAnEvent) {
    Autorizar();
    // Under a key the stand-in holds no protocol for, the authority answers 101 to the query.
    sefazstandin::Comportamento b;
    Exec("UPDATE COMPLNFCE SET CHAVEACESSO = '35260312345678000195650010000001231000000019'");
    b.consultaPorChave["35260312345678000195650010000001231000000019"] = "101";
    servidor_->Define(b);
    EXPECT_EQ(Cancelar("Justificativa longa o bastante"),
              "A NFC-e já está cancelada na SEFAZ, mas a consulta não trouxe o evento de cancelamento. O cancelamento "
              "foi registrado; repita o cancelamento mais tarde para buscar o evento e enviá-lo à retaguarda.");
    EXPECT_EQ(Pedidos("consSitNFe"), 1);
    EXPECT_EQ(Pedidos("envEvento"), 0);
    EXPECT_NE(Coluna("CANCELAMENTOXML").find("<cStat>101</cStat>"), std::string::npos);
    EXPECT_TRUE(NC::CancelamentoRegistrado(Coluna("CANCELAMENTOXML")));
    EXPECT_EQ(Coluna("MOTIVOCANC"), "Justificativa longa o bastante");
    EXPECT_EQ(Coluna("CANCELASSINADAXML"), "");
    EXPECT_NE(Coluna("SINCCANCELAMENTO"), "1");
}

// The first cancellation's answer is lost on the way back, though the authority registered it.
// The operator cancels again, typing another reason: the query answers 101 with the registered
// event, and the note is recorded as the first answer would have recorded it, with the reason that
// event carries and no second event sent.
TEST_F(CancelamentoNFCe, ACancellationWhoseAnswerWasLostIsRecordedWhenRetried) {
    Autorizar();
    sefazstandin::Comportamento perde;
    perde.perdeRespostaEvento = true;
    servidor_->Define(perde);
    const std::string motivo = "Cliente desistiu da compra & não levou";
    EXPECT_NE(Cancelar(motivo), "");
    ASSERT_EQ(Pedidos("envEvento"), 1);
    EXPECT_EQ(Coluna("CANCELAMENTOXML"), "");
    const std::string registrado = Arquivo("CancAssinada");
    ASSERT_NE(ConteudoTag(registrado, "SignatureValue"), "");

    servidor_->Define({});
    servidor_->LimpaPedidos();
    EXPECT_EQ(Cancelar("Cliente desistiu da compra, de novo"), "");
    EXPECT_EQ(Pedidos("consSitNFe"), 1);
    EXPECT_EQ(Pedidos("envEvento"), 0);
    // As a cancellation answered at once records it (see CancelledAndRecorded): the event the
    // authority registered, the first attempt's own signature, with its answer.
    const std::string proc = Coluna("CANCELASSINADAXML");
    EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"http://www.portalfiscal.inf.br/"
                         "nfe\" versao=\"1.00\">\r\n<evento",
                         0),
              0u)
        << proc.substr(0, 200);
    EXPECT_EQ(proc.substr(proc.size() - std::min<std::size_t>(proc.size(), 17)), "</procEventoNFe >");
    EXPECT_NE(proc.find("<infEvento Id=\"ID110111" + chaves[0] + "01\">"), std::string::npos);
    EXPECT_EQ(ConteudoTag(proc, "SignatureValue"), ConteudoTag(registrado, "SignatureValue")) << proc;
    EXPECT_NE(proc.find("<retEvento"), std::string::npos);
    EXPECT_TRUE(NC::CancelamentoRegistrado(Coluna("CANCELAMENTOXML")));
    EXPECT_NE(Coluna("CANCELAMENTOXML").find("<cStat>135</cStat>"), std::string::npos);
    EXPECT_NE(proc.find("<xJust>" + U("Cliente desistiu da compra &amp; não levou") + "</xJust>"), std::string::npos);
    EXPECT_EQ(Coluna("MOTIVOCANC"), motivo);
    EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
    EXPECT_EQ(Coluna("STATUS"), "A");
}

// A note whose cancellation is recorded here is not cancelled again: nothing goes to the authority,
// nothing recorded changes (the back office, already told, is not told again) and the operator is
// told it is cancelled.
TEST_F(CancelamentoNFCe, ASecondCancellationOfACancelledNoteChangesNothing) {
    Autorizar();
    ASSERT_EQ(Cancelar("Cliente desistiu da compra"), "");
    Exec("UPDATE COMPLNFCE SET SINCCANCELAMENTO = 0");
    const char* const colunas[] = {"CANCELAMENTOXML", "CANCELASSINADAXML", "MOTIVOCANC", "STATUS"};
    std::vector<std::string> antes;
    for (const char* c : colunas) antes.push_back(Coluna(c));
    servidor_->LimpaPedidos();
    EXPECT_EQ(Cancelar("Outro motivo, digitado depois"),
              "A NFC-e já está cancelada: o cancelamento já foi registrado neste PDV e nada foi alterado.");
    EXPECT_TRUE(servidor_->Pedidos().empty());
    for (std::size_t i = 0; i < antes.size(); ++i) EXPECT_EQ(Coluna(colunas[i]), antes[i]) << colunas[i];
    EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "0");
}

// The authority's answer to the query of a cancelled note, as the real service gives it: cStat
// 101, the note's authorisation and the cancellation event as registered (the engine's own
// signature) with its answer, all within the official schema.
TEST_F(CancelamentoNFCe, TheQueryOfACancelledNoteCarriesItsCancellationEvent) {
    Autorizar();
    ASSERT_EQ(Cancelar("Justificativa longa o bastante"), "");
    const std::string assinado = Arquivo("CancAssinada");
    std::string status, protocolo, dataHora, mensagem, cStat;
    NC::FConsultaNota(*cn, chaves[0], status, config, "01", protocolo, dataHora, mensagem, cStat);
    ASSERT_EQ(status, "Concluído.");
    EXPECT_EQ(cStat, "101");
    const std::string resposta = plat::ReadFileBytes(NC::ArquivoRetConsulta(*cn, "01", chaves[0]));
    EXPECT_EQ(sefazstandin::ValidaMensagem(resposta), "") << resposta;
    EXPECT_NE(resposta.find("<nProt>" + servidor_->Protocolo(chaves[0]) + "</nProt>"), std::string::npos);
    const auto proc = resposta.find("<procEventoNFe");
    ASSERT_NE(proc, std::string::npos) << resposta;
    const std::string evento = resposta.substr(proc);
    EXPECT_NE(evento.find("<tpEvento>110111</tpEvento>"), std::string::npos);
    EXPECT_EQ(ConteudoTag(evento, "SignatureValue"), ConteudoTag(assinado, "SignatureValue"));
    EXPECT_EQ(ConteudoTag(evento.substr(evento.find("<retEvento")), "cStat"), "135");
    EXPECT_EQ(resposta.find("<procEventoNFe", proc + 1), std::string::npos);
}

// A correction letter is an NF-e's: the authority refuses one on an NFC-e with its own code and
// registers nothing (the note is still cancelled afterwards).
TEST_F(CancelamentoNFCe, TheAuthorityRefusesACorrectionLetterOnAConsumerNote) {
    Autorizar();
    // An NF-e (model 55) of the same issuer the authority authorised, known to it through a query.
    const std::string nfe = "3526121234567800019555001000000456112345678" + std::string("0");
    sefazstandin::Comportamento b;
    b.consultaPorChave[nfe] = "100";
    servidor_->Define(b);
    std::string status, protocolo, dataHora, mensagem, cStat;
    NC::FConsultaNota(*cn, nfe, status, config, "01", protocolo, dataHora, mensagem, cStat);
    ASSERT_EQ(cStat, "100");
    const std::string carta =
        "<detEvento versao=\"1.00\"><descEvento>Carta de Correcao</descEvento><xCorrecao>Endereco do destinatario "
        "corrigido</xCorrecao><xCondUso>A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio "
        "S/N, de 15 de dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento "
        "fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que determinam o valor do imposto tais "
        "como: base de calculo, aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a "
        "correcao de dados cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou "
        "de saida.</xCondUso></detEvento>";
    struct Caso {
        const char* nome;
        std::string chave, cStat, xMotivo;
    } casos[] = {
        {"NFC-e", chaves[0], "784", U("Rejeição: NFC-e não permite o evento de Carta de Correção")},
        {"NF-e", nfe, "135", "Evento registrado e vinculado a NF-e"},
    };
    for (const Caso& c : casos) {
        const std::string resposta = EnviaEvento("110110", c.chave, carta);
        const std::string retEvento = resposta.substr(std::min(resposta.size(), resposta.find("<retEvento")));
        EXPECT_EQ(ConteudoTag(retEvento, "cStat"), c.cStat) << c.nome << ": " << resposta;
        EXPECT_EQ(ConteudoTag(retEvento, "xMotivo"), c.xMotivo) << c.nome;
        EXPECT_EQ(servidor_->Pedidos().back().erroSchema, "") << c.nome;
    }
    servidor_->LimpaPedidos();
    EXPECT_EQ(Cancelar("Justificativa longa o bastante"), "");
    EXPECT_EQ(Pedidos("envEvento"), 1);
}

TEST_F(CancelamentoNFCe, AnswerWithoutApplicationVersionGetsOne) {
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '00000123', '01', 'A')");
    const std::string evento = (pasta / "CancAssinada.xml").string(), retorno = (pasta / "RetCancela.xml").string();
    std::ofstream(evento) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento versao=\"1.00\"><idLote>1</idLote>"
                             "<evento versao=\"1.00\"><infEvento/></evento></envEvento>";
    std::ofstream(retorno) << "<retEnvEvento versao=\"1.00\"><idLote>1</idLote><cStat>128</cStat><retEvento "
                              "versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>";
    NC::FGravaCancelamento(*cn, "01", "1.00", evento, retorno, "Justificativa longa o bastante", "1", "00000123");
    const std::string resposta = Coluna("CANCELAMENTOXML");
    EXPECT_EQ(resposta, "<retEnvEvento versao=\"1.00\"><idLote>1</idLote><verAplic>SEF</verAplic><cStat>128</cStat>"
                        "<retEvento versao=\"1.00\"><infEvento><cStat>135</cStat></infEvento></retEvento></retEnvEvento>");
    EXPECT_EQ(Coluna("CANCELASSINADAXML"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe  xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"1.00\">\r\n<evento versao=\"1.00\"><infEvento/></evento>\r\n<retEvento versao=\"1.00\"><infEvento>"
              "<cStat>135</cStat></infEvento></retEvento>\r\n</procEventoNFe >");
}

} // namespace
