/*
 * Lets the user pick and order the columns of a listing, moving entries between a list of
 * available fields and a list of selected ones. Adding and removing write to the column table at
 * once, while the order is written by OK or by the default box, which store list positions counted
 * from 0. The dialog works on the table TabVarCorel points to when it is built, so
 * ExecutaConfigVendas sets that pointer first. Writes that touch several rows go through
 * EmTransacao, which turns an exception into a message and a false result.
 */
#include "backoffice/selections/ui/configvendas.h"
#include "backoffice/selections/ui/selecoes_comum.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using selecoes_ui::Aviso;

// Set at the end of the constructor and emptied by the destructor, so a non-null value means the
// dialog exists and ExecutaConfigVendas shows that one again.
TFConfigVendas* FConfigVendas = nullptr;

namespace {

// Each list entry shows the description and carries its table and field under these two roles;
// TabelaDe and CampoDe read them back.
constexpr int kTabela = Qt::UserRole;
constexpr int kCampo = Qt::UserRole + 1;

// Qt makes buttons in a dialog auto-default, which would let Enter in a list press one of them;
// that is switched off here.
QPushButton* BotaoComDica(QWidget* pai, const char* nome, const char* texto, const char* dica) {
    auto* b = new QPushButton(ToQString(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setToolTip(ToQString(dica));
    return b;
}

QListWidgetItem* Entrada(const TLinhaVarCorel& l) {
    auto* it = new QListWidgetItem(ToQString(l.descricao));
    it->setData(kTabela, ToQString(l.tabela));
    it->setData(kCampo, ToQString(l.campo));
    return it;
}

// An item can be current without being selected, for instance after the selection was cleared.
// Such an item counts as no choice, and callers get null.
QListWidgetItem* Escolhido(QListWidget* lista) {
    QListWidgetItem* it = lista->currentItem();
    return it && it->isSelected() ? it : nullptr;
}

// Several rows change together: in one transaction of our own unless the caller has one open.
template <class F>
bool EmTransacao(plat::db::Connection& con, F&& f) {
    // When the caller already has a transaction open, the work joins it and this routine neither
    // commits nor rolls back. On failure the user sees the message and the caller gets false, with
    // the outer transaction still the caller's to finish.
    const int id = DbMirvano().IdTransacao();
    const bool propria = !con.InTransaction();
    try {
        if (propria) con.StartTransaction(id);
        f();
        if (propria) con.Commit(id);
        return true;
    } catch (const std::exception& e) {
        if (propria) con.Rollback(id);
        Aviso(e.what());
        return false;
    }
}

} // namespace

// The reference is bound once, so TabVarCorel must not be null here, and the table must outlive
// the dialog even if TabVarCorel later points elsewhere.
TFConfigVendas::TFConfigVendas(QWidget* parent) : QDialog(parent), tab_(*TabVarCorel) {
    setObjectName("FConfigVendas");
    setWindowTitle(ToQString("Configuração de Consultas e Relatórios"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* raiz = new QVBoxLayout(this);
    auto* listas = new QHBoxLayout;
    GbCampos = new QGroupBox(ToQString("Campos p/ Visualização"), this);
    GbCampos->setObjectName("GbCampos");
    LbCampos = new QListWidget(GbCampos);
    LbCampos->setObjectName("LbCampos");
    (new QVBoxLayout(GbCampos))->addWidget(LbCampos);
    auto* meio = new QVBoxLayout;
    BtAdiciona = BotaoComDica(this, "BtAdiciona", ">", "Adiciona");
    BtDevolve = BotaoComDica(this, "BtDevolve", "<", "Remove");
    BtMoveBaixo = BotaoComDica(this, "BtMoveBaixo", "v", "Move para baixo");
    BtMoveCima = BotaoComDica(this, "BtMoveCima", "^", "Move para cima");
    for (QPushButton* b : {BtAdiciona, BtDevolve, BtMoveBaixo, BtMoveCima}) meio->addWidget(b);
    GbSelecionados = new QGroupBox(ToQString("Campos Selecionados"), this);
    GbSelecionados->setObjectName("GbSelecionados");
    LbSelecionados = new QListWidget(GbSelecionados);
    LbSelecionados->setObjectName("LbSelecionados");
    (new QVBoxLayout(GbSelecionados))->addWidget(LbSelecionados);
    listas->addWidget(GbCampos);
    listas->addLayout(meio);
    listas->addWidget(GbSelecionados);
    raiz->addLayout(listas);
    auto* baixo = new QHBoxLayout;
    CheckPad = new QCheckBox(ToQString("Definir como Padrão"), this);
    CheckPad->setObjectName("CheckPad");
    BtOK = BotaoComDica(this, "BtOK", "&OK", "OK");
    baixo->addWidget(CheckPad);
    baixo->addStretch();
    baixo->addWidget(BtOK);
    raiz->addLayout(baixo);
    LbFiltro = new QLabel(this);
    LbFiltro->setObjectName("LbFiltro");
    QFont f = LbFiltro->font();
    f.setUnderline(true);
    LbFiltro->setFont(f);
    raiz->addWidget(LbFiltro);
    resize(480, 330);

    connect(BtAdiciona, &QPushButton::clicked, this, [this] { BtAdicionaClick(); });
    connect(BtDevolve, &QPushButton::clicked, this, [this] { BtDevolveClick(); });
    connect(BtMoveBaixo, &QPushButton::clicked, this, [this] { BtMoveBaixoClick(); });
    connect(BtMoveCima, &QPushButton::clicked, this, [this] { BtMoveCimaClick(); });
    connect(BtOK, &QPushButton::clicked, this, [this] { BtOKClick(); });
    connect(CheckPad, &QCheckBox::toggled, this, [this] { CheckPadClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    installEventFilter(this);

    // Centres the dialog over the main window, shifted up a little. With a main window of 1024 x
    // 768 and this dialog at 480 x 330, x is 512 - 240 = 272 and y is 361 - 165 - 21 = 175.
    if (TMenuPrin* m = TMenuPrin::Instancia())
        move(m->width() / 2 - width() / 2, (m->height() - 45) / 2 - height() / 2 - 21);

    tab_.Refresh();
    std::vector<TLinhaVarCorel> linhas = tab_.Linhas();
    // The left list holds the rows of the table and is sorted by description. The right list is
    // filled below from the same copy of the rows, in the table's order, because there the order
    // matters.
    for (const TLinhaVarCorel& l : linhas) LbCampos->addItem(Entrada(l));
    LbCampos->sortItems();
    // The opening selection is the default listing: rows with padrao "S" enter the right list and
    // are marked as selected in the table too, so both agree from the start.
    EmTransacao(tab_.Conexao(), [&] {
        for (const TLinhaVarCorel& l : linhas)
            if (l.padrao == "S") {
                LbSelecionados->addItem(Entrada(l));
                tab_.GravaSelecionado(l.tabela, l.campo, "S");
            }
    });
    tab_.Refresh();
    if (LbCampos->count() > 0) {
        LbCampos->setCurrentRow(0);
        LbCampos->item(0)->setSelected(true);
    }
    FConfigVendas = this;
}

TFConfigVendas::~TFConfigVendas() {
    if (FConfigVendas == this) FConfigVendas = nullptr;
}

std::string TFConfigVendas::TabelaDe(const QListWidgetItem* it) { return FromQString(it->data(kTabela).toString()); }
std::string TFConfigVendas::CampoDe(const QListWidgetItem* it) { return FromQString(it->data(kCampo).toString()); }

void TFConfigVendas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; the opening checks and the usage record run for the
    // first show only.
    if (ativado_) return;
    ativado_ = true;
    FormActivate();
}

void TFConfigVendas::FormActivate() {
    if (LbCampos->count() == 0) {
        Aviso("Não há registros na tabela de configuração de consultas e relatórios\r(VarCoRel) para a opção " +
              tab_.Filtro() + "." + "\r" + "Utilize o suporte da Jix para auxiliá-lo nesta configuração.");
        // The dialog is still inside its show event here, so the close is queued and runs once
        // control is back in the event loop.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    LbFiltro->setText(ToQString(tab_.Filtro()));
    BtOK->setFocus();
    RegistraUsoRotina(FromQString(windowTitle()));
}

// The buttons that change the list call this first, so a ticked default keeps the list from before
// the change. With the box already clear, nothing is written.
void TFConfigVendas::DesmarcaPadrao() {
    // Clearing the box runs its click, which stores the list as it stands now.
    if (CheckPad->isChecked()) CheckPad->setChecked(false);
}

void TFConfigVendas::BtAdicionaClick() {
    DesmarcaPadrao();
    if (LbCampos->count() == 0) {
        Aviso("Não há nenhum item para ser adicionado !");
        return;
    }
    QListWidgetItem* it = Escolhido(LbCampos);
    if (!it) {
        Aviso("Não hã nenhum item selecionado !");
        return;
    }
    // Duplicates are found by the visible description, so a second row with the same text is not
    // added even when its table or field differs.
    if (!LbSelecionados->findItems(it->text(), Qt::MatchExactly).isEmpty()) return;
    try {
        // The table is written before the list changes; if the write fails, the list still shows
        // what is stored.
        tab_.GravaSelecionado(TabelaDe(it), CampoDe(it), "S");
    } catch (const std::exception& e) {
        Aviso(e.what());
        return;
    }
    // The copy keeps the table and field data, and the original stays in the left list, which
    // always shows all fields.
    LbSelecionados->addItem(it->clone());
}

void TFConfigVendas::BtDevolveClick() {
    DesmarcaPadrao();
    // A listing needs at least one column, so the last entry cannot be removed.
    if (LbSelecionados->count() == 1) {
        Aviso("Atenção, pelo menos um campo deverá estar selecionado.");
        return;
    }
    QListWidgetItem* it = Escolhido(LbSelecionados);
    if (!it) {
        Aviso("Não hã nenhum item selecionado !");
        return;
    }
    try {
        tab_.GravaSelecionado(TabelaDe(it), CampoDe(it), "");
    } catch (const std::exception& e) {
        Aviso(e.what());
        return;
    }
    // takeItem gives up ownership of the entry, so it has to be deleted here.
    delete LbSelecionados->takeItem(LbSelecionados->row(it));
}

void TFConfigVendas::Move(int delta) {
    DesmarcaPadrao();
    QListWidgetItem* it = Escolhido(LbSelecionados);
    if (!it) {
        Aviso("Não há itens selecionados");
        return;
    }
    const int linha = LbSelecionados->row(it);
    if (delta > 0 && linha == LbSelecionados->count() - 1) {
        Aviso("Este é o último campo !");
        return;
    }
    if (delta < 0 && linha == 0) {
        Aviso("Este é o primeiro campo !");
        return;
    }
    QListWidgetItem* tirado = LbSelecionados->takeItem(linha);
    // Taking the entry out moves later rows up by one, so linha + delta is its final place: in A,
    // B, C, moving A down takes row 0 and inserts at 1, giving B, A, C. The order reaches the
    // table later, through OK or the default box.
    LbSelecionados->insertItem(linha + delta, tirado);
    // The entry is selected again so that further clicks keep moving the same one.
    LbSelecionados->setCurrentItem(tirado);
    tirado->setSelected(true);
}

void TFConfigVendas::BtMoveBaixoClick() { Move(1); }
void TFConfigVendas::BtMoveCimaClick() { Move(-1); }

// Connected to toggled, so it runs when the box is ticked and also when it is cleared.
void TFConfigVendas::CheckPadClick() {
    PadraoVarCorelAlterado = true;
    if (LbSelecionados->count() == 0) {
        Aviso("Atenção, pelo menos um campo é necessário.!");
        return;
    }
    EmTransacao(tab_.Conexao(), [this] {
        // The general values go first and the listed fields overwrite them afterwards; in the
        // other order the positions would be lost. The third entry, for example, ends with 2, 2
        // and "S".
        tab_.GravaTodasPadrao(999, 999, "N", "N");
        for (int i = 0; i < LbSelecionados->count(); ++i)
            tab_.GravaPadraoPorDescricao(FromQString(LbSelecionados->item(i)->text()), i, i, "S", "S");
    });
    tab_.Refresh();
}

void TFConfigVendas::BtOKClick() {
    // Same order as for the default: first the general reset, then the position of each listed
    // field. Both steps share one transaction, so a failure in the loop does not leave the
    // selection half written.
    const bool gravou = EmTransacao(tab_.Conexao(), [this] {
        tab_.GravaTodas(999, "");
        for (int i = 0; i < LbSelecionados->count(); ++i)
            tab_.GravaSelecaoPorDescricao(FromQString(LbSelecionados->item(i)->text()), i, "S");
    });
    tab_.Refresh();
    // After a failed write the dialog stays open with the user's list, ready for another try.
    if (!gravou) return;
    fechando_ = true;
    close();
}

void TFConfigVendas::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }

bool TFConfigVendas::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Delete: BtAdicionaClick(); return true;
        case Qt::Key_Insert: BtDevolveClick(); return true;
        // Escape stores the list and closes as OK does. Returning true keeps the key from QDialog,
        // which would otherwise reject the dialog without storing.
        case Qt::Key_Escape: BtOKClick(); return true;
        default: break;
        }
    }
    return QDialog::eventFilter(obj, event);
}

std::function<void(TFConfigVendas&)>& MostraConfigVendas() {
    // The static lives as long as the program, so a function assigned through the returned
    // reference stays in use until another replaces it.
    static std::function<void(TFConfigVendas&)> f = [](TFConfigVendas& t) { t.exec(); };
    return f;
}

void ExecutaConfigVendas(TTabelaVarCorel& tab, QWidget* dono) {
    TabVarCorel = &tab;
    NomeFormVarCorel = tab.NomeForm();
    CarregaPadraoVarCorel(tab);
    // The constructor stores the new dialog in FConfigVendas, which is why the result of new is
    // not kept. After the call below returns, the dialog may already be gone and must not be
    // touched.
    if (!FConfigVendas) new TFConfigVendas(dono);
    MostraConfigVendas()(*FConfigVendas);
}
