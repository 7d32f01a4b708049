// The other process of the store tests. Commands:
//   hold-lock <lock file> <milliseconds>   takes the scoped lock, says "locked", holds it, says "released"
//   post <channel raw value>               posts the channel's signal and waits until the bus has it
//   bus-status                             says "observing" or "unavailable", then posts a command signal
#include "store/InputSharedStorage.h"
#include "store/InputSignal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void say(const char* line)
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
        say("locked");
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    });
    say("released");
    return 0;
}

int post(const QString& raw)
{
    const std::optional<InputSignal::Channel> channel = InputSignal::channelFromRawValue(raw);
    if (!channel) {
        return 2;
    }
    InputSignal::post(*channel);
    flushBus();
    return 0;
}

int busStatus()
{
    const InputSignal token(InputSignal::Channel::command, [] {});
    say(InputSignal::Hub::shared().isObserving() ? "observing" : "unavailable");
    InputSignal::post(InputSignal::Channel::command);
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
        if (command == QLatin1String("post") && args.size() == 2) {
            return post(args[1]);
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
