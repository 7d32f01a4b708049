#pragma once

#include <QWidget>

class DemoDecoration;
class OnboardingFilmPreview;

// The screen of the product's media demos: the onboarding film, 162 high (140 compact) and as wide
// as the screen, darkened by black at 15 %, with the sample subtitles laid along its bottom, and the
// whole clipped to rounded corners of radius 13. It takes the film and the subtitles as they are
// given and keeps them stacked in that order.
class DemoScreen : public QWidget
{
    Q_OBJECT
public:
    DemoScreen(OnboardingFilmPreview* film, QWidget* subtitles, bool compact, QWidget* parent = nullptr);

    static int filmHeight(bool compact) { return compact ? 140 : 162; }

    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // The film's height, or the subtitles' when they need more.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    OnboardingFilmPreview* m_film;
    QWidget* m_subtitles;
    DemoDecoration* m_cover;
    DemoDecoration* m_corners;
    bool m_compact;
};
