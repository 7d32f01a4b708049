/*
 * Takes an Apple sign-in through its browser round trip without a browser: addresses to open are
 * recorded, and callbacks made from them go to handleOpenURL(). The sign-in is a coroutine that
 * start() sets going; it then waits until a callback, cancel(), the timeout or the end of the
 * object finishes it. Its result lands in a shared variant that the test can read at any moment. A
 * virtual clock stands in for the ten minutes of waiting.
 */
#include "service/HttpTransport.h"
#include "service/MacProviderError.h"
#include "service/MacProviderSignIn.h"
#include "support/TestServiceContext.h"
#include "support/VirtualClock.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <variant>

using namespace std::chrono_literals;

namespace {

using Outcome = std::variant<std::monostate, MacProviderCredential, MacProviderError::Kind>;

// Runs a sign-in to its end and keeps what came of it, so a test can look while it is pending.
struct Running
{
    // Shared with the coroutine, which may finish after start() has returned. The empty first
    // alternative means that it is still pending.
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

    bool finished() const { return !std::holds_alternative<std::monostate>(*outcome); }
    const MacProviderCredential* credential() const { return std::get_if<MacProviderCredential>(outcome.get()); }
    // Empty while pending and also after success, so comparing it with a kind proves at once that
    // the sign-in ended and how.
    std::optional<MacProviderError::Kind> failure() const
    {
        if (const auto* kind = std::get_if<MacProviderError::Kind>(outcome.get())) {
            return *kind;
        }
        return std::nullopt;
    }
};

// The outcome is taken by value: the coroutine's own copy keeps the variant alive, where a
// reference would dangle once start() returns.
QCoro::Task<void> driveAppleSignIn(MacProviderSignIn* signIn, std::shared_ptr<Outcome> outcome)
{
    try {
        *outcome = co_await signIn->signIn(MacLoginProvider::apple, nullptr);
    } catch (const MacProviderError& error) {
        *outcome = error.kind;
    }
}

class AppleSignIn : public testing::Test
{
protected:
    // browserOpens is what the browser call answers; the address is recorded either way.
    std::unique_ptr<MacProviderSignIn> make(bool browserOpens = true)
    {
        MacProviderSignIn::Dependencies dependencies;
        dependencies.context = testServiceContext(QUrl(QStringLiteral("https://api.example.com/v1")), transport, clock);
        dependencies.openURL = [this, browserOpens](const QUrl& url) {
            opened.append(url);
            return browserOpens;
        };
        // The timeout test counts up to exactly this value.
        dependencies.pendingTimeout = 10min;
        return std::make_unique<MacProviderSignIn>(std::move(dependencies));
    }

    Running start(MacProviderSignIn& signIn)
    {
        Running running;
        // A QCoro task starts at once and runs to its first real wait, so the address is already
        // recorded when start() returns. Dropping the task does not stop the coroutine.
        driveAppleSignIn(&signIn, running.outcome);
        return running;
    }

    // The callback the authorize page of the last opened address would send.
    QString callbackFor(const QString& extra = QStringLiteral("code=the-code")) const
    {
        // Needs at least one opened address, and takes the state from the latest. To use an older
        // one, a test must build its callback before the next address is opened.
        const QString sentState = QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
        // Both values go in with one arg() call, so a percent sign in the state is not taken for a
        // placeholder. With state s1 the query reads "state=s1&code=the-code".
        return QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?state=%1&%2").arg(sentState, extra);
    }

    std::shared_ptr<HttpTransport> transport = std::make_shared<HttpTransport>();
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    QList<QUrl> opened;
};

} // namespace

TEST_F(AppleSignIn, CallbackCompletesWithTheCodeAndTheProof)
{
    auto signIn = make();
    const Running running = start(*signIn);
    ASSERT_FALSE(running.finished());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(signIn->isPending());

    const QUrlQuery query(opened[0]);
    EXPECT_EQ(opened[0].path(), QStringLiteral("/v1/identity/apple/native/authorize"));
    // The coroutine goes on inside this call, so the result can be checked right after it without
    // an event loop.
    signIn->handleOpenURL(callbackFor());

    ASSERT_TRUE(running.credential());
    const auto* apple = running.credential()->apple();
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->code, QStringLiteral("the-code"));
    EXPECT_EQ(apple->proof.state, query.queryItemValue(QStringLiteral("state")));
    EXPECT_EQ(apple->proof.nonce, query.queryItemValue(QStringLiteral("nonce")));
    // The address carries only the challenge under this name; the verifier in the proof has to
    // lead to the same one.
    EXPECT_EQ(MacProviderSignIn::codeChallenge(apple->proof.verifier),
              query.queryItemValue(QStringLiteral("code_challenge")));
    // The checks above would also pass if one value served as both state and nonce.
    EXPECT_NE(apple->proof.state, apple->proof.nonce);
    EXPECT_NE(apple->proof.nonce, apple->proof.verifier);
    EXPECT_FALSE(signIn->isPending());
}

TEST_F(AppleSignIn, SecondSignInWhilePendingIsRefusedAndTheFirstGoesOn)
{
    auto signIn = make();
    const Running first = start(*signIn);
    // Built before the second attempt, so it belongs to the first sign-in whatever that attempt
    // opens.
    const QString firstCallback = callbackFor();
    const Running second = start(*signIn);
    EXPECT_EQ(second.failure(), MacProviderError::Kind::unavailable);
    EXPECT_EQ(opened.size(), 1);

    signIn->handleOpenURL(firstCallback);
    ASSERT_TRUE(first.credential());
    EXPECT_EQ(first.credential()->apple()->code, QStringLiteral("the-code"));

    // Values differ between sign-ins.
    const Running third = start(*signIn);
    // Two and not three, since the refused attempt opened nothing.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("state")),
              QUrlQuery(opened[1]).queryItemValue(QStringLiteral("state")));
    signIn->handleOpenURL(callbackFor());
    EXPECT_TRUE(third.credential());
}

TEST_F(AppleSignIn, CancellingAPendingSignInLetsTheNextOneStart)
{
    auto signIn = make();
    const Running first = start(*signIn);
    const QString staleCallback = callbackFor();
    signIn->cancel();
    EXPECT_EQ(first.failure(), MacProviderError::Kind::cancelled);
    EXPECT_FALSE(signIn->isPending());

    const Running next = start(*signIn);
    EXPECT_FALSE(next.finished());
    // The callback of the cancelled sign-in does not complete the new one.
    signIn->handleOpenURL(staleCallback);
    // A wrong state is not ignored: it ends the sign-in that is now pending with an error.
    EXPECT_EQ(next.failure(), MacProviderError::Kind::invalidResponse);
}

TEST_F(AppleSignIn, PendingSignInTimesOutAsCancelled)
{
    auto signIn = make();
    const Running running = start(*signIn);
    // At 9:59 it must still be pending; the next second completes the ten minutes.
    clock->advance(10min - 1s);
    EXPECT_FALSE(running.finished());
    clock->advance(1s);
    EXPECT_EQ(running.failure(), MacProviderError::Kind::cancelled);

    const Running next = start(*signIn);
    signIn->handleOpenURL(callbackFor());
    EXPECT_TRUE(next.credential());
    // The finished sign-in's timer is gone with it.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(AppleSignIn, RefusalInTheBrowserIsCancelled)
{
    auto signIn = make();
    const Running running = start(*signIn);
    // The state is the right one here, so the error counts as the user's own refusal and not as an
    // invalid response.
    signIn->handleOpenURL(callbackFor(QStringLiteral("error=access_denied")));
    EXPECT_EQ(running.failure(), MacProviderError::Kind::cancelled);
    EXPECT_FALSE(signIn->isPending());
}

TEST_F(AppleSignIn, ForgedCallbackFailsTheSignIn)
{
    auto signIn = make();
    const Running running = start(*signIn);
    // The address is that of a real callback, but this state was not sent by the pending sign-in.
    signIn->handleOpenURL(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?state=guess&code=abc"));
    EXPECT_EQ(running.failure(), MacProviderError::Kind::invalidResponse);
    EXPECT_FALSE(signIn->isPending());
}

TEST_F(AppleSignIn, OtherURLsAndCallbacksWithoutASignInAreIgnored)
{
    auto signIn = make();
    // Arrives with nothing pending and must leave no trace in the sign-in started next.
    signIn->handleOpenURL(QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?state=a&code=b"));
    const Running running = start(*signIn);
    // Unlike a callback with a wrong state, an address that is no callback leaves the sign-in
    // pending, as the real callback below shows.
    signIn->handleOpenURL(QStringLiteral("https://example.com/?state=a&code=b"));
    signIn->handleOpenURL(QStringLiteral("not a url"));
    EXPECT_FALSE(running.finished());
    signIn->handleOpenURL(callbackFor());
    EXPECT_TRUE(running.credential());
}

TEST_F(AppleSignIn, BrowserThatCannotOpenGivesUnavailable)
{
    auto signIn = make(false);
    const Running running = start(*signIn);
    EXPECT_EQ(running.failure(), MacProviderError::Kind::unavailable);
    EXPECT_FALSE(signIn->isPending());
    // A failed opening must not leave the timeout running.
    EXPECT_EQ(clock->pendingSleepers(), 0);
}

TEST_F(AppleSignIn, DestroyingTheSignInEndsAPendingOne)
{
    auto signIn = make();
    const Running running = start(*signIn);
    // Destroys the object while the coroutine waits in it; the outcome can still be read because
    // the test holds a share of it.
    signIn.reset();
    EXPECT_EQ(running.failure(), MacProviderError::Kind::cancelled);
}
