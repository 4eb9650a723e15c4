// Orvalen: takes no command-line values. Starts the newer build of the versions folder when there
// is one, else shows the synchroniser's main window until it closes.
//
// MV_ORVALEN_DEMO naming a file (demo and tests): each start outcome is appended to it as a line
// and the main window closes once shown.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/ui/listagenericaform.h"
#include "devices/jiximp.h"
#include "inicioecf.h"
#include "posdata/dmpdvfisc.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/qt/qtmessages.h"
#include "platform/text/text.h"
#include "pos-model/statutory/servicos.h"
#include "pos-model/statutory/servicoslistadav.h"
#include "pos-model/statutory/stone/stone.h"
#include "sync-host/start/versoes.h"
#include "sync/ui/interfacesincronizador.h"

namespace {

void Demo(const std::string& linha) {
    const char* arquivo = std::getenv("MV_ORVALEN_DEMO");
    if (!arquivo || !*arquivo) return;
    try {
        plat::AppendToFile(arquivo, plat::Cp1252ToUtf8("Orvalen " + VersaoSistema + ": " + linha) + "\n");
    } catch (...) {
    }
}

} // namespace

int main(int argc, char** argv) {
    // The message boxes of the start need the application; it exists before any window.
    QApplication app(argc, argv);
    auto anterior = plat::qt::InstallQtMessageService();
    // The tax checks of the sale collect their inconsistencies in this list's window.
    InstalaListaGenericaQt();
    // The outside services' types and the payment terminal's messages, declared for the till.
    const TNamespacesServicos namespaces = TNamespacesServicos::Configurados();
    RegistraServicosPedidoDav(namespaces);
    RegistraServicosListaDav(namespaces);
    uClassJsonStone::RegistraClassesStone();
    struct FimRegistro {
        ~FimRegistro() { uClassJsonStone::RemoveRegistroClassesStone(); }
    } fimRegistro;
    std::unique_ptr<plat::db::Connection> conexao;
    TAmbienteAtualizacao ambiente;
    std::string pasta;
    ambiente.caminhoVersoes = [&pasta] { return pasta = RetornaCaminhoVersoes(); };
    auto lancador = [&pasta](const std::string& executavel) {
        Demo("nova versão instalada de " + plat::MapWindowsPath(pasta) + ", reiniciando");
        plat::StartDetached(executavel, {});
    };
    if (IniciaOrvalen(conexao, ambiente, lancador)) return 0;
    // The point-of-sale data module and the fiscal device live until the program ends.
    CarregaConfiguracaoPdv(conexao);
    TFInterfaceSincronizador janela(VersaoSistema);
    janela.show();
    Demo("janela principal \"" + TFInterfaceSincronizador::Titulo(VersaoSistema) + "\"");
    if (const char* d = std::getenv("MV_ORVALEN_DEMO"); d && *d) QTimer::singleShot(0, &janela, &QWidget::close);
    const int resultado = app.exec();
    // The device and the data module go while the database client is still there.
    DefineImpressoraFiscal(nullptr);
    DefineDmPdvFisc(nullptr);
    return resultado;
}
