/*
 * Keeps the marks of a selection grid in the row set itself, so toggling, drawing and the search
 * for a marked row work on the same stored values. Toggling one row may update the "Todas" box,
 * while the box's state decides what marking all rows writes. Ordering goes through named indexes
 * on the same set.
 */
#include "platform/qt/marcadores.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/data/rowset.h"

namespace {

void DefineCaixa(QCheckBox* caixa, bool marcada) {
    if (!caixa) return;
    // setChecked would emit toggled, and a slot that marks all rows on it would overwrite the
    // other rows' marks.
    const QSignalBlocker bloqueio(caixa);
    caixa->setChecked(marcada);
}

QPixmap Figura(bool marcada) {
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    QStyleOptionButton opcao;
    opcao.rect = QRect(0, 0, 13, 13);
    opcao.state = QStyle::State_Enabled | (marcada ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opcao, &pintor);
    return p;
}

} // namespace

void MarcaRegistro(plat::RowSet& linhas, QCheckBox* todas) {
    if (linhas.IsEmpty()) return;
    const int atual = linhas.RecNo();
    // Whatever is not "S" counts as unmarked, an empty value included, so the first toggle marks
    // it.
    const bool marca = linhas.FieldByName("Marcador").AsString() != "S";
    linhas.Edit();
    linhas.FieldByName("Marcador").AsString(marca ? "S" : "N");
    linhas.Post();
    if (!marca) {
        DefineCaixa(todas, false);
    } else {
        // The scan stops at the first unmarked row: with S, N, S the box is left as it was.
        bool restaDesmarcado = false;
        for (int i = 0; i < linhas.RecordCount() && !restaDesmarcado; ++i)
            restaDesmarcado = linhas.TextAt(i, linhas.FieldIndex("Marcador")) != "S";
        if (!restaDesmarcado) DefineCaixa(todas, true);
    }
    linhas.SetRecNo(atual);
}

void MarcaTodos(plat::RowSet& linhas, QCheckBox* todas) {
    if (linhas.IsEmpty()) return;
    // Without a box every row is unmarked.
    const std::string valor = todas && todas->isChecked() ? "S" : "N";
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        linhas.Edit();
        linhas.FieldByName("Marcador").AsString(valor);
        linhas.Post();
    }
    linhas.First();
}

std::function<QVariant(int, int, int)> DesenhaMarcador(plat::RowSet& linhas, int coluna, bool fundo) {
    // The hook keeps a reference to the row set, which must outlive it.
    return [&linhas, coluna, fundo](int linha, int col, int papel) -> QVariant {
        if (papel == Qt::ForegroundRole) return fundo ? QVariant(QColor(Qt::black)) : QVariant();
        if (col != coluna) return {};
        if (papel == Qt::BackgroundRole) {
            if (!fundo) return {};
            return linhas.IsEmpty() ? QColor(Qt::white) : QColor(166, 202, 240);
        }
        if (papel == Qt::DisplayRole) return QString();
        if (papel == Qt::DecorationRole) {
            // Drawn once, at the first request, when the application and its style exist, then
            // reused.
            static const QPixmap marcada = Figura(true), vazia = Figura(false);
            return linhas.TextAt(linha, linhas.FieldIndex("Marcador")) == "S" ? marcada : vazia;
        }
        return {};
    };
}

void MarcaDesmarca(plat::RowSet& linhas) {
    if (linhas.IsEmpty() || linhas.FieldCount() == 0) return;
    const int indice = 0;
    // RecNo counts from 1 and TextAt from 0: record 3 is read at row 2.
    const bool marcada = linhas.TextAt(linhas.RecNo() - 1, indice) == "S";
    linhas.Edit();
    linhas.Fields(indice).AsString(marcada ? "N" : "S");
    linhas.Post();
}

void OrdenaColuna(plat::RowSet& linhas, const std::string& campo) {
    // For a field "Nome" the calls set the index "Nome", then "Nome_INV" (descending), then "Nome"
    // again, since "Nome_INV" is not equal to the field's name.
    const bool descendente = linhas.IndexName() == campo;
    const std::string nome = descendente ? campo + "_INV" : campo;
    linhas.AddIndex({nome, campo, descendente ? campo : "", ""});
    linhas.SetIndexName(nome);
}

bool ExisteMarcado(plat::RowSet& linhas) {
    const int indice = linhas.FieldIndex("Marcador");
    // A set without the field has no marked row.
    if (indice < 0) return false;
    for (int i = 0; i < linhas.RecordCount(); ++i)
        if (linhas.TextAt(i, indice) == "S") return true;
    return false;
}
