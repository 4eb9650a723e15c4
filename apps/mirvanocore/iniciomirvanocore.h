#pragma once
// The start of the core program from its five command-line values: module name, user, branch,
// work date ("DATAATUAL" for today) and the calling program's three-letter code.
#include <string>
#include <vector>

struct TLinhaComando {
    std::string modulo, usuario, filial, data, sistema;
    bool menu = false;  // --menu: the main window stays open
};

// Reads "[--menu] modulo usuario filial data sistema"; false when a value is missing.
bool LeLinhaComando(const std::vector<std::string>& argumentos, TLinhaComando& linha);

// Sets the start-up values and the session. A database that cannot be opened raises a message
// naming the settings the connection reads (MensagemBancoNaoAberto); a user or branch that does
// not exist raises "Falha ao definir usuário logado." or "Falha ao definir a filial logada." with
// the cause.
void IniciaSessaoMirvanoCore(const TLinhaComando& linha);

// The start's message for a database that could not be opened: which of the environment variables
// are missing when only some are set, where the settings files are looked for when no database is
// configured at all, then the cause.
std::string MensagemBancoNaoAberto(const std::string& causa);
