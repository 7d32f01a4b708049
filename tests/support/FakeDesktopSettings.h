#pragma once

#include "platform/DesktopSettings.h"

#include <QList>

// Desktop settings a test sets up: whether a settings program exists and whether the accessibility
// switch can be set; it records what was asked for.
class FakeDesktopSettings final : public DesktopSettings
{
public:
    bool hasSettingsProgram = true;
    bool accessibilitySettable = true;
    bool accessibilityEnabled = false;
    QList<Pane> opened;

    bool enableAccessibility() override
    {
        accessibilityEnabled = accessibilityEnabled || accessibilitySettable;
        return accessibilityEnabled;
    }

    bool open(Pane pane) override
    {
        if (!hasSettingsProgram) {
            return false;
        }
        opened.append(pane);
        return true;
    }
};
