// The supplier screen's pages and lookups: the data page, accounts per branch, history and credit,
// contacts and product lines, the postcode and CNPJ lookups, the search grid and the navigation.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/rotinasreceber.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/celulaguardada.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/telefone.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/confpesquisa.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/cpfcnpjservice.h"
#include "backoffice/suppliers/cadforne.h"
#include "backoffice/suppliers/ui/abrecontas.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "backoffice/suppliers/ui/fornecedoresglobais.h"
#include "backoffice/suppliers/ui/importcliente.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// Builds a line edit owned by pai. A limite of 0 leaves Qt's own default length in place, which is
// how Leitura asks for a field with no limit of its own. The name set here is the widget's object
// name, not a caption.
QLineEdit* Edit(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (limite > 0) e->setMaxLength(limite);
    return e;
}

// Read-only, yet still focusable, so its text can be selected and copied. Program code goes on
// writing to it with setText, which the read-only flag does not stop.
QLineEdit* Leitura(const char* nome, QWidget* pai) {
    auto* e = Edit(nome, 0, pai);
    e->setReadOnly(true);
    return e;
}

// Forces the case of typed text. It listens to textEdited, which Qt emits for the user's own edits
// and not for setText, so the setText below does not call the handler again. For the same reason a
// value loaded from the database or a lookup keeps the case it came with.
void Caixa(QLineEdit* e, bool maiusculas) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e, maiusculas](const QString& t) {
        const QString n = maiusculas ? t.toUpper() : t.toLower();
        if (n == t) return;
        // setText sends the cursor to the end, so the position is taken first and put back
        // afterwards; without this, typing in the middle of a word would jump to its end after one
        // letter.
        const int p = e->cursorPosition();
        e->setText(n);
        e->setCursorPosition(p);
    });
}

// Builds a combo with nothing chosen. Qt selects the first item as soon as one is added to an
// empty combo, so the index goes back to -1 after the items are in; done before the loop, it would
// be lost.
QComboBox* Combo(const char* nome, QWidget* pai, std::initializer_list<const char*> itens = {}) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    for (const char* i : itens) c->addItem(ToQString(i));
    c->setCurrentIndex(-1);
    return c;
}

// Builds a grid with no rows and as many columns as there are titles. The fillers below place
// their values by position, so a title added or moved here needs the same change in the list of
// cells that fills the grid. Editing starts switched off.
QTableWidget* Grade(const char* nome, QWidget* pai, std::initializer_list<const char*> titulos) {
    auto* g = new QTableWidget(0, static_cast<int>(titulos.size()), pai);
    g->setObjectName(nome);
    QStringList l;
    for (const char* t : titulos) l << ToQString(t);
    g->setHorizontalHeaderLabels(l);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// Writes one cell, making its item when there is none. An existing item is reused, so its flags,
// colours and extra data outlive the new text, and code that needs them gone must reset them
// itself. The row must already exist. On a grid whose signals are not blocked this also fires
// cellChanged.
void Celula(QTableWidget* g, int l, int c, const std::string& t) {
    auto* it = g->item(l, c);
    if (!it) {
        it = new QTableWidgetItem();
        g->setItem(l, c, it);
    }
    it->setText(ToQString(t));
}

// A cell that never received an item reads as empty text, so callers can test for blank without
// checking for null.
std::string LeCelula(QTableWidget* g, int l, int c) {
    auto* it = g->item(l, c);
    return it ? FromQString(it->text()) : std::string();
}

std::string Valor(double v) { return plat::FormatFloat("#,##0.00", v); }

// How the accounts and contacts grids take typing: the title row and the fixed columns take none,
// each column its own characters and length; Enter in an open cell is the grid's own Enter once
// the typed text is in the cell. The contacts grid draws every other row in the tool-tip colours.
class TEdicaoGrade : public QStyledItemDelegate {
public:
    // The rules of one column, given in the order editable, length, pattern: {true, 7, "[0-9]*"}
    // is a typed column of up to seven digits, and {false} alone is a fixed one. The pattern is
    // kept as a bare pointer and read again whenever an editor opens, so it must be text that
    // lives as long as the grid, such as a literal.
    struct Coluna {
        bool editavel = true;
        int limite = 0;          // 0: any length
        const char* aceita = nullptr;  // the characters a cell takes, as a pattern; null: any
    };
    TEdicaoGrade(QObject* pai, std::vector<Coluna> colunas, std::function<void()> aoEnter, bool listrada)
        : QStyledItemDelegate(pai), colunas_(std::move(colunas)), aoEnter_(std::move(aoEnter)), listrada_(listrada) {}

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Returning no editor is what keeps a cell closed, whatever edit triggers the grid has on.
        // Row 0 holds the titles as ordinary cells, and a column past the end of the rules counts
        // as fixed, so the index into colunas_ stays in range.
        if (i.row() == 0 || i.column() >= static_cast<int>(colunas_.size()) || !colunas_[i.column()].editavel)
            return nullptr;
        QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
        // The length and the pattern apply when the editor is a line edit, which is what Qt gives
        // for text cells. The validator is a child of the editor and goes away with it.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const Coluna& c = colunas_[i.column()];
            if (c.limite > 0) e->setMaxLength(c.limite);
            if (c.aceita) e->setValidator(new QRegularExpressionValidator(QRegularExpression(c.aceita), e));
        }
        return w;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // Row 0, the titles, and the even rows are drawn as usual; rows 1, 3, 5 and so on take the
        // tool-tip colours. A grid built with listrada_ false takes this way for its whole
        // surface.
        if (!listrada_ || i.row() % 2 == 0) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        // Works on a copy because the option comes in const. The background is filled before the
        // base class paints, so that the text and the selection are drawn over it.
        QStyleOptionViewItem op(o);
        initStyleOption(&op, i);
        p->fillRect(op.rect, op.palette.brush(QPalette::ToolTipBase));
        op.palette.setColor(QPalette::Text, op.palette.color(QPalette::ToolTipText));
        op.backgroundBrush = op.palette.brush(QPalette::ToolTipBase);
        QStyledItemDelegate::paint(p, op, i);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        // Both Enter keys count: Key_Return is the main one and Key_Enter the one on the numeric
        // pad.
        const bool enter = event->type() == QEvent::KeyPress &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        auto* e = qobject_cast<QWidget*>(editor);
        if (!enter || !e) return QStyledItemDelegate::eventFilter(editor, event);
        // The cell takes the text and closes; then the grid's own Enter runs, once the editor is gone.
        emit commitData(e);
        // Closing comes after the commit because the editor holds the typed text until then; the
        // other way round, the text could go with the editor. NoHint keeps the view from moving to
        // another cell and opening it, since the grid's own Enter decides where to go.
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
        // The call is queued with the delegate as its context, so it runs from the event loop
        // after this filter has returned, and is dropped if the delegate is destroyed first.
        if (aoEnter_) QMetaObject::invokeMethod(this, aoEnter_, Qt::QueuedConnection);
        // Marks the key as handled. Passed on to the base filter, the same Enter would ask for a
        // second commit and close.
        return true;
    }

private:
    std::vector<Coluna> colunas_;
    std::function<void()> aoEnter_;
    bool listrada_;
};

} // namespace

// ---- Building the pages.

QWidget* TFCdForne::MontaDados() {
    // The page is made without a parent and returned, so the caller has to place it somewhere that
    // takes ownership. The fields built on it have p as parent and are kept in members of the form
    // for the other methods.
    auto* p = new QWidget();
    p->setObjectName("TabDados");
    auto* g = new QGridLayout(p);
    // The grid row being filled. The ++l between the groups of fields starts a new row, so a field
    // can be moved to another line by moving its block, without renumbering the rest.
    int l = 0;
    // A caption with an accelerator takes the field it names as buddy: Alt+letter goes there.
    auto rotulo = [&](const char* texto, int linha, int coluna, QWidget* campo = nullptr) {
        // With "Có&digo" and CodFornec as the field, Alt+D puts the cursor in the code. A caption
        // given without a field has no buddy, so an & in its text would lead nowhere.
        auto* r = new QLabel(ToQString(texto), p);
        if (campo) r->setBuddy(campo);
        g->addWidget(r, linha, coluna);
    };
    CodFornec = Edit("CodFornec", 6, p);
    // Typed codes are digits (a stored code may still begin otherwise).
    CodFornec->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), CodFornec));
    Nome = Edit("Nome", 50, p);
    Desativado = new QCheckBox("Desativado", p);
    Desativado->setObjectName("Desativado");
    Ativo = new QLabel("(Desativado)", p);
    Ativo->setObjectName("Ativo");
    Ativo->setStyleSheet("color: red;");
    rotulo("Có&digo", l, 0, CodFornec);
    g->addWidget(CodFornec, l, 1);
    rotulo("&Nome", l, 2, Nome);
    g->addWidget(Nome, l, 3, 1, 3);
    g->addWidget(Desativado, l, 6);
    g->addWidget(Ativo, l, 7);
    ++l;
    NomeFantasia = Edit("NomeFantasia", 40, p);
    CodTipoPes = Edit("CodTipoPes", 1, p);
    // The order matters: LigaSinais takes index 0 as "F" and index 1 as "J", both when the person
    // type is typed and when it is picked.
    MostraTipoPes = Combo("MostraTipoPes", p, {"Física", "Jurídica"});
    rotulo("Nome &Fantasia", l, 0, NomeFantasia);
    g->addWidget(NomeFantasia, l, 1, 1, 3);
    rotulo("Tp Pessoa", l, 4);
    g->addWidget(CodTipoPes, l, 5);
    g->addWidget(MostraTipoPes, l, 6);
    ++l;
    CGCCPF = new plat::qt::MaskedEdit("", p);
    CGCCPF->setObjectName("CGCCPF");
    CGCCPF->setMaxLength(18);  // before the person type gives it a mask: a CNPJ with its marks
    btnConsultaCNPJ = BotaoRegistro("btnConsultaCNPJ", "...", p);
    btnConsultaCNPJ->setToolTip(ToQString("Procurar dados de CNPJ na Receita Federal"));
    TipoFornec = Edit("TipoFornec", 1, p);
    TipoFornec->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), TipoFornec));
    // The digit at the start of an entry is its code. Picking "3 - MPR" writes "3" into
    // TipoFornec, because LigaSinais takes the first character of the text; a new entry therefore
    // needs a single digit in front, which is also what the one-character field can hold.
    MostraTipoFornec = Combo("MostraTipoFornec", p,
                             {"1 - ME", "2 - EPP", "3 - MPR", "4 - PRPP", "5 - PR", "6 - OUTROS", "7 - LTDA"});
    rotulo("CNPJ/CPF", l, 0);
    g->addWidget(CGCCPF, l, 1);
    g->addWidget(btnConsultaCNPJ, l, 2);
    rotulo("Nat. Jurídica", l, 3);
    g->addWidget(TipoFornec, l, 4);
    g->addWidget(MostraTipoFornec, l, 5);
    cmbIdentificacao = Combo("cmbIdentificacao", p, {"Comum", "Seguradora"});
    g->addWidget(cmbIdentificacao, l, 6);
    ++l;
    CodTipo = Edit("CodTipo", 3, p);
    // Starts empty. The handlers in LigaSinais expect the code of an entry as its item data, since
    // they write that data into CodTipo and look the typed code up by it; whoever fills the list
    // must store it there. The combos for the city, the accounting account and the cash account
    // follow the same rule.
    MostraTipoFor = Combo("MostraTipoFor", p);
    BtIncluiTipo = BotaoRegistro("BtIncluiTipo", "+", p);
    BtIncluiTipo->setToolTip(ToQString("Inclui Tipo de Fornecedor"));
    Contato = Edit("Contato", 20, p);
    rotulo("Tipo", l, 0);
    g->addWidget(CodTipo, l, 1);
    g->addWidget(MostraTipoFor, l, 2, 1, 2);
    g->addWidget(BtIncluiTipo, l, 4);
    rotulo("Contato", l, 5);
    g->addWidget(Contato, l, 6, 1, 2);
    ++l;
    Endereco = Edit("Endereco", 50, p);
    Numero = Edit("Numero", 10, p);
    Complemento = Edit("Complemento", 60, p);
    rotulo("Endereço", l, 0);
    g->addWidget(Endereco, l, 1, 1, 3);
    rotulo("Nº", l, 4);
    g->addWidget(Numero, l, 5);
    rotulo("Compl.", l, 6);
    g->addWidget(Complemento, l, 7);
    ++l;
    Bairro = Edit("Bairro", 30, p);
    Estado = Edit("Estado", 2, p);
    CodCidade = Edit("CodCidade", 5, p);
    MostraCidade = Combo("MostraCidade", p);
    BtIncluiCidade = BotaoRegistro("BtIncluiCidade", "+", p);
    BtIncluiCidade->setToolTip(ToQString("Inclui cidade"));
    rotulo("Bairro", l, 0);
    g->addWidget(Bairro, l, 1);
    rotulo("Estado", l, 2);
    g->addWidget(Estado, l, 3);
    rotulo("Cidade", l, 4);
    g->addWidget(CodCidade, l, 5);
    g->addWidget(MostraCidade, l, 6);
    g->addWidget(BtIncluiCidade, l, 7);
    ++l;
    Cep = new plat::qt::MaskedEdit(plat::qt::kMascaraCep, p);
    Cep->setObjectName("Cep");
    btnAtualizaEndereco = BotaoRegistro("btnAtualizaEndereco", "...", p);
    btnAtualizaEndereco->setToolTip(ToQString("Clique aqui p/ atualizar o endereço de acordo com o Cep digitado."));
    Fone = Edit("Fone", 14, p);
    Fax = Edit("Fax", 14, p);
    Celular = Edit("Celular", 14, p);
    // A mobile of nine digits written with its marks is longer than the form's 14 characters.
    for (QLineEdit* e : {Fone, Fax, Celular}) plat::qt::CampoTelefone(e, 20);
    rotulo("Cep", l, 0);
    g->addWidget(Cep, l, 1);
    g->addWidget(btnAtualizaEndereco, l, 2);
    rotulo("Fone", l, 3);
    g->addWidget(Fone, l, 4);
    rotulo("Fax", l, 5);
    g->addWidget(Fax, l, 6);
    rotulo("Celular", l, 7);
    g->addWidget(Celular, l, 8);
    ++l;
    InscEst = Edit("InscEst", 15, p);
    InscMun = Edit("InscMun", 15, p);
    HomePage = Edit("HomePage", 30, p);
    EMail = Edit("EMail", 100, p);
    rotulo("Insc. Est.", l, 0);
    g->addWidget(InscEst, l, 1);
    rotulo("Insc. Mun.", l, 2);
    g->addWidget(InscMun, l, 3);
    rotulo("Home Page", l, 4);
    g->addWidget(HomePage, l, 5);
    rotulo("E-Mail", l, 6);
    g->addWidget(EMail, l, 7, 1, 2);
    ++l;
    CodCliente = Edit("CodCliente", 8, p);
    CodCliente->setToolTip(ToQString("Caso o fornecedor também seja cliente, este campo deverá apontar para o registro "
                                     "correspondente na tabela de clientes."));
    // Read-only, and emptied by LigaSinais when CodCliente becomes empty, so a client's name does
    // not stay beside a blank code.
    MostraCliente = Leitura("MostraCliente", p);
    BtIncluiCliente = BotaoRegistro("BtIncluiCliente", "+", p);
    BtIncluiCliente->setToolTip(ToQString("Inclui Clientes"));
    rotulo("Cliente", l, 0);
    g->addWidget(CodCliente, l, 1);
    g->addWidget(MostraCliente, l, 2, 1, 3);
    g->addWidget(BtIncluiCliente, l, 5);
    ++l;
    ContaRedu = Edit("ContaRedu", 7, p);
    MostraCtCtBred = Combo("MostraCtCtBred", p);
    BtIncluiConta = BotaoRegistro("BtIncluiConta", "+", p);
    BtIncluiConta->setToolTip(ToQString("Inclui Conta Contábil"));
    ContaCx = new plat::qt::MaskedEdit("99.99.999;0;_", p);
    ContaCx->setObjectName("ContaCx");
    MostraCx = Combo("MostraCx", p);
    BtIncluiContaCx = BotaoRegistro("BtIncluiContaCx", "+", p);
    BtIncluiContaCx->setToolTip(ToQString("Inclui Conta Caixa"));
    // F2 in the type, city and accounting-account codes opens their registries.
    for (QPushButton* b : {BtIncluiTipo, BtIncluiCidade, BtIncluiConta}) plat::qt::BotaoAoLadoPelaTela(b, "F2");
    plat::qt::BotaoAoLado(btnConsultaCNPJ, QKeySequence(Qt::ALT | Qt::Key_J));
    plat::qt::BotaoAoLado(btnAtualizaEndereco, QKeySequence(Qt::ALT | Qt::Key_Y));
    plat::qt::BotaoAoLado(BtIncluiCliente, QKeySequence(Qt::ALT | Qt::Key_K));
    plat::qt::BotaoAoLado(BtIncluiContaCx, QKeySequence(Qt::ALT | Qt::Key_X));
    rotulo("C. Contábil", l, 0);
    g->addWidget(ContaRedu, l, 1);
    g->addWidget(MostraCtCtBred, l, 2, 1, 2);
    g->addWidget(BtIncluiConta, l, 4);
    rotulo("C. Caixa", l, 5);
    g->addWidget(ContaCx, l, 6);
    g->addWidget(MostraCx, l, 7);
    g->addWidget(BtIncluiContaCx, l, 8);
    ++l;
    lblComissao = new QLabel(ToQString("Comissão %"), p);
    ComissaoPerc = Edit("ComissaoPerc", 10, p);
    // The two free fields get labels with no text here, so their captions have to be set before
    // the page makes sense to the user.
    lblCampoLivre1 = new QLabel(p);
    lblCampoLivre1->setObjectName("lblCampoLivre1");
    CampoLivre1 = Edit("CampoLivre1", 20, p);
    lblCampoLivre2 = new QLabel(p);
    lblCampoLivre2->setObjectName("lblCampoLivre2");
    CampoLivre2 = Edit("CampoLivre2", 30, p);
    g->addWidget(lblComissao, l, 0);
    g->addWidget(ComissaoPerc, l, 1);
    g->addWidget(lblCampoLivre1, l, 2);
    g->addWidget(CampoLivre1, l, 3);
    g->addWidget(lblCampoLivre2, l, 4);
    g->addWidget(CampoLivre2, l, 5);
    ++l;
    Observacao = new QPlainTextEdit(p);
    Observacao->setObjectName("Observacao");
    Observacao->setToolTip(ToQString("Para sair do Memo aperte TAB."));
    // Without this, Tab would be typed into the notes as a character and the keyboard would have
    // no plain way out of the field, contrary to what the tool tip promises.
    Observacao->setTabChangesFocus(true);
    DicaMemo = new QLabel(ToQString("Para sair\r\nTecle <TAB>."), p);
    DicaMemo->hide();
    rotulo("Observação", l, 0);
    g->addWidget(Observacao, l, 1, 1, 5);
    g->addWidget(DicaMemo, l, 6);
    ++l;
    auto* trib = new QGroupBox(ToQString("Configurações Tributárias"), p);
    auto* tl = new QHBoxLayout(trib);
    cmbCtbr = Combo("cmbCtbr", trib);
    // The position counts: LigaSinais leaves cmbDetalhe enabled for index 2, the normal regime,
    // and clears and disables it for the other two. An entry put in before it would shift that
    // rule to the wrong regime.
    cmbRegime = Combo("cmbRegime", trib,
                      {"SIMPLES NACIONAL", "SIMPLES NACIONAL COM EXCESSO SUBLIMITE DE RECEITA BRUTA", "REGIME NORMAL"});
    cmbDetalhe = Combo("cmbDetalhe", trib, {"", "LUCRO REAL", "LUCRO PRESUMIDO"});
    tl->addWidget(cmbCtbr);
    tl->addWidget(cmbRegime);
    tl->addWidget(cmbDetalhe);
    g->addWidget(trib, l, 0, 1, 9);
    ++l;
    // "Lista de Contas p/ Filiais".
    btListarContas = BotaoRegistro("btListarContas", "F12 - Incluir Conta nas Filiais", p);
    btListarContas->setToolTip(ToQString("Abre a Lista p/ criar a conta contabil do Cliente p/ cada empresa."));
    // Stays hidden until PMostraContasFiliais finds accounts per branch switched on in the
    // parameters.
    btListarContas->hide();
    g->addWidget(btListarContas, l, 0, 1, 3);
    ++l;
    GrupoContas = new QGroupBox(ToQString("Lista de Contas p/ Filiais"), p);
    GrupoContas->setObjectName("GrupoContas");
    auto* gl = new QGridLayout(GrupoContas);
    GridContas = Grade("GridContas", GrupoContas, {"Filial", "Conta", "Descrição"});
    // The grid's titles are ordinary cells in row 0, written when the list is filled, so the real
    // header is hidden. This is why the loops over this grid start at row 1 and the cell editor
    // refuses row 0.
    GridContas->horizontalHeader()->hide();
    GridContas->setColumnWidth(0, 100);
    GridContas->setColumnWidth(1, 70);
    GridContas->horizontalHeader()->setStretchLastSection(true);
    // The account code: digits only, seven at most; the branch and the description are not typed.
    GridContas->setItemDelegate(new TEdicaoGrade(GridContas, {{false}, {true, 7, "[0-9]*"}, {false}},
                                                 [this] { PEnterContas(); }, false));
    // A list to pick an account from, kept hidden. Its items carry the account code in
    // Qt::UserRole and the description in Qt::UserRole + 1, which is where LigaSinais reads them
    // when one is chosen.
    ListaContas = new QListWidget(GrupoContas);
    ListaContas->setObjectName("ListaContas");
    ListaContas->hide();
    btLimparContas = BotaoRegistro("btLimparContas", "Limpar Lista", GrupoContas);
    btFecharContas = BotaoRegistro("btFecharContas", "Fechar Lista de Contas", GrupoContas);
    gl->addWidget(GridContas, 0, 0, 1, 2);
    gl->addWidget(ListaContas, 1, 0, 1, 2);
    gl->addWidget(btLimparContas, 2, 0);
    gl->addWidget(btFecharContas, 2, 1);
    GrupoContas->setFixedHeight(148);
    GrupoContas->hide();
    g->addWidget(GrupoContas, l, 0, 1, 9);
    // CampoLivre2 is in neither list, so it keeps the case it is typed in, as do the phone fields,
    // the notes and the masked fields.
    for (QLineEdit* e : {CodFornec, Nome, NomeFantasia, CodTipoPes, CodTipo, Contato, Endereco, Numero, Complemento,
                         Bairro, Estado, CodCidade, InscEst, InscMun, CodCliente, ContaRedu, CampoLivre1})
        Caixa(e, true);
    // Web and e-mail addresses go to lower case as they are typed.
    for (QLineEdit* e : {HomePage, EMail}) Caixa(e, false);
    return p;
}

QWidget* TFCdForne::MontaHistorico() {
    auto* p = new QWidget();
    p->setObjectName("TabHistorico");
    auto* lay = new QVBoxLayout(p);
    PageHistorico = new QTabWidget(p);
    PageHistorico->setObjectName("PageHistorico");
    lay->addWidget(PageHistorico);
    auto* resumo = new QWidget();
    auto* rl = new QHBoxLayout(resumo);
    // Builds one group box of read-only fields. Each entry pairs a caption with the address of a
    // form member, and the new field is stored through that address, so a single table describes
    // both the layout and the members it fills.
    auto painel = [&](const char* titulo, std::initializer_list<std::pair<const char*, QLineEdit**>> campos) {
        auto* caixa = new QGroupBox(ToQString(titulo), resumo);
        auto* g = new QGridLayout(caixa);
        int l = 0;
        for (const auto& [rot, campo] : campos) {
            g->addWidget(new QLabel(ToQString(rot), caixa), l, 0);
            *campo = Leitura(rot, caixa);
            g->addWidget(*campo, l++, 1);
        }
        rl->addWidget(caixa);
        return caixa;
    };
    PainelOCs = painel("Ordens de Compra",
                       {{"Primeira OC", &PrimeiraOCData}, {"OC", &PrimeiraOCNumero}, {"Valor", &PrimeiraOCValor},
                        {"Última OC", &UltimaOCData}, {"OC ", &UltimaOCNumero}, {"Valor ", &UltimaOCValor},
                        {"Maior OC", &MaiorOCData}, {" OC", &MaiorOCNumero}, {" Valor", &MaiorOCValor},
                        {"Total OCs", &TotalOCs}, {"Nº de OCs", &NumOCs}, {"Média das OCs", &MediaOCs}});
    painel("Notas Fiscais", {{"Primeira NF", &PrimeiraNFData}, {"Nota", &PrimeiraNFNumero}, {"Valor", &PrimeiraNFValor},
                             {"Última NF", &UltimaNFData}, {"Nota ", &UltimaNFNumero}, {"Valor ", &UltimaNFValor},
                             {"Maior NF", &MaiorNFData}, {" Nota", &MaiorNFNumero}, {" Valor", &MaiorNFValor},
                             {"Total NFs", &TotalNFs}, {"Nº de NFs", &NumNFs}, {"Média das Notas", &MediaNFs}});
    PageHistorico->addTab(resumo, ToQString("Histórico"));
    // PMostraHistorico fills these thirteen columns by position.
    GridDocuPags = Grade("GridDocuPags", p,
                         {"Filial", "Tipo Doc.", "Desc. Tipo", "Cód. Docto.", "Emissão", "Vencimento", "Valor",
                          "Desconto", "Pago", "Multa", "Restante", "Situação", "Histórico"});
    PageHistorico->addTab(GridDocuPags, "Docs. Em Aberto");
    GridMoviPags = Grade("GridMoviPags", p,
                         {"Filial", "Tipo Doc.", "Desc. Tipo", "Cód. Docto", "Nº Ordem", "Tipo Mov.", "Data Mov.",
                          "Vencimento", "Desconto", "Valor", "Juros/Multa", "Observação"});
    PageHistorico->addTab(GridMoviPags, ToQString("Movimentação"));
    PageOCs = new QWidget();
    {
        auto* l = new QVBoxLayout(PageOCs);
        PageOCsItens = new QTabWidget(PageOCs);
        // Column 0, the order number, is more than display: PMostraItensOC reads it back from the
        // cell to fetch the items of the order.
        GridOCs = Grade("GridOCs", PageOCs,
                        {"Número OC", "Cód. Cprd.", "Comprador", "Dt. Emissão", "Cód. Prazo", "Prazo", "Fechado",
                         "Autoriz.", "Valor"});
        GridOCItens = Grade("GridOCItens", PageOCs,
                            {"Filial", "Código", "Descrição", "Grade", "Entrega", "Quantidade", "Preço", "Desconto",
                             "Qt. Entregue", "Aliq. IPI", "Aliq. ICM"});
        PageOCsItens->addTab(GridOCs, "OCs");
        PageOCsItens->addTab(GridOCItens, "Itens");
        l->addWidget(PageOCsItens);
    }
    PageHistorico->addTab(PageOCs, "Ordens de Compra");
    auto* nfs = new QWidget();
    {
        auto* l = new QVBoxLayout(nfs);
        PageNFsItens = new QTabWidget(nfs);
        // PMostraItensNF reads the branch back from column 0 and the stored invoice number from
        // the extra data on column 1, so moving either of these columns means changing that method
        // too.
        GridNFs = Grade("GridNFs", nfs,
                        {"Filial", "Nº NF", "Emissão", "Entrada", "Cód. Opr.", "Operação", "Nº OC", "CFOP", "Total NF",
                         "Desc %", "Total IPI", "Encargos", "Total ICM", "ICM Subst.", "Cód. Prz.", "Prazo"});
        GridNFEntrI = Grade("GridNFEntrI", nfs,
                            {"Código", "Grade", "Descrição", "CFOP", "Quantidade", "PrecoNF", "Desc. Vlr", "Aliq. IPI",
                             "Aliq. ICM", "Base ICM"});
        PageNFsItens->addTab(GridNFs, "NFs");
        PageNFsItens->addTab(GridNFEntrI, "Itens");
        l->addWidget(PageNFsItens);
    }
    PageHistorico->addTab(nfs, "NFs de Entrada");
    auto* credito = new QWidget();
    auto* cl = new QVBoxLayout(credito);
    GridCredito = Grade("GridCredito", credito,
                        {"Filial", "Data", "Tipo", "Documento", "T.R.", "Tp. Doc. Baixa", "Doc. Baixa", "Gerado",
                         "Aproveitado"});
    GridCredito->setToolTip(ToQString("Os créditos de cor verde são da filial ativa no momento"));
    cl->addWidget(GridCredito);
    auto* rodape = new QHBoxLayout();
    cbFilialCredito = Combo("cbFilialCredito", credito);
    TotalGerado = Leitura("TotalGerado", credito);
    TotalAproveitado = Leitura("TotalAproveitado", credito);
    Disponivel = Leitura("Disponivel", credito);
    rodape->addWidget(new QLabel("Totalizar por Filial", credito));
    rodape->addWidget(cbFilialCredito);
    for (auto [r, e] : {std::pair<const char*, QLineEdit*>{"Total Gerado", TotalGerado},
                        {"Total Aproveitado", TotalAproveitado}, {"Disponível", Disponivel}}) {
        rodape->addWidget(new QLabel(ToQString(r), credito));
        rodape->addWidget(e);
    }
    cl->addLayout(rodape);
    // LigaSinais recognises this page by its caption, so the text here and the one compared there
    // must stay the same; otherwise the credits would not load when the page opens.
    PageHistorico->addTab(credito, ToQString("Crédito"));
    return p;
}

QWidget* TFCdForne::MontaContatos() {
    auto* p = new QWidget();
    p->setObjectName("TabContatos");
    auto* lay = new QVBoxLayout(p);
    GridContatos = Grade("GridContatos", p, {"Nome Contato", "Telefone", "E-mail", "Departamento", "Fax"});
    // As in the accounts grid, the titles are cells of row 0 and the header is hidden.
    // ResetaContatos writes them.
    GridContatos->horizontalHeader()->hide();
    // The fax column takes the width of the phone column, as both hold the same kind of number.
    GridContatos->setColumnWidth(4, GridContatos->columnWidth(1));
    // Names of 30 characters at most; phones and faxes as digits with their usual separators.
    const char* fone = "[0-9. ()\\-]*";
    // The columns in order are name, phone, e-mail, department and fax. The name stops at 30
    // characters, the same cut PCarregaContatos makes on stored names. The grid owns the delegate
    // as its parent, since setItemDelegate does not take ownership.
    GridContatos->setItemDelegate(new TEdicaoGrade(
        GridContatos, {{true, 30, nullptr}, {true, 0, fone}, {true, 0, nullptr}, {true, 0, nullptr}, {true, 0, fone}},
        [this] { PEnterContatos(); }, true));
    lay->addWidget(GridContatos);
    // Gives the grid its title row and one blank line at once, so that it already has its usual
    // shape before a supplier is loaded.
    ResetaContatos();
    return p;
}

QWidget* TFCdForne::MontaLinhas() {
    auto* p = new QWidget();
    p->setObjectName("TabLinhas");
    auto* lay = new QVBoxLayout(p);
    // PCarregaLinhas fills this list with the product lines, and PMostraLinhas then ticks those of
    // the supplier. The second one walks the items that are there, so the list has to be filled
    // first.
    clbLinhas = new QListWidget(p);
    clbLinhas->setObjectName("clbLinhas");
    lay->addWidget(clbLinhas);
    return p;
}

void TFCdForne::MontaPesquisa() {
    // The search strip and its grid go straight into the body of the form and not into a page of
    // the tabs. MostraPesquisa shows and hides them together.
    auto* faixa = new QHBoxLayout();
    cbTipoPesq = Combo("cbTipoPesq", this, {"Nome Fornec.", "Nome Fantasia"});
    chkContendo = new QCheckBox("Contendo", this);
    chkContendo->setObjectName("chkContendo");
    LbNomeFornec = new QLabel("Nome Fornec", this);
    // 49 characters leave room for the "%" that BtLocalizarClick adds, which makes 50, the length
    // of the name field.
    EdtPesquisa = Edit("EdtPesquisa", 49, this);
    Caixa(EdtPesquisa, true);
    BtLocalizar = BotaoRegistro("BtLocalizar", "Localizar", this);
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipoPesq, chkContendo, LbNomeFornec, EdtPesquisa, BtLocalizar})
        faixa->addWidget(w);
    corpo_->addLayout(faixa);
    GridFornecedor = new QTableView(this);
    GridFornecedor->setObjectName("GridFornecedor");
    GridFornecedor->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFornecedor->setSelectionMode(QAbstractItemView::SingleSelection);
    GridFornecedor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy a right click lists the grid's own actions, so adding an action to the grid
    // is enough to get the menu.
    GridFornecedor->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* configurar = new QAction("Configurar Pesquisa", GridFornecedor);
    GridFornecedor->addAction(configurar);
    connect(configurar, &QAction::triggered, this, [this] { PesquisaClick(); });
    corpo_->addWidget(GridFornecedor, 1);
}

void TFCdForne::LigaSinais() {
    // Needs the buttons, the pages and the search strip already built, as it connects to their
    // widgets and uses PanFornec directly. Three kinds of signal are told apart on purpose:
    // textEdited and activated answer to the user, while textChanged also answers to values set by
    // the program. Keeping them apart stops a code and its combo from setting each other in a
    // loop.
    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    // The list, the selection and the labels share one method; the number tells it which button
    // was pressed.
    connect(BtLista, &QPushButton::clicked, this, [this] { BtListagemClick(0); });
    connect(BtSelecao, &QPushButton::clicked, this, [this] { BtListagemClick(1); });
    connect(BtEtiquetas, &QPushButton::clicked, this, [this] { BtListagemClick(2); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(BtAnterior, &QPushButton::clicked, this, [this] { BtAnteriorClick(); });
    connect(BtProximo, &QPushButton::clicked, this, [this] { BtProximoClick(); });
    connect(btnVideoTrei, &QPushButton::clicked, this, [this] { btnVideoTreiClick(); });
    connect(BtLocalizar, &QPushButton::clicked, this, [this] { BtLocalizarClick(); });
    connect(GridFornecedor, &QTableView::doubleClicked, this, [this] { PSelecionaPesquisa(); });
    // The look-up by the button goes on from the postcode, never back to the number typed before.
    connect(btnAtualizaEndereco, &QPushButton::clicked, this, [this] {
        PAtualizaEndereco();
        plat::qt::FocaDepois(Cep);
    });
    connect(btnConsultaCNPJ, &QPushButton::clicked, this, [this] { PConsultaCNPJ(); });
    connect(btListarContas, &QPushButton::clicked, this, [this] { btListarContasClick(); });
    connect(btLimparContas, &QPushButton::clicked, this, [this] { btLimparContasClick(); });
    connect(btFecharContas, &QPushButton::clicked, this, [this] { btFecharContasClick(); });
    connect(BtImportar, &QPushButton::clicked, this, [this] {
        plat::ScopedWaitCursor espera;
        // The new object is not stored here: the next line relies on the constructor having put it
        // in FImportCliente. Once made, the same window is used again.
        if (!FImportCliente) new TFImportCliente(nullptr, &con_);
        FImportCliente->exec();
    });
    connect(BtIncluiTipo, &QPushButton::clicked, this, [this] {
        // The registry is opened through a registered function. It is tested before the call, so
        // the button does nothing when none is registered. The client, account and cash account
        // buttons work the same way.
        if (AbreTiposFornecedor()) AbreTiposFornecedor()();
    });
    connect(BtIncluiCidade, &QPushButton::clicked, this, [this] {
        TRegistrosCliente::Abre("TCadCid", "Cadastro de Cidades");
    });
    connect(BtIncluiCliente, &QPushButton::clicked, this, [] {
        plat::ScopedWaitCursor espera;
        if (AbreCadastroClientes()) AbreCadastroClientes()();
    });
    connect(BtIncluiConta, &QPushButton::clicked, this, [this] {
        if (abrecontas::ContasContabeis()) abrecontas::ContasContabeis()();
    });
    connect(BtIncluiContaCx, &QPushButton::clicked, this, [this] {
        if (abrecontas::ContasCaixa()) abrecontas::ContasCaixa()();
    });
    connect(Nome, &QLineEdit::textChanged, this, [this] { MostraEstado(); });
    // Any change to the state registration, typed or loaded, clears the mark that a warning was
    // already given, so a new value can be warned about again.
    connect(InscEst, &QLineEdit::textChanged, this, [this] { ieBrancaAvisada_ = false; });
    connect(CodCliente, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) MostraCliente->clear();
    });
    connect(CodTipoPes, &QLineEdit::textChanged, this, [this](const QString& t) {
        const std::string tipo = FromQString(t);
        // This is textChanged, so it follows a loaded record as well as typing. Anything other
        // than "F" or "J", blank included, leaves the combo with nothing chosen.
        MostraTipoPes->setCurrentIndex(tipo == "F" ? 0 : (tipo == "J" ? 1 : -1));
        // The lookup is offered for a legal person while a record is being included or altered.
        // This is worked out when the person type changes, so a change of modo_ alone does not
        // refresh the button.
        btnConsultaCNPJ->setEnabled(tipo == "J" && (modo_ == "I" || modo_ == "A"));
    });
    connect(MostraTipoPes, &QComboBox::activated, this, [this](int i) {
        SetTexto(CodTipoPes, i == 0 ? "F" : "J");
        // Typing the type and picking it arrive by different signals, and a pick has to set the
        // tax number's mask here, since the handler above for CodTipoPes does not touch it.
        MascaraCgcCpf(i == 0 ? "F" : "J", true);
    });
    connect(MostraTipoFornec, &QComboBox::activated, this, [this](int i) {
        SetTexto(TipoFornec, FromQString(MostraTipoFornec->itemText(i)).substr(0, 1));
    });
    connect(MostraTipoFor, &QComboBox::activated, this, [this](int i) {
        SetTexto(CodTipo, FromQString(MostraTipoFor->itemData(i).toString()));
    });
    connect(CodTipo, &QLineEdit::textEdited, this, [this](const QString& t) {
        // findData gives -1 for a code that is not in the list, and that clears the combo, so an
        // unknown code does not sit beside the description of the previous one.
        MostraTipoFor->setCurrentIndex(MostraTipoFor->findData(t));
    });
    connect(MostraCidade, &QComboBox::activated, this, [this](int i) {
        SetTexto(CodCidade, FromQString(MostraCidade->itemData(i).toString()));
    });
    connect(CodCidade, &QLineEdit::textEdited, this, [this](const QString& t) { PosicionaCidade(FromQString(t)); });
    connect(Estado, &QLineEdit::textEdited, this, [this](const QString& t) {
        // A state has two letters, so the city list is loaded once the second is in and is left as
        // it was while the field holds less.
        if (t.size() == 2) CarregaCidades(FromQString(t));
    });
    connect(MostraCtCtBred, &QComboBox::activated, this, [this](int i) {
        SetTexto(ContaRedu, FromQString(MostraCtCtBred->itemData(i).toString()));
    });
    connect(ContaRedu, &QLineEdit::textEdited, this, [this](const QString& t) {
        MostraCtCtBred->setCurrentIndex(MostraCtCtBred->findData(t));
    });
    connect(MostraCx, &QComboBox::activated, this, [this](int i) {
        ContaCx->SetValue(FromQString(MostraCx->itemData(i).toString()));
    });
    connect(cmbRegime, &QComboBox::activated, this, [this](int i) {
        // The detail belongs to the normal regime; picking another one clears it, so that no
        // earlier choice stays behind in a disabled field. As activated answers to the user alone,
        // code that sets the regime has to look after the detail itself.
        if (i != 2) cmbDetalhe->setCurrentIndex(-1);
        cmbDetalhe->setEnabled(i == 2);
    });
    // Without a supplier code there is no history to show: its tab is drawn disabled and every page
    // key passes it by (entered all the same, it would send the clerk back to "Dados").
    connect(CodFornec, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Index 1 is the place of the history page among the tabs, and the page-change handler
        // below counts on the same number.
        PanFornec->setTabEnabled(1, !t.trimmed().isEmpty());
    });
    // The signal above speaks up on later changes, so the tab's state for the code already in the
    // field is set once here.
    PanFornec->setTabEnabled(1, !Texto(CodFornec).empty());
    connect(PanFornec, &QTabWidget::currentChanged, this, [this](int i) {
        // The contacts open on their first line, under the titles, where the typing goes.
        if (PanFornec->widget(i)->isAncestorOf(GridContatos) && GridContatos->currentRow() < 1 &&
            GridContatos->rowCount() > 1)
            GridContatos->setCurrentCell(1, 0);
        // The history is read again whenever its tab is entered, so it follows the code now on
        // screen. When there is no code, going back to tab 0 calls this handler once more with 0,
        // and that call stops here.
        if (i != 1) return;
        if (plat::Trim(Texto(CodFornec)).empty()) PanFornec->setCurrentIndex(0);
        else PMostraHistorico();
    });
    connect(PageHistorico, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageHistorico->tabText(i) != ToQString("Crédito")) return;
        // Setting the index from code does not emit activated, so the load has to be called on the
        // next line. The page thus opens on the first entry, whichever branch was chosen before.
        if (cbFilialCredito->count() > 0) cbFilialCredito->setCurrentIndex(0);
        PCarregaCreditos();
    });
    connect(cbFilialCredito, &QComboBox::activated, this, [this] { PCarregaCreditos(); });
    connect(PageOCsItens, &QTabWidget::currentChanged, this, [this](int i) {
        // Tab 1 is the items page. The items are fetched when it is shown, for the order selected
        // at that moment, and not with the list of orders.
        if (i == 1) PMostraItensOC();
    });
    connect(PageNFsItens, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1) PMostraItensNF();
    });
    // Tidies a contact as it is typed: e-mails in lower case, the other columns in upper case, and
    // a fresh blank line once the last one gets a name. Filling the grid from the program blocks
    // these signals, so loaded contacts pass by unchanged.
    connect(GridContatos, &QTableWidget::cellChanged, this, [this](int l, int c) {
        auto* it = GridContatos->item(l, c);
        if (!it) return;
        const QString t = c == 2 ? it->text().toLower() : it->text().toUpper();
        // setText fires this same handler again, but the text then equals its converted form, so
        // it goes no deeper. With "ana" typed in row 1 of a two-row grid, the inner call sees
        // "ANA" and adds row 2; back in the outer call row 1 is no longer the last, so one line is
        // added and not two.
        if (t != it->text()) it->setText(t);
        if (l == GridContatos->rowCount() - 1 && c == 0 && !it->text().trimmed().isEmpty()) AjustaLinhasContatos();
    });
    connect(GridContas, &QTableWidget::cellChanged, this, [this](int l, int c) {
        // When an account is blanked its description goes too. The title row, the other columns
        // and an account that still has text are left alone.
        if (l < 1 || c != 1 || !plat::Trim(LeCelula(GridContas, l, 1)).empty()) return;
        if (auto* it = GridContas->item(l, 2); it && !it->text().isEmpty()) it->setText(QString());
    });
    connect(ListaContas, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Row 0 holds the titles, and the current row is -1 when there is none, so the chosen
        // account goes into row 1 at the lowest.
        const int l = std::max(1, GridContas->currentRow());
        Celula(GridContas, l, 1, FromQString(item->data(Qt::UserRole).toString()));
        // Written after the account: the handler above wipes the description while the account
        // cell is blank, and by now the cell is filled.
        Celula(GridContas, l, 2, FromQString(item->data(Qt::UserRole + 1).toString()));
        ListaContas->hide();
        GridContas->setFocus();
    });
}

// ---- Accounts per branch.

void TFCdForne::PMostraContasFiliais() {
    // Loads the accounts per branch for the supplier on screen. The button's enabled state set
    // below is also what FValidaContasFiliais looks at to know whether this feature is on.
    const bool porFilial = cadforne::Parametro(con_, "PARACTB", "CONTASPORFILIAL") == "S";
    btListarContas->setVisible(porFilial);
    btListarContas->setEnabled(porFilial);
    const auto filiais = cadforne::Filiais(con_);
    // One row for each branch plus the title row: three branches give four rows, with the branch
    // at position i in row i + 1.
    GridContas->setRowCount(static_cast<int>(filiais.size()) + 1);
    Celula(GridContas, 0, 0, "Filial");
    Celula(GridContas, 0, 1, "Conta");
    Celula(GridContas, 0, 2, "Descrição");
    for (std::size_t i = 0; i < filiais.size(); ++i) {
        Celula(GridContas, static_cast<int>(i) + 1, 0, filiais[i].second);
        Celula(GridContas, static_cast<int>(i) + 1, 1, "");
        Celula(GridContas, static_cast<int>(i) + 1, 2, "");
        // Cells are reused from one supplier to the next, so the mark of a stored account would
        // stay on them unless removed. It comes after the account cell is written because that is
        // what makes sure the item exists.
        plat::qt::DesmarcaGuardada(GridContas->item(static_cast<int>(i) + 1, 1));
    }
    // Branches are compared by their first two characters throughout, as column 0 holds a text
    // that begins with the branch code.
    const std::string logada = plat::LeftStr(plat::Trim(CodEmpresaLogada), 2);
    // Puts an account on the row of its branch. An account whose description cannot be found shows
    // 25 question marks in its place, so the clerk sees that the code is there but unknown. A
    // branch that is not in the grid is passed over without notice.
    auto poeConta = [&](const std::string& filial, const std::string& conta) {
        for (int l = 1; l < GridContas->rowCount(); ++l)
            if (plat::LeftStr(LeCelula(GridContas, l, 0), 2) == plat::LeftStr(filial, 2)) {
                std::string descricao;
                Celula(GridContas, l, 1, conta);
                Celula(GridContas, l, 2,
                       cadforne::DescricaoConta(con_, conta, descricao) ? descricao : std::string(25, '?'));
            }
    };
    const std::string codigo = plat::Trim(Texto(CodFornec));
    // With no stored supplier to read from, the one account known is the one on the data page, and
    // it goes to the logged-in branch. Returning here also leaves the cells unmarked, as nothing
    // in them has been stored.
    if (modo_ == "I" || codigo.empty()) {
        if (!plat::Trim(Texto(ContaRedu)).empty()) poeConta(logada, plat::Trim(Texto(ContaRedu)));
        return;
    }
    for (const auto& c : cadforne::LeContasFiliais(con_, codigo)) {
        // The account of the logged-in branch is the one shown on the data page. The combo has to
        // be set here as well, because it follows ContaRedu when that is typed and not when the
        // program fills it.
        if (plat::LeftStr(c.filial, 2) == logada) {
            SetTexto(ContaRedu, c.conta);
            MostraCtCtBred->setCurrentIndex(MostraCtCtBred->findData(ToQString(c.conta)));
        }
        poeConta(c.filial, c.conta);
    }
    // Marks the accounts that came from the database. It has to run after they are placed, since
    // it goes by which cells are filled.
    for (int l = 1; l < GridContas->rowCount(); ++l)
        if (!plat::Trim(LeCelula(GridContas, l, 1)).empty()) plat::qt::MarcaGuardada(GridContas->item(l, 1));
}

void TFCdForne::btListarContasClick() {
    const auto filiais = cadforne::Filiais(con_);
    // The number of branches may differ from when the grid was last filled. The names in column 0
    // are written again further down in either case.
    if (GridContas->rowCount() != static_cast<int>(filiais.size()) + 1) {
        GridContas->setRowCount(static_cast<int>(filiais.size()) + 1);
    }
    if (modo_ == "I")
        for (int l = 1; l < GridContas->rowCount(); ++l) {
            // A supplier being included starts with a clean list. In the other modes the accounts
            // already in the grid are kept.
            Celula(GridContas, l, 1, "");
            Celula(GridContas, l, 2, "");
            plat::qt::DesmarcaGuardada(GridContas->item(l, 1));
        }
    for (std::size_t i = 0; i < filiais.size(); ++i) Celula(GridContas, static_cast<int>(i) + 1, 0, filiais[i].second);
    // For a new supplier the account chosen on the data page is carried to the row of the
    // logged-in branch, with the combo's current text as its description.
    if (modo_ == "I" && !plat::Trim(Texto(ContaRedu)).empty()) {
        const std::string logada = plat::LeftStr(plat::Trim(CodEmpresaLogada), 2);
        for (int l = 1; l < GridContas->rowCount(); ++l)
            if (plat::LeftStr(LeCelula(GridContas, l, 0), 2) == logada) {
                Celula(GridContas, l, 1, plat::Trim(Texto(ContaRedu)));
                Celula(GridContas, l, 2, FromQString(MostraCtCtBred->currentText()));
            }
    }
    Celula(GridContas, 0, 0, "Filial");
    Celula(GridContas, 0, 1, "Conta");
    Celula(GridContas, 0, 2, "Descrição");
    GrupoContas->show();
    // Tells the rest of the form that the list is open; btFecharContasClick takes it back. The
    // button that opens the list stays hidden meanwhile and returns when it closes.
    listaContasAberta_ = true;
    GridContas->setCurrentCell(1, 1);
    btListarContas->hide();
    btLimparContas->setEnabled(modo_ == "I" || modo_ == "A");
    // Opens the cells to typing when including or altering. The cell editor still keeps the
    // branch, the description and the title row closed, so the account column is what can be
    // typed.
    GridContas->setEditTriggers(modo_ == "I" || modo_ == "A" ? QAbstractItemView::AllEditTriggers
                                                              : QAbstractItemView::NoEditTriggers);
    GridContas->setFocus();
}

void TFCdForne::btLimparContasClick() {
    // Empties the accounts and descriptions from row 1 down and leaves the branch names. The data
    // page keeps its account until the list is closed, when btFecharContasClick copies the
    // logged-in branch's cell over it.
    for (int l = 1; l < GridContas->rowCount(); ++l) {
        Celula(GridContas, l, 1, "");
        Celula(GridContas, l, 2, "");
    }
    Celula(GridContas, 0, 0, "Filial");
    Celula(GridContas, 0, 1, "Conta");
    Celula(GridContas, 0, 2, "Descrição");
    GridContas->setColumnWidth(0, 100);
    GridContas->setColumnWidth(1, 75);
    GridContas->setCurrentCell(1, 1);
    GridContas->setFocus();
}

void TFCdForne::btFecharContasClick() {
    GrupoContas->hide();
    ListaContas->hide();
    listaContasAberta_ = false;
    // Comes back when both the accounting integration and the accounts per branch are in use.
    btListarContas->setVisible(UsaIntegracaoContabil && cadforne::Parametro(con_, "PARACTB", "CONTASPORFILIAL") == "S");
    const std::string logada = plat::LeftStr(plat::Trim(CodEmpresaLogada), 2);
    // The counterpart of the copy made on opening: what the list holds for the logged-in branch
    // becomes the account of the data page. A blank cell is copied too, so clearing the list and
    // closing it clears that account.
    for (int l = 1; l < GridContas->rowCount(); ++l)
        if (plat::LeftStr(LeCelula(GridContas, l, 0), 2) == logada) SetTexto(ContaRedu, plat::Trim(LeCelula(GridContas, l, 1)));
    // A disabled field cannot take the focus, which is the case when the record is being
    // consulted.
    if (ContaRedu->isEnabled()) ContaRedu->setFocus();
}

// Returns false at the first account that does not exist, with a message, the list open and the
// cursor on the row at fault. Blank accounts pass, since a branch may go without one. When the
// feature or the accounting integration is off there is nothing to check, and the answer is true.
bool TFCdForne::FValidaContasFiliais() {
    if (!btListarContas->isEnabled() || !UsaIntegracaoContabil) return true;
    for (int l = 1; l < GridContas->rowCount(); ++l) {
        const std::string conta = plat::Trim(LeCelula(GridContas, l, 1));
        std::string descricao;
        if (!conta.empty() && !cadforne::DescricaoConta(con_, conta, descricao)) {
            plat::ShowMessage(plat::MsgKind::Warning, "Conta não cadastrada.", "Alerta");
            btListarContasClick();
            GridContas->setCurrentCell(l, 1);
            return false;
        }
    }
    return true;
}

// ---- History and credit.

void TFCdForne::PLimpaHistorico() {
    // Clearing has to come before any filling: a summary with no documents writes nothing, and
    // rows are appended to the grids, so the figures of the previous supplier would otherwise stay
    // on screen.
    for (QLineEdit* e : {PrimeiraOCData, PrimeiraOCNumero, PrimeiraOCValor, UltimaOCData, UltimaOCNumero, UltimaOCValor,
                         MaiorOCData, MaiorOCNumero, MaiorOCValor, TotalOCs, NumOCs, MediaOCs, PrimeiraNFData,
                         PrimeiraNFNumero, PrimeiraNFValor, UltimaNFData, UltimaNFNumero, UltimaNFValor, MaiorNFData,
                         MaiorNFNumero, MaiorNFValor, TotalNFs, NumNFs, MediaNFs})
        e->clear();
    GridDocuPags->setRowCount(0);
    GridMoviPags->setRowCount(0);
}

// Reads the whole history of the supplier on screen: purchase orders, entry invoices, their two
// summaries, open documents and movements. The items of an order or an invoice are left to
// PMostraItensOC and PMostraItensNF, which work from the rows selected here.
void TFCdForne::PMostraHistorico() {
    PLimpaHistorico();
    const std::string codigo = plat::Trim(Texto(CodFornec));
    if (codigo.empty()) return;
    auto mostra = [](const cadforne::TResumoHistorico& r, QLineEdit* d1, QLineEdit* n1, QLineEdit* v1, QLineEdit* d2,
                     QLineEdit* n2, QLineEdit* v2, QLineEdit* d3, QLineEdit* n3, QLineEdit* v3, QLineEdit* total,
                     QLineEdit* conta, QLineEdit* media) {
        // With no documents the fields stay as PLimpaHistorico left them, blank and not zero.
        if (r.vazio) return;
        auto poe = [](const cadforne::TDocumentoHistorico& d, QLineEdit* a, QLineEdit* b, QLineEdit* c) {
            a->setText(ToQString(d.data));
            b->setText(ToQString(d.numero));
            c->setText(ToQString(Valor(d.valor)));
        };
        poe(r.primeiro, d1, n1, v1);
        poe(r.ultimo, d2, n2, v2);
        // The largest document is shown when it has a number or a value above zero; otherwise its
        // three fields remain empty.
        if (!r.maior.numero.empty() || r.maior.valor > 0) poe(r.maior, d3, n3, v3);
        total->setText(ToQString(Valor(r.total)));
        conta->setText(ToQString(std::to_string(r.quantidade)));
        // The average means nothing with a count of zero, so the field is left blank.
        if (r.quantidade != 0) media->setText(ToQString(Valor(r.media)));
    };
    GridOCs->setRowCount(0);
    GridNFs->setRowCount(0);
    GridOCItens->setRowCount(0);
    GridNFEntrI->setRowCount(0);
    if (UsaOrdemCompra) {
        const auto ocs = cadforne::ListaOrdensDeCompra(con_, codigo);
        for (const auto& o : ocs) {
            const int r = GridOCs->rowCount();
            GridOCs->insertRow(r);
            const std::vector<std::string> cel = {o.numero, o.codComprador, o.comprador, o.data, o.codPrazo,
                                                  o.prazo, o.fechado, o.autorizado, Valor(o.valor)};
            for (std::size_t c = 0; c < cel.size(); ++c) Celula(GridOCs, r, static_cast<int>(c), cel[c]);
        }
        // Selects the first order, so that the items tab has a row to work from before the clerk
        // picks one.
        if (!ocs.empty()) GridOCs->setCurrentCell(0, 0);
    }
    {
        // Joins the invoices of two tables into one list. The left joins keep an invoice whose
        // operation or payment term is not registered, with that description blank. The number
        // shown is the service invoice's when there is one, otherwise the original; the second
        // table has a single number, so it appears twice to make the columns of both halves match.
        // The sort goes by column position counted from 1, here the issue date and then the stored
        // number.
        plat::db::Query q(con_);
        // The operation's and the payment term's descriptions come with each invoice.
        q.SetSQL("select N.CODEMPRESA, N.NUMERONF, case when coalesce(N.NUMERONFSE, '') <> '' then N.NUMERONFSE else "
                 "N.NUMERONFORIGINAL end as NUMEROEXIBIDO, N.DT_EMISSAO, N.DT_ENTRADA, N.CODOPER, N.NUMEROOC, N.NOP, "
                 "N.TOTALNF, N.DESCPERC, N.TOTALIPI, N.ENCARGOS, N.TOTALICM, N.ICMSUBSTIT, N.CODPRAZO, "
                 "O.DESCRICAO as OPERACAO, P.DESCRICAO as PRAZO from NFENTRC N "
                 "left join CDOPERC O on O.CODOPER = N.CODOPER left join CONDPAG P on P.CODPRAZO = N.CODPRAZO "
                 "where N.CODFORNEC = :P1 "
                 "union all select M.CODEMPRESA, M.NUMERONF, M.NUMERONF, M.DT_EMISSAO, M.DT_ENTRADA, M.CODOPER, "
                 "M.NUMEROOC, M.NOP, M.TOTALNF, M.DESCPERC, M.TOTALIPI, M.ENCARGOS, M.TOTALICM, M.ICMSUBSTIT, "
                 "M.CODPRAZO, O.DESCRICAO, P.DESCRICAO from NFENTRCMAT M "
                 "left join CDOPERC O on O.CODOPER = M.CODOPER left join CONDPAG P on P.CODPRAZO = M.CODPRAZO "
                 "where M.CODFORNEC = :P2 order by 4, 2");
        q.ParamByName("P1").AsString(codigo);
        q.ParamByName("P2").AsString(codigo);
        for (q.Open(); !q.Eof(); q.Next()) {
            // Fields are read by position, counted from 0, in the order of the select. A null text
            // or date becomes an empty cell, while a null amount becomes zero.
            auto f = [&](int i) { return q.Fields(i).IsNull() ? std::string() : plat::Trim(q.Fields(i).AsString()); };
            auto d = [&](int i) {
                return q.Fields(i).IsNull() ? std::string() : plat::FormatDateTime("dd/mm/yyyy", q.Fields(i).AsDateTime());
            };
            auto v = [&](int i) { return Valor(q.Fields(i).IsNull() ? 0.0 : q.Fields(i).AsFloat()); };
            const int r = GridNFs->rowCount();
            GridNFs->insertRow(r);
            // The order here is that of the grid's titles and not of the select: f(2) is the
            // number to show, f(15) the operation's description placed beside its code f(5), and
            // f(16) the term's beside f(14).
            const std::vector<std::string> cel = {f(0), f(2), d(3), d(4), f(5), f(15), f(6), f(7), v(8), v(9), v(10),
                                                  v(11), v(12), v(13), f(14), f(16)};
            for (std::size_t c = 0; c < cel.size(); ++c) Celula(GridNFs, r, static_cast<int>(c), cel[c]);
            // The cell shows f(2), which may be another number, so the stored number f(1) travels
            // with it out of sight. PMostraItensNF needs it to find the items.
            GridNFs->item(r, 1)->setData(Qt::UserRole, ToQString(f(1)));
        }
        if (GridNFs->rowCount() > 0) GridNFs->setCurrentCell(0, 0);
    }
    // Without purchase orders in use their summary is not even queried, and its fields stay blank.
    if (UsaOrdemCompra)
        mostra(cadforne::Resume(cadforne::OrdensDeCompra(con_, codigo)), PrimeiraOCData, PrimeiraOCNumero,
               PrimeiraOCValor, UltimaOCData, UltimaOCNumero, UltimaOCValor, MaiorOCData, MaiorOCNumero, MaiorOCValor,
               TotalOCs, NumOCs, MediaOCs);
    mostra(cadforne::Resume(cadforne::NotasDeEntrada(con_, codigo)), PrimeiraNFData, PrimeiraNFNumero, PrimeiraNFValor,
           UltimaNFData, UltimaNFNumero, UltimaNFValor, MaiorNFData, MaiorNFNumero, MaiorNFValor, TotalNFs, NumNFs,
           MediaNFs);
    {
        plat::db::Query q(con_);
        // Leaves out the documents in situations '2' and '4'. A document with a null situation is
        // left out as well, because in SQL a null compared by not in never comes out true. The
        // nearest due date comes first.
        q.SetSQL("select D.*, T.DESCTIPO from DOCUPAG D left join TIPODOC T on T.TIPODOCTO = D.TIPODOCTO "
                 "where D.CODFORNEC = :PCodFornec and D.SITUACAO not in ('2', '4') "
                 "order by D.DT_VENCIMENTO, D.CODDOCTO, D.TIPODOCTO");
        q.ParamByName("PCodFornec").AsString(codigo);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int l = GridDocuPags->rowCount();
            GridDocuPags->insertRow(l);
            auto f = [&](const char* c) { return cadforne::Texto(q, c); };
            auto v = [&](const char* c) { return cadforne::Numero(q, c); };
            auto d = [&](const char* c) { return cadforne::Data(q, c); };
            // What remains is the value less the discount and what was paid: 100.00 with 10.00 of
            // discount and 30.00 paid leaves 60.00. Interest and fines have their own column and
            // do not enter that sum.
            const std::vector<std::string> cel = {
                f("CODEMPRESA"), f("TIPODOCTO"), f("DESCTIPO"), f("CODDOCTO"), d("DT_EMISSAO"), d("DT_VENCIMENTO"),
                Valor(v("VALORDOCTO")), Valor(v("VALORDESC")), Valor(v("VALORPAGO")), Valor(v("JUROSMULTA")),
                Valor(v("VALORDOCTO") - v("VALORDESC") - v("VALORPAGO")), cadforne::DescricaoSituacao(f("SITUACAO")),
                f("HISTORICO")};
            for (std::size_t c = 0; c < cel.size(); ++c) Celula(GridDocuPags, l, static_cast<int>(c), cel[c]);
        }
    }
    {
        plat::db::Query q(con_);
        // Goes by the date of the movement, then by its time stamp and order number, so movements
        // of one day stay in sequence.
        q.SetSQL("select M.*, T.DESCTIPO from MOVIPAG M left join TIPODOC T on T.TIPODOCTO = M.TIPODOCTO "
                 "where M.CODFORNEC = :PCodFornec order by M.DT_MOVIMENTO, M.DATAHORA, M.NUMORD, M.CODDOCTO");
        q.ParamByName("PCodFornec").AsString(codigo);
        for (q.Open(); !q.Eof(); q.Next()) {
            const int l = GridMoviPags->rowCount();
            GridMoviPags->insertRow(l);
            auto f = [&](const char* c) { return cadforne::Texto(q, c); };
            auto v = [&](const char* c) { return cadforne::Numero(q, c); };
            auto d = [&](const char* c) { return cadforne::Data(q, c); };
            const std::vector<std::string> cel = {f("CODEMPRESA"), f("TIPODOCTO"), f("DESCTIPO"), f("CODDOCTO"),
                                                  f("NUMORD"), cadforne::DescricaoTipoMovimentoPagar(f("TIPOMOV")), d("DT_MOVIMENTO"), d("DT_VENCIMENTO"),
                                                  Valor(v("VALORDESC")), Valor(v("VALORMOV")), Valor(v("JUROSMULTA")),
                                                  f("OBSERVACAO")};
            for (std::size_t c = 0; c < cel.size(); ++c) Celula(GridMoviPags, l, static_cast<int>(c), cel[c]);
        }
    }
}

void TFCdForne::PMostraItensOC() {
    GridOCItens->setRowCount(0);
    // With no row selected the first one is used, and with an empty grid the method stops on the
    // next line, leaving the items blank.
    const int l = GridOCs->currentRow() >= 0 ? GridOCs->currentRow() : 0;
    if (l >= GridOCs->rowCount()) return;
    plat::db::Query q(con_);
    q.SetSQL("select I.*, P.DESCRICAO from OCITENS I left join PRODUTO P on P.CODPROD = I.CODITEM "
             "where I.NUMEROOC = :PNumeroOC order by I.CODEMPRESA, I.CODITEM");
    // The number comes from the text of the cell. Text that is not a number becomes 0 instead of
    // raising an error.
    q.ParamByName("PNumeroOC").AsInteger(plat::StrToIntDef(LeCelula(GridOCs, l, 0), 0));
    for (q.Open(); !q.Eof(); q.Next()) {
        auto f = [&](const char* c) { return cadforne::Texto(q, c); };
        // The format is chosen per column: quantities take three decimals, prices, discounts and
        // rates two.
        auto v = [&](const char* c, const char* mascara) {
            return plat::FormatFloat(mascara, cadforne::Numero(q, c));
        };
        auto d = [&](const char* c) { return cadforne::Data(q, c); };
        const int r = GridOCItens->rowCount();
        GridOCItens->insertRow(r);
        const std::vector<std::string> cel = {f("CODEMPRESA"), f("CODITEM"), f("DESCRICAO"), f("CODGRADE"), d("DT_ENTREGA"),
                                              v("QUANTIDADE", "#,##0.000"), v("PRECOUNIT", "#,##0.00"),
                                              v("DESCONTO", "#,##0.00"), v("QUANTENTREGUE", "#,##0.000"),
                                              v("ALIQIPI", "#,##0.00"), v("ALIQICM", "#,##0.00")};
        for (std::size_t c = 0; c < cel.size(); ++c) Celula(GridOCItens, r, static_cast<int>(c), cel[c]);
    }
}

void TFCdForne::PMostraItensNF() {
    GridNFEntrI->setRowCount(0);
    // Items are shown while searching, consulting or altering. In any other mode the grid stays as
    // just emptied.
    if (modo_ != "P" && modo_ != "C" && modo_ != "A") return;
    const int l = GridNFs->currentRow() >= 0 ? GridNFs->currentRow() : 0;
    if (l >= GridNFs->rowCount()) return;
    plat::db::Query q(con_);
    q.SetSQL("select I.*, P.DESCRICAO from NFENTRI I left join PRODUTO P on P.CODPROD = I.CODPROD "
             "where I.CODEMPRESA = :PCodEmpresa and I.NUMERONF = :PNumeroNF and I.CODFORNEC = :PCodFornec");
    // Three values pick out the invoice: the branch from the cell, the stored number kept behind
    // column 1, and the supplier on screen. The number alone would not do, as different suppliers
    // or branches can use the same one.
    q.ParamByName("PCodEmpresa").AsString(LeCelula(GridNFs, l, 0));
    q.ParamByName("PNumeroNF").AsString(GridNFs->item(l, 1) ? FromQString(GridNFs->item(l, 1)->data(Qt::UserRole).toString()) : "");
    q.ParamByName("PCodFornec").AsString(plat::Trim(Texto(CodFornec)));
    for (q.Open(); !q.Eof(); q.Next()) {
        auto f = [&](const char* c) { return cadforne::Texto(q, c); };
        auto v = [&](const char* c, const char* mascara) {
            return plat::FormatFloat(mascara, cadforne::Numero(q, c));
        };
        const int r = GridNFEntrI->rowCount();
        GridNFEntrI->insertRow(r);
        const std::vector<std::string> cel = {f("CODPROD"), f("CODGRADE"), f("DESCRICAO"), f("CFOP"),
                                              v("QUANTIDADE", "#,##0.000"), v("PRECONF", "#,##0.00"),
                                              v("DESCVALOR", "#,##0.00"), v("ALIQIPI", "#,##0.00"),
                                              v("ALIQICM", "#,##0.00"), v("BASEICM", "#,##0.00")};
        for (std::size_t c = 0; c < cel.size(); ++c) Celula(GridNFEntrI, r, static_cast<int>(c), cel[c]);
    }
}

void TFCdForne::PCarregaFiliaisCredito() {
    cbFilialCredito->clear();
    plat::db::Query q(con_);
    q.SetSQL("Select (Filiais.Codempresa||'-'||            Filiais.NomeEmpresa) As Filial   From  Filiais Order By 1             ");
    std::vector<std::string> filiais;
    for (q.Open(); !q.Eof(); q.Next()) filiais.push_back(q.Fields(0).AsString());
    // The entry for all branches is offered when there is more than one to add up.
    // PCarregaCreditos recognises it by this exact text, so the two must change together.
    if (filiais.size() > 1) cbFilialCredito->addItem("Todas as filiais");
    // The entries read as the branch code, a hyphen and the name. PCarregaCreditos takes the code
    // from the first two characters, so the code has to stay in front.
    for (const auto& f : filiais) cbFilialCredito->addItem(ToQString(f));
    cbFilialCredito->setCurrentIndex(cbFilialCredito->count() > 0 ? 0 : -1);
}

void TFCdForne::PCarregaCreditos() {
    // Emptied before anything else, so that a supplier without credits, or a blank code, shows no
    // totals from the one before.
    for (QLineEdit* e : {TotalGerado, TotalAproveitado, Disponivel}) e->clear();
    GridCredito->setRowCount(0);
    const std::string codigo = plat::Trim(Texto(CodFornec));
    if (codigo.empty()) return;
    const bool todas = cbFilialCredito->currentText() == "Todas as filiais";
    // An empty branch asks for the credits of all of them. This is used for the entry that says so
    // and when nothing is chosen.
    const std::string filial =
        todas || cbFilialCredito->currentIndex() < 0 ? std::string() : plat::LeftStr(FromQString(cbFilialCredito->currentText()), 2);
    const auto creditos = cadforne::Creditos(con_, codigo, filial);
    const std::string logada = plat::Trim(CodEmpresaLogada);
    for (const auto& c : creditos) {
        const int l = GridCredito->rowCount();
        GridCredito->insertRow(l);
        const std::vector<std::string> cel = {c.filial, c.data, c.tipo, c.documento, c.tipoDocto, c.tipoDocBaixa,
                                              c.docBaixa,
                                              c.temGerado ? plat::FormatFloat("#,###,##0.00", c.gerado) : std::string(),
                                              c.temAproveitado ? plat::FormatFloat("#,###,##0.00", c.aproveitado)
                                                               : std::string()};
        for (std::size_t i = 0; i < cel.size(); ++i) {
            Celula(GridCredito, l, static_cast<int>(i), cel[i]);
            // The rows of the logged-in branch are painted green, cell by cell, as the grid's tool
            // tip explains. The item is sure to exist because the line above has just written it.
            if (c.filial == logada) GridCredito->item(l, static_cast<int>(i))->setBackground(QColor(0xC0, 0xDC, 0xC0));
        }
    }
    if (creditos.empty()) return;
    const auto t = cadforne::TotalizaCreditos(creditos);
    TotalGerado->setText(ToQString(plat::FormatFloat("#,###,##0.00", t.gerado)));
    TotalAproveitado->setText(ToQString(plat::FormatFloat("#,###,##0.00", t.aproveitado)));
    Disponivel->setText(ToQString(plat::FormatFloat("#,###,##0.00", t.disponivel)));
}

// ---- Contacts and lines.

void TFCdForne::ResetaContatos() {
    // Blocks the grid's signals while the program writes. Otherwise the cellChanged handler of
    // LigaSinais would take the titles for typing and turn "Nome Contato" into capitals.
    QSignalBlocker b(GridContatos);
    // Two rows are the smallest shape this grid has: the titles and one blank line to type in.
    // Rows beyond that, with the previous supplier's contacts, are dropped here.
    GridContatos->setRowCount(2);
    const char* titulos[] = {"Nome Contato", "Telefone", "E-mail", "Departamento", "Fax"};
    for (int c = 0; c < 5; ++c) {
        Celula(GridContatos, 0, c, titulos[c]);
        // Enabled and nothing more: a title can be neither selected nor edited.
        GridContatos->item(0, c)->setFlags(Qt::ItemIsEnabled);
        Celula(GridContatos, 1, c, "");
    }
    // The clean grid also forgets that a repeated name was warned about.
    duplicadoAvisado_ = false;
}

// Adds a blank line at the end. The grid keeps one there so that there is always somewhere to type
// the next contact; the signals are blocked so that filling it does not call the handler that
// asked for it.
void TFCdForne::AjustaLinhasContatos() {
    QSignalBlocker b(GridContatos);
    const int l = GridContatos->rowCount();
    GridContatos->insertRow(l);
    for (int c = 0; c < 5; ++c) Celula(GridContatos, l, c, "");
}

void TFCdForne::PCarregaContatos() {
    ResetaContatos();
    QSignalBlocker b(GridContatos);
    for (const auto& c : cadforne::LeContatos(con_, plat::Trim(Texto(CodFornec)))) {
        // The last row is the blank one, so a contact goes there and a new blank is added after
        // it. Three contacts end up as five rows: the titles, the three and the blank.
        const int l = GridContatos->rowCount() - 1;
        // Cut to the 30 characters the name cell accepts when typed.
        Celula(GridContatos, l, 0, plat::LeftStr(c.nome, 30));
        Celula(GridContatos, l, 1, FormataTelefone(c.telefone));
        Celula(GridContatos, l, 2, c.email);
        Celula(GridContatos, l, 3, c.departamento);
        Celula(GridContatos, l, 4, FormataTelefone(c.fax));
        AjustaLinhasContatos();
    }
}

// Answers whether the contacts may be saved. While consulting nothing can have changed, so the
// check is skipped. On a repeated name it warns, blanks a name, puts the cursor on that cell and
// returns false.
bool TFCdForne::FValidaContatos() {
    if (modo_ == "C") return true;
    std::vector<cadforne::TContato> contatos;
    // The names are trimmed and put in upper case, so "Ana " and "ANA" count as the same. The
    // other fields go empty because the check is about names.
    for (int l = 1; l < GridContatos->rowCount(); ++l)
        contatos.push_back({plat::UpperCase(plat::Trim(LeCelula(GridContatos, l, 0))), "", "", "", ""});
    const int dup = cadforne::ContatoDuplicado(contatos);
    if (dup < 0) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Existem nomes de contatos duplicados.", "Alerta");
    // The positions in the list start at 0 and the contacts at row 1, hence dup + 1: the position
    // 2 is row 3 of the grid. That row is used when the cursor is not on a contact line.
    const int atual = GridContatos->currentRow() >= 1 ? GridContatos->currentRow() : dup + 1;
    Celula(GridContatos, atual, 0, "");
    GridContatos->setCurrentCell(atual, 0);
    duplicadoAvisado_ = true;
    return false;
}

void TFCdForne::PCarregaLinhas() {
    clbLinhas->clear();
    for (const auto& [codigo, descricao] : cadforne::Linhas(con_)) {
        auto* item = new QListWidgetItem(ToQString(cadforne::ItemLinha(codigo, descricao)), clbLinhas);
        // Makes the item tickable and starts it clear. The supplier's own lines are ticked later
        // by PMostraLinhas.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TFCdForne::PMostraLinhas() {
    const auto marcadas = cadforne::LinhasDoFornecedor(con_, plat::Trim(Texto(CodFornec)));
    for (int i = 0; i < clbLinhas->count(); ++i) {
        // The code is read back from the first three characters of the text, so whatever ItemLinha
        // builds must start with it. Text without a number there gives -1 instead of an error.
        const int codigo = plat::StrToIntDef(plat::LeftStr(FromQString(clbLinhas->item(i)->text()), 3), -1);
        // Both states are written, so the ticks left by the previous supplier are removed in the
        // same pass.
        clbLinhas->item(i)->setCheckState(marcadas.count(codigo) ? Qt::Checked : Qt::Unchecked);
    }
}

// ---- Address and taxpayer lookups.

void TFCdForne::PAtualizaEndereco() {
    // Looks the postcode up by the service first and, if that gives nothing, in the local table.
    // The digits are taken now, since the field may be changed along the way and the local search
    // needs what the clerk typed.
    const std::string cep = SomenteNumeros(Cep->Value());
    // The mask is off during the search, while both ways write the postcode as plain digits, and
    // is put back at the very end.
    Cep->SetEditMask("");
    if (!FBuscaCepServico()) {
        PBuscaCepLocal(cep);
        // Puts the typed digits back after the local search, which fills the address but not the
        // postcode.
        Cep->SetValue(cep);
    }
    // With the street found the number is what is left to type; without it the clerk has to start
    // from the address.
    if (!plat::Trim(Texto(Endereco)).empty()) Numero->setFocus();
    else Endereco->setFocus();
    plat::qt::MascaraCep(Cep);
}

// Fills the address from the web service and tells whether it did. False sends PAtualizaEndereco
// to the local table, and it covers a lookup that is switched off, a blank postcode, no answer and
// any failure.
bool TFCdForne::FBuscaCepServico() {
    const std::string cep = SomenteNumeros(Cep->Value());
    // A parameter that is missing or not a number reads as 0, which means off.
    if (plat::StrToIntDef(Paracad("BUSCACEPBRASILAPI"), 0) == 0 || plat::Trim(cep).empty()) return false;
    plat::ScopedWaitCursor espera;
    try {
        auto r = TCEPService::getInstancia().consultaCEP(cep);
        if (!r) return false;
        SetTexto(Endereco, r->street);
        SetTexto(Bairro, r->neighborhood);
        SetTexto(Estado, r->state);
        Cep->SetValue(SomenteNumeros(r->cep));
        PosicionaCidadePorNome(r->state, r->city);
        // An answer that comes without a postcode counts as not found, so the local table still
        // gets its turn to fill the fields written above.
        return !plat::Trim(r->cep).empty();
    } catch (const std::exception&) {
        // The failure is not shown here; the local search that follows gives its own message when
        // it finds nothing either.
        return false;
    }
}

void TFCdForne::PBuscaCepLocal(const std::string& cep) {
    plat::db::Query q(con_);
    q.SetSQL("select * from CEP where CEP = :PCep");
    q.ParamByName("PCep").AsString(cep);
    q.Open();
    // When the postcode is not in the table the clerk is warned and the address on screen stays as
    // it was.
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "CEP não encontrado.", "Alerta");
        return;
    }
    auto f = [&](const char* c) { return plat::Trim(cadforne::Texto(q, c)); };
    const std::string tipo = f("TIPOLOC");
    // The kind of street goes in front with a full stop: "AV" and "BRASIL" give "AV. BRASIL".
    // Without a kind the name stands alone.
    SetTexto(Endereco, tipo.empty() ? f("RUA") : tipo + ". " + f("RUA"));
    SetTexto(Bairro, f("BAIRRO1"));
    SetTexto(Estado, f("UF"));
    // Turns a city name and state into the registered code, or a blank one when there is no match.
    // The state's cities are loaded before the combo is positioned, because the code is looked for
    // among the entries of that list.
    auto cidade = [this](const std::string& nome, const std::string& uf) {
        plat::db::Query c(con_);
        c.SetSQL("select CODCIDADE from CIDADES where CIDADE = :PCIDADE and ESTADO = :PUF");
        c.ParamByName("PCIDADE").AsString(nome);
        c.ParamByName("PUF").AsString(uf);
        c.Open();
        SetTexto(CodCidade, c.Eof() ? std::string() : plat::Trim(c.Fields(0).AsString()));
        CarregaCidades(uf);
        PosicionaCidade(Texto(CodCidade));
    };
    const std::string uf = f("UF");
    cidade(f("CIDADE"), uf);
    q.Next();
    if (!q.Eof()) {
        SetTexto(Estado, f("UF"));
        cidade(f("CIDADE"), uf);
    }
}

void TFCdForne::PProcuraEndereco() {
    const TFFiltroCep::TCep r = TFFiltroCep::FSelecionaCep();
    // An empty street means nothing was chosen in the postcode window, and the address is left
    // untouched.
    if (!r.rua.empty()) {
        SetTexto(Endereco, r.rua);
        SetTexto(Bairro, r.bairro);
        SetTexto(Estado, r.estado);
        Cep->SetValue(r.cep);
        SetTexto(CodCidade, r.codCidade);
        // The city list depends on the state, so it is loaded first and the chosen city is then
        // looked for in it.
        CarregaCidades(r.estado);
        PosicionaCidade(r.codCidade);
    }
    if (!plat::Trim(Texto(Endereco)).empty()) Fone->setFocus();
    else Endereco->setFocus();
}

void TFCdForne::PConsultaCNPJ() {
    const std::string digitos = SomenteNumeros(CGCCPF->Value());
    // Without digits there is nothing to look up. The message is given here, before the number is
    // validated.
    if (digitos.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Para usar essa funcionalidade para pessoa jurídica, é \rnecessário informar um CNPJ válido.",
                          "Alerta");
        return;
    }
    // A number that does not pass the check is not sent to the service.
    if (!FValidaCgcCpf()) return;
    plat::ScopedWaitCursor espera;
    std::unique_ptr<TJSONConsultaCNPJ> r;
    try {
        r = TCPFCNPJService::getInstancia().consultaCNPJ(digitos);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, e.what(), "Alerta");
        return;
    }
    // No answer leaves the screen as it is. From here on the answer replaces what was typed, field
    // by field.
    if (!r) return;
    SetTexto(Nome, r->razaoSocial);
    SetTexto(NomeFantasia, r->nomeFantasia);
    // The address is optional in the answer; when it is absent the one on screen stays.
    if (r->endereco) {
        const auto& e = *r->endereco;
        SetTexto(Endereco, e.tipoLogradouro + " " + e.logradouro);
        SetTexto(Numero, e.numero);
        SetTexto(Complemento, e.complemento);
        SetTexto(Bairro, e.bairro);
        SetTexto(Estado, e.uf);
        Cep->SetValue(SomenteNumeros(e.cep));
        PosicionaCidadePorNome(e.uf, e.municipio);
    }
    SetTexto(EMail, r->email);
    // The first phone goes to Fone and the second, if there is one, to Celular; any further ones
    // are not used. Area code and number arrive apart and are joined before being formatted.
    if (r->telefones && r->telefones->Count() > 0) {
        const auto& t = r->telefones->GetItem(0);
        SetTexto(Fone, FormataTelefone(SomenteNumeros(t.ddd + t.numero)));
        if (r->telefones->Count() > 1) {
            const auto& c = r->telefones->GetItem(1);
            SetTexto(Celular, FormataTelefone(c.ddd + c.numero));
        }
    }
    // The nature of the company is not filled by this lookup, so the cursor goes there next.
    TipoFornec->setFocus();
}

// ---- Search and navigation.

void TFCdForne::MostraPesquisa(bool visivel) {
    // Touches the search widgets alone. Callers pair it with MostraCampos, turning one on and the
    // other off, so that the search and the record do not appear together.
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipoPesq, chkContendo, LbNomeFornec, EdtPesquisa, BtLocalizar,
                                                      GridFornecedor})
        w->setVisible(visivel);
}

// Enters search mode: the buttons and the record's fields give way to the search strip, and
// BtVoltar is the way out. The list of buttons hidden here is the same one BtVoltarClick and
// PSelecionaPesquisa show again, so a new button belongs in all three.
void TFCdForne::BtPesqClick() {
    SetPainel(0, "Pesquisa");
    SetPainel(1, "P/ selecionar Tecle <ENTER>, ou dê um duplo click.");
    qfornec_ = std::make_unique<plat::RowSet>();
    grade_.reset();
    modelo_.reset();
    DefineTabelaConfPesquisa("FORNECE");
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair, BtSelecao, BtEtiquetas, BtAnterior,
                           BtProximo, btnVideoTrei, BtImportar})
        b->hide();
    MostraCampos(false);
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    modo_ = "P";
    MostraPesquisa(true);
    cbTipoPesq->setCurrentIndex(0);
    EdtPesquisa->clear();
    EdtPesquisa->setFocus();
    // There is nothing to confirm yet; BtLocalizarClick enables both buttons when a search finds
    // something.
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
}

void TFCdForne::BtLocalizarClick() {
    const bool fantasia = cbTipoPesq->currentIndex() == 1;
    // Compared upper-cased, whatever case another writer stored the names in; a search that starts
    // with the text is served by the index of the upper-cased name.
    const std::string texto = plat::AnsiUpperCase(FromQString(EdtPesquisa->text()));
    // The signs count in the length: a name takes 48 characters plus two "%", or 49 plus one,
    // which is 50 either way; a trade name takes 38 plus two or 39 plus one, which is 40. These
    // are the lengths the two fields accept on the data page.
    if (chkContendo->isChecked()) parametroPesquisa_ = "%" + plat::LeftStr(texto, fantasia ? 38 : 48) + "%";
    else parametroPesquisa_ = plat::LeftStr(texto, fantasia ? 39 : 49) + "%";
    // The list is handed to CondicaoNomeIniciaCom along with the name "PINICIO", so the condition
    // can bring a parameter of its own. That is why the values are bound by going through the list
    // and not one by one.
    std::vector<std::pair<std::string, std::string>> parametros{{"PNOME", parametroPesquisa_}};
    sqlPesquisa_ = "SELECT * FROM FORNECE\nWHERE " +
                   plat::db::CondicaoNomeIniciaCom(fantasia ? "NOMEFANTASIA" : "NOME", ":PNOME", parametroPesquisa_,
                                                   "PINICIO", parametros) +
                   "\nORDER BY NOME";
    plat::db::Query q(con_);
    q.SetSQL(sqlPesquisa_);
    for (const auto& [nome, valor] : parametros) q.ParamByName(nome).AsString(valor);
    q.Open();
    // Taken down from the top: the grid helper refers to the model and the model to the row set,
    // so each goes before what it depends on.
    grade_.reset();
    modelo_.reset();
    qfornec_ = std::make_unique<plat::RowSet>();
    qfornec_->LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> cols;
    bool ok = false;
    const auto conf = MontaColunasPesquisa(con_, "FORNECE", &ok);
    int decimais = 0;
    if (ok) {
        TConfPesquisaDao dao(con_);
        if (auto c = dao.Le("FORNECE")) decimais = c->decimais;
    }
    for (const auto& c : conf) {
        // The configuration may name a column that the result does not have; it is skipped, since
        // its type is asked for below.
        if (!qfornec_->FindField(c.campo)) continue;
        plat::qt::GridColumn g;
        g.field = c.campo;
        g.caption = c.titulo;
        g.hidden = c.oculta;
        // The configured number of decimals applies to floating-point columns; the others are
        // shown without a mask.
        if (qfornec_->FieldByName(c.campo).DataType() == plat::FieldType::Float) g.mask = MascaraDecimais(decimais);
        cols.push_back(g);
    }
    // The model keeps working on this row set, so qfornec_ must not be replaced while the model is
    // in use.
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*qfornec_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridFornecedor, *modelo_);
    const bool achou = !qfornec_->IsEmpty();
    // Confirming makes sense when there is a row to confirm and the form is still in search mode.
    BtOk->setEnabled(modo_ == "P" && achou);
    BtCancelar->setEnabled(modo_ == "P" && achou);
    GridFornecedor->setFocus();
    if (achou) GridFornecedor->selectRow(0);
}

void TFCdForne::PSelecionaPesquisa() {
    if (qfornec_->IsEmpty()) return;
    // Grid rows count from 0 and records from 1, so row 0 is record 1. With no current cell the
    // record set stays where it was.
    if (GridFornecedor->currentIndex().isValid()) qfornec_->SetRecNo(GridFornecedor->currentIndex().row() + 1);
    const int tecla = ultimaTecla_;
    // For as long as the record is being loaded the last key is taken to be Enter (13), whatever
    // really brought the user here, such as a double click. The real key is put back at the end.
    ultimaTecla_ = 13;
    const std::string codigo = plat::Trim(qfornec_->FieldByName("CODFORNEC").AsString());
    MontaSqlFornece(codigo, "", "");
    SetPainel(0, "Consulta");
    MostraCampos(true);
    MostraPesquisa(false);
    BtVoltar->hide();
    PDesabilitaCampos();
    modo_ = "P";
    // MostraVizinho passes a code to PMostraDados through this member. It is emptied so that a
    // code left from earlier navigation does not take part in loading the record just picked.
    codNavega_.clear();
    PMostraDados();
    // The supplier is open for viewing, so the actions are switched off and leaving is what
    // remains, through BtCancelar.
    for (QPushButton* b : {BtOk, BtImportar, BtInc, BtPesq, BtLista, BtSelecao, BtEtiquetas, BtCons}) b->setEnabled(false);
    BtCancelar->setEnabled(true);
    // BtPesqClick hid these; showing them does not enable them, so the states set above still
    // hold.
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair, BtSelecao, BtEtiquetas, BtAnterior,
                           BtProximo, btnVideoTrei, BtImportar})
        b->show();
    BtAlt->setEnabled(false);
    BtExc->setEnabled(false);
    PTestaPermissao();
    consulta_ = true;
    // Comes after the button was enabled, since a disabled one would not take the focus.
    BtCancelar->setFocus();
    PanFornec->setCurrentIndex(0);
    ultimaTecla_ = tecla;
}

// Leaves the search without choosing anything: the strip goes, the buttons and the fields come
// back, and the record is emptied and locked.
void TFCdForne::BtVoltarClick() {
    SetPainel(0, "");
    SetPainel(1, "");
    MostraPesquisa(false);
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair, BtSelecao, BtEtiquetas, BtAnterior,
                           BtProximo, btnVideoTrei, BtImportar})
        b->show();
    BtVoltar->hide();
    MostraCampos(true);
    PLimpaCampos();
    PDesabilitaCampos();
    PHabilitaBotoes();
}

void TFCdForne::PesquisaClick() {
    const std::string usuario = plat::UpperCase(plat::Trim(NomeUsuarioLogado));
    // The name is trimmed and put in upper case first, so the way the user typed it at login makes
    // no difference.
    if (usuario != "TORVEL" && usuario != "QUBEX") {
        plat::ShowMessage(plat::MsgKind::Warning, "Você não tem acesso a configuração dos campos de pesquisa.", "Alerta");
    } else {
        if (AbreConfPesquisa()) AbreConfPesquisa()("FORNECE");
        // Runs the search again because the columns are built from the configuration inside
        // BtLocalizarClick; without it the change would show in the next search and not in this
        // one.
        if (GridFornecedor->isVisible()) BtLocalizarClick();
    }
    if (EdtPesquisa->isVisible()) EdtPesquisa->setFocus();
}

// Shows the supplier found before or after the current one. An empty code means there is none on
// that side: the clerk is told so and the record on screen stays. Otherwise the code goes to
// PMostraDados through codNavega_.
void TFCdForne::MostraVizinho(const std::string& codigo, bool anterior) {
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Information,
                          anterior ? "Fornecedor anterior não encontrado." : "Próximo fornecedor não encontrado.",
                          "Informação");
        return;
    }
    codNavega_ = codigo;
    PMostraDados();
}

void TFCdForne::BtAnteriorClick() {
    // The neighbour is worked out from the code and name now on screen, and true asks for the one
    // before. Whether the form is in mode "C" goes along, as it bears on the search.
    MostraVizinho(cadforne::Vizinho(con_, modo_ == "C", true, plat::Trim(Texto(CodFornec)), Texto(Nome)), true);
}

void TFCdForne::BtProximoClick() {
    MostraVizinho(cadforne::Vizinho(con_, modo_ == "C", false, plat::Trim(Texto(CodFornec)), Texto(Nome)), false);
}
