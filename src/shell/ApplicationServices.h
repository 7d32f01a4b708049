#pragma once

#include "dictation/AppModel.h"
#include "service/ServiceContext.h"

#include <QSettings>

#include <memory>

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
    // program keeps for its whole run (none: such sessions fail as unreachable). `lease`, when given,
    // receives text delivery's clipboard lease, which the application restores at exit.
    static AppModel::Services make(const ServiceContext& context, std::shared_ptr<QSettings> settings,
                                   std::shared_ptr<RoomBackend> rooms,
                                   std::shared_ptr<PasteboardLease>* lease = nullptr);
};
