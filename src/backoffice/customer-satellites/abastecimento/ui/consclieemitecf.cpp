/*
 * Searches customers by name prefix or code and shows them in a read-only grid. BtConsultarClick
 * takes the typed filters, has MontaSql compose the statement, binds the same filters and loads
 * the result into cliente_, which modelo_ exposes and grade_ ties to DBGrid1. Those three form a
 * chain, so they are released from the grid end and rebuilt from the row set end. A search that
 * finds rows locks the filters through Filtros, and BtLimparClick unlocks them and empties the
 * grid. Keyboard movement and the code's formatting on leaving its field go through eventFilter.
 */
#include "backoffice/customer-satellites/abastecimento/ui/consclieemitecf.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/usorotina.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace f = plat::qt::formulario;

// Set by the constructor and reset by the destructor, so it is null whenever no dialog has
// registered itself.
TFConsClieEmiteCF* FConsClieEmiteCF = nullptr;

// A null conexao falls back to the shared connection. con_ is a reference, so a connection passed
// in must outlive the dialog. cliente_ starts as an empty row set because Cliente() dereferences
// it even before the first search.
TFConsClieEmiteCF::TFConsClieEmiteCF(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()), cliente_(std::make_unique<plat::RowSet>()) {
    FConsClieEmiteCF = this;
    setObjectName("FConsClieEmiteCF");
    setWindowTitle("Consulta cliente com CF");
    // Qt deletes the dialog once it closes, so it has to be created with new, and results must be
    // read from Cliente() before that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* cabecalho = new QLabel("Consulta cliente com CF", this);
    cabecalho->setObjectName("Panel1");
    cabecalho->setGeometry(0, 0, 600, 28);
    cabecalho->setAlignment(Qt::AlignCenter);
    lblNome = f::Rotulo("lblNome", "Parte do &nome a ser pesquisado", this, 8, 36, 220);
    edtNomeCliente = f::Edit("edtNomeCliente", this, 8, 54, 300);
    lblCodigo = f::Rotulo("lblCodigo", "Código do cl&iente", this, 320, 36, 120);
    CodCliente = f::Edit("CodCliente", this, 320, 54, 90);
    CodCliente->setMaxLength(8);
    // Alt+N and Alt+L go to the fields the captions name.
    lblNome->setBuddy(edtNomeCliente);
    lblCodigo->setBuddy(CodCliente);
    CkCartaFrete = new QCheckBox("Consultar somente Carta &Frete", this);
    CkCartaFrete->setObjectName("CkCartaFrete");
    CkCartaFrete->setGeometry(8, 84, 260, 20);
    BtConsultar = f::Botao("BtConsultar", "&Consultar", this, 300, 82, 90);
    BtLimpar = f::Botao("BtLimpar", "&Limpar", this, 400, 82, 90);
    BtSair = f::Botao("BtSair", "&Sair", this, 500, 82, 90);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setGeometry(8, 112, 584, 280);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFixedSize(600, 400);
    // textEdited fires for typing but not for setText, so rewriting the text here does not call
    // this handler again. setText sends the cursor to the end, hence the saved position: without
    // it, a letter inserted mid-name would throw the cursor out of place.
    connect(edtNomeCliente, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int p = edtNomeCliente->cursorPosition();
        edtNomeCliente->setText(t.toUpper());
        edtNomeCliente->setCursorPosition(p);
    });
    connect(BtConsultar, &QPushButton::clicked, this, [this] { BtConsultarClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { BtLimparClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFConsClieEmiteCF::~TFConsClieEmiteCF() {
    // The helper is built over the model and the model over cliente_, so they go in that order.
    // DBGrid1 still exists here, since child widgets are destroyed later by the base class.
    grade_.reset();
    modelo_.reset();
    // A newer dialog may have taken over the pointer; in that case it is left alone.
    if (FConsClieEmiteCF == this) FConsClieEmiteCF = nullptr;
}

void TFConsClieEmiteCF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window title is what identifies this screen to RegistraUsoRotina, so changing the title
    // changes what that call receives.
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Each optional clause depends on the same test BtConsultarClick uses when binding, so text and
// parameters must change together. For a name and no code, the result has :PNOME and no
// :PCODCLIENTE. The parentheses around the OR keep the later AND clauses applying to both
// alternatives. Customers without a CLIENTEAUT row drop out, since the WHERE tests its columns.
std::string TFConsClieEmiteCF::MontaSql(const std::string& nome, const std::string& codigo, bool somenteCartaFrete) {
    std::string sql =
        "SELECT CLIENTE.NOME As NomeCliente,CLIENTE.CODCLIENTE As CodCli,CLIENTEAUT.USACARTAFRETE as CartaFrete,\n"
        "CLIENTEAUT.USANOTINHAS As Notinhas,CLIENTEAUT.USACTF As CTF\n"
        "FROM CLIENTE\n"
        "LEFT JOIN CLIENTEAUT ON CLIENTE.CODCLIENTE = CLIENTEAUT.CODCLIENTE\n"
        "WHERE (CLIENTEAUT.USACTF = 'S'\n"
        "OR CLIENTEAUT.USANOTINHAS = 'S')\n";
    // The typed name is a plain prefix (its "%" and "_" are characters), compared upper-cased
    // whatever case another writer stored the names in, and served by their index.
    if (!nome.empty()) sql += "AND " + plat::db::NomeMaiusculo("CLIENTE.NOME") + " STARTING WITH :PNOME\n";
    if (!codigo.empty()) sql += "AND CLIENTE.CODCLIENTE = :PCODCLIENTE\n";
    if (somenteCartaFrete) sql += "AND CLIENTEAUT.USACARTAFRETE = 'S'\n";
    sql += "Order By Cliente.Nome Asc";
    return sql;
}

// BtLimpar is not in the list: it stays enabled while the filters are locked and is the way back
// to a new search.
void TFConsClieEmiteCF::Filtros(bool habilitados) {
    for (QWidget* w : std::initializer_list<QWidget*>{edtNomeCliente, CodCliente, lblNome, lblCodigo, CkCartaFrete,
                                                       BtConsultar, BtSair})
        w->setEnabled(habilitados);
}

void TFConsClieEmiteCF::BtConsultarClick() {
    const std::string nome = FromQString(edtNomeCliente->text());
    std::string codigo = plat::Trim(FromQString(CodCliente->text()));
    // Repeats what CodClienteExit does on leaving the field, so the search does not depend on the
    // focus having moved. A blank code stays blank and adds no clause.
    if (!codigo.empty()) codigo = StrZero(codigo, 8);
    plat::db::Query q(con_);
    q.SetSQL(MontaSql(nome, codigo, CkCartaFrete->isChecked()));
    // The column side of the comparison is upper-cased too, so the value must be.
    if (!nome.empty()) q.ParamByName("PNOME").AsString(plat::AnsiUpperCase(nome));
    if (!codigo.empty()) q.ParamByName("PCODCLIENTE").AsString(codigo);
    q.Open();
    // The old model still refers to the old row set, so both go before cliente_ is replaced.
    grade_.reset();
    modelo_.reset();
    cliente_ = std::make_unique<plat::RowSet>();
    cliente_->LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> cols(5);
    const char* campos[] = {"NOMECLIENTE", "CODCLI", "CARTAFRETE", "NOTINHAS", "CTF"};
    const char* titulos[] = {"Nome", "Código", "Carta Frete", "Notinhas", "CTF"};
    for (int i = 0; i < 5; ++i) {
        cols[static_cast<size_t>(i)].field = campos[i];
        cols[static_cast<size_t>(i)].caption = titulos[i];
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*cliente_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*DBGrid1, *modelo_);
    // With nothing found the filters stay enabled, so the user can correct them at once.
    if (cliente_->IsEmpty()) return;
    Filtros(false);
    DBGrid1->setFocus();
}

void TFConsClieEmiteCF::BtLimparClick() {
    CkCartaFrete->setChecked(false);
    // Must come before setFocus below, because a disabled field cannot take the focus.
    Filtros(true);
    grade_.reset();
    modelo_.reset();
    DBGrid1->setModel(nullptr);
    cliente_ = std::make_unique<plat::RowSet>();
    edtNomeCliente->setFocus();
}

void TFConsClieEmiteCF::CodClienteExit() {
    const std::string c = plat::Trim(FromQString(CodCliente->text()));
    if (!c.empty()) CodCliente->setText(ToQString(StrZero(c, 8)));
}

bool TFConsClieEmiteCF::eventFilter(QObject* obj, QEvent* event) {
    // Formats the code and lets the event carry on, as the field still needs its own focus
    // handling.
    if (event->type() == QEvent::FocusOut && obj == CodCliente) CodClienteExit();
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses a focused button; on other controls it moves to the next one.
            // Returning true keeps the key from also reaching the dialog's default button.
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                b->click();
                return true;
            }
            focusNextChild();
            return true;
        case Qt::Key_Up:
            // Inside the grid, Up belongs to the table, which uses it to move between rows.
            if (obj == DBGrid1) return false;
            focusPreviousChild();
            return true;
        case Qt::Key_Escape: close(); return true;
        default: return QDialog::eventFilter(obj, event);
    }
}
