#pragma once

#include "dictation/AppModel.h"
#include "platform/RoomBackendPlugin.h"
#include "service/ServiceContext.h"

#include <QSettings>
#include <QStringList>

#include <memory>
#include <optional>

class Clock;
class Keychain;
class OnDemandRoomBackend;
class PasteboardLease;
class RoomBackend;

// The one composition root of the program: the real services of this desktop (the keyring, the
// X11 keyboard, the accessibility bus, the sound server, the clipboard, the autostart folder) and
// the engines made over them, handed to the central model through its constructor. Nothing else in
// the program makes a platform service or reaches for a process-wide one.
class ApplicationServices
{
public:
    ApplicationServices() = delete;

    // Everything the central model works with, for the service of `context`, with `settings` as
    // the user's defaults. Live translation sessions join their rooms through `rooms`, which the
    // program keeps for its whole run (none: such sessions fail as unreachable). The microphone
    // comes from the audio input plugin in the first of `pluginFolders` that holds it, loaded when
    // the program first records or asks for an input; a media session's WebSocket from the WebSocket
    // plugin there, loaded when its stream first connects. `lease`, when given,
    // receives text delivery's clipboard lease, which the application restores at exit. The account's
    // session is kept in `keychain` (none: the desktop's Secret Service).
    static AppModel::Services make(const ServiceContext& context, std::shared_ptr<QSettings> settings,
                                   std::shared_ptr<RoomBackend> rooms, const QStringList& pluginFolders,
                                   std::shared_ptr<PasteboardLease>* lease = nullptr,
                                   std::shared_ptr<Keychain> keychain = nullptr);

    // Where the program looks for its plugins (the live room's, the audio input's, the WebSocket's)
    // when it runs from `programFolder`: beside itself (a build) and in its installed library folder.
    static QStringList pluginFolders(const QString& programFolder);
    // The file name of the live room's plugin.
    static QString roomPluginFile();

    // The room backend for make(): the live room's web page from the plugin `pluginFile` in the
    // first of `pluginFolders` that holds it, loaded when a live session first needs a room and
    // released a grace period on `clock` after the last session ended. `page` replaces the vendor's
    // SDKs in the page (for tests).
    static std::shared_ptr<OnDemandRoomBackend> makeRooms(std::shared_ptr<Clock> clock, QStringList pluginFolders,
                                                          QString pluginFile,
                                                          std::optional<RoomBackendPlugin::Page> page = {});

private:
    // The file name of the audio input plugin.
    static QString audioInputPluginFile();
    // The file name of the WebSocket plugin.
    static QString webSocketPluginFile();
};
