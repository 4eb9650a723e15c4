/*
 * Keeps the goals of table Meta, each a code with a maximum value, in a modal dialog.
 * PExecutaOpcao puts the operation's letter in modo_ ("I", "A", "E", "C" or "P", empty when idle),
 * and that letter decides which boxes and buttons respond and what leaving the code box does.
 * Inserts and changes go from BtOkClick to PGravaDados, deletions through PExclui, both in
 * transaction 1. lista_ is a read-only copy of the table behind the grid and the Anterior/Próximo
 * buttons, so a successful write clears the screen and loads it again. eventFilter turns keys into
 * these same calls.
 */
#include "backoffice/sales-force/ui/fcadmeta.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/qt/teclas.h"
#include "platform/format/format.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/sales-force/metas.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFCadMeta::TFCadMeta(QWidget* owner, plat::db::Connection& conexao)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), con_(conexao),
      lista_(std::make_unique<plat::RowSet>()) {
    setObjectName("FCadMeta");
    setWindowTitle(ToQString("Cadastro de Metas"));
    auto* raiz = new QVBoxLayout(this);
    auto* botoes = new QHBoxLayout();
    // Takes the member pointer by reference, so each call also fills the field that
    // PHabilitaBotoes uses later. The tooltip drops the ampersand ("&Sair" gives "Sair"), while
    // the button text keeps it as its Alt shortcut.
    auto botao = [this, botoes](QPushButton*& b, const char* nome, const char* dica) {
        b = new QPushButton(this);
        b->setObjectName(nome);
        b->setToolTip(ToQString(dica).remove(QLatin1Char('&')));
        b->setText(ToQString(dica));
        // Without this, a QDialog lets Enter click a push button by itself; here Enter belongs to
        // eventFilter.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    };
    botao(BtInc, "BtInc", "F2 - Incluir");
    botao(BtAlt, "BtAlt", "F3 - Alterar");
    botao(BtExc, "BtExc", "F4 - Excluir");
    botao(BtCons, "BtCons", "F5 - Consultar");
    botao(BtPesq, "BtPesq", "F8 - Pesquisar");
    botao(BtAnt, "BtAnt", "Anterior");
    botao(BtProx, "BtProx", "Próximo");
    botao(BtOk, "BtOk", "OK");
    botao(BtCancel, "BtCancel", "Cancelar");
    botao(BtSair, "BtSair", "&Sair");
    raiz->addLayout(botoes);
    auto* campos = new QHBoxLayout();
    campos->addWidget(new QLabel(ToQString("Código"), this));
    CodMeta = new QLineEdit(this);
    CodMeta->setObjectName("CodMeta");
    // Nine digits end at 999999999, which still fits a 32-bit integer.
    CodMeta->setMaxLength(9);
    CodMeta->setValidator(nullptr);
    campos->addWidget(CodMeta);
    campos->addWidget(new QLabel(ToQString("Valor Máximo"), this));
    ValorMaximo = new TNumEdit(this);
    ValorMaximo->setObjectName("ValorMaximo");
    ValorMaximo->setMaxLength(15);
    ValorMaximo->SetAllowNegative(false);
    campos->addWidget(ValorMaximo);
    raiz->addLayout(campos);
    dbgMetas = new QTableView(this);
    dbgMetas->setObjectName("dbgMetas");
    dbgMetas->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgMetas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(dbgMetas, 1);
    dbgMetas->hide();
    Status = new QLabel(this);
    Status->setObjectName("BarraStatus");
    raiz->addWidget(Status);
    connect(BtInc, &QPushButton::clicked, this, [this] { PExecutaOpcao("I"); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { PExecutaOpcao("A"); });
    connect(BtExc, &QPushButton::clicked, this, [this] { PExecutaOpcao("E"); });
    connect(BtCons, &QPushButton::clicked, this, [this] { PExecutaOpcao("C"); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { PExecutaOpcao("P"); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    connect(BtProx, &QPushButton::clicked, this, [this] { BtProxClick(); });
    connect(BtAnt, &QPushButton::clicked, this, [this] { BtAntClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(dbgMetas, &QTableView::doubleClicked, this, [this] { EscolheDaLista(); });
    // textEdited fires for the user's edits but not for setText, so the correction below does not
    // call this handler again. Typing "12a" leaves "12".
    connect(CodMeta, &QLineEdit::textEdited, this, [this] {
        // Digits only.
        const std::string d = SomenteNumeros(FromQString(CodMeta->text()));
        if (d != FromQString(CodMeta->text())) CodMeta->setText(ToQString(d));
    });
    plat::qt::FiltraControlesDaTela(this, this);
    // Needs every button, box and label above to exist already, since it enables, disables and
    // clears them.
    PCamposLimpa();
    VigiaEdicao(*this);
}

// A change counts as open only while the code box is locked, that is, once a goal has been read or
// was chosen from the list. While the clerk is still typing the code, nothing can be lost yet.
std::string TFCadMeta::EdicaoAberta() const {
    if (modo_ == "I") return "Inclusão";
    if (modo_ == "A" && !CodMeta->isEnabled()) return "Alteração";
    return "";
}

// Defined here because a unique_ptr can only destroy a complete type, and the includes above
// complete the row set, model and grid helper.
TFCadMeta::~TFCadMeta() = default;

void TFCadMeta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Reads the whole table in code order into lista_ and rebuilds the grid on top of it. Runs before
// the dialog opens and after each successful write.
void TFCadMeta::AbreLista() {
    plat::db::Query q(con_);
    q.SetSQL("Select CodMeta, ValorMax\nFrom Meta\nOrder By CodMeta");
    q.Open();
    // The helper refers to the model and the model to lista_, so they go in that order, before the
    // rows beneath them are replaced.
    grade_.reset();
    modelo_.reset();
    // Lifted only for the load; from the second call on, the list is still read-only from the
    // previous one.
    lista_->SetReadOnly(false);
    lista_->LoadFromQuery(q);
    // Insertions and edits through the list are refused.
    lista_->SetReadOnly(true);
    std::vector<plat::qt::GridColumn> cols(2);
    cols[0].field = "CODMETA";
    cols[0].caption = "Meta";
    cols[1].field = "VALORMAX";
    cols[1].caption = "Valor Máximo";
    // As the value box shows it: two decimals and the thousands.
    cols[1].mask = "###,##0.00";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*lista_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgMetas, *modelo_);
}

void TFCadMeta::PExecuta() {
    AbreLista();
    exec();
}

// Idle and search leave everything but OK and Cancelar open. A consultation also keeps Alterar and
// Excluir, so the clerk can go on from the goal on show. OK works only in "I", "A" and "E", the
// modes that write.
void TFCadMeta::PHabilitaBotoes() {
    const bool livre = modo_.empty() || modo_ == "P";
    const bool consulta = modo_ == "C";
    for (QPushButton* b : {BtInc, BtCons, BtPesq, BtAnt, BtProx}) b->setEnabled(livre);
    for (QPushButton* b : {BtAlt, BtExc}) b->setEnabled(livre || consulta);
    BtOk->setEnabled(!livre && !consulta);
    BtCancel->setEnabled(!livre);
}

void TFCadMeta::PCamposLimpa() {
    CodMeta->clear();
    ValorMaximo->SetValue(0);
    // Must be emptied before PHabilitaBotoes, which works out the buttons from it.
    modo_.clear();
    EdicaoRecomeca();
    PHabilitaBotoes();
    Status->clear();
    CodMeta->setEnabled(false);
    ValorMaximo->setEnabled(false);
}

void TFCadMeta::PProximoCodigo() { CodMeta->setText(ToQString(metas::ProximoCodigo(con_))); }

// Inclusion and consultation start from a cleared screen; change and deletion keep what is on
// show.
void TFCadMeta::PExecutaOpcao(const std::string& modo) {
    if (modo == "I") {
        PCamposLimpa();
        // Set after PCamposLimpa, which empties modo_.
        modo_ = "I";
        Status->setText(ToQString("Inclusão"));
        ValorMaximo->setEnabled(true);
        PProximoCodigo();
        ValorMaximo->SetValue(0);
        ValorMaximo->setFocus();
    } else if (modo == "A") {
        modo_ = "A";
        Status->setText(ToQString("Alteração"));
        ValorMaximo->setEnabled(true);
        // A goal picked from the list already has its code and value on screen, so the code stays
        // locked and the clerk goes straight to the value. Otherwise the code is typed first and
        // CodMetaExit reads the goal.
        if (escolhido_) {
            ValorMaximo->setFocus();
        } else {
            CodMeta->setEnabled(true);
            CodMeta->setFocus();
        }
    } else if (modo == "E") {
        modo_ = "E";
        Status->setText(ToQString("Exclusão"));
        CodMeta->setEnabled(true);
        CodMeta->setFocus();
    } else if (modo == "C") {
        PCamposLimpa();
        modo_ = "C";
        Status->setText(ToQString("Consulta"));
        CodMeta->setEnabled(true);
        CodMeta->setFocus();
    } else if (modo == "P") {
        escolhido_ = true;
        modo_ = "P";
        dbgMetas->show();
        dbgMetas->setFocus();
    }
    // The code the screen proposes is no change of the clerk's.
    EdicaoRecomeca();
    PHabilitaBotoes();
}

// Looks the typed code up in the database, not in lista_. On success the value box is filled; on
// failure the message has been shown, and clearing and focus are left to the caller.
bool TFCadMeta::FBuscaMeta() {
    const std::string codigo = plat::Trim(FromQString(CodMeta->text()));
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O código da meta não pode ficar em branco.");
        return false;
    }
    const auto valor = metas::ValorMax(con_, codigo);
    if (!valor) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.");
        return false;
    }
    ValorMaximo->SetValue(*valor);
    return true;
}

// Runs when Enter or a forward Tab leaves the code box, and finishes the step that modo_ is
// waiting for.
void TFCadMeta::CodMetaExit() {
    if (modo_ == "A") {
        if (!FBuscaMeta()) {
            CodMeta->clear();
            CodMeta->setFocus();
            ultimaTecla_ = 0;
            return;
        }
        // Locks the key of the goal being changed; EdicaoAberta also reports the change from here
        // on.
        CodMeta->setEnabled(false);
        // The goal read is no change of the clerk's.
        EdicaoRecomeca();
        ValorMaximo->setFocus();
    } else if (modo_ == "E") {
        PExclui();
    } else if (modo_ == "C") {
        const std::string codigo = plat::Trim(FromQString(CodMeta->text()));
        if (!codigo.empty()) {
            // Searches the loaded list and moves its current row, which MostraAtual then reads.
            // Text that does not convert becomes -1, which a code of digits alone cannot give.
            if (!lista_->Locate("CODMETA", plat::Variant(plat::StrToIntDef(codigo, -1)))) {
                plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.");
                CodMeta->clear();
                CodMeta->setFocus();
                return;
            }
            MostraAtual();
        }
        CodMeta->setEnabled(false);
    }
}

void TFCadMeta::MostraAtual() {
    if (lista_->IsEmpty()) return;
    CodMeta->setText(ToQString(lista_->FieldByName("CODMETA").AsString()));
    ValorMaximo->SetValue(lista_->FieldByName("VALORMAX").AsFloat());
}

// Called once BtOkClick has passed the values. A failure rolls back and leaves mode and fields as
// they were, so the clerk can correct and try again.
void TFCadMeta::PGravaDados() {
    const std::string codigo = FromQString(CodMeta->text());
    try {
        con_.StartTransaction(1);
        // modo_ chooses between insert and update, so it is read before PCamposLimpa clears it.
        if (modo_ == "I") metas::Insere(con_, codigo, ValorMaximo->Value());
        else metas::Altera(con_, codigo, ValorMaximo->Value());
        con_.Commit(1);
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Ocorreu um erro durante o cadastro da meta:\r\n") + e.what());
        return;
    }
    PCamposLimpa();
    AbreLista();
}

void TFCadMeta::BtOkClick() {
    if (modo_ == "E") {
        PExclui();
        return;
    }
    if (modo_ != "I" && modo_ != "A") return;
    // Zero is refused too, and it is what an inclusion starts with, so the clerk has to enter a
    // value.
    if (ValorMaximo->Value() <= 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Valor máximo não pode ser menor ou igual a zero.");
        if (ValorMaximo->isEnabled()) ValorMaximo->setFocus();
        return;
    }
    // Two goals may not share a maximum value. If goal 7 already has 1.000,00, the message names 7
    // and nothing is written.
    if (const auto outra = metas::MetaComMesmoValor(con_, FromQString(CodMeta->text()), ValorMaximo->Value())) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Já existe a meta " + std::to_string(*outra) + " cadastrada com o Valor Máximo informado.");
        ValorMaximo->setFocus();
        return;
    }
    PGravaDados();
}

// Reached from the code box and from OK, so it repeats the blank and unknown code checks itself.
void TFCadMeta::PExclui() {
    const std::string codigo = plat::Trim(FromQString(CodMeta->text()));
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O código da meta não pode ficar em branco.");
        CodMeta->clear();
        CodMeta->setFocus();
        return;
    }
    const auto valor = metas::ValorMax(con_, codigo);
    if (!valor) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.");
        CodMeta->clear();
        CodMeta->setFocus();
        return;
    }
    // Shows the value just read from the database, so the clerk sees which goal the question is
    // about.
    ValorMaximo->SetValue(*valor);
    // Answering no keeps the deletion mode and the fields; Cancelar or Escape leaves them.
    if (!plat::ConfirmDefaultNo("Confirma exclusão desta meta?")) return;
    try {
        con_.StartTransaction(1);
        metas::Exclui(con_, codigo);
        con_.Commit(1);
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Ocorreu um erro durante a exclusão:\r\n") + e.what());
        return;
    }
    PCamposLimpa();
    AbreLista();
}

void TFCadMeta::BtCancelClick() {
    PCamposLimpa();
    escolhido_ = false;
}

// Stepping past the last goal leaves the fields unchanged; the next press finds Eof and starts
// again at the first. BtAntClick mirrors this at the other end.
void TFCadMeta::BtProxClick() {
    if (lista_->IsEmpty()) return;
    if (lista_->Eof()) lista_->First();
    else lista_->Next();
    if (lista_->Eof()) return;
    MostraAtual();
}

void TFCadMeta::BtAntClick() {
    if (lista_->IsEmpty()) return;
    if (lista_->Bof()) lista_->Last();
    else lista_->Prior();
    if (lista_->Bof()) return;
    MostraAtual();
}

// modo_ stays "P", which keeps the operation buttons enabled, and escolhido_ makes a following
// Alterar skip the typing of the code.
void TFCadMeta::EscolheDaLista() {
    if (lista_->IsEmpty()) return;
    escolhido_ = true;
    MostraAtual();
    dbgMetas->hide();
}

// Sees the keys of the dialog's controls before they do; returning true consumes the key.
bool TFCadMeta::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    ultimaTecla_ = k->key();
    // Answers true even when the button is disabled or hidden, so the function key goes no
    // further.
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    };
    // The Tab is consumed, so Qt does not move the focus; CodMetaExit decides where it goes.
    if (obj == CodMeta && plat::qt::TabAdiante(k)) {
        CodMetaExit();
        return true;
    }
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Tested before the other controls, since Enter on the grid picks the current row.
            if (obj == dbgMetas) {
                EscolheDaLista();
                return true;
            }
            // Enter on the value only moves to OK; a second Enter then clicks it through the
            // button branch.
            if (obj == CodMeta) CodMetaExit();
            else if (obj == ValorMaximo) BtOk->setFocus();
            else if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
            else focusNextChild();
            return true;
        case Qt::Key_Escape:
            // Escape undoes one layer at a time: first the open list, then the running operation,
            // and only then the dialog.
            if (dbgMetas->isVisible()) {
                dbgMetas->hide();
                escolhido_ = false;
            } else if (modo_ == "I" || modo_ == "A" || modo_ == "E" || modo_ == "C") {
                BtCancelClick();
            } else {
                reject();
            }
            return true;
        case Qt::Key_F2: return aperta(BtInc);
        case Qt::Key_F3: return aperta(BtAlt);
        case Qt::Key_F4: return aperta(BtExc);
        case Qt::Key_F5: return aperta(BtCons);
        case Qt::Key_F8: return aperta(BtPesq);
        case Qt::Key_Minus:
            // Swallows the minus sign in the value box, which takes no negatives; elsewhere the
            // key reaches its control.
            return obj == ValorMaximo;
        default: return QDialog::eventFilter(obj, event);
    }
}
