/*
 * Asks the user where a report should go and sends it there. AskOutput builds a modal dialog and
 * turns the state of its widgets into an OutputChoice; RunOutput maps that choice to printing,
 * preview or PDF saving, and PrintWithOutputDialog chains the two. Cancelling travels through as
 * an ordinary choice of kind Cancel, which RunOutput ignores.
 */
#include "platform/report/saida.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/qt/qttext.h"
#include "platform/report/reportqt.h"

namespace plat::report {

// The dialog is a local object that owns its widgets, so the answers must be copied out of them
// before returning.
OutputChoice AskOutput(const std::string& title, QWidget* parent) {
    QDialog d(parent);
    d.setObjectName("DialogoSaida");
    d.setWindowTitle(plat::qt::ToQString(title));
    auto* layout = new QVBoxLayout(&d);
    auto* impressora = new QRadioButton(plat::qt::ToQString("Impressora"), &d);
    impressora->setObjectName("Impressora");
    auto* visualizar = new QRadioButton(plat::qt::ToQString("Visualizar"), &d);
    visualizar->setObjectName("Visualizar");
    auto* arquivo = new QRadioButton(plat::qt::ToQString("Arquivo PDF"), &d);
    arquivo->setObjectName("Arquivo");
    // Checked before the toggle signal is connected, so this change does not run atualiza; the
    // direct call further down sets the first enabled states.
    visualizar->setChecked(true);
    auto* grupo = new QButtonGroup(&d);
    for (QRadioButton* b : {impressora, visualizar, arquivo}) {
        grupo->addButton(b);
        layout->addWidget(b);
    }
    auto* linhaCopias = new QHBoxLayout;
    linhaCopias->addWidget(new QLabel(plat::qt::ToQString("Cópias"), &d));
    auto* copias = new QSpinBox(&d);
    copias->setObjectName("Copias");
    copias->setRange(1, 999);
    linhaCopias->addWidget(copias);
    layout->addLayout(linhaCopias);
    auto* linhaArquivo = new QHBoxLayout;
    auto* nome = new QLineEdit(&d);
    nome->setObjectName("NomeArquivo");
    auto* procura = new QPushButton(plat::qt::ToQString("..."), &d);
    linhaArquivo->addWidget(nome);
    linhaArquivo->addWidget(procura);
    layout->addLayout(linhaArquivo);
    // A cancelled file chooser gives an empty name, and then both the field and the selected
    // output stay as they were.
    QObject::connect(procura, &QPushButton::clicked, &d, [&d, nome, arquivo] {
        const QString f = QFileDialog::getSaveFileName(&d, QString(), nome->text(), "PDF (*.pdf)");
        if (f.isEmpty()) return;
        nome->setText(f);
        arquivo->setChecked(true);
    });
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    layout->addWidget(botoes);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Captures the widget pointers by value, because the connections keep copies of the lambda. A
    // file name of blanks alone counts as missing and keeps OK disabled.
    auto atualiza = [copias, nome, procura, impressora, arquivo, botoes] {
        copias->setEnabled(impressora->isChecked());
        nome->setEnabled(arquivo->isChecked());
        procura->setEnabled(arquivo->isChecked());
        // A file choice needs a name.
        botoes->button(QDialogButtonBox::Ok)->setEnabled(!arquivo->isChecked() || !nome->text().trimmed().isEmpty());
    };
    // Switching options toggles two buttons, one off and one on, so atualiza runs for both. It
    // only reads the current state, so the repeat does no harm.
    QObject::connect(grupo, &QButtonGroup::buttonToggled, &d, atualiza);
    QObject::connect(nome, &QLineEdit::textChanged, &d, atualiza);
    atualiza();

    OutputChoice escolha;
    // Still the default choice here: kind Cancel, one copy, no file.
    if (d.exec() != QDialog::Accepted) return escolha;
    escolha.kind = impressora->isChecked() ? OutputChoice::Printer
                   : arquivo->isChecked() ? OutputChoice::File
                                          : OutputChoice::Preview;
    // Copies and file are filled in for every kind; RunOutput reads just the one its kind needs.
    escolha.copies = copias->value();
    escolha.file = plat::qt::FromQString(nome->text().trimmed());
    return escolha;
}

void RunOutput(const DisplayList& list, const OutputChoice& choice, const std::string& title, QWidget* parent) {
    switch (choice.kind) {
    case OutputChoice::Cancel: return;
    case OutputChoice::Printer: PrintDisplayList(list, "", choice.copies, title); return;
    case OutputChoice::Preview: ShowPreview(list, title, parent); return;
    case OutputChoice::File: SaveToPdf(list, choice.file, title); return;
    }
}

void PrintWithOutputDialog(const DisplayList& list, const std::string& title, QWidget* parent) {
    RunOutput(list, AskOutput(title, parent), title, parent);
}

} // namespace plat::report
