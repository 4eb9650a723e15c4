/*
 * Lets the clerk include, change, delete, consult and search the commission tables of one
 * salesperson. Prepara loads the goals and resets the screen, and PExecutaOpcao then sets the
 * mode, which PHabilitaCampos turns into enabled controls. Leaving the month field runs
 * FValidaValidade, which finds and loads the table. Lines are edited in linhas_ and mirrored in
 * the grid by MostraLinhas; nothing reaches the database until Ok or a confirmed deletion.
 * cabecalho_ holds the table found, numero_ the table a change is written to, and carregado_ tells
 * whether a table is on view.
 */
#include "backoffice/sales-force/ui/fcadcommeta.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/funcoes.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/registroausente.h"
#include "platform/qt/aolado.h"
#include "platform/qt/teclas.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/sales-force/ui/fcadmeta.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Returns a reference to one shared function, so a caller can replace what "Incluir Meta" opens;
// the default opens the goals dialog.
std::function<void(TFCadComMeta&)>& TFCadComMeta::ExecutaMetas() {
    static std::function<void(TFCadComMeta&)> f = [](TFCadComMeta& tela) { tela.AbreMetas(); };
    return f;
}

TFCadComMeta::TFCadComMeta(QWidget* owner, plat::db::Connection& conexao)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), con_(conexao),
      grade_(std::make_unique<plat::RowSet>()), tabelas_(std::make_unique<plat::RowSet>()) {
    setObjectName("FCadComMeta");
    setWindowTitle(ToQString("Cadastro de Comissão por Meta"));
    auto* raiz = new QVBoxLayout(this);
    Paginas = new QStackedWidget(this);
    raiz->addWidget(Paginas, 1);
    auto* edicao = new QWidget(Paginas);
    auto* le = new QVBoxLayout(edicao);
    lblNomeVend = new QLabel(edicao);
    lblNomeVend->setObjectName("lblNomeVend");
    le->addWidget(lblNomeVend);
    auto* l1 = new QHBoxLayout();
    Validade = new QLabel(ToQString("Validade"), edicao);
    Validade->setObjectName("Validade");
    MesValidade = new plat::qt::MaskedEdit("99/9999;1;_", edicao);
    MesValidade->setObjectName("MesValidade");
    chbComisPadrao = new QCheckBox(ToQString("Comissão Padrão"), edicao);
    chbComisPadrao->setObjectName("chbComisPadrao");
    l1->addWidget(Validade);
    l1->addWidget(MesValidade);
    l1->addWidget(chbComisPadrao);
    le->addLayout(l1);
    auto* l2 = new QHBoxLayout();
    l2->addWidget(new QLabel(ToQString("Meta"), edicao));
    edtMeta = new QLineEdit(edicao);
    edtMeta->setObjectName("edtMeta");
    edtMeta->setMaxLength(9);
    MostraMeta = new TLookupBox(edicao);
    MostraMeta->setObjectName("MostraMeta");
    // As wide as its longest value, also once "Incluir Meta" added a goal to the list.
    MostraMeta->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    BtIncluiMeta = new QPushButton(ToQString("Incluir Meta"), edicao);
    BtIncluiMeta->setObjectName("BtIncluiMeta");
    plat::qt::BotaoAoLado(BtIncluiMeta, QKeySequence(Qt::ALT | Qt::Key_M));
    Comissao = new TNumEdit(edicao);
    Comissao->setObjectName("Comissao");
    Comissao->setMaxLength(6);
    Comissao->SetAllowNegative(false);
    btIncComis = new QPushButton(ToQString("+"), edicao);
    btIncComis->setObjectName("btIncComis");
    for (QWidget* w : std::vector<QWidget*>{edtMeta, MostraMeta, BtIncluiMeta}) l2->addWidget(w);
    l2->addWidget(new QLabel(ToQString("Comissão %"), edicao));
    l2->addWidget(Comissao);
    l2->addWidget(btIncComis);
    le->addLayout(l2);
    dbgComissao = new QTableView(edicao);
    dbgComissao->setObjectName("dbgComissao");
    // Click focus keeps the grid out of the Tab and Enter sequence, so a line must be clicked
    // before Delete can reach it.
    dbgComissao->setFocusPolicy(Qt::ClickFocus);
    dbgComissao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    le->addWidget(dbgComissao, 1);
    Paginas->addWidget(edicao);
    dbgMetaVend = new QTableView(Paginas);
    dbgMetaVend->setObjectName("dbgMetaVend");
    dbgMetaVend->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgMetaVend->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Paginas->addWidget(dbgMetaVend);
    auto* botoes = new QHBoxLayout();
    // Creates a button of the lower row and stores it in the member passed by reference. One text
    // serves as caption and tooltip, the tooltip losing the shortcut mark: "&Sair" shows "Sair".
    auto botao = [this, botoes](QPushButton*& b, const char* nome, const char* dica) {
        b = new QPushButton(ToQString(dica), this);
        b->setObjectName(nome);
        b->setToolTip(ToQString(dica).remove(QLatin1Char('&')));
        botoes->addWidget(b);
    };
    botao(BtInc, "BtInc", "F2 - Incluir");
    botao(BtAlt, "BtAlt", "F3 - Alterar");
    botao(BtExc, "BtExc", "F4 - Excluir");
    botao(BtCons, "BtCons", "F5 - Consultar");
    botao(BtPesq, "BtPesq", "F8 - Pesquisar");
    botao(BtOk, "BtOk", "F9 - OK");
    botao(BtCancel, "BtCancel", "Cancelar");
    botao(BtSair, "BtSair", "&Sair");
    raiz->addLayout(botoes);
    BarraStatus = new QLabel(this);
    BarraStatus->setObjectName("BarraStatus");
    raiz->addWidget(BarraStatus);
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them. The
    // event filter handles Enter itself, hence this is switched off once all the buttons exist.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    // The row set must have its fields before the model is built over it. VALORMAX gets no column,
    // and CODMETA has a hidden one but is what Delete reads to identify the line.
    for (const auto& [n, t] : std::vector<std::pair<const char*, plat::FieldType>>{
             {"CODMETA", plat::FieldType::Integer}, {"METACOMIS", plat::FieldType::String},
             {"COMISSAO", plat::FieldType::Float}, {"VALORMAX", plat::FieldType::Float}})
        grade_->AddField(n, t, std::string(n) == "METACOMIS" ? 38 : 0);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "CODMETA";
    cols[0].hidden = true;
    cols[1].field = "METACOMIS";
    cols[1].caption = "Meta";
    cols[2].field = "COMISSAO";
    cols[2].caption = "Comissão";
    cols[2].mask = "###,##0.00";
    modeloGrade_ = std::make_unique<plat::qt::RowSetModel>(*grade_, cols);
    helperGrade_ = std::make_unique<plat::qt::GridHelper>(*dbgComissao, *modeloGrade_);

    connect(BtInc, &QPushButton::clicked, this, [this] { PExecutaOpcao("I"); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { PExecutaOpcao("A"); });
    connect(BtExc, &QPushButton::clicked, this, [this] { PExecutaOpcao("E"); });
    connect(BtCons, &QPushButton::clicked, this, [this] { PExecutaOpcao("C"); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { PExecutaOpcao("P"); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { PCamposLimpa(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btIncComis, &QPushButton::clicked, this, [this] { AdicionaLinha(); });
    connect(BtIncluiMeta, &QPushButton::clicked, this, [this] { BtIncluiMetaClick(); });
    // `clicked` answers the clerk and not setChecked, so the ticks set by the validations do not
    // run this. A default table has no month, so ticking the box locks and clears the month.
    connect(chbComisPadrao, &QCheckBox::clicked, this, [this] {
        const bool habilita = !chbComisPadrao->isChecked() && modo_ != "P" && modo_ != "C";
        MesValidade->setEnabled(habilita);
        Validade->setEnabled(habilita);
        if (chbComisPadrao->isChecked()) MesValidade->Clear();
    });
    // A typed month and the default mark exclude each other, so the box is locked while the month
    // has digits, except in an alteration, where a table may switch from one kind to the other.
    connect(MesValidade, &QLineEdit::textChanged, this,
            [this] { chbComisPadrao->setEnabled(ValidadeVazia() || modo_ == "A"); });
    // Typing a code selects it in the list, and picking from the list writes the code back.
    // QLineEdit signals only a text that differs, so writing the same code again goes no further.
    connect(edtMeta, &QLineEdit::textChanged, this, [this] { MostraMeta->SetChave(FromQString(edtMeta->text())); });
    MostraMeta->OnClick = [this] { edtMeta->setText(ToQString(MostraMeta->Chave())); };
    connect(dbgMetaVend, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { EscolheTabela(i.row()); });
    plat::qt::FiltraControlesDaTela(this, this);
    VigiaEdicao(*this);
}

// A consultation, a search or an exclusion leaves nothing unsaved and gives an empty text. An
// alteration counts once its table has been loaded, since before that there is nothing to change.
std::string TFCadComMeta::EdicaoAberta() const {
    if (modo_ == "I") return "Inclusão";
    if (modo_ == "A" && carregado_) return "Alteração";
    return "";
}

TFCadComMeta::~TFCadComMeta() = default;

void TFCadComMeta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

void TFCadComMeta::Status(const std::string& s) {
    BarraStatus->setText(ToQString(s));
}

// Must run before the dialog is used for a salesperson: it sets the code that the queries use and
// drops whatever the previous one left behind.
void TFCadComMeta::Prepara(const TRecordVendedor& vendedor) {
    vendedor_ = vendedor.Codigo;
    lblNomeVend->setText(ToQString("Vendedor: " + vendedor.Codigo + " - " + vendedor.Nome));
    linhas_.clear();
    MostraLinhas();
    Paginas->setCurrentIndex(0);
    carregado_ = false;
    metas_ = metas::ListaMetas(con_);
    // The goals are listed by maximum value; the stable sort keeps goals of equal value in the
    // code order the query gave.
    std::stable_sort(metas_.begin(), metas_.end(), [](auto& a, auto& b) { return a.valorMax < b.valorMax; });
    std::vector<std::pair<std::string, std::string>> itens;
    for (const auto& m : metas_) itens.emplace_back(std::to_string(m.codigo), plat::FormatFloat("##0.00", m.valorMax));
    MostraMeta->Preenche(itens);
    PCamposLimpa();
}

void TFCadComMeta::PExecuta(const TRecordVendedor& vendedor) {
    Prepara(vendedor);
    exec();
}

// Works on the digits alone, so the slash and the mask's blanks do not count. A half-typed month
// such as "05/" still has digits and is therefore not empty.
bool TFCadComMeta::ValidadeVazia() const { return plat::Trim(SomenteNumeros(MesValidade->Texto())).empty(); }

// The first day of the month stands for the whole month: "03/2024" is read as 01/03/2024. An empty
// and an invalid month both give no value, so a caller that must tell them apart asks
// ValidadeVazia first.
std::optional<TDateTime> TFCadComMeta::Data() const {
    if (ValidadeVazia()) return std::nullopt;
    try {
        return plat::StrToDate(CompletaData("01/" + MesValidade->Texto()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Derives the enabled state from modo_ alone, so it must run after each change of mode. The idle
// and search states free the operations; "E" and "C" open the month but not the lines, and only
// "I" and "A" open the line fields.
void TFCadComMeta::PHabilitaCampos() {
    const bool livre = modo_.empty() || modo_ == "P";
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq}) b->setEnabled(livre);
    BtOk->setEnabled(modo_ == "I" || modo_ == "A" || modo_ == "E");
    BtCancel->setEnabled(!modo_.empty());
    MesValidade->setEnabled(!livre);
    Validade->setEnabled(!livre);
    const bool edita = modo_ == "I" || modo_ == "A";
    for (QWidget* w : std::vector<QWidget*>{chbComisPadrao, edtMeta, MostraMeta, BtIncluiMeta, Comissao, btIncComis})
        w->setEnabled(edita);
}

// Returns to the idle state. The mode is emptied before PHabilitaCampos reads it, and that call
// comes after the month is cleared, because the month's change signal also switches the default
// box.
void TFCadComMeta::PCamposLimpa() {
    carregado_ = false;
    numero_ = 0;
    modo_.clear();
    MesValidade->Clear();
    linhas_.clear();
    MostraLinhas();
    chbComisPadrao->setChecked(true);
    Comissao->SetValue(0);
    edtMeta->clear();
    PHabilitaCampos();
    Status("");
    cabecalho_.reset();
    // Comes after the resets, so that the emptied screen is the new starting point for detecting
    // changes.
    EdicaoRecomeca();
}

// Sorts linhas_ itself and rebuilds the grid from it, so list and grid stay in the same order. It
// must follow every change to linhas_.
void TFCadComMeta::MostraLinhas() {
    std::stable_sort(linhas_.begin(), linhas_.end(), [](auto& a, auto& b) { return a.valorMax < b.valorMax; });
    // The row set stays read-only between calls; this lifts it for the program's own rebuild.
    grade_->SetReadOnly(false);
    grade_->EmptyDataSet();
    for (const auto& l : linhas_) {
        grade_->Append();
        grade_->FieldByName("CODMETA").AsInteger(l.codMeta);
        grade_->FieldByName("METACOMIS").AsString(std::to_string(l.codMeta) + " - " + plat::FormatFloat("##0.00", l.valorMax));
        grade_->FieldByName("COMISSAO").AsFloat(l.comissao);
        grade_->FieldByName("VALORMAX").AsFloat(l.valorMax);
        grade_->Post();
    }
    // Inserts and edits through the grid are cancelled silently.
    grade_->SetReadOnly(true);
}

// Replaces the lines in memory without touching carregado_ or numero_, which the callers set
// themselves.
void TFCadComMeta::CarregaLinhas(int tabela) {
    linhas_ = metas::LinhasDaTabela(con_, vendedor_, tabela);
    MostraLinhas();
}

void TFCadComMeta::PExecutaOpcao(const std::string& modo) {
    // Inclusion and consultation start blank. Alteration and exclusion keep the table on view, so
    // one found by consultation or search can be acted on directly. Clearing also empties modo_,
    // so the new mode is assigned after it.
    if (modo == "I" || modo == "C") PCamposLimpa();
    modo_ = modo;
    EdicaoRecomeca();
    PHabilitaCampos();
    if (modo == "I") Status("Inclusão");
    else if (modo == "A") Status("Alteração");
    else if (modo == "C") Status("Consulta");
    if (modo == "I" || modo == "A" || modo == "C") MesValidade->setFocus();
    if (modo == "E") {
        // With a table on view the question comes at once. Otherwise the clerk gives the month
        // first, and FValidaValidade asks when the field is left or Ok is pressed.
        if (carregado_) {
            Status("Exclusão");
            if (plat::ConfirmDefaultNo(ValidadeVazia() ? "Confirma a exclusão da meta padrão?" : "Confirma a exclusão?")) {
                PExclui();
            } else {
                // A refusal returns to the idle state but leaves the table loaded and on view.
                modo_.clear();
                PHabilitaCampos();
                Status("");
            }
        } else {
            MesValidade->setFocus();
        }
    } else if (modo == "P") {
        PPesquisa();
        Paginas->setCurrentIndex(1);
    }
}

// Checks the month and, depending on the mode, finds, loads or deletes the table. It runs with
// false when the month field is left and with true from Ok, which skips the loading block of "A"
// and "C". False means that a message was given or a deletion refused, and the focus was sent to
// the month.
bool TFCadComMeta::FValidaValidade(bool okComFoco) {
    auto falha = [this](const std::string& m, bool limpa) {
        plat::ShowMessage(plat::MsgKind::Warning, m);
        if (limpa) MesValidade->Clear();
        MesValidade->setFocus();
        return false;
    };
    std::optional<TDateTime> data;
    if (!ValidadeVazia()) {
        // A month makes the table a dated one, so the default mark is dropped.
        chbComisPadrao->setChecked(false);
        data = Data();
        if (!data) return falha("Data de validade inválida.", true);
        if (modo_ == "C") {
            MesValidade->setEnabled(true);
            Validade->setEnabled(true);
        }
        MesValidade->SetValue(plat::FormatDateTime("mm/yyyy", *data));
        // Searched only while no table is loaded. Afterwards cabecalho_ keeps the number of the
        // loaded table even when the clerk types another month for it.
        if (!carregado_) cabecalho_ = metas::TabelaDaValidade(con_, vendedor_, data);
    } else if ((modo_ == "A" || modo_ == "E" || modo_ == "C") && !carregado_) {
        // In these modes a blank month asks for the default table, and the box is ticked when
        // there is one.
        cabecalho_ = metas::TabelaDaValidade(con_, vendedor_, std::nullopt);
        if (cabecalho_) chbComisPadrao->setChecked(true);
    }
    if (modo_ == "I" && cabecalho_) return falha("Já existe comissão cadastrada para a validade informada.", true);
    if ((modo_ == "A" || modo_ == "C") && !okComFoco) {
        if (cabecalho_ && !carregado_) {
            CarregaLinhas(*cabecalho_);
            // From here a change is written to this number, whatever month is typed later.
            numero_ = *cabecalho_;
            carregado_ = true;
            // The table read is no change of the clerk's.
            EdicaoRecomeca();
            // A consulted table can go straight to change or exclusion, so those buttons are
            // enabled, and its month is locked because it identifies what is shown.
            if (modo_ == "C") {
                for (QPushButton* b : {BtAlt, BtExc, BtCancel}) b->setEnabled(true);
                MesValidade->setEnabled(false);
                Validade->setEnabled(false);
            }
        } else if (cabecalho_ && carregado_) {
            // The loaded table may take a new month, or become the default, only if no other table
            // of the salesperson already holds that place; its own number is left out of the
            // search.
            if (metas::ExisteOutra(con_, vendedor_, data, *cabecalho_))
                return falha("Já existe comissão cadastrada para a validade informada.", true);
            return true;
        } else if (!cabecalho_) {
            if (data && (modo_ == "C" || linhas_.empty())) {
                chbComisPadrao->setEnabled(false);
                return falha("Não existe comissão cadastrada para a validade informada.", true);
            }
            if (!data) return falha("Não existe comissão padrão cadastrada.", false);
        }
    }
    if (modo_ == "E") {
        // The deletion happens inside the check: once confirmed, PExclui runs here and a true
        // result lets the caller carry on.
        if (cabecalho_) {
            if (plat::ConfirmDefaultNo(data ? "Confirma a exclusão?" : "Confirma a exclusão da meta padrão?")) {
                numero_ = *cabecalho_;
                PExclui();
                return true;
            }
            MesValidade->setFocus();
            return false;
        }
        return falha(data ? "Não há comissão cadastrada para o período informado." : "Não há comissão padrão cadastrada.",
                     true);
    }
    return true;
}

// A table needs exactly one of the two, a month or the default mark; neither and both are refused.
bool TFCadComMeta::FValidaPadraoValidade() {
    if (ValidadeVazia() && !chbComisPadrao->isChecked()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Favor preencher o mês e o ano de validade.");
        MesValidade->setFocus();
        return false;
    }
    if (!ValidadeVazia() && chbComisPadrao->isChecked()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Comissão padrão não pode ter validade definida.");
        // A disabled field cannot take the focus, so the box takes it when the month is locked.
        if (MesValidade->isEnabled()) MesValidade->setFocus();
        else chbComisPadrao->setFocus();
        return false;
    }
    return true;
}

bool TFCadComMeta::FValidaPadrao() {
    if ((modo_ != "I" && modo_ != "A") || !chbComisPadrao->isChecked()) return true;
    // A change leaves its own table out of the search. An inclusion has no number yet and passes
    // 0, which matches no table because numbering starts at 1.
    if (metas::ExisteOutra(con_, vendedor_, std::nullopt, modo_ == "A" ? numero_ : 0)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Já existe uma comissão padrão cadastrada.");
        chbComisPadrao->setFocus();
        return false;
    }
    return true;
}

// Moves the typed goal and percentage into linhas_ and shows them; storing waits for Ok. On
// refusal the focus goes to the field at fault and false is returned.
bool TFCadComMeta::AdicionaLinha() {
    const std::string codigo = plat::Trim(FromQString(edtMeta->text()));
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Meta não pode ficar em branco.");
        edtMeta->setFocus();
        return false;
    }
    // The range is tested on the value rounded to two places, and both 0 and 100 are accepted.
    const double c = ArredondaValor(2, Comissao->Value());
    if (c < 0 || c > 100) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          c < 0 ? "Comissão não pode ser menor que zero." : "Comissão não pode ser maior que 100%.");
        Comissao->setFocus();
        return false;
    }
    // Text that is not a number becomes -1 and so ends in the same "not registered" message as an
    // unknown code.
    const int cod = plat::StrToIntDef(codigo, -1);
    const auto meta = std::find_if(metas_.begin(), metas_.end(), [cod](auto& m) { return m.codigo == cod; });
    if (meta == metas_.end()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.");
        edtMeta->clear();
        edtMeta->setFocus();
        return false;
    }
    // One goal may appear once per table: AlteraTabela looks up, updates and deletes lines by
    // their goal.
    for (const auto& l : linhas_)
        if (l.codMeta == cod) {
            plat::ShowMessage(plat::MsgKind::Warning, "A meta " + codigo + " já foi informada para essa comissão.");
            edtMeta->setFocus();
            return false;
        }
    // The maximum value is copied from the goal because MostraLinhas sorts by it.
    linhas_.push_back({cod, Comissao->Value(), meta->valorMax});
    MostraLinhas();
    // The new line lives in linhas_ rather than in an input field, so the change is reported
    // explicitly.
    EdicaoMuda();
    edtMeta->clear();
    Comissao->SetValue(0);
    edtMeta->setFocus();
    return true;
}

// Takes the line out of memory, and only while including or changing. A stored line disappears
// when Ok runs AlteraTabela, which deletes the goals no longer listed.
void TFCadComMeta::RemoveLinha(int codMeta) {
    if ((modo_ != "I" && modo_ != "A") || linhas_.empty()) return;
    if (!plat::ConfirmDefaultNo("Confirma exclusão da meta?")) return;
    linhas_.erase(std::remove_if(linhas_.begin(), linhas_.end(), [codMeta](auto& l) { return l.codMeta == codMeta; }),
                  linhas_.end());
    MostraLinhas();
    EdicaoMuda();
}

void TFCadComMeta::PGravaDados() {
    const auto data = Data();
    const bool padrao = chbComisPadrao->isChecked();
    try {
        // Header and lines are stored in one transaction, and the commit is inside the try, so a
        // failed commit is rolled back and reported too.
        con_.StartTransaction(1);
        if (modo_ == "I") metas::InsereTabela(con_, vendedor_, padrao, data, linhas_);
        else metas::AlteraTabela(con_, vendedor_, numero_, padrao, data, linhas_);
        con_.Commit(1);
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Ocorreu um erro durante a gravação da comissão:\r\n") + e.what());
        // Passed on after the message, so that BtOkClick can decide by the kind of failure what
        // stays on screen.
        throw;
    }
    // Said only once the table is stored.
    if (modo_ == "I") plat::ShowMessage(plat::MsgKind::Information, "Cadastro realizado com sucesso.");
}

void TFCadComMeta::BtOkClick() {
    // The month and the mark are checked against each other first, because the next check may
    // untick the box or, in an exclusion, already delete the table.
    if (!FValidaPadraoValidade()) return;
    if (!FValidaValidade(true)) return;
    if (!FValidaPadrao()) return;
    if ((modo_ == "I" || modo_ == "A") && linhas_.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Comissão deve ter ao menos uma meta cadastrada.");
        return;
    }
    if (modo_ == "I" || modo_ == "A") {
        // The handler for a missing record comes first, since it keeps the alteration open,
        // whereas the general one lets a failed alteration go on to the code below.
        try {
            PGravaDados();
        } catch (const plat::db::RegistroAusente&) {
            // The table another station deleted: told, and the change stays on view with its lines.
            return;
        } catch (const std::exception&) {
            // A failed insertion keeps its mode and lines; a failed change only leaves its mode.
            if (modo_ == "I") return;
        }
    }
    // An alteration ends with its table still on view. A failed exclusion still has mode "E" and
    // keeps its data, while a completed one has already emptied the mode, so clearing again
    // changes nothing.
    if (modo_ == "A") modo_.clear();
    else if (modo_ != "E") PCamposLimpa();
    PHabilitaCampos();
    Status("");
}

void TFCadComMeta::PExclui() {
    try {
        con_.StartTransaction(1);
        // cabecalho_ has preference when set; numero_ covers a table picked in the search that has
        // no lines, for which cabecalho_ is not assigned.
        metas::ExcluiTabela(con_, vendedor_, cabecalho_ ? *cabecalho_ : numero_);
        con_.Commit(1);
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Ocorreu um erro durante a exclusão:\r\n") + e.what());
        // Leaves before the reset, so after a failure the mode and the table stay on view.
        return;
    }
    Status("");
    PCamposLimpa();
}

// Fills the search grid with all the salesperson's tables, the default one included.
void TFCadComMeta::PPesquisa() {
    plat::db::Query q(con_);
    q.SetSQL("Select CodigoComissao, CodVendedor, DataValidade, Padrao\n  From MetaVendedor\n"
             " Where CodVendedor = :CodVendedor\n Order By DataValidade");
    q.ParamByName("CodVendedor").AsString(vendedor_);
    // The helper was built on the model and the model on the row set, so they are released in that
    // order before the row set is loaded again, then rebuilt over the new rows.
    helperTabelas_.reset();
    modeloTabelas_.reset();
    tabelas_->LoadFromQuery(q);
    tabelas_->First();
    modeloTabelas_ = std::make_unique<plat::qt::RowSetModel>(*tabelas_);
    helperTabelas_ = std::make_unique<plat::qt::GridHelper>(*dbgMetaVend, *modeloTabelas_);
}

// Brings the picked table to the edit page, from where F3 or F4 act on it without another lookup.
// An invalid row, such as the -1 of a grid without a current cell, loads nothing and just returns
// to that page.
void TFCadComMeta::EscolheTabela(int linha) {
    if (!tabelas_->IsEmpty() && linha >= 0 && linha < tabelas_->RecordCount()) {
        // View rows count from 0 and records from 1: the first row is record 1.
        tabelas_->SetRecNo(linha + 1);
        const int numero = tabelas_->FieldByName("CODIGOCOMISSAO").AsInteger();
        CarregaLinhas(numero);
        carregado_ = true;
        if (!linhas_.empty()) {
            cabecalho_ = numero;
            const bool padrao = tabelas_->FieldByName("PADRAO").AsInteger() == 1;
            // The date is read for a dated table only; a default one shows an empty month.
            if (!padrao) {
                MesValidade->SetValue(plat::FormatDateTime("mm/yyyy", tabelas_->FieldByName("DATAVALIDADE").AsDateTime()));
            } else {
                MesValidade->Clear();
            }
            chbComisPadrao->setChecked(padrao);
        }
        numero_ = numero;
    }
    Paginas->setCurrentIndex(0);
    // Mode "P" keeps the operation buttons and Cancel enabled while the month and line fields stay
    // locked.
    modo_ = "P";
    PHabilitaCampos();
}

// The dialog is a local object, so it is gone before BtIncluiMetaClick reloads the goals.
void TFCadComMeta::AbreMetas() {
    TFCadMeta metas(this, con_);
    metas.PExecuta();
}

void TFCadComMeta::BtIncluiMetaClick() {
    ExecutaMetas()(*this);
    // The goals may have changed in that dialog, so the memory list and the lookup are both
    // rebuilt. Lines already added keep the maximum value they were given.
    metas_ = metas::ListaMetas(con_);
    std::stable_sort(metas_.begin(), metas_.end(), [](auto& a, auto& b) { return a.valorMax < b.valorMax; });
    std::vector<std::pair<std::string, std::string>> itens;
    for (const auto& m : metas_) itens.emplace_back(std::to_string(m.codigo), plat::FormatFloat("##0.00", m.valorMax));
    MostraMeta->Preenche(itens);
}

bool TFCadComMeta::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Returns true even when the button is disabled or hidden, so the function key is consumed and
    // does not reach the control.
    auto aperta = [](QPushButton* b) {
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    };
    // The checks of a field left by Enter or Tab (true: refused, the focus kept there).
    auto recusa = [this, obj] {
        // This check may also load the table or delete it, depending on the mode, so leaving the
        // month field does more than validate.
        if (obj == MesValidade && !FValidaValidade(false)) return true;
        // A blank goal passes here, so the clerk can walk through the field without adding a line;
        // AdicionaLinha is where a blank goal is refused.
        if (obj == edtMeta && !plat::Trim(FromQString(edtMeta->text())).empty()) {
            const int cod = plat::StrToIntDef(FromQString(edtMeta->text()), -1);
            if (std::none_of(metas_.begin(), metas_.end(), [cod](auto& m) { return m.codigo == cod; })) {
                plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.");
                edtMeta->clear();
                edtMeta->setFocus();
                return true;
            }
        }
        return false;
    };
    // Tab is taken over on the two checked fields so that the check runs before the focus moves; a
    // refusal consumes the key as well.
    if (plat::qt::TabAdiante(k) && (obj == MesValidade || obj == edtMeta)) {
        if (!recusa()) focusNextChild();
        return true;
    }
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (obj == dbgMetaVend) {
                EscolheTabela(dbgMetaVend->currentIndex().row());
                return true;
            }
            // Enter is consumed in the lines grid, so it neither edits a cell nor moves the focus.
            if (obj == dbgComissao) return true;
            if (recusa()) return true;
            // An empty goal after a line already added ends the lines: Enter goes on to Ok, which
            // "+" would otherwise refuse for the blank goal and send back here.
            if (obj == edtMeta && !linhas_.empty() && plat::Trim(FromQString(edtMeta->text())).empty() &&
                BtOk->isEnabled()) {
                BtOk->setFocus();
                return true;
            }
            if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
            else focusNextChild();
            return true;
        case Qt::Key_Delete:
            if (obj == dbgComissao && !grade_->IsEmpty()) {
                // The grid and the row set share one order, so the view row plus 1 is the record;
                // the line is then removed by its goal code, not by its position.
                grade_->SetRecNo(dbgComissao->currentIndex().row() + 1);
                RemoveLinha(grade_->FieldByName("CODMETA").AsInteger());
                return true;
            }
            break;
        case Qt::Key_Escape:
            // Esc goes back one step at a time: from the search page to the edit page, then out of
            // the mode with the fields cleared, and from the idle state out of the dialog.
            if (Paginas->currentIndex() == 1) Paginas->setCurrentIndex(0);
            else if (!modo_.empty()) PCamposLimpa();
            else reject();
            return true;
        case Qt::Key_F2: return aperta(BtInc);
        case Qt::Key_F3: return aperta(BtAlt);
        case Qt::Key_F4: return aperta(BtExc);
        case Qt::Key_F5: return aperta(BtCons);
        case Qt::Key_F8: return aperta(BtPesq);
        case Qt::Key_F9: return aperta(BtOk);
        // Swallowed in the percentage field, which takes no negative values; in other controls the
        // key goes through as usual.
        case Qt::Key_Minus: return obj == Comissao;
        default: break;
    }
    return QDialog::eventFilter(obj, event);
}
