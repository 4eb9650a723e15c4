#pragma once
// A grid cell read from storage remembers the text it was read with. A screen's check accepts a cell
// that still holds it, and never empties a row that came from storage: what is stored stays until
// the clerk changes it, so a rule met since (an account or product removed or made inactive) cannot
// make the next save drop it.
#include <QTableWidgetItem>

namespace plat::qt {

inline constexpr int kPapelGuardado = Qt::UserRole + 71;

inline void MarcaGuardada(QTableWidgetItem* i) {
    if (i) i->setData(kPapelGuardado, i->text());
}
inline void DesmarcaGuardada(QTableWidgetItem* i) {
    if (i) i->setData(kPapelGuardado, QVariant());
}
// Read from storage and unchanged since.
inline bool Guardada(const QTableWidgetItem* i) {
    if (!i) return false;
    const QVariant v = i->data(kPapelGuardado);
    return v.isValid() && v.toString() == i->text();
}
// Read from storage, whatever was typed over it since.
inline bool VeioGuardada(const QTableWidgetItem* i) { return i && i->data(kPapelGuardado).isValid(); }

} // namespace plat::qt
