#pragma once
// Small helpers the search screens' source files share (internal to the library's files).
#include <string>

#include <QPushButton>

#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"

namespace pesquisaui {

// A named button that Enter in the screen's fields does not press.
inline QPushButton* Botao(const char* nome, const std::string& texto, QWidget* pai) {
    auto* b = new QPushButton(plat::qt::ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// The screens' own settings, beside the program.
inline plat::TIniFile Billmod() { return plat::TIniFile(plat::BesideExe("Billmod.ini")); }

} // namespace pesquisaui
