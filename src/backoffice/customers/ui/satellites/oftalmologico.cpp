// The customer's ophthalmic consultations (tab "Dados Oftalmológicos"): the consultation list and
// its four pages of measurements, the cache the customer's save applies, the lens manufacturers,
// the eye-exam printout with the branch logo, and the prescriptions button.
#include <QBuffer>
#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <tuple>

#include "core/ui/campomascarado.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/qt/edits.h"
#include "platform/qt/aolado.h"
#include "platform/qt/qttext.h"
#include "platform/qt/paginas.h"
#include "platform/report/report.h"
#include "platform/report/saida.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/consultasoftalmologicas.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/lookups/ui/pesqfornece.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using cadclie::Aviso;

namespace {

// Builds the tab and moves each consultation between its fields, a cache of rows and the printed
// page. Clicking the grid loads a row from the cache; including or altering unlocks the fields,
// and saving checks them and writes them back to the cache, which reaches the database when
// PAplicaDadosOftalmologicos runs. A grid line leads to its cached row through customer code, date
// and patient, so these three act as the key. The handlers share subModoOft_, consultaSelecionada_
// and ModoCadastro, and lock or unlock buttons according to them. The column tables below drive
// the creation, loading, saving and printing of the measures, so their order matters.
constexpr const char* kZeros = "00000000";
constexpr const char* kSelecione = "Favor selecionar uma consulta antes de selecionar está opção.";
// The position in this list is the number kept in TIPOPRISMA and the id of the radio button: 0 is
// Nasal, 3 is Superior. Reordering it would change the meaning of stored rows.
const char* const kTiposPrisma[] = {"Nasal", "Temporal", "Inferior", "Superior"};

std::string Txt(const QLineEdit* e) { return FromQString(e->text()); }

// Focus arrivals and departures of the fields whose entry order the tab guides.
class Foco : public QObject {
public:
    // The callback gets the field and true on arrival, false on departure. The parent given here
    // owns the filter, so it lives as long as the form.
    Foco(QObject* pai, std::function<void(QObject*, bool)> f) : QObject(pai), f_(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) f_(o, true);
        else if (e->type() == QEvent::FocusOut) f_(o, false);
        // False lets the event go on to the field; returning true would swallow the focus change
        // and the field would not react to it.
        return false;
    }

private:
    std::function<void(QObject*, bool)> f_;
};

// The measurement columns with their fields, in the order the save writes them.
struct TMedida {
    const char* coluna;
    // A pointer to member, not to a widget: the tables are built once, before a form exists, and
    // are resolved with this->* on the form in use.
    TNumEdit* TFCadClie::*campo;
};

// The first five entries are the right eye and the last five the left, in the same order of
// measures. The screen and the printout find a measure by position (eye * 5 + measure), so both
// halves must stay parallel and ten long.
const TMedida kLonge[] = {
    {"LONGEODESF", &TFCadClie::LongeOdEsf},   {"LONGEODCIL", &TFCadClie::LongeOdCil},
    {"LONGEODEIXO", &TFCadClie::LongeOdEixo}, {"LONGEODDNP", &TFCadClie::LongeOdDNP},
    {"LONGEODALTCO", &TFCadClie::LongeOdAltCO}, {"LONGEOEESF", &TFCadClie::LongeOEEsf},
    {"LONGEOECIL", &TFCadClie::LongeOECil},   {"LONGEOEEIXO", &TFCadClie::LongeOEEixo},
    {"LONGEOEDNP", &TFCadClie::LongeOEDNP},   {"LONGEOEALTCO", &TFCadClie::LongeOEAltCO}};
// Two entries for the distance page, then two for the near page, right eye before left. The near
// page is given kBases + 2, so the pairs must keep this order.
const TMedida kBases[] = {{"LOD_BASEPRISMA", &TFCadClie::edtLod_BasePrisma},
                          {"LOE_BASEPRISMA", &TFCadClie::edtLoe_BasePrisma},
                          {"POD_BASEPRISMA", &TFCadClie::edtPod_BasePrisma},
                          {"POE_BASEPRISMA", &TFCadClie::edtPoe_BasePrisma}};
const TMedida kPerto[] = {
    {"PERTOODESF", &TFCadClie::PertoODEsf},   {"PERTOODCIL", &TFCadClie::PertoODCil},
    {"PERTOODEIXO", &TFCadClie::PertoODEixo}, {"PERTOODDNP", &TFCadClie::PertoODDNP},
    {"PERTOODALTCO", &TFCadClie::PertoODAltCO}, {"PERTOOEESF", &TFCadClie::PertoOEEsf},
    {"PERTOOECIL", &TFCadClie::PertoOECil},   {"PERTOOEEIXO", &TFCadClie::PertoOEEixo},
    {"PERTOOEDNP", &TFCadClie::PertoOEDNP},   {"PERTOOEALTCO", &TFCadClie::PertoOEAltCO}};

// The same pairing of column and field for the plain text values, which are trimmed on loading and
// stored as typed.
struct TTexto {
    const char* coluna;
    QLineEdit* TFCadClie::*campo;
};
const TTexto kTextosLonge[] = {{"LONGELENTES", &TFCadClie::LongeLentes},
                               {"LONGELENTESCOR", &TFCadClie::LongeCor},
                               {"LONGELENTESFABRIC", &TFCadClie::LongeCodFabric}};
const TTexto kTextosPerto[] = {{"PERTOLENTES", &TFCadClie::PertoLentes},
                               {"PERTOLENTESCOR", &TFCadClie::PertoCor},
                               {"PERTOLENTESFABRIC", &TFCadClie::PertoCodFabric},
                               {"PERTODE", &TFCadClie::PertoDe},
                               {"PERTOPARA", &TFCadClie::PertoPara},
                               {"PERTOENTRA", &TFCadClie::PertoEntra},
                               {"PERTOSAI", &TFCadClie::PertoSai}};

// A null measure counts as 0, so an unfilled column shows and prints as zero.
double NumeroDaLinha(const TLinhaTabela& l, const char* coluna) {
    const plat::Variant v = l.Valor(coluna);
    return v.IsNull() ? 0.0 : v.AsDouble();
}

// Gives an empty string for a blank code, without a query, and also when no row matches.
// VerificaFabricante takes that empty result as a refusal.
std::string DescricaoFabricante(plat::db::Connection& con, const std::string& codigo) {
    if (plat::Trim(codigo).empty()) return {};
    plat::db::Query q(con);
    q.SetSQL("Select * From CadFabr Where CodFabric = :PCodFabric");
    q.ParamByName("PCodFabric").AsString(codigo);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.FieldByName("DESCRICAO").AsString());
}

} // namespace

// ---------------------------------------------------------------- hooks

std::function<std::string()>& TFCadClie::EscolheImagemLogo() {
    // The static function is returned by reference, so a caller can replace the file dialog with
    // another source of the path. An empty path means the user gave up.
    static std::function<std::string()> f = [] {
        return FromQString(QFileDialog::getOpenFileName(FCadClie, QString(), QString(),
                                                        "Imagens (*.bmp *.jpg *.jpeg);;Todos (*.*)"));
    };
    return f;
}

// The program installs the prescription screen here (InstalaReceitas); without it (tests, tools) the
// request is recorded where tests can see it.
std::function<void(plat::db::Connection&, const std::string&)>& TFCadClie::AbreReceitasCliente() {
    static std::function<void(plat::db::Connection&, const std::string&)> f = [](plat::db::Connection&,
                                                                                const std::string& codigo) {
        TRegistrosCliente::Abre("TFormReceitas", codigo);
    };
    return f;
}

// Also replaceable through the returned reference: the finished page goes to whatever function is
// set here, by default the output dialog.
std::function<void(const plat::report::DisplayList&)>& TFCadClie::SaidaExameOftalmologico() {
    static std::function<void(const plat::report::DisplayList&)> f = [](const plat::report::DisplayList& l) {
        plat::report::PrintWithOutputDialog(l, "Dados Oftalmológicos");
    };
    return f;
}

// ---------------------------------------------------------------- controls

void TFCadClie::PCriaPainelOftalmologico() {
    // The cache must exist before the grid is filled or the customer shown, since the other
    // methods use it without testing the pointer.
    clienteOftalmologico_ = std::make_unique<TConsultasOftalmologicas>();
    auto* raiz = new QHBoxLayout(DadosOftalmologicos);
    auto* esquerda = new QVBoxLayout;
    // Two rows is the smallest size the grid takes: row 0 stays blank and consultations start at
    // row 1.
    GridConsultas = new QTableWidget(2, 3, DadosOftalmologicos);
    GridConsultas->setObjectName("GridConsultas");
    GridConsultas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridConsultas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridConsultas->setColumnWidth(0, 72);
    GridConsultas->setColumnWidth(1, 140);
    GridConsultas->setColumnWidth(2, 211);
    esquerda->addWidget(GridConsultas, 1);
    auto* botoes = new QGridLayout;
    auto botao = [&](QPushButton*& b, const char* nome, const char* legenda, int l, int c) {
        b = new QPushButton(ToQString(legenda), DadosOftalmologicos);
        b->setObjectName(nome);
        // In a dialog, an auto-default button could be pressed by Enter typed in a field; this
        // turns that off.
        b->setAutoDefault(false);
        // The buttons start locked; the methods that change the state of the tab unlock them.
        b->setEnabled(false);
        botoes->addWidget(b, l, c);
    };
    botao(BtIncOft, "BtIncOft", "Incluir", 0, 0);
    botao(BtAltOft, "BtAltOft", "Alterar", 0, 1);
    botao(BtExcOft, "BtExcOft", "Excluir", 0, 2);
    botao(GravarOft, "GravarOft", "Gravar", 1, 0);
    botao(BtCancelaOftal, "BtCancelaOftal", "Cancelar", 1, 1);
    botao(ImprimirOft, "ImprimirOft", "Imprimir", 1, 2);
    esquerda->addLayout(botoes);
    raiz->addLayout(esquerda, 1);

    PageOftalmologico = new QTabWidget(DadosOftalmologicos);
    PageOftalmologico->setObjectName("PageOftalmologico");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(PageOftalmologico);
    raiz->addWidget(PageOftalmologico, 2);
    auto pagina = [&](QWidget*& p, const char* nome, const char* legenda) {
        p = new QWidget;
        p->setObjectName(nome);
        PageOftalmologico->addTab(p, ToQString(legenda));
        return new QGridLayout(p);
    };
    auto rotulo = [](QGridLayout* g, QWidget* p, const char* t, int l, int c) {
        g->addWidget(new QLabel(ToQString(t), p), l, c);
    };
    auto texto = [](QGridLayout* g, QWidget* p, QLineEdit*& e, const char* nome, int maximo, int l, int c) {
        e = new QLineEdit(p);
        e->setObjectName(nome);
        // A maximum of 0 means no limit is set, as used for the manufacturer's name.
        if (maximo > 0) e->setMaxLength(maximo);
        g->addWidget(e, l, c);
    };
    auto numero = [](QGridLayout* g, QWidget* p, TNumEdit*& n, const char* nome, int l, int c) {
        n = new TNumEdit(p);
        n->setObjectName(nome);
        n->SetDecimals(2);
        g->addWidget(n, l, c);
    };
    auto maiusculas = [](QLineEdit* e) {
        // textEdited comes from the user's typing and not from setText, so the correction below
        // doesn't call itself again, and values loaded from the database keep their case.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                // setText moves the cursor to the end, so its place is kept and put back;
                // otherwise typing in the middle of a word would jump away.
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    };

    QGridLayout* g = pagina(TabConsulta, "TabConsulta", "Consulta");
    rotulo(g, TabConsulta, "Data", 0, 0);
    DataConsulta = new plat::qt::MaskedEdit("!99/99/9999;1;_", TabConsulta);
    DataConsulta->setObjectName("DataConsulta");
    g->addWidget(DataConsulta, 0, 1);
    rotulo(g, TabConsulta, "Paciente", 1, 0);
    texto(g, TabConsulta, Paciente, "Paciente", 30, 1, 1);
    rotulo(g, TabConsulta, "Médico", 2, 0);
    texto(g, TabConsulta, Medico, "Medico", 40, 2, 1);
    rotulo(g, TabConsulta, "Valor", 3, 0);
    numero(g, TabConsulta, Valor, "Valor", 3, 1);
    rotulo(g, TabConsulta, "Armação", 4, 0);
    texto(g, TabConsulta, Armacao, "Armacao", 40, 4, 1);
    rotulo(g, TabConsulta, "Obs.", 5, 0);
    texto(g, TabConsulta, Obs, "Obs", 100, 5, 1);
    g->setRowStretch(6, 1);

    // Distance and near pages: the five measures per eye, lenses, manufacturer and prism bases.
    auto olhos = [&](QGridLayout* gl, QWidget* p, const TMedida* medidas, const TMedida* bases) {
        const char* titulos[] = {"Esf.", "Cil.", "Eixo", "DNP", "Alt. CO", "Base Prisma"};
        for (int c = 0; c < 6; ++c) rotulo(gl, p, titulos[c], 0, c + 1);
        rotulo(gl, p, "O.D.", 1, 0);
        rotulo(gl, p, "O.E.", 2, 0);
        // Index to cell: i = 7 gives row 1 + 7 / 5 = 2 and column 1 + 7 % 5 = 3, the left eye
        // under "Eixo". The titles above start at column 1 for the same reason.
        for (int i = 0; i < 10; ++i) numero(gl, p, this->*(medidas[i].campo), medidas[i].coluna, 1 + i / 5, 1 + i % 5);
        numero(gl, p, this->*(bases[0].campo), bases[0].coluna, 1, 6);
        numero(gl, p, this->*(bases[1].campo), bases[1].coluna, 2, 6);
    };
    // The fields come in by reference to the form's own pointers, so one routine fills both lens
    // pages; rows 3 and 4 follow the two eye rows.
    auto lentes = [&](QGridLayout* gl, QWidget* p, QLineEdit*& len, const char* nLen, QLineEdit*& cor, const char* nCor,
                      QLineEdit*& cod, const char* nCod, QLineEdit*& nome, const char* nNome, QPushButton*& inclui,
                      const char* nInclui) {
        rotulo(gl, p, "Lentes", 3, 0);
        texto(gl, p, len, nLen, 30, 3, 1);
        rotulo(gl, p, "Cor", 3, 3);
        texto(gl, p, cor, nCor, 20, 3, 4);
        rotulo(gl, p, "Fabricante", 4, 0);
        texto(gl, p, cod, nCod, 5, 4, 1);
        texto(gl, p, nome, nNome, 0, 4, 2);
        inclui = new QPushButton(ToQString("Incl&ui Fabricante"), p);
        inclui->setObjectName(nInclui);
        inclui->setAutoDefault(false);
        // Beside the manufacturer's code, out of the Enter order: the clerk's by click and by the
        // caption's Alt key (the two lens pages never show at once).
        inclui->setToolTip(ToQString("Inclui Fabricante"));
        plat::qt::BotaoAoLadoPelaTela(inclui, ToQString("Alt+U"));
        gl->addWidget(inclui, 4, 4);
    };
    g = pagina(TabLonge, "TabLonge", "Longe");
    olhos(g, TabLonge, kLonge, kBases);
    lentes(g, TabLonge, LongeLentes, "LongeLentes", LongeCor, "LongeCor", LongeCodFabric, "LongeCodFabric",
           LongeMostraFabric, "LongeMostraFabric", BtLongeFabric, "BtLongeFabric");
    g->setRowStretch(5, 1);
    g = pagina(TabPerto, "TabPerto", "Perto");
    // Skips the two distance bases, so the near page gets POD_BASEPRISMA and POE_BASEPRISMA.
    olhos(g, TabPerto, kPerto, kBases + 2);
    lentes(g, TabPerto, PertoLentes, "PertoLentes", PertoCor, "PertoCor", PertoCodFabric, "PertoCodFabric",
           PertoMostraFabric, "PertoMostraFabric", btPertoFabric, "btPertoFabric");
    rotulo(g, TabPerto, "De:", 5, 0);
    texto(g, TabPerto, PertoDe, "PertoDe", 30, 5, 1);
    rotulo(g, TabPerto, "Para:", 5, 3);
    texto(g, TabPerto, PertoPara, "PertoPara", 30, 5, 4);
    rotulo(g, TabPerto, "Entra:", 6, 0);
    texto(g, TabPerto, PertoEntra, "PertoEntra", 30, 6, 1);
    rotulo(g, TabPerto, "Sai:", 6, 3);
    texto(g, TabPerto, PertoSai, "PertoSai", 30, 6, 4);
    g->setRowStretch(7, 1);
    g = pagina(TabPrisma, "TabPrisma", "Prisma");
    rotulo(g, TabPrisma, "Prisma", 0, 0);
    texto(g, TabPrisma, Prisma, "Prisma", 10, 0, 1);
    TipoPrisma = new QGroupBox(ToQString(" Tipo Prisma  "), TabPrisma);
    TipoPrisma->setObjectName("TipoPrisma");
    auto* tipos = new QVBoxLayout(TipoPrisma);
    auto* grupo = new QButtonGroup(TipoPrisma);
    // TipoPrismaIndice and SetTipoPrismaIndice look the group up by this name; changing it in one
    // place would leave them without a group.
    grupo->setObjectName("TipoPrismaItens");
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(ToQString(kTiposPrisma[i]), TipoPrisma);
        grupo->addButton(r, i);
        tipos->addWidget(r);
    }
    g->addWidget(TipoPrisma, 1, 0, 1, 2);
    g->setRowStretch(2, 1);

    // The manufacturer codes, the manufacturer names and Prisma are left out of the upper-casing.
    for (QLineEdit* e : {Paciente, Medico, Armacao, Obs, LongeLentes, LongeCor, PertoLentes, PertoCor, PertoDe, PertoPara,
                         PertoEntra, PertoSai})
        maiusculas(e);
    SetTipoPrismaIndice(0);
    // The fields open locked; including or altering a consultation unlocks them.
    PHabilitaCamposOftalmologicos(false);
}

// Gives the id of the marked type, 0 to 3, or -1 when none is marked or the group isn't found.
int TFCadClie::TipoPrismaIndice() const {
    auto* grupo = TipoPrisma->findChild<QButtonGroup*>("TipoPrismaItens");
    return grupo ? grupo->checkedId() : -1;
}

void TFCadClie::SetTipoPrismaIndice(int indice) {
    auto* grupo = TipoPrisma->findChild<QButtonGroup*>("TipoPrismaItens");
    if (!grupo) return;
    // An index without a button, such as 7 or -1, leaves the present choice as it is.
    if (QAbstractButton* b = grupo->button(indice)) b->setChecked(true);
}

// Connects the tab once its widgets exist, so it has to run after PCriaPainelOftalmologico.
// BtImagem, BtReceitas and btGruProd are not created by that method and must exist by then too.
void TFCadClie::PLigaOftalmologico() {
    connect(BtIncOft, &QPushButton::clicked, this, [this] { BtIncOftClick(); });
    connect(BtAltOft, &QPushButton::clicked, this, [this] { BtAltOftClick(); });
    connect(BtExcOft, &QPushButton::clicked, this, [this] { BtExcOftClick(); });
    connect(GravarOft, &QPushButton::clicked, this, [this] { GravarOftClick(); });
    connect(BtCancelaOftal, &QPushButton::clicked, this, [this] { BtCancelaOftalClick(); });
    connect(ImprimirOft, &QPushButton::clicked, this, [this] { ImprimirOftClick(); });
    connect(GridConsultas, &QTableWidget::cellClicked, this, [this] { GridConsultasClick(); });
    connect(BtImagem, &QPushButton::clicked, this, [this] { BtImagemClick(); });
    BtImagem->setToolTip(ToQString("Configurar logo para impressão."));
    connect(BtReceitas, &QPushButton::clicked, this, [this] { BtReceitasClick(); });
    connect(btGruProd, &QPushButton::clicked, this, [this] { btGruProdClick(); });
    BtReceitas->setText(ToQString("Recei&tas"));
    BtReceitas->setToolTip(ToQString("Visualizar Receitas"));
    auto abreFabricantes = [] { TRegistrosCliente::Abre("TFCdFabri", "Fabricantes"); };
    connect(BtLongeFabric, &QPushButton::clicked, this, abreFabricantes);
    connect(btPertoFabric, &QPushButton::clicked, this, abreFabricantes);
    // A changed code clears the name shown beside it.
    connect(LongeCodFabric, &QLineEdit::textChanged, this, [this] { LongeMostraFabric->clear(); });
    connect(PertoCodFabric, &QLineEdit::textChanged, this, [this] { PertoMostraFabric->clear(); });
    connect(Prisma, &QLineEdit::textChanged, this, [this] {
        const std::string t = plat::Trim(Txt(Prisma));
        // The type of prism can be chosen just for a value above zero. "1.50" becomes "1,50" and
        // unlocks the group; "0", a blank or text that isn't a number, which falls back to 0,
        // locks it.
        TipoPrisma->setEnabled(!t.empty() && plat::StrToFloatDef(plat::ReplaceAll(t, ".", ","), 0) > 0);
    });
    // The guided entry order and the manufacturer checks, on leaving the fields.
    auto* foco = new Foco(this, [this](QObject* o, bool entra) {
        // On arrival the name beside the code is unlocked; VerificaFabricante locks it again after
        // its check.
        if (entra) {
            if (o == LongeCodFabric) LongeMostraFabric->setEnabled(true);
            else if (o == PertoCodFabric) PertoMostraFabric->setEnabled(true);
            return;
        }
        auto vaiPara = [this](QWidget* pagina, QWidget* campo) {
            // The page comes first because a field on a hidden page can't take the focus at once.
            // A locked field is passed over, though the page still changes.
            PageOftalmologico->setCurrentWidget(pagina);
            if (campo->isEnabled()) campo->setFocus();
        };
        if (o == Paciente) {
            vaiPara(TabLonge, LongeOdEsf);
        } else if (o == Obs) {
            // With Paciente locked, as in an alteration, its own departure can't lead to the
            // distance page, so leaving Obs does it instead. In an inclusion Paciente has that
            // role.
            if (!Paciente->isEnabled()) vaiPara(TabLonge, LongeOdEsf);
        } else if (o == PertoSai) {
            vaiPara(TabPrisma, Prisma);
        } else if (o == LongeCodFabric) {
            // Leaving by the mouse or by another key doesn't start the check here; GravarOftClick
            // checks a filled code again before storing.
            if (TeclaEnter()) LongeCodFabricExit2();
        } else if (o == PertoCodFabric) {
            if (TeclaEnter()) PertoCodFabricExit2();
        }
    });
    // These five fields are the ones the callback compares against; a new guided field needs both
    // a branch above and a place in this list.
    for (QWidget* w : std::initializer_list<QWidget*>{Paciente, Obs, PertoSai, LongeCodFabric, PertoCodFabric})
        w->installEventFilter(foco);
}

// ---------------------------------------------------------------- the cache and the grid

std::string TFCadClie::CodigoOuZeros() const {
    const std::string c = Texto(CodCliente);
    return plat::Trim(c).empty() ? std::string(kZeros) : c;
}

// Refills the cache from the database for the code on screen, then redraws the grid from it; the
// fields themselves are not loaded until a line is clicked.
void TFCadClie::PMostraDadosOftalmologicos() {
    clienteOftalmologico_->Abre(con_, Texto(CodCliente));
    PMontaGridConsultas();
}

void TFCadClie::PMontaGridConsultas() {
    // Redrawing the list also locks the fields, so a handler that wants them open must unlock them
    // after this call.
    PHabilitaCamposOftalmologicos(false);
    GridConsultas->clearContents();
    GridConsultas->setRowCount(2);
    const int n = clienteOftalmologico_->Quantidade();
    for (int i = 0; i < n; ++i) {
        const TLinhaTabela& l = clienteOftalmologico_->Linha(i);
        // The grid grows as lines arrive: consultation i goes to row i + 1, so it needs i + 2
        // rows.
        if (GridConsultas->rowCount() <= i + 1) GridConsultas->setRowCount(i + 2);
        // The date in column 0 and the patient in column 2 are read back later as the search key.
        // Changing how either is shown would stop Localiza from finding the row.
        GridConsultas->setItem(i + 1, 0, new QTableWidgetItem(ToQString(TConsultasOftalmologicas::DataDaLinha(l))));
        GridConsultas->setItem(i + 1, 1, new QTableWidgetItem(ToQString(plat::Trim(l.Texto("MEDICO")))));
        GridConsultas->setItem(i + 1, 2, new QTableWidgetItem(ToQString(plat::Trim(l.Texto("PACIENTE")))));
    }
    // Three consultations give 4 rows; none gives 2, with an empty row 1 that reads as an empty
    // list.
    GridConsultas->setRowCount(n > 0 ? n + 1 : 2);
}

void TFCadClie::PReiniciaDadosOftalmologicos() {
    // Unless the parameter is "S", neither the cache nor the grid is touched.
    if (Parametro(paracad_, "DADOSOFTALMOLOGICOSCLI") != "S") return;
    clienteOftalmologico_->AbreVazio(kZeros);
    GridConsultas->clearContents();
    GridConsultas->setRowCount(2);
}

void TFCadClie::PHabilitaCamposOftalmologicos(bool habilita) {
    // The search for children takes in labels and buttons as well as fields, so on these three
    // pages the captions turn grey too. The fields of the consultation page are named one by one
    // below.
    for (QWidget* w : TabLonge->findChildren<QWidget*>()) w->setEnabled(habilita);
    for (QWidget* w : TabPerto->findChildren<QWidget*>()) w->setEnabled(habilita);
    for (QWidget* w : TabPrisma->findChildren<QWidget*>()) w->setEnabled(habilita);
    for (QWidget* w : std::initializer_list<QWidget*>{TipoPrisma, BtLongeFabric, btPertoFabric, Paciente, DataConsulta,
                                                      Medico, Valor, Armacao, Obs})
        w->setEnabled(habilita);
}

// Empties the fields and, while a customer is being altered or included, gives the list and its
// buttons back. Handlers that need those buttons locked, or GravarOft open, must set them after
// this call.
void TFCadClie::PLimpaCamposOftalmologicos() {
    if (ModoCadastro == "A" || ModoCadastro == "I") {
        for (QWidget* w : std::initializer_list<QWidget*>{BtAltOft, BtIncOft, BtExcOft, GridConsultas})
            w->setEnabled(true);
        GravarOft->setEnabled(false);
    }
    ImprimirOft->setEnabled(true);
    for (const auto* lista : {kLonge, kPerto})
        for (int i = 0; i < 10; ++i) (this->*(lista[i].campo))->SetValue(0);
    for (const TMedida& b : kBases) (this->*(b.campo))->SetValue(0);
    // A change to "0" also locks the prism type through the connection on Prisma.
    Prisma->setText("0");
    SetTipoPrismaIndice(0);
    for (QLineEdit* e : {LongeLentes, LongeCor, LongeCodFabric, LongeMostraFabric, PertoLentes, PertoCor, PertoCodFabric,
                         PertoMostraFabric, PertoDe, PertoPara, PertoEntra, PertoSai, Paciente, Medico, Armacao, Obs})
        e->clear();
    DataConsulta->Clear();
    Valor->SetValue(0);
}

namespace {
std::string CelulaConsulta(QTableWidget* g, int l, int c) {
    // currentRow gives -1 with no line chosen; that case and a cell without an item both read as
    // an empty string.
    const QTableWidgetItem* i = l >= 0 ? g->item(l, c) : nullptr;
    return i ? plat::Trim(FromQString(i->text())) : std::string();
}
} // namespace

void TFCadClie::PCarregaConsultaOftalmologica() {
    const int linha = GridConsultas->currentRow();
    const std::string data = CelulaConsulta(GridConsultas, linha, 0);
    // A blank line, such as row 0, has no date, and the fields keep what they showed.
    if (data.empty()) return;
    // The row is found again by its key rather than by grid position, so the grid and the cache
    // need not share an order.
    const int i = clienteOftalmologico_->Localiza(CodigoOuZeros(), data, CelulaConsulta(GridConsultas, linha, 2));
    if (i < 0) return;
    const TLinhaTabela& l = clienteOftalmologico_->Linha(i);
    for (const auto* lista : {kLonge, kPerto})
        for (int k = 0; k < 10; ++k) (this->*(lista[k].campo))->SetValue(NumeroDaLinha(l, lista[k].coluna));
    for (const TMedida& b : kBases) (this->*(b.campo))->SetValue(NumeroDaLinha(l, b.coluna));
    for (const auto& t : kTextosLonge) (this->*(t.campo))->setText(ToQString(plat::Trim(l.Texto(t.coluna))));
    for (const auto& t : kTextosPerto) (this->*(t.campo))->setText(ToQString(plat::Trim(l.Texto(t.coluna))));
    // The names after the codes: setting a code clears its name.
    LongeMostraFabric->setText(ToQString(DescricaoFabricante(con_, l.Texto("LONGELENTESFABRIC"))));
    PertoMostraFabric->setText(ToQString(DescricaoFabricante(con_, l.Texto("PERTOLENTESFABRIC"))));
    Prisma->setText(ToQString(plat::Trim(l.Texto("PRISMA"))));
    // A null type is shown as 0, Nasal, because the group needs a button marked; the printout
    // leaves it blank instead.
    SetTipoPrismaIndice(l.Valor("TIPOPRISMA").IsNull() ? 0 : l.Valor("TIPOPRISMA").AsInteger());
    // Filling Prisma above may have unlocked the group, so it is locked after that: clicking a
    // line is for viewing, and altering unlocks it.
    TipoPrisma->setEnabled(false);
    DataConsulta->SetValue(TConsultasOftalmologicas::DataDaLinha(l));
    Paciente->setText(ToQString(plat::Trim(l.Texto("PACIENTE"))));
    Medico->setText(ToQString(plat::Trim(l.Texto("MEDICO"))));
    Valor->SetValue(NumeroDaLinha(l, "VALOR"));
    Armacao->setText(ToQString(plat::Trim(l.Texto("ARMACAO"))));
    Obs->setText(ToQString(plat::Trim(l.Texto("OBSERVACAO"))));
}

void TFCadClie::PGravaDadosOftalmologicos() {
    const std::string data = plat::Trim(DataConsulta->Texto());
    const std::string paciente = plat::Trim(Txt(Paciente));
    // In an alteration the date and patient are locked, so the key still matches the loaded row
    // and this finds it. In an inclusion a match means a repeated consultation, refused below.
    int i = clienteOftalmologico_->Localiza(CodigoOuZeros(), data, paciente);
    if (i >= 0 && subModoOft_ == "I") {
        Aviso("Já existe esta consulta cadastrada. Não sera possível recadastra-la.");
        return;
    }
    if (i < 0) {
        // The customer and patient are set just on a new row; an existing row keeps the ones it
        // was found by.
        TLinhaTabela nova;
        nova.Define("CODCLIENTE", CodigoOuZeros());
        nova.Define("PACIENTE", paciente);
        i = clienteOftalmologico_->Acrescenta(nova);
    }
    // Fetched by its index once any new row is in place, so the lines below fill new and existing
    // rows alike.
    TLinhaTabela& l = clienteOftalmologico_->Linha(i);
    for (const TMedida& m : kLonge) l.Define(m.coluna, (this->*(m.campo))->Value());
    for (const auto& t : kTextosLonge) l.Define(t.coluna, Txt(this->*(t.campo)));
    for (const TMedida& b : kBases) l.Define(b.coluna, (this->*(b.campo))->Value());
    for (const TMedida& m : kPerto) l.Define(m.coluna, (this->*(m.campo))->Value());
    for (const auto& t : kTextosPerto) l.Define(t.coluna, Txt(this->*(t.campo)));
    l.Define("PRISMA", Txt(Prisma));
    l.Define("TIPOPRISMA", TipoPrismaIndice());
    TDateTime d;
    // Text that doesn't form a date is stored as null, not as a zero date.
    l.Define("DATACONS", plat::TryStrToDate(data, d) ? plat::Variant(d) : plat::Variant());
    l.Define("MEDICO", Txt(Medico));
    l.Define("VALOR", Valor->Value());
    l.Define("ARMACAO", Txt(Armacao));
    l.Define("OBSERVACAO", Txt(Obs));
}

void TFCadClie::PExcluiDadosOftalmologicos() {
    // Row 1 is the first consultation line, so a blank date there means the list is empty and
    // there is nothing to remove.
    if (CelulaConsulta(GridConsultas, 1, 0).empty()) return;
    const int linha = GridConsultas->currentRow();
    const int i =
        clienteOftalmologico_->Localiza(CodigoOuZeros(), CelulaConsulta(GridConsultas, linha, 0), CelulaConsulta(GridConsultas, linha, 2));
    // The row leaves the cache here; no statement runs against the database in this method.
    if (i >= 0) clienteOftalmologico_->Exclui(i);
}

// Passes the code now on screen, not the zeros used as a key, so for a new customer it should be
// called once the code is in its field.
void TFCadClie::PAplicaDadosOftalmologicos() { clienteOftalmologico_->Aplica(con_, Texto(CodCliente)); }

bool TFCadClie::FPossuiReceitas(const std::string& codCliente) {
    plat::db::Query q(con_);
    q.SetSQL(" select count(cab_receitaoftalmologica.codcliente)  as Existe  from cab_receitaoftalmologica "
             "                     where codcliente = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    // A count without groups returns one row even when nothing matches, so no end-of-data test is
    // needed; no prescriptions gives 0.
    return q.FieldByName("EXISTE").AsInteger() > 0;
}

// ---------------------------------------------------------------- handlers

void TFCadClie::BtIncOftClick() {
    subModoOft_ = "I";
    PHabilitaCamposOftalmologicos(true);
    // The cleaning unlocks the list buttons and locks GravarOft when a customer is being edited,
    // so the buttons are set for the inclusion after it.
    PLimpaCamposOftalmologicos();
    for (QWidget* w : std::initializer_list<QWidget*>{BtAltOft, BtExcOft, GridConsultas, ImprimirOft})
        w->setEnabled(false);
    BtCancelaOftal->setEnabled(true);
    GravarOft->setEnabled(true);
    // Suggests the customer as the patient; it comes after the cleaning, which empties the field.
    // Paciente holds 30 characters, so a name of 34 enters as its first 30.
    Paciente->setText(ToQString(Txt(Nome)));
    PageOftalmologico->setCurrentWidget(TabConsulta);
    DataConsulta->setFocus();
}

void TFCadClie::BtAltOftClick() {
    subModoOft_ = "A";
    // The date is tested by its digits because an empty masked field may still carry its slashes.
    // Both tests must pass: a consultation clicked and a date loaded.
    if (!consultaSelecionada_ || plat::OnlyDigits(DataConsulta->Texto()).empty()) {
        Aviso(kSelecione);
        return;
    }
    PHabilitaCamposOftalmologicos(true);
    // Date and patient are part of the key that GravarOftClick searches by; left open, a changed
    // one would add a second row instead of altering this one. The locking has to follow the
    // general unlocking above.
    for (QWidget* w : std::initializer_list<QWidget*>{GridConsultas, BtExcOft, BtIncOft, ImprimirOft, Paciente,
                                                      DataConsulta})
        w->setEnabled(false);
    BtCancelaOftal->setEnabled(true);
    GravarOft->setEnabled(true);
}

void TFCadClie::BtExcOftClick() {
    subModoOft_ = "E";
    if (!consultaSelecionada_ || plat::OnlyDigits(DataConsulta->Texto()).empty()) {
        Aviso(kSelecione);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{BtAltOft, BtIncOft, ImprimirOft}) w->setEnabled(false);
    // No is the default answer, so Enter pressed by habit doesn't delete.
    const bool sim = plat::ShowMessage(plat::MsgKind::Confirmation, "Confirma exclusão desta consulta?", "Confirmação",
                                       {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) == plat::MsgButton::Yes;
    if (sim) {
        // The deletion reads its key from the chosen grid line, so it has to come before the grid
        // is rebuilt.
        PExcluiDadosOftalmologicos();
        PMontaGridConsultas();
        PLimpaCamposOftalmologicos();
        return;
    }
    // After a refusal the consultation must be clicked again before it can be altered or deleted,
    // since its fields are emptied below.
    consultaSelecionada_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{BtAltOft, BtIncOft, BtExcOft, ImprimirOft, GridConsultas})
        w->setEnabled(true);
    GravarOft->setEnabled(false);
    PLimpaCamposOftalmologicos();
}

void TFCadClie::GravarOftClick() {
    CampoMascarado data(*DataConsulta);
    // The checks run in order and the first failure stops the save with nothing written to the
    // cache.
    if (!ValidaData(data, "Data da consulta", false)) return;
    if (plat::Trim(Txt(Paciente)).empty()) {
        Aviso("Paciente não foi informado favor verificar.");
        Paciente->setFocus();
        return;
    }
    // Zero is accepted, which also covers a consultation with no value typed.
    if (Valor->Value() < 0) {
        Aviso("Valor da consulta não pode ser negativo.");
        Valor->setFocus();
        return;
    }
    // A manufacturer's code typed and never left by Enter is checked as Enter checks it: completed
    // with its zeros and found, or refused, never stored as typed.
    for (const auto& [codigo, nome, pagina] :
         {std::tuple{LongeCodFabric, LongeMostraFabric, TabLonge}, std::tuple{PertoCodFabric, PertoMostraFabric, TabPerto}})
        if (!plat::Trim(Txt(codigo)).empty() && !VerificaFabricante(codigo, nome, pagina)) return;
    // The row is stored before the grid is rebuilt, so the list shows it, and the fields are
    // emptied last because the storing reads them.
    try {
        PGravaDadosOftalmologicos();
        PMontaGridConsultas();
        PLimpaCamposOftalmologicos();
        consultaSelecionada_ = false;
        // Unlocks the list whatever ModoCadastro holds, while the cleaning above does so just for
        // "A" and "I".
        for (QWidget* w : std::initializer_list<QWidget*>{BtAltOft, BtIncOft, BtExcOft, ImprimirOft, GridConsultas})
            w->setEnabled(true);
        GravarOft->setEnabled(false);
        PHabilitaCamposOftalmologicos(false);
    } catch (const std::exception& e) {
        // An exception skips the remaining steps: one raised while storing leaves the typed fields
        // as they are, so the user can try again.
        Aviso(std::string("Ocorreu um erro durante a gravação dos dados oftalmologicos do cliente:\r") + e.what());
    }
}

// Drops what was typed without touching the cache. Clearing subModoOft_ ends the inclusion or
// alteration, and the list comes back through the cleaning.
void TFCadClie::BtCancelaOftalClick() {
    PLimpaCamposOftalmologicos();
    subModoOft_.clear();
    BtCancelaOftal->setEnabled(false);
    PHabilitaCamposOftalmologicos(false);
}

void TFCadClie::GridConsultasClick() {
    // With no customer opened in some mode, a click on the grid does nothing.
    if (ModoCadastro.empty()) return;
    PCarregaConsultaOftalmologica();
    // Set even when the line clicked was blank, which is why the handlers that read this flag also
    // look for digits in the date.
    consultaSelecionada_ = true;
}

// ---------------------------------------------------------------- manufacturers

bool TFCadClie::VerificaFabricante(QLineEdit* codigo, QLineEdit* nome, QWidget* pagina) {
    // A locked field can't have been typed in, so it passes without a query.
    if (!codigo->isEnabled()) return true;
    // Both levels of tabs are brought forward before the focus, since the check may run with
    // another page in front.
    auto volta = [&] {
        PageCliente->setCurrentWidget(DadosOftalmologicos);
        PageOftalmologico->setCurrentWidget(pagina);
        codigo->setFocus();
    };
    const std::string cod = plat::Trim(Txt(codigo));
    // With OK focused the user is finishing the record, so a blank code is refused with a warning
    // instead of opening the search window over the save.
    if (cod.empty() && BtOk->hasFocus()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O fabricante não pode ficar em branco.", "Alerta");
        volta();
        nome->clear();
        nome->setEnabled(false);
        return false;
    }
    if (cod.empty()) {
        // The search window is created on first use and kept for the next ones.
        if (!FFiltroFabr) FFiltroFabr = new TFFiltroFabr(nullptr, 0, &con_);
        FFiltroFabr->exec();
        if (!CodFabricSelecionado.empty()) {
            // Code first, then name: setting the code clears the name.
            codigo->setText(ToQString(CodFabricSelecionado));
            nome->setText(ToQString(DescFabricSelecionado));
        }
        // The choice arrives through these shared variables; emptied here, an earlier choice can't
        // be taken for the result of a later search that was cancelled.
        CodFabricSelecionado.clear();
        DescFabricSelecionado.clear();
        nome->setEnabled(false);
        // A search closed without a choice also counts as passed, and the code stays blank.
        return true;
    }
    const std::string cheio = cadclie::CodigoCompleto(codigo, cod);
    // The completed code is written back before the lookup, so the field holds the same text that
    // was searched and will be stored.
    codigo->setText(ToQString(cheio));
    const std::string descricao = DescricaoFabricante(con_, cheio);
    if (descricao.empty()) {
        Aviso("Fabricante não cadastrado.");
        volta();
        // The refused code is wiped, and with it the name, so the next attempt starts from a blank
        // field.
        codigo->clear();
        nome->clear();
        nome->setEnabled(false);
        return false;
    }
    nome->setText(ToQString(descricao));
    nome->setEnabled(false);
    return true;
}

void TFCadClie::LongeCodFabricExit2() {
    VerificaFabricante(LongeCodFabric, LongeMostraFabric, TabLonge);
    // Whatever the check found, the entry goes on with the near measures.
    PageOftalmologico->setCurrentWidget(TabPerto);
    // The field is locked when no consultation is being edited, and then just the page changes.
    if (PertoODEsf->isEnabled()) PertoODEsf->setFocus();
}

void TFCadClie::PertoCodFabricExit2() { VerificaFabricante(PertoCodFabric, PertoMostraFabric, TabPerto); }

// ---------------------------------------------------------------- eye-exam printout

namespace {

// Reads the logged branch's logo and name (the statement binds the code).
void LeFilial(plat::db::Connection& con, std::string& logo, std::string& empresa) {
    plat::db::Query q(con);
    q.SetSQL("Select LogoFilial, NomeEmpresa From Filiais Where Filiais.CodEmpresa = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresaLogada);
    q.Open();
    // With no branch row the two results stay as the caller left them; both callers pass empty
    // strings.
    if (q.Eof()) return;
    // A null logo becomes an empty string, which the printout takes as no picture and
    // BtImagemClick as nothing to replace.
    logo = q.FieldByName("LOGOFILIAL").IsNull() ? std::string() : q.FieldByName("LOGOFILIAL").AsBytes();
    empresa = plat::Trim(q.FieldByName("NOMEEMPRESA").AsString());
}

std::string DuasCasas(double v) { return plat::FormatFloat("0.00", v); }

} // namespace

// Lays out the page without touching the database or the screen: c is the consultation row and a
// holds the logo, names and texts prepared by ImprimirOftClick. The same two rows give the same
// list of items.
plat::report::DisplayList TFCadClie::DesenhaExameOftalmologico(const TLinhaTabela& c, const TLinhaTabela& a) {
    using namespace plat::report;
    DisplayList l;
    l.pages.push_back(PageSize{});
    // The current height, shared by the helpers below through capture. They draw at y, and the
    // code between calls moves it down, so the order of calls is the order on the page.
    double y = 12;
    auto texto = [&](const std::string& nome, const std::string& t, double x, double w, bool negrito = false,
                     double tamanho = 9, Align alinha = Align::Left) {
        DrawItem i;
        i.kind = ItemKind::Text;
        i.name = nome;
        i.text = t;
        i.x = x;
        i.y = y;
        i.w = w;
        i.h = 5;
        i.font.bold = negrito;
        i.font.size = tamanho;
        i.align = alinha;
        l.items.push_back(std::move(i));
    };
    auto linha = [&] {
        DrawItem i;
        i.kind = ItemKind::Line;
        i.x = 10;
        i.y = y;
        i.w = 190;
        l.items.push_back(std::move(i));
    };
    const std::string imagem = a.Texto("IMAGEM");
    // Without a logo the space is left empty: the heading starts at 55 either way, clear of a
    // picture running from 10 to 50.
    if (!imagem.empty()) {
        DrawItem i;
        i.kind = ItemKind::Image;
        i.name = "Imagem";
        i.bytes = imagem;
        i.x = 10;
        i.y = y;
        i.w = 40;
        i.h = 20;
        l.items.push_back(std::move(i));
    }
    texto("Empresa", a.Texto("EMPRESA"), 55, 145, true, 12);
    y += 7;
    texto("Titulo", "EXAME OFTALMOLÓGICO", 55, 145, true, 11);
    y += 7;
    texto("DataSistema", "Emissão: " + a.Texto("DATASISTEMA"), 55, 145);
    // The rule falls at 12 + 7 + 7 + 10 = 36, below the logo, which ends at 12 + 20 = 32.
    y += 10;
    linha();
    y += 3;
    texto("DataCons", "Data da consulta: " + TConsultasOftalmologicas::DataDaLinha(c), 10, 90);
    texto("Valor", "Valor: " + plat::FormatFloat("#,##0.00", NumeroDaLinha(c, "VALOR")), 110, 90);
    y += 6;
    texto("Paciente", "Paciente: " + plat::Trim(c.Texto("PACIENTE")), 10, 90);
    texto("Medico", "Médico: " + plat::Trim(c.Texto("MEDICO")), 110, 90);
    y += 6;
    texto("Armacao", "Armação: " + plat::Trim(c.Texto("ARMACAO")), 10, 190);
    y += 8;
    // Each table moves y down by 6 + 5 + 5 + 6 + 5 + 8 = 35, so the first starts at 59 and the
    // second at 94. There is no page break; taller blocks push everything after them down.
    auto tabela = [&](const char* titulo, const TMedida* medidas, const char* baseOD, const char* baseOE,
                      const std::string& prefixo) {
        texto(std::string("Titulo") + titulo, titulo, 10, 190, true, 10);
        y += 6;
        const char* colunas[] = {"", "Esf.", "Cil.", "Eixo", "DNP", "Alt. CO", "Base Prisma"};
        // Seven columns of 27 from x = 10: the last one starts at 172 and ends at 199, inside the
        // 190-wide rule.
        for (int k = 0; k < 7; ++k) texto("", colunas[k], 10 + k * 27, 27, true, 9, Align::Right);
        for (int olho = 0; olho < 2; ++olho) {
            y += 5;
            texto("", olho == 0 ? "O.D." : "O.E.", 10, 27);
            for (int k = 0; k < 5; ++k) {
                // The left eye (olho 1) with k = 2 reads entry 7, the axis, and prints it at 10 +
                // 3 * 27 = 91, under the "Eixo" heading.
                const TMedida& m = medidas[olho * 5 + k];
                texto(m.coluna, DuasCasas(NumeroDaLinha(c, m.coluna)), 10 + (k + 1) * 27, 27, false, 9, Align::Right);
            }
            const char* base = olho == 0 ? baseOD : baseOE;
            // The bases come from a, already formatted as text, and not from the consultation row
            // like the other measures.
            texto(base, plat::Trim(a.Texto(base)), 10 + 6 * 27, 27, false, 9, Align::Right);
        }
        y += 6;
        texto(prefixo + "Lentes", "Lentes: " + plat::Trim(c.Texto((prefixo + "LENTES").c_str())), 10, 90);
        texto(prefixo + "Cor", "Cor: " + plat::Trim(c.Texto((prefixo + "LENTESCOR").c_str())), 110, 90);
        y += 5;
        // The stored code is followed by the manufacturer's name, looked up beforehand, so the
        // drawing needs no query.
        texto("Fabric" + prefixo, "Fabricante: " + plat::Trim(c.Texto((prefixo + "LENTESFABRIC").c_str())) + " " +
                                      a.Texto(prefixo == "LONGE" ? "FABRICLONGE" : "FABRICPERTO"),
              10, 190);
        y += 8;
    };
    tabela("LONGE", kLonge, "LOD_BASEPRISMA", "LOE_BASEPRISMA", "LONGE");
    tabela("PERTO", kPerto, "POD_BASEPRISMA", "POE_BASEPRISMA", "PERTO");
    texto("PertoDE", "De: " + plat::Trim(c.Texto("PERTODE")), 10, 45);
    texto("PertoPara", "Para: " + plat::Trim(c.Texto("PERTOPARA")), 57, 45);
    texto("PertoEntra", "Entra: " + plat::Trim(c.Texto("PERTOENTRA")), 104, 45);
    texto("PertoSai", "Sai: " + plat::Trim(c.Texto("PERTOSAI")), 151, 45);
    y += 8;
    texto("Prisma", "Prisma: " + plat::Trim(c.Texto("PRISMA")), 10, 90);
    texto("TipoPrisma", "Tipo prisma: " + a.Texto("TIPOPRISMA"), 110, 90);
    y += 8;
    texto("Observacao", "Obs.: " + plat::Trim(c.Texto("OBSERVACAO")), 10, 190);
    return l;
}

void TFCadClie::ImprimirOftClick() {
    if (ModoCadastro.empty()) {
        Aviso("Não a dados para gerar esta impressão");
        return;
    }
    if (plat::OnlyDigits(DataConsulta->Texto()).empty()) {
        Aviso("Selecione a consulta a ser impressa.");
        return;
    }
    const int linha = GridConsultas->currentRow();
    // What prints is the cached row of the chosen line, not the contents of the fields, so unsaved
    // typing doesn't appear.
    const int i =
        clienteOftalmologico_->Localiza(CodigoOuZeros(), CelulaConsulta(GridConsultas, linha, 0), CelulaConsulta(GridConsultas, linha, 2));
    // With no matching row the handler ends without a message.
    if (i < 0) return;
    const TLinhaTabela& c = clienteOftalmologico_->Linha(i);
    // DadosAdicionais: what the record prints beside the consultation.
    TLinhaTabela a;
    std::string logo, empresa;
    LeFilial(con_, logo, empresa);
    a.Define("IMAGEM", logo);
    a.Define("DATASISTEMA", DataTrabalhoTexto);
    a.Define("EMPRESA", empresa);
    // The name is looked up just when there is a code; otherwise the field is not defined in the
    // row.
    if (!plat::Trim(c.Texto("LONGELENTESFABRIC")).empty())
        a.Define("FABRICLONGE", DescricaoFabricante(con_, c.Texto("LONGELENTESFABRIC")));
    if (!plat::Trim(c.Texto("PERTOLENTESFABRIC")).empty())
        a.Define("FABRICPERTO", DescricaoFabricante(con_, c.Texto("PERTOLENTESFABRIC")));
    // Null becomes -1 and prints as blank, as does a number outside 0 to 3, which would run past
    // the list of names; 2 prints "INFERIOR".
    const int tipo = c.Valor("TIPOPRISMA").IsNull() ? -1 : c.Valor("TIPOPRISMA").AsInteger();
    a.Define("TIPOPRISMA", tipo >= 0 && tipo <= 3 ? plat::UpperCase(kTiposPrisma[tipo]) : std::string());
    // Stored under the same column names as in the consultation, but as text with two decimals,
    // which is what the drawing expects from this row.
    for (const TMedida& b : kBases) a.Define(b.coluna, DuasCasas(NumeroDaLinha(c, b.coluna)));
    SaidaExameOftalmologico()(DesenhaExameOftalmologico(c, a));
}

void TFCadClie::BtImagemClick() {
    std::string logo, empresa;
    LeFilial(con_, logo, empresa);
    // An existing logo is replaced just on a clear Yes; No is the default.
    if (!logo.empty() &&
        plat::ShowMessage(plat::MsgKind::Confirmation, "Já existe uma imagem salva, deseja altera-la?", "Confirmação",
                          {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) != plat::MsgButton::Yes)
        return;
    const std::string arquivo = EscolheImagemLogo()();
    // An empty path means the choice was cancelled, so this returns before a transaction is
    // opened.
    if (arquivo.empty()) return;
    try {
        // Reading and converting happen inside the transaction and the try, so a failure at any
        // step reaches the same cancellation and message.
        PIniciaTransacao();
        std::string bytes = plat::ReadFileBytes(arquivo);
        // The last three letters of the path decide, whatever their case: "logo.bmp" is stored
        // byte for byte, while "logo.jpeg" ends in "PEG" and is converted.
        if (plat::UpperCase(arquivo.size() >= 3 ? arquivo.substr(arquivo.size() - 3) : arquivo) != "BMP") {
            // Any other picture is read as a JPEG and kept as a bitmap.
            QImage imagem;
            if (!imagem.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                                     "JPEG"))
                throw plat::Exception("imagem JPEG inválida");
            QByteArray bmp;
            QBuffer buffer(&bmp);
            // The bitmap is written to memory through the buffer, so no temporary file is made.
            buffer.open(QIODevice::WriteOnly);
            if (!imagem.save(&buffer, "BMP")) throw plat::Exception("conversão para bitmap");
            bytes.assign(bmp.constData(), static_cast<std::size_t>(bmp.size()));
        }
        plat::db::Query q(con_);
        q.SetSQL("Update Filiais Set LogoFilial = :Imagem  Where Filiais.CodEmpresa = :PCODEMPRESA");
        q.ParamByName("Imagem").AsBlob(bytes);
        q.ParamByName("PCODEMPRESA").AsString(CodEmpresaLogada);
        q.ExecSQL();
        // Success is announced after the commit, so the message doesn't appear for a change that
        // failed to be confirmed.
        PConfirmaTransacao();
        plat::ShowMessage(plat::MsgKind::Information, "Imagem gravada com sucesso.");
    } catch (const std::exception&) {
        // A failure while cancelling, for example when the transaction never started, is swallowed
        // so that the user still gets the message below.
        try {
            PCancelaTransacao();
        } catch (const std::exception&) {
        }
        plat::ShowMessage(plat::MsgKind::Error, "Erro ao gravar a imagem no banco de dados.");
    }
}

void TFCadClie::BtReceitasClick() {
    const std::string codigo = Texto(CodCliente);
    // Checked first so that the prescription screen isn't opened for a customer who has none.
    if (!FPossuiReceitas(codigo)) {
        Aviso("Este cliente não possui receitas.");
        return;
    }
    AbreReceitasCliente()(con_, codigo);
}

// The present groups go in as the starting selection and the result replaces them.
void TFCadClie::btGruProdClick() { gruposProduto_ = TGruposProdutoCliente::Seleciona(gruposProduto_); }
