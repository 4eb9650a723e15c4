#include "sync/insercaofixa.h"

#include <cmath>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/rtti/rtti.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"

namespace {

// The literal the writer's compacted insert puts for the value, or null when it binds it.
const char* Literal(const plat::PropInfo& p, const plat::TObject& registro) {
    const plat::Variant v = p.GetValue(registro);
    switch (p.Kind()) {
    case plat::PropKind::String: return v.AsString().empty() ? "''" : nullptr;
    case plat::PropKind::Integer:
    case plat::PropKind::Int64:
    case plat::PropKind::Boolean:
    case plat::PropKind::Enum: return v.AsInt64() == 0 ? "0" : nullptr;
    case plat::PropKind::Double: {
        const double d = v.AsDouble();
        return d == 0 && !std::signbit(d) ? "0" : nullptr;
    }
    case plat::PropKind::DateTime: return nullptr;  // dates keep their own conversion
    default: return "NULL";                         // never bound
    }
}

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
    default: break;
    }
}

} // namespace

TInsercaoFixa::TInsercaoFixa(plat::db::Connection& conexao, const std::string& tabela,
                             const std::vector<std::string>& colunas, const plat::TObject& padrao,
                             std::initializer_list<const char*> variaveis, std::string classe)
    : classe_(std::move(classe)) {
    const plat::ClassInfo* info = padrao.ClassInfo();
    std::string nomes, valores;
    for (const std::string& coluna : colunas) {
        const plat::PropInfo* p = info->FindProperty(coluna);
        bool variavel = false;
        for (const char* v : variaveis) variavel = variavel || plat::SameText(coluna, v);
        const char* literal = !p ? "NULL" : variavel ? nullptr : Literal(*p, padrao);
        if (!nomes.empty()) {
            nomes += ", ";
            valores += ", ";
        }
        nomes += coluna;
        if (literal) {
            valores += literal;
        } else {
            valores += ":" + coluna;
            parametros_.push_back(p);
        }
    }
    sql_ = "INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + valores + ")";
    query_ = std::make_unique<plat::db::Query>(conexao);
    query_->SetSQL(sql_);
    if (query_->ParamCount() != static_cast<int>(parametros_.size()))
        throw plat::Exception("Inserção de " + tabela + ": parâmetros repetidos.");
}

TInsercaoFixa::~TInsercaoFixa() = default;

void TInsercaoFixa::Insere(const plat::TObject& registro) {
    for (std::size_t i = 0; i < parametros_.size(); ++i)
        Atribui(query_->Params(static_cast<int>(i)), *parametros_[i], registro);
    try {
        query_->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", classe_, e));
    }
}
