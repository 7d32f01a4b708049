/*
 * Looks up translation texts through one bundle, built on the first call and shared by later ones.
 */
#include "core/TranslationTexts.h"

#include "core/InputTextBundle.h"

QString TranslationTexts::localized(const char* key)
{
    static const InputTextBundle bundle(QStringLiteral(":/i18n/translation"), QStringLiteral("quibrel_translation"),
                                        context);
    return bundle.text(key);
}
