/*
 * Keeps the registry of doctors (table MEDICO) and offers a search by name that gives back a code.
 * The registry form is driven by Opcao: "I", "A", "E" and "C" are the operations the buttons
 * start, "P" is a record on show, and empty is idle; RegistroEscolhido tells whether an operation
 * starts from the record shown or from a typed code. A button sets Opcao, executaOpcao opens the
 * matching fields, the event filter checks each field left with Enter or Tab, and BtOkClick checks
 * everything again before it writes. BtCancelarClick leads back to idle from any state.
 */
#include "backoffice/prescriptions/ui/formmedicos.h"
#include "backoffice/prescriptions/ui/receitas_comum.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>
#include <QPushButton>
#include <QTableView>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/telefone.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/teclas.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using receitas::Aviso;
using receitas::Txt;

// Set by the constructor and cleared by the destructor of the form, so it is null while no
// registry is open.
TFormMedicos* FormMedicos = nullptr;

namespace {

// A disabled widget is passed over, so a field has to be enabled before it is given the focus;
// executaOpcao and excluir keep that order for EditCodigo.
void Foca(QWidget* w) {
    if (w && w->isEnabled()) w->setFocus();
}

QPushButton* Botao(QWidget* pai, const char* nome, const char* texto, const char* dica, int x, int y, int w = 75) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setGeometry(x, y, w, 25);
    b->setToolTip(ToQString(dica));
    // In a QDialog, Enter in a field would press an auto-default button. With this off, the event
    // filters alone decide what Enter does.
    b->setAutoDefault(false);
    return b;
}

// A value holding a quote reached the lookups in the original as a broken statement; here it is
// bound, and such a value is still refused with the message the users know.
bool TemAspas(const std::string& s) { return s.find('\'') != std::string::npos; }

} // namespace

// ---------------------------------------------------------------- search

TFormPesquisaMedicos::TFormPesquisaMedicos(QWidget* parent) : QDialog(parent) {
    setObjectName("FormPesquisaMedicos");
    setWindowTitle(ToQString("Pesquisa Médicos"));
    setFixedSize(560, 360);
    auto* l = new QLabel(ToQString("Digite parte ou todo o nome do médico a ser pesquisado"), this);
    l->move(8, 8);
    edtNome = new QLineEdit(this);
    edtNome->setObjectName("edtNome");
    edtNome->setMaxLength(60);
    edtNome->setGeometry(8, 26, 544, 21);
    edtNome->installEventFilter(this);
    // The fields carry the names of the columns that buscar selects, and the grid's columns below
    // refer to them by the same names.
    Resultado.AddField("CODIGO", plat::FieldType::String, 8);
    Resultado.AddField("CRM", plat::FieldType::String, 20);
    Resultado.AddField("NOME", plat::FieldType::String, 60);
    Resultado.AddField("ENDERECO", plat::FieldType::String, 60);
    GridMedicos = new QTableView(this);
    GridMedicos->setObjectName("GridMedicos");
    GridMedicos->setGeometry(8, 54, 544, 260);
    GridMedicos->installEventFilter(this);
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        Resultado, std::vector<plat::qt::GridColumn>{{"CODIGO", "Código", 70, ""}, {"CRM", "CRM", 70, ""},
                                                     {"NOME", "Médico", 220, ""}, {"ENDERECO", "Endereco", 160, ""}});
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridMedicos, *modelo_);
    btOk = Botao(this, "btOk", "&Ok", "", 8, 324);
    btLimpar = Botao(this, "btLimpar", "&Limpar", "", 88, 324);
    btSair = Botao(this, "btSair", "&Sair", "", 168, 324);
    // Ok and Limpar stay off until buscar finds a row, so an untouched screen can only be left
    // without a choice.
    btOk->setEnabled(false);
    btLimpar->setEnabled(false);
    connect(btOk, &QPushButton::clicked, this, [this] { accept(); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(GridMedicos, &QTableView::doubleClicked, this, [this] {
        if (Resultado.RecordCount() > 0) accept();
        else reject();
    });
}

// The order matters: the helper refers to the grid and the model, and the grid shows the model. Qt
// would delete the child widgets only in the base destructor, after the members of this class are
// gone, so they are deleted here while modelo_ still lives.
TFormPesquisaMedicos::~TFormPesquisaMedicos() {
    grade_.reset();
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    modelo_.reset();
}

// The use of the routine is recorded inside this default function, so a replacement neither shows
// the dialog nor records anything unless it does so itself.
std::function<bool(TFormPesquisaMedicos&)>& TFormPesquisaMedicos::Executa() {
    static std::function<bool(TFormPesquisaMedicos&)> f = [](TFormPesquisaMedicos& t) {
        RegistraUsoRotina(FromQString(t.windowTitle()));
        return t.exec() == QDialog::Accepted;
    };
    return f;
}

// Needs con_, which pesquisar sets before the dialog runs. An empty name adds no condition and
// lists the whole registry.
void TFormPesquisaMedicos::buscar() {
    Resultado.EmptyDataSet();
    plat::db::Query q(*con_);
    const std::string texto = plat::Trim(Txt(edtNome));
    // The name is compared upper-cased, whatever case another writer stored it in.
    std::vector<std::pair<std::string, std::string>> parametros;
    std::string condicao;
    if (!texto.empty()) {
        // The same list is handed to the condition builder, and the loop below binds whatever it
        // holds afterwards. A parameter that the condition names but the list lacks would stay
        // unbound.
        parametros.emplace_back("Nome", plat::AnsiUpperCase(texto));
        condicao = " and " +
                   plat::db::CondicaoNomeIniciaCom("Nome", ":Nome || '%'", parametros.back().second, "NomeInicio",
                                                   parametros) +
                   " ";
    }
    // The condition that is always true lets the name filter be added with "and", or left out,
    // without changing the rest of the statement.
    sqlBusca_ = " select CODIGO, CRM, NOME, ENDERECO from MEDICO  where 1 = 1          " + condicao + " order by Nome ";
    q.SetSQL(sqlBusca_);
    for (const auto& [nome, valor] : parametros) q.ParamByName(nome).AsString(valor);
    Resultado.LoadFromQuery(q);
    // pesquisar reads the code from the current row, so Enter straight after a search picks the
    // first doctor.
    Resultado.First();
    if (Resultado.RecordCount() == 0) {
        plat::ShowMessage(plat::MsgKind::Information, "Nenhum registro encontrado.");
        Foca(edtNome);
        return;
    }
    Foca(GridMedicos);
    btOk->setEnabled(true);
    btLimpar->setEnabled(true);
}

void TFormPesquisaMedicos::btLimparClick() {
    edtNome->clear();
    Foca(edtNome);
    Resultado.EmptyDataSet();
    btOk->setEnabled(false);
    btLimpar->setEnabled(false);
}

// Gives the code of the current row, or an empty text when the user gave up. The row count is
// tested as well because Ok may still be enabled from an earlier search when the last one found
// nothing.
std::string TFormPesquisaMedicos::pesquisar(plat::db::Connection& con) {
    con_ = &con;
    if (!Executa()(*this) || Resultado.RecordCount() == 0) return {};
    return Resultado.FieldByName("CODIGO").AsString();
}

// Returning true keeps the key from the widget. Enter in the name searches, Enter in the grid
// takes the row, and Escape gives up from either one.
bool TFormPesquisaMedicos::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Both Enter keys are stored as 13, so there is a single value to compare with.
        ultimaTecla_ = enter ? 13 : k->key();
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (enter && obj == edtNome) {
            buscar();
            return true;
        }
        if (enter && obj == GridMedicos) {
            if (Resultado.RecordCount() > 0) accept();
            else reject();
            return true;
        }
        // A letter that changes in upper case is inserted here in its place and the key is
        // swallowed: "a" enters as "A". Digits and capitals are equal to their upper case and go
        // through the normal way. insert() replaces a selection, as typing would.
        if (obj == edtNome && !k->text().isEmpty() && k->text() != k->text().toUpper()) {
            edtNome->insert(k->text().toUpper());
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        ultimaTecla_ = 0;
    }
    return false;
}

// ---------------------------------------------------------------- registry

std::function<std::string()>& TFormMedicos::PerguntaImpressao() {
    // imprimir goes on only with "V" or "I"; any other text from this function means that nothing
    // is printed.
    static std::function<std::string()> f = [] { return EscolhaTelaImp().acao; };
    return f;
}
// The default does nothing, so the "+" button has an effect only once a function that opens the
// cities has been assigned here.
std::function<void(QWidget*)>& TFormMedicos::AbreCidades() {
    static std::function<void(QWidget*)> f = [](QWidget*) {};
    return f;
}

// con may be null, in which case Con() uses the application's connection. The latest form made
// becomes FormMedicos.
TFormMedicos::TFormMedicos(QWidget* parent, plat::db::Connection* con) : QDialog(parent), con_(con) {
    FormMedicos = this;
    setObjectName("FormMedicos");
    setWindowTitle(ToQString("Cadastro de Médicos"));
    setFixedSize(560, 330);
    // Each field gets the form as its event filter; a field without it would lose the upper case,
    // the function keys and the check on leaving. The label stands 16 pixels above its field.
    auto edit = [this](const char* nome, const char* rotulo, int x, int y, int w, int max) {
        auto* l = new QLabel(ToQString(rotulo), this);
        l->move(x, y - 16);
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setGeometry(x, y, w, 21);
        e->setMaxLength(max);
        e->installEventFilter(this);
        return e;
    };
    EditCodigo = edit("EditCodigo", "Código", 8, 24, 80, 8);
    EditCRM = edit("EditCRM", "CRM", 96, 24, 80, 5);
    EditNome = edit("EditNome", "Nome", 184, 24, 360, 60);
    EditClinica = edit("EditClinica", "Clínica", 8, 66, 250, 30);
    MaskEditFone = new plat::qt::MaskedEdit("", this);
    MaskEditFone->setObjectName("MaskEditFone");
    MaskEditFone->setGeometry(266, 66, 130, 21);
    // The column keeps 14 digits; the marks the clerk writes them with take no room from them.
    plat::qt::CampoTelefone(MaskEditFone, 14);
    MaskEditFone->installEventFilter(this);
    MaskEditCEP = new plat::qt::MaskedEdit("99999-999;0;_", this);
    MaskEditCEP->setObjectName("MaskEditCEP");
    MaskEditCEP->setGeometry(404, 66, 90, 21);
    MaskEditCEP->installEventFilter(this);
    BtCep = Botao(this, "BtCep", "...", "Clique aqui p/ atualizar o endereço de acordo com o Cep digitado.", 498, 64, 25);
    EditEndereco = edit("EditEndereco", "Endereço", 8, 108, 360, 60);
    EditBairro = edit("EditBairro", "Bairro", 376, 108, 168, 30);
    EditEstado = edit("EditEstado", "Estado", 8, 150, 40, 2);
    EditCodCidade = edit("EditCodCidade", "Cidade", 56, 150, 60, 5);
    MostraCidade = new plat::qt::LookupCombo(this);
    MostraCidade->setObjectName("MostraCidade");
    MostraCidade->setGeometry(120, 150, 260, 21);
    MostraCidade->installEventFilter(this);
    BtIncluiCidade = Botao(this, "BtIncluiCidade", "+", "Inclui cidade", 384, 148, 25);
    // Holds the cities of a single state at a time, loaded by carregaCidades. The combo shows the
    // name and gives the code.
    sdsCidades.AddField("CODCIDADE", plat::FieldType::String, 5);
    sdsCidades.AddField("CIDADE", plat::FieldType::String, 60);
    sdsCidades.AddField("ESTADO", plat::FieldType::String, 2);
    MostraCidade->SetBinding(plat::LookupBinding{&sdsCidades, "CODCIDADE", "CIDADE"});
    BtInc = Botao(this, "BtInc", "&Inclusão", "F2 - Inclusão", 8, 190);
    BtAlt = Botao(this, "BtAlt", "&Alteração", "F3 - Alteração", 88, 190);
    BtExc = Botao(this, "BtExc", "&Exclusão", "F4 - Exclusão", 168, 190);
    BtCons = Botao(this, "BtCons", "C&onsulta", "F5 - Consulta", 248, 190);
    BtLista = Botao(this, "BtLista", "&Lista", "F6 - Lista", 328, 190);
    BtPesq = Botao(this, "BtPesq", "&Pesquisa", "F8 - Pesquisa", 408, 190);
    BtOk = Botao(this, "BtOk", "&Ok", "Ok <Alt + O>", 8, 224);
    BtCancelar = Botao(this, "BtCancelar", "&Cancelar", "Cancelar <ESC>", 88, 224);
    BtAnterior = Botao(this, "BtAnterior", "A&nterior", "Anterior <Alt + N>", 168, 224);
    BtProximo = Botao(this, "BtProximo", "&Próximo", "Próximo <Alt + P>", 248, 224);
    BtSair = Botao(this, "BtSair", "&Sair", "Sair <ESC>", 408, 224);
    Painel1 = new QLabel(this);
    Painel1->setObjectName("BarraStatus1");
    Painel1->setGeometry(8, 300, 150, 20);
    Painel2 = new QLabel(this);
    Painel2->setObjectName("BarraStatus2");
    Painel2->setGeometry(160, 300, 390, 20);
    // Keys go to the widget that has the focus, so the buttons need the filter too for F2 to F8,
    // Escape and Enter to work from them.
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtLista, BtPesq, BtOk, BtCancelar, BtProximo, BtAnterior, BtSair})
        b->installEventFilter(this);
    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtLista, &QPushButton::clicked, this, [this] { BtListaClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { SaiPelaTela(); });
    connect(BtProximo, &QPushButton::clicked, this, [this] { proximoRegistro(); });
    connect(BtAnterior, &QPushButton::clicked, this, [this] { registroAnterior(); });
    // The look-up by the button goes on from the postcode to the address it filled.
    connect(BtCep, &QPushButton::clicked, this, [this] {
        buscaCep();
        plat::qt::FocaDepois(MaskEditCEP);
    });
    plat::qt::BotaoAoLado(BtCep, QKeySequence(Qt::ALT | Qt::Key_G));
    plat::qt::BotaoAoLado(BtIncluiCidade, QKeySequence(Qt::ALT | Qt::Key_D));
    // The function is fetched at the click, so one assigned after the form was made is still used.
    connect(BtIncluiCidade, &QPushButton::clicked, this, [this] { AbreCidades()(this); });
    // The code field and the city list follow each other. Typing a code moves the list, and a
    // choice in the list writes the code. Qt sends activated only for a choice by the user, so
    // setting the key from code does not come back through the second connection.
    connect(EditCodCidade, &QLineEdit::textChanged, this,
            [this] { MostraCidade->SetKeyValue(plat::Variant(Txt(EditCodCidade))); });
    connect(MostraCidade, QOverload<int>::of(&QComboBox::activated), this, [this] {
        const plat::Variant k = MostraCidade->KeyValue();
        if (!k.IsNull()) EditCodCidade->setText(ToQString(k.AsString()));
    });
    plat::db::Query q(Con());
    q.SetSQL("select * from PARACAD");
    q.Open();
    // A "1" here makes the codes run separately for each branch (see proximoCodigo). A table
    // without rows or without the column counts as one common sequence.
    temEmpresa_ = !q.Eof() && q.FindField("CODMEDICOEMP") && q.FieldByName("CODMEDICOEMP").AsString() == "1";
    BtProximo->setEnabled(false);
    BtAnterior->setEnabled(false);
    // Puts the form in the idle state, with the buttons set by the user's access level, before it
    // is first shown.
    habilitaOpcao();
    VigiaEdicao(*this);
}

TFormMedicos::~TFormMedicos() {
    // Another registry may have been opened since and taken the pointer, so it is cleared only
    // when it still points here.
    if (FormMedicos == this) FormMedicos = nullptr;
    // The city lookup watches sdsCidades: it goes first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

plat::db::Connection& TFormMedicos::Con() { return con_ ? *con_ : cnMirvano().Conexao(); }

void TFormMedicos::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // Blanks the fields before FormActivate. With Opcao still empty, FormActivate then goes
    // through habilitaOpcao and the form stands idle.
    LimpaCampos();
    FormActivate();
}

void TFormMedicos::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends this event when the window gains the active state and also when it loses it, hence
    // the test for being active. The visibility test leaves the first setup to showEvent.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

void TFormMedicos::FormActivate() {
    Posiciona();
    // An operation under way is left alone when the window becomes active again; otherwise a
    // switch to another window would wipe what was typed.
    if (Opcao.empty()) habilitaOpcao();
    // Back from the cities registry ("Inclui cidade"), a city added there can be chosen.
    else if (const std::string estado = plat::Trim(Txt(EditEstado)); !estado.empty())
        carregaCidades(estado);
}

void TFormMedicos::Posiciona() {
    // The main window's children stand in its middle, below its tool bar and top panel, whether the
    // registry is one of them or a window of its own.
    TMenuPrin* m = TMenuPrin::Instancia();
    if (!m) return;
    // Inside the main window's area the form sits in a QMdiSubWindow, and it is that frame that
    // has to be moved and measured, not the form within it.
    QWidget* alvo = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const QSize cliente = m->MDI->size();
    const auto p = registros::PosicaoFilha(cliente.width(), cliente.height() + m->ToolBar1->height(),
                                           m->ToolBar1->width(), m->ToolBar1->height(), m->Panel1->height(),
                                           alvo->width(), alvo->height());
    // A form larger than the space would get a negative place; it is held at 0 so that its title
    // and upper left corner stay in reach.
    alvo->move(std::max(0, p.left), std::max(0, p.top));
}

void TFormMedicos::SaiPelaTela() { FechaPelaTela(*this); }

void TFormMedicos::closeEvent(QCloseEvent* event) {
    // Closing takes the focus from the current field. The flag makes Saida ignore that, so no
    // message about an empty field appears on the way out.
    saindo_ = true;
    QDialog::closeEvent(event);
}

std::string TFormMedicos::Nivel() const { return NivelAcessoForm(std::string("FormMedicos")); }

// EditCodigo is not among these fields: the code is typed only to find a record, so each operation
// opens or locks it by itself.
void TFormMedicos::Campos(bool liga) {
    for (QWidget* w : std::initializer_list<QWidget*>{EditCRM, EditNome, EditClinica, MaskEditFone, MaskEditCEP,
                                                      EditEndereco, EditBairro, EditEstado, EditCodCidade, MostraCidade,
                                                      BtCep, BtIncluiCidade})
        w->setEnabled(liga);
}

void TFormMedicos::LimpaCampos() {
    for (QLineEdit* e : {EditCodigo, EditCRM, EditNome, EditClinica, EditEndereco, EditBairro, EditEstado, EditCodCidade})
        e->clear();
    MaskEditFone->Clear();
    MaskEditCEP->Clear();
    MostraCidade->SetKeyValue(plat::Variant());
    // With no remembered postcode, the next one entered is looked up even if it equals that of the
    // record shown before.
    cepDoEndereco_.clear();
}

// The idle state: no record, no operation, fields locked. Clearing Opcao here is also what lets
// FormActivate come back to it.
void TFormMedicos::habilitaOpcao() {
    EdicaoRecomeca();
    RegistroEscolhido = false;
    Opcao.clear();
    LimpaCampos();
    Campos(false);
    EditCodigo->setEnabled(false);
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    // Level "3" opens every operation, "2" all but the exclusion, and "1" only consulting and
    // searching.
    const std::string n = Nivel();
    if (n == "3" || n == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        BtExc->setEnabled(n == "3");
        Painel1->clear();
        Foca(BtInc);
    } else if (n == "1") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtLista}) b->setEnabled(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        Foca(BtCons);
    }
}

// True when the statement gives at least one row. The values are bound by name, so a quote inside
// one does no harm to the statement.
bool TFormMedicos::Existe(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& params) {
    plat::db::Query q(Con());
    q.SetSQL(sql);
    for (const auto& [n, v] : params) q.ParamByName(n).AsString(v);
    q.Open();
    return !q.Eof();
}

// Stops an operation that needs a record when the table is empty; the verb completes the message,
// as in "Nenhum registro para alterar.". A record already on screen proves there is one, so the
// count is skipped.
bool TFormMedicos::existeMedico(const std::string& verbo) {
    if (RegistroEscolhido) return true;
    plat::db::Query q(Con());
    q.SetSQL("select count(Codigo) as Existe from Medico ");
    q.Open();
    if (q.Fields(0).AsInteger() > 0) return true;
    Aviso("Nenhum registro para " + verbo + ".");
    return false;
}

// Locks everything first and then opens only what the operation needs, so nothing from the state
// before stays enabled. Cancel is enabled before the branches because excluir, called from one of
// them, uses it when the last record is gone.
void TFormMedicos::executaOpcao() {
    EdicaoRecomeca();
    Campos(false);
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtProximo, BtAnterior}) b->setEnabled(false);
    if (Opcao != "I") Painel2->clear();
    if (Opcao == "I") {
        Painel1->setText(ToQString("Inclusão"));
        BtOk->setEnabled(true);
        LimpaCampos();
        Campos(true);
        // The new code is worked out by proximoCodigo and not typed. The locked field also makes
        // validaCodigo accept it without looking for a record.
        EditCodigo->setEnabled(false);
        Foca(EditCRM);
        Painel2->setText(ToQString("*** Para procurar o endereço pelo CEP - Tecle F9 ***"));
    } else if (Opcao == "A") {
        Painel1->setText(ToQString("Alteração"));
        BtOk->setEnabled(true);
        // From a record on show the fields open at once. Otherwise only the code is asked for, and
        // validaCodigo opens the rest after finding the record.
        if (RegistroEscolhido) {
            Campos(true);
            Foca(EditCRM);
        } else {
            LimpaCampos();
            EditCodigo->setEnabled(true);
            Foca(EditCodigo);
        }
    } else if (Opcao == "E") {
        Painel1->setText(ToQString("Exclusão"));
        // With a record on show the question comes right away; without one, Ok or leaving the code
        // field leads to excluir through validaCodigo.
        if (RegistroEscolhido) excluir();
        else {
            LimpaCampos();
            BtOk->setEnabled(true);
            EditCodigo->setEnabled(true);
            Foca(EditCodigo);
        }
    } else if (Opcao == "C") {
        Painel1->setText(ToQString("Consulta"));
        BtOk->setEnabled(true);
        EditCodigo->setEnabled(true);
        Foca(EditCodigo);
    }
}

// Takes the highest code plus one. For branch 3 with "03000041" stored, the six characters from
// position 3 are 41, and the result is "03000042"; in the common sequence "00000041" gives
// "00000042". The number is not reserved, which is why validaDados looks for it again before the
// insert.
std::string TFormMedicos::proximoCodigo() {
    plat::db::Query q(Con());
    std::string sql = "select max(CODIGO) as ProximoCod from MEDICO ";
    const std::string filial = StrZero(CodEmpresaLogada, 2);
    if (temEmpresa_) sql += " Where Substring(Codigo from 1 for 2) = :PFILIAL";
    q.SetSQL(sql);
    if (temEmpresa_) q.ParamByName("PFILIAL").AsString(filial);
    q.Open();
    // max() over no rows still gives one row, with a null that reads as empty text. The sequence
    // then starts at 1, behind the branch if there is one.
    const std::string maior = q.Fields(0).AsString();
    if (!temEmpresa_) return maior.empty() ? "00000001" : StrZero(plat::IntToStr(plat::StrToIntDef(maior, 0) + 1), 8);
    if (maior.empty()) return filial + "000001";
    return filial + StrZero(plat::IntToStr(plat::StrToIntDef(plat::Copy(maior, 3, 6), 0) + 1), 6);
}

void TFormMedicos::BtIncClick() {
    Opcao = "I";
    executaOpcao();
    // Has to come after executaOpcao, which clears every field for an inclusion, the code among
    // them.
    EditCodigo->setText(ToQString(proximoCodigo()));
}
void TFormMedicos::BtAltClick() {
    if (!existeMedico("alterar")) return;
    Opcao = "A";
    executaOpcao();
}
void TFormMedicos::BtExcClick() {
    if (!existeMedico("excluir")) return;
    Opcao = "E";
    executaOpcao();
}
void TFormMedicos::BtConsClick() {
    if (!existeMedico("consultar")) return;
    Opcao = "C";
    executaOpcao();
}

// Fills the fields from the database and changes neither Opcao nor the buttons; the callers do
// that. If the record is gone, the screen stays as it was.
void TFormMedicos::mostraDados(const std::string& codigo) {
    plat::db::Query q(Con());
    q.SetSQL(" select * from MEDICO  Where CODIGO = :PCODIGO");
    q.ParamByName("PCODIGO").AsString(codigo);
    q.Open();
    if (q.Eof()) return;
    auto S = [&q](const char* c) { return ToQString(q.FieldByName(c).AsString()); };
    EditCodigo->setText(S("CODIGO"));
    EditCRM->setText(S("CRM"));
    EditNome->setText(S("NOME"));
    EditClinica->setText(S("CLINICA"));
    EditEndereco->setText(S("ENDERECO"));
    MaskEditCEP->SetValue(q.FieldByName("CEP").AsString());
    // The stored address belongs to this postcode. Remembering it keeps Saida from replacing an
    // address corrected by hand when the user merely passes through the field.
    cepDoEndereco_ = SomenteNumeros(MaskEditCEP->Value());
    MaskEditFone->SetValue(FormataTelefone(q.FieldByName("TELEFONE").AsString()));
    EditBairro->setText(S("BAIRRO"));
    EditEstado->setText(S("CODESTADO"));
    // The cities of the state have to be loaded before the code is set, because the change of the
    // code makes the combo look for its key in that list.
    carregaCidades(q.FieldByName("CODESTADO").AsString());
    EditCodCidade->setText(S("CODCIDADE"));
    MostraCidade->SetKeyValue(plat::Variant(q.FieldByName("CODCIDADE").AsString()));
}

// The record on show may be changed or excluded directly from here, so those two buttons follow
// the access level while the others stay off.
void TFormMedicos::testaPermissao() {
    const std::string n = Nivel();
    BtAlt->setEnabled(n == "3" || n == "2");
    BtExc->setEnabled(n == "3");
}

// Codes are compared as text. That agrees with the numbers only because they are padded to eight
// digits: "00000009" comes before "00000010", while "9" would come after "10".
void TFormMedicos::sondaVizinhos() {
    const std::string cod = Txt(EditCodigo);
    BtProximo->setEnabled(Existe("select codigo from medico where codigo > :PCODIGO", {{"PCODIGO", cod}}));
    BtAnterior->setEnabled(Existe("select codigo from medico where codigo < :PCODIGO", {{"PCODIGO", cod}}));
}

// The record already in the fields becomes the chosen one, locked against typing. Both arrows are
// switched on without a look at the table, so sondaVizinhos has to run after this to turn off the
// one that leads nowhere.
void TFormMedicos::mostraConsulta() {
    Painel1->setText(ToQString("Consulta"));
    Campos(false);
    EditCodigo->setEnabled(false);
    BtProximo->setEnabled(true);
    BtAnterior->setEnabled(true);
    testaPermissao();
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    Opcao = "P";
    RegistroEscolhido = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
}

// More than a check: it loads the record and carries the operation on. A locked code field means
// the record was settled before, and the answer is true at once.
bool TFormMedicos::validaCodigo() {
    if (!EditCodigo->isEnabled()) return true;
    if (plat::Trim(Txt(EditCodigo)).empty()) {
        Aviso("O campo do código não pode ficar em branco!");
        EditCodigo->clear();
        Foca(EditCodigo);
        return false;
    }
    // The codes are stored with eight digits, so a typed 42 is looked up as "00000042".
    EditCodigo->setText(ToQString(StrZero(Txt(EditCodigo), 8)));
    if (!Existe(" select CODIGO from MEDICO  Where CODIGO = :PCODIGO", {{"PCODIGO", Txt(EditCodigo)}})) {
        Aviso("Médico não cadastrado.");
        EditCodigo->clear();
        Foca(EditCodigo);
        return false;
    }
    mostraDados(Txt(EditCodigo));
    if (Opcao == "E") {
        // Finding the record is all an exclusion waits for; excluir asks for confirmation and sets
        // the screen for what follows.
        excluir();
    } else if (Opcao == "A" && !EditCRM->isEnabled()) {
        Campos(true);
        EditCodigo->setEnabled(false);
        Foca(EditCRM);
        BtOk->setEnabled(true);
        // False although the code is good: the fields have just been opened and nothing was edited
        // yet. BtOkClick has to stop here instead of saving the record unchanged.
        return false;
    } else if (Opcao == "C") {
        BtOk->setEnabled(false);
        testaPermissao();
        Campos(false);
        EditCodigo->setEnabled(false);
        // From here on the consulted record counts as chosen, so an alteration or exclusion starts
        // from it without asking for the code again.
        RegistroEscolhido = true;
        BtProximo->setEnabled(true);
        BtAnterior->setEnabled(true);
    }
    return true;
}

bool TFormMedicos::campoObrigatorio(QLineEdit* campo, const std::string& palavra) {
    if (!plat::Trim(Txt(campo)).empty()) return true;
    Aviso(plat::Format("O campo %s não pode ficar em branco.", {plat::Variant(palavra)}));
    // Saida acts only after Enter or Tab. Forgetting the key keeps the focus change that follows
    // from being taken for another such exit.
    UltimaTecla = 0;
    Foca(campo);
    return false;
}

// A CRM may appear only once in the table, and a repeated one is cleared from the field.
bool TFormMedicos::validaCrm() {
    if (!campoObrigatorio(EditCRM, "CRM")) return false;
    std::string sql = " select crm from Medico Where Crm = :PCRM";
    std::vector<std::pair<std::string, std::string>> p{{"PCRM", plat::Trim(Txt(EditCRM))}};
    // The record being changed holds its own CRM already; without this condition every alteration
    // that keeps the number would be refused.
    if (Opcao == "A") {
        sql += " and Codigo <> :PCODIGO";
        p.emplace_back("PCODIGO", Txt(EditCodigo));
    }
    if (Existe(sql, p)) {
        EditCRM->clear();
        Foca(EditCRM);
        Aviso("CRM já cadastrado no sistema.");
        return false;
    }
    return true;
}

// Replaces the whole city list with that of one state. validaCidade and buscaCep search only this
// list, so it has to match the state on screen before either of them runs.
void TFormMedicos::carregaCidades(const std::string& estado) {
    plat::db::Query q(Con());
    q.SetSQL("Select CodCidade, Cidade, Estado  From Cidades                     Where Cidades.Estado = :PESTADO "
             "order by Cidade     ");
    q.ParamByName("PESTADO").AsString(estado);
    sdsCidades.EmptyDataSet();
    sdsCidades.LoadFromQuery(q);
    MostraCidade->Refill();
    // The city already chosen stays shown beside its code (it is gone when the state changed).
    MostraCidade->SetKeyValue(plat::Variant(Txt(EditCodCidade)));
}

bool TFormMedicos::validaEstado() {
    const std::string estado = plat::Trim(Txt(EditEstado));
    // Returns false itself, so that each refusal below is a single return that also clears the
    // field and takes the focus back.
    auto recusa = [this](const std::string& msg) {
        Aviso(msg);
        EditEstado->clear();
        Foca(EditEstado);
        UltimaTecla = 0;
        return false;
    };
    if (estado.empty()) return recusa("O campo estado não pode ficar em branco.");
    if (TemAspas(estado)) return recusa("Estado inválido.");
    if (!Existe("Select Estado from Estados where Estado = :PESTADO", {{"PESTADO", estado}}))
        return recusa("Estado não cadastrado.");
    // An accepted state also prepares the check of the city, which is why validaDados checks the
    // state first.
    carregaCidades(estado);
    return true;
}

bool TFormMedicos::validaCidade() {
    std::string cod = plat::Trim(Txt(EditCodCidade));
    auto recusa = [this](const std::string& msg) {
        Aviso(msg);
        EditCodCidade->clear();
        Foca(EditCodCidade);
        return false;
    };
    if (cod.empty()) {
        // Leaving an empty code for the list beside it is allowed, since the user is about to pick
        // the city by name there. Anywhere else the code is required.
        if (MostraCidade->hasFocus()) return true;
        return recusa("O campo cidade não pode ficar em branco.");
    }
    if (TemAspas(cod)) return recusa("Cidade inválida.");
    // City codes have five digits, so 71 becomes "00071" before the search, and the padded form is
    // what gets saved.
    cod = StrZero(cod, 5);
    EditCodCidade->setText(ToQString(cod));
    // Only the cities of the loaded state are searched; a code that exists in another state is
    // refused here.
    if (!sdsCidades.Locate("CODCIDADE", plat::Variant(cod))) return recusa("Cidade não cadastrada.");
    return true;
}

bool TFormMedicos::validaCep() {
    const std::string cep = SomenteNumeros(MaskEditCEP->Value());
    if (cep.empty()) {
        MaskEditCEP->Clear();
        Foca(MaskEditCEP);
        Aviso("O campo CEP não pode ficar em branco.");
        return false;
    }
    // A complete postcode has eight digits: 12345-678 passes, while 12345-67 counts seven and is
    // refused.
    if (cep.size() < 8) {
        MaskEditCEP->Clear();
        Foca(MaskEditCEP);
        Aviso("CEP inválido.");
        return false;
    }
    return true;
}

// Fills street, district, state and city from the postcode table, writing over what was typed. An
// empty postcode does nothing.
void TFormMedicos::buscaCep() {
    const std::string cep = SomenteNumeros(MaskEditCEP->Value());
    if (cep.empty()) return;
    plat::db::Query q(Con());
    q.SetSQL(" select * from Cep Where Cep.Cep = :pCep ");
    q.ParamByName("PCEP").AsString(cep);
    q.Open();
    // Remembered even when the search fails, so that a postcode missing from the table does not
    // bring the same message at every exit once the address has been typed by hand.
    cepDoEndereco_ = cep;
    if (q.Eof()) {
        Aviso("Cep não encontrado.");
        return;
    }
    const std::string tipo = plat::Trim(q.FieldByName("TIPOLOC").AsString());
    const std::string rua = q.FieldByName("RUA").AsString();
    // The kind of street goes in front with a dot: "AV" and "CENTRAL" give "AV. CENTRAL". Without
    // a kind the name stands alone.
    EditEndereco->setText(ToQString(tipo.empty() ? rua : tipo + ". " + rua));
    EditBairro->setText(ToQString(q.FieldByName("BAIRRO1").AsString()));
    EditEstado->setText(ToQString(q.FieldByName("UF").AsString()));
    // The table gives the city by name, so the list of its state has to be loaded before the name
    // can be turned into a code.
    carregaCidades(q.FieldByName("UF").AsString());
    const std::string cidade = plat::Trim(q.FieldByName("CIDADE").AsString());
    if (!cidade.empty() && sdsCidades.Locate("CIDADE", plat::Variant(cidade)))
        EditCodCidade->setText(ToQString(sdsCidades.FieldByName("CODCIDADE").AsString()));
    // If the name was not found, the code field is empty or still holds the former city. This
    // check warns and puts the focus there, and it refuses a code that is not in the new state.
    validaCidade();
}

bool TFormMedicos::validaDados() {
    // The code was worked out when the inclusion began, and another user may have saved the same
    // one since. The whole operation is then cancelled, typed data included.
    if (Opcao == "I" && Existe(" select CODIGO from MEDICO  Where CODIGO = :PCODIGO", {{"PCODIGO", Txt(EditCodigo)}})) {
        Aviso("Já existe um registro gravado com o mesmo código.\rA operação será cancelada.");
        BtCancelarClick();
        return false;
    }
    // Stops at the first field that fails, so only one message appears and the focus rests on that
    // field. The state has to come before the city, as it loads the list the city is searched in.
    // Clinic and telephone are optional.
    return validaCodigo() && validaCrm() && campoObrigatorio(EditNome, "nome") &&
           campoObrigatorio(EditEndereco, "endereço") && validaCep() && campoObrigatorio(EditBairro, "bairro") &&
           validaEstado() && validaCidade();
}

// Inclusion and alteration need every field to pass. The other operations need only the code, and
// for them validaCodigo has done the work, the exclusion included, by the time it returns.
void TFormMedicos::BtOkClick() {
    if (Opcao == "I" || Opcao == "A") {
        if (!validaDados()) return;
    } else if (!validaCodigo()) {
        return;
    }
    if (Opcao == "I" || Opcao == "A") {
        const bool inclui = Opcao == "I";
        plat::db::Connection& c = Con();
        try {
            IniciaTransacao(c, 1);
            plat::db::Query q(c);
            // Both statements use the same parameter names, so one block of bindings serves the
            // two. A column added to one has to be added to the other and bound below.
            q.SetSQL(inclui ? "insert into MEDICO (CODIGO, CRM, NOME, CLINICA, TELEFONE, ENDERECO, CEP, BAIRRO, CODCIDADE, "
                              "CODESTADO) values (:CODIGO, :CRM, :NOME, :CLINICA, :TELEFONE, :ENDERECO, :CEP, :BAIRRO, "
                              ":CODCIDADE, :CODESTADO)"
                            : "update MEDICO set CRM = :CRM, NOME = :NOME, CLINICA = :CLINICA, TELEFONE = :TELEFONE, "
                              "ENDERECO = :ENDERECO, CEP = :CEP, BAIRRO = :BAIRRO, CODCIDADE = :CODCIDADE, CODESTADO = "
                              ":CODESTADO where MEDICO.CODIGO = :CODIGO");
            q.ParamByName("CODIGO").AsString(Txt(EditCodigo));
            q.ParamByName("CRM").AsString(plat::Trim(Txt(EditCRM)));
            q.ParamByName("NOME").AsString(Txt(EditNome));
            q.ParamByName("CLINICA").AsString(Txt(EditClinica));
            // Only the digits are stored; mostraDados puts the marks back for display.
            q.ParamByName("TELEFONE").AsString(ApenasDigitos(MaskEditFone->Texto()));
            q.ParamByName("ENDERECO").AsString(Txt(EditEndereco));
            q.ParamByName("CEP").AsString(SomenteNumeros(MaskEditCEP->Value()));
            q.ParamByName("BAIRRO").AsString(Txt(EditBairro));
            q.ParamByName("CODCIDADE").AsString(Txt(EditCodCidade));
            q.ParamByName("CODESTADO").AsString(Txt(EditEstado));
            const int linhas = q.ExecSQL();
            // An update that matches no row is no database error, so the row count is checked
            // before the commit. That covers a record removed by someone else in the meantime.
            if (!inclui) plat::db::ExigeRegistro(linhas, false, "MEDICO", "CODIGO = " + Txt(EditCodigo));
            ConfirmaTransacao(c, 1);
        } catch (const std::exception& e) {
            CancelaTransacao(c, 1);
            Painel2->clear();
            Aviso(std::string(inclui ? "Ocorreu um erro durante a inclusão:" : "Ocorreu um erro durante a alteração:") +
                  "\r" + e.what());
            // The typed data stays on screen after the rollback, so the user can correct it and
            // press Ok again.
            return;
        }
        // After an inclusion the form is ready for the next doctor with a new code. A chosen
        // record is read again and shown as saved; a record reached by its code gives way to the
        // question for another code.
        if (inclui) {
            BtIncClick();
        } else if (RegistroEscolhido) {
            mostraDados(Txt(EditCodigo));
            mostraConsulta();
        } else {
            Opcao = "A";
            executaOpcao();
        }
    } else if (Opcao == "E") {
        if (RegistroEscolhido) mostraConsulta();
        else executaOpcao();
    }
    if (Opcao != "I") {
        BtProximo->setEnabled(true);
        BtAnterior->setEnabled(true);
    }
    sondaVizinhos();
}

// Removes the record whose code is on screen and then looks for a neighbour to show. The question
// has "no" as its default answer, so a careless Enter deletes nothing.
void TFormMedicos::excluir() {
    const std::string codigo = Txt(EditCodigo);
    if (plat::ConfirmDefaultNo("Confirma a exclusão deste registro?")) {
        plat::db::Connection& c = Con();
        try {
            IniciaTransacao(c, 1);
            plat::db::Query q(c);
            q.SetSQL(" delete from MEDICO where CODIGO = :PCODIGO");
            q.ParamByName("PCODIGO").AsString(codigo);
            plat::db::ExigeRegistro(q.ExecSQL(), true, "MEDICO", "CODIGO = " + codigo);
            ConfirmaTransacao(c, 1);
        } catch (const std::exception& e) {
            CancelaTransacao(c, 1);
            Aviso(std::string("Ocorreu um erro durante a exclusão:\r") + e.what());
            // The deletion was undone and the record still exists, so it stays on screen.
            return;
        }
        plat::db::Query q(c);
        q.SetSQL("select min(codigo) from medico where codigo > :PCODIGO");
        q.ParamByName("PCODIGO").AsString(codigo);
        q.Open();
        // The next higher code comes first, then the next lower: with 1, 3 and 7 stored, removing
        // 3 shows 7, and removing 7 shows 3. min() and max() give a row even without a match, so
        // the emptiness of the value is tested and not the end of the query.
        std::string destino = q.Fields(0).AsString();
        if (destino.empty()) {
            q.SetSQL("select max(codigo) from medico where codigo < :PCODIGO");
            q.ParamByName("PCODIGO").AsString(codigo);
            q.Open();
            destino = q.Fields(0).AsString();
        }
        // No neighbour on either side means the table is now empty, and the form goes back to
        // idle.
        if (destino.empty()) {
            if (BtCancelar->isEnabled()) BtCancelarClick();
            return;
        }
        mostraDados(destino);
        sondaVizinhos();
    }
    // Also reached when the user answers no. From a record on show the consultation goes on and
    // its buttons come back; from a typed code the form asks for the next code to exclude.
    if (RegistroEscolhido) mostraConsulta();
    else {
        Opcao = "E";
        LimpaCampos();
        BtOk->setEnabled(true);
        EditCodigo->setEnabled(true);
        Foca(EditCodigo);
    }
}

// Moves to the nearest higher code, so gaps left by exclusions do not matter. With nothing ahead,
// the record stays and only the button is turned off.
void TFormMedicos::proximoRegistro() {
    plat::db::Query q(Con());
    q.SetSQL("select min(codigo) from medico where codigo > :PCODIGO");
    q.ParamByName("PCODIGO").AsString(Txt(EditCodigo));
    q.Open();
    const std::string cod = q.Fields(0).AsString();
    if (cod.empty()) {
        BtProximo->setEnabled(false);
        return;
    }
    mostraDados(cod);
    // The record just left lies behind the new one, so only the way ahead needs a query.
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(Existe("select codigo from medico where codigo > :PCODIGO", {{"PCODIGO", cod}}));
}

// The mirror of proximoRegistro, taking the highest code below the present one.
void TFormMedicos::registroAnterior() {
    plat::db::Query q(Con());
    q.SetSQL("select max(codigo) from medico where codigo < :PCODIGO");
    q.ParamByName("PCODIGO").AsString(Txt(EditCodigo));
    q.Open();
    const std::string cod = q.Fields(0).AsString();
    if (cod.empty()) {
        BtAnterior->setEnabled(false);
        return;
    }
    mostraDados(cod);
    BtProximo->setEnabled(true);
    BtAnterior->setEnabled(Existe("select codigo from medico where codigo < :PCODIGO", {{"PCODIGO", cod}}));
}

void TFormMedicos::BtPesqClick() {
    if (!existeMedico("pesquisar")) return;
    auto pesquisa = std::make_unique<TFormPesquisaMedicos>(this);
    const std::string cod = pesquisa->pesquisar(Con());
    if (cod.empty()) return;
    Opcao = "P";
    mostraDados(cod);
    // The order of these three calls counts: mostraDados fills the code that sondaVizinhos reads,
    // and mostraConsulta switches on both arrows, which sondaVizinhos then corrects.
    mostraConsulta();
    sondaVizinhos();
}

void TFormMedicos::BtListaClick() {
    if (!existeMedico("listar")) return;
    imprimir();
    // Back to idle whether or not the list was printed.
    BtCancelarClick();
}

void TFormMedicos::imprimir() {
    const std::string escolha = PerguntaImpressao()();
    // "V" shows a preview and "I" prints directly. Any other answer ends here, before the table is
    // read.
    if (escolha != "V" && escolha != "I") return;
    plat::db::Query q(Con());
    q.SetSQL("Select Codigo, Nome, Crm, Telefone  from Medico order by Nome        ");
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Information, "Nenhum registro encontrado.");
        return;
    }
    TPrintFast p;
    p.SetPreview(escolha == "V");
    p.SetPageHeader(true);
    plat::db::TSimpleDataSet relatorP(Con()), rlPadrao(Con());
    ConfiguraImpressora(p, "FormMedicos", relatorP, rlPadrao, "", 0);
    // Set after the printer's configuration, so that the width of 100 is the one that holds for
    // this report.
    p.PageWidth = 100;
    p.HeaderData.Title1 = "Relação de Médicos";
    p.HeaderData.Left2 = NomeEmpresaRelatorio;
    p.HeaderData.Left3 = NomeSistemaRelatorio;
    p.HeaderData.Right3 = NomeUsuarioLogado;
    // The numbers are the starting columns 0, 7, 70 and 85 and have to agree with those given to
    // imprime below, or the titles would no longer stand over their data.
    p.HeaderData.ColHeader1 = "Codigo,000;Nome,007;CRM,070;Telefone,085";
    for (; !q.Eof(); q.Next()) {
        p.imprime("", q.FieldByName("CODIGO").AsString(), 0, false);
        p.imprime("", q.FieldByName("NOME").AsString(), 7, false);
        p.imprime("", q.FieldByName("CRM").AsString(), 70, false);
        p.imprime("", FormataTelefone(q.FieldByName("TELEFONE").AsString()), 85, true);
    }
    p.novaPagina();
    p.finaliza();
}

// Gives up whatever is under way without asking and returns to idle. Also used after listing,
// after a refused inclusion and when the last record has been removed.
void TFormMedicos::BtCancelarClick() {
    RegistroEscolhido = false;
    Painel2->clear();
    LimpaCampos();
    Campos(false);
    habilitaOpcao();
    BtProximo->setEnabled(false);
    BtAnterior->setEnabled(false);
}

// Checks the field that has just lost the focus. Leaving by mouse is not checked here, since the
// user may be heading for Cancel; BtOkClick catches what slips through.
void TFormMedicos::Saida(QWidget* w) {
    // Enter and Tab check the field they leave.
    if (saindo_ || verificando_ || (UltimaTecla != 13 && UltimaTecla != Qt::Key_Tab)) return;
    // The checks open messages and move the focus, which sends further focus events back to this
    // method; verificando_ makes those return at once. The assignment yields the flag itself, so
    // the struct holds a reference to it and clears it on every way out, an exception included.
    struct Fim {
        bool& v;
        ~Fim() { v = false; }
    } fim{verificando_ = true};
    if (w == EditCodigo) validaCodigo();
    else if (w == EditCRM) validaCrm();
    else if (w == EditNome) campoObrigatorio(EditNome, "nome");
    else if (w == EditEndereco) campoObrigatorio(EditEndereco, "endereço");
    else if (w == EditBairro) campoObrigatorio(EditBairro, "bairro");
    else if (w == EditEstado) validaEstado();
    else if (w == EditCodCidade) validaCidade();
    else if (w == MaskEditCEP && validaCep() &&
             (SomenteNumeros(MaskEditCEP->Value()) != cepDoEndereco_ ||
              (plat::Trim(Txt(EditEndereco)).empty() && plat::Trim(Txt(EditBairro)).empty())))
        buscaCep();
}

// Runs before the widget sees the event, and true means the widget never gets it. Keys are
// recorded and turned into commands here; the focus events drive the checks of the fields.
bool TFormMedicos::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Saida reads this to learn how a field was left. Both Enter keys become 13, and the
        // release of a key sets it back to 0.
        UltimaTecla = enter ? 13 : k->key();
        // Only Alt alone counts, not Alt with Shift or Ctrl. The key is swallowed even when its
        // button is disabled, so it does not reach the field as text.
        if (k->modifiers() == Qt::AltModifier) {
            QPushButton* b = k->key() == Qt::Key_N ? BtAnterior : k->key() == Qt::Key_O ? BtOk
                           : k->key() == Qt::Key_P ? BtProximo : nullptr;
            if (b) {
                if (b->isEnabled()) b->click();
                return true;
            }
        }
        struct F {
            int tecla;
            QPushButton* b;
        };
        // Each key does what its button does, and only while that button is enabled, so the access
        // level and the present operation limit the keys as well.
        for (F f : {F{Qt::Key_F2, BtInc}, F{Qt::Key_F3, BtAlt}, F{Qt::Key_F4, BtExc}, F{Qt::Key_F5, BtCons},
                    F{Qt::Key_F6, BtLista}, F{Qt::Key_F8, BtPesq}})
            if (k->key() == f.tecla) {
                if (f.b->isEnabled()) f.b->click();
                return true;
            }
        // Leads to the postcode field; the search itself follows when that field is left with
        // Enter or Tab.
        if (k->key() == Qt::Key_F9 && Opcao == "I") {
            Foca(MaskEditCEP);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // The first Escape gives up the operation or the record on show, and only one pressed
            // in the idle state closes the form.
            if (BtCancelar->isEnabled() || RegistroEscolhido) BtCancelarClick();
            else SaiPelaTela();
            return true;
        }
        if (enter) {
            // On a button Enter presses it ("Inclusão", Ok), as everywhere else.
            if (!plat::qt::EnterPressionaBotao(obj)) focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
        // Codes take digits only. Backspace and the like carry no printable text, so they still
        // pass.
        if ((obj == EditCodigo || obj == EditCodCidade) && !k->text().isEmpty() && k->text()[0].isPrint() &&
            !k->text()[0].isDigit())
            return true;
        // Writes the capital in place of the small letter and swallows the key, so the text is
        // stored in upper case. Text that is already in upper case, digits too, takes the normal
        // way.
        if (auto* e = qobject_cast<QLineEdit*>(obj); e && !k->text().isEmpty() && k->text() != k->text().toUpper()) {
            e->insert(k->text().toUpper());
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        UltimaTecla = 0;
    } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
               (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason ||
                static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)) {
        // The city list opening or closing, or another window for a while: no field is entered or left.
        return false;
    } else if (event->type() == QEvent::FocusIn) {
        // The city list depends on the state, so the focus is sent back when there is none. In a
        // consultation the state field is disabled and nothing is asked.
        if ((obj == EditCodCidade || obj == MostraCidade) && plat::Trim(Txt(EditEstado)).empty() && EditEstado->isEnabled()) {
            Aviso("Informe o estado antes de informar a cidade.");
            Foca(EditEstado);
        } else if (obj == MostraCidade && UltimaTecla == 13 && plat::Trim(Txt(EditCodCidade)).empty()) {
            // Reached with Enter and no city: the list drops, one line down.
            MostraCidade->showPopup();
            QAbstractItemView* v = MostraCidade->view();
            // With nothing chosen the current index is -1 and the first row, 0, is marked. On the
            // last row there is no further line, and the test below leaves the mark where it is.
            const int linha = MostraCidade->currentIndex() + 1;
            if (linha < MostraCidade->count()) v->setCurrentIndex(v->model()->index(linha, MostraCidade->modelColumn()));
        } else if (obj == EditCodCidade && EditEstado->isEnabled()) {
            // The state may have been left by mouse, without a check. Checking it here refuses a
            // wrong one and makes sure the list holds the cities of the right state.
            validaEstado();
        } else if (obj == MaskEditFone) {
            // Inside the field the number is edited as bare digits; the marks return when the
            // focus leaves.
            MaskEditFone->SetValue(ApenasDigitos(MaskEditFone->Texto()));
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (obj == MaskEditFone) MaskEditFone->SetValue(FormataTelefone(MaskEditFone->Texto()));
        if (auto* w = qobject_cast<QWidget*>(obj)) Saida(w);
    }
    // Focus events are only watched: Qt still has to deliver them, or the field would not draw its
    // cursor and selection properly.
    return false;
}
