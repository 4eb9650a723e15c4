/*
 * Settles one receivable: checks what was typed, then writes the cash, bank, document, movement,
 * summary and cheque rows in one transaction. The free functions hold the value rules and work on
 * a TDocumentoLiquidacao read from the database. PGravaLiquidacao drives the posting: it refuses
 * before writing, locks and rereads the document, calls Grava for the rows, then the accounting,
 * and commits. Screen values come from Tela and settings from Pararec; NumOrd, NumOrd2 and
 * Historico are set on the way and tie the rows together. Receipt, authentication and customer
 * release run after the commit, where a failure only warns.
 */
#include "backoffice/receivables/liquidacaoindividual.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "core/movimentos.h"
#include "core/rotinasreceber.h"
#include "core/usuariobo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "backoffice/receivables/chavesliquidacao.h"
#include "backoffice/receivables/utilreceber.h"
#include "backoffice/customers/forpgto.h"
#include "backoffice/receivables/integracaocontabil.h"
#include "backoffice/receivables/liquidacoescontroller.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/sessao.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/customers/rotinascadastro.h"

bool UsaIntegracaoBanco = false;
bool UsaIntegracaoCaixa = false;
bool UsaControleCobranca = false;
std::string CompatibilidadeMovimentos;

// ---- Apportionment list ------------------------------------------------------------------------

TDadosDocRateio* TListaDocsRateio::Localiza(const std::string& codEmpresa, const std::string& codCliente,
                                            const std::string& codDocto, const std::string& tipoDocto) {
    // All four keys must match exactly, with no trimming. The document code comes before its type
    // in the parameters, the reverse of other functions here, and a swap would still compile
    // because both are strings. The pointer is to the stored entry, and null means not found.
    for (auto& d : docs_)
        if (d.CodEmpresa == codEmpresa && d.CodCliente == codCliente && d.CodDocto == codDocto &&
            d.TipoDocto == tipoDocto)
            return &d;
    return nullptr;
}

TDadosDocRateio& TListaDocsRateio::Adiciona(TDadosDocRateio doc) {
    // The argument is moved into the list, so callers go on with the returned reference, which is
    // the stored entry.
    docs_.push_back(std::move(doc));
    return docs_.back();
}

namespace {

// Used both when the branch has no SALDOST row and when LancaMoviMen answers false; in either case
// it is thrown, so the settlement is undone.
const char* const kMsgSaldo = "Saldo desta empresa não foi inicializado!\rEste movimento não será realizado!";
const char* const kMsgForma =
    "Esta liquidação não integrará com o bancos porque o \"Tipo de lançamento dos recebimentos\" não foi "
    "informado na \"Forma de pagamento\" escolhida.";

// Amounts are carried at four places and compared at two, so that a floating-point remainder such
// as 489.9999999 against 490.00 does not turn a full payment into a partial one.
double R4(double v) { return ArredondaValor(4, v); }
double ArredondaLiquidacao(double v) { return Arredonda(2, v); }

// The global branch code wins; the session's branch is read only while the global is empty.
std::string EmpresaLogada() {
    if (!CodEmpresaLogada.empty()) return CodEmpresaLogada;
    return TSessao::get().getFilialLogada().Codempresa;
}

std::string Usuario() { return NomeUsuarioLogado; }

// Grava cuts day, month and year out of this text by position, so the format must stay dd/mm/yyyy.
std::string TextoDataTrabalho() { return plat::FormatDateTime("dd/mm/yyyy", DataTrabalho()); }

// Throws on a text that is no date. Within Grava that exception reaches PGravaLiquidacao and rolls
// the whole settlement back.
TDateTime DataDoTexto(const std::string& texto) {
    TDateTime d;
    if (!plat::TryStrToDate(plat::Trim(texto), d)) throw plat::EConvertError("'" + texto + "' is not a valid date");
    return d;
}

using receberutil::Texto;
// A column that the query lacks and a NULL both read as 0, so a numeric parameter that is absent
// behaves like one that is switched off.
int Inteiro(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
using receberutil::Real;
// A missing or NULL date comes back as a default TDateTime; callers recognise it by testing value
// against 0.
TDateTime Data(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsDateTime() : TDateTime();
}

std::string SemBrancos(const std::string& s) { return plat::Trim(s); }

// PARAINT.ImpReceber "S": the receivables go to the integration log.
bool ImportaReceber(plat::db::Connection& c) {
    // The column is looked up first because a SELECT naming a column the table lacks would fail
    // instead of answering no.
    if (!ExisteColuna(c, "PARAINT", "IMPRECEBER")) return false;
    plat::db::Query q(c);
    q.SetSQL("SELECT FIRST 1 IMPRECEBER FROM PARAINT");
    q.Open();
    return !q.Eof() && plat::Trim(Texto(q, "IMPRECEBER")) == "S";
}

}  // namespace

// ---- Parameters --------------------------------------------------------------------------------

TPararecLiquidacao TPararecLiquidacao::Carrega(plat::db::Connection& conexao) {
    // SELECT * lets a database without some of these columns still load, since fields are looked
    // up by name afterwards. With no PARAREC row the defaults of the structure stand.
    TPararecLiquidacao p;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 * FROM PARAREC");
    q.Open();
    if (q.Eof()) return p;
    p.UsarDtMov = Texto(q, "USARDTMOV");
    // Trimmed because Grava and FGeraRetencao take an empty value as "not configured", and a
    // padded blank would pass for an account or a type.
    p.ContaCxJurosLiq = plat::Trim(Texto(q, "CONTACXJUROSLIQ"));
    p.TipoLanRetencao = plat::Trim(Texto(q, "TIPOLANRETENCAO"));
    p.ImprimeRecibo = Texto(q, "IMPRIMERECIBO");
    p.AutenticarDocLiqInd = Texto(q, "AUTENTICARDOCLIQIND");
    p.LiqManterUltData = Texto(q, "LIQMANTERULTDATA");
    p.OpLiqDocRec = Texto(q, "OPLIQDOCREC");
    p.ZerarJuros = Texto(q, "ZERARJUROS");
    p.SomaTarifa = Texto(q, "SOMATARIFA");
    p.PermiteLiqDataInfEmissao = Texto(q, "PERMITELIQDATAINFEMISSAO");
    p.GravaCtaCxaDaLiquidacao = Inteiro(q, "GRAVACTACXADALIQUIDACAO");
    p.TipoReciboLiquidacao = Inteiro(q, "TIPORECIBOLIQUIDACAO");
    p.LiqBancoLancAvulso = Inteiro(q, "LIQBANCOLANCAVULSO");
    p.LiberaClienteLiquidacao = Inteiro(q, "LIBERACLIENTELIQUIDACAO");
    p.LiberaClienteLiquidacaoFiliais = Inteiro(q, "LIBERACLIENTELIQUIDACAOFILIAIS");
    p.ValidarDocAnteriorLiquidacao = Inteiro(q, "VALIDARDOCANTERIORLIQUIDACAO");
    p.PercMaxDescLiq = Real(q, "PERCMAXDESCLIQ");
    return p;
}

// ---- Value rules -------------------------------------------------------------------------------

TDocumentoLiquidacao TDocumentoLiquidacao::Le(plat::db::Connection& conexao, const std::string& codEmpresa,
                                              const std::string& codCliente, const std::string& tipoDocto,
                                              const std::string& codDocto) {
    TDocumentoLiquidacao d;
    plat::db::Query q(conexao);
    // An empty branch means the logged one. When no row is found the result has Achou still unset,
    // and callers must test it before using any amount.
    LocalizaDocuRec(q, codEmpresa.empty() ? EmpresaLogada() : codEmpresa, codCliente, tipoDocto, codDocto, "", TDateTime(),
                    "");
    if (q.Eof()) return d;
    d.Achou = true;
    d.CodEmpresa = Texto(q, "CODEMPRESA");
    d.CodCliente = Texto(q, "CODCLIENTE");
    d.TipoDocto = Texto(q, "TIPODOCTO");
    d.CodDocto = Texto(q, "CODDOCTO");
    d.Situacao = Texto(q, "SITUACAO");
    d.TipoVinculo = plat::Trim(Texto(q, "TIPOVINCULO"));
    d.CodVinculo = Texto(q, "CODVINCULO");
    d.ContaCxa = Texto(q, "CONTACXA");
    d.ValorDocto = Real(q, "VALORDOCTO");
    d.ValorDesc = Real(q, "VALORDESC");
    d.ValorPago = Real(q, "VALORPAGO");
    d.ValorDevol = Real(q, "VALORDEVOL");
    d.DescFinanc = Real(q, "DESCFINANC");
    d.Dt_Emissao = Data(q, "DT_EMISSAO");
    d.Dt_Vencimento = Data(q, "DT_VENCIMENTO");
    return d;
}

// Tells whether the returned amount must be left out of the open value: true when the latest
// movement of type 06 is newer than the latest of type 09. The rows come in NUMORD order, so the
// last one seen of each type is the latest.
bool FDesconsideraDevolucao(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& tipoDocto,
                            const std::string& codCliente, const std::string& codDocto) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT TIPOMOV, NUMORD FROM MOVIREC WHERE CODEMPRESA = :E AND TIPODOCTO = :T AND CODDOCTO = :D"
             " AND CODCLIENTE = :C ORDER BY NUMORD");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("T").AsString(tipoDocto);
    q.ParamByName("D").AsString(codDocto);
    q.ParamByName("C").AsString(codCliente);
    q.Open();
    std::string ultimo06, ultimo09;
    for (; !q.Eof(); q.Next()) {
        const std::string tipo = plat::Trim(Texto(q, "TIPOMOV"));
        if (tipo == "06") ultimo06 = Texto(q, "NUMORD");
        if (tipo == "09") ultimo09 = Texto(q, "NUMORD");
    }
    // A text comparison that works as a numeric one because GeraNumOrd pads numbers to 12 digits:
    // "000000000120" is after "000000000095". A type never seen stays empty and sorts first, so a
    // 06 without any 09 gives true, and neither gives false.
    return ultimo06 > ultimo09;
}

// What is still owed without interest. A document of 1000 with discount 50, paid 300 and returned
// 100 gives 550, or 650 when FDesconsideraDevolucao says the return does not count.
// PGravaLiquidacao compares this same figure with the one on screen.
double ValorEmAberto(plat::db::Connection& conexao, const TDocumentoLiquidacao& doc) {
    const double devolucao =
        FDesconsideraDevolucao(conexao, doc.CodEmpresa, doc.TipoDocto, doc.CodCliente, doc.CodDocto) ? 0.0
                                                                                                      : R4(doc.ValorDevol);
    return doc.ValorDocto - doc.ValorDesc - doc.ValorPago - devolucao;
}

double FCalculaJurosDocumento(plat::db::Connection& conexao, const TDocumentoLiquidacao& doc,
                              const std::string& dtPagto, const std::string& usarDtMov, const TFeriados* feriados) {
    // The interest runs to the work date unless the settings allow the typed payment date and one
    // was typed. A blank date mask trims to "/  /", which counts as not typed; any other text that
    // is no date throws.
    TDateTime pagamento = DataTrabalho();
    if (usarDtMov != "S" && plat::Trim(dtPagto) != "/  /" && !plat::Trim(dtPagto).empty())
        pagamento = DataDoTexto(dtPagto);
    const double valor = ValorEmAberto(conexao, doc);
    // Interest is suggested only when this parameter is "S"; otherwise the answer is zero however
    // late the document is.
    if (RegParamJuros.SugereJuros != "S") return 0.0;
    TResultadoJuros r;
    CalculaJuros(doc.Situacao, doc.CodEmpresa, doc.TipoDocto, doc.CodCliente, doc.CodDocto, r, conexao, valor, pagamento,
                 doc.Dt_Vencimento, feriados);
    return r.Juros + r.Multa;
}

double FDespesasCobranca(plat::db::Connection& conexao, const TDocumentoLiquidacao& doc, const std::string& somaTarifa) {
    // The empty test is needed because find returns position 0 for an empty string, which would
    // count as a match. Situations "1" and "5" go on to the sum, "2" and "3" give zero.
    if (somaTarifa != "S" || doc.Situacao.empty() || std::string("1 5").find(doc.Situacao) == std::string::npos)
        return 0.0;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT SUM(VALOR) AS TOTDESPESAS FROM DESPESASDECOBRANCA WHERE CODEMPRESA = :E AND CODCLIENTE = :C"
             " AND TIPODOCTO = :T AND CODDOCTO = :D");
    q.ParamByName("E").AsString(doc.CodEmpresa);
    q.ParamByName("C").AsString(doc.CodCliente);
    q.ParamByName("T").AsString(doc.TipoDocto);
    q.ParamByName("D").AsString(doc.CodDocto);
    q.Open();
    // SUM without GROUP BY returns one row even when there are no expenses, with NULL as its
    // value, so end of data is not tested.
    return Real(q, "TOTDESPESAS");
}

// The setting is a list of user names separated by commas, semicolons or blanks: "USER1;
// USER2,USER3" holds three. Because blanks separate, a user name containing a blank can never
// match. An empty user is refused before the list is read.
bool UsuarioPodeAlterarJuros(const std::string& zerarJuros, const std::string& usuario) {
    const std::string alvo = plat::Trim(usuario);
    if (alvo.empty()) return false;
    std::string nome;
    // Compares the name gathered so far and empties it for the next one. Two separators in a row
    // leave an empty name, which never matches.
    auto confere = [&]() {
        const bool igual = !nome.empty() && plat::AnsiSameText(nome, alvo);
        nome.clear();
        return igual;
    };
    for (char c : zerarJuros) {
        if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c))) {
            if (confere()) return true;
        } else {
            nome += c;
        }
    }
    // The last name has no separator after it, so it is checked here; without this, a list of a
    // single name would match nobody.
    return confere();
}

// Zero is accepted, so interest may be waived; only a negative amount is refused.
TVeredito FValidaJurosMulta(double jurosMulta) {
    if (jurosMulta < 0) return TVeredito::Recusa("Valor de juros e multa inválido.");
    return TVeredito::Aceita();
}

// Checks a discount against the open value first and a percentage limit second. The user's own
// percentage, when above zero, replaces the system one even if it is higher; the two are never
// combined. A zero user percentage does not forbid discounts, it hands the decision to the system
// limit, and with both at zero there is no percentage limit.
TVeredito ValorDescExit2(plat::db::Connection& conexao, double desconto, double valorAberto, double base,
                         const std::string& usuario, double percMaxDescLiq) {
    if (desconto > valorAberto) return TVeredito::Recusa("Valor desconto não pode ser maior que valor aberto.");
    if (desconto < 0) return TVeredito::Recusa("Valor desconto não pode ser menor que zero.");
    plat::db::Query q(conexao);
    q.SetSQL("SELECT PERCMAXDESCLIQ AS DESCUSU FROM CADUSUA WHERE USUARIO = :U");
    q.ParamByName("U").AsString(usuario);
    q.Open();
    const double descUsu = q.Eof() ? 0.0 : Real(q, "DESCUSU");
    if (desconto > 0 && descUsu > 0) {
        // With a base of 200 and 5 percent the maximum is 10.00: a discount of 10.00 passes and
        // 10.01 is refused. Both sides are compared at two places, so an exact maximum is not lost
        // to binary fractions.
        const double maximo = descUsu * base / 100.0;
        if (ArredondaLiquidacao(maximo) < ArredondaLiquidacao(desconto))
            return TVeredito::Recusa(
                "O desconto para esta liquidação ultrapassou o percentual máximo de desconto\rconfigurado para o "
                "usuário " + usuario + ".\rO percentual máximo configurado para este usuário é de " +
                plat::FormatFloat("##0.## %", ArredondaLiquidacao(descUsu)) +
                ".\rO valor máximo de desconto disponível para este usuário é de R$ " +
                plat::FormatFloat("##0.00", maximo) + ".");
    } else if (desconto > 0 && percMaxDescLiq > 0) {
        const double maximo = percMaxDescLiq * base / 100.0;
        if (ArredondaLiquidacao(maximo) < ArredondaLiquidacao(desconto))
            return TVeredito::Recusa(
                "O desconto para esta liquidação ultrapassou o percentual máximo de desconto\rconfigurado no "
                "sistema.\rValor máximo de desconto para esta liquidação é de: " +
                plat::FormatFloat("##0.00", maximo) + ".");
    }
    return TVeredito::Aceita();
}

// The tests run from zero to negative to below the interest, so each case gets its own message. A
// payment equal to the interest is accepted; Grava then posts it with no principal.
TVeredito ValorPagoExit2(double valorPago, double jurosMulta) {
    if (valorPago == 0) return TVeredito::Recusa("Valor pago não pode ser igual à zero.", false);
    if (valorPago < 0) return TVeredito::Recusa("Valor pago não pode ser menor que zero.");
    if (valorPago < jurosMulta) return TVeredito::Recusa("Valor pago não pode ser menor que o valor dos juros.");
    return TVeredito::Aceita();
}

// With 500 open, 10 of interest and 20 of discount the most that may be paid is 490. Both sides
// are rounded to two places, so paying exactly that is accepted.
TVeredito ValidaValorMaximo(double valorPago, double valorAberto, double jurosMulta, double desconto) {
    if (ArredondaLiquidacao(valorPago) > ArredondaLiquidacao(valorAberto + jurosMulta - desconto))
        return TVeredito::Recusa("O valor pago não pode ser maior que o valor em aberto.", false);
    return TVeredito::Aceita();
}

// Parses and checks the typed date. The parsed value is already in data when a later rule refuses
// it, so callers must go by the verdict and not by the date.
TVeredito ValidaDataPagamento(const std::string& texto, TDateTime dataTrabalho, TDateTime emissao,
                              const std::string& permiteLiqDataInfEmissao, TDateTime& data) {
    if (!plat::TryStrToDate(plat::Trim(texto), data)) return TVeredito::Recusa("Data inválida.");
    // Floor drops the time of day, so a payment on the work date itself is accepted whatever hour
    // either value carries.
    if (std::floor(data.value) > std::floor(dataTrabalho.value))
        return TVeredito::Recusa("Data de pagamento não pode ser maior a data do movimento.");
    // An issue date of zero means the document has none, and the rule is skipped rather than
    // comparing with day zero.
    if (permiteLiqDataInfEmissao != "S" && emissao.value != 0 && std::floor(data.value) < std::floor(emissao.value))
        return TVeredito::Recusa("Data de pagamento não pode ser inferior a data de emissão.");
    return TVeredito::Aceita();
}

// ---- The posting -------------------------------------------------------------------------------

TLiquidacaoIndividual::TLiquidacaoIndividual(plat::db::Connection& conexao)
    : Pararec(TPararecLiquidacao::Carrega(conexao)), conexao_(conexao) {}

TLiquidacaoIndividual::~TLiquidacaoIndividual() = default;

// Draws a movement number from the stored procedure and pads it to 12 digits. The padding matters
// beyond looks: FDesconsideraDevolucao orders and compares these numbers as text. An empty answer
// throws, so no row is written without a number.
std::string TLiquidacaoIndividual::GeraNumOrd() {
    plat::db::Query q(conexao_);
    q.SetSQL("EXECUTE PROCEDURE PGERANUMORD");
    q.ExecSQL();
    const std::string numero = plat::Trim(q.FieldByName("NUM").AsString());
    if (numero.empty()) throw plat::Exception("PGERANUMORD não devolveu número.");
    return StrZero(numero, 12);
}

// An unknown bank gives an empty name, which does not stop the cheque from being registered.
std::string TLiquidacaoIndividual::FNomeBanco(const std::string& codBanco) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT NOMEBANCO FROM BANCOS WHERE CODBANCO = :B");
    q.ParamByName("B").AsString(codBanco);
    q.Open();
    return q.Eof() ? std::string() : Texto(q, "NOMEBANCO");
}

// Zero reads the generator's current value without moving it; any other argument moves it by one,
// so passing 5 does not reserve five. Generators stand outside transactions, so a refused or
// rolled back settlement leaves a gap in the sequence.
std::string TLiquidacaoIndividual::FGeraSequenciaEnceLiq(int incremento) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT GEN_ID(G_ENCELIQ, " + std::to_string(incremento == 0 ? 0 : 1) + ") AS SEQUENCIA FROM RDB$DATABASE");
    q.Open();
    return Texto(q, "SEQUENCIA");
}

// Decides whether the bank posting is split into principal and retention. It needs a document
// linked to something other than "N", in situation "1", a configured retention type, and a payment
// that covers the whole due.
bool TLiquidacaoIndividual::FGeraRetencao(const TDocumentoLiquidacao& doc) {
    if (doc.TipoVinculo.empty() || doc.TipoVinculo == "N") return false;
    if (plat::Trim(doc.Situacao) != "1") return false;
    if (Pararec.TipoLanRetencao.empty()) return false;
    // The total is what the screen asks for: 1000 less a discount of 0 plus 10 of interest is
    // 1010. Paying 1010 or more allows the retention, 1009.99 does not.
    const double total = ArredondaLiquidacao(R4(Tela.ValorDocto - Tela.ValorDesc + Tela.JurosMulta));
    return !(total > ArredondaLiquidacao(R4(Tela.ValorPago)));
}

// Puts the document on screen into the apportionment list, with the cost centre rows already
// stored for it. PGravaLiquidacao must have created the list before the call. A document already
// listed is left as it is, so shares entered for it are not replaced.
void TLiquidacaoIndividual::PAdicionaDocRateio() {
    const std::string empresa = EmpresaLogada();
    if (listaRateio->Localiza(empresa, Tela.CodCliente, Tela.CodDocto, Tela.TipoDocto)) return;
    TDadosDocRateio d;
    d.CodEmpresa = empresa;
    d.CodCliente = Tela.CodCliente;
    d.CodDocto = Tela.CodDocto;
    d.TipoDocto = Tela.TipoDocto;
    d.Tipo = 2;
    d.Vencimento = Tela.Dt_Vencimento;
    d.ValorPago = Tela.ValorPago;
    d.Juros = Tela.JurosMulta;
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM RATEIOCXACENTROCUSTO WHERE CODEMPRESA = :E AND DOCUMENTO = :D AND TIPODOCTO = :T"
             " AND CODAGENTE = :C");
    q.ParamByName("E").AsString(empresa);
    q.ParamByName("D").AsString(Tela.CodDocto);
    q.ParamByName("T").AsString(Tela.TipoDocto);
    q.ParamByName("C").AsString(Tela.CodCliente);
    q.Open();
    // With no stored rows the document goes in without accounts, and FValidaRateio refuses it
    // unless the apportionment screen fills them.
    for (; !q.Eof(); q.Next()) d.Contas.push_back({Texto(q, "CENTROCUSTO"), Texto(q, "CONTACX"), Real(q, "VALOR")});
    listaRateio->Adiciona(std::move(d));
}

// Every listed document must have at least one account, and its shares must add up to the amount
// paid at two places: 33.33, 33.33 and 33.34 close 100.00, three times 33.33 do not. The first
// document that fails ends the check.
bool TLiquidacaoIndividual::FValidaRateio() {
    if (!listaRateio || listaRateio->Vazia()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhum documento foi selecionado.");
        return false;
    }
    for (const TDadosDocRateio& d : listaRateio->Documentos()) {
        double soma = 0;
        for (const TContaRateio& c : d.Contas) soma += c.Valor;
        if (d.Contas.empty() || ArredondaLiquidacao(soma) != ArredondaLiquidacao(d.ValorPago)) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Existem documentos onde o rateio não foi feito ou os  \n\rvalores do rateio não fecham "
                              "com o valor do documento.\n\rVerificar na tela de rateio.");
            return false;
        }
    }
    return true;
}

// Unblocks the customer when the settings ask for it and no overdue document is left. It reads the
// documents again, so it has to run after the commit for this settlement to count.
void TLiquidacaoIndividual::PLiberaCliente(const std::string& codCliente) {
    if (Pararec.LiberaClienteLiquidacao <= 0) return;
    std::string filtro, rotulo;
    // With this setting at 1 the overdue search is limited to the logged branch and the release
    // carries its name; otherwise both texts go out empty.
    if (Pararec.LiberaClienteLiquidacaoFiliais == 1) {
        filtro = EmpresaLogada();
        rotulo = filtro + " - " + TSessao::get().getFilialLogada().Nomeempresa;
    }
    if (TLiquidacoesController::get().possuiDocumentosEmAtraso(codCliente, filtro, DataTrabalho())) return;
    TClienteBO::get().desbloqueiaCliente(codCliente, rotulo, false);
}

// Reads how the operation treats pre-dated cheques and accounting. For an unknown operation it
// answers false and leaves both outputs untouched, so the caller's empty strings turn both
// features off.
bool TLiquidacaoIndividual::PosicionaOperacao(std::string& intPreData, std::string& geraCtb) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT INTPREDATA, GERACTB FROM CDOPERC WHERE CODOPER = :O");
    q.ParamByName("O").AsString(Tela.CodOper);
    q.Open();
    if (q.Eof()) return false;
    intPreData = plat::Trim(Texto(q, "INTPREDATA"));
    geraCtb = plat::Trim(Texto(q, "GERACTB"));
    return true;
}

// Runs the settlement from checks to receipt. Recusada means a check stopped it before any
// settlement row was written, with Foco naming the field to return to where there is one; Falhou
// means the posting threw; Liquidada means the posting went through, even if printing or
// authentication then failed.
TLiquidacaoIndividual::Resultado TLiquidacaoIndividual::PGravaLiquidacao() {
    using plat::MsgKind;
    Foco.clear();
    const std::string empresa = EmpresaLogada();
    const std::string codClienteGuardado = Tela.CodCliente;
    const bool usaRateio = [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT FIRST 1 * FROM PARANF");
        q.Open();
        return !q.Eof() && plat::Trim(Texto(q, "USARATEIOCXACENTROCUSTO")) == "S";
    }();

    // 1. The sequence the movement, the summary and the apportionment share.
    int sequencia = 0;
    // With apportionment on, the apportionment screen supplies the sequence through its second
    // argument. If no such screen is installed, salvo stays false and the settlement is refused,
    // since the shares could not be confirmed.
    if (usaRateio) {
        listaRateio = std::make_unique<TListaDocsRateio>();
        PAdicionaDocRateio();
        bool salvo = false;
        if (Rateio) salvo = Rateio->executaRateio(*listaRateio, sequencia);
        if (!salvo || !FValidaRateio()) {
            Foco = "BtRateio";
            return Resultado::Recusada;
        }
    } else {
        // Drawn before the cheque checks below, so a settlement refused there still uses up a
        // number.
        sequencia = std::stoi(FGeraSequenciaEnceLiq(1));
    }

    // 2-4. The pre-dated cheque's data.
    std::string intPreData, geraCtb;
    const bool operacao = PosicionaOperacao(intPreData, geraCtb);
    const bool preData = Tela.ChkPreDataVisivel && Tela.ChkPreData;
    // Applies only when the operation exists and the pre-dated box is both visible and ticked. All
    // four cheque fields are needed because, with the branch, they form the key of the cheque row.
    if (operacao && preData &&
        (Tela.CodBancoPD.empty() || SemBrancos(Tela.CodAgenPD).empty() || SemBrancos(Tela.ContaPD).empty() ||
         SemBrancos(Tela.NumDocPD).empty())) {
        plat::ShowMessage(MsgKind::Warning,
                          "O tipo de operação selecionado sempre integra com pré-datados,\re não foram informados os "
                          "dados da integração bancária.\rPortanto é necessário informá-los agora.");
        // The first empty field in this order gets the focus; the last branch needs no test
        // because one of the four is known to be empty.
        Foco = SemBrancos(Tela.CodBancoPD).empty()  ? "CodBancoPD"
               : SemBrancos(Tela.CodAgenPD).empty() ? "CodAgenPD"
               : SemBrancos(Tela.ContaPD).empty()   ? "ContaPD"
                                               : "NumDocPD";
        return Resultado::Recusada;
    }
    // The entry date check is supplied by the screen; when none is installed the date passes
    // unchecked here.
    if (DtEntradaExit2 && !DtEntradaExit2()) {
        Foco = "DtEntrada";
        return Resultado::Recusada;
    }
    // "2" means that the operation takes a cheque whether or not the box is ticked, "3" only when
    // it is ticked. Any other value registers no cheque.
    const bool modoCheque = intPreData == "2" || (intPreData == "3" && Tela.ChkPreData);
    // An incomplete cheque is not an error at this point: the settlement goes on and no cheque row
    // is written. The date mask left blank trims to "/  /" and counts as missing.
    const bool chequeCompleto = !Tela.CodBancoPD.empty() && !SemBrancos(Tela.CodAgenPD).empty() &&
                                !SemBrancos(Tela.ContaPD).empty() && !SemBrancos(Tela.NumDocPD).empty() &&
                                !SemBrancos(Tela.DtEntrada).empty() && SemBrancos(Tela.DtEntrada) != "/  /";
    // Looks the cheque up by the same key that Grava inserts with. The bank code is padded to four
    // digits in both places, "33" becoming "0033"; padding only one of them would let a duplicate
    // through.
    auto chequeExiste = [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT COUNT(*) AS QTDCHEQ FROM PRETERC WHERE CODEMPRESA = :E AND CODBANCO = :B AND CODAGEN = :A"
                 " AND CONTA = :C AND NUMCHEQUE = :N");
        q.ParamByName("E").AsString(empresa);
        q.ParamByName("B").AsString(StrZero(Tela.CodBancoPD, 4));
        q.ParamByName("A").AsString(SemBrancos(Tela.CodAgenPD));
        q.ParamByName("C").AsString(SemBrancos(Tela.ContaPD));
        q.ParamByName("N").AsString(SemBrancos(Tela.NumDocPD));
        q.Open();
        return Inteiro(q, "QTDCHEQ") > 0;
    };
    // Tested before a movement number is drawn and before the transaction opens, so this refusal
    // leaves nothing to undo.
    if (modoCheque && chequeCompleto && chequeExiste()) {
        plat::ShowMessage(MsgKind::Warning, "Cheque já cadastrado.\rO sistema não irá gerar esta liquidação.");
        return Resultado::Recusada;
    }

    // 5-6. The movement number and the customer's name.
    NumOrd = GeraNumOrd();
    // Emptied because Grava takes an empty second number as "none drawn yet"; one left from the
    // previous settlement would be written again.
    NumOrd2.clear();
    std::string nomeCliente;
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT CODCLIENTE, NOME, CGCCPF, ATIVO FROM CLIENTE WHERE CODCLIENTE = :C");
        q.ParamByName("C").AsString(Tela.CodCliente);
        q.Open();
        // Cut to 20 characters because the name goes on the end of the history texts. A customer
        // not found leaves it empty and does not stop the settlement.
        if (!q.Eof()) nomeCliente = plat::Copy(Texto(q, "NOME"), 1, 20);
    }

    // 7-24. One transaction, committed once.
    const bool minha = !conexao_.InTransaction(1);
    try {
        // A transaction is started only when none is open. If the caller already has one, commit
        // and rollback stay with the caller, and the rows written here depend on what it does.
        if (minha) conexao_.StartTransaction(1);
        // The document's row is locked before it is read: another station settling it at the same
        // time waits here (or is told of the conflict), and its settlement is then in what is read.
        {
            plat::db::Query trava(conexao_);
            trava.SetSQL("SELECT CODDOCTO FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
                         " AND CODDOCTO = :D WITH LOCK");
            trava.ParamByName("E").AsString(empresa);
            trava.ParamByName("C").AsString(Tela.CodCliente);
            trava.ParamByName("T").AsString(Tela.TipoDocto);
            trava.ParamByName("D").AsString(Tela.CodDocto);
            // The server locks each row as it is fetched, so the loop has to read through to the
            // end although it uses nothing from the rows.
            for (trava.Open(); !trava.Eof(); trava.Next()) {
            }
        }
        // Read after the lock and inside the transaction. Grava adds to the paid and discount
        // totals held here, so a copy read earlier could overwrite another station's payment.
        const TDocumentoLiquidacao doc = TDocumentoLiquidacao::Le(conexao_, empresa, Tela.CodCliente, Tela.TipoDocto,
                                                                  Tela.CodDocto);
        if (!doc.Achou) throw plat::Exception("Documento não cadastrado.");
        // What the screen settles is the open value it showed; less open now is what another station
        // took since, and settling it again would post the money twice.
        const double aberto = ValorEmAberto(conexao_, doc);
        // If the screen showed 500.00 and only 300.00 is open now, this throws and nothing is
        // kept. More open than shown is accepted. Both are rounded to two places, so a remainder
        // in the fourth place is not taken for a payment.
        if (ArredondaLiquidacao(aberto) < ArredondaLiquidacao(Tela.ValorDocto))
            throw plat::Exception("O documento " + plat::Trim(Tela.CodDocto) +
                                  " foi liquidado ou abatido em outra estação desde que foi lido: o valor em aberto"
                                  " agora é " + plat::FormatFloat("#,##0.00", aberto) + ", e não " +
                                  plat::FormatFloat("#,##0.00", Tela.ValorDocto) +
                                  ". Nada foi gravado; localize o documento de novo.");
        Grava(doc, sequencia, modoCheque && chequeCompleto, nomeCliente);
        // Runs after Grava because the default accounting reads back the movement row just
        // inserted. A callback installed by the screen replaces the default altogether. Answering
        // false keeps the settlement, but an exception from either one rolls back everything.
        if (geraCtb == "S" && UsaIntegracaoContabil) {
            const bool ok = FGerarContabil ? FGerarContabil() : GerarContabilPadrao(doc);
            (void)ok;  // a refused accounting leaves the settlement as it is
        }
        if (minha) conexao_.Commit(1);
    } catch (const std::exception& e) {
        // Undoes only a transaction started here. The integration fields are still cleared
        // afterwards, but the screen is not reset, so the typed values remain for another try.
        if (minha) conexao_.Rollback(1);
        plat::ShowMessage(MsgKind::Error, std::string("Erro ao liquidar o documento.\rMotivo: ") + e.what());
        if (PLimpaCamposIntegracao) PLimpaCamposIntegracao();
        return Resultado::Falhou;
    }
    plat::ShowMessage(MsgKind::Information, "Liquidação realizada com sucesso.");

    // 25-28. After the commit: release, receipt, authentication, reset.
    try {
        // From here on the money is posted, so errors are shown as warnings and the result stays
        // Liquidada. Reporting a failure would invite the user to settle the same document again.
        PLiberaCliente(codClienteGuardado);
    } catch (const std::exception& e) {
        plat::ShowMessage(MsgKind::Warning, e.what());
    }
    // Copied before the printing and authentication callbacks run, so that whatever they do to the
    // screen cannot change the date handed to the reset.
    const std::string dtPagtoGuardada = Tela.Dt_Pagto;
    // "1" prints without asking, "2" asks, and any other value prints nothing.
    bool imprime = Pararec.ImprimeRecibo == "1";
    if (Pararec.ImprimeRecibo == "2") imprime = plat::Confirm("Emitir recibo de liquidação?");
    if (imprime) {
        try {
            // 0 chooses the text receipt, 1 the graphic one and 2 asks the user. With any other
            // number both flags stay false and nothing is printed, and the same happens when the
            // chosen callback is not installed.
            bool grafico = Pararec.TipoReciboLiquidacao == 1;
            bool texto = Pararec.TipoReciboLiquidacao == 0;
            if (Pararec.TipoReciboLiquidacao == 2) {
                grafico = plat::Confirm(
                    "Deseja imprimir em Modelo Gráfico 80 mm?\rCaso informe NÃO, a impressão será no Modelo Padrão.");
                texto = !grafico;
            }
            if (texto && PImprime) PImprime();
            if (grafico && PImprimeReciboGrafico) PImprimeReciboGrafico();
        } catch (const std::exception& e) {
            plat::ShowMessage(MsgKind::Warning, std::string("Ocorreu um erro durante a impressão:\r") + e.what());
        }
    }
    if (Pararec.AutenticarDocLiqInd == "S" && PAutentica) {
        try {
            PAutentica();
        } catch (const std::exception& e) {
            plat::ShowMessage(MsgKind::Warning, std::string("Ocorreu um erro durante a autenticação:\r") + e.what());
        }
    }
    // The reset comes after printing and authentication, which may still need the screen's data.
    // It receives the payment date to keep, or an empty text when the settings do not keep it.
    if (PReiniciaTela) PReiniciaTela(Pararec.LiqManterUltData == "S" ? dtPagtoGuardada : std::string());
    if (PLimpaCamposIntegracao) PLimpaCamposIntegracao();
    return Resultado::Liquidada;
}

// Feeds the accounting engine with the rows its formulas can name and runs it for the screen's
// operation. The document is read again here because Grava has changed it: formulas see the new
// totals, while doc still has the old ones and gives only the issue date for the period check.
bool TLiquidacaoIndividual::GerarContabilPadrao(const TDocumentoLiquidacao& doc) {
    TIntegracaoContabil motor(conexao_, TChamadaContabil::Liquidacao(doc.Dt_Emissao));
    const std::string empresa = EmpresaLogada();
    plat::db::Query mov(conexao_);
    // NumOrd picks the movement of this settlement; an earlier partial payment of the same
    // document has its own number.
    LocalizaMoviRec(mov, empresa, Tela.CodCliente, Tela.TipoDocto, Tela.CodDocto, "", TDateTime(), NumOrd);
    motor.Movimento = {empresa, Tela.TipoDocto, Tela.CodDocto, Tela.CodCliente, Texto(mov, "TIPOMOV"), NumOrd,
                       Data(mov, "DT_MOVIMENTO")};
    motor.CodCliente = Tela.CodCliente;
    motor.Linhas().DefineDaConsulta("MOVIREC", mov);
    plat::db::Query d(conexao_);
    LocalizaDocuRec(d, empresa, Tela.CodCliente, Tela.TipoDocto, Tela.CodDocto, "", TDateTime(), "");
    motor.Linhas().DefineDaConsulta("DOCUREC", d);
    plat::db::Query c(conexao_);
    c.SetSQL("SELECT * FROM CLIENTE WHERE CODCLIENTE = :C");
    c.ParamByName("C").AsString(Tela.CodCliente);
    c.Open();
    motor.Linhas().DefineDaConsulta("CLIENTE", c);
    return motor.FGerarContabil(empresa, Tela.CodOper);
}

// Writes every row of the settlement inside the transaction opened by its caller and never
// commits. The doc argument is the document as it was before, so old totals come from it and new
// ones are computed. The order matters: cash and bank come before the movement because they decide
// NumOrd2, which the movement and the summary store. Any refusal is thrown, which undoes the
// earlier steps.
void TLiquidacaoIndividual::Grava(const TDocumentoLiquidacao& doc, int sequencia, bool chequeCompleto,
                                  const std::string& nomeCliente) {
    const std::string empresa = EmpresaLogada();
    const std::string usuario = Usuario();
    const std::string dataTrabalho = TextoDataTrabalho();
    const bool usaLog = [&] {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT FIRST 1 USARLOG FROM PARACAD");
        q.Open();
        return !q.Eof() && plat::Trim(Texto(q, "USARLOG")) == "S";
    }();

    // 8. A quote settled on its own date records who settled it.
    if (Tela.TipoDocto == "RL") {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT DATAORCAMENTO FROM ORCCABE WHERE CODEMPRESA = :E AND CODORC = :O");
        q.ParamByName("E").AsString(empresa);
        // The first eight characters of the receivable's code are the quote's code; anything after
        // them is ignored in both the search and the update.
        q.ParamByName("O").AsString(plat::Copy(Tela.CodDocto, 1, 8));
        q.Open();
        // Only the day is compared. A quote without a date, or settled on another day, keeps the
        // user it already has.
        if (!q.Eof() && !q.FieldByName("DATAORCAMENTO").IsNull() &&
            std::floor(q.FieldByName("DATAORCAMENTO").AsDateTime().value) == std::floor(DataDoTexto(Tela.Dt_Pagto).value)) {
            plat::db::Query u(conexao_);
            u.SetSQL("UPDATE ORCCABE SET USUARIO = :U WHERE CODEMPRESA = :E AND CODORC = :O");
            u.ParamByName("U").AsString(usuario);
            u.ParamByName("E").AsString(empresa);
            u.ParamByName("O").AsString(plat::Copy(Tela.CodDocto, 1, 8));
            u.ExecSQL();
        }
    }

    // 10-12. The values.
    const double totalDevido = R4(Tela.ValorDocto - Tela.ValorDesc + Tela.JurosMulta);
    const double pago = R4(Tela.ValorPago);
    const double novoDesconto = R4(Tela.ValorDesc + doc.ValorDesc);
    // Interest is taken out because the document's paid total counts principal only. With 200 paid
    // before and 110 paid now, 10 of it interest, the new total is 300; leaving the interest in
    // would make the open value too small.
    const double novoPago = R4(Tela.ValorPago + doc.ValorPago - Tela.JurosMulta);
    // With 500 open, 20 of discount and 10 of interest the due is 490: paying 490 settles in full,
    // paying 400 is partial. This flag chooses both the document's situation and the movement's
    // type, so the two cannot disagree.
    const bool parcial = ArredondaLiquidacao(totalDevido) > ArredondaLiquidacao(pago);
    std::string hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
    hora = plat::ReplaceAll(hora, ":", "");
    // Twelve digits in the form ddmmyyhhnnss: positions 9 and 10 of the date are the last two of
    // the year. The day is the work date but the time is the clock's, so together they need not be
    // a real moment.
    const std::string dataHora =
        plat::Copy(dataTrabalho, 1, 2) + plat::Copy(dataTrabalho, 4, 2) + plat::Copy(dataTrabalho, 9, 2) + hora;
    Historico = "Receb. doc. " + plat::Trim(Tela.CodDocto) + " " + nomeCliente;
    // One date for the cash, bank, movement and summary rows: the work date when the settings ask
    // for it, otherwise the typed payment date.
    const std::string dtMovTexto = Pararec.UsarDtMov == "S" ? dataTrabalho : Tela.Dt_Pagto;
    const TDateTime dtMov = DataDoTexto(dtMovTexto);
    const std::string numDocBanco = SemBrancos(Tela.NumDocPgto).empty() ? std::string("S/N") : Tela.NumDocPgto;
    const std::string lancAvulso = Pararec.LiqBancoLancAvulso == 1 ? "S" : "N";

    // 13. Cash book.
    if (Tela.ChkCaixaVisivel && Tela.ChkCaixa && TLiquidacoesController::get().geraCaixaLiquidacao(usuario)) {
        plat::db::Query s(conexao_);
        s.SetSQL("SELECT COUNT(*) FROM SALDOST WHERE CODEMPRESA = :E");
        s.ParamByName("E").AsString(empresa);
        s.Open();
        // Money was received: a missing balance stops the settlement instead of losing the cash row.
        if (s.Fields(0).AsInteger() == 0) throw plat::Exception(kMsgSaldo);
        // A false answer becomes an exception, so a cash row that was not written takes the whole
        // settlement down with it.
        auto lanca = [&](const std::string& conta, const std::string& numero, double valor) {
            if (!LancaMoviMen(conexao_, empresa, dtMov, conta, Historico, numero, "C", "", "", valor, empresa, "N", ""))
                throw plat::Exception(kMsgSaldo);
        };
        // With a separate interest account, a payment of 110 with 10 of interest gives a cash row
        // of 100 under NumOrd and one of 10 under NumOrd2. Without that account, or without
        // interest, one row carries the whole payment.
        if (!Pararec.ContaCxJurosLiq.empty() && Tela.JurosMulta > 0) {
            const double principal = Tela.ValorPago - Tela.JurosMulta;
            double juros = Tela.JurosMulta;
            if (principal > 0) {
                lanca(Tela.ContaCxa, NumOrd, principal);
                NumOrd2 = GeraNumOrd();
            } else {
                // Reached when the payment does not exceed the interest. All of it goes to the
                // interest account, and as there is only one row, it takes the main number instead
                // of drawing a second.
                juros = Tela.ValorPago;
                NumOrd2 = NumOrd;
            }
            if (juros > 0) lanca(Pararec.ContaCxJurosLiq, NumOrd2, juros);
        } else {
            lanca(Tela.ContaCxa, NumOrd, Tela.ValorPago);
        }
    }

    // 14. Bank account.
    if (Tela.ChkBancosVisivel && Tela.ChkBancos && !Tela.CodBanco.empty() && !Tela.CodAgen.empty() &&
        !Tela.Conta.empty()) {
        plat::db::Query f(conexao_);
        f.SetSQL(std::string("SELECT TIPOLANREC FROM FORPGTO WHERE ") + forpgto::Codigo + " = :F");
        f.ParamByName("F").AsString(Tela.CodForma);
        f.Open();
        // Refused rather than skipped: the money would reach neither the bank nor the cash book.
        if (f.Eof()) throw plat::Exception(kMsgForma);
        const std::string tipoLanRec = Texto(f, "TIPOLANREC");
        std::string contaRetencao, histPrincipal, histRetencao;
        {
            // The retention account comes from the record the document is linked to. When none is
            // found it stays empty, and the bank row is still written.
            plat::db::Query r(conexao_);
            r.SetSQL("SELECT CONTACXARETENCAO FROM CARTCON WHERE CODIGO = :V AND CONTACXA IS NOT NULL AND CONTACXA <> ''");
            r.ParamByName("V").AsString(doc.CodVinculo);
            r.Open();
            if (!r.Eof()) {
                contaRetencao = Texto(r, "CONTACXARETENCAO");
                histPrincipal = "Receb. Principal " + nomeCliente;
                histRetencao = "Retencao (descontos) " + nomeCliente;
            }
        }
        TMoviBan m;
        // The bank account may belong to another branch: the row is filed under the account's
        // branch, and the logged one is kept as its origin.
        m.CodEmpresa = Tela.ContasCodEmpresa.empty() ? empresa : Tela.ContasCodEmpresa;
        m.CodBanco = Tela.CodBanco;
        m.CodAgen = Tela.CodAgen;
        m.Conta = Tela.Conta;
        m.DataMov = dtMov;
        m.NumDoc = numDocBanco;
        m.Conciliado = "N";
        m.CodMoeda = Tela.CodMoeda;
        m.DataHora = plat::Now();
        m.CodEmpresaOrigem = empresa;
        m.RotinaDeOrigem = Tela.Caption;
        // A retention is shown as two bank rows whose difference is the money received: a payment
        // of 950 on a document with 50 of discount gives a credit of 1000 and a debit of 50. The
        // discount is the one already on the document, not the one typed now.
        if (FGeraRetencao(doc)) {
            TMoviBan principal = m;
            principal.NumOrd = NumOrd;
            principal.TipoLanc = tipoLanRec;
            principal.DC = "C";
            principal.ValorMov = Tela.ValorPago + doc.ValorDesc;
            principal.LancAvulso = "N";
            principal.Historico = "Receb. Principal " + nomeCliente;
            LancaMoviBan(conexao_, principal);
            // The two bank rows need different numbers. A second number drawn for the cash
            // interest is reused; an empty one, or one equal to NumOrd, is replaced here before
            // the movement and the summary store it.
            if (NumOrd2.empty() || NumOrd2 == NumOrd) NumOrd2 = GeraNumOrd();
            TMoviBan retencao = m;
            retencao.NumOrd = NumOrd2;
            retencao.TipoLanc = Pararec.TipoLanRetencao;
            retencao.DC = "D";
            retencao.ValorMov = doc.ValorDesc;
            retencao.LancAvulso = lancAvulso;
            retencao.CC = contaRetencao;
            retencao.Historico = "Retencao (descontos) " + nomeCliente;
            LancaMoviBan(conexao_, retencao);
        } else {
            m.NumOrd = NumOrd;
            m.TipoLanc = tipoLanRec;
            m.DC = "C";
            m.ValorMov = Tela.ValorPago;
            m.LancAvulso = lancAvulso;
            m.CC = contaRetencao;
            m.Historico = Historico;
            LancaMoviBan(conexao_, m);
        }
        // One audit entry is written under the main number, even when the retention added a second
        // bank row.
        if (usaLog)
            GravaMovLog("MoviBan", m.CodEmpresa + Tela.CodBanco + Tela.CodAgen + Tela.Conta + dtMovTexto + NumOrd, "I",
                        "", conexao_);
    }

    // 15. The document.
    {
        std::string contaCxa = doc.ContaCxa;
        // An account already on the document is never replaced. A blank one takes the settlement's
        // cash account only if the settings say so.
        if (plat::Trim(contaCxa).empty() && Pararec.GravaCtaCxaDaLiquidacao == 1)
            contaCxa = SomenteNumerosVirgula(Tela.ContaCxa);
        plat::db::Query u(conexao_);
        u.SetSQL("UPDATE DOCUREC SET SITUACAO = :S, VALORDESC = :VD, VALORPAGO = :VP, TXMANUTENCAO = :TX,"
                 " CONTACXA = :CX WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        // "3" leaves the document open for the rest and "2" closes it. The amounts are full totals
        // and not increments, which is why they must be based on the row read under the lock.
        u.ParamByName("S").AsString(parcial ? "3" : "2");
        u.ParamByName("VD").AsFloat(novoDesconto);
        u.ParamByName("VP").AsFloat(novoPago);
        u.ParamByName("TX").AsFloat(Tela.TxManutencao);
        u.ParamByName("CX").AsString(contaCxa);
        u.ParamByName("E").AsString(empresa);
        u.ParamByName("C").AsString(Tela.CodCliente);
        u.ParamByName("T").AsString(Tela.TipoDocto);
        u.ParamByName("D").AsString(Tela.CodDocto);
        u.ExecSQL();
        plat::db::Query r(conexao_);
        // Read again after the update so that the integration entry carries the new values; the
        // doc argument would send the old ones.
        LocalizaDocuRec(r, empresa, Tela.CodCliente, Tela.TipoDocto, Tela.CodDocto, "", TDateTime(), "");
        if (UsaMvInteg && ImportaReceber(conexao_)) {
            GeraMvIntegQuery(conexao_, "DocuRec", {empresa, Tela.CodCliente, Tela.TipoDocto, Tela.CodDocto}, "A", r);
            ChaveMvInteg = empresa + ";" + Tela.CodCliente + ";" + Tela.TipoDocto + ";" + Tela.CodDocto + ";";
        }
        if (usaLog) GravaMovLog("DocuRec", empresa + Tela.CodCliente + Tela.TipoDocto + Tela.CodDocto, "L", "", conexao_);
    }

    // 16. The settlement movement: optional columns only when filled.
    const std::string tipoMov = parcial ? "05" : "04";
    {
        // Column names double as parameter names, so one list drives the columns, the placeholders
        // and the values, and they cannot get out of step. A new text column needs only an entry
        // here.
        std::vector<std::pair<std::string, std::string>> textos = {
            {"CODEMPRESA", empresa},   {"TIPODOCTO", Tela.TipoDocto}, {"CODDOCTO", Tela.CodDocto},
            {"CODCLIENTE", Tela.CodCliente}, {"NUMORD", NumOrd},       {"NUMORD2", NumOrd2},
            {"TIPOMOV", tipoMov},      {"SIST_MANU", "M"},             {"ESTORNADO", "N"},
            {"USUARIO", usuario},
            {"CODTURNO", TUsuarioBO::get().retornaTurnoCaixaAberto(empresa, usuario, dtMov)},
            {"DATAHORA", dataHora},
        };
        // A blank value leaves the column out of the INSERT, so it takes the table's default or
        // NULL rather than an empty text.
        auto opcional = [&](const char* coluna, const std::string& valor) {
            if (!plat::Trim(valor).empty()) textos.emplace_back(coluna, valor);
        };
        opcional("CODOPER", Tela.CodOper);
        opcional("CODBANCOPGTO", Tela.CodBanco);
        opcional("CODAGENPGTO", Tela.CodAgen);
        opcional("CONTAPGTO", Tela.Conta);
        opcional("NUMDOCPGTO", Tela.NumDocPgto);
        opcional("CONTACXA", Tela.ContaCxa);
        opcional("CODFORMAPGTO", Tela.CodForma);
        std::string colunas, valores;
        // Builds "A, B" and ":A, :B" side by side; the empty test avoids a leading comma.
        for (const auto& [c, v] : textos) {
            colunas += (colunas.empty() ? "" : ", ") + c;
            valores += (valores.empty() ? ":" : ", :") + c;
        }
        colunas += ", JUROSMULTA, VALORMOV, VALORDESC, SEQUENCIAENCELIQ, DT_MOVIMENTO";
        valores += ", :JUROSMULTA, :VALORMOV, :VALORDESC, :SEQUENCIAENCELIQ, :DT_MOVIMENTO";
        // The due date is named only if the document has one. The same test guards the parameter
        // below, and the two must change together, or a parameter would be set that the statement
        // lacks, or left unset.
        if (doc.Dt_Vencimento.value != 0) {
            colunas += ", DT_VENCIMENTO";
            valores += ", :DT_VENCIMENTO";
        }
        plat::db::Query i(conexao_);
        i.SetSQL("INSERT INTO MOVIREC (" + colunas + ") VALUES (" + valores + ")");
        for (const auto& [c, v] : textos) i.ParamByName(c).AsString(v);
        i.ParamByName("JUROSMULTA").AsFloat(Tela.JurosMulta);
        // The movement stores the whole payment with interest and only this settlement's discount,
        // whereas the document above holds running totals with interest taken out.
        i.ParamByName("VALORMOV").AsFloat(Tela.ValorPago);
        i.ParamByName("VALORDESC").AsFloat(Tela.ValorDesc);
        i.ParamByName("SEQUENCIAENCELIQ").AsInteger(sequencia);
        i.ParamByName("DT_MOVIMENTO").AsDate(dtMov);
        if (doc.Dt_Vencimento.value != 0) i.ParamByName("DT_VENCIMENTO").AsDate(doc.Dt_Vencimento);
        i.ExecSQL();
    }

    // 17. The settlement summary: the whole payment in the box of how it was received.
    {
        std::string tipoVinculo, opcaoVinculo;
        plat::db::Query o(conexao_);
        o.SetSQL("SELECT * FROM CDOPERC WHERE CODOPER = :O");
        o.ParamByName("O").AsString(Tela.CodOper);
        o.Open();
        if (!o.Eof()) {
            tipoVinculo = plat::Trim(Texto(o, "TIPOVINCULO"));
            opcaoVinculo = plat::Trim(Texto(o, "OPCAOVINCULO"));
        }
        // The first match wins: cash, then pre-dated cheque, then bank, then a card operation,
        // with cash again when nothing matches. With both cash and bank ticked, the whole amount
        // goes to VLRDINHEIRO and is not split.
        const char* coluna = "VLRDINHEIRO";
        if (Tela.ChkCaixa) coluna = "VLRDINHEIRO";
        else if (Tela.ChkPreData) coluna = "VLRCHEQUE";
        else if (Tela.ChkBancos) coluna = "VLRDEPOSITO";
        else if (tipoVinculo == "A" && opcaoVinculo == "2") coluna = "VLRCARTAO";
        plat::db::Query i(conexao_);
        i.SetSQL("INSERT INTO ENCELIQ (CODEMPRESA, CODPESSOA, TIPODOCTO, DOCUMENTO, ORIGEM, TELALIQ, DATALIQ,"
                 " VLRDINHEIRO, VLRCARTAO, VLRCHEQUE, VLRDEPOSITO, VLRCREDITO, NUMORD, NUMORD2, SEQUENCIA) VALUES"
                 " (:E, :C, :T, :D, 'Receber', '1', :DATA, :VLRDINHEIRO, :VLRCARTAO, :VLRCHEQUE, :VLRDEPOSITO, 0,"
                 " :N1, :N2, :SEQ)");
        i.ParamByName("E").AsString(empresa);
        i.ParamByName("C").AsString(Tela.CodCliente);
        i.ParamByName("T").AsString(Tela.TipoDocto);
        i.ParamByName("D").AsString(Tela.CodDocto);
        i.ParamByName("DATA").AsDate(dtMov);
        // All four parameters appear in the statement, so each gets a value: the payment in the
        // chosen column and zero in the others.
        for (const char* c : {"VLRDINHEIRO", "VLRCARTAO", "VLRCHEQUE", "VLRDEPOSITO"})
            i.ParamByName(c).AsFloat(std::string(c) == coluna ? Tela.ValorPago : 0.0);
        i.ParamByName("N1").AsString(NumOrd);
        // Empty when neither an interest row in cash nor a retention needed a second number.
        i.ParamByName("N2").AsString(NumOrd2);
        i.ParamByName("SEQ").AsInteger(sequencia);
        i.ExecSQL();
    }

    // 20. Integration log and audit of the movement.
    {
        plat::db::Query m(conexao_);
        // Searching by NumOrd brings back the row just inserted, so the integration entry has it
        // as the table stored it.
        LocalizaMoviRec(m, empresa, Tela.CodCliente, Tela.TipoDocto, Tela.CodDocto, "", TDateTime(), NumOrd);
        if (UsaMvInteg && ImportaReceber(conexao_))
            GeraMvIntegQuery(conexao_, "MoviRec", {empresa, Tela.TipoDocto, Tela.CodDocto, Tela.CodCliente, tipoMov, NumOrd},
                             "I", m);
        if (usaLog)
            GravaMovLog("MoviRec", empresa + Tela.TipoDocto + Tela.CodDocto + Tela.CodCliente + tipoMov, "L", "", conexao_);
    }

    // 21. The pre-dated cheque, once.
    if (chequeCompleto) {
        // Opens the cheque by its full key. It serves both the search before the insert and the
        // reading back after it, so both look at the same row.
        auto abre = [&](plat::db::Query& q) {
            q.SetSQL("SELECT * FROM PRETERC WHERE CODEMPRESA = :E AND CODBANCO = :B AND CODAGEN = :A AND CONTA = :C"
                     " AND NUMCHEQUE = :N");
            q.ParamByName("E").AsString(empresa);
            q.ParamByName("B").AsString(StrZero(Tela.CodBancoPD, 4));
            q.ParamByName("A").AsString(SemBrancos(Tela.CodAgenPD));
            q.ParamByName("C").AsString(SemBrancos(Tela.ContaPD));
            q.ParamByName("N").AsString(SemBrancos(Tela.NumDocPD));
            q.Open();
        };
        plat::db::Query p(conexao_);
        abre(p);
        // Looked up again because the first check ran before the transaction. If the row is there
        // by now it is left untouched, and the rest of the settlement stands without a new cheque.
        if (p.Eof()) {
            p.Close();
            plat::db::Query i(conexao_);
            i.SetSQL("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, MARCADO, NOMEBANCO, DT_EMISSAO,"
                     " DT_ENTRADA, VLRCHEQUE, HISTORICO, CODCLIENTE, LANCADO, CODMOEDA, VENDEDOR, NUMDOCORIG, CHDEVOLVIDO,"
                     " SACADO, CGCCPF, CODFORNEC, ORDEMLIQPAGAR, CODLIQVALOR, NUMORD, CODBANCOCUSTODIA, CODCARTCUSTODIA,"
                     " DATACUSTODIA, CODBANCOCUSTODIAANT, CODCARTCUSTODIAANT, NUMORDMOVIREC) VALUES (:E, :B, :A, :C, :N,"
                     " 'N', :NB, :EM, :EN, :V, :H, :CLI, 'N', :MO, '', :ND, 'N', :SA, :CPF, '', 0, 0, :NO, '9999', '999',"
                     " :DC, '9999', '999', :NO2)");
            i.ParamByName("E").AsString(empresa);
            i.ParamByName("B").AsString(StrZero(Tela.CodBancoPD, 4));
            i.ParamByName("A").AsString(SemBrancos(Tela.CodAgenPD));
            i.ParamByName("C").AsString(SemBrancos(Tela.ContaPD));
            i.ParamByName("N").AsString(SemBrancos(Tela.NumDocPD));
            i.ParamByName("NB").AsString(FNomeBanco(Tela.CodBancoPD));
            // The issue date is the payment date typed on screen, even when the settings post the
            // movement on the work date.
            i.ParamByName("EM").AsDate(DataDoTexto(Tela.Dt_Pagto));
            i.ParamByName("EN").AsDate(DataDoTexto(Tela.DtEntrada));
            // The cheque is registered for the whole payment, interest included, just like the
            // movement's value.
            i.ParamByName("V").AsFloat(Tela.ValorPago);
            i.ParamByName("H").AsString(Historico);
            i.ParamByName("CLI").AsString(Tela.CodCliente);
            i.ParamByName("MO").AsString(Tela.CodMoeda);
            i.ParamByName("ND").AsString(Tela.TipoDocto + Tela.NumDocPgto);
            // Longer drawer names are cut to 45 characters before the insert.
            i.ParamByName("SA").AsString(plat::Copy(Tela.SacadoPD, 1, 45));
            i.ParamByName("CPF").AsString(Tela.CpfPD);
            // The same number goes into NUMORD and NUMORDMOVIREC, which ties the cheque to the
            // settlement movement inserted above.
            i.ParamByName("NO").AsString(NumOrd);
            i.ParamByName("DC").AsDate(DataTrabalho());
            i.ParamByName("NO2").AsString(NumOrd);
            i.ExecSQL();
            const std::string chave = empresa + StrZero(Tela.CodBancoPD, 4) + SemBrancos(Tela.CodAgenPD) + SemBrancos(Tela.ContaPD) +
                                      SemBrancos(Tela.NumDocPD);
            // Cheques go to the integration log on the general switch alone; the ImportaReceber
            // setting that governs the document and the movement is not asked here.
            if (UsaMvInteg) {
                plat::db::Query r(conexao_);
                abre(r);
                GeraMvIntegQuery(conexao_, "PRETERC",
                                 {empresa, StrZero(Tela.CodBancoPD, 4), SemBrancos(Tela.CodAgenPD), SemBrancos(Tela.ContaPD),
                                  SemBrancos(Tela.NumDocPD)},
                                 "I", r);
            }
            if (usaLog) GravaMovLog("Preterc", chave, "L", "", conexao_);
        }
    }
}
