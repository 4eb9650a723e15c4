/*
 * Lets the user divide the columns of a query between an offered list and an ordered list of
 * chosen ones, and saves the choice under one table key. The constructor builds the controls and
 * then calls FormCreate, which reads the stored row and the query's columns. The chosen list is
 * the state the rest follows: a rebuild of the offered list takes origem_ minus the chosen names,
 * and OkClick saves the chosen names in list order. Keys and focus changes pass through
 * eventFilter, and closing passes through done, which stops the timer and schedules the deletion.
 */
#include "search-print/search/ui/confpesq.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/bancotela.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "search-print/search/ui/pesquisa_comum.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/parametrospesquisa.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFConfPesq* FConfPesq = nullptr;

namespace {
using pesquisaui::Botao;
// Reads the texts from top to bottom; for the chosen list this is the column order that gets
// saved.
std::vector<std::string> Itens(const QListWidget* l) {
    std::vector<std::string> r;
    for (int i = 0; i < l->count(); ++i) r.push_back(FromQString(l->item(i)->text()));
    return r;
}
} // namespace

// Without a connection from the caller, the one of DbMirvano() is used. con_ is a reference, so a
// connection passed in must outlive the dialog.
TFConfPesq::TFConfPesq(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    setObjectName("FConfPesq");
    setWindowTitle(ToQString("Configuração de Pesquisa"));
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout();
    topo->addWidget(new QLabel("Tabela........:", this));
    LbTabela = new QLabel(this);
    LbTabela->setObjectName("LbTabela");
    topo->addWidget(LbTabela, 1);
    raiz->addLayout(topo);
    auto* listas = new QHBoxLayout();
    auto* g1 = new QGroupBox("Campos da Tabela", this);
    ListaCamposTabela = new QListWidget(g1);
    ListaCamposTabela->setObjectName("ListaCamposTabela");
    (new QVBoxLayout(g1))->addWidget(ListaCamposTabela);
    auto* meio = new QVBoxLayout();
    LancarTodos = Botao("LancarTodos", ">>", this);
    Lancar = Botao("Lancar", ">", this);
    Voltar = Botao("Voltar", "<", this);
    VoltarTodos = Botao("VoltarTodos", "<<", this);
    Subir = Botao("Subir", "^", this);
    Descer = Botao("Descer", "v", this);
    for (QPushButton* b : {LancarTodos, Lancar, Voltar, VoltarTodos, Subir, Descer}) meio->addWidget(b);
    auto* g2 = new QGroupBox("Campos Selecionados", this);
    ListaCamposSelecionados = new QListWidget(g2);
    ListaCamposSelecionados->setObjectName("ListaCamposSelecionados");
    (new QVBoxLayout(g2))->addWidget(ListaCamposSelecionados);
    listas->addWidget(g1);
    listas->addLayout(meio);
    listas->addWidget(g2);
    raiz->addLayout(listas, 1);
    rbOrdem = new TRadioGroup("Campos em ordem", {"de criação", "alfabetica"}, 2, this);
    rbOrdem->setObjectName("rbOrdem");
    rbOrdem->SetItemIndex(0);
    raiz->addWidget(rbOrdem);
    auto* dec = new QHBoxLayout();
    dec->addWidget(new QLabel("Decimais nos campos de valor", this));
    Decimais = new TNumEdit(this);
    Decimais->setObjectName("Decimais");
    Decimais->SetDecimals(0);
    dec->addWidget(Decimais);
    raiz->addLayout(dec);
    CkSomenteFilialAtiva = new QCheckBox("Mostrar Produtos Somente da Filial Ativa", this);
    CkSomenteFilialAtiva->setObjectName("CkSomenteFilialAtiva");
    raiz->addWidget(CkSomenteFilialAtiva);
    // The forty trailing blanks keep the end of the sentence apart from its beginning while the
    // timer rotates the text.
    lbObservacao = new QLabel(ToQString("Atenção: Ao incluir campos que fazem integração com outras tabelas (Ex: Código do "
                                        "Grupo) o sistema irá mostrar o código e a descrição ou nome do registro da outra "
                                        "tabela.") + QString(40, ' '),
                              this);
    lbObservacao->setObjectName("lbObservacao");
    lbObservacao->hide();
    raiz->addWidget(lbObservacao);
    auto* botoes = new QHBoxLayout();
    Ok = Botao("Ok", "&Ok", this);
    Sair = Botao("Sair", "&Sair", this);
    botoes->addWidget(Ok);
    botoes->addWidget(Sair);
    raiz->addLayout(botoes);
    BarraStatus = new QStatusBar(this);
    BarraStatus->setObjectName("BarraStatus");
    raiz->addWidget(BarraStatus);
    Tempo = new QTimer(this);
    Tempo->setObjectName("Tempo");
    Tempo->setInterval(150);
    // Each tick moves the first character to the end, so "ABC" becomes "BCA". At 150 ms a step, a
    // text of 100 characters needs 15 seconds for a full round.
    connect(Tempo, &QTimer::timeout, this, [this] {
        if (!lbObservacao->isVisible()) return;
        QString t = lbObservacao->text();
        if (!t.isEmpty()) lbObservacao->setText(t.mid(1) + t.left(1));
    });
    connect(LancarTodos, &QPushButton::clicked, this, [this] { PIncluiTodos(); });
    connect(Lancar, &QPushButton::clicked, this, [this] { PIncluiCampo(ListaCamposTabela->currentRow()); });
    connect(Voltar, &QPushButton::clicked, this, [this] { PVoltaCampo(ListaCamposSelecionados->currentRow()); });
    connect(VoltarTodos, &QPushButton::clicked, this, [this] { PVoltaTodos(); });
    connect(Subir, &QPushButton::clicked, this, [this] { SubirClick(); });
    connect(Descer, &QPushButton::clicked, this, [this] { DescerClick(); });
    connect(ListaCamposTabela, &QListWidget::itemDoubleClicked, this, [this] { PIncluiCampo(ListaCamposTabela->currentRow()); });
    connect(ListaCamposSelecionados, &QListWidget::itemDoubleClicked, this,
            [this] { PVoltaCampo(ListaCamposSelecionados->currentRow()); });
    rbOrdem->onClick = [this](int) { PMontaListaTabela(); };
    connect(Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(Sair, &QPushButton::clicked, this, [this] { close(); });
    plat::qt::FiltraControlesDaTela(this, this);
    // This is the state Habilita(true) gives: the buttons that act on the chosen list stay off
    // until that list receives the focus.
    Voltar->setEnabled(false);
    VoltarTodos->setEnabled(false);
    Subir->setEnabled(false);
    Descer->setEnabled(false);
    FormCreate();
}

TFConfPesq::~TFConfPesq() {
    if (FConfPesq == this) FConfPesq = nullptr;
}

// Runs as the last step of the constructor because it fills controls that must already exist. An
// exception from here leaves the constructor, so no dialog comes into being.
void TFConfPesq::FormCreate() {
    // The key is copied in capitals because the tests for "COMBOPRODUTO" and "PRODUTO" below
    // depend on case. Being a copy, it also keeps OkClick on the same row if TabelaConfPesquisa
    // changes later.
    chave_ = plat::AnsiUpperCase(TabelaConfPesquisa);
    par_ = LeParametrosConfPesq(con_, CodEmpresaLogada);
    TConfPesquisaDao dao(con_);
    if (dao.ReparaTabela())
        plat::ShowMessage(plat::MsgKind::Information,
                          "Atenção: a sua tabela de configurações foi atualizada\rApós terminar a operação reinicie o "
                          "sistema para salvar as atualizações.");
    // Asked after ReparaTabela, so the answer reflects the table as the repair left it.
    temDecimais_ = dao.TemColunaDecimais();
    // GarantaLinha is committed before Le reads the row. On a failure the rollback comes first,
    // and the rethrow then passes the error to the code creating the dialog.
    DbMirvano().StartTransaction();
    try {
        dao.GarantaLinha(chave_);
        DbMirvano().Commit();
    } catch (...) {
        DbMirvano().Rollback();
        throw;
    }
    auto conf = dao.Le(chave_);
    // The search parameters are read only for "COMBOPRODUTO". With another key, or a setting other
    // than "S", the switch is hidden and unchecked, and OkClick then stores "N".
    bool filial = chave_ == "COMBOPRODUTO" && LeParametrosPesquisa(con_, CodEmpresaLogada).codEmpresaProd == "S";
    CkSomenteFilialAtiva->setVisible(filial);
    CkSomenteFilialAtiva->setChecked(filial && conf && conf->somenteFilialAtiva == "S");
    setFixedHeight(filial ? 340 : 321);
    // This is a substring test, so "COMBOPRODUTO" shows the scrolling note as well as "PRODUTO".
    if (chave_.find("PRODUTO") != std::string::npos) lbObservacao->show();
    // The order matters: origem_ first, then the chosen list, then the offered list, which is the
    // first minus the second.
    origem_ = ColunasDaConsulta(con_, ConsultaOrigemConfPesquisa(chave_, par_));
    PMontaListaSelecionados(conf ? conf->campos : std::string());
    PMontaListaTabela();
    if (temDecimais_) Decimais->SetValue(conf ? conf->decimais : 0);
}

// The scrolling timer starts with the showing and is stopped again in done.
void TFConfPesq::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    LbTabela->setText(ToQString(plat::AnsiUpperCase(TabelaConfPesquisa)));
    BarraStatus->showMessage(ToQString("P/ Incluir o campo tecle <ENTER> ou dê um duplo Click c/ mouse"));
    RegistraUsoRotina(FromQString(windowTitle()));
    Tempo->start();
}

void TFConfPesq::PMontaListaSelecionados(const std::string& campos) {
    ListaCamposSelecionados->clear();
    // The migration is written now; the lists of this opening show the names as they were read.
    TConfPesquisaDao(con_).PAjustaCampoLocalizacao(chave_, par_.contEstoqueLocal);
    for (const auto& n : LeCamposConfPesquisa(campos)) ListaCamposSelecionados->addItem(ToQString(n));
}

// Offers the columns of origem_ that are not chosen: with A, B, C, D in origem_ and C chosen, it
// lists A, B, D. Names are compared exactly, case included. The rebuild also drops the current
// row.
void TFConfPesq::PMontaListaTabela() {
    ListaCamposTabela->setSortingEnabled(false);
    ListaCamposTabela->clear();
    auto escolhidos = Selecionados();
    for (const auto& c : origem_)
        if (std::find(escolhidos.begin(), escolhidos.end(), c) == escolhidos.end()) ListaCamposTabela->addItem(ToQString(c));
    // Index 1 is "alfabetica" and sorts the finished list once; otherwise the rows keep the order
    // of the query, since sorting was switched off before they were added.
    if (rbOrdem->ItemIndex() == 1) ListaCamposTabela->sortItems();
}

std::vector<std::string> TFConfPesq::Selecionados() const { return Itens(ListaCamposSelecionados); }
std::vector<std::string> TFConfPesq::Oferecidos() const { return Itens(ListaCamposTabela); }

// An index outside the list is ignored, including the -1 that currentRow() gives when nothing is
// selected. The text goes into a new item at the end of the chosen list; the old item is deleted
// here because takeItem hands its ownership to the caller.
void TFConfPesq::PIncluiCampo(int i) {
    if (i < 0 || i >= ListaCamposTabela->count()) return;
    ListaCamposSelecionados->addItem(ListaCamposTabela->item(i)->text());
    delete ListaCamposTabela->takeItem(i);
    // The selection stays at the same position, so repeated presses move successive columns. After
    // taking row 2 of three, min(2, 1) selects row 1, the new last one.
    if (ListaCamposTabela->count() > 0) ListaCamposTabela->setCurrentRow(std::min(i, ListaCamposTabela->count() - 1));
}

// Rebuilding the offered list puts the column back in its place in the current order instead of at
// the end. A chosen name that origem_ does not hold simply disappears.
void TFConfPesq::PVoltaCampo(int i) {
    if (i < 0 || i >= ListaCamposSelecionados->count()) return;
    delete ListaCamposSelecionados->takeItem(i);
    PMontaListaTabela();
    if (ListaCamposSelecionados->count() > 0)
        ListaCamposSelecionados->setCurrentRow(std::min(i, ListaCamposSelecionados->count() - 1));
}

// Moves the items themselves: takeItem releases each one and addItem gives it to the other list.
// They land after the columns already chosen, in the order shown.
void TFConfPesq::PIncluiTodos() {
    while (ListaCamposTabela->count() > 0) ListaCamposSelecionados->addItem(ListaCamposTabela->takeItem(0));
}

void TFConfPesq::PVoltaTodos() {
    ListaCamposSelecionados->clear();
    PMontaListaTabela();
}

// Row 0 and "no row" (-1) have nowhere to go. Otherwise the selection follows the moved item, so
// repeated clicks keep raising the same column.
void TFConfPesq::SubirClick() {
    int i = ListaCamposSelecionados->currentRow();
    if (ListaCamposSelecionados->count() == 0 || i <= 0) return;
    auto* item = ListaCamposSelecionados->takeItem(i);
    ListaCamposSelecionados->insertItem(i - 1, item);
    ListaCamposSelecionados->setCurrentRow(i - 1);
}

void TFConfPesq::DescerClick() {
    int i = ListaCamposSelecionados->currentRow();
    if (ListaCamposSelecionados->count() == 0 || i < 0 || i >= ListaCamposSelecionados->count() - 1) return;
    auto* item = ListaCamposSelecionados->takeItem(i);
    // Once the item is out, its successor has slid into position i, so i + 1 lands behind it: in
    // A, B, C, moving A down from row 0 gives B, A, C.
    ListaCamposSelecionados->insertItem(i + 1, item);
    ListaCamposSelecionados->setCurrentRow(i + 1);
}

// Saves without closing. Success moves the focus to Sair; a failure rolls back, shows the error
// and leaves the lists as they are, so the user can try again.
void TFConfPesq::OkClick() {
    TConfPesquisa c;
    c.tabela = chave_;
    c.campos = JuntaCamposConfPesquisa(Selecionados());
    c.somenteFilialAtiva = CkSomenteFilialAtiva->isChecked() ? "S" : "N";
    c.decimais = static_cast<int>(Decimais->GetValue());
    DbMirvano().StartTransaction();
    try {
        TConfPesquisaDao(con_).Grava(c);
        DbMirvano().Commit();
    } catch (const std::exception& e) {
        DbMirvano().Rollback();
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return;
    }
    Sair->setFocus();
}

void TFConfPesq::Habilita(bool oferecidos) {
    LancarTodos->setEnabled(oferecidos);
    Lancar->setEnabled(oferecidos);
    for (QPushButton* b : {VoltarTodos, Voltar, Subir, Descer}) b->setEnabled(!oferecidos);
}

// Focus events only switch the buttons and still go on to the base class. A button taking the
// focus matches neither list, so the buttons keep their state and the click goes through. Keys
// handled here return true, which stops the control from processing them as well.
bool TFConfPesq::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (obj == ListaCamposTabela) Habilita(true);
        else if (obj == ListaCamposSelecionados) Habilita(false);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (k->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (obj == Decimais && enter) {
        focusNextChild();
        return true;
    }
    if (obj == Decimais && k->key() == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    if (obj == ListaCamposSelecionados && k->key() == Qt::Key_Left) {
        ListaCamposTabela->setFocus();
        return true;
    }
    if (obj == ListaCamposTabela && k->key() == Qt::Key_Right) {
        ListaCamposSelecionados->setFocus();
        return true;
    }
    if (obj == ListaCamposTabela && enter) {
        // With no current row the top one is selected first. On an empty list the index stays -1,
        // which PIncluiCampo ignores.
        if (ListaCamposTabela->currentRow() < 0 && ListaCamposTabela->count()) ListaCamposTabela->setCurrentRow(0);
        PIncluiCampo(ListaCamposTabela->currentRow());
        return true;
    }
    if (obj == ListaCamposSelecionados && (enter || k->key() == Qt::Key_Delete)) {
        if (ListaCamposSelecionados->currentRow() < 0 && ListaCamposSelecionados->count())
            ListaCamposSelecionados->setCurrentRow(0);
        PVoltaCampo(ListaCamposSelecionados->currentRow());
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

// Escape, Sair and the window's own close button arrive here through QDialog's reject. deleteLater
// waits for the event loop, so the handler that closed the dialog can still finish.
void TFConfPesq::done(int r) {
    Tempo->stop();
    if (FConfPesq == this) FConfPesq = nullptr;
    QDialog::done(r);
    deleteLater();
}
