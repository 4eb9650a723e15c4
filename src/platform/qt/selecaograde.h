#pragma once
// How a grid draws its selected cells when the screen says so instead of Qt's default: a rule
// gives the colours of a selected cell (or none: the cell keeps the colours of its row), and a
// grid may show its selection only while it has the focus, as the old grids did.
#include <QStyledItemDelegate>

#include <functional>

namespace plat::qt {

class SelecaoGrade : public QStyledItemDelegate {
public:
    // Colours of a selected cell; false leaves the cell as if it were not selected.
    using Regra = std::function<bool(const QModelIndex& indice, QColor& fundo, QColor& texto)>;

    // `soComFoco`: without the focus the grid shows no selection at all.
    SelecaoGrade(Regra regra, bool soComFoco, QObject* parent = nullptr);

    // What painting a cell starts from: the selected state taken off and the rule's colours
    // applied. `foco`: the grid has the focus.
    void Prepara(QStyleOptionViewItem& opcao, const QModelIndex& indice, bool foco) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Regra regra_;
    bool soComFoco_;
};

// The common rule: white text on the system's highlight colour.
bool BrancoSobreRealce(const QModelIndex&, QColor& fundo, QColor& texto);

} // namespace plat::qt
