/*
 * Thin wrappers that bind a query parameter or read a field by name, one for each value type, plus
 * the text of writing errors. The binders need the SQL set beforehand, and the readers need an
 * open query on a row.
 */
#include "pos-records/parameters/dbacesso.h"

namespace dbacesso {

void Texto(Query& q, std::string_view param, const std::string& valor) { q.ParamByName(param).AsString(valor); }
void Inteiro(Query& q, std::string_view param, int valor) { q.ParamByName(param).AsInteger(valor); }
void Real(Query& q, std::string_view param, double valor) { q.ParamByName(param).AsFloat(valor); }
void Data(Query& q, std::string_view param, TDateTime valor) { q.ParamByName(param).AsDate(valor); }
void DataHora(Query& q, std::string_view param, TDateTime valor) { q.ParamByName(param).AsDateTime(valor); }
void Blob(Query& q, std::string_view param, const std::string& valor) { q.ParamByName(param).AsBlobText(valor); }

// Looks the column up without reading it. Call it before a reader when the column may be absent.
bool TemCampo(Query& q, std::string_view campo) { return q.FindField(campo) != nullptr; }
std::string LeTexto(Query& q, std::string_view campo) { return q.FieldByName(campo).AsString(); }
int LeInteiro(Query& q, std::string_view campo) { return q.FieldByName(campo).AsInteger(); }
double LeReal(Query& q, std::string_view campo) { return q.FieldByName(campo).AsFloat(); }
TDateTime LeDataHora(Query& q, std::string_view campo) { return q.FieldByName(campo).AsDateTime(); }

// Only builds the text; throwing it is left to the caller. The line break is a lone CR, as in "...
// os dados da TParaDivEmpDao.\rMotivo: x".
std::string MensagemErroGravacao(std::string_view verbo, std::string_view classe, const std::exception& causa) {
    std::string msg = "Ocorreu um erro ao tentar ";
    msg += verbo;
    msg += " os dados da ";
    msg += classe;
    msg += ".\rMotivo: ";
    msg += causa.what();
    return msg;
}

} // namespace dbacesso
