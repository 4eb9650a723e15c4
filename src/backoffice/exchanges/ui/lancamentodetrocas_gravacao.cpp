// "&OK" of the exchange entry screen: the checks, the credit or abatement decision, the record
// built from the screen, and the save in one transaction of the shared connection.
#include <map>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/messageutil.h"
#include "dav/erros.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "pos-records/parameters/parafat.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/exchanges/controleentregas.h"
#include "backoffice/exchanges/gravacaotroca.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/logsistema.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/troca.h"
#include "backoffice/exchanges/trocadao.h"
#include "backoffice/exchanges/ui/dialogostroca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/gravacaotela.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/lancamentodetrocas_comum.h"
#include "backoffice/exchanges/ui/redistribuicaoentregas.h"
#include "backoffice/exchanges/ui/semabatimento.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace gravacaotela {

// Takes the OK of the exchange screen from its checks to a committed record. btnOkClick runs the
// refusals first, lets DecideGeracao choose between credit and abatement, and calls gravarTroca,
// which builds Troca through montarTroca, settles the deliveries and then opens the transaction.
// GerouCredito and GerouAbatimento carry the decision from the click to the save, the messages and
// the printing, and are cleared when the save ends. The hooks of gravacaotela are function-local
// statics returned by reference, so a caller can replace a dialog or the report preview with
// another function.
std::function<int(const std::string&, const std::vector<std::string>&)>& MostraMensagem() {
    static std::function<int(const std::string&, const std::vector<std::string>&)> f =
        [](const std::string& texto, const std::vector<std::string>& botoes) {
            return TfrmModalMensagemGenerica::mostra(texto, botoes);
        };
    return f;
}

// Yields the number of the chosen print, or 0 when the dialog is not accepted. With primeira true
// the reprint button is relabelled, since nothing has been printed yet at the end of a save.
std::function<int(bool)>& EscolheImpressao() {
    static std::function<int(bool)> f = [](bool primeira) {
        TfrmImpressaoTroca dialogo(QApplication::activeWindow());
        if (primeira) dialogo.btnReimprimir->setText(ToQString("Imprimir &Comprovante"));
        return dialogo.exec() == QDialog::Accepted ? dialogo.Escolha : 0;
    };
    return f;
}

// Gives true when the dialog both returns true and sets confirmado; the seller code itself comes
// back through codigo.
std::function<bool(const std::string&, std::string&)>& PedeVendedor() {
    static std::function<bool(const std::string&, std::string&)> f = [](const std::string& inicial,
                                                                        std::string& codigo) {
        bool confirmado = false;
        return TFPedeVenPdv::pedeVendedor(confirmado, "N", true, inicial, codigo) && confirmado;
    };
    return f;
}

std::function<void(const plat::report::DisplayList&, const std::string&)>& MostraRelatorio() {
    static std::function<void(const plat::report::DisplayList&, const std::string&)> f =
        [](const plat::report::DisplayList& lista, const std::string& titulo) { plat::report::ShowPreview(lista, titulo); };
    return f;
}

} // namespace gravacaotela

using lancamentodetrocas::Mascara;

namespace {

std::string Causa(const std::exception& e) { return plat::TextoDaFalha(e); }

// Walks the lines and comes back to the one that was current.
template <class F>
void PercorreLinhas(plat::RowSet& rows, F f) {
    // An empty set is left untouched, so there is no position to restore and f is not called.
    if (rows.IsEmpty()) return;
    const int atual = rows.RecNo();
    // f returns false to stop early. Callers use this to keep the answer of the line that decided,
    // which a further turn would overwrite.
    for (rows.First(); !rows.Eof(); rows.Next())
        if (!f()) break;
    // Restored after an early stop too, so the grid stays on the user's line. An exception thrown
    // by f skips this step.
    rows.SetRecNo(atual);
}

// Two parameters must both hold "S": delivery control itself and the inclusion of exchange items
// in it. A missing parameter record counts as off.
bool ControleEntregaLigado() {
    TParafat* parafat = TParametrosBO::get().getParafat();
    if (!parafat || plat::Trim(parafat->Utilizacontroleentrega) != "S") return false;
    TParamentrega* p = TParametrosBO::get().getParamentrega();
    return p && plat::Trim(p->Incluiitemdetroca) == "S";
}

// The delivery marks of the items: the origin document (or the order it was imported from) under
// delivery control, with its items still pending or already handed over.
void MarcaEntregas(TTroca_cab& troca) {
    // "13", the status assumirEntregasAutomaticas writes, is not among these codes. The same
    // condition serves the direct origin and the imported order.
    const TCondicaoEntrega condicao{{"01", "02", "05", "06", "08", "09", "10", "11", "12", "14"}, {}};
    for (const auto& item : *troca.GetItens()) {
        const std::string& filial = item->Codempresadoctoorigem;
        const std::string& tipo = item->Tipodoctoorigem;
        const std::string& numero = item->Coddoctoorigem;
        // A delivery already carried out counts as well as one on record, so the item is marked in
        // both cases.
        item->PossuiControleEntrega = TControleEntregasController::existeEntregac(filial, tipo, numero) ||
                                      TControleEntregasController::existeEntregaRealizada(filial, numero, tipo);
        if (item->PossuiControleEntrega) {
            // The header flag is raised by the first marked item and not lowered here; montarTroca
            // sets it to false before calling this function.
            troca.PossuiControleEntrega = true;
            item->SetEntrega(TControleEntregasController::getEntregac(filial, tipo, numero, condicao));
            // The origin document answered for itself, so the order it was imported from is not
            // looked up.
            continue;
        }
        // Documents of type "55" do not get the second lookup in PEDIDOC; their item stays
        // unmarked.
        if (tipo == "55") continue;
        plat::db::Query q(TTrocaBO::get().Conexao());
        q.SetSQL("SELECT CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO FROM PEDIDOC"
                 " WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO");
        q.ParamByName("CODEMPRESA").AsString(filial);
        q.ParamByName("TIPOPEDIDO").AsString(tipo);
        q.ParamByName("CODPEDIDO").AsString(numero);
        q.Open();
        // No such order in PEDIDOC: the item keeps the false set above.
        if (q.Eof()) continue;
        const std::string fi = q.FieldByName("CODEMPRESAIMPORTADO").AsString();
        const std::string ti = q.FieldByName("TIPOPEDIDOIMPORTADO").AsString();
        const std::string ni = q.FieldByName("CODPEDIDOIMPORTADO").AsString();
        // Second chance, one step back: the keys of the imported document replace those of the
        // origin, and the delivery attached to the item is then that document's.
        item->PossuiControleEntrega = TControleEntregasController::existeEntregac(fi, ti, ni);
        if (item->PossuiControleEntrega) {
            troca.PossuiControleEntrega = true;
            item->SetEntrega(TControleEntregasController::getEntregac(fi, ti, ni, condicao));
        }
    }
}

} // namespace

// ---------------------------------------------------------------- the OK button

bool TFrmLancamentoDeTrocas::confirmarDescarteItemSemOrigem() {
    // The caption of the button is the state of the edit: "ATUALIZAR ITEM", compared without
    // regard to case, means an item without origin is being changed. Renaming the button would
    // silence this question.
    if (plat::AnsiUpperCase(FromQString(btnSelecionarItem->text())) != "ATUALIZAR ITEM") return true;
    if (TMessageUtil::confirmacaoPadraoNao("Existe um item sem documento de origem em alteração. \rDeseja descartar as "
                                  "alterações e continuar?")) {
        limpaSemOrigem();
        return true;
    }
    // The user chose to keep the edit, so the screen goes to the tab and product field where it
    // can be finished, and the false result stops the OK.
    tbsDocumentos->setCurrentWidget(SemDoctoOrigem);
    vProdutoSemOrig->edCodProd->setFocus();
    return false;
}

// Asks the business object about each line, under the branch logged in, until one is found in
// delivery. Shows the alert itself, so the caller just returns on true.
bool TFrmLancamentoDeTrocas::possuiItemEmEntrega() {
    bool emEntrega = false;
    const std::string filial = TSessao::get().getFilialLogada().Codempresa;
    PercorreLinhas(cdsTrocas, [&] {
        emEntrega = TTrocaBO::get().itemEmProcessoDeEntrega(
            filial, cdsTrocas.FieldByName("Tipodoctoorig").AsString(),
            cdsTrocas.FieldByName("Documentoorig").AsString(), cdsTrocas.FieldByName("Codprod").AsString(),
            cdsTrocas.FieldByName("Iditemdocorigem").AsInteger());
        // Stops at the first hit; otherwise the next line would replace emEntrega and the refusal
        // could be lost.
        return !emEntrega;
    });
    if (emEntrega) TMessageUtil::alerta("Não é permitido fazer trocas para itens que estão em processo de entrega.");
    return emEntrega;
}

// A line whose document number is blank or just spaces counts as having no origin. The answer
// feeds both the credit decision and the authorisation check in btnOkClick.
bool TFrmLancamentoDeTrocas::possuiItemSemDocOrigem() {
    bool sem = false;
    PercorreLinhas(cdsTrocas, [&] {
        sem = plat::Trim(cdsTrocas.FieldByName("Documentoorig").AsString()).empty();
        return !sem;
    });
    return sem;
}

// Asks for the credentials of another user and accepts them if that user holds the right to
// exchange without origin. The name is kept in UsuarioLiberouSemDocOrigem, which montarTroca
// writes on the items that have no origin document.
bool TFrmLancamentoDeTrocas::autorizarItemSemDocOrigem() {
    // Cleared first so that a refused or cancelled request does not leave the name from an earlier
    // one.
    UsuarioLiberouSemDocOrigem.clear();
    if (!Parametros || Parametros->Permiteitemsemdoctoorigem == 0) return true;
    try {
        std::string usuario;
        if (!PedeLiberacao()(false, usuario)) return false;
        auto direitos = PermissoesDao->buscarPorUsuario(usuario);
        if (direitos && direitos->Semdocumentodeorigem == 1) {
            UsuarioLiberouSemDocOrigem = usuario;
            return true;
        }
        TMessageUtil::alerta("O usuário informado não está autorizado a permitir trocas sem documento de origem.");
        return false;
    } catch (const std::exception& e) {
        throw plat::Exception(Causa(e));
    }
}

// Makes sure there is a customer to receive the credit. A code already typed is checked for
// deactivation; a blank one may be filled from the lines after a confirmation. The result is left
// in vClienteCredito, and btnOkClick tests for blank right after.
void TFrmLancamentoDeTrocas::validarClienteCredito() {
    try {
        const std::string codigo = plat::Trim(vClienteCredito->Codigo());
        if (!codigo.empty()) {
            // The code is padded to 8 positions before the lookup, the same width montarTroca uses
            // when it stores Codcliente.
            if (TClienteBO::get().clienteDesativado(plat::Trim(TFuncoes::strZero(codigo, 8)))) {
                TMessageUtil::alerta("Não é permitido informar cliente desativado.");
                // Blanking the field is how the refusal reaches btnOkClick, which finds no
                // customer and stops.
                vClienteCredito->SetCodigo("");
                vClienteCredito->edCodCliente->setFocus();
            }
            return;
        }
        if (cdsTrocas.IsEmpty()) return;
        const int atual = cdsTrocas.RecNo();
        cdsTrocas.First();
        // The first 8 characters of Cliente are the code. Lines are compared by this prefix, so
        // what follows it in the text does not matter.
        const std::string primeiro = cdsTrocas.FieldByName("Cliente").AsString().substr(0, 8);
        bool iguais = true;
        for (; !cdsTrocas.Eof(); cdsTrocas.Next())
            if (cdsTrocas.FieldByName("Cliente").AsString().substr(0, 8) != primeiro) {
                iguais = false;
                break;
            }
        cdsTrocas.SetRecNo(atual);
        // The suggestion needs one same, non-blank customer on all lines. With two customers in
        // the exchange the field stays blank and the user has to type one.
        if (iguais && !plat::Trim(primeiro).empty() &&
            TMessageUtil::confirmacao("O cliente que receberá o crédito não foi informado.   \rDeseja gerar o crédito "
                                      "para o cliente do(s) pedido(s)?"))
            vClienteCredito->SetCodigo(primeiro);
    } catch (const std::exception&) {
        // A failure here ends as a blank customer rather than an error, and btnOkClick then
        // refuses the credit with its own message.
        vClienteCredito->SetCodigo("");
    }
}

// Picks the seller to suggest and asks for the final one. An alteration suggests the recorded
// seller; an exchange over several origin documents, the one on the screen; otherwise the seller
// of the order loaded in cdsCabec.
void TFrmLancamentoDeTrocas::informarVendedor() {
    bool variosDocumentos = false;
    if (!cdsTrocas.IsEmpty()) {
        const int atual = cdsTrocas.RecNo();
        cdsTrocas.First();
        // Any line whose document differs from the first is enough. For example, lines from
        // documents 10, 10 and 12 give variosDocumentos true, because the order in cdsCabec then
        // speaks for just part of the exchange.
        const std::string primeiro = cdsTrocas.FieldByName("Documentoorig").AsString();
        for (; !cdsTrocas.Eof(); cdsTrocas.Next())
            if (cdsTrocas.FieldByName("Documentoorig").AsString() != primeiro) variosDocumentos = true;
        cdsTrocas.SetRecNo(atual);
    }
    std::string inicial;
    if (Modo == "A" && Troca) inicial = Troca->CodVendedor;
    else if (variosDocumentos) inicial = plat::Trim(vVendedor->Codigo());
    else if (!cdsCabec.IsEmpty()) inicial = cdsCabec.FieldByName("CODVENDEDOR").AsString();
    std::string codigo;
    gravacaotela::PedeVendedor()(inicial, codigo);
    // montarTroca copies this field to the record, so the question has to come before gravarTroca.
    CodVendedorTroca = codigo;
}

// Runs the checks in order and returns at the first refusal, leaving the screen as it is so the
// user can correct it, except when the exchange was already imported. Exceptions from the checks
// and the save end here as an error message.
void TFrmLancamentoDeTrocas::btnOkClick() {
    try {
        // A previous click may have stopped after the decision was taken, with the flags still
        // set, so each click starts from false.
        GerouCredito = false;
        GerouAbatimento = false;
        if (!confirmarDescarteItemSemOrigem()) return;
        if (possuiItemEmEntrega()) return;
        if (!Parametros) return;

        // DecideGeracao does not open dialogs by itself; it asks through these three functions,
        // and the screen decides how each question is shown.
        gravacaotroca::TPerguntas perguntas;
        perguntas.ConfirmaCredito = [] { return TMessageUtil::confirmacaoFoco("Deseja gerar crédito na troca?"); };
        perguntas.Mostra = [](const std::string& texto, const std::vector<std::string>& botoes) {
            return gravacaotela::MostraMensagem()(texto, botoes);
        };
        perguntas.LiberaGerente = [] {
            std::string usuario;
            // The first argument is true here and false in the other releases on this screen; the
            // user name returned is not kept.
            return PedeLiberacao()(true, usuario);
        };
        // The decision takes the two parameters and whether some line lacks an origin. It comes
        // before the customer checks because those depend on whether a credit will be generated.
        const gravacaotroca::TDecisao decisao = gravacaotroca::DecideGeracao(
            Parametros->Geracreditofinaltroca, Parametros->Abaterfinanceiro, possuiItemSemDocOrigem(), perguntas);
        if (!decisao.Prossegue) return;
        GerouCredito = decisao.GerouCredito;
        GerouAbatimento = decisao.GerouAbatimento;

        if (GerouAbatimento && !cdsTrocas.IsEmpty()) {
            std::string pedidoRecusado;
            // Stops at the first order with more than one form of payment, and that order is the
            // one named in the alert.
            PercorreLinhas(cdsTrocas, [&] {
                const std::string codigo = cdsTrocas.FieldByName("Codpedido").AsString();
                if (gravacaotroca::PedidoComMaisDeUmaFormaPagamento(TTrocaBO::get().Conexao(), codigo))
                    pedidoRecusado = codigo;
                return pedidoRecusado.empty();
            });
            if (!pedidoRecusado.empty()) {
                TMessageUtil::alerta("Não é possível prosseguir com o abatimento financeiro. O pedido " + pedidoRecusado +
                                     " possui mais de uma forma de pagamento.");
                return;
            }
        }
        // For a credit the customer is mandatory: it may first be suggested from the lines, then
        // must be non-blank, then must pass the validation of the field.
        if (GerouCredito) {
            validarClienteCredito();
            if (plat::Trim(vClienteCredito->Codigo()).empty()) {
                TMessageUtil::alerta("Cliente que receberá o crédito não pode ficar em branco.");
                vClienteCredito->edCodCliente->setFocus();
                return;
            }
            if (!vClienteCredito->FValidaCliente()) return;
        }
        if (cdsTrocas.IsEmpty()) {
            TMessageUtil::alerta("Não é permitido gravar uma troca sem nenhum item.");
            vClienteCredito->edCodCliente->setFocus();
            return;
        }
        TParafat* parafat = TParametrosBO::get().getParafat();
        const std::string credito = plat::Trim(TFuncoes::strZero(plat::Trim(vClienteCredito->Codigo()), 8));
        // Both sides are padded to 8 positions before comparing, so a parameter of "1" matches a
        // typed "00000001". A code of just zeros is refused as well, whatever the parameter holds.
        if ((parafat && TFuncoes::strZero(parafat->Clienteav, 8) == credito) || credito == "00000000") {
            TMessageUtil::alerta("Não é permitido informar cliente avulso.");
            vClienteCredito->edCodCliente->setFocus();
            return;
        }
        // An alteration or an exclusion must not touch an exchange that a fiscal document already
        // uses. The screen is reset because what it shows can no longer be changed.
        if ((Modo == "A" || Modo == "E") && Troca && !TTrocaBO::get().trocaSemDocumentoEmitido(Troca->Idtroca)) {
            TMessageUtil::alerta("A troca \"" + FromQString(edtIdTroca->text()) +
                                 "\" foi importada para uma NF.\rRefaça sua operação.");
            reiniciaTela();
            return;
        }
        // Credentials are asked when the parameter allows items without origin, the logged user
        // lacks the right and at least one line needs it.
        if (Parametros->Permiteitemsemdoctoorigem == 1 && (!Permissoes || Permissoes->Semdocumentodeorigem != 1) &&
            possuiItemSemDocOrigem()) {
            TMessageUtil::alerta("Nessa troca existem um ou mais itens sem documento de origem, \rinforme usuário e "
                                 "senha para autorizar essa operação.");
            if (!autorizarItemSemDocOrigem()) {
                btnOk->setFocus();
                return;
            }
        }
        // The result is not tested here; the code left in the field afterwards decides whether the
        // save goes on.
        vClienteCredito->FValidaCliente();
        if (plat::Trim(vClienteCredito->Codigo()).empty()) return;
        if (Parametros->Informarvendedor == 1) informarVendedor();
        // The screen is cleared after a successful save alone. A refusal returns false and leaves
        // the typed lines in place for another try.
        if (gravarTroca(Modo)) reiniciaTela();
    } catch (const std::exception& e) {
        TMessageUtil::erro(e.what());
    }
}

// ---------------------------------------------------------------- the record

void TFrmLancamentoDeTrocas::montarTroca() {
    // Copies the screen into Troca: header, items, serials and batches, then the delivery marks.
    // With no lines it returns without touching Troca. The items are built apart and handed over
    // at the end, so an exception midway leaves the previous items in the record.
    if (cdsTrocas.IsEmpty()) return;
    try {
        // The record loaded for an alteration or exclusion is reused, which keeps its Idtroca; a
        // new number is drawn in mode "I" alone, and drawn again if the save is retried.
        if (!Troca) Troca = std::make_unique<TTroca_cab>();
        if (Modo == "I") Troca->Idtroca = TTrocaBO::get().gerarIdTroca();
        Troca->Codempresa = TSessao::get().getFilialLogada().Codempresa;
        TDateTime data;
        // A date that cannot be read leaves Data as it was in the record.
        if (lancamentotroca::LeData(edtDtTroca->Texto(), data)) Troca->Data = data;
        // The time is that of this save, also when an existing exchange is altered.
        Troca->Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
        Troca->Codcliente = TFuncoes::strZero(plat::Trim(vClienteCredito->Codigo()), 8);
        try {
            Troca->Usuario = TSessao::get().getUsuarioLogado().Usuario;
        } catch (const std::exception&) {
            // When the session cannot give its user, the name held by the screen is used instead.
            Troca->Usuario = UsuarioLogado;
        }
        Troca->CodVendedor = CodVendedorTroca;
        // Needed because MarcaEntregas just raises the flag; a reused record would otherwise keep
        // the answer of its former items.
        Troca->PossuiControleEntrega = false;
        auto itens = std::make_unique<TColTroca_item>();
        const int estoque = Parametros ? Parametros->Movimentacaodeestoque : 0;
        int posicao = 0;
        const int atual = cdsTrocas.RecNo();
        // The serials and batches of every line, gathered in one pass over the complements (a pass
        // per line made a long exchange quadratic).
        struct Complemento {
            std::string numSerie, codLote;
            double quantidade;
        };
        // Keyed by IdComp, the link between a line and its complements. Three rows with IdComp 4,
        // 7 and 4 give two rows under 4, in their original order, and one under 7.
        std::map<int, std::vector<Complemento>> complementos;
        {
            const int posComp = cdsComplementos.RecNo();
            auto c = [&](const char* nome) { return cdsComplementos.FieldByName(nome); };
            for (cdsComplementos.First(); !cdsComplementos.Eof(); cdsComplementos.Next())
                complementos[c("IdComp").AsInteger()].push_back(
                    {c("Numserie").AsString(), c("Codlote").AsString(), c("Qtdelote").AsFloat()});
            // The complements return to the row they were on; a position of zero means there was
            // none to return to.
            if (posComp > 0) cdsComplementos.SetRecNo(posComp);
        }
        for (cdsTrocas.First(); !cdsTrocas.Eof(); cdsTrocas.Next()) {
            auto f = [&](const char* nome) { return cdsTrocas.FieldByName(nome); };
            TTroca_item* item = itens->Add();
            item->Idtroca = Troca->Idtroca;
            // Items are numbered from 1 in grid order on each build, so removing the second of
            // three lines turns the old third into item 2.
            item->Iditemtroca = ++posicao;
            item->Codprod = f("Codprod").AsString();
            item->Codgrade = f("Codgrade").AsString();
            item->Descricao = f("Descricao").AsString();
            item->Quantidade = f("Qtdetroca").AsFloat();
            item->Valor = f("Valor").AsFloat();
            item->Codempresadoctoorigem = f("Codemporig").AsString();
            item->Tipodoctoorigem = f("Tipodoctoorig").AsString();
            item->Coddoctoorigem = f("Documentoorig").AsString();
            // Just lines with an origin document carry an origin customer, cut to the 8 characters
            // of the code.
            item->Codclienteorigem = f("ComDoctoOrigem").AsBoolean() ? f("Cliente").AsString().substr(0, 8) : "";
            item->Motivo = f("Motivo").AsInteger();
            item->DescricaoMotivo = f("DescMotivo").AsString();
            item->Unidade = f("Unidade").AsString();
            item->Justificativa = f("Justificativa").AsString();
            item->QuantNoPedidoOriginal = f("QtdeOriginal").AsFloat();
            item->ValorUnitarioOriginal = f("PrecoUnit").AsFloat();
            item->Estoqueprocessado = estoque;
            item->Precopromoliberadopor = f("UsuLibPrecoPromo").AsString();
            item->Iditemdocorigem = f("Iditemdocorigem").AsInteger();
            // The user who released the operation is recorded on the items without origin, not on
            // the rest of the exchange.
            if (plat::Trim(item->Coddoctoorigem).empty()) item->Semdocorigliberadopor = UsuarioLiberouSemDocOrigem;
            // Date and time of the credit change go together with the name of who released it;
            // with no name the three stay unset.
            if (!plat::Trim(f("UsuLibAlteracaoCredito").AsString()).empty()) {
                item->Alteracredliberadopor = f("UsuLibAlteracaoCredito").AsString();
                item->DataCreditoAlterado = f("DataAlteracaoCredito").AsDateTime();
                item->HoraCreditoAlterado = f("HoraAlteracaoCredito").AsString();
            }
            const bool serie = f("ControlaSerie").AsString() == "S";
            const bool lote = f("ControlaLote").AsString() == "S";
            // Lines under neither control skip the search. A controlled line with no complements
            // found gets no serial or batch and raises no error here.
            if (serie || lote) {
                auto achados = complementos.find(f("IdComp").AsInteger());
                if (achados != complementos.end())
                    for (const Complemento& c : achados->second) {
                        // Serial control wins when a line has both marks, and the rows are then
                        // stored as serials, without a quantity. Otherwise each row becomes a
                        // batch with its own quantity.
                        if (serie) {
                            auto* s = item->Series().Add();
                            s->Idtroca = Troca->Idtroca;
                            s->Iditemtroca = item->Iditemtroca;
                            s->Codserie = c.numSerie;
                        } else {
                            auto* l = item->Lotes().Add();
                            l->Idtroca = Troca->Idtroca;
                            l->Iditemtroca = item->Iditemtroca;
                            l->Codlote = c.codLote;
                            l->Quantidade = c.quantidade;
                        }
                    }
            }
        }
        if (atual > 0) cdsTrocas.SetRecNo(atual);
        // Ownership of the items passes to Troca, and itens must not be used after this.
        // MarcaEntregas reads them through the record, so it has to come later.
        Troca->SetItens(std::move(itens));
        if (ControleEntregaLigado()) MarcaEntregas(*Troca);
    } catch (const std::exception& e) {
        throw plat::Exception(Causa(e));
    }
}

// Tells whether the save may go on as far as deliveries are concerned. True when the control does
// not apply, or when the redistribution was confirmed or already holds items. It needs the marks
// montarTroca leaves in Troca.
bool TFrmLancamentoDeTrocas::validarEntregas() {
    TParamentrega* p = TParametrosBO::get().getParamentrega();
    if (!ControleEntregaLigado() || !p || plat::Trim(p->Abateitemdetroca) != "1" || !Troca ||
        !Troca->PossuiControleEntrega)
        return true;
    btnEntrega->setEnabled(Modo != "I");
    if (!EntregasRedistribuidas) EntregasRedistribuidas = std::make_unique<TColEntregaiRef>();
    std::unique_ptr<TColDadosTrocaControleEntrega> dados = TControleEntregasController::getDadosTrocaEntrega(*Troca);
    if (!dados) dados = std::make_unique<TColDadosTrocaControleEntrega>();
    bool algumManual = false, algumAutomatico = false;
    // Each entry raises one of the two flags: two automatic entries and one manual leave both
    // true.
    for (const auto& d : *dados) (d->Automatico ? algumAutomatico : algumManual) = true;
    bool confirmada = false;
    // The dialog opens when there is something to choose by hand and nothing was redistributed
    // yet. If the user did it earlier through btnEntregaClick, the other branch just adds the
    // automatic entries.
    if (algumManual && EntregasRedistribuidas->empty()) {
        confirmada = TfrmRedistribuicaoEntregas::Executa()(0, Modo, Troca->Idtroca, *EntregasRedistribuidas, *dados, true);
        if (confirmada && algumAutomatico) assumirEntregasAutomaticas(*dados);
    } else if (algumAutomatico) {
        assumirEntregasAutomaticas(*dados);
    }
    // A confirmed dialog is accepted even with no items redistributed, unless the rule is 2, which
    // demands at least one. Without a confirmation, the save depends on the list holding
    // something.
    if (confirmada) return !(p->Regraqtdinformadamenortrocada == 2 && EntregasRedistribuidas->empty());
    return !EntregasRedistribuidas->empty();
}

// Adds the items of the automatic entries to the redistribution without asking. The list keeps
// pointers to items held by the deliveries of Troca, not copies.
void TFrmLancamentoDeTrocas::assumirEntregasAutomaticas(TColDadosTrocaControleEntrega& dados) {
    if (!EntregasRedistribuidas) EntregasRedistribuidas = std::make_unique<TColEntregaiRef>();
    for (const auto& d : dados) {
        if (!d->Automatico) continue;
        for (TEntregai* i : d->Entregas) {
            // The original status and type are stored before being overwritten; swapping the order
            // would lose them.
            i->StatusOriginal = i->Status;
            i->TipoentregaOriginal = i->Tipoentrega;
            i->Status = "13";
            i->Tipoentrega = "D";
            i->Idtroca = d->IdTroca;
            EntregasRedistribuidas->push_back(i);
        }
    }
}

// Opens the redistribution by hand, filling the same list validarEntregas checks at the next save.
// It needs a Troca, which on a new exchange exists once a save has been tried.
void TFrmLancamentoDeTrocas::btnEntregaClick() {
    if (!Troca) return;
    if (!EntregasRedistribuidas) EntregasRedistribuidas = std::make_unique<TColEntregaiRef>();
    std::unique_ptr<TColDadosTrocaControleEntrega> dados = TControleEntregasController::getDadosTrocaEntrega(*Troca);
    if (!dados) {
        TMessageUtil::alerta("Pedido inválido para essa consulta.");
        return;
    }
    TfrmRedistribuicaoEntregas::Executa()(0, Modo, Troca->Idtroca, *EntregasRedistribuidas, *dados, true);
    if (Modo == "I") btnEntrega->setEnabled(false);
}

// ---------------------------------------------------------------- the save

bool TFrmLancamentoDeTrocas::gravarTroca(const std::string& modo) {
    bool ok = false;
    plat::db::Connection& conexao = TTrocaBO::get().Conexao();
    TTrocaBO::get().DefineDialogoSemAbatimento(&TfrmSemAbatimentoFinanceiro::exibir);
    // A save refused for a reason of its own (another station's hold, the balance taken) is told by
    // that reason alone, by whoever shows the failure; the general notice is for a save that ended
    // without one.
    auto finaliza = [&](bool avisa = true) {
        // Rolls back if a transaction is still open and the save did not succeed. After a commit,
        // or a cancellation made earlier, there is nothing left to undo and no notice is shown.
        if (conexao.InTransaction(1) && !ok) {
            TConexao::get().cancelaTransacao(1, &conexao);
            if (avisa) TMessageUtil::alerta("Houve um problema ao gravar a movimentação de troca.");
        }
        GerouAbatimento = false;
        GerouCredito = false;
        TotalTroca = 0;
        LiberaRedistribuicaoEntregas();
        // Its items belong to the delivery headers of the exchange the screen lets go next.
        if (ok) EntregasRedistribuidas.reset();
    };
    try {
        montarTroca();
        // Comes before the transaction opens, so the connection is not held while the user answers
        // the delivery dialog.
        if (!validarEntregas()) {
            TMessageUtil::alerta("Existe controle de entrega para o(s) pedido(s) informado(s) na troca.\rO sistema está "
                                 "configurado para controlar a inclusão de itens de troca para o controle de entregas."
                                 "\rInforme a redistribuição de trocas na Entrega ao encerrar a troca.");
            btnEntrega->setEnabled(Modo != "I");
            btnEntrega->setFocus();
            // Drops the unfinished redistribution so that the next try starts from an empty list
            // and the dialog is offered again.
            EntregasRedistribuidas.reset();
            finaliza();
            return ok;
        }
        TConexao::get().iniciaTransacao(1, &conexao);
        const bool estoque = Parametros && Parametros->Movimentacaodeestoque == 1;
        const std::string mascara = Mascara(Parametros.get());
        const double total = Troca ? Troca->GetTotal() : 0;
        std::string mensagem;
        if (modo == "I") {
            // The flags tell the business object what to generate along with the record. The
            // delivery update below belongs to the same transaction, so a failure there undoes the
            // inclusion too.
            ok = TTrocaBO::get().incluir(Troca.get(), estoque, GerouCredito, GerouAbatimento);
            if (!ok && GerouAbatimento) {
                // A refused abatement is cancelled here so that finaliza finds no open transaction
                // and leaves out the general notice.
                TConexao::get().cancelaTransacao(1, &conexao);
                finaliza();
                return ok;
            }
            // An abatement may have ended in a credit instead, so the flag takes what the
            // inclusion really did; the message, the voucher and the lists read it afterwards.
            if (GerouAbatimento) GerouCredito = TTrocaBO::get().gerouCreditoSemAbatimento();
            edtIdTroca->setText(ToQString(Troca->Idtroca));
            if (EntregasRedistribuidas && ok)
                ok = TControleEntregasController::atualizaItensEntrega(*EntregasRedistribuidas);
            if (ok) {
                // Committed before the message box, so the transaction does not wait for the user
                // to close it.
                TConexao::get().confirmaTransacao(1, &conexao);
                mensagem = "Troca \"" + Troca->Idtroca + "\" incluída com sucesso.";
                if (GerouCredito)
                    mensagem += "\rCrédito gerado R$ " +
                                plat::FormatFloat(mascara, GerouAbatimento ? TTrocaBO::get().getValorCredito() : total) +
                                ".";
                TMessageUtil::informacao(mensagem);
                if (!cdsCabec.IsEmpty() && cdsCabec.FieldByName("TIPOPEDIDO").AsString() == "56") gravarLogDevolucao();
            }
        } else if (modo == "A") {
            ok = TTrocaBO::get().alterar(Troca.get(), estoque, GerouCredito);
            if (!ok && GerouAbatimento) {
                TConexao::get().cancelaTransacao(1, &conexao);
                finaliza();
                return ok;
            }
            if (ok) {
                TConexao::get().confirmaTransacao(1, &conexao);
                mensagem = "Troca \"" + Troca->Idtroca + "\" alterada com sucesso.";
                if (GerouCredito) mensagem += "\rCredito alterado para R$ " + plat::FormatFloat(mascara, total) + ".";
                TMessageUtil::informacao(mensagem);
            }
        } else if (modo == "E") {
            // The deliveries are handled first, inside the transaction, so they are rolled back if
            // the exclusion fails.
            if (Troca) TControleEntregasController::gravaEntregaTroca(Troca->Codempresa, Troca->Idtroca, true);
            ok = TTrocaBO::get().excluir(Troca.get(), estoque, GerouCredito);
            if (ok) {
                TConexao::get().confirmaTransacao(1, &conexao);
                TMessageUtil::informacao("Troca \"" + Troca->Idtroca + "\" excluída com sucesso.");
            }
        }
        // Printing follows the commit and is not offered for an exclusion. Parameter value 1
        // prints the voucher straight away, 2 asks first, and other values print nothing.
        if (ok && (modo == "I" || modo == "A")) {
            const int emite = Parametros ? Parametros->Emitecomprovantedetroca : 0;
            if (emite == 1) {
                imprimirComprovante(Troca.get(), false);
            } else if (emite == 2 && TMessageUtil::confirmacao("Deseja emitir comprovante para essa troca?")) {
                switch (gravacaotela::EscolheImpressao()(true)) {
                case 0: break;
                case 1: imprimirComprovante(Troca.get(), false); break;
                case 2: imprimirListagem(); break;
                default: imprimirListagemMeiaFolha();
                }
            }
        }
    } catch (const std::exception& e) {
        const std::string texto = Causa(e);
        finaliza(false);
        throw plat::Exception(texto);
    }
    // Runs after printing because it clears GerouCredito and TotalTroca, which the voucher and the
    // lists still read.
    finaliza();
    return ok;
}

// Writes the system log row of a return. gravarTroca calls it after the commit of an inclusion
// whose order is of type "56", so the exchange stays recorded whatever happens to the row.
void TFrmLancamentoDeTrocas::gravarLogDevolucao() {
    if (!Troca) return;
    TLogSistema log;
    log.Data = Troca->Data;
    log.Hora = Troca->Hora;
    log.Codempresa = Troca->Codempresa;
    std::string codPedido;
    if (!cdsCabec.IsEmpty()) {
        codPedido = cdsCabec.FieldByName("CODPEDIDO").AsString();
        // The series is the first two characters of the order code: "0112345" gives "01".
        log.Serie = codPedido.substr(0, 2);
    }
    plat::db::Connection& c = TConexao::get().getConexao();
    try {
        plat::db::Query q(c);
        q.SetSQL("SELECT NAID.NUMNF, NAID.CODOPER, NAID.CAIXA, NAID.CODTURNO FROM NFSAIDC NAID"
                 " WHERE NAID.CODPEDIDO = :PCODPEDIDO");
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.Open();
        // With no fiscal document for the order, these four fields keep their initial values and
        // the row is still written.
        if (!q.Eof()) {
            log.Numnf = q.FieldByName("NUMNF").AsString();
            log.Cadoper = q.FieldByName("CODOPER").AsString();
            log.IdCaixa = q.FieldByName("CAIXA").AsInteger();
            log.Codturno = q.FieldByName("CODTURNO").AsString();
        }
    } catch (const std::exception&) {
        // A database without the fiscal-document columns still writes the row.
    }
    log.Usuario = UsuarioLogado;
    log.Rotina = "CHECKOUT";
    // The user who released the promotional price on the screen comes first; if blank, the name on
    // the current line is used. With no lines there is nothing to read, so the screen's value
    // stands even when blank.
    log.Liberadopor = !plat::Trim(UsuarioPrecoPromo).empty() || cdsTrocas.IsEmpty()
                          ? UsuarioPrecoPromo
                          : cdsTrocas.FieldByName("UsuLibPrecoPromo").AsString();
    if (!plat::Trim(log.Liberadopor).empty()) log.Tipoliberacao = "DIGITADA";
    log.Descricao = "DEVOLUCAO DE MERCADORIAS";
    std::vector<std::pair<std::string, std::string>> produtos;
    // Every line goes into the history, so the function always returns true to keep the walk
    // going.
    PercorreLinhas(cdsTrocas, [&] {
        produtos.emplace_back(cdsTrocas.FieldByName("Codprod").AsString(), cdsTrocas.FieldByName("Descricao").AsString());
        return true;
    });
    log.Historico = gravacaotroca::HistoricoLogDevolucao(produtos);
    TLogSistemaDao(c).inserir(log);
}
