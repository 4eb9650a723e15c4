// Cash movements (MOVIMEN): the one writer of the till's cash and the routines of a closing, a
// liquidation and a cash closing that decide whether a movement is due, its account, document,
// history and sign. Each movement reserves a new order number first (NumOrdAtual), which the
// receivable rows written after it take.
#include <memory>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/recebiveis_comum.h"

using namespace recebiveis;

namespace {

// A closing that is missing, or that has no operation type yet, counts as not integrated with the
// till, so callers can pass the pointer unchecked.
bool IntegraCaixa(const TEncerramento* e) { return e && e->TipoOperacao && e->TipoOperacao->IntCxa; }

// History and document of a sale movement by the device in use.
struct TTextoVenda {
    std::string Nfce, Nfse, Cupom;
};
// NFC-e wins when both electronic documents are enabled, and the coupon text is used when neither
// is. Nothing is inserted between the parts, so each prefix must bring its own trailing space:
// "Ref. a NFC-e " with series "1" and number "000123" gives "Ref. a NFC-e 1000123".
std::string HistoricoVenda(const TParamsEcf& p, const TTextoVenda& t) {
    if (UsaNFCe(p) || p.UsaNFSe) {
        const TNota n = NotaDispositivo(p);
        return (UsaNFCe(p) ? t.Nfce : t.Nfse) + n.Serie + n.Numero;
    }
    return t.Cupom + PdvIni(p) + NumeroCupom();
}

} // namespace

// Inserts one MOVIMEN row. The direction is carried by dc ("C" or "D"), and the callers here pass
// a positive value. An empty account returns false without touching the database, while a failure
// inside the try is raised again through ErroSuporte with its cause. The sale and liquidation
// routines pass tipoMovFechamento 0; the closing balances pass 1, 2 and 3.
bool TDmFireBird::GravaMovimentoCaixa(const std::string& historico, const std::string& numDocOrig,
                                      const std::string& contaCx, double valor, const std::string& dc,
                                      std::uint8_t tipoMovFechamento) {
    if (contaCx.empty()) return false;
    const TParamsEcf& p = params_;
    try {
        const std::string empresa = consultas::CodEmpresaPdv(p);
        std::string avulso = "N";
        // Only a credit whose history contains "Ref. ao Cupom" is checked against the receivables,
        // and it is marked "S" when ReceberConfereValor does not confirm the value. Among the
        // fixed texts here, only the coupon text of GravaMovimentoCaixaAVista matches, so
        // rewording it would switch this check off.
        if (dc == "C" && plat::Pos("Ref. ao Cupom", historico) > 0 && !ReceberConfereValor(empresa, numDocOrig, valor))
            avulso = "S";
        // In checkout mode the IDCAIXA column, its placeholder and its parameter are added
        // together; all three depend on this flag and must stay in step.
        const bool checkout = recebiveis::ModoCheckout(p);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string("INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DC, DT_MOVIMENTO, HISTORICO, NUMORD, VALORMOV, "
                              "NUMDOCORIG, LANCAVULSO, USUARIO, SIMULADO, CODTURNO, MOVFECHAMENTOECF, CODOPERADOR") +
                  (checkout ? ", IDCAIXA" : "") +
                  ") VALUES (:PCODEMPRESA, :PCONTACX, :PDC, :PDT_MOVIMENTO, :PHISTORICO, :PNUMORD, :PVALORMOV, "
                  ":PNUMDOCORIG, :PLANCAVULSO, :PUSUARIO, :PSIMULADO, :PCODTURNO, :PMOVFECHAMENTOECF, :PCODOPERADOR" +
                  (checkout ? ", :PIDCAIXA" : "") + ")");
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PCONTACX").AsString(contaCx);
        q->ParamByName("PDC").AsString(dc);
        q->ParamByName("PDT_MOVIMENTO").AsDate(DataFiscal());
        // Cut to 50 bytes only here, after the search above has seen the whole text.
        q->ParamByName("PHISTORICO").AsString(historico.substr(0, 50));
        q->ParamByName("PNUMORD").AsString(GeraNumOrd(12));
        q->ParamByName("PVALORMOV").AsFloat(valor);
        q->ParamByName("PNUMDOCORIG").AsString(numDocOrig);
        q->ParamByName("PLANCAVULSO").AsString(avulso);
        q->ParamByName("PUSUARIO").AsString(UsuarioOperador());
        q->ParamByName("PSIMULADO").AsString("N");
        q->ParamByName("PCODTURNO").AsString(BuscaCaixaAberto());
        q->ParamByName("PMOVFECHAMENTOECF").AsInteger(tipoMovFechamento);
        q->ParamByName("PCODOPERADOR").AsInteger(CodigoOperadorNumero());
        if (checkout) q->ParamByName("PIDCAIXA").AsInteger(p.CheckoutId);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw ErroSuporte("Ocorreu um erro durante gravação do movimento do Caixa: ", e);
    }
}

// The result can still be empty when no default account is configured, so callers test it again
// before writing.
void TDmFireBird::ContaCaixaInformada(const std::string& Conta, std::string& Resultado) const {
    Resultado = Conta.empty() ? params_.CtaCxaVdVista : Conta;
}

// Uses the given account only: an empty one means no movement, with no fallback to the configured
// account. The guards come before the reservation, so a refused movement spends no order number.
// Writing the test as !(Valor > 0) also refuses a NaN.
void TDmFireBird::GravaMovimentoCaixaAVista(const std::string& Conta, double Valor) {
    TEncerramento* e = DispositivoFiscal().Encerramento;
    if (!IntegraCaixa(e) || !(Valor > 0) || Conta.empty()) return;
    NumOrdAtual = GeraNumOrd(12);
    TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "A Vista: Gerando movimento de caixa: NumOrd. " + NumOrdAtual);
    GravaMovimentoCaixa(HistoricoVenda(params_, {"Ref. a NFC-e ", "Ref. a NFS-e ", "Ref. ao Cupom "}),
                        OrigemCaixaVenda(params_), Conta, Valor, "C", 0);
}

// Change given for a cheque leaves the till, hence the "D" with a positive value.
void TDmFireBird::GravaMovimentoCaixaTrocoCheque(const std::string& Conta, double Valor) {
    TEncerramento* e = DispositivoFiscal().Encerramento;
    if (!IntegraCaixa(e) || !(Valor > 0) || Conta.empty()) return;
    NumOrdAtual = GeraNumOrd(12);
    TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Troco Cheque: Gerando movimento de caixa: NumOrd. " + NumOrdAtual);
    GravaMovimentoCaixa(HistoricoVenda(params_, {"Ref. Troco Cheque da NFC-e ", "Ref. Troco Cheque da NFS-e ",
                                                 "Ref. Troco Cheque do Cupom "}),
                        OrigemCaixaVenda(params_), Conta, Valor, "D", 0);
}

// Unlike the cash sale, an empty account falls back to CtaCxaVdVista, and the movement is dropped
// only if that is empty too.
void TDmFireBird::GravaMovimentoCaixaConvenio(const std::string& Conta, double Valor) {
    TEncerramento* e = DispositivoFiscal().Encerramento;
    if (!IntegraCaixa(e) || !(Valor > 0)) return;
    std::string conta;
    ContaCaixaInformada(Conta, conta);
    if (conta.empty()) return;
    NumOrdAtual = GeraNumOrd(12);
    GravaMovimentoCaixa(HistoricoVenda(params_, {"Ref. Convenio da NFC-e ", "Ref. Convenio da NFS-e ",
                                                 "Ref. Convenio do Cupom "}),
                        OrigemCaixaVenda(params_), conta, Valor, "C", 0);
}

void TDmFireBird::GravaMovimentoCaixaPagamento(const std::string& Conta, const std::string& Descricao, double Valor) {
    TEncerramento* e = DispositivoFiscal().Encerramento;
    if (!IntegraCaixa(e) || !(Valor > 0)) return;
    // The number is reserved before the account is known, so it is spent even when nothing follows.
    NumOrdAtual = GeraNumOrd(12);
    std::string conta;
    ContaCaixaInformada(Conta, conta);
    if (conta.empty()) return;
    // The description chooses the document. One containing "Liquidação" refers to the settled
    // receivables through the closing's liquidation order; any other refers to the sale by the
    // device in use. The match is on the exact accented text, so callers' descriptions must keep
    // that spelling.
    if (plat::Pos("Liquidação", Descricao) > 0) {
        const std::string documento = OrigemLiquidacao(e->GetOrdemLiqReceber());
        GravaMovimentoCaixa("Ref. " + Descricao + " Nº: " + documento, documento, conta, Valor, "C", 0);
        return;
    }
    GravaMovimentoCaixa(HistoricoVenda(params_, {"Ref. " + Descricao + " da NFC-e  ", "Ref. " + Descricao + " da NFS-e  ",
                                                 "Ref. " + Descricao + " do Cupom "}),
                        OrigemCaixaVenda(params_), conta, Valor, "C", 0);
}

// Does not depend on the operation type's till integration; instead it is skipped when
// UsaFechamentoCaixaporEcf is 1. The fixed part of the history takes 26 of the 50 bytes stored,
// which leaves 24 for the customer's code, dash and name. Without a customer, a lone "-" stands in
// their place.
void TDmFireBird::GravaMovimentoCaixaLiquidacao(const std::string& Conta, double Valor) {
    if (Conta.empty() || !(Valor > 0) || params_.UsaFechamentoCaixaporEcf == 1) return;
    TEncerramento& e = EncerramentoCaixa();
    NumOrdAtual = GeraNumOrd(12);
    TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Liquidação: Gerando movimento de caixa: NumOrd. " + NumOrdAtual);
    const std::string cliente = e.Cliente ? e.Cliente->CodCliente + "-" + e.Cliente->Nome : std::string("-");
    GravaMovimentoCaixa("Recebimento ECF - Cliente " + cliente, OrigemLiquidacao(e.GetOrdemLiqReceber()), Conta, Valor,
                        "C", 0);
}

// ---- Balances of a cash closing --------------------------------------------------------------

void TDmFireBird::GravaSaldoFechamentoCaixa(const std::string& Conta, const std::string& Operador, double Valor) {
    if (!(Valor > 0) || Conta.empty()) return;
    NumOrdAtual = GeraNumOrd(12);
    // The fixed text is 34 bytes long, so 16 bytes of the operator fill the 50-byte history
    // exactly.
    GravaMovimentoCaixa("Saldo Final Fechamento Caixa, Op. " + Operador.substr(0, 16), "", Conta, Valor, "C", 1);
}

void TDmFireBird::GravaSaldoChequeAVista(const std::string& Conta, double Valor) {
    if (!(Valor > 0) || Conta.empty()) return;
    // This balance needs a configured cash-sale account and is turned off by "N". An empty
    // GerarCXAPre lets it through, unlike in GravaSaldoChequeAPrazo.
    if (params_.CtaCxaVdVista.empty() || plat::Trim(params_.GerarCXAPre) == "N") return;
    NumOrdAtual = GeraNumOrd(12);
    GravaMovimentoCaixa("Saldo Final do fechamento de Caixa Cheque A Vista", "", Conta, Valor, "C", 2);
}

void TDmFireBird::GravaSaldoChequeAPrazo(const std::string& Conta, double Valor) {
    if (!(Valor > 0) || Conta.empty()) return;
    const std::string gerar = plat::Trim(params_.GerarCXAPre);
    // Empty, "S" and "N" all mean no movement here; only some other value of GerarCXAPre records
    // the balance. With "S", therefore, the cash cheque balance can be written while this one is
    // not.
    if (gerar.empty() || gerar == "S" || gerar == "N") return;
    NumOrdAtual = GeraNumOrd(12);
    GravaMovimentoCaixa("Saldo Final do fechamento de Caixa Cheque A Prazo", "", Conta, Valor, "C", 3);
}
