/*
 * Answers whether the machine has a way out to the network. One process-wide probe sits behind a
 * mutex; callers reach it through Instance and swap it through Install, which hands the old one
 * back. The system probe checks the interfaces first and opens a TCP connection only when a host
 * was configured. VerificaConexaoInternet is the entry that can also warn the user.
 */
#include "platform/os/connectivity.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/messages/messages.h"

namespace plat {

namespace {

std::mutex& ProbeGuard() {
    static std::mutex m;
    return m;
}

// Built on first use, so a system probe without a host answers until another is installed. Callers
// must hold ProbeGuard.
std::unique_ptr<ConnectivityProbe>& CurrentProbe() {
    static std::unique_ptr<ConnectivityProbe> p = std::make_unique<SystemConnectivityProbe>();
    return p;
}

// Connects without blocking so that poll, not the system's own connect time-out, bounds the wait.
bool ConnectOne(const addrinfo* ai, int timeoutMs) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) return false;
    bool ok = false;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            // A refused connection also wakes poll, so only SO_ERROR tells success from failure.
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

ConnectivityProbe& ConnectivityProbe::Instance() {
    std::lock_guard<std::mutex> lock(ProbeGuard());
    return *CurrentProbe();
}

// After the swap the parameter holds the probe replaced, and the caller becomes its owner.
std::unique_ptr<ConnectivityProbe> ConnectivityProbe::Install(std::unique_ptr<ConnectivityProbe> probe) {
    std::lock_guard<std::mutex> lock(ProbeGuard());
    if (!probe) probe = std::make_unique<SystemConnectivityProbe>();
    std::swap(probe, CurrentProbe());
    return probe;
}

bool SystemConnectivityProbe::InterfaceUp() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        // The list has one entry per address, and an entry may carry none, so the pointer is
        // tested before the family is read.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING)) continue;
        int family = i->ifa_addr->sa_family;
        if (family == AF_INET) {
            up = true;
        } else if (family == AF_INET6) {
            // A link-local address alone reaches no one outside the segment.
            auto* a6 = reinterpret_cast<sockaddr_in6*>(i->ifa_addr);
            up = !IN6_IS_ADDR_LINKLOCAL(&a6->sin6_addr);
        }
    }
    ::freeifaddrs(list);
    return up;
}

bool SystemConnectivityProbe::TcpAnswers(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0) return false;
    bool ok = false;
    // Tries the addresses in the resolver's order until one answers. Each gets the full time-out:
    // two silent addresses at 3000 ms take about 6000 ms.
    for (addrinfo* ai = res; ai && !ok; ai = ai->ai_next) ok = ConnectOne(ai, timeoutMs);
    ::freeaddrinfo(res);
    return ok;
}

bool SystemConnectivityProbe::Online() {
    if (!InterfaceUp()) return false;
    if (host_.empty()) return true;
    return TcpAnswers(host_, port_, timeoutMs_);
}

ScopedConnectivityProbe::ScopedConnectivityProbe(bool online) {
    auto p = std::make_unique<FixedConnectivityProbe>(online);
    // The raw pointer is taken before ownership moves to Install; it stays usable while this probe
    // is installed.
    probe_ = p.get();
    previous_ = ConnectivityProbe::Install(std::move(p));
}

// Puts the earlier probe back and destroys the one returned. Nested scopes must therefore end in
// reverse order.
ScopedConnectivityProbe::~ScopedConnectivityProbe() { ConnectivityProbe::Install(std::move(previous_)); }

} // namespace plat

bool VerificaConexaoInternet(bool mostraMensagem) {
    if (plat::ConnectivityProbe::Instance().Online()) return true;
    if (mostraMensagem)
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Não foi encontrada conexão com a internet!           \rVerifique as configurações de seus "
                          "adaptadores de rede \rou seu provedor de acesso à internet.");
    return false;
}
