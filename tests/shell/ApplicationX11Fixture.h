#pragma once

// The program as a user starts it, in a process of its own: homes and a runtime folder of its own,
// the service played by FakeService, the test session's X11 display.
#include "support/FakeService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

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

    // The service's side of live sessions: a room token, a started translation task and its stop.
    void serveLiveSessions()
    {
        const auto json = [](const QJsonObject& object) {
            return FakeService::Reply::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
        };
        service.on(
            "GET", QStringLiteral("/v1/token/agora"),
            json(QJsonObject{{QStringLiteral("data"), QJsonObject{
                                                          {QStringLiteral("rtc_token"), QStringLiteral("rtc-1")},
                                                          {QStringLiteral("rtm_token"), QStringLiteral("rtm-1")},
                                                          {QStringLiteral("channel_name"), QStringLiteral("c-9")},
                                                          {QStringLiteral("uid"), 42},
                                                          {QStringLiteral("app_id"), QString(32, u'a')},
                                                      }}}));
        service.on(
            "POST", QStringLiteral("/v1/translation/start"),
            json(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("task_id"), QStringLiteral("t-9")},
                                                                  {QStringLiteral("expiration_in_seconds"), 3600}}}}));
        service.on("POST", QStringLiteral("/v1/translation/stop"),
                   json(QJsonObject{{QStringLiteral("data"), QJsonObject{}}}));
    }

    // Starts the live stand-in of the program, signed in as `user`, which starts a microphone session
    // once it has launched.
    void startLiveStandIn(QProcess& program, const QUuid& user) const
    {
        QProcessEnvironment added;
        added.insert(QStringLiteral("QUIBREL_STAND_IN_USER"), user.toString(QUuid::WithoutBraces));
        // The program's runtime folder is its own; the session's sound server, which the microphone
        // session records from, stays where the session's runtime folder has its socket.
        if (!qEnvironmentVariableIsSet("PULSE_SERVER")) {
            added.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") +
                                                             qEnvironmentVariable("XDG_RUNTIME_DIR") +
                                                             QStringLiteral("/pulse/native"));
        }
        start(program, {}, QProcess::SeparateChannels, QStringLiteral(QUIBREL_LIVE_STAND_IN), added);
    }

    // Collects the stand-in's stderr into `said` until it has said `what`, failed or ended.
    static bool standInSays(QProcess& program, QByteArray& said, const QByteArray& what)
    {
        return QTest::qWaitFor(
                   [&] {
                       said += program.readAllStandardError();
                       return said.contains(what) || said.contains("stand-in: failed") ||
                              program.state() == QProcess::NotRunning;
                   },
                   60000) &&
               said.contains(what);
    }

    static bool ended(QProcess& program, int milliseconds = 10000)
    {
        return QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, milliseconds);
    }

    QTemporaryDir home;
    QTemporaryDir runtime;
    FakeService service;
};
