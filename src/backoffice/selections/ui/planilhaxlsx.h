#pragma once
// A spreadsheet written as a minimal XLSX workbook: one sheet, inline texts, dates as day numbers
// shown "dd/mm/yyyy", a bold title row, thin black borders on every cell and column widths fitted
// to the contents. The parts go into a zip of stored (uncompressed) entries with their CRC-32.
#include <map>
#include <string>
#include <vector>

struct TCelulaPlanilha {
    enum class Tipo { Texto, Data, Vazia };
    Tipo tipo = Tipo::Vazia;
    std::string texto;   // Windows-1252
    double data = 0;     // the day number (TDateTime) of a date
    bool negrito = false;
};

// The .xlsx bytes of the rows (row 0 first).
std::string MontaPlanilhaXlsx(const std::vector<std::vector<TCelulaPlanilha>>& linhas);

// The entries of a zip of stored entries (name -> bytes); raises when an entry is compressed or its
// CRC does not match. Tests read the workbook back with it.
std::map<std::string, std::string> LeZipArmazenado(const std::string& bytes);

// A zip of stored entries in the given order.
std::string MontaZipArmazenado(const std::vector<std::pair<std::string, std::string>>& entradas);
