/*
 * Models one fingerprint reader for tests: a queue of template texts stands for the fingers, and a
 * list of scripted failures decides which calls go wrong. A library entry point asks Falhou first,
 * which counts the call, then reads or changes the public state and writes its journal line
 * through Registra. Reset and Control both pass their JSON to Ajusta, the first after returning
 * the model to its defaults. State and Journal share one text buffer, so each call replaces what
 * the previous one returned.
 */
#include "modelodigital.h"

namespace fpemu {

Modelo& Modelo::Instancia() {
    static Modelo m;
    return m;
}

// With the default handler dump() would throw on a template or message that is not valid UTF-8;
// here such bytes come out as U+FFFD.
std::string Json(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Counts and decides, but writes no journal line; that is left to the caller. ultimoErro changes
// only when a failure applies, so after a success it still holds the older message.
bool Modelo::Falhou(std::string_view funcao) {
    int n = 0;
    bool achou = false;
    for (auto& [nome, c] : chamadas_)
        if (nome == funcao) {
            n = ++c;
            achou = true;
        }
    if (!achou) {
        chamadas_.emplace_back(std::string(funcao), 1);
        n = 1;
    }
    for (const auto& f : falhas_) {
        if (f.funcao != funcao || n < f.chamada) continue;
        // With chamada 3 and vezes 2, calls 3 and 4 fail and call 5 succeeds; with vezes 0, every
        // call from the third on fails.
        if (f.vezes == 0 || n < f.chamada + f.vezes) {
            ultimoErro = f.mensagem;
            return true;
        }
    }
    return false;
}

void Modelo::Registra(const std::string& funcao, nlohmann::json argumentos, nlohmann::json resultado) {
    if (!diario) return;
    nlohmann::json linha;
    linha["function"] = funcao;
    linha["arguments"] = std::move(argumentos);
    linha["result"] = std::move(resultado);
    diario_.push_back(Json(linha));
}

bool Modelo::TomaDigital() {
    // An empty queue leaves ultimaCaptura as it was, so callers must look at the result before
    // using that text.
    if (fila.empty()) return false;
    ultimaCaptura = fila.front();
    fila.pop_front();
    ++capturas;
    return true;
}

// Changes only what the JSON names. Captures and failures are added to those already waiting, not
// put in their place.
void Modelo::Ajusta(const nlohmann::json& j) {
    if (j.contains("active")) ativo = j["active"].get<bool>();
    if (j.contains("start_result")) resultadoInicio = j["start_result"].get<int>();
    if (j.contains("sensor_index")) indiceSensor = j["sensor_index"].get<int>();
    if (j.contains("sensor_count")) qtdeSensores = j["sensor_count"].get<int>();
    if (j.contains("serial")) serie = j["serial"].get<std::string>();
    if (j.contains("major_version")) versaoMaior = j["major_version"].get<int>();
    if (j.contains("minor_version")) versaoMenor = j["minor_version"].get<int>();
    if (j.contains("device_id")) idDispositivo = j["device_id"].get<int>();
    if (j.contains("open_error")) erroAoAbrir = j["open_error"].get<int>();
    if (j.contains("journal")) diario = j["journal"].get<bool>();
    if (j.contains("captures"))
        for (const auto& t : j["captures"]) fila.push_back(t.get<std::string>());
    if (j.contains("failures"))
        for (const auto& f : j["failures"]) {
            Falha x;
            x.funcao = f.value("fn", std::string());
            x.mensagem = f.value("message", std::string("falha do dispositivo"));
            // Relative to now: with three calls already counted, "call" 1 becomes 4 in the loop
            // below, the index the next call will get.
            x.chamada = f.value("call", 1);
            x.vezes = f.value("count", 0);
            // Counted from the calls made so far.
            for (const auto& [nome, c] : chamadas_)
                if (nome == x.funcao) x.chamada += c;
            falhas_.push_back(x);
        }
    // Fingers placed now on a running ZK reader, one report each.
    if (j.contains("place")) {
        // Handled last, so captures and an "active" flag in the same JSON already apply when the
        // fingers are reported. Without a callback the loop does nothing.
        int n = j["place"].get<int>();
        for (int i = 0; i < n && aoColocarDedo; ++i) aoColocarDedo();
    }
}

int Modelo::Reset(const char* json) {
    nlohmann::json j = nlohmann::json::parse(json ? json : "{}", nullptr, false);
    if (j.is_discarded()) return -1;
    if (j.is_null()) j = nlohmann::json::object();
    // The callback is installed by the library when it loads, not by the test. The assignment of a
    // fresh model would wipe it, and "place" would then report nothing.
    auto ao = aoColocarDedo;
    *this = Modelo();
    aoColocarDedo = ao;
    Ajusta(j);
    return 0;
}

int Modelo::Control(const char* json) {
    nlohmann::json j = nlohmann::json::parse(json ? json : "{}", nullptr, false);
    if (j.is_discarded() || !j.is_object()) return -1;
    Ajusta(j);
    return 0;
}

const char* Modelo::State() {
    nlohmann::json e;
    e["active"] = ativo;
    e["start_result"] = resultadoInicio;
    e["opened_device"] = dispositivoAberto;
    e["error_code"] = codigoErro;
    e["queue"] = fila;
    e["last_capture"] = ultimaCaptura;
    e["matching_result"] = resultadoComparacao;
    e["captures"] = capturas;
    nlohmann::json c = nlohmann::json::object();
    for (const auto& [nome, n] : chamadas_) c[nome] = n;
    e["calls"] = c;
    saida_ = Json(e);
    return saida_.c_str();
}

const char* Modelo::Journal() {
    saida_.clear();
    for (const auto& l : diario_) saida_ += l + "\n";
    return saida_.c_str();
}

} // namespace fpemu

// The test controls every emulator exports.
FP_EXPORT int emu_reset(const char* json) { return fpemu::Modelo::Instancia().Reset(json); }
FP_EXPORT int emu_control(const char* json) { return fpemu::Modelo::Instancia().Control(json); }
FP_EXPORT const char* emu_state() { return fpemu::Modelo::Instancia().State(); }
FP_EXPORT const char* emu_journal() { return fpemu::Modelo::Instancia().Journal(); }
