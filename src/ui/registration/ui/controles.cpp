/*
 * Builds a radio group and a check box whose changes from code and from the user both end in
 * OnClick. The Qt signals used here fire only for user clicks, so the setters call OnClick
 * themselves and it runs once either way.
 */
#include "ui/registration/ui/controles.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "platform/qt/qttext.h"

using plat::qt::ToQString;

TRadioGroupClique::TRadioGroupClique(const std::string& titulo, const std::vector<std::string>& itens, int colunas,
                                     QWidget* parent)
    : QGroupBox(ToQString(titulo), parent), grupo_(new QButtonGroup(this)) {
    auto* g = new QGridLayout(this);
    for (size_t i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(ToQString(itens[i]), this);
        grupo_->addButton(r, static_cast<int>(i));
        // Fills row by row: with 2 columns, item 5 lands in row 2, column 1. colunas must not be
        // zero.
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
        // An exclusive group refuses to untick its checked button, so exclusivity is lifted while
        // clearing.
        grupo_->setExclusive(false);
        for (QRadioButton* r : itens_) r->setChecked(false);
        grupo_->setExclusive(true);
        return;
    }
    // Choosing the current item again does not run OnClick.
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
