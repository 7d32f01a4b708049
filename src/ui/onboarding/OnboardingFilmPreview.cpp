/*
 * Paints a still poster with the film's newest frame over it, and decides when the film runs.
 * Application activity, the reduce-motion setting and the widget being shown all lead to
 * syncPlayback, which plays or pauses the film and tells its sink whether a surface is showing.
 * The sink's signal only asks for a repaint; paintEvent then fetches the latest frame itself, so a
 * frame replaced before the repaint is skipped.
 */
#include "ui/onboarding/OnboardingFilmPreview.h"

#include "translation/VideoFrameSink.h"
#include "ui/kit/KitEnvironment.h"
#include "ui/onboarding/LocalOnboardingFilm.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

// `image` scaled about the centre of `area` to fill it (expanding) or to fit inside it.
QRectF placed(QSizeF image, const QRectF& area, Qt::AspectRatioMode mode)
{
    // A 640 × 360 image in a 400 × 400 area becomes 400 × 225 when fitted, starting 87.5 down.
    // When expanding it becomes about 711 × 400 and starts near -156, so the caller has to clip
    // what hangs over.
    QRectF target(QPointF(0, 0), image.scaled(area.size(), mode));
    target.moveCenter(area.center());
    return target;
}

} // namespace

OnboardingFilmPreview::OnboardingFilmPreview(const MediaEngineFactory& engines, std::shared_ptr<Clock> clock,
                                             QWidget* parent, const QString& filmFile, const QString& posterFile)
    : QWidget(parent), m_playback(std::make_unique<LocalOnboardingFilm>(engines, std::move(clock), filmFile)),
      m_poster(posterFile.isEmpty() ? QImage() : QImage(posterFile)),
      m_active(QGuiApplication::applicationState() == Qt::ApplicationActive)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    connect(m_playback.get(), &LocalOnboardingFilm::cueChanged, this, &OnboardingFilmPreview::cueChanged);
    connect(m_playback->sink(), &VideoFrameSink::frameChanged, this, [this] {
        if (showsFilm()) {
            update();
        }
    });
    connect(&KitEnvironment::current(), &KitEnvironment::changed, this, &OnboardingFilmPreview::syncPlayback);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &OnboardingFilmPreview::applicationStateChanged);
}

OnboardingFilmPreview::~OnboardingFilmPreview() = default;

bool OnboardingFilmPreview::showsFilm() const
{
    return m_active && !KitEnvironment::current().reduceMotion();
}

void OnboardingFilmPreview::syncPlayback()
{
    const bool film = showsFilm();
    m_playback->sink()->setSurfaceVisible(film && isVisible());
    if (film && isVisible()) {
        m_playback->play();
    } else {
        m_playback->pause();
    }
    update();
}

void OnboardingFilmPreview::applicationStateChanged(Qt::ApplicationState state)
{
    m_active = state == Qt::ApplicationActive;
    syncPlayback();
}

void OnboardingFilmPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncPlayback();
}

void OnboardingFilmPreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Stops outright rather than through syncPlayback: a minimised window also gets a hide event,
    // and isVisible() stays true for it, so syncPlayback would keep the film playing.
    m_playback->sink()->setSurfaceVisible(false);
    m_playback->pause();
}

void OnboardingFilmPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    painter.setClipRect(area);
    if (!m_poster.isNull()) {
        painter.drawImage(placed(m_poster.size(), area, Qt::KeepAspectRatioByExpanding), m_poster);
    }
    if (!showsFilm()) {
        return;
    }
    const QImage frame = m_playback->sink()->latestFrame();
    // Until a first frame has arrived the frame is null and the poster stands alone.
    if (!frame.isNull()) {
        painter.drawImage(placed(frame.size(), area, Qt::KeepAspectRatio), frame);
    }
}
