// Gives every process of the store tests a D-Bus session bus of its own before anything touches
// the bus, so that the signals of tests that ctest runs in parallel never reach each other. The
// helper processes a test starts inherit the address. The bus daemon ends with the test process.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace {

class PrivateSessionBus : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000)) << "dbus-daemon did not start";
        while (!m_daemon.canReadLine()) {
            ASSERT_TRUE(m_daemon.waitForReadyRead(5000)) << "dbus-daemon gave no address";
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());
    }

private:
    QProcess m_daemon;
};

[[maybe_unused]] ::testing::Environment* const privateSessionBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

} // namespace
