#pragma once
// Host lookup, the echo test a till makes before it opens the server's database, and the
// trailing backslash of the NFC-e folders.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// IPv4 address, 4 bytes in network order.
using TEnderecoIP = std::array<std::uint8_t, 4>;

// The first IPv4 address of the name (a dotted address needs no lookup); 0.0.0.0 when the name
// does not resolve. Never raises.
void ObtemEnderecoIP(const std::string& nomeHost, TEnderecoIP& endereco);

// One ICMP echo without data, waiting up to 1,500 ms: true when a reply arrived. A name that
// does not resolve gives false without sending anything.
bool PingHost(const std::string& nomeHost);
inline bool HostRespondePing(const std::string& nomeHost) { return PingHost(nomeHost); }

// The folder with a trailing backslash: a folder whose trimmed text ends in one is returned as
// it was (blanks included); an empty one gives "\".
std::string DiretorioComBarra(const std::string& diretorio);
inline std::string IncluiBarraFinal(const std::string& diretorio) { return DiretorioComBarra(diretorio); }

namespace rede {

// How one echo is sent: true when a reply came within the time-out. Tests install their own;
// an empty function restores the system's.
using TEnviaEco = std::function<bool(const TEnderecoIP& endereco, int timeoutMs)>;
void DefineEnviaEco(TEnviaEco envia);

// The system's echo: an ICMP datagram socket where the system allows one to this process
// (net.ipv4.ping_group_range), else the system's ping program (which holds its own right to
// send ICMP); neither available: false. No raw socket, so the program needs no privilege.
bool EnviaEcoSistema(const TEnderecoIP& endereco, int timeoutMs);
// The ping program that EnviaEcoSistema falls back to ("ping" through PATH unless set).
void DefineProgramaPing(std::string programa);
// Whether PingHost can send an echo at all here (an installed sender, an ICMP datagram socket or
// the ping program): a caller with another way to test a host uses it where this is false.
bool EcoDisponivel();

std::string TextoEndereco(const TEnderecoIP& endereco);

} // namespace rede
