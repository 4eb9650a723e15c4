#pragma once
// The e-mail transport the programs install (InstalaEnvioEmail): the platform's SMTP client and
// the workstation's mail program behind IEnvioEmail.
#include <string>

#include "mail/envioemail.h"

class TEnvioEmailPlataforma final : public IEnvioEmail {
public:
    // `caFile`: a CA bundle trusted instead of the system's (stand-ins with their own certificate).
    explicit TEnvioEmailPlataforma(std::string caFile = "") : caFile_(std::move(caFile)) {}

    // Connects, secures and logs in once to report a wrong account here; each message then goes
    // in a connection of its own.
    void Conecta(const TContaSMTP& conta) override;
    void Envia(const TMensagemEmail& mensagem) override;
    void Desconecta() noexcept override { conectado_ = false; }
    bool EnviaPeloProgramaDeEmail(const TMensagemEmail& mensagem) override;

private:
    std::string caFile_;
    TContaSMTP conta_;
    bool conectado_ = false;
};
