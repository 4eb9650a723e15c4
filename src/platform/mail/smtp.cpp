#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <memory>

#include "platform/mail/mail.h"
#include "platform/net/transfer.h"
#include "platform/text/text.h"

namespace plat::mail {

namespace {

struct Upload {
    const std::string* data;
    size_t pos = 0;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    size_t n = std::min(size * count, u->data->size() - u->pos);
    std::memcpy(buffer, u->data->data() + u->pos, n);
    u->pos += n;
    return n;
}

// What the conversation showed: the last recipient offered and the server's last reply. AUTH
// lines are never kept.
struct Trace {
    std::string lastRcpt;
    std::string lastVerb;   // of the last command sent
    std::string lastReply;  // the server's last line
    std::string rcptReply;  // its answer to the last RCPT
    std::string authReply;  // its answer to the credentials
    // Its refusal of the sender, and of the message (of DATA, or of the text once sent): kept apart,
    // since the library's QUIT after a refusal has the last word.
    std::string mailRefusal, dataRefusal;
    // A 421 at any step, the greeting included: the server is going away for now, whatever the
    // command it came after.
    std::string unavailable;
    // The mechanisms of the server's last EHLO answer ("LOGIN PLAIN"), and whether the conversation
    // went secure: what a login refused before any AUTH was sent is told by.
    std::string authOffered;
    bool secure = false;
};

// An EHLO answer's line of mechanisms, "250-AUTH LOGIN PLAIN" (or the old "250-AUTH=LOGIN"): the
// mechanisms, else "".
std::string AuthMechanisms(const std::string& line) {
    if (line.size() < 9 || line.compare(0, 3, "250") != 0 || (line[3] != '-' && line[3] != ' ')) return {};
    if (UpperCase(line.substr(4, 4)) != "AUTH" || (line[8] != ' ' && line[8] != '=')) return {};
    return Trim(line.substr(9));
}

// A reply's last line that says no: a 4xx or 5xx code, then a blank or nothing.
bool Refusal(const std::string& line) {
    return line.size() >= 3 && (line[0] == '4' || line[0] == '5') && std::isdigit(static_cast<unsigned char>(line[1])) &&
           std::isdigit(static_cast<unsigned char>(line[2])) && (line.size() == 3 || line[3] == ' ');
}

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* t = static_cast<Trace*>(user);
    std::string line(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        size_t sp = line.find(' ');
        std::string verb = UpperCase(Trim(line.substr(0, sp)));
        // Lines after AUTH are credentials: only that something was sent is noted.
        if (verb == "RCPT" || verb == "MAIL" || verb == "AUTH" || verb == "EHLO" || verb == "DATA" || verb == "QUIT" ||
            verb == "STARTTLS" || verb == "HELO")
            t->lastVerb = verb;
        if (verb == "EHLO") t->authOffered.clear();
        if (verb == "RCPT") {
            size_t a = line.find('<'), b = line.find('>');
            t->lastRcpt = a != std::string::npos && b > a ? line.substr(a + 1, b - a - 1) : Trim(line.substr(8));
        }
    } else if (type == CURLINFO_HEADER_IN) {
        t->lastReply = Trim(line);
        if (t->lastVerb == "RCPT") t->rcptReply = t->lastReply;
        if (t->lastVerb == "AUTH") t->authReply = t->lastReply;
        if (t->lastVerb == "EHLO" && t->authOffered.empty()) t->authOffered = AuthMechanisms(t->lastReply);
        if (t->lastVerb == "STARTTLS" && t->lastReply.compare(0, 3, "220") == 0) t->secure = true;
        if (Refusal(t->lastReply)) {
            if (t->lastReply.compare(0, 3, "421") == 0 && t->unavailable.empty()) t->unavailable = t->lastReply;
            if (t->lastVerb == "MAIL" && t->mailRefusal.empty()) t->mailRefusal = t->lastReply;
            if (t->lastVerb == "DATA" && t->dataRefusal.empty()) t->dataRefusal = t->lastReply;
        }
    }
    return 0;
}

// The transport rules every web client follows (protocols, silence, certificate checks), with
// the mail's own time-outs; a message going up counts as traffic, so no rate floor.
plat::net::TransferLimits LimitsOf(const SmtpSettings& s) {
    plat::net::TransferLimits l;
    l.connectTimeoutMs = static_cast<long>(s.connectTimeoutSeconds) * 1000;
    l.readTimeoutMs = static_cast<long>(s.timeoutSeconds) * 1000;
    l.minBytesPerSecond = 0;
    return l;
}

} // namespace

namespace {

// Why a login ended before any AUTH was sent: the server offered no mechanism the account's method
// takes (the program logs in with LOGIN, as the original's default did, and the library sends
// nothing the server did not offer), so the credentials never left.
std::string LoginNotOffered(const SmtpSettings& s, const Trace& t) {
    const char* usado = s.auth == AuthMethod::Login ? "LOGIN" : s.auth == AuthMethod::Plain ? "PLAIN" : nullptr;
    std::string why;
    if (t.authOffered.empty()) why = "o servidor não ofereceu autenticação";
    else if (usado) why = "o servidor oferece só a autenticação " + t.authOffered + ", e o envio usa " + usado;
    else why = "o servidor oferece só a autenticação " + t.authOffered + ", que o envio não conhece";
    if (!t.secure && s.security != Security::Tls) why += ", numa conexão sem criptografia";
    return why + "; o usuário e a senha não foram enviados.";
}

// One SMTP exchange: with a message, MAIL/RCPT/DATA; without, a NOOP after the login.
void Perform(const SmtpSettings& s, const MailMessage* m, const std::string& body) {
    if (s.host.empty()) throw EMailError("Servidor SMTP não informado");
    static const bool init = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)init;
    std::unique_ptr<CURL, void (*)(CURL*)> c(curl_easy_init(), curl_easy_cleanup);
    if (!c) throw EMailError("Não foi possível iniciar o envio de e-mail");

    std::string url = std::string(s.security == Security::Tls ? "smtps://" : "smtp://") + s.host + ":" +
                      std::to_string(s.port);
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    if (!s.caFile.empty()) curl_easy_setopt(c.get(), CURLOPT_CAINFO, s.caFile.c_str());
    // Without the account's SSL the conversation still goes secure when the server offers STARTTLS,
    // so that the login never travels in clear to a server that could have protected it.
    if (s.security == Security::StartTls) curl_easy_setopt(c.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    else if (s.security != Security::Tls) curl_easy_setopt(c.get(), CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!s.user.empty()) {
        curl_easy_setopt(c.get(), CURLOPT_USERNAME, s.user.c_str());
        curl_easy_setopt(c.get(), CURLOPT_PASSWORD, s.password.c_str());
        const char* opt = s.auth == AuthMethod::Login ? "AUTH=LOGIN" : s.auth == AuthMethod::Plain ? "AUTH=PLAIN" : "AUTH=*";
        curl_easy_setopt(c.get(), CURLOPT_LOGIN_OPTIONS, opt);
    }
    curl_slist* rcpt = nullptr;
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcptGuard(nullptr, curl_slist_free_all);
    Upload up{&body};
    std::string from;
    if (m) {
        from = "<" + m->from + ">";
        curl_easy_setopt(c.get(), CURLOPT_MAIL_FROM, from.c_str());
        for (const auto& list : {m->to, m->cc, m->bcc})
            for (const auto& a : list) rcpt = curl_slist_append(rcpt, ("<" + a + ">").c_str());
        rcptGuard.reset(rcpt);
        curl_easy_setopt(c.get(), CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(c.get(), CURLOPT_READDATA, &up);
        curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    } else {
        curl_easy_setopt(c.get(), CURLOPT_CUSTOMREQUEST, "NOOP");
    }
    Trace trace;
    curl_easy_setopt(c.get(), CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(c.get(), CURLOPT_DEBUGDATA, &trace);
    curl_easy_setopt(c.get(), CURLOPT_VERBOSE, 1L);  // feeds Debug only; nothing is printed
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, error);

    CURLcode rc;
    std::string limitText;
    {
        plat::net::TransferGuard guard(c.get(), LimitsOf(s), nullptr, "smtp,smtps");
        rc = curl_easy_perform(c.get());
        if (rc != CURLE_OK) limitText = guard.FailureText(rc);
    }
    if (rc == CURLE_OK) return;
    if (!trace.unavailable.empty())
        throw EMailError("O servidor de e-mail está indisponível no momento; tente enviar novamente mais tarde: " +
                         trace.unavailable);
    if (!limitText.empty()) throw EMailError("Falha ao enviar e-mail: " + limitText);
    if (StartsText("RCPT failed", error) && !trace.lastRcpt.empty())
        throw EMailError("O servidor recusou o destinatário " + trace.lastRcpt + ": " + trace.rcptReply);
    if (rc == CURLE_LOGIN_DENIED && trace.authReply.empty())
        throw EMailError("Falha na autenticação do e-mail: " + LoginNotOffered(s, trace));
    if (rc == CURLE_LOGIN_DENIED) throw EMailError("Falha na autenticação do e-mail: " + trace.authReply);
    // The server's word, not the library's reading of the conversation that followed it.
    if (!trace.dataRefusal.empty()) throw EMailError("O servidor recusou a mensagem: " + trace.dataRefusal);
    if (m && !trace.mailRefusal.empty())
        throw EMailError("O servidor recusou o remetente " + m->from + ": " + trace.mailRefusal);
    // The library's own text is English; the server's last reply says the rest.
    long verify = 0;
    curl_easy_getinfo(c.get(), CURLINFO_SSL_VERIFYRESULT, &verify);
    const std::string reason = plat::net::DescribeCurlFailure(rc, verify, error);
    throw EMailError("Falha ao enviar e-mail: " + reason + (trace.lastReply.empty() ? "" : " (" + trace.lastReply + ")"));
}

} // namespace

void SendMail(const SmtpSettings& s, const MailMessage& m) {
    if (s.host.empty()) throw EMailError("Servidor SMTP não informado");
    Perform(s, &m, BuildMime(m));
}

void CheckSmtpLogin(const SmtpSettings& s) { Perform(s, nullptr, std::string()); }

} // namespace plat::mail
