/*
 * Checks the fields of a receivable's settlement and finds the open documents to settle. The Exit2
 * functions take a field's text, in several cases pad it with zeros in place, look it up and
 * answer with a TVeredito that accepts or carries the refusal. Bank, branch and account form a
 * chain, each lookup using the codes checked before it. The two searches build their rows through
 * Linha, so both show the same balance. Most queries on company data take the company from
 * Empresa.
 */
#include "backoffice/receivables/camposliquidacao.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "core/movimentos.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "backoffice/receivables/chavesliquidacao.h"
#include "backoffice/receivables/utilreceber.h"
#include "backoffice/customers/forpgto.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// The global company code wins; the session's branch is asked only while that code is empty. It is
// evaluated at each call, so a change of company affects the next query.
std::string Empresa() {
    return CodEmpresaLogada.empty() ? TSessao::get().getFilialLogada().Codempresa : CodEmpresaLogada;
}
using receberutil::Texto;
using receberutil::Real;
// A missing column or a null date gives an empty text instead of a formatted zero date.
std::string DataTexto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? plat::FormatDateTime("dd/mm/yyyy", f->AsDateTime()) : std::string();
}
bool Vazio(const std::string& s) { return plat::Trim(s).empty(); }

// Open means status 1, 3 or 5 with a paid amount different from the document's. A null amount
// makes the comparison unknown and drops the row. Each query that appends this text must also call
// Abertos, or its four parameters stay without values.
const char* const kAbertos =
    " AND (SITUACAO = :PSITUACAO1 OR SITUACAO = :PSITUACAO3 OR SITUACAO = :PSITUACAO5)"
    " AND ((VALORDOCTO - VALORPAGO) <> :PZERO)";
void Abertos(plat::db::Query& q) {
    q.ParamByName("PSITUACAO1").AsString("1");
    q.ParamByName("PSITUACAO3").AsString("3");
    q.ParamByName("PSITUACAO5").AsString("5");
    q.ParamByName("PZERO").AsFloat(0);
}

// Builds a row from the DOCUREC record on which the query stands, so the caller must have checked
// Eof. Observacao is left for the caller to fill.
TLinhaVencimento Linha(plat::db::Connection& conexao, plat::db::Query& q) {
    TLinhaVencimento l;
    l.TipoDocto = Texto(q, "TIPODOCTO");
    l.CodDocto = Texto(q, "CODDOCTO");
    l.Vencimento = DataTexto(q, "DT_VENCIMENTO");
    l.CodCliente = Texto(q, "CODCLIENTE");
    l.NossoNumero = Texto(q, "NOSSONUMERO");
    l.Emissao = DataTexto(q, "DT_EMISSAO");
    l.NumDocOrig = Texto(q, "NUMDOCORIG");
    const bool desconsidera = FDesconsideraDevolucao(conexao, Texto(q, "CODEMPRESA"), l.TipoDocto, l.CodCliente, l.CodDocto);
    const double r = desconsidera ? 0.0 : ArredondaValor(4, Real(q, "VALORDEVOL"));
    // Each amount is rounded to four places before the subtraction. A document of 100 with
    // discount 10, paid 30 and returns 5 leaves 55, or 60 when FDesconsideraDevolucao says that
    // returns do not count.
    l.Valor = ArredondaValor(4, Real(q, "VALORDOCTO")) - ArredondaValor(4, Real(q, "VALORDESC")) -
              ArredondaValor(4, Real(q, "VALORPAGO")) - r;
    // Without interest both totals are equal, so callers can show this field even when no interest
    // was asked for.
    l.ValorComJuros = l.Valor;
    return l;
}

}  // namespace

// Achou is set only when the operation exists, so callers must test it before using the other
// fields. The codes are trimmed because later comparisons with values such as "7" are exact.
TOperacaoLiquidacao TOperacaoLiquidacao::Le(plat::db::Connection& conexao, const std::string& codOper) {
    TOperacaoLiquidacao o;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT * FROM CDOPERC WHERE CODOPER = :O");
    q.ParamByName("O").AsString(codOper);
    q.Open();
    if (q.Eof()) return o;
    o.Achou = true;
    o.CodOper = Texto(q, "CODOPER");
    o.Descricao = Texto(q, "DESCRICAO");
    o.TpOperacao = plat::Trim(Texto(q, "TPOPERACAO"));
    o.IntBan = plat::Trim(Texto(q, "INTBAN"));
    o.IntCxa = plat::Trim(Texto(q, "INTCXA"));
    o.IntPreData = plat::Trim(Texto(q, "INTPREDATA"));
    o.CodBanco = plat::Trim(Texto(q, "CODBANCO"));
    o.CodAgen = plat::Trim(Texto(q, "CODAGEN"));
    o.Conta = plat::Trim(Texto(q, "CONTA"));
    return o;
}

// "2" and "3" share the first flag and swap the other two. Any other value, the empty one
// included, gives the last combination.
TEstadoCaixa EstadoIntegracao(const std::string& valor) {
    if (valor == "2") return {true, true, false};
    if (valor == "3") return {true, false, true};
    return {false, false, true};
}

// Accepts only an existing operation of type "7". The caller's text is padded before the lookup,
// "7" becoming "007", and stays padded even if the code is then refused.
TVeredito CodOperExit2(plat::db::Connection& conexao, std::string& codOper) {
    const char* const rodape = "\rVerifique o tipo de operação ou as permissões do usuário.";
    if (Vazio(codOper)) return TVeredito::Recusa(std::string("Tipo de operação não pode ficar em branco.") + rodape, false);
    codOper = StrZero(plat::Trim(codOper), 3);
    const TOperacaoLiquidacao o = TOperacaoLiquidacao::Le(conexao, codOper);
    if (!o.Achou) return TVeredito::Recusa(std::string("Tipo de operação não localizado ou inválido.") + rodape, false);
    if (o.TpOperacao != "7") return TVeredito::Recusa(std::string("Tipo de operação inválido.") + rodape, false);
    return TVeredito::Aceita();
}

// The code is padded to eight digits first, "12" becoming "00000012". Name, document and active
// mark are written only when the customer exists; on refusal they keep their former contents. The
// active mark is handed back without being judged here.
TVeredito CodClienteExit2(plat::db::Connection& conexao, std::string& codCliente, std::string& nome,
                          std::string& cgcCpf, std::string& ativo) {
    codCliente = StrZero(plat::Trim(codCliente), 8);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODCLIENTE, NOME, CGCCPF, ATIVO FROM CLIENTE WHERE CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    if (q.Eof()) return TVeredito::Recusa("Cliente não encontrado.");
    nome = Texto(q, "NOME");
    cgcCpf = Texto(q, "CGCCPF");
    ativo = Texto(q, "ATIVO");
    return TVeredito::Aceita();
}

// The code is compared as received, without trimming or padding.
TVeredito TipoDoctoExit2(plat::db::Connection& conexao, const std::string& tipoDocto) {
    if (Vazio(tipoDocto)) return TVeredito::Recusa("Tipo de documento não pode ficar em branco.", false);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) FROM TIPODOC WHERE TIPODOCTO = :T");
    q.ParamByName("T").AsString(tipoDocto);
    q.Open();
    // COUNT returns a row even when nothing matches, so the field can be read without testing Eof.
    if (q.Fields(0).AsInteger() == 0) return TVeredito::Recusa("Tipo de documento não encontrado.");
    return TVeredito::Aceita();
}

// Settled and cancelled documents are refused for any order number. The compatibility setting
// matters only for order 2, and only after the status has passed.
TVeredito SituacaoDocumento(const std::string& situacao, int ordem) {
    if (situacao == "2") return TVeredito::Recusa("Documento já liquidado.");
    if (situacao == "4") return TVeredito::Recusa("Este documento está cancelado e não pode ser liquidado.");
    if (ordem == 2 && CompatibilidadeMovimentos == "1") return TVeredito::Recusa("Movimentos incompatíveis.", false);
    return TVeredito::Aceita();
}

// Counts open documents, with each empty argument leaving its filter out. The company argument is
// only a switch: any text in it restricts the count to Empresa(), whatever the text says.
int FVerificaCountDocuRec(plat::db::Connection& conexao, const std::string& empresa, const std::string& codCliente,
                          const std::string& tipoDocto, const std::string& codDocto, const std::string& nossoNumero) {
    // The condition that is always true lets each optional filter start with AND.
    std::string sql = "SELECT COUNT(CODDOCTO) AS QTDDOCTO FROM DOCUREC WHERE 1 = 1";
    if (!empresa.empty()) sql += " AND CODEMPRESA = :PCODEMPRESA";
    if (!codCliente.empty()) sql += " AND CODCLIENTE = :PCODCLIENTE";
    if (!tipoDocto.empty()) sql += " AND TIPODOCTO = :PTIPODOCTO";
    if (!codDocto.empty()) sql += " AND CODDOCTO = :PCODDOCTO";
    if (!nossoNumero.empty()) sql += " AND NOSSONUMERO = :PNOSSONUMERO";
    plat::db::Query q(conexao);
    q.SetSQL(sql + kAbertos);
    // These tests must mirror the ones that built the text, so that each placeholder present gets
    // its value.
    if (!empresa.empty()) q.ParamByName("PCODEMPRESA").AsString(Empresa());
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!tipoDocto.empty()) q.ParamByName("PTIPODOCTO").AsString(tipoDocto);
    if (!codDocto.empty()) q.ParamByName("PCODDOCTO").AsString(codDocto);
    if (!nossoNumero.empty()) q.ParamByName("PNOSSONUMERO").AsString(nossoNumero);
    Abertos(q);
    q.Open();
    const int n = q.Fields(0).AsInteger();
    return n > 0 ? n : 0;
}

// Tells whether the settlement may go on when the customer has open documents due earlier. Mode 1
// lets the user decide, mode 2 refuses and mode 3 depends on the supervisor's password. Unlike the
// count above, the company argument is used here as the real code.
bool FValidaDocAnterior(plat::db::Connection& conexao, int modo, const std::string& empresa,
                        const std::string& cliente, const std::string& dtVencimento,
                        const std::function<bool()>& senhaSupervisor) {
    TDateTime venc;
    // Mode 0, a missing customer or an unreadable due date skips the check and lets the settlement
    // go on.
    if (modo == 0 || cliente.empty() || !plat::TryStrToDate(plat::Trim(dtVencimento), venc)) return true;
    plat::db::Query q(conexao);
    // The comparison is strict, so another document due on the same day does not count as earlier.
    q.SetSQL(std::string("SELECT COUNT(*) FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND DT_VENCIMENTO < :V") +
             kAbertos);
    q.ParamByName("E").AsString(empresa);
    q.ParamByName("C").AsString(cliente);
    q.ParamByName("V").AsDate(venc);
    Abertos(q);
    q.Open();
    if (q.Fields(0).AsInteger() == 0) return true;
    using plat::MsgButton;
    switch (modo) {
    case 1:
        return plat::ShowMessage(plat::MsgKind::Confirmation,
                                 "Atenção. Para o cliente selecionado foi identificado uma ou mais contas a receber\rcom "
                                 "data de vencimento anterior ao título indicado neste momento. \rCertifique-se de ter "
                                 "selecionado o título correto para liquidação.",
                                 {}, {MsgButton::OK, MsgButton::Cancel}) == MsgButton::OK;
    case 2:
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Atenção. Para o cliente selecionado foi encontrado contas a receber com data de \rvencimento "
                          "anterior ao título indicado neste momento.\rSelecione e efetue a liquidação dos títulos com "
                          "vencimento anterior a este.");
        return false;
    case 3:
        plat::ShowMessage(plat::MsgKind::Information,
                          "Atenção. Para o cliente selecionado foi encontrado contas a receber com data de \rvencimento "
                          "anterior ao título indicado neste momento. \rPara liberação desta liquidação será "
                          "solicitada a informação de senha.");
        // With no password function supplied the answer is a refusal; testing it first also avoids
        // calling an empty std::function, which would throw.
        return senhaSupervisor && senhaSupervisor();
    default:
        return true;
    }
}

// Only the prefix "55" leads to a query, and the same value is the order type searched. Any other
// prefix, or an order not found, gives an empty text.
std::string FObservacaoPedido(plat::db::Connection& conexao, const std::string& codPedido, const std::string& prefixo) {
    if (prefixo != "55") return {};
    plat::db::Query q(conexao);
    q.SetSQL("SELECT OBSERVACAO1 FROM PEDIDOC WHERE CODPEDIDO = :P AND CODEMPRESA = :E AND TIPOPEDIDO = :T");
    q.ParamByName("P").AsString(codPedido);
    q.ParamByName("E").AsString(Empresa());
    q.ParamByName("T").AsString("55");
    q.Open();
    return q.Eof() ? std::string() : Texto(q, "OBSERVACAO1");
}

// Lists the open documents of the current company that match the filters given, by due date. Its
// filters must stay the same as those of FVerificaCountDocuRec, which decides beforehand whether
// there is anything to list.
std::vector<TLinhaVencimento> PProcessaDados(plat::db::Connection& conexao, const std::string& codCliente,
                                             const std::string& tipoDocto, const std::string& codDocto,
                                             const std::string& nossoNumero, bool comJuros,
                                             const std::string& dtPagto, const std::string& usarDtMov) {
    std::vector<TLinhaVencimento> linhas;
    // The "S" merely switches the company filter on.
    if (FVerificaCountDocuRec(conexao, "S", codCliente, tipoDocto, codDocto, nossoNumero) < 1) return linhas;
    std::string sql = "SELECT * FROM DOCUREC WHERE CODEMPRESA = :E";
    if (!codCliente.empty()) sql += " AND CODCLIENTE = :C";
    if (!tipoDocto.empty()) sql += " AND TIPODOCTO = :T";
    if (!codDocto.empty()) sql += " AND CODDOCTO = :D";
    if (!nossoNumero.empty()) sql += " AND NOSSONUMERO = :N";
    plat::db::Query q(conexao);
    q.SetSQL(sql + kAbertos + " ORDER BY DT_VENCIMENTO");
    q.ParamByName("E").AsString(Empresa());
    if (!codCliente.empty()) q.ParamByName("C").AsString(codCliente);
    if (!tipoDocto.empty()) q.ParamByName("T").AsString(tipoDocto);
    if (!codDocto.empty()) q.ParamByName("D").AsString(codDocto);
    if (!nossoNumero.empty()) q.ParamByName("N").AsString(nossoNumero);
    Abertos(q);
    q.Open();
    // Created once before the loop and passed by pointer to each interest calculation, so all rows
    // share the same holidays object.
    TFeriados feriados(conexao);
    for (; !q.Eof(); q.Next()) {
        TLinhaVencimento l = Linha(conexao, q);
        const std::string numDocOrig = l.NumDocOrig;
        // The original number holds the order type in its first two characters and the order code
        // in its last eight. "5500012345" gives type "55" and code "00012345"; a text of eight
        // characters or fewer is used whole as the code.
        const std::string fim = numDocOrig.size() > 8 ? numDocOrig.substr(numDocOrig.size() - 8) : numDocOrig;
        l.Observacao = FObservacaoPedido(conexao, fim, plat::Copy(numDocOrig, 1, 2));
        // The order's note takes precedence; the document's own note is used only when the order
        // gives none or a blank one.
        if (Vazio(l.Observacao)) l.Observacao = Texto(q, "OBSERVACAO");
        if (comJuros) {
            // The interest calculation needs the full document, so it is read again by its key:
            // company, customer, type and number.
            const TDocumentoLiquidacao doc =
                TDocumentoLiquidacao::Le(conexao, Texto(q, "CODEMPRESA"), l.CodCliente, l.TipoDocto, l.CodDocto);
            // Interest is added to the open balance and not to the original amount: a balance of
            // 55 with interest of 2 shows 57.
            l.ValorComJuros = l.Valor + FCalculaJurosDocumento(conexao, doc, dtPagto, usarDtMov, &feriados);
        }
        linhas.push_back(std::move(l));
    }
    return linhas;
}

// Twenty characters are taken as the complete number and matched exactly. Nineteen leave only the
// ending open, and any other length matches anywhere in the number, so an empty text gives "%%"
// and matches every number that is not null.
std::string PadraoNossoNumero(const std::string& texto) {
    if (texto.size() == 20) return texto;
    if (texto.size() == 19) return texto + "%";
    return "%" + texto + "%";
}

// Wider than PProcessaDados: it has no company filter and no balance condition, so a document with
// a zero balance and status 1 is still listed. The rows carry no interest and no note, and come in
// no set order.
std::vector<TLinhaVencimento> FPesquisaNossoNumero(plat::db::Connection& conexao, const std::string& texto) {
    std::vector<TLinhaVencimento> linhas;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT * FROM DOCUREC WHERE NOSSONUMERO LIKE :PNNUMERO AND (SITUACAO = :PSITUACAO1 OR"
             " SITUACAO = :PSITUACAO3 OR SITUACAO = :PSITUACAO5)");
    q.ParamByName("PNNUMERO").AsString(PadraoNossoNumero(texto));
    // Abertos cannot be used for these values, since it also fills PZERO, which this query does
    // not have.
    q.ParamByName("PSITUACAO1").AsString("1");
    q.ParamByName("PSITUACAO3").AsString("3");
    q.ParamByName("PSITUACAO5").AsString("5");
    q.Open();
    for (; !q.Eof(); q.Next()) linhas.push_back(Linha(conexao, q));
    return linhas;
}

// A blank bank is refused only when the operation requires one. Otherwise the code is padded to
// four digits, "1" becoming "0001", and must exist.
TVeredito CodBancoExit2(plat::db::Connection& conexao, std::string& codBanco, bool obrigatorio) {
    if (Vazio(codBanco)) {
        if (obrigatorio)
            return TVeredito::Recusa("Este tipo de operação obriga a integração bancária.\rBanco não pode ficar em branco.",
                                     false);
        return TVeredito::Aceita();
    }
    codBanco = StrZero(plat::Trim(codBanco), 4);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) FROM BANCOS WHERE CODBANCO = :B");
    q.ParamByName("B").AsString(codBanco);
    q.Open();
    if (q.Fields(0).AsInteger() == 0) return TVeredito::Recusa("Banco inválido.");
    return TVeredito::Aceita();
}

TVeredito CodAgenExit2(plat::db::Connection& conexao, const std::string& codBanco, std::string& codAgen,
                       bool obrigatorio) {
    // A branch without a bank is refused first, even when the branch is optional, because the
    // lookup needs both codes.
    if (!Vazio(codAgen) && Vazio(codBanco))
        return TVeredito::Recusa(
            "A agência só poderá ser escolhida caso seja escolhido anteriormente\rum banco válido.");
    if (Vazio(codAgen)) {
        if (obrigatorio)
            return TVeredito::Recusa(
                "Este tipo de operação obriga a integração bancária.\rAgência não pode ficar em branco.", false);
        return TVeredito::Aceita();
    }
    // Only the branch is padded here. The bank code is compared as received, so CodBancoExit2
    // should have padded it already.
    codAgen = StrZero(plat::Trim(codAgen), 5);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) FROM AGENCIA WHERE CODBANCO = :B AND CODAGEN = :A");
    q.ParamByName("B").AsString(codBanco);
    q.ParamByName("A").AsString(codAgen);
    q.Open();
    if (q.Fields(0).AsInteger() == 0) return TVeredito::Recusa("Agência inválida.");
    return TVeredito::Aceita();
}

// Last link of the bank, branch and account chain. codEmpresaConta is written only when a filled
// account is accepted; a blank optional account is also accepted but leaves it as it was.
TVeredito ContaExit2(plat::db::Connection& conexao, const std::string& codBanco, const std::string& codAgen,
                     const std::string& conta, bool obrigatorio, std::string& codEmpresaConta) {
    if (!Vazio(conta) && Vazio(codAgen))
        return TVeredito::Recusa("A conta só poderá ser escolhida depois de informar uma agência válida.");
    if (Vazio(conta)) {
        if (obrigatorio)
            return TVeredito::Recusa("Este tipo de operação obriga a integração bancária.\rConta não pode ficar em branco.",
                                     false);
        return TVeredito::Aceita();
    }
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODEMPRESA FROM CONTAS WHERE CODBANCO = :B AND CODAGEN = :A AND CONTA = :C");
    q.ParamByName("B").AsString(codBanco);
    q.ParamByName("A").AsString(codAgen);
    q.ParamByName("C").AsString(conta);
    q.Open();
    if (q.Eof()) return TVeredito::Recusa("Conta inválida.");
    const std::string empresa = plat::Trim(Texto(q, "CODEMPRESA"));
    if (empresa.empty()) return TVeredito::Recusa("A empresa desta conta não foi inicializada.");
    // "ZZ" serves any company. The caller then receives "ZZ" as the account's company, not the
    // current one.
    if (empresa != "ZZ" && empresa != Empresa())
        return TVeredito::Recusa("A empresa desta conta é diferente da empresa atual.");
    codEmpresaConta = empresa;
    return TVeredito::Aceita();
}

// Both boxes ticked or both clear mean no filter. Otherwise the result is the ORIGDEST value that
// CodFormaExit2 compares.
std::string PFiltraForma(bool chkBancos, bool chkCaixa) {
    if (chkBancos == chkCaixa) return {};
    return chkBancos ? "B" : "C";
}

// Pads the code to two digits, then checks that the form exists, fits the origin filter and suits
// the bank integration, in that order.
TVeredito CodFormaExit2(plat::db::Connection& conexao, std::string& codForma, const std::string& origDest,
                        bool usaIntegracaoBancaria) {
    if (Vazio(codForma)) return TVeredito::Recusa("Forma de pagamento não pode ficar em branco.", false);
    codForma = StrZero(plat::Trim(codForma), 2);
    plat::db::Query q(conexao);
    // Only the column name, a constant, is joined into the text; the typed code goes in as a
    // parameter.
    q.SetSQL(std::string("SELECT ORIGDEST FROM FORPGTO WHERE ") + forpgto::Codigo + " = :F");
    q.ParamByName("F").AsString(codForma);
    q.Open();
    const std::string od = q.Eof() ? std::string() : plat::Trim(Texto(q, "ORIGDEST"));
    // An empty filter accepts forms of any origin.
    if (q.Eof() || (!origDest.empty() && od != origDest)) return TVeredito::Recusa("Forma de pagamento inválida.");
    // Bank integration demands "B" even when there is no filter. With the filter "C" no form can
    // pass, since it would need both values.
    if (usaIntegracaoBancaria && od != "B")
        return TVeredito::Recusa("Tipo de operação obriga a integração bancária.\rForma de pagamento incompatível.");
    return TVeredito::Aceita();
}

// Requires a document number and refuses one already used in the bank movements, unless the entry
// type of the payment form allows repeats. The search covers the current company and the given
// bank, branch and account.
TVeredito NumDocPgtoExit2(plat::db::Connection& conexao, std::string& numDoc, const std::string& codForma,
                          const std::string& codBanco, const std::string& codAgen, const std::string& conta) {
    numDoc = plat::Trim(numDoc);
    if (numDoc.empty())
        return TVeredito::Recusa(
            "Este tipo de operação obriga a integração bancária.\rNúmero do documento não pode ficar em branco.", false);
    plat::db::Query f(conexao);
    f.SetSQL(std::string("SELECT TIPOLANREC FROM FORPGTO WHERE ") + forpgto::Codigo + " = :F");
    f.ParamByName("F").AsString(codForma);
    f.Open();
    // Without the payment form there is no entry type to consult, so the number is accepted
    // without the duplicate search.
    if (f.Eof()) return TVeredito::Aceita();
    const std::string tipoLanc = Texto(f, "TIPOLANREC");
    std::string repetir;
    try {
        plat::db::Query t(conexao);
        t.SetSQL("SELECT * FROM TIPOLAN WHERE CODIGO = :PCODIGO");
        t.ParamByName("PCODIGO").AsString(tipoLanc);
        t.Open();
        if (t.Eof()) return TVeredito::Aceita();
        repetir = plat::Trim(Texto(t, "REPETIRNUMDOC"));
    } catch (const std::exception&) {
        // A failure to read the entry type has the same effect as a missing one: the number is
        // accepted and the settlement is not stopped.
        return TVeredito::Aceita();
    }
    // Only "S" permits repeats; a blank or any other value leads to the duplicate search.
    if (repetir == "S") return TVeredito::Aceita();
    plat::db::Query m(conexao);
    if (LocalizaMoviBan(m, Empresa(), codBanco, numDoc, tipoLanc, "", TDateTime(), conta, codAgen))
        return TVeredito::Recusa("Este número de documento já foi cadastrado.");
    return TVeredito::Aceita();
}

// Only the first parameter row is read, and an empty table counts as no.
bool FSolicitaContaCaixa(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 * FROM PARAREC");
    q.Open();
    return !q.Eof() && plat::Trim(Texto(q, "SOLICITACTACXALIQUIDA")) == "S";
}

TVeredito ContaCxaExit2(plat::db::Connection& conexao, const std::string& contaCxa, bool obrigatoria) {
    const std::string conta = plat::Trim(contaCxa);
    // An untouched input mask, or a text in which SomenteNumerosVirgula finds nothing, counts as
    // blank.
    if (conta.empty() || conta == "__.__.___" || SomenteNumerosVirgula(conta).empty()) {
        if (obrigatoria)
            return TVeredito::Recusa(
                "Este tipo de operação obriga a integração com caixa.\rConta caixa não pode ficar em branco.", false);
        return TVeredito::Aceita();
    }
    plat::db::Query q(conexao);
    q.SetSQL("SELECT DC FROM PCONTAS WHERE CONTACX = :C");
    // The table is searched without the mask's dots: "01.02.003" is looked up as "0102003".
    q.ParamByName("C").AsString(plat::OnlyDigits(conta));
    q.Open();
    if (q.Eof()) return TVeredito::Recusa("Conta caixa não cadastrada ou inválida.");
    if (plat::Trim(Texto(q, "DC")) == "D") return TVeredito::Recusa("Conta não pode ser de débito.");
    return TVeredito::Aceita();
}

TVeredito DtEntradaExit2(const std::string& dtEntrada, TDateTime emissao, const std::string& permiteLiqDataInfEmissao) {
    const std::string t = plat::Trim(dtEntrada);
    // "/  /" is what remains of an empty date mask after trimming.
    if (t.empty() || t == "/  /") return TVeredito::Recusa("Data de entrada não pode ficar em branco.", false);
    TDateTime d;
    if (!plat::TryStrToDate(t, d)) return TVeredito::Recusa("Data inválida.");
    // Whole days are compared, so a cheque entered on the day of issue passes whatever the time.
    // An issue date of zero means there is none to compare with, and "S" lifts the rule
    // altogether.
    if (permiteLiqDataInfEmissao != "S" && emissao.value != 0 && std::floor(d.value) < std::floor(emissao.value))
        return TVeredito::Recusa("Data de entrada do cheque não pode ser inferior a data de emissão do documento.", false);
    return TVeredito::Aceita();
}

// A caller's text goes on its own line before the standard sentence; without one the sentence
// stands alone.
void AvisoPeriodoCaixa(const std::string& texto) {
    const std::string frase =
        "O movimento atual não pode ser gerado porque sua data está fora do período de lançamento de caixa "
        "configurado.  \rUtilize a rotina de \"Cadastro de parâmetros do caixa\" caso a configuração esteja no "
        "modo automático ou a rotina \r\"Movimento – Período de lançamentos do caixa\" caso a configuração esteja "
        "no modo manual.";
    plat::ShowMessage(plat::MsgKind::Warning, texto.empty() ? frase : texto + "\r" + frase);
}

// Returns true when no check is due: cash integration off, or a code that does not call for it.
// "2" always calls for the check, "3" only with the cash box ticked. Otherwise a false result has
// already shown the warning, so callers need not repeat it.
bool FVerificaPeriodoCaixa(plat::db::Connection& conexao, const std::string& intCxa, bool chkCaixa, TDateTime data) {
    if (!UsaIntegracaoCaixa) return true;
    if (!(intCxa == "2" || (intCxa == "3" && chkCaixa))) return true;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT DATAINI, DATAFIM FROM PERICXA WHERE CODEMPRESA = :E");
    q.ParamByName("E").AsString(Empresa());
    q.Open();
    const double dia = std::floor(data.value);
    // The tests run from left to right, so the dates are read only when the row exists and neither
    // is null. A missing period therefore counts as outside. Both ends are inclusive by day: a
    // period ending on the 31st accepts the 31st at 18:00.
    const bool dentro = !q.Eof() && !q.Fields(0).IsNull() && !q.Fields(1).IsNull() &&
                        dia >= std::floor(q.Fields(0).AsDateTime().value) &&
                        dia <= std::floor(q.Fields(1).AsDateTime().value);
    if (!dentro) AvisoPeriodoCaixa();
    return dentro;
}

// Takes the latest entry by date and then by time, as code, dash and description. The inner join
// skips entries whose code is not registered in CADOCORRENCIA, so an older one may be returned.
std::string FUltimaOcorrencia(plat::db::Connection& conexao, const std::string& codCliente) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 O.CODOCORRENCIA, C.DESCRICAO FROM OCORRENCIADECOBRANCA O JOIN CADOCORRENCIA C"
             " ON C.CODOCORRENCIA = O.CODOCORRENCIA WHERE O.CODCLIENTE = :C"
             " ORDER BY O.DTACIONAMENTO DESC, O.HORAACIONAMENTO DESC");
    q.ParamByName("C").AsString(codCliente);
    q.Open();
    return q.Eof() ? std::string() : Texto(q, "CODOCORRENCIA") + "-" + Texto(q, "DESCRICAO");
}

// The table lists the blocked portfolios, so finding no row means released. A code that exists
// nowhere is released too.
bool FCarteiraLiberada(plat::db::Connection& conexao, const std::string& codCart) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODCART FROM CARTEIRABLOQLIQUIDACAO WHERE CODCART = :C");
    q.ParamByName("C").AsString(codCart);
    q.Open();
    return q.Eof();
}

// The failure message is set first and cleared only on success, so each early return already
// carries it. doc may be partly filled when the result is false; use it only after true.
bool LeQRCode(const std::string& texto, const std::string& tipoDigitado, TDocumentoQR& doc, std::string& mensagem) {
    mensagem = "Não foi possível realizar a pesquisa, os dados são inválidos.";
    try {
        const nlohmann::json j = nlohmann::json::parse(texto);
        // A missing key, or a text that is not a JSON object, gives an empty value that is refused
        // below. A number is turned into text, 123 becoming "123"; codes with leading zeros must
        // come as strings, because JSON does not allow them in numbers.
        auto valor = [&](const char* chave) {
            if (!j.is_object() || !j.contains(chave)) return std::string();
            const auto& v = j.at(chave);
            return v.is_string() ? plat::Trim(v.get<std::string>()) : plat::Trim(v.dump());
        };
        doc.CodCliente = valor("codcliente");
        doc.TipoDocto = valor("tipodocto");
        doc.CodDocto = valor("coddocto");
    } catch (const std::exception&) {
        return false;
    }
    if (doc.CodCliente.empty() || doc.TipoDocto.empty() || doc.CodDocto.empty()) return false;
    // Equal customer and type values are treated as invalid data.
    if (doc.CodCliente == doc.TipoDocto) return false;
    // A type already typed on the screen must match the one in the code; a blank one accepts any.
    if (!Vazio(tipoDigitado) && plat::Trim(tipoDigitado) != doc.TipoDocto) return false;
    mensagem.clear();
    return true;
}

// achou separates a document that does not exist from one whose notes are empty, since both return
// an empty text.
std::string LeAnotacoes(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                        const std::string& codDocto, bool& achou) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT ANOTACOES FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
             " AND CODDOCTO = :D");
    q.ParamByName("E").AsString(Empresa());
    q.ParamByName("C").AsString(codCliente);
    q.ParamByName("T").AsString(tipoDocto);
    q.ParamByName("D").AsString(codDocto);
    q.Open();
    achou = !q.Eof();
    return achou ? Texto(q, "ANOTACOES") : std::string();
}

// Replaces the whole note, so the caller must pass the old text along with any addition. It uses
// the same key as LeAnotacoes; when no document matches, nothing is changed and the caller is not
// told.
void GravaAnotacoes(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                    const std::string& codDocto, const std::string& texto) {
    plat::db::Query q(conexao);
    q.SetSQL("UPDATE DOCUREC SET ANOTACOES = :A WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
             " AND CODDOCTO = :D");
    q.ParamByName("A").AsString(texto);
    q.ParamByName("E").AsString(Empresa());
    q.ParamByName("C").AsString(codCliente);
    q.ParamByName("T").AsString(tipoDocto);
    q.ParamByName("D").AsString(codDocto);
    q.ExecSQL();
}

// Cuts by fixed positions, so it needs dd/mm/yyyy with two-digit day and month. "05/03/2024" gives
// day "05", the name MesPorExtenso returns for "03", and "2024". The last count exceeds what is
// left and simply takes the rest.
std::string DataPorExtenso(const std::string& data) {
    return plat::Copy(data, 1, 2) + " de " + MesPorExtenso(plat::Copy(data, 4, 2)) + " de " +
           plat::Copy(data, 7, static_cast<int>(data.size()));
}

// The object is created on the first call and lives until the program ends. It is returned by
// reference, so what one caller changes in it is seen by the others.
TVizinhosLiquidacao& VizinhosLiquidacao() {
    static TVizinhosLiquidacao v;
    return v;
}
