// mvstandin --port N --data DIR [--host H] [--namespace NS] [--user U --password P]
//           [--cert PEM --key PEM] [--record FILE] [--page N] [--fault OP=TEXT] [--delay OP=MS] [--drop OP]
//           [--trickle OP] [--flood OP]   (OP "wsdl": the WSDL)
// Serves the stand-in web edition until SIGINT or SIGTERM.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>
#include <chrono>

#include <unistd.h>

#include "platform/text/text.h"
#include "standin/standin.h"

namespace {
// The handler does nothing but set this flag. sig_atomic_t is a type a signal handler may write,
// and volatile makes the waiting loop in main read it again on each turn.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    standin::Options options;
    std::vector<std::pair<std::string, std::string>> faults, delays;
    std::vector<std::string> drops, trickles, floods;
    // Cuts at the first '=', so the text may hold more of them: "OP=a=b" gives "OP" and "a=b".
    // Without '=' the second half is empty, which for a delay reads as 0 ms.
    auto split = [](const std::string& v) {
        auto eq = v.find('=');
        return eq == std::string::npos ? std::make_pair(v, std::string()) : std::make_pair(v.substr(0, eq), v.substr(eq + 1));
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value, so the loop doesn't take it for an option. Whatever follows is
        // accepted, even a word starting with "--"; a missing value ends the program with code 2.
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
        else if (a == "--cert") options.certFile = next();
        else if (a == "--key") options.keyFile = next();
        else if (a == "--record") options.recordFile = next();
        else if (a == "--page") options.pageSize = std::atoi(next().c_str());
        else if (a == "--fault") faults.push_back(split(next()));
        else if (a == "--delay") delays.push_back(split(next()));
        else if (a == "--drop") drops.push_back(next());
        else if (a == "--trickle") trickles.push_back(next());
        else if (a == "--flood") floods.push_back(next());
        else {
            std::cerr << "uso: mvstandin --port N --data DIR [--host H] [--namespace NS] [--user U --password P]\n"
                         "       [--cert PEM --key PEM] [--record FILE] [--page N] [--page N] [--fault OP=TEXT] [--delay OP=MS] [--drop OP]\n"
                         "       [--trickle OP] [--flood OP]   (OP wsdl: the WSDL)\n";
            return 2;
        }
    }
    // Installed before Start, so a signal that comes while the server is starting still ends in an
    // orderly Stop: the wait loop finds the flag set and is skipped.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        standin::StandIn server(options);
        // Faults, delays and the rest are set before Start, so they already hold for the first
        // call. The fault text is turned from UTF-8 into Windows-1252 here.
        for (const auto& [op, text] : faults) server.FaultOperation(op, plat::Utf8ToCp1252(text));
        for (const auto& [op, ms] : delays) server.DelayOperation(op, std::chrono::milliseconds(std::atol(ms.c_str())));
        for (const auto& op : drops) server.DropOperation(op);
        for (const auto& op : trickles) server.TrickleOperation(op);
        for (const auto& op : floods) server.FloodOperation(op);
        server.Start();
        // std::endl flushes, so a script reading this through a pipe gets the address before the
        // program settles into its wait.
        std::cout << "mvstandin: " << server.WsdlUrl() << std::endl;
        while (!g_stop) ::usleep(100 * 1000);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "mvstandin: " << e.what() << "\n";
        // Code 1 means that setting up or running the server failed; 2 is kept for a wrong command
        // line.
        return 1;
    }
    return 0;
}
