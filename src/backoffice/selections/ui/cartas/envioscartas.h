#pragma once
// The e-mail side of the customer letters: the initial e-mail body of "ConfCobrancaInf.ini",
// the letter sent through the workstation's mail command, and the graphic letters e-mailed one
// JPEG per customer.
#include <functional>
#include <string>
#include <vector>

class TRelCartas;

// The program-wide collection-information switch: "ConfCobrancaInf.ini" is read only while it is
// on; nothing in the core program turns it on.
extern bool UsaConfigCobrancaInf;
// [FConfigCobrancaInf] CorpoEmail of "ConfCobrancaInf.ini" beside the executable, while the
// switch is on and the file exists; else nothing.
std::string CorpoEmailCobrancaInf();

// One message through the workstation's mail command (the e-mail form's second option): one
// recipient, subject, HTML body and an optional attachment. True when the command reports it
// sent; raises plat::Exception when the command cannot be started.
bool PEnviaOutlook(const std::string& email, const std::string& assunto, const std::string& corpoHtml,
                   const std::string& anexo);

// A selected customer of the graphic run, in the selection's order.
struct TClienteEnvio {
    std::string CodCliente;
    std::string Email;
};

enum class TEnvioGrafico {
    SemConfiguracao,  // the e-mail form was shown for its settings; nothing was written or sent
    Enviados,
    AlgunsNaoEnviados
};

// Writes each customer's letter with documents as a JPEG in a private temporary folder and sends
// it (the e-mail form's first option through EnviaEmail, the second through the mail command);
// each picture is removed after its sending, and the folder on every path. `progresso` is called
// after each customer (with or without documents). Shows the final message.
TEnvioGrafico EnviaCartasGraficas(const TRelCartas& relatorio, const std::vector<TClienteEnvio>& clientes,
                                  const std::function<void(int)>& progresso = {});
