/*
 * Asks whether to preview, print or cancel, and for which pages or file. Pergunta presets cancel,
 * runs the form modally and answers from the shared EscolhaTelaImp record. The buttons go through
 * Escolhe, which checks the page text, copies the controls to that record and ends the dialog.
 * Callers read the pages and file names from the record, not from the form.
 */
#include "search-print/printer/ui/telaimp.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TTelaImp::TTelaImp(QWidget* parent) : QDialog(parent) {
    setObjectName("TelaImp");
    setWindowTitle(ToQString("Você Deseja?"));
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(ToQString("Páginas"), this);
    auto* g = new QGridLayout(grupo);
    rbTodas = new QRadioButton(ToQString("&Todas"), grupo);
    rbTodas->setObjectName("rbTodas");
    rbTodas->setChecked(true);
    rbPaginas = new QRadioButton(ToQString("Pá&ginas:"), grupo);
    rbPaginas->setObjectName("rbPaginas");
    edPaginas = new QLineEdit(grupo);
    edPaginas->setObjectName("edPaginas");
    g->addWidget(rbTodas, 0, 0);
    g->addWidget(rbPaginas, 1, 0);
    g->addWidget(edPaginas, 1, 1);
    raiz->addWidget(grupo);
    cbSalvarArquivo = new QCheckBox(ToQString("&Salvar Arquivo p/ imprimir posteriormente"), this);
    cbSalvarArquivo->setObjectName("cbSalvarArquivo");
    edArquivoSalvar = new QLineEdit(this);
    edArquivoSalvar->setObjectName("edArquivoSalvar");
    cbImprimirArquivo = new QCheckBox(ToQString("Im&primir um Arquivo já salvo"), this);
    cbImprimirArquivo->setObjectName("cbImprimirArquivo");
    edArquivoImprimir = new QLineEdit(this);
    edArquivoImprimir->setObjectName("edArquivoImprimir");
    for (QWidget* w : {static_cast<QWidget*>(cbSalvarArquivo), static_cast<QWidget*>(edArquivoSalvar),
                       static_cast<QWidget*>(cbImprimirArquivo), static_cast<QWidget*>(edArquivoImprimir)})
        raiz->addWidget(w);
    auto* botoes = new QHBoxLayout();
    btVisualizar = new QPushButton(ToQString("&Visualizar"), this);
    btVisualizar->setObjectName("btVisualizar");
    btImprimir = new QPushButton(ToQString("&Imprimir"), this);
    btImprimir->setObjectName("btImprimir");
    btCancelar = new QPushButton(ToQString("&Cancelar"), this);
    btCancelar->setObjectName("btCancelar");
    for (QPushButton* b : {btVisualizar, btImprimir, btCancelar}) {
        // In a dialog, Enter would otherwise press an auto-default button, so typing a file name
        // and hitting Enter could start an action.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(btVisualizar, &QPushButton::clicked, this, [this] { Escolhe("V"); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { Escolhe("I"); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { Escolhe("C"); });
    // Lets eventFilter see this field lose the focus.
    edPaginas->installEventFilter(this);
    // Comes last because the size hint depends on the widgets already being in the layout.
    setFixedSize(sizeHint());
}

// Passes when the page option is off or the text is blank, since both mean all pages.
bool TTelaImp::edPaginasExit() {
    if (!rbPaginas->isChecked() || plat::Trim(FromQString(edPaginas->text())).empty()) return true;
    // A scratch printer parses the text with setPaginas, so the check follows the printer's own
    // rules without touching the printer in use.
    TPrintFast rascunho;
    rascunho.setPaginas(FromQString(edPaginas->text()));
    if (rascunho.Paginas.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Intervalo de páginas inválido!");
        edPaginas->setFocus();
        // Escolhe relies on this answer to keep the form open for a correction.
        return false;
    }
    return true;
}

bool TTelaImp::eventFilter(QObject* obj, QEvent* event) {
    if (obj == edPaginas && event->type() == QEvent::FocusOut) {
        // Checked once the focus has gone, so the message does not fight the focus change.
        QMetaObject::invokeMethod(this, [this] { edPaginasExit(); }, Qt::QueuedConnection);
    }
    // The event is only observed here, so the field still handles its own focus loss.
    return QDialog::eventFilter(obj, event);
}

// Cancelling skips the page check, so a bad interval cannot hold the clerk in the form. The
// controls are copied to the record even then.
void TTelaImp::Escolhe(const char* acao) {
    TEscolhaTelaImp& e = EscolhaTelaImp();
    if (std::string(acao) != "C" && !edPaginasExit()) return;
    e.acao = acao;
    e.paginas = FromQString(edPaginas->text());
    // "Páginas" chosen with a blank text still counts as all pages.
    e.todasPaginas = !rbPaginas->isChecked() || plat::Trim(e.paginas).empty();
    e.salvarArquivo = cbSalvarArquivo->isChecked();
    e.arquivoSalvar = FromQString(edArquivoSalvar->text());
    e.imprimirArquivo = cbImprimirArquivo->isChecked();
    e.arquivoImprimir = FromQString(edArquivoImprimir->text());
    // Hidden before done() because closeEvent writes a cancel while the form is visible, which
    // would replace the choice just stored.
    hide();
    done(0);
}

std::string TTelaImp::Pergunta() {
    // Escape ends the dialog without passing through Escolhe, so this preset is what makes it a
    // cancel. The other fields of the record then keep their earlier values.
    EscolhaTelaImp().acao = "C";
    exec();
    // The result of exec() is ignored: Escolhe ends with 0 for all three buttons, so only the
    // record tells them apart.
    return EscolhaTelaImp().acao;
}

void TTelaImp::closeEvent(QCloseEvent* event) {
    // Closed any other way: cancel.
    if (isVisible()) EscolhaTelaImp().acao.assign(1, 'C');
    QDialog::closeEvent(event);
}
