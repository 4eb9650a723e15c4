#pragma once
// Fingerprint readers as the screens see them: the abstract reader TSenhaBiometrica, the three
// templates of a person, the people a capture is matched against, the capture protocol both
// drivers follow, and the one reader of the process.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"

// The three templates of one person (the device's template as text; empty when not captured).
struct TDigitais {
    std::string Digital1, Digital2, Digital3;
    bool Vazias() const { return Digital1.empty() && Digital2.empty() && Digital3.empty(); }
    bool Completas() const { return !Digital1.empty() && !Digital2.empty() && !Digital3.empty(); }
};

// One person to match against: users put their login and stored (still encoded) password here,
// customers their name and code.
class TUsuarioBiometrico {
public:
    std::string Usuario;
    std::string Senha;
    TDigitais Digitais;
    void setDigitais(const TDigitais& d) { Digitais = d; }
};

// The people to match against, in the order they were added; the list owns them.
class TColecaoUsuarioBiometrico {
public:
    void Add(std::unique_ptr<TUsuarioBiometrico> pessoa) { itens_.push_back(std::move(pessoa)); }
    TUsuarioBiometrico* Add() {
        itens_.push_back(std::make_unique<TUsuarioBiometrico>());
        return itens_.back().get();
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    const TUsuarioBiometrico& Items(int i) const { return *itens_[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::unique_ptr<TUsuarioBiometrico>> itens_;
};

// Raised by a capture hook (OnCaptura) to drop the capture silently: neither the protocol step
// nor OnResultado runs for it.
class EAbortaCaptura : public plat::Exception {
public:
    EAbortaCaptura() : plat::Exception("") {}
};

class TSenhaBiometrica {
public:
    using TOnResultado = std::function<void(bool resultado, const std::string& mensagem)>;
    using TOnCaptura = std::function<void(bool resultado)>;

    // What the next capture does: 0 nothing, 1 enrolment step, 2 verification, 3 reading.
    std::uint8_t Modo = 0;
    // Outcome of the last capture: 0 none, 1 success, 2 failure.
    std::uint8_t Status = 0;
    // The templates held: the person being enrolled or verified, or the last reading.
    TDigitais Digitais;
    // After each capture was processed, with the reader's message. The hooks are not lists: the
    // last writer wins.
    TOnResultado OnResultado;
    // Before a capture is processed (ZKTeco readers only).
    TOnCaptura OnCaptura;

    virtual ~TSenhaBiometrica();

    // The virtual operations in their slot order; the seventh, the virtual constructor, is each
    // class's constructor (the base one sets Modo and Status to 0 and empties the templates).
    virtual int GetLeitorAtual();
    virtual int GetQtdeLeitores();
    virtual std::string GetNumeroSerie();
    virtual bool GetAtivo();
    virtual bool Ativar();
    virtual bool Desativar();
    virtual void SetModo(std::uint8_t modo);
    // A new person (owned by the caller) or nothing; the held templates are emptied either way.
    virtual std::unique_ptr<TUsuarioBiometrico> IdentificaUsuario(const TColecaoUsuarioBiometrico& lista);
    virtual std::string GetTemplate();

    // True when active, else Ativar; errors come back as the communication-error text.
    bool ativaLeitor();
    bool desativaLeitor();
    // Desativar whatever GetAtivo says, then ativaLeitor.
    bool reativaLeitor();
    void limpaDigitais() { Digitais = TDigitais{}; }
    void setDigitais(const TDigitais& d) { Digitais = d; }
    void zeraModo() { Modo = 0; }

    // Hooks that remember who set them, so that a screen going away takes off only its own
    // (a capture arriving later then reaches nobody).
    void DefineOnResultado(const void* dono, TOnResultado hook);
    void DefineOnCaptura(const void* dono, TOnCaptura hook);
    void RetiraHooksDe(const void* dono);

protected:
    TSenhaBiometrica();

    // One capture through the protocol (ZKTeco when the device reports it, Nitgen inside Ativar).
    // A failing step reaches OnResultado as the message and is then raised again.
    void ProcessaCaptura(bool resultado);

    // The driver's part of each step.
    virtual bool ChamaOnCaptura() const { return false; }
    virtual std::string PrimeiraDigital() { return {}; }
    // Enrolment's second and third templates: whether the finger matches `anterior` (which the
    // device may rewrite) and, on a match, the text to store.
    virtual bool ConfereDigitalAnterior(std::string& anterior, std::string& nova);
    // Verification: whether the finger matches one of the held templates.
    virtual bool ConfereDigitais() { return false; }
    // Reading: fills the held templates from the finger.
    virtual void LeDigital() {}
    virtual bool VerificaAposCadastro() const { return false; }
    virtual const char* MensagemLeitura() const { return ""; }
    virtual const char* PrefixoErroCadastro() const { return ""; }
    virtual const char* PrefixoErroVerificacao() const { return ""; }
    virtual const char* PrefixoErroLeitura() const { return ""; }

private:
    std::string EtapaCadastro();
    std::string EtapaVerificacao();
    const void* donoResultado_ = nullptr;
    const void* donoCaptura_ = nullptr;
};

// The reader of the process: empty at start, created by the customer fingerprint check from
// PARACAD.MODELOLEITORDIGITAL and kept to the end. Every other user works without fingerprints
// while it is empty.
extern TSenhaBiometrica* LeitorBiometrico;

// The reader of a configured model: trimmed "0" ZKTeco, "1" Nitgen, anything else none.
// Driver failures at creation raise their texts.
std::unique_ptr<TSenhaBiometrica> CriaLeitorBiometrico(const std::string& modelo);
// Tests: frees the process's reader.
void LiberaLeitorBiometrico();
