/*
 * Maps an account and a message onto the platform's SMTP client and the workstation's mail
 * program. Conecta must succeed before Envia, which builds the settings afresh from the stored
 * account for each message. EnviaPeloProgramaDeEmail needs no connection and hands the message
 * over as a draft.
 */
#include "mail/envioemailsmtp.h"

#include "platform/mail/mail.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

plat::mail::SmtpSettings Settings(const TContaSMTP& c, const std::string& caFile) {
    plat::mail::SmtpSettings s;
    s.host = plat::Trim(c.Servidor);
    s.port = c.Porta;
    s.security = c.SSL ? plat::mail::Security::StartTls : plat::mail::Security::None;
    if (c.Autenticado) {
        s.user = c.Usuario;
        s.password = c.Senha;
        s.auth = plat::mail::AuthMethod::Login;
    }
    // Rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2; zero or less gives 60.
    int seconds = c.TempoLimiteMs <= 0 ? 60 : (c.TempoLimiteMs + 999) / 1000;
    s.connectTimeoutSeconds = seconds;
    s.timeoutSeconds = seconds * 2;
    s.caFile = caFile;
    return s;
}

// The address-list text: addresses separated by ";" or ",".
std::vector<std::string> Enderecos(const std::string& lista) {
    std::vector<std::string> out;
    for (const std::string& a : plat::SplitString(lista, ";,")) {
        std::string t = plat::Trim(a);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

} // namespace

void TEnvioEmailPlataforma::Conecta(const TContaSMTP& conta) {
    // Cleared first, and the account is stored only after the check: if the check throws, Envia
    // refuses to send instead of using the previous account.
    conectado_ = false;
    plat::mail::CheckSmtpLogin(Settings(conta, caFile_));
    conta_ = conta;
    conectado_ = true;
}

void TEnvioEmailPlataforma::Envia(const TMensagemEmail& m) {
    if (!conectado_) throw plat::Exception("Não conectado ao servidor de e-mail.");
    plat::mail::MailMessage msg;
    msg.from = plat::Trim(m.Remetente);
    msg.fromName = m.NomeRemetente;
    msg.to = Enderecos(m.Para);
    msg.subject = m.Assunto;
    (m.Html ? msg.htmlText : msg.plainText) = m.Corpo;
    for (const auto& [tipo, texto] : m.Partes) msg.parts.push_back({tipo, texto});
    for (const std::string& path : m.Anexos)
        msg.attachments.push_back({plat::ExtractFileName(path), "application/octet-stream", plat::ReadFileBytes(path)});
    plat::mail::SendMail(Settings(conta_, caFile_), msg);
}

bool TEnvioEmailPlataforma::EnviaPeloProgramaDeEmail(const TMensagemEmail& m) {
    plat::mail::MailDraft d;
    d.to = Enderecos(m.Para);
    d.subject = m.Assunto;
    d.body = m.Corpo;
    d.attachments = m.Anexos;
    plat::mail::OpenMailClient(d);
    return true;
}
