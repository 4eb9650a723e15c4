#pragma once
// The period of the request search and report: an empty start becomes 01/01/1950 and an empty end
// the given default; otherwise the shared period check runs on the two edits.
#include <string>

namespace plat::qt { class MaskedEdit; }

namespace solprod {

// `saindoInicio`: the start is being left (it is checked, and compared when the end is filled);
// otherwise the end is checked and compared.
bool ConferePeriodo(plat::qt::MaskedEdit& inicio, plat::qt::MaskedEdit& fim, const std::string& fimPadrao,
                    const std::string& nomeFim, bool saindoInicio);

} // namespace solprod
