#pragma once
// TZKFingerPrint: ZKTeco readers through the engine control (libmirfp_zk.so for the control's
// class id). The control reports each finger placed while its engine runs; the report is posted
// to the event loop (entrega.h) and runs the capture protocol there.
#include <memory>

#include "devices/fingerprint/senhabiometrica.h"

namespace plat { class VendorLibrary; }

class TZKFingerPrint : public TSenhaBiometrica {
public:
    // Raises "Erro ao inicializar Leitor Biomêtrico. ..." when the control cannot be created.
    TZKFingerPrint();
    ~TZKFingerPrint() override;

    int GetLeitorAtual() override;
    int GetQtdeLeitores() override;
    std::string GetNumeroSerie() override;
    bool GetAtivo() override;
    bool Ativar() override;
    bool Desativar() override;
    std::unique_ptr<TUsuarioBiometrico> IdentificaUsuario(const TColecaoUsuarioBiometrico& lista) override;
    std::string GetTemplate() override;

    // The control's capture event (OnCapture) as the event loop delivers it. A failing step
    // leaves it as an error, which the delivery shows as the program's error box.
    void ZKFPEngXCapture(bool actionResult);

protected:
    bool ChamaOnCaptura() const override { return true; }
    std::string PrimeiraDigital() override;
    bool ConfereDigitalAnterior(std::string& anterior, std::string& nova) override;
    bool ConfereDigitais() override;
    void LeDigital() override;
    bool VerificaAposCadastro() const override { return true; }
    const char* MensagemLeitura() const override { return "Leitura biomêtrica feita com sucesso."; }
    const char* PrefixoErroCadastro() const override { return "Erro ao efetuar captura biomêtrica.("; }
    const char* PrefixoErroVerificacao() const override { return "Erro ao efetuar comparação biomêtrica.("; }
    const char* PrefixoErroLeitura() const override { return "Erro ao efetuar leitura biomêtrica.("; }

private:
    template <class F>
    F* Funcao(const char* nome) const;
    void Verifica(int rc) const;
    std::string Modelo() const;
    bool Compara(std::string& guardado, const std::string& capturado) const;
    static void Relato(void* contexto, int resultado);

    plat::VendorLibrary* biblioteca_ = nullptr;
    void* controle_ = nullptr;
    // The comparison runs once per person of an identification: looked up once.
    mutable void* compara_ = nullptr;
    // Posted reports hold a weak reference: a report for a freed driver does nothing.
    std::shared_ptr<TZKFingerPrint*> vivo_;
};
