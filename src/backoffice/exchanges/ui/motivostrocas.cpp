/*
 * Keeps the register of exchange reasons on one dialog whose state is a mode letter, a loaded flag
 * and the reason in hand. A mode button opens the fields that mode needs; a code typed, or a row
 * picked in the grid, loads a reason, and a successful save, a deletion or a print then ends in
 * Reinicia, which brings the screen back to rest. The search grid and the printed list fill the
 * same row set, so each empties it first. Writes run inside a transaction that is confirmed or
 * cancelled before the clerk is told the outcome.
 */
#include "backoffice/exchanges/ui/motivostrocas.h"

#include "platform/messages/falhas.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/inicio.h"
#include "core/messageutil.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"
#include "records/sessao.h"
#include "platform/text/text.h"
#include "backoffice/exchanges/motivos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// Both tables are read with the button's tag less one, so they must keep the order in which the
// constructor wires the buttons: tag 2 gives 'A' here and "Alteração" below.
const char* const kModos = "IAECLP";
const char* const kDicas[] = {"Inclusão", "Alteração", "Exclusão", "Consulta", "Imprimir", "Pesquisa"};
} // namespace

std::function<void(const plat::report::DisplayList&)>& TFrmMotivosTrocas::MostraRelatorio() {
    // One function object lives for the whole run and is handed out by reference, so a replacement
    // assigned by a caller stays in force for later prints.
    static std::function<void(const plat::report::DisplayList&)> f = [](const plat::report::DisplayList& lista) {
        plat::report::ShowPreview(lista, "Motivos de trocas");
    };
    return f;
}

// Builds the widgets, then the row set, the model and the grid helper in that order, since each is
// made from the one before. Reinicia comes after them because it touches nearly every widget and
// needs them all to exist.
TFrmMotivosTrocas::TFrmMotivosTrocas(plat::db::Connection& conexao, const std::string& nivel, QWidget* parent)
    : QDialog(parent), conexao_(conexao), nivel_(nivel) {
    setObjectName("FrmMotivosTrocas");
    setWindowTitle(ToQString("Motivos de trocas"));
    auto* l = new QVBoxLayout(this);
    auto* campos = new QGridLayout();
    campos->addWidget(new QLabel(ToQString("Código"), this), 0, 0);
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName("edtCodigo");
    // Nine digits at most keep a numeric code inside a 32-bit int: 999999999 is below 2147483647.
    edtCodigo->setMaxLength(9);
    edtCodigo->setValidator(nullptr);
    campos->addWidget(edtCodigo, 0, 1);
    campos->addWidget(new QLabel(ToQString("Descrição"), this), 1, 0);
    edtDescricao = new QLineEdit(this);
    edtDescricao->setObjectName("edtDescricao");
    edtDescricao->setMaxLength(30);
    campos->addWidget(edtDescricao, 1, 1);
    l->addLayout(campos);
    auto* botoes = new QHBoxLayout();
    // Takes the member pointer by reference so that it is assigned here. Auto-default is switched
    // off because a QDialog otherwise lets Enter press such a button, while on this screen Enter
    // walks through the fields.
    auto botao = [&](QPushButton*& b, const char* nome, const char* texto) {
        b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        botoes->addWidget(b);
    };
    botao(btnIncluir, "btnIncluir", "&Inclusão");
    botao(btnAlterar, "btnAlterar", "&Alteração");
    botao(btnExcluir, "btnExcluir", "&Exclusão");
    botao(btnConsultar, "btnConsultar", "&Consulta");
    botao(btnListar, "btnListar", "&Lista");
    botao(btnPesquisar, "btnPesquisar", "&Pesquisa");
    botao(btnOk, "btnOk", "&Ok");
    botao(btnCancelar, "btnCancelar", "&Cancelar");
    botao(btnVoltar, "btnVoltar", "&Voltar");
    botao(btnSair, "btnSair", "&Sair");
    l->addLayout(botoes);
    grdMotivos = new QTableView(this);
    grdMotivos->setObjectName("grdMotivos");
    grdMotivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(grdMotivos);
    barraStatus = new QStatusBar(this);
    barraStatus->setObjectName("barraStatus");
    l->addWidget(barraStatus);

    cdsMotivos.AddField("Codigo", plat::FieldType::Integer);
    cdsMotivos.AddField("Descricao", plat::FieldType::String, 30);
    modelo_ = std::make_unique<plat::qt::RowSetModel>(cdsMotivos);
    grdMotivos->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*grdMotivos, *modelo_, true);

    QPushButton* modos[] = {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar};
    // The index is captured by value and raised by one because BotaoModoClick counts its tags from
    // 1: btnExcluir, at index 2, sends 3.
    for (int i = 0; i < 6; ++i) connect(modos[i], &QPushButton::clicked, this, [this, i] { BotaoModoClick(i + 1); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdMotivos, &QTableView::doubleClicked, this, [this] { grdMotivosEscolhe(); });
    // The lookup of a typed code hangs on this filter: edtCodigo has no signal of its own
    // connected, so without it leaving the field would load nothing.
    edtCodigo->installEventFilter(this);
    grdMotivos->installEventFilter(this);
    edtDescricao->installEventFilter(this);
    Reinicia();
    VigiaEdicao(*this);
}

// Drops the helper before the model it was built on, while the grid still exists: the grid is a
// child widget, freed only later by the base class. The body sits here because the header only
// forward-declares both types, and unique_ptr needs them complete to delete them.
TFrmMotivosTrocas::~TFrmMotivosTrocas() {
    grade_.reset();
    modelo_.reset();
}

// Level "1" may only look, list and search; level "2" may also include and alter; deletion opens
// for "3" alone. The same tests are repeated wherever a loaded reason opens its buttons, so a
// change of rule has to reach those places too.
void TFrmMotivosTrocas::habilitaPorNivel() {
    btnPesquisar->setEnabled(true);
    btnConsultar->setEnabled(true);
    btnListar->setEnabled(true);
    btnIncluir->setEnabled(nivel_ != "1");
    btnAlterar->setEnabled(nivel_ != "1");
    btnExcluir->setEnabled(nivel_ == "3");
}

// Mode "A" counts as an edition only once a reason is loaded; before that the clerk has typed no
// more than a code, and there is nothing to lose.
std::string TFrmMotivosTrocas::EdicaoAberta() const {
    if (modo_ == "I") return "Inclusão";
    if (modo_ == "A" && carregado_) return "Alteração";
    return "";
}

// Brings the screen to rest from whatever state it was in: no mode, no loaded reason, both fields
// empty and closed, the grid hidden. Cancel, Back and the end of each finished operation come
// through here.
void TFrmMotivosTrocas::Reinicia() {
    modo_.clear();
    EdicaoRecomeca();
    edtCodigo->clear();
    edtDescricao->clear();
    edtCodigo->setEnabled(false);
    edtDescricao->setEnabled(false);
    carregado_ = false;
    atual_ = TTroca_motivos();
    grdMotivos->setVisible(false);
    barraStatus->clearMessage();
    habilitaPorNivel();
    btnOk->setEnabled(false);
    btnCancelar->setEnabled(false);
    btnSair->setEnabled(true);
    btnVoltar->setEnabled(true);
}

// Enters a mode: everything is closed first and then only what the mode needs is opened. When a
// reason is already loaded, alteration and deletion act on it at once; otherwise the code field
// opens and edtCodigoExit carries on from there.
void TFrmMotivosTrocas::BotaoModoClick(int tag) {
    // A tag outside 1 to 6 would index past the two tables.
    if (tag < 1 || tag > 6) return;
    modo_ = std::string(1, kModos[tag - 1]);
    EdicaoRecomeca();
    barraStatus->showMessage(ToQString(kDicas[tag - 1]));
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar, btnOk, btnCancelar})
        b->setEnabled(false);
    // Printing is a one-shot mode: the screen returns to rest whether or not there was something
    // to print.
    if (modo_ == "L") {
        imprime();
        Reinicia();
        return;
    }
    if (modo_ == "I") {
        btnOk->setEnabled(true);
        btnCancelar->setEnabled(true);
        // The code stays closed in an inclusion because the clerk does not choose it: btnOkClick
        // sends 0 and reads the number back after the insert.
        edtCodigo->setEnabled(false);
        edtDescricao->setEnabled(true);
        edtDescricao->setFocus();
        return;
    }
    if (modo_ == "P") {
        listaGrade();
        return;
    }
    btnCancelar->setEnabled(true);
    if (!carregado_) {
        edtCodigo->setEnabled(true);
        edtCodigo->setFocus();
    } else if (modo_ == "C") {
        btnListar->setEnabled(true);
        btnAlterar->setEnabled(nivel_ != "1");
        btnExcluir->setEnabled(nivel_ == "3");
    } else if (modo_ == "E") {
        // Reinicia follows whatever the answer or outcome was, so a refused deletion also leaves
        // the mode.
        excluiMotivo();
        Reinicia();
    } else if (modo_ == "A") {
        edtDescricao->setEnabled(true);
        btnOk->setEnabled(true);
        edtCodigo->setEnabled(false);
        edtDescricao->setFocus();
    }
}

// Shows atual_, which the caller must have filled. Setting carregado_ is what lets a later mode
// button act on this reason without asking for its code.
void TFrmMotivosTrocas::mostraRegistro() {
    edtCodigo->setEnabled(false);
    edtDescricao->setEnabled(false);
    edtCodigo->setText(QString::number(atual_.Idmotivo));
    edtDescricao->setText(ToQString(atual_.Motivo));
    carregado_ = true;
    // The reason read is no change of the clerk's.
    EdicaoRecomeca();
}

// Looks the typed code up and, when found, carries on with the mode that asked for it:
// consultation opens the buttons allowed, alteration opens the description, deletion asks and then
// resets.
void TFrmMotivosTrocas::edtCodigoExit() {
    // A closed field has no code to check: either its reason is already on show or the mode asked
    // for none.
    if (!edtCodigo->isEnabled()) return;
    const std::string codigo = plat::Trim(FromQString(edtCodigo->text()));
    // An empty code turns into the search, tag 6. That replaces the mode in course, so a clerk who
    // was altering picks the reason in the list and then presses the alteration button again.
    if (codigo.empty()) {
        BotaoModoClick(6);
        return;
    }
    bool numero = false;
    // Text that is not a whole number leaves `numero` false, skips the database and gets the same
    // warning as an unknown code.
    const int id = QString::fromStdString(codigo).toInt(&numero);
    auto motivo = numero ? TTroca_motivosDao(conexao_).buscar(id) : nullptr;
    if (!motivo) {
        TMessageUtil::alerta("Motivo de troca não cadastrado.");
        edtCodigo->clear();
        edtCodigo->setFocus();
        return;
    }
    atual_ = *motivo;
    mostraRegistro();
    if (modo_ == "C") {
        btnListar->setEnabled(true);
        btnAlterar->setEnabled(nivel_ != "1");
        btnExcluir->setEnabled(nivel_ == "3");
    } else if (modo_ == "A") {
        for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar})
            b->setEnabled(false);
        edtDescricao->setEnabled(true);
        btnOk->setEnabled(true);
        edtDescricao->setFocus();
    } else if (modo_ == "E") {
        excluiMotivo();
        Reinicia();
    }
}

// Fills the grid with the registered reasons, in code order, and hands the keyboard to it. With
// none registered it warns and returns to rest.
void TFrmMotivosTrocas::listaGrade() {
    auto lista = TTroca_motivosDao(conexao_).listar();
    if (!lista) {
        TMessageUtil::alerta("Nenhum motivo cadastrado.");
        Reinicia();
        return;
    }
    cdsMotivos.EmptyDataSet();
    for (const auto& m : *lista) {
        cdsMotivos.Append();
        cdsMotivos.FieldByName("Codigo").AsInteger(m->Idmotivo);
        cdsMotivos.FieldByName("Descricao").AsString(m->Motivo);
        cdsMotivos.Post();
    }
    cdsMotivos.SetIndexFieldNames("Codigo");
    cdsMotivos.First();
    // The search ends as a consultation, so the reason picked is shown read-only and the next
    // button decides what is done with it.
    modo_ = "C";
    barraStatus->showMessage(ToQString("Consulta"));
    grdMotivos->setVisible(true);
    grdMotivos->setFocus();
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar, btnOk, btnCancelar})
        b->setEnabled(false);
}

// Takes the current row as the reason in hand. Only the code and the description are copied, since
// the row set holds nothing else, and the buttons are then opened by level so that the pick can be
// altered or deleted directly.
void TFrmMotivosTrocas::grdMotivosEscolhe() {
    if (cdsMotivos.IsEmpty()) return;
    atual_.Idmotivo = cdsMotivos.FieldByName("Codigo").AsInteger();
    atual_.Motivo = cdsMotivos.FieldByName("Descricao").AsString();
    grdMotivos->setVisible(false);
    mostraRegistro();
    habilitaPorNivel();
    btnOk->setEnabled(true);
    btnCancelar->setEnabled(true);
}

// Validates, then inserts or alters according to the mode. The checks run before the transaction
// opens, and a return on any refusal or failure leaves the fields as typed.
void TFrmMotivosTrocas::btnOkClick() {
    const std::string descricao = plat::Trim(FromQString(edtDescricao->text()));
    if (descricao.empty()) {
        TMessageUtil::alerta("Descricao não pode ficar em branco.");
        edtDescricao->setFocus();
        return;
    }
    TTroca_motivosDao dao(conexao_);
    // The lookup goes by the trimmed description, the same text that is stored, so spaces around
    // it do not make a second reason.
    if (dao.buscarIdPorMotivo(descricao) > 0) {
        TMessageUtil::alerta("Já existe um motivo de troca com essa descrição. Favor alterar.");
        edtDescricao->setFocus();
        return;
    }
    const bool inclusao = modo_ == "I";
    TTroca_motivos motivo;
    motivo.Idmotivo = inclusao ? 0 : QString::fromStdString(FromQString(edtCodigo->text())).toInt();
    motivo.Motivo = descricao;
    // From here each way out confirms or cancels exactly once, and does so before a message is
    // shown, so that no transaction stays open while the clerk reads.
    TConexao::get().iniciaTransacao(1, &conexao_);
    try {
        const bool ok = inclusao ? dao.inserir(motivo) : dao.alterar(motivo);
        if (!ok) {
            // No row written: the reason is gone (another station deleted it). Told, and the typing
            // stays in the alteration.
            TConexao::get().cancelaTransacao(1, &conexao_);
            TMessageUtil::alerta(plat::db::TextoRegistroAusente(false, "TROCA_MOTIVOS",
                                                                "IDMOTIVO = " + std::to_string(motivo.Idmotivo)));
            return;
        }
        TConexao::get().confirmaTransacao(1, &conexao_);
    } catch (const std::exception& e) {
        // The clerk reads why in Portuguese (a repeated key named as such), and what was typed stays
        // on the screen to be mended.
        TConexao::get().cancelaTransacao(1, &conexao_);
        TMessageUtil::erro(plat::TextoDaFalha(e));
        return;
    }
    // The new number must go to the field before Reinicia, which clears it a moment later.
    if (inclusao) edtCodigo->setText(QString::number(motivo.Idmotivo));
    TMessageUtil::informacao(std::string("Motivo ") + (inclusao ? "incluído" : "alterado") + " com sucesso.");
    Reinicia();
}

// Deletes the reason in atual_ after a question whose default answer is No. It leaves the screen's
// state alone; both callers run Reinicia afterwards.
void TFrmMotivosTrocas::excluiMotivo() {
    if (!TMessageUtil::confirmacaoPadraoNao("Confirma exclusão desse motivo de troca?")) return;
    TConexao::get().iniciaTransacao(1, &conexao_);
    try {
        if (TTroca_motivosDao(conexao_).excluir(atual_.Idmotivo)) {
            TConexao::get().confirmaTransacao(1, &conexao_);
            TMessageUtil::informacao("Motivo de troca excluído com sucesso.");
        } else {
            // Nothing deleted: another station deleted the reason first.
            TConexao::get().cancelaTransacao(1, &conexao_);
            TMessageUtil::alerta(plat::db::TextoRegistroAusente(true, "TROCA_MOTIVOS",
                                                                "IDMOTIVO = " + std::to_string(atual_.Idmotivo)));
        }
    } catch (const std::exception& e) {
        TConexao::get().cancelaTransacao(1, &conexao_);
        TMessageUtil::erro("Houve um problema ao excluir a movimentação de troca.\r" + plat::TextoDaFalha(e));
    }
}

// Reloads cdsMotivos and lays it out in two bands: a page header with the run's data and the
// column titles, and one detail line for each reason. It returns false, with `lista` untouched,
// when there is no list to print.
bool TFrmMotivosTrocas::MontaRelatorio(plat::report::DisplayList& lista) {
    auto motivos = TTroca_motivosDao(conexao_).listar();
    if (!motivos) return false;
    cdsMotivos.EmptyDataSet();
    for (const auto& m : *motivos) {
        cdsMotivos.Append();
        cdsMotivos.FieldByName("Codigo").AsInteger(m->Idmotivo);
        cdsMotivos.FieldByName("Descricao").AsString(m->Motivo);
        cdsMotivos.Post();
    }
    cdsMotivos.SetIndexFieldNames("Codigo");
    using namespace plat::report;
    Report r;
    r.title = "RELATÓRIO DE MOTIVOS DE TROCA";
    // The report only points at the row set, so the rows must stay as they are until RenderReport
    // below has run.
    r.data = &cdsMotivos;
    r.variables["DataHora"] = plat::Variant(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now()));
    r.variables["Versao"] = plat::Variant(TSessao::get().getVersao());
    r.variables["Usuario"] = plat::Variant(NomeUsuarioLogado);
    r.variables["Filial"] = plat::Variant(CodEmpresaLogada + " - " + NomeEmpresaConfigurada);
    // Builds one text object with a fixed height of 4. `prefixo` goes into `text`, so the literal
    // titles leave it empty and set `text` themselves afterwards.
    auto texto = [](const char* nome, double x, double y, double w, Source fonte, const char* campo,
                    const char* prefixo = "", Align alinha = Align::Left, bool negrito = false) {
        ReportObject o;
        o.name = nome;
        o.x = x;
        o.y = y;
        o.w = w;
        o.h = 4;
        o.source = fonte;
        o.field = campo;
        o.text = prefixo;
        o.align = alinha;
        o.font.bold = negrito;
        return o;
    };
    // The header is 26 high: the column titles start at 18 and end at 22, which leaves 4 before
    // the first detail line. The width in use is 190, as in the page number's 150 plus 40.
    Band& cab = r.AddBand(BandKind::PageHeader, 26);
    cab.objects.push_back(texto("DataHora", 0, 0, 60, Source::Variable, "DataHora"));
    ReportObject titulo = texto("Titulo", 60, 0, 70, Source::Literal, "", "", Align::Center, true);
    titulo.text = "RELATÓRIO DE MOTIVOS DE TROCA";
    cab.objects.push_back(titulo);
    ReportObject pagina;
    pagina.name = "Pagina";
    pagina.x = 150;
    pagina.w = 40;
    pagina.h = 4;
    pagina.align = Align::Right;
    pagina.source = Source::Calc;
    // Worked out while the pages are rendered, because the total is not known here: the second of
    // three pages reads "Página: 2/3".
    pagina.calc = [](const Context& c) {
        return "Página: " + std::to_string(c.page) + "/" + std::to_string(c.pageCount);
    };
    cab.objects.push_back(pagina);
    cab.objects.push_back(texto("Versao", 0, 5, 100, Source::Variable, "Versao", "Sistema de Faturamento: "));
    cab.objects.push_back(texto("Usuario", 150, 5, 40, Source::Variable, "Usuario", "", Align::Right));
    cab.objects.push_back(texto("Filial", 0, 10, 190, Source::Variable, "Filial", "Empresa: "));
    ReportObject codigo = texto("TituloCodigo", 0, 18, 25, Source::Literal, "", "", Align::Left, true);
    codigo.text = "CÓDIGO";
    cab.objects.push_back(codigo);
    ReportObject descricao = texto("TituloDescricao", 30, 18, 100, Source::Literal, "", "", Align::Left, true);
    descricao.text = "DESCRIÇÃO";
    cab.objects.push_back(descricao);
    Band& linha = r.AddBand(BandKind::Detail, 5);
    // The positions 0 and 30 repeat those of the column titles in the header; moving one without
    // the other breaks the alignment.
    linha.objects.push_back(texto("Codigo", 0, 0, 25, Source::Field, "Codigo"));
    linha.objects.push_back(texto("Descricao", 30, 0, 100, Source::Field, "Descricao"));
    lista = RenderReport(r);
    return true;
}

void TFrmMotivosTrocas::imprime() {
    plat::report::DisplayList lista;
    if (!MontaRelatorio(lista)) {
        TMessageUtil::alerta("Motivo de troca não cadastrado.");
        return;
    }
    // An empty function is allowed and shows nothing; calling it unchecked would throw.
    if (MostraRelatorio()) MostraRelatorio()(lista);
}

// Turns Enter into "next field", gives the grid its own Enter and Esc, and starts the code lookup
// when the field loses focus. The lookup depends on which key caused the loss, so the last key
// pressed is remembered until it is released.
bool TFrmMotivosTrocas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys are stored as 13, so the tests below need not tell the keypad's from the
        // main one.
        ultimaTecla_ = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13 : k->key();
        if (watched == grdMotivos) {
            if (ultimaTecla_ == 13) {
                grdMotivosEscolhe();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                btnVoltarClick();
                return true;
            }
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
        }
        if (ultimaTecla_ == 13) {
            // Moving the focus makes edtCodigo lose it while 13 is still remembered, and the focus
            // branch below then runs the lookup. A mouse click elsewhere finds 0 there and looks
            // nothing up.
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // Esc first leaves the mode and only closes the dialog when no mode is open; left to
            // QDialog, it would close at once.
            if (!modo_.empty()) btnCancelarClick();
            else reject();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edtCodigo) {
        // Tab checks a typed code as Enter does; the search an empty code opens is Enter's.
        if (ultimaTecla_ == 13 || (ultimaTecla_ == Qt::Key_Tab && !edtCodigo->text().trimmed().isEmpty())) {
            // Forgotten before the lookup, which may show a warning and put the focus back: a
            // further loss of focus must not start it again.
            ultimaTecla_ = 0;
            edtCodigoExit();
        }
    } else if (event->type() == QEvent::KeyRelease) {
        ultimaTecla_ = 0;
    }
    return QDialog::eventFilter(watched, event);
}
