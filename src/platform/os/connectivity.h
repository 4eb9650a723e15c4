#pragma once
// Is there a route out? The installed probe answers (tests install a fixed one): by default a
// network interface other than loopback that is up and has an address, and, when a host is
// configured, that host answering on its TCP port.
#include <atomic>
#include <memory>
#include <string>

namespace plat {

class ConnectivityProbe {
public:
    virtual ~ConnectivityProbe() = default;
    virtual bool Online() = 0;

    static ConnectivityProbe& Instance();
    // Installs a probe and answers the one it replaces; nullptr installs the system one.
    static std::unique_ptr<ConnectivityProbe> Install(std::unique_ptr<ConnectivityProbe> probe);
};

class SystemConnectivityProbe : public ConnectivityProbe {
public:
    SystemConnectivityProbe() = default;
    // With a host, also connects to host:port within `timeoutMs`.
    SystemConnectivityProbe(std::string host, int port, int timeoutMs = 3000)
        : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {}
    bool Online() override;

    static bool InterfaceUp();
    static bool TcpAnswers(const std::string& host, int port, int timeoutMs);

private:
    std::string host_;
    int port_ = 0;
    int timeoutMs_ = 3000;
};

class FixedConnectivityProbe : public ConnectivityProbe {
public:
    explicit FixedConnectivityProbe(bool online) : online(online) {}
    bool Online() override {
        ++calls;
        return online;
    }
    bool online;
    int calls = 0;
};

class ScopedConnectivityProbe {
public:
    explicit ScopedConnectivityProbe(bool online);
    ~ScopedConnectivityProbe();
    FixedConnectivityProbe* operator->() { return probe_; }

private:
    FixedConnectivityProbe* probe_;
    std::unique_ptr<ConnectivityProbe> previous_;
};

} // namespace plat

// True when the machine has a connection; without one and with the flag set, the warning
// "Não foi encontrada conexão com a internet! ..." is shown first.
bool VerificaConexaoInternet(bool mostraMensagem);

// Process-wide switch read by the fiscal-document builders; starts off.
inline std::atomic<bool> OnLineServidor{false};
