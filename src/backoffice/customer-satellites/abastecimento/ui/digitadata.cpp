/*
 * Asks for a start and an end date and hands them back through the globals DataInicial and
 * DataFinal. The fields are checked on leaving them with Tab or Enter and again on OK, where
 * DataFimExit checks both dates and their order. The globals are filled only after that check
 * passes, so a caller of Pergunta can tell an answer from a cancellation by whether they are
 * empty. A blank field is not an error: it becomes a very early or very late date.
 */
#include "backoffice/customer-satellites/abastecimento/ui/digitadata.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/ui/campomascarado.h"
#include "core/funcoes.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/formulario.h"
#include "platform/qt/qttext.h"
#include "backoffice/customers/rotinascadastro.h"
#include "platform/qt/filtrotela.h"

using plat::qt::ToQString;

std::string DataInicial;
std::string DataFinal;
TFDigitaData* FDigitaData = nullptr;

namespace {

// The text an unfilled field is compared with. It has to follow the 99/99/9999 mask position by
// position: two blanks, slash, two blanks, slash, four blanks.
constexpr const char* kVazia = "  /  /    ";

} // namespace

TFDigitaData::TFDigitaData(QWidget* parent) : QDialog(parent) {
    FDigitaData = this;
    setObjectName("FDigitaData");
    setWindowTitle(ToQString("Digite um período"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Clearing here covers the window's close button, which does not pass through BtCancelarClick:
    // without it, the period of an earlier prompt would look like a new answer.
    DataInicial.clear();
    DataFinal.clear();
    plat::qt::formulario::Rotulo("lblPeriodo", "Período de ", this, 8, 12, 70);
    DataIni = new plat::qt::MaskedEdit("99/99/9999;1;_", this);
    DataIni->setObjectName("DataIni");
    DataIni->setGeometry(80, 8, 80, 22);
    plat::qt::formulario::Rotulo("lblA", " a ", this, 166, 12, 16);
    DataFim = new plat::qt::MaskedEdit("99/99/9999;1;_", this);
    DataFim->setObjectName("DataFim");
    DataFim->setGeometry(186, 8, 80, 22);
    BtOK = plat::qt::formulario::Botao("BtOK", "&OK", this, 60, 44, 80);
    BtCancelar = plat::qt::formulario::Botao("BtCancelar", "&Cancelar", this, 150, 44, 80);
    setFixedSize(280, 80);
    connect(BtOK, &QPushButton::clicked, this, [this] { BtOKClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFDigitaData::~TFDigitaData() {
    if (FDigitaData == this) FDigitaData = nullptr;
}

void TFDigitaData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(plat::qt::FromQString(windowTitle()));
}

// A blank start becomes 01/01/1950, which in practice leaves the period open at that end.
// CompletaData runs before ValidaData so that a partly typed date is completed before it is
// judged. The result tells the key handler whether the focus may move on.
bool TFDigitaData::DataIniExit() {
    if (DataIni->Texto() == kVazia) DataIni->SetValue("01/01/1950");
    DataIni->SetValue(CompletaData(DataIni->Texto()));
    CampoMascarado c(*DataIni);
    return ValidaData(c, "Data Inicial", false);
}

// Checks the start date first, because the comparison needs both dates valid; this also lets
// BtOKClick call just this method. Equal dates pass: 10/05/2024 to 10/05/2024 is a one-day period.
// With 11/05/2024 to 10/05/2024 the end is emptied and focused again.
bool TFDigitaData::DataFimExit() {
    if (!DataIniExit()) return false;
    if (DataFim->Texto() == kVazia) DataFim->SetValue("31/12/2099");
    DataFim->SetValue(CompletaData(DataFim->Texto()));
    CampoMascarado c(*DataFim);
    if (!ValidaData(c, "Data Final", false)) return false;
    if (plat::StrToDate(DataIni->Texto()) > plat::StrToDate(DataFim->Texto())) {
        plat::ShowMessage(plat::MsgKind::Warning, "A Data Final não pode ser menor que a Data Inicial!");
        DataFim->Clear();
        DataFim->setFocus();
        return false;
    }
    return true;
}

void TFDigitaData::BtOKClick() {
    if (!DataFimExit()) return;
    DataInicial = DataIni->Texto();
    DataFinal = DataFim->Texto();
    accept();
}

void TFDigitaData::BtCancelarClick() {
    DataInicial.clear();
    DataFinal.clear();
    reject();
}

bool TFDigitaData::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Tab checks the date it leaves as Enter does.
    if (plat::qt::TabAdiante(k) && ((obj == DataIni && !DataIniExit()) || (obj == DataFim && !DataFimExit())))
        return true;
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (obj == BtOK || obj == BtCancelar) {
                static_cast<QPushButton*>(obj)->click();
                return true;
            }
            if (obj == DataIni && !DataIniExit()) return true;
            if (obj == DataFim && !DataFimExit()) return true;
            focusNextChild();
            return true;
        case Qt::Key_Up: focusPreviousChild(); return true;
        case Qt::Key_Escape:
            // Escape works in two steps: with something typed it empties both fields, and only
            // with both blank does it cancel.
            if (DataIni->Texto() == kVazia && DataFim->Texto() == kVazia) {
                BtCancelarClick();
            } else {
                DataIni->Clear();
                DataFim->Clear();
            }
            return true;
        default: return QDialog::eventFilter(obj, event);
    }
}

// An instance already registered in FDigitaData is reused and also deleted here, so it must have
// been created with new and its owner must not use it afterwards. The destructor resets
// FDigitaData, which makes the next call build a fresh prompt. The answer survives the delete
// because it lives in the globals.
bool TFDigitaData::Pergunta() {
    if (!FDigitaData) new TFDigitaData();
    TFDigitaData* tela = FDigitaData;
    tela->exec();
    delete tela;
    return !DataInicial.empty() && !DataFinal.empty();
}
