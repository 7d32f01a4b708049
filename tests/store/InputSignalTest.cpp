/*
 * Checks signals that carry nothing but a channel's name, first inside the process and then across
 * the session bus. Handlers live as long as their InputSignal token, and the hub passes a
 * delivered name to the handlers of the matching channel. Some tests call deliver directly and can
 * check counts at once; the others post on the bus and must wait. To show that something did not
 * arrive, a sentinel is posted last and awaited, since the bus keeps the order of one sender's
 * messages.
 */
#include "BusSentinel.h"
#include "HelperProcess.h"

#include "store/InputSignal.h"
#include "support/InputProductTesting.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Spelled out as literals, not taken from the code under test, because separate processes must
// agree on these exact names.
const QString commandName = QStringLiteral("app.quibrel.input.command");
const QString captureName = QStringLiteral("app.quibrel.input.capture");

TEST(InputSignalChannel, RawValuesAndNamesWithoutAProduct)
{
    EXPECT_EQ(InputSignal::rawValue(InputSignal::Channel::command), commandName);
    EXPECT_EQ(InputSignal::rawValue(InputSignal::Channel::capture), captureName);
    EXPECT_EQ(InputSignal::notificationName(InputSignal::Channel::command), commandName);
    EXPECT_EQ(InputSignal::notificationName(InputSignal::Channel::capture), captureName);

    EXPECT_EQ(InputSignal::channelFromRawValue(commandName), InputSignal::Channel::command);
    EXPECT_EQ(InputSignal::channelFromRawValue(captureName), InputSignal::Channel::capture);
    // The lookup is exact: a missing prefix, a capital letter, a trailing space and an empty
    // string each give no channel.
    for (const char* other : {"command", "app.quibrel.input.Command", "app.quibrel.input.command ", ""}) {
        EXPECT_FALSE(InputSignal::channelFromRawValue(QString::fromUtf8(other))) << other;
    }
}

TEST(InputSignalHub, DeliversEachNameToTheHandlersOfItsChannelOnly)
{
    int first = 0;
    int second = 0;
    int capture = 0;
    int released = 0;
    const InputSignal a(InputSignal::Channel::command, [&] { ++first; });
    const InputSignal b(InputSignal::Channel::command, [&] { ++second; });
    const InputSignal c(InputSignal::Channel::capture, [&] { ++capture; });
    // This token is destroyed before anything is delivered, so its handler must have been removed;
    // its counter staying at 0 shows that.
    std::make_unique<InputSignal>(InputSignal::Channel::command, [&] { ++released; }).reset();

    InputSignal::Hub::shared().deliver(commandName);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(capture, 0);
    EXPECT_EQ(released, 0);

    // An empty name and an unknown one are ignored. Only the third delivery matches, so the
    // capture count goes from 0 to 1 and the command count stays at 1.
    InputSignal::Hub::shared().deliver(QString());
    InputSignal::Hub::shared().deliver(QStringLiteral("app.quibrel.input.other"));
    InputSignal::Hub::shared().deliver(captureName);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(capture, 1);
}

TEST(InputSignalHub, HandlerMayReleaseItsOwnToken)
{
    int calls = 0;
    // Declared empty first so that the handler can capture it by reference and reset it. The reset
    // destroys the registration while its handler is running, so the hub must not depend on it
    // after the call. The second delivery finds no handler, and the count stays at 1.
    std::unique_ptr<InputSignal> token;
    token = std::make_unique<InputSignal>(InputSignal::Channel::capture, [&] {
        ++calls;
        token.reset();
    });
    InputSignal::Hub::shared().deliver(captureName);
    InputSignal::Hub::shared().deliver(captureName);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(token);
}

TEST(InputSignalBus, SignalPostedByAnotherProcessIsObservedExactlyOnce)
{
    ASSERT_TRUE(InputSignal::Hub::shared().isObserving());
    int commands = 0;
    int captures = 0;
    const InputSignal commandToken(InputSignal::Channel::command, [&] { ++commands; });
    const InputSignal captureToken(InputSignal::Channel::capture, [&] { ++captures; });
    BusSentinel sentinel;
    ASSERT_TRUE(sentinel.isListening());

    // The helper posts the command name and then the sentinel. Once the sentinel is here the
    // command must be too, along with any duplicate, so a count of 1 means exactly once.
    HelperProcess helper({QStringLiteral("post"), commandName, QStringLiteral("sentinel")});
    EXPECT_EQ(helper.finish(), 0) << helper.errorOutput().constData();
    ASSERT_TRUE(sentinel.waitForArrival());
    EXPECT_EQ(commands, 1);
    EXPECT_EQ(captures, 0);
}

TEST(InputSignalBus, OwnPostComesBackToThisProcess)
{
    int captures = 0;
    const InputSignal token(InputSignal::Channel::capture, [&] { ++captures; });
    InputSignal::post(InputSignal::Channel::capture);
    EXPECT_TRUE(QTest::qWaitFor([&] { return captures == 1; }, 5000));
}

TEST(InputSignalBus, WithoutASessionBusPostingIsANoOpAndObservingIsUnavailable)
{
    // A separate process is needed because this one may already be connected to its bus, and
    // changing the address would not undo that. DISPLAY goes too, since D-Bus can also look for a
    // session bus through X11.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/quibrel-bus"));
    environment.remove(QStringLiteral("DISPLAY"));
    HelperProcess helper({QStringLiteral("bus-status")}, environment);
    EXPECT_TRUE(helper.waitForLine("unavailable"));
    EXPECT_EQ(helper.finish(), 0) << helper.errorOutput().constData();
}

TEST(InputSignalProduct, NamesFollowTheProductButTheHubKeepsListeningOnTheNamesOfItsCreation)
{
    int commands = 0;
    // The token is made before the product is registered, so the hub is already listening on the
    // default names when they change.
    const InputSignal token(InputSignal::Channel::command, [&] { ++commands; });
    BusSentinel sentinel;
    ASSERT_TRUE(sentinel.isListening());
    const ScopedProductRegistry registry;
    auto product = std::make_shared<FakeProductAdapter>();
    InputProduct::registerProduct(product);

    EXPECT_EQ(InputSignal::notificationName(InputSignal::Channel::command),
              QStringLiteral("com.example.acme.input.command"));
    EXPECT_EQ(InputSignal::notificationName(InputSignal::Channel::capture),
              QStringLiteral("com.example.acme.input.capture"));
    EXPECT_EQ(InputSignal::rawValue(InputSignal::Channel::command), commandName);

    // The hub compares with the names in force at delivery, and listens on the old ones.
    InputSignal::Hub::shared().deliver(commandName);
    // This goes out under the product's new name, which the hub does not listen on, so it cannot
    // reach the handler.
    InputSignal::post(InputSignal::Channel::command);
    // A prefix that cannot name a D-Bus signal is not carried, and nothing breaks.
    product->prefix = QStringLiteral("com.example.my-keyboard");
    // The hyphen makes the prefix invalid as a D-Bus interface name. The changed prefix takes
    // effect without registering the product again.
    InputSignal::post(InputSignal::Channel::command);
    BusSentinel::post();
    ASSERT_TRUE(sentinel.waitForArrival());
    // Zero covers all three attempts: the old name delivered directly, the new name posted and the
    // name that could not be sent.
    EXPECT_EQ(commands, 0);
}

} // namespace
