/*
 * Gives the settlement screen's hooks functions that open the real windows and print.
 * InstalaVizinhosLiquidacao assigns the hooks of the object that VizinhosLiquidacao() returns,
 * then the static hooks of TDMRelReciboGrafLiq, and has InstalaPesquisaContaContabil set the
 * account search. Most windows live on the stack of the function that opens them and are gone when
 * it returns; the apportionment is handed out as a pointer instead. Functions that need the
 * database keep the address of the connection given at installation, so that connection has to
 * outlive them.
 */
#include "backoffice/receivables/ui/instalaliquidacao.h"

#include <QLineEdit>

#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"
#include "backoffice/receivables/receipts/recibografico.h"
#include "backoffice/receivables/receipts/recibos.h"
#include "backoffice/receivables/integracaocontabil.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "search-print/search/ui/mostracontas.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/receivables/ui/janelasliquidacao.h"
#include "backoffice/receivables/ui/rateio.h"
#include "backoffice/receivables/ui/reimprimirliquidacao.h"

namespace {

// Builds a new prompt for each question, so no answer carries over from the last one. Without a
// titulo the dialog keeps its own caption.
std::string Pergunta(const char* titulo = nullptr) {
    TTelaImp tela;
    const QString anterior = tela.windowTitle();
    if (titulo) tela.setWindowTitle(plat::qt::ToQString(titulo));
    const std::string r = tela.Pergunta();
    tela.setWindowTitle(anterior);
    return r;
}

} // namespace

void InstalaPesquisaContaContabil(plat::db::Connection& conexao) {
    plat::db::Connection* con = &conexao;
    TIntegracaoContabil::PesquisaContaPrograma() = [con](const std::string& natureza, int& conta) {
        // A new search for every question: the debit one sorted by analytic account, the credit
        // one by description, analytic accounts of the asked nature only.
        TFMostraContas tela(nullptr, con);
        tela.MostraSinteticas = false;
        tela.FiltroNatLancamentos = natureza;
        tela.Ordem = natureza == "D" ? 0 : 2;
        tela.setWindowModality(Qt::ApplicationModal);
        // An empty chart closes the search while it is being shown; waiting on it then would
        // never end.
        tela.show();
        if (tela.isVisible()) tela.exec();
        // No analytic account means nothing was chosen: the answer is false and the caller's conta
        // stays as it was.
        if (tela.ContaAnalitica.empty()) return false;
        conta = tela.ContaReduzida;
        return true;
    };
}

void InstalaVizinhosLiquidacao(plat::db::Connection& conexao) {
    plat::db::Connection* con = &conexao;
    TVizinhosLiquidacao& v = VizinhosLiquidacao();
    // The accounting of a settlement and of a return run asks for a missing account here.
    InstalaPesquisaContaContabil(conexao);
    // The window is created with no parent widget, so Qt will not delete it; whoever asks for it
    // has to.
    v.CriaRateio = [con]() -> TfrmRateio* { return new liquidacao::TfrmRateio(*con); };
    // The dialog's result is not looked at. Cancelling empties the field first, so a cancelled
    // reading comes back as an empty string.
    v.LeQRCode = [] {
        TfrmLeitorQRCode leitor;
        leitor.exec();
        return plat::qt::FromQString(leitor.edtStringQRCode->text());
    };
    v.MostraItens = [con](const std::string& codEmpresa, const std::string& codCliente, const std::string& codDocto,
                          const std::string& tipoDocto) {
        TselNotaFiscal itens(*con);
        // This hook receives codDocto before tipoDocto while carregaItens takes them the other way
        // round. All are strings, so the compiler would not notice a swap.
        if (!itens.carregaItens(codEmpresa, codCliente, tipoDocto, codDocto)) return false;
        itens.exec();
        return true;
    };
    v.Reimprimir = [con] {
        TFrmReimprimirLiquidacao tela(*con, 0);
        tela.exec();
    };
    v.ImprimeRecibo = [con](const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                            const std::string& numOrd) {
        // The prompt is an argument of the call, so the user has answered it before the receipt
        // routine starts.
        ImprimeReciboLiquidacao(*con, codCliente, tipoDocto, codDocto, numOrd, Pergunta());
    };
    v.Autentica = [con](const std::string& codCliente, const std::string& tipoDocto, const std::string& codDocto,
                        const std::string& numOrd) {
        AutenticaLiquidacao(*con, codCliente, tipoDocto, codDocto, numOrd, Pergunta("Autenticação"));
    };
    v.ImprimeReciboGrafico = [con](const TDadosReciboGrafico& d) {
        TDMRelReciboGrafLiq modulo(*con);
        modulo.imprimeLiquidacaoIndividual(d);
    };
    TDMRelReciboGrafLiq::PerguntaImpressao() = [] { return Pergunta(); };
    TDMRelReciboGrafLiq::Saida() = [](const plat::report::DisplayList& lista, bool visualizar) {
        if (visualizar) plat::report::ShowPreview(lista, "Recibo de Pagamento");
        else plat::report::PrintDisplayList(lista, "", 1, "Recibo de Pagamento");
    };
}
