#include "platform/qt/aplicacao.h"

#include <QSocketNotifier>
#include <csignal>
#include <exception>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace plat::qt {

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

std::string MensagemFalha(const std::exception_ptr& falha) {
    try {
        std::rethrow_exception(falha);
    } catch (const std::bad_alloc&) {
        return "Memória insuficiente para concluir a operação.";
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        return texto.empty() ? "Erro inesperado." : texto;
    } catch (...) {
        return "Erro inesperado.";
    }
}

bool Aplicacao::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The handler's work stopped where it raised; the program and its other windows go on.
        const std::string texto = MensagemFalha(std::current_exception());
        try {
            plat::ShowMessage(plat::MsgKind::Error, texto);
        } catch (...) {
            EscreveTerminal(texto);
        }
        return false;
    }
}

namespace {

int sinais[2] = {-1, -1};

void AoSinal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(sinais[1], &c, 1);
}

} // namespace

void EncerraComSinais(QApplication& app) {
    if (sinais[0] < 0 && ::pipe2(sinais, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* aviso = new QSocketNotifier(sinais[0], QSocketNotifier::Read, &app);
    QObject::connect(aviso, &QSocketNotifier::activated, &app, [] {
        char c;
        while (::read(sinais[0], &c, 1) > 0) {
        }
        QApplication::quit();
    });
    struct sigaction acao {};
    acao.sa_handler = AoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int sinal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sinal, &acao, nullptr);
}

void EscreveTerminal(const std::string& texto) {
    // The boxes' line breaks ("\r", "\r\n") as the terminal's.
    std::string linha;
    const std::string utf8 = plat::Cp1252ToUtf8(texto);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '\r') linha += utf8[i];
        else if (i + 1 == utf8.size() || utf8[i + 1] != '\n') linha += '\n';
    }
    if (linha.empty() || linha.back() != '\n') linha += '\n';
    for (std::size_t feito = 0; feito < linha.size();) {
        const auto n = ::write(STDERR_FILENO, linha.data() + feito, linha.size() - feito);
        if (n <= 0) break;
        feito += static_cast<std::size_t>(n);
    }
}

void InstalaTerminoLegivel() {
    std::set_terminate([] {
        if (auto falha = std::current_exception()) EscreveTerminal("Erro não tratado: " + MensagemFalha(falha));
        std::abort();
    });
}

} // namespace plat::qt
