#pragma once
// Checks and helpers shared by the request screens. The period of the search and report: an empty start
// becomes 01/01/1950 and an empty end the given default; otherwise the shared period check runs on
// the two edits. A four-digit code (seller, grid) looked up in the rows behind its list.
#include <string>

class QComboBox;
class QLineEdit;
namespace plat { class RowSet; }
namespace plat::qt { class MaskedEdit; }

namespace solprod {

// A field's text without the spaces around it.
std::string Aparado(const QLineEdit* e);
// The request screens' warning box.
void Aviso(const std::string& texto);

// `saindoInicio`: the start is being left (it is checked, and compared when the end is filled);
// otherwise the end is checked and compared.
bool ConferePeriodo(plat::qt::MaskedEdit& inicio, plat::qt::MaskedEdit& fim, const std::string& fimPadrao,
                    const std::string& nomeFim, bool saindoInicio);

// The code of `campo`, zero-padded to four digits, found by `chave` in `linhas` and chosen in
// `lista`; not found: `aviso`, the field emptied and focused, false. An empty field passes.
bool ConfereCodigo(QLineEdit& campo, plat::RowSet& linhas, const char* chave, QComboBox& lista,
                   const std::string& aviso);

} // namespace solprod
