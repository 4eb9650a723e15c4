#pragma once
// Choice controls of the registration screens whose selection from code runs the click handler
// as a user's click does (the screens rely on it when they load or empty a row); clearing the
// selection runs nothing.
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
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

// A lookup box: a list of (key, text) rows with a current key. Its open list can be asked for, and
// it can drop down selecting its first row as one Down key does.
class TLookupBox : public QComboBox {
public:
    explicit TLookupBox(QWidget* parent);
    // The rows: keys and the texts shown.
    void Preenche(const std::vector<std::pair<std::string, std::string>>& linhas);
    // The current key ("" when none); a key the list lacks is kept with no text shown.
    const std::string& Chave() const { return chave_; }
    void SetChave(const std::string& chave);
    // The text of the current key ("" when the list lacks it).
    std::string Texto() const;
    bool Aberta() const { return aberta_; }
    // Drops the list down and moves to its first row.
    void AbreDescendo();
    // A row chosen by the user: its key becomes the current one.
    std::function<void()> OnClick;

    void showPopup() override;
    void hidePopup() override;

private:
    std::string chave_;
    bool aberta_ = false;
    bool fechando_ = false;
    bool escolhaNaLista_ = false;  // the list just closed: a row signalled now was chosen in it
};
