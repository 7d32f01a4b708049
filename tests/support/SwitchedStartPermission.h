#pragma once

#include "translation/TranslationStartPermission.h"

// A start permission a test turns on and off.
struct SwitchedStartPermission final : TranslationStartPermission
{
    bool allowed = true;

    bool permitsTranslationStart() const override { return allowed; }
};
