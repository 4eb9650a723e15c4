#include "platform/qt/edits.h"
#include "platform/qt/filtrotela.h"
#include "platform/qt/normaliza.h"
#include "platform/qt/telefone.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "platform/format/format.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

namespace plat::qt {

namespace {
// Keys that belong to the form: focus moves and closing.
bool FormKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Up ||
           key == Qt::Key_Down || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}
} // namespace

// ---------------------------------------------------------------- plain edit with a Qt mask

namespace {
class PrimeiraLivre : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        // The press has placed the cursor by then; the release leaves it alone. A focus given by
        // the program (the field a mode or a refusal starts in) may leave it past the blanks too.
        const bool foco = event->type() == QEvent::FocusIn &&
                          static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        if (event->type() != QEvent::MouseButtonRelease && !foco) return false;
        auto* campo = qobject_cast<QLineEdit*>(obj);
        if (!campo || campo->inputMask().isEmpty() || campo->hasSelectedText()) return false;
        const qsizetype separador = campo->inputMask().lastIndexOf(';');
        const QChar branco = separador >= 0 && separador + 1 < campo->inputMask().size()
                                 ? campo->inputMask().at(separador + 1)
                                 : QChar(' ');
        const qsizetype livre = campo->displayText().indexOf(branco);
        if (livre >= 0 && campo->cursorPosition() > livre) campo->setCursorPosition(static_cast<int>(livre));
        return false;
    }
};
} // namespace

void CursorNaPrimeiraLivre(QLineEdit& campo) { campo.installEventFilter(new PrimeiraLivre(&campo)); }

// ---------------------------------------------------------------- masked edit

MaskedEdit::MaskedEdit(const std::string& mask, QWidget* parent) : QLineEdit(parent), mask_(mask) {
    entry_ = mask_.EmptyEntry();
    Show();
}

void MaskedEdit::SetEditMask(const std::string& mask) {
    std::string value = Value();
    const bool tinhaMascara = mask_.Slots() > 0;
    mask_ = EditMask(mask);
    // The mask limits what is typed (a limit set while there was none would cut its display); the
    // limit of the text without a mask comes back with the empty mask.
    if (mask_.Slots() > 0) {
        if (!tinhaMascara) limiteSemMascara_ = maxLength();
        setMaxLength(32767);
    } else if (tinhaMascara) {
        setMaxLength(limiteSemMascara_);
    }
    entry_ = mask_.EntryOf(value);
    // Without a mask the field holds the value alone: the blanks and literals of the mask it had
    // would stay as text, fill the field and leave no room for what is typed.
    if (!mask_.EditableCount()) {
        setText(ToQString(value));
        return;
    }
    // The cursor where the mask takes the next character typed.
    pos_ = PrimeiraLivre();
    Show();
}

int MaskedEdit::PrimeiraLivre() const {
    const size_t livre = entry_.find(' ');
    return livre == std::string::npos ? 0 : static_cast<int>(livre);
}

std::string MaskedEdit::Value() const {
    return mask_.EditableCount() ? mask_.Value(entry_) : FromQString(text());
}

void MaskedEdit::SetValue(const std::string& value) {
    if (!mask_.EditableCount()) {
        setText(ToQString(value));
        return;
    }
    entry_ = mask_.EntryOf(value);
    pos_ = 0;
    Show();
}

void MaskedEdit::Clear() { SetValue(""); }

std::string MaskedEdit::Texto() const {
    if (!mask_.EditableCount()) return FromQString(text());
    if (!mask_.SaveLiterals()) return entry_;
    std::string t = mask_.Display(entry_);
    for (int p = 0; p < mask_.EditableCount(); ++p)
        if (entry_[static_cast<size_t>(p)] == ' ') t[static_cast<size_t>(mask_.DisplayIndex(p))] = ' ';
    return t;
}

void NormalizaEspacosEdits(QWidget* form) {
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        if (dynamic_cast<MaskedEdit*>(e) || dynamic_cast<NumericEdit*>(e) || e->isReadOnly()) continue;
        std::string t = Trim(FromQString(e->text()));
        std::string n;
        for (char c : t)
            if (c != ' ' || n.empty() || n.back() != ' ') n += c;
        if (n != FromQString(e->text())) e->setText(ToQString(n));
    }
}

LastKeyTracker::LastKeyTracker(QWidget* form) : QObject(form), form_(form) {
    // A key whose release a box or a search on top of the form took is let go in the form too.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) SoltaVoltaOndeFoiPressionada(*app);
    form_->installEventFilter(this);
    WatchChildren();
}

void LastKeyTracker::WatchChildren() {
    // A key pressed in a menu or list that drops down from a control is not the clerk's key in the field.
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        w->removeEventFilter(this);
        if (!EmJanelaSuspensa(w)) w->installEventFilter(this);
    }
}

bool LastKeyTracker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        key_ = static_cast<QKeyEvent*>(event)->key();
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (!k->isAutoRepeat()) key_ = 0;
    }
    return QObject::eventFilter(watched, event);
}

void MaskedEdit::Show() {
    if (!mask_.EditableCount()) return;
    setText(ToQString(mask_.Display(entry_)));
    setCursorPosition(mask_.DisplayIndex(pos_));
}

void MaskedEdit::TypeText(const std::string& text) {
    for (char c : text) {
        // A typed literal just steps over it; a refused character is dropped.
        for (int p = pos_; p < mask_.EditableCount(); ++p) {
            char ok = mask_.Accept(p, c);
            if (ok) {
                entry_[static_cast<size_t>(p)] = ok;
                pos_ = p + 1;
                break;
            }
            if (p == pos_) break;  // only the next position may take it
        }
    }
    Show();
}

int MaskedEdit::PosicaoDe(int indice) const {
    for (int p = 0; p < mask_.EditableCount(); ++p)
        if (mask_.DisplayIndex(p) >= indice) return p;
    return mask_.EditableCount();
}

bool MaskedEdit::LimpaSelecao() {
    if (!hasSelectedText()) return false;
    const int inicio = selectionStart();
    const int fim = inicio + static_cast<int>(selectedText().size());
    for (int p = 0; p < mask_.EditableCount(); ++p) {
        const int i = mask_.DisplayIndex(p);
        if (i >= inicio && i < fim) entry_[static_cast<size_t>(p)] = ' ';
    }
    pos_ = PosicaoDe(inicio);
    return true;
}

void MaskedEdit::Move(int para, bool seleciona) {
    para = std::clamp(para, 0, mask_.EditableCount());
    if (!seleciona) {
        pos_ = para;
        Show();
        return;
    }
    // The anchor is the end of the selection the cursor is not at, or the cursor itself.
    int ancora = cursorPosition();
    if (hasSelectedText()) {
        const int inicio = selectionStart();
        const int fim = inicio + static_cast<int>(selectedText().size());
        ancora = cursorPosition() == inicio ? fim : inicio;
    }
    pos_ = para;
    const int cursor = mask_.DisplayIndex(pos_);
    if (cursor == ancora) setCursorPosition(cursor);
    else setSelection(ancora, cursor - ancora);
}

void MaskedEdit::keyPressEvent(QKeyEvent* event) {
    if (!mask_.EditableCount()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    int key = event->key();
    if (FormKey(key)) {
        event->ignore();
        return;
    }
    // What the clerk types, pastes or erases is an edit of theirs, as a line edit tells it
    // (textEdited), never the program's setText: a screen watching for changes sees this one too.
    const QString antes = text();
    auto editou = [this, &antes] {
        if (text() != antes) Q_EMIT textEdited(text());
    };
    if (event->matches(QKeySequence::Paste)) {
        LimpaSelecao();
        TypeText(FromQString(QApplication::clipboard()->text()));
        editou();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The cursor keys as a line edit takes them: Shift extends the selection from where it began.
    const bool seleciona = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (key) {
    case Qt::Key_Backspace:
        if (!LimpaSelecao() && pos_ > 0) {
            --pos_;
            entry_[static_cast<size_t>(pos_)] = ' ';
        }
        Show();
        editou();
        return;
    case Qt::Key_Delete:
        if (!LimpaSelecao() && pos_ < mask_.EditableCount()) entry_[static_cast<size_t>(pos_)] = ' ';
        Show();
        editou();
        return;
    case Qt::Key_Left:
        // Without Shift a selection collapses to its start, as in a line edit.
        if (!seleciona && hasSelectedText()) Move(PosicaoDe(selectionStart()), false);
        else Move(pos_ - 1, seleciona);
        return;
    case Qt::Key_Right:
        if (!seleciona && hasSelectedText())
            Move(PosicaoDe(selectionStart() + static_cast<int>(selectedText().size())), false);
        else Move(pos_ + 1, seleciona);
        return;
    case Qt::Key_Home: Move(0, seleciona); return;
    case Qt::Key_End: Move(mask_.EditableCount(), seleciona); return;
    default: break;
    }
    QString t = event->text();
    if (!t.isEmpty() && t[0].isPrint()) {
        // What is typed takes the place of the selected positions only.
        LimpaSelecao();
        TypeText(FromQString(t));
        editou();
        return;
    }
    event->ignore();
}

void MaskedEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (!mask_.EditableCount()) return;
    // The cursor goes to the first empty position, as the original's edits do. A full field
    // entered by Tab (or a page key, which enters as Tab does) has none: it is selected whole, as a
    // line edit is, so the next character typed replaces the whole value, never its first one alone.
    pos_ = PrimeiraLivre();
    Show();
    const Qt::FocusReason r = event->reason();
    if (entry_.find(' ') == std::string::npos &&
        (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason))
        setSelection(0, static_cast<int>(text().size()));
}

void MaskedEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (!mask_.EditableCount()) return;
    int at = cursorPosition();
    pos_ = mask_.EditableCount();
    for (int p = 0; p < mask_.EditableCount(); ++p)
        if (mask_.DisplayIndex(p) >= at) {
            pos_ = p;
            break;
        }
    // A click past the typed part (anywhere on an empty field) starts at the first free position:
    // typing there would land nowhere.
    const size_t livre = entry_.find(' ');
    if (livre != std::string::npos && pos_ > static_cast<int>(livre)) pos_ = static_cast<int>(livre);
    setCursorPosition(mask_.DisplayIndex(pos_));
}

// ---------------------------------------------------------------- numeric edit

NumericEdit::NumericEdit(int decimals, QWidget* parent) : QLineEdit(parent), decimals_(decimals) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

void NumericEdit::SetDecimals(int decimals) {
    double v = Value();
    decimals_ = decimals < 0 ? 0 : decimals;
    SetValue(v);
}

std::string NumericEdit::DisplayMask() const {
    return decimals_ > 0 ? "#,##0." + std::string(static_cast<size_t>(decimals_), '0') : "#,##0";
}

std::string NumericEdit::EditMaskText() const {
    return decimals_ > 0 ? "0." + std::string(static_cast<size_t>(decimals_), '0') : "0";
}

double NumericEdit::Value() const {
    std::string t = StringReplace(Trim(FromQString(text())), ".", "", rfReplaceAll);
    if (t.empty() || t == "-" || t == ",") return 0;
    double v = StrToFloatDef(t, 0);
    return RoundTo(v, -decimals_);
}

void NumericEdit::SetValue(double value) {
    MostraNumero(ToQString(FormatFloat(hasFocus() ? EditMaskText() : DisplayMask(), value)));
}

void NumericEdit::MostraNumero(const QString& texto) {
    if (texto.size() > maxLength()) setMaxLength(static_cast<int>(texto.size()));
    setText(texto);
}

void NumericEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (FormKey(key)) {
        event->ignore();
        return;
    }
    QString t = event->text();
    if (t.isEmpty() || !t[0].isPrint() || event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar c = t[0];
    if (c == '.' && decimals_ > 0) c = ',';  // the keypad's point is the decimal separator
    std::string current = FromQString(text());
    if (c.isDigit()) {
        // No more decimals than the edit keeps.
        int comma = text().indexOf(',');
        if (comma >= 0 && !hasSelectedText() && cursorPosition() > comma && text().size() - comma - 1 >= decimals_) return;
        insert(c);
    } else if (c == ',' && decimals_ > 0) {
        if (text().contains(',') && !hasSelectedText()) return;
        insert(c);
    } else if (c == '-' && allowNegative_) {
        // The sign toggles, wherever the cursor is.
        QString s = text();
        int cur = cursorPosition();
        if (s.startsWith('-')) {
            setText(s.mid(1));
            setCursorPosition(std::max(0, cur - 1));
        } else {
            setText("-" + s);
            setCursorPosition(cur + 1);
        }
    } else {
        // A separator in a whole number, a letter: refused aloud, never taken silently.
        QApplication::beep();
    }
}

void NumericEdit::focusInEvent(QFocusEvent* event) {
    double v = Value();
    QLineEdit::focusInEvent(event);
    MostraNumero(ToQString(FormatFloat(EditMaskText(), v)));
    selectAll();
    LembraEntrada(event);
}

void NumericEdit::LembraEntrada(const QFocusEvent* event) {
    selecionaNoClique_ = event->reason() == Qt::MouseFocusReason;
}

void NumericEdit::mousePressEvent(QMouseEvent* event) {
    const bool tinhaFoco = hasFocus() && !selecionaNoClique_;
    selecionaNoClique_ = false;
    QLineEdit::mousePressEvent(event);
    if (!tinhaFoco && event->button() == Qt::LeftButton) selectAll();
}

void NumericEdit::focusOutEvent(QFocusEvent* event) {
    double v = Value();
    MostraNumero(ToQString(FormatFloat(DisplayMask(), v)));
    QLineEdit::focusOutEvent(event);
}

void Maiusculas(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString m = t.toUpper();
        if (m == t) return;
        const int p = e->cursorPosition();
        e->setText(m);
        e->setCursorPosition(p);
    });
}

void CampoTelefone(QLineEdit* campo, int digitos) {
    static const QString marcas = QStringLiteral("[-()./ +]*");
    const QRegularExpression numero(QStringLiteral("^") + marcas + QStringLiteral("(?:[0-9]") + marcas +
                                    QStringLiteral("){0,") + QString::number(digitos) + QStringLiteral("}$"));
    campo->setValidator(new QRegularExpressionValidator(numero, campo));
    // Room for the marks of any way of writing a number: "+55 (11) 99999-0000" has eight.
    campo->setMaxLength(digitos + 8);
    // What the field hands on is its digits: a check of its width against its column reads this.
    campo->setProperty(kPropriedadeDigitos, digitos);
}

} // namespace plat::qt
