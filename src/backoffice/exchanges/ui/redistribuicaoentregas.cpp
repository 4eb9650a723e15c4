/*
 * Spreads the quantity of an exchange or a return over the deliveries still pending for each
 * order. Loading turns the caller's data into a grid of documents and a grid of delivery rows,
 * filtered to the document chosen. Quantities, typed or distributed automatically, stay marked as
 * edited until confirmed into a third row set, and OK turns those confirmed rows into delivery
 * items, checks them against a configured rule and moves them to the caller's collection. The
 * delivery headers involved are marked as in use from construction to destruction. Leaving by Exit
 * or Esc empties the collection instead.
 */
#include "backoffice/exchanges/ui/redistribuicaoentregas.h"

#include <cmath>
#include <map>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/listagenerica.h"
#include "core/messageutil.h"
#include "core/usorotina.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/qt/coresdelphi.h"
#include "platform/qt/gradeeditavel.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "pos-records/parameters/parafat.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "backoffice/exchanges/controleentregas.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Set by the constructor to the screen being shown and cleared when that same screen is destroyed.
TfrmRedistribuicaoEntregas* FrmRedistribuicaoEntregas = nullptr;

namespace {

// The description is only shown, so a failed query gives an empty text, as an unknown product
// does, and the row still loads.
std::string DescricaoProduto(const std::string& codigo) {
    try {
        plat::db::Query q(TConexao::get().getConexao());
        q.SetSQL("SELECT DESCRICAO FROM PRODUTO WHERE CODPROD = :CODPROD");
        q.ParamByName("CODPROD").AsString(codigo);
        q.Open();
        return q.Eof() ? std::string() : plat::Trim(q.FieldByName("DESCRICAO").AsString());
    } catch (const std::exception&) {
        return {};
    }
}

// Whether the product takes a fractional quantity.
bool ProdutoFracionado(const std::string& codigo) {
    // Unlike the description, this answer decides which quantities are accepted, so a failure is
    // passed on and stops the load instead of being taken for a "no".
    try {
        return lancamentotroca::ProdutoFracionado(TConexao::get().getConexao(), codigo, 1.1);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao verificar produto fracioando.\r") + e.what());
    }
}

// What may be typed as a quantity: digits, the comma and backspace (and Delete inside the cell);
// keys that type nothing, and Tab, Enter and Esc, keep their work.
bool TeclaDeQuantidade(const QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: return true;
    case Qt::Key_Delete: return !(k->modifiers() & Qt::ControlModifier);
    default: break;
    }
    // Arrows, function keys and lone modifiers carry no text and pass. Of the rest "7" and ","
    // pass, while "-", "." and "a" are refused, and so are Ctrl combinations that carry a control
    // character.
    const QString t = k->text();
    if (t.isEmpty()) return true;
    const QChar c = t.at(0);
    return t.size() == 1 && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('\b'));
}

// The keypad's Enter arrives with the keypad modifier, which is masked out here; with Shift, Ctrl
// or Alt the key does not count as an advance.
bool TeclaAvanca(const QKeyEvent* k) {
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           !(k->modifiers() & ~Qt::KeypadModifier);
}

// The exchanged quantity's cell: digits and the comma only, pasted or typed. However it is left
// (Tab or Enter, which go on to the next row, Shift+Tab, a click elsewhere) it is closed before its
// text is taken, since taking a quantity rewrites the rows the grid shows.
class DelegadoQuantidade : public QStyledItemDelegate {
public:
    using Posta = std::function<void(const QString& texto, bool avanca)>;
    // `posta` receives the text of a closed cell and whether to go on to the next row.
    DelegadoQuantidade(Posta posta, QObject* parent) : QStyledItemDelegate(parent), posta_(std::move(posta)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        // The validator covers text that arrives without a digit key, such as a paste from the
        // context menu. It belongs to the editor and is freed with it.
        QWidget* w = QStyledItemDelegate::createEditor(parent, opcao, indice);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]*")), e));
        return w;
    }

protected:
    // The view installs the delegate as a filter on each cell editor, so the keys are seen here
    // before the line edit gets them. Tab, Enter and Shift+Tab are consumed, which keeps the base
    // class from committing the text a second time.
    bool eventFilter(QObject* objeto, QEvent* e) override {
        auto* editor = qobject_cast<QLineEdit*>(objeto);
        if (!editor) return QStyledItemDelegate::eventFilter(objeto, e);
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (TeclaAvanca(k) || k->key() == Qt::Key_Backtab) {
                fecha(editor, k->key() != Qt::Key_Backtab);
                return true;
            }
            if (!TeclaDeQuantidade(k)) return true;
        } else if (e->type() == QEvent::FocusOut && QApplication::focusWidget() != editor) {
            // Losing the focus keeps what was typed but does not advance, since the clerk has
            // already chosen where to go. The event then continues so that the line edit can
            // finish its own handling.
            fecha(editor, false);
            return false;
        }
        // Esc ends up here, and the base class closes the editor without posting: the earlier
        // quantity stays.
        return QStyledItemDelegate::eventFilter(objeto, e);
    }

private:
    void fecha(QLineEdit* editor, bool avanca) {
        // The text is copied first because closing the editor gives it up for deletion.
        const QString texto = editor->text();
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        posta_(texto, avanca);
    }
    Posta posta_;
};

std::string TextoAjudaDistribuicao(bool devolucao) {
    const std::string q = devolucao ? "devolvida" : "trocada";
    return "Redistribuição de " + std::string(devolucao ? "devoluções" : "trocas") + " na entrega:\r\r" +
           "- Cima p/ Baixo: O sistema irá distribuir a quantidade " + q +
           " de cima para baixo de acordo com o saldo a entregar;\r\r" + "- Baixo p/ Cima: O sistema irá distribuir a quantidade " +
           q + " de baixo para cima de acordo com o saldo a entregar.";
}

// What happens when less than the exchanged quantity is placed: 0 accepts it in silence, 1 warns
// and accepts, 2 refuses, 3 asks for a password. Missing parameters count as 0.
int Regra() {
    TParamentrega* p = TParametrosBO::get().getParamentrega();
    return p ? p->Regraqtdinformadamenortrocada : 0;
}

} // namespace

TfrmRedistribuicaoEntregas::TExecuta& TfrmRedistribuicaoEntregas::Executa() {
    static TExecuta f = [](int tipo, const std::string& modo, const std::string& idTroca, TColEntregaiRef& entregas,
                           TColDadosTrocaControleEntrega& dados, bool modoTroca) {
        // The constructor wants to know whether this is a return, the opposite of `modoTroca`. The
        // screen lives only for this call, so the headers it marked are released when the call
        // returns.
        TfrmRedistribuicaoEntregas tela(tipo, modo, idTroca, entregas, dados, !modoTroca);
        return tela.exec() == QDialog::Accepted;
    };
    return f;
}

TfrmRedistribuicaoEntregas::TMostraDiferencas& TfrmRedistribuicaoEntregas::MostraDiferencas() {
    // Shows the differences gathered by validaRedistribuicao in a plain read-only table. The
    // window is local and owns its table and buttons, so closing it frees them.
    static TMostraDiferencas f = [](const std::string& titulo, const std::vector<TLinhaListaGenerica>& linhas) {
        QDialog janela;
        janela.setWindowTitle(ToQString(titulo));
        janela.resize(760, 320);
        auto* grade = new QTableWidget(static_cast<int>(linhas.size()), 4, &janela);
        grade->setHorizontalHeaderLabels(
            {ToQString("Produto"), ToQString("Descrição"), ToQString("Pedido"), ToQString("Mensagem")});
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->horizontalHeader()->setStretchLastSection(true);
        for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
            const TLinhaListaGenerica& l = linhas[static_cast<std::size_t>(i)];
            // The generic row's fields are borrowed here: Tipo carries the product's description
            // and Detalhe1 the order.
            grade->setItem(i, 0, new QTableWidgetItem(ToQString(l.Codigo)));
            grade->setItem(i, 1, new QTableWidgetItem(ToQString(l.Tipo)));
            grade->setItem(i, 2, new QTableWidgetItem(ToQString(l.Detalhe1)));
            grade->setItem(i, 3, new QTableWidgetItem(ToQString(l.Mensagem)));
        }
        grade->resizeColumnsToContents();
        auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, &janela);
        QObject::connect(botoes, &QDialogButtonBox::accepted, &janela, &QDialog::accept);
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(grade);
        layout->addWidget(botoes);
        janela.exec();
    };
    return f;
}

void LiberaRedistribuicaoEntregas() {
    // The screen is shown modally and freed by whoever opened it: nothing stays between saves.
    FrmRedistribuicaoEntregas = nullptr;
}

// Builds the screen, loads it and marks the deliveries as in use. The first parameter has no name
// because nothing here reads it. The mode must be known from the start: "C" decides which column
// is typed into, whether editors exist and which buttons show.
TfrmRedistribuicaoEntregas::TfrmRedistribuicaoEntregas(int, const std::string& modo, const std::string& idTroca,
                                                       TColEntregaiRef& entregas, TColDadosTrocaControleEntrega& dados,
                                                       bool devolucao, QWidget* parent)
    : QDialog(parent), Modo(modo), IdTroca(idTroca), entregas_(entregas), dados_(dados), devolucao_(devolucao) {
    FrmRedistribuicaoEntregas = this;
    setWindowTitle(ToQString(devolucao ? "Redistribuição de Devoluções na Entrega" : "Redistribuição de Trocas na Entrega"));
    auto* raiz = new QVBoxLayout(this);
    lblTroca = new QLabel(ToQString(devolucao ? "Número Pedido Devolução:" : "Número Troca:"), this);
    lblTroca->setObjectName("lblTroca");
    // A return shows only the last eight characters of a longer id: "015500001234" is shown as
    // "00001234". An exchange's id is shown whole.
    lblIdTroca = new QLabel(ToQString(devolucao && idTroca.size() > 8 ? idTroca.substr(idTroca.size() - 8) : idTroca), this);
    lblIdTroca->setObjectName("lblIdTroca");
    for (QLabel* l : {lblTroca, lblIdTroca}) l->setVisible(idTroca != "XXXXXXXXX");
    auto* numero = new QHBoxLayout;
    numero->setSpacing(15);
    numero->addWidget(lblTroca);
    numero->addWidget(lblIdTroca);
    numero->addStretch();
    grdPedidos = new QTableView(this);
    grdPedidos->setObjectName("grdPedidos");
    grdItens = new QTableView(this);
    grdItens->setObjectName("grdItens");
    const std::string t = devolucao ? "devolução" : "troca";
    lblInfoItens = new QLabel(ToQString("Clique para visualizar a quantidade informada na " + t + " para cada item"), this);
    lblInfoItens->setObjectName("lblInfoItens");
    // The product of the row the clerk is on, with the quantity the exchange informed for it.
    pnlProduto = new QWidget(this);
    pnlProduto->setObjectName("pnlProduto");
    auto* produto = new QGridLayout(pnlProduto);
    produto->setContentsMargins(0, 0, 0, 0);
    lblProduto = new QLabel(ToQString("Produto:"), pnlProduto);
    lblProduto->setObjectName("lblProduto");
    lblDescProduto = new QLabel(pnlProduto);
    lblDescProduto->setObjectName("lblDescProduto");
    lblQtdeInformada = new QLabel(ToQString("Quantidade informada na " + t + ":"), pnlProduto);
    lblQtdeInformada->setObjectName("lblQtdeInformada");
    lblQtdeTroca = new QLabel(pnlProduto);
    lblQtdeTroca->setObjectName("lblQtdeTroca");
    for (QLabel* valor : {lblDescProduto, lblQtdeTroca}) {
        QFont negrito = valor->font();
        negrito.setBold(true);
        valor->setFont(negrito);
    }
    produto->addWidget(lblProduto, 0, 0);
    produto->addWidget(lblDescProduto, 0, 1);
    produto->addWidget(lblQtdeInformada, 1, 0);
    produto->addWidget(lblQtdeTroca, 1, 1);
    produto->setColumnStretch(1, 1);
    // Its room is kept while it is hidden: showing it never moves the grids above from under the
    // clerk's mouse.
    QSizePolicy reserva = pnlProduto->sizePolicy();
    reserva.setRetainSizeWhenHidden(true);
    pnlProduto->setSizePolicy(reserva);
    pnlProduto->hide();
    auto* botoes = new QHBoxLayout;
    btnCimaBaixo = new QPushButton(ToQString("C&ima p/ Baixo"), this);
    btnBaixoCima = new QPushButton(ToQString("&Baixo p/ Cima"), this);
    btnConfirmar = new QPushButton(ToQString("&Confirmar"), this);
    btnCancelar = new QPushButton(ToQString("C&ancelar"), this);
    btnOK = new QPushButton(ToQString("&OK"), this);
    btnSair = new QPushButton(ToQString("&Sair"), this);
    // The automatic distribution, under the screen's own title, with its help.
    gbDistribuicao = new QGroupBox(windowTitle(), this);
    gbDistribuicao->setObjectName("gbDistribuicao");
    auto* distribuicao = new QHBoxLayout(gbDistribuicao);
    btnInfoGeral = new QPushButton("?", gbDistribuicao);
    btnInfoGeral->setObjectName("btnInfoGeral");
    for (QPushButton* b : {btnCimaBaixo, btnBaixoCima, btnInfoGeral}) distribuicao->addWidget(b);
    botoes->addWidget(gbDistribuicao);
    // Auto-default is off so that Enter, which moves between quantities, does not press a button.
    // The three buttons of the group box already have their layout; adding them to this one would
    // take them out of the box.
    for (QPushButton* b : {btnCimaBaixo, btnBaixoCima, btnInfoGeral, btnConfirmar, btnCancelar, btnOK, btnSair}) {
        b->setAutoDefault(false);
        if (b->parentWidget() != gbDistribuicao) botoes->addWidget(b);
    }
    raiz->addLayout(numero);
    raiz->addWidget(grdPedidos);
    raiz->addWidget(grdItens);
    raiz->addWidget(lblInfoItens);
    raiz->addWidget(pnlProduto);
    raiz->addLayout(botoes);
    connect(btnCimaBaixo, &QPushButton::clicked, this, [this] { distribui(true); });
    connect(btnBaixoCima, &QPushButton::clicked, this, [this] { distribui(false); });
    connect(btnInfoGeral, &QPushButton::clicked, this, [this] { TMessageUtil::informacao(TextoAjudaDistribuicao(devolucao_)); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        cancelaEdicao();
        habilitaEdicao();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });

    using plat::FieldType;
    // One row for each document that has something to redistribute; the three fields together
    // identify it.
    cdsPedidos.SetFields({{"CodEmpresa", FieldType::String, 2},
                          {"TipoPedido", FieldType::String, 2},
                          {"CodPedido", FieldType::String, 8}});
    // One row for each delivery item of every document loaded, with the filter showing one
    // document at a time. SaldoEntrega is the most that Quantidade may reach, QtdTroca is the
    // total to place for the product, and Editado marks rows not yet confirmed.
    cdsItens.SetFields({{"CodProd", FieldType::String, 8},         {"Descricao", FieldType::String, 50},
                        {"Codlote", FieldType::String, 20},        {"TipoEntrega", FieldType::String, 2},
                        {"DataEntrega", FieldType::DateTime},      {"StatusEntrega", FieldType::String, 35},
                        {"SaldoEntrega", FieldType::Float},        {"Quantidade", FieldType::Float},
                        {"Fracionado", FieldType::Boolean},        {"CodStatus", FieldType::String, 2},
                        {"IdEntregaI", FieldType::Integer},        {"IDEntregaC", FieldType::Integer},
                        {"CodEmpresa", FieldType::String, 2},      {"CodPedido", FieldType::String, 8},
                        {"TipoPedido", FieldType::String, 2},      {"QtdTroca", FieldType::Float},
                        {"IDTroca", FieldType::Integer},           {"Editado", FieldType::Boolean}});
    // The confirmed quantities, across documents. Rows enter through btnConfirmarClick and are
    // what montaItensEntrega builds from.
    cdsItensEntregas.SetFields({{"CodEmpresa", FieldType::String, 2},  {"TipoPedido", FieldType::String, 2},
                                {"CodPedido", FieldType::String, 8},   {"CodProd", FieldType::String, 8},
                                {"SaldoEntrega", FieldType::Float},    {"Quantidade", FieldType::Float},
                                {"CodStatus", FieldType::String, 2},   {"IDEntregaI", FieldType::Integer},
                                {"IDEntregaC", FieldType::Integer},    {"QtdTroca", FieldType::Float},
                                {"IDTroca", FieldType::Integer},       {"TipoentregaOriginal", FieldType::String, 2}});
    mPedidos_ = std::make_unique<plat::qt::RowSetModel>(
        cdsPedidos, std::vector<plat::qt::GridColumn>{{"CodEmpresa", "Filial", 40}, {"TipoPedido", "Tipo", 40},
                                                      {"CodPedido", "Cod.Pedido", 90}});
    grdPedidos->setModel(mPedidos_.get());
    gPedidos_ = std::make_unique<plat::qt::GridHelper>(*grdPedidos, *mPedidos_);
    // Only the exchanged quantity is typed into; every row shows its status colour.
    auto itens = std::make_unique<plat::qt::RowSetModelEditavel>(
        cdsItens, std::vector<plat::qt::GridColumn>{
                      {"CodProd", "Produto", 60},
                      {"Descricao", "Descrição", 200},
                      {"Codlote", "Lote", 80, "", {}, true},
                      {"TipoEntrega", "Tipo", 35},
                      {"DataEntrega", "Data Entrega", 80, "dd/mm/yyyy"},
                      {"StatusEntrega", "Status", 180},
                      {"SaldoEntrega", "Saldo a Entregar", 90, "#,##0.00"},
                      {"Quantidade", devolucao ? "Quantidade Devolvida" : "Quantidade Trocada", 90, "#,##0.00"}},
        std::set<int>{7}, [this](int linha, int, const std::string& texto) {
            // Takes the text written to a cell. Text that is not a number is ignored and the old
            // quantity stays. Grid rows count from 0 and records from 1, so row 0 becomes record
            // 1, and that record must be current before the quantity is taken.
            double valor = 0;
            if (!plat::TryStrToFloat(plat::Trim(texto), valor) || linha < 0 || linha >= cdsItens.RecordCount()) return;
            cdsItens.SetRecNo(linha + 1);
            mostraDadosProduto();
            informaQuantidade(valor);
        });
    // A status's colour is read once: cells are painted far more often than statuses change.
    itens->cellHook = [this, cores = std::map<std::string, QVariant>()](int linha, int, int papel) mutable -> QVariant {
        if (papel == Qt::ForegroundRole) return QColor(Qt::black);
        if (papel != Qt::BackgroundRole) return {};
        const std::string status = cdsItens.TextAt(linha, cdsItens.FieldIndex("CodStatus"));
        auto c = cores.find(status);
        if (c == cores.end()) {
            const auto cor = plat::qt::CorDelphi(TControleEntregasController::getCorStatus(status));
            c = cores.emplace(status, cor ? QVariant(*cor) : QVariant()).first;
        }
        return c->second;
    };
    // A second, non-owning pointer to the model that mItens_ owns, kept because SetEditavel is
    // called on the editable type. It has to be taken before the move below.
    mItensEditavel_ = itens.get();
    mItens_ = std::move(itens);
    grdItens->setModel(mItens_.get());
    gItens_ = std::make_unique<plat::qt::GridHelper>(*grdItens, *mItens_);
    if (Modo != "C") {
        // The quantity is typed into its cell; the cell's editor takes only what the grid takes.
        grdItens->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::DoubleClicked);
        // The text goes in through the model, which leads to the writer given to it above and so
        // to validation. The row is read from the grid's current index after the editor has
        // closed, and only then does the selection advance.
        grdItens->setItemDelegateForColumn(7, new DelegadoQuantidade(
                                                  [this](const QString& texto, bool avanca) {
                                                      const QModelIndex atual = grdItens->currentIndex();
                                                      if (atual.isValid())
                                                          mItens_->setData(mItens_->index(atual.row(), 7), texto);
                                                      if (avanca) proximoItem();
                                                  },
                                                  grdItens));
    }
    // Whatever column is entered, the quantity's is the one taken.
    connect(grdItens->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& atual) {
        // Setting the index raises this same signal again; the column test ends that second round.
        if (atual.isValid() && atual.column() != colunaQuantidade())
            grdItens->setCurrentIndex(mItens_->index(atual.row(), colunaQuantidade()));
    });
    connect(grdPedidos, &QTableView::clicked, this, [this] { grdPedidosMudou(); });
    connect(grdItens, &QTableView::clicked, this, [this] { mostraDadosProduto(); });
    grdPedidos->installEventFilter(this);
    grdItens->installEventFilter(this);

    // Every column of the items on view at its first size, the quantity typed into last of them
    // (the batch column, when a row has one, widens it).
    resize(980, 520);
    // Loading comes after the models and the resize, because a row with a batch shows a hidden
    // column and widens the window from its present width. Marking comes after loading, since it
    // goes through the rows loaded.
    carregaDados();
    marcaEntregasEmUso(true);
    cdsPedidos.First();
    filtraItens();
    if (Modo == "C") {
        // Only now, as the load itself appends rows.
        cdsItens.SetReadOnly(true);
        mItensEditavel_->SetEditavel(false);
        for (QPushButton* b : {btnConfirmar, btnCancelar}) b->hide();
        gbDistribuicao->hide();
        // Nothing is taken in a consultation: the balance is all there is to see.
        grdItens->setColumnHidden(7, true);
        // Column 6 is the balance; with the typed column hidden it is the only quantity left, and
        // its caption says so.
        mItens_->SetCaption(6, "Quantidade");
    }
    habilitaEdicao();
}

TfrmRedistribuicaoEntregas::~TfrmRedistribuicaoEntregas() {
    try {
        marcaEntregasEmUso(false);
    } catch (const std::exception&) {
        // Closing must not fail because a header could not be unmarked.
    }
    // Cleared only while it still points here, so that a screen built later keeps its own pointer.
    if (FrmRedistribuicaoEntregas == this) FrmRedistribuicaoEntregas = nullptr;
}

// Turns each entry of the caller's data into one document row and one item row for each of its
// deliveries. The batch is filled, and its column shown, only when the parameters turn batch
// control on.
void TfrmRedistribuicaoEntregas::carregaDados() {
    cdsPedidos.EmptyDataSet();
    cdsItens.EmptyDataSet();
    TParafat* parafat = TParametrosBO::get().getParafat();
    const bool lotes = parafat && plat::Trim(parafat->Controlelote) == "S";
    for (const auto& d : dados_) {
        // Rule 2 refuses to finish until the whole quantity is placed, so in an inclusion an entry
        // that cannot fit is left out: 5 exchanged against 3 to deliver could not be completed.
        if (Modo == "I" && Regra() == 2 && d->QtdTroca > d->getQuantidadeEntrega()) continue;
        // Several products of one order give a single row in the orders grid.
        if (!cdsPedidos.Locate("CodEmpresa;TipoPedido;CodPedido",
                               {plat::Variant(d->CodEmpresa), plat::Variant(d->TipoPedido), plat::Variant(d->CodPedido)})) {
            cdsPedidos.Append();
            cdsPedidos.FieldByName("CodEmpresa").AsString(d->CodEmpresa);
            cdsPedidos.FieldByName("TipoPedido").AsString(d->TipoPedido);
            cdsPedidos.FieldByName("CodPedido").AsString(d->CodPedido);
            cdsPedidos.Post();
        }
        // An automatic entry keeps its document in the orders grid but, in an inclusion, offers no
        // rows to type into.
        if (d->Automatico && Modo == "I") continue;
        for (TEntregai* e : d->Entregas) {
            cdsItens.Append();
            auto f = [&](const char* n) { return cdsItens.FieldByName(n); };
            f("CodProd").AsString(e->Codprod);
            f("Descricao").AsString(DescricaoProduto(e->Codprod));
            f("Fracionado").AsBoolean(ProdutoFracionado(e->Codprod));
            f("TipoEntrega").AsString(e->Tipoentrega);
            f("DataEntrega").AsDateTime(e->Datapentrega);
            f("CodStatus").AsString(e->Status);
            f("StatusEntrega").AsString(TControleEntregasController::getDescricaoStatus(e->Status));
            // The balance adds back what was already exchanged: 3 pending with 2 exchanged gives
            // 5. A zero or negative exchanged quantity adds nothing.
            f("SaldoEntrega").AsFloat(e->Quantidade + (e->QuantidadeTrocada > 0 ? e->QuantidadeTrocada : 0));
            // Starts at zero for a return and for an entry that is not automatic; only an
            // automatic exchange starts with the delivery's whole quantity.
            f("Quantidade").AsFloat(!d->Automatico && !devolucao_ ? 0 : (devolucao_ ? 0 : e->Quantidade));
            f("IdEntregaI").AsInteger(e->Identregai);
            f("IDEntregaC").AsInteger(d->IdEntregaC);
            f("CodEmpresa").AsString(e->Codempresa);
            // Order and type come from the entry, as in the orders grid, because the filter
            // compares the two.
            f("CodPedido").AsString(d->CodPedido);
            f("TipoPedido").AsString(d->TipoPedido);
            f("QtdTroca").AsFloat(d->QtdTroca);
            f("Editado").AsBoolean(false);
            if (lotes) {
                // The delivery's own batch is preferred; a blank one is looked up by the item's
                // id.
                const std::string lote = !plat::Trim(e->Codlote).empty()
                                             ? e->Codlote
                                             : TControleEntregasController::consultaLoteEntrega(e->Identregai);
                f("Codlote").AsString(lote);
                // Runs once, for the first row that has a batch: the column appears and the window
                // grows by its width, but not beyond the width available on the screen.
                if (!plat::Trim(lote).empty() && grdItens->isColumnHidden(2)) {
                    grdItens->setColumnHidden(2, false);
                    int largura = width() + grdItens->columnWidth(2);
                    if (const QScreen* tela = screen()) largura = std::min(largura, tela->availableGeometry().width());
                    resize(largura, height());
                }
            }
            cdsItens.Post();
        }
    }
}

// Compares the current item with the document kept by filtraItens, not with the current row of
// cdsPedidos, which may already have moved while the clerk is asked about discarding. Upper and
// lower case count as equal.
bool TfrmRedistribuicaoEntregas::doDocumento() {
    auto igual = [this](const char* campo, const std::string& valor) {
        return plat::AnsiUpperCase(cdsItens.FieldByName(campo).AsString()) == plat::AnsiUpperCase(valor);
    };
    return igual("CodEmpresa", docEmpresa_) && igual("TipoPedido", docTipo_) && igual("CodPedido", docPedido_);
}

// In a consultation the typed column is hidden, so the selection rests on the balance.
int TfrmRedistribuicaoEntregas::colunaQuantidade() const { return Modo == "C" ? 6 : 7; }

std::string TfrmRedistribuicaoEntregas::perguntaDescarte() const {
    return "Existe item em edição para o pedido " + docTipo_ + "-" + docPedido_ + ".\rDeseja descartar as alterações?";
}

// Reacts to a click or an arrow in the orders grid. Landing again on the document in view does
// nothing, so its edition and the product panel are left alone.
void TfrmRedistribuicaoEntregas::grdPedidosMudou() {
    if (cdsPedidos.IsEmpty()) return;
    if (cdsPedidos.FieldByName("CodEmpresa").AsString() == docEmpresa_ &&
        cdsPedidos.FieldByName("TipoPedido").AsString() == docTipo_ &&
        cdsPedidos.FieldByName("CodPedido").AsString() == docPedido_)
        return;
    if (emEdicao()) {
        if (!TMessageUtil::confirmacaoPadraoNao(perguntaDescarte())) {
            // The rows in edition and the document chosen stay together, so that "&Confirmar"
            // confirms what is on view.
            cdsPedidos.Locate("CodEmpresa;TipoPedido;CodPedido",
                              {plat::Variant(docEmpresa_), plat::Variant(docTipo_), plat::Variant(docPedido_)});
            return;
        }
        // Must run while the filter still shows the document being left: it zeroes the rows on
        // view, which after filtraItens would be those of the new one.
        cancelaEdicao();
        habilitaEdicao();
    }
    filtraItens();
}

// Makes the current order the document in view. Its key is copied to the members before the filter
// is set, since the filter reads them for each row; with no order at all, no item passes.
void TfrmRedistribuicaoEntregas::filtraItens() {
    docEmpresa_ = cdsPedidos.IsEmpty() ? std::string() : cdsPedidos.FieldByName("CodEmpresa").AsString();
    docTipo_ = cdsPedidos.IsEmpty() ? std::string() : cdsPedidos.FieldByName("TipoPedido").AsString();
    docPedido_ = cdsPedidos.IsEmpty() ? std::string() : cdsPedidos.FieldByName("CodPedido").AsString();
    cdsItens.SetFilter([this](plat::RowSet&) { return !cdsPedidos.IsEmpty() && doDocumento(); });
    cdsItens.SetFiltered(true);
    cdsItens.First();
    // The product shown belonged to the document left.
    pnlProduto->hide();
}

void TfrmRedistribuicaoEntregas::mostraDadosProduto() {
    // Without a current row the panel keeps what it had, as there is no product to describe.
    if (cdsItens.IsEmpty() || cdsItens.RecNo() < 1) return;
    lblDescProduto->setText(ToQString(cdsItens.FieldByName("CodProd").AsString() + " - " +
                                      cdsItens.FieldByName("Descricao").AsString()));
    lblQtdeTroca->setText(ToQString(plat::FormatFloat("#,##0.00", cdsItens.FieldByName("QtdTroca").AsFloat())));
    pnlProduto->show();
}

// Rows outside the grid are ignored, so asking for row 0 of an empty document is harmless and
// leaves the focus where it was.
void TfrmRedistribuicaoEntregas::focaQuantidade(int linha) {
    if (linha < 0 || linha >= mItens_->rowCount()) return;
    grdItens->setFocus();
    grdItens->setCurrentIndex(mItens_->index(linha, colunaQuantidade()));
}

void TfrmRedistribuicaoEntregas::proximoItem() {
    const int linha = grdItens->currentIndex().isValid() ? grdItens->currentIndex().row() : 0;
    // With three rows, row 1 goes on to row 2; from row 2 the focus leaves the grid for Confirm
    // when there is something to confirm, and otherwise for OK.
    if (linha + 1 < mItens_->rowCount()) {
        focaQuantidade(linha + 1);
        mostraDadosProduto();
        return;
    }
    mostraDadosProduto();
    if (btnConfirmar->isVisible() && btnConfirmar->isEnabled()) btnConfirmar->setFocus();
    else btnOK->setFocus();
}

// Handles the keys of both grids while no cell is being typed into; the cell's own keys belong to
// its delegate. Plain Tab or Enter goes to the next quantity from the items, or to the first
// quantity from the orders.
bool TfrmRedistribuicaoEntregas::eventFilter(QObject* obj, QEvent* e) {
    // Leaving the grid, not for the cell typed into.
    if (obj == grdItens && e->type() == QEvent::FocusOut && !grdItens->isAncestorOf(QApplication::focusWidget()))
        habilitaEdicao();
    if ((obj == grdItens || obj == grdPedidos) && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::KeyPress) {
            // Rows are neither deleted here nor typed into but for the quantity's digits (Delete
            // works inside the cell being typed into, not on the grid).
            if (k->key() == Qt::Key_Delete && (obj == grdItens || (k->modifiers() & Qt::ControlModifier))) return true;
            if (obj == grdItens && !TeclaDeQuantidade(k)) return true;
        }
        const bool avanca = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool seta = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
        if (e->type() == QEvent::KeyPress && avanca && k->modifiers() == Qt::NoModifier) {
            if (obj == grdItens) {
                proximoItem();
            } else {
                focaQuantidade(0);
                mostraDadosProduto();
            }
            return true;
        }
        // The row the arrow went to, once it got there.
        if (e->type() == QEvent::KeyRelease && !k->isAutoRepeat()) {
            if (obj == grdItens && (seta || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) mostraDadosProduto();
            else if (obj == grdPedidos && seta) grdPedidosMudou();
        }
    }
    return QDialog::eventFilter(obj, e);
}

bool TfrmRedistribuicaoEntregas::emEdicao() {
    // Read in place: moving the rows would move the grid, and close a cell being typed into.
    const int editado = cdsItens.FieldIndex("Editado");
    for (int i = 0; i < cdsItens.RecordCount(); ++i)
        if (cdsItens.ValueAt(i, editado).AsBoolean()) return true;
    return false;
}

void TfrmRedistribuicaoEntregas::habilitaEdicao() {
    // Confirm and Cancel follow the edited marks alone, so whatever sets or clears a mark has to
    // end by calling this.
    const bool e = emEdicao();
    btnConfirmar->setEnabled(e);
    btnCancelar->setEnabled(e);
}

// Spreads each product's exchanged quantity over the rows of the document in view, filling each
// row up to its balance before going on. With 5 to place and balances 3 and 4, going down gives 3
// and 2; going up gives 4 to the last row and 1 to the first.
void TfrmRedistribuicaoEntregas::distribui(bool deCima) {
    const int n = cdsItens.RecordCount();
    // Starts from zero so that quantities typed earlier do not add to the ones placed now.
    for (cdsItens.First(); !cdsItens.Eof(); cdsItens.Next()) {
        cdsItens.Edit();
        cdsItens.FieldByName("Quantidade").AsFloat(0);
        cdsItens.Post();
    }
    std::string anterior;
    double resto = 0;
    for (int k = 0; k < n; ++k) {
        cdsItens.SetRecNo(deCima ? k + 1 : n - k);
        const std::string produto = cdsItens.FieldByName("CodProd").AsString();
        // The remainder restarts whenever the product changes from one row to the next, so rows of
        // one product must be adjacent; split apart, each group would receive the full quantity.
        if (produto != anterior) resto = cdsItens.FieldByName("QtdTroca").AsFloat();
        anterior = produto;
        // The tolerance keeps a rounding residue from marking one more row. Nothing is said when
        // the balances run out: with 5 to place and a single balance of 3, the 2 left over only
        // come up when OK checks the totals.
        if (resto <= 0.001) continue;
        const double saldo = cdsItens.FieldByName("SaldoEntrega").AsFloat();
        cdsItens.Edit();
        cdsItens.FieldByName("Editado").AsBoolean(true);
        // Gives the remainder when the balance exceeds it, and the whole balance otherwise.
        cdsItens.FieldByName("Quantidade").AsFloat(saldo - resto > 0.001 ? resto : saldo);
        cdsItens.Post();
        resto -= saldo;
    }
    habilitaEdicao();
    cdsItens.First();
}

// Checks the current row against three limits, of which the first one broken gives the message:
// whole units, the row's balance, and the product's exchanged total. A refused row goes back to
// zero, so callers only need to stop on false.
bool TfrmRedistribuicaoEntregas::validaQuantidade() {
    const std::string q = devolucao_ ? "devolvida" : "trocada";
    const double quantidade = cdsItens.FieldByName("Quantidade").AsFloat();
    std::string recusa;
    // A quantity of 1.5 leaves 0.5 above its whole part and is refused for a product sold in
    // units; the tiny margin absorbs floating-point noise.
    if (!cdsItens.FieldByName("Fracionado").AsBoolean() && std::fabs(quantidade - std::floor(quantidade)) > 1e-9)
        recusa = "O item não pode ser fracionado.";
    else if (quantidade - cdsItens.FieldByName("SaldoEntrega").AsFloat() > 0.0001)
        recusa = "Quantidade " + q + " informada é maior que o saldo a entregar.";
    else {
        const std::string produto = cdsItens.FieldByName("CodProd").AsString();
        const double troca = cdsItens.FieldByName("QtdTroca").AsFloat();
        // The rows are summed by index so that the current record, which is the one being checked,
        // does not move.
        const int codProd = cdsItens.FieldIndex("CodProd");
        const int qtd = cdsItens.FieldIndex("Quantidade");
        double soma = 0;
        for (int i = 0; i < cdsItens.RecordCount(); ++i)
            if (cdsItens.TextAt(i, codProd) == produto) soma += cdsItens.ValueAt(i, qtd).AsDouble();
        // With 5 exchanged, 3 in one row and 4 in another make 7, which is 2 too many, and the row
        // being checked is the one that loses its quantity.
        if (soma > 0 && soma - troca > 0.0001) recusa = "Quantidade " + q + " informada é maior que o saldo informado na troca.";
    }
    if (recusa.empty()) return true;
    // The message is left out while the window is not the active one; the quantity is zeroed all
    // the same.
    if (isActiveWindow()) TMessageUtil::alerta(recusa);
    cdsItens.Edit();
    cdsItens.FieldByName("Quantidade").AsFloat(0);
    cdsItens.Post();
    grdItens->setFocus();
    return false;
}

void TfrmRedistribuicaoEntregas::informaQuantidade(double valor) {
    if (cdsItens.IsEmpty() || Modo == "C") return;
    // Posted before it is checked because validaQuantidade reads the row itself and includes it in
    // the product's sum.
    cdsItens.Edit();
    cdsItens.FieldByName("Quantidade").AsFloat(valor);
    cdsItens.Post();
    if (validaQuantidade()) {
        // Only an accepted quantity marks the row. Zero is accepted and marks it too, which is how
        // a row can be confirmed with nothing placed on it.
        cdsItens.Edit();
        cdsItens.FieldByName("Editado").AsBoolean(true);
        cdsItens.Post();
    }
    habilitaEdicao();
}

// Drops the confirmed rows of the document in view and keeps those of the others. The loop counts
// on Delete making the following row current, so it moves on by itself only when nothing was
// deleted.
void TfrmRedistribuicaoEntregas::removeConfirmadosPedido() {
    const std::string& e = docEmpresa_;
    const std::string& t = docTipo_;
    const std::string& p = docPedido_;
    for (cdsItensEntregas.First(); !cdsItensEntregas.Eof();) {
        if (cdsItensEntregas.FieldByName("CodEmpresa").AsString() == e &&
            cdsItensEntregas.FieldByName("TipoPedido").AsString() == t &&
            cdsItensEntregas.FieldByName("CodPedido").AsString() == p)
            cdsItensEntregas.Delete();
        else
            cdsItensEntregas.Next();
    }
}

// Moves the edited rows of the document in view into cdsItensEntregas and clears their marks.
void TfrmRedistribuicaoEntregas::btnConfirmarClick() {
    if (cdsItensEntregas.IsEmpty() && !emEdicao()) {
        TMessageUtil::alerta("Não existe item em edição para este pedido.");
        return;
    }
    removeConfirmadosPedido();
    const int atual = cdsItens.RecNo();
    for (cdsItens.First(); !cdsItens.Eof(); cdsItens.Next()) {
        // Checked again because other rows of the same product may have changed since. A row
        // refused here keeps its mark, and Confirm therefore stays enabled.
        if (!cdsItens.FieldByName("Editado").AsBoolean() || !validaQuantidade()) continue;
        // A zero quantity is not stored, but its mark is still cleared below, as the clerk has
        // confirmed it.
        if (cdsItens.FieldByName("Quantidade").AsFloat() > 0) {
            cdsItensEntregas.Append();
            auto f = [&](const char* n) { return cdsItensEntregas.FieldByName(n); };
            auto s = [&](const char* n) { return cdsItens.FieldByName(n); };
            for (const char* n : {"CodEmpresa", "TipoPedido", "CodPedido", "CodProd", "CodStatus"}) f(n).AsString(s(n).AsString());
            for (const char* n : {"SaldoEntrega", "Quantidade", "QtdTroca"}) f(n).AsFloat(s(n).AsFloat());
            f("IDEntregaI").AsInteger(s("IdEntregaI").AsInteger());
            f("IDEntregaC").AsInteger(s("IDEntregaC").AsInteger());
            // The delivery type before the change is kept so that a split item can record where it
            // came from.
            f("TipoentregaOriginal").AsString(s("TipoEntrega").AsString());
            cdsItensEntregas.Post();
        }
        cdsItens.Edit();
        cdsItens.FieldByName("Editado").AsBoolean(false);
        cdsItens.Post();
    }
    if (atual > 0) cdsItens.SetRecNo(atual);
    habilitaEdicao();
    // With a single order and nothing left in edition, the next step can only be OK.
    if (cdsPedidos.RecordCount() == 1 && !btnConfirmar->isEnabled()) btnOK->setFocus();
}

// Starts the document in view over: its confirmed rows go as well as the ones in edition, and its
// quantities return to zero. Other documents keep theirs.
void TfrmRedistribuicaoEntregas::cancelaEdicao() {
    removeConfirmadosPedido();
    for (cdsItens.First(); !cdsItens.Eof(); cdsItens.Next()) {
        cdsItens.Edit();
        cdsItens.FieldByName("Quantidade").AsFloat(0);
        cdsItens.FieldByName("Editado").AsBoolean(false);
        cdsItens.Post();
    }
}

// Builds the delivery items that result from the confirmed rows. The list is emptied first, so
// pressing OK again after a refusal does not add the same items twice.
void TfrmRedistribuicaoEntregas::montaItensEntrega() {
    Construidos.clear();
    for (cdsItensEntregas.First(); !cdsItensEntregas.Eof(); cdsItensEntregas.Next()) {
        auto s = [&](const char* n) { return cdsItensEntregas.FieldByName(n).AsString(); };
        std::unique_ptr<TEntregac> cab = TControleEntregasController::getEntregacDocumento(s("CodEmpresa"), s("CodPedido"),
                                                                                            s("TipoPedido"));
        // A document without a delivery header of its own is tried again through the order it was
        // imported from; type "55" is left out of this second attempt.
        if (!cab && s("TipoPedido") != "55") {
            plat::db::Query q(TConexao::get().getConexao());
            q.SetSQL("SELECT CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO FROM PEDIDOC"
                     " WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO");
            q.ParamByName("CODEMPRESA").AsString(s("CodEmpresa"));
            q.ParamByName("TIPOPEDIDO").AsString(s("TipoPedido"));
            q.ParamByName("CODPEDIDO").AsString(s("CodPedido"));
            q.Open();
            if (!q.Eof())
                cab = TControleEntregasController::getEntregacDocumento(q.FieldByName("CODEMPRESAIMPORTADO").AsString(),
                                                                        q.FieldByName("CODPEDIDOIMPORTADO").AsString(),
                                                                        q.FieldByName("TIPOPEDIDOIMPORTADO").AsString());
        }
        // With no header or no items, the confirmed row builds nothing.
        if (!cab || !cab->Itens()) continue;
        const int id = cdsItensEntregas.FieldByName("IDEntregaI").AsInteger();
        const double quantidade = cdsItensEntregas.FieldByName("Quantidade").AsFloat();
        const double saldo = cdsItensEntregas.FieldByName("SaldoEntrega").AsFloat();
        for (const auto& item : *cab->Itens()) {
            if (item->Identregai != id || item->Codprod != s("CodProd")) continue;
            // Works on a copy, because the header and its items are freed at the end of this
            // round.
            auto copia = std::make_unique<TEntregai>(*item);
            if (!plat::Trim(s("CodStatus")).empty()) copia->Status = s("CodStatus");
            // When the whole balance is taken, the item itself changes: it gets status "13" and
            // type "D", and its previous status and type are kept beside them.
            if (quantidade == saldo) {
                copia->StatusOriginal = copia->Status;
                copia->Status = "13";
                copia->TipoentregaOriginal = copia->Tipoentrega;
                copia->Tipoentrega = "D";
                copia->Idtroca = IdTroca;
                Construidos.push_back(std::move(copia));
            } else if (saldo > quantidade) {
                // When only part is taken, the item is split: of 5 with 2 taken, the copy keeps 3
                // under its own status and a new item carries the 2.
                copia->Quantidade -= quantidade;
                auto novo = std::make_unique<TEntregai>();
                // The new item points to the same order item but gets an id of its own, is dated
                // now and belongs to the branch logged in.
                novo->Iditem = copia->Iditem;
                novo->Identregai = TControleEntregasController::novoIdEntregai();
                novo->Identregac = cdsItensEntregas.FieldByName("IDEntregaC").AsInteger();
                novo->Codempresa = TSessao::get().getFilialLogada().Codempresa;
                novo->Tipoentrega = "D";
                novo->Status = "13";
                novo->Codprod = s("CodProd");
                novo->Codlote = copia->Codlote;
                novo->Quantidade = quantidade;
                novo->Datainiciostatus = plat::Now();
                novo->Datapentrega = plat::Now();
                novo->Horainiciostatus = plat::FormatDateTime("hh:nn", plat::Now());
                novo->Idtroca = IdTroca;
                novo->TipoentregaOriginal = s("TipoentregaOriginal");
                Construidos.push_back(std::move(copia));
                Construidos.push_back(std::move(novo));
            }
        }
    }
}

bool TfrmRedistribuicaoEntregas::liberaPorSenha() {
    // The prompt is the one of the exchange entry screen; only its yes or no is used here.
    std::string usuario;
    return TFrmLancamentoDeTrocas::PedeLiberacao()(false, usuario);
}

// Compares, for each product of each order, what was placed with what was exchanged, and applies
// the configured rule to a difference. It returns whether OK may finish; with nothing built it
// refuses at once.
bool TfrmRedistribuicaoEntregas::validaRedistribuicao() {
    if (Construidos.empty()) return false;
    const std::string t = devolucao_ ? "devolução" : "troca";
    const std::string qq = devolucao_ ? "devolvida" : "trocada";
    const int regra = Regra();
    bool diferenca = false;
    bool passa = true;
    // All documents are checked, not just the one in view; filtraItens near the end puts the
    // filter back.
    cdsItens.SetFiltered(false);
    std::vector<std::string> vistos;
    // Rows another check left behind must not show up among these differences.
    ListaGenericaLimpa();
    for (cdsItens.First(); !cdsItens.Eof() && passa; cdsItens.Next()) {
        const std::string chave = cdsItens.FieldByName("CodEmpresa").AsString() + "|" +
                                  cdsItens.FieldByName("TipoPedido").AsString() + "|" +
                                  cdsItens.FieldByName("CodPedido").AsString() + "|" + cdsItens.FieldByName("CodProd").AsString();
        // A product may have several delivery rows in one order, but its total is compared only
        // once.
        if (std::find(vistos.begin(), vistos.end(), chave) != vistos.end()) continue;
        vistos.push_back(chave);
        double soma = 0;
        // Only status "13" counts as placed: the reduced copy of a split item is in the same list
        // but holds what remains to be delivered.
        for (const auto& e : Construidos)
            if (e->Codprod == cdsItens.FieldByName("CodProd").AsString() &&
                e->Identregac == cdsItens.FieldByName("IDEntregaC").AsInteger() && e->Status == "13")
                soma += e->Quantidade;
        const double troca = cdsItens.FieldByName("QtdTroca").AsFloat();
        // With 5 exchanged and 3 placed, the difference of 2 goes on to the rule; rounding noise
        // does not.
        if (std::fabs(soma - troca) <= 0.0001) continue;
        if (regra == 1) {
            TMessageUtil::alerta("Existem itens onde a quantidade " + qq + " não foi totalmente redistribuída.");
            // Rule 1 warns once and stops looking, leaving `passa` true.
            break;
        }
        if (regra == 2) {
            TMessageUtil::alerta("A quantidade " + plat::FormatFloat("#,##0.00", troca) + " informada na " + t +
                                 " para o produto " + cdsItens.FieldByName("CodProd").AsString() +
                                 " não foi redistribuída entre as entregas.\r\rFavor concluir a redistribuição.");
            // Rule 2 ends the loop at the first difference, so the clerk hears of one product at a
            // time.
            passa = false;
        } else if (regra == 3) {
            // Rule 3 goes on, so that all the differences appear together in one list before the
            // password is asked.
            diferenca = true;
            ListaGenericaAdiciona(cdsItens.FieldByName("CodProd").AsString(),
                                  "Quantidade " + plat::FormatFloat("#,##0.00", troca) + " informada na " + t +
                                      " não foi redistribuída - Pedido: " + cdsItens.FieldByName("CodPedido").AsString(),
                                  cdsItens.FieldByName("Descricao").AsString(),
                                  "Pedido: " + cdsItens.FieldByName("CodPedido").AsString());
        }
    }
    if (passa && regra == 3 && diferenca) {
        const std::vector<TLinhaListaGenerica> linhas = ListaGenericaLinhas();
        if (MostraDiferencas())
            MostraDiferencas()("Itens com diferença entre quantidade " + qq + " e a quantidade informada", linhas);
        passa = liberaPorSenha();
    }
    // The loop has no return inside it, so the shared list is released and the filter restored
    // whatever the result.
    ListaGenericaLibera();
    filtraItens();
    return passa;
}

// Finishes the screen: an open edition is settled first, then the items are built, then the rule
// decides whether the dialog may close.
void TfrmRedistribuicaoEntregas::btnOKClick() {
    if (Modo == "C") {
        done(QDialog::Accepted);
        return;
    }
    // A "yes" discards the edition but does not finish, so the clerk sees the result and presses
    // OK again; a "no" goes back to the rows untouched.
    if (emEdicao()) {
        if (TMessageUtil::confirmacaoPadraoNao(perguntaDescarte())) {
            cancelaEdicao();
            habilitaEdicao();
            filtraItens();
        }
        return;
    }
    montaItensEntrega();
    const std::string t = devolucao_ ? "devolução" : "troca";
    const std::string aviso = "A quantidade informada na " + t + " não foi redistribuída entre as entregas.";
    const int regra = Regra();
    // Nothing was confirmed, so the rule is applied to the exchange as a whole: 0 closes in
    // silence, 1 warns and closes, 2 stays open, and any other value closes only with the
    // password.
    if (cdsItensEntregas.IsEmpty()) {
        switch (regra) {
        case 0: done(QDialog::Accepted); return;
        case 1:
            TMessageUtil::alerta(aviso);
            done(QDialog::Accepted);
            return;
        case 2: TMessageUtil::alerta(aviso); return;
        default:
            TMessageUtil::alerta(aviso + "\r\rFavor informar a senha para liberação.");
            if (liberaPorSenha()) done(QDialog::Accepted);
            return;
        }
    }
    // Rows were confirmed but no delivery item matched them, which under rule 2 is treated like
    // nothing placed.
    if (Construidos.empty() && regra == 2) {
        TMessageUtil::alerta(aviso);
        return;
    }
    if (!validaRedistribuicao()) return;
    // Ownership passes to the caller's collection; the list is then cleared because only empty
    // pointers are left in it.
    for (auto& e : Construidos) entregas_.adiciona(std::move(e));
    Construidos.clear();
    done(QDialog::Accepted);
}

// Leaves the caller with an empty collection and a rejected result, whatever had been confirmed.
void TfrmRedistribuicaoEntregas::btnSairClick() {
    entregas_.clear();
    done(QDialog::Rejected);
}

// Marks or unmarks the delivery header behind every row loaded. The filter is lifted meanwhile, so
// that documents not in view are reached, and is then put back as it was.
void TfrmRedistribuicaoEntregas::marcaEntregasEmUso(bool emUso) {
    const bool filtrado = cdsItens.Filtered();
    cdsItens.SetFiltered(false);
    std::vector<std::pair<std::string, int>> feitos;
    for (cdsItens.First(); !cdsItens.Eof(); cdsItens.Next()) {
        // Several rows share one header, so each pair of company and header id is updated once.
        std::pair<std::string, int> chave{cdsItens.FieldByName("CodEmpresa").AsString(),
                                          cdsItens.FieldByName("IDEntregaC").AsInteger()};
        if (std::find(feitos.begin(), feitos.end(), chave) != feitos.end()) continue;
        feitos.push_back(chave);
        TControleEntregasController::atualizaEntregac(chave.first, chave.second, emUso);
    }
    cdsItens.SetFiltered(filtrado);
}

void TfrmRedistribuicaoEntregas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    RegistraUsoRotina("TfrmRedistribuicaoEntregas", FromQString(windowTitle()));
}

void TfrmRedistribuicaoEntregas::keyPressEvent(QKeyEvent* e) {
    // Esc takes the same way out as the Exit button; the default handling would reject the dialog
    // without emptying the collection.
    if (e->key() == Qt::Key_Escape) {
        btnSairClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
