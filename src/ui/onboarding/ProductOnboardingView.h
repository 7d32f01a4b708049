#pragma once

#include "core/Clock.h"
#include "dictation/ProductJourney.h"
#include "ui/kit/Animation.h"
#include "ui/kit/Palette.h"
#include "ui/onboarding/ProductDemoView.h"

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>

class AppModel;
class BridgeWelcomeBackground;
class FeatureControl;
class JourneyHeading;
class JourneyProgress;
class OnboardingPrimaryButton;
class QGraphicsOpacityEffect;
class SceneArtwork;
class TourExplorePage;
class TourPageArea;
class TourTextButton;

// The first-run tour of the main window, over the tour position the central model publishes: a
// welcome page, the interests (what to try first), the explore page with two scripted demos per
// interest, and a ready page. The tour keeps no position of its own: every control runs the model's
// journey operation that moves it, or ends it.
//
// A top bar holds Back and Skip (Close while replaying), a footer the progress dots (explore only)
// and the primary button, which Return presses. Between them the page area shows the page; below
// 590 px of height the explore page is compact. A new page fades in over 0.18 s (at once under
// reduce motion); demos change within the explore page without a fade.
class ProductOnboardingView : public QWidget
{
    Q_OBJECT
public:
    using Page = ProductJourney::Page;
    using Demo = ProductJourney::Demo;
    using Interest = ProductJourney::Interest;

    // `film`: what the media demos play; `localizations`: the application's localizations, most
    // preferred first, which pick the demos' sample languages.
    ProductOnboardingView(AppModel* model, ProductDemoView::Film film, QStringList localizations,
                          QWidget* parent = nullptr);
    ~ProductOnboardingView() override;

    static constexpr int compactBelow = 590;
    static constexpr Clock::Duration pageFadeDuration = std::chrono::milliseconds(180);
    static constexpr int barInset = 28;
    static constexpr int pageMaximumWidth = 560;
    static constexpr int footerMaximumWidth = 440;
    static constexpr int demoCount = 6;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The pages' texts (the interests' and demos' are the kit's tour topics). Empty on the explore
    // page, which has no heading.
    static QString headingTitle(Page page);
    static QString headingDetail(Page page);
    // The label of the primary button at `journey`.
    static QString primaryTitle(const ProductJourney& journey);
    // The position shown: the model's, or the tour's start while it has none.
    ProductJourney journey() const;
    // How far the last page change has faded in, 0 to 1.
    double pageFade() const;

    // The tour's actions, as its controls run them.
    void back();
    void skip();
    void next();
    void chooseInterest(Interest interest);
    void pickDemo(Demo demo);

    void journeyChanged();
    void heightMeasured(int height);
    void showPage(bool animated);
    QWidget* buildPage(Page page);
    void refreshControls();
    void pageFadeFrame();

    QPointer<AppModel> m_model;
    ProductDemoView::Film m_film;
    QStringList m_localizations;
    bool m_compact = false;
    // The page the page area was built for.
    Page m_builtPage = Page::welcome;
    Animation m_fade{1.0};
    QMetaObject::Connection m_fadeFrames;

    BridgeWelcomeBackground* m_welcomeBackground = nullptr;
    FeatureControl* m_back = nullptr;
    TourTextButton* m_skip = nullptr;
    TourPageArea* m_area = nullptr;
    QPointer<QWidget> m_page;
    QPointer<QGraphicsOpacityEffect> m_fadeEffect;
    QPointer<JourneyHeading> m_heading;
    QPointer<SceneArtwork> m_artwork;
    QPointer<TourExplorePage> m_explore;
    JourneyProgress* m_progress = nullptr;
    OnboardingPrimaryButton* m_next = nullptr;
};
