#include "support/FakeService.h"
#include "support/TrayHost.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs an X11 tool of the test session and gives its output.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(5000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// Whether a window with this title is on screen.
bool windowShown(const QString& title)
{
    const QString tree = run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)));
    for (auto match = line.globalMatch(tree); match.hasNext();) {
        const QString id = match.next().captured(1);
        if (run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(u"IsViewable")) {
            return true;
        }
    }
    return false;
}

} // namespace

// The program as a user starts it, with homes and a runtime folder of its own.
class ApplicationX11 : public ::testing::Test
{
public:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUIBREL_SERVICE_URL"), service.url(QStringLiteral("/v1")).toString());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return environment;
    }

    void start(QProcess& program, const QStringList& arguments = {},
               QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const
    {
        program.setProcessEnvironment(environment());
        program.setProcessChannelMode(channels);
        program.start(QStringLiteral(QUIBREL_EXECUTABLE), arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    static bool ended(QProcess& program, int milliseconds = 10000)
    {
        return QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, milliseconds);
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    FakeService service;
};

// Started as a new user would, the program shows its window and its tray item, whose menu holds its
// items in order, and "Quit Quibrel" ends it cleanly.
TEST_F(ApplicationX11, ShowsItsWindowAndTrayItemAndQuitsFromTheTrayMenu)
{
    TrayHost host;
    ASSERT_TRUE(host.isServing());
    QProcess program;
    start(program);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.items().isEmpty(); }, 20000)) << "no tray item registered";
    ASSERT_TRUE(QTest::qWaitFor([] { return windowShown(QStringLiteral("Quibrel")); }, 10000));

    const QList<TrayHost::MenuItem> menu = TrayHost::menu(host.items().first());
    QStringList labels;
    for (const auto& item : menu) {
        labels << (item.separator ? QStringLiteral("-") : item.label);
    }
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Open Quibrel"), QStringLiteral("Show / hide floating bar"),
                           QStringLiteral("-"), QStringLiteral("Check for Updates…"), QStringLiteral("Quit Quibrel")}));
    ASSERT_EQ(menu.size(), 5);
    EXPECT_EQ(menu[4].shortcut, QStringLiteral("Control+Q"));

    ASSERT_TRUE(TrayHost::click(host.items().first(), menu[4].id));
    ASSERT_TRUE(ended(program)) << "the program did not end after Quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

// Without a tray host the program still starts with its window. A second start hands a sign-in
// callback address, or with no address a request to come back, to it and leaves.
TEST_F(ApplicationX11, StartsWithoutATrayHostAndASecondStartHandsOver)
{
    QProcess program;
    start(program, {}, QProcess::MergedChannels);
    ASSERT_TRUE(QTest::qWaitFor([] { return windowShown(QStringLiteral("Quibrel")); }, 20000));

    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("com.duskmarrowfield.wrenikmacos://auth/apple?code=c&state=s")}}) {
        QProcess second;
        start(second, arguments);
        ASSERT_TRUE(ended(second)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(second.exitCode(), 0) << arguments.join(u' ').toStdString();
    }
    EXPECT_EQ(program.state(), QProcess::Running);
    // The running instance's sign-in got the address (and, with no sign-in waiting, set it aside).
    QByteArray output;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            output += program.readAll();
            return output.contains("A sign-in callback arrived while no Apple sign-in was waiting");
        },
        5000))
        << output.toStdString();

    program.terminate();
    EXPECT_TRUE(ended(program));
}
