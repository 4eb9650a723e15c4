/*
 * Puts one interface over three kinds of product stock: grid, lot and serial. The template base
 * holds the row list and does the index lookup, and each kind answers codes, quantities and prices
 * from the row at that index. Available quantity is worked out on each call, so it follows changes
 * made to the rows.
 */
#include "pos-records/stock/estoque.h"

#include "platform/datetime/datetime.h"
#include "platform/text/text.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/lotes.h"

// A null list, such as TContserDaoImpl::buscarLista gives when nothing matches, becomes an empty
// one, so lista_ can be dereferenced and the count is 0.
template <class TItem>
TEstoqueLista<TItem>::TEstoqueLista(std::unique_ptr<plat::TObjectList<TItem>> lista)
    : lista_(lista ? std::move(lista) : std::make_unique<plat::TObjectList<TItem>>()) {}
template <class TItem>
TEstoqueLista<TItem>::~TEstoqueLista() = default;
template <class TItem>
TItem& TEstoqueLista<TItem>::Item(int indice) const {
    return *lista_->Items(indice);
}
template <class TItem>
int TEstoqueLista<TItem>::getQuantidadeRegistros() const {
    return lista_->Count();
}
template <class TItem>
plat::TObject* TEstoqueLista<TItem>::getObjeto(int indice) const {
    return &Item(indice);
}

// The template bodies are in this file, so each row type needs its instantiation here; a new kind
// would otherwise fail to link.
template class TEstoqueLista<TCompprod>;
template class TEstoqueLista<TLotes>;
template class TEstoqueLista<TContser>;

// ---- grid ----

TEstoqueGrade::TEstoqueGrade(std::unique_ptr<plat::TObjectList<TCompprod>> lista) : TEstoqueLista(std::move(lista)) {}
std::string TEstoqueGrade::getCodigo(int indice) const { return Item(indice).Codgrade; }
std::string TEstoqueGrade::getDescricao(int indice) const { return Item(indice).DescricaoGrade; }
double TEstoqueGrade::getQuantidadeReservada(int indice) const { return Item(indice).Quantbloqueada; }
double TEstoqueGrade::getQuantidadeDisponivel(int indice) const {
    const TCompprod& c = Item(indice);
    return c.Estoque - c.Quantbloqueada;
}
double TEstoqueGrade::getQuantidade(int indice) const { return Item(indice).Estoque; }
double TEstoqueGrade::getPrecoVenda(int indice) const {
    // The call only checks the index, so that a bad one raises here as in the other getters.
    Item(indice);
    return 0;
}
std::string TEstoqueGrade::getCodFornecedor(int indice) const {
    Item(indice);
    return {};
}

// ---- lots ----

TEstoqueLote::TEstoqueLote(std::unique_ptr<plat::TObjectList<TLotes>> lista) : TEstoqueLista(std::move(lista)) {}
std::string TEstoqueLote::getCodigo(int indice) const { return Item(indice).Codlote; }
std::string TEstoqueLote::getDescricao(int indice) const {
    const TLotes& l = Item(indice);
    return plat::Format("Fabricação: %s - Validade: %s", {plat::DateToStr(l.Dt_fabricacao), plat::DateToStr(l.Dt_validade)});
}
double TEstoqueLote::getQuantidadeReservada(int indice) const { return Item(indice).QtdeReservada; }
// With Quantidade 10, Qtdebaixada 3 and QtdeReservada 2 the answer is 5, while getQuantidade still
// gives 10.
double TEstoqueLote::getQuantidadeDisponivel(int indice) const {
    const TLotes& l = Item(indice);
    return l.Quantidade - l.Qtdebaixada - l.QtdeReservada;
}
double TEstoqueLote::getQuantidade(int indice) const { return Item(indice).Quantidade; }
double TEstoqueLote::getPrecoVenda(int indice) const { return Item(indice).Precovenda; }
std::string TEstoqueLote::getCodFornecedor(int indice) const { return Item(indice).CodFornec; }

// ---- serials ----

TEstoqueSerie::TEstoqueSerie(std::unique_ptr<TColContser> lista) : TEstoqueLista(std::move(lista)) {}
std::string TEstoqueSerie::getCodigo(int indice) const { return Item(indice).Numserie; }
std::string TEstoqueSerie::getDescricao(int indice) const { return Item(indice).Numserie; }
// A Doctoreserva of blanks counts as no reservation, so the serial stays available (1 - 0 = 1); a
// filled one gives 1 - 1 = 0.
double TEstoqueSerie::getQuantidadeReservada(int indice) const {
    return plat::Trim(Item(indice).Doctoreserva).empty() ? 0 : 1;
}
double TEstoqueSerie::getQuantidadeDisponivel(int indice) const {
    return getQuantidade(indice) - getQuantidadeReservada(indice);
}
double TEstoqueSerie::getQuantidade(int indice) const {
    Item(indice);
    return 1;
}
double TEstoqueSerie::getPrecoVenda(int indice) const { return Item(indice).Valor; }
std::string TEstoqueSerie::getCodFornecedor(int indice) const { return Item(indice).Codigoagente; }
