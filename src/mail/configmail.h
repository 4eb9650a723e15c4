#pragma once
// "ConfigMail.ini" beside the executable, section [Email]: the sender and the SMTP or mail-program
// settings that both programs' e-mail forms keep, with the same keys. The login and password are
// stored in the program's reversible encoding (the other program reads it), so the file is kept
// readable by its owner only; neither is ever written to a log.
#include <string>

struct TConfigMail {
    std::string NomeEmpresa = "NOME DA EMPRESA";
    std::string De = "email@empresa.com.br";
    std::string ServidorSmtp = "smtp.empresa.com.br";
    std::string Porta = "25";
    bool Autenticado = true;
    std::string Usuario = "SEU LOGIN";
    std::string Senha = "SUA SENHA";
    bool SSL = true;
    int OpcaoEnvio = 0;  // 0 SMTP, 1 the workstation's mail program
};

// What a read found besides the values.
struct TLeituraConfigMail {
    // Criptografia was not "S": the values were stored plain and should be written back encoded.
    bool gravadoSemCodificar = false;
    // An encoded Usuario or Senha too short (or not decodable) to hold a value: the caller keeps
    // what it has.
    bool usuarioLido = true;
    bool senhaLida = true;
};

namespace configmail {

// "ConfigMail.ini" beside the executable.
std::string Arquivo();
bool Existe();

// Reads the file into `config`; keys missing from it take the defaults above.
TLeituraConfigMail Le(const std::string& arquivo, TConfigMail& config);
// Writes every key in the order the forms write them: OpcaoEnvio, NomeEmpresa, De,
// Servidor_smtp, Porta, Autenticado, Criptografia, Usuario, Senha, SSL. Texts are trimmed; with
// Autenticado the login and password are stored encoded (Criptografia "S"), otherwise both are
// emptied (Criptografia "N"). Other keys of the file stay. Raises on a write failure.
void Grava(const std::string& arquivo, const TConfigMail& config);

} // namespace configmail
