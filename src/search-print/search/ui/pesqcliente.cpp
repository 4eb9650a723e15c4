/*
 * Finds customers by name, trade name, document or phone and hands the chosen code and name to the
 * caller through globals. The constructor prepares the query from the configured fields,
 * btnOkClick runs it into clientes_, and MostraLista puts the rows on the grid. The choice itself
 * is made in done(), which looks at ultimaTecla_: paths that accept a row leave 13 there before
 * closing. FechaLista takes the list apart and must run before the query or the rows change. When
 * the history option is on, a second tab follows the list and shows the current customer.
 */
#include "search-print/search/ui/pesqcliente.h"

#include <QScreen>
#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "core/usuariobo.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "search-print/search/ui/pesquisa_comum.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/parametrospesquisa.h"
#include "search-print/search/pesqglobais.h"
#include "platform/qt/escolhaaomexer.h"
#include "search-print/search/ui/confpesq.h"
#include "search-print/search/ui/historicocli.h"
#include "search-print/search/ui/radiogroup.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFPesqCliente* FPesqCliente = nullptr;

// Returned by reference so that another builder can be put in place before the dialog is
// constructed; the default makes the real history panel.
std::function<TQuadroHistoricoCli*(QWidget*)>& CriaHistoricoCli() {
    static std::function<TQuadroHistoricoCli*(QWidget*)> f = [](QWidget* aba) { return new TQuadroHistoricoCli(aba); };
    return f;
}

std::function<void()>& TFPesqCliente::AbreConfPesq() {
    static std::function<void()> f;
    return f;
}

namespace {
using pesquisaui::Botao;
using pesquisaui::Billmod;
} // namespace

TFPesqCliente::TFPesqCliente(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()), clientes_(std::make_unique<plat::RowSet>()) {
    setObjectName("FPesqCliente");
    setWindowTitle("Pesquisa Cliente");
    auto* raiz = new QVBoxLayout(this);
    PcPesquisa = new QTabWidget(this);
    PcPesquisa->setObjectName("PcPesquisa");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(PcPesquisa);
    raiz->addWidget(PcPesquisa);
    PagePesquisa = new QWidget();
    PagePesquisa->setObjectName("PagePesquisa");
    // Made without a parent, as the page goes on the tabs only while there is a list to show
    // history for. The destructor deals with it when it is off them.
    PageHistorico = new QWidget();
    PageHistorico->setObjectName("PageHistorico");
    // The layout is set now because the history panel is added later through
    // PageHistorico->layout().
    new QVBoxLayout(PageHistorico);
    PcPesquisa->addTab(PagePesquisa, "&Pesquisa");
    auto* l = new QVBoxLayout(PagePesquisa);
    auto* topo = new QHBoxLayout();
    auto* esq = new QVBoxLayout();
    lblNomeParcial = new QLabel("Digite parte do nome a ser pesquisado", PagePesquisa);
    lblNomeParcial->setObjectName("lblNomeParcial");
    edtNomeParcial = new QLineEdit(PagePesquisa);
    edtNomeParcial->setObjectName("edtNomeParcial");
    esq->addWidget(lblNomeParcial);
    esq->addWidget(edtNomeParcial);
    topo->addLayout(esq, 1);
    PesquisaPor = new TRadioGroup("Pesquisar por", {"&Nome Cliente", "Nome &Fantasia", "CNP&J/CPF", "&Telefone/Cel"}, 2,
                                  PagePesquisa);
    PesquisaPor->setObjectName("PesquisaPor");
    PesquisaPor->SetItemIndex(0);
    topo->addWidget(PesquisaPor);
    l->addLayout(topo);
    dbgrdPesquisa = new QTableView(PagePesquisa);
    dbgrdPesquisa->setObjectName("dbgrdPesquisa");
    // One line a customer: a name wider than its column is cut short, never wrapped onto a second
    // line that the row's height hides half of.
    dbgrdPesquisa->setWordWrap(false);
    dbgrdPesquisa->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* pesquisa = new QAction("Configurar Pesquisa", dbgrdPesquisa);
    pesquisa->setObjectName("Pesquisa");
    dbgrdPesquisa->addAction(pesquisa);
    connect(pesquisa, &QAction::triggered, this, [this] { PesquisaClick(); });
    l->addWidget(dbgrdPesquisa, 1);
    auto* baixo = new QHBoxLayout();
    CkMostraDesativ = new QCheckBox("Mostrar Clientes Desativados", PagePesquisa);
    CkMostraDesativ->setObjectName("CkMostraDesativ");
    baixo->addWidget(CkMostraDesativ, 1);
    btnOk = Botao("btnOk", "&Ok", PagePesquisa);
    btnLimpar = Botao("btnLimpar", "&Limpar", PagePesquisa);
    BtSair = Botao("BtSair", "&Sair", PagePesquisa);
    BtConfigurar = Botao("BtConfigurar", "&Configurar", PagePesquisa);
    for (QPushButton* b : {btnOk, btnLimpar, BtSair, BtConfigurar}) baixo->addWidget(b);
    l->addLayout(baixo);
    RgHistCliente = new QGroupBox(PagePesquisa);
    RgHistCliente->setObjectName("RgHistCliente");
    auto* lh = new QGridLayout(RgHistCliente);
    MostraHistCli = new QCheckBox(ToQString("Mostrar histórico de cliente"), RgHistCliente);
    MostraHistCli->setObjectName("MostraHistCli");
    BitBtn1 = Botao("BitBtn1", "&Ok", RgHistCliente);
    BitBtn2 = Botao("BitBtn2", "&Sair", RgHistCliente);
    lh->addWidget(MostraHistCli, 0, 0, 1, 2);
    lh->addWidget(BitBtn1, 1, 0);
    lh->addWidget(BitBtn2, 1, 1);
    RgHistCliente->hide();

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    PesquisaPor->onClick = [this](int) { PesquisaPorClick(); };
    connect(dbgrdPesquisa, &QTableView::doubleClicked, this, [this] {
        // A double click counts as Enter: done() takes the row only when the last key is 13.
        ultimaTecla_ = 13;
        close();
    });
    connect(PcPesquisa, &QTabWidget::currentChanged, this, [this] { PcPesquisaChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        plat::db::Query q(con_);
        q.SetSQL("Update Paraorc  Set ParaOrc.MostraHistoricoPesqCli = :MostraHistoricoPesqCli ");
        // The stored flag is inverted: a ticked box writes 0 and an unticked one writes 1. The
        // constructor and BtConfigurarClick read 0 as "show" in the same way.
        q.ParamByName("MostraHistoricoPesqCli").AsInteger(MostraHistCli->isChecked() ? 0 : 1);
        q.ExecSQL();
        plat::ShowMessage(plat::MsgKind::Information, "É necessário sair desta tela para validar as novas configurações.");
        FechaConfiguracao();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { FechaConfiguracao(); });
    connect(BtConfigurar, &QPushButton::clicked, this, [this] { BtConfigurarClick(); });

    // FormCreate
    CodClientePesq.clear();
    NomeClientePesq.clear();
    // Must run before any search, since btnOkClick builds on consulta_.baseSql and MostraLista on
    // its columns.
    PMontaSQLPesquisa();
    BtConfigurar->setVisible(EhUsuarioTopo(NomeUsuarioLogado));
    // Read once here, so a change saved in the settings window counts from the next time the
    // search is opened.
    historico_ = LeParametrosPesquisa(con_, CodEmpresaLogada).mostraHistoricoPesqCli == 0 ? "S" : "N";
    if (historico_ == "S") {
        HistoricoCli = CriaHistoricoCli()(PageHistorico);
        PageHistorico->layout()->addWidget(HistoricoCli);
        if (!HistoricoCli->Inicializado()) HistoricoCli->PInicializa();
        // As wide from the opening as the history's widest page: its page comes with the list,
        // and walking it never widens the window.
        PcPesquisa->addTab(PageHistorico, QString());
        PcPesquisa->setMinimumWidth(PcPesquisa->minimumSizeHint().width());
        // removeTab takes the page off the tabs without deleting it, so MostraLista can add the
        // same page again.
        PcPesquisa->removeTab(PcPesquisa->indexOf(PageHistorico));
    }
    plat::qt::FiltraControlesDaTela(this, this);
    // After the form's own filter, so that it sees the keys first.
    escolha_ = new plat::qt::EscolhaAoMexer(this, {edtNomeParcial, dbgrdPesquisa});
}

// A page that never went on the tabs has no parent to free it, so it is deleted by hand. While it
// is a tab, the tab widget owns it.
TFPesqCliente::~TFPesqCliente() {
    if (FPesqCliente == this) FPesqCliente = nullptr;
    if (PcPesquisa->indexOf(PageHistorico) < 0) delete PageHistorico;
}

// Rebuilds the query from the field list saved under COMBOCLIENTE; with nothing saved, an empty
// list is passed on. Any open list is closed first, because its columns came from the previous
// consulta_.
void TFPesqCliente::PMontaSQLPesquisa() {
    auto conf = TConfPesquisaDao(con_).Le("COMBOCLIENTE");
    auto nomes = LeCamposConfPesquisa(conf ? conf->campos : std::string());
    FechaLista();
    consulta_ = MontaConsultaCliente(nomes);
}

void TFPesqCliente::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    escolha_->Abriu();
    FormActivate();
}

// Restores the search mode, size and position that done() saved, then applies the user's
// restriction and prepares the text box. The restriction comes after the saved mode so that it
// overrides it.
void TFPesqCliente::FormActivate() {
    plat::TIniFile ini = Billmod();
    int modo = ini.ReadInteger("FPesqCliente", "ProcurarClientePor", 0);
    // The ini file can hold any number, so a mode outside 0 to 3 falls back to 0.
    PesquisaPor->SetItemIndex(modo >= 0 && modo <= 3 ? modo : 0);
    modoLimpar_ = PesquisaPor->ItemIndex();
    // The size and place it was left at, inside the display as it is now (a window closed while
    // maximised, or on a larger display, would open partly out of view).
    QSize tamanho(ini.ReadInteger("FPesqCliente", "Width", width()), ini.ReadInteger("FPesqCliente", "Height", height()));
    QPoint lugar(ini.ReadInteger("FPesqCliente", "Left", x()), ini.ReadInteger("FPesqCliente", "Top", y()));
    if (const QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        // resize() takes the size without the frame while move() places the frame itself, so the
        // frame's thickness is counted separately in both limits.
        const QSize moldura = frameGeometry().size() - size();
        tamanho = tamanho.boundedTo(area.size() - moldura);
        // QRect::right() is one less than left plus width, hence the + 1. On an area 1920 wide
        // starting at 0 with a 16-pixel frame, a saved width of 2000 becomes 1904, the highest
        // left is 1919 + 1 - 1904 - 16 = 0, and a saved left of 300 moves to 0. The inner max
        // keeps the upper bound from falling below the lower one, which std::clamp requires.
        lugar.setX(std::clamp(lugar.x(), area.left(), std::max(area.left(), area.right() + 1 - tamanho.width() - moldura.width())));
        lugar.setY(std::clamp(lugar.y(), area.top(), std::max(area.top(), area.bottom() + 1 - tamanho.height() - moldura.height())));
    }
    resize(tamanho);
    move(lugar);
    // These users may search by CNPJ/CPF only: the mode is fixed at 2 and the group disabled.
    // modoLimpar_ is changed too, or btnLimparClick would bring back the saved mode.
    if (TUsuarioBO::get().pesqClienteSomenteCPFCNPJ(NomeUsuarioLogado)) {
        PesquisaPor->SetItemIndex(2);
        PesquisaPor->setEnabled(false);
        modoLimpar_ = 2;
    }
    PesquisaPorClick();
    edtNomeParcial->setFocus();
    // done() drops this filter, so it is created when the window is activated without one.
    if (!roda_) roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::ToKeys);
}

// Fits the label and the validator to the mode. The two name modes keep what was typed, so
// switching between them does not lose it. The document and phone modes start with an empty box,
// since a name already there would not suit them. Mode 2 accepts digits alone; mode 3 has no
// validator, so punctuation may be typed.
void TFPesqCliente::PesquisaPorClick() {
    int m = PesquisaPor->ItemIndex();
    if (m <= 1) {
        lblNomeParcial->setText("Digite parte do nome a ser pesquisado");
        edtNomeParcial->setValidator(nullptr);
        return;
    }
    lblNomeParcial->setText(m == 2 ? "Digite o CNPJ ou CPF do cliente desejado" : "Digite o telefone ou celular do cliente desejado");
    edtNomeParcial->clear();
    edtNomeParcial->setFocus();
    if (m == 2) edtNomeParcial->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtNomeParcial));
    else edtNomeParcial->setValidator(nullptr);
}

// Takes the list apart from the outside in: helper, model, view, then the rows they refer to. The
// history tab goes too, as it describes a customer of that list. Safe to repeat when nothing is
// open.
void TFPesqCliente::FechaLista() {
    grade_.reset();
    modelo_.reset();
    dbgrdPesquisa->setModel(nullptr);
    clientes_ = std::make_unique<plat::RowSet>();
    aberta_ = false;
    int i = PcPesquisa->indexOf(PageHistorico);
    if (i >= 0) PcPesquisa->removeTab(i);
}

void TFPesqCliente::MostraLista() {
    std::vector<plat::qt::GridColumn> cols;
    auto rotulos = LeRotulosCamposLivres(con_);
    for (const auto& c : consulta_.colunas) {
        // A configured column missing from the result is skipped, so the model is not given a
        // field it cannot find.
        if (!clientes_->FindField(c.campo)) continue;
        plat::qt::GridColumn g;
        g.field = c.campo;
        // Free fields take their caption from the labels stored in the database; other columns
        // leave the caption unset.
        if (NumeroCampoLivre(c.campo).size()) g.caption = TituloCampoLivre(c.campo, rotulos, "Clie");
        cols.push_back(g);
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*clientes_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*dbgrdPesquisa, *modelo_);
    // The customer's name whole, as every column's text: the grid scrolls sideways instead.
    plat::qt::ColunasCabemOTexto(*dbgrdPesquisa);
    // The tab needs an open list with at least one row and the option turned on; the last test
    // avoids adding it twice.
    if (aberta_ && !clientes_->IsEmpty() && historico_ == "S" && PcPesquisa->indexOf(PageHistorico) < 0)
        PcPesquisa->addTab(PageHistorico, ToQString("&Histórico"));
}

// Either accepts the row already selected or runs a new search. A usual round: type "Silva" and
// press Enter, which moves to Ok; Enter again searches, empties the box and moves to the grid; a
// third Enter closes and takes the current row.
void TFPesqCliente::btnOkClick() {
    // A row the clerk chose in the list, with nothing new to search for, is taken as Enter in the
    // grid takes it: searching again would list everybody and lose her choice.
    if (aberta_ && !clientes_->IsEmpty() && edtNomeParcial->text().isEmpty() && dbgrdPesquisa->selectionModel() &&
        dbgrdPesquisa->selectionModel()->hasSelection()) {
        ultimaTecla_ = 13;
        close();
        return;
    }
    int modo = PesquisaPor->ItemIndex();
    try {
        // The old list goes before the query runs, so a failed search does not leave earlier
        // customers on the grid.
        FechaLista();
        std::string texto = FromQString(edtNomeParcial->text());
        auto s = MontaSqlPesquisaCliente(consulta_.baseSql, modo, texto, CkMostraDesativ->isChecked());
        // The text is already in s by now. Emptying the box lets a later Ok take the selected row
        // instead of searching again.
        if (!texto.empty()) edtNomeParcial->clear();
        plat::db::Query q(con_);
        q.SetSQL(s.sql);
        for (const auto& [nome, valor] : s.parametros) q.ParamByName(nome).AsString(valor);
        clientes_->LoadFromQuery(q);
        // True after any search that loaded, even one with no rows, so code that reads the current
        // customer also checks IsEmpty.
        aberta_ = true;
        MostraLista();
        if (clientes_->IsEmpty()) {
            plat::ShowMessage(plat::MsgKind::Information,
                              modo == 2   ? "Não há nenhum cliente com este CNPJ/CPF."
                              : modo == 3 ? "Não há nenhum cliente com este telefone ou celular."
                                          : "Não existem clientes cadastrados com essas iniciais.");
            edtNomeParcial->clear();
            edtNomeParcial->setFocus();
        } else {
            dbgrdPesquisa->setFocus();
        }
    } catch (const std::exception& e) {
        // A failure is reported here and the window stays open for another try.
        plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu o seguinte erro na pesquisa de Clientes:\r" + std::string(e.what()));
        edtNomeParcial->clear();
        edtNomeParcial->setFocus();
    }
}

void TFPesqCliente::btnLimparClick() {
    FechaLista();
    if (edtNomeParcial->isEnabled()) {
        edtNomeParcial->clear();
        edtNomeParcial->setFocus();
    }
    CkMostraDesativ->setChecked(false);
    // Goes back to the mode the window opened with, not the one last picked. PesquisaPorClick then
    // brings the label and the validator in line with it.
    PesquisaPor->SetItemIndex(modoLimpar_);
    PesquisaPorClick();
}

void TFPesqCliente::PcPesquisaChange() {
    // Leaving the history page also fires this signal, and HistoricoCli is null when the option is
    // off.
    if (PcPesquisa->currentWidget() != PageHistorico || !HistoricoCli) return;
    // The history is loaded for the row current at the moment the tab is opened; without one the
    // code is empty. It has to be set before the calls below.
    HistoricoCli->CodigoCliente = aberta_ && !clientes_->IsEmpty() ? clientes_->FieldByName("CODCLIENTE").AsString() : "";
    if (!HistoricoCli->Inicializado()) HistoricoCli->PInicializa();
    HistoricoCli->PMostraObservacao();
    HistoricoCli->MostraAbaHistorico();
    HistoricoCli->PMontaHistorico();
}

void TFPesqCliente::BtConfigurarClick() {
    // A small window of its own, made once per search screen, that the group moves into: on the
    // search's page it would lie over the fields, never placed.
    if (!configuracao_) {
        configuracao_ = new QDialog(this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        configuracao_->setObjectName("Configuracao");
        configuracao_->setWindowTitle(ToQString("Configuração"));
        auto* l = new QVBoxLayout(configuracao_);
        // Adding the group to this layout moves it out of PagePesquisa and makes the new window
        // its parent.
        l->addWidget(RgHistCliente);
    }
    // Read from the database at each opening, so a tick left unsaved last time is forgotten.
    MostraHistCli->setChecked(LeParametrosPesquisa(con_, CodEmpresaLogada).mostraHistoricoPesqCli == 0);
    RgHistCliente->show();
    // The original's client area where the texts fit in it, larger where they need more.
    configuracao_->setFixedSize(configuracao_->sizeHint().expandedTo(QSize(174, 73)));
    if (const QScreen* tela = screen()) configuracao_->move(tela->availableGeometry().center() - configuracao_->rect().center());
    MostraHistCli->setFocus();
    configuracao_->exec();
}

void TFPesqCliente::FechaConfiguracao() {
    if (configuracao_) configuracao_->close();
    RgHistCliente->hide();
}

void TFPesqCliente::PesquisaClick() {
    // The grid's context menu offers this action to everyone, unlike the Configurar button, so the
    // right is checked here.
    if (!EhUsuarioTopo(NomeUsuarioLogado)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Você não tem acesso a configuração dos campos de pesquisa!");
        return;
    }
    DefineTabelaConfPesquisa("COMBOCLIENTE");
    if (AbreConfPesq()) AbreConfPesq()();
    else {
        // Created once without a parent and kept in the global, so it is not destroyed with this
        // window.
        if (!FConfPesq) FConfPesq = new TFConfPesq(nullptr, &con_);
        FConfPesq->exec();
    }
    // The configured fields may have changed, so the query is rebuilt, which also closes the open
    // list.
    PMontaSQLPesquisa();
}

// Gives the window its keyboard flow and records the last key for done(). The order of the tests
// matters: closing and the settings window come first, then key release and loss of focus, and the
// key presses last.
bool TFPesqCliente::eventFilter(QObject* obj, QEvent* event) {
    // Closing moves the focus, and with 13 still recorded the test below would ask to close again.
    if (fechando_) return QDialog::eventFilter(obj, event);
    // The settings window's keys are its own (Esc closes it alone).
    if (configuracao_ && obj->isWidgetType() && configuracao_->isAncestorOf(static_cast<QWidget*>(obj)))
        return QDialog::eventFilter(obj, event);
    // Enter counts only while it is held down; once released, closing the window by other means
    // chooses nobody.
    if (event->type() == QEvent::KeyRelease) ultimaTecla_ = 0;
    if (event->type() == QEvent::FocusOut && obj == dbgrdPesquisa && ultimaTecla_ == 13) {
        close();
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Enter and Esc are stored as 13 and 27, other keys as their Qt code. Both Enter keys give the
    // same 13 that done() tests for.
    ultimaTecla_ = enter ? 13 : k->key() == Qt::Key_Escape ? 27 : k->key();
    if (enter) {
        if (obj == btnOk) {
            btnOkClick();
            return true;
        }
        if (obj == edtNomeParcial) {
            // A user held to CNPJ/CPF may not go on with an empty box; the others may, and Ok then
            // searches without a text.
            if (PesquisaPor->ItemIndex() == 2 && !PesquisaPor->isEnabled() &&
                plat::Trim(FromQString(edtNomeParcial->text())).empty()) {
                plat::ShowMessage(plat::MsgKind::Warning, "Campo de pesquisa não pode ficar em branco!");
                edtNomeParcial->setFocus();
            } else {
                btnOk->setFocus();
            }
            return true;
        }
        if (obj == dbgrdPesquisa) {
            // ultimaTecla_ was set to 13 just above, so done() takes the current row.
            close();
            return true;
        }
        // In the remaining controls Enter moves on like Tab.
        focusNextChild();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        // Esc works in two steps: with text typed or a list open it clears the search, and on a
        // clean window it closes it.
        if (!edtNomeParcial->text().isEmpty() || aberta_) btnLimparClick();
        else close();
        return true;
    }
    // Up goes back one control, except in the grid, where it has to move between rows.
    if (k->key() == Qt::Key_Up && obj != dbgrdPesquisa) {
        focusPreviousChild();
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

// close() arrives here through reject(), so r does not tell whether a customer was chosen; the
// globals do. The guard makes a second call during closing do nothing.
void TFPesqCliente::done(int r) {
    if (fechando_) return;
    fechando_ = true;
    // The row is taken only when Enter or its equivalent ended the window, the list has rows and
    // escolha_ allows it. Otherwise the code stays as the constructor left it, empty unless
    // something else set it.
    if (ultimaTecla_ == 13 && aberta_ && !clientes_->IsEmpty() && escolha_->PodeEscolher()) {
        CodClientePesq = clientes_->FieldByName("CODCLIENTE").AsString();
        plat::db::Query q(con_);
        q.SetSQL("Select Nome, Endereco, Bairro, CodCidade From Cliente Where CodCliente = :PCodCliente");
        q.ParamByName("PCodCliente").AsString(CodClientePesq);
        q.Open();
        // The name is read again from Cliente by code, so it does not depend on the columns
        // configured for the list. A customer no longer found gives an empty name.
        NomeClientePesq = q.Eof() ? std::string() : q.FieldByName("Nome").AsString();
    }
    // Saved whether or not a customer was chosen, under the keys FormActivate reads.
    plat::TIniFile ini = Billmod();
    ini.WriteInteger("FPesqCliente", "ProcurarClientePor", PesquisaPor->ItemIndex());
    ini.WriteInteger("FPesqCliente", "Width", width());
    ini.WriteInteger("FPesqCliente", "Height", height());
    ini.WriteInteger("FPesqCliente", "Top", y());
    ini.WriteInteger("FPesqCliente", "Left", x());
    roda_.reset();
    if (FPesqCliente == this) FPesqCliente = nullptr;
    QDialog::done(r);
}
