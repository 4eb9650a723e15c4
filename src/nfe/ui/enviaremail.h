#pragma once
// TfEnviarEmail, "Formulário de Configuração e Envio de E-mails": the core program's one e-mail
// facility. The first page keeps the sender and server settings in "ConfigMail.ini" beside the
// executable (the point of sale's form reads the same file: login and password keep the program's
// reversible encoding, the file is owner-only and neither ever reaches a log); the second holds one
// message and the test send. The NF-e e-mail and other callers fill the message fields and call
// EnviarEmail without showing the form. SMTP goes through the process's e-mail transport (TLS
// with the server's certificate and name verified); "Via MS - Outlook" hands the message to the
// workstation's mail command (TMail).
#include <string>
#include <utility>
#include <vector>

#include <QDialog>

class IEnvioEmail;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace plat::db {
class Connection;
}

// The message handed to the workstation's mail command (configured as [EMAIL] PROGRAMA of
// "Mirvano.ini", "xdg-email" by default) as an argument vector; the command's exit code is the
// result code, 26 when it cannot start.
class TMail {
public:
    std::string NomeRemetente;
    std::string Remetente;
    std::string NomeDestinatario;
    std::string Destinatarios;  // one address per line
    std::string Assunto;
    std::string Corpo;
    std::vector<std::string>* Anexos = nullptr;  // not owned
    int Resultado = 0;

    // Raises plat::Exception when the command cannot be started (Resultado 26).
    void Enviar();
    bool Enviado() const { return Resultado == 0; }
};

class TfEnviarEmail : public QDialog {
public:
    // Sends SMTP through `envio`, or the process's transport when none is given; PARACAD is read
    // on `conexao`, or the program's attachment.
    explicit TfEnviarEmail(QWidget* owner = nullptr, IEnvioEmail* envio = nullptr,
                           plat::db::Connection* conexao = nullptr);
    ~TfEnviarEmail() override;

    // Sends the message of the form by the selected option; true when it went out. With
    // `levantaErro` failures are raised, otherwise shown.
    bool EnviarEmail(bool levantaErro);

    void CarregaConfiguracao();
    void GravaConfiguracao();
    bool ValidaConfiguracao();
    bool AutenticacaoPreenchida() const;
    static bool EmailValido(const std::string& email);
    // PARACAD.PortaComunicacao (25 when empty).
    int RetornaPortaSMTP();
    // The OpenSSL libraries are linked into the program: nothing to write out.
    void ExtraiLibEay() {}
    void ExtraiSSLeay() {}
    // Plain text of an HTML message for the mail command.
    static std::string TextoDoHTML(const std::string& html);
    static std::string TextoDaTabela(const std::vector<std::string>& linhas);

    // 0 "Via Componente Nativo" (SMTP), 1 "Via MS - Outlook".
    int OpcaoEnvio() const;
    void SetOpcaoEnvio(int opcao);
    // The settings file this form reads and writes.
    std::string ArquivoConfiguracao() const;

    QTabWidget* tbsMain;
    QWidget* tsConfiguracao;
    QWidget* tsEnvio;
    QLineEdit* edtNomeEmpresa;
    QLineEdit* edtDe;
    QLineEdit* edtSMTP;
    QCheckBox* cbxAutenticado;
    QFrame* pnlAutenticado;
    QLabel* lblUsuario;
    QLabel* lblSenha;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QGroupBox* openvio;
    QCheckBox* chkCriptoSSL;
    QCheckBox* chkAutenticaServidorhh;
    QPushButton* btInfoServidor;
    QLabel* lblDe;
    QLineEdit* edtPara;
    QLineEdit* edtAssunto;
    QPlainTextEdit* mmMensagem;
    QLabel* lblAnexo;
    QLabel* lblWait;
    QPushButton* btTestar;
    QPushButton* btSair;
    QPushButton* btSalvar;
    QPushButton* btLimpar;

    // Further attachments (full paths).
    std::vector<std::string> Anexos;
    // Text parts a caller adds to the message (content type, text): when set, the SMTP message is
    // these parts and the attachments above, in place of the message field.
    std::vector<std::pair<std::string, std::string>> Partes;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool EnviarSMTP(bool levantaErro);
    bool EnviarOutlook(bool levantaErro);
    bool Falha(const std::string& texto, QWidget* campo, bool mostraConfiguracao = true);
    void CampoSaida(QObject* campo);
    void TrocaPagina(int indice);
    void AutenticadoClick();
    void OpcaoClick();
    void SalvarClick();
    void LimparClick();
    void AtualizaDe();
    IEnvioEmail& Envio() const;

    IEnvioEmail* envio_;
    plat::db::Connection* conexao_;
    QButtonGroup* opcoes_;
    int ultimaTecla_ = 0;
    bool mudandoPagina_ = false;
};

// The form of the process (created by whoever needs it first).
extern TfEnviarEmail* fEnviarEmail;
