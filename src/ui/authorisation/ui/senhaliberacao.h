#pragma once
// TFSenhaLiberacao, "Senha Alçada": a second person, as a rule a manager, releases an operation
// the logged user may not do alone, by user and password or by fingerprint while a reader runs.
// Any refusal closes the dialog unreleased; the caller opens it again for another try.
#include <memory>
#include <string>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TColecaoUsuarioBiometrico;

class TFSenhaLiberacao : public QDialog {
public:
    explicit TFSenhaLiberacao(QWidget* owner = nullptr);
    ~TFSenhaLiberacao() override;

    // The calling protocol in one call: the dialog of FSenhaLiberacao (created when empty) with
    // `somenteGerente`, shown modally, then freed and the variable emptied. True when released;
    // the releasing user goes to `usuario` when given.
    static bool Executa(bool somenteGerente, std::string* usuario = nullptr);

    // Set by the caller before showing: only a manager may release (and only managers'
    // fingerprints are loaded).
    bool SomenteGerente = false;
    // Read by the caller: released (reset on every show) and by whom (trimmed login).
    bool Liberado = false;
    std::string UsuarioLiberacao;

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

    // Own operations (public so that tests and the fingerprint road reach them).
    // Checks the user and the password given (the edits' texts on the typed road).
    bool FValidaSenha(const std::string& usuario, const std::string& senha);
    bool FValidaSenha();
    void PConfirmaLiberacao();
    void PVerificaLeitorBiometrico();
    // The reader's result hook.
    void PVerificaSenhaBiometrica(bool resultado, const std::string& mensagem);
    void PReativaLeitorBiometrico();
    void FRetornaUsuariosBiometria();
    // Whether PARACAD opened at creation (the reader is used only then).
    bool ParaCadAberto() const { return paraCadAberto_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void FormCreate();
    void FormShow();
    bool FormKeyDown(int key);
    void BtOkClick();
    void MostraPainel(bool mostra);
    void TiraDoLeitor();

    bool paraCadAberto_ = false;
    std::string modeloLeitor_;
    std::unique_ptr<TColecaoUsuarioBiometrico> usuariosBiometria_;
    int alturaBase_ = 0;
};

// The one release dialog of the process (empty while none is open).
extern TFSenhaLiberacao* FSenhaLiberacao;
