/*
 * Runs the shared side of an emulator library: tests steer it through the four exported emu_
 * functions, while the library's own entry points count a call, look up a script for it and
 * journal the outcome. Chamada has to come before Roteirizado, because scripts are matched on the
 * index it returns. Reset, Control and each journal line save the model to the state file when one
 * is configured. State and Journal build their text in one shared buffer, so a pointer from either
 * holds only until the next call of either.
 */
#include "emulador.h"

#include <cstdlib>

namespace emu {

namespace {

// An unset and an empty variable both give nullptr, which the callers take as "no state file":
// nothing is loaded and nothing is saved.
const char* ArquivoEstado() {
    const char* e = std::getenv("MV_FISCAL_EMU_STATE");
    return e && *e ? e : nullptr;
}

// The characters 0x80-0x9F of Windows-1252; the rest of the upper half is Latin-1.
const char16_t kAltos[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                             0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                             0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

} // namespace

std::string Utf8(const std::string& cp1252) {
    std::string s;
    for (unsigned char c : cp1252) {
        // Only 0x80-0x9F needs the table. Byte 0x80 becomes U+20AC, which the three-byte branch
        // below writes as E2 82 AC; no table entry is above 0xFFFF, so a four-byte form is never
        // needed.
        unsigned cp = c < 0x80 ? c : (c < 0xA0 ? kAltos[c - 0x80] : c);
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return s;
}

std::string Cp1252(const std::string& utf8) {
    std::string s;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        unsigned cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            i += 3;
        } else {
            // Reached by a sequence cut off at the end of the text, a stray continuation byte, or
            // a four-byte sequence, which gives one question mark for each of its bytes.
            cp = '?';
            i += 1;
        }
        if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
            s += static_cast<char>(cp);
            continue;
        }
        char alvo = '?';
        // Code points outside ASCII and Latin-1 are searched in the table backwards, from value to
        // index: U+20AC sits at index 0 and gives byte 0x80. One that is not in the table keeps
        // the question mark.
        for (int k = 0; k < 32; ++k)
            if (kAltos[k] == cp) alvo = static_cast<char>(0x80 + k);
        s += alvo;
    }
    return s;
}

Emulador::Emulador() {
    if (const char* f = ArquivoEstado()) modelo.Carrega(f);
}

Emulador& Emulador::Instancia() {
    // Built on the first call, and the constructor reads the state file then, so the environment
    // variable must be set before any entry point is used.
    static Emulador e;
    return e;
}

int Emulador::Chamada(const std::string& fn) {
    for (auto& [nome, n] : chamadas_)
        if (nome == fn) return ++n;
    chamadas_.emplace_back(fn, 1);
    return 1;
}

const Roteiro* Emulador::Roteirizado(const std::string& fn, int indice) const {
    for (const auto& r : roteiros_) {
        // The first script that covers the call wins, so an earlier one hides a later overlap.
        // With chamada 2 and vezes 3 it covers calls 2, 3 and 4; call 5 falls through. The
        // returned pointer goes into roteiros_, so it must not be kept across Control or Reset.
        if (r.fn != fn || indice < r.chamada) continue;
        if (r.vezes == 0 || indice < r.chamada + r.vezes) return &r;
    }
    return nullptr;
}

void Emulador::Registra(const std::string& fn, nlohmann::json argumentos, nlohmann::json resultado) {
    nlohmann::json linha;
    linha["function"] = fn;
    linha["arguments"] = std::move(argumentos);
    linha["result"] = std::move(resultado);
    // dump() throws on text that is not UTF-8, which is why callers convert Windows-1252 arguments
    // first.
    diario_.push_back(linha.dump());
    Persiste();
}

void Emulador::Persiste() const {
    if (const char* f = ArquivoEstado()) modelo.Grava(f);
}

int Emulador::Reset(const char* json) {
    nlohmann::json j = nlohmann::json::parse(json ? json : "{}", nullptr, false);
    // Parsing runs with exceptions off, so bad JSON shows up as a discarded value. Leaving here,
    // before the clears, keeps the old state whole.
    if (j.is_discarded()) return -1;
    if (j.is_null()) j = nlohmann::json::object();
    roteiros_.clear();
    chamadas_.clear();
    diario_.clear();
    ocupado = 0;
    opcoes = nlohmann::json::object();
    modelo.Reinicia(j);
    for (const char* k : {"price_decimals", "bleed_totalizers", "settings"})
        if (j.contains(k)) opcoes[k] = j[k];
    Persiste();
    return 0;
}

int Emulador::Control(const char* json) {
    nlohmann::json j = nlohmann::json::parse(json ? json : "{}", nullptr, false);
    if (j.is_discarded() || !j.is_object()) return -1;
    if (j.contains("scripts")) {
        for (const auto& s : j["scripts"]) {
            Roteiro r;
            r.fn = s.value("fn", std::string());
            // Compared with the count since the last Reset, not with the calls still to come:
            // after three calls, a script for the next one needs "call" 4.
            r.chamada = s.value("call", 1);
            r.vezes = s.value("count", 1);
            if (s.contains("result")) r.resultado = s["result"].get<long long>();
            // Stored in Windows-1252, the encoding in which the answer is copied to the caller's
            // buffer.
            if (s.contains("answer")) r.resposta = Cp1252(s["answer"].get<std::string>());
            if (s.contains("status")) r.status = s["status"].get<std::string>();
            r.semResposta = s.value("no_answer", false);
            roteiros_.push_back(r);
        }
    }
    if (j.contains("busy_polls")) ocupado = j["busy_polls"].get<int>();
    // Unlike Reset, which empties opcoes first, a setting that is absent here keeps its value.
    for (const char* k : {"price_decimals", "bleed_totalizers", "settings"})
        if (j.contains(k)) opcoes[k] = j[k];
    modelo.Ajusta(j);
    Persiste();
    return 0;
}

const char* Emulador::State() {
    nlohmann::json e = modelo.Estado();
    nlohmann::json c = nlohmann::json::object();
    for (const auto& [nome, n] : chamadas_) c[nome] = n;
    e["calls"] = c;
    saida_ = e.dump();
    return saida_.c_str();
}

const char* Emulador::Journal() {
    saida_.clear();
    for (const auto& l : diario_) saida_ += l + "\n";
    return saida_.c_str();
}

} // namespace emu

// The test controls every vendor emulator exports.
EMU_EXPORT int emu_reset(const char* json) { return emu::Emulador::Instancia().Reset(json); }
EMU_EXPORT int emu_control(const char* json) { return emu::Emulador::Instancia().Control(json); }
EMU_EXPORT const char* emu_state() { return emu::Emulador::Instancia().State(); }
EMU_EXPORT const char* emu_journal() { return emu::Emulador::Instancia().Journal(); }
