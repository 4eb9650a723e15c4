/*
 * Shows the progress of NFS-e work in a small window and lets the sending code drive it through
 * the IProgressoNFSe interface. InstalaProgressoNFSe registers a factory; each object it makes
 * owns its own window and forwards the calls to it. Since these are Qt widgets, all of this must
 * run on the GUI thread, after the QApplication exists.
 */
#include "nfe/ui/progressonfse.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "core/usorotina.h"
#include "nfe/sending/utilnfe.h"
#include "platform/qt/qttext.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFrmProgressoNFSE::TFrmProgressoNFSE(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmProgressoNFSE");
    setWindowTitle(ToQString("Nota Fiscal de Serviço Eletrônica"));
    setModal(false);
    setFixedSize(360, 90);
    ImgFundo = new QLabel(this);
    ImgFundo->setObjectName("ImgFundo");
    ImgFundo->setGeometry(0, 0, 360, 90);
    LbMensagem = new QLabel(ToQString("Gerando Danfe"), this);
    LbMensagem->setObjectName("LbMensagem");
    LbMensagem->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbMensagem);
}

TFrmProgressoNFSE::~TFrmProgressoNFSE() { QApplication::processEvents(); }

void TFrmProgressoNFSE::AtualizarMensagem(const std::string& texto) {
    LbMensagem->setText(ToQString(texto));
    // setText only schedules a paint; repaint draws the message at once, even while the caller
    // keeps the thread busy. processEvents may run other handlers before returning.
    LbMensagem->repaint();
    QApplication::processEvents();
}

void TFrmProgressoNFSE::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs at every show, so showing the window again after hiding it registers the use again.
    FormShow();
}

void TFrmProgressoNFSE::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    QApplication::processEvents();
}

namespace nfeui {

namespace {
class ProgressoQt : public IProgressoNFSe {
public:
    void Mostrar() override { janela_.show(); }
    void AtualizarMensagem(const std::string& texto) override { janela_.AtualizarMensagem(texto); }
    void Esconder() override { janela_.hide(); }

private:
    TFrmProgressoNFSE janela_;
};
} // namespace

void InstalaProgressoNFSe() {
    DefineFabricaProgressoNFSe([]() -> std::unique_ptr<IProgressoNFSe> { return std::make_unique<ProgressoQt>(); });
}

} // namespace nfeui
