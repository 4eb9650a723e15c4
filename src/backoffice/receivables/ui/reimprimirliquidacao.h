#pragma once
// "Reimpressão de Liquidação": finds past settlement movements of one kind and prints their receipt
// again as a second copy. The search and the prints are TReimpressaoLiquidacao's.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TReimpressaoLiquidacao;
namespace plat::db {
class Connection;
}
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
}

class TFrmReimprimirLiquidacao : public QDialog {
public:
    // tipo: 0 individual, 1 batch, 2 by value, 3 integrated.
    TFrmReimprimirLiquidacao(plat::db::Connection& conexao, int tipo, QWidget* parent = nullptr);
    ~TFrmReimprimirLiquidacao() override;

    QLabel *lblNumero, *lblEncontrados;
    QLineEdit *edtCodLiq, *edtCodCliente, *edtNomeCliente;
    plat::qt::MaskedEdit *mskDataIni, *mskDataFim;
    QTableView* dbgDocs;
    QProgressBar* gauge;
    QPushButton *btnBuscar, *btnImprimir, *btnLimpar, *btnSair;
    TReimpressaoLiquidacao& Reimpressao() { return *dados_; }

    // The customer search (the customer picker by default): hands its choice back in
    // CodClientePesq/NomeClientePesq.
    static std::function<void()>& PesquisaCliente();

    void btnBuscarClick();
    void btnImprimirClick();
    void btnLimparClick();
    void dbgDocsDblClick();
    bool edtCodClienteExit();
    bool mskDataIniExit();
    bool mskDataFimExit();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void preparaTela();
    void habilitaImpressao();
    bool validaData(bool inicial);

    std::unique_ptr<TReimpressaoLiquidacao> dados_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    int ultimaTecla_ = 0;
};
