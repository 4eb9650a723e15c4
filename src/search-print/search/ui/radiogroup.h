#pragma once
// A titled group of radio buttons answering its item index, as the older screens' radio groups.
#include <QGroupBox>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(const std::string& titulo, const std::vector<std::string>& itens, int colunas, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int i);
    int Count() const { return static_cast<int>(botoes_.size()); }
    void AddItem(const std::string& texto);
    QRadioButton* Botao(int i) const { return botoes_.at(static_cast<size_t>(i)); }
    // Called with the new index when the user picks an item.
    std::function<void(int)> onClick;

private:
    QButtonGroup* grupo_;
    std::vector<QRadioButton*> botoes_;
    int colunas_;
};
