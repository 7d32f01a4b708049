#pragma once

#include "core/Clock.h"

#include <QPointer>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QPainter;

// An onboarding artwork that plays from the moment it comes on screen: it repaints at most once
// per frame interval while its scene is active (its window exposed and the application active) and
// reduce motion is off, and keeps its last drawing while paused. Fixed in size: 320 wide, and
// 280 high or, when compact, the compact height. Decorative: hidden from accessibility.
class SceneArtwork : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSizeF canvas{320, 280};
    static constexpr qreal compactScale = 0.65;

    ~SceneArtwork() override;

    // Maps the 320 × 280 canvas into an area of `size`: centred, and scaled by 0.65 about its centre
    // when compact.
    static QTransform canvasTransform(QSizeF size, bool compact);

protected:
    SceneArtwork(bool compact, int compactHeight, Clock::Duration frameInterval, QWidget* parent);

    bool isCompact() const { return m_compact; }

    // When the artwork last came on screen (the kit clock's uptime).
    Clock::Duration arrivedAt() const { return m_arrivedAt; }

    // Draws the frame of `at`, the time of the last frame while paused.
    virtual void paintAt(QPainter& painter, Clock::Duration at) = 0;

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether frames are being produced.
    bool isAnimating() const;
    // Whether the scene is active: the window exposed and the application active.
    bool isSceneActive() const;
    void applicationStateChanged(Qt::ApplicationState state);
    void followTimeline();

    bool m_compact;
    Clock::Duration m_frameInterval;
    Clock::Duration m_arrivedAt;
    // The time of the last drawing, kept while the timeline is paused.
    Clock::Duration m_drawnAt;
    // Whether the application is active, as last told.
    bool m_applicationActive;
    QPointer<QObject> m_watchedWindow;
};
