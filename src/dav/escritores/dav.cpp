/*
 * Saves a sale by walking it from header to items, stock reservation, payments and D2 register,
 * writing audit rows along the way. gravar drives the run and hands header, payments and register
 * to vendaBO_, which shares conexao_ and so works inside the transaction gravar opens. For a new
 * header vendaBO_ calls back into the sale's type object for a DAV number, the part gerarNumero
 * plays here. The flags vGravado and Gravado choose between insert and update on the next save, so
 * they are raised only after the commit.
 */
#include "dav/escritores/dav.h"

#include <vector>

#include "dav/itembo/itembo.h"
#include "dav/pedidoi.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "records/produto.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-stock/estoquebo.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/parametros.h"
#include "records/sessao.h"

namespace {
// The last argument of GravaLog. Header rows are logged as Inclusao even on an update; item rows
// tell the three apart.
enum Acao { Inclusao = 0, Exclusao = 1, Alteracao = 2 };

// An item without a product gives an empty code, so the audit text can still be built.
std::string CodigoProduto(const TItem& item) {
    return item.GetProduto() ? item.GetProduto()->Codprod : std::string();
}
} // namespace

// The parameters are copied, so the caller's object need not outlive this one; null stays null
// until gravar loads them.
TDav::TDav(plat::db::Connection& conexao, const TParamdav* parametros)
    : conexao_(conexao), vendaBO_(conexao),
      parametros_(parametros ? std::make_unique<TParamdav>(*parametros) : nullptr) {}

// Defined here because the header only forward-declares TParamdav, and unique_ptr needs the
// complete type to delete it.
TDav::~TDav() = default;

// Null means the item was refused (missing, unchanged or not active) and the caller's pointer
// still holds it.
TItem* TDav::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    try {
        if (!item || !item->Alterado || item->Status != tsAtivo) return nullptr;
        return venda.adicionarItem(std::move(item));
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// The year makes four characters and the counter nine or ten: counter 42 of a nine-digit type ends
// in 000000042. The branch is the session's, not the header's.
std::string TDav::gerarNumero(TVenda& venda) {
    try {
        const std::string filial = TSessao::getInstancia().getFilialLogada().Codempresa;
        return plat::FormatDateTime("yyyy", plat::Date()) + vendaBO_.getNumeroGenerator(filial, venda.vTipoDAV);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar número DAV.\r") + e.what());
    }
}

std::string TDav::ChaveLog(const TVenda& venda) const {
    return TSessao::getInstancia().getFilialLogada().Codempresa + "55" + venda.getCodPedido();
}

int TDav::verificarLoteSerie(TItem& /*item*/, TVenda& venda) {
    if (!venda.vCabecalho || venda.vCabecalho->Tipopedidoimportado != "92") return 1;
    // Lots and serials of an imported document are weighed by the stock business object once it
    // offers their look-ups; until then the item keeps its quantity row.
    return 1;
}

void TDav::gravar(TVenda& venda) {
    TLogBO& log = TLogBO::getInstancia();
    const std::string chave = ChaveLog(venda);
    log.GravaLog("PEDIDOC", chave, "Iniciando gravação/atualização do pedido" + venda.getCodPedido(), Inclusao);
    std::vector<TItem*> inseridos;
    try {
        conexao_.StartTransaction(1);
        const std::string filialCab = venda.vCabecalho->GetFiliais() ? venda.vCabecalho->GetFiliais()->Codempresa
                                                                      : venda.vCabecalho->Codempresa;
        // Reloaded for the header's branch on each save, replacing what the constructor was given.
        parametros_ = TParamdavDao(conexao_).buscar(filialCab);
        if (venda.vGravado) {
            vendaBO_.alterarCabecalho(venda);
            log.GravaLog("PEDIDOC", chave,
                         "Pedido já gravado anteriormente, atualizando-o." +
                             TSessao::getInstancia().getUsuarioLogado().Usuario,
                         Inclusao);
        } else {
            vendaBO_.inserirCabecalho(venda);
            log.GravaLog("PEDIDOC", chave, "Iniciando gravação do pedido.", Inclusao);
        }

        TItemBO itemBO(conexao_, std::string());
        bool cancelou = false;
        for (int i = 0; i < venda.vItens->Count(); ++i) {
            TItem& item = *venda.vItens->GetItem(i);
            if (!item.Alterado || item.Status == tsNenhum) continue;
            auto linha = itemBO.prepararItem(item);
            const std::string produto = CodigoProduto(item);
            // An item edited before its first save is tsAlterado but has no row yet, so Gravado
            // sends it to the insert; once saved, the same status leads to the update below.
            if (item.Status == tsAtivo || (item.Status == tsAlterado && !item.Gravado)) {
                itemBO.gravar(*linha);
                item.SetIdItem(linha->Id_Item);
                inseridos.push_back(&item);
                log.GravaLog("PEDIDOI", chave,
                             "Inserção do item " + plat::IntToStr(item.GetIdItem()) + ", produto: " + produto, Inclusao);
            } else if (item.Status == tsCancelado) {
                itemBO.excluir(*linha);
                cancelou = true;
                log.GravaLog("PEDIDOI", chave,
                             "Exclusão do item " + plat::IntToStr(item.GetIdItem()) + ", produto: " + produto, Exclusao);
            } else {
                itemBO.alterar(*linha);
                log.GravaLog("PEDIDOI", chave,
                             "Atualização do item " + plat::IntToStr(item.GetIdItem()) + ", produto: " + produto,
                             Alteracao);
            }
        }
        (void)cancelou;

        // If no parameters were found the flag is false.
        TEstoqueBO::getInstancia(conexao_).reservarVenda(venda, parametros_ && parametros_->UsaExpedicaoComplemento == 1);
        vendaBO_.inserirPagamentos(venda);
        vendaBO_.gravarRegistroD2(venda);

        conexao_.Commit(1);
    } catch (const std::exception& e) {
        conexao_.Rollback(1);
        log.GravaLog("PEDIDOC", chave, "Exceção na gravação/atualização do pedido " + venda.getCodPedido(), Inclusao);
        // On a first save the order code and item ids set during the attempt belong to rows that
        // were just rolled back.
        venda.limparNumeracao();
        throw plat::Exception(e.what());
    }
    venda.vGravado = true;
    // Raised after the commit, so a failed save leaves these items to be inserted again on the
    // next try.
    for (TItem* item : inseridos) item->Gravado = true;
    log.GravaLog("PEDIDOC", chave, "Finalizando operação." + venda.getCodPedido(), Inclusao);
    venda.vItens->Normaliza();
}
