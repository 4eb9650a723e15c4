/*
 * Tests the NFS-e progress window twice: as a form built directly, and through the free routines
 * that show, update and close it. Those routines work through a factory that must be installed
 * first; the test sets it back to null at the end so that later tests start without it.
 */
#include "nfe/ui/progressonfse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "nfe/sending/utilnfe.h"
#include "platform/qt/qttext.h"
#include "nfe/ui/aplicacao.h"

using plat::qt::FromQString;

namespace {

// Searches Qt's top-level widgets, hidden ones included, so null after closing means the window is
// gone and not merely invisible.
QWidget* Janela() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FrmProgressoNFSE") return w;
    return nullptr;
}

TEST(TFrmProgressoNFSE, CaptionAndTheLatestText) {
    App();
    TFrmProgressoNFSE f;
    EXPECT_EQ(FromQString(f.windowTitle()), "Nota Fiscal de Serviço Eletrônica");
    EXPECT_EQ(FromQString(f.LbMensagem->text()), "Gerando Danfe");
    ASSERT_TRUE(f.findChild<QLabel*>("ImgFundo"));
    f.show();
    f.AtualizarMensagem("Buscando dados dos Clientes");
    f.AtualizarMensagem("Enviando e-mails");
    EXPECT_EQ(FromQString(f.findChild<QLabel*>("LbMensagem")->text()), "Enviando e-mails");
}

TEST(TFrmProgressoNFSE, TheRoutinesShowOneWindowOnceInstalled) {
    App();
    nfeui::InstalaProgressoNFSe();
    MostrarProgressoNFSe();
    AtualizarProgressoNFSe("Buscando dados dos Clientes");
    QWidget* w = Janela();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(FromQString(w->findChild<QLabel*>("LbMensagem")->text()), "Buscando dados dos Clientes");
    FecharProgressoNFSe();
    EXPECT_FALSE(Janela());
    DefineFabricaProgressoNFSe(nullptr);
}

} // namespace
