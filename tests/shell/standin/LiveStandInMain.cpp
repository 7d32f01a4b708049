// The program with stand-ins for a live session, for tests that start it as a process of its own and
// end it from outside: the room page runs the stand-in of the vendor's SDKs, whose messaging service
// publishes one final sentence once the session's channel is subscribed; the account's session, for
// the user QUIBREL_STAND_IN_USER names, is kept in a keyring of the program's own rather than the
// desktop's shared one. Once launched it says on stderr whether Qt WebEngine is mapped yet
// ("stand-in: launched, web engine mapped: no"); signed in, it starts a microphone session and says
// when the session runs, with its status ("stand-in: running: Translating"), and when the sentence is
// in its transcript ("stand-in: line"). Everything else, the quit paths among it, is the program itself.
#include "core/Clock.h"
#include "core/InputCredentials.h"
#include "core/ProcessExit.h"
#include "core/UserDefaults.h"
#include "dictation/AppModel.h"
#include "shell/QuibrelProgram.h"
#include "store/InputCredentialStore.h"
#include "support/FakeKeychain.h"
#include "support/TestTokens.h"
#include "translation/TranslationModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QUuid>

#include <cstdio>
#include <memory>

namespace {

void say(const char* text)
{
    std::fprintf(stderr, "stand-in: %s\n", text);
    std::fflush(stderr);
}

bool standInMapsWebEngine()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// Starts the microphone session as soon as the account is signed in and a session may start.
void startWhenSignedIn(AppModel& model)
{
    TranslationModel& translations = model.translations();
    const auto begin = [&model, &translations] {
        if (!model.account()->userID() || !translations.startAllowed() ||
            translations.state() != TranslationModel::State::idle) {
            return;
        }
        translations.setSource(QStringLiteral("en"));
        translations.setTarget(QStringLiteral("de"));
        translations.begin(TranslationMode::microphone);
    };
    QObject::connect(model.account(), &AccountSession::userIDChanged, &translations, begin);
    QObject::connect(&translations, &TranslationModel::startAllowedChanged, &translations, begin);
    QObject::connect(&translations, &TranslationModel::stateChanged, &translations, [&translations] {
        if (translations.state() == TranslationModel::State::running) {
            say(qUtf8Printable(QStringLiteral("running: ") + TranslationModel::statusText(translations.state())));
        } else if (translations.state() == TranslationModel::State::failed) {
            say(qUtf8Printable(QStringLiteral("failed: ") + translations.message().value_or(QString())));
        }
    });
    QObject::connect(&translations, &TranslationModel::linesChanged, &translations, [&translations] {
        if (!translations.lines().isEmpty() && translations.lines().first().final) {
            say("line");
        }
    });
    say(standInMapsWebEngine() ? "launched, web engine mapped: yes" : "launched, web engine mapped: no");
    begin();
}

} // namespace

int main(int argc, char* argv[])
{
    const QUuid user(qEnvironmentVariable("QUIBREL_STAND_IN_USER"));
    if (user.isNull()) {
        say("QUIBREL_STAND_IN_USER names no user");
        return 3;
    }
    // A signed-in account with a full session, as the account side leaves it behind.
    QCoreApplication::setOrganizationName(QStringLiteral("Quibrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quibrel"));
    UserDefaults::standard()->setValue(AccountSession::accountIsGuestKey.toString(), false);
    const std::shared_ptr<Clock> clock = Clock::system();
    const auto keychain = std::make_shared<FakeKeychain>();
    const double now = double(clock->now().toSecsSinceEpoch());
    InputCredentialStore(keychain, clock)
        .save(InputCredentials(unsignedJwt({{QStringLiteral("sub"), user.toString(QUuid::WithoutBraces)}}),
                               QStringLiteral("refresh-stand-in"), now + 86400, now + 2 * 86400, user));

    // Leaves as the program's own main does.
    ProcessExit::leave(QuibrelProgram::run(
        argc, argv,
        QuibrelProgram::Options{
            .pluginFolders = QStringList{QStringLiteral(QUIBREL_PLUGIN_DIR)},
            .roomPage = RoomBackendPlugin::Page{.scripts = {QStringLiteral(":/webroom-test/fake-sdk.js"),
                                                            QStringLiteral(":/stand-in/sentence-on-subscribe.js")},
                                                .assets = {}},
            .keychain = keychain,
            .launched = &startWhenSignedIn,
        }));
}
