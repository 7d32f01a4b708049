/*
 * Drives two guided tours whose state lives in the model: a set-up guide gated by permissions and
 * progress, and a product tour of pages and demos. Most moves copy the journey, change the copy
 * and write it back through a model setter. The model's signals then return here to recompute
 * whether the guide may continue, or to send it back when permissions are lost. Starting the guide
 * is refused while the product tour is open, and replaying the tour is refused while the guide is
 * open. A polling coroutine refreshes permissions until its token is cancelled.
 */
#include "dictation/AppJourneys.h"

#include "core/CancellationError.h"
#include "dictation/AppModel.h"
#include "translation/TranslationModel.h"

#include <QSettings>

using Step = InputJourney::Step;

AppJourneys::AppJourneys(AppModel& model) : QObject(&model), m_model(model)
{
    // Seeded before the connections, so the first refreshCanContinue compares against the real
    // state and emits just for a change.
    m_canContinue = canContinueNow();
    // The model publishes its derived values on these signals before anyone else hears them, so
    // the rules below read the new readiness.
    connect(&model, &AppModel::inputJourneyChanged, this, &AppJourneys::refreshCanContinue);
    connect(model.dictation(), &DictationSession::phaseChanged, this, &AppJourneys::refreshCanContinue);
    connect(&model, &AppModel::inputPermissionsReadyChanged, this, &AppJourneys::readinessChanged);
    connect(model.dictation(), &DictationSession::shortcutChoiceChanged, this, &AppJourneys::shortcutChoiceChanged);
}

AppJourneys::~AppJourneys()
{
    // Cancels the token so that the polling loop ends with this object instead of running on for
    // as long as the model lives.
    setPermissionWatch(false);
}

bool AppJourneys::dictating() const
{
    return isBusy(m_model.dictation()->phase());
}

bool AppJourneys::translationBlocksGuide() const
{
    const TranslationModel& translations = m_model.translations();
    // The paused state is tested apart from isActive(), so a translation on hold blocks the guide
    // as a running one does.
    return translations.isActive() || translations.state() == TranslationModel::State::paused;
}

void AppJourneys::startInputJourney(bool force)
{
    // The order decides what the user sees. An open product tour makes the call do nothing; a
    // missing user leads to the account page, even while a translation blocks the guide; a
    // dictation or translation then refuses silently.
    if (m_model.m_productJourney) {
        return;
    }
    if (!m_model.account()->userID()) {
        m_model.setPage(AppModel::Page::account);
        emit m_model.windowRequested();
        return;
    }
    if (dictating() || translationBlocksGuide()) {
        return;
    }
    auto opening = openInputJourney(QPointer<AppModel>(&m_model), force);
    Q_UNUSED(opening);
}

QCoro::Task<void> AppJourneys::openInputJourney(QPointer<AppModel> model, bool force)
{
    // Awaited first so that the test below sees current permissions: a user who completed the
    // guide and later withdrew a permission gets it again even without force.
    auto refreshing = model->refreshPermissions();
    co_await refreshing;
    if (!model) {
        co_return;
    }
    model->setMessage(std::nullopt);
    model->setPage(AppModel::Page::home);
    if (!force && model->inputGuideCompleted() && model->inputPermissionsReady()) {
        co_return;
    }
    model->setInputJourney(InputJourney{});
    emit model->presentationChanged();
}

void AppJourneys::finishInputJourney(bool completed)
{
    m_model.dictation()->resetDictation();
    // Completion is saved per user and just while permissions are ready, so another account still
    // gets the guide. Without these conditions the guide closes but nothing is recorded.
    if (completed && m_model.inputPermissionsReady() && m_model.account()->userID()) {
        m_model.m_services.settings->setValue(AppModel::inputGuideKey(*m_model.account()->userID()), true);
    }
    m_model.setInputJourney(std::nullopt);
    emit m_model.presentationChanged();
}

void AppJourneys::completeProductJourney()
{
    m_model.m_services.settings->setValue(AppModel::productGuideKey.toString(), true);
    if (m_model.m_productJourney) {
        // The member is reset directly and not through setProductJourney, so the change signal has
        // to be emitted here.
        m_model.m_productJourney.reset();
        emit m_model.productJourneyChanged();
    }
    emit m_model.presentationChanged();
}

void AppJourneys::replayProductJourney()
{
    if (dictating() || translationBlocksGuide() || m_model.account()->accountBusy() || m_model.m_inputJourney) {
        return;
    }
    ProductJourney tour;
    tour.replay = true;
    m_model.setProductJourney(tour);
    emit m_model.presentationChanged();
    emit m_model.windowRequested();
}

bool AppJourneys::canContinueNow() const
{
    const std::optional<InputJourney>& journey = m_model.inputJourney();
    if (!journey || dictating()) {
        return false;
    }
    // Progress alone is not enough after the overview: with practiced true but a permission
    // withdrawn, Step::practice gives true && false, hence false.
    const bool ready = m_model.inputPermissionsReady();
    switch (journey->step) {
    case Step::overview:
        return true;
    case Step::permissions:
    case Step::language:
    case Step::complete:
        return ready;
    case Step::shortcut:
        return journey->shortcutDetected && ready;
    case Step::practice:
        return journey->practiced && ready;
    }
    // Reached by a value outside the listed steps, which the unchecked cast in moveInputJourney
    // could produce.
    return false;
}

void AppJourneys::refreshCanContinue()
{
    const bool now = canContinueNow();
    if (now != m_canContinue) {
        m_canContinue = now;
        emit inputJourneyCanContinueChanged();
    }
}

// The number is cast without a range check, so callers keep it in bounds: advancing stops at
// complete and going back stops at overview. The ±1 moves rely on the enumerators being
// consecutive. shortcutDetected and practiced travel along in the copy.
void AppJourneys::moveInputJourney(int step)
{
    if (!m_model.inputJourney()) {
        return;
    }
    InputJourney journey = *m_model.inputJourney();
    journey.step = Step(step);
    m_model.setInputJourney(journey);
}

void AppJourneys::advanceInputJourney()
{
    // Computed afresh and not read from m_canContinue, so the decision does not depend on a signal
    // having arrived first.
    if (!canContinueNow()) {
        return;
    }
    const Step current = m_model.inputJourney()->step;
    if (current == Step::complete) {
        finishInputJourney(true);
        return;
    }
    moveInputJourney(int(current) + 1);
}

void AppJourneys::stepBackInputJourney()
{
    if (dictating()) {
        return;
    }
    const std::optional<InputJourney>& journey = m_model.inputJourney();
    if (journey && journey->step != Step::overview) {
        moveInputJourney(int(journey->step) - 1);
        return;
    }
    // Back from the overview closes the guide.
    closeInputJourney();
}

void AppJourneys::closeInputJourney()
{
    if (dictating()) {
        return;
    }
    // This object is a child of the model, so if the reset led to the model's deletion, members
    // here would be gone too. The local QPointer can still be tested.
    const QPointer<AppModel> model(&m_model);
    model->dictation()->resetDictation();
    if (!model) {
        return;
    }
    model->setInputJourney(std::nullopt);
    emit model->presentationChanged();
    model->setPage(AppModel::Page::translation);
}

void AppJourneys::skipToInputJourneyEnd()
{
    if (dictating()) {
        return;
    }
    // Skipping records nothing: Step::complete still needs ready permissions before
    // advanceInputJourney can finish the guide.
    moveInputJourney(int(Step::complete));
}

void AppJourneys::readinessChanged()
{
    // Comes before the early returns, so the continue state follows readiness in both directions
    // and at the early steps too.
    refreshCanContinue();
    const std::optional<InputJourney>& journey = m_model.inputJourney();
    if (m_model.inputPermissionsReady() || !journey) {
        return;
    }
    // These two steps can be shown without permissions. From a later one, such as practice, losing
    // them resets the dictation and returns the guide to the permissions step.
    if (journey->step == Step::overview || journey->step == Step::permissions) {
        return;
    }
    m_model.dictation()->resetDictation();
    moveInputJourney(int(Step::permissions));
}

void AppJourneys::shortcutChoiceChanged()
{
    const std::optional<InputJourney>& journey = m_model.inputJourney();
    if (!journey || journey->step != Step::shortcut) {
        return;
    }
    InputJourney changed = *journey;
    // A detection made with the previous shortcut must not count for the new one, or the guide
    // could continue with an untried shortcut.
    changed.shortcutDetected = false;
    m_model.setInputJourney(changed);
}

void AppJourneys::setPermissionWatch(bool watching)
{
    if (watching == m_watch.has_value()) {
        return;
    }
    if (!watching) {
        // m_watch is emptied before the cancellation, so code that the cancellation runs already
        // finds the watch off.
        std::exchange(m_watch, std::nullopt)->cancel();
        return;
    }
    CancellationSource watch;
    m_watch = watch;
    auto polling = watchPermissions(QPointer<AppModel>(&m_model), m_model.m_services.clock, watch.token());
    Q_UNUSED(polling);
}

QCoro::Task<void> AppJourneys::watchPermissions(QPointer<AppModel> model, std::shared_ptr<Clock> clock,
                                                CancellationToken token)
{
    // Refreshes first and sleeps afterwards, so the first result does not wait for an interval.
    // Both conditions are tested again after the refresh because either can change while it is
    // suspended.
    while (model && !token.isCancelled()) {
        auto refreshing = model->refreshPermissions();
        co_await refreshing;
        if (!model || token.isCancelled()) {
            co_return;
        }
        // Passing the token lets a cancellation cut the sleep short instead of waiting out the
        // interval.
        auto sleeping = clock->sleepFor(permissionPollInterval, token);
        try {
            co_await sleeping;
        } catch (const CancellationError&) {
            // The loop sees the cancellation and ends.
        }
    }
}

void AppJourneys::writeProductJourney(const ProductJourney& journey)
{
    m_model.setProductJourney(journey);
}

void AppJourneys::advanceProductJourney()
{
    if (!m_model.productJourney()) {
        return;
    }
    ProductJourney journey = *m_model.productJourney();
    // The ready page is the last one: moving on from it completes the tour and advance() is not
    // called.
    if (journey.page == ProductJourney::Page::ready) {
        completeProductJourney();
        return;
    }
    journey.advance();
    writeProductJourney(journey);
}

void AppJourneys::stepBackProductJourney()
{
    if (!m_model.productJourney()) {
        return;
    }
    ProductJourney journey = *m_model.productJourney();
    journey.goBack();
    writeProductJourney(journey);
}

void AppJourneys::skipProductJourney()
{
    if (!m_model.productJourney()) {
        return;
    }
    ProductJourney journey = *m_model.productJourney();
    // A replay closes at once. A first run jumps to the ready page instead, and
    // advanceProductJourney completes it from there.
    if (journey.replay) {
        completeProductJourney();
        return;
    }
    journey.page = ProductJourney::Page::ready;
    writeProductJourney(journey);
}

void AppJourneys::chooseProductInterest(ProductJourney::Interest interest)
{
    if (!m_model.productJourney()) {
        return;
    }
    ProductJourney journey = *m_model.productJourney();
    // Page and demo change in one write, so no observer sees the explore page with the demo of an
    // earlier interest.
    journey.page = ProductJourney::Page::explore;
    journey.demo = ProductJourney::firstDemo(interest);
    writeProductJourney(journey);
}

void AppJourneys::showProductDemo(ProductJourney::Demo demo)
{
    if (!m_model.productJourney()) {
        return;
    }
    ProductJourney journey = *m_model.productJourney();
    // The page is left alone, so switching demos does not move the tour.
    journey.demo = demo;
    writeProductJourney(journey);
}
