#pragma once
// Developers' statement profile. With MV_DB_PERFIL=<file> in the environment every process
// writes, when it ends, each SQL text's executions, prepares, fetches and time, slowest first,
// so that a slow screen or run shows which statements it spends on. Off, it costs one test of a
// flag read once.
#include <chrono>
#include <string_view>

namespace plat::db::detail {

enum class PerfilEtapa { Prepara, Executa, Busca, Transacao };

bool PerfilLigado();
void PerfilConta(std::string_view sql, PerfilEtapa etapa, std::chrono::steady_clock::duration tempo);

// Times the enclosing block against one SQL text when the profile is on.
class PerfilMedida {
public:
    PerfilMedida(std::string_view sql, PerfilEtapa etapa) : sql_(sql), etapa_(etapa), ligado_(PerfilLigado()) {
        if (ligado_) inicio_ = std::chrono::steady_clock::now();
    }
    ~PerfilMedida() {
        if (ligado_) PerfilConta(sql_, etapa_, std::chrono::steady_clock::now() - inicio_);
    }
    PerfilMedida(const PerfilMedida&) = delete;
    PerfilMedida& operator=(const PerfilMedida&) = delete;

private:
    std::string_view sql_;
    PerfilEtapa etapa_;
    bool ligado_;
    std::chrono::steady_clock::time_point inicio_{};
};

} // namespace plat::db::detail
