/*
 * Computes the amounts, weight and identity text of a document line, and the totals of the list
 * that owns the lines. The list's Add and Remove change the contents first, then recompute the net
 * total and write it to the order header through its type information. The same header supplies
 * the document kind that picks the net formula, so it is both an input and the place of the
 * result. Cancelled lines stay in the list but count in no total.
 */
#include "pos-model/item.h"

#include <cmath>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/text/text.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotes.h"
#include "pos-records/tax/imposto.h"
#include "records/contser.h"
#include "records/produto.h"

// Keep the status names in the order of TStatusItem. Reading HashCode through this table runs
// GetHashCode, which also changes CodGrade.
MV_PUBLISHED(TItem,
    MV_PROP_RW("IdItem", &TItem::GetIdItem, &TItem::SetIdItem),
    MV_PROP_READ("OldIdItem", &TItem::GetOldIdItem),
    MV_PROP(Produto),
    MV_PROP(Quantidade),
    MV_PROP(PrecoVenda),
    MV_PROP(EstoqueVariacao),
    MV_PROP(Desconto),
    MV_PROP(VarDesconto),
    MV_PROP(Acrescimo),
    MV_PROP_READ("TotalLiquido", &TItem::GetTotalLiquido),
    MV_PROP_READ("TotalLiquidoDAV", &TItem::GetTotalLiquidoDAV),
    MV_PROP(VarTotalLiquido),
    MV_PROP_READ("TotalBruto", &TItem::GetTotalBruto),
    MV_PROP_ENUM(Status, {"tsAtivo", "tsCancelado", "tsAlterado", "tsNenhum"}),
    MV_PROP(Dt_Inclusao),
    MV_PROP(Unidade),
    MV_PROP(HoraInclusao),
    MV_PROP(Alterado),
    MV_PROP(Gravado),
    MV_PROP(Sequencial),
    MV_PROP(SequencialKit),
    MV_PROP(SeqEntrega),
    MV_PROP(DescontoRateado),
    MV_PROP(FreteRateado),
    MV_PROP(OutrasDespRateado),
    MV_PROP(OutrasDespesasItem),
    MV_PROP(SeguroRateado),
    MV_PROP_OBJECT_READ("Impostos", &TItem::GetImpostos, Impostos),
    MV_PROP_READ("TotalDescontos", &TItem::GetTotalDescontos),
    MV_PROP(TruncaValorItem),
    MV_PROP(DevolucaoItens),
    MV_PROP(ItensRelacionados),
    MV_PROP(DocumentosAmbiente),
    MV_PROP(CodGrade),
    MV_PROP_READ("HashCode", &TItem::GetHashCode),
    MV_PROP(DescricaoLivre),
    MV_PROP(CodCidadeServPrest),
    MV_PROP(TemICMSDesonerado),
    MV_PROP(MotivoDesoneracao),
    MV_PROP(NumPecas),
    MV_PROP(Comprimento),
    MV_PROP(Espessura),
    MV_PROP(Largura),
    MV_PROP_READ("PesoTotal", &TItem::GetPesoTotal),
    MV_PROP_READ("Peso", &TItem::GetPeso),
    MV_PROP_READ("QtdePercDevolvida", &TItem::GetQtdePercDevolvida),
    MV_PROP(UsaICMSSTDifal),
    MV_PROP(BloquearAlteracaoItemNF),
    MV_PROP(Id_PerfilImposto_Tributacao),
    MV_PROP(Descontopercentual),
    MV_PROP(TipoPreco),
    MV_PROP(PrecoEspecial),
    MV_PROP(LegendaPrecoUtilizado),
    MV_PROP(LibProdComSenhaAlcada),
    MV_PROP(DescontoTipoVenda),
    MV_PROP(AcrescimoTipoVenda),
    MV_PROP(ItemRequerSenhaAoGravar),
    MV_PROP(ComissaoPerc),
    MV_PROP(CodFCI),
    MV_PROP(Quantidade_Adicional),
    MV_PROP(PedidoiVeiculo),
    MV_PROP(VlrPautaFiscal),
    MV_PROP(TributacaoAtualizada))

TItem::TItem() : Impostos(std::make_unique<TImposto>()) {}
// Defined here because the header only forward-declares TProduto and TImposto, and the owning
// pointers need the complete types to free them.
TItem::~TItem() = default;

// The copy must come before the assignment. Going 0, 5, 7 leaves 5 in OldIdItem; setting 7 again
// makes both numbers 7.
void TItem::SetIdItem(int valor) {
    OldIdItem = IdItem;
    IdItem = valor;
}

// Takes ownership and frees the former product, so a pointer obtained earlier from GetProduto no
// longer holds.
void TItem::SetProduto(std::unique_ptr<TProduto> produto) { Produto = std::move(produto); }

void TItem::SetEstoqueVariacao(std::unique_ptr<plat::TObject> variacao) { EstoqueVariacao = std::move(variacao); }

// The item keeps ownership of the returned object. The constructor already creates one, so this
// covers a public Impostos that was emptied later.
TImposto* TItem::GetImpostos() {
    if (!Impostos) Impostos = std::make_unique<TImposto>();
    return Impostos.get();
}

double TItem::Ajusta(double valor) const {
    return TruncaValorItem ? TruncaValor(2, valor) : TFuncoes::arredonda(valor, 2);
}

double TItem::GetTotalLiquido() const { return Ajusta((PrecoVenda - Desconto) * Quantidade + Acrescimo); }

// Here the surcharge is multiplied by the quantity, while GetTotalLiquido adds it once. Price 10,
// discount 1, surcharge 2 and quantity 3 give 33 here and 29 there.
double TItem::GetTotalLiquidoDAV() const {
    return TFuncoes::arredonda((PrecoVenda - Desconto + Acrescimo) * Quantidade, 2);
}

double TItem::GetPeso() const { return Produto ? Produto->Peso : 0; }
double TItem::GetPesoTotal() const { return Produto ? Quantidade * Produto->Peso : 0; }

// Adds up both quantities before dividing, so larger documents weigh more: 2 of 8 and 1 of 2 give
// 3 of 10, or 30. Entries of another type are skipped, and a missing list or a zero document
// quantity gives 0.
double TItem::GetQtdePercDevolvida() const {
    const auto* lista = dynamic_cast<const plat::TObjectListBase*>(DevolucaoItens.get());
    if (!lista) return 0;
    double devolvida = 0, documentos = 0;
    for (int i = 0; i < lista->Count(); ++i) {
        const auto* d = dynamic_cast<const IDevolucaoItem*>(lista->Item(i));
        if (!d) continue;
        devolvida += d->QuantidadeDevolvida();
        documentos += d->QuantidadeDocumentoDevolvido();
    }
    return documentos > 0 ? 100 * devolvida / documentos : 0;
}

// Joins the parts without separators, in list order, so the same lots in another order give
// another text. Product "12" with lot "A1", supplier "7" and Sequencial 3 gives "12A173". A
// variation of the wrong class counts as none. Without a product the result is empty and CodGrade
// keeps its value.
std::string TItem::GetHashCode() const {
    try {
        if (!Produto) return {};
        const std::string cod = Produto->Codprod;
        switch (Produto->GetTipoEstoque()) {
        case 0: {
            std::string h = cod;
            if (auto* movs = Variacao<TColLotemovbaixa>())
                for (int i = 0; i < movs->Count(); ++i)
                    if (TLotes* lote = movs->GetItem(i)->GetLote()) {
                        h += lote->Codlote;
                        if (!lote->CodFornec.empty()) h += lote->CodFornec;
                    }
            CodGrade = "0000";
            return h + plat::IntToStr(Sequencial);
        }
        case 1: {
            std::string h = cod;
            if (auto* seriais = Variacao<TColContser>())
                for (int i = 0; i < seriais->Count(); ++i) h += seriais->Items(i)->Numserie;
            CodGrade = "0000";
            return h + plat::IntToStr(Sequencial);
        }
        // These kinds cannot be identified without the complement row: the result is then empty
        // and CodGrade stays as it was.
        case 2: case 3: case 4: case 5:
            if (auto* comp = Variacao<TCompprod>()) {
                CodGrade = comp->Codgrade;
                return cod + comp->Codgrade + plat::IntToStr(Sequencial);
            }
            return {};
        default: return {};
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter hashCode do item.\r\n") + e.what());
    }
}

// ---- TColItens ----------------------------------------------------------------------------

namespace {

double ArredondaPar(double valor) {
    // Ties to even on the value's two-decimal text, not on its binary form.
    const double centavos = valor * 100;
    const double r = std::nearbyint(centavos);
    // The product with 100 may land a hair beside a tie, so anything within 1e-7 of half a cent
    // counts as one. 1.015 becomes about 101.5, between 101 and 102, and gives 1.02; 0.125 lies
    // between 12 and 13 and gives 0.12.
    if (std::fabs(std::fabs(centavos - std::trunc(centavos)) - 0.5) < 1e-7) {
        const double baixo = std::floor(centavos), alto = std::ceil(centavos);
        return (std::fmod(baixo, 2.0) == 0 ? baixo : alto) / 100;
    }
    return r / 100;
}

} // namespace

// Failures leave as plat::Exception, with the original kind only in the message. The EListError
// handler must come first, or the general one would take its errors.
TItem* TColItens::GetItem(int indice) const {
    try {
        return Items(indice);
    } catch (const plat::EListError& e) {
        throw plat::Exception(plat::Format("Erro ao obter item da lista.\r\nClasse: %s - %s.",
                                           {std::string("EListError"), std::string(e.what())}));
    } catch (const std::exception& e) {
        throw plat::Exception(plat::Format("Erro ao obter item da lista.\r\nClasse: %s - %s.",
                                           {std::string("Exception"), std::string(e.what())}));
    }
}

TItem* TColItens::Add(std::unique_ptr<TItem> item) {
    try {
        // Taken before the move, which empties the unique_ptr. If updating the header fails
        // afterwards, the exception reaches the caller with the item already in the list.
        TItem* p = item.get();
        plat::TObjectList<TItem>::Add(std::move(item));
        AtualizaTotalPedido();
        return p;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao adicionar item à lista.") + e.what());
    }
}

// An item not in the list deletes nothing, but the header total is still refreshed. After a
// deletion the caller's pointer is invalid.
void TColItens::Remove(TItem* item) {
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
    AtualizaTotalPedido();
}

void TColItens::Normaliza() {
    try {
        for (int i = 0; i < Count(); ++i) Items(i)->Alterado = false;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao normalizar itens.\r\n") + e.what());
    }
}

// Looked up by property name, so the list needs no knowledge of the header's class. No header or
// no such property gives an empty kind, which leads GetTotalLiquido to its general formula.
std::string TColItens::TipoDav() const {
    plat::TPersistent* cab = cabecalho_ ? cabecalho_() : nullptr;
    if (!cab) return {};
    const plat::PropInfo* p = cab->ClassInfo()->FindProperty("Tipodav");
    return p ? p->GetValue(*cab).AsString() : std::string();
}

// Only Add and Remove call this, so changing an item's price, quantity or status directly leaves
// the header with the earlier total.
void TColItens::AtualizaTotalPedido() const {
    plat::TPersistent* cab = cabecalho_ ? cabecalho_() : nullptr;
    if (!cab) return;
    const plat::PropInfo* p = cab->ClassInfo()->FindProperty("Totalpedido");
    if (p && p->IsWritable()) p->SetValue(*cab, plat::Variant(GetTotalLiquido()));
}

// Forms a whole function body, since it returns and catches by itself; the expression sees the
// current item as "it". The running sum is adjusted at each step, not once at the end: three
// rounded items of 10.004 give 30.00, not 30.01.
#define MV_SOMA_ITENS(expressao)                                      \
    try {                                                             \
        double s = 0;                                                 \
        for (int i = 0; i < Count(); ++i) {                           \
            const TItem& it = *Items(i);                              \
            if (it.Status == tsCancelado) continue;                   \
            s = it.Ajusta(s + (expressao));                           \
        }                                                             \
        return s;                                                     \
    } catch (const std::exception& e) {                               \
        throw plat::Exception(e.what());                              \
    }

double TColItens::GetTotalBruto() const { MV_SOMA_ITENS(it.Quantidade * it.PrecoVenda) }
// Counts the unit discount alone; DescontoRateado enters only the item's own GetTotalDescontos.
double TColItens::GetTotalDescontos() const { MV_SOMA_ITENS(it.Quantidade * it.Desconto) }
double TColItens::GetTotalAcrescimos() const { MV_SOMA_ITENS(it.Quantidade * it.Acrescimo) }
#undef MV_SOMA_ITENS

// Both branches multiply the surcharge by the quantity but round at different points. One rounded
// unit at 1.004 with surcharge 0.004 gives 1.01 in the first branch, from 1.008, and 1.00 in the
// second, where each part is rounded alone. An empty list gives 0.
double TColItens::GetTotalLiquido() const {
    try {
        const std::string tipo = TipoDav();
        if (tipo == "D" || tipo == "O" || tipo == "P" || tipo == "F") {
            double s = 0;
            for (int i = 0; i < Count(); ++i) {
                const TItem& it = *Items(i);
                if (it.Status == tsCancelado) continue;
                // The item's flag acts on the total so far, so with mixed flags the order of the
                // items can change the result.
                s = it.Ajusta(s + (it.Acrescimo + it.PrecoVenda - it.Desconto) * it.Quantidade);
                s = ArredondaPar(s);
            }
            return s;
        }
        // The three totals already have two decimals, so this rounding only clears the binary
        // residue of adding them.
        return ArredondaPar(GetTotalBruto() + GetTotalAcrescimos() - GetTotalDescontos());
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}
