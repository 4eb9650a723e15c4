/*
 * Runs the modal dialog where a clerk sets the quantity, unit credit, reason and justification of
 * one exchanged item and, if the product needs it, picks its serials or batches. Static entry
 * points build the screen in one of three types, Prepara loads the caller's item, and copiaPara
 * writes the fields back after an accepted run. Serials and batches sit in row sets shared by the
 * grids, the load methods and the OK check. Prepara has to run before a load, since the load and
 * the checks read the product code and available quantity it stores. Tab, Enter and OK use the
 * same field checks.
 */
#include "backoffice/exchanges/ui/detalhetroca.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/messageutil.h"
#include "core/usorotina.h"
#include "dav/erros.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/qt/gradeeditavel.h"
#include "platform/qt/marcadores.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/exchanges/lancamento.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/trocadao.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"
#include "backoffice/exchanges/ui/motivostrocas.h"
#include "platform/qt/aolado.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

std::string Texto(const QLineEdit* e) { return FromQString(e->text()); }

// Quantities are rounded to two decimals before they are compared, so float residue does not
// separate equal values: 2.9999999 and 3 both become 3.00.
double Arred2(double v) { return TFuncoes::arredonda(v, 2); }

} // namespace

// The controls are built alike for the three types and hidden afterwards where the type has no use
// for them, so the other methods can read a field without asking whether it exists. No item is
// loaded here.
TFrmDetalheTroca::TFrmDetalheTroca(Tipo tipo, QWidget* parent) : QDialog(parent), tipo_(tipo) {
    setObjectName("FrmDetalheTroca");
    setWindowTitle(ToQString("Detalhe da Troca"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout();
    // The object name is more than a label for debugging: captions whose pointer is not kept are
    // found again by it when the reason-only type hides them.
    auto rotulo = [&](const char* nome, const char* texto, int lin, int col) {
        auto* r = new QLabel(ToQString(texto), this);
        r->setObjectName(nome);
        g->addWidget(r, lin, col);
        return r;
    };
    auto numero = [&](const char* nome, int lin, int col) {
        auto* n = new TNumEdit(this);
        n->setObjectName(nome);
        g->addWidget(n, lin, col);
        return n;
    };
    rotulo("lblQtdeTroca", "Qtde. de Troca", 0, 0);
    edtQtdeTroca = numero("edtQtdeTroca", 0, 1);
    lblLabelSaldo = rotulo("lblLabelSaldo", "Qtde. Disponível", 0, 2);
    lblSaldo = rotulo("lblSaldo", "", 0, 3);
    rotulo("lblVlrUnitario", "Valor Unitário", 1, 0);
    edtVlrUnitario = numero("edtVlrUnitario", 1, 1);
    // The unit price is the ceiling that FValidaValorCredito compares the credit with, so it is
    // shown but cannot be typed over.
    edtVlrUnitario->setEnabled(false);
    lblVlrCredito = rotulo("lblVlrCredito", "Valor Crédito Unitário", 1, 2);
    edtVlrCredito = numero("edtVlrCredito", 1, 3);
    btnCasasDecimais = new QPushButton("?", this);
    btnCasasDecimais->setObjectName("btnCasasDecimais");
    // Stays hidden until Prepara knows whether the settings and the order type call for the
    // explanation.
    btnCasasDecimais->setVisible(false);
    g->addWidget(btnCasasDecimais, 1, 4);
    rotulo("lblMotivo", "Motivo", 2, 0);
    edtCodMotivo = new QLineEdit(this);
    edtCodMotivo->setObjectName("edtCodMotivo");
    edtCodMotivo->setMaxLength(9);
    g->addWidget(edtCodMotivo, 2, 1);
    cmbMotivos = new QComboBox(this);
    cmbMotivos->setObjectName("cmbMotivos");
    g->addWidget(cmbMotivos, 2, 2, 1, 2);
    BtIncluiMotivo = new QPushButton("+", this);
    BtIncluiMotivo->setObjectName("BtIncluiMotivo");
    BtIncluiMotivo->setToolTip(ToQString("Inclui Motivo de Troca"));
    g->addWidget(BtIncluiMotivo, 2, 4);
    rotulo("lblJustificativa", "Justificativa", 3, 0);
    edtJustificativa = new QPlainTextEdit(this);
    edtJustificativa->setObjectName("edtJustificativa");
    g->addWidget(edtJustificativa, 3, 1, 1, 3);
    lblContador = rotulo("lblContador", "Restam 250/250 Caracteres", 4, 1);
    l->addLayout(g);

    pnlComplem = new QWidget(this);
    pnlComplem->setObjectName("pnlComplem");
    auto* lc = new QVBoxLayout(pnlComplem);
    Complementos = new QTabWidget(pnlComplem);
    Complementos->setObjectName("Complementos");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(Complementos);
    // Both pages are created without a parent; addTab below hands them to the tab widget, which
    // then owns them.
    Series = new QWidget();
    Series->setObjectName("Series");
    auto* ls = new QVBoxLayout(Series);
    grdSeries = new QTableView(Series);
    grdSeries->setObjectName("grdSeries");
    // A double click marks or unmarks the serial, so it must not open a cell editor as well.
    grdSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chkTodasSeries = new QCheckBox(ToQString("Todas"), Series);
    chkTodasSeries->setObjectName("chkTodasSeries");
    ls->addWidget(grdSeries);
    ls->addWidget(chkTodasSeries);
    Lotes = new QWidget();
    Lotes->setObjectName("Lotes");
    auto* ll = new QVBoxLayout(Lotes);
    grdLotes = new QTableView(Lotes);
    grdLotes->setObjectName("grdLotes");
    ll->addWidget(grdLotes);
    // The tab order is relied on elsewhere: FDetalheItemComplemento shows or hides the serials as
    // tab 0 and the batches as tab 1.
    Complementos->addTab(Series, ToQString("Séries"));
    Complementos->addTab(Lotes, ToQString("Lotes"));
    lc->addWidget(Complementos);
    // This panel's visibility is also a state: btnOkClick and the Enter key in the justification
    // look at it to know whether serials or batches are still to be chosen.
    // FDetalheItemComplemento turns it on.
    pnlComplem->setVisible(false);
    l->addWidget(pnlComplem);

    auto* b = new QHBoxLayout();
    auto botao = [&](const char* nome, const char* texto) {
        auto* p = new QPushButton(ToQString(texto), this);
        p->setObjectName(nome);
        // In a QDialog an auto-default button can answer an Enter pressed in another field; here
        // Enter belongs to eventFilter, which checks the field and moves on.
        p->setAutoDefault(false);
        b->addWidget(p);
        return p;
    };
    btnOk = botao("btnOk", "&OK");
    btnLimpar = botao("btnLimpar", "&Limpar");
    btnSair = botao("btnSair", "&Sair");
    l->addLayout(b);

    cdsMotivos.SetFields({{"IDMOTIVO", plat::FieldType::Integer}, {"MOTIVO", plat::FieldType::String, 30}});
    // Field positions matter as much as names: btnOkClick reads the mark and the serial as columns
    // 0 and 1, and the batch code and exchanged quantity as columns 0 and 2. Reordering the fields
    // means changing those reads and the editable column too.
    cdsSeries.SetFields({{"MARCADOR", plat::FieldType::String, 1}, {"NUMSERIE", plat::FieldType::String, 30}});
    cdsLotes.SetFields({{"CODLOTE", plat::FieldType::String, 20},
                        {"QTDEVENDIDA", plat::FieldType::Float},
                        {"QTDETROCA", plat::FieldType::Float}});
    mSeries_ = std::make_unique<plat::qt::RowSetModel>(
        cdsSeries, std::vector<plat::qt::GridColumn>{{"MARCADOR", " ", 30}, {"NUMSERIE", "Número de Série", 220}});
    mSeries_->cellHook = DesenhaMarcador(cdsSeries, 0, false);
    grdSeries->setModel(mSeries_.get());
    gSeries_ = std::make_unique<plat::qt::GridHelper>(*grdSeries, *mSeries_);
    // Only "Qtde.Troca" is typed into.
    mLotes_ = std::make_unique<plat::qt::RowSetModelEditavel>(
        cdsLotes,
        std::vector<plat::qt::GridColumn>{
            {"CODLOTE", "Lote", 120}, {"QTDEVENDIDA", "Qtde.Venda", 90, "#,##0.00"}, {"QTDETROCA", "Qtde.Troca", 90, "#,##0.00"}},
        std::set<int>{2}, [this](int linha, int, const std::string& texto) { EditaQtdeLote(linha, texto); });
    grdLotes->setModel(mLotes_.get());
    gLotes_ = std::make_unique<plat::qt::GridHelper>(*grdLotes, *mLotes_);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtJustificativa, &QPlainTextEdit::textChanged, this, [this] { edtJustificativaChange(); });
    connect(grdSeries, &QTableView::doubleClicked, this, [this] { grdSeriesDblClick(); });
    connect(chkTodasSeries, &QCheckBox::clicked, this, [this] { chkTodasSeriesClick(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so the calls
    // that set the combo from the code do not come back here and rewrite it.
    connect(cmbMotivos, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (i >= 0) edtCodMotivo->setText(cmbMotivos->itemData(i).toString());
    });
    // Emptying the code also drops the description beside it. A code still being typed is left
    // alone; it is matched with the list when FValidaMotivo runs.
    connect(edtCodMotivo, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) cmbMotivos->setCurrentIndex(-1);
    });
    connect(btnCasasDecimais, &QPushButton::clicked, this, [] {
        TMessageUtil::informacao(
            "Quando o parâmetro \"Desconsidera desconto do cabeçalho da venda\" estiver desmarcado, os campos \"Valor "
            "Unitário\" e \"Valor Crédito Unitário\" serão apresentados com 4 casas decimais para evitar divergências de "
            "arredondamento do rateio dos descontos nos itens.");
    });
    // The register is modal and may change the reasons, so the list is read again however it was
    // closed.
    connect(BtIncluiMotivo, &QPushButton::clicked, this, [this] {
        TFrmMotivosTrocas motivos(TConexao::get().getConexao(), NivelAcessoCache("FRMMOTIVOSTROCAS"), this);
        motivos.exec();
        carregaMotivos();
    });

    // Creation: settings, reasons, decimals, the register button by the user's level.
    Parametros = TParamtrocasDao(TConexao::get().getConexao()).buscar();
    // With no stored settings an object with its defaults takes their place, so the methods below
    // can use Parametros without testing it.
    if (!Parametros) Parametros = std::make_unique<TParamtrocas>();
    // Above 0 the credit can be seen and edited. At 0 it is hidden, and FAutorizaCredito then lets
    // the item through without asking for a user.
    const bool mostraCredito = Parametros->Alteracreditoitem > 0;
    edtVlrCredito->setVisible(mostraCredito);
    lblVlrCredito->setVisible(mostraCredito);
    carregaMotivos();
    edtQtdeTroca->SetDecimals(lancamentotroca::DecimaisDaMascara(Parametros->Mascaraquant));
    edtVlrUnitario->SetDecimals(lancamentotroca::DecimaisDaMascara(Parametros->Mascaravalor));
    edtVlrCredito->SetDecimals(lancamentotroca::DecimaisDaMascara(Parametros->Mascaravalor));
    // Level "0" on the reasons' register turns its button off; the clerk can still choose among
    // the existing reasons.
    BtIncluiMotivo->setEnabled(NivelAcessoCache("FRMMOTIVOSTROCAS") != "0");
    // Enter walks quantity, credit, reason, justification and OK: the help beside the credit and the
    // reasons' register beside the reason are used by a click or their own keys.
    plat::qt::BotaoAoLado(btnCasasDecimais, QKeySequence(Qt::ALT | Qt::Key_D));
    plat::qt::BotaoAoLado(BtIncluiMotivo, QKeySequence(Qt::ALT | Qt::Key_M));

    // Hidden is not the same as empty: Prepara still fills these fields and copiaPara still reads
    // them, so the quantity makes the round trip when just the reason is asked.
    if (tipo_ == Tipo::Motivo) {
        for (QWidget* w : std::initializer_list<QWidget*>{edtQtdeTroca, lblLabelSaldo, lblSaldo, edtVlrUnitario,
                                                           edtVlrCredito, lblVlrCredito})
            w->setVisible(false);
        if (auto* r = findChild<QLabel*>("lblQtdeTroca")) r->setVisible(false);
        if (auto* r = findChild<QLabel*>("lblVlrUnitario")) r->setVisible(false);
    }
    teclas_ = nullptr;
    // The controls' keys reach eventFilter through this call. The combo's drop-down list is a
    // window of its own, so the filter is installed on it separately.
    plat::qt::FiltraControlesDaTela(this, this);
    cmbMotivos->view()->window()->installEventFilter(this);
}

// The grid helpers refer to the models and the models to the row sets, so they are released in
// that order, before the row sets go and while the grids still exist.
TFrmDetalheTroca::~TFrmDetalheTroca() {
    gSeries_.reset();
    gLotes_.reset();
    mSeries_.reset();
    mLotes_.reset();
}

// One pass over the query, sorted by the table's second column, fills both the row set and the
// combo. Each combo entry carries its IDMOTIVO as data, which is what FValidaMotivo searches for
// when a code is typed.
void TFrmDetalheTroca::carregaMotivos() {
    plat::db::Query q(TConexao::get().getConexao());
    q.SetSQL("Select Troca_Motivos.* From Troca_Motivos Order By 2");
    // Both lists are emptied first because this runs again after the reasons' register closes;
    // otherwise the reasons would appear twice.
    cdsMotivos.EmptyDataSet();
    cmbMotivos->clear();
    for (q.Open(); !q.Eof(); q.Next()) {
        cdsMotivos.Append();
        cdsMotivos.FieldByName("IDMOTIVO").AsInteger(q.FieldByName("IDMOTIVO").AsInteger());
        cdsMotivos.FieldByName("MOTIVO").AsString(q.FieldByName("MOTIVO").AsString());
        cdsMotivos.Post();
        cmbMotivos->addItem(ToQString(q.FieldByName("MOTIVO").AsString()), q.FieldByName("IDMOTIVO").AsInteger());
    }
    // Read again after the register closed: the reason already chosen keeps its description.
    const int id = plat::StrToIntDef(plat::Trim(Texto(edtCodMotivo)), -1);
    // If the code is gone from the list, findData gives -1 and the combo shows no choice. The
    // typed code remains and is refused by FValidaMotivo at OK.
    cmbMotivos->setCurrentIndex(id < 0 ? -1 : cmbMotivos->findData(id));
}

// Loads the caller's item into the fields and keeps the available quantity and the product code
// for the later checks. It changes nothing in the caller's item.
void TFrmDetalheTroca::Prepara(const TDetalheItem& d) {
    Disponivel = d.Disponivel;
    CodProd = d.CodProd;
    valorUnitario_ = d.ValorUnitario;
    // A blank mask in the settings falls back to two decimals with thousands separators.
    const std::string mascara = plat::Trim(Parametros->Mascaraquant).empty() ? "#,##0.00" : Parametros->Mascaraquant;
    lblSaldo->setText(ToQString(plat::FormatFloat(mascara, d.Disponivel)));
    if (tipo_ == Tipo::Item) {
        // The item screen works with four decimals, except for type "55" when Consideraacrescimo
        // is 1, which keeps the decimals of the value mask. They are set before the values are
        // loaded further down.
        const bool acrescimo55 = Parametros->Consideraacrescimo == 1 && d.TipoPedido == "55";
        if (!acrescimo55) {
            edtVlrUnitario->SetDecimals(4);
            edtVlrCredito->SetDecimals(4);
        }
        btnCasasDecimais->setVisible(!acrescimo55);
    } else if (tipo_ == Tipo::Complemento) {
        btnCasasDecimais->setVisible(Parametros->Consideraacrescimo != 1);
    }
    edtQtdeTroca->SetValue(d.Quantidade);
    edtVlrUnitario->SetValue(d.ValorUnitario);
    // A credit of 0 means none was set yet, so the unit price is proposed. With a unit price of
    // 10, a credit of 0 shows 10 and a credit of 8 shows 8; the reason-only type takes 10 in both
    // cases.
    edtVlrCredito->SetValue(tipo_ == Tipo::Motivo || d.ValorCredito == 0 ? d.ValorUnitario : d.ValorCredito);
    const std::string motivo = plat::Trim(d.Motivo);
    // Blank, "-1" and "0" all stand for no reason chosen. They are skipped so that the screen does
    // not open with a "not found" alert.
    if (!motivo.empty() && motivo != "-1" && motivo != "0") {
        edtCodMotivo->setText(ToQString(motivo));
        // A stored reason that is no longer in the list raises the alert and is dropped, so the
        // clerk has to choose another one before OK accepts.
        if (!FValidaMotivo()) {
            edtCodMotivo->clear();
            cmbMotivos->setCurrentIndex(-1);
        }
    }
    edtJustificativa->setPlainText(ToQString(d.Justificativa));
    edtJustificativaChange();
}

// Writes the fields into the caller's item. It is called after exec has returned, when the dialog
// is already hidden, so isVisible is false here for the controls too.
void TFrmDetalheTroca::copiaPara(TDetalheItem& d) const {
    d.Quantidade = edtQtdeTroca->Value();
    // The item and complement types take the credit from its field. The reason-only type takes the
    // unit price, and when the next line applies it reads the hidden field, which Prepara filled
    // with that same price.
    d.ValorCredito = edtVlrCredito->isVisible() || tipo_ != Tipo::Motivo ? edtVlrCredito->Value() : d.ValorUnitario;
    if (!Parametros || Parametros->Alteracreditoitem <= 0) d.ValorCredito = edtVlrCredito->Value();
    d.Motivo = plat::Trim(Texto(edtCodMotivo));
    d.DescMotivo = FromQString(cmbMotivos->currentText());
    d.Justificativa = FromQString(edtJustificativa->toPlainText());
    d.UsuarioAutorizacao = UsuarioAutorizacao;
}

// Checks run from empty, to above the available quantity, to zero or less, to fractions the
// product may not have. A failure alters the field and returns the focus to it, so the clerk types
// the quantity again.
bool TFrmDetalheTroca::FValidaQuantidade() {
    if (edtQtdeTroca->text().trimmed().isEmpty()) {
        edtQtdeTroca->SetValue(0);
        TMessageUtil::alerta("A quantidade de troca não pode ser vazia.");
        edtQtdeTroca->setFocus();
        return false;
    }
    const double qtde = edtQtdeTroca->Value();
    // Both sides are rounded first: with 3 available, 3.01 is refused, while an available
    // 2.9999999 still lets 3 through.
    if (Arred2(Disponivel) < Arred2(qtde)) {
        TMessageUtil::alerta("A quantidade da troca não pode ser maior que a quantidade disponível.");
        edtQtdeTroca->clear();
        edtQtdeTroca->setFocus();
        return false;
    }
    // Written as a negated test so that a value that is not a number is refused along with zero
    // and negatives.
    if (!(qtde > 0)) {
        TMessageUtil::alerta("A quantidade da troca não pode ser menor ou igual a zero.");
        edtQtdeTroca->clear();
        edtQtdeTroca->setFocus();
        return false;
    }
    if (!lancamentotroca::ValidaQuantidadeFracionada(TConexao::get().getConexao(), CodProd, qtde)) {
        edtQtdeTroca->clear();
        edtQtdeTroca->setFocus();
        return false;
    }
    return true;
}

// A blank code passes, so the clerk can leave the field and come back to it; btnOkClick is the one
// that demands a reason. A valid code is rewritten as a plain number and selects its description:
// "007" becomes "7".
bool TFrmDetalheTroca::FValidaMotivo() {
    const std::string texto = plat::Trim(Texto(edtCodMotivo));
    if (texto.empty()) return true;
    const int id = plat::StrToIntDef(texto, -1);
    const int i = cmbMotivos->findData(id);
    // Text that is not a number turns into -1 and ends in the same alert as a number missing from
    // the list.
    if (id < 0 || i < 0) {
        TMessageUtil::alerta("Motivo de troca não encontrado.");
        edtCodMotivo->clear();
        edtCodMotivo->setFocus();
        return false;
    }
    edtCodMotivo->setText(QString::number(id));
    cmbMotivos->setCurrentIndex(i);
    return true;
}

// Equal values pass, so the proposed credit, which is the unit price itself, is accepted; with a
// unit price of 10, a credit of 10.01 is refused.
bool TFrmDetalheTroca::FValidaValorCredito() {
    if (edtVlrCredito->Value() > edtVlrUnitario->Value()) {
        TMessageUtil::alerta("O \"Valor Crédito Unitário\" não pode ser maior que o \"Valor Unitário\".");
        edtVlrCredito->setFocus();
        return false;
    }
    return true;
}

// Decides who answers for a credit that differs from the unit price. Setting 0 asks nobody, and
// setting 1 is satisfied by the logged user's own permission. Otherwise another user has to be
// given, and that user must hold the same permission.
bool TFrmDetalheTroca::FAutorizaCredito() {
    if (Parametros->Alteracreditoitem == 0) return true;
    auto permissoes = TPermissaousuariotrocaDAO(TConexao::get().getConexao())
                          .buscarPorUsuario(TSessao::get().getUsuarioLogado().Usuario);
    if (Parametros->Alteracreditoitem == 1 && permissoes->PermiteAlterarCreditoDoItem()) return true;
    std::string usuario;
    // Giving up the release request counts as a refusal, and the caller puts the focus back on the
    // credit.
    if (!TFrmLancamentoDeTrocas::PedeLiberacao()(false, usuario)) return false;
    auto liberador = TPermissaousuariotrocaDAO(TConexao::get().getConexao()).buscarPorUsuario(usuario);
    if (!liberador->PermiteAlterarCreditoDoItem()) {
        TMessageUtil::alerta("O usuário informado não está autorizado a alterar o credito gerado para um item de troca.");
        return false;
    }
    // Kept on the screen until copiaPara passes it on, so the item records who authorized the
    // credit.
    UsuarioAutorizacao = usuario;
    return true;
}

// Checks the fields, then the credit's authorization, then the serials or batches, and accepts
// when the last one agrees. Each failure returns with the dialog still open. The field checks are
// repeated here because the clerk may reach OK with the mouse, without leaving a field by Tab or
// Enter.
void TFrmDetalheTroca::btnOkClick() {
    if (tipo_ != Tipo::Motivo) {
        if (!FValidaValorCredito() || !FValidaQuantidade()) return;
    }
    if (!FValidaMotivo()) return;
    if (plat::Trim(Texto(edtCodMotivo)).empty()) {
        TMessageUtil::alerta("Motivo da troca não pode ficar em branco.");
        edtCodMotivo->setFocus();
        return;
    }
    if (tipo_ != Tipo::Motivo) {
        auto permissoes = TPermissaousuariotrocaDAO(TConexao::get().getConexao())
                              .buscarPorUsuario(TSessao::get().getUsuarioLogado().Usuario);
        // Float values are compared with a small tolerance, so that a credit equal to the unit
        // price but for its last bits does not ask for an authorization.
        const bool diferente = std::fabs(edtVlrCredito->Value() - edtVlrUnitario->Value()) > 1e-9;
        if (diferente && !(Parametros->Alteracreditoitem == 1 && permissoes->PermiteAlterarCreditoDoItem())) {
            TMessageUtil::alerta("O valor de crédito está diferente do valor que o item foi vendido, \rinforme usuário e "
                                 "senha para autorizar essa operação.");
            if (!FAutorizaCredito()) {
                edtVlrCredito->setFocus();
                return;
            }
        }
    }
    // The item and reason-only types have nothing more to choose and end here; the complement type
    // goes on to its serials or batches.
    if (!pnlComplem->isVisible() && tipo_ != Tipo::Complemento) {
        accept();
        return;
    }
    const double qtde = edtQtdeTroca->Value();
    // The page in front decides what is checked and collected; the other collection stays null.
    if (Complementos->currentWidget() == Series) {
        int marcadas = 0;
        for (int i = 0; i < cdsSeries.RecordCount(); ++i) marcadas += cdsSeries.TextAt(i, 0) == "S";
        // Each marked serial stands for one unit: a quantity of 3 needs three marks, and a
        // quantity of 1.5 can match no number of marks.
        if (std::fabs(marcadas - qtde) > 1e-9) {
            TMessageUtil::alerta("Informe a mesma quantidade de series e itens.");
            grdSeries->setFocus();
            return;
        }
        SeriesEscolhidas = std::make_unique<TColTroca_item_complemento_serie>();
        for (int i = 0; i < cdsSeries.RecordCount(); ++i)
            if (cdsSeries.TextAt(i, 0) == "S") SeriesEscolhidas->Add()->Codserie = cdsSeries.TextAt(i, 1);
        if (!SeriesEscolhidas->Empty()) accept();
        return;
    }
    // The batch quantities have to add up to the item's quantity. For 0.1 and 0.2 the float sum is
    // slightly above 0.3, but rounded and written out it equals a quantity of 0.3.
    double soma = 0;
    for (int i = 0; i < cdsLotes.RecordCount(); ++i) soma += cdsLotes.ValueAt(i, 2).AsDouble();
    // Compared as written, so sums of fractions that only differ past the last digit agree.
    if (plat::FloatToStr(Arred2(soma)) != plat::FloatToStr(Arred2(qtde))) {
        TMessageUtil::alerta("Informe a mesma quantidade de lotes e itens.");
        grdLotes->setFocus();
        return;
    }
    LotesEscolhidos = std::make_unique<TColTroca_item_complemento_lote>();
    for (int i = 0; i < cdsLotes.RecordCount(); ++i) {
        const double q = cdsLotes.ValueAt(i, 2).AsDouble();
        // Batches left at zero take no part in the exchange and are not handed to the caller.
        if (q == 0) continue;
        auto* lote = LotesEscolhidos->Add();
        lote->Codlote = cdsLotes.TextAt(i, 0);
        lote->Quantidade = q;
    }
    if (!LotesEscolhidos->Empty()) accept();
}

void TFrmDetalheTroca::btnLimparClick() {
    edtCodMotivo->clear();
    cmbMotivos->setCurrentIndex(-1);
    edtJustificativa->clear();
    // Clearing proposes the whole available quantity, not the quantity the screen was opened with,
    // and sets the credit back to the unit price, which needs no authorization.
    edtQtdeTroca->SetValue(Disponivel);
    edtVlrCredito->SetValue(edtVlrUnitario->Value());
    edtQtdeTroca->setFocus();
    // Unchecking the box from code does not emit its clicked signal, so the handler is called by
    // hand to unmark the rows.
    if (chkTodasSeries->isChecked()) {
        chkTodasSeries->setChecked(false);
        chkTodasSeriesClick();
    }
    // The grid's notifications are held back while the rows are rewritten one by one, then
    // released together.
    cdsLotes.DisableControls();
    for (cdsLotes.First(); !cdsLotes.Eof(); cdsLotes.Next()) {
        cdsLotes.Edit();
        cdsLotes.FieldByName("QTDETROCA").AsFloat(0);
        cdsLotes.Post();
    }
    cdsLotes.EnableControls();
}

// Runs at each change of the text, and from Prepara, to keep the justification within its limit
// and the counter up to date.
void TFrmDetalheTroca::edtJustificativaChange() {
    const std::string texto = FromQString(edtJustificativa->toPlainText());
    if (lancamentotroca::CaracteresJustificativa(texto) > 250) {
        // The text is cut to 250 characters that count (line breaks do not).
        std::string cortado;
        int n = 0;
        for (char c : texto) {
            if (c != '\r' && c != '\n') {
                if (n == 250) break;
                ++n;
            }
            cortado += c;
        }
        // Replacing the text fires textChanged and comes back to this method, which then finds it
        // within the limit and updates the counter; hence the return. The loop above and
        // CaracteresJustificativa must count alike, or the cut text would be cut again without
        // end.
        edtJustificativa->setPlainText(ToQString(cortado));
        return;
    }
    lblContador->setText(ToQString(lancamentotroca::TextoContador(texto)));
}

void TFrmDetalheTroca::grdSeriesDblClick() {
    if (cdsSeries.IsEmpty()) return;
    MarcaRegistro(cdsSeries, chkTodasSeries);
}

// Gives every serial the state of the check box. It is also called by btnLimparClick after
// unchecking the box.
void TFrmDetalheTroca::chkTodasSeriesClick() {
    const std::string marca = chkTodasSeries->isChecked() ? "S" : "N";
    const auto marcador = cdsSeries.GetBookmark();
    cdsSeries.DisableControls();
    for (cdsSeries.First(); !cdsSeries.Eof(); cdsSeries.Next()) {
        cdsSeries.Edit();
        cdsSeries.FieldByName("MARCADOR").AsString(marca);
        cdsSeries.Post();
    }
    // The loop ends past the last row, so the cursor is taken back to the row the clerk was on,
    // provided the bookmark still holds.
    if (cdsSeries.BookmarkValid(marcador)) cdsSeries.GotoBookmark(marcador);
    cdsSeries.EnableControls();
}

// Receives what was typed in the quantity column of the batches' grid. The value is posted first
// and judged afterwards by ValidaQtdeLote, which needs the earlier quantity to undo it. With 5
// sold and 2 typed before, a 6 is posted, refused and turned back into 2.
void TFrmDetalheTroca::EditaQtdeLote(int linha, const std::string& texto) {
    if (linha < 0 || linha >= cdsLotes.RecordCount()) return;
    // Grid rows count from 0 and record numbers from 1.
    cdsLotes.SetRecNo(linha + 1);
    const double anterior = cdsLotes.FieldByName("QTDETROCA").AsFloat();
    double valor = 0;
    // Text that is not a number is replaced by 0 rather than by the earlier quantity.
    if (!plat::TryStrToFloat(plat::Trim(texto), valor)) {
        TMessageUtil::alerta("Valor inválido para o campo.");
        valor = 0;
    }
    cdsLotes.Edit();
    cdsLotes.FieldByName("QTDETROCA").AsFloat(valor);
    cdsLotes.Post();
    ValidaQtdeLote(anterior);
}

// Judges the current batch row, whose new quantity is already in the row set, and writes the
// earlier one back on failure. An empty row set has nothing to judge and passes.
bool TFrmDetalheTroca::ValidaQtdeLote(double anterior) {
    if (cdsLotes.IsEmpty()) return true;
    const double q = cdsLotes.FieldByName("QTDETROCA").AsFloat();
    auto volta = [&] {
        cdsLotes.Edit();
        cdsLotes.FieldByName("QTDETROCA").AsFloat(anterior);
        cdsLotes.Post();
        grdLotes->setFocus();
    };
    // With Fracionado "N", a quantity of 1.5 differs from its whole part by 0.5 and is refused;
    // the tolerance lets 2 pass even with float residue.
    if (Fracionado == "N" && std::fabs(q - std::trunc(q)) > 1e-9) {
        TMessageUtil::alerta("Este produto não pode ser fracionado.");
        volta();
        return false;
    }
    if (Arred2(q) > Arred2(cdsLotes.FieldByName("QTDEVENDIDA").AsFloat())) {
        TMessageUtil::alerta("Quantidade maior que a disponível para troca.");
        volta();
        return false;
    }
    return true;
}

// Offers the serials still available for the order's item together with those found as already
// exchanged, and restores the marks the caller sent in. It needs the product code stored by
// Prepara. False means there is nothing to choose from, and OK is disabled.
bool TFrmDetalheTroca::PCarregaSeries(const TDetalheComplemento& c) {
    auto& bo = TTrocaBO::get();
    const std::string empresa = TSessao::get().getFilialLogada().Codempresa;
    auto disponiveis = bo.buscarSeriesDisponiveis(CodProd, empresa, c.TipoPedido,
                                                  c.CodPedido, c.IdItem);
    auto trocadas = bo.buscarSeriesTrocadas(empresa, c.CodPedido, c.TipoPedido, CodProd, c.IdTroca);
    auto vazio = [](const auto& l) { return !l || l->Empty(); };
    if (vazio(disponiveis) && vazio(trocadas)) {
        std::string docto = c.DoctoFiscal, tipo = c.TipoDoctoFiscal;
        int idItem = c.IdItem;
        // The second search goes by the fiscal document. Without one it uses the order again, and
        // the difference then lies in type "55", for which the item number goes as 0.
        if (plat::Trim(docto).empty()) {
            docto = c.CodPedido;
            tipo = c.TipoPedido;
            if (tipo == "55") idItem = 0;
        }
        if (!plat::Trim(docto).empty()) {
            disponiveis = bo.buscarSeriesDisponiveis(CodProd, empresa, tipo, docto, idItem);
            trocadas = bo.buscarSeriesTrocadas(empresa, docto, tipo, CodProd, c.IdTroca);
        }
        if (vazio(disponiveis) && vazio(trocadas)) {
            TMessageUtil::alerta("Nenhuma série disponível para esse produto nesse pedido.");
            btnOk->setEnabled(false);
            return false;
        }
    }
    cdsSeries.EmptyDataSet();
    auto adiciona = [&](const TColTroca_item_complemento_serie* lista) {
        if (!lista) return;
        for (const auto& s : *lista) {
            cdsSeries.Append();
            cdsSeries.FieldByName("NUMSERIE").AsString(s->Codserie);
            // A serial is marked again when its code is in the caller's earlier choice, so
            // reopening the screen keeps the selection.
            const bool escolhida = std::find(c.SeriesEscolhidas.begin(), c.SeriesEscolhidas.end(), s->Codserie) !=
                                   c.SeriesEscolhidas.end();
            cdsSeries.FieldByName("MARCADOR").AsString(escolhida ? "S" : "N");
            cdsSeries.Post();
        }
    };
    adiciona(disponiveis.get());
    adiciona(trocadas.get());
    cdsSeries.First();
    // With a single serial there is no use in marking them all at once.
    chkTodasSeries->setEnabled(cdsSeries.RecordCount() > 1);
    return true;
}

// Builds the batch rows in three layers: what is available, what this exchange already holds, and
// what the clerk chose earlier on screen. The order matters, because each layer overwrites the
// exchanged quantity left by the one before.
bool TFrmDetalheTroca::PCarregaLotes(const TDetalheComplemento& c) {
    auto& bo = TTrocaBO::get();
    const std::string empresa = TSessao::get().getFilialLogada().Codempresa;
    auto lotes = bo.buscarLotesDisponiveis(CodProd, empresa, c.TipoPedido, c.CodPedido, c.IdItem);
    if ((!lotes || lotes->Empty()) && !plat::Trim(c.DoctoFiscal).empty())
        lotes = bo.buscarLotesDisponiveis(CodProd, empresa, c.TipoDoctoFiscal, c.DoctoFiscal, c.IdItem);
    if (!lotes || lotes->Empty()) {
        TMessageUtil::alerta("Nenhum lote disponível para esse produto nesse pedido.");
        btnOk->setEnabled(false);
        return false;
    }
    cdsLotes.EmptyDataSet();
    for (const auto& l : *lotes) {
        cdsLotes.Append();
        cdsLotes.FieldByName("CODLOTE").AsString(l->Codlote);
        cdsLotes.FieldByName("QTDEVENDIDA").AsFloat(l->QuantidadeDisponivel);
        cdsLotes.FieldByName("QTDETROCA").AsFloat(l->Quantidade);
        cdsLotes.Post();
    }
    // For an exchange that has a code, its own quantities are added back to the limit. A batch
    // with 3 available and 2 already in this exchange shows 5 as the limit and 2 as exchanged, so
    // the clerk may raise it up to 5.
    if (!plat::Trim(c.IdTroca).empty())
        if (auto daTroca = bo.buscarLotesTroca(c.IdTroca, CodProd, c.LinhaTroca))
            for (const auto& l : *daTroca)
                if (cdsLotes.Locate("CODLOTE", plat::Variant(l->Codlote))) {
                    cdsLotes.Edit();
                    cdsLotes.FieldByName("QTDEVENDIDA").AsFloat(cdsLotes.FieldByName("QTDEVENDIDA").AsFloat() + l->Quantidade);
                    cdsLotes.FieldByName("QTDETROCA").AsFloat(l->Quantidade);
                    cdsLotes.Post();
                }
    // The quantities chosen on screen come last and win over the saved ones: in that same batch a
    // choice of 4 replaces the 2 and leaves the limit at 5. Codes not among the loaded batches are
    // passed over.
    for (const auto& [codigo, qtde] : c.LotesEscolhidos)
        if (cdsLotes.Locate("CODLOTE", plat::Variant(codigo))) {
            cdsLotes.Edit();
            cdsLotes.FieldByName("QTDETROCA").AsFloat(qtde);
            cdsLotes.Post();
        }
    cdsLotes.First();
    return true;
}

bool TFrmDetalheTroca::eventFilter(QObject* watched, QEvent* event) {
    // The reasons' list (the combo's child that is a window of its own) dropped with none chosen
    // would stand on its first row without showing it, and the first Down would go to the second:
    // the first row is highlighted as the list opens, only shown; the code stays empty until the
    // clerk chooses.
    if (cmbMotivos && watched->parent() == cmbMotivos && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        if (event->type() == QEvent::Show && cmbMotivos->currentIndex() < 0 && cmbMotivos->count() > 0)
            cmbMotivos->view()->selectionModel()->setCurrentIndex(
                cmbMotivos->model()->index(0, cmbMotivos->modelColumn()), QItemSelectionModel::ClearAndSelect);
        // The list's events go on to the list itself, so the key rules below do not apply while it
        // is the one receiving them.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Comes before the field rules, so that Enter on a command button presses it instead of
        // moving the focus to the next control.
        if (plat::qt::EnterPressionaBotaoDeComando(watched, k)) return true;
        // Escape leaves without any field check, so a wrong value cannot hold the clerk on the
        // screen.
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Tab checks the field it leaves as Enter does.
        if (plat::qt::TabAdiante(k) && ((watched == edtQtdeTroca && !FValidaQuantidade()) ||
                                        (watched == edtCodMotivo && !FValidaMotivo()) ||
                                        (watched == edtVlrCredito && !FValidaValorCredito())))
            return true;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && watched == edtJustificativa) {
            // The justification is left by Enter: for OK, or for the serials or batches to choose.
            if (!pnlComplem->isVisibleTo(this)) {
                btnOk->setFocus(Qt::TabFocusReason);
            } else if (Complementos->currentWidget() == Lotes) {
                grdLotes->setFocus(Qt::TabFocusReason);
                // The batches are entered at the column that can be typed into, index 2. With no
                // current row the index is -1 and is raised to 0, the first row.
                if (grdLotes->model()->rowCount() > 0)
                    grdLotes->setCurrentIndex(grdLotes->model()->index(std::max(grdLotes->currentIndex().row(), 0), 2));
            } else {
                grdSeries->setFocus(Qt::TabFocusReason);
            }
            return true;
        }
        // Returning true after a failed check swallows the key, so the focus stays where the check
        // put it; otherwise Enter moves on to the next control.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == edtQtdeTroca && !FValidaQuantidade()) return true;
            if (watched == edtCodMotivo && !FValidaMotivo()) return true;
            if (watched == edtVlrCredito && !FValidaValorCredito()) return true;
            focusNextChild();
            return true;
        }
        // Ctrl+Delete is stopped here, before it reaches the control it was pressed in.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Failures leave the dialog as the message and, on a new line, the class name.
template <class F>
void Protegido(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        dav::RelancaComo(e, e.what());
    }
}

} // namespace

// There is no return value: the caller learns of a cancelled screen from the quantity. OK demands
// a quantity above 0, so a 0 coming back means the clerk gave up, and the other answers are
// cleared along with it.
void TFrmDetalheTroca::FDetalheItem(TDetalheItem& d) {
    Protegido([&] {
        TFrmDetalheTroca tela(Tipo::Item);
        tela.Prepara(d);
        RegistraUsoRotina(FromQString(tela.windowTitle()));
        if (tela.exec() == QDialog::Accepted) {
            tela.copiaPara(d);
        } else {
            d.Quantidade = 0;
            d.ValorCredito = 0;
            d.Motivo.clear();
            d.DescMotivo.clear();
            d.Justificativa.clear();
            d.UsuarioAutorizacao.clear();
        }
    });
}

// Does the same for an item with serials or batches and returns true when the clerk accepted. The
// chosen serials or batches come back in the complement.
bool TFrmDetalheTroca::FDetalheItemComplemento(TDetalheItem& d, TDetalheComplemento& c) {
    bool ok = false;
    Protegido([&] {
        TFrmDetalheTroca tela(Tipo::Complemento);
        // Has to be set before the grid is used, because ValidaQtdeLote reads it at each quantity
        // typed.
        tela.Fracionado = c.Fracionado;
        tela.Prepara(d);
        tela.pnlComplem->setVisible(true);
        tela.Complementos->setTabVisible(0, c.ControlaSerie);
        tela.Complementos->setTabVisible(1, c.ControlaLote);
        // The serials take precedence: a product that controls them opens on their page and has
        // them loaded.
        tela.Complementos->setCurrentWidget(c.ControlaSerie ? tela.Series : tela.Lotes);
        const bool carregou = c.ControlaSerie ? tela.PCarregaSeries(c) : tela.PCarregaLotes(c);
        // With nothing to choose from, the alert has already been shown and the dialog is not
        // opened. The quantity goes to 0 and the result stays false.
        if (!carregou) {
            d.Quantidade = 0;
            return;
        }
        RegistraUsoRotina(FromQString(tela.windowTitle()));
        if (tela.exec() == QDialog::Accepted) {
            tela.copiaPara(d);
            // Ownership passes to the caller's complement. The one that was not collected arrives
            // as null.
            c.Series = std::move(tela.SeriesEscolhidas);
            c.Lotes = std::move(tela.LotesEscolhidos);
            ok = true;
        } else {
            d.Quantidade = 0;
            d.ValorCredito = 0;
            d.Motivo.clear();
            d.DescMotivo.clear();
            d.Justificativa.clear();
        }
    });
    return ok;
}

// Asks for the reason and the justification alone. Unlike the other two screens, a cancelled one
// leaves the caller's item as it was and is reported by the false result.
bool TFrmDetalheTroca::FMotivoItem(TDetalheItem& d) {
    bool ok = false;
    Protegido([&] {
        TFrmDetalheTroca tela(Tipo::Motivo);
        tela.Prepara(d);
        RegistraUsoRotina(FromQString(tela.windowTitle()));
        if (tela.exec() == QDialog::Accepted) {
            tela.copiaPara(d);
            ok = true;
        }
    });
    return ok;
}

// Callers reach the item screen through this function object. It is returned by reference, so
// whoever assigns another function to it replaces the screen for the calls that follow. It is
// created on the first call and lives until the program ends.
std::function<void(TDetalheItem&)>& DetalheItemTroca() {
    static std::function<void(TDetalheItem&)> f = [](TDetalheItem& d) { TFrmDetalheTroca::FDetalheItem(d); };
    return f;
}

// The same replaceable entry for the serials and batches screen; a replacement has to keep its
// contract of true for accepted and a quantity of 0 when refused.
std::function<bool(TDetalheItem&, TDetalheComplemento&)>& DetalheComplementoTroca() {
    static std::function<bool(TDetalheItem&, TDetalheComplemento&)> f = [](TDetalheItem& d, TDetalheComplemento& c) {
        return TFrmDetalheTroca::FDetalheItemComplemento(d, c);
    };
    return f;
}

// The replaceable entry for the reason-only screen, where the result is the one sign of a cancel.
std::function<bool(TDetalheItem&)>& MotivoItemTroca() {
    static std::function<bool(TDetalheItem&)> f = [](TDetalheItem& d) { return TFrmDetalheTroca::FMotivoItem(d); };
    return f;
}

