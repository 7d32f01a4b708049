/*
 * Turns a caught error into a sentence for the user by testing it against known types in order;
 * the first match decides. Types with their own wording supply it, while connection and file
 * errors get a fixed sentence.
 */
#include "dictation/ErrorDescription.h"

#include "core/DictationTexts.h"
#include "core/ErrorAs.h"
#include "core/FileSystemError.h"
#include "core/InputFailure.h"
#include "core/URLError.h"
#include "core/WrenikRefreshError.h"
#include "service/MacAuthError.h"
#include "service/MacProviderError.h"

QString ErrorDescription::localized(const std::exception_ptr& error)
{
    if (const auto failure = errorAs<InputFailure>(error)) {
        return failure->userMessage();
    }
    if (const auto failure = errorAs<MacAuthError>(error)) {
        return failure->localizedDescription();
    }
    if (const auto failure = errorAs<MacProviderError>(error)) {
        return failure->localizedDescription();
    }
    if (const auto failure = errorAs<WrenikRefreshError>(error)) {
        return failure->errorDescription();
    }
    if (errorAs<URLError>(error)) {
        // The macro only marks the wording for the translation tools; the lookup itself happens at
        // run time in DictationTexts::localized.
        return DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "Could not reach the service. Check your connection and try again."));
    }
    if (errorAs<FileSystemError>(error)) {
        return DictationTexts::localized(
            QT_TRANSLATE_NOOP("Dictation", "A file of Quibrel could not be read or written on this computer."));
    }
    // The fallback for types not tested above; it quotes nothing from the error.
    return DictationTexts::localized(QT_TRANSLATE_NOOP("Dictation", "The operation could not be completed."));
}
