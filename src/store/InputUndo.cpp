/*
 * Matches an undo by document and trailing text; the keyboard session is not compared.
 */
#include "store/InputUndo.h"

#include "store/PerceivedText.h"

bool InputUndo::applies(const QUuid& documentId, const std::optional<QString>& textBefore) const
{
    return target.documentId == documentId && textBefore && PerceivedText::endsWith(*textBefore, text);
}
