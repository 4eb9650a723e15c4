/*
 * Builds the sub-records that payment records own, empties an agreement record for reuse, totals
 * the payment lists and gives access to single items of a sale's payments. The constructors create
 * empty banks, agencies, customers and registers, so a new record can be filled in at once. Totals
 * are summed again on every call and never stored, so they follow later changes to the items. The
 * item accessors share one helper that checks for the list before asking it for the item.
 */
#include "dav/davpv.h"

#include "platform/text/text.h"

TDavpv_cheque::TDavpv_cheque()
    : Banco(std::make_unique<TBancos>()), Agencia(std::make_unique<TAgencia>()), Cliente(std::make_unique<TCliente>()) {}
TDavpv_cheque::~TDavpv_cheque() = default;

TDavpv_recebermanualcab::TDavpv_recebermanualcab() : Parcelas(std::make_unique<TColDavpv_recebermanualparc>()) {}
TDavpv_recebermanualcab::~TDavpv_recebermanualcab() = default;

TDavpv_deposito::TDavpv_deposito() : Banco(std::make_unique<TBancos>()), Agencia(std::make_unique<TAgencia>()) {}
TDavpv_deposito::~TDavpv_deposito() = default;

TDavpv_convenio::TDavpv_convenio() : Convenio(std::make_unique<TCartcon>()) {}
TDavpv_convenio::~TDavpv_convenio() = default;

void TDavpv_convenio::LimpaTudo() {
    try {
        Id_davpv.clear();
        // The old register record is destroyed here, so a pointer taken from Convenio earlier must
        // not be used after the call.
        Convenio = std::make_unique<TCartcon>();
        Matricula.clear();
        Protocolo.clear();
        Conveniado.clear();
        CodAutorizacao.clear();
        DocAutorizacao.clear();
        Valor = 0;
    } catch (const std::exception& e) {
        throw plat::Exception("Erro ao limpar objeto do Cartão POS.\r" +
                              plat::Format("Classe: %s - %s.", {"Exception", e.what()}));
    }
}

TDavpv_cartao::TDavpv_cartao() : Administradora(std::make_unique<TCartcon>()) {}
TDavpv_cartao::~TDavpv_cartao() = default;

TDavpv_financiamento::TDavpv_financiamento() = default;

MV_PUBLISHED(TDavpv_financiamento,
    MV_PROP(CodEmpresa),
    MV_PROP(Id_davpv),
    MV_PROP(Tacpromocional),
    MV_PROP(CoeficienteSelecionado),
    MV_PROP(Vlrcoeficiente),
    MV_PROP(Entrada))

double TColDavpv_convenio::GetTotal() const {
    double total = 0;
    for (int i = 0; i < Count(); ++i) total += GetItem(i)->Valor;
    return total;
}

double TColDavpv_cartao::GetTotal() const {
    double total = 0;
    // Each card counts with its surcharge: 100 charged with 5 of surcharge adds 105.
    for (int i = 0; i < Count(); ++i) total += GetItem(i)->GetTotal();
    return total;
}

double TColDavpv_credito::GetTotal() const {
    double total = 0;
    for (int i = 0; i < Count(); ++i) total += GetItem(i)->Valorreservado;
    return total;
}

double TotalCreditos(const TColDavpv_credito* creditos) { return creditos ? creditos->GetTotal() : 0; }

TFrete::TFrete() : Fretes(std::make_unique<TColPedidocfretes>()) {}
TFrete::~TFrete() = default;

namespace {

template <class L>
auto ItemDe(L* lista, int indice, const char* membro) {
    // The list's presence is checked first, and membro names it in the message, as in "Pagamentos
    // sem cheques."; the index is left for the list itself to check.
    if (!lista) throw plat::Exception(std::string("Pagamentos sem ") + membro + ".");
    return lista->GetItem(indice);
}

} // namespace

TCheque* TColPagamentos::GetCheque(int indice) const { return ItemDe(Cheques, indice, "cheques"); }
TDavpv_convenio* TColPagamentos::GetConvenio(int indice) const { return ItemDe(Convenios, indice, "convênios"); }
TDavpv_cartao* TColPagamentos::GetCartao(int indice) const { return ItemDe(Cartoes, indice, "cartões"); }
TPagamentoDigital* TColPagamentos::GetPagamentoDigital(int indice) const {
    return ItemDe(PagamentosDigitais, indice, "pagamentos digitais");
}
