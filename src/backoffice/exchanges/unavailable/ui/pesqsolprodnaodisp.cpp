/*
 * Search dialog for stored requests: the user narrows by seller, customer, product and period, and
 * the number of the chosen row ends up in SolicitacaoEscolhida. Each field has a check that
 * completes or refuses its content; eventFilter runs it on Enter or Tab, and BtPesqClick runs the
 * checks again before it builds the statement from the filled fields. The rows found live in
 * resultado_, with modelo_ built on them and grade_ built on the model and the table view, so
 * these three are released from the last to the first whenever the rows are replaced. Double click
 * and OK both go through Escolhe before the dialog is accepted.
 */
#include "backoffice/exchanges/unavailable/ui/pesqsolprodnaodisp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "search-print/search/ui/pesqproduto.h"
#include "backoffice/exchanges/unavailable/solprodnaodisp.h"
#include "backoffice/exchanges/unavailable/ui/periodo.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using solprod::Aparado;
using solprod::Aviso;


// Answers a reference to a static function object, so the lookup can be replaced from outside, for
// every instance at once. The default one creates the search dialog on first use, keeps it for
// later calls and takes the choice from the search's global variables after exec returns.
std::function<std::pair<std::string, std::string>()>& TfrmPesqSolProdNaoDisp::PesquisaCliente() {
    static std::function<std::pair<std::string, std::string>()> f = [] {
        if (!FPesqCliente) FPesqCliente = new TFPesqCliente();
        FPesqCliente->exec();
        return std::make_pair(CodClientePesq, NomeClientePesq);
    };
    return f;
}

// Same arrangement as PesquisaCliente, for code and description of a product.
std::function<std::pair<std::string, std::string>()>& TfrmPesqSolProdNaoDisp::PesquisaProduto() {
    static std::function<std::pair<std::string, std::string>()> f = [] {
        if (!FPesqProduto) FPesqProduto = new TFPesqProduto();
        FPesqProduto->exec();
        return std::make_pair(CodProdutoPesq, DescricaoProdutoPesq);
    };
    return f;
}

// Without a connection given the dialog works on the application's own one. The sellers are loaded
// once here and serve both the list and the check of a typed code, so sellers added later appear
// only in a new dialog.
TfrmPesqSolProdNaoDisp::TfrmPesqSolProdNaoDisp(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : cnMirvano().Conexao()), vendedores_(std::make_unique<plat::RowSet>()),
      resultado_(std::make_unique<plat::RowSet>()) {
    setObjectName("frmPesqSolProdNaoDisp");
    setWindowTitle(ToQString("Pesquisa de Solicitações de Produtos não Disponíveis"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout();
    auto edit = [this](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        // A length of 0 leaves the edit without a limit of its own, as for the fields that only
        // show a name.
        if (tamanho) e->setMaxLength(tamanho);
        return e;
    };
    auto rotulo = [this, g](const char* texto, int l, int c) { g->addWidget(new QLabel(ToQString(texto), this), l, c); };
    CodVendedor = edit("CodVendedor", 4);
    MostraVendedor = new QComboBox(this);
    MostraVendedor->setObjectName("MostraVendedor");
    CodCliente = edit("CodCliente", 8);
    MostraCliente = edit("MostraCliente", 0);
    MostraCliente->setEnabled(false);
    CodProd = edit("CodProd", 20);
    MostraProduto = edit("MostraProduto", 0);
    MostraProduto->setEnabled(false);
    DtInicial = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    DtInicial->setObjectName("DtInicial");
    DtFim = new plat::qt::MaskedEdit("!99/99/9999;1;_", this);
    DtFim->setObjectName("DtFim");
    rotulo("Vendedor", 0, 0);
    g->addWidget(CodVendedor, 0, 1);
    g->addWidget(MostraVendedor, 0, 2);
    rotulo("Cliente", 1, 0);
    g->addWidget(CodCliente, 1, 1);
    g->addWidget(MostraCliente, 1, 2);
    rotulo("Produto", 2, 0);
    g->addWidget(CodProd, 2, 1);
    g->addWidget(MostraProduto, 2, 2);
    rotulo("Data início", 3, 0);
    g->addWidget(DtInicial, 3, 1);
    rotulo("Data fim", 4, 0);
    g->addWidget(DtFim, 4, 1);
    raiz->addLayout(g);
    DbGridSolicitacoes = new QTableView(this);
    DbGridSolicitacoes->setObjectName("DbGridSolicitacoes");
    // The grid takes no focus, so Enter and Tab pass over it; a row can still be made current with
    // the mouse, which is what Escolhe reads.
    DbGridSolicitacoes->setFocusPolicy(Qt::NoFocus);
    DbGridSolicitacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    DbGridSolicitacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raiz->addWidget(DbGridSolicitacoes, 1);
    auto* b = new QHBoxLayout();
    auto botao = [this, b](const char* nome, const char* texto) {
        auto* p = new QPushButton(ToQString(texto), this);
        p->setObjectName(nome);
        // Without this QDialog would let Enter in a field press one of the buttons; here Enter
        // belongs to eventFilter.
        p->setAutoDefault(false);
        p->setToolTip(ToQString("Botão direito do mouse configura"));
        b->addWidget(p);
        return p;
    };
    BtPesq = botao("BtPesq", "&Pesquisa");
    BtLimpar = botao("BtLimpar", "&Limpar");
    BtVoltar = botao("BtVoltar", "&Voltar");
    BtOK = botao("BtOK", "&OK");
    raiz->addLayout(b);
    resize(640, 420);

    plat::db::Query q(con_);
    q.SetSQL("SELECT CODVENDEDOR,NOME FROM VENDEND ");
    q.Open();
    vendedores_->LoadFromQuery(q);
    // Each entry carries the trimmed seller code as its data. Both directions between list and
    // code field rely on it: findData looks for the typed code and itemData gives the code of the
    // chosen name.
    for (vendedores_->First(); !vendedores_->Eof(); vendedores_->Next())
        MostraVendedor->addItem(ToQString(vendedores_->FieldByName("NOME").AsString()),
                                ToQString(plat::Trim(vendedores_->FieldByName("CODVENDEDOR").AsString())));
    MostraVendedor->setCurrentIndex(-1);

    connect(BtPesq, &QPushButton::clicked, this, [this] { BtPesqClick(); });
    connect(BtLimpar, &QPushButton::clicked, this, [this] { BtLimparClick(); });
    connect(BtVoltar, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtOK, &QPushButton::clicked, this, [this] { BtOKClick(); });
    connect(DbGridSolicitacoes, &QTableView::doubleClicked, this, [this] {
        if (!resultado_->IsEmpty()) {
            Escolhe();
            accept();
        }
    });
    // textEdited fires only for typing, not for setText, so choosing in the list does not come
    // back through here. A code that matches no entry gives -1 and leaves the list without a
    // choice.
    connect(CodVendedor, &QLineEdit::textEdited, this,
            [this](const QString& t) { MostraVendedor->setCurrentIndex(MostraVendedor->findData(t.trimmed())); });
    connect(MostraVendedor, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { CodVendedor->setText(MostraVendedor->itemData(i).toString()); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TfrmPesqSolProdNaoDisp::~TfrmPesqSolProdNaoDisp() {
    // The helper refers to the model and the model to the rows of resultado_, so they go in this
    // order while the rows still exist.
    grade_.reset();
    modelo_.reset();
}

void TfrmPesqSolProdNaoDisp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// With an empty field this opens the customer search; with a typed code it pads and looks it up.
// True means the focus may move on; on false the field has been emptied and has the focus again.
bool TfrmPesqSolProdNaoDisp::ConfereCliente() {
    ultimaTecla_ = 0;
    std::string codigo = Aparado(CodCliente);
    if (codigo.empty()) {
        // An empty function object counts as a search closed without a choice.
        const auto e = PesquisaCliente() ? PesquisaCliente()() : std::pair<std::string, std::string>();
        if (plat::Trim(e.first).empty()) {
            CodCliente->clear();
            MostraCliente->clear();
            CodCliente->setFocus();
            return false;
        }
        CodCliente->setText(ToQString(plat::Trim(e.first)));
        MostraCliente->setText(ToQString(e.second));
        return true;
    }
    // The customer key has eight digits: "123" becomes "00000123", and the field shows the padded
    // form from then on.
    codigo = StrZero(codigo, 8);
    CodCliente->setText(ToQString(codigo));
    TClassSolProdNaoDispDAO dao(con_);
    const std::string nome = dao.buscarDadosCliente(codigo).Nome;
    // The name decides whether the customer exists, so a customer stored with a blank name is
    // refused as well.
    if (plat::Trim(nome).empty()) {
        Aviso("Cliente não cadastrado.");
        CodCliente->clear();
        MostraCliente->clear();
        CodCliente->setFocus();
        return false;
    }
    MostraCliente->setText(ToQString(nome));
    return true;
}

bool TfrmPesqSolProdNaoDisp::ConfereProduto() {
    // A disabled product field passes unchecked, so neither the search nor a warning opens for a
    // field the user cannot change.
    if (!CodProd->isEnabled()) return true;
    ultimaTecla_ = 0;
    std::string codigo = Aparado(CodProd);
    if (codigo.empty()) {
        const auto e = PesquisaProduto() ? PesquisaProduto()() : std::pair<std::string, std::string>();
        if (plat::Trim(e.first).empty()) {
            CodProd->setFocus();
            return false;
        }
        CodProd->setText(ToQString(plat::Trim(e.first)));
        MostraProduto->setText(ToQString(e.second));
        return true;
    }
    // Short codes are padded to six digits, "45" to "000045", though the field itself accepts up
    // to twenty characters.
    codigo = StrZero(codigo, 6);
    TClassSolProdNaoDispDAO dao(con_);
    const TDadosProduto p = dao.buscarDadosProduto(codigo);
    if (p.CodProd.empty()) {
        Aviso("Código do produto inválido.");
        CodProd->clear();
        MostraProduto->clear();
        CodProd->setFocus();
        return false;
    }
    CodProd->setText(ToQString(codigo));
    MostraProduto->setText(ToQString(p.Descricao));
    return true;
}

bool TfrmPesqSolProdNaoDisp::ConfereVendedor() {
    return solprod::ConfereCodigo(*CodVendedor, *vendedores_, "CODVENDEDOR", *MostraVendedor, "Vendedor não cadastrado.");
}

bool TfrmPesqSolProdNaoDisp::ConfereDataInicial() {
    // An end date left empty becomes 01/01/2999, which together with the start of 01/01/1950 makes
    // a period meant to leave nothing out.
    return solprod::ConferePeriodo(*DtInicial, *DtFim, "01/01/2999", "data final", true);
}

bool TfrmPesqSolProdNaoDisp::ConfereDataFinal() {
    return solprod::ConferePeriodo(*DtInicial, *DtFim, "01/01/2999", "Data final", false);
}

void TfrmPesqSolProdNaoDisp::BtPesqClick() {
    // The dates come first because the checks also fill them in: with both left empty the search
    // runs from 01/01/1950 to 01/01/2999.
    if (!ConfereDataInicial() || !ConfereDataFinal()) return;
    // The test for an empty field matters: the check of an empty customer or product code would
    // open its lookup, while here an empty field just means no filter.
    if (!Aparado(CodCliente).empty() && !ConfereCliente()) return;
    if (!Aparado(CodVendedor).empty() && !ConfereVendedor()) return;
    if (!Aparado(CodProd).empty() && !ConfereProduto()) return;
    // The join to the items is there for the product filter and yields one row per item; the group
    // by at the end folds them, so a request with three items shows once. A request without items
    // does not appear.
    std::string sql =
        "select sol_prod_ind_c.num_solicitacao, cod_cliente, nome_cliente, tel_cliente, email_cliente from sol_prod_ind_c "
        "inner join SOL_PROD_IND_I on SOL_PROD_IND_I.num_solicitacao = SOL_PROD_IND_C.num_solicitacao "
        "where sol_prod_ind_c.codempresa = :PCODEMPRESA ";
    // The same flags decide which conditions are added and which parameters are bound. They must
    // stay in step, since a parameter can be bound only if its condition is in the statement.
    const bool vendedor = !Aparado(CodVendedor).empty(), cliente = !Aparado(CodCliente).empty(),
               produto = !Aparado(CodProd).empty();
    const bool periodo = DtInicial->Texto() != "  /  /    " && DtFim->Texto() != "  /  /    ";
    if (vendedor) sql += " AND sol_prod_ind_c.codvendedor =:PCODVENDEDOR   ";
    if (cliente) sql += " AND sol_prod_ind_c.cod_cliente =:PCODCLIENTE   ";
    if (produto) sql += " AND sol_prod_ind_I.codprod     =:PCODPROD   ";
    if (periodo) sql += " AND SOL_PROD_IND_C.data BETWEEN :PDTINICAL AND :PDTFIM   ";
    sql += " group by sol_prod_ind_c.num_solicitacao, cod_cliente, nome_cliente, tel_cliente, email_cliente";
    plat::db::Query q(con_);
    q.SetSQL(sql);
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresaLogada);
    if (vendedor) q.ParamByName("PCODVENDEDOR").AsString(StrZero(Aparado(CodVendedor), 4));
    if (cliente) q.ParamByName("PCODCLIENTE").AsString(StrZero(Aparado(CodCliente), 8));
    if (produto) q.ParamByName("PCODPROD").AsString(StrZero(Aparado(CodProd), 6));
    if (periodo) {
        q.ParamByName("PDTINICAL").AsDate(plat::StrToDate(DtInicial->Texto()));
        q.ParamByName("PDTFIM").AsDate(plat::StrToDate(DtFim->Texto()));
    }
    q.Open();
    // The old helper and model go before resultado_ is replaced, because the model still refers to
    // the old rows.
    grade_.reset();
    modelo_.reset();
    resultado_ = std::make_unique<plat::RowSet>();
    resultado_->LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> cols(5);
    // Fields and captions are matched by position, so both arrays must keep the same order and
    // length, and the count of five used above and in the loop.
    const char* campos[] = {"NUM_SOLICITACAO", "COD_CLIENTE", "NOME_CLIENTE", "EMAIL_CLIENTE", "TEL_CLIENTE"};
    const char* titulos[] = {"COD.SOL", "CLIENTE", "NOME", "E-MAIL", "TELEFONE"};
    for (size_t i = 0; i < 5; ++i) {
        cols[i].field = campos[i];
        cols[i].caption = titulos[i];
    }
    modelo_ = std::make_unique<plat::qt::RowSetModel>(*resultado_, cols);
    grade_ = std::make_unique<plat::qt::GridHelper>(*DbGridSolicitacoes, *modelo_);
    // An empty result also clears the filters, so the user starts again from a blank form.
    if (resultado_->IsEmpty()) {
        Aviso("Não existem dados para esta pesquisa.");
        BtLimparClick();
    }
}

void TfrmPesqSolProdNaoDisp::BtLimparClick() {
    CodVendedor->clear();
    MostraVendedor->setCurrentIndex(-1);
    for (QLineEdit* e : {CodCliente, MostraCliente, CodProd, MostraProduto}) e->clear();
    DtInicial->Clear();
    DtFim->Clear();
    grade_.reset();
    modelo_.reset();
    // Detaches the view from any model, so the table is blank until the next search.
    DbGridSolicitacoes->setModel(nullptr);
    resultado_ = std::make_unique<plat::RowSet>();
    // The focus goes to the seller only if that field is enabled, since a disabled widget cannot
    // take it.
    if (CodVendedor->isEnabled()) CodVendedor->setFocus();
}

void TfrmPesqSolProdNaoDisp::Escolhe() {
    if (resultado_->IsEmpty()) return;
    // Grid rows count from 0 and records from 1, so row 2 is record 3. With no current cell the
    // record the rows already stand on is taken.
    if (DbGridSolicitacoes->currentIndex().isValid()) resultado_->SetRecNo(DbGridSolicitacoes->currentIndex().row() + 1);
    SolicitacaoEscolhida = resultado_->FieldByName("NUM_SOLICITACAO").AsInteger();
}

void TfrmPesqSolProdNaoDisp::BtOKClick() {
    // With no rows Escolhe changes nothing and the dialog is still accepted, so an accepted dialog
    // alone does not prove that a request was chosen.
    Escolhe();
    accept();
}

// Handles the keys of the screen's controls before they do. True means the key is used up here;
// what is not handled goes on to QDialog.
bool TfrmPesqSolProdNaoDisp::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        ultimaTecla_ = 0;
        return QDialog::eventFilter(obj, event);
    }
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    ultimaTecla_ = k->key();
    // Tab checks the dates and a typed code as Enter does (the search an empty code opens is Enter's).
    if (auto* e = qobject_cast<QLineEdit*>(obj); e && plat::qt::TabAdiante(k) && !MostraVendedor->view()->isVisible()) {
        // Tab is used up whether the check passed or not, so a refused value keeps the user in the
        // field. The focus moves on only if the field still has it, because a check may have
        // placed it elsewhere.
        auto sai = [this, e](bool ok) {
            if (ok && e->hasFocus()) focusNextChild();
            return true;
        };
        if (obj == DtInicial) return sai(ConfereDataInicial());
        if (obj == DtFim) return sai(ConfereDataFinal());
        // An empty code field skips its check and falls through to the switch, where Tab has no
        // case and so moves the focus in the usual way.
        if (!Aparado(e).empty()) {
            if (obj == CodCliente) return sai(ConfereCliente());
            if (obj == CodProd) return sai(ConfereProduto());
            if (obj == CodVendedor) return sai(ConfereVendedor());
        }
    }
    switch (k->key()) {
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_Delete:
            // Swallows Ctrl+Delete on the grid, so it has no effect there.
            if (obj == DbGridSolicitacoes && (k->modifiers() & Qt::ControlModifier)) return true;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // While the seller list is open Enter belongs to it, to confirm the highlighted name.
            if (MostraVendedor->view()->isVisible()) return false;
            // Enter presses the focused button here, since the buttons are not automatic defaults.
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                b->click();
                return true;
            }
            // Controls without a check of their own keep true and simply pass the focus on.
            bool segue = true;
            if (obj == CodCliente) segue = ConfereCliente();
            else if (obj == CodProd) segue = ConfereProduto();
            else if (obj == CodVendedor) segue = ConfereVendedor();
            else if (obj == DtInicial) segue = ConfereDataInicial();
            else if (obj == DtFim) segue = ConfereDataFinal();
            else if (obj == MostraVendedor && Aparado(CodVendedor).empty()) {
                // With no seller code typed Enter opens the list instead of leaving it; once a
                // code is there it moves on.
                MostraVendedor->showPopup();
                return true;
            }
            // The focus is tested again after the check, because a search dialog or a warning may
            // have come in between.
            if (segue && static_cast<QWidget*>(obj)->hasFocus()) focusNextChild();
            return true;
        }
        default: break;
    }
    return QDialog::eventFilter(obj, event);
}
