#include "sync/ui/configsinc.h"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>

#include "core/usorotina.h"
#include "mail/ui/enviaremailnfce.h"
#include "platform/qt/teclas.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/qt/paginas.h"
#include "platform/text/text.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

const char* const kArquivo = "ConfigSinc.Ini";

// The key code the form puts in place of Up once it has moved the focus back.
constexpr int kTeclaSubstituta = 12;

void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

void Foca(QWidget* w) {
    if (w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

} // namespace

// ---- TNumeroEdit

namespace {

// What typing or pasting may leave in the hours: digits only, no more than the stored number
// holds (the separators of the shown number are not typed).
class THorasValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        int digitos = 0;
        for (QChar c : texto) {
            if (c == '.') continue;
            if (!c.isDigit()) return Invalid;
            ++digitos;
        }
        return digitos <= TNumeroEdit::kDigitos ? Acceptable : Invalid;
    }
};

int Digitos(const QString& texto) {
    int n = 0;
    for (QChar c : texto)
        if (c.isDigit()) ++n;
    return n;
}

} // namespace

std::function<void()>& TNumeroEdit::Beep() {
    static std::function<void()> b = [] { QApplication::beep(); };
    return b;
}

TNumeroEdit::TNumeroEdit(QWidget* parent) : plat::qt::NumericEdit(0, parent) {
    SetAllowNegative(false);
    // Room for the largest number with its thousands separators as shown without the focus.
    setMaxLength(kDigitos + (kDigitos - 1) / 3);
    setValidator(new THorasValidator(this));
}

void TNumeroEdit::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    const bool atalho = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!atalho && !t.isEmpty() && t[0].isPrint()) {
        const bool cabe = Digitos(text()) - Digitos(selectedText()) < kDigitos;
        if (!t[0].isDigit() || !cabe) {
            Beep()();
            return;
        }
    }
    plat::qt::NumericEdit::keyPressEvent(event);
}

int TNumeroEdit::Valor() const {
    const double v = std::clamp(Value(), -2147483647.0, 2147483647.0);
    return static_cast<int>(v);
}

void TNumeroEdit::SetValor(int valor) { SetValue(valor); }

// ---- TFConfigSinc

TFConfigSinc::TFConfigSinc(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("FConfigSinc");
    setWindowTitle(ToQString("Configurações"));
    // Eight pixels taller than designed: the page holds "Configurar envio e-mail" whole below its
    // tab in this font.
    setFixedSize(443, 225);
    setModal(true);

    pgcConfig = new QTabWidget(this);
    pgcConfig->setObjectName("pgcConfig");
    // Another page leaves the field as Tab does, with its check.
    plat::qt::GuardaPaginas(pgcConfig, [this] {
        ultimaTecla_ = 9;
        const bool pode = plat::qt::SaiParaAbas(pgcConfig);
        ultimaTecla_ = 0;
        return pode;
    });
    pgcConfig->setGeometry(4, 4, 435, 178);

    tabEmail = new QWidget();
    tabEmail->setObjectName("tabEmail");
    pgcConfig->addTab(tabEmail, ToQString("Alerta devido a falta de sincronização"));

    auto* lbTexto = new QLabel(ToQString("Esta configuração fará com que seja enviado um e-mail alertando a falta de "
                                         "sincronização do Mirvano ECF com o Mirvano WEB após a quantidade de horas "
                                         "configuradas."),
                               tabEmail);
    lbTexto->setObjectName("lbTexto");
    lbTexto->setWordWrap(true);
    lbTexto->setGeometry(8, 6, 415, 48);

    auto* lbHoras = new QLabel(ToQString("Alertar falta de sincronização após"), tabEmail);
    lbHoras->setObjectName("lbHoras");
    lbHoras->setGeometry(2, 64, 209, 22);  // its text whole, left of the hours
    HorasAlertaSinc = new TNumeroEdit(tabEmail);
    HorasAlertaSinc->setObjectName("HorasAlertaSinc");
    HorasAlertaSinc->setGeometry(212, 64, 60, 22);
    auto* lbHorasSufixo = new QLabel(ToQString("horas"), tabEmail);
    lbHorasSufixo->setObjectName("lbHorasSufixo");
    lbHorasSufixo->setGeometry(278, 64, 40, 22);

    auto* lbEmail = new QLabel(ToQString("E-mail:"), tabEmail);
    lbEmail->setObjectName("lbEmail");
    lbEmail->setGeometry(8, 94, 50, 22);
    edtEmail = new QLineEdit(tabEmail);
    edtEmail->setObjectName("edtEmail");
    edtEmail->setGeometry(60, 94, 362, 22);

    btEnvioEmail = new QPushButton(ToQString("&Configurar envio e-mail"), tabEmail);
    btEnvioEmail->setObjectName("btEnvioEmail");
    btEnvioEmail->setGeometry(8, 122, 170, 25);

    btOk = new QPushButton(ToQString("&Salvar"), this);
    btOk->setObjectName("btOk");
    btOk->setGeometry(355, 190, 84, 28);

    // Enter in a field moves to the next control; no button is clicked by it from there.
    for (QPushButton* b : {btEnvioEmail, btOk}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(HorasAlertaSinc, edtEmail);
    setTabOrder(edtEmail, btEnvioEmail);
    setTabOrder(btEnvioEmail, btOk);

    // The form sees every key before its controls, and the edits' focus leaving.
    plat::qt::FiltraControlesDaTela(this, this);

    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnvioEmail, &QPushButton::clicked, this, [this] { btEnvioEmailClick(); });
}

void TFConfigSinc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFConfigSinc::FormShow() {
    RegistraUsoRotina("TFConfigSinc", FromQString(windowTitle()));
    CarregaConfiguracao();
    pgcConfig->setCurrentIndex(0);
}

bool TFConfigSinc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = 0;
        switch (ke->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On "Salvar" (or the e-mail button) Enter presses it.
            if (plat::qt::EnterPressionaBotao(watched)) return true;
            key = 13;
            break;
        case Qt::Key_Escape: key = 27; break;
        case Qt::Key_Up: key = 38; break;
        case Qt::Key_Tab:
            if (!plat::qt::TabAdiante(ke)) return QDialog::eventFilter(watched, event);
            key = 9;
            break;
        default: return QDialog::eventFilter(watched, event);
        }
        return FormKeyDown(key);
    }
    if (event->type() == QEvent::FocusOut) {
        if (watched == HorasAlertaSinc) HorasAlertaSincExit();
        else if (watched == edtEmail) edtEmailExit();
    }
    return QDialog::eventFilter(watched, event);
}

bool TFConfigSinc::FormKeyDown(int key) {
    ultimaTecla_ = key;
    bool tratada = true;
    if (key == 13 || key == 9) {
        focusNextChild();
    } else if (key == 27) {
        reject();
    } else if (key == 38) {
        key = kTeclaSubstituta;
        focusPreviousChild();
    } else {
        tratada = false;
    }
    ultimaTecla_ = 0;
    return tratada;
}

// Only the edit that Enter or Tab leaves is validated (Up, Shift+Tab and the mouse go elsewhere
// unchecked): the key is spent before the validation, so the focus it sends back does not
// validate the control it comes from.
void TFConfigSinc::HorasAlertaSincExit() {
    if (ultimaTecla_ != 13 && ultimaTecla_ != 9) return;
    ultimaTecla_ = 0;
    ValidaHoras();
}

void TFConfigSinc::edtEmailExit() {
    if (ultimaTecla_ != 13 && ultimaTecla_ != 9) return;
    ultimaTecla_ = 0;
    ValidaEmail();
}

void TFConfigSinc::btOkClick() {
    if (!ValidaHoras()) return;
    if (!ValidaEmail()) return;
    GravaConfiguracao();
    accept();
}

// The e-mail form belongs to the application, not to this dialog: it is created when no one has
// it, shown for its settings, and freed on every way out. A failure (a settings file that cannot
// be rewritten) is shown rather than let out of the click.
void TFConfigSinc::btEnvioEmailClick() {
    struct Libera {
        ~Libera() {
            delete fEnviarEmailNFCe;
            fEnviarEmailNFCe = nullptr;
        }
    };
    try {
        Libera libera;
        if (!fEnviarEmailNFCe) fEnviarEmailNFCe = new TfEnviarEmailNFCe(nullptr);
        fEnviarEmailNFCe->PConfigurar();
    } catch (const std::exception& e) {
        Aviso(e.what());
    }
}

void TFConfigSinc::CarregaConfiguracao() {
    const std::string arquivo = plat::BesideExe(kArquivo);
    if (!plat::FileExists(arquivo)) return;
    plat::TIniFile ini(arquivo);
    HorasAlertaSinc->SetValor(ini.ReadInteger("ALERTA", "HORAS", 6));
    edtEmail->setText(ToQString(ini.ReadString("ALERTA", "EMAIL", "")));
}

void TFConfigSinc::GravaConfiguracao() {
    plat::TIniFile ini(plat::BesideExe(kArquivo));
    ini.WriteString("ALERTA", "HORAS", plat::IntToStr(HorasAlertaSinc->Valor()));
    ini.WriteString("ALERTA", "EMAIL", FromQString(edtEmail->text()));
}

bool TFConfigSinc::ValidaHoras() {
    if (HorasAlertaSinc->Valor() > 0) return true;
    Aviso("As horas a serem informadas devem ser maiores que zero!");
    Foca(HorasAlertaSinc);
    return false;
}

bool TFConfigSinc::ValidaEmail() {
    const std::string email = plat::Trim(FromQString(edtEmail->text()));
    edtEmail->setText(ToQString(email));
    if (email.empty()) {
        Aviso("E-mail não informado!");
        Foca(edtEmail);
        return false;
    }
    if (!EmailValido(email)) {
        Aviso("E-mail informado não é válido!");
        Foca(edtEmail);
        return false;
    }
    return true;
}

bool TFConfigSinc::EmailValido(const std::string& email) {
    const std::string s = plat::Copy(plat::LowerCase(email), 1, 255);
    if (s.empty()) return true;
    const int n = static_cast<int>(s.size());
    const int arroba = plat::Pos("@", s);
    const int ponto = plat::Pos(".", s);
    if (arroba == 0 || ponto == 0) return false;
    if (arroba == 1 || arroba == n) return false;
    if (ponto == n) return false;
    if (arroba == ponto + 1 || ponto == arroba + 1) return false;
    static const std::string invalidos = "!#$%¨&*()+=§¬¢¹²³£´`çÇ,;:<>~^?/\\|[]{}ºª";
    if (s.find_first_of(invalidos) != std::string::npos) return false;
    if (plat::Pos("..", s) > 0) return false;
    if (std::count(s.begin(), s.end(), '@') != 1) return false;
    if (s.back() == '.' || s.front() == '.' || s.front() == '_' || s.front() == '-') return false;
    if (plat::Pos("com", s) == arroba + 1) return false;
    const int hifen = plat::Pos("-", s);
    if (hifen > 0 && (hifen == arroba - 1 || hifen == arroba + 1)) return false;
    return true;
}
