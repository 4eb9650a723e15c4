#pragma once
// Helpers the label screens' source files share (internal to the screens' files).
#include <string>

#include <QPushButton>

#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"

namespace etiquetas_ui {

inline void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

// A named button that Enter does not press unless it has the focus; `dica`, where given, its hint.
inline QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica = nullptr) {
    auto* b = new QPushButton(plat::qt::ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    if (dica) b->setToolTip(plat::qt::ToQString(dica));
    return b;
}

} // namespace etiquetas_ui
