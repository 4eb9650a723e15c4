#pragma once
// E-mail: MIME messages (plain and HTML parts, attachments) sent over SMTP through libcurl, and
// drafts handed to the workstation's mail program. Link mv_platform_mail.
#include <string>
#include <vector>

#include "platform/base/exception.h"

namespace plat::mail {

class EMailError : public Exception {
public:
    using Exception::Exception;
};

enum class Security { None, StartTls, Tls };  // Tls: on connect (smtps); StartTls: required
enum class AuthMethod { Auto, Login, Plain };

struct SmtpSettings {
    std::string host;
    int port = 587;
    Security security = Security::StartTls;
    std::string user;      // empty: no authentication
    std::string password;  // never logged nor shown
    AuthMethod auth = AuthMethod::Auto;
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 120;
    // A CA bundle to trust instead of the system's (stand-ins with their own certificate).
    std::string caFile;
};

struct Attachment {
    std::string fileName;     // as the recipient sees it
    std::string contentType;  // empty: from the extension ("application/pdf", ...)
    std::string data;         // the bytes
};

struct MailMessage {
    std::string from;  // address
    std::string fromName;
    std::vector<std::string> to, cc, bcc;
    std::string replyTo;
    std::string subject;
    std::string plainText;  // Windows-1252
    std::string htmlText;   // Windows-1252
    std::string charset = "ISO-8859-1";  // or "UTF-8": how the texts travel
    std::vector<Attachment> attachments;
    // Text parts laid side by side in a "multipart/mixed" body before the attachments, for the
    // forms that build their message part by part ("text/html", "text/plain"). When set, they
    // replace plainText and htmlText.
    struct TextPart {
        std::string contentType;
        std::string text;  // Windows-1252
    };
    std::vector<TextPart> parts;
};

// The whole message (headers and body) as it goes on the wire, lines ending CR LF.
std::string BuildMime(const MailMessage& message);

// Sends the message; raises EMailError with the server's reason (a refused recipient is named).
void SendMail(const SmtpSettings& settings, const MailMessage& message);
// Connects, secures and logs in as a send would, then leaves (NOOP, QUIT); raises like SendMail.
void CheckSmtpLogin(const SmtpSettings& settings);

// ---- the workstation's mail program

struct MailDraft {
    std::vector<std::string> to, cc;
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;  // file paths
};

// The program ("Mirvano.ini" [EMAIL] PROGRAMA beside the executable; "xdg-email" when absent).
std::string MailProgram();
// Its arguments for a draft (texts as UTF-8).
std::vector<std::string> MailCommandArgs(const MailDraft& draft);
// Hands the draft to the mail program and waits for it to take it; raises
// "Não foi possível abrir o programa de e-mail: ..." when it cannot.
void OpenMailClient(const MailDraft& draft);

} // namespace plat::mail
