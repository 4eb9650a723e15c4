/*
 * Answers the settlement screens' questions by combining session data and parameters with short
 * queries. The controller holds no data of its own: its checks fill in missing branch, user or
 * date from the session, and those that need the database build a DAO on the shared connection for
 * that one call. The DAOs return an owned object, or null when no row matches, or a plain yes or
 * no. The two free functions at the end work instead on a query that the caller supplies.
 */
#include "backoffice/receivables/liquidacoescontroller.h"

#include "core/conexao.h"
#include "core/messageutil.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/parafat.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/exchanges/docurec.h"
#include "backoffice/exchanges/docurecdao.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {

// Missing parameters count as the switch being off, which makes validaCaixaAberto and
// geraCaixaLiquidacao answer true without further checks.
bool UsaAberturaCaixa() {
    TParafat* parafat = TParametrosBO::get().getParafat();
    return parafat && plat::Trim(parafat->Usaaberturacaixa) == "S";
}

// Only a truly empty text is replaced by the logged branch; a text of spaces is used as given.
std::string FilialOuLogada(const std::string& codEmpresa) {
    return codEmpresa.empty() ? TSessao::get().getFilialLogada().Codempresa : codEmpresa;
}

std::string UsuarioOuLogado(const std::string& usuario) {
    return usuario.empty() ? TSessao::get().getUsuarioLogado().Usuario : usuario;
}

} // namespace

// The single instance is created on the first call and lives until the program ends.
TLiquidacoesController& TLiquidacoesController::getInstancia() {
    static TLiquidacoesController instancia;
    return instancia;
}

bool TLiquidacoesController::validaCaixaAberto(const std::string& codEmpresa, const std::string& usuario,
                                               const std::string& data) {
    // Either setting being off lets the settlement through. The order matters: the receivables
    // parameters are not consulted when cash openings are not in use.
    if (!UsaAberturaCaixa() || TParametrosBO::get().getPararec()->ValidarCxaAbertoNaLiq != 1) return true;
    const TDateTime quando = data.empty() ? TSessao::get().getDataMovimento() : plat::StrToDateTime(data);
    // The last argument asks for openings whose ABERTURAECF is 0, and no other kind satisfies this
    // check.
    if (!existeCaixaAberto(FilialOuLogada(codEmpresa), UsuarioOuLogado(usuario), quando, 0)) {
        TMessageUtil::alerta("Caixa não aberto para esse usuário.");
        return false;
    }
    return true;
}

bool TLiquidacoesController::existeCaixaAberto(const std::string& codEmpresa, const std::string& usuario,
                                               TDateTime data, int aberturaEcf) {
    // A zero date stands for the session's movement date, so callers can leave the date out.
    const TDateTime quando = data.value == 0 ? TSessao::get().getDataMovimento() : data;
    TAberturacaixaDao dao(TConexao::get().getConexao());
    // The time is cut off because the DAO compares DT_ABERTURA for equality, and a value with
    // hours would miss the day's opening. The 0 before it means any till.
    return dao.caixaAberto(FilialOuLogada(codEmpresa), UsuarioOuLogado(usuario), 0, plat::DateOf(quando),
                           aberturaEcf);
}

// True in three cases: cash openings are not in use, the user is not an active operator, or the
// logged branch has GERACAIXALIQUIDACAORECEBER equal to 1. So the branch parameter can only turn
// the answer to false for an active operator.
bool TLiquidacoesController::geraCaixaLiquidacao(const std::string& usuario) {
    if (!UsaAberturaCaixa() || !operadorAtivo(usuario)) return true;
    TParaDivEmp* p = TParametrosBO::get().getParaDivEmp(TSessao::get().getFilialLogada().Codempresa,
                                                        "GERACAIXALIQUIDACAORECEBER");
    return TParaDivEmp::GetCampoInteger(p) == 1;
}

// A user with no OPERADOR row is treated like an inactive one. An empty user is searched as such
// and is not replaced by the logged user.
bool TLiquidacoesController::operadorAtivo(const std::string& usuario) {
    liquidacoes::TOperadorDAO dao(TConexao::get().getConexao());
    auto operador = dao.buscar(usuario);
    return operador && plat::Trim(operador->ativo) == "S";
}

bool TLiquidacoesController::possuiDocumentosEmAtraso(const std::string& codCliente, const std::string& codEmpresa,
                                                      TDateTime data) {
    // Zero and negative dates both fall back to the movement date, while existeCaixaAberto
    // replaces only an exact zero.
    const TDateTime quando = data.value > 0 ? data : TSessao::get().getDataMovimento();
    const std::string dataTexto = plat::ReplaceAll(plat::FormatDateTime("dd/mm/yyyy", quando), "/", ".");
    // The condition is passed as text, so the values are quoted into it instead of being bound,
    // and the date is written with dots. The comparison is strict: a document due on the reference
    // day itself is not yet overdue.
    std::string condicao = " WHERE DOCUREC.CODCLIENTE = " + plat::QuotedStr(codCliente) +
                           " AND DOCUREC.DT_VENCIMENTO < " + plat::QuotedStr(dataTexto) +
                           " AND DOCUREC.SITUACAO IN ('1','3','5')";
    // An empty branch means the customer's documents in all branches here, not the logged branch
    // as in the cash register checks.
    if (!codEmpresa.empty()) condicao += " AND DOCUREC.CODEMPRESA = " + plat::QuotedStr(codEmpresa);
    TDocurecDao dao(TConexao::get().getConexao());
    return dao.buscarPorCondicao(condicao) != nullptr;
}

namespace liquidacoes {

// Returns the first operator row of the user, owned by the caller, or null when there is none;
// operadorAtivo relies on that null.
std::unique_ptr<TOperador> TOperadorDAO::buscar(const std::string& usuario) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT CODOPERADOR, USUARIO, NOME, ATIVO, CODCLIENTE FROM OPERADOR WHERE USUARIO = :PUSUARIO");
    q.ParamByName("PUSUARIO").AsString(usuario);
    q.Open();
    if (q.Eof()) return nullptr;
    auto o = std::make_unique<TOperador>();
    // A null code becomes 0, the same value a new TOperador starts with.
    o->codOperador = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    o->usuario = q.Fields(1).AsString();
    o->nome = q.Fields(2).AsString();
    o->ativo = q.Fields(3).AsString();
    o->codCliente = q.Fields(4).AsString();
    return o;
}

} // namespace liquidacoes

// Looks up one settlement value by its five key fields. The caller owns the result and must test
// it for null, which means no such row.
std::unique_ptr<TLiqvalori> TLiqvaloriDao::buscar(const std::string& codDocto, const std::string& codEmpresa,
                                                  const std::string& codCliente, int codLiqValor,
                                                  const std::string& tipoDocto) {
    plat::db::Query q(conexao_);
    // The fields are read below by position, so the order of this column list must match the
    // indexes, from CODDOCTO at 0 to VLRDOCTO at 20. A column inserted in the middle shifts all
    // those after it.
    q.SetSQL("SELECT CODDOCTO, CODEMPRESA, CODCLIENTE, CODLIQVALOR, TIPODOCTO, DATA_LIQVI, DEPOSITANTE, CODFORMA,"
             " CONTACX, CODBANCO, CODAGEN, CONTA, VLRPAGO, VLRDEPOSITO, VLRDINHEIRO, VLRCHEQUE, ESTORNO, USUARIO,"
             " CODOPER, CODMOEDA, VLRDOCTO FROM LIQVALORI WHERE CODDOCTO = :CODDOCTO AND CODEMPRESA = :CODEMPRESA"
             " AND CODCLIENTE = :CODCLIENTE AND CODLIQVALOR = :CODLIQVALOR AND TIPODOCTO = :TIPODOCTO");
    q.ParamByName("CODDOCTO").AsString(codDocto);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ParamByName("CODLIQVALOR").AsInteger(codLiqValor);
    q.ParamByName("TIPODOCTO").AsString(tipoDocto);
    q.Open();
    if (q.Eof()) return nullptr;
    // Null amounts are read as 0, so callers cannot tell a missing value from a zero one.
    auto num = [&](int i) { return q.Fields(i).IsNull() ? 0.0 : q.Fields(i).AsFloat(); };
    auto r = std::make_unique<TLiqvalori>();
    r->Coddocto = q.Fields(0).AsString();
    r->Codempresa = q.Fields(1).AsString();
    r->Codcliente = q.Fields(2).AsString();
    // Needs no null test: the WHERE clause compares this column for equality, which a null never
    // satisfies.
    r->Codliqvalor = q.Fields(3).AsInteger();
    r->Tipodocto = q.Fields(4).AsString();
    r->Data_liqvi = q.Fields(5).IsNull() ? TDateTime() : q.Fields(5).AsDateTime();
    r->Depositante = q.Fields(6).AsString();
    r->Codforma = q.Fields(7).AsString();
    r->Contacx = q.Fields(8).AsString();
    r->Codbanco = q.Fields(9).AsString();
    r->Codagen = q.Fields(10).AsString();
    r->Conta = q.Fields(11).AsString();
    r->Vlrpago = num(12);
    r->Vlrdeposito = num(13);
    r->Vlrdinheiro = num(14);
    r->Vlrcheque = num(15);
    r->Estorno = q.Fields(16).AsString();
    r->Usuario = q.Fields(17).AsString();
    r->Codoper = q.Fields(18).AsString();
    r->Codmoeda = q.Fields(19).AsString();
    r->Vlrdocto = num(20);
    return r;
}

// Counts the matching openings with a statement that grows with the arguments: the date and till
// filters are added only when given, and their parameters are bound under the same conditions.
bool TAberturacaixaDao::caixaAberto(const std::string& codEmpresa, const std::string& usuario, int idCaixa,
                                    TDateTime data, int aberturaEcf) {
    try {
        // COALESCE makes a null closing time equal to an empty one, so both count as still open.
        // COUNT returns one row even when nothing matches, which is why field 0 is read without an
        // Eof test.
        std::string sql = "SELECT COUNT(*) FROM ABERTURACAIXA WHERE USUARIO = :USUARIO AND CODEMPRESA = :CODEMPRESA"
                          " AND ABERTURAECF = :ABERTURAECF AND COALESCE(HORA_FH, '') = ''";
        if (data.value != 0) sql += " AND DT_ABERTURA = :DT_ABERTURA";
        if (idCaixa > 0) sql += " AND IDCAIXA = :IDCAIXA";
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        q.ParamByName("USUARIO").AsString(usuario);
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("ABERTURAECF").AsInteger(aberturaEcf);
        if (data.value != 0) q.ParamByName("DT_ABERTURA").AsDate(data);
        if (idCaixa > 0) q.ParamByName("IDCAIXA").AsInteger(idCaixa);
        q.Open();
        return q.Fields(0).AsInteger() > 0;
    } catch (const std::exception& e) {
        // Failures of any standard exception type leave here as plat::Exception, with the original
        // message kept after "Motivo:".
        throw plat::Exception(std::string("Ocorreu um erro ao tentar consulta os dados da TAberturacaixaDao.") + "\r\n" +
                              "Motivo: " + e.what());
    }
}

// The query must already hold SQL with both parameters. It is closed first so that Open runs again
// with the new values, and it is left open so the caller can read the customer from it.
bool LocalizaClienteEmpresa(plat::db::Query& consultaCliente, const std::string& codEmpresa,
                            const std::string& codCliente) {
    consultaCliente.Close();
    consultaCliente.ParamByName("CodEmpresa").AsString(codEmpresa);
    consultaCliente.ParamByName("CodCliente").AsString(codCliente);
    consultaCliente.Open();
    return !consultaCliente.Eof();
}

void GeraMvIntegQuery(plat::db::Connection& conexao, const std::string& tabela, const std::vector<std::string>& chaves,
                      const std::string& acao, plat::db::Query& origem) {
    if (!UsaMvInteg) return;
    std::string chave;
    // Keys 1 and 25 become "1;25;", the same form PLiquidaRemoto builds by hand.
    for (const std::string& c : chaves) chave += c + ";";
    TLinhaTabela linha;
    // A closed query, or one already at its end, leaves the row without fields, yet the call below
    // is still made with the key and action. The cursor is not moved, so the caller's position is
    // preserved.
    if (origem.Active() && !origem.Eof())
        for (int i = 0; i < origem.FieldCount(); ++i) linha.Define(origem.Fields(i).Name(), origem.Fields(i).AsVariant());
    GeraMvIntegDataSet(tabela, chave, acao, linha, "MvInteg", conexao);
}
