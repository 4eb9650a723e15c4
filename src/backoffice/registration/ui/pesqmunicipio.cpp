/*
 * Runs a modal search over municipalities and hands back the code of the one picked.
 * PSelecionaMunicipio seeds the city and state filters, has FPesquisa load the matches, lets
 * Executa run the dialog and, on acceptance, reads the current record. The rows live in
 * municipios_, which the grid displays through modelo_ and grade_, so reloading that row set is
 * what changes the screen. Keys pass through eventFilter, which gives Esc and Enter their own
 * meaning here.
 */
#include "backoffice/registration/ui/pesqmunicipio.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/registration/cidades.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The static is handed out by reference, so assigning to it changes how every later dialog in the
// process runs until it is set back. The function's result is compared with QDialog::Accepted, as
// exec() would return it.
std::function<int(TFPesqMunicipio&)>& TFPesqMunicipio::Executa() {
    static std::function<int(TFPesqMunicipio&)> f = [](TFPesqMunicipio& d) { return d.exec(); };
    return f;
}

namespace {
QLineEdit* Filtro(QWidget* pai, const char* nome, int limite) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(limite);
    // textEdited fires for typing but not for setText, so rewriting the text here does not call
    // the handler again. It also means that filters seeded by PSelecionaMunicipio keep the case
    // they were passed in.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) e->setText(t.toUpper());
    });
    return e;
}
} // namespace

// con_ is a reference, so the connection, whether passed in or taken from DbMirvano() when null,
// has to outlive the dialog.
TFPesqMunicipio::TFPesqMunicipio(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    setObjectName("FPesqMunicipio");
    setWindowTitle(ToQString("Pesquisa de Municípios"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout();
    EdtCodMunicipio = Filtro(this, "EdtCodMunicipio", 7);
    EdtCidade = Filtro(this, "EdtCidade", 30);
    EdtEstado = Filtro(this, "EdtEstado", 2);
    g->addWidget(new QLabel(ToQString("Cód. Município"), this), 0, 0);
    g->addWidget(new QLabel(ToQString("Cidade"), this), 0, 1);
    g->addWidget(new QLabel(ToQString("Estado"), this), 0, 2);
    g->addWidget(EdtCodMunicipio, 1, 0);
    g->addWidget(EdtCidade, 1, 1);
    g->addWidget(EdtEstado, 1, 2);
    btPesquisar = new QPushButton(ToQString("&Pesquisar"), this);
    btPesquisar->setObjectName("btPesquisar");
    // Push buttons inside a QDialog are auto-default unless told otherwise, and would then answer
    // Enter pressed in another control. Enter is handled by eventFilter instead.
    btPesquisar->setAutoDefault(false);
    g->addWidget(btPesquisar, 1, 3);
    raiz->addLayout(g);
    GridMunicipio = new QTableView(this);
    GridMunicipio->setObjectName("GridMunicipio");
    GridMunicipio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMunicipio->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridMunicipio->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(GridMunicipio, 1);
    auto* b = new QHBoxLayout();
    Ok = new QPushButton(ToQString("&Ok"), this);
    Ok->setObjectName("Ok");
    Sair = new QPushButton(ToQString("&Sair"), this);
    Sair->setObjectName("Sair");
    for (QPushButton* x : {Ok, Sair}) x->setAutoDefault(false);
    b->addStretch(1);
    b->addWidget(Ok);
    b->addWidget(Sair);
    raiz->addLayout(b);
    // These names are looked up again by the grid columns below, and CODMUNICIPIO by
    // PSelecionaMunicipio, so a rename must reach them all.
    municipios_.AddField("CODMUNICIPIO", plat::FieldType::String, 7);
    municipios_.AddField("CIDADE", plat::FieldType::String, 60);
    municipios_.AddField("ESTADO", plat::FieldType::String, 2);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "CODMUNICIPIO";
    cols[0].caption = "Cód. Municipio";
    cols[0].width = 79;
    cols[1].field = "CIDADE";
    cols[1].caption = "Cidade";
    cols[1].width = 225;
    cols[2].field = "ESTADO";
    cols[2].caption = "Estado";
    cols[2].width = 67;
    modelo_ = std::make_unique<plat::qt::RowSetModel>(municipios_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridMunicipio, *modelo_);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { FPesquisa(); });
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridMunicipio, &QTableView::doubleClicked, this, &QDialog::accept);
    plat::qt::FiltraControlesDaTela(this, this);
    EdtCodMunicipio->setFocus();
    resize(420, 380);
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and destroying them needs the complete types.
TFPesqMunicipio::~TFPesqMunicipio() = default;

// Old rows are dropped only after Open returns, so an exception there leaves the previous result
// in place. First() puts the cursor on a record, so accepting without moving takes the first
// match.
bool TFPesqMunicipio::FPesquisa() {
    plat::db::Query q(con_);
    cidades::PreparaPesquisaMunicipio(q, FromQString(EdtCodMunicipio->text()), FromQString(EdtCidade->text()),
                                      FromQString(EdtEstado->text()));
    q.Open();
    municipios_.EmptyDataSet();
    municipios_.LoadFromQuery(q);
    municipios_.First();
    return !municipios_.IsEmpty();
}

std::string TFPesqMunicipio::PSelecionaMunicipio(const std::string& cidade, const std::string& estado) {
    EdtCidade->setText(ToQString(plat::Trim(cidade)));
    EdtEstado->setText(ToQString(plat::Trim(estado)));
    FPesquisa();
    RegistraUsoRotina("Pesquisa de Municípios");
    std::string codigo;
    // Accepting an empty result gives "" just as leaving does. The code is copied out before the
    // rows are emptied below.
    if (Executa()(*this) == QDialog::Accepted && !municipios_.IsEmpty())
        codigo = municipios_.FieldByName("CODMUNICIPIO").AsString();
    municipios_.EmptyDataSet();
    return codigo;
}

bool TFPesqMunicipio::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Esc works in two steps: with "SAO" in the city filter the first press clears all three
    // filters, and the second, finding them blank, rejects the dialog. Clearing does not search
    // again, so the grid keeps its rows.
    if (k->key() == Qt::Key_Escape) {
        if (plat::Trim(FromQString(EdtCodMunicipio->text())).empty() && plat::Trim(FromQString(EdtCidade->text())).empty() &&
            plat::Trim(FromQString(EdtEstado->text())).empty()) {
            reject();
        } else {
            EdtCodMunicipio->clear();
            EdtCidade->clear();
            EdtEstado->clear();
            EdtCodMunicipio->setFocus();
        }
        return true;
    }
    // Enter clicks a focused button and otherwise moves to the next control. In the grid it is
    // left to the default handling.
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && obj != GridMunicipio) {
        if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
        else focusNextChild();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}
