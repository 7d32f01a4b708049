#pragma once

#include "platform/SyntheticPaste.h"

#include <memory>

// Control+V through the XTest extension on a display connection of its own, opened on first use from
// the calling thread; held modifiers from the XKB state of the core keyboard.
class XTestSyntheticPaste final : public SyntheticPaste
{
public:
    XTestSyntheticPaste();
    ~XTestSyntheticPaste() override;

    bool modifiersHeld() override;
    bool canPost() override;
    bool postPaste() override;

    // Whether the display has the XTest extension (a connection of the caller's own).
    static bool displayHasXTest();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
