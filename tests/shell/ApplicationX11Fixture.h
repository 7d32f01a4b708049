#pragma once

// The program as a user starts it, in a process of its own: homes and a runtime folder of its own,
// the service played by FakeService, the test session's X11 display.
#include "support/FakeService.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// Runs an X11 tool of the test session and gives its output.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(5000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// Whether a window with this title is on screen.
inline bool windowShown(const QString& title)
{
    const QString tree = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    const QRegularExpression line(QStringLiteral("(0x[0-9a-f]+) \"%1\":").arg(QRegularExpression::escape(title)));
    for (auto match = line.globalMatch(tree); match.hasNext();) {
        const QString id = match.next().captured(1);
        if (runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id}).contains(u"IsViewable")) {
            return true;
        }
    }
    return false;
}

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

    // Starts the program (or `executable`, a stand-in of it) with `added` on top of environment().
    void start(QProcess& program, const QStringList& arguments = {},
               QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
               const QString& executable = QStringLiteral(QUIBREL_EXECUTABLE),
               const QProcessEnvironment& added = {}) const
    {
        QProcessEnvironment all = environment();
        all.insert(added);
        program.setProcessEnvironment(all);
        program.setProcessChannelMode(channels);
        program.start(executable, arguments);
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
