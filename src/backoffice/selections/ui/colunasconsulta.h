#pragma once
// The listing grids of the selections built from their VARCOREL columns: the listing, its totals
// row and the hidden column-description grid (11 columns).
#include "backoffice/selections/varcorel.h"

class QTableWidget;

// Builds the columns (titles, widths; a width of 0 hides the column) into the three grids and
// empties their rows; true when a column was built.
bool MontaColunasConsulta(QTableWidget* grade, QTableWidget* totais, QTableWidget* descricao, bool usaSelecionados,
                          TTabelaVarCorel& tab);
// Shows a finished listing in the grids (rows, totals and the description grid).
void MostraGradeConsulta(const TGradeConsulta& g, QTableWidget* grade, QTableWidget* totais,
                         QTableWidget* descricao = nullptr);
