#pragma once

#include "core/TranslationMode.h"
#include "ui/kit/PopoverFrame.h"

class TranslationModel;

// The options of one translation mode in a popover at the bottom edge of the control that opened it
// (above it when the screen has no room below), as every screen that offers them shows them. The
// popover deletes itself, and its options, once closed.
class TranslationOptionsPopover : public PopoverFrame
{
    Q_OBJECT
public:
    TranslationOptionsPopover(TranslationModel* model, TranslationMode mode, QWidget* anchor);
};
