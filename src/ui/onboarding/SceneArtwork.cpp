/*
 * Runs the frame timeline shared by the onboarding artworks and leaves the drawing to the
 * subclass's paintAt. Show events, window exposure, application state and environment changes all
 * lead to followTimeline, which starts or stops the ticker. Each paint passes on either the
 * current time or, while paused, the time of the last running frame. The arrival time is reset on
 * every show event, and subclasses measure their progress from it.
 */
#include "ui/onboarding/SceneArtwork.h"

#include "ui/kit/KitEnvironment.h"
#include "ui/kit/KitPainting.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

// The drawn time is initialised from the arrival time, which relies on m_arrivedAt being declared
// before m_drawnAt in the class.
SceneArtwork::SceneArtwork(bool compact, int compactHeight, Clock::Duration frameInterval, QWidget* parent)
    : QWidget(parent), m_compact(compact), m_frameInterval(frameInterval), m_arrivedAt(KitEnvironment::current().now()),
      m_drawnAt(m_arrivedAt), m_applicationActive(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    setFixedSize(int(canvas.width()), compact ? compactHeight : int(canvas.height()));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    KitPainting::followEnvironment(this);
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &SceneArtwork::followTimeline);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &SceneArtwork::applicationStateChanged);
}

// Moves the canvas centre to the origin, scales there, then moves it to the centre of the area. In
// a compact 320 × 182 area, the canvas corner (0, 0) becomes (-160, -140), then (-104, -91), then
// (56, 0).
QTransform SceneArtwork::canvasTransform(QSizeF size, bool compact)
{
    const qreal scale = compact ? compactScale : 1.0;
    // Row vectors: a * b applies a first.
    return QTransform::fromTranslate(-canvas.width() / 2, -canvas.height() / 2) * QTransform::fromScale(scale, scale) *
           QTransform::fromTranslate(size.width() / 2, size.height() / 2);
}

SceneArtwork::~SceneArtwork()
{
    // The window may outlive the artwork (or go down with it, when the artwork is the window).
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
    }
    KitEnvironment::current().ticker().stop(this);
}

bool SceneArtwork::isSceneActive() const
{
    const QWidget* top = window();
    // Before the native window exists there is no handle, and the scene counts as inactive.
    const QWindow* handle = top ? top->windowHandle() : nullptr;
    return handle && handle->isExposed() && m_applicationActive;
}

void SceneArtwork::applicationStateChanged(Qt::ApplicationState state)
{
    // Stored first, because followTimeline reads it through isSceneActive.
    m_applicationActive = state == Qt::ApplicationActive;
    followTimeline();
}

bool SceneArtwork::isAnimating() const
{
    return KitEnvironment::current().ticker().isRunning(this);
}

void SceneArtwork::followTimeline()
{
    KitEnvironment& environment = KitEnvironment::current();
    const bool run = isVisible() && !environment.reduceMotion() && isSceneActive();
    // Acts only on a change of state, so any number of events may call this without starting a
    // running timeline again.
    if (run == isAnimating()) {
        return;
    }
    if (run) {
        environment.ticker().run(this, m_frameInterval);
    } else {
        // The drawing stays as it was at the last frame until the timeline runs again.
        environment.ticker().stop(this);
    }
}

void SceneArtwork::paintEvent(QPaintEvent*)
{
    // A repaint while paused, such as one after an appearance change, must not advance the scene,
    // so the time moves on only while the ticker runs.
    if (isAnimating()) {
        m_drawnAt = KitEnvironment::current().now();
    }
    QPainter painter(this);
    paintAt(painter, m_drawnAt);
}

void SceneArtwork::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_arrivedAt = KitEnvironment::current().now();
    // Makes a first paint that comes before the timeline starts show the opening moment rather
    // than the pose from an earlier showing.
    m_drawnAt = m_arrivedAt;
    QObject* handle = window()->windowHandle();
    // The artwork may have been moved to another window since it was last shown, so the filter
    // moves with it and exposure is followed on the current window only.
    if (handle != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = handle;
        if (handle) {
            handle->installEventFilter(this);
        }
    }
    followTimeline();
}

void SceneArtwork::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops without consulting followTimeline, since a widget still reports itself visible when
    // its window is merely minimised.
    KitEnvironment::current().ticker().stop(this);
}

bool SceneArtwork::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Expose) {
        // The window's exposure is already updated when the event arrives.
        followTimeline();
    }
    // The event is only observed here and goes on to the window.
    return QWidget::eventFilter(watched, event);
}
