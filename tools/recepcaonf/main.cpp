// recepcaonfstandin [--endereco-em FILE] [--cert FILE --chave FILE]: the reception API's
// stand-in on a free loopback port until SIGINT or SIGTERM; the address goes to FILE (or stdout)
// once it listens.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include <unistd.h>

#include "recepcaonfstandin.h"

namespace {
volatile std::sig_atomic_t parar = 0;
void Sinal(int) { parar = 1; }
} // namespace

int main(int argc, char** argv) {
    recepcaonfstandin::Configuracao c;
    std::string arquivo;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--endereco-em")) arquivo = argv[i + 1];
        else if (!std::strcmp(argv[i], "--cert")) c.certFile = argv[i + 1];
        else if (!std::strcmp(argv[i], "--chave")) c.keyFile = argv[i + 1];
    }
    std::signal(SIGINT, Sinal);
    std::signal(SIGTERM, Sinal);
    recepcaonfstandin::RecepcaoNFStandIn s(c);
    if (arquivo.empty()) {
        std::cout << s.Endereco() << std::endl;
    } else {
        std::ofstream(arquivo + ".tmp") << s.Endereco() << "\n";
        std::rename((arquivo + ".tmp").c_str(), arquivo.c_str());
    }
    while (!parar) ::pause();
    return 0;
}
