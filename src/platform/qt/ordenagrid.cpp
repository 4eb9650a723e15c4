/*
 * Copies the grid's rows from row 1 into memory, each paired with a text key, sorts the pairs and
 * writes the cells back from row 1.
 */
#include "platform/qt/ordenagrid.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/stringgrid.h"

namespace plat::qt {

namespace {

std::string Chave(const std::string& v, int tipo) {
    if (tipo == ogNumero) {
        std::string d;
        for (char c : v)
            if (c != '.' && c != ',') d += c;
        // Equal lengths make text order follow the digits: "9,50" gives 000000000950, before
        // "10,00" as 000000001000.
        return d.size() < 12 ? std::string(12 - d.size(), '0') + d : d;
    }
    // "05/03/2024" gives "20240305"; a text under 10 characters, blank included, is its own key.
    if (tipo == ogData) return v.size() >= 10 ? v.substr(6, 4) + v.substr(3, 2) + v.substr(0, 2) : v;
    return v;
}

}  // namespace

void OrdenaGrid(StringGrid& grade, int coluna, int colunas, int tipo) {
    colunas = std::min(colunas, grade.ColCount());
    if (coluna < 0 || coluna >= colunas) return;
    std::vector<std::pair<std::string, std::vector<std::string>>> linhas;
    for (int r = 1; r < grade.RowCount(); ++r) {
        std::vector<std::string> l;
        for (int c = 0; c < colunas; ++c) l.push_back(grade.Cells(c, r));
        // The key is built before emplace_back takes the row's cells: std::move itself moves
        // nothing.
        linhas.emplace_back(Chave(l[static_cast<size_t>(coluna)], tipo), std::move(l));
    }
    std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < colunas; ++c) grade.SetCells(c, static_cast<int>(r) + 1, linhas[r].second[static_cast<size_t>(c)]);
}

} // namespace plat::qt
