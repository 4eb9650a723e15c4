/*
 * Shows the product groups in a grid where several can be ticked, and turns the ticks back into
 * text. The ticked codes live in Selecionados, apart from the row set: the model's cell hook
 * consults that list whenever a cell is drawn, and toggling edits the list and repaints.
 * SelecionaGruposProduto fills the list, runs the dialog through the replaceable Executa function
 * and converts the result.
 */
#include "backoffice/registration/ui/dlglistagruprod.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "backoffice/registration/usos.h"

using plat::qt::ToQString;

namespace {
// The mark of a ticked group (16 by 16).
QPixmap Marca() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 128, 0), 2.5));
    g.drawLine(3, 8, 7, 12);
    g.drawLine(7, 12, 13, 4);
    return p;
}
} // namespace

// Returns a reference to a static function object, so an assigned replacement stays in force for
// later dialogs until it is set back.
std::function<int(TFDlgListaGruProd&)>& TFDlgListaGruProd::Executa() {
    static std::function<int(TFDlgListaGruProd&)> f = [](TFDlgListaGruProd& d) { return d.exec(); };
    return f;
}

TFDlgListaGruProd::TFDlgListaGruProd(QWidget* parent, plat::db::Connection* conexao) : QDialog(parent) {
    setObjectName("FDlgListaGruProd");
    setWindowTitle(ToQString("Seleção de Grupos de Produto"));
    auto* raiz = new QVBoxLayout(this);
    GridGrupos = new QTableView(this);
    GridGrupos->setObjectName("GridGrupos");
    GridGrupos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridGrupos->setSelectionBehavior(QAbstractItemView::SelectItems);
    GridGrupos->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(GridGrupos, 1);
    auto* botoes = new QHBoxLayout();
    btOk = new QPushButton(ToQString("&Ok"), this);
    btOk->setObjectName("btOk");
    btCancela = new QPushButton(ToQString("&Cancela"), this);
    btCancela->setObjectName("btCancela");
    botoes->addStretch(1);
    botoes->addWidget(btOk);
    botoes->addWidget(btCancela);
    raiz->addLayout(botoes);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridGrupos, &QTableView::doubleClicked, this, [this] { AlternaAtual(); });

    // Without a connection from the caller, the query runs on the one from cnMirvano().
    plat::db::Query q(conexao ? *conexao : cnMirvano().Conexao());
    // The code is selected twice so that the mark column has a field of its own; the hook blanks
    // its text and draws the tick there.
    q.SetSQL("select CodGrupo as Marca, CodGrupo, Descricao from GruProd");
    q.Open();
    grupos_.LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "MARCA";
    cols[0].caption = "Selec.";
    cols[0].width = 36;
    cols[1].field = "CODGRUPO";
    cols[1].caption = "Código";
    cols[1].width = 38;
    cols[2].field = "DESCRICAO";
    cols[2].caption = "Descrição";
    cols[2].width = 204;
    modelo_ = std::make_unique<plat::qt::RowSetModel>(grupos_, cols);
    // Being local, the static is built with the first dialog, when the application object a
    // QPixmap needs already exists.
    static const QPixmap marca = Marca();
    // Runs for each cell and role, looking the row's code up in Selecionados. With "03" in the
    // list, row "03" gets the tick in column 0 and the tooltip background in all three columns,
    // while other rows get neither.
    modelo_->cellHook = [this](int linha, int coluna, int papel) -> QVariant {
        const std::string codigo = grupos_.TextAt(linha, grupos_.FieldIndex("CODGRUPO"));
        const bool marcado = std::find(Selecionados.begin(), Selecionados.end(), codigo) != Selecionados.end();
        if (coluna == 0 && papel == Qt::DisplayRole) return QString();  // the mark, never the code
        if (coluna == 0 && papel == Qt::DecorationRole && marcado) return marca;
        if (papel == Qt::BackgroundRole && marcado) return QApplication::palette().color(QPalette::ToolTipBase);
        return {};
    };
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridGrupos, *modelo_);
    GridGrupos->installEventFilter(this);
    resize(320, 360);
}

TFDlgListaGruProd::~TFDlgListaGruProd() = default;

void TFDlgListaGruProd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina("Seleção de Grupos de Produto");
}

void TFDlgListaGruProd::AlternaAtual() {
    if (grupos_.IsEmpty()) return;
    // The code comes from the current record of grupos_, not from the cell clicked, so the toggle
    // depends on the grid and the row set staying on the same row.
    cadastros::AlternaGrupo(Selecionados, grupos_.FieldByName("CODGRUPO").AsString());
    // The tick is not part of the model's data, so no model signal announces the change; without
    // this repaint the old mark could stay on screen.
    GridGrupos->viewport()->update();
}

bool TFDlgListaGruProd::PosicionaGrupo(const std::string& codigo) {
    return grupos_.Locate("CODGRUPO", plat::Variant(codigo));
}

bool TFDlgListaGruProd::eventFilter(QObject* obj, QEvent* event) {
    if (obj == GridGrupos && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space) {
            AlternaAtual();
            return true;
        }
        // Enter confirms the ticks as they stand and does not tick the current row. Returning true
        // keeps the key from the grid.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

std::string SelecionaGruposProduto(const std::string& atual) {
    TFDlgListaGruProd dlg(QApplication::activeWindow());
    // Set after construction, which is early enough because the hook reads the list only when
    // cells are drawn.
    dlg.Selecionados = cadastros::GruposDoTexto(atual);
    // Cancelling returns the caller's text untouched, without passing it through the conversion to
    // a list and back.
    if (TFDlgListaGruProd::Executa()(dlg) != QDialog::Accepted) return atual;
    return cadastros::TextoDosGrupos(dlg.Selecionados);
}
