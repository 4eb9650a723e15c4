/*
 * Fills the function slots through which the customer, prescription and doctor screens and the
 * printing module reach other windows. Running it only stores the lambdas; each one builds its
 * window, runs it and disposes of it when the slot's owner calls. The handlers are in place only
 * once InstalaReceitas has run, so call it before one of these screens needs them.
 */
#include "backoffice/prescriptions/ui/instalareceitas.h"

#include <QApplication>

#include "core/conexao.h"
#include "core/ui/menuprin.h"
#include "platform/report/saida.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/prescriptions/imprimereceitas.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/ui/configimpressaoreceita.h"
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/registration/ui/aberturacadastros.h"
#include "backoffice/registration/ui/controles.h"

void InstalaReceitas() {
    TFCadClie::AbreReceitasCliente() = [](plat::db::Connection& con, const std::string& codigo) {
        TFormReceitas tela(FCadClie);
        tela.PConsultaReceitasCliente(con, codigo);
    };
    TFormReceitas::AbreCadastroMedico() = [](QWidget* dono) {
        // The result of new is dropped and the global read next, so this relies on the constructor
        // storing the new form in FormMedicos.
        if (!FormMedicos) new TFormMedicos(dono);
        TFormMedicos* tela = FormMedicos;
        tela->exec();
        delete tela;
    };
    TFormReceitas::AbreCadastroCliente() = [](QWidget* dono) {
        // Permission is asked only when the screen does not exist yet; a refusal opens nothing.
        if (!FCadClie && !TMenuPrin::PodeAbrir("FCadClie")) return;
        if (!FCadClie) FCadClie = new TFCadClie(dono);
        TFCadClie* tela = FCadClie;
        tela->exec();
        delete tela;
    };
    TFormReceitas::PesquisaCliente() = [] {
        // The search answers through these two globals. Clearing them first makes a search without
        // a choice return two empty texts, not the previous customer.
        CodClientePesq.clear();
        NomeClientePesq.clear();
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente(nullptr);
        TFPesqCliente* tela = FPesqCliente;
        tela->exec();
        delete tela;
        return std::pair<std::string, std::string>{CodClientePesq, NomeClientePesq};
    };
    TFormReceitas::PesquisaMedico() = [](QWidget* dono, plat::db::Connection& con) {
        TFormPesquisaMedicos pesquisa(dono);
        return pesquisa.pesquisar(con);
    };
    TFormReceitas::ImprimeReceitas() = [](QWidget* dono, const TFormReceitas::TPedidoImpressao& p) {
        TFormConfigImpressaoReceita tela(dono);
        tela.Imprimindo = true;
        tela.SomenteParcial = p.somenteParcial;
        // A suggested partial print only preselects the first option; a fixed one also locks the
        // group on it.
        if (p.parcialSugerido || p.parcialFixo) tela.rgParcialTotal->SetItemIndex(0);
        if (p.parcialFixo) tela.rgParcialTotal->setEnabled(false);
        tela.PImprimeReceitas(*p.con, *p.lista, p.marcas, p.codCliente, p.codEmpresa, p.tipoPedido, p.codPedido);
    };
    TFormReceitas::ConfiguraImpressaoReceitas() = [](QWidget* dono) {
        TFormConfigImpressaoReceita tela(dono);
        tela.Imprimindo = false;
        tela.PConfigura();
    };
    TFormMedicos::AbreCidades() = [](QWidget*) { AbreCadCid(); };
    TFormMedicos::PerguntaImpressao() = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    TdmImprimeReceitas::PerguntaImpressao() = [](const std::string&) {
        TTelaImp tela;
        return tela.Pergunta();
    };
    TdmImprimeReceitas::SaidaGrafica() = [](const plat::report::DisplayList& l, const std::string& titulo) {
        plat::report::PrintWithOutputDialog(l, titulo);
    };
}
