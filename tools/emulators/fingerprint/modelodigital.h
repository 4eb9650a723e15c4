#pragma once
// The one fingerprint reader both reader emulators share: the finger placements waiting (a
// scripted queue of template texts), the last capture, the engine's state and start result,
// the open device and its error code, the last comparison, one call that fails on demand, and
// the device-call journal. Templates match when their texts are equal and not empty.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Exported with C names; everything else in a library stays hidden.
#define FP_EXPORT extern "C" __attribute__((visibility("default")))

namespace fpemu {

// What a call answers: 0 success, else the text of the failure (kept for the LastError call).
struct Falha {
    std::string funcao;     // the function that fails
    std::string mensagem;   // its error text
    int chamada = 1;        // from this call of it (1 = the next one)
    int vezes = 0;          // 0: every call from then on
};

class Modelo {
public:
    static Modelo& Instancia();

    // Reader state.
    bool ativo = false;          // ZK engine running
    int resultadoInicio = 0;     // what the ZK engine start answers (0 started)
    int indiceSensor = 0;
    int qtdeSensores = 1;
    std::string serie = "ZK0001";
    int versaoMaior = 5;
    int versaoMenor = 2;
    int idDispositivo = 255;     // what Nitgen enumerates at index 0
    int dispositivoAberto = 0;   // 0: none
    int codigoErro = 0;          // Nitgen Device.ErrorCode after Open
    int erroAoAbrir = 0;         // the error code the next Opens leave (0 none)
    std::deque<std::string> fila;  // finger placements waiting, oldest first
    std::string ultimaCaptura;   // the template of the last capture
    int resultadoComparacao = 0; // Nitgen MatchingResult
    int estiloExtracao = 0, estiloComparacao = 0;
    int capturas = 0;            // fingers taken from the queue
    bool diario = true;          // the journal is kept ("journal": false for long runs)

    // Counts the call, journals it and answers whether it is scripted to fail (the message is
    // then the library's last error).
    bool Falhou(std::string_view funcao);
    void Registra(const std::string& funcao, nlohmann::json argumentos, nlohmann::json resultado);
    std::string ultimoErro;

    // The next finger from the queue into ultimaCaptura; false when none is waiting.
    bool TomaDigital();
    static bool Confere(const std::string& a, const std::string& b) { return !a.empty() && a == b; }

    int Reset(const char* json);
    int Control(const char* json);
    const char* State();
    const char* Journal();

    // A finger placed on a running ZK reader: the library's capture report (set by the library).
    void (*aoColocarDedo)() = nullptr;

private:
    Modelo() = default;
    void Ajusta(const nlohmann::json& j);
    std::vector<Falha> falhas_;
    std::vector<std::pair<std::string, int>> chamadas_;
    std::vector<std::string> diario_;
    std::string saida_;
};

// The JSON of a text of the journal: bytes that are not UTF-8 are replaced, never refused.
std::string Json(const nlohmann::json& j);

} // namespace fpemu
