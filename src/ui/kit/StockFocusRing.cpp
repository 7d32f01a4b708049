#include "ui/kit/StockFocusRing.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>

namespace {

constexpr char ringedProperty[] = "_quibrel_stockFocusRing";

bool isStockControl(const QWidget* widget)
{
    const QMetaObject* type = widget->metaObject();
    // Only the style's own classes: the kit's controls draw the ring themselves.
    return type == &QCheckBox::staticMetaObject || type == &QRadioButton::staticMetaObject ||
           type == &QPushButton::staticMetaObject || type == &QComboBox::staticMetaObject ||
           type == &QSlider::staticMetaObject || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

class StockFocusRingFilter : public QObject
{
public:
    using QObject::QObject;

    void watch(QObject* object)
    {
        auto* widget = qobject_cast<QWidget*>(object);
        // A window of its own (a combo box's pop-up) is not part of the root's screen.
        if (widget == nullptr || (widget->isWindow() && widget != parent()) ||
            widget->property(ringedProperty).isValid()) {
            return;
        }
        // Whether it is a stock control is asked at paint time: a child is added before its own class
        // has been constructed.
        widget->setProperty(ringedProperty, true);
        widget->installEventFilter(this);
        for (QObject* child : widget->children()) {
            watch(child);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            watch(static_cast<QChildEvent*>(event)->child());
            return false;
        }
        if (event->type() != QEvent::Paint || m_painting) {
            return false;
        }
        auto* control = static_cast<QWidget*>(watched);
        if (!isStockControl(control) || !KitEnvironment::current().showsFocusRing(control)) {
            return false;
        }
        // The control paints itself first, then the ring goes over it.
        m_painting = true;
        QCoreApplication::sendEvent(control, event);
        m_painting = false;
        QPainter painter(control);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::focusRing(painter, control, 6);
        return true;
    }

private:
    bool m_painting = false;
};

} // namespace

namespace StockFocusRing {

void watch(QWidget* root)
{
    auto* filter = new StockFocusRingFilter(root);
    filter->watch(root);
}

} // namespace StockFocusRing
