/*
 * Asks for the destination of a label printout and carries it out, reporting page texts on the
 * way. ExecutaSaida gets an EscolhaSaida from PerguntaSaida, which takes it either from the
 * installed script function or from a modal dialog. It then calls the preview, the printer or the
 * PDF writer and hands the choice back. The script function is shared by the whole process and
 * stays in force until it is assigned again.
 */
#include "platform/report/saidarave.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"

namespace plat::report {

// With "Gerando página %p" and page 3 the result is "Gerando página 3".
std::string StatusPagina(const std::string& modelo, int pagina) {
    return plat::ReplaceAll(modelo, "%p", std::to_string(pagina));
}

// Returns the static by reference so that callers can assign to it. It starts empty, which tests
// as false and leaves the dialog in use; assigning an empty function brings the dialog back.
std::function<EscolhaSaida(const TextosSaida&)>& EscolhaSaidaScript() {
    static std::function<EscolhaSaida(const TextosSaida&)> f;
    return f;
}

EscolhaSaida PerguntaSaida(const TextosSaida& textos, QWidget* parent) {
    // Decided before any widget is created, so a scripted answer needs no window. The answer is
    // returned as given, without the ".pdf" completion done at the end.
    if (EscolhaSaidaScript()) return EscolhaSaidaScript()(textos);
    using plat::qt::ToQString;
    QDialog d(parent);
    d.setObjectName("SetupDialog");
    d.setWindowTitle(ToQString(textos.titulo));
    auto* layout = new QVBoxLayout(&d);
    auto* visualizar = new QRadioButton(ToQString(textos.tituloVisualizar), &d);
    visualizar->setObjectName("Visualizar");
    auto* impressora = new QRadioButton(ToQString("Impressora"), &d);
    impressora->setObjectName("Impressora");
    auto* pdf = new QRadioButton(ToQString("Adobe Acrobat (PDF)"), &d);
    pdf->setObjectName("Pdf");
    visualizar->setChecked(true);
    auto* grupo = new QButtonGroup(&d);
    for (QRadioButton* b : {visualizar, impressora, pdf}) {
        grupo->addButton(b);
        layout->addWidget(b);
    }
    auto* nomes = new QComboBox(&d);
    nomes->setObjectName("Impressoras");
    // The first name added becomes the selected one. With no printers the box stays empty, its
    // text is empty too, and that means the default printer.
    for (const QString& n : QPrinterInfo::availablePrinterNames()) nomes->addItem(n);
    layout->addWidget(nomes);
    auto* linha = new QHBoxLayout;
    auto* arquivo = new QLineEdit(&d);
    arquivo->setObjectName("Arquivo");
    auto* procura = new QPushButton(ToQString("..."), &d);
    linha->addWidget(arquivo);
    linha->addWidget(procura);
    layout->addLayout(linha);
    QObject::connect(procura, &QPushButton::clicked, &d, [&d, arquivo, pdf] {
        const QString f = QFileDialog::getSaveFileName(&d, QString(), arquivo->text(),
                                                       ToQString("Adobe Acrobat (PDF) (*.pdf)"));
        if (f.isEmpty()) return;
        arquivo->setText(f);
        pdf->setChecked(true);
    });
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Copies the widget pointers, since the connections keep the lambda after this statement. OK
    // is blocked only while PDF is selected without a name.
    auto atualiza = [=] {
        nomes->setEnabled(impressora->isChecked());
        arquivo->setEnabled(pdf->isChecked());
        botoes->button(QDialogButtonBox::Ok)->setEnabled(!pdf->isChecked() || !arquivo->text().trimmed().isEmpty());
    };
    QObject::connect(grupo, &QButtonGroup::buttonToggled, &d, atualiza);
    QObject::connect(arquivo, &QLineEdit::textChanged, &d, atualiza);
    atualiza();
    EscolhaSaida e;
    if (d.exec() != QDialog::Accepted) return e;
    e.tipo = impressora->isChecked() ? EscolhaSaida::Impressora
             : pdf->isChecked()      ? EscolhaSaida::Pdf
                                     : EscolhaSaida::Visualizar;
    e.impressora = plat::qt::FromQString(nomes->currentText());
    e.arquivo = plat::qt::FromQString(arquivo->text().trimmed());
    // "etiquetas" becomes "etiquetas.pdf", while "etiquetas.pdf" stays as it is. Other kinds keep
    // the typed text, which ExecutaSaida does not read for them.
    if (e.tipo == EscolhaSaida::Pdf && !plat::EndsText(".pdf", e.arquivo)) e.arquivo += ".pdf";
    return e;
}

EscolhaSaida ExecutaSaida(const DisplayList& lista, const TextosSaida& textos,
                          const std::function<void(const std::string&)>& status, QWidget* parent) {
    EscolhaSaida e = PerguntaSaida(textos, parent);
    // Sends the texts for pages 1 to PageCount in one pass, before the output call starts. Without
    // a status function it does nothing.
    auto avisa = [&](const std::string& modelo) {
        if (!status) return;
        for (int p = 1; p <= lista.PageCount(); ++p) status(StatusPagina(modelo, p));
    };
    switch (e.tipo) {
    case EscolhaSaida::Cancelar: break;
    case EscolhaSaida::Visualizar: ShowPreview(lista, textos.tituloVisualizar, parent); break;
    case EscolhaSaida::Impressora:
        avisa(textos.statusImpressora);
        PrintDisplayList(lista, e.impressora, 1, textos.tituloTrabalho);
        break;
    case EscolhaSaida::Pdf:
        avisa(textos.statusArquivo);
        SaveToPdf(lista, e.arquivo, textos.tituloTrabalho);
        break;
    }
    // Also returned after a cancel, so the caller can tell that nothing was produced. An exception
    // from printing or saving leaves the function before this point.
    return e;
}

} // namespace plat::report
