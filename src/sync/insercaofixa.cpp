/*
 * Inserts records through a statement whose text is built once, with a fresh record's values as
 * literals and the remaining columns as parameters. Both constructors split the columns this way
 * and remember, for a literal backed by a property, the value it stands for. Insere first compares
 * the record with those values, then binds the parameters and executes. One constructor works from
 * a column list and binds by position; the other takes the insert and the binding from a generic
 * writer.
 */
#include "sync/insercaofixa.h"

#include <cstring>

#include "core/genericdao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/rtti/rtti.h"
#include "platform/db/insercaocompacta.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"

namespace {

// As the product writers bind a property to its parameter.
void Atribui(plat::db::Param& param, const plat::PropInfo& p, const plat::TObject& registro) {
    const plat::Variant v = p.GetValue(registro);
    switch (p.Kind()) {
    case plat::PropKind::String: param.AsString(v.AsString()); break;
    case plat::PropKind::Integer:
    case plat::PropKind::Boolean:
    case plat::PropKind::Enum: param.AsInteger(v.AsInteger()); break;
    case plat::PropKind::Int64: param.AsInt64(v.AsInt64()); break;
    case plat::PropKind::Double: param.AsFloat(v.AsDouble()); break;
    case plat::PropKind::DateTime: param.AsDate(v.AsDateTime()); break;
    // Other kinds leave the parameter unbound.
    default: break;
    }
}

// The property's value in a form compared exactly (a double by its bits).
std::string Comparavel(const plat::PropInfo& p, const plat::TObject& registro) {
    const plat::Variant v = p.GetValue(registro);
    switch (p.Kind()) {
    case plat::PropKind::String: return v.AsString();
    case plat::PropKind::Double:
    case plat::PropKind::DateTime: {
        // Comparing bits makes 0.0 and -0.0 different, so such a record is refused rather than
        // written with a literal that is not exactly its value.
        const double d = p.Kind() == plat::PropKind::Double ? v.AsDouble() : v.AsDateTime().value;
        std::string s(sizeof d, '\0');
        std::memcpy(s.data(), &d, sizeof d);
        return s;
    }
    case plat::PropKind::Integer:
    case plat::PropKind::Int64:
    case plat::PropKind::Boolean:
    case plat::PropKind::Enum: return std::to_string(v.AsInt64());
    default: return {};
    }
}

// Letter case is ignored, so "codprod" in the list matches a column CODPROD.
bool Variavel(const std::string& nome, std::initializer_list<const char*> variaveis) {
    for (const char* v : variaveis)
        if (plat::SameText(nome, v)) return true;
    return false;
}

// Adds a column to the insert's lists: its literal, or a parameter of its own name.
void Acrescenta(std::string& nomes, std::string& valores, const std::string& coluna, const char* literal) {
    // Both lists grow together, so testing one is enough to place the commas in both. A parameter
    // CODPROD followed by a column QTD with literal 0 gives "CODPROD, QTD" and ":CODPROD, 0".
    if (!nomes.empty()) {
        nomes += ", ";
        valores += ", ";
    }
    nomes += coluna;
    valores += literal ? std::string(literal) : ":" + coluna;
}

} // namespace

void TInsercaoFixa::Fixa(const plat::PropInfo* p, const plat::TObject& padrao) {
    // A column without a property has nothing to compare, so it adds no condition on later
    // records.
    if (p) fixos_.push_back({p, Comparavel(*p, padrao)});
}

TInsercaoFixa::TInsercaoFixa(plat::db::Connection& conexao, const std::string& tabela,
                             const std::vector<std::string>& colunas, const plat::TObject& padrao,
                             std::initializer_list<const char*> variaveis, std::string classe)
    : classe_(std::move(classe)) {
    const plat::ClassInfo* info = padrao.ClassInfo();
    plat::db::Query rascunho(conexao);
    std::string nomes, valores;
    for (const std::string& coluna : colunas) {
        const plat::PropInfo* p = info->FindProperty(coluna);
        const char* literal = "NULL";  // never bound
        if (p && !Variavel(coluna, variaveis)) {
            // This query is never opened. It only supplies a parameter to bind, so that the
            // literal comes from the same binding Insere uses for the parameters.
            rascunho.SetSQL("SELECT :V FROM RDB$DATABASE");
            Atribui(rascunho.Params(0), *p, padrao);
            literal = plat::db::LiteralCompacto(rascunho.Params(0));
        } else if (p) {
            literal = nullptr;
        }
        Acrescenta(nomes, valores, coluna, literal);
        // A null literal means the column is variable or its value has no compact literal; either
        // way it becomes a parameter and is not compared. A column without a property keeps
        // "NULL", so parametros_ never receives a null pointer.
        if (literal)
            Fixa(p, padrao);
        else
            parametros_.push_back(p);
    }
    sql_ = "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + valores + ")";
    query_ = std::make_unique<plat::db::Query>(conexao);
    query_->SetSQL(sql_);
    // Insere pairs parameter i with parametros_[i], so the counts must agree before any row is
    // bound.
    if (query_->ParamCount() != static_cast<int>(parametros_.size()))
        throw plat::Exception("Inserção de " + tabela + ": parâmetros repetidos.");
}

TInsercaoFixa::TInsercaoFixa(TGenericDAO& escritor, const plat::TObject& padrao,
                             std::initializer_list<const char*> variaveis)
    : escritor_(&escritor) {
    plat::db::Query completa(escritor.Conexao());
    completa.SetSQL(escritor.SqlInsert());
    // The full insert is bound with the fresh record but not executed; its parameters then show
    // the value the writer would send for each column.
    escritor.AtribuiParametros(completa, padrao);
    const plat::ClassInfo* info = padrao.ClassInfo();
    std::string nomes, valores;
    for (int i = 0; i < completa.ParamCount(); ++i) {
        // The parameter's name also serves as the column name in the new statement, so the
        // writer's insert must name both alike.
        const plat::db::Param& param = completa.Params(i);
        const std::string& coluna = param.Name();
        const char* literal = Variavel(coluna, variaveis) ? nullptr : plat::db::LiteralCompacto(param);
        Acrescenta(nomes, valores, coluna, literal);
        if (literal) Fixa(info->FindProperty(coluna), padrao);
    }
    sql_ = "INSERT INTO " + escritor.Tabela() + " (" + nomes + ") VALUES (" + valores + ")";
    query_ = std::make_unique<plat::db::Query>(escritor.Conexao());
    query_->SetSQL(sql_);
}

TInsercaoFixa::~TInsercaoFixa() = default;

bool TInsercaoFixa::Insere(const plat::TObject& registro) {
    // Runs before any binding or execution, so a refused record leaves the database untouched and
    // the caller can still write it another way.
    for (const Fixo& f : fixos_)
        if (Comparavel(*f.prop, registro) != f.valor) return false;
    // Set only by the generic-writer constructor, which leaves parametros_ empty because the
    // writer does the binding.
    if (escritor_) {
        try {
            escritor_->AtribuiParametros(*query_, registro);
            query_->ExecSQL();
        } catch (const std::exception& e) {
            throw plat::Exception("Não foi possível inserir o registro da tabela " + escritor_->Tabela() + ". " +
                                  e.what());
        }
        return true;
    }
    // Every parameter is bound again for each record, so no value from the previous row carries
    // over.
    for (std::size_t i = 0; i < parametros_.size(); ++i)
        Atribui(query_->Params(static_cast<int>(i)), *parametros_[i], registro);
    try {
        query_->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", classe_, e));
    }
    return true;
}
