#pragma once
// Edits of the screens: a masked edit with the original's edit-mask language and a numeric edit
// with fixed decimals and the Brazilian separators. Enter, Escape, Up and Down are left to the
// form (which sees keys first and moves the focus), as every screen expects.
#include <QLineEdit>

#include <string>

#include "platform/text/editmask.h"

namespace plat::qt {

class MaskedEdit : public QLineEdit {
public:
    explicit MaskedEdit(const std::string& mask = "", QWidget* parent = nullptr);
    void SetEditMask(const std::string& mask);
    const EditMask& Mask() const { return mask_; }

    // The value as the mask saves it (literals kept or not), e.g. "01310100" for "01310-100".
    std::string Value() const;
    void SetValue(const std::string& value);
    // The text as the original's masked edit gives it: with a mask that saves its literals, the
    // display with blanks for empty positions ("  /  /    " for an empty date); with one that
    // does not, the positions alone (blanks for empty ones), nothing trimmed. Without a mask, the text.
    std::string Texto() const;
    bool IsComplete() const { return mask_.IsComplete(entry_); }
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EditMask mask_;
    std::string entry_;
    int pos_ = 0;  // editable position of the cursor
    int limiteSemMascara_ = 32767;  // maxLength while the mask is empty
    void Show();
    void TypeText(const std::string& text);
    // The editable position at or after a display index.
    int PosicaoDe(int indice) const;
    // The first position nothing was typed in (the first one when every one holds a character).
    int PrimeiraLivre() const;
    // Empties the selected positions and puts the cursor on the first; false without a selection.
    bool LimpaSelecao();
    // The cursor to editable position `para`, extending the selection when `seleciona`.
    void Move(int para, bool seleciona);
};

// The last key pressed on a form: set when a key goes down on the form or any of its children,
// forgotten when it comes up, so the exit handlers that run while the form handles the key
// (Enter moves the focus) see it, and a focus change by mouse does not.
class LastKeyTracker : public QObject {
public:
    explicit LastKeyTracker(QWidget* form);
    // Watches the form's children created after the tracker.
    void WatchChildren();
    int Key() const { return key_; }
    void SetKey(int key) { key_ = key; }
    void Forget() { key_ = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    int key_ = 0;
};

class NumericEdit : public QLineEdit {
public:
    explicit NumericEdit(int decimals = 2, QWidget* parent = nullptr);
    void SetDecimals(int decimals);
    int Decimals() const { return decimals_; }
    void SetAllowNegative(bool allow) { allowNegative_ = allow; }

    double Value() const;
    void SetValue(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A click that brings the focus selects the whole number (the press itself would put the
    // cursor beside the shown "0" and typing would add to it); a click in a focused edit places
    // the cursor. Subclasses with their own focus handling call LembraEntrada from it.
    void mousePressEvent(QMouseEvent* event) override;
    void LembraEntrada(const QFocusEvent* event);
    // Shows a number the edit formatted itself (a value set, the focus in or out): whole, even
    // where its decimals and separators pass the limit of what the clerk types ("100,00" in a
    // box of 5), which then grows to it.
    void MostraNumero(const QString& texto);

private:
    bool selecionaNoClique_ = false;
    int decimals_;
    bool allowNegative_ = true;
    std::string DisplayMask() const;  // "#,##0.00"
    std::string EditMaskText() const; // "0.00"
};

// A plain edit with a Qt input mask: a click past the typed part (anywhere on an empty field), or
// the focus given by a key or the program, puts the cursor on the first free position, where
// typing lands, as MaskedEdit does.
void CursorNaPrimeiraLivre(QLineEdit& campo);

// Typed and pasted text goes in as capitals, the cursor where it was (an edit whose field the base
// keeps in upper case).
void Maiusculas(QLineEdit* e);

} // namespace plat::qt
