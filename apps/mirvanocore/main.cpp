// MirvanoCore: the back-office core. Command line: [--menu] module user branch date system, e.g.
// "FCadClie DEMO 01 DATAATUAL MVC". The module's screen is shown until it closes and the program
// ends; with --menu the main window stays open with the module over it, and its menus open the
// modules.
#include <memory>
#include <string>
#include <vector>

#include "backoffice/bank-collection/arquivocartao.h"
#include "core/acessos.h"
#include "core/ui/menuprin.h"
#include "iniciomirvanocore.h"
#include "modulosmirvanocore.h"
#include "platform/messages/messages.h"
#include "platform/qt/aplicacao.h"
#include "platform/qt/qtmessages.h"
#include "search-print/printer/ui/relatoriotexto.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/suppliers/b2bservice.h"

// The print prompt, created at start for the report screens.
TTelaImp* TelaImp = nullptr;

int main(int argc, char** argv) {
    plat::qt::BloqueiaSinaisDeEncerramento();
    plat::qt::InstalaTerminoLegivel();
    // A failure inside a screen's handler ends in a box; the program goes on.
    plat::qt::Aplicacao app(argc, argv);
    // The program's name, not its file's, names the boxes no screen speaks for (the start's).
    app.setApplicationName("MirvanoCore");
    auto anterior = plat::qt::InstallQtMessageService();
    // Qt's own texts (question buttons, edit menus) in Portuguese too.
    plat::qt::InstallPortugueseTranslation();
    // The distributor's B2B binding is known to the SOAP layer from the start.
    b2bservice::RegistraServiceSoap();
    // Receivables: the card-reconciliation service's types, likewise.
    RegistraArquivoCartao();
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    TLinhaComando linha;
    if (!LeLinhaComando(argumentos, linha)) {
        AvisaFalhaInicio("Uso: mirvanocore [--menu] <módulo> <usuário> <filial> <data|DATAATUAL> <sistema>");
        return 2;
    }
    std::string falha;
    try {
        IniciaSessaoMirvanoCore(linha);
    } catch (const std::exception& e) {
        falha = e.what();
    }
    // The database library has taken the signals on its first attach, whether or not it opened the
    // database: ours go after it, so that the end of the session reaches our event loops (the
    // failure's box included).
    plat::qt::EncerraComSinais(app);
    if (!falha.empty()) {
        AvisaFalhaInicio(falha);
        return 1;
    }
    AvisaVariaveisIncompletas();
    InstalaImpressoraQt();
    TMenuPrin menu;
    try {
        menu.AbreDados();
    } catch (const std::exception& e) {
        AvisaFalhaInicio(e.what());
        return 1;
    }
    // Every module screen, menu entry and neighbouring window of the program.
    InstalaModulosMirvanoCore(menu);
    auto telaImp = std::make_unique<TTelaImp>(&menu);
    TelaImp = telaImp.get();
    // The main window's title names the child window at work.
    menu.SetTituloBase(QString::fromLatin1("MirvanoCore"));
    if (linha.menu) {
        // The main window fills the display, and the named module opens over it.
        if (const int falha = MostraMenuPrincipal(menu, linha.modulo)) return falha;
        return app.exec();
    }
    return AbreModuloLinhaComando(linha.modulo);
}
