#include "platform/linux/AudioInputMicrophonePermission.h"

#include "platform/linux/OnDemandAudioInput.h"
#include "platform/linux/OnDemandMicrophone.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/PluginStand.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<OnDemandAudioInput> builtAudioInput()
{
    return std::make_shared<OnDemandAudioInput>(QStringList{QStringLiteral(QUIBREL_PLUGIN_DIR)},
                                                QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE));
}

// The test session's sound server has a virtual microphone: a desktop with an input lets the
// program record, at once and when asked. Asked first, before anything else of the process has
// looked at the sound server, as a live session's first question is; the question loads the audio
// input plugin from where the build puts it, as the program loads it.
TEST(AudioInputMicrophonePermission, GrantsWhileTheSoundServerOffersAnInput)
{
    if (qEnvironmentVariableIsEmpty("QUIBREL_TEST_MIC_FIFO")) {
        GTEST_SKIP() << "no virtual microphone: run inside scripts/test-session";
    }
    const auto input = builtAudioInput();
    AudioInputMicrophonePermission permission(input);
    EXPECT_FALSE(input->isLoaded()) << "made, the permission loaded the plugin";

    EXPECT_TRUE(awaitTask(permission.request()));
    EXPECT_TRUE(permission.isAuthorized());
    EXPECT_TRUE(input->isLoaded());
}

class AudioInputWithoutPlugin : public ::testing::TestWithParam<PluginStand>
{
};

// A program whose audio input plugin is missing (or broken) records from nothing, as on a desktop
// without an input device: the permission is refused, the microphone does not start, and a warning
// names the plugin, once however often it is asked.
TEST_P(AudioInputWithoutPlugin, RefusesThePermissionAndTheMicrophoneWithOneWarning)
{
    QTemporaryDir folder;
    const QString fileName = QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE);
    ASSERT_TRUE(placePluginStand(folder, fileName, GetParam()));
    LogCapture log;
    const auto input = std::make_shared<OnDemandAudioInput>(QStringList{folder.path()}, fileName);
    AudioInputMicrophonePermission permission(input);
    OnDemandMicrophone microphone(input, std::make_shared<VirtualClock>());

    EXPECT_FALSE(permission.isAuthorized());
    EXPECT_FALSE(awaitTask(permission.request()));
    EXPECT_FALSE(microphone.start().has_value());
    EXPECT_FALSE(microphone.start().has_value());
    microphone.stop();
    EXPECT_FALSE(input->isLoaded());

    const QStringList lines = log.messages(QStringLiteral("app.quibrel.platform.audioinput"));
    ASSERT_EQ(lines.size(), GetParam() == PluginStand::nothing ? 1 : 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(fileName)) << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stands, AudioInputWithoutPlugin,
                         ::testing::Values(PluginStand::nothing, PluginStand::aFileOfAnotherKind));

} // namespace
