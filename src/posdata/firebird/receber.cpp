// Receivables of a closing: on-account instalments, agreement and card payments (DOCUREC with their
// MOVIREC movements), the CONVENCEFAT rows that tie agreements and cards to the sale, the cheques
// (PRETERC) and the movement order numbers. Everything runs inside the caller's transaction on
// CnMirvano; the first failing statement raises and the caller rolls the closing back.
#include <cmath>
#include <memory>

#include "dav/cheque.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/storedproc.h"

using namespace recebiveis;

namespace {

// Both INSERT texts use named parameters that InsereDocuRec binds one by one. A column added here
// needs its parameter in the VALUES list and a binding there as well, or the statement fails or
// writes a row without the value. The loops set this text once per query object and then execute
// it for each instalment.
const char* const SqlInsereDocuRec =
    "INSERT INTO DOCUREC (CODDOCTO, DT_VENCIMENTO, VALORVENDA, VALORDOCTO, SITUACAO, VALORPAGO, VALORDESC, "
    "VALORDEVOL, CODEMPRESA, CODCLIENTE, TIPODOCTO, DT_EMISSAO, CODOPER, NUMORD, CODMOEDA, ORDEM, CODBANCO, "
    "CODCART, NUMDOCORIG, CODVENDEDOR, CONTACXA, OBSERVACAO, TAXARETENCAO, CODVINCULO, CODFORMAVINCULO, "
    "CODPLANOVINCULO, TIPOVINCULO, CODAUTORIZACAO, DOCTOAUTORIZACAO) VALUES (:PCODDOCTO, :PDT_VENCIMENTO, "
    ":PVALORVENDA, :PVALORDOCTO, :PSITUACAO, :PVALORPAGO, :PVALORDESC, :PVALORDEVOL, :PCODEMPRESA, :PCODCLIENTE, "
    ":PTIPODOCTO, :PDT_EMISSAO, :PCODOPER, :PNUMORD, :PCODMOEDA, :PORDEM, :PCODBANCO, :PCODCART, :PNUMDOCORIG, "
    ":PCODVENDEDOR, :PCONTACXA, :POBSERVACAO, :PTAXARETENCAO, :PCODVINCULO, :PCODFORMAVINCULO, "
    ":PCODPLANOVINCULO, :PTIPOVINCULO, :PCODAUTORIZACAO, :PDOCTOAUTORIZACAO)";

// Filled by InsereMoviRec. One instalment can produce two of these rows under the same CODDOCTO:
// TIPOMOV "01" for the opening and, when it is settled at once, "04" for the settlement.
const char* const SqlInsereMoviRec =
    "INSERT INTO MOVIREC (CODDOCTO, DT_VENCIMENTO, VALORMOV, VALORDESC, JUROSMULTA, TIPOMOV, CODEMPRESA, "
    "CODCLIENTE, DT_MOVIMENTO, TIPODOCTO, DATAHORA, USUARIO, NUMORD, CODOPER, CODCARTANT, CODBANCOAT, CONTACXA) "
    "VALUES (:PCODDOCTO, :PDT_VENCIMENTO, :PVALORMOV, :PVALORDESC, :PJUROSMULTA, :PTIPOMOV, :PCODEMPRESA, "
    ":PCODCLIENTE, :PDT_MOVIMENTO, :PTIPODOCTO, :PDATAHORA, :PUSUARIO, :PNUMORD, :PCODOPER, :PCODCARTANT, "
    ":PCODBANCOAT, :PCONTACXA)";

// A text parameter; empty binds NULL where the row keeps the column empty.
void TextoOuNulo(plat::db::Query& q, const char* nome, const std::string& valor) {
    // The test is for a zero-length string, without trimming, so a value made of blanks is still
    // stored as text and not as NULL.
    if (valor.empty())
        q.ParamByName(nome).Clear();
    else
        q.ParamByName(nome).AsString(valor);
}

// Values of one DOCUREC row, gathered before the insert so that the three writers share
// InsereDocuRec and differ just in what they fill in. Amounts start at 0 and texts empty; an empty
// text becomes NULL or an empty string depending on how InsereDocuRec binds that column.
struct TDocuRecLinha {
    std::string CodDocto, Vencimento;
    double ValorVenda = 0, ValorDocto = 0;
    std::string Situacao;
    double ValorPago = 0, ValorDesc = 0;
    std::string CodEmpresa, CodCliente, TipoDocto, CodOper, NumOrd, NumDocOrig, CodVendedor, ContaCxa, Observacao;
    double TaxaRetencao = 0;
    std::string CodVinculo, TipoVinculo, CodAutorizacao, DoctoAutorizacao;
};

// The query must already hold SqlInsereDocuRec. It is reused from one instalment to the next, so
// each parameter is bound on every call, including the constant and NULL ones; a binding made
// conditional could let the previous instalment's value slip into this row.
void InsereDocuRec(plat::db::Query& q, const TDocuRecLinha& d, plat::TDateTime emissao) {
    q.ParamByName("PCODDOCTO").AsString(d.CodDocto);
    // Due dates travel as text and are converted here, so a text that is not a valid date stops
    // the closing at this row.
    q.ParamByName("PDT_VENCIMENTO").AsDate(plat::StrToDate(d.Vencimento));
    q.ParamByName("PVALORVENDA").AsFloat(d.ValorVenda);
    q.ParamByName("PVALORDOCTO").AsFloat(d.ValorDocto);
    q.ParamByName("PSITUACAO").AsString(d.Situacao);
    q.ParamByName("PVALORPAGO").AsFloat(d.ValorPago);
    q.ParamByName("PVALORDESC").AsFloat(d.ValorDesc);
    q.ParamByName("PVALORDEVOL").AsFloat(0);
    q.ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
    q.ParamByName("PCODCLIENTE").AsString(d.CodCliente);
    q.ParamByName("PTIPODOCTO").AsString(d.TipoDocto);
    q.ParamByName("PDT_EMISSAO").AsDate(emissao);
    q.ParamByName("PCODOPER").AsString(d.CodOper);
    q.ParamByName("PNUMORD").AsString(d.NumOrd);
    q.ParamByName("PCODMOEDA").AsString("01");
    q.ParamByName("PORDEM").Clear();
    q.ParamByName("PCODBANCO").AsString("9999");
    q.ParamByName("PCODCART").AsString("999");
    q.ParamByName("PNUMDOCORIG").AsString(d.NumDocOrig);
    q.ParamByName("PCODVENDEDOR").AsString(d.CodVendedor);
    TextoOuNulo(q, "PCONTACXA", d.ContaCxa);
    TextoOuNulo(q, "POBSERVACAO", d.Observacao);
    q.ParamByName("PTAXARETENCAO").AsFloat(d.TaxaRetencao);
    // The link columns are written as NULL when empty, which is what an on-account instalment gets
    // because it sets no CodVinculo. TIPOVINCULO below is bound as plain text and gets its value
    // from each writer: "N" on account, "A" agreement, "S" card.
    TextoOuNulo(q, "PCODVINCULO", d.CodVinculo);
    q.ParamByName("PCODFORMAVINCULO").Clear();
    q.ParamByName("PCODPLANOVINCULO").Clear();
    q.ParamByName("PTIPOVINCULO").AsString(d.TipoVinculo);
    TextoOuNulo(q, "PCODAUTORIZACAO", d.CodAutorizacao);
    TextoOuNulo(q, "PDOCTOAUTORIZACAO", d.DoctoAutorizacao);
    q.ExecSQL();
}

// Values of one MOVIREC row. The writers reuse one object for both movements of an instalment,
// changing just the fields that differ, so whatever is set for the opening carries over to the
// settlement.
struct TMoviRecLinha {
    std::string CodDocto, Vencimento;
    double ValorMov = 0, ValorDesc = 0;
    std::string TipoMov, CodEmpresa, CodCliente, TipoDocto, NumOrd, CodOper, ContaCxa;
};

// The query must hold SqlInsereMoviRec. As with the document rows, each parameter is bound on
// every call because the query is reused between instalments.
void InsereMoviRec(plat::db::Query& q, const TMoviRecLinha& m, plat::TDateTime movimento) {
    q.ParamByName("PCODDOCTO").AsString(m.CodDocto);
    q.ParamByName("PDT_VENCIMENTO").AsDate(plat::StrToDate(m.Vencimento));
    q.ParamByName("PVALORMOV").AsFloat(m.ValorMov);
    q.ParamByName("PVALORDESC").AsFloat(m.ValorDesc);
    q.ParamByName("PJUROSMULTA").AsFloat(0);
    q.ParamByName("PTIPOMOV").AsString(m.TipoMov);
    q.ParamByName("PCODEMPRESA").AsString(m.CodEmpresa);
    q.ParamByName("PCODCLIENTE").AsString(m.CodCliente);
    // The movement date is the fiscal date handed in by the caller, while DATAHORA and USUARIO
    // below are asked for at the moment of each insert. The two dates can therefore come from
    // different sources.
    q.ParamByName("PDT_MOVIMENTO").AsDate(movimento);
    q.ParamByName("PTIPODOCTO").AsString(m.TipoDocto);
    q.ParamByName("PDATAHORA").AsString(DataHora());
    q.ParamByName("PUSUARIO").AsString(UsuarioOperador());
    q.ParamByName("PNUMORD").AsString(m.NumOrd);
    q.ParamByName("PCODOPER").AsString(m.CodOper);
    q.ParamByName("PCODCARTANT").AsString("999");
    q.ParamByName("PCODBANCOAT").AsString("9999");
    TextoOuNulo(q, "PCONTACXA", m.ContaCxa);
    q.ExecSQL();
}

// An order object whose code is blank counts as no order, so callers may use e.Pedido without a
// null check once this has answered true.
bool TemPedido(const TEncerramento& e) { return e.Pedido && !plat::Trim(e.Pedido->CodPedido).empty(); }

// A closing without a client yields an empty string here, and the seller below works the same way.
// Both are bound as empty text rather than NULL.
std::string CodCliente(const TEncerramento& e) { return e.Cliente ? e.Cliente->CodCliente : std::string(); }
std::string CodVendedor(const TEncerramento& e) { return e.Vendedor ? e.Vendedor->CodVendedor : std::string(); }

// The fee of an instalment: rounded for the document's discount.
double Taxa(double valor, double percentual) { return recebiveis::Funcoes().Arredonda(2, valor * percentual / 100); }

// One card or agreement instalment: its opening movement, its settlement when it is settled now
// (at the value less the rounded fee, so that paid + discount = document) and the document row,
// which the caller completes with its link before writing it.
template <class Pagamento>
TDocuRecLinha LancaParcela(plat::db::Query& mov, const TParamsEcf& p, const TEncerramento& e, const Pagamento& c,
                           const TParc& parcela, const std::string& codigo, bool liquida,
                           const std::string& contaLiquidacao, const std::string& numOrd, const std::string& origem,
                           plat::TDateTime dataFiscal) {
    // With an instalment of 100.00 and PercDesc 2.5, taxa is 2.50 and liquido 97.50. The net value
    // is obtained by subtraction and not by a second rounding, which is what keeps the two parts
    // adding up to the instalment.
    const double taxa = Taxa(parcela.ValorParc, c.PercDesc);
    const double liquido = parcela.ValorParc - taxa;
    TMoviRecLinha m;
    m.CodDocto = codigo;
    m.Vencimento = parcela.Vencimento;
    m.ValorMov = parcela.ValorParc;
    m.ValorDesc = taxa;
    m.TipoMov = "01";
    m.CodEmpresa = EmpresaReceber(p);
    m.CodCliente = c.CodCliente;
    m.TipoDocto = TipoDocCartao(p);
    m.NumOrd = numOrd;
    m.CodOper = p.OpEntDocRec;
    m.ContaCxa = c.ContaCxa;
    // The opening movement carries the gross value with the fee as its discount, in the payment's
    // own account. It is executed here, before the document row, which the caller inserts after
    // this function returns.
    InsereMoviRec(mov, m, dataFiscal);
    // Settlement reuses m and replaces value, discount, type and account. In the 100.00 example
    // the rows are "01" with 100.00 and discount 2.50, then "04" with 97.50 and discount 0. The
    // discount has to be cleared, since the opening movement has already recorded the fee.
    if (liquida) {
        m.ValorMov = liquido;
        m.ValorDesc = 0;
        m.TipoMov = "04";
        m.ContaCxa = contaLiquidacao;
        InsereMoviRec(mov, m, dataFiscal);
    }
    TDocuRecLinha d;
    d.CodDocto = codigo;
    d.Vencimento = parcela.Vencimento;
    d.ValorDocto = parcela.ValorParc;
    // The value of the whole sale, repeated on each instalment's row. VlrDescAcresc is added with
    // its sign: a subtotal of 200.00 with -10.00 gives 190.00.
    d.ValorVenda = e.SubTotal + e.VlrDescAcresc;
    // Situation, paid value and account must agree with the movements written above: "2" with the
    // net value and the settlement account when settled, "1" with 0 and the payment's own account
    // when still open.
    d.Situacao = liquida ? "2" : "1";
    d.ValorPago = liquida ? liquido : 0;
    d.ContaCxa = liquida ? contaLiquidacao : c.ContaCxa;
    // The fee is stored on the document whether or not the instalment is settled now, so an open
    // row shows the full value, nothing paid and the discount already known.
    d.ValorDesc = taxa;
    d.CodEmpresa = m.CodEmpresa;
    d.CodCliente = c.CodCliente;
    d.TipoDocto = m.TipoDocto;
    d.CodOper = p.OpEntDocRec;
    d.NumOrd = numOrd;
    d.NumDocOrig = origem;
    d.CodVendedor = CodVendedor(e);
    d.TaxaRetencao = recebiveis::Funcoes().Arredonda(2, c.PercDesc);
    // Ties the receivable to the agreement or card it came from. TipoVinculo and DoctoAutorizacao
    // are left empty for the caller to set, because agreements and cards differ in both.
    d.CodVinculo = c.Codigo;
    d.CodAutorizacao = c.CodAutorizacao;
    return d;
}

} // namespace

// ---- Order numbers ---------------------------------------------------------------------------

std::string TDmFireBird::GeraNumOrd(int Tamanho) {
    // The number comes from the stored procedure and is padded on the left with zeros up to
    // Tamanho: "123" with a size of 6 becomes "000123". A number already longer than Tamanho is
    // returned whole, not cut.
    try {
        auto proc = CriaStoredProc("PGERANUMORD");
        proc->ExecProc();
        std::string numero = plat::Trim(proc->FieldByName("NUM").AsString());
        proc->Close();
        // Thrown inside the try on purpose of control flow: the handler below catches it too, so
        // an empty number and a database failure reach the caller in the same form.
        if (numero.empty()) throw plat::Exception("PGERANUMORD não devolveu número.");
        while (static_cast<int>(numero.size()) < Tamanho) numero = "0" + numero;
        return numero;
    } catch (const std::exception& e) {
        // Raised rather than shown: no receivable, cash or voucher row may carry an empty number.
        throw ErroSuporte("Ocorreu um erro durante a abertura da configuração de pesquisa:", e);
    }
}

// Gives the receivable writers the closing held by the fiscal device. It raises when there is
// none, so they can use the reference without a check; the object still belongs to its holder and
// must not be kept beyond the closing.
TEncerramento& TDmFireBird::EncerramentoCaixa() const {
    TEncerramento* e = DispositivoFiscal().Encerramento;
    if (!e) throw plat::Exception("Nenhum encerramento de cupom está em andamento.");
    return *e;
}

// ---- On-account instalments ------------------------------------------------------------------

void TDmFireBird::GeraReceberEncerramento() {
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    // A missing operation type is treated like one that generates no receivables, and the log text
    // guards against the null pointer for that case. Nothing is written to DOCUREC or MOVIREC on
    // this path.
    if (!e.TipoOperacao || !e.TipoOperacao->GeraRec) {
        GravaLogNFCe("Tipo de operação " + (e.TipoOperacao ? e.TipoOperacao->CodOper : std::string()) +
                     " não está gerando receber");
        return;
    }
    TColParcelas* parcelas = e.Receber ? e.Receber->Parcelas.get() : nullptr;
    const int total = parcelas ? parcelas->Count() : 0;
    GravaLogNFCe("Objencerramento = Código DAV: " + e.GetCodDav() + " - " + "Total de parcelas: " + plat::IntToStr(total));
    if (total == 0) return;

    const plat::TDateTime dataFiscal = DataFiscal();
    TControlePDV* controle = ControlePDV();
    // Register number followed by coupon number, the common stem of the instalment codes. The
    // register comes from the control object when there is one, otherwise from the configuration.
    const std::string base = (controle ? controle->getNumeroPdv() : PdvIni(p)) + NumeroCupom();
    // Stays empty unless the sale has an electronic note, and an empty text is stored as NULL by
    // InsereDocuRec.
    std::string observacao;
    if (UsaNFCe(p) || p.UsaNFSe) {
        const TNota nota = NotaDispositivo(p);
        observacao = "Ref. Nota " + NumeroCupom() + "/" + nota.Serie + " do dia " +
                     plat::FormatDateTime("dd/mm/yyyy", dataFiscal);
    }
    std::unique_ptr<plat::db::Query> doc, mov;
    CriaQuery(doc);
    CriaQuery(mov);
    // Each query gets its statement once, before the loop; from there on only the parameters
    // change.
    doc->SetSQL(SqlInsereDocuRec);
    mov->SetSQL(SqlInsereMoviRec);
    for (int i = 1; i <= total; ++i) {
        const TParc& parcela = *parcelas->GetItem(i - 1);
        const bool liquida = LiquidaAgora(p, parcela.Vencimento, dataFiscal);
        // Setting "2" leaves instalments due for settlement now without document and movements.
        // The counter still advances, so the codes of the others keep their position: if the first
        // of three is skipped, the remaining two are coded with 2 and 3.
        if (liquida && p.LiquidarDocAVistaRec == "2") continue;
        TDocuRecLinha d;
        d.CodDocto = CodigoParcela(p, base, i);
        d.Vencimento = parcela.Vencimento;
        d.ValorDocto = parcela.ValorParc;
        d.Situacao = liquida ? "2" : "1";
        // On-account instalments have no fee, so a settled one is paid at its full value. The
        // document then points to the cash-sale account, an open one to the on-credit account.
        d.ValorPago = liquida ? parcela.ValorParc : 0;
        d.ContaCxa = liquida ? p.CtaCxaVdVista : p.ContaCxaPrazo;
        d.CodEmpresa = EmpresaReceber(p);
        d.CodCliente = CodCliente(e);
        d.TipoDocto = TipoDocReceber(p);
        d.CodOper = p.OpEntDocRec;
        // The order number is taken as it stands in the member and is not generated here, so it
        // must have been set before the receivables are written. Document and movements share it.
        d.NumOrd = NumOrdAtual;
        d.NumDocOrig = OrigemVenda(p);
        d.CodVendedor = CodVendedor(e);
        d.Observacao = observacao;
        d.TipoVinculo = "N";
        InsereDocuRec(*doc, d, dataFiscal);

        // Keys are copied from the document row so that both tables agree on code, due date,
        // company, client and type.
        TMoviRecLinha m;
        m.CodDocto = d.CodDocto;
        m.Vencimento = d.Vencimento;
        m.ValorMov = parcela.ValorParc;
        m.TipoMov = "01";
        m.CodEmpresa = d.CodEmpresa;
        m.CodCliente = d.CodCliente;
        m.TipoDocto = d.TipoDocto;
        m.NumOrd = d.NumOrd;
        m.CodOper = d.CodOper;
        // The opening goes to the on-credit account even when the instalment is settled at once.
        // The settlement below then records the same value in the cash-sale account: 50.00 settled
        // now gives "01" and "04", both with 50.00.
        m.ContaCxa = p.ContaCxaPrazo;
        InsereMoviRec(*mov, m, dataFiscal);
        if (liquida) {
            m.TipoMov = "04";
            m.ContaCxa = p.CtaCxaVdVista;
            InsereMoviRec(*mov, m, dataFiscal);
        }
    }
}

// ---- Agreement payments ----------------------------------------------------------------------

void TDmFireBird::GravaConveniosPedido(TColConvenios* Convenios) {
    // Writes one CONVENCEFAT row per agreement under type "56" and the sale's document number,
    // with the enrolment exactly as informed. A null collection is accepted and writes nothing.
    // Without a control object the company comes from the parameters and the document number is
    // empty.
    if (!Convenios) return;
    TControlePDV* controle = ControlePDV();
    const std::string empresa = controle ? controle->getCodEmpresa() : params_.CodEmpresa;
    const std::string documento = controle ? controle->getNumeroDocumentoVenda() : std::string();
    for (int k = 0; k < Convenios->Count(); ++k) {
        const TConvenio& c = *Convenios->GetItem(k);
        GravaConvEnceFat(empresa, "56", documento, c.Codigo, c.Matricula, c.Conveniado, c.ValorConvenio,
                         c.CodAutorizacao, c.IdPagamento, c.IdRespostaFiscal, c.ChaveRequisicao);
    }
}

// With liquidacao the rows refer to a settlement of receivables, type "VC" and its order number;
// otherwise to the sale, type "56" and its document number. Receivables are written first and the
// CONVENCEFAT links last, both skipped or reduced according to the operation type and the
// parameters.
void TDmFireBird::GeraReceberConvenios(bool liquidacao) {
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    TColConvenios* convenios = e.Convenios.get();
    const int n = convenios ? convenios->Count() : 0;
    TControlePDV* controle = ControlePDV();
    const bool eletronico = UsaNFCe(p) || p.UsaNFSe;
    const std::string documentoVenda = controle ? controle->getNumeroDocumentoVenda() : std::string();

    // Without receivables the agreements still leave their trace: authorizations go to the service
    // order's documents, and the links go to CONVENCEFAT. The web-edition test here and its
    // negation further down exclude each other, so the links are not written twice.
    if (!e.TipoOperacao || !e.TipoOperacao->GeraRec) {
        // With the web edition's DAVs the agreements go with the order's own writer.
        if (p.UtilizaDavJava) GravaConveniosPedido(convenios);
        // The conditions run from cheap to costly: EncerraOsDoDav queries the database and is
        // reached just when reconciliation is on and an order was imported.
        if (p.UsaConciliacaoCartao && TemPedido(e) && EncerraOsDoDav(false))
            for (int k = 0; k < n; ++k) GravaConciliacaoConvenio(e.Pedido.get(), convenios->GetItem(k));
        if (eletronico && !p.UtilizaDavJava)
            for (int k = 0; k < n; ++k) {
                TConvenio& c = *convenios->GetItem(k);
                // The position is appended so that repeated agreements get distinct enrolments in
                // the key columns. Enrolment "77" at position 1 becomes "77-1"; a blank one at
                // position 0 becomes "0". The local copy is used, leaving the agreement itself
                // unchanged.
                const std::string matricula =
                    plat::Trim(c.Matricula).empty() ? plat::IntToStr(k) : c.Matricula + "-" + plat::IntToStr(k);
                GravaConvEnceFat(p.CodEmpresa, liquidacao ? "VC" : "56",
                                 liquidacao ? plat::IntToStr(e.GetOrdemLiqReceber()) : documentoVenda, c.Codigo,
                                 matricula, c.Conveniado, c.ValorConvenio, c.CodAutorizacao, c.IdPagamento,
                                 c.IdRespostaFiscal, c.ChaveRequisicao);
            }
        return;
    }
    if (n == 0) return;

    const plat::TDateTime dataFiscal = DataFiscal();
    // The order number is requested just for a settlement; for a sale the 0 is not used.
    const int ordem = liquidacao ? e.GetOrdemLiqReceber() : 0;
    std::unique_ptr<plat::db::Query> doc, mov;
    CriaQuery(doc);
    CriaQuery(mov);
    doc->SetSQL(SqlInsereDocuRec);
    mov->SetSQL(SqlInsereMoviRec);
    double liquidado = 0;
    bool ultimaLiquidada = false;
    std::string contaUltima;
    for (int k = 0; k < n; ++k) {
        TConvenio& c = *convenios->GetItem(k);
        if (eletronico) {
            // The base is written back into the agreement and must differ between agreements,
            // since the instalment codes are built from it. In a settlement the position always
            // precedes the order number. In a sale the first agreement keeps plain register plus
            // coupon and the second gets "1" in front. Without an electronic note the base already
            // in the agreement is kept.
            if (liquidacao)
                c.DocumentoBase = plat::IntToStr(k) + StrZero(plat::IntToStr(ordem), 8);
            else
                c.DocumentoBase = (k == 0 ? std::string() : plat::IntToStr(k)) +
                                  (controle ? controle->getNumeroPdv() : PdvIni(p)) + NumeroCupom();
        }
        std::string origem;
        if (liquidacao)
            origem = OrigemLiquidacao(ordem);
        else
            origem = OrigemVenda(p);
        std::string contaLiquidacao;
        // If contaLiquidacao is still empty after this call, settled rows are stored with a NULL
        // cash account, through TextoOuNulo.
        ContaCaixaInformada(c.ContaCxa, contaLiquidacao);
        contaUltima = c.ContaCxa;
        TColParcelas* parcelas = c.Parcelas.get();
        const int total = parcelas ? parcelas->Count() : 0;
        for (int i = 1; i <= total; ++i) {
            const TParc& parcela = *parcelas->GetItem(i - 1);
            const bool liquida = LiquidaAgora(p, parcela.Vencimento, dataFiscal);
            ultimaLiquidada = liquida;
            // Added before the skip below, so an instalment that gets no document under setting
            // "2" still counts in the cash total. The sum uses the full instalment value, without
            // taking off the fee.
            if (liquida) liquidado += parcela.ValorParc;
            if (liquida && p.LiquidarDocAVistaRec == "2") continue;
            const std::string codigo = CodigoParcela(p, c.DocumentoBase, i);
            TDocuRecLinha d = LancaParcela(*mov, p, e, c, parcela, codigo, liquida, contaLiquidacao, NumOrdAtual,
                                           origem, dataFiscal);
            // Completes the row LancaParcela returned; its movements are already in the database
            // by now. Link type "A" marks it as an agreement.
            d.Observacao = "Ref. venda para matricula: " + c.Matricula;
            d.TipoVinculo = "A";
            d.DoctoAutorizacao = c.DoctoAutorizacao;
            TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Receber Convenio CodAutorizacao: " + c.CodAutorizacao +
                                                       "DoctoAutorizacao: " + c.DoctoAutorizacao);
            InsereDocuRec(*doc, d, dataFiscal);
            TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Gravando Docurec - Empresa:" + d.CodEmpresa + " TipoDocto:" +
                                                       d.TipoDocto + " CodPedido:" + codigo +
                                                       " NumDocOrig:" + origem);
        }
    }
    if (ultimaLiquidada && liquidado > 0) GravaMovimentoCaixaConvenio(contaUltima, liquidado);

    // The CONVENCEFAT links are written here just when sales are not grouped. Leaving at this
    // point does not affect the receivables, which are already stored.
    if (p.AgruparVendas != "N") return;
    if (n > 1) {
        // Payments of one agreement without an enrolment are told apart by their count.
        for (int k = 0; k < n; ++k) {
            // Agreements are compared by code, and a code that occurs once is left alone. For a
            // repeated one, contagem is its rank among equals up to k. Two payments of agreement
            // "A" without enrolment on document 500 become "500-1" and "500-2". Codes are not
            // changed in the loop, so the counts stay valid while enrolments are filled in.
            const std::string codigo = convenios->GetItem(k)->Codigo;
            int iguais = 0;
            for (int j = 0; j < n; ++j) iguais += convenios->GetItem(j)->Codigo == codigo ? 1 : 0;
            if (iguais < 2) continue;
            int contagem = 0;
            for (int j = 0; j <= k; ++j) contagem += convenios->GetItem(j)->Codigo == codigo ? 1 : 0;
            // The new enrolment is stored in the agreement itself, because the loop below reads it
            // from there. An enrolment that was informed is kept.
            TConvenio& c = *convenios->GetItem(k);
            if (plat::Trim(c.Matricula).empty())
                c.Matricula = (liquidacao ? plat::IntToStr(ordem) : documentoVenda) + "-" + plat::IntToStr(contagem);
        }
    }
    for (int k = 0; k < n; ++k) {
        TConvenio& c = *convenios->GetItem(k);
        GravaConvEnceFat(p.CodEmpresa, liquidacao ? "VC" : "56", liquidacao ? plat::IntToStr(ordem) : documentoVenda,
                         c.Codigo, c.Matricula, c.Conveniado, c.ValorConvenio, c.CodAutorizacao, c.IdPagamento,
                         c.IdRespostaFiscal, c.ChaveRequisicao);
    }
}

// Inserts one link between a sale or settlement and a payment. The pair tipoPedido and codPedido
// must fit together: "56" with a sale document, "VC" with a settlement order. Cards use the same
// table, with their position as matricula and an empty conveniado.
void TDmFireBird::GravaConvEnceFat(const std::string& codEmpresa, const std::string& tipoPedido,
                                   const std::string& codPedido, const std::string& convenio,
                                   const std::string& matricula, const std::string& conveniado, double valor,
                                   const std::string& codAutorizacao, int idPagamento, int idRespostaFiscal,
                                   const std::string& chaveRequisicao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR, "
                  "CODAUTORIZACAO, IDPAGAMENTO, IDRESPOSTAFISCAL, CHAVEREQUISICAO) VALUES (:PCODEMPRESA, :PTIPOPEDIDO, "
                  ":PCODPEDIDO, :PCONVENIO, :PMATRICULA, :PCONVENIADO, :PVALOR, :PCODAUTORIZACAO, :PIDPAGAMENTO, "
                  ":PIDRESPOSTAFISCAL, :PCHAVEREQUISICAO)");
        q->ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q->ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q->ParamByName("PCODPEDIDO").AsString(codPedido);
        q->ParamByName("PCONVENIO").AsString(convenio);
        q->ParamByName("PMATRICULA").AsString(matricula);
        q->ParamByName("PCONVENIADO").AsString(conveniado);
        q->ParamByName("PVALOR").AsFloat(valor);
        q->ParamByName("PCODAUTORIZACAO").AsString(codAutorizacao);
        q->ParamByName("PIDPAGAMENTO").AsInteger(idPagamento);
        q->ParamByName("PIDRESPOSTAFISCAL").AsInteger(idRespostaFiscal);
        q->ParamByName("PCHAVEREQUISICAO").AsString(chaveRequisicao);
        q->ExecSQL();
        // Logged after the insert, so the line appears in the log just for rows the database
        // accepted.
        TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Gravando ConvEnceFat - Empresa:" + codEmpresa + " TipoPedido:" +
                                                   tipoPedido + " CodPedido:" + codPedido + convenio + matricula +
                                                   conveniado + plat::FloatToStr(valor));
    } catch (const std::exception& e) {
        // Wrapped with a text naming the table and raised again, so the caller's loop stops at the
        // first link that cannot be written.
        throw ErroSuporte("Ocorreu um erro durante a gravação da ConvEnceFat", e);
    }
}

// Changes the payment data of an existing link, found by company, type, order, agreement and
// enrolment. The enrolment must be given as it was stored, including any position or count
// appended on insert, for example "77-1". The number of rows changed is not looked at, so a key
// without a match is not reported from here.
void TDmFireBird::AtualizaConvEnceFat(const std::string& codEmpresa, const std::string& tipoPedido,
                                      const std::string& codPedido, const std::string& convenio,
                                      const std::string& matricula, const std::string& conveniado, double valor,
                                      const std::string& codAutorizacao, int idPagamento, int idRespostaFiscal,
                                      const std::string& chaveRequisicao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE CONVENCEFAT SET CONVENIADO = :PCONVENIADO, VALOR = :PVALOR, CODAUTORIZACAO = :PCODAUTORIZACAO, "
                  "IDPAGAMENTO = :PIDPAGAMENTO, IDRESPOSTAFISCAL = :PIDRESPOSTAFISCAL, CHAVEREQUISICAO = "
                  ":PCHAVEREQUISICAO WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = "
                  ":PCODPEDIDO AND CONVENIO = :PCONVENIO AND MATRICULA = :PMATRICULA");
        q->ParamByName("PCONVENIADO").AsString(conveniado);
        q->ParamByName("PVALOR").AsFloat(valor);
        q->ParamByName("PCODAUTORIZACAO").AsString(codAutorizacao);
        q->ParamByName("PIDPAGAMENTO").AsInteger(idPagamento);
        q->ParamByName("PIDRESPOSTAFISCAL").AsInteger(idRespostaFiscal);
        q->ParamByName("PCHAVEREQUISICAO").AsString(chaveRequisicao);
        q->ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q->ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q->ParamByName("PCODPEDIDO").AsString(codPedido);
        q->ParamByName("PCONVENIO").AsString(convenio);
        q->ParamByName("PMATRICULA").AsString(matricula);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw ErroSuporte("Ocorreu um erro durante a atualização da ConvEnceFat", e);
    }
}

// ---- Cheques ---------------------------------------------------------------------------------

void TDmFireBird::GravaChequesEncerramento() {
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    try {
        // Clears cheques already stored under the imported order's type plus code, so that those
        // of this closing take their place. It has to run before the inserts: if the new rows
        // carry the same origin, a later delete would remove them too. Skipped when
        // PrioridadeEstoqueECF is "S".
        if (p.PrioridadeEstoqueECF != "S" && TemPedido(e)) {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("DELETE FROM PRETERC WHERE CODEMPRESA = :PCODEMPRESA AND NUMDOCORIG = :PNUMDOCORIG");
            q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
            q->ParamByName("PNUMDOCORIG").AsString(e.Pedido->TipoPedido + e.Pedido->CodPedido);
            q->ExecSQL();
        }
        const std::string data = plat::FormatDateTime("dd/mm/yyyy", DataFiscal());
        std::string historico;
        if (UsaNFCe(p)) {
            const TNota n = NotaDispositivo(p);
            historico = "Ref. a NFC-e " + n.Serie + n.Numero + " do dia " + data;
        } else if (p.UsaNFSe) {
            const TNota n = NotaDispositivo(p);
            historico = "Ref. a NFS-e " + n.Serie + n.Numero + " do dia " + data;
        } else {
            historico = "Ref. ao cupom fiscal " + PdvIni(p) + NumeroCupom() + " do dia " + data;
        }
        // The DAV the coupon came from: the pre-sale, else the imported order.
        if (const std::string dav = plat::Trim(e.GetCodDav()); !dav.empty()) historico += " D:" + dav;
        // Cut to 55 characters with the DAV at the end, so that is the part lost first. The fixed
        // coupon text and date take 39 characters, leaving 16: a 3-digit register and 6-digit
        // coupon leave 7, enough for " D:" and four characters of the DAV.
        historico = historico.substr(0, 55);

        TColCheques* cheques = e.Cheques.get();
        const int n = cheques ? cheques->Count() : 0;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // One statement serves all the cheques. The four custody columns are literals in the text;
        // the rest are parameters and are bound again for each cheque, so nothing stays over from
        // the previous one.
        q->SetSQL("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, NOMEBANCO, DT_EMISSAO, "
                  "DT_ENTRADA, SACADO, CODCLIENTE, CGCCPF, TELEFONE, CODMOEDA, VLRCHEQUE, HISTORICO, USUARIO, "
                  "TIPOSERVICOCDL, PROTOCOLOCDL, NUMAUTORIZACAO, NUMDOCORIG, LANCADO, CODBANCOCUSTODIA, "
                  "CODCARTCUSTODIA, CODBANCOCUSTODIAANT, CODCARTCUSTODIAANT) VALUES (:PCODEMPRESA, :PCODBANCO, "
                  ":PCODAGEN, :PCONTA, :PNUMCHEQUE, :PNOMEBANCO, :PDT_EMISSAO, :PDT_ENTRADA, :PSACADO, :PCODCLIENTE, "
                  ":PCGCCPF, :PTELEFONE, :PCODMOEDA, :PVLRCHEQUE, :PHISTORICO, :PUSUARIO, :PTIPOSERVICOCDL, "
                  ":PPROTOCOLOCDL, :PNUMAUTORIZACAO, :PNUMDOCORIG, :PLANCADO, '9999', '999', '9999', '999')");
        for (int i = 0; i < n; ++i) {
            const TCheque& c = *cheques->GetItem(i);
            std::string cgc = plat::ReplaceAll(plat::ReplaceAll(c.CgcCpf.substr(0, 14), ".", ""), "/", "");
            q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
            q->ParamByName("PCODBANCO").AsString(c.Codbanco);
            // Branch, account and cheque number are each stored with their check digit joined at
            // the end, without a separator.
            q->ParamByName("PCODAGEN").AsString(c.Codagencia + c.Digagen);
            q->ParamByName("PCONTA").AsString(c.Conta + c.Digconta);
            q->ParamByName("PNUMCHEQUE").AsString(c.Numcheque + c.Digcheque);
            q->ParamByName("PNOMEBANCO").AsString(c.Nomebanco);
            q->ParamByName("PDT_EMISSAO").AsDate(plat::StrToDate(c.GetDt_emissao()));
            q->ParamByName("PDT_ENTRADA").AsDate(plat::StrToDate(c.GetDt_entrada()));
            // Cut to 45 characters; a shorter name passes unchanged. The client code below comes
            // from the closing, not from the cheque, so the drawer may be someone else.
            q->ParamByName("PSACADO").AsString(c.Sacado.substr(0, 45));
            q->ParamByName("PCODCLIENTE").AsString(CodCliente(e));
            q->ParamByName("PCGCCPF").AsString(cgc);
            q->ParamByName("PTELEFONE").AsString(c.Telefone);
            q->ParamByName("PCODMOEDA").AsString("01");
            q->ParamByName("PVLRCHEQUE").AsFloat(c.Valor);
            q->ParamByName("PHISTORICO").AsString(historico);
            q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
            q->ParamByName("PTIPOSERVICOCDL").AsString(c.TipoServicoCDL);
            q->ParamByName("PPROTOCOLOCDL").AsString(c.ProtocoloCDL);
            q->ParamByName("PNUMAUTORIZACAO").AsString(c.NumAutorizacao);
            q->ParamByName("PNUMDOCORIG").AsString(OrigemVenda(p));
            // The cheque's own flag is kept just when an order was imported and the flag is not
            // blank. In the other cases the row starts with "N".
            q->ParamByName("PLANCADO").AsString(TemPedido(e) && !plat::Trim(c.Lancado).empty() ? c.Lancado : "N");
            q->ExecSQL();
            // Adds to a member that is not reset here, after the row has been written. With a
            // 100.00 cheque of type "A VISTA" and another of 50.00 of a different type, "T" adds
            // 150.00, "S" adds 100.00 and other settings add nothing.
            if (p.GerarCXAPre == "T" || (p.GerarCXAPre == "S" && c.Tipo == "A VISTA")) TotalChequesCaixa += c.Valor;
        }
    } catch (const std::exception& ex) {
        throw ErroSuporte("Ocorreu um erro durante gravação da PreTerc:", ex);
    }
}

// ---- Cards -----------------------------------------------------------------------------------

void TDmFireBird::GeraReceberCartoes(bool Liquidacao) {
    // Same course as the agreements: one branch for operations without receivables, otherwise
    // documents and movements per card and then the CONVENCEFAT links. Differences are the
    // document codes, the link type "S" and a cash movement posted per card instead of one for the
    // whole closing.
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    try {
        TColCartoes* cartoes = e.Cartoes.get();
        const int n = cartoes ? cartoes->Count() : 0;
        TControlePDV* controle = ControlePDV();
        const int ordem = Liquidacao ? e.GetOrdemLiqReceber() : 0;
        // Gives the type and number under which the cards are linked: "VC" with the settlement
        // order or "56" with the sale document. For an NFC-e the number lookup runs before the
        // document number is read from the control object, and that order must be kept.
        auto tipoCodigo = [&](std::string& tipo, std::string& codigo) -> bool {
            if (Liquidacao) {
                tipo = "VC";
                codigo = plat::IntToStr(ordem);
                return true;
            }
            tipo = "56";
            if (UsaNFCe(p)) {
                BuscaNumeroNFCe(DispositivoFiscal());
            }
            codigo = controle ? controle->getNumeroDocumentoVenda() : std::string();
            return true;
        };
        if (!e.TipoOperacao || !e.TipoOperacao->GeraRec) {
            if (p.UsaConciliacaoCartao && TemPedido(e) && EncerraOsDoDav(false))
                for (int k = 0; k < n; ++k) GravaConciliacaoConvenio(e.Pedido.get(), cartoes->GetItem(k));
            for (int k = 0; k < n; ++k) {
                // The settings do not change inside the loop, so this either leaves before the
                // first card or lets all of them through: without an electronic note no link is
                // written on this path.
                if (!UsaNFCe(p) && !p.UsaNFSe) break;
                TCartao& c = *cartoes->GetItem(k);
                std::string tipo, codigo;
                if (Liquidacao) {
                    tipo = "VC";
                    codigo = plat::IntToStr(ordem);
                } else if (UsaNFCe(p)) {
                    // When the NFC-e number cannot be obtained this card gets no link, and the
                    // loop goes on to the next one without raising an error.
                    if (!BuscaNumeroNFCe(DispositivoFiscal())) continue;
                    tipo = "56";
                    codigo = controle ? controle->getNumeroDocumentoVenda() : std::string();
                } else {
                    tipo = "56";
                    codigo = controle ? controle->getNumeroDocumentoVenda() : std::string();
                }
                // The card's position takes the place of the enrolment, so two payments with the
                // same card code on one document still differ in MATRICULA: "0" and "1".
                GravaConvEnceFat(consultas::CodEmpresaPdv(p), tipo, codigo, c.Codigo, plat::IntToStr(k), "", c.Valor,
                                 c.CodAutorizacao, c.IdPagamento, 0, c.ChaveRequisicao);
            }
            return;
        }

        const plat::TDateTime dataFiscal = DataFiscal();
        std::unique_ptr<plat::db::Query> doc, mov;
        CriaQuery(doc);
        CriaQuery(mov);
        doc->SetSQL(SqlInsereDocuRec);
        mov->SetSQL(SqlInsereMoviRec);
        const std::string origem = Liquidacao ? OrigemLiquidacao(ordem) : OrigemVenda(p);
        for (int k = 0; k < n; ++k) {
            TCartao& c = *cartoes->GetItem(k);
            std::string prefixo;
            // The prefix keeps cards of one closing apart. In a settlement it holds the order and
            // the card's position from 1, so the second card has "TF2-" after the order. For an
            // electronic note the position is joined to the base, and otherwise the base already
            // in the card is used. DocumentoBase is changed in the card itself.
            if (Liquidacao) {
                c.DocumentoBase = plat::IntToStr(ordem);
                prefixo = "V" + StrZero(c.DocumentoBase, 8) + "TF" + plat::IntToStr(k + 1) + "-";
            } else {
                if (UsaNFCe(p) || p.UsaNFSe) c.DocumentoBase = NotaDispositivo(p).Documento + plat::IntToStr(k + 1);
                prefixo = ComBarra(c.DocumentoBase, p.CodEmpresa, p.EmpresaReceber) + "TEF-";
            }
            std::string conta;
            ContaCaixaInformada(c.ContaCxa, conta);
            std::string docto = c.DoctoAutorizacao;
            // For the network tested here the alternative authorization document is preferred,
            // provided it is not blank. The name is trimmed and upper-cased first, and the text
            // may stand anywhere in it.
            if (plat::Pos("REDECARD", plat::UpperCase(plat::Trim(c.NomeRede))) > 0 &&
                !plat::Trim(c.DoctoAutorizacaoAlternativo).empty())
                docto = c.DoctoAutorizacaoAlternativo;
            // Declared inside the card loop so that the total starts from zero for each card,
            // since each posts its own cash movement.
            double liquidado = 0;
            bool ultimaLiquidada = false;
            TColParcelas* parcelas = c.Parcelas.get();
            const int total = parcelas ? parcelas->Count() : 0;
            for (int i = 1; i <= total; ++i) {
                const TParc& parcela = *parcelas->GetItem(i - 1);
                // The letter derived from the instalment number completes the code. It depends on
                // the position i, so an instalment skipped below does not shift the letters of
                // those after it.
                const std::string codigo = prefixo + recebiveis::Funcoes().LetraColuna(i);
                const bool liquida = LiquidaAgora(p, parcela.Vencimento, dataFiscal);
                ultimaLiquidada = liquida;
                if (liquida) {
                    // Counted before the skip, so the cash movement includes instalments that
                    // setting "2" leaves without document.
                    liquidado += parcela.ValorParc;
                    if (p.LiquidarDocAVistaRec == "2") continue;
                }
                TDocuRecLinha d = LancaParcela(*mov, p, e, c, parcela, codigo, liquida, conta, NumOrdAtual, origem,
                                               dataFiscal);
                // The movements are already written; these fields complete the document row. docto
                // is used instead of the card's own field so that the alternative number chosen
                // above reaches the table.
                d.TipoVinculo = "S";
                d.DoctoAutorizacao = docto;
                TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Receber Convenio CodAutorizacao: " + c.CodAutorizacao +
                                                           "DoctoAutorizacao: " + docto);
                InsereDocuRec(*doc, d, dataFiscal);
                TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Gravando Docurec - Empresa:" + d.CodEmpresa + " TipoDocto:" +
                                                           d.TipoDocto + " CodPedido:" + codigo + " NumDocOrig:" +
                                                           origem + " CodConvenio:" + c.Codigo + " CodAutorizacao:" +
                                                           c.CodAutorizacao + " DoctoAutorizacao:" + docto);
            }
            if (ultimaLiquidada) {
                // A wallet id that reads as a number above zero selects the wallet's name. A blank
                // or non-numeric id falls back to 0 and gives "Cartão". In a settlement the text
                // becomes, for example, "Liquidação com Cartão".
                std::string descricao = plat::StrToIntDef(plat::Trim(c.IdCarteiraDigital), 0) > 0
                                            ? c.NomeCarteiraDigital
                                            : std::string("Cartão");
                if (Liquidacao) descricao = "Liquidação com " + descricao;
                GravaMovimentoCaixaPagamento(c.ContaCxa, descricao, liquidado);
            }
        }
        // As with agreements, the links are written just when sales are not grouped, and after all
        // the receivables of all the cards.
        if (p.AgruparVendas == "N")
            for (int k = 0; k < n; ++k) {
                TCartao& c = *cartoes->GetItem(k);
                std::string tipo, codigo;
                tipoCodigo(tipo, codigo);
                GravaConvEnceFat(consultas::CodEmpresaPdv(p), tipo, codigo, c.Codigo, plat::IntToStr(k), "", c.Valor,
                                 c.CodAutorizacao, c.IdPagamento, 0, c.ChaveRequisicao);
            }
    } catch (const std::exception& ex) {
        // Errors raised further down may already carry their own text, such as the one from
        // GravaConvEnceFat; this one is put in front and the original message is kept after it.
        throw plat::Exception(std::string("Ocorreu um erro ao gravar o receber do cartão: \r") + ex.what());
    }
}

// ---- Checks the closing asks -----------------------------------------------------------------

bool TDmFireBird::ReceberConfereValor(const std::string& CodEmpresa, const std::string& NumDocOrig, double Valor) {
    // Sums the document values stored under one origin, open and settled alike, and compares them
    // with Valor. Instalments skipped under setting "2" have no row here: with 40.00 of a 100.00
    // sale skipped, the sum is 60.00 and the answer for 100.00 is false.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT SUM(VALORDOCTO) AS TOTAL FROM DOCUREC WHERE CODEMPRESA = :PCODEMPRESA AND "
              "NUMDOCORIG = :PNUMDOCORIG");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PNUMDOCORIG").AsString(NumDocOrig);
    q->Open();
    const double total = consultas::Numero(*q, "TOTAL");
    // Amounts are floating point, so equality is taken as a difference below half a cent. A sum
    // such as 0.1 + 0.2 matches 0.30, while 99.99 against 100.00 does not.
    return std::fabs(total - Valor) < 0.005;
}

namespace {
// The service order behind an imported order: its id, or -1.
int OrdemServicoPedido(TDmFireBird& dm, const TPedido& pedido) {
    // The link runs from the service order through its closing record to PEDIDOC, and the client
    // and company must match as well as type and code. Callers treat a negative result as no
    // service order.
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 OS_OSCABECALHO.IDOS_OSCABECALHO FROM OS_OSCABECALHO INNER JOIN OS_OSENCERRAMENTO ON "
              "OS_OSENCERRAMENTO.IDOS_OSCABECALHO = OS_OSCABECALHO.IDOS_OSCABECALHO INNER JOIN PEDIDOC ON "
              "PEDIDOC.CODEMPRESA = OS_OSENCERRAMENTO.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = "
              "OS_OSENCERRAMENTO.TIPOPEDIDO AND PEDIDOC.CODPEDIDO = OS_OSENCERRAMENTO.CODPEDIDO WHERE "
              "PEDIDOC.TIPOPEDIDO = :PTIPOPEDIDO AND PEDIDOC.CODPEDIDO = :PCODPEDIDO AND PEDIDOC.CODCLIENTE = "
              ":PCODCLIENTE AND PEDIDOC.CODEMPRESA = :PCODEMPRESA");
    q->ParamByName("PTIPOPEDIDO").AsString(pedido.TipoPedido);
    q->ParamByName("PCODPEDIDO").AsString(pedido.CodPedido);
    q->ParamByName("PCODCLIENTE").AsString(pedido.CodCliente);
    q->ParamByName("PCODEMPRESA").AsString(pedido.CodEmpresa);
    q->Open();
    return q->Eof() ? -1 : consultas::Inteiro(*q, "IDOS_OSCABECALHO");
}
} // namespace

bool TDmFireBird::EncerraOsDoDav(bool Obrigatorio) {
    (void)Obrigatorio;
    // Closes nothing: it finds an operation code and answers whether that operation generates
    // receivables. The code comes from the imported order's service order, else from the default
    // in PARAFAT, and GERAREC must be "S" in CDOPERC for a true answer.
    try {
        // Read directly from the device instead of through EncerramentoCaixa, because the absence
        // of a closing is no error here; it just leads to the default operation.
        TEncerramento* e = DispositivoFiscal().Encerramento;
        std::string operacao;
        if (e && TemPedido(*e)) {
            const int os = OrdemServicoPedido(*this, *e->Pedido);
            if (os >= 0) {
                std::unique_ptr<plat::db::Query> q;
                CriaQuery(q);
                q->SetSQL("SELECT CODOPER FROM OS_OSCABECALHO WHERE IDOS_OSCABECALHO = :PID");
                q->ParamByName("PID").AsInteger(os);
                q->Open();
                operacao = consultas::Texto(*q, "CODOPER");
            }
        }
        // Reached with an empty code when there is no closing, no imported order, no service
        // order, or a service order without an operation.
        if (operacao.empty()) {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("SELECT FIRST 1 TPOPPAD FROM PARAFAT");
            q->Open();
            operacao = consultas::Texto(*q, "TPOPPAD");
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT GERAREC FROM CDOPERC WHERE CODOPER = :PCODOPER");
        q->ParamByName("PCODOPER").AsString(operacao);
        q->Open();
        return consultas::Texto(*q, "GERAREC") == "S";
    } catch (const std::exception&) {
        // Unlike the writers, a failure here is not raised: the answer is false and the callers
        // above leave out the reconciliation while the closing goes on.
        return false;
    }
}

// Copies a payment's authorization to the receivables of the service order behind the imported
// order. It answers false, without touching the database rows, when either pointer is null or no
// service order is found. True means the update ran, not that a row matched.
bool TDmFireBird::GravaConciliacaoConvenio(TPedido* Pedido, TConvenio* Pagamento) {
    if (!Pedido || !Pagamento) return false;
    try {
        const int os = OrdemServicoPedido(*this, *Pedido);
        if (os < 0) return false;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE DOCUREC SET CODAUTORIZACAO = :PCODAUTORIZACAO, DOCTOAUTORIZACAO = :PDOCTOAUTORIZACAO WHERE "
                  "CODEMPRESA = :PCODEMPRESA AND NUMDOCORIG = :PNUMDOCORIG AND CODCLIENTE = :PCODCLIENTE");
        q->ParamByName("PCODAUTORIZACAO").AsString(Pagamento->CodAutorizacao);
        q->ParamByName("PDOCTOAUTORIZACAO").AsString(Pagamento->DoctoAutorizacao);
        q->ParamByName("PCODEMPRESA").AsString(Pedido->CodEmpresa);
        // The receivables are looked up by an origin made of "OS" and the service order id passed
        // through StrZero with 8. This must stay equal to the origin stored on those rows, or the
        // update finds none.
        q->ParamByName("PNUMDOCORIG").AsString("OS" + StrZero(plat::IntToStr(os), 8));
        // The client is the payment's and not the order's, in line with LancaParcela, which also
        // stores the payment's client on card and agreement documents.
        q->ParamByName("PCODCLIENTE").AsString(Pagamento->CodCliente);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao atualizar documento a receber de conciliação de cartão: \r") +
                              e.what());
    }
}
