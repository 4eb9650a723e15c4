/*
 * Runs the screen that keeps a customer's fuel-supply contract: inserting, changing, deleting,
 * consulting, searching by period and printing. A button stores the operation in ModoAutAbast and
 * PExecutaOpcao enables the fields for it; CodClienteExit2 then looks the customer up and loads an
 * existing contract through PMostraDados. BtOkClick runs the exit checks in a fixed order before
 * PGravaDados turns the fields and grids into the structures that the data side writes.
 * ContratoEmTela tells whether a change or deletion acts on the contract shown or has to ask for a
 * customer first. A search fills pesquisa_, which the list shows and the previous and next buttons
 * step through, while HabilitaOpcao brings the screen back to idle according to the user's access
 * level.
 */
#include "backoffice/customer-satellites/abastecimento/ui/autabast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "backoffice/registries/ui/abrejanela.h"
#include "core/acessos.h"
#include "core/ui/campomascarado.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/stringgrid.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/localizacadastro.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/customer-satellites/abastecimento/contratoabastecimento.h"
#include "backoffice/customer-satellites/abastecimento/ui/consclieemitecf.h"
#include "backoffice/customer-satellites/abastecimento/ui/digitadata.h"
#include "backoffice/customer-satellites/ui/listasuspensa.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The operation under way: "I" inserts, "A" changes, "E" deletes, "C" consults, "P" shows a
// contract through Voltacons, and empty means idle. The operation buttons set it before calling
// PExecutaOpcao, which copies it to modo_; HabilitaOpcao clears both.
std::string ModoAutAbast;
// True while the search list or a contract reached from it or from a consultation is on screen. It
// lets a change or deletion work on that contract without asking for the code, and makes Esc go
// back to the idle screen instead of closing.
bool ContratoEmTela = false;
// The one screen registered as open; the constructor sets it, and the destructor and Esquece clear
// it.
TFAutAbast* FAutAbast = nullptr;

namespace {

// The text of the date field when nothing was typed: the mask keeps its slashes, so a blank date
// has to be compared with this and not with an empty string.
constexpr const char* kDataVazia = "  /  /    ";

std::string Txt(const QLineEdit* e) { return FromQString(e->text()); }

// The box spans both columns because the layout it goes into also has a row with a label and a
// field side by side, the voucher limit.
QCheckBox* Caixa(const char* nome, const char* texto, QWidget* pai, QGridLayout* g, int linha) {
    auto* c = new QCheckBox(ToQString(texto), pai);
    c->setObjectName(nome);
    g->addWidget(c, linha, 0, 1, 2);
    return c;
}

} // namespace

// ---------------------------------------------------------------- openings

std::function<std::pair<std::string, std::string>()>& TFAutAbast::PesquisaCliente() {
    // The function is a static returned by reference, so a caller can put another one in its place
    // and the screen will use that. This default runs the search dialog, built once and kept, and
    // takes the result from the two globals; CodClienteExit2 treats a blank code as no choice.
    static std::function<std::pair<std::string, std::string>()> f = [] {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente();
        FPesqCliente->exec();
        return std::make_pair(CodClientePesq, NomeClientePesq);
    };
    return f;
}

// Works like PesquisaCliente, with the product dialog and its own pair of result globals.
std::function<std::pair<std::string, std::string>()>& TFAutAbast::PesquisaProduto() {
    static std::function<std::pair<std::string, std::string>()> f = [] {
        if (!FPesqProduto) FPesqProduto = new TFPesqProduto();
        FPesqProduto->exec();
        return std::make_pair(CodProdutoPesq, DescricaoProdutoPesq);
    };
    return f;
}

// Asks for the two dates of a search or report. The arguments are filled only when the dialog is
// confirmed; on false, BtPesqClick and PImprime give up without changing anything on screen.
std::function<bool(std::string&, std::string&)>& TFAutAbast::DigitaPeriodo() {
    static std::function<bool(std::string&, std::string&)> f = [](std::string& ini, std::string& fim) {
        if (!TFDigitaData::Pergunta()) return false;
        ini = DataInicial;
        fim = DataFinal;
        return true;
    };
    return f;
}

std::function<void()>& TFAutAbast::AbreClientesCF() {
    static std::function<void()> f = [] {
        // The result of new is not stored here: the next line relies on the constructor having set
        // FConsClieEmiteCF, in the same way that this screen's constructor sets FAutAbast.
        if (!FConsClieEmiteCF) new TFConsClieEmiteCF();
        FConsClieEmiteCF->exec();
    };
    return f;
}

std::function<void()>& TFAutAbast::AbreCadastroClientes() {
    static std::function<void()> f = [] {
        // The permission is asked for only when the customer screen has still to be created; one
        // that already exists is simply shown.
        if (!FCadClie && !TMenuPrin::PodeAbrir("FCadClie")) return;
        if (!FCadClie) FCadClie = new TFCadClie();
        FCadClie->show();
    };
    return f;
}

QWidget* AbreFAutAbast() {
    // The user's level is read from the access rows each time the screen opens: it comes from the
    // customer screen, never through a menu entry that would have read it.
    if (!FAutAbast)
        GravaNivelAcessoCache("FAutAbast", plat::IntToStr(TFuncoes::nivelAcesso(DbMirvano().Conexao(), NomeUsuarioLogado,
                                                                                 kOpcaoContratoAbastecimento)));
    return AbreJanelaUnica(FAutAbast, "FAutAbast");
}

// Puts this screen in front of the customer screen's opening routine. The routine found there is
// copied before it is replaced, so other class names still reach it; calling through the replaced
// one instead would recurse without end.
void InstalaContratosAbastecimento() {
    auto anterior = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [anterior](const std::string& classe, const std::string& titulo) {
        if (classe == "TFAutAbast") AbreFAutAbast();
        else if (anterior) anterior(classe, titulo);
    };
}

// ---------------------------------------------------------------- construction

TFAutAbast::TFAutAbast(QWidget* parent, plat::db::Connection* conexao)
    : TFRegistro("FAutAbast", "Contrato de Abastecimento", parent),
      con_(conexao ? *conexao : DbMirvano().Conexao()) {
    // Registered at once, so code that goes through the global finds the screen while it is still
    // being built.
    FAutAbast = this;
    // A new screen starts idle, whatever an earlier one left behind.
    ModoAutAbast.clear();
    ContratoEmTela = false;
    btnVideoTrei->hide();
    // The order matters: CarregaPrazos fills the combo made by CriaControles, and PCamposLimpa and
    // PCamposNaoEnabled further down use both the controls and the three grids.
    CriaControles();
    CriaGrades();
    LigaGrades();
    CarregaPrazos();
    TipoPagto->SetItemIndex(1);
    MostraPainelPagamento();
    Carencia->setText("0");

    LigaBotoes(this);
    // An opening function may have been emptied, so it is tested before the call; calling an empty
    // std::function would throw.
    connect(BtClientesCF, &QPushButton::clicked, this, [] { if (AbreClientesCF()) AbreClientesCF()(); });
    connect(BtIncCliente, &QPushButton::clicked, this, [] { if (AbreCadastroClientes()) AbreCadastroClientes()(); });
    connect(BtIncPrazo, &QPushButton::clicked, this,
            [] { TRegistrosCliente::Abre("TCadCdPra", "Cadastro de Prazos de Pagamento"); });
    connect(GridClienteAut, &QTableView::doubleClicked, this, [this] { Voltacons(); });

    // The buttons start as laid out; the access level applies from the first return to idle.
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    GridClienteAut->hide();
    PCamposLimpa();
    PCamposNaoEnabled();
    ObservaFilhos();
    // After the screen's own filters: keys typed in the open list belong to the list. Closed by the
    // mouse or by a key other than Enter and Esc, the term's list hands on to the next control.
    new satelites::FechamentoLista(MostraPrazo, [this](int tecla) {
        if (!satelites::TeclaFechaSemSeguir(tecla)) focusNextChild();
    });
}

// The grid helper was built on the model and the model on the rows of pesquisa_, so they are
// released in the reverse order, whatever the order in which the members are declared. The global
// is cleared only if it still points here, so that a newer screen stays registered.
TFAutAbast::~TFAutAbast() {
    grade_.reset();
    modelo_.reset();
    if (FAutAbast == this) FAutAbast = nullptr;
}

// Brings the shared state back to what it is with no screen open, without destroying this one.
// Unlike the destructor, it also clears the mode and the contract flag.
void TFAutAbast::Esquece() {
    ModoAutAbast.clear();
    ContratoEmTela = false;
    if (FAutAbast == this) FAutAbast = nullptr;
}

// Besides recording the use of the routine under the window's title, each showing starts on the
// vehicles page, whichever page was left open before.
void TFAutAbast::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    PageControl->setCurrentWidget(TabVeiculos);
}

// Builds the controls and their layout; values come later, from PCamposLimpa or PMostraDados. The
// object names repeat the member names, so a control can be found by name from outside the class.
void TFAutAbast::CriaControles() {
    auto* topo = new QGridLayout();
    auto rotulo = [this](const char* nome, const char* texto) {
        auto* l = new QLabel(ToQString(texto), this);
        l->setObjectName(nome);
        return l;
    };
    CodCliente = new QLineEdit(this);
    CodCliente->setObjectName("CodCliente");
    CodCliente->setMaxLength(8);
    MostraCliente = new QLineEdit(this);
    MostraCliente->setObjectName("MostraCliente");
    MostraCliente->setReadOnly(true);
    BtIncCliente = BotaoRegistro("BtIncCliente", "Inclui Clientes", this);
    plat::qt::BotaoAoLado(BtIncCliente, QKeySequence(Qt::ALT | Qt::Key_D));
    DtAutorizacao = new plat::qt::MaskedEdit("99/99/9999;1;_", this);
    DtAutorizacao->setObjectName("DtAutorizacao");
    BtClientesCF = BotaoRegistro("BtClientesCF", "Clientes C&F", this);
    topo->addWidget(rotulo("lblCliente", "Cliente:"), 0, 0);
    topo->addWidget(CodCliente, 0, 1);
    topo->addWidget(MostraCliente, 0, 2);
    topo->addWidget(BtIncCliente, 0, 3);
    topo->addWidget(rotulo("lblDtAutorizacao", "Data da Autorização:"), 1, 0);
    topo->addWidget(DtAutorizacao, 1, 1);
    topo->addWidget(BtClientesCF, 1, 3);
    corpo_->addLayout(topo);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    auto pagina = [this](const char* nome, const char* titulo) {
        auto* p = new QWidget(PageControl);
        p->setObjectName(nome);
        PageControl->addTab(p, ToQString(titulo));
        return p;
    };
    TabVeiculos = pagina("TabVeiculos", "Veículos");
    TabPrecos = pagina("TabPrecos", "Preços Promocionais");
    TabProdutos = pagina("TabProdutos", "Produtos Autorizados");
    TabConfiguracoes = pagina("TabConfiguracoes", "Configurações");
    TabPagamentos = pagina("TabPagamentos", "Pagamentos");
    corpo_->addWidget(PageControl, 1);
    // The pages are changed by a click or Ctrl+Tab; Enter goes from the date into the page's fields,
    // never onto the page tabs.
    PageControl->setFocusPolicy(Qt::NoFocus);
    PageControl->tabBar()->setFocusPolicy(Qt::NoFocus);

    auto* gc = new QGridLayout(TabConfiguracoes);
    int l = 0;
    ExigeAut = Caixa("ExigeAut", "Exige autorização no abastecimento", TabConfiguracoes, gc, l++);
    ImprimeNotinha = Caixa("ImprimeNotinha", "Imprime Notinha no Cupom", TabConfiguracoes, gc, l++);
    PlacaObrigatoria = Caixa("PlacaObrigatoria", "Placa obrigatória na venda", TabConfiguracoes, gc, l++);
    ExigeKm = Caixa("ExigeKm", "Exige KM no abastecimento", TabConfiguracoes, gc, l++);
    UsaCartaFrete = Caixa("UsaCartaFrete", "Utiliza Carta Frete", TabConfiguracoes, gc, l++);
    UsaNotinhas = Caixa("UsaNotinhas", "Utiliza notinha(s)", TabConfiguracoes, gc, l++);
    UsaVale = Caixa("UsaVale", "Utiliza vale adiantamento", TabConfiguracoes, gc, l++);
    LimiteVale = new TNumEdit(TabConfiguracoes);
    LimiteVale->setObjectName("LimiteVale");
    LimiteVale->SetDecimals(2);
    auto* lv = new QLabel(ToQString("Vr Limite Vale R$ "), TabConfiguracoes);
    lv->setObjectName("lblLimiteVale");
    gc->addWidget(lv, l, 0);
    gc->addWidget(LimiteVale, l++, 1);
    UsaCtf = Caixa("UsaCtf", "Utiliza CTF", TabConfiguracoes, gc, l++);
    SomenteCheque = Caixa("SomenteCheque", "Venda somente com cheque", TabConfiguracoes, gc, l++);

    auto* gp = new QGridLayout(TabPagamentos);
    TipoPagto = new TRadioGroup("  Forma de Pagto.  ", {"Dia fixo do mês", "Pagto. a Prazo", "Dia fixo Semanal"}, 1,
                                TabPagamentos);
    TipoPagto->setObjectName("TipoPagto");
    // Each payment type has its own panel, so a click on the group has to refresh which one is
    // visible. Code that sets the index itself also calls MostraPainelPagamento afterwards.
    TipoPagto->onClick = [this](int) { MostraPainelPagamento(); };
    gp->addWidget(TipoPagto, 0, 0, 3, 1);
    PanelDiaFixo = new QWidget(TabPagamentos);
    PanelDiaFixo->setObjectName("PanelDiaFixo");
    auto* gd = new QGridLayout(PanelDiaFixo);
    DiaVenc = new QLineEdit(PanelDiaFixo);
    DiaVenc->setObjectName("DiaVenc");
    DiaVenc->setMaxLength(2);
    DiaVenc->setToolTip(ToQString("Caso digite 31 no dia de vencimento, o sistema assumirá o último dia do mês para "
                                  "os meses com menos de 31 dias."));
    PagtoQuinzenal = new QCheckBox(ToQString("Pagamento Quinzenal"), PanelDiaFixo);
    PagtoQuinzenal->setObjectName("PagtoQuinzenal");
    auto* ldv = new QLabel(ToQString("Dia de vencimento:"), PanelDiaFixo);
    ldv->setObjectName("lblDiaVenc");
    gd->addWidget(ldv, 0, 0);
    gd->addWidget(DiaVenc, 0, 1);
    gd->addWidget(PagtoQuinzenal, 1, 0, 1, 2);
    PanelPrazo = new QWidget(TabPagamentos);
    PanelPrazo->setObjectName("PanelPrazo");
    auto* gz = new QHBoxLayout(PanelPrazo);
    CodPrazo = new QLineEdit(PanelPrazo);
    CodPrazo->setObjectName("CodPrazo");
    CodPrazo->setMaxLength(3);
    MostraPrazo = new QComboBox(PanelPrazo);
    MostraPrazo->setObjectName("MostraPrazo");
    BtIncPrazo = BotaoRegistro("BtIncPrazo", "Inclui Prazos", PanelPrazo);
    plat::qt::BotaoAoLado(BtIncPrazo, QKeySequence(Qt::ALT | Qt::Key_Z));
    gz->addWidget(CodPrazo);
    gz->addWidget(MostraPrazo, 1);
    gz->addWidget(BtIncPrazo);
    PanelSemanal = new QWidget(TabPagamentos);
    PanelSemanal->setObjectName("PanelSemanal");
    auto* gs = new QHBoxLayout(PanelSemanal);
    DiaSemanal = new TRadioGroup("", {"Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado"}, 4,
                                 PanelSemanal);
    DiaSemanal->setObjectName("DiaSemanal");
    gs->addWidget(DiaSemanal);
    gp->addWidget(PanelDiaFixo, 0, 1);
    gp->addWidget(PanelPrazo, 1, 1);
    gp->addWidget(PanelSemanal, 2, 1);
    Carencia = new QLineEdit(TabPagamentos);
    Carencia->setObjectName("Carencia");
    Carencia->setMaxLength(2);
    auto* lc = new QLabel(ToQString("Dias de carência:"), TabPagamentos);
    lc->setObjectName("lblCarencia");
    gp->addWidget(lc, 3, 0);
    gp->addWidget(Carencia, 3, 1);

    // The term's code and its list follow each other.
    connect(CodPrazo, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int i = MostraPrazo->findData(t.trimmed());
        MostraPrazo->setCurrentIndex(i);
    });
    connect(MostraPrazo, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        CodPrazo->setText(MostraPrazo->itemData(i).toString());
    });

    GridClienteAut = new QTableView(this);
    GridClienteAut->setObjectName("GridClienteAut");
    GridClienteAut->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridClienteAut->setSelectionMode(QAbstractItemView::SingleSelection);
    GridClienteAut->setEditTriggers(QAbstractItemView::NoEditTriggers);
    corpo_->addWidget(GridClienteAut, 1);
    resize(720, 520);
}

// Each entry shows the description and carries the trimmed code as its data. The other methods
// find a term with findData on a trimmed code, so an entry kept with padding would not be matched.
void TFAutAbast::CarregaPrazos() {
    MostraPrazo->clear();
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODPRAZO, DESCRICAO FROM CONDPAG ORDER BY DESCRICAO");
    q.Open();
    for (; !q.Eof(); q.Next())
        MostraPrazo->addItem(ToQString(q.FieldByName("DESCRICAO").AsString()),
                             ToQString(plat::Trim(q.FieldByName("CODPRAZO").AsString())));
    // A combo box selects its first entry when items are added to an empty one; this undoes that,
    // so no term looks chosen before the user picks one.
    MostraPrazo->setCurrentIndex(-1);
}

// Reloads the terms so that one registered meanwhile, for example through BtIncPrazo, appears in
// the list. The choice is restored by code and not by position, since a new description can shift
// the alphabetical order; a code that is gone leaves the list without a choice.
void TFAutAbast::FormActivate() {
    const QVariant escolhido = MostraPrazo->currentData();
    CarregaPrazos();
    if (escolhido.isValid()) MostraPrazo->setCurrentIndex(MostraPrazo->findData(escolhido));
}

// Shows the panel that matches the payment type: 0 the day of the month, 1 the term, 2 the
// weekday. The hidden panels keep their values, and Contrato still reads them when saving.
void TFAutAbast::MostraPainelPagamento() {
    const int t = TipoPagto->ItemIndex();
    PanelDiaFixo->setVisible(t == 0);
    PanelPrazo->setVisible(t == 1);
    PanelSemanal->setVisible(t == 2);
}

// ---------------------------------------------------------------- states

void TFAutAbast::PCamposLimpa() {
    // Sets the defaults of a blank contract: payment by term, due day 1, no grace days, Sunday as
    // the weekday. Clearing carregado_ is part of it, because PExclui deletes the customer named
    // there and must find nothing once the screen is blank.
    DtAutorizacao->Clear();
    CodCliente->clear();
    MostraCliente->clear();
    for (QCheckBox* c : {ExigeAut, ImprimeNotinha, PlacaObrigatoria, ExigeKm, UsaCartaFrete, UsaNotinhas, UsaVale,
                         UsaCtf, SomenteCheque, PagtoQuinzenal})
        c->setChecked(false);
    for (plat::qt::StringGrid* g : {GridPlacas, GridProd, GridProdLib}) g->Limpa();
    DiaVenc->setText("1");
    Carencia->setText("0");
    CodPrazo->clear();
    MostraPrazo->setCurrentIndex(-1);
    TipoPagto->SetItemIndex(1);
    DiaSemanal->SetItemIndex(0);
    MostraPainelPagamento();
    LimiteVale->SetValue(0);
    carregado_.clear();
}

// Opens the fields for an operation that starts from the customer's code. The voucher limit is
// disabled last because PCamposEnabled2 has just enabled it.
void TFAutAbast::PCamposEnabled() {
    PCamposEnabled2();
    CodCliente->setEnabled(true);
    BtIncCliente->setEnabled(true);
    LimiteVale->setEnabled(false);
}

// Opens the contract's fields but leaves the customer's code as it is. A change uses this once the
// customer is settled, so the save cannot go to another code.
void TFAutAbast::PCamposEnabled2() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             DtAutorizacao, GridPlacas, GridProd, GridProdLib, ExigeAut, ImprimeNotinha, PlacaObrigatoria, ExigeKm,
             UsaCartaFrete, UsaNotinhas, UsaVale, UsaCtf, SomenteCheque, DiaVenc, Carencia, PagtoQuinzenal, CodPrazo,
             MostraPrazo, BtIncPrazo, DiaSemanal, TipoPagto, LimiteVale})
        w->setEnabled(true);
}

// The counterpart of the two methods above. Disabled fields also matter to the exit checks: the
// ones for the customer, the date and the due day accept a disabled field without looking at it.
void TFAutAbast::PCamposNaoEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             CodCliente, MostraCliente, BtIncCliente, DtAutorizacao, GridPlacas, GridProd, GridProdLib, ExigeAut,
             ImprimeNotinha, PlacaObrigatoria, ExigeKm, UsaCartaFrete, UsaNotinhas, UsaVale, UsaCtf, SomenteCheque,
             DiaVenc, Carencia, PagtoQuinzenal, CodPrazo, MostraPrazo, BtIncPrazo, DiaSemanal, TipoPagto, LimiteVale})
        w->setEnabled(false);
}

void TFAutAbast::PCamposVisiveis() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodCliente, MostraCliente, BtIncCliente, DtAutorizacao,
                                                       BtClientesCF, PageControl})
        w->show();
}

// The return to idle, reached after a cancel, an Esc or leaving a contract. Level 3 gets every
// operation, level 2 all but deletion, level 1 only consultation and search; the focus goes to the
// first operation the level offers. It leaves the fields alone, so callers clear and disable them
// first.
void TFAutAbast::HabilitaOpcao() {
    EdicaoRecomeca();
    ModoAutAbast.clear();
    modo_.clear();
    // Idle at every level: the operation left behind no longer names itself.
    SetPainel(0, "");
    BtClientesCF->setEnabled(true);
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    // The level comes from the one stored for this form, which AbreFAutAbast refreshes before it
    // creates the screen.
    const std::string n = NivelAcessoForm(static_cast<QWidget*>(this));
    if (n == "3" || n == "2") {
        HabilitaOperacoes(true);
        BtExc->setEnabled(n == "3");
        BtInc->setFocus();
    } else if (n == "1") {
        HabilitaOperacoes(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtCons->setFocus();
    }
    // A level that grants nothing disables the screen's buttons, but never the way out of it.
    BtSair->setEnabled(true);
}

// Starts the operation named in ModoAutAbast. Everything is disabled first and each branch opens
// only what it needs. BtOkClick and PExclui also call it again after finishing, so the user can go
// on with the next customer in the same operation.
void TFAutAbast::PExecutaOpcao() {
    EdicaoRecomeca();
    modo_ = ModoAutAbast;
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista, BtAnterior, BtProximo}) b->setEnabled(false);
    PCamposNaoEnabled();
    const std::string& m = ModoAutAbast;
    if (m == "I") {
        SetPainel(0, "Inclusão");
        BtClientesCF->setEnabled(false);
        BtOk->setEnabled(true);
        PCamposEnabled();
        PCamposLimpa();
        // Set after PCamposLimpa, which would blank it again: a new contract proposes the working
        // date.
        DtAutorizacao->SetValue(DataTrabalhoTexto);
        PageControl->setCurrentWidget(TabVeiculos);
        CodCliente->setFocus();
    } else if (m == "A" && ContratoEmTela) {
        // The contract shown is kept: nothing is cleared and the customer's code stays disabled,
        // so CodClienteExit2 will not read the contract again over the user's edits.
        SetPainel(0, "Alteração");
        BtIncCliente->setEnabled(false);
        BtClientesCF->setEnabled(false);
        BtOk->setEnabled(true);
        PCamposEnabled2();
        DtAutorizacao->setFocus();
    } else if (m == "E" && ContratoEmTela) {
        SetPainel(0, "Exclusão");
        PExclui();
        CodCliente->setEnabled(true);
        CodCliente->setFocus();
    } else if (m == "A" || m == "E" || m == "C") {
        SetPainel(0, m == "A" ? "Alteração" : m == "E" ? "Exclusão" : "Consulta");
        if (m != "C") {
            BtClientesCF->setEnabled(false);
            BtOk->setEnabled(true);
        }
        // No contract is on screen, so the operation begins with an empty form and the customer's
        // code; CodClienteExit2 loads the contract when the code is confirmed. The code has to be
        // enabled before it is given the focus, since a disabled field cannot take it.
        PCamposLimpa();
        PCamposEnabled();
        CodCliente->setFocus();
    }
}

void TFAutAbast::BtIncClick() {
    ModoAutAbast = "I";
    PExecutaOpcao();
}
void TFAutAbast::BtAltClick() {
    ModoAutAbast = "A";
    PExecutaOpcao();
}
void TFAutAbast::BtExcClick() {
    ModoAutAbast = "E";
    PExecutaOpcao();
}
void TFAutAbast::BtConsClick() {
    ModoAutAbast = "C";
    PExecutaOpcao();
}

// Tells the exit checks whether the user is confirming the form or just leaving a field. The flag
// covers an OK that reaches BtOkClick without the button holding the focus. An empty customer, for
// instance, is an error on OK but opens the search otherwise.
bool TFAutAbast::OkComFoco() const { return okValidando_ || BtOk->hasFocus(); }

// ---------------------------------------------------------------- field checks

bool TFAutAbast::CodClienteExit2() {
    // A disabled code was already accepted or belongs to the contract on screen. Returning here
    // keeps an OK during a change from loading the stored contract over the edited fields.
    if (!CodCliente->isEnabled()) return true;
    // A refused customer empties the whole form, so data of one customer cannot remain beside the
    // code of the next. The focus comes back to the code for another try.
    auto falha = [this](const char* mensagem) {
        plat::ShowMessage(plat::MsgKind::Warning, mensagem);
        PCamposLimpa();
        CodCliente->setFocus();
        return false;
    };
    std::string codigo = plat::Trim(Txt(CodCliente));
    if (codigo.empty()) {
        if (OkComFoco()) return falha("O campo cliente não pode ficar em branco !");
        const auto escolhido = PesquisaCliente() ? PesquisaCliente()() : std::pair<std::string, std::string>();
        if (plat::Trim(escolhido.first).empty()) {
            CodCliente->setFocus();
            return false;
        }
        codigo = plat::Trim(escolhido.first);
    }
    // The code is put into its eight-character form and written back before the lookup, so the
    // field, the query and later the save use the same text.
    codigo = StrZero(codigo, 8);
    CodCliente->setText(ToQString(codigo));
    plat::db::Query cli(con_);
    if (!LocalizaCliente(cli, codigo)) return falha("Cliente não cadastrado !");
    MostraCliente->setText(ToQString(cli.FieldByName("NOME").AsString()));
    plat::db::Query q(con_);
    const bool existe = FMontaSqlClienteAut(q, codigo);
    // An insertion needs a customer without a contract; the other operations need one that has it.
    // The same read serves both tests, and for the latter its row also fills the screen.
    if (ModoAutAbast != "I") {
        if (!existe) return falha("Cliente não foi autorizado !");
        plat::RowSet contrato;
        contrato.LoadFromQuery(q);
        contrato.First();
        // The fields are closed before the data is shown, so a consultation stays read-only; a
        // change then opens them again without the customer's code.
        PCamposNaoEnabled();
        PMostraDados(contrato);
        // A deletion goes on from here: PExclui asks for confirmation and prepares the screen for
        // what follows, so the disabling at the end of this method must not run after it.
        if (ModoAutAbast == "E") {
            PExclui();
            return true;
        }
        if (ModoAutAbast == "A") {
            PCamposEnabled2();
            DtAutorizacao->setFocus();
        } else if (ModoAutAbast == "C") {
            // From now on the change and delete buttons act on this contract, without asking for
            // the code again.
            ContratoEmTela = true;
            BtExc->setEnabled(true);
            BtAlt->setEnabled(true);
        }
    } else if (existe) {
        return falha("Cliente já foi autorizado !");
    }
    // The customer is settled for the rest of the operation. The disabled code is also what makes
    // the next call of this check, on OK, return at once.
    CodCliente->setEnabled(false);
    MostraCliente->setEnabled(false);
    BtIncCliente->setEnabled(false);
    return true;
}

// Refuses a blank date, lets CompletaData fill in a shortened one, and only then validates it, so
// that the check sees the date as it will be saved.
bool TFAutAbast::DtAutorizacaoExit2() {
    if (!DtAutorizacao->isEnabled()) return true;
    if (DtAutorizacao->Texto() == kDataVazia) {
        plat::ShowMessage(plat::MsgKind::Warning, "Data da Autorização não pode ficar em branco!");
        DtAutorizacao->setFocus();
        return false;
    }
    DtAutorizacao->SetValue(CompletaData(DtAutorizacao->Texto()));
    CampoMascarado c(*DtAutorizacao);
    return ValidaData(c, "Data da Autorização", false);
}

// Checks the payment term against the list loaded by CarregaPrazos, not against the database. An
// empty code is refused only on OK and only for payment by term, so the user can pass through the
// field and fill it later. A code that was typed must exist, even when another payment type is
// chosen.
bool TFAutAbast::CodPrazoExit2() {
    const bool aPrazo = TipoPagto->ItemIndex() == 1;
    std::string codigo = plat::Trim(Txt(CodPrazo));
    // Tested before the general rule because it is the narrower case: with vouchers in use, the
    // message explains why the term is needed and the focus goes to the voucher box.
    if (UsaVale->isChecked() && codigo.empty() && aPrazo && OkComFoco()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "para utilizar vale adiantamento é necessário cadastrar um prazo de pagamento!");
        PageControl->setCurrentWidget(TabConfiguracoes);
        UsaVale->setFocus();
        return false;
    }
    if (!CodPrazo->isEnabled()) return true;
    if (codigo.empty()) {
        if (aPrazo && OkComFoco()) {
            PageControl->setCurrentWidget(TabPagamentos);
            plat::ShowMessage(plat::MsgKind::Warning, "Código do prazo não pode ficar em branco.");
            CodPrazo->setFocus();
            return false;
        }
        return true;
    }
    codigo = StrZero(codigo, 3);
    CodPrazo->setText(ToQString(codigo));
    // The code was brought to three characters first, the form expected of the entries; findData
    // gives -1 when no entry carries it.
    const int i = MostraPrazo->findData(ToQString(codigo));
    if (i < 0) {
        PageControl->setCurrentWidget(TabPagamentos);
        plat::ShowMessage(plat::MsgKind::Warning, "Código do prazo não cadastrado.");
        CodPrazo->clear();
        CodPrazo->setFocus();
        return false;
    }
    MostraPrazo->setCurrentIndex(i);
    return true;
}

// Applies only to payment on a fixed day of the month. Text that is not a number counts as 0 and
// is refused. Days 1 to 31 pass, or 1 to 15 with fortnightly payment: 20 is accepted monthly but
// refused when the fortnightly box is ticked.
bool TFAutAbast::DiaVencExit2() {
    if (TipoPagto->ItemIndex() != 0 || !DiaVenc->isEnabled()) return true;
    const int dia = plat::StrToIntDef(plat::Trim(Txt(DiaVenc)), 0);
    const char* mensagem = nullptr;
    if (dia <= 0) mensagem = "O dia do vencimento tem que ser maior que zero!";
    else if (PagtoQuinzenal->isChecked() && dia > 15) mensagem = "O dia do vencimento tem que ser menor que quinze!";
    else if (dia > 31) mensagem = "O dia do vencimento tem que ser menor que trinta e um!";
    if (!mensagem) return true;
    // The page is brought to the front before the field gets the focus, because the check also
    // runs from OK while another page may be showing.
    PageControl->setCurrentWidget(TabPagamentos);
    plat::ShowMessage(plat::MsgKind::Information, mensagem);
    DiaVenc->setFocus();
    return false;
}

// ---------------------------------------------------------------- showing

void TFAutAbast::PMostraDados(plat::RowSet& c) {
    // No row means the contract is no longer there, for example right after its deletion, so the
    // form is emptied, carregado_ included.
    if (c.IsEmpty()) {
        PCamposLimpa();
        return;
    }
    auto s = [&c](const char* campo) { return plat::Trim(c.FieldByName(campo).AsString()); };
    // Remembers which contract the screen holds. PExclui and MostraAtual go by this and not by the
    // text in the code field.
    carregado_ = s("CODCLIENTE");
    CodCliente->setText(ToQString(carregado_));
    MostraCliente->setText(ToQString(s("NOME")));
    const TDateTime data = c.FieldByName("DATAAUT").AsDateTime();
    // A date value of 0 stands for no date and is shown as a blank field.
    if (data.value != 0) DtAutorizacao->SetValue(plat::FormatDateTime("dd/mm/yyyy", data));
    else DtAutorizacao->Clear();
    const std::pair<QCheckBox*, const char*> caixas[] = {
        {ExigeAut, "EXIGEAUT"},   {ImprimeNotinha, "IMPRIMENOTINHA"}, {PlacaObrigatoria, "PLACAOBRIGATORIA"},
        {ExigeKm, "EXIGEKM"},     {UsaCartaFrete, "USACARTAFRETE"},   {UsaNotinhas, "USANOTINHAS"},
        {UsaVale, "USAVALE"},     {UsaCtf, "USACTF"},                 {SomenteCheque, "SOMENTECHEQUE"},
        {PagtoQuinzenal, "PAGTOQUINZENAL"}};
    // Only "S" ticks a box; whatever else is stored leaves it unticked.
    for (const auto& [caixa, campo] : caixas) caixa->setChecked(s(campo) == "S");
    // A contract without a payment type is shown as payment by term, the same default as a blank
    // form.
    TipoPagto->SetItemIndex(c.FieldByName("TIPOPAGTO").IsNull() ? 1 : c.FieldByName("TIPOPAGTO").AsInteger());
    MostraPainelPagamento();
    DiaVenc->setText(ToQString(plat::IntToStr(c.FieldByName("DIAVENC").AsInteger())));
    Carencia->setText(ToQString(plat::IntToStr(c.FieldByName("CARENCIA").AsInteger())));
    CodPrazo->setText(ToQString(s("CODPRAZO")));
    MostraPrazo->setCurrentIndex(MostraPrazo->findData(ToQString(s("CODPRAZO"))));
    // Weekdays are stored as 1 to 7 and the group counts from 0, so a stored 5 selects index 4,
    // Thursday; Contrato adds the 1 back. The lower limit keeps a stored 0 on index 0, since -1
    // would select nothing.
    DiaSemanal->SetItemIndex(std::max(0, c.FieldByName("DIASEMANAL").AsInteger() - 1));
    LimiteVale->SetValue(c.FieldByName("LIMITEVALE").AsFloat());
    PMostraPlacas(carregado_);
    PMostraProdutos(carregado_);
}

// Data starts in row 1 because row 0 holds the headings; PGravaDados reads the grid from the same
// row. The query comes back already open on its first row, and a customer without vehicles just
// skips the loop.
void TFAutAbast::PMostraPlacas(const std::string& codCliente) {
    GridPlacas->Limpa();
    plat::db::Query q(con_);
    FMontaSqlClientePlaca(q, codCliente);
    for (int r = 1; !q.Eof(); q.Next(), ++r) {
        GridPlacas->SetCells(0, r, plat::Trim(q.FieldByName("PLACA").AsString()));
        GridPlacas->SetCells(1, r, q.FieldByName("VEICULO").AsString());
    }
    GridPlacas->MarcaGuardadas();
}

// Fills the promotional prices and the authorised products. The second grid has no price column,
// so its maximum quantity and value sit in columns 2 and 3 instead of 3 and 4. PGravaDados reads
// back the same positions, so a column moved here has to move there too.
void TFAutAbast::PMostraProdutos(const std::string& codCliente) {
    auto numero = [](plat::db::Query& q, const char* campo) {
        // The cells hold text with three decimals, and the save converts that text back to
        // numbers.
        return plat::FormatFloat("0.000", q.FieldByName(campo).AsFloat());
    };
    GridProd->Limpa();
    plat::db::Query q(con_);
    FMontaSqlPrecoProm(q, codCliente);
    for (int r = 1; !q.Eof(); q.Next(), ++r) {
        GridProd->SetCells(0, r, plat::Trim(q.FieldByName("CODPROD").AsString()));
        GridProd->SetCells(1, r, q.FieldByName("DESCRICAO").AsString());
        GridProd->SetCells(2, r, numero(q, "PRECOPROM"));
        GridProd->SetCells(3, r, numero(q, "QUANTMAX"));
        GridProd->SetCells(4, r, numero(q, "VALORMAX"));
    }
    GridProdLib->Limpa();
    plat::db::Query l(con_);
    FMontaSqlProdutoAut(l, codCliente);
    for (int r = 1; !l.Eof(); l.Next(), ++r) {
        GridProdLib->SetCells(0, r, plat::Trim(l.FieldByName("CODPROD").AsString()));
        GridProdLib->SetCells(1, r, l.FieldByName("DESCRICAO").AsString());
        GridProdLib->SetCells(2, r, numero(l, "QUANTMAX"));
        GridProdLib->SetCells(3, r, numero(l, "VALORMAX"));
    }
    GridProd->MarcaGuardadas();
    GridProdLib->MarcaGuardadas();
}

// ---------------------------------------------------------------- saving and deleting

TContratoAbastecimento TFAutAbast::Contrato() const {
    // Gathers the fields as they stand, hidden payment panels included, and checks nothing:
    // BtOkClick has run the exit checks by then. Grace days or a due day that are not a number
    // become 0.
    TContratoAbastecimento c;
    c.codCliente = Txt(CodCliente);
    c.dataAut = DtAutorizacao->Texto();
    c.exigeAut = ExigeAut->isChecked();
    c.imprimeNotinha = ImprimeNotinha->isChecked();
    c.placaObrigatoria = PlacaObrigatoria->isChecked();
    c.exigeKm = ExigeKm->isChecked();
    c.usaCartaFrete = UsaCartaFrete->isChecked();
    c.usaNotinhas = UsaNotinhas->isChecked();
    c.usaVale = UsaVale->isChecked();
    c.usaCtf = UsaCtf->isChecked();
    c.somenteCheque = SomenteCheque->isChecked();
    c.limiteVale = LimiteVale->Value();
    c.carencia = plat::StrToIntDef(plat::Trim(Txt(Carencia)), 0);
    c.tipoPagto = TipoPagto->ItemIndex();
    c.diaVenc = plat::StrToIntDef(plat::Trim(Txt(DiaVenc)), 0);
    c.pagtoQuinzenal = PagtoQuinzenal->isChecked();
    c.codPrazo = plat::Trim(Txt(CodPrazo));
    c.diaSemanal = DiaSemanal->ItemIndex() + 1;
    return c;
}

// Turns the grids into lists and hands them over with the contract. The three lists replace what
// the customer had stored, so they must hold the full grids and not just the edited rows. Failures
// are not caught here; they go up to BtOkClick, which keeps the screen as it is.
void TFAutAbast::PGravaDados() {
    auto numero = [](plat::qt::StringGrid* g, int col, int row) {
        return plat::StrToFloatDef(plat::Trim(g->Cells(col, row)), 0);
    };
    std::vector<TPlacaContrato> placas;
    for (int r = 1; r < GridPlacas->RowCount(); ++r)
        placas.push_back({plat::Trim(GridPlacas->Cells(0, r)), GridPlacas->Cells(1, r)});
    // The description in column 1 is left out, being there only for display. Authorised products
    // carry a price of 0, as they have no promotional price.
    std::vector<TProdutoContrato> precos, produtos;
    for (int r = 1; r < GridProd->RowCount(); ++r)
        precos.push_back({plat::Trim(GridProd->Cells(0, r)), numero(GridProd, 2, r), numero(GridProd, 3, r),
                          numero(GridProd, 4, r)});
    for (int r = 1; r < GridProdLib->RowCount(); ++r)
        produtos.push_back(
            {plat::Trim(GridProdLib->Cells(0, r)), 0, numero(GridProdLib, 2, r), numero(GridProdLib, 3, r)});
    // Mode "I" asks for a new contract row; otherwise the existing one is updated.
    GravaContratoAbastecimento(con_, DbMirvano().IdTransacao(), ModoAutAbast == "I", Contrato(), placas, precos,
                               produtos);
}

// Deletes the contract named in carregado_ after a confirmation whose default answer is no. A
// failed deletion is shown here and not passed on, so the screen moves on in the same way whether
// the contract was deleted, refused by the user or kept by an error.
void TFAutAbast::PExclui() {
    const std::string codigo = carregado_;
    if (codigo.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhum cliente autorizado !");
        BtCancelarClick();
        return;
    }
    if (plat::ConfirmDefaultNo("Confirma Exclusão da Autorização do Cliente ?")) {
        try {
            ExcluiContratoAbastecimento(con_, DbMirvano().IdTransacao(), codigo);
        } catch (const std::exception& e) {
            plat::ShowMessage(plat::MsgKind::Error, e.what());
        }
    }
    // With a contract on screen the display is read again. Otherwise the operation starts afresh
    // for the next customer; this does not loop, because PExecutaOpcao calls PExclui only while
    // ContratoEmTela is true.
    if (ContratoEmTela) Voltacons();
    else PExecutaOpcao();
}

void TFAutAbast::BtOkClick() {
    okValidando_ = true;
    // Resets the flag on every way out, the early returns and exceptions included. A flag left on
    // would make later field exits behave as if OK had been pressed.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{okValidando_};
    // The checks stop at the first failure, which has already shown its message and placed the
    // focus, so the user sees one problem at a time.
    if (!CodClienteExit2() || !DtAutorizacaoExit2() || !CodPrazoExit2() || !DiaVencExit2()) return;
    if (!ValidaGrades()) return;
    if (TipoPagto->ItemIndex() == 0 && plat::StrToIntDef(plat::Trim(Txt(DiaVenc)), 0) == 0) DiaVenc->setText("1");
    // A voucher limit means nothing while vouchers are off, so a limit such as 500 without the box
    // ticked stops the save until one of the two is changed.
    if (LimiteVale->Value() > 0 && !UsaVale->isChecked()) {
        plat::ShowMessage(plat::MsgKind::Information, "Favor marcar a opção \"Utiliza vale adiantamento\"!");
        PageControl->setCurrentWidget(TabConfiguracoes);
        LimiteVale->setFocus();
        return;
    }
    try {
        if (ModoAutAbast == "I") {
            PGravaDados();
            // After an insertion the form is emptied and ready for the next customer, still in
            // insertion mode.
            PExecutaOpcao();
        } else if (ModoAutAbast == "A") {
            PGravaDados();
            // A change made from a displayed contract returns to that display, read again from the
            // database; one started by typing the code asks for the next customer.
            if (ContratoEmTela) Voltacons();
            else PExecutaOpcao();
        } else if (ModoAutAbast == "E") {
            PExclui();
            ContratoEmTela = false;
            PExecutaOpcao();
        }
    } catch (const std::exception& e) {
        // Mode and fields stay untouched after a failed save, so the user can correct the data and
        // press OK again.
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return;
    }
    PageControl->setCurrentWidget(TabVeiculos);
}

// ---------------------------------------------------------------- search, stepping, list

void TFAutAbast::BtPesqClick() {
    // Lists the contracts authorised in a period, for all customers. The list takes the place of
    // the pages until a row is opened with Enter or a double click, or the user goes back.
    std::string ini, fim;
    if (!DigitaPeriodo() || !DigitaPeriodo()(ini, fim)) return;
    plat::db::Query q(con_);
    FMontaSqlClienteAut(q, "", ini, fim);
    // The result is loaded apart and takes the place of pesquisa_ only when it has rows, so a
    // search that finds nothing leaves the earlier one intact.
    auto novo = std::make_unique<plat::RowSet>();
    novo->LoadFromQuery(q);
    if (novo->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhum cliente autorizado!");
        return;
    }
    // The helper and the model were built over the old rows, so they have to go before pesquisa_
    // is replaced; otherwise they would be left pointing at freed data.
    grade_.reset();
    modelo_.reset();
    pesquisa_ = std::move(novo);
    std::vector<plat::qt::GridColumn> cols(3);
    cols[0].field = "CODCLIENTE";
    cols[0].caption = "CÓDIGO";
    cols[1].field = "NOME";
    cols[1].caption = "CLIENTE";
    cols[2].field = "DATAAUT";
    cols[2].caption = "DATA AUT.";
    cols[2].mask = "dd/mm/yyyy";
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*pesquisa_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridClienteAut, *modelo_);
    PCamposVisiveis();
    PCamposNaoEnabled();
    SetPainel(0, "Pesquisa");
    PageControl->hide();
    MostraOperacoes(false);
    BtClientesCF->hide();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    // The row set and the grid's selection both start on the first row; MostraAtual later carries
    // the user's selection over to the row set.
    pesquisa_->First();
    GridClienteAut->show();
    GridClienteAut->raise();
    GridClienteAut->setFocus();
    GridClienteAut->selectRow(0);
    ContratoEmTela = true;
}

// Reads a contract again from the database and shows it. While the list is showing, its selected
// row decides which one; otherwise carregado_ does. So a contract consulted by code is not
// replaced by the row where an earlier search stopped: with 00000045 loaded and the search on
// 00000012, 00000045 is shown.
void TFAutAbast::MostraAtual() {
    std::string codigo = carregado_;
    if (pesquisa_ && !pesquisa_->IsEmpty() && !GridClienteAut->isHidden()) {
        // Grid rows count from 0 and record numbers from 1, so the selected row 2 is record 3.
        if (GridClienteAut->currentIndex().isValid()) pesquisa_->SetRecNo(GridClienteAut->currentIndex().row() + 1);
    }
    if (pesquisa_ && !pesquisa_->IsEmpty() && (codigo.empty() || !GridClienteAut->isHidden() ||
                                               plat::Trim(pesquisa_->FieldByName("CODCLIENTE").AsString()) == codigo))
        codigo = plat::Trim(pesquisa_->FieldByName("CODCLIENTE").AsString());
    plat::db::Query q(con_);
    FMontaSqlClienteAut(q, codigo);
    plat::RowSet contrato;
    contrato.LoadFromQuery(q);
    contrato.First();
    PMostraDados(contrato);
}

// Shows one contract read-only, with the change, delete and stepping buttons available. It serves
// the list as well as the end of a change or deletion made on a displayed contract.
void TFAutAbast::Voltacons() {
    // Has to come before the list is hidden, because MostraAtual follows the list's selection only
    // while the list is showing.
    MostraAtual();
    PCamposVisiveis();
    PageControl->show();
    PCamposNaoEnabled();
    GridClienteAut->hide();
    BtVoltar->hide();
    MostraOperacoes(true);
    BtClientesCF->show();
    BtCancelar->setEnabled(true);
    BtExc->setEnabled(true);
    BtAlt->setEnabled(true);
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons, BtOk}) b->setEnabled(false);
    BtClientesCF->setEnabled(true);
    ModoAutAbast = "P";
    modo_ = "P";
    ContratoEmTela = true;
    SetPainel(0, "Consulta");
    BtAnterior->show();
    BtProximo->show();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtProximo->setFocus();
}

// Steps to the next contract of the last search, going round from the last to the first with a
// beep. With no search to step through, it warns and cancels back to idle.
void TFAutAbast::BtProximoClick() {
    if (!pesquisa_ || pesquisa_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhum cliente autorizado !");
        BtCancelarClick();
        return;
    }
    if (pesquisa_->RecNo() >= pesquisa_->RecordCount()) {
        pesquisa_->First();
        Beep()();
    } else {
        pesquisa_->Next();
    }
    // The list is hidden at this point, so MostraAtual goes by carregado_. Without this line it
    // would keep showing the contract the user has just stepped away from.
    carregado_ = plat::Trim(pesquisa_->FieldByName("CODCLIENTE").AsString());
    MostraAtual();
    PCamposNaoEnabled();
}

// The mirror of BtProximoClick: from the first record it goes round to the last, again with a
// beep.
void TFAutAbast::BtAnteriorClick() {
    if (!pesquisa_ || pesquisa_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhum cliente autorizado !");
        BtCancelarClick();
        return;
    }
    if (pesquisa_->RecNo() <= 1) {
        pesquisa_->Last();
        Beep()();
    } else {
        pesquisa_->Prior();
    }
    carregado_ = plat::Trim(pesquisa_->FieldByName("CODCLIENTE").AsString());
    MostraAtual();
    PCamposNaoEnabled();
}

// Leaves the search list or a displayed contract and restores the idle layout. The rows of the
// search are kept in pesquisa_. HabilitaOpcao comes last because it sets the operation buttons and
// the focus by access level.
void TFAutAbast::BtVoltarClick() {
    MostraOperacoes(true);
    BtClientesCF->show();
    PageControl->show();
    GridClienteAut->hide();
    BtVoltar->hide();
    BtAnterior->setEnabled(false);
    BtProximo->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    ContratoEmTela = false;
    PCamposLimpa();
    PCamposVisiveis();
    PCamposNaoEnabled();
    HabilitaOpcao();
}

// Abandons the operation and drops what was typed without asking. PExclui and the stepping buttons
// also use it as their way out when there is nothing to work on.
void TFAutAbast::BtCancelarClick() {
    ContratoEmTela = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    BtClientesCF->setEnabled(true);
    for (QPushButton* b : {BtOk, BtCancelar, BtAnterior, BtProximo}) b->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    HabilitaOpcao();
    // Level 1 leaves the insert button disabled, and then the focus stays on the consult button
    // where HabilitaOpcao put it.
    if (BtInc->isEnabled()) BtInc->setFocus();
}

void TFAutAbast::BtListaClick() { PImprime(); }

// Prints the contracts of a period, each with its vehicles. Giving up at the period, at the choice
// of output or at the configuration ends it without printing, and the period is checked for
// contracts before the printer is set up.
void TFAutAbast::PImprime() {
    std::string ini, fim;
    if (!DigitaPeriodo() || !DigitaPeriodo()(ini, fim)) return;
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C" || escolha.empty()) return;
    plat::db::Query q(con_);
    if (!FMontaSqlClienteAut(q, "", ini, fim)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não há nenhum cliente autorizado !");
        return;
    }
    TPrintFast impressora;
    impressora.SetPreview(escolha == "V");
    impressora.SetPageHeader(true);
    impressora.HeaderData.Title1 = "Relatorio de Autorizacao de Abastecimento";
    impressora.HeaderData.Title2 = "Periodo de " + ini + " a " + fim;
    impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
    impressora.HeaderData.Left3 = NomeSistemaRelatorio;
    impressora.PageWidth = 100;
    if (!ConfiguraRelatorio(impressora, "FAutAbast")) return;
    // In this case imprimeSelecao does the whole output, so the report is not built from the query
    // below.
    if (impressora.ImprimeArquivo) {
        impressora.imprimeSelecao();
        return;
    }
    // The rules are built after the configuration, so they take the page width as it stands then.
    const std::string igual(static_cast<size_t>(impressora.PageWidth), '=');
    const std::string traco(static_cast<size_t>(impressora.PageWidth), '-');
    std::string anterior;
    for (; !q.Eof(); q.Next()) {
        const std::string codigo = plat::Trim(q.FieldByName("CODCLIENTE").AsString());
        // The heading is printed when the customer differs from the row before, so consecutive
        // rows of one customer share it.
        if (codigo != anterior) {
            // Customer and date go on one line, at columns 0 and 70; only the second call passes
            // true at the end, which closes the line. Plate and vehicle below follow the same
            // pattern at columns 0 and 20.
            impressora.imprime("", "CLIENTE: " + codigo + " - " + plat::Trim(q.FieldByName("NOME").AsString()), 0, false);
            impressora.imprime("", "DATA AUT.: " + plat::FormatDateTime("dd/mm/yyyy", q.FieldByName("DATAAUT").AsDateTime()),
                               70, true);
        }
        anterior = codigo;
        plat::db::Query p(con_);
        if (FMontaSqlClientePlaca(p, codigo)) {
            impressora.imprime("", igual, 0, true);
            impressora.imprime("", "PLACA", 0, false);
            impressora.imprime("", "VEICULO", 20, true);
            impressora.imprime("", igual, 0, true);
            for (; !p.Eof(); p.Next()) {
                impressora.imprime("", plat::Trim(p.FieldByName("PLACA").AsString()), 0, false);
                impressora.imprime("", p.FieldByName("VEICULO").AsString(), 20, true);
            }
            impressora.imprime("", traco, 0, true);
        } else {
            impressora.imprime("", igual, 0, true);
            impressora.imprime("", "SEM PLACAS CADASTRADAS", 0, true);
            impressora.imprime("", igual, 0, true);
            impressora.imprime("", traco, 0, true);
        }
        impressora.imprime("", "", 0, true);
    }
    impressora.novaPagina();
    impressora.finaliza();
    show();
}

// ---------------------------------------------------------------- keys

bool TFAutAbast::TeclaEnter(QObject* obj) {
    // With the term's list open, Enter belongs to the list, which uses it to pick the entry.
    if (MostraPrazo->view()->isVisible()) return false;
    // Enter on the list with no code typed opens it, so a term can be chosen by keyboard; leaving
    // with Tab skips this and moves on.
    if (obj == MostraPrazo && Txt(CodPrazo).empty() && !SaidaPorTab()) {
        MostraPrazo->showPopup();
        return true;
    }
    // A field the check disabled has handed the focus on already (the toolkit moves it to the next
    // control): it is not moved again, past the date.
    auto segue = [this](QWidget* w, bool ok) {
        if (ok && window()->focusWidget() == w) focusNextChild();
        return true;
    };
    // The check runs as an argument, before segue looks at where the focus is. Enter counts as
    // handled even when the check fails, so the focus stays where the check put it.
    if (obj == CodCliente) return segue(CodCliente, CodClienteExit2());
    if (obj == DtAutorizacao) return segue(DtAutorizacao, DtAutorizacaoExit2());
    if (obj == CodPrazo) return segue(CodPrazo, CodPrazoExit2());
    if (obj == DiaVenc) return segue(DiaVenc, DiaVencExit2());
    return TFRegistro::TeclaEnter(obj);
}

bool TFAutAbast::SobeLivre(QObject* obj) {
    // Up moves back only from an edit, never from an open list.
    if (MostraPrazo->view()->isVisible()) return true;
    return !qobject_cast<QLineEdit*>(obj);
}

// Both Enter keys open the selected contract of the search list. Other keys return false and keep
// their usual effect, such as moving through the rows.
bool TFAutAbast::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridClienteAut) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        Voltacons();
        return true;
    }
    return false;
}

// Esc goes back one step at a time: from a list or displayed contract to idle, from an operation
// under way to idle, and from idle it closes the screen.
void TFAutAbast::TeclaEsc() {
    if (ContratoEmTela) {
        BtVoltarClick();
        return;
    }
    // An enabled consult button is the sign of an idle screen at the levels that may use it, so
    // this holds only while an operation is under way.
    if (!BtCons->isEnabled() && !ModoAutAbast.empty()) {
        PCamposLimpa();
        PCamposNaoEnabled();
        HabilitaOpcao();
        return;
    }
    // Inside the main window the screen sits in an MDI frame, and the frame is what has to close;
    // closing just the content would leave an empty frame behind.
    if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget())) s->close();
    else close();
}
