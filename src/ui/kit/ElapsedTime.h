#pragma once

#include <QString>

// How a running time reads wherever a session's time or a line's start is shown.
class ElapsedTime
{
public:
    // Whole seconds as minutes, a colon and two-digit seconds: 65 reads "1:05".
    static QString text(double seconds);
};
