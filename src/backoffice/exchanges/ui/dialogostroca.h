#pragma once
// The small dialogs of saving and printing an exchange: the seller prompt "Informe o Vendedor",
// the confirmation box with up to four free captions, and the print choice "Impressão de Troca".
#include <string>
#include <vector>

#include <QDialog>

#include "platform/data/rowset.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TFPedeVenPdv : public QDialog {
public:
    TFPedeVenPdv(bool codigoBarras, bool obrigatorio, QWidget* parent = nullptr);

    // Shows the prompt with `inicial` in the code; true (and the code) when confirmed.
    static bool pedeVendedor(bool& confirmado, const std::string& codigoBarras, bool obrigatorio,
                             const std::string& inicial, std::string& codigo);

    // Validates the code in the edit (empty passes).
    bool ValidaCodigo();
    void OKClick();
    void FormShow();

    QLineEdit* CodPedeVend;
    QComboBox* MostraPedeVend;
    QPushButton* OK;
    QPushButton* Sair;
    QLabel* lblDica;
    plat::RowSet cdsVendedores;  // CODVENDEDOR, NOME

    bool Confirmado = false;
    std::string Codigo;

protected:
    void done(int r) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool codigoBarras_;
    bool obrigatorio_;
    int ultimaTecla_ = 0;
    bool fechando_ = false;
};

class TfrmModalMensagemGenerica : public QDialog {
public:
    TfrmModalMensagemGenerica(const std::string& mensagem, const std::vector<std::string>& botoes,
                              QWidget* parent = nullptr);

    // 0 to 3 for the button pressed, 4 when closed any other way (always 4 in a console run).
    static int mostra(const std::string& mensagem, const std::vector<std::string>& botoes, QWidget* foco = nullptr);

    QWidget* pnlMensagem;
    QLabel* lblMensagem;
    QPushButton* btnPersonalizado1;
    QPushButton* btnPersonalizado2;
    QPushButton* btnPersonalizado3;
    QPushButton* btnPersonalizado4;
    int Resultado = 4;

    // Lays the message and the visible buttons out, centred in the panel.
    void Posiciona();
};

class TfrmImpressaoTroca : public QDialog {
public:
    explicit TfrmImpressaoTroca(QWidget* parent = nullptr);

    QPushButton* btnReimprimir;
    QPushButton* btnListagem;
    QPushButton* btnMeiaFolha;
    QPushButton* btnSair;
    // 0 none, 1 voucher, 2 complete list, 3 half-sheet list.
    int Escolha = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
};
