/*
 * Runs the manufacturer registry screen over CADFABR as a small state machine: modo_ holds "I",
 * "A", "E", "C", "P" or nothing when idle, and consulta_ tells whether a record has already been
 * chosen. A button handler sets modo_ and PExecutaOpcao prepares the fields; the Exit2 validators
 * then run from Enter or OK, and Grava writes the change and reloads cadFabr_. The current row of
 * cadFabr_ is the record that PMostraDados shows, so it must be positioned before the fields are
 * filled. The search grid has its own row set in description order, and VoltaCons carries the
 * choice back to cadFabr_ by code.
 */
#include "backoffice/registries/ui/fcdfabri.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/validacoes.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Points to the instance built last. The destructor and Esquece reset it when it still names the
// object concerned, so an older form going away does not wipe the pointer to a newer one.
TFCdFabri* FCdFabri = nullptr;

namespace {
const char* const kSemFabricantes = "Não existe nenhum fabricante cadastrado!";
} // namespace

// Builds the widgets, loads the table and leaves the form idle with the grid hidden. Without a
// given connection it borrows the one from DbMirvano; con_ is a plain reference, so a connection
// passed in must outlive the form.
TFCdFabri::TFCdFabri(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FCdFabri", "Cadastro de Fabricantes", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      cadFabr_(std::make_unique<plat::RowSet>()),
      fabricante_(std::make_unique<plat::RowSet>()) {
    FCdFabri = this;
    auto* g = new QGridLayout();
    CodFabric = new QLineEdit(this);
    CodFabric->setObjectName("CodFabric");
    CodFabric->setMaxLength(5);
    Descricao = new QLineEdit(this);
    Descricao->setObjectName("Descricao");
    Descricao->setMaxLength(30);
    // Typed text is forced to upper case. setText does not emit textEdited, so the handler does
    // not call itself again, but it moves the cursor to the end, which is why the position is
    // saved and put back.
    connect(Descricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == t.toUpper()) return;
        const int p = Descricao->cursorPosition();
        Descricao->setText(t.toUpper());
        Descricao->setCursorPosition(p);
    });
    CGCCPF = new plat::qt::MaskedEdit("99.999.999/9999-99;1;_", this);
    CGCCPF->setObjectName("CGCCPF");
    int l = 0;
    for (auto [campo, texto] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {CodFabric, "Código"}, {Descricao, "Descrição"}, {CGCCPF, "CNPJ"}}) {
        auto* r = new QLabel(ToQString(texto), this);
        // The label name is derived from the field name, so CodFabric gets lblCodFabric.
        r->setObjectName(ToQString("lbl" + FromQString(campo->objectName())));
        g->addWidget(r, l, 0);
        g->addWidget(campo, l++, 1);
    }
    corpo_->addLayout(g);
    GridFabricante = new QTableView(this);
    GridFabricante->setObjectName("GridFabricante");
    GridFabricante->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFabricante->setSelectionMode(QAbstractItemView::SingleSelection);
    GridFabricante->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(GridFabricante, 1);
    resize(520, 300);

    LigaBotoes(this);
    connect(GridFabricante, &QTableView::doubleClicked, this, [this] { VoltaCons(); });

    modo_.clear();
    buscaCnpj_ = false;
    Recarrega();
    GridFabricante->hide();
    PHabilitaOpcao();
    // Comes last, when the fields and the grid already exist as children of the form.
    ObservaFilhos();
}

TFCdFabri::~TFCdFabri() {
    if (FCdFabri == this) FCdFabri = nullptr;
}

void TFCdFabri::Esquece() {
    if (FCdFabri == this) FCdFabri = nullptr;
}

void TFCdFabri::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    GridFabricante->hide();
    FormActivate();
}

// Qt sends ActivationChange both when a window gains and when it loses activation, so
// isActiveWindow keeps the gain alone. A form with a parent widget is left out of this route.
void TFCdFabri::changeEvent(QEvent* event) {
    TFRegistro::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget()) FormActivate();
}

void TFCdFabri::FormActivate() { PHabilitaOpcao(); }

std::string TFCdFabri::Nivel() { return NivelAcessoForm(static_cast<QWidget*>(this)); }

// Replaces cadFabr_ with a new read of the table in code order. The rows are loaded into a
// separate set first, so a query that throws leaves the old rows in place. With a code the row is
// located again; without one the first row is current.
void TFCdFabri::Recarrega(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("Select * From CadFabr Order by CodFabric");
    q.Open();
    auto novo = std::make_unique<plat::RowSet>();
    novo->LoadFromQuery(q);
    cadFabr_ = std::move(novo);
    cadFabr_->First();
    if (!codigo.empty()) cadFabr_->Locate("CODFABRIC", plat::Variant(codigo));
}

bool TFCdFabri::Vazia(const char* mensagem) {
    if (!cadFabr_->IsEmpty()) return false;
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    return true;
}

// Warns, clears the field if asked and puts the focus back on it. MaskedEdit is tested first
// because it has its own Clear, which the plain line edit branch would not call.
void TFCdFabri::Falha(QWidget* campo, const std::string& mensagem, bool limpa) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (limpa) {
        if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(campo)) m->Clear();
        else if (auto* e = qobject_cast<QLineEdit*>(campo)) e->clear();
    }
    campo->setFocus();
}

void TFCdFabri::PCamposLimpa() {
    CodFabric->clear();
    Descricao->clear();
    CGCCPF->Clear();
}

void TFCdFabri::PCamposEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodFabric, Descricao, CGCCPF}) w->setEnabled(true);
}

void TFCdFabri::PCamposNaoEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodFabric, Descricao, CGCCPF}) w->setEnabled(false);
}

void TFCdFabri::PCamposVisiveis() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodFabric, Descricao, CGCCPF}) w->show();
    // findChildren searches the whole tree, so the parent test limits this to labels placed
    // directly on the form and leaves those inside nested widgets as they are.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->parentWidget() == this) l->show();
    POpVisiveis();
}

void TFCdFabri::PcamposNaoVisiveis() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodFabric, Descricao, CGCCPF}) w->hide();
    for (QLabel* l : findChildren<QLabel*>())
        if (l->parentWidget() == this) l->hide();
    POpNaoVisiveis();
}

void TFCdFabri::POpVisiveis() { MostraOperacoes(true); }
void TFCdFabri::POpNaoVisiveis() { MostraOperacoes(false); }
void TFCdFabri::PDesabOp() { HabilitaOperacoes(false); }

// Copies the current row of cadFabr_ to the fields. On an empty table it returns at once and the
// fields keep what they had.
void TFCdFabri::PMostraDados() {
    if (cadFabr_->IsEmpty()) return;
    CodFabric->setText(ToQString(plat::Trim(cadFabr_->FieldByName("CODFABRIC").AsString())));
    Descricao->setText(ToQString(cadFabr_->FieldByName("DESCRICAO").AsString()));
    CGCCPF->SetValue(plat::Trim(cadFabr_->FieldByName("CGCCPF").AsString()));
}

// Returns the screen to idle: no mode, no chosen record, fields blank and disabled. The buttons
// then follow the access level: "3" enables all operations, "2" leaves out deletion, and "1" keeps
// just consultation and search.
void TFCdFabri::PHabilitaOpcao() {
    EdicaoRecomeca();
    consulta_ = false;
    modo_.clear();
    PCamposNaoEnabled();
    PCamposLimpa();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    BtCons->setEnabled(true);
    BtPesq->setEnabled(true);
    const std::string n = Nivel();
    // This pass turns the four buttons off for any level other than "3"; the branch for "2" below
    // then switches three of them on again.
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtLista}) b->setEnabled(n == "3");
    if (n == "3") {
        SetPainel(0, "");
        BtInc->setFocus();
    } else if (n == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtLista}) b->setEnabled(true);
        BtInc->setFocus();
    } else if (n == "1") {
        BtCons->setFocus();
    }
}

// Sets the two buttons that act on a record already shown: changing needs level "2" or "3",
// deleting needs "3".
void TFCdFabri::PTestaPermissao() {
    const std::string n = Nivel();
    BtAlt->setEnabled(n == "3" || n == "2");
    BtExc->setEnabled(n == "3");
}

// Prepares the fields for the mode in modo_, which the caller must have set. When consulta_ is
// true the record on screen is the target, so its fields are kept; otherwise they are cleared and
// the user is asked for a code.
void TFCdFabri::PExecutaOpcao() {
    EdicaoRecomeca();
    BtOk->setEnabled(true);
    BtCancelar->setEnabled(true);
    PDesabOp();
    CodFabric->setEnabled(true);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        PCamposLimpa();
        PCamposEnabled();
        // The code of a new manufacturer comes from ProximoCod and cannot be typed, so it is
        // disabled again after PCamposEnabled has enabled all three fields.
        CodFabric->setEnabled(false);
        CGCCPF->setFocus();
        ProximoCod();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        if (consulta_) {
            CodFabric->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            Descricao->setEnabled(true);
            CGCCPF->setEnabled(true);
            CGCCPF->setFocus();
        } else {
            PCamposLimpa();
            // Descricao stays disabled until a record is found; CodfabricExit2 reads that as the
            // sign that the record still has to be loaded.
            PCamposNaoEnabled();
            CodFabric->setEnabled(true);
            CGCCPF->setEnabled(true);
            CodFabric->setFocus();
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            // PExclui calls back into PExecutaOpcao just when consulta_ is false, so this call
            // cannot loop.
            PExclui();
        } else {
            PCamposLimpa();
            CodFabric->setFocus();
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        CodFabric->setFocus();
    }
}

// Proposes the highest code plus one, padded to five digits: "00041" gives 41, then 42, then
// "00042". An empty result starts at "00001", and a value that is not a number counts as 0 and
// gives the same code.
void TFCdFabri::ProximoCod() {
    plat::db::Query q(con_);
    q.SetSQL("Select Max(CodFabric) As CodFabric From CadFabr ");
    q.Open();
    const std::string ultimo = q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
    CodFabric->setText(
        ToQString(ultimo.empty() ? std::string("00001") : StrZero(std::to_string(plat::StrToIntDef(ultimo, 0) + 1), 5)));
}

void TFCdFabri::BtIncClick() {
    modo_ = "I";
    PCamposLimpa();
    PExecutaOpcao();
}

void TFCdFabri::BtAltClick() {
    if (Vazia(kSemFabricantes)) return;
    modo_ = "A";
    PExecutaOpcao();
}

bool TFCdFabri::FFabricanteEmUso() { return registros::FabricanteEmUso(con_, FromQString(CodFabric->text())); }

void TFCdFabri::BtExcClick() {
    if (Vazia(kSemFabricantes)) return;
    // The use check needs a code in the field, which is there only when a record is on screen. For
    // a code still to be typed, PExclui makes the same check later.
    if (consulta_ && FFabricanteEmUso()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Este Fabricante está sendo utilizado no Cadastro de Produto,\rnão é possível excluí-lo!");
        return;
    }
    modo_ = "E";
    PExecutaOpcao();
}

void TFCdFabri::BtConsClick() {
    if (Vazia(kSemFabricantes)) return;
    modo_ = "C";
    PExecutaOpcao();
}

// Checks the typed code, moves cadFabr_ to it and continues according to the mode. A disabled
// field passes at once, because its code was generated or already accepted. False means that the
// caller must not go on to save.
bool TFCdFabri::CodfabricExit2() {
    if (!CodFabric->isEnabled()) return true;
    std::string codigo = plat::Trim(FromQString(CodFabric->text()));
    if (codigo.empty()) {
        Falha(CodFabric, "O campo do Código não pode ficar em branco !", true);
        return false;
    }
    // Pads before the lookup, so typing 12 searches for "00012", the form in which ProximoCod
    // creates codes.
    codigo = StrZero(codigo, 5);
    CodFabric->setText(ToQString(codigo));
    if (!EhInteiro(codigo)) {
        Falha(CodFabric, "Código inválido !", true);
        return false;
    }
    if (!cadFabr_->Locate("CODFABRIC", plat::Variant(codigo))) {
        Falha(CodFabric, "Código não cadastrado !", true);
        return false;
    }
    PMostraDados();
    // In deletion mode finding the code is enough: PExclui asks for confirmation, deletes and
    // resets the screen by itself.
    if (modo_ == "E") {
        PExclui();
        return true;
    }
    if (modo_ == "C") {
        BtOk->setEnabled(false);
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
        PTestaPermissao();
        PCamposNaoEnabled();
        // From here the record counts as chosen, so the change and delete buttons act on it
        // without asking for the code again.
        consulta_ = true;
        BtProximo->setFocus();
        return true;
    }
    // First pass of a change: the record has just been loaded, so the fields open and the code is
    // locked. Returning false stops BtOkClick, so one OK loads the row and the next, with
    // CodFabric disabled, goes on to save it.
    if (modo_ == "A" && !Descricao->isEnabled()) {
        PCamposEnabled();
        CodFabric->setEnabled(false);
        Descricao->setFocus();
        BtOk->setEnabled(true);
        return false;
    }
    return true;
}

bool TFCdFabri::DescricaoExit2() {
    if (Descricao->isEnabled() && plat::Trim(FromQString(Descricao->text())).empty()) {
        Falha(Descricao, "Descrição não pode ficar em branco !", false);
        return false;
    }
    return true;
}

// Compares the CNPJ text as Grava stores it and returns the code of the first row found. When
// nothing matches, codigo is left untouched.
bool TFCdFabri::MontaSqlFabricante(const std::string& cnpj, std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM CADFABR\nWHERE (CGCCPF = :PCGCCPF)");
    q.ParamByName("PCGCCPF").AsString(cnpj);
    q.Open();
    if (q.Eof()) return false;
    codigo = plat::Trim(q.FieldByName("CODFABRIC").AsString());
    return true;
}

// Serves two purposes: it validates the CNPJ as a value to save and, while buscaCnpj_ is set, uses
// it as a search key. A blank CNPJ is accepted as a value; a partial one, such as 4 of the 14
// digits, is refused.
bool TFCdFabri::CGCCPFExit2() {
    if (!CGCCPF->isEnabled()) return true;
    const std::string digitos = SomenteNumeros(CGCCPF->Value());
    const std::string texto = plat::Trim(CGCCPF->Value());
    if (!digitos.empty() && digitos.size() < 14) {
        Falha(CGCCPF, "CNPJ incompleto!", false);
        return false;
    }
    if (!digitos.empty() && !ValidaCpfCnpj(digitos, "J")) {
        plat::ShowMessage(plat::MsgKind::Warning, "CNPJ inválido!", "Atenção");
        CGCCPF->Clear();
        CGCCPF->setFocus();
        return false;
    }
    std::string codigo;
    if (modo_ == "I" && !digitos.empty() && MontaSqlFabricante(texto, codigo)) {
        Falha(CGCCPF, "CNPJ já cadastrado!", true);
        return false;
    }
    // The search set up by F5 ends here whether or not a row is found, since buscaCnpj_ is reset
    // below. False is returned in both cases because the screen and the focus have already been
    // moved.
    if ((modo_ == "A" || modo_ == "C" || modo_ == "E") && buscaCnpj_) {
        if (MontaSqlFabricante(texto, codigo)) {
            consulta_ = true;
            cadFabr_->Locate("CODFABRIC", plat::Variant(codigo));
            if (modo_ == "C") {
                VoltaCons();
            } else {
                // The fields must be filled before PExecutaOpcao: with consulta_ true it keeps
                // them as they are, and in deletion mode PExclui takes the code from CodFabric.
                PMostraDados();
                PExecutaOpcao();
            }
        } else {
            Falha(CGCCPF, "Forncecedor não cadastrado !", true);
        }
        buscaCnpj_ = false;
        return false;
    }
    return true;
}

// Writes one change, "I" insert, "A" update or "E" delete, together with its integration record in
// a single transaction, then reloads the rows. Errors are thrown on to the caller, which shows
// them.
void TFCdFabri::Grava(const std::string& acao) {
    const std::string codigo = FromQString(CodFabric->text());
    plat::db::Query q(con_);
    if (acao == "I")
        q.SetSQL("INSERT INTO CADFABR (CODFABRIC, DESCRICAO, CGCCPF) VALUES (:CODFABRIC, :DESCRICAO, :CGCCPF)");
    else if (acao == "A")
        q.SetSQL("UPDATE CADFABR SET DESCRICAO = :DESCRICAO, CGCCPF = :CGCCPF WHERE CODFABRIC = :CODFABRIC");
    else
        q.SetSQL("DELETE FROM CADFABR WHERE CODFABRIC = :CODFABRIC");
    q.ParamByName("CODFABRIC").AsString(codigo);
    TLinhaTabela linha;
    linha.Define("CODFABRIC", plat::Variant(codigo));
    if (acao != "E") {
        // The mask may leave its punctuation in an empty field, so the digits decide: with none of
        // them, an empty string is stored instead of the mask text.
        const std::string cnpj = SomenteNumeros(CGCCPF->Value()).empty() ? std::string() : plat::Trim(CGCCPF->Value());
        q.ParamByName("DESCRICAO").AsString(plat::UpperCase(FromQString(Descricao->text())));
        q.ParamByName("CGCCPF").AsString(cnpj);
        linha.Define("DESCRICAO", plat::Variant(plat::UpperCase(FromQString(Descricao->text()))));
        linha.Define("CGCCPF", plat::Variant(cnpj));
    }
    const int id = DbMirvano().IdTransacao();
    // If the transaction is already open, this method joins it and leaves commit and rollback to
    // whoever started it.
    const bool iniciou = !con_.InTransaction(id);
    try {
        if (iniciou) con_.StartTransaction(id);
        // The integration record goes in before the row is deleted, but after an insert or update
        // has succeeded.
        if (UsaMvInteg && acao == "E") registros::GeraMvIntegTable("CadFabr", codigo, acao, linha, con_);
        const int linhas = q.ExecSQL();
        // Update and delete hand their row count over for checking inside the try block, so an
        // exception raised here also undoes the integration record when the transaction is ours.
        if (acao != "I") plat::db::ExigeRegistro(linhas, acao == "E", "CADFABR", "CODFABRIC = " + codigo);
        if (UsaMvInteg && acao != "E") registros::GeraMvIntegTable("CadFabr", codigo, acao, linha, con_);
        if (iniciou) con_.Commit(id);
    } catch (...) {
        if (iniciou) con_.Rollback(id);
        throw;
    }
    // After a delete there is no code to return to, so the first row becomes current; otherwise
    // the saved row does.
    Recarrega(acao == "E" ? std::string() : codigo);
}

void TFCdFabri::BtOkClick() {
    // The code is checked first because it may load a record and stop the save; the later checks
    // then run on the fields of that record. Any refusal has already shown its message.
    if (!CodfabricExit2() || !CGCCPFExit2() || !DescricaoExit2()) return;
    try {
        if (modo_ == "I") {
            Grava("I");
            PExecutaOpcao();
        } else if (modo_ == "A") {
            Grava("A");
            if (consulta_) VoltaCons();
            else PExecutaOpcao();
        } else if (modo_ == "E") {
            if (consulta_) VoltaCons();
            else PExecutaOpcao();
        }
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

// Deletes the manufacturer whose code is in CodFabric, if it is not in use and the user confirms.
// Refusal, failure and success all reach the same exits below, so the screen is reset in each
// case.
void TFCdFabri::PExclui() {
    if (FFabricanteEmUso()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Este Fabricante está sendo utilizado no Cadastro de Produto,\rnão é possível excluí-lo!");
    } else if (plat::ConfirmDefaultNo("Confirma Exclusão?", "Confirmação")) {
        try {
            Grava("E");
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    }
    // With a chosen record the form shows the current row, which is the first one after a
    // deletion. If that deletion emptied the table it goes idle, and without a chosen record it
    // asks for the next code.
    if (consulta_ && !cadFabr_->IsEmpty()) VoltaCons();
    else if (consulta_) PHabilitaOpcao();
    else PExecutaOpcao();
}

void TFCdFabri::BtPesqClick() {
    if (Vazia(kSemFabricantes)) return;
    digitado_.clear();
    consulta_ = true;
    SetPainel(0, "Pesquisa");
    PcamposNaoVisiveis();
    PDesabOp();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    plat::db::Query q(con_);
    q.SetSQL("Select * From CadFabr Order by Descricao");
    q.Open();
    auto novo = std::make_unique<plat::RowSet>();
    novo->LoadFromQuery(q);
    // The helper and the model were built over the old fabricante_ rows, so they are destroyed,
    // helper first, before that row set is replaced.
    grade_.reset();
    modelo_.reset();
    fabricante_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(2);
    cols[0].field = "DESCRICAO";
    cols[0].caption = "Descricao";
    cols[1].field = "CODFABRIC";
    cols[1].caption = "Código";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*fabricante_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridFabricante, *modelo_);
    fabricante_->First();
    GridFabricante->show();
    GridFabricante->setFocus();
    GridFabricante->selectRow(0);
}

// Adds the character to digitado_ and selects the first description that begins with the whole
// text. Typing A then B looks for "AB"; when nothing matches, the text is dropped and the first
// row is selected.
void TFCdFabri::GridFabricanteTecla(const std::string& caractere) {
    digitado_ += caractere;
    bool achou = false;
    for (fabricante_->First(); !fabricante_->Eof(); fabricante_->Next())
        if (fabricante_->FieldByName("DESCRICAO").AsString().rfind(digitado_, 0) == 0) {
            achou = true;
            break;
        }
    if (!achou) {
        fabricante_->First();
        digitado_.clear();
    }
    // RecNo counts from 1 and grid rows from 0.
    GridFabricante->selectRow(fabricante_->RecNo() - 1);
}

// Shows a record in consultation, whether it was picked in the grid, found by CNPJ or just saved.
// With the grid visible its row is translated to cadFabr_ through the code, because the two sets
// are ordered differently; with it hidden, cadFabr_ already stands on the record.
void TFCdFabri::VoltaCons() {
    if (GridFabricante->isVisible() && GridFabricante->currentIndex().isValid())
        fabricante_->SetRecNo(GridFabricante->currentIndex().row() + 1);
    if (GridFabricante->isVisible() && !fabricante_->IsEmpty())
        cadFabr_->Locate("CODFABRIC", plat::Variant(fabricante_->FieldByName("CODFABRIC").AsString()));
    PCamposVisiveis();
    PMostraDados();
    SetPainel(0, "Consulta");
    PCamposNaoEnabled();
    GridFabricante->hide();
    BtVoltar->hide();
    PTestaPermissao();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    btnVideoTrei->show();
    BtProximo->setFocus();
    // New, search, list and consult wait until the user cancels, while change and delete follow
    // the access level set by PTestaPermissao.
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    modo_ = "P";
    consulta_ = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    digitado_.clear();
}

// Leaves the search or the consultation and makes the hidden fields visible again before
// PHabilitaOpcao clears and disables them.
void TFCdFabri::BtVoltarClick() {
    consulta_ = false;
    POpVisiveis();
    btnVideoTrei->show();
    BtCancelar->show();
    GridFabricante->hide();
    BtVoltar->hide();
    digitado_.clear();
    PCamposVisiveis();
    PHabilitaOpcao();
}

void TFCdFabri::BtCancelarClick() {
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    PHabilitaOpcao();
}

void TFCdFabri::BtProximoClick() {
    if (Vazia(kSemFabricantes)) return;
    Navega(*cadFabr_, true);
    PMostraDados();
    PCamposNaoEnabled();
    BtOk->setEnabled(false);
}

void TFCdFabri::BtAnteriorClick() {
    if (Vazia("Não existe nenhum Fabricante !")) return;
    Navega(*cadFabr_, false);
    PMostraDados();
    PCamposNaoEnabled();
    BtOk->setEnabled(false);
}

void TFCdFabri::PGeraImpressao(TPrintFast& impressora) {
    ImprimeLinhas(impressora, *cadFabr_, [&] {
        impressora.imprime("", cadFabr_->FieldByName("CODFABRIC").AsString(), 0, false);
        // The positions 0 and 30 match the column headings given in BtListaClick; true goes with
        // the last field of a row.
        impressora.imprime("", cadFabr_->FieldByName("DESCRICAO").AsString(), 30, true);
    });
}

void TFCdFabri::BtListaClick() {
    ImprimeListagem({.titulo = "Relatorio De Fabricantes",
                     .colunas = "Codigo,000;Descricao,030",
                     .largura = 77,
                     .nomeForm = "FCdFabri"},
                    [this](TPrintFast& impressora) { PGeraImpressao(impressora); });
}

void TFCdFabri::btnVideoTreiClick() { AbreVideo("CADFABRI"); }

// Enter runs the same validators as OK, so both ways of leaving a field follow the same rules.
bool TFCdFabri::TeclaEnter(QObject* obj) {
    if (obj == CodFabric) return Segue(CodFabric, CodfabricExit2());
    if (obj == Descricao) return Segue(Descricao, DescricaoExit2());
    if (obj == CGCCPF) return Segue(CGCCPF, CGCCPFExit2());
    return TFRegistro::TeclaEnter(obj);
}

bool TFCdFabri::TeclaPropria(QObject*, QKeyEvent* k) {
    // F5 while a code is asked: find the manufacturer by its CNPJ instead.
    if (k->key() == Qt::Key_F5 && (modo_ == "A" || modo_ == "E" || modo_ == "C") && !consulta_) {
        // The flag makes CGCCPFExit2 treat the typed CNPJ as a search key. The field must also be
        // enabled below, since that validator skips a disabled one.
        if (CodFabric->isEnabled()) buscaCnpj_ = true;
        if (BtCons->isEnabled()) BtConsClick();
        CGCCPF->setEnabled(true);
        CGCCPF->setFocus();
        return true;
    }
    return false;
}

bool TFCdFabri::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridFabricante) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        VoltaCons();
        return true;
    }
    // These keys end the incremental search, so the next letter starts a new text; returning false
    // lets the key continue to its normal handling.
    if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        digitado_.clear();
        return k->key() == Qt::Key_Escape ? false : false;
    }
    const QString t = k->text();
    if (!t.isEmpty() && t.at(0).isPrint()) {
        // Upper case is needed for a match, because Grava stores descriptions in upper case.
        GridFabricanteTecla(plat::UpperCase(FromQString(t)));
        return true;
    }
    return false;
}

void TFCdFabri::TeclaEsc() {
    // Read before the reset, which enables BtCons again. Esc during an operation therefore returns
    // to idle, and Esc on an idle form closes it.
    const bool fecha = !consulta_ && BtCons->isEnabled();
    if (consulta_) BtVoltarClick();
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    PHabilitaOpcao();
    if (fecha) FechaJanela();
}
