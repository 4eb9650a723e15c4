#pragma once
// TfrmSemAbatimentoFinanceiro, "Financeiro Troca": the orders whose receivables could not take
// an exchange's abatement, and what happens with their part of the value: a customer credit,
// a cash return per order, nothing, or cancelling the whole save. It only collects: the orders
// returned in cash are handed back to the caller, which writes them inside its transaction.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/data/rowset.h"
#include "backoffice/exchanges/trocabo.h"

class QLabel;
class QPoint;
class QPushButton;
class QTableView;
class QTimer;
class TParamtrocas;
namespace plat::qt { class RowSetModel; class GridHelper; }

class TfrmSemAbatimentoFinanceiro;
// The dialog while it is shown.
extern TfrmSemAbatimentoFinanceiro* FrmSemAbatimentoFinanceiro;

class TfrmSemAbatimentoFinanceiro : public QDialog {
public:
    explicit TfrmSemAbatimentoFinanceiro(QWidget* parent = nullptr);
    ~TfrmSemAbatimentoFinanceiro() override;

    // Shows the orders of `linhas` for the exchange `idTroca`; the choice (0 cancel, 1 do not
    // generate, 2 every order returned in cash, 3 credit), the credit value and the cash returns.
    // A malformed line raises "Erro no formato da linha: " + the line.
    static TRespostaSemAbatimento exibir(const std::vector<std::string>& linhas, const std::string& idTroca);
    // Tests: runs in place of the modal loop, with the dialog shown.
    static std::function<void(TfrmSemAbatimentoFinanceiro&)>& Interacao();
    // Where the mouse pointer is, in global coordinates (tests replace it).
    static std::function<QPoint()>& PosicaoPonteiro();

    void criarInstancia();
    double somarValorTroca();
    void habilitarCredito();
    void habilitarDevolucaoCaixa();
    void FormShow();
    void btnCreditoClick();
    void btnDevCxaClick();
    void btnNaoGerarClick();
    void btnCancelarClick();
    void tmrHintDevCxaTimer();
    void TimerHintTimer();

    QLabel* Label1;
    QLabel* lblMensagem;
    QLabel* lblTroca;
    QLabel* lblValorTroca;
    QLabel* lblHint;
    QTableView* dbgPedidos;
    QPushButton* btnCredito;
    QPushButton* btnDevCxa;
    QPushButton* btnNaoGerar;
    QPushButton* btnCancelar;
    QTimer* tmrHintDevCxa;
    plat::RowSet cdsPedidos;

    TRespostaSemAbatimento Resposta;
    std::string IdTroca;
    std::unique_ptr<TParamtrocas> Parametros;
    int UltimaTecla = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string mascaraValor() const;
    void mostraSoma();
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};
