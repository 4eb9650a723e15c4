// The tax authority's stand-in as a program: makes its certificates in a folder, serves on
// loopback until ended (SIGINT/SIGTERM) and writes its base address to a file.
//   sefazstandin --pasta DIR [--senha S] [--endereco-em FILE] [--processando K] [--sincrono 103|104]
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

#include "sefazstandin.h"

namespace {
volatile std::sig_atomic_t parar = 0;
void Para(int) { parar = 1; }
} // namespace

int main(int argc, char** argv) {
    std::string pasta, senha = "1234", endereco;
    sefazstandin::Comportamento c;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i], v = argv[i + 1];
        if (o == "--pasta") pasta = v;
        else if (o == "--senha") senha = v;
        else if (o == "--endereco-em") endereco = v;
        else if (o == "--processando") c.processando = std::atoi(v.c_str());
        else if (o == "--sincrono") c.sincrono = v;
        else {
            std::cerr << "sefazstandin: opção desconhecida " << o << "\n";
            return 2;
        }
    }
    if (pasta.empty()) {
        std::cerr << "uso: sefazstandin --pasta DIR [--senha S] [--endereco-em FILE] [--processando K] [--sincrono 103|104]\n";
        return 2;
    }
    std::signal(SIGINT, Para);
    std::signal(SIGTERM, Para);
    sefazstandin::Servidor servidor(sefazstandin::CriaCertificados(pasta, senha));
    servidor.Define(c);
    if (!endereco.empty()) std::ofstream(endereco) << servidor.Url("") << "\n";
    std::cout << servidor.Url("") << std::endl;
    while (!parar) ::pause();
    return 0;
}
