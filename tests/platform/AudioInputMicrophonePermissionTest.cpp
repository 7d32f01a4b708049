#include "platform/linux/AudioInputMicrophonePermission.h"

#include "support/AwaitTask.h"

#include <gtest/gtest.h>

namespace {

// The test session's sound server has a virtual microphone: a desktop with an input lets the
// program record, at once and when asked. Asked first, before anything else of the process has
// looked at the sound server, as a live session's first question is.
TEST(AudioInputMicrophonePermission, GrantsWhileTheSoundServerOffersAnInput)
{
    if (qEnvironmentVariableIsEmpty("QUIBREL_TEST_MIC_FIFO")) {
        GTEST_SKIP() << "no virtual microphone: run inside scripts/test-session";
    }
    AudioInputMicrophonePermission permission;

    EXPECT_TRUE(awaitTask(permission.request()));
    EXPECT_TRUE(permission.isAuthorized());
}

} // namespace
