/*
 * Turns a finished listing description (TGradeConsulta) into up to three table widgets: the
 * listing, a one-row totals grid and a grid with one row per column description.
 * MontaColunasConsulta fills a fresh description from the column table and passes it to
 * MostraGradeConsulta, which does the drawing. Column i of the description is column i of the
 * listing and of the totals, so titles, widths and cells must keep the same order.
 */
#include "backoffice/selections/ui/colunasconsulta.h"

#include <QHeaderView>
#include <QTableWidget>

#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"

using plat::qt::ToQString;

namespace {

// The grid takes ownership of the item and frees any item that was in the cell before. Clearing
// the editable flag makes the cell read-only whatever edit triggers the grid has.
void Celula(QTableWidget* g, int linha, int coluna, const std::string& texto) {
    auto* it = new QTableWidgetItem(ToQString(texto));
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    g->setItem(linha, coluna, it);
}

// The hidden state is set both ways for each column, because a grid that is filled again may have
// hidden that column for the previous listing.
void Larguras(QTableWidget* g, const TGradeConsulta& c) {
    for (size_t i = 0; i < c.colunas.size(); ++i) {
        const int col = static_cast<int>(i);
        // A column without width is hidden.
        g->setColumnHidden(col, c.colunas[i].largura <= 0);
        if (c.colunas[i].largura > 0) g->setColumnWidth(col, c.colunas[i].largura);
    }
}

} // namespace

bool MontaColunasConsulta(QTableWidget* grade, QTableWidget* totais, QTableWidget* descricao, bool usaSelecionados,
                          TTabelaVarCorel& tab) {
    TGradeConsulta g;
    const bool ok = MontaColunasConsulta(g, usaSelecionados, tab);
    MostraGradeConsulta(g, grade, totais, descricao);
    return ok;
}

// A null grid is skipped, so a caller passes just the ones it has.
void MostraGradeConsulta(const TGradeConsulta& g, QTableWidget* grade, QTableWidget* totais, QTableWidget* descricao) {
    const int n = static_cast<int>(g.colunas.size());
    if (grade) {
        // clear() drops items and titles but keeps the old row and column counts, so both counts
        // are set again below.
        grade->clear();
        grade->setColumnCount(n);
        QStringList titulos;
        for (const auto& c : g.colunas) titulos << ToQString(c.descricao);
        grade->setHorizontalHeaderLabels(titulos);
        grade->setRowCount(static_cast<int>(g.linhas.size()));
        // Cells beyond the column count are cut off, and a shorter row leaves its last cells
        // without an item.
        for (size_t l = 0; l < g.linhas.size(); ++l)
            for (size_t c = 0; c < g.linhas[l].size() && static_cast<int>(c) < n; ++c)
                Celula(grade, static_cast<int>(l), static_cast<int>(c), g.linhas[l][c]);
        Larguras(grade, g);
        // A configured width that cuts a code or a name in this display's font grows to it.
        plat::qt::ColunasCabemOTexto(*grade);
    }
    if (totais) {
        totais->clear();
        totais->setColumnCount(n);
        totais->setRowCount(1);
        for (size_t c = 0; c < g.totais.size() && static_cast<int>(c) < n; ++c)
            Celula(totais, 0, static_cast<int>(c), g.totais[c]);
        Larguras(totais, g);
        // The totals stay under their columns.
        if (grade)
            for (int c = 0; c < n; ++c) totais->setColumnWidth(c, grade->columnWidth(c));
    }
    if (descricao) {
        descricao->clear();
        descricao->setColumnCount(11);
        descricao->setRowCount(n);
        for (int l = 0; l < n; ++l) {
            // Texts 0 to 10 are read without a check, so LinhaDescricao has to return at least 11.
            const auto textos = TGradeConsulta::LinhaDescricao(g.colunas[static_cast<size_t>(l)]);
            for (int c = 0; c < 11; ++c) Celula(descricao, l, c, textos[static_cast<size_t>(c)]);
        }
    }
}
