// Statement profile kept per process and written once, at exit.
#include "platform/db/perfil.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::db::detail {

namespace {

// One element per PerfilEtapa, indexed by its value (Prepara 0 to Transacao 3): a new stage needs
// longer arrays here and a place in the report.
struct Conta {
    long long vezes[4] = {0, 0, 0, 0};
    std::chrono::steady_clock::duration tempo[4]{};
};

struct Perfil {
    std::string arquivo;
    std::mutex trava;
    std::unordered_map<std::string, Conta> contas;

    Perfil() {
        if (const char* a = std::getenv("MV_DB_PERFIL"); a && *a) arquivo = a;
    }

    ~Perfil() {
        if (arquivo.empty() || contas.empty()) return;
        std::vector<std::pair<const std::string*, const Conta*>> linhas;
        for (const auto& [sql, c] : contas) linhas.emplace_back(&sql, &c);
        auto total = [](const Conta& c) {
            std::chrono::steady_clock::duration t{};
            for (const auto& x : c.tempo) t += x;
            return t;
        };
        std::sort(linhas.begin(), linhas.end(), [&](const auto& a, const auto& b) { return total(*a.second) > total(*b.second); });
        // Appending lets several processes and runs share one file, each under its own heading
        // line.
        FILE* f = std::fopen(arquivo.c_str(), "a");
        if (!f) return;
        auto ms = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::fprintf(f, "# total ms | prepares | executions ms | fetches ms | transactions | SQL\n");
        // Prepares and transactions show only their counts; their time enters the total in the
        // first column.
        for (const auto& [sql, c] : linhas)
            std::fprintf(f, "%10.2f | %5lld | %7lld %9.2f | %7lld %9.2f | %5lld | %s\n", ms(total(*c)), c->vezes[0],
                         c->vezes[1], ms(c->tempo[1]), c->vezes[2], ms(c->tempo[2]), c->vezes[3], sql->c_str());
        std::fclose(f);
    }
};

// Built on first use and destroyed when the process ends, which is what writes the report.
Perfil& Instancia() {
    static Perfil p;
    return p;
}

} // namespace

bool PerfilLigado() {
    static const bool ligado = !Instancia().arquivo.empty();
    return ligado;
}

void PerfilConta(std::string_view sql, PerfilEtapa etapa, std::chrono::steady_clock::duration tempo) {
    Perfil& p = Instancia();
    std::lock_guard<std::mutex> g(p.trava);
    // Only the first 400 characters make the key, so longer texts that start alike are counted as
    // one.
    Conta& c = p.contas[std::string(sql.substr(0, 400))];
    const auto i = static_cast<std::size_t>(etapa);
    ++c.vezes[i];
    c.tempo[i] += tempo;
}

} // namespace plat::db::detail
