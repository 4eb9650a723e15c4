/*
 * Runs the enrolment, verification and reading steps common to the fingerprint readers, leaving
 * the device work to virtual methods. For a capture, ProcessaCaptura picks the step from Modo,
 * records the outcome in Status and hands a message to OnResultado. Status ends as 1 for success,
 * 2 for failure and 0 when the step reached no result, as halfway through enrolment. Digitais
 * carries the templates from one capture to the next. CriaLeitorBiometrico chooses the reader
 * class by model.
 */
#include "devices/fingerprint/senhabiometrica.h"

#include "devices/fingerprint/nitgenfingerprint.h"
#include "devices/fingerprint/zkfingerprint.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

TSenhaBiometrica* LeitorBiometrico = nullptr;

TSenhaBiometrica::TSenhaBiometrica() {
    Modo = 0;
    Status = 0;
    limpaDigitais();
}

TSenhaBiometrica::~TSenhaBiometrica() = default;

int TSenhaBiometrica::GetLeitorAtual() { return -1; }
int TSenhaBiometrica::GetQtdeLeitores() { return 0; }
std::string TSenhaBiometrica::GetNumeroSerie() { return {}; }
bool TSenhaBiometrica::GetAtivo() { return false; }
bool TSenhaBiometrica::Ativar() { return false; }
bool TSenhaBiometrica::Desativar() { return false; }
void TSenhaBiometrica::SetModo(std::uint8_t modo) { Modo = modo; }
std::unique_ptr<TUsuarioBiometrico> TSenhaBiometrica::IdentificaUsuario(const TColecaoUsuarioBiometrico&) {
    return nullptr;
}
std::string TSenhaBiometrica::GetTemplate() { return {}; }
bool TSenhaBiometrica::ConfereDigitalAnterior(std::string&, std::string&) { return false; }

namespace {

const char* kFalhaAtivar =
    "Erro de comunicação com o leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se "
    "está conectado.\rNão será possível ativar o dispositivo.\rErro: ";
const char* kFalhaDesativar =
    "Erro de comunicação com leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se "
    "está conectado.\rNão será possível desativar o dispositivo.\rErro: ";

} // namespace

bool TSenhaBiometrica::ativaLeitor() {
    try {
        // An active reader is left alone: where GetAtivo is constantly true, as in the Nitgen
        // class, Ativar is not called from here and no capture starts.
        return GetAtivo() ? true : Ativar();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(kFalhaAtivar) + e.what());
    }
}

bool TSenhaBiometrica::desativaLeitor() {
    try {
        return !GetAtivo() ? true : Desativar();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(kFalhaDesativar) + e.what());
    }
}

bool TSenhaBiometrica::reativaLeitor() {
    try {
        if (!Desativar()) return false;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(kFalhaDesativar) + e.what());
    }
    // Kept outside the try so that an activation error keeps its own text and is not wrapped in
    // the deactivation one.
    return ativaLeitor();
}

void TSenhaBiometrica::DefineOnResultado(const void* dono, TOnResultado hook) {
    donoResultado_ = hook ? dono : nullptr;
    OnResultado = std::move(hook);
}

void TSenhaBiometrica::DefineOnCaptura(const void* dono, TOnCaptura hook) {
    donoCaptura_ = hook ? dono : nullptr;
    OnCaptura = std::move(hook);
}

void TSenhaBiometrica::RetiraHooksDe(const void* dono) {
    // Each hook goes only if dono is its recorded owner, so a hook set later by another owner
    // survives. A null dono is ignored because unset hooks also carry a null owner.
    if (dono && donoResultado_ == dono) DefineOnResultado(nullptr, nullptr);
    if (dono && donoCaptura_ == dono) DefineOnCaptura(nullptr, nullptr);
}

std::string TSenhaBiometrica::EtapaCadastro() {
    std::string nova;
    auto naoConfere = [this] {
        Status = 2;
        return std::string("Digital não confere com digital anterior.");
    };
    // Slots fill from Digital3 down to Digital1, and the first empty one decides the step. With
    // only Digital3 filled, the second finger is compared with Digital3 and stored in Digital2. A
    // mismatch stores nothing, so the next capture tries the same step again.
    if (Digitais.Digital3.empty()) {
        Digitais.Digital3 = PrimeiraDigital();
        return "Posicione o dedo mais 2 vezes.";
    }
    if (Digitais.Digital2.empty()) {
        if (!ConfereDigitalAnterior(Digitais.Digital3, nova)) return naoConfere();
        Digitais.Digital2 = nova;
        return "Posicione o dedo mais 1 vez.";
    }
    if (Digitais.Digital1.empty()) {
        if (!ConfereDigitalAnterior(Digitais.Digital2, nova)) return naoConfere();
        Digitais.Digital1 = nova;
        Status = 1;
        if (VerificaAposCadastro()) Modo = 2;
        return "Captura realizada com sucesso.";
    }
    Modo = 2;
    return {};
}

std::string TSenhaBiometrica::EtapaVerificacao() {
    if (Digitais.Vazias()) {
        Status = 2;
        return "Não foi encontrado digitais para conferência.";
    }
    if (ConfereDigitais()) {
        Status = 1;
        return "Digitais comparadas com sucesso.";
    }
    Status = 2;
    if (plat::Confirm("Há a necessidade de atualizar as digitais. \rDeseja realizar este procedimento?")) {
        limpaDigitais();
        // On a Nitgen reader the three captures of the enrolment happen inside this call.
        SetModo(1);
        return "Posicione o dedo 3 vezes.";
    }
    return "Digitais não conferem.";
}

void TSenhaBiometrica::ProcessaCaptura(bool resultado) {
    if (!GetAtivo()) return;
    if (ChamaOnCaptura() && OnCaptura) {
        TOnCaptura hook = OnCaptura;  // the hook may replace itself
        hook(resultado);
    }
    std::string mensagem;
    Status = 0;
    std::string falha;
    // Kept because a step may change Modo: a verification that starts enrolment through SetModo(1)
    // and fails there still gets the verification prefix.
    const std::uint8_t modo = Modo;
    try {
        switch (modo) {
        case 1: mensagem = EtapaCadastro(); break;
        case 2: mensagem = EtapaVerificacao(); break;
        case 3:
            LeDigital();
            Status = 1;
            mensagem = MensagemLeitura();
            break;
        default: break;
        }
    } catch (const std::exception& e) {
        const char* prefixo = modo == 1 ? PrefixoErroCadastro() : modo == 2 ? PrefixoErroVerificacao() : PrefixoErroLeitura();
        falha = std::string(prefixo) + e.what() + ").";
        mensagem = falha;
        Status = 2;
    }
    // Called before the exception is raised, so the listener gets the failure text with Status 2
    // even though the caller also receives the error.
    if (OnResultado) {
        TOnResultado hook = OnResultado;
        hook(resultado, mensagem);
    }
    if (!falha.empty()) throw plat::Exception(falha);
}

std::unique_ptr<TSenhaBiometrica> CriaLeitorBiometrico(const std::string& modelo) {
    const std::string m = plat::Trim(modelo);
    // A model other than "0" or "1" gives null, so callers must check. Creating the Nitgen reader
    // throws when its library cannot be opened.
    if (m == "0") return std::make_unique<TZKFingerPrint>();
    if (m == "1") return std::make_unique<TClassNitgenFingerPrint>();
    return nullptr;
}

void LiberaLeitorBiometrico() {
    delete LeitorBiometrico;
    // Reset so that a second call deletes a null pointer, which does nothing.
    LeitorBiometrico = nullptr;
}
