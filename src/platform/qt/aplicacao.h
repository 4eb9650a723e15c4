#pragma once
// The programs' QApplication: a failure raised inside an event handler (a click, a key, a timer)
// ends up in an error box and the program goes on; the end of the session (SIGTERM, SIGHUP) and
// Ctrl+C close it through its event loop; the mouse wheel changes a list or number box only once it
// has the focus (roda.h); a key held down is told from the clerk's own presses (teclapresa.h); the
// focused control shows it (focovisivel.h) and Enter presses a focused button (enterbotao.h); a key
// that closes a menu or list dropping down from a screen does only that (filtrotela.h).
#include <QApplication>
#include <string>

namespace plat::qt {

class Aplicacao : public QApplication {
public:
    Aplicacao(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the box a failure that left an event handler gets.
std::string MensagemFalha(const std::exception_ptr& falha);

// SIGINT, SIGTERM and SIGHUP quit the application's event loops (every one running, a modal
// screen's included), so the program closes as after its last window. The signals are blocked and
// read by the event loop, so the database library's own handlers never take them.
void EncerraComSinais(QApplication& app);
// One of those signals arrived: a start that was still in its boxes when it came (their loops
// have ended) ends instead of entering its main loop.
bool EncerramentoPedido();
// Blocks those signals in the calling thread and the threads it starts afterwards: the first thing
// a program does, before any library starts a thread of its own.
void BloqueiaSinaisDeEncerramento();

// A failure that no handler took is written to standard error in UTF-8 before the program ends
// (the messages are Windows-1252 inside).
void InstalaTerminoLegivel();

// A line for the terminal: the Windows-1252 text in UTF-8, to standard error.
void EscreveTerminal(const std::string& texto);

} // namespace plat::qt
