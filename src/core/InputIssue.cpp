/*
 * Turns whatever ended a dictation into one kind and stage, and derives from them the texts a view
 * shows and the lines support receives. A caller either names the kind or hands over the caught
 * exception, which is sorted by its type and, for an InputFailure, by code and status. The
 * exception is not kept: title, message and actionTitle work from the kind, the last two also from
 * retainedInput. An issue built from an exception starts with that flag false, so whoever keeps
 * the input must set it before asking for texts.
 */
#include "core/InputIssue.h"

#include "core/DictationTexts.h"

#include "core/ApplicationInfo.h"
#include "core/ErrorAs.h"
#include "core/FileSystemError.h"
#include "core/InputFailure.h"
#include "core/URLError.h"

#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <optional>

namespace {

using Kind = InputIssue::Kind;
using Stage = InputIssue::Stage;

// The view points at a string literal, which lives as long as the program, so the table can be
// constexpr and owns no text.
struct CodeKind
{
    QStringView code;
    Kind kind;
};

// Failure codes and the issue each one ends as; codes are compared exactly.
constexpr CodeKind codeKinds[] = {
    {u"INPUT_NO_TARGET", Kind::noTarget},
    {u"INPUT_SELECTION_REQUIRED", Kind::selectionRequired},
    {u"INPUT_AUDIO_TOO_LARGE", Kind::recordingTooLong},
    {u"INPUT_SECURE_TARGET", Kind::secureTarget},
    {u"INPUT_ACCESSIBILITY_PERMISSION", Kind::accessibility},
    {u"INPUT_SHORTCUT_UNAVAILABLE", Kind::shortcut},
    {u"INPUT_MICROPHONE_PERMISSION", Kind::microphonePermission},
    {u"INPUT_MICROPHONE_BUSY", Kind::microphoneUnavailable},
    {u"INPUT_AUDIO_UNAVAILABLE", Kind::microphoneUnavailable},
    {u"INPUT_LOCAL_AUDIO_BUSY", Kind::microphoneUnavailable},
    {u"INPUT_NO_SPEECH", Kind::noSpeech},
    {u"INPUT_SIGN_IN_REQUIRED", Kind::signIn},
    {u"INPUT_ACCOUNT_CHANGED", Kind::signIn},
    {u"INPUT_REFRESH_FAILED", Kind::signIn},
    {u"INPUT_REVISION_CONFLICT", Kind::settingsConflict},
    {u"INPUT_STORAGE_FULL", Kind::storage},
    {u"INPUT_STORAGE_UNAVAILABLE", Kind::storage},
    {u"INPUT_NOT_ENABLED", Kind::unavailable},
    {u"INPUT_UNAVAILABLE_FOR_USER", Kind::unavailable},
    {u"INPUT_FEATURE_UNAVAILABLE", Kind::unavailable},
    {u"INPUT_RATE_LIMITED", Kind::service},
    {u"INPUT_CONCURRENCY_LIMITED", Kind::service},
    {u"INPUT_PROVIDER_ACCESS_DENIED", Kind::service},
    {u"INPUT_PROVIDER_UNAVAILABLE", Kind::service},
    {u"INPUT_PROCESSING_TIMEOUT", Kind::service},
    {u"INPUT_EVENT_DISCONNECTED", Kind::network},
};

// The kind of a failure of the voice-input core: by its code, then by its HTTP status; none when
// neither decides.
std::optional<Kind> kindOfFailure(const InputFailure& failure)
{
    // The code outranks the status: INPUT_REFRESH_FAILED with status 503 ends as signIn, not
    // service. When the code is not in the table, the status is asked next.
    if (const std::optional<QString> code = failure.effectiveCode()) {
        for (const CodeKind& entry : codeKinds) {
            if (*code == entry.code) {
                return entry.kind;
            }
        }
    }
    // Without a known code, 401 gives signIn, 429 and 503 give service, while 404 or an absent
    // status gives none and leaves the choice to the caller's fallback.
    if (failure.status) {
        if (*failure.status == 401) {
            return Kind::signIn;
        }
        if (*failure.status == 429 || *failure.status >= 500) {
            return Kind::service;
        }
    }
    return std::nullopt;
}

// A file that could not be written for want of space or permission, or that was not there.
bool isStorageError(int errorNumber)
{
    // Other error numbers, such as EIO, go to the fallback: microphoneUnavailable while recording,
    // unknown at the other stages.
    return errorNumber == ENOSPC || errorNumber == EACCES || errorNumber == EPERM || errorNumber == ENOENT;
}

// Tries the types in turn and stops at the first that fits. No branch gives targetChanged or
// pasteUnconfirmed; those two have to be named through the constructor that takes a kind.
Kind kindOf(const std::exception_ptr& error, Stage stage)
{
    // An error nothing else explains is most likely the microphone while recording.
    const Kind fallback = stage == Stage::recording ? Kind::microphoneUnavailable : Kind::unknown;
    if (const auto failure = errorAs<InputFailure>(error)) {
        // An InputFailure is settled here even when its code and status decide nothing: one with
        // only status 404 is microphoneUnavailable while recording and unknown while processing.
        return kindOfFailure(*failure).value_or(fallback);
    }
    if (errorAs<URLError>(error)) {
        return Kind::network;
    }
    if (const auto failure = errorAs<FileSystemError>(error)) {
        return isStorageError(failure->errorNumber()) ? Kind::storage : fallback;
    }
    return fallback;
}

// `key` is the English source text itself. QT_TRANSLATE_NOOP at each call translates nothing; it
// marks the literal so that Qt's lupdate finds it under the context "Dictation", and the lookup
// happens here. Rewording a literal makes a new key, which existing translations no longer match.
QString text(const char* key)
{
    return DictationTexts::localized(key);
}

} // namespace

// Takes the values as given and does not weigh one against the other: a noSpeech issue may carry
// retainedInput true, and its texts stay the same.
InputIssue::InputIssue(Kind kind, Stage stage, bool retainedInput)
    : kind(kind), stage(stage), retainedInput(retainedInput)
{
}

// The `stage` passed to kindOf is the parameter, which hides the member of that name here, so it
// can be used although the member is set after kind.
InputIssue::InputIssue(const std::exception_ptr& error, Stage stage) : kind(kindOf(error, stage)), stage(stage) {}

// The switch has no default, so that compilers can warn when a new Kind lacks a case. A new kind
// also needs its place in title, message, actionTitle and allKinds.
QString InputIssue::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::noTarget:
        return QStringLiteral("noTarget");
    case Kind::selectionRequired:
        return QStringLiteral("selectionRequired");
    case Kind::recordingTooLong:
        return QStringLiteral("recordingTooLong");
    case Kind::secureTarget:
        return QStringLiteral("secureTarget");
    case Kind::accessibility:
        return QStringLiteral("accessibility");
    case Kind::microphonePermission:
        return QStringLiteral("microphonePermission");
    case Kind::microphoneUnavailable:
        return QStringLiteral("microphoneUnavailable");
    case Kind::noSpeech:
        return QStringLiteral("noSpeech");
    case Kind::network:
        return QStringLiteral("network");
    case Kind::service:
        return QStringLiteral("service");
    case Kind::signIn:
        return QStringLiteral("signIn");
    case Kind::settingsConflict:
        return QStringLiteral("settingsConflict");
    case Kind::storage:
        return QStringLiteral("storage");
    case Kind::unavailable:
        return QStringLiteral("unavailable");
    case Kind::shortcut:
        return QStringLiteral("shortcut");
    case Kind::targetChanged:
        return QStringLiteral("targetChanged");
    case Kind::pasteUnconfirmed:
        return QStringLiteral("pasteUnconfirmed");
    case Kind::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a number cast to Kind that matches no enumerator. Q_UNREACHABLE lets the
    // optimiser assume this does not happen, so such a value is undefined behaviour in a release
    // build; the return satisfies compilers that want a value on every path.
    Q_UNREACHABLE();
    return {};
}

// These names do not follow the locale, so support texts from users of different languages can be
// compared.
QString InputIssue::rawValue(Stage stage)
{
    switch (stage) {
    case Stage::preparation:
        return QStringLiteral("preparation");
    case Stage::recording:
        return QStringLiteral("recording");
    case Stage::processing:
        return QStringLiteral("processing");
    case Stage::delivery:
        return QStringLiteral("delivery");
    }
    Q_UNREACHABLE();
    return {};
}

// Depends on the kind alone: a network issue has the same title whether or not its input was kept.
QString InputIssue::title() const
{
    switch (kind) {
    case Kind::noTarget:
        return text(QT_TRANSLATE_NOOP("Dictation", "Click a text field first"));
    case Kind::selectionRequired:
        return text(QT_TRANSLATE_NOOP("Dictation", "Select some text first"));
    case Kind::recordingTooLong:
        return text(QT_TRANSLATE_NOOP("Dictation", "Recording is too large"));
    case Kind::secureTarget:
        return text(QT_TRANSLATE_NOOP("Dictation", "Password field protected"));
    case Kind::accessibility:
        return text(QT_TRANSLATE_NOOP("Dictation", "Allow text insertion"));
    case Kind::microphonePermission:
        return text(QT_TRANSLATE_NOOP("Dictation", "Allow microphone access"));
    case Kind::microphoneUnavailable:
        return text(QT_TRANSLATE_NOOP("Dictation", "Microphone unavailable"));
    case Kind::noSpeech:
        return text(QT_TRANSLATE_NOOP("Dictation", "No speech detected"));
    case Kind::network:
        return text(QT_TRANSLATE_NOOP("Dictation", "Connection interrupted"));
    case Kind::service:
        return text(QT_TRANSLATE_NOOP("Dictation", "Please try again shortly"));
    case Kind::signIn:
        return text(QT_TRANSLATE_NOOP("Dictation", "Sign in to continue"));
    case Kind::settingsConflict:
        return text(QT_TRANSLATE_NOOP("Dictation", "Review your input settings"));
    case Kind::storage:
        return text(QT_TRANSLATE_NOOP("Dictation", "Could not save this recording"));
    case Kind::unavailable:
        return text(QT_TRANSLATE_NOOP("Dictation", "Voice input unavailable"));
    case Kind::shortcut:
        return text(QT_TRANSLATE_NOOP("Dictation", "Shortcut needs setup"));
    case Kind::targetChanged:
        return text(QT_TRANSLATE_NOOP("Dictation", "Text ready to copy"));
    case Kind::pasteUnconfirmed:
        return text(QT_TRANSLATE_NOOP("Dictation", "Check your text field"));
    case Kind::unknown:
        return text(QT_TRANSLATE_NOOP("Dictation", "This input did not finish"));
    }
    Q_UNREACHABLE();
    return {};
}

// The 15 minutes in these sentences are fixed text, not worked out from a timer. Changing how long
// input or a result is kept means rewording them and their translations too.
QString InputIssue::message() const
{
    switch (kind) {
    case Kind::noTarget:
        return text(
            QT_TRANSLATE_NOOP("Dictation", "Click where you want to type, then use your dictation shortcut again."));
    case Kind::selectionRequired:
        return text(QT_TRANSLATE_NOOP(
            "Dictation", "Select the text you want to translate, then use the translation shortcut again."));
    case Kind::recordingTooLong:
        return text(QT_TRANSLATE_NOOP("Dictation", "Record a shorter message, then try again."));
    case Kind::secureTarget:
        return text(QT_TRANSLATE_NOOP(
            "Dictation", "Voice input is disabled in password fields. Choose a regular text field instead."));
    case Kind::accessibility:
        return text(QT_TRANSLATE_NOOP("Dictation", "Open settings to let Quibrel turn on your desktop’s assistive "
                                                   "technologies, which typing into other apps needs. If they stay "
                                                   "off, turn them on in your desktop’s accessibility settings, then "
                                                   "return here."));
    case Kind::microphonePermission:
        return text(QT_TRANSLATE_NOOP("Dictation", "Allow Quibrel to use your microphone, then try speaking again."));
    case Kind::microphoneUnavailable:
        return text(QT_TRANSLATE_NOOP("Dictation", "Check that your microphone is connected and available in Sound "
                                                   "settings, then record again."));
    case Kind::noSpeech:
        return text(QT_TRANSLATE_NOOP("Dictation", "Try speaking again with your microphone nearby."));
    case Kind::network:
    case Kind::service:
        // Both kinds share their wording because the user's choice is the same: kept input can be
        // sent again, otherwise only a new dictation helps.
        if (retainedInput) {
            return text(QT_TRANSLATE_NOOP("Dictation",
                                          "Your input is kept on this computer for up to 15 minutes. Retry "
                                          "when the connection or service is available. Starting a new "
                                          "recording or dismissing this message discards it."));
        }
        return text(QT_TRANSLATE_NOOP(
            "Dictation", "Try your dictation shortcut again shortly. There is no recording available to retry."));
    case Kind::signIn:
        return text(QT_TRANSLATE_NOOP("Dictation", "Open your account and sign in again, then start a new dictation."));
    case Kind::settingsConflict:
        return text(QT_TRANSLATE_NOOP(
            "Dictation", "Your input settings changed on another device. Review them before recording again."));
    case Kind::storage:
        return text(QT_TRANSLATE_NOOP(
            "Dictation",
            "Check the free space on this computer, then record again. If this continues, contact support."));
    case Kind::unavailable:
        return text(QT_TRANSLATE_NOOP("Dictation", "Voice input is not available for this account right now. "
                                                   "Contact support if this continues."));
    case Kind::shortcut:
        return text(QT_TRANSLATE_NOOP("Dictation", "Check your shortcut in setup. Another app may be using the same "
                                                   "keys."));
    case Kind::targetChanged:
        return text(QT_TRANSLATE_NOOP("Dictation", "The input location changed. Copy your text and paste it where "
                                                   "you want it. Your result is available for 15 minutes."));
    case Kind::pasteUnconfirmed:
        return text(QT_TRANSLATE_NOOP("Dictation", "We could not confirm insertion. Check the text field before "
                                                   "pasting again to avoid duplicates. Your result is available "
                                                   "for 15 minutes."));
    case Kind::unknown:
        if (retainedInput) {
            return text(QT_TRANSLATE_NOOP("Dictation", "Your input is kept on this computer for up to 15 minutes. Try "
                                                       "again, or copy the diagnostic details and contact support. "
                                                       "Dismissing this message discards the saved input."));
        }
        return text(QT_TRANSLATE_NOOP("Dictation", "Try your dictation shortcut again. If this continues, copy the "
                                                   "diagnostic details and contact support."));
    }
    Q_UNREACHABLE();
    return {};
}

// Gives only the label. Nothing here performs the action, so the code that handles the press has
// to choose by kind and retainedInput in step with this switch.
QString InputIssue::actionTitle() const
{
    switch (kind) {
    case Kind::noTarget:
    case Kind::selectionRequired:
    case Kind::recordingTooLong:
    case Kind::secureTarget:
    case Kind::noSpeech:
        return text(QT_TRANSLATE_NOOP("Dictation", "Got it"));
    case Kind::accessibility:
    case Kind::microphonePermission:
    case Kind::microphoneUnavailable:
    case Kind::shortcut:
        return text(QT_TRANSLATE_NOOP("Dictation", "Open settings"));
    case Kind::network:
    case Kind::service:
    case Kind::unknown:
        // Follows retainedInput and not keepsInput: a network issue with nothing kept has nothing
        // to send again, so it offers no retry.
        return retainedInput ? text(QT_TRANSLATE_NOOP("Dictation", "Retry"))
                             : text(QT_TRANSLATE_NOOP("Dictation", "Got it"));
    case Kind::signIn:
        return text(QT_TRANSLATE_NOOP("Dictation", "Open account"));
    case Kind::settingsConflict:
        return text(QT_TRANSLATE_NOOP("Dictation", "Review settings"));
    case Kind::storage:
    case Kind::unavailable:
        return text(QT_TRANSLATE_NOOP("Dictation", "Contact support"));
    case Kind::targetChanged:
    case Kind::pasteUnconfirmed:
        return text(QT_TRANSLATE_NOOP("Dictation", "Copy text"));
    }
    Q_UNREACHABLE();
    return {};
}

// Answers for the kind, not for what is kept now: a network issue gives true even while
// retainedInput is false. The three kinds must match those whose message and action read
// retainedInput, or kept input would be offered no retry.
bool InputIssue::keepsInput() const
{
    return kind == Kind::network || kind == Kind::service || kind == Kind::unknown;
}

QString InputIssue::supportText() const
{
    return supportText(ApplicationInfo::main());
}

QString InputIssue::supportText(const ApplicationInfo& application) const
{
    // A missing version or build does not cost the rest of the text: with both absent the first
    // line ends in "unknown (unknown)".
    const QString unknownValue = QStringLiteral("unknown");
    const QString version = application.text(ApplicationInfo::shortVersionKey).value_or(unknownValue);
    const QString build = application.text(ApplicationInfo::buildKey).value_or(unknownValue);
    // arg with two values fills both places in one pass, so a "%2" inside the version would not be
    // taken for a placeholder. Version 1.2 and build 34 give "1.2 (34)". join puts breaks only
    // between the four lines, with none at the end.
    return QStringList{
        QStringLiteral("Quibrel %1 (%2)").arg(version, build),
        QSysInfo::prettyProductName(),
        QStringLiteral("Input issue: ") + rawValue(kind),
        QStringLiteral("Stage: ") + rawValue(stage),
    }
        .join(u'\n');
}
