#pragma once

#include "core/CancellationToken.h"
#include "core/Clock.h"
#include "core/InputFailure.h"
#include "dictation/DeliveryResult.h"
#include "dictation/PasteboardLease.h"
#include "dictation/PlatformCallRunner.h"
#include "dictation/TextDestination.h"
#include "platform/FocusedElementReader.h"
#include "platform/SyntheticPaste.h"

#include <QHash>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Puts dictated text into the field that had the focus when the dictation started: finds that field
// (resolveDestination), and later pastes into it (deliver) once the user has let go of modifier keys
// and the same field still has the focus with the same selection, through the clipboard lease and a
// synthetic Control+V, then watches the field's value to learn whether the text arrived. It never
// types the text key by key and never sets the field's value.
//
// A plain engine on the UI thread: its state lives in a shared context that its coroutines hold,
// and every call into the accessibility tree or the display runs on the runner's thread.
class TextDelivery
{
public:
    using Application = FocusedElementReader::Application;
    using ElementRef = FocusedElementReader::ElementRef;

    // The destination wait: poll interval and window (the long one after a tree request).
    static constexpr Clock::Duration destinationPoll = std::chrono::milliseconds(75);
    static constexpr Clock::Duration destinationWindow = std::chrono::milliseconds(300);
    static constexpr Clock::Duration destinationWindowAfterTreeRequest = std::chrono::milliseconds(2750);
    // Elements examined for an editable one: the focused element and its ancestors.
    static constexpr int editableSearchLength = 6;
    // Modifier keys: checks and the sleep after each that finds one held.
    static constexpr int modifierChecks = 40;
    static constexpr Clock::Duration modifierSleep = std::chrono::milliseconds(25);
    // No expected value is computed for longer values (UTF-16 units).
    static constexpr int largestConfirmedValue = 1'000'000;
    // Confirmation: the window after the keys, the first four sleeps, the later ones.
    static constexpr Clock::Duration confirmationWindow = std::chrono::milliseconds(600);
    static constexpr Clock::Duration confirmationFirstSleep = std::chrono::milliseconds(10);
    static constexpr Clock::Duration confirmationLaterSleep = std::chrono::milliseconds(50);
    static constexpr int confirmationQuickChecks = 4;

    TextDelivery(std::shared_ptr<FocusedElementReader> reader, std::shared_ptr<SyntheticPaste> paste,
                 std::shared_ptr<PasteboardLease> lease, std::shared_ptr<Clock> clock,
                 std::shared_ptr<PlatformCallRunner> runner = PlatformCallRunner::dedicatedThread());

    // Whether other applications' fields can be read and pasted into; the prompt turns the
    // session's accessibility switch on.
    QCoro::Task<bool> isTrusted();
    QCoro::Task<bool> promptForTrust();
    // The application of the active window now.
    QCoro::Task<std::optional<Application>> frontmostApplication();

    // The editable field focused at this moment, or none.
    QCoro::Task<std::optional<TextDestination>> currentDestination();
    // Waits a short while (longer after an accessibility-tree request) for the application's focused
    // field; none when the user switches away, the field is secure, or the time runs out.
    QCoro::Task<std::optional<TextDestination>> resolveDestination(std::optional<Application> application,
                                                                   CancellationToken token = {});
    // The failure to report when resolveDestination gave none.
    QCoro::Task<InputFailure> destinationFailure(std::optional<Application> application);
    // Asks the application to build its accessibility tree; true when it takes such requests.
    QCoro::Task<bool> enableAccessibilityTree(Application application);
    // Whether the destination is still the focused place it was at capture.
    QCoro::Task<bool> isCurrent(TextDestination destination);

    // Pastes the text into the destination; see DeliveryResult.
    QCoro::Task<DeliveryResult> deliver(QString text, std::optional<TextDestination> destination,
                                        CancellationToken token = {});

    // The element queries, made on the runner's thread.
    static ElementRef editableElement(FocusedElementReader& reader, ElementRef element);
    static std::optional<TextDestination> currentDestinationOn(FocusedElementReader& reader);
    static bool isCurrentOn(FocusedElementReader& reader, const TextDestination& destination);

    // The value expected after pasting `text` over the selection, when it can be computed.
    static std::optional<QString> expectedValue(const std::optional<QString>& before,
                                                const std::optional<FocusedElementReader::Selection>& selection,
                                                const QString& text);

    // When each application launch was last asked for its accessibility tree, so that it is asked at
    // most once in 3 s; one per process.
    class AccessibilityRequests
    {
    public:
        static constexpr double repeatAfter = 3;
        static constexpr double forgetAfter = 60;
        static constexpr int capacity = 64;

        // The launch key: process id, a colon, the launch time in seconds since 1970.
        static QString key(const Application& application);
        // Accepts (and records) a request for the key at `now` (uptime in seconds), or refuses a repeat.
        bool shouldRequest(const QString& key, double now);
        int size() const { return static_cast<int>(m_requested.size()); }

        static AccessibilityRequests& shared();

    private:
        QHash<QString, double> m_requested;
    };

private:
    struct Context;
    static QCoro::Task<bool> enableTreeIn(std::shared_ptr<Context> context, Application application);

    std::shared_ptr<Context> m_context;
};
