/*
 * Serves the dictation texts from one translation bundle, built on the first call and shared by
 * later ones.
 */
#include "core/DictationTexts.h"

#include "core/InputTextBundle.h"

QString DictationTexts::localized(const char* key)
{
    static const InputTextBundle bundle(QStringLiteral(":/i18n/dictation"), QStringLiteral("quibrel_dictation"),
                                        context);
    return bundle.text(key);
}
