#pragma once

#include "platform/SyntheticPaste.h"

#include <functional>

// A keyboard a test holds modifiers on, and a paste the test decides the effect of.
class FakeSyntheticPaste final : public SyntheticPaste
{
public:
    bool modifiersHeld() override
    {
        ++modifierReads;
        if (releaseAfterReads >= 0 && modifierReads > releaseAfterReads) {
            held = false;
        }
        return held;
    }
    bool canPost() override { return postable; }
    bool postPaste() override
    {
        ++pastes;
        if (onPaste) {
            onPaste();
        }
        return true;
    }

    bool held = false;
    // Modifiers let go of after this many reads (-1: as `held` says).
    int releaseAfterReads = -1;
    bool postable = true;
    int modifierReads = 0;
    int pastes = 0;
    std::function<void()> onPaste;
};
