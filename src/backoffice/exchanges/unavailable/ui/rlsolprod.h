#pragma once
// "Relatório de Solicitações de Produtos não Disponíveis": the requested products by seller,
// period, customer, product and branch range, printed as text on 159 columns. While it prints,
// Esc asks whether to stop.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; }

class TRlSolProd : public QDialog {
public:
    explicit TRlSolProd(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TRlSolProd() override;

    QLineEdit *CodVendedor, *CodCli, *MostraCliente, *CodProd, *MostraProduto, *CodEmpresa1, *CodEmpresa2;
    QComboBox *MostraVendedor, *MostraEmpresa1, *MostraEmpresa2;
    plat::qt::MaskedEdit *DtInicio, *Dtfim;
    QCheckBox* ChDadosCliente;
    QRadioButton *RbDataSoli, *RbDesProd, *RbProduto, *RbProdMaisSoli, *RbCliente;
    QPushButton *BtnImprimir, *BtnLimpar, *BtnSair;
    QProgressBar* Barra;

    bool Imprimindo() const { return imprimindo_; }
    int UltimaTecla() const { return ultimaTecla_; }
    void SetUltimaTecla(int t) { ultimaTecla_ = t; }

    bool ConfereVendedor();
    bool ConfereDataInicio();
    bool ConfereDataFim();
    bool ConfereEmpresa(QLineEdit* editado);
    bool ConfereProduto();
    bool ConfereCliente();
    void ChDadosClienteClick();
    void BtnLimparClick();
    void BtnImprimirClick();
    // The report's statement for the filters as they stand (values bound when it runs).
    std::string MontaSql() const;

    // Replaceable: the print prompt's answer ("V", "I", "C"), the customer and product searches,
    // and the processing of the application's events after every row.
    static std::function<std::string()>& PerguntaImpressao();
    static std::function<std::string()>& PesquisaCliente();
    static std::function<std::string()>& PesquisaProduto();
    static std::function<void()>& ProcessaEventos();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    bool imprimindo_ = false;
    int ultimaTecla_ = 0;
    bool FiltroPreenchido() const;
};
