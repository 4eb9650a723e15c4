/*
 * Runs the modal dialog that lists logged synchronisation errors, lets rows be ticked and gives
 * the ticked ones back to the engine. Both error lists are merged into one in-memory row set,
 * cdsErros, which the grid model, the detail box and the selection methods share. A click on the
 * reprocess button goes from the selection check to two collections of copies, then to the engine,
 * whose callback moves the progress bars, and ends in a fresh load. CodEmpresa and Dados have to
 * be set before the dialog is shown, because showing it starts the load.
 */
#include "sync/ui/interfacereprocessaerrossinc.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "platform/messages/messages.h"
#include "platform/qt/ocupado.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "sync/logsincronizacaojava.h"

using plat::qt::ToQString;

namespace {

// The two selection marks: a ticked box and an empty one.
QPixmap Marca(bool marcada) {
    QPixmap p(13, 13);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QPen(QColor(90, 90, 90), 1));
    // A one-pixel pen draws a rectangle's right and bottom edges one pixel beyond the given size,
    // so 12 by 12 from the origin lands exactly on the border of the 13 by 13 pixmap.
    g.drawRect(0, 0, 12, 12);
    if (marcada) {
        g.setPen(QPen(QColor(0, 128, 0), 2));
        g.drawLine(3, 6, 5, 9);
        g.drawLine(5, 9, 10, 3);
    }
    return p;
}

// Visits rows by record number, counted from 1, and posts each one separately. This relies on the
// Ordem index: a posted row keeps its place, so no row is skipped or met twice. The cursor is put
// back afterwards, so the user's current row does not change.
void MarcaTodas(plat::RowSet& linhas, bool marcada) {
    const int atual = linhas.RecNo();
    for (int i = 1; i <= linhas.RecordCount(); ++i) {
        linhas.SetRecNo(i);
        linhas.Edit();
        linhas.FieldByName("Selecionar").AsBoolean(marcada);
        linhas.Post();
    }
    if (atual > 0) linhas.SetRecNo(atual);
}

} // namespace

std::string TInterfaceReprocessaErrosSinc::Titulo() {
    return "Sincronizador Mirvano ECF/Mirvano WEB - Reprocessamento de Erros Cadastrais";
}

TInterfaceReprocessaErrosSinc::TInterfaceReprocessaErrosSinc(QWidget* owner) : QDialog(owner) {
    setObjectName("InterfaceReprocessaErrosSinc");
    setWindowTitle(ToQString(Titulo()));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(930, 549);
    setModal(true);
    imgSelErros[0] = Marca(true);
    imgSelErros[1] = Marca(false);

    cdsErros.AddField("Selecionar", plat::FieldType::Boolean);
    cdsErros.AddField("Contexto", plat::FieldType::String, 30);
    cdsErros.AddField("Data", plat::FieldType::DateTime);
    cdsErros.AddField("Erros", plat::FieldType::String, 500);
    // Download errors fill IdJava and leave Chave null; upload errors do the opposite. Contexto
    // together with Chave is what ErrosECFSelecionados uses to find an upload row again.
    cdsErros.AddField("IdJava", plat::FieldType::Integer);
    cdsErros.AddField("Chave", plat::FieldType::String, 30);
    // The loading order, kept by an index: an edited row would otherwise move to the end.
    cdsErros.AddField("Ordem", plat::FieldType::AutoInc);
    cdsErros.SetIndexFieldNames("Ordem");

    GroupBox1 = new QGroupBox(plat::qt::ToQString(" Erros encontrados na sincronização do Mirvano ECF/Mirvano WEB "), this);
    dbgErros = new QTableView(GroupBox1);
    dbgErros->setObjectName("dbgErros");
    dbgErros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        cdsErros, std::vector<plat::qt::GridColumn>{{"Selecionar", "Sel.", 21},
                                                    {"Contexto", "Contexto", 146},
                                                    {"Data", "Data", 109, "dd/mm/yyyy hh:nn:ss"},
                                                    {"Erros", "Erros", 560},
                                                    {"IdJava", "", 0, "", {}, true},
                                                    {"Chave", "", 0, "", {}, true},
                                                    {"Ordem", "", 0, "", {}, true}});
    // The selection column shows its mark only.
    modelo_->cellHook = [this](int linha, int coluna, int papel) -> QVariant {
        if (coluna != 0) return {};
        // A valid but empty string, unlike the invalid QVariant returned for the cells and roles
        // the hook leaves alone; the Boolean's own text must not appear beside the mark.
        if (papel == Qt::DisplayRole) return QString();
        if (papel != Qt::DecorationRole) return {};
        const plat::Variant v = cdsErros.ValueAt(linha, cdsErros.FieldIndex("Selecionar"));
        // The && binds tighter than the ?:, so true gives index 0, the ticked box, while false and
        // null both give index 1. AsBoolean is not reached for a null value.
        return imgSelErros[!v.IsNull() && v.AsBoolean() ? 0 : 1];
    };
    // The row number passed in is ignored: the detail box is filled from the current record of
    // cdsErros.
    modelo_->onCurrentChanged = [this](int) { cdsErrosAfterScroll(); };
    dbgErros->setModel(modelo_.get());
    // Members are destroyed in reverse order of declaration, so grade_ goes before the modelo_ it
    // refers to, and modelo_ before cdsErros. Keep that order in the class.
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgErros, *modelo_);
    auto* l1 = new QVBoxLayout(GroupBox1);
    l1->addWidget(dbgErros);

    gbDescricaoErro = new QGroupBox(" Detalhamento de erros ", this);
    memErrosSelecionado = new QPlainTextEdit(gbDescricaoErro);
    memErrosSelecionado->setReadOnly(true);
    memErrosSelecionado->setEnabled(false);
    memErrosSelecionado->setFixedHeight(80);
    auto* l2 = new QVBoxLayout(gbDescricaoErro);
    l2->addWidget(memErrosSelecionado);

    lblSincTipo = new QLabel("Sincronizando:", this);
    lblSinc = new QLabel(plat::qt::ToQString("Classificação Fiscal"), this);
    lblTotalSinc = new QLabel(plat::qt::ToQString("Sincronização Total"), this);
    gauReprocessamento = new QProgressBar(this);
    gauTotal = new QProgressBar(this);
    for (QProgressBar* g : {gauReprocessamento, gauTotal}) {
        // Qt shows a bar whose minimum and maximum are both 0 as busy. It stays that way, and
        // AtualizaProgresso does not advance it, until a first positive valor sets a real maximum.
        g->setRange(0, 0);
        g->setValue(0);
    }
    btnReprocessar = new QPushButton("Reprocessar", this);
    btnMarcarTodos = new QPushButton("&Marcar todos", this);
    btnDesmarcarTodos = new QPushButton("&Desmarcar todos", this);
    btnAtualizar = new QPushButton("Atualizar", this);
    BitBtn1 = new QPushButton("Sair", this);
    btnReprocessar->setEnabled(false);

    auto* progresso = new QHBoxLayout;
    progresso->addWidget(lblSincTipo);
    progresso->addWidget(lblSinc);
    progresso->addWidget(gauReprocessamento, 1);
    progresso->addWidget(lblTotalSinc);
    progresso->addWidget(gauTotal, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnReprocessar);
    botoes->addWidget(btnMarcarTodos);
    botoes->addWidget(btnDesmarcarTodos);
    botoes->addWidget(btnAtualizar);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(gbDescricaoErro);
    layout->addLayout(progresso);
    layout->addLayout(botoes);
    MostraProgresso(false);
    // Needed again here because MostraProgresso(false) has just enabled the button, and no rows
    // are loaded yet.
    btnReprocessar->setEnabled(false);

    connect(btnReprocessar, &QPushButton::clicked, this, [this] { btnReprocessarClick(); });
    connect(btnMarcarTodos, &QPushButton::clicked, this, [this] { btnMarcarTodosClick(); });
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, [this] { btnDesmarcarTodosClick(); });
    connect(btnAtualizar, &QPushButton::clicked, this, [this] { btnAtualizarClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(dbgErros, &QTableView::doubleClicked, this, [this] { dbgErrosDblClick(); });
}

// Defined here and not in the header because the unique_ptr members point to types the header only
// forward-declares; deleting them needs the full definitions.
TInterfaceReprocessaErrosSinc::~TInterfaceReprocessaErrosSinc() = default;

void TInterfaceReprocessaErrosSinc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Reloading on those would throw away the user's ticks.
    if (!e->spontaneous()) FormShow();
}

void TInterfaceReprocessaErrosSinc::FormShow() {
    RegistraUsoRotina("TInterfaceReprocessaErrosSinc", Titulo());
    HabilitaBotoes(false, false);
    CarregaErros();
}

// The flag belongs to the shared engine, so a reprocessing that was not started from this dialog
// keeps it open as well.
bool TInterfaceReprocessaErrosSinc::FormCloseQuery() { return !TSincronizacaoJava::getInstancia().Reprocessando; }

void TInterfaceReprocessaErrosSinc::closeEvent(QCloseEvent* e) {
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// QDialog calls reject() directly for the Escape key, without passing through closeEvent, so the
// same check has to stand here too.
void TInterfaceReprocessaErrosSinc::reject() {
    if (FormCloseQuery()) QDialog::reject();
}

void TInterfaceReprocessaErrosSinc::BitBtn1Click() {
    if (FormCloseQuery()) close();
}

void TInterfaceReprocessaErrosSinc::LimpaTela() {
    cdsErros.EmptyDataSet();
    memErrosSelecionado->clear();
}

void TInterfaceReprocessaErrosSinc::CarregaErros() {
    LimpaTela();
    dbgErros->setUpdatesEnabled(false);
    // Turns repainting back on however the method is left: at the early return, at the end or
    // through an exception from the queries. Without it the grid could stay frozen.
    struct Retoma {
        QTableView* v;
        ~Retoma() { v->setUpdatesEnabled(true); }
    } retoma{dbgErros};
    auto erros = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacao(CodEmpresa);
    auto errosECF = TLogSincronizacaoJavaBO::getInstancia().buscarErrosSincronizacaoECF(CodEmpresa);
    const bool temErros = erros && erros->Count() > 0;
    const bool temErrosECF = errosECF && errosECF->Count() > 0;
    // On this path errosECF_ keeps the list of an earlier load. It cannot be matched by anything,
    // since cdsErros is empty and the selection methods find no row to look up.
    if (!temErros && !temErrosECF) {
        HabilitaBotoes(false, false);
        return;
    }
    // A null list is treated as an empty one. New rows start ticked, and since Ordem grows with
    // each append, these rows come before those of the upload list.
    for (int i = 0; erros && i < erros->Count(); ++i) {
        const TLogerrosincjava& r = *erros->Items(i);
        cdsErros.Append();
        cdsErros.FieldByName("Selecionar").AsBoolean(true);
        cdsErros.FieldByName("Contexto").AsString(r.Contexto);
        cdsErros.FieldByName("Data").AsDateTime(r.DataSinc);
        cdsErros.FieldByName("IdJava").AsInteger(r.Idtabelajava);
        cdsErros.FieldByName("Erros").AsString(r.Erros);
        cdsErros.Post();
    }
    // Kept beyond this method because the grid rows hold no Id or Codempresa; ErrosECFSelecionados
    // takes them from here.
    errosECF_ = std::move(errosECF);
    for (int i = 0; errosECF_ && i < errosECF_->Count(); ++i) {
        const TLogerrosincecfjava& r = *errosECF_->Items(i);
        cdsErros.Append();
        cdsErros.FieldByName("Selecionar").AsBoolean(true);
        cdsErros.FieldByName("Contexto").AsString(r.Contexto);
        cdsErros.FieldByName("Data").AsDateTime(r.DataSinc);
        cdsErros.FieldByName("Chave").AsString(r.Chave);
        cdsErros.FieldByName("Erros").AsString(r.Erros);
        cdsErros.Post();
    }
    cdsErros.First();
    // Called directly so that the detail box shows the first row even if the move to it is not
    // reported as a change.
    cdsErrosAfterScroll();
    HabilitaBotoes(true, false);
}

// On an empty set the box is cleared without reading a field, as there is no current record to
// read from.
void TInterfaceReprocessaErrosSinc::cdsErrosAfterScroll() {
    memErrosSelecionado->setPlainText(cdsErros.IsEmpty() ? QString()
                                                         : ToQString(cdsErros.FieldByName("Erros").AsString()));
}

// With somenteReprocessar set, the two marking buttons keep their state. Unticking everything
// passes (false, true): reprocessing is switched off, but the user can still mark all rows again.
void TInterfaceReprocessaErrosSinc::HabilitaBotoes(bool habilitado, bool somenteReprocessar) {
    btnReprocessar->setEnabled(habilitado);
    if (somenteReprocessar) return;
    btnMarcarTodos->setEnabled(habilitado);
    btnDesmarcarTodos->setEnabled(habilitado);
}

bool TInterfaceReprocessaErrosSinc::ExisteSelecionado() {
    const int atual = cdsErros.RecNo();
    bool achou = false;
    // After a hit, Next() still runs once before achou is tested, so the cursor ends beyond the
    // row found. The position saved in atual is what brings it back.
    for (cdsErros.First(); !cdsErros.Eof() && !achou; cdsErros.Next())
        achou = cdsErros.FieldByName("Selecionar").AsBoolean();
    if (atual > 0) cdsErros.SetRecNo(atual);
    return achou;
}

// Builds a new collection, owned by the caller, with a copy of each ticked row from either list.
// It walks the shared cursor of cdsErros and restores it afterwards.
std::unique_ptr<TColLogerrosincjava> TInterfaceReprocessaErrosSinc::ErrosSelecionados() {
    auto lista = std::make_unique<TColLogerrosincjava>();
    const int atual = cdsErros.RecNo();
    for (cdsErros.First(); !cdsErros.Eof(); cdsErros.Next()) {
        if (!cdsErros.FieldByName("Selecionar").AsBoolean()) continue;
        TLogerrosincjava* r = lista->AddNew();
        r->Contexto = cdsErros.FieldByName("Contexto").AsString();
        r->DataSinc = cdsErros.FieldByName("Data").AsDateTime();
        // Upload rows have no IdJava, so a null becomes 0 here.
        r->Idtabelajava = cdsErros.FieldByName("IdJava").IsNull() ? 0 : cdsErros.FieldByName("IdJava").AsInteger();
        r->Erros = cdsErros.FieldByName("Erros").AsString();
    }
    if (atual > 0) cdsErros.SetRecNo(atual);
    return lista;
}

// The rows of the upload list last loaded, found again by context and key; the list owns them.
std::unique_ptr<TColLogerrosincecfjava> TInterfaceReprocessaErrosSinc::ErrosECFSelecionados() {
    auto lista = std::make_unique<TColLogerrosincecfjava>();
    if (!errosECF_) return lista;
    const int atual = cdsErros.RecNo();
    for (cdsErros.First(); !cdsErros.Eof(); cdsErros.Next()) {
        if (!cdsErros.FieldByName("Selecionar").AsBoolean()) continue;
        const TLogerrosincecfjava* r =
            errosECF_->buscar(cdsErros.FieldByName("Contexto").AsString(), cdsErros.FieldByName("Chave").AsString());
        // A ticked row whose context and key are not in errosECF_ is left out of the result.
        if (!r) continue;
        // Copied field by field so that the result does not depend on errosECF_, which the next
        // CarregaErros replaces.
        TLogerrosincecfjava* copia = lista->AddNew();
        copia->Id = r->Id;
        copia->Contexto = r->Contexto;
        copia->Codempresa = r->Codempresa;
        copia->Chave = r->Chave;
        copia->Erros = r->Erros;
        copia->DataSinc = r->DataSinc;
    }
    if (atual > 0) cdsErros.SetRecNo(atual);
    return lista;
}

// Buttons get the opposite state of the progress widgets, whether or not there are rows. Callers
// therefore follow it with HabilitaBotoes or CarregaErros when the rows matter.
void TInterfaceReprocessaErrosSinc::MostraProgresso(bool visivel) {
    // The element type is spelled out because labels and bars are different pointer types, from
    // which a braced list cannot deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{lblSincTipo, lblSinc, lblTotalSinc, gauReprocessamento, gauTotal})
        w->setVisible(visivel);
    btnReprocessar->setEnabled(!visivel);
    btnMarcarTodos->setEnabled(!visivel);
    btnDesmarcarTodos->setEnabled(!visivel);
}

// A positive valor starts a new count and the same call already makes the first step: with 5 the
// bar goes to 0 of 5, then to 1, and four calls with 0 fill it. Further calls change nothing. The
// text is used only for the entity bar.
void TInterfaceReprocessaErrosSinc::AtualizaProgresso(bool entidade, const std::string& texto, int valor) {
    QProgressBar* g = entidade ? gauReprocessamento : gauTotal;
    if (valor > 0) {
        g->setRange(0, valor);
        g->setValue(0);
    }
    if (entidade && !texto.empty()) lblSinc->setText(ToQString(texto));
    if (g->value() < g->maximum()) g->setValue(g->value() + 1);
}

void TInterfaceReprocessaErrosSinc::btnReprocessarClick() {
    if (!ExisteSelecionado()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhum erro selecionado para efetuar o reprocessamento.");
        return;
    }
    Reprocessa();
}

void TInterfaceReprocessaErrosSinc::Reprocessa() {
    auto erros = ErrosSelecionados();
    auto errosECF = ErrosECFSelecionados();
    MostraProgresso(true);
    HabilitaBotoes(false, false);
    std::string falha;
    bool falhou = false;
    try {
        // Lives only inside the try block, so it is gone before the catch body and before the
        // message boxes below, which need the user's input.
        plat::qt::EntradaIgnoradaEnquantoOcupado ocupado;
        // A copy, so that the branch and the pause set for this run do not alter the Dados given
        // by the main window.
        TDadosSincronizacao dados = Dados;
        dados.codEmpresa = CodEmpresa;
        dados.pausaLinhaMs = 0;
        TSincronizacaoJava::getInstancia().ReprocessaSelecionados(
            TConexao::getInstancia().getConexao(), *erros,
            [this](int tipo, const std::string& texto, int valor) { AtualizaProgresso(tipo != 0, texto, valor); },
            dados, *errosECF);
    } catch (const std::exception& e) {
        falhou = true;
        // The text is copied because the exception ends with the handler, while the message is
        // shown only after the list has been reloaded.
        falha = e.what();
    }
    MostraProgresso(false);
    plat::ShowMessage(plat::MsgKind::Information, "Reprocessamento concluído.");
    CarregaErros();
    if (falhou) {
        plat::ShowMessage(plat::MsgKind::Error,
                          "Ocorreu um erro ao reprocessar os erros da sincronização - Motivo: " + falha);
        MostraProgresso(false);
    }
}

void TInterfaceReprocessaErrosSinc::btnMarcarTodosClick() {
    MarcaTodas(cdsErros, true);
    HabilitaBotoes(true, false);
    dbgErros->viewport()->update();
}

void TInterfaceReprocessaErrosSinc::btnDesmarcarTodosClick() {
    MarcaTodas(cdsErros, false);
    HabilitaBotoes(false, true);
    dbgErros->viewport()->update();
}

void TInterfaceReprocessaErrosSinc::btnAtualizarClick() {
    CarregaErros();
    if (cdsErros.IsEmpty()) plat::ShowMessage(plat::MsgKind::Information, "Não foram encontrados erros na sincronização.");
}

// Toggles the current record of cdsErros, whichever column was hit; the index sent by Qt is
// dropped in the connection.
void TInterfaceReprocessaErrosSinc::dbgErrosDblClick() {
    if (cdsErros.IsEmpty()) return;
    const bool marcada = !cdsErros.FieldByName("Selecionar").AsBoolean();
    cdsErros.Edit();
    cdsErros.FieldByName("Selecionar").AsBoolean(marcada);
    cdsErros.Post();
    HabilitaBotoes(marcada, true);
    // The mark is drawn through the model's cellHook, so the view is asked explicitly to repaint
    // it.
    dbgErros->viewport()->update();
}
