#pragma once
// "Importar Fornecedores": copies a supplier's data into the customer being included. Opened by
// the customer screen's import button; one instance at a time (FImportFornec).
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class TFCadClie;
namespace plat::db { class Connection; }
namespace plat::qt { class LastKeyTracker; }

class TFImportFornec : public QDialog {
public:
    TFImportFornec(TFCadClie& cliente, plat::db::Connection& conexao, QWidget* parent = nullptr);
    ~TFImportFornec() override;

    QLineEdit* CodFornec;
    QLineEdit* MostraFornec;
    QPushButton* BtOk;
    QPushButton* BtCancelar;

    // The code typed: an empty one passes (the supplier search opens on Enter); an unknown one is
    // refused with "Fornecedor não cadastrado !".
    bool FCodFornecExit2();
    // Copies the supplier into the customer screen and closes.
    void BtOkClick();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    TFCadClie& cliente_;
    plat::db::Connection& con_;
    plat::qt::LastKeyTracker* teclas_ = nullptr;
};

extern TFImportFornec* FImportFornec;
