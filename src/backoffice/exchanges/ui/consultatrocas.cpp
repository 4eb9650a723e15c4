/*
 * Two dialogs that find a stored exchange and return it as an object: one searches a period with
 * an optional customer and product, the other lists one customer's exchanges beside the items of
 * the current one. OK passes the current IDTROCA to TTrocaBO, keeps the result in Escolhida and
 * accepts; the static function then moves it to the caller, or returns null when nothing was
 * chosen. Both dialogs give their frames the address of UltimaTecla, which the period dialog
 * updates on key events and the customer dialog sets only around its first validation.
 */
#include "backoffice/exchanges/ui/consultatrocas.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/ui/campomascarado.h"
#include "core/messageutil.h"
#include "core/usorotina.h"
#include "dav/erros.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/qt/edits.h"
#include "platform/qt/marcadores.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/ui/frames.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// Auto-default is turned off so that Enter, which the event filters use to move between controls,
// is not taken as a click on a dialog button.
QPushButton* Botao(QWidget* pai, QLayout* l, const char* nome, const char* texto) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

// Gives back what `f` returns. A standard exception goes to RelancaComo with its own text as the
// message; no value is returned after the handler, so that call has to leave by throwing.
template <class F>
auto ProtegidoComCausa(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        dav::RelancaComo(e, e.what());
    }
}

// The main Return key and the keypad Enter count as one key. The type test comes first because the
// cast to QKeyEvent is valid only for a key event.
bool EnterKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(event)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------- by period

TFrmConsultaTrocas::TFrmConsultaTrocas(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmConsultaTrocas");
    setWindowTitle(ToQString("Consulta Trocas"));
    auto* l = new QVBoxLayout(this);
    pnlCabecalho = new QWidget(this);
    pnlCabecalho->setObjectName("pnlCabecalho");
    auto* g = new QGridLayout(pnlCabecalho);
    g->addWidget(new QLabel(ToQString("Período"), pnlCabecalho), 0, 0);
    edtDataIni = new plat::qt::MaskedEdit("99/99/9999;1;_", pnlCabecalho);
    edtDataIni->setObjectName("edtDataIni");
    g->addWidget(edtDataIni, 0, 1);
    g->addWidget(new QLabel(ToQString("a"), pnlCabecalho), 0, 2);
    edtDataFim = new plat::qt::MaskedEdit("99/99/9999;1;_", pnlCabecalho);
    edtDataFim->setObjectName("edtDataFim");
    g->addWidget(edtDataFim, 0, 3);
    vCliente = new TFreCliente(pnlCabecalho);
    vCliente->setObjectName("vCliente");
    vCliente->lbCliente->setText(ToQString("Cliente"));
    g->addWidget(vCliente, 1, 0, 1, 4);
    vProduto = new TFreProduto(pnlCabecalho);
    vProduto->setObjectName("vProduto");
    vProduto->lbProd->setText(ToQString("Produto"));
    g->addWidget(vProduto, 2, 0, 1, 4);
    btnPesquisar = new QPushButton(ToQString("&Pesquisar"), pnlCabecalho);
    btnPesquisar->setObjectName("btnPesquisar");
    btnPesquisar->setAutoDefault(false);
    g->addWidget(btnPesquisar, 3, 3);
    l->addWidget(pnlCabecalho);
    gridTrocas = new QTableView(this);
    gridTrocas->setObjectName("gridTrocas");
    gridTrocas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(gridTrocas);
    auto* b = new QHBoxLayout();
    btnOk = Botao(this, b, "btnOk", "&OK");
    btnOk->setToolTip(ToQString("Ok <Alt + O>"));
    btnCancelar = Botao(this, b, "btnCancelar", "&Cancelar");
    btnSair = Botao(this, b, "btnSair", "&Sair");
    btnSair->setToolTip(ToQString("Sair <Alt + S>"));
    l->addLayout(b);

    // The fields are defined here so that the grid has its structure before the first search.
    // CLIENTE holds code, " - " and name: with a full code of 8 characters, 80 - 8 - 3 leaves 69
    // for the name.
    cdsTrocas.SetFields({{"IDTROCA", plat::FieldType::String, 12},
                         {"CODEMPRESA", plat::FieldType::String, 2},
                         {"DATA", plat::FieldType::DateTime},
                         {"CODCLIENTE", plat::FieldType::String, 8},
                         {"CLIENTE", plat::FieldType::String, 80}});
    // CODCLIENTE has no column of its own because the CLIENTE text already begins with it.
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        cdsTrocas, std::vector<plat::qt::GridColumn>{{"IDTROCA", "Código", 90},
                                                     {"CODEMPRESA", "Filial", 40},
                                                     {"DATA", "Data", 80, "dd/mm/yyyy"},
                                                     {"CLIENTE", "Cliente", 300}});
    gridTrocas->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*gridTrocas, *modelo_, true);

    plat::db::Connection& c = TConexao::get().getConexao();
    // Both frames receive the address of the member that eventFilter writes, so they share its
    // view of the last key.
    vCliente->PConfigura(&c, btnPesquisar, false, &UltimaTecla);
    vProduto->PConfigura(&c, btnPesquisar, false, &UltimaTecla, 0);
    // OK is enabled only by a search that found rows. Escape also reads this state to choose
    // between clearing the search and closing.
    btnOk->setEnabled(false);
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { btnPesquisarClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridTrocas, &QTableView::doubleClicked, this, [this] {
        if (!cdsTrocas.IsEmpty()) btnOkClick();
    });
    // Comes last, once the controls exist: eventFilter relies on receiving the keys of the date
    // edits, the code edits, the grid and the buttons.
    plat::qt::FiltraControlesDaTela(this, this);
}

TFrmConsultaTrocas::~TFrmConsultaTrocas() {
    // Helper before model, since the helper was built on it, and both before cdsTrocas, which the
    // model shows.
    grade_.reset();
    modelo_.reset();
}

void TFrmConsultaTrocas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The window title is the name registered, so changing the title changes what is recorded.
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Checks the start of the period and returns false when the user has to stay on it. An empty start
// is no error: it is filled with the first day of the previous month. On 31 March, IncMonth goes
// back to the last day of February and StartOfTheMonth then gives 1 February.
bool TFrmConsultaTrocas::validaDataInicial() {
    // The mask can leave separators and fillers in an untouched field, so only the digits tell
    // whether a date was typed.
    if (plat::OnlyDigits(edtDataIni->Texto()).empty()) {
        edtDataIni->SetValue(lancamentotroca::TextoData(plat::StartOfTheMonth(plat::IncMonth(plat::Date(), -1))));
        return true;
    }
    CampoMascarado ini(*edtDataIni), fim(*edtDataFim);
    return ValidaPeriodo(ini, fim, "Data inicial", false, "Ini", "data final");
}

// The counterpart for the end of the period, where an empty field becomes today. With both dates
// empty on 10 March, the search covers 1 February to 10 March.
bool TFrmConsultaTrocas::validaDataFinal() {
    if (plat::OnlyDigits(edtDataFim->Texto()).empty()) {
        edtDataFim->SetValue(lancamentotroca::TextoData(plat::Date()));
        return true;
    }
    CampoMascarado ini(*edtDataIni), fim(*edtDataFim);
    return ValidaPeriodo(ini, fim, "Data Inicial", false, "Fim", "Data Final");
}

// Validates the filters, builds a statement holding only the conditions in use, and leaves the
// screen in one of two states: rows found with the header locked, or everything cleared.
void TFrmConsultaTrocas::btnPesquisarClick() {
    // The start is checked first, so an empty one is already filled when the end is compared with
    // it.
    if (!validaDataInicial() || !validaDataFinal()) return;
    // A blank code means no filter. A typed one has to pass its frame's validation, or the search
    // stops here with the header still open.
    if (!plat::Trim(vCliente->Codigo()).empty() && !vCliente->FValidaCliente()) return;
    if (!plat::Trim(vProduto->Codigo()).empty() && !vProduto->FValidaProduto(false)) return;
    TDateTime ini, fim;
    // The texts can be read now because both validators have passed and have filled in the empty
    // dates.
    lancamentotroca::LeData(edtDataIni->Texto(), ini);
    lancamentotroca::LeData(edtDataFim->Texto(), fim);
    const std::string produto = plat::Trim(vProduto->Codigo());
    const std::string cliente = plat::Trim(vCliente->Codigo());
    // The item join can repeat an exchange: three lines of the same product would list it three
    // times, and Distinct brings that back to one row. The inner join on Cliente leaves out an
    // exchange whose customer is not in the register.
    std::string sql =
        "Select Distinct Cab.Idtroca, Cab.Codempresa, Cab.Data, Cab.Codcliente, (Cab.Codcliente || ' - ' || Cli.Nome) Cliente"
        " From Troca_Cab Cab Inner Join Cliente Cli On Cab.Codcliente = Cli.Codcliente";
    // Items are joined only for a product search; without one, an exchange that has no items is
    // still listed.
    if (!produto.empty()) sql += " Inner Join Troca_Item Item On Cab.Idtroca = Item.Idtroca";
    sql += " Where Cab.Data Between :DataIni And :DataFim";
    if (!produto.empty()) sql += " And Item.Codprod = :CODPROD";
    if (!cliente.empty()) sql += " And Cab.Codcliente = :CODCLIENTE";
    sql += " Order By Cab.Idtroca Desc";
    plat::db::Query q(TConexao::get().getConexao());
    q.SetSQL(sql);
    q.ParamByName("DataIni").AsDateTime(plat::DateOf(ini));
    q.ParamByName("DataFim").AsDateTime(plat::DateOf(fim));
    // The optional parameters are bound under the same tests that put them into the text. The two
    // must change together, or a value would be bound to a parameter the statement lacks.
    if (!produto.empty()) q.ParamByName("CODPROD").AsString(produto);
    if (!cliente.empty()) q.ParamByName("CODCLIENTE").AsString(cliente);
    cdsTrocas.EmptyDataSet();
    cdsTrocas.LoadFromQuery(q);
    cdsTrocas.First();
    // An empty result ends in btnCancelarClick, which also wipes the typed filters and dates, so
    // the next search starts from blank fields.
    if (cdsTrocas.IsEmpty()) {
        TMessageUtil::alerta("Não existem trocas com os filtros informados.");
        pnlCabecalho->setEnabled(true);
        btnCancelarClick();
        return;
    }
    // The header is locked while rows are shown, so the filters on screen stay those that produced
    // the list. Cancelar or Escape unlocks it.
    pnlCabecalho->setEnabled(false);
    btnOk->setEnabled(true);
    gridTrocas->setFocus();
}

// If the exchange cannot be fetched the dialog stays open. Escolhida is filled before accept
// because the static function reads it as soon as exec returns.
void TFrmConsultaTrocas::btnOkClick() {
    if (cdsTrocas.IsEmpty()) return;
    auto troca = TTrocaBO::get().buscarTroca(plat::Trim(cdsTrocas.FieldByName("IDTROCA").AsString()));
    if (!troca) return;
    Escolhida = std::move(troca);
    accept();
}

// Takes the screen back to its state before a search: filters, dates and rows are emptied and OK
// is disabled. The header has to be enabled before the last line, as Qt gives no focus to a
// control inside a disabled parent.
void TFrmConsultaTrocas::btnCancelarClick() {
    btnOk->setEnabled(false);
    pnlCabecalho->setEnabled(true);
    vCliente->SetCodigo("");
    vProduto->SetCodigo("");
    edtDataIni->Clear();
    edtDataFim->Clear();
    cdsTrocas.EmptyDataSet();
    vCliente->edCodCliente->setFocus();
}

// Records the last key for the frames and then acts on it. Returning true consumes the event, so
// the control never sees that key.
bool TFrmConsultaTrocas::eventFilter(QObject* watched, QEvent* event) {
    // The recorded key lasts only until a key is released; after that the frames find 0.
    if (event->type() == QEvent::KeyRelease) UltimaTecla = 0;
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys are stored as 13 and other keys under their Qt code.
        UltimaTecla = EnterKey(event) ? 13 : k->key();
        // Tab forward out of a date runs its check, and a refused date swallows the key so the
        // focus stays where it is. An empty date is filled in and lets the focus go on.
        if (plat::qt::TabAdiante(k) && ((watched == edtDataIni && !validaDataInicial()) ||
                                        (watched == edtDataFim && !validaDataFinal())))
            return true;
        if (EnterKey(event)) {
            if (watched == edtDataIni && !validaDataInicial()) return true;
            if (watched == edtDataFim && !validaDataFinal()) return true;
            // Enter on a button is left to Qt; elsewhere it moves to the next control, after the
            // same date checks as Tab.
            if (qobject_cast<QPushButton*>(watched)) return QDialog::eventFilter(watched, event);
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Escape works in two steps: with results on screen it clears them and reopens the
            // header, and the next one closes the dialog.
            if (btnOk->isEnabled()) btnCancelarClick();
            else reject();
            return true;
        }
        // The Up arrow goes back one control, except in the grid, where it has to move between
        // rows.
        if (k->key() == Qt::Key_Up && watched != gridTrocas) {
            focusPreviousChild();
            return true;
        }
        // The two code edits take digits only: "A" is swallowed and "7" goes through. Arrows carry
        // no text and control characters are not printable, so those keys still reach the edit.
        if ((watched == vCliente->edCodCliente || watched == vProduto->edCodProd) && !k->text().isEmpty() &&
            k->key() != Qt::Key_Backspace && !k->text().at(0).isDigit() && k->text().at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The caller owns the returned exchange, and null means the dialog was closed without a choice.
// Escolhida is moved out because `tela` is destroyed on return.
std::unique_ptr<TTroca_cab> TFrmConsultaTrocas::FConsultaTrocas() {
    return ProtegidoComCausa([&]() -> std::unique_ptr<TTroca_cab> {
        TFrmConsultaTrocas tela;
        if (tela.exec() == QDialog::Accepted) return std::move(tela.Escolhida);
        return nullptr;
    });
}

// ---------------------------------------------------------------- by customer

TFrmConsTrocaPorCliente::TFrmConsTrocaPorCliente(QWidget* parent) : QDialog(parent) {
    setObjectName("FrmConsTrocaPorCliente");
    setWindowTitle(ToQString("Consulta Trocas por Cliente"));
    auto* l = new QVBoxLayout(this);
    vCliente = new TFreCliente(this);
    vCliente->setObjectName("vCliente");
    vCliente->lbCliente->setText(ToQString("Cliente"));
    l->addWidget(vCliente);
    auto* grades = new QHBoxLayout();
    grdCabec = new QTableView(this);
    grdCabec->setObjectName("grdCabec");
    grdCabec->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens = new QTableView(this);
    grdItens->setObjectName("grdItens");
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grades->addWidget(grdCabec, 1);
    grades->addWidget(grdItens, 3);
    l->addLayout(grades);
    auto* g = new QGridLayout();
    g->addWidget(new QLabel(ToQString("Motivo"), this), 0, 0);
    edtMotivo = new QLineEdit(this);
    edtMotivo->setObjectName("edtMotivo");
    edtDescMotivo = new QLineEdit(this);
    edtDescMotivo->setObjectName("edtDescMotivo");
    g->addWidget(edtMotivo, 0, 1);
    g->addWidget(edtDescMotivo, 0, 2);
    g->addWidget(new QLabel(ToQString("Justificativa"), this), 1, 0);
    edtJustificativa = new QLineEdit(this);
    edtJustificativa->setObjectName("edtJustificativa");
    g->addWidget(edtJustificativa, 1, 1, 1, 2);
    // These fields only display the current item; mostraItem rewrites them whenever cdsItens
    // reports a change.
    for (QLineEdit* e : {edtMotivo, edtDescMotivo, edtJustificativa}) e->setReadOnly(true);
    lblTroca = new QLabel(ToQString("Valor de Troca R$"), this);
    lblTroca->setObjectName("lblTroca");
    lblValorTroca = new QLabel(this);
    lblValorTroca->setObjectName("lblValorTroca");
    g->addWidget(lblTroca, 2, 0);
    g->addWidget(lblValorTroca, 2, 1);
    l->addLayout(g);
    auto* b = new QHBoxLayout();
    btnOk = Botao(this, b, "btnOk", "&OK");
    btnSair = Botao(this, b, "btnSair", "Sair");
    l->addLayout(b);

    // MARCADOR comes from the query as 'N' for each row, so the list opens with nothing marked; a
    // double click passes the set to MarcaDesmarca.
    cdsCabec.SetFields({{"MARCADOR", plat::FieldType::String, 1},
                        {"IDTROCA", plat::FieldType::String, 12},
                        {"DATA", plat::FieldType::DateTime},
                        {"CODCLIENTE", plat::FieldType::String, 8}});
    cdsItens.SetFields({{"IDTROCA", plat::FieldType::String, 12},   {"IDITEMTROCA", plat::FieldType::Integer},
                        {"CODGRADE", plat::FieldType::String, 4},   {"PRODUTO", plat::FieldType::String, 70},
                        {"QUANTIDADE", plat::FieldType::Float},     {"VALOR", plat::FieldType::Float},
                        {"CODPEDIDO", plat::FieldType::String, 10}, {"TIPODOCTO", plat::FieldType::String, 2},
                        {"NUMNF", plat::FieldType::String, 10},     {"SERIE", plat::FieldType::String, 5},
                        {"JUSTIFICATIVA", plat::FieldType::String, 250}, {"IDMOTIVO", plat::FieldType::Integer},
                        {"MOTIVO", plat::FieldType::String, 30}});
    mCabec_ = std::make_unique<plat::qt::RowSetModel>(
        cdsCabec, std::vector<plat::qt::GridColumn>{
                      {"MARCADOR", "", 24}, {"DATA", "Data", 80, "dd/mm/yyyy"}, {"IDTROCA", "Documento", 90}});
    mCabec_->cellHook = DesenhaMarcador(cdsCabec, 0, false);
    grdCabec->setModel(mCabec_.get());
    gCabec_ = std::make_unique<plat::qt::GridHelper>(*grdCabec, *mCabec_, true);
    mItens_ = std::make_unique<plat::qt::RowSetModel>(
        cdsItens, std::vector<plat::qt::GridColumn>{{"PRODUTO", "Produto", 220},
                                                    {"CODGRADE", "Grade", 50},
                                                    {"QUANTIDADE", "Quantidade", 80, "#,##0.00"},
                                                    {"VALOR", "Valor", 80, "#,##0.00"},
                                                    {"CODPEDIDO", "Pedido", 80},
                                                    {"TIPODOCTO", "Tipo", 40},
                                                    {"NUMNF", "Nota fiscal", 80},
                                                    {"SERIE", "Série", 40}});
    grdItens->setModel(mItens_.get());
    gItens_ = std::make_unique<plat::qt::GridHelper>(*grdItens, *mItens_, true);
    // Changes in the header set reload the items, so they follow the current exchange. Change::Row
    // is left out, so that kind of change does not run the item query again.
    ouvinte_ = cdsCabec.Subscribe([this](plat::RowSet::Change c, int) {
        if (c != plat::RowSet::Change::Row) CarregaItens();
    });
    // No query here: moving among the items only refreshes the reason and justification fields
    // from the row in memory.
    ouvinteItens_ = cdsItens.Subscribe([this](plat::RowSet::Change, int) { mostraItem(); });

    // There is no search button on this screen, hence the null where the period dialog passes
    // btnPesquisar.
    vCliente->PConfigura(&TConexao::get().getConexao(), nullptr, false, &UltimaTecla);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdCabec, &QTableView::doubleClicked, this, [this] { grdCabecDblClick(); });
    // A click reloads the items even when it lands on the exchange that is already current.
    connect(grdCabec, &QTableView::clicked, this, [this] { CarregaItens(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFrmConsTrocaPorCliente::~TFrmConsTrocaPorCliente() {
    // The listeners go first: both capture `this` and write to the set, the label and the edits,
    // so no notification may reach them once teardown has begun.
    cdsCabec.Unsubscribe(ouvinte_);
    cdsItens.Unsubscribe(ouvinteItens_);
    gCabec_.reset();
    gItens_.reset();
    mCabec_.reset();
    mItens_.reset();
}

void TFrmConsTrocaPorCliente::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The rows are loaded before the dialog is shown, so opening it for a customer without
    // exchanges registers no use.
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Loads the exchanges of the code in the frame, which must be set beforehand, and returns false
// when there are none.
bool TFrmConsTrocaPorCliente::Carrega() {
    plat::db::Query q(TConexao::get().getConexao());
    // The order is by column position: 2 is Idtroca, highest first. A column inserted before it
    // would change the sort without an error.
    q.SetSQL("Select 'N' As Marcador, Cabec.Idtroca, Cabec.Data, Cabec.Codcliente From Troca_Cab Cabec"
             " Where Cabec.Codcliente = :CODCLIENTE Order By 2 Desc, 1");
    q.ParamByName("CODCLIENTE").AsString(vCliente->Codigo());
    cdsCabec.EmptyDataSet();
    cdsCabec.LoadFromQuery(q);
    cdsCabec.First();
    // Called directly as well, so that an empty list also clears the items, the total and the
    // reason fields.
    CarregaItens();
    return !cdsCabec.IsEmpty();
}

// Shows the items of the current exchange. The old ones are removed before the test for an empty
// header, so none of them stay on screen when no exchange is left.
void TFrmConsTrocaPorCliente::CarregaItens() {
    cdsItens.EmptyDataSet();
    if (cdsCabec.IsEmpty()) {
        lblValorTroca->clear();
        mostraItem();
        return;
    }
    plat::db::Query q(TConexao::get().getConexao());
    // The left joins keep an item whose reason or product is no longer registered. Such a product
    // shows an empty PRODUTO, since joining text with a null gives null in SQL. Item.Motivo is the
    // reason's code and Mot.Motivo its text, hence the separate alias.
    q.SetSQL("Select Item.Idtroca, Item.Iditemtroca, Item.Codgrade, (Item.Codprod || ' - ' || Prd.Descricao) As Produto,"
             " Item.Quantidade, Item.Valor, Item.Codpedido, Item.Tipodocto, Item.Numnf, Item.Serie, Cabec.Data,"
             " Cabec.Codcliente, Item.Justificativa, Item.Motivo IdMotivo, Mot.Motivo Motivo, '' As Marcador"
             " From Troca_Item Item Inner Join Troca_Cab Cabec On Item.Idtroca = Cabec.Idtroca"
             " Left Join Troca_Motivos Mot On Item.Motivo = Mot.Idmotivo Left Join Produto Prd On Item.Codprod = Prd.Codprod"
             " Where Item.Idtroca = :Idtroca Order By 1, 2");
    q.ParamByName("Idtroca").AsString(cdsCabec.FieldByName("IDTROCA").AsString());
    cdsItens.LoadFromQuery(q);
    cdsItens.First();
    // The total adds VALOR as stored, without multiplying by QUANTIDADE: items of 10 and 4.5 give
    // 14.5 whatever their quantities.
    lblValorTroca->setText(ToQString(plat::FormatFloat("#,##0.00", cdsItens.Sum("VALOR"))));
    mostraItem();
}

// Emptiness is tested before a field is read, because there is no current row then. A null reason
// code is shown as blank, not as a number.
void TFrmConsTrocaPorCliente::mostraItem() {
    const bool vazio = cdsItens.IsEmpty();
    edtMotivo->setText(vazio || cdsItens.FieldByName("IDMOTIVO").IsNull()
                           ? QString()
                           : QString::number(cdsItens.FieldByName("IDMOTIVO").AsInteger()));
    edtDescMotivo->setText(vazio ? QString() : ToQString(cdsItens.FieldByName("MOTIVO").AsString()));
    edtJustificativa->setText(vazio ? QString() : ToQString(cdsItens.FieldByName("JUSTIFICATIVA").AsString()));
}

// Here a double click toggles the mark instead of confirming as in the period dialog.
void TFrmConsTrocaPorCliente::grdCabecDblClick() {
    if (cdsCabec.IsEmpty()) return;
    MarcaDesmarca(cdsCabec);
}

// Takes the current row, whatever is marked. An exchange that cannot be fetched leaves the dialog
// open.
void TFrmConsTrocaPorCliente::btnOkClick() {
    if (cdsCabec.IsEmpty()) return;
    auto troca = TTrocaBO::get().buscarTroca(plat::Trim(cdsCabec.FieldByName("IDTROCA").AsString()));
    if (!troca) return;
    Escolhida = std::move(troca);
    accept();
}

bool TFrmConsTrocaPorCliente::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter moves on from the grids too, so it never confirms a row there; on a button it is
        // left to Qt.
        if (EnterKey(event) && !qobject_cast<QPushButton*>(watched)) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Ctrl+Delete is consumed here and reaches no control.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the list for one customer. A blank code returns null before any screen is built; otherwise
// the caller owns the result, and null stands for no exchanges or no choice.
std::unique_ptr<TTroca_cab> TFrmConsTrocaPorCliente::FConsultaTrocasCliente(const std::string& codCliente) {
    if (plat::Trim(codCliente).empty()) return nullptr;
    return ProtegidoComCausa([&]() -> std::unique_ptr<TTroca_cab> {
        TFrmConsTrocaPorCliente tela;
        tela.vCliente->SetCodigo(codCliente);
        // The frame holds the address of this member, so 13 makes the validation run as if the
        // code had been left with Enter. It goes back to 0 afterwards so that no later check takes
        // Enter for the last key.
        tela.UltimaTecla = 13;
        tela.vCliente->FValidaCliente();
        tela.UltimaTecla = 0;
        // With no exchanges the user gets only the message, and the dialog is never shown.
        if (!tela.Carrega()) {
            TMessageUtil::alerta("Não foi encontrada nenhuma troca para esse cliente.");
            return nullptr;
        }
        if (tela.exec() == QDialog::Accepted) return std::move(tela.Escolhida);
        return nullptr;
    });
}
