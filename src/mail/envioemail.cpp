#include "mail/envioemail.h"

#include <mutex>

#include "platform/base/exception.h"

namespace {

class TSemEnvio final : public IEnvioEmail {
public:
    void Conecta(const TContaSMTP&) override { Falha(); }
    void Envia(const TMensagemEmail&) override { Falha(); }
    // Does nothing instead of throwing, so cleanup after a failed connection can call it.
    void Desconecta() noexcept override {}
    bool EnviaPeloProgramaDeEmail(const TMensagemEmail&) override { Falha(); }

private:
    [[noreturn]] static void Falha() { throw plat::Exception("Nenhum meio de envio de e-mail instalado."); }
};

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

std::unique_ptr<IEnvioEmail>& Instalado() {
    static std::unique_ptr<IEnvioEmail> envio = std::make_unique<TSemEnvio>();
    return envio;
}

} // namespace

IEnvioEmail& EnvioEmail() {
    std::lock_guard<std::mutex> trava(Trava());
    // The lock covers only the lookup; the reference is used after its release, so the transport
    // must outlive that use.
    return *Instalado();
}

std::unique_ptr<IEnvioEmail> InstalaEnvioEmail(std::unique_ptr<IEnvioEmail> envio) {
    std::lock_guard<std::mutex> trava(Trava());
    std::unique_ptr<IEnvioEmail> anterior = std::move(Instalado());
    Instalado() = envio ? std::move(envio) : std::make_unique<TSemEnvio>();
    return anterior;
}
