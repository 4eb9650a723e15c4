#pragma once
// The marker column of the selection grids: a text field "Marcador" ("S" marked, "N" not) on each
// row of a row set, toggled one row at a time or all at once with a "Todas" check box beside the
// grid, drawn as a check picture on a sky-blue cell, and the grid's title click that orders it.
#include <QVariant>

#include <functional>
#include <string>

class QCheckBox;
namespace plat { class RowSet; }

// Toggles the current row's mark. A row marked when no row is left unmarked checks the box; a row
// unmarked unchecks it. The cursor stays on the row; the box's click handler does not run.
void MarcaRegistro(plat::RowSet& linhas, QCheckBox* todas);
// Toggles the first field ("S"/"N") of the current row, keeping the position; nothing on an empty set.
void MarcaDesmarca(plat::RowSet& linhas);
// Every row marked while the box is checked, unmarked otherwise; back to the first row. Nothing on
// an empty set.
void MarcaTodos(plat::RowSet& linhas, QCheckBox* todas);
// The cell hook of a grid whose column `coluna` shows the mark: a check picture instead of the
// text, on sky blue while the set has rows (white otherwise), black text everywhere. Without
// `fundo` only the picture: the grid's own colours stay.
std::function<QVariant(int linha, int coluna, int papel)> DesenhaMarcador(plat::RowSet& linhas, int coluna,
                                                                          bool fundo = true);
// Orders the set by the field; the same field again orders it descending.
void OrdenaColuna(plat::RowSet& linhas, const std::string& campo);
// True when some row is marked.
bool ExisteMarcado(plat::RowSet& linhas);
