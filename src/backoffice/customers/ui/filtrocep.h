#pragma once
// "Filtro de CEP": the search of the local postcode table CEP by street, district, city, state and
// postcode (each a starts-with match), ordered as chosen; the row accepted comes back as an
// address. The supplier and customer screens fill their address from it.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TRadioGroup;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

// The address handed back: street, district, city code (of CIDADES), state and postcode.
struct REndereco {
    std::string rua, bairro, codCidade, estado, cep;
};

class TFFiltroCep : public QDialog {
public:
    using TCep = REndereco;

    explicit TFFiltroCep(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFFiltroCep() override;

    QLineEdit *EdtRua, *EdtBairro, *EdtCidade, *EdtEstado, *EdtCep;
    QLabel* LbDicaCep;
    TRadioGroup* RgOrdem;
    QPushButton *BtOk, *BtLimpar, *BtSair;
    QTableView* DBGradeCEP;

    // Shows the search modally; the accepted row, or five empty texts.
    REndereco Executa();
    void BtOkClick();
    void BtLimparClick();
    // The row under the cursor accepted (when there is one).
    void Aceita();
    plat::RowSet& QCep() { return *qcep_; }
    // The statement of the last search and its parameters, in order.
    const std::string& SqlCep() const { return sql_; }

    // The search without owner, freed afterwards; the callers' way in. A test or the program may
    // answer in its place through Seleciona().
    static REndereco FSelecionaCep();
    static std::function<REndereco()>& Seleciona();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> qcep_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string sql_;
    bool aberta_ = false;
};
