/*
 * Builds, compares and stores the description of a text field around the insertion point. The
 * public constructor trims the surrounding text, while decode fills a default-made target member
 * by member and so keeps the lengths that were stored. Of the two comparisons, operator== tells an
 * absent text from an empty one; sameContext does not, but demands that both sides know something
 * about the field. Texts are compared through PerceivedText, so composed and decomposed spellings
 * of a letter match.
 */
#include "store/InputTarget.h"

#include "core/InputJsonReader.h"
#include "store/PerceivedText.h"

namespace {

// Absent matches only absent; both values are dereferenced only once both are known to be there.
bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || PerceivedText::equal(*a, *b));
}

bool sameTextOrEmpty(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return PerceivedText::equal(a.value_or(QString()), b.value_or(QString()));
}

} // namespace

InputTarget::InputTarget(const QUuid& documentId, const QUuid& keyboardSessionId, const std::optional<QString>& before,
                         const std::optional<QString>& after, const std::optional<QString>& selection,
                         std::optional<bool> hasText)
    : documentId(documentId), keyboardSessionId(keyboardSessionId), selection(selection), hasText(hasText)
{
    // The parameter hides the member of the same name, hence this->. An absent text stays absent
    // instead of becoming empty.
    if (before) {
        this->before = PerceivedText::lastCharacters(*before, excerptLength);
    }
    if (after) {
        this->after = PerceivedText::firstCharacters(*after, excerptLength);
    }
}

bool InputTarget::hasKnownContext() const
{
    // A before or after that is present but empty still counts as known; an empty selection does
    // not.
    if (before || after || (selection && !selection->isEmpty())) {
        return true;
    }
    // True only when hasText holds false: an unset optional does not equal false, so an unknown
    // state is not taken for an empty field.
    return hasText == false;
}

bool InputTarget::sameContext(const InputTarget& other) const
{
    // Unlike the texts, hasText is compared strictly: unset and false differ.
    return hasKnownContext() && other.hasKnownContext() && documentId == other.documentId &&
           keyboardSessionId == other.keyboardSessionId && sameTextOrEmpty(before, other.before) &&
           sameTextOrEmpty(after, other.after) && sameTextOrEmpty(selection, other.selection) &&
           hasText == other.hasText;
}

bool InputTarget::operator==(const InputTarget& other) const
{
    return documentId == other.documentId && keyboardSessionId == other.keyboardSessionId &&
           sameOptionalText(before, other.before) && sameOptionalText(after, other.after) &&
           sameOptionalText(selection, other.selection) && hasText == other.hasText;
}

InputTarget InputTarget::decode(const InputJsonReader& reader)
{
    InputTarget target;
    target.documentId = reader.required<QUuid>(u"documentId");
    target.keyboardSessionId = reader.required<QUuid>(u"keyboardSessionId");
    target.before = reader.optional<QString>(u"before");
    target.after = reader.optional<QString>(u"after");
    target.selection = reader.optional<QString>(u"selection");
    target.hasText = reader.optional<bool>(u"hasText");
    return target;
}

void InputTarget::encode(InputJsonWriter& writer) const
{
    writer.set(u"documentId", documentId);
    writer.set(u"keyboardSessionId", keyboardSessionId);
    writer.set(u"before", before);
    writer.set(u"after", after);
    writer.set(u"selection", selection);
    writer.set(u"hasText", hasText);
}
