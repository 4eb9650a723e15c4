/*
 * Runs the return-processing screen: its widgets collect a bank and either a file path or an
 * agency, account and period, and a TProcessaRetorno object does the work. The constructor builds
 * the widgets and gives the run its hooks, then FormCreate fills the fields from it. BtConvClick
 * validates, copies the input into run_, swaps run_ for a new execution and starts it. The event
 * filter keeps the last key in UltimaTecla, which decides whether leaving a field checks it. While
 * rodando_ is set, no second run starts and the window refuses to close.
 */
#include "backoffice/bank-collection/ui/fprocret.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/data/dataset.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "backoffice/customers/rotinascadastro.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/telaimp.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// Becomes null by itself when the window is deleted on closing, so AbreFProcRet can tell a living
// screen from a gone one.
QPointer<TFProcRet> gFProcRet;

template <class W>
W* Nomeado(W* w, const char* nome) {
    w->setObjectName(nome);
    return w;
}
} // namespace

int TFProcRet::UltimaTecla = 0;

std::function<std::string()>& TFProcRet::PerguntaImpressao() {
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

std::function<std::string(const std::string&)>& TFProcRet::EscolheArquivo() {
    static std::function<std::string(const std::string&)> f = [](const std::string& pasta) {
        return FromQString(QFileDialog::getOpenFileName(nullptr, QString(), ToQString(pasta)));
    };
    return f;
}

// Starts out empty until InstalaJanelasRetorno fills it; BtConfigClick tests it first, because
// calling an empty std::function throws.
std::function<QWidget*()>& TFProcRet::CriaConfigProcRet() {
    static std::function<QWidget*()> f;
    return f;
}
std::function<QWidget*()>& TFProcRet::CriaRelTarifasBan() {
    static std::function<QWidget*()> f;
    return f;
}

// The hooks are set before FormCreate calls Inicializa, so the run has them from its first step.
TFProcRet::TFProcRet(QWidget* parent, plat::db::Connection* conexao) : QWidget(parent) {
    setObjectName("FProcRet");
    setWindowTitle(ToQString(TProcessaRetorno::Caption));
    // Closing destroys the screen together with run_.
    setAttribute(Qt::WA_DeleteOnClose);
    run_ = std::make_unique<TProcessaRetorno>(conexao ? *conexao : DbMirvano().Conexao());

    auto* raiz = new QVBoxLayout(this);
    pnlCabecalho = Nomeado(new QWidget(this), "pnlCabecalho");
    auto* cab = new QHBoxLayout(pnlCabecalho);
    cab->addWidget(Nomeado(new QLabel(ToQString("Tipo de Operação"), pnlCabecalho), "lbTipoOp"));
    edtCodTipoOp = Nomeado(new QLineEdit(pnlCabecalho), "edtCodTipoOp");
    edtDescTipoOp = Nomeado(new QLineEdit(pnlCabecalho), "edtDescTipoOp");
    for (QLineEdit* e : {edtCodTipoOp, edtDescTipoOp}) {
        e->setEnabled(false);
        e->setReadOnly(true);
        cab->addWidget(e);
    }
    cab->addWidget(Nomeado(new QLabel("Banco", pnlCabecalho), "lbBanco"));
    CodBanco = Nomeado(new QLineEdit(pnlCabecalho), "CodBanco");
    CodBanco->setMaxLength(4);
    cab->addWidget(CodBanco);
    MostraBanco = Nomeado(new QComboBox(pnlCabecalho), "MostraBanco");
    cab->addWidget(MostraBanco, 1);
    raiz->addWidget(pnlCabecalho);

    // The stack has no tabs to click: PAjustaAbaFiltro picks the page from the bank code, and
    // FValidaProcessamento reads the run's mode back from the page shown.
    pgcFiltros = Nomeado(new QStackedWidget(this), "pgcFiltros");
    tsArquivos = Nomeado(new QWidget(pgcFiltros), "tsArquivos");
    auto* la = new QHBoxLayout(tsArquivos);
    la->addWidget(Nomeado(new QLabel("Arquivo", tsArquivos), "lbArquivo"));
    Arquivo = Nomeado(new QLineEdit("*.*", tsArquivos), "Arquivo");
    la->addWidget(Arquivo, 1);
    BtProcurar = Nomeado(new QPushButton("...", tsArquivos), "BtProcurar");
    BtProcurar->setToolTip("Procurar Arquivo de Retorno");
    // Beside the file's name, by click and key: Enter through the fields never opens the chooser.
    plat::qt::BotaoAoLado(BtProcurar, QKeySequence(Qt::ALT | Qt::Key_A));
    la->addWidget(BtProcurar);
    tsAPI = Nomeado(new QWidget(pgcFiltros), "tsAPI");
    auto* lp = new QHBoxLayout(tsAPI);
    lp->addWidget(Nomeado(new QLabel(ToQString("Agência"), tsAPI), "lbAgencia"));
    cmbAgencia = Nomeado(new QComboBox(tsAPI), "cmbAgencia");
    lp->addWidget(cmbAgencia);
    lp->addWidget(Nomeado(new QLabel("Conta", tsAPI), "lbConta"));
    cmbConta = Nomeado(new QComboBox(tsAPI), "cmbConta");
    lp->addWidget(cmbConta);
    lp->addWidget(Nomeado(new QLabel(ToQString("Período"), tsAPI), "lbPeriodo"));
    edtDataIni = Nomeado(new QLineEdit(tsAPI), "edtDataIni");
    edtDataFim = Nomeado(new QLineEdit(tsAPI), "edtDataFim");
    for (QLineEdit* e : {edtDataIni, edtDataFim}) {
        e->setInputMask("99/99/9999");
        plat::qt::CursorNaPrimeiraLivre(*e);
    }
    lp->addWidget(edtDataIni);
    lp->addWidget(Nomeado(new QLabel("a", tsAPI), "lbA"));
    lp->addWidget(edtDataFim);
    pgcFiltros->addWidget(tsArquivos);
    pgcFiltros->addWidget(tsAPI);
    raiz->addWidget(pgcFiltros);

    lbMsgContaCaixa = Nomeado(
        new QLabel(ToQString("Aviso: Documentos sem conta caixa informada não irão gerar o caixa."), this),
        "lbMsgContaCaixa");
    lbMsgContaCaixa->setVisible(false);
    raiz->addWidget(lbMsgContaCaixa);
    Barra = Nomeado(new QProgressBar(this), "Barra");
    Barra->setValue(0);
    raiz->addWidget(Barra);
    auto* botoes = new QHBoxLayout;
    BtConv = Nomeado(new QPushButton("&Processar Arquivo", this), "BtConv");
    BtConv->setToolTip("Processar Arquivo");
    BtSair = Nomeado(new QPushButton("&Sair", this), "BtSair");
    BtSair->setToolTip(ToQString("Saída"));
    BtConfig = Nomeado(new QPushButton(ToQString("&Configurações"), this), "BtConfig");
    BtConfig->setToolTip(ToQString("Configurações do processamento de retorno"));
    BtRelTarifas = Nomeado(new QPushButton("&Rel. Tarifas", this), "BtRelTarifas");
    for (QPushButton* b : {BtConv, BtConfig, BtRelTarifas, BtSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    connect(BtConv, &QPushButton::clicked, this, [this] { BtConvClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
    connect(BtConfig, &QPushButton::clicked, this, [this] { BtConfigClick(); });
    connect(BtRelTarifas, &QPushButton::clicked, this, [this] { BtRelTarifasClick(); });
    connect(BtProcurar, &QPushButton::clicked, this, [this] { BtProcurarClick(); });
    // textChanged also fires on setText and clear, so a bank picked in the list, a code padded by
    // CodBancoExit2 and a refused code all pass through CodBancoChange.
    connect(CodBanco, &QLineEdit::textChanged, this, [this] { CodBancoChange(); });
    // activated comes from the user's choice alone, not from setCurrentIndex, so CodBancoChange
    // can move the list without the list writing back into the code being typed.
    connect(MostraBanco, qOverload<int>(&QComboBox::activated), this, [this](int) {
        CodBanco->setText(MostraBanco->currentData().toString());
    });
    connect(cmbAgencia, &QComboBox::currentTextChanged, this, [this](const QString&) { cmbAgenciaChange(); });
    plat::qt::FiltraControlesDaTela(this, this);

    TProcessaRetorno& r = *run_;
    r.Tela.LimpaCodBanco = [this] {
        CodBanco->clear();
        CodBanco->setFocus();
    };
    r.Tela.FocaCodBanco = [this] { CodBanco->setFocus(); };
    r.Tela.HabilitaBotoes = [this](bool f) { PHabilitaBotoes(f); };
    r.Tela.HabilitaBtConv = [this] { BtConv->setEnabled(true); };
    r.Tela.IniciaBarra = [this](int maximo) {
        Barra->setRange(0, maximo);
        Barra->setValue(0);
    };
    r.Tela.AvancaBarra = [this] { Barra->setValue(Barra->value() + 1); };
    r.Tela.ZeraBarra = [this] { Barra->setValue(0); };
    r.Tela.ProcessaMensagens = [] { QApplication::processEvents(); };
    r.ImprimeRelatorio = [this] { PImprimeRelatorioFinal(); };
    FormCreate();
}

TFProcRet::~TFProcRet() = default;

// Inicializa must come first: the operation's fields, the bank list and ProcessamentoBloqueado are
// read from the run afterwards. A blocked run leaves Arquivo at its initial "*.*".
void TFProcRet::FormCreate() {
    TProcessaRetorno& r = *run_;
    r.Inicializa();
    edtCodTipoOp->setText(ToQString(r.CodTipoOp));
    edtDescTipoOp->setText(ToQString(r.DescTipoOp));
    // The operation's code and whole description, read from their start: the fields are only
    // read, and filled after the window took its size.
    for (QLineEdit* e : {edtCodTipoOp, edtDescTipoOp}) {
        e->setCursorPosition(0);
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(e->text().trimmed()) + 12);
    }
    MostraBanco->clear();
    // The name is shown and the code travels as the item's data, so findData goes from code to
    // bank and currentData from bank to code.
    for (const auto& b : r.QBancos) MostraBanco->addItem(ToQString(b.NomeBanco), ToQString(b.CodBanco));
    // Adding to an empty combo selects its first item; without this reset a bank would show while
    // CodBanco is still blank.
    MostraBanco->setCurrentIndex(-1);
    if (r.ProcessamentoBloqueado) return;
    PCarregaCaminhoArquivo();
}

void TFProcRet::showEvent(QShowEvent* ev) {
    QWidget::showEvent(ev);
    RegistraUsoRotina(TProcessaRetorno::Caption);
    FormActivate();
}

void TFProcRet::FormActivate() {
    CodBanco->setFocus();
    lbMsgContaCaixa->setVisible(run_->ParaRec.GeraCaixadeLiquidacoes == "S");
    // Comes before the access level is applied, since it enables BtConv outright; in the other
    // order a level of "0" would end with processing enabled.
    PHabilitaBotoes(true);
    const std::string nivel = NivelAcessoForm(this);
    BtConv->setEnabled(nivel == "2" || nivel == "3");
    // Whatever the level disabled, the way out stays.
    BtSair->setEnabled(true);
}

void TFProcRet::PHabilitaBotoes(bool flag) {
    rodando_ = !flag;
    BtSair->setEnabled(flag);
    BtRelTarifas->setEnabled(flag);
    BtConv->setEnabled(flag);
    // The configuration is for the top-level users only.
    BtConfig->setEnabled(flag && EhUsuarioTopo(plat::UpperCase(NomeUsuarioLogado)));
}

void TFProcRet::CodBancoChange() {
    const QString codigo = CodBanco->text();
    // findData gives -1 for a code not in the list, which blanks the combo instead of leaving the
    // previous bank there.
    MostraBanco->setCurrentIndex(MostraBanco->findData(codigo.trimmed()));
    PAjustaAbaFiltro();
}

// Runs at each change of the code, so the page follows the typing. Each pass for a web-service
// bank rebuilds the agencies and drops an agency and account chosen before.
void TFProcRet::PAjustaAbaFiltro() {
    const std::string codigo = plat::Trim(FromQString(CodBanco->text()));
    if (!codigo.empty() && run_->BancoPorServico(codigo)) {
        pgcFiltros->setCurrentWidget(tsAPI);
        BtConv->setText("&Processar");
        PCarregaAgencias();
    } else {
        pgcFiltros->setCurrentWidget(tsArquivos);
        BtConv->setText("&Processar Arquivo");
    }
}

void TFProcRet::PCarregaAgencias() {
    const std::string banco = plat::Trim(FromQString(CodBanco->text()));
    cmbAgencia->clear();
    // One item per collection-parameters row: an agency with two accounts is listed twice.
    for (const auto& a : run_->cdsAgenciaConta)
        if (a.CODBANCO == banco) cmbAgencia->addItem(ToQString(a.AGENCIA));
    if (cmbAgencia->count() == 1) {
        cmbAgencia->setCurrentIndex(0);
        // Called directly because setCurrentIndex sends no signal when the item is already
        // current. PCarregaContas clears its list first, so running twice adds no duplicates.
        PCarregaContas();
    } else {
        // More than one: the user chooses (the combo would otherwise show the first as chosen).
        cmbAgencia->setCurrentIndex(-1);
    }
}

// If two rows hold the same agency with accounts A and B, either of its two entries lists both
// accounts and selects neither; a single account is selected at once. With no agency chosen the
// list stays empty.
void TFProcRet::PCarregaContas() {
    const std::string banco = plat::Trim(FromQString(CodBanco->text()));
    const std::string agencia = plat::Trim(FromQString(cmbAgencia->currentText()));
    cmbConta->clear();
    if (agencia.empty()) return;
    for (const auto& a : run_->cdsAgenciaConta)
        if (a.CODBANCO == banco && a.AGENCIA == agencia) cmbConta->addItem(ToQString(a.CONTA));
    cmbConta->setCurrentIndex(cmbConta->count() == 1 ? 0 : -1);
}

namespace {
// A masked date edit as the shared date check reads, rewrites and focuses it.
class CampoDataRetorno : public ICampoEditavel {
public:
    explicit CampoDataRetorno(QLineEdit& e) : e_(e) {}
    // displayText keeps the mask's blanks as spaces, where text() drops them: a date lacking its
    // month keeps two spaces between the slashes, so day, month and year stay in position.
    std::string GetText() const override { return FromQString(e_.displayText()); }
    void SetText(const std::string& t) override { e_.setText(ToQString(t)); }
    bool CanFocus() const override { return e_.isEnabled() && e_.isVisible(); }
    void SetFocus() override { e_.setFocus(); }

private:
    QLineEdit& e_;
};

// An untouched mask reads as two slashes among spaces, which comes down to nothing here; one typed
// digit makes this false.
bool MascaraVazia(QLineEdit& e) { return plat::Trim(plat::ReplaceAll(FromQString(e.displayText()), "/", "")).empty(); }

// The result is false in every case, so a check can warn, send the focus back and fail in a single
// return statement.
bool Recusa(QWidget* campo, const std::string& mensagem) {
    plat::ShowMessage(plat::MsgKind::Warning, mensagem);
    if (campo->isEnabled() && campo->isVisible()) campo->setFocus();
    return false;
}
} // namespace

bool TFProcRet::FValidaAgencia() {
    const std::string banco = plat::Trim(FromQString(CodBanco->text()));
    const std::string agencia = plat::Trim(FromQString(cmbAgencia->currentText()));
    if (agencia.empty()) return Recusa(cmbAgencia, "A agência não pode ficar em branco.");
    for (const auto& a : run_->cdsAgenciaConta)
        if (a.CODBANCO == banco && a.AGENCIA == agencia) return true;
    return Recusa(cmbAgencia, "Agência inválida.");
}

// Bank, agency and account must meet on one row: an account of the same bank but of another agency
// does not pass.
bool TFProcRet::FValidaConta() {
    const std::string banco = plat::Trim(FromQString(CodBanco->text()));
    const std::string agencia = plat::Trim(FromQString(cmbAgencia->currentText()));
    const std::string conta = plat::Trim(FromQString(cmbConta->currentText()));
    if (conta.empty()) return Recusa(cmbConta, "A conta não pode ficar em branco.");
    for (const auto& a : run_->cdsAgenciaConta)
        if (a.CODBANCO == banco && a.AGENCIA == agencia && a.CONTA == conta) return true;
    return Recusa(cmbConta, "Conta inválida.");
}

bool TFProcRet::FValidaDataIni() {
    if (!edtDataIni->isEnabled()) return true;
    if (MascaraVazia(*edtDataIni)) {
        edtDataIni->setText(ToQString(plat::FormatDateTime("dd/mm/yyyy", plat::Date())));
        return true;
    }
    CampoDataRetorno campo(*edtDataIni);
    return ValidaData(campo, "Data de inicial ", false);
}

// Checks the start date first, so a blank start has already become today by the time the two dates
// are compared.
bool TFProcRet::FValidaDataFim() {
    if (!edtDataFim->isEnabled()) return true;
    if (!FValidaDataIni()) return false;
    if (MascaraVazia(*edtDataFim)) {
        edtDataFim->setText(ToQString(plat::FormatDateTime("dd/mm/yyyy", plat::Date())));
        return true;
    }
    CampoDataRetorno campo(*edtDataFim);
    if (!ValidaData(campo, "Data de final ", false)) return false;
    const TDateTime inicio = DataRetorno(FromQString(edtDataIni->displayText()));
    const TDateTime fim = DataRetorno(FromQString(edtDataFim->displayText()));
    // Equal dates pass: from day 10 to day 10 is accepted, from day 10 to day 9 is not. Below, an
    // end date without a time counts as midnight, so today is not later than Now and tomorrow is.
    if (fim.value < inicio.value) return Recusa(edtDataFim, "A data final não poder ser menor que a data inicial.");
    if (fim.value > plat::Now().value) return Recusa(edtDataFim, "A data final não poder ser maior que a data atual.");
    return true;
}

// Leaving by mouse checks nothing, as UltimaTecla is back to 0 once the key is released. Neither
// does going backwards: the Up arrow leaves Key_Up there, and Qt reports Shift+Tab as Key_Backtab.
void TFProcRet::CodBancoExit() {
    // Tab checks a typed bank as Enter does; the list an empty code opens is Enter's.
    if (UltimaTecla == Qt::Key_Return || UltimaTecla == Qt::Key_Enter ||
        (UltimaTecla == Qt::Key_Tab && !CodBanco->text().trimmed().isEmpty()))
        CodBancoExit2();
}

// A blank code gets no message here: the list opens and false comes back. A disabled field skips
// the lookup but must still hold a code.
bool TFProcRet::CodBancoExit2() {
    auto recusa = [&](const std::string& msg) {
        plat::ShowMessage(plat::MsgKind::Warning, msg);
        CodBanco->clear();
        CodBanco->setFocus();
        return false;
    };
    if (CodBanco->isEnabled()) {
        const std::string codigo = plat::Trim(FromQString(CodBanco->text()));
        if (codigo.empty()) {
            MostraBanco->setFocus();
            MostraBanco->showPopup();
            return false;
        }
        const std::string zerado = StrZero(codigo, 4);
        // The code is padded to four digits before the lookup, so a typed 1 is searched as 0001.
        // Writing it back fires CodBancoChange, which selects the bank and page by the full code.
        if (zerado != FromQString(CodBanco->text())) CodBanco->setText(ToQString(zerado));
        if (!run_->LocalizaBanco(zerado)) return recusa("Código do banco inválido.");
    }
    if (plat::Trim(FromQString(CodBanco->text())).empty()) return recusa("O código do banco não pode ficar em branco.");
    return true;
}

// The first failure ends the checks with false. What was copied into the run by then stays there
// and is overwritten at the next try.
bool TFProcRet::FValidaProcessamento() {
    if (plat::Trim(FromQString(CodBanco->text())).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código do banco não pode ficar em branco.");
        CodBanco->setFocus();
        return false;
    }
    if (!CodBancoExit2()) return false;
    TProcessaRetorno& r = *run_;
    // Read after CodBancoExit2, which may have rewritten the field with its leading zeros.
    r.CodBanco = FromQString(CodBanco->text());
    r.AbaAPI = pgcFiltros->currentWidget() == tsAPI;
    r.Arquivo = FromQString(Arquivo->text());
    if (!r.AbaAPI) {
        if (plat::Trim(r.Arquivo).empty()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Caminho do arquivo inválido.");
            Arquivo->setFocus();
            return false;
        }
    } else {
        // The first refusal stops the chain, so one message shows. The dates are copied only
        // afterwards, because the checks may fill blank ones with today.
        if (!FValidaAgencia() || !FValidaConta() || !FValidaDataIni() || !FValidaDataFim()) return false;
        r.AgenciaAPI = plat::Trim(FromQString(cmbAgencia->currentText()));
        r.ContaAPI = plat::Trim(FromQString(cmbConta->currentText()));
        r.DataIniAPI = FromQString(edtDataIni->displayText());
        r.DataFimAPI = FromQString(edtDataFim->displayText());
        r.NomeBancoAPI = FromQString(MostraBanco->currentText());
    }
    if (!r.AbreParamRem()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Não é possível fazer o processamento deste arquivo .\rOs parâmetros de cobrança para este "
                          "banco não foram encontrados.\rFavor entrar em contato com a Jix Informática.");
        return false;
    }
    return true;
}

void TFProcRet::BtConvClick() {
    // The run under way is the one the screen holds: no second one starts in its messages.
    if (rodando_ || !FValidaProcessamento()) return;
    // Each "Processar" runs as on a screen just opened: a run of its own, which the report and the
    // screen read until the next one.
    run_ = run_->NovaExecucao();
    // The new object must be in run_ before this call: PImprimeRelatorioFinal, which is the run's
    // report hook, reads *run_.
    run_->Executa();
}

// An empty result returns before the prompt, and a refused printer setup ends the report before a
// line is printed.
void TFProcRet::PImprimeRelatorioFinal() {
    TProcessaRetorno& r = *run_;
    if (r.TabelasVazias()) return;
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C") {
        show();
        return;
    }
    TPrintFast PFRelatorio;
    PFRelatorio.PrinterName = pfEpson24pinos;
    PFRelatorio.PrinterPort = "LPT1";
    PFRelatorio.QtLines = 60;
    PFRelatorio.SetPreview(escolha == "V");
    PFRelatorio.OnBeforeNewPage = [&r](TPrintFast&, int&) { r.NovaPagina = true; };
    r.PreparaRelatorio(PFRelatorio);
    if (TMenuPrin* m = TMenuPrin::Instancia()) {
        if (!ConfiguraImpressora(PFRelatorio, objectName().toStdString(), m->RelatorP(), m->RlPadrao(), "", 0)) return;
    } else {
        plat::db::TSimpleDataSet relatorP(r.Conexao()), rlPadrao(r.Conexao());
        if (!ConfiguraImpressora(PFRelatorio, objectName().toStdString(), relatorP, rlPadrao, "", 0)) return;
    }
    TSaidaPrintFast saida(PFRelatorio);
    r.PImprimeAvisos(saida);
    // While this is true, Escape does not close the screen. The inner block restores the cursor as
    // soon as the sections are done.
    r.ImprimindoRelatorio = true;
    {
        plat::ScopedWaitCursor espera;
        r.PImprimeSecoes(saida);
    }
    r.ImprimindoRelatorio = false;
}

// The path is stored before closing, which destroys the screen. Escape goes straight to Fecha and
// does not store it.
void TFProcRet::BtSairClick() {
    PSalvaCaminhoArquivo();
    Fecha();
}

// Inside the main window the screen sits in a frame of its own: the frame closes (and asks the
// screen), or an empty frame would stay behind.
void TFProcRet::Fecha() {
    if (auto* quadro = qobject_cast<QMdiSubWindow*>(parentWidget())) quadro->close();
    else close();
}

// The window is built at the first click and kept for the next ones; if it was destroyed
// meanwhile, the QPointer is null and a new one is built.
void TFProcRet::BtConfigClick() {
    static QPointer<QWidget> tela;
    if (!tela && CriaConfigProcRet()) tela = CriaConfigProcRet()();
    if (tela) tela->show();
}

void TFProcRet::BtRelTarifasClick() {
    plat::ScopedWaitCursor espera;
    static QPointer<QWidget> tela;
    if (!tela && CriaRelTarifasBan()) tela = CriaRelTarifasBan()();
    if (tela) tela->show();
}

// A cancelled choice leaves the field as it was. A choice does not move pastaInicial_, so the
// dialog is given the loaded path each time.
void TFProcRet::BtProcurarClick() {
    const std::string escolhido = EscolheArquivo()(pastaInicial_);
    if (!escolhido.empty()) Arquivo->setText(ToQString(escolhido));
}

void TFProcRet::PCarregaCaminhoArquivo() {
    run_->PLeCaminhoRetorno();
    Arquivo->setText(ToQString(run_->Arquivo));
    pastaInicial_ = run_->Arquivo;
}

void TFProcRet::PSalvaCaminhoArquivo() {
    run_->Arquivo = FromQString(Arquivo->text());
    run_->PGravaCaminhoRetorno();
}

// Returning false lets the event go on to the control; true swallows it. The exit checks rely on
// the focus being lost between key press and key release.
bool TFProcRet::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyRelease) {
        // Forgetting the key on release keeps a later mouse click from passing for an exit by
        // Enter.
        UltimaTecla = 0;
        return false;
    }
    if (ev->type() == QEvent::FocusOut && obj == CodBanco) {
        CodBancoExit();
        return false;
    }
    // The query tab's fields are checked when left with Enter or Tab; the key is spent first, so
    // the focus a refusal sends back checks nothing on its way.
    if (ev->type() == QEvent::FocusOut &&
        (UltimaTecla == Qt::Key_Return || UltimaTecla == Qt::Key_Enter || UltimaTecla == Qt::Key_Tab) &&
        (obj == cmbAgencia || obj == cmbConta || obj == edtDataIni || obj == edtDataFim)) {
        UltimaTecla = 0;
        if (obj == cmbAgencia) FValidaAgencia();
        else if (obj == cmbConta) FValidaConta();
        else if (obj == edtDataIni) FValidaDataIni();
        else if (obj == edtDataFim) FValidaDataFim();
    }
    if (ev->type() != QEvent::KeyPress) return QWidget::eventFilter(obj, ev);
    auto* k = static_cast<QKeyEvent*>(ev);
    // Stored before the switch, since focusNextChild raises FocusOut at once and the checks there
    // read this key.
    UltimaTecla = k->key();
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QPushButton*>(obj)) return false;
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        // The key is swallowed even when nothing closes. During a run outside the report sections
        // Fecha is still called, and closeEvent does the refusing.
        if (!run_->ImprimindoRelatorio) Fecha();
        return true;
    case Qt::Key_Up: {
        auto* combo = qobject_cast<QComboBox*>(obj);
        if (combo && combo->view() && combo->view()->isVisible()) return false;
        focusPreviousChild();
        UltimaTecla = Qt::Key_Clear;
        return true;
    }
    default: return false;
    }
}

// The run lets events through while it works, so a close could arrive in the middle of Executa and
// delete the screen with its run_.
void TFProcRet::closeEvent(QCloseEvent* ev) {
    if (rodando_) {
        ev->ignore();
        return;
    }
    ev->accept();
}

// A second request raises the living screen, keeping what was typed in it. Without a main window
// the new one opens on its own.
QWidget* AbreFProcRet() {
    if (gFProcRet) {
        TrazParaFrente(gFProcRet);
        return gFProcRet;
    }
    auto* tela = new TFProcRet;
    gFProcRet = tela;
    if (TMenuPrin* m = TMenuPrin::Instancia())
        m->MostraFilha(tela);
    else
        tela->show();
    return tela;
}

void InstalaProcRet(TMenuPrin* menu) {
    menu->AdicionaEntrada("Processa Arquivo de Retorno", "mnProcessaRetorno", [] { AbreFProcRet(); });
}
