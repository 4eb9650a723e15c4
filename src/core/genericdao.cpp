/*
 * Builds and runs the SQL of one table from the published properties of an entity class. Reads and
 * deletes go through NaTabela, which binds the caller's parameters, and CriaEntidade turns rows
 * into entities with the column map kept by MapaDe. Inserts and updates take both their column
 * names and their values from PropriedadesEscalares, so the two always cover the same properties.
 * A failure inside a statement comes back as one exception naming the table. The kept map and
 * insert text are members without a lock, so calls on one DAO must not overlap between threads.
 */
#include "core/genericdao.h"

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "platform/text/text.h"

// Column-to-property mapping of one result set: it is used for every row.
struct TGenericDAO::Mapa {
    // Compared by address only, to recognise the query; it is not followed, so it may outlive the
    // query it names.
    const plat::db::Query* query = nullptr;
    std::string sql;
    std::vector<std::pair<int, const plat::PropInfo*>> colunas;  // field index, property
};

namespace {
// Objects and lists have no single column value, so they stay out of the column map and of the
// generated statements.
bool Escalar(const plat::PropInfo* p) {
    return p->Kind() != plat::PropKind::Object && p->Kind() != plat::PropKind::List;
}

// Columns that hold long texts and go as blobs.
bool ColunaBlob(const std::string& tabela, const std::string& coluna) {
    return (plat::SameText(tabela, "PEDIDOC") && plat::SameText(coluna, "OBSERVACAO")) ||
           (plat::SameText(tabela, "CONFIGCARTEIRADIGITAL") && plat::SameText(coluna, "IMAGEMQRCODEPIX"));
}
} // namespace

// The value the text "dd.mm.yyyy hh:nn:ss" carries: milliseconds dropped.
TDateTime AteOSegundo(TDateTime dt) {
    int a, m, d, h, n, seg, ms;
    plat::DecodeDateTime(dt, a, m, d, h, n, seg, ms);
    // The milliseconds are cut, not rounded: 10:15:30.750 becomes 10:15:30.000.
    return plat::EncodeDateTime(a, m, d, h, n, seg, 0);
}

TGenericDAO::TGenericDAO(plat::db::Connection& conexao, std::string tabela, const plat::ClassInfo& entidade)
    : conexao_(conexao), tabela_(std::move(tabela)), entidade_(entidade) {}

TGenericDAO::~TGenericDAO() = default;

std::string TGenericDAO::Quoted(const std::string& valor) { return plat::QuotedStr(valor); }

std::string TGenericDAO::Condicao(const std::string& condicao) {
    // No condition means no WHERE, so the statement then covers the whole table.
    if (condicao.empty()) return {};
    // WHERE in any case and at any position marks the text as already complete. Without it,
    // "CODIGO = :PCODIGO" becomes " WHERE CODIGO = :PCODIGO" on a new line.
    if (plat::Pos("WHERE", plat::UpperCase(condicao)) > 0) return "\r" + condicao;
    return "\r WHERE " + condicao;
}

void TGenericDAO::VerificaTabela() const {
    if (tabela_.empty()) throw plat::Exception("Entidade não definida.");
}

// The order of this list fixes the order of names and values in the generated statements, which
// must line up in an insert. The pointers belong to the class description and are not to be freed.
std::vector<const plat::PropInfo*> TGenericDAO::PropriedadesEscalares() const {
    std::vector<const plat::PropInfo*> props;
    for (const plat::PropInfo* p : entidade_.Properties())
        if (Escalar(p) && p->IsReadable()) props.push_back(p);
    return props;
}

// Date-times are passed on whole here, while those of an entity are cut to the second by
// AtribuiParametros. A condition that compares with a stored time has to allow for that.
void AtribuiParametrosSql(plat::db::Query& query, const TParametrosSql& parametros) {
    for (const auto& [nome, valor] : parametros) {
        if (valor.Type() == plat::VarType::DateTime)
            query.ParamByName(nome).AsDateTime(valor.AsDateTime());
        else
            query.ParamByName(nome).Value(valor);
    }
}

namespace {
// Runs one statement on the DAO's table with the caller's parameters bound; any failure is
// reported as what could not be done on that table, followed by the cause.
template <class Usa>
auto NaTabela(plat::db::Connection& conexao, const std::string& tabela, const std::string& falha,
              const TParametrosSql& parametros, const std::string& sql, Usa&& usa) {
    // The query lives only inside this block, so the callback must return a result that does not
    // refer to it. Preparing, binding and running all share the same error prefix.
    try {
        plat::db::Query query(conexao);
        query.SetSQL(sql);
        AtribuiParametrosSql(query, parametros);
        return usa(query);
    } catch (const std::exception& e) {
        throw plat::Exception(falha + tabela + ". " + e.what());
    }
}
} // namespace

const TGenericDAO::Mapa& TGenericDAO::MapaDe(plat::db::Query& query) {
    // The address alone is not enough: a new local query can sit where an earlier one stood, with
    // other columns at the same indexes. The SQL text tells them apart.
    if (mapa_ && mapa_->query == &query && mapa_->sql == query.SQL()) return *mapa_;
    auto mapa = std::make_unique<Mapa>();
    mapa->query = &query;
    mapa->sql = query.SQL();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const plat::PropInfo* p = entidade_.FindProperty(plat::Trim(query.Fields(i).Name()));
        // Columns without a writable scalar property are dropped here, so the loop over the rows
        // needs no such test.
        if (p && Escalar(p) && p->IsWritable()) mapa->colunas.emplace_back(i, p);
    }
    // This frees the earlier map, so a returned reference holds only until a call with another
    // query or SQL text.
    mapa_ = std::move(mapa);
    return *mapa_;
}

std::unique_ptr<plat::TObject> TGenericDAO::CriaEntidade(plat::db::Query& query) {
    std::unique_ptr<plat::TObject> entidade = entidade_.NewBlankInstance();
    for (const auto& [indice, prop] : MapaDe(query).colunas) {
        plat::db::Field& campo = query.Fields(indice);
        // A null column leaves the value the blank instance started with.
        if (campo.IsNull()) continue;
        // The value goes to the property as the field gives it; the reading of "S" as true is done
        // only in PreencheEntidade.
        prop->SetValue(*entidade, campo.AsVariant());
    }
    return entidade;
}

void TGenericDAO::AtribuiParametros(plat::db::Query& query, const plat::TObject& entidade) {
    for (const plat::PropInfo* p : PropriedadesEscalares()) {
        // A statement may use just some of the properties; those without a parameter of their name
        // are passed over.
        plat::db::Param* param = query.FindParam(p->Name());
        if (!param) continue;
        const plat::Variant valor = p->GetValue(entidade);
        switch (p->Kind()) {
        case plat::PropKind::Boolean:
            // Stored as 1 or 0, which matches the test for 1 in PreencheEntidade.
            param->AsInteger(valor.AsBoolean() ? 1 : 0);
            break;
        case plat::PropKind::DateTime: {
            const TDateTime dt = valor.AsDateTime();
            // Zero counts as no date and is written as null, so an unset date does not reach the
            // column as a real day.
            if (dt.value == 0) param->Clear();
            else param->AsDateTime(AteOSegundo(dt));
            break;
        }
        case plat::PropKind::String:
            if (ColunaBlob(tabela_, p->Name())) param->AsBlobText(valor.AsString());
            else param->AsString(valor.AsString());
            break;
        default:
            param->Value(valor);
            break;
        }
    }
}

std::unique_ptr<plat::TObject> TGenericDAO::RetornaRegistro(const std::string& condicao,
                                                            const TParametrosSql& parametros) {
    VerificaTabela();
    return NaTabela(conexao_, tabela_, "Não foi possível retornar o registro da tabela ", parametros,
                    "SELECT *       \r  FROM " + tabela_ + Condicao(condicao),
                    [&](plat::db::Query& query) -> std::unique_ptr<plat::TObject> {
                        query.Open();
                        if (query.Eof()) return nullptr;
                        return CriaEntidade(query);
                    });
}

std::unique_ptr<plat::TObjectList<plat::TObject>> TGenericDAO::RetornaLista(const std::string& condicao,
                                                                           const TParametrosSql& parametros) {
    VerificaTabela();
    return NaTabela(conexao_, tabela_, "Não foi possível retornar os registros da tabela ", parametros,
                    "SELECT *       \r  FROM " + tabela_ + Condicao(condicao),
                    [&](plat::db::Query& query) -> std::unique_ptr<plat::TObjectList<plat::TObject>> {
                        query.Open();
                        if (query.Eof()) return nullptr;
                        auto lista = std::make_unique<plat::TObjectList<plat::TObject>>();
                        // The first row builds the column map and the later ones reuse it, since
                        // query and SQL stay the same.
                        for (; !query.Eof(); query.Next()) lista->Add(CriaEntidade(query));
                        return lista;
                    });
}

// One row is enough to answer, so the select stops at the first and no entity is built.
bool TGenericDAO::Existe(const std::string& condicao, const TParametrosSql& parametros) {
    VerificaTabela();
    return NaTabela(conexao_, tabela_, "Não foi possível retornar o registro da tabela ", parametros,
                    "SELECT FIRST 1 *\r  FROM " + tabela_ + Condicao(condicao), [](plat::db::Query& query) {
                        query.Open();
                        return !query.Eof();
                    });
}

plat::Variant TGenericDAO::RetornaValor(const std::string& condicao, const std::string& campo,
                                        const plat::Variant& padrao, const TParametrosSql& parametros) {
    VerificaTabela();
    return NaTabela(conexao_, tabela_, "Não foi possível retornar o registro da tabela ", parametros,
                    "SELECT FIRST 1 " + campo + "\r  FROM " + tabela_ + Condicao(condicao),
                    [&](plat::db::Query& query) -> plat::Variant {
                        query.Open();
                        // The default stands in only for a missing row; when the row exists, its
                        // field is returned even if null.
                        if (query.Eof()) return padrao;
                        return query.Fields(0).AsVariant();
                    });
}

// Writes every readable scalar property, changed or not, so the entity must be completely filled:
// a property left blank overwrites its column. With properties CODIGO and NOME the list reads
// "CODIGO = :CODIGO, NOME = :NOME".
bool TGenericDAO::Atualizar(const plat::TObject& entidade, const std::string& condicao,
                            const TParametrosSql& parametros) {
    VerificaTabela();
    try {
        std::string sql = "UPDATE " + tabela_ + "\r   SET ";
        bool primeiro = true;
        for (const plat::PropInfo* p : PropriedadesEscalares()) {
            if (!primeiro) sql += ",\r       ";
            sql += p->Name() + " = :" + p->Name();
            primeiro = false;
        }
        sql += Condicao(condicao);
        plat::db::Query query(conexao_);
        query.SetSQL(sql);
        AtribuiParametros(query, entidade);
        // Bound after the entity's values, so where a condition parameter has the name of a
        // property, the caller's value is the one set last.
        AtribuiParametrosSql(query, parametros);
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception("Não foi possível atualizar o registro na tabela " + tabela_ + ". " + e.what());
    }
}

// True means the statement ran, even if no row matched; the row count that Atualizar tests is not
// looked at here.
bool TGenericDAO::Excluir(const std::string& condicao, const TParametrosSql& parametros) {
    VerificaTabela();
    return NaTabela(conexao_, tabela_, "Não foi possível excluir o registro da tabela ", parametros,
                    "DELETE FROM " + tabela_ + Condicao(condicao), [](plat::db::Query& query) {
                        query.ExecSQL();
                        return true;
                    });
}

// Names and parameters grow in the same pass, which keeps them paired. CODIGO and NOME give
// "(CODIGO,\rNOME\r)\rVALUES(:CODIGO,\r:NOME\r)". The text depends only on the class, which is
// fixed for the DAO, so it never needs rebuilding.
const std::string& TGenericDAO::ColunasValores() {
    if (colunasValores_.empty()) {
        std::string nomes, valores;
        for (const plat::PropInfo* p : PropriedadesEscalares()) {
            if (!nomes.empty()) {
                nomes += ",\r";
                valores += ",\r";
            }
            nomes += p->Name();
            valores += ":" + p->Name();
        }
        colunasValores_ = "(" + nomes + "\r)\rVALUES(" + valores + "\r)";
    }
    return colunasValores_;
}

std::string TGenericDAO::SqlInsert() { return "INSERT INTO " + tabela_ + ColunasValores(); }

bool TGenericDAO::Inserir(plat::TObject& entidade, const std::string& campoRetorno) {
    VerificaTabela();
    try {
        std::string sql = SqlInsert();
        // SqlInsert returns a new string, so adding the clause leaves the kept column text
        // unchanged.
        if (!campoRetorno.empty()) sql += "\rRETURNING " + campoRetorno;
        plat::db::Query query(conexao_);
        query.SetSQL(sql);
        AtribuiParametros(query, entidade);
        // Empty texts, zeros and nulls go as literals (a RETURNING insert runs as written).
        plat::db::ExecInsercaoCompacta(query);
        // The returned field has to be read before the query is closed below.
        if (!campoRetorno.empty()) {
            if (plat::db::Field* campo = query.FindField(campoRetorno))
                plat::AssignProperty(entidade, campoRetorno, campo->AsVariant());
        }
        query.Close();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception("Não foi possível inserir o registro da tabela " + tabela_ + ". " + e.what());
    }
}

// Properties are looked up on the entity's own class for every row, with no kept map. A null
// column leaves the earlier value in place, so an entity reused for several rows can carry data
// over from the previous one.
void PreencheEntidade(plat::db::Query& query, plat::TObject& entidade) {
    const plat::ClassInfo* classe = entidade.ClassInfo();
    for (int i = 0; i < query.FieldCount(); ++i) {
        plat::db::Field& campo = query.Fields(i);
        if (campo.IsNull()) continue;
        const plat::PropInfo* p = classe->FindProperty(plat::Trim(campo.Name()));
        if (!p || !Escalar(p) || !p->IsWritable()) continue;
        if (p->Kind() == plat::PropKind::Boolean) {
            const plat::Variant v = campo.AsVariant();
            // Text is trimmed and compared without case, so "s " is true and "N" false. For other
            // types only 1 is true; 2 gives false.
            const bool valor = v.Type() == plat::VarType::String ? plat::SameText(plat::Trim(v.AsString()), "S")
                                                                   : campo.AsInteger() == 1;
            p->SetValue(entidade, plat::Variant(valor));
        } else {
            p->SetValue(entidade, campo.AsVariant());
        }
    }
}
