/*
 * Cells are painted by the widget's own style, from options that Prepara has rewritten: the
 * selected state is removed and the rule's colours, if it gives them, take its place.
 */
#include "platform/qt/selecaograde.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace plat::qt {

SelecaoGrade::SelecaoGrade(Regra regra, bool soComFoco, QObject* parent)
    : QStyledItemDelegate(parent), regra_(std::move(regra)), soComFoco_(soComFoco) {}

void SelecaoGrade::Prepara(QStyleOptionViewItem& opcao, const QModelIndex& indice, bool foco) const {
    initStyleOption(&opcao, indice);
    if (!(opcao.state & QStyle::State_Selected)) return;
    // The style would paint its own selection over the colours: the state goes, the colours stay.
    opcao.state &= ~QStyle::State_Selected;
    // The state is already off here, so the cell is drawn like its unselected neighbours.
    if (soComFoco_ && !foco) return;
    QColor fundo, texto;
    if (!regra_ || !regra_(indice, fundo, texto)) return;
    // An invalid colour changes nothing, so a rule may set only the background or only the text.
    if (fundo.isValid()) opcao.backgroundBrush = fundo;
    if (texto.isValid()) {
        opcao.palette.setColor(QPalette::Text, texto);
        opcao.palette.setColor(QPalette::WindowText, texto);
    }
}

void SelecaoGrade::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem opcao = option;
    const QWidget* grade = option.widget;
    Prepara(opcao, index, grade && grade->hasFocus());
    const QWidget* w = opcao.widget;
    QStyle* estilo = w ? w->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_ItemViewItem, &opcao, painter, w);
}

bool BrancoSobreRealce(const QModelIndex&, QColor& fundo, QColor& texto) {
    // The Active group is named so that the highlight keeps its colour when the window is
    // inactive.
    fundo = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    texto = Qt::white;
    return true;
}

} // namespace plat::qt
