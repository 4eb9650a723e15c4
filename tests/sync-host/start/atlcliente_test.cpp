/*
 * Checks the client that updates the program from a local version server, together with the
 * database rows that hold its schedule, refusals and allowed users. Some tests feed messages
 * straight into RecebeMensagem. Others connect with ConectaServidor and then run ConsultaStatus or
 * AtualizaAgora against a scripted server, a misbehaving one or a bare socket. The hooks Pausa,
 * Relogio and ProcessaEventos stand in for waiting, time and the event loop, so long deadlines
 * pass in moments. HostFalso counts what the client asks of the program.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "standin/atualizador.h"
#include "support/hostilepeer.h"
#include "support/testdb.h"
#include "sync-host/start/versoes.h"

// The name has 19 characters and is cut to "ESTACAO-DO-CAIX", which has 15. ComandoConfigCli gives
// the text without a computer name; the name is added when the command is sent, as the TCP test
// below shows.
TEST(TAtlClienteBase, CommandsCarryTheComputerNameCutToFifteen) {
    TAtlClienteBase c("ESTACAO-DO-CAIXA-01");
    EXPECT_EQ(c.Comando("[BUSCAR]"), "[BUSCAR]:ESTACAO-DO-CAIX");
    EXPECT_EQ(TAtlClienteBase::ComandoConfigCli("001", "Loja Ltda", "Loja", "12345678000199"),
              "[CONFIGCLI]CODEMP:001|RAZEMP:Loja Ltda|NOMEMP:Loja|CGCEMP:12345678000199");
}

// The messages build on each other within one client: progress, animation, error and end are state
// that later messages change or leave alone. That is why each new scenario takes a new client.
TEST(TAtlClienteBase, ServerMessagesDriveTheUpdate) {
    plat::ScopedRecordingMessages msgs;
    TAtlClienteBase c("PDV");
    // "4x" is not a number, so the message is dropped and the bar stays hidden.
    c.RecebeMensagem("[PROGRESSO]:4x|");
    EXPECT_FALSE(c.BarraVisivel);
    c.RecebeMensagem("[PROGRESSO]:40|arquivo");
    EXPECT_TRUE(c.BarraVisivel);
    EXPECT_EQ(c.Progresso, 40);
    // Reaching 100 hides the bar, it does not leave it full.
    c.RecebeMensagem("[PROGRESSO]:100|");
    EXPECT_FALSE(c.BarraVisivel);
    c.RecebeMensagem("[ATUALIZANDO]:2|");
    EXPECT_EQ(c.Mensagem, "Realizando backup do banco de dados");
    EXPECT_TRUE(c.Animacao);
    c.RecebeMensagem("[ATUALIZANDO]:1|");
    EXPECT_FALSE(c.Animacao);
    c.RecebeMensagem("[STATUS]");  // no ":" carries 0
    c.RecebeMensagem("[STATUS]:3|");
    // The 3 received last does not replace the 0.
    EXPECT_EQ(c.StatusServidor, 0);
    EXPECT_FALSE(c.Fim);
    c.RecebeMensagem("[ATUALIZANDO]:5|");
    EXPECT_TRUE(c.Fim);
    EXPECT_TRUE(c.Reinicia());
    EXPECT_TRUE(msgs->shown.empty());

    // An error is remembered until the end: code 7 still ends the update, but Reinicia now answers
    // false. The end message adds no warning of its own, so one message is recorded.
    TAtlClienteBase e("PDV");
    e.RecebeMensagem("[ERRO]:8|");
    e.RecebeMensagem("[ATUALIZANDO]:7|");
    EXPECT_TRUE(e.Fim);
    EXPECT_FALSE(e.Reinicia());
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "[ERRO 8] Erro ao tentar conectar no banco de dados das versões.");
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Warning);
    TAtlClienteBase x("PDV");
    x.RecebeMensagem("[ERRO]:12|");  // no warning, still a failed end
    EXPECT_EQ(msgs->shown.size(), 1u);
    EXPECT_FALSE(x.Reinicia());
}

// GravaRecusa takes the version from the global VersaoSistema at the time of the call. The second
// refusal, two days later and under another version, must leave both columns as the first one
// wrote them.
TEST(TAtlClienteBase, RefusalsKeepTheFirstDateAndBuild) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    // The refusal is kept in a row that already exists, so one has to be there first.
    con->ExecuteDirect("INSERT INTO VERSOESCAB (CAMINHOVALIDO) VALUES (1)");
    VersaoSistema = "v.29.06ro0(RL)";
    TAtlClienteBase::GravaRecusa(*con, plat::EncodeDateTime(2026, 5, 4, 10, 0, 0, 0));
    VersaoSistema = "v.30";
    TAtlClienteBase::GravaRecusa(*con, plat::EncodeDateTime(2026, 5, 6, 10, 0, 0, 0));
    plat::db::Query q(*con);
    q.SetSQL("SELECT DATARECUSAATUALIZACAO, VERSAORECUSAATUALIZACAO FROM VERSOESCAB");
    q.Open();
    EXPECT_EQ(q.FieldByName("DATARECUSAATUALIZACAO").AsDateTime(), plat::EncodeDateTime(2026, 5, 4, 10, 0, 0, 0));
    EXPECT_EQ(q.FieldByName("VERSAORECUSAATUALIZACAO").AsString(), "v.29.06ro0(RL)");
}

TEST(TAtlClienteBase, NewVersionsAndAllowedUsers) {
    mvtest::TestDatabase db;
    auto con = db.Connect();
    TDateTime agora = plat::EncodeDateTime(2026, 5, 4, 10, 30, 0, 0);
    con->ExecuteDirect("INSERT INTO VERSOESCAB (USUARIOSATUALIZAVERSAO) VALUES ('ANA,JOAO')");
    con->ExecuteDirect("INSERT INTO VERSOESITEM (CODSISTEMA) VALUES ('0000')");
    con->ExecuteDirect("INSERT INTO VERSOESITEM (CODSISTEMA) VALUES ('0131')");
    // The rows for "0000" and "0131" don't count as new versions. The answer changes once "0007"
    // is added.
    EXPECT_FALSE(TAtlClienteBase::ExistemNovasVersoes(*con, agora));
    con->ExecuteDirect("INSERT INTO VERSOESITEM (CODSISTEMA) VALUES ('0007')");
    EXPECT_TRUE(TAtlClienteBase::ExistemNovasVersoes(*con, agora));
    // The date is written day first and is the day of agora. A schedule for 10:30 still holds the
    // update back at 10:30 exactly; moved to 10:29 it has passed and no longer does.
    con->ExecuteDirect("UPDATE VERSOESCAB SET DT_AGENDAMENTO = '04.05.2026', HR_AGENDAMENTO = '10:30'");
    EXPECT_FALSE(TAtlClienteBase::ExistemNovasVersoes(*con, agora));  // scheduled for later today
    con->ExecuteDirect("UPDATE VERSOESCAB SET HR_AGENDAMENTO = '10:29'");
    EXPECT_TRUE(TAtlClienteBase::ExistemNovasVersoes(*con, agora));
    EXPECT_TRUE(TAtlClienteBase::UsuarioPodeAtualizar(*con, "JOAO"));
    // "JOA" is the beginning of a listed name, so this proves that whole names are compared and
    // not parts of the list.
    EXPECT_FALSE(TAtlClienteBase::UsuarioPodeAtualizar(*con, "JOA"));
}

// The two checks return the message for the user, or an empty text when the value is accepted. The
// date check also hands back the parsed date through its last argument, and the lines below go on
// using it.
TEST(AgendamentoAtualizacao, DateAndTimeChecksAndTheStoredSchedule) {
    TDateTime agora = plat::EncodeDateTime(2026, 5, 4, 10, 30, 0, 0);
    TDateTime data;
    // An untouched input mask counts as today, so a blank date is accepted.
    EXPECT_EQ(AgendamentoValidaData("  /  /    ", agora, 5, data), "");
    EXPECT_EQ(data, plat::EncodeDate(2026, 5, 4));
    EXPECT_EQ(AgendamentoValidaData("03/05/2026", agora, 5, data), "A data de agendamento não pode ser menor que a data atual!");
    EXPECT_EQ(AgendamentoValidaData("10/05/2026", agora, 5, data),
              "A data de agendamento não pode ter mais de 5 dia(s) a partir da data atual!");
    EXPECT_EQ(AgendamentoValidaData("31/02/2026", agora, 5, data), "Data final inválida.");
    // With 4 May as today and a limit of 5 days, 9 May is the last day accepted and 10 May is
    // refused. From here on data holds 9 May, which is also the date stored further down.
    EXPECT_EQ(AgendamentoValidaData("09/05/2026", agora, 5, data), "");
    EXPECT_EQ(AgendamentoValidaHora("  :  ", data, agora), "Informe a hora de agendamento para atualização da versão.");
    EXPECT_EQ(AgendamentoValidaHora("25:00", data, agora), "Hora inválida");  // the shared time check's own
    EXPECT_EQ(AgendamentoValidaHora("1 :30", data, agora), "Hora inválida!");
    // The time is compared with the clock just when the date is today. On 4 May 10:29 is refused
    // and 10:30, the current minute, is accepted, while 08:00 passes for the next day.
    EXPECT_EQ(AgendamentoValidaHora("10:29", plat::EncodeDate(2026, 5, 4), agora), "A hora deve ser superior a hora atual.");
    EXPECT_EQ(AgendamentoValidaHora("10:30", plat::EncodeDate(2026, 5, 4), agora), "");
    EXPECT_EQ(AgendamentoValidaHora("08:00", plat::EncodeDate(2026, 5, 5), agora), "");

    mvtest::TestDatabase db;
    auto con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    // With no row in VERSOESCAB there is nothing to update, so the call returns false and shows no
    // message.
    EXPECT_FALSE(AgendamentoGrava(*con, data, "00:15", "ANA"));
    EXPECT_TRUE(msgs->shown.empty());
    con->ExecuteDirect("INSERT INTO VERSOESCAB (CAMINHOVALIDO) VALUES (1)");
    EXPECT_TRUE(AgendamentoGrava(*con, data, "00:15", "ANA"));
    plat::db::Query q(*con);
    q.SetSQL("SELECT DT_AGENDAMENTO, HR_AGENDAMENTO, USUARIOAGENDOUATUALIZACAO FROM VERSOESCAB");
    q.Open();
    // The stored time is not the one passed in: 00:15 is kept as 00:16.
    EXPECT_EQ(q.FieldByName("HR_AGENDAMENTO").AsString(), "00:16");
    EXPECT_EQ(q.FieldByName("USUARIOAGENDOUATUALIZACAO").AsString(), "ANA");
    EXPECT_EQ(q.FieldByName("DT_AGENDAMENTO").AsDateTime(), data);
    ASSERT_EQ(msgs->shown.size(), 1u);
    // rfind with position 0 tests how the text begins, so the rest of the message is free to vary.
    EXPECT_EQ(msgs->shown[0].text.rfind("Agendamento realizado com sucesso.\rNão desligue o servidor!", 0), 0u);
}

namespace {

// Counts the requests to the program instead of carrying them out, so a test can tell a restart
// from a shutdown and survive both.
struct HostFalso : TAtlClienteBase::IHost {
    int desconexoes = 0, reconexoes = 0, timers = 0, reinicios = 0, encerramentos = 0;
    void DesconectaBancos() override { ++desconexoes; }
    void ReconectaBancos() override { ++reconexoes; }
    void DesligaTimers() override { ++timers; }
    void Reinicia() override { ++reinicios; }
    void Encerra() override { ++encerramentos; }
};

struct ServidorVersoes {
    standin::AtualizadorStandIn servidor;
    mvtest::TestDatabase db;
    // Declared after db, so the connection is closed before the database it belongs to goes away.
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    std::filesystem::path pasta = std::filesystem::temp_directory_path() / ("atl-" + std::to_string(::getpid()));
    // Read before the constructor's body overwrites the variable. The null test is needed because
    // a std::string can't be built from a null pointer. An unset variable and an empty one both
    // end up as empty, and the destructor then unsets it.
    std::string anterior = std::getenv("MV_EXE_DIR") ? std::getenv("MV_EXE_DIR") : "";
    ~ServidorVersoes() {
        if (anterior.empty()) ::unsetenv("MV_EXE_DIR");
        else ::setenv("MV_EXE_DIR", anterior.c_str(), 1);
        std::error_code ec;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::filesystem::remove_all(pasta, ec);
    }
    ServidorVersoes() {
        std::filesystem::create_directories(pasta);
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        servidor.Start();
        con->ExecuteDirect("INSERT INTO VERSOESCAB (USAATUALIZADORONLINE, NOMESERVIDOR) VALUES ('S', '127.0.0.1')");
    }
};

} // namespace

TEST(TAtlClienteTcp, TheUpdateEndsOnItsEndMessageAndRestartsUnlessAnErrorCameFirst) {
    for (bool comErro : {false, true}) {
        ServidorVersoes s;
        // The unreadable progress value is sent in the middle on purpose: it must not disturb the
        // update that is under way.
        std::vector<std::string> msgs = {"[ATUALIZANDO]:1|", "[PROGRESSO]:4x|"};
        // The error by itself doesn't end the update. The end message still follows, and the
        // remembered error turns the restart into a shutdown.
        if (comErro) msgs.push_back("[ERRO]:2|");
        msgs.push_back("[ATUALIZANDO]:5|");
        s.servidor.Roteiro("[ATUALIZAR]", msgs);
        s.servidor.Roteiro("[STATUS]", {"[STATUS]:0|"});
        plat::ScopedRecordingMessages mensagens;
        TAtlClienteBase c("PDV01");
        c.Porta = s.servidor.Port();
        // Replaces the real wait with nothing, so the test takes no longer than the exchange
        // itself.
        c.Pausa = [](int) {};
        ASSERT_TRUE(c.ConectaServidor(*s.con));
        EXPECT_EQ(c.ConsultaStatus(), 0);
        HostFalso host;
        c.AtualizaAgora(host, TAtlClienteBase::ComandoConfigCli("001", "Loja", "Loja", "1"));
        EXPECT_EQ(host.reinicios, comErro ? 0 : 1);
        EXPECT_EQ(host.encerramentos, comErro ? 1 : 0);
        EXPECT_EQ(host.timers, 1);
        EXPECT_GE(host.reconexoes, 1);
        EXPECT_FALSE(c.BarraVisivel);
        auto cmds = s.servidor.Comandos();
        // The order is fixed: the status question made above, then the customer's data, then the
        // update request. Each carries the computer name after a final colon.
        ASSERT_GE(cmds.size(), 3u);
        EXPECT_EQ(cmds[0], "[STATUS]:PDV01");
        EXPECT_EQ(cmds[1], "[CONFIGCLI]CODEMP:001|RAZEMP:Loja|NOMEMP:Loja|CGCEMP:1:PDV01");
        EXPECT_EQ(cmds[2], "[ATUALIZAR]:PDV01");
        // The address read from the database has to end up in the ini file in the program's
        // folder.
        EXPECT_NE(plat::ReadFileBytes(plat::BesideExe("Mirvano.ini")).find("Servidor=127.0.0.1"), std::string::npos);
        EXPECT_EQ(mensagens->shown.back().text, comErro ? "O sistema será encerrado. Em caso de dúvida sobre o erro, contate o Suporte Técnico."
                                                       : "O sistema será reiniciado para aplicar as alterações.");
    }
}

// An updater that is not in use is an ordinary answer, false, and the status then reads 1. An
// updater in use whose server can't be reached is a failure and throws.
TEST(TAtlClienteTcp, NoServerInUseOrUnreachable) {
    ServidorVersoes s;
    TAtlClienteBase c("PDV01");
    c.Porta = s.servidor.Port();
    s.con->ExecuteDirect("UPDATE VERSOESCAB SET USAATUALIZADORONLINE = 'N'");
    EXPECT_FALSE(c.ConectaServidor(*s.con));
    EXPECT_EQ(c.ConsultaStatus(), 1);
    s.con->ExecuteDirect("UPDATE VERSOESCAB SET USAATUALIZADORONLINE = 'S'");
    // The client keeps the port of the stopped server, so the next attempt finds nobody listening.
    s.servidor.Stop();
    try {
        c.ConectaServidor(*s.con);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao tentar conectar com o servidor de versões local.", 0), 0u);
    }
}

// A server that takes the commands and then closes every connection: the update ends with a
// message after a bounded number of reconnections, paced by the pause, and the program ends.
TEST(TAtlClienteTcp, AServerThatClosesEveryConnectionEndsTheUpdateAfterBoundedRetries) {
    hostil::Opcoes o;
    // The version server's protocol is plain text over TCP, so the peer must not wait for an HTTP
    // request.
    o.http = false;
    o.quietoMs = 50;
    // The first connection closes once the update was asked for, however slowly the client gets there.
    o.quietoPrimeiraMs = 20000;
    o.fimDoPedido = "[ATUALIZAR]:PDV01";
    hostil::HostilePeer peer(o);
    peer.Padrao(hostil::Comportamento::De(hostil::Ataque::FechaSemResposta));
    ServidorVersoes s;
    plat::ScopedRecordingMessages mensagens;
    TAtlClienteBase c("PDV01");
    c.Porta = peer.Porta();
    int pausas = 0;
    // The comparison adds 1 for a pause of exactly the reconnection length and 0 for any other, so
    // this counts pauses and not milliseconds.
    c.Pausa = [&pausas](int ms) { pausas += ms == TAtlClienteBase::kPausaReconexaoMs; };
    ASSERT_TRUE(c.ConectaServidor(*s.con));
    HostFalso host;
    c.AtualizaAgora(host, TAtlClienteBase::ComandoConfigCli("001", "Loja", "Loja", "1"));
    EXPECT_EQ(host.encerramentos, 1);
    EXPECT_EQ(host.reinicios, 0);
    // The first connection plus the permitted reconnections. A client that retried without end
    // would go past this.
    EXPECT_LE(peer.Conexoes(), 1 + TAtlClienteBase::kReconexoesSeguidas);
    // One before each reconnection after the first, and the one before the databases reopen.
    EXPECT_EQ(pausas, TAtlClienteBase::kReconexoesSeguidas - 1 + 1);
    // The last two messages are examined: the warning about the lost connection and, after it, the
    // notice that the program closes.
    ASSERT_GE(mensagens->shown.size(), 2u);
    const auto& aviso = mensagens->shown[mensagens->shown.size() - 2];
    EXPECT_EQ(aviso.kind, plat::MsgKind::Warning);
    EXPECT_EQ(aviso.text.rfind("A conexão com o servidor de versões foi perdida", 0), 0u) << aviso.text;
    EXPECT_EQ(mensagens->shown.back().text,
              "O sistema será encerrado. Em caso de dúvida sobre o erro, contate o Suporte Técnico.");
    ASSERT_FALSE(peer.Pedidos().empty());
    EXPECT_NE(peer.Pedidos()[0].linha.find("[ATUALIZAR]:PDV01"), std::string::npos);
}

// A server that takes the update request and then holds the connection without a message (silent,
// or sending bytes that are no message), or one that keeps the update going past the whole
// deadline: the client tells the user and restarts, on a clock that runs a second per pass.
TEST(TAtlClienteTcp, AServerThatHoldsTheUpdateMeetsTheDeadlines) {
    struct Caso {
        const char* nome;
        hostil::Ataque ataque;
        // Whichever limit is reached first decides the warning. In the last case the peer is as
        // silent as in the first, but the 20 s total runs out before the 60 s allowed for a
        // message.
        long prazoMensagemMs, prazoTotalMs;
        const char* aviso;
    } casos[] = {
        {"silêncio", hostil::Ataque::Silencio, 60000, 3600000,
         "O servidor de versões não enviou nenhuma mensagem em 1 minuto(s)."},
        {"bytes que não são mensagem", hostil::Ataque::CorpoSemFim, 60000, 3600000,
         "O servidor de versões não enviou nenhuma mensagem em 1 minuto(s)."},
        {"atualização sem fim", hostil::Ataque::Silencio, 60000, 20000, "A atualização não terminou em 20 segundo(s)."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        hostil::Opcoes o;
        o.http = false;
        o.quietoMs = 50;
        o.quietoPrimeiraMs = 20000;
        o.fimDoPedido = "[ATUALIZAR]:PDV01";
        o.limiteMs = 3000;  // a client that does not stop fails the test, it does not hang it
        o.limiteBytes = 64LL * 1024 * 1024;
        hostil::HostilePeer peer(o);
        peer.Padrao(hostil::Comportamento::De(caso.ataque));
        ServidorVersoes s;
        plat::ScopedRecordingMessages mensagens;
        TAtlClienteBase c("PDV01");
        c.Porta = peer.Porta();
        c.Pausa = [](int) {};
        c.PrazoMensagemMs = caso.prazoMensagemMs;
        c.PrazoTotalMs = caso.prazoTotalMs;
        auto relogio = std::chrono::steady_clock::time_point{};
        // Each reading moves the clock on by one second, so a limit of 60000 ms is used up after
        // about sixty readings and no real minute goes by.
        c.Relogio = [&relogio] { return relogio += std::chrono::seconds(1); };
        ASSERT_TRUE(c.ConectaServidor(*s.con));
        HostFalso host;
        c.AtualizaAgora(host, TAtlClienteBase::ComandoConfigCli("001", "Loja", "Loja", "1"));
        EXPECT_EQ(host.reinicios, 1);
        EXPECT_EQ(host.encerramentos, 0);
        // Meeting a deadline ends the update for good: the client doesn't connect again to try
        // once more.
        EXPECT_EQ(peer.Conexoes(), 1);
        // The warning says the restart; the update is never announced as applied.
        ASSERT_EQ(mensagens->shown.size(), 1u);
        const auto& aviso = mensagens->shown.back();
        EXPECT_EQ(aviso.kind, plat::MsgKind::Warning);
        EXPECT_EQ(aviso.text, std::string(caso.aviso) + " A atualização pode não ter sido concluída; o sistema será reiniciado.");
    }
}

namespace {

// A peer driven from the test's own thread: it takes the client's connection and sends each piece
// when the test says, so that a message reaches the client cut where the test chose.
struct PeerNaMao {
    int escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int conexao = -1;
    int porta = 0;
    PeerNaMao() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The port was left at zero, so the system picks a free one at bind, and getsockname reads
        // back which one it was.
        if (::bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(escuta, 1) == 0 &&
            ::getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            porta = ntohs(a.sin_port);
    }
    ~PeerNaMao() {
        if (conexao >= 0) ::close(conexao);
        ::close(escuta);
    }
    // The client connected already (the connection waits in the backlog).
    bool Aceita() { return (conexao = ::accept(escuta, nullptr, nullptr)) >= 0; }
    // Without MSG_NOSIGNAL, sending to a client that has already closed would raise SIGPIPE and
    // end the whole test program.
    void Envia(const std::string& t) const { ::send(conexao, t.data(), t.size(), MSG_NOSIGNAL); }
};

} // namespace

// Each message of the server cut at every byte, the two pieces read apart: the end message ends
// the update, an error is a failure (the end message after it changes nothing) and the state is
// the state. Before, the tail of a read was taken as a message of its own and lost.
TEST(TAtlClienteTcp, AMessageCutAnywhereIsReadWhole) {
    const std::string kReinicio = "O sistema será reiniciado para aplicar as alterações.";
    const std::string kEncerra = "O sistema será encerrado. Em caso de dúvida sobre o erro, contate o Suporte Técnico.";
    struct Caso {
        const char* nome;
        std::string mensagem, depois;  // depois: sent with the second piece
        // Chooses what is expected: a restart, a shutdown after the error, or just a status answer
        // with no update run.
        enum { Fim, Erro, Estado } tipo;
    } casos[] = {
        {"fim", "[ATUALIZANDO]:5|", "", Caso::Fim},
        {"fim com texto", "[PROGRESSO]:100|[ATUALIZANDO]:7|concluída", "", Caso::Fim},
        {"erro", "[ERRO]:4|", "[ATUALIZANDO]:7|", Caso::Erro},
        {"estado", "[STATUS]:0|", "", Caso::Estado},
    };
    // One database and folder serve all the cuts; its own server is not used, because the client's
    // port is set to the peer's.
    ServidorVersoes s;
    for (const Caso& caso : casos) {
        // Starts at 1 and stops before the full length, so both pieces hold at least one byte.
        // "[STATUS]:0|" has 11 characters and so gives 10 cuts.
        for (std::size_t corte = 1; corte < caso.mensagem.size(); ++corte) {
            SCOPED_TRACE(std::string(caso.nome) + ", cortada em " + std::to_string(corte));
            PeerNaMao peer;
            ASSERT_NE(peer.porta, 0);
            plat::ScopedRecordingMessages mensagens;
            TAtlClienteBase c("PDV01");
            c.Porta = peer.porta;
            c.Pausa = [](int) {};
            c.PrazoMensagemMs = 60000;
            auto relogio = std::chrono::steady_clock::time_point{};
            c.Relogio = [&relogio] { return relogio += std::chrono::seconds(1); };
            // Client and peer share this thread. Connecting succeeds before Aceita because the
            // system completes the connection from the listen queue; calling Aceita first would
            // block for ever.
            ASSERT_TRUE(c.ConectaServidor(*s.con));
            ASSERT_TRUE(peer.Aceita());
            int passo = 0;
            // The client calls this while it waits, which is the peer's one chance to act. The
            // head goes out on the first pass and the rest on the second, so the client meets an
            // incomplete message in between.
            c.ProcessaEventos = [&] {
                ++passo;
                if (passo == 1) peer.Envia(caso.mensagem.substr(0, corte));
                if (passo == 2) peer.Envia(caso.mensagem.substr(corte) + caso.depois);
            };
            if (caso.tipo == Caso::Estado) {
                EXPECT_EQ(c.ConsultaStatus(200), 0);
                EXPECT_TRUE(mensagens->shown.empty());
                continue;
            }
            HostFalso host;
            c.AtualizaAgora(host, TAtlClienteBase::ComandoConfigCli("001", "Loja", "Loja", "1"));
            // With a second per clock reading, a client that missed the message would need far
            // more passes to reach its 60 s limit.
            EXPECT_LT(passo, 10);  // no deadline waited for
            std::vector<std::string> textos;
            for (const auto& m : mensagens->shown) textos.push_back(m.text);
            if (caso.tipo == Caso::Fim) {
                EXPECT_EQ(host.reinicios, 1);
                // The restart notice must be the sole message: a half-read message must not
                // produce a warning of its own.
                EXPECT_EQ(textos, std::vector<std::string>{kReinicio});
            } else {
                EXPECT_EQ(host.reinicios, 0);
                EXPECT_EQ(host.encerramentos, 1);
                // The order counts as well: first the error's own text, then the closing notice.
                // The 7 that arrives with the second piece must not announce a restart.
                EXPECT_EQ(textos, (std::vector<std::string>{
                                      "[ERRO 4] Erro ao tentar realizar atualização de base de dados.\rFavor entrar em "
                                      "contato com a Central de Suporte.",
                                      kEncerra}));
            }
        }
    }
}

TEST(TAtlClienteBase, DeadlinesFromTheSettings) {
    // Needed for its program folder, where the ini file is written and then looked up; no
    // connection is made.
    ServidorVersoes s;
    {
        // The inner block ends the ini object's life before the client is created, because the
        // client already has its limits once constructed.
        plat::TIniFile ini(plat::BesideExe("Mirvano.ini"));
        ini.WriteString("ATUALIZADOR", "TIMEOUTRESPOSTA", "120000");
        ini.WriteString("ATUALIZADOR", "TIMEOUTTOTAL", "-1");
    }
    TAtlClienteBase c("PDV01");
    EXPECT_EQ(c.PrazoMensagemMs, 120000);
    // A total of -1 is not taken as a limit; the client falls back to four hours, 14400000 ms. The
    // valid 120000 beside it is used as written.
    EXPECT_EQ(c.PrazoTotalMs, 4L * 60 * 60 * 1000);
}
