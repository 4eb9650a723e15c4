/*
 * Drives a Nitgen reader through C functions looked up by name in the vendor library, keeping one
 * object handle for the reader's lifetime. SetModo runs Ativar, which opens the device and calls
 * the base class's ProcessaCaptura; that calls back into the enrolment, verification or reading
 * methods here according to Modo. Outcomes such as MatchingResult and the template text are read
 * from the object by separate calls, so the order of calls matters.
 */
#include "devices/fingerprint/nitgenfingerprint.h"

#include "devices/fingerprint/mirfp.h"
#include "platform/os/vendorlib.h"
#include "platform/format/format.h"

template <class F>
F* TClassNitgenFingerPrint::Funcao(const char* nome) const {
    F* f = biblioteca_->Function<F>(nome);
    // A member the object lacks is a failed late-bound call.
    if (!f) throw plat::Exception(std::string("Função ") + nome + " não encontrada em " + biblioteca_->Name());
    return f;
}

void TClassNitgenFingerPrint::Verifica(int rc) const {
    if (rc == 0) return;
    const char* texto = nullptr;
    // Looked up directly because going through Funcao would replace the device's error with a
    // lookup error. A missing function, a null text or an empty one falls back to the generic
    // message.
    auto* ultimo = biblioteca_->Function<mirfp_LastError_t>("mirfp_nbio_LastError");
    if (ultimo) ultimo(&texto);
    throw plat::Exception(texto && *texto ? texto : "falha do dispositivo");
}

int TClassNitgenFingerPrint::Inteiro(const char* funcao) const {
    int v = 0;
    Verifica(Funcao<mirfp_nbio_Int_t>(funcao)(objeto_, &v));
    return v;
}

std::string TClassNitgenFingerPrint::Texto(const char* funcao) const {
    const char* t = nullptr;
    Verifica(Funcao<mirfp_nbio_Text_t>(funcao)(objeto_, &t));
    return t ? t : "";
}

void TClassNitgenFingerPrint::Objeto(const char* nome) const {
    Verifica(Funcao<mirfp_nbio_Object_t>("mirfp_nbio_Object")(objeto_, nome));
}

void TClassNitgenFingerPrint::Define(const char* funcao, int valor) const {
    Verifica(Funcao<mirfp_nbio_SetInt_t>(funcao)(objeto_, valor));
}

TClassNitgenFingerPrint::TClassNitgenFingerPrint() {
    try {
        plat::VendorLibrary::RegisterName(kNomeNBioBSP, kArquivoNBioBSP);
        biblioteca_ = plat::VendorLibrary::Open(kNomeNBioBSP);
        if (!biblioteca_) throw plat::Exception(plat::VendorLibrary::LastError());
        void* o = nullptr;
        Verifica(Funcao<mirfp_nbio_Create_t>("mirfp_nbio_Create")(&o));
        // Stored only once Create has succeeded, so the catch block destroys a handle only if
        // there is one.
        objeto_ = o;
        for (const char* nome : {"Device", "Extraction", "NSearch", "Matching"}) Objeto(nome);
        Verifica(Funcao<mirfp_nbio_Void_t>("mirfp_nbio_Device_Enumerate")(objeto_));
    } catch (const std::exception& e) {
        // The destructor does not run when a constructor throws, so the handle is destroyed here
        // before the error is passed on.
        if (objeto_) {
            if (auto* d = biblioteca_->Function<mirfp_nbio_Destroy_t>("mirfp_nbio_Destroy")) d(objeto_);
            objeto_ = nullptr;
        }
        throw plat::Exception(std::string("Erro ao inicializar leitor biométrico.\rVerifique se o mesmo possui seu "
                                          "respectivo driver instalado e se está conectado\rErro: ") +
                              e.what());
    }
}

TClassNitgenFingerPrint::~TClassNitgenFingerPrint() {
    if (objeto_)
        if (auto* d = biblioteca_->Function<mirfp_nbio_Destroy_t>("mirfp_nbio_Destroy")) d(objeto_);
}

int TClassNitgenFingerPrint::GetLeitorAtual() {
    try {
        int id = 0;
        Verifica(Funcao<mirfp_nbio_EnumDeviceID_t>("mirfp_nbio_Device_EnumDeviceID")(objeto_, 0, &id));
        // The entry at index 0 is answered as its id less one: id 1 gives 0. A failed call gives
        // -1, as in the base class.
        return id - 1;
    } catch (const std::exception&) {
        return -1;
    }
}

int TClassNitgenFingerPrint::GetQtdeLeitores() {
    try {
        int id = 0;
        Verifica(Funcao<mirfp_nbio_EnumDeviceID_t>("mirfp_nbio_Device_EnumDeviceID")(objeto_, 0, &id));
        return id - 1;
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TClassNitgenFingerPrint::GetNumeroSerie() {
    try {
        // Read in its own statement so that the major version is asked first; 5 and 2 give "5.2".
        const int maior = Inteiro("mirfp_nbio_MajorVersion");
        return plat::IntToStr(maior) + "." + plat::IntToStr(Inteiro("mirfp_nbio_MinorVersion"));
    } catch (const std::exception&) {
        return {};
    }
}

std::string TClassNitgenFingerPrint::GetTemplate() {
    try {
        return Texto("mirfp_nbio_GetTemplateAsString");
    } catch (const std::exception&) {
        return {};
    }
}

bool TClassNitgenFingerPrint::Ativar() {
    // The opened device is closed before opening again. A nonzero ErrorCode ends the call before
    // the capture; otherwise one ProcessaCaptura runs in the current Modo before this returns.
    Define("mirfp_nbio_Device_Close", Inteiro("mirfp_nbio_Device_OpenedDeviceID"));
    Define("mirfp_nbio_Device_Open", 255);
    if (Inteiro("mirfp_nbio_Device_ErrorCode") != 0) return false;
    ProcessaCaptura(true);
    return true;
}

bool TClassNitgenFingerPrint::Desativar() {
    Define("mirfp_nbio_Device_Close", 255);
    return true;
}

void TClassNitgenFingerPrint::SetModo(std::uint8_t modo) {
    // Set before the loop because each Ativar reaches ProcessaCaptura, which reads Modo. In mode 1
    // the three passes fill Digital3, Digital2 and Digital1 if the fingers match. The final 0 also
    // overrides the mode 2 that enrolment may have set.
    Modo = modo;
    const int vezes = modo == 1 ? 3 : 1;
    for (int i = 0; i < vezes; ++i) Ativar();
    Modo = 0;
}

std::string TClassNitgenFingerPrint::Captura() const {
    Define("mirfp_nbio_Extraction_SetWindowStyle", 1);
    Define("mirfp_nbio_Extraction_Capture", 1);
    return Texto("mirfp_nbio_Extraction_TextEncodeFIR");
}

bool TClassNitgenFingerPrint::ConfereTextos(const std::string& a, const std::string& b) const {
    Verifica(Funcao<mirfp_nbio_VerifyMatch_t>("mirfp_nbio_Matching_VerifyMatch")(objeto_, a.c_str(), b.c_str()));
    return Inteiro("mirfp_nbio_Matching_MatchingResult") == 1;
}

std::string TClassNitgenFingerPrint::PrimeiraDigital() { return Captura(); }

bool TClassNitgenFingerPrint::ConfereDigitalAnterior(std::string& anterior, std::string& nova) {
    Define("mirfp_nbio_Matching_SetWindowStyle", 1);
    Objeto("Matching");
    // Verify gets only the stored text, and its outcome is read from MatchingResult. nova is
    // written on a match only.
    Verifica(Funcao<mirfp_nbio_Verify_t>("mirfp_nbio_Matching_Verify")(objeto_, anterior.c_str()));
    if (Inteiro("mirfp_nbio_Matching_MatchingResult") != 1) return false;
    // The extraction still holds the first finger of the enrolment: that text is stored.
    nova = Texto("mirfp_nbio_Extraction_TextEncodeFIR");
    return true;
}

bool TClassNitgenFingerPrint::ConfereDigitais() {
    const std::string capturada = Captura();
    Define("mirfp_nbio_Matching_SetWindowStyle", 1);
    return ConfereTextos(Digitais.Digital1, capturada) || ConfereTextos(Digitais.Digital2, capturada) ||
           ConfereTextos(Digitais.Digital3, capturada);
}

void TClassNitgenFingerPrint::LeDigital() {
    // One capture fills the three slots with the same extraction's text, which is why
    // IdentificaUsuario compares against Digital1 alone.
    Captura();
    Digitais.Digital1 = Texto("mirfp_nbio_Extraction_TextEncodeFIR");
    Digitais.Digital2 = Texto("mirfp_nbio_Extraction_TextEncodeFIR");
    Digitais.Digital3 = Texto("mirfp_nbio_Extraction_TextEncodeFIR");
}

std::unique_ptr<TUsuarioBiometrico> TClassNitgenFingerPrint::IdentificaUsuario(const TColecaoUsuarioBiometrico& lista) {
    // Copied before limpaDigitais, since the loop still needs the reading. The first match in list
    // order wins and is returned as a new object the caller owns; null means that no user matched.
    const TDigitais lida = Digitais;
    limpaDigitais();
    for (int i = 0; i < lista.Count(); ++i) {
        const TUsuarioBiometrico& p = lista.Items(i);
        Define("mirfp_nbio_Matching_SetWindowStyle", 1);
        Objeto("Matching");
        // Every stored template against the first one read.
        if (ConfereTextos(p.Digitais.Digital1, lida.Digital1) || ConfereTextos(p.Digitais.Digital2, lida.Digital1) ||
            ConfereTextos(p.Digitais.Digital3, lida.Digital1)) {
            auto u = std::make_unique<TUsuarioBiometrico>();
            u->Usuario = p.Usuario;
            u->Senha = p.Senha;
            u->setDigitais(p.Digitais);
            return u;
        }
    }
    return nullptr;
}
