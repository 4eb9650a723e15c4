#include "platform/qt/qtmessages.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpacerItem>
#include <QTranslator>

#include "platform/qt/qttext.h"
#include "platform/qt/teclapresa.h"

namespace plat::qt {

namespace {
// The one button Qt has no standard form of.
const char* const kPropriedadeBotao = "mvMsgButton";
const char* const kTextoTodos = "&Todos";
} // namespace

QMessageBox::Icon IconFor(MsgKind kind) {
    switch (kind) {
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Confirmation: return QMessageBox::Question;
    case MsgKind::Custom: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToStandardButton(MsgButton button) {
    switch (button) {
    case MsgButton::OK: return QMessageBox::Ok;
    case MsgButton::Cancel: return QMessageBox::Cancel;
    case MsgButton::Abort: return QMessageBox::Abort;
    case MsgButton::Retry: return QMessageBox::Retry;
    case MsgButton::Ignore: return QMessageBox::Ignore;
    case MsgButton::Yes: return QMessageBox::Yes;
    case MsgButton::No: return QMessageBox::No;
    case MsgButton::NoToAll: return QMessageBox::NoToAll;
    case MsgButton::YesToAll: return QMessageBox::YesToAll;
    case MsgButton::Close: return QMessageBox::Close;
    case MsgButton::Help: return QMessageBox::Help;
    case MsgButton::All:
    case MsgButton::None: return QMessageBox::NoButton;
    }
    return QMessageBox::NoButton;
}

MsgButton FromStandardButton(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok: return MsgButton::OK;
    case QMessageBox::Cancel: return MsgButton::Cancel;
    case QMessageBox::Abort: return MsgButton::Abort;
    case QMessageBox::Retry: return MsgButton::Retry;
    case QMessageBox::Ignore: return MsgButton::Ignore;
    case QMessageBox::Yes: return MsgButton::Yes;
    case QMessageBox::No: return MsgButton::No;
    case QMessageBox::NoToAll: return MsgButton::NoToAll;
    case QMessageBox::YesToAll: return MsgButton::YesToAll;
    case QMessageBox::Close: return MsgButton::Close;
    case QMessageBox::Help: return MsgButton::Help;
    default: return MsgButton::None;
    }
}

QString DefaultTitle(QWidget* parent) {
    // The screen the box speaks for: the window (or the main window's child window) holding the
    // focus, else the parent's; the program's name only when neither has a title.
    QWidget* w = QApplication::focusWidget();
    if (!w || (parent && w->window() != parent->window())) w = parent;
    for (; w; w = w->parentWidget()) {
        const bool janela = w->isWindow() || qobject_cast<QMdiSubWindow*>(w);
        if (!janela) continue;
        if (!w->windowTitle().isEmpty() && !qobject_cast<QMessageBox*>(w)) return w->windowTitle();
        if (w->isWindow()) break;
    }
    return NomeDoPrograma();
}

QString NomeDoPrograma() {
    const QString titulo = QApplication::applicationDisplayName();
    return titulo.isEmpty() ? QApplication::applicationName() : titulo;
}

TituloDoPrograma::TituloDoPrograma(const QString& tela)
    : antes_(QApplication::applicationDisplayName()),
      // Unset, Qt answers the program's name for it.
      definido_(!antes_.isEmpty() && antes_ != QApplication::applicationName()) {
    QApplication::setApplicationDisplayName(tela);
}

TituloDoPrograma::~TituloDoPrograma() { QApplication::setApplicationDisplayName(definido_ ? antes_ : QString()); }

int LarguraParaTitulo(const QString& titulo) {
    // The title bar draws in a bolder, often larger face than the box's text, beside its icon and
    // buttons: a fifth more than the text's own width, and room for the bar's icon and buttons.
    constexpr int kBarra = 150;
    const QFontMetrics medida(QApplication::font());
    return medida.horizontalAdvance(titulo) * 6 / 5 + kBarra;
}

namespace {

// The title as the window manager draws it: while a screen names the program (TituloDoPrograma),
// the window system adds that name after every window's own title that does not already end with
// it. Unset, Qt answers the program's name for it, and nothing is added.
QString TituloNaBarra(const QString& titulo) {
    const QString programa = QApplication::applicationDisplayName();
    if (programa.isEmpty() || programa == QApplication::applicationName() || titulo.endsWith(programa)) return titulo;
    return titulo + QStringLiteral(" ") + QChar(0x2014) + QStringLiteral(" ") + programa;
}

void ReservaTitulo(QMessageBox& box) {
    // Qt sizes a box by its text (and its title plus a little): the window manager then cuts a
    // title wider than the box. A strut in the box's layout keeps it as wide as its title needs.
    auto* grade = qobject_cast<QGridLayout*>(box.layout());
    if (!grade || box.windowTitle().isEmpty()) return;
    grade->addItem(new QSpacerItem(LarguraParaTitulo(TituloNaBarra(box.windowTitle())), 0, QSizePolicy::Minimum,
                                   QSizePolicy::Minimum),
                   grade->rowCount(), 0, 1, grade->columnCount());
}

// The widest the box's text may be: Qt fixes a box at most as wide as its own limit for the display
// (the display less 480 pixels, at most 1000; the whole display up to 1024), whatever its text asks;
// a text wider than that room, less the icon's column and the margins, is cut at the box's edge (a
// long refusal at 1366 x 768 lost its amount and its "Nada foi gravado").
int LarguraDoTexto(QMessageBox& box) {
    const QScreen* tela = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int largura = tela ? tela->availableGeometry().width() : 1024;
    const int limiteDaCaixa = largura <= 1024 ? largura : std::min(largura - 480, 1000);
    int aoLado = 0;
    if (const auto* icone = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        aoLado += icone->sizeHint().width();
    if (const QLayout* grade = box.layout()) {
        const QMargins m = grade->contentsMargins();
        aoLado += m.left() + m.right() + 2 * std::max(grade->spacing(), 0);
    }
    return std::max(limiteDaCaixa - aoLado - 32, 100);
}

void ReservaLinhas(QMessageBox& box) {
    // Qt wraps a box's text at about a third of the display: lines the program broke itself (a notice
    // written line by line) would each be wrapped again, two lines for one. Such a text takes the
    // width of its longest line while that fits the display; only a longer one still wraps.
    auto* texto = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!texto) return;
    const QFontMetrics medida(texto->font());
    const QStringList linhas = box.text().split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    if (linhas.size() < 2) return;  // one paragraph: Qt's own wrapping
    int maior = 0;
    for (const QString& linha : linhas)
        maior = std::max(maior, medida.horizontalAdvance(linha));
    texto->setMinimumWidth(std::min(maior + medida.averageCharWidth(), LarguraDoTexto(box)));
}

} // namespace

QMessageBox* CreateMessageBox(const MessageRequest& request, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setIcon(IconFor(request.kind));
    box->setWindowTitle(request.title.empty() ? DefaultTitle(parent) : ToQString(request.title));
    box->setText(ToQString(request.text));
    std::vector<MsgButton> buttons = request.buttons;
    if (buttons.empty()) buttons.push_back(MsgButton::OK);
    const MsgButton padrao = request.defaultButton != MsgButton::None ? request.defaultButton : buttons.front();
    for (MsgButton b : buttons) {
        QAbstractButton* added = nullptr;
        QMessageBox::StandardButton standard = ToStandardButton(b);
        if (standard != QMessageBox::NoButton) {
            added = box->addButton(standard);
        } else if (b == MsgButton::All) {
            added = box->addButton(QString::fromUtf8(kTextoTodos), QMessageBox::AcceptRole);
        }
        if (!added) continue;
        added->setProperty(kPropriedadeBotao, static_cast<int>(b));
        if (b == padrao)
            if (auto* push = qobject_cast<QPushButton*>(added)) box->setDefaultButton(push);
    }
    ReservaTitulo(*box);
    ReservaLinhas(*box);
    return box;
}

MsgButton AnswerOf(const QMessageBox& box) {
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return MsgButton::None;
    const QVariant v = clicked->property(kPropriedadeBotao);
    if (v.isValid()) return static_cast<MsgButton>(v.toInt());
    return FromStandardButton(box.standardButton(clicked));
}

namespace {

// With no window active and no box before it (the window manager took the activation away as the
// check ran), a box without a parent would open wherever the window manager puts a new window, the
// display's corner on some: the program's window on view is its parent, so it opens centred over it.
QWidget* JanelaNaVista() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !qobject_cast<QMessageBox*>(modal)) return modal;
    QWidget* outra = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || qobject_cast<QMessageBox*>(w) || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::ToolTip)
            continue;
        if (qobject_cast<QMainWindow*>(w)) return w;
        if (!outra) outra = w;
    }
    return outra;
}

// The window manager gives the window below a closed box its activation back only a moment later:
// until then no window is active, the screen's shortcuts do not answer and the first key the clerk
// presses finds nothing with the focus. The window the box spoke for is made active again at once,
// its focus on the control that had it.
void DevolveAtivacao(QWidget* janela) {
    if (!janela || !janela->isVisible() || QApplication::activeWindow()) return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != janela && !modal->isAncestorOf(janela))
        return;
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
}

} // namespace

MsgButton QtMessageService::Show(const MessageRequest& request) {
    QWidget* ativa = QApplication::activeWindow();
    // The window the last box spoke for may have closed since (a list laid over the screen, a
    // dialog the work opened): a box centred over it would open at the display's corner.
    if (referencia_ && !referencia_->window()->isVisible()) referencia_ = nullptr;
    QPointer<QWidget> devolver;  // the window the box speaks for, active again once it closes
    if (ativa && !qobject_cast<QMessageBox*>(ativa)) {
        QWidget* foco = QApplication::focusWidget();
        referencia_ = foco && foco->window() == ativa ? foco : ativa;
        devolver = ativa;
    } else if (referencia_) {
        ativa = referencia_->window();
        devolver = ativa;
    } else {
        // No window active, or only a box that is closing: the window on view.
        ativa = JanelaNaVista();
    }
    std::unique_ptr<QMessageBox> box(CreateMessageBox(request, ativa));
    if (request.title.empty() && !QApplication::focusWidget() && referencia_)
        box->setWindowTitle(DefaultTitle(referencia_));
    // The repeats of a key held since before the box opened (the Enter that asked the question,
    // held a little long) never answer it.
    const IgnoraTeclasPresas guarda(box.get());
    box->exec();
    MsgButton answer = AnswerOf(*box);
    // Closed by the window's close box or Escape: Qt reports its escape button, or nothing.
    if (answer == MsgButton::None) {
        if (std::find(request.buttons.begin(), request.buttons.end(), MsgButton::Cancel) != request.buttons.end())
            answer = MsgButton::Cancel;
        else if (std::find(request.buttons.begin(), request.buttons.end(), MsgButton::No) != request.buttons.end())
            answer = MsgButton::No;
    }
    box.reset();
    DevolveAtivacao(devolver);
    return answer;
}

bool QtMessageService::Input(const InputRequest& request, std::string& value) {
    bool ok = false;
    const QString texto = QInputDialog::getText(QApplication::activeWindow(), ToQString(request.title),
                                                ToQString(request.prompt), QLineEdit::Normal,
                                                ToQString(request.defaultValue), &ok);
    if (!ok) return false;
    value = FromQString(texto);
    return true;
}

void QtMessageService::WaitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool InstallPortugueseTranslation() {
    auto* app = QCoreApplication::instance();
    if (!app) return false;
    auto* traducao = new QTranslator(app);
    if (!traducao->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traducao;
        return false;
    }
    return QCoreApplication::installTranslator(traducao);
}

std::unique_ptr<plat::MessageService> InstallQtMessageService() {
    return plat::MessageService::Install(std::make_unique<QtMessageService>());
}

} // namespace plat::qt
