/*
 * Keeps an in-memory copy of TIPOFOR behind the fields and the grid, and runs one operation at a
 * time on it, tracked by operacao_ and veioPesquisa_. An operation button goes through
 * PExecutaOpcao, which locks the other operations; CodTipoExit2 then checks the code and moves the
 * row set to it. BtOkClick hands inclusions and changes to Grava, while deletions reach it through
 * PExclui. Grava writes in one transaction and then rebuilds the row set, whose current row is
 * what the next step shows. Voltacons turns the row chosen in the grid into a record on view, and
 * HabilitaOpcao brings the screen back to idle.
 */
#include "backoffice/suppliers/ui/cadtipfor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/customers/rotinascadastro.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The screen clears this pointer itself on closing and on destruction, but just while it points to
// that very screen, so a second instance going away does not erase the first.
TCadTipFor* CadTipFor = nullptr;

namespace {

const char* const kVazia = "Não existe nenhum tipo de fornecedor cadastrado !";

// A push button inside a QDialog is auto-default, so Enter in a field would press one of them.
// With that off, Enter is left to eventFilter, which moves the focus or clicks the button that has
// it.
QPushButton* Botao(const char* nome, const char* texto, QWidget* pai) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

// Accepts plain digits and nothing else: "007" passes, while "0A7", "-07" and the empty string do
// not.
bool CodigoNumerico(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// Hands out a reference to a function-local static, so assigning to it replaces the behaviour for
// every instance from then on. Hence the double call Beep()(): the first gets the function, the
// second runs it. PerguntaImpressao and AbreUrl work the same way.
std::function<void()>& TCadTipFor::Beep() {
    static std::function<void()> f = [] { QApplication::beep(); };
    return f;
}

std::function<std::string()>& TCadTipFor::PerguntaImpressao() {
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

// The answer tells whether the desktop took the address; btnVideoTreiClick turns a false into its
// error message.
std::function<bool(const std::string&)>& TCadTipFor::AbreUrl() {
    static std::function<bool(const std::string&)> f = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(ToQString(url)));
    };
    return f;
}

// con_ is a reference, so a connection passed in must outlive the screen; without one the
// application's connection is used. tipos_ starts as an empty row set, so it can be dereferenced
// before the first load.
TCadTipFor::TCadTipFor(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()), tipos_(std::make_unique<plat::RowSet>()) {
    setObjectName("CadTipFor");
    setWindowTitle("Cadastro de Tipos de Fornecedores");
    auto* raiz = new QVBoxLayout(this);
    auto* opcoes = new QHBoxLayout();
    BtInc = Botao("BtInc", "&Inclusão", this);
    BtCons = Botao("BtCons", "&Consulta", this);
    BtPesq = Botao("BtPesq", "&Pesquisa", this);
    BtAlt = Botao("BtAlt", "&Alteração", this);
    BtExc = Botao("BtExc", "&Exclusão", this);
    BtLista = Botao("BtLista", "&Lista", this);
    BtSair = Botao("BtSair", "&Sair", this);
    BtVoltar = Botao("BtVoltar", "&Voltar", this);
    for (QPushButton* b : {BtInc, BtCons, BtPesq, BtAlt, BtExc, BtLista, BtSair, BtVoltar}) opcoes->addWidget(b);
    raiz->addLayout(opcoes);
    auto* campos = new QGridLayout();
    auto* l1 = new QLabel(ToQString("Código"), this);
    l1->setObjectName("LbCodTipo");
    auto* l2 = new QLabel(ToQString("Descrição"), this);
    l2->setObjectName("LbDescTipo");
    CodTipo = new QLineEdit(this);
    CodTipo->setObjectName("CodTipo");
    // Three characters is the length of a stored code, as CodTipoExit2 and ProximoCod pad to three
    // digits.
    CodTipo->setMaxLength(3);
    DescTipo = new QLineEdit(this);
    DescTipo->setObjectName("DescTipo");
    DescTipo->setMaxLength(20);
    // textEdited fires for the user's typing and not for setText, so writing the upper-case text
    // back does not call this again. setText leaves the cursor at the end, hence the position
    // saved and restored: a letter typed in the middle of a word keeps the cursor there.
    connect(DescTipo, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int p = DescTipo->cursorPosition();
            DescTipo->setText(t.toUpper());
            DescTipo->setCursorPosition(p);
        }
    });
    campos->addWidget(l1, 0, 0);
    campos->addWidget(CodTipo, 0, 1);
    campos->addWidget(l2, 1, 0);
    campos->addWidget(DescTipo, 1, 1);
    raiz->addLayout(campos);
    GridTipoFor = new QTableView(this);
    GridTipoFor->setObjectName("GridTipoFor");
    GridTipoFor->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTipoFor->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(GridTipoFor, 1);
    auto* acoes = new QHBoxLayout();
    BtOk = Botao("BtOk", "&Ok", this);
    BtAnt = Botao("BtAnt", "A&nterior", this);
    BtProx = Botao("BtProx", "&Próximo", this);
    BtCanc = Botao("BtCanc", "&Cancelar", this);
    btnVideoTrei = Botao("btnVideoTrei", "?", this);
    btnVideoTrei->setToolTip(ToQString("Conheça o funcionamento desta rotina"));
    btnVideoTrei->setText("?");
    for (QPushButton* b : {BtOk, BtAnt, BtProx, BtCanc, btnVideoTrei}) acoes->addWidget(b);
    raiz->addLayout(acoes);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    raiz->addWidget(StatusBar1);
    resize(520, 300);

    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtLista, &QPushButton::clicked, this, [this] { BtListaClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { SaiPelaTela(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtAnt, &QPushButton::clicked, this, [this] { BtAntClick(); });
    connect(BtProx, &QPushButton::clicked, this, [this] { BtProxClick(); });
    connect(BtCanc, &QPushButton::clicked, this, [this] { BtCancClick(); });
    connect(btnVideoTrei, &QPushButton::clicked, this, [this] { btnVideoTreiClick(); });
    connect(GridTipoFor, &QTableView::doubleClicked, this, [this] { Voltacons(); });

    // FormCreate
    if (TMenuPrin* m = TMenuPrin::Instancia()) {
        // Centres the dialog over the main window's work area: the centre of that area in screen
        // coordinates, minus half of this window's size. The resize above has to come first,
        // because rect() is read here before the window is shown.
        QWidget* area = m->centralWidget() ? m->centralWidget() : m;
        move(m->mapToGlobal(area->geometry().center()) - rect().center());
    }
    Recarrega();
    operacao_.clear();
    GridTipoFor->hide();
    HabilitaOpcao();
    plat::qt::FiltraControlesDaTela(this, this);
    VigiaEdicao(*this);
}

// Covers a screen destroyed without having received a close event.
TCadTipFor::~TCadTipFor() {
    if (CadTipFor == this) CadTipFor = nullptr;
}

void TCadTipFor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // operacao_ "P" stands both for browsing the grid and for the record on view after Voltacons.
    // BtVoltar tells them apart, since Voltacons hides it. isHidden is used because it reads the
    // button's own state, whether or not the window is already on screen.
    GridTipoFor->setVisible(operacao_ == "P" && veioPesquisa_ && !BtVoltar->isHidden());
    if (operacao_.empty()) HabilitaOpcao();
}

void TCadTipFor::SaiPelaTela() { FechaPelaTela(*this); }

void TCadTipFor::closeEvent(QCloseEvent* event) {
    if (CadTipFor == this) CadTipFor = nullptr;
    QDialog::closeEvent(event);
}

// The level is text: "3" opens every operation, "2" all but the exclusion, "1" the consultation
// and the search. HabilitaOpcao leaves the six operations disabled for any other value.
std::string TCadTipFor::Nivel() const { return NivelAcessoForm("CadTipFor"); }

void TCadTipFor::Status(const std::string& texto) { StatusBar1->setText(ToQString(texto)); }

// Reads the table into a new row set and swaps it in afterwards, so a query that throws leaves the
// old rows and the grid as they were. With a code given, the current row ends on that code.
void TCadTipFor::Recarrega(const std::string& codigo) {
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODTIPO, DESCTIPO FROM TIPOFOR");
    novo->LoadFromQuery(q);
    // The grid helper was built over the model and the model over *tipos_, so they go in that
    // order before the rows are replaced; the other way round they would refer to a destroyed row
    // set.
    grade_.reset();
    modelo_.reset();
    tipos_ = std::move(novo);
    PrimaryOrder();
    std::vector<plat::qt::GridColumn> cols(2);
    cols[0].field = "DESCTIPO";
    cols[0].caption = "Descrição";
    cols[1].field = "CODTIPO";
    cols[1].caption = "Código";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*tipos_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridTipoFor, *modelo_);
    if (!codigo.empty()) tipos_->Locate("CODTIPO", plat::Variant(codigo));
}

// Codes are padded to three digits, so their text order is also their numeric order: "009" comes
// before "010". ProximoCod counts on this to find the highest code at the end.
void TCadTipFor::PrimaryOrder() { tipos_->SetIndexFieldNames("CODTIPO"); }

// With no rows the fields keep what they had.
void TCadTipFor::MostraRegistro() {
    if (tipos_->IsEmpty()) return;
    CodTipo->setText(ToQString(tipos_->FieldByName("CODTIPO").AsString()));
    DescTipo->setText(ToQString(tipos_->FieldByName("DESCTIPO").AsString()));
}

void TCadTipFor::LimpaCampos() {
    CodTipo->clear();
    DescTipo->clear();
}

void TCadTipFor::MostraOpcoes(bool visiveis) {
    for (QPushButton* b : {BtInc, BtCons, BtPesq, BtAlt, BtExc, BtLista, BtSair}) b->setVisible(visiveis);
}

// The idle state. The six operation buttons are switched off first and then opened by level, so an
// unknown level ends with none. veioPesquisa_ is not touched here: a caller that leaves a search
// or a record on view clears it before calling.
void TCadTipFor::HabilitaOpcao() {
    EdicaoRecomeca();
    operacao_.clear();
    for (QPushButton* b : {BtOk, BtCanc, BtProx, BtAnt}) b->setEnabled(false);
    BtProx->hide();
    BtAnt->hide();
    MostraOpcoes(true);
    BtVoltar->hide();
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}) b->setEnabled(false);
    const std::string n = Nivel();
    if (n == "3") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        Status("");
        BtInc->setFocus();
    } else if (n == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        BtInc->setFocus();
    } else if (n == "1") {
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtCons->setFocus();
    }
    CodTipo->setEnabled(false);
    DescTipo->setEnabled(false);
}

// For a record on view: reopens just the change and the exclusion, as the level allows, while the
// other operations stay as they were.
void TCadTipFor::PTestaPermissao() {
    const std::string n = Nivel();
    BtAlt->setEnabled(n == "3" || n == "2");
    BtExc->setEnabled(n == "3");
}

// The common start of the operations that ask for a code. operacao_ is set by the caller before
// this. BtOk and DescTipo are left to the caller because they differ: an inclusion opens both, a
// consultation neither.
void TCadTipFor::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCanc->setEnabled(true);
    CodTipo->setEnabled(true);
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}) b->setEnabled(false);
}

// Returns true, after the warning, when there is nothing to work on; callers then leave without
// changing operacao_.
bool TCadTipFor::Vazia(const char* mensagem) {
    if (!tipos_->IsEmpty()) return false;
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    return true;
}

// The highest code plus one; gaps are not reused: with 001, 002 and 007 the answer is "008". An
// empty table gives "001", and a last code that is not a number counts as 0. Last() moves the row
// set, so the row that was current is located again before returning.
std::string TCadTipFor::ProximoCod() {
    if (tipos_->IsEmpty()) return "001";
    const std::string atual = tipos_->IsEmpty() ? "" : tipos_->FieldByName("CODTIPO").AsString();
    PrimaryOrder();
    tipos_->Last();
    const int ultimo = plat::StrToIntDef(plat::Trim(tipos_->FieldByName("CODTIPO").AsString()), 0);
    if (!atual.empty()) tipos_->Locate("CODTIPO", plat::Variant(atual));
    return StrZero(std::to_string(ultimo + 1), 3);
}

// Also called by BtOkClick after saving, so types can be added one after another. The suggested
// code is written after LimpaCampos, which would erase it. The clerk may type over it, and
// CodTipoExit2 then refuses a code already in use.
void TCadTipFor::BtIncClick() {
    operacao_ = "I";
    PExecutaOpcao();
    DescTipo->setEnabled(true);
    Status("Inclusão");
    LimpaCampos();
    BtOk->setEnabled(true);
    CodTipo->setText(ToQString(ProximoCod()));
    CodTipo->setFocus();
}

void TCadTipFor::BtAltClick() {
    if (Vazia("Não existe nenhum tipo de fornecedor cadastrado!")) return;
    operacao_ = "A";
    PExecutaOpcao();
    Status("Alteração");
    BtOk->setEnabled(true);
    // veioPesquisa_ means a record is already on view, from the search or from a consultation: its
    // code is locked and the description opens at once. Otherwise the code is asked for first, and
    // CodTipoExit2 opens the description once it is found.
    if (veioPesquisa_) {
        CodTipo->setEnabled(false);
        DescTipo->setEnabled(true);
        DescTipo->setFocus();
        BtAnt->setEnabled(false);
        BtProx->setEnabled(false);
    } else {
        LimpaCampos();
        DescTipo->setEnabled(false);
        CodTipo->setFocus();
    }
}

void TCadTipFor::BtExcClick() {
    if (Vazia(kVazia)) return;
    operacao_ = "E";
    PExecutaOpcao();
    Status("Exclusão");
    // With a record on view there is no code to ask for, so the confirmation comes straight away.
    // Otherwise CodTipoExit2 calls PExclui after finding the typed code.
    if (veioPesquisa_) {
        PExclui(false);
        return;
    }
    LimpaCampos();
    DescTipo->setEnabled(false);
    BtOk->setEnabled(true);
    CodTipo->setFocus();
}

// BtOk stays disabled here: Enter or Tab on the code runs CodTipoExit2, and that already shows the
// record.
void TCadTipFor::BtConsClick() {
    if (Vazia(kVazia)) return;
    operacao_ = "C";
    PExecutaOpcao();
    Status("Consulta");
    LimpaCampos();
    DescTipo->setEnabled(false);
    CodTipo->setFocus();
}

void TCadTipFor::FalhaCodigo(const std::string& mensagem) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    CodTipo->clear();
    CodTipo->setFocus();
}

// Checks the typed code and carries the operation one step further. True means the caller may go
// on. A disabled field holds a code settled earlier, so it is not checked again.
bool TCadTipFor::CodTipoExit2() {
    if (!CodTipo->isEnabled()) return true;
    std::string codigo = plat::Trim(FromQString(CodTipo->text()));
    if (codigo.empty()) {
        FalhaCodigo("Código não pode ficar em branco !");
        return false;
    }
    // Padded before the lookup, so "7" finds "007". The padded text is put back in the field
    // because Grava reads the code from there.
    codigo = StrZero(codigo, 3);
    CodTipo->setText(ToQString(codigo));
    if (!CodigoNumerico(codigo)) {
        FalhaCodigo("Código inválido !");
        return false;
    }
    PrimaryOrder();
    const bool achou = tipos_->Locate("CODTIPO", plat::Variant(codigo));
    // The same lookup is judged in opposite ways: an inclusion needs a free code, the other
    // operations an existing one.
    if (!achou) {
        if (operacao_ == "I") return true;
        FalhaCodigo("Código não cadastrado !");
        return false;
    }
    if (operacao_ == "I") {
        FalhaCodigo("Código já Cadastrado !");
        return false;
    }
    MostraRegistro();
    if (operacao_ == "E") {
        BtOk->setEnabled(false);
        PExclui(false);
        return true;
    }
    // First pass of a change: the code is locked, the description opens, and false keeps BtOkClick
    // from saving before anything was edited. On the next Ok the code field is disabled, so the
    // method returns true at its first line.
    if (operacao_ == "A" && !DescTipo->isEnabled()) {
        CodTipo->setEnabled(true);
        DescTipo->setEnabled(true);
        CodTipo->setEnabled(false);
        DescTipo->setFocus();
        BtOk->setEnabled(true);
        return false;
    }
    // Sets veioPesquisa_ although no search took place, so that BtAltClick, BtExcClick and Esc
    // treat this record as the one already chosen.
    if (operacao_ == "C") {
        BtOk->setEnabled(false);
        BtAnt->show();
        BtProx->show();
        BtAnt->setEnabled(true);
        BtProx->setEnabled(true);
        PTestaPermissao();
        CodTipo->setEnabled(false);
        DescTipo->setEnabled(false);
        BtProx->setFocus();
        veioPesquisa_ = true;
    }
    return true;
}

// The action letter picks the statement: "I" inserts, "A" updates, anything else deletes. The row
// and its integration movement are written in the same transaction, so they stand or fall
// together. On an error the transaction is rolled back and the exception goes on, so neither the
// reload nor the caller's next step runs.
void TCadTipFor::Grava(const std::string& acao) {
    const std::string codigo = FromQString(CodTipo->text());
    const std::string descricao = plat::UpperCase(FromQString(DescTipo->text()));
    con_.StartTransaction(1);
    try {
        plat::db::Query q(con_);
        if (acao == "I") q.SetSQL("INSERT INTO TIPOFOR (CODTIPO, DESCTIPO) VALUES (:CODTIPO, :DESCTIPO)");
        else if (acao == "A") q.SetSQL("UPDATE TIPOFOR SET DESCTIPO = :DESCTIPO WHERE CODTIPO = :CODTIPO");
        else q.SetSQL("DELETE FROM TIPOFOR WHERE CODTIPO = :CODTIPO");
        q.ParamByName("CODTIPO").AsString(codigo);
        // The DELETE text has no :DESCTIPO parameter, so nothing is bound to it there.
        if (acao != "E") q.ParamByName("DESCTIPO").AsString(descricao);
        const int linhas = q.ExecSQL();
        // A change or an exclusion presupposes a stored row, so the count of rows it touched is
        // checked before the commit; an INSERT has no earlier row to require.
        if (acao != "I") plat::db::ExigeRegistro(linhas, acao == "E", "TIPOFOR", "CODTIPO = " + codigo);
        if (UsaMvInteg) {
            TLinhaTabela linha;
            linha.Define("CODTIPO", plat::Variant(codigo));
            linha.Define("DESCTIPO", plat::Variant(descricao));
            GeraMvIntegDataSet("TipoFor", codigo, acao, linha, "TipoFor", con_);
        }
        con_.Commit(1);
    } catch (...) {
        con_.Rollback(1);
        throw;
    }
    // After the commit, so the new copy holds what was stored. A deleted code cannot be located,
    // hence the empty argument.
    Recarrega(acao == "E" ? std::string() : codigo);
}

void TCadTipFor::BtOkClick() {
    if (!CodTipoExit2()) return;
    if (operacao_ != "E" && plat::Trim(FromQString(DescTipo->text())).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Descrição não pode ficar em branco !");
        DescTipo->setFocus();
        return;
    }
    if (operacao_ == "I") {
        Grava("I");
        BtIncClick();
    } else if (operacao_ == "A") {
        Grava("A");
        // A change made from a record on view returns to that record, which Recarrega has just
        // located; one started by typing a code asks for the next code.
        if (veioPesquisa_) {
            Voltacons();
            Status("Consulta");
        } else {
            BtAltClick();
        }
    } else if (operacao_ == "E") {
        if (veioPesquisa_) Voltacons();
        else BtExcClick();
    }
}

// A type still used by a supplier in FORNECE is not deleted; one row is enough to know, hence
// FIRST 1. The question defaults to No. daGrade is true for Delete pressed in the grid, where the
// grid stays open; otherwise veioPesquisa_ decides where the screen goes next.
void TCadTipFor::PExclui(bool daGrade) {
    const std::string codigo = tipos_->IsEmpty() ? std::string() : tipos_->FieldByName("CODTIPO").AsString();
    plat::db::Query q(con_);
    q.SetSQL("SELECT FIRST 1 CODFORNEC FROM FORNECE WHERE CODTIPO = :CODTIPO");
    q.ParamByName("CODTIPO").AsString(codigo);
    q.Open();
    if (!q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Existe um ou mais fornecedor(es) associado(s) a este tipo.\rA exclusão não será permitida.");
    } else if (plat::ConfirmDefaultNo("Confirma Exclusão deste Tipo de Fornecedor ?")) {
        // Grava takes the code from this field, so it must hold the code of the row being deleted.
        CodTipo->setText(ToQString(codigo));
        Grava("E");
    }
    q.Close();
    if (daGrade) return;
    if (veioPesquisa_) {
        // When the last type is gone there is no record to go back to, so the screen returns to
        // idle.
        if (tipos_->IsEmpty()) {
            veioPesquisa_ = false;
            LimpaCampos();
            HabilitaOpcao();
        } else {
            Voltacons();
        }
    } else {
        BtExcClick();
    }
}

void TCadTipFor::BtPesqClick() {
    if (Vazia(kVazia)) return;
    textoPesquisa_.clear();
    operacao_ = "P";
    veioPesquisa_ = true;
    Status("Pesquisa");
    // FindNearest in GridTipoForTecla searches by the current index, so typing a description
    // depends on this order. Voltacons and BtVoltarClick put the code order back.
    tipos_->SetIndexFieldNames("DESCTIPO");
    tipos_->First();
    MostraOpcoes(false);
    BtCanc->hide();
    btnVideoTrei->hide();
    for (QWidget* w : {static_cast<QWidget*>(CodTipo), static_cast<QWidget*>(DescTipo)}) w->hide();
    // The status line is a QLabel too and has to stay on view.
    for (QLabel* l : findChildren<QLabel*>())
        if (l != StatusBar1) l->hide();
    for (QPushButton* b : {BtOk, BtAnt, BtProx}) b->hide();
    BtVoltar->show();
    GridTipoFor->show();
    GridTipoFor->setFocus();
    GridTipoFor->selectRow(0);
}

// The typed characters add up: F, then E, then R looks for "F", "FE" and "FER". Arrows, Esc and
// leaving the grid start the text afresh.
void TCadTipFor::GridTipoForTecla(const std::string& caractere) {
    textoPesquisa_ += caractere;
    tipos_->FindNearest({plat::Variant(textoPesquisa_)});
    // Past every description: the first row, as at either end of the table.
    if (tipos_->FieldByName("DESCTIPO").AsString() < textoPesquisa_) tipos_->First();
    // RecNo counts from 1 and the view's rows from 0: record 4 is view row 3.
    GridTipoFor->selectRow(tipos_->RecNo() - 1);
}

// Leaves the grid and shows the current row as a locked record, with change, exclusion and
// navigation available as the level allows. operacao_ stays "P" and veioPesquisa_ true, so the
// next operation acts on this record without asking for its code.
void TCadTipFor::Voltacons() {
    textoPesquisa_.clear();
    Status("Consulta");
    for (QWidget* w : {static_cast<QWidget*>(CodTipo), static_cast<QWidget*>(DescTipo)}) w->show();
    for (QLabel* l : findChildren<QLabel*>()) l->show();
    MostraRegistro();
    CodTipo->setEnabled(false);
    DescTipo->setEnabled(false);
    MostraOpcoes(true);
    PTestaPermissao();
    GridTipoFor->hide();
    BtVoltar->hide();
    BtCanc->show();
    btnVideoTrei->show();
    BtCanc->setEnabled(true);
    BtOk->show();
    BtOk->setEnabled(false);
    BtAnt->show();
    BtProx->show();
    BtAnt->setEnabled(true);
    BtProx->setEnabled(true);
    BtProx->setFocus();
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    operacao_ = "P";
    veioPesquisa_ = true;
    // The code is noted before the order changes and located again after it, so Anterior and
    // Próximo step by code starting from the chosen row.
    const std::string codigo = tipos_->IsEmpty() ? std::string() : tipos_->FieldByName("CODTIPO").AsString();
    PrimaryOrder();
    if (!codigo.empty()) tipos_->Locate("CODTIPO", plat::Variant(codigo));
}

void TCadTipFor::BtProxClick() {
    if (Vazia(kVazia)) return;
    // Navigation wraps round: on record 5 of 5 the next one is the first, with a beep to mark the
    // turn. BtAntClick does the same from record 1 to the last.
    if (tipos_->RecNo() >= tipos_->RecordCount()) {
        tipos_->First();
        Beep()();
    } else {
        tipos_->Next();
    }
    MostraRegistro();
    CodTipo->setEnabled(false);
    DescTipo->setEnabled(false);
}

void TCadTipFor::BtAntClick() {
    if (Vazia(kVazia)) return;
    if (tipos_->RecNo() <= 1) {
        tipos_->Last();
        Beep()();
    } else {
        tipos_->Prior();
    }
    MostraRegistro();
    CodTipo->setEnabled(false);
    DescTipo->setEnabled(false);
}

// Undoes BtPesqClick by showing again what it hid. HabilitaOpcao comes last, as it sets the
// buttons by level and hides BtVoltar.
void TCadTipFor::BtVoltarClick() {
    textoPesquisa_.clear();
    operacao_.clear();
    veioPesquisa_ = false;
    GridTipoFor->hide();
    BtCanc->show();
    btnVideoTrei->show();
    for (QWidget* w : {static_cast<QWidget*>(CodTipo), static_cast<QWidget*>(DescTipo)}) w->show();
    for (QLabel* l : findChildren<QLabel*>()) l->show();
    BtOk->show();
    PrimaryOrder();
    HabilitaOpcao();
}

void TCadTipFor::BtCancClick() {
    veioPesquisa_ = false;
    LimpaCampos();
    HabilitaOpcao();
}

void TCadTipFor::BtListaClick() {
    const std::string escolha = PerguntaImpressao()();
    // "C" or an empty answer gives up, "V" shows the preview and any other answer prints.
    if (escolha != "C" && !escolha.empty()) {
        TPrintFast impressora;
        impressora.SetPreview(escolha == "V");
        impressora.SetPageHeader(true);
        if (TMenuPrin* m = TMenuPrin::Instancia())
            ConfiguraImpressora(impressora, "CadTipFor", m->RelatorP(), m->RlPadrao(), "", 0);
        impressora.HeaderData.Title1 = "Relatorio Tipo de Fornecedor";
        impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
        impressora.HeaderData.Left3 = NomeSistemaRelatorio;
        // The 000 and 050 match the positions 0 and 50 passed to imprime below; they have to
        // change together.
        impressora.HeaderData.ColHeader1 = "Codigo,000;Descricao,050";
        impressora.PageWidth = 77;
        if (impressora.inicializa()) {
            // The listing walks the same row set the screen uses, so the current code is noted
            // here and located again afterwards.
            const std::string atual = tipos_->IsEmpty() ? std::string() : tipos_->FieldByName("CODTIPO").AsString();
            for (tipos_->First(); !tipos_->Eof(); tipos_->Next()) {
                impressora.imprime("", tipos_->FieldByName("CODTIPO").AsString(), 0, false);
                impressora.imprime("", tipos_->FieldByName("DESCTIPO").AsString(), 50, true);
            }
            if (!atual.empty()) tipos_->Locate("CODTIPO", plat::Variant(atual));
            impressora.novaPagina();
            impressora.finaliza();
        }
    }
    show();
}

void TCadTipFor::btnVideoTreiClick() {
    try {
        const std::string url = RetornaUrlVideo(con_, "TIPFOR");
        // A refused address is thrown as an exception carrying the address, so it ends in the same
        // message as a failure in looking it up.
        if (!AbreUrl()(url)) throw std::runtime_error(url);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro ao tentar abrir a URL do vídeo\r" + std::string(e.what()));
    }
}

// Handles keys from the most specific place to the most general: the grid, the code field, Enter
// anywhere, then the function keys. Returning true keeps the key from the control.
bool TCadTipFor::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) ultimaTecla_ = 0;
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    ultimaTecla_ = enter ? 13 : k->key();
    if (obj == GridTipoFor) {
        if (enter) {
            Voltacons();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            MostraRegistro();
            PExclui(true);
            return true;
        }
        // Returning false lets the table move its own row, and keeps Up from reaching the case
        // below that moves the focus to the previous control.
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            textoPesquisa_.clear();
            return false;
        }
        const QString t = k->text();
        // Function keys carry no text, so they fall through to the switch below, as Esc does.
        if (k->key() != Qt::Key_Escape && !t.isEmpty() && t.at(0).isPrint()) {
            GridTipoForTecla(plat::UpperCase(FromQString(t)));
            return true;
        }
    }
    // Tab is checked like Enter, so it does not leave an unchecked code behind. The focus moves on
    // when the check passed and the field is still enabled; a consultation disables it and has
    // already placed the focus.
    if ((enter || plat::qt::TabAdiante(k)) && obj == CodTipo) {
        if (CodTipoExit2() && CodTipo->isEnabled()) focusNextChild();
        return true;
    }
    if (enter) {
        if (auto* b = qobject_cast<QPushButton*>(obj)) {
            b->click();
            return true;
        }
        focusNextChild();
        return true;
    }
    switch (k->key()) {
        // One key, three meanings: with a record or the grid on view it goes back, in idle (BtCons
        // enabled) it closes the screen, and during an operation it just cancels through the lines
        // below.
        case Qt::Key_Escape:
            textoPesquisa_.clear();
            if (veioPesquisa_) BtVoltarClick();
            else if (BtCons->isEnabled()) SaiPelaTela();
            veioPesquisa_ = false;
            LimpaCampos();
            CodTipo->setEnabled(false);
            DescTipo->setEnabled(false);
            HabilitaOpcao();
            return true;
        case Qt::Key_Up:
            focusPreviousChild();
            return true;
        case Qt::Key_F2:
            // The shortcuts obey their buttons. Visibility counts as well as the enabled state,
            // because BtPesqClick hides the operation buttons without disabling them.
            if (BtInc->isEnabled() && BtInc->isVisible()) BtIncClick();
            return true;
        case Qt::Key_F3:
            if (BtAlt->isEnabled() && BtAlt->isVisible()) BtAltClick();
            return true;
        case Qt::Key_F4:
            if (BtExc->isEnabled() && BtExc->isVisible()) BtExcClick();
            return true;
        case Qt::Key_F5:
            if (BtCons->isEnabled() && BtCons->isVisible()) BtConsClick();
            return true;
        case Qt::Key_F6:
            if (BtLista->isEnabled() && BtLista->isVisible()) BtListaClick();
            return true;
        case Qt::Key_F8:
            if (BtPesq->isEnabled() && BtPesq->isVisible()) BtPesqClick();
            return true;
        default: break;
    }
    return QDialog::eventFilter(obj, event);
}
