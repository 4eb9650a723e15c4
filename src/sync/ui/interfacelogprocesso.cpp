/*
 * Shows the logged process errors of one branch in a read-only grid, a page at a time from the
 * newest to the oldest. Each load asks for the rows that follow UltimoId, refills the row set
 * behind the grid and leaves the last row's id in UltimoId, so the next load carries on from
 * there. InicioPaginas keeps the first id of each page loaded, by page index, and going back
 * rebuilds the bound from it. CodEmpresa has to be set before the dialog is shown, because showing
 * it loads the first page.
 */
#include "sync/ui/interfacelogprocesso.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "core/usorotina.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "sync/logsincronizacaojava.h"

using plat::qt::ToQString;

std::string TfrmInterfaceLogProcesso::Titulo() {
    return "Sincronizador Mirvano ECF/Mirvano WEB - Logs de Erros de Processo";
}

TfrmInterfaceLogProcesso::TfrmInterfaceLogProcesso(QWidget* owner) : QDialog(owner) {
    setObjectName("frmInterfaceLogProcesso");
    setWindowTitle(ToQString(Titulo()));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(677, 456);
    setModal(true);
    // These names are repeated in the grid columns below and in CarregaLogs; the three places must
    // agree.
    cdsLogs.AddField("Contexto", plat::FieldType::String, 30);
    cdsLogs.AddField("Data", plat::FieldType::DateTime);
    cdsLogs.AddField("Erros", plat::FieldType::String, 500);
    dbgLogs = new QTableView(this);
    dbgLogs->setObjectName("dbgLogs");
    dbgLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Display widths in characters as the columns were laid out (26, 19); the errors take the rest
    // of the grid (600 characters would put the column and its title far past the window's edge).
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        cdsLogs, std::vector<plat::qt::GridColumn>{{"Contexto", "Contexto", 26 * 7},
                                                   {"Data", "Data", 19 * 7, "dd/mm/yyyy hh:nn:ss"},
                                                   {"Erros", "Erros", 0}});
    dbgLogs->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgLogs, *modelo_);
    dbgLogs->horizontalHeader()->setStretchLastSection(true);
    BtAnterior = new QPushButton(QString::fromUtf8("A&nterior"), this);
    BtProximo = new QPushButton(plat::qt::ToQString("&Próximo"), this);
    BtSair = new QPushButton(QString::fromUtf8("&Sair"), this);
    BtAnterior->setEnabled(false);
    BtProximo->setEnabled(false);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtAnterior);
    botoes->addWidget(BtProximo);
    botoes->addStretch();
    botoes->addWidget(BtSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgLogs);
    layout->addLayout(botoes);
    connect(BtAnterior, &QPushButton::clicked, this, [this] { BtAnteriorClick(); });
    connect(BtProximo, &QPushButton::clicked, this, [this] { BtProximoClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
}

// Defined here, where the model and helper types are complete; the header only declares them, and
// unique_ptr needs the full type to delete. The helper goes first, then the model, then the row
// set they were built on.
TfrmInterfaceLogProcesso::~TfrmInterfaceLogProcesso() = default;

void TfrmInterfaceLogProcesso::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, as when a minimised window is restored;
    // skipping them keeps the user's page.
    if (!e->spontaneous()) FormShow();
}

void TfrmInterfaceLogProcesso::FormShow() {
    RegistraUsoRotina("TfrmInterfaceLogProcesso", Titulo());
    UltimoId = 0;
    IndicePagina = 0;
    CarregaLogs();
    BtAnterior->setEnabled(false);
}

void TfrmInterfaceLogProcesso::CarregaLogs() {
    auto pagina = TLogSincronizacaoJavaBO::getInstancia().buscarLogsProcesso(CodEmpresa, UltimoId);
    // An empty answer only disables the next button: the rows, UltimoId and InicioPaginas stay as
    // they were.
    if (!pagina || pagina->Count() == 0) {
        BtProximo->setEnabled(false);
        return;
    }
    if (static_cast<int>(InicioPaginas.size()) <= IndicePagina) InicioPaginas.resize(IndicePagina + 1);
    cdsLogs.EmptyDataSet();
    InicioPaginas[IndicePagina] = pagina->Items(0)->Id;
    for (int i = 0; i < pagina->Count(); ++i) {
        const TLogprocessosincjava& r = *pagina->Items(i);
        cdsLogs.Append();
        cdsLogs.FieldByName("Contexto").AsString(r.Contexto);
        cdsLogs.FieldByName("Data").AsDateTime(r.DataSinc);
        cdsLogs.FieldByName("Erros").AsString(r.Erros);
        cdsLogs.Post();
        // Ends as the id of the last row: a page running from 57 down to 38 leaves 38 as the bound
        // for the next one.
        UltimoId = r.Id;
    }
    cdsLogs.First();
    // A full page of twenty suggests there may be more, so 20 rows enable the button and 7 disable
    // it.
    BtProximo->setEnabled(pagina->Count() > 19);
}

void TfrmInterfaceLogProcesso::BtProximoClick() {
    // Moves first, because CarregaLogs stores the page's first id under this index.
    ++IndicePagina;
    CarregaLogs();
    BtAnterior->setEnabled(true);
}

void TfrmInterfaceLogProcesso::BtAnteriorClick() {
    if (IndicePagina == 0) return;
    --IndicePagina;
    // The bound is exclusive, hence the one added: for a page that began at id 57, asking below 58
    // brings 57 back as its first row.
    UltimoId = InicioPaginas[IndicePagina] + 1;
    CarregaLogs();
    if (IndicePagina == 0) BtAnterior->setEnabled(false);
}

void TfrmInterfaceLogProcesso::BtSairClick() { close(); }
