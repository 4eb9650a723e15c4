/*
 * Reads and writes the benefit-code rows, reads the settings of a tax code and gathers the tax
 * codes listed in MOTIVO_DESONERACAO. The row of CODIGOBENEFICIO is addressed by state, product
 * and tax code together, and one shared condition and one binding helper keep the statements in
 * step. Lookups give a null pointer when no row matches, while writes return true or throw, so
 * their result does not tell how many rows were touched. The list methods repeat the single-row
 * ones in list order. No transaction is opened or committed here, so grouping several writes is up
 * to the caller.
 */
#include "pos-records/tax/codigobeneficio.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"

using namespace dbacesso;

namespace {

// The names carry the table prefix because the last column is called the same as the table itself.
const char* const kColunasCodigoBeneficio =
    "CODIGOBENEFICIO.UF, CODIGOBENEFICIO.CODPROD, CODIGOBENEFICIO.CODIGOTRIBUTARIO, "
    "CODIGOBENEFICIO.TIPOCODTRIBUTARIO, CODIGOBENEFICIO.CODIGOBENEFICIO";

// Starts with a space because it is glued straight onto a table name or a Set list. Its three
// parameter names must stay equal to those bound by Chave.
const char* const kChaveCodigoBeneficio = " Where UF = :UF And CODPROD = :CODPROD And CODIGOTRIBUTARIO = :CODIGOTRIBUTARIO";

// Binds the three key parameters. The insert uses it too, for its values, so renaming a parameter
// means changing the shared condition and the Insert text together.
void Chave(plat::db::Query& q, const std::string& uf, const std::string& codProd, const std::string& codigo) {
    Texto(q, "UF", uf);
    Texto(q, "CODPROD", codProd);
    Texto(q, "CODIGOTRIBUTARIO", codigo);
}

} // namespace

// Reads the first matching row into a new record that the caller owns. CodigobeneficioAnterior is
// left empty, since no column feeds it.
std::unique_ptr<TCodigobeneficio> TCodigobeneficioDAO::buscar(const std::string& uf, const std::string& codProd,
                                                              const std::string& codigoTributario) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Select ") + kColunasCodigoBeneficio + " From CODIGOBENEFICIO" + kChaveCodigoBeneficio);
    Chave(q, uf, codProd, codigoTributario);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TCodigobeneficio>();
    r->Uf = LeTexto(q, "UF");
    r->Codprod = LeTexto(q, "CODPROD");
    r->Codigotributario = LeTexto(q, "CODIGOTRIBUTARIO");
    r->Tipocodtributario = LeInteiro(q, "TIPOCODTRIBUTARIO");
    r->Codigobeneficio = LeTexto(q, "CODIGOBENEFICIO");
    return r;
}

// Adds the benefit code to the key condition, so true means that this very key holds this very
// code. A row with the same key but another code gives false, which buscar would still return.
bool TCodigobeneficioDAO::existe(const std::string& uf, const std::string& codProd,
                                 const std::string& codigoTributario, const std::string& codigoBeneficio) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Select ") + kColunasCodigoBeneficio + " From CODIGOBENEFICIO" + kChaveCodigoBeneficio +
             " And Upper(CODIGOBENEFICIO) = :CODIGOBENEFICIO");
    Chave(q, uf, codProd, codigoTributario);
    // The column is upper-cased in the SQL, so the value must be upper-cased too or a code typed
    // in lower case would not match.
    Texto(q, "CODIGOBENEFICIO", plat::AnsiUpperCase(codigoBeneficio));
    q.Open();
    return !q.Eof();
}

bool TCodigobeneficioDAO::inserir(const TCodigobeneficio& r) {
    plat::db::Query q(conexao_);
    q.SetSQL("Insert Into CODIGOBENEFICIO (UF, CODPROD, CODIGOTRIBUTARIO, TIPOCODTRIBUTARIO, CODIGOBENEFICIO) "
             "Values (:UF, :CODPROD, :CODIGOTRIBUTARIO, :TIPOCODTRIBUTARIO, :CODIGOBENEFICIO)");
    Chave(q, r.Uf, r.Codprod, r.Codigotributario);
    Inteiro(q, "TIPOCODTRIBUTARIO", r.Tipocodtributario);
    Texto(q, "CODIGOBENEFICIO", r.Codigobeneficio);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        // A driver error is turned into the platform's exception with a message naming the
        // operation and the class. Callers therefore see failures as exceptions, not as a false
        // result.
        throw plat::Exception(MensagemErroGravacao("inserir", "TCodigobeneficioDAO", e));
    }
}

// Inserts one row at a time and stops at the first failure, which leaves as the exception of
// inserir. Rows inserted before it are not undone here. An empty list gives true.
bool TCodigobeneficioDAO::inserirLista(const TColCodigobeneficio& lista) {
    for (int i = 0; i < lista.Count(); ++i)
        if (!inserir(*lista.GetItem(i))) return false;
    return true;
}

// Changes only the type and the benefit code. The key fields of the record choose the row, so
// moving a row to another state, product or tax code cannot be done through this method. Matching
// no row still returns true.
bool TCodigobeneficioDAO::alterar(const TCodigobeneficio& r) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Update CODIGOBENEFICIO Set TIPOCODTRIBUTARIO = :TIPOCODTRIBUTARIO, "
                         "CODIGOBENEFICIO = :CODIGOBENEFICIO") + kChaveCodigoBeneficio);
    Chave(q, r.Uf, r.Codprod, r.Codigotributario);
    Inteiro(q, "TIPOCODTRIBUTARIO", r.Tipocodtributario);
    Texto(q, "CODIGOBENEFICIO", r.Codigobeneficio);
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("atualizar", "TCodigobeneficioDAO", e));
    }
}

bool TCodigobeneficioDAO::excluir(const std::string& uf, const std::string& codProd,
                                  const std::string& codigoTributario) {
    plat::db::Query q(conexao_);
    // An empty tax code widens the delete to the whole product in that state, so a caller meaning
    // a single row must make sure the code is filled in. This branch binds only two values because
    // its statement has no third parameter.
    if (codigoTributario.empty()) {
        q.SetSQL("Delete From CODIGOBENEFICIO Where UF = :UF And CODPROD = :CODPROD");
        Texto(q, "UF", uf);
        Texto(q, "CODPROD", codProd);
    } else {
        q.SetSQL(std::string("Delete From CODIGOBENEFICIO") + kChaveCodigoBeneficio);
        Chave(q, uf, codProd, codigoTributario);
    }
    try {
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao("apagar", "TCodigobeneficioDAO", e));
    }
}

// Uses only the key fields of each record. A record whose tax code is empty removes all rows of
// its state and product, as in excluir.
bool TCodigobeneficioDAO::excluirLista(const TColCodigobeneficio& lista) {
    for (int i = 0; i < lista.Count(); ++i) {
        const auto& r = *lista.GetItem(i);
        if (!excluir(r.Uf, r.Codprod, r.Codigotributario)) return false;
    }
    return true;
}

// The settings are kept per state and tax code, with no product in the key. A null result means
// the pair has no settings row, which callers must tell apart from a row with both flags off.
std::unique_ptr<TCodigobeneficio_config> TCodigobeneficio_configDAO::buscar(const std::string& uf,
                                                                            const std::string& codigoTributario) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select CODIGOBENEFICIO_CONFIG.UF, CODIGOBENEFICIO_CONFIG.CODIGOTRIBUTARIO, "
             "CODIGOBENEFICIO_CONFIG.TIPOCODTRIBUTARIO, CODIGOBENEFICIO_CONFIG.HABILITADO, "
             "CODIGOBENEFICIO_CONFIG.OBRIGATORIO From CODIGOBENEFICIO_CONFIG "
             "Where UF = :UF And CODIGOTRIBUTARIO = :CODIGOTRIBUTARIO");
    Texto(q, "UF", uf);
    Texto(q, "CODIGOTRIBUTARIO", codigoTributario);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TCodigobeneficio_config>();
    r->Uf = LeTexto(q, "UF");
    r->Codigotributario = LeTexto(q, "CODIGOTRIBUTARIO");
    r->Tipocodtributario = LeInteiro(q, "TIPOCODTRIBUTARIO");
    // Only the value 1 turns a flag on; 0, 2 or another number reads as false.
    r->Habilitado = LeInteiro(q, "HABILITADO") == 1;
    r->Obrigatorio = LeInteiro(q, "OBRIGATORIO") == 1;
    return r;
}

std::string TMotivoDesoneracaoDAO::codigosTributarios(const std::string& condicao) {
    std::string sql = "Select MOTIVO_DESONERACAO.CODIGOS_TRIBUTARIOS From MOTIVO_DESONERACAO";
    if (!plat::Trim(condicao).empty()) {
        // A condition without the word gets it added: "X = 1" becomes " WHERE X = 1", while "where
        // X = 1" only gets a space in front. The comparison is made on an upper-cased copy, and
        // the text itself is appended unchanged.
        sql += plat::Pos("WHERE", plat::UpperCase(plat::Trim(condicao))) > 0 ? " " : " WHERE ";
        sql += condicao;
    }
    // Grouping makes each stored value come once, so it has to follow the condition in the
    // statement.
    sql += " Group By MOTIVO_DESONERACAO.CODIGOS_TRIBUTARIOS";
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    std::string codigos;
    // The comma goes before each value except the first, so rows "40" and "41" give "40,41" and no
    // rows give an empty string.
    for (bool primeiro = true; !q.Eof(); q.Next(), primeiro = false) {
        if (!primeiro) codigos += ",";
        codigos += LeTexto(q, "CODIGOS_TRIBUTARIOS");
    }
    return codigos;
}

