// The cash accounts' demo: the listing printed through its screen to LPT1 and read back from the
// port's file, the printer's bold codes shown as [negrito] and [normal].
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "porta.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "backoffice/accounts/ui/cadpcontas.h"

int DemoContas(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const std::string porta = plat::ExeDir() + "LPT1.prn";
    const std::string antes = std::filesystem::exists(porta) ? plat::ReadFileBytes(porta) : std::string();
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
    {
        TCadPContas tela(nullptr, &conexao);
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.BtListaClick();
        linha("Cadastro de Contas Caixa: " + std::to_string(tela.PContas().RecordCount()) +
              " conta(s), listagem em LPT1 (lida da porta):");
    }
    if (!std::filesystem::exists(porta)) {
        linha("porta não encontrada: " + porta);
        return 1;
    }
    // The port's file holds this listing alone, or what was there before followed by it.
    std::string texto = TextoDaPorta(porta, antes);
    const std::string liga = TPrintFast::Controle(6), desliga = TPrintFast::Controle(7);
    if (!liga.empty()) texto = plat::StringReplace(texto, liga, "[negrito]", plat::rfReplaceAll);
    if (!desliga.empty()) texto = plat::StringReplace(texto, desliga, "[normal]", plat::rfReplaceAll);
    std::string limpo;
    for (char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 || c == '\n') limpo += c;
    }
    linha(plat::TrimRight(limpo));
    return 0;
}
