// The supplier selection's demo: the demo suppliers listed in numeric order ("Tabulado", the default
// columns) on LPT1 and read back from the page file saved with it.
#include <QApplication>
#include <iostream>
#include <string>

#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/selections/ui/filtrofo.h"

// Drives the selection screen to produce a listing, then reads the saved pages back and checks
// them. The print choice and the canned answer to the print question are installed before the
// screen exists, so no dialog waits for a user. Success needs more than a readable file: the
// listing's title must turn up in the text.
int DemoSelecaoFornecedores(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    const std::string arquivoPaginas = plat::ExeDir() + "fornecedores.txt";
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
    TFFiltroFo::PerguntaImpressao() = [] { return std::string("I"); };
    {
        TFFiltroFo tela(nullptr, &conexao);
        tela.Tag = 0;
        tela.show();
        // Lets the events queued by show() be handled before the order is changed and the listing
        // started.
        QApplication::processEvents();
        tela.TipoOrdem->SetItemIndex(1);
        tela.BtOkClick();
        tela.close();
    }
    linha("Seleção de fornecedores: listagem em LPT1 (arquivo de páginas):");
    TFilePage paginas;
    paginas.setNomeArquivo(arquivoPaginas);
    if (!paginas.abre()) {
        linha("arquivo de páginas não encontrado: " + arquivoPaginas);
        return 1;
    }
    const int total = paginas.contaPaginas();
    bool titulo = false;
    for (int p = 1; p <= total; ++p) {
        std::string texto;
        if (!paginas.lePagina(p, texto)) continue;
        // Once true it stays true, so the title may be on any readable page; with no pages the
        // result is 1.
        titulo = titulo || texto.find("LISTAGEM DE FORNECEDORES") != std::string::npos;
        linha(plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll)));
    }
    linha("Páginas: " + std::to_string(total));
    return titulo ? 0 : 1;
}
