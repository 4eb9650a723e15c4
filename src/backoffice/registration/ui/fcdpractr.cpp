/*
 * Keeps work areas in PRACTRA, where an area is one row per city with its code and description
 * repeated in each. An operation button sets modo_ and calls PExecutaOpcao, which opens a
 * transaction and prepares the fields. In the cities panel "+" and "-" write to the table at once
 * inside that transaction; Ok then settles the description and commits, while Cancelar or closing
 * rolls everything back. The grids show two in-memory sets, pracas_ and cidadesPraca_, which are
 * read again from the database after changes, and consulta_ tells that an area is already on view.
 */
#include "backoffice/registration/ui/fcdpractr.h"

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/falhas.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/registration/usos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFCdPracTr* FCdPracTr = nullptr;

namespace {
// The city lookup: dropped down with no city in the box, it moves to the first city the list marks,
// so the box shows, and the code takes, the city the open list sits on (a click beside the list
// only closes it).
class ListaCidades : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before the list drops down, so a selection it makes is already in place when the list
    // appears. Left unset, the list simply opens.
    std::function<void()> aoAbrir;
    void showPopup() override {
        if (aoAbrir) aoAbrir();
        QComboBox::showPopup();
    }
};

const char* const kVazia = "Não existe nenhuma praça de trabalho cadastrada!";
// These texts are compared as they stand with CIDADES.ESTADO, so they must be spelled as that
// column holds them.
const char* const kEstados[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// Makes a read-only grid where a click takes one whole row. The parent passed in owns it, so
// nobody deletes it by hand.
QTableView* Grade(QWidget* pai, const char* nome) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}
} // namespace

namespace {
// A deletion that found no row is no success: the clerk reads who took the area away.
void ContaExclusao(int linhas, const std::string& codigo) {
    // The count is of rows, one per city: an area with three cities gives 3 and still one message,
    // and 0 means the area was already gone.
    if (linhas > 0) plat::ShowMessage(plat::MsgKind::Information, "Praça de trabalho excluída com sucesso!");
    else plat::ShowMessage(plat::MsgKind::Warning, plat::db::TextoRegistroAusente(true, "PRACTRA", "CODPRACA = " + codigo));
}
} // namespace

// Without a connection passed in, the screen works on the one of DbMirvano(). The transaction id
// comes from DbMirvano() in both cases, and Inicia, Confirma, Cancela and Esquece must all use
// that same id.
TFCdPracTr::TFCdPracTr(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FCdPracTr", "Cadastro de Praça de Trabalho", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()), id_(DbMirvano().IdTransacao()) {
    FCdPracTr = this;
    BtCancelar->setText("Ca&ncelar");
    BtProximo->setText(ToQString("P&róximo"));
    BtAnterior->setText("An&terior");
    btnVideoTrei->hide();
    auto* g = new QGridLayout();
    CodPraca = new QLineEdit(this);
    CodPraca->setObjectName("CodPraca");
    // Four characters, the width StrZero pads area codes to and the size of CODIGO in pracas_. A
    // change of width has to reach all of them, ProximoCod included.
    CodPraca->setMaxLength(4);
    Descricao = new QLineEdit(this);
    Descricao->setObjectName("Descricao");
    Descricao->setMaxLength(40);
    connect(Descricao, &QLineEdit::textEdited, Descricao, [this](const QString& t) {
        // textEdited fires for the clerk's typing and not for setText, so this correction does not
        // call itself again.
        if (t != t.toUpper()) Descricao->setText(t.toUpper());
    });
    BtCidades = BotaoRegistro("BtCidades", "Ci&dades", this);
    g->addWidget(new QLabel(ToQString("Código"), this), 0, 0);
    g->addWidget(CodPraca, 0, 1);
    g->addWidget(new QLabel(ToQString("Descrição"), this), 1, 0);
    g->addWidget(Descricao, 1, 1);
    g->addWidget(BtCidades, 2, 1);
    corpo_->addLayout(g);
    GridPracTra = Grade(this, "GridPracTra");
    corpo_->addWidget(GridPracTra, 1);
    GridPracTra->hide();
    // The cities panel.
    PnlCidades = new QWidget(this);
    PnlCidades->setObjectName("PnlCidades");
    auto* lp = new QVBoxLayout(PnlCidades);
    auto* l1 = new QHBoxLayout();
    cbEstados = new QComboBox(PnlCidades);
    cbEstados->setObjectName("cbEstados");
    for (const char* uf : kEstados) cbEstados->addItem(uf);
    // A combo box selects its first item when it is filled. Going back to -1 keeps "no state
    // chosen" apart from the first state, which BtIncCidClick and TomaEstado rely on.
    cbEstados->setCurrentIndex(-1);
    CodCidade = new QLineEdit(PnlCidades);
    CodCidade->setObjectName("CodCidade");
    CodCidade->setMaxLength(5);
    auto* listaCidades = new ListaCidades(PnlCidades);
    MostraCidade = listaCidades;
    MostraCidade->setObjectName("MostraCidade");
    BtIncCid = BotaoRegistro("BtIncCid", "+", PnlCidades);
    BtIncCid->setToolTip(ToQString("Incluir Cidade"));
    BtExcCid = BotaoRegistro("BtExcCid", "-", PnlCidades);
    BtExcCid->setToolTip(ToQString("Excluir Cidade"));
    BtVoltarCid = BotaoRegistro("BtVoltarCid", "&Voltar", PnlCidades);
    // Alt+D is "Ci&dades", on view with it.
    plat::qt::BotaoAoLado(BtIncCid, QKeySequence(Qt::ALT | Qt::Key_U));
    plat::qt::BotaoAoLado(BtExcCid, QKeySequence(Qt::ALT | Qt::Key_X));
    for (QWidget* w : std::initializer_list<QWidget*>{cbEstados, CodCidade, MostraCidade, BtIncCid, BtExcCid, BtVoltarCid})
        l1->addWidget(w);
    lp->addLayout(l1);
    GridCidades = Grade(PnlCidades, "GridCidades");
    lp->addWidget(GridCidades, 1);
    corpo_->addWidget(PnlCidades, 1);
    PnlCidades->hide();

    std::vector<plat::qt::GridColumn> cp(2), cc(3);
    cp[0].field = "CODIGO";
    cp[0].caption = "Código";
    cp[1].field = "DESCRICAO";
    cp[1].caption = "Descrição";
    cc[0].field = "CODIGO";
    cc[0].caption = "Código";
    cc[1].field = "CIDADE";
    cc[1].caption = "Cidade";
    cc[2].field = "UF";
    cc[2].caption = "UF";
    // The field names are those the queries of AbrePracas and AbreCidades give their columns, and
    // the grid columns above use them too, so a renamed field must change in all three places.
    pracas_.AddField("CODIGO", plat::FieldType::String, 4);
    pracas_.AddField("DESCRICAO", plat::FieldType::String, 40);
    cidadesPraca_.AddField("CODIGO", plat::FieldType::String, 7);
    cidadesPraca_.AddField("CIDADE", plat::FieldType::String, 60);
    cidadesPraca_.AddField("UF", plat::FieldType::String, 2);
    modeloPracas_ = std::make_unique<plat::qt::RowSetModel>(pracas_, cp);
    gradePracas_ = std::make_unique<plat::qt::GridHelper>(*GridPracTra, *modeloPracas_);
    modeloCidades_ = std::make_unique<plat::qt::RowSetModel>(cidadesPraca_, cc);
    gradeCidades_ = std::make_unique<plat::qt::GridHelper>(*GridCidades, *modeloCidades_);

    LigaBotoes(this);
    connect(BtCidades, &QPushButton::clicked, this, [this] { BtCidadesClick(); });
    connect(BtIncCid, &QPushButton::clicked, this, [this] { BtIncCidClick(); });
    connect(BtExcCid, &QPushButton::clicked, this, [this] { BtExcCidClick(); });
    connect(BtVoltarCid, &QPushButton::clicked, this, [this] { BtVoltarCidClick(); });
    // A choice made in the state list's drop-down is taken at once (the city controls it enables are
    // what the mouse goes to next); keys and the wheel on the closed list only move through the
    // states, and the state is taken when the list is left (eventFilter).
    connect(cbEstados, &QComboBox::activated, this, [this] {
        // The mark is read and cleared in one go, so a key press counts for one activation and a
        // later mouse choice is not mistaken for it.
        const bool porTecla = estadoPorTecla_;
        estadoPorTecla_ = false;
        if (!porTecla) TomaEstado();
    });
    // Each lookup item carries its city code as data, so a choice by name fills the code box that
    // "+" reads first.
    connect(MostraCidade, &QComboBox::activated, this,
            [this](int i) { CodCidade->setText(MostraCidade->itemData(i).toString()); });
    listaCidades->aoAbrir = [this] {
        // Steps in only when nothing is chosen, the list has items and no code is typed; otherwise
        // opening the list would replace what the clerk already gave.
        if (MostraCidade->currentIndex() >= 0 || MostraCidade->count() == 0 || !CodCidade->text().isEmpty()) return;
        MostraCidade->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the code box has to be filled here as well.
        CodCidade->setText(MostraCidade->itemData(0).toString());
    };
    // A code typed shows its city (the code as "+" takes it, zeros on the left), or none.
    connect(CodCidade, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const std::string c = plat::Trim(FromQString(texto));
        const bool digitos = !c.empty() && c.find_first_not_of("0123456789") == std::string::npos;
        // Typing "123" looks for "00123". A code that is not in the list gives -1 from findData,
        // which empties the lookup instead of leaving the previous city's name beside a new code.
        MostraCidade->setCurrentIndex(digitos ? MostraCidade->findData(ToQString(StrZero(c, 5))) : -1);
    });
    connect(GridPracTra, &QTableView::doubleClicked, this, [this] {
        textoPesquisa_.clear();
        Voltacons();
    });
    // The "-" button deletes the city remembered here, so a row has to be clicked before it can be
    // removed.
    connect(GridCidades, &QTableView::clicked, this, [this] {
        if (!cidadesPraca_.IsEmpty()) cidadeSelecionada_ = cidadesPraca_.FieldByName("CODIGO").AsString();
    });

    // FormCreate.
    modo_.clear();
    // An empty code is how the screen asks for a blank city list; the same call is used after a
    // save, a cancel and a printout.
    AbreCidades("");
    PreencheCidadesDoEstado("");
    AbrePracas();
    resize(560, 360);
    // Ok off until an operation starts, so the first activation brings the screen to its idle state
    // by the user's level (from the menu as from the salespeople screen).
    BtOk->setEnabled(false);
    ObservaFilhos();
    // An area is its description and its cities: "Cidades" comes between them and Ok, as the panel's
    // Voltar hands on to Ok.
    QWidget::setTabOrder(Descricao, BtCidades);
}

TFCdPracTr::~TFCdPracTr() { Esquece(); }

void TFCdPracTr::Esquece() {
    // Closing leaves nothing half written: an operation's open transaction is rolled back.
    if (con_.InTransaction(id_)) con_.Rollback(id_);
    // Both steps of this method test first, so it can run on closing and again from the destructor
    // without a second rollback.
    if (FCdPracTr == this) FCdPracTr = nullptr;
}

void TFCdPracTr::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina("Cadastro de Praça de Trabalho");
    FormActivate();
}

void TFCdPracTr::FormActivate() {
    // Ok enabled marks an operation under way: coming back to the screen must not wipe what was
    // typed. With Ok off there is nothing to keep, and the screen returns to idle.
    if (!BtOk->isEnabled()) HabilitaOpcao();
}

// Joins a transaction already open instead of starting another, so any step about to write can
// call it without knowing what ran before.
void TFCdPracTr::Inicia() {
    if (!con_.InTransaction(id_)) con_.StartTransaction(id_);
}
void TFCdPracTr::Confirma() {
    if (con_.InTransaction(id_)) con_.Commit(id_);
    // The count speaks of removals inside the open transaction. Once that ends, a leftover count
    // would make AreaAindaExiste answer true for the next area without looking.
    cidadesRetiradas_ = 0;
}
void TFCdPracTr::Cancela() {
    if (con_.InTransaction(id_)) con_.Rollback(id_);
    // The removals were undone with the rollback, so none may count any longer.
    cidadesRetiradas_ = 0;
}

// Gives one line per area although the table has one per city. The description comes from a
// subquery picking a single row, because selecting it directly would list an area twice if two of
// its rows differed. The set ends on its first line, so a caller that needs a certain area must
// Locate it afterwards.
void TFCdPracTr::AbrePracas() {
    plat::db::Query q(con_);
    q.SetSQL("Select Distinct Practra.CodPraca as Codigo,\n(Select First 1 Prac2.Descricao From PracTra as Prac2 Where "
             "Prac2.CodPraca = Practra.codpraca) as Descricao\n   from practra\n order by 1");
    q.Open();
    pracas_.EmptyDataSet();
    pracas_.LoadFromQuery(q);
    pracas_.First();
}

// Replaces the city list with that of one area, ordered by city name. The inner join leaves out a
// row whose city is not in CIDADES.
void TFCdPracTr::AbreCidades(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("Select Cidades.codcidade as Codigo, cidades.cidade,cidades.estado as UF\n   from cidades\ninner join practra "
             "on practra.codcidade = Cidades.codcidade\nWhere practra.codpraca = :pCodpraca\norder by 2");
    q.ParamByName("pCodpraca").AsString(codigo);
    q.Open();
    cidadesPraca_.EmptyDataSet();
    cidadesPraca_.LoadFromQuery(q);
    cidadesPraca_.First();
}

// Reads the areas again before judging, so the answer follows the database and not an old list;
// true means the caller must stop. The reading also moves pracas_ to its first line, so callers
// take the area from the code box and not from the current row.
bool TFCdPracTr::PracasVazias() {
    AbrePracas();
    if (!pracas_.IsEmpty()) return false;
    plat::ShowMessage(plat::MsgKind::Warning, kVazia);
    return true;
}

// The message comes first, then the clearing, then the focus. A description is passed with limpa
// false so that its text stays, and a disabled or hidden field is not given the focus.
void TFCdPracTr::Falha(QWidget* w, const std::string& m, bool limpa) {
    plat::ShowMessage(plat::MsgKind::Warning, m);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && limpa) e->clear();
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

// Changes the screen only. An open transaction stays open here; ending it belongs to Confirma,
// Cancela or Esquece.
void TFCdPracTr::HabilitaOpcao() {
    EdicaoRecomeca();
    consulta_ = false;
    modo_.clear();
    cidadeSelecionada_.clear();
    for (QLineEdit* e : {CodPraca, Descricao}) {
        e->setEnabled(false);
        e->clear();
    }
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BtProximo->hide();
    BtAnterior->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{BtCidades, CodCidade, MostraCidade, cbEstados, BtIncCid, BtExcCid})
        w->setEnabled(false);
    const std::string n = NivelAcessoForm("FCdPracTr");
    if (n == "3" || n == "2" || n == "1") BotoesPorNivel(n);
}

void TFCdPracTr::PExecutaOpcao() {
    EdicaoRecomeca();
    // Opened before the mode is looked at, so that cities added or removed during the operation
    // fall inside the transaction that Ok commits and Cancelar undoes.
    Inicia();
    CodPraca->setEnabled(false);
    Descricao->setEnabled(false);
    BtCancelar->setEnabled(true);
    BtCidades->setEnabled(true);
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtIncCid, BtExcCid}) b->setEnabled(false);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        // CodPraca stays disabled because the code is proposed, not typed; CodPracaExit2 then
        // skips its checks, which would refuse a code not yet in the table.
        for (QWidget* w : std::initializer_list<QWidget*>{BtOk, Descricao, BtIncCid, BtExcCid}) w->setEnabled(true);
        CodPraca->clear();
        Descricao->clear();
        ProximoCod();
        Descricao->setFocus();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        for (QWidget* w : std::initializer_list<QWidget*>{BtOk, BtIncCid, BtExcCid, CodCidade, MostraCidade, cbEstados})
            w->setEnabled(true);
        // With an area on view only its description opens. The code is locked and Próximo and
        // Anterior go off, so the typing cannot end up on another area. Without one, the clerk
        // first types a code.
        if (consulta_) {
            Descricao->setEnabled(true);
            CodPraca->setEnabled(false);
            BtProximo->setEnabled(false);
            BtAnterior->setEnabled(false);
            Descricao->setFocus();
        } else {
            CodPraca->clear();
            Descricao->clear();
            CodPraca->setEnabled(true);
            CodPraca->setFocus();
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            // PExclui clears consulta_ before it comes back to this method, so the nested call
            // takes the other branch and the two do not loop.
            PExclui();
        } else {
            CodPraca->clear();
            Descricao->clear();
            BtOk->setEnabled(true);
            CodPraca->setEnabled(true);
            CodPraca->setFocus();
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        BtOk->setEnabled(true);
        CodPraca->setEnabled(true);
        CodPraca->setFocus();
    } else if (modo_ == "L") {
        BtCancelar->setEnabled(false);
        BtCidades->setEnabled(false);
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        SetPainel(0, "Listagem");
        PImprime();
    }
}

// Proposes the highest code plus one: "0041" gives "0042", and an empty table gives "0001". The
// zeros on the left matter, since among codes of one width the highest text is also the highest
// number.
void TFCdPracTr::ProximoCod() {
    plat::db::Query q(con_);
    q.SetSQL("SELECT MAX(CODPRACA) FROM PRACTRA");
    q.Open();
    const std::string ultimo = q.Eof() || q.Fields(0).IsNull() ? std::string() : plat::Trim(q.Fields(0).AsString());
    CodPraca->setText(ToQString(ultimo.empty() ? "0001" : StrZero(std::to_string(std::stoll(ultimo) + 1), 4)));
}

// Takes the typed area code and brings the area on view. A disabled box means the code was settled
// earlier, so the checks are skipped. Success sets consulta_ in both cases; a failure returns
// false with consulta_ untouched and the box cleared for a new try.
bool TFCdPracTr::CodPracaExit2() {
    if (CodPraca->isEnabled()) {
        std::string codigo = FromQString(CodPraca->text());
        if (plat::Trim(codigo).empty()) {
            Falha(CodPraca, "Código não pode ficar em branco!", true);
            return false;
        }
        // Padded before it is checked and searched: "12" becomes "0012", the form in which the
        // table holds it.
        codigo = StrZero(codigo, 4);
        CodPraca->setText(ToQString(codigo));
        if (!EhInteiro(codigo)) {
            Falha(CodPraca, "Código inválido!", true);
            return false;
        }
        // Read again so that an area another station has just added is found too.
        AbrePracas();
        if (!pracas_.Locate("CODIGO", plat::Variant(codigo))) {
            Falha(CodPraca, "Código não cadastrado!", true);
            return false;
        }
        // Shows the row Locate has just stopped on, so nothing may move pracas_ between the two.
        PMostraDados();
        CodPraca->setEnabled(false);
        if (modo_ == "A") {
            Descricao->setEnabled(true);
            Descricao->setFocus();
        } else if (modo_ == "E") {
            BtOk->setFocus();
        } else if (modo_ == "C") {
            // Voltacons changes modo_ to "P", so when Ok brought the clerk here no saving branch
            // of BtOkClick matches afterwards.
            Voltacons();
        }
    }
    consulta_ = true;
    return true;
}

bool TFCdPracTr::DescricaoExit2() {
    // A disabled description passes unchecked, since the clerk cannot correct it in that state.
    if (Descricao->isEnabled() && plat::Trim(FromQString(Descricao->text())).empty()) {
        Falha(Descricao, "Descrição não pode ficar em branco!", false);
        return false;
    }
    return true;
}

void TFCdPracTr::PMostraDados() {
    if (pracas_.IsEmpty()) return;
    CodPraca->setText(ToQString(pracas_.FieldByName("CODIGO").AsString()));
    Descricao->setText(ToQString(pracas_.FieldByName("DESCRICAO").AsString()));
    // Kept as the text to compare with: PAlteracao writes the description only if the box differs
    // from it.
    descricaoCarregada_ = pracas_.FieldByName("DESCRICAO").AsString();
    AbreCidades(pracas_.FieldByName("CODIGO").AsString());
}

// Puts the area pracas_ stands on into the consult view: fields locked, Ok off, Próximo and
// Anterior on. It ends with modo_ "P" and consulta_ true, which lets Alterar and Excluir act on
// this area without asking for a code.
void TFCdPracTr::Voltacons() {
    SetPainel(0, "Consulta");
    CodPraca->setEnabled(false);
    Descricao->setEnabled(false);
    PMostraDados();
    for (QWidget* w : std::initializer_list<QWidget*>{CodPraca, Descricao, BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair})
        w->show();
    GridPracTra->hide();
    BtVoltar->hide();
    const std::string n = NivelAcessoForm("FCdPracTr");
    // Level "3" may alter and delete and level "2" may alter; with another level both buttons stay
    // off here.
    BtAlt->setEnabled(n == "3" || n == "2");
    BtExc->setEnabled(n == "3");
    for (QPushButton* b : {BtInc, BtCons, BtPesq, BtLista}) b->setEnabled(false);
    BtProximo->show();
    BtAnterior->show();
    BtProximo->setEnabled(true);
    BtAnterior->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{CodCidade, MostraCidade, cbEstados, BtIncCid, BtExcCid}) w->setEnabled(false);
    BtCidades->setEnabled(true);
    modo_ = "P";
    consulta_ = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    BtProximo->setFocus();
}

// The one operation that does not ask PracasVazias, as the first area has to be added to an empty
// table.
void TFCdPracTr::BtIncClick() {
    modo_ = "I";
    PExecutaOpcao();
}

void TFCdPracTr::BtAltClick() {
    if (PracasVazias()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TFCdPracTr::BtConsClick() {
    if (PracasVazias()) return;
    modo_ = "C";
    PExecutaOpcao();
}

void TFCdPracTr::BtListaClick() {
    if (PracasVazias()) return;
    modo_ = "L";
    PExecutaOpcao();
}

void TFCdPracTr::BtExcClick() {
    if (PracasVazias()) return;
    modo_ = "E";
    // Without an area on view the deletion goes through a typed code and Ok, ending in PExclui.
    // With one on view it is done right below.
    if (!consulta_) {
        PExecutaOpcao();
        return;
    }
    // From the consult view.
    BtCidades->setEnabled(false);
    // Read from the box, because PracasVazias above has moved pracas_ to its first line.
    const std::string codigo = FromQString(CodPraca->text());
    if (PracaVinculada(codigo)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não é permitido a exclusão, pois existe(m) vendedor(es) vinculado(s) "
                                                  "a esta Praça de Trabalho.");
        return;
    }
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Informe o código da praça a ser excluída!");
        return;
    }
    if (plat::ConfirmDefaultNo("Confirma a exclusão desta praça de trabalho?")) {
        Inicia();
        int linhas = 0;
        // A false return means the deletion was rolled back and the clerk told, so the commit
        // below must not be reached.
        if (!ApagaAreaOuDizPorque(codigo, linhas)) return;
        // Committed before the message, so the deleted rows are not held while the clerk reads it.
        Confirma();
        ContaExclusao(linhas, codigo);
        // Clears the view and starts "E" again with an empty code, ready for the next deletion;
        // PExecutaOpcao opens a new transaction for it.
        consulta_ = false;
        modo_ = "E";
        PExecutaOpcao();
        AbrePracas();
    }
}

void TFCdPracTr::BtPesqClick() {
    if (PracasVazias()) return;
    SetPainel(0, "Pesquisa");
    textoPesquisa_.clear();
    modo_ = "P";
    // Marks the search as a view: choosing a row by Enter or a double click leads to Voltacons,
    // which shows the row pracas_ stands on.
    consulta_ = true;
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair}) b->hide();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    pracas_.First();
    GridPracTra->show();
    GridPracTra->setFocus();
}

void TFCdPracTr::BtVoltarClick() {
    textoPesquisa_.clear();
    modo_.clear();
    consulta_ = false;
    GridPracTra->hide();
    // The buttons come back before HabilitaOpcao, which then decides which of them are enabled.
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtSair}) b->show();
    HabilitaOpcao();
    BtVoltar->hide();
}

void TFCdPracTr::BtCancelarClick() {
    modo_.clear();
    HabilitaOpcao();
    AbreCidades("");
    Cancela();
    // Read after the rollback; earlier it would still list an area whose rows are just being
    // undone.
    AbrePracas();
}

void TFCdPracTr::BtProximoClick() {
    if (pracas_.IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, kVazia);
        return;
    }
    // Goes round: a step past the last area lands on the first, with a beep so that the clerk
    // notices the turn. PMostraDados then also loads the cities of the new area.
    pracas_.Next();
    if (pracas_.Eof()) {
        pracas_.First();
        Beep()();
    }
    PMostraDados();
}

void TFCdPracTr::BtAnteriorClick() {
    if (pracas_.IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, kVazia);
        return;
    }
    // The mirror of Próximo: a step before the first area lands on the last, again with a beep.
    pracas_.Prior();
    if (pracas_.Bof()) {
        pracas_.Last();
        Beep()();
    }
    PMostraDados();
}

// Writes the description to all rows of the area, as each city's row has its own copy. An area
// with no row yet is left without any effect.
void TFCdPracTr::AtualizaDescricao() {
    plat::db::Query q(con_);
    q.SetSQL("Update PRACTRA set DESCRICAO = :PDescricao WHERE CODPRACA = :pCodPraca");
    q.ParamByName("PDescricao").AsString(FromQString(Descricao->text()));
    q.ParamByName("pCodPraca").AsString(FromQString(CodPraca->text()));
    q.ExecSQL();
}

// An area is its rows: one another station deleted while this screen altered it would be written
// again, under its code, by the next city added or by Ok. Its rows are locked, so a deletion still
// open on another station is waited for and then seen. An area whose cities the clerk removed in
// this alteration lives on in this transaction only, and takes a city as before; an empty city list
// read again from the database is not that: only the rows the clerk's own "-" deleted count.
bool TFCdPracTr::AreaAindaExiste(const std::string& codigo) {
    if (cidadesRetiradas_ > 0) return true;
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODCIDADE FROM PRACTRA WHERE CODPRACA = :P WITH LOCK");
    q.ParamByName("P").AsString(codigo);
    bool existe = false;
    // Runs to the last row instead of stopping at the first, since WITH LOCK takes a row as it is
    // fetched and an early stop would leave the other cities' rows free.
    for (q.Open(); !q.Eof(); q.Next()) existe = true;
    return existe;
}

// Another station altering the area holds its rows until its Ok: the deletion waits the
// connection's bound, then the clerk reads which area another station holds (or, only when a read
// finds no row left, that it was deleted), and nothing of this deletion is written.
bool TFCdPracTr::ApagaAreaOuDizPorque(const std::string& codigo, int& linhas) {
    try {
        linhas = ApagaArea(codigo);
        return true;
    } catch (const plat::db::DbError& e) {
        // The rollback comes before the message, so locks are let go while the clerk reads. It
        // also closes the transaction, which is why PExclui and BtExcClick call Inicia before each
        // attempt.
        Cancela();
        plat::ShowMessage(plat::MsgKind::Warning, plat::TextoDaFalha(e));
        return false;
    }
}

// Removes the whole area in one statement, cities included, and returns how many rows went. Zero
// is no error here; ContaExclusao turns it into a warning.
int TFCdPracTr::ApagaArea(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("DELETE FROM PRACTRA WHERE CODPRACA = :PCODPRACA");
    q.ParamByName("PCODPRACA").AsString(codigo);
    return q.ExecSQL();
}


bool TFCdPracTr::PracaVinculada(const std::string& codigo) {
    try {
        // The namespace is needed: without it the name would be looked up in this class first.
        return cadastros::PracaVinculada(con_, codigo);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error,
                          std::string("Problemas ao consultar Praça de Trabalho para o Vendedor.\nMotivo: ") + e.what());
        // An area whose salespeople cannot be checked is not deleted.
        return true;
    }
}

void TFCdPracTr::BtOkClick() {
    // The code comes first, since the checks below read the area and the cities it loads. After a
    // typed code the same click goes on to save or delete.
    if (!CodPracaExit2()) return;
    // An alteration whose area another station deleted saves nothing: the clerk reads why, and the
    // typing and the mode stay.
    if (modo_ == "A" && !CodPraca->isEnabled() && !AreaAindaExiste(StrZero(FromQString(CodPraca->text()), 4))) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          plat::db::TextoRegistroAusente(false, "PRACTRA",
                                                         "CODPRACA = " + StrZero(FromQString(CodPraca->text()), 4)));
        return;
    }
    // Cities are the rows of an area, so without one there is nothing to hold the description. The
    // focus goes to the button that opens the panel.
    if (cidadesPraca_.IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhuma cidade cadastrada para esta praça!");
        BtCidades->setFocus();
        return;
    }
    if (!DescricaoExit2()) return;
    if (modo_ == "I") {
        // The rows were inserted by "+" with the description as it was then; this brings all of
        // them to the final text before the commit.
        AtualizaDescricao();
        Confirma();
        plat::ShowMessage(plat::MsgKind::Information, "Praça de trabalho gravada com sucesso!");
        CodPraca->clear();
        CodCidade->clear();
        MostraCidade->setCurrentIndex(-1);
        AbreCidades("");
        Descricao->clear();
        // Asked after the commit, so the area just saved counts and the next code follows it. The
        // screen stays in "I", and the next "+" opens a new transaction.
        ProximoCod();
        Descricao->setFocus();
    } else if (modo_ == "A") {
        if (FromQString(CodPraca->text()).empty()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Código não pode ficar em branco!");
            return;
        }
        PAlteracao();
    } else if (modo_ == "E") {
        if (FromQString(CodPraca->text()).empty()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Código não pode ficar em branco!");
            return;
        }
        PExclui();
    }
}

// Closes an alteration whose city changes are already in the transaction, so only the description
// may still need writing. It is compared with the text PMostraDados loaded.
void TFCdPracTr::PAlteracao() {
    AbrePracas();
    const std::string codigo = StrZero(FromQString(CodPraca->text()), 4);
    if (!pracas_.Locate("CODIGO", plat::Variant(codigo))) {
        plat::ShowMessage(plat::MsgKind::Warning, "Praça de trabalho informada não encontrada!");
    } else {
        if (FromQString(Descricao->text()) != descricaoCarregada_) AtualizaDescricao();
        Confirma();
        AbrePracas();
        AbreCidades(codigo);
        // AbrePracas went back to the first line; without this Voltacons would show the first area
        // instead of the altered one.
        pracas_.Locate("CODIGO", plat::Variant(codigo));
        plat::ShowMessage(plat::MsgKind::Information, "Alteração gravada com sucesso!");
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    }
    // Also reached when the area was not found or PExecutaOpcao opened a new transaction, so none
    // stays open afterwards. If Confirma above has already ended it, this does nothing but reset
    // the count.
    Confirma();
}

// Deletes the area whose code is in the box, after the check on linked salespeople and a question
// whose default is no. Apart from a database refusal, each outcome ends in "E" with an empty code.
void TFCdPracTr::PExclui() {
    const std::string codigo = StrZero(FromQString(CodPraca->text()), 4);
    // The typed-code road probes the salespeople as the consult view's does.
    if (PracaVinculada(codigo)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não é permitido a exclusão, pois existe(m) vendedor(es) vinculado(s) "
                                                  "a esta Praça de Trabalho.");
    } else if (plat::ConfirmDefaultNo("Você deseja excluir esta praça com todas as cidades relacionadas a ela?")) {
        // A refused attempt before this one has rolled back and closed the transaction, so it may
        // have to be opened again.
        Inicia();
        int linhas = 0;
        // Refused: the code stays typed and the screen in Exclusão, for the clerk to try again.
        if (!ApagaAreaOuDizPorque(codigo, linhas)) return;
        ContaExclusao(linhas, codigo);
    }
    // Ends the transaction after a deletion, a "no" or a linked area alike; PExecutaOpcao below
    // starts the next.
    Confirma();
    AbrePracas();
    modo_ = "E";
    // Must be false before PExecutaOpcao, which in "E" with an area on view would call PExclui
    // again.
    consulta_ = false;
    PExecutaOpcao();
}

// Swaps the screen's buttons for the cities panel; BtVoltarCidClick is the way back and must
// restore what is hidden here.
void TFCdPracTr::BtCidadesClick() {
    for (QPushButton* b : Operacoes()) b->hide();
    for (QPushButton* b : {BtSair, BtOk, BtCancelar, BtProximo, BtAnterior, BtVoltar}) b->hide();
    PnlCidades->show();
    setWindowTitle(ToQString("Inclusão de Cidades por Praça de Trabalho"));
    BtVoltarCid->setFocus();
    // Cities can be changed only while adding or altering. In the consult view the panel opens
    // with the controls Voltacons disabled, just for reading.
    if (modo_ == "I" || modo_ == "A") {
        AbreCidades(FromQString(CodPraca->text()));
        BtIncCid->setEnabled(true);
        BtExcCid->setEnabled(true);
        cbEstados->setEnabled(true);
        // The city code and its lookup wait for a state: EscolheEstado enables them once the list
        // holds that state's cities.
        CodCidade->setEnabled(false);
        MostraCidade->setEnabled(false);
        cbEstados->setFocus();
    }
}

// Fills the lookup with the city name as text and the code as data, the pair findData and
// currentData work on elsewhere.
void TFCdPracTr::PreencheCidadesDoEstado(const std::string& uf) {
    MostraCidade->clear();
    plat::db::Query q(con_);
    // Without a state every city is offered; a state chosen narrows the list to its cities.
    if (uf.empty()) {
        q.SetSQL("SELECT CODCIDADE, CIDADE FROM CIDADES ORDER BY CIDADE, CODCIDADE");
    } else {
        q.SetSQL("SELECT CODCIDADE, CIDADE FROM CIDADES WHERE ESTADO = :UF ORDER BY CIDADE, CODCIDADE");
        q.ParamByName("UF").AsString(uf);
    }
    for (q.Open(); !q.Eof(); q.Next())
        MostraCidade->addItem(ToQString(q.Fields(1).AsString()), ToQString(q.Fields(0).AsString()));
    // The first item added becomes the current one by itself; -1 takes that back, so no city
    // counts as chosen until the clerk picks one.
    MostraCidade->setCurrentIndex(-1);
}

// Takes the state in order: the list is narrowed first, then the old code is cleared, as it may
// belong to another state, and the focus goes to the code last.
void TFCdPracTr::EscolheEstado(const std::string& uf) {
    cbEstados->setCurrentText(ToQString(uf));
    PreencheCidadesDoEstado(uf);
    CodCidade->setEnabled(true);
    CodCidade->clear();
    MostraCidade->setEnabled(true);
    CodCidade->setFocus();
}

bool TFCdPracTr::SobeLivre(QObject*) { return true; }

void TFCdPracTr::TomaEstado() {
    // EscolheEstado moves the focus, and the state list losing it brings eventFilter back here.
    // The mark stops that second round, which would query the cities again. An index below 0 means
    // no state to take.
    if (tomandoEstado_ || cbEstados->currentIndex() < 0) return;
    tomandoEstado_ = true;
    EscolheEstado(FromQString(cbEstados->currentText()));
    tomandoEstado_ = false;
}

bool TFCdPracTr::eventFilter(QObject* obj, QEvent* event) {
    // The state is taken when its list is left, not at each item the keys pass over: a letter that
    // finds a state, or an arrow, keeps the focus there, so the next key typed still reaches the
    // list. Leaving towards another window, a menu or the list's own drop-down is not leaving the
    // list; a list disabled or hidden meanwhile (Cancelar, Voltar) chooses nothing.
    if (obj == cbEstados) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                // F4, Space and Alt with an arrow drop the list down: what is picked there is taken.
                const auto* k = static_cast<QKeyEvent*>(event);
                // True for a key that merely moves through the closed list, such as "S" or an
                // arrow, and false for one that opens it. The activated handler reads this to tell
                // the two apart.
                estadoPorTecla_ = !(k->key() == Qt::Key_F4 || k->key() == Qt::Key_Space ||
                                    ((k->modifiers() & Qt::AltModifier) &&
                                     (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)));
                break;
            }
            case QEvent::Wheel: estadoPorTecla_ = true; break;
            case QEvent::KeyRelease:
            // A key counts from its press to its release. Afterwards, or when the mouse is
            // pressed, a choice is again taken at once.
            case QEvent::MouseButtonPress: estadoPorTecla_ = false; break;
            case QEvent::FocusOut: {
                estadoPorTecla_ = false;
                const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
                // Qt has already moved the focus when FocusOut arrives, so this is where it went.
                // It is null when no widget of the application has it, and then no state is taken.
                QWidget* destino = QApplication::focusWidget();
                if (motivo != Qt::PopupFocusReason && motivo != Qt::ActiveWindowFocusReason &&
                    motivo != Qt::MenuBarFocusReason && destino && isAncestorOf(destino) && cbEstados->isEnabled() &&
                    cbEstados->isVisible())
                    TomaEstado();
                break;
            }
            default: break;
        }
    }
    // The base sees the event in any case; the cases above only watch and never consume it.
    return TFRegistro::eventFilter(obj, event);
}

// Enter on the city code or its lookup: nothing in either opens the lookup for the clerk to pick
// from; a code is taken as the lookup lists it (zeros on the left, among the chosen state's cities)
// and shown there; then "+" is next.
bool TFCdPracTr::CodCidadeExit2() {
    // Disabled means no state was chosen yet, so there is no code to check.
    if (!CodCidade->isEnabled()) return true;
    std::string codigo = plat::Trim(FromQString(CodCidade->text()));
    if (codigo.empty() && MostraCidade->currentIndex() < 0) {
        MostraCidade->setFocus();
        MostraCidade->showPopup();
        return false;
    }
    // An empty code that gets this far has a city chosen in the lookup, which BtIncCidClick reads
    // by itself. A typed "57" is searched as "00057".
    if (!codigo.empty()) {
        codigo = StrZero(codigo, 5);
        const int i = MostraCidade->findData(ToQString(codigo));
        if (i < 0) {
            plat::ShowMessage(plat::MsgKind::Warning, "Código da cidade não cadastrado!");
            CodCidade->clear();
            MostraCidade->setCurrentIndex(-1);
            CodCidade->setFocus();
            return false;
        }
        CodCidade->setText(ToQString(codigo));
        MostraCidade->setCurrentIndex(i);
    }
    BtIncCid->setFocus();
    return true;
}

// Adds one city to the area by inserting a PRACTRA row. The state, the code, the duplicate and the
// city itself are checked in that order, and nothing is written unless all pass. The row stays
// pending in the transaction until Ok.
void TFCdPracTr::BtIncCidClick() {
    const std::string uf = cbEstados->currentIndex() < 0 ? std::string() : FromQString(cbEstados->currentText());
    if (uf.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Estado não pode ficar em branco!");
        cbEstados->setFocus();
        cbEstados->showPopup();
        return;
    }
    std::string codigo = FromQString(CodCidade->text());
    // The typed code has precedence; the lookup is asked only when the box is empty.
    if (codigo.empty() && MostraCidade->currentIndex() >= 0) codigo = FromQString(MostraCidade->currentData().toString());
    if (plat::Trim(codigo).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código da cidade não pode ficar em branco!");
        return;
    }
    codigo = StrZero(codigo, 5);
    // Checked after the padding, since the list holds full codes: a plain "57" would not match
    // "00057" and the city would go in twice.
    if (cidadesPraca_.Locate("CODIGO", plat::Variant(codigo))) {
        plat::ShowMessage(plat::MsgKind::Warning, "Cidade já cadastrada para esta praça!");
        return;
    }
    const std::string area = FromQString(CodPraca->text());
    plat::db::Query c(con_);
    // Code and state must match together, so a city that exists but lies in another state is
    // refused as well.
    c.SetSQL("SELECT CODCIDADE FROM CIDADES WHERE CODCIDADE = :C AND ESTADO = :UF");
    c.ParamByName("C").AsString(codigo);
    c.ParamByName("UF").AsString(uf);
    c.Open();
    if (c.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Cidade informada não cadastrada!");
    } else {
        Inicia();
        // Asked in "A" only, because a new area has no row until its first city goes in. It
        // follows Inicia so that the row locks belong to this transaction.
        if (modo_ == "A" && !AreaAindaExiste(area)) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              plat::db::TextoRegistroAusente(false, "PRACTRA", "CODPRACA = " + StrZero(area, 4)));
            AbreCidades(area);
            return;
        }
        plat::db::Query q(con_);
        q.SetSQL("INSERT INTO PRACTRA (CODPRACA, DESCRICAO, CODCIDADE) VALUES (:P, :D, :C)");
        q.ParamByName("P").AsString(area);
        q.ParamByName("D").AsString(FromQString(Descricao->text()));
        q.ParamByName("C").AsString(codigo);
        q.ExecSQL();
        // Rows from earlier cities may hold an older text if the description was changed in
        // between; this makes all rows of the area agree with the box.
        AtualizaDescricao();
    }
    AbreCidades(area);
}

// Removes the clicked city from the area, pending in the transaction until Ok. Removing the last
// one leaves the area without a row, and Ok refuses to save until a city is added.
void TFCdPracTr::BtExcCidClick() {
    if (cidadesPraca_.IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhuma cidade cadastrada!");
        return;
    }
    if (cidadeSelecionada_.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhuma cidade selecionada para exclusão!");
        return;
    }
    Inicia();
    plat::db::Query q(con_);
    q.SetSQL("DELETE FROM PRACTRA WHERE CODPRACA = :P AND CODCIDADE = :C");
    q.ParamByName("P").AsString(FromQString(CodPraca->text()));
    q.ParamByName("C").AsString(cidadeSelecionada_);
    const int retiradas = q.ExecSQL();
    // AreaAindaExiste reads this count: after two removals it is 2, and the area is taken as still
    // existing even if none of its rows is left. A delete that hit no row adds 0.
    cidadesRetiradas_ += retiradas;
    // A city another station took away first is not one the clerk removed.
    if (retiradas == 0)
        plat::ShowMessage(plat::MsgKind::Warning,
                          plat::db::TextoRegistroAusente(true, "PRACTRA",
                                                         "CODPRACA = " + FromQString(CodPraca->text()) +
                                                             ", CODCIDADE = " + cidadeSelecionada_));
    AbreCidades(FromQString(CodPraca->text()));
    // Cleared last, since the warning above still names the city. It also stops a second click on
    // "-" from trying the same one.
    cidadeSelecionada_.clear();
}

// Closes the panel without saving or undoing: the city changes wait for Ok or Cancelar. The state
// and the code are emptied and the lookup is filled with all cities again, ready for the next
// opening.
void TFCdPracTr::BtVoltarCidClick() {
    PnlCidades->hide();
    setWindowTitle(ToQString("Cadastro de Praça de Trabalho"));
    for (QPushButton* b : Operacoes()) b->show();
    for (QPushButton* b : {BtSair, BtOk, BtCancelar}) b->show();
    // Próximo and Anterior return only for an area in the consult view; in the other operations
    // they stay hidden.
    if (consulta_ && modo_ == "P") {
        BtProximo->show();
        BtAnterior->show();
    }
    cidadeSelecionada_.clear();
    CodCidade->clear();
    cbEstados->setCurrentIndex(-1);
    PreencheCidadesDoEstado("");
    if (modo_ == "I" || modo_ == "A") BtOk->setFocus();
    else BtCancelar->setFocus();
}

void TFCdPracTr::PImprime() {
    // "C" leaves without printing, "V" shows the report on screen, and any other answer prints it.
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C") {
        show();
        BtLista->setFocus();
        return;
    }
    TPrintFast p;
    p.SetPreview(escolha == "V");
    p.SetPageHeader(true);
    p.HeaderData.Title1 = "Listagem de Praças de Trabalho";
    p.HeaderData.Left2 = NomeEmpresaRelatorio;
    p.HeaderData.Left3 = NomeSistemaRelatorio;
    p.HeaderData.Right2 = "Usuario: " + NomeUsuarioLogado;
    // The headings are spaced by hand for the column numbers passed to imprime below, so the two
    // must be changed together.
    p.HeaderData.ColHeader1 = "Codigo    Descricao                                 Cidade                                   Estado,000";
    p.PageWidth = 100;
    ConfiguraRelatorio(p, "FCdPracTr");
    // Walks the areas and loads each one's cities in turn. The area's code and description leave
    // the line open, so its first city prints beside them and the following ones under it.
    for (pracas_.First(); !pracas_.Eof(); pracas_.Next()) {
        const std::string codigo = pracas_.FieldByName("CODIGO").AsString();
        p.imprime("", codigo, 1, false);
        p.imprime("", pracas_.FieldByName("DESCRICAO").AsString(), 10, false);
        AbreCidades(codigo);
        for (cidadesPraca_.First(); !cidadesPraca_.Eof(); cidadesPraca_.Next()) {
            p.imprime("", cidadesPraca_.FieldByName("CODIGO").AsString(), 52, false);
            p.imprime("", cidadesPraca_.FieldByName("CIDADE").AsString(), 60, false);
            p.imprime("", cidadesPraca_.FieldByName("UF").AsString(), 93, false);
            p.imprime("", "", 99, true);
        }
        // Ends the line of an area that listed no city. After cities, whose lines are already
        // closed, it leaves a blank line before the dashes.
        p.imprime("", "", 0, true);
        p.imprime("", p.ReplicaCaractere('-', 100), 0, true);
    }
    p.novaPagina();
    p.finaliza();
    // The loop used the city set of the screen itself, which still holds the last area printed.
    AbreCidades("");
    show();
}

bool TFCdPracTr::TeclaEnter(QObject* obj) {
    if (obj == CodPraca) {
        const bool ok = CodPracaExit2();
        // The check may have moved the focus already, to the description or to Ok. Moving on only
        // while the box still has it avoids skipping a field.
        if (ok && CodPraca->hasFocus()) focusNextChild();
        return true;
    }
    if (obj == Descricao) {
        if (DescricaoExit2() && Descricao->hasFocus()) focusNextChild();
        return true;
    }
    if (obj == CodCidade || obj == MostraCidade) {
        // The result is not needed: CodCidadeExit2 places the focus itself, whether the code was
        // good or not.
        CodCidadeExit2();
        return true;
    }
    // The city code hands the focus to "+": Enter adds the city once and goes on, so a second
    // Enter never offers the same city again.
    if (obj == BtIncCid) {
        // Leaving the button with Tab passes over it without adding the city.
        if (!SaidaPorTab() && BtIncCid->isEnabled()) BtIncCid->click();
        // BtIncCidClick may have sent the focus to the state list because no state was chosen;
        // then it must stay there.
        if (BtIncCid->hasFocus()) focusNextChild();
        return true;
    }
    return TFRegistro::TeclaEnter(obj);
}

// Handles the keys of the search grid: Enter takes the row, and typed characters build up a search
// text. True means the key is used up; false lets it go on.
bool TFCdPracTr::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridPracTra) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        textoPesquisa_.clear();
        Voltacons();
        return true;
    }
    // The text is dropped but the key passes on, so leaving the search is not decided here.
    if (k->key() == Qt::Key_Escape) {
        textoPesquisa_.clear();
        return false;
    }
    const std::string t = FromQString(k->text());
    // The cast keeps the first byte of an accented letter above 32, as a signed char would make it
    // negative. Space and control keys are not search text.
    if (!t.empty() && static_cast<unsigned char>(t[0]) > 32) {
        textoPesquisa_ += t;
        bool achou = false;
        // Stops at the first code not below the text, which works because AbrePracas sorts by
        // code. With areas 0005 and 0010, typing "001" lands on 0010. If none is that high, the
        // grid returns to the first area.
        for (pracas_.First(); !pracas_.Eof(); pracas_.Next())
            if (pracas_.FieldByName("CODIGO").AsString() >= textoPesquisa_) {
                achou = true;
                break;
            }
        if (!achou) pracas_.First();
        return true;
    }
    return false;
}

void TFCdPracTr::TeclaEsc() {
    // The panel is the innermost layer, so Esc closes it and nothing else; the operation behind it
    // goes on.
    if (PnlCidades->isVisible()) {
        BtVoltarCidClick();
        return;
    }
    // Voltacons brings the hidden buttons back and enables Cancelar, so Esc in the search ends in
    // BtCancelarClick below.
    if (GridPracTra->isVisible()) Voltacons();
    BtAnterior->setEnabled(false);
    BtProximo->hide();
    // In an addition the first Esc only empties the typing and proposes the code again; with the
    // description already empty, Esc cancels the operation.
    if (modo_ == "I" && !FromQString(Descricao->text()).empty()) {
        CodPraca->clear();
        Descricao->clear();
        Descricao->setEnabled(true);
        ProximoCod();
        Descricao->setFocus();
    } else if (BtCancelar->isEnabled()) {
        BtCancelarClick();
    } else {
        FechaJanela();  // the screen's own way out: asked nothing
}
}
