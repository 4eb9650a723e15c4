// The fiscal integrator's stand-in as a program: polls its input folder until ended.
//   integradorstandin --entrada DIR --saida DIR [--cenario autorizado|processando|rejeitado|outra|silencio|naoxml]
//                     [--evento CSTAT] [--codigo-evento CODIGO]   (an event's answer: 135, 215...; 07000, 06000)
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include "integradorstandin.h"

namespace {
// The handler does nothing but set this flag, in a type that a signal handler may write; the loop
// in main reads it.
volatile std::sig_atomic_t parar = 0;
void Para(int) { parar = 1; }
} // namespace

int main(int argc, char** argv) {
    std::string entrada, saida, cenario = "autorizado", evento = "135", codigoEvento = "07000";
    // Arguments are taken as name and value pairs, and an unknown name is skipped with its value.
    // A last name without a value is not read: with "--entrada in --saida", argc is 4, i = 3 fails
    // the test, saida stays empty and the usage text follows.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i], v = argv[i + 1];
        if (o == "--entrada") entrada = v;
        else if (o == "--saida") saida = v;
        else if (o == "--cenario") cenario = v;
        else if (o == "--evento") evento = v;
        else if (o == "--codigo-evento") codigoEvento = v;
    }
    if (entrada.empty() || saida.empty()) {
        std::cerr << "uso: integradorstandin --entrada DIR --saida DIR [--cenario ...]\n";
        return 2;
    }
    std::signal(SIGINT, Para);
    std::signal(SIGTERM, Para);
    integradorstandin::Integrador integrador(entrada, saida);
    integrador.cStatEvento = evento;
    integrador.codigoEvento = codigoEvento;
    using C = integradorstandin::Cenario;
    // A name that matches none of these falls through to Autorizado, the same as the default.
    integrador.cenario = cenario == "processando" ? C::EmProcessamento : cenario == "rejeitado" ? C::Rejeitado
                         : cenario == "outra" ? C::OutraSessao : cenario == "silencio" ? C::Silencio
                         : cenario == "naoxml" ? C::NaoXml : C::Autorizado;
    // The flag is tested between passes, so a signal lets a running Processa finish first.
    while (!parar) {
        integrador.Processa();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
