/*
 * Runs the screen on which a customer's delivery places are listed, edited, removed and saved.
 * Choosing a customer loads the places into locais_, an in-memory row set shown in the grid; "+"
 * validates the edit line and puts it into that set, and "Gravar" hands the set and the ids to
 * delete to TLocalEntregaController. indiceEditado_ says whether the line is a new place (0) or an
 * existing row, and nivel_ decides what the user may do. eventFilter() drives the keyboard, and
 * validates a field when it is left by Enter or Tab. The state must be filled before the city,
 * because the city code is looked up in a list filtered by state.
 */
#include "backoffice/customer-satellites/ficha/ui/frmlocalentrega.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/qt/aolado.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/teclas.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"
#include "records/sessao.h"
#include "general/cidades.h"
#include "backoffice/customer-satellites/ficha/localentrega.h"
#include "backoffice/customer-satellites/ui/listasuspensa.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/lookups/cepservice.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

const char* const kMascaraCepLocal = "99999-999;0;_";

std::string T(const QLineEdit* e) { return FromQString(e->text()); }
std::string Aparado(const QLineEdit* e) { return plat::Trim(T(e)); }

void Alerta(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto, "Alerta"); }

plat::qt::GridColumn ColunaDoLocal(const char* campo, const char* titulo) {
    plat::qt::GridColumn c;
    c.field = campo;
    c.caption = titulo;
    return c;
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; testing for one alone
// would leave the other dead.
bool EhEnter(int tecla) { return tecla == Qt::Key_Return || tecla == Qt::Key_Enter; }

} // namespace

// True means the text is refused. FValidaCampo then shows no alert of its own and just puts the
// focus back on the field.
bool possuiCaracterInvalido(const std::string& texto, const std::string& legenda) {
    return ValidaCaracteresXML(texto, legenda);
}

// Returns the pointer by reference, so the same call reads it, sets it and clears it. It starts as
// null.
TFrmLocalEntrega*& TFrmLocalEntrega::Instancia() {
    static TFrmLocalEntrega* instancia = nullptr;
    return instancia;
}

TFrmLocalEntrega::TFrmLocalEntrega(QWidget* parent)
    : QWidget(parent), locais_(std::make_unique<plat::RowSet>()), estados_(std::make_unique<plat::RowSet>()),
      cidades_(std::make_unique<plat::RowSet>()) {
    setObjectName("FrmLocalEntrega");
    setWindowTitle(ToQString("Locais de Entrega"));
    setWindowFlags(Qt::Window);
    auto* raiz = new QVBoxLayout(this);
    frameCliente = new TFreCliente(this);
    raiz->addWidget(frameCliente);
    auto* g = new QGridLayout;
    // Each logical column takes two grid columns, the label and then the edit: coluna 1 puts the
    // label in grid column 2 and the edit in 3. The "rotulo" property is what FValidaCampo puts in
    // its message, so an edit made without this helper would be refused with a nameless text.
    auto edit = [this, g](QLineEdit*& e, const char* nome, const char* rotulo, int tamanho, int tag, int linha,
                          int coluna) {
        e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaxLength(tamanho);
        e->setProperty("tag", tag);
        e->setProperty("rotulo", ToQString(rotulo));
        g->addWidget(new QLabel(ToQString(rotulo), this), linha, coluna * 2);
        g->addWidget(e, linha, coluna * 2 + 1);
    };
    auto botao = [this](QPushButton*& b, const char* nome, const char* texto) {
        b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        b->setAutoDefault(false);
    };
    edit(edtLocalEntrega, "edtLocalEntrega", "Local de Entrega", 50, 1, 0, 0);
    // Built by hand because it is not a plain QLineEdit, but placed in grid columns 2 and 3, where
    // the helper would put coluna 1.
    edtCEP = new plat::qt::MaskedEdit(kMascaraCepLocal, this);
    edtCEP->setObjectName("edtCEP");
    g->addWidget(new QLabel(ToQString("Cep"), this), 0, 2);
    g->addWidget(edtCEP, 0, 3);
    botao(btnCep, "btnCep", "...");
    btnCep->setToolTip(ToQString("Clique aqui p/ atualizar o endereço de acordo com o CEP digitado."));
    g->addWidget(btnCep, 0, 4);
    edit(edtEndereco, "edtEndereco", "Endereço", 60, 2, 1, 0);
    edit(edtNumero, "edtNumero", "Número", 5, 3, 1, 1);
    edit(edtComplemento, "edtComplemento", "Complemento", 60, 0, 2, 0);
    edit(edtBairro, "edtBairro", "Bairro", 30, 4, 2, 1);
    edit(edtEstado, "edtEstado", "Estado", 2, 5, 3, 0);
    edit(edtCodCidade, "edtCodCidade", "Cidade", 5, 0, 3, 1);
    cmbMostraCidade = new QComboBox(this);
    cmbMostraCidade->setObjectName("cmbMostraCidade");
    g->addWidget(cmbMostraCidade, 3, 4);
    raiz->addLayout(g);
    auto* linhaBotoes = new QHBoxLayout;
    botao(btnInfo, "btnInfo", "?");
    botao(btnIncluirEntrega, "btnIncluirEntrega", "+");
    btnIncluirEntrega->setToolTip(ToQString("Incluir/Atualizar"));
    botao(btnLimparEntrega, "btnLimparEntrega", "-");
    btnLimparEntrega->setToolTip(ToQString("Limpar"));
    lblEmAlteracao = new QLabel(ToQString("Em alteração"), this);
    lblEmAlteracao->setObjectName("lblEmAlteracao");
    lblEmAlteracao->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{btnInfo, btnIncluirEntrega, btnLimparEntrega, lblEmAlteracao})
        linhaBotoes->addWidget(w);
    // The postcode's look-up and the name's help are the clerk's by click and key: Enter through a
    // place never stops on them (it would look the address up again over the one kept).
    plat::qt::BotaoAoLado(btnCep, QKeySequence(Qt::ALT | Qt::Key_E));
    plat::qt::BotaoAoLado(btnInfo, QKeySequence(Qt::ALT | Qt::Key_J));
    raiz->addLayout(linhaBotoes);
    // The fields are created before the model, which is built over this row set and refers to the
    // same field names.
    TLocalEntregaController::CriaTabelaLocais(*locais_);
    grdLocaisEntrega = new QTableView(this);
    grdLocaisEntrega->setObjectName("grdLocaisEntrega");
    modelo_ = new plat::qt::RowSetModel(
        *locais_,
        {ColunaDoLocal("DESCRICAO", "Local de entrega"), ColunaDoLocal("ENDERECO", "Endereço"),
         ColunaDoLocal("NUMERO", "Número"), ColunaDoLocal("COMPLEMENTO", "Complemento"),
         ColunaDoLocal("BAIRRO", "Bairro"), ColunaDoLocal("CIDADE", "Cidade"), ColunaDoLocal("ESTADO", "Estado"),
         ColunaDoLocal("CEP", "CEP")},
        this);
    grdLocaisEntrega->setModel(modelo_);
    grade_ = std::make_unique<plat::qt::GridHelper>(*grdLocaisEntrega, *modelo_, true);
    raiz->addWidget(new QLabel(ToQString("Para editar uma configuração, dê duplo clique sobre o registro."), this));
    raiz->addWidget(grdLocaisEntrega);
    raiz->addWidget(
        new QLabel(ToQString("Para deletar uma configuração, selecione o registro e pressione CTRL + DELETE"), this));
    auto* rodape = new QHBoxLayout;
    botao(btnGravar, "btnGravar", "&Gravar");
    botao(btnLimpar, "btnLimpar", "&Limpar");
    botao(btnSair, "btnSair", "&Sair");
    for (QPushButton* b : {btnGravar, btnLimpar, btnSair}) rodape->addWidget(b);
    raiz->addLayout(rodape);

    connect(btnInfo, &QPushButton::clicked, this, [] {
        plat::ShowMessage(plat::MsgKind::Information,
                          "Informe um nome que identifique este local de entrega.\rExemplo: \"Obra do centro\"");
    });
    connect(btnCep, &QPushButton::clicked, this, [this] { PPreencheEnderecoCep(); });
    connect(btnIncluirEntrega, &QPushButton::clicked, this, [this] { btnIncluirEntregaClick(); });
    connect(btnLimparEntrega, &QPushButton::clicked, this, [this] { PLimpaEntrega(); });
    connect(btnGravar, &QPushButton::clicked, this, [this] { btnGravarClick(); });
    connect(btnLimpar, &QPushButton::clicked, this, [this] { PLimpaTela(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { close(); });
    connect(grdLocaisEntrega, &QTableView::clicked, this, [this] { grdLocaisEntregaCellClick(); });
    connect(grdLocaisEntrega, &QTableView::doubleClicked, this, [this] { grdLocaisEntregaDblClick(); });
    // textChanged fires for setText() as well as for typing, so filling the state from code also
    // rebuilds the city list. That is why the state is set before the city code wherever both are
    // filled.
    connect(edtEstado, &QLineEdit::textChanged, this, [this] { FiltraCidades(Aparado(edtEstado)); });
    connect(edtCodCidade, &QLineEdit::textChanged, this, [this] {
        // The selection is dropped first, so an empty code leaves no city showing. An unknown code
        // ends the same way, since findData() then gives -1.
        cmbMostraCidade->setCurrentIndex(-1);
        const std::string cod = Aparado(edtCodCidade);
        if (!cod.empty()) cmbMostraCidade->setCurrentIndex(cmbMostraCidade->findData(ToQString(cod)));
    });
    // activated fires on the user's own choice and not on setCurrentIndex(). The code edit and the
    // list can therefore update each other without going round in a loop.
    connect(cmbMostraCidade, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (i >= 0) edtCodCidade->setText(cmbMostraCidade->itemData(i).toString());
    });

    roda_ = std::make_unique<plat::qt::WheelFilter>();
    plat::db::Connection& con = TConexao::get().getConexao();
    // The frame receives the address of UltimaTecla, the value eventFilter() keeps up to date, and
    // so must not outlive it.
    frameCliente->PConfigura(&con, btnGravar, false, &UltimaTecla);
    TLocalEntregaController::get().carregaEstados(*estados_);
    TLocalEntregaController::get().carregaCidades(*cidades_);
    // No two-letter state equals "XXX", so this empties the city list until a state is known.
    FiltraCidades("XXX");
    PVerificaNivelAcesso();
    btnGravar->setEnabled(false);
    idsExcluir_.clear();
    plat::qt::FiltraControlesDaTela(this, this);
    // Qt calls the filter installed last first, so from here this screen sees the customer code's
    // keys ahead of the filters already on that edit.
    frameCliente->edCodCliente->installEventFilter(this);
    // After the screen's own filters: keys typed in the open list belong to the list.
    new satelites::FechamentoLista(cmbMostraCidade, [this](int tecla) {
        if (!satelites::TeclaFechaSemSeguir(tecla)) focusNextChild();
    });
}

TFrmLocalEntrega::~TFrmLocalEntrega() {
    // closeEvent() may have cleared the pointer already, and another window may have been
    // registered since. Comparing with this keeps a late destruction from wiping out the newer
    // one.
    if (Instancia() == this) Instancia() = nullptr;
    // The view's model goes before the rows it watches.
    grade_.reset();
    delete modelo_;
}

// An empty result is how the rest of the screen recognises that no customer is chosen.
std::string TFrmLocalEntrega::CodigoCliente() const { return plat::Trim(FromQString(frameCliente->edCodCliente->text())); }

// The widgets that open and close together with the edit line. The grid and the "+" and "-"
// buttons are left out, because they are switched by rules of their own.
std::vector<QWidget*> TFrmLocalEntrega::CamposLocal() const {
    return {edtLocalEntrega, edtCEP, btnCep, edtEndereco, edtNumero, edtComplemento, edtBairro, edtEstado, edtCodCidade,
            cmbMostraCidade};
}

// Rebuilds the city list for one state. Each item shows the name and the code, but its data is the
// code alone, and that is what findData() searches in the other methods. The state passed in is
// upper-cased while the rows' ESTADO is compared as it stands. The loop leaves the cidades_ cursor
// at the end, so callers must not count on its position.
void TFrmLocalEntrega::FiltraCidades(const std::string& uf) {
    const QString atual = cmbMostraCidade->currentData().toString();
    cmbMostraCidade->clear();
    for (cidades_->First(); !cidades_->Eof(); cidades_->Next()) {
        if (cidades_->FieldByName("ESTADO").AsString() != plat::UpperCase(uf)) continue;
        const std::string cod = cidades_->FieldByName("CODCIDADE").AsString();
        cmbMostraCidade->addItem(ToQString(cidades_->FieldByName("CIDADE").AsString() + " - " + cod), ToQString(cod));
    }
    // A city already chosen stays chosen when it belongs to the new state too; otherwise
    // findData() gives -1 and nothing is selected.
    cmbMostraCidade->setCurrentIndex(atual.isEmpty() ? -1 : cmbMostraCidade->findData(atual));
}

// Sets nivel_, which the other methods compare as text. A top user gets 3 without a query; for
// others the level comes from the "LOCENTRG" routine. Level "1" can neither use "+" nor open the
// fields, and removing a place takes "3", so "2" can add and change but not delete.
void TFrmLocalEntrega::PVerificaNivelAcesso() {
    const int n = EhUsuarioTopo(NomeUsuarioLogado)
                      ? 3
                      : TFuncoes::nivelAcesso(TConexao::get().getConexao(), NomeUsuarioLogado, "LOCENTRG");
    nivel_ = std::to_string(n);
    btnIncluirEntrega->setEnabled(nivel_ != "1");
}

// Asking to open the fields has no effect at level "1": they stay closed whatever the caller
// passes. Callers can therefore ask without checking the level themselves.
void TFrmLocalEntrega::PHabilitaCampos(bool habilita) {
    for (QWidget* w : CamposLocal()) w->setEnabled(habilita && nivel_ != "1");
}

// Ends whatever edit was under way and leaves the line ready for a new place. Setting
// indiceEditado_ to 0 makes the next "+" append instead of update, and emptying cepDoEndereco_
// lets the next postcode be looked up. The grid is enabled again because a double click disables
// it. Places already in locais_ are not touched.
void TFrmLocalEntrega::PLimpaEntrega() {
    for (QLineEdit* e : {edtLocalEntrega, edtEndereco, edtNumero, edtComplemento, edtBairro, edtEstado, edtCodCidade})
        e->clear();
    edtCEP->Clear();
    cepDoEndereco_.clear();
    FiltraCidades("XXX");
    indiceEditado_ = 0;
    lblEmAlteracao->setVisible(false);
    grdLocaisEntrega->setEnabled(true);
    locais_->First();
    PHabilitaCampos(true);
    edtLocalEntrega->setFocus();
}

// Returns the whole screen to "no customer". Unsaved places and pending deletions are dropped
// without a question, so callers that need a confirmation must ask first, as the Escape key does.
void TFrmLocalEntrega::PLimpaTela() {
    PLimpaEntrega();
    // PLimpaEntrega() has just opened the fields; they are closed again because no place can be
    // typed before a customer is chosen.
    PHabilitaCampos(false);
    PVerificaNivelAcesso();
    btnGravar->setEnabled(false);
    locais_->EmptyDataSet();
    lblEmAlteracao->setVisible(false);
    grdLocaisEntrega->setEnabled(true);
    idsExcluir_.clear();
    frameCliente->edCodCliente->clear();
    frameCliente->edMostraCliente->clear();
    frameCliente->edCodCliente->setEnabled(true);
    frameCliente->edMostraCliente->setEnabled(true);
    // Comes last because PLimpaEntrega() moved the focus to the place's name, and because a
    // disabled widget cannot take the focus: the code has to be enabled first.
    frameCliente->edCodCliente->setFocus();
}

void TFrmLocalEntrega::frameClienteedCodClienteExit() {
    // The frame's own exit handling runs before the code is read, so that the test and the load
    // below use the code as it stands afterwards.
    frameCliente->edCodClienteExit();
    if (CodigoCliente().empty()) return;
    TLocalEntregaController::get().carregaLocaisEntrega(CodigoCliente(), *locais_);
    PHabilitaCampos(true);
    edtLocalEntrega->setFocus();
}

// Shows the alert, returns the focus to the field and gives false, so that a validator can refuse
// in a single return statement. With limpa the content is erased as well; callers leave it false
// where the user should correct the text instead of typing it again.
bool TFrmLocalEntrega::Recusa(QWidget* campo, const std::string& texto, bool limpa) {
    Alerta(texto);
    // A disabled widget cannot take the focus, so the line is opened before setFocus().
    if (!campo->isEnabled()) PHabilitaCampos(true);
    if (limpa) {
        if (auto* m = dynamic_cast<plat::qt::MaskedEdit*>(campo)) m->Clear();
        else if (auto* e = qobject_cast<QLineEdit*>(campo)) e->clear();
    }
    campo->setFocus();
    return false;
}

bool TFrmLocalEntrega::FValidaCampo(QLineEdit* campo) {
    const std::string rotulo = FromQString(campo->property("rotulo").toString());
    if (Aparado(campo).empty()) return Recusa(campo, rotulo + " não pode ficar em branco.", false);
    if (possuiCaracterInvalido(T(campo), rotulo)) {
        campo->setFocus();
        return false;
    }
    return true;
}

bool TFrmLocalEntrega::FValidaLocal() {
    if (!FValidaCampo(edtLocalEntrega)) return false;
    // While a row is being changed its own name is in the set and would count as a duplicate, so
    // the comparison is skipped.
    if (lblEmAlteracao->isVisible()) return true;
    const std::string nome = plat::UpperCase(Aparado(edtLocalEntrega));
    // Rows are read by index, which leaves the current row of locais_ where it was. Both sides are
    // trimmed and upper-cased, so " Obra do centro" clashes with a stored "OBRA DO CENTRO".
    for (int i = 0; i < locais_->RecordCount(); ++i)
        if (plat::UpperCase(plat::Trim(locais_->TextAt(i, locais_->FieldIndex("DESCRICAO")))) == nome)
            return Recusa(edtLocalEntrega, "Local de entrega já existente.", false);
    return true;
}

bool TFrmLocalEntrega::FValidaCep() {
    try {
        const std::string cep = edtCEP->Value();
        if (plat::Trim(plat::ReplaceAll(cep, "-", "")).empty()) return Recusa(edtCEP, "CEP não pode ficar em branco.", true);
        // Blanks are removed before counting, so a half-filled value does not pass on its padding:
        // "12345   " counts as 5 and is refused.
        if (plat::ReplaceAll(cep, " ", "").size() < 8) return Recusa(edtCEP, "Preencha todos os dígitos do CEP.", true);
        plat::db::Query q(TConexao::get().getConexao());
        q.SetSQL("SELECT BLOQUEIACEPNAOCADASTRADO FROM PARATLM");
        q.Open();
        // The postcode has to be registered just when the setting is "S". A missing row or another
        // value lets unknown postcodes through, and existeCep() is then not called.
        const bool bloqueia = !q.Eof() && plat::UpperCase(plat::Trim(q.Fields(0).AsString())) == "S";
        q.Close();
        if (bloqueia && !TLocalEntregaController::get().existeCep(cep)) {
            const std::string caminho = TSessao::get().getSistema() == 0 ? "Cadastros > Cidades/Estados/CEP > CEP"
                                                                          : "Cadastros > Clientes > CEP";
            return Recusa(edtCEP, "CEP não cadastrado.\rPara cadastrá-lo, acesse: " + caminho + ".", true);
        }
        return true;
    } catch (const std::exception& e) {
        // A failed query is neither a yes nor a no: the failure goes on to the caller with a
        // readable prefix instead of being shown as an unregistered postcode.
        throw plat::Exception(std::string("Houve um problema ao validar o CEP.\r") + plat::TextoDaFalha(e));
    }
}

bool TFrmLocalEntrega::FValidaEstado() {
    if (!FValidaCampo(edtEstado)) return false;
    const std::string uf = plat::UpperCase(Aparado(edtEstado));
    if (!estados_->Locate("ESTADO", plat::Variant(uf))) return Recusa(edtEstado, "O estado não está cadastrado.", true);
    // FValidaCidade() searches the city list, so the list has to match the state just accepted.
    FiltraCidades(uf);
    return true;
}

bool TFrmLocalEntrega::FValidaCidade() {
    // A closed field cannot be corrected by the user, so its content is accepted as it is.
    if (!edtCodCidade->isEnabled()) return true;
    const std::string cod = Aparado(edtCodCidade);
    if (cod.empty()) {
        // The user is in the list, choosing the city, so a code that is still blank is not refused
        // at this point.
        if (cmbMostraCidade->hasFocus()) return true;
        return Recusa(edtCodCidade, "Cidade não pode ficar em branco.", false);
    }
    // The list's data is searched with the five-position form of the code, so that "123" can be
    // typed for "00123".
    const std::string cheio = TFuncoes::strZero(cod, 5);
    const int i = cmbMostraCidade->findData(ToQString(cheio));
    if (i < 0) return Recusa(edtCodCidade, "Código da cidade não cadastrada.", true);
    edtCodCidade->setText(ToQString(cheio));
    // Setting the text selects the city through textChanged, but that signal does not fire when
    // the text is unchanged; selecting here covers that case.
    cmbMostraCidade->setCurrentIndex(i);
    return true;
}

// The checks stop at the first failure, which leaves the focus on the field at fault, so their
// order follows the screen. The state must come before the city because it filters the list the
// city is searched in. The complement is optional and is not checked.
bool TFrmLocalEntrega::FValidaEntrega() {
    if (!frameCliente->FValidaCliente()) return false;
    if (CodigoCliente().empty()) return false;
    return FValidaLocal() && FValidaCep() && FValidaCampo(edtEndereco) && FValidaCampo(edtNumero) &&
           FValidaCampo(edtBairro) && FValidaEstado() && FValidaCidade();
}

void TFrmLocalEntrega::PPreencheEnderecoCep() {
    const std::string cep = edtCEP->Value();
    if (plat::Trim(cep).empty()) return;
    // Remembers which postcode the address belongs to. On leaving the field, eventFilter()
    // compares against it, so passing through again does not overwrite an address the clerk has
    // corrected.
    cepDoEndereco_ = plat::OnlyDigits(cep);
    // The local table is asked first and the web service only when it has no answer. A failure of
    // the service leaves web null, which is treated like an unknown postcode.
    auto local = TLocalEntregaController::get().buscaCep(cep);
    std::unique_ptr<TJSONConsultaCEP> web;
    if (!local) {
        try {
            web = TLocalEntregaController::consultaCepWeb(cep);
        } catch (const std::exception&) {
            // Unknown to the service as well: handled below like an empty answer.
        }
    }
    if (!local && !web) {
        Recusa(edtCEP, "CEP não cadastrado.", true);
        return;
    }
    std::string rua;
    if (local) {
        edtCEP->SetValue(plat::OnlyDigits(local->Cep));
        // The street type is put in front when there is one: type "AV" and street "BRASIL" give
        // "AV. BRASIL"; a blank type gives the street alone.
        rua = plat::Trim(local->Tipoloc).empty() ? local->Rua : plat::Trim(local->Tipoloc) + ". " + local->Rua;
        edtBairro->setText(ToQString(plat::UpperCase(local->Bairro1)));
        edtEstado->setText(ToQString(plat::Trim(local->Uf)));
        // The list must hold this state's cities before the code is set, because the code's
        // textChanged handler selects the city from it.
        FiltraCidades(plat::Trim(local->Uf));
        edtCodCidade->setText(ToQString(local->Codcidade));
    } else {
        edtCEP->SetValue(plat::OnlyDigits(web->cep));
        rua = web->street;
        edtBairro->setText(ToQString(plat::UpperCase(web->neighborhood)));
        edtEstado->setText(ToQString(plat::UpperCase(web->state)));
        FiltraCidades(web->state);
        // The service gives the city's name but no code, so the code is found by name within the
        // state. The state is part of the match because cities in different states can share a
        // name.
        const std::string cidade = plat::UpperCase(web->city);
        for (cidades_->First(); !cidades_->Eof(); cidades_->Next())
            if (cidades_->FieldByName("ESTADO").AsString() == plat::UpperCase(web->state) &&
                plat::UpperCase(cidades_->FieldByName("CIDADE").AsString()) == cidade) {
                edtCodCidade->setText(ToQString(cidades_->FieldByName("CODCIDADE").AsString()));
                break;
            }
    }
    edtEndereco->setText(ToQString(plat::UpperCase(rua)));
    // The postcode knows the street, never the number or complement the clerk typed.
    if (!plat::Trim(rua).empty()) edtNumero->setFocus();
}

void TFrmLocalEntrega::PAtualizaEntrega() {
    // The order of these values is tied to the campos array below and to the endereco[n] indexes
    // used when the row is written; a value added or moved must change in all three places.
    const std::vector<plat::Variant> endereco = {edtCEP->Value(),  Aparado(edtEndereco), Aparado(edtNumero),
                                                 Aparado(edtComplemento), Aparado(edtBairro),
                                                 plat::UpperCase(Aparado(edtEstado)), Aparado(edtCodCidade)};
    const std::string nome = plat::UpperCase(Aparado(edtLocalEntrega));
    bool repetido = false;
    for (int i = 0; i < locais_->RecordCount() && !repetido; ++i) {
        // Each row is taken as equal until one of the seven address fields differs, and the outer
        // loop stops at the first row that matches in full. The row being edited is then
        // discounted through INDICE, otherwise saving it with its address unchanged would be
        // refused as a duplicate of itself.
        repetido = true;
        const char* campos[] = {"CEP", "ENDERECO", "NUMERO", "COMPLEMENTO", "BAIRRO", "ESTADO", "CODCIDADE"};
        for (int c = 0; c < 7 && repetido; ++c)
            repetido = plat::Trim(locais_->TextAt(i, locais_->FieldIndex(campos[c]))) == endereco[static_cast<std::size_t>(c)].AsString();
        if (repetido && indiceEditado_ != 0 && locais_->ValueAt(i, locais_->FieldIndex("INDICE")).AsInteger() == indiceEditado_) repetido = false;
    }
    // The default place may share its address with another one, so its name is exempt from the
    // duplicate rule.
    if (repetido && nome != "PADRÃO") {
        Alerta("Local de entrega já existente.");
    } else {
        if (indiceEditado_ != 0 && locais_->Locate("INDICE", plat::Variant(indiceEditado_))) {
            locais_->Edit();
        } else {
            locais_->Append();
            // ID and GRAVADO at 0 mark a row the database does not have yet. PRemoveLocal() reads
            // GRAVADO to tell whether a deletion has to be sent there.
            locais_->FieldByName("ID").AsInteger(0);
            locais_->FieldByName("GRAVADO").AsInteger(0);
        }
        locais_->FieldByName("CODCLIENTE").AsString(CodigoCliente());
        locais_->FieldByName("DESCRICAO").AsString(nome);
        locais_->FieldByName("CEP").AsString(endereco[0].AsString());
        locais_->FieldByName("ENDERECO").AsString(plat::UpperCase(endereco[1].AsString()));
        locais_->FieldByName("NUMERO").AsString(plat::UpperCase(endereco[2].AsString()));
        locais_->FieldByName("COMPLEMENTO").AsString(plat::UpperCase(endereco[3].AsString()));
        locais_->FieldByName("BAIRRO").AsString(plat::UpperCase(endereco[4].AsString()));
        locais_->FieldByName("ESTADO").AsString(endereco[5].AsString());
        locais_->FieldByName("CODCIDADE").AsString(endereco[6].AsString());
        locais_->FieldByName("CIDADE").AsString(plat::Trim(FromQString(cmbMostraCidade->currentText())));
        locais_->FieldByName("CANCELADO").AsInteger(0);
        locais_->Post();
        btnGravar->setEnabled(true);
    }
    // Runs after a refused duplicate as well, so in both cases the line ends empty and in the
    // state for a new place.
    PLimpaEntrega();
}

void TFrmLocalEntrega::btnIncluirEntregaClick() {
    if (FValidaEntrega()) PAtualizaEntrega();
}

// Copies the current row of locais_ into the edit line and records its INDICE, which turns the
// next "+" into an update of that row. It neither opens nor closes the fields; the two grid
// handlers do that in different ways.
void TFrmLocalEntrega::MostraLinha() {
    edtLocalEntrega->setText(ToQString(locais_->FieldByName("DESCRICAO").AsString()));
    edtCEP->SetValue(locais_->FieldByName("CEP").AsString());
    // The shown address already belongs to this postcode, so leaving the field does not look it up
    // again over the saved one.
    cepDoEndereco_ = plat::OnlyDigits(edtCEP->Value());
    edtEndereco->setText(ToQString(locais_->FieldByName("ENDERECO").AsString()));
    edtNumero->setText(ToQString(locais_->FieldByName("NUMERO").AsString()));
    edtComplemento->setText(ToQString(locais_->FieldByName("COMPLEMENTO").AsString()));
    edtBairro->setText(ToQString(locais_->FieldByName("BAIRRO").AsString()));
    edtEstado->setText(ToQString(locais_->FieldByName("ESTADO").AsString()));
    FiltraCidades(locais_->FieldByName("ESTADO").AsString());
    edtCodCidade->setText(ToQString(locais_->FieldByName("CODCIDADE").AsString()));
    indiceEditado_ = locais_->FieldByName("INDICE").AsInteger();
}

void TFrmLocalEntrega::grdLocaisEntregaCellClick() {
    if (locais_->RecordCount() == 0) return;
    MostraLinha();
    // A single click just shows the place; a double click is needed to change it.
    PHabilitaCampos(false);
    grdLocaisEntrega->setEnabled(true);
}

void TFrmLocalEntrega::grdLocaisEntregaDblClick() {
    if (locais_->RecordCount() == 0) return;
    MostraLinha();
    // The grid is blocked so that another row cannot be picked halfway through an edit.
    // PLimpaEntrega() opens it again.
    grdLocaisEntrega->setEnabled(false);
    if (plat::Trim(locais_->FieldByName("DESCRICAO").AsString()) != kLocalPadrao) {
        lblEmAlteracao->setVisible(true);
        PHabilitaCampos(true);
        edtLocalEntrega->setFocus();
        return;
    }
    PHabilitaCampos(false);
    if (nivel_ != "1") {
        PLimpaEntrega();
        btnGravar->setEnabled(false);
        plat::ShowMessage(plat::MsgKind::Warning,
                          "O endereço Padrão só pode ser alterado em Cadastro de Clientes -> Cobrança/Entrega/NF-e-> "
                          "Endereço de Entrega(Padrão).");
    }
    PHabilitaCampos(true);
    edtLocalEntrega->setFocus();
}

// Removes the current place after three checks: level "3", not the default place, and a
// confirmation whose default answer is no. The row is flagged as cancelled instead of being taken
// out of the set, and the database is not touched before "Gravar".
void TFrmLocalEntrega::PRemoveLocal() {
    if (locais_->RecordCount() == 0) return;
    if (nivel_ != "3") {
        Alerta("Usuário não tem permissão para excluir locais de entrega.");
    } else if (plat::Trim(locais_->FieldByName("DESCRICAO").AsString()) == kLocalPadrao) {
        Alerta("O endereço Padrão não pode ser excluído.");
    } else if (plat::ConfirmDefaultNo("Deseja excluir este local de entrega?")) {
        // Just the rows that came from the database need their ID queued for deletion. One added
        // in this session has GRAVADO 0, and flagging it is enough.
        if (locais_->FieldByName("GRAVADO").AsInteger() == 1) {
            idsExcluir_.push_back(locais_->FieldByName("ID").AsString());
            btnGravar->setEnabled(true);
        }
        locais_->Edit();
        locais_->FieldByName("CANCELADO").AsInteger(1);
        locais_->Post();
    }
    PLimpaEntrega();
}

void TFrmLocalEntrega::btnGravarClick() {
    if (!frameCliente->FValidaCliente()) return;
    bool gravou = false;
    try {
        gravou = TLocalEntregaController::get().gravaLocaisEntrega(*locais_, idsExcluir_);
    } catch (const std::exception& e) {
        // On a failure the method leaves before the reload, so the rows and the queued ids are
        // still here for another attempt.
        plat::ShowMessage(plat::MsgKind::Error, e.what());
        return;
    }
    if (!gravou) return;
    plat::ShowMessage(plat::MsgKind::Information, "Locais de entrega gravados com sucesso.");
    if (CodigoCliente().empty()) PLimpaTela();
    // Reading the places back replaces the in-memory rows, so those just added are shown as the
    // database now holds them.
    TLocalEntregaController::get().carregaLocaisEntrega(CodigoCliente(), *locais_);
    PHabilitaCampos(true);
    edtLocalEntrega->setFocus();
    btnGravar->setEnabled(false);
}

bool TFrmLocalEntrega::eventFilter(QObject* obj, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(obj);
    if (event->type() == QEvent::KeyPress && w) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Recorded before anything else, because FocusOut below uses it to tell how a field was
        // left.
        UltimaTecla = k->key();
        if (plat::qt::EnterPressionaBotaoDeComando(w, k)) return true;
        // The city code takes digits only (Backspace and the moving keys pass).
        if (w == edtCodCidade && !k->text().isEmpty() && k->text().at(0).isPrint() && !k->text().at(0).isDigit())
            return true;
        if (w == grdLocaisEntrega && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
            PRemoveLocal();
            return true;
        }
        // Tab on a filled customer code does the same as Enter and loads the places. On an empty
        // code it falls through and moves on as usual.
        if (w == frameCliente->edCodCliente && plat::qt::TabAdiante(k) && !CodigoCliente().empty()) {
            frameClienteedCodClienteExit();
            UltimaTecla = 0;
            return true;
        }
        if (EhEnter(k->key())) {
            if (w == frameCliente->edCodCliente) {
                frameClienteedCodClienteExit();
                UltimaTecla = 0;
                return true;
            }
            // focusNextChild() delivers FocusIn before it returns, so the flag is true just while
            // EntradaCidade() may run because of this Enter. Left true, it would make a later
            // mouse click on the city look like an arrival by Enter.
            movendoComEnter_ = true;
            focusNextChild();
            movendoComEnter_ = false;
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // With nothing typed, Escape closes the window. Otherwise it asks and then clears the
            // screen but leaves it open, so a second Escape is needed to close it.
            const bool vazio = CodigoCliente().empty() && Aparado(edtLocalEntrega).empty();
            if (vazio) close();
            else if (plat::ConfirmDefaultNo("Deseja cancelar essa operação?")) PLimpaTela();
            return true;
        }
        // The grid and an open city list need the arrows for their own rows; on the other controls
        // the arrows move the focus.
        const bool livre = w == grdLocaisEntrega || (w == cmbMostraCidade && cmbMostraCidade->view()->isVisible());
        if (k->key() == Qt::Key_Up && !livre) return focusPreviousChild(), true;
        if (k->key() == Qt::Key_Down && !livre) return focusNextChild(), true;
    } else if (event->type() == QEvent::KeyRelease) {
        UltimaTecla = 0;
    } else if (event->type() == QEvent::FocusIn && (w == edtCodCidade || w == cmbMostraCidade)) {
        EntradaCidade();
    } else if (event->type() == QEvent::FocusOut && w && (EhEnter(UltimaTecla) || UltimaTecla == Qt::Key_Tab)) {
        // Cleared before validating: an alert or a setFocus() in a validator causes further
        // FocusOut events, which would otherwise start another validation.
        UltimaTecla = 0;
        if (w == edtLocalEntrega) FValidaLocal();
        else if (w == edtEndereco || w == edtNumero || w == edtBairro) FValidaCampo(static_cast<QLineEdit*>(w));
        else if (w == edtEstado) FValidaEstado();
        else if (w == edtCEP && FValidaCep() &&
                 (plat::OnlyDigits(edtCEP->Value()) != cepDoEndereco_ || (Aparado(edtEndereco).empty() && Aparado(edtBairro).empty())))
            PPreencheEnderecoCep();
        else if (w == edtCodCidade || w == cmbMostraCidade) FValidaCidade();
    }
    return QWidget::eventFilter(obj, event);
}

void TFrmLocalEntrega::EntradaCidade() {
    // With the line still blank the user is only passing through, so the missing state is not
    // reported.
    if (Aparado(edtLocalEntrega).empty() && plat::Trim(plat::ReplaceAll(edtCEP->Value(), "-", "")).empty() &&
        Aparado(edtEndereco).empty() && Aparado(edtNumero).empty() && Aparado(edtBairro).empty() &&
        Aparado(edtEstado).empty())
        return;
    const std::string uf = plat::UpperCase(Aparado(edtEstado));
    if (uf.empty()) {
        Alerta("O estado não pode ficar em branco.");
        edtEstado->clear();
        edtEstado->setFocus();
        return;
    }
    if (!estados_->Locate("ESTADO", plat::Variant(uf))) {
        Alerta("O estado não está cadastrado.");
        edtEstado->setFocus();
        return;
    }
    if (!movendoComEnter_ || !Aparado(edtCodCidade).empty()) return;
    // The clerk came with Enter and has no city code: the list of the state's cities opens, on
    // the list itself, once the focus change is over.
    QTimer::singleShot(0, cmbMostraCidade, [this] {
        // Checked again because this runs on a later turn of the event loop, when the fields may
        // have been closed or the list opened already.
        if (!cmbMostraCidade->isEnabled() || !cmbMostraCidade->isVisible() || cmbMostraCidade->view()->isVisible())
            return;
        cmbMostraCidade->setFocus();
        cmbMostraCidade->showPopup();
    });
}

void TFrmLocalEntrega::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
    // showEvent can come more than once in a window's life; the screen is reset only when no
    // customer is chosen, so work in progress survives being hidden and shown.
    if (CodigoCliente().empty()) PLimpaTela();
}

// The places are kept by "+" and written by "&Gravar": no operation of the screen's own is named.
std::string TFrmLocalEntrega::EdicaoAberta() const { return ""; }

bool TFrmLocalEntrega::PerdeDigitacao() const {
    // An enabled "Gravar" means places or deletions not yet saved, and the visible label means a
    // stored row is being changed. Both depend on the button being disabled again after a save or
    // a reset.
    if (btnGravar->isEnabled() || lblEmAlteracao->isVisible()) return true;
    // The line is open for a new place and holds what the clerk typed there (a place shown from
    // the list leaves the line closed).
    if (!edtLocalEntrega->isEnabled()) return false;
    for (const QLineEdit* e : {edtLocalEntrega, edtEndereco, edtNumero, edtComplemento, edtBairro, edtEstado, edtCodCidade})
        if (!Aparado(e).empty()) return true;
    return !plat::OnlyDigits(edtCEP->Value()).empty();
}

std::string TFrmLocalEntrega::PerguntaAoFechar() const {
    return "Foram feitas alterações que não foram gravadas.\rDeseja realmente cancelar essa operação?";
}

void TFrmLocalEntrega::closeEvent(QCloseEvent* event) {
    roda_.reset();
    // The pointer is cleared at once because the object itself goes later: Qt reads
    // WA_DeleteOnClose after this handler and defers the deletion. Code asking for the instance in
    // between does not get a window that is about to disappear.
    if (Instancia() == this) Instancia() = nullptr;
    setAttribute(Qt::WA_DeleteOnClose, true);
    event->accept();
}
