// mvstandin --port N --data DIR [--host H] [--namespace NS] [--user U --password P]
// Serves the stand-in web edition until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <unistd.h>

#include "standin/standin.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    standin::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "mvstandin: falta o valor de " << a << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") options.port = std::atoi(next().c_str());
        else if (a == "--data") options.dataDir = next();
        else if (a == "--host") options.host = next();
        else if (a == "--namespace") options.targetNamespace = next();
        else if (a == "--user") options.user = next();
        else if (a == "--password") options.password = next();
        else {
            std::cerr << "uso: mvstandin --port N --data DIR [--host H] [--namespace NS] [--user U --password P]\n";
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        standin::StandIn server(options);
        server.Start();
        std::cout << "mvstandin: " << server.WsdlUrl() << std::endl;
        while (!g_stop) ::usleep(100 * 1000);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "mvstandin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
