#pragma once
// Sending one e-mail of the customer letters through the program's e-mail form (TfEnviarEmail),
// and how the letter screens show their modal windows.
#include <functional>
#include <string>

class QDialog;

// Sends one message through the process's TfEnviarEmail (created with the application as owner
// when there is none). With SMTP chosen and no SMTP server the form is shown for configuration and
// nothing is sent (false). Every text goes trimmed into the form; the form's own send reports its
// failures. With `liberaForm` the form is closed and freed afterwards, also when an error passes.
bool EnviaEmail(const std::string& destinatarios, const std::string& assunto, const std::string& mensagem,
                const std::string& anexo, bool liberaForm);

namespace cartas {
// Shows a dialog modally and answers its result (QDialog::exec by default; tests answer for it).
std::function<int(QDialog&)>& ExecutaModal();
int Modal(QDialog& dialogo);
} // namespace cartas
