/*
 * Runs the filter screen for the report of requests for unavailable products and prints it. The
 * field checks zero-pad typed codes and look them up, and the SQL text is chosen from whichever
 * fields are still filled, so the checks must run before the query is built. The print step then
 * binds the matching parameters, loads the rows, asks for the destination and feeds a progress
 * callback. The event filter and that callback share the last key pressed and a printing flag,
 * which is how Esc can interrupt a running report.
 */
#include "backoffice/exchanges/unavailable/ui/rlsolprod.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/data/dataset.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/telaimp.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "backoffice/exchanges/unavailable/relatoriosolprod.h"
#include "backoffice/exchanges/unavailable/solprodnaodisp.h"
#include "backoffice/exchanges/unavailable/ui/periodo.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using solprod::Aparado;
using solprod::Aviso;

namespace {
// Text of a date field with nothing typed: blanks for the digits, slashes kept. The date tests
// compare with this value, not with an empty string, so it must match the layout of the masks set
// in the constructor.
constexpr const char* kVazia = "  /  /    ";
} // namespace

// Returns a reference to a function-local static, so assigning to it replaces the question for the
// whole program. The caller reads "C" or an empty answer as cancel and "V" as preview; other
// answers print.
std::function<std::string()>& TRlSolProd::PerguntaImpressao() {
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

std::function<std::string()>& TRlSolProd::PesquisaCliente() {
    static std::function<std::string()> f = [] {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente();
        FPesqCliente->exec();
        // The choice comes back through globals. It is copied before they are cleared, and
        // clearing them keeps this choice from being taken for the result of a later search.
        const std::string c = CodClientePesq;
        CodClientePesq.clear();
        NomeClientePesq.clear();
        return c;
    };
    return f;
}

std::function<std::string()>& TRlSolProd::PesquisaProduto() {
    static std::function<std::string()> f = [] {
        if (!FPesqProduto) FPesqProduto = new TFPesqProduto();
        FPesqProduto->exec();
        return CodProdutoPesq;
    };
    return f;
}

// Called at each report step so that the window repaints and key presses reach eventFilter while
// the print loop holds the thread. Without it Esc would not be noticed until the report ended.
std::function<void()>& TRlSolProd::ProcessaEventos() {
    static std::function<void()> f = [] { QApplication::processEvents(); };
    return f;
}

// With no connection given, the screen uses the one held by cnMirvano(). Signals are connected
// only after the lists are filled, so filling them does not touch the code fields.
TRlSolProd::TRlSolProd(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    setObjectName("RlSolProd");
    setWindowTitle(ToQString("Relatório de Solicitações de Produtos não Disponíveis"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout();
    auto edit = [this](const char* nome, int tamanho, bool habilitado = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        // A length of 0 leaves the field at Qt's own limit; the description fields use it, since
        // they are disabled and only show names.
        if (tamanho) e->setMaxLength(tamanho);
        e->setEnabled(habilitado);
        // textEdited fires for the user's typing but not for setText, so writing the upper-case
        // text back does not call this handler again.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
        return e;
    };
    auto combo = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(nome);
        return c;
    };
    auto rotulo = [this, g](const char* texto, int l) { g->addWidget(new QLabel(ToQString(texto), this), l, 0); };
    CodVendedor = edit("CodVendedor", 4);
    MostraVendedor = combo("MostraVendedor");
    DtInicio = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    DtInicio->setObjectName("DtInicio");
    Dtfim = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    Dtfim->setObjectName("Dtfim");
    CodCli = edit("CodCli", 8);
    MostraCliente = edit("MostraCliente", 0, false);
    CodProd = edit("CodProd", 6);
    MostraProduto = edit("MostraProduto", 0, false);
    CodEmpresa1 = edit("CodEmpresa1", 2);
    MostraEmpresa1 = combo("MostraEmpresa1");
    CodEmpresa2 = edit("CodEmpresa2", 2);
    MostraEmpresa2 = combo("MostraEmpresa2");
    rotulo("Vendedor", 0);
    g->addWidget(CodVendedor, 0, 1);
    g->addWidget(MostraVendedor, 0, 2);
    rotulo("Data início", 1);
    g->addWidget(DtInicio, 1, 1);
    g->addWidget(new QLabel(ToQString("Data fim"), this), 1, 2);
    g->addWidget(Dtfim, 1, 3);
    rotulo("Cliente", 2);
    g->addWidget(CodCli, 2, 1);
    g->addWidget(MostraCliente, 2, 2, 1, 2);
    rotulo("Produto", 3);
    g->addWidget(CodProd, 3, 1);
    g->addWidget(MostraProduto, 3, 2, 1, 2);
    rotulo("Filial inicial", 4);
    g->addWidget(CodEmpresa1, 4, 1);
    g->addWidget(MostraEmpresa1, 4, 2, 1, 2);
    rotulo("Filial final", 5);
    g->addWidget(CodEmpresa2, 5, 1);
    g->addWidget(MostraEmpresa2, 5, 2, 1, 2);
    raiz->addLayout(g);
    ChDadosCliente = new QCheckBox(ToQString("Imprimir dados do cliente"), this);
    ChDadosCliente->setObjectName("ChDadosCliente");
    raiz->addWidget(ChDadosCliente);
    auto* grupo = new QGroupBox(ToQString("Ordenar relatório por"), this);
    grupo->setObjectName("GbGrupo");
    auto* gl = new QVBoxLayout(grupo);
    auto radio = [grupo, gl](const char* nome, const char* texto) {
        auto* r = new QRadioButton(ToQString(texto), grupo);
        r->setObjectName(nome);
        gl->addWidget(r);
        return r;
    };
    RbDataSoli = radio("RbDataSoli", "Data de solicitação");
    RbDesProd = radio("RbDesProd", "Descrição do produto");
    RbProduto = radio("RbProduto", "Produto");
    RbProdMaisSoli = radio("RbProdMaisSoli", "Produtos mais solicitados");
    RbCliente = radio("RbCliente", "Cliente");
    raiz->addWidget(grupo);
    auto* b = new QHBoxLayout();
    auto botao = [this, b](const char* nome, const char* texto) {
        auto* p = new QPushButton(ToQString(texto), this);
        p->setObjectName(nome);
        // Enter is handled by eventFilter. With auto-default on, QDialog could also press a button
        // when Enter is hit in a field.
        p->setAutoDefault(false);
        b->addWidget(p);
        return p;
    };
    BtnImprimir = botao("BtnImprimir", "&Imprimir");
    BtnLimpar = botao("BtnLimpar", "&Limpar");
    BtnSair = botao("BtnSair", "&Sair");
    raiz->addLayout(b);
    Barra = new QProgressBar(this);
    Barra->setObjectName("Barra");
    Barra->hide();
    raiz->addWidget(Barra);

    // The seller and branch lists.
    for (auto [sql, alvos, chave, lista] :
         {std::tuple<const char*, std::vector<QComboBox*>, const char*, const char*>{
              "SELECT CODVENDEDOR,NOME FROM VENDEND", {MostraVendedor}, "CODVENDEDOR", "NOME"},
          {"SELECT CODEMPRESA,NOMEEMPRESA FROM FILIAIS", {MostraEmpresa1, MostraEmpresa2}, "CODEMPRESA", "NOMEEMPRESA"}}) {
        plat::db::Query q(con_);
        q.SetSQL(sql);
        q.Open();
        // Each entry shows the name and carries the trimmed code as its data. The checks search by
        // that data, so padding left on a code would make findData miss it.
        for (; !q.Eof(); q.Next())
            for (QComboBox* c : alvos)
                c->addItem(ToQString(q.FieldByName(lista).AsString()), ToQString(plat::Trim(q.FieldByName(chave).AsString())));
        // Qt selects the first entry when an empty list is filled. Removing the selection keeps
        // FiltroPreenchido from seeing a filter nobody chose.
        for (QComboBox* c : alvos) c->setCurrentIndex(-1);
    }
    for (auto [codigo, lista] : {std::pair<QLineEdit*, QComboBox*>{CodVendedor, MostraVendedor},
                                 {CodEmpresa1, MostraEmpresa1}, {CodEmpresa2, MostraEmpresa2}}) {
        QLineEdit* c = codigo;
        QComboBox* l = lista;
        // textChanged also fires for setText, so the list follows padding and clearing. Typing "7"
        // finds nothing and blanks the list; once the check rewrites it as "0007", the seller with
        // that code is selected.
        connect(c, &QLineEdit::textChanged, this, [c, l] { l->setCurrentIndex(l->findData(c->text().trimmed())); });
        // activated fires only for a choice made by the user. A selection set by the code
        // therefore does not write back and erase a half-typed code.
        connect(l, qOverload<int>(&QComboBox::activated), this, [c, l](int i) { c->setText(l->itemData(i).toString()); });
    }
    // Same state that ChDadosClienteClick sets for an unmarked box; keep the two in step.
    RbCliente->setEnabled(false);
    RbDesProd->setChecked(true);
    connect(ChDadosCliente, &QCheckBox::clicked, this, [this] { ChDadosClienteClick(); });
    connect(BtnLimpar, &QPushButton::clicked, this, [this] { BtnLimparClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TRlSolProd::~TRlSolProd() = default;

void TRlSolProd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window title is what gets registered, so changing the title also changes the name the
    // usage is recorded under.
    RegistraUsoRotina(FromQString(windowTitle()));
}

// ---------------------------------------------------------------- checks

bool TRlSolProd::ConfereVendedor() {
    std::string codigo = Aparado(CodVendedor);
    if (codigo.empty()) return true;
    // Codes are compared in their four-digit form, so "12" has to become "0012" before the lookup.
    codigo = StrZero(codigo, 4);
    CodVendedor->setText(ToQString(codigo));
    if (MostraVendedor->findData(ToQString(codigo)) < 0) {
        // The report then runs without a seller filter.
        Aviso("Vendedor não cadastrado.");
        CodVendedor->clear();
        CodVendedor->setFocus();
    }
    return true;
}

bool TRlSolProd::ConfereDataInicio() { return solprod::ConferePeriodo(*DtInicio, *Dtfim, "01/01/2999", "data final", true); }
bool TRlSolProd::ConfereDataFim() { return solprod::ConferePeriodo(*DtInicio, *Dtfim, "01/01/2999", "Data final", false); }

// Serves both branch fields, picking the list that belongs to the one edited. An unknown code is
// cleared and still returns true, which leaves the report without a branch filter; only an
// inverted range returns false and stops the caller.
bool TRlSolProd::ConfereEmpresa(QLineEdit* editado) {
    QComboBox* lista = editado == CodEmpresa1 ? MostraEmpresa1 : MostraEmpresa2;
    std::string codigo = Aparado(editado);
    if (codigo.empty()) return true;
    codigo = StrZero(codigo, 2);
    editado->setText(ToQString(codigo));
    if (lista->findData(ToQString(codigo)) < 0) {
        Aviso("Filial não cadastrada.");
        editado->clear();
        editado->setFocus();
        return true;
    }
    const std::string e1 = Aparado(CodEmpresa1), e2 = Aparado(CodEmpresa2);
    // This is a text comparison, which agrees with numeric order when both codes have two digits:
    // "02" sorts before "10". With either end empty there is no range to check.
    if (!e1.empty() && !e2.empty() && e2 < e1) {
        Aviso("A segunda empresa ou filial não pode ser inferior a primeira.");
        editado->clear();
        editado->setFocus();
        return false;
    }
    return true;
}

bool TRlSolProd::ConfereProduto() {
    if (!CodProd->isEnabled()) return true;
    std::string codigo = Aparado(CodProd);
    if (codigo.empty()) {
        // The first call only tests whether a search function is set, the second runs it. Closing
        // the search without a product is accepted and means no product filter.
        const std::string escolhido = PesquisaProduto() ? PesquisaProduto()() : std::string();
        if (!escolhido.empty()) codigo = escolhido;
        else return true;
    }
    codigo = StrZero(codigo, 6);
    CodProd->setText(ToQString(codigo));
    TClassSolProdNaoDispDAO dao(con_);
    const TDadosProduto p = dao.buscarDadosProduto(codigo);
    // The DAO reports an unknown product through an empty CodProd in the returned record.
    if (p.CodProd.empty()) {
        Aviso("Código do produto inválido.");
        CodProd->clear();
        CodProd->setFocus();
        return false;
    }
    MostraProduto->setText(ToQString(p.Descricao));
    return true;
}

// Like the product check, an empty code opens the search, and leaving that without a choice
// passes. The customer's name is read straight from the table with the eight-digit code.
bool TRlSolProd::ConfereCliente() {
    std::string codigo = Aparado(CodCli);
    if (codigo.empty()) {
        codigo = PesquisaCliente() ? PesquisaCliente()() : std::string();
        if (codigo.empty()) return true;
    }
    codigo = StrZero(codigo, 8);
    CodCli->setText(ToQString(codigo));
    plat::db::Query q(con_);
    q.SetSQL("Select * From Cliente Where CodCliente =:PCodCliente");
    q.ParamByName("PCodCliente").AsString(codigo);
    q.Open();
    if (q.Eof()) {
        Aviso("Cliente não cadastrado.");
        CodCli->clear();
        CodCli->setFocus();
        return false;
    }
    MostraCliente->setText(ToQString(q.FieldByName("NOME").AsString()));
    return true;
}

// Printing customer data allows only the orders by customer and by request date; RbDataSoli is
// left enabled in both states. Each change falls back to an order that is valid for the new state.
void TRlSolProd::ChDadosClienteClick() {
    const bool marcado = ChDadosCliente->isChecked();
    RbCliente->setEnabled(marcado);
    for (QRadioButton* r : {RbProduto, RbDesProd, RbProdMaisSoli}) r->setEnabled(!marcado);
    if (marcado) RbCliente->setChecked(true);
    else RbDesProd->setChecked(true);
}

void TRlSolProd::BtnLimparClick() {
    for (QLineEdit* e : {CodVendedor, CodCli, MostraCliente, CodProd, MostraProduto, CodEmpresa1, CodEmpresa2}) e->clear();
    for (QComboBox* c : {MostraVendedor, MostraEmpresa1, MostraEmpresa2}) c->setCurrentIndex(-1);
    DtInicio->Clear();
    Dtfim->Clear();
    ChDadosCliente->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to restore the order
    // buttons. It also selects RbDesProd, which FiltroPreenchido takes as the untouched state.
    ChDadosClienteClick();
    imprimindo_ = false;
}

// Decides what Esc does: clear the screen when something is filled, close it otherwise.
// BtnLimparClick must reset everything tested here, or Esc would never reach the closing step.
bool TRlSolProd::FiltroPreenchido() const {
    for (const QLineEdit* e : {CodVendedor, CodCli, MostraCliente, CodProd, MostraProduto, CodEmpresa1, CodEmpresa2})
        if (!Aparado(e).empty()) return true;
    for (const QComboBox* c : {MostraVendedor, MostraEmpresa1, MostraEmpresa2})
        if (!c->currentText().trimmed().isEmpty()) return true;
    return DtInicio->Texto() != kVazia || Dtfim->Texto() != kVazia || ChDadosCliente->isChecked() ||
           !RbDesProd->isChecked();
}

// ---------------------------------------------------------------- report

std::string TRlSolProd::MontaSql() const {
    // These flags select the conditions, and with them the parameters, of the SQL.
    // BtnImprimirClick repeats the same tests when binding, so a change here needs the same change
    // there. Period and branches count only with both ends filled: a start date alone does not
    // filter.
    TFiltrosRelatorioSolProd f;
    f.vendedor = !Aparado(CodVendedor).empty();
    f.periodo = DtInicio->Texto() != kVazia && Dtfim->Texto() != kVazia;
    f.filiais = !Aparado(CodEmpresa1).empty() && !Aparado(CodEmpresa2).empty();
    f.produto = !Aparado(CodProd).empty();
    f.cliente = !Aparado(CodCli).empty();
    f.dadosCliente = ChDadosCliente->isChecked();
    if (RbDataSoli->isChecked()) f.ordem = TFiltrosRelatorioSolProd::Data;
    else if (RbProduto->isChecked()) f.ordem = TFiltrosRelatorioSolProd::Produto;
    else if (RbProdMaisSoli->isChecked()) f.ordem = TFiltrosRelatorioSolProd::MaisSolicitados;
    else if (RbCliente->isChecked()) f.ordem = TFiltrosRelatorioSolProd::Cliente;
    else f.ordem = TFiltrosRelatorioSolProd::Descricao;
    return SqlRelatorioSolProd(f);
}

void TRlSolProd::BtnImprimirClick() {
    // A mouse click can reach the button without Enter or Tab having checked the fields, so the
    // checks run again here. The first one that returns false ends the printing.
    if (!ConfereVendedor() || !ConfereDataInicio() || !ConfereDataFim() || !ConfereEmpresa(CodEmpresa1) ||
        !ConfereEmpresa(CodEmpresa2))
        return;
    // ConfereProduto opens the search for an empty code, so it is called only when one was typed.
    if (!Aparado(CodProd).empty() && !ConfereProduto()) return;
    plat::db::Query q(con_);
    q.SetSQL(MontaSql());
    if (!Aparado(CodVendedor).empty()) q.ParamByName("PCODVENDEDOR").AsString(Aparado(CodVendedor));
    if (DtInicio->Texto() != kVazia && Dtfim->Texto() != kVazia) {
        q.ParamByName("PDTINICIO").AsDate(plat::StrToDate(DtInicio->Texto()));
        q.ParamByName("PDTFIM").AsDate(plat::StrToDate(Dtfim->Texto()));
    }
    if (!Aparado(CodEmpresa1).empty() && !Aparado(CodEmpresa2).empty()) {
        q.ParamByName("PCODFILIAL1").AsString(Aparado(CodEmpresa1));
        q.ParamByName("PCODFILIAL2").AsString(Aparado(CodEmpresa2));
    }
    if (!Aparado(CodProd).empty()) q.ParamByName("PCODPROD").AsString(Aparado(CodProd));
    if (!Aparado(CodCli).empty()) q.ParamByName("PCODCLI").AsString(Aparado(CodCli));
    q.Open();
    // The rows are loaded whole before the print question, so an empty result is reported first
    // and the row count is known for the progress bar.
    plat::RowSet linhas;
    linhas.LoadFromQuery(q);
    if (linhas.IsEmpty()) {
        Aviso("Não existem dados a serem impressos.");
        BtnLimparClick();
        return;
    }
    const std::string escolha = PerguntaImpressao() ? PerguntaImpressao()() : std::string("C");
    if (escolha == "C" || escolha.empty()) return;
    TPrintFast pf;
    pf.QtLines = 60;
    pf.PrinterName = pfEpson9pinos;
    pf.SetPreview(escolha == "V");
    pf.PageWidth = 159;
    pf.SetPageHeader(true);
    pf.HeaderData.Title1 = "RELATORIO DE SOLICITACAO DE PRODUTOS NAO DISPONIVEIS";
    pf.HeaderData.Title3 = "Período: " + DtInicio->Texto() + " à " + Dtfim->Texto();
    pf.HeaderData.Right3 = "USUÁRIO: " + NomeUsuarioLogado;
    bool configurada = false;
    if (TMenuPrin* m = TMenuPrin::Instancia()) {
        // Without a main menu to lend its two datasets, temporary ones on this screen's connection
        // serve for the call. Either way the object name "RlSolProd" is passed as the report's
        // identifier.
        configurada = ConfiguraImpressora(pf, objectName().toStdString(), m->RelatorP(), m->RlPadrao(), "", 0);
    } else {
        plat::db::TSimpleDataSet relatorP(con_), rlPadrao(con_);
        configurada = ConfiguraImpressora(pf, objectName().toStdString(), relatorP, rlPadrao, "", 0);
    }
    if (!configurada) return;
    Barra->setValue(0);
    Barra->show();
    std::string grades;
    {
        plat::db::Query p(con_);
        p.SetSQL("SELECT CONTROLEGRADE FROM PARAFAT");
        p.Open();
        // A missing row or a null counts as "N"; only "S" turns the grades on further down.
        grades = p.Eof() || p.Fields(0).IsNull() ? std::string("N") : plat::Trim(p.Fields(0).AsString());
    }
    // While this is set, eventFilter swallows Esc and a key release no longer erases ultimaTecla_.
    // Both matter because press and release may be handled in one ProcessaEventos call, before the
    // callback looks at the key.
    imprimindo_ = true;
    Barra->setMaximum(linhas.RecordCount());
    TClassSolProdNaoDispDAO dao(con_);
    TRelatorioSolProd relatorio(dao);
    TOpcoesRelatorioSolProd opcoes;
    opcoes.dadosCliente = ChDadosCliente->isChecked();
    opcoes.grades = grades == "S";
    int passo = 0;
    // Advances the bar by one, lets pending events in and then looks for Esc. Returning true asks
    // the report to stop, which happens only after the user confirms.
    relatorio.Imprime(pf, linhas, opcoes, [this, &passo] {
        Barra->setValue(++passo);
        if (ProcessaEventos()) ProcessaEventos()();
        if (ultimaTecla_ != Qt::Key_Escape) return false;
        const auto r = plat::ShowMessage(plat::MsgKind::Information,
                                         "Você está cancelando o processo de dados do relatório.\rConfirmar o cancelamento?",
                                         {}, {plat::MsgButton::Yes, plat::MsgButton::No});
        // Releases do not clear the key during printing, so without this reset an answer of No
        // would bring the question back at the next step.
        ultimaTecla_ = 0;
        return r == plat::MsgButton::Yes;
    });
    // From here on the steps are the same for a finished and a cancelled report: the printer
    // object is closed and the filters are cleared.
    imprimindo_ = false;
    Barra->hide();
    pf.novaPagina();
    pf.finaliza();
    BtnLimparClick();
}

bool TRlSolProd::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (!imprimindo_) ultimaTecla_ = 0;
        return QDialog::eventFilter(obj, event);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    ultimaTecla_ = k->key();
    // Tab checks the dates and a typed code as Enter does (the search an empty code opens is Enter's).
    if (auto* e = qobject_cast<QLineEdit*>(obj); e && plat::qt::TabAdiante(k)) {
        // Returns true even when the check fails, so Qt does not handle the Tab too and move the
        // focus again. The focus advances only if the check passed and the field still holds it.
        auto sai = [this, e](bool ok) {
            if (ok && e->hasFocus()) focusNextChild();
            return true;
        };
        if (obj == DtInicio) return sai(ConfereDataInicio());
        if (obj == Dtfim) return sai(ConfereDataFim());
        // An empty code, or a field without a check, falls through to Qt's normal Tab handling.
        // The dates above are checked even when blank.
        if (!Aparado(e).empty()) {
            if (obj == CodVendedor) return sai(ConfereVendedor());
            if (obj == CodCli) return sai(ConfereCliente());
            if (obj == CodProd) return sai(ConfereProduto());
            if (obj == CodEmpresa1 || obj == CodEmpresa2) return sai(ConfereEmpresa(e));
        }
    }
    switch (k->key()) {
        case Qt::Key_Escape:
            // The key was already stored above; the report callback finds it there and asks for
            // confirmation.
            if (imprimindo_) return true;
            if (FiltroPreenchido()) BtnLimparClick();
            else reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                b->click();
                return true;
            }
            bool segue = true;
            if (obj == CodVendedor) segue = ConfereVendedor();
            else if (obj == DtInicio) segue = ConfereDataInicio();
            else if (obj == Dtfim) segue = ConfereDataFim();
            else if (obj == CodCli) segue = ConfereCliente();
            else if (obj == CodProd) segue = ConfereProduto();
            else if (obj == CodEmpresa1 || obj == CodEmpresa2) segue = ConfereEmpresa(static_cast<QLineEdit*>(obj));
            // Enter also moves on from controls without a check, such as the lists and option
            // buttons. If a check put the focus elsewhere, it stays there.
            if (segue && static_cast<QWidget*>(obj)->hasFocus()) focusNextChild();
            return true;
        }
        default: break;
    }
    return QDialog::eventFilter(obj, event);
}
