// The collection stand-in as a program for the demo: prints its address and serves until killed.
#include <chrono>
#include <cstdio>
#include <thread>

#include "cobrancastandin.h"

int main() {
    cobrancastandin::CobrancaStandIn s;
    s.DefineBoletos({{"00012345678", "01.03.2025", "10.03.2025", "LIQUIDADO", "05.03.2025", "06.03.2025", 100, 100, 100},
                     {"00012345679", "01.03.2025", "10.03.2025", "BAIXADO", "05.03.2025", "06.03.2025", 50, 50, 0}},
                    1);
    std::printf("%s\n", s.Endereco().c_str());
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}
