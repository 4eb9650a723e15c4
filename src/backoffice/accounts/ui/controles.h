#pragma once
// What the account screens share when they lay out their controls.
#include <QLabel>

#include "platform/qt/qttext.h"

namespace telascontas {

// A label named as the screen's tests and code find it.
inline QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai) {
    auto* l = new QLabel(plat::qt::ToQString(texto), pai);
    l->setObjectName(nome);
    return l;
}

} // namespace telascontas
