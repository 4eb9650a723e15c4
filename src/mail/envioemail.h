#pragma once
// How the e-mail forms hand a message over: an SMTP session (connect with the account, send,
// disconnect) or the workstation's mail program. The forms keep their own steps and messages;
// the transport behind this interface is the platform's SMTP client and mail command, installed
// by the program, and a recording double in tests.
#include <memory>
#include <string>
#include <vector>
#include <utility>

struct TContaSMTP {
    std::string Servidor;
    int Porta = 25;
    bool Autenticado = false;  // log in (AUTH LOGIN) with Usuario and Senha
    std::string Usuario;
    std::string Senha;         // never logged
    bool SSL = false;          // explicit TLS (STARTTLS after the greeting), certificate verified
    int TempoLimiteMs = 60000; // connect and read time-outs
};

struct TMensagemEmail {
    std::string NomeRemetente;
    std::string Remetente;            // address
    std::string Para;                 // one or more addresses, as the address-list text gives them
    std::string Assunto;
    std::string Corpo;                // the message text, lines joined by CR LF
    bool Html = false;                // the body goes as a "text/html" part beside the attachments
    std::vector<std::string> Anexos;  // full paths, sent as "application/octet-stream"
    // Text parts of a "multipart/mixed" message, in order, before the attachments (content type,
    // text); when set they replace Corpo.
    std::vector<std::pair<std::string, std::string>> Partes;
};

class IEnvioEmail {
public:
    virtual ~IEnvioEmail() = default;
    // Opens the session (TLS and login included). Raises plat::Exception with the cause.
    virtual void Conecta(const TContaSMTP& conta) = 0;
    // Sends over the open session. Raises plat::Exception with the cause (a refused recipient
    // names the address).
    virtual void Envia(const TMensagemEmail& mensagem) = 0;
    virtual void Desconecta() noexcept = 0;
    // Hands the message to the workstation's mail program; true when it reports it sent.
    // Raises plat::Exception when the program cannot be run.
    virtual bool EnviaPeloProgramaDeEmail(const TMensagemEmail& mensagem) = 0;
};

// The transport of the process. Until the program installs one, every send fails with
// "Nenhum meio de envio de e-mail instalado." as its cause.
IEnvioEmail& EnvioEmail();
// Installs a transport and answers the one it replaces (nullptr: back to the failing one). The
// program installs it at start-up, before any form sends: a form holds the reference while it sends.
std::unique_ptr<IEnvioEmail> InstalaEnvioEmail(std::unique_ptr<IEnvioEmail> envio);
