#pragma once
// "Importar Clientes": the customer whose registration the open supplier screen takes (name,
// address, postcode, state, city, phones, taxpayer number, registration, contact, page, e-mail).
// Opened modally by the supplier screen's "&Importar"; one instance (FImportCliente) while open.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
namespace plat::db { class Connection; }

class TFImportCliente : public QDialog {
public:
    explicit TFImportCliente(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFImportCliente() override;

    QLineEdit* CodCliente;
    QLineEdit* MostraCliente;
    QPushButton* BtOk;
    QPushButton* BtCancelar;

    // The code check (run when the code is left with Enter).
    void CodClienteExit2();
    // Copies the customer into the supplier screen and closes.
    void BtOkClick();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    int ultimaTecla_ = 0;
};

extern TFImportCliente* FImportCliente;
