#pragma once

#include <QString>

#include <array>
#include <exception>

class ApplicationInfo;

// The one problem a dictation can end with: what went wrong, at which step, and whether the failed
// dictation's recording or text is still kept for a retry. The views show its title, message and one
// action; telemetry records its kind and stage.
class InputIssue
{
public:
    enum class Kind
    {
        noTarget,
        selectionRequired,
        recordingTooLong,
        secureTarget,
        accessibility,
        microphonePermission,
        microphoneUnavailable,
        noSpeech,
        network,
        service,
        signIn,
        settingsConflict,
        storage,
        unavailable,
        shortcut,
        targetChanged,
        pasteUnconfirmed,
        unknown,
    };

    static constexpr std::array<Kind, 18> allKinds{Kind::noTarget,
                                                   Kind::selectionRequired,
                                                   Kind::recordingTooLong,
                                                   Kind::secureTarget,
                                                   Kind::accessibility,
                                                   Kind::microphonePermission,
                                                   Kind::microphoneUnavailable,
                                                   Kind::noSpeech,
                                                   Kind::network,
                                                   Kind::service,
                                                   Kind::signIn,
                                                   Kind::settingsConflict,
                                                   Kind::storage,
                                                   Kind::unavailable,
                                                   Kind::shortcut,
                                                   Kind::targetChanged,
                                                   Kind::pasteUnconfirmed,
                                                   Kind::unknown};

    enum class Stage
    {
        preparation,
        recording,
        processing,
        delivery,
    };

    InputIssue(Kind kind, Stage stage, bool retainedInput = false);

    // The issue of any error at the given stage, with no input kept; never fails. An InputFailure is
    // judged by its code, then by its HTTP status; a transport failure (URLError) is network; a file
    // that could not be written for want of space or permission, or was not found, is storage;
    // anything else is microphoneUnavailable while recording and unknown otherwise.
    InputIssue(const std::exception_ptr& error, Stage stage);

    Kind kind;
    Stage stage;
    // The recording or text of the failed dictation is still kept and can be sent again.
    bool retainedInput = false;

    // The case names ("microphonePermission", "processing"), as telemetry and the support text use them.
    static QString rawValue(Kind kind);
    static QString rawValue(Stage stage);

    // The texts the views show, in the current locale's language. Only the messages of network,
    // service and unknown, and their action, depend on whether the input is kept.
    QString title() const;
    QString message() const;
    QString actionTitle() const;

    // True for the kinds whose input is worth keeping for a retry: network, service and unknown.
    bool keepsInput() const;

    // The diagnostic text a user can hand to support: application version and build, the operating
    // system, the issue's kind and stage, one per line. Not translated.
    QString supportText() const;
    QString supportText(const ApplicationInfo& application) const;

    friend bool operator==(const InputIssue&, const InputIssue&) = default;
};
