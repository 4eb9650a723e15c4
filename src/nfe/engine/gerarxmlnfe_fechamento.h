#pragma once
// Switches the closing groups read: technical-note dates (reached when today is on or after the
// stored date; a key without a row reads as date 0 and so is reached) and branch settings.
#include <string>

namespace nfefechamento {

// PARADIV date of the key reached.
bool DataDivAtingida(const std::string& chave);
// PARADIVEMP date of the branch's key reached.
bool DataEmpAtingida(const std::string& codEmpresa, const std::string& chave);
int InteiroEmp(const std::string& codEmpresa, const std::string& chave);
std::string TextoEmp(const std::string& codEmpresa, const std::string& chave);
std::string TextoDiv(const std::string& chave);
// The consumer-invoice program is running.
bool SistemaNFCe();
// The session's NFC-e switch: nothing in this system turns it on.
bool SessaoNFCe();
// NFC-e mode: the consumer-invoice program with the session's switch on.
bool ModoNFCe();
// The program-wide branch code.
std::string FilialAtual();
std::string FilialLogada();
// PARANFE.Versaolayout ("" without a row), or PARANFCE's in NFC-e mode.
std::string VersaoLayout(const std::string& codEmpresa);

} // namespace nfefechamento
