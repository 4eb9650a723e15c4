#pragma once
// What the two "Senha Alçada" dialogs share: a second person authorises by user and password, or by
// fingerprint while a reader runs. The release dialog and the settlement's authority dialog differ
// only in their sizes, which users a fingerprint may name, the refusal texts and what a refusal or
// the confirmation does; those are the virtual hooks below.
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TColecaoUsuarioBiometrico;

namespace autorizacao {

// Where the controls of one dialog sit (pixels).
struct TGeometriaSenha {
    int alturaSemPainel;
    int alturaPainel;
    int yBotoes;
    int yReativar;
    bool minimizavel;
};

class TDialogoSenhaGerente : public QDialog {
public:
    ~TDialogoSenhaGerente() override;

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

    // Checks the user and the password given (the edits' texts on the typed road).
    virtual bool FValidaSenha(const std::string& usuario, const std::string& senha) = 0;
    bool FValidaSenha();
    virtual void PConfirmaLiberacao() = 0;
    void PVerificaLeitorBiometrico();
    // The reader's result hook.
    void PVerificaSenhaBiometrica(bool resultado, const std::string& mensagem);
    void PReativaLeitorBiometrico();
    void FRetornaUsuariosBiometria();
    // Whether PARACAD opened at creation (the reader is used only then).
    bool ParaCadAberto() const { return paraCadAberto_; }

protected:
    // `nomeRotina` is what the routine-use log records for this dialog.
    TDialogoSenhaGerente(QWidget* owner, const char* nomeObjeto, const char* nomeRotina, const TGeometriaSenha& g);

    // Whose fingerprints are loaded: only managers' or everyone's.
    virtual bool SoGerentesNaBiometria() const = 0;
    // Run when the window is up, before the reader is looked at.
    virtual void AoMostrar() {}
    // Run however the dialog closes.
    virtual void AoFechar();
    // The user-and-password check on CADUSUA with `sqlUsuario`; a refusal is shown with its text
    // and the focus goes to the edit at fault.
    bool ConfereSenha(const char* sqlUsuario, const std::string& usuario, const std::string& senha, bool exigeGerente);
    // The inactive user's refusal, which the two dialogs word differently.
    virtual void RecusaInativo() = 0;

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

    bool paraCadAberto_ = false;
    std::string modeloLeitor_;
    std::unique_ptr<TColecaoUsuarioBiometrico> usuariosBiometria_;

private:
    void FormShow();
    bool FormKeyDown(int key);
    void MostraPainel(bool mostra);

    std::string nomeRotina_;
    TGeometriaSenha geometria_;
};

} // namespace autorizacao
