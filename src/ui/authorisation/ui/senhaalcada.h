#pragma once
// TFSenhaAlcada, "Senha Alçada": the authority dialog of the receivables settlement. A manager
// authorises by user and password, or by fingerprint while a reader runs; a refusal leaves the
// dialog open for another try until "&Cancelar" or Esc.
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TColecaoUsuarioBiometrico;

class TFSenhaAlcada : public QDialog {
public:
    explicit TFSenhaAlcada(QWidget* owner = nullptr);
    ~TFSenhaAlcada() override;

    // True only through the confirmation.
    bool Autorizado = false;

    QLabel* lbUsuario;
    QLineEdit* EdUsuario;
    QLabel* lbSenha;
    QLineEdit* EdSenha;
    QPushButton* BtOk;
    QPushButton* BtCancelar;
    QWidget* PanelBiometria;
    QLabel* lbMensagemSenhaBiometrica;
    QLabel* LbAguardaLeitor;
    QPushButton* BtReativarLeitor;

    bool FValidaSenha(const std::string& usuario, const std::string& senha);
    bool FValidaSenha();
    void PConfirmaLiberacao();
    void PVerificaLeitorBiometrico();
    void PVerificaSenhaBiometrica(bool resultado, const std::string& mensagem);
    void PReativaLeitorBiometrico();
    void FRetornaUsuariosBiometria();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    bool FormKeyDown(int key);
    void BtOkClick();
    void MostraPainel(bool mostra);

    bool paraCadAberto_ = false;
    std::string modeloLeitor_;
    std::unique_ptr<TColecaoUsuarioBiometrico> usuariosBiometria_;
};
