#pragma once
// How a reader's report reaches the main thread. A device may report a finger at any time (from
// its own thread, or from inside a call of ours); the report is posted to the program's event
// loop and processed between other screen events, never inside the library's call. The screens'
// library installs the Qt loop's poster; without one, reports wait until ExecutaRelatosPendentes
// runs them (console tools, tests without an event loop).
#include <functional>

using TRelatoLeitor = std::function<void()>;

void PostaRelatoLeitor(TRelatoLeitor relato);
// Installs the event loop's poster; an empty one goes back to the waiting queue.
void DefinePostadorRelatos(std::function<void(TRelatoLeitor)> postador);
bool PostadorRelatosDefinido();
// Runs the reports waiting in the queue (and those they post); answers how many ran.
int ExecutaRelatosPendentes();
