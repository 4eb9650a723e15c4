/*
 * Drives the updater window and the schedule form with a test database, recorded message boxes and
 * an update server on the local machine. Tests call the timer handlers directly, then read the
 * outcome from the commands the server received, the rows in VERSOESCAB, the messages shown and
 * the calls counted by the host. The connection, the session and the parameter cache are
 * process-wide, so one Ambiente must be gone before the next is built. Both forms take the present
 * from an Agora callback, which the helpers fix at kAgora so that date limits and stored times can
 * be compared exactly.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "records/cadusua.h"
#include "records/sessao.h"
#include "standin/atualizador.h"
#include "support/geometria.h"
#include "support/testdb.h"
#include "sync-host/ui/agendaratualizacao.h"
#include "sync-host/ui/atlcliente.h"

namespace {

QApplication& AppDaTela() {
    // QApplication keeps references to argc and argv for as long as it lives, so they have to be
    // static.
    static int argc = 1;
    static char nome[] = "sync_host_ui_test";
    static char* argv[] = {nome, nullptr};
    // Qt picks its platform when the application is constructed, so the default must be set before
    // that; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void ProcessaTela() {
    // processEvents alone does not carry out deleteLater requests made outside an event loop, so
    // they are sent explicitly. Without this a closed form would still exist when a test checks
    // that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Expected values hang on this moment: 10:29 on the same day is already past, and with a limit of
// 5 days the last date allowed is 9 May.
const TDateTime kAgora = plat::EncodeDateTime(2026, 5, 4, 10, 30, 0, 0);

// The shared connection, the session's user and the parameter cache on a database of its own,
// with VERSOESCAB pointing at the stand-in update server; "Mirvano.ini" goes to a folder of its own.
struct Ambiente {
    // Order matters: con is opened from db, and members are destroyed in reverse, so the
    // connection goes before its database.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    standin::AtualizadorStandIn servidor;
    // The name depends on the process id alone, so two instances alive together would share the
    // folder and the first destructor would delete it for both.
    std::filesystem::path pasta = std::filesystem::temp_directory_path() / ("atlui-" + std::to_string(::getpid()));
    std::string anterior = std::getenv("MV_EXE_DIR") ? std::getenv("MV_EXE_DIR") : "";
    plat::ScopedRecordingMessages mensagens;

    Ambiente() {
        // Widgets may only be created once a QApplication exists, so every test gets it from here.
        AppDaTela();
        std::filesystem::create_directories(pasta);
        ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // Only a raw pointer is lent; con stays the owner, which is why the destructor resets the
        // singletons before the members go.
        TConexao::getInstancia().setConexao(con.get());
        TParametrosBO::getInstancia(con.get());
        auto usuario = std::make_unique<TCadusua>();
        usuario->Usuario = "JOAO";
        TSessao::getInstancia().setUsuarioLogado(std::move(usuario));
        // JOAO is in the list of users who may update, and the host name leads to the local
        // server; its port is set on each client by Cliente.
        con->ExecuteDirect("INSERT INTO VERSOESCAB (USAATUALIZADORONLINE, NOMESERVIDOR, USUARIOSATUALIZAVERSAO) "
                           "VALUES ('S', '127.0.0.1', 'ANA,JOAO')");
        // This is the 5 in the message that refuses a date too far ahead.
        con->ExecuteDirect("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('DIASPARAATUALIZAR', 'I', 5)");
        // State 0 lets the window go on to its search; a test that needs a busy server replaces
        // this reply with state 1.
        servidor.Roteiro("[STATUS]", {"[STATUS]:0|"});
        servidor.Start();
    }
    ~Ambiente() {
        // The server stops first, then the objects that use con are reset while it is still alive.
        servidor.Stop();
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::ResetInstance();
        if (anterior.empty()) ::unsetenv("MV_EXE_DIR");
        else ::setenv("MV_EXE_DIR", anterior.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
    // Gives the first column of the first row as text, so the statement should return a row; the
    // tests use it for counts and for the single VERSOESCAB row.
    std::string Campo(const char* sql) {
        plat::db::Query q(*con);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsString();
    }
    std::vector<std::string> Textos() {
        std::vector<std::string> t;
        for (const auto& m : mensagens->shown) t.push_back(m.text);
        return t;
    }
};

// Counts the requests instead of acting on them, so a restart or shutdown asked for by the window
// does not end the test process.
struct HostFalsoDaTela : TAtlClienteBase::IHost {
    int desconexoes = 0, reconexoes = 0, timers = 0, reinicios = 0, encerramentos = 0, verificado = 0;
    void DesconectaBancos() override { ++desconexoes; }
    void ReconectaBancos() override { ++reconexoes; }
    void DesligaTimers() override { ++timers; }
    void Reinicia() override { ++reinicios; }
    void Encerra() override { ++encerramentos; }
    void VerificacaoConcluida() override { ++verificado; }
};

// The values from "001" onwards are the ones expected back in the [CONFIGCLI] command.
TDadosAtualizador Dados(const char* programa = "ZOR") { return {programa, "JOAO", "001", "Loja Ltda", "Loja", "12345678000199"}; }

// The client refers to host, so the caller must declare the host before it. Pausa does nothing
// here, which takes the client's pauses out of the tests.
std::unique_ptr<TAtlCliente> Cliente(Ambiente& a, HostFalsoDaTela& host, const char* programa = "ZOR") {
    auto c = std::make_unique<TAtlCliente>(host, Dados(programa), nullptr, nullptr, "PDV01");
    c->Porta = a.servidor.Port();
    c->Pausa = [](int) {};
    c->Agora = [] { return kAgora; };
    return c;
}

} // namespace

TEST(TAtlClienteForm, ShownItConnectsSearchesAndUpdatesWhenTheUserAgrees) {
    Ambiente a;
    // 29.07 is ahead of the running v.29.06ro0(RL), which is what makes the window offer an
    // update.
    a.con->ExecuteDirect("INSERT INTO VERSOESITEM (CODSISTEMA, VERSAO) VALUES ('0200', '29.07')");
    // These replies are sent in turn to one [ATUALIZAR] command and take the window through to the
    // restart.
    a.servidor.Roteiro("[ATUALIZAR]", {"[ATUALIZANDO]:2|", "[PROGRESSO]:40|", "[ATUALIZANDO]:5|"});
    a.mensagens->script = {plat::MsgButton::Yes};
    HostFalsoDaTela host;
    auto c = Cliente(a, host);
    EXPECT_EQ(c->windowTitle(), "Atualizador");
    EXPECT_EQ(c->size(), QSize(343, 178));
    EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(c->LbMensagem->text(), plat::qt::ToQString("Buscando atualizações."));
    EXPECT_FALSE(c->pgrsArquivo->isVisibleTo(c.get()));
    c->show();
    // A QDialog normally closes on Escape; this window has to ignore it.
    QTest::keyClick(c.get(), Qt::Key_Escape);
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(c->Timer2->isActive());
    // Called directly instead of waiting for the timer. The connection, the question, the download
    // steps and the restart are all over when it returns.
    c->Timer2Timer();
    EXPECT_FALSE(c->Timer2->isActive());
    EXPECT_EQ(host.reinicios, 1);
    EXPECT_EQ(host.timers, 1);
    EXPECT_EQ(host.verificado, 1);
    EXPECT_EQ(c->result(), QDialog::Accepted);
    auto textos = a.Textos();
    ASSERT_GE(textos.size(), 2u);
    EXPECT_EQ(textos[0], "Existem novas versões disponiveis, atualizar agora?");
    EXPECT_EQ(textos[1], "O sistema será reiniciado para aplicar as alterações.");
    // Commands reach the server separately from the window's own work, so the test waits for all
    // four before reading the list.
    ASSERT_TRUE(a.servidor.AguardaComandos(4));
    auto cmds = a.servidor.Comandos();
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0], "[STATUS]:PDV01");
    EXPECT_EQ(cmds[1], "[CONFIGCLI]CODEMP:001|RAZEMP:Loja Ltda|NOMEMP:Loja|CGCEMP:12345678000199:PDV01");
    EXPECT_EQ(cmds[2], "[ATUALIZAR]:PDV01");
    EXPECT_EQ(cmds[3], "[BUSCAR]:PDV01");
    // Accepting must leave the refusal date empty.
    EXPECT_EQ(a.Campo("SELECT COUNT(*) FROM VERSOESCAB WHERE DATARECUSAATUALIZACAO IS NULL"), "1");
}

TEST(TAtlClienteForm, ARefusalIsRecordedOnceAndOpensTheScheduleForm) {
    Ambiente a;
    a.con->ExecuteDirect("INSERT INTO VERSOESITEM (CODSISTEMA, VERSAO) VALUES ('0200', '29.07')");
    HostFalsoDaTela host;
    for (int vez = 0; vez < 2; ++vez) {
        a.mensagens->script = {plat::MsgButton::No};
        auto c = Cliente(a, host);
        // The second refusal comes a day later, on 5 May. The date read at the end is still 4 May,
        // which proves that the first record is not overwritten.
        if (vez == 1) c->Agora = [] { return kAgora + 1.0; };
        bool agendaAberta = false;
        // The waits of the client also run timers: this one acts once the schedule form is up.
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            // The global pointer is null until the form is created, so the timer keeps polling
            // until the form exists and is visible.
            if (!frmAgendarAtualizacao || !frmAgendarAtualizacao->isVisible()) return;
            agendaAberta = frmAgendarAtualizacao->isModal();
            // Stopped before the click, so the handler cannot run again while the form is closing.
            vigia.stop();
            QTest::mouseClick(frmAgendarAtualizacao->btnCancelar, Qt::LeftButton);
        });
        vigia.start();
        c->show();
        c->Timer2Timer();
        // Runs the pending deletion, after which the global pointer must be null.
        ProcessaTela();
        EXPECT_TRUE(agendaAberta) << vez;
        EXPECT_EQ(frmAgendarAtualizacao, nullptr);
        EXPECT_EQ(host.reinicios, 0);
        // The server's list grows over both rounds: 2 commands after the first, 4 after the
        // second.
        ASSERT_TRUE(a.servidor.AguardaComandos(2 * (vez + 1)));
        EXPECT_EQ(a.servidor.Comandos().back(), "[BUSCAR]:PDV01");
    }
    EXPECT_EQ(a.Campo("SELECT VERSAORECUSAATUALIZACAO FROM VERSOESCAB"), "v.29.06ro0(RL)");
    plat::db::Query q(*a.con);
    q.SetSQL("SELECT DATARECUSAATUALIZACAO FROM VERSOESCAB");
    q.Open();
    EXPECT_EQ(q.FieldByName("DATARECUSAATUALIZACAO").AsDateTime(), kAgora);
}

TEST(TAtlClienteForm, NoOfferForAUserNotInTheListOrWhenTheServerIsBusy) {
    Ambiente a;
    a.con->ExecuteDirect("INSERT INTO VERSOESITEM (CODSISTEMA, VERSAO) VALUES ('0200', '29.07')");
    HostFalsoDaTela host;
    {
        // MARIA is not in the list 'ANA,JOAO'. The session still belongs to JOAO, so the user
        // handed to the window is the one that decides.
        auto c = std::make_unique<TAtlCliente>(host, TDadosAtualizador{"ZOR", "MARIA"}, nullptr, nullptr, "PDV01");
        c->Porta = a.servidor.Port();
        c->show();
        c->Timer2Timer();
        EXPECT_TRUE(a.Textos().empty());
        ASSERT_TRUE(a.servidor.AguardaComandos(2));
        EXPECT_EQ(a.servidor.Comandos().back(), "[BUSCAR]:PDV01");
    }
    a.servidor.Roteiro("[STATUS]", {"[STATUS]:1|"});
    // The first client's commands stay in the list, so the second client is measured against this
    // count.
    std::size_t antes = a.servidor.Comandos().size();
    auto c = Cliente(a, host);
    c->show();
    c->Timer2Timer();
    EXPECT_TRUE(a.Textos().empty());
    ASSERT_TRUE(a.servidor.AguardaComandos(antes + 1));
    c.reset();  // closes the connection: nothing else can arrive
    ASSERT_EQ(a.servidor.Comandos().size(), antes + 1);  // only the state question
    // Both runs count as a finished check, even though neither offered anything.
    EXPECT_EQ(host.verificado, 2);
}

TEST(TAtlClienteForm, AFailureCancelsTheWindowAndOnlyZorSaysSo) {
    for (const char* programa : {"ZOR", "ZUD"}) {
        Ambiente a;
        // With the server stopped before the client is built, the connection attempt has to fail.
        a.servidor.Stop();
        HostFalsoDaTela host;
        auto c = Cliente(a, host, programa);
        // Short limits keep the expected failure from holding up the test.
        c->TempoConexaoMs = 200;
        c->tmrOut->setInterval(200);
        EXPECT_EQ(c->ImgFundo->isVisibleTo(c.get()), std::string(programa) != "ZUD");
        c->show();
        c->Timer2Timer();
        EXPECT_EQ(c->result(), QDialog::Rejected);
        EXPECT_EQ(host.verificado, 0);
        if (std::string(programa) == "ZOR") {
            ASSERT_EQ(a.Textos().size(), 1u);
            // rfind with position 0 only tests how the text begins, so further detail may follow.
            EXPECT_EQ(a.Textos()[0].rfind("Não foi possível realizar a atualização de versão.\rFalha ao tentar conectar "
                                          "com o servidor de versões local.", 0),
                      0u);
        } else {
            EXPECT_TRUE(a.Textos().empty());
        }
    }
}

TEST(TAtlClienteForm, ServerStepsDriveTheMessageTheBarAndTheActivityLabel) {
    Ambiente a;
    HostFalsoDaTela host;
    auto c = Cliente(a, host);
    c->show();
    // Messages are handed in directly, without the server, so each one's effect on the controls
    // can be checked at once.
    c->RecebeMensagem("[ATUALIZANDO]:1|");
    EXPECT_EQ(c->LbMensagem->text(), plat::qt::ToQString("Realizando download de novas versões"));
    EXPECT_FALSE(c->Timer1->isActive());
    c->RecebeMensagem("[PROGRESSO]:40|");
    EXPECT_TRUE(c->pgrsArquivo->isVisible());
    EXPECT_EQ(c->pgrsArquivo->value(), 40);
    // "4x" is not a number, so the bar stays at 40.
    c->RecebeMensagem("[PROGRESSO]:4x|");
    EXPECT_EQ(c->pgrsArquivo->value(), 40);
    // Reaching 100 hides the bar again.
    c->RecebeMensagem("[PROGRESSO]:100|");
    EXPECT_FALSE(c->pgrsArquivo->isVisible());
    c->RecebeMensagem("[ATUALIZANDO]:3|");
    EXPECT_EQ(c->LbMensagem->text(), plat::qt::ToQString("Realizando atualização de base de dados"));
    // The activity label runs in step 3, which is reported without a percentage here, but not in
    // the download of step 1.
    EXPECT_TRUE(c->Timer1->isActive());
    EXPECT_TRUE(c->StaticTextLoading->isVisible());
    // Each tick adds one character: after 103 ticks the text has 103, and the next tick starts
    // over with a single "|".
    for (int i = 0; i < 103; ++i) c->Timer1Timer();
    EXPECT_EQ(c->StaticTextLoading->text().size(), 103);
    c->Timer1Timer();
    EXPECT_EQ(c->StaticTextLoading->text(), "|");
    c->RecebeMensagem("[ATUALIZANDO]:6|");
    EXPECT_FALSE(c->Timer1->isActive());
    EXPECT_FALSE(c->StaticTextLoading->isEnabled());
}

// ---- Schedule form ----------------------------------------------------------------------------

namespace {

// The form deletes itself after closing, so callers hold the result in a QPointer, which turns
// null at that point.
TfrmAgendarAtualizacao* Agenda() {
    auto* f = new TfrmAgendarAtualizacao();
    f->Agora = [] { return kAgora; };
    f->show();
    // Focus checks and typed keys depend on the form being the active window.
    QApplication::setActiveWindow(f);
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    return f;
}

// Only the digits are typed, as the mask supplies the separators: "09052026" becomes 09/05/2026.
// Clearing first keeps remains of an earlier value out of the new one.
void Digita(plat::qt::MaskedEdit* e, const char* texto) {
    e->setFocus();
    e->Clear();
    QTest::keyClicks(e, texto);
}

} // namespace

TEST(TfrmAgendarAtualizacao, MasksEnterAndAnEmptyDateMeansToday) {
    Ambiente a;
    QPointer<TfrmAgendarAtualizacao> f = Agenda();
    EXPECT_EQ(frmAgendarAtualizacao, f.data());
    EXPECT_EQ(f->windowTitle(), plat::qt::ToQString("Agendar atualização de versão"));
    EXPECT_EQ(f->edtData->text(), "__/__/____");
    EXPECT_EQ(f->edtHora->text(), "__:__");
    f->edtData->setFocus();
    // Enter on the empty date fills in the day given by Agora and moves on to the time.
    QTest::keyClick(f->edtData, Qt::Key_Return);
    EXPECT_EQ(f->edtData->Value(), "04/05/2026");
    EXPECT_TRUE(f->edtHora->hasFocus());
    // Today at a time already past.
    Digita(f->edtHora, "1029");
    // 10:29 is one minute before kAgora, so it is refused and the focus stays on the time.
    QTest::keyClick(f->edtHora, Qt::Key_Return);
    ASSERT_EQ(a.Textos().size(), 1u);
    EXPECT_EQ(a.Textos()[0], "A hora deve ser superior a hora atual.");
    EXPECT_TRUE(f->edtHora->hasFocus());
    // The button repeats the check, so a refused time cannot be stored by clicking past the field.
    QTest::mouseClick(f->btnAgendar, Qt::LeftButton);
    EXPECT_EQ(a.Textos().back(), "A hora deve ser superior a hora atual.");
    EXPECT_EQ(a.Campo("SELECT COUNT(*) FROM VERSOESCAB WHERE DT_AGENDAMENTO IS NOT NULL"), "0");
    // Blanks leave the time empty, which asks for a time; "12" further down leaves the minutes
    // open and counts as invalid. The two cases have different messages.
    Digita(f->edtHora, "  ");
    QTest::mouseClick(f->btnAgendar, Qt::LeftButton);
    EXPECT_EQ(a.Textos().back(), "Informe a hora de agendamento para atualização da versão.");
    Digita(f->edtHora, "12");
    QTest::mouseClick(f->btnAgendar, Qt::LeftButton);
    EXPECT_EQ(a.Textos().back(), "Hora inválida!");
    QTest::mouseClick(f->btnCancelar, Qt::LeftButton);
    ProcessaTela();
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(frmAgendarAtualizacao, nullptr);
}

TEST(TfrmAgendarAtualizacao, DatesOutsideTheAllowedDaysAreRefused) {
    Ambiente a;
    QPointer<TfrmAgendarAtualizacao> f = Agenda();
    // Seen from 4 May: the day before, a day 6 days ahead with a limit of 5, and a date the
    // calendar does not have.
    struct Caso {
        const char* data;
        const char* aviso;
    } casos[] = {
        {"03052026", "A data de agendamento não pode ser menor que a data atual!"},
        {"10052026", "A data de agendamento não pode ter mais de 5 dia(s) a partir da data atual!"},
        {"31022026", "Data final inválida."},
    };
    // Leaving by Tab must be stopped just like Enter.
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Tab})
        for (const auto& c : casos) {
            // Cleared for each case, so a size of 1 proves that the refusal was shown once and not
            // again on the loss of focus.
            a.mensagens->Clear();
            Digita(f->edtData, c.data);
            QTest::keyClick(f->edtData, tecla);
            ASSERT_EQ(a.Textos().size(), 1u) << c.data << " " << tecla;
            EXPECT_EQ(a.Textos()[0], c.aviso);
            EXPECT_TRUE(f->edtData->hasFocus()) << c.data << " " << tecla;
        }
    f->close();
    ProcessaTela();
}

TEST(TfrmAgendarAtualizacao, AgendarStoresTheScheduleWithTheUserAndQuarterPastMidnightAsSixteen) {
    Ambiente a;
    QPointer<TfrmAgendarAtualizacao> f = Agenda();
    // 9 May is exactly 5 days after 4 May, the last day accepted.
    Digita(f->edtData, "09052026");
    Digita(f->edtHora, "0015");
    QTest::mouseClick(f->btnAgendar, Qt::LeftButton);
    ASSERT_EQ(a.Textos().size(), 1u);
    EXPECT_EQ(a.Textos()[0], "Agendamento realizado com sucesso.\rNão desligue o servidor!\r\rCaso o sistema esteja "
                             "em execução na data e hora agendadas, o mesmo será fechado.");
    // 00:15 was typed and 00:16 is what the table must hold.
    EXPECT_EQ(a.Campo("SELECT HR_AGENDAMENTO FROM VERSOESCAB"), "00:16");
    EXPECT_EQ(a.Campo("SELECT USUARIOAGENDOUATUALIZACAO FROM VERSOESCAB"), "JOAO");
    plat::db::Query q(*a.con);
    q.SetSQL("SELECT DT_AGENDAMENTO FROM VERSOESCAB");
    q.Open();
    // The column holds the day alone; the time is kept apart in HR_AGENDAMENTO.
    EXPECT_EQ(q.FieldByName("DT_AGENDAMENTO").AsDateTime(), plat::EncodeDate(2026, 5, 9));
    ProcessaTela();
    EXPECT_TRUE(f.isNull());
}

TEST(TAtlClienteForm, AFailingSearchIsReportedAsSuch) {
    Ambiente a;
    // The server still answers, so the failure comes from the search and the message differs from
    // the one for a failed connection.
    a.con->ExecuteDirect("DROP TABLE VERSOESITEM");
    HostFalsoDaTela host;
    auto c = Cliente(a, host);
    c->show();
    c->Timer2Timer();
    EXPECT_EQ(c->result(), QDialog::Rejected);
    ASSERT_EQ(a.Textos().size(), 1u);
    EXPECT_EQ(a.Textos()[0], "Não foi possível realizar a atualização de versão.\rFalha ao solicitar atualização de versões.");
    EXPECT_EQ(host.verificado, 0);
}

// The updater and the schedule form on a 1366 x 768 display: the synchroniser's windows' geometry
// check (every control on view, whole, none over another, every button with its text).
TEST(JanelasAtualizador, ShowTheirControlsWhole) {
    Ambiente a;
    HostFalsoDaTela host;
    auto c = Cliente(a, host);
    c->move(0, 0);
    c->show();
    ProcessaTela();
    for (const auto& f : mvtest::VerificaGeometria::Falhas(*c, "Atualizador")) ADD_FAILURE() << f;
    // Showing the window started Timer2. It is stopped here so that the update does not begin
    // while the schedule form handles its events.
    c->Timer2->stop();
    c->hide();
    QPointer<TfrmAgendarAtualizacao> agenda = Agenda();
    for (const auto& f : mvtest::VerificaGeometria::Falhas(*agenda, "AgendarAtualizacao")) ADD_FAILURE() << f;
    agenda->close();
    ProcessaTela();
}

// The clerk goes on by Enter from the date and the time onto "Agendar", and Enter presses it (a
// held Enter's repeat presses nothing more); Enter on the focused "Cancelar" closes the form.
TEST(TfrmAgendarAtualizacao, EnterOnTheFocusedButtonPressesItOnce) {
    struct Caso {
        const char* botao;
        const char* agendados;
        size_t mensagens;
    };
    const Caso casos[] = {{"btnAgendar", "1", 1u}, {"btnCancelar", "0", 0u}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botao);
        Ambiente a;
        QPointer<TfrmAgendarAtualizacao> f = Agenda();
        Digita(f->edtData, "09052026");
        // From here on keys go to whichever widget has the focus, so a wrong step in the Enter
        // order would make the test fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "0015");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), f->btnAgendar);
        // "Cancelar" comes right after "Agendar" in the tab order.
        if (std::string(c.botao) == "btnCancelar") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), c.botao);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The form may already be closing, and then no widget has the focus. The last argument of
        // the event marks it as an automatic repeat.
        if (QWidget* foco = QApplication::focusWidget()) {
            QKeyEvent repete(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QApplication::sendEvent(foco, &repete);
        }
        ProcessaTela();
        EXPECT_TRUE(f.isNull());
        EXPECT_EQ(a.Textos().size(), c.mensagens);
        EXPECT_EQ(a.Campo("SELECT COUNT(*) FROM VERSOESCAB WHERE DT_AGENDAMENTO IS NOT NULL"), c.agendados);
        // Reached with a live form only when the check above failed; closing it keeps it from
        // outliving its Ambiente.
        if (f) f->close();
        ProcessaTela();
    }
}
