#pragma once

#include "platform/Clipboard.h"

#include <QObject>

#include <memory>

class QMimeData;
class QWindow;

// The X11 CLIPBOARD selection through QClipboard. The data this program puts there lives in this
// process: it is handed to other programs while the process runs.
//
// Reading another program's data waits for that program, up to Qt's selection time-out per format;
// a whole read gives up on the formats left once `readBudget` has passed, so an owner that stopped
// answering holds the UI thread for a bounded time only.
class QtClipboard final : public QObject, public Clipboard
{
    Q_OBJECT
public:
    static constexpr int readBudgetMilliseconds = 2000;
    // How long a claim refused for an old time is made again, with a fresh time.
    static constexpr int claimRetryMilliseconds = 200;

    explicit QtClipboard(QObject* parent = nullptr);
    ~QtClipboard() override;

    quint64 changeCount() const override { return m_changes; }
    QList<Item> items() override;
    bool setText(const QString& text) override;
    void setItems(const QList<Item>& items) override;

    // Formats of the X11 selection protocol itself, never contents.
    static bool isTransferFormat(const QString& type);

private:
    // Makes the data the clipboard's contents; false when the X server refused this program the
    // selection.
    bool claim(const QMimeData& data);
    bool ownedHere() const;
    void refreshServerTime();

    quint64 m_changes = 0;
    // A window that is never shown, for a fresh server time.
    std::unique_ptr<QWindow> m_timeWindow;
};
