/*
 * Runs the carrier window over the table TRANSPT, from typing to saving, deleting, searching and
 * printing. transpt_ holds the last result, the whole table or a name search, and its cursor
 * serves fields, grid, navigation and listing. A button puts a letter in modo_ and PExecutaOpcao
 * prepares the screen; consulta_ means a record or the search is on screen. BtOkClick runs the
 * field checks in order, then Grava inside a transaction. After an alteration or a deletion the
 * statement kept in sqlTranspt_ is run again, so the same kind of result comes back.
 */
#include "backoffice/registries/ui/fcadtrans.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <map>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/telefone.h"
#include "platform/qt/normaliza.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The one open window, or null; AbreJanelaUnica creates or raises the screen by it.
TFCadTrans* FCadTrans = nullptr;

namespace {

// The order by code matters beyond display: ProximoCod takes the last row as the highest code.
const char* const kTabelaToda = "Select * from transpt\norder by codtranspt  ";

// A named line edit with its length limit; a limit of 0 leaves Qt's default, as the supplier's
// name uses.
QLineEdit* Edit(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (limite > 0) e->setMaxLength(limite);
    return e;
}

// Typed text upper- or lower-cased as the field keeps it.
void Caixa(QLineEdit* e, bool maiusculas) {
    // Reacts only to what the user types or pastes, so its own setText does not call it again.
    // Text set by SetTexto does not pass here, which is why PGrava fixes the case once more on
    // saving.
    QObject::connect(e, &QLineEdit::textEdited, e, [e, maiusculas](const QString& t) {
        const QString n = maiusculas ? t.toUpper() : t.toLower();
        if (n == t) return;
        const int p = e->cursorPosition();
        e->setText(n);
        e->setCursorPosition(p);
    });
}

} // namespace

// Creates the search strip, the grid and the two pages, connects them, then loads the table and
// ends idle with the fields locked. transpt_ begins as an empty row set because AbreTranspt asks
// the old one for its current code.
TFCadTrans::TFCadTrans(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FCadTrans", "Cadastro de Transportadoras", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      transpt_(std::make_unique<plat::RowSet>()) {
    FCadTrans = this;
    // The search strip, above the grid, in place of the pages while searching.
    auto* faixa = new QHBoxLayout();
    LPesquisa = new QLabel("Pesquisa", this);
    LPesquisa->setObjectName("LPesquisa");
    EPesquisa = Edit("EPesquisa", 35, this);
    Caixa(EPesquisa, true);
    RGConteudo = new TRadioGroup("Conteúdo", {"Inicial", "Contido"}, 2, this);
    RGConteudo->setObjectName("RGConteudo");
    RGConteudo->SetItemIndex(0);
    Btpesquisa = BotaoRegistro("Btpesquisa", "Pesquisar", this);
    for (QWidget* w : std::initializer_list<QWidget*>{LPesquisa, EPesquisa, RGConteudo, Btpesquisa}) faixa->addWidget(w);
    corpo_->addLayout(faixa);
    GridTrans = new QTableView(this);
    GridTrans->setObjectName("GridTrans");
    GridTrans->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTrans->setSelectionMode(QAbstractItemView::SingleSelection);
    GridTrans->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(GridTrans, 1);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    auto* gerais = new QWidget();
    gerais->setObjectName("TabGerais");
    auto* obs = new QWidget();
    obs->setObjectName("TabObservacoes");
    PageControl->addTab(gerais, ToQString("Informações gerais"));
    PageControl->addTab(obs, ToQString("Observações"));
    corpo_->addWidget(PageControl, 1);
    auto* g = new QGridLayout(gerais);
    int linha = 0;
    auto rotulo = [&](const char* nome, const char* texto, int l, int c) {
        auto* r = new QLabel(ToQString(texto), gerais);
        r->setObjectName(nome);
        g->addWidget(r, l, c);
    };
    CodTranspt = Edit("CodTranspt", 4, gerais);
    rotulo("lblCodigo", "Código", linha, 0);
    g->addWidget(CodTranspt, linha, 1);
    ++linha;
    Nome = Edit("Nome", 35, gerais);
    rotulo("lblNome", "Nome", linha, 0);
    g->addWidget(Nome, linha, 1, 1, 3);
    ++linha;
    Endereco = Edit("Endereco", 50, gerais);
    edtNumero = Edit("edtNumero", 10, gerais);
    rotulo("lblEndereco", "Endereço", linha, 0);
    g->addWidget(Endereco, linha, 1);
    rotulo("lblNumero", "Número", linha, 2);
    g->addWidget(edtNumero, linha, 3);
    ++linha;
    Bairro = Edit("Bairro", 30, gerais);
    Estado = Edit("Estado", 2, gerais);
    rotulo("lblBairro", "Bairro", linha, 0);
    g->addWidget(Bairro, linha, 1);
    rotulo("lblEstado", "UF", linha, 2);
    g->addWidget(Estado, linha, 3);
    ++linha;
    CodCidade = Edit("CodCidade", 5, gerais);
    MostraCidade = new QComboBox(gerais);
    MostraCidade->setObjectName("MostraCidade");
    BtIncluiCidade = BotaoRegistro("BtIncluiCidade", "Inclui cidade", gerais);
    rotulo("lblCidade", "Cidade", linha, 0);
    g->addWidget(CodCidade, linha, 1);
    g->addWidget(MostraCidade, linha, 2);
    g->addWidget(BtIncluiCidade, linha, 3);
    ++linha;
    Cep = new plat::qt::MaskedEdit("", gerais);
    Cep->setObjectName("Cep");
    // Room for the eight digits of a postcode and its hyphen; PGrava stores only the digits.
    Cep->setMaxLength(9);
    btnCep = BotaoRegistro("btnCep", "...", gerais);
    rotulo("lblCep", "CEP", linha, 0);
    g->addWidget(Cep, linha, 1);
    g->addWidget(btnCep, linha, 2);
    ++linha;
    TipoPessoa = Edit("TipoPessoa", 1, gerais);
    MostraTipoPes = new QComboBox(gerais);
    MostraTipoPes->setObjectName("MostraTipoPes");
    MostraTipoPes->addItem(ToQString("Física"));
    MostraTipoPes->addItem(ToQString("Jurídica"));
    MostraTipoPes->setCurrentIndex(-1);
    rotulo("lblTipoPessoa", "Tipo Pessoa", linha, 0);
    g->addWidget(TipoPessoa, linha, 1);
    g->addWidget(MostraTipoPes, linha, 2);
    ++linha;
    CGCCPF = new plat::qt::MaskedEdit("", gerais);
    CGCCPF->setObjectName("CGCCPF");
    CGCCPF->setMaxLength(18);  // before the person type gives it a mask: a CNPJ with its marks
    // Without a mask it still takes only a number's digits and marks, typed or pasted.
    CGCCPF->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9./-]*"), CGCCPF));
    btnRecuperaCPFCNPJ = BotaoRegistro("btnRecuperaCPFCNPJ", "Procurar dados de CNPJ/CPF na Receita Federal", gerais);
    rotulo("lblCGCCPF", "CNPJ/CPF", linha, 0);
    g->addWidget(CGCCPF, linha, 1);
    g->addWidget(btnRecuperaCPFCNPJ, linha, 2, 1, 2);
    ++linha;
    InscEst = Edit("InscEst", 15, gerais);
    InscMun = Edit("InscMun", 15, gerais);
    rotulo("lblInscEst", "Insc. Estadual", linha, 0);
    g->addWidget(InscEst, linha, 1);
    rotulo("lblInscMun", "Insc. Municipal", linha, 2);
    g->addWidget(InscMun, linha, 3);
    ++linha;
    Fone = Edit("Fone", 16, gerais);
    Fax = Edit("Fax", 16, gerais);
    for (QLineEdit* e : {Fone, Fax}) plat::qt::CampoTelefone(e, 20);
    rotulo("lblFone", "Telefone", linha, 0);
    g->addWidget(Fone, linha, 1);
    rotulo("lblFax", "Fax", linha, 2);
    g->addWidget(Fax, linha, 3);
    ++linha;
    Contato = Edit("Contato", 30, gerais);
    LocalAtuacao = Edit("LocalAtuacao", 50, gerais);
    rotulo("lblContato", "Contato", linha, 0);
    g->addWidget(Contato, linha, 1);
    rotulo("lblLocalAtuacao", "Local de atuação", linha, 2);
    g->addWidget(LocalAtuacao, linha, 3);
    ++linha;
    EMail = Edit("EMail", 100, gerais);
    HomePage = Edit("HomePage", 100, gerais);
    rotulo("lblEMail", "E-Mail", linha, 0);
    g->addWidget(EMail, linha, 1);
    rotulo("lblHomePage", "Home Page", linha, 2);
    g->addWidget(HomePage, linha, 3);
    ++linha;
    PlacaIni = Edit("PlacaIni", 7, gerais);
    PlacaFim = Edit("PlacaFim", 7, gerais);
    PlacaFim->hide();
    rotulo("lblPlaca", "Placa", linha, 0);
    g->addWidget(PlacaIni, linha, 1);
    ++linha;
    CadFornecedor = new QCheckBox(ToQString("Cad. e&m Fornecedor"), gerais);
    CadFornecedor->setObjectName("CadFornecedor");
    CodEmFornece = Edit("CodEmFornece", 6, gerais);
    MostraFornec = Edit("MostraFornec", 0, gerais);
    MostraFornec->setReadOnly(true);
    BtObsFornecedor = BotaoRegistro("BtObsFornecedor", "?", gerais);
    g->addWidget(CadFornecedor, linha, 0);
    g->addWidget(CodEmFornece, linha, 1);
    g->addWidget(MostraFornec, linha, 2);
    g->addWidget(BtObsFornecedor, linha, 3);
    ++linha;
    TransporteProprio = new QCheckBox(ToQString("Transporte próprio"), gerais);
    TransporteProprio->setObjectName("TransporteProprio");
    chkIntegTranspt = new QCheckBox(ToQString("Integra transportadora para a loja virtual"), gerais);
    chkIntegTranspt->setObjectName("chkIntegTranspt");
    g->addWidget(TransporteProprio, linha, 0, 1, 2);
    g->addWidget(chkIntegTranspt, linha, 2, 1, 2);
    auto* lo = new QVBoxLayout(obs);
    MeObservacoes = new QPlainTextEdit(obs);
    MeObservacoes->setObjectName("MeObservacoes");
    lo->addWidget(MeObservacoes);

    // Number, city code and supplier code are left out on purpose: PGrava also saves them as
    // typed. A field added to either case list needs the same treatment there.
    for (QLineEdit* e : {Nome, Endereco, Bairro, Estado, TipoPessoa, InscEst, InscMun, Contato, LocalAtuacao, PlacaIni})
        Caixa(e, true);
    for (QLineEdit* e : {EMail, HomePage}) Caixa(e, false);
    // Wide enough for a whole street name beside its number.
    resize(800, 600);

    LigaBotoes(this);
    // Two buttons with near names: BtPesq opens the search strip, while this one runs the search
    // typed in it.
    connect(Btpesquisa, &QPushButton::clicked, this, [this] { BtpesquisaClick(); });
    connect(GridTrans, &QTableView::doubleClicked, this, [this] { Voltacons(); });
    // The look-up by the button goes on from the postcode, never back to the address typed before.
    connect(btnCep, &QPushButton::clicked, this, [this] {
        PBuscaCep();
        plat::qt::FocaDepois(Cep);
    });
    // The city's is F2 in its code, as the customer screen's registries are.
    plat::qt::BotaoAoLadoPelaTela(BtIncluiCidade, "F2");
    plat::qt::BotaoAoLado(btnCep, QKeySequence(Qt::ALT | Qt::Key_G));
    plat::qt::BotaoAoLado(btnRecuperaCPFCNPJ, QKeySequence(Qt::ALT | Qt::Key_F));
    plat::qt::BotaoAoLado(BtObsFornecedor, QKeySequence(Qt::ALT | Qt::Key_J));
    connect(btnRecuperaCPFCNPJ, &QPushButton::clicked, this, [this] { btnRecuperaCPFCNPJClick(); });
    connect(BtObsFornecedor, &QPushButton::clicked, this, [this] { BtObsFornecedorClick(); });
    connect(CadFornecedor, &QCheckBox::clicked, this, [this] { CadFornecedorClick(); });
    // The cities' screen opens through the hook shared with the customer screen. When the user
    // comes back, FormActivate reloads the list so the new city appears.
    connect(BtIncluiCidade, &QPushButton::clicked, this,
            [] { TRegistrosCliente::Abre("TCadCid", "Cadastro de Cidades"); });
    // textChanged, unlike textEdited, also fires when the code sets the field, so choosing in the
    // list or showing a record runs TipoPessoaChange too.
    connect(TipoPessoa, &QLineEdit::textChanged, this, [this] { TipoPessoaChange(); });
    // Only a choice by the user arrives here, not a setCurrentIndex. Item 0 writes "F" and the
    // other "J"; the number is emptied because the two types have different lengths and masks, and
    // the look-up button is enabled only for "J".
    connect(MostraTipoPes, &QComboBox::activated, this, [this](int i) {
        SetTexto(TipoPessoa, i == 0 ? "F" : "J");
        CGCCPF->Clear();
        btnRecuperaCPFCNPJ->setEnabled(i == 1);
        // Focus goes on to the next field unless the last key is one of these four codes.
        if (ultimaTecla_ != 27 && ultimaTecla_ != 13 && ultimaTecla_ != 38 && ultimaTecla_ != 40) focusNextChild();
    });
    // The code and the list follow each other without a loop: setting the list does not emit
    // activated, and setting the code does not emit textEdited.
    connect(CodCidade, &QLineEdit::textEdited, this, [this](const QString& t) { PosicionaCidade(FromQString(t)); });
    connect(MostraCidade, &QComboBox::activated, this, [this](int i) {
        SetTexto(CodCidade, FromQString(MostraCidade->itemData(i).toString()));
    });
    // An emptied supplier code takes its displayed name with it, whether the user or the program
    // emptied it.
    connect(CodEmFornece, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) MostraFornec->clear();
    });

    // FormCreate.
    AbreTabelaToda();
    // Read once per window. It decides whether the online-shop box is seen, filled from the record
    // and saved; while it is off, Grava keeps or defaults the column instead.
    integraVisivel_ = Paracad("HABILITAECOMMERCE") == "S";
    chkIntegTranspt->setVisible(integraVisivel_);
    CGCCPF->SetEditMask("");
    GridTrans->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{LPesquisa, EPesquisa, RGConteudo, Btpesquisa}) w->hide();
    PCamposNaoEnabled();
    HabilitaOpcao();
    ObservaFilhos();
}

// Clears the reference only if it is still this window's, so a newer instance keeps its own.
TFCadTrans::~TFCadTrans() {
    if (FCadTrans == this) FCadTrans = nullptr;
}

// Drops the reference before the object is destroyed; an opening after this creates a fresh
// window.
void TFCadTrans::Esquece() {
    if (FCadTrans == this) FCadTrans = nullptr;
}

void TFCadTrans::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    FormActivate();
}

void TFCadTrans::changeEvent(QEvent* event) {
    TFRegistro::changeEvent(event);
    // For a window standing on its own. A child of the main window gets FormActivate from the
    // handler InstalaRegistros connects. The event also comes when the window loses activation,
    // hence the isActiveWindow test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget()) FormActivate();
}

// Reads a field whatever its kind. The masked edit is tested first so that its own Value is used;
// a widget of another kind gives an empty text.
std::string TFCadTrans::Texto(QWidget* w) const {
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) return m->Value();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQString(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return FromQString(p->toPlainText());
    return {};
}

// The counterpart of Texto, with the same order of tests; a widget of another kind is left alone.
void TFCadTrans::SetTexto(QWidget* w, const std::string& t) {
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) m->SetValue(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(ToQString(t));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setPlainText(ToQString(t));
}

// Reads one parameter from the first row of PARACAD. No row, or a database without that column,
// gives an empty text, so an option compared with "S" simply stays off.
std::string TFCadTrans::Paracad(const char* coluna) {
    plat::db::Query q(con_);
    q.SetSQL("select * from PARACAD");
    q.Open();
    if (q.Eof()) return {};
    plat::db::Field* f = q.FindField(coluna);
    return f ? plat::Trim(f->AsString()) : std::string();
}

// Runs a statement over the carriers and puts its result behind the grid and the fields, staying
// on the same carrier if it is still there. Both the whole table and the name search come through
// here, so the parameters are filled only when the statement has them.
void TFCadTrans::AbreTranspt(const std::string& sql, const std::string& nome, bool contido) {
    (void)contido;
    const std::string atual =
        transpt_->IsEmpty() ? std::string() : transpt_->FieldByName("CODTRANSPT").AsString();
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL(sql);
    // The name is compared upper-cased, whatever case another writer stored it in; a search that
    // starts with it asks for its fixed start too, which the index of the upper-cased name serves.
    const std::string padrao = plat::AnsiUpperCase(nome);
    if (q.FindParam("pnome")) q.ParamByName("pnome").AsString(padrao);
    if (q.FindParam("pinicio")) q.ParamByName("pinicio").AsString(plat::db::InicioFixo(padrao));
    q.Open();
    novo->LoadFromQuery(q);
    // The helper goes before the model and the model before the rows, as each refers to the next.
    // By now the new rows are loaded, so a failed query has not touched the old grid.
    grade_.reset();
    modelo_.reset();
    transpt_ = std::move(novo);
    // Kept so that BtOkClick and PExclui can repeat the same statement after a write.
    sqlTranspt_ = sql;
    std::vector<plat::qt::GridColumn> cols;
    for (auto [campo, titulo] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CODTRANSPT", "Código"}, {"NOME", "Nome"}, {"FONE", "Telefone"}, {"CODEMFORNECE", "Cod. Fornecedor"},
             {"nomefor", "Nome Fornecedor"}, {"BAIRRO", "Bairro"}, {"CADFORNECEDOR", "Cad. em Fornecedor"},
             {"CEP", "Cep"}, {"CGCCPF", "CGC/CPF"}, {"CODCIDADE", "Cód. Cidade"}, {"nomecid", "Nome Cidade"},
             {"CONTATO", "Contato"}, {"ENDERECO", "Endereço"}, {"ESTADO", "Estado"}, {"FAX", "Fax"},
             {"INSCEST", "Insc. Estadual"}, {"LOCALATUACAO", "Local de Atuação"}, {"PESSOA_FJ", "Física/Jurídica"}}) {
        // The supplier and city names exist only in the search result; for the whole table these
        // columns are skipped rather than shown empty.
        if (!transpt_->FindField(campo)) continue;
        plat::qt::GridColumn c;
        c.field = campo;
        c.caption = titulo;
        cols.push_back(c);
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*transpt_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridTrans, *modelo_);
    transpt_->First();
    if (!atual.empty()) transpt_->Locate("CODTRANSPT", plat::Variant(atual));
}

void TFCadTrans::AbreTabelaToda() { AbreTranspt(kTabelaToda); }

// Fills the city list with one state's cities, or the whole table when no state is given. The
// state is remembered so that FormActivate can load the same list again. Each item carries the
// trimmed code, which is what PosicionaCidade looks for.
void TFCadTrans::CarregaCidades(const std::string& estado) {
    estadoCidades_ = estado;
    MostraCidade->clear();
    plat::db::Query q(con_);
    if (estado.empty()) {
        q.SetSQL("select CODCIDADE, CIDADE from CIDADES order by CIDADE");
    } else {
        q.SetSQL("select CODCIDADE, CIDADE from CIDADES where ESTADO = :UF order by CIDADE");
        q.ParamByName("UF").AsString(estado);
    }
    for (q.Open(); !q.Eof(); q.Next())
        MostraCidade->addItem(ToQString(q.FieldByName("CIDADE").AsString()),
                              ToQString(plat::Trim(q.FieldByName("CODCIDADE").AsString())));
    // Adding items makes the combo box select the first one; without this a city nobody chose
    // would appear.
    MostraCidade->setCurrentIndex(-1);
}

// A code not in the list gives index -1, which leaves the list without a selection.
void TFCadTrans::PosicionaCidade(const std::string& codigo) {
    MostraCidade->setCurrentIndex(MostraCidade->findData(ToQString(plat::Trim(codigo))));
}

std::string TFCadTrans::CgcCpfDigitos() const { return SomenteNumeros(CGCCPF->Value()); }

// Changes the mask without losing the number: the digits are taken out under the old mask and put
// back under the new one. With the person mask 12345678909 shows as 123.456.789-09.
void TFCadTrans::MascaraCgcCpf(bool fisica) {
    const std::string digitos = CgcCpfDigitos();
    CGCCPF->SetEditMask(fisica ? "999.999.999-99;1;_" : "99.999.999/9999-99;1;_");
    CGCCPF->SetValue(digitos);
}

// ---- Idle, operations and the consult state.

void TFCadTrans::HabilitaOpcao() {
    EdicaoRecomeca();
    BtOk->show();
    BtCancelar->show();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BtAnterior->setEnabled(false);
    BtProximo->setEnabled(false);
    // Everything is switched off first, and then BotoesPorNivel gives back what the user's level
    // allows.
    HabilitaOperacoes(false);
    BotoesPorNivel(NivelAcessoForm(static_cast<QWidget*>(this)));
    BtCancelar->setEnabled(false);
}

// Only switches buttons on: "3" gives altering and deleting, "2" altering. For other levels they
// keep the state they had, so they must have been switched off or set by level before.
void TFCadTrans::PTestaPermissao() {
    const std::string n = NivelAcessoForm(static_cast<QWidget*>(this));
    if (n == "3") {
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
    } else if (n == "2") {
        BtAlt->setEnabled(true);
    }
}

// Runs when the window is shown or activated. It refreshes the city list, then either sets the
// idle buttons or resumes an alteration; the other modes are left as they are.
void TFCadTrans::FormActivate() {
    // Back from the cities' registry ("Inclui cidade"), a city added there can be chosen.
    if (MostraCidade->count() > 0) {
        CarregaCidades(estadoCidades_);
        PosicionaCidade(Texto(CodCidade));
    }
    if (modo_.empty()) {
        HabilitaOpcao();
    } else if (modo_ == "A") {
        if (consulta_) {
            PTestaPermissao();
            BtOk->setEnabled(false);
            BtAnterior->setEnabled(true);
            BtProximo->setEnabled(true);
            BtProximo->setFocus();
        } else {
            PExecutaOpcao();
        }
    }
}

// Empties both pages, including the fields the user cannot type in and the remembered refusal in
// amarracaoRecusada_, so nothing of one carrier reaches the next.
void TFCadTrans::PCamposLimpa() {
    for (QLineEdit* e : {CodTranspt, Nome, Endereco, edtNumero, Bairro, CodCidade, Estado, TipoPessoa, InscEst, InscMun,
                         Fone, Fax, Contato, LocalAtuacao, EMail, HomePage, PlacaIni, PlacaFim, CodEmFornece,
                         MostraFornec})
        e->clear();
    Cep->Clear();
    CGCCPF->Clear();
    amarracaoRecusada_.clear();
    MostraCidade->setCurrentIndex(-1);
    MostraTipoPes->setCurrentIndex(-1);
    for (QCheckBox* c : {CadFornecedor, TransporteProprio, chkIntegTranspt}) c->setChecked(false);
    MeObservacoes->clear();
}

// Opens the fields for editing, with two exceptions that follow other state: the supplier code
// needs its box ticked, and the online-shop box needs the parameter on. The CNPJ look-up button is
// not opened here, since it depends on the person type. Inclusion and alteration lock the code
// again afterwards.
void TFCadTrans::PCamposEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             CodTranspt, Nome, Endereco, edtNumero, Bairro, CodCidade, MostraCidade, BtIncluiCidade, Estado, Cep,
             btnCep, TipoPessoa, MostraTipoPes, CGCCPF, InscEst, InscMun, Fone, Fax, Contato, LocalAtuacao, EMail,
             HomePage, PlacaIni, CadFornecedor, BtObsFornecedor, TransporteProprio, MeObservacoes})
        w->setEnabled(true);
    CodEmFornece->setEnabled(CadFornecedor->isChecked());
    chkIntegTranspt->setEnabled(integraVisivel_);
}

void TFCadTrans::PCamposNaoEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             CodTranspt, Nome, Endereco, edtNumero, Bairro, CodCidade, MostraCidade, BtIncluiCidade, Estado, Cep,
             btnCep, TipoPessoa, MostraTipoPes, CGCCPF, btnRecuperaCPFCNPJ, InscEst, InscMun, Fone, Fax, Contato,
             LocalAtuacao, EMail, HomePage, PlacaIni, CadFornecedor, CodEmFornece, BtObsFornecedor, TransporteProprio,
             chkIntegTranspt, MeObservacoes})
        w->setEnabled(false);
}

void TFCadTrans::PCamposVisiveis() { PageControl->show(); }

void TFCadTrans::PCamposNaoVisiveis() {
    PageControl->hide();
    // PCamposVisiveis does not undo this; the button is enabled again only with the fields, by
    // PCamposEnabled.
    btnCep->setEnabled(false);
}

void TFCadTrans::POpVisiveis() {
    for (QPushButton* b : {BtInc, BtCons, BtAlt, BtExc, BtPesq, BtLista, BtSair, BtOk, BtCancelar, BtAnterior, BtProximo})
        b->show();
    btnVideoTrei->show();
}

// Leaves the video button alone, although POpVisiveis shows it; BtPesqClick hides that one itself.
void TFCadTrans::POpNaoVisiveis() {
    for (QPushButton* b : {BtInc, BtCons, BtAlt, BtExc, BtPesq, BtLista, BtSair, BtOk, BtCancelar, BtAnterior, BtProximo})
        b->hide();
}

// Prepares the screen for the operation in modo_. It runs from the operation buttons, after a save
// outside a consult, and when an alteration is resumed.
void TFCadTrans::PExecutaOpcao() {
    EdicaoRecomeca();
    amarracaoRecusada_.clear();
    BtCancelar->setEnabled(true);
    HabilitaOperacoes(false);
    PageControl->setCurrentIndex(0);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        SetPainel(1, "*** Para procurar o endereço pelo CEP - Tecle F9 ***");
        QFont f = BarraStatus->font();
        f.setBold(true);
        BarraStatus->setFont(f);
        CGCCPF->SetEditMask("");
        PCamposLimpa();
        PCamposEnabled();
        // Must follow PCamposLimpa, which would erase the new code. The code is then locked, so
        // the user does not choose it, and typing starts at the CNPJ/CPF.
        ProximoCod();
        BtOk->setEnabled(true);
        CodTranspt->setEnabled(false);
        CGCCPF->setFocus();
    } else if (modo_ == "A" || (modo_ == "E" && !consulta_)) {
        SetPainel(0, modo_ == "A" ? "Alteração" : "Exclusão");
        // The carrier is already on screen: its fields are opened as they stand, the key stays
        // locked, and navigation is off so the cursor remains on this row.
        if (modo_ == "A" && consulta_) {
            PCamposEnabled();
            CodTranspt->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            BtOk->setEnabled(true);
            Nome->setFocus();
        } else {
            // Nothing chosen yet: only the code is open, and its check brings the record.
            PCamposLimpa();
            PCamposNaoEnabled();
            BtOk->setEnabled(true);
            CodTranspt->setEnabled(true);
            CodTranspt->setFocus();
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        // The carrier on screen is the one to delete, so no code is asked.
        PExclui();
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        PCamposLimpa();
        PCamposNaoEnabled();
        BtOk->setEnabled(true);
        CodTranspt->setEnabled(true);
        CodTranspt->setFocus();
    }
}

// Proposes the highest code plus one: after "0041" comes "0042", and an empty table gives "0001".
// The whole table is reloaded first because transpt_ may hold a search result, whose last row need
// not be the highest code. Zero-padded codes sort as text in the order of their numbers.
void TFCadTrans::ProximoCod() {
    AbreTabelaToda();
    std::string codigo = "0001";
    if (!transpt_->IsEmpty()) {
        transpt_->Last();
        const std::string ultimo = plat::Trim(transpt_->FieldByName("CODTRANSPT").AsString());
        // A last code that is not a number counts as 0, so the proposal becomes "0001".
        if (!ultimo.empty()) codigo = StrZero(std::to_string(plat::StrToIntDef(ultimo, 0) + 1), 4);
    }
    SetTexto(CodTranspt, codigo);
    if (CodTranspt->isEnabled() && CodTranspt->isVisible()) CodTranspt->setFocus();
}

// No test for an empty table here, since the first carrier starts from one.
void TFCadTrans::BtIncClick() {
    modo_ = "I";
    PExecutaOpcao();
}

void TFCadTrans::BtAltClick() {
    if (transpt_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhuma transportadora cadastrada.");
        return;
    }
    modo_ = "A";
    PExecutaOpcao();
}

void TFCadTrans::BtExcClick() {
    if (transpt_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhuma transportadora cadastrada.");
        return;
    }
    modo_ = "E";
    PExecutaOpcao();
}

void TFCadTrans::BtConsClick() {
    if (transpt_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhuma transportadora cadastrada.");
        return;
    }
    modo_ = "C";
    PExecutaOpcao();
}

// Ends whatever is going on without writing and returns to idle. PExclui also finishes through it,
// after a refusal, a failure or a deletion.
void TFCadTrans::BtCancelarClick() {
    // Removes the hint that an inclusion or the search put in the second panel.
    SetPainel(1, "");
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    modo_.clear();
    HabilitaOpcao();
}

// Copies the current carrier into the fields; with no rows the fields stay as they are. A column
// absent from the result reads as empty text.
void TFCadTrans::PMostraDados() {
    if (transpt_->IsEmpty()) return;
    auto campo = [this](const char* nome) {
        return transpt_->FindField(nome) ? transpt_->FieldByName(nome).AsString() : std::string();
    };
    SetTexto(CodTranspt, plat::Trim(campo("CODTRANSPT")));
    SetTexto(Nome, campo("NOME"));
    SetTexto(Endereco, campo("ENDERECO"));
    SetTexto(edtNumero, campo("NUMERO"));
    SetTexto(Bairro, campo("BAIRRO"));
    SetTexto(Estado, plat::Trim(campo("ESTADO")));
    // The state's cities must be listed before the carrier's city can be selected. Without a state
    // the present list is kept.
    if (!plat::Trim(campo("ESTADO")).empty()) CarregaCidades(plat::Trim(campo("ESTADO")));
    SetTexto(CodCidade, plat::Trim(campo("CODCIDADE")));
    PosicionaCidade(campo("CODCIDADE"));
    Cep->SetValue(plat::Trim(campo("CEP")));
    // This fires TipoPessoaChange through textChanged, so the mask and the number are set further
    // down, where they have the last word.
    SetTexto(TipoPessoa, plat::Trim(campo("PESSOA_FJ")));
    SetTexto(MeObservacoes, campo("OBSERVACAO"));
    // Whatever is not "F" is shown as a company, an empty type included.
    const bool fisica = plat::Trim(campo("PESSOA_FJ")) == "F";
    MostraTipoPes->setCurrentIndex(fisica ? 0 : 1);
    CGCCPF->SetEditMask(fisica ? "999.999.999-99;0;_" : "99.999.999/9999-99;0;_");
    CGCCPF->SetValue(plat::Trim(campo("CGCCPF")));
    SetTexto(InscEst, campo("INSCEST"));
    // Only as many characters as the field takes; a shorter or empty plate passes through substr
    // unchanged.
    SetTexto(PlacaIni, campo("PLACA").substr(0, 7));
    SetTexto(Fone, FormataTelefone(campo("FONE")));
    SetTexto(Fax, FormataTelefone(campo("FAX")));
    SetTexto(Contato, campo("CONTATO"));
    SetTexto(LocalAtuacao, campo("LOCALATUACAO"));
    SetTexto(EMail, campo("EMAIL"));
    SetTexto(InscMun, campo("INSCMUNICIPAL"));
    SetTexto(HomePage, campo("HOMEPAGE"));
    if (integraVisivel_) chkIntegTranspt->setChecked(plat::Trim(campo("INTEGRAECOM")) == "S");
    TransporteProprio->setChecked(plat::Trim(campo("TRANSPORTEPROPRIO")) == "S");
    // setChecked does not emit clicked, so showing a record does not run CadFornecedorClick.
    CadFornecedor->setChecked(plat::Trim(campo("CADFORNECEDOR")) == "S");
    SetTexto(CodEmFornece, plat::Trim(campo("CODEMFORNECE")));
    CodEmFornece->setEnabled(false);
    // The whole-table result has only the supplier's code, so the name is read from FORNECE one
    // carrier at a time.
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM FORNECE\nWHERE (CODFORNEC = :PCODFORNEC)");
    q.ParamByName("PCODFORNEC").AsString(plat::Trim(campo("CODEMFORNECE")));
    q.Open();
    if (!q.Eof()) SetTexto(MostraFornec, q.FieldByName("NOME").AsString());
}

// Turns the fields into column values for Grava, which adds the key and REFCOMERCIAL itself. Tick
// boxes become "S" or "N", and telephones and postcode keep only digits.
void TFCadTrans::PGrava(TLinhaTabela& l) {
    auto sn = [](bool b) { return plat::Variant(std::string(b ? "S" : "N")); };
    // Upper-case fields keep upper case whatever filled them (a lookup, a paste); e-mail and page lower.
    auto txt = [this](QWidget* w) {
        const std::string t = Texto(w);
        if (w == EMail || w == HomePage) return plat::Variant(plat::LowerCase(t));
        if (w == edtNumero || w == CodCidade || w == CodEmFornece || w == MeObservacoes) return plat::Variant(t);
        return plat::Variant(plat::UpperCase(t));
    };
    l.Define("NOME", txt(Nome));
    l.Define("ENDERECO", txt(Endereco));
    l.Define("NUMERO", txt(edtNumero));
    l.Define("BAIRRO", txt(Bairro));
    l.Define("CODCIDADE", txt(CodCidade));
    l.Define("ESTADO", txt(Estado));
    l.Define("CEP", plat::Variant(SomenteNumeros(Cep->Value())));
    l.Define("PESSOA_FJ", txt(TipoPessoa));
    std::string cgc = CGCCPF->Value();
    // The table holds the number without marks: 12.345.678/0001-95 is saved as 12345678000195.
    for (const char* s : {"-", "/", "."}) cgc = plat::StringReplace(cgc, s, "", plat::rfReplaceAll);
    l.Define("CGCCPF", plat::Variant(plat::Trim(cgc)));
    l.Define("INSCEST", txt(InscEst));
    l.Define("PLACA", txt(PlacaIni));
    l.Define("FONE", plat::Variant(ApenasDigitos(Texto(Fone))));
    l.Define("FAX", plat::Variant(ApenasDigitos(Texto(Fax))));
    l.Define("CONTATO", txt(Contato));
    l.Define("LOCALATUACAO", txt(LocalAtuacao));
    l.Define("EMAIL", txt(EMail));
    l.Define("INSCMUNICIPAL", txt(InscMun));
    l.Define("HOMEPAGE", txt(HomePage));
    // Left undefined while the box is hidden; Grava notices the gap and keeps the stored value or
    // writes "N".
    if (integraVisivel_) l.Define("INTEGRAECOM", sn(chkIntegTranspt->isChecked()));
    l.Define("CADFORNECEDOR", sn(CadFornecedor->isChecked()));
    l.Define("TRANSPORTEPROPRIO", sn(TransporteProprio->isChecked()));
    l.Define("CODEMFORNECE", txt(CodEmFornece));
    l.Define("OBSERVACAO", txt(MeObservacoes));
}

// The cached change applied: the insert or update statement of all 25 columns, or the deletion.
void TFCadTrans::Grava(const std::string& acao) {
    // Writes one carrier: "I" inserts, "A" updates and anything else deletes. It opens no
    // transaction and lets exceptions through, so the caller must supply both the transaction and
    // the rollback.
    const std::string codigo = Texto(CodTranspt);
    // The one list behind the insert, the update and the binding, so that the three agree. A new
    // column goes here and must also be defined in linha, or it is bound as empty text.
    static const char* const kColunas[] = {
        "CODTRANSPT", "NOME",  "CODEMFORNECE", "BAIRRO", "CADFORNECEDOR", "CEP",     "CGCCPF",
        "CODCIDADE",  "CONTATO", "ENDERECO",   "ESTADO", "FAX",           "FONE",    "INSCEST",
        "LOCALATUACAO", "PESSOA_FJ", "REFCOMERCIAL", "EMAIL", "HOMEPAGE",  "PLACA",   "INSCMUNICIPAL",
        "TRANSPORTEPROPRIO", "OBSERVACAO", "INTEGRAECOM", "NUMERO"};
    TLinhaTabela linha;
    std::string antigoRef, antigoIntegra;
    if (acao != "E") {
        linha.Define("CODTRANSPT", plat::Variant(codigo));
        PGrava(linha);
        // Left as it was by an alteration (and the online-shop flag while its box is hidden).
        plat::db::Query a(con_);
        // Two columns the screen may not show are read from the stored row, because the update
        // sets every column in the list and would otherwise wipe them.
        a.SetSQL("select REFCOMERCIAL, INTEGRAECOM from TRANSPT where CODTRANSPT = :C");
        a.ParamByName("C").AsString(codigo);
        a.Open();
        if (!a.Eof()) {
            antigoRef = a.Fields(0).AsString();
            antigoIntegra = a.Fields(1).AsString();
        }
        linha.Define("REFCOMERCIAL", plat::Variant(acao == "A" ? antigoRef : std::string()));
        // Tem is false only when PGrava skipped the hidden box: an alteration then repeats the
        // stored flag and an inclusion starts with "N".
        if (!linha.Tem("INTEGRAECOM")) linha.Define("INTEGRAECOM", plat::Variant(acao == "A" ? antigoIntegra : std::string("N")));
    }
    plat::db::Query q(con_);
    if (acao == "I") {
        std::string cols, params;
        // Builds both lists side by side, "CODTRANSPT, NOME" and ":CODTRANSPT, :NOME"; the
        // separator is added only once the text is not empty.
        for (const char* c : kColunas) {
            cols += (cols.empty() ? "" : ", ") + std::string(c);
            params += (params.empty() ? ":" : ", :") + std::string(c);
        }
        q.SetSQL("insert into transpt\n  (" + cols + ")\nvalues\n  (" + params + ")");
    } else if (acao == "A") {
        std::string sets;
        for (const char* c : kColunas) sets += (sets.empty() ? "" : ",\n  ") + std::string(c) + " = :" + c;
        q.SetSQL("update transpt\nset\n  " + sets + "\nwhere\n  CODTRANSPT = :OLD_CODTRANSPT");
    } else {
        q.SetSQL("delete from transpt\nwhere\n  CODTRANSPT = :OLD_CODTRANSPT");
    }
    if (acao != "E")
        for (const char* c : kColunas) {
            const plat::Variant v = linha.Valor(c);
            // A null value is written as empty text, not as a database NULL.
            if (v.IsNull()) q.ParamByName(c).AsString("");
            else q.ParamByName(c).AsString(v.AsString());
        }
    // The key in the condition has its own parameter, since CODTRANSPT is also among the columns
    // set. Both carry the same code, as the screen does not change a carrier's key.
    if (acao != "I") q.ParamByName("OLD_CODTRANSPT").AsString(codigo);
    // A deletion records its integration rows before the carrier goes, the other two after the
    // write. They use the same connection, so they belong to the caller's transaction.
    if (UsaMvInteg && acao == "E") registros::GeraMvIntegQuery("Transpt", codigo, "E", linha, con_);
    const int linhas = q.ExecSQL();
    // An insertion needs no such test. If this raises, an alteration's integration rows are not
    // generated and the caller rolls back.
    if (acao != "I") plat::db::ExigeRegistro(linhas, acao == "E", "TRANSPT", "CODTRANSPT = " + codigo);
    if (UsaMvInteg && acao != "E") registros::GeraMvIntegQuery("Transpt", codigo, acao, linha, con_);
}

// Saves the screen, or carries an exclusion on. Spaces are normalized before the checks, so they
// judge the same text that will be written.
void TFCadTrans::BtOkClick() {
    plat::qt::NormalizaEspacosEdits(this);
    PageControl->setCurrentIndex(0);
    // An exclusion deletes from the code check (question included) and asks the next code.
    if (modo_ == "E") {
        // An enabled code means it still has to be looked up; with the code locked and a carrier
        // on screen, the deletion starts directly.
        if (CodTranspt->isEnabled()) CodTransptExit2();
        else if (consulta_) PExclui();
        return;
    }
    using Check = bool (TFCadTrans::*)();
    // The checks run in this order and the first false ends the save, before a transaction is
    // opened. They run again here because a field may have been skipped or changed since its own
    // check.
    for (Check c : {&TFCadTrans::CodTransptExit2, &TFCadTrans::NomeExit2, &TFCadTrans::EnderecoExit2,
                    &TFCadTrans::FValidaBairro, &TFCadTrans::EstadoExit2, &TFCadTrans::CodCidadeExit2,
                    &TFCadTrans::FValidaCep, &TFCadTrans::TipoPessoaExit2, &TFCadTrans::CGCCPFExit2,
                    &TFCadTrans::InscEstExit2, &TFCadTrans::FValidaEmail, &TFCadTrans::FValidaPlaca,
                    &TFCadTrans::CodEmForneceExit2})
        if (!(this->*c)()) return;
    const int id = DbMirvano().IdTransacao();
    // Inside a transaction opened elsewhere the save neither commits nor rolls back.
    const bool iniciou = !con_.InTransaction(id);
    const std::string codigo = Texto(CodTranspt);
    try {
        if (iniciou) con_.StartTransaction(id);
        Grava(modo_);
        if (iniciou) con_.Commit(id);
    } catch (const std::exception& e) {
        // The transaction this save started ends here; the screen keeps its operation and fields.
        if (iniciou) con_.Rollback(id);
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return;
    }
    // Goes straight to the next inclusion. ProximoCod reloads the table there, so the reload below
    // is not needed.
    if (modo_ == "I") {
        PExecutaOpcao();
        return;
    }
    // Repeats the last statement so the grid and the cursor show what was saved, then returns to
    // the altered carrier: in view when it came from a consult, otherwise ready for another code.
    AbreTranspt(sqlTranspt_, FromQString(EPesquisa->text()));
    transpt_->Locate("CODTRANSPT", plat::Variant(codigo));
    if (consulta_) Voltacons();
    else PExecutaOpcao();
}

// Deletes the carrier whose code is in the field. Use by a customer or by any order, invoice or
// quote refuses it before the question is asked, and each way out passes through BtCancelarClick,
// so the screen ends idle.
void TFCadTrans::PExclui() {
    const std::string codigo = Texto(CodTranspt);
    if (registros::TransportadoraEmClientes(con_, codigo)) {
        plat::ShowMessage(plat::MsgKind::Information,
                          "A transportadora não pode ser excluída porque existem clientes utilizando a mesma.");
        BtCancelarClick();
        return;
    }
    try {
        if (registros::TransportadoraComMovimentacao(con_, codigo)) {
            plat::ShowMessage(plat::MsgKind::Information,
                              "Existem movimentações feitas com essa transportadora. Ela não poderá ser excluída.");
            BtCancelarClick();
            return;
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        BtCancelarClick();
        return;
    }
    if (plat::ConfirmDefaultNo("Confirma Exclusão?", "Confirmação")) {
        const int id = DbMirvano().IdTransacao();
        const bool iniciou = !con_.InTransaction(id);
        try {
            if (iniciou) con_.StartTransaction(id);
            Grava("E");
            if (iniciou) con_.Commit(id);
        } catch (const std::exception& e) {
            if (iniciou) con_.Rollback(id);
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
        // Runs after a failure as well as after a deletion, so the rows reflect the database in
        // both cases.
        AbreTranspt(sqlTranspt_, FromQString(EPesquisa->text()));
    }
    BtCancelarClick();
}

// ---- Search by name.

void TFCadTrans::BtPesqClick() {
    // Puts the search strip and the grid in place of the pages. The grid shows the rows already
    // loaded until Btpesquisa runs a search.
    GridTrans->setEnabled(true);
    GridTrans->show();
    for (QWidget* w : std::initializer_list<QWidget*>{LPesquisa, EPesquisa, RGConteudo, Btpesquisa}) w->show();
    btnVideoTrei->hide();
    SetPainel(0, "Pesquisa");
    SetPainel(1, "Digite parte ou completo o conteúdo a ser pesquisado.");
    POpNaoVisiveis();
    PCamposNaoVisiveis();
    consulta_ = true;
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    EPesquisa->setFocus();
}

// Searches by name, from the start or anywhere in it: "SUL" finds "SUL CARGAS" in the first case
// and also "TRANSUL" in the second.
void TFCadTrans::BtpesquisaClick() {
    const bool contido = RGConteudo->ItemIndex() == 1;
    // The left join keeps carriers without a supplier, with an empty nomefor. The inner join
    // brings only carriers whose city code exists in CIDADES.
    const std::string sql =
        std::string("select Transpt.*,fornece.nomefantasia as nomefor ,cidades.cidade as nomecid from transpt \n") +
        "left join fornece on fornece.codfornec = transpt.codemfornece\n" +
        "inner join cidades on cidades.codcidade = transpt.codcidade\n" + "where " +
        (contido ? plat::db::NomeMaiusculo("transpt.nome") + " like \"%\" || :pnome || \"%\""
                 : plat::db::CondicaoIniciaCom("transpt.nome", ":pnome || \"%\"", ":pinicio")) +
        "\norder by transpt.codtranspt";
    AbreTranspt(sql, FromQString(EPesquisa->text()), contido);
    GridTrans->setFocus();
    if (transpt_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Information, "Não existem dados cadastrados.", "Informação");
        EPesquisa->setFocus();
        return;
    }
    GridTrans->selectRow(0);
}

// Shows the chosen carrier read-only, from the grid or after an alteration. It leaves navigation,
// cancelling and, by level, altering and deleting.
void TFCadTrans::Voltacons() {
    // Grid row 0 is record 1. With the grid hidden, the cursor already stands on the right carrier
    // and must not follow an old selection.
    if (GridTrans->isVisible() && GridTrans->currentIndex().isValid())
        transpt_->SetRecNo(GridTrans->currentIndex().row() + 1);
    SetPainel(0, "Consulta");
    modo_ = "P";
    consulta_ = true;
    EPesquisa->clear();
    PCamposNaoEnabled();
    PCamposVisiveis();
    PMostraDados();
    POpVisiveis();
    PageControl->setCurrentIndex(0);
    GridTrans->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{LPesquisa, EPesquisa, RGConteudo, Btpesquisa}) w->hide();
    BtVoltar->hide();
    PTestaPermissao();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtProximo->setFocus();
    // These four would leave the record on screen; they return with the idle state, after Cancel.
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
}

// Leaves the search without choosing. The whole table is loaded again so that the next operation
// works on all carriers and not on the last search result.
void TFCadTrans::BtVoltarClick() {
    AbreTabelaToda();
    SetPainel(1, "");
    EPesquisa->clear();
    POpVisiveis();
    modo_.clear();
    HabilitaOpcao();
    consulta_ = false;
    GridTrans->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{LPesquisa, EPesquisa, RGConteudo, Btpesquisa}) w->hide();
    BtVoltar->hide();
    BtCancelar->show();
    BtOk->show();
    PCamposVisiveis();
}

// Deletes the selected row without leaving the search. The cursor is moved to the row and its data
// copied to the fields, because PExclui takes the code from the field and not from the grid.
void TFCadTrans::GridTransDelete() {
    if (GridTrans->currentIndex().isValid()) transpt_->SetRecNo(GridTrans->currentIndex().row() + 1);
    // Only a user whose level allows deletions deletes from the grid.
    if (NivelAcessoForm(static_cast<QWidget*>(this)) != "3") return;
    PMostraDados();
    PExclui();
    // The grid stays on screen with what is left of the result.
    GridTrans->show();
    for (QWidget* w : std::initializer_list<QWidget*>{LPesquisa, EPesquisa, RGConteudo, Btpesquisa}) w->show();
    POpNaoVisiveis();
    BtVoltar->show();
    // PExclui ended in BtCancelarClick, which cleared this; the search is still on screen, so it
    // is set again.
    consulta_ = true;
}

// ---- Navigation, listing, video.

void TFCadTrans::BtProximoClick() {
    // Moves through the current result, which after a search is that result and not the whole
    // table. The fields stay locked and OK disabled, as this only views.
    if (transpt_->IsEmpty()) return;
    Navega(*transpt_, true);
    PCamposNaoEnabled();
    PMostraDados();
    BtOk->setEnabled(false);
}

void TFCadTrans::BtAnteriorClick() {
    if (transpt_->IsEmpty()) return;
    Navega(*transpt_, false);
    PCamposNaoEnabled();
    PMostraDados();
    BtOk->setEnabled(false);
}

// Prints each carrier as two lines of data and an empty one, starting again at position 0 after
// each entry that ends a line.
void TFCadTrans::PGeraImpressao(TPrintFast& impressora) {
    // City names are read once into a map, instead of one query per carrier, because the
    // whole-table result has only the city's code. Both sides are trimmed so padded codes still
    // match; an unknown code prints an empty name.
    std::map<std::string, std::string> cidades;
    {
        plat::db::Query q(con_);
        q.SetSQL("select CODCIDADE, CIDADE from CIDADES");
        for (q.Open(); !q.Eof(); q.Next())
            cidades[plat::Trim(q.FieldByName("CODCIDADE").AsString())] = q.FieldByName("CIDADE").AsString();
    }
    auto campo = [this](const char* nome) {
        return transpt_->FindField(nome) ? transpt_->FieldByName(nome).AsString() : std::string();
    };
    ImprimeLinhas(impressora, *transpt_, [&] {
        const auto c = cidades.find(plat::Trim(campo("CODCIDADE")));
        impressora.imprime("", campo("CODTRANSPT"), 0, false);
        impressora.imprime("", campo("NOME"), 6, false);
        impressora.imprime("", campo("ENDERECO"), 46, false);
        impressora.imprime("", campo("BAIRRO"), 95, false);
        impressora.imprime("", campo("ESTADO"), 127, false);
        impressora.imprime("", campo("CODCIDADE"), 135, false);
        impressora.imprime("", c == cidades.end() ? std::string() : c->second, 144, true);
        impressora.imprime("", campo("CEP"), 0, false);
        impressora.imprime("", campo("PESSOA_FJ"), 9, false);
        impressora.imprime("", campo("CGCCPF"), 11, false);
        impressora.imprime("", campo("INSCEST"), 27, false);
        impressora.imprime("", FormataTelefone(campo("FONE")), 46, false);
        impressora.imprime("", FormataTelefone(campo("FAX")), 66, false);
        impressora.imprime("", campo("CONTATO"), 84, false);
        impressora.imprime("", campo("LOCALATUACAO"), 117, true);
        impressora.imprime("", "", 0, true);
    });
}

void TFCadTrans::BtListaClick() {
    ImprimeListagem(
        {.titulo = "Relatório Transportadoras",
         .colunas = "Codigo,000;Nome,008;Endereco,046;Bairro,095;Estado,127;CdCidade,135;Cidade,144",
         .colunas2 = "CEP,000;Pessoa,008;CGCCPF,016;Insc.Estadual,027;Telefone,046;FAX,066;Contato,084;Local.Atuacao,117",
         .largura = 162,
         .nomeForm = "FCadTrans"},
        [this](TPrintFast& impressora) { PGeraImpressao(impressora); });
}

void TFCadTrans::btnVideoTreiClick() { AbreVideo("CADTRANS"); }

// The supplier register
void TFCadTrans::PCadFor() {
    // Does nothing while no opener has been assigned, so this screen works without the supplier
    // screen.
    if (AbreFornecedores()) AbreFornecedores()();
}

// Holds the function that opens the supplier screen. Returning a reference lets the caller assign
// it, and the local static is created on first use, so it is ready however early it is assigned.
std::function<void()>& TFCadTrans::AbreFornecedores() {
    static std::function<void()> f;
    return f;
}
