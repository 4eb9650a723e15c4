// The main window's timers on its clock: the start loads after 5 s, then a whole cycle runs every
// IntervaloSincJava minutes against the stand-in web edition, without the test waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <unistd.h>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "records/sessao.h"
#include "standin/standin.h"
#include "support/testdb.h"
#include "general/funcoesmirvano.h"
#include "sync/logsincronizacaojava.h"
#include "sync/sincronizacaojava.h"
#include "sync/ui/interfacereprocessaerrossinc.h"
#include "sync/ui/interfacesincronizador.h"

namespace {

QApplication& AppDoCiclo() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The one-instance lock lives in the temporary folder: this process's own, so that a running
    // synchroniser or another test process of the same user does not hold it.
    static const bool trava = [] {
        const auto pasta = std::filesystem::temp_directory_path() / ("sync_ciclo_trava_" + std::to_string(::getpid()));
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
    static char nome[] = "sync_ui_ciclo_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class CicloTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppDoCiclo();
        pasta_ = std::filesystem::temp_directory_path() / ("sync_ciclo_" + std::to_string(::getpid()));
        std::filesystem::remove_all(pasta_);
        std::filesystem::create_directories(pasta_);
        setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (pasta_ / "config").c_str(), 1);
        conexao_ = banco_.Connect();
        TConexao::getInstancia().setConexao(conexao_.get());
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        CriaFuncoesMirvano();
        conexao_->ExecuteDirect("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, IDFILIALJAVA, "
                                "COD_FILIAL_JAVA) VALUES ('001', 'Matriz', 'Loja', '12345678000199', 'SP', '42', 'F7')");
        servico_.Start();
        plat::WriteFileBytes(plat::BesideExe("MirvanoECF.Ini"), "[CONEXAO]\r\n");
    }
    void TearDown() override {
        servico_.Stop();
        DefineParamsEcf(nullptr);
        TParametrosBO::ResetInstance();
        TSessao::ResetInstance();
        TConexao::getInstancia().setConexao(nullptr);
        TConexao::ResetInstance();
        conexao_.reset();
        unsetenv("MV_EXE_DIR");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(pasta_);
    }
    // The till the program's start would load: NFC-e, branch 001, machine 001, the stand-in.
    void Pdv(int minutos) {
        auto p = std::make_unique<TParamsEcf>();
        p->CodEmpresa = "001";
        p->Pdv = "01";
        p->Maquina = "001";
        p->UsaNFCe = true;
        p->BuscarDavWSJava = servico_.WsdlUrl();
        p->IntervaloSincJava = minutos;
        DefineParamsEcf(std::move(p));
    }
    std::string Hora() {
        const std::string arquivo = plat::BesideExe("ConfigSinc.Ini");
        return plat::FileExists(arquivo) ? plat::TIniFile(arquivo).ReadString("ULTIMA_SINC", "HORA", "") : "";
    }
    std::string Grade(const TFInterfaceSincronizador& j) {
        std::string s;
        for (int r = 1; r < j.Grid->rowCount(); ++r)
            if (auto* i = j.Grid->item(r, 3)) s += plat::qt::FromQString(i->text()) + "\n";
        return s;
    }

    std::filesystem::path pasta_;
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
    standin::StandIn servico_;
    plat::ScopedRecordingMessages recados_;
};

} // namespace

TEST_F(CicloTest, StartLoadsAfterFiveSecondsThenACycleRunsEveryInterval) {
    Pdv(2);
    TDateTime agora = plat::EncodeDateTime(2025, 3, 5, 10, 0, 0, 0);
    TFInterfaceSincronizador janela("1.0");
    janela.Agora = [&agora] { return agora; };
    janela.VerificaInternet = [] { return true; };
    int cargas = 0;
    janela.CarregaPontoDeVenda = [&cargas](std::unique_ptr<plat::db::Connection>&) {
        ++cargas;
        return true;
    };
    auto avanca = [&](int ms) {
        agora = TDateTime(agora.value + ms / 86400000.0);
        janela.VerificaTemporizadores();
    };
    ASSERT_TRUE(janela.Inicializa());
    EXPECT_TRUE(janela.tmrInicializacao->isActive());
    EXPECT_TRUE(janela.tmrEnviaEmail->isActive());
    EXPECT_EQ(janela.tmrEnviaEmail->interval(), 3600000);
    EXPECT_FALSE(janela.BtAtualizar->isEnabled());

    avanca(4999);
    EXPECT_EQ(cargas, 0);
    avanca(1);
    EXPECT_EQ(cargas, 1);
    EXPECT_FALSE(janela.tmrInicializacao->isActive());
    EXPECT_TRUE(janela.BtAtualizar->isEnabled());
    ASSERT_TRUE(janela.tmrAtualizacao->isActive());
    EXPECT_EQ(janela.tmrAtualizacao->interval(), 120000);

    avanca(119999);
    EXPECT_TRUE(servico_.Requests().empty());
    EXPECT_EQ(Hora(), "");
    avanca(1);
    // A whole cycle: the reprocessing and the synchronisation, on the process's attachment.
    EXPECT_FALSE(servico_.Requests().empty());
    EXPECT_NE(Grade(janela).find("Fim da Sincronização."), std::string::npos) << plat::Cp1252ToUtf8(Grade(janela));
    EXPECT_NE(Hora(), "");
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Sincronizando());

    // The next one is counted from the end of this one's firing.
    servico_.ClearRequests();
    avanca(60000);
    EXPECT_TRUE(servico_.Requests().empty());
    avanca(60000);
    EXPECT_FALSE(servico_.Requests().empty());
    EXPECT_EQ(cargas, 5);  // each cycle loads the point of sale for its reprocessing and its run
}

TEST_F(CicloTest, UnloadedStartTriesAgainEveryFiveSeconds) {
    Pdv(3);
    TDateTime agora = plat::EncodeDateTime(2025, 3, 5, 10, 0, 0, 0);
    TFInterfaceSincronizador janela("1.0");
    janela.Agora = [&agora] { return agora; };
    bool conectado = false;
    int cargas = 0;
    janela.CarregaPontoDeVenda = [&](std::unique_ptr<plat::db::Connection>&) {
        ++cargas;
        return conectado;
    };
    auto avanca = [&](int ms) {
        agora = TDateTime(agora.value + ms / 86400000.0);
        janela.VerificaTemporizadores();
    };
    ASSERT_TRUE(janela.Inicializa());
    avanca(5000);
    avanca(5000);
    EXPECT_EQ(cargas, 2);
    EXPECT_FALSE(janela.tmrAtualizacao->isActive());
    conectado = true;
    avanca(5000);
    EXPECT_FALSE(janela.tmrInicializacao->isActive());
    EXPECT_EQ(janela.tmrAtualizacao->interval(), 180000);
    avanca(179999);
    EXPECT_TRUE(servico_.Requests().empty());
}

// What the clerk presses while a cycle works (keys the display server kept during the wait on the
// service, handed over when the cycle next lets the loop run) is not kept for later: the window
// stays on view, no box comes over the cycle, and the cycle ends on its own.
TEST_F(CicloTest, KeysPressedWhileACycleWorksActOnNothing) {
    Pdv(3);
    TFInterfaceSincronizador janela("1.0");
    janela.VerificaInternet = [] { return true; };
    janela.CarregaPontoDeVenda = [](std::unique_ptr<plat::db::Connection>&) { return true; };
    ASSERT_TRUE(janela.Inicializa());
    janela.tmrInicializacaoTimer();
    recados_->Clear();
    ASSERT_TRUE(janela.BtAtualizar->isEnabled());
    janela.show();
    QApplication::setActiveWindow(&janela);
    janela.BtAtualizar->setFocus();

    // As the display hands keys over: to the window, through its shortcuts.
    auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(janela.windowHandle(), k, mods);
        QApplication::processEvents();
    };
    int entregues = 0;
    auto teclas = [&] {
        ++entregues;
        tecla(Qt::Key_S, Qt::AltModifier);
        tecla(Qt::Key_Space);
        tecla(Qt::Key_Escape);
        tecla(Qt::Key_W, Qt::ControlModifier);
        QTest::mouseClick(janela.BtAtualizar, Qt::LeftButton);
        QCloseEvent fechar;
        QSpontaneKeyEvent::setSpontaneous(&fechar);
        // As the display sends it (sendEvent would take its spontaneity away).
        QApplication::instance()->notify(&janela, &fechar);
    };
    // Handed over at the cycle's first step, and again in the middle of it.
    QTimer::singleShot(0, &janela, teclas);
    QTimer::singleShot(0, &janela, [&] { QTimer::singleShot(0, &janela, teclas); });
    janela.tmrAtualizacaoTimer();

    EXPECT_EQ(entregues, 2);
    EXPECT_TRUE(recados_->shown.empty()) << plat::Cp1252ToUtf8(recados_->shown.front().text);
    EXPECT_TRUE(janela.isVisible());
    EXPECT_FALSE(janela.isMinimized());
    EXPECT_NE(Grade(janela).find("Fim da Sincronização."), std::string::npos) << plat::Cp1252ToUtf8(Grade(janela));
    EXPECT_FALSE(TSincronizacaoJava::getInstancia().Sincronizando());

    // Once the cycle is over the window answers the clerk as before (a space on the focused button:
    // its mnemonic presses it only after a moment of the real clock).
    const auto pedidos = servico_.Requests().size();
    tecla(Qt::Key_Space);
    EXPECT_GT(servico_.Requests().size(), pedidos);
}

// The reprocessing window opened twice in one session, a different row ticked each time: each run
// asks the service for the rows then ticked, and for nothing the run before asked.
TEST_F(CicloTest, EachReprocessingAsksOnlyForTheRowsThenTicked) {
    Pdv(3);
    TFInterfaceSincronizador janela("1.0");
    janela.VerificaInternet = [] { return true; };
    janela.CarregaPontoDeVenda = [](std::unique_ptr<plat::db::Connection>&) { return true; };
    ASSERT_TRUE(janela.Inicializa());
    janela.tmrInicializacaoTimer();
    TSessao::getInstancia().setFilialLogada("001");
    for (int id : {987001, 987002}) {
        TLogerrosincjava e;
        e.Contexto = "CST";
        e.Idtabelajava = id;
        e.Erros = "falha " + std::to_string(id);
        ASSERT_TRUE(TLogSincronizacaoJavaBO::getInstancia().gravarLogErro(e));
    }
    auto pedidos = [&] {
        std::string s;
        for (const auto& r : servico_.Requests())
            if (r.operation == "sincronizaCSTPelosIds") s += r.rawBody + "\n";
        return s;
    };
    for (const int alvo : {987001, 987002}) {
        SCOPED_TRACE(alvo);
        servico_.ClearRequests();
        recados_->Clear();
        bool reprocessou = false;
        QTimer::singleShot(0, &janela, [&] {
            TInterfaceReprocessaErrosSinc* d = janela.ReprocessaErros;
            if (!d) return;
            for (int i = 1; i <= d->cdsErros.RecordCount(); ++i) {
                d->cdsErros.SetRecNo(i);
                const bool marcada = d->cdsErros.FieldByName("Selecionar").AsBoolean();
                if (marcada != (d->cdsErros.FieldByName("IdJava").AsInteger() == alvo)) d->dbgErrosDblClick();
            }
            d->btnReprocessarClick();
            reprocessou = true;
            d->BitBtn1Click();
        });
        janela.btnReprocessaErrosClick();
        ASSERT_TRUE(reprocessou);
        const std::string p = pedidos();
        EXPECT_NE(p.find(std::to_string(alvo)), std::string::npos) << p;
        EXPECT_EQ(p.find(std::to_string(alvo == 987001 ? 987002 : 987001)), std::string::npos) << p;
    }
}
