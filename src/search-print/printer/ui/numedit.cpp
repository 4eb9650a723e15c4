/*
 * Keeps a number as the text of a line edit: GetValue parses the text and SetValue writes it, so
 * no separate value is stored. While focused the text is plain, otherwise it can carry thousands
 * separators, and the focus events switch between the two forms. keyPressEvent filters and
 * reshapes typing before QLineEdit sees it. Leaving the field first passes the range check, which
 * can take the focus back.
 */
#include "search-print/printer/ui/numedit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/format/format.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
char Decimal() { return plat::DefaultFormatSettings().decimalSeparator; }
} // namespace

std::function<void()>& TNumEdit::Beep() {
    static std::function<void()> b = [] { QApplication::beep(); };
    return b;
}

TNumEdit::TNumEdit(QWidget* parent) : plat::qt::NumericEdit(2, parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetValue(0);
}

std::string TNumEdit::Fixo(double v) const {
    return plat::FormatFloat(decimals_ > 0 ? "0." + std::string(static_cast<size_t>(decimals_), '0') : "0", v);
}

std::string TNumEdit::Exibicao(double v) const {
    if (!showSeparator_) return Fixo(v);
    return plat::FormatFloat(decimals_ > 0 ? "#,##0." + std::string(static_cast<size_t>(decimals_), '0') : "#,##0", v);
}

// Keeps digits and the first decimal separator and drops the rest, thousands separators included.
// With ',' as decimal, "-1.234,56" becomes "01234,56" and then -1234.56. The leading "0" makes an
// empty text read as 0 and ",5" as 0.5.
double TNumEdit::Interpreta(const std::string& texto) {
    const char dec = Decimal();
    std::string s = "0";
    bool temDecimal = false;
    for (char c : texto) {
        if (c >= '0' && c <= '9') s += c;
        else if (c == dec && !temDecimal) {
            s += dec;
            temDecimal = true;
        }
    }
    double v = plat::StrToFloatDef(s, 0);
    if (!texto.empty() && texto[0] == '-' && s != "0") v = -v;
    return v;
}

double TNumEdit::GetValue() const {
    const std::string t = FromQString(text());
    // A text equal to the object's name counts as 0; otherwise "Edit1" would read as 1.
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    return Interpreta(t);
}

void TNumEdit::SetValue(double v) {
    MostraNumero(ToQString(hasFocus() ? Fixo(v) : Exibicao(v)));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::SetDecimals(int decimals) {
    // The value passes through the text, so dropped decimals do not come back: 1.25 shown with
    // none reads as 1 afterwards.
    double v = GetValue();
    decimals_ = decimals < 0 ? 0 : decimals;
    SetValue(v);
}

void TNumEdit::SetAlignment(Qt::Alignment a) {
    setAlignment(a | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
}

void TNumEdit::SetShowSeparator(bool v) {
    if (v == showSeparator_) return;
    double valor = GetValue();
    showSeparator_ = v;
    // With the focus inside, the new form waits for focusOutEvent.
    if (!hasFocus()) MostraNumero(ToQString(Exibicao(valor)));
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Tab: case Qt::Key_Backtab:
        event->ignore();  // the form moves the focus
        return;
    default:
        break;
    }
    const QString qt = event->text();
    if (qt.isEmpty()) {  // cursor keys and the like
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char dec = Decimal();
    char k = qt[0].unicode() < 256 ? static_cast<char>(qt[0].unicode()) : '\0';
    if (k == ',' || k == '.') k = dec;
    // Ctrl+A, Ctrl+C, backspace, Ctrl+V and Ctrl+X edit as in any field.
    const bool controle = k == 1 || k == 3 || k == 8 || k == 22 || k == 24;
    const bool aceito = controle || k == '-' || k == dec || (k >= '0' && k <= '9');
    const std::string t = FromQString(text());
    const int cur = cursorPosition();
    const bool tudo = hasSelectedText() && selectedText().size() == text().size();
    bool recusa = !aceito;
    // Before the minus sign of a negative number just another '-' is taken, so no digit can land
    // ahead of the sign.
    if (!recusa && GetValue() < 0 && cur == 0 && !hasSelectedText() && k != '-') recusa = true;
    if (!recusa && k == dec && decimals_ == 0) recusa = true;
    if (recusa) {
        Beep()();
        event->accept();
        return;
    }
    // '-' flips the sign wherever the cursor is, and does nothing at zero. With the whole text
    // selected it replaces the text instead.
    if (k == '-' && !tudo) {
        double v = GetValue();
        if (v > 0) {
            setText(ToQString("-" + t));
            setCursorPosition(cur + 1);
        } else if (v < 0) {
            setText(ToQString(t.substr(1)));
            setCursorPosition(cur > 0 ? cur - 1 : 0);
        }
        event->accept();
        return;
    }
    const size_t sep = t.find(dec);
    if (k == dec && !tudo) {
        if (sep != std::string::npos) {
            setCursorPosition(static_cast<int>(sep) + 1);
            event->accept();
            return;
        }
        // Keeps at most decimals_ digits after the new separator: "12345" with the cursor at 2 and
        // two decimals is cut to "1234" and becomes "12,34".
        if (cur + decimals_ < static_cast<int>(t.size())) {
            setText(ToQString(t.substr(0, static_cast<size_t>(cur + decimals_))));
            setCursorPosition(cur);
        }
        insert(QString(QChar(dec)));
        event->accept();
        return;
    }
    if (k != '-' && k != dec && sep != std::string::npos && cur > static_cast<int>(sep) && !hasSelectedText() &&
        static_cast<int>(t.size() - sep - 1) >= decimals_) {
        // The decimals are full: a digit typed among them pushes out the last one, so 9 typed
        // right after the comma of "1,25" gives "1,92". At the end it is refused.
        if (cur < static_cast<int>(t.size())) {
            if (k != 8) {
                setText(ToQString(t.substr(0, t.size() - 1)));
                setCursorPosition(cur);
            }
        } else if (k != 8) {
            Beep()();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    const double v = GetValue();
    MostraNumero(ToQString(Fixo(v)));
    QLineEdit::focusInEvent(event);
    selectAll();
    LembraEntrada(event);
}

bool TNumEdit::VerificaFaixa() {
    // Both limits at 0 mean that no range is set.
    if (MaxValue == 0 && MinValue == 0) return true;
    const double v = GetValue();
    if (MinValue <= v && v <= MaxValue) return true;
    if (OnOutOfRange) OnOutOfRange(*this);
    else Beep()();
    selectAll();
    setFocus();
    return false;
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    // Out of range, the text stays in its plain form, since VerificaFaixa has already called the
    // focus back.
    if (!VerificaFaixa()) return;
    MostraNumero(ToQString(Exibicao(GetValue())));
    QLineEdit::focusOutEvent(event);
}
