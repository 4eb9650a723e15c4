#pragma once
// Stopping a loopback stand-in at once. The HTTP server keeps each answered connection open for
// some seconds, waiting for the client's next request, and its stop() waits for that wait to end:
// every test that stops a stand-in would pay those seconds. Shutting down the server's side of
// those connections wakes the waits; the handlers then see the connection gone and end.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace loopback {

// Shuts down every connection of this process whose local port is `porta` (the connections the
// stand-in listening there accepted). Called after the server stopped listening; the client side
// of those connections, in this process or not, is left alone (its local port is another).
inline void EncerraConexoesDaPorta(int porta) {
    if (porta <= 0) return;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return;
    const int proprio = ::dirfd(dir);
    while (dirent* e = ::readdir(dir)) {
        char* fim = nullptr;
        const long n = std::strtol(e->d_name, &fim, 10);
        if (fim == e->d_name || *fim != '\0' || n == proprio) continue;
        const int fd = static_cast<int>(n);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage local{}, par{};
        socklen_t tl = sizeof local, tp = sizeof par;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &tl) != 0) continue;
        int portaLocal = -1;
        if (local.ss_family == AF_INET)
            portaLocal = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
        else if (local.ss_family == AF_INET6)
            portaLocal = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
        if (portaLocal != porta) continue;
        // Only connected sockets: a listener still bound there is the server's own business.
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&par), &tp) != 0) continue;
        ::shutdown(fd, SHUT_RDWR);
    }
    ::closedir(dir);
}

// Stops the server and waits for its listening thread, ending the idle connections meanwhile
// (again until the thread ends: a handler may finish an answer after the first pass).
template <class Servidor>
void Para(Servidor& servidor, std::thread& linha, int porta) {
    servidor.stop();
    if (!linha.joinable()) return;
    std::promise<void> fim;
    auto terminou = fim.get_future();
    std::thread juntor([&] {
        linha.join();
        fim.set_value();
    });
    do EncerraConexoesDaPorta(porta);
    while (terminou.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready);
    juntor.join();
}

} // namespace loopback
