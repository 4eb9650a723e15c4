#pragma once
// TFSenhaBiometrica, "Senha biométrica": identifies a customer by fingerprint for the customer
// registry; after three unknown fingers a supervisor's release ends it without a customer. It is
// the one place that creates the process's reader (LeitorBiometrico).
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;
class TColecaoUsuarioBiometrico;

class TFSenhaBiometrica : public QDialog {
public:
    explicit TFSenhaBiometrica(QWidget* owner = nullptr);
    ~TFSenhaBiometrica() override;

    // The registry's calling protocol: the dialog of FSenhaBiometrica (created when empty, the
    // application as owner) shown modally, then freed. The caller empties CodClienteBiometria first
    // and afterwards reads it and SenhaBiometricaCancelada.
    static void Mostra();
    // The names the registry uses for the two process-wide results.
    static std::string& CodClienteIdentificado();
    static bool& Cancelado();
    // Tests of the registry: stands for the dialog (the check then starts cancelled), and counts
    // the openings.
    static std::function<void()>& Identifica();
    static int& Aberturas();

    QLabel* ImgFotoCliente;
    QLabel* ImgAux;
    QLabel* imgCapturaDigital;
    QLabel* imgCapturaDigitalAux;
    QLabel* lblMensagem;
    QLabel* lblNomeCliente;
    QLabel* lblCodigoCliente;
    QPushButton* btnBtOk;
    QPushButton* btnBtCancelar;
    QPushButton* btnBtReativarLeitor;

    void PVerificaLeitorBiometrico();
    void PVerificaSenhaBiometrica(bool resultado, const std::string& mensagem);
    void FRetornaClientesBiometria();
    // The FOTO bytes as a bitmap, else as JPEG data.
    void PCarregaImagem(const std::string& foto);
    void PReativaLeitorBiometrico();
    void PInformaSenha();
    bool FVerificaSenhaAlcada();

    int Tentativas() const { return tentativas_; }
    bool Identificado() const { return identificado_; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void FormShow();
    void FormClose();
    bool FormKeyDown(int key);
    void btnBtOkClick();
    void btnBtCancelarClick();

    bool paraCadAberto_ = false;
    std::string modeloLeitor_;
    int tentativas_ = 0;
    bool identificado_ = false;
    std::unique_ptr<TColecaoUsuarioBiometrico> clientesBiometria_;
};

// The one check dialog of the process (empty while none is open).
extern TFSenhaBiometrica* FSenhaBiometrica;
