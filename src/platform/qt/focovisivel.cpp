#include "platform/qt/focovisivel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace plat::qt {

namespace {

// The controls that draw the mark themselves (an item view's viewport draws none: the view's
// border holds it, and a scrolled viewport would carry a mark drawn on it along).
bool TemMarca(const QObject* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

QColor CorDaMarca(const QWidget* w) { return w->palette().color(QPalette::Active, QPalette::Highlight); }

// A frame drawn with a pen `largura` wide whose outer edge is `r`.
void Moldura(QPainter& p, const QRect& r, int largura) {
    const qreal meio = largura / 2.0;
    p.drawRect(QRectF(r).adjusted(meio, meio, -meio, -meio));
}

// Around the caption of a check box or radio button, as the style would place its focus rect.
QRect AreaDaLegenda(QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    const auto elemento = qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonFocusRect : QStyle::SE_CheckBoxFocusRect;
    return b->style()->subElementRect(elemento, &opt, b).intersected(b->rect());
}

void DesenhaMarca(QWidget* w) {
    QPainter p(w);
    p.setBrush(Qt::NoBrush);
    if (auto* vista = qobject_cast<QAbstractItemView*>(w)) {
        // The border around the viewport: the items are not covered.
        const int largura = vista->frameWidth();
        if (largura <= 0) return;
        p.setPen(QPen(CorDaMarca(w), largura));
        Moldura(p, vista->rect(), largura);
        return;
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        p.setPen(QPen(CorDaMarca(w), 1));
        Moldura(p, AreaDaLegenda(static_cast<QAbstractButton*>(w)), 1);
        return;
    }
    // Push and tool buttons, list boxes: inside the border the style draws.
    p.setPen(QPen(CorDaMarca(w), 2));
    const int recuo = qobject_cast<QComboBox*>(w) ? 1 : 3;
    p.drawRect(QRectF(w->rect()).adjusted(recuo, recuo, -recuo, -recuo));
}

class FocoVisivel : public QObject {
public:
    explicit FocoVisivel(QObject* pai) : QObject(pai) { setObjectName("MarcaFocoVisivel"); }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override {
        if (event->type() != QEvent::Paint || obj == pintando_ || !obj->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(obj);
        if (!TemMarca(w) || !w->hasFocus()) return false;
        // The widget paints itself first, through its own filters (a screen's frame included),
        // then the mark goes over it.
        QObject* antes = pintando_;
        pintando_ = obj;
        QCoreApplication::sendEvent(obj, event);
        pintando_ = antes;
        DesenhaMarca(w);
        return true;
    }

private:
    QObject* pintando_ = nullptr;
};

} // namespace

void MarcaFocoVisivel(QApplication& app) {
    if (app.findChild<QObject*>("MarcaFocoVisivel", Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new FocoVisivel(&app));
}

} // namespace plat::qt
