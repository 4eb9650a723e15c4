#pragma once
// Whether the server of a database path can be reached, without hanging.
#include <string>

// "host:path" or "host/port:path": the host and the port (3050 when none is given). A path
// without ":" (or a drive letter "C:\...") gives an empty host.
void HostPortaServidor(const std::string& caminho, std::string& host, int& porta);

// Resolves the host and tries a TCP connection to the port within the time limit (ms).
bool PortaResponde(const std::string& host, int porta, int limiteMs = 1500);

// The server of the path answers: the ICMP echo (HostRespondePing) where one can be sent here,
// else a TCP connection to the server's Firebird port within 1,500 ms. A path without a host
// answers true (nothing to reach).
bool ServidorResponde(const std::string& caminho);
