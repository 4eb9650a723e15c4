/*
 * Runs the screen of a one-table registry as a small state machine. A button sets the mode letter
 * in modo_ (I, A, E, C, or P for a row taken from the grid) and PExecutaOpcao prepares fields and
 * buttons for it. CodigoExit2 then checks the code and moves the table to its row, and BtOkClick
 * or PExclui writes. What is shown, changed or deleted is the table's current row, so the cursor
 * must stand on the right one first. consulta_ marks a record already on view, which spares typing
 * its code. HabilitaOpcao restores the idle state, and derived screens add their part through
 * virtual methods.
 */
#include "backoffice/registration/ui/cadastropadrao.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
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
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registries/registros.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Without a connection of its own the screen works on the shared one. con_ is declared before
// tabela_ in the class, so the reference is already bound when the table is built from it.
TFCadastroPadrao::TFCadastroPadrao(const TConfigCadastro& config, QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro(config.nomeForm, config.titulo, parent), cfg_(config),
      con_(conexao ? *conexao : DbMirvano().Conexao()),
      tabela_(std::make_unique<TTabelaCadastro>(con_, config.tabela, std::vector<std::string>{config.colCodigo},
                                                DbMirvano().IdTransacao())) {
    colunasCampos_ = new QHBoxLayout();
    corpo_->addLayout(colunasCampos_);
    campos_ = new QGridLayout();
    colunasCampos_->addLayout(campos_);
    Codigo = NovoCampo(config.colCodigo, "Código", config.larguraCodigo, false);
    Descricao = NovoCampo("Descricao", "Descrição", config.larguraDescricao, true);
    Grade = new QTableView(this);
    Grade->setObjectName("Grade");
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(Grade, 1);
    Grade->hide();
    BtAnterior->hide();
    BtProximo->hide();
    BtVoltar->hide();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    // Registers the order that BtPesqClick selects by this name. The primary order goes by the
    // empty name in the SetIndice calls.
    tabela_->AdicionaIndice(config.indicePesquisa, config.camposPesquisa);
    // Open from the start: the grid's columns are the table's.
    tabela_->Abre();

    LigaBotoes(this);
    connect(Grade, &QTableView::doubleClicked, this, [this] {
        textoPesquisa_.clear();
        Voltacons();
    });
    modo_.clear();
}

TFCadastroPadrao::~TFCadastroPadrao() = default;

QLineEdit* TFCadastroPadrao::NovoCampo(const char* nome, const char* rotulo, int limite, bool maiusculas) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaxLength(limite);
    e->setEnabled(false);
    // textEdited fires for the user's typing and not for setText, so the handler does not call
    // itself when it puts the capitals in.
    if (maiusculas)
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // Text already in capitals is left alone. Otherwise setText would move the cursor to
            // the end, which is why its position is saved and put back when letters do change.
            if (t == t.toUpper()) return;
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    AdicionaCampo(e, rotulo);
    return e;
}

// The caption is named "lbl" plus the field's name, such as lblDescricao. PCamposVisiveis and
// PCamposNaoVisiveis find captions by that prefix, so a field without an object name breaks
// look-ups by caption name. A null caption leaves column 0 empty, but the field still takes a row.
void TFCadastroPadrao::AdicionaCampo(QWidget* campo, const char* rotulo) {
    if (rotulo) {
        auto* l = new QLabel(ToQString(rotulo), this);
        l->setObjectName(ToQString("lbl" + FromQString(campo->objectName())));
        campos_->addWidget(l, linhaCampos_, 0);
    }
    campos_->addWidget(campo, linhaCampos_++, 1);
}

void TFCadastroPadrao::AdicionaLargo(QWidget* campo) { campos_->addWidget(campo, linhaCampos_++, 0, 1, 2); }

void TFCadastroPadrao::AoLado(QWidget* campo, int fator) {
    // A button beside a field (a look-up, another registry) is the clerk's by click and key: Enter
    // passes it by. One beside another button is a button of its own.
    auto* botao = qobject_cast<QPushButton*>(campo);
    // A field just added on a row of its own moves up beside the one before.
    if (const int i = campos_->indexOf(campo); i >= 0) {
        // takeAt hands over the layout item, which has to be deleted here; the widget itself lives
        // on. Stepping linhaCampos_ back frees the row, which works because the field was the last
        // one added.
        delete campos_->takeAt(i);
        --linhaCampos_;
    }
    // linhaCampos_ is the next free row, so the last field sits one above it. At the top of a new
    // column this gives -1, and the control gets a row of its own.
    const int linha = linhaCampos_ - 1;
    QLayoutItem* item = linha >= 0 ? campos_->itemAtPosition(linha, 1) : nullptr;
    if (!item) {
        AdicionaCampo(campo, nullptr);
        return;
    }
    auto* lado = qobject_cast<QHBoxLayout*>(item->layout());
    QWidget* vizinho = lado ? lado->itemAt(0)->widget() : item->widget();
    if (botao && !qobject_cast<QPushButton*>(vizinho)) plat::qt::BotaoAoLado(botao);
    if (!lado) {
        QWidget* anterior = item->widget();
        // The first neighbour turns the single field into a horizontal layout in the same cell.
        // removeItem does not delete the item, hence the delete; later neighbours are just
        // appended to that layout.
        campos_->removeItem(item);
        delete item;
        lado = new QHBoxLayout();
        lado->addWidget(anterior, 1);
        campos_->addLayout(lado, linha, 1);
    }
    lado->addWidget(campo, fator);
}

// The earlier grid stays in colunasCampos_; campos_ moves on to a new one and the row count starts
// again. Both are aligned to the top so that a shorter column does not spread its rows over the
// height of the longer one.
void TFCadastroPadrao::NovaColunaCampos() {
    colunasCampos_->setAlignment(campos_, Qt::AlignTop);
    campos_ = new QGridLayout();
    colunasCampos_->addSpacing(12);
    colunasCampos_->addLayout(campos_);
    colunasCampos_->setAlignment(campos_, Qt::AlignTop);
    linhaCampos_ = 0;
}

void TFCadastroPadrao::MontaGrade(const std::vector<plat::qt::GridColumn>& colunas) {
    // The grid helper was built over the model, so it goes first; replacing the model before it
    // would leave the helper holding a destroyed object.
    grade_.reset();
    modelo_ = std::make_unique<plat::qt::RowSetModel>(tabela_->Linhas(), colunas);
    grade_ = std::make_unique<plat::qt::GridHelper>(*Grade, *modelo_);
}

// The loops that enable, clear, show and hide work from this list. A field a screen leaves out of
// Extras is not reached by them and needs handling of its own.
std::vector<QWidget*> TFCadastroPadrao::CamposDados() const {
    std::vector<QWidget*> v{Codigo, Descricao};
    for (QWidget* w : Extras()) v.push_back(w);
    return v;
}

std::string TFCadastroPadrao::Nivel() const { return NivelAcessoForm(cfg_.nomeForm); }

// Focus is asked for only where it can land: a field that is hidden, disabled or inside a window
// not yet shown is passed over in silence.
void TFCadastroPadrao::Foca(QWidget* w) {
    if (w && w->isVisible() && w->isEnabled()) w->setFocus();
}

// The message comes first because its box takes the focus; the field gets it back afterwards.
// Clearing applies to line edits only.
void TFCadastroPadrao::Falha(QWidget* campo, const std::string& mensagem, bool limpa) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (auto* e = qobject_cast<QLineEdit*>(campo); e && limpa) e->clear();
    Foca(campo);
}

bool TFCadastroPadrao::AvisaVazia() {
    if (!tabela_->IsEmpty()) return false;
    plat::ShowMessage(plat::MsgKind::Warning, MensagemVazia());
    return true;
}

void TFCadastroPadrao::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(cfg_.titulo);
    if (!tabela_->Ativa()) tabela_->Abre();
    // A mode already chosen survives the window being hidden and shown again; the idle state is
    // set only while no button has been used.
    if (modo_.empty()) HabilitaOpcao();
    Grade->hide();
}

void TFCadastroPadrao::IntegracaoContabil(const std::string& acao) {
    // Only while the accounting integration is switched on (never, in this program).
    if (!UsaMvInteg || tabela_->IsEmpty()) return;
    // The row is copied column by column from the cursor, so callers run this while it still
    // exists: after Post when saving, before Delete when removing.
    TLinhaTabela linha;
    plat::RowSet& r = tabela_->Linhas();
    for (int i = 0; i < r.FieldCount(); ++i) linha.Define(r.FieldDefs(i).name, r.Fields(i).AsVariant());
    registros::GeraMvIntegTable(cfg_.nomeIntegracao, FromQString(Codigo->text()), acao, linha, con_);
}

void TFCadastroPadrao::HabilitaOpcao() {
    EdicaoRecomeca();
    consulta_ = false;
    BtOk->setEnabled(false);
    BtProximo->hide();
    BtAnterior->hide();
    // A level other than 1, 2 or 3 leaves the action buttons as they were.
    const std::string n = Nivel();
    if (n == "3" || n == "2" || n == "1") BotoesPorNivel(n);
}

// It opens buttons and closes none: level 3 gets change and deletion, level 2 change alone, and
// other levels nothing. It serves the consult view, where both act on the record shown.
void TFCadastroPadrao::PTestaPermissao() {
    const std::string n = Nivel();
    if (n == "3") {
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
    } else if (n == "2") {
        BtAlt->setEnabled(true);
    }
}

void TFCadastroPadrao::PCamposEnabled() {
    for (QWidget* w : CamposDados()) w->setEnabled(true);
}

void TFCadastroPadrao::PCamposNaoEnabled() {
    for (QWidget* w : CamposDados()) w->setEnabled(false);
}

void TFCadastroPadrao::PCamposLimpa() {
    for (QWidget* w : CamposDados()) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) b->setChecked(false);
    }
}

void TFCadastroPadrao::PCamposVisiveis() {
    for (QWidget* w : CamposDados()) w->show();
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith("lbl")) l->show();
}

void TFCadastroPadrao::PCamposNaoVisiveis() {
    for (QWidget* w : CamposDados()) w->hide();
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith("lbl")) l->hide();
}

void TFCadastroPadrao::POpVisiveis() {
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar, btnVideoTrei}) b->show();
}

void TFCadastroPadrao::POpNaoVisiveis() {
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar, btnVideoTrei}) b->hide();
}

void TFCadastroPadrao::PDesabOp() {
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista, BtCancelar}) b->setEnabled(false);
}

void TFCadastroPadrao::PMostraDados() {
    if (tabela_->IsEmpty()) return;
    Codigo->setText(ToQString(tabela_->Texto(cfg_.colCodigo)));
    Descricao->setText(ToQString(tabela_->Texto(cfg_.colDescricao)));
    MostraExtras();
}

void TFCadastroPadrao::PExecutaOpcao() {
    EdicaoRecomeca();
    BtOk->setEnabled(true);
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    Codigo->setEnabled(true);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        PCamposLimpa();
        PCamposEnabled();
        Foca(Codigo);
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        // Coming from a record on view, the fields are already filled and the row is current, so
        // editing starts at once with the code locked. Otherwise just the code opens, and
        // CodigoExit2 opens the rest when it finds the row.
        if (consulta_) {
            Codigo->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            BtOk->setEnabled(true);
            for (QWidget* w : CamposDados())
                if (w != Codigo) w->setEnabled(true);
            Foca(Descricao);
        } else {
            PCamposLimpa();
            PCamposNaoEnabled();
            Codigo->setEnabled(true);
            Foca(Codigo);
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            PExclui(false);
        } else {
            PCamposLimpa();
            Foca(Codigo);
            BtOk->setEnabled(true);
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        Foca(Codigo);
    }
}

void TFCadastroPadrao::ProximoCod() {
    // Last gives the highest code only in primary order, so the index is reset first. With 007 as
    // the last code the proposal is 008; an empty table starts at 001.
    tabela_->SetIndice("");
    std::string proposta = "001";
    if (!tabela_->IsEmpty()) {
        tabela_->Last();
        const std::string ultimo = plat::Trim(tabela_->Texto(cfg_.colCodigo));
        // A last code that is not a number reaches the general error box, as any failure here.
        if (!ultimo.empty()) proposta = StrZero(std::to_string(std::stoll(ultimo) + 1), cfg_.larguraCodigo);
    }
    Codigo->setText(ToQString(proposta));
}

bool TFCadastroPadrao::CodigoExit2() {
    // A locked code was accepted earlier, so it passes without a new search. True means the caller
    // may go on.
    if (!Codigo->isEnabled()) return true;
    std::string codigo = FromQString(Codigo->text());
    if (plat::Trim(codigo).empty()) {
        Falha(Codigo, MensagemCodigoBranco(), true);
        return false;
    }
    // The code is padded before the search, so that typing 7 finds the stored 007.
    codigo = StrZero(codigo, cfg_.larguraCodigo);
    Codigo->setText(ToQString(codigo));
    if (!EhInteiro(codigo)) {
        Falha(Codigo, MensagemCodigoInvalido(), true);
        return false;
    }
    const bool achou = tabela_->Localiza(cfg_.colCodigo, codigo);
    if (achou && modo_ == "I") {
        Falha(Codigo, MensagemJaCadastrado(), true);
        return false;
    }
    if (!achou) {
        if (modo_ == "I") return true;
        Falha(Codigo, MensagemNaoCadastrado(), true);
        return false;
    }
    PMostraDados();
    // The deletion is asked for and done here, so the "E" branch of BtOkClick has only the screen
    // to reset.
    if (modo_ == "E") {
        PExclui(false);
        return true;
    }
    // With the default PrimeiroOkAbre this returns false: the first Ok stops after opening the
    // record, and the second one, with the code now locked, saves it.
    if (modo_ == "A" && !Descricao->isEnabled()) {
        PCamposEnabled();
        Codigo->setEnabled(false);
        Foca(Descricao);
        BtOk->setEnabled(true);
        return !PrimeiroOkAbre();
    }
    if (modo_ == "C") {
        BtOk->setEnabled(false);
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
        PTestaPermissao();
        PCamposNaoEnabled();
        Foca(BtProximo);
        consulta_ = true;
    }
    return true;
}

bool TFCadastroPadrao::DescricaoExit2() {
    if (!Descricao->isEnabled()) return true;
    if (FromQString(Descricao->text()).empty()) {
        Falha(Descricao, MensagemDescricaoBranco(), false);
        return false;
    }
    return true;
}

void TFCadastroPadrao::BtIncClick() {
    modo_ = "I";
    PCamposLimpa();
    // PExecutaOpcao empties the fields in this mode, so the proposed code has to be written after
    // it.
    PExecutaOpcao();
    ProximoCod();
}

void TFCadastroPadrao::BtAltClick() {
    if (AvisaVazia()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TFCadastroPadrao::BtExcClick() {
    if (AvisaVazia()) return;
    modo_ = "E";
    PExecutaOpcao();
}

void TFCadastroPadrao::BtConsClick() {
    if (AvisaVazia()) return;
    modo_ = "C";
    PExecutaOpcao();
}

void TFCadastroPadrao::BtOkClick() {
    if (!CodigoExit2() || !DescricaoExit2()) return;
    if (modo_ == "I") {
        tabela_->Append();
        tabela_->FieldByName(cfg_.colCodigo).AsString(FromQString(Codigo->text()));
        tabela_->FieldByName(cfg_.colDescricao).AsString(FromQString(Descricao->text()));
        GravaExtras();
        // On failure Cancel takes the table out of its insert state before the error travels on;
        // otherwise the next operation would start from a half-entered row.
        try {
            tabela_->Post();
        } catch (...) {
            tabela_->Cancel();
            throw;
        }
        IntegracaoContabil("I");
        PExecutaOpcao();
        ProximoCod();
    } else if (modo_ == "A") {
        // Edit acts on the current row, which CodigoExit2 or the consult view has set. The code is
        // not written, so a change cannot rename a record.
        tabela_->Edit();
        tabela_->FieldByName(cfg_.colDescricao).AsString(FromQString(Descricao->text()));
        GravaExtras();
        try {
            tabela_->Post();
        } catch (...) {
            tabela_->Cancel();
            throw;
        }
        IntegracaoContabil("A");
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    } else if (modo_ == "E") {
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    }
}

void TFCadastroPadrao::PExclui(bool semRetorno) {
    if (EmUso()) {
        plat::ShowMessage(plat::MsgKind::Warning, MensagemEmUso());
        return;
    }
    if (plat::ConfirmDefaultNo(PerguntaExclusao())) {
        IntegracaoContabil("E");
        tabela_->Delete();
    }
    // From the grid nothing more happens and the grid stays open. Otherwise a record on view
    // returns to the idle state, and a typed code leads to the next one, even when the question
    // was answered with no.
    if (semRetorno) return;
    if (consulta_) BtCancelarClick();
    else PExecutaOpcao();
}

void TFCadastroPadrao::BtCancelarClick() {
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    HabilitaOpcao();
}

void TFCadastroPadrao::BtProximoClick() {
    if (AvisaVazia()) return;
    // Stepping past the last row sets Eof; the cursor then wraps to the first row with a beep.
    // With a single record it beeps and shows the same one again.
    tabela_->Next();
    if (tabela_->Eof()) {
        tabela_->First();
        Beep()();
    }
    PCamposNaoEnabled();
    PMostraDados();
    BtOk->setEnabled(false);
}

void TFCadastroPadrao::BtAnteriorClick() {
    if (AvisaVazia()) return;
    tabela_->Prior();
    if (tabela_->Bof()) {
        tabela_->Last();
        Beep()();
    }
    PCamposNaoEnabled();
    PMostraDados();
    BtOk->setEnabled(false);
}

void TFCadastroPadrao::Voltacons() {
    PCamposVisiveis();
    PMostraDados();
    POpVisiveis();
    SetPainel(0, "Consulta");
    PCamposNaoEnabled();
    Grade->hide();
    BtVoltar->hide();
    PTestaPermissao();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    Foca(BtProximo);
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    // BtOkClick has no branch for "P", so this state saves nothing. With consulta_ set, the change
    // and deletion buttons act on the record shown.
    modo_ = "P";
    consulta_ = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    textoPesquisa_.clear();
    // Back to the primary order on the same row.
    const std::string codigo = tabela_->IsEmpty() ? std::string() : tabela_->Texto(cfg_.colCodigo);
    tabela_->SetIndice("");
    if (!codigo.empty()) tabela_->FindKey({codigo});
}

void TFCadastroPadrao::BtPesqClick() {
    if (AvisaVazia()) return;
    textoPesquisa_.clear();
    // Set while the grid is open too, so that TeclaEsc leaves through BtVoltarClick instead of
    // closing the window.
    consulta_ = true;
    SetPainel(0, "Pesquisa");
    POpNaoVisiveis();
    PCamposNaoVisiveis();
    PDesabOp();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    // FindNearest compares in the current order, so typed text is matched against the search
    // columns only after this switch.
    tabela_->SetIndice(cfg_.indicePesquisa);
    tabela_->First();
    Grade->show();
    Grade->setFocus();
}

void TFCadastroPadrao::BtVoltarClick() {
    consulta_ = false;
    POpVisiveis();
    Grade->hide();
    BtVoltar->hide();
    textoPesquisa_.clear();
    tabela_->SetIndice("");
    PCamposVisiveis();
    HabilitaOpcao();
}

void TFCadastroPadrao::GradeDelete() {
    if (tabela_->IsEmpty()) return;
    // The hidden fields are filled first because IntegracaoContabil takes the code from the
    // screen.
    PMostraDados();
    PExclui(true);
}

void TFCadastroPadrao::GradeTecla(const std::string& texto) {
    // Keys add up: B and then A looks for BA. Moving with the arrows, Enter or a double click
    // starts the text afresh.
    textoPesquisa_ += texto;
    if (texto == "\r") return;
    tabela_->FindNearest(textoPesquisa_);
}

void TFCadastroPadrao::PGeraImpressao() {
    const std::string escolha = PerguntaImpressao()();
    if (escolha != "C") {
        TPrintFast impressora;
        impressora.SetPreview(escolha == "V");
        impressora.SetPageHeader(true);
        impressora.HeaderData.Title1 = TituloRelatorio();
        impressora.HeaderData.ColHeader1 = CabecalhoRelatorio();
        impressora.PageWidth = LarguraRelatorio();
        // The printer settings' answer is not waited for: the listing prints anyway.
        ConfiguraRelatorio(impressora, cfg_.nomeForm);
        // The loop runs the cursor to the end of the table, so the code and the order are
        // remembered here and restored after it.
        const std::string codigo = tabela_->IsEmpty() ? std::string() : tabela_->Texto(cfg_.colCodigo);
        const std::string indice = tabela_->Indice();
        if (ListaEmOrdemPrimaria()) tabela_->SetIndice("");
        for (tabela_->First(); !tabela_->Eof(); tabela_->Next()) LinhaRelatorio(impressora);
        tabela_->SetIndice(indice);
        if (!codigo.empty()) tabela_->Localiza(cfg_.colCodigo, codigo);
        impressora.novaPagina();
        impressora.finaliza();
    }
    show();
}

void TFCadastroPadrao::BtListaClick() { PGeraImpressao(); }

void TFCadastroPadrao::btnVideoTreiClick() { AbreVideo(cfg_.chaveVideo); }

bool TFCadastroPadrao::TeclaEnter(QObject* obj) {
    auto segue = [this](QWidget* w, bool ok) {
        ultimaTecla_ = 0;
        // A check may have moved the focus itself, as CodigoExit2 does when it opens a record.
        // Moving on only while the field still has it avoids skipping a field. The key counts as
        // handled even when the check fails.
        if (ok && w->hasFocus()) focusNextChild();
        return true;
    };
    if (obj == Codigo) return segue(Codigo, CodigoExit2());
    if (obj == Descricao) return segue(Descricao, DescricaoExit2());
    return TFRegistro::TeclaEnter(obj);
}

bool TFCadastroPadrao::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != Grade) return false;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        textoPesquisa_.clear();
        Voltacons();
        return true;
    case Qt::Key_Delete: GradeDelete(); return true;
    // Returning false passes the key on, so Esc and the arrows keep their normal effect after the
    // typed text is dropped.
    case Qt::Key_Escape: textoPesquisa_.clear(); return false;
    case Qt::Key_Up:
    case Qt::Key_Down: textoPesquisa_.clear(); return false;
    default: break;
    }
    const std::string t = FromQString(k->text());
    // Control characters are left out. The cast matters for accented letters, whose bytes can be
    // negative as plain char and would otherwise fail the comparison.
    if (!t.empty() && static_cast<unsigned char>(t[0]) >= 32) {
        GradeTecla(plat::AnsiUpperCase(t));
        return true;
    }
    return false;
}

void TFCadastroPadrao::TeclaEsc() {
    // Three cases: a record or the grid on view goes back to idle; an enabled BtCons means the
    // screen is already idle, since PExecutaOpcao disables it, so the window closes; anything else
    // is an edit, which is dropped.
    if (consulta_) {
        BtVoltarClick();
    } else if (BtCons->isEnabled()) {
        FechaJanela();  // the screen's own way out: asked nothing
        return;
    }
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    HabilitaOpcao();
}
