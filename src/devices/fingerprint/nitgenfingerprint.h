#pragma once
// TClassNitgenFingerPrint: Nitgen readers through the NBioBSP object (libmirfp_nbio.so for
// "NBioBSPCOM.NBioBSP"). Captures happen only inside Ativar, synchronously: SetModo runs them.
#include <memory>

#include "devices/fingerprint/senhabiometrica.h"

namespace plat { class VendorLibrary; }

class TClassNitgenFingerPrint : public TSenhaBiometrica {
public:
    // Raises "Erro ao inicializar leitor biométrico. ..." when the object cannot be created.
    TClassNitgenFingerPrint();
    ~TClassNitgenFingerPrint() override;

    int GetLeitorAtual() override;
    int GetQtdeLeitores() override;
    std::string GetNumeroSerie() override;
    bool GetAtivo() override { return true; }
    bool Ativar() override;
    bool Desativar() override;
    // Mode 1 runs three captures, any other one; the reader is back in mode 0 afterwards.
    void SetModo(std::uint8_t modo) override;
    std::unique_ptr<TUsuarioBiometrico> IdentificaUsuario(const TColecaoUsuarioBiometrico& lista) override;
    std::string GetTemplate() override;

protected:
    std::string PrimeiraDigital() override;
    bool ConfereDigitalAnterior(std::string& anterior, std::string& nova) override;
    bool ConfereDigitais() override;
    void LeDigital() override;
    const char* MensagemLeitura() const override { return "Leitura biométrica feita com sucesso."; }
    const char* PrefixoErroCadastro() const override { return "Erro ao efetuar captura biométrica.("; }
    const char* PrefixoErroVerificacao() const override { return "Erro ao efetuar leitura biométrica.("; }
    const char* PrefixoErroLeitura() const override { return "Erro ao efetuar leitura biométrica.("; }

private:
    template <class F>
    F* Funcao(const char* nome) const;
    void Verifica(int rc) const;
    int Inteiro(const char* funcao) const;
    std::string Texto(const char* funcao) const;
    void Objeto(const char* nome) const;
    void Define(const char* funcao, int valor) const;
    // Extraction.WindowStyle := 1, Capture(1); the capture's text.
    std::string Captura() const;
    // Matching.VerifyMatch; true when MatchingResult is 1.
    bool ConfereTextos(const std::string& a, const std::string& b) const;

    plat::VendorLibrary* biblioteca_ = nullptr;
    void* objeto_ = nullptr;
};
