/*
 * Reports that no query columns were built and leaves the grids untouched.
 */
#include "ui/selections/ui/colunasconsulta.h"

#include <QTableWidget>

bool MontaColunasConsulta(QTableWidget*, QTableWidget*, QTableWidget*, bool, TTabelaVarCorel&) { return false; }
void MostraGradeConsulta(const TGradeConsulta&, QTableWidget*, QTableWidget*, QTableWidget*) {}
