// The registration screens' demo: the official municipality list imported from a workbook, the
// payment terms opened (the cash term made on the first opening), and the cities and payment-term
// listings printed to LPT1 and read back from their page files.
#include <fstream>
#include <iostream>
#include <string>

#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/filepage.h"
#include "backoffice/registration/cidades.h"
#include "backoffice/registration/planilhaxls.h"
#include "backoffice/registration/ui/cadcdpra.h"
#include "backoffice/registration/ui/cadcid.h"
#include "saida.h"

namespace {

using corecheck::Linha;

// Returns 0 or 1 in the manner of an exit code, and DemoCadastros passes it on. Pages count from
// 1; one that cannot be read is left out without changing the result.
int LePaginas(const std::string& arquivo) {
    TFilePage paginas;
    paginas.setNomeArquivo(arquivo);
    if (!paginas.abre()) {
        Linha("arquivo de páginas não encontrado: " + arquivo);
        return 1;
    }
    const int total = paginas.contaPaginas();
    for (int p = 1; p <= total; ++p) {
        std::string texto;
        // Line ends become plain \n, and the blank tail of each page is cut.
        if (paginas.lePagina(p, texto)) Linha(plat::TrimRight(plat::StringReplace(texto, "\r\n", "\n", plat::rfReplaceAll)));
    }
    return 0;
}

// The print choices are shared, so they are reset first to keep nothing from an earlier listing.
// Call this before each listing; the path set here is the one LePaginas must read.
void ImprimeEm(const std::string& arquivo) {
    EscolhaTelaImp() = TEscolhaTelaImp{};
    EscolhaTelaImp().acao = "I";
    EscolhaTelaImp().salvarArquivo = true;
    EscolhaTelaImp().arquivoSalvar = arquivo;
    // Answers the print question with the same "I" as acao, so the run does not wait for a user.
    TFRegistro::PerguntaImpressao() = [] { return std::string("I"); };
}

} // namespace

// Only a listing that cannot be read back makes this return 1; the import's result is just
// printed.
int DemoCadastros(plat::db::Connection& conexao) {
    // The harness's workbook: two states and three municipalities.
    const std::string planilha = plat::ExeDir() + "municipios.xls";
    {
        // Binary mode keeps newline translation from damaging the workbook. The block closes the
        // stream, so the file is complete before the import opens it.
        std::ofstream f(planilha, std::ios::binary);
        f << EscrevePlanilhaXls({{"CoMunicipio", "NoMunicipio", "CoCep"},
                                 {"11", "RONDONIA", ""},
                                 {"1100015", "ALTA FLORESTA D'OESTE", "76954000"},
                                 {"1100023", "ARIQUEMES", "76870000"},
                                 {"53", "DISTRITO FEDERAL", ""},
                                 {"5300108", "BRASILIA", "70000000"}});
    }
    cidades::TImportacao opcoes;
    opcoes.idTransacao = 2;
    const auto r = cidades::PImportaMunicipios(conexao, planilha, opcoes);
    Linha(std::string("Importação de municípios: ") +
          (r == cidades::TResultadoImportacao::Concluida ? "concluída" : "não concluída"));

    const std::string cidadesTxt = plat::ExeDir() + "cidades.txt";
    ImprimeEm(cidadesTxt);
    {
        TCadCid tela(nullptr, &conexao);
        // tela is on the stack, so Qt must not delete it on close. The block ends its life before
        // the page file is read.
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.BtListaClick();
    }
    Linha("Cadastro de Cidades: listagem em LPT1 (arquivo de páginas):");
    if (LePaginas(cidadesTxt) != 0) return 1;

    const std::string prazosTxt = plat::ExeDir() + "prazos.txt";
    ImprimeEm(prazosTxt);
    {
        TCadCdPra tela(nullptr, &conexao);
        // Needed here for the same reason: this screen is a local object too.
        tela.setAttribute(Qt::WA_DeleteOnClose, false);
        tela.BtListaClick();
    }
    Linha("Cadastro de Prazos de Pagamento: listagem em LPT1 (arquivo de páginas):");
    return LePaginas(prazosTxt);
}
