// Checks before a recorded exchange is changed or deleted, and its deletion in one transaction.
#include <QLabel>

#include "core/conexao.h"
#include "core/messageutil.h"
#include "dav/erros.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "pos-records/parameters/parafat.h"
#include "records/filiais.h"
#include "records/paranf.h"
#include "records/sessao.h"
#include "backoffice/exchanges/controleentregas.h"
#include "backoffice/exchanges/gravacaotroca.h"
#include "backoffice/exchanges/troca.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

namespace {

// Both settings must read "S" once trimmed: delivery control itself in the Parafat record, and the
// taking of exchange items in the Paramentrega record. A record that is not there counts as off,
// so callers need no null checks of their own. For example, "S" in the first and "N" in the second
// gives false, and the delivery checks below then let the operation through.
bool ControleEntregaTrocas() {
    TParafat* parafat = TParametrosBO::get().getParafat();
    if (!parafat || plat::Trim(parafat->Utilizacontroleentrega) != "S") return false;
    TParamentrega* p = TParametrosBO::get().getParamentrega();
    return p && plat::Trim(p->Incluiitemdetroca) == "S";
}

} // namespace

void MarcaEntregasPendentes(TTroca_cab& troca) {
    if (ControleEntregaTrocas()) TControleEntregasController::getEntregasPendentesTroca(troca, true);
}

// Only modes "A" and "E" are refused for an exchange of another company. With company 1 logged in
// and an exchange of company 2 loaded, "E" alerts and returns false, while "C" returns true. With
// no exchange loaded there is nothing to compare and the check passes.
bool TFrmLancamentoDeTrocas::validaFilial() {
    if (!Troca || Troca->Codempresa == TSessao::get().getFilialLogada().Codempresa) return true;
    if (Modo == "A") {
        TMessageUtil::alerta("Não é possível alterar trocas de outras filiais.");
        return false;
    }
    if (Modo == "E") {
        TMessageUtil::alerta("Não é possível excluir trocas de outras filiais.");
        return false;
    }
    return true;
}

// Returns true when the loaded exchange may be changed or deleted. Each refusal shows its own
// alert before returning false, so the caller has no message to add. The checks stop at the first
// refusal.
bool TFrmLancamentoDeTrocas::validaOperacao() {
    if (!Troca) return true;
    try {
        // The prefix comes from the text of the mode panel, so that panel must already show the
        // current mode when this runs.
        const std::string prefixo = gravacaotroca::PrefixoOperacao(plat::qt::FromQString(pnlModo->text()));
        TParanf* paranf = nullptr;
        try {
            // A failure to read this record is swallowed and leaves paranf null, which skips the
            // invoice check below instead of blocking the operation.
            paranf = TParametrosBO::get().getParanf();
        } catch (const std::exception&) {
        }
        if (paranf && plat::Trim(paranf->Abaterquantidadetrocanfvarped) == "1") {
            plat::db::Query q(TTrocaBO::get().Conexao());
            // The join matches company, type and code together, since an order is identified by
            // all three. One row is enough to refuse, so only Eof is tested.
            q.SetSQL("SELECT NFEPEDI.CODEMPRESAPEDIDO, NFEPEDI.TIPOPEDIDO, NFEPEDI.CODPEDIDO FROM NFEPEDI INNER JOIN"
                     " TROCA_ITEM ON NFEPEDI.CODEMPRESAPEDIDO = TROCA_ITEM.CODEMPRESADOCTOORIGEM AND NFEPEDI.TIPOPEDIDO ="
                     " TROCA_ITEM.TIPODOCTOORIGEM AND NFEPEDI.CODPEDIDO = TROCA_ITEM.CODDOCTOORIGEM"
                     " WHERE TROCA_ITEM.IDTROCA = :IDTROCA");
            q.ParamByName("IDTROCA").AsString(Troca->Idtroca);
            q.Open();
            if (!q.Eof()) {
                TMessageUtil::alerta(prefixo +
                                     "Já foi emitida uma NF de Vários Pedidos relacionando o pedido original dessa troca.");
                return false;
            }
        }
        // Stays at -1 unless podeAlterarExcluir sets a reason. Reasons 0 and 1 get a detailed
        // message below; for any other value the alert is the prefix alone.
        int bloqueio = -1;
        if (TTrocaBO::get().podeAlterarExcluir(*Troca, bloqueio)) {
            std::string mensagem;
            TParafat* parafat = TParametrosBO::get().getParafat();
            if (parafat && plat::Trim(parafat->Controleserie) == "S")
                for (const auto& item : *Troca->GetItens())
                    for (const auto& serie : item->Series())
                        if (TTrocaBO::get().serieVendidaAposTroca(item->Codprod, serie->Codserie, Troca->Idtroca)) {
                            mensagem = "A serie \"" + serie->Codserie + "\" do produto \"" + item->Codprod +
                                       "\" já foi utilizada numa venda.\r" + prefixo;
                            break;
                        }
            if (mensagem.empty()) return true;
            TMessageUtil::alerta(mensagem);
            return false;
        }
        std::string mensagem = prefixo;
        if (bloqueio == 0) {
            std::vector<std::string> documentos;
            if (Troca->GetItens())
                for (const auto& item : *Troca->GetItens())
                    if (!plat::Trim(item->Codpedido).empty()) documentos.push_back(item->Tipodocto + "-" + item->Codpedido);
            mensagem = gravacaotroca::MensagemDocumentosEmitidos(prefixo, documentos);
        } else if (bloqueio == 1) {
            int quantidade = 0;
            std::string documentos;
            TTrocaBO::get().buscarMovimentacoesCredito(quantidade, Troca->Idtroca, documentos);
            mensagem = gravacaotroca::MensagemMovimentacoesCredito(prefixo, quantidade, documentos);
        }
        TMessageUtil::alerta(mensagem);
        return false;
    } catch (const std::exception& e) {
        // Failures leave as plat::Exception carrying the readable text, so callers must be ready
        // to catch, unlike with excluiTroca, which reports its own.
        throw plat::Exception(plat::TextoDaFalha(e));
    }
}

// Relies on the PossuiControleEntrega mark already held by the loaded exchange and does not look
// it up again.
bool TFrmLancamentoDeTrocas::validaAlteracaoEntrega() {
    if (!ControleEntregaTrocas() || !Troca || !Troca->PossuiControleEntrega) return true;
    TMessageUtil::alerta("Existe controle de entrega para o(s) pedido(s) informado(s) na troca.\rO sistema está "
                         "configurado para controlar a inclusão de itens de troca para o controle de entregas.\rNão é "
                         "permitido alterar uma troca com controle de entrega redistribuído.\rRefaça sua operação.");
    return false;
}

// Deletion is blocked only by a returned delivery item, which the controller is asked about at
// this moment; delivery control alone, enough to stop a change, does not stop a deletion.
bool TFrmLancamentoDeTrocas::validaExclusaoEntrega() {
    if (!ControleEntregaTrocas() || !Troca || !TControleEntregasController::existeItemTrocaDevolvido(*Troca)) return true;
    TMessageUtil::alerta("Existe controle de entrega com item devolvido para o(s) pedido(s) informado(s) na troca.\rNão "
                         "é permitido excluir uma troca com controle de entrega redistribuído devolvido.\rDesfaça a "
                         "devolução através da expedição interna ou refaça sua operação.");
    return false;
}

// The questions and the release come before the transaction opens, so a refusal there returns
// false with nothing to roll back and no transaction waits on the user.
bool TFrmLancamentoDeTrocas::excluiTroca() {
    if (!Troca) return false;
    GerouCredito = false;
    std::string pergunta = "Confirma exclusão da troca \"" + Troca->Idtroca + "\"?";
    if (Troca->BaixouEstNaTroca == 1)
        pergunta = "Essa exclusão pode ocasionar diferenças no \restoque dos produtos trocados!\r\r" + pergunta;
    if (!TMessageUtil::confirmacaoPadraoNao(pergunta)) return false;
    // Read before the deletion, because the result decides whether a release is needed and is also
    // handed to excluir.
    GerouCredito = TTrocaBO::get().existeCredito(*Troca);
    // The release is asked for only when the setting is 2 and a credit exists; a setting of 2
    // without a credit goes straight on.
    if (Parametros && Parametros->Geracreditofinaltroca == 2 && GerouCredito) {
        std::string usuario;
        if (!PedeLiberacao()(true, usuario)) return false;
    }
    plat::db::Connection& conexao = TTrocaBO::get().Conexao();
    TConexao::get().iniciaTransacao(1, &conexao);
    try {
        // Placed inside the try with excluir, so a failure in either step reaches the rollback.
        TControleEntregasController::gravaEntregaTroca(Troca->Codempresa, Troca->Idtroca, true);
        // A false result is not an exception, so it needs its own rollback here; otherwise the
        // transaction would stay open.
        if (!TTrocaBO::get().excluir(Troca.get(), true, GerouCredito)) {
            TConexao::get().cancelaTransacao(1, &conexao);
            return false;
        }
        TConexao::get().confirmaTransacao(1, &conexao);
    } catch (const std::exception& e) {
        TConexao::get().cancelaTransacao(1, &conexao);
        // Shown here: the mode handlers that call this have nothing above them to report it.
        TMessageUtil::erro("Houve um problema ao excluir a movimentação de troca.\r" + plat::TextoDaFalha(e));
        return false;
    }
    TMessageUtil::informacao("Troca \"" + Troca->Idtroca + "\" excluída com sucesso.");
    return true;
}
