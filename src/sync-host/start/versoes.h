#pragma once
// The program's start: its build string, the connection to the local point-of-sale database,
// the synchroniser's trace file and the replacement of the running executable by a newer (or,
// within the downgrade window, older) build from the versions folder.
#include <functional>
#include <memory>
#include <string>
#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// The build string, set as the first step of the start.
extern std::string VersaoSistema;
inline constexpr const char* kVersaoOrvalen = "v.29.06ro0(RL)";

// The synchroniser's trace beside the executable: "LogDoOrvalen" + start moment
// ("ddmmyyyyhhmm") + ".txt"; lines "dd/mm/yyyy hh:mm:ss.zzz - [method] message". A file that
// reached 500,000,000 bytes still takes the line; the next one opens a new file.
void GravaLogSincronizador(const std::string& metodo, const std::string& mensagem);
// Tests: a new start moment (0: the next line sets it).
void DefineInicioLogSincronizador(TDateTime inicio);

// Creates the general functions and the point-of-sale settings when missing and opens the local
// point-of-sale database from those settings; nothing when it cannot be opened (the cause goes to
// the trace, never the password).
std::unique_ptr<plat::db::Connection> RetornaConexaoBD();

// The versions folder of VERSOESCAB, or empty (no table, no columns, no valid row). A reading
// failure shows "Erro ao buscar caminho de novas versões: " + the cause and answers empty.
std::string RetornaCaminhoVersoes();
std::string RetornaCaminhoVersoes(plat::db::Connection& conexao);

// What the self-update needs from around it; tests replace each part.
struct TAmbienteAtualizacao {
    std::string executavel;                        // empty: the running executable
    std::function<std::string()> caminhoVersoes;   // empty: RetornaCaminhoVersoes()
    std::function<TDateTime()> dataDowngrade;      // empty: PARADIV "DATADOWNGRADE"
    std::function<TDateTime()> hoje;               // empty: plat::Date()
};

// The update-service client's class operation used at start (its form lives with the screens).
class TAtlCliente {
public:
    // True when the running executable was replaced: the caller starts it again and ends.
    // The installation is never left without an executable: the candidate is copied beside the
    // executable, checked against its source and only then moved into place; any failure puts
    // the kept build back, is logged and answers false.
    static bool AtualizaVersaoInicial(const TAmbienteAtualizacao& ambiente = {});
    // A file time at the two-second resolution of the file times the builds were compared by.
    static TDateTime TempoDos(TDateTime t);
};

// The start before any window: build string, local connection (handed to the connection holder,
// so the process keeps one attachment), self-update and, after a replacement, the new build
// started without arguments through `lancador` (default: a detached process). True when the
// program must end without a window. `conexao` keeps the local connection for the process.
bool IniciaOrvalen(std::unique_ptr<plat::db::Connection>& conexao, const TAmbienteAtualizacao& ambiente = {},
                   const std::function<void(const std::string& executavel)>& lancador = {});
