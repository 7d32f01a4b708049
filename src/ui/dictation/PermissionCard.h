#pragma once

#include <QWidget>

class ActionButton;
class KitLabel;
class SymbolView;

// One permission of the voice-input guide on a card: the permission's symbol and title, and below
// them its state: "Enabled" in the accent, an "Allow" button, or nothing while the permission cannot
// be asked for yet. The card is a rounded surface (radius 16, padded 18) whose 1 px border turns to
// the accent at 40 % once the permission is in place, and a hairline before.
class PermissionCard : public QWidget
{
    Q_OBJECT
public:
    enum class Status
    {
        enabled,
        allow,
        // Nothing below the title.
        waiting,
    };

    PermissionCard(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    // The state a card shows: enabled when its permission is in place; otherwise "Allow", except on
    // the microphone card, which waits until accessibility and the shortcut work.
    static Status statusFor(bool enabled, bool microphoneCard, bool accessibilityReady);

    void setStatus(Status status);

    static constexpr int padding = 18;
    static constexpr int spacing = 14;
    static constexpr qreal cornerRadius = 16;
    static constexpr qreal enabledBorderOpacity = 0.4;

signals:
    void allowClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The colour of the border as it is drawn now.
    QColor borderColor() const;

    Status m_status = Status::waiting;
    KitLabel* m_title;
    QWidget* m_enabled;
    ActionButton* m_allow;
};
