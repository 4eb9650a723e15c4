#pragma once
// Widget helpers the customer selection's source files share (internal to the screen's files).
#include <string>

#include <QLabel>
#include <QLineEdit>

#include "platform/qt/qttext.h"
#include "platform/text/text.h"

namespace filtrocl {

// A field's text without the spaces around it.
inline std::string Texto(const QLineEdit* e) { return plat::Trim(plat::qt::FromQString(e->text())); }

inline QLabel* Rotulo(const char* nome, const std::string& texto, QWidget* pai) {
    auto* l = new QLabel(plat::qt::ToQString(texto), pai);
    l->setObjectName(nome);
    return l;
}

} // namespace filtrocl
