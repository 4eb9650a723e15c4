#pragma once
// "Contas Contábeis Para Lançamento Avulso Do Caixa": for one cash account, the chart accounts
// offered for manual cash postings, each row marked or not (PCONTAS_CONTACT keeps a row for every
// account left unmarked). Created once by the cash-accounts screen and kept for the run; shown
// modally for one cash account at a time.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"

class QCheckBox;
class QPushButton;
class QTableView;
class QTimer;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFDlgCContabLancAvulso : public QDialog {
public:
    explicit TFDlgCContabLancAvulso(QWidget* parent = nullptr);
    ~TFDlgCContabLancAvulso() override;

    QTableView* GridDados;
    QCheckBox* chkTodas;  // hidden; goes with the marker column
    QPushButton *btOk, *btCancela;
    QTimer* tmrDigitacao;

    // The connection the marks are read from and written to (the cash-accounts screen's).
    void SetConexao(plat::db::Connection* conexao) { con_ = conexao; }
    // Opens the list for the cash account (every chart account; the company is not used).
    void PCarregaContas(const std::string& codEmpresa, const std::string& contaCx);
    plat::RowSet& Contas() { return *contas_; }
    const std::string& ContaCaixa() const { return contaCx_; }
    bool Modificado() const { return modificado_; }
    const std::string& Digitado() const { return digitado_; }

    void btOkClick();
    void btCancelaClick();
    void PFechaCContabLancAvulso();
    // A double click, Enter or Space on the current row.
    void GridDadosDblClick();
    // One typed character of the quick search.
    void GridDadosKeyPress(char c);
    void GridDadosTitleClick(int coluna);
    void tmrDigitacaoTimer();
    void TeclaEsc();

    // How the dialog is shown modally (tests drive it instead).
    static std::function<void(TFDlgCContabLancAvulso&)>& Mostra();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    plat::db::Connection* con_ = nullptr;
    std::unique_ptr<plat::RowSet> contas_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string contaCx_;
    std::string codEmpresa_;
    bool modificado_ = false;
    std::string digitado_;
    void Abre();
};

// The one dialog of the run (created by the first cash-accounts screen).
extern TFDlgCContabLancAvulso* FDlgCContabLancAvulso;
