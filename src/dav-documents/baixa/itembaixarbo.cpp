/*
 * Moves the stock work of a sale item from a base product to its components. Most operations pass
 * through paraCadaComponente, which reads the component rows, builds one adjusted copy of the item
 * per row and hands it to a small lambda that calls TEstoqueBO or TCancelaFatur. Items without
 * component rows take a separate path in the write-off and the release, while the return and the
 * reservation simply answer true for them. The DAO and the reversal object are created on first
 * use and kept by the process-wide instance. Errors are rethrown with the product code in the
 * text, and the transaction belongs to the caller.
 */
#include "dav-documents/baixa/itembaixarbo.h"

#include <cmath>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "dav-documents/baixa/cancelafatur.h"
#include "dav/venda.h"
#include "platform/base/exception.h"
#include "platform/text/text.h"
#include "pos-model/item.h"
#include "pos-records/products/compprod.h"
#include "pos-records/products/produtobo.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/tax/cdoperc.h"
#include "pos-stock/estoquebo.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/produtos.h"
#include "records/sessao.h"

namespace {

// Serves two comparisons: the rounding remainder of a split quantity, and the stock/percentage
// ratios in estoqueBase, where a difference this small counts as a tie.
constexpr double kToleranciaSoma = 0.001;

// A function-local static is built on first call, so code running during start-up can use it
// without depending on initialisation order.
std::unique_ptr<TItemBaixarBO>& Instancia() {
    static std::unique_ptr<TItemBaixarBO> instancia;
    return instancia;
}

std::string Aspas(const std::string& v) { return "\"" + v + "\""; }

[[noreturn]] void FalhaProduto(const std::string& abertura, const std::string& codProd, const std::exception& e) {
    throw plat::Exception(abertura + Aspas(codProd) + ".\r\nMotivo: \r\n" + e.what());
}

// Never returns, which is why callers need no return statement after their catch blocks. It names
// both codes because the user sold the base and may not recognise the component.
[[noreturn]] void FalhaComponente(const std::string& abertura, const std::string& componente,
                                  const std::string& base, const std::exception& e) {
    throw plat::Exception(abertura + Aspas(componente) + ", contido na subdivisão do " + "produto " + Aspas(base) +
                          ".\r\nMotivo: \r\n" + e.what());
}

std::string CodProd(const TItem& item) { return item.GetProduto() ? item.GetProduto()->Codprod : std::string(); }

std::string FilialLogada() { return TSessao::getInstancia().getFilialLogada().Codempresa; }

TEstoqueBO& Estoque() { return TEstoqueBO::get(); }

// The component being worked on: its copy has no product when the product register lacks it.
std::string gComponenteAtual;

// Runs a stock step on a component copy, naming the component and its base when it fails.
template <class F>
bool NoComponente(const char* abertura, TItem& copia, const std::string& base, F&& passo) {
    // The opening text is added here and not in the stock calls, so one step can serve several
    // operations with its own wording. Only std::exception is translated.
    try {
        return passo();
    } catch (const std::exception& e) {
        // The copy yields an empty code when the product lookup found nothing; the code saved by
        // paraCadaComponente then still names the component.
        const std::string componente = CodProd(copia);
        FalhaComponente(abertura, componente.empty() ? gComponenteAtual : componente, base, e);
    }
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares the two
// types held by unique_ptr, and destroying them needs the complete types.
TItemBaixarBO::TItemBaixarBO() = default;
TItemBaixarBO::~TItemBaixarBO() = default;

TItemBaixarBO& TItemBaixarBO::getInstancia() {
    if (!Instancia()) Instancia().reset(new TItemBaixarBO());
    return *Instancia();
}

// Destroys the DAO and the reversal object too, so references obtained from getInstancia before
// this call must not be used afterwards.
void TItemBaixarBO::ResetInstance() { Instancia().reset(); }

TItemBaixarDAO& TItemBaixarBO::Dao() {
    // Binds to the shared connection as it is at the first call and keeps it until ResetInstance.
    if (!dao_) dao_ = std::make_unique<TItemBaixarDAO>(TConexao::getInstancia().getConexao());
    return *dao_;
}

TCancelaFatur& TItemBaixarBO::CancelaFatur() {
    // Passing true lets the reversal use the stock database named in "caminho.ini", so its work
    // may run on another connection than the caller's. If construction throws, the pointer stays
    // empty and the next call tries again.
    if (!cancelaFatur_) cancelaFatur_ = std::make_unique<TCancelaFatur>(TConexao::getInstancia().getConexao(), true);
    return *cancelaFatur_;
}

std::string TItemBaixarBO::CodigoBase(const std::string& codProd) { return StrZero(plat::Trim(codProd), 6); }

bool TItemBaixarBO::possuiItensABaixar(const std::string& codProd) {
    return Dao().Existe("CODPRODBASE = :PCODPRODBASE", {{"PCODPRODBASE", CodigoBase(codProd)}});
}

std::unique_ptr<plat::TObjectList<TItemBaixar>> TItemBaixarBO::buscarItensABaixar(const std::string& codProdBase) {
    // Read with the same zero-filled code the base test uses, so a base "123" finds its rows.
    std::unique_ptr<plat::TObjectList<plat::TObject>> linhas =
        Dao().RetornaLista("CODPRODBASE = :PCODPRODBASE", {{"PCODPRODBASE", CodigoBase(codProdBase)}});
    // Null and an empty list mean the same to the callers here: the product has no components.
    if (!linhas) return nullptr;
    auto itens = std::make_unique<plat::TObjectList<TItemBaixar>>();
    while (linhas->Count() > 0) itens->Add(std::unique_ptr<TItemBaixar>(static_cast<TItemBaixar*>(linhas->Extract(0).release())));
    return itens;
}

// The share is a percentage, not a fraction: 33.3333 of a quantity of 2 gives 0.666666, rounded to
// 0.6667.
double TItemBaixarBO::quantidadeComponente(double percentual, double quantidadeBase) const {
    return TFuncoes::arredonda(percentual / 100.0 * quantidadeBase, 4);
}

// Works on copies so that the caller's item keeps its own product, grade and quantity. An
// exception from the operation leaves the loop at once, and components after it are not reached.
bool TItemBaixarBO::paraCadaComponente(TItem& item, const TOperacaoComponente& operacao) {
    const std::string base = CodProd(item);
    std::unique_ptr<plat::TObjectList<TItemBaixar>> componentes = buscarItensABaixar(base);
    if (!componentes || componentes->Count() == 0) return true;
    bool resultado = true;
    double soma = 0;
    for (int i = 0; i < componentes->Count(); ++i) {
        const TItemBaixar& componente = *componentes->Items(i);
        double quantidade = quantidadeComponente(componente.Percentual, item.Quantidade);
        soma += quantidade;
        std::unique_ptr<TProduto> produto = TProdutoBO::get().buscarProduto(componente.Codprod);
        // The sum already includes the last rounded share, so the difference is what rounding or
        // incomplete percentages left over. Three shares of 33.33 on 100 units sum to 99.99, and
        // the last becomes 33.34. On 1 unit with shares of 33.3333 the gap is 0.0001, inside the
        // tolerance, and the last stays 0.3333.
        if (i == componentes->Count() - 1) {
            const double diferenca = item.Quantidade - soma;
            if (std::fabs(diferenca) > kToleranciaSoma) quantidade = TFuncoes::arredonda(quantidade + diferenca, 4);
        }
        // Saved before the operation runs, because NoComponente needs it when the copy ends up
        // without a product.
        gComponenteAtual = componente.Codprod;
        std::unique_ptr<TItem> copia(static_cast<TItem*>(TFuncoes::copiaObjeto(item).release()));
        copia->SetVenda(item.GetVenda());
        copia->SetProduto(std::move(produto));
        // Components are handled in the default grade whatever grade the base was sold in, and the
        // stock record attached below is fetched for that same grade.
        copia->CodGrade = "0000";
        copia->Quantidade = quantidade;
        copia->SetEstoqueVariacao(TProdutoBO::get().buscarCompprod(componente.Codprod, FilialLogada(), 2, "0000"));
        resultado = operacao(*copia, base);
    }
    return resultado;
}

bool TItemBaixarBO::baixarEstoque(TItem& item) {
    // Static so that the lambda below can use it without a capture, as it can also in
    // excluirReserva.
    static const char* abertura = "Falha ao baixar o estoque do produto ";
    if (possuiItensABaixar(CodProd(item)))
        return paraCadaComponente(item, [](TItem& copia, const std::string& base) {
            return NoComponente(abertura, copia, base, [&] {
                Estoque().baixarEstoque(copia);
                return true;
            });
        });
    // Plain product: the item itself is written off, not a copy, and a failure names only its own
    // code.
    try {
        Estoque().baixarEstoque(item);
    } catch (const std::exception& e) {
        FalhaProduto(abertura, CodProd(item), e);
    }
    return true;
}

// The movements are found by the keys of the sale's header plus the component's code and the
// copy's grade, so the quantity plays no part in the return. Without a header there is no key to
// search by, hence the exception.
bool TItemBaixarBO::retornarEstoqueItem(TItem& item) {
    return paraCadaComponente(item, [this](TItem& copia, const std::string& base) {
        const TVenda* venda = copia.GetVenda();
        if (!venda || !venda->vCabecalho) throw plat::Exception("Item sem venda.");
        const TPedidoc& pedido = *venda->vCabecalho;
        return retornarEstoque(pedido.CodEmpresaFilial(), pedido.Tipopedido, pedido.CodClienteCliente(),
                               pedido.Codpedido, CodProd(copia), copia.CodGrade, base);
    });
}

bool TItemBaixarBO::retornarEstoque(const std::string& codEmpresa, const std::string& tipoPedido,
                                    const std::string& codCliente, const std::string& codPedido,
                                    const std::string& codProd, const std::string& codGrade,
                                    const std::string& codProdBase) {
    // CancelaFatur() is called inside the try, so a failure to open the stock database is also
    // reported as a failed return of this component.
    try {
        CancelaFatur().excluirMovimentosEstoque(codEmpresa, tipoPedido, codCliente, codPedido, codProd, codGrade);
    } catch (const std::exception& e) {
        FalhaComponente("Falha ao retornar o estoque do produto ", codProd, codProdBase, e);
    }
    return true;
}

// Covers components only: for an item that is no base it reserves nothing and answers true. The
// writers reserve such items directly through TEstoqueBO.
bool TItemBaixarBO::reservarItem(TItem& item) {
    return paraCadaComponente(item, [](TItem& copia, const std::string& base) {
        return NoComponente("Falha ao reservar o estoque do produto ", copia, base, [&] {
            Estoque().reservarItemVenda(copia, 0, true, false);
            return true;
        });
    });
}

// Tries three routes in order: the components of a base, the reservation held on the item's
// write-off product, and last the item's own reservation.
bool TItemBaixarBO::excluirReserva(TItem& item) {
    static const char* abertura = "Falha ao deletar a reserva do produto ";
    if (possuiItensABaixar(CodProd(item)))
        return paraCadaComponente(item, [](TItem& copia, const std::string& base) {
            return NoComponente(abertura, copia, base, [&] {
                Estoque().excluirReservaItem(copia, false, false);
                return true;
            });
        });
    // The second test confirms that the write-off product exists and holds a reservation; if not,
    // control falls through to the plain release below.
    if (temProdutoBaixa(&item) && existeReservaProdutoBaixa(item)) {
        std::unique_ptr<TProduto> produto = TProdutoBO::get().buscarProduto(plat::Trim(item.GetProduto()->Codprodbaixa));
        Estoque().excluirReservaProdutoBaixa(&item, produto.get());
        return true;
    }
    try {
        Estoque().excluirReservaItem(item, false, false);
    } catch (const std::exception& e) {
        FalhaProduto(abertura, CodProd(item), e);
    }
    return true;
}

// Releases before reserving, so the new component quantities are not added to the old ones.
// Failures of the stock calls arrive as exceptions, not as false.
bool TItemBaixarBO::atualizarReserva(TItem& item) {
    if (!excluirReserva(item)) return false;
    return reservarItem(item);
}

bool TItemBaixarBO::existeReservaComponentes(TItem& item) {
    return paraCadaComponente(item, [](TItem& copia, const std::string& base) {
        return NoComponente("Falha ao verificar se existe reserva para o produto ", copia, base,
                            [&] { return Estoque().existeReserva(copia); });
    });
}

// Accepts a null item or one without a product, and treats a code of blanks as no write-off
// product.
bool TItemBaixarBO::temProdutoBaixa(const TItem* item) {
    return item && item->GetProduto() && !plat::Trim(item->GetProduto()->Codprodbaixa).empty();
}

bool TItemBaixarBO::existeReservaProdutoBaixa(TItem& item) {
    if (!temProdutoBaixa(&item)) return false;
    std::unique_ptr<TProduto> produto = TProdutoBO::get().buscarProduto(plat::Trim(item.GetProduto()->Codprodbaixa));
    // An unknown write-off code counts as no reservation, so callers carry on with the item's own.
    if (!produto) return false;
    return Estoque().existeReservaProdutoBaixa(&item, produto.get());
}

// Stops at the first item that still holds a reservation, on its components, on itself or on its
// write-off product. A sale without an item list goes straight to the removal, provided it carries
// a reservation header.
void TItemBaixarBO::limparReservaVazia(TVenda& venda) {
    try {
        if (venda.vItens) {
            for (TItem* item : *venda.vItens) {
                const bool reservado = possuiItensABaixar(CodProd(*item)) ? existeReservaComponentes(*item)
                                                                           : Estoque().existeReserva(*item);
                if (reservado || existeReservaProdutoBaixa(*item)) return;
            }
        }
        if (venda.vReservasC) excluirReservaVenda(venda);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

bool TItemBaixarBO::excluirReservaVenda(TVenda& venda) {
    const TCdoperc* operacao = venda.vCabecalho ? venda.vCabecalho->GetCdoperc() : nullptr;
    if (!venda.vExcluiPrevendaGravada && !(operacao && operacao->Atualest == "S")) return false;
    // Item reservations go first and the sale's own after them. Cancelled items are skipped here.
    // An exception from an item already names its product, so this loop stays outside the try
    // below.
    if (venda.vItens)
        for (TItem* item : *venda.vItens)
            if (item->Status != tsCancelado) excluirReserva(*item);
    try {
        Estoque().excluirReservaVenda(venda);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao deletar a reserva.\r\nMotivo: \r\n") + e.what());
    }
    return true;
}

// Finds the component that limits the base and scales its figure up to 100 percent. Free and
// blocked quantities are searched separately and may come from different components.
std::unique_ptr<TCompprod> TItemBaixarBO::estoqueBase(const std::string& codProdBase) {
    std::unique_ptr<plat::TObjectList<TItemBaixar>> componentes = buscarItensABaixar(codProdBase);
    if (!componentes || componentes->Count() == 0) return nullptr;
    auto estoque = std::make_unique<TCompprod>();
    double menorDisponivel = 0, percentualDisponivel = 0;
    double menorBloqueado = 0, percentualBloqueado = 0;
    for (int i = 0; i < componentes->Count(); ++i) {
        const TItemBaixar& componente = *componentes->Items(i);
        // A share of 0 or less takes nothing from its component and says nothing of the base.
        if (componente.Percentual <= 0) continue;
        std::unique_ptr<TCompprod> c = TProdutoBO::get().buscarCompprod(componente.Codprod, FilialLogada(), 2, "0000");
        // A component without a stock record in this branch counts as zero.
        const double e = c ? c->Estoque : 0;
        const double b = c ? c->Quantbloqueada : 0;
        if (e > 0) {
            const double r = e / componente.Percentual;
            // A later component takes over only when its ratio is lower by more than the
            // tolerance, so near ties keep the earlier one.
            if (i == 0 || menorDisponivel - r > kToleranciaSoma) {
                menorDisponivel = r;
                percentualDisponivel = componente.Percentual;
                estoque->Estoque = e;
            }
        }
        if (b > 0) {
            const double r = b / componente.Percentual;
            if (i == 0 || menorBloqueado - r > kToleranciaSoma) {
                menorBloqueado = r;
                percentualBloqueado = componente.Percentual;
                estoque->Quantbloqueada = b;
            }
        }
    }
    estoque->Codgrade = "0000";
    estoque->DescricaoGrade = "GRADE PADRÃO";
    // Equals stock x 100 / percentage. With 8 units at 40 percent and 9 at 60, the ratios are 0.2
    // and 0.15, so the second limits: 9 x 40 / 60 + 9 = 15 units of the base.
    if (percentualDisponivel > 0)
        estoque->Estoque = estoque->Estoque * (100 - percentualDisponivel) / percentualDisponivel + estoque->Estoque;
    if (percentualBloqueado > 0)
        estoque->Quantbloqueada =
            estoque->Quantbloqueada * (100 - percentualBloqueado) / percentualBloqueado + estoque->Quantbloqueada;
    return estoque;
}

// With 15 units of stock and 5 blocked the balance is 10; nothing keeps it from going below zero
// when more is blocked than held.
double TItemBaixarBO::saldoBase(const std::string& codProdBase) {
    std::unique_ptr<TCompprod> estoque = estoqueBase(codProdBase);
    return estoque ? estoque->Estoque - estoque->Quantbloqueada : 0;
}

// Always returns a grid object; without components its list is empty, so callers need no null
// test.
std::unique_ptr<TEstoqueGrade> TItemBaixarBO::estoqueGradeBase(const std::string& codProdBase) {
    auto lista = std::make_unique<plat::TObjectList<TCompprod>>();
    if (std::unique_ptr<TCompprod> estoque = estoqueBase(codProdBase)) lista->Add(std::move(estoque));
    return std::make_unique<TEstoqueGrade>(std::move(lista));
}
