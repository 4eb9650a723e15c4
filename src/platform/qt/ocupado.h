#pragma once
// While a window works on the event loop's thread (a cycle waiting on a service, a long run that
// only lets the loop paint between its steps), what the clerk presses or clicks is not his answer
// to anything on view: the display server keeps it until the wait ends, and it would then act on
// whatever is there seconds later (a queued Alt+F4 hiding the window, a queued Alt+S opening a box
// the run then waits on). While an object of this class lives, the clerk's keys, clicks, wheel and
// closes meant for the windows on view when it began are dropped (a box the work opens itself
// takes its answer as usual); when it ends, what arrived meanwhile is read and dropped too, so
// nothing of the busy time is kept for later. Paints, timers and the program's own events go on.
class QObject;

namespace plat::qt {

class EntradaIgnoradaEnquantoOcupado {
public:
    EntradaIgnoradaEnquantoOcupado();
    ~EntradaIgnoradaEnquantoOcupado();
    EntradaIgnoradaEnquantoOcupado(const EntradaIgnoradaEnquantoOcupado&) = delete;
    EntradaIgnoradaEnquantoOcupado& operator=(const EntradaIgnoradaEnquantoOcupado&) = delete;

private:
    QObject* filtro_;  // nullptr when an outer one already drops the input
};

} // namespace plat::qt
