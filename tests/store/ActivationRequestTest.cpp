/*
 * Pins down when a start command may be accepted, when the resulting request still waits, and
 * which URL belongs to a bundle identifier. The activation tests build their commands on the
 * fixture's virtual clock, which stands still here; they shift only the time handed to accept, so
 * a command's age is exact. The identifier test uses neither fixture nor clock.
 */
#include "store/InputActivationRequest.h"
#include "store/InputReturnTarget.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ActivationRequest : public ::testing::Test
{
protected:
    CaptureCommand command(CaptureCommand::Action action = CaptureCommand::Action::start) const
    {
        return CaptureCommand(clock, QUuid::createUuid(), action, PreferencesResource(), std::nullopt, std::nullopt);
    }
    VirtualClock clock;
};

TEST_F(ActivationRequest, StartCommandIsAcceptedForLessThanFifteenSeconds)
{
    const CaptureCommand start = command();
    // The age limit is open at the top and closed at zero: 14.9 s and 0 s pass, while 15 s and -1
    // s do not.
    const auto accepted = InputActivationRequest::accept(start.id, start, clock.now().addMSecs(14'900));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->command.id, start.id);
    EXPECT_TRUE(InputActivationRequest::accept(start.id, start, clock.now()));
    EXPECT_FALSE(InputActivationRequest::accept(start.id, start, clock.now().addSecs(15)));
    EXPECT_FALSE(InputActivationRequest::accept(start.id, start, clock.now().addSecs(-1))) << "created in the future";
    // The id asked for must be the command's own; a fresh start command under another id is
    // refused.
    EXPECT_FALSE(InputActivationRequest::accept(QUuid::createUuid(), start, clock.now()));
    for (const auto action : {CaptureCommand::Action::finish, CaptureCommand::Action::cancel,
                              CaptureCommand::Action::retry, CaptureCommand::Action::endSession}) {
        // Each command is fresh and asked for by its own id, so the action is left as the only
        // ground for refusal.
        const CaptureCommand other = command(action);
        EXPECT_FALSE(InputActivationRequest::accept(other.id, other, clock.now()));
    }
}

TEST_F(ActivationRequest, PendingWhileTheSameUnhandledCommandIsStored)
{
    const CaptureCommand start = command();
    const InputActivationRequest request = *InputActivationRequest::accept(start.id, start, clock.now());
    EXPECT_TRUE(request.isPending(start, std::nullopt));
    // The second argument is the id last handled: some other id leaves the request waiting, its
    // own id ends it.
    EXPECT_TRUE(request.isPending(start, QUuid::createUuid()));
    EXPECT_FALSE(request.isPending(start, start.id));
    EXPECT_FALSE(request.isPending(std::nullopt, std::nullopt));
    // A newer command in the store has an id of its own and so displaces the request.
    EXPECT_FALSE(request.isPending(command(), std::nullopt));
}

TEST(ReturnTarget, KnownApplicationsGiveTheirSchemeOthersNothing)
{
    const std::pair<const char*, const char*> known[] = {
        {"com.tencent.mqq", "mqq://"},
        {"com.tencent.xin", "weixin://"},
        {"net.whatsapp.WhatsApp", "whatsapp://"},
        {"ph.telegra.Telegraph", "tg://"},
        {"jp.naver.line", "line://"},
        {"com.tinyspeck.chatlyio", "slack://"},
        {"com.hammerandchisel.discord", "discord://"},
        {"com.microsoft.skype.teams", "msteams://"},
        {"com.microsoft.Office.Outlook", "ms-outlook://"},
        {"com.google.Gmail", "googlegmail://"},
        {"com.google.chrome.ios", "googlechrome://"},
    };
    for (const auto& [identifier, url] : known) {
        const auto found = InputReturnTarget::url(QString::fromLatin1(identifier));
        ASSERT_TRUE(found) << identifier;
        EXPECT_EQ(found->toString(), QString::fromLatin1(url));
    }
    EXPECT_FALSE(InputReturnTarget::url(std::nullopt));
    // Differs from the known com.google.Gmail only in the case of one letter: identifiers are
    // matched case-sensitively.
    EXPECT_FALSE(InputReturnTarget::url(QStringLiteral("com.google.gmail")));
    EXPECT_FALSE(InputReturnTarget::url(QStringLiteral("org.example.notes")));
    EXPECT_FALSE(InputReturnTarget::url(QString()));
}

} // namespace
