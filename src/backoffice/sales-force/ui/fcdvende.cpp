/*
 * Runs the salesperson registration screen: it builds the form, moves it between new, change,
 * delete and consult modes, checks the typed data and writes it to the database. The button clicks
 * set modo_ and call PExecutaOpcao, which prepares the form for that mode. From there the flow
 * goes through the Exit2 checks, which run on Enter and again in BtOkClick, to Campos, vd::Grava
 * and Regrava. PMostraDados fills the form from the row under the cursor of tabela_, so the cursor
 * must be placed before it is called. The flag consulta_ means a record is already on show, and
 * change and delete then act on it without asking for a code.
 */
#include "backoffice/sales-force/ui/fcdvende.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/telefone.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/labels/ui/etqvend.h"
#include "backoffice/lookups/cepservice.h"
#include "backoffice/lookups/ui/pesqfornece.h"
#include "backoffice/registration/ui/aberturacadastros.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/registries/ui/abrejanela.h"
#include "backoffice/sales-force/metas.h"
#include "backoffice/sales-force/ui/fcadcommeta.h"
#include "backoffice/sales-force/ui/ffiltravendedor.h"
#include "backoffice/sales-force/ui/frmcadmetavend.h"
#include "backoffice/sales-force/ui/fnetworkmarketing.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace vd = vendedores;

// The constructor stores the new window here and Esquece clears it, so the pointer is null when
// the last window built is gone. AbreFCdVende hands it to AbreJanelaUnica.
TFCdVende* FCdVende = nullptr;

namespace {
const TConfigCadastro kVendedor{"FCdVende", "Cadastro de Vendedores", "VENDEND", "CODVENDEDOR", "NOME", 4, 40,
                                "VENDEND2", "NOME;CODVENDEDOR", "Vendend", "CADVENDE"};
} // namespace

// The opener lives in a function-local static and is returned by reference, so a caller can assign
// another function and the screen will run that one instead of the dialog. The five accessors
// below follow the same pattern.
std::function<void(TFCdVende&, int, const std::string&)>& TFCdVende::AbreNiveis() {
    static std::function<void(TFCdVende&, int, const std::string&)> f = [](TFCdVende&, int niveis,
                                                                           const std::string& codigo) {
        TFNetworkMarketing dialogo;
        dialogo.PExecuta(niveis, codigo);
    };
    return f;
}
std::function<void(TFCdVende&, const TRecordVendedor&)>& TFCdVende::AbreComissaoMeta() {
    static std::function<void(TFCdVende&, const TRecordVendedor&)> f = [](TFCdVende& tela, const TRecordVendedor& r) {
        TFCadComMeta dialogo(&tela, cnMirvano().Conexao());
        dialogo.PExecuta(r);
    };
    return f;
}
std::function<void(TFCdVende&)>& TFCdVende::AbreMetaVendedor() {
    static std::function<void(TFCdVende&)> f = [](TFCdVende&) { AbreFrmCadMetaVend(); };
    return f;
}
std::function<std::string(TFCdVende&)>& TFCdVende::EscolheRota() {
    static std::function<std::string(TFCdVende&)> f = [](TFCdVende& tela) { return TFFiltraVendedor::Escolhe(&tela); };
    return f;
}
std::function<void()>& TFCdVende::AbreEtiquetas() {
    static std::function<void()> f = [] { AbreEtqVend(); };
    return f;
}
// The search dialog hands its choice back through global variables. The code is copied before both
// globals are cleared, so a choice made in one search does not come back as the answer of a later
// one. An empty result means nothing was chosen.
std::function<std::string()>& TFCdVende::PesquisaFornecedor() {
    static std::function<std::string()> f = [] {
        TFPesqFornece pesquisa;
        pesquisa.exec();
        const std::string codigo = CodFornecSelecionado;
        CodFornecSelecionado.clear();
        NomeFornecSelecionado.clear();
        return codigo;
    };
    return f;
}

// The order of work matters here: first the widgets, then the parameters and lists, then the
// optional fields shown or hidden by those parameters, and the signal connections after that.
// Filling the lists therefore runs none of the handlers connected below, and those handlers find
// every widget they use already built.
TFCdVende::TFCdVende(QWidget* parent, plat::db::Connection* conexao) : TFCadastroPadrao(kVendedor, parent, conexao) {
    FCdVende = this;
    CodVendedor->setObjectName("CodVendedor");
    Nome->setObjectName("Nome");
    if (auto* l = findChild<QLabel*>("lblDescricao")) {
        l->setObjectName("lblNome");
        l->setText(ToQString("Nome"));
    }
    if (auto* l = findChild<QLabel*>("lblCODVENDEDOR")) l->setObjectName("lblCodigo");
    // The label of a field is found by the name "lbl" plus the field's name, and the optional last
    // argument renames it afterwards. Code that looks a label up later must use the final name:
    // CodTipoPes ends with lblTpPessoa, while CodSupervisor keeps lblCodSupervisor.
    auto edit = [this](const char* nome, const char* rotulo, int limite, bool maiusculas, const char* lbl = nullptr) {
        QLineEdit* e = NovoCampo(nome, rotulo, limite, maiusculas);
        if (lbl)
            if (auto* l = findChild<QLabel*>(ToQString(std::string("lbl") + nome))) l->setObjectName(lbl);
        return e;
    };
    // The object name is set before AdicionaCampo because the label is looked up afterwards by a
    // name made from it, as with lblCGCCPF just below. The field starts disabled, and
    // PCamposEnabled turns it on when an edit begins.
    auto mascara = [this](const char* nome, const char* mask, const char* rotulo) {
        auto* m = new plat::qt::MaskedEdit(mask, this);
        m->setObjectName(nome);
        m->setEnabled(false);
        AdicionaCampo(m, rotulo);
        return m;
    };
    auto lookup = [this](const char* nome) {
        auto* l = new TLookupBox(this);
        l->setObjectName(nome);
        l->setEnabled(false);
        AoLado(l, 3);  // beside its code
        return l;
    };
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        AoLado(b, 1);
        return b;
    };
    Desativado = new TCheckBoxClique("Desativado", this);
    Desativado->setObjectName("Desativado");
    AdicionaCampo(Desativado, nullptr);
    CodTipoPes = edit("CodTipoPes", "Tipo Pessoa", 1, true, "lblTpPessoa");
    MostraTipoPes = new QComboBox(this);
    MostraTipoPes->setObjectName("MostraTipoPes");
    MostraTipoPes->addItems({ToQString("Física"), ToQString("Jurídica")});
    MostraTipoPes->setCurrentIndex(-1);
    AoLado(MostraTipoPes, 3);
    CGCCPF = mascara("CGCCPF", "", "CNPJ/CPF");
    CGCCPF->setMaxLength(18);  // before the person type gives it a mask: a CNPJ with its marks
    if (auto* l = findChild<QLabel*>("lblCGCCPF")) l->setObjectName("lblCnpjCpf");
    InscEst = edit("InscEst", "Inscrição Estadual", 15, true, "lblIE");
    RG = edit("RG", "RG", 15, true);
    Endereco = edit("Endereco", "Endereço", 50, true);
    Bairro = edit("Bairro", "Bairro", 30, true);
    Estado = edit("Estado", "Estado", 2, true);
    CodCidade = edit("CodCidade", "Cidade", 5, false);
    MostraCidade = lookup("MostraCidade");
    BtIncluiCidade = botao("BtIncluiCidade", "Inclui cidade");
    plat::qt::BotaoAoLado(BtIncluiCidade, QKeySequence(Qt::ALT | Qt::Key_D));
    Cep = mascara("Cep", plat::qt::kMascaraCep, "CEP");
    btnCep = botao("btnCep", "...");
    btnCep->setToolTip(ToQString("Clique aqui p/ atualizar o endereço de acordo com o Cep digitado."));
    plat::qt::BotaoAoLado(btnCep, QKeySequence(Qt::ALT | Qt::Key_G));
    Telefone = edit("Telefone", "Telefone", 14, false);
    // A mobile of nine digits written with its marks is longer than the form's 14 characters.
    plat::qt::CampoTelefone(Telefone, 20);
    EMail = edit("EMail", "E-mail", 60, false);
    // The work area comes right before the commission: Enter on a filled area hands the focus to
    // the commission, so the area placed after it would send Enter round for ever.
    CodPraca = edit("CodPraca", "Praça", 4, false);
    MostraPraca = lookup("MostraPraca");
    BtIncluiPraca = botao("BtIncluiPraca", "Inclui Praça");
    plat::qt::BotaoAoLado(BtIncluiPraca, QKeySequence(Qt::ALT | Qt::Key_R));
    Comissao = new TNumEdit(this);
    Comissao->setObjectName("Comissao");
    Comissao->SetDecimals(2);
    Comissao->setMaxLength(6);
    Comissao->setEnabled(false);
    AdicionaCampo(Comissao, "Comissão");
    HoraIni = mascara("HoraIni", "99:99:99;1;_", "Início do Almoço");
    HoraFim = mascara("HoraFim", "99:99:99;1;_", "Fim do Almoço");
    HoraIni->setToolTip("HH:MM:SS");
    HoraFim->setToolTip("HH:MM:SS");
    // The position of each button carries meaning: Tipo() turns the item index into the type
    // letter that the rules on this screen test and Campos() passes the index on for saving.
    // Reordering the captions would change the type a record is given.
    TipoVendedor = new TRadioGroupClique("Tipo", {"Vendedor", "Atendente", "Colaboradores", "Supervisor", "Preposto"}, 5, this);
    TipoVendedor->setObjectName("TipoVendedor");
    AdicionaLargo(TipoVendedor);
    // Two columns of fields: the window then shows them all in the main window without scrolling.
    NovaColunaCampos();
    CodSupervisor = edit("CodSupervisor", "Supervisor", 4, false);
    lblSupervisor = findChild<QLabel*>("lblCodSupervisor");
    MostraSupervisor = lookup("MostraSupervisor");
    CodVendedorResponsavel = edit("CodVendedorResponsavel", "Vendedor Responsável", 4, false);
    lblResponsavel = findChild<QLabel*>("lblCodVendedorResponsavel");
    MostraVendedorResponsavel = lookup("MostraVendedorResponsavel");
    LinksForcaVendaPrepostos = edit("LinksForcaVendaPrepostos", "Links Força de Venda Prepostos", 13, false);
    lblLinks = findChild<QLabel*>("lblLinksForcaVendaPrepostos");
    CodFornec = edit("CodFornec", "Fornecedor", 6, false);
    lblFornecedor = findChild<QLabel*>("lblCodFornec");
    MostraFornec = edit("MostraFornec", nullptr, 60, false);
    MostraFornec->setReadOnly(true);
    AoLado(MostraFornec, 3);
    // Entering the supplier's name sends the focus back to its code, so Tab and Enter pass it by:
    // otherwise the keyboard could never leave the code.
    MostraFornec->setFocusPolicy(Qt::ClickFocus);
    btnImportar = botao("btnImportar", "Importar");
    btnImportar->setToolTip(ToQString("Importar dados do Fornecedor"));
    plat::qt::BotaoAoLado(btnImportar, QKeySequence(Qt::ALT | Qt::Key_M));
    pnlNetworkMarketing = new QGroupBox(this);
    pnlNetworkMarketing->setObjectName("pnlNetworkMarketing");
    auto* ln = new QHBoxLayout(pnlNetworkMarketing);
    ln->addWidget(new QLabel(ToQString("Níveis:"), pnlNetworkMarketing));
    Nivel = new QSpinBox(pnlNetworkMarketing);
    Nivel->setObjectName("Nivel");
    Nivel->setRange(1, 10);
    ln->addWidget(Nivel);
    btnComissao = new QPushButton(ToQString("..."), pnlNetworkMarketing);
    btnComissao->setObjectName("btnComissao");
    btnComissao->setAutoDefault(false);
    btnComissao->setToolTip(ToQString("Informar valores ou percentuais de comissionamento"));
    plat::qt::BotaoAoLado(btnComissao, QKeySequence(Qt::ALT | Qt::Key_K));
    ln->addWidget(btnComissao);
    AdicionaLargo(pnlNetworkMarketing);
    GbRotas = new QGroupBox(ToQString("Rotas"), this);
    GbRotas->setObjectName("GbRotas");
    auto* gr = new QGridLayout(GbRotas);
    for (int i = 0; i < 10; ++i) {
        // The object names do not follow the captions at both ends. For i = 0 the suffix is empty,
        // giving CodRota for "Rota 1"; i = 1 gives CodRota2, i = 8 gives CodRota9, and i = 9 gives
        // CodRota0 for "Rota 10".
        const std::string sufixo = i == 0 ? "" : (i == 9 ? "0" : std::to_string(i + 1));
        auto* e = new QLineEdit(GbRotas);
        e->setObjectName(ToQString("CodRota" + sufixo));
        e->setMaxLength(5);
        e->setEnabled(false);
        auto* l = new TLookupBox(GbRotas);
        l->setObjectName(ToQString("MostraRota" + sufixo));
        l->setEnabled(false);
        // The ten routes fill two blocks of five rows, each block three columns wide for label,
        // code and list. For i = 7 the row is 7 % 5 = 2 and the block starts at column (7 / 5) * 3
        // = 3, so its widgets take columns 3, 4 and 5.
        gr->addWidget(new QLabel(ToQString("Rota " + std::to_string(i + 1)), GbRotas), i % 5, (i / 5) * 3);
        gr->addWidget(e, i % 5, (i / 5) * 3 + 1);
        gr->addWidget(l, i % 5, (i / 5) * 3 + 2);
        CodRota[static_cast<size_t>(i)] = e;
        MostraRota[static_cast<size_t>(i)] = l;
    }
    AdicionaLargo(GbRotas);
    CodEmpresa = edit("CodEmpresa", "Filial", 2, false);
    MostraEmpresa = lookup("MostraEmpresa");
    CodBarras = edit("CodBarras", "Código de Barras", 13, false);
    MudaPrecoPDV = new QCheckBox(ToQString("Pode Mudar Preço"), this);
    MudaPrecoPDV->setObjectName("MudaPrecoPDV");
    AoLado(MudaPrecoPDV, 1);
    Senha = edit("Senha", "Senha", 8, false, "lblSenha");
    Senha->setEchoMode(QLineEdit::Password);
    lblSenha = findChild<QLabel*>("lblSenha");
    SenhaFarmPop = edit("SenhaFarmPop", "Senha  Famácia Popular", 8, false);
    SenhaFarmPop->setEchoMode(QLineEdit::Password);
    lblSenhaFarmPop = findChild<QLabel*>("lblSenhaFarmPop");
    CBPrecoVendedor = new QComboBox(this);
    CBPrecoVendedor->setObjectName("CBPrecoVendedor");
    // The combo is filled in the order of vd::kPrecos, and its index is what Campos() stores in
    // PrecoItem and what PMostraDados gets back from vd::ItemDoPreco. The order must stay the same
    // on both sides.
    for (const std::string& p : vd::kPrecos) CBPrecoVendedor->addItem(ToQString(p));
    CBPrecoVendedor->setCurrentIndex(-1);
    CBPrecoVendedor->setEnabled(false);
    AdicionaCampo(CBPrecoVendedor, "Preço");
    lblPreco = findChild<QLabel*>("lblCBPrecoVendedor");
    btMeta = new QPushButton(ToQString("Metas"), this);
    btMeta->setObjectName("btMeta");
    btMeta->setAutoDefault(false);
    AdicionaCampo(btMeta, nullptr);
    // Its hint for a caption: a button a clerk can read.
    BtEtiqueta = botao("BtEtiqueta", "Etiquetas");
    BtEtiqueta->setToolTip(ToQString("Etiquetas"));

    // The search panel.
    PainelPesquisa = new QWidget(this);
    PainelPesquisa->setObjectName("PainelPesquisa");
    auto* pp = new QVBoxLayout(PainelPesquisa);
    auto* filtros = new QHBoxLayout();
    filtros->addWidget(new QLabel(ToQString("Vendedor:"), PainelPesquisa));
    Vendedor = new QLineEdit(PainelPesquisa);
    Vendedor->setObjectName("Vendedor");
    filtros->addWidget(Vendedor);
    rgrTipoVend = new TRadioGroupClique("Tipo Vendedor",
                                        {"Todos", "Vendedor", "Atendente", "Colaboradores", "Supervisor", "Preposto"}, 3,
                                        PainelPesquisa);
    rgrTipoVend->setObjectName("rgrTipoVend");
    filtros->addWidget(rgrTipoVend);
    filtros->addWidget(new QLabel(ToQString("Praça:"), PainelPesquisa));
    CodPracaPesq = new QLineEdit(PainelPesquisa);
    CodPracaPesq->setObjectName("CodPracaPesq");
    CodPracaPesq->setMaxLength(4);
    filtros->addWidget(CodPracaPesq);
    btnPesquisar = new QPushButton(ToQString("&Pesquisa"), PainelPesquisa);
    btnPesquisar->setObjectName("btnPesquisar");
    btnPesquisar->setAutoDefault(false);
    filtros->addWidget(btnPesquisar);
    pp->addLayout(filtros);
    GridVendedor = new QTableView(PainelPesquisa);
    GridVendedor->setObjectName("GridVendedor");
    GridVendedor->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridVendedor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pp->addWidget(GridVendedor);
    corpo_->addWidget(PainelPesquisa, 1);
    PainelPesquisa->hide();
    PainelDados = this;
    pesquisa_ = std::make_unique<plat::RowSet>();

    // Creation.
    par_ = vd::LeParametros(con_, CodEmpresaLogada);
    tabela_->SetIndice("");
    CarregaListas();
    FAbreFiliais();
    SenhaFarmPop->setVisible(par_.farmaciaPopular);
    lblSenhaFarmPop->setVisible(par_.farmaciaPopular);
    // Network marketing adds the sixth type "Rede".
    if (par_.networkMarketing) {
        // A second group with six types takes the place of the first one in the layout before the
        // old one is deleted. This has to happen before OnClick is assigned further down, or the
        // handler would be attached to the deleted group. It starts disabled like the other
        // fields.
        auto* r = new TRadioGroupClique("Tipo", vd::kTipos, 6, this);
        r->setObjectName("TipoVendedor");
        r->setEnabled(false);
        colunasCampos_->replaceWidget(TipoVendedor, r);  // in the first column of fields
        delete TipoVendedor;
        TipoVendedor = r;
    }
    PMostraRede(par_.networkMarketing);
    CBPrecoVendedor->setVisible(par_.usaPrecoDoVendedor);
    lblPreco->setVisible(par_.usaPrecoDoVendedor);
    telefonia_ = vd::FExisteTelefonia(con_);
    if (telefonia_) btMeta->hide();
    PMarcaObrigatorios();

    TipoVendedor->OnClick = [this] { TipoVendedorClick(); };
    // The type filter of the search panel shares its handler with the type group of the form, so a
    // change to TipoVendedorClick affects both.
    rgrTipoVend->OnClick = [this] { TipoVendedorClick(); };
    Desativado->OnClick = [this] { DesativadoClick(); };
    connect(CodTipoPes, &QLineEdit::textChanged, this, [this] { CodTipoPesChange(); });
    // Qt emits activated only when the user picks an item. Setting the index from code, as
    // PMostraDados and PCamposLimpa do, does not come through here and so does not rewrite
    // CodTipoPes.
    connect(MostraTipoPes, &QComboBox::activated, this, [this](int i) {
        CodTipoPes->setText(i == 1 ? "J" : "F");
        // In Alteração the number keeps at most the 14 characters of a CNPJ.
        if (modo_ == "A" && CGCCPF->Value().size() > 14) CGCCPF->SetValue(CGCCPF->Value().substr(0, 14));
    });
    connect(Estado, &QLineEdit::textChanged, this, [this] { EstadoChange(); });
    // Code and list are kept in step both ways: typing a code moves the list to that key, and
    // picking a row writes its key into the code field. A pick without a key is ignored, so it
    // cannot wipe a code already typed. The other pairs of code and list below work alike.
    connect(CodCidade, &QLineEdit::textChanged, this, [this] { MostraCidade->SetChave(T(CodCidade)); });
    MostraCidade->OnClick = [this] {
        if (!MostraCidade->Chave().empty()) SetT(CodCidade, MostraCidade->Chave());
    };
    connect(CodSupervisor, &QLineEdit::textChanged, this, [this] { MostraSupervisor->SetChave(T(CodSupervisor)); });
    MostraSupervisor->OnClick = [this] {
        if (!MostraSupervisor->Chave().empty()) SetT(CodSupervisor, MostraSupervisor->Chave());
    };
    connect(CodVendedorResponsavel, &QLineEdit::textChanged, this,
            [this] { MostraVendedorResponsavel->SetChave(T(CodVendedorResponsavel)); });
    // Besides copying the key, a pick here is checked at once against the rule on the links of the
    // prepostos. A refusal clears the code, which through textChanged also clears the list.
    // BtOkClick repeats the check, since a code can be typed without using the list.
    MostraVendedorResponsavel->OnClick = [this] {
        if (MostraVendedorResponsavel->Chave().empty()) return;
        SetT(CodVendedorResponsavel, MostraVendedorResponsavel->Chave());
        const std::string m = vd::FValidaLinksPrepostos(con_, T(CodVendedor), Tipo(), T(CodVendedorResponsavel),
                                                        MostraVendedorResponsavel->Texto());
        if (!m.empty()) Aviso(CodVendedorResponsavel, m, true);
    };
    // Qt emits textEdited only for typing by the user, so writing the cleaned text back does not
    // call this handler again. Typing "12a3" leaves "123". The text is replaced only if something
    // was removed, because setText moves the cursor to the end.
    connect(LinksForcaVendaPrepostos, &QLineEdit::textEdited, this, [this] {
        const std::string d = SomenteNumeros(T(LinksForcaVendaPrepostos));
        if (d != T(LinksForcaVendaPrepostos)) SetT(LinksForcaVendaPrepostos, d);
    });
    // The supplier's name has no life of its own: emptying the code empties the name too.
    // PCamposLimpa relies on this, as it clears CodFornec and does not touch MostraFornec.
    connect(CodFornec, &QLineEdit::textChanged, this, [this] {
        if (T(CodFornec).empty()) MostraFornec->clear();
    });
    connect(CodPraca, &QLineEdit::textChanged, this, [this] { MostraPraca->SetChave(T(CodPraca)); });
    MostraPraca->OnClick = [this] {
        if (!MostraPraca->Chave().empty()) SetT(CodPraca, MostraPraca->Chave());
    };
    // Moving through the work areas while their list has the focus (arrow keys on the closed
    // list, or the rows of the open one) takes each area's code at once, which Esc then undoes.
    auto pracaCorrente = [this](int linha) {
        // Index changes also come from SetChave and from reloading the list, and those must not
        // write a code. Requiring the focus or an open popup lets only the user's own movement
        // through.
        if (linha < 0 || !(MostraPraca->hasFocus() || MostraPraca->Aberta())) return;
        const std::string chave = FromQString(MostraPraca->itemData(linha).toString());
        // The comparison with the present text stops the echo: SetT fires textChanged, which calls
        // SetChave on this same list, and by then both sides hold the same key.
        if (!chave.empty() && chave != T(CodPraca)) SetT(CodPraca, chave);
    };
    connect(MostraPraca, &QComboBox::currentIndexChanged, this, pracaCorrente);
    connect(MostraPraca, &QComboBox::highlighted, this, pracaCorrente);
    connect(CodEmpresa, &QLineEdit::textChanged, this, [this] { MostraEmpresa->SetChave(T(CodEmpresa)); });
    MostraEmpresa->OnClick = [this] {
        if (!MostraEmpresa->Chave().empty()) SetT(CodEmpresa, MostraEmpresa->Chave());
    };
    for (size_t i = 0; i < 10; ++i) {
        connect(CodRota[i], &QLineEdit::textChanged, this, [this, i] { MostraRota[i]->SetChave(T(CodRota[i])); });
        MostraRota[i]->OnClick = [this, i] {
            if (!MostraRota[i]->Chave().empty()) SetT(CodRota[i], MostraRota[i]->Chave());
        };
    }
    connect(RG, &QLineEdit::textEdited, this, [this] {
        // Letters and digits only.
        std::string s = T(RG), r;
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // and the limit of 128 drops accented letters whatever the locale says. For example
        // "12.345-X" becomes "12345X".
        for (char c : s)
            if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128) r += c;
        if (r != s) SetT(RG, r);
    });
    connect(btnCep, &QPushButton::clicked, this, [this] { PBuscaCep(); });
    connect(BtIncluiCidade, &QPushButton::clicked, this, [] { AbreCadCid(); });
    connect(BtIncluiPraca, &QPushButton::clicked, this, [] { AbreFCdPracTr(); });
    connect(btnImportar, &QPushButton::clicked, this, [this] { btnImportarClick(); });
    connect(btnComissao, &QPushButton::clicked, this, [this] { btnComissaoClick(); });
    connect(btMeta, &QPushButton::clicked, this, [this] { btMetaClick(); });
    connect(BtEtiqueta, &QPushButton::clicked, this, [this] { BtEtiquetaClick(); });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { btnPesquisarClick(); });
    connect(GridVendedor, &QTableView::doubleClicked, this, [this] { GradeEscolhe(); });
    Cep->installEventFilter(this);
    CodFornec->installEventFilter(this);
    // Rows closer together: both columns of fields, every optional one included, then show whole
    // in the main window maximised on a 768-line display, its frame and the desktop's panel taken.
    for (int i = 0; i < colunasCampos_->count(); ++i)
        if (auto* coluna = qobject_cast<QGridLayout*>(colunasCampos_->itemAt(i)->layout())) coluna->setVerticalSpacing(2);
    // The salesperson's fields and pages are taller than a 768-line display.
    RolaCorpo();
    ObservaFilhos();
}

TFCdVende::~TFCdVende() { Esquece(); }

void TFCdVende::Esquece() {
    // The comparison guards against clearing the pointer of another window: if a second one was
    // built later, the global already points to that one and must stay.
    if (FCdVende == this) FCdVende = nullptr;
}

// --- helpers ------------------------------------------------------------------------------------

std::string TFCdVende::T(QLineEdit* e) const {
    // A masked field has its own idea of its text, so it is read through Texto() and not through
    // the raw text of the line edit. SetT makes the same distinction when writing. Use this pair
    // for the form fields instead of calling text() or setText() directly.
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) return m->Texto();
    return FromQString(e->text());
}

void TFCdVende::SetT(QLineEdit* e, const std::string& s) {
    if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) m->SetValue(s);
    else e->setText(ToQString(s));
}

void TFCdVende::Aviso(QWidget* campo, const std::string& mensagem, bool limpa, const std::string& titulo) {
    // The message comes first and the focus last, because the message box takes the focus while it
    // is open. Clearing the field in between fires its textChanged handler, so a linked list or
    // name is emptied with it.
    plat::ShowMessage(plat::MsgKind::Warning, mensagem, titulo);
    if (limpa)
        if (auto* e = qobject_cast<QLineEdit*>(campo)) {
            if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(e)) m->Clear();
            else e->clear();
        }
    Foca(campo);
}

bool TFCdVende::Mostra(const vd::TResultado& r, QWidget* campo) {
    // A result may carry a message and still pass. With passa true and limpa false the user reads
    // the message and the focus is left alone; a failed check or a cleared field brings the focus
    // back. The return value depends on passa alone, so a message does not by itself stop a save.
    if (!r.mensagem.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, r.mensagem, r.titulo);
        if (r.limpa)
            if (auto* e = qobject_cast<QLineEdit*>(campo)) e->clear();
        if (!r.passa || r.limpa) Foca(campo);
    }
    return r.passa;
}

void TFCdVende::Lista(TLookupBox* l, const std::string& sql, const std::vector<std::string>& valores) {
    std::vector<std::pair<std::string, std::string>> linhas;
    plat::db::Query q(con_);
    q.SetSQL(sql);
    // Parameters are bound by position, and the loop stops at the shorter of the two counts. The
    // query must give the key in its first column and the text to show in its second; the key is
    // trimmed, as the codes it is matched with are in most callers.
    for (int i = 0; i < q.ParamCount() && i < static_cast<int>(valores.size()); ++i)
        q.Params(i).AsString(valores[static_cast<size_t>(i)]);
    for (q.Open(); !q.Eof(); q.Next())
        linhas.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    // The selected key is kept aside and set again after the refill, so reloading a list in the
    // middle of an edit does not lose the choice on show.
    const std::string chave = l->Chave();
    l->Preenche(linhas);
    l->SetChave(chave);
}

void TFCdVende::CarregaListas() {
    Lista(MostraPraca, "select CodPraca, Descricao\nfrom practra\ngroup by CodPraca, Descricao");
    Lista(MostraSupervisor, "SELECT CODVENDEDOR, NOME FROM VENDEND\nWHERE TIPOVENDEDOR In ('S', 'R')");
    // A salesperson cannot be responsible for himself, so his own code is left out, as are the
    // prepostos. With no code on the form "0" is bound in its place, so the comparison in the SQL
    // still has a value to work with.
    Lista(MostraVendedorResponsavel,
          "SELECT CODVENDEDOR, NOME FROM VENDEND\nWHERE TIPOVENDEDOR <> 'P' AND  CODVENDEDOR <> :CODVENDEDOR",
          {plat::Trim(T(CodVendedor)).empty() ? "0" : plat::Trim(T(CodVendedor))});
    for (TLookupBox* l : MostraRota) Lista(l, "Select CodRota, NomeRota From Rotas\nOrder By NomeRota");
    CarregaCidades();
}

// The list holds only the cities of the state now typed in Estado. It has to be loaded again
// whenever the state changes, or a city code would be looked up among the cities of another state.
void TFCdVende::CarregaCidades() {
    Lista(MostraCidade, "SELECT CODCIDADE, CIDADE FROM CIDADES WHERE ESTADO = :E ORDER BY CIDADE", {plat::Trim(T(Estado))});
}

std::string TFCdVende::Tipo() const { return vd::LetraDoTipo(TipoVendedor->ItemIndex()); }

std::vector<QWidget*> TFCdVende::Todos() const {
    // This is the master list behind enabling, disabling and showing the fields, so a new field
    // has to be added here to follow the mode. CodVendedor, btMeta and the responsible
    // salesperson's code and list are left out on purpose of the loop in PCamposEnabled: their
    // state depends on the mode or the type and is set separately.
    std::vector<QWidget*> v{Desativado, Nome, btnCep, Endereco, Bairro, CodCidade, MostraCidade, Estado, Cep, CodPraca,
                            MostraPraca, Telefone, Comissao, HoraIni, HoraFim, EMail, InscEst, RG, TipoVendedor, Senha,
                            BtIncluiCidade, BtIncluiPraca, CodTipoPes, MostraTipoPes, CGCCPF, MudaPrecoPDV,
                            CodSupervisor, MostraSupervisor, LinksForcaVendaPrepostos, CodEmpresa, MostraEmpresa,
                            CBPrecoVendedor, CodBarras, SenhaFarmPop};
    for (size_t i = 0; i < 10; ++i) {
        v.push_back(CodRota[i]);
        v.push_back(MostraRota[i]);
    }
    return v;
}

std::vector<QWidget*> TFCdVende::Extras() const { return Todos(); }

bool TFCdVende::ClienteOffline() {
    // True only for a machine working in offline mode that is not the server. The question is
    // asked again on each call, so the buttons follow the mode as it stands at that moment.
    // Callers use it to withdraw new, change, delete and goals.
    TTratamentoOffline offline(con_);
    return offline.verificaModoOffline() && !offline.ehServidor();
}

// --- screen states ------------------------------------------------------------------------------

void TFCdVende::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // Only a screen with no mode in progress goes back to its starting state. Without this test,
    // hiding and showing the window during an edit would disable the fields being typed.
    if (modo_.empty()) HabilitaOpcao();
    PRotasVisiveis();
}

void TFCdVende::FormActivate() {
    // Work areas and cities added in their registries meanwhile can be chosen.
    Lista(MostraPraca, "select CodPraca, Descricao\nfrom practra\ngroup by CodPraca, Descricao");
    CarregaCidades();
}

void TFCdVende::PRotasVisiveis() { GbRotas->setVisible(!TProgramasChamadores::OcultaRotas()); }

// Brings the screen back to rest: no mode, no record on show, fields disabled, and buttons set by
// the user's access level. Level 3 gives every operation, level 2 all but delete, level 1 only
// consult and search. With another level the operation buttons are left as they were.
void TFCdVende::HabilitaOpcao() {
    EdicaoRecomeca();
    BtOk->setEnabled(false);
    SetPainel(0, "");
    SetPainel(1, "");
    consulta_ = false;
    modo_.clear();
    PCamposNaoEnabled();
    BtAnterior->setEnabled(false);
    BtProximo->setEnabled(false);
    const std::string n = NivelAcessoForm(cfg_.nomeForm);
    if (n == "3" || n == "2") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        BtExc->setEnabled(n == "3");
        BtCancelar->setEnabled(false);
        Foca(BtInc);
    } else if (n == "1") {
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtLista, BtCancelar}) b->setEnabled(false);
        Foca(BtCons);
    }
    // This comes after the access levels because it must win over them: on an offline client even
    // level 3 gets no new, change or delete.
    if (ClienteOffline())
        for (QPushButton* b : {BtInc, BtAlt, BtExc}) b->setEnabled(false);
}

// Used when a record comes on show. It only adds what the level allows: level 2 turns on change
// and leaves the delete button as it was, and level 1 touches neither. The offline test comes last
// so that it overrides both.
void TFCdVende::PTestaPermissaoVendedor() {
    const std::string n = NivelAcessoForm(cfg_.nomeForm);
    if (n == "3") {
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
    } else if (n == "2") {
        BtAlt->setEnabled(true);
    }
    if (ClienteOffline()) {
        BtAlt->setEnabled(false);
        BtExc->setEnabled(false);
    }
}

void TFCdVende::HabilitaMetas() {
    btMeta->setEnabled(!plat::Trim(T(CodVendedor)).empty());
    if (ClienteOffline()) btMeta->setEnabled(false);
}

void TFCdVende::GuardaNiveis() {
    // The levels are copied when an edit begins so that PCancelaNiveis can put them back. The code
    // is kept with them, because the restore must go to this salesperson whatever the form holds
    // by then. With an empty code nothing is kept and the flag stays false.
    niveisDe_ = plat::Trim(T(CodVendedor));
    niveisIniciais_ = niveisDe_.empty() ? std::vector<vd::TNivel>{} : vd::LeNiveis(con_, niveisDe_);
    niveisGuardados_ = !niveisDe_.empty();
}

// Prepares the form for modo_, which the caller must have set. It starts by disabling everything,
// so each branch only has to turn on what its mode needs. It also runs again after a save, with
// modo_ unchanged, to offer a fresh form or ask for the next code.
void TFCdVende::PExecutaOpcao() {
    EdicaoRecomeca();
    PCamposNaoEnabled();
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    CarregaListas();
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        SetPainel(1, "*** Para procurar o endereço pelo CEP - Tecle F9 ***");
        QFont f = BarraStatus->font();
        f.setBold(true);
        BarraStatus->setFont(f);
        BtOk->setEnabled(true);
        PCamposLimpa();
        PCamposEnabled();
        CodVendedor->setEnabled(false);
        Foca(Nome);
        TipoVendedor->SetItemIndex(0);
        CBPrecoVendedor->setCurrentIndex(0);
        niveisGuardados_ = false;
        // The new form from its top, where the name is typed.
        if (auto* rolagem = findChild<QScrollArea*>("RolagemCorpo")) {
            rolagem->verticalScrollBar()->setValue(0);
            rolagem->horizontalScrollBar()->setValue(0);
        }
        // The snapshot is taken after the default type and price level are set, so those defaults
        // do not count as typing. BtOkClick compares the form with it and does nothing when they
        // are equal. A default set after this line in this method would make an untouched form
        // look edited.
        inclusaoIntocada_ = Campos();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        BtOk->setEnabled(true);
        const bool agente = Tipo() == "P";
        CodVendedorResponsavel->setEnabled(agente);
        MostraVendedorResponsavel->setEnabled(agente);
        if (consulta_) {
            PCamposEnabled();
            HabilitaMetas();
            CodVendedor->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            Foca(Nome);
            GuardaNiveis();
        } else {
            PCamposLimpa();
            CodVendedor->setEnabled(true);
            Foca(CodVendedor);
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        // With a record on show the deletion starts at once. PExclui itself brings the screen to
        // its next state, by way of Voltacons or of PExecutaOpcao again, so nothing more is set in
        // this branch.
        if (consulta_) {
            PExclui(false);
        } else {
            PCamposLimpa();
            BtOk->setEnabled(true);
            CodVendedor->setEnabled(true);
            Foca(CodVendedor);
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        CodVendedor->setEnabled(true);
        Foca(CodVendedor);
    }
    PConfiguraPrepostos();
}

void TFCdVende::PCamposEnabled() {
    // Everything is turned on first and the exceptions follow, which is why the order cannot be
    // swapped. Type R has no commission, and only types V and C have a password. The type must
    // already be on the form when this is called, since Tipo() reads it from there.
    for (QWidget* w : Todos()) w->setEnabled(true);
    Comissao->setEnabled(Tipo() != "R");
    const bool senha = Tipo() == "V" || Tipo() == "C";
    Senha->setEnabled(senha);
    lblSenha->setEnabled(senha);
    PHabilitaRede(par_.networkMarketing);
}

void TFCdVende::PCamposNaoEnabled() {
    for (QWidget* w : Todos()) w->setEnabled(false);
    for (QWidget* w : std::vector<QWidget*>{btMeta, CodVendedor, CodVendedorResponsavel, MostraVendedorResponsavel})
        w->setEnabled(false);
    PHabilitaRede(false);
}

// Empties the form and changes neither modo_ nor consulta_. Clearing a code also fires its
// textChanged handler, which resets the linked list.
void TFCdVende::PCamposLimpa() {
    for (QLineEdit* e : {CodVendedor, Nome, Endereco, Bairro, CodCidade, Estado, CodPraca, Telefone, EMail, InscEst, RG,
                         Senha, SenhaFarmPop, CodTipoPes, CodSupervisor, CodEmpresa, CodVendedorResponsavel,
                         LinksForcaVendaPrepostos, CodFornec, CodBarras})
        e->clear();
    for (QLineEdit* e : CodRota) e->clear();
    for (plat::qt::MaskedEdit* m : {Cep, HoraIni, HoraFim, CGCCPF}) m->Clear();
    // The mask is removed because it depends on the person type, which is emptied here as well.
    // The next record or the next entry into the field sets the right one.
    CGCCPF->SetEditMask("");
    Comissao->clear();
    for (TLookupBox* l : {MostraCidade, MostraSupervisor, MostraVendedorResponsavel, MostraPraca, MostraEmpresa})
        l->SetChave("");
    for (TLookupBox* l : MostraRota) l->SetChave("");
    Desativado->SetChecked(false);
    MudaPrecoPDV->setChecked(false);
    MudaPrecoPDV->setEnabled(false);
    MostraTipoPes->setCurrentIndex(-1);
    TipoVendedor->SetItemIndex(-1);
    CBPrecoVendedor->setCurrentIndex(-1);
    Nivel->setValue(1);
}

void TFCdVende::PMostraDados() {
    if (tabela_->IsEmpty()) return;
    // The cursor of tabela_ gives only the code; the fields come from a fresh read of the
    // database. If the table is empty or the record is gone, the method leaves before touching
    // anything and the form keeps what it had.
    const auto lido = vd::Le(con_, tabela_->Texto("CODVENDEDOR"));
    if (!lido) return;
    const vd::TVendedor& v = *lido;
    GbRotas->show();
    CodPraca->show();
    SetT(CodVendedor, v.CodVendedor);
    SetT(Nome, v.Nome);
    SetT(Endereco, v.Endereco);
    SetT(Bairro, v.Bairro);
    // The state goes in before the city: its textChanged handler runs EstadoChange, and the city
    // code that follows is then matched in a list that depends on the state.
    SetT(Estado, v.Estado);
    SetT(CodCidade, v.CodCidade);
    Cep->SetValue(plat::Trim(v.Cep));
    SetT(CodPraca, v.CodPraca);
    Comissao->SetValue(v.Comissao);
    HoraIni->SetValue(vd::HoraMostrada(v.HoraIni));
    HoraFim->SetValue(vd::HoraMostrada(v.HoraFim));
    SetT(EMail, v.EMail);
    SetT(InscEst, v.InscEst);
    SetT(RG, v.RG);
    SetT(Senha, v.SenhaTransf);
    SetT(SenhaFarmPop, v.SenhaFarmPop);
    SetT(CodSupervisor, v.CodSupervisor);
    SetT(CodFornec, v.CodFornec);
    // Setting the text raises no focus event, so the check that normally runs on leaving the field
    // is called by hand. Here saindoFornec_ is false, which tells this call apart from a real
    // exit.
    CodFornecExit2();
    SetT(CodBarras, v.CodBarrasVend);
    CodEmpresa->show();
    MostraEmpresa->show();
    // CPF/CNPJ and person type.
    std::string d = plat::Trim(v.CGCCPF);
    // The marks are removed so that the length can tell the person type. "12.345.678/0001-95" has
    // 18 characters and becomes 14 digits, a CNPJ, so item 1 (Jurídica) is chosen; 11 digits are a
    // CPF and choose item 0 (Física).
    for (const char* c : {".", "-", "/", "_"}) d = SubstituiTexto(d, c, "");
    CGCCPFCarregado = v.CGCCPF;
    if (!plat::Trim(v.CGCCPF).empty()) {
        if (d.size() == 11) MostraTipoPes->setCurrentIndex(0);
        else if (d.size() == 14) MostraTipoPes->setCurrentIndex(1);
    } else {
        MostraTipoPes->setCurrentIndex(-1);
        CodTipoPes->clear();
        CGCCPF->Clear();
    }
    // CodTipoPes is written first because its textChanged handler runs CodTipoPesChange. The mask
    // and then the digits come after it, so they have the last word on what the field shows.
    if (MostraTipoPes->currentIndex() == 0) {
        CodTipoPes->setText("F");
        CGCCPF->SetEditMask("999.999.999-99;0;_");
        CGCCPF->SetValue(d);
    } else if (MostraTipoPes->currentIndex() == 1) {
        CodTipoPes->setText("J");
        CGCCPF->SetEditMask("99.999.999/9999-99;0;_");
        CGCCPF->SetValue(d);
    } else {
        CodTipoPes->clear();
    }
    // Only "N" counts as deactivated. A blank or any other value in Ativo shows the salesperson as
    // active.
    Desativado->SetChecked(plat::Trim(v.Ativo) == "N");
    SetT(Telefone, FormataTelefone(v.Telefone));
    // The type has to be on the form before the lines that follow, because they call Tipo() to
    // decide on the responsible salesperson, the supervisor and the links.
    TipoVendedor->SetItemIndex(vd::IndiceDoTipo(v.TipoVendedor));
    if (Tipo() == "P") SetT(CodVendedorResponsavel, plat::Trim(v.CodVendedorResponsavel));
    const bool supervisor = Tipo() == "S";
    lblSupervisor->setVisible(!supervisor);
    CodSupervisor->setVisible(!supervisor);
    MostraSupervisor->setVisible(!supervisor);
    if (par_.usaVendedor2 == "S") {
        LinksForcaVendaPrepostos->setVisible(Tipo() == "V");
        lblLinks->setVisible(Tipo() == "V");
    }
    SetT(LinksForcaVendaPrepostos, plat::Trim(v.LinksForcaVendaPrepostos));
    for (size_t i = 0; i < 10; ++i) SetT(CodRota[i], plat::Trim(v.CodRota[i]));
    MudaPrecoPDV->setChecked(plat::Trim(v.MudaPrecoPDV) == "S");
    SetT(CodEmpresa, plat::Trim(v.CodEmpresa));
    const int item = vd::ItemDoPreco(v.PrecoVendedor);
    if (item >= 0) CBPrecoVendedor->setCurrentIndex(item);
    // Loaded again for the code just read, since the exclusion of the salesperson himself is part
    // of the query and the list may still have been built for another code.
    Lista(MostraVendedorResponsavel,
          "SELECT CODVENDEDOR, NOME FROM VENDEND\nWHERE TIPOVENDEDOR <> 'P' AND  CODVENDEDOR <> :CODVENDEDOR",
          {plat::Trim(v.CodVendedor)});
    Nivel->setValue(vd::ContaNiveis(con_, v.CodVendedor, Tipo()));
    // GbRotas was shown above without condition, so the setting that hides the routes has to be
    // applied again at the end.
    PRotasVisiveis();
}

// Checks the code and, when it is found, carries out the step the mode is waiting for: load for
// change, delete or show. A disabled code field passes at once, which is what lets BtOkClick call
// this during a new form or a loaded change without loading the record again over the typing.
bool TFCdVende::CodigoExit2() {
    if (!CodVendedor->isEnabled()) return true;
    if (plat::Trim(T(CodVendedor)).empty()) {
        Aviso(CodVendedor, "Código não pode ficar em branco!", false);
        return false;
    }
    // Codes are looked up with four digits, so typing "7" searches for "0007". The padded form is
    // also written back to the field.
    const std::string codigo = StrZero(T(CodVendedor), 4);
    SetT(CodVendedor, codigo);
    const bool achou = tabela_->Localiza("CODVENDEDOR", codigo);
    if (!achou) {
        if (modo_ == "I") return true;
        Aviso(CodVendedor, "Código não cadastrado!", true);
        return false;
    }
    if (modo_ == "I") {
        Aviso(CodVendedor, "Código já cadastrado!", true);
        return false;
    }
    PMostraDados();
    if (modo_ == "A") {
        // PCamposEnabled depends on the type and so comes after PMostraDados. The code is then
        // locked, because the save uses it as the key of the record being changed. GuardaNiveis
        // below takes its copy before the user can open the levels.
        PCamposEnabled();
        CodVendedor->setEnabled(false);
        const bool agente = Tipo() == "P";
        CodVendedorResponsavel->setEnabled(agente);
        MostraVendedorResponsavel->setEnabled(agente);
        Foca(Nome);
        HabilitaMetas();
        GuardaNiveis();
    } else if (modo_ == "E") {
        PExclui(false);
    } else if (modo_ == "C") {
        BtOk->setEnabled(false);
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
        PTestaPermissaoVendedor();
        // This also disables the code field and the goals button, so HabilitaMetas has to come
        // later. Setting consulta_ to true is what makes a following change or delete act on this
        // record.
        PCamposNaoEnabled();
        Foca(BtProximo);
        consulta_ = true;
        HabilitaMetas();
    }
    return true;
}

bool TFCdVende::DescricaoExit2() {
    if (!Nome->isEnabled()) return true;
    if (T(Nome).empty()) {
        Aviso(Nome, "O nome do vendedor não pode ficar em branco!", false);
        return false;
    }
    return true;
}

bool TFCdVende::ComissaoExit2() {
    // Zero is accepted, only a negative value is refused. A disabled field passes, as it does for
    // type R, whose commission cannot be typed.
    if (!Comissao->isEnabled() || Comissao->Value() >= 0) return true;
    Comissao->clear();
    Aviso(Comissao, "Comissão não pode ser menor que zero!", false);
    return false;
}

void TFCdVende::BtIncClick() {
    modo_ = "I";
    PExecutaOpcao();
}

// The mode is set only after the test for an empty table, so a refused click leaves the screen in
// the state it was in. Delete and consult do the same.
void TFCdVende::BtAltClick() {
    if (AvisaVazia()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TFCdVende::BtExcClick() {
    if (AvisaVazia()) return;
    modo_ = "E";
    PExecutaOpcao();
}

void TFCdVende::BtConsClick() {
    if (AvisaVazia()) return;
    modo_ = "C";
    PExecutaOpcao();
}

// Takes the form as it stands, without checking it. The result serves both the save and the test
// for an untouched new form, so a field missing here would be neither saved nor noticed as typed.
vd::TCamposVendedor TFCdVende::Campos() const {
    vd::TCamposVendedor c;
    c.Nome = T(Nome);
    c.Endereco = T(Endereco);
    c.Bairro = T(Bairro);
    c.Estado = T(Estado);
    c.CodCidade = T(CodCidade);
    c.Cep = Cep->Value();
    c.Telefone = T(Telefone);
    c.EMail = T(EMail);
    c.Comissao = Comissao->Value();
    c.HoraIni = HoraIni->Texto();
    c.HoraFim = HoraFim->Texto();
    c.CGCCPF = CGCCPF->Texto();
    c.InscEst = T(InscEst);
    c.RG = T(RG);
    c.TipoIndice = TipoVendedor->ItemIndex();
    c.CodSupervisor = T(CodSupervisor);
    c.CodVendedorResponsavel = T(CodVendedorResponsavel);
    c.LinksForcaVendaPrepostos = T(LinksForcaVendaPrepostos);
    c.CodFornec = T(CodFornec);
    c.CodPraca = T(CodPraca);
    for (size_t i = 0; i < 10; ++i) c.CodRota[i] = T(CodRota[i]);
    c.MudaPreco = MudaPrecoPDV->isChecked();
    c.Desativado = Desativado->isChecked();
    c.CodEmpresa = T(CodEmpresa);
    c.CodBarras = T(CodBarras);
    c.Senha = T(Senha);
    c.SenhaFarmPop = T(SenhaFarmPop);
    c.PrecoItem = CBPrecoVendedor->currentIndex();
    return c;
}

// The open table does not show what was written outside it, so it is opened again and the cursor
// put back on the code. PMostraDados and the next or previous buttons start from that position.
void TFCdVende::Regrava(const std::string& codigo) {
    tabela_->Abre();
    tabela_->Localiza("CODVENDEDOR", codigo);
}

void TFCdVende::BtOkClick() {
    // Nothing typed on a new form: nothing to check or save.
    if (modo_ == "I" && inclusaoIntocada_ && Campos() == *inclusaoIntocada_) return;
    // Each check shows its own message and places the focus, so the first failure ends the save
    // with the user on the field at fault. They are repeated here because a field can be left by
    // mouse without its check having run.
    if (!CGCCPFExit2()) return;
    if (!CodigoExit2()) return;
    if (!DescricaoExit2()) return;
    if (!CodTipoPesExit2()) return;
    if (!CodCidadeExit2()) return;
    if (!EstadoExit2()) return;
    if (!ComissaoExit2()) return;
    if (!InscEstExit2()) return;
    if (!CodEmpresaExit2()) return;
    if (!BairroExit2()) return;
    if (!HoraIniExit2() || !HoraFimExit2()) return;
    if (!EMailExit2()) return;
    if (!plat::Trim(T(CodBarras)).empty() && !CodBarrasExit2()) return;
    if (vd::TParametros atual = vd::LeParametros(con_, CodEmpresaLogada); atual.networkMarketing) {
        // The parameters are read again at this point, so a change in network marketing made while
        // the window was open counts for this save. A supervisor who belongs to this salesperson's
        // own network is refused, since that would close the hierarchy into a loop.
        if (!plat::Trim(T(CodSupervisor)).empty() && !vd::FSupervisorForaDaRede(con_, T(CodVendedor), T(CodSupervisor))) {
            plat::ShowMessage(plat::MsgKind::Information,
                              "O supervisor selecionado não pode estar contido na rede deste vendedor!");
            CodSupervisor->clear();
            Foca(CodSupervisor);
            return;
        }
        if (Tipo() == "P" && plat::Trim(T(CodFornec)).empty()) {
            Aviso(CodFornec, "Fornecedor não pode ficar em branco!", false);
            return;
        }
    }
    if (const std::string m = vd::FValidaLinksPrepostos(con_, T(CodVendedor), Tipo(), T(CodVendedorResponsavel),
                                                        MostraVendedorResponsavel->Texto());
        !m.empty()) {
        Aviso(CodVendedorResponsavel, m, true);
        return;
    }
    if (Tipo() == "P" && plat::Trim(T(CodVendedorResponsavel)).empty()) {
        Aviso(CodVendedorResponsavel, "O campo Vendedor Responsável não pode ficar vazio.", false);
        return;
    }
    // Type C needs a password in every case. The other types need one only if both parameters ask
    // for it: temParamdav true and controlaVendedorVenda equal to 1.
    if (plat::Trim(T(Senha)).empty() &&
        (Tipo() == "C" || (par_.temParamdav && par_.controlaVendedorVenda == 1))) {
        plat::ShowMessage(plat::MsgKind::Warning, "A senha não pode ficar em branco.");
        Foca(Senha);
        return;
    }
    auto& banco = con_;
    // The record is written in transaction 2, while PCancelaNiveis uses transaction 1 of the same
    // connection for the levels. Keep the two numbers apart.
    const int id = 2;
    if (modo_ == "I") {
        // The code is asked for only when saving, so a new form that is abandoned takes none. If
        // the write fails the form stays filled, and the next OK asks for a code again.
        const std::string codigo = vd::ProximoCod(banco);
        SetT(CodVendedor, codigo);
        try {
            banco.StartTransaction(id);
            vd::Grava(banco, vd::DoFormulario(Campos(), codigo, par_), true, par_);
            banco.Commit(id);
        } catch (const std::exception& e) {
            banco.Rollback(id);
            plat::ShowMessage(plat::MsgKind::Error, e.what());
            return;
        }
        // This runs after the commit, so a save that was rolled back does not reach the accounting
        // side. It also comes before PExecutaOpcao, which empties the form.
        IntegracaoContabil("I");
        Regrava(codigo);
        PExecutaOpcao();
        // The form is empty again for the next one: the status line says what became of this one.
        SetPainel(1, "Vendedor " + codigo + " gravado.");
    } else if (modo_ == "A") {
        const std::string codigo = plat::Trim(T(CodVendedor));
        try {
            banco.StartTransaction(id);
            vd::Grava(banco, vd::DoFormulario(Campos(), codigo, par_), false, par_);
            // Types other than P keep no levels, so changing the type away from P removes them.
            // This and the deactivation of the dependent prepostos share the transaction of the
            // record: either all of it is stored or none.
            if (Tipo() != "P") vd::PExcluiNiveis(banco, codigo);
            if (Desativado->isChecked() && vd::FPossuiPrepostos(banco, codigo)) vd::PDesativaPrepostos(banco, codigo);
            banco.Commit(id);
        } catch (const std::exception& e) {
            banco.Rollback(id);
            plat::ShowMessage(plat::MsgKind::Error, e.what());
            return;
        }
        // The change is now final. Clearing the flag prevents a later cancel from writing the old
        // levels over the saved ones.
        niveisGuardados_ = false;
        IntegracaoContabil("A");
        Regrava(codigo);
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    } else if (modo_ == "E") {
        // Nothing is deleted here. When a code is typed in delete mode, CodigoExit2 has already
        // gone through PExclui, and this branch only resets the screen.
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    }
}

void TFCdVende::PCancelaNiveis() {
    // The levels go back to what they were when the edit began; levels stored before it stay.
    if ((modo_ != "I" && modo_ != "A") || !niveisGuardados_) return;
    // The old levels go to niveisDe_, the code noted with the copy, and not to the code now on the
    // form. If the write fails it is rolled back and reported, and the flag is cleared all the
    // same, so the restore is tried only once.
    try {
        con_.StartTransaction(1);
        vd::GravaNiveis(con_, niveisDe_, niveisIniciais_);
        con_.Commit(1);
    } catch (const std::exception& e) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
    niveisGuardados_ = false;
}

void TFCdVende::BtCancelarClick() {
    // The levels must be restored first: PCancelaNiveis tests modo_, which HabilitaOpcao clears.
    // In the opposite order it would return without doing anything.
    PCancelaNiveis();
    PCamposLimpa();
    HabilitaOpcao();
}

// Goes back to showing the record after a change, a deletion or the search panel. It reads the
// record at the cursor of tabela_, so after a write Regrava must have run before it.
void TFCdVende::Voltacons() {
    textoPesquisa_.clear();
    PCamposNaoEnabled();
    PMostraDados();
    POpVisiveis();
    BtOk->show();
    for (QWidget* w : std::vector<QWidget*>{CGCCPF, CodTipoPes, MostraTipoPes, MudaPrecoPDV}) w->show();
    BtCancelar->setEnabled(true);
    PainelPesquisa->hide();
    // The loop shows every field, including the optional ones, so those governed by the parameters
    // are hidden again right after it.
    for (QWidget* w : Todos()) w->show();
    SenhaFarmPop->setVisible(par_.farmaciaPopular);
    CBPrecoVendedor->setVisible(par_.usaPrecoDoVendedor);
    BtVoltar->hide();
    PTestaPermissaoVendedor();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    Foca(BtProximo);
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons}) b->setEnabled(false);
    // The mode becomes "P", which none of the branches of PExecutaOpcao or BtOkClick handles, and
    // consulta_ says a record is on show. OK is disabled, as there is nothing to save until the
    // user chooses change or delete.
    modo_ = "P";
    consulta_ = true;
    BtOk->setEnabled(false);
    HabilitaMetas();
    btnImportar->setVisible(par_.networkMarketing);
    CarregaListas();
}

// Three outcomes, tested in this order: links to other records stop the deletion with a message;
// movement leads to an offer to deactivate instead; only a salesperson with neither can be
// deleted. The code comes from the form, so the record must be on show before the call.
void TFCdVende::PExclui(bool semRetorno) {
    const std::string codigo = plat::Trim(T(CodVendedor));
    if (const std::string m = vd::MensagemVinculos(con_, codigo); !m.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, m);
        BtCancelarClick();
        return;
    }
    // Despite the name, an empty text means there is no movement. Any other text describes what
    // was found and goes into the question put to the user.
    if (const std::string mov = vd::FSemMovimento(con_, codigo); !mov.empty()) {
        if (plat::ConfirmDefaultNo(vd::PerguntaDesativacao(mov))) {
            vd::Desativa(con_, codigo);
            Regrava(codigo);
        }
        // Cancelling first clears consulta_, so the delete mode started next asks for another
        // code. Without it, PExecutaOpcao would call PExclui again for the record still on show.
        BtCancelarClick();
        BtExcClick();
        return;
    }
    if (plat::ConfirmDefaultNo(PerguntaExclusao())) {
        // The accounting side is told while the record still exists, since the line after it
        // removes the record.
        IntegracaoContabil("E");
        vd::Exclui(con_, codigo);
        tabela_->Abre();
        // The deleted code can no longer be found exactly, so the cursor goes to the nearest one,
        // and Voltacons then has a neighbour to show.
        tabela_->FindNearest(codigo);
    }
    // The search grid passes true here because the list stays on screen: the steps that bring back
    // the record view or ask for a new code are skipped.
    if (semRetorno) return;
    if (consulta_) Voltacons();
    else PExecutaOpcao();
}

// --- keys ----------------------------------------------------------------------------------------

bool TFCdVende::TeclaEnter(QObject* obj) {
    // The Enter is still the last key while the focus moves on, so a lookup entered this way
    // drops its list open; it is forgotten once the focus has arrived.
    auto segue = [this](QWidget* w, bool ok) {
        // The check has already run by now, as it is an argument of this call. The focus moves on
        // only if the check passed and the field still has it, because a check may itself have
        // sent the focus elsewhere. The key counts as handled even on failure.
        if (ok && w->hasFocus()) focusNextChild();
        ultimaTecla_ = 0;
        return true;
    };
    if (obj == CodVendedor) return segue(CodVendedor, CodigoExit2());
    if (obj == Nome) return segue(Nome, DescricaoExit2());
    if (obj == Comissao) return segue(Comissao, ComissaoExit2());
    if (obj == CGCCPF) return segue(CGCCPF, CGCCPFExit2());
    if (obj == CodTipoPes || obj == MostraTipoPes) return segue(static_cast<QWidget*>(obj), CodTipoPesExit2());
    if (obj == InscEst) return segue(InscEst, InscEstExit2());
    if (obj == Estado) return segue(Estado, EstadoExit2());
    if (obj == CodCidade || obj == MostraCidade) return segue(static_cast<QWidget*>(obj), CodCidadeExit2());
    if (obj == Cep) return segue(Cep, CepExit2());
    if (obj == Bairro) return segue(Bairro, BairroExit2());
    // The address is checked only while a record is being created or changed; in the other modes
    // Enter just moves on.
    if (obj == EMail) return segue(EMail, (modo_ != "I" && modo_ != "A") || EMailExit2());
    if (obj == HoraIni) return segue(HoraIni, HoraIniExit2());
    if (obj == HoraFim) return segue(HoraFim, HoraFimExit2());
    // Leaving the links field checks the badge barcode, another field: that stays Enter's, and Tab
    // moves on from the links field unchecked.
    if (obj == CodBarras || (obj == LinksForcaVendaPrepostos && !SaidaPorTab()))
        return segue(static_cast<QWidget*>(obj), plat::Trim(T(CodBarras)).empty() || CodBarrasExit2());
    if (obj == CodSupervisor) return segue(CodSupervisor, CodSupervisorExit2());
    if (obj == CodVendedorResponsavel) return segue(CodVendedorResponsavel, CodVendedorResponsavelExit2());
    if (obj == CodPraca) return segue(CodPraca, CodPracaExit2());
    if (obj == CodEmpresa || obj == MostraEmpresa) return segue(static_cast<QWidget*>(obj), CodEmpresaExit2());
    for (size_t i = 0; i < 10; ++i)
        if (obj == CodRota[i] || obj == MostraRota[i]) return segue(static_cast<QWidget*>(obj), CodRotaExit2(obj));
    if (obj == CodPracaPesq) return segue(CodPracaPesq, CodPracaPesqExit2());
    return TFRegistro::TeclaEnter(obj);
}

bool TFCdVende::SobeLivre(QObject* obj) {
    // While one of these lists is open the arrow keys move through its rows, and the same holds
    // for the grid and the two combos named at the end. The answer is true in those cases.
    for (TLookupBox* l : {MostraCidade, MostraEmpresa, MostraSupervisor, MostraPraca})
        if (l->Aberta()) return true;
    for (TLookupBox* l : MostraRota)
        if (l->Aberta()) return true;
    return obj == GridVendedor || obj == CBPrecoVendedor || obj == MostraTipoPes;
}

bool TFCdVende::TeclaPropria(QObject*, QKeyEvent* k) {
    // F9 jumps to the postal code only on a new form, and takes away the bold that PExecutaOpcao
    // gave the hint in the status bar. In the other modes the key is still consumed, so it does
    // nothing else.
    if (k->key() == Qt::Key_F9) {
        if (modo_ == "I") {
            Foca(Cep);
            QFont f = BarraStatus->font();
            f.setBold(false);
            BarraStatus->setFont(f);
        }
        return true;
    }
    return false;
}

// Esc undoes the innermost thing first: an open list, then the record on show or the mode, and
// only then the window. Closing a list also clears its code, because moving through the work areas
// has already written one.
void TFCdVende::TeclaEsc() {
    if (MostraPraca->Aberta()) {
        MostraPraca->hidePopup();
        CodPraca->clear();
        Foca(Comissao);
        return;
    }
    if (MostraCidade->Aberta()) {
        MostraCidade->hidePopup();
        CodCidade->clear();
        Foca(CodCidade);
        return;
    }
    for (size_t i = 0; i < 10; ++i)
        if (MostraRota[i]->Aberta()) {
            MostraRota[i]->hidePopup();
            CodRota[i]->clear();
            Foca(CodRota[i]);
            return;
        }
    if (consulta_) {
        BtVoltarClick();
    } else if (!modo_.empty()) {
        PCamposLimpa();
        HabilitaOpcao();
    } else {
        // Inside the main window the screen sits in an MDI subwindow, and that frame is what has
        // to be closed. Otherwise the screen is a window of its own and closes itself.
        if (auto* s = qobject_cast<QMdiSubWindow*>(parentWidget())) s->close();
        else close();
    }
}

bool TFCdVende::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj != GridVendedor) return false;
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: GradeEscolhe(); return true;
        case Qt::Key_Delete:
            // The grid shows its own row set, so the cursor of tabela_ is first moved to the same
            // code. PMostraDados then fills the form from it, and PExclui takes the code from the
            // form. If the code is no longer found, nothing is deleted.
            if (!pesquisa_->IsEmpty() && tabela_->Localiza("CODVENDEDOR", pesquisa_->FieldByName("CODVENDEDOR").AsString())) {
                PMostraDados();
                PExclui(true);
            }
            return true;
        // Returning false lets Esc go on to its normal handling after the typed search text is
        // dropped.
        case Qt::Key_Escape: textoPesquisa_.clear(); return false;
        default: return false;
    }
}

void TFCdVende::AbreListaAoEntrar(QObject* obj, Qt::FocusReason motivo) {
    // Only the list entered with Enter (or, for the price levels, entered by the keyboard in any
    // way) drops open; a click opens it by itself.
    if (motivo == Qt::MouseFocusReason) return;
    auto* combo = qobject_cast<QComboBox*>(obj);
    if (!combo || !combo->isEnabled() || !combo->isVisible() || combo->view()->isVisible()) return;
    if (combo == CBPrecoVendedor) {
        combo->showPopup();
        return;
    }
    // 13 is the Enter key. TeclaEnter keeps it as the last key until the focus has arrived, so a
    // list reached with Tab stays closed.
    if (ultimaTecla_ != 13) return;
    QLineEdit* codigo = nullptr;
    if (combo == MostraTipoPes) codigo = CodTipoPes;
    else if (combo == MostraCidade) codigo = CodCidade;
    else if (combo == MostraVendedorResponsavel) codigo = CodVendedorResponsavel;
    else if (combo == MostraPraca) codigo = CodPraca;
    else if (combo == MostraEmpresa) codigo = CodEmpresa;
    for (size_t i = 0; i < 10 && !codigo; ++i)
        if (combo == MostraRota[i]) codigo = CodRota[i];
    // The list drops open only if its code is still empty, as a filled code needs no choice. A
    // combo without a code field in the table above is left closed too.
    if (!codigo || !plat::Trim(T(codigo)).empty()) return;
    combo->showPopup();
}

bool TFCdVende::eventFilter(QObject* obj, QEvent* event) {
    // A list (or a menu) opening and closing moves the focus with the popup reason, and another
    // window coming and going (a message box) with the window reason: the field is neither
    // entered nor left, so nothing that runs on entering or leaving it runs again.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
        if (r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason) return TFCadastroPadrao::eventFilter(obj, event);
    }
    if (event->type() == QEvent::FocusIn && isVisible()) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (obj == MostraFornec) {
            // The supplier's name is only shown, so entering it, for instance by a click, sends
            // the focus to the code, where a supplier can be typed.
            Foca(CodFornec);
            return TFCadastroPadrao::eventFilter(obj, event);
        }
        if (obj == CGCCPF && CGCCPF->isEnabled()) {
            // The typing mask follows the person type.
            const std::string numero = CGCCPF->Value();
            // The value was read before the mask changes and goes back as digits only. Marks left
            // by the earlier mask would otherwise be laid out again by the new one. With no person
            // type chosen the field has no mask.
            const int tipo = MostraTipoPes->currentIndex();
            CGCCPF->SetEditMask(tipo == 0 ? "999.999.999-99;1;_" : (tipo == 1 ? "99.999.999/9999-99;1;_" : ""));
            std::string d;
            for (char c : numero)
                if (c >= '0' && c <= '9') d += c;
            CGCCPF->SetValue(d);
        } else if (obj == Telefone) {
            // The phone is edited as plain digits and gets its marks back on leaving, in the
            // FocusOut step below.
            SetT(Telefone, ApenasDigitos(T(Telefone)));
        } else if (obj == CodEmpresa) {
            FAbreFiliais();
        } else if (obj == CodCidade && CodCidade->isEnabled()) {
            // An empty state is let through here, because a city code can be typed without it.
            // Only a state that is not registered sends the user back, with the field cleared.
            const std::string uf = plat::Trim(T(Estado));
            if (!uf.empty() && !vd::ChecaEstado(con_, uf).passa) Aviso(Estado, "O estado não está cadastrado!", true);
        } else if (obj == MostraCidade && MostraCidade->isEnabled()) {
            const std::string uf = plat::Trim(T(Estado));
            // The list is stricter than the code field: its rows are the cities of the state, so
            // without a registered state there is nothing to choose from and it is not opened.
            if (uf.empty()) Aviso(Estado, "O estado não pode ficar em branco!", false);
            else if (!vd::ChecaEstado(con_, uf).passa) Aviso(Estado, "O estado não está cadastrado!", true);
            else AbreListaAoEntrar(obj, motivo);
        } else if (obj != MostraCidade) {
            AbreListaAoEntrar(obj, motivo);
        }
    }
    if (event->type() == QEvent::FocusOut && obj == Telefone && isVisible()) SetT(Telefone, FormataTelefone(T(Telefone)));
    if (event->type() == QEvent::FocusOut && isVisible()) {
        // Left for Cancelar or Sair, the typing is being thrown away: a cancel confirmed looks
        // nothing up (and the fields going idle are disabled first).
        QWidget* destino = QApplication::focusWidget();
        const bool descarta = destino == BtCancelar || destino == BtSair;
        if (obj == Cep && Cep->isEnabled() && !descarta) {
            // The postal code is looked up only while street, district, state and city are all
            // blank, so that leaving the field does not replace an address already typed. The
            // button beside the field runs the lookup without this condition.
            if (plat::Trim(T(Endereco)).empty() && plat::Trim(T(Bairro)).empty() && plat::Trim(T(Estado)).empty() &&
                (MostraCidade->Chave().empty() || plat::Trim(T(CodCidade)).empty()))
                PBuscaCep();
        } else if (obj == CodFornec && CodFornec->isEnabled()) {
            // The flag is up only during this call, so CodFornecExit2 can tell a real exit from
            // the call made by PMostraDados. The last key is then forgotten, so the next list
            // entered does not take an earlier Enter for its own.
            saindoFornec_ = true;
            CodFornecExit2();
            saindoFornec_ = false;
            ultimaTecla_ = 0;
        }
    }
    return TFCadastroPadrao::eventFilter(obj, event);
}

QWidget* AbreFCdVende() { return AbreJanelaUnica(FCdVende, "FCdVende"); }

void InstalaVendedores(TMenuPrin* menu) {
    // The previous handler is copied before being replaced, and classes other than TFCdVende are
    // passed on to it. Capturing the static by reference instead would make the new handler call
    // itself without end. With no previous handler, other classes are ignored.
    auto anterior = TRegistrosCliente::Executa();
    TRegistrosCliente::Executa() = [anterior](const std::string& classe, const std::string& titulo) {
        if (classe == "TFCdVende") AbreFCdVende();
        else if (anterior) anterior(classe, titulo);
    };
    // Without a menu only the handler is installed, so the screen can still be opened by its class
    // name.
    if (!menu) return;
    menu->AdicionaEntrada("Vendedores", "mnVendedores", [] { AbreFCdVende(); });
}
