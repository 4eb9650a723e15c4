#include "backoffice/registration/ui/controles.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QTimer>

#include "platform/qt/qttext.h"

using plat::qt::ToQString;

TRadioGroupClique::TRadioGroupClique(const std::string& titulo, const std::vector<std::string>& itens, int colunas,
                                     QWidget* parent)
    : QGroupBox(ToQString(titulo), parent), grupo_(new QButtonGroup(this)) {
    auto* g = new QGridLayout(this);
    for (size_t i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(ToQString(itens[i]), this);
        grupo_->addButton(r, static_cast<int>(i));
        g->addWidget(r, static_cast<int>(i) / colunas, static_cast<int>(i) % colunas);
        itens_.push_back(r);
    }
    connect(grupo_, &QButtonGroup::idClicked, this, [this](int) {
        if (OnClick) OnClick();
    });
}

int TRadioGroupClique::ItemIndex() const { return grupo_->checkedId(); }

void TRadioGroupClique::SetItemIndex(int indice) {
    if (indice < 0 || indice >= static_cast<int>(itens_.size())) {
        grupo_->setExclusive(false);
        for (QRadioButton* r : itens_) r->setChecked(false);
        grupo_->setExclusive(true);
        return;
    }
    if (indice == ItemIndex()) return;
    itens_[static_cast<size_t>(indice)]->setChecked(true);
    if (OnClick) OnClick();
}

TCheckBoxClique::TCheckBoxClique(const std::string& texto, QWidget* parent) : QCheckBox(ToQString(texto), parent) {
    connect(this, &QCheckBox::clicked, this, [this] {
        if (OnClick) OnClick();
    });
}

void TCheckBoxClique::SetChecked(bool marcado) {
    if (marcado == isChecked()) return;
    setChecked(marcado);
    if (OnClick) OnClick();
}

TLookupBox::TLookupBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::activated, this, [this](int i) {
        chave_ = plat::qt::FromQString(itemData(i).toString());
        if (OnClick) OnClick();
        // A row chosen in the open list ends the field: the focus goes on to the next control.
        if (escolhaNaLista_ && window()->focusWidget() == this) {
            escolhaNaLista_ = false;
            focusNextChild();
        }
    });
}

void TLookupBox::Preenche(const std::vector<std::pair<std::string, std::string>>& linhas) {
    const QSignalBlocker bloqueio(this);
    clear();
    for (const auto& [chave, texto] : linhas) addItem(ToQString(texto), ToQString(chave));
    SetChave(chave_);
}

void TLookupBox::SetChave(const std::string& chave) {
    chave_ = chave;
    const QSignalBlocker bloqueio(this);
    setCurrentIndex(chave.empty() ? -1 : findData(ToQString(chave)));
}

std::string TLookupBox::Texto() const {
    const int i = chave_.empty() ? -1 : findData(ToQString(chave_));
    return i < 0 ? std::string() : plat::qt::FromQString(itemText(i));
}

void TLookupBox::AbreDescendo() {
    // The row is chosen before the list opens: the list highlights the box's row as it opens, and a
    // row set afterwards shows in the box but not in the list, where the first Down starts from it.
    if (count() > 0 && currentIndex() < 0) setCurrentIndex(0);
    showPopup();
}

void TLookupBox::showPopup() {
    // Closing the list gives the focus back to the box: a screen that drops the list on entering
    // must not open it again from inside its closing (the list would keep the keyboard, hidden).
    if (fechando_) return;
    aberta_ = true;
    QComboBox::showPopup();
}

void TLookupBox::hidePopup() {
    const bool estavaAberta = aberta_;
    aberta_ = false;
    fechando_ = true;
    QComboBox::hidePopup();
    fechando_ = false;
    // A choice that closed the list is signalled right after this; Esc signals none.
    escolhaNaLista_ = estavaAberta;
    // Closed without a choice (Esc, the mouse elsewhere), the box shows the row of its key again,
    // not the row the drop-down highlighted: an empty code never sits beside a description.
    if (estavaAberta)
        QTimer::singleShot(0, this, [this] {
            escolhaNaLista_ = false;
            SetChave(chave_);
        });
}
