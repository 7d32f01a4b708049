#pragma once

#include "core/Clock.h"
#include "platform/MediaEngine.h"
#include "ui/dictation/InputHistoryView.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppModel;
class DetailColumn;
class HelpSheet;
class InputIssueView;
class InputJourneyView;
class ProductOnboardingView;
class QSplitter;
class QStackedLayout;
class ResultView;
class SidebarColumn;
class SignInScreen;

// What fills the main window, chosen from the model on every change, first that applies: the product
// tour while it runs, the sign-in screen while nobody is signed in, the voice-input guide while it is
// open, else the two columns of sidebar and page. The tour, sign-in screen and guide are made anew
// each time they come up; the two columns are made the first time they are needed (a signed-out start
// never pays for them) and kept from then on. Over any of them it presents the issue details while the model asks and
// the help sheet while showingHelp holds; over the two columns, the last result. Every sheet is window-modal, and
// dismissing one writes its flag back false. Signing out closes every sheet and popover of the window.
class ContentView : public QWidget
{
    Q_OBJECT
public:
    ContentView(AppModel& model, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);

    // What plays the onboarding film in the tour's media demos; without it the demos show the poster.
    void setOnboardingFilm(MediaEngineFactory engines);
    void setInputHistoryServices(InputHistoryView::Services services);
    void setServiceConfigured(bool configured);

private:
    enum class Screen
    {
        tour,
        signIn,
        guide,
        columns,
    };

    void setShowingHelp(bool showing);
    void makeColumns();
    void chooseScreen();
    // Closes every sheet, alert and popover open over the window.
    void closeSheetsAndPopovers();
    void showInputFailure();
    void showLastResult();
    void showHelp();
    // Takes a full-window screen out of the stack; it goes once the event that removed it has returned
    // (it may be going from one of its own buttons).
    void retire(QWidget* screen);

    AppModel& m_model;
    std::shared_ptr<Clock> m_clock;
    MediaEngineFactory m_filmEngines;
    QStackedLayout* m_stack;
    Screen m_screen = Screen::columns;
    QPointer<ProductOnboardingView> m_tour;
    QPointer<SignInScreen> m_signIn;
    QPointer<InputJourneyView> m_journey;
    QSplitter* m_columns = nullptr;
    SidebarColumn* m_sidebar = nullptr;
    DetailColumn* m_detail = nullptr;
    // Handed to the page column when it is made.
    std::optional<InputHistoryView::Services> m_historyServices;
    bool m_serviceConfigured = true;
    bool m_showingHelp = false;
    QPointer<InputIssueView> m_issueDetails;
    QPointer<ResultView> m_lastResult;
    QPointer<HelpSheet> m_help;
};
