/*
 * Runs two search dialogs that hand back a code and a name through global strings. In both, a
 * search drops the old list, builds the statement, loads the rows into a row set and lays a model
 * and a grid helper over it; closing goes through done(), which stores the answer before the rows
 * are dropped. The supplier window answers only when ultimaTecla_ is 13, set by Enter on the grid
 * or a double click, and otherwise empties the answer. The manufacturer window empties its answer
 * when built and takes the current row however it closes.
 */
#include "backoffice/lookups/ui/pesqfornece.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/escolhaaomexer.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/ui/confpesq.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

std::string CodFornecSelecionado;
std::string NomeFornecSelecionado;
std::string& CodFornecPesq = CodFornecSelecionado;
std::string& NomeFornecPesq = NomeFornecSelecionado;
TFPesqFornece* FPesqFornece = nullptr;

std::string CodFabricSelecionado;
std::string DescFabricSelecionado;
TFFiltroFabr* FFiltroFabr = nullptr;

namespace {

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    // QDialog would otherwise let Enter press an auto-default button, while here eventFilter
    // decides what Enter does.
    b->setAutoDefault(false);
    return b;
}

// Qt reports the main Return key and the keypad's Enter as two different keys.
bool Enter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }


} // namespace

// Handing out a reference to a static lets a caller assign the function; while it is empty,
// ConfigurarPesquisaClick opens the real screen.
std::function<void()>& TFPesqFornece::AbreConfPesq() {
    static std::function<void()> f;
    return f;
}

TFPesqFornece::TFPesqFornece(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()), fornece_(std::make_unique<plat::RowSet>()) {
    setObjectName("FPesqFornece");
    setWindowTitle("Pesquisa de Fornecedores");
    // Closing leaves the object alive, so it lasts until its parent or creator deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    auto* esq = new QVBoxLayout();
    Label1 = new QLabel("Digite parte do texto a ser pesquisado", this);
    Label1->setObjectName("Label1");
    Texto = new QLineEdit(this);
    Texto->setObjectName("Texto");
    plat::qt::Maiusculas(Texto);
    cbTipoPesq = new QComboBox(this);
    cbTipoPesq->setObjectName("cbTipoPesq");
    for (const char* t : {"Nome Fornecedor", "Nome Fantasia", "CPF/CNPJ Fornecedor"}) cbTipoPesq->addItem(ToQString(t));
    cbTipoPesq->setCurrentIndex(0);
    esq->addWidget(Label1);
    esq->addWidget(Texto);
    esq->addWidget(cbTipoPesq);
    topo->addLayout(esq, 1);
    rgTipoFiltro = new TRadioGroup("Tipo de filtro", {"&Iniciado por", "&Contendo"}, 1, this);
    rgTipoFiltro->setObjectName("rgTipoFiltro");
    rgTipoFiltro->SetItemIndex(0);
    topo->addWidget(rgTipoFiltro);
    raiz->addLayout(topo);
    GridPesquisa = new QTableView(this);
    GridPesquisa->setObjectName("GridPesquisa");
    GridPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy the grid shows its own actions as the right-click menu, so adding the
    // action below is enough.
    GridPesquisa->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* configurar = new QAction("Configurar Pesquisa", GridPesquisa);
    configurar->setObjectName("ConfigurarPesquisa");
    GridPesquisa->addAction(configurar);
    raiz->addWidget(GridPesquisa, 1);
    auto* baixo = new QHBoxLayout();
    baixo->addStretch(1);
    btPesquisar = Botao("btPesquisar", "&Pesquisar", this);
    btLimpar = Botao("btLimpar", "&Limpar", this);
    btSair = Botao("btSair", "&Sair", this);
    for (QPushButton* b : {btPesquisar, btLimpar, btSair}) baixo->addWidget(b);
    raiz->addLayout(baixo);
    resize(640, 420);
    // Comes after resize because rect() gives the offset: a 640x420 window has its centre at (319,
    // 209), so on a screen centred at (959, 519) it moves to (640, 310).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    connect(btPesquisar, &QPushButton::clicked, this, [this] { btPesquisarClick(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] {
        // Forgetting the last key makes done() treat this as a cancel and empty the answer.
        ultimaTecla_ = 0;
        close();
    });
    connect(configurar, &QAction::triggered, this, [this] { ConfigurarPesquisaClick(); });
    connect(GridPesquisa, &QTableView::doubleClicked, this, [this] {
        // A double click chooses only when the current row has a supplier code; otherwise the
        // window stays as it is.
        if (aberta_ && !fornece_->IsEmpty() && !plat::Trim(fornece_->FieldByName("CODFORNEC").AsString()).empty()) Escolhe();
    });
    // Needs GridPesquisa to exist already, since closing the list detaches the grid's model.
    PCarregaConfiguracao();
    plat::qt::FiltraControlesDaTela(this, this);
    escolha_ = new plat::qt::EscolhaAoMexer(this, {Texto, GridPesquisa});
}

TFPesqFornece::~TFPesqFornece() {
    // The global is cleared only while it points at this object, so a newer window stored there is
    // kept.
    if (FPesqFornece == this) FPesqFornece = nullptr;
}

// The list is closed before the columns change, because its rows were read with the old ones.
// MostraLista then returns early, so after a change of configuration the clerk has to search
// again. A missing configuration row becomes nullopt and brings the design columns.
void TFPesqFornece::PCarregaConfiguracao() {
    auto conf = TConfPesquisaDao(con_).Le("COMBOFORNECE");
    FechaLista();
    consulta_ = MontaConsultaFornece(conf ? std::optional<std::string>(conf->campos) : std::nullopt);
    MostraLista();
}

// Starts each showing with an empty text and no remembered key, so an Enter from before cannot
// count as a choice.
void TFPesqFornece::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    escolha_->Abriu();
    Texto->clear();
    Texto->setFocus();
    ultimaTecla_ = 0;
}

// The order follows the dependencies: the grid helper uses the model and the model uses the row
// set, so the rows go last. A new empty row set replaces the old one instead of null, which lets
// other methods call IsEmpty() or Fornecedores() with no search open.
void TFPesqFornece::FechaLista() {
    grade_.reset();
    modelo_.reset();
    GridPesquisa->setModel(nullptr);
    fornece_ = std::make_unique<plat::RowSet>();
    aberta_ = false;
}

void TFPesqFornece::MostraLista() {
    static const std::pair<const char*, const char*> titulos[] = {
        {"NOME", "Nome"}, {"NOMEFANTASIA", "Nome Fantasia"}, {"CODFORNEC", "Código"}, {"CGCCPF", "CGC/CPF"}};
    std::vector<plat::qt::GridColumn> cols;
    for (const auto& c : consulta_.colunas) {
        // A column that the loaded rows do not have is left out of the grid.
        if (aberta_ && !fornece_->FindField(c)) continue;
        plat::qt::GridColumn g;
        g.field = c;
        // Only the design columns get captions from `titulos`; for configured ones the caption is
        // left empty.
        if (!consulta_.configurada)
            for (const auto& [campo, titulo] : titulos)
                if (c == campo) g.caption = titulo;
        cols.push_back(g);
    }
    // Without an open search there are no rows to show, so btPesquisarClick has to set aberta_
    // before calling this.
    if (!aberta_) return;
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*fornece_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridPesquisa, *modelo_);
    // The supplier's name whole, as every column's text, as the customer search shows them.
    plat::qt::ColunasCabemOTexto(*GridPesquisa);
}

void TFPesqFornece::btPesquisarClick() {
    FechaLista();
    const std::string texto = plat::UpperCase(FromQString(Texto->text()));
    // The combo's positions match the values of TTipoPesqFornece (0, 1, 2), so both must change
    // together. With nothing selected the index is -1, which max turns into 0, a search by Nome.
    auto s = MontaSqlPesqFornece(consulta_.baseSql, static_cast<TTipoPesqFornece>(std::max(0, cbTipoPesq->currentIndex())),
                                 rgTipoFiltro->ItemIndex() == 1, texto);
    plat::db::Query q(con_);
    q.SetSQL(s.sql);
    for (const auto& [nome, valor] : s.parametros) q.ParamByName(nome).AsString(valor);
    fornece_->LoadFromQuery(q);
    aberta_ = true;
    MostraLista();
    // An empty result leaves aberta_ set, so the next Escape clears the list rather than closing
    // the window.
    if (fornece_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não existem fornecedores cadastrados com essas iniciais.");
        Texto->clear();
        Texto->setFocus();
    } else {
        GridPesquisa->setFocus();
        GridPesquisa->selectRow(0);
    }
    ultimaTecla_ = 0;
}

void TFPesqFornece::btLimparClick() {
    FechaLista();
    Texto->clear();
    Texto->setFocus();
}

// Open to a top user, or to one whose CADUSUA row has GERENTE "S". A user without a row is
// refused.
void TFPesqFornece::ConfigurarPesquisaClick() {
    bool permitido = EhUsuarioTopo(NomeUsuarioLogado);
    if (!permitido) {
        plat::db::Query q(con_);
        q.SetSQL("SELECT GERENTE FROM CADUSUA         WHERE USUARIO = :USUARIO");
        q.ParamByName("USUARIO").AsString(NomeUsuarioLogado);
        q.Open();
        permitido = !q.Eof() && plat::Trim(q.FieldByName("GERENTE").AsString()) == "S";
    }
    if (!permitido) {
        plat::ShowMessage(plat::MsgKind::Warning, "Você não tem acesso a configuração dos campos de pesquisa.");
        return;
    }
    // The configuration screen is told which search it edits before it opens.
    DefineTabelaConfPesquisa("COMBOFORNECE");
    if (AbreConfPesq()) AbreConfPesq()();
    else {
        // The screen is created once and reused while FConfPesq is set; the first one created here
        // works on this window's connection.
        if (!FConfPesq) FConfPesq = new TFConfPesq(nullptr, &con_);
        FConfPesq->exec();
    }
    // Runs even when nothing was changed, so an open list is closed as well.
    PCarregaConfiguracao();
}

// Only marks the close as a choice; done() checks it and reads the row.
void TFPesqFornece::Escolhe() {
    ultimaTecla_ = 13;
    close();
}

bool TFPesqFornece::eventFilter(QObject* obj, QEvent* event) {
    // Once closing has begun, keys and focus changes are left to QDialog, so dropping the list
    // cannot start another search or choice.
    if (fechando_) return QDialog::eventFilter(obj, event);
    if (event->type() == QEvent::FocusIn && obj == GridPesquisa) ultimaTecla_ = 0;
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Enter depends on the control with the focus: the grid chooses, a button acts, the text or
    // the filter group searches, and the rest pass the focus on. Returning true keeps the key from
    // reaching the control or the dialog.
    if (Enter(k)) {
        if (obj == GridPesquisa) {
            Escolhe();
            return true;
        }
        if (obj == btPesquisar) btPesquisarClick();
        else if (obj == btLimpar) btLimparClick();
        else if (obj == btSair) close();
        else if (obj == Texto || rgTipoFiltro->isAncestorOf(static_cast<QWidget*>(obj))) btPesquisarClick();
        else focusNextChild();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        // Escape works in two steps: with a text or an open list it clears them, and only with
        // neither does it close.
        if (!Texto->text().isEmpty() || aberta_) btLimparClick();
        else {
            ultimaTecla_ = 0;
            close();
        }
        return true;
    }
    // Up steps back to the previous control, except in the grid and the combo, which need it to
    // move among their own rows and entries.
    if (k->key() == Qt::Key_Up && obj != GridPesquisa && obj != cbTipoPesq) {
        focusPreviousChild();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

void TFPesqFornece::done(int r) {
    if (fechando_) return;
    // Both conditions are needed for a choice. When PodeEscolher() refuses, the else branch
    // empties the answer and the window still closes.
    if (ultimaTecla_ == 13 && escolha_->PodeEscolher()) {
        // Reset before the message, so that the next attempt to close counts as a cancel.
        // Returning without calling QDialog::done keeps the window open.
        ultimaTecla_ = 0;
        if (!aberta_ || fornece_->IsEmpty()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Nenhum fornecedor foi selecionado!", "Atenção! ");
            return;
        }
        CodFornecSelecionado = fornece_->FieldByName("CODFORNEC").AsString();
        // NOME is in the rows only when it is configured; without it the answer has a code and an
        // empty name.
        NomeFornecSelecionado = fornece_->FindField("NOME") ? fornece_->FieldByName("NOME").AsString() : std::string();
    } else {
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
    }
    // From here a second done() returns at once. The flag is not set back, so one window object
    // serves one opening.
    fechando_ = true;
    FechaLista();
    if (FPesqFornece == this) FPesqFornece = nullptr;
    QDialog::done(r);
}

// ---- manufacturer lookup

TFFiltroFabr::TFFiltroFabr(QWidget* owner, int estilo, plat::db::Connection* conexao)
    : QDialog(owner), con_(conexao ? *conexao : DbMirvano().Conexao()), estilo_(estilo),
      fabric_(std::make_unique<plat::RowSet>()) {
    // Emptied here because GuardaEscolha writes only when there is a row; an earlier answer would
    // otherwise look like a new choice.
    CodFabricSelecionado.clear();
    DescFabricSelecionado.clear();
    setObjectName("FFiltroFabr");
    setWindowTitle("Localiza Fabricante");
    auto* raiz = new QVBoxLayout(this);
    Label1 = new QLabel("Digite parte do fabricante a ser pesquisado", this);
    Label1->setObjectName("Label1");
    edtNomeParcial = new QLineEdit(this);
    edtNomeParcial->setObjectName("edtNomeParcial");
    plat::qt::Maiusculas(edtNomeParcial);
    raiz->addWidget(Label1);
    raiz->addWidget(edtNomeParcial);
    dbgrdPesquisa = new QTableView(this);
    dbgrdPesquisa->setObjectName("dbgrdPesquisa");
    dbgrdPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdPesquisa->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(dbgrdPesquisa, 1);
    auto* baixo = new QHBoxLayout();
    baixo->addStretch(1);
    btnLimpar = Botao("btnLimpar", "&Limpar", this);
    btnPesquisar = Botao("btnPesquisar", "&Pesquisar", this);
    btnSair = Botao("btnSair", "&Sair", this);
    for (QPushButton* b : {btnLimpar, btnPesquisar, btnSair}) baixo->addWidget(b);
    raiz->addLayout(baixo);
    resize(480, 360);
    if (owner) move(owner->geometry().center() - rect().center());
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { btnPesquisarClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { close(); });
    // Closing is enough, as done() takes the current row by itself.
    connect(dbgrdPesquisa, &QTableView::doubleClicked, this, [this] {
        if (aberta_) close();
    });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFFiltroFabr::~TFFiltroFabr() {
    if (FFiltroFabr == this) FFiltroFabr = nullptr;
}

void TFFiltroFabr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    edtNomeParcial->setFocus();
}

// Same order as in the supplier window: helper, model, view, then the rows they were built on.
void TFFiltroFabr::FechaLista() {
    grade_.reset();
    modelo_.reset();
    dbgrdPesquisa->setModel(nullptr);
    fabric_ = std::make_unique<plat::RowSet>();
    aberta_ = false;
}

void TFFiltroFabr::btnPesquisarClick() {
    FechaLista();
    plat::db::Query q(con_);
    // A blank text is trimmed to nothing and gives the pattern "%".
    const TSqlPesqFornece s = MontaSqlPesqFabricante(FromQString(edtNomeParcial->text()));
    q.SetSQL(s.sql);
    for (const auto& [nome, valor] : s.parametros) q.ParamByName(nome).AsString(valor);
    fabric_->LoadFromQuery(q);
    aberta_ = true;
    // The statement selects all columns of CadFabr, but the grid shows only these two, which are
    // also the ones GuardaEscolha reads.
    std::vector<plat::qt::GridColumn> cols(2);
    cols[0].field = "CODFABRIC";
    cols[0].caption = "Código";
    cols[1].field = "DESCRICAO";
    cols[1].caption = "Descrição";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*fabric_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgrdPesquisa, *modelo_);
    plat::qt::ColunasCabemOTexto(*dbgrdPesquisa);
    ultimaTecla_ = 0;
    if (fabric_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não existem fabricantes cadastrados com essas iniciais!");
        // Clearing also sets aberta_ to false, so closing after a search without rows leaves the
        // answer empty.
        btnLimparClick();
        return;
    }
    dbgrdPesquisa->setFocus();
    dbgrdPesquisa->selectRow(0);
}

void TFFiltroFabr::btnLimparClick() {
    FechaLista();
    edtNomeParcial->clear();
    edtNomeParcial->setFocus();
}

bool TFFiltroFabr::eventFilter(QObject* obj, QEvent* event) {
    if (fechando_ || event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (Enter(k)) {
        ultimaTecla_ = 13;
        if (obj == dbgrdPesquisa) close();
        else if (obj == edtNomeParcial || obj == btnPesquisar) btnPesquisarClick();
        else if (obj == btnLimpar) btnLimparClick();
        else if (obj == btnSair) close();
        else focusNextChild();
        return true;
    }
    // Unlike the supplier window, the first Escape already closes, whatever is typed or listed.
    if (k->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

void TFFiltroFabr::GuardaEscolha() {
    if (!aberta_ || fabric_->IsEmpty()) return;
    CodFabricSelecionado = fabric_->FieldByName("CODFABRIC").AsString();
    DescFabricSelecionado = fabric_->FieldByName("DESCRICAO").AsString();
}

void TFFiltroFabr::done(int r) {
    if (fechando_) return;
    fechando_ = true;
    // However it closes, an open search hands back the highlighted manufacturer.
    GuardaEscolha();
    // Has to follow GuardaEscolha, which still reads the current row of fabric_.
    FechaLista();
    if (FFiltroFabr == this) FFiltroFabr = nullptr;
    QDialog::done(r);
}
