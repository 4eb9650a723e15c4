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
    void Show();
    void TypeText(const std::string& text);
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

private:
    int decimals_;
    bool allowNegative_ = true;
    std::string DisplayMask() const;  // "#,##0.00"
    std::string EditMaskText() const; // "0.00"
};

} // namespace plat::qt
