/*
 * Rewords caught exceptions for the data access classes. ErroGravacao only builds text and leaves
 * the throwing to its caller, while RelancaComo throws the new text itself under the matching
 * exception type.
 */
#include "dav/erros.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"

namespace dav {

std::string NomeClasse(const std::exception& e) {
    if (dynamic_cast<const plat::db::EDatabaseError*>(&e)) return "EDatabaseError";
    if (dynamic_cast<const plat::EConvertError*>(&e)) return "EConvertError";
    if (dynamic_cast<const plat::EListError*>(&e)) return "EListError";
    return "Exception";
}

// Every path throws, so callers put no return after it. DbError is tested first because the later
// branches carry only the text and would drop its codes. An unrecognised type becomes
// plat::Exception.
void RelancaComo(const std::exception& causa, const std::string& texto) {
    // A server's error keeps its codes, so the box above tells the clerk its cause in Portuguese.
    if (const auto* servidor = dynamic_cast<const plat::db::DbError*>(&causa))
        throw plat::db::DbError(texto, servidor->Codes(), servidor->SqlCode(), servidor->Arguments(),
                                servidor->OsError());
    if (dynamic_cast<const plat::db::EDatabaseError*>(&causa)) throw plat::db::EDatabaseError(texto);
    if (dynamic_cast<const plat::EConvertError*>(&causa)) throw plat::EConvertError(texto);
    if (dynamic_cast<const plat::EListError*>(&causa)) throw plat::EListError(texto);
    throw plat::Exception(texto);
}

// The verb goes in unchanged, so callers pass a Portuguese infinitive such as "apagar".
std::string ErroGravacao(const char* verbo, const char* classe, const std::exception& causa) {
    return std::string("Ocorreu um erro ao tentar ") + verbo + " os dados da " + classe + ".\rMotivo: " + causa.what();
}

} // namespace dav
