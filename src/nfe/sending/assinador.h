#pragma once
// What this system and the signer programs agree on: program and settings-file names (beside the
// executable), verbs, work-file names in the invoice folder, the time-out of a run and the marks
// of the signer's console output. The signer's inner working is its own.
#include <string>
#include <vector>

namespace assinador {

inline constexpr const char* kProgramaNFe = "Jix_Assinatura_NF-e.exe";
inline constexpr const char* kProgramaNFCe = "Jix_Assinatura_NFC-e.exe";
inline constexpr const char* kProgramaNFSe = "Jix_Assinatura_NFS-e.exe";
inline constexpr const char* kIniNFe = "Jix_NFe.ini";    // section [NFe]
inline constexpr const char* kIniNFSe = "Jix_NFSe.ini";

inline constexpr const char* kAssina = "assina";
inline constexpr const char* kEnvia = "envia";
inline constexpr const char* kEnvioCompleto = "enviocompleto";
inline constexpr const char* kResultado = "resultado";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kConsultaNota = "consultanota";
inline constexpr const char* kEpecRecepcao = "epecrecepcao";

// The element "assina" signs (a bare word on the command line).
inline constexpr const char* kTagAssinatura = "infNFe";
// Every run is bounded by one hour.
inline constexpr int kTimeoutMs = 3600000;
// On failure the signer prints a line holding this; the next line is the reason.
inline constexpr const char* kErroFatal = "Erro Fatal";
// "enviocompleto": line 1 starts with a one-digit result code, line 2 is a text.
inline constexpr const char* kRetornoA3 = "retorno_a3.txt";

// Work files of invoice <n> (the number as the caller holds it).
std::string XmlNFe(const std::string& n);          // XML_NFE<n>.XML
std::string NFeAssinada(const std::string& n);     // NFE_ASSINADA<n>.XML
std::string XmlLote(const std::string& n);         // XML_LOTE<n>.XML
std::string RetEnvio(const std::string& n);        // RetEnvio<n>.xml
std::string ConsLote(const std::string& n);        // ConsLote<n>.xml
std::string RetStatus(const std::string& n);       // RetStatus<n>.xml
std::string ConsSitWs(const std::string& n);       // ConsSitWs<n>.xml
std::string RetSitWs(const std::string& n);        // RetSitWs<n>.xml
std::string Consulta(const std::string& stamp);    // Consulta<ddmmyyhhmmss>.xml
std::string RetConsulta(const std::string& key);   // RetConsulta<key>.xml

// A file of the invoice folder: the stored (Windows) folder mapped to a local one, then the name.
std::string NaPasta(const std::string& diretorioXml, const std::string& arquivo);
// The program beside the executable.
std::string Programa(const char* nome);
// "cUF;v" of the web-service verbs.
std::string UfVersao(const std::string& cUF, const std::string& versao);

// The command line of one run: the program path and each argument in double quotes, the verb
// bare; for "assina" the tag comes bare right after the verb.
std::string LinhaComando(const std::string& programa, const std::string& verbo,
                         const std::vector<std::string>& argumentos);
std::string LinhaAssina(const std::string& programa, const std::string& entrada, const std::string& saida);

} // namespace assinador
