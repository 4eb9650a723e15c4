#pragma once
// "Comissões": the network-marketing commission of a salesperson per level, an amount (R$) or a
// percentage each, in COMISSAONIVEL. The level rows are made when the dialog is prepared and found
// by name ("Nivel", "Valor", "Percentual" + the level in two digits).
#include <QDialog>
#include <string>

class QGroupBox;
class QPushButton;
class TNumEdit;
namespace plat::db { class Connection; }

class TFNetworkMarketing : public QDialog {
public:
    explicit TFNetworkMarketing(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);

    QGroupBox* pnlNiveis;
    QPushButton *btnOk, *btnCancelar;

    // Prepares the rows and loads the stored values, then shows the dialog modally.
    void PExecuta(int niveis, const std::string& codigo);
    // The preparation alone (tests drive the dialog without the modal run).
    void PPrepara(int niveis, const std::string& codigo);
    void PCriaNiveis();
    void PCarregaComissoes();
    void btnOkClick();
    TNumEdit* Valor(int nivel) const;
    TNumEdit* Percentual(int nivel) const;
    const std::string& Codigo() const { return codigo_; }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    int niveis_ = 1;
    std::string codigo_;
};
