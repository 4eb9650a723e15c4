/*
 * Screen that splits the value of each document over cost centres and cash accounts. The data and
 * its rules live in rateio_; the window shows rateio_'s documents in the upper grid, the split
 * lines of the selected one in the lower grid, and one line at a time in the edit fields. Incluir,
 * Alterar and Excluir set operacao_, BtOkClick checks and stores that line in rateio_, and
 * mostraLinhas redraws and returns to browsing. BtConfirmaClick checks the whole, stores it and
 * rewrites the caller's list. executaRateio is the entry point and lends that list to the window
 * while it is open.
 */
#include "backoffice/receivables/ui/rateio.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "core/movimentos.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/text/editmask.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/receivables/rateio/rateiocentrocusto.h"
#include "search-print/printer/ui/numedit.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace fm = plat::qt::formulario;

namespace {

std::string Valor(double v) { return plat::FormatFloat("###,###,##0.00", v); }

// The table owns the new item and deletes the one it replaces, so refilling a grid does not leak.
// Removing the editable flag keeps the cell read-only whatever the grid's edit triggers are.
void Celula(QTableWidget* g, int l, int c, const std::string& t) {
    auto* i = new QTableWidgetItem(ToQString(t));
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    g->setItem(l, c, i);
}

QTableWidget* Grade(QWidget* pai, const char* nome, const QStringList& titulos, int x, int y, int w, int h) {
    auto* g = new QTableWidget(0, titulos.size(), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setGeometry(x, y, w, h);
    return g;
}

} // namespace

// Copies the code of the chosen entry into the edit whose object name is stored in the combo's
// HelpKeyword property. Renaming that edit without changing the property breaks the link silently,
// since findChild then returns null. Nothing happens without a chosen entry or when its data is
// null.
void AtualizaEditLookup(QWidget* form, QComboBox* lookup) {
    if (!form || !lookup || lookup->currentIndex() < 0) return;
    const QVariant chave = lookup->currentData();
    if (chave.isNull()) return;
    const QString alvo = lookup->property("HelpKeyword").toString();
    // The masked type is tried first because a MaskedEdit is a QLineEdit too: the plain branch
    // would also match it and write the text without going through SetValue.
    if (auto* m = form->findChild<plat::qt::MaskedEdit*>(alvo)) m->SetValue(FromQString(chave.toString()));
    else if (auto* e = form->findChild<QLineEdit*>(alvo)) e->setText(chave.toString());
}

// Moves to the first entry when none is chosen, or when the text is empty or "-1"; otherwise one
// entry forward, stopping at the last. With three entries, index -1 goes to 0, 0 to 1, and 2 stays
// at 2.
void PosicionaLookup(QComboBox* lookup) {
    if (!lookup || lookup->count() == 0) return;
    lookup->setCurrentIndex(lookup->currentIndex() < 0 || lookup->currentText().isEmpty() ||
                                    lookup->currentText() == "-1"
                                ? 0
                                : std::min(lookup->currentIndex() + 1, lookup->count() - 1));
}

namespace liquidacao {

TfrmRateio::TfrmRateio(plat::db::Connection& conexao, QWidget* parent)
    : QDialog(parent), rateio_(std::make_unique<TRateioCentroCusto>(conexao)) {
    setObjectName("frmRateio");
    setWindowTitle(ToQString("Rateio por Centro de Custo"));
    setFixedSize(640, 470);

    fm::Rotulo("lblAgente", "Agente", this, 8, 8, 60);
    CodFornec = fm::Edit("CodFornec", this, 70, 6, 90);
    MostraFornec = fm::Edit("MostraFornec", this, 164, 6, 200);
    fm::Rotulo("lblTipo", "Tipo", this, 372, 8, 40);
    TipoDocto = fm::Edit("TipoDocto", this, 414, 6, 40);
    MostraTipoDoc = fm::Edit("MostraTipoDoc", this, 458, 6, 170);
    for (QLineEdit* e : {CodFornec, MostraFornec, TipoDocto, MostraTipoDoc}) e->setReadOnly(true);

    lblParcelamento = fm::Rotulo("lblParcelamento", "&Parcelamento", this, 8, 36, 200);
    GridDocumentos = Grade(this, "GridDocumentos",
                           {"", "Documento", "Data/Vencimento", "Valor", "Juros", "", "", "", "", "", ""}, 8, 54,
                           624, 110);
    // Columns 5, 6, 7 and 10 carry the type, agent, origin and company of each document without
    // showing them; 0, 8 and 9 receive no cell at all.
    for (int c : {0, 5, 6, 7, 8, 9, 10}) GridDocumentos->setColumnHidden(c, true);
    lblParcelamento->setBuddy(GridDocumentos);  // Alt+P goes to the grid its caption names
    // Legend for the pale yellow that pintaDocumentos gives to incomplete documents.
    fm::Rotulo("lblIncompleto", "Documentos com rateio incompleto", this, 30, 168, 250);

    lblRateio = fm::Rotulo("lblRateio", "&Rateio", this, 8, 188, 200);
    GridRateio = Grade(this, "GridRateio", {"", "Centro de Custo", "Descrição", "Conta Caixa", "Descrição", "Valor"},
                       8, 206, 624, 110);
    GridRateio->setColumnHidden(0, true);
    lblRateio->setBuddy(GridRateio);

    GbValores = new QGroupBox(this);
    GbValores->setObjectName("GbValores");
    GbValores->setGeometry(8, 320, 624, 60);
    // Qt tabs through controls in the order they are created. Each combo therefore follows its
    // code field, and FormKeyDown counts on this when Enter on an empty code has to land on the
    // matching list.
    CodCentroCusto = fm::Edit("CodCentroCusto", GbValores, 8, 24, 70);
    CodCentroCusto->setMaxLength(7);
    MostraDescricaoCC = new QComboBox(GbValores);
    MostraDescricaoCC->setObjectName("MostraDescricaoCC");
    MostraDescricaoCC->setProperty("HelpKeyword", "CodCentroCusto");
    MostraDescricaoCC->setGeometry(82, 24, 150, 24);
    CodContaCaixa = new plat::qt::MaskedEdit("99.99.999;0;_", GbValores);
    CodContaCaixa->setObjectName("CodContaCaixa");
    CodContaCaixa->setGeometry(236, 24, 80, 24);
    MostraDescricaoCx = new QComboBox(GbValores);
    MostraDescricaoCx->setObjectName("MostraDescricaoCx");
    MostraDescricaoCx->setProperty("HelpKeyword", "CodContaCaixa");
    MostraDescricaoCx->setGeometry(320, 24, 170, 24);
    VlrParcRateio = new TNumEdit(GbValores);
    VlrParcRateio->setObjectName("VlrParcRateio");
    VlrParcRateio->SetDecimals(2);
    VlrParcRateio->setGeometry(494, 24, 120, 24);

    fm::Rotulo("lblVlrParcela", "Valor da parcela", this, 8, 388, 100);
    vlrParcela = new TNumEdit(this);
    vlrParcela->setObjectName("vlrParcela");
    vlrParcela->setGeometry(110, 386, 110, 24);
    fm::Rotulo("lblVlrRateio", "Total do rateio", this, 230, 388, 100);
    vlrRateio = new TNumEdit(this);
    vlrRateio->setObjectName("vlrRateio");
    vlrRateio->setGeometry(330, 386, 110, 24);
    for (TNumEdit* n : {vlrParcela, vlrRateio}) {
        n->SetDecimals(2);
        n->setReadOnly(true);
    }

    BtIncluir = fm::Botao("BtIncluir", "&Incluir", this, 8, 430, 70);
    BtAlterar = fm::Botao("BtAlterar", "&Alterar", this, 82, 430, 70);
    BtExcluir = fm::Botao("BtExcluir", "&Excluir", this, 156, 430, 70);
    BtOk = fm::Botao("BtOk", "&Ok", this, 230, 430, 50);
    BtCancelar = fm::Botao("BtCancelar", "Ca&ncelar", this, 284, 430, 70);
    BtConfirma = fm::Botao("BtConfirma", "&Confirmar", this, 358, 430, 70);
    BtCancel = fm::Botao("BtCancel", "Cancelar &Tudo", this, 432, 430, 90);
    BtVoltar = fm::Botao("BtVoltar", "&Sair", this, 526, 430, 50);
    BtMostrarTodos = fm::Botao("BtMostrarTodos", "&Mostrar Todos", this, 580, 430, 52);
    BtMostrarTodos->hide();

    connect(BtIncluir, &QPushButton::clicked, this, [this] { BtIncluirClick(); });
    connect(BtAlterar, &QPushButton::clicked, this, [this] { BtAlterarClick(); });
    connect(BtExcluir, &QPushButton::clicked, this, [this] { BtExcluirClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(BtConfirma, &QPushButton::clicked, this, [this] { BtConfirmaClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(GridDocumentos, &QTableWidget::itemSelectionChanged, this, [this] { GridDocumentosClick(); });
    connect(GridRateio, &QTableWidget::itemSelectionChanged, this, [this] { GridRateioClick(); });
    // textEdited fires for typing only, so code that sets this field must move the combo itself,
    // as GridRateioClick and CodCentroCustoExit2 do. An unknown code gives findData -1, which
    // leaves the combo blank.
    connect(CodCentroCusto, &QLineEdit::textEdited, this, [this](const QString& t) {
        MostraDescricaoCC->setCurrentIndex(MostraDescricaoCC->findData(t.trimmed()));
    });
    // textChanged also fires when the program sets the value, so the account's combo follows
    // SetValue with no extra call.
    connect(CodContaCaixa, &QLineEdit::textChanged, this, [this] {
        MostraDescricaoCx->setCurrentIndex(MostraDescricaoCx->findData(ToQString(CodContaCaixa->Value())));
    });
    // activated comes from a user's choice and not from setCurrentIndex, so moving the combo to
    // follow a typed code does not write back into the field.
    connect(MostraDescricaoCC, qOverload<int>(&QComboBox::activated), this,
            [this](int) { AtualizaEditLookup(this, MostraDescricaoCC); });
    connect(MostraDescricaoCx, qOverload<int>(&QComboBox::activated), this,
            [this](int) { AtualizaEditLookup(this, MostraDescricaoCx); });
    plat::qt::FiltraControlesDaTela(this, this);
    // Has to come after the buttons are created, since it reads BtConfirma and switches the
    // others.
    habilitaEdicao(false);
}

TfrmRateio::~TfrmRateio() = default;

// Runs the window over the caller's list and blocks until it closes. The list is borrowed: lista_
// points to it during this call only. sequencia changes only when the user confirms, and becomes 0
// if rateio_ holds a sequence that is not a number; on leaving without confirming it keeps the
// caller's value.
bool TfrmRateio::executaRateio(TListaDocsRateio& lista, int& sequencia) {
    lista_ = &lista;
    carregaLista();
    RegistraUsoRotina(FromQString(windowTitle()));
    const bool ok = exec() == QDialog::Accepted;
    if (ok) sequencia = plat::StrToIntDef(rateio_->Sequencia(), 0);
    lista_ = nullptr;
    return ok;
}

// Loads rateio_ from the borrowed list and rebuilds both combos, with the description as text and
// the code as data. lista_ must be set, so BtCancelClick tests it before calling.
void TfrmRateio::carregaLista() {
    rateio_->carrega(*lista_, SomenteValor);
    MostraDescricaoCC->clear();
    for (const auto& [codigo, descricao] : rateio_->centros())
        MostraDescricaoCC->addItem(ToQString(descricao), ToQString(codigo));
    MostraDescricaoCx->clear();
    for (const auto& [codigo, descricao] : rateio_->contas())
        MostraDescricaoCx->addItem(ToQString(descricao), ToQString(plat::OnlyDigits(codigo)));
    preencheDocumentos();
}

// The header fields come from the first document alone. Grid row i is document i of rateio_, and
// GridDocumentosClick and pintaDocumentos rely on that, so sorting this grid would select and
// paint the wrong documents.
void TfrmRateio::preencheDocumentos() {
    const auto& docs = rateio_->documentos();
    if (!docs.empty()) {
        CodFornec->setText(ToQString(docs[0].CodAgente));
        MostraFornec->setText(ToQString("Documento Bancário"));
        TipoDocto->setText(ToQString(docs[0].TipoDocto));
        MostraTipoDoc->setText(ToQString("Movimento Bancário"));
    }
    // With the grid's signals blocked, selectRow does not reach GridDocumentosClick while rows are
    // being filled. That is why the selection is passed to rateio_ and the lines are drawn
    // explicitly at the end, with -1 when there are no documents.
    QSignalBlocker b(GridDocumentos);
    GridDocumentos->setRowCount(static_cast<int>(docs.size()));
    for (int i = 0; i < static_cast<int>(docs.size()); ++i) {
        const auto& d = docs[i];
        Celula(GridDocumentos, i, 1, d.Numero);
        Celula(GridDocumentos, i, 2, d.Vencimento);
        Celula(GridDocumentos, i, 3, Valor(d.Valor));
        Celula(GridDocumentos, i, 4, Valor(d.Juros));
        Celula(GridDocumentos, i, 5, d.TipoDocto);
        Celula(GridDocumentos, i, 6, d.CodAgente);
        Celula(GridDocumentos, i, 7, d.Origem);
        Celula(GridDocumentos, i, 10, d.CodEmpresa);
    }
    if (!docs.empty()) GridDocumentos->selectRow(0);
    rateio_->seleciona(docs.empty() ? -1 : 0);
    mostraLinhas();
}

// Redraws the lower grid for the selected document and drops whatever edit was in progress, since
// it ends browsing, with no operation and no current line.
void TfrmRateio::mostraLinhas() {
    vlrParcela->SetValue(rateio_->vlrParcela());
    habilitaEdicao(false);
    operacao_ = 0;
    QSignalBlocker b(GridRateio);
    const auto& linhas = rateio_->linhas();
    GridRateio->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        // linhas() holds positions in trabalho(), not the lines themselves. If it holds 2 and 5,
        // grid row 1 shows trabalho()[5].
        const auto& l = rateio_->trabalho()[linhas[i]];
        Celula(GridRateio, i, 1, l.CentroCusto);
        Celula(GridRateio, i, 2, rateio_->descricaoCentro(l.CentroCusto));
        Celula(GridRateio, i, 3, plat::FormatMaskText("99.99.999;0;_", l.ContaCx));
        Celula(GridRateio, i, 4, rateio_->descricaoConta(l.ContaCx));
        Celula(GridRateio, i, 5, Valor(l.Valor));
    }
    vlrRateio->SetValue(rateio_->vlrRateio());
    // Positions may have changed after a store, so the old one is forgotten; Alterar and Excluir
    // ask for a line again until one is loaded.
    atual_ = -1;
    pintaDocumentos();
}

void TfrmRateio::pintaDocumentos() {
    for (int i = 0; i < GridDocumentos->rowCount(); ++i) {
        // White is painted as well as yellow so that a document whose split has been completed
        // loses its mark. Columns without a cell are skipped.
        const QColor cor = rateio_->incompleto(i) ? QColor(0xFF, 0xFF, 0xE1) : QColor(Qt::white);
        for (int c = 0; c < GridDocumentos->columnCount(); ++c)
            if (QTableWidgetItem* it = GridDocumentos->item(i, c)) it->setBackground(cor);
    }
}

// Switches between browsing and editing one line. BtConfirma's own state acts as a master switch:
// while it is disabled, Incluir, Alterar, Excluir and Cancelar stay off in both modes. The lower
// grid is locked during an edit so that choosing another line cannot overwrite the fields.
void TfrmRateio::habilitaEdicao(bool editando) {
    GbValores->setEnabled(editando);
    const bool confirma = BtConfirma->isEnabled();
    BtIncluir->setEnabled(confirma && !editando);
    BtAlterar->setEnabled(confirma && !editando);
    BtExcluir->setEnabled(confirma && !editando);
    BtCancelar->setEnabled(confirma && editando);
    BtOk->setEnabled(editando);
    GridRateio->setEnabled(!editando);
}

void TfrmRateio::limpaEdicao() {
    CodCentroCusto->clear();
    CodContaCaixa->Clear();
    VlrParcRateio->clear();
    MostraDescricaoCC->setCurrentIndex(-1);
    MostraDescricaoCx->setCurrentIndex(-1);
}

// The upper grid stays enabled during an edit, so choosing another document discards the typed
// line: the fields are cleared and mostraLinhas returns to browsing.
void TfrmRateio::GridDocumentosClick() {
    const int l = GridDocumentos->currentRow();
    if (l < 0) return;
    rateio_->seleciona(l);
    limpaEdicao();
    mostraLinhas();
}

// Loads the chosen line into the fields and keeps its position in trabalho() in atual_, which
// Alterar and Excluir later act on. The range test covers a grid with no current row or one that
// no longer matches the lines.
void TfrmRateio::GridRateioClick() {
    const int l = GridRateio->currentRow();
    if (l < 0 || l >= static_cast<int>(rateio_->linhas().size())) return;
    atual_ = rateio_->linhas()[l];
    const auto& linha = rateio_->trabalho()[atual_];
    CodCentroCusto->setText(ToQString(linha.CentroCusto));
    MostraDescricaoCC->setCurrentIndex(MostraDescricaoCC->findData(ToQString(linha.CentroCusto)));
    CodContaCaixa->SetValue(linha.ContaCx);
    VlrParcRateio->SetValue(linha.Valor);
    operacao_ = 0;
}

void TfrmRateio::BtIncluirClick() {
    operacao_ = 'I';
    limpaEdicao();
    // Enabled before setFocus, because Qt ignores a focus request on a disabled control.
    habilitaEdicao(true);
    CodCentroCusto->setFocus();
}

void TfrmRateio::BtAlterarClick() {
    if (VlrParcRateio->GetValue() == 0 || atual_ < 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Selecione primeiro o documento a ser alterado.");
        GridRateio->setFocus();
        return;
    }
    operacao_ = 'A';
    habilitaEdicao(true);
    CodCentroCusto->setFocus();
}

void TfrmRateio::BtExcluirClick() {
    if (VlrParcRateio->GetValue() == 0 || atual_ < 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Selecione primeiro o documento a ser excluído.");
        GridRateio->setFocus();
        return;
    }
    if (!plat::ConfirmDefaultNo("Confirma a exclusão deste registro?")) return;
    operacao_ = 'E';
    // Deleting uses the same path as OK, with the values already loaded from the line; operacao_
    // 'E' makes it skip the checks.
    BtOkClick();
}

void TfrmRateio::BtOkClick() {
    if (operacao_ == 0) return;
    // A copy that verifica may rewrite, so the field is updated from it even when the line is
    // refused.
    std::string cc = FromQString(CodCentroCusto->text());
    const std::string conta = CodContaCaixa->Value();
    const double valor = VlrParcRateio->GetValue();
    if (operacao_ != 'E') {
        const std::string m =
            rateio_->verifica(operacao_, cc, conta, valor, atual_, GbValores->isEnabled(), GbValores->isEnabled());
        CodCentroCusto->setText(ToQString(cc));
        if (!m.empty()) {
            plat::ShowMessage(plat::MsgKind::Warning, m);
            // The focus is chosen by comparing the message text, so rewording either message in
            // the rateio_ rules would send the user to the cost centre instead.
            if (m == "Valor deve ser maior que zero.") {
                VlrParcRateio->clear();
                VlrParcRateio->setFocus();
            } else if (m == "Conta caixa inválida.") {
                CodContaCaixa->setFocus();
            } else {
                CodCentroCusto->setFocus();
            }
            return;
        }
    }
    rateio_->grava(operacao_, cc, conta, valor, atual_);
    limpaEdicao();
    operacao_ = 0;
    // Runs before the focus change because it re-enables BtIncluir, which cannot take focus while
    // an edit is open.
    mostraLinhas();
    BtIncluir->setFocus();
}

void TfrmRateio::BtCancelarClick() {
    limpaEdicao();
    operacao_ = 0;
    habilitaEdicao(false);
    BtIncluir->setFocus();
}

void TfrmRateio::BtConfirmaClick() {
    const std::string m = rateio_->confere();
    if (!m.empty()) {
        // rateio_ already has the document that confere complained about selected. Signals are
        // blocked so that showing it in the grid does not select it a second time, and
        // mostraLinhas then draws its lines.
        QSignalBlocker b(GridDocumentos);
        GridDocumentos->selectRow(rateio_->selecionado());
        mostraLinhas();
        plat::ShowMessage(plat::MsgKind::Warning, m);
        return;
    }
    if (!lista_) return;
    try {
        rateio_->armazena();
        if (rateio_->origem() == 1 || rateio_->origem() == 2)
            plat::ShowMessage(plat::MsgKind::Information, "Dados gravados com sucesso.");
    } catch (const std::exception& e) {
        // The window stays: nothing was stored and the caller must not go on.
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro na gravação dos dados.\rMotivo: ") + e.what());
        return;
    }
    // The caller's list is rewritten only after armazena succeeds, and before accept, because
    // executaRateio lets go of the list as soon as the dialog ends.
    rateio_->reconstroi(*lista_);
    accept();
}

void TfrmRateio::BtCancelClick() {
    if (!plat::ConfirmDefaultNo("Deseja cancelar todas alterações?")) return;
    limpaEdicao();
    operacao_ = 0;
    // Loads again from the caller's list, which this window rewrites only on confirmation, so
    // changes made on the screen are dropped.
    if (lista_) carregaLista();
}

void TfrmRateio::BtVoltarClick() { reject(); }

// Returns true when the key is consumed and must not reach the control. Enter acts as Tab outside
// the grids, after checking the code being left, and presses a button when one has the focus.
bool TfrmRateio::FormKeyDown(QObject* obj, int key) {
    ultimaTecla_ = key;
    const bool grade = obj == GridDocumentos || obj == GridRateio;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (grade) return false;
        if (obj == CodCentroCusto && !CodCentroCustoExit2()) return true;
        if (obj == CodContaCaixa && !CodContaCaixaExit2()) return true;
        if (auto* b = qobject_cast<QPushButton*>(obj)) {
            b->click();
            return true;
        }
        focusNextChild();
        // An empty code passes its check, so Enter moves on to its list; the list then opens on an
        // entry and the user can choose by description.
        if ((focusWidget() == MostraDescricaoCC && CodCentroCusto->text().trimmed().isEmpty()) ||
            (focusWidget() == MostraDescricaoCx && CodContaCaixa->Value().empty())) {
            auto* c = static_cast<QComboBox*>(focusWidget());
            PosicionaLookup(c);
            c->showPopup();
        }
        return true;
    case Qt::Key_Escape:
        // Escape backs out one level at a time: it cancels an open edit, then offers to drop
        // pending changes, and only then leaves. It is always consumed, so QDialog's own Escape
        // never closes the window past these steps.
        if (BtCancelar->isEnabled()) BtCancelar->click();
        else if (rateio_->pendente()) BtCancel->click();
        else BtVoltar->click();
        return true;
    case Qt::Key_Up:
        if (grade) return false;
        // An open list needs the Up key to move through its entries; a closed one gives it up to
        // go back to the previous control.
        if (auto* c = qobject_cast<QComboBox*>(obj); c && c->view() && c->view()->isVisible()) return false;
        focusPreviousChild();
        return true;
    case Qt::Key_F2:
        // A function key is consumed even when its button is disabled, so F2 during an edit does
        // nothing at all.
        if (BtIncluir->isEnabled()) BtIncluir->click();
        return true;
    case Qt::Key_F3:
        if (BtAlterar->isEnabled()) BtAlterar->click();
        return true;
    case Qt::Key_F4:
        if (BtExcluir->isEnabled()) BtExcluir->click();
        return true;
    case Qt::Key_F10:
        if (BtConfirma->isEnabled()) BtConfirma->click();
        return true;
    default:
        return false;
    }
}

// Checks the code when Enter or Tab leaves the field; false means the focus was put back and the
// key must be swallowed. An empty code passes. Leaving with the mouse does not come through here,
// and BtOkClick runs verifica before storing in any case.
bool TfrmRateio::CodCentroCustoExit2() {
    if (CodCentroCusto->text().trimmed().isEmpty()) return true;
    std::string cc = FromQString(CodCentroCusto->text());
    const std::string m = rateio_->verificaCentro(cc);
    CodCentroCusto->setText(ToQString(cc));
    MostraDescricaoCC->setCurrentIndex(MostraDescricaoCC->findData(ToQString(cc)));
    if (m.empty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, m);
    CodCentroCusto->setFocus();
    return false;
}

// Same contract as CodCentroCustoExit2, but the combo needs no update here because it follows
// textChanged.
bool TfrmRateio::CodContaCaixaExit2() {
    if (CodContaCaixa->Value().empty()) return true;
    const std::string m = rateio_->verificaConta(CodContaCaixa->Value());
    if (m.empty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, m);
    CodContaCaixa->setFocus();
    return false;
}

bool TfrmRateio::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Tab checks the code it leaves as Enter does.
        if (plat::qt::TabAdiante(static_cast<QKeyEvent*>(event)) &&
            ((obj == CodCentroCusto && !CodCentroCustoExit2()) || (obj == CodContaCaixa && !CodContaCaixaExit2())))
            return true;
        if (FormKeyDown(obj, static_cast<QKeyEvent*>(event)->key())) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        ultimaTecla_ = 0;
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool entra = event->type() == QEvent::FocusIn;
        QLabel* rotulo = obj == GridDocumentos ? lblParcelamento : obj == GridRateio ? lblRateio : nullptr;
        if (rotulo) {
            QFont f = rotulo->font();
            f.setBold(entra);
            rotulo->setFont(f);
            // Loads the current line when the grid gains focus. After mostraLinhas the same row
            // can still be selected while atual_ is -1, and going back to it changes no selection,
            // so itemSelectionChanged would stay silent.
            if (entra && obj == GridRateio) GridRateioClick();
        }
    }
    return QDialog::eventFilter(obj, event);
}

} // namespace liquidacao
