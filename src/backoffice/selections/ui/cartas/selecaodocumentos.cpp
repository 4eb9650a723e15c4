/*
 * Lets the user gather open documents of one or more customers into the Documentos list. A
 * customer code is checked by FValidaCliente, btnBuscarDocumentosClick loads that customer's
 * documents into documentos_, the user marks rows, and btnIncluirClick copies the marked ones to
 * Documentos and empties the grid for the next customer. The two stores differ: documentos_ holds
 * the current search, while Documentos grows across searches until it is cleared. Keys pass
 * through eventFilter, which records the last one so that leaving the code field can tell Enter or
 * Tab from a mouse click. The dialog's result tells the caller whether to take the list.
 */
#include "backoffice/selections/ui/cartas/selecaodocumentos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/enterbotao.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/marcadores.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "records/vendas.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/selections/ui/cartas/enviaemail.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Points to the first live instance: the constructor sets it only when it is null, and the
// destructor clears it only if it is its own.
TSelecaoDocumentosPorCliente* SelecaoDocumentosPorCliente = nullptr;

namespace {
// Auto-default is off so that a focused button does not become the dialog's default button, which
// Enter would press from other controls.
QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y, int w) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setGeometry(x, y, w, 25);
    return b;
}
void Aviso(const std::string& t) { plat::ShowMessage(plat::MsgKind::Warning, t); }
} // namespace

// The default opens the customer search modally, or does nothing if one is already open. The
// choice comes back through CodClientePesq and NomeClientePesq, so a replacement function has to
// fill those two as well.
std::function<void(QWidget*)>& TSelecaoDocumentosPorCliente::AbrePesquisaCliente() {
    static std::function<void(QWidget*)> f = [](QWidget*) {
        if (FPesqCliente) return;
        TFPesqCliente tela(nullptr, &TConexao::get().getConexao());
        cartas::Modal(tela);
    };
    return f;
}

TSelecaoDocumentosPorCliente::TSelecaoDocumentosPorCliente(QWidget* owner)
    : QDialog(owner), documentos_(std::make_unique<plat::RowSet>()) {
    setObjectName("SelecaoDocumentosPorCliente");
    setWindowTitle(ToQString("Seleção de documentos por Cliente"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(620, 420);

    lblCliente = new QLabel(ToQString("Cliente"), this);
    lblCliente->setObjectName("lblCliente");
    lblCliente->setGeometry(8, 10, 50, 16);
    edtCodCliente = new QLineEdit(this);
    edtCodCliente->setObjectName("edtCodCliente");
    edtCodCliente->setMaxLength(8);
    edtCodCliente->setGeometry(60, 8, 80, 21);
    edtCliente = new QLineEdit(this);
    edtCliente->setObjectName("edtCliente");
    edtCliente->setReadOnly(true);
    // The name is filled in by code, so it takes focus by click only and is skipped when Tab or
    // Enter moves on.
    edtCliente->setFocusPolicy(Qt::ClickFocus);
    edtCliente->setGeometry(144, 8, 320, 21);
    btnBuscarDocumentos = Botao("btnBuscarDocumentos", "&Buscar Documentos", this, 470, 6, 140);
    chkMarcarTodos = new QCheckBox(this);
    chkMarcarTodos->setObjectName("chkMarcarTodos");
    chkMarcarTodos->setGeometry(12, 40, 16, 16);
    dbgDocumentos = new QTableView(this);
    dbgDocumentos->setObjectName("dbgDocumentos");
    dbgDocumentos->setGeometry(8, 38, 604, 300);
    dbgDocumentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnVoltar = Botao("btnVoltar", "&Voltar", this, 8, 346, 90);
    btnLimpar = Botao("btnLimpar", "&Limpar", this, 104, 346, 90);
    btnIncluir = Botao("btnIncluir", "&Incluir títulos selecionados", this, 420, 346, 190);
    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName("stbStatus");
    stbStatus->setSizeGripEnabled(false);
    stbStatus->setGeometry(0, 396, 620, 24);
    pnlContagem = new QLabel(stbStatus);
    pnlContagem->setObjectName("pnlContagem");
    pnlContagem->setMinimumWidth(250);
    pnlPasso = new QLabel(stbStatus);
    pnlPasso->setObjectName("pnlPasso");
    stbStatus->addWidget(pnlContagem);
    stbStatus->addWidget(pnlPasso, 1);
    // The check box lies within the grid's area, over its header, and was created before it. Later
    // siblings are stacked on top, so without this the grid would hide it.
    chkMarcarTodos->raise();

    using plat::FieldType;
    // These names are also the lookup keys into the query of btnBuscarDocumentosClick, so a field
    // added here needs a column of the same name there. DT_EMISSAO is held as text, whereas
    // DT_VENCIMENTO stays a date.
    documentos_->SetFields({{"MARCADOR", FieldType::String, 20},
                            {"VALORDOCTO", FieldType::Float},
                            {"VALORDESC", FieldType::Float},
                            {"VALORPAGO", FieldType::Float},
                            {"VALORDEVOL", FieldType::Float},
                            {"CODMOEDA", FieldType::String, 3},
                            {"DT_VENCIMENTO", FieldType::DateTime},
                            {"CODEMPRESA", FieldType::String, 2},
                            {"CODCLIENTE", FieldType::String, 8},
                            {"NOME", FieldType::String, 50},
                            {"TIPODOCTO", FieldType::String, 2},
                            {"CODDOCTO", FieldType::String, 15},
                            {"DT_EMISSAO", FieldType::String, 20},
                            {"SITUACAO", FieldType::String, 2},
                            {"VALOR", FieldType::Float}});
    // The mark column's title is empty.
    std::vector<plat::qt::GridColumn> colunas = {
        {"MARCADOR", " ", 20},          {"CODEMPRESA", "Empresa", 55}, {"TIPODOCTO", "Tipo", 40},
        {"CODDOCTO", "Documento", 120}, {"DT_EMISSAO", "Emissão", 80}, {"DT_VENCIMENTO", "Vencimento", 80, "dd/mm/yyyy"},
        {"VALOR", "Valor", 100, "##,##0.00"}};
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*documentos_, colunas);
    modelo_->cellHook = DesenhaMarcador(*documentos_, 0);
    dbgDocumentos->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgDocumentos, *modelo_);
    connect(dbgDocumentos->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { dbgDocumentosTitleClick(c); });
    connect(dbgDocumentos, &QTableView::doubleClicked, this, [this] { MarcaAtual(); });
    connect(btnBuscarDocumentos, &QPushButton::clicked, this, [this] { btnBuscarDocumentosClick(); });
    connect(btnIncluir, &QPushButton::clicked, this, [this] { btnIncluirClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
    // The clicked signal comes from the user's action and not from setChecked, so code that
    // unticks the box does not run the handler again.
    connect(chkMarcarTodos, &QCheckBox::clicked, this, [this] { chkMarcarTodosClick(); });
    connect(edtCodCliente, &QLineEdit::textChanged, this, [this] { edtCodClienteChange(); });
    // eventFilter compares the watched object with the grid and the code field, so it depends on
    // those controls' events being routed to this dialog.
    plat::qt::FiltraControlesDaTela(this, this);

    pnlContagem->setText(ToQString("Nenhum documento selecionado"));
    pnlPasso->setText(ToQString("Selecione o cliente"));
    if (!SelecaoDocumentosPorCliente) SelecaoDocumentosPorCliente = this;
}

// Members are destroyed before the child widgets, which go with the QWidget base. The grid helper
// is therefore dropped first and the view detached, so that the table is not left with a model
// that no longer exists.
TSelecaoDocumentosPorCliente::~TSelecaoDocumentosPorCliente() {
    if (SelecaoDocumentosPorCliente == this) SelecaoDocumentosPorCliente = nullptr;
    grade_.reset();
    dbgDocumentos->setModel(nullptr);
}

void TSelecaoDocumentosPorCliente::keyPressEvent(QKeyEvent* e) {
    // The dialog's own Esc goes the way of the form's keys (the close question included).
    bool tratada = false;
    FormKeyDown(e, tratada);
    if (!tratada) QDialog::keyPressEvent(e);
}

void TSelecaoDocumentosPorCliente::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred on the main form.
    if (TMenuPrin* principal = TMenuPrin::Instancia()) {
        const QRect r = principal->frameGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Returning true consumes the event, so the control never sees it. The key is recorded before any
// handling because moving the focus sends FocusOut while the key press is still being processed,
// and edtCodClienteExit reads the value then.
bool TSelecaoDocumentosPorCliente::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        ultimaTecla_ = k->key();
        // Comes before FormKeyDown, which would otherwise turn Enter on a button into a move to
        // the next control.
        if (plat::qt::EnterPressionaBotaoDeComando(watched, k)) return true;
        bool tratada = false;
        if (watched == dbgDocumentos) {
            if (k->key() == Qt::Key_Space) {
                MarcaAtual();
                return true;
            }
            // Ctrl+Delete is swallowed so that it has no effect on the grid.
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
        }
        FormKeyDown(k, tratada);
        if (tratada) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        // Once the key is up it is forgotten, so leaving the code field later with the mouse does
        // not count as Enter.
        ultimaTecla_ = 0;
    } else if (event->type() == QEvent::FocusOut && watched == edtCodCliente) {
        edtCodClienteExit();
    }
    return QDialog::eventFilter(watched, event);
}

// Enter moves to the next control as Tab does. Esc works in two stages: with a code typed it
// offers to clear the selection, and with the field empty it closes the dialog. Both count as
// handled, so answering no to the clearing does not fall through to the dialog's own Esc, which
// would close it.
void TSelecaoDocumentosPorCliente::FormKeyDown(QKeyEvent* e, bool& tratada) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        tratada = true;
    } else if (e->key() == Qt::Key_Escape) {
        if (!edtCodCliente->text().isEmpty())
            btnLimparClick();
        else
            close();
        tratada = true;
    }
}

// Keeps the name from outliving its code; any code that clears the code field also clears the name
// through this.
void TSelecaoDocumentosPorCliente::edtCodClienteChange() {
    if (edtCodCliente->text().isEmpty()) edtCliente->clear();
}

void TSelecaoDocumentosPorCliente::edtCodClienteExit() {
    // Tab checks a typed code as Enter does; the search an empty code opens is Enter's.
    const bool tab = ultimaTecla_ == Qt::Key_Tab && !edtCodCliente->text().trimmed().isEmpty();
    // With a mouse click the last key is normally 0, so the code is left unchecked here;
    // btnBuscarDocumentosClick checks it anyway. Tab on an empty field also passes without opening
    // the search.
    if (ultimaTecla_ != Qt::Key_Return && ultimaTecla_ != Qt::Key_Enter && !tab) return;
    // Spent before the check, so a focus sent back does not validate again.
    ultimaTecla_ = 0;
    FValidaCliente();
}

// Returns true only when both the code and the name are on screen. A typed code is completed by
// strZero and looked up, and the completed form is written back because the document query reads
// the field itself. An empty code opens the search instead. On failure the focus returns to the
// code field if it can take it.
bool TSelecaoDocumentosPorCliente::FValidaCliente() {
    const std::string codigo = plat::Trim(FromQString(edtCodCliente->text()));
    if (!codigo.empty()) {
        const std::string completo = TFuncoes::strZero(codigo, 8);
        std::unique_ptr<TCliente> cliente = TClienteBO::get().getCliente(completo);
        if (!cliente) {
            Aviso("Cliente não cadastrado.");
            edtCodCliente->clear();
            edtCodCliente->setFocus();
            return false;
        }
        edtCodCliente->setText(ToQString(completo));
        edtCliente->setText(ToQString(cliente->Nome));
    } else {
        // Emptied before the search so that closing it without a choice is not mistaken for an
        // earlier customer, and again after copying so that the choice is not left behind.
        CodClientePesq.clear();
        NomeClientePesq.clear();
        if (!FPesqCliente) AbrePesquisaCliente()(this);
        const std::string escolhido = CodClientePesq, nome = NomeClientePesq;
        CodClientePesq.clear();
        NomeClientePesq.clear();
        if (escolhido.empty()) {
            if (edtCodCliente->isEnabled()) edtCodCliente->setFocus();
            return false;
        }
        edtCodCliente->setText(ToQString(escolhido));
        edtCliente->setText(ToQString(nome));
    }
    pnlPasso->setText(ToQString("Pesquise os documentos."));
    return true;
}

// Replaces the rows of the previous search, along with any marks not yet included; Documentos is
// not touched.
void TSelecaoDocumentosPorCliente::btnBuscarDocumentosClick() {
    plat::ScopedWaitCursor cursor;
    dbgDocumentos->setUpdatesEnabled(false);
    btnBuscarDocumentos->setEnabled(false);
    // The destructor turns painting and the button back on at every exit, including the early
    // return and an exception from the database.
    struct Restaura {
        TSelecaoDocumentosPorCliente* f;
        ~Restaura() {
            f->dbgDocumentos->setUpdatesEnabled(true);
            f->btnBuscarDocumentos->setEnabled(true);
        }
    } restaura{this};
    // Validation comes before the grid is emptied, so an unknown code or an abandoned search
    // leaves the current rows in place. With an empty code, this is where the button opens the
    // customer search.
    if (!FValidaCliente()) return;
    documentos_->SetFiltered(false);
    documentos_->EmptyDataSet();
    plat::db::Query q(TConexao::get().getConexao());
    // VALOR is what remains open: 1000 less 200 paid, 50 returned and 30 discount gives 720. In
    // SQL a null in any of the four amounts makes the result null, and the copy loop then leaves
    // the field unset. The company condition is added only when CodEmpresa is filled; otherwise
    // documents of every company come in.
    q.SetSQL(std::string("SELECT \"N\" AS MARCADOR, DOCUREC.VALORDOCTO, DOCUREC.VALORDESC, DOCUREC.VALORPAGO, "
                         "DOCUREC.VALORDEVOL, DOCUREC.CODMOEDA, DOCUREC.DT_VENCIMENTO, DOCUREC.CODEMPRESA, "
                         "DOCUREC.CODCLIENTE, CLIENTE.NOME, DOCUREC.TIPODOCTO, DOCUREC.CODDOCTO, DOCUREC.DT_EMISSAO, "
                         "DOCUREC.SITUACAO, (DOCUREC.VALORDOCTO - DOCUREC.VALORPAGO - DOCUREC.VALORDEVOL - "
                         "DOCUREC.VALORDESC) AS VALOR FROM DOCUREC INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = "
                         "DOCUREC.CODCLIENTE WHERE DOCUREC.CODCLIENTE = :PCODCLIENTE AND DOCUREC.SITUACAO IN "
                         "(\"1\", \"3\", \"5\") ") +
             (CodEmpresa.empty() ? "" : " AND DOCUREC.CODEMPRESA = :PCODEMPRESA ") +
             "ORDER BY DT_VENCIMENTO, DT_EMISSAO");
    q.ParamByName("PCODCLIENTE").AsString(FromQString(edtCodCliente->text()));
    // The parameter exists in the SQL text only under this same condition, so the two tests must
    // stay alike.
    if (!CodEmpresa.empty()) q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        documentos_->Append();
        for (int i = 0; i < documentos_->FieldCount(); ++i) {
            const std::string nome = documentos_->FieldDefs(i).name;
            const auto& campo = q.FieldByName(nome);
            // Every row starts unmarked, whatever the query returned. Null columns are skipped,
            // leaving the field as Append made it. The issue date becomes text here and is turned
            // back into a date by btnIncluirClick.
            if (nome == "MARCADOR")
                documentos_->Fields(i).AsString("N");
            else if (campo.IsNull())
                continue;
            else if (nome == "DT_EMISSAO")
                documentos_->Fields(i).AsString(plat::DateToStr(campo.AsDateTime()));
            else
                documentos_->Fields(i).Value(campo.AsVariant());
        }
        documentos_->Post();
    }
    documentos_->First();
    // With nothing to choose from, the form goes back to its first step and asks for another
    // customer.
    if (documentos_->IsEmpty()) {
        Aviso("Não existem contas a receber abertas para o cliente indicado!");
        edtCodCliente->clear();
        edtCliente->clear();
        pnlPasso->setText(ToQString("Selecione o cliente."));
    } else {
        pnlPasso->setText(ToQString("Selecione os documentos."));
    }
}

// Reached by double click and by Space on the grid. While alternando_ is set, chkMarcarTodosClick
// returns early, so a change to the check box made by MarcaRegistro cannot spread to all the rows.
void TSelecaoDocumentosPorCliente::MarcaAtual() {
    if (documentos_->IsEmpty()) return;
    alternando_ = true;
    MarcaRegistro(*documentos_, chkMarcarTodos);
    alternando_ = false;
    dbgDocumentos->viewport()->update();
}

void TSelecaoDocumentosPorCliente::chkMarcarTodosClick() {
    // The click has already ticked the box, so with no rows it is unticked again.
    if (documentos_->IsEmpty()) {
        chkMarcarTodos->setChecked(false);
        return;
    }
    if (alternando_) return;
    // The filter is lifted first so that marking reaches all the rows, not just those a filter
    // lets through.
    documentos_->SetFiltered(false);
    MarcaTodos(*documentos_, chkMarcarTodos);
    dbgDocumentos->viewport()->update();
}

void TSelecaoDocumentosPorCliente::dbgDocumentosTitleClick(int coluna) {
    // Column 0 holds the marks and is not sorted. The others index the model's column list
    // directly, so column 3 sorts by CODDOCTO.
    if (coluna <= 0) return;
    OrdenaColuna(*documentos_, modelo_->Columns()[static_cast<std::size_t>(coluna)].field);
}

// Counts the documents already included, not the rows marked in the grid.
void TSelecaoDocumentosPorCliente::AtualizaContagem() {
    pnlContagem->setText(ToQString(Documentos.Count() == 0
                                       ? std::string("Nenhum documento selecionado")
                                       : std::to_string(Documentos.Count()) + " documentos selecionados."));
}

void TSelecaoDocumentosPorCliente::FechaGrade() {
    documentos_->SetFiltered(false);
    documentos_->EmptyDataSet();
}

// Moves the marked rows into Documentos and then resets the form for another customer. Refusing
// the confirmation leaves the grid and its marks as they were.
void TSelecaoDocumentosPorCliente::btnIncluirClick() {
    dbgDocumentos->setUpdatesEnabled(false);
    // Whichever way the method ends, the filter comes off and painting resumes; otherwise the
    // unmarked rows would stay hidden after a refusal.
    struct Restaura {
        TSelecaoDocumentosPorCliente* f;
        ~Restaura() {
            f->documentos_->SetFiltered(false);
            f->dbgDocumentos->setUpdatesEnabled(true);
        }
    } restaura{this};
    documentos_->SetFilter([](plat::RowSet& r) { return r.FieldByName("MARCADOR").AsString() == "S"; });
    documentos_->SetFiltered(true);
    // With the filter on, empty means that no row is marked, even if the grid has documents.
    if (documentos_->IsEmpty()) {
        documentos_->SetFiltered(false);
        Aviso("Nenhum documento foi selecionado!");
        return;
    }
    if (!plat::Confirm("Confirma a seleção destes documentos?")) return;
    pnlPasso->setText(ToQString("Selecionando documentos..."));
    documentos_->First();
    // One read of the customer for the whole run; each document keeps a copy of it.
    std::unique_ptr<TCliente> cliente = TClienteBO::get().getCliente(documentos_->FieldByName("CODCLIENTE").AsString());
    for (; !documentos_->Eof(); documentos_->Next()) {
        auto d = std::make_unique<TDocurec>();
        // If the customer is not found the document is still included, carrying only the
        // customer's code.
        if (cliente) d->SetCliente(CopiaCliente(*cliente));
        d->SetCodCliente(documentos_->FieldByName("CODCLIENTE").AsString());
        d->SetCodempresa(documentos_->FieldByName("CODEMPRESA").AsString());
        d->SetCoddocto(documentos_->FieldByName("CODDOCTO").AsString());
        const std::string emissao = documentos_->FieldByName("DT_EMISSAO").AsString();
        // Empty text stands for a null issue date in the database; the date is then not set and
        // StrToDate is not called on an empty string.
        if (!emissao.empty()) d->SetDt_emissao(plat::StrToDate(emissao));
        d->SetDt_vencimento(documentos_->FieldByName("DT_VENCIMENTO").AsDateTime());
        d->SetTipodocto(documentos_->FieldByName("TIPODOCTO").AsString());
        d->SetValordesc(documentos_->FieldByName("VALORDESC").AsFloat());
        d->SetValordocto(documentos_->FieldByName("VALORDOCTO").AsFloat());
        d->SetValorpago(documentos_->FieldByName("VALORPAGO").AsFloat());
        d->SetValordevol(documentos_->FieldByName("VALORDEVOL").AsFloat());
        d->SetCodmoeda(documentos_->FieldByName("CODMOEDA").AsString());
        d->SetSituacao(documentos_->FieldByName("SITUACAO").AsString());
        // A document already in the list is not added twice, so searching the same customer again
        // and marking the same rows does no harm. The duplicate is freed with d; otherwise
        // ownership passes to Documentos.
        if (!Documentos.existe(*d)) Documentos.Add(std::move(d));
    }
    pnlPasso->setText(ToQString("Selecione o cliente."));
    AtualizaContagem();
    edtCodCliente->clear();
    edtCliente->clear();
    chkMarcarTodos->setChecked(false);
    // Emptied only now, because the loop above reads its values from these rows.
    FechaGrade();
    edtCodCliente->setFocus();
}

// Drops both the current search and everything gathered from earlier customers, hence the question
// with no as its default answer. Esc with a code typed also comes here.
void TSelecaoDocumentosPorCliente::btnLimparClick() {
    if (!plat::ConfirmDefaultNo("Deseja limpar a lista de documentos selecionados?")) return;
    FechaGrade();
    Documentos.Clear();
    edtCodCliente->clear();
    edtCliente->clear();
    edtCodCliente->setFocus();
    pnlContagem->setText(ToQString("Nenhum documento selecionado"));
    pnlPasso->setText(ToQString("Selecione o cliente"));
}

// The result is mrYes with at least one document and mrIgnore with none, so a caller can tell
// whether there is a list to use.
void TSelecaoDocumentosPorCliente::btnVoltarClick() {
    const int n = Documentos.Count();
    const std::string pergunta =
        n == 0 ? std::string("Nenhum documento foi selecionado.\rDeseja sair?")
               : std::to_string(n) + " documentos selecionados." + "\r" +
                     "Caso precise pesquisar novos documentos após voltar," + "\r" +
                     "a nova lista de documentos irá substituir a antiga." + "\r" + "Deseja voltar à tela anterior?";
    if (!plat::Confirm(pergunta)) return;
    // Set before done, so that a close event arising from it does not replace the result with
    // mrIgnore.
    voltando_ = true;
    done(n > 0 ? mrYes : mrIgnore);
}

std::string TSelecaoDocumentosPorCliente::PerguntaAoFechar() const {
    return std::to_string(Documentos.Count()) + " documentos selecionados.\r" +
           "Deseja cancelar a seleção e retornar à tela anterior?";
}

// Closing by any way other than btnVoltarClick ends with mrIgnore, even when Documentos holds
// documents; the list itself is not cleared here.
void TSelecaoDocumentosPorCliente::closeEvent(QCloseEvent* e) {
    e->accept();
    if (!voltando_) done(mrIgnore);
}
