/*
 * Asks for a user's release and hands the answer to the caller of Executa, which owns the dialog
 * for one modal run. The shared base does the checking and calls the overrides here; a refused
 * password closes the dialog, so another try needs another call.
 */
#include "backoffice/authorisation/ui/senhaliberacao.h"

#include <QLineEdit>

#include "devices/fingerprint/senhabiometrica.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/authorisation/autorizacao.h"

TFSenhaLiberacao* FSenhaLiberacao = nullptr;

TFSenhaLiberacao::TFSenhaLiberacao(QWidget* owner)
    : TDialogoSenhaGerente(owner, "FSenhaLiberacao", "TFSenhaLiberacao",
                           {.alturaSemPainel = 115, .alturaPainel = 60, .yBotoes = 78, .yReativar = 28,
                            .minimizavel = true}) {}

TFSenhaLiberacao::~TFSenhaLiberacao() {
    if (FSenhaLiberacao == this) FSenhaLiberacao = nullptr;
}

bool TFSenhaLiberacao::Executa(bool somenteGerente, std::string* usuario) {
    if (!FSenhaLiberacao) FSenhaLiberacao = new TFSenhaLiberacao(nullptr);
    std::unique_ptr<TFSenhaLiberacao> dlg(FSenhaLiberacao);
    dlg->SomenteGerente = somenteGerente;
    dlg->exec();
    // Copied out before dlg frees the dialog; `usuario` is written only when the release was
    // given.
    const bool liberado = dlg->Liberado;
    if (liberado && usuario) *usuario = dlg->UsuarioLiberacao;
    return liberado;
}

void TFSenhaLiberacao::AoMostrar() {
    Liberado = false;
    EdUsuario->setFocus();
    EdUsuario->clear();
    EdSenha->clear();
}

void TFSenhaLiberacao::RecusaInativo() {
    plat::ShowMessage(plat::MsgKind::Information, "Usuário inativo!");
    EdUsuario->setFocus();
}

bool TFSenhaLiberacao::FValidaSenha(const std::string& usuario, const std::string& senha) {
    if (ConfereSenha(kSqlUsuarioLiberacao, usuario, senha, SomenteGerente)) return true;
    // Closes once ConfereSenha has shown the reason; Liberado keeps the false that AoMostrar set.
    reject();
    return false;
}

void TFSenhaLiberacao::PConfirmaLiberacao() {
    // The fingerprint road fills this edit too, so either road names the user here.
    UsuarioLiberacao = plat::Trim(plat::qt::FromQString(EdUsuario->text()));
    Liberado = true;
    SenhaBiometricaCancelada = false;
    accept();
}
