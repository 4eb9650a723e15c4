/*
 * Keeps a per-thread callback for progress texts and a process-wide list of running processes. A
 * RegistroAssinador adds its process to the list on construction and takes it out on destruction,
 * while FinalizaRegistrados, callable from another thread, terminates whatever is listed at that
 * moment. One mutex guards the list.
 */
#include "fiscal-docs/nfce/execucaonfce.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/os/process.h"

namespace nfceexecucao {

namespace {

thread_local std::function<void(const std::string&)> mostrador;

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

std::vector<std::shared_ptr<plat::Process>>& Ativos() {
    static std::vector<std::shared_ptr<plat::Process>> v;
    return v;
}

} // namespace

void DefineMostrador(std::function<void(const std::string&)> mostra) { mostrador = std::move(mostra); }

void Mostra(const std::string& texto) {
    if (mostrador) mostrador(texto);
}

RegistroAssinador::RegistroAssinador(std::shared_ptr<plat::Process> processo) : processo_(std::move(processo)) {
    std::lock_guard<std::mutex> t(Trava());
    Ativos().push_back(processo_);
}

RegistroAssinador::~RegistroAssinador() {
    std::lock_guard<std::mutex> t(Trava());
    auto& v = Ativos();
    v.erase(std::remove(v.begin(), v.end(), processo_), v.end());
}

int FinalizaRegistrados() {
    std::vector<std::shared_ptr<plat::Process>> copia;
    {
        std::lock_guard<std::mutex> t(Trava());
        // The copied pointers keep the processes alive after the lock is released, so a destructor
        // on another thread need not wait for the Terminate calls.
        copia = Ativos();
    }
    // Terminate is safe beside the runner's own wait, and never reaches a process we did not start.
    for (auto& p : copia) p->Terminate(500);
    return static_cast<int>(copia.size());
}

} // namespace nfceexecucao
