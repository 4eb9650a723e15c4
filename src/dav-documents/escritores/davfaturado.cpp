/*
 * Records a DAV together with the stock reservations of its items. TDavFaturado keeps the items in
 * memory until gravar, which validates stock and then writes header, items, payments, freights and
 * closing between one Inicia and one Confirma. TDavFaturadoOnLine writes each changed item, along
 * with the header, as soon as it is offered, and leaves payments, freights and closing to its own
 * gravar. Both choose the work on an item from its Status and pick the reservation route by the
 * kind of product. The sale's vGravado and the item's Gravado are set after the commit, so a
 * rolled-back insert is tried again as an insert.
 */
#include "dav-documents/escritores/davfaturado.h"

#include <cmath>
#include <vector>

#include "core/usuariobo.h"
#include "dav-documents/baixa/itembaixarbo.h"
#include "dav/comissaoescalonada.h"
#include "dav-documents/escritores/comum.h"
#include "dav-items/itembo.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "dav/reservas.h"
#include "dav/venda.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/parameters/parafat.h"
#include "pos-records/products/compprod.h"
#include "pos-records/products/produtobo.h"
#include "pos-records/stock/contserdao.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotesdao.h"
#include "pos-records/tax/cdoperc.h"
#include "pos-stock/davvalidaestoquebo.h"
#include "pos-stock/estoquebo.h"
#include "records/cadastros.h"
#include "records/contser.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "records/vendas.h"

using namespace escritores;

namespace {

// Slack for comparing quantities held as doubles: needing 0.3 with 0.1 + 0.2 in stock differs by
// far less than 0.0001 and is not a shortage. It also decides when a lot's reserved quantity
// counts as zero.
constexpr double kTolerancia = 0.0001;

// Items that pass this test are reserved, updated and released through TItemBaixarBO; the others
// go to TEstoqueBO.
bool EhBase(const TItem& item) { return TItemBaixarBO::get().possuiItensABaixar(CodProd(item)); }

// The write-off product the item's product names, or nothing.
std::unique_ptr<TProduto> ProdutoBaixa(const TItem& item) {
    // A null result sends the caller down the plain route, where the item's own product is
    // reserved. The caller owns the product returned and must keep it alive while its raw pointer
    // is in use.
    if (!item.GetProduto() || plat::Trim(item.GetProduto()->Codprodbaixa).empty()) return nullptr;
    return TProdutoBO::get().buscarProduto(plat::Trim(item.GetProduto()->Codprodbaixa));
}

TEstoqueBO& Estoque() { return TEstoqueBO::get(); }

// Overwrites the commission that prepararItem left in the row, but only when the parameter selects
// commission by discount granted and the header's operation has Comissao "S". It has to run before
// the row is inserted or updated, or the percentage is not stored.
void ComissaoEscalonada(const TVenda& venda, const TItem& item, TPedidoi& linha) {
    const TParafat* parafat = TParametrosBO::get().getParafat();
    const TCdoperc* operacao = venda.vCabecalho ? venda.vCabecalho->GetCdoperc() : nullptr;
    if (parafat && parafat->Tipo_Comissao_Escalonada == tcePorDescontoConcedido && operacao &&
        operacao->Comissao == "S")
        linha.Comissaoperc = TComissaoEscalonadaController::getInstancia().retornarComissaoItem(item);
}

// A blank description writes nothing. The insert branches call this after SetIdItem, so that the
// item already carries the number of its recorded row.
void DescricaoLivre(TItemBO& itemBO, const TVenda& venda, const TItem& item) {
    if (!plat::Trim(item.DescricaoLivre).empty()) itemBO.gravarDescricaoLivre(venda.vCabecalho.get(), &item);
}

// The quantity-reservation flag: the "92" rule, answered true outright when not imported.
bool FlagQuantidade(const TItem& item, const TVenda& venda) {
    if (!venda.vCabecalho) return true;
    return ReservaQuantidade(item, venda);
}

// Applies only to a sale with vDAVFaturado set. Usuario is assigned first because the open cashier
// shift is looked up for that user, on the session's movement date. The new values reach the
// database through the alterarCabecalho that follows in both gravar methods.
void UsuarioETurno(TVenda& venda) {
    if (!venda.vDAVFaturado) return;
    TPedidoc& cab = *venda.vCabecalho;
    cab.Usuario = UsuarioSessao();
    cab.CodTurno = TUsuarioBO::get().retornaTurnoCaixaAberto(Filial(venda), cab.Usuario,
                                                              TSessao::getInstancia().getDataMovimento());
}

// Keeps the reservation's customer equal to the header's, and calls atualizarReserva only when the
// two codes differ.
void ClienteDaReserva(TVenda& venda, TVendaBO& vendaBO) {
    if (!venda.vReservasC) return;
    const std::string cliente = venda.vCabecalho->CodClienteCliente();
    if (venda.vReservasC->Cliente().Codcliente != cliente) {
        venda.vReservasC->Cliente().Codcliente = cliente;
        vendaBO.atualizarReserva(venda);
    }
}

// Must run before the header is written, since it only changes the header in memory. Without
// credits Desccredito keeps the value it had.
void CreditosNoCabecalho(TVenda& venda) {
    if (venda.vPagamentos && venda.vPagamentos->Creditos && venda.vPagamentos->Creditos->Count() > 0)
        venda.vCabecalho->Desccredito = TotalCreditos(venda.vPagamentos->Creditos);
}

} // namespace

namespace escritores {

// The order of the tests is the rule: an item with parts to write off comes first, then one with a
// write-off product, then the item itself. modo and quantidade have no effect on the first route.
void ReservarFaturado(TItem& item, int modo, bool quantidade, const TProduto* produto) {
    if (EhBase(item)) TItemBaixarBO::get().reservarItem(item);
    else if (produto) Estoque().reservarItemProdutoBaixa(&item, produto, modo, quantidade, false);
    else Estoque().reservarItemVenda(item, modo, quantidade, false);
}

// Tests in the same order as ReservarFaturado, so a reservation is updated by the route that made
// it. A change to the order there has to be repeated here and in ExcluirReservaFaturado.
void AtualizarReservaFaturado(TItem& item, int modo, bool quantidade, const TProduto* produto) {
    if (EhBase(item)) TItemBaixarBO::get().atualizarReserva(item);
    else if (produto) Estoque().atualizarReservaProdutoBaixa(&item, produto, modo, quantidade);
    else Estoque().atualizarReservaItem(item, modo, quantidade);
}

// Releases by the same three routes. The produto passed must be the one ProdutoBaixa gives for the
// item; passing null for an item with a write-off product would release the item's own product
// instead.
void ExcluirReservaFaturado(TItem& item, const TProduto* produto) {
    if (EhBase(item)) TItemBaixarBO::get().excluirReserva(item);
    else if (produto) Estoque().excluirReservaProdutoBaixa(&item, produto);
    else Estoque().excluirReservaItem(item, false, false);
}

} // namespace escritores

// ---------------------------------------------------------------------------------------------

TDavFaturado::TDavFaturado(plat::db::Connection& conexao)
    : conexao_(conexao), vendaBO_(conexao),
      parametros_(TParamdavDao(conexao).buscar(TSessao::getInstancia().getFilialLogada().Codempresa)) {}

TDavFaturado::~TDavFaturado() = default;

// The year comes from the session's movement date, not from the system clock. With a movement date
// in 2031 and a generator answer of "000123" the number is "2031000123".
std::string TDavFaturado::gerarNumero(TVenda& venda) {
    try {
        return plat::FormatDateTime("yyyy", TSessao::getInstancia().getDataMovimento()) +
               vendaBO_.getNumeroGenerator(Filial(venda), venda.vTipoDAV);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gerar número DAV.\r") + e.what());
    }
}

// Only an active item is moved into the sale. For an unchanged or non-active one the result is
// null and the caller still owns the item, although a changed one has had the document prepared by
// then. The item itself is written later, by gravar.
TItem* TDavFaturado::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    try {
        if (!item || !item->Alterado) return nullptr;
        vendaBO_.prepararDocumentoDAV(venda, "PEDIDOI", ChaveLog(venda));
        if (item->Status != tsAtivo) return nullptr;
        return venda.adicionarItem(std::move(item));
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Tells gravar whether to call validarEstoque; without parameters the answer is no.
bool TDavFaturado::ValidaEstoqueAoGravar(const TVenda& venda) const {
    if (!parametros_) return false;
    // Called for its effect alone, ahead of the static queries below, so that they answer for this
    // writer's parameters.
    TDavValidaEstoqueBO::getInstancia(*parametros_);
    bool valida = (TDavValidaEstoqueBO::validaEstoque() && TDavValidaEstoqueBO::efetuaReserva()) ||
                  (venda.vDAVFaturado && TDavValidaEstoqueBO::validaEstoqueNoFaturamento()) ||
                  (venda.vDAVFaturado && TDavValidaEstoqueBO::validaEstoque());
    // Under settings 0 and 3 the answer can only be lowered. An action other than 2 or 3 switches
    // the check off. With 2 or 3, a single item whose LibProdComSenhaAlcada is 1 switches it off
    // for the whole sale: setting 3, action 2 and one such item among five gives false. Cancelled
    // items count in this loop too.
    if (parametros_->ValidarEstoque == 0 || parametros_->ValidarEstoque == 3) {
        const int acao = parametros_->AcaoAoValidarEstoque;
        if (acao != 2 && acao != 3) {
            valida = false;
        } else {
            for (const TItem* item : *venda.vItens)
                if (item->LibProdComSenhaAlcada == 1) valida = false;
        }
    }
    return valida;
}

// Compares the needed quantity c with the available quantity s for each item that is not
// cancelled, and gathers every shortage so that the user sees them in one message. It throws only
// when levantar is true.
void TDavFaturado::validarEstoque(TVenda& venda, bool levantar) {
    const std::string filial = Filial(venda);
    const bool efetuaReserva = TDavValidaEstoqueBO::efetuaReserva();
    std::string lista;
    for (TItem* item : *venda.vItens) {
        if (item->Status == tsCancelado || !item->GetProduto()) continue;
        const TProduto& produto = *item->GetProduto();
        double c = item->Quantidade;
        double s = 0;
        // The stock type decides where s comes from: types 0 and 1 read the branch's record now,
        // types 3 and 5 use the record the item carries, and the rest read the product again for
        // its stock grid. Blocked quantity is subtracted in the first two cases, and a missing
        // record counts as zero stock.
        const int tipo = produto.GetTipoEstoque();
        if (tipo == 0 || tipo == 1) {
            auto registro = TProdutoBO::get().buscarCompprod(produto.Codprod, filial, 2, "0000");
            s = registro ? registro->Estoque - registro->Quantbloqueada : 0;
        } else if (tipo == 3 || tipo == 5) {
            const TCompprod* registro = item->Variacao<TCompprod>();
            s = registro ? registro->Estoque - registro->Quantbloqueada : 0;
        } else {
            // Brings the quantity to the product's base unit: 2 boxes with a factor of 12 become
            // 24. A unit that is not found leaves c as typed.
            if (const TColProdunid* unidades = produto.GetProdunid())
                if (const TProdunid* u = unidades->buscar(produto.Codprod, item->Unidade)) c *= u->Fatorconversao;
            std::unique_ptr<TProduto> relido =
                TItemBO(conexao_, filial).buscarProduto(produto.Codprod, filial, true, false, false, false, false);
            if (relido) {
                // The grid just read is replaced when the stock is held elsewhere: in the parts to
                // write off, or in the write-off product.
                if (TItemBaixarBO::get().possuiItensABaixar(produto.Codprod)) {
                    relido->SetEstoque(TItemBaixarBO::get().estoqueGradeBase(produto.Codprod));
                } else if (std::unique_ptr<TProduto> baixa = ProdutoBaixa(*item)) {
                    relido->SetEstoque(Estoque().buscarEstoqueGrade(
                        *baixa, TSessao::getInstancia().getFilialLogada().Codempresa));
                    // c must be in the write-off product's measure, because the grid is now that
                    // product's. After the unit conversion, 24 with a factor of 0.5 becomes 12
                    // under "M" and 48 under "D". A zero factor leaves c alone, which also avoids
                    // a division by zero.
                    const std::string regra = plat::Trim(produto.Multdivbaixa);
                    if (produto.Fatorconvbaixa != 0 && regra == "M") c *= produto.Fatorconvbaixa;
                    else if (produto.Fatorconvbaixa != 0 && regra == "D") c /= produto.Fatorconvbaixa;
                }
                if (relido->GetEstoque() && relido->GetEstoque()->getQuantidadeRegistros() > 0)
                    s = relido->GetEstoque()->getQuantidadeDisponivel(0);
            }
        }
        // A DAV already recorded with reservations has its own quantity taken out of the available
        // stock, so it is given back before comparing. With c = 5 and s = 0 after that
        // reservation, s becomes 5 and the item passes. The clamp comes afterwards: s = -2 becomes
        // 3, leaving a shortage of 2.
        if (venda.vGravado && efetuaReserva) s += c;
        if (s < 0) s = 0;
        // Products of type "S" are never reported as short.
        if (produto.Tipoprod != "S" && c - s > kTolerancia) {
            if (!lista.empty()) lista += "\r";
            lista += produto.Codprod + "-" + produto.Descricao;
        }
    }
    if (levantar && !plat::Trim(lista).empty())
        throw plat::Exception("Os itens abaixo não possuem estoque suficiente:\r" + lista);
}

// Checks each lot's QuantPrevista against its balance, for products of stock type 0 only. It has
// to run before gravarItens, which can move QuantPrevista into Quantreservada and leave zero here.
// A product appears once for each of its lots that falls short.
void TDavFaturado::validarSerieLote(TVenda& venda) {
    TLotesDaoImpl lotes(conexao_);
    std::string lista;
    for (TItem* item : *venda.vItens) {
        if (item->Status == tsCancelado || !item->GetProduto() || item->GetProduto()->GetTipoEstoque() != 0) continue;
        const TColLotemovbaixa* linhas = item->Variacao<TColLotemovbaixa>();
        if (!linhas) continue;
        for (int i = 0; i < linhas->Count(); ++i) {
            const TLotemovbaixa& m = *linhas->GetItem(i);
            const double saldo = lotes.saldoLote(m.CodEmpresa, m.CodProd, plat::Trim(m.Codlote));
            if (m.QuantPrevista > saldo) {
                if (!lista.empty()) lista += "\r";
                lista += item->GetProduto()->Codprod + "-" + item->GetProduto()->Descricao + "-Lote:" + plat::Trim(m.Codlote);
            }
        }
    }
    if (!lista.empty()) throw plat::Exception("Os itens abaixo não possuem Série ou Lote disponível:\r" + lista);
}

bool TDavFaturado::verificarLoteSerie(TItem& item, TVenda& venda) { return FlagQuantidade(item, venda); }

// Writes the changed items one by one inside the transaction that gravar has opened; it neither
// commits nor rolls back. renumerar is set to true when an item is cancelled and is never reset
// here, so the caller must start it as false.
void TDavFaturado::gravarItens(TVenda& venda, bool& renumerar) {
    const std::string chave = ChaveLog(venda);
    try {
        TItemBO itemBO(conexao_, std::string());
        const bool efetua = TDavValidaEstoqueBO::efetuaReserva();
        const bool previsao = TDavValidaEstoqueBO::registraPrevisaoLote();
        for (TItem* pItem : *venda.vItens) {
            TItem& item = *pItem;
            if (!item.Alterado || item.Status == tsNenhum) continue;
            std::unique_ptr<TPedidoi> linha = itemBO.prepararItem(item);
            ComissaoEscalonada(venda, item, *linha);
            const std::string produto = CodProd(item);
            const bool servico = Servico(item);
            const int tipo = item.GetProduto() ? item.GetProduto()->GetTipoEstoque() : 2;
            TColLotemovbaixa* lotes = item.Variacao<TColLotemovbaixa>();
            std::unique_ptr<TProduto> baixa = ProdutoBaixa(item);
            auto reservaEfetuada = [&] {
                Log("PEDIDOI", chave, "Reserva efetuada, item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                    Inclusao);
            };
            // Reserves with Quantreservada at zero, so the lot quantity stays in QuantPrevista. It
            // dereferences lotes, so callers test that pointer first. An item with a write-off
            // product that takes no TItemBaixarBO route gets the log entry without a reservation
            // call.
            auto registraPrevisao = [&] {
                for (int i = 0; i < lotes->Count(); ++i) lotes->GetItem(i)->Quantreservada = 0;
                if (lotes->Count() > 0) {
                    if (EhBase(item)) TItemBaixarBO::get().reservarItem(item);
                    else if (!baixa) Estoque().reservarItemVenda(item, 0, false, false);
                }
                Log("PEDIDOI", chave,
                    "Registrando qt prevista do lote, item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                    Inclusao);
            };
            if (item.Status == tsAtivo) {
                Log("PEDIDOI", chave, "Inserção do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                    Inclusao);
                // The row must be inserted first: its Id_Item is copied to the item, and the lots,
                // the reservation and the later log entries use that number.
                itemBO.gravar(*linha);
                item.SetIdItem(linha->Id_Item);
                DescricaoLivre(itemBO, venda, item);
                // The forecast has to come before the reservation. It needs QuantPrevista still
                // filled, and it zeroes Quantreservada, which would undo the transfer made just
                // below if the two were swapped.
                if (previsao && tipo == 0 && lotes && !servico) registraPrevisao();
                if (efetua && !servico) {
                    // Turns the forecast of each lot into a reservation tied to this document and
                    // item: QuantPrevista 10 becomes Quantreservada 10 and QuantPrevista 0.
                    if (tipo == 0 && lotes)
                        for (int i = 0; i < lotes->Count(); ++i) {
                            TLotemovbaixa& m = *lotes->GetItem(i);
                            m.Quantreservada = m.QuantPrevista;
                            m.Documento = venda.getCodPedido();
                            m.Id_item = item.IdItem;
                            m.QuantPrevista = 0;
                        }
                    ReservarFaturado(item, 0, verificarLoteSerie(item, venda), baixa.get());
                    reservaEfetuada();
                }
                if (item.DocumentosAmbiente) vendaBO_.gravarDocumentoAmbiente(item, 1);
            } else if (item.Status == tsCancelado) {
                itemBO.excluir(*linha);
                DescricaoLivre(itemBO, venda, item);
                if (efetua) ExcluirReservaFaturado(item, baixa.get());
                if (previsao && tipo == 0) Estoque().excluirReservaItem(item, true, false);
                if (item.DocumentosAmbiente) vendaBO_.gravarDocumentoAmbiente(item, 4);
                Log("PEDIDOI", chave, "Exclusão do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                    Exclusao);
                // Only noted here. gravar renumbers once, after all items are written, so the ids
                // in use during this loop do not shift.
                renumerar = true;
            } else if (item.Status == tsAlterado) {
                if (efetua && !servico && tipo == 0 && lotes)
                    for (int i = 0; i < lotes->Count(); ++i) {
                        TLotemovbaixa& m = *lotes->GetItem(i);
                        m.Documento = venda.getCodPedido();
                        m.Id_item = item.IdItem;
                        // A lot takes over its forecast only if nothing is reserved yet: reserved
                        // 0 and forecast 5 become 5 and 0. A reservation above the tolerance is
                        // kept as it stands.
                        if (std::fabs(m.Quantreservada) <= kTolerancia && m.QuantPrevista > kTolerancia)
                            m.Quantreservada = m.QuantPrevista;
                        m.QuantPrevista = 0;
                    }
                if (item.Gravado) {
                    itemBO.alterar(*linha);
                    DescricaoLivre(itemBO, venda, item);
                    Log("PEDIDOI", chave,
                        "Atualização do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto, Alteracao);
                    if (efetua && !servico) {
                        // For stock type 1 the reservation is released and the series reserved
                        // again, instead of being adjusted through AtualizarReservaFaturado.
                        if (tipo == 1) {
                            Estoque().excluirReservaItem(item, true, false);
                            Estoque().reservarSeries(item);
                        } else {
                            AtualizarReservaFaturado(item, 1, verificarLoteSerie(item, venda), baixa.get());
                        }
                        Log("PEDIDOI", chave,
                            "Reserva atualizada, item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                            Alteracao);
                    } else if (previsao && tipo == 0 && lotes && !servico) {
                        // The item's old reservation is removed before the forecast is registered
                        // again; in the reverse order the removal would fall on the new one.
                        Estoque().excluirReservaCompletaItem(Filial(venda), venda.vCabecalho->Tipopedido, item.IdItem,
                                                             produto, venda.getCodPedido());
                        registraPrevisao();
                    }
                } else {
                    // An altered item that was never recorded has no row to update, so it is
                    // inserted like a new one. It is reserved only when the sale has no
                    // vDAVFaturado.
                    itemBO.gravar(*linha);
                    item.SetIdItem(linha->Id_Item);
                    DescricaoLivre(itemBO, venda, item);
                    Log("PEDIDOI", chave, "Inserção do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                        Inclusao);
                    if (efetua && !venda.vDAVFaturado && !servico) {
                        ReservarFaturado(item, 0, verificarLoteSerie(item, venda), baixa.get());
                        reservaEfetuada();
                    }
                }
                if (item.DocumentosAmbiente) vendaBO_.gravarDocumentoAmbiente(item, 2);
            }
        }
    } catch (const std::exception& e) {
        Log("PEDIDOC", chave, "Exceção no ValidarItens do pedido " + venda.getCodPedido(), Inclusao);
        // Passed on so that gravar rolls back; only the message survives, not the original
        // exception type.
        throw plat::Exception(e.what());
    }
}

// Validates first, outside the transaction, so a shortage throws before anything is begun. Then it
// writes everything in one transaction, and the flags in memory change only once that has been
// committed.
void TDavFaturado::gravar(TVenda& venda) {
    std::string chave = ChaveLog(venda);
    if (parametros_) TDavValidaEstoqueBO::getInstancia(*parametros_);
    if (ValidaEstoqueAoGravar(venda)) validarEstoque(venda, true);
    if (TDavValidaEstoqueBO::registraPrevisaoLote()) validarSerieLote(venda);
    int vezesImpresso = 0;
    std::vector<TItem*> inseridos;
    try {
        Inicia(conexao_);
        vendaBO_.prepararDocumentoDAV(venda, "PEDIDOC", chave);
        CreditosNoCabecalho(venda);
        if (venda.vGravado) {
            UsuarioETurno(venda);
            Log("PEDIDOC", chave, "Pedido já gravado anteriormente, atualizando-o.", Inclusao);
            // Read before the header is updated and put back in a short transaction of its own
            // after the main one ends, whether by commit or by rollback. Zero means there is
            // nothing to put back.
            vezesImpresso = vendaBO_.getVezesImpresso(venda);
            vendaBO_.alterarCabecalho(venda);
            ClienteDaReserva(venda, vendaBO_);
            vendaBO_.gravarLogPedidoEntrega(venda, UsuarioRotinas());
        } else {
            // Taken again because prepararDocumentoDAV has run since the first reading; the log
            // entries then use the key the sale has now.
            chave = ChaveLog(venda);
            Log("PEDIDOC", chave, "Iniciando gravação do pedido.", Inclusao);
            vendaBO_.inserirCabecalho(venda);
        }
        // Collected before gravarItens but marked as Gravado only after the commit. Marking them
        // earlier would make a retry after a rollback update rows that do not exist.
        for (TItem* item : *venda.vItens)
            if (item->Alterado && item->Status != tsCancelado && item->Status != tsNenhum) inseridos.push_back(item);
        bool renumerar = false;
        gravarItens(venda, renumerar);
        TItemBaixarBO::get().limparReservaVazia(venda);
        vendaBO_.inserirPagamentos(venda);
        // vGravado still tells whether the DAV existed before this call, which is why it is not
        // set until after the commit.
        if (venda.vFretes && venda.vFretes->Fretes)
            vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        if (renumerar) vendaBO_.ajustarSequencialItens(venda);
        GravaDescontoAtacado(venda, conexao_);
        vendaBO_.inserirEncerramento(venda);
        Log("PEDIDOC", chave, "Operação finalizada.", Inclusao);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        // Logged before limparNumeracao, because the message quotes the order number.
        Log("PEDIDOC", chave, "Exceção na gravação/atualização do pedido " + venda.getCodPedido(), Inclusao);
        venda.limparNumeracao();
        const std::string mensagem = e.what();
        if (vezesImpresso > 0) {
            Inicia(conexao_);
            if (vendaBO_.setVezesImpresso(venda, vezesImpresso)) Confirma(conexao_);
            else Cancela(conexao_);
        }
        throw plat::Exception(mensagem);
    }
    venda.vGravado = true;
    // Done before Normaliza, while the raw pointers gathered earlier still match the list they
    // were taken from.
    for (TItem* item : inseridos) item->Gravado = true;
    venda.vItens->Normaliza();
    if (vezesImpresso > 0) {
        Inicia(conexao_);
        if (vendaBO_.setVezesImpresso(venda, vezesImpresso)) Confirma(conexao_);
        else Cancela(conexao_);
    }
}

// ---------------------------------------------------------------------------------------------

TDavFaturadoOnLine::TDavFaturadoOnLine(plat::db::Connection& conexao)
    : TDav(conexao, TParamdavDao(conexao).buscar(TSessao::getInstancia().getFilialLogada().Codempresa).get()) {}

TDavFaturadoOnLine::~TDavFaturadoOnLine() = default;

bool TDavFaturadoOnLine::verificarLoteSerie(TItem& item, TVenda& venda) { return FlagQuantidade(item, venda); }

// Replaces the item's variation with the series reserved for this document, product and item
// number. It therefore has to run after SetIdItem and after the reservation; when the search gives
// null, the item keeps what it had.
void TDavFaturadoOnLine::carregarSeriesReservadas(TItem& item) {
    const TVenda* venda = item.GetVenda();
    if (!venda || !venda->vCabecalho) return;
    std::unique_ptr<TColContser> series = TContserDaoImpl(conexao_).buscarLista(
        "     CODEMPRESA=" + plat::QuotedStr(Filial(*venda)) + " AND DOCTORESERVA=" +
        plat::QuotedStr(venda->getCodPedido()) + " AND CODPROD=" + plat::QuotedStr(CodProd(item)) +
        " AND ID_ITEM_RESERVA=" + plat::IntToStr(item.IdItem));
    if (series) item.SetEstoqueVariacao(std::move(series));
}

// An active item is moved into the sale by the base class, so from then on it is reached through
// naVenda. Any other stays with the caller and is linked to the sale here, since the list did not
// take it. A failure while recording is thrown to the caller.
TItem* TDavFaturadoOnLine::adicionarItem(TVenda& venda, std::unique_ptr<TItem>& item) {
    if (!item || !item->Alterado) return nullptr;
    TItem* naVenda = TDav::adicionarItem(venda, item);
    TItem& alvo = naVenda ? *naVenda : *item;
    if (!naVenda) alvo.SetVenda(&venda);
    gravarItemAlterado(venda, alvo);
    return naVenda;
}

// Writes one item and the header in a transaction of its own. It returns at once for an unchanged
// item, and clears Alterado on success, so a later change must set that flag again to be recorded.
void TDavFaturadoOnLine::gravarItemAlterado(TVenda& venda, TItem& item) {
    if (!item.Alterado) return;
    std::string chave = ChaveLog(venda);
    bool removido = false;
    try {
        Inicia(conexao_);
        chave = ChaveLog(venda);
        vendaBO_.prepararDocumentoDAV(venda, "PEDIDOI", chave);
        // The first item recorded inserts the header and later ones update it, because vGravado
        // turns true after the first commit. If the first one fails, the flag stays false and the
        // next attempt inserts again.
        if (venda.vGravado) vendaBO_.alterarCabecalho(venda);
        else vendaBO_.inserirCabecalho(venda);
        TItemBO itemBO(conexao_, std::string());
        std::unique_ptr<TPedidoi> linha = itemBO.prepararItem(item);
        ComissaoEscalonada(venda, item, *linha);
        const std::string produto = CodProd(item);
        const int acaoValidar = parametros_ ? parametros_->AcaoAoValidarEstoque : 0;
        std::unique_ptr<TProduto> baixa = ProdutoBaixa(item);
        bool renumerar = false;
        if (item.Status == tsAtivo) {
            itemBO.gravar(*linha);
            item.SetIdItem(linha->Id_Item);
            DescricaoLivre(itemBO, venda, item);
            // A new item is reserved only if it is not a service, the configured action is not 2
            // and LibProdComSenhaAlcada is 0. Missing parameters count as action 0, which allows
            // the reservation.
            if (!Servico(item) && acaoValidar != 2 && item.LibProdComSenhaAlcada == 0) {
                const bool flag = verificarLoteSerie(item, venda);
                // Differs from ReservarFaturado: the TItemBaixarBO route also needs the quantity
                // flag to be true. With a false flag such an item goes on to the write-off or
                // plain route.
                if (EhBase(item) && flag) TItemBaixarBO::get().reservarItem(item);
                else if (baixa) Estoque().reservarItemProdutoBaixa(&item, baixa.get(), 0, flag, false);
                else Estoque().reservarItemVenda(item, 0, flag, false);
                if (item.GetProduto() && item.GetProduto()->GetTipoEstoque() == 1) carregarSeriesReservadas(item);
            }
            if (item.DocumentosAmbiente) vendaBO_.gravarDocumentoAmbiente(item, 1);
            Log("PEDIDOI", chave, "Inserção do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto, Inclusao);
        } else if (item.Status == tsCancelado) {
            itemBO.excluir(*linha);
            DescricaoLivre(itemBO, venda, item);
            ExcluirReservaFaturado(item, baixa.get());
            if (item.DocumentosAmbiente) vendaBO_.gravarDocumentoAmbiente(item, 4);
            Log("PEDIDOI", chave, "Exclusão do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto, Exclusao);
            // Searches first because a cancelled item may not be in the list. The loop stops right
            // after Remove, which changes the list being walked, and removido keeps the code below
            // from touching the item again.
            for (TItem* i : *venda.vItens)
                if (i == &item) {
                    venda.vItens->Remove(&item);
                    removido = true;
                    break;
                }
            renumerar = true;
        } else if (item.Status == tsAlterado) {
            itemBO.alterar(*linha);
            DescricaoLivre(itemBO, venda, item);
            AtualizarReservaFaturado(item, 1, verificarLoteSerie(item, venda), baixa.get());
            if (item.DocumentosAmbiente) vendaBO_.gravarDocumentoAmbiente(item, 2);
            Log("PEDIDOI", chave, "Atualização do item " + plat::IntToStr(item.IdItem) + ", produto: " + produto,
                Alteracao);
        }
        // Runs inside the same transaction, so the removal and the new numbering are committed or
        // undone together.
        if (renumerar) vendaBO_.ajustarSequencialItens(venda);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        const std::string mensagem = e.what();
        // An item that could not be recorded leaves the sale, whatever its status. The log entry
        // comes first because it still reads the item.
        if (!removido) {
            Log("PEDIDOI", chave,
                "Exceção no Item " + plat::IntToStr(item.IdItem) + ", produto " + CodProd(item) + ". Mensagem: " + mensagem,
                Desativou);
            for (TItem* i : *venda.vItens)
                if (i == &item) {
                    venda.vItens->Remove(&item);
                    break;
                }
        }
        venda.limparNumeracao();
        throw plat::Exception(mensagem);
    }
    venda.vGravado = true;
    if (!removido) {
        item.Gravado = true;
        item.Alterado = false;
    }
}

// Completes a sale whose items gravarItemAlterado has already recorded, so no item is written
// here. Both branches update the header rather than insert it, since recording the first item
// inserted it.
void TDavFaturadoOnLine::gravar(TVenda& venda) {
    const std::string chave = ChaveLog(venda);
    Log("PEDIDOC", chave, "Iniciando gravação/atualização do pedido" + venda.getCodPedido(), Inclusao);
    try {
        Inicia(conexao_);
        TItemBaixarBO::get().limparReservaVazia(venda);
        vendaBO_.prepararDocumentoDAV(venda, "PEDIDOC", chave);
        // Payments under an empty DAV number would be shared by every such sale.
        if (plat::Trim(venda.getIdDavpv()).empty()) throw plat::Exception("Não há número de DAV na venda.");
        vendaBO_.inserirPagamentos(venda);
        if (venda.vFretes && venda.vFretes->Fretes)
            vendaBO_.gravarFretesTabelados(venda.vFretes->Fretes.get(), venda.vGravado, *venda.vCabecalho);
        GravaDescontoAtacado(venda, conexao_);
        // Placed before either alterarCabecalho, so the credit total goes out with the header
        // update.
        CreditosNoCabecalho(venda);
        if (venda.vGravado) {
            UsuarioETurno(venda);
            vendaBO_.alterarCabecalho(venda);
            ClienteDaReserva(venda, vendaBO_);
            vendaBO_.gravarLogPedidoEntrega(venda, UsuarioRotinas());
            Log("PEDIDOC", chave, "Pedido já gravado anteriormente, atualizando-o." + UsuarioSessao(), Inclusao);
        } else {
            vendaBO_.alterarCabecalho(venda);
            Log("PEDIDOC", chave, "Gravando do pedido." + UsuarioSessao(), Inclusao);
        }
        vendaBO_.inserirEncerramento(venda);
        Confirma(conexao_);
    } catch (const std::exception& e) {
        Cancela(conexao_);
        Log("PEDIDOC", chave, "Exceção na gravação/atualização do pedido " + venda.getCodPedido(), Inclusao);
        throw plat::Exception(e.what());
    }
}
