#include "support/FakeClipboard.h"

bool FakeClipboard::setText(const QString& text)
{
    ++writes;
    if (failWrites) {
        setItems({});
        return false;
    }
    setItems({Item{Format{QStringLiteral("text/plain"), text.toUtf8()}}});
    return true;
}

void FakeClipboard::setItems(const QList<Item>& items)
{
    m_items = items;
    ++m_changes;
}

std::optional<QString> FakeClipboard::text() const
{
    for (const Item& item : m_items) {
        for (const Format& format : item) {
            if (format.type == QLatin1String("text/plain")) {
                return QString::fromUtf8(format.data);
            }
        }
    }
    return std::nullopt;
}
