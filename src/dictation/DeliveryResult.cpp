/*
 * Gives each delivery result its enumerator's name as text, and a null string for a value outside
 * the four enumerators.
 */
#include "dictation/DeliveryResult.h"

QString rawValue(DeliveryResult result)
{
    switch (result) {
    case DeliveryResult::inserted:
        return QStringLiteral("inserted");
    case DeliveryResult::pasted:
        return QStringLiteral("pasted");
    case DeliveryResult::pasteUnconfirmed:
        return QStringLiteral("pasteUnconfirmed");
    case DeliveryResult::targetChanged:
        return QStringLiteral("targetChanged");
    }
    return {};
}
