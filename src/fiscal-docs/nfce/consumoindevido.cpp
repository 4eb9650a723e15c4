/*
 * Answers questions about one note from the database as it stands at the moment of the call.
 * TConsumoIndevidoBO adds the logged branch's company to a number and series, and
 * TRejeicoesEmissaoDao uses the three to reach REJEICOESEMISSAO, which holds one row per
 * rejection. The hourly query count lives in the note's COMPLNFCE row instead, and the block time
 * in PARANFCE. The objects keep nothing but the connection, so a count is shared by all callers
 * that use the same number and series. To hold the hourly limit, consultasNaHora must be asked
 * before registrarConsulta counts the new query.
 */
#include "fiscal-docs/nfce/consumoindevido.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/documents/complnfce.h"
#include "pos-records/parameters/paranfce.h"
#include "records/filiais.h"
#include "records/sessao.h"

using plat::db::Query;

namespace {

const char* const kOnde = " WHERE CODEMPRESA = :CODEMPRESA AND NUMERO_DFE = :NUMERO_DFE AND SERIE_DFE = :SERIE_DFE";

// Binds the three markers of kOnde, so a statement ending in kOnde must pass through here before
// it is opened or executed.
void Liga(Query& q, const TSeletorRejeicoes& c) {
    q.ParamByName("CODEMPRESA").AsString(c.Codempresa);
    q.ParamByName("NUMERO_DFE").AsString(c.NumeroDfe);
    q.ParamByName("SERIE_DFE").AsString(c.SerieDfe);
}

} // namespace

// Grouping by STATUS applies the limit to one repeated code, not to the total. With a limit of 15,
// fourteen rows of one status and fourteen of another give false; fifteen of one give true.
bool TRejeicoesEmissaoDao::atingiuLimite(int limite, const TSeletorRejeicoes& condicao) {
    Query q(conexao_);
    q.SetSQL(std::string("SELECT COUNT(*) AS QTDE FROM REJEICOESEMISSAO") + kOnde + " GROUP BY STATUS");
    Liga(q, condicao);
    q.Open();
    for (; !q.Eof(); q.Next())
        if (q.FieldByName("QTDE").AsInteger() >= limite) return true;
    return false;
}

bool TRejeicoesEmissaoDao::inserir(const TRejeicoesEmissao& r) {
    Query q(conexao_);
    q.SetSQL("INSERT INTO REJEICOESEMISSAO(CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) "
             "VALUES (:CODEMPRESA, :STATUS, :NUMERO_DFE, :SERIE_DFE)");
    try {
        q.ParamByName("CODEMPRESA").AsString(r.Codempresa);
        q.ParamByName("STATUS").AsInteger(r.Status);
        q.ParamByName("NUMERO_DFE").AsString(r.NumeroDfe);
        q.ParamByName("SERIE_DFE").AsString(r.SerieDfe);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao preencher parametros da tabela \"REJEICOESEMISSAO\".\rMovito: ") +
                              e.what());
    }
    try {
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao inserir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: ") + e.what());
    }
    return true;
}

// True also when no row matched; a failure is signalled by the exception.
bool TRejeicoesEmissaoDao::excluir(const TSeletorRejeicoes& condicao) {
    try {
        Query q(conexao_);
        q.SetSQL(std::string("DELETE FROM REJEICOESEMISSAO") + kOnde);
        Liga(q, condicao);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao excluir dados na tabela \"REJEICOESEMISSAO\".\rMotivo: ") + e.what());
    }
    return true;
}

std::vector<std::unique_ptr<TRejeicoesEmissao>> TRejeicoesEmissaoDao::buscar(const TSeletorRejeicoes& condicao) {
    std::vector<std::unique_ptr<TRejeicoesEmissao>> r;
    Query q(conexao_);
    // The last rejection is the last row: the key grows with every insert.
    q.SetSQL(std::string("SELECT * FROM REJEICOESEMISSAO") + kOnde + " ORDER BY ID");
    Liga(q, condicao);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        auto x = std::make_unique<TRejeicoesEmissao>();
        x->Id = q.FieldByName("ID").AsInteger();
        x->Codempresa = q.FieldByName("CODEMPRESA").AsString();
        x->Status = q.FieldByName("STATUS").AsInteger();
        x->NumeroDfe = q.FieldByName("NUMERO_DFE").AsString();
        x->SerieDfe = q.FieldByName("SERIE_DFE").AsString();
        r.push_back(std::move(x));
    }
    return r;
}

TSeletorRejeicoes TConsumoIndevidoBO::Seletor(const std::string& numero, const std::string& serie) {
    return {TSessao::getInstancia().getFilialLogada().Codempresa, numero, serie};
}

TDateTime TConsumoIndevidoBO::bloqueadoAte() {
    auto p = TParanfceDao(conexao_).buscar(TSessao::getInstancia().getFilialLogada().Codempresa);
    return p ? p->CONSUMO_INDEVIDO : TDateTime{};
}

// The comparison is strict: at the stored moment itself the block is over. Without a row there is
// no block.
bool TConsumoIndevidoBO::bloqueadoPelaSefaz() {
    auto p = TParanfceDao(conexao_).buscar(TSessao::getInstancia().getFilialLogada().Codempresa);
    return p && plat::Now() < p->CONSUMO_INDEVIDO;
}

bool TConsumoIndevidoBO::excedeuRejeicoes(const std::string& numero, const std::string& serie) {
    return TRejeicoesEmissaoDao(conexao_).atingiuLimite(kLimiteRejeicoes, Seletor(numero, serie));
}

bool TConsumoIndevidoBO::registrarRejeicao(int status, const std::string& numero, const std::string& serie) {
    const TSeletorRejeicoes s = Seletor(numero, serie);
    TRejeicoesEmissao r;
    r.Codempresa = s.Codempresa;
    r.Status = status;
    r.NumeroDfe = numero;
    r.SerieDfe = serie;
    return TRejeicoesEmissaoDao(conexao_).inserir(r);
}

bool TConsumoIndevidoBO::limparRejeicoes(const std::string& numero, const std::string& serie) {
    return TRejeicoesEmissaoDao(conexao_).excluir(Seletor(numero, serie));
}

// Loads all the note's rows and takes the last one, relying on the ID order of `buscar`.
int TConsumoIndevidoBO::ultimaRejeicao(const std::string& numero, const std::string& serie) {
    auto linhas = TRejeicoesEmissaoDao(conexao_).buscar(Seletor(numero, serie));
    return linhas.empty() ? 0 : linhas.back()->Status;
}

// The window is fixed by its start. With a start at 10:00 and a count of 3, a call at 10:59 gives
// 3 and one at 11:00 gives 0. `inicioJanela` is set even when the window has closed, and left
// untouched without a row.
int TConsumoIndevidoBO::consultasNaHora(const std::string& numero, const std::string& serie, TDateTime& inicioJanela) {
    auto c = TComplnfceDao(conexao_).buscar(TSessao::getInstancia().getFilialLogada().Codempresa, numero, serie);
    if (!c) return 0;
    inicioJanela = c->DATAHORACONSULTA;
    return plat::Now() < plat::IncHour(c->DATAHORACONSULTA, 1) ? c->CONTACONSULTA : 0;
}

bool TConsumoIndevidoBO::registrarConsulta(const std::string& numero, const std::string& serie) {
    TComplnfceDao dao(conexao_);
    auto c = dao.buscar(TSessao::getInstancia().getFilialLogada().Codempresa, numero, serie);
    if (!c) return false;
    const TDateTime agora = plat::Now();
    // The boundary matches consultasNaHora: at exactly one hour that method reports 0 and this
    // branch restarts the count at 1. Queries inside the window keep its start, so repeating them
    // does not extend it.
    if (agora >= plat::IncHour(c->DATAHORACONSULTA, 1)) {
        c->DATAHORACONSULTA = agora;
        c->CONTACONSULTA = 1;
    } else {
        ++c->CONTACONSULTA;
    }
    dao.alterar(*c);
    return true;
}
