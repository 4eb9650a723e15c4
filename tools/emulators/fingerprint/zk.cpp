// libmirfp_zk.so: the ZKTeco engine control over the shared reader model. A finger placed
// (emu_control "place") on a running engine takes the next template of the queue and reports
// the capture to every control that asked for reports.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devices/fingerprint/mirfp.h"
#include "modelodigital.h"

namespace {

using fpemu::Modelo;

// One per Create. relato stays null until SetOnCapture, and a control without it gets no reports.
struct Controle {
    mirfp_zk_capture relato = nullptr;
    void* contexto = nullptr;
};

// Owns the controls: Create adds one, Destroy deletes it and takes it out.
std::vector<Controle*>& Controles() {
    static std::vector<Controle*> c;
    return c;
}

std::string& Texto() {
    static std::string t;
    return t;
}

int Resposta(const char* funcao, nlohmann::json argumentos, nlohmann::json resultado) {
    Modelo::Instancia().Registra(funcao, std::move(argumentos), std::move(resultado));
    return 0;
}

// Expects a Falhou that has just returned true, because it journals the message left in
// ultimoErro.
int Falha(const char* funcao, nlohmann::json argumentos) {
    Modelo& m = Modelo::Instancia();
    m.Registra(funcao, std::move(argumentos), nlohmann::json{{"error", m.ultimoErro}});
    return -1;
}

// One buffer serves the serial number, the template and the last error, so each of these calls
// overwrites the text returned by the one before.
const char* Guarda(const std::string& s) {
    Texto() = s;
    return Texto().c_str();
}

void ColocaDedo() {
    Modelo& m = Modelo::Instancia();
    // The engine is checked first so that a finger placed on a stopped one stays in the queue for
    // later.
    if (!m.ativo || !m.TomaDigital()) return;
    m.Registra("OnCapture", nlohmann::json::array({m.ultimaCaptura}), true);
    // A copy: a report may destroy its control.
    std::vector<Controle> alvos;
    // Controls without a report function are left out here, so the loop below can call each target
    // without a null check.
    for (Controle* c : Controles())
        if (c->relato) alvos.push_back(*c);
    for (const Controle& c : alvos) c.relato(c.contexto, 1);
}

struct Instala {
    // Runs while the library is being loaded. Instancia() builds the model on demand, so this does
    // not depend on which source file has its static objects initialised first.
    Instala() { Modelo::Instancia().aoColocarDedo = &ColocaDedo; }
} instala;

} // namespace

FP_EXPORT int mirfp_zk_Create(mirfp_handle* controle) {
    // Checked before the allocation: a scripted failure creates no control and leaves the caller's
    // handle unwritten.
    if (Modelo::Instancia().Falhou("Create")) return Falha("Create", nlohmann::json::array());
    auto* c = new Controle;
    Controles().push_back(c);
    *controle = c;
    return Resposta("Create", nlohmann::json::array(), 0);
}

// Looks the handle up instead of deleting it outright, so null or a handle already destroyed
// matches nothing and still answers 0.
FP_EXPORT int mirfp_zk_Destroy(mirfp_handle controle) {
    auto& cs = Controles();
    for (auto it = cs.begin(); it != cs.end(); ++it)
        if (*it == controle) {
            delete *it;
            cs.erase(it);
            break;
        }
    return Resposta("Destroy", nlohmann::json::array(), 0);
}

FP_EXPORT int mirfp_zk_SetOnCapture(mirfp_handle controle, mirfp_zk_capture relato, void* contexto) {
    // The handle is cast without a look at the list, so it must come from Create and not have been
    // destroyed.
    auto* c = static_cast<Controle*>(controle);
    c->relato = relato;
    c->contexto = contexto;
    return Resposta("SetOnCapture", nlohmann::json::array({relato != nullptr}), 0);
}

FP_EXPORT int mirfp_zk_Active(mirfp_handle, int* ativo) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Active")) return Falha("Active", nlohmann::json::array());
    *ativo = m.ativo ? 1 : 0;
    return Resposta("Active", nlohmann::json::array(), m.ativo);
}

FP_EXPORT int mirfp_zk_SensorIndex(mirfp_handle, int* indice) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("SensorIndex")) return Falha("SensorIndex", nlohmann::json::array());
    *indice = m.indiceSensor;
    return Resposta("SensorIndex", nlohmann::json::array(), m.indiceSensor);
}

FP_EXPORT int mirfp_zk_SensorCount(mirfp_handle, int* quantidade) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("SensorCount")) return Falha("SensorCount", nlohmann::json::array());
    *quantidade = m.qtdeSensores;
    return Resposta("SensorCount", nlohmann::json::array(), m.qtdeSensores);
}

FP_EXPORT int mirfp_zk_SensorSN(mirfp_handle, const char** serie) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("SensorSN")) return Falha("SensorSN", nlohmann::json::array());
    *serie = Guarda(m.serie);
    return Resposta("SensorSN", nlohmann::json::array(), m.serie);
}

// The engine's own start code goes out through resultado while the call returns 0; only a scripted
// failure returns -1. A start code other than 0 does not set ativo, so fingers placed on a stopped
// engine stay queued.
FP_EXPORT int mirfp_zk_InitEngine(mirfp_handle, int* resultado) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("InitEngine")) return Falha("InitEngine", nlohmann::json::array());
    *resultado = m.resultadoInicio;
    if (m.resultadoInicio == 0) m.ativo = true;
    return Resposta("InitEngine", nlohmann::json::array(), m.resultadoInicio);
}

FP_EXPORT int mirfp_zk_EndEngine(mirfp_handle) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("EndEngine")) return Falha("EndEngine", nlohmann::json::array());
    m.ativo = false;
    return Resposta("EndEngine", nlohmann::json::array(), 0);
}

// Reads the last finger taken from the queue without taking another, so repeated calls give the
// same text until the next capture.
FP_EXPORT int mirfp_zk_GetTemplateAsString(mirfp_handle, const char** modelo) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("GetTemplateAsString")) return Falha("GetTemplateAsString", nlohmann::json::array());
    *modelo = Guarda(m.ultimaCaptura);
    return Resposta("GetTemplateAsString", nlohmann::json::array(), m.ultimaCaptura);
}

FP_EXPORT int mirfp_zk_VerFingerFromStr(mirfp_handle, const char* guardado, const char* capturado, int aprender,
                                        const char** guardadoNovo, int* alterado, int* confere) {
    Modelo& m = Modelo::Instancia();
    // Views instead of strings, so that a comparison copies neither template. The caller's texts
    // outlive the call, which keeps the views valid.
    const std::string_view g = guardado ? guardado : "", c = capturado ? capturado : "";
    // Long runs switch the journal off; the arguments are then not even copied.
    auto args = [&] { return m.diario ? nlohmann::json::array({g, c, aprender}) : nlohmann::json(); };
    // The call is counted even with the journal off, so scripted failures still hit at the right
    // index.
    if (m.Falhou("VerFingerFromStr")) return Falha("VerFingerFromStr", args());
    // The same rule as Modelo::Confere, repeated on views because Confere takes std::string and
    // would need both texts copied.
    const bool ok = !g.empty() && g == c;
    *confere = ok ? 1 : 0;
    // The emulated engine learns nothing: the stored template comes back as it went.
    *alterado = 0;
    *guardadoNovo = guardado;
    // Registra would drop the line anyway when the journal is off; testing first also avoids
    // building the JSON.
    return m.diario ? Resposta("VerFingerFromStr", args(), ok) : 0;
}

// Not counted or journaled, so a caller can read the message without shifting any scripted call
// index.
FP_EXPORT int mirfp_zk_LastError(const char** texto) {
    *texto = Guarda(Modelo::Instancia().ultimoErro);
    return 0;
}
