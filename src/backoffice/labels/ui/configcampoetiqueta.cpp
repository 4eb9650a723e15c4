/*
 * Holds two dialogs of the label screens: one edits the print settings of a single field, the
 * other searches for a layout. The first needs CodEtiqueta and the text of edCampo before it is
 * shown; it loads the stored row on its first show and writes it back on OK. TextoCodificacao
 * carries the encoding between loading, validation and saving. The second searches within
 * TabelaEtiqueta, and CodEtiq gives the chosen code once the dialog was accepted. Both dialogs
 * route Enter and Escape through their own eventFilter.
 */
#include "backoffice/labels/ui/configcampoetiqueta.h"
#include "backoffice/labels/ui/etiquetas_comum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/labels/configetiqueta.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using etiquetas_ui::Aviso;
using etiquetas_ui::Botao;

// Each pointer holds the dialog of its type built last, or null once that one is destroyed.
TFConfigCampoEtiqueta* FConfigCampoEtiqueta = nullptr;
TFPesquisaEtiquetaProduto* FPesquisaEtiquetaProduto = nullptr;

// Builds the controls in code and uses the given connection or, when it is null, the one of
// cnMirvano. Nothing is read from the database here, because the caller sets the code and the
// field name only after construction.
TFConfigCampoEtiqueta::TFConfigCampoEtiqueta(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    setObjectName("FConfigCampoEtiqueta");
    setWindowTitle(ToQString("Configurações do Campo "));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    edCampo = new QLineEdit(this);
    edCampo->setObjectName("edCampo");
    edCampo->setEnabled(false);
    edRotulo = new QLineEdit(this);
    edRotulo->setObjectName("edRotulo");
    edMascara = new QLineEdit(this);
    edMascara->setObjectName("edMascara");
    seTamanhoFonte = new QSpinBox(this);
    seTamanhoFonte->setObjectName("seTamanhoFonte");
    // The spin box clamps to this range, so saving from here never stores 0, the size that makes
    // the printer use the layout's own font.
    seTamanhoFonte->setRange(3, 100);
    seTamanhoFonte->setValue(10);
    cbAlinhamento = new QComboBox(this);
    cbAlinhamento->setObjectName("cbAlinhamento");
    // The order matters: FormShow and BtOkClick map index 0 to "E", 1 to "D" and 2 to "C".
    for (const char* a : {"À Esquerda", "À Direita", "Centralizado"}) cbAlinhamento->addItem(ToQString(a));
    EspSuperior = new TNumEdit(this);
    EspSuperior->setObjectName("EspSuperior");
    EspSuperior->SetDecimals(2);
    int l = 0;
    for (auto [rotulo, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Campo:", edCampo}, {"Rótulo:", edRotulo}, {"Máscara para Valores:", edMascara},
             {"Tamanho da Fonte:", seTamanhoFonte}, {"Alinhamento:", cbAlinhamento}, {"Espaçamento Superior", EspSuperior}}) {
        g->addWidget(new QLabel(ToQString(rotulo), this), l, 0);
        // The row number advances only after the editor is placed, so a caption and its editor
        // share a row.
        g->addWidget(w, l++, 1);
    }
    raiz->addLayout(g);
    chbxQuebraLinha = new QCheckBox(ToQString("Não Quebra Linha"), this);
    chbxQuebraLinha->setObjectName("chbxQuebraLinha");
    // Even while hidden the box is filled by FormShow and read by BtOkClick, so the stored flag
    // survives a save.
    chbxQuebraLinha->hide();
    chbxNegrito = new QCheckBox(ToQString("Negrito"), this);
    chbxNegrito->setObjectName("chbxNegrito");
    chbxitalico = new QCheckBox(ToQString("Itálico"), this);
    chbxitalico->setObjectName("chbxitalico");
    for (QCheckBox* c : {chbxQuebraLinha, chbxNegrito, chbxitalico}) raiz->addWidget(c);
    lblExMascara = new QLabel(ToQString("Exemplo de mascara para CEP ##.###-###"), this);
    lblExMascara->setObjectName("lblExMascara");
    lblExMascara->hide();
    raiz->addWidget(lblExMascara);
    gbCodificacao = new QGroupBox(ToQString("Codificação"), this);
    gbCodificacao->setObjectName("gbCodificacao");
    auto* gc = new QGridLayout(gbCodificacao);
    // Editor i holds the substitute for character i of "0123456789,-", the order in which the
    // printer's CodificaValor reads the encoding. Changing the order here would change the meaning
    // of stored encodings.
    for (int i = 0; i < 12; ++i) {
        const char* rotulo = i < 9 ? nullptr : i == 9 ? "9................." : i == 10 ? "Virgula(,)......" : "Negativo(-)..";
        const std::string r = rotulo ? rotulo : std::to_string(i) + "........";
        CL[static_cast<size_t>(i)] = new QLineEdit(gbCodificacao);
        CL[static_cast<size_t>(i)]->setObjectName(QString("CL%1").arg(i));
        CL[static_cast<size_t>(i)]->setMaxLength(1);
        // textEdited fires for typing but not for setText, so putting the upper-case text back
        // does not call this handler again.
        connect(CL[static_cast<size_t>(i)], &QLineEdit::textEdited, this, [e = CL[static_cast<size_t>(i)]](const QString& t) {
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
        // Two blocks of six rows, each with a caption and an editor column: i = 8 falls on row 2,
        // columns 2 and 3.
        gc->addWidget(new QLabel(ToQString(r), gbCodificacao), i % 6, (i / 6) * 2);
        gc->addWidget(CL[static_cast<size_t>(i)], i % 6, (i / 6) * 2 + 1);
    }
    btOkCodificacao = Botao(gbCodificacao, "btOkCodificacao", "OK");
    btOkCodificacao->setToolTip(ToQString("Confirma Codigo"));
    btLimpaCodificacao = Botao(gbCodificacao, "btLimpaCodificacao", "Limpar");
    btLimpaCodificacao->setToolTip(ToQString("Limpar"));
    gc->addWidget(btOkCodificacao, 6, 0, 1, 2);
    gc->addWidget(btLimpaCodificacao, 6, 2, 1, 2);
    // BtOkClick looks at this hidden state to decide whether the encoding has to be validated.
    gbCodificacao->hide();
    raiz->addWidget(gbCodificacao);
    auto* botoes = new QHBoxLayout;
    BtOk = Botao(this, "BtOk", "&Ok");
    BtCancelar = Botao(this, "BtCancelar", "&Cancelar");
    botoes->addWidget(BtOk);
    botoes->addWidget(BtCancelar);
    raiz->addLayout(botoes);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(btOkCodificacao, &QPushButton::clicked, this, [this] { btOkCodificacaoClick(); });
    connect(btLimpaCodificacao, &QPushButton::clicked, this, [this] { btLimpaCodificacaoClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    FConfigCampoEtiqueta = this;
}

TFConfigCampoEtiqueta::~TFConfigCampoEtiqueta() {
    // With two dialogs alive, destroying the older one must not clear the pointer to the newer.
    if (FConfigCampoEtiqueta == this) FConfigCampoEtiqueta = nullptr;
}

// Qt sends a show event each time the dialog is shown again. The flag limits loading to the first,
// so that a later one does not overwrite what the user has typed.
void TFConfigCampoEtiqueta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!lido_) {
        lido_ = true;
        FormShow();
    }
}

// Without a stored row it returns early and the constructor's defaults stay on screen. The lookup
// uses the text of edCampo, the same text that BtOkClick saves as the field's key.
void TFConfigCampoEtiqueta::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    etiquetas::TCampoEtiqueta c;
    if (!etiquetas::LeCampoEtiqueta(con_, CodEtiqueta, FromQString(edCampo->text()), c)) return;
    edRotulo->setText(ToQString(plat::Trim(c.rotulo)));
    // A stored size outside 3 to 100 is shown as the nearest limit.
    seTamanhoFonte->setValue(c.tamanhoFonte);
    edMascara->setText(ToQString(plat::Trim(c.mascara)));
    EspSuperior->SetValue(c.espSuperior);
    TextoCodificacao = plat::Trim(c.codificacao);
    // Only a complete encoding is spread over the editors; one of another length stays in
    // TextoCodificacao without being shown.
    if (TextoCodificacao.size() == 12) PMostraCodificacao();
    // Anything other than "C" or "D", an empty value included, is shown as left aligned.
    cbAlinhamento->setCurrentIndex(c.alinhamento == "C" ? 2 : c.alinhamento == "D" ? 1 : 0);
    chbxQuebraLinha->setChecked(c.naoQuebraLinha);
    chbxNegrito->setChecked(c.negrito);
    chbxitalico->setChecked(c.italico);
}

void TFConfigCampoEtiqueta::PMostraCodificacao() {
    for (size_t i = 0; i < 12 && i < TextoCodificacao.size(); ++i) CL[i]->setText(ToQString(TextoCodificacao.substr(i, 1)));
}

// Empties the editors only; TextoCodificacao keeps its value until the next validation.
void TFConfigCampoEtiqueta::PLimpaCodificacao() {
    for (QLineEdit* e : CL) e->clear();
}

// Rebuilds TextoCodificacao from the twelve editors. It is cleared at the start and filled only on
// success, so after a refusal it is empty. All editors blank is valid and means no encoding;
// otherwise each must be filled and all must differ. On a refusal the offending editor gets the
// focus.
bool TFConfigCampoEtiqueta::FValidaCodificacao() {
    TextoCodificacao.clear();
    bool todasVazias = true;
    for (QLineEdit* e : CL) todasVazias = todasVazias && e->text().trimmed().isEmpty();
    if (todasVazias) return true;
    std::string texto;
    for (QLineEdit* e : CL) {
        if (e->text().trimmed().isEmpty()) {
            Aviso("Valor Inválido.\rValor da codificação em branco.");
            e->setFocus();
            return false;
        }
        texto += FromQString(e->text());
    }
    // Two characters printed with the same substitute could not be told apart on the label. With
    // "A" in editors 0 and 3 the search stops at i = 0, j = 3 and the focus goes to editor 0.
    for (size_t i = 0; i < 12; ++i)
        for (size_t j = 0; j < 12; ++j)
            if (i != j && CL[i]->text() == CL[j]->text()) {
                Aviso("Valor Inválido.\rValor repetido para a codificação.");
                CL[i]->setFocus();
                return false;
            }
    TextoCodificacao = texto;
    return true;
}

void TFConfigCampoEtiqueta::btOkCodificacaoClick() {
    // Copied first because the validation clears the member; the message appears only when the
    // encoding is valid and has really changed.
    const std::string antes = TextoCodificacao;
    if (FValidaCodificacao() && TextoCodificacao != antes)
        plat::ShowMessage(plat::MsgKind::Information, "Codificação confirmada.");
    BtOk->setFocus();
}

void TFConfigCampoEtiqueta::btLimpaCodificacaoClick() {
    PLimpaCodificacao();
    CL[1]->setFocus();
}

// Saves the settings and closes the dialog. A failed validation or a database error keeps it open
// with the typed values, so the user can correct them or try again.
void TFConfigCampoEtiqueta::BtOkClick() {
    // With the group hidden the validation is skipped and TextoCodificacao is saved as it was
    // loaded, so an encoding the user cannot see is not lost.
    if (!gbCodificacao->isHidden() && !FValidaCodificacao()) return;
    TBancoTela& cn = cnMirvano();
    // Inside a transaction already open the write joins it, and committing or rolling back is left
    // to whoever started it.
    const bool propria = !cn.InTransaction();
    try {
        if (propria) cn.StartTransaction();
        etiquetas::TCampoEtiqueta c;
        c.codEtiq = CodEtiqueta;
        c.campo = FromQString(edCampo->text());
        c.mascara = FromQString(edMascara->text());
        c.alinhamento = cbAlinhamento->currentIndex() == 2 ? "C" : cbAlinhamento->currentIndex() == 1 ? "D" : "E";
        c.tamanhoFonte = seTamanhoFonte->value();
        c.rotulo = FromQString(edRotulo->text());
        c.espSuperior = EspSuperior->Value();
        c.naoQuebraLinha = chbxQuebraLinha->isChecked();
        c.codificacao = TextoCodificacao;
        c.negrito = chbxNegrito->isChecked();
        c.italico = chbxitalico->isChecked();
        etiquetas::GravaCampoEtiqueta(con_, c);
        if (propria) cn.Commit();
    } catch (const std::exception& e) {
        if (propria) cn.Rollback();
        Aviso(std::string("Ocorreu um erro durante a gravação das configurações do campo:\r") + e.what());
        return;
    }
    // Reached only after the write succeeded, so an accepted dialog means that the settings were
    // written.
    accept();
}

void TFConfigCampoEtiqueta::BtCancelarClick() { reject(); }

// Returning true swallows the key, so QDialog's own handling, where Enter presses the default
// button, does not run as well. Keys not treated here go on to the base class.
bool TFConfigCampoEtiqueta::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a button Enter presses it, as Space does; elsewhere it moves on.
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                if (b->isEnabled()) b->click();
                return true;
            }
            focusNextChild();
            return true;
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_Up:
            // In these two controls the Up key changes the value, so it is left to them instead of
            // moving the focus.
            if (obj == cbAlinhamento || obj == seTamanhoFonte) break;
            focusPreviousChild();
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(obj, event);
}

// ---------------------------------------------------------------- layout search

TFPesquisaEtiquetaProduto::TFPesquisaEtiquetaProduto(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    // Starts with an empty grid and with confirming disabled; BtLocalizarClick enables it once
    // there is a row to choose.
    setObjectName("FPesquisaEtiquetaProduto");
    setWindowTitle(ToQString("Pesquisa de Etiquetas"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(ToQString("Nome:"), this));
    edNome = new QLineEdit(this);
    edNome->setObjectName("edNome");
    // As in the encoding editors, setText does not raise textEdited, so the handler does not call
    // itself.
    connect(edNome, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edNome->setText(t.toUpper());
    });
    BtLocalizar = Botao(this, "BtLocalizar", "Localizar");
    topo->addWidget(edNome);
    topo->addWidget(BtLocalizar);
    raiz->addLayout(topo);
    dbgPesquisa = new QTableWidget(0, 2, this);
    dbgPesquisa->setObjectName("dbgPesquisa");
    dbgPesquisa->setHorizontalHeaderLabels({ToQString("Código"), ToQString("Nome")});
    // "Código" whole in the bold of a chosen row; the name gives up the difference.
    dbgPesquisa->setColumnWidth(0, 56);
    dbgPesquisa->setColumnWidth(1, 293);
    dbgPesquisa->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPesquisa->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(dbgPesquisa);
    auto* botoes = new QHBoxLayout;
    btConfirmar = Botao(this, "btConfirmar", "&Confirmar");
    btConfirmar->setEnabled(false);
    btLimpar = Botao(this, "btLimpar", "&Limpar");
    btSair = Botao(this, "btSair", "&Sair");
    for (QPushButton* b : {btConfirmar, btLimpar, btSair}) botoes->addWidget(b);
    raiz->addLayout(botoes);
    connect(BtLocalizar, &QPushButton::clicked, this, [this] { BtLocalizarClick(); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { btConfirmarClick(); });
    connect(btLimpar, &QPushButton::clicked, this, [this] { btLimparClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { btSairClick(); });
    // A double click bypasses btConfirmar and its disabled state, which is why btConfirmarClick
    // checks the grid itself.
    connect(dbgPesquisa, &QTableWidget::cellDoubleClicked, this, [this] { btConfirmarClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    FPesquisaEtiquetaProduto = this;
}

TFPesquisaEtiquetaProduto::~TFPesquisaEtiquetaProduto() {
    // Cleared only if no newer search dialog has taken the pointer over.
    if (FPesquisaEtiquetaProduto == this) FPesquisaEtiquetaProduto = nullptr;
}

// Registers the use on each show event, unlike the field dialog, which does so only on its first.
void TFPesquisaEtiquetaProduto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// The old rows go first, so a search that finds nothing leaves no earlier result to confirm. In
// that case the name is cleared and focused for another try.
void TFPesquisaEtiquetaProduto::BtLocalizarClick() {
    dbgPesquisa->setRowCount(0);
    const auto linhas = etiquetas::PesquisaEtiquetas(con_, TabelaEtiqueta, FromQString(edNome->text()));
    if (linhas.empty()) {
        Aviso("Etiqueta não cadastrada!");
        edNome->clear();
        edNome->setFocus();
        btConfirmar->setEnabled(false);
        return;
    }
    // The rows must exist before setItem fills them; the table then owns the items and deletes
    // them when the row count is reset.
    dbgPesquisa->setRowCount(static_cast<int>(linhas.size()));
    for (size_t i = 0; i < linhas.size(); ++i) {
        dbgPesquisa->setItem(static_cast<int>(i), 0, new QTableWidgetItem(ToQString(linhas[i].first)));
        dbgPesquisa->setItem(static_cast<int>(i), 1, new QTableWidgetItem(ToQString(linhas[i].second)));
    }
    // Makes the first result current, so it can be confirmed at once without a click in the grid.
    dbgPesquisa->setCurrentCell(0, 0);
    btConfirmar->setEnabled(true);
}

// Reads the code from column 0 of the current row, or gives an empty string when no row is
// current. Confirming leaves the grid filled, so the caller can ask after the dialog has closed.
std::string TFPesquisaEtiquetaProduto::CodEtiq() const {
    const int r = dbgPesquisa->currentRow();
    if (r < 0 || !dbgPesquisa->item(r, 0)) return {};
    return FromQString(dbgPesquisa->item(r, 0)->text());
}

void TFPesquisaEtiquetaProduto::btConfirmarClick() {
    if (dbgPesquisa->rowCount() > 0 && dbgPesquisa->currentRow() >= 0) accept();
}

// Returns the dialog to its starting state; Escape also comes here while there are results.
void TFPesquisaEtiquetaProduto::btLimparClick() {
    edNome->clear();
    dbgPesquisa->setRowCount(0);
    edNome->setFocus();
    btConfirmar->setEnabled(false);
}

void TFPesquisaEtiquetaProduto::btSairClick() { reject(); }

// What Enter does depends on the control that has it: the grid confirms, the name searches, an
// enabled button is pressed, and elsewhere the focus moves on.
bool TFPesquisaEtiquetaProduto::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter in the grid confirms its row.
            if (obj == dbgPesquisa) btConfirmarClick();
            else if (obj == edNome) BtLocalizarClick();
            else if (auto* b = qobject_cast<QPushButton*>(obj)) {
                // On a button Enter presses it, as Space does.
                if (b->isEnabled()) b->click();
            } else focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Escape works in two steps: with results listed the first press clears them, and the
            // next one, on the empty grid, closes the dialog.
            if (dbgPesquisa->rowCount() == 0) reject();
            else btLimparClick();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}
