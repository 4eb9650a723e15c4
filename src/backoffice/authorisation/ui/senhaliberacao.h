#pragma once
// TFSenhaLiberacao, "Senha Alçada": a second person, as a rule a manager, releases an operation
// the logged user may not do alone, by user and password or by fingerprint while a reader runs.
// Any refusal closes the dialog unreleased; the caller opens it again for another try.
#include <string>

#include "backoffice/authorisation/ui/senhagerente.h"

class TFSenhaLiberacao : public autorizacao::TDialogoSenhaGerente {
public:
    explicit TFSenhaLiberacao(QWidget* owner = nullptr);
    ~TFSenhaLiberacao() override;

    // The calling protocol in one call: the dialog of FSenhaLiberacao (created when empty) with
    // `somenteGerente`, shown modally, then freed and the variable emptied. True when released;
    // the releasing user goes to `usuario` when given.
    static bool Executa(bool somenteGerente, std::string* usuario = nullptr);

    // Set by the caller before showing: only a manager may release (and only managers'
    // fingerprints are loaded).
    bool SomenteGerente = false;
    // Read by the caller: released (reset on every show) and by whom (trimmed login).
    bool Liberado = false;
    std::string UsuarioLiberacao;

    using TDialogoSenhaGerente::FValidaSenha;
    bool FValidaSenha(const std::string& usuario, const std::string& senha) override;
    void PConfirmaLiberacao() override;

protected:
    bool SoGerentesNaBiometria() const override { return SomenteGerente; }
    void AoMostrar() override;
    void RecusaInativo() override;
};

// The one release dialog of the process (empty while none is open).
extern TFSenhaLiberacao* FSenhaLiberacao;
