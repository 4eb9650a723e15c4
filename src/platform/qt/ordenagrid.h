#pragma once
// Sorting the data rows (row 1 on) of an older screen's string grid by one column; rows move whole.
namespace plat::qt {

class StringGrid;

// Kinds of comparison: the text as it is; a number (dots and commas removed, zero-padded to 12
// characters); a date "dd/mm/yyyy" compared as yyyymmdd.
enum TOrdemGrid { ogTexto = 0, ogNumero = 1, ogData = 2 };

// Sorts the rows by `coluna`, moving the first `colunas` cells of every row (rows of equal keys
// keep their order).
void OrdenaGrid(StringGrid& grade, int coluna, int colunas, int tipo);

} // namespace plat::qt

using plat::qt::OrdenaGrid;
