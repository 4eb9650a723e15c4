/*
 * Dialog that settles a single receivable document. The clerk picks an operation and identifies
 * the document by customer, type and number, by bank number, from a list or by QR code; the record
 * found is kept in doc_ and shown, which locks the key fields. The payment date then opens the
 * amounts and drives interest, and OK runs the field checks in order, copies the screen into
 * liq_->Tela and lets liq_ post it. Leaving a field by key and pressing OK share the same ...Exit2
 * checks, and BtOk's enabled state, carregando_ and validandoTudo_ decide whether those checks may
 * recalculate amounts or move the focus.
 */
#include "backoffice/receivables/ui/fliqind.h"
#include "platform/qt/aolado.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/juros.h"
#include "core/usorotina.h"
#include "core/vlrextenso.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "backoffice/receivables/camposliquidacao.h"
#include "backoffice/receivables/chavesliquidacao.h"
#include "backoffice/customers/forpgto.h"
#include "backoffice/receivables/liquidacaoindividual.h"
#include "backoffice/receivables/liquidacoescontroller.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/search/pesqglobais.h"
#include "search-print/search/ui/pesqcliente.h"
#include "backoffice/authorisation/ui/senhaalcada.h"
#include "backoffice/customers/rotinascadastro.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace fm = plat::qt::formulario;

namespace liquidacao {

namespace {

constexpr const char* kDataVazia = "  /  /    ";
constexpr const char* kDicaNossoNumero = "Aperte F7 para pesquisar pelo Nosso Número";

std::string T(const QLineEdit* e) { return FromQString(e->text()); }
// Trimmed text of a field, used for tests and keys; T gives the raw text where blanks must reach
// the check or the posting as typed.
std::string Ap(const QLineEdit* e) { return plat::Trim(T(e)); }
void Define(QLineEdit* e, const std::string& s) { e->setText(ToQString(s)); }
// A masked date with nothing typed still holds its separators: "  /  /    " trims to "/  /", so
// testing for an empty string alone would take it for a date.
bool DataEmBranco(const std::string& t) { return plat::Trim(t) == "/  /" || plat::Trim(t).empty(); }

// Turns the situation code into its caption, padded to 16 characters: "3" gives "Parc. Liquidado"
// and "2" gives "Liquidado". Codes outside 1 to 7, and text that is not a number (read as 0), give
// an empty caption.
std::string TextoSituacao(const std::string& s) {
    static const char* const nomes[] = {"Aberto", "Liquidado", "Parc. Liquidado", "Cancelado", "Em Protesto",
                                        "Devolvido", "Creditado"};
    const int i = plat::StrToIntDef(plat::Trim(s), 0);
    return i >= 1 && i <= 7 ? plat::PadRight(nomes[i - 1], 16) : std::string();
}

// Builds a text field; a max of 0 leaves Qt's own length limit. The object name counts beyond
// styling: BtOkClick finds the field to focus after a refused posting by that name, so renaming
// one breaks that jump.
QLineEdit* Campo(QWidget* pai, const char* nome, int x, int y, int w, int max) {
    QLineEdit* e = fm::Edit(nome, pai, x, y, w);
    if (max > 0) e->setMaxLength(max);
    return e;
}

// Builds an amount field with two decimals. It takes no change handler here; Monta connects those
// whose change must recompute the payment.
TNumEdit* Numero(QWidget* pai, const char* nome, int x, int y, int w) {
    auto* e = new TNumEdit(pai);
    e->setObjectName(nome);
    e->SetDecimals(2);
    e->setGeometry(x, y, w, 21);
    return e;
}

plat::qt::MaskedEdit* Data(QWidget* pai, const char* nome, int x, int y) {
    auto* e = new plat::qt::MaskedEdit("!99/99/9999;1;_", pai);
    e->setObjectName(nome);
    e->setGeometry(x, y, 80, 21);
    return e;
}

QComboBox* Combo(QWidget* pai, const char* nome, int x, int y, int w) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setGeometry(x, y, w, 21);
    return c;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const char* texto, int x, int y, int w) {
    auto* c = new QCheckBox(ToQString(texto), pai);
    c->setObjectName(nome);
    c->setGeometry(x, y, w, 19);
    return c;
}

// The combo's row whose key is the code; -1 when none.
void Segue(QComboBox* c, const std::string& codigo) { c->setCurrentIndex(c->findData(ToQString(codigo))); }

}  // namespace

// Builds the screen first and then gives liq_ its callbacks, because the callbacks read widgets
// that exist only after Monta. Posting rules stay in liq_, and this class supplies what needs the
// screen: clearing, printing and the pre-dated entry date check.
TFLiqInd::TFLiqInd(plat::db::Connection& conexao, QWidget* parent)
    : QDialog(parent), conexao_(conexao), liq_(std::make_unique<TLiquidacaoIndividual>(conexao)),
      doc_(std::make_unique<TDocumentoLiquidacao>()) {
    FLiqInd = this;
    Monta();
    RegParamJuros = CarregaParametrosJuros(conexao_);
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT USUARIOSDESCLIQ FROM CADUSUA WHERE USUARIO = :U");
        q.ParamByName("U").AsString(NomeUsuarioLogado);
        q.Open();
        ValorDesc->setEnabled(!q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S");
    }
    TLiquidacaoIndividual& l = *liq_;
    l.DtEntradaExit2 = [this] { return DtEntradaExit2(); };
    l.PLimpaCamposIntegracao = [this] { PLimpaCamposIntegracao(); };
    l.PImprimeReciboGrafico = [this] { PImprimeReciboGrafico(); };
    // The neighbour hooks may be unset, so each is tested before it is called and a screen without
    // printing or authentication still settles. The key is taken from liq_->Tela, the copy made
    // for the posting, and not from the fields.
    l.PImprime = [this] {
        if (VizinhosLiquidacao().ImprimeRecibo)
            VizinhosLiquidacao().ImprimeRecibo(liq_->Tela.CodCliente, liq_->Tela.TipoDocto, liq_->Tela.CodDocto,
                                               liq_->NumOrd);
    };
    l.PAutentica = [this] {
        if (VizinhosLiquidacao().Autentica)
            VizinhosLiquidacao().Autentica(liq_->Tela.CodCliente, liq_->Tela.TipoDocto, liq_->Tela.CodDocto,
                                           liq_->NumOrd);
    };
    // Prepares the screen for the next document after a posting. The date is put back after
    // PCamposLimpa, which empties it, and an empty data leaves it blank. CodOperChange is called
    // directly because QLineEdit emits textChanged only when the text differs, and the operation
    // normally is still the same one.
    l.PReiniciaTela = [this](const std::string& data) {
        PCamposLimpa(false);
        PLigaCamposAntesDaPesquisa(false);
        if (!data.empty()) Dt_Pagto->SetValue(data);
        PageControl1->setCurrentIndex(0);
        Define(CodOper, liq_->Pararec.OpLiqDocRec);
        CodOperChange();
        CodOper->setFocus();
    };
    PLigaCamposAntesDaPesquisa(true);
    PHabilitaIntegracao();
    plat::qt::FiltraControlesDaTela(this, this);
    VigiaEdicao(*this);
    // A dropped-down list takes its own keys: Esc there is seen on the list.
    for (QComboBox* c : {MostraOperacao, MostraTipoDoc, MostraForma}) c->view()->installEventFilter(this);
}

// The global pointer is cleared only while it still points here, so destroying an older dialog
// does not wipe the pointer a newer one has set.
TFLiqInd::~TFLiqInd() {
    if (FLiqInd == this) FLiqInd = nullptr;
}

// Creates the widgets at fixed positions, fills the combos from the database and makes the
// connections last. Filling comes before connecting, so loading the lists does not set off the
// handlers.
void TFLiqInd::Monta() {
    setObjectName("FLiqInd");
    setWindowTitle(ToQString("Liquidação Simples"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Wider than the designed 616 pixels, and some captions moved or widened: the captions take more
    // room in this font than in the one the positions were drawn for.
    setFixedSize(700, 468);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Another page only past the check of the field it would hide.
    plat::qt::GuardaPaginas(PageControl1, [this] { return SaiDaPagina(); });
    PageControl1->setGeometry(4, 4, 692, 390);
    TabDoc = new QWidget();
    TabDoc->setObjectName("TabDoc");
    TabAnota = new QWidget();
    TabAnota->setObjectName("TabAnota");
    PageControl1->addTab(TabDoc, ToQString("Documento"));
    PageControl1->addTab(TabAnota, ToQString("Anotações"));
    QWidget* p = TabDoc;
    fm::Rotulo("LbCodOper", "Tipo de Op.", p, 2, 8, 88);
    CodOper = Campo(p, "CodOper", 90, 6, 40, 3);
    MostraOperacao = Combo(p, "MostraOperacao", 134, 6, 200);
    ChkCaixa = Caixa(p, "ChkCaixa", "Integração c/ Caixa", 340, 6, 130);
    ChkBancos = Caixa(p, "ChkBancos", "Integração Bancária", 340, 26, 130);
    ChkPreData = Caixa(p, "ChkPreData", "Integração com Pré-Datados", 480, 6, 200);
    fm::Rotulo("LbCodCliente", "Cliente", p, 2, 34, 88);
    CodCliente = Campo(p, "CodCliente", 90, 32, 70, 8);
    MostraCliente = Campo(p, "MostraCliente", 164, 32, 170, 0);
    MostraCliente->setEnabled(false);
    fm::Rotulo("LbTipoDocto", "Tipo de Doc.", p, 2, 60, 88);
    TipoDocto = Campo(p, "TipoDocto", 90, 58, 30, 2);
    MostraTipoDoc = Combo(p, "MostraTipoDoc", 124, 58, 130);
    fm::Rotulo("LbCodDocto", "Documento", p, 256, 60, 72);
    CodDocto = Campo(p, "CodDocto", 330, 58, 110, 15);
    BtVencCli = fm::Botao("BtVencCli", "F12", p, 444, 58, 36);
    BtVencCli->setToolTip(ToQString("F12  p/ Pesquisar em uma lista"));
    plat::qt::BotaoAoLadoPelaTela(BtVencCli, "F12");
    btnQRCode = fm::Botao("btnQRCode", "QR", p, 484, 58, 36);
    btnQRCode->setToolTip(ToQString("Ler QR Code"));
    plat::qt::BotaoAoLado(btnQRCode, QKeySequence(Qt::ALT | Qt::Key_Q));
    btnQRCode->hide();
    fm::Rotulo("LbNossoNumero", "Nosso Número", p, 2, 86, 88);
    NossoNumero = Campo(p, "NossoNumero", 90, 84, 160, 20);
    fm::Rotulo("LbObservacao", "Observação", p, 256, 86, 72);
    Observacao = Campo(p, "Observacao", 330, 84, 260, 250);
    Observacao->setEnabled(false);
    Observacao->setFocusPolicy(Qt::NoFocus);
    fm::Rotulo("LbVencimento", "Vencimento", p, 2, 112, 88);
    Dt_Vencimento = Data(p, "Dt_Vencimento", 90, 110);
    Dt_Vencimento->setEnabled(false);
    fm::Rotulo("LbEmissao", "Emissão", p, 180, 112, 50);
    Dt_Emissao = Data(p, "Dt_Emissao", 232, 110);
    Dt_Emissao->setEnabled(false);
    fm::Rotulo("LbPagto", "Pagamento", p, 314, 112, 70);
    Dt_Pagto = Data(p, "Dt_Pagto", 384, 110);
    fm::Rotulo("LbMoeda", "Moeda", p, 470, 112, 40);
    CodMoeda = Campo(p, "CodMoeda", 512, 110, 30, 2);
    CodMoeda->setEnabled(false);
    fm::Rotulo("LbValorDocto", "Valor Aberto", p, 2, 138, 88);
    ValorDocto = Numero(p, "ValorDocto", 90, 136, 90);
    ValorDocto->setEnabled(false);
    fm::Rotulo("LbSituacao", "Situação", p, 188, 138, 56);
    DescSituacao = fm::Rotulo("DescSituacao", "", p, 244, 138, 110);
    lblUltimaOcorrencia = fm::Rotulo("lblUltimaOcorrencia", "", p, 360, 138, 230);
    lblUltimaOcorrencia->hide();
    fm::Rotulo("LbJuros", "Juros e Multa", p, 2, 164, 88);
    JurosMulta = Numero(p, "JurosMulta", 90, 162, 90);
    fm::Rotulo("LbDesconto", "Desconto", p, 190, 164, 60);
    ValorDesc = Numero(p, "ValorDesc", 250, 162, 90);
    fm::Rotulo("LbValorPago", "Valor Pago", p, 346, 164, 68);
    ValorPago = Numero(p, "ValorPago", 414, 162, 90);
    fm::Rotulo("LbCodForma", "Forma Pgto.", p, 2, 190, 88);
    CodForma = Campo(p, "CodForma", 90, 188, 30, 2);
    MostraForma = Combo(p, "MostraForma", 124, 188, 180);
    fm::Rotulo("LbCodBanco", "Banco", p, 2, 216, 88);
    CodBanco = Campo(p, "CodBanco", 90, 214, 40, 4);
    fm::Rotulo("LbCodAgen", "Agência", p, 140, 216, 50);
    CodAgen = Campo(p, "CodAgen", 192, 214, 50, 5);
    fm::Rotulo("LbConta", "Conta", p, 250, 216, 40);
    Conta = Campo(p, "Conta", 292, 214, 110, 15);
    fm::Rotulo("lbNumDocPgto", "Nº Docto", p, 410, 216, 60);
    NumDocPgto = Campo(p, "NumDocPgto", 470, 214, 100, 10);
    fm::Rotulo("LbContaCxa", "C. Caixa", p, 2, 242, 88);
    ContaCxa = Campo(p, "ContaCxa", 90, 240, 80, 10);
    fm::Rotulo("LbTxManutencao", "Taxa Manutenção", p, 182, 242, 110);
    TxManutencao = Numero(p, "TxManutencao", 292, 240, 90);
    fm::Rotulo("LbPreData", "Pré-datado", p, 2, 268, 88);
    CodBancoPD = Campo(p, "CodBancoPD", 90, 266, 40, 4);
    CodAgenPD = Campo(p, "CodAgenPD", 134, 266, 50, 5);
    ContaPD = Campo(p, "ContaPD", 188, 266, 100, 15);
    NumDocPD = Campo(p, "NumDocPD", 292, 266, 80, 10);
    DtEntrada = Data(p, "DtEntrada", 376, 266);
    SacadoPD = Campo(p, "SacadoPD", 90, 292, 280, 45);
    CpfPD = Campo(p, "CpfPD", 376, 292, 130, 18);
    LaVlrExtenso = fm::Rotulo("LaVlrExtenso", "", p, 8, 320, 580);
    LaVlrExtenso->hide();
    // The captions of each column start at one edge and end, whole ("Nosso Número" is the widest),
    // before the fields they name: everything right of the first captions stands 4 px further on.
    for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->x() >= 88) w->move(w->x() + 4, w->y());
    // The grid and its hint are created after the 4 px shift above, so they keep the coordinates
    // written here; MostraLista sets both geometries again whenever the list opens.
    SgVencCli = new QTableWidget(2, 10, p);
    SgVencCli->setObjectName("SgVencCli");
    SgVencCli->setGeometry(2, 123, 575, 131);
    SgVencCli->verticalHeader()->hide();
    SgVencCli->horizontalHeader()->hide();
    SgVencCli->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SgVencCli->hide();
    lbldescNota = fm::Rotulo("lbldescNota", "Pressione CTRL + Enter para ver os itens", p, 2, 258, 300);
    lbldescNota->hide();

    QWidget* a = TabAnota;
    Anotacoes = new QPlainTextEdit(a);
    Anotacoes->setObjectName("Anotacoes");
    Anotacoes->setGeometry(8, 40, 585, 280);
    BtGravaAnotacoes = fm::Botao("BtGravaAnotacoes", "Gravar", a, 8, 326, 80);

    BtOk = fm::Botao("BtOk", "&OK", this, 8, 400, 80);
    BtCancel = fm::Botao("BtCancel", "&Cancelar", this, 96, 400, 80);
    BtSair = fm::Botao("BtSair", "&Sair", this, 184, 400, 80);
    BtRateio = fm::Botao("BtRateio", "&Rateio", this, 272, 400, 80);
    BtRateio->setEnabled(false);
    BtReimprimir = fm::Botao("BtReimprimir", "&Reimprimir", this, 360, 400, 80);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setGeometry(0, 444, 616, 24);
    StatusBar1->showMessage(ToQString(kDicaNossoNumero));

    // The operations of kind "7", restricted to the user's own when the user has any.
    {
        // Codes are compared trimmed on both sides. With the user's own operations being, say, 012
        // and 015, an active operation 020 is skipped; with no row for the user the set is empty
        // and nothing is filtered out.
        plat::db::Query u(conexao_);
        u.SetSQL("SELECT CODOPER FROM CDOPERC_CADUSUA WHERE USUARIO = :U");
        std::vector<std::string> proprias;
        try {
            u.ParamByName("U").AsString(NomeUsuarioLogado);
            u.Open();
            for (; !u.Eof(); u.Next()) proprias.push_back(plat::Trim(u.Fields(0).AsString()));
        } catch (const std::exception&) {
            proprias.clear();  // a base without the table offers every operation
        }
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT CODOPER, DESCRICAO FROM CDOPERC WHERE (ATIVO = 'S' OR ATIVO IS NULL) AND TPOPERACAO = '7'"
                 " ORDER BY DESCRICAO");
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const std::string cod = plat::Trim(q.Fields(0).AsString());
            if (!proprias.empty() && std::find(proprias.begin(), proprias.end(), cod) == proprias.end()) continue;
            MostraOperacao->addItem(ToQString(q.Fields(1).AsString()), ToQString(cod));
        }
        // Qt selects the first item added to an empty combo, so the selection is removed;
        // otherwise the list would show an operation while CodOper holds none.
        MostraOperacao->setCurrentIndex(-1);
    }
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT TIPODOCTO, DESCTIPO FROM TIPODOC ORDER BY DESCTIPO");
        q.Open();
        for (; !q.Eof(); q.Next())
            MostraTipoDoc->addItem(ToQString(q.Fields(1).AsString()), ToQString(plat::Trim(q.Fields(0).AsString())));
        MostraTipoDoc->setCurrentIndex(-1);
    }
    CarregaFormas("");

    // The code edits are the source of truth and the combos follow them. The edits react to
    // textChanged, which setText fires too, while the combos react to activated, which only a
    // choice by the user fires; this is what keeps the two from triggering each other in a loop.
    connect(CodOper, &QLineEdit::textChanged, this, [this] { CodOperChange(); });
    // Code edits are upper case.
    for (QLineEdit* e : {CodOper, CodCliente, TipoDocto, CodDocto, NossoNumero, CodForma, CodBanco, CodAgen, Conta})
        connect(e, &QLineEdit::textEdited, this, [e](const QString& t) {
            if (t != t.toUpper()) {
                // setText moves the cursor to the end, so the position is saved and restored to
                // let the clerk type in the middle of a code. The handler hangs on textEdited,
                // which setText does not emit, so it does not call itself.
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            }
        });
    connect(MostraOperacao, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        Define(CodOper, FromQString(MostraOperacao->itemData(i).toString()));
        btnQRCode->setVisible(!Ap(CodOper).empty());
        // Closing the list on an operation checks it as leaving the code would.
        if (!Ap(CodOper).empty()) CodOperExit2();
    });
    connect(TipoDocto, &QLineEdit::textChanged, this, [this] { Segue(MostraTipoDoc, Ap(TipoDocto)); });
    connect(MostraTipoDoc, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Define(TipoDocto, FromQString(MostraTipoDoc->itemData(i).toString())); });
    connect(CodForma, &QLineEdit::textChanged, this, [this] { Segue(MostraForma, Ap(CodForma)); });
    connect(MostraForma, QOverload<int>::of(&QComboBox::activated), this,
            [this](int i) { Define(CodForma, FromQString(MostraForma->itemData(i).toString())); });
    connect(CodCliente, &QLineEdit::textChanged, this, [this] {
        if (Ap(CodCliente).empty()) {
            MostraCliente->clear();
            lblUltimaOcorrencia->clear();
            lblUltimaOcorrencia->hide();
        }
    });
    // toggled also fires for setChecked in code, so these connections run while CodOperChange sets
    // up the boxes. The payment forms depend on the bank and cash boxes alone, hence no reload for
    // ChkPreData.
    for (QCheckBox* c : {ChkCaixa, ChkBancos, ChkPreData})
        connect(c, &QCheckBox::toggled, this, [this, c] {
            PHabilitaIntegracao();
            if (c != ChkPreData) CarregaFormas(PFiltraForma(ChkBancos->isChecked(), ChkCaixa->isChecked()));
        });
    // Interest and discount feed the amount to pay, so a change in either, typed or calculated,
    // recomputes ValorPago at once through ValorPagoEnter, subject to the guards there.
    connect(JurosMulta, &QLineEdit::textChanged, this, [this] { ValorPagoEnter(); });
    connect(ValorDesc, &QLineEdit::textChanged, this, [this] { ValorPagoEnter(); });
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    connect(BtSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtVencCli, &QPushButton::clicked, this, [this] { BtVencCliClick(); });
    connect(btnQRCode, &QPushButton::clicked, this, [this] { btnQRCodeClick(); });
    connect(BtRateio, &QPushButton::clicked, this, [this] { BtRateioClick(); });
    connect(BtReimprimir, &QPushButton::clicked, this, [this] { BtReimprimirClick(); });
    connect(BtGravaAnotacoes, &QPushButton::clicked, this, [this] { BtGravaAnotacoesClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PTrocaTab(); });
    connect(SgVencCli, &QTableWidget::cellDoubleClicked, this, [this] { SgVencCliDblClick(); });
}

// Reloads the payment forms, keeping those whose ORIGDEST equals origDest; an empty origDest keeps
// them all. The code in CodForma is not touched: if its form was filtered out, Segue finds no row
// and the combo shows nothing, and CodFormaExit2 applies the same filter to the code.
void TFLiqInd::CarregaFormas(const std::string& origDest) {
    const std::string atual = Ap(CodForma);
    MostraForma->clear();
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("SELECT ") + forpgto::Codigo + ", " + forpgto::Descricao + ", ORIGDEST FROM FORPGTO ORDER BY " +
             forpgto::Codigo);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        if (!origDest.empty() && plat::Trim(q.Fields(2).AsString()) != origDest) continue;
        MostraForma->addItem(ToQString(q.Fields(1).AsString()), ToQString(plat::Trim(q.Fields(0).AsString())));
    }
    Segue(MostraForma, atual);
}

void TFLiqInd::ShowModal() {
    // Modal from its first show: a window already on view when exec() starts stays an ordinary
    // one, and the clerk could work behind it while its loop waits. Shown first so that a screen
    // its opening closes is not waited on.
    setWindowModality(Qt::ApplicationModal);
    show();
    if (isVisible()) exec();
}

// Activation hangs on the show event, which can come more than once in the life of the window, so
// FormActivate must stand being repeated over a screen already in use.
void TFLiqInd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    FormActivate();
}

// Sets the opening state: default operation, fixed payment date, reprint permission and, when
// called from the history, the document to settle. The default operation goes in only when the
// field is empty, so a repeated activation keeps the clerk's choice.
void TFLiqInd::FormActivate() {
    if (Ap(CodOper).empty()) Define(CodOper, liq_->Pararec.OpLiqDocRec);
    // With UsarDtMov at "S" the payment date is the work date and cannot be edited. The same pair
    // of steps recurs after a document is located, since other paths clear the field or enable it.
    if (liq_->Pararec.UsarDtMov == "S") {
        Dt_Pagto->SetValue(DataTrabalhoTexto);
        Dt_Pagto->setEnabled(false);
    }
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT FIRST 1 * FROM PARAREC");
        q.Open();
        // A missing row, a missing column, a null and a blank all end as "0", which disables
        // reprinting. The value "2" leaves the button enabled but makes BtReimprimirClick ask for
        // the supervisor's password first.
        plat::db::Field* f = q.Eof() ? nullptr : q.FindField("PERMITEREIMPRECIBO");
        permiteReimpressao_ = f && !f->IsNull() ? plat::Trim(f->AsString()) : std::string("0");
        if (permiteReimpressao_.empty()) permiteReimpressao_ = "0";
    }
    BtReimprimir->setEnabled(permiteReimpressao_ != "0");
    // carregando_ stops a second activation during the load, for instance after a message box,
    // from loading the document again, and it also holds ValorPagoEnter back until the load is
    // over. For each part of the key the external value wins over the history's.
    if (LiquidacaoPeloHistorico && !carregando_) {
        carregando_ = true;
        const std::string c = clienteExterno.empty() ? CodClienteHistorico : clienteExterno;
        const std::string t = tipoDoctoExterno.empty() ? TipoDoctoHistorico : tipoDoctoExterno;
        const std::string d = codDoctoExterno.empty() ? CodDoctoHistorico : codDoctoExterno;
        PCarregaDocumento(c, t, d);
        CodOperChange();
        carregando_ = false;
    }
}

// Types the key as a clerk would and runs the field checks. The customer is checked before the
// document because that check may rewrite the code, and CodDoctoExit2 searches with what the
// fields then hold.
void TFLiqInd::PCarregaDocumento(const std::string& cliente, const std::string& tipo, const std::string& codigo) {
    Define(CodCliente, cliente);
    CodClienteExit2();
    Define(TipoDocto, tipo);
    Define(CodDocto, codigo);
    CodDoctoExit2();
}

// Common ending of the field checks: shows the refusal, empties the field if the verdict asks for
// it and puts the focus back. Both pointers may be null, and a disabled field gets no focus, so a
// caller that wants the focus on it must enable it first, as ValorPagoExit2 does.
bool TFLiqInd::Recusa(const TVeredito& v, QWidget* campo, QLineEdit* esvaziar) {
    if (v.Aceito) return true;
    plat::ShowMessage(plat::MsgKind::Warning, v.Mensagem);
    if (v.Esvazia && esvaziar) esvaziar->clear();
    if (campo && campo->isEnabled()) campo->setFocus();
    return false;
}

// ---- Key fields ------------------------------------------------------------------------------

bool TFLiqInd::CodOperExit2() {
    // A disabled operation counts as accepted, since the field is locked once a document is
    // located. A refusal restores the default operation instead of leaving the field empty, and
    // resets ch_ so the Enter being handled is not taken again by CodClienteExit2 as a request for
    // the search.
    if (!CodOper->isEnabled()) return true;
    std::string cod = T(CodOper);
    const TVeredito v = ::CodOperExit2(conexao_, cod);
    if (!v.Aceito) {
        plat::ShowMessage(plat::MsgKind::Warning, v.Mensagem);
        Define(CodOper, liq_->Pararec.OpLiqDocRec);
        CodOper->setFocus();
        ch_ = 0;
        return false;
    }
    // A code the check has rewritten, for example padded, goes back into the field, and that
    // change runs CodOperChange, which sets the integration boxes again.
    if (cod != T(CodOper)) Define(CodOper, cod);
    // The focus moves on only when the clerk is really leaving this field. The check also runs
    // from the document field, from OK and inside FValidaDados, and there a jump would take the
    // focus away from the step in progress. The target is the first integration box on view and
    // enabled, then the customer, then NossoNumero.
    if (!BtOk->hasFocus() && !CodDocto->hasFocus() && !validandoTudo_) {
        PageControl1->setCurrentIndex(0);
        QWidget* proximo = nullptr;
        for (QCheckBox* c : {ChkCaixa, ChkBancos, ChkPreData})
            if (!proximo && c->isVisible() && c->isEnabled()) proximo = c;
        if (!proximo) proximo = CodCliente->isEnabled() ? static_cast<QWidget*>(CodCliente) : NossoNumero;
        proximo->setFocus();
    }
    return true;
}

// Rebuilds the integration boxes for the current code. They are first unticked, enabled and
// hidden, so an unknown or empty code leaves nothing over from the previous operation. The lookup
// pads the code to three digits: "7" is read as "007".
void TFLiqInd::CodOperChange() {
    for (QCheckBox* c : {ChkCaixa, ChkBancos, ChkPreData}) {
        c->setChecked(false);
        c->setEnabled(true);
        c->hide();
    }
    Segue(MostraOperacao, Ap(CodOper));
    const TOperacaoLiquidacao o = TOperacaoLiquidacao::Le(conexao_, StrZero(Ap(CodOper), 3));
    intBan_ = o.IntBan;
    intCxa_ = o.IntCxa;
    intPreData_ = o.IntPreData;
    if (!o.Achou || Ap(CodOper).empty()) {
        PHabilitaIntegracao();
        return;
    }
    auto aplica = [](QCheckBox* c, const std::string& valor) {
        // The box is shown before it is ticked because ticking fires toggled, and
        // PHabilitaIntegracao opens fields only for a box that is both visible and ticked.
        const TEstadoCaixa e = EstadoIntegracao(valor);
        c->setVisible(e.Visivel);
        c->setChecked(e.Marcado);
        c->setEnabled(e.Habilitado);
    };
    aplica(ChkBancos, o.IntBan);
    aplica(ChkCaixa, o.IntCxa);
    aplica(ChkPreData, o.IntPreData);
    // Needed after the three boxes are set: toggled does not fire when a tick stays the same, and
    // the calls it made earlier saw some boxes not yet configured.
    PHabilitaIntegracao();
}

bool TFLiqInd::CodClienteExit2() {
    if (!CodCliente->isEnabled()) return true;
    // An empty customer is accepted, because the document can also be searched by its number
    // alone. Enter on the empty field opens the customer search; ch_ is reset before the dialog
    // runs so the same keystroke cannot open it twice.
    if (Ap(CodCliente).empty()) {
        if (ch_ == Qt::Key_Return) {
            ch_ = 0;
            TFPesqCliente pesquisa(nullptr, &conexao_);
            pesquisa.exec();
            Define(CodCliente, CodClientePesq);
            Define(MostraCliente, NomeClientePesq);
            // The search returns its choice in globals. They are emptied after being copied, so a
            // later search closed without a choice does not bring this customer back.
            CodClientePesq.clear();
            NomeClientePesq.clear();
            if (Ap(CodCliente).empty()) CodCliente->setFocus();
        }
        return true;
    }
    std::string cod = T(CodCliente), nome, cgc, ativo;
    const TVeredito v = ::CodClienteExit2(conexao_, cod, nome, cgc, ativo);
    if (!Recusa(v, CodCliente, CodCliente)) return false;
    Define(CodCliente, cod);
    Define(MostraCliente, nome);
    // The customer is proposed as drawer of the pre-dated cheque only when that box is offered;
    // the fields stay editable under the rules of PHabilitaIntegracao.
    if (ChkPreData->isVisible()) {
        Define(SacadoPD, nome);
        Define(CpfPD, cgc);
    }
    if (UsaControleCobranca) {
        lblUltimaOcorrencia->setText(ToQString(FUltimaOcorrencia(conexao_, cod)));
        lblUltimaOcorrencia->setVisible(!lblUltimaOcorrencia->text().isEmpty());
    }
    if (!BtOk->hasFocus() && !validandoTudo_) TipoDocto->setFocus();
    return true;
}

bool TFLiqInd::TipoDoctoExit2() {
    if (TipoDocto->isEnabled()) {
        // An empty type while the notes page is in front means the clerk left the document page
        // too early, so the screen returns to the first page before the message; the field could
        // not take the focus on a hidden page.
        if (Ap(TipoDocto).empty() && PageControl1->currentIndex() == 1) {
            PageControl1->setCurrentIndex(0);
            TipoDocto->setFocus();
            plat::ShowMessage(plat::MsgKind::Warning, "Informe primeiro os dados do documento.");
            return false;
        }
        if (!Recusa(::TipoDoctoExit2(conexao_, Ap(TipoDocto)), TipoDocto, TipoDocto)) return false;
        if (!BtOk->hasFocus() && !validandoTudo_) CodDocto->setFocus();
    }
    btnQRCode->show();
    return true;
}

// Locates the document by customer, type and number and loads it. An empty number, or a key that
// matches more than one document, opens the list and returns false, as the choice then goes on
// through CarregaLinhaGrade. When the field is already locked the lookup is skipped and only the
// steps after it run.
bool TFLiqInd::CodDoctoExit2() {
    Define(CodDocto, Ap(CodDocto));
    if (CodDocto->isEnabled()) {
        if (Ap(CodDocto).empty()) {
            BtVencCliClick();
            return false;
        }
        const TDocumentoLiquidacao d =
            TDocumentoLiquidacao::Le(conexao_, "", Ap(CodCliente), Ap(TipoDocto), Ap(CodDocto));
        if (!d.Achou) return Recusa(TVeredito::Recusa("Documento não cadastrado."), CodDocto, CodDocto);
        if (FVerificaCountDocuRec(conexao_, "S", Ap(CodCliente), Ap(TipoDocto), Ap(CodDocto), Ap(NossoNumero)) > 1) {
            BtVencCliClick();
            return false;
        }
        // ORDEM stays 0 when the row is not found or the column is null; SituacaoDocumento
        // receives that 0 together with the situation to decide whether the document can be
        // settled.
        int ordem = 0;
        {
            plat::db::Query q(conexao_);
            q.SetSQL("SELECT ORDEM FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
                     " AND CODDOCTO = :D");
            q.ParamByName("E").AsString(d.CodEmpresa);
            q.ParamByName("C").AsString(d.CodCliente);
            q.ParamByName("T").AsString(d.TipoDocto);
            q.ParamByName("D").AsString(d.CodDocto);
            q.Open();
            if (!q.Eof() && !q.Fields(0).IsNull()) ordem = q.Fields(0).AsInteger();
        }
        const TVeredito v = SituacaoDocumento(plat::Trim(d.Situacao), ordem);
        // A refusal that empties the field goes through Recusa as a warning; one that does not is
        // shown as an error and keeps the number on screen for the clerk to see.
        if (!v.Aceito) {
            if (v.Esvazia) {
                Recusa(v, CodDocto, CodDocto);
            } else {
                plat::ShowMessage(plat::MsgKind::Error, v.Mensagem);
                CodDocto->setFocus();
            }
            return false;
        }
        *doc_ = d;
        // The order matters here: PMostraDados fills the due date that FValidaDocAnterior reads
        // from the screen, and the key fields are locked only after that check passes. If earlier
        // documents forbid the settlement and no supervisor releases it, the screen is cancelled
        // as a whole.
        if (CodOperExit2()) {
            PMostraDados();
            if (!FValidaDocAnterior(conexao_, liq_->Pararec.ValidarDocAnteriorLiquidacao, CodEmpresaLogada,
                                    Ap(CodCliente), Dt_Vencimento->Texto(), [this] { return FSenhaSupervisor(); })) {
                BtCancelClick();
                return false;
            }
            PLigaCamposDepoisDaPesquisa();
            PCalculaJuros();
            if (Dt_Pagto->isEnabled()) Dt_Pagto->setFocus();
        }
        // The customer's default bank account when the operation names one.
        const TOperacaoLiquidacao o = TOperacaoLiquidacao::Le(conexao_, Ap(CodOper));
        // PMostraDados may already have put the operation's own account in the fields. When the
        // operation names a complete account, the customer's account in CARTCON replaces it;
        // without a row there the earlier values stay.
        if (!o.CodBanco.empty() && !o.CodAgen.empty() && !o.Conta.empty()) {
            plat::db::Query q(conexao_);
            q.SetSQL("SELECT CODBANCO, CODAGEN, CONTA FROM CARTCON WHERE CODCLIENTE = :C");
            q.ParamByName("C").AsString(Ap(CodCliente));
            q.Open();
            if (!q.Eof()) {
                Define(CodBanco, q.Fields(0).AsString());
                Define(CodAgen, q.Fields(1).AsString());
                Define(Conta, q.Fields(2).AsString());
            }
        }
    }
    CarregaFormas(PFiltraForma(ChkBancos->isChecked(), ChkCaixa->isChecked()));
    // With the date fixed by the parameter the clerk does not pass through the payment date, so
    // the amounts that Dt_PagtoExit2 would open are opened here.
    if (liq_->Pararec.UsarDtMov == "S") {
        Dt_Pagto->setEnabled(false);
        Dt_Pagto->SetValue(DataTrabalhoTexto);
        PHabilitaValores();
    }
    return true;
}

// Writes doc_ to the screen. Key fields are filled only where empty, so what the clerk typed is
// kept, and the customer is looked up only when the document was found without one. A deactivated
// customer ends the filling early, with the remaining fields left as they were.
void TFLiqInd::PMostraDados() {
    const TDocumentoLiquidacao& d = *doc_;
    if (Ap(CodCliente).empty()) {
        std::string cod = StrZero(d.CodCliente, 8), nome, cgc, ativo;
        const TVeredito v = ::CodClienteExit2(conexao_, cod, nome, cgc, ativo);
        Define(CodCliente, cod);
        if (!v.Aceito) {
            plat::ShowMessage(plat::MsgKind::Warning, v.Mensagem);
        } else if (plat::Trim(ativo) == "N") {
            plat::ShowMessage(plat::MsgKind::Warning, "Cliente desativado.");
            CodCliente->setFocus();
            CodCliente->clear();
            return;
        } else {
            Define(MostraCliente, nome);
        }
    }
    if (Ap(TipoDocto).empty()) Define(TipoDocto, d.TipoDocto);
    if (Ap(CodDocto).empty()) Define(CodDocto, d.CodDocto);
    DescSituacao->setText(ToQString(TextoSituacao(d.Situacao)));
    // A date whose value is zero stands for no date and is shown blank rather than as the
    // calendar's starting day.
    Dt_Emissao->SetValue(d.Dt_Emissao.value ? plat::FormatDateTime("dd/mm/yyyy", d.Dt_Emissao) : "");
    Dt_Vencimento->SetValue(d.Dt_Vencimento.value ? plat::FormatDateTime("dd/mm/yyyy", d.Dt_Vencimento) : "");
    if (liq_->Pararec.UsarDtMov == "S" && liq_->Pararec.LiqManterUltData == "S" && DataEmBranco(Dt_Pagto->Texto()))
        Dt_Pagto->SetValue(DataTrabalhoTexto);
    // The field receives the amount still open and not the face value. After a part payment the
    // two differ, and the later limits and the payment proposal work from the open amount.
    ValorDocto->SetValue(ValorEmAberto(conexao_, d));
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT CODMOEDA, NOSSONUMERO, OBSERVACAO FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C"
                 " AND TIPODOCTO = :T AND CODDOCTO = :D");
        q.ParamByName("E").AsString(d.CodEmpresa);
        q.ParamByName("C").AsString(d.CodCliente);
        q.ParamByName("T").AsString(d.TipoDocto);
        q.ParamByName("D").AsString(d.CodDocto);
        q.Open();
        if (!q.Eof()) {
            Define(CodMoeda, q.Fields(0).AsString());
            Define(NossoNumero, q.Fields(1).AsString());
            if (Ap(Observacao).empty()) Define(Observacao, q.Fields(2).AsString());
        }
    }
    // The cash account comes from the document unless the operation's cash code is "1". With "3"
    // it stays only when the box is ticked, because there the integration depends on the clerk's
    // choice. The bank account below follows the same pattern with intBan_.
    if (intCxa_ != "1") {
        Define(ContaCxa, d.ContaCxa);
        if (intCxa_ == "3" && !ChkCaixa->isChecked()) ContaCxa->clear();
    }
    const TOperacaoLiquidacao o = TOperacaoLiquidacao::Le(conexao_, Ap(CodOper));
    if (intBan_ != "1" && !o.CodBanco.empty() && !o.CodAgen.empty() && !o.Conta.empty()) {
        Define(CodBanco, o.CodBanco);
        Define(CodAgen, o.CodAgen);
        Define(Conta, o.Conta);
        if (intBan_ == "3" && !ChkBancos->isChecked()) {
            CodBanco->clear();
            CodAgen->clear();
            Conta->clear();
        }
    }
    if (UsaControleCobranca) {
        lblUltimaOcorrencia->setText(ToQString(FUltimaOcorrencia(conexao_, Ap(CodCliente))));
        lblUltimaOcorrencia->setVisible(!lblUltimaOcorrencia->text().isEmpty());
    }
}

// Finds the document by its bank number in the current company. One match is loaded, several open
// the list, and none leads to the wider search of FPesquisaNossoNumero, whose results also go to
// the list. The list cases return false since nothing has been chosen yet.
bool TFLiqInd::NossoNumeroExit2() {
    if (!NossoNumero->isEnabled()) return true;
    if (Ap(NossoNumero).empty()) {
        NossoNumero->setFocus();
        return false;
    }
    const int n = FVerificaCountDocuRec(conexao_, "S", "", "", "", T(NossoNumero));
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT CODCLIENTE, TIPODOCTO, CODDOCTO, SITUACAO FROM DOCUREC WHERE CODEMPRESA = :E AND NOSSONUMERO = :N");
    q.ParamByName("E").AsString(CodEmpresaLogada);
    q.ParamByName("N").AsString(T(NossoNumero));
    q.Open();
    std::vector<std::array<std::string, 4>> achados;
    for (; !q.Eof(); q.Next())
        achados.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                           plat::Trim(q.Fields(3).AsString())});
    (void)n;
    // Fills the grid with the same first seven columns as BtVencCliClick, so CarregaLinhaGrade can
    // read a row of either list. Three documents make five rows: the titles, the three, and an
    // empty last one, which is ignored if chosen because its customer cell is blank.
    auto mostraLista = [this](const std::vector<TLinhaVencimento>& linhas) {
        ApagaGrid();
        const char* titulos[] = {"TD", "Documento", "Valor", "Valor c/ J/M", "Vencimento", "Cliente", "Nosso Número"};
        SgVencCli->setRowCount(static_cast<int>(linhas.size()) + 2);
        for (int c = 0; c < 7; ++c) SgVencCli->setItem(0, c, new QTableWidgetItem(ToQString(titulos[c])));
        for (size_t i = 0; i < linhas.size(); ++i) {
            const auto& l = linhas[i];
            const std::string cel[] = {l.TipoDocto, l.CodDocto, plat::FormatFloat("###,###,###,##0.00", l.Valor),
                                       plat::FormatFloat("###,###,###,##0.00", l.ValorComJuros), l.Vencimento,
                                       l.CodCliente, l.NossoNumero};
            for (int c = 0; c < 7; ++c)
                SgVencCli->setItem(static_cast<int>(i) + 1, c, new QTableWidgetItem(ToQString(cel[c])));
        }
        MostraLista(QRect(5, 100, 495, 187));
        BtOk->setEnabled(false);
        BtCancel->setEnabled(false);
        SgVencCli->setFocus();
        SgVencCli->setCurrentCell(1, 0);
    };
    if (achados.empty()) {
        Define(NossoNumero, Ap(NossoNumero));
        const auto linhas = FPesquisaNossoNumero(conexao_, Ap(NossoNumero));
        if (!linhas.empty()) {
            plat::ShowMessage(plat::MsgKind::Information,
                              "O(s) documento(s) encontrado(s) será(ão) exibido(s) a seguir.\rSelecionar o documento "
                              "que corresponde à pesquisa efetuada.");
            mostraLista(linhas);
        } else {
            Recusa(TVeredito::Recusa("Não há documento cadastrado com este número."), NossoNumero, NossoNumero);
        }
        return false;
    }
    if (achados.size() > 1) {
        plat::ShowMessage(plat::MsgKind::Information,
                          "Há mais de um documento com este \"Nosso número\". Favor escolher qual será liquidado.");
        mostraLista(PProcessaDados(conexao_, "", "", "", T(NossoNumero), false, "", liq_->Pararec.UsarDtMov));
        return false;
    }
    // Situation "2" is the settled one (see TextoSituacao), so a single match in that state is
    // refused before it reaches the screen.
    if (achados[0][3] == "2") return Recusa(TVeredito::Recusa("Documento já liquidado."), NossoNumero, NossoNumero);
    if (CodOperExit2()) {
        Define(CodCliente, achados[0][0]);
        Define(TipoDocto, achados[0][1]);
        Define(CodDocto, achados[0][2]);
        *doc_ = TDocumentoLiquidacao::Le(conexao_, "", achados[0][0], achados[0][1], achados[0][2]);
        PLigaCamposDepoisDaPesquisa();
        PMostraDados();
        if (Dt_Pagto->isEnabled()) Dt_Pagto->setFocus();
    }
    // Runs after PMostraDados, because the due date compared with the customer's earlier documents
    // is read from the field it fills.
    if (!FValidaDocAnterior(conexao_, liq_->Pararec.ValidarDocAnteriorLiquidacao, CodEmpresaLogada, Ap(CodCliente),
                            Dt_Vencimento->Texto(), [this] { return FSenhaSupervisor(); })) {
        BtCancelClick();
        return false;
    }
    return true;
}

// ---- Values ----------------------------------------------------------------------------------

bool TFLiqInd::Dt_PagtoExit2() {
    // A disabled date needs no validation of its own, but the cash period must still be open for
    // it. Text that does not read as a date falls back to the work date for that test.
    if (!Dt_Pagto->isEnabled()) {
        TDateTime d;
        if (!plat::TryStrToDate(plat::Trim(Dt_Pagto->Texto()), d)) d = DataTrabalho();
        return FVerificaPeriodoCaixa(conexao_, intCxa_, ChkCaixa->isChecked(), d);
    }
    // A blank date becomes the work date, except when the clerk has gone to the notes page; there
    // it sends them back to the first page to give the document's data.
    if (DataEmBranco(Dt_Pagto->Texto())) {
        if (PageControl1->currentIndex() == 1) {
            PageControl1->setCurrentIndex(0);
            Dt_Pagto->setFocus();
            plat::ShowMessage(plat::MsgKind::Warning, "Informe primeiro os dados do documento.");
            return false;
        }
        Dt_Pagto->SetValue(DataTrabalhoTexto);
    }
    TDateTime data;
    // CompletaData first completes what was typed, then the date is checked against the work date
    // and the document's issue date. The accepted date comes back in data and is written in full
    // below, so the field ends up with one format.
    const TVeredito v = ValidaDataPagamento(CompletaData(Dt_Pagto->Texto()), DataTrabalho(), doc_->Dt_Emissao,
                                            liq_->Pararec.PermiteLiqDataInfEmissao, data);
    if (!v.Aceito) {
        plat::ShowMessage(plat::MsgKind::Warning, v.Mensagem);
        Dt_Pagto->Clear();
        Dt_Pagto->setFocus();
        return false;
    }
    if (!FVerificaPeriodoCaixa(conexao_, intCxa_, ChkCaixa->isChecked(), data)) {
        Dt_Pagto->Clear();
        Dt_Pagto->setFocus();
        return false;
    }
    Dt_Pagto->SetValue(plat::FormatDateTime("dd/mm/yyyy", data));
    // BtOk is disabled while OK validates the screen. Stopping here keeps that pass from
    // recalculating interest and overwriting an amount the clerk has changed by hand.
    if (!BtOk->isEnabled()) return true;
    PHabilitaValores();
    PCalculaJuros();
    return true;
}

// Opens the amounts once the payment date is known. Interest opens only for users allowed to
// change it, discount only for those flagged in CADUSUA, and the payment for everyone. The focus
// goes to the first of the three that is open.
void TFLiqInd::PHabilitaValores() {
    if (UsuarioPodeAlterarJuros(liq_->Pararec.ZerarJuros, NomeUsuarioLogado)) JurosMulta->setEnabled(true);
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT USUARIOSDESCLIQ FROM CADUSUA WHERE USUARIO = :U");
        q.ParamByName("U").AsString(NomeUsuarioLogado);
        q.Open();
        ValorDesc->setEnabled(!q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S");
    }
    ValorPago->setEnabled(true);
    TDateTime pagamento;
    // An open invoice paid on or before its due date gets its financial discount proposed. floor
    // drops the time of day, so a payment on the due date itself still qualifies while the day
    // after does not. A discount already entered is kept.
    if (plat::Trim(doc_->TipoDocto) == "NF" && plat::Trim(doc_->Situacao) == "1" &&
        plat::TryStrToDate(plat::Trim(Dt_Pagto->Texto()), pagamento) &&
        std::floor(pagamento.value) <= std::floor(doc_->Dt_Vencimento.value) && ValorDesc->GetValue() == 0)
        ValorDesc->SetValue(doc_->DescFinanc);
    if (JurosMulta->isEnabled()) JurosMulta->setFocus();
    else if (ValorDesc->isEnabled()) ValorDesc->setFocus();
    else ValorPago->setFocus();
}

// Replaces the interest field with interest for the payment date plus collection costs: 4.00 of
// interest and 1.50 of costs show 5.50. A typed value is overwritten, so it must run only when the
// date or the document changes. The new text recomputes ValorPago through its textChanged
// connection.
void TFLiqInd::PCalculaJuros() {
    if (!doc_->Achou) return;
    TFeriados feriados(conexao_);
    const double juros = FCalculaJurosDocumento(conexao_, *doc_, Dt_Pagto->Texto(), liq_->Pararec.UsarDtMov, &feriados);
    JurosMulta->SetValue(juros + FDespesasCobranca(conexao_, *doc_, liq_->Pararec.SomaTarifa));
}

bool TFLiqInd::FValidaJurosMulta() {
    const TVeredito v = ::FValidaJurosMulta(JurosMulta->GetValue());
    if (v.Aceito) return true;
    plat::ShowMessage(plat::MsgKind::Warning, v.Mensagem);
    JurosMulta->clear();
    if (JurosMulta->isEnabled()) JurosMulta->setFocus();
    return false;
}

bool TFLiqInd::ValorDescExit2() {
    if (!ValorDesc->isEnabled()) return true;
    const double aberto = doc_->Achou ? ValorEmAberto(conexao_, *doc_) : ValorDocto->GetValue();
    const TVeredito v = ::ValorDescExit2(conexao_, ValorDesc->GetValue(), ValorDocto->GetValue(),
                                         aberto + JurosMulta->GetValue(), NomeUsuarioLogado, liq_->Pararec.PercMaxDescLiq);
    if (!v.Aceito && PageControl1->currentIndex() == 1) PageControl1->setCurrentIndex(0);
    return Recusa(v, ValorDesc, ValorDesc);
}

bool TFLiqInd::ValorPagoExit2() {
    const TVeredito v = ::ValorPagoExit2(ValorPago->GetValue(), JurosMulta->GetValue());
    if (!v.Aceito && PageControl1->currentIndex() == 1) PageControl1->setCurrentIndex(0);
    // Recusa gives the focus only to an enabled field, so the payment is enabled before it is
    // called; otherwise the clerk would see the message without being able to correct the amount.
    if (!v.Aceito) ValorPago->setEnabled(true);
    return Recusa(v, ValorPago, ValorPago);
}

// Proposes the full payment: 100.00 open, less 10.00 of discount, plus 5.00 of interest, gives
// 95.00. It also runs when the field gets the focus, replacing what was there, so a part payment
// is typed after the other amounts. It stays idle without a document, during a load, and while
// BtOk is disabled or focused, which protects the typed amount during OK.
void TFLiqInd::ValorPagoEnter() {
    if (!doc_->Achou || !BtOk->isEnabled() || BtOk->hasFocus() || carregando_) return;
    ValorPago->SetValue(ValorEmAberto(conexao_, *doc_) - ValorDesc->GetValue() + JurosMulta->GetValue());
}

// ---- Integration fields ----------------------------------------------------------------------

bool TFLiqInd::FUsaIntegracaoBancaria() const { return intBan_ == "2" || ChkBancos->isChecked(); }

// Closes all the integration fields and then opens those whose box is both visible and ticked.
// Starting from everything closed means a box that has just been unticked needs no handling of its
// own. The cash account can also be opened by FSolicitaContaCaixa, without its box.
void TFLiqInd::PHabilitaIntegracao() {
    for (QWidget* w : std::initializer_list<QWidget*>{CodBanco, CodAgen, Conta, ContaCxa, CodBancoPD, CodAgenPD,
                                                       ContaPD, NumDocPD, DtEntrada, SacadoPD, CpfPD, NumDocPgto})
        w->setEnabled(false);
    if (ChkCaixa->isVisible() && ChkCaixa->isChecked()) ContaCxa->setEnabled(true);
    if (ChkBancos->isVisible() && ChkBancos->isChecked())
        for (QWidget* w : std::initializer_list<QWidget*>{CodBanco, CodAgen, Conta, NumDocPgto}) w->setEnabled(true);
    if (ChkPreData->isVisible() && ChkPreData->isChecked())
        for (QWidget* w : std::initializer_list<QWidget*>{CodBancoPD, CodAgenPD, ContaPD, NumDocPD, DtEntrada, SacadoPD,
                                                           CpfPD})
            w->setEnabled(true);
    if (FSolicitaContaCaixa(conexao_)) ContaCxa->setEnabled(true);
    PLimpaCamposIntegracao();
}

// Empties the fields of each unticked box so that leftovers of another choice are not posted. It
// looks at the tick alone, so a cash account opened by FSolicitaContaCaixa also starts empty when
// the cash box is off.
void TFLiqInd::PLimpaCamposIntegracao() {
    if (!ChkCaixa->isChecked()) ContaCxa->clear();
    if (!ChkBancos->isChecked())
        for (QLineEdit* e : {CodBanco, CodAgen, Conta, NumDocPgto}) e->clear();
    if (!ChkPreData->isChecked()) {
        for (QLineEdit* e : {CodBancoPD, CodAgenPD, ContaPD, NumDocPD, SacadoPD, CpfPD}) e->clear();
        DtEntrada->Clear();
    }
}

bool TFLiqInd::CodFormaExit2() {
    if (!CodForma->isEnabled()) return true;
    std::string forma = T(CodForma);
    // The form is checked with the same bank and cash filter that CarregaFormas applies to the
    // list, so a code typed by hand is held to what the list offers.
    const TVeredito v = ::CodFormaExit2(conexao_, forma, PFiltraForma(ChkBancos->isChecked(), ChkCaixa->isChecked()),
                                        FUsaIntegracaoBancaria());
    if (!Recusa(v, CodForma, CodForma)) return false;
    Define(CodForma, forma);
    if (!BtOk->hasFocus() && !validandoTudo_) {
        QWidget* proximo = nullptr;
        // The order of this list is the path of the form: bank, payment document, cash account,
        // pre-dated cheque and, when none of them is open, OK.
        for (QWidget* w : std::initializer_list<QWidget*>{CodBanco, NumDocPgto, ContaCxa, CodBancoPD, BtOk})
            if (!proximo && w->isEnabled()) proximo = w;
        if (proximo) proximo->setFocus();
    }
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT FIRST 1 USARATEIOCXACENTROCUSTO FROM PARANF");
    q.Open();
    if (!q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S") BtRateio->setEnabled(true);
    return true;
}

bool TFLiqInd::CodBancoExit2() {
    if (!CodBanco->isEnabled()) return true;
    std::string b = T(CodBanco);
    if (!Recusa(::CodBancoExit2(conexao_, b, FUsaIntegracaoBancaria()), CodBanco, CodBanco)) return false;
    Define(CodBanco, b);
    return true;
}

bool TFLiqInd::CodAgenExit2() {
    if (!CodAgen->isEnabled()) return true;
    std::string a = T(CodAgen);
    // The branch is checked under the bank currently typed, and ContaExit2 checks the account
    // under both. Bank, branch and account therefore have to be validated in this order, as
    // FValidaDados does.
    if (!Recusa(::CodAgenExit2(conexao_, Ap(CodBanco), a, FUsaIntegracaoBancaria()), CodAgen, CodAgen)) return false;
    Define(CodAgen, a);
    if (!BtOk->hasFocus() && !validandoTudo_ && !a.empty()) Conta->setFocus();
    return true;
}

bool TFLiqInd::ContaExit2() {
    if (!Conta->isEnabled()) return true;
    if (!Recusa(::ContaExit2(conexao_, Ap(CodBanco), Ap(CodAgen), T(Conta), FUsaIntegracaoBancaria(), contasCodEmpresa_),
                Conta, Conta))
        return false;
    if (!BtOk->hasFocus() && !validandoTudo_ && !Ap(Conta).empty()) NumDocPgto->setFocus();
    return true;
}

bool TFLiqInd::NumDocPgtoExit2() {
    // The payment document is required only under the bank integration; an enabled field with the
    // box hidden or unticked passes without a check.
    if (!NumDocPgto->isEnabled() || !(ChkBancos->isVisible() && ChkBancos->isChecked())) return true;
    std::string n = T(NumDocPgto);
    const TVeredito v = ::NumDocPgtoExit2(conexao_, n, Ap(CodForma), Ap(CodBanco), Ap(CodAgen), Ap(Conta));
    // The check may rewrite the number, so it is shown before the verdict is handled; Recusa can
    // then still empty it.
    Define(NumDocPgto, n);
    return Recusa(v, NumDocPgto, NumDocPgto);
}

bool TFLiqInd::ContaCxaExit2() {
    if (!ContaCxa->isEnabled()) return true;
    // The account is mandatory when the parameter asks for it or when the cash box is visible and
    // ticked, the same two conditions under which PHabilitaIntegracao opens the field.
    const bool obrigatoria = FSolicitaContaCaixa(conexao_) || (ChkCaixa->isVisible() && ChkCaixa->isChecked());
    return Recusa(::ContaCxaExit2(conexao_, T(ContaCxa), obrigatoria), ContaCxa, ContaCxa);
}

// Not part of the list in FValidaDados: Enter and Tab reach it through VerificaCampo, and liq_
// receives it as a callback. A field out of sight or disabled is accepted, since there is no
// pre-dated cheque to date.
bool TFLiqInd::DtEntradaExit2() {
    if (!DtEntrada->isVisible() || !DtEntrada->isEnabled()) return true;
    const TVeredito v = ::DtEntradaExit2(DtEntrada->Texto(), doc_->Dt_Emissao, liq_->Pararec.PermiteLiqDataInfEmissao);
    if (v.Aceito) return true;
    plat::ShowMessage(plat::MsgKind::Warning, v.Mensagem);
    if (v.Esvazia) DtEntrada->Clear();
    DtEntrada->setFocus();
    return false;
}

// ---- OK, Cancel, modes -----------------------------------------------------------------------

bool TFLiqInd::FValidaDados() {
    // The ceiling on the payment comes first because it needs nothing but the four amounts on
    // screen; a refusal enables the payment field and returns to the first page so it can be
    // corrected.
    const TVeredito limite =
        ValidaValorMaximo(ValorPago->GetValue(), ValorDocto->GetValue(), JurosMulta->GetValue(), ValorDesc->GetValue());
    if (!limite.Aceito) {
        plat::ShowMessage(plat::MsgKind::Warning, limite.Mensagem);
        PageControl1->setCurrentIndex(0);
        ValorPago->setEnabled(true);
        ValorPago->setFocus();
        return false;
    }
    // While this is set, checks that succeed leave the focus alone. Without it CodOperExit2,
    // CodClienteExit2 and others would each jump to their next field during the run.
    validandoTudo_ = true;
    // The order follows the dependencies: the keys identify the document, the date is checked
    // against it, and the bank comes before branch and account. The loop stops at the first
    // refusal, so the clerk sees one message and the focus stays on that field. Locked key fields
    // pass at once.
    const std::vector<std::function<bool()>> validadores = {
        [this] { return CodOperExit2(); },   [this] { return CodClienteExit2(); }, [this] { return TipoDoctoExit2(); },
        [this] { return CodDoctoExit2(); },  [this] { return NossoNumeroExit2(); },
        [this] { return Dt_PagtoExit2(); },  [this] { return FValidaJurosMulta(); },
        [this] { return ValorPagoExit2(); }, [this] { return ValorDescExit2(); }, [this] { return CodFormaExit2(); },
        [this] { return CodBancoExit2(); },  [this] { return CodAgenExit2(); },  [this] { return ContaExit2(); },
        [this] { return NumDocPgtoExit2(); }, [this] { return ContaCxaExit2(); }};
    for (const auto& v : validadores)
        if (!v()) return false;
    if (UsaControleCobranca) {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT CODCART FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        q.ParamByName("E").AsString(CodEmpresaLogada);
        q.ParamByName("C").AsString(Ap(CodCliente));
        q.ParamByName("T").AsString(Ap(TipoDocto));
        q.ParamByName("D").AsString(Ap(CodDocto));
        q.Open();
        // A title in a blocked portfolio can still be settled with the supervisor's password,
        // asked after the field checks so that it is not requested for a screen that would be
        // refused anyway.
        if (!q.Eof() && !FCarteiraLiberada(conexao_, q.Fields(0).AsString())) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "A carteira atual deste título está bloqueada para liquidações. Informe senha para continuar.");
            const bool ok = FSenhaSupervisor();
            if (ok) validandoTudo_ = false;
            return ok;
        }
    }
    if (!TLiquidacoesController::get().validaCaixaAberto(CodEmpresaLogada, NomeUsuarioLogado, Dt_Pagto->Texto()))
        return false;
    validandoTudo_ = false;
    return true;
}

// Takes the snapshot the posting works on, so liq_ does not touch the widgets for its data. The
// structure is reset first; a member not filled below therefore carries nothing over from the
// previous settlement.
void TFLiqInd::PreencheTela() {
    TTelaLiquidacao& t = liq_->Tela;
    t = {};
    t.CodOper = Ap(CodOper);
    t.CodCliente = Ap(CodCliente);
    t.TipoDocto = Ap(TipoDocto);
    t.CodDocto = Ap(CodDocto);
    t.ValorDocto = ValorDocto->GetValue();
    t.JurosMulta = JurosMulta->GetValue();
    t.ValorDesc = ValorDesc->GetValue();
    t.ValorPago = ValorPago->GetValue();
    t.TxManutencao = TxManutencao->GetValue();
    t.Dt_Pagto = Dt_Pagto->Texto();
    t.Dt_Vencimento = Dt_Vencimento->Texto();
    t.CodMoeda = Ap(CodMoeda);
    // isHidden tells the box's own state. isVisible would also be false while the notes page is in
    // front, and the posting would then take an offered integration for one that is not.
    t.ChkCaixaVisivel = !ChkCaixa->isHidden();
    t.ChkCaixa = ChkCaixa->isChecked();
    t.ContaCxa = Ap(ContaCxa);
    t.ChkBancosVisivel = !ChkBancos->isHidden();
    t.ChkBancos = ChkBancos->isChecked();
    t.CodBanco = Ap(CodBanco);
    t.CodAgen = Ap(CodAgen);
    t.Conta = Ap(Conta);
    t.NumDocPgto = T(NumDocPgto);
    t.CodForma = Ap(CodForma);
    t.ChkPreDataVisivel = !ChkPreData->isHidden();
    t.ChkPreData = ChkPreData->isChecked();
    t.CodBancoPD = T(CodBancoPD);
    t.CodAgenPD = T(CodAgenPD);
    t.ContaPD = T(ContaPD);
    t.NumDocPD = T(NumDocPD);
    t.DtEntrada = DtEntrada->Texto();
    t.SacadoPD = T(SacadoPD);
    t.CpfPD = T(CpfPD);
    t.ContasCodEmpresa = contasCodEmpresa_;
    t.Caption = FromQString(windowTitle());
}

// Posts the settlement: confirms the document is still open, validates the screen, takes the
// snapshot and hands it to liq_. A count of 0 means no open document has this key, as happens when
// another station has settled it meanwhile, and the screen is emptied.
void TFLiqInd::BtOkClick() {
    if (!BtOk->isEnabled()) return;
    if (FVerificaCountDocuRec(conexao_, "S", Ap(CodCliente), Ap(TipoDocto), Ap(CodDocto), Ap(NossoNumero)) == 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "O documento de código \"" + Ap(CodDocto) + "\" já está liquidado.");
        PCamposLimpa(false);
        if (CodDocto->isEnabled()) CodDocto->setFocus();
        return;
    }
    // Besides blocking a second click, the disabled button is the signal Dt_PagtoExit2 and
    // ValorPagoEnter read to leave the amounts as typed. Enabling it before validation and posting
    // end would let them be recalculated.
    BtOk->setEnabled(false);
    if (!FValidaDados()) {
        BtOk->setEnabled(true);
        return;
    }
    PreencheTela();
    // The apportionment window belongs to this function and liq_ only borrows it. The pointer is
    // set back to null after the posting so that liq_ does not keep the address of a window
    // destroyed on return. It is null when no neighbour creates one.
    std::unique_ptr<TfrmRateio> rateio(VizinhosLiquidacao().CriaRateio ? VizinhosLiquidacao().CriaRateio() : nullptr);
    liq_->Rateio = rateio.get();
    const auto r = liq_->PGravaLiquidacao();
    liq_->Rateio = nullptr;
    BtOk->setEnabled(true);
    if (r == TLiquidacaoIndividual::Resultado::Liquidada) {
        // An empty document makes PCalculaJuros and ValorPagoEnter do nothing until another one is
        // located. When opened from the history the dialog has done its single job and closes.
        doc_ = std::make_unique<TDocumentoLiquidacao>();
        if (LiquidacaoPeloHistorico) accept();
    } else if (r == TLiquidacaoIndividual::Resultado::Recusada && !liq_->Foco.empty()) {
        // liq_ names the field at fault by its object name, so the names given in Monta must match
        // the ones the posting uses; an unknown name simply leaves the focus where it is.
        if (QWidget* w = findChild<QWidget*>(ToQString(liq_->Foco))) w->setFocus();
    }
}

// Returns the screen to its starting state. The default operation is set after PCamposLimpa(true),
// which empties it, and this new text makes CodOperChange offer the right integration boxes again.
void TFLiqInd::BtCancelClick() {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT FIRST 1 USARATEIOCXACENTROCUSTO FROM PARANF");
    q.Open();
    if (!q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S") BtRateio->setEnabled(false);
    btnQRCode->hide();
    PageControl1->setCurrentIndex(0);
    PLigaCamposAntesDaPesquisa(true);
    PCamposLimpa(true);
    Define(CodOper, liq_->Pararec.OpLiqDocRec);
    *doc_ = TDocumentoLiquidacao();
    CodOper->setFocus();
}

// Empties the screen. With all false the operation, the cash account and the pre-dated bank data
// are kept, so a series of documents can be settled without typing them again; with all true they
// go as well, the bank accounts only when no bank integration was in use.
void TFLiqInd::PCamposLimpa(bool all) {
    // Read before anything is cleared: emptying CodOper runs CodOperChange, which resets intBan_
    // and unticks ChkBancos, and the answer afterwards would be that of no operation.
    const bool usaBanco = FUsaIntegracaoBancaria();
    if (all) {
        CodOper->clear();
        MostraOperacao->setCurrentIndex(-1);
    }
    for (QLineEdit* e : {CodCliente, MostraCliente, TipoDocto, CodDocto, CodMoeda, NumDocPgto, NossoNumero, Observacao,
                         SacadoPD, CpfPD})
        e->clear();
    // ValorPago is emptied after interest and discount on purpose of the result: clearing those
    // two fires ValorPagoEnter, which can still fill the payment from the loaded document, and the
    // later clear removes it.
    for (TNumEdit* e : {ValorDocto, JurosMulta, ValorDesc, ValorPago, TxManutencao}) e->clear();
    for (plat::qt::MaskedEdit* e : {Dt_Emissao, Dt_Vencimento, Dt_Pagto}) e->Clear();
    lblUltimaOcorrencia->clear();
    lblUltimaOcorrencia->hide();
    DescSituacao->clear();
    if (UsaIntegracaoBanco) {
        CodForma->clear();
        if (all && !usaBanco)
            for (QLineEdit* e : {CodBanco, CodAgen, Conta}) e->clear();
    }
    if (UsaIntegracaoCaixa && all) ContaCxa->clear();
    if (all && !usaBanco)
        for (QLineEdit* e : {CodBancoPD, CodAgenPD, ContaPD}) e->clear();
    if (all) {
        for (QLineEdit* e : {NumDocPD, SacadoPD, CpfPD}) e->clear();
        DtEntrada->Clear();
        CarregaFormas("");
    }
    Anotacoes->clear();
}

// Opens the key fields for a new search. With reset false, as after a posting, the boxes and the
// payment fields keep their state; with reset true they are closed until a document is located,
// and the default operation returns.
void TFLiqInd::PLigaCamposAntesDaPesquisa(bool reset) {
    localizado_ = false;
    EdicaoRecomeca();
    StatusBar1->showMessage(ToQString(kDicaNossoNumero));
    for (QWidget* w : std::initializer_list<QWidget*>{CodOper, MostraOperacao, CodCliente, TipoDocto, MostraTipoDoc, CodDocto})
        w->setEnabled(true);
    NossoNumero->setEnabled(false);
    if (reset) {
        for (QCheckBox* c : {ChkCaixa, ChkBancos}) {
            c->setChecked(false);
            c->hide();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{Dt_Pagto, JurosMulta, ValorDesc, ValorPago, CodForma,
                                                           MostraForma, CodBanco, CodAgen, Conta, ContaCxa})
            w->setEnabled(false);
        Define(CodOper, liq_->Pararec.OpLiqDocRec);
    }
    PageControl1->setCurrentIndex(0);
    CodOper->setFocus();
}

// Locks the key once a document is located, so the amounts on screen cannot end up beside another
// document's key. It leaves the payment date open unless the parameter fixes it, and opens the
// payment form.
void TFLiqInd::PLigaCamposDepoisDaPesquisa() {
    // A box that closes runs the activation again over the same document: what was typed for it
    // stays typed.
    if (!localizado_) {
        localizado_ = true;
        EdicaoRecomeca();
    }
    StatusBar1->clearMessage();
    for (QWidget* w : std::initializer_list<QWidget*>{CodOper, MostraOperacao, CodCliente, MostraCliente, TipoDocto,
                                                       MostraTipoDoc, CodDocto, NossoNumero})
        w->setEnabled(false);
    Dt_Pagto->setEnabled(liq_->Pararec.UsarDtMov != "S");
    CodForma->setEnabled(true);
    MostraForma->setEnabled(true);
}

// ---- The due-documents list ------------------------------------------------------------------

void TFLiqInd::BtVencCliClick() {
    // Does nothing if the list is already open, and needs a valid operation first, as the chosen
    // row goes straight on to be settled. A customer or a document number must be given to bound
    // the search.
    if (SgVencCli->isVisible() || !CodOperExit2()) return;
    if (Ap(CodCliente).empty() && Ap(CodDocto).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Para pesquisar é necessário colocar o cliente ou o nº do documento.");
        if (CodCliente->isEnabled()) CodCliente->setFocus();
        else if (CodDocto->isEnabled()) CodDocto->setFocus();
        return;
    }
    ApagaGrid();
    const char* titulos[] = {"TD", "Documento", "Valor", "Valor c/ Juros-Multa", "Vencimento", "Cliente",
                             "Nosso Número", "Dt. Emissão", "NumDocOrig", "Observação"};
    for (int c = 0; c < 10; ++c) SgVencCli->setItem(0, c, new QTableWidgetItem(ToQString(titulos[c])));
    // Interest per row is asked for only when a rate is set and the parameters suggest interest;
    // RegParamJuros is loaded in the constructor.
    const bool comJuros = BtOk->isEnabled() && RegParamJuros.TaxaJuros != 0 && RegParamJuros.SugereJuros == "S";
    const auto linhas = PProcessaDados(conexao_, Ap(CodCliente), Ap(TipoDocto), Ap(CodDocto), Ap(NossoNumero), comJuros,
                                       Dt_Pagto->Texto(), liq_->Pararec.UsarDtMov);
    // One row for the titles plus one per document, and at least two so that row 1 exists for the
    // selection: no document gives 2 rows, three documents give 4. An empty row 1 is ignored by
    // CarregaLinhaGrade.
    SgVencCli->setRowCount(std::max(2, static_cast<int>(linhas.size()) + 1));
    for (size_t i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        const std::string cel[] = {l.TipoDocto, l.CodDocto, plat::FormatFloat("###,###,###,##0.00", l.Valor),
                                   plat::FormatFloat("###,###,###,##0.00", l.ValorComJuros), l.Vencimento, l.CodCliente,
                                   l.NossoNumero, l.Emissao, l.NumDocOrig, l.Observacao};
        for (int c = 0; c < 10; ++c) SgVencCli->setItem(static_cast<int>(i) + 1, c, new QTableWidgetItem(ToQString(cel[c])));
    }
    MostraLista(QRect(2, 123, 575, 131));
    // The buttons stay off while the list covers the fields, and ApagaGrid turns them on again.
    // Whatever closes the list must go through ApagaGrid, or OK and Cancel remain disabled.
    BtOk->setEnabled(false);
    BtCancel->setEnabled(false);
    BtSair->setEnabled(false);
    SgVencCli->setFocus();
    SgVencCli->setCurrentCell(1, 0);
}

void TFLiqInd::MostraLista(const QRect& grade) {
    SgVencCli->setGeometry(grade);
    SgVencCli->show();
    SgVencCli->raise();
    // The hint lies over the fields under the list as the list does, on its own background, down to
    // the next row of fields (26 pixels apart from the first at 6): never written over a caption.
    const int topo = grade.bottom() + 1;
    // Rows of fields start at 6 and repeat every 26 pixels; the loop takes the first one leaving
    // at least 20 for the hint. For the grid at y 123 with height 131, bottom() is 253 and topo
    // 254, so fim stops at 292 and the hint is 38 high.
    int fim = 6;
    while (fim < topo + 20) fim += 26;
    lbldescNota->setGeometry(grade.x(), topo, grade.width(), fim - topo);
    lbldescNota->setAutoFillBackground(true);
    lbldescNota->show();
    lbldescNota->raise();
}

// Loads the document of a grid row into the screen. Columns 5, 0 and 1 hold customer, type and
// number in both lists. The title row, rows without a customer and documents no longer found are
// ignored, and the list then stays open.
void TFLiqInd::CarregaLinhaGrade(int linha) {
    auto cel = [&](int c) {
        QTableWidgetItem* i = SgVencCli->item(linha, c);
        return i ? plat::Trim(FromQString(i->text())) : std::string();
    };
    if (linha < 1 || cel(5).empty()) return;
    const TDocumentoLiquidacao d = TDocumentoLiquidacao::Le(conexao_, "", cel(5), cel(0), cel(1));
    if (!d.Achou) return;
    *doc_ = d;
    Define(CodCliente, cel(5));
    Define(TipoDocto, cel(0));
    Define(CodDocto, cel(1));
    PMostraDados();
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT FIRST 1 USARATEIOCXACENTROCUSTO FROM PARANF");
        q.Open();
        if (!q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S") BtRateio->setEnabled(true);
    }
    PLigaCamposDepoisDaPesquisa();
    // Interest is calculated while the list still has BtOk disabled, so ValorPagoEnter does not
    // answer this change; the payment is proposed once the list is closed, when its field gets the
    // focus or interest or discount changes.
    PCalculaJuros();
    ApagaGrid();
    if (Dt_Pagto->isEnabled()) Dt_Pagto->setFocus();
    if (liq_->Pararec.UsarDtMov == "S") {
        Dt_Pagto->setEnabled(false);
        Dt_Pagto->SetValue(DataTrabalhoTexto);
        PHabilitaValores();
    }
}

void TFLiqInd::SgVencCliDblClick() {
    // The row is loaded first because the check on earlier documents takes the customer and the
    // due date from the fields it fills; a refusal cancels the screen just loaded.
    CarregaLinhaGrade(SgVencCli->currentRow());
    if (!FValidaDocAnterior(conexao_, liq_->Pararec.ValidarDocAnteriorLiquidacao, CodEmpresaLogada, Ap(CodCliente),
                            Dt_Vencimento->Texto(), [this] { return FSenhaSupervisor(); }))
        BtCancelClick();
}

// Closes the list and gives the buttons back. It also runs before a list is filled, to drop the
// previous contents, so callers that show the list must disable the buttons after calling it.
void TFLiqInd::ApagaGrid() {
    BtOk->setEnabled(true);
    BtCancel->setEnabled(true);
    BtSair->setEnabled(true);
    SgVencCli->clearContents();
    SgVencCli->setRowCount(2);
    SgVencCli->hide();
    lbldescNota->hide();
}

// ---- Actions ---------------------------------------------------------------------------------

void TFLiqInd::btnQRCodeClick() {
    // A reading over a filled screen starts from a clean one. Cancelling would bring back the
    // default operation, so the clerk's choice is saved, restored and checked again.
    if (!Ap(CodCliente).empty()) {
        const std::string op = T(CodOper);
        BtCancelClick();
        Define(CodOper, op);
        CodOperExit2();
    }
    if (Ap(CodOper).empty()) {
        btnQRCode->hide();
        return;
    }
    const std::string lido = VizinhosLiquidacao().LeQRCode ? VizinhosLiquidacao().LeQRCode() : std::string();
    // An empty reading, from an unset hook or a reader closed without a result, ends quietly and
    // leaves the screen as it is.
    if (plat::Trim(lido).empty()) return;
    TDocumentoQR d;
    std::string mensagem;
    if (!LeQRCode(lido, T(TipoDocto), d, mensagem)) {
        plat::ShowMessage(plat::MsgKind::Warning, mensagem);
        return;
    }
    Define(CodCliente, d.CodCliente);
    Define(TipoDocto, d.TipoDocto);
    Define(CodDocto, d.CodDocto);
    // The three parts are checked in the order of the key, since each later check uses the earlier
    // ones. One refusal cancels the whole reading, so no half-filled key is left from the code.
    if (!Ap(CodCliente).empty() && !CodClienteExit2()) return BtCancelClick();
    if (!Ap(TipoDocto).empty() && !TipoDoctoExit2()) return BtCancelClick();
    if (!Ap(CodDocto).empty() && !CodDoctoExit2()) return BtCancelClick();
}

void TFLiqInd::PTrocaTab() {
    // Only entering the notes page matters here. The return to page 0 further down fires this same
    // handler again, and this test ends that second call.
    if (PageControl1->currentIndex() != 1) return;
    if (!Ap(CodOper).empty() && !Ap(CodCliente).empty() && !Ap(TipoDocto).empty() && !Ap(CodDocto).empty()) {
        bool achou = false;
        const std::string texto = LeAnotacoes(conexao_, Ap(CodCliente), Ap(TipoDocto), Ap(CodDocto), achou);
        // Notes can be edited and saved only when the document was found, so the save button has a
        // row to write to.
        Anotacoes->setEnabled(achou);
        BtGravaAnotacoes->setEnabled(achou);
        Anotacoes->setPlainText(ToQString(texto));
        if (achou) Anotacoes->setFocus();
        return;
    }
    plat::ShowMessage(plat::MsgKind::Warning, "Informe primeiro os dados do documento.");
    PageControl1->setCurrentIndex(0);
    for (QLineEdit* e : {CodOper, CodCliente, TipoDocto, CodDocto, NossoNumero}) {
        if (!Ap(e).empty()) break;
        if (e->isEnabled()) {
            e->setFocus();
            break;
        }
    }
}

void TFLiqInd::BtGravaAnotacoesClick() {
    GravaAnotacoes(conexao_, Ap(CodCliente), Ap(TipoDocto), Ap(CodDocto), FromQString(Anotacoes->toPlainText()));
    plat::ShowMessage(plat::MsgKind::Information, "Anotações atualizadas com sucesso.");
}

void TFLiqInd::BtRateioClick() {
    // The apportionment is opened by the posting with the values on the screen.
    liq_->listaRateio = std::make_unique<TListaDocsRateio>();
    PreencheTela();
    liq_->PAdicionaDocRateio();
    std::unique_ptr<TfrmRateio> rateio(VizinhosLiquidacao().CriaRateio ? VizinhosLiquidacao().CriaRateio() : nullptr);
    int sequencia = 0;
    if (rateio && !liq_->listaRateio->Vazia()) rateio->executaRateio(*liq_->listaRateio, sequencia);
}

void TFLiqInd::BtReimprimirClick() {
    // Under permission "2" a refused password ends here without a message from this method.
    // Permission "0" does not arrive, since FormActivate disables the button for it.
    if (permiteReimpressao_ == "2" && !FSenhaSupervisor()) return;
    if (VizinhosLiquidacao().Reimprimir) VizinhosLiquidacao().Reimprimir();
}

// Asks for the supervisor's authorisation and returns its result. It is passed as a callback to
// FValidaDocAnterior, so the password box appears only if that check asks for it.
bool TFLiqInd::FSenhaSupervisor() {
    TFSenhaAlcada senha(this);
    senha.exec();
    return senha.Autorizado;
}

// Fills the graphic receipt from the posted snapshot, but the payment form's name, the customer's
// name and the issue date come from the screen. It must therefore run before PReiniciaTela clears
// those fields.
void TFLiqInd::PImprimeReciboGrafico() {
    TVlrExtenso extenso;
    extenso.setValor(liq_->Tela.ValorPago);
    LaVlrExtenso->setText(ToQString(extenso.Texto()));
    TDadosReciboGrafico r;
    r.CodEmpresa = CodEmpresaLogada;
    r.CodCliente = liq_->Tela.CodCliente;
    r.FormaPagamento = FromQString(MostraForma->currentText());
    r.ParcialmentePago = [&] {
        // The document is read again because doc_ holds the situation from before the posting; "3"
        // is the partly settled one.
        const TDocumentoLiquidacao d =
            TDocumentoLiquidacao::Le(conexao_, "", liq_->Tela.CodCliente, liq_->Tela.TipoDocto, liq_->Tela.CodDocto);
        return plat::Trim(d.Situacao) == "3";
    }();
    r.DataExtenso = DataPorExtenso(DataTrabalhoTexto);
    r.Usuario = NomeUsuarioLogado;
    r.ValorExtenso = extenso.Texto();
    r.ValorPago = liq_->Tela.ValorPago;
    r.ValorDesc = liq_->Tela.ValorDesc;
    r.JurosMulta = liq_->Tela.JurosMulta;
    r.ValorDocto = liq_->Tela.ValorDocto;
    r.Dt_Emissao = Dt_Emissao->Texto();
    r.Dt_Vencimento = liq_->Tela.Dt_Vencimento;
    r.Dt_Pagto = liq_->Tela.Dt_Pagto;
    r.CodDocto = liq_->Tela.CodDocto;
    r.NomeCliente = T(MostraCliente);
    if (VizinhosLiquidacao().ImprimeReciboGrafico) VizinhosLiquidacao().ImprimeReciboGrafico(r);
}

// The check of a field that Enter and Tab run as they leave it: true when the field may be left.
bool TFLiqInd::VerificaCampo(QObject* obj) {
    // Fields not listed pass as true. CodOper and CodDocto are absent because their callers handle
    // them apart, empty codes there opening a list. CodBancoPD is not validated, just padded to
    // four digits: "33" becomes "0033".
    bool ok = true;
    if (obj == CodCliente) ok = CodClienteExit2();
    else if (obj == TipoDocto) ok = TipoDoctoExit2();
    else if (obj == NossoNumero) ok = NossoNumeroExit2();
    else if (obj == Dt_Pagto) ok = Dt_PagtoExit2();
    else if (obj == JurosMulta) ok = FValidaJurosMulta();
    else if (obj == ValorDesc) ok = ValorDescExit2();
    else if (obj == ValorPago) ok = ValorPagoExit2();
    else if (obj == CodForma) ok = CodFormaExit2();
    else if (obj == CodBanco) ok = CodBancoExit2();
    else if (obj == CodAgen) ok = CodAgenExit2();
    else if (obj == Conta) ok = ContaExit2();
    else if (obj == NumDocPgto) ok = NumDocPgtoExit2();
    else if (obj == ContaCxa) ok = ContaCxaExit2();
    else if (obj == DtEntrada) ok = DtEntradaExit2();
    else if (obj == CodBancoPD && !Ap(CodBancoPD).empty()) Define(CodBancoPD, StrZero(Ap(CodBancoPD), 4));
    return ok;
}

// A page change leaves the field of the page on view through the check Tab runs on it (the list or
// search an empty code opens stays Enter's): a refusal keeps the page and the focus.
bool TFLiqInd::SaiDaPagina() {
    // An open list or a disabled field calls for no check. CodDocto and CodOper are checked only
    // when filled, so turning the page does not pop up the list of documents or refuse an
    // operation not yet chosen.
    QWidget* campo = plat::qt::CampoDaPagina(PageControl1);
    const bool verificado = campo && campo->isEnabled() && !SgVencCli->isVisible() &&
                            ((campo == CodDocto || campo == CodOper) ? !Ap(static_cast<QLineEdit*>(campo)).empty()
                                                                      : campo != MostraOperacao);
    if (verificado &&
        !(campo == CodDocto ? CodDoctoExit2() : campo == CodOper ? CodOperExit2() : VerificaCampo(campo)))
        return false;
    return plat::qt::SaiParaAbas(PageControl1);
}

// ---- Keys ------------------------------------------------------------------------------------

bool TFLiqInd::eventFilter(QObject* obj, QEvent* event) {
    // Key presses go to FormKeyDown before the control sees them, and a true result consumes them.
    // ch_ lives from press to release, so a check running later for another reason does not find
    // an old Enter in it. Focus entering ValorPago renews its proposal.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(obj, k->key(), k->modifiers(), k->text())) return true;
    } else if (event->type() == QEvent::KeyRelease) {
        ch_ = 0;
    } else if (event->type() == QEvent::FocusIn && obj == ValorPago) {
        ValorPagoEnter();
    }
    return QDialog::eventFilter(obj, event);
}

// Handles the keyboard for the whole screen; true means the key is consumed. The tests go from the
// particular to the general: an open list takes Enter and Esc before the fields do, and the
// general move to the next field comes after the controls with their own answer.
bool TFLiqInd::FormKeyDown(QObject* obj, int key, Qt::KeyboardModifiers mods, const QString& texto) {
    // The keypad's Enter is stored as Return, so CodClienteExit2 needs to test a single key to
    // know that Enter asked for the search.
    ch_ = key == Qt::Key_Enter ? Qt::Key_Return : key;
    // Codes and the fee take digits, "," and "." only.
    if ((obj == CodOper || obj == CodBanco || obj == CodAgen || obj == TxManutencao) && texto.size() == 1 &&
        texto[0].isPrint() && !texto[0].isDigit() && texto[0] != QChar(',') && texto[0] != QChar('.'))
        return true;
    // Tab leaves a checked field through its check, as Enter does (the list or search an empty
    // code opens stays Enter's).
    const QObject* verificados[] = {CodCliente, TipoDocto, NossoNumero, Dt_Pagto, JurosMulta, ValorDesc, ValorPago,
                                    CodForma,   CodBanco,  CodAgen,     Conta,    NumDocPgto, ContaCxa,  DtEntrada};
    const bool tabVerificado =
        key == Qt::Key_Tab && !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
        !SgVencCli->isVisible() &&
        (std::find(std::begin(verificados), std::end(verificados), obj) != std::end(verificados) ||
         (obj == CodDocto && !Ap(CodDocto).empty()) || (obj == CodOper && !Ap(CodOper).empty()));
    if (key == Qt::Key_Return || key == Qt::Key_Enter || tabVerificado) {
        if (SgVencCli->isVisible()) {
            // Ctrl+Enter shows the items of the selected row and keeps the list open. Without the
            // neighbour's hook the test fails and Ctrl+Enter picks the row as plain Enter does.
            if ((mods & Qt::ControlModifier) && VizinhosLiquidacao().MostraItens) {
                const int l = SgVencCli->currentRow();
                auto cel = [&](int c) {
                    QTableWidgetItem* i = SgVencCli->item(l, c);
                    return i ? plat::Trim(FromQString(i->text())) : std::string();
                };
                if (l > 0 && !cel(5).empty()) {
                    // The look-up can take a while: the status line says so, then shows what it had.
                    const QString anterior = StatusBar1->currentMessage();
                    bool achou = false;
                    {
                        plat::ScopedWaitCursor espera;
                        StatusBar1->showMessage(ToQString("Aguarde verificando itens do documento..."));
                        StatusBar1->repaint();
                        // The destructor puts the earlier text back even if the look-up throws.
                        // The block ends before the message below, so the warning appears with the
                        // normal cursor and the status line already restored.
                        struct Restaura {
                            QStatusBar* barra;
                            QString texto;
                            ~Restaura() {
                                if (texto.isEmpty()) barra->clearMessage();
                                else barra->showMessage(texto);
                            }
                        } restaura{StatusBar1, anterior};
                        // The hook takes the number before the type, cel(1) then cel(0), the
                        // reverse of TDocumentoLiquidacao::Le; both are text, so the compiler
                        // would not notice a swap.
                        achou = VizinhosLiquidacao().MostraItens(CodEmpresaLogada, cel(5), cel(1), cel(0));
                    }
                    if (!achou)
                        plat::ShowMessage(plat::MsgKind::Warning,
                                          "Documento não originado de OS, NF, PDV, ECF ou Checkout.");
                }
                return true;
            }
            if (SgVencCli->currentRow() < 1) return true;
            SgVencCliDblClick();
            return true;
        }
        if (auto* b = qobject_cast<QPushButton*>(obj)) {
            b->click();
            return true;
        }
        // The key is consumed whatever the check answers: on success and on refusal CodDoctoExit2
        // places the focus or opens the list by itself.
        if (obj == CodDocto) return CodDoctoExit2(), true;
        if (obj == MostraOperacao) {
            // Enter on the combo copies its row to the code before checking, because moving
            // through the rows with the keyboard need not have filled CodOper.
            if (MostraOperacao->currentIndex() >= 0)
                Define(CodOper, FromQString(MostraOperacao->currentData().toString()));
            CodOperExit2();
            return true;
        }
        if (obj == CodOper) {
            if (Ap(CodOper).empty()) {
                MostraOperacao->setFocus();
                MostraOperacao->showPopup();
            } else {
                CodOperExit2();
            }
            return true;
        }
        // Some checks choose the next field themselves, as TipoDoctoExit2 goes to CodDocto, while
        // others leave the focus still. Comparing it before and after avoids moving twice and
        // skipping a field.
        QWidget* antes = focusWidget();
        const bool ok = VerificaCampo(obj);
        if (ok && focusWidget() == antes) focusNextChild();
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Esc on a dropped-down list: the operation goes back to the default one, the others are emptied.
        const std::pair<QComboBox*, QLineEdit*> listas[] = {
            {MostraOperacao, CodOper}, {MostraTipoDoc, TipoDocto}, {MostraForma, CodForma}};
        for (const auto& [lista, codigo] : listas) {
            if (obj != lista->view()) continue;
            lista->hidePopup();
            if (lista == MostraOperacao) Define(CodOper, liq_->Pararec.OpLiqDocRec);
            else codigo->clear();
            codigo->setFocus();
            return true;
        }
        if (SgVencCli->isVisible()) {
            ApagaGrid();
            // The focus returns to the first of these that is enabled: the customer during a
            // search by key, NossoNumero during a search by bank number.
            for (QWidget* w : std::initializer_list<QWidget*>{CodCliente, Dt_Pagto, NossoNumero})
                if (w->isEnabled()) {
                    w->setFocus();
                    break;
                }
            return true;
        }
        // Esc closes the dialog only from an empty key. A default operation counts as filled, so
        // Esc on such a screen cancels again instead of closing.
        if (Ap(CodOper).empty() && Ap(CodCliente).empty() && Ap(TipoDocto).empty() && Ap(CodDocto).empty()) reject();
        else BtCancelClick();
        return true;
    }
    // Up goes to the previous field, except in combos and the grid, where it moves through the
    // rows. ch_ gets a value other than Return so that leaving an empty customer this way does not
    // open the search.
    if (key == Qt::Key_Up && !qobject_cast<QComboBox*>(obj) && obj != SgVencCli) {
        ch_ = 12;
        focusPreviousChild();
        return true;
    }
    if (key == Qt::Key_F12) {
        if (BtVencCli->isEnabled()) BtVencCliClick();
        return true;
    }
    if (key == Qt::Key_F7) {
        // The enabled state of NossoNumero is itself the search mode, with no separate flag. F7
        // flips it: one side is emptied and locked while the other opens, so the two kinds of key
        // are not mixed. MostraCliente stays disabled in both modes, as it only displays the name.
        const bool porNossoNumero = !NossoNumero->isEnabled();
        StatusBar1->showMessage(ToQString(porNossoNumero ? "Aperte F7 para pesquisar pelo Cliente,Tipo de Documento e "
                                                           "Código do Documento"
                                                         : kDicaNossoNumero));
        for (QLineEdit* e : {CodCliente, MostraCliente, TipoDocto, CodDocto}) {
            e->clear();
            e->setEnabled(!porNossoNumero && e != MostraCliente);
        }
        MostraTipoDoc->setEnabled(!porNossoNumero);
        NossoNumero->clear();
        NossoNumero->setEnabled(porNossoNumero);
        (porNossoNumero ? NossoNumero : CodCliente)->setFocus();
        return true;
    }
    // Both &Rateio and &Reimprimir claim the letter R, so Alt+R is taken here and given to the
    // first. It only moves the focus, and Enter then clicks the button; with the button disabled
    // the key is consumed without effect.
    if (key == Qt::Key_R && (mods & Qt::AltModifier)) {
        if (BtRateio->isEnabled()) BtRateio->setFocus();
        return true;
    }
    return false;
}

} // namespace liquidacao
