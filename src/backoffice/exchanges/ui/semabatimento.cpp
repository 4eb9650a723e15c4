/*
 * Runs a modal dialog in which the user settles the exchange value of a list of orders, and hands
 * the outcome back as one answer object. exibir drives it: it parses the incoming lines into
 * cdsPedidos, shows their total, runs the modal loop and returns Resposta. The button handlers
 * fill Resposta before they close the dialog; the cash return does so one row at a time, so the
 * row set shrinks while the returns pile up. Which buttons can be used depends on Parametros, on
 * the current row and on whether the grid has the focus.
 */
#include "backoffice/exchanges/ui/semabatimento.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/messageutil.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "platform/variant/variant.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/exchanges/gravacaotroca.h"
#include "backoffice/exchanges/troca.h"
#include "backoffice/exchanges/trocadao.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

// Set by exibir and reset by the destructor, so it does not outlive the dialog it points to.
TfrmSemAbatimentoFinanceiro* FrmSemAbatimentoFinanceiro = nullptr;

namespace {

// Gives an empty name both when the lookup fails and when NOME is null; the Cliente text built in
// exibir then stops after the dash, as in "123 - ".
std::string NomeCliente(const std::string& codigo) {
    plat::Variant v;
    if (!TClienteBO::get().getValorCampo(codigo, "NOME", v) || v.IsNull()) return {};
    return plat::Trim(v.AsString());
}

} // namespace

// Empty until a caller assigns it, and exibir takes the modal path while it is empty. The
// function-local static keeps the returned reference valid between calls.
std::function<void(TfrmSemAbatimentoFinanceiro&)>& TfrmSemAbatimentoFinanceiro::Interacao() {
    static std::function<void(TfrmSemAbatimentoFinanceiro&)> f;
    return f;
}

std::function<QPoint()>& TfrmSemAbatimentoFinanceiro::PosicaoPonteiro() {
    static std::function<QPoint()> f = [] { return QCursor::pos(); };
    return f;
}

TfrmSemAbatimentoFinanceiro::TfrmSemAbatimentoFinanceiro(QWidget* parent) : QDialog(parent) {
    using plat::qt::ToQString;
    setWindowTitle(ToQString("Financeiro Troca"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    Label1 = new QLabel(ToQString("O(s) pedidos abaixo não comporta(m) o abatimento financeiro."), this);
    dbgPedidos = new QTableView(this);
    lblMensagem = new QLabel(ToQString("Atenção: A movimentação será feita usando o valor total da troca."), this);
    auto* linhaValor = new QHBoxLayout;
    lblTroca = new QLabel(ToQString("Valor de Troca R$"), this);
    lblValorTroca = new QLabel(this);
    lblHint = new QLabel(this);
    lblHint->hide();
    linhaValor->addWidget(lblTroca);
    linhaValor->addWidget(lblValorTroca);
    linhaValor->addStretch();
    linhaValor->addWidget(lblHint);
    auto* botoes = new QHBoxLayout;
    btnCredito = new QPushButton(ToQString("Cré&dito"), this);
    btnDevCxa = new QPushButton(ToQString("D&evolução Caixa"), this);
    btnNaoGerar = new QPushButton(ToQString("&Não Gerar"), this);
    btnCancelar = new QPushButton(ToQString("&Cancelar"), this);
    for (QPushButton* b : {btnCredito, btnDevCxa, btnNaoGerar, btnCancelar}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // the grid would then click one of them and make a choice.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addWidget(Label1);
    raiz->addWidget(dbgPedidos);
    raiz->addLayout(linhaValor);
    raiz->addWidget(lblMensagem);
    raiz->addLayout(botoes);
    tmrHintDevCxa = new QTimer(this);
    tmrHintDevCxa->setInterval(100);
    connect(tmrHintDevCxa, &QTimer::timeout, this, [this] { tmrHintDevCxaTimer(); });
    connect(btnCredito, &QPushButton::clicked, this, [this] { btnCreditoClick(); });
    connect(btnDevCxa, &QPushButton::clicked, this, [this] { btnDevCxaClick(); });
    connect(btnNaoGerar, &QPushButton::clicked, this, [this] { btnNaoGerarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    // The cash button depends on the row chosen, so a click re-evaluates it; keyboard moves are
    // covered by eventFilter.
    connect(dbgPedidos, &QTableView::clicked, this, [this] { habilitarDevolucaoCaixa(); });
    dbgPedidos->installEventFilter(this);
    // FormCreate: the settings of the shared connection.
    Parametros = TParamtrocasDao(TConexao::get().getConexao()).buscar();
    // The handlers dereference Parametros without a test, so a search that finds nothing is
    // replaced by a default object.
    if (!Parametros) Parametros = std::make_unique<TParamtrocas>();
    resize(640, 320);
}

// Compares before clearing, so destroying a dialog that is not the registered one leaves the
// pointer alone.
TfrmSemAbatimentoFinanceiro::~TfrmSemAbatimentoFinanceiro() {
    if (FrmSemAbatimentoFinanceiro == this) FrmSemAbatimentoFinanceiro = nullptr;
}

// The configured mask is trimmed first, so one made only of blanks also falls back to the default.
std::string TfrmSemAbatimentoFinanceiro::mascaraValor() const {
    const std::string m = plat::Trim(Parametros->Mascaravalor);
    return m.empty() ? std::string("#,##0.00") : m;
}

void TfrmSemAbatimentoFinanceiro::criarInstancia() {
    // Fields, model and grid helper are built once per dialog. The model is constructed over
    // cdsPedidos, so the fields have to be set before it.
    if (cdsPedidos.FieldCount() == 0) {
        using plat::FieldType;
        cdsPedidos.SetFields({{"Filial", FieldType::String, 2},
                              {"TipoPedido", FieldType::String, 2},
                              {"CodPedido", FieldType::String, 20},
                              {"Cliente", FieldType::String, 100},
                              {"TotalAberto", FieldType::Float},
                              {"ValorTroca", FieldType::Float}});
        modelo_ = std::make_unique<plat::qt::RowSetModel>(
            cdsPedidos, std::vector<plat::qt::GridColumn>{{"Filial", "Filial", 40},
                                                          {"TipoPedido", "Tipo", 40},
                                                          {"CodPedido", "Código Pedido", 100},
                                                          {"Cliente", "Cliente", 220},
                                                          {"TotalAberto", "Total Aberto", 90, "#,##0.00"},
                                                          {"ValorTroca", "Valor Troca", 90, "#,##0.00"}});
        dbgPedidos->setModel(modelo_.get());
        grade_ = std::make_unique<plat::qt::GridHelper>(*dbgPedidos, *modelo_, true);
    }
    // Reset on each call, so that a dialog used again starts without the rows, exchange id or
    // answer of the previous use.
    cdsPedidos.EmptyDataSet();
    IdTroca.clear();
    Resposta = {};
}

// An instance already registered in the global pointer is reused and taken over by the unique_ptr,
// so it too is destroyed on return.
TRespostaSemAbatimento TfrmSemAbatimentoFinanceiro::exibir(const std::vector<std::string>& linhas,
                                                           const std::string& idTroca) {
    // The dialog is the process's one while it exists and goes when exibir ends, also after an error.
    std::unique_ptr<TfrmSemAbatimentoFinanceiro> dialogo(
        FrmSemAbatimentoFinanceiro ? FrmSemAbatimentoFinanceiro : new TfrmSemAbatimentoFinanceiro);
    FrmSemAbatimentoFinanceiro = dialogo.get();
    TfrmSemAbatimentoFinanceiro& d = *dialogo;
    d.criarInstancia();
    d.IdTroca = idTroca;
    double soma = 0;
    for (const std::string& linha : linhas) {
        // Parsed outside the try block, so that the message for a malformed line reaches the
        // caller as it is, without the prefix added below.
        const gravacaotroca::TLinhaSemAbatimento l = gravacaotroca::LeLinhaSemAbatimento(linha);
        try {
            d.cdsPedidos.Append();
            d.cdsPedidos.FieldByName("CodPedido").AsString(l.CodPedido);
            d.cdsPedidos.FieldByName("Filial").AsString(l.Filial);
            d.cdsPedidos.FieldByName("Cliente").AsString(l.CodCliente + " - " + NomeCliente(l.CodCliente));
            d.cdsPedidos.FieldByName("TipoPedido").AsString(l.TipoPedido);
            d.cdsPedidos.FieldByName("ValorTroca").AsFloat(l.ValorTroca);
            d.cdsPedidos.FieldByName("TotalAberto").AsFloat(l.TotalAberto);
            d.cdsPedidos.Post();
            soma += l.ValorTroca;
        } catch (const std::exception& e) {
            // Drops the half-filled row before the error is passed on with its context.
            d.cdsPedidos.Cancel();
            throw plat::Exception(std::string("Erro ao preencher pedidos sem abatimento financeiro: ") + e.what());
        }
    }
    d.lblValorTroca->setText(plat::qt::ToQString(plat::FormatFloat("#,##0.00", soma)));
    // With a hook set there is no modal loop and the hint timer is not started; the hook calls the
    // handlers itself and the answer is read when it returns.
    if (Interacao()) {
        d.show();
        d.FormShow();
        Interacao()(d);
    } else {
        // The window is not visible yet, so the grid cannot hold the focus and the cash button
        // starts disabled. The FocusIn that comes once the dialog is active enables it through
        // eventFilter if the row allows it.
        d.FormShow();
        d.tmrHintDevCxa->start();
        d.exec();
    }
    d.tmrHintDevCxa->stop();
    // The answer is copied out before the dialog is destroyed at the end of this scope.
    return d.Resposta;
}

// Needs criarInstancia to have run, since the grid has no model before that. The row set cursor
// and the grid are both put on the first row, so the button states match the row shown.
void TfrmSemAbatimentoFinanceiro::FormShow() {
    if (!cdsPedidos.IsEmpty()) {
        cdsPedidos.First();
        dbgPedidos->setFocus();
        dbgPedidos->setCurrentIndex(dbgPedidos->model()->index(0, 0));
    }
    habilitarDevolucaoCaixa();
    habilitarCredito();
}

// Adds up only the rows still listed: with orders of 100 and 50, it gives 150 at first and 100
// once the 50 has been returned in cash.
double TfrmSemAbatimentoFinanceiro::somarValorTroca() { return cdsPedidos.Sum("ValorTroca"); }

void TfrmSemAbatimentoFinanceiro::habilitarCredito() { btnCredito->setEnabled(Parametros->Geracreditofinaltroca == 2); }

// The result is a snapshot. Nothing re-evaluates it when the grid loses the focus, which is what
// lets the user move from the grid to the enabled button and press it.
void TfrmSemAbatimentoFinanceiro::habilitarDevolucaoCaixa() {
    if (cdsPedidos.IsEmpty()) {
        btnDevCxa->setEnabled(false);
        return;
    }
    // Only an order with nothing left open qualifies: TotalAberto 0 enables the button, 35.50 does
    // not.
    btnDevCxa->setEnabled(dbgPedidos->hasFocus() && cdsPedidos.FieldByName("TotalAberto").AsFloat() <= 0);
}

void TfrmSemAbatimentoFinanceiro::mostraSoma() {
    lblValorTroca->setText(plat::qt::ToQString(plat::FormatFloat(mascaraValor(), somarValorTroca())));
}

// Repeats the parameter test of habilitarCredito, because the handler can also be called directly.
// A refusal at either prompt leaves the dialog open and Resposta unchanged.
void TfrmSemAbatimentoFinanceiro::btnCreditoClick() {
    if (Parametros->Geracreditofinaltroca != 2) return;
    if (!TMessageUtil::confirmacao("Deseja gerar crédito na troca?")) return;
    std::string usuario;
    if (!TFrmLancamentoDeTrocas::PedeLiberacao()(true, usuario)) return;
    Resposta.Escolha = 3;
    // Covers the remaining rows only; orders already returned in cash stay in Resposta.Devolucoes
    // beside the credit.
    Resposta.ValorCredito = somarValorTroca();
    done(QDialog::Accepted);
}

// Turns the current order into a cash return. Nothing is written here; the return is only added to
// Resposta, and the row is deleted so it cannot be returned twice or counted in a later credit.
void TfrmSemAbatimentoFinanceiro::btnDevCxaClick() {
    if (cdsPedidos.IsEmpty()) return;
    const std::string cliente = cdsPedidos.FieldByName("Cliente").AsString();
    TDevolucaoCaixa d;
    d.Filial = cdsPedidos.FieldByName("Filial").AsString();
    d.TipoPedido = cdsPedidos.FieldByName("TipoPedido").AsString();
    d.CodPedido = cdsPedidos.FieldByName("CodPedido").AsString();
    d.Valor = cdsPedidos.FieldByName("ValorTroca").AsFloat();
    d.ContaCaixa = Parametros->Abaterfinanceirocontacxdev;
    d.Historico = gravacaotroca::HistoricoDevolucaoCaixa(IdTroca, d.TipoPedido, d.CodPedido,
                                                         NomeCliente(plat::Trim(cliente.substr(0, 8))));
    Resposta.Devolucoes.push_back(d);
    TMessageUtil::informacao("Devolução gerada no valor R$ " + plat::FormatFloat(mascaraValor(), d.Valor) + ".");
    // Comes after the fields have been copied into d, since the current row is a different one
    // from here on.
    cdsPedidos.Delete();
    dbgPedidos->viewport()->update();
    mostraSoma();
    // Choice 2 is set only when the last order leaves the list; until then the dialog stays open
    // for the others.
    if (cdsPedidos.IsEmpty()) {
        Resposta.Escolha = 2;
        done(QDialog::Accepted);
    }
    // If the click moved the focus to the button, this disables it until the grid is focused
    // again, so the next return starts from a row chosen in the grid.
    habilitarDevolucaoCaixa();
}

// Applies to the orders still listed; cash returns already collected remain in Resposta.
void TfrmSemAbatimentoFinanceiro::btnNaoGerarClick() {
    Resposta.Escolha = 1;
    done(QDialog::Accepted);
}

void TfrmSemAbatimentoFinanceiro::btnCancelarClick() {
    Resposta.Escolha = 0;
    done(QDialog::Rejected);
}

// A disabled button gets no mouse events, so the pointer position is polled and compared with the
// button's rectangle in global coordinates. The hint goes away on the first tick after the pointer
// leaves or the button is enabled.
void TfrmSemAbatimentoFinanceiro::tmrHintDevCxaTimer() {
    const QRect area(btnDevCxa->mapToGlobal(QPoint(0, 0)), btnDevCxa->size());
    if (area.contains(PosicaoPonteiro()()) && !btnDevCxa->isEnabled()) {
        lblHint->setText(plat::qt::ToQString("Não permitido para vendas parcialmente liquidadas."));
        lblHint->show();
    } else {
        lblHint->hide();
    }
}

void TfrmSemAbatimentoFinanceiro::TimerHintTimer() { lblHint->hide(); }

void TfrmSemAbatimentoFinanceiro::keyPressEvent(QKeyEvent* e) {
    UltimaTecla = e->key();
    if (e->key() == Qt::Key_Escape) {
        // Esc keeps the choice a button set (0 unless one did).
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmSemAbatimentoFinanceiro::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dbgPedidos) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Returning true keeps Ctrl+Delete from reaching the grid, so rows leave the list only
            // through the cash return.
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
            // Tab leaves the grid for the next control instead of moving between cells.
            if (k->key() == Qt::Key_Tab) {
                focusNextChild();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusIn) {
            // The filter runs before the grid has handled the event, so the check is queued for
            // the next pass of the event loop, when the grid is done with it.
            QTimer::singleShot(0, this, [this] { habilitarDevolucaoCaixa(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}
