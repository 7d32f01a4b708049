/*
 * Reduces a destination to a small comparable identity and compares two of them, matching texts by
 * canonical form.
 */
#include "dictation/TextDestination.h"

bool canonicallyEqual(const QString& a, const QString& b)
{
    // Identical texts return at once; only differing ones pay for two normalized copies.
    return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

DeliveryIdentity DeliveryIdentity::of(const TextDestination& destination)
{
    DeliveryIdentity identity;
    identity.process = destination.application.pid;
    // Without a selection both offsets stay absent, which is unequal to a caret at 0 with length
    // 0.
    if (destination.selection) {
        identity.selectionLocation = destination.selection->location;
        identity.selectionLength = destination.selection->length;
    }
    identity.selectedText = destination.selectedText;
    return identity;
}

bool operator==(const DeliveryIdentity& a, const DeliveryIdentity& b)
{
    // Presence is compared first, so both texts exist when dereferenced, and an absent text never
    // equals an empty one.
    if (a.selectedText.has_value() != b.selectedText.has_value() ||
        (a.selectedText && !canonicallyEqual(*a.selectedText, *b.selectedText))) {
        return false;
    }
    return a.process == b.process && a.element == b.element && a.selectionLocation == b.selectionLocation &&
           a.selectionLength == b.selectionLength;
}
