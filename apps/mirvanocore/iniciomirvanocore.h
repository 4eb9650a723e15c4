#pragma once
// The start of the core program from its five command-line values: module name, user, branch,
// work date ("DATAATUAL" for today) and the calling program's three-letter code.
#include <exception>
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
// configured at all, then the cause read from the engine's status (in use, no permission, not a
// database) with what to do, the engine's own text as the detail.
std::string MensagemBancoNaoAberto(const std::exception& falha);

// Some but not all of the three database variables set: they are not used (they go together, as
// the settings have it); the text says so with the database that opened and where that was set.
// Empty when all three or none are set.
std::string AvisoVariaveisIncompletas();
// That text, when there is one, on the terminal and in a warning box; the program goes on with the
// database that opened.
void AvisaVariaveisIncompletas();

// Opens the module the command line names (its screen modally) and answers the program's exit
// status: 0 once the screen was shown, 2 for a name this program has no screen for, 3 when the
// user has no access to it. Each refusal is shown in a box and written to the terminal.
int AbreModuloLinhaComando(const std::string& modulo);
// Whether this program has a screen for the module; a name it has none for is said in a box and on
// the terminal, with the program's modules.
bool ModuloConhecido(const std::string& modulo);

// A failure of the start: in a box and on the terminal (standard error, UTF-8), so that a start
// from a script or a shortcut says why the program ended.
void AvisaFalhaInicio(const std::string& texto);
