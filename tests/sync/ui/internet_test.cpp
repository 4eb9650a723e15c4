// The synchroniser window's Internet check against misbehaving peers: an answer at all is the
// proof, whatever it holds, and the check never holds the window past its bounds.
#include <gtest/gtest.h>

#include "support/hostilepeer.h"
#include "sync/ui/interfacesincronizador.h"

TEST(VerificacaoInternet, AnyAnswerIsTheProofAndNothingIsHeldLong) {
    struct Caso {
        const char* nome;
        hostil::Comportamento comportamento;
        bool responde;
    } casos[] = {
        {"página", hostil::Comportamento::Com({200, "text/html", "<html>ok</html>", {}, false}), true},
        {"erro do servidor", hostil::Comportamento::Com({503, "text/html", "", {}, false}), true},
        // An endless answer is taken up to the check's own cap, not the transport's 256 MB.
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim), true},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        hostil::Opcoes o;
        o.limiteBytes = 300LL * 1024 * 1024;
        hostil::HostilePeer peer(o);
        peer.Padrao(c.comportamento);
        EXPECT_EQ(InternetResponde(peer.Url("/")), c.responde);
        // What the client took of the endless answer is what the peer could push before it stopped.
        EXPECT_LT(peer.Enviados(), 32LL * 1024 * 1024);
    }
}
