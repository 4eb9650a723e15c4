#pragma once
// The numeric edit of amounts, quantities and rates: a number with fixed decimals, shown with
// thousands separators when not focused and plainly while edited; only keys that can form such a
// number are taken, and the focus can be held while the number is out of range. Separators come
// from the platform's settings (plat::DefaultFormatSettings), never from the system locale.
#include <functional>

#include "platform/qt/edits.h"

class TNumEdit : public plat::qt::NumericEdit {
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment a);
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void SetShowSeparator(bool v);
    double MaxValue = 0;
    double MinValue = 0;
    double GetValue() const;
    void SetValue(double v);
    double Value() const { return GetValue(); }
    // Raised instead of a beep when the focus would leave with the number out of range.
    std::function<void(TNumEdit&)> OnOutOfRange;

    // Every refused key sounds through this hook (tests count the calls).
    static std::function<void()>& Beep();
    // The value of a text as the control reads it.
    static double Interpreta(const std::string& texto);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int decimals_ = 2;
    bool showSeparator_ = true;
    std::string Fixo(double v) const;
    std::string Exibicao(double v) const;
    bool VerificaFaixa();
};
