// Printing a recorded exchange: the voucher, the two item lists and the reprint with its release.
#include <QLineEdit>
#include <QPushButton>

#include "core/conexao.h"
#include "core/messageutil.h"
#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/report/report.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/exchanges/comprovantetroca.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/troca.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/gravacaotela.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/lancamentodetrocas_comum.h"

using lancamentodetrocas::Mascara;

namespace {

// Prints a recorded exchange, either as a voucher or as an item list in full or half sheet, and
// governs the reprint. The save calls the print methods directly, while imprimeTroca first checks
// the permission, may ask another user to release it, and logs what was printed. The methods read
// the screen's own state, mainly cdsTrocas, Troca and GerouCredito, so that state must be loaded
// before they run. Reports go out through the MostraRelatorio hook.
bool LinhaSemDocumento(plat::RowSet& linhas) {
    bool sem = false;
    const int atual = linhas.RecNo();
    for (linhas.First(); !linhas.Eof() && !sem; linhas.Next())
        sem = plat::Trim(linhas.FieldByName("Documentoorig").AsString()).empty();
    if (atual > 0) linhas.SetRecNo(atual);
    return sem;
}

} // namespace

// Prepares the data from the database and the record, then builds and shows the voucher. Without a
// record it does nothing. With reimpressao true, the data is marked as a reprint and a notice
// about open amounts may come first.
void TFrmLancamentoDeTrocas::imprimirComprovante(const TTroca_cab* troca, bool reimpressao) {
    if (!troca) return;
    try {
        TDadosComprovante dados;
        dados.Reimpressao = reimpressao;
        PreparaComprovante(TTrocaBO::get().Conexao(), *troca, Mascara(Parametros.get()), LinhaSemDocumento(cdsTrocas),
                           GerouCredito, dados);
        if (!cdsTrocas.IsEmpty()) {
            cdsTrocas.Edit();
            // The answer worked out by PreparaComprovante is written on the current line before
            // MontaComprovante receives cdsTrocas; posting it later would leave the report without
            // it.
            cdsTrocas.FieldByName("GeraCredito").AsString(dados.GeraCredito);
            cdsTrocas.Post();
        }
        dados.cdsCompTroca.First();
        // The notice concerns abated amounts, so a reprint whose first row has a ValorAbatimento
        // of zero goes straight to the report.
        if (reimpressao && dados.cdsCompTroca.FieldByName("ValorAbatimento").AsFloat() > 0)
            TMessageUtil::informacao(" Os valores em aberto dos documentos liquidados apresentados na reimpressão são "
                                     "com base na data atual.");
        plat::report::Report r = MontaComprovante(dados, cdsTrocas);
        gravacaotela::MostraRelatorio()(plat::report::RenderReport(r), "Comprovante de Troca");
    } catch (const std::exception& e) {
        throw plat::Exception(plat::TextoDaFalha(e));
    }
}

namespace {

// Gathers the header values shared by both list formats. What is recorded in Troca takes
// precedence over the screen and the session where both exist: the branch, and the date, which
// then also carries the time.
TVariaveisListagem Variaveis(TFrmLancamentoDeTrocas& t) {
    TVariaveisListagem v;
    v.DataHora = plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now());
    v.Versao = TSessao::get().getVersao();
    v.Usuario = t.UsuarioLogado;
    const std::string filial = t.Troca ? t.Troca->Codempresa : TSessao::get().getFilialLogada().Codempresa;
    v.Filial = FilialListagem(TTrocaBO::get().Conexao(), filial);
    v.ClienteCredito = t.vClienteCredito->Codigo() + " - " + plat::qt::FromQString(t.vClienteCredito->edMostraCliente->text());
    v.DataTroca = plat::qt::FromQString(t.edtDtTroca->text());
    if (t.Troca) v.DataTroca = plat::FormatDateTime("dd/mm/yyyy", t.Troca->Data) + " " + t.Troca->Hora;
    v.IdTroca = plat::qt::FromQString(t.edtIdTroca->text());
    v.TotalTrocas = plat::FormatFloat(Mascara(t.Parametros.get()), t.TotalTroca);
    v.GeraCredito = t.GerouCredito ? "Sim" : "Não";
    if (t.Troca) v.UsuarioTroca = t.Troca->Usuario;
    return v;
}

// Common path of the two lists; meiaFolha alone tells them apart. The row sets live until the
// report has been rendered.
void Listagem(TFrmLancamentoDeTrocas& t, bool meiaFolha) {
    try {
        TVariaveisListagem v = Variaveis(t);
        plat::RowSet series, lotes, impressas;
        MontaSeriesLotes(t.cdsComplementos, series, lotes);
        plat::report::Report r = MontaListagem(v, t.cdsTrocas, series, lotes, meiaFolha, impressas);
        gravacaotela::MostraRelatorio()(plat::report::RenderReport(r), "RELATÓRIO DE TROCA");
    } catch (const std::exception& e) {
        throw plat::Exception(plat::TextoDaFalha(e));
    }
}

} // namespace

void TFrmLancamentoDeTrocas::imprimirListagem() { Listagem(*this, false); }
void TFrmLancamentoDeTrocas::imprimirListagemMeiaFolha() { Listagem(*this, true); }

// Reprints for the list button. Leaves at once, without resetting the screen, when reprinting is
// not allowed or the lines were never structured; in the other cases the screen ends reset.
void TFrmLancamentoDeTrocas::imprimeTroca() {
    try {
        if (!Parametros || Parametros->Permitereimpressao != 1 || cdsTrocas.FieldCount() == 0) return;
        // Name that goes to the log: the logged user when he holds the right, or the one who
        // released the reprint.
        std::string usuario = UsuarioLogado;
        if (!Permissoes || Permissoes->Reimprimircomprovante != 1) {
            TMessageUtil::alerta("O usuário logado não possui permissão para reimprimir uma troca.\rInforme as "
                                 "credenciais de um usuário com permissão para prosseguir.");
            std::string liberador;
            if (!PedeLiberacao()(false, liberador)) {
                reiniciaTela();
                btnListar->setFocus();
                return;
            }
            // Valid credentials are not enough; the user who typed them must hold the reprint
            // right himself.
            auto direitos = PermissoesDao->buscarPorUsuario(liberador);
            if (!direitos || direitos->Reimprimircomprovante != 1) {
                TMessageUtil::alerta("O usuário informado não está autorizado a reimprimir o comprovante/listagem da "
                                     "troca.");
                reiniciaTela();
                btnListar->setFocus();
                return;
            }
            usuario = liberador;
        }
        int impresso = 0;  // 0 nothing, 1 voucher, 2 a list
        // Below 1 the voucher is not in use, so the list is printed without offering a choice.
        if (Parametros->Emitecomprovantedetroca < 1) {
            imprimirListagem();
            impresso = 2;
        } else if (Troca) {
            // The save cleared this flag when it ended, so a reprint asks the database whether a
            // credit exists for this exchange and customer before the voucher or list reads it.
            GerouCredito = TTrocaBO::get().existeCreditoDocumento(TSessao::get().getFilialLogada().Codempresa,
                                                                  Troca->Idtroca, Troca->Codcliente);
            switch (gravacaotela::EscolheImpressao()(false)) {
            case 0: break;
            case 1:
                imprimirComprovante(Troca.get(), true);
                impresso = 1;
                break;
            case 2:
                imprimirListagem();
                impresso = 2;
                break;
            default:
                imprimirListagemMeiaFolha();
                impresso = 2;
            }
        }
        // Nothing printed, nothing to audit.
        if (impresso != 0) {
            // The log key comes from the current line, or from Troca when there are no lines. If
            // the line has a blank IdTroca, the call below falls back to Troca as well.
            const std::string chave = cdsTrocas.IsEmpty() ? (Troca ? Troca->Idtroca : std::string())
                                                          : cdsTrocas.FieldByName("IdTroca").AsString();
            TTrocaBO::get().gravarLog("TROCA_CAB", chave.empty() && Troca ? Troca->Idtroca : chave,
                                      std::string("Reimpressão de ") + (impresso == 1 ? "Comprovante" : "Listagem") +
                                          " [" + usuario + " Autorizou]",
                                      "Reimpressao");
        }
    } catch (const std::exception& e) {
        TMessageUtil::erro(e.what());
    }
    reiniciaTela();
}
