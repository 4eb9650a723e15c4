#pragma once
// Helpers the customer screen's source files share (not part of its surface): its warning boxes,
// the placing of a coded list on its code, the empty date's text and the cells of its grids.
#include <string>

#include <QComboBox>
#include <QTableWidget>

#include <QLineEdit>

#include "core/funcoes.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"

namespace cadclie {

// A warning headed "Alerta".
inline void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto, "Alerta"); }
inline void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

// The list on the entry whose data is the code; none for an empty code.
inline void PosicionaChave(QComboBox* lista, const std::string& codigo) {
    lista->setCurrentIndex(codigo.empty() ? -1 : lista->findData(plat::qt::ToQString(codigo)));
}

// A code with zeros on its left up to its field's width. The screen gives each code field one width
// (TFCadClie::LimitaCampos): the one its registry numbers codes with, never more than the columns
// that keep the code hold; so the check completes a code to exactly what the field shows, and a code
// typed or picked is never cut into another one.
inline std::string CodigoCompleto(const QLineEdit* campo, const std::string& codigo) {
    return StrZero(codigo, campo->maxLength());
}
inline std::string CodigoCompleto(const QLineEdit* campo) {
    return CodigoCompleto(campo, plat::qt::FromQString(campo->text()));
}

// A date field's text when nothing was typed in it.
inline constexpr const char* kDataVazia = "  /  /    ";

inline std::string Celula(QTableWidget* g, int l, int c) {
    const QTableWidgetItem* i = g->item(l, c);
    return i ? plat::qt::FromQString(i->text()) : std::string();
}

inline void SetCelula(QTableWidget* g, int l, int c, const std::string& t) {
    if (!g->item(l, c)) g->setItem(l, c, new QTableWidgetItem());
    g->item(l, c)->setText(plat::qt::ToQString(t));
}

} // namespace cadclie
