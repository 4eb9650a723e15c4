/*
 * Shows the accounts that can be marked for one cash account and stores the choice on OK.
 * PCarregaContas must run before the dialog is shown, since it sets the cash account and fills the
 * grid. Toggles change the row set in memory and raise modificado_; OK then sends the unmarked
 * accounts to contascaixa::GravaMarcas. OK, Cancel and the window's close button all end in
 * PFechaCContabLancAvulso, which releases the rows.
 */
#include "backoffice/accounts/ui/dlgccontablancavulso.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/marcadores.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "backoffice/accounts/contascaixa.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFDlgCContabLancAvulso* FDlgCContabLancAvulso = nullptr;

// Returns a reference, so a caller can replace the blocking exec() with a function that drives the
// dialog directly. The static inside the function is built at the first call, so it is ready even
// during the start-up of other globals.
std::function<void(TFDlgCContabLancAvulso&)>& TFDlgCContabLancAvulso::Mostra() {
    static std::function<void(TFDlgCContabLancAvulso&)> f = [](TFDlgCContabLancAvulso& d) { d.exec(); };
    return f;
}

TFDlgCContabLancAvulso::TFDlgCContabLancAvulso(QWidget* parent)
    : QDialog(parent), contas_(std::make_unique<plat::RowSet>()) {
    setObjectName("FDlgCContabLancAvulso");
    setWindowTitle(ToQString("Contas Contábeis Para Lançamento Avulso Do Caixa"));
    auto* raiz = new QVBoxLayout(this);
    GridDados = new QTableView(this);
    GridDados->setObjectName("GridDados");
    GridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(GridDados, 1);
    // Never shown or laid out; it is there to be passed to MarcaRegistro along with the row set.
    chkTodas = new QCheckBox(ToQString("Todas"), this);
    chkTodas->setObjectName("chkTodas");
    chkTodas->hide();
    auto* botoes = new QHBoxLayout();
    btOk = new QPushButton(ToQString("&Ok"), this);
    btOk->setObjectName("btOk");
    btCancela = new QPushButton(ToQString("&Cancelar"), this);
    btCancela->setObjectName("btCancela");
    for (QPushButton* b : {btOk, btCancela}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    tmrDigitacao = new QTimer(this);
    tmrDigitacao->setObjectName("tmrDigitacao");
    // Each key restarts the timer, so digits typed less than 1.5 seconds apart form one search
    // text.
    tmrDigitacao->setSingleShot(true);
    tmrDigitacao->setInterval(1500);
    resize(460, 420);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(tmrDigitacao, &QTimer::timeout, this, [this] { tmrDigitacaoTimer(); });
    connect(GridDados, &QTableView::doubleClicked, this, [this] { GridDadosDblClick(); });
    connect(GridDados->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { GridDadosTitleClick(c); });
    // The filter on the grid sees keys before the view uses them; the one on the dialog gets an
    // Esc that a focused button passes up.
    GridDados->installEventFilter(this);
    installEventFilter(this);
}

TFDlgCContabLancAvulso::~TFDlgCContabLancAvulso() {
    // The test keeps the destruction of one instance from clearing a pointer that already refers
    // to another.
    if (FDlgCContabLancAvulso == this) FDlgCContabLancAvulso = nullptr;
}

void TFDlgCContabLancAvulso::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// The query is read into a new set before the old one is touched, so if it throws, the grid keeps
// its rows. After that the helper and the model go before the set they were built on.
void TFDlgCContabLancAvulso::Abre() {
    plat::db::Connection& con = con_ ? *con_ : cnMirvano().Conexao();
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con);
    q.SetSQL(contascaixa::SqlCarregaContas());
    q.ParamByName("PContaCxa").AsString(contaCx_);
    q.Open();
    novo->LoadFromQuery(q);
    grade_.reset();
    modelo_.reset();
    contas_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "MARCADOR";
    cols[0].caption = "Selec.";
    cols[0].width = 44;
    cols[1].field = "REDUZIDA";
    cols[1].caption = "Reduzida";
    cols[2].field = "DESCRICAO";
    cols[2].caption = "Descrição";
    cols[2].width = 300;
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*contas_, cols);
    modelo_->cellHook = DesenhaMarcador(*contas_, 0);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridDados, *modelo_);
    contas_->First();
}

// Clears the change flag and the search text left by an earlier use; with the flag still up, OK
// would write marks the user had not touched.
void TFDlgCContabLancAvulso::PCarregaContas(const std::string& codEmpresa, const std::string& contaCx) {
    codEmpresa_ = codEmpresa;
    contaCx_ = contaCx;
    modificado_ = false;
    digitado_.clear();
    Abre();
}

// The flag records that a toggle took place, not a difference: marking and unmarking the same row
// still makes OK store.
void TFDlgCContabLancAvulso::GridDadosDblClick() {
    if (contas_->IsEmpty()) return;
    MarcaRegistro(*contas_, chkTodas);
    modificado_ = true;
}

// Jumps to the first row whose REDUZIDA starts with the digits typed so far. With rows 105, 120
// and 131, "1" goes to 105 and a following "2" makes "12" and goes to 120; a "9" after that
// matches nothing and returns to the first row. A twelfth character empties the text and no search
// is made.
void TFDlgCContabLancAvulso::GridDadosKeyPress(char c) {
    digitado_ += c;
    if (digitado_.size() > 11) digitado_.clear();
    tmrDigitacao->start();
    if (c < '0' || c > '9' || digitado_.empty() || contas_->IsEmpty()) return;
    const int indice = contas_->FieldIndex("REDUZIDA");
    for (int i = 0; i < contas_->RecordCount(); ++i) {
        if (contas_->TextAt(i, indice).rfind(digitado_, 0) == 0) {
            contas_->SetRecNo(i + 1);
            return;
        }
    }
    contas_->First();
}

void TFDlgCContabLancAvulso::tmrDigitacaoTimer() {
    tmrDigitacao->stop();
    digitado_.clear();
}

// The model is null before the first load and after closing, so it is tested first.
void TFDlgCContabLancAvulso::GridDadosTitleClick(int coluna) {
    if (!modelo_ || coluna < 0 || coluna >= static_cast<int>(modelo_->Columns().size())) return;
    OrdenaColuna(*contas_, modelo_->Columns()[static_cast<size_t>(coluna)].field);
}

// With no toggle nothing is written. Otherwise the list holds the rows left at "N": if 10 is
// marked and 20 and 30 are not, it is {20, 30}. With all rows marked the list is empty and
// GravaMarcas is still called.
void TFDlgCContabLancAvulso::btOkClick() {
    if (modificado_) {
        std::vector<int> desmarcadas;
        const int marca = contas_->FieldIndex("MARCADOR"), reduzida = contas_->FieldIndex("REDUZIDA");
        for (int i = 0; i < contas_->RecordCount(); ++i)
            if (contas_->TextAt(i, marca) == "N") desmarcadas.push_back(contas_->ValueAt(i, reduzida).AsInteger());
        try {
            contascaixa::GravaMarcas(con_ ? *con_ : cnMirvano().Conexao(), contaCx_, desmarcadas);
        } catch (const std::exception& e) {
            // The marks stored before stay; the dialog stays open with the user's marks.
            plat::ShowMessage(plat::MsgKind::Warning, e.what());
            return;
        }
    }
    PFechaCContabLancAvulso();
}

void TFDlgCContabLancAvulso::btCancelaClick() { PFechaCContabLancAvulso(); }

// A new empty set replaces the rows so that contas_ is never null for the handlers that
// dereference it. The result is Rejected even after OK, so a caller cannot tell from it whether
// marks were stored.
void TFDlgCContabLancAvulso::PFechaCContabLancAvulso() {
    tmrDigitacao->stop();
    grade_.reset();
    modelo_.reset();
    contas_ = std::make_unique<plat::RowSet>();
    // Calls done() directly, because reject() is overridden to come back to this method and would
    // recurse.
    if (isVisible()) QDialog::done(QDialog::Rejected);
    setResult(QDialog::Rejected);
}

// QDialog calls reject() when the window is closed by its frame, so that way out gets the same
// cleanup.
void TFDlgCContabLancAvulso::reject() { PFechaCContabLancAvulso(); }

void TFDlgCContabLancAvulso::TeclaEsc() {
    if (modificado_) {
        Abre();
        return;
    }
    GridDados->setFocus();
    btCancelaClick();
}

bool TFDlgCContabLancAvulso::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        TeclaEsc();
        return true;
    }
    if (obj != GridDados) return QDialog::eventFilter(obj, event);
    // Enter toggles the mark just as Space does and is consumed, so it does not reach the buttons.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space) {
        GridDadosDblClick();
        return true;
    }
    const QString t = k->text();
    // Printable keys are taken from the view, so its built-in keyboard search does not compete
    // with the one on REDUZIDA.
    if (!t.isEmpty() && t.at(0).isPrint()) {
        GridDadosKeyPress(static_cast<char>(t.at(0).toLatin1()));
        return true;
    }
    return QDialog::eventFilter(obj, event);
}
