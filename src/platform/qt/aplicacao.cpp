#include "platform/qt/aplicacao.h"

#include "platform/qt/atalhos.h"

#include <atomic>

#include <QSocketNotifier>
#include <csignal>
#include <exception>
#include <new>

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "platform/messages/falhas.h"
#include "platform/messages/messages.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/filtrotela.h"
#include "platform/qt/focosempre.h"
#include "platform/qt/focovisivel.h"
#include "platform/qt/natela.h"
#include "platform/qt/roda.h"
#include "platform/qt/teclapresa.h"
#include "platform/text/text.h"

namespace plat::qt {

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    // Every window: a key that closes a menu or list dropping down from a screen does only that.
    // First installed, it looks last, after the watchers below saw the key.
    TeclaDaSuspensaSoNela(*this);
    SoltaVoltaOndeFoiPressionada(*this);
    // Every window of the program: the wheel changes a list or number box only once it has the focus.
    RodaSoComFoco(*this);
    // Every window stays on the display, also after a panel shown inside it makes it grow.
    JanelasNaTela(*this);
    // Every key of every window: a key held down is told from the clerk's own presses.
    VigiaTeclasPresas(*this);
    // Every control of every window shows when it has the focus, and Enter presses a focused button.
    MarcaFocoVisivel(*this);
    EnterPressionaBotaoFocado(*this);
    TeclasDeFuncaoSoSemModificador(*this);
    TeclaComModificadorNuncaETexto(*this);
    // Every mode that ends and every window that closes leaves the keyboard on a control.
    FocoSempreNumControle(*this);
}

std::string MensagemFalha(const std::exception_ptr& falha) {
    try {
        std::rethrow_exception(falha);
    } catch (const std::bad_alloc&) {
        return "Memória insuficiente para concluir a operação.";
    } catch (const std::exception& e) {
        // A server's error in Portuguese, never the engine's English.
        const std::string texto = plat::TextoDaFalha(e);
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

std::atomic<bool> g_encerramentoPedido{false};

sigset_t SinaisDeEncerramento() {
    sigset_t s;
    sigemptyset(&s);
    for (int sinal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&s, sinal);
    return s;
}

} // namespace

void BloqueiaSinaisDeEncerramento() {
    const sigset_t s = SinaisDeEncerramento();
    ::pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void EncerraComSinais(QApplication& app) {
    // Blocked, the signals wait for the event loop to read them: no handler of a library (the
    // database's takes them for its own shutdown) runs in their place.
    BloqueiaSinaisDeEncerramento();
    const sigset_t s = SinaisDeEncerramento();
    const int fd = ::signalfd(-1, &s, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return;
    auto* aviso = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(aviso, &QSocketNotifier::activated, &app, [fd] {
        signalfd_siginfo info;
        while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        g_encerramentoPedido = true;
        // exit, not quit: quit does nothing unless the main loop runs, and a module shown on its
        // own runs only its screen's loop.
        QCoreApplication::exit(0);
        // The windows close after it: a question a screen asks on closing cannot hold the end.
        QApplication::closeAllWindows();
    });
}

bool EncerramentoPedido() { return g_encerramentoPedido; }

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
