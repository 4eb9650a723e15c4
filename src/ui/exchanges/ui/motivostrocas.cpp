/*
 * Lets the user include, alter, delete, look up and print the reasons for exchanges. A mode button
 * sets modo_ and locks the other commands; the record then comes from a typed code or from the
 * grid and is kept in atual_, with carregado_ telling that it is there. Saving and deleting go
 * through TTroca_motivosDao inside a transaction on conexao_. Reinicia brings the screen back to
 * idle, which the rest of the code recognises by an empty modo_. Enter and Escape are handled by
 * the event filter, which also starts the lookup of a typed code.
 */
#include "ui/exchanges/ui/motivostrocas.h"

#include <typeinfo>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "core/conexao.h"
#include "core/inicio.h"
#include "core/messageutil.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"
#include "ui/exchanges/motivos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// Both tables are indexed by button tag minus 1 and must keep the order of the modos array in the
// constructor. Tag 3, for example, gives 'E' and "Exclusão".
const char* const kModos = "IAECLP";
const char* const kDicas[] = {"Inclusão", "Alteração", "Exclusão", "Consulta", "Imprimir", "Pesquisa"};
} // namespace

// The function object is a local static, so the returned reference is shared by all instances, and
// assigning to it replaces the output for the whole program. The default joins the lines with "\r"
// into one message. Assigning an empty function silences the report, because imprime tests it
// before the call.
std::function<void(const std::vector<std::string>&)>& TFrmMotivosTrocas::MostraRelatorio() {
    static std::function<void(const std::vector<std::string>&)> f = [](const std::vector<std::string>& linhas) {
        std::string texto;
        for (const auto& l : linhas) texto += l + "\r";
        plat::ShowMessage(plat::MsgKind::Information, texto);
    };
    return f;
}

TFrmMotivosTrocas::TFrmMotivosTrocas(plat::db::Connection& conexao, const std::string& nivel, QWidget* parent)
    : QDialog(parent), conexao_(conexao), nivel_(nivel) {
    setObjectName("FrmMotivosTrocas");
    setWindowTitle(ToQString("Motivos de trocas"));
    auto* l = new QVBoxLayout(this);
    auto* campos = new QGridLayout();
    campos->addWidget(new QLabel(ToQString("Código"), this), 0, 0);
    edtCodigo = new QLineEdit(this);
    edtCodigo->setObjectName("edtCodigo");
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the conversion in
    // edtCodigoExit cannot overflow.
    edtCodigo->setMaxLength(9);
    // With no validator, letters can be typed; edtCodigoExit is what turns them away.
    edtCodigo->setValidator(nullptr);
    campos->addWidget(edtCodigo, 0, 1);
    campos->addWidget(new QLabel(ToQString("Descrição"), this), 1, 0);
    edtDescricao = new QLineEdit(this);
    edtDescricao->setObjectName("edtDescricao");
    // Matches the 30 characters of the Descricao field in cdsMotivos; change the two together.
    edtDescricao->setMaxLength(30);
    campos->addWidget(edtDescricao, 1, 1);
    l->addLayout(campos);
    auto* botoes = new QHBoxLayout();
    auto botao = [&](QPushButton*& b, const char* nome, const char* texto) {
        b = new QPushButton(ToQString(texto), this);
        b->setObjectName(nome);
        // In a QDialog, buttons are auto-default, and Enter in an edit could press one. Here Enter
        // has to move the focus instead, as eventFilter does.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    };
    botao(btnIncluir, "btnIncluir", "&Inclusão");
    botao(btnAlterar, "btnAlterar", "&Alteração");
    botao(btnExcluir, "btnExcluir", "&Exclusão");
    botao(btnConsultar, "btnConsultar", "&Consulta");
    botao(btnListar, "btnListar", "&Lista");
    botao(btnPesquisar, "btnPesquisar", "&Pesquisa");
    botao(btnOk, "btnOk", "&Ok");
    botao(btnCancelar, "btnCancelar", "&Cancelar");
    botao(btnVoltar, "btnVoltar", "&Voltar");
    botao(btnSair, "btnSair", "&Sair");
    l->addLayout(botoes);
    grdMotivos = new QTableView(this);
    grdMotivos->setObjectName("grdMotivos");
    grdMotivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(grdMotivos);
    barraStatus = new QStatusBar(this);
    barraStatus->setObjectName("barraStatus");
    l->addWidget(barraStatus);

    cdsMotivos.AddField("Codigo", plat::FieldType::Integer);
    cdsMotivos.AddField("Descricao", plat::FieldType::String, 30);
    // The model is built on cdsMotivos and the helper on the view and the model, so this order
    // matters, and the destructor undoes it backwards.
    modelo_ = std::make_unique<plat::qt::RowSetModel>(cdsMotivos);
    grdMotivos->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*grdMotivos, *modelo_, true);

    QPushButton* modos[] = {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar};
    // i is captured by value; a reference would dangle once the loop ends. The tag passed on runs
    // from 1 to 6.
    for (int i = 0; i < 6; ++i) connect(modos[i], &QPushButton::clicked, this, [this, i] { BotaoModoClick(i + 1); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnVoltar, &QPushButton::clicked, this, [this] { btnVoltarClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdMotivos, &QTableView::doubleClicked, this, [this] { grdMotivosEscolhe(); });
    // Only these three widgets pass through eventFilter. Keys pressed on a button keep Qt's normal
    // handling.
    edtCodigo->installEventFilter(this);
    grdMotivos->installEventFilter(this);
    edtDescricao->installEventFilter(this);
    Reinicia();
}

// The helper refers to the model, so it is released first. Both go before the base class deletes
// the child widgets, among them the grid.
TFrmMotivosTrocas::~TFrmMotivosTrocas() {
    grade_.reset();
    modelo_.reset();
}

// Level "1" may only search, consult and list, level "3" may do everything, and any other value,
// such as "2", may include and alter but not delete.
void TFrmMotivosTrocas::habilitaPorNivel() {
    btnPesquisar->setEnabled(true);
    btnConsultar->setEnabled(true);
    btnListar->setEnabled(true);
    btnIncluir->setEnabled(nivel_ != "1");
    btnAlterar->setEnabled(nivel_ != "1");
    btnExcluir->setEnabled(nivel_ == "3");
}

// Emptying modo_ matters beyond the display: it makes Escape close the dialog instead of
// cancelling. Disabling edtCodigo also makes edtCodigoExit return at once, so no lookup can start
// while idle.
void TFrmMotivosTrocas::Reinicia() {
    modo_.clear();
    edtCodigo->clear();
    edtDescricao->clear();
    edtCodigo->setEnabled(false);
    edtDescricao->setEnabled(false);
    carregado_ = false;
    atual_ = TTroca_motivos();
    grdMotivos->setVisible(false);
    barraStatus->clearMessage();
    habilitaPorNivel();
    btnOk->setEnabled(false);
    btnCancelar->setEnabled(false);
    btnSair->setEnabled(true);
    btnVoltar->setEnabled(true);
}

void TFrmMotivosTrocas::BotaoModoClick(int tag) {
    if (tag < 1 || tag > 6) return;
    modo_ = std::string(1, kModos[tag - 1]);
    barraStatus->showMessage(ToQString(kDicas[tag - 1]));
    // Everything is locked first, and each branch below enables only what its mode needs. Voltar
    // and Sair are not in the list, so there is a way out in every mode.
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar, btnOk, btnCancelar})
        b->setEnabled(false);
    if (modo_ == "L") {
        imprime();
        Reinicia();
        return;
    }
    if (modo_ == "I") {
        btnOk->setEnabled(true);
        btnCancelar->setEnabled(true);
        edtCodigo->setEnabled(false);
        edtDescricao->setEnabled(true);
        edtDescricao->setFocus();
        return;
    }
    // "P" is only a passing mode: listaGrade changes it to "C", or resets the screen when there is
    // nothing to list.
    if (modo_ == "P") {
        listaGrade();
        return;
    }
    btnCancelar->setEnabled(true);
    // Without a loaded record the code has to be typed first, and edtCodigoExit carries on from
    // there. With one, for instance when Alteração is pressed after a consultation, the mode acts
    // on atual_ straight away.
    if (!carregado_) {
        edtCodigo->setEnabled(true);
        edtCodigo->setFocus();
    } else if (modo_ == "C") {
        btnListar->setEnabled(true);
        btnAlterar->setEnabled(nivel_ != "1");
        btnExcluir->setEnabled(nivel_ == "3");
    } else if (modo_ == "E") {
        // The screen is reset whether the user confirmed the deletion or declined it.
        excluiMotivo();
        Reinicia();
    } else if (modo_ == "A") {
        edtDescricao->setEnabled(true);
        btnOk->setEnabled(true);
        edtCodigo->setEnabled(false);
        edtDescricao->setFocus();
    }
}

void TFrmMotivosTrocas::mostraRegistro() {
    edtCodigo->setEnabled(false);
    edtDescricao->setEnabled(false);
    edtCodigo->setText(QString::number(atual_.Idmotivo));
    edtDescricao->setText(ToQString(atual_.Motivo));
    // From now on a mode button works on this record without asking for a code.
    carregado_ = true;
}

void TFrmMotivosTrocas::edtCodigoExit() {
    // A disabled edit means that no code is being awaited, so leaving it must not start a search.
    if (!edtCodigo->isEnabled()) return;
    const std::string codigo = plat::Trim(FromQString(edtCodigo->text()));
    if (codigo.empty()) {
        // Tag 6 is the search, so confirming an empty code opens the grid to choose from.
        BotaoModoClick(6);
        return;
    }
    bool numero = false;
    const int id = QString::fromStdString(codigo).toInt(&numero);
    // Text that is not a number skips the database and ends in the same message as an unknown
    // code.
    auto motivo = numero ? TTroca_motivosDao(conexao_).buscar(id) : nullptr;
    if (!motivo) {
        TMessageUtil::alerta("Motivo de troca não cadastrado.");
        edtCodigo->clear();
        edtCodigo->setFocus();
        return;
    }
    atual_ = *motivo;
    mostraRegistro();
    if (modo_ == "C") {
        btnListar->setEnabled(true);
        btnAlterar->setEnabled(nivel_ != "1");
        btnExcluir->setEnabled(nivel_ == "3");
    } else if (modo_ == "A") {
        for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar})
            b->setEnabled(false);
        edtDescricao->setEnabled(true);
        btnOk->setEnabled(true);
        edtDescricao->setFocus();
    } else if (modo_ == "E") {
        excluiMotivo();
        Reinicia();
    }
}

void TFrmMotivosTrocas::listaGrade() {
    auto lista = TTroca_motivosDao(conexao_).listar();
    if (!lista) {
        TMessageUtil::alerta("Nenhum motivo cadastrado.");
        Reinicia();
        return;
    }
    // Rows from an earlier listing would otherwise stay and appear twice.
    cdsMotivos.EmptyDataSet();
    for (const auto& m : *lista) {
        cdsMotivos.Append();
        cdsMotivos.FieldByName("Codigo").AsInteger(m->Idmotivo);
        cdsMotivos.FieldByName("Descricao").AsString(m->Motivo);
        cdsMotivos.Post();
    }
    cdsMotivos.SetIndexFieldNames("Codigo");
    cdsMotivos.First();
    // Choosing a row counts as a consultation, so the mode leaves "P" before the grid takes the
    // focus.
    modo_ = "C";
    barraStatus->showMessage(ToQString("Consulta"));
    grdMotivos->setVisible(true);
    grdMotivos->setFocus();
    for (QPushButton* b : {btnIncluir, btnAlterar, btnExcluir, btnConsultar, btnListar, btnPesquisar, btnOk, btnCancelar})
        b->setEnabled(false);
}

void TFrmMotivosTrocas::grdMotivosEscolhe() {
    // An empty set has no current row to read. Otherwise the current row is the chosen one, and
    // its two fields fill atual_ without another query.
    if (cdsMotivos.IsEmpty()) return;
    atual_.Idmotivo = cdsMotivos.FieldByName("Codigo").AsInteger();
    atual_.Motivo = cdsMotivos.FieldByName("Descricao").AsString();
    grdMotivos->setVisible(false);
    mostraRegistro();
    habilitaPorNivel();
    btnOk->setEnabled(true);
    btnCancelar->setEnabled(true);
}

void TFrmMotivosTrocas::btnOkClick() {
    const std::string descricao = plat::Trim(FromQString(edtDescricao->text()));
    if (descricao.empty()) {
        TMessageUtil::alerta("Descricao não pode ficar em branco.");
        edtDescricao->setFocus();
        return;
    }
    TTroca_motivosDao dao(conexao_);
    // An id above 0 means the description is taken. The test runs before the transaction opens, so
    // turning the text down leaves nothing to undo.
    if (dao.buscarIdPorMotivo(descricao) > 0) {
        TMessageUtil::alerta("Já existe um motivo de troca com essa descrição. Favor alterar.");
        edtDescricao->setFocus();
        return;
    }
    const bool inclusao = modo_ == "I";
    TTroca_motivos motivo;
    // A new reason goes in with id 0; an altered one keeps the code shown in the disabled edit.
    motivo.Idmotivo = inclusao ? 0 : QString::fromStdString(FromQString(edtCodigo->text())).toInt();
    motivo.Motivo = descricao;
    TConexao::get().iniciaTransacao(1, &conexao_);
    try {
        const bool ok = inclusao ? dao.inserir(motivo) : dao.alterar(motivo);
        // A false result undoes the transaction and leaves the mode and the typed text as they
        // were, so the user can try again.
        if (!ok) {
            TConexao::get().cancelaTransacao(1, &conexao_);
            return;
        }
        TConexao::get().confirmaTransacao(1, &conexao_);
    } catch (const std::exception& e) {
        // The confirm call is inside the try as well, so a failure there is also cancelled. The
        // error is then raised again as a plat::Exception holding the message, "\r" and the name
        // of the actual exception type.
        TConexao::get().cancelaTransacao(1, &conexao_);
        throw plat::Exception(std::string(e.what()) + "\r" + typeid(e).name());
    }
    // Shows the id that motivo holds after the insert. It has to happen before the message,
    // because the code stays visible while that is open and Reinicia clears it afterwards.
    if (inclusao) edtCodigo->setText(QString::number(motivo.Idmotivo));
    TMessageUtil::informacao(std::string("Motivo ") + (inclusao ? "incluído" : "alterado") + " com sucesso.");
    Reinicia();
}

// Deletes the record in atual_, so one must have been loaded before the call. Declining returns
// before any transaction is begun.
void TFrmMotivosTrocas::excluiMotivo() {
    if (!TMessageUtil::confirmacao("Confirma exclusão desse motivo de troca?")) return;
    TConexao::get().iniciaTransacao(1, &conexao_);
    try {
        if (TTroca_motivosDao(conexao_).excluir(atual_.Idmotivo)) {
            TConexao::get().confirmaTransacao(1, &conexao_);
            TMessageUtil::informacao("Motivo de troca excluído com sucesso.");
        } else {
            TConexao::get().cancelaTransacao(1, &conexao_);
        }
    } catch (const std::exception& e) {
        TConexao::get().cancelaTransacao(1, &conexao_);
        throw plat::Exception(std::string("Houve um problema ao excluir a movimentação de troca.\r") + e.what() + "\r" +
                              typeid(e).name());
    }
}

// An empty result means there are no reasons, and imprime relies on that to warn instead of
// printing. Otherwise five heading lines come first, then one line per reason, so three reasons
// make eight lines, each like "7 Defeito".
std::vector<std::string> TFrmMotivosTrocas::LinhasRelatorio() {
    std::vector<std::string> linhas;
    auto lista = TTroca_motivosDao(conexao_).listar();
    if (!lista) return linhas;
    linhas.push_back(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now()));
    linhas.push_back("RELATÓRIO DE MOTIVOS DE TROCA");
    linhas.push_back("Usuario: " + NomeUsuarioLogado);
    linhas.push_back("Empresa: " + CodEmpresaLogada);
    linhas.push_back("CÓDIGO DESCRIÇÃO");
    for (const auto& m : *lista) linhas.push_back(std::to_string(m->Idmotivo) + " " + m->Motivo);
    return linhas;
}

void TFrmMotivosTrocas::imprime() {
    auto linhas = LinhasRelatorio();
    if (linhas.empty()) {
        TMessageUtil::alerta("Motivo de troca não cadastrado.");
        return;
    }
    if (MostraRelatorio()) MostraRelatorio()(linhas);
}

bool TFrmMotivosTrocas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Both Enter keys are stored as 13, and the value links two events: Enter in edtCodigo
        // moves the focus, which raises FocusOut, and only there does the 13 start edtCodigoExit.
        // Leaving the field by mouse or Tab therefore looks nothing up.
        ultimaTecla_ = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? 13 : k->key();
        // The grid is handled before the general rules, since otherwise Enter would just move the
        // focus on instead of choosing the row.
        if (watched == grdMotivos) {
            if (ultimaTecla_ == 13) {
                grdMotivosEscolhe();
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                btnVoltarClick();
                return true;
            }
            // Swallowed so that Ctrl+Delete does not reach the grid.
            if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) return true;
        }
        if (ultimaTecla_ == 13) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            // The first Escape gives up the current mode; with no mode active it closes the
            // dialog.
            if (!modo_.empty()) btnCancelarClick();
            else reject();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == edtCodigo) {
        if (ultimaTecla_ == 13) {
            // Cleared before the call because edtCodigoExit can open a message or move the focus.
            // A further FocusOut with 13 still stored would run the lookup again.
            ultimaTecla_ = 0;
            edtCodigoExit();
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // Forgets the key on release, so that a later loss of focus is not taken for Enter.
        ultimaTecla_ = 0;
    }
    return QDialog::eventFilter(watched, event);
}
