// The customer satellites' demo: the demo customer's record ("Relatório de Cliente") printed to LPT1
// and read back from the page file saved with it.
#include <QApplication>
#include <iostream>
#include <string>

#include "core/acessos.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "backoffice/customers/ui/fcadclie.h"

// Loads one customer into the registry screen, triggers its print button and echoes the saved
// pages. Two kinds of shared state steer it: EscolhaTelaImp names the page file, and the globals
// ModoCadastro and ClienteAMostrar tell the screen what to show. Both must be set before the calls
// that depend on them. A page file that does not open gives 1.
int DemoSatelites(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const std::string arquivoPaginas = plat::ExeDir() + "cliente.txt";
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
    TFCadClie::PerguntaImpressao() = [] { return std::string("I"); };
    {
        auto* tela = new TFCadClie(nullptr, &conexao);
        tela->show();
        // These globals take the place of arguments to PMostraDados, so they are assigned before
        // it.
        ModoCadastro = "P";
        ClienteAMostrar = "00000001";
        tela->PMostraDados();
        tela->BtImprimirClick();
        linha("Cliente " + plat::Trim(plat::qt::FromQString(tela->CodCliente->text())) +
              ": ficha impressa em LPT1 (arquivo de páginas):");
        // Cleared so that a screen opened later in the same process does not start in this mode.
        ModoCadastro.clear();
        delete tela;
    }
    TFilePage paginas;
    paginas.setNomeArquivo(arquivoPaginas);
    if (!paginas.abre()) {
        linha("arquivo de páginas não encontrado: " + arquivoPaginas);
        return 1;
    }
    const int total = paginas.contaPaginas();
    for (int p = 1; p <= total; ++p) {
        std::string texto;
        if (paginas.lePagina(p, texto))
            linha(plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll)));
    }
    linha("Páginas: " + std::to_string(total));
    return 0;
}
