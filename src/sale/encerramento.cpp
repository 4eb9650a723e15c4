/*
 * Works out the derived values of a coupon's closing: instalment dates and amounts, the names and
 * codes payments are registered under, totals and change. TEncerramento creates its parts and is
 * then filled through public fields, which the calculations read at the moment of the call, so
 * Parcelas is only as current as the last GeraParcelas. Agreements extend TReceber and cards
 * extend agreements, sharing its term and instalments. The device, the parameters and the data
 * module come from global accessors whose results are checked for null before use.
 */
#include "sale/encerramento.h"

#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/text/text.h"
#include "pos-model/decimais.h"
#include "pos-model/ganchos.h"
#include "pos-model/paramsecf.h"
#include "dav/cheque.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {

std::string TextoData(TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); }

// The date of day `dia` in the movement date's month, the day lowered until it exists.
TDateTime DataNoDia(TDateTime movimento, int& dia) {
    int ano = 0, mes = 0, d = 0;
    plat::DecodeDate(movimento, ano, mes, d);
    // Day 31 in April fails once and becomes 30; in a 28-day February it drops three times. A day
    // below 1 skips the loop and leaves the date unset, so callers check for a fixed day first.
    TDateTime data;
    while (dia > 0 && !plat::TryEncodeDate(ano, mes, dia, data)) --dia;
    return data;
}

int DiaDe(TDateTime data) {
    int ano = 0, mes = 0, dia = 0;
    plat::DecodeDate(data, ano, mes, dia);
    return dia;
}

TNomesFormaPagamento NomesDispositivo() {
    TJixImp* d = ImpressoraFiscal();
    // Without a device every name is a default one, and the fallbacks below end in those defaults
    // too.
    return d ? d->NomesFormaPagamento : TNomesFormaPagamento{};
}

bool EmBranco(const std::string& s) { return plat::Trim(s).empty(); }

} // namespace

// ---- Instalments ----------------------------------------------------------------------------

double TColParcelas::GetTotal() const {
    double s = 0;
    for (const auto& p : itens_) s += p->ValorParc;
    return s;
}

TReceber::TReceber() : CondPag(std::make_unique<TCondPag>()), Parcelas(std::make_unique<TColParcelas>()) {}
TReceber::~TReceber() = default;

std::string TReceber::VencimentoParcela(int k) {
    const TDateTime movimento = DataMovimentoPdv();
    if (CondPag->VencerNoDia < 1) return TextoData(movimento + CondPag->GetDiasParcela(k));
    // The term keeps the lowered day for its later instalments.
    TDateTime data = DataNoDia(movimento, CondPag->VencerNoDia);
    // A day already reached moves to the next month, and a date still within the grace period
    // moves one month more. With day 10, grace 25 and a movement on 20 April, 10 April becomes 10
    // May; that is not after 15 May, so the first instalment falls on 10 June and the second on 10
    // July.
    if (DiaDe(movimento) >= CondPag->VencerNoDia) data = plat::IncMonth(data, 1);
    if (!(data > movimento + CondPag->Carencia)) data = plat::IncMonth(data, 1);
    if (k >= 2) data = plat::IncMonth(data, k - 1);
    return TextoData(data);
}

void TReceber::GeraParcelas() {
    if (!Parcelas) Parcelas = std::make_unique<TColParcelas>();
    Parcelas->Clear();
    // A fixed due day with no instalment count means a single payment of the whole amount on that
    // day.
    if (CondPag->VencerNoDia >= 1 && CondPag->GetNumParcelas() == 0) {
        auto p = std::make_unique<TParc>();
        p->Vencimento = VencimentoParcela(1);
        p->ValorParc = ArredondaDecimais(2, ValorTotal);
        Parcelas->Add(std::move(p));
        return;
    }
    const int n = CondPag->GetNumParcelas() > 0 ? CondPag->GetNumParcelas() : 1;
    const bool porPercentual = CondPag->GetTotalPercentuais() > 0;
    double soma = 0;
    for (int k = 1; k <= n; ++k) {
        auto p = std::make_unique<TParc>();
        // Rounded parts may not add up to the total, so the last instalment takes the rest: 100.00
        // in three gives 33.33, 33.33 and 33.34. With percentages too, the last one's own
        // percentage is not used.
        if (k < n) {
            const double parte = porPercentual ? CondPag->GetPercentual(k) * ValorTotal / 100 : ValorTotal / n;
            p->ValorParc = ArredondaDecimais(2, parte);
            soma += p->ValorParc;
        } else {
            p->ValorParc = ArredondaDecimais(2, ValorTotal - soma);
        }
        p->Vencimento = VencimentoParcela(k);
        Parcelas->Add(std::move(p));
    }
}

// ---- Agreements and cards -------------------------------------------------------------------

void TConvenio::GeraParcelas() {
    // Without a fixed day the agreement follows its payment term like any on-account payment. With
    // one, the term is ignored and a single instalment is made, with no grace period.
    if (DiaVencimento < 1) {
        TReceber::GeraParcelas();
        return;
    }
    if (!Parcelas) Parcelas = std::make_unique<TColParcelas>();
    Parcelas->Clear();
    const TDateTime movimento = DataMovimentoPdv();
    // The day is lowered on a copy, so DiaVencimento keeps its configured value for the next call,
    // unlike the term's day in VencimentoParcela.
    int dia = DiaVencimento;
    TDateTime data = DataNoDia(movimento, dia);
    if (DiaDe(movimento) >= DiaVencimento) data = plat::IncMonth(data, 1);
    auto p = std::make_unique<TParc>();
    p->Vencimento = TextoData(data);
    p->ValorParc = ArredondaDecimais(2, ValorTotal);
    Parcelas->Add(std::move(p));
}

namespace {
bool ConvenioFarmacia(const std::string& codigo) {
    const TParamsEcf* p = ParamsEcf();
    // An empty code is refused first, since it would otherwise match a pharmacy agreement left
    // empty in the parameters.
    return p && !codigo.empty() && (codigo == p->ConvenioFarmPopImp || codigo == p->ConvenioFarmacia);
}
} // namespace

// The first rule that applies wins: the agreement's own name if the parameters ask for it, the
// pharmacy name, the agreement name for anything but a debit card, then TipoConvenio, then debit
// or credit. A credit agreement with no Convenio and no Credito name thus ends as Administradora.
// A name of spaces counts as missing for Convenio, but not for Debito or Credito.
std::string TConvenio::GetNomeFormaPagamento() const {
    const TNomesFormaPagamento n = NomesDispositivo();
    const TParamsEcf* p = ParamsEcf();
    if (p && p->UsarNomeAdmNaFormaPagto) return Nome;
    if (ConvenioFarmacia(Codigo)) return n.ConvenioFarmacia;
    if (!CartaoDebito && !EmBranco(n.Convenio)) return n.Convenio;
    if (TipoConvenio) return n.Administradora;
    const std::string nome = CartaoDebito ? n.Debito : n.Credito;
    return nome.empty() ? n.Administradora : nome;
}

// The order differs from the first name: the parameters' option is not consulted, and Convenio2 is
// considered only when TipoConvenio is set.
std::string TConvenio::GetNomeFormaPagamento2() const {
    const TNomesFormaPagamento n = NomesDispositivo();
    if (ConvenioFarmacia(Codigo)) return n.ConvenioFarmacia2;
    if (TipoConvenio) return !CartaoDebito && !EmBranco(n.Convenio2) ? n.Convenio2 : n.Administradora2;
    const std::string nome = CartaoDebito ? n.Debito2 : n.Credito2;
    return nome.empty() ? n.Geral : nome;
}

std::string TCartao::GetNomeFormaPagamento() const {
    const TNomesFormaPagamento n = NomesDispositivo();
    const std::string nome = Debito ? n.Debito : n.Credito;
    return nome.empty() ? n.Geral : nome;
}

std::string TCartao::GetNomeFormaPagamento2() const {
    const TNomesFormaPagamento n = NomesDispositivo();
    const std::string nome = Debito ? n.Debito2 : n.Credito2;
    return nome.empty() ? n.Geral2 : nome;
}

// Totaliser codes of the payments (printer drivers).
namespace {
TRegTotalizadores TotalizadoresDispositivo() {
    TJixImp* d = ImpressoraFiscal();
    return d ? d->totalizadores : TRegTotalizadores{};
}
} // namespace

// Follows the order of GetNomeFormaPagamento, except that the option to use the agreement's own
// name plays no part in choosing a code.
std::string TConvenio::getCodigoTotalizador() const {
    const TRegTotalizadores t = TotalizadoresDispositivo();
    if (ConvenioFarmacia(Codigo)) return t.codFarmaciaPopular;
    if (!CartaoDebito && !EmBranco(t.codConvenioCredito)) return t.codConvenioCredito;
    if (TipoConvenio) return t.codConvenio;
    const std::string codigo = CartaoDebito ? t.codCartaoDebito : t.codCartaoCredito;
    return codigo.empty() ? t.codConvenio : codigo;
}

std::string TCartao::getCodigoTotalizador() const {
    const TRegTotalizadores t = TotalizadoresDispositivo();
    const std::string codigo = Debito ? t.codCartaoDebito : t.codCartaoCredito;
    return codigo.empty() ? t.codCartao : codigo;
}

// The header leaves out override, but the signature matches the virtual one in TConvenio, so calls
// through an agreement pointer arrive here as well.
std::string TCartao::getNomeTotalizador() const {
    const TRegTotalizadores t = TotalizadoresDispositivo();
    const std::string nome = Debito ? t.nomeCartaoDebito : t.nomeCartaoCredito;
    return nome.empty() ? t.nomeCartao : nome;
}

double TColConvenios::GetTotal() const {
    double s = 0;
    // Agreements are summed by ValorConvenio, whereas TColCartoes sums ValorTotal and not the
    // card's Valor; filling the wrong field leaves the payment out of its total.
    for (const auto& c : itens_) s += c->ValorConvenio;
    return s;
}

std::string TColConvenios::GetUltimoCodigo() const { return itens_.empty() ? std::string() : itens_.back()->Codigo; }

// The list keeps the raw pointer and Limpa later deletes it. A card must therefore come from new
// and be in one list only, because the closing's destructor empties both Cartoes and Cartoes2.
TCartao* TColCartoes::Add(TCartao* cartao) {
    itens_.push_back(cartao);
    return cartao;
}

TCartao* TColCartoes::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw plat::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return itens_[static_cast<std::size_t>(index)];
}

double TColCartoes::GetTotal() const {
    double s = 0;
    for (const TCartao* c : itens_) s += c->ValorTotal;
    return s;
}

void TColCartoes::Limpa() {
    for (TCartao* c : itens_) {
        try {
            delete c;
        } catch (...) {
        }
    }
    itens_.clear();
}

// ---- Financing ------------------------------------------------------------------------------

double classFinanciamento::TFinanciamento::GetValorLiquido() const {
    // With no plan there are no fees to take off. Otherwise 1000.00 with fees of 20.00, 10.00 and
    // 30.00 gives 940.00.
    if (!Plano) return VlrFinanc;
    return VlrFinanc - Plano->TaxaCadastro - Plano->TaxaServico - Plano->Tac;
}

double classFinanciamento::TFinanciamento::GetValorLiquidoFinanciado() const {
    if (!Plano) return VlrFinanc;
    // A different set of deductions from GetValorLiquido; TColFinanciamento::GetTotalLiquido adds
    // up the other one.
    return VlrFinanc - Plano->Tac - Plano->TacLoja - Plano->SeguroFinanciamento;
}

double TColFinanciamento::GetTotalLiquido() const {
    double s = 0;
    for (const auto& f : itens_) s += f->GetValorLiquido();
    return s;
}

// ---- The closing ----------------------------------------------------------------------------

TEncerramento::TEncerramento()
    : Vendedor(std::make_unique<classVendedor::TVendedor>()),
      Vendedor2(std::make_unique<classVendedor::TVendedor>()),
      Cliente(std::make_unique<ClassCliente::TCliente>()),
      Cheques(std::make_unique<TColCheques>()),
      Cheques2(std::make_unique<TColCheques>()),
      Receber(std::make_unique<TReceber>()),
      DocuRec(std::make_unique<TDocuRec>()),
      DocuRecs(std::make_unique<TColDocuRec>()),
      Cartoes(std::make_unique<TColCartoes>()),
      Cartoes2(std::make_unique<TColCartoes>()),
      Orcamento(std::make_unique<TOrcamento>()),
      Pedido(std::make_unique<TPedido>()),
      Convenios(std::make_unique<TColConvenios>()),
      Convenios2(std::make_unique<TColConvenios>()),
      Financiamentos(std::make_unique<TColFinanciamento>()),
      Creditos(std::make_unique<TColCreditos>()),
      CartasFrete(std::make_unique<TColCartasFrete>()),
      ChequesTroco(std::make_unique<TColCheques>()),
      ServicosTim(std::make_unique<TColServicosTim>()),
      Cupons(std::make_unique<TColecaoCupom>()),
      Bicos(std::make_unique<TColBicos>()) {
    TDmPdvFisc* dm = DmPdvFisc();
    const TParamsEcf* p = ParamsEcf();
    // TipoOperacao stays null when there is no data module, so readers have to check it.
    if (dm) TipoOperacao = dm->BuscaTipoOperacao(p ? p->CdOPerEcf : std::string());
}

TEncerramento::~TEncerramento() {
    // The card lists free their cards only when emptied.
    if (Cartoes) Cartoes->Limpa();
    if (Cartoes2) Cartoes2->Limpa();
}

double TEncerramento::GetTotalPagamentos() const {
    // VlrFinanc, VlrFinLiq and VlrChTroco are not part of this sum.
    return VlrDinheiro + VlrConvenio + VlrReceber + VlrTicket + VlrCartao + VlrCheque + VlrChPreDatado + VlrCredito +
           VlrCartaFrete + VlrTroco + VlrPagamentoDigital;
}

std::string TEncerramento::GetCodDav() const {
    if (Orcamento && !EmBranco(Orcamento->Codigo)) return Orcamento->Codigo;
    if (Pedido && !EmBranco(Pedido->CodPedido)) return Pedido->CodPedido;
    return {};
}

// Uses the same tests as GetCodDav, so that code and company come from the same document; change
// both together.
std::string TEncerramento::GetCodEmpresaDav() const {
    if (Orcamento && !EmBranco(Orcamento->Codigo)) return Orcamento->CodEmpresa;
    if (Pedido && !EmBranco(Pedido->CodPedido)) return Pedido->CodEmpresa;
    return {};
}

int TEncerramento::GetOrdemLiqReceber() {
    // A negative value means not asked yet. The number is kept after the first request so that
    // repeated calls do not draw another; without a data module it stays at -1 and the next call
    // tries again.
    if (OrdemLiqReceber < 0) {
        TDmPdvFisc* dm = DmPdvFisc();
        if (dm) OrdemLiqReceber = dm->ProximaOrdemLiqReceber();
    }
    return OrdemLiqReceber;
}

int TEncerramento::GetSequenciaEnceliq() {
    if (SequenciaEnceliq < 0) {
        TDmPdvFisc* dm = DmPdvFisc();
        if (dm) SequenciaEnceliq = dm->ProximaSequenciaEnceliq();
    }
    return SequenciaEnceliq;
}

double TEncerramento::TrocoSobre(double cheque) const {
    const bool desconto = IndicadorDescAcresc == "D";
    const double troco = cheque + (desconto ? 0 : VlrDescAcresc) - (desconto ? VlrDescAcresc : 0) - VlrDinheiro - SubTotal;
    return troco < 0 ? 0 : troco;
}

double TEncerramento::GetTrocoCheque() const { return TrocoSobre(VlrCheque); }
double TEncerramento::GetTrocoChPreDatado() const { return TrocoSobre(VlrChPreDatado); }

// ---- Totaliser name of an agreement payment (printer drivers that pay by name) ----
std::string TConvenio::getNomeTotalizador() const {
    // Same order as GetNomeFormaPagamento, with the names taken from the device's totalisers; the
    // agreement's own name again comes before the pharmacy one.
    const TRegTotalizadores t = TotalizadoresDispositivo();
    const TParamsEcf* p = ParamsEcf();
    if (p && p->UsarNomeAdmNaFormaPagto) return Nome;
    if (ConvenioFarmacia(Codigo)) return t.nomeFarmaciaPopular;
    if (!CartaoDebito && !EmBranco(t.nomeConvenioCredito)) return t.nomeConvenioCredito;
    if (TipoConvenio) return t.nomeConvenio;
    const std::string nome = CartaoDebito ? t.nomeCartaoDebito : t.nomeCartaoCredito;
    return nome.empty() ? t.nomeConvenio : nome;
}
