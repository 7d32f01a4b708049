/*
 * Wraps a new options view for the given mode in a popover frame and shows it as part of
 * construction.
 */
#include "ui/translation/TranslationOptionsPopover.h"

#include "ui/translation/TranslationOptionsView.h"

TranslationOptionsPopover::TranslationOptionsPopover(TranslationModel* model, TranslationMode mode, QWidget* anchor)
    : PopoverFrame(new TranslationOptionsView(model, mode), anchor)
{
    setObjectName(QStringLiteral("translation-options-popover"));
    showAt(anchor, PopoverFrame::Edge::bottom);
}
