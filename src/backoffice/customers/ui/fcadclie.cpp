/*
 * Drives the customer registry dialog. The command buttons put a letter in ModoCadastro and call
 * PExecutaOpcao, which opens the fields that mode needs; PMostraDados fills them from the table
 * row, and BtOkClick checks them and stores them in one transaction. The loaded row stays in
 * linhaCarregada_, so a save can put back columns that have no edit on view. FormCreate has to
 * read the parameter rows and detect the document switches before the first show, because
 * FormActivate and the enabling methods decide from them. PVoltaStatus and HabilitaOpcao bring the
 * screen back to idle.
 */
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"
#include "backoffice/customers/consultasoftalmologicas.h"

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <tuple>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "core/usuariobo.h"
#include "parameters/parametrosbo.h"
#include "records/logbo.h"
#include "records/parceirotributario.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/normaliza.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/colunaspesquisa.h"
#include "search-print/search/confpesquisa.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/confpesq.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/historicocli.h"
#include "backoffice/customers/clientebo.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Set by the constructor and cleared by FormClose or by the destructor, in both cases only while
// it still points at the screen going away, so a newer instance keeps its registration.
TFCadClie* FCadClie = nullptr;
// The state of the screen: "I" inclusion, "A" alteration, "E" exclusion, "C" consultation, "P"
// search list, empty when idle. Several methods read it to choose what they enable or store, so it
// has to be set before they are called.
std::string ModoCadastro;
// A two-way channel with the caller. "OS" on entry makes FormShow start an inclusion at once; when
// that customer is stored the text is replaced by its code, and when the inclusion is cancelled or
// the screen is closed while it still reads "OS" it is emptied.
std::string RetornoCadastroCliente;
// When filled, PMostraDados shows this customer in place of the one in the code field. It has to
// be emptied after use, or the next showing would bring the same customer back.
std::string ClienteAMostrar;
// True once a customer is on view, or while the search list is. PEntraModo then works on that
// customer directly instead of opening the key fields, and F7 stops switching keys.
bool ClienteSelecionado = false;
// Which key fields are open for finding a customer. It is emptied by FormCreate and by
// CodClieExit2, and PEntraChave and the F7 cycle fill it in again.
TAguardandoChave AguardandoChave;
// The select of the search list without filter or order: BtLocalizarClick adds the filter and "
// Order By Nome" behind it, so nothing that has to come last in a statement may be put here.
std::string SqlBasePesquisa;

using cadclie::kDataVazia;

namespace {
// A list whose drop-down shows a second column beside the text the box shows (the account's
// analytic code beside its description), 400 pixels wide.
void SegundaColuna(QComboBox* lista, const std::vector<std::vector<std::string>>& linhas) {
    // The rows must be those just added to the list, in the same order, because item i receives
    // the text of row i; that text is the third entry of each row, so every row needs three. A
    // list whose model is not the standard one keeps its single column.
    auto* modelo = qobject_cast<QStandardItemModel*>(lista->model());
    if (!modelo) return;
    modelo->setColumnCount(2);
    for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
        modelo->setItem(i, 1, new QStandardItem(plat::qt::ToQString(linhas[i][2])));
    // The lists are filled again whenever the screen comes back to the front. The table view is
    // installed by the first filling and found here by the later ones, so that a new one is not
    // created each time.
    if (qobject_cast<QTableView*>(lista->view())) return;
    auto* grade = new QTableView(lista);
    grade->horizontalHeader()->hide();
    grade->verticalHeader()->hide();
    grade->setShowGrid(false);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    lista->setView(grade);
    grade->setMinimumWidth(400);
}

// Keeps the first ten characters, which drops a time of day: "dd/mm/yyyy hh:nn:ss" gives
// "dd/mm/yyyy". Null gives an empty text, which clears a date edit.
std::string TextoData(const plat::Variant& v) {
    if (v.IsNull()) return {};
    std::string t = v.AsString();
    return plat::Copy(t, 1, 10);
}

// Three results are possible. An edit whose mask holds no digit gives null, a valid date gives a
// date value, and digits that do not form a date go on as the typed text instead of being turned
// silently into null.
plat::Variant DataDe(const plat::qt::MaskedEdit* e) {
    std::string t = plat::Trim(e->Texto());
    if (plat::OnlyDigits(t).empty()) return {};
    TDateTime d;
    if (plat::TryStrToDate(t, d)) return plat::Variant(d);
    return plat::Variant(t);
}

// For columns where a blank must be stored as null and not as an empty text. The blank test trims,
// but a text that passes it is stored exactly as typed, surrounding spaces included.
plat::Variant TextoOuNulo(const std::string& t) { return plat::Trim(t).empty() ? plat::Variant() : plat::Variant(t); }
std::string SN(bool v) { return v ? "S" : "N"; }

// The lists of the coded fields: the key of each item in its data.
void PosicionaLista(QComboBox* lista, const std::string& codigo) {
    // Works on the item data and not on the description shown. The code is trimmed because the
    // lists are filled with trimmed keys. A code that is not in the list makes findData return -1,
    // which leaves the box blank while the code itself stays in its edit.
    if (plat::Trim(codigo).empty()) {
        lista->setCurrentIndex(-1);
        return;
    }
    lista->setCurrentIndex(lista->findData(ToQString(plat::Trim(codigo))));
}
} // namespace

// Returns a reference to a static function, so assigning to the result replaces how addresses are
// opened for the whole program. The default hands the address to the desktop.
std::function<bool(const std::string&)>& TFCadClie::AbreUrl() {
    static std::function<bool(const std::string&)> f = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(ToQString(url)));
    };
    return f;
}

// Empty unless a replacement was assigned. PesquisaClick tests it and, when it is empty, opens the
// settings dialog itself.
std::function<void()>& TFCadClie::AbreConfPesq() {
    static std::function<void()> f;
    return f;
}

std::string TFCadClie::Texto(const QLineEdit* e) { return FromQString(e->text()); }
void TFCadClie::SetTexto(QLineEdit* e, const std::string& t) { e->setText(ToQString(t)); }

// Panels are found by object name, "BarraStatusPainel" plus the index, and a missing one reads as
// empty. The text doubles as state: HabilitaOpcao compares panel 0 with "Pesquisa" to know that
// the search is on view, so changing that wording means changing both places.
std::string TFCadClie::Painel(int indice) const {
    auto* l = BarraStatus->findChild<QLabel*>(QString("BarraStatusPainel%1").arg(indice));
    return l ? FromQString(l->text()) : std::string();
}

void TFCadClie::SetPainel(int indice, const std::string& texto) {
    auto* l = BarraStatus->findChild<QLabel*>(QString("BarraStatusPainel%1").arg(indice));
    if (!l) return;
    l->setText(ToQString(texto));
    // Only the postcode hint of the first page is bold (set after this).
    if (l->font().bold()) {
        QFont f = l->font();
        f.setBold(false);
        l->setFont(f);
    }
}

// Gives 0 while the key tracker does not exist yet, which is the case until late in the
// constructor.
int TFCadClie::UltimaTecla() const { return teclas_ ? teclas_->Key() : 0; }
void TFCadClie::SetUltimaTecla(int tecla) {
    if (teclas_) teclas_->SetKey(tecla);
}

// A row that could not be read has no columns and Valor gives null for them, so comparisons such
// as == "S" fail and the option counts as off.
std::string TFCadClie::Parametro(const TLinhaTabela& linha, const std::string& coluna) const {
    return plat::Trim(linha.Texto(coluna));
}

std::string TFCadClie::NivelAcesso() const { return NivelAcessoForm("FCadClie"); }

// Asks for visibility relative to this dialog, which also works before the dialog itself is shown.
// A field on a page that is not the current one fails the test, and that is why the callers switch
// the page first.
void TFCadClie::Foca(QWidget* w) {
    if (w && w->isEnabled() && w->isVisibleTo(this)) w->setFocus();
}

// Order matters here. The controls are created before they are connected, the handlers are in
// place before FormCreate changes the controls, and a null connection falls back to the program's
// own. Since dados_ is built from con_, con_ has to stay declared ahead of it in the class.
TFCadClie::TFCadClie(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()), dados_(con_),
      lista_(std::make_unique<plat::RowSet>()) {
    setObjectName("FCadClie");
    FCadClie = this;
    CriaControles();
    LimitaCampos();
    connect(BtInc, &QPushButton::clicked, this, [this] { BtIncClick(); });
    connect(BtAlt, &QPushButton::clicked, this, [this] { BtAltClick(); });
    connect(BtExc, &QPushButton::clicked, this, [this] { BtExcClick(); });
    connect(BtCons, &QPushButton::clicked, this, [this] { BtConsClick(); });
    connect(BtLista, &QPushButton::clicked, this, [this] { BtListaClick(); });
    connect(BtProcura, &QPushButton::clicked, this, [this] { BtProcuraClick(); });
    connect(BtEtiqueta, &QPushButton::clicked, this, [this] { BtEtiquetaClick(); });
    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { close(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { BtVoltarClick(); });
    connect(BtLocalizar, &QPushButton::clicked, this, [this] { BtLocalizarClick(); });
    connect(btnVideoTrei, &QPushButton::clicked, this, [this] { btnVideoTreiClick(); });
    connect(btnInfo, &QPushButton::clicked, this, [this] { btnInfoClick(); });
    connect(btCopiaDados, &QPushButton::clicked, this, [this] { PCopiaDadosCliente(); });
    connect(BtCadDigitais, &QPushButton::clicked, this, [this] { BtCadDigitaisClick(); });
    // Credit record, photos and delivery places
    connect(BtFichaCadastral, &QPushButton::clicked, this, [this] {
        TSatelitesCliente::AbreFichaCadastral({Texto(CodCliente), Texto(Nome), CGCCPF->Value(), Texto(Endereco),
                                               Texto(edtNumero), Texto(Bairro), Texto(Estado), Texto(CodCidade),
                                               Cep->Value(), Fone->Value(), Texto(PrefixCelular), Texto(Celular),
                                               Texto(EMail)},
                                              this);
    });
    connect(BtIncluirFoto, &QPushButton::clicked, this,
            [this] { TSatelitesCliente::AbreFotos(Texto(CodCliente), Texto(Nome), ModoCadastro, this); });
    connect(btnLocaisEntrega, &QPushButton::clicked, this,
            [this] { TSatelitesCliente::AbreLocaisEntrega(plat::Trim(Texto(CodCliente)), this); });
    connect(Desativado, &QCheckBox::toggled, this, [this] { DesativadoClick(); });
    connect(GridCliente, &QTableView::doubleClicked, this, [this] { Voltacons(); });
    connect(cbTipoFiltro, &QComboBox::currentIndexChanged, this, [this] {
        // Typing follows the kind: e-mails in lower case, everything else in upper case.
        std::string t = FromQString(EdtPesquisa->text());
        SetTexto(EdtPesquisa, cbTipoFiltro->currentIndex() == 2 ? plat::LowerCase(t) : plat::UpperCase(t));
    });
    // Replacing the text sends the cursor to the end, so its position is saved and put back;
    // otherwise typing in the middle of a word would jump. setText does not emit textEdited, so
    // the handler does not call itself.
    connect(EdtPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        int pos = EdtPesquisa->cursorPosition();
        EdtPesquisa->setText(cbTipoFiltro->currentIndex() == 2 ? t.toLower() : t.toUpper());
        EdtPesquisa->setCursorPosition(pos);
    });
    // One action serves the context menus of both the grid and the search button, so there is a
    // single handler and a single caption to maintain.
    auto* pesquisa = new QAction("Configurar Pesquisa", GridCliente);
    pesquisa->setObjectName("Pesquisa");
    GridCliente->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridCliente->addAction(pesquisa);
    BtPesq->setContextMenuPolicy(Qt::ActionsContextMenu);
    BtPesq->addAction(pesquisa);
    connect(pesquisa, &QAction::triggered, this, [this] { PesquisaClick(); });
    // The detail list has a meaning for the third regime of the list (index 2) alone. Outside
    // inclusion and alteration the handler leaves it as it is, so showing a customer does not open
    // it for typing.
    connect(cmbRegime, &QComboBox::currentIndexChanged, this, [this] {
        if (EmInclusaoOuAlteracao()) cmbDetalhe->setEnabled(cmbRegime->currentIndex() == 2);
    });
    // Sending the clerk back to the first page fires this handler again from inside itself. The
    // tests further down therefore ask for the current page anew instead of relying on the one
    // that started the call.
    connect(PageCliente, &QTabWidget::currentChanged, this, [this] {
        if (PageCliente->currentWidget() != DadInic) SetPainel(1, "");
        if (PageCliente->currentWidget() == Historico) {
            // The history needs a customer, so its page can be entered in alteration, consultation
            // and search. In inclusion, exclusion and idle the screen returns to the first page.
            if (ModoCadastro != "A" && ModoCadastro != "C" && ModoCadastro != "P") {
                PageCliente->setCurrentWidget(DadInic);
            } else {
                MostraHistorico();
            }
        }
        if (PageCliente->currentWidget() != Complet) GbPrazoForma->hide();
        if (PageCliente->currentWidget() == DadosOftalmologicos && !EmInclusaoOuAlteracao()) PMostraDadosOftalmologicos();
        FocaPaginaVisivel();
    });
    plat::qt::FiltraControlesDaTela(this, this);
    // Installed after the form's own filter, so the key is known before the form handles it.
    teclas_ = new plat::qt::LastKeyTracker(this);
    // Gathers the line edits that exist at this moment. The history panel is created later, by
    // FormCreate, so its edits are not part of campos_.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* e = qobject_cast<QLineEdit*>(w)) campos_.push_back(e);
    LigaVerificacoes();
    // What the clerk changes in an inclusion or alteration: the main window's exit asks before it
    // drops it (this screen's own close asks in either mode, changed or not, as its rules say).
    VigiaEdicao(*this);
    // The customer satellites' handlers.
    PLigaSatelites();
    // Back to the front from another window (a registry it opened, closed or left; one the main menu
    // opened; any other screen): every list is read again, so a row added or deleted there meanwhile
    // is offered or gone when the clerk picks. A message box going away is not a return, and neither
    // is a list of this screen closing up: its popup is a window of its own, and filling the list
    // again while it hands its row over would lose the row. A list that cannot be read again keeps
    // what it had, without a word each time the screen comes back.
    voltaDeRegistro_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* antes, QWidget* agora) {
        // Nothing is read again when the focus leaves the program (no new widget) or lands outside
        // this screen.
        if (!agora || !isAncestorOf(agora)) return;
        // Climbs the parents by hand because isAncestorOf stops at a window border: a list's popup
        // is a window of its own, yet its chain of parents still leads back to this screen.
        auto daTela = [this](QWidget* w) {
            for (; w; w = w->parentWidget())
                if (w == this) return true;
            return false;
        };
        if (antes && (daTela(antes) || qobject_cast<QMessageBox*>(antes->window()))) return;
        // Two calls are needed. An empty registry name rereads the lists of coded fields, while
        // the city lists depend on the state of each address and are handled by the "TCadCid"
        // branch alone. The false keeps failures silent.
        PreencheListas({}, false);
        PreencheListas("TCadCid", false);
    });
    FormCreate();
    VigiaSaidas();
}

TFCadClie::~TFCadClie() {
    // The lists go with the screen, before its widgets hand the focus on.
    disconnect(voltaDeRegistro_);
    DesligaVerificacoes();
    if (FCadClie == this) FCadClie = nullptr;
}

// The page switch brings back the control the page last had the focus in; one hidden since (the
// terms-and-forms panel) would take what is typed next unseen: the page's first field takes it.
void TFCadClie::FocaPaginaVisivel() {
    // Nothing is done when the focus is outside the page or on a control that can be seen. A page
    // with no control on show does not matter either, since the search below then simply finds
    // none.
    QWidget* pagina = PageCliente->currentWidget();
    QWidget* foco = window()->focusWidget();
    if (!pagina || !foco || !pagina->isAncestorOf(foco) || foco->isVisible()) return;
    // The focus chain is circular, so the walk starts at the page and ends when it comes round to
    // it. It accepts the first control of the page that is visible, enabled and reachable by Tab.
    for (QWidget* w = pagina->nextInFocusChain(); w && w != pagina; w = w->nextInFocusChain()) {
        if (pagina->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // No field of the page can take the focus, so the hidden one loses it and keys typed next do
    // not change it unseen.
    foco->clearFocus();
}

namespace {
const char* const kMascaraFax10 = "(99)9999-9999;0;_";
const char* const kMascaraFax11 = "(99)99999-9999;0;_";
}  // namespace

// Picks the mask from the number of digits: 1133334444 has ten and shows as (11)3333-4444, while
// 11933334444 has eleven and takes the mask with five digits before the dash. While the clerk is
// typing, the wider mask is used even for a short number, so that there is room for the eleventh
// digit.
void TFCadClie::MostraFax(const std::string& numero, bool digitando) {
    const std::string digitos = plat::OnlyDigits(numero);
    Fax->SetEditMask(digitos.size() <= 10 && !digitando ? kMascaraFax10 : kMascaraFax11);
    Fax->SetValue(digitos);
}

// The history of the customer shown, on the "Histórico" tab.
void TFCadClie::MostraHistorico() {
    // The mode and the customer's code are handed over first, ahead of the calls that build the
    // pages. The code comes from the edit, so the customer has to be on view already.
    if (!HistoricoCli) return;
    HistoricoCli->ModoCadastro = ModoCadastro;
    HistoricoCli->CodigoCliente = Texto(CodCliente);
    HistoricoCli->PMostraObservacao();
    HistoricoCli->PMontaHistorico();
    HistoricoCli->AtualizaAtrasos();
    HistoricoCli->PreparaAbasCadastro(TProgramasChamadores::OcultaAbasHistorico());
    HistoricoCli->FHistoricoCliChange();
}

// ---------------------------------------------------------------- creation, activation, show

void TFCadClie::FormCreate() {
    // Electronic documents count as in use when PARANFE or, failing that, PARANFSE has at least
    // one row with TIPOAMBIENTE filled, whatever its branch. A missing table or column or a failed
    // read counts as not in use and does not stop the screen from opening.
    docEletronico_ = false;
    for (const char* tabela : {"PARANFE", "PARANFSE"}) {
        if (docEletronico_) break;
        try {
            if (!ExisteColuna(con_, tabela, "TIPOAMBIENTE")) continue;
            plat::db::Query q(con_);
            q.SetSQL(std::string("SELECT TIPOAMBIENTE FROM ") + tabela);
            q.Open();
            for (; !q.Eof() && !docEletronico_; q.Next())
                docEletronico_ = !plat::Trim(q.FieldByName("TIPOAMBIENTE").AsString()).empty();
        } catch (const std::exception&) {
        }
    }
    nfce_ = UtilizaNFCe(con_);
    HistoricoCli = CriaHistoricoCli()(Historico);
    Historico->layout()->addWidget(HistoricoCli);
    AguardandoChave = {};
    ModoCadastro.clear();
    Usuario->clear();
    // Emptied on creation, so a caller that wants a customer for a service order has to write "OS"
    // after constructing the screen and before showing it; FormShow is what reads it.
    RetornoCadastroCliente.clear();
    SqlBasePesquisa = "SELECT * FROM Cliente";
    // Copies the first row of a parameter table into memory. An empty table or a failed read gives
    // a row without columns, and the options read from it then count as off. The copies are taken
    // once per screen, so a parameter changed meanwhile is seen when the screen is created again.
    auto leLinha = [this](const char* tabela) {
        TLinhaTabela linha;
        try {
            plat::db::Query q(con_);
            q.SetSQL(std::string("Select * From ") + tabela);
            q.Open();
            if (!q.Eof())
                for (int i = 0; i < q.FieldCount(); ++i) linha.Define(q.Fields(i).Name(), q.Fields(i).AsVariant());
        } catch (const std::exception&) {
        }
        return linha;
    };
    paracad_ = leLinha("ParaCad");
    paratlm_ = leLinha("ParaTlm");
    parafat_ = leLinha("ParaFat");
    PreencheListas();
    const bool oftalmo = Parametro(paracad_, "DADOSOFTALMOLOGICOSCLI") == "S";
    // GRAVARRECEITAS chooses between two ways of keeping prescriptions: "P" shows the button and
    // "C" shows the page. Neither appears unless DADOSOFTALMOLOGICOSCLI is "S".
    BtReceitas->setVisible(oftalmo && Parametro(paracad_, "GRAVARRECEITAS") == "P");
    // isVisibleTo is needed because the dialog is not on screen yet: isVisible would still answer
    // false and the copy button would stay hidden.
    btCopiaDados->setVisible(BtReceitas->isVisibleTo(this));
    PageCliente->setTabVisible(PageCliente->indexOf(DadosOftalmologicos),
                               oftalmo && Parametro(paracad_, "GRAVARRECEITAS") == "C");
    GridConsultas->setHorizontalHeaderLabels({"Dt. Consulta", ToQString("Médico"), "Paciente"});
    PReiniciaDadosOftalmologicos();
    const bool carencia = paratlm_.Valor("CARENCIADEBITOPDV").AsInteger() != 0;
    CarenciaDebitoPDV->setVisible(carencia);
    LbCarenciaDebitoPDV->setVisible(carencia);
    BtImagem->setEnabled(EhUsuarioTopo(NomeUsuarioLogado));
    lbFornecedor->show();
    CodFornec->show();
    MostraFornecedor->show();
    dados_.GaranteClienteAvulso();
    const bool despesas = Parametro(paratlm_, "DESPACESSORIACLIENTE") == "S";
    DespesasAcessorias->setVisible(despesas);
    LbDespAcessoria->setVisible(despesas);
    PageCliente->setCurrentWidget(DadInic);
    PProvaExportacaoRemota();
    // The card columns exist in some databases and not in others. The flag hides the page and also
    // keeps PGravaDados from naming those columns, which would make the save fail where they are
    // missing.
    temCartoes_ = ExisteColuna(con_, "CLIENTE", "CARTAO1");
    PageCliente->setTabVisible(PageCliente->indexOf(Cartoes), temCartoes_);
    gbCartao1->setVisible(temCartoes_);
    gbCartao2->setVisible(temCartoes_);
    if (HistoricoCli && !HistoricoCli->Inicializado()) HistoricoCli->PInicializa();
    redf_ = UtilizaREDF(con_);
    GroupBoxNFe->setTitle(ToQString(redf_ ? "Endereço Nota Fiscal Eletrônica/REDF" : "Endereço Nota Fiscal Eletrônica"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblPais, CodPais, MostraPais}) w->setVisible(docEletronico_);
    PageCliente->setTabVisible(PageCliente->indexOf(TabProdRural), Parametro(parafat_, "VENDEAGROTOXICOS") == "S");
    // Kept in a member because HabilitaOpcao decides the list button again each time the screen
    // goes idle, for access levels 2 to 4.
    permiteListar_ = TUsuarioBO::get().permiteListarClientes(NomeUsuarioLogado);
    BtLista->setEnabled(permiteListar_);
    grpTPOPadraoPrevenda->setTitle(ToQString(
        std::string("Tipo de operação padrão para cálculo de impostos na pré-venda/orçamento") +
        (TProgramasChamadores::Faturamento() ? " e emissão de nota em lote" : "")));
    grpTPOPadraoPrevenda->setVisible(PrevendaCalculaImpostos() || TProgramasChamadores::Faturamento());
    // Runs after temCartoes_, docEletronico_ and the rural producer page have been settled,
    // because it consults all three to know which controls to switch off.
    PCamposNaoEnabled();
    cepCob_.clear();
    cepEnt_.clear();
    cepNfe_.clear();
    btContratoAbast->setVisible(TProgramasChamadores::PostoCombustivel());
    PCarregaCaracteristicasTributarias();
    PMarcaCamposObrigatorios();
    for (QWidget* w : std::initializer_list<QWidget*>{LbPesquisa, cbTipoFiltro, EdtPesquisa, BtLocalizar, GridCliente,
                                                      BtVoltar, GbPrazoForma})
        w->hide();
}

// The coded lookups' lists, each with the rows its check accepts (active sellers, terms and sale
// types only) and the registry that adds to it. A term stored without the deactivation flag (the
// cash term, the synchronised ones) is active, as its check takes it.
void TFCadClie::PreencheListas(const std::string& registro, bool avisa) {
    // One query can feed several lists, each paired with the edit that holds its code: the sellers
    // fill both the first and the second seller. The key and text columns named here are also what
    // the save and the checks work with, as trimmed texts.
    struct TLista {
        std::vector<std::pair<QComboBox*, QLineEdit*>> listas;  // lists of the one data set, and their codes
        const char* sql;
        const char* chave;
        const char* texto;
        const char* nome;       // what the list holds, for the failure message
        const char* registro;   // the registry that adds rows to it
        const char* segundo = nullptr;  // a second column shown in the drop-down
    };
    // An empty registry name marks a list that no registry call refreshes on its own; it is read
    // again with the full refresh.
    const TLista listas[] = {
        {{{MostraStatus, CodClasCli}}, "select * from ClasCli", "CODCLASCLI", "DESCRICAO", "status", "TFCdClCli"},
        {{{MostraSegmento, CodSegmento}}, "select * from CadSegm order by Descricao", "CODSEGMENTO", "DESCRICAO",
         "segmentos", "TCdSegm"},
        {{{MostraTransportadora, CodTranspt}}, "Select Transpt.CodTranspt, Transpt.Nome From Transpt", "CODTRANSPT",
         "NOME", "transportadoras", "TFCadTrans"},
        {{{MostraVendedor, CodVendend1}, {MostraVendedorDiveva, CodVendend2Diveva}},
         "Select Vendend.CodVendedor, Vendend.Nome From Vendend Where vendend.ativo = 'S' Order by Nome ", "CODVENDEDOR",
         "NOME", "vendedores", "TFCdVende"},
        {{{MostraPrazo, CodPrazo}},
         "Select CondPag.CodPrazo, CondPag.Descricao, CondPag.Desativado From CondPag Where "
         "Coalesce(Condpag.Desativado, 'N') <> 'S' Order By Descricao",
         "CODPRAZO", "DESCRICAO", "prazos de pagamento", "TCadCdPra"},
        {{{MostraContaContabil, CtCtBred}}, "select * from ContaCt", "CONTAREDU", "DESCRICAO", "contas contábeis", "",
         "CONTAANAL"},
        {{{MostraRota, CodRota}}, "Select * From Rotas\nOrder By NomeRota", "CODROTA", "NOMEROTA", "rotas", ""},
        {{{MostraOpCel, CodOpCel}}, "select *\nfrom OperadorasCel\norder by Nome", "CODOPCEL", "NOME",
         "operadoras de celular", "TFCdOpCel"},
        {{{MostraTVenda, CodTVenda}}, "select * from TipoVenda Where Ativo = 1 order by Descricao", "CODTVENDA",
         "DESCRICAO", "tipos de venda", ""},
        {{{MostraPais, CodPais}}, "Select * From Paises\nOrder By CodPais", "CODPAIS", "NOMEPAIS", "países",
         "TFCadPaises"},
    };
    // The city lists hang on the state of their address, so they are rebuilt one by one and not
    // from the table above. This branch ends the method, which is why a full refresh has to ask
    // for it separately.
    if (registro == "TCadCid") {
        // The city lists of each address, for the state each shows.
        for (auto [lista, estado, codigo] : std::initializer_list<std::tuple<QComboBox*, QLineEdit*, QLineEdit*>>{
                 {MostraCidade, Estado, CodCidade}, {MostraCidadeCob, EstadoCob, CodCidadeCob},
                 {MostraCidadeEnt, EstadoEnt, CodCidadeEnt}, {cmbMostraCidadeNfe, edtEstadoNfe, edtCodCidadeNfe},
                 {MostraCidadePR, EstadoPR, CodCidadePR}, {MostraCidadeProp, EstadoProp, CodCidadeProp}}) {
            // A list without items has had no state chosen so far, so there is nothing to bring up
            // to date.
            if (lista->count() == 0) continue;
            PreencheCidades(lista, Texto(estado));
            PosicionaLista(lista, Texto(codigo));
        }
        return;
    }
    std::string falhas;
    for (const TLista& l : listas) {
        // With no registry named, each list passes; otherwise the lists that this registry feeds
        // are read and the others keep their rows and selection.
        if (!registro.empty() && registro != l.registro) continue;
        std::vector<std::vector<std::string>> linhas;  // key, text, second column
        try {
            plat::db::Query q(con_);
            q.SetSQL(l.sql);
            q.Open();
            // The columns are looked up before the rows: a table without them fails even when empty.
            plat::db::Field& chave = q.FieldByName(l.chave);
            plat::db::Field& texto = q.FieldByName(l.texto);
            plat::db::Field* segundo = l.segundo ? &q.FieldByName(l.segundo) : nullptr;
            for (; !q.Eof(); q.Next())
                linhas.push_back({plat::Trim(chave.AsString()), plat::Trim(texto.AsString()),
                                  segundo ? plat::Trim(segundo->AsString()) : std::string()});
        } catch (const std::exception& e) {
            if (!avisa) continue;  // read again in silence: the list keeps the rows it had
            linhas.clear();
            // Failures are gathered and told in one box after the loop. With several tables
            // missing the clerk gets a single warning, and the lists that could be read are still
            // filled.
            falhas += std::string(falhas.empty() ? "" : "\r\r") + "Não foi possível ler a lista de " + l.nome +
                      " do banco de dados: os códigos digitados ficam sem descrição.\rDetalhe: " + e.what();
        }
        for (const auto& [lista, codigo] : l.listas) {
            // Clearing the list loses its selection, so after the rows are added the choice is
            // found again from the code in the edit, which was not touched.
            lista->clear();
            for (const auto& linha : linhas) lista->addItem(ToQString(linha[1]), ToQString(linha[0]));
            if (l.segundo) SegundaColuna(lista, linhas);
            // The list shows the description of the code on view.
            PosicionaLista(lista, FromQString(codigo->text()));
        }
    }
    if (!falhas.empty())
        plat::ShowMessage(plat::MsgKind::Warning,
                          falhas + "\rO banco de dados pode estar desatualizado: atualize-o ou chame o suporte.",
                          "Alerta");
}

// Leaves the list filled but with nothing selected; the caller then positions it with the city's
// code. A blank state gives an empty list, and a failed read keeps the rows read up to that point,
// with no message.
void TFCadClie::PreencheCidades(QComboBox* lista, const std::string& estado) {
    lista->clear();
    if (plat::Trim(estado).empty()) return;
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT CODCIDADE, CIDADE FROM CIDADES WHERE ESTADO = :ESTADO ORDER BY CIDADE");
        q.ParamByName("ESTADO").AsString(plat::Trim(estado));
        q.Open();
        for (; !q.Eof(); q.Next())
            lista->addItem(ToQString(plat::Trim(q.FieldByName("CIDADE").AsString())),
                           ToQString(plat::Trim(q.FieldByName("CODCIDADE").AsString())));
    } catch (const std::exception&) {
    }
    lista->setCurrentIndex(-1);
}

// An empty table leaves the list as it was. A database error is thrown again with its text wrapped
// for display, and since FormCreate does not catch it, it reaches whoever is creating the screen.
void TFCadClie::PCarregaCaracteristicasTributarias() {
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT COD_TRIBUTARIO, DESCRICAO FROM CADASTROTRIBUTARIO");
        q.Open();
        if (q.Eof()) return;
        cmbCaracTrib->clear();
        // The code is stored as a whole number and PMostraDados searches with a whole number as
        // well. The two must keep the same type for the item to be found.
        for (; !q.Eof(); q.Next())
            cmbCaracTrib->addItem(ToQString(q.FieldByName("DESCRICAO").AsString()), q.FieldByName("COD_TRIBUTARIO").AsInteger());
        cmbCaracTrib->setCurrentIndex(-1);
    } catch (const plat::db::EDatabaseError& e) {
        throw plat::Exception(std::string("\r") + e.what() + "\rEDatabaseError");
    }
}

// Bold captions tell the clerk which fields are compulsory. One group is fixed, one follows the
// configured rules of the CLIENTE table, and the NF-e address captions follow the
// electronic-document switches. It changes the captions alone; the refusals come from the checks
// run by FValidaDados.
void TFCadClie::PMarcaCamposObrigatorios() {
    auto negrito = [](QWidget* w, bool sim) {
        QFont f = w->font();
        f.setBold(sim);
        w->setFont(f);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{lblCodigo, lblTipoPessoa, lblCpfCnpj, lblDtCadastro, lblNome,
                                                      lblCep, lblNumero, lblBairro, lblEstado, lblCidade})
        negrito(w, true);
    // A rule that cannot be read counts as not compulsory, so a gap in the configuration costs a
    // bold caption and not the opening of the screen.
    auto obrigatorio = [this](const char* campo) {
        try {
            return TParametrosBO::get().getCamposobrigatorios("CLIENTE", campo).Obrigatorio == 1;
        } catch (const std::exception&) {
            return false;
        }
    };
    const std::pair<const char*, QWidget*> regras[] = {
        {"LIMITECREDITO", lbLimiteCredito}, {"RENOVARCADASTRO", lblRenovarCadastro}, {"TELEFONE", lblTelefone},
        {"EMAIL", lblEmail}, {"NOMEFANTASIA", lblNomeFantasia}, {"STATUS", lblStatus}, {"ROTA", lblRota},
        {"SEGMENTO", lblSegmento}, {"VENDEDOR", lblVendedor}, {"TPOPADRAOPREVENDA", grpTPOPadraoPrevenda}};
    for (const auto& [campo, w] : regras) negrito(w, obrigatorio(campo));
    // A legal person ("J") has no birth date to demand, so for it the caption stays normal even
    // when the rule is on.
    negrito(lblDataNascimento, Texto(CodTipoPes) != "J" && obrigatorio("DATANASCIMENTO"));
    const bool nfe = docEletronico_ || redf_ || nfce_;
    for (QWidget* w : std::initializer_list<QWidget*>{lblTipoCliente, lblEnderecoNfe, lblNumeroNfe, lblBairroNfe,
                                                      lblEstadoNfe, lblCidadeNfe, lblCepNfe})
        negrito(w, nfe);
    negrito(lblEnderecoPrincipal, !nfe);
}

void TFCadClie::FormActivate() {
    // These switches are taken over before HabilitaOpcao runs below: through PCamposLimpa it uses
    // them to set the initial state of the blocked box and of the single-address box.
    bloqCliAoCadastrar_ = Parametro(paracad_, "BLOQCLIAOCADASTRAR") == "S";
    enderecoUnico_ = paracad_.Valor("CLIENTEUTILIZAENDERECOUNICO").AsInteger() == 1;
    bool algumLivre = false;
    // The columns are numbered from 1 and the controls from 0, so i = 0 reads CAMPOLIVRECLIE1. A
    // field without a configured caption is hidden, and the whole page disappears when none of the
    // ten has one.
    for (int i = 0; i < 10; ++i) {
        std::string legenda = Parametro(paracad_, "CAMPOLIVRECLIE" + std::to_string(i + 1));
        CampoLivre[i]->setText(ToQString(legenda));
        CampoLivre[i]->setVisible(!legenda.empty());
        EdCampoLivre[i]->setVisible(!legenda.empty());
        algumLivre = algumLivre || !legenda.empty();
    }
    PageCliente->setTabVisible(PageCliente->indexOf(CampPes), algumLivre);
    BtFichaCadastral->setVisible(Parametro(paratlm_, "EXIBEFICHACADASTRALCLIENTE") == "S");
    // Going idle clears the fields, so it is done here solely when no mode is running. A screen
    // activated again in the middle of an inclusion keeps what was typed.
    if (ModoCadastro.empty()) HabilitaOpcao();
    const std::string nivel = NivelAcesso();
    alteraTipoVenda_ = TParametrosBO::get().campoHabilitadoUsuario(1, NomeUsuarioLogado) && (nivel == "2" || nivel == "3");
    if (primeiraAtivacao_) {
        roda_ = std::make_unique<plat::qt::WheelFilter>(plat::qt::WheelFilter::Mode::ToKeys);
        primeiraAtivacao_ = false;
    }
    grpConfigTrib->setVisible(TParceiroTributarioBO::getInstancia(&con_).possuiParceiroTributario());
}

void TFCadClie::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when the window is restored.
    // Only a show asked for by the program starts a new session of the screen, which must be
    // allowed to question its closing again.
    if (!event->spontaneous()) fechar_ = false;
    FormActivate();
    FormShow();
}

// Puts the screen on its first page with the search controls hidden. It runs after FormActivate,
// so the switches are in place when a call made for a service order starts its inclusion on the
// last line.
void TFCadClie::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    PageCliente->setCurrentWidget(DadInic);
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipoFiltro, EdtPesquisa, BtLocalizar, GridCliente, GbPrazoForma})
        w->hide();
    vindoDaLista_ = false;
    ClienteAMostrar.clear();
    if (RetornoCadastroCliente == "OS") BtIncClick();
}

// ---------------------------------------------------------------- enabling, clearing, visibility

void TFCadClie::PCamposEnabled() {
    auto liga = [](std::initializer_list<QWidget*> ws, bool v) {
        for (QWidget* w : ws) w->setEnabled(v);
    };
    // Expects ModoCadastro and the customer's fields to be in place: the document's lock, the
    // regime detail and the rural producer groups are decided from them. Callers in a selected
    // alteration switch the code field off again afterwards, because a stored customer does not
    // change its code.
    CodCliente->setEnabled(true);
    CliBloqueado->setEnabled(!bloqCliAoCadastrar_);
    if (FUsuarioGerenteCliente()) Desativado->setEnabled(true);
    liga({BtIncluirFoto, Dt_Cadastro, Dt_ValCad, Nome, PrazoProtesto, NomeFantasia, Endereco, edtNumero, edtComplemento,
          edtNumeroCob, edtComplementoCob, edtNumeroEnt, edtComplementoEnt, Bairro},
         true);
    GridContatos->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The credit limit opens for users whose CADUSUA row has AUTORIZALIMCLI equal to "S". No row,
    // no such column or a failed read leaves it locked.
    bool limite = false;
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT * FROM CADUSUA WHERE USUARIO = :USUARIO");
        q.ParamByName("USUARIO").AsString(NomeUsuarioLogado);
        q.Open();
        plat::db::Field* f = q.FindField("AUTORIZALIMCLI");
        limite = !q.Eof() && f && plat::Trim(f->AsString()) == "S";
    } catch (const std::exception&) {
    }
    lbLimiteCredito->setEnabled(limite);
    LimiteCredito->setEnabled(limite);
    liga({Estado, CodCidade, MostraCidade, BtIncluiCidade, Cep, Fone, Fax, CodOpCel, MostraOpCel, PrefixCelular, Celular,
          Contato, CodTipoPes, MostraTipoPes, InscEst},
         true);
    CGCCPF->setEnabled(true);
    // In alteration a document already filled in may be locked by the business rule. It is made
    // read-only and not disabled, and a customer stored without a document can still be given one.
    CGCCPF->setReadOnly(ModoCadastro == "A" && !plat::Trim(CGCCPF->Value()).empty() &&
                        TClienteBO::get().bloqueiaAlteracaoCPFCNPJ(Texto(CodCliente)));
    liga({InscMun, DocEstrangeiro, chkEnderecoUnico, btnRecuperaCPFCNPJ}, true);
    if (docEletronico_) liga({CodPais, MostraPais}, true);
    liga({CodClasCli, MostraStatus, CodSegmento, MostraSegmento, CodRota, MostraRota, lblRota}, true);
    lbCodTVenda->setEnabled(ModoCadastro == "A" ? alteraTipoVenda_ : true);
    liga({CodTVenda, MostraTVenda}, true);
    liga({CodTranspt, MostraTransportadora, CodVendend1, CodVendend2Diveva, MostraVendedorDiveva, edtSUFRAMA,
          MostraVendedor, CodPrazo, MostraPrazo, Dt_Nascimento, RetemPisConfis, CarenciaDebitoPDV, RetemIss,
          edtAliqIRRFServc, edtAliqIRRFProd, ContribuinteICMS, cmbCaracTrib, cmbRegime},
         true);
    cmbDetalhe->setEnabled(cmbRegime->currentIndex() == 2);
    if (UsaContaPorFilial) {
        liga({CtCtBred, MostraContaContabil, LbCtCtBred, btListarContas}, true);
        btListarContas->show();
    }
    liga({EMail, HomePage}, true);
    Observacao->setReadOnly(false);
    Observacao->setEnabled(true);
    liga({TipoCliente, MostraTipoCliente}, true);
    if (Visivel(CodFornec)) liga({CodFornec, MostraFornecedor, lbFornecedor}, true);
    liga({DespesasAcessorias, LbDespAcessoria}, Parametro(paratlm_, "DESPACESSORIACLIENTE") == "S");
    liga({ProtestarCliente, OptanteSimples}, true);
    const bool nfe = docEletronico_ || redf_ || nfce_;
    liga({EnderecoNfe, NumeroNfe, ComplementoNfe, edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe, cmbMostraCidadeNfe,
          edtCepNfe},
         nfe);
    liga({EnderecoCob, BairroCob, EstadoCob, CodCidadeCob, MostraCidadeCob, CepCob, EnderecoEnt, BairroEnt, EstadoEnt,
          CodCidadeEnt, MostraCidadeEnt, CepEnt},
         true);
    if (FTFuncoesNivelLocEntrega()) btnLocaisEntrega->setEnabled(true);
    for (int i = 0; i < 10; ++i) EdCampoLivre[i]->setEnabled(true);
    liga({grpTPOPadraoPrevenda, edtTPOPadraoPrevenda, cmbTPOPadraoPrevenda}, true);
    if (temCartoes_)
        liga({CartaoCredito1, Bandeira1, VencCartao1, LimiteCartao1, CartaoCredito2, Bandeira2, VencCartao2, LimiteCartao2},
             true);
    // For a legal person the reseller box is opened and decides the property group. For the others
    // the box is left alone, and a ticked box closes both the producer's address and the property.
    // With "F" and the box clear, for example, both groups open.
    if (PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) {
        const bool juridica = Texto(CodTipoPes) == "J";
        if (!juridica) {
            gbEndProdutor->setEnabled(!ckRevendedor->isChecked());
        } else {
            ckRevendedor->setEnabled(true);
        }
        gbDadosPropriedade->setEnabled(!ckRevendedor->isChecked());
    }
}

// Switches the data fields off for idle, key search and consultation. Some of its choices depend
// on ModoCadastro, so the mode has to be changed before the call: PVoltaStatus empties it first
// for that reason.
void TFCadClie::PCamposNaoEnabled() {
    auto desliga = [](std::initializer_list<QWidget*> ws) {
        for (QWidget* w : ws) w->setEnabled(false);
    };
    desliga({CodCliente, CliBloqueado, Desativado, BtIncluirFoto, Dt_Cadastro, Dt_ValCad, Nome, PrazoProtesto,
             NomeFantasia, Endereco, edtNumero, edtComplemento, edtNumeroCob, edtComplementoCob, edtNumeroEnt,
             edtComplementoEnt, Bairro, LimiteCredito, Estado, CodCidade, MostraCidade, BtIncluiCidade, Cep, Fone, Fax,
             CodOpCel, MostraOpCel, PrefixCelular, Celular, Contato, CodTipoPes, MostraTipoPes, InscEst, CGCCPF, InscMun,
             DocEstrangeiro, chkEnderecoUnico, btnRecuperaCPFCNPJ, btCopiaDados, CodClasCli, MostraStatus, CodSegmento,
             MostraSegmento, CodRota, MostraRota, lblRota, lbCodTVenda, CodTVenda, MostraTVenda, CodTranspt,
             MostraTransportadora, CodVendend1, CodVendend2Diveva, MostraVendedorDiveva, edtSUFRAMA, MostraVendedor,
             CodPrazo, MostraPrazo, Dt_Nascimento, RetemPisConfis, CarenciaDebitoPDV, RetemIss, edtAliqIRRFServc,
             edtAliqIRRFProd, ContribuinteICMS, cmbCaracTrib, cmbRegime, cmbDetalhe, EMail, HomePage, TipoCliente,
             MostraTipoCliente, DespesasAcessorias, ProtestarCliente, OptanteSimples, EnderecoNfe, NumeroNfe,
             ComplementoNfe, edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe, cmbMostraCidadeNfe, edtCepNfe, EnderecoCob,
             BairroCob, EstadoCob, CodCidadeCob, MostraCidadeCob, CepCob, EnderecoEnt, BairroEnt, EstadoEnt,
             CodCidadeEnt, MostraCidadeEnt, CepEnt, grpTPOPadraoPrevenda, edtTPOPadraoPrevenda, cmbTPOPadraoPrevenda,
             BtCadDigitais});
    // Takes back the lock that an alteration may have left on the document. Without this, the next
    // search by CPF or CNPJ would enable the field and still refuse typing.
    CGCCPF->setReadOnly(false);
    GridContatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (docEletronico_) desliga({CodPais, MostraPais});
    if (UsaContaPorFilial) {
        desliga({CtCtBred, MostraContaContabil, LbCtCtBred, btListarContas});
        btListarContas->hide();
    }
    // Outside inclusion and alteration the notes stay enabled but read-only, so a long text can
    // still be scrolled and copied while a customer is being consulted.
    if (EmInclusaoOuAlteracao()) {
        Observacao->setEnabled(false);
    } else {
        Observacao->setReadOnly(true);
        Observacao->setEnabled(true);
    }
    if (Visivel(CodFornec)) desliga({CodFornec, MostraFornecedor});
    // In alteration and consultation a user with access to the delivery places keeps the button as
    // it stands, since it opens a screen of its own and not a field of this one.
    if ((ModoCadastro != "A" && ModoCadastro != "C") || !FTFuncoesNivelLocEntrega()) btnLocaisEntrega->setEnabled(false);
    for (int i = 0; i < 10; ++i) EdCampoLivre[i]->setEnabled(false);
    if (temCartoes_)
        desliga({CartaoCredito1, Bandeira1, VencCartao1, LimiteCartao1, CartaoCredito2, Bandeira2, VencCartao2,
                 LimiteCartao2});
    if (PageCliente->isTabVisible(PageCliente->indexOf(TabProdRural))) desliga({gbEndProdutor, ckRevendedor, gbDadosPropriedade});
}

void TFCadClie::PCamposLimpa() {
    // What the field checks decided for the customer being typed goes with its fields.
    vinculosPendentes_.clear();
    clientesADesativar_.clear();
    amarraFornecedor_ = false;
    fornecedorJaVinculado_ = false;
    digitosCpfCnpj_.clear();
    CodCliente->clear();
    // Depends on the mode, so ModoCadastro must be set before clearing: a new customer starts
    // blocked when BLOQCLIAOCADASTRAR is on, and the box is clear in the other modes.
    CliBloqueado->setChecked(ModoCadastro == "I" && bloqCliAoCadastrar_);
    Desativado->setChecked(false);
    for (plat::qt::MaskedEdit* m : {Dt_Cadastro, Dt_ValCad, Dt_Nascimento, Cep, Fone, Fax, CGCCPF}) m->Clear();
    for (QLineEdit* e : {Nome, NomeFantasia, Endereco, edtNumero, edtComplemento, edtNumeroCob, edtComplementoCob,
                         edtNumeroEnt, edtComplementoEnt, Bairro, Estado, CodCidade, CodOpCel, PrefixCelular, Celular,
                         Contato, CodTipoPes, InscEst, DocEstrangeiro, InscMun, CodClasCli, CodSegmento, CodTranspt,
                         CodVendend1, CodVendend2Diveva, edtSUFRAMA, CodPrazo, CtCtBred, EMail, CodFornec,
                         MostraFornecedor, HomePage, CodRota, CodTVenda, TipoCliente, EnderecoNfe, NumeroNfe,
                         ComplementoNfe, edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe, edtCepNfe, EnderecoCob, BairroCob,
                         EstadoCob, CodCidadeCob, CepCob, EnderecoEnt, BairroEnt, EstadoEnt, CodCidadeEnt, CepEnt,
                         EnderecoPR, BairroPR, CodCidadePR, EstadoPR, CEPPR, NomeProp, EstadoProp, CodCidadeProp,
                         edtTPOPadraoPrevenda})
        e->clear();
    LimiteCredito->SetValue(0);
    // A new customer never starts with the protest term of the one shown before.
    PrazoProtesto->clear();
    for (QComboBox* c : {MostraCidade, MostraOpCel, MostraTipoPes, MostraStatus, MostraSegmento, MostraTransportadora,
                         MostraVendedorDiveva, MostraVendedor, MostraPrazo, MostraContaContabil, MostraRota,
                         MostraTVenda, MostraTipoCliente, cmbRegime, cmbDetalhe, cmbMostraCidadeNfe, MostraCidadeCob,
                         MostraCidadeEnt, MostraCidadePR, MostraCidadeProp, cmbTPOPadraoPrevenda, cmbCaracTrib})
        c->setCurrentIndex(-1);
    Usuario->clear();
    Ativo->setText("(Desativado)");
    cepCob_.clear();
    cepEnt_.clear();
    cepNfe_.clear();
    cepCopiado_.clear();
    copiados_.clear();
    if (docEletronico_) {
        CodPais->clear();
        MostraPais->setCurrentIndex(-1);
    }
    RetemPisConfis->setChecked(false);
    CarenciaDebitoPDV->clear();
    RetemIss->setChecked(false);
    edtAliqIRRFServc->clear();
    edtAliqIRRFProd->clear();
    ContribuinteICMS->setChecked(false);
    Observacao->clear();
    DespesasAcessorias->clear();
    ProtestarCliente->setChecked(false);
    OptanteSimples->setChecked(false);
    prazosLiberados_.clear();
    formasLiberadas_.clear();
    for (int i = 0; i < 10; ++i) EdCampoLivre[i]->clear();
    // The accounts per branch go with the customer they were read for: left on the list, the next
    // customer's save would store them as its own (and, marked as stored, unchecked).
    if (auto* contas = gbContas->findChild<QTableWidget*>("GridContas")) {
        contas->clearContents();
        contas->setRowCount(0);
    }
    GridContatos->clearContents();
    const bool nfe = docEletronico_ || redf_ || nfce_;
    // The number of contact columns varies: five fixed ones plus three sending options make eight,
    // electronic documents add one and service orders another, up to ten. The extra ones are
    // inserted in the middle or at the end, so a column's position has to be worked out from the
    // same switches.
    QStringList titulos = {"Nome Contato", "Telefone", "e-mail", "Departamento", "Fax"};
    if (docEletronico_) titulos << "Enviar Nfe";
    titulos << ToQString("Enviar Orçamento") << ToQString("Enviar PDV/Pré-Venda") << "Enviar Boleto";
    if (SessaoUtilizaOS) titulos << "Enviar O.S.";
    GridContatos->setColumnCount(titulos.size());
    GridContatos->setRowCount(1);
    GridContatos->setHorizontalHeaderLabels(titulos);
    // Each column at least as wide as its title.
    for (int c = 0; c < GridContatos->columnCount(); ++c)
        GridContatos->setColumnWidth(c, std::max(GridContatos->columnWidth(c),
                                                 GridContatos->fontMetrics().horizontalAdvance(titulos[c]) + 12));
    for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxNFe, lblEnderecoNfe, lblNumeroNfe, lblComplementoNfe,
                                                      lblBairroNfe, lblEstadoNfe, lblCidadeNfe, lblCepNfe})
        w->setEnabled(nfe);
    if (temCartoes_) {
        for (QLineEdit* e : {CartaoCredito1, Bandeira1, VencCartao1, CartaoCredito2, Bandeira2, VencCartao2}) e->clear();
        LimiteCartao1->SetValue(0);
        LimiteCartao2->SetValue(0);
    }
    gruposProduto_.clear();
    BtFichaCadastral->setEnabled(false);
    ckRevendedor->setChecked(false);
    btContratoAbast->setEnabled(false);
    chkEnderecoUnico->setChecked(enderecoUnico_);
    // The stored row goes with the fields. In an inclusion PGravaDados then finds null for the
    // columns it normally puts back, instead of values belonging to the customer shown before.
    linhaCarregada_ = TLinhaTabela();
}

void TFCadClie::PCamposVisiveis() {
    // The fields were hidden with their page control; the switches decide again which of them show.
    PageCliente->show();
    for (int i = 0; i < 10; ++i)
        if (!CampoLivre[i]->text().isEmpty()) EdCampoLivre[i]->setVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPais, CodPais, MostraPais}) w->setVisible(docEletronico_);
    // The account's caption goes with its field.
    for (QWidget* w : std::initializer_list<QWidget*>{LbCtCtBred, CtCtBred, MostraContaContabil})
        w->setVisible(UsaContaPorFilial);
    const bool despesas = Parametro(paratlm_, "DESPACESSORIACLIENTE") == "S";
    DespesasAcessorias->setVisible(despesas);
    LbDespAcessoria->setVisible(despesas);
    lbFornecedor->show();
    CodFornec->show();
    MostraFornecedor->show();
}

void TFCadClie::PCamposNaoVisiveis() { PageCliente->hide(); }

void TFCadClie::POpVisiveis() {
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar, BtProcura, BtEtiqueta,
                           BtAnterior, BtProximo})
        b->show();
    BtFichaCadastral->setVisible(Parametro(paratlm_, "EXIBEFICHACADASTRALCLIENTE") == "S");
}

void TFCadClie::POpNaoVisiveis() {
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar, BtProcura, BtEtiqueta,
                           BtAnterior, BtProximo, BtFichaCadastral})
        b->hide();
}

bool TFCadClie::PrevendaCalculaImpostos() {
    // Pre-sales compute taxes at a branch without PAF-ECF that issues DAVs and has that switch on.
    try {
        const std::string filial = TSessao::get().getFilialLogada().Codempresa;
        auto& parametros = TParametrosBO::get();
        if (TParamecf::GetUtilizapafecf(parametros.getParamecf()) == "S") return false;
        if (TParaDivEmp::GetCampoInteger(parametros.getParaDivEmp(filial, "UTILIZADAV")) != 1) return false;
        plat::db::Query q(con_);
        q.SetSQL("SELECT * FROM PARAMDAV WHERE CODEMPRESA = :CODEMPRESA");
        q.ParamByName("CODEMPRESA").AsString(filial);
        q.Open();
        if (q.Eof()) return false;
        plat::db::Field* f = q.FindField("USACALCULOIMPOSTOSNAPREVENDA");
        return f && !f->IsNull() && f->AsInteger() == 1;
    } catch (const std::exception&) {
        // An installation without these tables simply has no such pre-sales.
        return false;
    }
}

// Answers whether the user may change the deactivated state. Being a manager (GERENTE = 'S') is
// not enough alone: the user also needs the master code, a module access of type 1, or type 2
// together with level '3' on the CLIENTE menu option. A failed query is not caught here and
// reaches the caller.
bool TFCadClie::FUsuarioGerenteCliente() {
    if (EhUsuarioTopo(NomeUsuarioLogado)) return true;
    plat::db::Query q(con_);
    // The master user code is a setting without a default; without it that count is left out.
    const std::string mestre =
        plat::Trim(plat::TIniFile(plat::BesideExe("Mirvano.ini")).ReadString("ACESSOS", "CODIGOMESTREGERENTE", ""));
    // UNION drops repeated rows, so equal counts merge: counts 0, 1 and 1 become 0 and 1 and add
    // up to 1. The sum is therefore good for the test above zero and not as a number of accesses.
    std::string sql = "SELECT SUM(TOTAL) AS TOTAL FROM (";
    if (!mestre.empty())
        sql += "SELECT COUNT(*) AS TOTAL FROM CADUSUA WHERE USUARIO = :U1 AND GERENTE = 'S' AND ALFA = :MESTRE UNION ";
    sql += "SELECT COUNT(*) AS TOTAL FROM CADUSUA JOIN ACESSOMODULO ON ACESSOMODULO.USUARIO = CADUSUA.USUARIO "
           "WHERE CADUSUA.USUARIO = :U2 AND CADUSUA.GERENTE = 'S' AND ACESSOMODULO.TIPOACESSO = 1 UNION "
           "SELECT COUNT(*) AS TOTAL FROM CADUSUA JOIN ACESSOMODULO ON ACESSOMODULO.USUARIO = CADUSUA.USUARIO "
           "JOIN ACESSOS ON ACESSOS.USUARIO = CADUSUA.USUARIO AND ACESSOS.SISTEMAC = ACESSOMODULO.SISTEMAC "
           "WHERE CADUSUA.USUARIO = :U3 AND CADUSUA.GERENTE = 'S' AND ACESSOMODULO.TIPOACESSO = 2 "
           "AND ACESSOS.NIVELACESS = '3' AND ACESSOS.OPCAOMENU = 'CLIENTE')";
    q.SetSQL(sql);
    // These parameters exist in the statement only when the master code clause was added, so they
    // are filled under the same condition.
    if (!mestre.empty()) {
        q.ParamByName("U1").AsString(NomeUsuarioLogado);
        q.ParamByName("MESTRE").AsString(mestre);
    }
    q.ParamByName("U2").AsString(NomeUsuarioLogado);
    q.ParamByName("U3").AsString(NomeUsuarioLogado);
    q.Open();
    return q.FieldByName("TOTAL").AsInteger() > 0;
}

bool TFCadClie::FTFuncoesNivelLocEntrega() {
    return EhUsuarioTopo(NomeUsuarioLogado) || TFuncoes::nivelAcesso(con_, NomeUsuarioLogado, "LOCENTRG") != 0;
}

void TFCadClie::HabilitaOpcao() {
    // While the search list is on view, going idle would wipe it, so the method just returns the
    // focus to the search text. A caller that really wants to leave the search has to empty panel
    // 0 first, as BtVoltarClick does.
    if (Painel(0) == "Pesquisa" && BtPesq->isEnabled()) {
        Foca(EdtPesquisa);
        return;
    }
    SetPainel(0, "");
    SetPainel(1, "");
    ModoCadastro.clear();
    ClienteSelecionado = false;
    // Called after the mode was emptied, so that clearing does not apply the defaults of an
    // inclusion.
    PCamposLimpa();
    for (QPushButton* b : {BtOk, BtImprimir, BtCancelar, BtProximo, BtAnterior, btExportar, BtImportar}) b->setEnabled(false);
    BtProcura->setEnabled(true);
    BtEtiqueta->setEnabled(true);
    const std::string nivel = NivelAcesso();
    // A configured company loses the right to alter at access level 2. Names are compared in upper
    // case, and an empty setting restricts nobody, even if the company's own name were empty too.
    const bool clienteRestrito = !NomeClienteConfigurado("ALTERACAONIVEL2").empty() &&
                                 plat::UpperCase(NomeEmpresaConfigurada) ==
                                     plat::UpperCase(NomeClienteConfigurado("ALTERACAONIVEL2"));
    // Sets the idle state of the commands for one access level. Consultation and search stay open
    // at each level handled below, and the focus goes to the first command the level may use.
    auto aplica = [&](bool inc, bool alt, bool exc, bool lista, QWidget* foco) {
        BtInc->setEnabled(inc);
        BtAlt->setEnabled(alt);
        BtExc->setEnabled(exc);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        BtLista->setEnabled(lista);
        BtCancelar->setEnabled(false);
        Foca(foco);
    };
    // Level 3 may include, alter and delete; level 2 includes and alters; level 4 includes without
    // altering; level 1 just consults and has no list button. Another value matches no branch and
    // leaves these buttons as they were.
    if (nivel == "4") aplica(true, false, false, permiteListar_, BtInc);
    else if (nivel == "3") aplica(true, true, true, permiteListar_, BtInc);
    else if (nivel == "2") aplica(true, !clienteRestrito, false, permiteListar_, BtInc);
    else if (nivel == "1") aplica(false, false, false, false, BtCons);
    TTratamentoOffline offline(con_);
    const std::string emp = Parametro(paracad_, "CODCLIENTEEMP");
    // With offline integration running, a station that is not the server may change customers only
    // when CODCLIENTEEMP is "S" or "E". This comes after the level's choices because it has to
    // overrule them.
    if (offline.verificaModoOffline() && !offline.ehServidor() && emp != "S" && emp != "E") {
        BtInc->setEnabled(false);
        BtAlt->setEnabled(false);
        BtExc->setEnabled(false);
        Foca(BtCons);
    }
}

// ---------------------------------------------------------------- showing a row

void TFCadClie::PMostraDados() {
    // Fills the screen from one stored customer, named by ClienteAMostrar or else by the code
    // field. A code without a row returns before a field is touched, so the screen keeps its
    // former content; callers that need certainty check that the customer exists. The mode must be
    // set already, since the phone's format and the buttons at the end depend on it.
    std::string codigo = Texto(CodCliente);
    if (!ClienteAMostrar.empty()) {
        ClienteAMostrar = StrZero(ClienteAMostrar, 8);
        codigo = ClienteAMostrar;
    }
    TLinhaTabela c = dados_.LeCliente(codigo);
    if (c.Vazia()) return;
    // Kept whole for the save: PGravaDados takes from here the columns that the screen does not
    // edit.
    linhaCarregada_ = c;
    auto t = [&](const char* coluna) { return c.Texto(coluna); };
    const bool bloqueado = plat::Trim(t("CLIBLOQUEADO")) == "S";
    const bool inativo = plat::Trim(t("ATIVO")) == "N";
    Ativo->setVisible(bloqueado || inativo);
    // The last text also stands for a customer that is neither blocked nor deactivated, but then
    // the label has just been hidden.
    Ativo->setText(bloqueado && inativo ? "(Bloq./Desat.)" : bloqueado ? "(Bloqueado)" : "(Desativado)");
    SetTexto(CodCliente, t("CODCLIENTE"));
    CliBloqueado->setChecked(bloqueado);
    Desativado->setChecked(inativo);
    // The complement: the user responsible and the NF-e address.
    Usuario->clear();
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT * FROM COMPCLIE WHERE CODCLIENTE = :CODCLIENTE");
        q.ParamByName("CODCLIENTE").AsString(t("CODCLIENTE"));
        q.Open();
        // Gives an empty text when the column does not exist or the customer has no COMPCLIE row.
        // The NF-e fields are therefore emptied for such a customer instead of keeping the
        // previous one's address.
        auto campo = [&](const char* n) {
            plat::db::Field* f = q.FindField(n);
            return f && !q.Eof() ? plat::Trim(f->AsString()) : std::string();
        };
        if (!campo("USUARIO").empty() && !campo("DATA_LIB").empty())
            Usuario->setText(ToQString("Usuário responsável:  " + campo("USUARIO") + " - " + plat::Copy(campo("DATA_LIB"), 1, 10)));
        SetTexto(EnderecoNfe, campo("ENDERECONFE"));
        SetTexto(NumeroNfe, campo("NUMERONFE"));
        SetTexto(ComplementoNfe, campo("COMPLEMENTONFE"));
        SetTexto(edtBairroNfe, campo("BAIRRONFE"));
        SetTexto(edtEstadoNfe, campo("ESTADONFE"));
        // The city list is filled for the state before it is positioned, because the code can be
        // found only among the cities of that state. The other addresses further down follow the
        // same order.
        PreencheCidades(cmbMostraCidadeNfe, campo("ESTADONFE"));
        SetTexto(edtCodCidadeNfe, campo("CODCIDADENFE"));
        PosicionaLista(cmbMostraCidadeNfe, campo("CODCIDADENFE"));
        SetTexto(edtCepNfe, campo("CEPNFE"));
        cepNfe_ = campo("CEPNFE");
    } catch (const std::exception&) {
    }
    Dt_Cadastro->SetValue(TextoData(c.Valor("DT_CADASTRO")));
    Dt_ValCad->SetValue(TextoData(c.Valor("DT_VALCAD")));
    SetTexto(Nome, t("NOME"));
    SetTexto(NomeFantasia, t("NOMEFANTASIA"));
    SetTexto(Endereco, t("ENDERECO"));
    SetTexto(edtNumero, t("NUMERO"));
    SetTexto(edtComplemento, t("COMPLEMENTO"));
    SetTexto(Bairro, t("BAIRRO"));
    LimiteCredito->SetValue(c.Valor("LIMITECREDITO").AsDouble());
    PrazoProtesto->SetValue(c.Valor("PRAZOPROTESTO").AsDouble());
    SetTexto(Estado, t("ESTADO"));
    PreencheCidades(MostraCidade, t("ESTADO"));
    SetTexto(CodCidade, t("CODCIDADE"));
    PosicionaLista(MostraCidade, t("CODCIDADE"));
    Cep->SetValue(plat::OnlyDigits(t("CEP")));
    // In an inclusion (a customer being copied) the edit has the configured mask and receives bare
    // digits. In the other modes the edit has no mask, so the text arrives already formatted:
    // 1133334444 becomes (11)3333-4444.
    Fone->SetValue(ModoCadastro == "I" ? plat::OnlyDigits(t("FONE")) : FormataTelefone(t("FONE")));
    MostraFax(t("FAX"));
    // A stored operator of "0" means none, as a blank does, and is not shown as a code.
    const std::string opcel = plat::Trim(t("CODOPCEL"));
    CodOpCel->clear();
    if (!opcel.empty() && opcel != "0") SetTexto(CodOpCel, cadclie::CodigoCompleto(CodOpCel, opcel));
    PosicionaLista(MostraOpCel, Texto(CodOpCel));
    SetTexto(PrefixCelular, t("PREFIXCELULAR"));
    SetTexto(Celular, t("CELULAR"));
    SetTexto(Contato, t("CONTATO"));
    const std::string digitos = plat::OnlyDigits(t("CGCCPF"));
    // A customer is shown as a legal person when it is not marked "F" and its document has more
    // than 11 digits: a CPF has 11 and a CNPJ 14. A row marked "J" that carries an 11-digit
    // document is thus shown as "F". The mask is set before the value, so the digits fall into the
    // right layout.
    if (plat::Trim(t("PESSOA_FJ")) != "F" && digitos.size() > 11) {
        SetTexto(CodTipoPes, "J");
        MostraTipoPes->setCurrentIndex(1);
        CGCCPF->SetEditMask("99.999.999/9999-99;0;_");
    } else {
        SetTexto(CodTipoPes, "F");
        MostraTipoPes->setCurrentIndex(0);
        CGCCPF->SetEditMask("999.999.999-99;0;_");
    }
    CGCCPF->SetValue(digitos);
    SetTexto(InscEst, t("INSCEST"));
    SetTexto(InscMun, t("INSCMUNICIPAL"));
    SetTexto(DocEstrangeiro, t("DOCUMENTOESTRANGEIRO"));
    // These pairs and the column names below are matched by position, nine of each. A field added
    // to one array has to go in the same place in the other, or codes would land in the wrong
    // edits.
    const std::pair<QLineEdit*, QComboBox*> codificados[] = {
        {CodClasCli, MostraStatus}, {CodSegmento, MostraSegmento}, {CodTranspt, MostraTransportadora},
        {CodVendend1, MostraVendedor}, {CodVendend2Diveva, MostraVendedorDiveva}, {CodPrazo, MostraPrazo},
        {CodTVenda, MostraTVenda}, {CodRota, MostraRota}, {CtCtBred, MostraContaContabil}};
    const char* colunas[] = {"CODCLASCLI", "CODSEGMENTO", "CODTRANSPT", "CODVENDEND1", "CODVENDEND2DIVEVA",
                             "CODPRAZO", "CODTVENDA", "CODROTA", "CTCTBRED"};
    for (size_t i = 0; i < std::size(colunas); ++i) {
        SetTexto(codificados[i].first, plat::Trim(t(colunas[i])));
        PosicionaLista(codificados[i].second, plat::Trim(t(colunas[i])));
    }
    SetTexto(edtSUFRAMA, t("INSCRICAOSUFRAMA"));
    SetTexto(EMail, t("EMAIL"));
    SetTexto(HomePage, t("HOMEPAGE"));
    const std::string nasc = TextoData(c.Valor("DT_NASCIMENTO"));
    Dt_Nascimento->SetValue(nasc == "30/12/1889" ? std::string() : nasc);
    SetTexto(CodFornec, t("CODFORNEC"));
    Observacao->setPlainText(ToQString(t("OBSERVACAO")));
    CarenciaDebitoPDV->SetValue(c.Valor("CARENCIADEBITOPDV").AsDouble());
    MostraFornecedor->clear();
    if (!plat::Trim(t("CODFORNEC")).empty()) {
        plat::db::Query q(con_);
        q.SetSQL("SELECT NOME FROM FORNECE WHERE CODFORNEC = :CODFORNEC");
        q.ParamByName("CODFORNEC").AsString(plat::Trim(t("CODFORNEC")));
        q.Open();
        if (!q.Eof()) SetTexto(MostraFornecedor, q.FieldByName("NOME").AsString());
    }
    DespesasAcessorias->SetValue(c.Valor("OUTRASDESPESASNF").AsDouble());
    const std::string tipo = plat::Trim(t("TIPOCLIENTE"));
    SetTexto(TipoCliente, tipo);
    // The stored type is the position in the list, from 0 to 8: "3" selects the fourth item. A
    // text that is not a number or is out of range stays in the edit while the list shows nothing.
    int tipoIndice = -1;
    if (!tipo.empty() && plat::TryStrToInt(tipo, tipoIndice) && tipoIndice >= 0 && tipoIndice <= 8)
        MostraTipoCliente->setCurrentIndex(tipoIndice);
    else
        MostraTipoCliente->setCurrentIndex(-1);
    RetemPisConfis->setChecked(plat::Trim(t("RETEMPISCONFIS")) == "S");
    RetemIss->setChecked(plat::Trim(t("RETEMISS")) == "S");
    edtAliqIRRFServc->SetValue(c.Valor("ALIQIRRF").AsDouble());
    edtAliqIRRFProd->SetValue(c.Valor("ALIQIRRFPROD").AsDouble());
    ContribuinteICMS->setChecked(c.Valor("CONTRIBUINTEICMS").AsInteger() == 1);
    prazosLiberados_ = t("PRAZOPGTOLIBERADO");
    formasLiberadas_ = t("FORMAPGTOLIBERADO");
    ProtestarCliente->setChecked(plat::Trim(t("PROTESTARCLIENTE")) == "S");
    OptanteSimples->setChecked(plat::Trim(t("OPTANTESIMPLES")) == "S");
    cmbCaracTrib->setCurrentIndex(cmbCaracTrib->findData(c.Valor("CARACTERISTICA_TRIBUTARIA").AsInteger()));
    // Null is turned into 99 and from there into no selection. The save stores the list position,
    // -1 when nothing is chosen, and that -1 also comes back as no selection.
    const int regime = c.Valor("REGIMETRIBUTARIO").IsNull() ? 99 : c.Valor("REGIMETRIBUTARIO").AsInteger();
    cmbRegime->setCurrentIndex(regime == 99 ? -1 : regime);
    const int detalhe = c.Valor("DETALHE_REGIME").IsNull() ? 99 : c.Valor("DETALHE_REGIME").AsInteger();
    cmbDetalhe->setCurrentIndex(detalhe == 99 ? -1 : detalhe);
    SetTexto(EnderecoCob, t("ENDERECOCOB"));
    SetTexto(edtNumeroCob, t("NUMEROCOB"));
    SetTexto(edtComplementoCob, t("COMPLEMENTOCOB"));
    SetTexto(BairroCob, t("BAIRROCOB"));
    SetTexto(EstadoCob, t("ESTADOCOB"));
    PreencheCidades(MostraCidadeCob, t("ESTADOCOB"));
    SetTexto(CodCidadeCob, t("CODCIDADECOB"));
    PosicionaLista(MostraCidadeCob, t("CODCIDADECOB"));
    SetTexto(CepCob, t("CEPCOB"));
    cepCob_ = t("CEPCOB");
    SetTexto(EnderecoEnt, t("ENDERECOENT"));
    SetTexto(edtNumeroEnt, t("NUMEROENT"));
    SetTexto(edtComplementoEnt, t("COMPLEMENTOENT"));
    SetTexto(BairroEnt, t("BAIRROENT"));
    SetTexto(EstadoEnt, t("ESTADOENT"));
    PreencheCidades(MostraCidadeEnt, t("ESTADOENT"));
    SetTexto(CodCidadeEnt, t("CODCIDADEENT"));
    PosicionaLista(MostraCidadeEnt, t("CODCIDADEENT"));
    SetTexto(CepEnt, t("CEPENT"));
    cepEnt_ = t("CEPENT");
    for (int i = 0; i < 10; ++i) SetTexto(EdCampoLivre[i], t(("CAMPOLIVRE" + std::to_string(i + 1)).c_str()));
    gruposProduto_ = t("GRUPOSPRODUTO");
    if (temCartoes_) {
        // A whole number stored before the fields were narrowed shows as its last digits, which
        // are all a save keeps.
        const auto finalCartao = [](const std::string& n) {
            return n.size() > DigitosCartao ? n.substr(n.size() - DigitosCartao) : n;
        };
        SetTexto(CartaoCredito1, finalCartao(t("CARTAO1")));
        SetTexto(Bandeira1, t("BANDEIRA1"));
        SetTexto(VencCartao1, t("VENCIMENTO1"));
        LimiteCartao1->SetValue(c.Valor("LIMITE1").AsDouble());
        SetTexto(CartaoCredito2, finalCartao(t("CARTAO2")));
        SetTexto(Bandeira2, t("BANDEIRA2"));
        SetTexto(VencCartao2, t("VENCIMENTO2"));
        LimiteCartao2->SetValue(c.Valor("LIMITE2").AsDouble());
    }
    ckRevendedor->setChecked(plat::Trim(t("REVENDAGROTOXICO")) == "S");
    SetTexto(EnderecoPR, t("ENDERECOPR"));
    SetTexto(BairroPR, t("BAIRROPR"));
    SetTexto(EstadoPR, t("ESTADOPR"));
    PreencheCidades(MostraCidadePR, t("ESTADOPR"));
    SetTexto(CodCidadePR, t("CODCIDADEPR"));
    PosicionaLista(MostraCidadePR, t("CODCIDADEPR"));
    SetTexto(CEPPR, t("CEPPR"));
    SetTexto(NomeProp, t("NOMEPROP"));
    SetTexto(EstadoProp, t("ESTADOPROP"));
    PreencheCidades(MostraCidadeProp, t("ESTADOPROP"));
    SetTexto(CodCidadeProp, t("CODCIDADEPROP"));
    PosicionaLista(MostraCidadeProp, t("CODCIDADEPROP"));
    if (Visivel(grpTPOPadraoPrevenda)) {
        // The operations offered for the delivery state (else the main, else the billing one).
        std::string uf = plat::Trim(t("ESTADOENT"));
        if (uf.empty()) uf = plat::Trim(t("ESTADO"));
        if (uf.empty()) uf = plat::Trim(t("ESTADOCOB"));
        try {
            // The list is loaded for the state before the code is written. When loading fails the
            // code is still shown, so a later save does not lose it.
            PCarregaOperacoesPrevenda(uf, t("TPOPADRAOPREVENDA"), true);
        } catch (const std::exception&) {
        }
        SetTexto(edtTPOPadraoPrevenda, t("TPOPADRAOPREVENDA"));
    }
    // The customer satellites: the contacts, the consultations and the accounts per branch of the
    // shown customer.
    PMostraDadosContatos();
    if (Parametro(paracad_, "DADOSOFTALMOLOGICOSCLI") == "S") PMostraDadosOftalmologicos();
    PCarregaContasPorFilial();
    // Buttons after showing.
    const bool consulta = ModoCadastro == "C" || ModoCadastro == "P";
    BtAnterior->setEnabled(consulta);
    BtProximo->setEnabled(consulta);
    BtImprimir->setEnabled(consulta);
    const bool temCodigo = !plat::Trim(Texto(CodCliente)).empty();
    BtFichaCadastral->setEnabled(temCodigo && (consulta || ModoCadastro == "A"));
    btCopiaDados->setEnabled(temCodigo && consulta);
    if (consulta) {
        BtOk->setEnabled(false);
        if (BtReceitas->isVisibleTo(this)) BtReceitas->setEnabled(true);
        PTestaPermissao();
    } else {
        BtReceitas->setEnabled(false);
    }
    btContratoAbast->setEnabled(true);
}

// ---------------------------------------------------------------- saving

void TFCadClie::PGravaDados(TLinhaTabela& l) {
    // Copies the screen into the row to be stored and touches neither the database nor the
    // customer's code, which the caller defines first. It serves inclusion and alteration alike;
    // the difference lies in linhaCarregada_, which is empty in an inclusion.
    l.Define("NOME", Texto(Nome));
    l.Define("NOMEFANTASIA", Texto(NomeFantasia));
    l.Define("ENDERECO", Texto(Endereco));
    l.Define("BAIRRO", Texto(Bairro));
    l.Define("CODCIDADE", Texto(CodCidade));
    l.Define("ESTADO", Texto(Estado));
    l.Define("CEP", Cep->Value());
    // The document is stored without punctuation: 111.222.333-44 becomes 11122233344. When the
    // field is blank, an alteration keeps the stored document and an inclusion stores null.
    const std::string cgc = plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(CGCCPF->Value(), "-", ""), "/", ""), ".", "");
    if (!plat::Trim(cgc).empty()) l.Define("CGCCPF", plat::Trim(cgc));
    else if (ModoCadastro == "A") l.Define("CGCCPF", linhaCarregada_.Valor("CGCCPF"));
    else l.Define("CGCCPF", plat::Variant());
    l.Define("INSCEST", Texto(InscEst));
    l.Define("PESSOA_FJ", Texto(CodTipoPes));
    l.Define("CONTATO", Texto(Contato));
    // Phones are stored as digits only, whatever format the screen shows, so that PMostraDados can
    // format them again on reading.
    l.Define("FONE", ApenasDigitos(Fone->Value()));
    l.Define("FAX", ApenasDigitos(Fax->Value()));
    l.Define("CODCLASCLI", Texto(CodClasCli));
    l.Define("CODSEGMENTO", Texto(CodSegmento));
    l.Define("ENDERECOCOB", Texto(EnderecoCob));
    l.Define("BAIRROCOB", Texto(BairroCob));
    l.Define("CODCIDADECOB", Texto(CodCidadeCob));
    l.Define("ESTADOCOB", Texto(EstadoCob));
    l.Define("CEPCOB", Texto(CepCob));
    l.Define("CTCTBRED", TextoOuNulo(Texto(CtCtBred)));
    l.Define("CODTRANSPT", Texto(CodTranspt));
    l.Define("CODVENDEND1", Texto(CodVendend1));
    l.Define("ENDERECOENT", Texto(EnderecoEnt));
    l.Define("BAIRROENT", Texto(BairroEnt));
    l.Define("CODCIDADEENT", Texto(CodCidadeEnt));
    l.Define("ESTADOENT", Texto(EstadoEnt));
    l.Define("CEPENT", Texto(CepEnt));
    l.Define("DT_CADASTRO", DataDe(Dt_Cadastro));
    l.Define("CODPRAZO", Texto(CodPrazo));
    l.Define("EMAIL", plat::Trim(Texto(EMail)));
    for (int i = 0; i < 10; ++i) l.Define("CAMPOLIVRE" + std::to_string(i + 1), Texto(EdCampoLivre[i]));
    l.Define("HOMEPAGE", Texto(HomePage));
    l.Define("CLIBLOQUEADO", SN(CliBloqueado->isChecked()));
    l.Define("ATIVO", Desativado->isChecked() ? "N" : "S");
    l.Define("DT_VALCAD", Dt_ValCad->Texto() == kDataVazia ? plat::Variant() : DataDe(Dt_ValCad));
    l.Define("LIMITECREDITO", LimiteCredito->Value());
    l.Define("DT_NASCIMENTO", DataDe(Dt_Nascimento));
    // Shown by this program, whichever page is on view.
    if (Visivel(CodFornec)) l.Define("CODFORNEC", TextoOuNulo(Texto(CodFornec)));
    else l.Define("CODFORNEC", linhaCarregada_.Valor("CODFORNEC"));
    l.Define("CODROTA", Texto(CodRota));
    l.Define("TIPOCLIENTE", TextoOuNulo(Texto(TipoCliente)));
    l.Define("CELULAR", Texto(Celular));
    l.Define("CODOPCEL", TextoOuNulo(Texto(CodOpCel)));
    l.Define("PREFIXCELULAR", Texto(PrefixCelular));
    l.Define("PRAZOPGTOLIBERADO", prazosLiberados_);
    l.Define("FORMAPGTOLIBERADO", formasLiberadas_);
    l.Define("CODTVENDA", Texto(CodTVenda));
    l.Define("RETEMPISCONFIS", SN(RetemPisConfis->isChecked()));
    // Read from the row on alteration, empty on inclusion.
    for (const char* c : {"MALADIRETAELETR", "CODREPRESENTANTE", "TIPOVENDA"}) l.Define(c, linhaCarregada_.Valor(c));
    l.Define("INSCMUNICIPAL", Texto(InscMun));
    l.Define("PRAZOPROTESTO", static_cast<int>(PrazoProtesto->Value()));
    l.Define("RETEMISS", SN(RetemIss->isChecked()));
    l.Define("OBSERVACAO", FromQString(Observacao->toPlainText()));
    // The country fields are hidden when no electronic document is in use. The clerk cannot see
    // them then, so the stored country is written back and not an empty one.
    if (docEletronico_) l.Define("CODPAIS", TextoOuNulo(Texto(CodPais)));
    else l.Define("CODPAIS", linhaCarregada_.Valor("CODPAIS"));
    l.Define("PROTESTARCLIENTE", SN(ProtestarCliente->isChecked()));
    l.Define("REVENDAGROTOXICO", SN(ckRevendedor->isChecked()));
    l.Define("ENDERECOPR", Texto(EnderecoPR));
    l.Define("BAIRROPR", Texto(BairroPR));
    l.Define("CODCIDADEPR", Texto(CodCidadePR));
    l.Define("ESTADOPR", Texto(EstadoPR));
    l.Define("CEPPR", Texto(CEPPR));
    l.Define("NOMEPROP", Texto(NomeProp));
    l.Define("CODCIDADEPROP", Texto(CodCidadeProp));
    l.Define("ESTADOPROP", Texto(EstadoProp));
    // The screen has no edit for the fingerprints. They are written back as loaded because the
    // save rewrites the row, and leaving them blank would erase them.
    for (const char* c : {"DIGITAL1", "DIGITAL2", "DIGITAL3"}) l.Define(c, linhaCarregada_.Valor(c));
    l.Define("DOCUMENTOESTRANGEIRO", Texto(DocEstrangeiro));
    l.Define("OPTANTESIMPLES", SN(OptanteSimples->isChecked()));
    l.Define("CONTRIBUINTEICMS", ContribuinteICMS->isChecked() ? 1 : 0);
    l.Define("ALIQIRRF", edtAliqIRRFServc->Value());
    l.Define("NUMERO", Texto(edtNumero));
    l.Define("COMPLEMENTO", Texto(edtComplemento));
    l.Define("NUMEROCOB", Texto(edtNumeroCob));
    l.Define("COMPLEMENTOCOB", Texto(edtComplementoCob));
    l.Define("NUMEROENT", Texto(edtNumeroEnt));
    l.Define("COMPLEMENTOENT", Texto(edtComplementoEnt));
    l.Define("INSCRICAOSUFRAMA", Texto(edtSUFRAMA));
    l.Define("CODVENDEND2DIVEVA", Texto(CodVendend2Diveva));
    l.Define("TPOPADRAOPREVENDA", Texto(edtTPOPadraoPrevenda));
    // 99 stands for no choice in this column. Otherwise the item's own code is stored, unlike the
    // two regime columns below, which store the position in the list.
    l.Define("CARACTERISTICA_TRIBUTARIA", cmbCaracTrib->currentIndex() < 0 ? 99 : cmbCaracTrib->currentData().toInt());
    l.Define("REGIMETRIBUTARIO", cmbRegime->currentIndex());
    l.Define("DETALHE_REGIME", cmbDetalhe->currentIndex());
    l.Define("ALIQIRRFPROD", edtAliqIRRFProd->Value());
    l.Define("CARENCIADEBITOPDV", static_cast<int>(CarenciaDebitoPDV->Value()));
    l.Define("GRUPOSPRODUTO", gruposProduto_);
    l.Define("OUTRASDESPESASNF", DespesasAcessorias->Value());
    if (temCartoes_) {
        l.Define("CARTAO1", Texto(CartaoCredito1));
        l.Define("BANDEIRA1", Texto(Bandeira1));
        l.Define("VENCIMENTO1", Texto(VencCartao1));
        l.Define("LIMITE1", LimiteCartao1->Value());
        l.Define("CARTAO2", Texto(CartaoCredito2));
        l.Define("BANDEIRA2", Texto(Bandeira2));
        l.Define("VENCIMENTO2", Texto(VencCartao2));
        l.Define("LIMITE2", LimiteCartao2->Value());
    }
}

// Runs the checks until one refuses. CodClieExit2 comes first and also carries the key search:
// with the code field open, OK in a consultation loads the customer and goes on, whereas in an
// alteration or exclusion it returns false after loading or deleting, which ends the OK there.
// With the code field disabled that check passes at once.
bool TFCadClie::FValidaDados() {
    // In the order the checks run; each stops the chain with its own message.
    const std::function<bool()> ordem[] = {
        [this] { return CodClieExit2(); }, [this] { return FValidaTipoPessoa(); }, [this] { return CGCCPFExit2(); },
        [this] { return FValidaLimiteCredito(); }, [this] { return FValidaTipoCliente(); },
        [this] { return Dt_NascimentoExit2(); }, [this] { return Dt_CadastroExit2(); },
        [this] { return Dt_ValCadExit2(); }, [this] { return NomeExit2(); }, [this] { return FValidaCep(); },
        [this] { return FValidaBairro(); }, [this] { return FValidaNumeroCampo(edtNumero); },
        [this] { return EstadoExit2(); }, [this] { return CodCidadeExit2(); },
        [this] { return FValidaCodMunicipioCidade(); }, [this] { return FValidaTelefone(); },
        [this] { return FValidaEmail(); }, [this] { return FValidaNomeFantasia(); },
        [this] { return CodClasCliExit2(); }, [this] { return CodRotaExit2(); }, [this] { return CodSegmentoExit2(); },
        [this] { return CodVendend1Exit2(); }, [this] { return FValidaVendedor2(); },
        [this] { return FValidaSuframa(); }, [this] { return FValidaEnderecoNfe(); },
        [this] { return FValidaNumeroCampo(NumeroNfe); }, [this] { return FValidaComplementoNfe(); },
        [this] { return FValidaBairroNfe(); }, [this] { return FValidaEstadoCidadeNfe(); },
        [this] { return FValidaEstadoNfe(); }, [this] { return FValidaCidadeNfe(); },
        [this] { return FValidaCodMunicipioCobEnt(); }, [this] { return EnderecoExit2(); },
        [this] { return CelularExit2(); }, [this] { return CodOpCelExit2(); }, [this] { return InscEstExit2(); },
        [this] { return CodTransptExit2(); }, [this] { return CodPrazoExit2(); }, [this] { return CodTVendaExit2(); },
        [this] { return CtCtBredExit2(); }, [this] { return FValidaContasPorFilial(); },
        [this] { return CodFornecExit2(false); }, [this] { return FValidaPais(); },
        [this] { return FValidaEstadoProdutor(); }, [this] { return FValidaCidadeProdutor(); },
        [this] { return FValidaCepProdutor(); }, [this] { return FValidaEstadoPropriedade(); },
        [this] { return FValidaCidadePropriedade(); }, [this] { return FValidaDocEstrangeiro(); },
        [this] { return FValidaContato(); }, [this] { return FValidaCaracteresNomeFantasia(); },
        [this] { return FValidaEnderecoProdutor(); }, [this] { return FValidaBairroProdutor(); },
        [this] { return FValidaNomePropriedade(); }, [this] { return FValidaAliquotasIRRF(); },
        [this] { return FNormalizaComplemento(); }, [this] { return FValidaDetalhamento(); }};
    for (const auto& v : ordem)
        if (!v()) return false;
    return true;
}

// Copies the main address over the NF-e one. It is called before the checks, so the rules for the
// NF-e address judge the copied values.
void TFCadClie::PCopiaEnderecoUnico() {
    SetTexto(EnderecoNfe, Texto(Endereco));
    SetTexto(NumeroNfe, Texto(edtNumero));
    SetTexto(ComplementoNfe, Texto(edtComplemento));
    SetTexto(edtBairroNfe, Texto(Bairro));
    SetTexto(edtEstadoNfe, Texto(Estado));
    if (cmbMostraCidadeNfe->count() == 0) PreencheCidades(cmbMostraCidadeNfe, Texto(Estado));
    SetTexto(edtCodCidadeNfe, Texto(CodCidade));
    SetTexto(edtCepNfe, Cep->Value());
}

// Writes the proposed code on the screen whether or not it is free and returns false when it is
// taken, so that the caller can ask for the next one.
bool TFCadClie::FGeraCodigoCliente() {
    std::string codigo = Texto(CodCliente);
    bool livre = dados_.FGeraCodigoCliente(Parametro(paracad_, "CODCLIENTEEMP"), CodEmpresaLogada, codigo);
    SetTexto(CodCliente, codigo);
    return livre;
}

// Searches by document when one is given and otherwise by customer code; the two are not combined.
// The document is compared as passed, so its format has to match the stored one.
bool TFCadClie::FExisteFichaCadastral(const std::string& cgccpf, const std::string& codCliente) {
    plat::db::Query q(con_);
    if (!plat::Trim(cgccpf).empty()) {
        q.SetSQL("SELECT COUNT(*) QTDE FROM FICHACADASTRAL WHERE CGCCPFCLI = :VALOR");
        q.ParamByName("VALOR").AsString(cgccpf);
    } else {
        q.SetSQL("SELECT COUNT(*) QTDE FROM FICHACADASTRAL WHERE CODCLIENTE = :VALOR");
        q.ParamByName("VALOR").AsString(codCliente);
    }
    q.Open();
    return q.FieldByName("QTDE").AsInteger() > 0;
}

// Decides atualizaFicha_, which PAtualizaFichaCadastral reads later. It may ask a question, and
// BtOkClick therefore calls it before opening the transaction, so that none stays open while the
// box waits for an answer.
void TFCadClie::PComparaFichaCadastral(const std::string& codCliente) {
    atualizaFicha_ = false;
    if (!FExisteFichaCadastral("", codCliente)) return;
    plat::db::Query q(con_);
    q.SetSQL("SELECT NOMECLI, DATANASCIMENTOCLI, CGCCPFCLI, ENDERECORESCLI, NUMERORESCLI, BAIRRORESCLI, UFRESCLI, "
             "CODCIDADERESCLI, CEPRESCLI, TELEFONECLI, CELULARCLI, EMAILCLI FROM FICHACADASTRAL "
             "WHERE FICHACADASTRAL.CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.Open();
    if (q.Eof()) return;
    auto campo = [&](const char* n) { return q.FieldByName(n).AsString(); };
    // Removes parentheses and dashes from both phones before comparing, so (11)3333-4444 and
    // 1133334444 count as equal and do not raise the question.
    auto limpaFone = [](std::string f) {
        return plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(plat::Trim(f), ")", ""), "(", ""), "-", "");
    };
    const std::string cgc = plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(CGCCPF->Value(), "-", ""), "/", ""), ".", "");
    const std::string nasc = plat::Trim(Dt_Nascimento->Texto());
    // The birth date takes part only when it was typed. Otherwise both sides of its pair are empty
    // and cannot differ, which agrees with the update, where a blank date is left out.
    const bool temNasc = !plat::OnlyDigits(nasc).empty();
    const std::pair<std::string, std::string> pares[] = {
        {campo("NOMECLI"), plat::Trim(Texto(Nome))},
        {temNasc ? plat::Copy(campo("DATANASCIMENTOCLI"), 1, 10) : std::string(), temNasc ? nasc : std::string()},
        {campo("CGCCPFCLI"), cgc},
        {campo("ENDERECORESCLI"), plat::Trim(Texto(Endereco))},
        {campo("NUMERORESCLI"), plat::Trim(Texto(edtNumero))},
        {campo("BAIRRORESCLI"), plat::Trim(Texto(Bairro))},
        {campo("UFRESCLI"), Texto(Estado)},
        {campo("CODCIDADERESCLI"), Texto(CodCidade)},
        {campo("CEPRESCLI"), Cep->Texto()},
        {limpaFone(campo("TELEFONECLI")), limpaFone(Fone->Value())},
        {campo("CELULARCLI"), Texto(PrefixCelular) + Texto(Celular)},
        {campo("EMAILCLI"), plat::Trim(Texto(EMail))}};
    bool difere = false;
    for (const auto& [armazenado, tela] : pares)
        if (armazenado != tela) {
            difere = true;
            break;
        }
    if (!difere) return;
    atualizaFicha_ = plat::ConfirmDefaultNo("Há diferenças entre a ficha cadastral e o cadastro do cliente.\rDeseja atualizar a "
                                   "ficha cadastral?",
                                   "Confirmação");
}

// Runs inside the alteration's transaction, so the credit record and the customer change together
// or not at all. It does nothing unless the clerk agreed in PComparaFichaCadastral.
void TFCadClie::PAtualizaFichaCadastral(const std::string& codCliente) {
    if (!atualizaFicha_) return;
    const std::string cgc = plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(CGCCPF->Value(), "-", ""), "/", ""), ".", "");
    const bool temNasc = !plat::OnlyDigits(Dt_Nascimento->Texto()).empty();
    plat::db::Query q(con_);
    q.SetSQL(std::string("Update Fichacadastral Set Fichacadastral.Nomecli = :NOMECLI, Cgccpfcli = :CGCCPFCLI, "
                         "Enderecorescli = :ENDERECO, Numerorescli = :NUMERO, Bairrorescli = :BAIRRO, Ufrescli = :UF, "
                         "Codcidaderescli = :CIDADE, Ceprescli = :CEP, Telefonecli = :FONE, Celularcli = :CELULAR, "
                         "Emailcli = :EMAIL") +
             (temNasc ? ", Fichacadastral.Datanascimentocli = :DataNascimento " : " ") +
             "Where Fichacadastral.Codcliente = :CODCLIENTE");
    q.ParamByName("NOMECLI").AsString(plat::Trim(Texto(Nome)));
    q.ParamByName("CGCCPFCLI").AsString(cgc);
    q.ParamByName("ENDERECO").AsString(Texto(Endereco));
    q.ParamByName("NUMERO").AsString(Texto(edtNumero));
    q.ParamByName("BAIRRO").AsString(Texto(Bairro));
    q.ParamByName("UF").AsString(Texto(Estado));
    q.ParamByName("CIDADE").AsString(Texto(CodCidade));
    q.ParamByName("CEP").AsString(Cep->Texto());
    q.ParamByName("FONE").AsString(plat::ReplaceAll(
        plat::ReplaceAll(plat::ReplaceAll(plat::Trim(Fone->Value()), ")", ""), "(", ""), "-", ""));
    q.ParamByName("CELULAR").AsString(Texto(PrefixCelular) + Texto(Celular));
    q.ParamByName("EMAIL").AsString(plat::Trim(Texto(EMail)));
    // The parameter exists only when the date clause was added above. A blank birth date leaves
    // the record's own date as it is.
    if (temNasc) q.ParamByName("DataNascimento").Value(DataDe(Dt_Nascimento));
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    q.ExecSQL();
}

TLinhaTabela TFCadClie::EnderecoNfeDaTela() {
    TLinhaTabela e;
    e.Define("ENDERECONFE", Texto(EnderecoNfe));
    e.Define("NUMERONFE", Texto(NumeroNfe));
    e.Define("COMPLEMENTONFE", Texto(ComplementoNfe));
    e.Define("BAIRRONFE", Texto(edtBairroNfe));
    e.Define("ESTADONFE", Texto(edtEstadoNfe));
    e.Define("CODCIDADENFE", Texto(edtCodCidadeNfe));
    e.Define("CEPNFE", Texto(edtCepNfe));
    return e;
}

void TFCadClie::BtOkClick() {
    // On the search list OK takes the customer chosen there, as Enter and a double click do: the
    // customer's fields are hidden, there is nothing of theirs to check.
    if (ModoCadastro == "P" && GridCliente->isVisible()) {
        if (modeloLista_ && lista_ && !lista_->IsEmpty()) Voltacons();
        else EdtPesquisa->setFocus();
        return;
    }
    // Spaces are tidied and the single address is copied before the checks, so what is checked is
    // what will be stored. Moving either below FValidaDados would store values that no check has
    // seen.
    plat::qt::NormalizaEspacosEdits(this);
    if (chkEnderecoUnico->isChecked()) PCopiaEnderecoUnico();
    if (!FValidaDados()) return;
    if (GridConsultas->rowCount() > 2) GridConsultas->setRowCount(2);
    if (!FConfereEnderecos() || !FValidaTPOPadraoPrevenda(true)) return;
    const bool nfe = docEletronico_ || redf_ || nfce_;
    // With NF-e, NFC-e or REDF in use the street and number of the NF-e address are compulsory.
    // The page is switched before the focus moves, because a field on a hidden page cannot take
    // it.
    if (nfe && (plat::Trim(Texto(EnderecoNfe)).empty() || plat::Trim(Texto(NumeroNfe)).empty())) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Para emissão de nota fiscal eletrônica, o endereço será exigido\r (aba "
                          "cobrança/entrega/NFe => endereço nota fiscal eletrônica).");
        PageCliente->setCurrentWidget(CobEnt);
        Foca(EnderecoNfe);
        return;
    }
    const bool oftalmo = Parametro(paracad_, "DADOSOFTALMOLOGICOSCLI") == "S";
    if (ModoCadastro == "C") {
        vindoDaLista_ = true;
    } else if (ModoCadastro == "I") {
        // Kept so that a failed inclusion can put back what was in the field before a code was
        // generated. With "M" the code is the clerk's own and the field is left alone.
        const std::string codigoDigitado = Texto(CodCliente);
        std::string codigo;
        try {
            PIniciaTransacao();
            SetPainel(1, "Verificando código disponível... Aguarde...");
            // A number already taken is skipped: the counter has moved on.
            for (int tentativa = 0; !FGeraCodigoCliente(); ++tentativa) {
                // The limit keeps a counter that cannot find a free number from looping for ever.
                // The events processed between attempts let the panel's message be painted while
                // the search runs.
                if (tentativa > 999999) throw plat::Exception("Não há código de cliente disponível.");
                QApplication::processEvents();
            }
            SetPainel(1, "");
            codigo = Texto(CodCliente);
            TLinhaTabela linha;
            linha.Define("CODCLIENTE", codigo);
            PGravaDados(linha);
            linha.Define("ATIVO", "S");
            dados_.InsereCliente(linha);
            dados_.GravaEnderecoNfe(codigo, EnderecoNfeDaTela());
            // Other customers that the field checks marked for deactivation are handled in the
            // same transaction: if the inclusion fails, they stay active.
            for (const auto& outro : clientesADesativar_) dados_.DesativaCliente(outro);
            const bool consultas = oftalmo && Parametro(paracad_, "GRAVARRECEITAS") == "C";
            if (consultas) PAplicaDadosOftalmologicos();
            if (UsaContaPorFilial) PGravaContasPorFilial();
            PGravaContatos();
            if (UsaMvInteg) GeraMvIntegDataSet("Cliente", codigo, "I", linha, "QGravaCliente", con_);
            GravaMovLog("Cliente", codigo, "I", "", con_);
            // The supplier link goes in the same transaction: a failure there leaves no customer behind.
            PGravaFornecedorCliente();
            PConfirmaTransacao();
            // Called after the commit went through. A failure anywhere before skips it, so the
            // consultations are not taken as stored when the database was rolled back.
            if (consultas) clienteOftalmologico_->Confirma();
        } catch (const std::exception& e) {
            std::string erro = e.what();
            // Undoing may fail as well, for instance on a lost connection. Its message is added to
            // the first one instead of replacing the real cause.
            try {
                PCancelaTransacao();
            } catch (const std::exception& r) {
                erro += std::string("\r") + r.what();
            }
            SetPainel(1, "");
            if (Parametro(paracad_, "CODCLIENTEEMP") != "M") SetTexto(CodCliente, codigoDigitado);
            plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro durante a inclusão do cliente:\r" + erro);
            return;
        }
        try {
            // The main e-mail is recorded after the commit and its failure is ignored: the
            // customer is already stored, and an error here must not make the inclusion look
            // failed.
            if (!plat::Trim(Texto(EMail)).empty() && FValidaEmail()) PGravaEmailPrincipal();
        } catch (const std::exception&) {
        }
        PReiniciaDadosOftalmologicos();
        // Normally the mode is still "I", so PExecutaOpcao opens a blank form for the next
        // customer. When called for a service order the new code goes back through
        // RetornoCadastroCliente, and the mode is emptied before closing because the inclusion is
        // over.
        if (RetornoCadastroCliente != "OS") {
            plat::ShowMessage(plat::MsgKind::Information, "O código deste cliente é " + codigo, "Informação");
            PExecutaOpcao();
        } else {
            RetornoCadastroCliente = codigo;
            ModoCadastro.clear();
            FechaPelaTela(*this);
        }
    } else if (ModoCadastro == "A") {
        const std::string codigo = Texto(CodCliente);
        try {
            PComparaFichaCadastral(codigo);
            PIniciaTransacao();
            // The audited values have to be read before AlteraCliente runs; afterwards the old
            // ones are gone and the log could not tell what changed.
            const auto antes = dados_.LeValoresAuditados(codigo);
            PAtualizaFichaCadastral(codigo);
            TLinhaTabela linha;
            linha.Define("CODCLIENTE", codigo);
            PGravaDados(linha);
            dados_.AlteraCliente(linha);
            // An alteration stores the NF-e address only where such documents are in use, while an
            // inclusion writes it in any case. Elsewhere the stored address is left as it was.
            if (nfe) dados_.GravaEnderecoNfe(codigo, EnderecoNfeDaTela());
            for (const auto& outro : clientesADesativar_) dados_.DesativaCliente(outro);
            if (oftalmo) PAplicaDadosOftalmologicos();
            if (UsaContaPorFilial) PGravaContasPorFilial();
            PGravaContatos();
            if (UsaMvInteg) GeraMvIntegDataSet("Cliente", codigo, "A", linha, "QGravaCliente", con_);
            if (Parametro(paracad_, "USARLOG") == "S")
                dados_.PGravaLogAlteracoes("A", codigo, antes, LimiteCredito->Value(), Texto(LimiteCredito),
                                           Desativado->isChecked(), CliBloqueado->isChecked());
            PGravaFornecedorCliente();
            PConfirmaTransacao();
            if (oftalmo) clienteOftalmologico_->Confirma();
        } catch (const std::exception& e) {
            std::string erro = e.what();
            try {
                PCancelaTransacao();
            } catch (const std::exception& r) {
                erro += std::string("\r") + r.what();
            }
            plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro durante a alteração do cliente:\r" + erro);
            return;
        }
        try {
            if (!plat::Trim(Texto(EMail)).empty() && FValidaEmail()) PGravaEmailPrincipal();
        } catch (const std::exception&) {
        }
        // A customer found by a key or taken from the list sends the screen back to idle.
        // Otherwise the alteration mode is entered again for the next one.
        if (identificadoPorChave_ || vindoDaLista_) PVoltaStatus();
        else PExecutaOpcao();
    } else if (ModoCadastro == "E") {
        PExclui(false);
    }
    fornecedorDigitado_ = false;
    amarraFornecedor_ = false;
}

// Deletes the customer on view, or deactivates it when it has movements, after asking. A customer
// linked to a supplier is refused before the question. With naoVolta the screen is left as it is
// after the work, for a caller that handles the return itself.
void TFCadClie::PExclui(bool naoVolta) {
    const std::string codigo = Texto(CodCliente);
    if (dados_.FPossuiFornecedorVinculado(codigo)) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Existe um ou mais fornecedor(es) associado(s) a este cliente.\rA exclusão não será permitida.");
        return;
    }
    const bool movimentos = dados_.PossuiMovimentos(codigo);
    if (movimentos) {
        if (!plat::ConfirmDefaultNo("Cliente possui movimentos, não podendo assim ser excluído.\rDeseja colocá-lo em situação "
                           "'desativado'?",
                           "Confirmação"))
            return;
        try {
            PIniciaTransacao();
            dados_.DesativaCliente(codigo);
            // The row is read again after the deactivation so that the integration receives the
            // new state. In the deletion below it is read beforehand, because afterwards there
            // would be no row to send.
            if (UsaMvInteg) GeraMvIntegDataSet("Cliente", codigo, "A", dados_.LeCliente(codigo), "Cliente", con_);
            GravaMovLog("Cliente", codigo, "A", "Desativado cliente " + codigo, con_);
            PConfirmaTransacao();
        } catch (const std::exception& e) {
            std::string erro = e.what();
            try {
                PCancelaTransacao();
            } catch (const std::exception&) {
            }
            plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro durante a alteração do cliente:\r" + erro);
            return;
        }
    } else {
        if (!plat::ConfirmDefaultNo("Confirma exclusão deste cliente?", "Confirmação")) return;
        try {
            PIniciaTransacao();
            if (UsaMvInteg) GeraMvIntegDataSet("Cliente", codigo, "E", dados_.LeCliente(codigo), "Cliente", con_);
            GravaMovLog("Cliente", codigo, "E", "", con_);
            dados_.ExcluiCliente(codigo);
            // The supplier link is removed in the transaction of the deletion, so a failure keeps
            // both the customer and its link.
            PDesvinculaFornecedor();
            PConfirmaTransacao();
        } catch (const std::exception& e) {
            std::string erro = e.what();
            try {
                PCancelaTransacao();
            } catch (const std::exception&) {
            }
            plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro durante a exclusão do cliente:\r" + erro);
            return;
        }
    }
    if (naoVolta) return;
    if (identificadoPorChave_ || vindoDaLista_) PVoltaStatus();
    else PExecutaOpcao();
}

// ---------------------------------------------------------------- modes and commands

void TFCadClie::PEntraChave() {
    // Prepares the search for a customer: the fields are emptied, and the code and the document
    // open as keys. F7 later moves on to the trade name and the phone. AguardandoChave tells which
    // of these fields is being used as a key and not as data.
    PCamposLimpa();
    BtOk->setEnabled(true);
    BtImprimir->setEnabled(false);
    CodCliente->setEnabled(true);
    CGCCPF->setEnabled(true);
    AguardandoChave.CpfCnpj = true;
}

void TFCadClie::PExecutaOpcao() {
    EdicaoRecomeca();
    // A failure entering an alteration is told, and the screen stays in the mode.
    try {
        PEntraModo();
    } catch (const std::exception& e) {
        if (ModoCadastro != "A") throw;
        plat::ShowMessage(plat::MsgKind::Information, std::string("Ocorreu algum erro na rotina de alteração,\rMotivo: ") +
                                                          e.what() + "\rPor favor, repita a ação.");
    }
}

void TFCadClie::PEntraModo() {
    // Applies first what the modes share and then the branch of the mode. "P" has no branch of its
    // own: it takes the shared part alone, and OK stays enabled there so that it can take the
    // customer chosen in the list.
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(ModoCadastro != "C");
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista, BtProcura, BtEtiqueta, BtAnterior, BtProximo,
                           BtReceitas, btnRecuperaCPFCNPJ})
        b->setEnabled(false);
    if (EmInclusaoOuAlteracao()) btCopiaDados->setEnabled(false);
    btExportar->setEnabled(false);

    // A customer already shown keeps the way it was found: one found by a key field (in a
    // consultation too) sends the screen back to idle once its change is stored.
    if (ModoCadastro == "I" || !ClienteSelecionado) identificadoPorChave_ = false;
    // The phone keeps its edit mask only while a customer is typed in.
    Fone->SetEditMask(ModoCadastro == "I" ? Parametro(paracad_, "MASCARATELEFONE") : std::string());
    const std::string validade = Parametro(paratlm_, "VALIDADECADASTRO");
    const int dias = paratlm_.Valor("VALIDADECADASTRO").AsInteger();
    (void)validade;
    // The working date of the program is used, not the machine's clock, which serves only when the
    // working date cannot be read. The registration date and the validity below both start from
    // it.
    TDateTime hoje;
    if (!plat::TryStrToDate(DataTrabalhoTexto, hoje)) hoje = plat::Date();
    if (ModoCadastro == "I") {
        SetPainel(0, "Inclusão");
        // Clearing comes before enabling, because enabling looks at the person type, the regime
        // and the reseller box. The other way round it would decide from the previous customer.
        PCamposLimpa();
        PCamposEnabled();
        Desativado->setEnabled(false);
        Dt_Cadastro->SetValue(plat::FormatDateTime("dd/mm/yyyy", hoje));
        BtOk->setEnabled(true);
        BtImportar->setEnabled(true);
        BtImprimir->setEnabled(false);
        btnRecuperaCPFCNPJ->setEnabled(true);
        btnLocaisEntrega->setEnabled(false);
        PageCliente->setCurrentWidget(DadInic);
        btCopiaDados->setEnabled(true);
        // With "M" the clerk types the code, so the field opens and takes the focus. Otherwise the
        // code is generated when OK is pressed, and the focus goes to the first control of the
        // list that is enabled.
        if (Parametro(paracad_, "CODCLIENTEEMP") == "M") {
            CodCliente->setEnabled(true);
            Foca(CodCliente);
        } else {
            CodCliente->setEnabled(false);
            for (QWidget* w : std::initializer_list<QWidget*>{CGCCPF, CliBloqueado, Desativado, CodTipoPes})
                if (w->isEnabled()) {
                    Foca(w);
                    break;
                }
        }
        BtIncluirFoto->setEnabled(false);
        BtCadDigitais->setEnabled(true);
        // With a validity of 30 days the renewal date is filled with the working date plus 30 and
        // locked. With 0 the clerk types it.
        if (dias > 0) {
            Dt_ValCad->setEnabled(false);
            Dt_ValCad->SetValue(plat::FormatDateTime("dd/mm/yyyy", plat::IncDay(hoje, dias)));
        } else {
            Dt_ValCad->setEnabled(true);
        }
    } else if (ModoCadastro == "A") {
        SetPainel(0, "Alteração");
        SetPainel(1, "Para procurar pelo CNPJ/CPF tecle F7");
        if (ClienteSelecionado) {
            PCamposEnabled();
            CodCliente->setEnabled(false);
            BtOk->setEnabled(true);
            BtImprimir->setEnabled(true);
            btContratoAbast->setEnabled(true);
            PageCliente->setCurrentWidget(DadInic);
            Foca(CliBloqueado->isEnabled() ? static_cast<QWidget*>(CliBloqueado)
                 : Desativado->isEnabled() ? static_cast<QWidget*>(Desativado)
                                           : CodTipoPes);
        } else {
            PEntraChave();
            btnRecuperaCPFCNPJ->setEnabled(true);
            PageCliente->setCurrentWidget(DadInic);
            Foca(CodCliente);
        }
        Dt_ValCad->setEnabled(true);
        BtCadDigitais->setEnabled(true);
        TDateTime renovacao;
        // The renewal date stays locked while it lies in the future and opens on the day it falls
        // due, since the test is strict. A blank date or a validity of 0 leaves it open too.
        if (dias > 0 && plat::TryStrToDate(plat::Trim(Dt_ValCad->Texto()), renovacao) && hoje.value < renovacao.value)
            Dt_ValCad->setEnabled(false);
    } else if (ModoCadastro == "E") {
        SetPainel(0, "Exclusão");
        SetPainel(1, "Para procurar pelo CNPJ/CPF tecle F7");
        // With a customer already on view the question and the deletion come at once. Without one,
        // the key fields open and CodClieExit2 goes on with the deletion when the code is found.
        if (ClienteSelecionado) {
            PExclui(false);
        } else {
            PEntraChave();
            BtCadDigitais->setEnabled(false);
            btContratoAbast->setEnabled(false);
            PageCliente->setCurrentWidget(DadInic);
            Foca(CodCliente);
        }
    } else if (ModoCadastro == "C") {
        SetPainel(0, "Consulta");
        SetPainel(1, "Para procurar pelo CNPJ/CPF tecle F7");
        PEntraChave();
        BtCadDigitais->setEnabled(false);
        if (FTFuncoesNivelLocEntrega()) btnLocaisEntrega->setEnabled(true);
        PageCliente->setCurrentWidget(DadInic);
        Foca(CodCliente);
    }
    // The consultations follow the customer's mode.
    if (EmInclusaoOuAlteracao()) {
        for (QWidget* w : std::initializer_list<QWidget*>{BtIncOft, BtExcOft, BtAltOft, GridConsultas}) w->setEnabled(true);
        PHabilitaCamposOftalmologicos(false);
        if (Parametro(paracad_, "DADOSOFTALMOLOGICOSCLI") == "S") PMostraDadosOftalmologicos();
    }
    ImprimirOft->setEnabled(true);
}

void TFCadClie::BtIncClick() {
    ModoCadastro = "I";
    PExecutaOpcao();
}

void TFCadClie::BtAltClick() {
    ModoCadastro = "A";
    PExecutaOpcao();
}

void TFCadClie::BtExcClick() {
    ModoCadastro = "E";
    PExecutaOpcao();
}

void TFCadClie::BtConsClick() {
    ModoCadastro = "C";
    PExecutaOpcao();
    ClienteAMostrar.clear();
    if (Parametro(paratlm_, "BIOCONSULTACADCLI") == "S") {
        // Emptied before the reading, so that a code left from an earlier identification is not
        // taken for the answer of this one.
        TFSenhaBiometrica::CodClienteIdentificado().clear();
        TFSenhaBiometrica::Mostra();
        if (!TFSenhaBiometrica::Cancelado() && !TFSenhaBiometrica::CodClienteIdentificado().empty()) {
            SetTexto(CodCliente, TFSenhaBiometrica::CodClienteIdentificado());
            // Makes the identified code go the same way as one typed and confirmed with Enter.
            SetUltimaTecla(Qt::Key_Return);
            CodClieExit2();
        }
    }
}

void TFCadClie::BtListaClick() { TSelecaoClientes::Abre(2, nullptr); }
void TFCadClie::BtProcuraClick() { TSelecaoClientes::Abre(1, this); }
void TFCadClie::BtEtiquetaClick() { TSelecaoClientes::Abre(3, nullptr); }

// No is the default answer, so an Enter pressed by habit does not throw the typing away.
bool TFCadClie::ConfirmaAbandono() {
    return plat::ShowMessage(plat::MsgKind::Confirmation, "Deseja realmente abortar esta operação?", "Confirmação",
                             {plat::MsgButton::Yes, plat::MsgButton::No}, plat::MsgButton::No) == plat::MsgButton::Yes;
}

void TFCadClie::BtCancelarClick() {
    // The field the click left was not checked: a cancel refused gives it back its focus.
    QPointer<QWidget> deixado = CampoDeixadoAoCancelar();
    if (EmInclusaoOuAlteracao() && !BtOk->hasFocus() && !ConfirmaAbandono()) {
        if (deixado) Foca(deixado);
        return;
    }
    ClienteAMostrar.clear();
    // A cancelled service-order call returns an empty text, where a stored customer returns its
    // code; that is how the caller can tell the two apart.
    if (RetornoCadastroCliente == "OS") {
        ModoCadastro.clear();
        RetornoCadastroCliente.clear();
        FechaPelaTela(*this);
        return;
    }
    PVoltaStatus();
}

void TFCadClie::PVoltaStatus() {
    // What the command leaves is thrown away: the fields go idle unchecked, so no box of a field's
    // check comes over the screen going idle.
    struct Retoma {
        // Turns the field checks back on when the method ends, by whatever way it ends, and only
        // if they were on at the start. The state is taken before DesligaVerificacoes on the next
        // line, and the order of the two must stay so.
        TFCadClie* t;
        bool ligadas;
        ~Retoma() {
            if (ligadas) t->RetomaVerificacoes();
        }
    } retoma{this, VerificacoesLigadas()};
    DesligaVerificacoes();
    CampoDeixadoAoCancelar();
    EdicaoRecomeca();
    vindoDaLista_ = false;
    identificadoPorChave_ = false;
    SetPainel(1, "");
    ClienteSelecionado = false;
    gbContas->hide();
    PReiniciaDadosOftalmologicos();
    for (QWidget* w : std::initializer_list<QWidget*>{BtAltOft, BtIncOft, BtExcOft, GravarOft, BtCancelaOftal})
        w->setEnabled(false);
    // The mode is emptied before the fields are disabled: PCamposNaoEnabled reads it to decide on
    // the notes and on the delivery places button, and would treat the idle screen as an
    // alteration.
    ModoCadastro.clear();
    PCamposNaoEnabled();
    BtReceitas->setEnabled(false);
    PageCliente->setCurrentWidget(DadInic);
    HabilitaOpcao();
    btCopiaDados->setEnabled(false);
    ClienteAMostrar.clear();
}

// Opens alteration and deletion for the customer on view according to the access level, then takes
// them away again where the offline integration forbids them. The second part must come last.
void TFCadClie::PTestaPermissao() {
    const std::string nivel = NivelAcesso();
    if (nivel == "3") {
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
    } else if (nivel == "2") {
        const std::string restrito = NomeClienteConfigurado("ALTERACAONIVEL2");
        BtAlt->setEnabled(restrito.empty() || plat::UpperCase(NomeEmpresaConfigurada) != plat::UpperCase(restrito));
    }
    TTratamentoOffline offline(con_);
    if (offline.verificaModoOffline() && !offline.ehServidor()) {
        if (Parametro(paracad_, "CODCLIENTEEMP") != "S") {
            BtAlt->setEnabled(false);
            BtExc->setEnabled(false);
            if (ModoCadastro == "E") {
                plat::ShowMessage(plat::MsgKind::Warning, "Não é possível excluir este cliente pois existe integração "
                                                          "offline e o mesmo só poderá ser excluído no servidor.");
                BtCancelarClick();
            }
        } else if (plat::Copy(Texto(CodCliente), 1, 2) != CodEmpresaLogada) {
            BtExc->setEnabled(false);
            if (ModoCadastro == "E") {
                plat::ShowMessage(plat::MsgKind::Warning,
                                  "Não é possível excluir este cliente pois o mesmo não pertence a esta filial.");
                BtCancelarClick();
            }
        }
    }
}

bool TFCadClie::CodClieExit2() {
    // A disabled code field means the customer is already settled, or that the code will be
    // generated, so there is nothing to look up. The result says whether the chain of checks may
    // go on: false is also returned after a successful load in an alteration, because the clerk
    // has to edit before confirming.
    if (!CodCliente->isEnabled()) return true;
    if (plat::Trim(Texto(CodCliente)).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Código não pode ficar em branco.", "Alerta");
        PageCliente->setCurrentWidget(DadInic);
        Foca(CodCliente);
        SetUltimaTecla(0);
        return false;
    }
    SetTexto(CodCliente, cadclie::CodigoCompleto(CodCliente));
    lbFornecedor->show();
    CodFornec->show();
    MostraFornecedor->show();
    AguardandoChave = {};
    const bool existe = dados_.ClienteExiste(Texto(CodCliente));
    if (!existe) {
        // In an inclusion a code that does not exist is the wanted case.
        if (ModoCadastro == "I") return true;
        plat::ShowMessage(plat::MsgKind::Warning, "Código não cadastrado.", "Alerta");
        CodCliente->clear();
        PageCliente->setCurrentWidget(DadInic);
        Foca(CodCliente);
        return false;
    }
    if (ModoCadastro == "I") {
        // With generated codes an existing number is no error at this point, since BtOkClick moves
        // on to the next free one. With "M" it is the clerk's own choice and has to be typed
        // again.
        if (Parametro(paracad_, "CODCLIENTEEMP") != "M") return true;
        plat::ShowMessage(plat::MsgKind::Warning, "Cliente já cadastrado.");
        CodCliente->clear();
        Foca(CodCliente);
        return false;
    }
    PMostraDados();
    // Remembered so that, once the change or deletion is done, the screen goes back to idle
    // instead of asking for another customer in the same mode.
    identificadoPorChave_ = true;
    if (ModoCadastro == "E") {
        ClienteSelecionado = true;
        PExclui(false);
        return false;
    }
    if (ModoCadastro == "A") {
        ClienteSelecionado = true;
        PCamposEnabled();
        CodCliente->setEnabled(false);
        PageCliente->setCurrentWidget(DadInic);
        Foca(CliBloqueado->isEnabled() ? static_cast<QWidget*>(CliBloqueado) : Dt_Cadastro);
        return false;
    }
    if (ModoCadastro == "C") {
        PTestaPermissao();
        // Runs after the access test, and touches the data fields but not the command buttons that
        // the test has just opened.
        PCamposNaoEnabled();
        for (QPushButton* b : {BtIncluirFoto, btCopiaDados, btExportar}) b->setEnabled(true);
        if (UsaContaPorFilial) {
            btListarContas->show();
            btListarContas->setEnabled(true);
        }
        Foca(BtProximo);
        ClienteSelecionado = true;
        if (FTFuncoesNivelLocEntrega()) btnLocaisEntrega->setEnabled(true);
    }
    return true;
}

void TFCadClie::CodClienteExit() {
    // A consultation also finds the customer when the code is left for a field (by Tab or a click).
    const bool paraCampo = !qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (TeclaEnter() || (ModoCadastro == "C" && paraCampo)) CodClieExit2();
}

void TFCadClie::DesativadoClick() {
    QPalette p = Desativado->palette();
    p.setColor(QPalette::WindowText, Desativado->isChecked() ? Qt::red : QApplication::palette().color(QPalette::WindowText));
    Desativado->setPalette(p);
}

void TFCadClie::btnVideoTreiClick() {
    const std::string url = RetornaUrlVideo(con_, "CLIENTE");
    const std::string minusculo = plat::LowerCase(url);
    // Only a web address is opened, and through the toolkit, never a shell.
    if (minusculo.rfind("http://", 0) != 0 && minusculo.rfind("https://", 0) != 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro ao tentar abrir a URL do vídeo\rEndereço inválido: " + url);
        return;
    }
    if (!AbreUrl()(url))
        plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro ao tentar abrir a URL do vídeo\r" + url);
}

void TFCadClie::PSelecionaEnderecoCep() {
    TFFiltroCep::TCep r = TFFiltroCep::FSelecionaCep();
    // An empty street means no address was chosen, and the fields keep what they had.
    if (r.rua.empty()) return;
    SetTexto(Endereco, plat::UpperCase(r.rua));
    SetTexto(Bairro, plat::UpperCase(r.bairro));
    SetTexto(Estado, plat::UpperCase(r.estado));
    Cep->SetValue(plat::OnlyDigits(r.cep));
    PreencheCidades(MostraCidade, r.estado);
    SetTexto(CodCidade, r.codCidade);
    PosicionaLista(MostraCidade, r.codCidade);
    Foca(Texto(Endereco).empty() ? static_cast<QWidget*>(Endereco) : Fone);
}

void TFCadClie::PCopiaDadosCliente() {
    const std::string codigo = AbrePesqCliente()();
    if (codigo.empty()) return;
    // The inclusion is entered before the data are copied, because entering it clears the fields
    // and would wipe the copy.
    if (ModoCadastro != "I") {
        ModoCadastro = "I";
        PExecutaOpcao();
    }
    ClienteAMostrar = codigo;
    PMostraDados();
    ClienteAMostrar.clear();
    // The row of the customer copied from is dropped. PGravaDados would otherwise carry its
    // fingerprints and other columns without an edit into the new customer.
    linhaCarregada_ = TLinhaTabela();
    // The names, the code and the document identify the other customer, so they have to be typed
    // anew; the rest of the copied data stays.
    for (QLineEdit* e : {Nome, NomeFantasia, CodCliente}) e->clear();
    CGCCPF->Clear();
    CodCidade->setEnabled(true);
}

std::function<std::string()>& TFCadClie::AbrePesqCliente() {
    // The default opens the customer search as a modal dialog and returns the code it left in
    // CodClientePesq, empty when there is none to copy. The function can be replaced through the
    // returned reference.
    static std::function<std::string()> f = [] {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente();
        TFPesqCliente* tela = FPesqCliente;
        tela->exec();
        delete tela;
        return CodClientePesq;
    };
    return f;
}

void TFCadClie::btnInfoClick() {
    plat::ShowMessage(plat::MsgKind::Information,
                      "Além do Endereço de Entrega Padrão cadastrado acima, \raqui poderão ser cadastrados Locais de "
                      "Entrega alternativos, \rcaso o cliente os possua. Estes Locais poderão ser selecionados \rdurante "
                      "a emissão de um documento de venda");
}

// ---------------------------------------------------------------- search list

void TFCadClie::MontaListaConfigurada() {
    TabelaConfPesquisa = "CLIENTE";
    auto conf = MontaPesquisaConfigurada(con_, "CLIENTE");
    SqlBasePesquisa = conf.sql;
    colunasLista_ = conf.colunas;
}

void TFCadClie::BtPesqClick() {
    // The mode and panel 0 are set before the list is shown, because OK, Enter and HabilitaOpcao
    // recognise the search by them. No query runs yet: the grid stays empty until
    // BtLocalizarClick.
    ModoCadastro = "P";
    SetPainel(0, "Pesquisa");
    MontaListaConfigurada();
    POpNaoVisiveis();
    PCamposNaoVisiveis();
    for (QWidget* w : std::initializer_list<QWidget*>{BtVoltar, LbPesquisa, cbTipoFiltro, EdtPesquisa, BtLocalizar})
        w->show();
    ClienteSelecionado = true;
    GridCliente->show();
    GridCliente->raise();
    FechaListaClientes();
    EdtPesquisa->clear();
    EdtPesquisa->setFocus();
    PExecutaOpcao();
    // Entering the mode changes which buttons are enabled and may move the focus, so it is given
    // to the search text once more.
    EdtPesquisa->setFocus();
}

void TFCadClie::FechaListaClientes(bool novaLista) {
    // Taken apart in the reverse order of building: the helper uses the grid and the model, the
    // grid uses the model, and the model refers to the rows. Freeing the rows first would leave
    // the model reading freed memory. With novaLista false the rows are kept.
    gradeLista_.reset();
    GridCliente->setModel(nullptr);
    modeloLista_.reset();
    if (novaLista) lista_ = std::make_unique<plat::RowSet>();
}

void TFCadClie::BtLocalizarClick() {
    try {
        FechaListaClientes();
        const std::string texto = Texto(EdtPesquisa);
        // The filter comes as a piece of SQL with named parameters and their values. The typed
        // text is bound below and does not become part of the statement.
        auto filtro = MontaFiltroListaClientes(cbTipoFiltro->currentIndex(), texto);
        EdtPesquisa->clear();
        sqlLista_ = SqlBasePesquisa + "\n" + (filtro.filtro.empty() ? std::string() : filtro.filtro) + " Order By Nome";
        plat::db::Query q(con_);
        q.SetSQL(sqlLista_);
        for (const auto& [nome, valor] : filtro.parametros) q.ParamByName(nome).AsString(valor);
        lista_->LoadFromQuery(q);
        std::vector<plat::qt::GridColumn> colunas;
        auto rotulos = LeRotulosCamposLivres(con_);
        for (const auto& c : colunasLista_) {
            // A configured column that the query does not return is skipped, so an outdated
            // setting costs a column and not the whole search.
            if (!lista_->FindField(c.campo)) continue;
            plat::qt::GridColumn g;
            g.field = c.campo;
            // The free fields take the caption configured for them, the others the title from the
            // search settings.
            g.caption = NumeroCampoLivre(c.campo).empty() ? c.titulo : TituloCampoLivre(c.campo, rotulos, "Clie");
            g.hidden = c.oculta;
            colunas.push_back(g);
        }
        modeloLista_ = std::make_unique<plat::qt::RowSetModel>(*lista_, colunas);
        // The grid's titles whole, also in the bold of a chosen row.
        gradeLista_ = std::make_unique<plat::qt::GridHelper>(*GridCliente, *modeloLista_);
        // Every column as wide as its widest text, as the customer search shows them: however few
        // columns are configured, the name is read whole (the grid scrolls sideways instead).
        plat::qt::ColunasCabemOTexto(*GridCliente);
        if (lista_->IsEmpty()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Não existem clientes cadastrados com esses dados.", "Alerta");
            EdtPesquisa->clear();
            EdtPesquisa->setFocus();
        } else {
            GridCliente->setFocus();
            GridCliente->selectRow(0);
        }
    } catch (const std::exception&) {
        plat::ShowMessage(plat::MsgKind::Error, "Erro na pesquisa de clientes.", "Erro");
        EdtPesquisa->clear();
        EdtPesquisa->setFocus();
    }
}

void TFCadClie::PesquisaClick() {
    if (!EhUsuarioTopo(NomeUsuarioLogado)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Você não tem acesso a configuração dos campos de pesquisa.", "Alerta");
    } else {
        TabelaConfPesquisa = "CLIENTE";
        if (AbreConfPesq()) {
            AbreConfPesq()();
        } else {
            // The settings free themselves when they close: on the heap, as the searches make them.
            if (!FConfPesq) FConfPesq = new TFConfPesq(nullptr, &con_);
            FConfPesq->exec();
        }
        // The settings may have changed the columns and the statement, so the old list is closed
        // and both are read again. The clerk has to search anew to see rows.
        FechaListaClientes();
        MontaListaConfigurada();
    }
    if (EdtPesquisa->isVisible() && EdtPesquisa->isEnabled()) EdtPesquisa->setFocus();
}

void TFCadClie::Voltacons() {
    // Taking a customer from the list turns the search into a consultation and records where it
    // came from, so that a later alteration or deletion ends in the idle screen.
    if (ModoCadastro == "P") {
        ModoCadastro = "C";
        vindoDaLista_ = true;
    } else {
        vindoDaLista_ = false;
    }
    std::string codigo;
    if (modeloLista_ && !lista_->IsEmpty()) {
        // The grid counts rows from 0 and the row set from 1, so the first row is record 1. With
        // no current row the first one is taken.
        int linha = GridCliente->currentIndex().isValid() ? GridCliente->currentIndex().row() : 0;
        lista_->SetRecNo(linha + 1);
        codigo = plat::Copy(lista_->FieldByName("CODCLIENTE").AsString(), 1, 8);
        // The code was copied above because the list is closed here. The rows themselves are kept,
        // while the grid lets go of its model.
        FechaListaClientes(false);
        SetTexto(CodCliente, codigo);
        PMostraDados();
    }
    SetPainel(1, "");
    PCamposVisiveis();
    POpVisiveis();
    PCamposNaoEnabled();
    for (QWidget* w : std::initializer_list<QWidget*>{LbPesquisa, cbTipoFiltro, EdtPesquisa, BtLocalizar, GridCliente,
                                                      BtVoltar})
        w->hide();
    PTestaPermissao();
    // The customer may have been deleted since the list was read, or the list may have been empty.
    // The screen then drops the mode and the selection instead of showing a consultation of
    // nobody.
    if (codigo.empty() || !dados_.ClienteExiste(codigo)) {
        PageCliente->setCurrentWidget(DadInic);
        ModoCadastro.clear();
        ClienteSelecionado = false;
        return;
    }
    BtCancelar->setEnabled(true);
    Foca(BtCancelar);
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons, BtProcura, BtEtiqueta}) b->setEnabled(false);
    ClienteSelecionado = true;
    BtOk->setEnabled(false);
    BtImprimir->setEnabled(true);
    BtImportar->setEnabled(false);
    btCopiaDados->setEnabled(true);
    BtIncluirFoto->setEnabled(true);
    if (UsaContaPorFilial) {
        btListarContas->show();
        btListarContas->setEnabled(true);
    }
    btContratoAbast->setEnabled(true);
    if (ModoCadastro != "C") PExecutaOpcao();
}

void TFCadClie::BtVoltarClick() {
    ClienteSelecionado = false;
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtEtiqueta, BtAnterior, BtProximo,
                           BtCancelar, BtProcura})
        b->show();
    for (QWidget* w : std::initializer_list<QWidget*>{LbPesquisa, cbTipoFiltro, EdtPesquisa, BtLocalizar, GridCliente,
                                                      BtVoltar})
        w->hide();
    BtFichaCadastral->setVisible(Parametro(paratlm_, "EXIBEFICHACADASTRALCLIENTE") == "S");
    // Panel 0 is emptied before HabilitaOpcao, which would otherwise take the search as still on
    // view and return without going idle.
    SetPainel(0, "");
    SetPainel(1, "");
    PCamposVisiveis();
    HabilitaOpcao();
}

// ---------------------------------------------------------------- keys and closing

bool TFCadClie::eventFilter(QObject* obj, QEvent* event) {
    // A dropped list's keys are the list's (Esc and Enter close it, Up moves in it).
    if (auto* w = qobject_cast<QWidget*>(obj); w && w->window()->inherits("QComboBoxPrivateContainer"))
        return QDialog::eventFilter(obj, event);
    if (event->type() == QEvent::KeyPress) {
        // A key the control leaves goes on to its parents: the form handles it once per press. The
        // same event met again is that press only on a parent of where it was met: a press whose
        // release went to a box or a search the press opened leaves no trace, and the next press,
        // made where the last one was, is a press of its own.
        auto* w = qobject_cast<QWidget*>(obj);
        // True when the same event arrives again at a parent of the control that first received
        // it. In that case it has been handled already, and a second handling would, for instance,
        // move two fields on one Enter.
        const bool subindo =
            event == teclaVista_ && w && teclaVistaEm_ && w != teclaVistaEm_ && w->isAncestorOf(teclaVistaEm_);
        teclaVista_ = event;
        teclaVistaEm_ = w;
        if (subindo) return QDialog::eventFilter(obj, event);
        auto* k = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(obj, k->key(), k->modifiers())) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        // The release ends the press. Events may be created again at the same address, so
        // forgetting it here keeps the next key from being mistaken for the last one.
        teclaVista_ = nullptr;
    } else if (event->type() == QEvent::FocusIn && obj == GridCliente) {
        // GridClienteEnter: how to take a customer from a list that has some.
        SetPainel(1, lista_ && !lista_->IsEmpty()
                         ? "Pressione <Enter> ou clique duas vezes para consultar os dados.     <ESC> Volta"
                         : "");
    } else if (event->type() == QEvent::FocusOut && obj == EdtPesquisa) {
        // Enter in the search text moves the focus on, as in the other fields, and it is the loss
        // of focus that starts the search. Leaving by Tab or by a click does not search, nor does
        // an empty text.
        const int tecla = UltimaTecla();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && !Texto(EdtPesquisa).empty()) BtLocalizarClick();
    }
    return QDialog::eventFilter(obj, event);
}

bool TFCadClie::FormKeyDown(QObject* obj, int tecla, Qt::KeyboardModifiers mods) {
    (void)mods;
    // The key counts as handled even when the button is disabled or hidden, so it does not travel
    // on to another control.
    auto aciona = [](QPushButton* b) {
        if (b->isEnabled() && b->isVisible()) b->click();
        return true;
    };
    switch (tecla) {
    case Qt::Key_F2: return aciona(BtInc);
    case Qt::Key_F3: return aciona(BtAlt);
    case Qt::Key_F4: return aciona(BtExc);
    case Qt::Key_F5: return aciona(BtCons);
    case Qt::Key_F6: return aciona(BtLista);
    case Qt::Key_F8: return aciona(BtPesq);
    case Qt::Key_F9:
        if (ModoCadastro == "I" && PageCliente->currentWidget() == DadInic) {
            Foca(Cep);
            QFont f = BarraStatus->font();
            f.setBold(false);
            BarraStatus->setFont(f);
        }
        return true;
    case Qt::Key_F11:
        if (Endereco->isEnabled()) PSelecionaEnderecoCep();
        return true;
    case Qt::Key_F12:
        if (btListarContas->isVisible()) {
            PageCliente->setCurrentWidget(Complet);
            btListarContas->click();
        }
        return true;
    case Qt::Key_F7:
        // F7 changes the key used to find a customer, in a circle: code, CPF/CNPJ, trade name,
        // phone and code again. The field that is enabled tells the present step. It works while
        // no customer is selected and the data fields are closed, which the disabled state field
        // shows.
        if ((ModoCadastro == "A" || ModoCadastro == "E" || ModoCadastro == "C") && !ClienteSelecionado &&
            !Estado->isEnabled()) {
            PageCliente->setCurrentWidget(DadInic);
            if (CodCliente->isEnabled()) {
                CodCliente->setEnabled(false);
                NomeFantasia->setEnabled(false);
                CGCCPF->setEnabled(true);
                // The mask is removed because the clerk may type either document: 14 characters
                // hold the digits of a CNPJ, and the 11 of a CPF fit as well.
                CGCCPF->SetEditMask("");
                CGCCPF->setMaxLength(14);
                AguardandoChave.CpfCnpj = true;
                CGCCPF->setFocus();
                SetPainel(1, "Para procurar pelo nome fantasia tecle F7");
            } else if (NomeFantasia->isEnabled()) {
                NomeFantasia->setEnabled(false);
                CGCCPF->setEnabled(false);
                CodCliente->setEnabled(false);
                Fone->setEnabled(true);
                AguardandoChave.Telefone = true;
                Fone->setFocus();
                SetPainel(1, "Para procurar pelo código tecle F7");
            } else if (CGCCPF->isEnabled()) {
                CodCliente->setEnabled(false);
                CGCCPF->setEnabled(false);
                NomeFantasia->setEnabled(true);
                AguardandoChave.NomeFantasia = true;
                NomeFantasia->setFocus();
                SetPainel(1, "Para procurar pelo telefone tecle F7");
            } else if (Fone->isEnabled()) {
                CodCliente->setEnabled(true);
                Fone->setEnabled(false);
                CGCCPF->setEnabled(false);
                AguardandoChave.Telefone = false;
                CodCliente->setFocus();
                SetPainel(1, "Para procurar pelo CNPJ/CPF tecle F7");
            }
        }
        return true;
    case Qt::Key_Escape:
        // Esc closes one layer per press, from the innermost: the search list, the terms panel, a
        // consultation being included, and then the mode itself, with a question in an inclusion
        // or alteration. From the idle screen it closes the dialog.
        if (GridCliente->isVisible()) {
            BtVoltarClick();
            return true;
        }
        if (GbPrazoForma->isVisible()) {
            GbPrazoForma->hide();
            return true;
        }
        if (DataConsulta->isEnabled() && SubModoOftalmologico() == "I") {
            PLimpaCamposOftalmologicos();
            subModoOft_.clear();
            return true;
        }
        if (EmInclusaoOuAlteracao()) {
            if (!ConfirmaAbandono()) return true;
            PReiniciaDadosOftalmologicos();
        }
        if (RetornoCadastroCliente == "OS") {
            ModoCadastro.clear();
            RetornoCadastroCliente.clear();
            FechaPelaTela(*this);
        } else if (ModoCadastro.empty()) {
            if (!ClienteSelecionado && !GridCliente->isVisible() && BtCons->isEnabled()) {
                FechaPelaTela(*this);
            }
        } else {
            PVoltaStatus();
            Endereco->setEnabled(false);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (obj == GridCliente) {
            Voltacons();
            return true;
        }
        // Enter goes on to the control itself in the notes, where it breaks the line, while the
        // accounts panel is open, and on a button. Elsewhere it acts as Tab and moves to the next
        // field.
        if (obj == Observacao || gbContas->isVisible()) return false;
        if (qobject_cast<QPushButton*>(obj)) return false;
        focusNextChild();
        return true;
    case Qt::Key_Up: return TeclaAcima(obj);
    default: return false;
    }
}

void TFCadClie::reject() {
    // Escape goes through the form's own chain; only a close that was allowed ends the dialog.
    if (fechar_) QDialog::reject();
}

void TFCadClie::closeEvent(QCloseEvent* event) {
    // Once the clerk let the screen go, the child window around it closing with it asks nothing
    // more (the mode is still the inclusion's or the alteration's).
    if (fechar_) {
        QDialog::closeEvent(event);
        return;
    }
    FormClose();
    // Set before the base class is called, because QDialog closes through reject(), which does
    // nothing while the flag is off; the dialog would then stay open.
    fechar_ = true;
    QDialog::closeEvent(event);
}

void TFCadClie::FormClose() {
    // Closing without a stored customer empties the request, whereas a code already written there
    // by a successful inclusion is left for the caller.
    if (RetornoCadastroCliente == "OS") RetornoCadastroCliente.clear();
    TParametrosBO::DestroyInstancia();
    roda_.reset();
    if (FCadClie == this) FCadClie = nullptr;
}
