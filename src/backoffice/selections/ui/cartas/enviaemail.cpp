/*
 * Fills the one shared e-mail form, held in the global fEnviarEmail, and starts its send; the form
 * stays for the next call unless its release is asked for.
 */
#include "backoffice/selections/ui/cartas/enviaemail.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "nfe/ui/enviaremail.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

namespace cartas {
std::function<int(QDialog&)>& ExecutaModal() {
    static std::function<int(QDialog&)> f;
    return f;
}
int Modal(QDialog& dialogo) {
    if (ExecutaModal()) return ExecutaModal()(dialogo);
    return dialogo.exec();
}
} // namespace cartas

namespace {
// The global is cleared before close and delete, so code that runs while the form closes finds no
// form rather than a dying one.
void LiberaForm() {
    if (!fEnviarEmail) return;
    TfEnviarEmail* f = fEnviarEmail;
    fEnviarEmail = nullptr;
    f->close();
    delete f;
}
} // namespace

bool EnviaEmail(const std::string& destinatarios, const std::string& assunto, const std::string& mensagem,
                const std::string& anexo, bool liberaForm) {
    using plat::qt::ToQString;
    plat::ScopedWaitCursor cursor;
    // The destructor runs on each way out, the early return for a missing server included.
    struct Liberacao {
        bool ativa;
        ~Liberacao() {
            if (ativa) LiberaForm();
        }
    } liberacao{liberaForm};
    if (!fEnviarEmail) fEnviarEmail = new TfEnviarEmail(nullptr);
    TfEnviarEmail& form = *fEnviarEmail;
    if (form.OpcaoEnvio() == 0 && plat::Trim(plat::qt::FromQString(form.edtSMTP->text())).empty()) {
        cartas::Modal(form);
        return false;
    }
    // Set on each call, because a kept form still holds the texts of the previous message.
    form.edtPara->setText(ToQString(plat::Trim(destinatarios)));
    form.edtAssunto->setText(ToQString(plat::Trim(assunto)));
    form.mmMensagem->setPlainText(ToQString(plat::Trim(mensagem)));
    form.lblAnexo->setText(ToQString(plat::Trim(anexo)));
    return form.EnviarEmail(false);
}
