#pragma once
// Phone fields of the screens.
#include <QLineEdit>

namespace plat::qt {

// A phone field: the number goes in as the clerk writes it, "(11) 99999-0000" as well as its digits
// alone, and the field takes up to `digitos` digits (what its column stores) with the marks around
// them. A limit counted in characters would cut the last digits of a number written with its
// marks; letters are no part of a phone number.
void CampoTelefone(QLineEdit* campo, int digitos);
// The property of a phone field that holds its limit in digits (what its screen stores).
inline constexpr const char* kPropriedadeDigitos = "digitosTelefone";

} // namespace plat::qt
