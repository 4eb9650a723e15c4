/*
 * Declares a modal search dialog whose outcome is read from the object itself, so the caller must
 * keep it alive after exec() until SolicitacaoEscolhida has been taken. The public Confere and
 * Click methods serve its fields and buttons, and the dialog owns the row sets behind them.
 */
#pragma once
// "Pesquisa de Solicitações de Produtos não Disponíveis": finds the logged branch's requests by
// seller, customer, product and period and hands the chosen number back (SolicitacaoEscolhida, 0
// when nothing was chosen).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; class RowSetModel; class GridHelper; }

class TfrmPesqSolProdNaoDisp : public QDialog {
public:
    explicit TfrmPesqSolProdNaoDisp(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TfrmPesqSolProdNaoDisp() override;

    int32_t SolicitacaoEscolhida = 0;

    QLineEdit *CodVendedor, *CodCliente, *MostraCliente, *CodProd, *MostraProduto;
    QComboBox* MostraVendedor;
    plat::qt::MaskedEdit *DtInicial, *DtFim;
    QTableView* DbGridSolicitacoes;
    QPushButton *BtPesq, *BtLimpar, *BtVoltar, *BtOK;

    // Ownership stays with the dialog: the pointer is good only while the dialog lives and
    // resultado_ is not replaced.
    plat::RowSet* Resultado() { return resultado_.get(); }
    bool ConfereCliente();
    bool ConfereProduto();
    bool ConfereVendedor();
    bool ConfereDataInicial();
    bool ConfereDataFinal();
    void BtPesqClick();
    void BtLimparClick();
    void BtOKClick();
    void Escolhe();

    static std::function<std::pair<std::string, std::string>()>& PesquisaCliente();
    static std::function<std::pair<std::string, std::string>()>& PesquisaProduto();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Held by reference and not owned, so the connection must outlive the dialog.
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> vendedores_, resultado_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    // Members die in reverse order of declaration: the grid helper goes before the model, and the
    // model before the row sets.
    std::unique_ptr<plat::qt::GridHelper> grade_;
    int ultimaTecla_ = 0;
};
