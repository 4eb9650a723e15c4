// The salespeople registry's demo: a salesperson included through its screen, then the listing
// printed to LPT1 and read back from the page file saved with it.
#include <QLineEdit>
#include <iostream>
#include <string>

#include "platform/db/db.h"
#include "platform/os/paths.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/sales-force/ui/fcdvende.h"

// Includes one salesperson through the registry screen, confirms the row with a query, and then
// prints the listing from the same screen and echoes the saved pages. The CPF ties the steps
// together: it selects the old row to delete, is typed into the form and finds the new row. Print
// choice, print answer and route choice are installed before the screen opens, so no question
// interrupts the run. A missing row or page file gives 1.
int DemoVendedores(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    // The demo's own salesperson goes again on every run.
    conexao.ExecuteDirect("DELETE FROM VENDEND WHERE CGCCPF = '52998224725'");
    const std::string arquivoPaginas = plat::ExeDir() + "vendedores.txt";
    // Starts from the defaults, so nothing an earlier demo left in this shared choice affects the
    // listing.
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
    // Answers the route choice with an empty string, without opening a dialog.
    TFCdVende::EscolheRota() = [](TFCdVende&) { return std::string(); };
    {
        TFCdVende tela(nullptr, &conexao);
        // Automatic storage owns the screen, so Qt must not also delete it when it closes.
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.BtIncClick();
        // The accented name is converted from the program's own encoding; the plain ASCII texts
        // below need no conversion.
        tela.Nome->setText(plat::qt::ToQString("ANA DEMONSTRAÇÃO"));
        tela.CodTipoPes->setText("F");
        tela.CGCCPF->SetValue("52998224725");
        tela.Bairro->setText("CENTRO");
        tela.Estado->setText("SP");
        tela.CodCidade->setText("100");
        tela.InscEst->setText("ISENTO");
        tela.TipoVendedor->SetItemIndex(0);
        tela.Senha->setText("1234");
        tela.BtOkClick();
        // Success is judged by the stored row, not by the screen's state, and the code printed is
        // the one found in the database.
        plat::db::Query q(conexao);
        q.SetSQL("SELECT CODVENDEDOR, NOME FROM VENDEND WHERE CGCCPF = '52998224725'");
        q.Open();
        if (q.Eof()) {
            linha("Cadastro de Vendedores: a inclusão falhou");
            return 1;
        }
        linha("Cadastro de Vendedores: incluído " + plat::Trim(q.Fields(0).AsString()) + " - " + q.Fields(1).AsString());
        tela.BtCancelarClick();
        tela.BtListaClick();
        linha("Listagem de vendedores em LPT1 (arquivo de páginas):");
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
        // An unreadable page is left out of the output, while the total printed below still
        // includes it.
        if (paginas.lePagina(p, texto))
            linha(plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll)));
    }
    linha("Páginas: " + std::to_string(total));
    return 0;
}
