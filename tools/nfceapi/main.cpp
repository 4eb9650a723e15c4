// nfceapistandin [--usuario U --senha S --cliente C --segredo K --expira N --xml FILE]: serves the
// NFC-e query API stand-in on a loopback port (printed) until stopped.
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "nfceapistandin.h"

int main(int argc, char** argv) {
    nfceapistandin::Configuracao c;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--usuario") c.usuario = v;
        else if (k == "--senha") c.senha = v;
        else if (k == "--cliente") c.cliente = v;
        else if (k == "--segredo") c.segredo = v;
        else if (k == "--expira") c.expiresIn = std::stoi(v);
        else if (k == "--xml") {
            std::ifstream f(v, std::ios::binary);
            std::stringstream s;
            s << f.rdbuf();
            c.xml = s.str();
        } else {
            std::cerr << "opção desconhecida: " << k << "\n";
            return 2;
        }
    }
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    nfceapistandin::NfceApiStandIn s(c);
    std::cout << s.Endereco() << std::endl;
    int sinal = 0;
    sigwait(&sinais, &sinal);
    return 0;
}
