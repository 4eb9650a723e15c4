#pragma once
// What the NFC-e stages share with the thread that runs them (engine-internal): where the
// waiting countdown is shown, and the signer runs under way, so that the emission window ends
// only the runs this program started when its time limit passes.
#include <functional>
#include <memory>
#include <string>

namespace plat {
class Process;
}

namespace nfceexecucao {

// The countdown texts of this thread's waits go to `mostra` (the window hands them to its own
// thread); none by default.
void DefineMostrador(std::function<void(const std::string&)> mostra);
void Mostra(const std::string& texto);

// A signer run under way, registered for as long as it runs.
class RegistroAssinador {
public:
    explicit RegistroAssinador(std::shared_ptr<plat::Process> processo);
    ~RegistroAssinador();
    RegistroAssinador(const RegistroAssinador&) = delete;
    RegistroAssinador& operator=(const RegistroAssinador&) = delete;

private:
    std::shared_ptr<plat::Process> processo_;
};

// Ends every registered run; answers how many there were.
int FinalizaRegistrados();

} // namespace nfceexecucao
