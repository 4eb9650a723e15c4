// The main window's tray, alert and instance rules, and the two dialogs, on embedded databases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <unistd.h>

#include "core/conexao.h"
#include "mail/envioemail.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/natela.h"
#include "records/sessao.h"
#include "support/geometria.h"
#include "support/testdb.h"
#include "sync/logsincronizacaojava.h"
#include "sync/ui/configsinc.h"
#include "sync/ui/interfacelogprocesso.h"
#include "sync/ui/interfacereprocessaerrossinc.h"
#include "sync/ui/interfacesincronizador.h"
#include "pos-model/paramsecf.h"
#include "sync-host/start/versoes.h"

namespace {

QApplication& AppDasJanelas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The one-instance lock lives in the temporary folder: this process's own, so that a running
    // synchroniser or another test process of the same user does not hold it.
    static const bool trava = [] {
        const auto pasta = std::filesystem::temp_directory_path() / ("sync_janelas_trava_" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta);
        setenv("TMPDIR", pasta.c_str(), 1);
        static const std::filesystem::path apagar = pasta;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(apagar, ec);
        });
        return true;
    }();
    (void)trava;
    static int argc = 1;
    static char nome[] = "sync_ui_janelas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class EnvioGravado : public IEnvioEmail {
public:
    void Conecta(const TContaSMTP&) override {}
    void Envia(const TMensagemEmail& m) override { enviadas.push_back(m); }
    void Desconecta() noexcept override {}
    bool EnviaPeloProgramaDeEmail(const TMensagemEmail& m) override {
        enviadas.push_back(m);
        return true;
    }
    std::vector<TMensagemEmail> enviadas;
};

class JanelasTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppDasJanelas();
        pasta_ = std::filesystem::temp_directory_path() /
                 ("sync_janelas_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pasta_ / "config").c_str(), 1);
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        conexao_->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO) VALUES "
                                "('001', 'Matriz', 'Loja', '12345678000199', 'SP')");
        TSessao::getInstancia().setFilialLogada("001");
    }
    void TearDown() override {
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
        unsetenv("MV_EXE_DIR");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(pasta_);
    }
    void ConfigSinc(const std::string& texto) { plat::WriteFileBytes(plat::BesideExe("ConfigSinc.Ini"), texto); }
    void ConfigMail() {
        plat::WriteFileBytes(plat::BesideExe("ConfigMail.ini"),
                             "[Email]\r\nNomeEmpresa=Loja\r\nDe=loja@exemplo.com\r\nServidor_smtp=smtp.exemplo.com\r\nPorta=25\r\n"
                             "Autenticado=N\r\nSSL=N\r\nOpcaoEnvio=0\r\n");
    }

    std::filesystem::path pasta_;
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    plat::ScopedRecordingMessages recados_;
};

TEST_F(JanelasTest, AlertGoesWhenTheLastSuccessIsOnAnEarlierDay) {
    // 26 hours before: the hour part of the difference is 2, within 6, but the day is earlier.
    const TDateTime agora = plat::EncodeDateTime(2026, 12, 13, 10, 0, 0, 0);
    const TDateTime hora = plat::EncodeDateTime(2026, 12, 12, 8, 0, 0, 0);
    plat::TIniFile ini(plat::BesideExe("ConfigSinc.Ini"));
    ini.WriteInteger("ALERTA", "HORAS", 6);
    ini.WriteString("ALERTA", "EMAIL", "gerente@exemplo.com");
    ini.WriteString("ULTIMA_SINC", "TENTOUSINCRONIZAR", "S");
    ini.WriteDateTime("ULTIMA_SINC", "HORA", hora);
    ConfigMail();
    EnvioGravado envio;
    TFInterfaceSincronizador janela("1.0");
    janela.EnvioEmail = &envio;
    janela.Agora = [agora] { return agora; };
    janela.VerificaFaltadeSincronizacao();
    ASSERT_EQ(envio.enviadas.size(), 1u);
    EXPECT_EQ(envio.enviadas[0].Assunto, "Alerta - Sincronização de dados Mirvano ECF / Mirvano WEB");
    EXPECT_EQ(envio.enviadas[0].Para, "gerente@exemplo.com");
    EXPECT_NE(envio.enviadas[0].Corpo.find("A última sincronização entre o Mirvano ECF e Mirvano WEB foi em "),
              std::string::npos);

    // The same day two hours before: nothing.
    envio.enviadas.clear();
    janela.Agora = [] { return plat::EncodeDateTime(2026, 12, 12, 10, 0, 0, 0); };
    janela.VerificaFaltadeSincronizacao();
    EXPECT_TRUE(envio.enviadas.empty());
}

TEST_F(JanelasTest, NoAttemptSendsNothing) {
    ConfigSinc("[ALERTA]\r\nHORAS=1\r\nEMAIL=gerente@exemplo.com\r\n");
    ConfigMail();
    EnvioGravado envio;
    TFInterfaceSincronizador janela("1.0");
    janela.EnvioEmail = &envio;
    janela.VerificaFaltadeSincronizacao();
    EXPECT_TRUE(envio.enviadas.empty());
}

TEST_F(JanelasTest, ErrorLineTurnsTheTrayToErrorAndASuccessLineBack) {
    TFInterfaceSincronizador janela("1.0");
    int verificacoes = 0;
    janela.VerificaInternet = [&verificacoes] {
        ++verificacoes;
        return true;
    };
    janela.alterarIcone(0);
    EXPECT_EQ(janela.TituloAplicacao(), "Orvalen ECF/Mirvano WEB - Sincronizado com sucesso");
    janela.AdicionaLinha(std::make_unique<TStatus>(3), "13/12/2026 10:00:00.000", "Sincronização", "falhou");
    EXPECT_EQ(janela.TituloAplicacao(), "Orvalen ECF/Mirvano WEB - Erro durante sincronização");
    EXPECT_EQ(janela.EstadoIcone(), 2);
    ASSERT_NE(janela.StatusDaLinha(1), nullptr);
    EXPECT_EQ(janela.StatusDaLinha(1)->Status, 3);
    janela.Grid->viewport()->repaint();
    EXPECT_EQ(verificacoes, 1);  // once per line, not per painted cell
    janela.AdicionaLinha(std::make_unique<TStatus>(1), "13/12/2026 10:00:01.000", "Sincronização", "ok");
    EXPECT_EQ(janela.TituloAplicacao(), "Orvalen ECF/Mirvano WEB - Sincronizado com sucesso");
    EXPECT_EQ(janela.Grid->rowCount(), 4);  // titles, two lines, the empty last row
    EXPECT_EQ(janela.Grid->item(1, 0)->background().color(), QColor(255, 128, 128));
    EXPECT_EQ(janela.Grid->item(2, 0)->background().color(), QColor(228, 255, 202));
}

// The legend reads in Portuguese, and the time and status columns show their whole texts.
TEST_F(JanelasTest, TheLegendAndTheGridShowWholeTexts) {
    TFInterfaceSincronizador janela("1.0");
    janela.resize(1366, 768);
    janela.show();
    QApplication::processEvents();
    QStringList legenda;
    for (QLabel* l : janela.findChild<QWidget*>("Panel9")->findChildren<QLabel*>()) legenda << l->text();
    EXPECT_TRUE(legenda.contains(QString::fromUtf16(u"Informação"))) << legenda.join("|").toStdString();
    janela.AdicionaLinha(std::make_unique<TStatus>(1), "15/12/2026 14:33:21.123", "Sincronização", "ok");
    const QAbstractItemView* vista = janela.Grid;
    for (int c = 0; c < 3; ++c) EXPECT_GE(janela.Grid->columnWidth(c), vista->sizeHintForColumn(c)) << c;
}

TEST_F(JanelasTest, SecondInstanceIsRefusedAndMissingSettingsEndTheStart) {
    EXPECT_FALSE(ExisteInstanciaSincronizador());
    EXPECT_FALSE(ExisteInstanciaSincronizador());  // the holder itself
    {
        TFInterfaceSincronizador janela("1.0");
        EXPECT_FALSE(janela.Inicializa());
        ASSERT_EQ(recados_->shown.size(), 1u);
        // The file and the folder it was looked for in.
        EXPECT_EQ(recados_->shown[0].text, "Configurações não encontradas!\rO sincronizador não pode ser inicializado.\r"
                                           "Nenhum arquivo MirvanoECF.Ini ou MirvanoCheckout.Ini na pasta " +
                                               pasta_.string() + ".");
    }
    // Another process of the same user meets the lock held.
    QLockFile outra(QString::fromStdString(NomeTravaSincronizador()));
    EXPECT_FALSE(outra.tryLock(0));
}

// A database that cannot be opened is told once, with the database and the cause, while the
// start keeps trying every 5 seconds.
TEST_F(JanelasTest, WrongDatabasePathIsToldOnceWithItsCause) {
    const std::string banco = (pasta_ / "nao_existe.fdb").string();
    plat::WriteFileBytes(plat::BesideExe("MirvanoECF.Ini"), "[CONEXAO]\r\nCAMINHO=" + banco + "\r\n");
    DefineParamsEcf(nullptr);
    {
        TFInterfaceSincronizador janela("1.0");
        TDateTime agora = plat::EncodeDateTime(2026, 12, 12, 10, 0, 0, 0);
        janela.Agora = [&agora] { return agora; };
        janela.CarregaPontoDeVenda = [](std::unique_ptr<plat::db::Connection>& c) {
            c = RetornaConexaoBD();
            return c && c->Connected();
        };
        ASSERT_TRUE(janela.Inicializa());
        const size_t antes = recados_->shown.size();
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            agora = TDateTime(agora.value + 6.0 / 86400);
            janela.VerificaTemporizadores();
        }
        ASSERT_EQ(recados_->shown.size(), antes + 1);
        const std::string& texto = recados_->shown.back().text;
        EXPECT_EQ(recados_->shown.back().kind, plat::MsgKind::Error);
        EXPECT_EQ(texto.rfind("O sincronizador não conseguiu conectar ao banco de dados.\rO arquivo do banco de dados " +
                                  banco + " não existe.\rDetalhe: ",
                              0),
                  0u) << texto;
        EXPECT_NE(texto.find("[CONEXAO], CAMINHO) em " + plat::BesideExe("MirvanoECF.Ini")), std::string::npos) << texto;
        EXPECT_FALSE(janela.BtAtualizar->isEnabled());
    }
    DefineParamsEcf(nullptr);
}

// The database held by another program: the cause and what to do, the engine's own lines as the
// detail, and the window's next sentence on a line of its own after them.
TEST_F(JanelasTest, TheDatabaseInUseBoxEndsTheEnginesTextBeforeItsNextSentence) {
    const std::string banco = (pasta_ / "demo.fdb").string();
    const plat::db::DbError emUso("I/O error during \"lock\" operation for file \"" + banco +
                                      "\"\nDatabase already opened with engine instance, incompatible with current",
                                  {335544344, 335545107}, -902, {"lock", banco});
    plat::WriteFileBytes(plat::BesideExe("MirvanoECF.Ini"), "[CONEXAO]\r\nCAMINHO=" + banco + "\r\n");
    DefineParamsEcf(nullptr);
    TFInterfaceSincronizador janela("1.0");
    TDateTime agora = plat::EncodeDateTime(2026, 12, 12, 10, 0, 0, 0);
    janela.Agora = [&agora] { return agora; };
    janela.CarregaPontoDeVenda = [&](std::unique_ptr<plat::db::Connection>&) {
        RegistraFalhaConexaoBD(emUso, banco);
        return false;
    };
    ASSERT_TRUE(janela.Inicializa());
    const size_t antes = recados_->shown.size();
    agora = TDateTime(agora.value + 6.0 / 86400);
    janela.VerificaTemporizadores();
    ASSERT_EQ(recados_->shown.size(), antes + 1);
    EXPECT_EQ(recados_->shown.back().text,
              "O sincronizador não conseguiu conectar ao banco de dados.\rO banco de dados " + banco +
                  " está em uso por outro programa.\rFeche o outro programa que o usa (outra cópia deste programa, "
                  "outro programa do sistema, uma ferramenta de banco de dados ou o servidor Firebird) e tente de "
                  "novo.\rDetalhe: I/O error during \"lock\" operation for file \"" + banco +
                  "\"\nDatabase already opened with engine instance, incompatible with current\rUma nova tentativa é "
                  "feita a cada 5 segundos.");
}

// A file that is no database is told as such (not as a path to check), the engine's text after it.
TEST_F(JanelasTest, AFileThatIsNoDatabaseIsToldAsSuch) {
    const std::string banco = (pasta_ / "lixo.fdb").string();
    plat::WriteFileBytes(banco, std::string(20000, 'x'));
    plat::WriteFileBytes(plat::BesideExe("MirvanoECF.Ini"), "[CONEXAO]\r\nCAMINHO=" + banco + "\r\n");
    DefineParamsEcf(nullptr);
    {
        TFInterfaceSincronizador janela("1.0");
        TDateTime agora = plat::EncodeDateTime(2026, 12, 12, 10, 0, 0, 0);
        janela.Agora = [&agora] { return agora; };
        janela.CarregaPontoDeVenda = [](std::unique_ptr<plat::db::Connection>& c) {
            c = RetornaConexaoBD();
            return c && c->Connected();
        };
        ASSERT_TRUE(janela.Inicializa());
        const size_t antes = recados_->shown.size();
        agora = TDateTime(agora.value + 6.0 / 86400);
        janela.VerificaTemporizadores();
        ASSERT_EQ(recados_->shown.size(), antes + 1);
        const std::string& texto = recados_->shown.back().text;
        EXPECT_EQ(texto.rfind("O sincronizador não conseguiu conectar ao banco de dados.\rO arquivo " + banco +
                                  " não é um banco de dados Firebird (ou está danificado).\r",
                              0),
                  0u)
            << texto;
        EXPECT_NE(texto.find("\rDetalhe: "), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Verifique o caminho do banco"), std::string::npos) << texto;
    }
    DefineParamsEcf(nullptr);
}

// Without the database the error dialogs do not open on an empty list: the window says the
// database is not connected, with its cause and where the path is set.
TEST_F(JanelasTest, ErrorDialogsWithoutTheDatabaseSayItIsNotConnected) {
    const std::string banco = (pasta_ / "nao_existe.fdb").string();
    plat::WriteFileBytes(plat::BesideExe("MirvanoECF.Ini"), "[CONEXAO]\r\nCAMINHO=" + banco + "\r\n");
    DefineParamsEcf(nullptr);
    TConexao::getInstancia().setConexao(nullptr);
    {
        TFInterfaceSincronizador janela("1.0");
        janela.CarregaPontoDeVenda = [](std::unique_ptr<plat::db::Connection>& c) {
            c = RetornaConexaoBD();
            return c && c->Connected();
        };
        struct Caso {
            std::function<void()> clique;
            const char* oQue;
        } casos[] = {
            {[&janela] { janela.btnReprocessaErrosClick(); }, "os erros da sincronização"},
            {[&janela] { janela.btnLogProcessoClick(); }, "os logs de erros de processo"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.oQue);
            recados_->Clear();
            bool abriu = false;
            // A dialog that opens all the same is closed at once (and counted).
            QTimer::singleShot(0, [&abriu] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    abriu = true;
                    w->close();
                }
            });
            c.clique();
            QApplication::processEvents();
            EXPECT_FALSE(abriu);
            ASSERT_EQ(recados_->shown.size(), 1u);
            const std::string& texto = recados_->shown[0].text;
            EXPECT_EQ(texto.rfind("O banco de dados não está conectado: " + std::string(c.oQue) + " não podem ser mostrados.\r", 0), 0u)
                << texto;
            EXPECT_NE(texto.find(banco), std::string::npos) << texto;
            EXPECT_EQ(texto.find("file \"\""), std::string::npos) << texto;
        }
    }
    DefineParamsEcf(nullptr);
}

// Offscreen there is no notification area, as on a desktop without one: closing the window must
// not hide it for good.
TEST_F(JanelasTest, WithoutNotificationAreaClosingMinimises) {
    TFInterfaceSincronizador janela("1.0");
    ASSERT_FALSE(janela.TemAreaNotificacao());
    janela.ppmAbrirClick();
    ASSERT_TRUE(janela.isVisible());
    janela.close();
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(janela.isMinimized());
}

TEST_F(JanelasTest, StartWritesTheAutostartEntryAndAsksOnlyWhenItDiffered) {
    plat::WriteFileBytes(plat::BesideExe("mirvanoecf.ini"), "[CONEXAO]\r\n");
    EXPECT_TRUE(TFInterfaceSincronizador::ConfiguracoesInformadas());
    TFInterfaceSincronizador janela("1.0");
    janela.InicializarComWindows(true);
    EXPECT_EQ(recados_->shown.size(), 1u);
    const std::string entrada = plat::ReadFileBytes(TFInterfaceSincronizador::ArquivoInicializacao());
    EXPECT_NE(entrada.find("Exec=" + plat::ExePath() + "\n"), std::string::npos);
    janela.InicializarComWindows(true);
    EXPECT_EQ(recados_->shown.size(), 1u);
}

TEST_F(JanelasTest, ReprocessingDialogSelection) {
    TLogerrosincjava e1;
    e1.Contexto = "CLIENTE";
    e1.Idtabelajava = 7;
    e1.Erros = "primeiro";
    TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(e1);
    TLogerrosincecfjava e2;
    e2.Contexto = "CLIENTEECF";
    e2.Chave = "000001";
    e2.Erros = "segundo";
    TLogSincronizacaoJavaBO::getInstancia().gravarLogErroECF(e2);
    TInterfaceReprocessaErrosSinc dialogo;
    dialogo.CodEmpresa = "001";
    dialogo.CarregaErros();
    EXPECT_EQ(dialogo.cdsErros.RecordCount(), 2);
    EXPECT_TRUE(dialogo.btnReprocessar->isEnabled());
    // Unticking one row disables "Reprocessar" although the other stays ticked.
    dialogo.dbgErrosDblClick();
    EXPECT_FALSE(dialogo.btnReprocessar->isEnabled());
    EXPECT_TRUE(dialogo.btnMarcarTodos->isEnabled());
    EXPECT_EQ(dialogo.ErrosSelecionados()->Count(), 1);
    auto ecf = dialogo.ErrosECFSelecionados();
    ASSERT_EQ(ecf->Count(), 1);
    EXPECT_EQ(ecf->Items(0)->Chave, "000001");
    dialogo.dbgErrosDblClick();
    EXPECT_TRUE(dialogo.btnReprocessar->isEnabled());
    dialogo.btnDesmarcarTodosClick();
    EXPECT_FALSE(dialogo.btnReprocessar->isEnabled());
    for (int i = 0; i < dialogo.cdsErros.RecordCount(); ++i)
        EXPECT_FALSE(dialogo.cdsErros.ValueAt(i, 0).AsBoolean()) << i;
    dialogo.btnReprocessarClick();
    ASSERT_EQ(recados_->shown.size(), 1u);
    EXPECT_EQ(recados_->shown[0].text, "Nenhum erro selecionado para efetuar o reprocessamento.");
    // The dialog stays open while the engine reprocesses.
    TSincronizacaoJava::getInstancia().Reprocessando = true;
    EXPECT_FALSE(dialogo.FormCloseQuery());
    TSincronizacaoJava::getInstancia().Reprocessando = false;
    EXPECT_TRUE(dialogo.FormCloseQuery());
}

TEST_F(JanelasTest, FailedReprocessingShowsTheEndFirstAndTheCauseAfter) {
    TLogerrosincjava e1;
    e1.Contexto = "CLIENTE";
    e1.Idtabelajava = 7;
    TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(e1);
    TInterfaceReprocessaErrosSinc dialogo;
    dialogo.CodEmpresa = "001";
    dialogo.CarregaErros();
    // The engine cannot write its text log in a folder that does not exist.
    setenv("MV_EXE_DIR", (pasta_ / "inexistente").c_str(), 1);
    dialogo.btnReprocessarClick();
    EXPECT_EQ(dialogo.cdsErros.RecordCount(), 1);  // reloaded
    ASSERT_GE(recados_->shown.size(), 2u);
    EXPECT_EQ(recados_->shown[0].text, "Reprocessamento concluído.");
    EXPECT_EQ(recados_->shown.back().text.rfind("Ocorreu um erro ao reprocessar os erros da sincronização - Motivo: ", 0),
              0u);
}

TEST_F(JanelasTest, ProcessLogPagesTwentyRows) {
    for (int i = 0; i < 20; ++i) {
        TLogprocessosincjava l;
        l.Contexto = "CST";
        l.Erros = "falha " + std::to_string(i);
        TLogSincronizacaoJavaBO::getInstancia().gravarLogProcesso(l);
    }
    TfrmInterfaceLogProcesso dialogo;
    dialogo.CodEmpresa = "001";
    dialogo.CarregaLogs();
    EXPECT_EQ(dialogo.cdsLogs.RecordCount(), 20);
    EXPECT_TRUE(dialogo.BtProximo->isEnabled());
    dialogo.BtProximoClick();
    EXPECT_EQ(dialogo.cdsLogs.RecordCount(), 20);  // the empty next page keeps the grid
    EXPECT_FALSE(dialogo.BtProximo->isEnabled());
    EXPECT_TRUE(dialogo.BtAnterior->isEnabled());
    dialogo.BtAnteriorClick();
    EXPECT_EQ(dialogo.cdsLogs.RecordCount(), 20);
    EXPECT_FALSE(dialogo.BtAnterior->isEnabled());
}

// A window the window manager has not framed yet, opened low on the display (the process log
// centred over a main window near the bottom): it is kept inside the display with the
// frame it is about to get, title bar included, and a window already inside stays where it is.
TEST_F(JanelasTest, AWindowNotFramedYetIsKeptOnTheDisplayWithItsFrame) {
    TfrmInterfaceLogProcesso log;
    log.show();
    QApplication::processEvents();
    const QRect livre = log.screen()->availableGeometry();
    const QMargins moldura(1, 30, 1, 1);
    // The frame it will have: where it stands, as tall as its content and a title bar (or the frame
    // it has, where that is wider).
    auto comMoldura = [&] {
        const QRect f = log.frameGeometry(), g = log.geometry();
        return QRect(f.topLeft(), g.size() + QSize(std::max(g.left() - f.left(), 1) + std::max(f.right() - g.right(), 1),
                                                   std::max(g.top() - f.top(), 30) + std::max(f.bottom() - g.bottom(), 1)));
    };
    // Its content fits, 10 pixels above the bottom; with the title bar above it, it would not.
    log.move(40, livre.bottom() + 1 - log.height() - 10);
    QApplication::processEvents();
    ASSERT_TRUE(livre.contains(log.geometry()));
    ASSERT_FALSE(livre.contains(comMoldura()));
    EXPECT_TRUE(plat::qt::TrazParaATela(log, moldura));
    EXPECT_TRUE(livre.contains(comMoldura())) << comMoldura().bottom() << " > " << livre.bottom();
    EXPECT_EQ(comMoldura().bottom(), livre.bottom()) << "moved only as far as the frame needs";
    EXPECT_EQ(log.x(), 40);
    // Inside with its frame: left alone.
    EXPECT_FALSE(plat::qt::TrazParaATela(log, moldura));
    log.hide();
}

// Every window of the synchroniser on a 1366 x 768 display, with a long error in the logs: the
// window fits and a clerk sees or reaches every control and every title whole.
TEST_F(JanelasTest, EveryWindowFitsTheDisplayAndShowsItsControlsWhole) {
    TLogprocessosincjava l;
    l.Contexto = "CST";
    l.Erros = "Falha de comunicação com o servidor: " + std::string(300, 'x');
    TLogSincronizacaoJavaBO::getInstancia().gravarLogProcesso(l);
    TLogerrosincjava e;
    e.Contexto = "CLIENTE";
    e.Idtabelajava = 7;
    e.Erros = "Cliente sem CPF: " + std::string(300, 'y');
    TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(e);
    ConfigSinc("[ALERTA]\r\nHORAS=6\r\nEMAIL=gerente@exemplo.com\r\n");

    TFInterfaceSincronizador principal("1.0");
    TFConfigSinc configuracao;
    TfrmInterfaceLogProcesso log;
    log.CodEmpresa = "001";
    log.CarregaLogs();
    TInterfaceReprocessaErrosSinc reprocessa;
    reprocessa.CodEmpresa = "001";
    reprocessa.CarregaErros();
    std::vector<std::string> falhas;
    for (QWidget* w : std::vector<QWidget*>{&principal, &configuracao, &log, &reprocessa}) {
        w->move(0, 0);
        w->show();
        QApplication::processEvents();
        const std::string nome = mvtest::VerificaGeometria::NomeDe(w);
        if (w->width() > 1366 || w->height() > 768) falhas.push_back(nome + ": janela maior que a tela");
        auto f = mvtest::VerificaGeometria::Falhas(*w, nome);
        falhas.insert(falhas.end(), f.begin(), f.end());
        for (QTabWidget* abas : w->findChildren<QTabWidget*>())
            for (int i = 1; i < abas->count(); ++i) {
                abas->setCurrentIndex(i);
                QApplication::processEvents();
                f = mvtest::VerificaGeometria::Falhas(*w, nome + "/" + abas->tabText(i).toStdString());
                falhas.insert(falhas.end(), f.begin(), f.end());
            }
        w->hide();
    }
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

} // namespace
