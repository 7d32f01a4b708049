#pragma once

#include "platform/RoomBackendPlugin.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppModel;
class Keychain;

// The program from its arguments to its exit status: the answers given without a desktop (version,
// help, a sign-in callback handed over), the one instance per user, the composition root, the
// windows and the delegate, and the event loop until the program is told to end (the tray's "Quit
// Quibrel", the end of the desktop session, or a terminate signal).
class QuibrelProgram
{
public:
    QuibrelProgram() = delete;

    // What a stand-in of the program for tests replaces; the program itself leaves all of it empty.
    struct Options
    {
        // Where the plugins (the live room's, the audio input's) are looked for; none: beside the
        // program and in its installed library folder.
        std::optional<QStringList> pluginFolders;
        // What the room page runs instead of the vendor's SDKs.
        std::optional<RoomBackendPlugin::Page> roomPage;
        // The keyring of the account's session; none: the desktop's Secret Service.
        std::shared_ptr<Keychain> keychain;
        // Called once the launch sequence has run.
        std::function<void(AppModel&)> launched;
    };

    static int run(int argc, char* argv[], const Options& options = {});
};
