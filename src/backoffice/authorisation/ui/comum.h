#pragma once
// What the authorisation dialogs share: their controls, the upper-case edits of user and
// password, and the Qt loop as the way a reader's reports reach the screens.
#include <QLineEdit>
#include <QValidator>
#include <string>

#include "platform/messages/messages.h"

class QLabel;
class QPushButton;
class QWidget;

namespace autorizacao {

// Typed letters become capitals, as the edits of the dialogs always did.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y, int largura = 90);
// An upper-case edit of at most `maximo` characters; a password shows "*".
QLineEdit* Edicao(const char* nome, QWidget* pai, int x, int y, int maximo, bool senha);
QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai, int x, int y, int largura = 0);
// The text an upper-case edit holds for `texto` (what assigning it to the edit gives).
std::string TextoDaEdicao(const std::string& texto, int maximo);

// The dialogs' notices, information and warning.
inline void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }
inline void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

// Reports of a reader reach the screens through the Qt event loop from now on.
void InstalaRelatosLeitorQt();

} // namespace autorizacao
