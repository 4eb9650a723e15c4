#pragma once
// Choice controls of the registration screens whose selection from code runs the click handler
// as a user's click does (the screens rely on it when they load or empty a row); clearing the
// selection runs nothing.
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

class TRadioGroupClique : public QGroupBox {
public:
    TRadioGroupClique(const std::string& titulo, const std::vector<std::string>& itens, int colunas, QWidget* parent);
    // -1: no item chosen.
    int ItemIndex() const;
    // Choosing another item runs OnClick; -1 clears without running it.
    void SetItemIndex(int indice);
    std::function<void()> OnClick;
    QRadioButton* Item(int indice) const { return itens_[static_cast<size_t>(indice)]; }

private:
    QButtonGroup* grupo_;
    std::vector<QRadioButton*> itens_;
};

class TCheckBoxClique : public QCheckBox {
public:
    TCheckBoxClique(const std::string& texto, QWidget* parent);
    // Ticking or unticking from code runs OnClick when the state changes.
    void SetChecked(bool marcado);
    std::function<void()> OnClick;
};
