#pragma once

#include "ui/onboarding/SoftShadow.h"

#include <QPointer>
#include <QWidget>

class AppModel;
class KitLabel;
class ShortcutKeyCard;

// The illustration of the guide's shortcut step: the key card of the chosen shortcut (accent border
// once detected) over a soft shadow, then how the shortcut is used.
class JourneyShortcutIllustration : public QWidget
{
    Q_OBJECT
public:
    explicit JourneyShortcutIllustration(AppModel* model, QWidget* parent = nullptr);

    static constexpr int spacing = 28;
    static constexpr qreal shadowRadius = 20;
    static constexpr qreal shadowOpacity = 0.06;
    static constexpr QPointF shadowOffset{0, 10};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    QPointer<AppModel> m_model;
    ShortcutKeyCard* m_card;
    KitLabel* m_gesture;
    KitLabel* m_hint;
    SoftShadow m_shadow;
};
