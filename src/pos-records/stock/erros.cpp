/*
 * Turns a caught exception into the class name for error messages, testing its real type case by
 * case, with "Exception" as fallback.
 */
#include "pos-records/stock/erros.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace estoque {

std::string NomeClasseErro(const std::exception& e) {
    if (dynamic_cast<const plat::db::DbError*>(&e)) return "EDatabaseError";
    if (dynamic_cast<const plat::EConvertError*>(&e)) return "EConvertError";
    if (dynamic_cast<const plat::EListError*>(&e)) return "EListError";
    return "Exception";
}

} // namespace estoque
