/*
 * Runs the mobile operator registry over OPERADORASCEL, with modo_ naming the operation in
 * progress and an empty modo_ meaning idle. Button handlers set the mode and call PExecutaOpcao,
 * the FValida methods check the fields on Enter or OK, and Grava or PExclui changes the table and
 * reloads it. One row set, tabela_, feeds both the fields and the search grid, so a grid row maps
 * directly to a record number. PHabilitaOpcao leaves modo_ alone, so code returning to idle must
 * clear it first.
 */
#include "backoffice/registries/ui/fcdopcel.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/validacoes.h"
#include "core/ui/menuprin.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Names the instance built last; an instance that goes away resets it only if it is still the one
// named.
TFCdOpCel* FCdOpCel = nullptr;

namespace {
const char* const kVazia = "Não existe nenhuma operadora cadastrada !";

// Creates a named line edit with a length limit, owned by pai. With maiusculas set, typed text is
// turned to upper case and the cursor restored, since setText would move it to the end. The field
// is also the context of the connection, so the handler ends with it.
QLineEdit* Campo(const char* nome, int limite, QWidget* pai, bool maiusculas) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setMaxLength(limite);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t == t.toUpper()) return;
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    return e;
}
} // namespace

// Builds the fields and the grid, loads the operators and leaves the form idle. A connection
// passed in is kept by reference and must outlive the form; otherwise the one from DbMirvano is
// used.
TFCdOpCel::TFCdOpCel(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FCdOpCel", "Operadoras de Telefonia Celular", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      tabela_(std::make_unique<plat::RowSet>()) {
    FCdOpCel = this;
    BtVoltar->setText("Voltar");
    btnVideoTrei->hide();
    auto* g = new QGridLayout();
    CodOpCel = Campo("CodOpCel", 3, this, true);
    Nome = Campo("Nome", 60, this, true);
    ExtensaoEndereco = Campo("ExtensaoEndereco", 60, this, false);
    Prefixo = Campo("Prefixo", 2, this, false);
    PrefixoFim = Campo("PrefixoFim", 2, this, false);
    int l = 0;
    for (auto [campo, texto] : std::initializer_list<std::pair<QLineEdit*, const char*>>{
             {CodOpCel, "Código"}, {Nome, "Nome"}, {ExtensaoEndereco, "Extensão E-Mail"}, {Prefixo, "Prefixo"},
             {PrefixoFim, "a"}}) {
        auto* r = new QLabel(ToQString(texto), this);
        r->setObjectName(ToQString("lbl" + FromQString(campo->objectName())));
        g->addWidget(r, l, 0);
        g->addWidget(campo, l++, 1);
    }
    corpo_->addLayout(g);
    GridGrupo = new QTableView(this);
    GridGrupo->setObjectName("GridGrupo");
    GridGrupo->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridGrupo->setSelectionMode(QAbstractItemView::SingleSelection);
    GridGrupo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(GridGrupo, 1);
    resize(560, 320);

    LigaBotoes(this);
    connect(GridGrupo, &QTableView::doubleClicked, this, [this] { PVoltaConsulta(); });

    // FormCreate.
    modo_.clear();
    // Also creates the grid's model and helper, so the grid must exist by this point.
    Recarrega();
    PCamposNaoEnabled();
    GridGrupo->hide();
    PHabilitaOpcao();
    ObservaFilhos();
}

TFCdOpCel::~TFCdOpCel() {
    if (FCdOpCel == this) FCdOpCel = nullptr;
}

void TFCdOpCel::Esquece() {
    if (FCdOpCel == this) FCdOpCel = nullptr;
}

void TFCdOpCel::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    FormActivate();
}

void TFCdOpCel::FormActivate() {
    // Resets just an idle form. Coming back to the window in the middle of an operation keeps the
    // mode and what was typed.
    if (modo_.empty()) PHabilitaOpcao();
}

// The level of the form its opener named, as that form's screen cached it when it was allowed: the
// customer module's by default, the screen's own entry's from the menu.
std::string TFCdOpCel::Nivel() const {
    const std::string nivel = NivelAcessoCache(nivelDe_);
    // Any other cached text, such as an empty one, is not taken as a level and leads to the lookup
    // below.
    if (nivel == "1" || nivel == "2" || nivel == "3") return nivel;
    return NivelAcessoForm(nivelDe_);
}

// Reads the operators again in code order and rebuilds the grid over them. The new rows are loaded
// before anything is discarded, so a failing query leaves the present grid and rows intact. The
// given code becomes the current row, or the first row if none is given.
void TFCdOpCel::Recarrega(const std::string& codigo) {
    auto novo = std::make_unique<plat::RowSet>();
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM OPERADORASCEL ORDER BY CODOPCEL");
    q.Open();
    novo->LoadFromQuery(q);
    // The helper and the model were built over the old tabela_ rows, so both go before the
    // assignment below destroys those rows.
    grade_.reset();
    modelo_.reset();
    tabela_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "CODOPCEL";
    cols[0].caption = "Código";
    cols[1].field = "NOME";
    cols[1].caption = "Operadora";
    cols[2].field = "EXTENSAOENDERECO";
    cols[2].caption = "Extensão Endereço";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*tabela_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridGrupo, *modelo_);
    tabela_->First();
    if (!codigo.empty()) tabela_->Locate("CODOPCEL", plat::Variant(codigo));
}

bool TFCdOpCel::Vazia() {
    if (!tabela_->IsEmpty()) return false;
    plat::ShowMessage(plat::MsgKind::Warning, kVazia);
    return true;
}

void TFCdOpCel::PCamposLimpa() {
    for (QLineEdit* e : {CodOpCel, Nome, ExtensaoEndereco, Prefixo, PrefixoFim}) e->clear();
}

void TFCdOpCel::PCamposEnabled() {
    for (QLineEdit* e : {CodOpCel, Nome, ExtensaoEndereco, Prefixo, PrefixoFim}) e->setEnabled(true);
}

void TFCdOpCel::PCamposNaoEnabled() {
    for (QLineEdit* e : {CodOpCel, Nome, ExtensaoEndereco, Prefixo, PrefixoFim}) e->setEnabled(false);
}

void TFCdOpCel::PCamposVisiveis() {
    for (QLineEdit* e : {CodOpCel, Nome, ExtensaoEndereco, Prefixo, PrefixoFim}) e->show();
    // Takes in all labels under the form, including those inside nested widgets.
    for (QLabel* l : findChildren<QLabel*>()) l->show();
    MostraOperacoes(true);
    for (QPushButton* b : {BtOk, BtCancelar}) b->show();
}

void TFCdOpCel::PCamposNaoVisiveis() {
    for (QLineEdit* e : {CodOpCel, Nome}) e->hide();
}

// Copies the current row of tabela_ to the fields, with the code padded to three digits, so 7
// appears as "007". An empty table leaves the fields unchanged.
void TFCdOpCel::PMostraDados() {
    if (tabela_->IsEmpty()) return;
    CodOpCel->setText(ToQString(StrZero(tabela_->FieldByName("CODOPCEL").AsString(), 3)));
    Nome->setText(ToQString(tabela_->FieldByName("NOME").AsString()));
    ExtensaoEndereco->setText(ToQString(tabela_->FieldByName("EXTENSAOENDERECO").AsString()));
    Prefixo->setText(ToQString(plat::Trim(tabela_->FieldByName("PREFIXO").AsString())));
    PrefixoFim->setText(ToQString(plat::Trim(tabela_->FieldByName("PREFIXOFIM").AsString())));
}

// Sets the buttons for the idle state according to the access level. It neither clears the fields
// nor modo_; the handlers that cancel or go back do that themselves.
void TFCdOpCel::PHabilitaOpcao() {
    EdicaoRecomeca();
    consulta_ = false;
    BtOk->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    BotoesPorNivel(Nivel());
}

// Prepares the fields for the mode already in modo_. Inclusion opens all of them, while change
// opens the code alone and waits for FValidaCodigo to find the record and open the rest.
void TFCdOpCel::PExecutaOpcao() {
    EdicaoRecomeca();
    BtOk->setEnabled(true);
    BtCancelar->setEnabled(true);
    HabilitaOperacoes(false);
    CodOpCel->setEnabled(true);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        PCamposLimpa();
        PCamposEnabled();
        CodOpCel->setFocus();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        PCamposLimpa();
        PCamposNaoEnabled();
        CodOpCel->setEnabled(true);
        CodOpCel->setFocus();
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        PCamposLimpa();
        CodOpCel->setFocus();
        BtOk->setEnabled(true);
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        CodOpCel->setFocus();
    }
}

// Proposes the code after the last one loaded: the rows are in code order, so "007" in the last
// row gives "008". An empty table or a blank last code gives "001", and so does text that is not a
// number, which counts as 0. The current row of tabela_ moves to the end.
void TFCdOpCel::PProximoCodigo() {
    std::string codigo = "001";
    if (!tabela_->IsEmpty()) {
        tabela_->Last();
        const std::string ultimo = plat::Trim(tabela_->FieldByName("CODOPCEL").AsString());
        if (!ultimo.empty()) codigo = StrZero(std::to_string(plat::StrToIntDef(ultimo, 0) + 1), 3);
    }
    CodOpCel->setText(ToQString(codigo));
}

void TFCdOpCel::BtIncClick() {
    modo_ = "I";
    PCamposLimpa();
    PExecutaOpcao();
    // Must follow PExecutaOpcao, which clears the fields and would wipe the proposed code. The
    // user may still overwrite it, as the field stays enabled.
    PProximoCodigo();
}

void TFCdOpCel::BtAltClick() {
    if (Vazia()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TFCdOpCel::BtExcClick() {
    if (Vazia()) return;
    modo_ = "E";
    PExecutaOpcao();
}

void TFCdOpCel::BtConsClick() {
    if (Vazia()) return;
    modo_ = "C";
    PExecutaOpcao();
}

void TFCdOpCel::Falha(QLineEdit* campo, const std::string& mensagem, bool limpa) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (limpa) campo->clear();
    campo->setFocus();
}

// Checks the code and positions tabela_ on it. In inclusion the code must be new, in the other
// modes it must exist. False stops BtOkClick, and a disabled field passes because its code was
// accepted earlier.
bool TFCdOpCel::FValidaCodigo() {
    if (!CodOpCel->isEnabled()) return true;
    std::string codigo = plat::Trim(FromQString(CodOpCel->text()));
    if (codigo.empty()) {
        Falha(CodOpCel, "O campo do Código não pode ficar em branco !", true);
        return false;
    }
    // Typing 7 becomes "007" before the comparison, so a short code and its padded form are
    // treated as the same operator.
    codigo = StrZero(codigo, 3);
    CodOpCel->setText(ToQString(codigo));
    if (!EhInteiro(codigo)) {
        Falha(CodOpCel, "Código inválido !", true);
        return false;
    }
    const bool achou = tabela_->Locate("CODOPCEL", plat::Variant(codigo));
    if (achou && modo_ == "I") {
        Falha(CodOpCel, "Código já Cadastrado !", true);
        return false;
    }
    if (!achou) {
        // Not finding the code is the wanted result in inclusion, and there is no record to show.
        if (modo_ == "I") return true;
        Falha(CodOpCel, "Código não cadastrado !", true);
        return false;
    }
    Nome->setText(ToQString(tabela_->FieldByName("NOME").AsString()));
    // A disabled name means that nothing is being edited, so the whole record can be shown without
    // overwriting typed values.
    if (!Nome->isEnabled()) PMostraDados();
    if (modo_ == "E") {
        // The code just located is both the current row and the text in the field, which PExclui
        // relies on.
        PExclui(false);
        return true;
    }
    if (modo_ == "A") {
        // The record has been loaded for a change: the fields open and the code, being the key of
        // the update, is locked. False ends this OK here; on the next one the disabled code passes
        // and the edited values are saved.
        PCamposEnabled();
        CodOpCel->setEnabled(false);
        Nome->setFocus();
        BtOk->setEnabled(true);
        return false;
    }
    if (modo_ == "C") {
        BtOk->setEnabled(false);
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
        PCamposNaoEnabled();
        BtProximo->setFocus();
        // Marks a record as being shown, so Esc goes back to idle instead of closing the window.
        consulta_ = true;
    }
    return true;
}

bool TFCdOpCel::FValidaNome() {
    if (Nome->isEnabled() && FromQString(Nome->text()).empty()) {
        Falha(Nome, "Nome não pode ficar em branco !", false);
        return false;
    }
    return true;
}

bool TFCdOpCel::FValidaExtensao() {
    // Spaces alone count as empty, and the field is cleared so that typing starts from its
    // beginning.
    if (plat::Trim(FromQString(ExtensaoEndereco->text())).empty()) {
        Falha(ExtensaoEndereco, "Extensão de Endereço Eletrônico não pode ficar vazia!", true);
        return false;
    }
    return true;
}

// Inserts for "I" and updates for any other action; deletion is done in PExclui. The code comes
// from the field, which FValidaCodigo or PMostraDados has already padded to three digits.
void TFCdOpCel::Grava(const std::string& acao) {
    const std::string codigo = FromQString(CodOpCel->text());
    plat::db::Query q(con_);
    if (acao == "I")
        q.SetSQL("INSERT INTO OPERADORASCEL (CODOPCEL, NOME, EXTENSAOENDERECO, PREFIXO, PREFIXOFIM) "
                 "VALUES (:CODOPCEL, :NOME, :EXTENSAOENDERECO, :PREFIXO, :PREFIXOFIM)");
    else
        q.SetSQL("UPDATE OPERADORASCEL SET NOME = :NOME, EXTENSAOENDERECO = :EXTENSAOENDERECO, PREFIXO = :PREFIXO, "
                 "PREFIXOFIM = :PREFIXOFIM WHERE CODOPCEL = :CODOPCEL");
    q.ParamByName("CODOPCEL").AsString(codigo);
    q.ParamByName("NOME").AsString(FromQString(Nome->text()));
    q.ParamByName("EXTENSAOENDERECO").AsString(FromQString(ExtensaoEndereco->text()));
    q.ParamByName("PREFIXO").AsString(FromQString(Prefixo->text()));
    q.ParamByName("PREFIXOFIM").AsString(FromQString(PrefixoFim->text()));
    const int linhas = q.ExecSQL();
    // An UPDATE that matches no row is not an error in SQL, so the row count is handed over for
    // checking. An insert needs no such check.
    if (acao != "I") plat::db::ExigeRegistro(linhas, false, "OPERADORASCEL", "CODOPCEL = " + codigo);
    // Reloading with the code keeps the saved operator as the current row and rebuilds the grid
    // with the new values.
    Recarrega(codigo);
}

void TFCdOpCel::BtOkClick() {
    if (!FValidaCodigo() || !FValidaNome() || !FValidaExtensao()) return;
    try {
        if (modo_ == "I") {
            Grava("I");
            PExecutaOpcao();
            // PExecutaOpcao has just cleared the fields for the next inclusion, and Grava has
            // reloaded the rows, so the proposal takes the new operator into account.
            PProximoCodigo();
        } else if (modo_ == "A") {
            Grava("A");
            PExecutaOpcao();
        } else if (modo_ == "E") {
            PExecutaOpcao();
        }
    } catch (const std::exception& e) {
        // Each change is one statement of its own: nothing stays half written.
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

bool TFCdOpCel::FOperadoraEmUso() { return registros::OperadoraEmUso(con_, FromQString(CodOpCel->text())); }

// Deletes the current operator after the use check and the confirmation. The check reads the code
// from the field and the DELETE takes it from the current row of tabela_, so callers must make
// both name the same operator. With mantem true the screen stays where it is, as the grid needs;
// with false the next code is asked for.
void TFCdOpCel::PExclui(bool mantem) {
    if (FOperadoraEmUso()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Esta Operadora está sendo utilizada no Cadastro de Clientes,\rnão é possível excluí-la!");
        return;
    }
    if (plat::ConfirmDefaultNo("Confirma exclusão?", "Confirmação")) {
        try {
            plat::db::Query q(con_);
            q.SetSQL("DELETE FROM OPERADORASCEL WHERE CODOPCEL = :CODOPCEL");
            // The key is passed exactly as the row holds it and is trimmed just for the error
            // text.
            const std::string codigo = tabela_->FieldByName("CODOPCEL").AsString();
            q.ParamByName("CODOPCEL").AsString(codigo);
            plat::db::ExigeRegistro(q.ExecSQL(), true, "OPERADORASCEL", "CODOPCEL = " + plat::Trim(codigo));
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
        // Runs after a failed delete too, so the rows and the grid again show what the table
        // holds.
        Recarrega();
    }
    if (!mantem) PExecutaOpcao();
}

// Opens the grid on the rows already in memory, without a new query, and starts at the first one.
// consulta_ makes Esc return to the fields through BtVoltarClick.
void TFCdOpCel::BtPesqClick() {
    if (Vazia()) return;
    consulta_ = true;
    SetPainel(0, "Pesquisa");
    MostraOperacoes(false);
    HabilitaOperacoes(false);
    PCamposNaoVisiveis();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    tabela_->First();
    GridGrupo->show();
    GridGrupo->setFocus();
    GridGrupo->selectRow(0);
}

// Brings the operator picked in the grid, by Enter or double click, into the fields as a
// consultation. Grid rows count from 0 and records from 1, so row 4 is record 5; no lookup by code
// is needed, because the grid shows tabela_ itself.
void TFCdOpCel::PVoltaConsulta() {
    if (GridGrupo->currentIndex().isValid()) tabela_->SetRecNo(GridGrupo->currentIndex().row() + 1);
    PCamposVisiveis();
    PMostraDados();
    MostraOperacoes(true);
    SetPainel(0, "Consulta");
    PCamposNaoEnabled();
    GridGrupo->hide();
    BtVoltar->hide();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    BtProximo->setFocus();
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    // A mode that is not empty also keeps FormActivate from resetting the form while the record is
    // on screen.
    modo_ = "P";
    consulta_ = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
}

void TFCdOpCel::BtVoltarClick() {
    consulta_ = false;
    MostraOperacoes(true);
    GridGrupo->hide();
    BtVoltar->hide();
    BtCancelar->show();
    PCamposVisiveis();
    // Cleared before PHabilitaOpcao, which does not do it; FormActivate recognizes the idle form
    // by the empty mode.
    modo_.clear();
    PHabilitaOpcao();
}

void TFCdOpCel::BtCancelarClick() {
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    modo_.clear();
    PHabilitaOpcao();
}

void TFCdOpCel::BtProximoClick() {
    if (Vazia()) return;
    // Moves the current row first, since PMostraDados below copies whichever row is current.
    Navega(*tabela_, true);
    PCamposNaoEnabled();
    PMostraDados();
    BtOk->setEnabled(false);
}

void TFCdOpCel::BtAnteriorClick() {
    if (Vazia()) return;
    Navega(*tabela_, false);
    PCamposNaoEnabled();
    PMostraDados();
    BtOk->setEnabled(false);
}

void TFCdOpCel::GridGrupoDelete() {
    // The selected grid row becomes the current record, the one PExclui deletes.
    if (GridGrupo->currentIndex().isValid()) tabela_->SetRecNo(GridGrupo->currentIndex().row() + 1);
    // Only a user whose level allows deletions deletes from the grid.
    if (Nivel() != "3") return;
    // Fills the code field, which the use check in PExclui reads; during a search it may hold
    // nothing or another operator.
    PMostraDados();
    PExclui(true);
}

void TFCdOpCel::PGeraImpressao(TPrintFast& impressora) {
    ImprimeLinhas(impressora, *tabela_, [&] {
        impressora.imprime("", StrZero(tabela_->FieldByName("CODOPCEL").AsString(), 3), 0, false);
        impressora.imprime("", tabela_->FieldByName("NOME").AsString(), 10, false);
        // The positions 0, 10 and 82 match the headings in BtListaClick. The address extension
        // holds up to 60 characters as typed, so it ends at 82 + 60 = 142, the width given there.
        impressora.imprime("", tabela_->FieldByName("EXTENSAOENDERECO").AsString(), 82, true);
    });
}

void TFCdOpCel::BtListaClick() {
    ImprimeListagem({.titulo = "Relatorio Operadoras de Celular",
                     .colunas = "Codigo,000;Nome,010;Extensao Endereco Eletronico,082",
                     .largura = 142,
                     .nomeForm = "FCdOpCel"},
                    [this](TPrintFast& impressora) { PGeraImpressao(impressora); });
}

// The three fields with a validator pass its result to Segue; the prefix fields have none and take
// the base class handling.
bool TFCdOpCel::TeclaEnter(QObject* obj) {
    if (obj == CodOpCel) return Segue(CodOpCel, FValidaCodigo());
    if (obj == Nome) return Segue(Nome, FValidaNome());
    if (obj == ExtensaoEndereco) return Segue(ExtensaoEndereco, FValidaExtensao());
    return TFRegistro::TeclaEnter(obj);
}

bool TFCdOpCel::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridGrupo) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        PVoltaConsulta();
        return true;
    }
    // Delete acts directly on the selected row, and the grid stays open afterwards so that more
    // operators can be handled.
    if (k->key() == Qt::Key_Delete) {
        GridGrupoDelete();
        return true;
    }
    return false;
}

void TFCdOpCel::TeclaEsc() {
    // Taken before PHabilitaOpcao sets the buttons again. BtCons is disabled during an operation,
    // so Esc then just cancels it; with no operation and no record shown, Esc closes the window.
    const bool fecha = !consulta_ && BtCons->isEnabled();
    if (consulta_) BtVoltarClick();
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    modo_.clear();
    PHabilitaOpcao();
    if (fecha) FechaJanela();
}
