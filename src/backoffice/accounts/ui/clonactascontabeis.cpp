/*
 * Takes an origin branch, typed or picked from a list, lets the user mark accounts and destination
 * branches in two grids, and passes the marked ones to planocontas::ClonaContas. The text of
 * edtCodEmpresa drives the screen: a change there reloads the accounts and rebuilds the
 * destinations, so earlier marks are lost. Marks are "S" or "N" in the MARCADOR column of row sets
 * held in memory. OK validates the branch, then requires a mark in both grids, and after a
 * successful copy empties the screen for another one. Keys pass through eventFilter, which calls
 * the same handlers as the mouse.
 */
#include "backoffice/accounts/ui/clonactascontabeis.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/marcadores.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/accounts/planocontas.h"
#include "backoffice/registration/ui/controles.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// With the view's own editors off, a mark changes through the click and key handlers, which edit
// the row set.
QTableView* Grade(const char* nome, QWidget* pai) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Reads a query into a new row set placed on its first row. CodEmp is bound just when the SQL has
// that parameter, so the branch lists and the account list can share this helper.
std::unique_ptr<plat::RowSet> Le(plat::db::Connection& con, const std::string& sql, const std::string& codEmp = {}) {
    auto r = std::make_unique<plat::RowSet>();
    plat::db::Query q(con);
    q.SetSQL(sql);
    if (q.FindParam("CodEmp")) q.ParamByName("CodEmp").AsString(codEmp);
    q.Open();
    r->LoadFromQuery(q);
    // The markers are changed later with Edit and Post, which need a writable set.
    r->SetReadOnly(false);
    r->First();
    return r;
}

} // namespace

// contas_ starts as an empty set, not null, because ContasOrigem() dereferences it even before a
// branch is typed.
TfrmClonaCtasContabeis::TfrmClonaCtasContabeis(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent),
      con_(conexao ? *conexao : TConexao::get().getConexao()),
      contas_(std::make_unique<plat::RowSet>()) {
    setObjectName("frmClonaCtasContabeis");
    setWindowTitle(ToQString("Clonagem de Contas Contábeis"));
    auto* raiz = new QVBoxLayout(this);
    auto* origem = new QHBoxLayout();
    auto* rotulo = new QLabel(ToQString("Filial de Origem"), this);
    rotulo->setObjectName("lblFilialOrigem");
    edtCodEmpresa = new QLineEdit(this);
    edtCodEmpresa->setObjectName("edtCodEmpresa");
    edtCodEmpresa->setMaxLength(2);
    cmbNomeEmpresa = new TLookupBox(this);
    cmbNomeEmpresa->setObjectName("cmbNomeEmpresa");
    origem->addWidget(rotulo);
    origem->addWidget(edtCodEmpresa);
    origem->addWidget(cmbNomeEmpresa, 1);
    raiz->addLayout(origem);
    auto* rotuloDestinos = new QLabel(ToQString("Filiais de destino"), this);
    rotuloDestinos->setObjectName("lblFiliaisDestino");
    raiz->addWidget(rotuloDestinos);
    grdFiliais = Grade("grdFiliais", this);
    raiz->addWidget(grdFiliais, 1);
    chkTodasFiliaisDestino = new QCheckBox(ToQString("Todas"), this);
    chkTodasFiliaisDestino->setObjectName("chkTodasFiliaisDestino");
    lblDicaTodas = new QLabel(ToQString("Marca todas as filiais exceto a que foi selecionada na filial de origem."), this);
    lblDicaTodas->setObjectName("lblDicaTodas");
    lblDicaTodas->hide();
    raiz->addWidget(chkTodasFiliaisDestino);
    raiz->addWidget(lblDicaTodas);
    grdCtasContabeis = Grade("grdCtasContabeis", this);
    raiz->addWidget(grdCtasContabeis, 2);
    chkTodasContas = new QCheckBox(ToQString("Todas"), this);
    chkTodasContas->setObjectName("chkTodasContas");
    raiz->addWidget(chkTodasContas);
    auto* botoes = new QHBoxLayout();
    btnOk = new QPushButton(ToQString("&OK"), this);
    btnOk->setObjectName("btnOk");
    btnSair = new QPushButton(ToQString("&Sair"), this);
    btnSair->setObjectName("btnSair");
    for (QPushButton* b : {btnOk, btnSair}) {
        // Keeps QDialog from pressing a button when Enter is used in another control; eventFilter
        // gives Enter its meaning.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    raiz->addWidget(StatusBar1);
    resize(560, 560);

    // textChanged also fires for setText and clear called by code, so a handler that rewrites the
    // branch code reloads the accounts by doing so.
    connect(edtCodEmpresa, &QLineEdit::textChanged, this, [this] { edtCodEmpresaChange(); });
    cmbNomeEmpresa->OnClick = [this] { cmbNomeEmpresaClick(); };
    connect(grdFiliais, &QTableView::doubleClicked, this, [this] { grdFiliaisDblClick(); });
    connect(grdCtasContabeis, &QTableView::doubleClicked, this, [this] { grdCtasContabeisDblClick(); });
    connect(grdCtasContabeis->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { grdCtasContabeisTitleClick(c); });
    // clicked, unlike toggled, is not emitted by setChecked, so marcaFilial and carregaContas can
    // set this box without starting a mass marking.
    connect(chkTodasFiliaisDestino, &QCheckBox::clicked, this, [this] { chkTodasFiliaisDestinoClick(); });
    connect(chkTodasContas, &QCheckBox::clicked, this, [this] { chkTodasContasClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });

    // FormCreate.
    origens_ = Le(con_, "Select  Filiais.Codempresa, Filiais.Codempresa||' - '||Filiais.Nomeempresa Nomeempresa From "
                        "Filiais Where Filiais.Filialativa = \"S\"  Order By 2");
    // Column 0, the bare code, serves as the lookup's key; column 1 is the "code - name" text.
    std::vector<std::pair<std::string, std::string>> linhas;
    for (int i = 0; i < origens_->RecordCount(); ++i) linhas.emplace_back(origens_->TextAt(i, 0), origens_->TextAt(i, 1));
    cmbNomeEmpresa->Preenche(linhas);
    AbreDestinos();
    // A single active branch could only be the origin itself, so there is nothing to mark in bulk.
    // destinos_ is null until AbreDestinos has run, hence the order.
    chkTodasFiliaisDestino->setEnabled(destinos_->RecordCount() > 1);
    plat::qt::FiltraControlesDaTela(this, this);
}

TfrmClonaCtasContabeis::~TfrmClonaCtasContabeis() = default;

void TfrmClonaCtasContabeis::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    edtCodEmpresa->setFocus();
}

std::string TfrmClonaCtasContabeis::Origem() const { return plat::Trim(FromQString(edtCodEmpresa->text())); }

// The helper and the model were built over the old row set, so they are dropped before it is
// replaced, the helper first. The query supplies the marker as a constant "N", so each call starts
// with no branch marked.
void TfrmClonaCtasContabeis::AbreDestinos() {
    gradeDestinos_.reset();
    modeloDestinos_.reset();
    destinos_ = Le(con_, "Select \"N\" As Marcador, Filiais.Codempresa,  Filiais.Codempresa||'-'||Filiais.Nomeempresa "
                         "Nomeempresa\nFrom Filiais Where Filiais.Filialativa = \"S\" Order By 2");
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0] = {"MARCADOR", "", 30};
    cols[1] = {"CODEMPRESA", "", 0};
    cols[1].hidden = true;
    cols[2] = {"NOMEEMPRESA", "Empresa", 300};
    modeloDestinos_ = std::make_unique<plat::qt::RowSetModel>(*destinos_, cols);
    modeloDestinos_->cellHook = DesenhaMarcador(*destinos_, 0);
    gradeDestinos_ = std::make_unique<plat::qt::GridHelper>(*grdFiliais, *modeloDestinos_);
}

// Runs at each character: typing "01" loads the accounts of "0" and then those of "01".
void TfrmClonaCtasContabeis::edtCodEmpresaChange() {
    cmbNomeEmpresa->SetChave(Origem());
    carregaContas(Origem());
}

// Writing the code into the field is enough, as its change signal loads the accounts. An empty key
// is skipped so that a lookup with no choice does not wipe a typed code.
void TfrmClonaCtasContabeis::cmbNomeEmpresaClick() {
    if (!cmbNomeEmpresa->Chave().empty()) edtCodEmpresa->setText(ToQString(cmbNomeEmpresa->Chave()));
}

// An empty code is not an error here: the list opens so that a branch can be picked.
void TfrmClonaCtasContabeis::edtCodEmpresaExit() {
    if (Origem().empty()) {
        cmbNomeEmpresa->showPopup();
        return;
    }
    validaEmpresaOrigem();
}

// Pads the code, "1" to "01", and looks it up among the active branches read by the constructor.
// An empty field also returns true, so callers test for that themselves; btnOkClick is stopped
// then by contasAbertas_ being false. An unknown code is cleared, which unloads its accounts
// through the change signal.
bool TfrmClonaCtasContabeis::validaEmpresaOrigem() {
    if (Origem().empty()) return true;
    const std::string codigo = plat::Trim(StrZero(Origem(), 2));
    // This rewrite fires the change signal, so both grids are reloaded and marks made under the
    // short form are dropped.
    if (codigo != Origem()) edtCodEmpresa->setText(ToQString(codigo));
    const int indice = origens_->FieldIndex("CODEMPRESA");
    for (int i = 0; i < origens_->RecordCount(); ++i) {
        if (plat::Trim(origens_->TextAt(i, indice)) == codigo) {
            cmbNomeEmpresa->SetChave(origens_->TextAt(i, indice));
            return true;
        }
    }
    plat::ShowMessage(plat::MsgKind::Warning, "Filial não encontrada.");
    edtCodEmpresa->clear();
    edtCodEmpresa->setFocus();
    return false;
}

// An empty code leaves an empty set, no model and contasAbertas_ false. A code without accounts
// also gives an empty set, but with a model and the flag true.
void TfrmClonaCtasContabeis::carregaContas(const std::string& codigo) {
    gradeContas_.reset();
    modeloContas_.reset();
    contas_ = std::make_unique<plat::RowSet>();
    contasAbertas_ = false;
    if (!codigo.empty()) {
        contas_ = Le(con_, "Select \"N\" As Marcador, Contact.* From Contact   Where Contact.Codempresa = :CodEmp Order By 3",
                     codigo);
        contasAbertas_ = true;
        std::vector<plat::qt::GridColumn> cols(3);
        cols[0] = {"MARCADOR", "", 30};
        cols[1] = {"CONTAANAL", "Conta Contábil", 140};
        cols[2] = {"DESCRICAO", "Descrição", 300};
        modeloContas_ = std::make_unique<plat::qt::RowSetModel>(*contas_, cols);
        modeloContas_->cellHook = DesenhaMarcador(*contas_, 0);
        gradeContas_ = std::make_unique<plat::qt::GridHelper>(*grdCtasContabeis, *modeloContas_);
    }
    // The marks were chosen against the previous origin, and a branch marked then may be the
    // origin now, so the destinations start over.
    AbreDestinos();
    chkTodasFiliaisDestino->setChecked(false);
    lblDicaTodas->hide();
}

// The typed code is padded before the comparison, so "1" already blocks branch "01" while the
// field has not been validated.
void TfrmClonaCtasContabeis::grdFiliaisDblClick() {
    if (destinos_->IsEmpty()) return;
    if (plat::Trim(destinos_->FieldByName("CODEMPRESA").AsString()) == plat::Trim(StrZero(Origem(), 2))) {
        plat::ShowMessage(plat::MsgKind::Warning, "Filial de destino não pode ser a mesma de origem.");
        grdFiliais->setFocus();
        return;
    }
    marcaFilial();
}

// Toggles the current branch and keeps the "Todas" box in step. As the origin cannot be marked, a
// full selection is one less than the row count: with 4 branches the third mark ticks the box, and
// removing a mark unticks it.
void TfrmClonaCtasContabeis::marcaFilial() {
    const int atual = destinos_->RecNo();
    const bool marca = destinos_->FieldByName("MARCADOR").AsString() != "S";
    destinos_->Edit();
    destinos_->FieldByName("MARCADOR").AsString(marca ? "S" : "N");
    destinos_->Post();
    if (!marca) {
        chkTodasFiliaisDestino->setChecked(false);
    } else {
        int marcadas = 0;
        for (int i = 0; i < destinos_->RecordCount(); ++i) marcadas += destinos_->TextAt(i, 0) == "S";
        if (marcadas == destinos_->RecordCount() - 1) chkTodasFiliaisDestino->setChecked(true);
    }
    destinos_->SetRecNo(atual);
}

void TfrmClonaCtasContabeis::chkTodasFiliaisDestinoClick() {
    lblDicaTodas->setVisible(chkTodasFiliaisDestino->isChecked());
    marcaTodasFiliais();
}

// The tick gives the value for the other branches; a row whose code equals the field's text gets
// "N" either way. The loop moves the set's own cursor, which is left on the first row.
void TfrmClonaCtasContabeis::marcaTodasFiliais() {
    const std::string origem = Origem();
    const bool todas = chkTodasFiliaisDestino->isChecked();
    for (destinos_->First(); !destinos_->Eof(); destinos_->Next()) {
        const bool eOrigem = plat::Trim(destinos_->FieldByName("CODEMPRESA").AsString()) == origem;
        destinos_->Edit();
        destinos_->FieldByName("MARCADOR").AsString(!eOrigem && todas ? "S" : "N");
        destinos_->Post();
    }
    destinos_->First();
}

void TfrmClonaCtasContabeis::grdCtasContabeisDblClick() {
    if (!contasAbertas_ || contas_->IsEmpty()) return;
    // The view counts rows from 0 and the row set from 1, so row 0 is record 1. Without this move
    // the mark could land on another record.
    if (grdCtasContabeis->currentIndex().isValid()) contas_->SetRecNo(grdCtasContabeis->currentIndex().row() + 1);
    MarcaRegistro(*contas_, chkTodasContas);
}

void TfrmClonaCtasContabeis::chkTodasContasClick() {
    if (contasAbertas_) MarcaTodos(*contas_, chkTodasContas);
}

// No model exists while no branch is loaded, so it is tested before its columns are read. The
// column's position in the model gives the field to sort by.
void TfrmClonaCtasContabeis::grdCtasContabeisTitleClick(int coluna) {
    if (!modeloContas_ || coluna < 0 || coluna >= static_cast<int>(modeloContas_->Columns().size())) return;
    OrdenaColuna(*contas_, modeloContas_->Columns()[static_cast<size_t>(coluna)].field);
}

// Turns the marks of both grids into a list of branch codes and a list of TContact records and
// leaves the writing to ClonaContas. An exception passes through to btnOkClick, which shows it.
bool TfrmClonaCtasContabeis::clonaContas() {
    std::vector<std::string> destinos;
    for (int i = 0; i < destinos_->RecordCount(); ++i) {
        const std::string codigo = plat::Trim(destinos_->TextAt(i, destinos_->FieldIndex("CODEMPRESA")));
        // The origin is left out even if its row is marked. The comparison relies on
        // validaEmpresaOrigem having padded the field: "1" would not match "01".
        if (codigo == Origem() || destinos_->TextAt(i, 0) != "S") continue;
        destinos.push_back(codigo);
    }
    std::vector<TContact> marcadas;
    grdCtasContabeis->setUpdatesEnabled(false);
    for (int i = 0; i < contas_->RecordCount(); ++i) {
        if (contas_->TextAt(i, 0) != "S") continue;
        auto texto = [&](const char* campo) { return contas_->TextAt(i, contas_->FieldIndex(campo)); };
        TContact c;
        c.ContaAnal = texto("CONTAANAL");
        c.Descricao = texto("DESCRICAO");
        c.NatLancamentos = texto("NATLANCAMENTOS");
        c.NatSaldo = texto("NATSALDO");
        c.AnalSint = texto("ANALSINT");
        c.Grau = contas_->ValueAt(i, contas_->FieldIndex("GRAU")).AsInteger();
        c.ContaRef = texto("CONTAREF");
        // CODALTERDATA may be absent from the columns that Contact.* returns and is then passed as
        // an empty string. The other fields are read without such a test, so the table must have
        // them.
        c.CodAlterData = contas_->FieldIndex("CODALTERDATA") >= 0 ? texto("CODALTERDATA") : std::string();
        marcadas.push_back(c);
    }
    // Turns painting back on whether ClonaContas returns or throws; otherwise the grid would stay
    // frozen behind the error message.
    struct Repinta {
        QWidget* w;
        ~Repinta() { w->setUpdatesEnabled(true); }
    } repinta{grdCtasContabeis};
    return planocontas::ClonaContas(con_, Origem(), destinos, marcadas);
}

// The branch comes first because padding its code reloads both grids; the marks are then tested on
// what is left.
void TfrmClonaCtasContabeis::btnOkClick() {
    if (!validaEmpresaOrigem()) return;
    if (!contasAbertas_ || !ExisteMarcado(*contas_)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Selecione alguma conta para ser clonada.");
        grdCtasContabeis->setFocus();
        return;
    }
    if (!ExisteMarcado(*destinos_)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Selecione alguma filial de destino.");
        grdFiliais->setFocus();
        return;
    }
    bool clonou = false;
    try {
        clonou = clonaContas();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return;
    }
    // A false result shows no message here and leaves the code and the marks as they were.
    if (!clonou) return;
    plat::ShowMessage(plat::MsgKind::Information, "Contas clonadas com sucesso.");
    edtCodEmpresa->clear();
    carregaContas("");
    // carregaContas resets the destinations' box but not this one.
    chkTodasContas->setChecked(false);
    edtCodEmpresa->setFocus();
}

void TfrmClonaCtasContabeis::btnSairClick() {
    if (isVisible()) reject();
}

// Esc works in two steps: with a code typed it empties the screen, and with the field empty it
// closes the dialog.
void TfrmClonaCtasContabeis::TeclaEsc() {
    if (!Origem().empty()) {
        edtCodEmpresa->clear();
        carregaContas("");
        chkTodasContas->setChecked(false);
        return;
    }
    btnSairClick();
}

// Returning true stops the key here. Esc has to be taken this way, since QDialog would close at
// once and skip the first step of TeclaEsc.
bool TfrmClonaCtasContabeis::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) ultimaTecla_ = 0;
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    ultimaTecla_ = enter ? 13 : k->key();
    if (k->key() == Qt::Key_Escape) {
        TeclaEsc();
        return true;
    }
    // Ctrl+Delete is swallowed on both grids; Delete alone goes on to the default handling.
    if ((obj == grdFiliais || obj == grdCtasContabeis) && k->key() == Qt::Key_Delete &&
        (k->modifiers() & Qt::ControlModifier))
        return true;
    if (obj == grdFiliais && k->key() == Qt::Key_Space) {
        grdFiliaisDblClick();
        return true;
    }
    if (obj == grdCtasContabeis && k->key() == Qt::Key_Space) {
        grdCtasContabeisDblClick();
        return true;
    }
    if (obj == edtCodEmpresa) {
        // Tab checks a typed branch as Enter does; the list an empty code opens is Enter's.
        if (plat::qt::TabAdiante(k) && !Origem().empty()) {
            if (validaEmpresaOrigem() && edtCodEmpresa->hasFocus()) focusNextChild();
            return true;
        }
        if (enter) {
            edtCodEmpresaExit();
            // An unknown code has been cleared by now and an empty one has opened the list, so in
            // both cases the focus does not move on.
            if (!Origem().empty() && edtCodEmpresa->hasFocus()) focusNextChild();
            return true;
        }
        // Drops printable characters other than digits and the period. Backspace, arrows and
        // similar keys carry no printable text and pass.
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && k->key() != Qt::Key_Period) return true;
    }
    if (enter) {
        // Since autoDefault is off, the focused button is clicked here; on other controls Enter
        // moves to the next one.
        if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
        else focusNextChild();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}
