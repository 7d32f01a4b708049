#pragma once

// The system's font configuration (fontconfig): its configuration files and font caches, which the
// first text the program measures would otherwise read on the UI thread (about 10 ms on a desktop
// with a few hundred fonts, which a signed-out start's first window waits for).
class FontConfiguration
{
public:
    // Starts reading it on a worker thread, as the first step of a desktop start: the application
    // object, the services and the model are made meanwhile, and Qt's font database then finds it read.
    static void preload();
};
