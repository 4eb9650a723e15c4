// smtpstandin [--port N] [--folder DIR] [--tls] [--user U --password P] [--require-tls]
// Runs the loopback SMTP stand-in until interrupted; --tls makes a certificate in the folder.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "smtpstandin.h"

namespace {
// A signal handler may write only an object like this one, so OnSignal just raises the flag and
// main looks at it every 200 ms. The server is then shut down by its destructor, outside the
// handler.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv) {
    smtpstandin::Options o;
    o.folder = ".";
    int port = 2525;
    bool tls = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the value after an option by moving i itself: in "--folder out", i stands on "out"
        // afterwards and the loop goes on behind it. With nothing left it gives an empty string.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--port") port = std::stoi(next());
        else if (a == "--folder") o.folder = next();
        else if (a == "--tls") tls = true;
        else if (a == "--user") o.user = next();
        else if (a == "--password") o.password = next();
        else if (a == "--require-tls") o.requireTls = true;
        else {
            std::fprintf(stderr, "usage: smtpstandin [--port N] [--folder DIR] [--tls] [--user U --password P] [--require-tls]\n");
            return 2;
        }
    }
    try {
        if (tls) {
            o.certFile = o.folder + "/standin-cert.pem";
            o.keyFile = o.folder + "/standin-key.pem";
            // The files must exist before the server is built, since its constructor loads them.
            smtpstandin::MakeTestCertificate(o.certFile, o.keyFile);
        }
        smtpstandin::SmtpStandIn server(o);
        int p = server.Start(port);
        std::printf("smtpstandin listening on 127.0.0.1:%d, messages in %s%s\n", p, o.folder.c_str(),
                    tls ? (", certificate " + o.certFile).c_str() : "");
        // A piped stdout is block buffered; without the flush a script waiting for the port would
        // see nothing.
        std::fflush(stdout);
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
