/*
 * Lets the user tick customer statuses in a modal list and returns the ticked codes, each in
 * single quotes and joined by commas, such as '001','003'. PSelecionaStatus has Carrega fill the
 * list from CLASCLI, runs the dialog and has Resultado read the check boxes once it is accepted.
 * The list widget is the only state between these steps: an entry's text starts with the code, and
 * both the initial ticking and the answer take its first three characters.
 */
#include "backoffice/selections/ui/selestatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFSeleStatus::TFSeleStatus(QWidget* parent) : QDialog(parent) {
    setObjectName("FSeleStatus");
    setWindowTitle(ToQString("Seleção de Status"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* l = new QVBoxLayout(this);
    auto* rotulo = new QLabel("Status:", this);
    rotulo->setObjectName("Label1");
    l->addWidget(rotulo);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName("CheckListBox1");
    l->addWidget(CheckListBox1);
    auto* h = new QHBoxLayout;
    BtOk = new QPushButton("&Ok", this);
    BtOk->setObjectName("BtOk");
    BtOk->setDefault(true);
    BtCancela = new QPushButton("&Cancela", this);
    BtCancela->setObjectName("BtCancela");
    BtMarcaTodos = new QPushButton("&Marca Todos", this);
    BtMarcaTodos->setObjectName("BtMarcaTodos");
    BtDesmarcaTodos = new QPushButton("&Desmarca Todos", this);
    BtDesmarcaTodos->setObjectName("BtDesmarcaTodos");
    for (QPushButton* b : {BtOk, BtCancela, BtMarcaTodos, BtDesmarcaTodos}) h->addWidget(b);
    l->addLayout(h);
    // A focused auto-default button becomes the dialog's default button; with that off, Enter in
    // the list stays with BtOk.
    BtMarcaTodos->setAutoDefault(false);
    BtDesmarcaTodos->setAutoDefault(false);
    BtCancela->setAutoDefault(false);
    connect(BtOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtCancela, &QPushButton::clicked, this, &QDialog::reject);
    auto marca = [this](Qt::CheckState estado) {
        for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(estado);
    };
    connect(BtMarcaTodos, &QPushButton::clicked, this, [marca] { marca(Qt::Checked); });
    connect(BtDesmarcaTodos, &QPushButton::clicked, this, [marca] { marca(Qt::Unchecked); });
}

void TFSeleStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina("FSeleStatus", FromQString(windowTitle()));
}

bool TFSeleStatus::Carrega(plat::db::Connection& con, const std::string& atual) {
    CheckListBox1->clear();
    plat::db::Query q(con);
    q.SetSQL("Select * from Clascli Order by CodClascli");
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não existem status a selecionar !");
        return false;
    }
    for (; !q.Eof(); q.Next()) {
        const std::string entrada =
            q.FieldByName("CODCLASCLI").AsString() + " - " + q.FieldByName("DESCRICAO").AsString();
        auto* item = new QListWidgetItem(ToQString(entrada), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The blank test comes first, so an empty or all-space selection ticks nothing. Otherwise
        // the entry's first three characters are searched for in atual: "003 - Inativo" is ticked
        // for '001','003' because 003 occurs there.
        const bool marcado = !plat::Trim(atual).empty() && atual.find(entrada.substr(0, 3)) != std::string::npos;
        item->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

std::string TFSeleStatus::Resultado() const {
    std::string r;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (CheckListBox1->item(i)->checkState() != Qt::Checked) continue;
        if (!r.empty()) r += ",";
        // With "001 - Ativo" and "003 - Inativo" ticked, r grows from '001' to '001','003'; the
        // description after the third character is dropped.
        r += "'" + FromQString(CheckListBox1->item(i)->text()).substr(0, 3) + "'";
    }
    return r;
}

std::string TFSeleStatus::PSelecionaStatus(plat::db::Connection& con, const std::string& atual) {
    // With an empty table Carrega has already shown its warning, so the dialog is not opened.
    if (!Carrega(con, atual)) return "";
    if (exec() != QDialog::Accepted) return "";
    return Resultado();
}
