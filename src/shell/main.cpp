#include <QCoreApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quibrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUIBREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Speech into finished text and translations."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    return 0;
}
