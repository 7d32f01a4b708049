#pragma once

struct _XDisplay;

// A connection of its own to the test session's X11 display with the XTest extension, for fixtures
// that act as a person at the keyboard or the mouse; null without a display or without XTest.
_XDisplay* openXTestDisplay();
