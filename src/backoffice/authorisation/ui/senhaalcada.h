#pragma once
// TFSenhaAlcada, "Senha Alçada": the authority dialog of the receivables settlement. A manager
// authorises by user and password, or by fingerprint while a reader runs; a refusal leaves the
// dialog open for another try until "&Cancelar" or Esc.
#include <string>

#include "backoffice/authorisation/ui/senhagerente.h"

class TFSenhaAlcada : public autorizacao::TDialogoSenhaGerente {
public:
    explicit TFSenhaAlcada(QWidget* owner = nullptr);

    // True only through the confirmation.
    bool Autorizado = false;

    using TDialogoSenhaGerente::FValidaSenha;
    bool FValidaSenha(const std::string& usuario, const std::string& senha) override;
    void PConfirmaLiberacao() override;

protected:
    bool SoGerentesNaBiometria() const override { return false; }
    void AoFechar() override;
    void RecusaInativo() override;
};
