// Capture records handed between two processes through the store and the signals.
#include "HelperProcess.h"

#include "store/CaptureCommand.h"
#include "store/CaptureState.h"
#include "store/InputActivationRequest.h"
#include "store/InputReturnTarget.h"
#include "store/InputSharedStorage.h"
#include "store/InputSignal.h"
#include "support/VirtualClock.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// QUuid prints lower-case digits, so both sides of a comparison go through here, as do the ids
// handed to the helper.
QString upper(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

class CaptureExchange : public ::testing::Test
{
protected:
    QStringList helperArguments(const char* command) const
    {
        return {QString::fromLatin1(command), root.path(), upper(user), upper(capture)};
    }

    // Passed to the helper and to the storage alike, so that both processes work on the same
    // files.
    QTemporaryDir root;
    QUuid user = QUuid::createUuid();
    QUuid capture = QUuid::createUuid();
};

TEST_F(CaptureExchange, CommandWrittenByAnotherProcessIsReadAfterItsSignal)
{
    ASSERT_TRUE(InputSignal::Hub::shared().isObserving());
    const InputSharedStorage storage(user, root.path(), *Clock::system());
    std::optional<CaptureCommand> received;
    // Subscribed before the helper starts, so its signal cannot come too early. The token is
    // declared after the storage and the result its handler refers to, and so is destroyed before
    // them.
    const InputSignal token(InputSignal::Channel::command, [&] {
        received = storage.read<CaptureCommand>(QString::fromUtf16(CaptureCommand::fileName));
    });

    HelperProcess helper(helperArguments("write-command"));
    // The wait runs the event loop, which lets the handler fill in the record; the helper's error
    // output explains a time-out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000)) << helper.errorOutput().constData();
    ASSERT_EQ(helper.finish(), 0);
    EXPECT_EQ(upper(received->captureId), upper(capture));
    EXPECT_EQ(received->action, CaptureCommand::Action::start);
    ASSERT_TRUE(received->target);
    EXPECT_EQ(received->target->before, QStringLiteral("Dear team,"));

    // The receiving side's hand-over: a fresh start command it can accept, and where to return.
    const auto request = InputActivationRequest::accept(received->id, *received, Clock::system()->now());
    ASSERT_TRUE(request);
    // Reads the store again instead of reusing the received copy, because a request is pending
    // only while its command is still the stored one.
    EXPECT_TRUE(
        request->isPending(storage.read<CaptureCommand>(QString::fromUtf16(CaptureCommand::fileName)), std::nullopt));
    EXPECT_EQ(InputReturnTarget::url(received->returnBundleId), QUrl(QStringLiteral("weixin://")));
}

TEST_F(CaptureExchange, CaptureStatePublishedByAnotherProcessIsLive)
{
    const InputSharedStorage storage(user, root.path(), *Clock::system());
    std::optional<CaptureState> received;
    const InputSignal token(InputSignal::Channel::capture,
                            [&] { received = storage.read<CaptureState>(QString::fromUtf16(CaptureState::fileName)); });

    HelperProcess helper(helperArguments("write-capture"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000)) << helper.errorOutput().constData();
    EXPECT_EQ(received->captureId, capture);
    EXPECT_EQ(received->phase, CapturePhase::recording);
    EXPECT_EQ(received->level, 0.5f);
    // Judged before waiting for the helper to exit: a microphone counts as live for less than two
    // seconds after the update, and that time is real here.
    EXPECT_TRUE(received->hasLiveMicrophone(*Clock::system()));
    EXPECT_EQ(helper.finish(), 0);
}

} // namespace
