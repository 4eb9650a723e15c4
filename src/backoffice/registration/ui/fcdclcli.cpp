/*
 * Keeps the customer status classes of table CLASCLI, leaving to TFCadastroPadrao the parts of the
 * work that are common to such screens and overriding where this one differs. Two members steer
 * it: modo_ holds the operation ("I", "A", "E", "C", or "P" for the search) and consulta_ tells
 * that a record is already on view. PExecutaOpcao turns that pair into fields and buttons, and
 * HabilitaOpcao clears both and returns the screen to idle, which also happens whenever it is
 * shown.
 */
#include "backoffice/registration/ui/fcdclcli.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

#include "core/usorotina.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "search-print/printer/printfast.h"
#include "backoffice/registration/usos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFCdClCli* FCdClCli = nullptr;

namespace {
// The values are taken by position, so a new one must go in at the place TConfigCadastro gives it.
const TConfigCadastro kStatus{"FCdClCli", "Cadastro de Status de Clientes", "CLASCLI", "CODCLASCLI", "DESCRICAO", 3,
                              20, "ClasCli2", "DESCRICAO;CODCLASCLI", "ClasCli", "CADCLCLI"};
}

TFCdClCli::TFCdClCli(QWidget* parent, plat::db::Connection* conexao) : TFCadastroPadrao(kStatus, parent, conexao) {
    FCdClCli = this;
    BtVoltar->setText("Voltar");
    BtProximo->setText(ToQString("Próximo"));
    BtAnterior->setText("Anterior");
    for (QPushButton* b : {BtInc, BtCons, BtPesq, BtAlt, BtExc, BtLista}) b->setEnabled(false);
    plat::qt::GridColumn c, d;
    c.field = "CODCLASCLI";
    c.caption = "Código";
    d.field = "DESCRICAO";
    d.caption = "Descrição";
    MontaGrade({c, d});
    // The table opens in the order of its second index.
    tabela_->SetIndice("ClasCli2");
    tabela_->Abre();
    setFixedSize(520, 280);
    ObservaFilhos();
}

// Inside a destructor the call reaches this class's own Esquece, never a further override.
TFCdClCli::~TFCdClCli() { Esquece(); }

void TFCdClCli::Esquece() {
    // The global is cleared only while it still names this screen, so closing an older one does
    // not forget a newer one.
    if (FCdClCli == this) FCdClCli = nullptr;
}

// Calls TFRegistro directly, so a showEvent of TFCadastroPadrao would not run here. The grid is
// hidden on each show because the screen restarts idle, out of any search.
void TFCdClCli::showEvent(QShowEvent* event) {
    TFRegistro::showEvent(event);
    RegistraUsoRotina("Cadastro de Status de Clientes");
    Grade->hide();
    FormActivate();
}

void TFCdClCli::FormActivate() { HabilitaOpcao(); }

bool TFCdClCli::FStatusEmUso() { return cadastros::FStatusEmUso(con_, FromQString(Codigo->text())); }

void TFCdClCli::HabilitaOpcao() {
    consulta_ = false;
    modo_.clear();
    PCamposNaoEnabled();
    PCamposLimpa();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    // The base runs last, so the button states it sets are the ones that stay.
    TFCadastroPadrao::HabilitaOpcao();
}

void TFCdClCli::PExecutaOpcao() {
    EdicaoRecomeca();
    PCamposNaoEnabled();
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista}) b->setEnabled(false);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        BtOk->setEnabled(true);
        PCamposLimpa();
        PCamposEnabled();
        // The code is proposed after the fields are cleared; the other way round the proposal
        // would be wiped.
        ProximoCod();
        Foca(Codigo);
    } else if (modo_ == "A") {
        SetPainel(0, "Alteração");
        BtOk->setEnabled(true);
        if (consulta_) {
            PCamposEnabled();
            // The code is the key of the record on view: it stays locked, and Anterior and Próximo
            // go off, so the edit cannot slide to another record.
            Codigo->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            Foca(Descricao);
        } else {
            PCamposLimpa();
            Codigo->setEnabled(true);
            Foca(Codigo);
        }
    } else if (modo_ == "E") {
        SetPainel(0, "Exclusão");
        if (consulta_) {
            PExclui(false);
        } else {
            PCamposLimpa();
            BtOk->setEnabled(true);
            Codigo->setEnabled(true);
            Foca(Codigo);
        }
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        BtOk->setEnabled(true);
        Codigo->setEnabled(true);
        Foca(Codigo);
    }
}

// Takes the index and the code before the base call, which may change both, then walks the table
// from the top to find that code again. An empty table gives an empty code and skips the walk.
void TFCdClCli::Voltacons() {
    // The order stays (the consult view of this screen does not restore the primary one).
    const std::string indice = tabela_->Indice();
    const std::string codigo = tabela_->IsEmpty() ? std::string() : tabela_->Texto("CODCLASCLI");
    TFCadastroPadrao::Voltacons();
    tabela_->SetIndice(indice);
    if (!codigo.empty()) {
        // Back on the same row in the order kept.
        for (tabela_->First(); !tabela_->Eof(); tabela_->Next())
            if (tabela_->Texto("CODCLASCLI") == codigo) break;
    }
}

void TFCdClCli::BtPesqClick() {
    if (AvisaVazia()) return;
    SetPainel(0, "Pesquisa");
    textoPesquisa_.clear();
    modo_ = "P";
    // With consulta_ set, Esc in the search goes through BtVoltarClick, which brings the hidden
    // buttons back.
    consulta_ = true;
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, btnVideoTrei}) b->hide();
    tabela_->First();
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    Grade->show();
    Grade->setFocus();
}

void TFCdClCli::BtCancelarClick() { HabilitaOpcao(); }

void TFCdClCli::BtVoltarClick() {
    textoPesquisa_.clear();
    modo_.clear();
    consulta_ = false;
    Grade->hide();
    POpVisiveis();
    HabilitaOpcao();
    BtVoltar->hide();
    BtVoltar->setEnabled(false);
}

void TFCdClCli::TeclaEsc() {
    // Tested before modo_, because during a search both are set and a plain HabilitaOpcao would
    // leave the grid open.
    if (consulta_) {
        BtVoltarClick();
    } else if (!modo_.empty()) {
        HabilitaOpcao();
    } else {
        FechaJanela();  // the screen's own way out: asked nothing
    }
}

// Columns 0 and 25 match those in CabecalhoRelatorio; the true of the last call closes the line.
void TFCdClCli::LinhaRelatorio(TPrintFast& impressora) {
    impressora.imprime("", tabela_->Texto("CODCLASCLI"), 0, false);
    impressora.imprime("", tabela_->Texto("DESCRICAO"), 25, true);
}
