/*
 * Starts a program from its command line, waits for it up to a limit and hands back the text it
 * wrote; the bool tells whether it ended in time, not which exit code it gave.
 */
#include "nfe/sending/executarprocesso.h"

#include "platform/os/process.h"

bool ExecutarProcesso(const std::string& linhaComando, std::string& saida, std::string& erro, int timeoutMs,
                      bool, const std::string&, const std::string& entrada) {
    // Cleared before the early returns, so a failed start cannot leave the text of an earlier
    // call.
    saida.clear();
    erro.clear();
    std::vector<std::string> palavras = plat::SplitCommandLine(linhaComando);
    if (palavras.empty()) return false;
    const std::string programa = palavras.front();
    palavras.erase(palavras.begin());
    plat::ProcessOptions opcoes;
    opcoes.captureOutput = true;
    opcoes.captureError = true;
    opcoes.withStdin = !entrada.empty();
    opcoes.stdinText = entrada;
    opcoes.stdinFromNull = true;
    std::unique_ptr<plat::Process> processo;
    try {
        processo = plat::StartProcess(programa, palavras, opcoes);
    } catch (const std::exception&) {
        return false;
    }
    // A negative time-out counts as 0.
    bool terminou = processo->WaitFor(timeoutMs < 0 ? 0 : timeoutMs) == plat::WaitResult::Exited;
    if (!terminou) processo->Terminate();
    saida = processo->Output();
    erro = processo->ErrorOutput();
    return terminou;
}
