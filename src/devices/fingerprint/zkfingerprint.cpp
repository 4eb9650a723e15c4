/*
 * Drives a fingerprint reader through a C library found at run time, using one opaque control
 * handle that lives as long as the object. Functions are looked up by name and their return codes
 * checked, so a failed call becomes an exception; the query methods turn that exception into a
 * neutral value, while activation and template comparison let it through. A finger report enters
 * through a static callback, is posted to the event loop and runs the inherited capture protocol
 * there, which calls back into the matching and reading methods. These work on the template the
 * control currently holds and on the three held in Digitais.
 */
#include "devices/fingerprint/zkfingerprint.h"

#include "devices/fingerprint/entrega.h"
#include "devices/fingerprint/mirfp.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"

template <class F>
F* TZKFingerPrint::Funcao(const char* nome) const {
    F* f = biblioteca_->Function<F>(nome);
    // A function the library lacks is a failed call of that library.
    if (!f) throw plat::Exception(std::string("Função ") + nome + " não encontrada em " + biblioteca_->Name());
    return f;
}

// A return code of 0 is success. The error text is looked up directly and not through Funcao, so a
// library without that function still yields the generic text; a null or empty text does too.
void TZKFingerPrint::Verifica(int rc) const {
    if (rc == 0) return;
    const char* texto = nullptr;
    auto* ultimo = biblioteca_->Function<mirfp_LastError_t>("mirfp_zk_LastError");
    if (ultimo) ultimo(&texto);
    throw plat::Exception(texto && *texto ? texto : "falha do dispositivo");
}

TZKFingerPrint::TZKFingerPrint() {
    try {
        plat::VendorLibrary::RegisterName(kNomeZKFPEngX, kArquivoZKFPEngX);
        biblioteca_ = plat::VendorLibrary::Open(kNomeZKFPEngX);
        if (!biblioteca_) throw plat::Exception(plat::VendorLibrary::LastError());
        void* c = nullptr;
        Verifica(Funcao<mirfp_zk_Create_t>("mirfp_zk_Create")(&c));
        // Stored only after the creation call was checked, so a non-null controle_ means there is
        // a control to destroy.
        controle_ = c;
        Verifica(Funcao<mirfp_zk_SetOnCapture_t>("mirfp_zk_SetOnCapture")(controle_, &TZKFingerPrint::Relato, this));
    } catch (const std::exception& e) {
        // The destructor does not run for an object whose constructor throws, so the control is
        // released here. When the library itself did not open, controle_ is still null and
        // biblioteca_ is not touched.
        if (controle_) {
            if (auto* d = biblioteca_->Function<mirfp_zk_Destroy_t>("mirfp_zk_Destroy")) d(controle_);
            controle_ = nullptr;
        }
        throw plat::Exception(std::string("Erro ao inicializar Leitor Biomêtrico.\rVerifique se o mesmo possui seu "
                                          "respectivo driver instalado e se está conectado\rErro: ") +
                              e.what());
    }
    vivo_ = std::make_shared<TZKFingerPrint*>(this);
}

TZKFingerPrint::~TZKFingerPrint() {
    // Dropped first, so reports already posted find no driver. The callback is then removed before
    // the control is destroyed, and missing functions are skipped because Funcao would throw
    // inside a destructor.
    vivo_.reset();
    if (controle_) {
        if (auto* s = biblioteca_->Function<mirfp_zk_SetOnCapture_t>("mirfp_zk_SetOnCapture")) s(controle_, nullptr, nullptr);
        if (auto* d = biblioteca_->Function<mirfp_zk_Destroy_t>("mirfp_zk_Destroy")) d(controle_);
    }
}

void TZKFingerPrint::Relato(void* contexto, int resultado) {
    auto* leitor = static_cast<TZKFingerPrint*>(contexto);
    // The posted work carries a weak reference instead of the raw pointer, since the driver may be
    // destroyed between the report and its delivery.
    std::weak_ptr<TZKFingerPrint*> vivo = leitor->vivo_;
    PostaRelatoLeitor([vivo, resultado] {
        auto p = vivo.lock();
        if (!p) return;
        try {
            (*p)->ZKFPEngXCapture(resultado != 0);
        } catch (const EAbortaCaptura&) {
            // dropped by the capture hook
        } catch (const std::exception& e) {
            // What the program's default handler did with an error leaving an event handler.
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    });
}

void TZKFingerPrint::ZKFPEngXCapture(bool actionResult) { ProcessaCaptura(actionResult); }

int TZKFingerPrint::GetLeitorAtual() {
    try {
        if (!GetAtivo()) return -1;
        int v = -1;
        Verifica(Funcao<mirfp_zk_SensorIndex_t>("mirfp_zk_SensorIndex")(controle_, &v));
        return v;
    } catch (const std::exception&) {
        return -1;
    }
}

int TZKFingerPrint::GetQtdeLeitores() {
    try {
        if (!GetAtivo()) return 0;
        int v = 0;
        Verifica(Funcao<mirfp_zk_SensorCount_t>("mirfp_zk_SensorCount")(controle_, &v));
        return v;
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TZKFingerPrint::GetNumeroSerie() {
    try {
        if (!GetAtivo()) return {};
        const char* s = nullptr;
        Verifica(Funcao<mirfp_zk_SensorSN_t>("mirfp_zk_SensorSN")(controle_, &s));
        return s ? s : "";
    } catch (const std::exception&) {
        return {};
    }
}

bool TZKFingerPrint::GetAtivo() {
    try {
        int a = 0;
        Verifica(Funcao<mirfp_zk_Active_t>("mirfp_zk_Active")(controle_, &a));
        return a != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool TZKFingerPrint::Ativar() {
    // Two results are involved: a failed call raises, while a completed call that leaves r
    // non-zero returns false. Starting at -1 makes an unwritten result count as failure.
    int r = -1;
    Verifica(Funcao<mirfp_zk_InitEngine_t>("mirfp_zk_InitEngine")(controle_, &r));
    return r == 0;
}

bool TZKFingerPrint::Desativar() {
    Verifica(Funcao<mirfp_zk_EndEngine_t>("mirfp_zk_EndEngine")(controle_));
    return true;
}

std::string TZKFingerPrint::Modelo() const {
    const char* t = nullptr;
    Verifica(Funcao<mirfp_zk_GetTemplateAsString_t>("mirfp_zk_GetTemplateAsString")(controle_, &t));
    return t ? t : "";
}

std::string TZKFingerPrint::GetTemplate() {
    try {
        return Modelo();
    } catch (const std::exception&) {
        return {};
    }
}

bool TZKFingerPrint::Compara(std::string& guardado, const std::string& capturado) const {
    const char* novo = nullptr;
    int alterado = 0, confere = 0;
    if (!compara_) compara_ = reinterpret_cast<void*>(Funcao<mirfp_zk_VerFingerFromStr_t>("mirfp_zk_VerFingerFromStr"));
    Verifica(reinterpret_cast<mirfp_zk_VerFingerFromStr_t*>(compara_)(controle_, guardado.c_str(), capturado.c_str(), 0,
                                                                      &novo, &alterado, &confere));
    // The control may hand back a changed stored template, even without a match. The pointer test
    // skips assigning the string to itself.
    if (alterado && novo && novo != guardado.c_str()) guardado = novo;
    return confere != 0;
}

std::string TZKFingerPrint::PrimeiraDigital() { return Modelo(); }

bool TZKFingerPrint::ConfereDigitalAnterior(std::string& anterior, std::string& nova) {
    if (!Compara(anterior, Modelo())) return false;
    nova = Modelo();
    return true;
}

bool TZKFingerPrint::ConfereDigitais() {
    return Compara(Digitais.Digital1, Modelo()) || Compara(Digitais.Digital2, Modelo()) ||
           Compara(Digitais.Digital3, Modelo());
}

void TZKFingerPrint::LeDigital() {
    // All three slots get the current capture, because IdentificaUsuario compares slot by slot:
    // first with first, second with second, third with third.
    Digitais.Digital1 = Modelo();
    Digitais.Digital2 = Modelo();
    Digitais.Digital3 = Modelo();
}

std::unique_ptr<TUsuarioBiometrico> TZKFingerPrint::IdentificaUsuario(const TColecaoUsuarioBiometrico& lista) {
    if (Digitais.Vazias()) return nullptr;
    // Copied before limpaDigitais empties the held templates; one reading therefore serves one
    // identification. The first person in list order with a matching slot wins.
    const TDigitais lida = Digitais;
    limpaDigitais();
    for (int i = 0; i < lista.Count(); ++i) {
        const TUsuarioBiometrico& p = lista.Items(i);
        // A working copy: what the control rewrites is not kept.
        TDigitais copia = p.Digitais;
        if (Compara(copia.Digital1, lida.Digital1) || Compara(copia.Digital2, lida.Digital2) ||
            Compara(copia.Digital3, lida.Digital3)) {
            auto u = std::make_unique<TUsuarioBiometrico>();
            u->Usuario = p.Usuario;
            u->Senha = p.Senha;
            u->setDigitais(p.Digitais);
            return u;
        }
    }
    return nullptr;
}
