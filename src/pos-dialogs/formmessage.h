#pragma once
// TFFormMessage, the till's modal message form: the kind's caption and image, the text, and
// either "F4 - &Ok" or "&Sim - F4" / "&Não - F5". The till is driven from the keyboard: F4
// answers Ok or Sim, F5 answers Não. Every message of the till (ExibeMensagem) reaches it
// through the till's message service.
#include <memory>
#include <string>

#include <QDialog>

#include "pos-model/mensagempdv.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

class TFFormMessage : public QDialog {
public:
    explicit TFFormMessage(QWidget* owner = nullptr);

    // The text, the kind (tmAlerta, tmErro, tmInformacao, tmConfirmacao) with its caption and
    // image, and the controls of the button set (btOk: tag 1, btSimNao: tag 2, other: tag 0).
    void Prepara(const std::string& texto, int tipo, int botoes);
    // Shows modally; Ok 1, Sim 6, Não 7, 0 when closed otherwise.
    int Executa();

    QLabel* ImgErro;
    QLabel* ImgAlerta;
    QLabel* ImgInformacao;
    QLabel* ImgConfirmation;
    QLabel* VpLabel;
    QPushButton* BtOk;
    QWidget* PanelSimNao;
    QPushButton* btSim;
    QPushButton* btCanc;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Each showing reports the form's caption to the usage report.
    void showEvent(QShowEvent* e) override;

private:
    bool FormKeyDown(int key);
    void BtOkClick();
    void btSimClick();
    void btCancClick();
};

// The till's service: its messages on TFFormMessage, everything else on the service it wraps.
class TServicoFormMessage : public TServicoMensagemPdv {
public:
    using TServicoMensagemPdv::TServicoMensagemPdv;
    plat::MsgButton ExibeMensagemPdv(const plat::MessageRequest& pedido, int tipo, int botoes) override;
};

// Wraps the installed message service (the Qt one the program installed) in the till's service.
void InstalaFormMessage();
