// An answer of the authority is recorded only when it is about the note sent and gives one
// outcome: the stand-in is told to change what it answers (the authority itself registered the
// note as usual), the run records nothing and reports no success, and the next correct answer
// records the note once.
#include <deque>

#include "nfe/sending/assinador.h"
#include "transmissao.h"

namespace {

// Text surgery on the stand-in's answers (UTF-8).
std::size_t Acha(const std::string& t, const std::string& s, std::size_t de = 0) { return t.find(s, de); }

// The first element `nome` from `de` on: [begin, end) of it whole.
std::pair<std::size_t, std::size_t> Elemento(const std::string& t, const std::string& nome, std::size_t de = 0) {
    const auto a = Acha(t, "<" + nome, de);
    if (a == std::string::npos) return {std::string::npos, std::string::npos};
    const auto b = Acha(t, "</" + nome + ">", a);
    return {a, b + nome.size() + 3};
}

std::string TrocaTexto(std::string el, const std::string& campo, const std::string& valor) {
    const auto a = Acha(el, "<" + campo + ">");
    if (a == std::string::npos) return el;
    const auto i = a + campo.size() + 2, b = Acha(el, "</" + campo + ">", i);
    return el.replace(i, b - i, valor);
}

// Every element `nome` of the answer passed through `f`.
std::string EmCada(std::string t, const std::string& nome, const std::function<std::string(const std::string&)>& f) {
    for (auto [a, b] = Elemento(t, nome); a != std::string::npos;) {
        const std::string novo = f(t.substr(a, b - a));
        t.replace(a, b - a, novo);
        std::tie(a, b) = Elemento(t, nome, a + novo.size());
    }
    return t;
}

std::string OutraChave(const std::string& chave) {
    std::string c = chave;
    c[40] = c[40] == '9' ? '8' : '9';
    return c;
}

const char* const kProtocoloAlheio = "135269999999999";

struct CasoProtocolo {
    const char* nome;
    // Changes one protNFe of the answer.
    std::function<std::string(const std::string& protNFe, const std::string& chave)> altera;
    // What the clerk is told names this.
    std::string dito;
};

std::vector<CasoProtocolo> CasosProtocolo() {
    return {
        {"cStat 100 e depois 539 no mesmo protocolo",
         [](const std::string& p, const std::string&) {
             const auto f = Acha(p, "</cStat>") + 8;
             return p.substr(0, f) + "<cStat>539</cStat>" + p.substr(f);
         },
         "cStat"},
        {"dois protocolos, 539 e depois 100",
         [](const std::string& p, const std::string&) {
             std::string rejeitado = TrocaTexto(TrocaTexto(p, "cStat", "539"), "xMotivo", "Autorizado o uso da NF-e");
             return rejeitado + p;
         },
         "2 protocolos"},
        {"dois protocolos, 100 e depois 539",
         [](const std::string& p, const std::string&) { return p + TrocaTexto(p, "cStat", "539"); },
         "2 protocolos"},
        {"digVal de outro documento",
         [](const std::string& p, const std::string&) { return TrocaTexto(p, "digVal", "b3V0cm8gZG9jdW1lbnRvIQ=="); },
         "digest"},
        // The note that holds it is named, so that the clerk finds it.
        {"protocolo que outra nota tem",
         [](const std::string& p, const std::string&) { return TrocaTexto(p, "nProt", kProtocoloAlheio); },
         std::string("O protocolo ") + kProtocoloAlheio + " da resposta da SEFAZ já pertence a outra nota (número "
                                                            "00000124, série 01)"},
        {"protocolo de outra chave",
         [](const std::string& p, const std::string& chave) { return TrocaTexto(p, "chNFe", OutraChave(chave)); },
         "outra nota"},
    };
}

class VinculoNFCe : public TransmissaoNFCe {
protected:
    void AlteraProtocolos(const CasoProtocolo& caso) {
        sefazstandin::Comportamento b;
        const std::string chave = chaves.empty() ? std::string() : chaves[0];
        b.alteraResposta = [caso, chave](const std::string&, const std::string& r) {
            return EmCada(r, "protNFe", [&](const std::string& p) { return caso.altera(p, chave); });
        };
        servidor_->Define(b);
    }
    int Rejeicoes() { return Conta("SELECT COUNT(*) AS N FROM REJEICOESEMISSAO"); }
    std::string Cancelar(const std::string& justificativa) {
        std::string erro;
        NC::CancelarNFCe(*cn, "01", erro, config, justificativa, "1", "00000123");
        return erro;
    }
};

// Synchronous sending and lot result alike: nothing recorded, no success, the clerk told what
// differs; the query by key (the authority's correct answer) then records the note once.
TEST_F(VinculoNFCe, AProtocolNotAboutTheNoteOrGivingTwoOutcomesIsNotRecorded) {
    for (const bool sincrono : {true, false}) {
        for (const CasoProtocolo& caso : CasosProtocolo()) {
            SCOPED_TRACE(std::string(sincrono ? "síncrono: " : "lote: ") + caso.nome);
            Exec("DELETE FROM REJEICOESEMISSAO");
            Exec("DELETE FROM COMPLNFCE");
            Exec(std::string("UPDATE PARANFCE SET TIPOTRANSMISSAO = '") + (sincrono ? "S" : "N") + "'");
            config.EnvioSincrono = sincrono;
            servidor_->Reinicia();
            Gerar();
            // Another note of the till already holds a protocol number.
            Exec(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, PROTOCOLO) VALUES ('01', "
                             "'00000124', '01', 'A', '") + kProtocoloAlheio + "')");
            AlteraProtocolos(caso);
            const std::string erro = Transmitir();
            EXPECT_NE(erro, "");
            EXPECT_NE(erro.find(caso.dito), std::string::npos) << erro;
            EXPECT_NE(erro.find("nada foi gravado"), std::string::npos) << erro;
            // The authority rejected nothing: the refusal is not told as its rejection.
            EXPECT_EQ(erro.find("Rejeicao"), std::string::npos) << erro;
            EXPECT_EQ(Coluna("STATUS"), "E");
            EXPECT_EQ(Coluna("PROTOCOLO"), "");
            EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
            EXPECT_EQ(Rejeicoes(), 0);

            // The authority's own answer, asked by key, records it; asked again, nothing changes.
            servidor_->Define({});
            for (int vez = 0; vez < 2; ++vez) {
                EXPECT_TRUE(NC::FConsultaAutorizacao(*cn, "01", config, chaves[0], "1", "00000123"));
                EXPECT_EQ(Coluna("STATUS"), "A");
                EXPECT_EQ(Coluna("PROTOCOLO"), servidor_->Protocolo(chaves[0]));
                EXPECT_EQ(Conta("SELECT COUNT(*) AS N FROM COMPLNFCE WHERE PROTOCOLO = '" +
                                servidor_->Protocolo(chaves[0]) + "'"),
                          1);
            }
        }
    }
}

// The answer carries one protocol, about another note: the note stays pending and the sending is
// no success (it used to return "" with nothing recorded).
TEST_F(VinculoNFCe, AnAnswerAboutAnotherKeyIsNoSuccess) {
    Gerar();
    AlteraProtocolos(CasosProtocolo().back());
    const std::string erro = Transmitir();
    EXPECT_NE(erro, "");
    EXPECT_NE(erro.find(OutraChave(chaves[0])), std::string::npos) << erro;
    EXPECT_EQ(Coluna("STATUS"), "E");
    EXPECT_EQ(Coluna("ULTIMORETORNOSEFAZ"), erro.substr(0, 100));
}

// The query by key is held to the same: its protocol about another note, or two of them, confirm
// nothing.
TEST_F(VinculoNFCe, TheQueryByKeyIsHeldToTheSame) {
    Gerar();
    const std::string antes = Coluna("STATUS");
    for (const CasoProtocolo& caso : CasosProtocolo()) {
        SCOPED_TRACE(caso.nome);
        Exec("DELETE FROM COMPLNFCE WHERE NUMNFCE = '00000124'");
        Exec(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, PROTOCOLO) VALUES ('01', "
                         "'00000124', '01', 'A', '") + kProtocoloAlheio + "')");
        sefazstandin::Comportamento b;
        b.consultaPorChave["*"] = "100";
        const std::string chave = chaves[0];
        b.alteraResposta = [caso, chave](const std::string&, const std::string& r) {
            return EmCada(r, "protNFe", [&](const std::string& p) { return caso.altera(p, chave); });
        };
        servidor_->Define(b);
        EXPECT_FALSE(NC::FConsultaAutorizacao(*cn, "01", config, chaves[0], "1", "00000123"));
        EXPECT_EQ(Coluna("STATUS"), antes);
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
    }
}

// The query's answer carries another note's protocol before this one's: what is shown and what is
// recorded (the protocol and the stored protNFe) are this note's, asked once or twice.
TEST_F(VinculoNFCe, AQueryCarryingAnotherNotesProtocolShowsAndRecordsOnlyOurs) {
    Gerar();
    // The authority registers the note; its answer to the sending is lost to a wrong key.
    AlteraProtocolos(CasosProtocolo().back());
    ASSERT_NE(Transmitir(), "");
    ASSERT_EQ(Coluna("STATUS"), "E");
    sefazstandin::Comportamento b;
    const std::string chave = chaves[0];
    b.alteraResposta = [chave](const std::string& raiz, const std::string& r) {
        if (raiz != "consSitNFe") return r;
        return EmCada(r, "protNFe", [&](const std::string& p) {
            return TrocaTexto(TrocaTexto(TrocaTexto(p, "chNFe", OutraChave(chave)), "nProt", kProtocoloAlheio),
                              "dhRecbto", "2020-02-02T02:02:02-03:00") +
                   p;
        });
    };
    servidor_->Define(b);
    const std::string nosso = servidor_->Protocolo(chave);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        std::string status, protocolo, dataHora, mensagem, cStat;
        NC::PConsultarChaveAcesso(*cn, chave, status, config, "01", protocolo, dataHora, mensagem, cStat);
        EXPECT_EQ(protocolo, nosso);
        EXPECT_EQ(dataHora.find("2020"), std::string::npos) << dataHora;
        NC::FAtualizaStatusConsulta("01", "00000123", *cn, chave, "1");
        EXPECT_EQ(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("PROTOCOLO"), nosso);
        const std::string prot = Coluna("PROTNFEASSINADAXML");
        EXPECT_NE(prot.find("<nProt>" + nosso + "</nProt>"), std::string::npos) << prot;
        EXPECT_EQ(prot.find(kProtocoloAlheio), std::string::npos) << prot;
        EXPECT_EQ(prot.find("2020-02-02"), std::string::npos) << prot;
    }
    // The answer's own status given twice (authorised, then cancelled) is two outcomes: nothing is
    // shown or recorded.
    Exec("UPDATE COMPLNFCE SET STATUS = 'E', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL WHERE NUMNFCE = '00000123'");
    b.alteraResposta = [](const std::string& raiz, const std::string& r) {
        if (raiz != "consSitNFe") return r;
        std::string t = r;
        return t.insert(t.find("<xMotivo>"), "<cStat>101</cStat>");
    };
    servidor_->Define(b);
    std::string status, protocolo, dataHora, mensagem, cStat;
    NC::PConsultarChaveAcesso(*cn, chave, status, config, "01", protocolo, dataHora, mensagem, cStat);
    EXPECT_EQ(cStat, "");
    EXPECT_EQ(protocolo, "");
    EXPECT_NE(mensagem.find("cStat"), std::string::npos) << mensagem;
    EXPECT_ANY_THROW(NC::FAtualizaStatusConsulta("01", "00000123", *cn, chave, "1"));
    EXPECT_FALSE(NC::FConsultaAutorizacao(*cn, "01", config, chave, "1", "00000123"));
    EXPECT_EQ(Coluna("STATUS"), "E");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");
}

// The note changes elsewhere while its answer is on the way: signed again (another digest), or
// gone. The answer is about a document that is no longer the stored one: nothing is recorded and
// the sending is no success.
TEST_F(VinculoNFCe, TheNoteChangedElsewhereBeforeTheAnswerRecordsNothing) {
    for (const bool apagada : {false, true}) {
        SCOPED_TRACE(apagada ? "apagada" : "assinada de novo");
        Exec("DELETE FROM COMPLNFCE");
        servidor_->Reinicia();
        Gerar();
        sefazstandin::Comportamento b;
        b.alteraResposta = [this, apagada](const std::string& raiz, const std::string& r) {
            if (raiz != "enviNFe") return r;
            Exec(apagada ? std::string("DELETE FROM COMPLNFCE WHERE NUMNFCE = '00000123'")
                         : std::string("UPDATE COMPLNFCE SET NFCEASSINADAXML = REPLACE(NFCEASSINADAXML, "
                                       "'<DigestValue>', '<DigestValue>x') WHERE NUMNFCE = '00000123'"));
            return r;
        };
        servidor_->Define(b);
        const std::string erro = Transmitir();
        EXPECT_NE(erro, "");
        EXPECT_EQ(Conta("SELECT COUNT(*) AS N FROM COMPLNFCE WHERE COALESCE(PROTOCOLO, '') <> ''"), 0) << erro;
        EXPECT_NE(erro.find(apagada ? "não existe mais" : "digest"), std::string::npos) << erro;
        if (!apagada) {
            EXPECT_EQ(Coluna("STATUS"), "E");
            EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
        }
        servidor_->Define({});
    }
}

struct CasoEvento {
    const char* nome;
    std::function<std::string(const std::string& retEvento, const std::string& chave)> altera;
    const char* dito;
};

std::vector<CasoEvento> CasosEvento() {
    return {
        {"resposta sobre outra nota",
         [](const std::string& r, const std::string& chave) { return TrocaTexto(r, "chNFe", OutraChave(chave)); },
         "outra nota"},
        {"cStat 573 e depois 135",
         [](const std::string& r, const std::string&) {
             const auto a = Acha(r, "<cStat>");
             return r.substr(0, a) + "<cStat>573</cStat>" + r.substr(a);
         },
         "cStat"},
        {"dois eventos de cancelamento",
         [](const std::string& r, const std::string&) { return TrocaTexto(r, "cStat", "573") + r; }, "2 eventos"},
    };
}

// The cancellation's answer about another note, or giving two outcomes, cancels nothing and tells
// the back office nothing; the next cancellation finds it registered by the query and records it
// once, without a second event.
TEST_F(VinculoNFCe, ACancellationAnswerNotAboutTheNoteCancelsNothing) {
    for (const CasoEvento& caso : CasosEvento()) {
        SCOPED_TRACE(caso.nome);
        Exec("DELETE FROM COMPLNFCE");
        servidor_->Reinicia();
        servidor_->Define({});
        Gerar();
        ASSERT_EQ(Transmitir(), "");
        servidor_->LimpaPedidos();
        sefazstandin::Comportamento b;
        const std::string chave = chaves[0];
        b.alteraResposta = [caso, chave](const std::string& raiz, const std::string& r) {
            if (raiz != "envEvento") return r;
            return EmCada(r, "retEvento", [&](const std::string& e) { return caso.altera(e, chave); });
        };
        servidor_->Define(b);
        const std::string erro = Cancelar("Cliente desistiu da compra");
        EXPECT_NE(erro.find(caso.dito), std::string::npos) << erro;
        EXPECT_NE(erro.find("nada foi gravado"), std::string::npos) << erro;
        EXPECT_EQ(Coluna("CANCELASSINADAXML"), "");
        EXPECT_EQ(Coluna("CANCELAMENTOXML"), "");
        EXPECT_NE(Coluna("SINCCANCELAMENTO"), "1");

        servidor_->Define({});
        servidor_->LimpaPedidos();
        EXPECT_EQ(Cancelar("Cliente desistiu da compra"), "");
        EXPECT_EQ(Pedidos("envEvento"), 0);
        EXPECT_NE(Coluna("CANCELASSINADAXML").find("<chNFe>" + chave + "</chNFe>"), std::string::npos);
        EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
    }
}

// The cancellation's answer carries another note's event beside this one's: the outcome is this
// note's (a refusal of ours is not made a registration by another's), and what is stored holds
// only this note's event, in either order.
TEST_F(VinculoNFCe, ACancellationAnswerCarryingAnotherNotesEventTakesOnlyOurs) {
    struct Caso {
        const char* nome;
        bool nossoPrimeiro;
        const char* cStatNosso;
        const char* cStatAlheio;
    } casos[] = {
        {"ours refused, another's registered after it", true, "573", "135"},
        {"ours registered, another's refused before it", false, "135", "573"},
        {"ours registered, another's registered after it", true, "135", "135"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Exec("DELETE FROM COMPLNFCE");
        servidor_->Reinicia();
        servidor_->Define({});
        Gerar();
        ASSERT_EQ(Transmitir(), "");
        sefazstandin::Comportamento b;
        const std::string chave = chaves[0];
        b.alteraResposta = [caso, chave](const std::string& raiz, const std::string& r) {
            if (raiz != "envEvento") return r;
            return EmCada(r, "retEvento", [&](const std::string& e) {
                const std::string nosso = TrocaTexto(e, "cStat", caso.cStatNosso);
                const std::string alheio = TrocaTexto(TrocaTexto(e, "chNFe", OutraChave(chave)), "cStat", caso.cStatAlheio);
                return caso.nossoPrimeiro ? nosso + alheio : alheio + nosso;
            });
        };
        servidor_->Define(b);
        const std::string erro = Cancelar("Cliente desistiu da compra");
        if (std::string(caso.cStatNosso) != "135") {
            EXPECT_NE(erro.find("573"), std::string::npos) << erro;
            EXPECT_EQ(Coluna("CANCELASSINADAXML"), "");
            EXPECT_EQ(Coluna("CANCELAMENTOXML"), "");
            EXPECT_NE(Coluna("SINCCANCELAMENTO"), "1");
            continue;
        }
        EXPECT_EQ(erro, "");
        EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
        for (const char* coluna : {"CANCELASSINADAXML", "CANCELAMENTOXML"}) {
            const std::string xml = Coluna(coluna);
            EXPECT_NE(xml.find("<chNFe>" + chave + "</chNFe>"), std::string::npos) << coluna;
            EXPECT_EQ(xml.find(OutraChave(chave)), std::string::npos) << coluna;
            EXPECT_EQ(xml.find("<cStat>573</cStat>"), std::string::npos) << coluna;
        }
        EXPECT_TRUE(NC::CancelamentoRegistrado(Coluna("CANCELAMENTOXML")));
    }
}

// The status query of a note the authority holds cancelled answers with another note's
// cancellation event (or with two): neither that event nor its justification is stored as ours.
TEST_F(VinculoNFCe, TheQueryCarryingAnotherNotesCancellationStoresNothing) {
    for (const CasoEvento& caso : CasosEvento()) {
        SCOPED_TRACE(caso.nome);
        Exec("DELETE FROM COMPLNFCE");
        servidor_->Reinicia();
        servidor_->Define({});
        Gerar();
        ASSERT_EQ(Transmitir(), "");
        sefazstandin::Comportamento perde;
        perde.perdeRespostaEvento = true;
        servidor_->Define(perde);
        EXPECT_NE(Cancelar("Justificativa da primeira tentativa"), "");
        sefazstandin::Comportamento b;
        const std::string chave = chaves[0];
        b.alteraResposta = [caso, chave](const std::string& raiz, const std::string& r) {
            if (raiz != "consSitNFe") return r;
            return EmCada(r, "procEventoNFe", [&](const std::string& proc) {
                std::string p = proc;
                if (std::string(caso.dito) == "outra nota") p = plat::ReplaceAll(p, chave, OutraChave(chave));
                else p = EmCada(p, "retEvento", [&](const std::string& e) { return caso.altera(e, chave); });
                return p;
            });
        };
        servidor_->Define(b);
        const std::string erro = Cancelar("Outra justificativa qualquer");
        EXPECT_NE(erro.find(caso.dito), std::string::npos) << erro;
        EXPECT_EQ(Coluna("CANCELASSINADAXML"), "");
        EXPECT_EQ(Coluna("CANCELAMENTOXML"), "");
        EXPECT_EQ(Coluna("MOTIVOCANC"), "");
        EXPECT_NE(Coluna("SINCCANCELAMENTO"), "1");

        servidor_->Define({});
        servidor_->LimpaPedidos();
        EXPECT_EQ(Cancelar("Outra justificativa qualquer"), "");
        EXPECT_EQ(Pedidos("envEvento"), 0);
        EXPECT_EQ(Coluna("MOTIVOCANC"), "Justificativa da primeira tentativa");
        EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
    }
}

} // namespace

// The note deleted elsewhere before the query's answer is recorded: the queries record nothing and
// report no authorisation.
TEST_F(VinculoNFCe, AQueryForANoteGoneElsewhereIsNoAuthorisation) {
    Gerar();
    AlteraProtocolos(CasosProtocolo().back());
    ASSERT_NE(Transmitir(), "");
    servidor_->Define({});
    const std::string chave = chaves[0];
    Exec("DELETE FROM COMPLNFCE WHERE NUMNFCE = '00000123'");
    EXPECT_FALSE(NC::FConsultaAutorizacao(*cn, "01", config, chave, "1", "00000123"));
    std::string status, protocolo, dataHora, mensagem, cStat;
    NC::PConsultarChaveAcesso(*cn, chave, status, config, "01", protocolo, dataHora, mensagem, cStat);
    try {
        NC::FAtualizaStatusConsulta("01", "00000123", *cn, chave, "1");
        ADD_FAILURE() << "gravado sem nota";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("não existe mais"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Conta("SELECT COUNT(*) AS N FROM COMPLNFCE"), 0);
}

namespace {

// The ways the authority's layout lets an answer be written: the tests' variants work on the whole
// SOAP envelope (UTF-8) as the stand-in sends it.
const char* const kPortal = "http://www.portalfiscal.inf.br/nfe";

// The answer's namespace declared once, with a prefix, on the envelope: every element of the answer
// takes the prefix (a signature keeps its own namespace).
std::string PrefixoNoEnvelope(const std::string& envelope) {
    const auto a = envelope.find('>', envelope.find("<nfeResultMsg")) + 1, b = envelope.find("</nfeResultMsg>");
    const std::string dentro = plat::ReplaceAll(envelope.substr(a, b - a), std::string(" xmlns=\"") + kPortal + "\"", "");
    std::string r;
    int assinatura = 0;
    for (std::size_t i = 0; i < dentro.size(); ++i) {
        if (dentro[i] != '<' || dentro[i + 1] == '!' || dentro[i + 1] == '?') {
            r += dentro[i];
            continue;
        }
        const bool fecha = dentro[i + 1] == '/';
        const std::size_t n = i + (fecha ? 2 : 1);
        const std::string nome = dentro.substr(n, dentro.find_first_of(" />", n) - n);
        if (nome == "Signature" && !fecha) ++assinatura;
        r += fecha ? "</" : "<";
        if (assinatura == 0) r += "nfe:";
        if (nome == "Signature" && fecha) --assinatura;
        i = n - 1;
    }
    std::string t = envelope.substr(0, a) + r + envelope.substr(b);
    const auto e = t.find("<soap:Envelope") + 14;
    return t.insert(e, std::string(" xmlns:nfe=\"") + kPortal + "\"");
}

// A comment and line breaks before every element but the first of the envelope.
std::string ComentariosEntreElementos(const std::string& envelope) {
    std::string r;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        r += envelope[i];
        if (envelope[i] == '>' && i + 2 < envelope.size() && envelope[i + 1] == '<' && envelope[i + 2] != '/' &&
            envelope[i - 1] != '?')
            r += "\r\n  <!-- resposta da SEFAZ -->\r\n  ";
    }
    return r;
}

// Every element `nome` of the text taken out.
std::string SemElemento(std::string t, const std::string& nome) {
    for (auto [a, b] = Elemento(t, nome); a != std::string::npos; std::tie(a, b) = Elemento(t, nome, a)) t.erase(a, b - a);
    return t;
}

struct Variante {
    const char* nome;
    std::function<std::string(const std::string& envelope)> altera;
};

std::vector<Variante> VariantesDoLeiaute() {
    return {
        {"como a SEFAZ a monta", [](const std::string& e) { return e; }},
        {"namespace declarado no envelope", PrefixoNoEnvelope},
        {"comentários e quebras de linha entre os elementos", ComentariosEntreElementos},
        {"um comentário em cada campo, também no vazio",
         [](const std::string& e) {
             const auto a = e.find("<nfeResultMsg");
             return e.substr(0, a) + plat::ReplaceAll(e.substr(a), "</", "<!-- fim do campo --></");
         }},
        {"protocolo sem digVal", [](const std::string& e) { return SemElemento(e, "digVal"); }},
        {"protocolo com cMsg e xMsg",
         [](const std::string& e) {
             return EmCada(e, "infProt", [](const std::string& p) {
                 return plat::ReplaceAll(p, "</infProt>", "<cMsg>200</cMsg><xMsg>Mensagem da SEFAZ</xMsg></infProt>");
             });
         }},
    };
}

} // namespace

// Every answer the layout allows, for each outcome of the sending, synchronous or by lot: an
// authorisation (100, or 150 out of time) records the note authorised with its own protocol group
// in the stored XML and counts no rejection; a denial records no authorisation.
TEST_F(VinculoNFCe, EveryAnswerTheLayoutAllowsIsRecordedAsTheAuthorityGaveIt) {
    for (const bool sincrono : {true, false}) {
        for (const Variante& variante : VariantesDoLeiaute()) {
            for (const char* cStat : {"100", "150", "302"}) {
                SCOPED_TRACE(std::string(sincrono ? "síncrono, " : "lote, ") + variante.nome + ", " + cStat);
                Exec("DELETE FROM REJEICOESEMISSAO");
                Exec("DELETE FROM COMPLNFCE");
                Exec(std::string("UPDATE PARANFCE SET TIPOTRANSMISSAO = '") + (sincrono ? "S" : "N") + "'");
                config.EnvioSincrono = sincrono;
                servidor_->Reinicia();
                servidor_->Define({});
                Gerar();
                sefazstandin::Comportamento b;
                b.cStatPorChave["*"] = cStat;
                b.alteraEnvelope = [variante](const std::string&, const std::string& e) { return variante.altera(e); };
                servidor_->Define(b);
                const std::string erro = Transmitir();
                const std::string protocolo = servidor_->Protocolo(chaves[0]);
                if (std::string(cStat) == "302") {
                    EXPECT_NE(erro, "");
                    EXPECT_NE(Coluna("STATUS"), "A");
                    continue;
                }
                EXPECT_EQ(erro, "");
                EXPECT_EQ(Coluna("STATUS"), "A");
                EXPECT_EQ(Coluna("STATUSPROC"), cStat);
                EXPECT_EQ(Coluna("PROTOCOLO"), protocolo);
                const std::string prot = Coluna("PROTNFEASSINADAXML");
                EXPECT_NE(prot.find("<chNFe>" + chaves[0] + "</chNFe><dhRecbto>"), std::string::npos) << prot;
                EXPECT_NE(prot.find("<nProt>" + protocolo + "</nProt>"), std::string::npos) << prot;
                EXPECT_EQ(Rejeicoes(), 0);
            }
        }
    }
}

// The answer to the sending is lost; the query by key, written any way the layout allows, records
// the authorisation (100 or 150) with the note's own protocol group, through either of its writers
// (the sending's own query, the screen's).
TEST_F(VinculoNFCe, EveryQueryAnswerTheLayoutAllowsRecordsTheProtocolGroup) {
    for (const Variante& variante : VariantesDoLeiaute()) {
        for (const char* cStat : {"100", "150"}) {
            const bool pelaTela = std::string(cStat) == "150";
            SCOPED_TRACE(std::string(variante.nome) + ", " + cStat + (pelaTela ? ", consulta da tela" : ""));
            Exec("DELETE FROM COMPLNFCE");
            servidor_->Reinicia();
            servidor_->Define({});
            Gerar();
            sefazstandin::Comportamento perde;
            perde.cStatPorChave["*"] = cStat;
            const std::string chave = chaves[0];
            perde.alteraResposta = [chave](const std::string&, const std::string& r) {
                return EmCada(r, "protNFe", [&](const std::string& p) { return TrocaTexto(p, "chNFe", OutraChave(chave)); });
            };
            servidor_->Define(perde);
            ASSERT_NE(Transmitir(), "");
            ASSERT_EQ(Coluna("STATUS"), "E");
            sefazstandin::Comportamento b;
            b.alteraEnvelope = [variante](const std::string&, const std::string& e) { return variante.altera(e); };
            servidor_->Define(b);
            if (pelaTela) {
                std::string status, protocolo, dataHora, mensagem, cStatLido;
                NC::PConsultarChaveAcesso(*cn, chave, status, config, "01", protocolo, dataHora, mensagem, cStatLido);
                EXPECT_EQ(cStatLido, cStat) << mensagem;
                EXPECT_NO_THROW(NC::FAtualizaStatusConsulta("01", "00000123", *cn, chave, "1"));
            } else {
                EXPECT_TRUE(NC::FConsultaAutorizacao(*cn, "01", config, chave, "1", "00000123"));
            }
            const std::string protocolo = servidor_->Protocolo(chave);
            EXPECT_EQ(Coluna("STATUS"), "A");
            EXPECT_EQ(Coluna("PROTOCOLO"), protocolo);
            const std::string prot = Coluna("PROTNFEASSINADAXML");
            EXPECT_NE(prot.find("<nProt>" + protocolo + "</nProt>"), std::string::npos) << prot;
            EXPECT_NE(prot.find("<chNFe>" + chave + "</chNFe>"), std::string::npos) << prot;
        }
    }
}

// A note sent again after a lost answer is a duplicate (204); the query that follows finds it
// authorised, and the note is stored with its own protocol group.
TEST_F(VinculoNFCe, ADuplicateFollowedByTheQueryStoresTheProtocolGroup) {
    for (const bool sincrono : {true, false}) {
        SCOPED_TRACE(sincrono ? "síncrono" : "lote");
        Exec("DELETE FROM COMPLNFCE");
        Exec(std::string("UPDATE PARANFCE SET TIPOTRANSMISSAO = '") + (sincrono ? "S" : "N") + "'");
        config.EnvioSincrono = sincrono;
        servidor_->Reinicia();
        servidor_->Define({});
        Gerar();
        AlteraProtocolos(CasosProtocolo().back());
        ASSERT_NE(Transmitir(), "");
        ASSERT_EQ(Coluna("STATUS"), "E");
        servidor_->Define({});
        servidor_->LimpaPedidos();
        EXPECT_EQ(Transmitir(), "");
        EXPECT_GE(Pedidos("consSitNFe"), 1);
        const std::string protocolo = servidor_->Protocolo(chaves[0]);
        EXPECT_EQ(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("PROTOCOLO"), protocolo);
        const std::string prot = Coluna("PROTNFEASSINADAXML");
        EXPECT_NE(prot.find("<nProt>" + protocolo + "</nProt>"), std::string::npos) << prot;
        EXPECT_NE(prot.find("<chNFe>" + chaves[0] + "</chNFe>"), std::string::npos) << prot;
    }
}

// Rows an old fault stored with one protocol: the query after a duplicate finds the note
// authorised under a protocol another note already holds. Nothing is recorded, and the clerk reads
// which note holds it, never the authorisation the run did not record nor a silent failure.
TEST_F(VinculoNFCe, ADuplicateWhoseQueryGivesAProtocolAnotherNoteHoldsNamesThatNote) {
    for (const bool sincrono : {true, false}) {
        SCOPED_TRACE(sincrono ? "síncrono" : "lote");
        Exec("DELETE FROM COMPLNFCE");
        Exec(std::string("UPDATE PARANFCE SET TIPOTRANSMISSAO = '") + (sincrono ? "S" : "N") + "'");
        config.EnvioSincrono = sincrono;
        servidor_->Reinicia();
        servidor_->Define({});
        Gerar();
        AlteraProtocolos(CasosProtocolo().back());
        ASSERT_NE(Transmitir(), "");
        ASSERT_EQ(Coluna("STATUS"), "E");
        const std::string protocolo = servidor_->Protocolo(chaves[0]);
        Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, PROTOCOLO, CHAVEACESSO) VALUES ('01', "
             "'00000124', '01', 'A', '" + protocolo + "', '" + OutraChave(chaves[0]) + "')");
        servidor_->Define({});
        servidor_->LimpaPedidos();
        const std::string erro = Transmitir();
        EXPECT_GE(Pedidos("consSitNFe"), 1);
        EXPECT_NE(erro.find("O protocolo " + protocolo + " da resposta da SEFAZ já pertence a outra nota (número "
                            "00000124, série 01)"),
                  std::string::npos)
            << erro;
        EXPECT_NE(erro.find("nada foi gravado"), std::string::npos) << erro;
        EXPECT_EQ(erro.find("Autorizado"), std::string::npos) << erro;
        EXPECT_NE(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
        EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
        EXPECT_EQ(Coluna("ULTIMORETORNOSEFAZ"), erro.substr(0, 100));
        // The screen's query shows the same refusal, never the authorisation nothing recorded.
        std::string status, numero, dataHora, mensagem, cStat;
        NC::PConsultarChaveAcesso(*cn, chaves[0], status, config, "01", numero, dataHora, mensagem, cStat);
        EXPECT_EQ(cStat, "");
        EXPECT_EQ(numero, "");
        EXPECT_NE(mensagem.find("já pertence a outra nota (número 00000124, série 01)"), std::string::npos) << mensagem;
        EXPECT_EQ(mensagem.find("Autorizado"), std::string::npos) << mensagem;
    }
}

// An authorisation without its protocol number (nProt absent or empty) is incomplete: the sending,
// the lot result and the queries record nothing and report no success.
TEST_F(VinculoNFCe, AnAuthorisationWithoutItsProtocolNumberRecordsNothing) {
    const std::vector<Variante> incompletas = {
        {"sem nProt", [](const std::string& e) { return SemElemento(e, "nProt"); }},
        {"nProt vazio",
         [](const std::string& e) {
             return EmCada(e, "infProt", [](const std::string& p) { return TrocaTexto(p, "nProt", ""); });
         }},
    };
    for (const Variante& variante : incompletas) {
        for (const char* caminho : {"síncrono", "lote", "consulta", "consulta da tela"}) {
            SCOPED_TRACE(std::string(variante.nome) + ", " + caminho);
            const bool sincrono = std::string(caminho) != "lote";
            const bool consulta = std::string(caminho).rfind("consulta", 0) == 0;
            Exec("DELETE FROM COMPLNFCE");
            Exec(std::string("UPDATE PARANFCE SET TIPOTRANSMISSAO = '") + (sincrono ? "S" : "N") + "'");
            config.EnvioSincrono = sincrono;
            servidor_->Reinicia();
            servidor_->Define({});
            Gerar();
            sefazstandin::Comportamento b;
            b.alteraEnvelope = [variante](const std::string&, const std::string& e) { return variante.altera(e); };
            const std::string chave = chaves[0];
            if (consulta) AlteraProtocolos(CasosProtocolo().back());
            else servidor_->Define(b);
            const std::string erro = Transmitir();
            EXPECT_NE(erro, "");
            if (!consulta) {
                EXPECT_NE(erro.find("nada foi gravado"), std::string::npos) << erro;
            }
            if (consulta) {
                servidor_->Define(b);
                if (std::string(caminho) == "consulta") {
                    EXPECT_FALSE(NC::FConsultaAutorizacao(*cn, "01", config, chave, "1", "00000123"));
                } else {
                    std::string status, protocolo, dataHora, mensagem, cStat;
                    NC::PConsultarChaveAcesso(*cn, chave, status, config, "01", protocolo, dataHora, mensagem, cStat);
                    EXPECT_EQ(protocolo, "");
                    EXPECT_ANY_THROW(NC::FAtualizaStatusConsulta("01", "00000123", *cn, chave, "1"));
                }
            }
            EXPECT_NE(Coluna("STATUS"), "A");
            EXPECT_EQ(Coluna("PROTOCOLO"), "");
            EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
        }
    }
}

// The cancellation's answer as the layout allows it: registered (135, or 155 out of time) it
// records the cancellation; refused, with or without the key, the clerk reads the authority's
// reason and nothing is recorded.
TEST_F(VinculoNFCe, EveryCancellationAnswerTheLayoutAllowsIsReadAsWritten) {
    struct Desfecho {
        const char* cStat;
        bool semChave;
    };
    const std::vector<Variante> variantes = {
        VariantesDoLeiaute()[0], VariantesDoLeiaute()[1], VariantesDoLeiaute()[2],
        {"retEvento sem tpEvento nem nSeqEvento",
         [](const std::string& e) {
             return EmCada(e, "retEvento", [](const std::string& r) { return SemElemento(SemElemento(r, "tpEvento"), "nSeqEvento"); });
         }},
    };
    for (const Variante& variante : variantes) {
        for (const Desfecho d : {Desfecho{"135", false}, Desfecho{"155", false}, Desfecho{"222", false},
                                 Desfecho{"222", true}}) {
            SCOPED_TRACE(std::string(variante.nome) + ", " + d.cStat + (d.semChave ? " sem chNFe" : ""));
            Exec("DELETE FROM COMPLNFCE");
            servidor_->Reinicia();
            servidor_->Define({});
            Gerar();
            ASSERT_EQ(Transmitir(), "");
            sefazstandin::Comportamento b;
            b.alteraResposta = [d](const std::string& raiz, const std::string& r) {
                if (raiz != "envEvento") return r;
                return EmCada(r, "retEvento", [&](const std::string& e) {
                    std::string t = TrocaTexto(e, "cStat", d.cStat);
                    if (std::string(d.cStat) == "222")
                        t = SemElemento(TrocaTexto(t, "xMotivo", U("Rejeição: Protocolo de Autorização de Uso difere do cadastrado")),
                                        "nProt");
                    return d.semChave ? SemElemento(t, "chNFe") : t;
                });
            };
            b.alteraEnvelope = [variante](const std::string&, const std::string& e) { return variante.altera(e); };
            servidor_->Define(b);
            const std::string erro = Cancelar("Cliente desistiu da compra");
            if (std::string(d.cStat) == "222") {
                EXPECT_NE(erro.find("difere do cadastrado"), std::string::npos) << erro;
                EXPECT_EQ(Coluna("CANCELAMENTOXML"), "");
                EXPECT_NE(Coluna("SINCCANCELAMENTO"), "1");
                continue;
            }
            EXPECT_EQ(erro, "");
            EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
            EXPECT_NE(Coluna("CANCELASSINADAXML").find(chaves[0]), std::string::npos);
        }
    }
}

// The cancellation's answer is lost; the query then answers with the cancellation beside two
// correction letters whose answers leave out their type (the event beside each says it): the
// cancellation is recorded from the query, without a second event.
TEST_F(VinculoNFCe, TheQueryTakesTheCancellationBesideEventsWhoseAnswerLeavesOutTheirType) {
    Gerar();
    ASSERT_EQ(Transmitir(), "");
    sefazstandin::Comportamento perde;
    perde.perdeRespostaEvento = true;
    servidor_->Define(perde);
    EXPECT_NE(Cancelar("Justificativa da primeira tentativa"), "");
    sefazstandin::Comportamento b;
    b.alteraResposta = [](const std::string& raiz, const std::string& r) {
        if (raiz != "consSitNFe") return r;
        return EmCada(r, "procEventoNFe", [](const std::string& proc) {
            const std::string carta =
                EmCada(plat::ReplaceAll(proc, "110111", "110110"), "retEvento",
                       [](const std::string& e) { return SemElemento(e, "tpEvento"); });
            return carta + carta + proc;
        });
    };
    servidor_->Define(b);
    servidor_->LimpaPedidos();
    EXPECT_EQ(Cancelar("Outra justificativa qualquer"), "");
    EXPECT_EQ(Pedidos("envEvento"), 0);
    EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
    EXPECT_EQ(Coluna("MOTIVOCANC"), "Justificativa da primeira tentativa");
    EXPECT_EQ(Coluna("CANCELAMENTOXML").find("110110"), std::string::npos);
}

namespace {

const char* const kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char* const kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

// Where the answer's namespace is declared: every element of the answer takes the prefix "nfe"
// (a signature keeps its own namespace), declared once on the element named.
std::string PrefixoDeclaradoEm(const std::string& envelope, const std::string& onde) {
    std::string t = PrefixoNoEnvelope(envelope);
    const std::string declaracao = std::string(" xmlns:nfe=\"") + kPortal + "\"";
    t = plat::ReplaceAll(t, declaracao, "");
    std::size_t p;
    if (onde == "raiz") {
        const auto a = t.find('>', t.find("<nfeResultMsg")) + 1;
        p = t.find_first_of(" >", a);
    } else {
        p = t.find("<" + onde) + 1 + onde.size();
    }
    return t.insert(p, declaracao);
}

// The answer's namespace as the Body's default: the result wrapper takes a prefix for its own.
std::string PadraoNoCorpo(const std::string& envelope) {
    const auto a = envelope.find("<nfeResultMsg xmlns=\"");
    const auto b = envelope.find('"', a + 21);
    const std::string ws = envelope.substr(a + 21, b - a - 21);
    std::string t = plat::ReplaceAll(envelope, std::string(" xmlns=\"") + kPortal + "\"", "");
    t = plat::ReplaceAll(t, "<nfeResultMsg xmlns=\"" + ws + "\"", "<w:nfeResultMsg xmlns:w=\"" + ws + "\"");
    t = plat::ReplaceAll(t, "</nfeResultMsg>", "</w:nfeResultMsg>");
    return plat::ReplaceAll(t, "<soap:Body>", std::string("<soap:Body xmlns=\"") + kPortal + "\">");
}

std::string Soap11(const std::string& envelope) { return plat::ReplaceAll(envelope, kSoap12, kSoap11); }

// Every way the layouts let the answer be written, generated: the namespace on the answer's root
// as built, declared once with a prefix on the Envelope, the Body, the result wrapper or the
// root, or a default namespace on the Body; SOAP 1.2 and 1.1 in turn; comments and line breaks
// between and inside elements on every other form.
std::vector<Variante> FormasDoLeiaute() {
    std::vector<Variante> formas = {
        {"namespace na raiz", [](const std::string& e) { return e; }},
        {"prefixo declarado no Envelope", [](const std::string& e) { return PrefixoDeclaradoEm(e, "soap:Envelope"); }},
        {"prefixo declarado no Body", [](const std::string& e) { return PrefixoDeclaradoEm(e, "soap:Body"); }},
        {"prefixo declarado no nfeResultMsg", [](const std::string& e) { return PrefixoDeclaradoEm(e, "nfeResultMsg"); }},
        {"prefixo declarado na raiz", [](const std::string& e) { return PrefixoDeclaradoEm(e, "raiz"); }},
        {"namespace padrão no Body", PadraoNoCorpo},
    };
    static std::deque<std::string> nomes;  // the variants' names live as long as the tests
    std::vector<Variante> r;
    for (std::size_t i = 0; i < formas.size(); ++i) {
        const bool soap11 = i % 2 == 1, comentarios = i % 3 != 0;
        const std::string nome = std::string(formas[i].nome) + (soap11 ? ", SOAP 1.1" : ", SOAP 1.2") +
                                 (comentarios ? ", com comentários e quebras" : "");
        auto altera = formas[i].altera;
        r.push_back({nomes.emplace_back(nome).c_str(), [=](const std::string& e) {
                         std::string t = altera(e);
                         if (comentarios) t = ComentariosEntreElementos(t);
                         return soap11 ? Soap11(t) : t;
                     }});
    }
    return r;
}

// A stored document is well-formed: it parses on its own.
void BemFormado(const std::string& nome, const std::string& texto) {
    EXPECT_NO_THROW(plat::LoadXMLBytes(texto)) << nome << ": " << texto;
}

} // namespace

// A cancellation answered in every form the layouts allow, by the event's answer or (the answer
// lost) by the query that finds the note cancelled, whose events may leave out their key and type
// (the event beside gives them): the cancellation is recorded, what is stored is well-formed, and
// every reader of the stored documents reads it again as a cancellation: the guard of the
// issuing run refuses to issue the note again, a second cancellation changes nothing.
TEST_F(VinculoNFCe, EveryCancellationAnswerIsStoredWellFormedAndReadAgainByEveryReader) {
    for (const Variante& forma : FormasDoLeiaute()) {
        for (const char* caminho : {"resposta do evento", "consulta", "consulta sem chNFe nem tpEvento no retEvento",
                                    "consulta respondendo 151"}) {
            SCOPED_TRACE(std::string(forma.nome) + ", " + caminho);
            const bool consulta = std::string(caminho) != "resposta do evento";
            const bool semChave = std::string(caminho).find("sem chNFe") != std::string::npos;
            const bool foraDePrazo = std::string(caminho).find("151") != std::string::npos;
            Exec("DELETE FROM COMPLNFCE");
            servidor_->Reinicia();
            servidor_->Define({});
            Gerar();
            ASSERT_EQ(Transmitir(), "");
            ASSERT_EQ(Coluna("STATUS"), "A");
            if (consulta) {
                sefazstandin::Comportamento perde;
                perde.perdeRespostaEvento = true;
                servidor_->Define(perde);
                ASSERT_NE(Cancelar("Justificativa da primeira tentativa"), "");
                ASSERT_EQ(Coluna("CANCELAMENTOXML"), "");
            }
            sefazstandin::Comportamento b;
            b.alteraResposta = [semChave, foraDePrazo](const std::string& raiz, const std::string& r) {
                if (raiz != "consSitNFe") return r;
                // The query's own status (the first cStat) says the note was cancelled out of time.
                if (foraDePrazo) return TrocaTexto(r, "cStat", "151");
                if (!semChave) return r;
                return EmCada(r, "retEvento", [](const std::string& e) { return SemElemento(SemElemento(e, "tpEvento"), "chNFe"); });
            };
            b.alteraEnvelope = [forma](const std::string&, const std::string& e) { return forma.altera(e); };
            servidor_->Define(b);
            servidor_->LimpaPedidos();
            EXPECT_EQ(Cancelar("Cliente desistiu da compra"), "");
            EXPECT_EQ(Pedidos("envEvento"), consulta ? 0 : 1);
            EXPECT_EQ(Coluna("SINCCANCELAMENTO"), "1");
            const std::string cancelamento = Coluna("CANCELAMENTOXML"), proc = Coluna("CANCELASSINADAXML");
            BemFormado("CANCELAMENTOXML", cancelamento);
            BemFormado("CANCELASSINADAXML", proc);
            EXPECT_TRUE(NC::CancelamentoRegistrado(cancelamento, chaves[0])) << cancelamento;
            EXPECT_TRUE(NC::CancelamentoRegistrado(cancelamento)) << cancelamento;
            // The issuing run's guard: the cancelled note is never signed again.
            std::string erro;
            std::vector<std::string> n, s, c;
            NC::GerarXMLNFe(*cn, "00000123", erro, false, false, n, s, c, config, "1");
            EXPECT_NE(erro.find("está cancelada e não poderá ser emitida"), std::string::npos) << erro;
            EXPECT_EQ(Coluna("STATUS"), "A");
            EXPECT_EQ(Coluna("CANCELAMENTOXML"), cancelamento);
            // The cancellation's own check: nothing goes out again.
            servidor_->LimpaPedidos();
            EXPECT_EQ(Cancelar("Outro motivo, digitado depois"),
                      "A NFC-e já está cancelada: o cancelamento já foi registrado neste PDV e nada foi alterado.");
            EXPECT_TRUE(servidor_->Pedidos().empty());
        }
    }
}
