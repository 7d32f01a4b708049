/*
 * Turns the failures of an update run into UpdateError values whose domain and code tell them
 * apart and whose text is already localized. The factory for framework failures maps a code to its
 * sentence, and the one for a check without result builds on it, adding the reason.
 */
#include "updates/UpdateError.h"

#include "updates/UpdateTexts.h"

UpdateError UpdateError::busy()
{
    return UpdateError(
        driverDomain.toString(), busyCode,
        UpdateTexts::localized(QT_TRANSLATE_NOOP("Updates", "Finish your recording or translation first.")));
}

UpdateError UpdateError::framework(FrameworkCode code)
{
    const char* text = nullptr;
    // Each enumerator needs a case here, since text stays null for a code without one.
    // QT_TRANSLATE_NOOP only marks a literal for translation and yields it unchanged.
    switch (code) {
    case notConfigured:
        text = QT_TRANSLATE_NOOP("Updates", "Software updates are not set up in this build.");
        break;
    case noUpdate:
        text = QT_TRANSLATE_NOOP("Updates", "No update is available.");
        break;
    case feedUnreachable:
        text = QT_TRANSLATE_NOOP("Updates", "Could not reach the update server.");
        break;
    case feedInvalid:
        text = QT_TRANSLATE_NOOP("Updates", "The update information could not be read.");
        break;
    case downloadFailed:
        text = QT_TRANSLATE_NOOP("Updates", "The update could not be downloaded.");
        break;
    case archiveRejected:
        text = QT_TRANSLATE_NOOP("Updates", "The downloaded update is damaged or not genuine.");
        break;
    case unpackFailed:
        text = QT_TRANSLATE_NOOP("Updates", "The update could not be unpacked.");
        break;
    case installFailed:
        text = QT_TRANSLATE_NOOP("Updates", "The update could not be installed.");
        break;
    }
    return UpdateError(frameworkDomain.toString(), code, UpdateTexts::localized(text));
}

UpdateError UpdateError::noUpdateFound(NoUpdateReason reason, const QString& newestVersion)
{
    UpdateError error = framework(noUpdate);
    // Only this reason replaces the general text: with newestVersion "1.5" it reads "Quibrel 1.5
    // needs a newer system."
    if (reason == NoUpdateReason::systemTooOld) {
        error.localizedDescription =
            UpdateTexts::localized(QT_TRANSLATE_NOOP("Updates", "Quibrel %1 needs a newer system.")).arg(newestVersion);
    }
    error.userInfo.insert(noUpdateReasonKey.toString(), int(reason));
    return error;
}
