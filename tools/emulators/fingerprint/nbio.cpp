// libmirfp_nbio.so: the Nitgen NBioBSP object over the shared reader model. Captures happen
// inside the calls: Extraction.Capture and Matching.Verify each take the next template of the
// queue (an empty queue is a capture that timed out: nothing extracted, no match).
#include <string>

#include "devices/fingerprint/mirfp.h"
#include "modelodigital.h"

namespace {

using fpemu::Modelo;
using nlohmann::json;

// What the extraction holds: the FIR of its last capture.
std::string& Fir() {
    static std::string f;
    return f;
}

std::string& Texto() {
    static std::string t;
    return t;
}

// Gives the caller a pointer that outlives the call. The single buffer serves every text this
// library returns, so the caller has to copy one text before asking for the next.
const char* Guarda(const std::string& s) {
    Texto() = s;
    return Texto().c_str();
}

int Resposta(const char* funcao, json argumentos, json resultado) {
    Modelo::Instancia().Registra(funcao, std::move(argumentos), std::move(resultado));
    return 0;
}

// Must follow directly on a Falhou that returned true, since the message journaled is the one
// Falhou has just left in ultimoErro.
int Falha(const char* funcao, json argumentos) {
    Modelo& m = Modelo::Instancia();
    m.Registra(funcao, std::move(argumentos), json{{"error", m.ultimoErro}});
    return -1;
}

// A finger read by the device; false when none came.
bool Captura() {
    Modelo& m = Modelo::Instancia();
    if (m.TomaDigital()) {
        // The FIR is a copy, so a finger read later by Matching.Verify changes ultimaCaptura but
        // not what the extraction holds.
        Fir() = m.ultimaCaptura;
        return true;
    }
    return false;
}

template <class F>
int Inteiro(const char* funcao, int* valor, F ler) {
    // Common path of the integer properties: count, fail or read, then journal the value. On a
    // scripted failure *valor is left untouched.
    Modelo& m = Modelo::Instancia();
    if (m.Falhou(funcao)) return Falha(funcao, json::array());
    *valor = ler(m);
    return Resposta(funcao, json::array(), *valor);
}

} // namespace

// The handle is the address of one static int, the same for every Create. It only has to be
// non-null, because the other functions ignore it and work on the shared model; this is also why
// Destroy frees nothing.
FP_EXPORT int mirfp_nbio_Create(mirfp_handle* objeto) {
    if (Modelo::Instancia().Falhou("Create")) return Falha("Create", json::array());
    static int unico = 0;
    *objeto = &unico;
    Fir().clear();
    return Resposta("Create", json::array(), 0);
}

FP_EXPORT int mirfp_nbio_Destroy(mirfp_handle) { return Resposta("Destroy", json::array(), 0); }

// The object's name doubles as the function name, so a test can script a failure of one sub-object
// by using that name as "fn".
FP_EXPORT int mirfp_nbio_Object(mirfp_handle, const char* nome) {
    const std::string n = nome ? nome : "";
    if (Modelo::Instancia().Falhou(n)) return Falha(n.c_str(), json::array());
    return Resposta(n.c_str(), json::array(), 0);
}

FP_EXPORT int mirfp_nbio_MajorVersion(mirfp_handle, int* v) {
    return Inteiro("MajorVersion", v, [](Modelo& m) { return m.versaoMaior; });
}

FP_EXPORT int mirfp_nbio_MinorVersion(mirfp_handle, int* v) {
    return Inteiro("MinorVersion", v, [](Modelo& m) { return m.versaoMenor; });
}

// Gives the last finger taken from the queue by any call, Matching.Verify included, whereas
// TextEncodeFIR gives only what the extraction captured.
FP_EXPORT int mirfp_nbio_GetTemplateAsString(mirfp_handle, const char** texto) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("GetTemplateAsString")) return Falha("GetTemplateAsString", json::array());
    *texto = Guarda(m.ultimaCaptura);
    return Resposta("GetTemplateAsString", json::array(), m.ultimaCaptura);
}

FP_EXPORT int mirfp_nbio_Device_Enumerate(mirfp_handle) {
    if (Modelo::Instancia().Falhou("Device.Enumerate")) return Falha("Device.Enumerate", json::array());
    return Resposta("Device.Enumerate", json::array(), 0);
}

// Index 0 is the only device there is; any other index answers id 0, which the model uses for
// "none".
FP_EXPORT int mirfp_nbio_Device_EnumDeviceID(mirfp_handle, int indice, int* id) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Device.EnumDeviceID")) return Falha("Device.EnumDeviceID", json::array({indice}));
    *id = indice == 0 ? m.idDispositivo : 0;
    return Resposta("Device.EnumDeviceID", json::array({indice}), *id);
}

FP_EXPORT int mirfp_nbio_Device_OpenedDeviceID(mirfp_handle, int* id) {
    return Inteiro("Device.OpenedDeviceID", id, [](Modelo& m) { return m.dispositivoAberto; });
}

// Can go wrong in two ways. A scripted failure returns -1 and leaves the model alone; an
// "open_error" still returns 0, and the caller learns of it from Device.ErrorCode. In both cases
// dispositivoAberto keeps its earlier value.
FP_EXPORT int mirfp_nbio_Device_Open(mirfp_handle, int id) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Device.Open")) return Falha("Device.Open", json::array({id}));
    m.codigoErro = m.erroAoAbrir;
    if (m.codigoErro == 0) m.dispositivoAberto = id;
    return Resposta("Device.Open", json::array({id}), m.codigoErro);
}

FP_EXPORT int mirfp_nbio_Device_Close(mirfp_handle, int id) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Device.Close")) return Falha("Device.Close", json::array({id}));
    // Closing an id other than the open one changes nothing, yet still answers success.
    if (m.dispositivoAberto == id) m.dispositivoAberto = 0;
    return Resposta("Device.Close", json::array({id}), 0);
}

FP_EXPORT int mirfp_nbio_Device_ErrorCode(mirfp_handle, int* codigo) {
    return Inteiro("Device.ErrorCode", codigo, [](Modelo& m) { return m.codigoErro; });
}

FP_EXPORT int mirfp_nbio_Extraction_SetWindowStyle(mirfp_handle, int estilo) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Extraction.WindowStyle")) return Falha("Extraction.WindowStyle", json::array({estilo}));
    m.estiloExtracao = estilo;
    return Resposta("Extraction.WindowStyle", json::array({estilo}), 0);
}

FP_EXPORT int mirfp_nbio_Extraction_Capture(mirfp_handle, int finalidade) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Extraction.Capture")) return Falha("Extraction.Capture", json::array({finalidade}));
    // A timeout is not a failed call: the return value stays 0, the error code tells of it, and
    // the FIR is emptied so that TextEncodeFIR cannot hand out the previous finger.
    if (!Captura()) {
        Fir().clear();
        m.codigoErro = 0x204;  // timed out
    }
    return Resposta("Extraction.Capture", json::array({finalidade}), Fir());
}

FP_EXPORT int mirfp_nbio_Extraction_TextEncodeFIR(mirfp_handle, const char** texto) {
    if (Modelo::Instancia().Falhou("Extraction.TextEncodeFIR")) return Falha("Extraction.TextEncodeFIR", json::array());
    *texto = Guarda(Fir());
    return Resposta("Extraction.TextEncodeFIR", json::array(), Fir());
}

FP_EXPORT int mirfp_nbio_Matching_SetWindowStyle(mirfp_handle, int estilo) {
    Modelo& m = Modelo::Instancia();
    if (m.Falhou("Matching.WindowStyle")) return Falha("Matching.WindowStyle", json::array({estilo}));
    m.estiloComparacao = estilo;
    return Resposta("Matching.WindowStyle", json::array({estilo}), 0);
}

// Takes a finger from the queue on each call. With "A" and "B" waiting, Extraction.Capture takes
// "A", and a Verify against "A" then reads "B" and answers no match.
FP_EXPORT int mirfp_nbio_Matching_Verify(mirfp_handle, const char* guardado) {
    Modelo& m = Modelo::Instancia();
    const std::string g = guardado ? guardado : "";
    if (m.Falhou("Matching.Verify")) return Falha("Matching.Verify", json::array({g}));
    // The device reads a finger of its own for the comparison; the extraction keeps its FIR.
    const bool veio = m.TomaDigital();
    // veio has to be tested first: on an empty queue ultimaCaptura still holds the previous
    // finger, which might equal the stored template.
    m.resultadoComparacao = veio && Modelo::Confere(g, m.ultimaCaptura) ? 1 : 0;
    return Resposta("Matching.Verify", json::array({g}), m.resultadoComparacao);
}

// Compares the two given texts only, leaving the queue and the last capture alone. Null counts as
// empty, and two empty texts do not match.
FP_EXPORT int mirfp_nbio_Matching_VerifyMatch(mirfp_handle, const char* primeiro, const char* segundo) {
    Modelo& m = Modelo::Instancia();
    const std::string a = primeiro ? primeiro : "", b = segundo ? segundo : "";
    if (m.Falhou("Matching.VerifyMatch")) return Falha("Matching.VerifyMatch", json::array({a, b}));
    m.resultadoComparacao = Modelo::Confere(a, b) ? 1 : 0;
    return Resposta("Matching.VerifyMatch", json::array({a, b}), m.resultadoComparacao);
}

FP_EXPORT int mirfp_nbio_Matching_MatchingResult(mirfp_handle, int* resultado) {
    return Inteiro("Matching.MatchingResult", resultado, [](Modelo& m) { return m.resultadoComparacao; });
}

// Neither counted nor journaled, so asking for the message leaves the call counts and the journal
// as the failure left them.
FP_EXPORT int mirfp_nbio_LastError(const char** texto) {
    *texto = Guarda(Modelo::Instancia().ultimoErro);
    return 0;
}
