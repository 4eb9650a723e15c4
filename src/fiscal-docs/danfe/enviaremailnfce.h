#pragma once
// The synchroniser's e-mail facility (the form "Formulário de Configuração e Envio de E-mails"
// without its widgets): the settings of "ConfigMail.ini" [Email] (the same keys as the core
// program's form), the message of one send and the two ways out, SMTP through the process's
// e-mail transport (TLS verified, login) or the workstation's mail program.
#include <string>
#include <vector>

class TfEnviarEmailNFCe {
public:
    TfEnviarEmailNFCe();

    // Settings.
    std::string edtNomeEmpresa, edtDe, edtSMTP, edtPorta = "25", edtUsuario, edtSenha;
    bool cbxAutenticado = true;
    bool chkCriptoSSL = false;
    int openvio = 0;  // 0 "Via Componente Nativo", 1 "Via MS - Outlook"
    // The message.
    std::string edtPara, edtAssunto, mmMensagem, lblAnexo;
    std::vector<std::string> Anexos;

    // 1 sent, 0 not sent; with `levantaErros` failures are raised instead of shown.
    int EnviarEmail(bool levantaErros);
    void PCarregaConfiguracao();
    void PGravaConfiguracao();
    // What "&Salvar configurações" does; false when a check failed.
    bool btOkClick();
    bool FValidaConfiguracao();
    static bool FValidaEmail(const std::string& email);
    // The configuration window, installed by the program (nothing without one).
    static void (*PConfigurar)(TfEnviarEmailNFCe& form);

private:
    int FEnviaSMTP(bool levantaErros);
    int FEnviaOutlook(bool levantaErros);
    bool Aviso(const std::string& texto);
    std::string arquivo_;
};

// The form of the process (created by whoever needs it first, released after a last send).
extern TfEnviarEmailNFCe* fEnviarEmailNFCe;
