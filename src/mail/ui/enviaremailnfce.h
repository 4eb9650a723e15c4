#pragma once
// TfEnviarEmailNFCe, "Formulário de Configuração e Envio de E-mails": the synchroniser's e-mail
// component. Its first page keeps the sender and SMTP settings in "ConfigMail.ini" beside the
// executable; its second holds one message and the test send. Other parts of the program fill the
// message fields and call EnviarEmail without showing it.
#include <cstdint>
#include <string>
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
struct TContaSMTP;
struct TMensagemEmail;

class TfEnviarEmailNFCe : public QDialog {
public:
    // Sends through `envio`, or through the process's transport when none is given.
    explicit TfEnviarEmailNFCe(QWidget* owner = nullptr, IEnvioEmail* envio = nullptr);

    // Sends the message of the form by the selected option; 1 sent, 0 not sent. With
    // `levantaErros` the connection and sending failures are raised, otherwise shown.
    std::uint16_t EnviarEmail(bool levantaErros);
    // Shows the form modally (its settings).
    void PConfigurar();

    void PCarregaConfiguracao();
    void PGravaConfiguracao();
    bool FValidaConfiguracao();
    // The address rule; an empty text passes (the field checks refuse it as blank).
    static bool FValidaEmail(const std::string& email);
    std::uint16_t FEnviaSMTP(bool levantaErros);
    std::uint16_t FEnviaOutlook(bool levantaErros);

    // The option chosen in `openvio`: 0 "Via Componente Nativo" (SMTP), 1 "Via MS - Outlook".
    int OpcaoEnvio() const;
    void SetOpcaoEnvio(int opcao);

    // The controls, by the names the screen gives them.
    QTabWidget* tbsMain;
    QWidget* tsConfiguracao;
    QWidget* tsTeste;
    QLineEdit* edtNomeEmpresa;
    QLineEdit* edtDe;
    QLineEdit* edtSMTP;
    QLineEdit* edtPorta;
    QCheckBox* cbxAutenticado;
    QFrame* pnlAutenticado;
    QLabel* lblUsuario;
    QLabel* lblSenha;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QGroupBox* openvio;
    QCheckBox* chkCriptoSSL;
    QLabel* lblDe;
    QLineEdit* edtPara;
    QLineEdit* edtAssunto;
    QPlainTextEdit* mmMensagem;
    QLabel* lblAnexo;  // its text: the path of one attachment
    QLabel* lblWait;
    QPushButton* btEnviar;
    QPushButton* btCancelar;
    QPushButton* btOk;
    QPushButton* btLimpar;

    // Further attachments (full paths); kept until the form is destroyed.
    std::vector<std::string> Anexos;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool FormKeyDown(QObject* watched, int key);
    void btOkClick();
    void btEnviarClick();
    void btCancelarClick();
    void btLimparClick();
    void tbsMainChange();
    void cbxAutenticadoClick();
    void openvioClick();
    void CampoExit(QObject* campo);

    // The field checks: each failure warns, shows the settings page (the recipient's keeps its
    // page), focuses the field and answers false.
    bool ValidaNomeEmpresa();
    bool ValidaDe();
    bool ValidaSMTP();
    bool ValidaUsuario();
    bool ValidaSenha();
    bool ValidaPara();
    bool Falha(const std::string& texto, QWidget* campo, bool mostraConfiguracao = true);

    void PPreparaMensagem(TContaSMTP& conta, TMensagemEmail& mensagem) const;
    void AtualizaDe();
    IEnvioEmail& Envio() const;

    IEnvioEmail* envio_;
    QButtonGroup* opcoes_;
    std::string pastaPrograma_;
    int ultimaTecla_ = 0;
};

// The form of the process, created by whoever needs it first and freed by whoever created it.
extern TfEnviarEmailNFCe* fEnviarEmailNFCe;
