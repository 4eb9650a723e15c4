#pragma once
// The small windows of a settlement: the items of a receivable's sale order ("Visualização dos
// Itens") and the QR-code reader that names the receivable to settle.
#include <QDialog>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QTableView;
namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}
namespace plat::qt {
class RowSetModel;
class GridHelper;
}

class TselNotaFiscal : public QDialog {
public:
    explicit TselNotaFiscal(plat::db::Connection& conexao, QWidget* parent = nullptr);
    ~TselNotaFiscal() override;

    // Fills the items of that receivable; true when at least one came back.
    bool carregaItens(const std::string& codEmpresa, const std::string& codCliente, const std::string& tipoDocto,
                      const std::string& codDocto);

    QTableView* gridItens;
    QLineEdit *ValorDocto, *Dt_Pagto, *CondPagto;
    QPushButton* BtSair;
    plat::RowSet& sdNota() { return *sdNota_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& conexao_;
    std::unique_ptr<plat::RowSet> sdNota_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};

class TfrmLeitorQRCode : public QDialog {
public:
    explicit TfrmLeitorQRCode(QWidget* parent = nullptr);

    QLineEdit* edtStringQRCode;
    QPushButton *btnOk, *btnCancel;
    std::string codCliente, tipoDocto, codDocto;

    void btnOkClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int ultimaTecla_ = 0;
    bool foiParaOk_ = false;
};
