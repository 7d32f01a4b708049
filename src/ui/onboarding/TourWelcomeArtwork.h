#pragma once

#include "ui/onboarding/BridgeWelcomeArtwork.h"

// The welcome artwork as the product tour's welcome page shows it: the compact artwork drawn 1.18
// times as large about its centre, in a frame that holds the larger drawing.
class TourWelcomeArtwork : public BridgeWelcomeArtwork
{
    Q_OBJECT
public:
    static constexpr qreal scale = 1.18;

    explicit TourWelcomeArtwork(QWidget* parent = nullptr);

protected:
    void paintAt(QPainter& painter, Clock::Duration at) override;
};
