/*
 * Builds and drives the customer record's data-entry form. Monta and MontaPagina create the
 * controls from the Campos() table and file them by name in controles_; the other methods reach
 * them through that name. A button sets Modo to I, A, E or P and PExecutaOpcao prepares fields,
 * buttons and panels for it, until PCancela resets them. Keys and focus changes pass through
 * eventFilter, which notes the key in UltimaTecla; when a field loses focus, Sair uses that key to
 * choose defaults, change page or run the field's check. Messages and refocusing during a check
 * are kept from starting another by checando_.
 */
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"

#include <algorithm>
#include <cctype>
#include <map>

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/telefone.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/customer-satellites/ficha/ui/ficha_campos.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/registries/registros.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using namespace ficha;

namespace {

// The mask stays empty for columns shown as they are; campo has to be the name of a field added to
// pesquisa_.
plat::qt::GridColumn Coluna(const char* campo, const char* titulo, const char* mascara = "") {
    plat::qt::GridColumn c;
    c.field = campo;
    c.caption = titulo;
    c.mask = mascara;
    return c;
}

std::string Nivel() { return NivelFichaCadastral(); }

} // namespace

// The result is never empty: with neither form giving a level it is "0", which PAjustaBotoesNivel
// turns into a screen with its operation buttons disabled.
std::string NivelFichaCadastral() {
    // No level of its own (no menu option opens it): the customer registry's, which opens it.
    std::string n = NivelAcessoForm("FFichaCadastral");
    // An own level of "0" counts as no level here. With "0" for this form and "2" for FCadClie the
    // result is "2"; with "1" for this form FCadClie is not consulted.
    if (n.empty() || n == "0") n = NivelAcessoForm("FCadClie");
    return n.empty() ? "0" : n;
}

// Returns a reference to the pointer, so callers assign through it as well as read it. The
// constructor does not fill it in; the destructor and closeEvent empty it when it still points at
// the object going away.
TFFichaCadastral*& TFFichaCadastral::Instancia() {
    static TFFichaCadastral* instancia = nullptr;
    return instancia;
}

// Replaceable hook, returned by reference and empty until somebody assigns it. Test it before
// calling: an empty std::function throws when called.
std::function<std::string()>& TFFichaCadastral::PerguntaImpressao() {
    static std::function<std::string()> f;
    return f;
}

// The order matters. dados_ must exist before Monta, which asks it for the list of states, and
// Monta must run before anything that looks a control up by name. Given no connection, the shared
// one from TConexao is used.
TFFichaCadastral::TFFichaCadastral(QWidget* parent, plat::db::Connection* conexao)
    : QWidget(parent), con_(conexao ? *conexao : TConexao::get().getConexao()),
      dados_(std::make_unique<TFichaCadastralDados>(con_)), pesquisa_(std::make_unique<plat::RowSet>()) {
    setObjectName("FFichaCadastral");
    setWindowTitle(ToQString("Ficha Cadastral"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Monta();
    VigiaEdicao(*this);
    PLimpaCampos();
    FichaCarregada = false;
    GravandoFicha = false;
    // The fields are disabled one by one and CamposHabilitados is set false to agree with them.
    // PTrataCampos flips both, so the flag and the controls have to start in step.
    for (QWidget* w : Editaveis()) w->setEnabled(false);
    Controle("CodCliente")->setEnabled(false);
    CamposHabilitados = false;
    MostraPagina(kCliente);
    PAtualizaPassos();
    parametros_ = dados_->LeParametros();
    PHabilitaTelefones(false);
    ImportaSemPerguntar = false;
    PAjustaBotoesNivel();
}

TFFichaCadastral::~TFFichaCadastral() {
    if (Instancia() == this) Instancia() = nullptr;
    // The grid's model goes before the rows it watches.
    gradePesquisa_.reset();
    // The model is also a Qt child of this widget, but children are destroyed in the base
    // destructor, after the members, and by then the rows in pesquisa_ would be gone. Deleting it
    // here also takes it off the child list, so it is not deleted twice.
    delete modeloPesquisa_;
}

// ---- construction

void TFFichaCadastral::Monta() {
    // The layout starts empty; its parts are added near the end of the method, in their order from
    // top to bottom.
    auto* raiz = new QVBoxLayout(this);
    Paginas = new QTabWidget(this);
    Paginas->setObjectName("Paginas");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(Paginas);
    TsCliente = new QWidget;
    TsCliente->setObjectName("TsCliente");
    TsReferenciaConjuge = new QWidget;
    TsReferenciaConjuge->setObjectName("TsReferenciaConjuge");
    TsDevedor = new QWidget;
    TsDevedor->setObjectName("TsDevedor");
    TsObservacao = new QWidget;
    TsObservacao->setObjectName("TsObservacao");
    Paginas->addTab(TsCliente, ToQString("Cliente"));
    Paginas->addTab(TsReferenciaConjuge, ToQString("Referência / Cônjuge"));
    Paginas->addTab(TsDevedor, ToQString("Devedor Solidário/Aposentadoria"));
    Paginas->addTab(TsObservacao, ToQString("Observação"));
    PgReferenciaConjuge = new QTabWidget(TsReferenciaConjuge);
    PgReferenciaConjuge->setObjectName("PgReferenciaConjuge");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(PgReferenciaConjuge);
    TsReferencias = new QWidget;
    TsReferencias->setObjectName("TsReferencias");
    TsConjuge = new QWidget;
    TsConjuge->setObjectName("TsConjuge");
    PgReferenciaConjuge->addTab(TsReferencias, ToQString("Referências"));
    PgReferenciaConjuge->addTab(TsConjuge, ToQString("Cônjuge do Cliente"));
    (new QVBoxLayout(TsReferenciaConjuge))->addWidget(PgReferenciaConjuge);
    PgDevedor = new QTabWidget(TsDevedor);
    PgDevedor->setObjectName("PgDevedor");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(PgDevedor);
    TsDadosDevedor = new QWidget;
    TsDadosDevedor->setObjectName("TsDadosDevedor");
    TsReferenciasDevedor = new QWidget;
    TsReferenciasDevedor->setObjectName("TsReferenciasDevedor");
    PgDevedor->addTab(TsDadosDevedor, ToQString("Dados do Devedor Solidário"));
    PgDevedor->addTab(TsReferenciasDevedor, ToQString("Referências"));
    (new QVBoxLayout(TsDevedor))->addWidget(PgDevedor);
    // The number passed selects the fields of Campos() that go on the page. These calls fill
    // controles_, which the code below reads for CodCliente, DOCUMENTOCLI and EstadoCivilCli.
    MontaPagina(TsCliente, kCliente);
    MontaPagina(TsReferencias, kReferencias);
    MontaPagina(TsConjuge, kConjuge);
    MontaPagina(TsDadosDevedor, kDevedor);
    MontaPagina(TsReferenciasDevedor, kReferenciasDevedor);
    MontaPagina(TsObservacao, kObservacao);
    // Connected after the tabs are added: adding the first tab to an empty QTabWidget emits
    // currentChanged, and PAtualizaPassos would then use ProxPasso and AntPasso, which are created
    // further down.
    connect(Paginas, &QTabWidget::currentChanged, this, [this] { PAtualizaPassos(); });

    // The letter boxes beside the two lists of the customer's page, and the hidden code search.
    EdTipoDoc = new QLineEdit(TsCliente);
    EdTipoDoc->setObjectName("EdTipoDoc");
    EdTipoDoc->setMaxLength(1);
    EdCivil = new QLineEdit(TsCliente);
    EdCivil->setObjectName("EdCivil");
    EdCivil->setMaxLength(1);
    if (auto* g = qobject_cast<QGridLayout*>(TsCliente->layout())) {
        // Read after MontaPagina has filled the grid, so the letter boxes land on a new row below
        // the last field.
        const int linha = g->rowCount();
        g->addWidget(new QLabel(ToQString("Tipo doc"), TsCliente), linha, 0);
        g->addWidget(EdTipoDoc, linha, 1);
        g->addWidget(new QLabel(ToQString("Estado civil"), TsCliente), linha, 2);
        g->addWidget(EdCivil, linha, 3);
    }
    PesqCliente = new QLineEdit(TsCliente);
    PesqCliente->setObjectName("PesqCliente");
    PesqCliente->setMaxLength(8);
    PesqCliente->setVisible(false);
    // Filed by hand because it is not in Campos(). It can therefore be found by name, while
    // PLimpaCampos and Editaveis, which walk Campos(), leave it alone.
    controles_["PesqCliente"] = PesqCliente;
    // In the code field's own cell: shown in its place, the field hidden meanwhile (PoePesqCliente).
    if (auto* g = qobject_cast<QGridLayout*>(TsCliente->layout())) {
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        // Needs CodCliente to sit directly in this page's grid; its cell is read from the layout,
        // so the field can change place in Campos() without touching this code.
        g->getItemPosition(g->indexOf(Controle("CodCliente")), &linha, &coluna, &linhas, &colunas);
        g->addWidget(PesqCliente, linha, coluna);
    }

    // The search by name.
    PnPesq = new QWidget(this);
    PnPesq->setObjectName("PnPesq");
    auto* lp = new QHBoxLayout(PnPesq);
    lp->addWidget(new QLabel(ToQString("Pesquisa por nome"), PnPesq));
    EdtPesq = new QLineEdit(PnPesq);
    EdtPesq->setObjectName("EdtPesq");
    lp->addWidget(EdtPesq);
    // Takes the pointer by reference, so that the member itself receives the new button. The
    // widget is only created and named here; placing and connecting it is left to the caller.
    auto botao = [this](QPushButton*& b, const char* nome, const char* texto, QWidget* pai) {
        b = new QPushButton(ToQString(texto), pai);
        b->setObjectName(nome);
        b->setAutoDefault(false);
    };
    botao(BtIniciaPesq, "BtIniciaPesq", "&Localizar", PnPesq);
    botao(Voltar, "Voltar", "Esc - &Voltar", PnPesq);
    lp->addWidget(BtIniciaPesq);
    lp->addWidget(Voltar);
    PnPesq->setVisible(false);
    Voltar->setVisible(false);
    GridPesquisar = new QTableView(this);
    GridPesquisar->setObjectName("GridPesquisar");
    GridPesquisar->setVisible(false);
    GridPesquisar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The search result's fields. The columns of the model below refer to them by name, so a
    // column added there needs its field here. The admission date is held as text, unlike the
    // birth date, which is a DateTime.
    for (const char* campo : {"CODCLIENTE", "NOMECLI", "CGCCPFCLI", "DOCUMENTOCLI", "ORGAOEMISSORCLI", "UFCLI",
                              "ESTADOCIVILCLI", "NOMEMAECLI", "ENDERECORESCLI", "BAIRRORESCLI", "CEPRESCLI",
                              "TIPORESIDENCIARESCLI", "TELEFONECLI", "CELULARCLI", "EMAILCLI", "NOMEEMP", "TELEFONEEMP",
                              "RAMALEMP", "DATAADMISSAOCLI", "CARGOFUNCAOCLI", "NOMECON", "CPFCON"})
        pesquisa_->AddField(campo, plat::FieldType::String, 100);
    pesquisa_->AddField("CODFICHA", plat::FieldType::Integer);
    pesquisa_->AddField("DATANASCIMENTOCLI", plat::FieldType::DateTime);
    pesquisa_->AddField("RENDACLI", plat::FieldType::Float);
    pesquisa_->AddField("OUTRASRENDASCLI", plat::FieldType::Float);
    modeloPesquisa_ = new plat::qt::RowSetModel(
        *pesquisa_,
        {Coluna("CODCLIENTE", "Código"), Coluna("CODFICHA", "Ficha"), Coluna("NOMECLI", "Nome"), Coluna("DATANASCIMENTOCLI", "Nascimento"),
         Coluna("CGCCPFCLI", "Cgc - Cpf"), Coluna("DOCUMENTOCLI", "Documento"), Coluna("ORGAOEMISSORCLI", "Órgão emissor"),
         Coluna("UFCLI", "Uf"), Coluna("ESTADOCIVILCLI", "Estado Civil"), Coluna("NOMEMAECLI", "Nome da Mãe"),
         Coluna("ENDERECORESCLI", "Endereço"), Coluna("BAIRRORESCLI", "Bairro"), Coluna("CEPRESCLI", "Cep"),
         Coluna("TIPORESIDENCIARESCLI", "Tipo de residência"), Coluna("TELEFONECLI", "Telefone"), Coluna("CELULARCLI", "Celular"),
         Coluna("EMAILCLI", "E-Mail"), Coluna("NOMEEMP", "Empresa"), Coluna("TELEFONEEMP", "Tel. Empresa"), Coluna("RAMALEMP", "Ramal"),
         Coluna("DATAADMISSAOCLI", "Admissão"), Coluna("CARGOFUNCAOCLI", " "), Coluna("RENDACLI", "Renda", "#,##0.00"),
         Coluna("OUTRASRENDASCLI", "Outras Rendas", "#,##0.00"), Coluna("NOMECON", "Conjuje"), Coluna("CPFCON", "Cpf")},
        this);
    GridPesquisar->setModel(modeloPesquisa_);
    gradePesquisa_ = std::make_unique<plat::qt::GridHelper>(*GridPesquisar, *modeloPesquisa_);

    auto* botoes = new QHBoxLayout;
    botao(BtInc, "BtInc", "&Inclusão", this);
    botao(BtAlt, "BtAlt", "&Alteração", this);
    botao(BtExc, "BtExc", "&Exclusão", this);
    botao(Pesquisar, "Pesquisar", "&Pesquisa", this);
    botao(btOk, "btOk", "&OK", this);
    botao(btCancel, "btCancel", "&Cancelar", this);
    botao(btnImprimiFicha, "btnImprimiFicha", "I&mprimir", this);
    botao(BtSair, "BtSair", "&Sair", this);
    botao(AntPasso, "AntPasso", "<<", this);
    botao(ProxPasso, "ProxPasso", ">>", this);
    for (QPushButton* b : {BtInc, BtAlt, BtExc, Pesquisar, btOk, btCancel, btnImprimiFicha, AntPasso, ProxPasso, BtSair})
        botoes->addWidget(b);
    // Nothing is under way yet; PExecutaOpcao enables both when an inclusion, alteration or
    // exclusion starts.
    btOk->setEnabled(false);
    btCancel->setEnabled(false);

    BarraStatus = new QStatusBar(this);
    BarraStatus->setObjectName("BarraStatus");
    // The two labels are found again through their object names. Painel0 shows the operation under
    // way and stays at its own width; Painel1 stretches over the rest and carries the notice about
    // a locked CNPJ/CPF.
    for (int i = 0; i < 2; ++i) {
        auto* l = new QLabel(BarraStatus);
        l->setObjectName(i == 0 ? "Painel0" : "Painel1");
        BarraStatus->addWidget(l, i == 0 ? 0 : 1);
    }
    raiz->addWidget(PnPesq);
    raiz->addWidget(GridPesquisar);
    raiz->addWidget(Paginas);
    raiz->addLayout(botoes);
    raiz->addWidget(BarraStatus);

    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(Pesquisar, &QPushButton::clicked, this, [this] { PesquisarClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
    connect(btnImprimiFicha, &QPushButton::clicked, this, [this] { btnImprimiFichaClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { Fecha(); });
    connect(ProxPasso, &QPushButton::clicked, this, [this] { ProxPassoClick(); });
    connect(AntPasso, &QPushButton::clicked, this, [this] { AntPassoClick(); });
    connect(BtIniciaPesq, &QPushButton::clicked, this, [this] { BtIniciaPesqClick(); });
    connect(Voltar, &QPushButton::clicked, this, [this] { VoltarClick(); });
    connect(GridPesquisar, &QTableView::doubleClicked, this, [this] { GridPesquisarDblClick(); });
    // The signal activated comes from the user's choice and not from setCurrentIndex, so
    // SetEscolha does not write back into the letter box. The letter is taken from the second
    // character of the entry's text: an entry starting "[H" gives "H".
    if (auto* l = qobject_cast<QComboBox*>(Controle("DOCUMENTOCLI")))
        connect(l, QOverload<int>::of(&QComboBox::activated), this, [this, l](int i) {
            EdTipoDoc->setText(i < 0 ? QString() : l->itemText(i).mid(1, 1));
        });
    if (auto* l = qobject_cast<QComboBox*>(Controle("EstadoCivilCli")))
        connect(l, QOverload<int>::of(&QComboBox::activated), this, [this, l](int i) {
            EdCivil->setText(i < 0 ? QString() : l->itemText(i).mid(1, 1));
        });
    // Emptying a letter box clears its list's choice.
    connect(EdTipoDoc, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty()) SetEscolha("DOCUMENTOCLI", -1);
    });
    connect(EdCivil, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty()) SetEscolha("EstadoCivilCli", -1);
    });

    plat::qt::FiltraControlesDaTela(this, this);
}

// Creates the controls of one step in the order of Campos(), three fields to a row. Each field has
// two grid columns, caption then control, so the fifth field of a page (linha 1, coluna 1) puts
// its caption in column 2 and its control in column 3.
void TFFichaCadastral::MontaPagina(QWidget* pagina, int numero) {
    auto* g = new QGridLayout(pagina);
    int linha = 0, coluna = 0;
    for (const auto& c : Campos()) {
        if (c.passo != numero) continue;
        QWidget* w = nullptr;
        switch (c.tipo) {
        case Tipo::Texto:
        case Tipo::Fone:
        case Tipo::Valor: {
            auto* e = new QLineEdit(pagina);
            // A size of zero or less leaves the line edit's default limit in place.
            if (c.tamanho > 0) e->setMaxLength(c.tamanho);
            if (c.tipo == Tipo::Valor) e->setToolTip(ToQString("(9999,99)"));
            // A phone's column keeps its digits: the marks written with them take no room from them.
            if (c.tipo == Tipo::Fone) plat::qt::CampoTelefone(e, 20);
            w = e;
            break;
        }
        case Tipo::Mascara:
        case Tipo::Data:
        case Tipo::MesAno:
            // Dates share kMascaraData whatever their entry in the table says; the other two kinds
            // bring their own mask.
            w = new plat::qt::MaskedEdit(c.tipo == Tipo::Data ? kMascaraData : c.mascara, pagina);
            break;
        case Tipo::Lista:
        case Tipo::Cidade:
        case Tipo::Uf: {
            auto* l = new QComboBox(pagina);
            for (const char* item : c.itens) l->addItem(ToQString(item));
            // City lists get no entries from the database here, since they depend on a state:
            // CarregaCidades fills them.
            if (c.tipo == Tipo::Uf)
                for (const auto& uf : dados_->Estados()) l->addItem(ToQString(uf));
            // Adding the first item to an empty combo box selects it. Going back to -1 keeps a new
            // list without a choice, which Escolha and Texto report as -1 and empty text.
            l->setCurrentIndex(-1);
            w = l;
            break;
        }
        case Tipo::Escolha: {
            std::vector<std::string> itens(c.itens.begin(), c.itens.end());
            w = new TRadioGroup(c.rotulo, itens, static_cast<int>(itens.size()), pagina);
            break;
        }
        case Tipo::Memo:
            w = new QPlainTextEdit(pagina);
            break;
        }
        // The object name and the key in controles_ must stay the same: eventFilter gets a field's
        // name from the widget and passes it to Campo, Edit and Sair.
        w->setObjectName(c.nome);
        controles_[c.nome] = w;
        if (std::string(c.nome) == "ANORESCLI") {
            // The residence time: "Tempo de resid" before the years, their unit after them.
            auto* r = new QLabel(ToQString("Tempo de resid"), pagina);
            r->setObjectName("lbTempoResid");
            rotulos_[c.nome] = r;
            auto* caixa = new QWidget(pagina);
            auto* h = new QHBoxLayout(caixa);
            h->setContentsMargins(0, 0, 0, 0);
            // The field moves into a small container so that it can share one grid cell with its
            // unit. controles_ still points at the line edit, not at the container.
            w->setParent(caixa);
            h->addWidget(w, 1);
            auto* unidade = new QLabel(ToQString(c.rotulo), caixa);
            unidade->setObjectName(std::string("lb") + c.nome);
            h->addWidget(unidade);
            g->addWidget(r, linha, coluna * 2);
            g->addWidget(caixa, linha, coluna * 2 + 1);
        } else if (c.tipo != Tipo::Escolha) {
            auto* r = new QLabel(ToQString(c.rotulo), pagina);
            r->setObjectName(std::string("lb") + c.nome);
            rotulos_[c.nome] = r;
            g->addWidget(r, linha, coluna * 2);
            g->addWidget(w, linha, coluna * 2 + 1);
        } else {
            // A choice group received its caption when it was built, so it has no entry in
            // rotulos_ and spans both columns.
            g->addWidget(w, linha, coluna * 2, 1, 2);
        }
        if (++coluna == 3) {
            coluna = 0;
            ++linha;
        }
    }
}

// ---- controls by name

QWidget* TFFichaCadastral::Controle(const std::string& nome) const {
    auto it = controles_.find(nome);
    return it == controles_.end() ? nullptr : it->second;
}

QLineEdit* TFFichaCadastral::Edit(const std::string& nome) const { return qobject_cast<QLineEdit*>(Controle(nome)); }

plat::qt::MaskedEdit* TFFichaCadastral::Mascara(const std::string& nome) const {
    return dynamic_cast<plat::qt::MaskedEdit*>(Controle(nome));
}

// Reads a control as text whatever its kind. A city gives the code stored with the entry, not the
// name on the screen; a choice group gives the item's text from Campos(). No choice, or an unknown
// name, gives an empty string.
std::string TFFichaCadastral::Texto(const std::string& nome) const {
    QWidget* w = Controle(nome);
    // The masked edit is tested first because it is a QLineEdit too: the next test would accept it
    // and return the text as displayed, without going through Texto().
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) return m->Texto();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQString(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return FromQString(p->toPlainText());
    if (auto* r = dynamic_cast<TRadioGroup*>(w)) {
        const TCampo* c = Campo(nome);
        const int i = r->ItemIndex();
        return (i < 0 || !c || i >= static_cast<int>(c->itens.size())) ? std::string() : std::string(c->itens[i]);
    }
    if (auto* l = qobject_cast<QComboBox*>(w)) {
        const TCampo* c = Campo(nome);
        if (c && c->tipo == Tipo::Cidade) return l->currentIndex() < 0 ? std::string() : FromQString(l->currentData().toString());
        return FromQString(l->currentText());
    }
    return {};
}

// Counterpart of Texto for edits, memos and lists; a choice group is set by index through
// SetEscolha. A city is looked up by its code and other lists by their visible text. A value
// absent from the list leaves it with no choice, since the lookup then gives -1.
void TFFichaCadastral::SetTexto(const std::string& nome, const std::string& texto) {
    QWidget* w = Controle(nome);
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) {
        m->SetValue(texto);
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(ToQString(texto));
        return;
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(ToQString(texto));
        return;
    }
    if (auto* l = qobject_cast<QComboBox*>(w)) {
        const TCampo* c = Campo(nome);
        if (c && c->tipo == Tipo::Cidade) l->setCurrentIndex(texto.empty() ? -1 : l->findData(ToQString(texto)));
        else l->setCurrentIndex(texto.empty() ? -1 : l->findText(ToQString(texto)));
    }
}

// Position chosen in a group or list, counted from 0. The answer -1 stands both for no choice and
// for a control that is neither of the two.
int TFFichaCadastral::Escolha(const std::string& nome) const {
    QWidget* w = Controle(nome);
    if (auto* r = dynamic_cast<TRadioGroup*>(w)) return r->ItemIndex();
    if (auto* l = qobject_cast<QComboBox*>(w)) return l->currentIndex();
    return -1;
}

void TFFichaCadastral::SetEscolha(const std::string& nome, int indice) {
    QWidget* w = Controle(nome);
    if (auto* r = dynamic_cast<TRadioGroup*>(w)) r->SetItemIndex(indice);
    else if (auto* l = qobject_cast<QComboBox*>(w)) l->setCurrentIndex(indice);
}

// Index 0 reads the operation's label and any other index the second one.
std::string TFFichaCadastral::Painel(int i) const {
    auto* l = BarraStatus->findChild<QLabel*>(i == 0 ? "Painel0" : "Painel1");
    return l ? FromQString(l->text()) : std::string();
}

// The controls that are switched on and off together. The customer's code is left out because it
// is not typed into directly: PesqCliente is shown in its place to ask for one. The letter boxes
// are added by hand, being outside Campos().
std::vector<QWidget*> TFFichaCadastral::Editaveis() const {
    std::vector<QWidget*> r;
    for (const auto& c : Campos())
        if (std::string(c.nome) != "CodCliente") r.push_back(Controle(c.nome));
    r.push_back(EdTipoDoc);
    r.push_back(EdCivil);
    return r;
}

// Refills a city list for a state and keeps the city chosen if the new list has it. Otherwise
// findData gives -1 and the field ends up empty.
void TFFichaCadastral::CarregaCidades(const std::string& campoCidade, const std::string& uf) {
    auto* l = qobject_cast<QComboBox*>(Controle(campoCidade));
    if (!l) return;
    // Read before clear(), which drops the entries and the code stored with the chosen one.
    const std::string atual = Texto(campoCidade);
    l->clear();
    for (const auto& [cod, nome] : dados_->Cidades(uf)) l->addItem(ToQString(nome), ToQString(cod));
    l->setCurrentIndex(atual.empty() ? -1 : l->findData(ToQString(atual)));
}

// ---- state changes

void TFFichaCadastral::PLimpaCampos() {
    for (const auto& c : Campos()) {
        QWidget* w = Controle(c.nome);
        // As in Texto, the masked edit has to be tested before QLineEdit, or it would be emptied
        // without its own Clear().
        if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(w)) m->Clear();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->clear();
        else if (auto* r = dynamic_cast<TRadioGroup*>(w)) r->SetItemIndex(-1);
        else if (auto* l = qobject_cast<QComboBox*>(w)) l->setCurrentIndex(-1);
    }
    EdTipoDoc->clear();
    EdCivil->clear();
    // The mask is taken off with the value, so the next record does not start with the one applied
    // to the last.
    Mascara("CGCCPFCLI")->SetEditMask("");
    Mascara("CGCCPFCLI")->Clear();
}

// Flips each control's own state instead of setting a given one. The callers therefore test
// CamposHabilitados first; an unguarded second call would undo the first.
void TFFichaCadastral::PTrataCampos() {
    CamposHabilitados = !CamposHabilitados;
    for (QWidget* w : Editaveis()) w->setEnabled(!w->isEnabled());
}

// Switches the phone fields and also settles whether the customer's CNPJ/CPF can be edited, which
// depends on Modo and on the values on the screen. Call it once both are in place.
void TFFichaCadastral::PHabilitaTelefones(bool habilita) {
    for (const char* t : Telefones()) Controle(t)->setEnabled(habilita);
    auto* cpf = Edit("CGCCPFCLI");
    // Unlocked first, so a lock set for one customer does not carry over to the next. It is set
    // again only in an alteration with a number already filled in, when TClienteBO says the change
    // is blocked for that customer code; an empty number can still be typed.
    cpf->setReadOnly(false);
    if (habilita && Modo == "A" && !plat::Trim(Texto("CGCCPFCLI")).empty())
        cpf->setReadOnly(TClienteBO::getInstancia().bloqueiaAlteracaoCPFCNPJ(Texto("CodCliente")));
}

// BtSair and the two step buttons are not in the list, so the clerk can still leave or change page
// while the operations are disabled.
void TFFichaCadastral::PHabilitaBotoes(bool habilita) {
    for (QPushButton* b : {BtInc, BtAlt, BtExc, Pesquisar, btOk, btCancel, btnImprimiFicha}) b->setEnabled(habilita);
}

// Sets the buttons for a screen with no operation under way. Level "3" has every operation, "2"
// lacks exclusion, and "1" keeps search and printing. Any other value falls to the last branch and
// disables them all. OK and Cancel end up disabled at each level.
void TFFichaCadastral::PAjustaBotoesNivel() {
    for (QPushButton* b : {BtInc, BtAlt, BtExc, btOk, btCancel}) b->setEnabled(false);
    Pesquisar->setEnabled(true);
    btnImprimiFicha->setEnabled(true);
    const std::string nivel = Nivel();
    if (nivel == "3") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, Pesquisar}) b->setEnabled(true);
    } else if (nivel == "2") {
        for (QPushButton* b : {BtInc, BtAlt, Pesquisar}) b->setEnabled(true);
        BtExc->setEnabled(false);
        if (BtInc->isVisible()) BtInc->setFocus();
    } else if (nivel == "1") {
        Pesquisar->setEnabled(true);
    } else {
        // Level "0": the main window disables every button of the screen.
        for (QPushButton* b : {BtInc, BtAlt, BtExc, Pesquisar, btOk, btCancel, btnImprimiFicha}) b->setEnabled(false);
    }
}

// Toggles between the form and the search, so one call opens it and the next closes it.
void TFFichaCadastral::EscondeBotoes() {
    // The search's grid takes the pages' place: the display holds the tallest page or the grid, not both.
    for (QWidget* w : std::vector<QWidget*>{BtInc, BtAlt, BtExc, btCancel, BtSair, btOk, ProxPasso, AntPasso, Voltar,
                                            Pesquisar, GridPesquisar, PnPesq, Paginas})
        w->setVisible(!w->isVisible());
}

// A step is one screenful: three of the four outer tabs are reached by choosing an outer page, and
// two of them need an inner page as well. A number outside the listed cases goes to the
// observations page.
void TFFichaCadastral::MostraPagina(int passo) {
    switch (passo) {
    case kCliente: Paginas->setCurrentWidget(TsCliente); break;
    case kReferencias:
        Paginas->setCurrentWidget(TsReferenciaConjuge);
        PgReferenciaConjuge->setCurrentWidget(TsReferencias);
        break;
    case kConjuge:
        Paginas->setCurrentWidget(TsReferenciaConjuge);
        PgReferenciaConjuge->setCurrentWidget(TsConjuge);
        break;
    case kDevedor:
        Paginas->setCurrentWidget(TsDevedor);
        PgDevedor->setCurrentWidget(TsDadosDevedor);
        break;
    case kReferenciasDevedor:
        Paginas->setCurrentWidget(TsDevedor);
        PgDevedor->setCurrentWidget(TsReferenciasDevedor);
        break;
    default: Paginas->setCurrentWidget(TsObservacao); break;
    }
    // Called directly as well, because currentChanged is not emitted when the outer tab stays the
    // same.
    PAtualizaPassos();
}

// Inverse of MostraPagina: turns the outer and inner tabs back into a step number.
int TFFichaCadastral::PassoAtual() const {
    QWidget* p = Paginas->currentWidget();
    if (p == TsCliente) return kCliente;
    if (p == TsReferenciaConjuge) return PgReferenciaConjuge->currentWidget() == TsReferencias ? kReferencias : kConjuge;
    if (p == TsDevedor) return PgDevedor->currentWidget() == TsDadosDevedor ? kDevedor : kReferenciasDevedor;
    return kObservacao;
}

// Looks at the outer tabs only. Moving between two inner pages cannot change the result, which is
// why their tab widgets need no connection to it.
void TFFichaCadastral::PAtualizaPassos() {
    ProxPasso->setEnabled(Paginas->currentIndex() != Paginas->count() - 1);
    AntPasso->setEnabled(Paginas->currentIndex() != 0);
}

// Moves by steps, not by tabs: from the references it goes to the spouse's page inside the same
// outer tab. It relies on the step constants being consecutive and in page order.
void TFFichaCadastral::ProxPassoClick() {
    if (PassoAtual() < kObservacao) MostraPagina(PassoAtual() + 1);
}

void TFFichaCadastral::AntPassoClick() {
    if (PassoAtual() > kCliente) MostraPagina(PassoAtual() - 1);
}

// The two widgets share one grid cell, so they are switched together and never both shown.
void TFFichaCadastral::PoePesqCliente(bool mostra) {
    PesqCliente->setVisible(mostra);
    Controle("CodCliente")->setVisible(!mostra);
}

void TFFichaCadastral::MostraPesqCliente() {
    PoePesqCliente(true);
    PesqCliente->setEnabled(true);
    PesqCliente->setFocus();
}

void TFFichaCadastral::BtIncClick() {
    Modo = "I";
    PExecutaOpcao();
}
void TFFichaCadastral::BtAltClick() {
    Modo = "A";
    PExecutaOpcao();
}
void TFFichaCadastral::BtExcClick() {
    Modo = "E";
    PExecutaOpcao();
}
void TFFichaCadastral::PesquisarClick() {
    Modo = "P";
    PExecutaOpcao();
}

// Starts the operation held in Modo, which must be set before the call. It returns to the first
// page and disables the operation buttons; each branch then enables what it needs. Inclusion opens
// an empty record, alteration and exclusion use the loaded record or ask for a customer code, and
// search swaps the pages for the grid.
void TFFichaCadastral::PExecutaOpcao() {
    EdicaoRecomeca();
    auto* p0 = BarraStatus->findChild<QLabel*>("Painel0");
    auto* p1 = BarraStatus->findChild<QLabel*>("Painel1");
    p0->clear();
    p1->clear();
    MostraPagina(kCliente);
    PHabilitaBotoes(false);
    if (Modo == "I") {
        p0->setText(ToQString("Inclusão"));
        PLimpaCampos();
        // A new record: its number is drawn when it is saved.
        registro_ = TLinhaTabela();
        // Along with registro_, the previous CPF/CNPJ and the found flag are dropped, so nothing
        // from the last customer is carried into the new one.
        cpfCnpjAnterior_.clear();
        ClienteEncontrado = false;
        btOk->setEnabled(true);
        btCancel->setEnabled(true);
        if (!CamposHabilitados) PTrataCampos();
        Edit("NomeCli")->setFocus();
        PHabilitaTelefones(true);
    } else if (Modo == "A") {
        p0->setText(ToQString("Alteração"));
        // With no record loaded, or when a search asked for a reload, the code is requested first
        // and the fields stay closed.
        if (!FichaCarregada || RecarregarAposPesquisa) {
            PHabilitaTelefones(false);
            if (CamposHabilitados) PTrataCampos();
            MostraPesqCliente();
        } else if (registro_.Vazia()) {
            plat::ShowMessage(plat::MsgKind::Information, "Não existem registros para serem alterados.");
        } else {
            if (!CamposHabilitados) PTrataCampos();
            PHabilitaTelefones(true);
            // A disabled widget cannot take the focus, so the step button receives it instead.
            if (Edit("NomeCli")->isEnabled()) Edit("NomeCli")->setFocus();
            else ProxPasso->setFocus();
        }
        DataAdmissaoExit2();
        btOk->setEnabled(true);
        btCancel->setEnabled(true);
        RecarregarAposPesquisa = false;
    } else if (Modo == "E") {
        if (CamposHabilitados) PTrataCampos();
        p0->setText(ToQString("Exclusão"));
        PHabilitaTelefones(false);
        btOk->setEnabled(true);
        btCancel->setEnabled(true);
        // A record already loaded, or a code already typed, goes straight to the exclusion.
        // Otherwise the code box opens and Enter there carries on through FPesqClienteExit2.
        if (FichaCarregada || !plat::Trim(FromQString(PesqCliente->text())).empty()) {
            PExcluiFicha();
        } else {
            PLimpaCampos();
            MostraPesqCliente();
        }
    } else if (Modo == "P") {
        p0->setText(ToQString("Pesquisa"));
        // The search sets no OK or Cancel, so the buttons disabled above are put back to their
        // level before EscondeBotoes hides them; they are then right when it is closed.
        PAjustaBotoesNivel();
        EscondeBotoes();
        EdtPesq->setFocus();
    }
}

// Returns the screen to rest after any operation: no record, no mode, fields closed and buttons at
// the user's level.
void TFFichaCadastral::PCancela() {
    BarraStatus->findChild<QLabel*>("Painel0")->clear();
    BarraStatus->findChild<QLabel*>("Painel1")->clear();
    MostraPagina(kCliente);
    registro_ = TLinhaTabela();
    PAjustaBotoesNivel();
    if (CamposHabilitados) PTrataCampos();
    Controle("CGCCPFCLI")->setEnabled(false);
    Mascara("CGCCPFCLI")->SetEditMask("");
    // Must be tested before Modo and FichaCarregada are cleared below. An alteration still waiting
    // for its customer code keeps the code box as it is.
    if (FichaCarregada || Modo != "A") {
        PesqCliente->clear();
        PesqCliente->setEnabled(false);
        PoePesqCliente(false);
    }
    PLimpaCampos();
    Modo.clear();
    EdicaoRecomeca();
    FichaCarregada = false;
    if (BtInc->isEnabled()) BtInc->setFocus();
    else ProxPasso->setFocus();
    PHabilitaTelefones(false);
}

void TFFichaCadastral::btCancelClick() { PCancela(); }

// ---- keys and exits

bool TFFichaCadastral::FiltraTecla(QWidget* w, int tecla, const std::string& texto) {
    if (texto.empty() || tecla == Qt::Key_Backspace || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) return false;
    const unsigned char ch = static_cast<unsigned char>(texto[0]);
    // Tab, Shift+Tab and Esc carry control characters: they move and cancel, they are not typed.
    if (ch < 0x20 || ch == 0x7f) return false;
    if (w == PesqCliente) return !std::isdigit(ch);
    if (w == EdTipoDoc || w == EdCivil) {
        // Lower case is accepted, since the letter is compared in upper case: "h" passes for the
        // document box and "x" brings up the list of valid letters.
        const std::string validos = w == EdTipoDoc ? "CEHIPR" : "CDOSV";
        if (validos.find(static_cast<char>(std::toupper(ch))) != std::string::npos) return false;
        Aviso(w == EdTipoDoc
                  ? "Tipo de documento inválido !      \r                                   \rVálidos:                     "
                    "      \r[ H ] CARTEIRA DE HABILITAÇÃO      \r[ I ] CARTEIRA DE IDENTIDADE       \r[ C ] CARTEIRA "
                    "PROFISSIONAL        \r[ P ] PASSAPORTE                   \r[ R ] REGISTRO CONSELHO CLASSE     \r[ "
                    "E ] REGISTRO DE ESTRANGEIRO "
                  : "Tipo de Estado civil inválido ! \r                                 \rVálidos:                       "
                    "  \r[ S ] SOLTEIRO                   \r[ C ] CASADO                     \r[ V ] VIÚVO                "
                    "      \r[ D ] DISQUITADO                 \r[ O ] OUTROS ");
        return true;
    }
    const TCampo* c = Campo(FromQString(w->objectName()));
    if (!c) return false;
    // The filters are bits tested in this order and the first one set decides, so digits win over
    // a second filter on the same field. A field with none accepts anything.
    if (c->filtro & kDigitos) return !std::isdigit(ch);
    if (c->filtro & kLetras) return !(ch >= 'A' && ch <= 'z');
    if (c->filtro & kBanco) return !(std::isdigit(ch) || ch == '-' || (ch >= 'a' && ch <= 'z'));
    return false;
}

// Sees the events of the screen's controls before they do; returning true stops the event there.
// The order of the key tests matters: refused characters go first, then the shortcuts, then Tab,
// Enter and Up as movement between fields.
bool TFFichaCadastral::eventFilter(QObject* obj, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || !isAncestorOf(w)) return QWidget::eventFilter(obj, event);
    const std::string nome = FromQString(w->objectName());
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Kept for Sair, which runs later from the FocusOut and could not tell otherwise how the
        // field was left. The release of the key puts it back to 0, so 0 there means a mouse click
        // or a move made by code.
        UltimaTecla = k->key();
        if (plat::qt::EnterPressionaBotaoDeComando(w, k)) return true;
        if ((w == EdTipoDoc || w == EdCivil) && k->key() == Qt::Key_Backspace) {
            FiltraTecla(w, 'A', "?");  // Backspace is refused with the list of valid letters
            return true;
        }
        // Ahead of the letter-box code below, so an invalid letter never clears the choice already
        // made.
        if (FiltraTecla(w, k->key(), FromQString(k->text()))) return true;
        if (w == Controle("DOCUMENTOCLI") || w == Controle("EstadoCivilCli")) {
            // The two lists are chosen from, not typed in (their letter boxes take letters); Tab
            // goes on past the letter box.
            if (k->key() == Qt::Key_Tab) {
                Controle(w == Controle("DOCUMENTOCLI") ? "ORGAOEMISSORCLI" : "NOMEMAECLI")->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (!k->text().isEmpty() && k->text().at(0).isPrint()) return true;
        }
        if ((w == EdTipoDoc || w == EdCivil) && !k->text().isEmpty() && k->text().at(0).isLetter()) {
            // A new letter replaces the list's choice.
            SetEscolha(w == EdTipoDoc ? "DOCUMENTOCLI" : "EstadoCivilCli", -1);
            // The box holds a single character, so the old letter has to go for the new one to
            // fit. With the list's choice cleared as well, Sair selects the entry again from the
            // new letter.
            static_cast<QLineEdit*>(w)->clear();
        }
        // The shortcuts press the button, not the method behind it, and only while it is enabled,
        // so the user's level holds for the keyboard too.
        if (k->key() == Qt::Key_F2 && BtInc->isEnabled()) return BtInc->click(), true;
        if (k->key() == Qt::Key_F3 && BtAlt->isEnabled()) return BtAlt->click(), true;
        if (k->key() == Qt::Key_F4 && BtExc->isEnabled()) return BtExc->click(), true;
        if (k->key() == Qt::Key_F8 && Pesquisar->isEnabled()) return Pesquisar->click(), true;
        // Esc undoes one layer at a time: it leaves the search if open, else cancels the operation
        // under way, else closes the screen.
        if (k->key() == Qt::Key_Escape) {
            if (Voltar->isVisible()) Voltar->click();
            else if (btCancel->isEnabled()) btCancel->click();
            else Fecha();
            return true;
        }
        if (k->key() == Qt::Key_Backtab && VoltaComShift(w)) return true;
        if (k->key() == Qt::Key_Tab && w == Controle("UFRESCLI") && !plat::Trim(Texto("UFRESCLI")).empty()) {
            // The focus change reaches Sair with Tab still in UltimaTecla, so UFResCliExit2 runs
            // even though the normal Tab order is skipped.
            Controle("TipoResCli")->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (w == PesqCliente) {
                // Cleared first, so that focus changes made during the search for the customer are
                // not taken by Sair for a field left with Enter.
                UltimaTecla = 0;
                FPesqClienteExit2();
                return true;
            }
            if (w == EdtPesq) return BtIniciaPesq->setFocus(), true;
            if (w == GridPesquisar) return GridPesquisarDblClick(), true;
            // In a memo Enter is left to the widget, which starts a new line.
            if (qobject_cast<QPlainTextEdit*>(w)) return false;
            // Leaving the last field of a step with Enter goes on to the next step (see Sair).
            movendoComEnter_ = true;
            focusNextChild();
            movendoComEnter_ = false;
            return true;
        }
        // Up goes to the previous field, except where it has its own use: an open list, the search
        // grid and the choices of TIPOTELRESDEV.
        if (k->key() == Qt::Key_Up) {
            auto* lista = qobject_cast<QComboBox*>(w);
            if ((lista && lista->view() && lista->view()->isVisible()) || w == GridPesquisar ||
                Controle("TIPOTELRESDEV")->isAncestorOf(w))
                return false;
            focusPreviousChild();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // Tab lands on the residence's city before it is released: with no city the list opens.
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Tab && !k->isAutoRepeat() && w == Controle("CODCIDADERESCLI") &&
            Texto("CODCIDADERESCLI").empty())
            AbreLista("CODCIDADERESCLI");
        UltimaTecla = 0;
    } else if (event->type() == QEvent::FocusIn) {
        // The flag is true only during focusNextChild above, so the list opens on arrival by Enter
        // and stays closed for Tab or a click.
        if (nome == "UFCON" && movendoComEnter_) AbreLista("UFCON");
        // Phones are edited as bare digits; the FocusOut branch puts the formatting back.
        if (std::find(Telefones().begin(), Telefones().end(), nome) != Telefones().end()) {
            if (auto* e = Edit(nome)) e->setText(ToQString(ApenasDigitos(FromQString(e->text()))));
        }
        if (nome == "CGCCPFCLI" && (Modo == "I" || Modo == "A")) {
            // The digits are read before the mask is removed, then set again unmasked, so the
            // clerk edits the bare number.
            const std::string dig = plat::OnlyDigits(Texto("CGCCPFCLI"));
            Mascara("CGCCPFCLI")->SetEditMask("");
            Mascara("CGCCPFCLI")->SetValue(dig);
            if (Modo == "A" && Edit("CGCCPFCLI")->isReadOnly()) {
                BarraStatus->setStyleSheet("background-color: yellow");
                BarraStatus->findChild<QLabel*>("Painel1")->setText(ToQString(
                    "O CNPJ/CPF não pode ser alterado, pois exitem movimentações para este cliente."));
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (std::find(Telefones().begin(), Telefones().end(), nome) != Telefones().end()) {
            if (auto* e = Edit(nome)) e->setText(ToQString(FormataTelefone(FromQString(e->text()))));
        }
        if (nome == "CGCCPFCLI") {
            BarraStatus->setStyleSheet(QString());
            BarraStatus->findChild<QLabel*>("Painel1")->clear();
        }
        // A check may show a message or move the focus, which raises another FocusOut; checando_
        // stops that one from starting a second check. Hiding or closing the screen runs none
        // either, because of the visibility test.
        if (!checando_ && isVisible()) Sair(nome);
    }
    return QWidget::eventFilter(obj, event);
}

// Decides what happens when a field is left: the default choice of a group, the move to the next
// step, the letter boxes, then the field's own check. It depends on UltimaTecla, so branches that
// move the focus themselves clear it first, and the FocusOut events this raises are not handled as
// one more Enter.
void TFFichaCadastral::Sair(const std::string& nome) {
    const bool enter = UltimaTecla == Qt::Key_Return || UltimaTecla == Qt::Key_Enter;
    if (Modo == "I" || Modo == "A") {
        // A text field followed by a choice group: leaving it with Enter, or by the mouse, chooses
        // for the clerk and goes to the group.
        struct TFluxo {
            const char* campo;
            const char* grupo;
            // Item index chosen when the field is left with Enter, and when it is left with no key
            // down. Leaving BAIRRORESCLI with Enter picks item 0 of TipoResCli and a mouse click
            // picks item 1; Tab matches neither and leaves the group alone.
            int comEnter, semTecla;
        };
        static const TFluxo fluxos[] = {
            {"BAIRRORESCLI", "TipoResCli", 0, 1},     {"TELEFONECLI", "TIPOTELCLI", 1, 1},
            {"NOMEEMP", "TIPOSERVICOCLI", 1, 1},      {"NOMEEMPCON", "TipoServicoCon", 1, 1},
            {"NOMEMAEDEV", "TIPODOCUMENTODEV", 0, 0}, {"UFDEV", "EstadoCivilDev", 0, 0},
            {"CODCIDADEDEV", "TIPORESIDENCIARESDEV", 0, 0}, {"TELEFONERESDEV", "TIPOTELRESDEV", 1, 1},
        };
        for (const auto& f : fluxos)
            if (nome == f.campo && (enter || UltimaTecla == 0)) {
                SetEscolha(f.grupo, enter ? f.comEnter : f.semTecla);
                if (enter) Controle(f.grupo)->setFocus();
            }
        // The issuing body is followed by the state, whose list opens for the clerk.
        if (enter && (nome == "ORGAOEMISSORCON" || nome == "ORGAOEMISSORDEV")) {
            const std::string uf = nome == "ORGAOEMISSORCON" ? "UFCON" : "UFDEV";
            UltimaTecla = 0;
            Controle(uf)->setFocus();
            AbreLista(uf);
            return;
        }
        // The last field of a step, left with Enter, goes on to the first field of the next one.
        static const std::map<std::string, std::string> ultimos = {{"OUTRASRENDASCLI", "NOMEREF1"},
                                                                     {"RefComercial3", "NOMECON"},
                                                                     {"RENDACON", "NOMEDEV"},
                                                                     {"numerocartao", "NUMBANCODEV"},
                                                                     {"TELAGENCIADEV", "Observacao"}};
        auto u = ultimos.find(nome);
        if (u != ultimos.end() && enter) {
            UltimaTecla = 0;
            ProxPassoClick();
            Controle(u->second)->setFocus();
            return;
        }
    }
    if (nome == "EdTipoDoc" || nome == "EdCivil") {
        // Letter boxes: leaving one holding a letter selects the matching item and, when Enter or Tab
        // left it, goes on past the list; an empty box left with Enter opens its list.
        const std::string letra = plat::UpperCase(FromQString((nome == "EdTipoDoc" ? EdTipoDoc : EdCivil)->text()));
        const std::string lista = nome == "EdTipoDoc" ? "DOCUMENTOCLI" : "EstadoCivilCli";
        // The letters in the order of the list's entries, the position being the index to select:
        // "C" gives 2 for the document and 1 for the marital status. Reordering the entries means
        // changing these strings.
        const std::string ordem = nome == "EdTipoDoc" ? "HICPRE" : "SCVDO";
        // The empty test is needed because find of an empty string returns 0 and would pick the
        // first entry. A choice already made in the list is not replaced.
        if (!letra.empty() && Escolha(lista) < 0 && ordem.find(letra) != std::string::npos) {
            SetEscolha(lista, static_cast<int>(ordem.find(letra)));
            qobject_cast<QComboBox*>(Controle(lista))->hidePopup();
            if (enter || UltimaTecla == Qt::Key_Tab) {
                UltimaTecla = 0;
                Controle(nome == "EdTipoDoc" ? "ORGAOEMISSORCLI" : "NOMEMAECLI")->setFocus();
            }
        } else if (letra.empty() && enter) {
            UltimaTecla = 0;
            Controle(lista)->setFocus();
            AbreLista(lista);
        }
        return;
    }
    // Tab runs the field's check as Enter does (Shift+Tab and the mouse leave unchecked).
    const bool tab = UltimaTecla == Qt::Key_Tab;
    if (!enter && !tab) return;
    UltimaTecla = 0;
    // Set around the whole check and taken back afterwards. saidaPorTab_ tells the check which of
    // the two keys left the field; both are valid only during the call.
    checando_ = true;
    saidaPorTab_ = tab;
    // The checks by field name, spelt exactly as in Campos(). A field needing a check on leaving
    // goes here; fields not listed are left freely. The bool they return is not used here.
    static const std::map<std::string, bool (TFFichaCadastral::*)()> checagens = {
        {"NomeCli", &TFFichaCadastral::NomeCliExit2},
        {"CGCCPFCLI", &TFFichaCadastral::CGCCPFCLIExit2},
        {"Dt_Nascimento", &TFFichaCadastral::Dt_NascimentoExit2},
        {"DtExpDocCli", &TFFichaCadastral::DtExpDocCliExit2},
        {"DataNascimentoCon", &TFFichaCadastral::DataNascimentoConExit2},
        {"DtExpRgCon", &TFFichaCadastral::DtExpRgConExit2},
        {"DataNascDev", &TFFichaCadastral::DataNascDevExit2},
        {"DtExpDocDev", &TFFichaCadastral::DtExpDocDevExit2},
        {"MESRESCLI", &TFFichaCadastral::MesResCliExit2},
        {"DataAdmissao", &TFFichaCadastral::DataAdmissaoExit2},
        {"TempoContaCli", &TFFichaCadastral::TempoContaCliExit2},
        {"TempoContaDev", &TFFichaCadastral::TempoContaDevExit2},
        {"CNPJEMP", &TFFichaCadastral::CNPJEMPExit2},
        {"CPFCON", &TFFichaCadastral::CPFCONExit2},
        {"CNPJEMPCON", &TFFichaCadastral::CNPJEMPCONExit2},
        {"CPFDEV", &TFFichaCadastral::CPFDEVExit2},
        {"UFRESCLI", &TFFichaCadastral::UFResCliExit2},
        {"UFEMP", &TFFichaCadastral::UFEMPExit2},
        {"UFRESDEV", &TFFichaCadastral::UFRESDEVExit2},
    };
    auto it = checagens.find(nome);
    if (it != checagens.end()) {
        // Date fields are recognised by names starting with Dt or Data, and a read-only one is not
        // checked. UFEMP is skipped once its city is chosen.
        const bool data = nome.find("Dt") == 0 || nome.find("Data") == 0;
        const bool pula = (data && Edit(nome)->isReadOnly()) || (nome == "UFEMP" && !Texto("CodCidadeEmp").empty());
        if (!pula) (this->*(it->second))();
    }
    checando_ = false;
    saidaPorTab_ = false;
}

bool TFFichaCadastral::VoltaComShift(QWidget* w) {
    // Shift+Tab from a field that a choice group follows skips back past the fields the group's
    // flow jumps over; from the group it goes back to the field before it. Capital letters are
    // typed with Shift too, so only Shift+Tab moves.
    static const std::pair<const char*, const char*> campos[] = {
        {"BAIRRORESCLI", "MESRESCLI"}, {"TELEFONECLI", "MESRESCLI"},     {"NOMEEMPCON", "UFCON"},
        {"UFDEV", "ORGAOEMISSORDEV"},  {"CODCIDADEDEV", "UFRESDEV"},     {"TELEFONERESDEV", "UFRESDEV"}};
    static const std::pair<const char*, const char*> grupos[] = {
        {"TipoResCli", "BAIRRORESCLI"},        {"TIPOTELCLI", "TELEFONECLI"},       {"TIPOSERVICOCLI", "EMAILCLI"},
        {"TipoServicoCon", "NOMEEMPCON"},      {"TIPODOCUMENTODEV", "NOMEMAEDEV"},  {"EstadoCivilDev", "UFDEV"},
        {"TIPORESIDENCIARESDEV", "CODCIDADEDEV"}, {"TIPOTELRESDEV", "TELEFONERESDEV"}};
    // Null means the field has no special way back. In that case, or with a disabled target, false
    // lets the normal Shift+Tab go on. From TELEFONECLI the target is MESRESCLI.
    QWidget* destino = nullptr;
    for (const auto& [campo, alvo] : campos)
        if (w == Controle(campo)) destino = Controle(alvo);
    // The focus is usually on a button inside the group, not on the group itself, hence the
    // ancestor test.
    for (const auto& [grupo, campo] : grupos)
        if (Controle(grupo)->isAncestorOf(w) || w == Controle(grupo)) destino = Controle(campo);
    if (!destino || !destino->isEnabled()) return false;
    destino->setFocus(Qt::BacktabFocusReason);
    return true;
}

// Opens a list by name; a name that is not a list does nothing. naPrimeira also highlights the
// first entry when none is chosen.
void TFFichaCadastral::AbreLista(const std::string& nome, bool naPrimeira) {
    auto* lista = qobject_cast<QComboBox*>(Controle(nome));
    if (!lista) return;
    // Opened once the focus change that asked for it is over.
    QTimer::singleShot(0, lista, [lista, naPrimeira] {
        if (!lista->hasFocus() || !lista->isEnabled() || !lista->isVisible()) return;
        lista->showPopup();
        // The first entry is pointed at; nothing is chosen until the clerk picks.
        if (naPrimeira && lista->currentIndex() < 0 && lista->count() > 0)
            lista->view()->setCurrentIndex(lista->model()->index(0, lista->modelColumn()));
    });
}

void TFFichaCadastral::Fecha() {
    // As a child of the main window its frame closes, and the frame closes the screen; the
    // screen's own way out asks nothing.
    if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget())) FechaPelaTela(*s);
    else FechaPelaTela(*this);
}

// Places the screen inside the main window; without one it stays where it is.
void TFFichaCadastral::Posiciona() {
    TMenuPrin* m = TMenuPrin::Instancia();
    if (!m) return;
    // As an MDI child it is the surrounding frame that has to move and whose size counts.
    QWidget* alvo = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const QSize cliente = m->MDI->size();
    // The main window's client height counts the tool bar, which the frame of the children does not.
    const auto p = registros::PosicaoFilha(cliente.width(), cliente.height() + m->ToolBar1->height(),
                                           m->ToolBar1->width(), m->ToolBar1->height(), m->Panel1->height(),
                                           alvo->width(), alvo->height());
    // Negative positions become 0, so a window larger than the area keeps its top left corner in
    // view: a left of -30 moves it to 0.
    alvo->move(std::max(0, p.left), std::max(0, p.top));
}

void TFFichaCadastral::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // A show event also comes when the window is restored. With an operation under way the buttons
    // keep that operation's state.
    if (Modo.empty()) PAjustaBotoesNivel();
}

// Drops the record and gives up the shared pointer on closing, without waiting for the destructor,
// so Instancia() does not hand out a closed screen.
void TFFichaCadastral::closeEvent(QCloseEvent* event) {
    registro_ = TLinhaTabela();
    if (Instancia() == this) Instancia() = nullptr;
    QWidget::closeEvent(event);
}

void TFFichaCadastral::Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

// Used to send the clerk back to a refused field. The page is shown first, since a field on a
// hidden page cannot take the focus at once; limpa empties the field before it is focused.
void TFFichaCadastral::Recusa(const std::string& nome, int pagina, bool limpa) {
    MostraPagina(pagina);
    QWidget* w = Controle(nome);
    if (limpa) SetTexto(nome, "");
    if (w) w->setFocus();
}
