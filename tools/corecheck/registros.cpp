// The small registries' demo: the carrier listing printed through its screen to LPT1 and read
// back from the page file saved with it.
#include <iostream>
#include <string>

#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "backoffice/registries/ui/fcadtrans.h"

// Runs the listing from the screen's own button handler with the print question answered in
// advance, then reopens the saved page file and prints it page by page. EscolhaTelaImp is shared
// state that must be filled before the click, since it names the file read later. The result is 1
// if that file cannot be opened.
int DemoRegistros(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const std::string arquivoPaginas = plat::ExeDir() + "transportadoras.txt";
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
    {
        TFCadTrans tela(nullptr, &conexao);
        // The screen lives on the stack, so Qt must not delete it on close; the end of the block
        // destroys it.
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.BtListaClick();
        linha("Cadastro de Transportadoras: " + std::to_string(tela.Transpt().RecordCount()) +
              " transportadora(s), listagem em LPT1 (arquivo de páginas):");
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
        // A page that cannot be read is skipped but still counts in the total.
        if (paginas.lePagina(p, texto))
            linha(plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll)));
    }
    linha("Páginas: " + std::to_string(total));
    return 0;
}
