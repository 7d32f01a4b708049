#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "dictation/ProductJourney.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppModel;

// The rules of the two journeys over the central model's journey values: the voice-input guide
// (when Continue may be pressed, where Next, Back and "Try later" lead, what closing it and a lost
// readiness reset, the permission watch while it is on screen) and the product tour (Next, Back,
// Skip, the interests page and the demos). The journey values themselves are the model's
// `inputJourney` and `productJourney`; only these operations move them.
//
// Owned by the model, on the UI thread. Nothing of the guide acts while a dictation runs, and an
// operation that moves a journey does nothing without it.
class AppJourneys : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool inputJourneyCanContinue READ inputJourneyCanContinue NOTIFY inputJourneyCanContinueChanged)

public:
    // How often the permission watch refreshes the permissions.
    static constexpr Clock::Duration permissionPollInterval = std::chrono::milliseconds(750);

    explicit AppJourneys(AppModel& model);
    ~AppJourneys() override;

    // The guide's Continue may be pressed: no dictation runs, and the step's condition holds (the
    // overview always; the permissions, the language and the completion with input permissions
    // ready; the shortcut once detected, the practice once practised, each with them ready).
    bool inputJourneyCanContinue() const { return m_canContinue; }

    // Opens the voice-input guide on its overview once the permissions are read: signed out, the
    // account page shows instead; nothing during the tour, a dictation or a translation session
    // (running or paused). Without `force`, a user who has completed it with input ready only
    // lands on the home page.
    void startInputJourney(bool force);
    // Ends the guide; `completed` stores it as completed for the user when input is ready.
    void finishInputJourney(bool completed);
    // Opens the product tour again, as a replay; nothing during a dictation, a translation session,
    // an account operation or the guide.
    void replayProductJourney();
    // Ends the product tour for good: stores "product.guide.v1" true, so that it no longer opens at
    // start-up, removes the tour and tells the shell once.
    void completeProductJourney();

    // Continue: the next step, or on the completion step the guide's end, completed.
    void advanceInputJourney();
    // Back: the step before; on the overview it closes the guide.
    void stepBackInputJourney();
    // Closes the guide without completing it: the dictation is reset and the translation page shows.
    void closeInputJourney();
    // "Try later": straight to the completion step.
    void skipToInputJourneyEnd();

    // While on (the guide on screen), the permissions are refreshed at once and then every 0.75 s
    // on the model's clock; off leaves no sleep behind.
    void setPermissionWatch(bool watching);
    bool permissionWatch() const { return m_watch.has_value(); }

    // The tour's Next: the next page or demo; on the ready page the tour ends for good.
    void advanceProductJourney();
    // The tour's Back: the same road the other way.
    void stepBackProductJourney();
    // Skip: to the ready page; a replayed tour ends at once.
    void skipProductJourney();
    // An interest of the interests page: the explore page on that interest's first demo.
    void chooseProductInterest(ProductJourney::Interest interest);
    // A demo of the explore page.
    void showProductDemo(ProductJourney::Demo demo);

signals:
    void inputJourneyCanContinueChanged();

private:
    bool canContinueNow() const;
    void refreshCanContinue();
    // Input stopped being ready on a step past the permissions: the dictation is reset and the
    // guide goes back to the permissions.
    void readinessChanged();
    // A new shortcut has not been detected yet.
    void shortcutChoiceChanged();
    bool dictating() const;
    // A translation session runs or is paused: the guide and the tour wait for it.
    bool translationBlocksGuide() const;
    static QCoro::Task<void> openInputJourney(QPointer<AppModel> model, bool force);
    void moveInputJourney(int step);
    void writeProductJourney(const ProductJourney& journey);
    static QCoro::Task<void> watchPermissions(QPointer<AppModel> model, std::shared_ptr<Clock> clock,
                                              CancellationToken token);

    AppModel& m_model;
    bool m_canContinue = false;
    std::optional<CancellationSource> m_watch;
};
