#include "pos-records/stock/estoque.h"

#include "platform/datetime/datetime.h"
#include "platform/text/text.h"
#include "pos-records/products/compprod.h"
#include "pos-records/stock/lotes.h"

namespace {
template <class T>
std::unique_ptr<plat::TObjectList<T>> OuVazia(std::unique_ptr<plat::TObjectList<T>> lista) {
    return lista ? std::move(lista) : std::make_unique<plat::TObjectList<T>>();
}
} // namespace

// ---- grid ----

TEstoqueGrade::TEstoqueGrade(std::unique_ptr<plat::TObjectList<TCompprod>> lista) : lista_(OuVazia(std::move(lista))) {}
TEstoqueGrade::~TEstoqueGrade() = default;
TCompprod& TEstoqueGrade::Item(int indice) const { return *lista_->Items(indice); }
int TEstoqueGrade::getQuantidadeRegistros() const { return lista_->Count(); }
std::string TEstoqueGrade::getCodigo(int indice) const { return Item(indice).Codgrade; }
std::string TEstoqueGrade::getDescricao(int indice) const { return Item(indice).DescricaoGrade; }
double TEstoqueGrade::getQuantidadeReservada(int indice) const { return Item(indice).Quantbloqueada; }
double TEstoqueGrade::getQuantidadeDisponivel(int indice) const {
    const TCompprod& c = Item(indice);
    return c.Estoque - c.Quantbloqueada;
}
double TEstoqueGrade::getQuantidade(int indice) const { return Item(indice).Estoque; }
double TEstoqueGrade::getPrecoVenda(int indice) const {
    Item(indice);
    return 0;
}
plat::TObject* TEstoqueGrade::getObjeto(int indice) const { return &Item(indice); }
std::string TEstoqueGrade::getCodFornecedor(int indice) const {
    Item(indice);
    return {};
}

// ---- lots ----

TEstoqueLote::TEstoqueLote(std::unique_ptr<plat::TObjectList<TLotes>> lista) : lista_(OuVazia(std::move(lista))) {}
TEstoqueLote::~TEstoqueLote() = default;
TLotes& TEstoqueLote::Item(int indice) const { return *lista_->Items(indice); }
int TEstoqueLote::getQuantidadeRegistros() const { return lista_->Count(); }
std::string TEstoqueLote::getCodigo(int indice) const { return Item(indice).Codlote; }
std::string TEstoqueLote::getDescricao(int indice) const {
    const TLotes& l = Item(indice);
    return plat::Format("Fabricação: %s - Validade: %s", {plat::DateToStr(l.Dt_fabricacao), plat::DateToStr(l.Dt_validade)});
}
double TEstoqueLote::getQuantidadeReservada(int indice) const { return Item(indice).QtdeReservada; }
double TEstoqueLote::getQuantidadeDisponivel(int indice) const {
    const TLotes& l = Item(indice);
    return l.Quantidade - l.Qtdebaixada - l.QtdeReservada;
}
double TEstoqueLote::getQuantidade(int indice) const { return Item(indice).Quantidade; }
double TEstoqueLote::getPrecoVenda(int indice) const { return Item(indice).Precovenda; }
plat::TObject* TEstoqueLote::getObjeto(int indice) const { return &Item(indice); }
std::string TEstoqueLote::getCodFornecedor(int indice) const { return Item(indice).CodFornec; }

// ---- serials ----

TEstoqueSerie::TEstoqueSerie(std::unique_ptr<TColContser> lista) : lista_(OuVazia(std::move(lista))) {}
TEstoqueSerie::~TEstoqueSerie() = default;
TContser& TEstoqueSerie::Item(int indice) const { return *lista_->Items(indice); }
int TEstoqueSerie::getQuantidadeRegistros() const { return lista_->Count(); }
std::string TEstoqueSerie::getCodigo(int indice) const { return Item(indice).Numserie; }
std::string TEstoqueSerie::getDescricao(int indice) const { return Item(indice).Numserie; }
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
plat::TObject* TEstoqueSerie::getObjeto(int indice) const { return &Item(indice); }
std::string TEstoqueSerie::getCodFornecedor(int indice) const { return Item(indice).Codigoagente; }
