/*
 * Runs a modal account picker whose rows are loaded once per listing and then narrowed in memory.
 * Showing the window calls Lista, which builds the query from the three public settings, fills
 * contas_ and puts a new model and grid helper on it. Typing goes through DescContasChange to
 * filter those rows without asking the database again. The ways out that the window handles itself
 * pass through BtOkClick or BtCancelarClick, which set the result fields before done().
 * eventFilter maps the keyboard to these same methods.
 */
#include "search-print/search/ui/mostracontas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/mostracontas.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFMostraContas* FMostraContas = nullptr;

// Without a connection of its own the window uses the shared one. con_ is a reference, so the
// connection passed in must outlive the window.
TFMostraContas::TFMostraContas(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    setObjectName("FMostraContas");
    setWindowTitle(ToQString("Pesquisa de Conta Contábil"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* raiz = new QVBoxLayout(this);
    GridContas = new QTableView(this);
    GridContas->setObjectName("GridContas");
    raiz->addWidget(GridContas, 1);
    auto* meio = new QHBoxLayout();
    auto* g = new QVBoxLayout();
    g->addWidget(new QLabel(ToQString("Digite parte ou todo o conteúdo a ser pesquisado:"), this));
    DescContas = new QLineEdit(this);
    DescContas->setObjectName("DescContas");
    g->addWidget(DescContas);
    meio->addLayout(g, 1);
    RgFiltro = new TRadioGroup("Pesquisar por:", {"Ct. Analítica", "Ct. Reduzida", "Descrição"}, 3, this);
    RgFiltro->setObjectName("RgFiltro");
    RgFiltro->SetItemIndex(2);
    meio->addWidget(RgFiltro);
    raiz->addLayout(meio);
    raiz->addWidget(new QLabel(ToQString("Ordenação: <A>nalítica - <R>eduzida - <D>escrição").toHtmlEscaped(), this));
    auto* botoes = new QHBoxLayout();
    BtOk = new QPushButton("&Ok", this);
    BtOk->setObjectName("BtOk");
    BtLimpoa = new QPushButton("&Limpar", this);
    BtLimpoa->setObjectName("BtLimpoa");
    BtCancelar = new QPushButton("&Cancelar", this);
    BtCancelar->setObjectName("BtCancelar");
    // With autoDefault left on, QDialog would let Enter in the text box press one of these
    // buttons.
    for (QPushButton* b : {BtOk, BtLimpoa, BtCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(BtLimpoa, &QPushButton::clicked, this, [this] {
        DescContas->clear();
        DescContas->setFocus();
    });
    connect(GridContas, &QTableView::doubleClicked, this, [this] { BtOkClick(); });
    connect(DescContas, &QLineEdit::textChanged, this, [this] { DescContasChange(); });
    // The length limit and the validator follow the chosen field: index 1 accepts digits and dots,
    // the other two accept anything. Each validator is a child of DescContas and is freed with it.
    RgFiltro->onClick = [this](int i) {
        DescContas->setMaxLength(TamanhoFiltroContas(i));
        DescContas->setValidator(i == 1 ? new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), DescContas) : nullptr);
    };
    // The handler above was assigned after index 2 was selected, so the starting limit is set by
    // hand.
    DescContas->setMaxLength(TamanhoFiltroContas(2));
    plat::qt::FiltraControlesDaTela(this, this);
    roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::ToKeys);
}

// The global is cleared only when it points to this window, so destroying another instance leaves
// it alone.
TFMostraContas::~TFMostraContas() {
    if (FMostraContas == this) FMostraContas = nullptr;
}

void TFMostraContas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The title is read before Lista, which may replace it with the query's own.
    RegistraUsoRotina(FromQString(windowTitle()));
    Lista();
}

// The grid helper and the model go first because both were built over contas_, which is about to
// be emptied and refilled. An empty result or an exception shows a message, closes the window
// through BtCancelarClick and returns false.
bool TFMostraContas::Lista() {
    grade_.reset();
    modelo_.reset();
    try {
        auto c = MontaConsultaContas(FiltroNatLancamentos, MostraSinteticas, Ordem);
        if (!c.titulo.empty()) setWindowTitle(ToQString(c.titulo));
        plat::db::Query q(con_);
        q.SetSQL(c.sql);
        contas_.Clear();
        contas_.LoadFromQuery(q);
        if (contas_.IsEmpty()) {
            plat::ShowMessage(plat::MsgKind::Information, c.mensagemVazia);
            BtCancelarClick();
            return false;
        }
    } catch (const std::exception&) {
        plat::ShowMessage(plat::MsgKind::Information, "Erro ao tentar localizar as Contas Contábeis !");
        BtCancelarClick();
        return false;
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        contas_, std::vector<plat::qt::GridColumn>{{"CONTAANAL", "Ct. Analítica"},
                                                   {"CONTAREDU", "Ct. Reduzida"},
                                                   {"DESCRICAO", "Descrição"},
                                                   {"NATLANCAMENTOS", "Nat. Lanc."},
                                                   {"NATSALDO", "Nat. Saldo"},
                                                   {"GRAU", "Grau"},
                                                   {"CODEMPRESA", "Cod. Empresa"}});
    // Columns 3 and 4 are positions in the list above (NATLANCAMENTOS and NATSALDO), so reordering
    // that list means changing these numbers. Other columns and roles get an empty QVariant.
    modelo_->cellHook = [this](int linha, int coluna, int papel) -> QVariant {
        if (papel != Qt::DisplayRole || (coluna != 3 && coluna != 4)) return {};
        int f = contas_.FieldIndex(coluna == 3 ? "NATLANCAMENTOS" : "NATSALDO");
        return ToQString(NaturezaPorExtenso(plat::Trim(contas_.TextAt(linha, f))));
    };
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridContas, *modelo_);
    // Applies the text already in the box to the new rows, so a re-sort keeps the search.
    DescContasChange();
    return true;
}

void TFMostraContas::DescContasChange() {
    // No fields means nothing has been loaded yet, so there is nothing to filter.
    if (contas_.FieldCount() == 0) return;
    FiltraContas(contas_, RgFiltro->ItemIndex(), FromQString(DescContas->text()));
}

void TFMostraContas::BtOkClick() {
    // Takes the current row of contas_. With no rows the result fields are left as they were.
    if (contas_.FieldCount() && !contas_.IsEmpty()) {
        ContaAnalitica = contas_.FieldByName("CONTAANAL").AsString();
        ContaReduzida = contas_.FieldByName("CONTAREDU").AsInteger();
    }
    hide();
    done(QDialog::Accepted);
}

// Lista also comes here when it finds nothing or fails, so the caller sees the same result as
// after Esc.
void TFMostraContas::BtCancelarClick() {
    ContaAnalitica.clear();
    ContaReduzida = 0;
    hide();
    done(QDialog::Rejected);
}

bool TFMostraContas::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && obj == GridContas) {
        BtOkClick();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        BtCancelarClick();
        return true;
    }
    // A plain A, R or D gives order 0, 1 or 2 and lists again; any other key gives -1. Typing "d"
    // in the box therefore sets Ordem to 2, reloads and still enters the letter, while Shift+D
    // just types, because a modifier is down.
    int ordem = k->key() == Qt::Key_A ? 0 : k->key() == Qt::Key_R ? 1 : k->key() == Qt::Key_D ? 2 : -1;
    if (ordem >= 0 && k->modifiers() == Qt::NoModifier) {
        Ordem = ordem;
        Lista();
        // The letter still reaches the text box.
        return obj != DescContas;
    }
    // Up and Down move the current row while the focus stays in the text box, so the clerk can
    // type and choose without leaving it.
    if (obj == DescContas && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
        if (contas_.FieldCount()) k->key() == Qt::Key_Up ? contas_.Prior() : contas_.Next();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}
