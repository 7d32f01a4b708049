// The other process of the store tests. Commands:
//   hold-lock <lock file> <milliseconds>   takes the scoped lock, says "locked", holds it, says "released"
//   post <channel raw value or "sentinel">...
//                                          posts each channel's signal (or the sentinel of
//                                          tests/store/BusSentinel.h) in order and waits until the bus has them
//   bus-status                             says "observing" or "unavailable", then posts a command signal
//   write-command <root> <user> <capture>  writes a start command into the user's store and says its id
//   write-capture <root> <user> <capture>  writes a recording capture state, posts the capture signal
//                                          as a capture broker does, and says the broker id
#include "core/Clock.h"
#include "store/CaptureCommand.h"
#include "store/CaptureState.h"
#include "store/InputSharedStorage.h"
#include "store/InputSignal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void storeTestHelperSay(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Messages leave a connection in order: once a round trip to the bus has returned, every signal sent
// before it has reached the bus.
void flushBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
}

int holdLock(const QString& path, int milliseconds)
{
    InputSharedStorage::withFileLock(path, [&] {
        storeTestHelperSay("locked");
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    });
    storeTestHelperSay("released");
    return 0;
}

int post(const QStringList& names)
{
    for (const QString& name : names) {
        if (name == QLatin1String("sentinel")) {
            QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
                QStringLiteral("/app/quibrel/test"), QStringLiteral("app.quibrel.test"), QStringLiteral("sentinel")));
            continue;
        }
        const std::optional<InputSignal::Channel> channel = InputSignal::channelFromRawValue(name);
        if (!channel) {
            return 2;
        }
        InputSignal::post(*channel);
    }
    flushBus();
    return 0;
}

int busStatus()
{
    const InputSignal token(InputSignal::Channel::command, [] {});
    storeTestHelperSay(InputSignal::Hub::shared().isObserving() ? "observing" : "unavailable");
    InputSignal::post(InputSignal::Channel::command);
    return 0;
}

void sayId(const QUuid& id)
{
    storeTestHelperSay(id.toString(QUuid::WithoutBraces).toUpper().toLatin1().constData());
}

int writeCommand(const QString& root, const QUuid& user, const QUuid& capture)
{
    const Clock& clock = *Clock::system();
    const InputSharedStorage storage(user, root, clock);
    const InputTarget target(QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("Dear team,"), std::nullopt,
                             std::nullopt, true);
    const CaptureCommand command(clock, capture, CaptureCommand::Action::start, PreferencesResource(), target,
                                 QStringLiteral("com.tencent.xin"));
    storage.write(command, QString::fromUtf16(CaptureCommand::fileName));
    InputSignal::post(InputSignal::Channel::command);
    flushBus();
    sayId(command.id);
    return 0;
}

int writeCapture(const QString& root, const QUuid& user, const QUuid& capture)
{
    const Clock& clock = *Clock::system();
    const InputSharedStorage storage(user, root, clock);
    CaptureState state(clock);
    state.phase = CapturePhase::recording;
    state.captureId = capture;
    state.microphoneAvailable = true;
    state.level = 0.5f;
    state.expiresAt = clock.now().addSecs(10);
    storage.write(state, QString::fromUtf16(CaptureState::fileName));
    InputSignal::post(InputSignal::Channel::capture);
    flushBus();
    sayId(state.brokerId);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("hold-lock") && args.size() == 3) {
            return holdLock(args[1], args[2].toInt());
        }
        if (command == QLatin1String("post") && args.size() >= 2) {
            return post(args.mid(1));
        }
        if (command == QLatin1String("write-command") && args.size() == 4) {
            return writeCommand(args[1], QUuid::fromString(args[2]), QUuid::fromString(args[3]));
        }
        if (command == QLatin1String("write-capture") && args.size() == 4) {
            return writeCapture(args[1], QUuid::fromString(args[2]), QUuid::fromString(args[3]));
        }
        if (command == QLatin1String("bus-status")) {
            return busStatus();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "unknown command\n");
    return 2;
}
