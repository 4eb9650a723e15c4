/*
 * Builds the small dialog that takes a date and an hour, checks them and stores them as the
 * schedule of an update. Leaving a field with Enter or Tab checks that field: eventFilter passes
 * the key to FormKeyDown, which records it and moves the focus, and the resulting FocusOut reaches
 * the field's exit handler. Leaving by mouse checks nothing, so btnAgendarClick runs both checks
 * again before AgendamentoGrava writes. The range and hour rules come from the Agendamento
 * functions, while this code shows their messages and returns the focus.
 */
#include "sync-host/ui/agendaratualizacao.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/usorotina.h"
#include "parameters/parametrosbo.h"
#include "platform/qt/enterbotao.h"
#include "platform/qt/teclas.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "sync-host/start/versoes.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TfrmAgendarAtualizacao* frmAgendarAtualizacao = nullptr;

namespace {

// The date edit as the shared period check sees it.
class CampoData : public ICampoEditavel {
public:
    // Keeps a reference to the edit, so the adapter must not outlive it; ValidaData creates one
    // just for the duration of a check.
    explicit CampoData(plat::qt::MaskedEdit& e) : e_(e) {}
    std::string GetText() const override { return e_.Value(); }
    void SetText(const std::string& texto) override { e_.SetValue(texto); }
    void SetFocus() override { e_.setFocus(); }

private:
    plat::qt::MaskedEdit& e_;
};

} // namespace

TfrmAgendarAtualizacao::TfrmAgendarAtualizacao(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAgendarAtualizacao");
    // Closing deletes the object, so it must be created with new, and a caller must not use its
    // pointer after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ToQString("Agendar atualização de versão"));
    setFixedSize(372, 132);
    frmAgendarAtualizacao = this;

    lbInforme = new QLabel(ToQString("Favor informar a data e hora que deseja que a versão seja atualizada."), this);
    lbInforme->setObjectName("lbInforme");
    lbInforme->setGeometry(10, 8, 352, 32);
    lbInforme->setWordWrap(true);
    lbData = new QLabel(ToQString("Data:"), this);
    lbData->setObjectName("lbData");
    lbData->setGeometry(10, 50, 40, 22);
    edtData = new plat::qt::MaskedEdit("99/99/9999", this);
    edtData->setObjectName("edtData");
    edtData->setGeometry(52, 50, 90, 22);
    lbHora = new QLabel(ToQString("Hora:"), this);
    lbHora->setObjectName("lbHora");
    lbHora->setGeometry(160, 50, 40, 22);
    edtHora = new plat::qt::MaskedEdit("!99:99;1;_", this);
    edtHora->setObjectName("edtHora");
    edtHora->setGeometry(202, 50, 60, 22);
    btnAgendar = new QPushButton(ToQString("Agendar"), this);
    btnAgendar->setObjectName("btnAgendar");
    btnAgendar->setGeometry(196, 94, 80, 27);
    btnCancelar = new QPushButton(ToQString("Cancelar"), this);
    btnCancelar->setObjectName("btnCancelar");
    btnCancelar->setGeometry(282, 94, 80, 27);

    // Enter moves between controls here; no button is clicked by it.
    for (QPushButton* b : {btnAgendar, btnCancelar}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // FormKeyDown moves with focusNextChild, which follows this chain, so the order also decides
    // where Enter leads: date, hour, Agendar, Cancelar.
    setTabOrder(edtData, edtHora);
    setTabOrder(edtHora, btnAgendar);
    setTabOrder(btnAgendar, btnCancelar);
    plat::qt::FiltraControlesDaTela(this, this);

    connect(btnAgendar, &QPushButton::clicked, this, [this] { btnAgendarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
}

TfrmAgendarAtualizacao::~TfrmAgendarAtualizacao() {
    // The comparison protects a second form: if a newer one has taken the global pointer,
    // destroying the older one leaves it alone.
    if (frmAgendarAtualizacao == this) frmAgendarAtualizacao = nullptr;
}

void TfrmAgendarAtualizacao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; skipping them avoids centring the form and recording its use again.
    if (!e->spontaneous()) FormShow();
}

void TfrmAgendarAtualizacao::FormShow() {
    // Centres on the parent's top-level window or, without a parent, on the primary screen. For an
    // area of 1000 by 800 at the origin the centres are (499, 399) and (185, 65), so the form
    // moves to (314, 334). With no valid area it stays where it is.
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                                      : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                          : QRect());
    if (area.isValid()) move(area.center() - rect().center());
    RegistraUsoRotina("TfrmAgendarAtualizacao", FromQString(windowTitle()));
    edtData->setFocus();
}

bool TfrmAgendarAtualizacao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The command-button helper sees the key first; when it takes the key, the focus does not
        // move.
        if (plat::qt::EnterPressionaBotaoDeComando(watched, ke)) return true;
        // A true answer consumes the key, so the edit itself does not receive it.
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) return FormKeyDown(13);
        if (plat::qt::TabAdiante(ke)) return FormKeyDown(9);
    } else if (event->type() == QEvent::FocusOut) {
        // The exit handlers run before the base call and the event is not consumed, so the edit
        // still processes its loss of focus.
        if (watched == edtData) edtDataExit();
        else if (watched == edtHora) edtHoraExit();
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmAgendarAtualizacao::FormKeyDown(int key) {
    if (key != 13 && key != 9) return false;
    // Must be set before the focus moves: Qt delivers FocusOut inside focusNextChild, and the exit
    // handlers read this field there. Clearing it afterwards keeps a later mouse click from
    // counting as Enter or Tab.
    ultimaTecla_ = key;
    focusNextChild();
    ultimaTecla_ = 0;
    return true;
}

// Only the field that Enter or Tab leaves is checked: the key is spent first, so the focus a
// warning sends back does not check another field.
void TfrmAgendarAtualizacao::edtDataExit() {
    // Zero here means that the focus left by another route, such as a click on Cancelar, which
    // must not bring up a warning.
    if (ultimaTecla_ != 13 && ultimaTecla_ != 9) return;
    ultimaTecla_ = 0;
    // The check reads parameters and may throw; this runs inside a Qt event handler, which an
    // exception must not leave.
    try {
        ValidaData();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

void TfrmAgendarAtualizacao::edtHoraExit() {
    if (ultimaTecla_ != 13 && ultimaTecla_ != 9) return;
    ultimaTecla_ = 0;
    ValidaHora();
}

TDateTime TfrmAgendarAtualizacao::Hoje() const {
    // The whole part of the value is the day, so 45000.75 becomes 45000 and the range check
    // compares days without the time.
    return TDateTime(std::floor((Agora ? Agora() : plat::Now()).value));
}

bool TfrmAgendarAtualizacao::ValidaData() {
    const TDateTime hoje = Hoje();
    // A field holding just the mask's separators has no digits; it is filled with today and
    // accepted without the range check.
    if (plat::OnlyDigits(edtData->Value()).empty()) {
        edtData->SetValue(plat::FormatDateTime("dd/mm/yyyy", hoje));
        return true;
    }
    // The one field is passed as both start and end, which turns the shared period check into the
    // check of a single date.
    CampoData campo(*edtData);
    // The parameter record may be null; the base year is then passed as an empty text.
    const TParacad* paracad = TParametrosBO::get().getParacad();
    if (!TFuncoes::validaPeriodo(campo, campo, true, paracad ? paracad->GetAnobase() : std::string(), true, "Fim",
                                 "Data final", "Data inicial"))
        return false;
    TDateTime data;
    plat::TryStrToDate(edtData->Value(), data);
    std::string aviso = AgendamentoValidaIntervalo(data, hoje, AgendamentoDiasPermitidos());
    if (aviso.empty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, aviso);
    edtData->setFocus();
    return false;
}

bool TfrmAgendarAtualizacao::ValidaHora() {
    TDateTime data;
    // The hour is judged together with its date, since an hour already past is refused just for
    // today; an unreadable date therefore counts as today.
    if (!plat::TryStrToDate(edtData->Value(), data)) data = Hoje();
    std::string aviso = AgendamentoValidaHora(edtHora->Value(), data, Agora ? Agora() : plat::Now());
    if (aviso.empty()) return true;
    plat::ShowMessage(plat::MsgKind::Warning, aviso);
    edtHora->setFocus();
    return false;
}

void TfrmAgendarAtualizacao::btnAgendarClick() {
    try {
        // The date goes first because the hour check reads it, and because an empty date has by
        // then been filled in. The short circuit shows the user one warning at a time.
        if (!ValidaData() || !ValidaHora()) return;
        TDateTime data;
        plat::TryStrToDate(edtData->Value(), data);
        // The form closes when a row was changed; otherwise it stays open with what was typed, as
        // it also does after an exception.
        if (AgendamentoGrava(TConexao::get().getConexao(), data, edtHora->Value(),
                             TSessao::get().getUsuarioLogado().Usuario))
            close();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, e.what());
    }
}

// Closes without checking or writing, so an existing schedule stays as it was.
void TfrmAgendarAtualizacao::btnCancelarClick() { close(); }
