#pragma once
// "Consulta cliente com CF": the customers whose fuel-supply contract uses CTF or delivery notes,
// optionally only those with freight letters, by the beginning of the name or by the code. Reads
// only. One instance (FConsClieEmiteCF), shown modally by the contract screen.
#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFConsClieEmiteCF : public QDialog {
public:
    explicit TFConsClieEmiteCF(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFConsClieEmiteCF() override;

    QLineEdit *edtNomeCliente, *CodCliente;
    QLabel *lblNome, *lblCodigo;
    QCheckBox* CkCartaFrete;
    QPushButton *BtConsultar, *BtLimpar, *BtSair;
    QTableView* DBGrid1;

    plat::RowSet& Cliente() { return *cliente_; }
    void BtConsultarClick();
    void BtLimparClick();
    void CodClienteExit();

    // The statement "&Consultar" runs for the typed filters, with its bound values.
    static std::string MontaSql(const std::string& nome, const std::string& codigo, bool somenteCartaFrete);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> cliente_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    void Filtros(bool habilitados);
};

extern TFConsClieEmiteCF* FConsClieEmiteCF;
