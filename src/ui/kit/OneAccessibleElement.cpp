/*
 * Answers a request for the value by calling the stored function on the widget; other texts come
 * from QAccessibleWidget.
 */
#include "ui/kit/OneAccessibleElement.h"

OneAccessibleElement::OneAccessibleElement(QWidget* widget, QAccessible::Role role, Value value)
    : QAccessibleWidget(widget, role), m_value(value)
{
}

QString OneAccessibleElement::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        return m_value(widget());
    }
    return QAccessibleWidget::text(t);
}
