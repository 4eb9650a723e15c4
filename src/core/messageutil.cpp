/*
 * Shows the business code's message boxes and asks its Yes/No questions, unless the program has
 * declared itself a console program. One process-wide flag decides this on each call, so it should
 * be set before the first box could appear.
 */
#include "core/messageutil.h"

#include <atomic>

#include "platform/messages/messages.h"

namespace {
// Atomic because it can be read and set from different threads.
std::atomic<bool> g_console{false};

bool Mostra(plat::MsgKind tipo, const std::string& mensagem, IControleFocavel* controle) {
    // Only the box is skipped in a console program; the focus step and the true result stay the
    // same.
    if (!g_console) plat::ShowMessage(tipo, mensagem);
    if (controle && controle->CanFocus()) controle->SetFocus();
    return true;
}
} // namespace

void TMessageUtil::DefineProgramaConsole(bool console) { g_console = console; }
bool TMessageUtil::ProgramaConsole() { return g_console; }

bool TMessageUtil::alerta(const std::string& mensagem, IControleFocavel* controle) {
    return Mostra(plat::MsgKind::Warning, mensagem, controle);
}

bool TMessageUtil::informacao(const std::string& mensagem, IControleFocavel* controle) {
    return Mostra(plat::MsgKind::Information, mensagem, controle);
}

bool TMessageUtil::erro(const std::string& mensagem, IControleFocavel* controle) {
    return Mostra(plat::MsgKind::Error, mensagem, controle);
}

bool TMessageUtil::confirmacao(const std::string& mensagem) {
    if (g_console) return false;
    return plat::Confirm(mensagem);
}

bool TMessageUtil::confirmacaoPadraoNao(const std::string& mensagem, IControleFocavel* controle) {
    // The flag is tested first, so a console program gets No without a question being opened.
    bool sim = !g_console && plat::ConfirmDefaultNo(mensagem);
    if (controle && controle->CanFocus()) controle->SetFocus();
    return sim;
}

bool TMessageUtil::confirmacaoFoco(const std::string& mensagem, IControleFocavel* controle) {
    bool sim = !g_console && plat::Confirm(mensagem);
    if (controle && controle->CanFocus()) controle->SetFocus();
    return sim;
}
