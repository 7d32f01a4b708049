#pragma once

#include <functional>

// Work a test executable needs done before the application object exists (a web engine's URL
// schemes, for one): a static BeforeApplication object in a test file registers it, and the test
// main runs everything registered before it makes the application.
class BeforeApplication
{
public:
    explicit BeforeApplication(std::function<void()> work);

    // Runs the registered work once, in the order registered.
    static void runAll();
};
