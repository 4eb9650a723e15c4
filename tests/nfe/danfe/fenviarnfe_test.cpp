// The sending window: its shape, the keys, and the two phases of a run inside its modal loop.
#include "nfe/sending/ui/fenviarnfe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "../engine/notasnfe.h"
#include "../sending/pasta.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/qt/qttext.h"

namespace {

QApplication& AppJanela() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "nfe_danfe_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

std::string Texto(QLabel* l) { return plat::qt::FromQString(l->text()); }

TEST(JanelaEnvioNFe, ShapeAndKeys) {
    AppJanela();
    TFEnviarNFE f;
    EXPECT_EQ(f.objectName(), "fEnviarNFE");
    EXPECT_EQ(plat::qt::FromQString(f.windowTitle()), "Envio da NF-e");
    EXPECT_EQ(f.size(), QSize(340, 173));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Texto(f.LbMensagem), "");
    EXPECT_EQ(f.TimerFProcessar->interval(), 100);
    // A countdown shows the window without a run and zeroes the gauge.
    f.MostraProgresso("Aguardando Retorno SEFAZ. (60)", true);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.TimerFProcessar->isActive());
    EXPECT_EQ(f.Progresso->value(), 0);
    EXPECT_EQ(Texto(f.LbMensagem), "Aguardando Retorno SEFAZ. (60)");
    // ESC is swallowed and only marks the run; the window stays.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.EscPressionado());
    EXPECT_EQ(Texto(f.lblFechar), "Encerrando...");
    EXPECT_TRUE(f.isVisible());
    f.hide();
}

class JanelaRun : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingMessages caixas;
    plat::ScopedConnectivityProbe internet{true};
};

TEST_F(JanelaRun, FirstCallRunsInsideTheModalLoopAndAnswersTheResult) {
    AppJanela();
    // Without the layout version the generation refuses the note at once.
    Exec("UPDATE PARANFE SET VERSAOLAYOUT = NULL");
    Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
    TFEnviarNFE f;
    // A window that showed a countdown before still runs on its next first call.
    f.MostraProgresso("Aguardando Retorno SEFAZ. (60)", true);
    f.hide();
    f.SetNumNF("00001234");
    f.SetSerie("1");
    bool visivelDurante = false;
    QTimer::singleShot(0, [&] { visivelDurante = f.isVisible(); });
    const std::string r = f.ProcessarNFe(true, 0, false, 1);
    EXPECT_FALSE(r.empty());
    EXPECT_TRUE(visivelDurante);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Mostrando());
    EXPECT_EQ(f.FResultado, r);
}

} // namespace
