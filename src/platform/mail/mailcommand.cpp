/*
 * Turns a draft into a command line for the workstation's mail program and runs it. OpenMailClient
 * takes the program from the ini file, gives it the arguments MailCommandArgs built, and reports a
 * failed start or a non-zero exit code as EMailError.
 */
#include "platform/ini/inifile.h"
#include "platform/mail/mail.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/text/text.h"

namespace plat::mail {

std::string MailProgram() {
    std::string p = Trim(TIniFile(BesideExe("Mirvano.ini")).ReadString("EMAIL", "PROGRAMA", ""));
    return p.empty() ? "xdg-email" : p;
}

std::vector<std::string> MailCommandArgs(const MailDraft& d) {
    std::vector<std::string> args;
    for (const auto& c : d.cc) {
        args.push_back("--cc");
        args.push_back(Cp1252ToUtf8(c));
    }
    if (!d.subject.empty()) {
        args.push_back("--subject");
        args.push_back(Cp1252ToUtf8(d.subject));
    }
    if (!d.body.empty()) {
        args.push_back("--body");
        args.push_back(Cp1252ToUtf8(d.body));
    }
    for (const auto& a : d.attachments) {
        args.push_back("--attach");
        args.push_back(Cp1252ToUtf8(a));
    }
    // The program takes no "--": an address that looks like an option is refused instead.
    for (const auto& list : {d.to, d.cc})
        for (const auto& t : list)
            if (t.empty() || t[0] == '-') throw EMailError("Endereço de e-mail inválido: " + t);
    // Recipients go last, as bare arguments with no option name in front, which is why the check
    // above refuses a leading '-'.
    for (const auto& t : d.to) args.push_back(Cp1252ToUtf8(t));
    return args;
}

void OpenMailClient(const MailDraft& draft) {
    std::string program = MailProgram();
    std::unique_ptr<Process> p;
    try {
        ProcessOptions o;
        o.captureError = true;
        // A refused address throws inside this try as well, so its EMailError reaches the caller
        // behind the same opening words as a failed start.
        p = StartProcess(program, MailCommandArgs(draft), o);
    } catch (const Exception& e) {
        throw EMailError("Não foi possível abrir o programa de e-mail: " + std::string(e.what()));
    }
    // The program returns once the mail client has the draft.
    if (p->WaitFor(30000) == WaitResult::Timeout) return;
    // Reached only when the program ended within 30 seconds; a longer run has already returned
    // without an error.
    if (p->ExitCode() != 0)
        throw EMailError("Não foi possível abrir o programa de e-mail: " + program + " terminou com o código " +
                         std::to_string(p->ExitCode()) + (p->ErrorOutput().empty() ? "" : " (" + Trim(p->ErrorOutput()) + ")"));
}

} // namespace plat::mail
