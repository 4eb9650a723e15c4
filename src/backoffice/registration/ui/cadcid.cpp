/*
 * Runs the city registration screen: one row of CIDADES is shown in edit fields and is included,
 * changed, deleted, searched, listed or imported. The current operation is held in modo_ (empty
 * when idle, otherwise I, A, E, C or P), and consulta_ tells whether the clerk is working from the
 * search or from a record already displayed. A button sets modo_, PExecutaOpcao prepares the
 * fields for it, and BtOkClick checks and writes them through tabela_. Because grid, navigation
 * and saving share the tabela_ cursor, code that changes its order or position has to put it back
 * on the intended city.
 */
#include "backoffice/registration/ui/cadcid.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/registration/cidades.h"
#include "backoffice/registration/ui/pesqmunicipio.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Set by the constructor and cleared by Esquece, so it is null whenever no form is registered
// here.
TCadCid* CadCid = nullptr;

namespace {
// Handed to the base constructor. The names must agree with those used further down: CODCIDADE is
// the key given to Localiza, and Cidades2 is the index BtPesqClick selects for the search.
const TConfigCadastro kCidade{"CadCid", "Cadastro de Cidades", "CIDADES", "CODCIDADE", "CIDADE", 5,
                              30, "Cidades2", "CIDADE;CODCIDADE", "Cidades", "CIDADES"};

// Builds a rate field with two decimals, disabled until PCamposEnabled opens it. The parent widget
// owns it, while the caller still has to place it with AdicionaCampo.
TNumEdit* Aliquota(QWidget* pai, const char* nome) {
    auto* e = new TNumEdit(pai);
    e->setObjectName(nome);
    e->SetDecimals(2);
    e->SetShowSeparator(true);
    e->setEnabled(false);
    return e;
}
} // namespace

TCadCid::TCadCid(QWidget* parent, plat::db::Connection* conexao) : TFCadastroPadrao(kCidade, parent, conexao) {
    CadCid = this;
    // The pattern accepts digits and also empty text, so a validator alone does not make a field
    // mandatory; that is left to the checks run on Enter and on Ok.
    Codigo->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), Codigo));
    // The reverse of the code's pattern: a city name may hold anything but digits, so "Santos 2"
    // cannot be typed.
    Cidade->setValidator(new QRegularExpressionValidator(QRegularExpression("[^0-9]*"), Cidade));
    Estado = NovoCampo("Estado", "Estado", 2, true);
    CodMun = NovoCampo("CodMun", "Cod. Mun.", 7, true);
    CodMun->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), CodMun));
    CodSIAFI = NovoCampo("CodSIAFI", "Cod. SIAFI", 10, true);
    CodSIAFI->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), CodSIAFI));
    edtAliqIRRFServc = Aliquota(this, "edtAliqIRRFServc");
    AdicionaCampo(edtAliqIRRFServc, "Alíquota IRRF Serviço");
    edtAliqIRRFProd = Aliquota(this, "edtAliqIRRFProd");
    AdicionaCampo(edtAliqIRRFProd, "Alíquota IRRF Produto");
    btnBuscaMunicipio = BotaoRegistro("btnBuscaMunicipio", "&Busca", this);
    btnBuscaMunicipio->setEnabled(false);
    btnImporta = BotaoRegistro("btnImporta", "Imp. &Município", this);
    auto* linha = new QHBoxLayout();
    linha->addWidget(btnBuscaMunicipio);
    linha->addWidget(btnImporta);
    linha->addStretch(1);
    corpo_->addLayout(linha);
    // The search panel at the top of the grid.
    PnPesq = new QWidget(this);
    PnPesq->setObjectName("PnPesq");
    auto* lp = new QHBoxLayout(PnPesq);
    lp->addWidget(new QLabel(ToQString("Informe sua pesquisa:"), PnPesq));
    EdtPesquisa = new QLineEdit(PnPesq);
    EdtPesquisa->setObjectName("EdtPesquisa");
    // textEdited fires for typing but not for setText, so writing the upper-case text back does
    // not call this handler again. The comparison avoids a needless setText, which would send the
    // cursor to the end of the box.
    connect(EdtPesquisa, &QLineEdit::textEdited, EdtPesquisa, [this](const QString& t) {
        if (t != t.toUpper()) EdtPesquisa->setText(t.toUpper());
    });
    lp->addWidget(EdtPesquisa, 1);
    BtLocalizar = BotaoRegistro("BtLocalizar", "Localizar", PnPesq);
    lp->addWidget(BtLocalizar);
    // Position 0 puts the panel above everything already in the layout. It stays hidden until
    // BtPesqClick shows it.
    corpo_->insertWidget(0, PnPesq);
    PnPesq->hide();
    // The import box.
    grAbrir = new QGroupBox(ToQString("Informe o Caminho do Arquivo Para Importação"), this);
    grAbrir->setObjectName("grAbrir");
    auto* li = new QHBoxLayout(grAbrir);
    li->addWidget(new QLabel(ToQString("Abrir:"), grAbrir));
    edtEndereco = new QLineEdit(grAbrir);
    edtEndereco->setObjectName("edtEndereco");
    li->addWidget(edtEndereco, 1);
    btnAbrir = BotaoRegistro("btnAbrir", "...", grAbrir);
    btnConfImporta = BotaoRegistro("btnConfImporta", "Impor&tar", grAbrir);
    btnCancImporta = BotaoRegistro("btnCancImporta", "Cancela&r", grAbrir);
    Barra = new QProgressBar(grAbrir);
    Barra->setObjectName("Barra");
    for (QWidget* w : std::initializer_list<QWidget*>{btnAbrir, btnConfImporta, btnCancImporta, Barra}) li->addWidget(w);
    btnConfImporta->setEnabled(false);
    corpo_->addWidget(grAbrir);
    grAbrir->hide();
    plat::qt::GridColumn n, c, e;
    n.field = "CIDADE";
    n.caption = "Nome";
    c.field = "CODCIDADE";
    c.caption = "Código";
    e.field = "ESTADO";
    e.caption = "ESTADO";
    MontaGrade({n, c, e});

    connect(BtLocalizar, &QPushButton::clicked, this, [this] { BtLocalizarClick(); });
    connect(btnBuscaMunicipio, &QPushButton::clicked, this, [this] { btnBuscaMunicipioClick(); });
    connect(btnImporta, &QPushButton::clicked, this, [this] { btnImportaClick(); });
    connect(btnConfImporta, &QPushButton::clicked, this, [this] { btnConfImportaClick(); });
    connect(btnCancImporta, &QPushButton::clicked, this, [this] { btnCancImportaClick(); });
    // Uses textChanged, not textEdited, so a path set by the file dialog or removed by clear()
    // also updates the button. A path of blanks counts as empty.
    connect(edtEndereco, &QLineEdit::textChanged, this,
            [this](const QString& t) { btnConfImporta->setEnabled(!t.trimmed().isEmpty()); });
    connect(btnAbrir, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                       ToQString("Arquivos do Microsoft Excel |*.xls"));
        // A cancelled dialog returns an empty name, and the path already in the box is then kept.
        if (!f.isEmpty()) edtEndereco->setText(f);
    });

    // FormCreate.
    consulta_ = false;
    tabela_->Abre();
    modo_.clear();
    // Read once for the logged company and kept for the life of the form; PCamposEnabled and
    // showEvent rely on this value, so a later change of the setting is not noticed until the form
    // is created again.
    UsaCodigoSiafi = cidades::FUsaCodigoSiafi(con_, CodEmpresaLogada);
    setFixedSize(560, 380);
    ObservaFilhos();
}

TCadCid::~TCadCid() { Esquece(); }

// The comparison matters because a newer form overwrites the global in its constructor; an older
// one being destroyed must not clear the pointer to its successor.
void TCadCid::Esquece() {
    if (CadCid == this) CadCid = nullptr;
}

// The fields the constructor adds beyond code and name. A new field of this kind has to be listed
// here as well as in the enabling, disabling, showing and saving code.
std::vector<QWidget*> TCadCid::Extras() const {
    return {Estado, CodMun, CodSIAFI, edtAliqIRRFServc, edtAliqIRRFProd};
}

void TCadCid::showEvent(QShowEvent* event) {
    // Goes straight to TFRegistro, so a showEvent defined by TFCadastroPadrao would be bypassed;
    // the lines below do the work this screen needs.
    TFRegistro::showEvent(event);
    RegistraUsoRotina("Cadastro de Cidades");
    if (!tabela_->Ativa()) tabela_->Abre();
    // Can switch the field off but not on: a field that is disabled at this point stays so even
    // when the company uses the code.
    CodSIAFI->setEnabled(UsaCodigoSiafi && CodSIAFI->isEnabled());
    if (auto* l = findChild<QLabel*>("lblCodSIAFI")) l->setEnabled(UsaCodigoSiafi);
    Grade->hide();
    FormActivate();
}

// Resets to idle only when no operation is running. With modo_ set, activating the window again
// leaves a half-typed city alone.
void TCadCid::FormActivate() {
    if (modo_.empty()) HabilitaOpcao();
}

// Brings the form back to idle: no mode, no consultation, no confirm or navigation buttons. The
// operation buttons are then set from the user's level; for a level other than 1, 2 or 3
// BotoesPorNivel is not called and they keep their present state.
void TCadCid::HabilitaOpcao() {
    EdicaoRecomeca();
    consulta_ = false;
    modo_.clear();
    for (QPushButton* b : {BtOk, BtCancelar, BtAnterior, BtProximo}) b->setEnabled(false);
    BtAnterior->hide();
    BtProximo->hide();
    const std::string n = Nivel();
    if (n == "3" || n == "2" || n == "1") BotoesPorNivel(n);
}

// Opens Codigo as well, so callers that must protect the key disable it afterwards: PExecutaOpcao
// for a change, ProximoCod for an inclusion. CodSIAFI follows the company setting instead of being
// opened outright.
void TCadCid::PCamposEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{Codigo, Cidade, Estado, CodMun, btnBuscaMunicipio, edtAliqIRRFServc,
                                                      edtAliqIRRFProd})
        w->setEnabled(true);
    CodSIAFI->setEnabled(UsaCodigoSiafi);
}

// Leaves btnBuscaMunicipio as it is; BtCancelarClick and Voltacons switch that button off
// themselves.
void TCadCid::PCamposNaoEnabled() {
    for (QWidget* w : std::initializer_list<QWidget*>{Codigo, Cidade, Estado, CodMun, CodSIAFI, edtAliqIRRFServc,
                                                      edtAliqIRRFProd})
        w->setEnabled(false);
}

void TCadCid::PCamposLimpa() {
    // A rate field shows its empty value as "0,00" when the keyboard leaves it: left after its
    // clearing (an Ok by Alt+O from it, then the next field focused), the next inclusion would
    // start with a rate the clerk never typed. The keyboard leaves it first.
    if (QWidget* f = focusWidget(); f == edtAliqIRRFServc || f == edtAliqIRRFProd) f->clearFocus();
    TFCadastroPadrao::PCamposLimpa();
}

// Fills the fields from the current row but not the code, which MostraTudo sets before calling it.
// On an empty table it returns at once and the fields keep what they had.
void TCadCid::PMostraDados() {
    if (tabela_->IsEmpty()) return;
    Cidade->setText(ToQString(tabela_->Texto("CIDADE")));
    Estado->setText(ToQString(tabela_->Texto("ESTADO")));
    CodMun->setText(ToQString(tabela_->Texto("CODMUNICIPIO")));
    CodSIAFI->setText(ToQString(tabela_->Texto("CODSIAFI")));
    edtAliqIRRFServc->SetValue(tabela_->FieldByName("ALIQIRRF").AsFloat());
    edtAliqIRRFProd->SetValue(tabela_->FieldByName("ALIQIRRFPROD").AsFloat());
}

void TCadCid::MostraTudo() {
    if (tabela_->IsEmpty()) return;
    Codigo->setText(ToQString(tabela_->Texto("CODCIDADE")));
    PMostraDados();
}

// Prepares the screen for the operation in modo_. With consulta_ set the city is already on
// screen, so a change opens its fields and a deletion goes straight to PExclui. Without it,
// change, deletion and consultation clear the form and open just the code, to ask which city is
// meant. An inclusion clears everything and leaves the number to ProximoCod.
void TCadCid::PExecutaOpcao() {
    EdicaoRecomeca();
    BtCancelar->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista, btnImporta}) b->setEnabled(false);
    if (modo_ == "I") {
        SetPainel(0, "Inclusão");
        BtOk->setEnabled(true);
        PCamposEnabled();
        PCamposLimpa();
    } else if ((modo_ == "A" || modo_ == "E") && consulta_) {
        if (modo_ == "A") {
            SetPainel(0, "Alteração");
            PCamposEnabled();
            // The code is the key GravaAlteracao uses to find the row again, so it must not change
            // during an edit. The navigation buttons are blocked too, since moving would replace
            // the text being typed.
            Codigo->setEnabled(false);
            BtAnterior->setEnabled(false);
            BtProximo->setEnabled(false);
            BtOk->setEnabled(true);
            Foca(Cidade);
        } else {
            SetPainel(0, "Exclusão");
            // False asks PExclui to restore the screen itself when it is done, which in this
            // branch means Voltacons.
            PExclui(false);
        }
    } else if (modo_ == "A" || modo_ == "E") {
        SetPainel(0, modo_ == "A" ? "Alteração" : "Exclusão");
        BtOk->setEnabled(true);
        PCamposLimpa();
        Codigo->setEnabled(true);
        Foca(Codigo);
    } else if (modo_ == "C") {
        SetPainel(0, "Consulta");
        BtOk->setEnabled(true);
        PCamposLimpa();
        tabela_->SetIndice("");
        Codigo->setEnabled(true);
        Foca(Codigo);
    }
}

// Proposes the next number and locks it. Focus moves to the name first, because Qt shifts the
// focus by its own tab order when the focused widget is disabled.
void TCadCid::ProximoCod() {
    Codigo->setText(ToQString(cidades::ProximoCodigo(con_)));
    Foca(Cidade);
    Codigo->setEnabled(false);
}

void TCadCid::BtIncClick() {
    modo_ = "I";
    // Has to run before ProximoCod, since it clears and reopens the form; the other way round the
    // proposed number would meet a form about to be reset.
    PExecutaOpcao();
    ProximoCod();
}

void TCadCid::BtAltClick() {
    // Tested before modo_ is set, so with no cities registered the warning is given and the form
    // stays in the state it was in.
    if (AvisaVazia()) return;
    modo_ = "A";
    PExecutaOpcao();
}

void TCadCid::BtConsClick() {
    if (AvisaVazia()) return;
    modo_ = "C";
    PExecutaOpcao();
}

void TCadCid::BtExcClick() {
    modo_ = "E";
    // With a code on screen the usual path through PExecutaOpcao applies. Without one, the lines
    // below open only the code field and wait for the clerk to say which city to delete.
    if (!plat::Trim(FromQString(Codigo->text())).empty()) {
        if (AvisaVazia()) return;
        PExecutaOpcao();
        return;
    }
    BtCancelar->setEnabled(true);
    BtOk->setEnabled(true);
    for (QPushButton* b : {BtAlt, BtExc, BtCons, BtPesq, BtInc, BtLista, btnImporta}) b->setEnabled(false);
    SetPainel(0, "Exclusão");
    Codigo->setEnabled(true);
    Foca(Codigo);
}

// Moves one row and wraps round with a beep. With three cities and the third on screen, Next
// reaches the end and First brings back the first one; Prior from the first wraps to the third in
// the same way.
void TCadCid::Navega(bool proximo) {
    if (AvisaVazia()) return;
    if (proximo) {
        tabela_->Next();
        if (tabela_->Eof()) {
            tabela_->First();
            Beep()();
        }
    } else {
        tabela_->Prior();
        if (tabela_->Bof()) {
            tabela_->Last();
            Beep()();
        }
    }
    MostraTudo();
}

void TCadCid::BtProximoClick() { Navega(true); }
void TCadCid::BtAnteriorClick() { Navega(false); }

// Drops the current operation. btnImporta is enabled here by hand because PExecutaOpcao switched
// it off and HabilitaOpcao does not name it. Focus goes to BtInc last, after HabilitaOpcao has set
// the buttons for the user's level.
void TCadCid::BtCancelarClick() {
    consulta_ = false;
    PCamposNaoEnabled();
    PCamposLimpa();
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    BtProximo->hide();
    BtAnterior->hide();
    btnBuscaMunicipio->setEnabled(false);
    btnImporta->setEnabled(true);
    HabilitaOpcao();
    Foca(BtInc);
}

// A disabled field passes. When only the code is being asked for, the name is blank and closed,
// and Ok must not be held up by it.
bool TCadCid::CidadeExit2() {
    if (Cidade->isEnabled() && FromQString(Cidade->text()).empty()) {
        Falha(Cidade, "O campo nome não pode ficar em branco.", false);
        return false;
    }
    return true;
}

// Passes when disabled, like the name. Otherwise the emptiness test comes first, so a blank state
// gets its own message and no lookup is made for it.
bool TCadCid::EstadoExit2() {
    if (!Estado->isEnabled()) return true;
    const std::string uf = FromQString(Estado->text());
    if (uf.empty()) {
        Falha(Estado, "O campo estado não pode ficar em branco.", false);
        return false;
    }
    if (!cidades::EstadoCadastrado(con_, uf)) {
        Falha(Estado, "Estado não cadastrado.", true);
        return false;
    }
    return true;
}

// Accepts 0 to 100 with both ends included: 100 passes, 100.01 and -0.01 are refused. One routine
// serves both rates, and only the label in the message depends on which field was given.
bool TCadCid::FValidaAliquota(TNumEdit* edit) {
    const std::string rotulo = edit == edtAliqIRRFServc ? "alíquota de IRRF de Serviço" : "alíquota de IRRF de Produto";
    const double v = edit->Value();
    std::string m;
    if (v < 0) m = "A " + rotulo + " não pode ser negativa.";
    else if (v > 100) m = "A " + rotulo + " não pode ser superior a 100%.";
    if (m.empty()) return true;
    Falha(edit, m, false);
    return false;
}

// Returns false when the row is not found or the new name and state are taken; BtOkClick then
// stops and leaves the typed values on screen. A database error is thrown on to the caller after
// the undoing below.
bool TCadCid::GravaAlteracao() {
    const std::string codigo = FromQString(Codigo->text());
    const std::string nome = FromQString(Cidade->text());
    const std::string uf = FromQString(Estado->text());
    if (!tabela_->Localiza("CODCIDADE", codigo)) return false;
    // Kept before the row is edited: PAtualizaCep needs the old name to find the postal codes, and
    // once CIDADE is assigned the row no longer holds it.
    const std::string nomeAntigo = tabela_->Texto("CIDADE");
    // The duplicate search runs only if name or state differ from the stored ones, so correcting
    // just a rate or the municipal code does not trigger it.
    if ((nomeAntigo != nome || tabela_->Texto("ESTADO") != uf) && cidades::CidadeDuplicada(con_, nome, uf, codigo)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Cidade/Município já cadastrado(s).");
        return false;
    }
    const bool renomeia = cidades::FCidadeNoCep(con_, cidades::FNomeCidade(con_, codigo), uf);
    // Shown before the transaction below is started, so waiting for the clerk to close the message
    // does not keep it open.
    if (renomeia) plat::ShowMessage(plat::MsgKind::Information, "O nome da cidade também será atualizado no Cadastro de CEP.");
    // The postal codes and the city change together.
    const int id = DbMirvano().IdTransacao();
    // If a transaction is already active this method joins it and leaves commit and rollback to
    // whoever began it; otherwise it starts and ends its own.
    const bool propria = !con_.InTransaction();
    if (propria) con_.StartTransaction(id);
    try {
        if (renomeia) cidades::PAtualizaCep(con_, nomeAntigo, nome, uf);
        tabela_->Edit();
        tabela_->FieldByName("CIDADE").AsString(nome);
        tabela_->FieldByName("ESTADO").AsString(uf);
        tabela_->FieldByName("CODMUNICIPIO").AsString(FromQString(CodMun->text()));
        tabela_->FieldByName("CODSIAFI").AsString(FromQString(CodSIAFI->text()));
        tabela_->FieldByName("ALIQIRRF").AsFloat(edtAliqIRRFServc->Value());
        tabela_->FieldByName("ALIQIRRFPROD").AsFloat(edtAliqIRRFProd->Value());
        tabela_->Post();
        if (propria) con_.Commit(id);
    } catch (...) {
        // Cancel discards the row still being edited, and the rollback then undoes the postal
        // codes. The rethrow keeps BtOkClick from sending the accounting integration a change that
        // was not saved.
        tabela_->Cancel();
        if (propria) con_.Rollback(id);
        throw;
    }
    return true;
}

void TCadCid::BtOkClick() {
    // The checks run in this order and stop at the first failure, so the clerk gets one message at
    // a time and nothing is written until all have passed.
    if (!CodigoExit2() || !CidadeExit2() || !EstadoExit2() || !CodMunExit2() || !FValidaAliquota(edtAliqIRRFServc) ||
        !FValidaAliquota(edtAliqIRRFProd))
        return;
    if (modo_ == "I") {
        const std::string nome = plat::Trim(FromQString(Cidade->text()));
        if (cidades::CidadeDuplicada(con_, FromQString(Cidade->text()), FromQString(Estado->text()))) {
            plat::ShowMessage(plat::MsgKind::Warning, "Cidade/Município já cadastrado(s).");
            return;
        }
        tabela_->Append();
        tabela_->FieldByName("CODCIDADE").AsString(FromQString(Codigo->text()));
        tabela_->FieldByName("CIDADE").AsString(nome);
        tabela_->FieldByName("ESTADO").AsString(FromQString(Estado->text()));
        tabela_->FieldByName("CODMUNICIPIO").AsString(FromQString(CodMun->text()));
        tabela_->FieldByName("CODSIAFI").AsString(FromQString(CodSIAFI->text()));
        tabela_->FieldByName("ALIQIRRF").AsFloat(edtAliqIRRFServc->Value());
        tabela_->FieldByName("ALIQIRRFPROD").AsFloat(edtAliqIRRFProd->Value());
        try {
            tabela_->Post();
        } catch (...) {
            // Leaves the table out of insert mode after a failed Post; otherwise the half-built
            // row would still be pending for the next operation.
            tabela_->Cancel();
            throw;
        }
        // Reached only after a successful Post. modo_ is still I, so PExecutaOpcao clears the form
        // and ProximoCod proposes another number, letting the clerk enter several cities in a row.
        IntegracaoContabil("I");
        PExecutaOpcao();
        ProximoCod();
    } else if (modo_ == "A") {
        if (!GravaAlteracao()) return;
        IntegracaoContabil("A");
        // A city reached through the search goes back to its consultation view; one found by
        // typing its code returns to the empty code prompt for the next change.
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    } else if (modo_ == "E") {
        if (consulta_) Voltacons();
        else PExecutaOpcao();
    }
}

// Deletes the city on screen after three gates in turn: not used by the postal codes, not used by
// other records, and confirmed by the clerk. The first two return early, so the confirmation is
// asked only for a city that can go.
void TCadCid::PExclui(bool semRetorno) {
    const std::string codigo = FromQString(Codigo->text());
    // In deletion mode the name is already on screen; in another mode that field may not belong to
    // the code, so the name is looked up.
    const std::string nome = modo_ == "E" ? FromQString(Cidade->text()) : cidades::FNomeCidade(con_, codigo);
    if (cidades::FCidadeNoCep(con_, nome, FromQString(Estado->text()))) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Esta cidade está sendo utilizada no cadastro de CEP,\rnão é possível excluí-la!");
        BtOk->setEnabled(false);
        return;
    }
    try {
        // The result is a text listing where the city is used, and empty means it may be deleted.
        const std::string usos = cidades::FCidadeLiberada(con_, codigo);
        if (!usos.empty()) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "Exclusão inválida. Existem registros cadastrado(s) de\r" + usos + " com esta cidade.");
            return;
        }
        // The prompt defaults to No. A refusal skips the deletion but still goes on to the screen
        // handling at the end.
        if (plat::ConfirmDefaultNo(PerguntaExclusao())) {
            // Called before the delete, while the city's row is still in the table.
            IntegracaoContabil("E");
            if (tabela_->Localiza("CODCIDADE", codigo)) tabela_->Delete();
        }
    } catch (const plat::db::RegistroAusente& e) {
        // Gone already (another station deleted it): told as such, not as a city in use.
        if (con_.InTransaction(DbMirvano().IdTransacao())) con_.Rollback(DbMirvano().IdTransacao());
        plat::ShowMessage(plat::MsgKind::Warning, e.what());
        return;
    } catch (const std::exception&) {
        if (con_.InTransaction(DbMirvano().IdTransacao())) con_.Rollback(DbMirvano().IdTransacao());
        plat::ShowMessage(plat::MsgKind::Warning, "Ocorreu um erro ao excluir esta cidade. A mesma deve estar sendo "
                                                  "utilizada em algum cadastro. \rFavor verificar.");
        return;
    }
    // A caller passing true looks after the screen itself.
    if (semRetorno) return;
    if (consulta_) Voltacons();
    else PExecutaOpcao();
}

// Swaps the fields for the search panel and grid. Filter and index are set before First, so the
// cursor lands on the first row in the search order. consulta_ is set so that Esc leaves through
// BtVoltarClick, the counterpart that restores the hidden buttons.
void TCadCid::BtPesqClick() {
    // The list fills the form over the fields, which it covers whole: they go from view rather
    // than being squeezed under it into strips.
    PCamposNaoVisiveis();
    PCamposNaoEnabled();
    SetPainel(0, "Pesquisa");
    textoPesquisa_.clear();
    Grade->show();
    PnPesq->show();
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar, btnVideoTrei}) b->hide();
    btnImporta->setEnabled(false);
    BtVoltar->show();
    BtVoltar->setEnabled(true);
    EdtPesquisa->clear();
    tabela_->Filtra("", {});
    tabela_->SetIndice("Cidades2");
    tabela_->First();
    consulta_ = true;
    EdtPesquisa->setFocus();
}

// Moves the cursor to the nearest match instead of demanding an exact one. Focus then passes to
// the grid, where Enter picks the row through TeclaGrade.
void TCadCid::BtLocalizarClick() {
    tabela_->FindNearest(FromQString(EdtPesquisa->text()));
    Grade->setFocus();
}

// Leaves the search with the chosen city on screen, read-only, with navigation available. It also
// serves as the return point after a change or a deletion made from a consultation, showing
// whichever row tabela_ stands on.
void TCadCid::Voltacons() {
    textoPesquisa_.clear();
    SetPainel(0, "Consulta");
    PCamposVisiveis();
    MostraTudo();
    PCamposNaoEnabled();
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista}) b->show();
    PnPesq->hide();
    Grade->hide();
    BtVoltar->hide();
    BtOk->show();
    BtOk->setEnabled(false);
    BtCancelar->show();
    BtCancelar->setEnabled(true);
    BtAnterior->setEnabled(true);
    BtProximo->setEnabled(true);
    BtAnterior->show();
    BtProximo->show();
    PTestaPermissao();
    // Comes after PTestaPermissao, which sets buttons by permission; placed before it, these could
    // be switched on again while a city is being consulted.
    for (QPushButton* b : {BtInc, BtPesq, BtLista, BtCons, btnBuscaMunicipio}) b->setEnabled(false);
    Foca(BtProximo);
    // The code is taken before the index changes and located again after it, so the cursor ends on
    // the same city whatever the switch does to its position.
    const std::string codigo = tabela_->IsEmpty() ? std::string() : tabela_->Texto("CODCIDADE");
    tabela_->SetIndice("");
    if (!codigo.empty()) tabela_->Localiza("CODCIDADE", codigo);
    // P marks a consulted record: no branch of BtOkClick acts on it, and being non-empty it stops
    // FormActivate from resetting the screen. With consulta_ true, Alterar and Excluir apply to
    // this city without asking for a code.
    modo_ = "P";
    consulta_ = true;
}

// Undoes BtPesqClick and also ends a consultation: the buttons return, the grid goes, the fields
// are emptied, and HabilitaOpcao then sets the buttons by level.
void TCadCid::BtVoltarClick() {
    for (QPushButton* b : {BtInc, BtExc, BtCons, BtPesq, BtAlt, BtSair, BtLista, BtCancelar, btnVideoTrei}) b->show();
    btnImporta->setEnabled(true);
    PnPesq->hide();
    Grade->hide();
    BtVoltar->hide();
    consulta_ = false;
    tabela_->SetIndice("");
    textoPesquisa_.clear();
    PCamposLimpa();
    PCamposVisiveis();
    HabilitaOpcao();
}

void TCadCid::btnBuscaMunicipioClick() {
    // Lives on the stack, so the search window is gone when this handler ends. It uses the form's
    // own connection and starts from the name and state typed so far.
    TFPesqMunicipio pesquisa(nullptr, &con_);
    CodMun->setText(ToQString(pesquisa.PSelecionaMunicipio(FromQString(Cidade->text()), FromQString(Estado->text()))));
}

void TCadCid::btnImportaClick() {
    grAbrir->show();
    edtEndereco->setFocus();
}

// Closes the import box, both on cancel and after a finished import. Clearing the path also
// disables the import button through the textChanged handler.
void TCadCid::btnCancImportaClick() {
    edtEndereco->clear();
    grAbrir->hide();
    Barra->reset();
    SetPainel(0, "");
}

void TCadCid::PImportaMunicipios(const std::string& caminho) {
    cidades::TImportacao opcoes;
    opcoes.idTransacao = DbMirvano().IdTransacao();
    opcoes.status = [this](const std::string& t) {
        SetPainel(0, t);
        // Lets the status text repaint during a long import. It also lets clicks through, which is
        // why btnConfImportaClick disables the box's controls before starting.
        QApplication::processEvents();
    };
    opcoes.progresso = [this](int atual, int maximo) {
        Barra->setMaximum(maximo);
        Barra->setValue(atual);
    };
    cidades::PImportaMunicipios(con_, caminho, opcoes);
    // Reopens the table so that the grid and the lookups see the imported rows.
    tabela_->Abre();
}

void TCadCid::btnConfImportaClick() {
    plat::ScopedWaitCursor espera;
    for (QWidget* w : std::initializer_list<QWidget*>{edtEndereco, btnAbrir, btnConfImporta, btnCancImporta}) w->setEnabled(false);
    PImportaMunicipios(FromQString(edtEndereco->text()));
    // Enabled again before btnCancImportaClick clears the path: that clearing switches the import
    // button off. In the reverse order it would be left enabled with no path.
    for (QWidget* w : std::initializer_list<QWidget*>{edtEndereco, btnAbrir, btnConfImporta, btnCancImporta}) w->setEnabled(true);
    btnCancImportaClick();
}

void TCadCid::BtListaClick() {
    const bool alfabetica = plat::Confirm("Deseja emitir relatório em ordem alfabética?\rRespondendo \"Não\" o mesmo saíra "
                                          "em ordem de código.");
    // C gives up the report, V shows it in preview, and another answer prints it.
    const std::string escolha = PerguntaImpressao()();
    if (escolha != "C") {
        // The report reads through its own query, so the cursor of tabela_ stays on the city the
        // form is using.
        plat::db::Query q(con_);
        q.SetSQL(std::string("Select CodCidade, Cidade, Estado, CodMunicipio From Cidades Order By ") +
                 (alfabetica ? "Cidade" : "CodCidade"));
        TPrintFast impressora;
        impressora.SetPreview(escolha == "V");
        impressora.SetPageHeader(true);
        impressora.HeaderData.Title1 = TituloRelatorio();
        impressora.HeaderData.ColHeader1 = CabecalhoRelatorio();
        impressora.PageWidth = 77;
        ConfiguraRelatorio(impressora, "CadCid");
        if (impressora.ImprimeArquivo) {
            // A page file chosen at the prompt is printed as it was saved.
            impressora.imprimeSelecao();
        } else {
            for (q.Open(); !q.Eof(); q.Next()) {
                // Columns begin at 0, 28 and 71 on a page 77 wide, leaving 6 positions for the
                // state. Moving one means moving its heading in CabecalhoRelatorio too.
                impressora.imprime("", q.FieldByName("CODCIDADE").AsString(), 0, false);
                impressora.imprime("", q.FieldByName("CIDADE").AsString(), 28, false);
                impressora.imprime("", q.FieldByName("ESTADO").AsString(), 71, true);
            }
            impressora.novaPagina();
            impressora.finaliza();
        }
    }
    show();
}

// Empty because BtListaClick prints its own lines from its query.
void TCadCid::LinhaRelatorio(TPrintFast&) {}

bool TCadCid::TeclaEnter(QObject* obj) {
    // Returns true whatever the check said, so Enter is consumed even on a refused value. Focus
    // advances only if the check passed and the field still holds it, since a message or the check
    // itself may have moved it.
    auto segue = [this](QWidget* w, bool ok) {
        if (ok && w->hasFocus()) focusNextChild();
        return true;
    };
    if (obj == Codigo) {
        const bool ok = CodigoExit2();
        ultimaTecla_ = 0;
        return segue(Codigo, ok);
    }
    if (obj == Cidade) return segue(Cidade, CidadeExit2());
    if (obj == Estado) return segue(Estado, EstadoExit2());
    if (obj == edtAliqIRRFServc || obj == edtAliqIRRFProd) {
        const bool ok = FValidaAliquota(static_cast<TNumEdit*>(obj));
        ultimaTecla_ = 0;
        return segue(static_cast<QWidget*>(obj), ok);
    }
    // Enter in the search box runs the search; when the field is being left by Tab, the base
    // handles the key.
    if (obj == EdtPesquisa && !SaidaPorTab()) {
        BtLocalizarClick();
        return true;
    }
    // With no path typed, Enter leads to the button that opens the file dialog; with one, the base
    // takes over.
    if (obj == edtEndereco && plat::Trim(FromQString(edtEndereco->text())).empty()) {
        btnAbrir->setFocus();
        return true;
    }
    return TFCadastroPadrao::TeclaEnter(obj);
}

bool TCadCid::TeclaGrade(QObject* obj, QKeyEvent* k) {
    // No deletion from the grid here.
    if (obj == Grade && k->key() == Qt::Key_Delete) return true;
    // Takes the row under the cursor: Voltacons shows whatever city tabela_ stands on.
    if (obj == Grade && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        textoPesquisa_.clear();
        Voltacons();
        return true;
    }
    return TFCadastroPadrao::TeclaGrade(obj, k);
}

bool TCadCid::SobeLivre(QObject* obj) {
    // Up moves back only from an edit box.
    return qobject_cast<QLineEdit*>(obj) == nullptr;
}

// Claims no key for this screen.
bool TCadCid::TeclaPropria(QObject*, QKeyEvent*) { return false; }

// Backs out one level, and the order of the tests decides which. Search or consultation comes
// first, then an open import box. An enabled BtCons means no operation is running, so the window
// closes; during an inclusion PExecutaOpcao has disabled it, and Esc cancels instead.
void TCadCid::TeclaEsc() {
    if (consulta_) {
        BtVoltarClick();
    } else if (grAbrir->isVisible()) {
        btnCancImportaClick();
    } else if (BtCons->isEnabled()) {
        FechaJanela();  // the screen's own way out: asked nothing
    } else {
        BtCancelarClick();
    }
}
