#pragma once

// The desktop's own settings, where the user allows what this program needs: the accessibility
// switch that lets it read and paste into other applications' fields, the sound settings where
// the microphone is chosen and unmuted, and the keyboard settings where a key the shortcut uses is
// kept from other duties.
//
// Calls may block briefly (a session-bus call, a search of the program path), so callers make them
// off the UI thread.
class DesktopSettings
{
public:
    enum class Pane
    {
        accessibility,
        sound,
        keyboard,
    };

    virtual ~DesktopSettings() = default;

    // Turns the session's accessibility switch on; false when it could not be reached or set.
    virtual bool enableAccessibility() = 0;
    // Starts the desktop's settings program on that pane; false when none is installed (then nothing
    // is started).
    virtual bool open(Pane pane) = 0;
};
