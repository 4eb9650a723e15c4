/*
 * Keeps button ids equal to insertion order, so an id from Qt, a caller's index and a position in
 * botoes_ all name the same item.
 */
#include "search-print/search/ui/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include "platform/qt/qttext.h"

TRadioGroup::TRadioGroup(const std::string& titulo, const std::vector<std::string>& itens, int colunas, QWidget* parent)
    : QGroupBox(plat::qt::ToQString(titulo), parent), grupo_(new QButtonGroup(this)), colunas_(std::max(1, colunas)) {
    // AddItem casts layout() to this grid, so it must exist before the first item.
    new QGridLayout(this);
    for (const auto& i : itens) AddItem(i);
    // idClicked follows clicks, not setChecked, so SetItemIndex never triggers onClick.
    connect(grupo_, &QButtonGroup::idClicked, this, [this](int id) {
        if (onClick) onClick(id);
    });
}

void TRadioGroup::AddItem(const std::string& texto) {
    auto* b = new QRadioButton(plat::qt::ToQString(texto), this);
    int i = Count();
    b->setObjectName(QString("%1_%2").arg(objectName()).arg(i));
    grupo_->addButton(b, i);
    // Fills row by row: with two columns, item 3 lands in row 1, column 1.
    static_cast<QGridLayout*>(layout())->addWidget(b, i / colunas_, i % colunas_);
    botoes_.push_back(b);
}

int TRadioGroup::ItemIndex() const { return grupo_->checkedId(); }

void TRadioGroup::SetItemIndex(int i) {
    if (i >= 0 && i < Count()) {
        botoes_[static_cast<size_t>(i)]->setChecked(true);
    } else if (i == -1) {
        // No item chosen.
        grupo_->setExclusive(false);
        // An exclusive group refuses to uncheck its checked button, hence the switch around this
        // loop.
        for (QRadioButton* b : botoes_) b->setChecked(false);
        grupo_->setExclusive(true);
    }
}
