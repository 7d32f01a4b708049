#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

// A painted widget as assistive technology sees it: one element whose drawn parts are not exposed
// as children, with the value the widget reports (its accessibleValue()).
class OneAccessibleElement : public QAccessibleWidget
{
public:
    using Value = QString (*)(const QWidget*);

    OneAccessibleElement(QWidget* widget, QAccessible::Role role, Value value);

    QString text(QAccessible::Text t) const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    // Makes every widget of exactly the class W (not of its subclasses) one element of `role`.
    // Idempotent; call it from W's constructor.
    template <typename W, QAccessible::Role role>
    static void install()
    {
        static const bool installed = [] {
            QAccessible::installFactory(&factory<W, role>);
            return true;
        }();
        Q_UNUSED(installed);
    }

private:
    template <typename W, QAccessible::Role role>
    static QAccessibleInterface* factory(const QString& className, QObject* object)
    {
        if (!object || className != QLatin1String(W::staticMetaObject.className())) {
            return nullptr;
        }
        const Value value = [](const QWidget* widget) { return static_cast<const W*>(widget)->accessibleValue(); };
        return new OneAccessibleElement(static_cast<W*>(object), role, value);
    }

    Value m_value;
};
