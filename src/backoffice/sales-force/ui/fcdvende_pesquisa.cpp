// The salespeople screen's search panel, listing and labels button.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/sales-force/ui/fcdvende.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
namespace vd = vendedores;

// Turns the record screen into the search panel: the fields, buttons and labels are hidden one
// group at a time, then PainelPesquisa and BtVoltar are shown. Nothing changes when AvisaVazia
// answers true. BtVoltarClick is the way back, so a control hidden here has to be shown again
// there.
void TFCdVende::BtPesqClick() {
    if (AvisaVazia()) return;
    for (QWidget* w : Todos()) w->hide();
    for (QWidget* w : std::vector<QWidget*>{btnImportar, BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtOk,
                                            BtCancelar, btnVideoTrei})
        w->hide();
    consulta_ = true;
    textoPesquisa_.clear();
    modo_ = "P";
    PHabilitaRede(false);
    CodVendedorResponsavel->setEnabled(false);
    MostraVendedorResponsavel->setEnabled(false);
    TipoVendedor->SetItemIndex(-1);
    for (QWidget* w : CamposDados()) w->hide();
    // findChildren also descends into nested panels, so the name prefix alone decides: a label
    // whose object name does not start with "lbl" keeps its visibility.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith("lbl")) l->hide();
    GbRotas->hide();
    pnlNetworkMarketing->hide();
    PainelPesquisa->show();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    Foca(Vendedor);
    PConfiguraPrepostos();
}

void TFCdVende::btnPesquisarClick() {
    // With no option marked the index is negative, and the search then runs as type 0.
    const int tipo = rgrTipoVend->ItemIndex() < 0 ? 0 : rgrTipoVend->ItemIndex();
    const std::string praca = plat::Trim(FromQString(CodPracaPesq->text()));
    plat::db::Query q(con_);
    const auto pesquisa =
        vd::SqlPesquisa(tipo, !praca.empty(), par_.temParamdav && par_.usaVendedor2 == "N", FromQString(Vendedor->text()));
    q.SetSQL(pesquisa.sql);
    for (const auto& [nome, valor] : pesquisa.parametros) q.ParamByName(nome).AsString(valor);
    // SqlPesquisa was told through the same !praca.empty() test whether an area filter is wanted.
    // Both places must keep the same condition, or the text and its bound parameters stop
    // matching.
    if (!praca.empty()) q.ParamByName("CodPraca").AsString(praca);
    q.Open();
    // The grid helper was built on the model and the model on pesquisa_, so they are dropped in
    // that order before the rows are replaced, and rebuilt below in the opposite order.
    gradePesquisa_.reset();
    modeloPesquisa_.reset();
    pesquisa_->LoadFromQuery(q);
    std::vector<plat::qt::GridColumn> cols;
    for (auto [f, c] : std::vector<std::pair<const char*, const char*>>{{"NOME", ""}, {"CODVENDEDOR", "Código"},
                                                                      {"CGCCPF", ""}, {"ENDERECO", "Endereço"},
                                                                      {"BAIRRO", ""}, {"CODCIDADE", "Cód. Cidade"},
                                                                      {"ESTADO", ""}, {"CEP", ""}, {"TELEFONE", ""},
                                                                      {"COMISSAO", "Comissão"}}) {
        plat::qt::GridColumn g;
        g.field = f;
        g.caption = c;
        cols.push_back(g);
    }
    modeloPesquisa_ = std::make_unique<plat::qt::RowSetModel>(*pesquisa_, cols);
    gradePesquisa_ = std::make_unique<plat::qt::GridHelper>(*GridVendedor, *modeloPesquisa_);
    GridVendedor->setFocus();
}

// A disabled or blank area passes, since the filter is optional. Otherwise the box is rewritten in
// its StrZero form of width 4 before the query, so the screen and the lookup use the same code; an
// unknown one is cleared and focused again.
bool TFCdVende::CodPracaPesqExit2() {
    if (!CodPracaPesq->isEnabled() || plat::Trim(FromQString(CodPracaPesq->text())).empty()) return true;
    const std::string codigo = StrZero(FromQString(CodPracaPesq->text()), 4);
    CodPracaPesq->setText(ToQString(codigo));
    plat::db::Query q(con_);
    q.SetSQL("SELECT CODPRACA FROM PRACTRA WHERE CODPRACA = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    if (!q.Eof()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Código da praça não cadastrado!");
    CodPracaPesq->clear();
    Foca(CodPracaPesq);
    return false;
}

// Carries the chosen row back to the record screen: tabela_ is positioned by the row's CODVENDEDOR
// before Voltacons runs. An empty result has no row to read, hence the early return.
void TFCdVende::GradeEscolhe() {
    if (pesquisa_->IsEmpty()) return;
    tabela_->Localiza("CODVENDEDOR", pesquisa_->FieldByName("CODVENDEDOR").AsString());
    Vendedor->clear();
    Voltacons();
}

void TFCdVende::BtVoltarClick() {
    tabela_->SetIndice("");
    for (QWidget* w : Todos()) w->show();
    for (QWidget* w : CamposDados()) w->show();
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith("lbl")) l->show();
    // The loops above show everything without looking at the parameters, so these lines must come
    // after them; otherwise fields of a switched-off feature would appear.
    SenhaFarmPop->setVisible(par_.farmaciaPopular);
    lblSenhaFarmPop->setVisible(par_.farmaciaPopular);
    CBPrecoVendedor->setVisible(par_.usaPrecoDoVendedor);
    lblPreco->setVisible(par_.usaPrecoDoVendedor);
    GbRotas->show();
    POpVisiveis();
    BtOk->show();
    PCamposLimpa();
    HabilitaOpcao();
    PainelPesquisa->hide();
    BtVoltar->hide();
    PHabilitaRede(false);
    // With network marketing off, this call also puts Nivel back to 1 and clears CodFornec,
    // besides hiding the supplier controls.
    PMostraRede(par_.networkMarketing);
    textoPesquisa_.clear();
    PConfiguraPrepostos();
    PRotasVisiveis();
}

// Asks for the route, then about deactivated salespeople, then for the output. "CANCELA" as route
// ends everything before the other questions, while an empty route lets the listing go on.
void TFCdVende::BtListaClick() {
    const std::string rota = EscolheRota()(*this);
    if (rota == "CANCELA") return;
    MostraDesativados = plat::Confirm("Deseja visualizar os vendedores desativados?") ? "S" : "N";
    const std::string escolha = PerguntaImpressao()();
    // "C" skips only the printing, and the screen is still brought back at the end. "V" turns on
    // the preview; other answers print without it.
    if (escolha != "C") {
        TPrintFast impressora;
        impressora.SetPreview(escolha == "V");
        impressora.SetPageHeader(true);
        vd::PreparaCabecalho(impressora);
        // The printer settings' answer is not waited for: the listing prints anyway.
        ConfiguraRelatorio(impressora, "FCdVende");
        vd::ImprimeVendedores(impressora, con_, rota, MostraDesativados);
        impressora.novaPagina();
        impressora.finaliza();
    }
    if (FCdVende) FCdVende->show();
}

void TFCdVende::PGeraImpressao() { BtListaClick(); }

void TFCdVende::BtEtiquetaClick() {
    // The opener is a replaceable function; while none is set, the button does nothing.
    if (AbreEtiquetas()) AbreEtiquetas()();
}
