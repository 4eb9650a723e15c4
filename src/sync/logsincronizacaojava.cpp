/*
 * Keeps three log tables of the synchronisation, where rows are found by a numeric table id, by a
 * text key, or, for process rows, by branch. The DAO classes build the SQL, run it on the
 * connection taken from TConexao and turn rows into objects through the reader functions of the
 * first anonymous namespace. TLogSincronizacaoJavaBO sits above them: it stamps a record with the
 * logged branch and the current time, looks for an existing row to choose between update and
 * insert, and puts its own text in front of a failure. Lists and single look-ups come back null
 * when nothing matches, so a caller must test the pointer first.
 */
#include "sync/logsincronizacaojava.h"

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"

MV_PUBLISHED(TLogerrosincjava,
    MV_PROP(Id),
    MV_PROP(Contexto),
    MV_PROP(Codempresa),
    MV_PROP(Idtabelajava),
    MV_PROP(Versiontabelajava),
    MV_PROP(Erros),
    MV_PROP(DataSinc))

MV_PUBLISHED(TLogprocessosincjava,
    MV_PROP(Id),
    MV_PROP(Contexto),
    MV_PROP(Codempresa),
    MV_PROP(Erros),
    MV_PROP(DataSinc))

MV_PUBLISHED(TLogerrosincecfjava,
    MV_PROP(Id),
    MV_PROP(Contexto),
    MV_PROP(Codempresa),
    MV_PROP(Chave),
    MV_PROP(Erros),
    MV_PROP(DataSinc))

namespace {

using plat::db::Query;

// DATASINC keeps whole seconds: the tables always received it as "dd.mm.yyyy hh:nn:ss" text.
std::string TextoDataSinc(TDateTime dt) { return plat::FormatDateTime("dd.mm.yyyy hh:nn:ss", dt); }
// Cuts the milliseconds off rather than rounding: 14:03:27.845 is stored as 14:03:27.000. The
// write paths pass DataSinc through here, so stored values compare evenly with the whole-second
// text that TextoDataSinc puts into a filter.
TDateTime DataSincGravada(TDateTime dt) {
    int y, m, d, h, n, s, ms;
    plat::DecodeDateTime(dt, y, m, d, h, n, s, ms);
    return plat::EncodeDateTime(y, m, d, h, n, s, 0);
}

// A filter line: kept when it already says WHERE, otherwise prefixed by it.
std::string ComFiltro(const std::string& sql, const std::string& filtro, const char* prefixo) {
    // An empty filter means the whole table.
    if (filtro.empty()) return sql;
    // The search runs on an upper-case copy, so "where" in any case is found, while the filter
    // itself is appended unchanged. For example, "CODEMPRESA = '3'" with the prefix "WHERE "
    // becomes "WHERE CODEMPRESA = '3'", and "where ID = 5" is added as it is. The prefix is joined
    // without a blank of its own, so either the prefix or the filter has to bring one.
    if (plat::Pos("WHERE", plat::UpperCase(filtro)) > 0) return sql + "\n" + filtro;
    return sql + "\n" + prefixo + filtro;
}

// Being noreturn, it lets the bool and int write methods end in a catch block without a return
// value. It has to be called from within the handler's scope, while e is still alive, because the
// cause is copied into the new message here.
[[noreturn]] void FalhaEscrita(const char* acao, const char* classe, const std::exception& e) {
    throw plat::Exception(std::string("Ocorreu um erro ao tentar ") + acao + " os dados da " + classe + ".\rMotivo: " +
                          e.what());
}

// The text ends without a line break or a WHERE, so whatever is appended has to start with its own
// separator, as ComFiltro and buscarPorChave do. The column names must cover every field that
// LerErro asks for.
const char* const kSelectErro =
    "SELECT LOGERROSINCJAVA.ID, LOGERROSINCJAVA.CONTEXTO, LOGERROSINCJAVA.CODEMPRESA, LOGERROSINCJAVA.IDTABELAJAVA,\n"
    "       LOGERROSINCJAVA.VERSIONTABELAJAVA, LOGERROSINCJAVA.ERROS, LOGERROSINCJAVA.DATASINC\n"
    "  FROM LOGERROSINCJAVA";
const char* const kSelectProcesso =
    "SELECT LOGPROCESSOSINCJAVA.ID, LOGPROCESSOSINCJAVA.CONTEXTO, LOGPROCESSOSINCJAVA.CODEMPRESA,\n"
    "       LOGPROCESSOSINCJAVA.ERROS, LOGPROCESSOSINCJAVA.DATASINC\n"
    "  FROM LOGPROCESSOSINCJAVA";
const char* const kSelectErroECF =
    "SELECT LOGERROSINCECFJAVA.ID, LOGERROSINCECFJAVA.CONTEXTO, LOGERROSINCECFJAVA.CODEMPRESA, LOGERROSINCECFJAVA.CHAVE,\n"
    "       LOGERROSINCECFJAVA.ERROS, LOGERROSINCECFJAVA.DATASINC\n"
    "  FROM LOGERROSINCECFJAVA";

// Copies the current row without moving the cursor. The caller must have opened the query and
// checked that it is not at its end; stepping on is left to Listar.
std::unique_ptr<TLogerrosincjava> LerErro(Query& q) {
    auto r = std::make_unique<TLogerrosincjava>();
    r->Id = q.FieldByName("ID").AsInteger();
    r->Contexto = q.FieldByName("CONTEXTO").AsString();
    r->Codempresa = q.FieldByName("CODEMPRESA").AsString();
    r->Idtabelajava = q.FieldByName("IDTABELAJAVA").AsInteger();
    r->Versiontabelajava = q.FieldByName("VERSIONTABELAJAVA").AsDateTime();
    r->Erros = q.FieldByName("ERROS").AsString();
    r->DataSinc = q.FieldByName("DATASINC").AsDateTime();
    return r;
}

// Serves both listar and listarPagina, which have separate SELECT texts, so a field added here has
// to be added to both of them.
std::unique_ptr<TLogprocessosincjava> LerProcesso(Query& q) {
    auto r = std::make_unique<TLogprocessosincjava>();
    r->Id = q.FieldByName("ID").AsInteger();
    r->Contexto = q.FieldByName("CONTEXTO").AsString();
    r->Codempresa = q.FieldByName("CODEMPRESA").AsString();
    r->Erros = q.FieldByName("ERROS").AsString();
    r->DataSinc = q.FieldByName("DATASINC").AsDateTime();
    return r;
}

std::unique_ptr<TLogerrosincecfjava> LerErroECF(Query& q) {
    auto r = std::make_unique<TLogerrosincecfjava>();
    r->Id = q.FieldByName("ID").AsInteger();
    r->Contexto = q.FieldByName("CONTEXTO").AsString();
    r->Codempresa = q.FieldByName("CODEMPRESA").AsString();
    r->Chave = q.FieldByName("CHAVE").AsString();
    r->Erros = q.FieldByName("ERROS").AsString();
    r->DataSinc = q.FieldByName("DATASINC").AsDateTime();
    return r;
}

// Opens the query and collects its rows in the order the database gives them. No rows gives null
// instead of an empty list, so a non-null result holds at least one row;
// excluirLogsProcessoAntigos relies on this to tell that there was nothing to delete.
template <class Col, class Reader> std::unique_ptr<Col> Listar(Query& q, Reader ler) {
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<Col>();
    for (; !q.Eof(); q.Next()) lista->Add(ler(q));
    return lista;
}

// A service can answer with a text longer than the column; the row keeps its start rather than
// the write failing and ending the run.
std::string ErrosGravaveis(const std::string& erros) {
    // The limit counts the chars of the std::string: a text of exactly 8000 is kept whole, one of
    // 8001 loses its last.
    constexpr std::size_t kLarguraErros = 8000;
    return erros.size() > kLarguraErros ? erros.substr(0, kLarguraErros) : erros;
}

// Shared by inserir and alterar, which is possible because both statements name the same seven
// parameters; binding goes by name, so their different order in the SQL does not matter. A new
// column has to be added to both statements, here, to kSelectErro and to LerErro.
void ParamsErro(Query& q, const TLogerrosincjava& log) {
    q.ParamByName("ID").AsInteger(log.Id);
    q.ParamByName("CONTEXTO").AsString(log.Contexto);
    q.ParamByName("CODEMPRESA").AsString(log.Codempresa);
    q.ParamByName("IDTABELAJAVA").AsInteger(log.Idtabelajava);
    q.ParamByName("VERSIONTABELAJAVA").AsDate(log.Versiontabelajava);
    q.ParamByName("ERROS").AsString(ErrosGravaveis(log.Erros));
    q.ParamByName("DATASINC").AsDateTime(DataSincGravada(log.DataSinc));
}

void ParamsErroECF(Query& q, const TLogerrosincecfjava& log) {
    q.ParamByName("ID").AsInteger(log.Id);
    q.ParamByName("CONTEXTO").AsString(log.Contexto);
    q.ParamByName("CODEMPRESA").AsString(log.Codempresa);
    q.ParamByName("CHAVE").AsString(log.Chave);
    q.ParamByName("ERROS").AsString(ErrosGravaveis(log.Erros));
    q.ParamByName("DATASINC").AsDateTime(DataSincGravada(log.DataSinc));
}

// Asked anew at each call, so a change of the logged branch counts from the next operation on.
std::string CodEmpresaLogada() { return TSessao::getInstancia().getFilialLogada().Codempresa; }

} // namespace

// Scans the list from the start. The branch is not compared, so a list holding several branches
// may answer with a row of any of them. The pointer belongs to the list and must not be deleted or
// used after the list is gone.
TLogerrosincecfjava* TColLogerrosincecfjava::buscar(const std::string& contexto, const std::string& chave) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Contexto == contexto && Items(i)->Chave == chave) return Items(i);
    return nullptr;
}

// ---- LOGERROSINCJAVA

TLogerrosincjavaDAO::TLogerrosincjavaDAO() : conexao_(TConexao::getInstancia().getConexao()) {}

std::unique_ptr<TColLogerrosincjava> TLogerrosincjavaDAO::listar(const std::string& filtro) {
    Query q(conexao_);
    q.SetSQL(ComFiltro(kSelectErro, filtro, "WHERE "));
    return Listar<TColLogerrosincjava>(q, LerErro);
}

bool TLogerrosincjavaDAO::inserir(const TLogerrosincjava& log) {
    try {
        Query q(conexao_);
        q.SetSQL("INSERT INTO LOGERROSINCJAVA (ID, CONTEXTO, CODEMPRESA, IDTABELAJAVA, VERSIONTABELAJAVA, ERROS, DATASINC)\n"
                 "VALUES (:ID, :CONTEXTO, :CODEMPRESA, :IDTABELAJAVA, :VERSIONTABELAJAVA, :ERROS, :DATASINC)");
        ParamsErro(q, log);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        FalhaEscrita("inserir", "TLogerrosincjavaDAO", e);
    }
}

// The row is found by Id alone and the other columns are overwritten, so the caller should pass a
// record that was read in full, as gravarLogErro does. True means that the statement ran, not that
// a row matched.
bool TLogerrosincjavaDAO::alterar(const TLogerrosincjava& log) {
    try {
        Query q(conexao_);
        q.SetSQL("UPDATE LOGERROSINCJAVA SET CONTEXTO = :CONTEXTO, CODEMPRESA = :CODEMPRESA, IDTABELAJAVA = :IDTABELAJAVA,\n"
                 "       VERSIONTABELAJAVA = :VERSIONTABELAJAVA, ERROS = :ERROS, DATASINC = :DATASINC\n"
                 " WHERE ID = :ID");
        ParamsErro(q, log);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        FalhaEscrita("atualizar", "TLogerrosincjavaDAO", e);
    }
}

// The 1 is fixed and not a count of deleted rows: an id that does not exist also gives 1.
int TLogerrosincjavaDAO::excluir(int id) {
    try {
        Query q(conexao_);
        q.SetSQL("DELETE FROM LOGERROSINCJAVA WHERE ID = :ID");
        q.ParamByName("ID").AsInteger(id);
        q.ExecSQL();
        return 1;
    } catch (const std::exception& e) {
        FalhaEscrita("apagar", "TLogerrosincjavaDAO", e);
    }
}

// Looks up the three-part key that gravarLogErro uses to recognise a repeated error. There is no
// ordering, so if several rows shared a key, whichever the database returns first would be taken.
std::unique_ptr<TLogerrosincjava> TLogerrosincjavaDAO::buscarPorChave(const std::string& contexto,
                                                                      const std::string& codEmpresa, int idTabelaJava) {
    Query q(conexao_);
    q.SetSQL(std::string(kSelectErro) +
             "\n WHERE LOGERROSINCJAVA.CONTEXTO = :PCONTEXTO AND LOGERROSINCJAVA.CODEMPRESA = :PCODEMPRESA"
             " AND LOGERROSINCJAVA.IDTABELAJAVA = :PCHAVE");
    q.ParamByName("PCONTEXTO").AsString(contexto);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCHAVE").AsInteger(idTabelaJava);
    q.Open();
    if (q.Eof()) return nullptr;
    return LerErro(q);
}

// ---- LOGPROCESSOSINCJAVA

TLogprocessosincjavaDAO::TLogprocessosincjavaDAO() : conexao_(TConexao::getInstancia().getConexao()) {}

// The prefix here has no trailing blank, unlike in the other two DAOs, so a filter without its own
// WHERE must begin with a space.
std::unique_ptr<TColLogprocessosincjava> TLogprocessosincjavaDAO::listar(const std::string& filtro) {
    Query q(conexao_);
    q.SetSQL(ComFiltro(kSelectProcesso, filtro, "WHERE"));
    return Listar<TColLogprocessosincjava>(q, LerProcesso);
}

bool TLogprocessosincjavaDAO::inserir(const TLogprocessosincjava& log) {
    try {
        Query q(conexao_);
        q.SetSQL("INSERT INTO LOGPROCESSOSINCJAVA (ID, CONTEXTO, CODEMPRESA, ERROS, DATASINC)\n"
                 "VALUES (:ID, :CONTEXTO, :CODEMPRESA, :ERROS, :DATASINC)");
        q.ParamByName("ID").AsInteger(log.Id);
        q.ParamByName("CONTEXTO").AsString(log.Contexto);
        q.ParamByName("CODEMPRESA").AsString(log.Codempresa);
        q.ParamByName("ERROS").AsString(ErrosGravaveis(log.Erros));
        q.ParamByName("DATASINC").AsDateTime(DataSincGravada(log.DataSinc));
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        FalhaEscrita("inserir", "TLogprocessosincjavaDAO", e);
    }
}

int TLogprocessosincjavaDAO::excluir(int id) {
    try {
        Query q(conexao_);
        q.SetSQL("DELETE FROM LOGPROCESSOSINCJAVA WHERE ID = :ID");
        q.ParamByName("ID").AsInteger(id);
        q.ExecSQL();
        return 1;
    } catch (const std::exception& e) {
        FalhaEscrita("apagar", "TLogprocessosincjavaDAO", e);
    }
}

// Pages by id instead of by offset, so rows added in the meantime do not shift the following
// pages. If a branch holds ids 45 down to 1, ultimoId 0 gives 45 to 26, passing 26 gives 25 to 6,
// passing 6 gives 5 to 1, and passing 1 gives null, which ends the paging.
std::unique_ptr<TColLogprocessosincjava> TLogprocessosincjavaDAO::listarPagina(const std::string& codEmpresa,
                                                                              int ultimoId) {
    Query q(conexao_);
    std::string sql =
        "SELECT FIRST 20 LOGPROCESSOSINCJAVA.ID, LOGPROCESSOSINCJAVA.CONTEXTO, LOGPROCESSOSINCJAVA.CODEMPRESA,\n"
        "       LOGPROCESSOSINCJAVA.ERROS, LOGPROCESSOSINCJAVA.DATASINC\n"
        "  FROM LOGPROCESSOSINCJAVA\n"
        " WHERE CODEMPRESA = :CODEMPRESA\n";
    if (ultimoId > 0) sql += "   AND ID < :ULTIMOID\n";
    // FIRST takes its 20 rows after this ordering, which is what makes them the highest ids.
    // DATASINC decides only between equal ids.
    sql += " ORDER BY ID DESC,DATASINC DESC";
    q.SetSQL(sql);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    // Bound under the same condition that added the clause, since otherwise the statement has no
    // such parameter.
    if (ultimoId > 0) q.ParamByName("ULTIMOID").AsInteger(ultimoId);
    return Listar<TColLogprocessosincjava>(q, LerProcesso);
}

bool TLogprocessosincjavaDAO::existeLog(const std::string& codEmpresa) {
    Query q(conexao_);
    q.SetSQL("SELECT COUNT(*) AS QUANT FROM LOGPROCESSOSINCJAVA WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    // COUNT gives one row even for a branch without logs, so it is the number that decides.
    return !q.Eof() && q.FieldByName("QUANT").AsInteger() > 0;
}

// ---- LOGERROSINCECFJAVA

TLogerrosincecfjavaDAO::TLogerrosincecfjavaDAO() : conexao_(TConexao::getInstancia().getConexao()) {}

std::unique_ptr<TColLogerrosincecfjava> TLogerrosincecfjavaDAO::listar(const std::string& filtro) {
    Query q(conexao_);
    q.SetSQL(ComFiltro(kSelectErroECF, filtro, "WHERE "));
    return Listar<TColLogerrosincecfjava>(q, LerErroECF);
}

bool TLogerrosincecfjavaDAO::inserir(const TLogerrosincecfjava& log) {
    try {
        Query q(conexao_);
        q.SetSQL("INSERT INTO LOGERROSINCECFJAVA (ID, CONTEXTO, CODEMPRESA, CHAVE, ERROS, DATASINC)\n"
                 "VALUES (:ID, :CONTEXTO, :CODEMPRESA, :CHAVE, :ERROS, :DATASINC)");
        ParamsErroECF(q, log);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        FalhaEscrita("inserir", "TLogerrosincecfjavaDAO", e);
    }
}

bool TLogerrosincecfjavaDAO::alterar(const TLogerrosincecfjava& log) {
    try {
        Query q(conexao_);
        q.SetSQL("UPDATE LOGERROSINCECFJAVA SET CONTEXTO = :CONTEXTO, CODEMPRESA = :CODEMPRESA, CHAVE = :CHAVE,\n"
                 "       ERROS = :ERROS, DATASINC = :DATASINC\n"
                 " WHERE ID = :ID");
        ParamsErroECF(q, log);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        FalhaEscrita("atualizar", "TLogerrosincecfjavaDAO", e);
    }
}

int TLogerrosincecfjavaDAO::excluir(int id) {
    try {
        Query q(conexao_);
        q.SetSQL("DELETE FROM LOGERROSINCECFJAVA WHERE ID = :ID");
        q.ParamByName("ID").AsInteger(id);
        q.ExecSQL();
        return 1;
    } catch (const std::exception& e) {
        FalhaEscrita("apagar", "TLogerrosincecfjavaDAO", e);
    }
}

// Same look-up as for LOGERROSINCJAVA, but the last part of the key is text. Binding it as a
// parameter means that quotes within the key need no escaping.
std::unique_ptr<TLogerrosincecfjava> TLogerrosincecfjavaDAO::buscarPorChave(const std::string& contexto,
                                                                            const std::string& codEmpresa,
                                                                            const std::string& chave) {
    Query q(conexao_);
    q.SetSQL(std::string(kSelectErroECF) +
             "\n WHERE LOGERROSINCECFJAVA.CONTEXTO = :PCONTEXTO AND LOGERROSINCECFJAVA.CODEMPRESA = :PCODEMPRESA"
             " AND LOGERROSINCECFJAVA.CHAVE = :PCHAVE");
    q.ParamByName("PCONTEXTO").AsString(contexto);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCHAVE").AsString(chave);
    q.Open();
    if (q.Eof()) return nullptr;
    return LerErroECF(q);
}

// ---- business object

TLogSincronizacaoJavaBO& TLogSincronizacaoJavaBO::getInstancia() {
    // Built on the first call and kept until the program ends; the language makes this first
    // construction happen once even when threads race for it.
    static TLogSincronizacaoJavaBO instancia;
    return instancia;
}

namespace {
// Runs f and returns its result unchanged; a std::exception leaves as plat::Exception with texto
// in front. A cause "x" under gravarLogErro reads "Falha ao gravar log de sincronização java.", a
// carriage return, then "x". The return type comes from f, so the return statements of a lambda
// passed here must agree on one type.
template <class F> auto Envolve(const std::string& texto, F f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        throw plat::Exception(texto + e.what());
    }
}
} // namespace

bool TLogSincronizacaoJavaBO::gravarLogErro(TLogerrosincjava& log) {
    return Envolve("Falha ao gravar log de sincronização java.\r", [&] {
        // Set before the look-up because the branch is part of the key. The caller's object is
        // changed, and whatever it held in these two fields is lost.
        log.Codempresa = CodEmpresaLogada();
        log.DataSinc = plat::Now();
        TLogerrosincjavaDAO dao;
        // An error that comes back for the same context, branch and table id refreshes its row
        // instead of adding another. The row read from the table is the one updated, so it keeps
        // its Id, and log.Id plays no part in this case.
        if (auto existente = dao.buscarPorChave(log.Contexto, log.Codempresa, log.Idtabelajava)) {
            existente->Erros = log.Erros;
            existente->DataSinc = plat::Now();
            existente->Versiontabelajava = log.Versiontabelajava;
            dao.alterar(*existente);
        } else {
            dao.inserir(log);
        }
        return true;
    });
}

bool TLogSincronizacaoJavaBO::gravarLogErroECF(TLogerrosincecfjava& log) {
    return Envolve("Falha ao gravar log de sincronização ECF/Java.\r", [&] {
        log.Codempresa = CodEmpresaLogada();
        log.DataSinc = plat::Now();
        TLogerrosincecfjavaDAO dao;
        // Works as in gravarLogErro, with Chave in place of the table id and no version to carry
        // over.
        if (auto existente = dao.buscarPorChave(log.Contexto, log.Codempresa, log.Chave)) {
            existente->Erros = log.Erros;
            existente->DataSinc = plat::Now();
            dao.alterar(*existente);
        } else {
            dao.inserir(log);
        }
        return true;
    });
}

bool TLogSincronizacaoJavaBO::gravarLogProcesso(TLogprocessosincjava& log) {
    return Envolve("Falha ao gravar log de processo da sincronização Java.\r", [&] {
        log.Codempresa = CodEmpresaLogada();
        log.DataSinc = plat::Now();
        TLogprocessosincjavaDAO dao;
        // No look-up comes first: each call adds a row, so repeated failures remain visible as a
        // history until excluirLogsProcessoAntigos removes them.
        return dao.inserir(log);
    });
}

bool TLogSincronizacaoJavaBO::excluirLogErro(const std::string& contexto, int idTabelaJava) {
    return Envolve("Falha ao excluir log de sincronização java.\r", [&] {
        TLogerrosincjavaDAO dao;
        // Searches within the logged branch, so an error of another branch with the same context
        // and id stays untouched.
        auto existente = dao.buscarPorChave(contexto, CodEmpresaLogada(), idTabelaJava);
        // False tells the caller that there was no error to clear; it is not a failure, since
        // failures are raised.
        if (!existente) return false;
        dao.excluir(existente->Id);
        return true;
    });
}

bool TLogSincronizacaoJavaBO::excluirLogErroECF(const std::string& contexto, const std::string& chave) {
    return Envolve("Falha ao excluir log de sincronização ecf/java.\r", [&] {
        TLogerrosincecfjavaDAO dao;
        auto existente = dao.buscarPorChave(contexto, CodEmpresaLogada(), chave);
        if (!existente) return false;
        dao.excluir(existente->Id);
        return true;
    });
}

// The branch code goes quoted: a code that is not a number must not change the statement.
std::unique_ptr<TColLogerrosincjava> TLogSincronizacaoJavaBO::buscarErrosSincronizacao(const std::string& codEmpresa) {
    return Envolve("Erro ao busca erros de sincronização. Motivo: ",
                   [&] { return TLogerrosincjavaDAO().listar("CODEMPRESA = " + plat::QuotedStr(codEmpresa)); });
}

std::unique_ptr<TColLogerrosincecfjava> TLogSincronizacaoJavaBO::buscarErrosSincronizacaoECF(
    const std::string& codEmpresa) {
    return Envolve("Erro ao busca erros de sincronização. Motivo: ",
                   [&] { return TLogerrosincecfjavaDAO().listar("CODEMPRESA = " + plat::QuotedStr(codEmpresa)); });
}

std::unique_ptr<TColLogprocessosincjava> TLogSincronizacaoJavaBO::buscarLogsProcesso(const std::string& codEmpresa,
                                                                                    int ultimoId) {
    return Envolve("Falha ao buscar logs de processo da sincronização Java.\r",
                   [&] { return TLogprocessosincjavaDAO().listarPagina(codEmpresa, ultimoId); });
}

bool TLogSincronizacaoJavaBO::existeLogProcesso(const std::string& codEmpresa) {
    return Envolve("Falha ao verificar se existe log de processo da sincronização Java.\r",
                   [&] { return TLogprocessosincjavaDAO().existeLog(codEmpresa); });
}

bool TLogSincronizacaoJavaBO::excluirLogsProcessoAntigos() {
    return Envolve("Falha ao excluir log de sincronização processos.\r", [&] {
        TLogprocessosincjavaDAO dao;
        // TDateTime counts in days, so 7.0 is exactly one week back to the second, not the start
        // of that day.
        const TDateTime limite = plat::Now() - 7.0;
        // The leading blank is needed because this listar joins "WHERE" directly to the filter;
        // without it the statement would read "WHEREDATASINC". The comparison is strict, so a row
        // stamped exactly at the limit stays.
        auto lista = dao.listar(" DATASINC < " + plat::QuotedStr(TextoDataSinc(limite)));
        if (!lista) return false;
        // Deletes row by row, and the first failure stops the loop and is raised. Rows whose Id is
        // 0 or below are passed over, so true means that old rows were found, not that each one
        // was deleted.
        for (int i = 0; i < lista->Count(); ++i)
            if (lista->Items(i)->Id > 0) dao.excluir(lista->Items(i)->Id);
        return true;
    });
}
