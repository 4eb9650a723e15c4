// Orvalen: takes no command-line values. Starts the newer build of the versions folder when there
// is one, else runs the synchroniser's main window from the notification area until the session
// ends.
//
// MV_ORVALEN_DEMO naming a file (demo and tests): each start outcome is appended to it as a line
// and the program ends once the window was shown. MV_ORVALEN_JANELA: the window is shown at start.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/ui/listagenericaform.h"
#include "devices-interface/jiximp.h"
#include "inicioecf.h"
#include "posdata-interface/dmpdvfisc.h"
#include "posdata/firebird/dmfirebird.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/messages/messages.h"
#include "platform/qt/aplicacao.h"
#include "platform/qt/qtmessages.h"
#include "platform/text/text.h"
#include "statutory/servicointegrador.h"
#include "pos-dialogs/formmessage.h"
#include "statutory/servicos.h"
#include "statutory/servicoslistadav.h"
#include "statutory/stone/stone.h"
#include "sync-host/start/versoes.h"
#include "sync/sincronizacaojava.h"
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
    plat::qt::BloqueiaSinaisDeEncerramento();
    plat::qt::InstalaTerminoLegivel();
    // A failure inside a window's handler ends in a box; the program goes on.
    plat::qt::Aplicacao app(argc, argv);
    // The program's name, not its file's, names the boxes of the start (before the window).
    app.setApplicationName("Orvalen");
    // Ctrl+C, SIGTERM and SIGHUP end the program from here on, also while a box of the start is
    // open.
    plat::qt::EncerraComSinais(app);
    auto anterior = plat::qt::InstallQtMessageService();
    // Qt's own texts (question buttons, edit menus) in Portuguese too.
    plat::qt::InstallPortugueseTranslation();
    // The till's own messages are shown on its keyboard-driven form.
    InstalaFormMessage();
    // The tax checks of the sale collect their inconsistencies in this list's window.
    InstalaListaGenericaQt();
    // The outside services' types and the payment terminal's messages, declared for the till.
    const TNamespacesServicos namespaces = TNamespacesServicos::Configurados();
    RegistraServicosPedidoDav(namespaces);
    RegistraServicosListaDav(namespaces);
    RegistraWebServiceIntegrador();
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
    const char* demo = std::getenv("MV_ORVALEN_DEMO");
    const bool modoDemo = demo && *demo;
    // The demo records the boxes the start would show instead of waiting for a click.
    std::unique_ptr<plat::ScopedRecordingMessages> recados;
    if (modoDemo) recados = std::make_unique<plat::ScopedRecordingMessages>();
    // The window lives in the notification area: closing it only hides it.
    app.setQuitOnLastWindowClosed(false);
    // The application's title names the message boxes; as the application's name (not its display
    // name) it is not appended by the window system's title bars to every window's own title.
    app.setApplicationName(kTituloAplicacao);
    TFInterfaceSincronizador janela(VersaoSistema);
    // The point-of-sale data module and the fiscal device live until the program ends.
    janela.CarregaPontoDeVenda = [](std::unique_ptr<plat::db::Connection>& c) {
        // Loaded once the database is connected, whether or not the data module and the device
        // could be made (they are tried again at the next load).
        const bool completo = CarregaConfiguracaoPdv(c);
        // A complete start runs on the data module's attachment, the process's.
        const bool ok = completo || (c && c->Connected());
        if (completo) {
            if (auto* dm = dynamic_cast<TDmFireBird*>(DmPdvFisc()); dm && !dm->ProximoCodigoClienteWebServico)
                dm->ProximoCodigoClienteWebServico = [](const std::string& codEmpresa) {
                    std::string codigo;
                    TSincronizacaoJava::getInstancia().RetornaProximoCodigoCliente(codEmpresa, codigo);
                    return codigo;
                };
        }
        return ok;
    };
    // The start's attachment is the window's for the life of the program.
    janela.DefineConexao(std::move(conexao));
    if (!janela.Inicializa()) {
        if (recados)
            for (const auto& m : recados->service().shown) Demo("aviso \"" + m.text + "\"");
        Demo("encerrado na inicialização");
        DefineImpressoraFiscal(nullptr);
        DefineDmPdvFisc(nullptr);
        // A start refused for want of settings is a failure; a second instance ending is not.
        return TFInterfaceSincronizador::ConfiguracoesInformadas() ? 0 : 1;
    }
    Demo("janela principal \"" + TFInterfaceSincronizador::Titulo(VersaoSistema) + "\" na área de notificação, título \"" +
         janela.TituloAplicacao() + "\"");
    if (modoDemo) {
        janela.show();
        // Not quit(): it asks every window to close first, and this one only hides, so the loop
        // (and the process holding the database) would go on.
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    } else if (const char* j = std::getenv("MV_ORVALEN_JANELA"); (j && *j) || !janela.TemAreaNotificacao()) {
        // Shown at start (scripts/run orvalen, or a desktop without a notification area, where it
        // could not be opened otherwise); else it waits in the notification area.
        janela.ppmAbrirClick();
    }
    if (plat::qt::EncerramentoPedido()) {
        DefineImpressoraFiscal(nullptr);
        DefineDmPdvFisc(nullptr);
        return 0;
    }
    const int resultado = app.exec();
    // The device and the data module go while the database client is still there.
    DefineImpressoraFiscal(nullptr);
    DefineDmPdvFisc(nullptr);
    return resultado;
}
