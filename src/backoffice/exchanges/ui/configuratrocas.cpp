/*
 * Builds and runs the dialog where the exchange settings are edited: general options on one page,
 * user permissions on the other. The values and their rules live in `dados_`; `paraTela` copies
 * them to the widgets and `daTela` copies the widgets back. A handler that applies a rule calls
 * `daTela`, then the rule, then `paraTela`, because the final repaint would otherwise overwrite
 * what the clerk had just typed. `movendo_` is on while `paraTela` writes, so signals raised by
 * the repaint are not taken for the clerk's actions. The first show loads the row, and OK hands
 * everything to `confirma`.
 */
#include "backoffice/exchanges/ui/configuratrocas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

#include "core/messageutil.h"
#include "core/usorotina.h"
#include "platform/qt/aolado.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/paginas.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// Makes a titled box with one radio button per text and adds it to `destino`. The button ids are
// the positions in the list, from 0, so {"Não", "Sim", "Perguntar"} gives 0, 1 and 2; `daTela` and
// `paraTela` exchange these ids with `dados_`, so reordering the texts changes what a stored
// number means. The group is a child of the box, which lets a caller reach the box through
// `parent()`.
QButtonGroup* Grupo(QWidget* pai, QLayout* destino, const char* nome, const char* titulo,
                    std::initializer_list<const char*> itens) {
    auto* caixa = new QGroupBox(ToQString(titulo), pai);
    caixa->setObjectName(nome);
    auto* l = new QHBoxLayout(caixa);
    auto* g = new QButtonGroup(caixa);
    int i = 0;
    for (const char* t : itens) {
        auto* r = new QRadioButton(ToQString(t), caixa);
        r->setObjectName(QString(nome) + QString::number(i));
        g->addButton(r, i++);
        l->addWidget(r);
    }
    destino->addWidget(caixa);
    return g;
}

} // namespace

// Creates the widgets and connects them, but loads nothing: the fields stay blank until the first
// show runs `FormShow`. The order matters in places, since the connections and event filters at
// the end use pointers that the page-building code fills in.
TFrmConfiguraTrocas::TFrmConfiguraTrocas(plat::db::Connection& conexao, const std::string& codEmpresa,
                                         QWidget* parent)
    : QDialog(parent), dados_(conexao, codEmpresa) {
    setObjectName("FrmConfiguraTrocas");
    setWindowTitle(ToQString("Configurações da Troca"));
    auto* l = new QVBoxLayout(this);
    pgcConfiguracao = new QTabWidget(this);
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(pgcConfiguracao);
    l->addWidget(pgcConfiguracao);

    auto* geral = new QWidget(pgcConfiguracao);
    auto* lg = new QVBoxLayout(geral);
    rgMovimentacaoEstoque = Grupo(geral, lg, "rgMovimentacaoEstoque", "Movimentação de Estoque",
                                  {"Emissão NF de Devolução", "Finalização da Troca"});
    auto* form = new QFormLayout();
    edtTpoIdentificado = new QLineEdit(geral);
    edtTpoIdentificado->setObjectName("edtTpoIdentificado");
    edtTpoIdentificado->setMaxLength(3);
    // Puts a code field and its lookup side by side, in one widget that serves as a form row. The
    // lookup is created here and handed back through the reference `lista`, and so is the help
    // button through `info`; a null `info` means a row without help, as the two account rows have,
    // and `nomeInfo` is then not used.
    auto linha = [&](QLineEdit* edit, QComboBox*& lista, const char* nome, QPushButton** info, const char* nomeInfo) {
        auto* caixa = new QWidget(geral);
        auto* h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit);
        lista = new QComboBox(caixa);
        lista->setObjectName(nome);
        h->addWidget(lista, 1);
        if (info) {
            *info = new QPushButton("?", caixa);
            (*info)->setObjectName(nomeInfo);
            (*info)->setAutoDefault(false);
            h->addWidget(*info);
        }
        return caixa;
    };
    form->addRow(ToQString("Documento de Origem Identificado"),
                 linha(edtTpoIdentificado, cbTpoIdentificado, "cbTpoIdentificado", &btnInfoIdentificado,
                       "btnInfoIdentificado"));
    edtTpoNaoIdentificado = new QLineEdit(geral);
    edtTpoNaoIdentificado->setObjectName("edtTpoNaoIdentificado");
    edtTpoNaoIdentificado->setMaxLength(3);
    form->addRow(ToQString("Documento de Origem Não Identificado"),
                 linha(edtTpoNaoIdentificado, cbTpoNaoIdentificado, "cbTpoNaoIdentificado", &btnInfoNaoIdentificado,
                       "btnInfoNaoIdentificado"));
    // The help beside each operation is the clerk's by click and key: Enter through the settings
    // never stops on it.
    plat::qt::BotaoAoLado(btnInfoIdentificado, QKeySequence(Qt::ALT | Qt::Key_I));
    // These calls must stay below the `linha` calls, which are what create the two buttons.
    plat::qt::BotaoAoLado(btnInfoNaoIdentificado, QKeySequence(Qt::ALT | Qt::Key_N));
    edtDiasConsulta = new QSpinBox(geral);
    edtDiasConsulta->setObjectName("edtDiasConsulta");
    // The spin box clamps what it is given: a stored 12000 would show as 9999, and `daTela` would
    // then read 9999 back.
    edtDiasConsulta->setRange(-999, 9999);
    form->addRow(ToQString("Número de Dias para Consulta de Documentos"), edtDiasConsulta);
    edtQtdeDocumentos = new QSpinBox(geral);
    edtQtdeDocumentos->setObjectName("edtQtdeDocumentos");
    edtQtdeDocumentos->setRange(-99, 999);
    form->addRow(ToQString("Quantidade de Documentos a Exibir na Pesquisa"), edtQtdeDocumentos);
    // The display masks of the exchange screen, with an example of one.
    gbMascaras = new QGroupBox(ToQString("Máscaras"), geral);
    gbMascaras->setObjectName("gbMascaras");
    // One row, so the settings keep within a 768-pixel display.
    auto* mascaras = new QHBoxLayout(gbMascaras);
    edtMascaraQuant = new QLineEdit(gbMascaras);
    edtMascaraQuant->setObjectName("edtMascaraQuant");
    edtMascaraQuant->setMaxLength(20);
    edtMascaraValor = new QLineEdit(gbMascaras);
    edtMascaraValor->setObjectName("edtMascaraValor");
    edtMascaraValor->setMaxLength(20);
    auto* exemplo = new QLineEdit(ToQString("####0.00"), gbMascaras);
    exemplo->setObjectName("edtExemploMascara");
    exemplo->setEnabled(false);
    // Only the first element spells out its tuple type; the braced one after it is converted to
    // the same type.
    for (auto [rotulo, nome, edit] : {std::tuple{"Quantidade", "lblMascaraQuant", edtMascaraQuant},
                                      {"Valor", "lblMascaraValor", edtMascaraValor}}) {
        auto* l = new QLabel(ToQString(rotulo), gbMascaras);
        l->setObjectName(nome);
        l->setBuddy(edit);
        mascaras->addWidget(l);
        mascaras->addWidget(edit, 1);
    }
    mascaras->addWidget(exemplo);
    form->addRow(gbMascaras);
    edtContaCxDev = new QLineEdit(geral);
    edtContaCxDev->setObjectName("edtContaCxDev");
    // Seven digits in groups of 2, 2 and 3. `text()` drops the blanks but keeps the dots, so an
    // empty account reads ".." and not "". Code that tests for a blank account or compares codes
    // has to remove the dots first.
    edtContaCxDev->setInputMask("99.99.999;_");
    plat::qt::CursorNaPrimeiraLivre(*edtContaCxDev);
    form->addRow(ToQString("Devolução:"), linha(edtContaCxDev, cbContaCxDev, "cbContaCxDev", nullptr, ""));
    edtContaCxExc = new QLineEdit(geral);
    edtContaCxExc->setObjectName("edtContaCxExc");
    edtContaCxExc->setInputMask("99.99.999;_");
    plat::qt::CursorNaPrimeiraLivre(*edtContaCxExc);
    form->addRow(ToQString("Exclusão:"), linha(edtContaCxExc, cbContaCxExc, "cbContaCxExc", nullptr, ""));
    lg->addLayout(form);
    rgEmiteComprovante = Grupo(geral, lg, "rgEmiteComprovante", "Emitir Comprovante de Troca", {"Não", "Sim", "Perguntar"});
    rgGeraCredito = Grupo(geral, lg, "rgGeraCredito", "Gera Crédito ao Final da Troca", {"Não", "Sim", "Perguntar"});
    rgAbatimento = Grupo(geral, lg, "rgAbatimento", "Gera Abatimento Financeiro ao Final da Troca",
                         {"Não", "Sim", "Perguntar"});
    auto ajuda = [&](const char* nome) {
        // Without auto-default off, Enter pressed in a field of the dialog could press one of
        // these help buttons.
        auto* b = new QPushButton("?", geral);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        return b;
    };
    btnAjudaAbatimento = ajuda("btnAjudaAbatimento");
    {
        // Its help beside the box it explains: a row less, so the page fits the display's height.
        auto* caixa = qobject_cast<QWidget*>(rgAbatimento->parent());
        // `Grupo` has already added the box to the page's layout, so it is taken out there before
        // it joins the row with its help button. `removeWidget` only ends the layout's hold on it;
        // the box stays a child of the page.
        auto* h = new QHBoxLayout();
        lg->removeWidget(caixa);
        h->addWidget(caixa, 1);
        h->addWidget(btnAjudaAbatimento, 0, Qt::AlignBottom);
        lg->addLayout(h);
    }
    chkConsideraAcrescimo =
        new QCheckBox(ToQString("Desconsidera desconto do cabeçalho da venda (pedido do tipo 55)"), geral);
    chkConsideraAcrescimo->setObjectName("chkConsideraAcrescimo");
    chkVisualizaFaturados = new QCheckBox(
        ToQString("Para os pedidos do tipo 55, permitir troca somente dos importados e faturados"), geral);
    chkVisualizaFaturados->setObjectName("chkVisualizaFaturados");
    chkInformarVendedor = new QCheckBox(ToQString("Informar vendedor ao final da troca"), geral);
    chkInformarVendedor->setObjectName("chkInformarVendedor");
    btnAjudaDecimais = ajuda("btnAjudaDecimais");
    btnAjudaVendedor = ajuda("btnAjudaVendedor");
    // A null second element means the check box has no help button and fills its row alone.
    for (auto [c, b] : {std::pair{chkConsideraAcrescimo, btnAjudaDecimais}, {chkVisualizaFaturados, nullptr},
                        {chkInformarVendedor, btnAjudaVendedor}}) {
        auto* h = new QHBoxLayout();
        h->addWidget(c, 1);
        if (b) h->addWidget(b);
        lg->addLayout(h);
    }
    pgcConfiguracao->addTab(geral, ToQString("Geral"));

    auto* permissoes = new QWidget(pgcConfiguracao);
    // Two columns of permissions: five lists one under another are taller than the display.
    auto* lp = new QGridLayout(permissoes);
    // The position of each text is its permission's number: the same k is cast to
    // `TConfiguraTrocas::Permissao` and indexes `Permissoes` and `UsuariosMarcados`. The texts
    // must therefore keep the order of that enumeration, and a sixth one would also need the loops
    // up to 5 here, in `paraTela` and in `daTela` to grow.
    static const char* const kTextos[] = {"Permite Inclusão de Item sem Documento de Origem",
                                          "Permite Troca de Item Vendido com Preço Promocional",
                                          "Permite Alterar o Crédito do Item",
                                          "Permitir Reimprimir Comprovante ou Listagem da Troca",
                                          "Permitir alterar data da troca"};
    for (int k = 0; k < 5; ++k) {
        chkPermissoes[k] = new QCheckBox(ToQString(kTextos[k]), permissoes);
        chkPermissoes[k]->setObjectName(QString("chkPermissao%1").arg(k));
        lstUsuarios[k] = new QListWidget(permissoes);
        lstUsuarios[k]->setObjectName(QString("lstUsuarios%1").arg(k));
        auto* bloco = new QVBoxLayout();
        bloco->addWidget(chkPermissoes[k]);
        bloco->addWidget(new QLabel(ToQString(k == 0 ? "Autorizados a Liberar" : "Usuários Permitidos"), permissoes));
        bloco->addWidget(lstUsuarios[k]);
        // Fills downwards, three to a column: k = 0, 1, 2 go to rows 0 to 2 of the first column, k
        // = 3 and 4 to rows 0 and 1 of the second.
        lp->addLayout(bloco, k % 3, k / 3);
        // `toggled` also fires when `paraTela` calls `setChecked`, hence the `movendo_` test:
        // without it a half-painted screen would be read back into `dados_`. On a real click the
        // box already has its new state, so `daTela` has stored it in `Permissoes[k]` by the time
        // `mudaPermissao` runs.
        connect(chkPermissoes[k], &QCheckBox::toggled, this, [this, k](bool marcado) {
            if (movendo_) return;
            daTela();
            dados_.mudaPermissao(static_cast<TConfiguraTrocas::Permissao>(k), marcado);
            paraTela();
        });
    }
    // The pages are addressed by number elsewhere: 0 is the general page and 1 is this one. Adding
    // a tab before either means changing `saiuComEnter`, `FormShow` and `btnOkClick`.
    pgcConfiguracao->addTab(permissoes, ToQString("Permissões de usuários "));

    auto* botoes = new QHBoxLayout();
    btnOk = new QPushButton(ToQString("&OK"), this);
    btnOk->setObjectName("btnOk");
    btnSair = new QPushButton(ToQString("&Sair"), this);
    btnSair->setObjectName("btnSair");
    // With auto-default off, Enter in a field does not press OK or Sair; it is left free to move
    // through the fields and have them checked.
    for (QPushButton* b : {btnOk, btnSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    l->addLayout(botoes);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    // The code typed shows in its lookup; a choice in the lookup goes to the code.
    for (auto [edit, lista] : {std::pair{edtTpoIdentificado, cbTpoIdentificado}, {edtTpoNaoIdentificado, cbTpoNaoIdentificado},
                               {edtContaCxDev, cbContaCxDev}, {edtContaCxExc, cbContaCxExc}}) {
        // The two directions do not loop: `mostraNaLista` sets the index from code, and
        // `activated` fires only for a choice made by the user. The captures are written as `lista
        // = lista` because C++17 does not let a lambda capture a structured binding by its plain
        // name.
        connect(edit, &QLineEdit::textChanged, this, [this, lista = lista](const QString& t) { mostraNaLista(lista, t); });
        connect(lista, QOverload<int>::of(&QComboBox::activated), this, [edit = edit, lista = lista](int i) {
            edit->setText(lista->itemData(i).toString());
        });
    }
    connect(btnInfoIdentificado, &QPushButton::clicked, this, [this] {
        // The help text depends on the stock movement chosen on screen at this moment. With no
        // button checked `checkedId()` is -1, which counts as 0, the same reading `daTela` makes.
        TMessageUtil::informacao(TConfiguraTrocas::textoAjudaTipoOperacao(true, rgMovimentacaoEstoque->checkedId() == 1 ? 1 : 0));
    });
    connect(btnInfoNaoIdentificado, &QPushButton::clicked, this, [this] {
        TMessageUtil::informacao(TConfiguraTrocas::textoAjudaTipoOperacao(false, rgMovimentacaoEstoque->checkedId() == 1 ? 1 : 0));
    });
    connect(btnAjudaAbatimento, &QPushButton::clicked, this,
            [] { TMessageUtil::informacao(TConfiguraTrocas::textoAjudaAbatimento()); });
    connect(btnAjudaDecimais, &QPushButton::clicked, this,
            [] { TMessageUtil::informacao(TConfiguraTrocas::textoAjudaDecimais()); });
    connect(btnAjudaVendedor, &QPushButton::clicked, this,
            [] { TMessageUtil::informacao(TConfiguraTrocas::textoAjudaVendedor()); });
    // Leaves without `confirma`, so what was changed on screen is not submitted.
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    // Operation codes take digits only (backspace and Enter still act).
    for (QLineEdit* e : {edtTpoIdentificado, edtTpoNaoIdentificado})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    // The filter sees these fields lose the focus, which is when `saiuComEnter` checks their
    // codes.
    for (QLineEdit* e : {edtTpoIdentificado, edtTpoNaoIdentificado, edtContaCxDev, edtContaCxExc})
        e->installEventFilter(this);
    // A lookup entered while its code is blank opens its list.
    for (auto [edit, lista] : {std::pair{edtTpoIdentificado, cbTpoIdentificado}, {edtTpoNaoIdentificado, cbTpoNaoIdentificado},
                               {edtContaCxDev, cbContaCxDev}, {edtContaCxExc, cbContaCxExc}}) {
        // Ties the lookup to its code field, so `eventFilter` can find the field from the lookup
        // that gained the focus.
        lista->setProperty("edit", QVariant::fromValue<QObject*>(edit));
        lista->installEventFilter(this);
    }
    teclas_ = new plat::qt::LastKeyTracker(this);
    // `idClicked` answers to clicks and not to `setChecked`, so the repaint cannot set it off and
    // no `movendo_` test is needed here or in the two groups below.
    connect(rgGeraCredito, &QButtonGroup::idClicked, this, [this](int id) {
        daTela();
        dados_.mudaGeraCredito(id);
        paraTela();
    });
    connect(rgAbatimento, &QButtonGroup::idClicked, this, [this](int id) {
        daTela();
        dados_.mudaAbatimento(id);
        paraTela();
    });
    // `daTela` comes first so that the new movement is in `dados_` when the operation types are
    // filtered; `paraTela` then refills the lookups from the filtered result.
    connect(rgMovimentacaoEstoque, &QButtonGroup::idClicked, this, [this] {
        daTela();
        dados_.filtraTiposOperacao();
        paraTela();
    });
}

TFrmConfiguraTrocas::~TFrmConfiguraTrocas() = default;

// Watches the four code fields and their lookups. It only reacts to focus changes and passes the
// event on to the base class, so normal focus handling still takes place.
bool TFrmConfiguraTrocas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* e : {edtTpoIdentificado, edtTpoNaoIdentificado, edtContaCxDev, edtContaCxExc})
            if (watched == e) saiuComEnter(e);
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* lista = qobject_cast<QComboBox*>(watched)) {
            auto* edit = qobject_cast<QLineEdit*>(lista->property("edit").value<QObject*>());
            QString codigo = edit ? edit->text() : QString();
            codigo.remove('.');
            // The dots were removed above because an empty account field reads "..", which would
            // not pass for blank. The list opens only when it is enabled, has entries and the
            // dialog is visible, so focus given while the window is not on view opens nothing.
            if (edit && codigo.trimmed().isEmpty() && lista->isEnabled() && lista->count() > 0 && isVisible())
                lista->showPopup();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Checks a code field on leaving it, but only if the last key was Enter or Tab; leaving by other
// means goes unchecked here. A focus loss during `paraTela` is ignored as well, since the repaint
// can disable the account fields and so take the focus from them.
void TFrmConfiguraTrocas::saiuComEnter(QLineEdit* edit) {
    if (movendo_ || !teclas_) return;
    const int tecla = teclas_->Key();
    // Tab checks the field it leaves as Enter does.
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter && tecla != Qt::Key_Tab) return;
    // The key is spent before the check runs, so a further focus loss caused by the check or the
    // repaint is not taken for a second Enter.
    teclas_->Forget();
    daTela();
    bool ok = true;
    // An account field that is disabled is not checked and counts as valid. For the accounts, the
    // flag passed is true for the return account and false for the exclusion one.
    if (edit == edtTpoIdentificado) ok = dados_.validaTpoIdentificado();
    else if (edit == edtTpoNaoIdentificado) ok = dados_.validaTpoNaoIdentificado();
    else if (edit->isEnabled()) ok = dados_.validaContaCaixa(edit == edtContaCxDev);
    paraTela();
    // Tested after `paraTela`, which may just have changed whether the account fields are enabled;
    // a disabled field could not take the focus. The four fields are on the first page, so that
    // page is brought forward before the focus goes back.
    if (!ok && edit->isEnabled()) {
        pgcConfiguracao->setCurrentIndex(0);
        edit->setFocus();
    }
}

void TFrmConfiguraTrocas::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The row is read once, when the screen first comes on view: showing it again (the window
    // restored) keeps what the clerk has changed.
    if (mostrado_) return;
    // Set before loading, so another show event arriving while `FormShow` runs does not load the
    // row a second time.
    mostrado_ = true;
    FormShow();
}

// The row is loaded before the operation types are filtered, so that the filter works on the
// stored settings, and the screen is painted last, once both are ready.
void TFrmConfiguraTrocas::FormShow() {
    RegistraUsoRotina(FromQString(windowTitle()));
    dados_.carregaParametros();
    dados_.filtraTiposOperacao();
    paraTela();
    pgcConfiguracao->setCurrentIndex(0);
}

// Selects the entry whose code matches, ignoring the dots, or clears the selection when the code
// is blank or unknown. Codes shorter than three characters also match with zeros on the left: "12"
// finds "012", and "1" finds "001". The search does not stop at a match, so among duplicates the
// last one is selected.
void TFrmConfiguraTrocas::mostraNaLista(QComboBox* lista, const QString& codigo) {
    QString limpo = codigo;
    limpo.remove('.');
    limpo = limpo.trimmed();
    int achado = -1;
    for (int i = 0; i < lista->count() && !limpo.isEmpty(); ++i) {
        QString c = lista->itemData(i).toString();
        c.remove('.');
        if (c == limpo || c == limpo.rightJustified(3, '0')) achado = i;
    }
    lista->setCurrentIndex(achado);
}

// Rebuilds the four lookups from `dados_`. The visible text is "code - description", while the
// bare code is kept as item data, which is what the search and the copy back to the field use.
// Clearing drops the selection, so `mostraNaLista` has to run afterwards.
void TFrmConfiguraTrocas::preencheListas() {
    auto enche = [](QComboBox* lista, const std::vector<std::pair<std::string, std::string>>& itens) {
        lista->clear();
        for (const auto& [codigo, descricao] : itens) lista->addItem(ToQString(codigo + " - " + descricao), ToQString(codigo));
    };
    enche(cbTpoIdentificado, dados_.tiposOperacao(true));
    enche(cbTpoNaoIdentificado, dados_.tiposOperacao(false));
    enche(cbContaCxDev, dados_.contasCaixa(true));
    enche(cbContaCxExc, dados_.contasCaixa(false));
}

// The four account widgets go on and off together, as `dados_` decides, so this has to follow each
// change to the values; `paraTela` sees to that.
void TFrmConfiguraTrocas::habilitaContasCaixa() {
    const bool ligado = dados_.ContasHabilitadas();
    for (QWidget* w : std::initializer_list<QWidget*>{edtContaCxDev, edtContaCxExc, cbContaCxDev, cbContaCxExc})
        w->setEnabled(ligado);
}

// Repaints the whole screen from `dados_`. Anything typed since the last `daTela` is lost, so
// handlers call that first. The lookups are filled before the codes are written, because writing a
// code makes `textChanged` search them.
void TFrmConfiguraTrocas::paraTela() {
    movendo_ = true;
    preencheListas();
    rgMovimentacaoEstoque->button(dados_.Movimentacaodeestoque == 1 ? 1 : 0)->setChecked(true);
    edtTpoIdentificado->setText(ToQString(dados_.Codoperdoctoident));
    edtTpoNaoIdentificado->setText(ToQString(dados_.Codoperdoctonaoident));
    // `button()` gives null for a number that has no button, such as 3 in a group of three; the
    // group then keeps the choice it had. The movement group above has no such case, as anything
    // but 1 is shown as 0.
    if (auto* b = rgEmiteComprovante->button(dados_.Emitecomprovantedetroca)) b->setChecked(true);
    chkConsideraAcrescimo->setChecked(dados_.Consideraacrescimo);
    chkVisualizaFaturados->setChecked(dados_.Visualizapedidosfaturados);
    edtDiasConsulta->setValue(dados_.Qtdepadraodiasconsulta);
    edtQtdeDocumentos->setValue(dados_.Qtdepadraodocumentos);
    if (auto* b = rgGeraCredito->button(dados_.Geracreditofinaltroca)) b->setChecked(true);
    edtMascaraQuant->setText(ToQString(dados_.Mascaraquant));
    edtMascaraValor->setText(ToQString(dados_.Mascaravalor));
    chkInformarVendedor->setChecked(dados_.Informarvendedor);
    if (auto* b = rgAbatimento->button(dados_.Abaterfinanceiro)) b->setChecked(true);
    edtContaCxDev->setText(ToQString(dados_.Contacxdev));
    edtContaCxExc->setText(ToQString(dados_.Contacxexc));
    for (int k = 0; k < 5; ++k) {
        chkPermissoes[k]->setChecked(dados_.Permissoes[k]);
        // The list is rebuilt in the order of `Usuarios`, so row i is user i; `daTela` relies on
        // this when it reads the ticks back by position.
        lstUsuarios[k]->clear();
        for (size_t i = 0; i < dados_.Usuarios.size(); ++i) {
            auto* item = new QListWidgetItem(ToQString(dados_.Usuarios[i]), lstUsuarios[k]);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(dados_.UsuariosMarcados[k][i] ? Qt::Checked : Qt::Unchecked);
        }
        // The users can be ticked only while the permission itself is on; their marks are still
        // shown when it is off.
        lstUsuarios[k]->setEnabled(dados_.Permissoes[k]);
    }
    // Needed even though writing the codes above already searches the lists: `setText` with an
    // unchanged text emits no `textChanged`, and the refilled lookup would be left with the wrong
    // selection.
    mostraNaLista(cbTpoIdentificado, edtTpoIdentificado->text());
    mostraNaLista(cbTpoNaoIdentificado, edtTpoNaoIdentificado->text());
    mostraNaLista(cbContaCxDev, edtContaCxDev->text());
    mostraNaLista(cbContaCxExc, edtContaCxExc->text());
    habilitaContasCaixa();
    movendo_ = false;
}

// The reverse of `paraTela`: copies the widgets into `dados_` without checking anything. The
// checks belong to the `valida` calls and to `confirma`.
void TFrmConfiguraTrocas::daTela() {
    dados_.Movimentacaodeestoque = rgMovimentacaoEstoque->checkedId() == 1 ? 1 : 0;
    dados_.Codoperdoctoident = FromQString(edtTpoIdentificado->text());
    dados_.Codoperdoctonaoident = FromQString(edtTpoNaoIdentificado->text());
    // With no button checked `checkedId()` is -1; the maximum turns it into 0, the "Não" option,
    // so a negative number is not stored.
    dados_.Emitecomprovantedetroca = std::max(0, rgEmiteComprovante->checkedId());
    dados_.Consideraacrescimo = chkConsideraAcrescimo->isChecked();
    dados_.Visualizapedidosfaturados = chkVisualizaFaturados->isChecked();
    dados_.Qtdepadraodiasconsulta = edtDiasConsulta->value();
    dados_.Qtdepadraodocumentos = edtQtdeDocumentos->value();
    dados_.Geracreditofinaltroca = std::max(0, rgGeraCredito->checkedId());
    dados_.Mascaraquant = FromQString(edtMascaraQuant->text());
    dados_.Mascaravalor = FromQString(edtMascaraValor->text());
    dados_.Informarvendedor = chkInformarVendedor->isChecked();
    dados_.Abaterfinanceiro = std::max(0, rgAbatimento->checkedId());
    // The mask's literals are not stored.
    dados_.Contacxdev = FromQString(edtContaCxDev->text());
    dados_.Contacxexc = FromQString(edtContaCxExc->text());
    for (int k = 0; k < 5; ++k) {
        dados_.Permissoes[k] = chkPermissoes[k]->isChecked();
        // Bounded by both the rows and the users, so a list not yet filled leaves the marks in
        // `dados_` as they are.
        for (int i = 0; i < lstUsuarios[k]->count() && i < static_cast<int>(dados_.Usuarios.size()); ++i)
            dados_.UsuariosMarcados[k][i] = lstUsuarios[k]->item(i)->checkState() == Qt::Checked;
    }
}

// The repaint follows `confirma` whatever its answer, so the screen shows the values as it left
// them. When it refuses, the dialog stays open on the page that `AbaRecusa` names: the permissions
// page, or else the general one.
void TFrmConfiguraTrocas::btnOkClick() {
    daTela();
    const bool ok = dados_.confirma();
    paraTela();
    if (ok) {
        accept();
        return;
    }
    pgcConfiguracao->setCurrentIndex(dados_.AbaRecusa() == TAbaConfiguracao::Permissoes ? 1 : 0);
}
