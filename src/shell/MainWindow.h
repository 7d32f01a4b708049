#pragma once

#include "core/Clock.h"
#include "platform/MediaEngine.h"
#include "ui/dictation/InputHistoryView.h"
#include "ui/main/ResultView.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class InputIssueBanner;
class InputIssueView;
class InputJourneyView;
class ProductOnboardingView;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class SettingsWindow;
class TranslationView;

// The main window: at least 850 x 640, first opened at 1000 x 730 in the middle of the screen. It
// shows the model's current page; pages whose views are not part of the program yet show their
// title alone; the input history page shows while a user is signed in. While the product tour runs,
// the tour is its whole content; otherwise, while the voice-input guide is open, the guide is.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumContentSize{850, 640};
    static constexpr QSize defaultSize{1000, 730};

    // `serviceConfigured`: the build or the user named a service; without one the account page says
    // so rather than letting every request fail. The guide's permission refresh runs on `clock`.
    MainWindow(AppModel& model, std::shared_ptr<Clock> clock, bool serviceConfigured = true, QWidget* parent = nullptr);

    // The frame of a first opening: the default size centred on the primary screen's available area.
    void placeCentred();
    // The settings window, opened with the desktop's preferences shortcut (Ctrl+,).
    SettingsWindow* settingsWindow() const { return m_settings; }
    void openSettings();

    // What the input history page needs, from the composition root; without it that page shows its
    // title alone.
    void setInputHistoryServices(InputHistoryView::Services services);
    // The input history page while it is shown: the signed-in user's, made anew for every user.
    InputHistoryView* inputHistory() const { return m_inputHistory; }

    // What plays the onboarding film in the tour's media demos, from the composition root; without
    // it the demos show the film's poster.
    void setOnboardingFilm(MediaEngineFactory engines);
    // The product tour while it is shown.
    ProductOnboardingView* productTour() const;

    // The translation page while one of the three translation features is the model's page: made
    // anew for every feature, so that each starts with its own fresh choices.
    TranslationView* translationPage() const;

    InputIssueBanner* issueBanner() const { return m_issueBanner; }
    // The voice-input guide while it is shown.
    InputJourneyView* inputJourney() const;
    // The details sheet of the shown issue while the model asks for it.
    InputIssueView* issueDetails() const;
    // The last-result sheet while the model asks for it.
    ResultView* lastResult() const { return m_lastResult; }

private:
    void showPage();
    void showInputFailure();
    void showLastResult();
    void showInputJourney();
    void showProductJourney();
    // Shows the tour, else the guide, else the page.
    void showContent();

    AppModel& m_model;
    std::shared_ptr<Clock> m_clock;
    bool m_serviceConfigured;
    QStackedLayout* m_content = nullptr;
    QWidget* m_page = nullptr;
    QPointer<InputJourneyView> m_journey;
    QPointer<ProductOnboardingView> m_tour;
    MediaEngineFactory m_filmEngines;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    SettingsWindow* m_settings = nullptr;
    InputIssueBanner* m_issueBanner = nullptr;
    QPointer<InputIssueView> m_issueDetails;
    QPointer<ResultView> m_lastResult;
    std::optional<InputHistoryView::Services> m_historyServices;
    QPointer<InputHistoryView> m_inputHistory;
    QPointer<TranslationView> m_translation;
};
