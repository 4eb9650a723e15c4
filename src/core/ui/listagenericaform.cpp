/*
 * Supplies the Qt windows behind the generic inconsistency list. Installing registers two
 * callbacks with the list's core: one only displays the rows, the other also asks a question and
 * returns the answer as a number. Both build a fresh dialog per call from the rows they are given
 * and block until it closes, so no state is kept between calls.
 */
#include "core/ui/listagenericaform.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/listagenerica.h"
#include "platform/text/text.h"

namespace {
// QString::fromStdString reads UTF-8, so Windows-1252 text has to be converted first or its
// accented letters would be lost.
QString Q(const std::string& texto) { return QString::fromStdString(plat::Cp1252ToUtf8(texto)); }

void Exibe(const std::vector<TLinhaListaGenerica>& linhas) {
    QDialog dialogo;
    dialogo.setWindowTitle(Q("Lista de Inconsistências"));
    dialogo.resize(760, 360);
    // Child widgets belong to the dialog, which lives on the stack, so they are freed when the
    // function returns.
    auto* grade = new QTableWidget(static_cast<int>(linhas.size()), 4, &dialogo);
    grade->setHorizontalHeaderLabels({Q("Código"), Q("Mensagem"), Q("Tipo"), Q("Detalhe")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        const auto& l = linhas[static_cast<std::size_t>(i)];
        std::string detalhe = l.Detalhe1;
        // The blank goes in only between two filled details: "A" and "B" give "A B", while an
        // empty first detail gives just "B".
        if (!l.Detalhe2.empty()) detalhe += (detalhe.empty() ? "" : " ") + l.Detalhe2;
        // The table takes ownership of each item set in it.
        grade->setItem(i, 0, new QTableWidgetItem(Q(l.Codigo)));
        grade->setItem(i, 1, new QTableWidgetItem(Q(l.Mensagem)));
        grade->setItem(i, 2, new QTableWidgetItem(Q(l.Tipo)));
        grade->setItem(i, 3, new QTableWidgetItem(Q(detalhe)));
    }
    grade->resizeColumnsToContents();
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok, &dialogo);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(grade);
    layout->addWidget(botoes);
    dialogo.exec();
}
// The list as a question: the message above the rows, "&Sim" gives 1 and "Não" 2.
int Pergunta(const std::string& mensagem, const std::vector<TLinhaListaGenerica>& linhas) {
    QDialog dialogo;
    dialogo.setWindowTitle(Q("Lista de Inconsistências"));
    dialogo.resize(480, 310);
    // Messages may separate lines with a carriage return, which is turned into the line feed the
    // label breaks on.
    auto* rotulo = new QLabel(Q(plat::ReplaceAll(mensagem, "\r", "\n")), &dialogo);
    rotulo->setWordWrap(true);
    rotulo->setMinimumSize(380, 59);
    auto* grade = new QTableWidget(static_cast<int>(linhas.size()), 2, &dialogo);
    grade->setHorizontalHeaderLabels({Q("Código"), Q("Mensagem")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i) {
        grade->setItem(i, 0, new QTableWidgetItem(Q(linhas[static_cast<std::size_t>(i)].Codigo)));
        grade->setItem(i, 1, new QTableWidgetItem(Q(linhas[static_cast<std::size_t>(i)].Mensagem)));
    }
    auto* botoes = new QDialogButtonBox(&dialogo);
    auto* sim = botoes->addButton(Q("&Sim"), QDialogButtonBox::AcceptRole);
    botoes->addButton(Q("Não"), QDialogButtonBox::RejectRole);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    // Enter therefore answers yes unless the focus has moved to the other button.
    sim->setDefault(true);
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addWidget(rotulo);
    layout->addWidget(grade);
    layout->addWidget(botoes);
    // Esc and the window's close button also reject the dialog, so leaving without choosing counts
    // as 2.
    return dialogo.exec() == QDialog::Accepted ? 1 : 2;
}
} // namespace

// Both callbacks are free functions that capture nothing, so no object has to be kept alive after
// this call.
void InstalaListaGenericaQt() {
    DefineExibicaoListaGenerica(Exibe);
    DefinePerguntaListaGenerica(Pergunta);
}
