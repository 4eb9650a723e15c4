// The prescriptions' demo: the demo customer's prescriptions opened read-only, as the customer screen's
// "Recei&tas" opens them, and printed with the stored default (text, partial) to LPT1, read back from
// the page file saved with it.
#include <iostream>
#include <string>

#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "backoffice/prescriptions/imprimereceitas.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/prescriptions/ui/instalareceitas.h"

int DemoReceitas(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    InstalaReceitas();
    const std::string arquivoPaginas = plat::ExeDir() + "receitas.txt";
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivoPaginas;
    TdmImprimeReceitas::PerguntaImpressao() = [](const std::string&) { return std::string("I"); };
    {
        TFormReceitas tela;
        tela.PreparaConsulta(conexao, "00000001");
        tela.show();
        linha("Receitas do cliente 00000001 (consulta): " + std::to_string(tela.Lista().Count()) + " receita(s)");
        tela.PMarcaTodas(true);
        tela.btImprimirOftClick();
        tela.close();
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
