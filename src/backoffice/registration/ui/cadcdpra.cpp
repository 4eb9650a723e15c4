/*
 * Maintains payment terms on top of the registration pattern. A record holds twelve pairs of days
 * and percentage, or a number of installments with an interval, or a fixed due day, and these
 * exclude one another: PAplicaCondicao and NumDiaVencerExit open and close the fields to match.
 * Enter checks single fields, and BtOkClick repeats the checks in order before Grava writes the
 * row and its audit entry in a transaction. A term in use keeps its days and percentages locked
 * and cannot be deleted. Columns missing from the database, the integration setting and the
 * calling program decide which fields are shown.
 */
#include "backoffice/registration/ui/cadcdpra.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <cmath>
#include <tuple>

#include "core/acessos.h"
#include "core/bancotela.h"
#include "core/campoutil.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "backoffice/customers/forpgto.h"
#include "records/logbo.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/registration/usos.h"
#include "backoffice/registration/ui/controles.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// The instance built last. Esquece empties it when that instance goes away.
TCadCdPra* CadCdPra = nullptr;

namespace {
// CONDPAG2 orders by description and then code; it is the order of the search grid, and typed text
// is matched against it.
const TConfigCadastro kPrazo{"CadCdPra", "Cadastro de Prazos de Pagamento", "CONDPAG", "CODPRAZO", "DESCRICAO", 3,
                             20, "CONDPAG2", "DESCRICAO;CODPRAZO", "CondPag", "CADCDPAG"};

// A limit of 0 sets no maximum length here.
TNumEdit* Numero(QWidget* pai, const char* nome, int decimais, int limite) {
    auto* e = new TNumEdit(pai);
    e->setObjectName(nome);
    e->SetDecimals(decimais);
    if (limite > 0) e->setMaxLength(limite);
    return e;
}

// A field of a few digits as wide as they are: the boxes and the window stay narrow.
void LarguraDeDigitos(QLineEdit* e, int digitos) {
    // Measured with the digit 0 in the field's own font, so the width follows the font; the added
    // pixels leave room for the frame.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(digitos, '0')) + 12);
}

const char* const kEmUso = "O prazo de pagamento não pode ser alterado ou excluído porque existem movimentos referentes "
                           "a ele e/ou cadastros que o utilizam.";
} // namespace

TCadCdPra::TCadCdPra(QWidget* parent, plat::db::Connection* conexao) : TFCadastroPadrao(kPrazo, parent, conexao) {
    CadCdPra = this;
    DescPriVenc = NovoCampo("DescPriVenc", "Descrição 1º Vencimento", 15, false);
    DescPriVenc->setToolTip(ToQString("Descrição do Primeiro Vencimento (Opcional)"));
    {
        auto* nota = new QLabel(ToQString("Útil, por exemplo, para contra apresentação."), this);
        nota->setObjectName("lblNotaDescPriVenc");
        // Its name starts with "lbl", so it is shown and hidden along with the captions. It uses
        // up a row, which is why linhaCampos_ advances.
        campos_->addWidget(nota, linhaCampos_++, 1);
    }
    rgCondicao = new TRadioGroupClique("Condições de Pagamento", {"Prazos", "Parcelas"}, 2, this);
    rgCondicao->setObjectName("rgCondicao");
    AdicionaLargo(rgCondicao);
    gbPrazos = new QGroupBox(this);
    gbPrazos->setObjectName("gbPrazos");
    auto* gp = new QGridLayout(gbPrazos);
    // Two blocks of six rows, each four columns wide. For i = 7 the row is 1 and the block starts
    // at column 4: caption in 4, Prazo8 in 5, the second caption in 6 and Percent8 in 7.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        Prazo[static_cast<size_t>(i)] = Numero(gbPrazos, ("Prazo" + n).c_str(), 0, 0);
        Percent[static_cast<size_t>(i)] = Numero(gbPrazos, ("Percent" + n).c_str(), 2, 5);
        for (TNumEdit* e : {Prazo[static_cast<size_t>(i)], Percent[static_cast<size_t>(i)]}) LarguraDeDigitos(e, 7);
        gp->addWidget(new QLabel(ToQString("Prazo " + n), gbPrazos), i % 6, (i / 6) * 4);
        gp->addWidget(Prazo[static_cast<size_t>(i)], i % 6, (i / 6) * 4 + 1);
        gp->addWidget(new QLabel(ToQString("Percentual " + n), gbPrazos), i % 6, (i / 6) * 4 + 2);
        gp->addWidget(Percent[static_cast<size_t>(i)], i % 6, (i / 6) * 4 + 3);
    }
    AdicionaLargo(gbPrazos);
    gbParcelas = new QGroupBox(this);
    gbParcelas->setObjectName("gbParcelas");
    auto* gpa = new QHBoxLayout(gbParcelas);
    NumParcelas = Numero(gbParcelas, "NumParcelas", 0, 3);
    edtInterParcelas = Numero(gbParcelas, "edtInterParcelas", 0, 2);
    for (TNumEdit* e : {NumParcelas, edtInterParcelas}) {
        e->SetAllowNegative(false);
        LarguraDeDigitos(e, 7);
    }
    gpa->addWidget(new QLabel(ToQString("Número de Parcelas"), gbParcelas));
    gpa->addWidget(NumParcelas);
    gpa->addWidget(new QLabel(ToQString("Intervalo Para o Parcelamento (Dias)"), gbParcelas));
    gpa->addWidget(edtInterParcelas);
    AdicionaLargo(gbParcelas);
    NumDiaVencer = Numero(this, "NumDiaVencer", 0, 2);
    AdicionaCampo(NumDiaVencer, "Vencer Dia");
    Carencia = Numero(this, "Carencia", 0, 2);
    AdicionaCampo(Carencia, "Carência");
    CodForma = NovoCampo("CodForma", "Forma de Pagamento", 2, false);
    MostraForma = new TLookupBox(this);
    MostraForma->setObjectName("MostraForma");
    // The name takes three shares of the row against one for the two-digit code.
    AoLado(MostraForma, 3);
    // The rates and options in a second column: every field on view in the main window.
    NovaColunaCampos();
    AumentoPreco1 = Numero(this, "AumentoPreco1", 2, 7);
    AumentoPreco1->setToolTip(ToQString("(Aumento em cima do preço de tabela)"));
    AdicionaCampo(AumentoPreco1, "Encargos(%)");
    PercAutorizado = Numero(this, "PercAutorizado", 2, 7);
    AdicionaCampo(PercAutorizado, "Autoriz(%)");
    PercPerda = Numero(this, "PercPerda", 2, 7);
    AdicionaCampo(PercPerda, "Perda(%)");
    TxEmissaoBoleto = Numero(this, "TxEmissaoBoleto", 2, 7);
    AdicionaCampo(TxEmissaoBoleto, "R$ Emis. Boleto");
    auto caixa = [this](const char* nome, const char* texto) {
        auto* c = new QCheckBox(ToQString(texto), this);
        c->setObjectName(nome);
        AdicionaLargo(c);
        return c;
    };
    chkPrazoDesativado = caixa("chkPrazoDesativado", "Desativado");
    ckGeraLancCH = caixa("ckGeraLancCH", "Gera Lançamento de Cheques");
    cbMudaPrazoMedio = caixa("cbMudaPrazoMedio", "Validar Prazo Desprezando % Desconto");
    cbUtilizaConvenio = new TCheckBoxClique("Condição de Pagamento Vinculada à um Convênio", this);
    cbUtilizaConvenio->setObjectName("cbUtilizaConvenio");
    AdicionaLargo(cbUtilizaConvenio);
    chkOutros = caixa("chkOutros", "Exibir prazo de pagamento como 'OUTROS' na NF-e");
    chkOutros->setToolTip(ToQString("Exibir esta forma de pagamento como OUTROS no XML e DANFE"));
    cbFormaPgtoApenasReceber = caixa("cbFormaPgtoApenasReceber",
                                     "Na Nota Fiscal, somente utilizar a forma de pagamento 'Contas a Receber'");
    GerarCxaTotal = caixa("GerarCxaTotal", "Gerar Caixa com Valor Total");
    UtilizaLC = caixa("UtilizaLC", "Utilizado na Liberação de Crédito");
    // The positions matter: PSincronizaConvenio tests for item 1, and Escreve stores the item plus
    // 3.
    TipoVenda = new TRadioGroupClique("Tipo de Venda (Orçamento e Caixa Financeiro).", {"Financeiras", "Convênio", "Nenhum"},
                                      2, this);
    TipoVenda->setObjectName("TipoVenda");
    AdicionaLargo(TipoVenda);
    // The integration target.
    gbintegracao = new QGroupBox(ToQString("Tipo de Integração"), this);
    gbintegracao->setObjectName("gbintegracao");
    auto* gi = new QVBoxLayout(gbintegracao);
    // The order is relied on elsewhere. Items 0 and 1 are also the page numbers of nbDadosFatu,
    // items 2 and 3 ask for days instead of an account, and the table stores the item plus 1.
    rgTipoIntegracao = new TRadioGroupClique("", {"Bancos", "Caixa", "Receber", "Rec. Parc. Única"}, 4, gbintegracao);
    rgTipoIntegracao->setObjectName("rgTipoIntegracao");
    gi->addWidget(rgTipoIntegracao);
    DiasCompensacao = Numero(gbintegracao, "DiasCompensacao", 0, 5);
    lblDiasCompensacao = new QLabel(ToQString("Dias p/ Compensação"), gbintegracao);
    auto* ld = new QHBoxLayout();
    ld->addWidget(lblDiasCompensacao);
    ld->addWidget(DiasCompensacao);
    gi->addLayout(ld);
    nbDadosFatu = new QStackedWidget(gbintegracao);
    auto* pb = new QWidget(nbDadosFatu);
    auto* lb = new QHBoxLayout(pb);
    CodBanco = new QLineEdit(pb);
    CodBanco->setObjectName("CodBanco");
    CodBanco->setMaxLength(4);
    CodAgen = new QLineEdit(pb);
    CodAgen->setObjectName("CodAgen");
    CodAgen->setMaxLength(5);
    Conta = new QLineEdit(pb);
    Conta->setObjectName("Conta");
    Conta->setMaxLength(15);
    MostraBanco = new TLookupBox(pb);
    MostraBanco->setObjectName("MostraBanco");
    MostraAgencia = new TLookupBox(pb);
    MostraAgencia->setObjectName("MostraAgencia");
    MostraConta = new TLookupBox(pb);
    MostraConta->setObjectName("MostraConta");
    for (auto [t, e, l] : {std::tuple{"Banco", CodBanco, MostraBanco}, std::tuple{"Agência", CodAgen, MostraAgencia},
                           std::tuple{"Conta", Conta, MostraConta}}) {
        LarguraDeDigitos(e, e->maxLength() + 1);  // the name beside it takes the rest of the row
        lb->addWidget(new QLabel(ToQString(t), pb));
        lb->addWidget(e, 1);
        lb->addWidget(l, 2);
    }
    auto* pc = new QWidget(nbDadosFatu);
    auto* lc = new QHBoxLayout(pc);
    ContaCxa = new QLineEdit(pc);
    ContaCxa->setObjectName("ContaCxa");
    // The mask takes seven digits, and text() still returns its periods when nothing is typed.
    // Readers therefore strip the text before testing or comparing it.
    ContaCxa->setInputMask("99.99.999;_");
    plat::qt::CursorNaPrimeiraLivre(*ContaCxa);
    lc->addWidget(new QLabel(ToQString("C. Cxa"), pc));
    lc->addWidget(ContaCxa);
    MostraCx = new TLookupBox(pc);
    MostraCx->setObjectName("MostraCx");
    lc->addWidget(MostraCx);
    // The bank page goes in first and the cash-account page second, matching items 0 and 1 of
    // rgTipoIntegracao.
    nbDadosFatu->addWidget(pb);
    nbDadosFatu->addWidget(pc);
    gi->addWidget(nbDadosFatu);
    AdicionaLargo(gbintegracao);
    DiasCompensacao->hide();
    lblDiasCompensacao->hide();
    nbDadosFatu->hide();

    std::vector<plat::qt::GridColumn> cols;
    auto col = [&cols](const std::string& f, const std::string& c) {
        plat::qt::GridColumn g;
        g.field = f;
        g.caption = c;
        cols.push_back(g);
    };
    col("DESCRICAO", "Descrição");
    col("CODPRAZO", "Código do Prazo");
    for (int i = 1; i <= 12; ++i) col("PRAZO" + std::to_string(i), "Prazo " + std::to_string(i));
    col("AUMENTOPRECO1", "Encargos");
    for (int i = 1; i <= 12; ++i) col("PERCENT" + std::to_string(i), "Percentual " + std::to_string(i));
    MontaGrade(cols);

    // Handlers are attached once the widgets they touch exist, so building the form cannot set
    // them off half-way.
    rgCondicao->OnClick = [this] { rgCondicaoClick(); };
    TipoVenda->OnClick = [this] { PSincronizaConvenio(); };
    cbUtilizaConvenio->OnClick = [this] { PSincronizaConvenio(); };
    rgTipoIntegracao->OnClick = [this] { PAtualizaIntegracao(); };
    LigaLookups();

    // FormCreate.
    sonda_ = std::make_unique<prazos::TSondaPrazo>(con_);
    // These columns may be absent from the database. The flags decide whether PMostraDados and
    // Escreve touch them and, for the due day and Carencia, whether the fields are shown.
    temNumParcelas_ = ExisteCampo(con_, "CONDPAG", "NUMPARCELAS");
    temVencerNoDia_ = ExisteCampo(con_, "CONDPAG", "VENCERNODIA");
    temCarencia_ = ExisteCampo(con_, "CONDPAG", "CARENCIA");
    {
        plat::db::Query q(con_);
        q.SetSQL("select HabilitaCamposIntegCondPag\nfrom ParaCad");
        q.Open();
        // No row, or a value other than S, counts as switched off. The setting is read once, so a
        // change shows up when the screen is built again.
        habilitaIntegracao_ = !q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S";
    }
    if (!temVencerNoDia_) Mostra({NumDiaVencer, findChild<QLabel*>("lblNumDiaVencer")}, false);
    // Carencia depends on the due day, so it needs both columns to be present.
    if (!temCarencia_ || !temVencerNoDia_) Mostra({Carencia, findChild<QLabel*>("lblCarencia")}, false);
    if (habilitaIntegracao_) {
        rgTipoIntegracao->SetItemIndex(0);
        Mostra({gbintegracao, ckGeraLancCH}, true);
    } else {
        rgTipoIntegracao->SetItemIndex(-1);
        Mostra({gbintegracao, ckGeraLancCH}, false);
    }
    prazos::GaranteAVista(con_);
    // The table starts in the grid's order. ProximoCod, Voltacons and the consult mode switch to
    // the primary one.
    tabela_->SetIndice("CONDPAG2");
    tabela_->Abre();
    PCamposNaoEnabled();
    resize(700, 537);
    // With every field shown the body is taller than a 768-line display.
    RolaCorpo();
    ObservaFilhos();
}

TCadCdPra::~TCadCdPra() { Esquece(); }

// Another instance may have taken the pointer over in the meantime, so it is cleared only while it
// still refers to this one.
void TCadCdPra::Esquece() {
    if (CadCdPra == this) CadCdPra = nullptr;
}

// Null entries are skipped, so the result of findChild can be passed straight in even when the
// caption does not exist.
void TCadCdPra::Mostra(const std::vector<QWidget*>& ws, bool visivel) {
    for (QWidget* w : ws)
        if (w) w->setVisible(visivel);
}

std::string TCadCdPra::Texto(QLineEdit* e) const { return FromQString(e->text()); }

std::vector<QWidget*> TCadCdPra::Extras() const {
    // The twelve pairs and the installment fields are not listed here. They depend on the chosen
    // condition and are opened and closed by PHabilitaPrazos and PHabilitaParcelas.
    std::vector<QWidget*> v{DescPriVenc, rgCondicao, CodForma, MostraForma, AumentoPreco1, PercAutorizado, PercPerda, TxEmissaoBoleto,
                            GerarCxaTotal, cbMudaPrazoMedio, cbUtilizaConvenio, cbFormaPgtoApenasReceber, TipoVenda,
                            UtilizaLC, NumDiaVencer, Carencia, ckGeraLancCH, rgTipoIntegracao, DiasCompensacao,
                            nbDadosFatu, chkPrazoDesativado, chkOutros};
    return v;
}

void TCadCdPra::showEvent(QShowEvent* event) {
    // Goes straight to TFRegistro, past the pattern's own handler, which would register the usage
    // itself and keep a mode in progress. Here showing the window brings back the idle state.
    TFRegistro::showEvent(event);
    RegistraUsoRotina("Cadastro de Prazos de Pagamento");
    HabilitaOpcao();
    const bool perda = TProgramasChamadores::PercentuaisPerda();
    Mostra({PercPerda, PercAutorizado, findChild<QLabel*>("lblPercPerda"), findChild<QLabel*>("lblPercAutorizado")},
           perda);
    // The calling program decides on the reduced form. PCamposPorSistema hides the fields first,
    // and the fixed size then fits what is left.
    if (TProgramasChamadores::PrazoReduzido()) {
        PCamposPorSistema();
        // The narrower form: the layout places the controls; the buttons keep the old tab order.
        setFixedSize(568, 383);
        QWidget::setTabOrder(BtOk, BtCancelar);
        QWidget::setTabOrder(BtCancelar, BtProximo);
        QWidget::setTabOrder(BtProximo, BtSair);
        QWidget::setTabOrder(BtSair, BtVoltar);
    } else {
        cbUtilizaConvenio->show();
    }
    Grade->hide();
}

// ---- idle state, modes and access

void TCadCdPra::HabilitaOpcao() {
    EdicaoRecomeca();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    // The three tests run in order and a later one overrides an earlier one. A manager at level 1
    // first loses the buttons and then gets those of level 2, without deletion; at level 3 the
    // last test gives deletion back.
    const std::string n = NivelAcessoForm(cfg_.nomeForm);
    if (n == "1" || n == "0") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtLista}) b->setEnabled(false);
        BtCons->setEnabled(true);
        BtPesq->setEnabled(true);
    }
    if (n == "2" || UsuarioGerente(con_, NomeUsuarioLogado)) {
        for (QPushButton* b : {BtInc, BtAlt, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        BtExc->setEnabled(false);
    }
    if (n == "3") {
        for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtPesq, BtLista}) b->setEnabled(true);
        SetPainel(0, "");
    }
    BtCancelar->setEnabled(false);
    lblDiasCompensacao->hide();
}

void TCadCdPra::PTestaPermissaoPrazo() {
    const std::string n = NivelAcessoForm(cfg_.nomeForm);
    // Change and deletion are offered only outside an edit in progress, so the mode must be set
    // before this is called. Level 1 is left untouched.
    const bool livre = modo_ != "A" && modo_ != "E" && modo_ != "I";
    if (n == "3") {
        BtAlt->setEnabled(livre);
        BtExc->setEnabled(livre);
    } else if (n == "2") {
        BtAlt->setEnabled(livre);
    }
}

// Puts buttons and panel back into the running mode after a save. It neither clears fields nor
// moves the focus; BtOkClick does both right after it.
void TCadCdPra::EstadoEdicao() {
    BtOk->setEnabled(true);
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    SetPainel(0, modo_ == "I" ? "Inclusão" : modo_ == "A" ? "Alteração" : modo_ == "E" ? "Exclusão" : "Consulta");
}

void TCadCdPra::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    Codigo->setEnabled(true);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        PCamposLimpa();
        PCamposEnabled();
        // Runs after the fields are cleared, because clearing selects the first integration type
        // and the visible page has to follow it.
        PAtualizaIntegracao();
        BtOk->setEnabled(true);
        ProximoCod();
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        // Closes the fields first, so that AcessoAlteracao opens just what this record allows.
        PCamposNaoEnabled();
        if (consulta_) {
            AcessoAlteracao(false);
            // AcessoAlteracao opens the code along with the rest and gives it the focus, so both
            // are corrected afterwards.
            Codigo->setEnabled(false);
            Foca(Descricao);
            PTestaPermissaoPrazo();
            BtOk->setEnabled(true);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
        } else {
            Codigo->setEnabled(true);
            Foca(Codigo);
            BtOk->setEnabled(true);
            PCamposLimpa();
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            // RecusaExclusao shows its own message and arranges its own way back, so nothing is
            // left to do here when it refuses.
            if (!RecusaExclusao(true, false)) {
                PExclui(false);
                Voltacons();
                PCamposNaoEnabled();
            }
        } else {
            PCamposLimpa();
            PCamposNaoEnabled();
            BtOk->setEnabled(true);
            Codigo->setEnabled(true);
            Foca(Codigo);
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        PCamposNaoEnabled();
        BtOk->setEnabled(true);
        // The primary order makes the next and previous buttons follow the codes.
        tabela_->SetIndice("");
        Codigo->setEnabled(true);
        Foca(Codigo);
        PCamposLimpa();
    }
}

void TCadCdPra::AcessoAlteracao(bool doCodigo) {
    // Three cases. A term in use keeps its days, percentages, due day and Carencia locked while
    // the rest opens. A fixed due day rules the pairs out, so they are closed and emptied. Any
    // other record opens in full.
    if (FPrazoEmUso()) {
        PCamposEnabled();
        PHabilitaPrazos(false);
        NumDiaVencer->setEnabled(false);
        Carencia->setEnabled(false);
        // Reached through a typed code, the condition itself is locked as well, and the
        // installment fields open only if the record already uses installments.
        if (doCodigo) {
            rgCondicao->setEnabled(false);
            PHabilitaParcelas(rgCondicao->ItemIndex() == 1);
        }
    } else if (NumDiaVencer->Value() != 0) {
        PCamposEnabled();
        PHabilitaPrazos(false);
        PLimpaPrazos();
    } else {
        PCamposEnabled();
    }
}

void TCadCdPra::BtIncClick() {
    modo_ = "I";
    PExecutaOpcao();
}

void TCadCdPra::BtAltClick() {
    if (AvisaVazia()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TCadCdPra::BtExcClick() {
    if (AvisaVazia()) return;
    modo_ = "E";
    PExecutaOpcao();
}

void TCadCdPra::BtConsClick() {
    if (AvisaVazia()) return;
    modo_ = "C";
    PExecutaOpcao();
}

void TCadCdPra::BtCancelarClick() {
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    BtOk->setEnabled(false);
    BtProximo->hide();
    BtAnterior->hide();
    HabilitaOpcao();
    Foca(BtInc);
    // Clearing puts the integration type back on its first item, so the page shown is settled
    // last.
    PaginasIntegracao();
}

void TCadCdPra::PaginasIntegracao() {
    const int i = rgTipoIntegracao->ItemIndex();
    // The account pages belong to the bank and cash types, and they appear only with the
    // integration setting on.
    nbDadosFatu->setVisible(habilitaIntegracao_ && (i == 0 || i == 1));
}

// ---- showing, emptying, enabling

void TCadCdPra::PCamposLimpa() {
    // Forgets the sale type kept from the record shown before, so that Escreve cannot write it
    // into another one.
    TipoVendaGravado = -1;
    for (QLineEdit* e : {Codigo, Descricao, DescPriVenc, CodForma}) e->clear();
    for (size_t i = 0; i < 12; ++i) {
        Prazo[i]->SetValue(0);
        Percent[i]->SetValue(0);
    }
    for (TNumEdit* e : {AumentoPreco1, PercAutorizado, PercPerda}) e->clear();
    TxEmissaoBoleto->SetValue(0);
    for (QCheckBox* c : {GerarCxaTotal, cbMudaPrazoMedio, cbFormaPgtoApenasReceber, UtilizaLC, ckGeraLancCH,
                         chkPrazoDesativado, chkOutros})
        c->setChecked(false);
    cbUtilizaConvenio->setChecked(false);
    TipoVenda->SetItemIndex(-1);
    NumDiaVencer->SetValue(0);
    Carencia->SetValue(0);
    // An empty form starts on terms in days, with the installment fields closed below.
    rgCondicao->SetItemIndex(0);
    NumParcelas->SetValue(0);
    edtInterParcelas->SetValue(0);
    NumParcelas->setEnabled(false);
    edtInterParcelas->setEnabled(false);
    rgTipoIntegracao->SetItemIndex(0);
    DiasCompensacao->clear();
    DiasCompensacao->hide();
    for (QLineEdit* e : {CodBanco, CodAgen, Conta, ContaCxa}) e->clear();
    for (TLookupBox* l : {MostraBanco, MostraAgencia, MostraConta, MostraCx}) l->SetChave("");
}

void TCadCdPra::PCamposEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{Codigo, Descricao, DescPriVenc, rgCondicao}) w->setEnabled(true);
    // Comes after the condition is opened, because the choice there decides whether the pairs or
    // the installment fields accept input.
    PAplicaCondicao();
    for (QWidget* w : std::initializer_list<QWidget*>{CodForma, MostraForma, AumentoPreco1, PercAutorizado, PercPerda, TxEmissaoBoleto,
                                                      GerarCxaTotal, cbMudaPrazoMedio, cbUtilizaConvenio,
                                                      cbFormaPgtoApenasReceber, TipoVenda, UtilizaLC, NumDiaVencer,
                                                      Carencia, ckGeraLancCH, rgTipoIntegracao, DiasCompensacao,
                                                      nbDadosFatu, chkPrazoDesativado, chkOutros})
        w->setEnabled(true);
    PAtualizaIntegracao();
    // The focus ends on the code. A caller that wants another field must ask for it after this
    // call.
    Foca(Codigo);
}

void TCadCdPra::PCamposNaoEnabled() {
    for (QWidget* w : CamposDados()) w->setEnabled(false);
    // CamposDados does not include these two groups, so they are closed separately.
    PHabilitaParcelas(false);
    PHabilitaPrazos(false);
}

void TCadCdPra::PMostraDados() {
    if (tabela_->IsEmpty()) return;
    auto f = [this](const char* c) { return tabela_->FieldByName(c); };
    Codigo->setText(ToQString(tabela_->Texto("CODPRAZO")));
    Descricao->setText(ToQString(tabela_->Texto("DESCRICAO")));
    DescPriVenc->setText(ToQString(tabela_->Texto("DESCPRIVENC")));
    // One installment or more selects the second condition: a stored 3 gives item 1, a stored 0
    // gives item 0. Without the column the record counts as terms in days.
    const bool parcelas = temNumParcelas_ && f("NUMPARCELAS").AsInteger() >= 1;
    rgCondicao->SetItemIndex(parcelas ? 1 : 0);
    if (temNumParcelas_) {
        // Written after the condition, since rgCondicaoClick puts 30 or 0 into the interval and
        // the stored value has to win.
        NumParcelas->SetValue(f("NUMPARCELAS").AsInteger());
        edtInterParcelas->SetValue(f("INTERVALODIASPARCELAS").AsInteger());
    }
    for (size_t i = 0; i < 12; ++i) {
        const double p = f(("PRAZO" + std::to_string(i + 1)).c_str()).AsFloat();
        const double pc = f(("PERCENT" + std::to_string(i + 1)).c_str()).AsFloat();
        // A zero shows as an empty edit.
        if (p == 0) Prazo[i]->clear();
        else Prazo[i]->SetValue(p);
        if (pc == 0) Percent[i]->clear();
        else Percent[i]->SetValue(pc);
    }
    CodForma->setText(ToQString(tabela_->Texto("CODFORMA")));
    AumentoPreco1->SetValue(f("AUMENTOPRECO1").AsFloat());
    PercAutorizado->SetValue(f("PERCAUTORIZADO").AsFloat());
    PercPerda->SetValue(f("PERCPERDA").AsFloat());
    chkPrazoDesativado->setChecked(tabela_->Texto("DESATIVADO") == "S");
    TxEmissaoBoleto->SetValue(f("TXEMISSAOBOLETO").AsFloat());
    if (temVencerNoDia_) NumDiaVencer->SetValue(f("VENCERNODIA").AsInteger());
    if (temCarencia_) Carencia->SetValue(f("CARENCIA").AsInteger());
    ckGeraLancCH->setChecked(tabela_->Texto("GERALANCCH") == "S");
    cbMudaPrazoMedio->setChecked(tabela_->Texto("MUDAPRAZOMEDIO") == "S");
    cbUtilizaConvenio->setChecked(tabela_->Texto("UTILIZACONVENIO") == "S");
    cbFormaPgtoApenasReceber->setChecked(tabela_->Texto("FORMAPGTOAPENASRECEBER") == "S");
    GerarCxaTotal->setChecked(tabela_->Texto("GERARCXATOTAL") == "S");
    UtilizaLC->setChecked(tabela_->Texto("LIBCREDITO") == "S");
    chkOutros->setChecked(f("FORMAPGTOOUTROS").AsInteger() == 1);
    // Stored 3, 4 and 5 stand for items 0, 1 and 2, so 4 selects the second item. A stored 0 to 2
    // has no item: it shows as no choice and is kept in TipoVendaGravado, and saving without
    // choosing writes it back.
    if (f("TIPOVENDA").IsNull()) {
        TipoVenda->SetItemIndex(-1);
    } else {
        const int tv = f("TIPOVENDA").AsInteger();
        TipoVendaGravado = tv >= 0 && tv <= 2 ? tv : -1;
        TipoVenda->SetItemIndex(tv >= 3 ? tv - 3 : -1);
    }
    // The integration target.
    const int ti = f("TIPOINTEGRACAO").IsNull() ? 0 : f("TIPOINTEGRACAO").AsInteger();
    // Stored 1 to 4 become items 0 to 3; null or 0 gives -1, no choice. The days and accounts are
    // filled in after this, because PAtualizaIntegracao empties the days for the bank and cash
    // types.
    rgTipoIntegracao->SetItemIndex(ti - 1);
    DiasCompensacao->SetValue(f("DIASCOMPENSACAO").AsInteger());
    ContaCxa->setText(ToQString(tabela_->Texto("CONTACX")));
    CodBanco->setText(ToQString(tabela_->Texto("CODBANCO")));
    CodAgen->setText(ToQString(tabela_->Texto("CODAGEN")));
    Conta->setText(ToQString(tabela_->Texto("CONTA")));
    if (gbintegracao->isVisible()) {
        const bool receber = ti == 3 || ti == 4;
        Mostra({DiasCompensacao, lblDiasCompensacao}, receber);
    }
    // The check box is derived from the sale type in the next call. Without this line a record
    // marked S but holding another sale type would lose its tick.
    if (tabela_->Texto("UTILIZACONVENIO") == "S") TipoVenda->SetItemIndex(1);
    PSincronizaConvenio();
}

// The sale type rules and the check box follows. Clicking the box also lands here, so a tick made
// by hand stays only while the second sale type is chosen.
void TCadCdPra::PSincronizaConvenio() { cbUtilizaConvenio->setChecked(TipoVenda->ItemIndex() == 1); }

// ---- the search grid, the consult view, navigation

void TCadCdPra::BtPesqClick() {
    if (tabela_->IsEmpty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Não existe nenhum Prazo cadastrado.", "Aviso");
        return;
    }
    modo_ = "P";
    // Typed text is matched in this order, and starting at the first row gives the search a known
    // place to begin.
    tabela_->SetIndice("CONDPAG2");
    tabela_->First();
    textoPesquisa_.clear();
    Grade->show();
    Grade->raise();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    // Unlike the pattern, the buttons stay on view and are only disabled, and consulta_ is not set
    // here; TeclaEsc therefore tests the grid as well.
    for (QPushButton* b : {BtOk, BtCancelar, BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista, BtSair}) b->setEnabled(false);
    Foca(Grade);
}

void TCadCdPra::Voltacons() {
    PCamposVisiveis();
    // Has to follow PCamposVisiveis, which shows the listed fields and their captions without
    // regard to missing columns, the integration setting or the reduced form.
    PCamposPorSistema();
    PMostraDados();
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar}) b->show();
    Grade->hide();
    BtVoltar->hide();
    modo_ = "P";
    // Needs the mode set on the line above: in "A" or "E" it would close the buttons it is meant
    // to open.
    PTestaPermissaoPrazo();
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    BtSair->setEnabled(true);
    BtCons->setEnabled(false);
    consulta_ = true;
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(false);
    // The code is read before the order changes and searched for after it, so next and previous
    // continue from the record on view.
    const std::string codigo = tabela_->IsEmpty() ? std::string() : tabela_->Texto("CODPRAZO");
    tabela_->SetIndice("");
    if (!codigo.empty()) tabela_->Localiza("CODPRAZO", codigo);
    PCamposNaoEnabled();
    SetPainel(0, "Consulta");
}

void TCadCdPra::BtVoltarClick() {
    HabilitaOpcao();
    BtSair->setEnabled(true);
    Grade->hide();
    BtVoltar->hide();
    textoPesquisa_.clear();
    PCamposVisiveis();
    PCamposPorSistema();
    Foca(BtInc);
}

void TCadCdPra::BtProximoClick() {
    tabela_->Next();
    // Past the last row the cursor wraps to the first with a beep. The record is then shown, the
    // integration part adapted to its type, and the fields closed again because the consult view
    // does not edit.
    if (tabela_->Eof()) {
        tabela_->First();
        Beep()();
    }
    PMostraDados();
    PAtualizaIntegracao();
    PCamposNaoEnabled();
}

void TCadCdPra::BtAnteriorClick() {
    tabela_->Prior();
    if (tabela_->Bof()) {
        tabela_->Last();
        Beep()();
    }
    PMostraDados();
    PAtualizaIntegracao();
    PCamposNaoEnabled();
    BtOk->setEnabled(false);
}

void TCadCdPra::ProximoCod() {
    // The last row holds the highest code only in primary order.
    tabela_->SetIndice("");
    tabela_->Last();
    const std::string ultimo = plat::Trim(tabela_->Texto("CODPRAZO"));
    // The last code 009 gives 010. The table must hold at least one row whose code starts with a
    // number, since stoll throws on anything else.
    Codigo->setText(ToQString(StrZero(std::to_string(std::stoll(ultimo) + 1), 3)));
    Foca(Codigo);
}

// ---- checks

bool TCadCdPra::CodigoExit2() {
    if (!Codigo->isEnabled()) return true;
    auto recusa = [this](const std::string& m, bool limpa) {
        ultimaTecla_ = 0;
        Falha(Codigo, m, limpa);
        return false;
    };
    std::string codigo = Texto(Codigo);
    if (plat::Trim(codigo).empty()) return recusa("Código não pode ficar em branco.", false);
    // Tested before padding, so the clerk sees the text as it was typed. Both early refusals keep
    // it in the field for correction, while an unknown code is cleared.
    if (!EhInteiro(codigo)) return recusa("Este campo deve ser numérico.", false);
    codigo = StrZero(codigo, 3);
    Codigo->setText(ToQString(codigo));
    const bool achou = tabela_->Localiza("CODPRAZO", codigo);
    if (!achou) {
        if (modo_ == "I") return true;
        return recusa("Código não cadastrado.", true);
    }
    if (modo_ == "I") return recusa("Código já cadastrado.", true);
    // A record is loaded only while the description is empty, so data already on view is not read
    // over again.
    if (Texto(Descricao).empty()) PMostraDados();
    // Returning true lets BtOkClick continue with the remaining checks and the save in the same
    // pass, where the pattern's default stops after opening the record.
    if (modo_ == "A") {
        AcessoAlteracao(true);
        Codigo->setEnabled(false);
        Foca(Descricao);
        return true;
    }
    // The refusals come before the question. After a deletion just the code is opened again, ready
    // for the next one.
    if (modo_ == "E") {
        if (RecusaExclusao(false, false)) return false;
        PExclui(false);
        PCamposNaoEnabled();
        Codigo->setEnabled(true);
        Foca(Codigo);
        return true;
    }
    if (modo_ == "C") {
        BtAnterior->setEnabled(true);
        BtProximo->setEnabled(true);
        BtAnterior->show();
        BtProximo->show();
        PTestaPermissaoPrazo();
        Foca(BtProximo);
        PCamposNaoEnabled();
        Codigo->setEnabled(false);
        BtOk->setEnabled(false);
        // From here the change and deletion buttons work on the record shown, without asking for
        // its code.
        consulta_ = true;
    }
    return true;
}

bool TCadCdPra::DescricaoExit2() {
    if (!Descricao->isEnabled()) return true;
    // With the focus on cancel or exit the clerk is leaving, so the check stops without a message.
    if (BtCancelar->hasFocus() || BtSair->hasFocus()) return false;
    if (Texto(Descricao).empty()) {
        ultimaTecla_ = 0;
        Falha(Descricao, "Descrição não pode ficar em branco.", false);
        return false;
    }
    return true;
}

bool TCadCdPra::FNaoNegativo(TNumEdit* edit, const std::string& legenda) {
    // A field that is closed or hidden is not the clerk's to correct, so it passes. isHidden looks
    // at the field's own setting and not at its parents.
    if (!edit->isEnabled() || edit->isHidden()) return true;
    // The functions in prazos answer with a message, and an empty one means the value is accepted.
    // The screen only shows it and returns the focus.
    const std::string m = prazos::NaoNegativo(edit->Value(), legenda);
    if (m.empty()) return true;
    ultimaTecla_ = 0;
    Falha(edit, m, false);
    return false;
}

bool TCadCdPra::FAteDia31(TNumEdit* edit, const std::string& legenda) {
    if (!edit->isEnabled() || edit->isHidden()) return true;
    const std::string m = prazos::AteDia31(edit->Value(), legenda);
    if (m.empty()) return true;
    ultimaTecla_ = 0;
    Falha(edit, m, false);
    return false;
}

bool TCadCdPra::NumParcelasExit2() {
    // Both the box and the field must be open and on view. With terms in days chosen the box is
    // closed, so a leftover number does not block the save.
    if (!(gbParcelas->isVisible() && gbParcelas->isEnabled() && NumParcelas->isVisible() && NumParcelas->isEnabled()))
        return true;
    if (!FNaoNegativo(NumParcelas, "Número de parcelas")) return false;
    const std::string m = prazos::ChecaParcelas(NumParcelas->Value());
    if (m.empty()) return true;
    ultimaTecla_ = 0;
    Falha(NumParcelas, m, false);
    return false;
}

bool TCadCdPra::IntervaloExit2() {
    if (!(gbParcelas->isVisible() && gbParcelas->isEnabled() && edtInterParcelas->isVisible() &&
          edtInterParcelas->isEnabled()))
        return true;
    const std::string m = prazos::ChecaIntervalo(edtInterParcelas->Value());
    if (m.empty()) return true;
    ultimaTecla_ = 0;
    Falha(edtInterParcelas, m, false);
    return false;
}

bool TCadCdPra::VencerDiaExit2() {
    // The upper limit is tested only when the value is not negative, so a wrong day brings up one
    // message and not two.
    return FNaoNegativo(NumDiaVencer, "\"Vencer Dia\"") && FAteDia31(NumDiaVencer, "\"Vencer Dia\"");
}

bool TCadCdPra::CarenciaExit2() { return FNaoNegativo(Carencia, "Carência") && FAteDia31(Carencia, "Carência"); }

bool TCadCdPra::FNaoNegativos() {
    // Only the first pair is tested here; pairs 2 to 12 have checks of their own in PrazoExit2 and
    // PercentExit2. The chain stops at the first failure, so one message appears at a time.
    return FNaoNegativo(DiasCompensacao, "Dias p/ Compensação") && FNaoNegativo(Percent[0], "Percentual 1") &&
           FNaoNegativo(Prazo[0], "Prazo 1") && FNaoNegativo(PercAutorizado, "Autoriz(%)") &&
           FNaoNegativo(PercPerda, "Perda(%)") && FNaoNegativo(AumentoPreco1, "Encargos(%)") &&
           FNaoNegativo(TxEmissaoBoleto, "R$ Emis Boleto");
}

// Copies the screen into plain values, so that the rules in prazos work without widgets. Index 0
// holds the pair labelled 1.
prazos::TCronograma TCadCdPra::Cronograma() const {
    prazos::TCronograma c;
    for (size_t i = 0; i < 12; ++i) {
        c.prazo[i] = Prazo[i]->Value();
        c.percentual[i] = Percent[i]->Value();
    }
    return c;
}

bool TCadCdPra::PrazoExit2(int n) {
    TNumEdit* e = Prazo[static_cast<size_t>(n - 1)];
    // The rule receives the whole schedule, because a term can be judged against the others. n
    // counts from 1, so n = 2 is the field at index 1. The result also says what to empty and
    // whether the focus goes back to the first term.
    const prazos::TResultado r = prazos::ChecaPrazo(Cronograma(), n, e->isEnabled());
    if (r.Passou()) return true;
    ultimaTecla_ = 0;
    plat::ShowMessage(plat::MsgKind::Warning, r.mensagem);
    if (r.limpaPrazo) e->clear();
    if (r.limpaPercentual) Percent[static_cast<size_t>(n - 1)]->clear();
    Foca(r.focoPrazo1 ? Prazo[0] : e);
    return false;
}

bool TCadCdPra::PercentExit2(int n) {
    TNumEdit* e = Percent[static_cast<size_t>(n - 1)];
    // Works like PrazoExit2, except that a failure can empty the percentage and leaves the days
    // alone.
    const prazos::TResultado r = prazos::ChecaPercentual(Cronograma(), n, e->isEnabled());
    if (r.Passou()) return true;
    ultimaTecla_ = 0;
    plat::ShowMessage(plat::MsgKind::Warning, r.mensagem);
    if (r.limpaPercentual) e->clear();
    Foca(r.focoPrazo1 ? Prazo[0] : e);
    return false;
}

bool TCadCdPra::FVerificaPrazoVazio() { return prazos::PrazoVazio(Cronograma(), NumDiaVencer->Value()); }

void TCadCdPra::PHabilitaPrazos(bool habilita) {
    for (size_t i = 0; i < 12; ++i) {
        Prazo[i]->setEnabled(habilita);
        Percent[i]->setEnabled(habilita);
    }
}

void TCadCdPra::PHabilitaParcelas(bool habilita) {
    gbParcelas->setEnabled(habilita);
    NumParcelas->setEnabled(habilita);
    edtInterParcelas->setEnabled(habilita);
}

void TCadCdPra::PLimpaPrazos() {
    for (size_t i = 0; i < 12; ++i) {
        Prazo[i]->clear();
        Percent[i]->clear();
    }
}

void TCadCdPra::PAplicaCondicao() {
    // isHidden is used because isVisible would be false until the window is on screen. The pairs
    // open only for terms in days without a fixed due day: with day 10 entered they stay closed
    // even under the first condition.
    if (!gbPrazos->isHidden()) PHabilitaPrazos(rgCondicao->ItemIndex() == 0 && NumDiaVencer->Value() <= 0);
    if (!gbParcelas->isHidden()) PHabilitaParcelas(rgCondicao->ItemIndex() == 1);
}

void TCadCdPra::rgCondicaoClick() {
    // 27 is the Esc key. After it, or with a term in use, only the installment fields follow the
    // choice; the pairs keep their state, so a locked schedule is not opened by changing the
    // condition.
    if (ultimaTecla_ == 27 || FPrazoEmUso()) PHabilitaParcelas(rgCondicao->ItemIndex() == 1);
    else PAplicaCondicao();
    // Choosing installments proposes 30 days between them, and choosing terms sets the interval to
    // 0.
    edtInterParcelas->SetValue(rgCondicao->ItemIndex() == 1 ? 30 : 0);
}

void TCadCdPra::NumDiaVencerExit(bool enter) {
    // TeclaEnter passes false because it has already run the check, which would otherwise show its
    // message twice.
    if (enter) VencerDiaExit2();
    // A due day replaces the pairs, so they are closed and emptied. Back at zero they reopen if
    // the condition is terms in days, except for a term in use; during insertion they are left as
    // they stand.
    if (NumDiaVencer->Value() > 0) {
        PHabilitaPrazos(false);
        PLimpaPrazos();
    } else if (modo_ != "I" && !FPrazoEmUso()) {
        PHabilitaPrazos(rgCondicao->ItemIndex() == 0);
    }
}

// ---- usage, deletion, deactivation

bool TCadCdPra::FPrazoEmUso() { return sonda_->EmUso(Texto(Codigo)); }
// Like the two usage tests beside it, this one goes by the code on the screen and not by the
// table's row, so the field must be filled before the call.
bool TCadCdPra::FPrazoComClientes() { return prazos::FPrazoComClientes(con_, Texto(Codigo)); }
bool TCadCdPra::FPrazoEmCartao() { return prazos::FPrazoEmCartao(con_, Texto(Codigo)); }

// True means refused, with the message already shown. mostrado tells a record on view from a typed
// code, and pelaGrade keeps the screen on the grid by skipping the way back. Usage in movements is
// tested first, then customers, then the fixed code 000.
bool TCadCdPra::RecusaExclusao(bool mostrado, bool pelaGrade) {
    const std::string codigo = Texto(Codigo);
    if (FPrazoEmUso()) {
        // For a typed code the same text is shown without its final period, which the substr cuts
        // off.
        plat::ShowMessage(plat::MsgKind::Warning, mostrado ? std::string(kEmUso)
                                                           : std::string(kEmUso).substr(0, std::string(kEmUso).size() - 1));
        if (!pelaGrade) BtCancelarClick();
        return true;
    }
    if (FPrazoComClientes()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Existe um ou mais clientes associado(s) a este prazo.\rA exclusão não será permitida.");
        if (!pelaGrade) BtCancelarClick();
        return true;
    }
    if (codigo == "000") {
        if (!mostrado) {
            plat::ShowMessage(plat::MsgKind::Warning, "O cadastro \"À VISTA\" não pode ser excluído.");
            // The typed code is discarded and the field reopened, so another one can be entered
            // without leaving the mode.
            PCamposLimpa();
            Codigo->setEnabled(true);
            Foca(Codigo);
        } else {
            plat::ShowMessage(plat::MsgKind::Warning, "Cadastro \"À VISTA\" não pode ser excluído.");
            if (!pelaGrade) {
                Voltacons();
                PCamposNaoEnabled();
            }
        }
        return true;
    }
    return false;
}

void TCadCdPra::PExclui(bool semRetorno) {
    ultimaTecla_ = 0;
    // Mind the sense of the answer: false blocks the deletion with this message, and true lets it
    // go on.
    if (!FPrazoEmCartao()) {
        plat::ShowMessage(plat::MsgKind::Information, "O prazo de pagamento não pode ser excluído porque existe "
                                                      "Administradora de Cartão/Convênio utilizando o mesmo.");
        return;
    }
    if (plat::ConfirmDefaultNo(PerguntaExclusao())) {
        IntegracaoContabil("E");
        // The row is found again by the code on the screen, so what goes is the record the clerk
        // sees; if it is not found, nothing is deleted.
        if (tabela_->Localiza("CODPRAZO", Texto(Codigo))) tabela_->Delete();
    }
    if (semRetorno) return;
    // In the consult view the table's current row is shown next, ready for navigation. With a
    // typed code the form is emptied for another one.
    if (consulta_) {
        PMostraDados();
        BtProximo->setEnabled(true);
        BtAnterior->setEnabled(true);
        Foca(BtProximo);
        PTestaPermissaoPrazo();
    } else {
        PCamposLimpa();
        PCamposEnabled();
        Codigo->setEnabled(true);
        Foca(Codigo);
    }
}

bool TCadCdPra::FValidaDesativacao() {
    // The rule matters only when the term is being switched off; an active one passes without a
    // query.
    if (!chkPrazoDesativado->isChecked() || Texto(Codigo).empty()) return true;
    const std::string m = prazos::MensagemDesativacao(TConexao::getInstancia().getConexao(), Texto(Codigo));
    if (m.empty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, m);
    return false;
}

// ---- integration target, lookups, visibility

void TCadCdPra::PAtualizaIntegracao() {
    // With the setting off the whole box goes, whatever type is selected.
    if (!habilitaIntegracao_) {
        gbintegracao->hide();
        return;
    }
    gbintegracao->show();
    const int i = rgTipoIntegracao->ItemIndex();
    const bool receber = i == 2 || i == 3;
    // Days belong to the two receivable types, items 2 and 3. Switching to bank or cash empties
    // them, so an old number does not reappear later.
    if (!receber) DiasCompensacao->clear();
    Mostra({DiasCompensacao, lblDiasCompensacao}, receber);
    nbDadosFatu->setVisible(i == 0 || i == 1);
    // Item and page share their number: 0 shows the bank fields, 1 the cash account.
    if (i == 0 || i == 1) nbDadosFatu->setCurrentIndex(i);
}

void TCadCdPra::PCamposPorSistema() {
    const bool reduzido = TProgramasChamadores::PrazoReduzido();
    std::vector<QWidget*> ws{DescPriVenc, TxEmissaoBoleto, AumentoPreco1, NumDiaVencer, Carencia, PercPerda,
                             PercAutorizado, CodForma, MostraForma, TipoVenda, UtilizaLC, GerarCxaTotal, cbMudaPrazoMedio,
                             ckGeraLancCH, cbUtilizaConvenio, cbFormaPgtoApenasReceber};
    for (const char* l : {"lblDescPriVenc", "lblTxEmissaoBoleto", "lblAumentoPreco1", "lblNumDiaVencer", "lblCarencia",
                          "lblPercPerda", "lblPercAutorizado", "lblCodForma"})
        ws.push_back(findChild<QLabel*>(l));
    if (reduzido) {
        Mostra(ws, false);
        gbintegracao->hide();
        chkOutros->setEnabled(false);
    } else {
        // Shows the whole list first and then takes away what the database or the setting does not
        // support. In the opposite order the hidden fields would come back.
        Mostra(ws, true);
        if (!temVencerNoDia_) Mostra({NumDiaVencer, findChild<QLabel*>("lblNumDiaVencer")}, false);
        if (!temCarencia_ || !temVencerNoDia_) Mostra({Carencia, findChild<QLabel*>("lblCarencia")}, false);
        gbintegracao->setVisible(habilitaIntegracao_);
        ckGeraLancCH->setVisible(habilitaIntegracao_);
        chkOutros->setEnabled(true);
    }
}

std::vector<std::pair<std::string, std::string>> TCadCdPra::Lista(const std::string& sql,
                                                                 const std::vector<std::string>& valores) {
    std::vector<std::pair<std::string, std::string>> linhas;
    plat::db::Query q(con_);
    q.SetSQL(sql);
    // Parameters are filled by position: the first value goes to P0, the second to P1, and the SQL
    // has to use those names. The first column becomes the key, trimmed so that padded columns
    // match, and the second the text.
    for (size_t i = 0; i < valores.size(); ++i) q.ParamByName("P" + std::to_string(i)).AsString(valores[i]);
    for (q.Open(); !q.Eof(); q.Next()) linhas.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    return linhas;
}

// Ties code fields and lookups in both directions. textChanged fires for setText as well as for
// typing, so loading a record moves its lookups too. The agency and account lists are filled as
// the codes above them become known.
void TCadCdPra::LigaLookups() {
    MostraForma->Preenche(
        Lista(std::string("SELECT ") + forpgto::Codigo + ", " + forpgto::Descricao + " FROM FORPGTO", {}));
    MostraBanco->Preenche(Lista("select CodBanco, NomeBanco from Bancos order by NomeBanco, CodBanco", {}));
    // The seven underscores accept accounts of exactly seven characters, as many as the mask of
    // ContaCxa holds.
    MostraCx->Preenche(Lista("SELECT ContaCx, Descricao FROM PContas WHERE DC = 'C' AND CONTACX LIKE '_______' "
                             "ORDER BY Descricao",
                             {}));
    // Typing a code moves its lookup; a bank or agency reopens the list below it.
    connect(CodBanco, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) {
            MostraBanco->SetChave("");
            return;
        }
        // The key is padded while the typed text stays as it is: 1 looks for 0001.
        const std::string banco = StrZero(FromQString(t), 4);
        MostraBanco->SetChave(banco);
        // Agencies are read again only when the padded bank changes. Typing 1 and then 01 gives
        // 0001 both times, so the second keystroke runs no query.
        if (bancoAgencias_ != banco) {
            bancoAgencias_ = banco;
            MostraAgencia->Preenche(Lista("select CodAgen, NomeAgen from Agencia where CodBanco = :P0 order by NomeAgen, "
                                          "CodAgen",
                                          {banco}));
        }
    });
    connect(CodAgen, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) {
            MostraAgencia->SetChave("");
            return;
        }
        const std::string banco = StrZero(Texto(CodBanco), 4), agencia = StrZero(FromQString(t), 5);
        MostraAgencia->SetChave(agencia);
        // Bank and agency together identify the account list, since two banks can use the same
        // agency number. For bank 1 and agency 12 the remembered value is 0001/00012.
        if (contasDe_ != banco + "/" + agencia) {
            contasDe_ = banco + "/" + agencia;
            MostraConta->Preenche(
                Lista("select Conta, Conta from Contas where CodBanco = CAST(:P0 AS VARCHAR(4)) and CodAgen = "
                      "CAST(:P1 AS VARCHAR(10))",
                      {banco, agencia}));
        }
    });
    connect(Conta, &QLineEdit::textChanged, this, [this](const QString& t) { MostraConta->SetChave(plat::Trim(FromQString(t))); });
    // The mask's periods are removed, because the lookup's keys are plain digits.
    connect(ContaCxa, &QLineEdit::textChanged, this, [this] { MostraCx->SetChave(SomenteNumeros(Texto(ContaCxa))); });
    connect(CodForma, &QLineEdit::textChanged, this, [this](const QString& t) { MostraForma->SetChave(FromQString(t)); });
    // A row chosen in a lookup goes into its code.
    MostraBanco->OnClick = [this] { CodBanco->setText(ToQString(MostraBanco->Chave())); };
    MostraAgencia->OnClick = [this] { CodAgen->setText(ToQString(MostraAgencia->Chave())); };
    MostraConta->OnClick = [this] { Conta->setText(ToQString(MostraConta->Chave())); };
    MostraCx->OnClick = [this] { ContaCxa->setText(ToQString(MostraCx->Chave())); };
    // An empty choice leaves the typed code in place.
    MostraForma->OnClick = [this] {
        if (!MostraForma->Chave().empty()) CodForma->setText(ToQString(MostraForma->Chave()));
    };
}

bool TCadCdPra::SobeLivre(QObject* obj) {
    // Up stays with a lookup or combo box whose list is open.
    if (auto* l = dynamic_cast<TLookupBox*>(obj)) return l->Aberta();
    return false;
}

// ultimaTecla_ equal to 13 tells that the focus came by Enter and not by the mouse or Tab. Periods
// are dropped before the blank test because an empty ContaCxa still reads as the separators of its
// mask. The event then goes on to the pattern as usual.
bool TCadCdPra::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Entering a lookup by Enter with its code blank drops it down on its first row.
        for (auto [l, e] : {std::pair{MostraForma, CodForma}, std::pair{MostraBanco, CodBanco},
                            std::pair{MostraAgencia, CodAgen}, std::pair{MostraConta, Conta},
                            std::pair{MostraCx, ContaCxa}})
            if (obj == l && ultimaTecla_ == 13 && plat::Trim(plat::StringReplace(Texto(e), ".", "", plat::rfReplaceAll)).empty())
                l->AbreDescendo();
    }
    return TFCadastroPadrao::eventFilter(obj, event);
}

bool TCadCdPra::Existe(const std::string& sql, const std::vector<std::string>& valores) {
    plat::db::Query q(con_);
    q.SetSQL(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.ParamByName("P" + std::to_string(i)).AsString(valores[i]);
    q.Open();
    return !q.Eof();
}

bool TCadCdPra::CodBancoExit2() {
    // The bank is optional, so a blank one passes. A typed 1 becomes 0001 on the screen before the
    // search, in the form the table uses.
    if (!CodBanco->isEnabled() || Texto(CodBanco).empty()) return true;
    CodBanco->setText(ToQString(StrZero(Texto(CodBanco), 4)));
    if (Existe("SELECT CODBANCO FROM BANCOS WHERE CODBANCO = :P0", {Texto(CodBanco)})) return true;
    ultimaTecla_ = 0;
    Falha(CodBanco, "Banco Inválido !", true);
    return false;
}

bool TCadCdPra::CodAgenExit2() {
    if (!CodAgen->isEnabled() || Texto(CodAgen).empty()) return true;
    // An agency number means something only within its bank, so the bank is checked and padded
    // first; its failure has already shown a message.
    if (!CodBancoExit2()) return false;
    CodAgen->setText(ToQString(StrZero(Texto(CodAgen), 5)));
    if (Existe("SELECT CODAGEN FROM AGENCIA WHERE CODBANCO = :P0 AND CODAGEN = :P1", {Texto(CodBanco), Texto(CodAgen)}))
        return true;
    ultimaTecla_ = 0;
    Falha(CodAgen, "Agência Inválida !", true);
    return false;
}

bool TCadCdPra::ContaExit2() {
    if (!Conta->isEnabled() || Texto(Conta).empty()) return true;
    // Bank and agency come first, as they are part of the account's key and the query needs them
    // padded.
    if (!CodBancoExit2() || !CodAgenExit2()) return false;
    plat::db::Query q(con_);
    q.SetSQL("select CodBanco, CodAgen, Conta, CodEmpresa from Contas where CodBanco = CAST(:PCodBanco AS VARCHAR(4)) "
             "and CodAgen = CAST(:PCodAgen AS VARCHAR(10)) and Conta = CAST(:PConta AS VARCHAR(20))");
    q.ParamByName("PCodBanco").AsString(Texto(CodBanco));
    q.ParamByName("PCodAgen").AsString(Texto(CodAgen));
    q.ParamByName("PConta").AsString(Texto(Conta));
    q.Open();
    std::string m;
    if (q.Eof()) m = "Conta Inválida !";
    else if (plat::Trim(q.FieldByName("CODEMPRESA").AsString()).empty()) m = "A Empresa desta Conta não foi inicializada !";
    else if (plat::Trim(q.FieldByName("CODEMPRESA").AsString()) != "ZZ" &&
             plat::Trim(q.FieldByName("CODEMPRESA").AsString()) != CodEmpresaLogada)
        m = "A Empresa desta Conta é diferente da Empresa atual !";
    if (m.empty()) return true;
    ultimaTecla_ = 0;
    Falha(Conta, m, true);
    return false;
}

bool TCadCdPra::ContaCxaExit2() {
    // Compared as digits only: 11.01.001 on the screen is looked up as 1101001.
    const std::string conta = SomenteNumeros(Texto(ContaCxa));
    if (!ContaCxa->isEnabled() || conta.empty()) return true;
    if (Existe("SELECT CONTACX FROM PCONTAS WHERE CONTACX = :P0", {conta})) {
        // It is the last field of the box, so the focus goes to Ok. TeclaEnter then sees that the
        // field has lost it and does not move on once more.
        Foca(BtOk);
        return true;
    }
    ultimaTecla_ = 0;
    Falha(ContaCxa, "Conta Caixa Não Cadastrada ou Inválida!", true);
    return false;
}

bool TCadCdPra::CodFormaExit2() {
    // The payment form is optional. A typed 1 is written back as 01 before the search.
    if (Texto(CodForma).empty()) return true;
    CodForma->setText(ToQString(StrZero(Texto(CodForma), 2)));
    const std::string col = forpgto::Codigo;
    if (Existe("SELECT " + col + " FROM FORPGTO WHERE " + col + " = :P0", {Texto(CodForma)})) return true;
    ultimaTecla_ = 0;
    Falha(CodForma, "Código não cadastrado", true);
    return false;
}

// ---- saving

void TCadCdPra::Escreve(bool insercao) {
    auto f = [this](const std::string& c) { return tabela_->FieldByName(c); };
    // The code is written on insertion only, so a change keeps the record's key. This method just
    // fills the row; Grava puts it in insert or edit state beforehand and posts it after.
    if (insercao) f("CODPRAZO").AsString(Texto(Codigo));
    f("DESCRICAO").AsString(Texto(Descricao));
    f("DESCPRIVENC").AsString(Texto(DescPriVenc));
    if (temNumParcelas_) {
        const std::string t = plat::Trim(Texto(NumParcelas));
        f("NUMPARCELAS").AsInteger(t.empty() ? 0 : static_cast<int>(NumParcelas->Value()));
    }
    // Terms in days store no interval, whatever the closed field still shows.
    f("INTERVALODIASPARCELAS").AsInteger(rgCondicao->ItemIndex() == 0 ? 0 : static_cast<int>(edtInterParcelas->Value()));
    // A fixed due day replaces the schedule: with day 10, the twelve terms and percentages are
    // stored as 0. A hidden field does not count, so its value cannot erase them.
    const bool diaFixo = !NumDiaVencer->isHidden() && NumDiaVencer->Value() != 0;
    for (size_t i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        // Terms are whole days, so a fraction is rounded to the nearest one.
        f("PRAZO" + n).AsFloat(diaFixo ? 0 : std::round(Prazo[i]->Value()));
        f("PERCENT" + n).AsFloat(diaFixo ? 0 : Percent[i]->Value());
    }
    f("CODFORMA").AsString(Texto(CodForma));
    if (!NumDiaVencer->isHidden() && temVencerNoDia_) f("VENCERNODIA").AsInteger(static_cast<int>(NumDiaVencer->Value()));
    f("AUMENTOPRECO1").AsFloat(AumentoPreco1->Value());
    f("PERCAUTORIZADO").AsFloat(PercAutorizado->Value());
    f("PERCPERDA").AsFloat(PercPerda->Value());
    f("TXEMISSAOBOLETO").AsFloat(TxEmissaoBoleto->Value());
    f("DESATIVADO").AsString(chkPrazoDesativado->isChecked() ? "S" : "N");
    if (temCarencia_) f("CARENCIA").AsInteger(static_cast<int>(Carencia->Value()));
    f("GERALANCCH").AsString(ckGeraLancCH->isChecked() ? "S" : "N");
    f("MUDAPRAZOMEDIO").AsString(cbMudaPrazoMedio->isChecked() ? "S" : "N");
    f("UTILIZACONVENIO").AsString(cbUtilizaConvenio->isChecked() ? "S" : "N");
    f("FORMAPGTOOUTROS").AsInteger(chkOutros->isChecked() ? 1 : 0);
    f("FORMAPGTOAPENASRECEBER").AsString(cbFormaPgtoApenasReceber->isChecked() ? "S" : "N");
    f("GERARCXATOTAL").AsString(GerarCxaTotal->isChecked() ? "S" : "N");
    const int item = TipoVenda->ItemIndex();
    // Items 0 to 2 are stored as 3 to 5. Without a choice an insertion stores -1 + 3 = 2, which
    // PMostraDados reads back as no choice; a change writes the value kept from the record.
    if (insercao || item >= 0) f("TIPOVENDA").AsInteger(item + 3);
    else f("TIPOVENDA").AsInteger(TipoVendaGravado);
    f("LIBCREDITO").AsString(UtilizaLC->isChecked() ? "S" : "N");
    // The integration target: the accounts only when they exist and belong to the choice.
    const int ti = rgTipoIntegracao->ItemIndex();
    // No choice is -1 and becomes 0, the value PMostraDados treats like null.
    f("TIPOINTEGRACAO").AsInteger(ti + 1);
    f("DIASCOMPENSACAO").AsInteger(ti == 2 || ti == 3 ? static_cast<int>(DiasCompensacao->Value()) : 0);
    auto conta = [&](const std::string& col, bool vale, const std::string& valor) {
        // An account that no longer belongs to the choice is cleared on a change. Moving a record
        // from bank to cash empties its bank, agency and account; on insertion the columns are
        // simply left unset.
        if (vale && !valor.empty()) f(col).AsString(valor);
        else if (!insercao) f(col).Clear();
    };
    // From the lookups' keys: a key whose row the list has, under the matching choice.
    auto chave = [](TLookupBox* l) { return !l->Chave().empty() && !plat::Trim(l->Texto()).empty(); };
    conta("CONTACX", ti == 1 && chave(MostraCx), MostraCx->Chave());
    conta("CODBANCO", ti == 0 && chave(MostraBanco), MostraBanco->Chave());
    conta("CODAGEN", ti == 0 && chave(MostraAgencia), MostraAgencia->Chave());
    conta("CONTA", ti == 0 && chave(MostraConta), MostraConta->Chave());
}

void TCadCdPra::Grava(bool insercao) {
    // The row and its audit entry go together.
    const int id = DbMirvano().IdTransacao();
    // If the caller already has a transaction open, this save joins it and leaves commit and
    // rollback to that caller.
    const bool propria = !con_.InTransaction();
    if (propria) con_.StartTransaction(id);
    try {
        if (insercao) tabela_->Append();
        else tabela_->Edit();
        Escreve(insercao);
        tabela_->Post();
        TLogBO::getInstancia().GravaLog("CONDPAG", "GerarCxaTotal " + tabela_->Texto("CODPRAZO"),
                                        "GerarCxaTotal = " + tabela_->Texto("GERARCXATOTAL"), insercao ? 0 : 2);
        if (propria) con_.Commit(id);
    } catch (...) {
        // The failure may come after Post, from the audit entry. The table is then back in browse
        // state and has nothing to cancel.
        if (tabela_->Linhas().State() != plat::DataSetState::Browse) tabela_->Cancel();
        if (propria) con_.Rollback(id);
        // Opened again because the rollback may have undone a row that was already posted.
        tabela_->Abre();
        throw;
    }
    // Runs outside the try block, so an error here no longer undoes the saved row.
    IntegracaoContabil(insercao ? "I" : "A");
}

void TCadCdPra::BtOkClick() {
    if (!CodigoExit2() || !DescricaoExit2()) return;
    // The checks run in this order and the first failure ends the click with its own message and
    // focus, so the clerk corrects one thing at a time.
    if (!NumParcelasExit2() || !IntervaloExit2() || !FNaoNegativos() || !VencerDiaExit2() || !CarenciaExit2()) return;
    // Starts at 2 because the first pair was covered by FNaoNegativos. Terms are checked as a
    // group before the percentages.
    for (int n = 2; n <= 12; ++n)
        if (!PrazoExit2(n)) return;
    for (int n = 2; n <= 12; ++n)
        if (!PercentExit2(n)) return;
    if (!FValidaDesativacao()) return;
    // Works on a copy, so zeroing the terms for the total does not touch the fields on the screen.
    prazos::TCronograma cronograma = Cronograma();
    // Terms the condition leaves unused (installments) do not ask for shares.
    if (!Prazo[0]->isEnabled()) cronograma.prazo.fill(0);
    if (!prazos::TotalPercentuaisValido(cronograma)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Percentuais não totalizam 100%.");
        Foca(Percent[0]);
        return;
    }
    // The question comes up only when the schedule counts as empty and there are no installments
    // either. Answering no leads back to the field of the chosen condition.
    if (FVerificaPrazoVazio() && NumParcelas->Value() == 0 && !plat::Confirm(prazos::kPerguntaPrazoVazio)) {
        Foca(rgCondicao->ItemIndex() == 1 ? static_cast<QWidget*>(NumParcelas) : Prazo[0]);
        return;
    }
    // Makes sure the stored flag agrees with the sale type, even when the type was set without a
    // click.
    PSincronizaConvenio();
    if (modo_ == "I") {
        Grava(true);
        // The mode goes on after a save: the form is emptied and the next code proposed, so
        // several terms can be entered in a row.
        EstadoEdicao();
        PCamposLimpa();
        ProximoCod();
        Foca(Codigo);
    } else if (modo_ == "A") {
        // Edit works on the current row, so the table is placed on the code of the screen first;
        // if the record is gone, nothing is written.
        if (!tabela_->Localiza("CODPRAZO", Texto(Codigo))) return;
        QApplication::processEvents();
        Grava(false);
        if (consulta_) {
            Voltacons();
        } else {
            EstadoEdicao();
            PCamposLimpa();
            PCamposNaoEnabled();
            BtOk->setEnabled(true);
            Codigo->setEnabled(true);
            Foca(Codigo);
        }
    } else if (modo_ == "E") {
        // The deletion was already handled in CodigoExit2 or PExecutaOpcao, so only the screen is
        // put in order here.
        if (consulta_) {
            Voltacons();
        } else {
            EstadoEdicao();
            PCamposLimpa();
            Codigo->setEnabled(true);
            Foca(Codigo);
        }
    }
}

// ---- listing and keys

std::string TCadCdPra::CabecalhoRelatorio() const {
    // Each entry is a title and its column. The positions must be kept in step with those in
    // LinhaRelatorio, or the titles drift away from the values.
    return "Código,000; Descrição,005; Prazo1,025; %1,032; Prazo2,035; %2,042; Prazo3,045; %3,052; Prazo4,055; %4,062; "
           "Prazo5,065; %5,072; Prazo6,075; %6,082; Prazo7,085; %7,092; Prazo8,095; %8,102; Prazo9,105; %9,112; "
           "Prazo10,115; %10,122; Prazo11,125; %11,132; Prazo12,135; %12,142; Encargos,145";
}

void TCadCdPra::LinhaRelatorio(TPrintFast& p) {
    // One pair per term: the column of the days and that of the percentage. For i = 1, PRAZO2
    // prints at 38 and PERCENT2 at 44.
    static const int colunas[12][2] = {{28, 34}, {38, 44}, {48, 54}, {58, 64}, {68, 74}, {78, 84},
                                       {88, 94}, {98, 104}, {108, 114}, {118, 125}, {130, 137}, {142, 149}};
    p.imprime("", tabela_->Texto("CODPRAZO"), 0, false);
    p.imprime("", tabela_->Texto("DESCRICAO"), 7, false);
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        p.imprime("", tabela_->Texto("PRAZO" + n), colunas[i][0], false);
        p.imprime("", tabela_->Texto("PERCENT" + n), colunas[i][1], false);
    }
    // Only this last call passes true, because the calls before it belong to the same printed
    // line.
    p.imprime("", tabela_->Texto("AUMENTOPRECO1"), 154, true);
}

void TCadCdPra::BtListaClick() {
    const std::string escolha = PerguntaImpressao()();
    if (escolha != "C") {
        TPrintFast impressora;
        impressora.SetPreview(escolha == "V");
        impressora.SetPageHeader(true);
        impressora.HeaderData.Title1 = TituloRelatorio();
        impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
        impressora.HeaderData.Left3 = NomeSistemaRelatorio;
        impressora.HeaderData.Right2 = "Usuário: " + NomeUsuarioLogado;
        impressora.HeaderData.ColHeader1 = CabecalhoRelatorio();
        // The twelve pairs need more than the pattern's 77 columns: the last value starts at
        // column 154.
        impressora.PageWidth = 160;
        ConfiguraRelatorio(impressora, "CadCdPra");
        // The table's current order (the grid's until the primary order comes back).
        const std::string codigo = tabela_->IsEmpty() ? std::string() : tabela_->Texto("CODPRAZO");
        for (tabela_->First(); !tabela_->Eof(); tabela_->Next()) LinhaRelatorio(impressora);
        // The loop leaves the cursor at the end, so the record that was current is found again by
        // its code.
        if (!codigo.empty()) tabela_->Localiza("CODPRAZO", codigo);
        impressora.novaPagina();
        impressora.finaliza();
    }
    show();
}

bool TCadCdPra::TeclaEnter(QObject* obj) {
    auto segue = [this](QObject* o, bool ok) {
        auto* w = static_cast<QWidget*>(o);
        // Some checks move the focus themselves, such as ContaCxaExit2 to the Ok button. Advancing
        // only while the field still has it avoids a second jump. Enter counts as handled even
        // after a failed check.
        if (ok && w->hasFocus()) focusNextChild();
        return true;
    };
    if (obj == Codigo) return segue(obj, CodigoExit2());
    if (obj == Descricao) return segue(obj, DescricaoExit2());
    // The first term and percentage are only checked for a negative value; from the second on the
    // schedule's rules apply.
    for (int n = 1; n <= 12; ++n) {
        if (obj == Prazo[static_cast<size_t>(n - 1)])
            return segue(obj, n == 1 ? FNaoNegativo(Prazo[0], "Prazo 1") : PrazoExit2(n));
        if (obj == Percent[static_cast<size_t>(n - 1)])
            return segue(obj, n == 1 ? FNaoNegativo(Percent[0], "Percentual 1") : PercentExit2(n));
    }
    if (obj == NumParcelas) return segue(obj, NumParcelasExit2());
    if (obj == edtInterParcelas) return segue(obj, IntervaloExit2());
    if (obj == TxEmissaoBoleto) return segue(obj, FNaoNegativo(TxEmissaoBoleto, "R$ Emis Boleto"));
    if (obj == AumentoPreco1) return segue(obj, FNaoNegativo(AumentoPreco1, "Encargos(%)"));
    if (obj == PercPerda) return segue(obj, FNaoNegativo(PercPerda, "Perda(%)"));
    if (obj == PercAutorizado) return segue(obj, FNaoNegativo(PercAutorizado, "Autoriz(%)"));
    if (obj == DiasCompensacao) return segue(obj, FNaoNegativo(DiasCompensacao, "Dias p/ Compensação"));
    if (obj == Carencia) return segue(obj, CarenciaExit2());
    if (obj == NumDiaVencer) {
        // The result is kept because NumDiaVencerExit has to run either way, to open or close the
        // pairs. The focus moves afterwards, when the fields that can take it are settled.
        const bool ok = VencerDiaExit2();
        NumDiaVencerExit(false);
        return segue(obj, ok);
    }
    if (obj == CodForma) return segue(obj, CodFormaExit2());
    if (obj == CodBanco) return segue(obj, CodBancoExit2());
    if (obj == CodAgen) return segue(obj, CodAgenExit2());
    if (obj == Conta) return segue(obj, ContaExit2());
    if (obj == ContaCxa) return segue(obj, ContaCxaExit2());
    // Goes straight to TFRegistro, since the pattern's two fields were already handled above.
    return TFRegistro::TeclaEnter(obj);
}

bool TCadCdPra::TeclaGrade(QObject* obj, QKeyEvent* k) {
    if (obj == Grade && k->key() == Qt::Key_Delete) {
        if (tabela_->IsEmpty()) return true;
        // The usage tests and the deletion read the code from the screen, so the highlighted row
        // is loaded first.
        PMostraDados();
        // Both calls are told that the grid is the origin: a refusal or a deletion leaves the
        // clerk in the list.
        if (!RecusaExclusao(true, true)) PExclui(true);
        return true;
    }
    return TFCadastroPadrao::TeclaGrade(obj, k);
}

void TCadCdPra::TeclaEsc() {
    // The grid is tested on its own because the search here does not set consulta_. After going
    // back, the method continues below to clear the form.
    if (Grade->isVisible() || consulta_) {
        BtVoltarClick();
    } else if (BtCons->isEnabled()) {
        FechaJanela();  // the screen's own way out: asked nothing
        return;
    }
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    HabilitaOpcao();
    // Runs last because clearing the form has just reset the integration type.
    PaginasIntegracao();
}
