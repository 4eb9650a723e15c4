/*
 * Builds the in-memory records with their owned sub-objects in place and works out values from
 * fields already loaded. Instalment counts and days come from a payment term, a CFOP from an
 * operation and a product, and the credit total from the list's items. Nothing is cached, so a
 * changed field shows in the next call.
 */
#include "pos-model/registros.h"

#include "platform/text/text.h"
#include "pos-model/codigos.h"
#include "pos-model/credito.h"
#include "pos-model/produto.h"

namespace ClassCliente {
TCliente::TCliente() : Lista(std::make_unique<std::vector<std::string>>()) {}
TCliente::~TCliente() = default;

std::unique_ptr<TCliente> CriaCliente() {
    auto c = std::make_unique<TCliente>();
    c->NovoCliente = true;
    return c;
}
} // namespace ClassCliente

int TCondPag::GetNumParcelas() const {
    if (NumParcelas > 0) return NumParcelas;
    // Searching from the top lets gaps count: 30 days in Prazo1 and 90 in Prazo3 give 3.
    for (int k = 13; k >= 1; --k)
        if (Prazo[k - 1] > 0) return k;
    return 0;
}

double TCondPag::GetTotalPercentuais() const {
    double s = 0;
    for (double p : Percent) s += p;
    return s;
}

int TCondPag::GetDiasParcela(int k) const {
    if (NumParcelas > 0) return k * IntervaloDiasParcelas;
    return GetPrazo(k);
}

TOrcamento::TOrcamento() : Data(plat::FormatDateTime("dd/mm/yyyy", plat::Date())), Produtos(std::make_unique<TColProdutos>()) {
    TipoPedido = "99";
}
// Stays here because the header only forward-declares TColProdutos, and unique_ptr needs the full
// type to delete it.
TOrcamento::~TOrcamento() = default;

TPedido::TPedido() : EnceFat(std::make_unique<TEnceFat>()) {}
TPedido::~TPedido() = default;

void TOperador::SetSenha(const std::string& codificada) {
    Senha = plat::Trim(DecodificaTresDigitos(codificada, 8));
}

std::string TTipoOperacao::GetCfop(const classProduto::TProduto& produto) const {
    if (!plat::Trim(produto.CodProdANP).empty()) {
        const std::string c = plat::Trim(plat::RightStr(NOP2, 4));
        if (!c.empty()) return c;
    }
    if (produto.TipoProd == "S") return plat::Trim(plat::Copy(NOP2, 1, 4));
    const std::string cst = plat::Trim(produto.CstCsosn);
    // The length test keeps size() - 2 from wrapping; with NOP "51025405", a code "060" gives
    // 5405.
    if (cst.size() >= 2 && cst.compare(cst.size() - 2, 2, "60") == 0) {
        const std::string c = plat::Trim(plat::RightStr(NOP, 4));
        if (!c.empty()) return c;
    }
    return plat::Trim(plat::Copy(NOP, 1, 4));
}

double TColCreditos::GetTotal() const {
    double s = 0;
    for (const auto& c : itens_) s += c->ValorUsado;
    return s;
}
