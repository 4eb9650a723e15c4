/*
 * Drives the dialog in which a clerk records the optical prescriptions of one order, or looks
 * through those of one customer. PAbrePedido or PreparaConsulta has to run first: they set the
 * connection, the status list and the working collection lista_, which PCarregaReceitas mirrors
 * into the grid's table kbmReceitas. An insertion or change is typed on the two pages, passes
 * FValidaReceita and is put by PGravaReceitaLista into the collection, the grid row and kbmProd,
 * which counts the order's lens units still free. The work stays in memory: btOkClick accepts the
 * dialog with lista_ as it stands, btCancelarClick refills it from the received collection. Keys
 * arrive through eventFilter, which keeps the last one in ultimaTecla_; CampoSaida reads it when a
 * field loses the focus, to tell Enter and Tab from a click.
 */
#include "backoffice/prescriptions/ui/formreceitas.h"
#include "backoffice/prescriptions/ui/receitas_comum.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "backoffice/customer-satellites/ui/listasuspensa.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/valoresreceita.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using receitas::Aviso;
using receitas::Txt;

namespace {

// These are Windows virtual-key codes, not Qt's key values. A Qt key has to go through Vk before
// it is compared with them or stored in ultimaTecla_.
constexpr int kEnter = 13, kEsc = 27, kCima = 38, kDelete = 46, kTab = 9;
// The literals stay in the field's text, so an untouched date still reads as its two slashes with
// blanks around them. Branco depends on that.
const char* const kMascaraData = "!99/99/9999;1;_";

// Printable ASCII keys come back unchanged and other unlisted keys keep their low 16 bits.
// Shift+Tab is such a case: Qt::Key_Backtab, 0x01000002, becomes 2 and not kTab, so leaving a
// field backwards does not count as Tab in CampoSaida.
int Vk(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kEnter;
    case Qt::Key_Escape: return kEsc;
    case Qt::Key_Up: return kCima;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return kDelete;
    case Qt::Key_Tab: return kTab;
    case Qt::Key_F2: return 113;
    case Qt::Key_F3: return 114;
    case Qt::Key_F4: return 115;
    case Qt::Key_F6: return 117;
    default: return qtKey >= 0x20 && qtKey < 0x7f ? qtKey : qtKey & 0xffff;
    }
}

void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto, "Alerta"); }
void Informa(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Information, texto); }

// A field on the tab page that is not showing fails isVisibleTo and gets no focus. That is why the
// checks call MostraCampo, which brings the page forward, before this one. Disabled fields are
// skipped too, so a field that must receive the focus has to be enabled first.
void FocaVisivel(QWidget* w) {
    if (w && w->isEnabled() && w->isVisibleTo(w->window())) w->setFocus();
}
bool PodeFocar(QWidget* w) { return w && w->isEnabled() && w->isVisibleTo(w->window()); }

std::string Txt(const plat::qt::MaskedEdit* e) { return e->Texto(); }
// Trimming the empty mask "  /  /    " leaves "/  /", which counts as blank just like an empty
// text. A half-typed date such as "10/  /" is not blank and goes on to be refused as invalid.
bool Branco(const plat::qt::MaskedEdit* e) {
    const std::string t = plat::Trim(e->Texto());
    return t.empty() || t == "/  /";
}
// The date of a masked date field, 0 when blank or not a date.
TDateTime DataDe(const plat::qt::MaskedEdit* e) {
    TDateTime d;
    if (Branco(e) || !plat::TryStrToDate(plat::Trim(e->Texto()), d)) return TDateTime(0);
    return d;
}
// Zero stands for no date, the same value DataDe returns for a blank field, so a missing date
// survives the trip from record to screen and back.
void PoeData(plat::qt::MaskedEdit* e, TDateTime d) {
    if (d.value > 0) e->SetValue(plat::FormatDateTime("dd/mm/yyyy", d));
    else e->Clear();
}

QPixmap Marca(bool marcada) {
    QPixmap p(13, 13);
    p.fill(Qt::white);
    QPainter g(&p);
    g.drawRect(0, 0, 12, 12);
    if (marcada) {
        g.drawLine(3, 6, 5, 9);
        g.drawLine(5, 9, 10, 3);
    }
    return p;
}

// The position in this array is the slot number used throughout: 0 right eye far, 1 left eye far,
// 2 right eye near, 3 left eye near. Adding 2 to a far slot gives the near slot of the same eye,
// which the bifocal rules rely on.
const char* const kNomesSlot[4] = {"olho direito - longe.", "olho esquerdo - longe.", "olho direito - perto.",
                                   "olho esquerdo - perto."};
const char* const kNomesEntregue[4] = {"Olho direito - Longe", "Olho esquerdo - Longe", "Olho direito - Perto",
                                       "Olho esquerdo - Perto"};

} // namespace

// ---------------------------------------------------------------- hooks

std::function<void(QWidget*)>& TFormReceitas::AbreCadastroMedico() {
    // The hook starts as a function that does nothing, so the button can be pressed before anyone
    // has assigned it. The caller gets a reference and replaces the function for the whole
    // process, not for one form.
    static std::function<void(QWidget*)> f = [](QWidget*) {};
    return f;
}
std::function<void(QWidget*)>& TFormReceitas::AbreCadastroCliente() {
    static std::function<void(QWidget*)> f = [](QWidget*) {};
    return f;
}
std::function<std::pair<std::string, std::string>()>& TFormReceitas::PesquisaCliente() {
    // The default answers an empty code, which FValidaCliente takes as a search closed without a
    // choice.
    static std::function<std::pair<std::string, std::string>()> f = [] { return std::pair<std::string, std::string>{}; };
    return f;
}
std::function<std::string(QWidget*, plat::db::Connection&)>& TFormReceitas::PesquisaMedico() {
    static std::function<std::string(QWidget*, plat::db::Connection&)> f = [](QWidget*, plat::db::Connection&) {
        // An empty code means no doctor was chosen; FValidaMedico then puts the focus back in the
        // code field.
        return std::string();
    };
    return f;
}
std::function<void(QWidget*, const TFormReceitas::TPedidoImpressao&)>& TFormReceitas::ImprimeReceitas() {
    static std::function<void(QWidget*, const TPedidoImpressao&)> f = [](QWidget*, const TPedidoImpressao&) {};
    return f;
}
std::function<void(QWidget*)>& TFormReceitas::ConfiguraImpressaoReceitas() {
    static std::function<void(QWidget*)> f = [](QWidget*) {};
    return f;
}

// ---------------------------------------------------------------- building

TFormReceitas::TFormReceitas(QWidget* parent)
    : QDialog(parent), lista_(std::make_shared<TColReceitas>()), recebida_(lista_),
      removidas_(std::make_shared<TColReceitas>()) {
    setObjectName("FormReceitas");
    setWindowTitle(ToQString("Cadastro de Receitas"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(662, 595);
    using plat::FieldType;
    struct C {
        const char* n;
        FieldType t;
        int s;
    };
    for (const C& c : {C{"Marcador", FieldType::String, 1}, C{"DataReceita", FieldType::DateTime, 0},
                       C{"Medico", FieldType::String, 60}, C{"Cliente", FieldType::String, 60},
                       C{"CodReceita", FieldType::String, 8}, C{"DataProgLaboratorio", FieldType::DateTime, 0},
                       C{"CodStatusReceita", FieldType::String, 2}, C{"NroVenda", FieldType::String, 8},
                       C{"CodVendedor", FieldType::String, 4}, C{"NomeVendedor", FieldType::String, 40},
                       C{"DataPrevistaEntrega", FieldType::DateTime, 0}, C{"DataEntrega", FieldType::DateTime, 0},
                       C{"CodEmpresa", FieldType::String, 2}, C{"Cancelada", FieldType::Integer, 0}})
        kbmReceitas.AddField(c.n, c.t, c.s);
    // This index is off in normal use, so the rows keep the order of the collection.
    // btImprimirOftClick turns it on by name just while the prescriptions are printed.
    kbmReceitas.AddIndex({"IndData", "DataReceita", "DataReceita", ""});
    // Both tables share one layout because PAbrePedido fills them with the same rows. From then on
    // kbmProd's Quantidade goes down and up as prescriptions use units, while KbmProdOriginal
    // keeps the received quantities for PRefazProdutos.
    for (plat::RowSet* t : {&kbmProd, &KbmProdOriginal}) {
        t->AddField("CodProd", FieldType::String, 6);
        t->AddField("Descricao", FieldType::String, 60);
        t->AddField("CodGrade", FieldType::String, 4);
        t->AddField("Grade", FieldType::String, 50);
        t->AddField("Quantidade", FieldType::Float);
        t->AddField("QtdeOriginal", FieldType::Float);
    }
    // Having a row here is also how the form knows that it was opened from an order. In a
    // customer's consultation the table stays empty, and btCancelarClick and btImprimirOftClick
    // test RecordCount for it.
    PedidoC.AddField("FATURADO", FieldType::String, 1);
    // The memory tables already have their fields at this point, as Monta builds the grid's model
    // over kbmReceitas. The next line needs BtConfig, which Monta creates.
    Monta();
    BtConfig->setEnabled(EhUsuarioTopo(NomeUsuarioLogado));
    VigiaEdicao(*this);
}

TFormReceitas::~TFormReceitas() {
    // Destroying the children still sends events to this filter, and ListaSuspensa would then
    // reach into combos that are already gone. Clearing the flag first makes it return at once.
    listasProntas_ = false;
    // The views and lookups watch the memory tables: they go before the tables do.
    grade_.reset();
    // If the configuration window was ever opened, it owns the panel pnConfiguracaoDeReceita by
    // now and takes it along. Otherwise the pointer is null and the panel goes with the other
    // children on the next line.
    delete janelaConfig_;
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    modelo_.reset();
}

void TFormReceitas::Monta() {
    // A max of 0 leaves the length unlimited, as for the name fields that are filled by look-up.
    // The event filter installed here is what gives a field its Enter navigation, its upper-casing
    // and its check on leaving, so a field built without it would have none of them.
    auto edit = [this](QWidget* pai, const char* nome, int x, int y, int w, int max) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        e->setGeometry(x, y, w, 21);
        if (max) e->setMaxLength(max);
        e->installEventFilter(this);
        return e;
    };
    auto data = [this](QWidget* pai, const char* nome, int x, int y) {
        auto* e = new plat::qt::MaskedEdit(kMascaraData, pai);
        e->setObjectName(nome);
        e->setGeometry(x, y, 80, 21);
        e->installEventFilter(this);
        return e;
    };
    auto rotulo = [](QWidget* pai, const char* nome, const char* texto, int x, int y) {
        auto* l = new QLabel(ToQString(texto), pai);
        l->setObjectName(nome);
        l->move(x, y);
        l->adjustSize();  // as wide as its text, not over its neighbours
        return l;
    };
    auto botao = [this](QWidget* pai, const char* nome, const char* texto, const char* dica, int x, int y, int w) {
        auto* b = new QPushButton(ToQString(texto), pai);
        b->setObjectName(nome);
        b->setGeometry(x, y, w, 25);
        b->setToolTip(ToQString(dica));
        // Push buttons in a QDialog are auto-default, and Enter would click one of them. Here
        // Enter has to move through the fields instead.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    auto caixa = [this](QWidget* pai, const char* nome, const char* texto, int x, int y) {
        auto* c = new QCheckBox(ToQString(texto), pai);
        c->setObjectName(nome);
        c->move(x, y);
        c->installEventFilter(this);
        return c;
    };

    rotulo(this, "lbNroVenda", "Nº Venda", 8, 4);
    NroVenda = edit(this, "NroVenda", 8, 20, 80, 8);
    rotulo(this, "lbVendedor", "Vendedor", 96, 4);
    CodVendedor = edit(this, "CodVendedor", 96, 20, 50, 4);
    MostraVendedor = edit(this, "MostraVendedor", 150, 20, 200, 0);
    rotulo(this, "lbDataPrevistaEntrega", "Data Prevista Entrega", 360, 4);
    DataPrevistaEntrega = data(this, "DataPrevistaEntrega", 360, 20);
    // Right of "Data Prevista Entrega", whose caption is wider than its field.
    rotulo(this, "lbDataEntrega", "Data Entrega", 500, 4);
    DataEntrega = data(this, "DataEntrega", 500, 20);
    // These belong to the order, not to one prescription, and sit outside the tab pages, so
    // PLimpaCampos and PHabilitaCamposAba do not touch them. BtAltClick later opens
    // DataPrevistaEntrega alone for typing.
    for (QWidget* w : std::initializer_list<QWidget*>{NroVenda, CodVendedor, MostraVendedor, DataPrevistaEntrega, DataEntrega})
        w->setEnabled(false);

    pgcReceitas = new QTabWidget(this);
    pgcReceitas->setObjectName("pgcReceitas");
    // Another page leaves the field as Tab does, with its check.
    plat::qt::GuardaPaginas(pgcReceitas, [this] {
        const int tecla = ultimaTecla_;
        // A click on a tab leaves no key behind, and without a key CampoSaida would skip the
        // field's check. The real last key is put back afterwards, so the pretended Tab does not
        // leak into the next exit.
        ultimaTecla_ = kTab;
        const bool pode = plat::qt::SaiParaAbas(pgcReceitas);
        ultimaTecla_ = tecla;
        return pode;
    });
    pgcReceitas->setGeometry(8, 48, 646, 250);
    TabSheetConsulta = new QWidget;
    TabSheetConsulta->setObjectName("TabSheetConsulta");
    TabSheetGraus = new QWidget;
    TabSheetGraus->setObjectName("TabSheetGraus");
    pgcReceitas->addTab(TabSheetConsulta, ToQString("Consulta"));
    pgcReceitas->addTab(TabSheetGraus, ToQString("Graus"));

    QWidget* c = TabSheetConsulta;
    rotulo(c, "lbDataReceita", "Data da Receita", 8, 4);
    DataReceita = data(c, "DataReceita", 8, 20);
    rotulo(c, "lbMedico", "Médico", 108, 4);  // right of "Data da Receita"
    CodMedico = edit(c, "CodMedico", 100, 20, 70, 8);
    MostraMedico = edit(c, "MostraMedico", 174, 20, 230, 0);
    SpeedButton1 = botao(c, "SpeedButton1", "...", "Cadastro de médico", 408, 18, 25);
    rotulo(c, "lbCliente", "Cliente (Paciente)", 8, 46);
    CodCliente = edit(c, "CodCliente", 8, 62, 70, 8);
    MostraCliente = edit(c, "MostraCliente", 82, 62, 320, 0);
    BtIncluiClie = botao(c, "BtIncluiClie", "...", "Cadastro de cliente", 408, 60, 25);
    // The registries beside the doctor and the customer are the clerk's by click and key: Enter
    // through the prescription never opens them.
    plat::qt::BotaoAoLado(SpeedButton1, QKeySequence(Qt::ALT | Qt::Key_M));
    plat::qt::BotaoAoLado(BtIncluiClie, QKeySequence(Qt::ALT | Qt::Key_N));
    rotulo(c, "lbTratamento", "Tratamento", 8, 88);
    Tratamento = edit(c, "Tratamento", 8, 104, 300, 60);
    rotulo(c, "lbCor", "Cor", 316, 88);
    Cor = edit(c, "Cor", 316, 104, 150, 30);
    rotulo(c, "lbObservacao", "Observação", 8, 130);
    Observacao = edit(c, "Observacao", 8, 146, 458, 100);
    rotulo(c, "lbDataProgLaboratorio", "Data Programada Lab.", 8, 172);
    DataProgLaboratorio = data(c, "DataProgLaboratorio", 8, 188);
    ChkAguardandoReceita = caixa(c, "ChkAguardandoReceita", "Aguardando Receita", 100, 190);
    rotulo(c, "lbStatus", "Status Receita", 476, 4);
    MostraStatusReceita = new plat::qt::LookupCombo(c);
    MostraStatusReceita->setObjectName("MostraStatusReceita");
    MostraStatusReceita->setGeometry(476, 20, 160, 21);
    MostraStatusReceita->installEventFilter(this);
    rotulo(c, "lbDataSaidaLab", "Data Saída Lab.", 476, 46);
    DataSaidaLab = data(c, "DataSaidaLab", 476, 62);
    rotulo(c, "lbDataEntregaReceita", "Data Ent. Receita", 476, 88);
    DataEntregaReceita = data(c, "DataEntregaReceita", 476, 104);
    ChkReceitaCancelada = caixa(c, "ChkReceitaCancelada", "Receita Cancelada", 476, 134);
    rotulo(c, "lbNumReceita", "Número Receita", 476, 160);
    NumReceita = edit(c, "NumReceita", 476, 176, 100, 0);

    QWidget* g = TabSheetGraus;
    // The values' columns, 52 pixels apart, each title centred over its column; "LONGE" and
    // "PERTO" with "OD"/"OE" left of the products.
    const char* titulos[] = {"Produto", "Esférico", "Cilíndrico", "Eixo", "DP", "AP", "Prisma", "Base Prisma", "AD"};
    const int xs[] = {76, 230, 282, 334, 386, 438, 490, 542, 594};
    constexpr int kLarguraValor = 46;
    // Each title is centred over its 46-pixel column but kept at least 3 pixels clear of the
    // previous one. A 40-pixel title over the column at 230 starts at 230 + (46 - 40) / 2 = 233; a
    // 60-pixel one over the column at 542 starts at 535, unless the title before it ends later
    // than 532.
    for (int i = 0, fim = 0; i < 9; ++i) {
        QLabel* t = rotulo(g, (std::string("lbTitulo") + std::to_string(i)).c_str(), titulos[i], xs[i], 4);
        const int x = i == 0 ? xs[0] : std::max(fim + 3, xs[i] + (kLarguraValor - t->width()) / 2);
        t->move(x, 4);
        fim = x + t->width();
    }
    QLabel* longe = rotulo(g, "lbLonge", "LONGE", 4, 22);
    rotulo(g, "lbPerto", "PERTO", 4, 112);
    // The rows come out at y = 22, 67, 112 and 157, so the near pair starts level with the "PERTO"
    // caption at 112. Even slots are the right eye, odd ones the left.
    for (int i = 0; i < 4; ++i) {
        const std::string p = TItensReceita::kPrefixos[i];
        const int y = 22 + i * 45;
        rotulo(g, ("lb" + p).c_str(), i % 2 == 0 ? "OD" : "OE", longe->x() + longe->width() + 4, y);
        TSlot& s = Slots[i];
        s.Produto = new QComboBox(g);
        s.Produto->setObjectName(ToQString(p + "_Produto"));
        s.Produto->setGeometry(xs[0], y, 150, 21);
        s.Produto->installEventFilter(this);
        auto valor = [&](const std::string& nome, int x, int max) { return edit(g, nome.c_str(), x, y, kLarguraValor, max); };
        s.Esferico = valor(p + "_Esferico", xs[1], 6);
        s.Cilindrico = valor(p + "_Cilindrico", xs[2], 6);
        s.Eixo = valor(p + "_Eixo", xs[3], 3);
        s.Dp = valor(p + "_Dp", xs[4], 5);
        s.Ap = valor(p + "_Ap", xs[5], 5);
        s.Prisma = valor(p + "_Prisma", xs[6], 5);
        s.BasePrisma = valor("edt" + p + "_BasePrisma", xs[7], 5);
        // The near slots have no addition field and hold a null pointer here. Code that runs over
        // a slot's fields has to test for it.
        s.Adicao = i < 2 ? valor(p + "_Adicao", xs[8], 5) : nullptr;
        s.LenteEquilibrio = caixa(g, (p + "_LenteEquilibrio").c_str(), "Lente Equilíbrio", xs[1], y + 22);
    }
    // Beside the last row's "Lente Equilíbrio": below it the page ends.
    cbBifocalMultifical = caixa(g, "cbBifocalMultifical", "Bifocal/Multifocal", xs[4], 22 + 3 * 45 + 22);

    BtInc = botao(this, "BtInc", "&Inclusão", "Inclusão <Alt + I>", 8, 304, 75);
    BtAlt = botao(this, "BtAlt", "&Alteração", "Alteração <Alt + A>", 88, 304, 75);
    BtExc = botao(this, "BtExc", "&Exclusão", "Exclusão <Alt + E>", 168, 304, 75);
    btOk = botao(this, "btOk", "&Ok", "Ok <Alt + O>", 248, 304, 75);
    btCancelar = botao(this, "btCancelar", "&Cancelar", "Cancelar <Alt + C>", 328, 304, 75);
    BtSair = botao(this, "BtSair", "&Sair", "Sair <Alt + S>", 408, 304, 75);
    BtConfig = botao(this, "BtConfig", "", "Configurar", 488, 304, 25);
    BtConfig->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BtConfigImp = botao(this, "BtConfigImp", "Config.", "Configuração de Impressão", 518, 304, 60);
    BtIncOft = botao(this, "BtIncOft", "+", "F2 - Incluir consulta", 8, 336, 30);
    BtAltOft = botao(this, "BtAltOft", "A", "F3 - Alterar consulta", 42, 336, 30);
    BtExcOft = botao(this, "BtExcOft", "-", "F4 - Excluir consulta", 76, 336, 30);
    btGravarOft = botao(this, "btGravarOft", "G", "Gravar consulta <Alt + O>", 110, 336, 30);
    BtCancelaOftal = botao(this, "BtCancelaOftal", "X", "Cancelar <ESC>", 144, 336, 30);
    btImprimirOft = botao(this, "btImprimirOft", "I", "F6 - Imprimir consulta", 178, 336, 30);
    for (QPushButton* b : {btOk, btCancelar, BtIncOft, BtAltOft, BtExcOft, btGravarOft, BtCancelaOftal, btImprimirOft})
        b->setEnabled(false);

    GridReceitas = new QTableView(this);
    GridReceitas->setObjectName("GridReceitas");
    GridReceitas->setGeometry(8, 368, 646, 190);
    GridReceitas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridReceitas->setTabKeyNavigation(false);
    GridReceitas->installEventFilter(this);
    modelo_ = std::make_unique<plat::qt::RowSetModel>(
        kbmReceitas, std::vector<plat::qt::GridColumn>{{"Marcador", "Marcar", 80, ""},
                                                       {"DataReceita", "Data Receita", 83, "dd/mm/yyyy"},
                                                       {"Medico", "Médico", 180, ""},
                                                       {"Cliente", "Cliente (Paciente)", 199, ""}});
    grade_ = std::make_unique<plat::qt::GridHelper>(*GridReceitas, *modelo_);
    // RecNo counts from 1 and the model's rows from 0, hence the subtraction. The current row gets
    // a light blue background and a cancelled prescription red text. In the first column the
    // stored letter is hidden by an empty display text, and the box drawn by Marca takes its
    // place.
    modelo_->cellHook = [this](int linha, int coluna, int papel) -> QVariant {
        const int atual = kbmReceitas.RecNo() - 1;
        const int idx = kbmReceitas.FieldIndex("Cancelada");
        const bool cancelada = plat::Variant(kbmReceitas.ValueAt(linha, idx)).AsInteger() == 1;
        if (papel == Qt::BackgroundRole && linha == atual) return QColor(0xA6, 0xCA, 0xF0);
        if (papel == Qt::ForegroundRole) return cancelada ? QColor(Qt::red) : QColor(Qt::black);
        if (coluna == 0 && papel == Qt::DisplayRole) return QString();
        if (coluna == 0 && papel == Qt::DecorationRole)
            return Marca(plat::Variant(kbmReceitas.ValueAt(linha, kbmReceitas.FieldIndex("Marcador"))).AsString() == "M");
        return {};
    };
    // The header fields are overwritten only by values the row really has. A prescription just
    // recorded has no seller in its grid row, so moving to it leaves the seller that PAbrePedido
    // put there. DataPrevistaEntrega is rewritten too, which matters to any loop that walks the
    // rows while the clerk's new date is on the screen.
    modelo_->onCurrentChanged = [this](int) {
        if (kbmReceitas.RecordCount() == 0) {
            btImprimirOft->setEnabled(false);
            return;
        }
        const std::string vend = kbmReceitas.FieldByName("CodVendedor").AsString();
        if (!vend.empty()) CodVendedor->setText(ToQString(vend));
        const std::string nome = kbmReceitas.FieldByName("NomeVendedor").AsString();
        if (!nome.empty()) MostraVendedor->setText(ToQString(nome));
        const TDateTime prev = kbmReceitas.FieldByName("DataPrevistaEntrega").AsDateTime();
        if (prev.value > 0) PoeData(DataPrevistaEntrega, prev);
        const TDateTime ent = kbmReceitas.FieldByName("DataEntrega").AsDateTime();
        if (ent.value > 0) PoeData(DataEntrega, ent);
        btImprimirOft->setEnabled(kbmReceitas.RecordCount() > 0);
    };
    connect(GridReceitas, &QTableView::clicked, this, [this] { GridReceitasCellClick(); });
    connect(GridReceitas, &QTableView::doubleClicked, this, [this] { GridReceitasDblClick(); });
    CheckMarcarTodos = new QCheckBox(GridReceitas);
    CheckMarcarTodos->setObjectName("CheckMarcarTodos");
    CheckMarcarTodos->setGeometry(4, 4, 14, 14);
    CheckMarcarTodos->setFocusPolicy(Qt::ClickFocus);
    connect(CheckMarcarTodos, &QCheckBox::clicked, this, [this] { CheckMarcarTodosClick(); });
    Label6 = rotulo(this, "Label6", "Receitas canceladas", 40, 562);
    auto* vermelho = new QLabel(this);
    vermelho->setObjectName("Panel2");
    vermelho->setGeometry(8, 562, 25, 14);
    vermelho->setStyleSheet("background: red");
    Painel1 = rotulo(this, "BarraStatus1", "", 8, 578);
    Painel1->setFixedWidth(150);
    Painel2 = rotulo(this, "BarraStatus2", "", 160, 578);

    pnConfiguracaoDeReceita = new QWidget(this);
    pnConfiguracaoDeReceita->setObjectName("pnConfiguracaoDeReceita");
    pnConfiguracaoDeReceita->hide();
    cbUtilizaValorAdicionalCalcGrauPerto =
        caixa(pnConfiguracaoDeReceita, "cbUtilizaValorAdicionalCalcGrauPerto",
              "Utilizar valor adicional para calcular os graus para perto.", 8, 8);
    btOkConfig = botao(pnConfiguracaoDeReceita, "btOkConfig", "&Ok", "", 150, 36, 75);
    pnConfiguracaoDeReceita->resize(380, 70);

    // Both buttons open the order for editing through the same routine, which finds out from the
    // focus which of the two was pressed and uses that just for the status text.
    connect(BtInc, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { BtSairClick(); });
    connect(BtIncOft, &QPushButton::clicked, this, [this] { BtIncOftClick(); });
    connect(BtAltOft, &QPushButton::clicked, this, [this] { BtAltOftClick(); });
    connect(BtExcOft, &QPushButton::clicked, this, [this] { BtExcOftClick(); });
    connect(btGravarOft, &QPushButton::clicked, this, [this] { btGravarOftClick(); });
    connect(BtCancelaOftal, &QPushButton::clicked, this, [this] { BtCancelaOftalClick(); });
    connect(btImprimirOft, &QPushButton::clicked, this, [this] { btImprimirOftClick(); });
    connect(BtConfig, &QPushButton::clicked, this, [this] { BtConfigClick(); });
    connect(BtConfigImp, &QPushButton::clicked, this, [this] { BtConfigImpClick(); });
    connect(btOkConfig, &QPushButton::clicked, this, [this] { btOkConfigClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BtIncluiClie, &QPushButton::clicked, this, [this] { BtIncluiClieClick(); });
    // textEdited answers to editing and not to setText. A changed code therefore drops the old
    // name at once, while the checks can rewrite the code and set the name without wiping it.
    connect(CodMedico, &QLineEdit::textEdited, this, [this] { MostraMedico->clear(); });
    connect(CodCliente, &QLineEdit::textEdited, this, [this] { MostraCliente->clear(); });
    connect(MostraStatusReceita, QOverload<int>::of(&QComboBox::activated), this, [this] { MostraStatusReceitaCloseUp(); });
    // The dropped lists: Tab closes one and moves on (Shift+Tab back), Up in an empty one goes back.
    for (QComboBox* c : {Slots[0].Produto, Slots[1].Produto, Slots[2].Produto, Slots[3].Produto,
                         static_cast<QComboBox*>(MostraStatusReceita)}) {
        c->view()->installEventFilter(this);
        c->view()->window()->installEventFilter(this);
        new satelites::FechamentoLista(c, [this](int tecla) {
            if (tecla == Qt::Key_Tab) focusNextChild();
            else if (tecla == Qt::Key_Backtab) focusPreviousChild();
            else if (tecla == Qt::Key_Up) {
                // The value 12 is neither kEnter nor kTab, so the field being left backwards is
                // not checked as if it had been completed.
                ultimaTecla_ = 12;
                focusPreviousChild();
            }
        });
    }
    // The filters were installed while combos were still being created, and ListaSuspensa reads
    // all five of them. It may look at them only from here on.
    listasProntas_ = true;
    // When a check brings a page forward through MostraCampo, validando_ is set and this jump to
    // the page's first field is skipped. Otherwise it would compete with the focus meant for the
    // refused field.
    connect(pgcReceitas, &QTabWidget::currentChanged, this, [this](int i) {
        if (validando_) return;
        if (i == 0) FocaVisivel(DataReceita);
        else {
            FocaVisivel(LOD_Produto);
            MostraStatusReceita->hidePopup();
        }
    });
}

// ---------------------------------------------------------------- openings

void TFormReceitas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // Showing the dialog starts it read-only on the first page. Typing opens only through
    // BtIncOftClick or BtAltOftClick. The focus goes to whichever of the two order buttons can
    // take it; in a consultation neither can.
    PHabilitaCamposAba(TabSheetConsulta, false);
    PHabilitaCamposAba(TabSheetGraus, false);
    pgcReceitas->setCurrentWidget(TabSheetConsulta);
    if (PodeFocar(BtAlt)) BtAlt->setFocus();
    else if (PodeFocar(BtInc)) BtInc->setFocus();
}

static void AbreStatus(TFormReceitas& f, plat::db::Connection& con, plat::LookupBinding& b) {
    plat::db::Query q(con);
    // Disabled statuses are loaded as well, so an older prescription that carries one can still
    // show its description. FValidaStatusHabilitado is what refuses them when they are chosen or
    // recorded.
    q.SetSQL("select Codigo, Descricao,Desabilitado From StatusReceita order by Codigo");
    // Loaded again in place: the status lookup watches the table and its fields.
    f.sdsStatusReceita.EmptyDataSet();
    f.sdsStatusReceita.LoadFromQuery(q);
    b = plat::LookupBinding{&f.sdsStatusReceita, "CODIGO", "DESCRICAO"};
    f.MostraStatusReceita->SetBinding(b);
}

void TFormReceitas::PreparaConsulta(plat::db::Connection& con, const std::string& codCliente) {
    con_ = &con;
    consulta_ = true;
    AbreStatus(*this, con, statusBinding_);
    // There is no order here, so the product lists have no items to select from. Made editable,
    // they can show whatever product text was recorded, and PMostraReceita and FValidaItemLista
    // both branch on this.
    for (const TSlot& s : Slots) s.Produto->setEditable(true);
    TColReceitas::carregarPorCampos(con, *lista_, {codCliente}, "CodCliente");
    tipoPedido_ = "55";
    codCliente_ = codCliente;
    PCarregaReceitas(*lista_);
    BtInc->hide();
    for (QPushButton* b : {BtAlt, BtExc, btOk, btCancelar}) b->setEnabled(false);
    BtSair->setEnabled(true);
    btImprimirOft->setEnabled(true);
}

bool TFormReceitas::PConsultaReceitasCliente(plat::db::Connection& con, const std::string& codCliente) {
    PreparaConsulta(con, codCliente);
    // The work of opening is kept in PreparaConsulta, apart from the modal loop. How the dialog
    // was closed is not passed on: the result is true either way.
    exec();
    return true;
}

void TFormReceitas::PAbrePedido(plat::db::Connection& con, const TAberturaPedidoReceitas& a) {
    con_ = &con;
    AbreStatus(*this, con, statusBinding_);
    recebida_ = a.receitas ? a.receitas : std::make_shared<TColReceitas>();
    // lista_ is a new collection holding the same record objects as the received one. Adding or
    // removing here leaves the caller's list alone until BtExcClick empties it on purpose, but the
    // records are shared, so a record changed in place is seen through both lists.
    lista_ = std::make_shared<TColReceitas>();
    for (int i = 0; i < recebida_->Count(); ++i) lista_->Add(recebida_->Item(i));
    codPedido_ = a.codPedido;
    tipoPedido_ = a.tipoPedido;
    codCliente_ = a.codCliente;
    nomeCliente_ = a.nomeCliente;
    modoAbertura_ = a.modoAbertura;
    travaExclusao_ = a.travaExclusao;
    NroVenda->setText(ToQString(a.codPedido));
    CodVendedor->setText(ToQString(a.codVendedor));
    MostraVendedor->setText(ToQString(a.nomeVendedor));
    PedidoC.EmptyDataSet();
    PedidoC.Append();
    PedidoC.FieldByName("FATURADO").AsString(a.faturado);
    PedidoC.Post();
    for (plat::RowSet* t : {&kbmProd, &KbmProdOriginal}) {
        t->EmptyDataSet();
        for (const auto& p : a.produtos) {
            t->Append();
            t->FieldByName("CodProd").AsString(p.codProd);
            t->FieldByName("Descricao").AsString(p.descricao);
            t->FieldByName("CodGrade").AsString(p.codGrade);
            // The grade's code comes first in this text, and FFaltamReceitas and PRefazProdutos
            // cut it back out as the first four characters: "0001 AZUL" gives "0001". The order of
            // the two parts must stay as it is.
            t->FieldByName("Grade").AsString(p.codGrade + " " + p.grade);
            t->FieldByName("Quantidade").AsFloat(p.quantidade);
            t->FieldByName("QtdeOriginal").AsFloat(p.quantidade);
            t->Post();
        }
    }
    std::vector<QString> itens;
    // This text is more than a caption. CodigoProdutoTexto and GradeProdutoTexto take the product
    // and the grade back out of it, and it is also stored in the record and compared whole to see
    // whether a slot changed. A line looks like "000123 - LENTE -- 0001 | AZUL"; changing the
    // layout would break all of these.
    for (const auto& p : a.produtos) itens.push_back(ToQString(p.codProd + " - " + p.descricao + " -- " + p.codGrade + " | " + p.grade));
    std::sort(itens.begin(), itens.end());
    for (const TSlot& s : Slots) {
        s.Produto->clear();
        for (const QString& i : itens) s.Produto->addItem(i);
        // Qt selects the first item by itself when items are added to an empty combo. Without this
        // reset, each slot would start with a product nobody chose.
        s.Produto->setCurrentIndex(-1);
    }
    PCarregaReceitas(*lista_);
    // This comes after the rows are loaded, because it enables the exclusion button by the number
    // of rows.
    HabilitaExcPorModo();
}

// ---------------------------------------------------------------- small routines

int TFormReceitas::UltimaTecla() const { return ultimaTecla_; }
void TFormReceitas::SetUltimaTecla(int tecla) { ultimaTecla_ = tecla; }

// The column, table and key names go into the statement as they are, so they have to be fixed
// names written in the code; the value alone is quoted. No matching row gives an empty string,
// which FValidaMedico reads as an unknown code. con_ must already be set.
std::string TFormReceitas::FBuscaCampo(const std::string& coluna, const std::string& tabela, const std::string& valor,
                                       const std::string& colunaChave) {
    plat::db::Query q(*con_);
    q.SetSQL("select " + coluna + " from " + tabela + " Where " + tabela + "." + colunaChave + " = " + plat::QuotedStr(valor));
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

std::string TFormReceitas::StatusEscolhido() const {
    const plat::Variant v = MostraStatusReceita->KeyValue();
    return v.IsNull() ? std::string() : v.AsString();
}

std::string TFormReceitas::TextoProduto(int slot) const { return FromQString(Slots[slot].Produto->currentText()); }

bool TFormReceitas::EhReceitaAguardando() const { return ChkAguardandoReceita->isChecked(); }

void TFormReceitas::MostraCampo(QWidget* campo) {
    validando_ = true;
    // The field may sit deeper than one level, so the search climbs its parents until it meets one
    // of the two pages. A field outside the pages, such as DataPrevistaEntrega, matches nothing
    // and the page stays.
    for (QWidget* w = campo; w; w = w->parentWidget())
        if (w == TabSheetConsulta || w == TabSheetGraus) pgcReceitas->setCurrentWidget(w);
    validando_ = false;
}

void TFormReceitas::PHabilitaCamposAba(QWidget* aba, bool liga) {
    // Direct children are enough, since each field is created straight on its page. Labels are not
    // among the listed types and keep their look.
    for (QWidget* w : aba->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QPushButton*>(w))
            w->setEnabled(liga);
    MostraCliente->setEnabled(false);
    MostraMedico->setEnabled(false);
    // These lines overrule the loop above, so the status has to be on the screen before this
    // routine is called. With status "04" the delivery date opens if the status field itself is
    // open; with "03" the laboratory date opens even when the pages are being locked.
    DataEntregaReceita->setEnabled(StatusEscolhido() == "04" && MostraStatusReceita->isEnabled());
    DataSaidaLab->setEnabled(StatusEscolhido() == "03");
    NumReceita->setEnabled(false);
}

void TFormReceitas::PLimpaCampos() {
    for (QWidget* aba : {TabSheetConsulta, TabSheetGraus}) {
        // Masked fields are emptied through their own Clear. The line edit inside an editable
        // combo is skipped here, as its text belongs to the combo and is cleared with it below.
        for (QLineEdit* e : aba->findChildren<QLineEdit*>())
            if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) m->Clear();
            else if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
        for (QCheckBox* c : aba->findChildren<QCheckBox*>()) c->setChecked(false);
        for (QComboBox* c : aba->findChildren<QComboBox*>()) {
            if (c == MostraStatusReceita) continue;
            c->setCurrentIndex(-1);
            if (c->isEditable()) c->setEditText(QString());
        }
    }
    // The status lookup is emptied by its key instead of its index, so StatusEscolhido answers an
    // empty string afterwards.
    MostraStatusReceita->SetKeyValue(plat::Variant());
    CheckMarcarTodos->setChecked(false);
}

void TFormReceitas::PAlternaBotoesReceita() {
    // This flips the state instead of setting it, so it has to run exactly once when the editing
    // of a prescription starts and once when it ends. Insert, change, delete and print are
    // available while idle, record and cancel while editing. It pays no heed to travaExclusao_, so
    // HabilitaExcPorModo has to come after it on the way back.
    BtIncOft->setEnabled(!BtIncOft->isEnabled());
    const bool comLinhas = BtIncOft->isEnabled() && kbmReceitas.RecordCount() > 0;
    BtAltOft->setEnabled(comLinhas);
    BtExcOft->setEnabled(comLinhas);
    btImprimirOft->setEnabled(comLinhas);
    btGravarOft->setEnabled(!BtIncOft->isEnabled());
    BtCancelaOftal->setEnabled(btGravarOft->isEnabled());
}

void TFormReceitas::PCarregaReceitas(TColReceitas& lista) {
    kbmReceitas.DisableControls();
    // With the index off, the appended rows stay in the collection's order.
    kbmReceitas.SetIndexName("");
    kbmReceitas.EmptyDataSet();
    // One look-up per doctor and per patient: a customer's prescriptions share a few of each.
    std::map<std::string, std::string> medicos, clientes;
    auto nome = [this](std::map<std::string, std::string>& cache, const char* tabela, const char* chave,
                       const std::string& codigo) -> const std::string& {
        auto it = cache.find(codigo);
        // The name is fetched just for a code not met before, and an unknown code is kept too,
        // with its empty name, so it is not queried again.
        if (it == cache.end()) it = cache.emplace(codigo, FBuscaCampo("Nome", tabela, codigo, chave)).first;
        return it->second;
    };
    for (int i = 0; i < lista.Count(); ++i) {
        const TReceita& r = *lista.GetItem(i);
        kbmReceitas.Append();
        kbmReceitas.FieldByName("CodReceita").AsString(r.Codigo);
        // A missing prescription date leaves the field null. The other dates are written even when
        // they are zero, which is why readers of these rows test for a value above zero and not
        // just for null.
        if (r.DataReceita.value > 0) kbmReceitas.FieldByName("DataReceita").AsDateTime(r.DataReceita);
        kbmReceitas.FieldByName("Medico").AsString(nome(medicos, "Medico", "Codigo", r.CodMedico));
        kbmReceitas.FieldByName("Cliente").AsString(nome(clientes, "Cliente", "CodCliente", r.CodCliente));
        kbmReceitas.FieldByName("DataProgLaboratorio").AsDateTime(r.DataProgLaboratorio);
        kbmReceitas.FieldByName("CodStatusReceita").AsString(r.CodStatusReceita);
        kbmReceitas.FieldByName("NroVenda").AsString(r.CodPedido);
        kbmReceitas.FieldByName("CodVendedor").AsString(r.CodVendedor);
        kbmReceitas.FieldByName("NomeVendedor").AsString(r.NomeVendedor);
        kbmReceitas.FieldByName("DataPrevistaEntrega").AsDateTime(r.DataPrevistaEntrega);
        kbmReceitas.FieldByName("DataEntrega").AsDateTime(r.DataEntregaReceita);
        kbmReceitas.FieldByName("CodEmpresa").AsString(r.CodEmpresa);
        kbmReceitas.FieldByName("Cancelada").AsInteger(r.Cancelada ? 1 : 0);
        kbmReceitas.Post();
    }
    kbmReceitas.EnableControls();
    kbmReceitas.First();
    // The header and the print button are refreshed by hand for the first row. With an empty table
    // this call is what switches printing off.
    if (modelo_->onCurrentChanged) modelo_->onCurrentChanged(0);
}

TReceita* TFormReceitas::ReceitaDaLinha() {
    if (kbmReceitas.RecordCount() == 0) return nullptr;
    // A prescription is identified by its code together with its company, both read from the
    // current grid row. Callers get null when the grid is empty and have to allow for it.
    return lista_->buscarReceita(kbmReceitas.FieldByName("CodReceita").AsString(),
                                 kbmReceitas.FieldByName("CodEmpresa").AsString());
}

void TFormReceitas::HabilitaExcPorModo() {
    BtExc->setEnabled(kbmReceitas.RecordCount() > 0 && modoAbertura_ != "C");
    // The lock is applied last, so that it wins over the rule by opening mode and over a BtExcOft
    // that PAlternaBotoesReceita has just enabled.
    if (travaExclusao_ == "1") {
        BtExc->setEnabled(false);
        BtExcOft->setEnabled(false);
    }
}

// ---------------------------------------------------------------- display and recording

void TFormReceitas::PMostraReceita() {
    TReceita* r = ReceitaDaLinha();
    if (!r) return;
    PoeData(DataReceita, r->DataReceita);
    PoeData(DataProgLaboratorio, r->DataProgLaboratorio);
    PoeData(DataSaidaLab, r->DataSaidaLaboratorio);
    PoeData(DataEntregaReceita, r->DataEntregaReceita);
    MostraStatusReceita->SetKeyValue(plat::Variant(r->CodStatusReceita));
    // Kept so that FValidaStatusEntregue can put the recorded status back when "Entregue" is
    // refused.
    statusGravado_ = r->CodStatusReceita;
    ChkReceitaCancelada->setChecked(r->Cancelada);
    CodCliente->setText(ToQString(r->CodCliente));
    {
        plat::db::Query q(*con_);
        q.SetSQL("Select CodCliente, Nome, Ativo,Dt_ValCad, CliBloqueado from Cliente Where CodCliente = :CodCliente");
        q.ParamByName("CodCliente").AsString(r->CodCliente);
        q.Open();
        MostraCliente->setText(ToQString(q.Eof() ? std::string() : q.FieldByName("NOME").AsString()));
    }
    CodMedico->setText(ToQString(r->CodMedico));
    NumReceita->setText(r->NumReceita == 0 ? QString() : ToQString(plat::IntToStr(r->NumReceita)));
    // The check is used here to fetch the doctor's name. It is skipped for an empty code, where it
    // would open the search or complain about the blank field.
    if (!plat::Trim(r->CodMedico).empty()) FValidaMedico();
    Tratamento->setText(ToQString(r->Tratamento));
    Cor->setText(ToQString(r->Cor));
    Observacao->setText(ToQString(r->Observacao));
    ChkAguardandoReceita->setChecked(r->AguardandoReceita == 1);
    for (int i = 0; i < 4; ++i) {
        // Posicao gives pointers into the record's own fields for one slot. The same loop can thus
        // serve the four slots, and writing through them in PGravaReceitaLista changes the record.
        TPosicaoReceita p = r->Itens->Posicao(i);
        TSlot& s = Slots[i];
        s.Esferico->setText(ToQString(TextoCampoReceita(TCampoReceita::Esferico, *p.Esferico)));
        s.Cilindrico->setText(ToQString(TextoCampoReceita(TCampoReceita::Cilindrico, *p.Cilindrico)));
        s.Eixo->setText(ToQString(TextoCampoReceita(TCampoReceita::Eixo, *p.Eixo)));
        s.Dp->setText(ToQString(TextoCampoReceita(TCampoReceita::Dp, *p.Dp)));
        s.Ap->setText(ToQString(TextoCampoReceita(TCampoReceita::Ap, *p.Ap)));
        s.Prisma->setText(ToQString(TextoCampoReceita(TCampoReceita::Prisma, *p.Prisma)));
        s.BasePrisma->setText(ToQString(TextoCampoReceita(TCampoReceita::BasePrisma, *p.BasePrisma)));
        if (s.Adicao) s.Adicao->setText(ToQString(TextoCampoReceita(TCampoReceita::Adicao, *p.Adicao)));
        if (s.Produto->isEditable()) {
            // Read from its start, the product's code and name, never scrolled to the grade at its
            // end; the whole text in the hint.
            s.Produto->setEditText(ToQString(*p.Produto));
            s.Produto->lineEdit()->setCursorPosition(0);
        } else {
            // In an order the recorded product must be one of the list's items. If it is no longer
            // there, findText answers -1 and the slot shows nothing selected.
            s.Produto->setCurrentIndex(s.Produto->findText(ToQString(*p.Produto)));
        }
        s.Produto->setToolTip(s.Produto->currentText());
        s.LenteEquilibrio->setChecked(*p.LenteEquilibrio == 1);
    }
    cbBifocalMultifical->setChecked(r->Itens->Bifocal_Multifocal == "S");
    // Locking comes last because the two status dates follow the status set above.
    PHabilitaCamposAba(TabSheetConsulta, false);
    PHabilitaCamposAba(TabSheetGraus, false);
}

void TFormReceitas::PGravaReceitaLista() {
    // The units are moved first, because PMovimentaProdutos compares the screen with the record as
    // it was before. Once the record has taken the new values there would be no difference left to
    // see.
    PMovimentaProdutos();
    std::shared_ptr<TReceita> r;
    const bool alteracao = modoReceita_ == "A";
    if (alteracao) {
        r = lista_->buscarReceitaPtr(kbmReceitas.FieldByName("CodReceita").AsString(), CodEmpresaLogada);
        if (!r) throw plat::Exception("Receita não encontrada na lista.");
    } else {
        r = std::make_shared<TReceita>();
        // The provisional code must not clash with one already in use, so both the grid rows and
        // the collection are gathered before CodigoProvisorio picks one.
        std::vector<std::string> codigos;
        for (int i = 0; i < kbmReceitas.RecordCount(); ++i)
            codigos.push_back(kbmReceitas.TextAt(i, kbmReceitas.FieldIndex("CodReceita")));
        for (int i = 0; i < lista_->Count(); ++i) codigos.push_back(lista_->GetItem(i)->Codigo);
        r->SetCodigo(CodigoProvisorio(codigos));
    }
    // A change is written on a copy and put in place only once it is complete.
    TReceita novo;
    novo.Codigo = r->Codigo;
    novo.NumReceita = r->NumReceita;
    novo.DataReceita = DataDe(DataReceita);
    novo.CodCliente = plat::Trim(Txt(CodCliente));
    novo.StatusReceita = r->StatusReceita;
    novo.CodStatusReceita = r->CodStatusReceita;
    // With no status chosen, the one copied from the record just above stays in force.
    if (!StatusEscolhido().empty()) novo.SetCodStatusReceita(StatusEscolhido());
    novo.DataProgLaboratorio = DataDe(DataProgLaboratorio);
    novo.DataSaidaLaboratorio = DataDe(DataSaidaLab);
    novo.DataEntregaReceita = DataDe(DataEntregaReceita);
    novo.DataPrevistaEntrega = DataDe(DataPrevistaEntrega);
    novo.Cancelada = ChkReceitaCancelada->isChecked();
    novo.CodMedico = plat::Trim(Txt(CodMedico));
    novo.Lentes.clear();
    novo.Tratamento = Txt(Tratamento);
    novo.Cor = Txt(Cor);
    novo.Observacao = Txt(Observacao);
    novo.CodPedido = codPedido_;
    novo.TipoPedido = tipoPedido_;
    novo.CodEmpresa = CodEmpresaLogada;
    novo.AguardandoReceita = ChkAguardandoReceita->isChecked() ? 1 : 0;
    TItensReceita& it = *novo.Itens;
    // The item keeps its own code across a change, while CodCabReceitaOft ties it to the
    // prescription's code.
    it.Codigo = r->Itens->Codigo;
    it.CodCabReceitaOft = novo.Codigo;
    it.CodEmpresa = CodEmpresaLogada;
    for (int i = 0; i < 4; ++i) {
        TPosicaoReceita p = it.Posicao(i);
        const TSlot& s = Slots[i];
        *p.Esferico = ValorCampoReceita(Txt(s.Esferico));
        *p.Cilindrico = ValorCampoReceita(Txt(s.Cilindrico));
        *p.Eixo = ValorCampoReceita(Txt(s.Eixo));
        *p.Dp = ValorCampoReceita(Txt(s.Dp));
        *p.Ap = ValorCampoReceita(Txt(s.Ap));
        *p.Prisma = ValorCampoReceita(Txt(s.Prisma));
        *p.BasePrisma = ValorCampoReceita(Txt(s.BasePrisma));
        if (s.Adicao) *p.Adicao = ValorCampoReceita(Txt(s.Adicao));
        const std::string texto = TextoProduto(i);
        *p.CodProd = CodigoProdutoTexto(texto);
        // The grade is taken from the order's product table, not from the text. A product that is
        // not found there, or an empty slot, is recorded with "0000".
        std::string grade = "0000";
        if (!texto.empty() &&
            kbmProd.Locate("CodProd;CodGrade", {plat::Variant(*p.CodProd), plat::Variant(GradeProdutoTexto(texto))}))
            grade = kbmProd.FieldByName("CodGrade").AsString();
        *p.CodGrade = grade;
        *p.LenteEquilibrio = s.LenteEquilibrio->isChecked() ? 1 : 0;
        *p.Produto = texto;
    }
    it.Bifocal_Multifocal = cbBifocalMultifical->isChecked() ? "S" : "N";
    novo.CodVendedor = Txt(CodVendedor);
    novo.NomeVendedor = Txt(MostraVendedor);
    novo.CodClientePedido = codCliente_;
    novo.NomeClientePedido = nomeCliente_;
    // A changed prescription keeps the number copied above; a new one draws its number here, after
    // the screen has been read.
    if (!alteracao) novo.NumReceita = TColReceitas::proximoNumeroReceita(*con_);

    // Complete: the record takes the values.
    auto itens = std::move(novo.Itens);
    *r = std::move(novo);
    // The values go into the existing object instead of replacing the pointer, so each collection
    // that holds this prescription sees the change.
    r->Itens = std::move(itens);
    if (alteracao) kbmReceitas.Edit();
    else {
        lista_->Add(r);
        kbmReceitas.Append();
    }
    // Recording takes the print mark off the row.
    kbmReceitas.FieldByName("Marcador").AsString("");
    kbmReceitas.FieldByName("Medico").AsString(Txt(MostraMedico));
    if (Branco(DataReceita)) kbmReceitas.FieldByName("DataReceita").Clear();
    else kbmReceitas.FieldByName("DataReceita").AsDateTime(r->DataReceita);
    kbmReceitas.FieldByName("Cliente").AsString(Txt(MostraCliente));
    // Together with CodEmpresa this is the key by which ReceitaDaLinha finds the record again, so
    // both have to match what was stored in it.
    kbmReceitas.FieldByName("CodReceita").AsString(r->Codigo);
    kbmReceitas.FieldByName("DataProgLaboratorio").AsDateTime(r->DataProgLaboratorio);
    kbmReceitas.FieldByName("CodStatusReceita").AsString(r->CodStatusReceita);
    kbmReceitas.FieldByName("CodEmpresa").AsString(r->CodEmpresa);
    kbmReceitas.FieldByName("Cancelada").AsInteger(r->Cancelada ? 1 : 0);
    kbmReceitas.Post();
    statusGravado_ = r->CodStatusReceita;
}

// ---------------------------------------------------------------- value checks

bool TFormReceitas::FValidaValor(QLineEdit* campo) {
    // The near slots pass a null addition field, which counts as valid.
    if (!campo) return true;
    TCampoReceita tipo = TCampoReceita::BasePrisma;
    for (const TSlot& s : Slots) {
        if (campo == s.Esferico) tipo = TCampoReceita::Esferico;
        else if (campo == s.Cilindrico) tipo = TCampoReceita::Cilindrico;
        else if (campo == s.Eixo) tipo = TCampoReceita::Eixo;
        else if (campo == s.Dp) tipo = TCampoReceita::Dp;
        else if (campo == s.Ap) tipo = TCampoReceita::Ap;
        else if (campo == s.Prisma) tipo = TCampoReceita::Prisma;
        else if (campo == s.Adicao) tipo = TCampoReceita::Adicao;
    }
    const TChecagemValor r = ChecaValorReceita(tipo, Txt(campo));
    if (r.ok) {
        // An accepted value is written back in the form ChecaValorReceita gives it, so the field
        // may read differently from what was typed.
        campo->setText(ToQString(r.texto));
        return true;
    }
    if (r.esvazia) campo->clear();
    // A cleared key keeps the focus changes that follow from being taken as another Enter on the
    // same field.
    if (r.zeraUltimaTecla) ultimaTecla_ = 0;
    if (r.erro) plat::ShowMessage(plat::MsgKind::Error, r.mensagem);
    else if (r.alerta) Alerta(r.mensagem);
    else Aviso(r.mensagem);
    MostraCampo(campo);
    FocaVisivel(campo);
    return false;
}

bool TFormReceitas::FValidaGraus() {
    for (int i = 0; i < 4; ++i) {
        const TSlot& s = Slots[i];
        // The checking stops at the first refused value, where FValidaValor has already put the
        // focus. BasePrisma is not in the list and is taken as typed.
        for (QLineEdit* e : {s.Esferico, s.Cilindrico, s.Eixo, s.Dp, s.Ap, s.Prisma, s.Adicao})
            if (e && !FValidaValor(e)) return false;
    }
    return true;
}

void TFormReceitas::LOD_AdicaoExit() {
    // The value is checked just on Enter or Tab, but the copying below happens on any exit. When
    // the parameter is on and there is an addition, slot 2, the same eye's near side, gets its
    // sphere from FSomaAdicao and the other values from the far side. A blank far value leaves
    // what is already typed for near.
    if (ultimaTecla_ == kEnter || ultimaTecla_ == kTab) FValidaValor(Slots[0].Adicao);
    if (FLeParametroFat("RECEITACALCULAADICIONAL") && !plat::Trim(Txt(Slots[0].Adicao)).empty()) {
        Slots[2].Esferico->setText(ToQString(FSomaAdicao(Txt(Slots[0].Esferico), Txt(Slots[0].Adicao))));
        const TSlot &l = Slots[0], &p = Slots[2];
        for (auto par : {std::pair{l.Cilindrico, p.Cilindrico}, std::pair{l.Eixo, p.Eixo}, std::pair{l.Dp, p.Dp},
                         std::pair{l.Ap, p.Ap}, std::pair{l.Prisma, p.Prisma}, std::pair{l.BasePrisma, p.BasePrisma}})
            if (!par.first->text().isEmpty()) par.second->setText(par.first->text());
    }
}

void TFormReceitas::LOE_AdicaoExit() {
    if (ultimaTecla_ == kEnter || ultimaTecla_ == kTab) FValidaValor(Slots[1].Adicao);
    if (FLeParametroFat("RECEITACALCULAADICIONAL") && !plat::Trim(Txt(Slots[1].Adicao)).empty()) {
        // The left eye works as the right one does, from slot 1 into slot 3. The checked addition
        // is read again here, so the sum uses the text as FValidaValor left it.
        const TSlot &l = Slots[1], &p = Slots[3];
        for (auto par : {std::pair{l.Cilindrico, p.Cilindrico}, std::pair{l.Eixo, p.Eixo}, std::pair{l.Dp, p.Dp},
                         std::pair{l.Ap, p.Ap}, std::pair{l.Prisma, p.Prisma}, std::pair{l.BasePrisma, p.BasePrisma}})
            if (!par.first->text().isEmpty()) par.second->setText(par.first->text());
        Slots[3].Esferico->setText(ToQString(FSomaAdicao(Txt(Slots[1].Esferico), Txt(Slots[1].Adicao))));
    }
}

// ---------------------------------------------------------------- validation

bool TFormReceitas::FValidaData(plat::qt::MaskedEdit* f, const std::string& nome) {
    // A disabled field is not the clerk's to fill and passes, even when blank. Callers that need a
    // date must not take true as proof that there is one.
    if (!f->isEnabled()) return true;
    // CompletaData fills in what the clerk left out, and the completed date is written back in
    // full. A blank field is refused here as well, so callers that allow a blank have to test
    // Branco before calling.
    const std::string completa = CompletaData(Txt(f));
    TDateTime d;
    if (plat::TryStrToDate(plat::Trim(completa), d)) {
        f->SetValue(plat::FormatDateTime("dd/mm/yyyy", d));
        return true;
    }
    if (!Branco(f)) {
        Alerta(nome + " inválida!  ");
        f->Clear();
    } else {
        Alerta(nome + " não pode ficar em branco!");
    }
    MostraCampo(f);
    FocaVisivel(f);
    return false;
}

bool TFormReceitas::FValidaReceita() {
    validando_ = true;
    // The flag goes back to false on each of the many returns below. While it is set, focus
    // changes start no second check from CampoSaida.
    struct Fim {
        bool& v;
        ~Fim() { v = false; }
    } fim{validando_};
    const TDateTime hoje = plat::StrToDate(DataTrabalhoTexto);
    const bool aguardando = EhReceitaAguardando();
    auto recusa = [this](plat::qt::MaskedEdit* f, const std::string& msg, bool esvazia) {
        if (esvazia) f->Clear();
        Aviso(msg);
        MostraCampo(f);
        FocaVisivel(f);
        return false;
    };
    // A prescription still awaited may leave its dates blank, but a date that was typed is checked
    // all the same. The same pattern repeats for the prescription date and the programmed date.
    if (!(aguardando && Branco(DataPrevistaEntrega)) && !FValidaData(DataPrevistaEntrega, "Data prevista entrega"))
        return false;
    // A change is exempt, since the delivery date promised earlier may already have passed by the
    // time the prescription is altered.
    if (!aguardando && modoReceita_ != "A" && !Branco(DataPrevistaEntrega) && DataDe(DataPrevistaEntrega) < hoje)
        return recusa(DataPrevistaEntrega, "A data prevista para entrega não pode ser menor que a data do movimento.", false);
    if (!(aguardando && Branco(DataReceita)) && !FValidaData(DataReceita, "Data da receita")) return false;
    if (!aguardando && !Branco(DataReceita) && !Branco(DataPrevistaEntrega) &&
        DataDe(DataReceita) > DataDe(DataPrevistaEntrega))
        return recusa(DataReceita, "A data da receita não pode ser maior que a data de previsão de entrega.", true);
    // This rule holds for an awaited prescription too: a date that was given cannot lie after the
    // working day.
    if (!Branco(DataReceita) && DataDe(DataReceita) > hoje)
        return recusa(DataReceita, "A data da receita não pode ser maior que a data do movimento.", true);
    if (StatusEscolhido() == "04" && !FValidaDataEntregaReceita()) return false;
    if (!(aguardando && Branco(DataProgLaboratorio)) && !FValidaData(DataProgLaboratorio, "Data programada")) return false;
    // BtAltOftClick locks this field, so the two rules on the programmed date do not apply to a
    // change.
    if (DataProgLaboratorio->isEnabled() && !Branco(DataProgLaboratorio) && !Branco(DataPrevistaEntrega) &&
        DataDe(DataProgLaboratorio) > DataDe(DataPrevistaEntrega))
        return recusa(DataProgLaboratorio,
                      "A data programada do laboratório não pode ser maior que a data de previsão de entrega.", true);
    if (DataProgLaboratorio->isEnabled() && !Branco(DataProgLaboratorio) && DataDe(DataProgLaboratorio) < hoje)
        return recusa(DataProgLaboratorio, "A data programada do laboratório não pode ser menor que a data do movimento.",
                      true);
    if (cbBifocalMultifical->isChecked() && !FValidaBifocal()) return false;
    if (!FValidaStatusHabilitado() || !FValidaDataSaidaLab() || !FValidaStatus() || !FValidaStatusEntregue() ||
        !FValidaCliente())
        return false;
    // While the prescription is awaited the doctor may be missing, but a code that was typed still
    // has to exist.
    if ((!aguardando || !plat::Trim(Txt(CodMedico)).empty()) && !FValidaMedico()) return false;
    for (const TSlot& s : Slots)
        if (!FValidaItemLista(s.Produto)) return false;
    if (!FValidaGraus()) return false;
    for (int i = 0; i < 4; ++i)
        if (!FValidaProdutoOlho(i, true)) return false;
    if (!FValidaStatusEntregue()) return false;
    for (int i = 0; i < 4; ++i) {
        const std::string p = TextoProduto(i);
        if (p.empty()) continue;
        // The units are counted differently in each mode. A new prescription needs free units,
        // whereas a changed one may also reuse those it already holds.
        if (modoReceita_ == "I" && !FVerificaQuantidadeInclusao(p)) return false;
        if (modoReceita_ == "A" && !FVerificaQuantidadeAlteracao(p)) return false;
    }
    bool algum = false;
    for (int i = 0; i < 4; ++i) algum = algum || !TextoProduto(i).empty();
    if (!algum) {
        Aviso("Informe um produto para esta receita.");
        MostraCampo(LOD_Produto);
        FocaVisivel(LOD_Produto);
        return false;
    }
    // Values were typed although the prescription is marked as awaited, and the date or the doctor
    // is missing. The mark is taken off and the recording refused, so the next attempt runs
    // through the full rules.
    if (aguardando && !FSemGraus() && (Branco(DataReceita) || plat::Trim(Txt(CodMedico)).empty())) {
        ChkAguardandoReceita->setChecked(false);
        Aviso("Foi informado grau para um ou mais produtos desta receita. O parâmetro 'Aguardando receita' será "
              "desmarcado e o médico e a data da receita deverão ser informados.");
        MostraCampo(DataReceita);
        FocaVisivel(DataReceita);
        return false;
    }
    return true;
}

bool TFormReceitas::FValidaPrevisaoEntrega() {
    if (EhReceitaAguardando()) return true;
    const TDateTime prevista = DataDe(DataPrevistaEntrega);
    const int atual = kbmReceitas.RecNo();
    // The delivery date is shared by the whole order, so it is compared with each row of the grid
    // and not just the current one. A delivery on 10/05 is refused if one row has its prescription
    // dated 12/05, or its laboratory date set for 11/05.
    for (int i = 0; i < kbmReceitas.RecordCount(); ++i) {
        const plat::Variant dr = kbmReceitas.ValueAt(i, kbmReceitas.FieldIndex("DataReceita"));
        const plat::Variant dp = kbmReceitas.ValueAt(i, kbmReceitas.FieldIndex("DataProgLaboratorio"));
        std::string msg;
        if (!dr.IsNull() && dr.AsDateTime().value > 0 && prevista < dr.AsDateTime())
            msg = "A data prevista para entrega não pode ser menor que a data da receita.";
        else if (!dp.IsNull() && dp.AsDateTime().value > 0 && prevista < dp.AsDateTime())
            msg = "A data prevista para entrega não pode ser menor que a data programada do laboratório.";
        if (!msg.empty()) {
            Aviso(msg);
            DataPrevistaEntrega->Clear();
            FocaVisivel(DataPrevistaEntrega);
            return false;
        }
    }
    if (atual > 0) kbmReceitas.SetRecNo(atual);
    return true;
}

bool TFormReceitas::FValidaDataSaidaLab() {
    if (!Branco(DataSaidaLab)) {
        TDateTime d;
        if (plat::TryStrToDate(plat::Trim(CompletaData(Txt(DataSaidaLab))), d)) return true;
        MostraCampo(DataSaidaLab);
        FocaVisivel(DataSaidaLab);
        DataSaidaLab->Clear();
        Aviso("Data inválida.");
        return false;
    }
    if (StatusEscolhido() == "03") {
        Aviso("Data de saída do laboratório não pode ficar em branco.");
        // The field may still be locked, and FocaVisivel ignores a disabled field, so it is opened
        // before the focus is sent there.
        DataSaidaLab->setEnabled(true);
        MostraCampo(DataSaidaLab);
        FocaVisivel(DataSaidaLab);
        return false;
    }
    return true;
}

bool TFormReceitas::FValidaDataEntregaReceita() {
    if (!FValidaData(DataEntregaReceita, "Data de entrega da receita")) return false;
    // A blank gets this far only when the field is disabled, because FValidaData lets that case
    // through. There is then no date to compare.
    if (Branco(DataEntregaReceita)) return true;
    if (DataDe(DataEntregaReceita) > plat::StrToDate(DataTrabalhoTexto)) {
        Aviso("A data de entrega da receita não pode ser maior que a data do movimento.");
        DataEntregaReceita->setEnabled(true);
        FocaVisivel(DataEntregaReceita);
        return false;
    }
    return true;
}

bool TFormReceitas::FValidaMedico() {
    const std::string cod = plat::Trim(Txt(CodMedico));
    auto confere = [this]() {
        // The code is normalised on the screen first, and the look-up uses the normalised text.
        CodMedico->setText(ToQString(StrZero(Txt(CodMedico), 8)));
        const std::string nome = FBuscaCampo("Nome", "Medico", Txt(CodMedico), "Codigo");
        MostraMedico->setText(ToQString(nome));
        if (nome.empty()) {
            MostraCampo(CodMedico);
            CodMedico->clear();
            FocaVisivel(CodMedico);
            ultimaTecla_ = 0;
            Aviso("Médico não cadastrado.");
            return false;
        }
        return true;
    };
    if (!cod.empty()) return confere();
    // Enter on a blank code asks for the search instead of complaining. The key is cleared
    // afterwards, so the focus changes that follow do not open the search a second time. The
    // answer is true even if nothing was chosen; the focus then returns to the code.
    if (ultimaTecla_ == kEnter) {
        const std::string escolhido = PesquisaMedico()(this, *con_);
        CodMedico->setText(ToQString(escolhido));
        ultimaTecla_ = 0;
        if (!escolhido.empty()) confere();
        else FocaVisivel(CodMedico);
        return true;
    }
    MostraCampo(CodMedico);
    CodMedico->clear();
    FocaVisivel(CodMedico);
    ultimaTecla_ = 0;
    Aviso("O campo médico não pode ficar em branco.");
    return false;
}

bool TFormReceitas::FValidaCliente() {
    // The search opens just for Enter on a blank code. BtIncOftClick clears ultimaTecla_ before
    // calling, so that it does not appear on its own.
    if (ultimaTecla_ == kEnter && plat::Trim(Txt(CodCliente)).empty()) {
        const auto [cod, nome] = PesquisaCliente()();
        ultimaTecla_ = 0;
        if (cod.empty()) {
            CodCliente->clear();
            MostraCliente->clear();
            FocaVisivel(CodCliente);
            return false;
        }
        CodCliente->setText(ToQString(cod));
        MostraCliente->setText(ToQString(nome));
    }
    if (plat::Trim(Txt(CodCliente)).empty()) {
        Aviso("Cliente não pode ficar em branco.");
        CodCliente->clear();
        MostraCampo(CodCliente);
        FocaVisivel(CodCliente);
        return false;
    }
    CodCliente->setText(ToQString(StrZero(Txt(CodCliente), 8)));
    plat::db::Query q(*con_);
    q.SetSQL("Select CodCliente, Nome, Ativo,Dt_ValCad, CliBloqueado from Cliente Where CodCliente = :CodCliente");
    q.ParamByName("CodCliente").AsString(Txt(CodCliente));
    q.Open();
    // An inactive customer is treated exactly like one that does not exist, message included.
    if (q.Eof() || q.FieldByName("ATIVO").AsString() == "N") {
        Aviso("Cliente não cadastrado.");
        CodCliente->clear();
        FocaVisivel(CodCliente);
        return false;
    }
    MostraCliente->setText(ToQString(q.FieldByName("NOME").AsString()));
    if (!q.FieldByName("DT_VALCAD").IsNull()) {
        const TDateTime validade = q.FieldByName("DT_VALCAD").AsDateTime();
        // The customer is refused from the renewal day itself: valid until 10/05 with a working
        // date of 10/05 already counts as expired. A null or zero date means no limit.
        if (validade.value > 0 && validade <= plat::StrToDate(DataTrabalhoTexto)) {
            Aviso("Data da renovação do cliente vencida em " + plat::DateToStr(validade) + "!\rPara realizar vendas para "
                  "este cliente, atualize o campo \"Renovar em\" do cadastro de clientes.");
            CodCliente->clear();
            FocaVisivel(CodCliente);
            return false;
        }
    }
    return true;
}

bool TFormReceitas::FValidaStatusHabilitado() {
    const std::string cod = StatusEscolhido();
    if (cod.empty()) return true;
    if (sdsStatusReceita.Locate("CODIGO", plat::Variant(cod)) && sdsStatusReceita.FieldByName("DESABILITADO").AsInteger() == 1) {
        Aviso("Status da receita desabilitado. Favor escolher outro status.");
        MostraCampo(MostraStatusReceita);
        FocaVisivel(MostraStatusReceita);
        return false;
    }
    return true;
}

bool TFormReceitas::FValidaStatus() {
    // A locked status field may stay blank, as the clerk has no way to fill it.
    if (MostraStatusReceita->isEnabled() && StatusEscolhido().empty()) {
        Aviso("O campo status da receita não pode ficar em branco.");
        MostraCampo(MostraStatusReceita);
        FocaVisivel(MostraStatusReceita);
        return false;
    }
    return true;
}

bool TFormReceitas::FValidaStatusEntregue() {
    if (StatusEscolhido() != "04") return true;
    if (EhReceitaAguardando()) {
        Aviso("O status da receita não pode ser alterado para \"Entregue\" pois a mesma está \"Aguardando Receita\".");
        // A prescription being inserted has no recorded status: it goes back to the one it starts with.
        MostraStatusReceita->SetKeyValue(plat::Variant(statusGravado_.empty() ? std::string("01") : statusGravado_));
        FocaVisivel(MostraStatusReceita);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const std::string p = TextoProduto(i);
        // Slots without a product, and products that need no prescription, do not stand in the way
        // of a delivery. The others have to satisfy FValidaProdutoOlho, asked without messages
        // because the text shown here is a different one.
        if (p.empty() || !TItensReceita::receitaObrigatoria(*con_, CodigoProdutoTexto(p))) continue;
        if (!FValidaProdutoOlho(i, false)) {
            Aviso(std::string("O status da receita não pode ser alterado para \"Entregue\". Informe a receita par o "
                              "produto \"") + kNomesEntregue[i] + "\".");
            MostraCampo(Slots[i].Produto);
            FocaVisivel(Slots[i].Produto);
            return false;
        }
    }
    return true;
}

bool TFormReceitas::FValidaProdutoOlho(int i, bool mensagens) {
    if (EhReceitaAguardando()) return true;
    const TSlot& s = Slots[i];
    const std::string produto = TextoProduto(i);
    auto valores = [&s]() {
        for (QLineEdit* e : {s.Esferico, s.Cilindrico, s.Eixo, s.Dp, s.Ap, s.Prisma, s.BasePrisma, s.Adicao})
            if (e && !plat::Trim(Txt(e)).empty()) return true;
        return false;
    };
    auto recusa = [&](const std::string& msg, QWidget* foco) {
        if (mensagens) {
            Aviso(msg);
            MostraCampo(foco);
            FocaVisivel(foco);
        }
        return false;
    };
    // The order of these tests matters. With a product, a balance lens or a product that needs no
    // prescription is accepted without values. An empty slot is accepted only if it has neither
    // the balance mark nor values. What remains is a product that needs a prescription, and at
    // least one value of any kind is enough for it.
    if (!produto.empty() && s.LenteEquilibrio->isChecked()) return true;
    if (!produto.empty() && !TItensReceita::receitaObrigatoria(*con_, CodigoProdutoTexto(produto))) return true;
    if (produto.empty()) {
        if (s.LenteEquilibrio->isChecked())
            return recusa(std::string("Informe um produto para a lente de equilíbrio do ") + kNomesSlot[i], s.Produto);
        if (valores()) return recusa(std::string("Informe um produto para os graus informados para o ") + kNomesSlot[i], s.Produto);
        return true;
    }
    if (!valores()) return recusa(std::string("Informe os graus para o produto referente ao ") + kNomesSlot[i], s.Esferico);
    return true;
}

bool TFormReceitas::FSemGraus() {
    for (const TSlot& s : Slots) {
        // Values typed in a slot without a product do not count, so the answer is also true when
        // no product has been chosen.
        if (FromQString(s.Produto->currentText()).empty()) continue;
        for (QLineEdit* e : {s.Esferico, s.Cilindrico, s.Eixo, s.Dp, s.Ap, s.Prisma, s.BasePrisma, s.Adicao})
            if (e && !plat::Trim(Txt(e)).empty()) return false;
    }
    return true;
}

bool TFormReceitas::FValidaBifocal() {
    for (int olho = 0; olho < 2; ++olho) {
        const std::string longe = TextoProduto(olho), perto = TextoProduto(olho + 2);
        // A bifocal lens serves far and near at once, so both slots of an eye must name the same
        // product and grade. Two empty slots are equal as well, which allows a prescription for
        // one eye.
        if (longe == perto) continue;
        Aviso("Marcando a opção Bifocal/Multifocal é obrigatório o preenchimento do produto para Longe e para Perto do "
              "mesmo olho.");
        // The focus goes to the near slot when that one is empty, and to the far slot otherwise,
        // also when both are filled but differ.
        QWidget* foco = !perto.empty() ? Slots[olho].Produto : Slots[olho + 2].Produto;
        MostraCampo(foco);
        FocaVisivel(foco);
        return false;
    }
    return true;
}

bool TFormReceitas::FValidaItemLista(QComboBox* lista) {
    const QString texto = lista->currentText();
    // An editable combo, as in the consultation, holds free text and has no item to match.
    if (texto.isEmpty() || lista->isEditable()) return true;
    const int i = lista->findText(texto);
    if (i >= 0) {
        lista->setCurrentIndex(i);
        return true;
    }
    Aviso("Selecione um item da lista.");
    MostraCampo(lista);
    FocaVisivel(lista);
    return false;
}

void TFormReceitas::MostraStatusReceitaCloseUp() { FValidaStatusHabilitado(); }

void TFormReceitas::MostraStatusReceitaExit() {
    if (!FValidaStatusEntregue() || !FValidaStatus()) return;
    const std::string st = StatusEscolhido();
    const std::string hoje = DataTrabalhoTexto;
    // The status decides which date is open. "04" opens the delivery date with the working date as
    // a proposal and keeps the laboratory date, locked. "03" opens the laboratory date and drops
    // the delivery date. Any other status clears and locks both. A date already typed is not
    // replaced by the proposal.
    if (st == "04") {
        DataEntregaReceita->setEnabled(true);
        if (Branco(DataEntregaReceita)) DataEntregaReceita->SetValue(hoje);
        DataSaidaLab->setEnabled(false);
        FocaVisivel(DataEntregaReceita);
    } else if (st == "03") {
        DataEntregaReceita->setEnabled(false);
        DataEntregaReceita->Clear();
        DataSaidaLab->setEnabled(true);
        if (Branco(DataSaidaLab)) DataSaidaLab->SetValue(hoje);
        FocaVisivel(DataSaidaLab);
    } else {
        DataEntregaReceita->setEnabled(false);
        DataEntregaReceita->Clear();
        DataSaidaLab->setEnabled(false);
        DataSaidaLab->Clear();
    }
}

// ---------------------------------------------------------------- lens units of the order

void TFormReceitas::PTomaUnidade(const std::string& codProd, const std::string& grade, int delta) {
    if (codProd.empty()) return;
    // A product or grade that is not in the order is passed over without a word. delta is -1 to
    // use a unit and +1 to give it back; whether enough are left has to be settled before, by the
    // two quantity checks.
    if (!kbmProd.Locate("CodProd;CodGrade", {plat::Variant(codProd), plat::Variant(grade)})) return;
    kbmProd.Edit();
    kbmProd.FieldByName("Quantidade").AsFloat(kbmProd.FieldByName("Quantidade").AsFloat() + delta);
    kbmProd.Post();
}

void TFormReceitas::PMovimentaProdutos() {
    const bool b = cbBifocalMultifical->isChecked();
    auto toma = [this](int i) {
        const std::string t = TextoProduto(i);
        if (!t.empty()) PTomaUnidade(CodigoProdutoTexto(t), GradeProdutoTexto(t), -1);
    };
    // A new prescription simply uses units: one per eye when bifocal, otherwise one per filled
    // slot. The same product in all four slots thus costs 4 units, or 2 with the box ticked.
    if (modoReceita_ != "A") {
        if (b) {
            toma(0);
            toma(1);
        } else {
            for (int i = 0; i < 4; ++i) toma(i);
        }
        return;
    }
    TReceita* r = ReceitaDaLinha();
    if (!r) return;
    TItensReceita& it = *r->Itens;
    const std::string s = it.Bifocal_Multifocal;
    auto guardado = [&it](int i) { return *it.Posicao(i).Produto; };
    auto devolve = [&it, this](int i) { PTomaUnidade(*it.Posicao(i).CodProd, *it.Posicao(i).CodGrade, +1); };
    auto mudou = [&](int i) { return TextoProduto(i) != guardado(i); };
    // Bifocal before and after: each eye has one unit, counted on its far slot. It is exchanged
    // when both slots of the eye changed, and just given back when the eye was emptied.
    if (s == "S" && b) {
        for (int olho = 0; olho < 2; ++olho) {
            const int l = olho, p = olho + 2;
            if (!TextoProduto(l).empty() && mudou(l) && mudou(p)) {
                toma(l);
                if (!guardado(l).empty() && !guardado(p).empty()) devolve(l);
            } else if (TextoProduto(l).empty() && !guardado(l).empty() && mudou(p)) {
                devolve(l);
            }
        }
    } else if (s == "N" && b) {
        // The box was ticked in this change. The old slots return up to four units and the lens
        // now takes one per eye, so four filled slots leave 2 units free.
        for (int i = 0; i < 4; ++i)
            if (!guardado(i).empty()) devolve(i);
        toma(0);
        toma(1);
    } else if (s == "S" && !b) {
        // The box was unticked. The two units held for the eyes go back, and each filled slot
        // takes its own.
        for (int i = 0; i < 2; ++i)
            if (!guardado(i).empty()) devolve(i);
        for (int i = 0; i < 4; ++i) toma(i);
    } else {
        const std::string caixa = b ? "S" : "N";
        for (int i = 0; i < 4; ++i) {
            // Here the flag did not move between "S" and "N", or the record holds neither letter.
            // In the second case the two far slots are exchanged even if unchanged: one unit out
            // and one back, with no net effect for the same product.
            const bool muda = mudou(i) || (i < 2 && s != caixa);
            if (!TextoProduto(i).empty()) {
                if (muda) {
                    toma(i);
                    if (!guardado(i).empty()) devolve(i);
                }
            } else if (!guardado(i).empty()) {
                devolve(i);
            }
        }
    }
}

void TFormReceitas::PDevolveProdutosReceita(TColReceitas& lista, const std::string& codigo) {
    TReceita* r = lista.buscarReceita(codigo, CodEmpresaLogada);
    // A cancelled prescription gives nothing back. The search uses the logged company, as the rest
    // of the recording does.
    if (!r || r->Cancelada) return;
    TItensReceita& it = *r->Itens;
    auto devolve = [&it, this](int i) { PTomaUnidade(*it.Posicao(i).CodProd, *it.Posicao(i).CodGrade, +1); };
    if (it.Bifocal_Multifocal != "S") {
        for (int i : {0, 2, 1, 3})
            if (!it.Posicao(i).Produto->empty()) devolve(i);
        return;
    }
    // Bifocal again means one unit per eye, returned from the far slot and just for an eye that
    // has both slots filled.
    for (int olho = 0; olho < 2; ++olho)
        if (!it.Posicao(olho).Produto->empty() && !it.Posicao(olho + 2).Produto->empty()) devolve(olho);
}

int TFormReceitas::FQuantidadeCanceladas(const std::string& codProd, const std::string& codGrade) {
    int n = 0;
    for (int i = 0; i < lista_->Count(); ++i) {
        TReceita* r = lista_->GetItem(i);
        if (!r->Cancelada) continue;
        // Slots are counted, not prescriptions: a cancelled one with the same lens in both far
        // slots adds 2. The quantity checks take this number off Quantidade.
        for (int s = 0; s < 4; ++s) {
            TPosicaoReceita p = r->Itens->Posicao(s);
            if (*p.CodProd == codProd && *p.CodGrade == codGrade) ++n;
        }
    }
    return n;
}

bool TFormReceitas::FVerificaQuantidadeInclusao(const std::string& produto) {
    const std::string cod = CodigoProdutoTexto(produto), grade = GradeProdutoTexto(produto);
    double a = 0;
    if (kbmProd.Locate("CodProd;CodGrade", {plat::Variant(cod), plat::Variant(grade)}))
        a = kbmProd.FieldByName("Quantidade").AsFloat() - FQuantidadeCanceladas(cod, grade);
    // The slots are compared by their whole text, so product and grade must both agree. With
    // Quantidade 2, nothing cancelled and the product in all four slots, 2 - 4 is below zero and
    // the recording is refused; ticked as bifocal, n halves to 2 and it passes. A product missing
    // from the order has nothing available.
    double n = 0;
    for (int i = 0; i < 4; ++i) n += TextoProduto(i) == produto;
    if (cbBifocalMultifical->isChecked()) n /= 2;
    if (a - n < 0) {
        Aviso("Todas as quantidades do produto " + produto + " já estão sendo usadas.");
        MostraCampo(LOD_Produto);
        return false;
    }
    return true;
}

bool TFormReceitas::FVerificaQuantidadeAlteracao(const std::string& produto) {
    const std::string cod = CodigoProdutoTexto(produto), grade = GradeProdutoTexto(produto);
    TReceita* r = ReceitaDaLinha();
    double h = 0;
    if (r) {
        // The units this prescription already holds count as available to it. If it used the
        // product in 2 slots and Quantidade is now 0, keeping 2 slots gives 0 + 2 - 2 = 0 and
        // passes, while a third gives -1 and is refused.
        for (int i = 0; i < 4; ++i) h += *r->Itens->Posicao(i).Produto == produto;
        if (r->Itens->Bifocal_Multifocal == "S") h /= 2;
    }
    double x = h - FQuantidadeCanceladas(cod, grade);
    if (kbmProd.Locate("CodProd;CodGrade", {plat::Variant(cod), plat::Variant(grade)}))
        x += kbmProd.FieldByName("Quantidade").AsFloat();
    if (cbBifocalMultifical->isChecked()) {
        for (int olho = 0; olho < 2; ++olho)
            if (TextoProduto(olho) == produto && TextoProduto(olho + 2) == produto) x -= 1;
    } else {
        for (int i = 0; i < 4; ++i)
            if (TextoProduto(i) == produto) x -= 1;
    }
    if (x < 0) {
        Aviso("Todas as quantidades do produto " + produto + " já estão sendo usadas.");
        return false;
    }
    return true;
}

bool TFormReceitas::FFaltamReceitas(bool mensagens) {
    std::string usados;
    // The product texts of all prescriptions are joined into one string, in which each list item
    // is then searched. This finds products with no prescription at all; the loop further down
    // finds those with units left over.
    for (int i = 0; i < lista_->Count(); ++i)
        for (int s = 0; s < 4; ++s) usados += *lista_->GetItem(i)->Itens->Posicao(s).Produto + ";";
    std::string faltam;
    for (int i = 0; i < LOD_Produto->count(); ++i) {
        const std::string item = FromQString(LOD_Produto->itemText(i));
        if (usados.find(item) != std::string::npos) continue;
        if (TItensReceita::receitaObrigatoria(*con_, CodigoItemLista(item))) faltam += item + "\r";
    }
    if (!faltam.empty()) {
        if (mensagens) Aviso("Informe receita para o(s) seguinte(s) produto(s):\r" + faltam);
        // True means that something is missing, so the caller has to stop.
        return true;
    }
    for (kbmProd.First(); !kbmProd.Eof(); kbmProd.Next()) {
        const std::string cod = kbmProd.FieldByName("CodProd").AsString();
        const std::string grade = plat::Copy(kbmProd.FieldByName("Grade").AsString(), 1, 4);
        // Any remainder other than zero counts, after taking off the cancelled slots. Products
        // that need no prescription may have units left.
        if (kbmProd.FieldByName("Quantidade").AsFloat() - FQuantidadeCanceladas(cod, grade) != 0 &&
            TItensReceita::receitaObrigatoria(*con_, cod)) {
            if (mensagens)
                Alerta("Não foram informadas todas as receitas para todas as quantidades\rdo produto: " + cod + " - " +
                       kbmProd.FieldByName("Descricao").AsString() + " - " + kbmProd.FieldByName("Grade").AsString() +
                       "\rConfirmação será cancelada!");
            return true;
        }
    }
    return false;
}

void TFormReceitas::PRefazProdutos() {
    kbmProd.EmptyDataSet();
    for (KbmProdOriginal.First(); !KbmProdOriginal.Eof(); KbmProdOriginal.Next()) {
        const std::string cod = KbmProdOriginal.FieldByName("CodProd").AsString();
        const std::string grade = plat::Copy(KbmProdOriginal.FieldByName("Grade").AsString(), 1, 4);
        // Fractions are dropped. Lines with the same product and grade are merged into one row, so
        // lines of 1 and 2 units become a row of 3.
        const double recebida = plat::Trunc(KbmProdOriginal.FieldByName("Quantidade").AsFloat());
        const bool achou = kbmProd.Locate("CodProd;CodGrade", {plat::Variant(cod), plat::Variant(grade)});
        const double antes = achou ? kbmProd.FieldByName("Quantidade").AsFloat() : 0;
        if (achou) kbmProd.Edit();
        else kbmProd.Append();
        kbmProd.FieldByName("CodProd").AsString(cod);
        kbmProd.FieldByName("Descricao").AsString(KbmProdOriginal.FieldByName("Descricao").AsString());
        kbmProd.FieldByName("CodGrade").AsString(grade);
        kbmProd.FieldByName("Grade").AsString(KbmProdOriginal.FieldByName("Grade").AsString());
        kbmProd.FieldByName("Quantidade").AsFloat(antes + recebida);
        kbmProd.FieldByName("QtdeOriginal").AsFloat(antes + recebida);
        kbmProd.Post();
    }
}

// ---------------------------------------------------------------- order edit

void TFormReceitas::BtAltClick() {
    // The focus has to be read before BtInc is disabled below, which would take the focus away
    // from it.
    Painel1->setText(ToQString(BtInc->hasFocus() ? "Inclusão" : "Alteração"));
    BtIncOft->setEnabled(true);
    BtAltOft->setEnabled(kbmReceitas.RecordCount() > 0);
    BtExcOft->setEnabled(kbmReceitas.RecordCount() > 0);
    btOk->setEnabled(true);
    btCancelar->setEnabled(true);
    BtAlt->setEnabled(false);
    BtInc->setEnabled(false);
    BtConfig->setEnabled(false);
    DataPrevistaEntrega->setEnabled(true);
    FocaVisivel(BtIncOft);
    // Put last because the number of rows has just enabled the button.
    if (travaExclusao_ == "1") BtExcOft->setEnabled(false);
}

void TFormReceitas::BtIncOftClick() {
    modoReceita_ = "I";
    PHabilitaCamposAba(TabSheetConsulta, true);
    PHabilitaCamposAba(TabSheetGraus, true);
    PLimpaCampos();
    CodCliente->setText(ToQString(codCliente_));
    const int tecla = ultimaTecla_;
    // A leftover Enter would make FValidaCliente open the customer search when the order has no
    // customer code. The call is meant only to fetch the name, so the key is set aside and
    // restored.
    ultimaTecla_ = 0;
    FValidaCliente();
    ultimaTecla_ = tecla;
    PAlternaBotoesReceita();
    MostraStatusReceita->SetKeyValue(plat::Variant(std::string("01")));
    statusGravado_.clear();
    // Run again now that the status is set, as the two status dates depend on it. With "01" both
    // stay locked.
    PHabilitaCamposAba(TabSheetGraus, true);
    // The order cannot be confirmed or cancelled as a whole while one prescription is open;
    // recording or cancelling the prescription gives these buttons back.
    btOk->setEnabled(false);
    btCancelar->setEnabled(false);
    BtExc->setEnabled(false);
    pgcReceitas->setCurrentWidget(TabSheetConsulta);
    if (PodeFocar(DataPrevistaEntrega)) DataPrevistaEntrega->setFocus();
    else FocaVisivel(DataReceita);
    // The customer and status the screen proposes are no change of the clerk's.
    EdicaoRecomeca();
}

void TFormReceitas::BtAltOftClick() {
    TReceita* r = ReceitaDaLinha();
    // The refusal applies when the code reads as a number above zero. A cancelled prescription
    // with any other code can still be changed.
    if (r && r->Cancelada && plat::StrToIntDef(r->Codigo, 0) > 0) {
        Aviso("Receita cancelada não pode ser alterada.");
        return;
    }
    modoReceita_ = "A";
    btOk->setEnabled(false);
    btCancelar->setEnabled(false);
    BtExc->setEnabled(false);
    PHabilitaCamposAba(TabSheetConsulta, true);
    PHabilitaCamposAba(TabSheetGraus, true);
    // The pages were just opened as a whole, so this field has to be locked after them.
    // FValidaReceita relies on it being disabled to skip the rules for the programmed date.
    DataProgLaboratorio->setEnabled(false);
    PAlternaBotoesReceita();
    pgcReceitas->setCurrentWidget(TabSheetConsulta);
    EdicaoRecomeca();
}

void TFormReceitas::btGravarOftClick() {
    if (!FValidaReceita()) return;
    try {
        // The date is taken before the rows are walked: each move of the cursor runs
        // onCurrentChanged, which may put a row's old delivery date back on the screen.
        const TDateTime d = DataDe(DataPrevistaEntrega);
        const std::string modo = modoReceita_;
        PGravaReceitaLista();
        // The order has one delivery date, so recording one prescription carries it to all the
        // others, in the collection here and in the grid rows below.
        for (int i = 0; i < lista_->Count(); ++i) lista_->GetItem(i)->DataPrevistaEntrega = d;
        const auto marca = kbmReceitas.GetBookmark();
        for (kbmReceitas.First(); !kbmReceitas.Eof(); kbmReceitas.Next()) {
            kbmReceitas.Edit();
            kbmReceitas.FieldByName("DataPrevistaEntrega").AsDateTime(d);
            kbmReceitas.Post();
        }
        // The loop ended past the last row. Going back to the recorded one lets PMostraReceita
        // show the right prescription further down.
        kbmReceitas.GotoBookmark(marca);
        Informa(std::string("Receita ") + (modo == "I" ? "incluída" : "alterada") + " com sucesso.");
        btOk->setEnabled(true);
        btCancelar->setEnabled(true);
        PLimpaCampos();
        PAlternaBotoesReceita();
        PMostraReceita();
        modoReceita_.clear();
        EdicaoRecomeca();
        HabilitaExcPorModo();
        if (lista_->Count() > 0) {
            // Once the order has prescriptions, the insertion button gives way to the change
            // button.
            BtInc->hide();
            BtAlt->show();
        }
        pgcReceitas->setCurrentWidget(TabSheetConsulta);
        DataEntregaReceita->setEnabled(false);
        FocaVisivel(BtIncOft);
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao confirmar receita.\r") + e.what());
    }
}

void TFormReceitas::BtCancelaOftalClick() {
    // Nothing of the typed prescription has reached the collection yet, so clearing the screen is
    // enough to give it up. This must run only while a prescription is open, because
    // PAlternaBotoesReceita flips the buttons; the key and grid handlers test BtCancelaOftal for
    // that.
    PLimpaCampos();
    btOk->setEnabled(true);
    btCancelar->setEnabled(true);
    pgcReceitas->setCurrentWidget(TabSheetConsulta);
    PAlternaBotoesReceita();
    PHabilitaCamposAba(TabSheetConsulta, false);
    PHabilitaCamposAba(TabSheetGraus, false);
    if (PodeFocar(DataReceita)) DataReceita->setFocus();
    else FocaVisivel(DataPrevistaEntrega);
    BtSair->setEnabled(true);
    HabilitaExcPorModo();
    modoReceita_.clear();
    EdicaoRecomeca();
    if (kbmReceitas.RecordCount() > 0) PMostraReceita();
}

void TFormReceitas::BtExcOftClick() {
    modoReceita_ = "E";
    if (!plat::ConfirmDefaultNo("Deseja realmente excluir esta receita?")) {
        modoReceita_.clear();
        return;
    }
    const std::string codigo = kbmReceitas.FieldByName("CodReceita").AsString();
    // The units go back before the record leaves lista_, since the routine looks the prescription
    // up there.
    PDevolveProdutosReceita(*lista_, codigo);
    if (auto r = lista_->buscarReceitaPtr(codigo, CodEmpresaLogada)) {
        // The shared pointer keeps the record alive after it leaves lista_, and removidas_
        // remembers it as deleted.
        removidas_->Add(r);
        lista_->Remove(r.get());
    }
    kbmReceitas.Delete();
    BtExcOft->setEnabled(kbmReceitas.RecordCount() > 0);
    modoReceita_.clear();
    if (kbmReceitas.RecordCount() == 0) PLimpaCampos();
    else PMostraReceita();
}

void TFormReceitas::BtExcClick() {
    Painel1->setText(ToQString("Exclusão"));
    if (PedidoC.RecordCount() > 0 && PedidoC.FieldByName("FATURADO").AsString() == "S") {
        Aviso("Pedido já faturado. Não é possível excluir receitas.");
        return;
    }
    if (!plat::ConfirmDefaultNo("Confirma exclusão de todas as receitas deste pedido?")) return;
    GridReceitas->setUpdatesEnabled(false);
    // The prescriptions are noted as removed before the lists are emptied. The received list is
    // emptied as well, so a later cancel does not bring them back.
    for (int i = 0; i < lista_->Count(); ++i) removidas_->Add(lista_->Item(i));
    lista_->limpar();
    recebida_->limpar();
    PCarregaReceitas(*lista_);
    PLimpaCampos();
    for (QPushButton* b : {BtExc, BtExcOft, BtAltOft, BtAlt, BtConfig, btOk, btCancelar}) b->setEnabled(false);
    BtInc->show();
    BtInc->setEnabled(true);
    BtInc->move(BtAlt->pos());
    BtConfig->move(158, BtConfig->y());
    FocaVisivel(BtInc);
    if (travaExclusao_ == "1") BtAlt->setEnabled(false);
    // With no prescription left, the units return to the quantities received with the order.
    PRefazProdutos();
    GridReceitas->setUpdatesEnabled(true);
}

void TFormReceitas::btOkClick() {
    Painel1->clear();
    if (!(EhReceitaAguardando() && Branco(DataPrevistaEntrega)) &&
        !FValidaData(DataPrevistaEntrega, "Data prevista para entrega"))
        return;
    // The header date may have been changed after the last prescription was recorded, so it is
    // compared with all rows again, and further down written to all prescriptions before the
    // dialog closes.
    if (!Branco(DataPrevistaEntrega) && !FValidaPrevisaoEntrega()) return;
    if (FFaltamReceitas(true)) return;
    const TDateTime d = DataDe(DataPrevistaEntrega);
    for (int i = 0; i < lista_->Count(); ++i) lista_->GetItem(i)->DataPrevistaEntrega = d;
    BtConfig->setEnabled(EhUsuarioTopo(NomeUsuarioLogado));
    accept();
}

void TFormReceitas::btCancelarClick() {
    Painel1->clear();
    PLimpaCampos();
    PHabilitaCamposAba(TabSheetConsulta, false);
    PHabilitaCamposAba(TabSheetGraus, false);
    DataPrevistaEntrega->setEnabled(false);
    removidas_ = std::make_shared<TColReceitas>();
    // In a consultation the list goes back to being the received one. In an order it is emptied
    // and refilled, so it stays a collection apart and the caller's list is not altered by what
    // follows.
    if (PedidoC.RecordCount() == 0) lista_ = recebida_;
    else {
        lista_->limpar();
        for (int i = 0; i < recebida_->Count(); ++i) lista_->Add(recebida_->Item(i));
    }
    PCarregaReceitas(*lista_);
    for (QPushButton* b : {BtIncOft, BtAltOft, BtExcOft, btGravarOft, BtCancelaOftal, btCancelar, btOk}) b->setEnabled(false);
    BtAlt->setEnabled(true);
    BtConfig->setEnabled(EhUsuarioTopo(NomeUsuarioLogado));
    // The button is hidden once the order has prescriptions, and then it stays disabled.
    if (BtInc->isVisibleTo(this)) BtInc->setEnabled(true);
    HabilitaExcPorModo();
    BtSair->setEnabled(true);
    if (PodeFocar(BtAlt)) BtAlt->setFocus();
    else FocaVisivel(BtInc);
    GridReceitasCellClick();
    cbUtilizaValorAdicionalCalcGrauPerto->setChecked(FLeParametroFat("RECEITACALCULAADICIONAL"));
}

void TFormReceitas::BtSairClick() {
    Painel1->clear();
    // Leaving in the middle of an order edit counts as cancelling it, so the received list is
    // restored before the dialog closes.
    if (btCancelar->isEnabled()) btCancelarClick();
    reject();
}

void TFormReceitas::SpeedButton1Click() { AbreCadastroMedico()(this); }
void TFormReceitas::BtIncluiClieClick() { AbreCadastroCliente()(this); }

void TFormReceitas::GridReceitasCellClick() {
    if (kbmReceitas.RecordCount() == 0) return;
    // Choosing a row while a prescription is being typed gives up that typing. The cancel comes
    // first, so that the fields are locked and the buttons idle when the row is shown.
    if (BtCancelaOftal->isEnabled()) BtCancelaOftalClick();
    PMostraReceita();
}

// ---------------------------------------------------------------- marks, printing, configuration

void TFormReceitas::GridReceitasDblClick() {
    if (kbmReceitas.RecordCount() == 0) return;
    const bool marcada = kbmReceitas.FieldByName("Marcador").AsString() == "M";
    kbmReceitas.Edit();
    kbmReceitas.FieldByName("Marcador").AsString(marcada ? "" : "M");
    kbmReceitas.Post();
    if (marcada) CheckMarcarTodos->setChecked(false);
    // The header box just mirrors whether all rows are marked. setChecked does not emit clicked,
    // so this does not mark or unmark anything.
    CheckMarcarTodos->setChecked(FTodasMarcadas());
}

void TFormReceitas::CheckMarcarTodosClick() {
    if (!CheckMarcarTodos->hasFocus()) return;
    PMarcaTodas(CheckMarcarTodos->isChecked());
}

void TFormReceitas::PMarcaTodas(bool marca) {
    if (kbmReceitas.RecordCount() == 0) return;
    // The loop moves the cursor, so the clerk's row is kept and restored, with the grid's updates
    // held back meanwhile.
    const int atual = kbmReceitas.RecNo();
    kbmReceitas.DisableControls();
    for (kbmReceitas.First(); !kbmReceitas.Eof(); kbmReceitas.Next()) {
        kbmReceitas.Edit();
        kbmReceitas.FieldByName("Marcador").AsString(marca ? "M" : "");
        kbmReceitas.Post();
    }
    kbmReceitas.SetRecNo(atual);
    kbmReceitas.EnableControls();
}

bool TFormReceitas::FTodasMarcadas() {
    const int total = kbmReceitas.RecordCount();
    const int atual = kbmReceitas.RecNo();
    int marcadas = 0;
    for (int i = 0; i < total; ++i)
        marcadas += kbmReceitas.TextAt(i, kbmReceitas.FieldIndex("Marcador")) == "M";
    if (atual > 0) kbmReceitas.SetRecNo(atual);
    // An empty grid does not count as fully marked.
    return total > 0 && marcadas == total;
}

void TFormReceitas::btImprimirOftClick() {
    const int atual = kbmReceitas.RecNo();
    const std::string venda = plat::Trim(Txt(NroVenda));
    // An order whose number is not above zero has not been saved yet and cannot be printed. A
    // blank number, as in a consultation, passes.
    if (!venda.empty() && plat::StrToIntDef(venda, 0) <= 0) {
        Informa("Para imprimir esta receita você deve primeiro, gravar o PDV.");
        return;
    }
    if (!FTodasMarcadas()) {
        int marcadas = 0;
        for (int i = 0; i < kbmReceitas.RecordCount(); ++i)
            marcadas += kbmReceitas.TextAt(i, kbmReceitas.FieldIndex("Marcador")) == "M";
        // With no mark at all, the clerk is asked to print everything, and yes marks all rows.
        // Some marks mean just those are wanted, without a question.
        if (marcadas == 0) {
            if (!plat::Confirm("Confirma impressão de todas as receitas?")) {
                if (atual > 0) kbmReceitas.SetRecNo(atual);
                return;
            }
            PMarcaTodas(true);
            CheckMarcarTodos->setChecked(true);
        }
    }
    if (atual > 0) kbmReceitas.SetRecNo(atual);
    modoReceita_ = "L";
    // The request carries plain pointers to this form's connection, list and table. They are good
    // for the length of the call and must not be kept by the hook.
    TPedidoImpressao pedido{con_, lista_.get(), &kbmReceitas, codCliente_, CodEmpresaLogada, tipoPedido_, venda, false,
                            false, false};
    pedido.somenteParcial = parentWidget() && parentWidget()->objectName() == "FCadClie";
    pedido.parcialSugerido = PedidoC.RecordCount() == 0;
    pedido.parcialFixo = venda.empty() || pedido.somenteParcial;
    try {
        // The rows are in date order just while printing. A failure puts the order and the row
        // back and passes the exception on with the marks left in place; a normal return removes
        // them.
        kbmReceitas.SetIndexName("IndData");
        ImprimeReceitas()(this, pedido);
    } catch (...) {
        kbmReceitas.SetIndexName("");
        if (atual > 0) kbmReceitas.SetRecNo(atual);
        modoReceita_.clear();
        throw;
    }
    kbmReceitas.SetIndexName("");
    PMarcaTodas(false);
    CheckMarcarTodos->setChecked(false);
    modoReceita_.clear();
}

void TFormReceitas::BtConfigImpClick() { ConfiguraImpressaoReceitas()(this); }

void TFormReceitas::BtConfigClick() {
    const bool primeira = !janelaConfig_;
    if (primeira) {
        janelaConfig_ = new QDialog(this);
        janelaConfig_->setObjectName("JanelaConfiguracaoReceitas");
        janelaConfig_->setWindowTitle(ToQString("Configuração de Receitas"));
        auto* l = new QVBoxLayout(janelaConfig_);
        l->setContentsMargins(0, 0, 0, 0);
        // Adding the panel to the layout moves it from the form into this window, which owns it
        // from then on. It was hidden when built, so it needs its own show.
        l->addWidget(pnConfiguracaoDeReceita);
        pnConfiguracaoDeReceita->show();
        janelaConfig_->installEventFilter(this);
        janelaConfig_->setFixedSize(pnConfiguracaoDeReceita->size());
    }
    // The window is kept between openings, so the box is read again each time and a change closed
    // without Ok does not linger.
    cbUtilizaValorAdicionalCalcGrauPerto->setChecked(FLeParametroFat("RECEITACALCULAADICIONAL"));
    if (primeira) janelaConfig_->exec();
    else janelaConfig_->show();
}

void TFormReceitas::btOkConfigClick() {
    PGravaParametroFat("RECEITACALCULAADICIONAL", cbUtilizaValorAdicionalCalcGrauPerto->isChecked());
    if (janelaConfig_) janelaConfig_->close();
}

bool TFormReceitas::FLeParametroFat(const std::string& coluna) {
    plat::db::Query q(*con_);
    q.SetSQL(" SELECT " + coluna + " FROM PARAFAT ");
    q.Open();
    // Anything but "S" counts as off, including a table without rows.
    return !q.Eof() && q.Fields(0).AsString() == "S";
}

void TFormReceitas::PGravaParametroFat(const std::string& coluna, bool valor) {
    try {
        IniciaTransacao(*con_, 1);
        plat::db::Query q(*con_);
        // The statement has no condition, so the value goes to each row of parafat. The column
        // name is part of the text and has to be a fixed name from the code.
        q.SetSQL("  UPDATE parafat set " + coluna + " = :PValor ");
        q.ParamByName("PValor").AsString(valor ? "S" : "N");
        q.ExecSQL();
        ConfirmaTransacao(*con_, 1);
        Informa("Parâmetro gravado com sucesso.");
    } catch (const std::exception& e) {
        CancelaTransacao(*con_, 1);
        Aviso(std::string("Ocorreu um erro durante a transação, tente iniciar novamente\r") + e.what());
    }
}

// ---------------------------------------------------------------- keys and field exits

void TFormReceitas::CampoSaida(QWidget* w) {
    // The checks send the focus around and show messages, which makes fields lose the focus again.
    // The flag keeps those exits from starting a check inside a check.
    if (validando_ || !isVisible()) return;
    validando_ = true;
    struct Fim {
        bool& v;
        ~Fim() { v = false; }
    } fim{validando_};
    // Tab checks the typed field it leaves as Enter does; lists keep their own Tab, and the search
    // an empty doctor or customer opens is Enter's.
    auto* edicao = qobject_cast<QLineEdit*>(w);
    const bool tab = ultimaTecla_ == kTab && edicao &&
                     !((w == CodMedico || w == CodCliente) && plat::Trim(Txt(edicao)).empty());
    const bool enter = ultimaTecla_ == kEnter || tab;
    if (w == DataReceita && enter) {
        // For an awaited prescription the date just has to be valid; the comparisons with the
        // other dates are left out.
        if (!FValidaData(DataReceita, "Data da receita") || EhReceitaAguardando()) return;
        const TDateTime hoje = plat::StrToDate(DataTrabalhoTexto);
        if (!Branco(DataPrevistaEntrega) && DataDe(DataPrevistaEntrega).value > 0 && !Branco(DataReceita) &&
            DataDe(DataReceita) > DataDe(DataPrevistaEntrega)) {
            DataReceita->Clear();
            Aviso("A data da receita não pode ser maior que a data de previsão de entrega.");
            FocaVisivel(DataReceita);
            return;
        }
        if (!Branco(DataReceita) && DataDe(DataReceita) > hoje) {
            DataReceita->Clear();
            Aviso("A data da receita não pode ser maior que a data do movimento.");
            FocaVisivel(DataReceita);
        }
    } else if (w == DataPrevistaEntrega && enter) {
        if (!FValidaData(DataPrevistaEntrega, "Data prevista para entrega")) return;
        // Only an insertion refuses a past delivery date, in line with FValidaReceita.
        if (modoReceita_ == "I" && DataDe(DataPrevistaEntrega) < plat::StrToDate(DataTrabalhoTexto)) {
            Aviso("A data prevista para entrega não pode ser menor que a data do movimento.");
            FocaVisivel(DataPrevistaEntrega);
            return;
        }
        // A blank laboratory date is proposed as the day before delivery: 10/05 gives 09/05. A
        // date already typed is left alone.
        if (FValidaPrevisaoEntrega() && Branco(DataProgLaboratorio))
            PoeData(DataProgLaboratorio, DataDe(DataPrevistaEntrega) - 1);
    } else if (w == DataSaidaLab && enter) {
        if (FValidaDataSaidaLab() && !Branco(DataSaidaLab) && DataDe(DataSaidaLab) > plat::StrToDate(DataTrabalhoTexto)) {
            DataSaidaLab->Clear();
            Aviso("A data de saída do laboratório não pode ser maior que a data do movimento.");
            FocaVisivel(DataSaidaLab);
        }
    } else if (w == DataEntregaReceita && enter) {
        FValidaDataEntregaReceita();
    } else if (w == CodMedico && enter) {
        FValidaMedico();
    } else if (w == CodCliente && enter) {
        FValidaCliente();
    } else if (w == MostraStatusReceita && enter) {
        MostraStatusReceitaExit();
    } else if (w == Slots[0].Adicao) {
        // The addition is handled on any exit, not just Enter or Tab, because the near values are
        // derived from it. The routine itself decides whether to check the value.
        LOD_AdicaoExit();
    } else if (w == Slots[1].Adicao) {
        LOE_AdicaoExit();
    } else if (enter) {
        for (int i = 0; i < 4; ++i) {
            const TSlot& s = Slots[i];
            if (w == s.Produto) FValidaItemLista(s.Produto);
            else if (w == s.LenteEquilibrio) {
                // The near left slot is the last one, so when it is in order Enter goes straight
                // to the record button.
                if (FValidaProdutoOlho(i, true) && i == 3) FocaVisivel(btGravarOft);
            } else if (auto* e = qobject_cast<QLineEdit*>(w); e && e != s.BasePrisma &&
                       (e == s.Esferico || e == s.Cilindrico || e == s.Eixo || e == s.Dp || e == s.Ap || e == s.Prisma))
                FValidaValor(e);
        }
    }
}

void TFormReceitas::FormKeyDown(QKeyEvent* k, bool& consumida) {
    const int tecla = Vk(k->key());
    // Stored before anything else, since the focus changes made below run CampoSaida while this
    // key is still being handled.
    ultimaTecla_ = tecla;
    QWidget* foco = QApplication::focusWidget();
    auto* combo = qobject_cast<QComboBox*>(foco);
    // Alt+O is also the mnemonic of btOk, which is disabled while a prescription is open. When
    // recording is not possible the key is not consumed and can still reach btOk.
    if ((k->modifiers() & Qt::AltModifier) && (k->key() == Qt::Key_O)) {
        if (btGravarOft->isEnabled()) {
            btGravarOftClick();
            consumida = true;
        }
        return;
    }
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (foco == GridReceitas) return;
        // Enter on a product list without a choice opens the list instead of moving on.
        // listaAberta_ lets that happen once per visit; FocusIn resets it when the combo is
        // entered again.
        if (combo && plat::Trim(FromQString(combo->currentText())).empty() && combo != MostraStatusReceita) {
            if (!listaAberta_ && combo->isEnabled()) {
                listaAberta_ = true;
                combo->showPopup();
            }
            consumida = true;
            return;
        }
        focusNextChild();
        consumida = true;
        return;
    case Qt::Key_Escape:
        // Escape undoes the innermost step: the open prescription, then the order edit, then the
        // dialog. It is consumed in any case, as QDialog would otherwise close at once and skip
        // these steps.
        if (BtCancelaOftal->isEnabled()) BtCancelaOftalClick();
        else if (btCancelar->isEnabled()) btCancelarClick();
        else if (BtSair->isEnabled()) BtSairClick();
        consumida = true;
        return;
    case Qt::Key_Up:
        if (foco == GridReceitas) return;
        if (foco == btGravarOft && pgcReceitas->currentWidget() == TabSheetGraus) {
            FocaVisivel(Slots[3].LenteEquilibrio);
            consumida = true;
            return;
        }
        ultimaTecla_ = 12;
        focusPreviousChild();
        consumida = true;
        return;
    case Qt::Key_Delete:
        // Delete empties a list's choice. In a text field it is not consumed and erases a
        // character as usual.
        if (combo) {
            if (combo == MostraStatusReceita) MostraStatusReceita->SetKeyValue(plat::Variant());
            else combo->setCurrentIndex(-1);
            consumida = true;
        }
        return;
    case Qt::Key_F2:
        // The function keys follow the state of their buttons and are swallowed even when the
        // button is disabled.
        if (BtIncOft->isEnabled()) BtIncOftClick();
        consumida = true;
        return;
    case Qt::Key_F3:
        if (BtAltOft->isEnabled()) BtAltOftClick();
        consumida = true;
        return;
    case Qt::Key_F4:
        if (BtExcOft->isEnabled()) BtExcOftClick();
        consumida = true;
        return;
    case Qt::Key_F6:
        if (btImprimirOft->isEnabled()) btImprimirOftClick();
        consumida = true;
        return;
    default: return;
    }
}

bool TFormReceitas::ListaSuspensa(QObject* obj, QEvent* event) {
    if (!listasProntas_) return false;
    for (int i = 0; i < 5; ++i) {
        QComboBox* c = i < 4 ? Slots[i].Produto : MostraStatusReceita;
        if (obj == c->view()->window() && event->type() == QEvent::Show) {
            // A product dropped down with values typed and no product chosen starts on the first one.
            if (i < 4 && c->currentIndex() < 0 && c->count() > 0 && SlotComValores(i)) {
                c->setCurrentIndex(0);
                c->view()->setCurrentIndex(c->model()->index(0, c->modelColumn()));
            }
            return false;
        }
        if (obj != c->view() || event->type() != QEvent::KeyPress) continue;
        auto* k = static_cast<QKeyEvent*>(event);
        const bool semTexto = plat::Trim(FromQString(c->currentText())).empty();
        // These keys close the list here, and the FechamentoLista handler set up in Monta then
        // moves the focus. Up is taken over just in a product list without text; elsewhere it
        // still moves within the list.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Up && i < 4 && semTexto)) {
            ultimaTecla_ = Vk(k->key());
            c->hidePopup();
            return true;
        }
        return false;
    }
    return false;
}

static bool Passageiro(QEvent* event) {
    const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
    // Popups and window switches also send focus events. Checking a field on those would raise
    // messages while the clerk has not left it.
    return r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason;
}

bool TFormReceitas::SlotComValores(int slot) const {
    const TSlot& s = Slots[slot];
    for (QLineEdit* e : {s.Esferico, s.Cilindrico, s.Eixo, s.Dp, s.Ap, s.Prisma, s.BasePrisma, s.Adicao})
        if (e && !e->text().trimmed().isEmpty()) return true;
    return false;
}

bool TFormReceitas::eventFilter(QObject* obj, QEvent* event) {
    if (ListaSuspensa(obj, event)) return true;
    for (int i = 0; listasProntas_ && i < 5; ++i) {  // an open list keeps its other keys
        QComboBox* c = i < 4 ? Slots[i].Produto : MostraStatusReceita;
        if (obj == c->view() || obj == c->view()->window()) return false;
    }
    if (obj == janelaConfig_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        ultimaTecla_ = Vk(k->key());
        // Escape closes just the configuration window. Its keys are kept out of FormKeyDown, which
        // would apply them to the prescription behind it.
        if (k->key() == Qt::Key_Escape) {
            janelaConfig_->close();
            return true;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        bool consumida = false;
        // The form sees the key before the field does, so navigation and shortcuts work from any
        // control that has this filter.
        FormKeyDown(k, consumida);
        if (consumida) return true;
        // Typing turns to upper case before it reaches the field.
        if (auto* e = qobject_cast<QLineEdit*>(obj); e && !k->text().isEmpty() && k->text() != k->text().toUpper() &&
                                                   !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // insert replaces the selected text as normal typing would, and the original key is
            // then dropped so that the letter is not entered twice.
            e->insert(k->text().toUpper());
            return true;
        }
        return false;
    }
    case QEvent::KeyRelease:
        // After an arrow key has moved the grid's row, the prescription of the new row is shown on
        // release, as a click would do.
        if (obj == GridReceitas) GridReceitasCellClick();
        // The key counts while it is held down. Cleared here, it lets a later exit by mouse be
        // told from one by Enter or Tab.
        ultimaTecla_ = 0;
        return false;
    case QEvent::FocusIn:
        // A combo's own list opening or closing, or another window taking the keyboard for a while,
        // moves the focus too: that is neither entering nor leaving a field.
        if (Passageiro(event)) return false;
        if (qobject_cast<QComboBox*>(obj)) listaAberta_ = false;
        // Reached with Enter and no status: the list opens on its first status.
        if (obj == MostraStatusReceita && ultimaTecla_ == kEnter && StatusEscolhido().empty() &&
            sdsStatusReceita.RecordCount() > 0) {
            MostraStatusReceita->SetKeyValue(sdsStatusReceita.ValueAt(0, sdsStatusReceita.FieldIndex("CODIGO")));
            MostraStatusReceita->showPopup();
        }
        // The same proposal as on leaving DataPrevistaEntrega, made again on entry in case the
        // laboratory date is still blank; it is skipped when the field is locked.
        if (obj == DataProgLaboratorio && Branco(DataProgLaboratorio) && !Branco(DataPrevistaEntrega) &&
            DataDe(DataPrevistaEntrega).value > 0 && DataProgLaboratorio->isEnabled())
            PoeData(DataProgLaboratorio, DataDe(DataPrevistaEntrega) - 1);
        return false;
    case QEvent::FocusOut:
        if (Passageiro(event)) return false;
        if (obj == btGravarOft && ultimaTecla_ == 0) {
            // Left for the tabs by the mouse: back into the prescription being edited.
            QWidget* novo = QApplication::focusWidget();
            if (novo && (novo == pgcReceitas || novo == pgcReceitas->tabBar()))
                FocaVisivel(pgcReceitas->currentWidget() == TabSheetGraus
                                ? static_cast<QWidget*>(Slots[3].LenteEquilibrio)
                                : static_cast<QWidget*>(ChkAguardandoReceita));
            return false;
        }
        if (auto* w = qobject_cast<QWidget*>(obj)) CampoSaida(w);
        // Leaving the last usable field of the first page turns to "Graus". That field is
        // ChkAguardandoReceita, or Observacao when the check box cannot take the focus. The page
        // change then runs the handler from Monta, which focuses the first product.
        if ((obj == Observacao && !PodeFocar(ChkAguardandoReceita)) || (obj == ChkAguardandoReceita && !validando_))
            pgcReceitas->setCurrentWidget(TabSheetGraus);
        return false;
    default: return false;
    }
}
