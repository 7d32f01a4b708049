#include "shell/QuibrelProgram.h"

#include "core/ApplicationInfo.h"
#include "core/Background.h"
#include "core/Clock.h"
#include "core/InputProduct.h"
#include "core/ServiceEndpoint.h"
#include "core/ServiceEndpointError.h"
#include "core/UserDefaults.h"
#include "core/WrenikClientContext.h"
#include "dictation/AppModel.h"
#include "dictation/PasteboardLease.h"
#include "platform/linux/DesktopSessionEvents.h"
#include "platform/linux/LibVlcMediaEngine.h"
#include "platform/linux/OnDemandRoomBackend.h"
#include "platform/linux/PortalAppearanceSource.h"
#include "platform/linux/TerminationSignals.h"
#include "service/HttpTransport.h"
#include "service/InputAPI.h"
#include "service/MacClientTelemetry.h"
#include "service/MacProviderSignIn.h"
#include "service/OpenURLChannel.h"
#include "service/ServiceContext.h"
#include "shell/AppDelegate.h"
#include "shell/ApplicationServices.h"
#include "shell/MainWindow.h"
#include "shell/ViewTranslations.h"
#include "ui/kit/KitEnvironment.h"
#include "updates/UpdateRelaunch.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// "0.1.0 (build 7, revision 1a2b3c4d5e6f)", leaving out what the build did not record.
QString versionText(const ApplicationInfo& info)
{
    QString text = info.text(ApplicationInfo::shortVersionKey).value_or(QStringLiteral("unknown"));
    QStringList details;
    if (const auto build = info.text(ApplicationInfo::buildKey)) {
        details << QStringLiteral("build %1").arg(*build);
    }
    auto revision = info.text(ApplicationInfo::sourceRevisionKey);
    if (!revision) {
        revision = info.text(ApplicationInfo::releaseSHAKey);
    }
    if (revision) {
        details << QStringLiteral("revision %1").arg(revision->left(12));
    }
    if (!details.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(details.join(QStringLiteral(", ")));
    }
    return text;
}

// The version, the help and handing a sign-in callback to the running instance are answered at once
// and need no desktop session: a plain application object gives them, also without a display.
bool answersWithoutDesktop(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == u"-h" || argument == u"--help" || argument == u"--help-all" || argument == u"-v" ||
            argument == u"--version" ||
            argument.startsWith(MacProviderSignIn::callbackScheme.toString() + u':', Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

int QuibrelProgram::run(int argc, char* argv[], const Options& options)
{
    const bool desktop = !answersWithoutDesktop(argc, argv);
    const std::unique_ptr<QCoreApplication> app =
        desktop ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quibrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quibrel"));
    QCoreApplication::setApplicationVersion(versionText(ApplicationInfo::main()));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speech into finished text and translations."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("An address to open (a sign-in callback)."),
                                 QStringLiteral("[url]"));
    // The telemetry switches are read by telemetry itself from the launch arguments; the parser only
    // has to let them through.
    QStringList launchArguments = QCoreApplication::arguments();
    launchArguments.removeAll(MacClientTelemetry::disabledArgument.toString());
    launchArguments.removeAll(MacClientTelemetry::syntheticProbeArgument.toString());
    parser.process(launchArguments);

    // The desktop starts the program with the sign-in callback address; the instance that waits for
    // it is already running, so hand the address over and leave.
    const QStringList arguments = parser.positionalArguments();
    if (!arguments.isEmpty() &&
        arguments.first().startsWith(MacProviderSignIn::callbackScheme.toString() + u':', Qt::CaseInsensitive)) {
        for (const QString& url : arguments) {
            if (!OpenURLChannel::forward(url)) {
                std::fprintf(stderr, "quibrel: no running Quibrel took the sign-in address\n");
                return 1;
            }
        }
        return 0;
    }

    // One instance per user: a second start brings the running one's window back and leaves.
    auto openURLs = std::make_unique<OpenURLChannel>();
    if (!openURLs->listen()) {
        if (OpenURLChannel::forward(AppDelegate::reopenRequest.toString())) {
            return 0;
        }
        std::fprintf(stderr, "quibrel: another Quibrel is starting or cannot be reached\n");
        return 1;
    }

    // The system's font configuration is read the first time text is measured, which the main
    // window's content does when it first shows: read on a worker thread, it loads while the
    // services, the model and the tray item are made. Only the instance that shows a window reads it
    // (a second start leaves at once), and the read needs the application object until it ends, so
    // every way out from here waits for it before that object goes.
    if (desktop) {
        QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    }
    const auto fontsRead = qScopeGuard([] { QThreadPool::globalInstance()->waitForDone(); });

    // The views' texts in the user's language, before the first view is made.
    const ViewTranslations translations(QLocale().uiLanguages());

    // Background work (a transport's worker still opening libcurl, pool work) ends before the
    // application object goes and before the exit handlers tear down the libraries it calls. Work
    // that has not ended after a while is not raced: the process leaves without the exit handlers.
    int status = 0;
    const auto backgroundEnds = qScopeGuard([&status] {
        if (!Background::finishBeforeExit(std::chrono::seconds(10))) {
            std::fprintf(stderr, "quibrel: background work did not end; leaving without clean-up\n");
            std::fflush(nullptr);
            std::_Exit(status);
        }
    });

    // From here on the program has state worth saving: a terminate signal no longer ends it on the
    // spot but asks the event loop to quit.
    TerminationSignals terminateSignals;

    // Every service client appends its paths to this address; an unusable one stops the program
    // here, before anything could be sent to it. A build with no address at all still starts, and
    // says so where an account would be.
    const std::shared_ptr<QSettings> defaults = UserDefaults::standard();
    QUrl endpoint;
    bool serviceConfigured = true;
    try {
        endpoint = ServiceEndpoint::baseURL();
    } catch (const ServiceEndpointError& error) {
        const QString configured = ServiceEndpoint::configuredText(
            qEnvironmentVariableIsSet(ServiceEndpoint::environmentVariable)
                ? std::optional<QString>(qEnvironmentVariable(ServiceEndpoint::environmentVariable))
                : std::nullopt,
            defaults->contains(ServiceEndpoint::settingsKey.toString())
                ? std::optional<QString>(defaults->value(ServiceEndpoint::settingsKey.toString()).toString())
                : std::nullopt,
            ApplicationInfo::main());
        if (!configured.trimmed().isEmpty()) {
            std::fprintf(stderr, "quibrel: %s\n", qUtf8Printable(error.message));
            status = 2;
            return status;
        }
        serviceConfigured = false;
    }

    // The composition root: the one context every engine of the service receives through its
    // constructor. Nothing below reads the configuration, the clock or the session on its own.
    const std::shared_ptr<Clock> clock = Clock::system();
    const ServiceContext services{
        .endpoint = endpoint,
        .client = WrenikClientContext::make(ApplicationInfo::main()),
        .product = InputProduct::current(),
        .transport = std::make_shared<HttpTransport>(ServiceContext::sessionOptions()),
        .clock = clock,
    };
    {
        std::shared_ptr<PasteboardLease> lease;
        // One room backend for the program's whole run. Its web page and the web engine under it come
        // from a plugin beside the program (or in the installed library folder), loaded with the first
        // live session; the page goes a while after the last one.
        // The microphone comes from a plugin of the same folders, loaded with the first recording.
        const QStringList plugins =
            options.pluginFolders.value_or(ApplicationServices::pluginFolders(QCoreApplication::applicationDirPath()));
        const auto rooms =
            ApplicationServices::makeRooms(clock, plugins, ApplicationServices::roomPluginFile(), options.roomPage);
        AppModel::Services engines =
            ApplicationServices::make(services, defaults, rooms, plugins, &lease, options.keychain);
        // The input history page talks to the service itself, with the session keepers and the
        // clipboard the model has.
        InputHistoryView::Services history{
            .makeAPI = [context = engines.service,
                        session = engines.session](QUuid user) { return InputAPI(user, context, session); },
            .credentialStore = engines.credentialStore,
            .clipboard = engines.clipboard,
        };
        AppModel model(std::move(engines));

        const auto appearance = std::make_shared<PortalAppearanceSource>();
        KitEnvironment kit(appearance, clock);
        kit.install();

        MainWindow window(model, clock, serviceConfigured);
        window.setInputHistoryServices(std::move(history));
        // The product tour plays its onboarding film with the same media engine as the media player.
        window.setOnboardingFilm(LibVlcMediaEngine::factory());
        window.placeCentred();
        AppDelegate delegate(model, AppDelegate::Dependencies{
                                        .clock = clock,
                                        .settings = defaults,
                                        .lease = lease,
                                        .events = std::make_shared<DesktopSessionEvents>(),
                                        .exit = [] { QCoreApplication::quit(); },
                                    });
        delegate.attach(&window);

        // Sign-in callbacks, and requests to come back, that the desktop hands to a second copy of
        // the program arrive here.
        QObject::connect(openURLs.get(), &OpenURLChannel::urlReceived, &delegate, [&delegate](const QString& url) {
            if (url == AppDelegate::reopenRequest) {
                delegate.reopen();
            } else {
                delegate.openURLs({url});
            }
        });
        // A session that ends the program (logout) goes through the same last steps as quitting.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &delegate,
                         [&delegate] { delegate.applicationWillTerminate(); });
        // A terminate signal (the desktop session's SIGTERM at logout, Ctrl+C, a closed terminal) quits
        // as "Quit Quibrel" does: a live translation is stopped and saved first, and the program ends
        // with status 0. One that arrived while the program was still being made is answered as soon
        // as the event loop runs.
        QObject::connect(&terminateSignals, &TerminationSignals::received, &delegate, &AppDelegate::quit);

        QTimer::singleShot(0, &delegate, [&delegate, &model, &options] {
            // A terminate signal answered before launching had its turn has ended the program already.
            if (delegate.isTerminating()) {
                return;
            }
            delegate.applicationDidFinishLaunching();
            if (options.launched) {
                options.launched(model);
            }
        });
        status = app->exec();
    }
    // An update installed during this run starts in place of this process, now that the model has
    // saved its state and the sign-in socket is closed, so it is the only instance.
    openURLs.reset();
    UpdateRelaunch::execScheduled();
    return status;
}
