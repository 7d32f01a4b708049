/*
 * Stacks a film, a darkening cover, subtitles and corner pieces by hand instead of through a
 * layout. The height comes from heightForWidth(), and place() then positions all four from the
 * actual size. Resizes, layout requests from the children and a change of compactness each lead
 * back to place(), so the geometry has one source.
 */
#include "ui/onboarding/DemoScreen.h"

#include "ui/onboarding/DemoDecoration.h"
#include "ui/onboarding/OnboardingFilmPreview.h"

#include <QEvent>

#include <algorithm>

DemoScreen::DemoScreen(OnboardingFilmPreview* film, QWidget* subtitles, bool compact, QWidget* parent)
    : QWidget(parent), m_film(film), m_subtitles(subtitles), m_compact(compact)
{
    // Bottom to top: the film, its cover, the subtitles, the corners over all of them.
    m_film->setParent(this);
    // Created after the film was reparented, so it lies above it; siblings stack in the order they
    // are added.
    m_cover = new DemoDecoration(DemoDecoration::Kind::filmCover, compact, this);
    m_subtitles->setParent(this);
    m_subtitles->raise();
    m_corners = new DemoDecoration(DemoDecoration::Kind::screenCorners, compact, this);
    m_corners->raise();
    setAccessibleName(QString());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DemoScreen::setCompact(bool compact)
{
    m_compact = compact;
    updateGeometry();
    // Placed at once, since no resize event comes when the widget's size stays the same. The cover
    // and corners need no word of the change: their kinds ignore compactness.
    place();
}

QSize DemoScreen::sizeHint() const
{
    const int width = m_subtitles->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize DemoScreen::minimumSizeHint() const
{
    const int width = m_subtitles->minimumSizeHint().width();
    return {width, heightForWidth(width)};
}

int DemoScreen::heightForWidth(int width) const
{
    const int subtitles =
        m_subtitles->hasHeightForWidth() ? m_subtitles->heightForWidth(width) : m_subtitles->sizeHint().height();
    // Takes the larger, so subtitles of 190 make a regular screen 190 high instead of 162.
    return std::max(filmHeight(m_compact), subtitles);
}

bool DemoScreen::event(QEvent* event)
{
    // New subtitle lines may need another height.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void DemoScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void DemoScreen::place()
{
    const int width = this->width();
    const int height = this->height();
    // Everything stands on the bottom edge.
    const QRect film(0, height - filmHeight(m_compact), width, filmHeight(m_compact));
    // The cover shares the film's rectangle, so a strip above the film stays undarkened when the
    // subtitles are taller.
    m_film->setGeometry(film);
    m_cover->setGeometry(film);
    const int subtitles =
        m_subtitles->hasHeightForWidth() ? m_subtitles->heightForWidth(width) : m_subtitles->sizeHint().height();
    m_subtitles->setGeometry(0, height - subtitles, width, subtitles);
    m_corners->setGeometry(rect());
}
