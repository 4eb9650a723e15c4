#pragma once
// TCadDigitais, "Cadastro de Digitais": records the three templates of one person with the
// process's reader, lets the person test them and refuses a finger that belongs to somebody
// else. It stores nothing: the caller gets the new templates and keeps them with the person.
#include <memory>
#include <string>

#include <QDialog>

#include "devices/fingerprint/senhabiometrica.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TCadDigitais : public QDialog {
public:
    explicit TCadDigitais(QWidget* owner = nullptr);
    ~TCadDigitais() override;

    // Shows the dialog modally for the person of `codigo`; `novas` gets the held templates when
    // the last capture succeeded (an enrolment completed or a test matched), else `atuais`.
    void cadastraDigitais(const TDigitais& atuais, const std::string& codigo, TDigitais& novas);

    // 1: the person is a customer (the duplicate check looks at customers); else a user.
    int TipoCadastro = 1;
    std::string CodigoPessoa;

    QLabel* LbMensagem;
    QLabel* LbNumLeitores;
    QLabel* LbLeitorAtual;
    QPlainTextEdit* MeNumSerie;
    QPushButton* BtnOK;
    QPushButton* BtnCadastrar;
    QPushButton* BtnTestar;
    QPushButton* BtReativarLeitor;

    void PMostraMensagem(bool resultado, const std::string& mensagem);
    // True when the held templates belong to somebody in the list (they are then emptied).
    bool PVerificaDigitalCadastrada();
    void FRetornaPessoasBiometria();
    void PReativaLeitorBiometrico();
    void BtnCadastrarClick();
    void BtnTestarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    bool FormKeyDown(int key);
    void Preparar();
    std::unique_ptr<TColecaoUsuarioBiometrico> pessoasBiometria_;
};
