#pragma once

#include "support/AppModelFixture.h"

#include "platform/AppearanceSource.h"
#include "shell/MainWindow.h"
#include "ui/kit/KitEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

// The real main window over the central model of fakes on the test session's display, with the
// service serving the account's settings; a test chooses whether a session is stored before the model
// starts, and how it waits for the window it opens.
class MainWindowFixture : public AppModelFixture
{
public:
    void SetUp() override
    {
        environment.install();
        seenGuidesWithAnAccount();
        serveSync();
    }

    void TearDown() override
    {
        if (model) {
            model->dictation()->resetDictation();
        }
        window.reset();
    }

    void startSignedIn()
    {
        storeSession();
        start();
        ASSERT_EQ(model->account()->userID(), user);
        ASSERT_TRUE(settle([this] { return !model->preferences()->syncBusy(); }));
    }

    std::shared_ptr<FixedAppearanceSource> appearance = std::make_shared<FixedAppearanceSource>();
    KitEnvironment environment{appearance, clock};
    std::unique_ptr<MainWindow> window;
};
