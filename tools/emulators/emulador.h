#pragma once
// What every vendor emulator library shares besides the model: the per-function call count,
// the scripted results that tests ask for through emu_control, the command journal, and the
// state file that keeps the counters between runs ($MV_FISCAL_EMU_STATE).
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modelofiscal.h"

// Exported with C names; everything else in a library stays hidden.
#define EMU_EXPORT extern "C" __attribute__((visibility("default")))

namespace emu {

// One scripted answer: calls `chamada` .. `chamada + vezes - 1` of function `fn` (vezes 0:
// every call from `chamada` on) answer with what is set instead of what the model says.
struct Roteiro {
    std::string fn;
    int chamada = 1;
    int vezes = 1;
    std::optional<long long> resultado;
    std::optional<std::string> resposta;   // answer text, Windows-1252
    std::optional<std::string> status;     // status code (vendors with status codes)
    bool semResposta = false;              // the library fills nothing ("no_answer")
};

class Emulador {
public:
    // The one emulator of this library (each vendor library has its own).
    static Emulador& Instancia();

    ModeloFiscal modelo;
    // Vendor-specific settings kept with the model (decimal places of prices, bleed codes).
    nlohmann::json opcoes = nlohmann::json::object();

    // Counts a call of the function and answers its index (from 1).
    int Chamada(const std::string& fn);
    // The script for that call, nullptr when none.
    const Roteiro* Roteirizado(const std::string& fn, int indice) const;
    // Adds one line to the journal (texts already UTF-8) and saves the state file.
    void Registra(const std::string& fn, nlohmann::json argumentos, nlohmann::json resultado);
    // Busy polls still to answer (-97 and the like), set by emu_control "busy_polls".
    int ocupado = 0;

    int Reset(const char* json);
    int Control(const char* json);
    const char* State();
    const char* Journal();

private:
    Emulador();
    void Persiste() const;
    std::vector<Roteiro> roteiros_;
    std::vector<std::pair<std::string, int>> chamadas_;
    std::vector<std::string> diario_;
    std::string saida_;
};

// Windows-1252 to UTF-8 for the journal and the state.
std::string Utf8(const std::string& cp1252);
std::string Cp1252(const std::string& utf8);

} // namespace emu
