// The customer selection's demo: "&Lista" of the customer screen opens the selection in its listing
// mode, "&Ok" prints the "Tabulado" listing of every customer to LPT1, read back from the port's file.
#include <QPushButton>

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "porta.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/selections/ui/filtrocl.h"

// Presets the print choices through shared state and static hooks so that no dialog waits for a
// user, then goes from the customer screen to the selection and on to the printed listing. The
// selection is reached through the global FFiltroCl once the list button's handler has run. The
// port file is read afterwards, and the result is 0 only if the listing's title is found in it.
int DemoFiltroCl(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const std::string porta = plat::ExeDir() + "LPT1.prn";
    // Must be read before printing: TextoDaPorta needs the earlier content to separate this
    // listing from it.
    const std::string antes = std::filesystem::exists(porta) ? plat::ReadFileBytes(porta) : std::string();
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    TFFiltroCl::PerguntaImpressao() = [] { return std::string("I"); };
    TFFiltroCl::RegistraUso() = [](const std::string&, const std::string&) {};
    InstalaSelecaoClientes();
    {
        auto* cadastro = new TFCadClie(nullptr, &conexao);
        cadastro->BtListaClick();
        // The global pointer shows whether the handler opened the selection; if not, the customer
        // screen is still deleted before returning.
        if (!FFiltroCl) {
            linha("Seleção de Clientes não foi aberta.");
            delete cadastro;
            return 1;
        }
        TFFiltroCl* tela = FFiltroCl;
        // Any report choice other than the tabulated one is shown as "?".
        linha("Seleção de Clientes aberta pelo cadastro de clientes no modo " + std::to_string(tela->Tag()) +
              " (listagem), relatório \"" +
              (tela->rgRelatorio->ItemIndex() == tela->PosTabulado ? std::string("Tabulado") : std::string("?")) + "\"");
        tela->BtOk->click();
        tela->close();
        delete cadastro;
    }
    if (!std::filesystem::exists(porta)) {
        linha("porta não encontrada: " + porta);
        return 1;
    }
    std::string limpo;
    for (char c : TextoDaPorta(porta, antes)) {
        const auto u = static_cast<unsigned char>(c);
        // Drops control bytes such as carriage return (13) and escape (27) but keeps line feeds.
        // The unsigned cast matters for accents: "Ç" is byte 199, which a signed char would hold
        // as -57 and the test would drop.
        if (u >= 32 || c == '\n') limpo += c;
    }
    linha("Listagem em LPT1 (lida da porta):");
    linha(plat::TrimRight(limpo));
    return limpo.find("LISTAGEM DE CLIENTES") == std::string::npos ? 1 : 0;
}
