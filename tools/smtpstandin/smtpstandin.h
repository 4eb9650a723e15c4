#pragma once
// A loopback SMTP server for tests and demos: EHLO, STARTTLS (with a certificate it can make),
// AUTH LOGIN/PLAIN, MAIL/RCPT/DATA; each message is kept and written to a folder as
// "msg-0001.eml", ... A fault switch per command makes the server answer that command with a
// given reply ("RCPT" for every recipient, "RCPT:<address>" for one; "DATA:END" answers the end of
// the message's text, which is then not kept; "CONNECT" takes the place of the greeting). After a
// 421 reply the server closes the connection, as a server going away does.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace smtpstandin {

struct Options {
    std::string folder;               // where messages are written (none when empty)
    std::string certFile, keyFile;    // STARTTLS offered when both are set
    std::string user, password;       // AUTH required when user is set
    bool requireTls = false;          // MAIL refused before STARTTLS
    std::string authMechanisms = "LOGIN PLAIN";  // offered after "AUTH " in the EHLO answer
};

struct Received {
    std::string from;
    std::vector<std::string> rcpts;
    std::string data;  // the message as received, dots unstuffed
    std::string file;
    bool tls = false;
    std::string authUser;
};

class SmtpStandIn {
public:
    explicit SmtpStandIn(Options options);
    ~SmtpStandIn();
    SmtpStandIn(const SmtpStandIn&) = delete;
    SmtpStandIn& operator=(const SmtpStandIn&) = delete;

    // Listens on 127.0.0.1 (port 0: any free one); answers the port.
    int Start(int port = 0);
    void Stop();
    int Port() const { return port_; }

    void SetFault(const std::string& command, const std::string& reply);
    void ClearFaults();

    std::vector<Received> Messages() const;
    // Every command line received; credentials are never kept ("AUTH PLAIN ***").
    std::vector<std::string> Transcript() const;

    struct Session;

private:
    Options options_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    std::vector<std::thread> sessions_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> faults_;
    std::vector<Received> messages_;
    std::vector<std::string> transcript_;
    void* sslCtx_ = nullptr;

    void AcceptLoop();
    void Serve(int fd);
    friend struct Session;
};

// A self-signed certificate for "localhost" and 127.0.0.1 (EC P-256), valid one day; it is its
// own CA, so a client trusts it by taking the certificate file as its CA file. With `name`, for that
// host name alone (a server's certificate for another host).
void MakeTestCertificate(const std::string& certFile, const std::string& keyFile, const std::string& name = {});

} // namespace smtpstandin
