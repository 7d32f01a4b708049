#pragma once

#include "core/Clock.h"
#include "platform/MediaEngine.h"
#include "ui/onboarding/OnboardingFilmFiles.h"

#include <QImage>
#include <QWidget>

#include <memory>

class LocalOnboardingFilm;

// The onboarding film as a demo pane shows it: the poster filling the view (cropped to keep its
// aspect), and over it the playing film, fitted, while the application is active and reduce motion
// is off. The film plays only then and while the view is shown; otherwise it pauses where it is and
// the poster shows alone. The film's cue is forwarded through cueChanged (its start value is not).
// It has no size of its own and takes no clicks. Decorative: hidden from accessibility.
class OnboardingFilmPreview : public QWidget
{
    Q_OBJECT

public:
    OnboardingFilmPreview(const MediaEngineFactory& engines, std::shared_ptr<Clock> clock, QWidget* parent = nullptr,
                          const QString& filmFile = OnboardingFilmFiles::film(),
                          const QString& posterFile = OnboardingFilmFiles::poster());
    ~OnboardingFilmPreview() override;

signals:
    void cueChanged(int cue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether the film layer is drawn over the poster.
    bool showsFilm() const;
    void syncPlayback();
    void applicationStateChanged(Qt::ApplicationState state);

    std::unique_ptr<LocalOnboardingFilm> m_playback;
    QImage m_poster;
    bool m_active;
};
