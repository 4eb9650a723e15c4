/*
 * Keeps rows as arrays of text and edits them through a single buffer. Append or Edit fills that
 * buffer and opens the edit state, SetCampo changes it by field name, and Post copies it into the
 * sorted vector and closes the state. Campo reads the buffer while Valor reads stored rows, so a
 * change shows up in Valor after Post. Field names are resolved by a linear search over the
 * definitions, and the position found there is also the position in the row.
 */
#include "posdata-interface/itensvendidos.h"

#include <algorithm>

#include "platform/base/exception.h"
#include "platform/text/text.h"

const std::array<TItensVendidos::TDefCampo, TItensVendidos::NumCampos>& TItensVendidos::Campos() {
    // The order here fixes each field's position in a row. NumCampos must match the list: a
    // shorter list still compiles and leaves entries with a null name.
    static const std::array<TDefCampo, NumCampos> campos{{
        {"CodEmpresa", 2}, {"PDV", 2},        {"Cupom", 6},       {"Item", 3},
        {"CodProd", 20},   {"Descricao", 50}, {"Descricao2", 50}, {"Quantidade", 10},
        {"VlrUnit", 10},   {"ValorDesc", 10}, {"ValorAcres", 10}, {"TipQuant", 1},
        {"TipDesc", 1},    {"AliqIcm", 5},    {"TotalItem", 10},  {"Cancelado", 2},
        {"Fundo", 50},     {"UnidadeSai", 6},
    }};
    return campos;
}

int TItensVendidos::IndiceCampo(std::string_view nome) {
    const auto& campos = Campos();
    for (int i = 0; i < NumCampos; ++i)
        if (plat::SameText(campos[static_cast<std::size_t>(i)].Nome, nome)) return i;
    throw plat::Exception("Field '" + std::string(nome) + "' not found");
}

void TItensVendidos::Append() {
    buffer_ = TLinha{};
    estado_ = Estado::Inserindo;
    editado_ = -1;
}

void TItensVendidos::Edit(int indice) {
    if (indice < 0 || indice >= RecordCount()) throw plat::EListError("List index out of bounds (" + std::to_string(indice) + ")");
    buffer_ = *linhas_[static_cast<std::size_t>(indice)];
    estado_ = Estado::Editando;
    editado_ = indice;
}

void TItensVendidos::SetCampo(std::string_view nome, const std::string& valor) {
    int i = IndiceCampo(nome);
    if (estado_ == Estado::Consulta) throw plat::Exception("Dataset not in edit or insert mode");
    const auto tamanho = static_cast<std::size_t>(Campos()[static_cast<std::size_t>(i)].Tamanho);
    buffer_[static_cast<std::size_t>(i)] = valor.substr(0, tamanho);
}

const std::string& TItensVendidos::Campo(std::string_view nome) const {
    return buffer_[static_cast<std::size_t>(IndiceCampo(nome))];
}

const std::string& TItensVendidos::Valor(int indice, std::string_view nome) const {
    if (indice < 0 || indice >= RecordCount()) throw plat::EListError("List index out of bounds (" + std::to_string(indice) + ")");
    return (*linhas_[static_cast<std::size_t>(indice)])[static_cast<std::size_t>(IndiceCampo(nome))];
}

// Binary search that relies on Post keeping the rows sorted. Item compares as text, so "10" comes
// before "9" but after "009".
int TItensVendidos::Localiza(const std::string& item) const {
    static const auto campoItem = static_cast<std::size_t>(IndiceCampo("Item"));
    auto pos = std::lower_bound(linhas_.begin(), linhas_.end(), item,
                                [](const std::unique_ptr<TLinha>& a, const std::string& b) { return (*a)[campoItem] < b; });
    if (pos == linhas_.end() || (**pos)[campoItem] != item) return -1;
    return static_cast<int>(pos - linhas_.begin());
}

void TItensVendidos::Post() {
    if (estado_ == Estado::Consulta) throw plat::Exception("Dataset not in edit or insert mode");
    // Runs before the buffer is stored and while the state is still open, so the handler can
    // change fields with SetCampo. If it throws, the rows stay untouched.
    if (BeforePost) BeforePost(*this);
    static const auto campoItem = static_cast<std::size_t>(IndiceCampo("Item"));
    // The old row goes out before the search, so an edited row whose Item is unchanged lands after
    // others with the same Item.
    if (estado_ == Estado::Editando) linhas_.erase(linhas_.begin() + editado_);
    // Equal keys keep their posting order, as the index of the original table does.
    auto pos = std::upper_bound(linhas_.begin(), linhas_.end(), buffer_[campoItem],
                                [](const std::string& a, const std::unique_ptr<TLinha>& b) { return a < (*b)[campoItem]; });
    linhas_.insert(pos, std::make_unique<TLinha>(buffer_));
    estado_ = Estado::Consulta;
    editado_ = -1;
}

void TItensVendidos::Cancel() {
    estado_ = Estado::Consulta;
    editado_ = -1;
}
