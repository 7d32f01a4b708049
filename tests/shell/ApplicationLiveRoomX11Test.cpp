// The built program starts without Qt WebEngine: its live room's web page comes from a plugin that
// the first live session loads. The live stand-in of the program (the program itself, its room page
// running the stand-in of the vendor's SDKs) says whether Qt WebEngine was mapped once it had
// launched, then starts a microphone session against FakeService.
#include "ApplicationX11Fixture.h"
#include "shell/ApplicationServices.h"

#include <QFile>
#include <QUuid>

namespace {

QByteArray mapsOfProcess(const QProcess& program)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

TEST_F(ApplicationX11, TheProgramLaunchesWithoutWebEngineAndItsFirstLiveSessionReachesTranslating)
{
    serveLiveSessions();
    QProcess program;
    startLiveStandIn(program, QUuid::createUuid());

    QByteArray said;
    ASSERT_TRUE(standInSays(program, said, "stand-in: running")) << said.toStdString();
    EXPECT_TRUE(said.contains("stand-in: launched, web engine mapped: no")) << said.toStdString();
    EXPECT_TRUE(said.contains("stand-in: running: Translating")) << said.toStdString();
    const QByteArray maps = mapsOfProcess(program);
    EXPECT_TRUE(maps.contains("libQt6WebEngineCore")) << "the live session ran without the room page";
    EXPECT_TRUE(maps.contains(QFile::encodeName(ApplicationServices::roomPluginFile())));
    // The microphone session's permission asked the audio input plugin.
    EXPECT_TRUE(maps.contains(QFile::encodeName(QStringLiteral(QUIBREL_AUDIO_INPUT_PLUGIN_FILE))));

    program.terminate();
    EXPECT_TRUE(ended(program, 30000));
}

} // namespace
