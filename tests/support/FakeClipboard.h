#pragma once

#include "platform/Clipboard.h"

#include <optional>

// A clipboard of the test's own: contents, a change counter, and a switch that makes writes fail.
class FakeClipboard final : public Clipboard
{
public:
    quint64 changeCount() const override { return m_changes; }
    QList<Item> items() override { return m_items; }
    bool setText(const QString& text) override;
    void setItems(const QList<Item>& items) override;

    // What another program copying something does.
    void copy(const QList<Item>& items) { setItems(items); }
    // The plain text held, when there is one.
    std::optional<QString> text() const;

    // setText leaves the clipboard empty and answers false while this is set.
    bool failWrites = false;
    int writes = 0;

private:
    QList<Item> m_items;
    quint64 m_changes = 0;
};
