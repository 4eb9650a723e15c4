#pragma once
// Whether the server of a database path can be reached, without hanging.
#include <functional>
#include <string>

// "host:path" or "host/port:path": the host and the port (3050 when none is given). A path
// without ":" (or a drive letter "C:\...") gives an empty host.
void HostPortaServidor(const std::string& caminho, std::string& host, int& porta);

// Resolves the host and tries a TCP connection to the port within the time limit (ms).
bool PortaResponde(const std::string& host, int porta, int limiteMs = 1500);

// How the host is checked: the ICMP echo of the general functions when it can be sent (the
// answers-helpers' PingHost, installed by whoever lands second), else the TCP connection to the
// server's Firebird port. Tests install their own.
using TPingHost = std::function<bool(const std::string& host)>;
void DefinePingHost(TPingHost ping);

// The server of the path answers (the ping when installed, else the port within 1,500 ms).
bool ServidorResponde(const std::string& caminho);
