// An answer of the authority is recorded only when it is about the note sent and gives one
// outcome: the stand-in is told to change what it answers (the authority itself registered the
// note as usual), the run records nothing and reports no success, and the next correct answer
// records the note once.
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
    const char* dito;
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
        {"protocolo que outra nota tem",
         [](const std::string& p, const std::string&) { return TrocaTexto(p, "nProt", kProtocoloAlheio); },
         kProtocoloAlheio},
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
