/*
 * Gives indexed access to the serials, lots and kit components of a receipt item and builds the
 * text lines printed for them. The three collections share one bounds-checked lookup, and the
 * three lot lines share one builder that differs only in heading and in the piece taken from each
 * lot.
 */
#include "pos-records/stock/seriaislotescupom.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

// Returns a plain pointer while the collection keeps ownership, so it is valid only as long as the
// collection holds the element.
template <class V>
auto* Item(const V& itens, int index) {
    if (index < 0 || index >= static_cast<int>(itens.size()))
        throw plat::EListError("List index out of bounds (" + plat::IntToStr(index) + ")");
    return itens[static_cast<std::size_t>(index)].get();
}

// The heading, then per printed lot its piece and ", "; the last two characters are cut.
template <class F>
std::string TextoLotes(const std::vector<std::unique_ptr<TLote>>& lotes, const std::string& cabecalho, F peca) {
    // Returns before the heading is added, so an item without lots yields no text at all.
    if (lotes.empty()) return "";
    std::string s = cabecalho;
    for (const auto& l : lotes)
        if (l->QtdBaixada != 0) s += peca(*l) + ", ";
    return s.substr(0, s.size() >= 2 ? s.size() - 2 : 0);
}

} // namespace

void TSerial::SetNumero(const std::string& numero) { FNumero = plat::Trim(numero); }

TSerial* TColSerial::GetItem(int index) const { return Item(itens_, index); }

std::string TColSerial::getTexto() const {
    if (itens_.empty()) return "";
    std::string s = "Serial(is): ";
    for (std::size_t i = 0; i < itens_.size(); ++i) {
        // The separator goes before each number but the first, so nothing has to be cut at the
        // end.
        if (i > 0) s += ", ";
        s += itens_[i]->GetNumero();
    }
    return s;
}

TLote* TColLotes::GetItem(int index) const { return Item(itens_, index); }

std::string TColLotes::getTexto() const {
    return TextoLotes(itens_, "Lote(s): ", [](const TLote& l) { return l.CodLote; });
}

std::string TColLotes::getTextoFabricacao() const {
    return TextoLotes(itens_, "Dt Fab:", [](const TLote& l) { return plat::FormatDateTime("dd/mm/yy", l.DataFabricacao); });
}

std::string TColLotes::getTextoValidade() const {
    return TextoLotes(itens_, "Dt Val:", [](const TLote& l) { return plat::FormatDateTime("dd/mm/yy", l.DataValidade); });
}

// Both conditions must hold for reservations to count: with 3 reserved and 2 written off, a set
// flag and an empty text still give 2.
double TColLotes::somaQuantidade(bool reservada, const std::string& texto) const {
    double soma = 0;
    for (const auto& l : itens_) soma += reservada && !texto.empty() ? l->QtdReservada : l->QtdBaixada;
    return soma;
}

TComponenteKit* TComponentesKit::GetItem(int index) const { return Item(itens_, index); }
