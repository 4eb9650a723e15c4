// The unavailable-product module's demo: a request recorded through its screen offscreen, then the
// report printed to LPT1 and read back from the page file saved with it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <iostream>
#include <string>

#include "core/acessos.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "backoffice/exchanges/unavailable/ui/rlsolprod.h"

// Enters a request with two items through the real widgets, checks that it received a number, and
// only then prints the report and echoes its saved pages. The access level is cached before the
// entry screen is built. EscolhaTelaImp and the canned print answer are set between the two
// stages, because only the report uses them here. Either a request that was not recorded or a page
// file that does not open gives 1.
int DemoSolProd(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    GravaNivelAcessoCache("FrmProdutosNaoDisponiveis", "3");
    {
        TfrmProdutosNaoDisponiveis tela(nullptr, &conexao);
        tela.show();
        // Makes this the active window, which Qt needs before setFocus can give a field the
        // keyboard focus.
        QApplication::setActiveWindow(&tela);
        tela.BtInc->click();
        // Assigning text alone would not send a key, so Return is sent as well and the field's key
        // handling runs as it would for a clerk.
        auto enter = [](QLineEdit* e, const char* texto) {
            e->setFocus();
            e->setText(texto);
            QTest::keyClick(e, Qt::Key_Return);
        };
        enter(tela.CodCliente, "0");
        // The name is filled in after Return on the code field, so the handling of the code cannot
        // overwrite it.
        tela.MostraCliente->setText("JOSE DA PADARIA");
        enter(tela.CodVendedor, "1");
        tela.BtIncItem->click();
        enter(tela.CodProd, "2");
        tela.QtdSolicitada->SetValue(1234.5);
        tela.BtSalvarItem->click();
        tela.BtIncItem->click();
        enter(tela.CodProd, "3");
        tela.QtdSolicitada->SetValue(10);
        tela.BtSalvarItem->click();
        tela.BtOk->click();
        // A number above zero is the sign that the request was recorded; otherwise the demo stops
        // before the report.
        if (tela.UltimoNumero() <= 0) {
            linha("a solicitação não foi gravada");
            return 1;
        }
        linha("Lançamento de Produto Indisponível: Solicitação " + std::to_string(tela.UltimoNumero()) + " gravada");
        tela.close();
    }
    const std::string arquivoPaginas = plat::ExeDir() + "solprod.txt";
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
    TRlSolProd::PerguntaImpressao() = [] { return std::string("I"); };
    {
        // The report form is never shown; calling the button's handler is enough to print.
        TRlSolProd relatorio(nullptr, &conexao);
        relatorio.BtnImprimirClick();
    }
    TFilePage paginas;
    paginas.setNomeArquivo(arquivoPaginas);
    if (!paginas.abre()) {
        linha("arquivo de páginas não encontrado: " + arquivoPaginas);
        return 1;
    }
    linha("Relatório de Solicitações de Produtos não Disponíveis em LPT1 (arquivo de páginas):");
    const int total = paginas.contaPaginas();
    for (int p = 1; p <= total; ++p) {
        std::string texto;
        if (paginas.lePagina(p, texto))
            linha(plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll)));
    }
    return 0;
}
