/*
 * Kills the process at the chosen visit to a named moment, read once from the environment on the
 * first call.
 */
#include "sync/pontoparada.h"

#include <cstdlib>
#include <string>

#include <signal.h>
#include <unistd.h>

namespace {

struct TParada {
    bool ativa = false;
    std::string momento;
    long vez = 1;
    long vistas = 0;
    TParada() {
        const char* v = std::getenv("MV_SYNC_PARADA");
        if (!v || !*v) return;
        momento = v;
        const auto p = momento.rfind('#');
        // "espelho#3" gives momento "espelho" and vez 3; a count that isn't a number parses as 0,
        // which leaves the stop inactive.
        if (p != std::string::npos) {
            vez = std::strtol(momento.c_str() + p + 1, nullptr, 10);
            momento.erase(p);
        }
        ativa = vez > 0 && !momento.empty();
    }
};

TParada& Parada() {
    static TParada p;
    return p;
}

} // namespace

void PontoDeParada(std::string_view momento) {
    TParada& p = Parada();
    if (!p.ativa || momento != p.momento) return;
    if (++p.vistas == p.vez) ::kill(::getpid(), SIGKILL);
}
