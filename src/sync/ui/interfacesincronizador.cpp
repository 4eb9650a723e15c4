#include "sync/ui/interfacesincronizador.h"

#include "platform/qt/qttext.h"

std::string TFInterfaceSincronizador::Titulo(const std::string& versao) {
    return "Sincronizador Mirvano ECF/Mirvano WEB " + versao;
}

TFInterfaceSincronizador::TFInterfaceSincronizador(const std::string& versao, QWidget* parent) : QWidget(parent) {
    setObjectName("FInterfaceSincronizador");
    setWindowTitle(plat::qt::ToQString(Titulo(versao)));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setStyleSheet("background-color: white;");
    resize(880, 420);
}
