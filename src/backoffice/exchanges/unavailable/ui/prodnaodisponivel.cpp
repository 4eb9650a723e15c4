/*
 * Runs the modal screen where a request for unavailable products is entered, altered, deleted or
 * consulted. A mode button sets modo_ and calls PPreparaModo, which opens and closes controls to
 * suit; FCarregaSolicitacao fills the header and cdItens_ from the DAO. Items are edited one at a
 * time in their own fields and kept in cdItens_ until BtOkClick checks the header and hands
 * request and items to the DAO in one call. carregada_ tells a mode that a request is already on
 * screen, so no number is asked for. eventFilter runs the field checks on Enter and Tab.
 */
#include "backoffice/exchanges/unavailable/ui/prodnaodisponivel.h"
#include "platform/qt/aolado.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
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

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/teclas.h"
#include "platform/qt/qtmessages.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/produtodao.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/exchanges/unavailable/ui/periodo.h"
#include "backoffice/exchanges/unavailable/ui/pesqsolprodnaodisp.h"
#include "backoffice/exchanges/unavailable/ui/rlsolprod.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using solprod::Aparado;
using solprod::Aviso;
using uClassSolProdNaoDisp::TColItens;

// The constructor sets this and the destructor clears it, so AbreProdutosNaoDisponiveis can tell
// whether a screen already exists.
TfrmProdutosNaoDisponiveis* frmProdutosNaoDisponiveis = nullptr;

namespace {

// Text of the date field with nothing typed: ten characters, with blanks where the digits go.
// FConfereData compares against it to tell a blank date from an invalid one.
constexpr const char* kDataVazia = "  /  /    ";
// Key under which Nivel asks for the access level. It is spelled with a capital F, unlike the
// object name set in the constructor.
constexpr const char* kNomeForm = "FrmProdutosNaoDisponiveis";
constexpr const char* kAvulso =
    "O Lançamento de Produto Indisponível será gravado, mas não será enviado\re-mail ao cliente quando a mercadoria "
    "chegar para os Produtos Avulsos.\rSomente será enviado e-mail para os produtos cadastrados.";

std::string Txt(const QLineEdit* e) { return FromQString(e->text()); }
QPushButton* Botao(const char* nome, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an edit
    // field would then press one of them. On this screen Enter is handled by eventFilter.
    b->setAutoDefault(false);
    return b;
}

// A tamanho of 0 leaves Qt's own length limit in place. With maiusculas set, only typed text is
// raised to capitals; text put in by setText from the code goes in as it is.
QLineEdit* Edit(const char* nome, QWidget* pai, int tamanho = 0, bool maiusculas = false) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho) e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // Text already in capitals is left alone, because setText would needlessly reset the
            // cursor and the undo history.
            if (t == t.toUpper()) return;
            // setText sends the cursor to the end, so the position is kept and put back; otherwise
            // a letter typed in the middle of a code would throw the cursor to its end. setText
            // does not emit textEdited, so this handler does not call itself.
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    return e;
}

} // namespace

// ---------------------------------------------------------------- openings

std::function<std::pair<std::string, std::string>()>& TfrmProdutosNaoDisponiveis::PesquisaCliente() {
    // The function is static and handed out by non-const reference, so a caller can put another
    // search in its place. FConfereCliente tests it for emptiness before calling and treats an
    // empty one as a search with no choice.
    static std::function<std::pair<std::string, std::string>()> f = [] {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente();
        FPesqCliente->exec();
        // The search window answers through these two globals. They are copied and then cleared,
        // so that a later search closed without a choice cannot give back the previous customer.
        auto r = std::make_pair(CodClientePesq, NomeClientePesq);
        CodClientePesq.clear();
        NomeClientePesq.clear();
        return r;
    };
    return f;
}

std::function<std::pair<std::string, std::string>()>& TfrmProdutosNaoDisponiveis::PesquisaProduto() {
    // Works like PesquisaCliente, with the product globals carrying code and description. An empty
    // code in the pair means that nothing was chosen.
    static std::function<std::pair<std::string, std::string>()> f = [] {
        if (!FPesqProduto) FPesqProduto = new TFPesqProduto();
        FPesqProduto->exec();
        auto r = std::make_pair(CodProdutoPesq, DescricaoProdutoPesq);
        CodProdutoPesq.clear();
        DescricaoProdutoPesq.clear();
        return r;
    };
    return f;
}

std::function<int32_t()>& TfrmProdutosNaoDisponiveis::PesquisaSolicitacao() {
    static std::function<int32_t()> f = [] {
        // The dialog lives on the stack, so the number is read before it is destroyed. It starts
        // at 0, which BtPesqClick takes as no choice.
        TfrmPesqSolProdNaoDisp tela;
        tela.exec();
        return tela.SolicitacaoEscolhida;
    };
    return f;
}

std::function<void()>& TfrmProdutosNaoDisponiveis::AbreRelatorio() {
    // Replaceable in the same way as the searches; BtListaClick does nothing when the function is
    // empty.
    static std::function<void()> f = [] {
        TRlSolProd tela;
        tela.exec();
    };
    return f;
}

void AbreProdutosNaoDisponiveis() {
    // The result of new is not kept here because the constructor stores the object in
    // frmProdutosNaoDisponiveis, which the next line reads. If a screen already exists, that one
    // is shown.
    if (!frmProdutosNaoDisponiveis) new TfrmProdutosNaoDisponiveis();
    TfrmProdutosNaoDisponiveis* tela = frmProdutosNaoDisponiveis;
    // The program takes the screen's title while it runs, and its own back afterwards: the main
    // window on view must not keep naming a screen already closed.
    {
        const plat::qt::TituloDoPrograma titulo(tela->windowTitle());
        tela->exec();
        // The destructor sets the global back to null, so the next opening builds a fresh screen.
        delete tela;
    }
}

// ---------------------------------------------------------------- construction

TfrmProdutosNaoDisponiveis::TfrmProdutosNaoDisponiveis(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent),
      con_(conexao ? *conexao : cnMirvano().Conexao()),
      dao_(std::make_unique<TClassSolProdNaoDispDAO>(con_)),
      atual_(std::make_unique<TClassSolicitacaoProduto>()),
      cdItens_(std::make_unique<plat::RowSet>()),
      cdVendedores_(std::make_unique<plat::RowSet>()),
      cdGrade_(std::make_unique<plat::RowSet>()) {
    // Set before anything else in the body, so that code run while the controls are being built
    // already finds the screen.
    frmProdutosNaoDisponiveis = this;
    setObjectName("frmProdutosNaoDisponiveis");
    setWindowTitle(ToQString("Lançamento de Produto Indisponível"));
    // The item rows need their fields before CriaControles binds the grid model to this row set.
    // The row set is emptied afterwards but not replaced, because the model was built on this very
    // object.
    cdItens_->SetFields({{"NUM_SOLICITACAO", plat::FieldType::Integer},
                         {"CODPROD", plat::FieldType::String, 20},
                         {"DESCRICAO", plat::FieldType::String, 50},
                         {"CODGRADE", plat::FieldType::String, 20},
                         {"QTDE_SOL", plat::FieldType::Float},
                         {"PRECO_ATUAL", plat::FieldType::Float},
                         {"GRADE", plat::FieldType::String, 50},
                         {"UNIDADE", plat::FieldType::String, 20},
                         {"ENVIAR_EMAIL", plat::FieldType::Integer}});
    // Sellers and grades are held twice: in these row sets, against which FConfereVendedor and
    // FConfereGrade check a typed code, and in the combos, which show them.
    cdVendedores_->SetFields({{"CODIGO", plat::FieldType::String, 10}, {"VENDEDOR", plat::FieldType::String, 20}});
    cdGrade_->SetFields({{"CODGRADE", plat::FieldType::String, 4}, {"GRADE", plat::FieldType::String, 40}});
    CriaControles();
    // Runs after CriaControles because the controls must exist by then.
    plat::qt::FiltraControlesDaTela(this, this);
}

TfrmProdutosNaoDisponiveis::~TfrmProdutosNaoDisponiveis() {
    // The helper was built on the model and the model on cdItens_, so they are taken down in the
    // opposite order before the members go.
    grade_.reset();
    modelo_.reset();
    try {
        // Ends a transaction that may still be open. The exception is swallowed because one
        // leaving a destructor would terminate the program.
        dao_->cancelaTransacao();
    } catch (...) {
    }
    // The global is cleared only if it still points here; a screen built later may have taken its
    // place.
    if (frmProdutosNaoDisponiveis == this) frmProdutosNaoDisponiveis = nullptr;
}

// Builds the controls, then the signals, and only then sets the starting state, since BotoesItem,
// CamposCabecalho and CamposItem touch controls from all over the screen. Widgets get this dialog
// as parent, which deletes them.
void TfrmProdutosNaoDisponiveis::CriaControles() {
    auto* raiz = new QVBoxLayout(this);
    auto* botoes = new QHBoxLayout();
    BtInc = Botao("BtInc", "&Inclusão", this);
    BtAlt = Botao("BtAlt", "&Alteração", this);
    BtExc = Botao("BtExc", "&Exclusão", this);
    BtCons = Botao("BtCons", "&Consulta", this);
    BtPesq = Botao("BtPesq", "&Pesquisa", this);
    BtPesq->setToolTip(ToQString("Botão direito do mouse configura"));
    BtLista = Botao("BtLista", "I&mprimir", this);
    BtSair = Botao("BtSair", "&Sair", this);
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair}) botoes->addWidget(b);
    raiz->addLayout(botoes);

    auto* g = new QGridLayout();
    // Puts a label in the grid at row l and column c. The row numbers run on from the header, 0 to
    // 7, to the item fields, 8 to 11, so a new header row means moving the item rows down.
    auto rotulo = [this, g](const char* nome, const char* texto, int l, int c) {
        auto* r = new QLabel(ToQString(texto), this);
        r->setObjectName(nome);
        g->addWidget(r, l, c);
    };
    EdtSolicitacao = new TNumEdit(this);
    EdtSolicitacao->setObjectName("EdtSolicitacao");
    // A request number has no decimals. Six characters and a top of 999999 go together, and the
    // value fits easily in the int32_t it is cast to later.
    EdtSolicitacao->SetDecimals(0);
    EdtSolicitacao->setMaxLength(6);
    EdtSolicitacao->MaxValue = 999999;
    MaskData = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    MaskData->setObjectName("MaskData");
    CodVendedor = Edit("CodVendedor", this, 4);
    MostraVendedor = new QComboBox(this);
    MostraVendedor->setObjectName("MostraVendedor");
    Observacao = Edit("Observacao", this, 500);
    // Capitals are forced here and on CodProd. For CodProd this matters to ProdutoAvulso, which
    // looks for a capital P or S at the start of the code.
    CodCliente = Edit("CodCliente", this, 8, true);
    MostraCliente = Edit("MostraCliente", this, 60);
    Fone = new plat::qt::MaskedEdit("", this);
    Fone->setObjectName("Fone");
    Fone->setMaxLength(15);
    celular = new plat::qt::MaskedEdit("", this);
    celular->setObjectName("celular");
    celular->setMaxLength(20);
    email = Edit("email", this, 60);
    chkEnviar_Email = new QCheckBox(ToQString("Enviar e-mail quando a mercadoria chegar"), this);
    chkEnviar_Email->setObjectName("chkEnviar_Email");
    btnAjudaEnviarEmail = Botao("btnAjudaEnviarEmail", "?", this);
    plat::qt::BotaoAoLado(btnAjudaEnviarEmail, QKeySequence(Qt::ALT | Qt::Key_J));
    lblStatusEmail = new QLabel(ToQString("Email já enviado para a solicitação de produto indisponível."), this);
    lblStatusEmail->setObjectName("lblStatusEmail");
    lblStatusEmail->hide();
    rotulo("lblSolicitacao", "Solicitação", 0, 0);
    g->addWidget(EdtSolicitacao, 0, 1);
    rotulo("lblData", "Data", 0, 2);
    g->addWidget(MaskData, 0, 3);
    rotulo("lblVendedor", "Vendedor", 1, 0);
    g->addWidget(CodVendedor, 1, 1);
    g->addWidget(MostraVendedor, 1, 2, 1, 2);
    rotulo("lblObservacao", "Observação", 2, 0);
    g->addWidget(Observacao, 2, 1, 1, 3);
    rotulo("lblCliente", "Cliente", 3, 0);
    g->addWidget(CodCliente, 3, 1);
    rotulo("lblNome", "Nome", 3, 2);
    g->addWidget(MostraCliente, 3, 3);
    rotulo("lblFone", "Telefone", 4, 0);
    g->addWidget(Fone, 4, 1);
    rotulo("lblCelular", "Celular", 4, 2);
    g->addWidget(celular, 4, 3);
    rotulo("lblEmail", "E-mail cliente", 5, 0);
    g->addWidget(email, 5, 1, 1, 3);
    g->addWidget(chkEnviar_Email, 6, 0, 1, 3);
    g->addWidget(btnAjudaEnviarEmail, 6, 3);
    g->addWidget(lblStatusEmail, 7, 0, 1, 4);

    CodProd = Edit("CodProd", this, 20, true);
    MostraProduto = Edit("MostraProduto", this, 50);
    CodGrade = Edit("CodGrade", this, 4);
    MostraGrade = new QComboBox(this);
    MostraGrade->setObjectName("MostraGrade");
    PrecoAtual = new TNumEdit(this);
    PrecoAtual->setObjectName("PrecoAtual");
    PrecoAtual->SetDecimals(2);
    PrecoAtual->MaxValue = 999999.99;
    EdtUnidSaida = Edit("EdtUnidSaida", this);
    QtdSolicitada = new TNumEdit(this);
    QtdSolicitada->setObjectName("QtdSolicitada");
    QtdSolicitada->SetDecimals(2);
    QtdSolicitada->MinValue = -9999999.99;
    QtdSolicitada->MaxValue = 999999.99;
    rotulo("lblProduto", "Produto", 8, 0);
    g->addWidget(CodProd, 8, 1);
    rotulo("lblDescricao", "Descrição", 8, 2);
    g->addWidget(MostraProduto, 8, 3);
    rotulo("lblGrade", "Grade", 9, 0);
    g->addWidget(CodGrade, 9, 1);
    g->addWidget(MostraGrade, 9, 2, 1, 2);
    rotulo("lblPreco", "Preço atual", 10, 0);
    g->addWidget(PrecoAtual, 10, 1);
    rotulo("lblUnid", "Unid. Saída", 10, 2);
    g->addWidget(EdtUnidSaida, 10, 3);
    rotulo("lblQtd", "Qtde. Solicitada", 11, 0);
    g->addWidget(QtdSolicitada, 11, 1);
    raiz->addLayout(g);

    auto* itens = new QHBoxLayout();
    BtIncItem = Botao("BtIncItem", "&Incluir", this);
    BtAltItem = Botao("BtAltItem", "&Alterar", this);
    BtExItem = Botao("BtExItem", "&Excluir", this);
    BtSalvarItem = Botao("BtSalvarItem", "Sal&var", this);
    BtCanItem = Botao("BtCanItem", "Ca&ncelar", this);
    for (QPushButton* b : {BtIncItem, BtAltItem, BtExItem, BtSalvarItem, BtCanItem}) itens->addWidget(b);
    raiz->addLayout(itens);

    GridItens = new QTableView(this);
    GridItens->setObjectName("GridItens");
    // The grid stays out of the tab order, so Enter and Tab go from field to field without
    // stopping on it; rows are picked with the mouse.
    GridItens->setFocusPolicy(Qt::NoFocus);
    GridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridItens->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    std::vector<plat::qt::GridColumn> cols(5);
    // campos and titulos run in parallel with cols: the same index must mean the same column in
    // both, and the size of 5 appears in cols and in the loop.
    const char* campos[] = {"CODPROD", "DESCRICAO", "CODGRADE", "QTDE_SOL", "PRECO_ATUAL"};
    const char* titulos[] = {"COD.PROD", "DESCRIÇÃO", "GRADE", "QTD.SOLICITADA", "PREÇO ATUAL"};
    for (size_t i = 0; i < 5; ++i) {
        cols[i].field = campos[i];
        cols[i].caption = titulos[i];
        // Indexes 3 and 4 are QTDE_SOL and PRECO_ATUAL, the two numeric columns. Moving a column
        // means changing this test as well.
        if (i >= 3) cols[i].mask = "#,##0.00";
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*cdItens_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridItens, *modelo_);
    raiz->addWidget(GridItens, 1);

    auto* acoes = new QHBoxLayout();
    BtOk = Botao("BtOk", "&Ok", this);
    BtCancelar = Botao("BtCancelar", "&Cancelar", this);
    acoes->addStretch(1);
    acoes->addWidget(BtOk);
    acoes->addWidget(BtCancelar);
    raiz->addLayout(acoes);
    Barra = new QStatusBar(this);
    Barra->setObjectName("Barra");
    Barra->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* p = new QLabel(this);
        // The labels are named Painel0 and Painel1. Status and SetStatus find the first one by
        // that name, so renaming it would silently leave the mode text unshown.
        p->setObjectName(ToQString("Painel" + std::to_string(i)));
        p->setMinimumWidth(i == 0 ? 150 : 50);
        Barra->addWidget(p);
    }
    raiz->addWidget(Barra);
    resize(720, 600);

    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtLista, &QPushButton::clicked, this, [this] { BtListaClick(); });
    // Closes through FechaPelaTela, the same way Escape does, so both exits behave alike.
    connect(BtSair, &QPushButton::clicked, this, [this] { FechaPelaTela(*this); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(BtIncItem, &QPushButton::clicked, this, [this] { BtIncItemClick(); });
    connect(BtAltItem, &QPushButton::clicked, this, [this] { BtAltItemClick(); });
    connect(BtExItem, &QPushButton::clicked, this, [this] { BtExItemClick(); });
    connect(BtSalvarItem, &QPushButton::clicked, this, [this] { BtSalvarItemClick(); });
    connect(BtCanItem, &QPushButton::clicked, this, [this] { BtCanItemClick(); });
    // Uses clicked, which setChecked does not emit. Ticking the box from code, as happens when a
    // request is loaded or a row is shown, therefore raises none of the warnings meant for the
    // clerk.
    connect(chkEnviar_Email, &QCheckBox::clicked, this, [this] { chkEnviar_EmailClick(); });
    connect(btnAjudaEnviarEmail, &QPushButton::clicked, this, [this] { btnAjudaEnviarEmailClick(); });
    connect(GridItens, &QTableView::clicked, this, [this] { GridItensCellClick(); });
    // The combos and their codes follow each other.
    connect(CodVendedor, &QLineEdit::textEdited, this,
            [this](const QString& t) { MostraVendedor->setCurrentIndex(MostraVendedor->findData(t.trimmed())); });
    // The pairs do not chase each other: textEdited comes only from typing and activated only from
    // a choice made by the user, while setText and setCurrentIndex emit neither. A code that is
    // not in the list gives findData -1, which leaves the combo blank.
    connect(MostraVendedor, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { CodVendedor->setText(MostraVendedor->itemData(i).toString()); });
    connect(CodGrade, &QLineEdit::textEdited, this,
            [this](const QString& t) { MostraGrade->setCurrentIndex(MostraGrade->findData(t.trimmed())); });
    connect(MostraGrade, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { CodGrade->setText(MostraGrade->itemData(i).toString()); });

    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BotoesItem(false);
    // BotoesItem(false) has just enabled Salvar and Cancelar, since it treats false as an item
    // being edited. These two lines turn them off again, as no mode has been chosen yet.
    BtSalvarItem->setEnabled(false);
    BtCanItem->setEnabled(false);
    CamposCabecalho(false);
    CamposItem(false);
    // This field is only for display: it takes the unit from the product or from the item row.
    EdtUnidSaida->setEnabled(false);
    EdtSolicitacao->setEnabled(false);
    VigiaEdicao(*this);
}

// Each showing goes back to the state with no mode chosen. The base class handles the event first,
// so focus is set on a dialog that is already being shown.
void TfrmProdutosNaoDisponiveis::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    PModoInicial();
}

// Gives the name of the edit in progress, or an empty text when there is none. Inclusão counts
// from the moment the mode starts; Alteração also needs carregada_.
std::string TfrmProdutosNaoDisponiveis::EdicaoAberta() const {
    if (modo_ == "I") return "Inclusão";
    if (modo_ == "A" && carregada_) return "Alteração";
    return "";
}

void TfrmProdutosNaoDisponiveis::closeEvent(QCloseEvent* event) {
    try {
        // Closing abandons a transaction left open. A failure here must not stop the window from
        // closing, nor may an exception pass through Qt's event handling.
        dao_->cancelaTransacao();
    } catch (...) {
    }
    QDialog::closeEvent(event);
}

std::string TfrmProdutosNaoDisponiveis::Status() const {
    // Looks the label up by name and gives an empty text if it is not found.
    auto* p = findChild<QLabel*>("Painel0");
    return p ? FromQString(p->text()) : std::string();
}

void TfrmProdutosNaoDisponiveis::SetStatus(const std::string& texto) {
    if (auto* p = findChild<QLabel*>("Painel0")) p->setText(ToQString(texto));
}

std::string TfrmProdutosNaoDisponiveis::Nivel() const { return NivelAcessoForm(kNomeForm); }

// ---------------------------------------------------------------- field groups

void TfrmProdutosNaoDisponiveis::CamposCabecalho(bool h) {
    for (QWidget* w : std::initializer_list<QWidget*>{MaskData, CodVendedor, MostraVendedor, Observacao, CodCliente,
                                                       Fone, celular, email, chkEnviar_Email})
        w->setEnabled(h);
    // The name can be typed only under customer code 00000000; for other codes it comes from the
    // customer record.
    MostraCliente->setEnabled(h && Aparado(CodCliente) == "00000000");
}

// Opens or closes the item fields. CodProd must hold its final text first: with P12345 in it the
// description and price open too, with 012345 they stay closed.
void TfrmProdutosNaoDisponiveis::CamposItem(bool h) {
    for (QWidget* w : std::initializer_list<QWidget*>{CodProd, CodGrade, MostraGrade, QtdSolicitada}) w->setEnabled(h);
    MostraProduto->setEnabled(h && ProdutoAvulso());
    PrecoAtual->setEnabled(h && ProdutoAvulso());
}

// Leaves the e-mail check box as it is, so the mark carries over from one new request to the next.
// Cancelling clears it separately.
void TfrmProdutosNaoDisponiveis::LimpaCabecalho() {
    EdtSolicitacao->clear();
    MaskData->Clear();
    CodVendedor->clear();
    MostraVendedor->setCurrentIndex(-1);
    Observacao->clear();
    CodCliente->clear();
    MostraCliente->clear();
    Fone->Clear();
    celular->Clear();
    email->clear();
    lblStatusEmail->hide();
}

void TfrmProdutosNaoDisponiveis::LimpaItem() {
    CodProd->clear();
    MostraProduto->clear();
    CodGrade->clear();
    MostraGrade->clear();
    // The row set goes together with the combo, or FConfereGrade would accept a grade of the
    // previous product.
    cdGrade_->EmptyDataSet();
    PrecoAtual->SetValue(0);
    EdtUnidSaida->clear();
    QtdSolicitada->SetValue(0);
}

// True means that no item is being edited: a new one may be started, and rows may be altered or
// deleted if there are any. False leaves only Salvar and Cancelar. It reads cdItens_, so rows must
// be added or removed before the call.
void TfrmProdutosNaoDisponiveis::BotoesItem(bool e) {
    BtIncItem->setEnabled(e);
    BtAltItem->setEnabled(e && !cdItens_->IsEmpty());
    BtExItem->setEnabled(e && !cdItens_->IsEmpty());
    BtSalvarItem->setEnabled(!e);
    BtCanItem->setEnabled(!e);
}

// Fills the row set and the combo from one query. The code goes into the combo as item data, which
// is what findData searches and what a choice copies to CodVendedor.
void TfrmProdutosNaoDisponiveis::RecarregaVendedores() {
    cdVendedores_->EmptyDataSet();
    MostraVendedor->clear();
    auto lista = dao_->buscarVendedores();
    for (int i = 0; i < lista->Count(); ++i) {
        cdVendedores_->Append();
        cdVendedores_->FieldByName("CODIGO").AsString(lista->GetItem(i)->CodVendedor);
        cdVendedores_->FieldByName("VENDEDOR").AsString(lista->GetItem(i)->NomeVendedor);
        cdVendedores_->Post();
        MostraVendedor->addItem(ToQString(lista->GetItem(i)->NomeVendedor), ToQString(lista->GetItem(i)->CodVendedor));
    }
    // Adding the first item to an empty combo makes it current, so the choice is removed;
    // otherwise the first seller would look chosen.
    MostraVendedor->setCurrentIndex(-1);
}

// Tells the loose products, whose codes start with P or S, from the registered ones. An empty code
// is not loose, and the emptiness test also protects the access to the first character.
bool TfrmProdutosNaoDisponiveis::ProdutoAvulso() const {
    const std::string c = Aparado(CodProd);
    return !c.empty() && (c[0] == 'P' || c[0] == 'S');
}

// ---------------------------------------------------------------- modes

void TfrmProdutosNaoDisponiveis::PModoInicial() {
    modo_.clear();
    EdicaoRecomeca();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair}) b->setVisible(true);
    const std::string n = Nivel();
    // Levels 2 and 3 open the same buttons and differ only in deletion. With level 2, BtExc is
    // first enabled by the loop and then disabled by the next line.
    if (n == "3" || n == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq}) b->setEnabled(true);
        BtExc->setEnabled(n == "3");
        BtInc->setFocus();
    } else if (n == "1") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc}) b->setEnabled(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtCons->setFocus();
    }
    BtCancelar->setEnabled(false);
}

// Sets the screen up for modo_, which the caller must have set. It is called again after a save or
// a deletion, with carregada_ already false, and so leaves the same mode ready for the next
// request.
void TfrmProdutosNaoDisponiveis::PPreparaModo() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    // The mode buttons stay closed until Cancelar, so one mode cannot be started on top of
    // another. Escape also relies on this, as it reads BtCons to learn whether a mode is running.
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc}) b->setEnabled(false);
    EdtSolicitacao->setEnabled(true);
    if (modo_ == "I") {
        SetStatus("Inclusão");
        BtOk->setEnabled(true);
        CamposCabecalho(true);
        BotoesItem(true);
        RecarregaVendedores();
        // A new request has no number to type; gravarSolicitacao returns it on saving.
        EdtSolicitacao->setEnabled(false);
        LimpaCabecalho();
        LimpaItem();
        MaskData->SetValue(DataTrabalhoTexto);
        // After a save, CamposCabecalho(true) above still saw the code of the last customer and
        // may have opened the name for 00000000. The header is blank now, so the name is closed
        // again.
        MostraCliente->setEnabled(false);
        MaskData->setFocus();
    } else if (modo_ == "A") {
        SetStatus("Alteração");
        BtOk->setEnabled(true);
        RecarregaVendedores();
        // With a request already consulted, its data stays on screen and is opened for editing.
        // Without one, the number is asked for and FCarregaSolicitacao opens the fields once it
        // finds the request.
        if (carregada_) {
            CamposCabecalho(true);
            MaskData->setFocus();
            BotoesItem(true);
        } else {
            LimpaCabecalho();
            LimpaItem();
            CamposCabecalho(false);
            EdtSolicitacao->setEnabled(true);
            EdtSolicitacao->setFocus();
        }
    } else if (modo_ == "E") {
        SetStatus("Exclusão");
        RecarregaVendedores();
        if (carregada_) {
            // Cleared before the method calls itself below, so that the second pass takes the
            // other branch and asks for a number. Left true, it would ask for confirmation again
            // and again.
            carregada_ = false;
            // The default answer is No. Whatever the answer, the rows are dropped and the screen
            // waits for another number in deletion mode.
            if (plat::ConfirmDefaultNo("Confirma exclusão desta solicitação?")) {
                try {
                    // A request is identified by its number together with the logged branch, here
                    // as in the reads.
                    dao_->excluirSolicitacaoCompleta({atual_->NumSolicitacao, CodEmpresaLogada});
                } catch (const std::exception& e) {
                    plat::ShowMessage(plat::MsgKind::Error, std::string("Falha ao excluir a solicitação: ") + e.what());
                }
            }
            cdItens_->EmptyDataSet();
            PPreparaModo();
        } else {
            LimpaCabecalho();
            LimpaItem();
            BtOk->setEnabled(true);
            CamposCabecalho(false);
            CamposItem(false);
            EdtSolicitacao->setEnabled(true);
            EdtSolicitacao->setFocus();
        }
    } else if (modo_ == "C") {
        SetStatus("Consulta");
        // Reached from BtPesqClick, which has put the chosen number in EdtSolicitacao, and from
        // there the request is read at once.
        if (carregada_) {
            FCarregaSolicitacao();
        } else {
            RecarregaVendedores();
            CamposCabecalho(false);
            EdtSolicitacao->setEnabled(true);
            EdtSolicitacao->setFocus();
        }
    }
}

void TfrmProdutosNaoDisponiveis::BtIncClick() {
    modo_ = "I";
    LimpaCabecalho();
    // Starts from an empty request, so nothing of one loaded before can reach the new record.
    atual_ = std::make_unique<TClassSolicitacaoProduto>();
    PPreparaModo();
}
// Does not clear the header: when a request was just consulted, carregada_ is true and
// PPreparaModo goes on with the data on screen.
void TfrmProdutosNaoDisponiveis::BtAltClick() {
    modo_ = "A";
    PPreparaModo();
}
void TfrmProdutosNaoDisponiveis::BtExcClick() {
    modo_ = "E";
    PPreparaModo();
}
void TfrmProdutosNaoDisponiveis::BtConsClick() {
    modo_ = "C";
    PPreparaModo();
}

void TfrmProdutosNaoDisponiveis::BtPesqClick() {
    // The first call only gets the function, to see whether there is one; the second pair of
    // parentheses runs it. A result of 0 or less leaves the screen untouched.
    const int32_t numero = PesquisaSolicitacao() ? PesquisaSolicitacao()() : 0;
    if (numero <= 0) return;
    EdtSolicitacao->setEnabled(true);
    EdtSolicitacao->SetValue(numero);
    // Must be set before BtConsClick, since it makes the consult mode load this number instead of
    // waiting for one to be typed.
    carregada_ = true;
    BtCons->setEnabled(true);
    BtConsClick();
}

void TfrmProdutosNaoDisponiveis::BtListaClick() {
    if (AbreRelatorio()) AbreRelatorio()();
}

// Reads the request whose number is in EdtSolicitacao and shows it as modo_ requires. False means
// that nothing was loaded, and eventFilter then keeps the cursor where it is.
bool TfrmProdutosNaoDisponiveis::FCarregaSolicitacao() {
    if (modo_ != "A" && modo_ != "E" && modo_ != "C") return false;
    const int32_t numero = static_cast<int32_t>(EdtSolicitacao->Value());
    if (numero <= 0) return false;
    atual_ = dao_->buscarSolicitacao({numero, CodEmpresaLogada});
    // The DAO reports a request it did not find by a number of 0, not by a null pointer.
    if (atual_->NumSolicitacao == 0) {
        Aviso("Solicitação não cadastrada.");
        ultimaTecla_ = 0;
        EdtSolicitacao->clear();
        EdtSolicitacao->setFocus();
        return false;
    }
    // The customer code goes in before CamposCabecalho(true), which reads it to decide whether the
    // name may be edited.
    CodCliente->setText(ToQString(plat::Trim(atual_->CodCliente)));
    CamposCabecalho(true);
    CamposItem(false);
    EdtSolicitacao->SetValue(atual_->NumSolicitacao);
    MaskData->SetValue(plat::FormatDateTime("dd/mm/yyyy", atual_->Data));
    CodVendedor->setText(ToQString(plat::Trim(atual_->CodVendedor)));
    MostraVendedor->setCurrentIndex(MostraVendedor->findData(ToQString(plat::Trim(atual_->CodVendedor))));
    Observacao->setText(ToQString(atual_->Observacao));
    MostraCliente->setText(ToQString(atual_->NomeCliente));
    Fone->SetValue(atual_->TelCliente);
    celular->SetValue(atual_->CelCliente);
    email->setText(ToQString(atual_->EmailCliente));
    lblStatusEmail->setVisible(atual_->EmailEnviado == 1);
    // Rows of the request shown before are dropped, or the new items would be added after them.
    cdItens_->EmptyDataSet();
    auto itens = dao_->buscarItens(atual_->NumSolicitacao);
    for (int i = 0; i < itens->Count(); ++i) {
        const auto* it = itens->GetItem(i);
        cdItens_->Append();
        cdItens_->FieldByName("CODPROD").AsString(it->CodProd);
        cdItens_->FieldByName("DESCRICAO").AsString(it->Descricao);
        cdItens_->FieldByName("CODGRADE").AsString(it->CodGrade);
        cdItens_->FieldByName("QTDE_SOL").AsFloat(it->QtdeSol);
        cdItens_->FieldByName("PRECO_ATUAL").AsFloat(it->PrecoAtual);
        cdItens_->FieldByName("ENVIAR_EMAIL").AsInteger(it->EnviarEmail);
        cdItens_->FieldByName("UNIDADE").AsString(it->UnidadeSaida);
        cdItens_->Post();
    }
    // Leaves the last item current; that is the one whose e-mail mark and data are shown below.
    cdItens_->Last();
    const std::string n = Nivel();
    if (modo_ == "A") {
        MaskData->setFocus();
        if (!cdItens_->IsEmpty()) chkEnviar_Email->setChecked(cdItens_->FieldByName("ENVIAR_EMAIL").AsInteger() == 1);
        BotoesItem(true);
    } else if (modo_ == "C") {
        // PPreparaModo closed these buttons. With a request on screen they open again according to
        // the access level, and carregada_ below lets either of them act on it without asking for
        // the number.
        BtAlt->setEnabled(n != "1");
        BtExc->setEnabled(n == "3");
        MostraLinhaAtual();
        CamposCabecalho(false);
        CamposItem(false);
        carregada_ = true;
    } else if (modo_ == "E") {
        MostraLinhaAtual();
        for (QPushButton* b : {BtIncItem, BtAltItem, BtExItem, BtSalvarItem, BtCanItem}) b->setEnabled(false);
        // Undoes the CamposCabecalho(true) above: consulting and deleting show the data but do not
        // let it be changed.
        CamposCabecalho(false);
        CamposItem(false);
    }
    // The request read is no change of the clerk's.
    EdicaoRecomeca();
    return true;
}

// Copies the current row of cdItens_ to the item fields and does nothing when there are no rows.
// Callers that want another row must move the row set first.
void TfrmProdutosNaoDisponiveis::MostraLinhaAtual() {
    if (cdItens_->IsEmpty()) return;
    CodProd->setText(ToQString(cdItens_->FieldByName("CODPROD").AsString()));
    MostraProduto->setText(ToQString(cdItens_->FieldByName("DESCRICAO").AsString()));
    CodGrade->setText(ToQString(cdItens_->FieldByName("CODGRADE").AsString()));
    MostraGrade->clear();
    const std::string desc = cdItens_->FieldByName("GRADE").AsString();
    // Rows read from the database get no GRADE text, so the combo stays empty for them; rows saved
    // on this screen carry it. The single item added becomes current by itself, since the combo
    // was just cleared.
    if (!desc.empty()) MostraGrade->addItem(ToQString(desc), ToQString(cdItens_->FieldByName("CODGRADE").AsString()));
    QtdSolicitada->SetValue(cdItens_->FieldByName("QTDE_SOL").AsFloat());
    PrecoAtual->SetValue(cdItens_->FieldByName("PRECO_ATUAL").AsFloat());
    EdtUnidSaida->setText(ToQString(cdItens_->FieldByName("UNIDADE").AsString()));
}

// ---------------------------------------------------------------- checks

bool TfrmProdutosNaoDisponiveis::FConfereCliente() {
    std::string codigo = Aparado(CodCliente);
    if (codigo.empty()) {
        const auto escolhido = PesquisaCliente() ? PesquisaCliente()() : std::pair<std::string, std::string>();
        // A search closed without a choice gives an empty code; the cursor stays on the code and
        // the check fails.
        if (plat::Trim(escolhido.first).empty()) {
            CodCliente->clear();
            MostraCliente->clear();
            CodCliente->setFocus();
            return false;
        }
        codigo = plat::Trim(escolhido.first);
    }
    // The code is brought to 8 digits before the lookup and put back in the field, so 123 becomes
    // 00000123. Both the comparison with 00000000 and the length test in FValidaDados count on
    // this form.
    codigo = StrZero(codigo, 8);
    CodCliente->setText(ToQString(codigo));
    dadosCliente_ = dao_->buscarDadosCliente(codigo);
    // A blank name means that there is no such customer. The fields filled from a previous
    // customer are cleared too, so they cannot be saved with the wrong code.
    if (plat::Trim(dadosCliente_.Nome).empty()) {
        Aviso("Cliente não cadastrado.");
        for (QLineEdit* e : {CodCliente, MostraCliente, email}) e->clear();
        Fone->Clear();
        celular->Clear();
        CodCliente->setFocus();
        return false;
    }
    MostraCliente->setText(ToQString(dadosCliente_.Nome));
    Fone->SetValue(dadosCliente_.Telefone);
    // The record keeps the prefix and the number of the mobile apart; the field shows them joined,
    // without the blanks around each.
    celular->SetValue(plat::Trim(dadosCliente_.PrefixoCelular) + plat::Trim(dadosCliente_.Celular));
    email->setText(ToQString(dadosCliente_.Email));
    // Code 00000000 stands for a customer whose name is typed by hand, so the cursor goes to the
    // name. For the others the name is closed and the cursor goes to the phone.
    if (codigo == "00000000") {
        MostraCliente->setEnabled(true);
        MostraCliente->setFocus();
    } else {
        MostraCliente->setEnabled(false);
        Fone->setFocus();
    }
    return true;
}

// Checks against the sellers already read by RecarregaVendedores, so that must have run before.
bool TfrmProdutosNaoDisponiveis::FConfereVendedor() {
    return solprod::ConfereCodigo(*CodVendedor, *cdVendedores_, "CODIGO", *MostraVendedor, "Vendedor não cadastrado.");
}

bool TfrmProdutosNaoDisponiveis::FConfereGrade() {
    return solprod::ConfereCodigo(*CodGrade, *cdGrade_, "CODGRADE", *MostraGrade, "Grade não cadastrada.");
}

// Accepts the date or puts the working date in its place. Even after this replacement it returns
// false, so the clerk sees the new date before going on.
bool TfrmProdutosNaoDisponiveis::FConfereData() {
    // A closed field cannot be corrected by the clerk, so it is not checked.
    if (!MaskData->isEnabled()) return true;
    const std::string texto = MaskData->Texto();
    TDateTime d;
    // CompletaData gets the typed text before it is read as a date. The result is written back in
    // full form, so what is on screen is the date that will be saved.
    if (texto != kDataVazia && plat::TryStrToDate(CompletaData(texto), d)) {
        MaskData->SetValue(plat::FormatDateTime("dd/mm/yyyy", d));
        return true;
    }
    plat::ShowMessage(plat::MsgKind::Warning, texto == kDataVazia ? "Esta data não pode ficar em branco." : "Data inválida.",
                      "Alerta");
    MaskData->SetValue(DataTrabalhoTexto);
    MaskData->setFocus();
    return false;
}

// Fits the item fields to the product just found. It needs both CodProd and dadosProduto_ filled,
// since one decides whether description and price open and the other whether there are grades.
void TfrmProdutosNaoDisponiveis::AplicaProduto() {
    const bool avulso = ProdutoAvulso();
    MostraProduto->setEnabled(avulso);
    PrecoAtual->setEnabled(avulso);
    CodGrade->clear();
    MostraGrade->clear();
    cdGrade_->EmptyDataSet();
    // A TipoGrade other than 0 means that the product comes in grades: they are read, and the
    // cursor goes to the grade code with none chosen in advance.
    if (dadosProduto_.TipoGrade != 0) {
        CodGrade->setEnabled(true);
        MostraGrade->setEnabled(true);
        auto grades = dao_->buscarGrades(dadosProduto_.CodProd);
        for (int i = 0; i < grades->Count(); ++i) {
            const auto* g = grades->GetItem(i);
            cdGrade_->Append();
            cdGrade_->FieldByName("CODGRADE").AsString(g->CodGrade);
            cdGrade_->FieldByName("GRADE").AsString(g->DescricaoGrade);
            cdGrade_->Post();
            MostraGrade->addItem(ToQString(g->CodGrade + " " + g->DescricaoGrade), ToQString(g->CodGrade));
        }
        MostraGrade->setCurrentIndex(-1);
        CodGrade->setFocus();
    } else {
        // Products without grades get the code 0000 and closed grade fields. BtAltItemClick
        // recognises them by this code.
        CodGrade->setText("0000");
        CodGrade->setEnabled(false);
        MostraGrade->setEnabled(false);
    }
}

// Returns nothing: callers learn the outcome from CodProd, which is empty after a refusal, and
// from the focus, which moves to CodGrade when the product has grades.
void TfrmProdutosNaoDisponiveis::PConfereProduto() {
    if (!CodProd->isEnabled()) return;
    ultimaTecla_ = 0;
    // Shared by the two ways a typed code can fail. Clearing CodProd is what tells the callers
    // that the code was refused.
    auto invalido = [this] {
        Aviso("Código do produto inválido.");
        CodProd->clear();
        MostraProduto->clear();
        CodGrade->clear();
        MostraGrade->clear();
        cdGrade_->EmptyDataSet();
        CodProd->setFocus();
    };
    // With no code typed the search is opened. The chosen code needs no localizaProduto, so the
    // product data is read directly.
    if (Aparado(CodProd).empty()) {
        const auto escolhido = PesquisaProduto() ? PesquisaProduto()() : std::pair<std::string, std::string>();
        if (plat::Trim(escolhido.first).empty()) {
            CodProd->setFocus();
            return;
        }
        CodProd->setText(ToQString(plat::Trim(escolhido.first)));
        MostraProduto->setText(ToQString(escolhido.second));
        dadosProduto_ = dao_->buscarDadosProduto(plat::Trim(escolhido.first));
        PrecoAtual->SetValue(dadosProduto_.Preco);
        EdtUnidSaida->setText(ToQString(dadosProduto_.UnidadeSaida));
        AplicaProduto();
        return;
    }
    auto produto = TClassProdutoDAO::localizaProduto(con_, Aparado(CodProd));
    if (plat::Trim(produto->GetCodProd()).empty()) {
        invalido();
        return;
    }
    // The code found replaces the one typed, so the item is stored under the product's own code.
    CodProd->setText(ToQString(produto->GetCodProd()));
    dadosProduto_ = dao_->buscarDadosProduto(produto->GetCodProd());
    if (dadosProduto_.CodProd.empty()) {
        invalido();
        return;
    }
    EdtUnidSaida->setText(ToQString(dadosProduto_.UnidadeSaida));
    PrecoAtual->SetValue(dadosProduto_.Preco);
    MostraProduto->setText(ToQString(dadosProduto_.Descricao));
    // Comes last because it may move the focus and because it reads the code and product data set
    // above.
    AplicaProduto();
}

// Checks date, customer and items in that order and stops at the first failure with the cursor on
// the field concerned. The seller may be left empty.
bool TfrmProdutosNaoDisponiveis::FValidaDados() {
    if (!FConfereData()) return false;
    if (Aparado(CodCliente).empty()) {
        Aviso("Cliente é obrigatório.");
        CodCliente->setFocus();
        return false;
    }
    if (cdItens_->IsEmpty()) {
        Aviso("Informe um produto antes de salvar.");
        BtIncItem->setFocus();
        return false;
    }
    // A code that passed FConfereCliente has 8 digits, so a shorter one has not been looked up
    // yet: 123 typed and followed by a click on Ok has length 3 and is checked now.
    if (Aparado(CodCliente).size() < 8 && !FConfereCliente()) return false;
    return true;
}

// ---------------------------------------------------------------- items

void TfrmProdutosNaoDisponiveis::BtIncItemClick() {
    modoItem_ = "I";
    // Emptied before CamposItem(true), so that the code of the last item does not open description
    // and price for the new one.
    LimpaItem();
    CamposItem(true);
    BotoesItem(false);
    // CamposItem has just opened the grade. Without a product there are no grades to choose from,
    // so it is closed until AplicaProduto finds out whether there are any.
    CodGrade->setEnabled(false);
    MostraGrade->setEnabled(false);
    CodProd->setFocus();
}

void TfrmProdutosNaoDisponiveis::BtAltItemClick() {
    modoItem_ = "A";
    // The row is shown before the fields are opened, because CamposItem decides by the product
    // code on screen.
    MostraLinhaAtual();
    CamposItem(true);
    // Code 0000 marks an item without grades, so there is nothing to change there.
    if (Aparado(CodGrade) == "0000") {
        CodGrade->setEnabled(false);
        MostraGrade->setEnabled(false);
    }
    BotoesItem(false);
}

void TfrmProdutosNaoDisponiveis::BtExItemClick() {
    if (cdItens_->IsEmpty()) {
        Aviso("Não existem mais itens a serem excluidos.");
        BtAltItem->setEnabled(false);
        BtExItem->setEnabled(false);
        return;
    }
    // Grid rows count from 0 and record numbers from 1: the third row has index 2 and is record 3.
    if (GridItens->currentIndex().isValid()) cdItens_->SetRecNo(GridItens->currentIndex().row() + 1);
    cdItens_->Delete();
    // Deleting a row goes through no edit field, so the change is signalled here.
    EdicaoMuda();
    MostraLinhaAtual();
    // Called after the deletion so that Alterar and Excluir close when the last row has gone.
    BotoesItem(true);
    modoItem_.clear();
}

void TfrmProdutosNaoDisponiveis::AvisoAvulso() { Aviso(kAvulso); }

// Moves the item fields into cdItens_, as a new row or over the current one. Nothing is written to
// the database until Ok.
void TfrmProdutosNaoDisponiveis::BtSalvarItemClick() {
    if (Aparado(CodProd).empty()) {
        Aviso("É necessário informar um produto.");
        CodProd->setFocus();
        return;
    }
    // A code under 6 characters was typed and not yet checked, for instance by going straight to
    // the button. The check may open a message and move the focus.
    if (Aparado(CodProd).size() < 6) {
        PConfereProduto();
        // A refused code leaves the field empty: no item without a product.
        if (Aparado(CodProd).empty()) return;
    }
    // The field itself lets negative values in, so they are refused here; a quantity of 0 passes.
    if (QtdSolicitada->Value() < 0) {
        Aviso("Quantidade deve ser maior ou igual a 0.");
        QtdSolicitada->clear();
        QtdSolicitada->setFocus();
        return;
    }
    // An item without a grade is stored as 0000, so the comparison below and the saved row use the
    // same code.
    const std::string grade = Aparado(CodGrade).empty() ? std::string("0000") : Aparado(CodGrade);
    if (modoItem_ == "I") {
        // Product codes are compared after StrZero to 6 on both sides, so a short code and its
        // zero-filled form count as the same product. The same product in another grade is
        // accepted. Only a new item is tested, since an altered one would match its own row.
        const std::string codigo = StrZero(Aparado(CodProd), 6);
        bool repetido = false;
        for (int r = 0; r < cdItens_->RecordCount() && !repetido; ++r)
            repetido = StrZero(plat::Trim(cdItens_->TextAt(r, cdItens_->FieldIndex("CODPROD"))), 6) == codigo &&
                       plat::Trim(cdItens_->TextAt(r, cdItens_->FieldIndex("CODGRADE"))) == grade;
        if (repetido) {
            Aviso("Produto já solicitado.");
            LimpaItem();
            CodProd->setFocus();
            return;
        }
    }
    // Only a notice: the item is saved all the same. Taking the first character is valid because
    // an empty code has already left the method.
    if (Aparado(CodProd)[0] == 'P' && chkEnviar_Email->isChecked()) AvisoAvulso();
    if (modoItem_ == "I") {
        cdItens_->Append();
    } else {
        if (GridItens->currentIndex().isValid()) cdItens_->SetRecNo(GridItens->currentIndex().row() + 1);
        cdItens_->Edit();
    }
    // The request number does not come from the rows; BtOkClick does not read this field when it
    // builds the items.
    cdItens_->FieldByName("NUM_SOLICITACAO").AsInteger(0);
    cdItens_->FieldByName("CODPROD").AsString(Aparado(CodProd));
    cdItens_->FieldByName("DESCRICAO").AsString(Txt(MostraProduto));
    cdItens_->FieldByName("CODGRADE").AsString(grade);
    // The grade text is kept in the row so that MostraLinhaAtual can show it again without another
    // query.
    cdItens_->FieldByName("GRADE").AsString(FromQString(MostraGrade->currentText()));
    cdItens_->FieldByName("QTDE_SOL").AsFloat(QtdSolicitada->Value());
    cdItens_->FieldByName("PRECO_ATUAL").AsFloat(PrecoAtual->Value());
    cdItens_->FieldByName("ENVIAR_EMAIL").AsInteger(chkEnviar_Email->isChecked() ? 1 : 0);
    cdItens_->FieldByName("UNIDADE").AsString(Txt(EdtUnidSaida));
    cdItens_->Post();
    CamposItem(false);
    // Runs after Post, so that the first item saved already opens Alterar and Excluir.
    BotoesItem(true);
    modoItem_.clear();
}

// Throws away only what is in the item fields. The rows stay as they were, because cdItens_ is not
// touched before BtSalvarItemClick.
void TfrmProdutosNaoDisponiveis::BtCanItemClick() {
    LimpaItem();
    CamposItem(false);
    BotoesItem(true);
    modoItem_.clear();
}

void TfrmProdutosNaoDisponiveis::GridItensCellClick() {
    // While an item is being entered or altered, a click must not overwrite the fields with
    // another row.
    if (modoItem_ == "I" || modoItem_ == "A") return;
    if (GridItens->currentIndex().isValid()) cdItens_->SetRecNo(GridItens->currentIndex().row() + 1);
    MostraLinhaAtual();
    if (!cdItens_->IsEmpty()) chkEnviar_Email->setChecked(cdItens_->FieldByName("ENVIAR_EMAIL").AsInteger() == 1);
}

void TfrmProdutosNaoDisponiveis::chkEnviar_EmailClick() {
    if (chkEnviar_Email->isChecked() && Aparado(email).empty()) {
        Aviso("Ao marcar esse parâmetro, o campo \"E-mail cliente\" deve ser preenchido.");
        email->setFocus();
    }
    // The code is tested for emptiness first because the box can be ticked before any product is
    // entered.
    if (!Aparado(CodProd).empty() && Aparado(CodProd)[0] == 'P' && chkEnviar_Email->isChecked()) AvisoAvulso();
}

void TfrmProdutosNaoDisponiveis::btnAjudaEnviarEmailClick() {
    plat::ShowMessage(plat::MsgKind::Information,
                      "Ao marcar este parâmetro, o sistema enviará um e-mail ao cliente informando da\rchegada do "
                      "produto indisponível em questão. O e-mail será enviado na finalização\rda entrada da nota fiscal "
                      "de compra, que deverá ser lançada através de uma ordem\rde compra. A ordem de compra deverá ter "
                      "sido gerada através de uma cotação de   \rprodutos, caso contrário o e-mail não será enviado.");
}

// ---------------------------------------------------------------- saving and cancelling

void TfrmProdutosNaoDisponiveis::BtOkClick() {
    // Cleared first, so that the PPreparaModo calls below ask for a new number instead of going on
    // with this request.
    carregada_ = false;
    if (modo_ == "E") {
        // The number is taken from the field, so the deletion applies to what is typed there,
        // whether or not the request was loaded first.
        const int32_t numero = static_cast<int32_t>(EdtSolicitacao->Value());
        if (numero <= 0) {
            Aviso("Informe uma solicitação antes de excluir.");
            EdtSolicitacao->setFocus();
            return;
        }
        if (plat::ConfirmDefaultNo("Confirma exclusão desta solicitação?")) {
            try {
                dao_->excluirSolicitacaoCompleta({numero, CodEmpresaLogada});
            } catch (const std::exception& e) {
                plat::ShowMessage(plat::MsgKind::Error, std::string("Falha ao realizar lançamento: \n") + e.what());
            }
        }
        cdItens_->EmptyDataSet();
        PPreparaModo();
        return;
    }
    if (modo_ != "I" && modo_ != "A") return;
    // The checks run before anything is written.
    if (!FValidaDados()) return;
    // When altering, this is the request that was read, so fields not set below, such as its
    // number and status, keep their stored values.
    TClassSolicitacaoProduto& s = *atual_;
    if (modo_ == "I") {
        s.Status = "I";
        s.EmailEnviado = 0;
    }
    // FValidaDados has already rewritten the field as a full date, so it can be converted without
    // a further test.
    s.Data = plat::StrToDate(MaskData->Texto());
    s.CodEmpresa = CodEmpresaLogada;
    // Without a seller the code 0000 is saved; a typed one is brought to 4 digits, so 7 becomes
    // 0007.
    s.CodVendedor = Aparado(CodVendedor).empty() ? std::string("0000") : StrZero(Aparado(CodVendedor), 4);
    s.Observacao = Txt(Observacao);
    s.CodCliente = StrZero(Aparado(CodCliente), 8);
    s.NomeCliente = Txt(MostraCliente);
    s.TelCliente = plat::Trim(Fone->Texto());
    s.CelCliente = plat::Trim(celular->Texto());
    s.EmailCliente = Txt(email);
    TColItens itens;
    // One mark serves the whole request: the state of the check box at this moment goes to each
    // item, whatever its row holds in ENVIAR_EMAIL.
    const int enviar = chkEnviar_Email->isChecked() ? 1 : 0;
    // The loop starts from First because the current row may be anywhere, depending on the last
    // click or save.
    for (cdItens_->First(); !cdItens_->Eof(); cdItens_->Next()) {
        auto i = std::make_unique<TClassItensSolicitacao>();
        i->CodProd = cdItens_->FieldByName("CODPROD").AsString();
        i->Descricao = cdItens_->FieldByName("DESCRICAO").AsString();
        i->CodGrade = cdItens_->FieldByName("CODGRADE").AsString();
        i->QtdeSol = cdItens_->FieldByName("QTDE_SOL").AsFloat();
        i->PrecoAtual = cdItens_->FieldByName("PRECO_ATUAL").AsFloat();
        i->EnviarEmail = enviar;
        itens.Add(std::move(i));
    }
    try {
        // The last argument tells a new request from an altered one. The number returned is kept
        // in ultimoNumero_.
        ultimoNumero_ = dao_->gravarSolicitacao(s, itens, modo_ == "I");
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Falha ao realizar lançamento: \n") + e.what());
        // After a failure the header and the rows stay on screen, so the clerk can try again
        // without typing them anew.
        return;
    }
    // Emptied before PPreparaModo, whose call to BotoesItem closes Alterar and Excluir only if
    // there are no rows left.
    cdItens_->EmptyDataSet();
    // A fresh request object, so that the next one saved does not inherit the number or status of
    // this one.
    atual_ = std::make_unique<TClassSolicitacaoProduto>();
    PPreparaModo();
    LimpaItem();
}

// Drops whatever is on screen and returns to the choice of mode, without asking and without
// touching the database.
void TfrmProdutosNaoDisponiveis::BtCancelarClick() {
    carregada_ = false;
    CamposCabecalho(false);
    CamposItem(false);
    LimpaItem();
    LimpaCabecalho();
    EdtSolicitacao->setEnabled(false);
    PModoInicial();
    // PModoInicial leaves the item buttons as they were, so they are closed here; with no mode
    // running there is no request to add items to.
    for (QPushButton* b : {BtIncItem, BtAltItem, BtExItem, BtSalvarItem, BtCanItem}) b->setEnabled(false);
    cdItens_->EmptyDataSet();
    SetStatus("");
    // Needed because LimpaCabecalho does not clear the check box.
    chkEnviar_Email->setChecked(false);
    modoItem_.clear();
}

// ---------------------------------------------------------------- keys

bool TfrmProdutosNaoDisponiveis::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        ultimaTecla_ = 0;
        return QDialog::eventFilter(obj, event);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    ultimaTecla_ = k->key();
    // Tried before the keys below, so that Enter on a command button can press it instead of
    // moving to the next field.
    if (plat::qt::EnterPressionaBotaoDeComando(obj, k)) return true;
    // The key is used up even when the button is disabled, so a function key has no other effect
    // in a mode that does not allow it.
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled()) b->click();
        return true;
    };
    // With a combo's list open, Up, Enter and Tab belong to the list and must not move between
    // fields.
    const bool listaAberta = MostraVendedor->view()->isVisible() || MostraGrade->view()->isVisible();
    // Tab checks what was typed as Enter does (the search an empty code opens is Enter's).
    if (plat::qt::TabAdiante(k) && !listaAberta) {
        bool (TfrmProdutosNaoDisponiveis::*confere)() = nullptr;
        // Each field gets its own check, and an empty code or a number of 0 gets none: Tab then
        // simply moves on, so optional fields can be skipped.
        if (obj == EdtSolicitacao && EdtSolicitacao->Value() > 0) confere = &TfrmProdutosNaoDisponiveis::FCarregaSolicitacao;
        else if (obj == MaskData) confere = &TfrmProdutosNaoDisponiveis::FConfereData;
        else if (obj == CodCliente && !Aparado(CodCliente).empty()) confere = &TfrmProdutosNaoDisponiveis::FConfereCliente;
        else if (obj == CodVendedor && !Aparado(CodVendedor).empty()) confere = &TfrmProdutosNaoDisponiveis::FConfereVendedor;
        else if (obj == CodGrade && !Aparado(CodGrade).empty()) confere = &TfrmProdutosNaoDisponiveis::FConfereGrade;
        // Handled apart from the others because PConfereProduto returns nothing. Success shows as
        // a code still in the field, and the focus test avoids moving twice when the cursor has
        // already gone to the grade.
        if (obj == CodProd && !Aparado(CodProd).empty()) {
            PConfereProduto();
            if (!Aparado(CodProd).empty() && CodProd->hasFocus()) focusNextChild();
            return true;
        }
        if (confere) {
            // Some checks move the cursor themselves: FConfereCliente goes to Fone, for example.
            // The cursor is moved on only if it is still in the field, or Fone would be skipped.
            if ((this->*confere)() && static_cast<QWidget*>(obj)->hasFocus()) focusNextChild();
            return true;
        }
    }
    switch (k->key()) {
        case Qt::Key_F2: return aperta(BtInc);
        case Qt::Key_F3: return aperta(BtAlt);
        case Qt::Key_F4: return aperta(BtExc);
        case Qt::Key_F5: return aperta(BtCons);
        case Qt::Key_F6: return aperta(BtLista);
        case Qt::Key_F8: return aperta(BtPesq);
        case Qt::Key_Escape: {
            // BtCons is enabled only while no mode is running. Escape thus leaves a mode first,
            // and closes the screen when pressed with none. The state is read before
            // BtCancelarClick, which would enable the button.
            const bool fecha = BtCons->isEnabled();
            if (fecha) FechaPelaTela(*this);
            BtCancelarClick();
            return true;
        }
        case Qt::Key_Up:
            // In the grid and in an open list the arrow keeps its usual meaning; elsewhere it goes
            // back one field.
            if (obj == GridItens || listaAberta) return false;
            focusPreviousChild();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (listaAberta) return false;
            if (obj == BtInc) return aperta(BtInc);
            // Fields without a check of their own keep this value, so Enter simply moves on from
            // them.
            bool segue = true;
            if (obj == EdtSolicitacao) segue = FCarregaSolicitacao();
            else if (obj == MaskData) segue = FConfereData();
            else if (obj == CodCliente) segue = FConfereCliente();
            else if (obj == CodVendedor) segue = FConfereVendedor();
            else if (obj == CodGrade) segue = FConfereGrade();
            else if (obj == CodProd) {
                PConfereProduto();
                // If the product has grades the cursor is already on CodGrade, so it must not be
                // moved again.
                segue = !Aparado(CodProd).empty() && CodProd->hasFocus();
            } else if ((obj == MostraVendedor && Aparado(CodVendedor).empty()) ||
                       (obj == MostraGrade && Aparado(CodGrade).empty())) {
                // Enter on a combo whose code is empty opens its list; once a code is there, Enter
                // moves on to the next field.
                static_cast<QComboBox*>(obj)->showPopup();
                return true;
            }
            if (segue && static_cast<QWidget*>(obj)->hasFocus()) focusNextChild();
            return true;
        }
        case Qt::Key_Delete:
            // Swallowed so that Delete in the grid does nothing; items are removed only through
            // BtExItem.
            if (obj == GridItens) return true;
            break;
        default: break;
    }
    return QDialog::eventFilter(obj, event);
}
