/*
 * Checks the way a sign-in callback travels from the desktop back to the waiting program. The test
 * process plays the running instance: it listens on a channel, starts a sign-in and takes the
 * state from the address it would have opened. It then launches the real executable with a
 * matching callback, and the channel's signal resumes the sign-in. A second test checks the
 * desktop entry that routes such addresses to the program.
 */
#include "service/HttpTransport.h"
#include "service/MacProviderError.h"
#include "service/MacProviderSignIn.h"
#include "service/OpenURLChannel.h"
#include "support/TestServiceContext.h"
#include "support/VirtualClock.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Runs the sign-in and leaves its outcome in one of two shared slots; while both are empty it is
// still pending. The slots are held by value, so the suspended coroutine keeps them alive, but
// signIn is a bare pointer and must outlive the wait.
QCoro::Task<void> drive(MacProviderSignIn* signIn, std::shared_ptr<std::optional<MacProviderCredential>> credential,
                        std::shared_ptr<std::optional<MacProviderError::Kind>> failure)
{
    try {
        *credential = co_await signIn->signIn(MacLoginProvider::apple, nullptr);
    } catch (const MacProviderError& error) {
        *failure = error.kind;
    }
}

} // namespace

// The desktop starts a second copy of the program with the callback address; it hands the address to
// the running instance, whose waiting Apple sign-in completes.
TEST(SignInCallback, SecondProcessHandsTheCallbackToTheRunningInstance)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // The file name must match the one the second process looks for in its runtime directory, or
    // the two never meet.
    OpenURLChannel channel(runtime.filePath(QStringLiteral("quibrel-open-url")));
    ASSERT_TRUE(channel.listen());

    QList<QUrl> opened;
    MacProviderSignIn::Dependencies dependencies;
    dependencies.context = testServiceContext(QUrl(QStringLiteral("https://api.example.com/v1")),
                                              std::make_shared<HttpTransport>(), std::make_shared<VirtualClock>());
    // Records the address instead of starting a browser and reports success. The list is captured
    // by reference, so it is declared before the sign-in that uses it.
    dependencies.openURL = [&opened](const QUrl& url) {
        opened.append(url);
        return true;
    };
    MacProviderSignIn signIn(std::move(dependencies));
    QObject::connect(&channel, &OpenURLChannel::urlReceived, &signIn, &MacProviderSignIn::handleOpenURL);

    auto credential = std::make_shared<std::optional<MacProviderCredential>>();
    auto failure = std::make_shared<std::optional<MacProviderError::Kind>>();
    drive(&signIn, credential, failure);
    // No event loop has run yet, so the address must be opened before the coroutine first
    // suspends.
    ASSERT_EQ(opened.size(), 1);
    // The state ties a callback to the request that began it, so the callback below has to repeat
    // this value.
    const QString state = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("state"));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the runtime directory is replaced; the rest of the environment is inherited. This keeps
    // the second process away from the channel of a program already running in the user's session.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(QUIBREL_EXECUTABLE),
                 {QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?code=c0de&state=") + state});
    ASSERT_TRUE(second.waitForStarted(5000));
    // This process serves the channel while the second one forwards to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000))
        << "the second instance never ended";
    // Checked before the exit code, which means nothing after a crash.
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    // On failure this prints the error kind as a number, or -1 if the sign-in never finished.
    ASSERT_TRUE(credential->has_value()) << (failure->has_value() ? static_cast<int>(**failure) : -1);
    EXPECT_EQ((*credential)->apple()->code, QStringLiteral("c0de"));
    EXPECT_EQ((*credential)->apple()->proof.state, state);
}

TEST(SignInCallback, DesktopEntryHandsCallbackAddressesToTheProgram)
{
    QFile file(QStringLiteral(QUIBREL_DESKTOP_ENTRY));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting into lines makes the checks below match whole lines, so extra text on either line
    // would fail. The %u in the Exec line is where the desktop puts the single address.
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.contains("MimeType=x-scheme-handler/com.duskmarrowfield.wrenikmacos;"));
    EXPECT_TRUE(lines.contains("Exec=quibrel %u"));
}
