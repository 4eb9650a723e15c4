/*
 * Holds the type-independent half of the column tables: binding one value by its kind, reading
 * dates, and composing error texts. The templates in the header pick the member and call in here.
 */
#include "pos-records/finance/colunas.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"

namespace financas {

std::string TextoVersao(TDateTime dt) { return plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt); }

void Atribui(plat::db::Query& q, std::string_view param, Tipo tipo, const std::string* texto, int inteiro,
             double real, TDateTime data) {
    plat::db::Param& p = q.ParamByName(param);
    switch (tipo) {
    // Only the argument matching tipo is used; the template fills the rest with null or zero, so
    // texto must be non-null for this kind alone.
    case Tipo::Texto: p.AsString(*texto); break;
    case Tipo::Inteiro: p.AsInteger(inteiro); break;
    case Tipo::Real: p.AsFloat(real); break;
    case Tipo::Data: p.AsDate(data); break;
    case Tipo::DataHora: p.AsDateTime(data); break;
    // Written as text to the millisecond, yet read back through LeData like the other date kinds.
    case Tipo::Versao: p.AsString(TextoVersao(data)); break;
    }
}

TDateTime LeData(plat::db::Query& q, std::string_view campo) { return q.FieldByName(campo).AsDateTime(); }

void ErroGravacao(std::string_view verbo, std::string_view classe, const std::exception& causa) {
    throw plat::Exception(dbacesso::MensagemErroGravacao(verbo, classe, causa));
}

std::string NomeClasseErro(const std::exception& e) {
    // The first match wins; anything unlisted, such as std::bad_alloc, is reported as "Exception".
    if (dynamic_cast<const plat::db::DbError*>(&e)) return "EIBNativeException";
    if (dynamic_cast<const plat::db::EDatabaseError*>(&e)) return "EDatabaseError";
    if (dynamic_cast<const plat::EConvertError*>(&e)) return "EConvertError";
    return "Exception";
}

} // namespace financas
