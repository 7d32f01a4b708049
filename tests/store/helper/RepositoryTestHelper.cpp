// The other process of the repository tests: says "ready", waits for a line on its input, then makes
// its edits of one user's offline cache and says "done". Commands:
//   append <store root> <user id> <count>   appends entries "helper-N" through the cache's read-modify-write
//   save <store root> <user id> <count>     saves new entries "helper-N" through the repository
#include "core/Clock.h"
#include "core/InputFailure.h"
#include "store/InputCache.h"
#include "store/InputRepository.h"
#include "store/InputSharedStorage.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

DictionaryEntry helperEntry(int n)
{
    DictionaryEntry entry;
    entry.term = QStringLiteral("helper-%1").arg(n);
    return entry;
}

QCoro::Task<QByteArray> noService(InputRequest)
{
    throw InputFailure(QStringLiteral("INPUT_REQUEST_FAILED"));
    co_return QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4 || (args[0] != QLatin1String("append") && args[0] != QLatin1String("save"))) {
        std::fprintf(stderr, "unknown command\n");
        return 2;
    }
    try {
        const std::shared_ptr<Clock> clock = Clock::system();
        const InputSharedStorage storage(QUuid::fromString(args[2]), args[1], *clock);
        const int count = args[3].toInt();
        say("ready");
        std::string go;
        std::getline(std::cin, go);
        if (args[0] == QLatin1String("append")) {
            for (int n = 0; n < count; ++n) {
                storage.updateCache([&](InputCache& cache) { cache.dictionary.append(helperEntry(n)); });
            }
        } else {
            InputRepository repository(storage, noService, clock);
            for (int n = 0; n < count; ++n) {
                awaitTask(repository.saveDictionaryEntry(helperEntry(n)));
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    say("done");
    return 0;
}
