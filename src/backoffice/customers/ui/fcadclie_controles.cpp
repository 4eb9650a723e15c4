// The controls of the customer screen, under the names every other routine of the screen uses.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <string>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/edits.h"
#include "platform/qt/mascaracep.h"
#include "platform/qt/aolado.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/ui/historicocli.h"
#include "backoffice/customers/ui/fcadclie.h"

using plat::qt::ToQString;

namespace {
// Lays a page out as rows of captioned fields, several to a row.
class GradeCampos {
public:
    // Creating the QGridLayout with the page as its parent installs it as the page's layout, so a
    // page must have no layout yet and gets one GradeCampos. The layout and the widgets belong to
    // the page, not to this object, which can go out of scope once the fields are placed.
    explicit GradeCampos(QWidget* pagina) : pagina_(pagina), l_(new QGridLayout(pagina)) {}
    QWidget* Pagina() const { return pagina_; }
    // The common case, one column wide. The template hands back the widget under its own type, so
    // a MaskedEdit or TNumEdit goes straight into its member with no cast.
    template <class W>
    W* Campo(W* w, const char* nome, QLabel** rotulo = nullptr, const char* legenda = nullptr,
             const char* nomeRotulo = nullptr) {
        return CampoLargo(w, nome, 1, rotulo, legenda, nomeRotulo);
    }
    // A field over several columns of its row (a name, an address: their text on view whole), or a
    // box over the whole row.
    template <class W>
    W* CampoLargo(W* w, const char* nome, int colunas, QLabel** rotulo = nullptr, const char* legenda = nullptr,
                  const char* nomeRotulo = nullptr) {
        // The name is copied into the object, so a caller may pass the c_str() of a temporary
        // string, as the address groups do.
        w->setObjectName(nome);
        // Without a caption no label is made, *rotulo stays untouched and the field takes the very
        // next cell. That is how a description list ends up right beside its code field.
        if (legenda) {
            auto* r = new QLabel(ToQString(legenda), pagina_);
            // With no label name given, one is derived from the field: "CartaoCredito1" gives
            // "lblCartaoCredito1". The temporary string lives until the end of this statement,
            // long enough for the name to be copied.
            r->setObjectName(nomeRotulo ? nomeRotulo : (std::string("lbl") + nome).c_str());
            if (rotulo) *rotulo = r;
            // The caption uses up a cell of its own, so a captioned one-column field costs two of
            // the eight.
            l_->addWidget(r, linha_, coluna_++);
        }
        // Zero or less means the rest of the row, counted after any caption: from column 0 that is
        // all 8. The fields that ask for this start a fresh row and have no caption, so there is
        // always width left to span.
        if (colunas <= 0) colunas = 8 - coluna_;
        l_->addWidget(w, linha_, coluna_, 1, colunas);
        coluna_ += colunas;
        // A full row closes itself. The test comes after the field is placed, so a row can run
        // over: a captioned field begun at column 7 puts its caption there and the field in column
        // 8, a ninth column, and only then does the row end.
        if (coluna_ >= 8) Quebra();
        return w;
    }
    // Moves on even when the current row is empty. After a row that filled up and closed itself,
    // an explicit call therefore skips one row number, which stays without widgets; the order of
    // the fields does not change.
    void Quebra() {
        ++linha_;
        coluna_ = 0;
    }
    // Call it last. The row below the fields takes the spare height, so they stay together at the
    // top instead of spreading down a tall page.
    void Fim() { l_->setRowStretch(linha_ + 1, 1); }

private:
    QWidget* pagina_;
    QGridLayout* l_;
    // The next free cell. Between calls coluna_ is 0 to 7, because reaching 8 starts a new row.
    int linha_ = 0;
    int coluna_ = 0;
};

// The small factories below give each widget its parent at once, so Qt deletes it with the page
// and the screen's members can stay plain, non-owning pointers.
QLineEdit* NovoEdit(QWidget* p) { return new QLineEdit(p); }
plat::qt::MaskedEdit* Mascara(QWidget* p, const char* m) { return new plat::qt::MaskedEdit(m, p); }
// Sets the decimals before the field is handed over: 2 for amounts and rates such as
// LimiteCredito, 0 for whole numbers such as PrazoProtesto.
TNumEdit* NovoNumero(QWidget* p, int decimais) {
    auto* n = new TNumEdit(p);
    n->SetDecimals(decimais);
    return n;
}
QComboBox* NovaLista(QWidget* p) { return new QComboBox(p); }
QCheckBox* Caixa(QWidget* p, const char* legenda) { return new QCheckBox(ToQString(legenda), p); }
// A list of descriptions (a seller's name, a city) beside a short code: room for the names.
void LarguraDeNomes(QComboBox* lista) { lista->setMinimumWidth(lista->fontMetrics().averageCharWidth() * 24); }
} // namespace

// Builds the screen from the outside in: a scroll area holding the search row, the customer grid
// and the tabbed pages, then the buttons and the status bar below it, outside the scrolling. Runs
// once per window, before any code touches the control members: a second run would overwrite those
// pointers, and Qt refuses a second layout on the same widget. The order of creation matters too,
// since the focus order follows it by default.
void TFCadClie::CriaControles() {
    setWindowTitle("Cadastro de Clientes");
    // With every page and button row the screen is wider than a 1366 x 768 display: its content
    // scrolls inside a window the display holds.
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* rolagem = new QScrollArea(this);
    rolagem->setObjectName("RolagemCliente");
    // Lets the content grow with the window, so the stretch factors inside it have room to share.
    // Scroll bars come in when the window is smaller than the content's minimum.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    // A click on a tab, a label or the page itself leaves the field's focus alone: the scroll
    // area taking it would leave the field behind unchecked and swallow what is typed next.
    rolagem->setFocusPolicy(Qt::NoFocus);
    auto* conteudo = new QWidget(rolagem);
    conteudo->setObjectName("ConteudoCliente");
    rolagem->setWidget(conteudo);
    externo->addWidget(rolagem);
    auto* raiz = new QVBoxLayout(conteudo);

    // The search controls sit above the pages; hidden until the search list opens.
    auto* busca = new QHBoxLayout();
    // These controls start as children of the window. Adding the row to the layout of the content
    // widget moves them under that widget, so they scroll along with the pages; the grid and the
    // tabs below go the same way.
    LbPesquisa = new QLabel("Digite sua pesquisa:", this);
    LbPesquisa->setObjectName("LbPesquisa");
    cbTipoFiltro = new QComboBox(this);
    cbTipoFiltro->setObjectName("cbTipoFiltro");
    // The entries get the indexes 0 ("Iniciado por") to 5 ("Telefone/Cel") and carry no data of
    // their own. Anything that goes by the index depends on this order, and an entry put in the
    // middle renumbers those after it.
    for (const char* t : {"Iniciado por", "Contendo", "E-Mail", "Nome Fantasia", "CNPJ/CPF", "Telefone/Cel"})
        cbTipoFiltro->addItem(ToQString(t));
    EdtPesquisa = new QLineEdit(this);
    EdtPesquisa->setObjectName("EdtPesquisa");
    // A button that says what it does, as the supplier screen's search says it.
    BtLocalizar = new QPushButton(ToQString("Localizar"), this);
    BtLocalizar->setObjectName("BtLocalizar");
    busca->addWidget(LbPesquisa);
    busca->addWidget(cbTipoFiltro);
    // The only stretch in this row: the text field takes the spare width and the label, list and
    // button keep their own.
    busca->addWidget(EdtPesquisa, 1);
    busca->addWidget(BtLocalizar);
    raiz->addLayout(busca);
    GridCliente = new QTableView(this);
    GridCliente->setObjectName("GridCliente");
    GridCliente->setWordWrap(false);  // one line a customer, as the customer search shows them
    // The grid and the tabs have the same stretch. With both on view they share the spare height;
    // when one is hidden it takes no room and the other gets it all.
    raiz->addWidget(GridCliente, 1);

    PageCliente = new QTabWidget(this);
    PageCliente->setObjectName("PageCliente");
    raiz->addWidget(PageCliente, 1);
    auto pagina = [&](QWidget*& p, const char* nome, const char* texto) {
        // Made without a parent; addTab takes the page over. As p is a reference to the member,
        // the member is set here and the page can be filled as soon as the call returns.
        p = new QWidget();
        p->setObjectName(nome);
        PageCliente->addTab(p, ToQString(texto));
    };
    // The order of these calls is the order of the tabs, with indexes from 0 (DadInic) to 8
    // (Historico). Each page must exist before its block below fills it.
    pagina(DadInic, "DadInic", "Dados Iniciais");
    pagina(Complet, "Complet", "Complementares");
    pagina(CobEnt, "CobEnt", "Cobrança/Entrega/NF-e");
    pagina(Cartoes, "Cartoes", "Cartões");
    pagina(CampPes, "CampPes", "Campos Pessoais");
    pagina(TabProdRural, "TabProdRural", "Produtor Rural");
    pagina(Contatos, "Contatos", "Contatos");
    pagina(DadosOftalmologicos, "DadosOftalmologicos", "Dados Oftalmológicos");
    pagina(Historico, "Historico", "Histórico");

    // Dados Iniciais.
    {
        GradeCampos g(DadInic);
        QWidget* p = DadInic;
        CodCliente = g.Campo(NovoEdit(p), "CodCliente", &lblCodigo, "Código", "lblCodigo");
        // A check box carries its own text, so it gets no caption and takes one cell. This row
        // fills columns 0 and 1 with the code and 2 to 5 with the four fields after it; at six
        // cells it does not close itself and needs the Quebra.
        CliBloqueado = g.Campo(Caixa(p, "Bloqueado"), "CliBloqueado");
        Desativado = g.Campo(Caixa(p, "Desativado"), "Desativado");
        Ativo = g.Campo(new QLabel("(Desativado)", p), "Ativo");
        Usuario = g.Campo(new QLabel(p), "Usuario");
        g.Quebra();
        CodTipoPes = g.Campo(NovoEdit(p), "CodTipoPes", &lblTipoPessoa, "Tipo Pessoa", "lblTipoPessoa");
        MostraTipoPes = g.Campo(NovaLista(p), "MostraTipoPes");
        // The first entry added to an empty list becomes the current one, so the screen starts on
        // "FÍSICA" (index 0), in step with the CPF mask given to CGCCPF just below.
        MostraTipoPes->addItem(ToQString("FÍSICA"));
        MostraTipoPes->addItem(ToQString("JURÍDICA"));
        // This mask has 11 digits, the length of a CPF. A CNPJ has 14, so the field needs another
        // mask before it can take one.
        CGCCPF = g.Campo(Mascara(p, "999.999.999-99;0;_"), "CGCCPF", &lblCpfCnpj, "CNPJ/CPF", "lblCpfCnpj");
        Dt_Cadastro = g.Campo(Mascara(p, "99/99/9999;1;_"), "Dt_Cadastro", &lblDtCadastro, "Cliente Desde", "lblDtCadastro");
        g.Quebra();
        Dt_ValCad = g.Campo(Mascara(p, "99/99/9999;1;_"), "Dt_ValCad", &lblRenovarCadastro, "Renovar Cadastro",
                            "lblRenovarCadastro");
        Dt_Nascimento = g.Campo(Mascara(p, "99/99/9999;1;_"), "Dt_Nascimento", &lblDataNascimento, "Data Nascimento",
                                "lblDataNascimento");
        LimiteCredito = g.Campo(NovoNumero(p, 2), "LimiteCredito", &lbLimiteCredito, "Limite Crédito", "lbLimiteCredito");
        // A null label pointer means that no member keeps this caption. It can still be reached
        // through its object name, "lblPrazoProtesto".
        PrazoProtesto = g.Campo(NovoNumero(p, 0), "PrazoProtesto", nullptr, "Prazo Protesto", "lblPrazoProtesto");
        g.Quebra();
        // Three columns each: caption in 0, Nome in 1 to 3, caption in 4, NomeFantasia in 5 to 7.
        // That makes eight, so the row closes itself.
        Nome = g.CampoLargo(NovoEdit(p), "Nome", 3, &lblNome, "Nome", "lblNome");
        NomeFantasia = g.CampoLargo(NovoEdit(p), "NomeFantasia", 3, &lblNomeFantasia, "Nome Fantasia", "lblNomeFantasia");
        g.Quebra();
        Endereco = g.CampoLargo(NovoEdit(p), "Endereco", 3, &lblEnderecoPrincipal, "Endereço", "lblEnderecoPrincipal");
        edtNumero = g.Campo(NovoEdit(p), "edtNumero", &lblNumero, "Número", "lblNumero");
        edtComplemento = g.Campo(NovoEdit(p), "edtComplemento", nullptr, "Complemento", "lblComplemento");
        g.Quebra();
        Bairro = g.Campo(NovoEdit(p), "Bairro", &lblBairro, "Bairro", "lblBairro");
        Estado = g.Campo(NovoEdit(p), "Estado", &lblEstado, "Estado", "lblEstado");
        CodCidade = g.Campo(NovoEdit(p), "CodCidade", &lblCidade, "Cidade", "lblCidade");
        MostraCidade = g.Campo(NovaLista(p), "MostraCidade");
        // Takes column 7, the last cell of the row: three captioned fields use 0 to 5 and the city
        // list 6. One more field in this row would push the button onto the next one, away from
        // the city.
        BtIncluiCidade = g.Campo(new QPushButton("+", p), "BtIncluiCidade");
        BtIncluiCidade->setToolTip(ToQString("Inclui cidade"));
        // Beside its field, out of the Enter order: the clerk's by click and by F2.
        plat::qt::BotaoAoLadoPelaTela(BtIncluiCidade, ToQString("F2 no código da cidade"));
        g.Quebra();
        Cep = g.Campo(Mascara(p, plat::qt::kMascaraCep), "Cep", &lblCep, "CEP", "lblCep");
        Fone = g.Campo(Mascara(p, ""), "Fone", &lblTelefone, "Telefone", "lblTelefone");
        // Room for 11 digits: two of area code and nine of number.
        Fax = g.Campo(Mascara(p, "(99)99999-9999;0;_"), "Fax", nullptr, "Fax", "lblFax");
        g.Quebra();
        CodOpCel = g.Campo(NovoEdit(p), "CodOpCel", nullptr, "Operadora", "lblOperadora");
        MostraOpCel = g.Campo(NovaLista(p), "MostraOpCel");
        // The caption "Celular" goes with the prefix; the number itself follows in the next cell
        // without one, so the two read as one field.
        PrefixCelular = g.Campo(NovoEdit(p), "PrefixCelular", nullptr, "Celular", "lblCelular");
        Celular = g.Campo(NovoEdit(p), "Celular");
        Contato = g.Campo(NovoEdit(p), "Contato", nullptr, "Contato", "lblContato");
        g.Quebra();
        InscEst = g.Campo(NovoEdit(p), "InscEst", nullptr, "Inscr. Estadual", "lblInscEst");
        InscMun = g.Campo(NovoEdit(p), "InscMun", nullptr, "Inscr. Municipal", "lblInscMun");
        DocEstrangeiro = g.Campo(NovoEdit(p), "DocEstrangeiro", nullptr, "Doc. Estrangeiro", "lblDocEstrangeiro");
        g.Quebra();
        TipoCliente = g.Campo(NovoEdit(p), "TipoCliente", &lblTipoCliente, "Tipo Cliente", "lblTipoCliente");
        MostraTipoCliente = g.Campo(NovaLista(p), "MostraTipoCliente");
        // Each entry's index equals the digit its text begins with, 0 to 8. Keep the two together
        // when adding or moving an entry, or the number shown and the position in the list will
        // disagree.
        for (const char* t : {"0 - Consumidor", "1 - ME", "2 - EPP", "3 - MPR", "4 - PRPP", "5 - PR",
                              "6 - Opt. Crédito Presumido", "7 - Iss Retido", "8 - Condomínio Edifício"})
            MostraTipoCliente->addItem(ToQString(t));
        EMail = g.Campo(NovoEdit(p), "EMail", &lblEmail, "E-mail", "lblEmail");
        g.Quebra();
        ContribuinteICMS = g.Campo(Caixa(p, "Contribuinte ICMS"), "ContribuinteICMS");
        ProtestarCliente = g.Campo(Caixa(p, "Protestar Cliente"), "ProtestarCliente");
        OptanteSimples = g.Campo(Caixa(p, "Optante Simples"), "OptanteSimples");
        CodPais = g.Campo(NovoEdit(p), "CodPais", &lblPais, "País", "lblPais");
        MostraPais = g.Campo(NovaLista(p), "MostraPais");
        // Nothing may be added through g after this: the stretch sits on the row below the last
        // one, and later fields would run into it.
        g.Fim();
    }

    // Complementares.
    {
        GradeCampos g(Complet);
        QWidget* p = Complet;
        CodClasCli = g.Campo(NovoEdit(p), "CodClasCli", &lblStatus, "Status", "lblStatus");
        MostraStatus = g.Campo(NovaLista(p), "MostraStatus");
        CodSegmento = g.Campo(NovoEdit(p), "CodSegmento", &lblSegmento, "Segmento", "lblSegmento");
        MostraSegmento = g.Campo(NovaLista(p), "MostraSegmento");
        g.Quebra();
        CodTranspt = g.Campo(NovoEdit(p), "CodTranspt", nullptr, "Transportadora", "lblTransportadora");
        MostraTransportadora = g.Campo(NovaLista(p), "MostraTransportadora");
        CodVendend1 = g.Campo(NovoEdit(p), "CodVendend1", &lblVendedor, "Vendedor", "lblVendedor");
        MostraVendedor = g.Campo(NovaLista(p), "MostraVendedor");
        g.Quebra();
        CodVendend2Diveva = g.Campo(NovoEdit(p), "CodVendend2Diveva", nullptr, "Vendedor 2 (Exclusivo Diveva)", "lblVendedor2");
        MostraVendedorDiveva = g.Campo(NovaLista(p), "MostraVendedorDiveva");
        edtSUFRAMA = g.Campo(NovoEdit(p), "edtSUFRAMA", &lblSuframa, "SUFRAMA", "lblSuframa");
        g.Quebra();
        CodPrazo = g.Campo(NovoEdit(p), "CodPrazo", nullptr, "Prazo", "lblPrazo");
        MostraPrazo = g.Campo(NovaLista(p), "MostraPrazo");
        CodTVenda = g.Campo(NovoEdit(p), "CodTVenda", &lbCodTVenda, "Tipo Venda", "lbCodTVenda");
        MostraTVenda = g.Campo(NovaLista(p), "MostraTVenda");
        g.Quebra();
        CodRota = g.Campo(NovoEdit(p), "CodRota", &lblRota, "Rota", "lblRota");
        MostraRota = g.Campo(NovaLista(p), "MostraRota");
        CodFornec = g.Campo(NovoEdit(p), "CodFornec", &lbFornecedor, "Fornecedor", "lbFornecedor");
        // Unlike the other descriptions on this page this is a text field, not a list. Being
        // read-only, it shows the supplier beside the code but takes no typing.
        MostraFornecedor = g.Campo(NovoEdit(p), "MostraFornecedor");
        MostraFornecedor->setReadOnly(true);
        g.Quebra();
        CtCtBred = g.Campo(NovoEdit(p), "CtCtBred", &LbCtCtBred, "Conta Contábil", "LbCtCtBred");
        MostraContaContabil = g.Campo(NovaLista(p), "MostraContaContabil");
        HomePage = g.Campo(NovoEdit(p), "HomePage", nullptr, "Home Page", "lblHomePage");
        g.Quebra();
        CarenciaDebitoPDV = g.Campo(NovoNumero(p, 0), "CarenciaDebitoPDV", &LbCarenciaDebitoPDV, "Carência Débito PDV",
                                    "LbCarenciaDebitoPDV");
        DespesasAcessorias = g.Campo(NovoNumero(p, 2), "DespesasAcessorias", &LbDespAcessoria, "Desp. Acessórias",
                                     "LbDespAcessoria");
        RetemPisConfis = g.Campo(Caixa(p, "Retém PIS/COFINS"), "RetemPisConfis");
        RetemIss = g.Campo(Caixa(p, "Retém ISS"), "RetemIss");
        g.Quebra();
        edtAliqIRRFServc = g.Campo(NovoNumero(p, 2), "edtAliqIRRFServc", nullptr, "IRRF Serviços", "lblAliqIRRFServc");
        edtAliqIRRFProd = g.Campo(NovoNumero(p, 2), "edtAliqIRRFProd", nullptr, "IRRF Produtos", "lblAliqIRRFProd");
        g.Quebra();
        grpConfigTrib = g.Campo(new QGroupBox(p), "grpConfigTrib");
        // The group has a simple row of its own inside. Its lists do not pass through Campo, so
        // they set their object names by hand; the same goes for the pre-sale group below.
        auto* lt = new QHBoxLayout(grpConfigTrib);
        cmbCaracTrib = new QComboBox(grpConfigTrib);
        cmbCaracTrib->setObjectName("cmbCaracTrib");
        cmbRegime = new QComboBox(grpConfigTrib);
        cmbRegime->setObjectName("cmbRegime");
        // The first text becomes the current entry, so the list opens on "SIMPLES NACIONAL". Only
        // this list and cmbDetalhe are filled here; cmbCaracTrib is left without entries.
        for (const char* t : {"SIMPLES NACIONAL", "SIMPLES NACIONAL COM EXCESSO SUBLIMITE DE RECEITA BRUTA", "REGIME NORMAL"})
            cmbRegime->addItem(t);
        cmbDetalhe = new QComboBox(grpConfigTrib);
        cmbDetalhe->setObjectName("cmbDetalhe");
        for (const char* t : {"", "LUCRO REAL", "LUCRO PRESUMIDO"}) cmbDetalhe->addItem(t);
        lt->addWidget(cmbCaracTrib);
        lt->addWidget(cmbRegime);
        lt->addWidget(cmbDetalhe);
        g.Quebra();
        // Over the whole row: its title, longer for the billing and fuel-station programs, would
        // widen one column of every row, and the pages past the display.
        grpTPOPadraoPrevenda = g.CampoLargo(new QGroupBox(p), "grpTPOPadraoPrevenda", 0);
        auto* lp = new QHBoxLayout(grpTPOPadraoPrevenda);
        edtTPOPadraoPrevenda = new QLineEdit(grpTPOPadraoPrevenda);
        edtTPOPadraoPrevenda->setObjectName("edtTPOPadraoPrevenda");
        cmbTPOPadraoPrevenda = new QComboBox(grpTPOPadraoPrevenda);
        cmbTPOPadraoPrevenda->setObjectName("cmbTPOPadraoPrevenda");
        lp->addWidget(edtTPOPadraoPrevenda);
        lp->addWidget(cmbTPOPadraoPrevenda);
        g.Quebra();
        Observacao = g.Campo(new QPlainTextEdit(p), "Observacao", nullptr, "Observação", "lblObservacao");
        gbContas = g.Campo(new QGroupBox(p), "gbContas");
        // An explicit hide holds when the page itself is shown: the group, and the button next to
        // it, stay out of sight until something shows them by name. Their cells, columns 2 and 3
        // of the row of Observacao, remain reserved for them.
        gbContas->hide();
        btListarContas = g.Campo(new QPushButton("Contas", p), "btListarContas");
        btListarContas->hide();
        // The terms-and-forms panel opens in a row of its own across the page: in one column beside
        // the others it widened the page past the buttons at its right edge.
        g.Quebra();
        GbPrazoForma = g.CampoLargo(new QGroupBox(p), "GbPrazoForma", 0);
        g.Fim();
        // The lists show their descriptions (a seller's name) beside the short codes, which give
        // them the room they do not need.
        for (QComboBox* l : {MostraStatus, MostraSegmento, MostraTransportadora, MostraVendedor, MostraVendedorDiveva,
                             MostraPrazo, MostraTVenda, MostraRota, MostraContaContabil})
            LarguraDeNomes(l);
    }

    // Cobrança/Entrega/NF-e.
    {
        GradeCampos g(CobEnt);
        QWidget* p = CobEnt;
        // The billing and delivery groups, laid out as the NF-e group below them; their controls are
        // named by the group ("EnderecoCob", "lblCidadeEnt").
        auto grupo = [&](const char* nome, const char* titulo, const std::string& sufixo, QLineEdit*& endereco,
                         QLineEdit*& numero, QLineEdit*& complemento, QLineEdit*& bairro, QLineEdit*& estado,
                         QLineEdit*& codCidade, QComboBox*& cidade, QLineEdit*& cep) {
            // A span of 0 at the start of a row takes all eight columns, which closes the row. The
            // two groups therefore land one below the other with no Quebra between the calls. The
            // pointer is not kept in a member; later code has to find the group by its object
            // name.
            QGroupBox* q = g.CampoLargo(new QGroupBox(ToQString(titulo), p), nome, 0);
            // A second grid, inside the group, with its own count of rows and columns from 0; g
            // goes on counting the rows of the page.
            GradeCampos c(q);
            // Joins base and suffix, "Endereco" and "Cob" giving "EnderecoCob". The string it
            // returns lives until the end of the statement that calls it, which covers the whole
            // Campo call, so its c_str() is valid there and must not be stored.
            auto n = [&sufixo](const char* base) { return base + sufixo; };
            endereco = c.CampoLargo(NovoEdit(q), n("Endereco").c_str(), 3, nullptr, "Endereço", n("lblEndereco").c_str());
            numero = c.Campo(NovoEdit(q), n("edtNumero").c_str(), nullptr, "Número", n("lblNumero").c_str());
            complemento = c.Campo(NovoEdit(q), n("edtComplemento").c_str(), nullptr, "Complemento", n("lblComplemento").c_str());
            c.Quebra();
            bairro = c.Campo(NovoEdit(q), n("Bairro").c_str(), nullptr, "Bairro", n("lblBairro").c_str());
            estado = c.Campo(NovoEdit(q), n("Estado").c_str(), nullptr, "Estado", n("lblEstado").c_str());
            codCidade = c.Campo(NovoEdit(q), n("CodCidade").c_str(), nullptr, "Cidade", n("lblCidade").c_str());
            cidade = c.Campo(NovaLista(q), n("MostraCidade").c_str());
            // Bairro, Estado and Cidade take columns 0 to 5 and the city list 6, so this caption
            // sits in column 7 and the field in column 8. Unlike Cep on the first page, it is a
            // plain text field with no mask.
            cep = c.Campo(NovoEdit(q), n("Cep").c_str(), nullptr, "CEP", n("lblCep").c_str());
        };
        grupo("GroupBoxCob", "Endereço de Cobrança", "Cob", EnderecoCob, edtNumeroCob, edtComplementoCob, BairroCob,
              EstadoCob, CodCidadeCob, MostraCidadeCob, CepCob);
        grupo("GroupBoxEnt", "Endereço de Entrega (Padrão)", "Ent", EnderecoEnt, edtNumeroEnt, edtComplementoEnt, BairroEnt,
              EstadoEnt, CodCidadeEnt, MostraCidadeEnt, CepEnt);
        // The row starts at column 0 because the delivery group above filled its own. The Quebra
        // after it leaves the box alone there and gives the next group a whole row to span.
        chkEnderecoUnico = g.Campo(Caixa(p, "Endereço único"), "chkEnderecoUnico");
        g.Quebra();
        GroupBoxNFe = g.CampoLargo(new QGroupBox(ToQString("Endereço Nota Fiscal Eletrônica"), p), "GroupBoxNFe", 0);
        // Written out instead of calling grupo: the captions here are kept in members, and the
        // names do not follow one pattern of base and suffix ("NumeroNfe" but "edtBairroNfe"). In
        // this part n is the group's grid, no longer the function that joins names.
        GradeCampos n(GroupBoxNFe);
        QWidget* q = GroupBoxNFe;
        EnderecoNfe = n.CampoLargo(NovoEdit(q), "EnderecoNfe", 3, &lblEnderecoNfe, "Endereço", "lblEnderecoNfe");
        NumeroNfe = n.Campo(NovoEdit(q), "NumeroNfe", &lblNumeroNfe, "Número", "lblNumeroNfe");
        ComplementoNfe = n.Campo(NovoEdit(q), "ComplementoNfe", &lblComplementoNfe, "Complemento", "lblComplementoNfe");
        n.Quebra();
        edtBairroNfe = n.Campo(NovoEdit(q), "edtBairroNfe", &lblBairroNfe, "Bairro", "lblBairroNfe");
        edtEstadoNfe = n.Campo(NovoEdit(q), "edtEstadoNfe", &lblEstadoNfe, "Estado", "lblEstadoNfe");
        edtCodCidadeNfe = n.Campo(NovoEdit(q), "edtCodCidadeNfe", &lblCidadeNfe, "Cidade", "lblCidadeNfe");
        cmbMostraCidadeNfe = n.Campo(NovaLista(q), "cmbMostraCidadeNfe");
        // Gives the three city lists a minimum width of 24 average characters, so a city's name
        // has room beside its code. MostraCidadeCob and MostraCidadeEnt are set by the grupo calls
        // above, so this has to come after them.
        for (QComboBox* l : {MostraCidadeCob, MostraCidadeEnt, cmbMostraCidadeNfe}) LarguraDeNomes(l);
        edtCepNfe = n.Campo(NovoEdit(q), "edtCepNfe", &lblCepNfe, "CEP", "lblCepNfe");
        g.Fim();
    }

    // Cartões.
    {
        auto* l = new QVBoxLayout(Cartoes);
        auto grupo = [&](QGroupBox*& gb, const char* nome, QLineEdit*& cartao, const char* nCartao, QLineEdit*& bandeira,
                         const char* nBandeira, QLineEdit*& venc, const char* nVenc, TNumEdit*& limite,
                         const char* nLimite) {
            // gb, like the four fields, is a reference to a member, so each call fills one card's
            // set. The group has no title at this point, only its object name.
            gb = new QGroupBox(Cartoes);
            gb->setObjectName(nome);
            GradeCampos g(gb);
            // With no label name passed, Campo derives it from the field's name. As those end in
            // the card's number, the captions of the two cards get different names: "lblBandeira1"
            // and "lblBandeira2".
            cartao = g.Campo(NovoEdit(gb), nCartao, nullptr, "Cartão", nullptr);
            bandeira = g.Campo(NovoEdit(gb), nBandeira, nullptr, "Bandeira", nullptr);
            venc = g.Campo(NovoEdit(gb), nVenc, nullptr, "Vencimento", nullptr);
            // The fourth captioned field brings the row to eight cells, so each card is exactly
            // one line.
            limite = g.Campo(NovoNumero(gb, 2), nLimite, nullptr, "Limite", nullptr);
            l->addWidget(gb);
        };
        grupo(gbCartao1, "gbCartao1", CartaoCredito1, "CartaoCredito1", Bandeira1, "Bandeira1", VencCartao1, "VencCartao1",
              LimiteCartao1, "LimiteCartao1");
        grupo(gbCartao2, "gbCartao2", CartaoCredito2, "CartaoCredito2", Bandeira2, "Bandeira2", VencCartao2, "VencCartao2",
              LimiteCartao2, "LimiteCartao2");
        // Keeps both cards at the top of the page; the stretch takes the height left over.
        l->addStretch(1);
    }

    // Campos Pessoais.
    {
        auto* l = new QGridLayout(CampPes);
        // The arrays count from 0 and the object names from 1: CampoLivre[0] is "CampoLivre1" and
        // EdCampoLivre[9] is "EdCampoLivre10". Both arrays need at least ten places. The captions
        // are created without text.
        for (int i = 0; i < 10; ++i) {
            CampoLivre[i] = new QLabel(CampPes);
            CampoLivre[i]->setObjectName(QString("CampoLivre%1").arg(i + 1));
            EdCampoLivre[i] = new QLineEdit(CampPes);
            EdCampoLivre[i]->setObjectName(QString("EdCampoLivre%1").arg(i + 1));
            l->addWidget(CampoLivre[i], i, 0);
            l->addWidget(EdCampoLivre[i], i, 1);
        }
    }

    // Produtor Rural.
    {
        auto* l = new QVBoxLayout(TabProdRural);
        ckRevendedor = Caixa(TabProdRural, "Revendedor de agrotóxicos");
        // Placed directly in the page's column and not through a GradeCampos, so its object name
        // has to be set here.
        ckRevendedor->setObjectName("ckRevendedor");
        l->addWidget(ckRevendedor);
        gbEndProdutor = new QGroupBox(ToQString("Endereço Residencial do Produtor"), TabProdRural);
        gbEndProdutor->setObjectName("gbEndProdutor");
        GradeCampos g(gbEndProdutor);
        QWidget* p = gbEndProdutor;
        EnderecoPR = g.CampoLargo(NovoEdit(p), "EnderecoPR", 3, nullptr, "Endereço", "lblEnderecoPR");
        BairroPR = g.Campo(NovoEdit(p), "BairroPR", nullptr, "Bairro", "lblBairroPR");
        // Needed here: the address and the district fill only columns 0 to 5, and without the
        // break the state would follow them on the same line.
        g.Quebra();
        EstadoPR = g.Campo(NovoEdit(p), "EstadoPR", nullptr, "Estado", "lblEstadoPR");
        CodCidadePR = g.Campo(NovoEdit(p), "CodCidadePR", nullptr, "Cidade", "lblCidadePR");
        MostraCidadePR = g.Campo(NovaLista(p), "MostraCidadePR");
        CEPPR = g.Campo(NovoEdit(p), "CEPPR", nullptr, "CEP", "lblCEPPR");
        l->addWidget(gbEndProdutor);
        gbDadosPropriedade = new QGroupBox(ToQString("Dados da Propriedade Rural"), TabProdRural);
        gbDadosPropriedade->setObjectName("gbDadosPropriedade");
        // Each group needs its own GradeCampos, as each one installs a layout on the widget it is
        // given. From here h and q stand for the property group, while g and p still point to the
        // address group.
        GradeCampos h(gbDadosPropriedade);
        QWidget* q = gbDadosPropriedade;
        NomeProp = h.Campo(NovoEdit(q), "NomeProp", nullptr, "Propriedade", "lblNomeProp");
        EstadoProp = h.Campo(NovoEdit(q), "EstadoProp", nullptr, "Estado", "lblEstadoProp");
        CodCidadeProp = h.Campo(NovoEdit(q), "CodCidadeProp", nullptr, "Cidade", "lblCidadeProp");
        MostraCidadeProp = h.Campo(NovaLista(q), "MostraCidadeProp");
        // Inside this loop l is a list and hides the page's layout of the same name; the addWidget
        // after it uses the layout again.
        for (QComboBox* l : {MostraCidadePR, MostraCidadeProp}) LarguraDeNomes(l);
        l->addWidget(gbDadosPropriedade);
        l->addStretch(1);
    }

    // Contatos and Dados Oftalmológicos.
    GridContatos = new QTableWidget(2, 8, Contatos);
    // The table starts with two rows and eight columns; no headings are set at this point.
    GridContatos->setObjectName("GridContatos");
    (new QVBoxLayout(Contatos))->addWidget(GridContatos);
    // Has to come after the pages are created. This routine itself puts neither a layout nor a
    // control on DadosOftalmologicos.
    PCriaPainelOftalmologico();
    // The page gets an empty layout, which the page owns. No pointer is kept, so whatever goes in
    // later is added through Historico->layout().
    new QVBoxLayout(Historico);

    // Commands.
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    auto* lb = new QGridLayout(Panel1);
    // Shared by every call of botao below, which takes the current value and moves it on. Set it
    // again before each group of buttons.
    int coluna = 0;
    auto botao = [&](QPushButton*& b, const char* nome, const char* legenda, int linha) {
        b = new QPushButton(ToQString(legenda), Panel1);
        b->setObjectName(nome);
        // In a dialog Qt makes push buttons auto-default, and Enter in a field could then press
        // one of them. Switching it off leaves Enter to the screen's own handling.
        b->setAutoDefault(false);
        // The panel is 13 buttons wide. The remainder wraps the column but not the row: a
        // fourteenth button on the same line would return to column 0 and land on top of the
        // first.
        lb->addWidget(b, linha, coluna++ % 13);
    };
    // Ok and Cancelar first in the focus order, right after the pages' fields: Enter past the last
    // field of a page ends on Ok, never on "Sair" (whose Enter would ask to abandon the record).
    coluna = 0;
    botao(BtOk, "BtOk", "&OK", 1);
    botao(BtCancelar, "BtCancelar", "&Cancelar", 1);
    coluna = 0;
    botao(BtInc, "BtInc", "&Inclusão", 0);
    botao(BtAlt, "BtAlt", "&Alteração", 0);
    botao(BtExc, "BtExc", "&Exclusão", 0);
    botao(BtCons, "BtCons", "&Consulta", 0);
    botao(BtLista, "BtLista", "&Lista", 0);
    botao(BtPesq, "BtPesq", "&Pesquisa", 0);
    // The ampersand marks the Alt key. Here it is R, as P belongs to "Pesquisa"; in "E&tiquetas"
    // it is T, as E belongs to "Exclusão". Choose a free letter for a new button.
    botao(BtProcura, "BtProcura", "P&rocura", 0);
    botao(BtEtiqueta, "BtEtiqueta", "E&tiquetas", 0);
    botao(BtAnterior, "BtAnterior", "<", 0);
    botao(BtProximo, "BtProximo", ">", 0);
    botao(BtFichaCadastral, "BtFichaCadastral", "Ficha Cadastral", 0);
    botao(BtVoltar, "BtVoltar", "Voltar", 0);
    // The thirteenth button, in column 12: the top line is now full.
    botao(BtSair, "BtSair", "&Sair", 0);
    // Columns 0 and 1 of this line hold OK and Cancelar. Without this the count would go on from
    // 13, which wraps to 0, and "Imprimir" would cover OK. The eleven buttons that follow take
    // columns 2 to 12 and fill the line.
    coluna = 2;
    botao(BtImprimir, "BtImprimir", "Imprimir", 1);
    botao(BtImportar, "BtImportar", "Importar", 1);
    botao(btExportar, "btExportar", "E&xportar", 1);
    BtImprimir->setToolTip("Imprimir Dados do Cliente Selecionado");
    btExportar->setToolTip("Exportar Dados do Cliente Selecionado");
    botao(BtReceitas, "BtReceitas", "Receitas", 1);
    botao(btCopiaDados, "btCopiaDados", "Copiar Dados", 1);
    botao(btnVideoTrei, "btnVideoTrei", "Vídeo", 1);
    botao(btnInfo, "btnInfo", "?", 1);
    botao(btnRecuperaCPFCNPJ, "btnRecuperaCPFCNPJ", "Recuperar CPF/CNPJ", 1);
    botao(btnLocaisEntrega, "btnLocaisEntrega", "Locais de Entrega", 1);
    botao(btContratoAbast, "btContratoAbast", "Contrato de Abastec.", 1);
    botao(BtCadDigitais, "BtCadDigitais", "Digitais", 1);
    coluna = 0;
    // The third line has only three buttons, so new ones fit here, up to column 12.
    botao(BtIncluirFoto, "BtIncluirFoto", "Foto", 2);
    BtIncluirFoto->setToolTip("Cadastrar uma foto(.BMP).");
    botao(BtImagem, "BtImagem", "Imagem", 2);
    botao(btGruProd, "btGruProd", "G. Prod.", 2);
    btGruProd->setToolTip(ToQString("Cadastrar grupos de produto relacionados a este cliente"));
    // The buttons and the status line stay on view below the scrolled pages.
    externo->addWidget(Panel1);
    BarraStatus = new QStatusBar(this);
    BarraStatus->setObjectName("BarraStatus");
    BarraStatus->setSizeGripEnabled(false);
    // Two panels, named "BarraStatusPainel0" and "BarraStatusPainel1". No member keeps them, so
    // they are found by those names.
    for (int i = 0; i < 2; ++i) {
        auto* painel = new QLabel(BarraStatus);
        painel->setObjectName(QString("BarraStatusPainel%1").arg(i));
        // The index serves as the stretch: panel 0 keeps the width of its text and panel 1 takes
        // the rest of the bar.
        BarraStatus->addWidget(painel, i);
    }
    externo->addWidget(BarraStatus);
    // Opens at the content's size, as far as the display holds it.
    const QSize corpo = conteudo->sizeHint(), botoes = Panel1->sizeHint(), linhaStatus = BarraStatus->sizeHint();
    // The parts are stacked, so the widest one sets the width and the heights add up. Content of
    // 1500 x 900, buttons of 1300 x 100 and a status line of 20 give 1500 x 1020.
    QSize tamanho(std::max(corpo.width(), botoes.width()), corpo.height() + botoes.height() + linhaStatus.height());
    // Cuts width and height separately to the area the desktop leaves free: 1500 x 1020 on a
    // display with 1366 x 728 available becomes 1366 x 728, and the scroll area covers the
    // difference. With no screen known the size stays as computed.
    if (const QScreen* tela = screen()) tamanho = tamanho.boundedTo(tela->availableGeometry().size());
    // Only the opening size; the user can still resize the window.
    resize(tamanho);
}
