#include "backoffice/authorisation/ui/senhaalcada.h"

#include <QLineEdit>

#include "devices/fingerprint/senhabiometrica.h"
#include "platform/messages/messages.h"
#include "backoffice/authorisation/autorizacao.h"

TFSenhaAlcada::TFSenhaAlcada(QWidget* owner)
    : TDialogoSenhaGerente(owner, "FSenhaAlcada", "TFSenhaAlcada",
                           {.alturaSemPainel = 108, .alturaPainel = 57, .yBotoes = 76, .yReativar = 26,
                            .minimizavel = false}) {}

void TFSenhaAlcada::AoFechar() {
    if (TSenhaBiometrica* leitor = LeitorBiometrico) {
        leitor->zeraModo();
        leitor->RetiraHooksDe(this);
        usuariosBiometria_.reset();
    }
}

void TFSenhaAlcada::RecusaInativo() {
    plat::ShowMessage(plat::MsgKind::Warning, "Usuário informado não está ativo.");
    EdUsuario->clear();
    EdSenha->clear();
    EdUsuario->setFocus();
}

bool TFSenhaAlcada::FValidaSenha(const std::string& usuario, const std::string& senha) {
    // Under the sales program the manager requirement is waived, by the calling program's code
    // the session keeps (never by the executable's name, which anyone can change).
    return ConfereSenha(kSqlUsuarioAlcada, usuario, senha, !ChamadoPeloProgramaDeVendas());
}

void TFSenhaAlcada::PConfirmaLiberacao() {
    Autorizado = true;
    accept();
}
