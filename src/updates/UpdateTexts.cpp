/*
 * Answers each lookup from one bundle, built on the first call and kept.
 */
#include "updates/UpdateTexts.h"

#include "core/InputTextBundle.h"

QString UpdateTexts::localized(const char* key)
{
    static const InputTextBundle bundle(QStringLiteral(":/i18n/updates"), QStringLiteral("quibrel_updates"), context);
    return bundle.text(key);
}
